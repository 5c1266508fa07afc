// Win32 user functions outside the window core: message boxes, system
// metrics and colours, cursor and key state, rectangle helpers.
#include "internal.h"

#include <afxdesk.h>

#include <QtCore/QPointer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <map>
#include <mutex>

using namespace afxq;

// ---------------------------------------------------------------------------
// Message boxes

namespace {

// The buttons of a box type, in their order on the box.
std::vector<int> BoxButtons(UINT type) {
  // The mask drops the icon and default-button bits. An unknown type falls back to OK alone, so
  // the list is never empty; the callers rely on that when they compute size() - 1.
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// The labels are UTF-8 whatever the program's own code page is, so they must be read with
// QString::fromUtf8 and not with Q.
const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return u8"OK";
    case IDCANCEL: return u8"キャンセル";
    case IDABORT: return u8"中止";
    case IDRETRY: return u8"再試行";
    case IDIGNORE: return u8"無視";
    case IDYES: return u8"はい";
    case IDNO: return u8"いいえ";
    default: return u8"OK";
  }
}

// Builds the box and blocks in exec until it is closed, so it has to run on the GUI thread.
// ShowMessageBox takes care of that.
int QtMessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  EnsureApplication();
  QWidget* parent = nullptr;
  // An owner that is not a known window falls back to the main window, so that the box still has a
  // parent to stay in front of.
  if (CWnd::Impl* w = ImplOf(owner)) {
    parent = w->widget ? w->widget->window() : nullptr;
  } else if (CWnd* main = AfxGetMainWnd()) {
    if (QWidget* mw = WidgetOf(main->GetSafeHwnd())) parent = mw->window();
  }
  QMessageBox box(parent);
  box.setWindowTitle(Q(caption));
  box.setText(Q(text));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  std::vector<int> ids = BoxButtons(type);
  std::map<QAbstractButton*, int> byButton;
  QPushButton* def = nullptr;
  // Clamped to the last button, as in DefaultMessageBoxAnswer, so a box shown for real and one
  // answered automatically agree on the default.
  size_t defIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, ids.size() - 1);
  bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
  for (size_t i = 0; i < ids.size(); ++i) {
    QMessageBox::ButtonRole role = ids[i] == IDCANCEL || ids[i] == IDNO ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
    QPushButton* b = box.addButton(QString::fromUtf8(ButtonText(ids[i])), role);
    byButton[b] = ids[i];
    if (i == defIndex) def = b;
    // Qt finds the escape button by itself only when exactly one button has the reject role. A
    // Yes/No/Cancel box has two, so Cancel is named outright.
    if (ids[i] == IDCANCEL || (!hasCancel && ids.size() == 1)) box.setEscapeButton(b);
  }
  if (def) box.setDefaultButton(def);
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  // The clicked button can be missing from the map, or null, when the box was closed without
  // pressing one.
  auto it = byButton.find(box.clickedButton());
  if (it != byButton.end()) return it->second;
  return hasCancel ? IDCANCEL : ids.front();
}

}  // namespace

