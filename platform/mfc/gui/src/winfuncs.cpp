// Win32 functions on window handles: state, geometry, text, the window
// tree, focus and capture, properties and the scroll bars of a window.
#include "internal.h"

#include <afxext.h>
#include <afxdesk.h>
#include "ipcbridge.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <mutex>
#include <set>

using namespace afxq;

namespace {
// A null string becomes an empty one. The cast to unsigned char is needed because toupper is
// undefined for negative char values, which bytes above 127 become where char is signed.
std::string Upper(const char* s) {
  std::string r = s ? s : "";
  for (auto& c : r) c = (char)toupper((unsigned char)c);
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------
// Free functions on windows

static bool IsDesktop(HWND h);
// IsDesktop and ScreenRect are defined beside the desktop handle further down; the state and
// rectangle functions before it already need them.
static void ScreenRect(LPRECT r);

// A proxy handle stands for another process's window and is answered by afxipc before any local
// lookup. The desktop has no Impl, so it needs a test of its own.
BOOL IsWindow(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::IsLive(hWnd);
  return ImplOf(hWnd) != nullptr || IsDesktop(hWnd);
}
// Climbs from the window through its parents for as long as WS_CHILD is set, so an owner does not
// count. A window whose hide is still pending already counts as hidden, although its widget is
// not.
BOOL IsWindowVisible(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::IsVisible(hWnd);
  QWidget* w = WidgetOf(hWnd);
  if (!w) return FALSE;
  // Visible when the window and its parents have the visible style.
  for (CWnd::Impl* i = ImplOf(hWnd); i; i = (i->style & WS_CHILD) ? ImplOf(i->parent) : nullptr)
    if (!i->widget || i->widget->isHidden() || HidePending(i)) return FALSE;
  return TRUE;
}
BOOL IsWindowEnabled(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::IsEnabled(hWnd);
  // The window's own flag: a disabled parent leaves it as it is.
  CWnd::Impl* w = ImplOf(hWnd);
  return w && w->widget && !(w->style & WS_DISABLED);
}
// Starts at the window's own parent, so a window is not a child of itself. The climb ends at the
// first window without WS_CHILD; an owned popup is therefore no child of its owner.
BOOL IsChild(HWND hWndParent, HWND hWnd) {
  for (CWnd::Impl* w = ImplOf(hWnd); w && (w->style & WS_CHILD); w = ImplOf(w->parent))
    if (w->parent == hWndParent) return TRUE;
  return FALSE;
}
BOOL IsIconic(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::IsIconic(hWnd);
  QWidget* w = WidgetOf(hWnd); return w && w->isMinimized(); }
BOOL IsZoomed(HWND hWnd) { QWidget* w = WidgetOf(hWnd); return w && w->isMaximized(); }
// The result is the earlier state, TRUE when the window was disabled, and not a sign of success.
// An unknown handle gives FALSE as well.
BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  if (afxipc::IsProxy(hWnd)) {
    BOOL wasDisabled = !afxipc::IsEnabled(hWnd);
    afxipc::Enable(hWnd, bEnable);
    return wasDisabled;
  }
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // Both sides mean "enabled" and are reduced to true or false first, as bEnable may be any
  // nonzero number. A disabled window with bEnable 5 compares false with true and goes on; an
  // enabled one compares true with true and returns here.
  if (!wasDisabled == (bEnable != FALSE)) return wasDisabled;  // nothing changes, nothing is sent
  if (bEnable) w->style &= ~WS_DISABLED;
  else w->style |= WS_DISABLED;
  // The style bit is already changed at this point and WM_ENABLE goes out last, so a handler that
  // asks IsWindowEnabled gets the new state.
  ApplyEnabled(w);
  ::SendMessage(hWnd, WM_ENABLE, bEnable, 0);
  return wasDisabled;
}
// For a local window the result tells whether it was visible before the call. For a proxy it tells
// whether the request to the other process went through.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  // Another process's window can be minimised, or brought back and to the
  // front.
  if (afxipc::IsProxy(hWnd)) {
    if (nCmdShow == SW_MINIMIZE || nCmdShow == SW_SHOWMINIMIZED || nCmdShow == SW_SHOWMINNOACTIVE)
      return afxipc::Minimize(hWnd);
    // SW_HIDE is not passed on to another process and gives FALSE; each command that is neither
    // hiding nor minimising activates the window.
    return nCmdShow != SW_HIDE && afxipc::Activate(hWnd);
  }
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget) return FALSE;
  // A window waiting for its deferred hide counts as hidden here, although Qt still has it on
  // show.
  BOOL was = !w->widget->isHidden() && !HidePending(w);
  // Shown again before a pending hide was made: Qt never hid it.
  bool resumed = nCmdShow != SW_HIDE && ResumeHidden(w);
  switch (nCmdShow) {
    case SW_HIDE:
      // (A control bar is hidden at once: its frame lays out around it.)
      if (was && !dynamic_cast<CControlBar*>(w->wnd) && DeferHide(w)) {
        // The widget itself stays shown until the deferred hide is made, so the style bit and
        // WM_SHOWWINDOW are taken care of here. Callers see the window as hidden from now on.
        w->style &= ~WS_VISIBLE;
        ::SendMessage(hWnd, WM_SHOWWINDOW, FALSE, 0);
        return was;
      }
      w->widget->hide();
      w->style &= ~WS_VISIBLE;
      break;
    case SW_SHOWMINIMIZED: case SW_MINIMIZE: case SW_SHOWMINNOACTIVE: w->widget->showMinimized(); w->style |= WS_VISIBLE; break;
    case SW_SHOWMAXIMIZED: w->widget->showMaximized(); w->style |= WS_VISIBLE; break;
    case SW_RESTORE: w->widget->showNormal(); w->style |= WS_VISIBLE; break;
    default: w->widget->show(); w->style |= WS_VISIBLE; break;
  }
  // show() on a widget that Qt never hid changes nothing in Qt, so the message that answers the
  // earlier WM_SHOWWINDOW with FALSE has to be sent by hand.
  if (resumed) ::SendMessage(hWnd, WM_SHOWWINDOW, TRUE, 0);
  // A control bar shown or hidden gives its strip to the view or takes it back.
  if ((w->style & WS_CHILD) && was == w->widget->isHidden() && dynamic_cast<CControlBar*>(w->wnd))
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(w->parent))) frame->RecalcLayout();
  afxipc::Publish(hWnd);
  return was;
}
// Only AW_BLEND on a top-level window is animated; with other flags the window is shown or hidden
// in one step. The call returns when the fade is over, after about dwTime milliseconds.
BOOL AnimateWindow(HWND hWnd, DWORD dwTime, DWORD dwFlags) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget) return FALSE;
  bool hide = (dwFlags & AW_HIDE) != 0;
  if (hide == (w->widget->isHidden() || HidePending(w))) return FALSE;  // already in that state
  QWidget* qw = w->widget.data();
  // Qt applies window opacity to top-level windows only. The test for dwTime also keeps the
  // division in the loop away from zero.
  bool fade = (dwFlags & AW_BLEND) && qw->isWindow() && dwTime > 0;
  if (!hide) {
    // Must come before ShowWindow, or the window would appear opaque for a moment before fading
    // in.
    if (fade) qw->setWindowOpacity(0.0);
    ShowWindow(hWnd, (dwFlags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
  }
  if (fade) {
    // Steps of about 20 ms; the window keeps painting meanwhile.
    QElapsedTimer clock;
    clock.start();
    // Opacity follows the elapsed time and not the number of passes, so slow painting skips steps
    // instead of lengthening the fade. With dwTime 200, a pass at 50 ms has f = 0.25: opacity 0.25
    // when showing, 0.75 when hiding. The last pass has f clamped to exactly 1.
    for (;;) {
      qint64 t = clock.elapsed();
      double f = std::min(1.0, double(t) / double(dwTime));
      // The events processed in the pass before may have destroyed the window, and qw is a plain
      // pointer that would then dangle. The handle is looked up before qw is used again.
      if (!ImplOf(hWnd)) return FALSE;
      qw->setWindowOpacity(hide ? 1.0 - f : f);
      // Paint and timer events run here, while clicks and keys stay queued until the fade is over.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
      if (f >= 1.0) break;
      QThread::msleep(15);
    }
    // The final pass processed events too, so the window has to be looked up once more before qw
    // is touched below.
    if (!ImplOf(hWnd)) return FALSE;
  }
  if (hide) ShowWindow(hWnd, SW_HIDE);
  // A faded-out window is at opacity 0 by now; without this the next ShowWindow would show it
  // fully transparent.
  qw->setWindowOpacity(1.0);
  return TRUE;
}
BOOL DestroyWindow(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  return w && w->wnd ? w->wnd->DestroyWindow() : FALSE;
}
// Y counts from the top of the parent's client area, Qt's geometry from the top of the parent
// widget. If the client area starts 20 pixels down, Y = 10 becomes 30. Negative sizes are taken as
// 0.
BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  QWidget* w = WidgetOf(hWnd);
  if (!w) return FALSE;
  w->setGeometry(X, Y + afxq::ParentClientTop(w), std::max(nWidth, 0), std::max(nHeight, 0));
  return TRUE;
}
// Works in a fixed order: geometry, then stacking, then showing or hiding, so a window shown by
// this call appears in its new place.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget) return FALSE;
  QWidget* qw = w->widget.data();
  // The window rect is the widget's own geometry (for a top-level window as
  // well: no platform decoration is added), so move and size together the
  // way MoveWindow does.
  if (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE)) {
    // Starting from the present geometry keeps the half that SWP_NOMOVE or SWP_NOSIZE excludes,
    // and one setGeometry call covers both changes.
    QRect g = qw->geometry();
    if (!(uFlags & SWP_NOMOVE)) g.moveTo(X, Y + afxq::ParentClientTop(qw));
    if (!(uFlags & SWP_NOSIZE)) g.setSize(QSize(std::max(cx, 0), std::max(cy, 0)));
    qw->setGeometry(g);
  }
  if (!(uFlags & SWP_NOZORDER)) {
    // A top-level window enters or leaves the topmost band.
    if (qw->isWindow() && (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)) {
      bool top = hWndInsertAfter == HWND_TOPMOST;
      w->exStyle = top ? (w->exStyle | WS_EX_TOPMOST) : (w->exStyle & ~(DWORD)WS_EX_TOPMOST);
      // Qt hides a widget when its window flags change, so the visible state is read before the
      // change and show() brings the window back afterwards.
      bool shown = qw->isVisible();
      qw->setWindowFlag(Qt::WindowStaysOnTopHint, top);
      if (shown) qw->show();
    }
    if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST) qw->raise();
    else if (hWndInsertAfter == HWND_BOTTOM) qw->lower();
    else if (QWidget* after = WidgetOf(hWndInsertAfter)) qw->stackUnder(after);
    // Among siblings the z-order is also the order of GetWindow and the tab
    // order; a window never goes after itself or after a stranger.
    if ((w->style & WS_CHILD) && hWndInsertAfter != hWnd && hWndInsertAfter != HWND_NOTOPMOST) {
      // raise, lower and stackUnder change only Qt's stacking; LinkChild carries the same move
      // into the sibling order that ChildrenOf returns. The HWND_TOP, HWND_TOPMOST and HWND_BOTTOM
      // constants are accepted as they are, any other handle must be a child of the same parent.
      CWnd::Impl* after = ImplOf(hWndInsertAfter);
      if (hWndInsertAfter == HWND_TOP || hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_BOTTOM ||
          (after && after->parent == w->parent && (after->style & WS_CHILD)))
        LinkChild(w, hWndInsertAfter);
    }
  }
  if (uFlags & SWP_SHOWWINDOW) ::ShowWindow(hWnd, SW_SHOWNA);
  if (uFlags & SWP_HIDEWINDOW) ::ShowWindow(hWnd, SW_HIDE);
  return TRUE;
}
BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (afxipc::IsProxy(hWnd)) return afxipc::GetRect(hWnd, lpRect);
  if (IsDesktop(hWnd) && lpRect) {
    ScreenRect(lpRect);
    return TRUE;
  }
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget || !lpRect) return FALSE;
  QWidget* qw = w->widget.data();
  // A top-level widget's geometry is in screen coordinates already, a child's is relative to its
  // parent and has to be mapped. Right and bottom are computed from the size because
  // QRect::right() is one less: left 10 and width 100 must give 110, not 109.
  QRect r = qw->isWindow() ? qw->geometry() : QRect(qw->mapToGlobal(QPoint(0, 0)), qw->size());
  ::SetRect(lpRect, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  return TRUE;
}
// The origin is 0,0 by definition; the size comes from ClientSizeOf, which leaves out shown scroll
// bars and the strip above the client area.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (IsDesktop(hWnd) && lpRect) {
    ScreenRect(lpRect);
    return TRUE;
  }
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget || !lpRect) return FALSE;
  QSize s = ClientSizeOf(w);
  ::SetRect(lpRect, 0, 0, s.width(), s.height());
  return TRUE;
}
// Client coordinates start ClientTop pixels below the widget's top edge, so that offset is added
// before Qt maps the point. Desktop points are screen points already and stay as they are.
BOOL ClientToScreen(HWND hWnd, LPPOINT p) {
  if (IsDesktop(hWnd)) return p != nullptr;
  QWidget* qw = WidgetOf(hWnd);
  if (!qw || !p) return FALSE;
  QPoint g = qw->mapToGlobal(QPoint(p->x, p->y + afxq::ClientTop(qw)));
  p->x = g.x();
  p->y = g.y();
  return TRUE;
}
BOOL ScreenToClient(HWND hWnd, LPPOINT p) {
  if (IsDesktop(hWnd)) return p != nullptr;
  QWidget* qw = WidgetOf(hWnd);
  if (!qw || !p) return FALSE;
  QPoint l = qw->mapFromGlobal(QPoint(p->x, p->y));
  p->x = l.x();
  // The exact reverse of ClientToScreen: map first, then take the offset off, so a point sent
  // through both comes back unchanged.
  p->y = l.y() - afxq::ClientTop(qw);
  return TRUE;
}
// A null handle stands for the screen, whose origin stays 0,0. Each point is moved by the distance
// between the two client origins: from 100,50 to 30,20 gives dx 70 and dy 30, so point 5,5 becomes
// 75,35.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  int dx = 0, dy = 0;
  POINT o = {0, 0};
  if (hWndFrom) ::ClientToScreen(hWndFrom, &o);
  POINT t = {0, 0};
  if (hWndTo) ::ClientToScreen(hWndTo, &t);
  dx = o.x - t.x;
  dy = o.y - t.y;
  for (UINT i = 0; i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  // Each offset is cut to 16 bits so that a negative dx cannot spill into the half that holds dy.
  return MAKELONG((WORD)(short)dx, (WORD)(short)dy);
}
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->widget) return hWnd == nullptr;
  MarkInvalid(w);
  // QRect takes a width and height where RECT holds the right and bottom edges.
  if (lpRect) w->widget->update(QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top));
  else w->widget->update();
  return TRUE;
}
BOOL ValidateRect(HWND hWnd, const RECT*) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  MarkValid(w);
  return TRUE;
}
namespace {
// The one window whose painting is switched off, or null; a second window is refused until this
// one is released.
HWND g_lockedWindow = nullptr;
}
BOOL LockWindowUpdate(HWND hWndLock) {
  if (!hWndLock) {
    // The locked window may be gone by the time it is unlocked; then only the record is cleared.
    if (QWidget* w = WidgetOf(g_lockedWindow)) {
      w->setUpdatesEnabled(true);
      // Nothing was painted while updates were off, so the whole window is drawn again.
      w->update();
    }
    g_lockedWindow = nullptr;
    return TRUE;
  }
  if (g_lockedWindow && g_lockedWindow != hWndLock) return FALSE;
  QWidget* w = WidgetOf(hWndLock);
  if (!w) return FALSE;
  w->setUpdatesEnabled(false);
  g_lockedWindow = hWndLock;
  return TRUE;
}
BOOL SetWindowText(HWND hWnd, LPCSTR lpString) { return (BOOL)::SendMessage(hWnd, WM_SETTEXT, 0, (LPARAM)(lpString ? lpString : "")); }
int GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount) {
  if (afxipc::IsProxy(hWnd)) return afxipc::GetText(hWnd, lpString, nMaxCount);
  if (!lpString || nMaxCount <= 0) return 0;
  // Terminated before the message goes out, so a window that does not answer WM_GETTEXT leaves an
  // empty string and not the old buffer contents.
  lpString[0] = 0;
  return (int)::SendMessage(hWnd, WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)lpString);
}
int GetWindowTextLength(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::GetTextLength(hWnd);
  return (int)::SendMessage(hWnd, WM_GETTEXTLENGTH, 0, 0);
}
int GetClassName(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
  if (afxipc::IsProxy(hWnd)) return afxipc::GetClass(hWnd, lpClassName, nMaxCount);
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !lpClassName || nMaxCount <= 0) return 0;
  // nMaxCount includes the terminator: with room for 4, "Button" is cut to "But" and the result is
  // 3. The check above has ruled out 0, for which the subtraction would wrap to a huge size.
  size_t n = std::min(w->className.size(), (size_t)nMaxCount - 1);
  memcpy(lpClassName, w->className.data(), n);
  lpClassName[n] = 0;
  return (int)n;
}
// Looks at direct children only, not at theirs. When two children share an ID, the first one in
// sibling order is returned.
HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  for (HWND c : ChildrenOf(hDlg)) {
    CWnd::Impl* ci = ImplOf(c);
    // IDs are compared by their low 16 bits, so a control stored with 65535 is found by -1: both
    // become -1 as a short.
    if (ci && (int)(short)ci->id == (int)(short)nIDDlgItem) return c;
  }
  return nullptr;
}
int GetDlgCtrlID(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  return w ? (int)w->id : 0;
}
BOOL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString) {
  HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
  return h ? ::SetWindowText(h, lpString) : FALSE;
}
UINT GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int cchMax) {
  HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
  if (!h) {
    // A missing control still leaves the caller with a valid empty string.
    if (lpString && cchMax > 0) lpString[0] = 0;
    return 0;
  }
  return (UINT)::GetWindowText(h, lpString, cchMax);
}
BOOL SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  char buf[32];
  if (bSigned) snprintf(buf, sizeof buf, "%d", (int)uValue);
  else snprintf(buf, sizeof buf, "%u", uValue);
  return ::SetDlgItemText(hDlg, nIDDlgItem, buf);
}
// 0 is both a possible value and the failure result; only lpTranslated tells them apart. It is set
// to FALSE first and to TRUE after every check has passed.
UINT GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  char buf[64];
  if (lpTranslated) *lpTranslated = FALSE;
  if (!::GetDlgItem(hDlg, nIDDlgItem)) return 0;
  ::GetDlgItemText(hDlg, nIDDlgItem, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ') ++p;
  char* end = nullptr;
  // strtoll and strtoull set errno on overflow but do not clear it on success, so an old error
  // would otherwise reject a good number.
  errno = 0;
  long long v = bSigned ? strtoll(p, &end, 10) : (long long)strtoull(p, &end, 10);
  while (end && *end == ' ') ++end;
  // end equals p when there were no digits, as with empty text. A character left after the
  // trailing spaces, as in "12a", fails too, and errno catches numbers beyond 64 bits.
  if (!end || end == p || *end || errno) return 0;
  // Parsing in 64 bits lets values outside 32 bits be seen and refused instead of cut off.
  // Unsigned results above the long long range turn negative in the cast, which the v < 0 test
  // catches.
  if (bSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > (long long)UINT32_MAX)) return 0;
  // strtoull accepts a minus sign and wraps the value round: "-18446744073709551615" comes out as
  // 1 and would pass the range test above.
  if (!bSigned && *p == '-') return 0;
  if (lpTranslated) *lpTranslated = TRUE;
  return (UINT)v;
}
BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND h = ::GetDlgItem(hDlg, nIDButton);
  if (!h) return FALSE;
  ::SendMessage(h, BM_SETCHECK, uCheck, 0);
  return TRUE;
}
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  HWND h = ::GetDlgItem(hDlg, nIDButton);
  return h ? (UINT)::SendMessage(h, BM_GETCHECK, 0, 0) : 0;
}
BOOL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  // Goes through the IDs as numbers and skips those without a control. If nIDCheckButton lies
  // outside the range, the whole group ends up unchecked.
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (HWND h = ::GetDlgItem(hDlg, id)) ::SendMessage(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}
LRESULT SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND h = ::GetDlgItem(hDlg, nIDDlgItem);
  return h ? ::SendMessage(h, Msg, wParam, lParam) : 0;
}
// Child windows report their parent, all others their owner.
HWND GetParent(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return nullptr;
  return (w->style & WS_CHILD) ? w->parent : w->owner;
}
HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  CWnd::Impl* w = ImplOf(hWndChild);
  if (!w) return nullptr;
  HWND old = w->parent;
  QWidget* np = WidgetOf(hWndNewParent);
  if (np && w->widget) {
    // QWidget::setParent hides the widget, so its visibility is noted first and restored
    // afterwards. A pending hide counts as hidden and is not undone by the move.
    bool vis = !w->widget->isHidden() && !HidePending(w);
    w->widget->setParent(np);
    if (vis) w->widget->show();
    // The window leaves the old sibling order while w->parent still names the old parent, and
    // enters the new one only after that field has changed.
    UnlinkChild(w);
    w->parent = hWndNewParent;
    LinkChild(w, HWND_TOP);  // the new parent's top child
  }
  return old;
}
HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  if (gaFlags == GA_PARENT) return ::GetParent(hwnd);
  CWnd* top = CWnd::FromHandle(hwnd) ? CWnd::FromHandle(hwnd)->GetTopLevelParent() : nullptr;
  if (gaFlags == GA_ROOTOWNER && top) top = top->GetTopLevelOwner();
  return top->GetSafeHwnd();
}
HWND GetWindow(HWND hWnd, UINT uCmd) {
  if (afxipc::IsProxy(hWnd)) return uCmd == GW_OWNER ? afxipc::GetOwner(hWnd) : nullptr;
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return nullptr;
  if (uCmd == GW_CHILD) {
    auto c = ChildrenOf(hWnd);
    return c.empty() ? nullptr : c.front();
  }
  if (uCmd == GW_OWNER) return w->owner;
  // Only child windows get a sibling list. For a top-level window it is empty, the search below
  // finds nothing, and the first, last, next and previous commands give null.
  std::vector<HWND> sib = (w->style & WS_CHILD) ? ChildrenOf(w->parent) : std::vector<HWND>{};
  auto it = std::find(sib.begin(), sib.end(), hWnd);
  if (it == sib.end()) return nullptr;
  switch (uCmd) {
    case GW_HWNDFIRST: return sib.front();
    case GW_HWNDLAST: return sib.back();
    case GW_HWNDNEXT: return it + 1 == sib.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == sib.begin() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}
HWND GetTopWindow(HWND hWnd) { return ::GetWindow(hWnd, GW_CHILD); }

LONG GetWindowLong(HWND hWnd, int nIndex) { return (LONG)GetWindowLongPtr(hWnd, nIndex); }
LONG SetWindowLong(HWND hWnd, int nIndex, LONG dwNewLong) { return (LONG)SetWindowLongPtr(hWnd, nIndex, dwNewLong); }
LONG_PTR GetWindowLongPtr(HWND hWnd, int nIndex) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return 0;
  switch (nIndex) {
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->exStyle;
    case GWL_ID: return (LONG_PTR)w->id;
    case GWL_USERDATA: return w->userData;
    case GWL_HWNDPARENT: return (LONG_PTR)::GetParent(hWnd);
    default: return 0;
  }
}
// Returns the earlier value, so a result of 0 can mean either that the value was 0 or that the
// handle is unknown.
LONG_PTR SetWindowLongPtr(HWND hWnd, int nIndex, LONG_PTR v) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtr(hWnd, nIndex);
  switch (nIndex) {
    case GWL_STYLE: {
      DWORD ns = (DWORD)v;
      // The exclusive or marks the bits that differ, so the widget is touched only for what really
      // changed. The new style is stored before the calls below because SyncScrollBars reads
      // w->style to decide which bars to show.
      DWORD changed = ns ^ w->style;
      w->style = ns;
      if (w->widget) {
        if (changed & WS_VISIBLE) w->widget->setVisible((ns & WS_VISIBLE) != 0);
        if (changed & WS_DISABLED) ApplyEnabled(w);
      }
      if (w->control) w->control->OnStyleChanged(w);
      if (changed & (WS_HSCROLL | WS_VSCROLL)) SyncScrollBars(w);
      break;
    }
    case GWL_EXSTYLE: w->exStyle = (DWORD)v; break;
    case GWL_ID: w->id = (UINT)v; break;
    case GWL_USERDATA: w->userData = v; break;
    default: break;
  }
  return old;
}

