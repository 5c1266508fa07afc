// Window-level behaviour: owner-draw routing, desktop and frame geometry,
// dropped files and menu initialisation.
#include <afxwin.h>
#include <afxmenuchar.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include "resource.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtCore/QCoreApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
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

namespace {
// A frame that answers WM_MENUCHAR as told (the default when the answer is
// -1) and keeps what it was asked.
class MenuCharFrame : public CFrameWnd {
 public:
  LRESULT answer = -1;
  struct Asked {
    UINT nChar, nFlags;
    HMENU hMenu;
  };
  std::vector<Asked> asked;
  afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu) {
    asked.push_back({nChar, nFlags, pMenu ? pMenu->m_hMenu : nullptr});
    return answer < 0 ? Default() : answer;
  }
  afx_msg void OnItem(UINT) {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuCharFrame, CFrameWnd)
  ON_WM_MENUCHAR()
  // Items without a handler are greyed when the menu opens: 13 stays so.
  ON_COMMAND_RANGE(11, 12, OnItem)
  ON_COMMAND_RANGE(14, 14, OnItem)
END_MESSAGE_MAP()

// The commands posted to the window, taken from the queue without running.
std::vector<UINT> PostedCommands(HWND hWnd) {
  std::vector<UINT> ids;
  MSG msg;
  while (::PeekMessage(&msg, hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) ids.push_back(LOWORD(msg.wParam));
  return ids;
}
}  // namespace

// A character typed into an open drop-down that is no item's mnemonic asks
// the frame, and the answer leaves the menu as it is, closes it, runs an
// item or highlights it. A mnemonic runs its item without asking.
TEST(MenuMessages, ACharacterNoItemTakesAsksTheFrameWhatTheMenuDoes) {
  ASSERT_TRUE(AfxWinInit());
  MenuCharFrame frame;
  ASSERT_TRUE(frame.Create(nullptr, "menu"));
  CMenu bar, drop;
  ASSERT_TRUE(bar.CreateMenu() && drop.CreatePopupMenu());
  drop.AppendMenu(MF_STRING, 11, "開く(&O)");
  drop.AppendMenu(MF_STRING, 12, "保存(&S)");
  drop.AppendMenu(MF_SEPARATOR, 0, nullptr);
  drop.AppendMenu(MF_STRING | MF_GRAYED, 13, "印刷(&P)");
  drop.AppendMenu(MF_STRING, 14, "閉じる");
  const HMENU hDrop = drop.m_hMenu;
  bar.AppendMenu(MF_POPUP, (UINT_PTR)drop.Detach(), "ファイル(&F)");
  frame.SetMenu(&bar);
  auto* top = static_cast<QWidget*>(AfxGetQWidget(frame.m_hWnd));
  QMenuBar* qbar = top ? top->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly) : nullptr;
  ASSERT_TRUE(qbar && qbar->actions().size() == 1 && qbar->actions()[0]->menu());
  QMenu* menu = qbar->actions()[0]->menu();