namespace afxq {

// The default-button bits hold the position in steps of 0x100. MB_YESNO with MB_DEFBUTTON2 gives
// 0x100 >> 8 = 1, which is IDNO.
int DefaultMessageBoxAnswer(UINT type) {
  std::vector<int> ids = BoxButtons(type);
  // A position beyond the last button is clamped: MB_DEFBUTTON3 on an OK/Cancel box gives 2, which
  // becomes 1, Cancel.
  size_t i = std::min<size_t>((type & MB_DEFMASK) >> 8, ids.size() - 1);
  return ids[i];
}

// Tries three ways in turn: the test hook, the automatic answer on the offscreen platform, and the
// real Qt box. The choice is made inside show, so it also runs on the GUI thread when a worker
// asks.
int ShowMessageBox(HWND owner, LPCTSTR text, LPCTSTR caption, UINT type) {
  if (!text) text = "";
  // Windows titles a box without a caption "エラー".
  if (!caption) caption = "エラー";
  int result = 0;
  // Captures by reference and writes result, so it must have finished before this function
  // returns.
  auto show = [&] {
    if (AfxTestHook* hook = AfxTestHook::Current()) {
      if (hook->OnMessageBox(owner, text, caption, type, result)) return;
    }
    // Must come before the platform name is read, which is known only once an application exists.
    // A box answered by the hook does not get this far and needs no application.
    EnsureApplication();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
      // Nobody can answer a box on the offscreen platform: it would wait
      // forever. The box is written to the error output and gets its
      // default button.
      fprintf(stderr, "%s: %s\n", win::ToUtf8(caption).c_str(), win::ToUtf8(text).c_str());
      result = DefaultMessageBoxAnswer(type);
      return;
    }
    result = QtMessageBox(owner, text, caption, type);
  };
  // Without an application object there is no GUI thread to hand over to, so the caller shows the
  // box itself.
  if (!QCoreApplication::instance() || IsGuiThread()) {
    show();
  } else {
    // From a worker thread: the GUI thread shows the box, the worker waits.
    RunOnGuiThread(show);
  }
  return result;
}

}  // namespace afxq

int MessageBox(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) { return ShowMessageBox(hWnd, lpText, lpCaption, uType); }

BOOL MessageBeep(UINT) {
  // The cast also fails for a null or non-widget application, in which case there is no sound but
  // still success.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  return TRUE;
}

// ---------------------------------------------------------------------------
// System values of a 96-dpi desktop

namespace {
// Gives 1024 by 768 until a GUI application with a primary screen exists, so callers get usable
// numbers even during early start-up.
void ScreenSize(int& cx, int& cy) {
  cx = 1024;
  cy = 768;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      cx = s->geometry().width();
      cy = s->geometry().height();
    }
  }
}
// Assumed height of the task bar, taken off where no work area is asked from Qt.
const int kTaskBar = 28;
}  // namespace

int GetSystemMetrics(int nIndex) {
  int cx, cy;
  ScreenSize(cx, cy);
  switch (nIndex) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: return cx;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return cy;
    case SM_CXFULLSCREEN: return cx;
    // Screen height less the task bar and a 19-pixel caption: 768 - 28 - 19 = 721.
    case SM_CYFULLSCREEN: return cy - kTaskBar - 19;
    // A maximized window hangs over the edge by its 4-pixel frame on both sides, hence 8 more:
    // 1024 becomes 1032. The height first loses the task bar: 768 - 28 + 8 = 748.
    case SM_CXMAXIMIZED: return cx + 8;
    case SM_CYMAXIMIZED: return cy - kTaskBar + 8;
    case SM_CXMAXTRACK: return cx + 12;
    case SM_CYMAXTRACK: return cy + 12;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYMENU: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    // The frame, border and edge widths must fit the sums above; changing the sizing frame alone
    // would leave the maximized size wrong.
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;  // = SM_C?FIXEDFRAME
    case SM_CXFRAME: case SM_CYFRAME: return 4;        // = SM_C?SIZEFRAME
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMIN: case SM_CXMINTRACK: return 112;
    case SM_CYMIN: case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_DBCSENABLED: return 1;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMONITORS: return 1;
    case SM_REMOTESESSION: return 0;
    default: return 0;
  }
}

namespace {
// Monitor handles are 1-based indexes into the screen list.
QScreen* ScreenOfMonitor(HMONITOR h) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  auto screens = QGuiApplication::screens();
  size_t i = (size_t)(ULONG_PTR)h;
  // Handle 1 is screens[0], and 0 or a number past the end gives null. A handle holds good only as
  // long as the screen list keeps its order.
  return i >= 1 && i <= (size_t)screens.size() ? screens[(int)i - 1] : nullptr;
}
// QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them. A
// screen 1024 wide at 0 has right() 1023 and must give 1024.
void SetFromQRect(RECT* r, const QRect& q) { ::SetRect(r, q.left(), q.top(), q.right() + 1, q.bottom() + 1); }
}  // namespace