namespace {
// Integer names and text share one map: the number 32 becomes "#32" and "Icon" becomes "ICON",
// which makes property names independent of case.
std::string PropKey(LPCSTR s) {
  if (IS_INTRESOURCE(s)) return "#" + std::to_string((UINT)(ULONG_PTR)s);
  return Upper(s);
}
}  // namespace
BOOL SetProp(HWND hWnd, LPCSTR lpString, HANDLE hData) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !lpString) return FALSE;
  // An existing entry of the same name is replaced. The map keeps only the handle value, and
  // whoever set it stays responsible for the object behind it.
  w->props[PropKey(lpString)] = hData;
  afxipc::Publish(hWnd);
  return TRUE;
}
HANDLE GetProp(HWND hWnd, LPCSTR lpString) {
  if (afxipc::IsProxy(hWnd)) return afxipc::GetProp(hWnd, lpString);
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(PropKey(lpString));
  return it == w->props.end() ? nullptr : it->second;
}
HANDLE RemoveProp(HWND hWnd, LPCSTR lpString) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !lpString) return nullptr;
  auto it = w->props.find(PropKey(lpString));
  if (it == w->props.end()) return nullptr;
  // Copied out before the erase, which invalidates the iterator.
  HANDLE h = it->second;
  w->props.erase(it);
  afxipc::Publish(hWnd);
  return h;
}

