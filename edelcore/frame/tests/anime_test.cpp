// The waiting animation and the tree-building dialog, offscreen: what is
// painted into the windows while messages are dispatched.
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <vector>

#include "ReadAnimeThread.h"
#include "edelres/EdelResId.h"

namespace {

class CAnimeTestApp : public CWinApp {
 public:
  CAnimeTestApp() : CWinApp("AnimeTest") {}
};
CAnimeTestApp theApp;

QImage Grab(CWnd* pWnd) { return static_cast<QWidget*>(AfxGetQWidget(pWnd->GetSafeHwnd()))->grab().toImage(); }

// The pixels of one animation bitmap, as far as they fall in the 230 x 46
// frame.
QImage BitmapImage(UINT nID) {
  CBitmap bmp;
  BITMAP bm;
  if (!bmp.LoadBitmap(nID) || !bmp.GetBitmap(&bm)) return QImage();
  QImage img(std::min<int>(bm.bmWidth, CReadAnimeThread::kFrameWidth),
             std::min<int>(bm.bmHeight, CReadAnimeThread::kFrameHeight), QImage::Format_RGB32);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap* pOld = mem.SelectObject(&bmp);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      COLORREF c = mem.GetPixel(x, y);
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  mem.SelectObject(pOld);
  return img;
}

// Which animation bitmap the centre of the window shows: its index in
// `ids`, or -1 for none.
int ShownFrame(CWnd* pWnd, const std::vector<QImage>& frames) {
  QImage img = Grab(pWnd);
  CRect rc;
  pWnd->GetClientRect(&rc);
  for (size_t i = 0; i < frames.size(); ++i) {
    QImage centre = img.copy(rc.Width() / 2 - 115, rc.Height() / 2 - 23, frames[i].width(), frames[i].height())
                        .convertToFormat(QImage::Format_RGB32);
    if (centre == frames[i]) return static_cast<int>(i);
  }
  return -1;
}

// Dispatches messages for the time given and records each change of the
// frame shown (consecutive repeats collapsed).
std::vector<int> Watch(CWnd* pWnd, const std::vector<QImage>& frames, int ms) {
  std::vector<int> seen;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    AfxPumpPendingMessages();
    ::Sleep(10);
    int n = ShownFrame(pWnd, frames);
    if (seen.empty() || seen.back() != n) seen.push_back(n);
  }
  return seen;
}

std::vector<QImage> Frames(int nKind) {
  std::vector<QImage> v;
  for (int i = 0; i < CReadAnimeThread::kFrames; ++i) v.push_back(BitmapImage(CReadAnimeThread::FrameBitmap(nKind, i)));
  return v;
}

}  // namespace

TEST(ReadAnimeThread, WithoutAWindowItShowsItsOwnCentredWindowAndCyclesTheReadFrames) {
  std::vector<QImage> frames = Frames(0);
  for (const QImage& f : frames) ASSERT_FALSE(f.isNull());
  // The kind 0 order: 25138, then 25142, then 25139.
  EXPECT_EQ(static_cast<UINT>(IDB_EDEL_READ1), CReadAnimeThread::FrameBitmap(0, 0));
  EXPECT_EQ(static_cast<UINT>(IDB_EDEL_READ5), CReadAnimeThread::FrameBitmap(0, 1));
  EXPECT_EQ(static_cast<UINT>(IDB_EDEL_READ2), CReadAnimeThread::FrameBitmap(0, 2));

  auto* pAnime = new CReadAnimeThread(0, nullptr);
  ASSERT_TRUE(pAnime->CreateThread());
  CWnd* pWnd = pAnime->GetTargetWnd();
  ASSERT_NE(nullptr, pWnd);
  HWND hWnd = pWnd->GetSafeHwnd();
  EXPECT_TRUE(pWnd->IsWindowVisible());
  CString strTitle;
  pWnd->GetWindowText(strTitle);
  EXPECT_EQ(CString("図書管理ツール"), strTitle);
  CRect rc;
  pWnd->GetWindowRect(&rc);
  EXPECT_EQ(230, rc.Width());
  EXPECT_EQ(46, rc.Height());
  EXPECT_EQ(::GetSystemMetrics(SM_CXFULLSCREEN) / 2 - 115, rc.left);
  EXPECT_EQ(::GetSystemMetrics(SM_CYFULLSCREEN) / 2 - 23, rc.top);

  // The frames follow one another in the kind's order, about five a second.
  std::vector<int> seen = Watch(pWnd, frames, 1300);
  std::vector<int> drawn;
  for (int n : seen)
    if (n >= 0) drawn.push_back(n);
  ASSERT_GE(drawn.size(), 3u) << "frames painted: " << drawn.size();
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(static_cast<int>(i % 5), drawn[i]) << i;

  pAnime->ExitThread();
  EXPECT_FALSE(pAnime->IsRunning());
  delete pAnime;
  EXPECT_FALSE(::IsWindow(hWnd));
}

TEST(ReadAnimeThread, DrawsTheSaveFramesInTheGivenWindowAndNothingOnceStopped) {
  CFrameWnd* pFrame = new CFrameWnd;
  ASSERT_TRUE(pFrame->Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 300)));
  pFrame->ShowWindow(SW_SHOW);
  std::vector<QImage> frames = Frames(1);

  // Stopped before its first frame: nothing is ever drawn.
  auto* pEarly = new CReadAnimeThread(1, pFrame);
  ASSERT_TRUE(pEarly->CreateThread());
  pEarly->ExitThread();
  EXPECT_FALSE(pEarly->IsRunning());
  EXPECT_EQ(std::vector<int>{-1}, Watch(pFrame, frames, 500));
  delete pEarly;
  EXPECT_TRUE(::IsWindow(pFrame->GetSafeHwnd()));  // a given window is the caller's

  auto* pAnime = new CReadAnimeThread(1, pFrame);
  ASSERT_TRUE(pAnime->CreateThread());
  std::vector<int> seen = Watch(pFrame, frames, 900);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(-1, seen[0]);
  EXPECT_EQ(0, seen[1]);
  EXPECT_EQ(1, seen[2]);
  pAnime->ExitThread();
  int last = ShownFrame(pFrame, frames);
  EXPECT_EQ(std::vector<int>{last}, Watch(pFrame, frames, 500));
  delete pAnime;
  pFrame->DestroyWindow();
}

TEST(MakeTreeDlg, StaysOpenUntilTheWorkerAllowsItToClose) {
  AfxTestHook hook;
  std::string text;
  hook.AnswerDialog(IDD_EDEL_TREEBUILD, [&](CDialog* pDlg) {
    auto* p = static_cast<CMakeTreeDlg*>(pDlg);
    p->SetText("工事写真 作成中・・・");
    text = AfxTestHook::GetText(p, IDC_EDEL_TREEBUILD_TEXT);
    p->SendMessage(WM_CLOSE);
    p->SendMessage(WM_COMMAND, IDCANCEL);
    p->SendMessage(WM_COMMAND, IDOK);
    return 99;  // still open: the script's answer ends it
  });
  CMakeTreeDlg early;
  EXPECT_EQ(99, early.DoModal());
  EXPECT_EQ("工事写真 作成中・・・", text);

  hook.AnswerDialog(IDD_EDEL_TREEBUILD, [&](CDialog* pDlg) {
    auto* p = static_cast<CMakeTreeDlg*>(pDlg);
    p->AllowClose();
    p->SendMessage(WM_CLOSE);
    return 99;
  });
  CMakeTreeDlg done;
  EXPECT_EQ(IDCANCEL, done.DoModal());
  // Without a window the text is dropped.
  done.SetText("x");
}