  const QString kana(QChar(0x3042));  // あ, 0x82A0 in the program's code page
  struct Case {
    const char* what;
    QString text;
    LRESULT answer;
    UINT asked;  // the character the frame was asked about, 0 for none
    bool open;
    int active;  // the highlighted item's position, -1 for none
    std::vector<UINT> run;
  };
  const Case cases[] = {
      {"default answer", "x", -1, 'x', true, -1, {}},
      {"ignored", "x", MAKELRESULT(0, MNC_IGNORE), 'x', true, -1, {}},
      {"closed", "x", MAKELRESULT(0, MNC_CLOSE), 'x', false, -1, {}},
      {"executed", "x", MAKELRESULT(4, MNC_EXECUTE), 'x', false, -1, {14}},
      {"selected", "X", MAKELRESULT(1, MNC_SELECT), 'X', true, 1, {}},
      {"a double-byte character", kana, MAKELRESULT(1, MNC_EXECUTE), 0x82A0, false, -1, {12}},
      {"a separator is not run", "x", MAKELRESULT(2, MNC_EXECUTE), 'x', true, -1, {}},
      {"a disabled item is not run", "x", MAKELRESULT(3, MNC_EXECUTE), 'x', true, -1, {}},
      {"a position past the last item", "x", MAKELRESULT(9, MNC_EXECUTE), 'x', true, -1, {}},
      {"a mnemonic in either case", "s", MAKELRESULT(0, MNC_CLOSE), 0, false, -1, {12}},
      {"the mnemonic of a disabled item", "p", MAKELRESULT(0, MNC_CLOSE), 0, true, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame.answer = c.answer;
    frame.asked.clear();
    menu->popup(qbar->mapToGlobal(QPoint(0, qbar->height())));
    ASSERT_TRUE(menu->isVisible());
    QTest::sendKeyEvent(QTest::Click, menu, Qt::Key_unknown, c.text, Qt::NoModifier);
    if (c.asked) {
      ASSERT_EQ(frame.asked.size(), 1u);
      EXPECT_EQ(frame.asked[0].nChar, c.asked);
      EXPECT_EQ(frame.asked[0].nFlags, (UINT)MF_POPUP);
      EXPECT_EQ(frame.asked[0].hMenu, hDrop);
    } else {
      EXPECT_TRUE(frame.asked.empty());
    }
    EXPECT_EQ(menu->isVisible(), c.open);
    QAction* active = menu->activeAction();
    EXPECT_EQ(active ? (int)menu->actions().indexOf(active) : -1, c.open ? c.active : -1);
    EXPECT_EQ(PostedCommands(frame.m_hWnd), c.run);
    menu->close();
  }
  frame.DestroyWindow();
}

// ---- A window's own scroll bars ---------------------------------------------------------

namespace {

// A list of 100 lines of which 10 fit: scrolls as its bar tells it, as a
// window on Windows does, and paints white.
class ScrollingList : public CWnd {
 public:
  std::vector<std::pair<UINT, UINT>> got;  // (code, position) of each WM_VSCROLL
  int sizes = 0;
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar*) {
    got.push_back({code, pos});
    int p = GetScrollPos(SB_VERT);
    switch (code) {
      case SB_LINEDOWN: ++p; break;
      case SB_LINEUP: --p; break;
      case SB_PAGEDOWN: p += 10; break;
      case SB_PAGEUP: p -= 10; break;
      case SB_THUMBTRACK: case SB_THUMBPOSITION: p = (int)pos; break;
      default: return;
    }
    SetScrollPos(SB_VERT, p);
  }
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    dc.FillSolidRect(rc, RGB(255, 255, 255));
  }
  afx_msg void OnSize(UINT, int, int) { ++sizes; }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScrollingList, CWnd)
  ON_WM_VSCROLL()
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

// Mouse input delivered as a person's would be: to the widget under the
// point of the window, in that widget's coordinates.
void Mouse(QWidget* top, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QWidget* target = top->childAt(at);
  if (!target) target = top;
  QPoint local = target->mapFrom(top, at);
  QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}
void ClickAt(QWidget* top, QPoint at) {
  Mouse(top, QEvent::MouseButtonPress, at, Qt::LeftButton);
  Mouse(top, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// How many pixels of column x are not white.
int Marked(const QImage& img, int x) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    if ((img.pixel(x, y) & 0xffffff) != 0xffffff) ++n;
  return n;
}

}  // namespace