// Returns the window that had the focus before the call, also when the move is put off. A handle
// without a widget leaves the focus where it is.
HWND SetFocus(HWND hWnd) {
  HWND old = ::GetFocus();
  QWidget* w = WidgetOf(hWnd);
  if (w) {
    // A widget with a focus proxy hands the focus on to it, so the comparisons with the composing
    // widget have to use the proxy.
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    // Handed a composition: the focus moves when it ends.
    QWidget* composing = afxq::ComposingWidget();
    // The move waits only if the composing widget still has the focus and the target lies inside
    // it; in other cases the focus moves at once.
    if (composing && composing != target && composing->isAncestorOf(target) &&
        QApplication::focusWidget() == composing) {
      afxq::PendingFocus() = target;
      return old;
    }
    if (w->window()->isVisible()) target->setFocus(Qt::OtherFocusReason);
    else {
      // Not shown yet (or offscreen): move the focus record directly.
      target->setFocus(Qt::OtherFocusReason);
    }
  }
  return old;
}
HWND GetFocus() {
  QWidget* f = QApplication::focusWidget();
  return HandleOfWidget(f);
}
HWND SetCapture(HWND hWnd) {
  HWND old = g_capture;
  g_capture = hWnd;
  return old;
}
BOOL ReleaseCapture() {
  HWND old = g_capture;
  // Cleared before WM_CAPTURECHANGED is sent, so a handler that calls GetCapture sees none, and
  // one that calls ReleaseCapture again does not cause a second message.
  g_capture = nullptr;
  if (old) ::SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}
