// Window-level behaviour: owner-draw routing, desktop and frame geometry,
// dropped files and menu initialisation.
#include <afxwin.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtWidgets/QWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

class OwnerDrawn : public CButton {
 public:
  void DrawItem(LPDRAWITEMSTRUCT) override { g_calls.push_back("child:draw"); }
};

// A parent with its own owner-draw handler; passOn calls the default handler.
class DrawParent : public CWnd {
 public:
  bool passOn = false;
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
    g_calls.push_back("parent:draw");
    if (passOn) CWnd::OnDrawItem(id, dis);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DrawParent, CWnd)
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class PlainParent : public CWnd {};

void SendDrawItem(CWnd* parent, CWnd* ctl, UINT id) {
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = id;
  dis.hwndItem = ctl->m_hWnd;
  dis.hDC = nullptr;
  parent->SendMessage(WM_DRAWITEM, id, (LPARAM)&dis);
}

}  // namespace

TEST(OwnerDraw, ParentHandlerRunsFirstAndOnlyItsDefaultReflects) {
  struct Case {
    int parentKind;  // 0: handler that stops, 1: handler that passes on, 2: no handler
    std::vector<std::string> calls;
  } cases[] = {
      {0, {"parent:draw"}},
      {1, {"parent:draw", "child:draw"}},
      {2, {"child:draw"}},
  };
  for (const Case& c : cases) {
    DrawParent withMap;
    PlainParent plain;
    CWnd* parent = c.parentKind == 2 ? static_cast<CWnd*>(&plain) : &withMap;
    withMap.passOn = c.parentKind == 1;
    ASSERT_TRUE(parent->CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    OwnerDrawn b;
    ASSERT_TRUE(b.Create("b", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 20, 20), parent, 12));
    g_calls.clear();
    SendDrawItem(parent, &b, 12);
    EXPECT_EQ(g_calls, c.calls) << "case " << c.parentKind;
    parent->DestroyWindow();
  }
}

TEST(Geometry, DesktopIsTheScreen) {
  CWnd* desk = CWnd::GetDesktopWindow();
  ASSERT_NE(desk, nullptr);
  ASSERT_NE(desk->GetSafeHwnd(), nullptr);
  EXPECT_EQ(desk->GetSafeHwnd(), ::GetDesktopWindow());
  EXPECT_TRUE(::IsWindow(::GetDesktopWindow()));
  CRect r;
  desk->GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)));
  EXPECT_GT(r.Width(), 0);
  CRect w;
  desk->GetWindowRect(&w);
  EXPECT_EQ(w, r);
}

TEST(Geometry, TopLevelWindowRectIsExactlyWhatWasSet) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "f", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                             nullptr, nullptr));
  CRect r;
  frame.MoveWindow(10, 20, 640, 480);
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(10, 20, 650, 500));
  frame.SetWindowPos(nullptr, 30, 40, 320, 240, SWP_NOZORDER);
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(30, 40, 350, 280));
  frame.SetWindowPos(nullptr, 0, 0, 100, 50, SWP_NOZORDER | SWP_NOMOVE);
  frame.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(30, 40, 130, 90));
  frame.DestroyWindow();
}

namespace {
class DropWnd : public CWnd {
 public:
  std::vector<std::string> files;
  CPoint at;
  afx_msg void OnDropFiles(HDROP h) {
    UINT n = ::DragQueryFile(h, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      UINT len = ::DragQueryFile(h, i, nullptr, 0);
      std::string s(len, '\0');
      EXPECT_EQ(::DragQueryFile(h, i, &s[0], len + 1), len);
      files.push_back(s);
    }
    POINT pt;
    EXPECT_TRUE(::DragQueryPoint(h, &pt));
    at = pt;
    ::DragFinish(h);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DropWnd, CWnd)
  ON_WM_DROPFILES()
END_MESSAGE_MAP()

bool Drop(CWnd* target, const QList<QUrl>& urls, QPoint at) {
  auto* w = static_cast<QWidget*>(AfxGetQWidget(target->m_hWnd));
  QMimeData data;
  data.setUrls(urls);
  // As a drag does: the entry picks the target, the drop goes to it.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);
  return drop.isAccepted();
}
}  // namespace

TEST(DropFiles, OnlyAcceptingWindowsGetTheNamesInWindowsForm) {
  DropWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "d", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
  CStatic child;
  ASSERT_TRUE(child.Create("c", WS_CHILD | WS_VISIBLE, CRect(50, 10, 150, 60), &wnd, 5));
  const char* tmp = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  QList<QUrl> urls{QUrl::fromLocalFile(QString::fromUtf8(tmp) + "/a.jpg"),
                   QUrl::fromLocalFile(QString::fromUtf8(tmp) + "/b.xml"), QUrl("http://example.invalid/x")};
  EXPECT_FALSE(Drop(&wnd, urls, QPoint(5, 5))) << "not registered yet";
  EXPECT_TRUE(wnd.files.empty());
  wnd.DragAcceptFiles();
  // Dropped on the child: the nearest accepting ancestor gets it, in its own coordinates.
  EXPECT_TRUE(Drop(&child, urls, QPoint(3, 4)));
  ASSERT_EQ(wnd.files.size(), 2u) << "only local files are passed on";
  for (const std::string& f : wnd.files) {
    EXPECT_TRUE(f.size() > 2 && f[1] == ':' && f.find('/') == std::string::npos) << f;
  }
  EXPECT_EQ(wnd.files[0].substr(wnd.files[0].size() - 6), "\\a.jpg");
  EXPECT_EQ(wnd.at, CPoint(53, 14));
  wnd.DragAcceptFiles(FALSE);
  wnd.files.clear();
  EXPECT_FALSE(Drop(&wnd, urls, QPoint(5, 5)));
  EXPECT_TRUE(wnd.files.empty());
  wnd.DestroyWindow();
}

namespace {
class MenuOwner : public CWnd {
 public:
  std::vector<std::string> seen;
  afx_msg void OnInitMenu(CMenu*) { seen.push_back("init"); }
  afx_msg void OnInitMenuPopup(CMenu*, UINT, BOOL) { seen.push_back("popup"); }
  afx_msg void OnActivateApp(BOOL active, DWORD) { seen.push_back(active ? "app:on" : "app:off"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuOwner, CWnd)
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()
}  // namespace

TEST(MenuMessages, InitMenuComesBeforeInitMenuPopupAndActivateAppIsMapped) {
  MenuOwner wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "m", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 10, "x");
  AfxTestHook hook;
  hook.AnswerPopupMenu(0);
  menu.TrackPopupMenu(TPM_RETURNCMD, 0, 0, &wnd);
  wnd.SendMessage(WM_ACTIVATEAPP, FALSE, 0);
  EXPECT_EQ(wnd.seen, (std::vector<std::string>{"init", "popup", "app:off"}));
  wnd.DestroyWindow();
}