TEST(WindowScrollBars, ShowWhereTheStateSaysAndNarrowTheClientArea) {
  ScrollingList list;
  ASSERT_TRUE(list.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE, 0, 0, 200, 300, nullptr, nullptr));
  auto* top = static_cast<QWidget*>(AfxGetQWidget(list.m_hWnd));
  CRect rc;
  list.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 200);
  EXPECT_EQ(Marked(top->grab().toImage(), 192), 0) << "no bar yet";

  int sizesBefore = list.sizes;
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  list.SetScrollInfo(SB_VERT, &si);
  EXPECT_TRUE(list.GetStyle() & WS_VSCROLL);
  list.GetClientRect(&rc);
  int bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(rc.Width(), 200 - bar);
  EXPECT_EQ(rc.Height(), 300);
  EXPECT_GT(list.sizes, sizesBefore) << "the window hears that its client area shrank";
  QImage shot = top->grab().toImage();
  EXPECT_GT(Marked(shot, 200 - bar / 2), 250) << "the bar is painted down the right edge";
  EXPECT_EQ(Marked(shot, 200 - bar - 4), 0);

  // Nothing left to scroll: the bar goes and the client area is whole again
  // (unless the window asks to keep it, disabled).
  SCROLLINFO all = {sizeof all, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
  list.SetScrollInfo(SB_VERT, &all);
  list.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 200);
  EXPECT_EQ(Marked(top->grab().toImage(), 200 - bar / 2), 0);
  all.fMask |= SIF_DISABLENOSCROLL;
  list.SetScrollInfo(SB_VERT, &all);
  list.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 200 - bar);

  list.ShowScrollBar(SB_VERT, FALSE);
  list.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 200);
  EXPECT_FALSE(list.GetStyle() & WS_VSCROLL);
  list.DestroyWindow();
}