// g_capture may still name a window that has since been destroyed; that is reported as no capture.
HWND GetCapture() { return ImplOf(g_capture) ? g_capture : nullptr; }
HWND GetForegroundWindow() {
  QWidget* a = QApplication::activeWindow();
  if (a) return HandleOfWidget(a);
  // Offscreen there may be no active window: the newest visible top-level window.
  auto all = AllWindows();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (!((*it)->style & WS_CHILD) && (*it)->widget && (*it)->widget->isVisible()) return (*it)->Handle();
  return nullptr;
}
BOOL SetForegroundWindow(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::Activate(hWnd);
  QWidget* w = WidgetOf(hWnd);
  if (!w) return FALSE;
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->window()->raise();
  w->window()->activateWindow();
  // Activation through the platform arrives later; the focus of the new
  // active window is needed now (GetFocus right after showing a dialog).
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  if (w->window()->isVisible()) QApplication::setActiveWindow(w->window());
  QT_WARNING_POP
  return TRUE;
}
HWND GetActiveWindow() { return ::GetForegroundWindow(); }
HWND SetActiveWindow(HWND hWnd) {
  HWND old = ::GetActiveWindow();
  ::SetForegroundWindow(hWnd);
  return old;
}
BOOL BringWindowToTop(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::Activate(hWnd);
  CWnd::Impl* wi = ImplOf(hWnd);
  QWidget* w = WidgetOf(hWnd);
  if (!w) return FALSE;
  w->raise();
  // Keeps the recorded sibling order in step with the raise in Qt, since GetWindow and
  // EnumChildWindows go by the record.
  if (wi->style & WS_CHILD) LinkChild(wi, HWND_TOP);
  return TRUE;
}
// The desktop is a handle of its own without a widget: its window and client
// rects are the screen, its coordinates are screen coordinates and its DC is
// the display.
static HWND__ s_desktop = {};
// Only the address of s_desktop matters: it is the handle value that IsDesktop compares with.
HWND GetDesktopWindow() { return &s_desktop; }
static bool IsDesktop(HWND h) { return h == &s_desktop; }
static void ScreenRect(LPRECT r) { ::SetRect(r, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)); }
// A null class name or title matches anything. Class names are compared without regard to case,
// titles exactly, and the first top-level window that fits both is returned.
HWND FindWindow(LPCSTR lpClassName, LPCSTR lpWindowName) {
  for (CWnd::Impl* w : AllWindows()) {
    if (w->style & WS_CHILD) continue;
    if (lpClassName && Upper(lpClassName) != Upper(w->className.c_str())) continue;
    if (lpWindowName) {
      char buf[512];
      ::GetWindowText(w->Handle(), buf, sizeof buf);
      if (strcmp(buf, lpWindowName) != 0) continue;
    }
    return w->Handle();
  }
  return afxipc::Find(lpClassName, lpWindowName);  // then the other processes' windows
}
// A callback that returns FALSE ends the walk at once, and the other processes' windows are then
// not visited.
BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  for (CWnd::Impl* w : AllWindows())
    if (!(w->style & WS_CHILD) && ImplOf(w->Handle()))
      if (!lpEnumFunc(w->Handle(), lParam)) return FALSE;
  return afxipc::Enum(lpEnumFunc, lParam);
}
// Visits each child before its own children, at any depth. A FALSE from the callback travels up
// through all levels of the recursion and ends the whole walk.
BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  for (HWND c : ChildrenOf(hWndParent)) {
    // A callback may have destroyed windows that come later in the list, so each handle is looked
    // up before it is passed on.
    if (!ImplOf(c)) continue;
    if (!lpEnumFunc(c, lParam)) return FALSE;
    if (!EnumChildWindows(c, lpEnumFunc, lParam)) return FALSE;
  }
  return TRUE;
}
HWND WindowFromPoint(POINT Point) {
  QWidget* w = QApplication::widgetAt(QPoint(Point.x, Point.y));
  return HandleOfWidget(w);
}
// Point is in the parent's client coordinates and child geometry in widget coordinates, hence the
// added ClientTop. Where children overlap, the first in sibling order wins; hidden ones are not
// skipped.
HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
  for (HWND c : ChildrenOf(hWndParent)) {
    QWidget* cw = WidgetOf(c);
    if (cw && cw->geometry().contains(QPoint(Point.x, Point.y + afxq::ClientTop(WidgetOf(hWndParent))))) return c;
  }
  RECT rc;
  ::GetClientRect(hWndParent, &rc);
  // No child was hit: the parent itself is the answer inside its client area, null outside it.
  return ::PtInRect(&rc, Point) ? hWndParent : nullptr;
}
DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  if (lpdwProcessId) *lpdwProcessId = afxipc::IsProxy(hWnd) ? afxipc::GetProcessId(hWnd) : (DWORD)getpid();
  return 1;
}
BOOL GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* p) {
  QWidget* w = WidgetOf(hWnd);
  if (!w || !p) return FALSE;
  p->length = sizeof(WINDOWPLACEMENT);
  p->flags = 0;
  // The state the window shows in (or would show in): never "hidden", so
  // that a placement read from a closing window restores it visibly.
  p->showCmd = w->isMinimized() ? SW_SHOWMINIMIZED : w->isMaximized() ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  p->ptMinPosition = {-1, -1};
  p->ptMaxPosition = {-1, -1};
  // For a maximised or minimised top-level window normalGeometry is the rectangle it returns to.
  // Qt may not have one yet, so an invalid result falls back to the current geometry.
  QRect r = w->isWindow() ? w->normalGeometry() : w->geometry();
  if (!r.isValid()) r = w->geometry();
  // Turns widget coordinates into the parent's client coordinates, which SetWindowPlacement
  // reverses: with an offset of 20, y = 50 is saved as 30 and restored as 50.
  r.translate(0, -afxq::ParentClientTop(w));
  ::SetRect(&p->rcNormalPosition, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
  return TRUE;
}
BOOL SetWindowPlacement(HWND hWnd, const WINDOWPLACEMENT* p) {
  QWidget* w = WidgetOf(hWnd);
  if (!w || !p) return FALSE;
  const RECT& r = p->rcNormalPosition;
  // The rectangle is set before the show command, so the window appears in place.
  w->setGeometry(r.left, r.top + afxq::ParentClientTop(w), r.right - r.left, r.bottom - r.top);
  ::ShowWindow(hWnd, (int)p->showCmd);
  return TRUE;
}
BOOL FlashWindow(HWND hWnd, BOOL) {
  if (QWidget* w = WidgetOf(hWnd)) QApplication::alert(w);
  return TRUE;
}

// The scroll bars of a window that paints itself. Like the frame's bars
// on Windows they lie inside the window and outside its client area, and
// they do not move the content: a click or a drag sends WM_HSCROLL or
// WM_VSCROLL, the window scrolls and sets the new position.
namespace {

// Both ends of the range count, so 0 to 9 is ten units. A page of 10 shows them all (10 <= 9 is
// false); with 0 to 10 one unit is left over and the bar is needed.
bool Scrollable(const SCROLLINFO& s) { return s.nMax > s.nMin && (int)s.nPage <= s.nMax - s.nMin; }

// Turns Qt slider actions into scroll messages. The position that counts is the window's own
// scroll record, which Apply copies into the widget. The window is kept as a handle and looked up
// at each use, because a message handler may destroy it.
class WindowScrollBar : public QScrollBar {
 public:
  WindowScrollBar(CWnd::Impl* w, int bar, QWidget* parent)
      : QScrollBar(bar == SB_VERT ? Qt::Vertical : Qt::Horizontal, parent), m_h(w->Handle()), m_bar(bar) {
    // A click on the bar must not take the keyboard focus from the window it scrolls.
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAutoFillBackground(true);
    // Qt emits actionTriggered after moving the slider position but before the value follows,
    // which is what lets OnAction put another position in its place.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int a) { OnAction(a); });
  }
  // Shows the window's scroll state (not while the thumb is being dragged:
  // it follows the mouse until released).
  void Apply() {
    CWnd::Impl* w = ImplOf(m_h);
    if (!w || isSliderDown()) return;
    const SCROLLINFO& s = w->scroll[m_bar];
    // While the guard is set OnAction returns at once, so copying state into the bar cannot come
    // back to the window as a scroll message.
    m_guard = true;
    // The last position is the one that shows the last full page: range 0 to 99 with page 10 gives
    // 99 - 9 = 90. A page of 0 takes nothing off, and a page larger than the range leaves nMin.
    int maxPos = std::max(s.nMin, s.nMax - std::max((int)s.nPage - 1, 0));
    setRange(s.nMin, maxPos);
    setPageStep(std::max((int)s.nPage, 1));
    setSingleStep(1);
    setValue(s.nPos);
    setEnabled(Scrollable(s));
    m_guard = false;
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QScrollBar::mousePressEvent(e);
    // The base class has decided by now what was hit; the slider is down only when the press took
    // the thumb, not for an arrow or the groove.
    if (isSliderDown()) {
      m_tracking = true;
      if (CWnd::Impl* w = ImplOf(m_h)) w->scroll[m_bar].nTrackPos = sliderPosition();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // Both values are read before the base class handles the release, which ends the drag.
    bool tracked = m_tracking;
    int pos = sliderPosition();
    QScrollBar::mouseReleaseEvent(e);
    m_tracking = false;
    // The window first learns the final thumb position, then that scrolling has ended. Apply comes
    // last and copies the window's own position, which it refuses to do while the thumb is held.
    if (tracked && ImplOf(m_h)) Send(SB_THUMBPOSITION, pos);
    if (ImplOf(m_h)) Send(SB_ENDSCROLL, 0);
    if (ImplOf(m_h)) Apply();
  }
  // The wheel belongs to the window (WM_MOUSEWHEEL), as on Windows.
  void wheelEvent(QWheelEvent* e) override { e->ignore(); }
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }

 private:
  // The message has only 16 bits for the position, so 70000 arrives as 4464. During a drag the
  // full value is read through GetScrollInfo with SIF_TRACKPOS.
  void Send(UINT code, int pos) {
    ::SendMessage(m_h, m_bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), 0);
  }
  void OnAction(int action) {
    if (m_guard || !ImplOf(m_h)) return;
    UINT code;
    switch (action) {
      // The vertical codes serve both directions, as the line, page and end codes of WM_HSCROLL
      // have the same values.
      case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
      case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
      case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
      case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
      case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
      case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
      case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
      default: return;
    }
    if (code == SB_THUMBTRACK) {
      m_tracking = true;
      int pos = sliderPosition();
      // Stored before the message is sent, because the handler may ask GetScrollInfo for it.
      ImplOf(m_h)->scroll[m_bar].nTrackPos = pos;
      Send(SB_THUMBTRACK, pos);
      return;
    }
    Send(code, 0);
    // The bar shows what the window made of it, not Qt's own step.
    if (CWnd::Impl* w = ImplOf(m_h)) {
      m_guard = true;
      // With nPos 5 a click on the arrow moves Qt's slider to 6. If the window set 8 the bar shows
      // 8; if it ignored the message the bar goes back to 5.
      setSliderPosition(w->scroll[m_bar].nPos);
      m_guard = false;
    }
  }
  HWND m_h;
  // SB_HORZ or SB_VERT, used also as the index into the window's scroll and bars arrays.
  int m_bar;
  bool m_guard = false;
  // Set while the thumb is dragged, so that the release knows whether to send SB_THUMBPOSITION.
  bool m_tracking = false;
};

// The cast relies on bars holding WindowScrollBar objects, which is what SyncScrollBars puts
// there.
WindowScrollBar* BarOf(CWnd::Impl* w, int bar) { return static_cast<WindowScrollBar*>(w->bars[bar].data()); }
// isHidden and not isVisible: a bar in a window that is not on screen yet must already take its
// space from the client area.
bool BarShown(CWnd::Impl* w, int bar) { return w->bars[bar] && !w->bars[bar]->isHidden(); }

}  // namespace

