// Message maps, sent and posted messages, timers and menus.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QWidget>

#include <string>
#include <thread>
#include <vector>

#include "resource.h"

namespace {

// The handlers append here in the order they run, so comparing the whole vector checks both which
// handlers ran and their order. It outlives each test, so a test that compares it has to clear it
// first.
std::vector<std::string> g_log;

class BaseWnd : public CWnd {
 public:
  afx_msg void OnShared() { g_log.push_back("base:shared"); }
  afx_msg void OnBaseOnly() { g_log.push_back("base:only"); }
  afx_msg LRESULT OnPrivate(WPARAM wp, LPARAM lp) {
    g_log.push_back("base:private");
    // The sum shows that both parameters arrived: sending 2 and 3 has to come back as 5.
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
  // Ids in the order the timer messages arrived. The size tells how often a timer fired.
  std::vector<UINT_PTR> timers;
  afx_msg void OnShared() { g_log.push_back("derived:shared"); }
  afx_msg void OnRange(UINT id) { g_log.push_back("range:" + std::to_string(id)); }
  // What is stored through result becomes the return value of the WM_NOTIFY send. A nonzero value
  // such as 7 can be told from the 0 that an unhandled notification gives.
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

// Naming BaseWnd as the second argument chains the maps: an id without an entry here is looked up
// there. Command 100 stands in both maps and stops at this one, while 101 falls through to the
// base.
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
  // A registered message lies in 0xC000 to 0xFFFF, and 0 means that registration failed. This
  // catches a constant that was left at 0 when it was initialized.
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
  // The sent message ran inside SendMessage and so overtook the two posted before it, which wait
  // until the queue is pumped.
  EXPECT_EQ(g_log, (std::vector<std::string>{"queued:3"}));
  AfxPumpPendingMessages();
  EXPECT_EQ(g_log, (std::vector<std::string>{"queued:3", "queued:1", "queued:2"}));
  // A message posted to a window that is gone is refused.
  CWnd gone;
  ASSERT_TRUE(gone.CreateEx(0, AfxRegisterWndClass(0), "g", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // DestroyWindow clears the handle in the CWnd, so it is copied while the window still exists.
  HWND h = gone.GetSafeHwnd();
  gone.DestroyWindow();
  EXPECT_FALSE(::PostMessage(h, WM_USER + 9, 4, 0));
}

TEST_F(MessageTest, TimersFireUntilKilled) {
  ASSERT_NE(wnd.SetTimer(17, 5, nullptr), 0u);
  // The clock limits the wait to 3 seconds, so a timer that never fires fails the size check below
  // instead of hanging the test.
  QElapsedTimer clock;
  clock.start();
  while (wnd.timers.size() < 2 && clock.elapsed() < 3000) AfxPumpPendingMessages();
  ASSERT_GE(wnd.timers.size(), 2u);
  EXPECT_EQ(wnd.timers[0], 17u);
  EXPECT_TRUE(wnd.KillTimer(17));
  // The count is taken after the kill. The 50 ms that follow are ten periods of the 5 ms timer,
  // long enough for one still running to raise it.
  size_t n = wnd.timers.size();
  clock.restart();
  while (clock.elapsed() < 50) AfxPumpPendingMessages();
  EXPECT_EQ(wnd.timers.size(), n);
  EXPECT_FALSE(wnd.KillTimer(17));
}

// PeekMessage takes posted messages out of the queue by window (a parent
// covers its children) and by range; what it leaves is dispatched later.
TEST_F(MessageTest, PeekMessageTakesPostedMessagesByWindowAndRange) {
  CWnd child;
  ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "c", WS_CHILD, CRect(0, 0, 5, 5), &wnd, 1));
  // Four messages now wait, told apart by wParam: 1 and 4 for the window, 2 for its child, and 3
  // for the thread with no window at all.
  wnd.PostMessage(WM_USER + 9, 1, 0);
  child.PostMessage(WM_USER + 7, 2, 0);
  ::PostThreadMessage(0, WM_APP + 3, 3, 0);
  wnd.PostMessage(WM_USER + 9, 4, 0);

  MSG msg;
  for (int i = 0; i < 2; ++i) {  // looking leaves it where it is
    ASSERT_TRUE(::PeekMessage(&msg, wnd.m_hWnd, WM_USER + 9, WM_USER + 9, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
  }
  // The filter names the parent, yet the child's message is found. It is taken from behind message
  // 1, which keeps its place.
  ASSERT_TRUE(::PeekMessage(&msg, wnd.m_hWnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, child.m_hWnd);
  // A range of 0 to 0 means no filter by message, so this shows that nothing at all is left for
  // the child.
  EXPECT_FALSE(::PeekMessage(&msg, child.m_hWnd, 0, 0, PM_NOREMOVE));
  // The handle -1 selects only messages without a window, so messages 1 and 4 are passed over
  // although they are still queued.
  ASSERT_TRUE(::PeekMessage(&msg, (HWND)-1, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)(WM_APP + 3));
  ASSERT_TRUE(::PeekMessage(&msg, wnd.m_hWnd, WM_USER + 9, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  // Message 4 still waits, but its number, WM_USER + 9, lies just below the range.
  EXPECT_FALSE(::PeekMessage(&msg, wnd.m_hWnd, WM_USER + 10, WM_USER + 20, PM_NOREMOVE));

  AfxPumpPendingMessages();
  EXPECT_EQ(g_log, (std::vector<std::string>{"queued:4"}));  // the removed one is the caller's
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_USER, WM_APP + 10, PM_NOREMOVE));
}

namespace {
class ProgressDlg : public CDialog {
 public:
  ProgressDlg() : CDialog(IDD_BARE) {}
  int cancels = 0;
  // The base version is not called, so a cancel is counted and the dialog stays open. One dialog
  // can therefore serve both runs of the loop.
  void OnCancel() override { ++cancels; }
};

// The loop of a long operation: between its steps it takes every waiting
// message, lets the dialog have its keys and dispatches the rest, until the
// dialog was cancelled (or time runs out). Returns the messages it saw for
// the dialog and its controls.
std::vector<MSG> RunProgressLoop(ProgressDlg& dlg) {
  std::vector<MSG> seen;
  QElapsedTimer clock;
  clock.start();
  // The loop waits for a change from this value, not for a nonzero count. A second run starts with
  // cancels already at 1 and still has to wait for the next cancel.
  int before = dlg.cancels;
  while (dlg.cancels == before && clock.elapsed() < 3000) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // The message is recorded before IsDialogMessage sees it, since that call may handle it
      // completely and the dispatch below is then skipped.
      if (msg.hwnd == dlg.m_hWnd || ::IsChild(dlg.m_hWnd, msg.hwnd)) seen.push_back(msg);
      // A true result means the message has been processed already; dispatching it as well would
      // deliver it twice.
      if (!::IsDialogMessage(dlg.m_hWnd, &msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
    }
  }
  return seen;
}
}  // namespace

TEST(MessageQueue, ProgressLoopSeesAPostedCancelAndAClickOnItsButton) {
  ASSERT_TRUE(AfxWinInit());
  ProgressDlg dlg;
  ASSERT_TRUE(dlg.Create(IDD_BARE));
  dlg.ShowWindow(SW_SHOW);

  // Posted by a worker thread while the loop runs.
  std::thread worker([&dlg] {
    // The pause lets the loop start first, so the post arrives while it is running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::PostMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  std::vector<MSG> seen = RunProgressLoop(dlg);
  // The worker refers to dlg and must have ended before dlg goes away. Joining ahead of the ASSERT
  // below also matters because that may leave the function, and destroying a thread that is still
  // joinable ends the program.
  worker.join();
  EXPECT_EQ(dlg.cancels, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, (UINT)WM_COMMAND);
  EXPECT_EQ(LOWORD(seen[0].wParam), IDCANCEL);

  // A click on the cancel button that waits in the window system's queue.
  CWnd* button = dlg.GetDlgItem(IDCANCEL);
  ASSERT_NE(button, nullptr);
  auto* qb = static_cast<QWidget*>(AfxGetQWidget(button->m_hWnd));
  QPointF c = QPointF(qb->rect().center());
  // postEvent takes ownership of the event and deletes it after delivery, so it has to come from
  // new.
  QCoreApplication::postEvent(qb, new QMouseEvent(QEvent::MouseButtonPress, c, qb->mapToGlobal(c), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier));
  // The last button argument is the state after the event. On a release the left button is no
  // longer held, hence NoButton here and LeftButton in the press.
  QCoreApplication::postEvent(qb, new QMouseEvent(QEvent::MouseButtonRelease, c, qb->mapToGlobal(c), Qt::LeftButton,
                                                  Qt::NoButton, Qt::NoModifier));
  seen = RunProgressLoop(dlg);
  EXPECT_EQ(dlg.cancels, 2);
  // Only messages addressed to the button itself are compared; others that the click causes in the
  // dialog do not matter here.
  std::vector<UINT> buttonMessages;
  for (const MSG& m : seen)
    if (m.hwnd == button->m_hWnd) buttonMessages.push_back(m.message);
  EXPECT_EQ(buttonMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  dlg.DestroyWindow();
}

// Input a look-up leaves in the queue reaches its window afterwards, in order.
TEST(MessageQueue, InputLeftInTheQueueIsDeliveredLater) {
  ASSERT_TRUE(AfxWinInit());
  CDialog dlg(IDD_FORM);
  ASSERT_TRUE(dlg.Create(IDD_FORM));
  CWnd* name = dlg.GetDlgItem(IDC_NAME);
  ASSERT_NE(name, nullptr);
  auto* edit = static_cast<QWidget*>(AfxGetQWidget(name->m_hWnd));
  // The key code is counted from Key_A, so "b" gives Key_A + 1, and the string itself is passed
  // along as the typed text.
  for (const char* k : {"a", "b"})
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A + (k[0] - 'a'), Qt::NoModifier, k));
  MSG msg;
  ASSERT_TRUE(::PeekMessage(&msg, name->m_hWnd, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_KEYDOWN);
  // WM_KEYDOWN carries a virtual key code, which for a letter is its capital, so a typed "a"
  // arrives as 'A'.
  EXPECT_EQ(msg.wParam, (WPARAM)'A');
  CString text;
  name->GetWindowText(text);
  EXPECT_EQ(text, CString(""));  // not typed yet
  AfxPumpPendingMessages();
  name->GetWindowText(text);
  EXPECT_EQ(text, CString("ab"));
  dlg.DestroyWindow();
}

// A key is reported held from its press to its release, whichever window
// of the program got it, and a key repeat does not end it.
TEST(MessageQueue, AsyncKeyStateReportsKeysHeldDown) {
  ASSERT_TRUE(AfxWinInit());
  CDialog dlg(IDD_FORM);
  ASSERT_TRUE(dlg.Create(IDD_FORM));
  QWidget plain;  // not a window of ours
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {  // presses other tests left without their release
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&plain, &up);
  }
  // The same sequence runs for a control of the dialog and for a bare Qt widget. Each round ends
  // with a release, so the next one starts with the key up.
  for (QWidget* target : {static_cast<QWidget*>(AfxGetQWidget(dlg.GetDlgItem(IDC_NAME)->m_hWnd)), &plain}) {
    // Bit 0x8000 says whether the key is down now. The other bits are masked off because the low
    // one may report an earlier press.
    EXPECT_EQ(0, ::GetAsyncKeyState(VK_ESCAPE) & 0x8000);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    AfxPumpPendingMessages();
    EXPECT_NE(0, ::GetAsyncKeyState(VK_ESCAPE) & 0x8000);
    EXPECT_EQ(0, ::GetAsyncKeyState(VK_RETURN) & 0x8000) << "only the key pressed";
    // The final true marks the release as auto-repeat. Qt sends such pairs of release and press
    // while a key stays down, so it must not count as letting go.
    QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(target, &repeatUp);
    EXPECT_NE(0, ::GetAsyncKeyState(VK_ESCAPE) & 0x8000) << "a repeat";
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    AfxPumpPendingMessages();
    EXPECT_EQ(0, ::GetAsyncKeyState(VK_ESCAPE) & 0x8000);
  }
  dlg.DestroyWindow();
}

TEST(Menu, PopupAnsweredByHookPostsCommandOrReturnsIt) {
  // No fixture clears the log for this test, and entries of earlier tests would break the
  // comparison below.
  g_log.clear();
  DerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "m", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 101, "開く(&O)");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING | MF_GRAYED, 102, "閉じる");
  EXPECT_EQ(menu.GetMenuItemCount(), 3u);
  // The separator counts as an item and has a position, but its id is 0.
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_EQ(menu.GetMenuState(102, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
  menu.CheckMenuItem(101, MF_CHECKED);
  // The check mark was set by command id and is read back by position; position 0 is item 101.
  EXPECT_EQ(menu.GetMenuState(0, MF_BYPOSITION) & MF_CHECKED, (UINT)MF_CHECKED);
  AfxTestHook hook;
  // The answers are used up in order: the first popup gets 101, the second gets 0, meaning that
  // nothing was chosen.
  hook.AnswerPopupMenu(101);
  hook.AnswerPopupMenu(0);
  // Without TPM_RETURNCMD the result only tells success, and the choice reaches the window as a
  // posted WM_COMMAND. The log therefore shows it only after the pump, under the handler that
  // BaseWnd maps to 101.
  EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 0, 0, &wnd));
  AfxPumpPendingMessages();
  EXPECT_EQ(g_log, (std::vector<std::string>{"base:only"}));
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd), 0);
  ASSERT_EQ(hook.Shown().size(), 2u);
  // Each item gives one line, with its & mark kept. The separator is an empty line, hence the two
  // line breaks in a row.
  EXPECT_EQ(hook.Shown()[0].text, "開く(&O)\n\n閉じる");
  wnd.DestroyWindow();
}
