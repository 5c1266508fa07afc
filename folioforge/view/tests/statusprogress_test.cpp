// The progress bar inside the message pane of the status bar.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "MainStatusBar.h"

namespace {

TEST(StatusProgress, LiesInItsPaneStepsAndGoes) {
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  CMainStatusBar bar;
  ASSERT_TRUE(bar.CreateBar(frame));
  frame->RecalcLayout();
  CStatusProgress progress;
  EXPECT_FALSE(progress.Destroy());
  ASSERT_TRUE(progress.Create(bar.GetSafeHwnd(), 1));
  // Inside the bar, to the right of the page pane.
  CRect r, client;
  ::GetWindowRect(progress.GetSafeHwnd(), &r);
  bar.ScreenToClient(&r);
  bar.GetClientRect(&client);
  UINT id, style;
  int pageWidth = 0;
  bar.GetPaneInfo(0, id, style, pageWidth);
  EXPECT_GE(r.left, client.left + pageWidth);
  EXPECT_LE(r.right, client.right);
  EXPECT_GT(r.Width(), 0);
  progress.Start(3);
  for (int i = 0; i < 3; ++i) progress.StepIt();
  EXPECT_EQ(progress.GetPos(), 3);
  EXPECT_TRUE(progress.Destroy());
  EXPECT_EQ(progress.GetSafeHwnd(), nullptr);
  // The bar's own progress goes the same way.
  CWinApp* app = AfxGetApp();
  CWnd* savedMain = app->m_pMainWnd;
  app->m_pMainWnd = frame;
  ASSERT_TRUE(bar.BeginProgress());
  bar.SetProgressRange(10);
  bar.StepProgress();
  bar.StepProgress();
  EXPECT_EQ(bar.GetProgressPos(), 2);
  bar.EndProgress();
  EXPECT_FALSE(bar.IsProgressShown());
  app->m_pMainWnd = savedMain;
  bar.DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