namespace afxq {

// Takes shown bars and the strip above the client area off the widget's size. With bars 17 thick
// and no strip, a 300 by 200 widget with both bars has a client area of 283 by 183.
QSize ClientSizeOf(CWnd::Impl* w) {
  QSize s = w->widget ? w->widget->size() : QSize();
  if (BarShown(w, SB_VERT)) s.rwidth() -= GetSystemMetrics(SM_CXVSCROLL);
  if (BarShown(w, SB_HORZ)) s.rheight() -= GetSystemMetrics(SM_CYHSCROLL);
  s.rheight() -= afxq::ClientTop(w->widget.data());
  // A window smaller than its bars, or one without a widget, gets 0 and not a negative size.
  return s.expandedTo(QSize(0, 0));
}

// The bars fill what ClientSizeOf left free. For 300 by 200 with bars of 17 the vertical one lies
// at 283,0 with 17 by 183, the horizontal one at 0,183 with 283 by 17, and the corner piece covers
// the 17 by 17 between them. Raising keeps them above the window's children.
void LayoutScrollBars(CWnd::Impl* w) {
  if (!w->widget || (!w->bars[0] && !w->bars[1])) return;
  QSize all = w->widget->size();
  QSize client = ClientSizeOf(w);
  if (BarShown(w, SB_VERT)) {
    w->bars[SB_VERT]->setGeometry(client.width(), 0, all.width() - client.width(), client.height());
    w->bars[SB_VERT]->raise();
  }
  if (BarShown(w, SB_HORZ)) {
    w->bars[SB_HORZ]->setGeometry(0, client.height(), client.width(), all.height() - client.height());
    w->bars[SB_HORZ]->raise();
  }
  bool corner = BarShown(w, SB_VERT) && BarShown(w, SB_HORZ);
  // Made the first time both bars are shown, then kept and only shown or hidden. The window's
  // widget is its parent and deletes it.
  if (corner && !w->barCorner) {
    w->barCorner = new QWidget(w->widget);
    w->barCorner->setAutoFillBackground(true);
    QPalette pal = w->barCorner->palette();
    pal.setColor(QPalette::Window, QC(GetSysColor(COLOR_3DFACE)));
    w->barCorner->setPalette(pal);
  }
  if (w->barCorner) {
    w->barCorner->setVisible(corner);
    if (corner) {
      w->barCorner->setGeometry(client.width(), client.height(), all.width() - client.width(),
                                all.height() - client.height());
      w->barCorner->raise();
    }
  }
}

// Brings the bar widgets in line with the style bits and scroll records; code that changes either
// one calls this afterwards. Windows that do not paint themselves are left alone.
void SyncScrollBars(CWnd::Impl* w, bool notify) {
  if (!PaintsItself(w)) return;
  // Measured before any bar changes, so that the comparison at the end shows whether the client
  // area did.
  QSize before = ClientSizeOf(w);
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
    bool show = (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
    // Bars are created on first need; a hidden one is kept and goes on receiving the scroll state.
    if (show && !w->bars[bar]) w->bars[bar] = new WindowScrollBar(w, bar, w->widget);
    if (!w->bars[bar]) continue;
    // setHidden rather than show(): a bar of a window not yet shown must not
    // make Qt show the window.
    w->bars[bar]->setHidden(!show);
    BarOf(w, bar)->Apply();
  }
  LayoutScrollBars(w);
  QSize after = ClientSizeOf(w);
  // The client area changed: the window lays itself out again, as after a
  // frame change on Windows. A window whose layout keeps toggling its bars
  // gets a bounded number of rounds.
  if (notify && after != before && w->barSizing < 3) {
    // Counts nested rounds, not rounds over time: a WM_SIZE handler that calls SetScrollInfo comes
    // back into this function, and the third level sends no further message if it is already
    // counted in.
    ++w->barSizing;
    HWND h = w->Handle();
    ::SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.width(), after.height()));
    // The handler may have destroyed the window, so w is not used again without a fresh lookup.
    if (CWnd::Impl* still = ImplOf(h)) --still->barSizing;
  }
}

}  // namespace afxq

