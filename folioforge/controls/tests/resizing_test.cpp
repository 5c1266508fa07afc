// Controls that follow the size of their host by layout entries.
#include <gtest/gtest.h>

#include "ResizingSheet.h"

namespace {

TEST(ResizingControls, LayoutEntriesMoveAndStretch) {
  AfxWinInit();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  struct Case {
    WORD flags;
    CRect after;  // for a child at (10, 10, 60, 30) and a growth of 20 x 40
  } cases[] = {
      {0, CRect(10, 10, 60, 30)},  {1, CRect(30, 10, 80, 30)}, {2, CRect(10, 50, 60, 70)},
      {3, CRect(30, 50, 80, 70)},  {4, CRect(10, 10, 80, 30)}, {5, CRect(10, 10, 80, 30)},  // stretching wins
      {12, CRect(10, 10, 80, 70)}, {6, CRect(10, 50, 80, 70)}, {10, CRect(10, 10, 60, 70)},
  };
  CDWordArray layout;
  CStatic controls[9];
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(controls[i].Create("x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 30), &host, 100 + i));
    layout.Add(MAKELONG(100 + i, cases[i].flags));
  }
  layout.Add(MAKELONG(999, 3));  // a control that does not exist is skipped
  CResizingPropertyPage::MoveControls(&host, layout, 20, 40);
  for (int i = 0; i < 9; ++i) {
    CRect r;
    controls[i].GetWindowRect(&r);
    host.ScreenToClient(&r);
    EXPECT_EQ(r, cases[i].after) << cases[i].flags;
  }
  host.DestroyWindow();
}

}  // namespace