BOOL SystemParametersInfo(UINT uiAction, UINT, PVOID pvParam, UINT) {
  // The work area is the one query answered here; other actions report failure and leave the
  // buffer untouched.
  if (uiAction != SPI_GETWORKAREA || !pvParam) return FALSE;
  RECT* r = static_cast<RECT*>(pvParam);
  QScreen* s = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                           : nullptr;
  // Without a screen the area is the assumed desktop less the task bar, 0, 0, 1024, 740.
  if (s) SetFromQRect(r, s->availableGeometry());
  else ::SetRect(r, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - kTaskBar);
  return TRUE;
}

BOOL EnumDisplayMonitors(HDC, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData) {
  if (!lpfnEnum) return FALSE;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return FALSE;
  auto screens = QGuiApplication::screens();
  for (int i = 0; i < screens.size(); i++) {
    RECT r;
    SetFromQRect(&r, screens[i]->geometry());
    if (lprcClip) {
      RECT hit;
      // A screen outside the clip is skipped, and one partly inside is reported with just the
      // shared part.
      if (!::IntersectRect(&hit, &r, lprcClip)) continue;
      r = hit;
    }
    // The handle comes from the position in the full list, not from a count of the screens
    // reported, so GetMonitorInfo finds the same screen even after some were skipped. A callback
    // that returns FALSE stops the walk and makes the whole call return FALSE.
    if (!lpfnEnum((HMONITOR)(ULONG_PTR)(i + 1), nullptr, &r, dwData)) return FALSE;
  }
  return TRUE;
}

BOOL GetMonitorInfo(HMONITOR hMonitor, LPMONITORINFO lpmi) {
  QScreen* s = ScreenOfMonitor(hMonitor);
  // The caller must set cbSize beforehand. A larger structure is accepted, but only the basic
  // fields are filled.
  if (!s || !lpmi || lpmi->cbSize < sizeof(MONITORINFO)) return FALSE;
  SetFromQRect(&lpmi->rcMonitor, s->geometry());
  SetFromQRect(&lpmi->rcWork, s->availableGeometry());
  lpmi->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

// The colours are fixed and do not follow the desktop's theme, so drawing looks the same on any
// system.
DWORD GetSysColor(int nIndex) {
  // The classic Windows scheme.
  switch (nIndex) {
    case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_INACTIVECAPTION: return RGB(128, 128, 128);
    case COLOR_MENU: return RGB(192, 192, 192);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(0, 0, 0);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_INACTIVEBORDER: return RGB(192, 192, 192);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(192, 192, 192);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(0, 0, 0);
    case COLOR_3DLIGHT: return RGB(223, 223, 223);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case 26: return RGB(0, 0, 255);        // COLOR_HOTLIGHT
    case 27: return RGB(16, 132, 208);     // COLOR_GRADIENTACTIVECAPTION
    case 28: return RGB(181, 181, 181);    // COLOR_GRADIENTINACTIVECAPTION
    case 29: return RGB(0, 0, 128);        // COLOR_MENUHILIGHT
    case 30: return RGB(192, 192, 192);    // COLOR_MENUBAR
    // An unknown index gives 0, which cannot be told from black.
    default: return 0;
  }
}

HBRUSH GetSysColorBrush(int nIndex) {
  // One brush per colour, never deleted (as the system's own).
  static std::mutex m;
  static std::map<int, HBRUSH> brushes;
  // Held across the creation too, so that two threads asking for the same index cannot both make a
  // brush.
  std::lock_guard<std::mutex> lock(m);
  auto it = brushes.find(nIndex);
  if (it != brushes.end()) return it->second;
  HBRUSH b = CreateSolidBrush(GetSysColor(nIndex));
  // Marked before it is handed out, because later callers with the same index share this very
  // handle.
  MarkStockObject(b);
  brushes[nIndex] = b;
  return b;
}

UINT GetDoubleClickTime() { return 500; }
UINT GetCaretBlinkTime() { return 530; }

// ---------------------------------------------------------------------------
// Cursor and keys

namespace {
HCURSOR g_cursor = nullptr;
int g_cursorShow = 0;
}  // namespace

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  QPoint p = QCursor::pos();
  lpPoint->x = p.x();
  lpPoint->y = p.y();
  return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
  QCursor::setPos(X, Y);
  return TRUE;
}

