// The other programs of a workstation, played for the record tests:
//   window <title> <class> <property|-> <mutex|-> <construction>
//     publishes one top-level window (with the property when given), holds
//     the named mutex when given, reports every message it receives as
//     "msg <number> <wParam> <lParam>", and answers message 6124 by sending
//     6024 (0, construction) to the asking program's window; until stdin
//     closes.
//   mutex <name>
//     holds the named mutex only, until stdin closes.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "ipc/ipc.h"

namespace {

void WaitForStdinClose()
{
    char c;
    while (read(0, &c, 1) > 0) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "mutex" && argc == 3) {
        HANDLE m = CreateMutex(nullptr, TRUE, argv[2]);
        if (!m) return 2;
        std::printf("ready\n");
        WaitForStdinClose();
        CloseHandle(m);
        return 0;
    }
    if (cmd == "window" && argc == 7) {
        HANDLE m = nullptr;
        if (std::string(argv[5]) != "-" && !(m = CreateMutex(nullptr, TRUE, argv[5]))) return 2;
        static long construction = atol(argv[6]);
        ipc::WindowInfo w;
        w.id = 1;
        w.title = argv[2];
        w.className = argv[3];
        w.visible = true;
        if (std::string(argv[4]) != "-") w.props[argv[4]] = 1;
        ipc::Listen([](const ipc::Message& msg) -> int64_t {
            std::printf("msg %u %llu %lld\n", msg.msg, (unsigned long long)msg.wParam, (long long)msg.lParam);
            if (msg.msg != 6124) return 0;
            for (const ipc::WindowInfo& other : ipc::Windows()) {
                int64_t r = 0;
                if (other.pid == msg.fromPid) return ipc::Send(other.pid, other.id, 6024, 0, construction, 3000, &r) ? 1 : 0;
            }
            return 0;
        });
        if (!ipc::Publish(w)) return 3;
        std::printf("ready\n");
        WaitForStdinClose();
        if (m) CloseHandle(m);
        return 0;
    }
    return 1;
}
