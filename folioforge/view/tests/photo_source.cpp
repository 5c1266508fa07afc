// Plays the photo management program for the album's tests across processes:
// it offers a photo block ("HolloDB DragDrop Picture", the layout the album
// reads) as that program does, on the clipboard or in a drag.
//   photo_source clip CON BOX REC...  puts the block on the clipboard
//   photo_source drag CON BOX REC...  shows a window at the screen's top left;
//                                     a press in it drags the block
// It prints "ready" once the block is offered and runs until its standard
// input closes; a finished drag prints "dropped <effect>".
#include <afxwin.h>
#include <afxole.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <poll.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

HGLOBAL PhotoBlock(long construction, long box, const std::vector<long>& records) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32 + 44 * records.size());
  BYTE* p = (BYTE*)GlobalLock(h);
  auto put = [&](size_t at, long value) {
    int32_t v = (int32_t)value;
    std::memcpy(p + at, &v, 4);
  };
  put(4, construction);
  put(8, box);
  put(16, (long)records.size());
  for (size_t i = 0; i < records.size(); ++i) put(32 + 44 * i, records[i]);
  GlobalUnlock(h);
  return h;
}

long g_con = 0, g_box = 0;
std::vector<long> g_records;

class CSourceWnd : public CWnd {
 protected:
  afx_msg void OnLButtonDown(UINT, CPoint) {
    COleDataSource source;
    source.CacheGlobalData((CLIPFORMAT)RegisterClipboardFormat("HolloDB DragDrop Picture"),
                           PhotoBlock(g_con, g_box, g_records));
    DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_LINK);
    std::printf("dropped %u\n", (unsigned)effect);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSourceWnd, CWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// Runs the events until standard input closes.
void Serve() {
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 10) > 0) {
      char c;
      if (read(0, &c, 1) <= 0) return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc < 5) return 2;
  const bool drag = std::strcmp(argv[1], "drag") == 0;
  g_con = std::atol(argv[2]);
  g_box = std::atol(argv[3]);
  for (int i = 4; i < argc; ++i) g_records.push_back(std::atol(argv[i]));
  AfxWinInit();
  if (drag) {
    static CSourceWnd wnd;
    if (!wnd.CreateEx(0, nullptr, "写真の出所", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr)) return 3;
  } else {
    if (!OpenClipboard(nullptr)) return 3;
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormat("HolloDB DragDrop Picture"), PhotoBlock(g_con, g_box, g_records));
    CloseClipboard();
  }
  // Let the window or the clipboard's ownership reach the server first.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  std::printf("ready\n");
  Serve();
  return 0;
}
