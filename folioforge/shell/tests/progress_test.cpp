// Progress windows: the percentage at each step, the Cancel flag taken once,
// and the owner given back as it was.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <string>

#include "ProgressDlg.h"

namespace {

struct Owner {
  CWnd w;
  Owner() {
    AfxWinInit();
    EXPECT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr));
  }
  ~Owner() { w.DestroyWindow(); }
};

TEST(ProgressDialogs, PercentageOfEachStep) {
  Owner o;
  CAlbumProgressDlg dlg(116);
  ASSERT_TRUE(dlg.Create(&o.w));
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_EQ(std::string((LPCSTR)caption), "ページ情報の書き込み");
  EXPECT_FALSE(o.w.IsWindowEnabled());
  dlg.SetRange(0, 4);
  dlg.SetStep(1);
  const char* expected[] = {"25%", "50%", "75%", "100%"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(dlg.StepIt(), i);
    EXPECT_EQ(AfxTestHook::GetText(&dlg, 1004), expected[i]);
  }
  dlg.DestroyWindow();
  EXPECT_TRUE(o.w.IsWindowEnabled());
  // An empty range shows 0 rather than dividing by nothing.
  EXPECT_EQ(std::string((LPCSTR)CAlbumProgressDlg::PercentText(3, 5, 5)), "0%");
}

TEST(ProgressDialogs, CancelIsTakenOnceAndDoesNotClose) {
  Owner o;
  CCancelProgressDlg dlg;
  ASSERT_TRUE(dlg.Create(&o.w));
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_EQ(std::string((LPCSTR)caption), "写真の貼り付け");
  AfxTestHook::Click(&dlg, IDCANCEL);
  AfxTestHook::Click(&dlg, IDCANCEL);
  EXPECT_TRUE(dlg.GetSafeHwnd() && dlg.IsWindowVisible());
  EXPECT_TRUE(dlg.CheckCancel());
  EXPECT_FALSE(dlg.CheckCancel());
  // Escape counts as Cancel.
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(dlg.GetSafeHwnd());
  EXPECT_TRUE(dlg.CheckCancel());
}

TEST(ProgressDialogs, OwnerDisabledBeforeStaysDisabled) {
  Owner o;
  o.w.EnableWindow(FALSE);
  {
    CAlbumProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&o.w));
  }  // destroyed with the object
  EXPECT_FALSE(o.w.IsWindowEnabled());
}

}  // namespace