// The handle is remembered even without an application, so the returned previous cursor and
// GetCursor stay consistent.
HCURSOR SetCursor(HCURSOR hCursor) {
  HCURSOR old = g_cursor;
  g_cursor = hCursor;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // The window under the mouse shows it (Windows keeps it until the mouse moves).
    if (QWidget* under = QApplication::widgetAt(QCursor::pos())) {
      // Three cases: no handle hides the pointer, a handle with a Qt shape uses that shape, and a
      // negative shape means the picture must be drawn from the icon's pixmap.
      int shape = CursorShapeOf(hCursor);
      if (!hCursor) under->setCursor(Qt::BlankCursor);
      else if (shape >= 0) under->setCursor(QCursor(static_cast<Qt::CursorShape>(shape)));
      else {
        QPixmap pm = IconPixmap((HICON)hCursor);
        if (!pm.isNull()) under->setCursor(QCursor(pm));
      }
    }
  }
  return old;
}

// With no cursor set, or after SetCursor(nullptr), the arrow is returned.
HCURSOR GetCursor() { return g_cursor ? g_cursor : LoadCursor(nullptr, IDC_ARROW); }

int ShowCursor(BOOL bShow) {
  // The count starts at 0, so a first call with FALSE returns -1 and a following TRUE brings it
  // back to 0.
  g_cursorShow += bShow ? 1 : -1;
  return g_cursorShow;
}

// Answers for modifiers and mouse buttons, without telling left from right modifier keys. Other
// keys read as up, and the toggle bit is not reported.
SHORT GetKeyState(int nVirtKey) {
  bool down = false;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  Qt::MouseButtons buttons = Qt::NoButton;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    mods = QGuiApplication::keyboardModifiers();
    buttons = QGuiApplication::mouseButtons();
  }
  switch (nVirtKey) {
    // Either source is enough: the library's own flag or the modifier state Qt last saw.
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = g_shiftDown || (mods & Qt::ShiftModifier); break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = g_ctrlDown || (mods & Qt::ControlModifier); break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = g_altDown || (mods & Qt::AltModifier); break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    default: break;
  }
  // The top bit makes the SHORT negative, so both a test with 0x8000 and a test for less than zero
  // work.
  return down ? (SHORT)0x8000 : 0;
}

namespace {

// The keys held down now, as the application sees them pressed and released
// (Qt tells the modifiers and buttons, not the other keys).
std::bitset<256> g_heldKeys;

// Sits on the application object and so sees key events before their receivers do. A key event
// that reaches it more than once, on its way up the parents, just sets the same bit again.
class HeldKeysWatcher : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Qt can report a held key as repeated release and press pairs; following those would make
        // the key flicker between up and down.
        if (ke->isAutoRepeat()) break;
        const UINT vk = VirtualKeyFromQt(ke->key());
        // Codes of 0 or from 256 up have no place in the table and are dropped.
        if (vk > 0 && vk < g_heldKeys.size()) g_heldKeys[vk] = e->type() == QEvent::KeyPress;
        break;
      }
      case QEvent::ApplicationDeactivate:
        // Releases outside the application are not seen.
        g_heldKeys.reset();
        break;
      default:
        break;
    }
    // The event is only watched, so it must go on to its receiver.
    return false;
  }
};

}  // namespace

namespace afxq {

void UseSystemDisabledText() {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app) return;
  QPalette pal = QApplication::palette();
  const QColor grey = QC(GetSysColor(COLOR_GRAYTEXT));
  // Stops a repeated call from setting the palette again, which would send a palette change
  // through the widgets. WindowText stands for the three roles set below.
  if (pal.color(QPalette::Disabled, QPalette::WindowText) == grey) return;
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    pal.setColor(QPalette::Disabled, role, grey);
  QApplication::setPalette(pal);
}