TEST(WindowScrollBars, ClicksAndDragsSendTheScrollCodes) {
  ScrollingList list;
  ASSERT_TRUE(list.CreateEx(0, nullptr, "list", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 200, 300, nullptr,
                            nullptr));
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  list.SetScrollInfo(SB_VERT, &si);
  auto* top = static_cast<QWidget*>(AfxGetQWidget(list.m_hWnd));
  int x = 200 - GetSystemMetrics(SM_CXVSCROLL) / 2;

  // The arrows step a line, the track a page; each click ends with SB_ENDSCROLL.
  ClickAt(top, QPoint(x, 296));
  EXPECT_EQ(list.got, (std::vector<std::pair<UINT, UINT>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 1);
  list.got.clear();
  ClickAt(top, QPoint(x, 200));
  EXPECT_EQ(list.got, (std::vector<std::pair<UINT, UINT>>{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 11);
  list.got.clear();
  ClickAt(top, QPoint(x, 4));
  EXPECT_EQ(list.got, (std::vector<std::pair<UINT, UINT>>{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
  EXPECT_EQ(list.GetScrollPos(SB_VERT), 10);

  // Dragging the thumb: SB_THUMBTRACK with the positions on the way (the
  // track position is readable meanwhile), then SB_THUMBPOSITION where it
  // was let go.
  list.got.clear();
  // Position 10 of 0..90 puts the thumb's top a tenth of the way down the
  // track between the arrows.
  int track = 300 - 2 * GetSystemMetrics(SM_CYVSCROLL);
  int thumbY = GetSystemMetrics(SM_CYVSCROLL) + track / 10 + 4;
  Mouse(top, QEvent::MouseButtonPress, QPoint(x, thumbY), Qt::LeftButton);
  Mouse(top, QEvent::MouseMove, QPoint(x, thumbY + 60), Qt::LeftButton);
  ASSERT_FALSE(list.got.empty()) << "dragging the thumb reports the way";
  EXPECT_EQ(list.got.back().first, (UINT)SB_THUMBTRACK);
  UINT tracked = list.got.back().second;
  EXPECT_GT(tracked, 10u);
  SCROLLINFO tp = {sizeof tp, SIF_TRACKPOS, 0, 0, 0, 0, 0};
  list.GetScrollInfo(SB_VERT, &tp);
  EXPECT_EQ((UINT)tp.nTrackPos, tracked);
  Mouse(top, QEvent::MouseMove, QPoint(x, thumbY + 120), Qt::LeftButton);
  Mouse(top, QEvent::MouseButtonRelease, QPoint(x, thumbY + 120), Qt::NoButton);
  ASSERT_GE(list.got.size(), 3u);
  EXPECT_EQ(list.got[list.got.size() - 2].first, (UINT)SB_THUMBPOSITION);
  EXPECT_EQ(list.got.back().first, (UINT)SB_ENDSCROLL);
  UINT dropped = list.got[list.got.size() - 2].second;
  EXPECT_GT(dropped, tracked);
  EXPECT_EQ(list.GetScrollPos(SB_VERT), (int)dropped);
  list.DestroyWindow();
}

namespace {

// The children of a window by their texts, top of the z-order first: walked
// down with GW_CHILD/GW_HWNDNEXT, walked up from GW_HWNDLAST and enumerated
// (with grandchildren after their parent).
std::string Down(HWND parent) {
  std::string s;
  for (HWND c = ::GetWindow(parent, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    char t[16] = {0};
    ::GetWindowText(c, t, sizeof t);
    s += t;
  }
  return s;
}
std::string Up(HWND parent) {
  HWND first = ::GetWindow(parent, GW_CHILD);
  std::string s;
  for (HWND c = first ? ::GetWindow(first, GW_HWNDLAST) : nullptr; c; c = ::GetWindow(c, GW_HWNDPREV)) {
    char t[16] = {0};
    ::GetWindowText(c, t, sizeof t);
    s.insert(0, t);
  }
  return s;
}
struct Enumerated {
  std::string texts;
  HWND trigger = nullptr;        // reporting this window destroys the windows of destroy
  std::vector<CWnd*> destroy;
};
BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  auto* e = reinterpret_cast<Enumerated*>(lp);
  EXPECT_TRUE(::IsWindow(h)) << "a destroyed window is enumerated";
  char t[16] = {0};
  ::GetWindowText(h, t, sizeof t);
  e->texts += t;
  if (h == e->trigger)
    for (CWnd* w : e->destroy) w->DestroyWindow();
  return TRUE;
}

}  // namespace

// Children keep Windows' z-order: a new child goes to the bottom, SetWindowPos
// and BringWindowToTop move it, a re-parented window becomes the new parent's
// top child and a destroyed one leaves; GetWindow, EnumChildWindows and
// GetDlgItem all follow it.
TEST(ChildOrder, FollowsTheZOrderThroughMovesReparentingAndDestruction) {
  CWnd p1, p2;
  ASSERT_TRUE(p1.CreateEx(0, nullptr, "p1", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  ASSERT_TRUE(p2.CreateEx(0, nullptr, "p2", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CWnd a, b, c, d, x;
  int id = 1;
  for (auto [w, text] : {std::pair<CWnd*, const char*>{&a, "a"}, {&b, "b"}, {&c, "c"}, {&d, "d"}})
    ASSERT_TRUE(w->Create(nullptr, text, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &p1, id++));
  ASSERT_TRUE(x.Create(nullptr, "x", WS_CHILD, CRect(0, 0, 20, 20), &p2, 9));
  CWnd y;  // a grandchild, enumerated right after its parent
  ASSERT_TRUE(y.Create(nullptr, "y", WS_CHILD, CRect(0, 0, 5, 5), &b, 10));
  HWND h1 = p1.GetSafeHwnd();
  EXPECT_EQ(Down(h1), "abcd");
  EXPECT_EQ(::GetDlgItem(h1, 3), c.GetSafeHwnd());

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* p1Order;
    const char* p2Order;
  } steps[] = {
      {"to the top", [&] { ::SetWindowPos(c.GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "cabd", "x"},
      {"to the bottom", [&] { ::SetWindowPos(c.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "abdc", "x"},
      {"below a sibling", [&] { a.SetWindowPos(&d, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "bdac", "x"},
      {"below itself", [&] { a.SetWindowPos(&a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "bdac", "x"},
      {"below a stranger", [&] { a.SetWindowPos(&x, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }, "bdac", "x"},
      {"no z-order change", [&] { ::SetWindowPos(c.GetSafeHwnd(), HWND_TOP, 1, 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }, "bdac",
       "x"},
      {"brought to the top", [&] { ::BringWindowToTop(a.GetSafeHwnd()); }, "abdc", "x"},
      {"re-parented", [&] { ::SetParent(d.GetSafeHwnd(), p2.GetSafeHwnd()); }, "abc", "dx"},
      {"destroyed", [&] { a.DestroyWindow(); }, "bc", "dx"},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Down(h1), s.p1Order) << s.what;
    EXPECT_EQ(Up(h1), s.p1Order) << s.what;
    EXPECT_EQ(Down(p2.GetSafeHwnd()), s.p2Order) << s.what;
  }
  EXPECT_EQ(::GetParent(d.GetSafeHwnd()), p2.GetSafeHwnd());
  EXPECT_EQ(::GetDlgItem(h1, 4), nullptr) << "the re-parented child is still found under its old parent";
  EXPECT_EQ(::GetDlgItem(p2.GetSafeHwnd(), 4), d.GetSafeHwnd());

  CWnd e;  // a new child goes below the others
  ASSERT_TRUE(e.Create(nullptr, "e", WS_CHILD, CRect(0, 0, 20, 20), &p1, 5));
  Enumerated all;
  ::EnumChildWindows(h1, Collect, (LPARAM)&all);
  EXPECT_EQ(all.texts, "byce");
  p1.DestroyWindow();
  p2.DestroyWindow();
}

// Windows destroyed by the enumeration's own callback are not reported after
// their destruction, and the rest still are.
TEST(ChildOrder, EnumerationSurvivesDestructionInTheCallback) {
  struct Case {
    const char* what;
    int trigger;               // the child whose report destroys
    std::vector<int> destroy;  // these children
    const char* reported;
  } cases[] = {
      {"the next sibling", 1, {2}, "abd"},
      {"the window reported", 1, {1}, "abcd"},
      {"all below", 1, {2, 3}, "ab"},
      {"one reported before", 2, {0}, "abcd"},
  };
  for (const Case& k : cases) {
    CWnd p;
    ASSERT_TRUE(p.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CWnd kids[4];
    const char* texts[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(kids[i].Create(nullptr, texts[i], WS_CHILD, CRect(0, 0, 10, 10), &p, 1 + i));
    Enumerated e;
    e.trigger = kids[k.trigger].GetSafeHwnd();
    for (int i : k.destroy) e.destroy.push_back(&kids[i]);
    ::EnumChildWindows(p.GetSafeHwnd(), Collect, (LPARAM)&e);
    EXPECT_EQ(e.texts, k.reported) << k.what;
    p.DestroyWindow();
  }
}

namespace {

QWidget* Q(HWND h) { return static_cast<QWidget*>(AfxGetQWidget(h)); }

// A window that paints itself and notes the messages it watches for (input
// and WM_ENABLE unless told).
class NotingWnd : public CWnd {
 public:
  std::vector<UINT> watch = {WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR, WM_ENABLE};
  std::vector<UINT> got;

 protected:
  LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
    if (std::find(watch.begin(), watch.end(), m) != watch.end()) got.push_back(m);
    return CWnd::WindowProc(m, wp, lp);
  }
};

void PressOn(HWND h) {
  QWidget* q = Q(h);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), q->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), q->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &release);
}

void Type(HWND h, char c) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
  QCoreApplication::sendEvent(Q(h), &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
  QCoreApplication::sendEvent(Q(h), &release);
}

}  // namespace

// A window's enabled flag is its own: disabling a window leaves the flags of
// the windows inside it as they were, while no input reaches any of them.
TEST(Enabling, AParentKeepsItsChildrensFlagsAndTakesTheirInput) {
  ASSERT_TRUE(AfxWinInit());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  NotingWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 190), &frame, 1));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 150, 30), &pane, 2));
  NotingWnd inner;
  ASSERT_TRUE(inner.Create(nullptr, "inner", WS_CHILD | WS_VISIBLE, CRect(10, 50, 150, 90), &pane, 3));

  struct Step {
    const char* what;
    std::function<void()> act;
    BOOL pane, edit, inner;  // IsWindowEnabled after the step
    bool editTakesKeys, innerTakesInput;
  } steps[] = {
      {"as created", [] {}, TRUE, TRUE, TRUE, true, true},
      {"pane disabled", [&] { pane.EnableWindow(FALSE); }, FALSE, TRUE, TRUE, false, false},
      {"pane enabled", [&] { pane.EnableWindow(TRUE); }, TRUE, TRUE, TRUE, true, true},
      {"edit disabled", [&] { edit.EnableWindow(FALSE); }, TRUE, FALSE, TRUE, false, true},
      {"pane disabled over a disabled edit", [&] { pane.EnableWindow(FALSE); }, FALSE, FALSE, TRUE, false, false},
      {"pane enabled: the edit stays disabled", [&] { pane.EnableWindow(TRUE); }, TRUE, FALSE, TRUE, false, true},
      {"edit enabled inside a disabled pane",
       [&] {
         pane.EnableWindow(FALSE);
         edit.EnableWindow(TRUE);
       },
       FALSE, TRUE, TRUE, false, false},
      {"pane enabled", [&] { pane.EnableWindow(TRUE); }, TRUE, TRUE, TRUE, true, true},
      {"top-level window disabled", [&] { frame.EnableWindow(FALSE); }, TRUE, TRUE, TRUE, false, false},
      {"top-level window enabled", [&] { frame.EnableWindow(TRUE); }, TRUE, TRUE, TRUE, true, true},
      {"inner disabled by its style",
       [&] { ::SetWindowLongPtr(inner.m_hWnd, GWL_STYLE, inner.GetStyle() | WS_DISABLED); }, TRUE, TRUE, FALSE,
       true, false},
      {"inner enabled by its style",
       [&] { ::SetWindowLongPtr(inner.m_hWnd, GWL_STYLE, inner.GetStyle() & ~WS_DISABLED); }, TRUE, TRUE, TRUE,
       true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(s.pane, pane.IsWindowEnabled());
    EXPECT_EQ(s.edit, edit.IsWindowEnabled());
    EXPECT_EQ(s.inner, inner.IsWindowEnabled());
    edit.SetWindowText("");
    Type(edit.m_hWnd, 'a');
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, CString(s.editTakesKeys ? "a" : ""));
    inner.got.clear();
    PressOn(inner.m_hWnd);
    Type(inner.m_hWnd, 'b');
    EXPECT_EQ(inner.got, s.innerTakesInput ? std::vector<UINT>({WM_LBUTTONDOWN, WM_KEYDOWN, WM_CHAR})
                                           : std::vector<UINT>());
  }
  frame.DestroyWindow();
}

// EnableWindow answers the state before the call and sends WM_ENABLE only
// when the state changes; a disabled window gives up the focus.
TEST(Enabling, OnlyAChangeIsAnnouncedAndADisabledWindowLosesTheFocus) {
  ASSERT_TRUE(AfxWinInit());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  NotingWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 190), &frame, 1));
  struct Call {
    BOOL enable, answer;
    std::vector<UINT> sent;
  } calls[] = {
      {FALSE, FALSE, {WM_ENABLE}},
      {FALSE, TRUE, {}},
      {TRUE, TRUE, {WM_ENABLE}},
      {TRUE, FALSE, {}},
  };
  for (const Call& c : calls) {
    pane.got.clear();
    EXPECT_EQ(c.answer, pane.EnableWindow(c.enable)) << "enable " << c.enable;
    EXPECT_EQ(pane.got, c.sent) << "enable " << c.enable;
  }
  frame.SetActiveWindow();
  pane.SetFocus();
  ASSERT_EQ(::GetFocus(), pane.m_hWnd);
  pane.EnableWindow(FALSE);
  EXPECT_NE(::GetFocus(), pane.m_hWnd);
  frame.DestroyWindow();
}

// A click that comes through the screen on a control inside a disabled
// window neither reaches it nor gives it the focus.
TEST(Enabling, AClickInsideADisabledWindowDoesNotFocusTheControlUnderIt) {
  ASSERT_TRUE(AfxWinInit());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  NotingWnd pane;
  ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 190), &frame, 1));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 150, 30), &pane, 2));
  NotingWnd other;
  ASSERT_TRUE(other.Create(nullptr, "other", WS_CHILD | WS_VISIBLE, CRect(0, 0, 5, 5), &frame, 3));
  QWidget* top = Q(frame.m_hWnd);
  QWindow* window = top->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = Q(edit.m_hWnd)->mapTo(top, QPoint(20, 8));
  for (BOOL enabled : {FALSE, TRUE}) {
    frame.SetActiveWindow();
    other.SetFocus();
    pane.EnableWindow(enabled);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at);
    AfxPumpPendingMessages();
    EXPECT_EQ(::GetFocus() == edit.m_hWnd, enabled != FALSE) << "pane enabled " << enabled;
  }
  frame.DestroyWindow();
}

