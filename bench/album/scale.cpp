// bench_album_scale: saving and opening an album through the album
// program's window, at N pages and at 2N pages (N = 16000 unless
// BENCH_ALBUM_SCALE_PAGES says otherwise), each page of 1 x 3 cards with a
// text on every card. Prints both figures and the ratio of 2N to N: the
// goal is at most 2.5, that is, the work grows with the page count and not
// with its square.
#include <afxtesthook.h>
#include <afxwin.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "AlbumWindow.h"
#include "BenchSupport.h"
#include "PageList.h"

namespace fs = std::filesystem;

namespace {

class BenchApp : public CWinApp {
 public:
  BenchApp() : CWinApp("アルバム規模ベンチ") {}
};
BenchApp theApp;

struct Figures {
  double save = -1, open = -1;
  const char* failed = nullptr;
};

void BuildAlbum(CQVDoc& doc, int pages) {
  doc.Pages().Children().RemoveAll(TRUE);  // the new album's first page
  for (int pg = 0; pg < pages; ++pg) {
    doc.Pages().AppendPage(1, 3);
    for (int c = 0; c < 3; ++c) {
      auto* t = new CCaptionObject(0);
      t->m_pos.SetRect(0.5, 0.2, 4.5, 0.6);
      t->m_text.Format("%d ページ %d 枚目", pg + 1, c + 1);
      doc.Pages().GetCard(pg, c)->AddObject(t);
    }
  }
}

// A window on a new album of the given pages: saved as a file, then that
// file opened in the same window.
Figures Run(const fs::path& folder, int pages) {
  Figures f;
  CQVDoc* doc = nullptr;
  CFrameWnd* frame = OpenAlbumWindow(theApp, doc);
  if (!frame) {
    f.failed = "window";
    return f;
  }
  AfxTestHook hook;
  BuildAlbum(*doc, pages);
  const std::string path = (folder / ("album" + std::to_string(pages) + ".hlx")).string();
  double t0 = bench::Now();
  if (!doc->SaveAs(path.c_str(), -1)) f.failed = "save";
  f.save = bench::Now() - t0;
  if (!f.failed) {
    t0 = bench::Now();
    if (!doc->OpenAlbum(path.c_str(), -1) || doc->Pages().GetCount() != pages) f.failed = "open";
    f.open = bench::Now() - t0;
  }
  for (const AfxShownRecord& r : hook.Shown()) printf("  message: %s\n", r.text.c_str());
  frame->DestroyWindow();
  theApp.m_pMainWnd = nullptr;
  return f;
}

}  // namespace

int main() {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  char tmpl[] = "/tmp/bench_album_scale.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const fs::path root = tmpl;
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  AfxWinInit();
  const int n = bench::EnvInt("BENCH_ALBUM_SCALE_PAGES", 16000);
  Figures one = Run(root, n), two = one.failed ? Figures() : Run(root, 2 * n);
  fs::remove_all(root);
  if (one.failed || two.failed) {
    printf("the album failed at %s\n", one.failed ? one.failed : two.failed ? two.failed : "?");
    return 1;
  }
  std::string saveN = "album save, " + std::to_string(2 * n) + " pages";
  std::string openN = "album open, " + std::to_string(2 * n) + " pages";
  std::string half = std::to_string(n) + " p";
  bench::Ratio(saveN.c_str(), two.save, half.c_str(), one.save, 2.5);
  bench::Ratio(openN.c_str(), two.open, half.c_str(), one.open, 2.5);
  return 0;
}
