// A program that plays the photo management program's main window (or the
// album program's) for the link tests:
//   photo <title> <answer>   answers message 1032 with the number (-1: the
//                            program dies instead), reports 1032, 1034, 1124
//                            and 6024 on stdout
//   window <title>           a window that only reports what reaches it
// "ready" is printed once the window is there; the program ends when its
// stdin closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ipc/ipc.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string mode = argc > 1 ? argv[1] : "";
    if ((mode != "photo" || argc != 4) && (mode != "window" || argc != 3)) return 2;
    static long long answer = mode == "photo" ? atoll(argv[3]) : 0;
    ipc::WindowInfo w;
    w.id = 1;
    w.title = argv[2];
    w.className = "NxPhotoFrame";
    w.visible = true;
    ipc::Listen([](const ipc::Message& m) -> int64_t {
        if (m.kind == ipc::Kind::Activate) return 0;
        std::printf("%u %llu %lld\n", m.msg, (unsigned long long)m.wParam, (long long)m.lParam);
        if (m.msg == 1032) {
            if (answer < 0) _exit(0);
            return answer;
        }
        return 0;
    });
    if (!ipc::Publish(w)) return 3;
    std::printf("ready\n");
    char c;
    while (read(0, &c, 1) > 0) {
    }
    return 0;
}
