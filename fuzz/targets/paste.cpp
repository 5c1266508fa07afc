// The image editor's clipboard record ("QVVIEW Draw"): the input is put on the
// clipboard and pasted into a running editor (offscreen) through its Paste
// command, the pasted objects are drawn and then deleted again.
#include "harness.h"
#include "quiet_ui.h"

#include <imgdib.h>

#include "app.h"
#include "doc.h"
#include "mainfrm.h"
#include "resource.h"
#include "view.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
CImageEditApp* g_app = nullptr;
UINT g_format = 0;

CQVVIEWView* View() {
  CFrameWnd* frame = dynamic_cast<CFrameWnd*>(g_app->m_pMainWnd);
  return frame ? dynamic_cast<CQVVIEWView*>(frame->GetActiveView()) : nullptr;
}

void PutOnClipboard(CWnd* owner, const uint8_t* data, size_t size) {
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
  if (!block) return;
  if (size) memcpy(::GlobalLock(block), data, size), ::GlobalUnlock(block);
  if (!::OpenClipboard(owner->m_hWnd)) {
    ::GlobalFree(block);
    return;
  }
  ::EmptyClipboard();
  if (!::SetClipboardData(g_format, block)) ::GlobalFree(block);
  ::CloseClipboard();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietUi();
  // A small white photo to paste onto.
  DibCon photo;
  photo.Create(64, 48, 24, 0);
  photo.FillColor(RGB(255, 255, 255));
  std::string path = fuzz::ScratchDir() + "/photo.jpg";
  photo.SaveFile(path.c_str(), 90);
  // The editor runs once per user: each fuzzing process keeps its named
  // objects apart, so that parallel jobs (and other editors) do not refuse it.
  setenv("XDG_RUNTIME_DIR", fuzz::ScratchDir().c_str(), 1);
  g_app = new CImageEditApp();
  std::vector<std::string> args = {"retouch", path};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  CImageEditApp::SetEditorArguments((int)argv.size(), argv.data());
  if (!g_app->InitInstance() || !View()) fuzz::Fail("the editor did not start");
  g_format = ::RegisterClipboardFormat("QVVIEW Draw");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietUi();
  CQVVIEWView* v = View();
  PutOnClipboard(v, data, size);
  g_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
  // Draw what was pasted, then remove it again.
  v->Invalidate();
  v->UpdateWindow();
  v->DeleteSelection();
  return 0;
}
