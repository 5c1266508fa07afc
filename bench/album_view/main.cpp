// bench_album_view: repaints of one album page in the album view (offscreen,
// actual size, a 900 x 1000 window): a page whose photo frame has an
// ordinary position, and a page whose photo frame reaches far beyond the
// paper (a position of 100,000 inches each way, as a crafted or damaged
// album could once hold). Prints the time of one repaint of each; the goal
// for the far frame is under a second, close to the ordinary one.
//
//   bench_album_view [repaints]
#include <afxwin.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "MainStatusBar.h"
#include "PageList.h"

namespace {

class CBenchApp : public CWinApp {};
CBenchApp theApp;

class CBenchFrame : public CFrameWnd {
 public:
  CMainStatusBar m_bar;
};

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Seconds of one repaint of the view and its card windows, each card drawn
// anew into its window's buffer (the best of n).
double Repaint(CQVView* view, int n) {
  double best = 1e9;
  for (int i = 0; i < n; ++i) {
    double t0 = Now();
    for (int c = 0; c < view->GetCardWndCount(); ++c)
      if (CCardWnd* w = view->GetCardWnd(c)) w->Redraw(FALSE);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    AfxPumpPendingMessages();
    best = std::min(best, Now() - t0);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, NULL, _IOLBF, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int repaints = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 5;
  if (!AfxWinInit()) return 1;
  GetAlbumState().editLocked = FALSE;
  GetAlbumState().gridOn = FALSE;
  GetAlbumState().paperDirection = 1;
  GetAlbumState().UpdatePaperSize();
  CQVDoc* doc = new CQVDoc;
  CBenchFrame* frame = new CBenchFrame;
  CCreateContext ctx;
  ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
  ctx.m_pCurrentDoc = doc;
  if (!frame->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 1000), nullptr, nullptr, 0, &ctx)) return 1;
  theApp.m_pMainWnd = frame;
  frame->m_bar.CreateBar(frame);
  frame->InitialUpdateFrame(doc, TRUE);
  CQVView* view = CQVView::GetView();
  if (!view) return 1;
  view->SetDisplayMode(1);
  view->m_defColumns = 1;
  view->m_defRows = 1;
  view->ResetAlbum(1, 1);
  CCardObject* card = doc->Pages().GetCard(0, 0);
  if (!card) return 1;
  // A framed photo frame without a photo: its frame region is what the
  // repaint builds.
  CPictureObject* photo = new CPictureObject(card->GetCount());
  photo->m_pos.SetRect(0.5, 0.5, 4.5, 3.5);
  photo->m_bounds.SetRect(0, 0, card->GetSize().cx, card->GetSize().cy);
  photo->m_flags = 1;
  card->AddObject(photo);
  frame->ShowWindow(SW_SHOW);
  if (view->GetCardWndCount() < 1) return 1;
  Repaint(view, 1);
  double ordinary = Repaint(view, repaints);
  printf("repaint of a page with an ordinary photo frame: %.3f s\n", ordinary);
  photo->m_pos.SetRect(-100000, -100000, 100000, 100000);
  double t0 = Now();
  double far = Repaint(view, repaints);
  printf("repaint of a page whose photo frame reaches 100,000 inches beyond the paper: %.3f s (%d repaints in %.1f s)"
         " (goal: under 1 s) %s\n",
         far, repaints, Now() - t0, far < 1 ? "ok" : "MISSED");
  frame->DestroyWindow();
  return 0;
}