// A modal dialog disables its owner: the owner and the controls inside it
// keep their look (they are not greyed), take no keys or clicks, and an
// activation of the owner goes on to the dialog, which keeps the keyboard.
TEST(Enabling, AnOwnerUnderAModalDialogKeepsItsLookAndLeavesTheInputToTheDialog) {
  ASSERT_TRUE(AfxWinInit());
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, CRect(10, 10, 150, 30), &frame, 2));
  edit.SetWindowText("abc");
  CButton button;
  ASSERT_TRUE(button.Create("OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 40, 90, 64), &frame, 3));
  frame.SetActiveWindow();
  edit.SetFocus();
  // How the edit looks with the frame enabled behind another active window.
  CDialog modeless;
  ASSERT_TRUE(modeless.Create(IDD_BARE, &frame));
  modeless.ShowWindow(SW_SHOW);
  modeless.SetActiveWindow();
  AfxPumpPendingMessages();
  const QImage look = Q(frame.m_hWnd)->grab().toImage();
  modeless.DestroyWindow();
  QWindow* frameWindow = Q(frame.m_hWnd)->windowHandle();
  ASSERT_NE(frameWindow, nullptr);
  const QPoint onEdit = Q(edit.m_hWnd)->mapTo(Q(frame.m_hWnd), QPoint(20, 8));

  CDialog dlg(IDD_BARE, &frame);
  HWND hDlg = nullptr, focusRoot = nullptr, activeAfterOwnerActivated = nullptr;
  QTimer::singleShot(0, [&] {
    hDlg = dlg.m_hWnd;
    EXPECT_FALSE(frame.IsWindowEnabled());
    EXPECT_TRUE(Q(frame.m_hWnd)->grab().toImage() == look) << "the owner changed its look";
    QTest::keyClick(frameWindow, Qt::Key_X);
    QTest::mouseClick(frameWindow, Qt::LeftButton, Qt::NoModifier, onEdit);
    // The user brings the owner to the front.
    frameWindow->requestActivate();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) AfxPumpPendingMessages();
    activeAfterOwnerActivated = ::GetActiveWindow();
    focusRoot = ::GetAncestor(::GetFocus(), GA_ROOT);
    // Space on the dialog's focused button closes it with that button.
    QTest::keyClick(Q(dlg.m_hWnd)->windowHandle(), Qt::Key_Space);
  });
  QTimer::singleShot(3000, [&] {  // ends a dialog the keys did not reach
    if (dlg.m_hWnd) dlg.EndDialog(IDABORT);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_NE(hDlg, nullptr);
  EXPECT_EQ(activeAfterOwnerActivated, hDlg);
  EXPECT_EQ(focusRoot, hDlg);
  CString text;
  edit.GetWindowText(text);
  EXPECT_EQ(text, CString("abc"));
  EXPECT_TRUE(frame.IsWindowEnabled());
  frame.DestroyWindow();
}

// Showing a shown window or hiding a hidden one does nothing, and a hidden
// window is not painted until it is shown.
namespace {

// Hides its child while it handles WM_APP, and with wParam 1 shows it again
// before it returns.
class HidingFrame : public CWnd {
 public:
  CWnd* child = nullptr;
  BOOL visibleInBetween = TRUE;

 protected:
  LRESULT WindowProc(UINT m, WPARAM wp, LPARAM lp) override {
    if (m != WM_APP) return CWnd::WindowProc(m, wp, lp);
    child->ShowWindow(SW_HIDE);
    visibleInBetween = child->IsWindowVisible();
    if (wp == 1) child->ShowWindow(SW_SHOW);
    return 0;
  }
};

// Counts the paints Qt makes of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

TEST(Showing, AWindowIsLaidOutAndPaintedOnlyWhenItsVisibilityChanges) {
  ASSERT_TRUE(AfxWinInit());
  HidingFrame frame;
  ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
  NotingWnd pane;
  pane.watch = {WM_SHOWWINDOW, WM_SIZE, WM_PAINT};
  ASSERT_TRUE(pane.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 190), &frame, 1));
  AfxPumpPendingMessages();
  PaintCounter counter;
  Q(pane.m_hWnd)->installEventFilter(&counter);
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<UINT> sent;
    bool painted;  // by Qt
  } steps[] = {
      {"shown again", [&] { pane.ShowWindow(SW_SHOW); }, {}, false},
      {"hidden", [&] { pane.ShowWindow(SW_HIDE); }, {WM_SHOWWINDOW}, false},
      {"hidden again", [&] { pane.ShowWindow(SW_HIDE); }, {}, false},
      {"invalidated while hidden", [&] { pane.Invalidate(); }, {}, false},
      {"updated while hidden", [&] { pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE); }, {}, false},
      {"shown", [&] { pane.ShowWindow(SW_SHOW); }, {WM_SHOWWINDOW, WM_PAINT}, true},
      {"shown again", [&] { pane.ShowWindow(SW_SHOWNA); }, {}, false},
      {"hidden and shown again while a message is handled", [&] { frame.SendMessage(WM_APP, 1); },
       {WM_SHOWWINDOW, WM_SHOWWINDOW}, false},
      {"hidden while a message is handled", [&] { frame.SendMessage(WM_APP, 0); }, {WM_SHOWWINDOW}, false},
      {"invalidated and shown after the handler hid it",
       [&] {
         pane.Invalidate();
         pane.ShowWindow(SW_SHOW);
       },
       {WM_SHOWWINDOW, WM_PAINT}, true},
  };
  frame.child = &pane;
  for (const Step& s : steps) {
    pane.got.clear();
    counter.paints = 0;
    frame.visibleInBetween = TRUE;
    s.act();
    for (int i = 0; i < 3; ++i) AfxPumpPendingMessages();
    EXPECT_EQ(pane.got, s.sent) << s.what;
    EXPECT_EQ(counter.paints > 0, s.painted) << s.what;
    EXPECT_EQ(Q(pane.m_hWnd)->isHidden(), !pane.IsWindowVisible()) << s.what;
    if (std::string(s.what).find("message") != std::string::npos) EXPECT_FALSE(frame.visibleInBetween) << s.what;
  }
  frame.DestroyWindow();
}
