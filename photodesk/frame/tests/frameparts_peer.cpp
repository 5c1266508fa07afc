// A second photo management frame in a process of its own, for the tests of
// notices and requests between processes. Commands (argv):
//   notice N      sends a notice of N boxes to every frame
//   crafted V     sends message 1025 naming the number V as its frame
//   request       disables its frame, sends request 0x7100 naming it to the
//                 other process's frame, reports "enabled 0|1" once it has
//                 waited for the answer
//   request-other V   the same request, naming the number V instead
// It prints "ready" once its frame is up and "done" at the end.
#include "ChangeMappings.h"
#include "ChangeNotice.h"

#include <afxwin.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Found {
  HWND frame = nullptr;
};

BOOL CALLBACK FindOtherFrame(HWND h, LPARAM data) {
  char cls[64] = {0};
  ::GetClassName(h, cls, sizeof cls);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  if (std::strcmp(cls, "PhotoDesk") == 0 && pid != (DWORD)getpid()) {
    reinterpret_cast<Found*>(data)->frame = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !AfxWinInit(argc, argv)) return 2;
  std::string cmd = argv[1];
  CFrameWnd frame;
  if (!frame.CreateEx(0, "PhotoDesk", "peer", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr))
    return 3;
  CChangeMappings maps;
  if (!maps.CreateOwn(frame.m_hWnd)) return 4;
  std::printf("ready\n");
  std::fflush(stdout);
  Pump(300);
  Found other;
  ::EnumWindows(FindOtherFrame, (LPARAM)&other);
  if (cmd == "notice" && argc > 2) {
    CChangeNotice n(5, 6);
    for (DWORD id = 1; id <= (DWORD)std::atoi(argv[2]); id++) n.AddChange(CHANGE_KIND_CABINET, id, CHANGE_FLAG_PICTURES);
    maps.Publish(frame.m_hWnd, n);
  } else if (cmd == "crafted" && argc > 2 && other.frame) {
    ::SendMessage(other.frame, 1025, 0, (LPARAM)std::strtoull(argv[2], nullptr, 10));
  } else if ((cmd == "request" || cmd == "request-other") && other.frame) {
    frame.EnableWindow(FALSE);
    Pump(200);
    LPARAM named = cmd == "request" ? (LPARAM)frame.m_hWnd : (LPARAM)std::strtoull(argv[2], nullptr, 10);
    ::SendMessage(other.frame, 0x7100, 0, named);
    Pump(500);
    std::printf("enabled %d\n", frame.IsWindowEnabled() ? 1 : 0);
  }
  std::printf("done\n");
  std::fflush(stdout);
  Pump(200);
  frame.DestroyWindow();
  return 0;
}