void WatchHeldKeys() {
  // The pointer turns null when the application deletes the watcher, so a later application gets a
  // new one.
  static QPointer<QObject> watcher;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || watcher) return;
  watcher = new HeldKeysWatcher;
  // The application owns the watcher from here on and deletes it with itself.
  watcher->setParent(app);
  app->installEventFilter(watcher);
}

}  // namespace afxq

// Looks first in the table of held keys, then asks Qt about modifiers and buttons. The first call
// installs the watcher if nothing did so earlier, and a key pressed before that is not known as
// held.
SHORT GetAsyncKeyState(int vKey) {
  WatchHeldKeys();
  if (vKey > 0 && vKey < (int)g_heldKeys.size() && g_heldKeys[vKey]) return (SHORT)0x8000;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  Qt::MouseButtons buttons = Qt::NoButton;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // Asks the system for the present state, where GetKeyState uses the state as of the last event
    // handled. A loop that polls without handling events thus still sees a modifier change.
    mods = QGuiApplication::queryKeyboardModifiers();
    buttons = QGuiApplication::mouseButtons();
  }
  bool down = false;
  switch (vKey) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: case VK_LMENU: case VK_RMENU: down = mods & Qt::AltModifier; break;
    case VK_LBUTTON: down = buttons & Qt::LeftButton; break;
    case VK_RBUTTON: down = buttons & Qt::RightButton; break;
    case VK_MBUTTON: down = buttons & Qt::MiddleButton; break;
    case VK_ESCAPE: return 0;  // held: above
    default: return GetKeyState(vKey);
  }
  return down ? (SHORT)0x8000 : 0;
}

// ---------------------------------------------------------------------------
// Window procedures outside a CWnd

LRESULT CallWindowProc(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // Without a previous procedure the message gets the default handling, so a caller need not check
  // what it saved.
  if (lpPrevWndFunc) return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
  return ::DefWindowProc(hWnd, Msg, wParam, lParam);
}

LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->wnd) return 0;
  // The qualified name bypasses a derived class's override; a virtual call could come straight
  // back here from such an override and never end.
  return w->wnd->CWnd::DefWindowProc(Msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Rectangles

BOOL SetRect(LPRECT r, int l, int t, int rr, int b) {
  if (!r) return FALSE;
  r->left = l;
  r->top = t;
  r->right = rr;
  r->bottom = b;
  return TRUE;
}
BOOL SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT d, const RECT* s) {
  if (!d || !s) return FALSE;
  *d = *s;
  return TRUE;
}
// Negative amounts shrink the rectangle and may turn it inside out: 10 wide with dx = -6 ends with
// right 2 below left, which IsRectEmpty counts as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// A null or inside-out rectangle counts as empty too.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Compares coordinates, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// Left and top belong to the rectangle, right and bottom do not: 0, 0, 10, 10 holds (9, 9) but not
// (10, 10).
BOOL PtInRect(const RECT* r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // Worked out in a local first, so d may be the same rectangle as a or b. 0, 0, 10, 10 with 5, 5,
  // 20, 20 gives 5, 5, 10, 10; rectangles that merely touch give an empty one and FALSE.
  RECT r = {std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(d);
    return FALSE;
  }
  *d = r;
  return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // An empty rectangle is ignored, not merged; otherwise 0, 0, 0, 0 would stretch the result to
  // the origin.
  bool ea = IsRectEmpty(a), eb = IsRectEmpty(b);
  if (ea && eb) {
    SetRectEmpty(d);
    return FALSE;
  }
  if (ea) *d = *b;
  else if (eb) *d = *a;
  else *d = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  return TRUE;
}
// Takes b away from a where the rest is still a rectangle: 0, 0, 10, 10 less 6, 0, 20, 10 leaves
// 0, 0, 6, 10. A cut at a corner or through the middle leaves a unchanged.
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    // Only a cut across a whole side leaves a rectangle.
    if (i.top == r.top && i.bottom == r.bottom) {
      // When b covers a completely, this moves left onto right, and the empty result is turned
      // into zeros and FALSE at the end.
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *d = r;
  if (IsRectEmpty(&r)) {
    SetRectEmpty(d);
    return FALSE;
  }
  return TRUE;
}
