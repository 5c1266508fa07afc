// The joined-photo tool driven offscreen: its start and end as seen by the
// starting program, the mouse editing, the joining range and the hand-over
// of the joined picture.
#include <ConnectTool.h>
#include <image_res.h>
#include <imgdib.h>

#include <afxtesthook.h>

#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// The starting program's main window: takes the joined picture on command 100.
class HostWnd : public CFrameWnd {
public:
  LONG gotW = 0, gotH = 0;
  int calls = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class HostApp : public CWinApp, public CConnectHost {
public:
  HostApp() : CWinApp("ConnectHostTest") {}
};
HostApp g_hostApp;

BOOL HostWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == 100 && lParam == 0) {
    ++calls;
    if (g_hostApp.m_pConnectDib) {
      gotW = DibWidth(g_hostApp.m_pConnectDib);
      gotH = DibHeight(g_hostApp.m_pConnectDib);
    }
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

std::string Photo(const char* name, int w, int h) {
  std::string path = TempPath(name);
  DibCon con;
  EXPECT_TRUE(con.Create(w, h, 24, 0));
  FillPattern(con);
  EXPECT_TRUE(con.SaveBmp(path.c_str()));
  return path;
}

void Click(CWnd* w, UINT msg, int x, int y) { w->SendMessage(msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y)); }

void Drag(CWnd* w, POINT from, POINT to) {
  Click(w, WM_LBUTTONDOWN, from.x, from.y);
  Click(w, WM_MOUSEMOVE, to.x, to.y);
  Click(w, WM_LBUTTONUP, to.x, to.y);
}

