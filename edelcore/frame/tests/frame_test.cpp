// The main frame's window snapping switch.
#include <afxwin.h>

#include <gtest/gtest.h>

#include <chrono>

#include <ipc/ipc.h>
#include <sys/inotify.h>
#include <unistd.h>
#include <win/registry.h>
#include <win/regtxn.h>

#include <algorithm>
#include <functional>
#include <string>

#include "MainFrameBase.h"

namespace {
const char kOptions[] = "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";

void SetOptions(const std::function<void(HKEY)>& fill) {
  ::RegDeleteKey(HKEY_CURRENT_USER, kOptions);
  if (!fill) return;
  HKEY hKey = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyEx(HKEY_CURRENT_USER, kOptions, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                            &hKey, nullptr));
  fill(hKey);
  ::RegCloseKey(hKey);
}

std::function<void(HKEY)> Dword(DWORD v) {
  return [v](HKEY h) { ::RegSetValueEx(h, "WINDOWSNAP", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v); };
}
}  // namespace

TEST(FrameSnap, OnUnlessThePhotoProgramTurnedItOff) {
  struct Case {
    const char* what;
    std::function<void(HKEY)> fill;
    int flag;
  };
  const Case cases[] = {
      {"no key", nullptr, 1},
      {"no value", [](HKEY) {}, 1},
      {"off", Dword(0), 0},
      {"on", Dword(1), 1},
      {"other", Dword(7), 1},
      {"text", [](HKEY h) { ::RegSetValueEx(h, "WINDOWSNAP", 0, REG_SZ, reinterpret_cast<const BYTE*>("0"), 2); }, 1},
  };
  for (const Case& c : cases) {
    SetOptions(c.fill);
    EXPECT_EQ(c.flag, CMainFrameBase::GetWindowSnapFlg()) << c.what;
  }
  // The frame reads it when it is created.
  SetOptions(Dword(0));
  auto* pFrame = new CMainFrameBase;
  ASSERT_TRUE(pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
  EXPECT_EQ(0, pFrame->m_nSnapFlg);
  pFrame->DestroyWindow();
  SetOptions(nullptr);
}

namespace {
std::string Text(const CRect& rc) {
  return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
         std::to_string(rc.bottom);
}

CMainFrameBase* NewFrame() {
  auto* pFrame = new CMainFrameBase;
  if (!pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(5, 5, 105, 105))) return nullptr;
  return pFrame;
}

void StorePlacement(UINT showCmd, CRect rc, UINT nBytes = sizeof(WINDOWPLACEMENT)) {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  wp.showCmd = showCmd;
  wp.rcNormalPosition = rc;
  AfxGetApp()->WriteProfileBinary("Placement", "Placement", reinterpret_cast<LPBYTE>(&wp), nBytes);
}

std::string WindowRect(CWnd* pWnd) {
  CRect rc;
  pWnd->GetWindowRect(&rc);
  return Text(rc);
}
}  // namespace

TEST(FramePlacement, StoredPlacementOrTheStandardRectangle) {
  AfxGetApp()->InitInstance();  // the profile of the tests
  const CRect stored(40, 30, 640, 470);
  const CRect standard = CMainFrameBase::DefaultWindowRect();
  EXPECT_LE(standard.Width(), 1024);
  EXPECT_LE(standard.Height(), 738);
  EXPECT_GE(standard.left, 0);
  EXPECT_GE(standard.top, 0);
  struct Case {
    const char* what;
    std::function<void()> store;
    int show;
    std::string rect;  // empty: the standard rectangle
  };
  const Case cases[] = {
      {"nothing stored", [] { AfxGetApp()->WriteProfileBinary("Placement", "Placement", nullptr, 0); }, 1, ""},
      {"maximised", [&] { StorePlacement(SW_SHOWMAXIMIZED, stored); }, 3, Text(stored)},
      {"normal", [&] { StorePlacement(SW_SHOWNORMAL, stored); }, 1, Text(stored)},
      {"minimised", [&] { StorePlacement(SW_SHOWMINIMIZED, stored); }, 1, Text(stored)},
      {"short record", [&] { StorePlacement(SW_SHOWMAXIMIZED, stored, 20); }, 1, ""},
      {"empty rectangle", [&] { StorePlacement(SW_SHOWNORMAL, CRect(10, 10, 10, 10)); }, 1, ""},
  };
  for (const Case& c : cases) {
    c.store();
    CMainFrameBase* pFrame = NewFrame();
    ASSERT_NE(nullptr, pFrame);
    EXPECT_EQ(c.show, pFrame->RestoreWindow()) << c.what;
    if (!c.rect.empty()) {
      EXPECT_EQ(c.rect, WindowRect(pFrame)) << c.what;
    } else {
      // The standard rectangle (the screen may clamp it): neither where the
      // frame was made nor the stored rectangle.
      CRect rc;
      pFrame->GetWindowRect(&rc);
      EXPECT_GE(rc.Width(), std::min(standard.Width(), 800)) << c.what;
      EXPECT_NE(Text(stored), Text(rc)) << c.what;
    }
    pFrame->DestroyWindow();
  }
}

