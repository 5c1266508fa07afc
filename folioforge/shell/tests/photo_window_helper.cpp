// Plays the photo management program's main window for the album program's
// tests: a top-level window with the property "HolloDatabase" that prints
// every message reaching it ("<msg> <wParam> <lParam>"). "ready" is printed
// once the window is there; the program ends when its stdin closes.
#include <cstdio>
#include <unistd.h>

#include "ipc/ipc.h"

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  ipc::WindowInfo w;
  w.id = 1;
  w.title = "写真管理";
  w.className = "NxPhotoFrame";
  w.visible = true;
  w.props["HolloDatabase"] = 1;
  ipc::Listen([](const ipc::Message& m) -> int64_t {
    if (m.kind == ipc::Kind::Activate) return 0;
    std::printf("%u %llu %lld\n", m.msg, (unsigned long long)m.wParam, (long long)m.lParam);
    return 0;
  });
  if (!ipc::Publish(w)) return 3;
  std::printf("ready\n");
  char c;
  while (read(0, &c, 1) > 0) {
  }
  return 0;
}