static SCROLLINFO* ScrollOf(HWND hWnd, int nBar) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return nullptr;
  // Scroll bar controls keep their own state and are reached by message, not through the window's
  // record.
  if (nBar == SB_CTL) return nullptr;
  return &w->scroll[nBar == SB_VERT ? 1 : 0];
}
// Changes only the fields named in fMask, then clamps the position, adjusts the style bits and
// updates the bars. The result is the position after clamping, which may differ from the one asked
// for.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL) {
  if (nBar == SB_CTL) return (int)::SendMessage(hwnd, SBM_SETSCROLLINFO, TRUE, (LPARAM)lpsi);
  SCROLLINFO* s = ScrollOf(hwnd, nBar);
  if (!s || !lpsi) return 0;
  if (lpsi->fMask & SIF_RANGE) { s->nMin = lpsi->nMin; s->nMax = lpsi->nMax; }
  if (lpsi->fMask & SIF_PAGE) s->nPage = lpsi->nPage;
  if (lpsi->fMask & SIF_POS) s->nPos = lpsi->nPos;
  int maxPos = s->nMax - std::max((int)s->nPage - 1, 0);
  // With range 0 to 99 and page 10, a position of 95 becomes 90. The inner maximum keeps the upper
  // limit from falling below nMin when the page is larger than the range. The clamp also runs when
  // only the range or page changed.
  s->nPos = std::max(s->nMin, std::min(s->nPos, std::max(maxPos, s->nMin)));
  CWnd::Impl* w = ImplOf(hwnd);
  // A new range or page shows the bar when there is something to scroll and
  // hides it when there is not (SIF_DISABLENOSCROLL keeps it, disabled).
  if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
    DWORD bit = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (Scrollable(*s) || (lpsi->fMask & SIF_DISABLENOSCROLL)) w->style |= bit;
    else w->style &= ~bit;
  }
  // Read before SyncScrollBars, which may send WM_SIZE: the handler can scroll again or destroy
  // the window, and s points into the window's data.
  int pos = s->nPos;
  SyncScrollBars(w);
  return pos;
}
// Fields not named in fMask are left as the caller had them.
BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi) {
  if (nBar == SB_CTL) return (BOOL)::SendMessage(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)lpsi);
  SCROLLINFO* s = ScrollOf(hwnd, nBar);
  if (!s || !lpsi) return FALSE;
  if (lpsi->fMask & SIF_RANGE) { lpsi->nMin = s->nMin; lpsi->nMax = s->nMax; }
  if (lpsi->fMask & SIF_PAGE) lpsi->nPage = s->nPage;
  if (lpsi->fMask & SIF_POS) lpsi->nPos = s->nPos;
  if (lpsi->fMask & SIF_TRACKPOS) {
    // While the thumb is dragged: where it is; otherwise the position.
    CWnd::Impl* w = ImplOf(hwnd);
    QWidget* b = w->bars[nBar == SB_VERT ? SB_VERT : SB_HORZ];
    // nTrackPos keeps its last value after a drag, so it counts only while the thumb is held.
    bool dragging = b && static_cast<QScrollBar*>(b)->isSliderDown();
    lpsi->nTrackPos = dragging ? s->nTrackPos : s->nPos;
  }
  return TRUE;
}
int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw) {
  SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  // Read first, because SetScrollInfo returns the new position and this function the old one.
  int old = ::GetScrollPos(hWnd, nBar);
  si.nPos = nPos;
  ::SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return old;
}
int GetScrollPos(HWND hWnd, int nBar) {
  // Starts at 0, so a window that cannot be found gives position 0.
  SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(hWnd, nBar, &si);
  return si.nPos;
}
BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
  // Only the range is in the mask, so the page stays, but SetScrollInfo may still move the
  // position to fit the new range.
  SCROLLINFO si = {sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
  ::SetScrollInfo(hWnd, nBar, &si, bRedraw);
  return TRUE;
}
BOOL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos) {
  SCROLLINFO si = {sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  ::GetScrollInfo(hWnd, nBar, &si);
  if (lpMinPos) *lpMinPos = si.nMin;
  if (lpMaxPos) *lpMaxPos = si.nMax;
  return TRUE;
}
BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  // A value that is neither SB_HORZ nor SB_VERT stands for both bars. Only the style bits change
  // here; range, page and position are kept for when the bar is shown again.
  DWORD bits = wBar == SB_HORZ ? WS_HSCROLL : wBar == SB_VERT ? WS_VSCROLL : (WS_HSCROLL | WS_VSCROLL);
  if (bShow) w->style |= bits;
  else w->style &= ~bits;
  SyncScrollBars(w);
  return TRUE;
}
BOOL EnableScrollBar(HWND hWnd, UINT wSBflags, UINT wArrows) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  // Bars that were not created are skipped. A bar with nothing to scroll stays disabled even when
  // the caller asks to enable it.
  for (int bar = SB_HORZ; bar <= SB_VERT; ++bar)
    if (w->bars[bar] && (wSBflags == (UINT)bar || wSBflags == SB_BOTH))
      w->bars[bar]->setEnabled(wArrows != ESB_DISABLE_BOTH && Scrollable(w->scroll[bar]));
  return TRUE;
}

// CFrameWnd lives in frame_core.cpp with documents and views.