TEST(FramePlacement, ClosingStoresWhereTheNextFrameOpens) {
  AfxGetApp()->InitInstance();
  CMainFrameBase* pFrame = NewFrame();
  ASSERT_NE(nullptr, pFrame);
  pFrame->MoveWindow(70, 60, 500, 400);
  pFrame->ShowWindow(SW_SHOW);
  pFrame->SendMessage(WM_CLOSE);  // closes and destroys the frame
  // The close wrote its settings as a group and ended it: the store takes a
  // new group, and taking that one back leaves what the close wrote.
  HKEY hApp = AfxGetApp()->GetAppRegistryKey();
  ASSERT_NE(nullptr, hApp);
  EXPECT_EQ(ERROR_SUCCESS, win::RegBeginTransaction(hApp));
  AfxGetApp()->WriteProfileInt("Setting", "ToolBerWithText", 7);
  EXPECT_EQ(ERROR_SUCCESS, win::RegRollbackTransaction(hApp));
  ::RegCloseKey(hApp);
  EXPECT_NE(7u, AfxGetApp()->GetProfileInt("Setting", "ToolBerWithText", 7));
  CMainFrameBase* pNext = NewFrame();
  ASSERT_NE(nullptr, pNext);
  EXPECT_EQ(1, pNext->RestoreWindow());
  EXPECT_EQ("70,60,570,460", WindowRect(pNext));
  pNext->DestroyWindow();
}

// An idle program does next to no work: the idle passes (tens a second,
// with the list timers running) neither ask the data source again for the
// status bar's server name nor list the window registry folder again while
// nothing changes. Counted with a hook on the server name and with inotify
// on the registry folder.
namespace {
class CCountingFrame : public CMainFrameBase {
 public:
  int m_nAsked = 0;
  long GetServerName(CString& strName) override {
    ++m_nAsked;
    strName = "(ローカル)";
    return 1;
  }
};
}  // namespace

TEST(FrameIdle, IdlePassesReadNothingThatHasNotChanged) {
  AfxGetApp()->InitInstance();
  auto* pFrame = new CCountingFrame;
  ASSERT_TRUE(pFrame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(5, 5, 405, 305)));
  pFrame->ShowWindow(SW_SHOW);
  const std::string dir = ipc::RuntimeDir();
  ASSERT_FALSE(dir.empty());
  int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_GE(inotify_add_watch(fd, dir.c_str(), IN_OPEN), 0);
  auto opens = [fd] {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    for (;;) {
      ssize_t len = read(fd, buf, sizeof buf);
      if (len <= 0) return n;
      for (char* p = buf; p < buf + len; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len) ++n;
    }
  };
  // The first pass may read; then fifty more, as about two idle seconds
  // bring.
  const auto asked = std::chrono::steady_clock::now();
  AfxGetApp()->OnIdle(0);
  int nFirst = pFrame->m_nAsked;
  EXPECT_GE(nFirst, 1) << "the status bar shows the server name";
  // The window's own registration settles first (its state is written as
  // the shown window's events come): passes until one reads nothing.
  opens();
  for (int i = 0; i < 20; ++i) {
    AfxPumpPendingMessages();
    AfxGetApp()->OnIdle(0);
    if (opens() == 0) break;
  }
  // What is asked again by the clock (the server name every few seconds,
  // the registry's writers once a second) may come back on a busy machine
  // where the passes take that long; nothing else may.
  const auto from = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) AfxGetApp()->OnIdle(0);
  const auto now = std::chrono::steady_clock::now();
  const int seconds = (int)std::chrono::duration<double>(now - from).count();
  // The name is kept for five seconds from the first pass's question, the
  // settling passes' time included.
  if (now - asked < std::chrono::milliseconds(4900))
    EXPECT_EQ(nFirst, pFrame->m_nAsked) << "asked again within seconds";
  // The once-a-second check lists the folder (and reads what changed):
  // a second's boundary may fall inside the passes however quick they are.
  EXPECT_LE(opens(), 2 * (seconds + 1)) << "the registry folder or its files were read again";
  EXPECT_NE(std::string::npos, std::string((LPCTSTR)pFrame->GetStatusBar().GetPaneText(4)).find("(ローカル)"));
  close(fd);
  pFrame->DestroyWindow();
}
