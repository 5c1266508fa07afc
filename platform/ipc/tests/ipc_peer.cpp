// Second process for the cross-process tests. Commands:
//   publish <title> <property>  publish window 1 and report every message on
//                               stdout until stdin closes
//   client <property>           message the window carrying the property
//   shm-write <name> <text>     create a shared block holding text, keep it
//                               until stdin closes
//   shm-read <name>             print the text of an existing shared block
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "ipc/ipc.h"

namespace {
const uint32_t kHang = 0x7FFF;      // a message whose handler never returns
const uint32_t kCallBack = 0x7FFE;  // a message answered after calling back

void WaitForStdinClose() {
  char c;
  while (read(0, &c, 1) > 0) {
  }
}
}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "publish" && argc == 4) {
    ipc::WindowInfo w;
    w.id = 1;
    w.title = argv[2];
    w.className = "PeerFrame";
    w.visible = true;
    w.props[argv[3]] = 1;
    ipc::Listen([](const ipc::Message& m) -> int64_t {
      if (m.kind == ipc::Kind::Send && m.msg == kHang) {
        for (;;) pause();
      }
      if (m.kind == ipc::Kind::Send && m.msg == kCallBack) {
        // Sends 1025 (3, 4) back to the sender's first window while the
        // sender still waits, and answers with that reply + 1.
        for (const ipc::WindowInfo& w : ipc::Windows()) {
          int64_t r = 0;
          if (w.pid == m.fromPid) return ipc::Send(w.pid, w.id, 1025, 3, 4, 2000, &r) ? r + 1 : -1;
        }
        return -2;
      }
      const char* kind = m.kind == ipc::Kind::Post ? "post" : m.kind == ipc::Kind::Send ? "send" : "activate";
      std::printf("%s %u %u %llu %lld %s\n", kind, m.window, m.msg, (unsigned long long)m.wParam,
                  (long long)m.lParam, std::string(m.data.begin(), m.data.end()).c_str());
      return (int64_t)m.wParam * 2 + m.lParam + (int64_t)m.data.size();
    });
    if (!ipc::Publish(w)) return 2;
    std::printf("ready\n");
    WaitForStdinClose();
    return 0;
  }
  if (cmd == "client" && argc == 3) {
    // Finds the window carrying the property, posts WM_COMMAND 600 to it,
    // sends 1025 and a copied block, and prints the replies.
    for (const ipc::WindowInfo& w : ipc::Windows()) {
      for (const auto& p : w.props) {
        if (strcasecmp(p.first.c_str(), argv[2]) != 0) continue;
        if (!ipc::Post(w.pid, w.id, WM_COMMAND, 600, 0)) return 3;
        int64_t r = 0;
        if (!ipc::Send(w.pid, w.id, 1025, 3, 4, 5000, &r)) return 4;
        std::printf("reply %lld\n", (long long)r);
        if (!ipc::Send(w.pid, w.id, 0x004A /* WM_COPYDATA */, 0, 7, 5000, &r, "abc", 3)) return 5;
        std::printf("copydata %lld\n", (long long)r);
        return 0;
      }
    }
    return 6;
  }
  if (cmd == "shm-write" && argc == 4) {
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, argv[2]);
    char* p = h ? (char*)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    if (!p) return 2;
    std::strcpy(p, argv[3]);
    std::printf("ready\n");
    WaitForStdinClose();
    UnmapViewOfFile(p);
    CloseHandle(h);
    return 0;
  }
  if (cmd == "shm-read" && argc == 3) {
    HANDLE h = OpenFileMapping(FILE_MAP_READ, FALSE, argv[2]);
    const char* p = h ? (const char*)MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!p) return 2;
    std::printf("%s\n", p);
    UnmapViewOfFile(p);
    CloseHandle(h);
    return 0;
  }
  return 1;
}
