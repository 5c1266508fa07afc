// Message maps, sent and posted messages, timers and menus.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_log;

class BaseWnd : public CWnd {
 public:
  afx_msg void OnShared() { g_log.push_back("base:shared"); }
  afx_msg void OnBaseOnly() { g_log.push_back("base:only"); }
  afx_msg LRESULT OnPrivate(WPARAM wp, LPARAM lp) {
    g_log.push_back("base:private");
    return (LRESULT)(wp + lp);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
  ON_COMMAND(100, OnShared)
  ON_COMMAND(101, OnBaseOnly)
  ON_MESSAGE(WM_USER + 5, OnPrivate)
END_MESSAGE_MAP()

const UINT kRegistered = ::RegisterWindowMessage("SuiteTestRegistered");

class DerivedWnd : public BaseWnd {
 public:
  std::vector<UINT_PTR> timers;
  afx_msg void OnShared() { g_log.push_back("derived:shared"); }
  afx_msg void OnRange(UINT id) { g_log.push_back("range:" + std::to_string(id)); }
  afx_msg void OnClickItem(NMHDR* hdr, LRESULT* result) {
    g_log.push_back("notify:" + std::to_string(hdr->idFrom));
    *result = 7;
  }
  afx_msg LRESULT OnQueued(WPARAM wp, LPARAM) {
    g_log.push_back("queued:" + std::to_string(wp));
    return 0;
  }
  afx_msg LRESULT OnReg(WPARAM, LPARAM) { return 55; }
  afx_msg void OnTimer(UINT id) { timers.push_back(id); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
  ON_COMMAND(100, OnShared)
  ON_COMMAND_RANGE(200, 210, OnRange)
  ON_NOTIFY(NM_CLICK, 300, OnClickItem)
  ON_MESSAGE(WM_USER + 9, OnQueued)
  ON_REGISTERED_MESSAGE(kRegistered, OnReg)
  ON_WM_TIMER()
END_MESSAGE_MAP()

struct MessageTest : ::testing::Test {
  DerivedWnd wnd;
  void SetUp() override {
    g_log.clear();
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "t", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  }
  void TearDown() override { wnd.DestroyWindow(); }
};

}  // namespace

TEST_F(MessageTest, DerivedMapWinsAndBaseEntriesStillReached) {
  wnd.SendMessage(WM_COMMAND, 100, 0);
  wnd.SendMessage(WM_COMMAND, 101, 0);
  wnd.SendMessage(WM_COMMAND, 205, 0);
  wnd.SendMessage(WM_COMMAND, 211, 0);  // outside the range: nobody
  EXPECT_EQ(g_log, (std::vector<std::string>{"derived:shared", "base:only", "range:205"}));
  EXPECT_EQ(wnd.SendMessage(WM_USER + 5, 2, 3), 5);
  EXPECT_EQ(wnd.SendMessage(kRegistered, 0, 0), 55);
  EXPECT_EQ(::RegisterWindowMessage("suitetestregistered"), kRegistered);  // names ignore case
  EXPECT_GE(kRegistered, 0xC000u);
}

TEST_F(MessageTest, NotifyReachesHandlerByCodeAndId) {
  CWnd child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "c", WS_CHILD, CRect(0, 0, 5, 5), &wnd, 300));
  NMHDR hdr = {};
  hdr.hwndFrom = child.GetSafeHwnd();
  hdr.idFrom = 300;
  hdr.code = NM_CLICK;
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 300, (LPARAM)&hdr), 7);
  hdr.code = NM_DBLCLK;  // no entry for this code
  EXPECT_EQ(wnd.SendMessage(WM_NOTIFY, 300, (LPARAM)&hdr), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"notify:300"}));
}

TEST_F(MessageTest, SendIsSynchronousPostIsQueuedInOrder) {
  wnd.PostMessage(WM_USER + 9, 1, 0);
  wnd.PostMessage(WM_USER + 9, 2, 0);
  wnd.SendMessage(WM_USER + 9, 3, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"queued:3"}));
  AfxPumpPendingMessages();
  EXPECT_EQ(g_log, (std::vector<std::string>{"queued:3", "queued:1", "queued:2"}));
  // A message posted to a window that is gone is refused.
  CWnd gone;
  ASSERT_TRUE(gone.CreateEx(0, AfxRegisterWndClass(0), "g", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  HWND h = gone.GetSafeHwnd();
  gone.DestroyWindow();
  EXPECT_FALSE(::PostMessage(h, WM_USER + 9, 4, 0));
}

TEST_F(MessageTest, TimersFireUntilKilled) {
  ASSERT_NE(wnd.SetTimer(17, 5, nullptr), 0u);
  QElapsedTimer clock;
  clock.start();
  while (wnd.timers.size() < 2 && clock.elapsed() < 3000) AfxPumpPendingMessages();
  ASSERT_GE(wnd.timers.size(), 2u);
  EXPECT_EQ(wnd.timers[0], 17u);
  EXPECT_TRUE(wnd.KillTimer(17));
  size_t n = wnd.timers.size();
  clock.restart();
  while (clock.elapsed() < 50) AfxPumpPendingMessages();
  EXPECT_EQ(wnd.timers.size(), n);
  EXPECT_FALSE(wnd.KillTimer(17));
}

TEST(Menu, PopupAnsweredByHookPostsCommandOrReturnsIt) {
  g_log.clear();
  DerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "m", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 101, "開く(&O)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 102, "閉じる");
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_EQ(menu.GetMenuState(102, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  menu.CheckMenuItem(101, MF_CHECKED);
  EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, (UINT)MF_CHECKED);
  AfxTestHook hook;
  hook.AnswerPopupMenu(101);
  hook.AnswerPopupMenu(0);
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &wnd));
  AfxPumpPendingMessages();
  EXPECT_EQ(g_log, (std::vector<std::string>{"base:only"}));
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd), 0);
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[0].text, "開く(&O)\n\n閉じる");
  wnd.DestroyWindow();
}