class ConnectTool : public ::testing::Test {
protected:
  HostWnd* host = nullptr;
  void SetUp() override {
    host = new HostWnd;
    ASSERT_TRUE(host->Create(nullptr, "host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    g_hostApp.m_pMainWnd = host;
    // Settings of this test process only.
    static const std::string profile = TempPath("connect.ini");
    g_hostApp.m_pszProfileName = profile.c_str();
    g_hostApp.m_strConnectPath1 = Photo("join1.bmp", 400, 300).c_str();
    g_hostApp.m_strConnectPath2 = Photo("join2.bmp", 400, 300).c_str();
    g_hostApp.m_nConnectRunning = 0;
    g_hostApp.m_pConnectFrame = nullptr;
    WriteSetting("回転", 0);
    WriteSetting("つなぎ範囲", 0);
  }
  void TearDown() override {
    if (auto* f = Frame()) {
      Frame()->m_pView->m_unsaved = 0;
      f->DestroyWindow();
    }
    g_hostApp.m_pMainWnd = nullptr;
    host->DestroyWindow();
    delete host;
  }
  // Starts the tool the way the program does: disabled main window, thread
  // created suspended and resumed.
  bool Start() {
    host->EnableWindow(FALSE);
    CWinThread* th = AfxBeginThread(RUNTIME_CLASS(CConnectThreadWnd), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (th) th->ResumeThread();
    return g_hostApp.m_nConnectRunning == 1;
  }
  CConnectFrmWnd* Frame() const { return static_cast<CConnectFrmWnd*>(g_hostApp.m_pConnectFrame); }
  CConnectView* View() const { return Frame()->m_pView; }
  RECT Rect(int i) const {
    POSITION pos = View()->m_photos.FindIndex(i);
    return static_cast<CConnectPhoto*>(View()->m_photos.GetAt(pos))->m_rect;
  }
  void Command(UINT id) { Frame()->SendMessage(WM_COMMAND, id, 0); }
  void WriteSetting(const char* name, int value) { g_hostApp.WriteProfileInt(CONNECT_SECTION, name, value); }
};
}  // namespace

TEST_F(ConnectTool, JoinsTwoPhotosAndHandsThePictureToTheHost) {
  ASSERT_TRUE(Start());
  ASSERT_NE(nullptr, Frame());
  CString title;
  Frame()->GetWindowText(title);
  EXPECT_EQ(CString("つなぎ写真"), title);
  ASSERT_EQ(2, View()->m_photos.GetCount());
  // The second photo lies on top and is selected; both start at (10, 10) at a quarter of their size.
  EXPECT_EQ(View()->m_photos.GetHead(), View()->m_pSelected);
  EXPECT_EQ(CRect(10, 10, 110, 85), CRect(Rect(0)));
  EXPECT_EQ(CRect(10, 10, 110, 85), CRect(Rect(1)));

  Drag(View(), {50, 50}, {140, 70});
  EXPECT_EQ(CRect(100, 30, 200, 105), CRect(Rect(0)));
  EXPECT_EQ(1, View()->m_unsaved);

  Command(ID_CONNECT_WIDTHFIRST);  // width first: all columns, common rows
  ASSERT_EQ(1, View()->m_rangeShown);
  EXPECT_EQ(CRect(10, 30, 200, 85), CRect(View()->m_range));
  EXPECT_EQ(2, View()->m_rangeMode);
  EXPECT_EQ("SIZE  760X 220", std::string(Frame()->m_wndStatusBar.GetPaneText(2)));

  // While the range is shown the mouse does nothing.
  Drag(View(), {150, 50}, {300, 200});
  EXPECT_EQ(CRect(100, 30, 200, 105), CRect(Rect(0)));

  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  Command(ID_CONNECT_SAVE);
  EXPECT_EQ(1, host->calls);
  EXPECT_EQ(760, host->gotW);
  EXPECT_EQ(220, host->gotH);
  EXPECT_EQ(nullptr, g_hostApp.m_pConnectDib);
  EXPECT_EQ(0, View()->m_unsaved);

  // Nothing unsaved: closing asks nothing, ends the tool and gives the host back.
  Command(ID_CONNECT_EXIT);
  EXPECT_EQ(0, g_hostApp.m_nConnectRunning);
  EXPECT_EQ(nullptr, g_hostApp.m_pConnectFrame);
  EXPECT_TRUE(host->IsWindowEnabled());
  EXPECT_EQ(1u, hook.Shown().size());
}

TEST_F(ConnectTool, UnsavedWorkIsConfirmedBeforeClosing) {
  ASSERT_TRUE(Start());
  Drag(View(), {50, 50}, {50, 50});  // a click marks the work unsaved
  ASSERT_EQ(1, View()->m_unsaved);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  Command(ID_CONNECT_EXIT);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_NE(std::string::npos, hook.Last()->text.find("保存せずに終了してもよろしいですか？"));
  EXPECT_EQ("つなぎ設定", hook.Last()->caption);
  EXPECT_EQ(1, g_hostApp.m_nConnectRunning);
  EXPECT_FALSE(host->IsWindowEnabled());
  hook.AnswerMessageBox(IDYES);
  Command(ID_CONNECT_EXIT);
  EXPECT_EQ(0, g_hostApp.m_nConnectRunning);
  EXPECT_TRUE(host->IsWindowEnabled());
}

TEST_F(ConnectTool, StoredSettingsAreCheckedAndTheBarSizeIsKept) {
  WriteSetting("幅", 50);
  WriteSetting("高さ", 50);
  WriteSetting("回転", 7);
  WriteSetting("つなぎ範囲", 3);
  WriteSetting("LargeBar", 1);
  ASSERT_TRUE(Start());
  CRect r;
  Frame()->GetWindowRect(&r);
  EXPECT_NEAR(640, r.Width(), 8);  // the default size, give or take the frame border
  EXPECT_NEAR(480, r.Height(), 8);
  EXPECT_EQ(0, View()->m_rotate);
  EXPECT_EQ(0, View()->m_rangeMode);
  Command(ID_CONNECT_LARGEBAR);
  Command(ID_CONNECT_ROTATE);
  Command(ID_CONNECT_TOOLBAR);
  EXPECT_EQ(0, Frame()->m_nLargeBar);
  EXPECT_FALSE(Frame()->m_wndToolBar.IsWindowVisible());
  Command(ID_CONNECT_EXIT);
  ASSERT_EQ(0, g_hostApp.m_nConnectRunning);

  ASSERT_TRUE(Start());
  EXPECT_EQ(0, Frame()->m_nLargeBar);
  EXPECT_FALSE(Frame()->m_wndToolBar.HasText());
  EXPECT_EQ(1, View()->m_rotate);
  EXPECT_FALSE(Frame()->m_wndToolBar.IsWindowVisible());  // the bar state came back
  Command(ID_CONNECT_TOOLBAR);
  Command(ID_CONNECT_ROTATE);
}

TEST_F(ConnectTool, CornerDragsKeepTheAspectAndTheFixedCorner) {
  ASSERT_TRUE(Start());
  // Dragging the bottom-right corner past the top-left one: the top-left
  // corner stays and the photo keeps its minimum size without flipping.
  Drag(View(), {110, 85}, {0, 0});
  EXPECT_EQ(CRect(10, 10, 15, 14), CRect(Rect(0)));
  // Halving the width halves the scale.
  Drag(View(), {17, 17}, {60, 200});  // the bottom-right handle of the small photo
  RECT r = Rect(0);
  EXPECT_EQ(50, r.right - r.left);
  auto* top = static_cast<CConnectPhoto*>(View()->m_photos.GetHead());
  EXPECT_DOUBLE_EQ(0.5, top->m_scale);
  CString size;
  size.Format("SIZE %4dX%4d", (int)(r.right - r.left) * 4, (int)(r.bottom - r.top) * 4);
  EXPECT_EQ(std::string(size), std::string(Frame()->m_wndStatusBar.GetPaneText(2)));
  EXPECT_EQ(" 50%", std::string(Frame()->m_wndStatusBar.GetPaneText(1)));
}

TEST_F(ConnectTool, PhotosThatDoNotOverlapGiveTheRangeMessage) {
  ASSERT_TRUE(Start());
  Drag(View(), {50, 50}, {150, 50});  // (110, 10, 210, 85) only touches (10, 10, 110, 85)
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  Command(ID_CONNECT_HEIGHTFIRST);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("つなぎ設定の範囲が不正です。", hook.Last()->text);
  EXPECT_EQ(0, View()->m_rangeShown);
  EXPECT_EQ(0, View()->m_rangeMode);
  // The mode dialog sets the mode through the same path.
  Drag(View(), {150, 50}, {140, 50});
  hook.AnswerDialog(IDD_CONNECT_RANGE, [](CDialog* d) {
    AfxTestHook::Click(d, IDC_CONNECT_HEIGHT);
    return AfxTestHook::Click(d, IDOK);
  });
  Command(ID_CONNECT_SETTING);
  EXPECT_EQ(1, View()->m_rangeMode);
  EXPECT_EQ(1, View()->m_rangeShown);
  EXPECT_EQ(CRect(100, 10, 110, 85), CRect(View()->m_range));
}

TEST_F(ConnectTool, APhotoThatCannotBeLoadedStopsTheStart) {
  g_hostApp.m_strConnectPath2 = TempPath("missing.bmp").c_str();
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  EXPECT_FALSE(Start());
  EXPECT_EQ(nullptr, Frame());
  EXPECT_TRUE(host->IsWindowEnabled());
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("つなぎ写真処理の起動に失敗しました。", hook.Last()->text);
  EXPECT_EQ("つなぎ写真", hook.Last()->caption);
}

TEST_F(ConnectTool, TurningFollowsThePointerSmoothlyAboveTheCentre) {
  ASSERT_TRUE(Start());
  Command(ID_CONNECT_ROTATE);
  ASSERT_EQ(1, View()->m_rotate);
  Click(View(), WM_LBUTTONDOWN, 110, 85);  // bottom-right handle; the centre is (60, 47)
  POINT last = {0, 0};
  for (int x = 64; x >= 56; --x) {  // passes straight above the centre
    Click(View(), WM_MOUSEMOVE, x, 0);
    POINT p = View()->m_turned[0];
    if (x < 64) {
      EXPECT_LE(std::abs(p.x - last.x), 3) << x;
      EXPECT_LE(std::abs(p.y - last.y), 3) << x;
    }
    last = p;
  }
  Click(View(), WM_LBUTTONUP, 56, 0);
  auto* top = static_cast<CConnectPhoto*>(View()->m_photos.GetHead());
  EXPECT_GT(top->m_angle, 0.0);
  RECT r = Rect(0);
  EXPECT_NEAR(60, (r.left + r.right) / 2, 2);  // turned about its centre
  EXPECT_NEAR(47, (r.top + r.bottom) / 2, 2);
  EXPECT_EQ(1, View()->m_unsaved);
}
