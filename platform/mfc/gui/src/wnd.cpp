// Windows: handles, creation and destruction, message dispatch through the
// message maps, the Qt event bridge, posted messages and timers.
#include "internal.h"
#include "ipcbridge.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include "win/pathmap.h"
#include <QtGui/QGuiApplication>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtCore/QPointer>
#include <QtGui/QInputMethod>
#include <QtGui/QInputMethodEvent>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_set>
#include <mutex>
#include <set>

using namespace afxq;

// ---------------------------------------------------------------------------
// Handle table

namespace {
// Looked up on nearly every call that takes a handle: hashed, not ordered.
std::unordered_set<CWnd::Impl*>& Live() {
  static std::unordered_set<CWnd::Impl*> s;
  return s;
}
std::vector<CWnd::Impl*>& Order() {  // creation order, for z-order/tab order walks
  static std::vector<CWnd::Impl*> v;
  return v;
}
}  // namespace

HWND afxq::g_capture = nullptr;

namespace {
HWND g_hidingNow = nullptr;  // the window a pending hide is being made for
}

namespace afxq {

bool g_shiftDown = false, g_ctrlDown = false, g_altDown = false;

CWnd::Impl* ImplOf(HWND h) {
  if (!h) return nullptr;
  auto* w = reinterpret_cast<CWnd::Impl*>(h);
  return Live().count(w) && !w->destroyed ? w : nullptr;
}

QWidget* WidgetOf(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  return w ? w->widget.data() : nullptr;
}

HWND HandleOfWidget(const QWidget* qw) {
  while (qw) {
    QVariant v = qw->property("afxImpl");
    if (v.isValid()) {
      auto* w = reinterpret_cast<CWnd::Impl*>(v.value<quintptr>());
      if (ImplOf(w->Handle())) return w->Handle();
    }
    qw = qw->parentWidget();
  }
  return nullptr;
}

std::vector<CWnd::Impl*> AllWindows() {
  std::vector<CWnd::Impl*> out;
  for (auto* w : Order())
    if (ImplOf(w->Handle())) out.push_back(w);
  return out;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> out;
  CWnd::Impl* p = ImplOf(parent);
  if (!p) return out;
  out.reserve(p->children.size());
  for (auto* w : p->children)
    if (ImplOf(w->Handle()) && w->parent == parent && (w->style & WS_CHILD)) out.push_back(w->Handle());
  return out;
}

void UnlinkChild(CWnd::Impl* w) {
  if (!w || !w->parent) return;
  auto* p = reinterpret_cast<CWnd::Impl*>(w->parent);  // never freed, see DestroyWindow
  if (!Live().count(p)) return;
  auto& v = p->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

void LinkChild(CWnd::Impl* w, HWND insertAfter) {
  CWnd::Impl* p = w ? ImplOf(w->parent) : nullptr;
  if (!p) return;
  auto& v = p->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  auto pos = v.end();
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
    pos = v.begin();
  } else if (insertAfter != HWND_BOTTOM) {
    auto it = std::find(v.begin(), v.end(), reinterpret_cast<CWnd::Impl*>(insertAfter));
    if (it != v.end()) pos = it + 1;
  }
  v.insert(pos, w);
}

void UseOffscreenWithoutDisplay() {
  // Without a display (services, test runs) Qt would abort: windows then
  // live on the offscreen platform. A program started from a command line
  // still ends in words (AnswerCommandLine), which the first look tells it.
  if (!DisplayGivenAtStart() && !getenv("QT_QPA_PLATFORM") && !getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}

void RunOnGuiThread(const std::function<void()>& fn) {
  if (IsGuiThread()) {
    fn();
    return;
  }
  QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::BlockingQueuedConnection);
}

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  UseOffscreenWithoutDisplay();
  // The program's own name: the window system names its windows' class
  // after it (WM_CLASS), and desktops match their entries and icons by it.
  static int argc = 1;
  static std::string name = program_invocation_short_name && *program_invocation_short_name
                                ? program_invocation_short_name
                                : "suite";
  static char* argv[] = {&name[0], nullptr};
  new QApplication(argc, argv);
  UseSystemDisabledText();
  WatchHeldKeys();
}

}  // namespace afxq

UINT RegisterWindowMessage(LPCSTR lpString) {
  static std::mutex m;
  static std::map<std::string, UINT> names;
  std::lock_guard<std::mutex> lock(m);
  std::string key = lpString ? lpString : "";
  for (auto& c : key) c = (char)toupper((unsigned char)c);
  auto it = names.find(key);
  if (it != names.end()) return it->second;
  UINT id = 0xC000 + (UINT)names.size();
  names[key] = id;
  return id;
}

// ---------------------------------------------------------------------------
// SendMessage

namespace {
thread_local MSG t_currentMsg;
thread_local HWND t_serving = nullptr;
thread_local qint64 t_passStart = -1;  // when the outermost message being handled came in (PaintClock)

QElapsedTimer& PaintClock() {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  return clock;
}
}

namespace afxq {
HWND ServingWindow() { return t_serving; }
ServingScope::ServingScope(HWND h) : saved(t_serving) { t_serving = h; }
ServingScope::~ServingScope() { t_serving = saved; }
}  // namespace afxq

LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (afxipc::IsProxy(hWnd)) return afxipc::Send(hWnd, Msg, wParam, lParam);
  if (!IsGuiThread()) {
    LRESULT r = 0;
    RunOnGuiThread([&] { r = ::SendMessage(hWnd, Msg, wParam, lParam); });
    return r;
  }
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w || !w->wnd) return 0;
  MSG saved = t_currentMsg;
  t_currentMsg.hwnd = hWnd;
  t_currentMsg.message = Msg;
  t_currentMsg.wParam = wParam;
  t_currentMsg.lParam = lParam;
  w->lastMsg = t_currentMsg;
  // Whether the default processing ran is asked of the outermost message a
  // window is handling (an input event goes on to the widget only when it
  // did): messages a handler sends to its own window (a list's LVM_ calls
  // while it handles a click) keep their default processing to themselves.
  static thread_local std::vector<HWND> t_sending;
  const bool nested = std::find(t_sending.begin(), t_sending.end(), hWnd) != t_sending.end();
  const bool defBefore = w->defCalled;
  const bool outermost = t_sending.empty();
  if (outermost) {
    t_passStart = PaintClock().elapsed();
    NoteDelivered(t_currentMsg);
  }
  t_sending.push_back(hWnd);
  ServingScope serving(hWnd);
  LRESULT r = 0;
  try {
    r = AfxWndAccess::WndProc(w->wnd, Msg, wParam, lParam);
  } catch (CException* e) {
    // An exception a message handler lets through stops at the message:
    // the user is told and the program goes on, as the framework does.
    // Once the program is ending (its main window gone, for instance after
    // a lost database link it told of) nothing more is shown.
    if (!QuitPending()) e->ReportError(MB_ICONSTOP);
    e->Delete();
  }
  t_sending.pop_back();
  if (outermost) t_passStart = -1;
  if (nested)
    if (CWnd::Impl* still = ImplOf(hWnd)) still->defCalled = defBefore;
  t_currentMsg = saved;
  return r;
}

// ---------------------------------------------------------------------------
// Window classes

namespace {
struct ClassInfo {
  AFX_WNDCLASS_FACTORY factory = nullptr;
  HBRUSH background = nullptr;
  HCURSOR cursor = nullptr;
  UINT style = 0;
};
std::map<std::string, ClassInfo>& Classes() {
  static std::map<std::string, ClassInfo> m;
  return m;
}
std::string Upper(const char* s) {
  std::string r = s ? s : "";
  for (auto& c : r) c = (char)toupper((unsigned char)c);
  return r;
}
// Standard class names in their canonical spelling.
std::string CanonicalClass(LPCTSTR name) {
  static const char* const kStd[] = {"Button", "Edit", "Static", "ListBox", "ComboBox", "ScrollBar",
                                     "SysListView32", "SysTreeView32", "msctls_progress32", "msctls_updown32",
                                     "msctls_trackbar32", "SysDateTimePick32", "SysMonthCal32",
                                     "SysTabControl32", "SysIPAddress32", "msctls_statusbar32",
                                     "ToolbarWindow32", "ComboBoxEx32", "#32770"};
  if (!name) return "AfxWnd";
  if (IS_INTRESOURCE(name)) {
    // Class atoms of the predefined classes (0x0080 Button ... 0x0085 ComboBox).
    switch ((UINT)(ULONG_PTR)name) {
      case 0x80: return "Button";
      case 0x81: return "Edit";
      case 0x82: return "Static";
      case 0x83: return "ListBox";
      case 0x84: return "ScrollBar";
      case 0x85: return "ComboBox";
      default: return "AfxWnd";
    }
  }
  std::string u = Upper(name);
  for (const char* s : kStd)
    if (Upper(s) == u) return s;
  return name;
}
}  // namespace

BOOL PASCAL CWnd::RegisterWindowClass(LPCTSTR lpszClassName, AFX_WNDCLASS_FACTORY pfnFactory) {
  if (!lpszClassName || !*lpszClassName) return FALSE;
  Classes()[Upper(lpszClassName)].factory = pfnFactory;
  return TRUE;
}

namespace afxq {
CWnd* NewWindowObject(const std::string& cls) {
  auto it = Classes().find(Upper(cls.c_str()));
  if (it != Classes().end() && it->second.factory) return it->second.factory();
  return NewControlObject(CanonicalClass(cls.c_str()));
}
}  // namespace afxq

BOOL PASCAL CWnd::IsWindowClassRegistered(LPCTSTR lpszClassName) {
  return Classes().count(Upper(lpszClassName)) != 0;
}

BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass) {
  if (!lpWndClass || !lpWndClass->lpszClassName) return FALSE;
  ClassInfo& ci = Classes()[Upper(lpWndClass->lpszClassName)];
  ci.background = lpWndClass->hbrBackground;
  ci.cursor = lpWndClass->hCursor;
  ci.style = lpWndClass->style;
  return TRUE;
}

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  static std::mutex m;
  static std::set<std::string> names;
  char buf[96];
  snprintf(buf, sizeof buf, "Afx:%x:%lx:%lx:%lx", nClassStyle, (unsigned long)(uintptr_t)hCursor,
           (unsigned long)(uintptr_t)hbrBackground, (unsigned long)(uintptr_t)hIcon);
  std::lock_guard<std::mutex> lock(m);
  auto it = names.insert(buf).first;
  ClassInfo& ci = Classes()[Upper(buf)];
  ci.background = hbrBackground;
  ci.cursor = hCursor;
  ci.style = nClassStyle;
  return it->c_str();
}

// ---------------------------------------------------------------------------
// The event bridge: Qt events of a window's widget become messages.

namespace afxq {

UINT VirtualKeyFromQt(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return (UINT)key;
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (UINT)key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Period: return VK_DECIMAL;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    default: return 0;
  }
}

int QtKeyFromVirtual(UINT vk) {
  for (int k : {Qt::Key_Backspace, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space, Qt::Key_PageUp,
                Qt::Key_PageDown, Qt::Key_End, Qt::Key_Home, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt})
    if (VirtualKeyFromQt(k) == vk) return k;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return (int)vk;
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (int)(vk - VK_F1);
  return 0;
}

static WPARAM MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM k = 0;
  if (b & Qt::LeftButton) k |= MK_LBUTTON;
  if (b & Qt::RightButton) k |= MK_RBUTTON;
  if (b & Qt::MiddleButton) k |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) k |= MK_SHIFT;
  if (m & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

void PaintNow(CWnd::Impl* w);

// The window that takes files dropped on hWnd: the nearest window, from
// hWnd up through its parents, registered with DragAcceptFiles.
static HWND DropTarget(HWND hWnd) {
  for (HWND h = hWnd; h;) {
    CWnd::Impl* w = ImplOf(h);
    if (!w) return nullptr;
    if (w->exStyle & WS_EX_ACCEPTFILES) return h;
    if (!(w->style & WS_CHILD)) return nullptr;
    h = w->parent;
  }
  return nullptr;
}

static HDROP MakeDropBlock(const std::vector<std::string>& names, POINT pt) {
  size_t bytes = sizeof(DROPFILES) + 1;
  for (const auto& n : names) bytes += n.size() + 1;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!h) return nullptr;
  auto* p = static_cast<char*>(::GlobalLock(h));
  auto* df = reinterpret_cast<DROPFILES*>(p);
  df->pFiles = sizeof(DROPFILES);
  df->pt = pt;
  df->fNC = FALSE;
  df->fWide = FALSE;
  char* q = p + sizeof(DROPFILES);
  for (const auto& n : names) {
    memcpy(q, n.c_str(), n.size() + 1);
    q += n.size() + 1;
  }
  *q = 0;
  ::GlobalUnlock(h);
  return (HDROP)h;
}

class EventBridge : public QObject {
 public:
  explicit EventBridge(CWnd::Impl* w) : m_w(w) {}
  CWnd::Impl* m_w;

  // Whether a press in the window may change its frame's active view: the
  // window is a document view or lies inside one, in a frame of its own
  // document (one of several a program keeps). The application's main
  // window keeps the view it started with active, which its commands are
  // routed through.
  static bool InView(HWND h) {
    for (; h; h = (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
      auto* view = dynamic_cast<CView*>(CWnd::FromHandlePermanent(h));
      if (!view) continue;
      CWinApp* app = AfxGetApp();
      CWnd* top = CWnd::FromHandlePermanent(::GetAncestor(h, GA_ROOT));
      return !(app && app->m_pMainWnd && app->m_pMainWnd == top);
    }
    return false;
  }

  // Sends a translated message; returns true when the window's own code
  // handled it (DefWindowProc was not reached).
  bool Translate(UINT msg, WPARAM wp, LPARAM lp) {
    if (!m_w || !ImplOf(m_w->Handle())) return false;
    HWND h = m_w->Handle();
    bool saved = m_w->defCalled;
    m_w->defCalled = false;
    ::SendMessage(h, msg, wp, lp);
    CWnd::Impl* w = ImplOf(h);
    if (!w) return true;
    bool handled = !w->defCalled;
    w->defCalled = saved;
    return handled;
  }

  // A message of this window, as the queue carries it.
  MSG Message(UINT msg, WPARAM wp, LPARAM lp) {
    MSG m = {};
    m.hwnd = m_w->Handle();
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = GetTickCount();
    return m;
  }

  // Runs PreTranslateMessage from the window up to its top-level window
  // (not for a held event that DispatchMessage delivers: its caller did).
  bool m_dispatchOnly = false;
  bool PreTranslate(UINT msg, WPARAM wp, LPARAM lp, QObject* obj = nullptr, QEvent* e = nullptr) {
    if (m_dispatchOnly) return false;
    MSG m = Message(msg, wp, lp);
    ServingScope serving(m.hwnd);
    // The event stands for this message while the chain looks at it.
    PreTranslating current;
    current.msg = m;
    current.target = obj;
    current.event = e;
    PreTranslating* outer = CurrentPreTranslate();
    CurrentPreTranslate() = e ? &current : nullptr;
    struct Restore {
      PreTranslating* outer;
      ~Restore() { CurrentPreTranslate() = outer; }
    } restore{outer};
    for (HWND h = m.hwnd; h;) {
      CWnd::Impl* w = ImplOf(h);
      if (!w || !w->wnd) break;
      if (w->wnd->PreTranslateMessage(&m) || current.dispatched) return true;
      if (!(w->style & WS_CHILD)) break;
      h = w->parent;
    }
    // The application object sees input after the window tree (its own
    // PreTranslateMessage: program-wide keys).
    if (CWinThread* thread = AfxGetThread()) {
      if (ImplOf(m.hwnd) && thread->PreTranslateMessage(&m)) return true;
    }
    return current.dispatched;
  }

  // A key's WM_KEYDOWN (vk, when it has one) and its characters. The
  // characters wait in the queue while the key is handled, and each while
  // the one before it is, so that a handler can take the trail byte of a
  // double-byte character with PeekMessage. True when the window's own code
  // handled them (the Qt widget then does not see the key).
  bool KeyMessages(UINT vk, UINT msg, const std::string& bytes, LPARAM lp, QObject* obj = nullptr, QEvent* e = nullptr) {
    HWND h = m_w->Handle();
    QPointer<QWidget> before = QApplication::focusWidget();
    std::vector<unsigned long long> chars;
    for (unsigned char c : bytes) chars.push_back(QueueInput(Message(WM_CHAR, c, lp)));
    struct Leftovers {
      std::vector<unsigned long long>& chars;
      ~Leftovers() {
        for (unsigned long long serial : chars) TakeQueuedInput(serial, nullptr);
      }
    } leftovers{chars};
    bool handled = false;
    if (vk) {
      if (PreTranslate(msg, vk, lp, obj, e)) return true;
      handled = Translate(msg, vk, lp);
      if (!ImplOf(h)) return true;
    }
    bool anyHandled = false;
    for (unsigned long long serial : chars) {
      MSG m;
      if (!TakeQueuedInput(serial, &m)) continue;  // taken by a handler
      // Characters of a key go with its key message; those of an input
      // method's text stand for the text.
      if (PreTranslate(WM_CHAR, m.wParam, lp, vk ? nullptr : obj, vk ? nullptr : e)) return true;
      bool took = Translate(WM_CHAR, m.wParam, lp);
      if (!ImplOf(h)) return true;
      if (!took && HandOnToNewFocus(before, e)) return true;
      anyHandled |= took;
    }
    return handled || anyHandled;
  }

  // Typing that opens an editor inside the window (a grid's cell editor)
  // goes on in that editor: when the window left a character to its default
  // handling and the keyboard moved meanwhile to a widget inside it, that
  // widget gets the key, or the input method's text and composition, whole,
  // as if it had had the keyboard from the start. The rest of the event's
  // characters are not the window's any more.
  bool HandOnToNewFocus(QWidget* before, QEvent* e) {
    if (!e || !m_w || !m_w->widget) return false;
    QWidget* now = QApplication::focusWidget();
    if (!now || now == before || now == m_w->widget.data() || !m_w->widget->isAncestorOf(now)) return false;
    std::unique_ptr<QEvent> copy(e->clone());
    QCoreApplication::sendEvent(now, copy.get());
    return true;
  }

  // An input method's composition on a window that paints itself, told as
  // Windows tells it: WM_IME_STARTCOMPOSITION when a pre-edit begins,
  // WM_IME_COMPOSITION (the composition's first character, GCS_COMPSTR) as
  // it changes, the committed text as characters, WM_IME_ENDCOMPOSITION when
  // it ends. A window that opens an editor on these gets the composition
  // handed on; one that leaves them to the default handling sees the
  // pre-edit shown over it where it asks (WM_IME_REQUEST).
  bool m_composing = false;
  QPointer<QLabel> m_preedit;
  // The window inside this one that was given the focus during a
  // composition, and shows it.
  QWidget* HandedTo() const {
    QWidget* p = PendingFocus();
    return p && m_w && m_w->widget && p != m_w->widget.data() && m_w->widget->isAncestorOf(p) ? p : nullptr;
  }
  // Gives the waiting focus: at once, or (when the composition ends) once the
  // input method has finished with its event.
  void GiveHandedFocus(bool now) {
    QPointer<QWidget> to = HandedTo();
    if (!to) return;
    auto give = [to] {
      if (!to || PendingFocus() != to) return;
      PendingFocus() = nullptr;
      to->setFocus(Qt::OtherFocusReason);
    };
    if (now) give();
    else QTimer::singleShot(0, to, give);
  }
  bool HandOn(QWidget* to, QEvent* e) {
    std::unique_ptr<QEvent> copy(e->clone());
    QCoreApplication::sendEvent(to, copy.get());
    return true;
  }
  bool Composition(QObject* obj, QInputMethodEvent* ie) {
    HWND h = m_w->Handle();
    const QString pre = ie->preeditString();
    if (QWidget* to = HandedTo()) {
      HandOn(to, ie);
      if (pre.isEmpty()) GiveHandedFocus(false);
      return true;
    }
    QPointer<QWidget> before = QApplication::focusWidget();
    if (!pre.isEmpty()) {
      // While the window hears of the composition, focus it gives to a
      // window inside it waits.
      struct Composing {
        QPointer<QWidget> saved;
        Composing(QWidget* w) : saved(ComposingWidget()) { ComposingWidget() = w; }
        ~Composing() { ComposingWidget() = saved; }
      } composing(m_w->widget.data());
      if (!m_composing) {
        m_composing = true;
        Translate(WM_IME_STARTCOMPOSITION, 0, 0);
        if (!ImplOf(h)) return true;
      }
      if (!HandedTo() && !HandOnToNewFocus(before, ie)) {
        std::string first = AS(pre.left(pre[0].isHighSurrogate() ? 2 : 1));
        WPARAM ch = first.size() >= 2 ? (((unsigned char)first[0] << 8) | (unsigned char)first[1])
                                      : (first.empty() ? 0 : (unsigned char)first[0]);
        Translate(WM_IME_COMPOSITION, ch, GCS_COMPSTR);
        if (!ImplOf(h)) return true;
      }
      if (QWidget* to = HandedTo()) {
        EndComposition(false);
        return HandOn(to, ie);
      }
      if (QApplication::focusWidget() != before) return EndComposition(false);
    }
    if (!ie->commitString().isEmpty()) {
      std::string bytes = AS(ie->commitString());
      if (!Hold(obj, ie, WM_CHAR, (unsigned char)bytes[0], 1)) {
        KeyMessages(0, 0, bytes, 1, obj, ie);
        if (!ImplOf(h)) return true;
        if (QApplication::focusWidget() != before) return EndComposition(false);
      }
    }
    if (pre.isEmpty()) return m_composing ? EndComposition(true) : true;
    ShowPreedit(pre);
    return true;
  }
  bool EndComposition(bool tell) {
    m_composing = false;
    if (m_preedit) m_preedit->hide();
    if (tell && m_w && ImplOf(m_w->Handle())) Translate(WM_IME_ENDCOMPOSITION, 0, 0);
    return true;
  }
  // The default composition window: the pre-edit, underlined, at the place
  // the window gives for it (its top left corner otherwise).
  void ShowPreedit(const QString& pre) {
    QWidget* host = m_w->widget.data();
    if (!m_preedit) {
      m_preedit = new QLabel(host);
      m_preedit->setAutoFillBackground(true);
      m_preedit->setAttribute(Qt::WA_TransparentForMouseEvents);
      QFont f = host->font();
      f.setUnderline(true);
      m_preedit->setFont(f);
    }
    QRect at = host->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    m_preedit->setText(pre);
    m_preedit->adjustSize();
    m_preedit->move(at.isValid() ? at.topLeft() : QPoint(0, 0));
    m_preedit->show();
    m_preedit->raise();
  }

  LPARAM PointParam(QObject* obj, const QPointF& p) {
    QPoint pt = p.toPoint();
    if (obj != m_w->widget.data()) {
      if (auto* qw = qobject_cast<QWidget*>(obj)) pt = qw->mapTo(m_w->widget.data(), pt);
    }
    pt.ry() -= afxq::ClientTop(m_w->widget.data());  // below a dialog's menu bar
    return MAKELPARAM((WORD)(short)pt.x(), (WORD)(short)pt.y());
  }

  // While a PeekMessage or GetMessage collects, input becomes a message in
  // the queue (the event is kept and delivered when the message is
  // dispatched); returns true when the event was taken.
  bool Hold(QObject* obj, QEvent* e, UINT msg, WPARAM wp, LPARAM lp) {
    if (m_redelivery || !Collecting()) return false;
    HoldInput(Message(msg, wp, lp), obj, e);
    return true;
  }
  bool m_redelivery = false;
  // The focus went to a popup of the window's own widget (its drop-down).
  bool m_focusInOwnPopup = false;
  static bool FocusInOwnPopup(CWnd::Impl* w) {
    QWidget* now = QApplication::focusWidget();
    if (!now || !w->widget || !(now->window()->windowType() == Qt::Popup)) return false;
    for (QWidget* p = now; p; p = p->parentWidget())
      if (p == w->widget.data()) return true;
    return false;
  }

  bool eventFilter(QObject* obj, QEvent* e) override {
    if (!m_w || !ImplOf(m_w->Handle()) || !m_w->widget) return false;
    bool dispatchOnly = false;
    bool redelivery = IsRedelivery(e, &dispatchOnly);
    bool savedRedelivery = m_redelivery, savedOnly = m_dispatchOnly;
    m_redelivery = redelivery;
    m_dispatchOnly = redelivery && dispatchOnly;
    bool r = Filter(obj, e);
    m_redelivery = savedRedelivery;
    m_dispatchOnly = savedOnly;
    return r;
  }

  static bool IsInput(QEvent::Type t) {
    switch (t) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::InputMethod:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return true;
      default:
        return false;
    }
  }

  bool Filter(QObject* obj, QEvent* e) {
    CWnd::Impl* w = m_w;
    // A disabled window and the windows inside it get no input.
    if (IsInput(e->type()) && !EnabledInTree(w->Handle())) return true;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        UINT base = 0;
        if (me->button() == Qt::LeftButton) base = WM_LBUTTONDOWN;
        else if (me->button() == Qt::RightButton) base = WM_RBUTTONDOWN;
        else if (me->button() == Qt::MiddleButton) base = WM_MBUTTONDOWN;
        if (!base) return false;
        UINT msg = base + (e->type() == QEvent::MouseButtonRelease ? 1 : e->type() == QEvent::MouseButtonDblClick ? 2 : 0);
        WPARAM keys = MouseKeys(me->buttons(), me->modifiers());
        LPARAM lp = PointParam(obj, me->position());
        if (Hold(obj, e, msg, keys, lp)) return true;
        if (PreTranslate(msg, keys, lp)) return true;
        // A press first asks the window (and through its default handling
        // each parent) whether it activates: a view becomes its frame's
        // active view this way.
        if (msg != WM_LBUTTONUP && msg != WM_RBUTTONUP && msg != WM_MBUTTONUP && InView(w->Handle())) {
          HWND hWnd = w->Handle();
          HWND hTop = ::GetAncestor(hWnd, GA_ROOT);
          ::SendMessage(hWnd, WM_MOUSEACTIVATE, (WPARAM)hTop, MAKELPARAM(HTCLIENT, base));
          if (!ImplOf(hWnd)) return true;
        }
        bool handled = Translate(msg, keys, lp);
        if (msg == WM_RBUTTONUP && ImplOf(w->Handle())) {
          QPoint g = me->globalPosition().toPoint();
          Translate(WM_CONTEXTMENU, (WPARAM)w->Handle(), MAKELPARAM((WORD)(short)g.x(), (WORD)(short)g.y()));
        }
        return handled;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* de = static_cast<QDropEvent*>(e);
        if (de->mimeData() && de->mimeData()->hasUrls() && DropTarget(w->Handle())) {
          de->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(e);
        HWND target = DropTarget(w->Handle());
        if (!target || !de->mimeData() || !de->mimeData()->hasUrls()) return false;
        std::vector<std::string> names;
        for (const QUrl& u : de->mimeData()->urls())
          if (u.isLocalFile()) names.push_back(win::ToWindowsPath(u.toLocalFile().toStdString()));
        if (names.empty()) return false;
        QPoint pt = de->position().toPoint();
        if (obj != w->widget.data())
          if (auto* qw = qobject_cast<QWidget*>(obj)) pt = qw->mapTo(w->widget.data(), pt);
        POINT cp = {pt.x(), pt.y()};
        if (target != w->Handle()) {
          ::ClientToScreen(w->Handle(), &cp);
          ::ScreenToClient(target, &cp);
        }
        HDROP hDrop = MakeDropBlock(names, cp);
        de->acceptProposedAction();
        if (hDrop) ::SendMessage(target, WM_DROPFILES, (WPARAM)hDrop, 0);
        return true;
      }
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        WPARAM keys = MouseKeys(me->buttons(), me->modifiers());
        LPARAM lp = PointParam(obj, me->position());
        if (Hold(obj, e, WM_MOUSEMOVE, keys, lp)) return true;
        if (PreTranslate(WM_MOUSEMOVE, keys, lp)) return true;
        return Translate(WM_MOUSEMOVE, keys, lp);
      }
      case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        int delta = we->angleDelta().y();
        QPoint g = we->globalPosition().toPoint();
        WPARAM wp = MAKEWPARAM((WORD)MouseKeys(we->buttons(), we->modifiers()), (WORD)(short)delta);
        LPARAM lp = MAKELPARAM((WORD)(short)g.x(), (WORD)(short)g.y());
        if (Hold(obj, e, WM_MOUSEWHEEL, wp, lp)) return true;
        if (PreTranslate(WM_MOUSEWHEEL, wp, lp)) return true;
        return Translate(WM_MOUSEWHEEL, wp, lp);
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        // A key pressed past a composition this window handed on: the window
        // it went to takes the keyboard now, with the key. Keys let go while
        // the composition goes on (the input method takes only presses) go
        // there too, and leave it going on.
        if (QWidget* to = HandedTo()) {
          if (e->type() == QEvent::KeyPress) GiveHandedFocus(true);
          return HandOn(to, e);
        }
        auto* ke = static_cast<QKeyEvent*>(e);
        UINT vk = VirtualKeyFromQt(ke->key());
        bool down = e->type() == QEvent::KeyPress;
        bool alt = ke->modifiers() & Qt::AltModifier;
        UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        LPARAM lp = 1 | (down ? 0 : (LPARAM)0xC0000000);
        // Characters as the window would get them: code page 932 bytes, a
        // double-byte character as two WM_CHAR (lead byte first).
        std::string bytes;
        if (down && !alt) {
          QString t = ke->text();
          if (!t.isEmpty() && (t[0].unicode() >= 0x20 || t[0] == QChar('\r') || t[0] == QChar('\b') ||
                               t[0] == QChar('\t') || t[0] == QChar(0x1b) || ke->modifiers() & Qt::ControlModifier))
            bytes = AS(t);
        }
        if ((vk || !bytes.empty()) && Hold(obj, e, vk ? msg : WM_CHAR, vk ? vk : (unsigned char)bytes[0], lp))
          return true;
        g_shiftDown = ke->modifiers() & Qt::ShiftModifier;
        g_ctrlDown = ke->modifiers() & Qt::ControlModifier;
        g_altDown = alt;
        if (!vk && bytes.empty()) return false;
        return KeyMessages(vk, msg, bytes, lp, obj, e);
      }
      case QEvent::InputMethod: {
        // Text an input method commits arrives as characters too.
        auto* ie = static_cast<QInputMethodEvent*>(e);
        if (PaintsItself(w)) return Composition(obj, ie);
        if (ie->commitString().isEmpty()) return false;
        std::string bytes = AS(ie->commitString());
        if (Hold(obj, e, WM_CHAR, (unsigned char)bytes[0], 1)) return true;
        return KeyMessages(0, 0, bytes, 1, obj, e);
      }
      // A popup (a combo box's drop-down list, a menu) takes Qt's focus
      // for as long as it is open; the window keeps the focus, as a Windows
      // drop-down or menu leaves it, so that a cell editor that ends on
      // losing the focus stays open while its list is.
      case QEvent::FocusIn:
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason || m_focusInOwnPopup) {
          m_focusInOwnPopup = false;
          return false;
        }
        Translate(WM_SETFOCUS, 0, 0);
        return false;
      case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
        // The keyboard went elsewhere: a focus waiting for a composition's
        // end is not given any more.
        if (HandedTo()) PendingFocus() = nullptr;
        if (FocusInOwnPopup(w)) {
          m_focusInOwnPopup = true;
          return false;
        }
        Translate(WM_KILLFOCUS, 0, 0);
        return false;
      case QEvent::Resize: {
        if (obj != w->widget.data()) return false;
        LayoutScrollBars(w);
        QSize s = ClientSizeOf(w);
        if (w->control) w->control->Refit(w);
        Translate(WM_SIZE, SIZE_RESTORED, MAKELPARAM(s.width(), s.height()));
        return false;
      }
      case QEvent::Move: {
        if (obj != w->widget.data()) return false;
        QPoint p = w->widget->pos();
        Translate(WM_MOVE, 0, MAKELPARAM((WORD)(short)p.x(), (WORD)(short)p.y()));
        return false;
      }
      case QEvent::Show:
        if (obj == w->widget.data()) Translate(WM_SHOWWINDOW, TRUE, 0);
        return false;
      case QEvent::Hide:
        if (obj == w->widget.data() && w->Handle() != g_hidingNow) Translate(WM_SHOWWINDOW, FALSE, 0);
        return false;
      case QEvent::Close:
        if (obj == w->widget.data()) {
          // The window's WM_CLOSE decides (DefWindowProc destroys it).
          Translate(WM_CLOSE, 0, 0);
          e->ignore();
          return true;
        }
        return false;
      case QEvent::ContextMenu:
        return false;  // sent from the right-button release above
      default:
        return false;
    }
  }
};

// Qt carries the focused widget's input-method answers (the place of the
// composition, beside which the candidates stand) into its window by an
// offset it takes when the widget gets the keyboard or moves itself. When a
// window around it moves instead (a page laid out anew under a grid that
// has the keyboard), that offset goes stale and the candidates stand away
// from the text: this filter gives Qt the offset again whenever a window
// holding the focused widget moves.
class ImePlaceFollower : public QObject {
 public:
  static void Install() {
    static ImePlaceFollower* follower = nullptr;
    if (!follower && QCoreApplication::instance()) {
      follower = new ImePlaceFollower;
      QCoreApplication::instance()->installEventFilter(follower);
    }
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Move || !o->isWidgetType()) return false;
    auto* moved = static_cast<QWidget*>(o);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus == moved || moved->isWindow() || !moved->isAncestorOf(focus)) return false;
    QPoint at = focus->mapTo(focus->window(), QPoint(0, 0));
    QInputMethod* im = QGuiApplication::inputMethod();
    QTransform place = QTransform::fromTranslate(at.x(), at.y());
    if (im->inputItemTransform() != place) {
      im->setInputItemTransform(place);
      im->setInputItemRectangle(focus->rect());
      im->update(Qt::ImCursorRectangle);
    }
    return false;
  }
};

// Widget of windows that paint themselves: blits the window's surface,
// which WM_PAINT fills.
class GenericWidget : public QWidget {
 public:
  GenericWidget(CWnd::Impl* w, QWidget* parent) : QWidget(parent), m_w(w) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // As on Windows, an input method composes in any window with the
    // keyboard; the window hears of it through the WM_IME_ messages.
    setAttribute(Qt::WA_InputMethodEnabled);
    ImePlaceFollower::Install();
  }
  CWnd::Impl* m_w;
  bool invalid = true;

  // What the input method asks of the window: enabled, and the place of
  // the composition (its candidate list stands beside it), which the window
  // gives to WM_IME_REQUEST; no surrounding text.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    // A composition handed to a window inside this one: that window answers.
    if (QWidget* to = PendingFocus(); to && to != this && isAncestorOf(to)) {
      QVariant v = to->inputMethodQuery(query);
      if (query == Qt::ImCursorRectangle) return QRect(to->mapTo(this, v.toRect().topLeft()), v.toRect().size());
      return v;
    }
    switch (query) {
      case Qt::ImEnabled:
        return true;
      case Qt::ImCursorRectangle: {
        HWND h = m_w ? m_w->Handle() : nullptr;
        COMPOSITIONFORM form = {};
        if (h && ImplOf(h) && ::SendMessage(h, WM_IME_REQUEST, IMR_COMPOSITIONWINDOW, (LPARAM)&form)) {
          if (form.dwStyle & CFS_RECT)
            return QRect(form.rcArea.left, form.rcArea.top, form.rcArea.right - form.rcArea.left,
                         form.rcArea.bottom - form.rcArea.top);
          return QRect(form.ptCurrentPos.x, form.ptCurrentPos.y, 1, fontMetrics().height());
        }
        return QRect(0, 0, 1, fontMetrics().height());
      }
      case Qt::ImFont:
        return font();
      case Qt::ImCursorPosition:
      case Qt::ImAnchorPosition:
        return 0;
      case Qt::ImSurroundingText:
      case Qt::ImCurrentSelection:
        return QString();
      case Qt::ImHints:
        return (int)Qt::ImhNone;
      default:
        return QWidget::inputMethodQuery(query);
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!m_w || !ImplOf(m_w->Handle())) return;
    PaintScope painting;
    PaintNow(m_w);
    if (!m_w || !ImplOf(m_w->Handle())) return;
    QPainter p(this);
    p.drawImage(0, 0, m_w->surface);
  }
  void resizeEvent(QResizeEvent* e) override {
    invalid = true;
    QWidget::resizeEvent(e);
  }
};

static GenericWidget* Generic(CWnd::Impl* w) { return dynamic_cast<GenericWidget*>(w->widget.data()); }

bool PaintsItself(CWnd::Impl* w) { return w && Generic(w) != nullptr; }

QPointer<QWidget>& ComposingWidget() {
  static QPointer<QWidget> w;
  return w;
}

QPointer<QWidget>& PendingFocus() {
  static QPointer<QWidget> w;
  return w;
}

int& PaintDepth() {
  static int depth = 0;
  return depth;
}

void MarkInvalid(CWnd::Impl* w) {
  if (GenericWidget* g = Generic(w)) g->invalid = true;
}

void MarkValid(CWnd::Impl* w) {
  if (GenericWidget* g = Generic(w)) g->invalid = false;
}

// Fills the surface through WM_ERASEBKGND/WM_PAINT when the window was
// invalidated or resized.
void PaintNow(CWnd::Impl* w) {
  GenericWidget* g = Generic(w);
  if (!g) return;
  QSize sz = g->size();
  if (w->surface.size() != sz) {
    QImage img(sz.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(QColor(GetSysColor(w->isDialog ? COLOR_3DFACE : COLOR_WINDOW)));
    QPainter p(&img);
    if (!w->surface.isNull()) p.drawImage(0, 0, w->surface);
    p.end();
    w->surface = img;
    g->invalid = true;
  }
  if (!g->invalid || w->inPaint) return;
  g->invalid = false;
  w->inPaint = true;
  HWND h = w->Handle();
  ::SendMessage(h, WM_PAINT, 0, 0);
  if (CWnd::Impl* still = ImplOf(h)) still->inPaint = false;
}

QWidget* CreateGenericWidget(CWnd::Impl* w, QWidget* parent) { return new GenericWidget(w, parent); }

bool EnabledInTree(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  if (!w) return false;
  for (; w; w = (w->style & WS_CHILD) ? ImplOf(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return true;
}

}  // namespace afxq

namespace {

// The top-level widget of a Qt window; null for a window that is not a
// widget's. Asked for every key and pointer move: a widget window is found
// by its id, and only a window not found that way is looked for among all
// top-level widgets.
QWidget* TopOfWindow(QWindow* window) {
  if (window->handle()) {
    QWidget* w = QWidget::find(window->winId());
    if (w && w->windowHandle() == window) return w;
  }
  for (QWidget* t : QApplication::topLevelWidgets())
    if (t->windowHandle() == window) return t;
  return nullptr;
}

// True when the widget's window, or one it is inside, is disabled. A widget
// in a window of its own that has no handle (a Qt menu) is judged by that
// window, not by the one it belongs to.
bool InDisabledWindow(QWidget* target) {
  HWND h = afxq::HandleOfWidget(target);
  CWnd::Impl* w = afxq::ImplOf(h);
  if (!w || !w->widget || w->widget->window() != target->window()) return false;
  return !afxq::EnabledInTree(h);
}

// Input reaches a top-level window before Qt picks the widget under the
// pointer (and gives it the focus) or the one with the focus, and before
// Qt's shortcuts are matched: input meant for a widget inside a disabled
// window ends here, whether or not the widget has a handle of its own (a
// menu bar, a part of a control). A top-level window keeps its look while
// it is disabled, so Qt does not refuse its input by itself.
class DisabledInputGuard : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove:
        // A drag goes on to where the button was pressed.
        if (static_cast<QMouseEvent*>(e)->buttons() != Qt::NoButton) return false;
        [[fallthrough]];
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel: {
        if (!o->isWindowType()) return false;
        QWidget* top = TopOfWindow(static_cast<QWindow*>(o));
        if (!top) return false;
        QWidget* target = top->childAt(static_cast<QSinglePointEvent*>(e)->position().toPoint());
        return InDisabledWindow(target ? target : top);
      }
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::InputMethod: {
        QWidget* target = nullptr;
        if (o->isWidgetType()) {
          target = static_cast<QWidget*>(o);
        } else if (o->isWindowType()) {
          QWidget* top = TopOfWindow(static_cast<QWindow*>(o));
          if (!top) return false;
          target = top->focusWidget() ? top->focusWidget() : top;
        }
        if (!target || !InDisabledWindow(target)) return false;
        // Taken: no shortcut of the window fires for the key either.
        if (e->type() == QEvent::ShortcutOverride) e->accept();
        return true;
      }
      case QEvent::WindowActivate:
        if (o->isWidgetType()) PassActivation(static_cast<QWidget*>(o));
        return false;
      default:
        return false;
    }
  }

 private:
  // A disabled top-level window made active (the user clicked it) hands the
  // activation to the modal dialog in front of it, as on Windows.
  static void PassActivation(QWidget* top) {
    if (!top->isWindow()) return;
    CWnd::Impl* w = afxq::ImplOf(afxq::HandleOfWidget(top));
    if (!w || w->widget != top || (w->style & (WS_CHILD | WS_DISABLED)) != WS_DISABLED) return;
    HWND hModal = nullptr;
    for (QObject* c : top->children()) {
      if (!c->isWidgetType() || !static_cast<QWidget*>(c)->isWindow() || !static_cast<QWidget*>(c)->isVisible())
        continue;
      HWND h = afxq::HandleOfWidget(static_cast<QWidget*>(c));
      if (CWnd::Impl* owned = afxq::ImplOf(h); owned && owned->widget == c && owned->modalLoop) hModal = h;
    }
    if (!hModal) return;
    // Not while Qt is still making the activation it reports.
    QTimer::singleShot(0, QCoreApplication::instance(), [hModal] {
      if (::IsWindow(hModal) && ::IsWindowVisible(hModal)) ::SetActiveWindow(hModal);
    });
  }
};

void GuardDisabledInput() {
  static QPointer<QObject> guard;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || guard) return;
  guard = new DisabledInputGuard;
  guard->setParent(app);
  app->installEventFilter(guard);
}

}  // namespace

namespace {

std::vector<HWND> g_hidesPending;  // child windows hidden while a message was handled, still shown in Qt

// Makes the pending hides before Qt paints a top-level window.
class PendingHides : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (!g_hidesPending.empty() && e->type() == QEvent::UpdateRequest) afxq::FlushHides();
    return false;
  }
};

}  // namespace

namespace afxq {

bool DeferHide(CWnd::Impl* w) {
  if (!ServingWindow() || !(w->style & WS_CHILD) || !PaintsItself(w) || w->widget->isHidden()) return false;
  static QPointer<QObject> watcher;
  if (!watcher) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    watcher = new PendingHides;
    watcher->setParent(app);
    app->installEventFilter(watcher);
  }
  HWND h = w->Handle();
  if (std::find(g_hidesPending.begin(), g_hidesPending.end(), h) == g_hidesPending.end()) g_hidesPending.push_back(h);
  // Made at the latest when the loop next runs, even with nothing to paint.
  if (g_hidesPending.size() == 1) QTimer::singleShot(0, watcher, [] { FlushHides(); });
  return true;
}

bool HidePending(const CWnd::Impl* w) {
  if (g_hidesPending.empty() || (w->style & WS_VISIBLE)) return false;
  HWND h = const_cast<CWnd::Impl*>(w)->Handle();
  return std::find(g_hidesPending.begin(), g_hidesPending.end(), h) != g_hidesPending.end();
}

bool ResumeHidden(CWnd::Impl* w) {
  auto it = std::find(g_hidesPending.begin(), g_hidesPending.end(), w->Handle());
  if (it == g_hidesPending.end()) return false;
  g_hidesPending.erase(it);
  return !(w->style & WS_VISIBLE);
}

void FlushHides() {
  std::vector<HWND> pending;
  pending.swap(g_hidesPending);
  for (HWND h : pending) {
    CWnd::Impl* w = ImplOf(h);
    if (!w || !w->widget || (w->style & WS_VISIBLE)) continue;
    HWND saved = g_hidingNow;
    g_hidingNow = h;  // it was told when it was hidden
    w->widget->hide();
    g_hidingNow = saved;
    afxipc::Publish(h);
  }
}

void ApplyEnabled(CWnd::Impl* w) {
  QWidget* qw = w ? w->widget.data() : nullptr;
  if (!qw) return;
  bool on = !(w->style & WS_DISABLED);
  // A window that paints itself keeps its look and the look of what is
  // inside it, as on Windows (a frame under a modal dialog is not greyed):
  // its input is refused instead. Controls take Qt's disabled look.
  if (PaintsItself(w)) {
    if (!on) {
      GuardDisabledInput();
      if (qw->hasFocus()) qw->clearFocus();  // a disabled window cannot keep the focus
    }
    return;
  }
  qw->setEnabled(on);
  // Disabling a window leaves the windows it owns as they were.
  if (!on) {
    for (QWidget* child : qw->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isWindow()) continue;
      CWnd::Impl* owned = ImplOf(HandleOfWidget(child));
      if (!owned || !(owned->style & WS_DISABLED)) child->setEnabled(true);
    }
  }
}

void ApplyFont(CWnd::Impl* w) {
  if (!w || !w->widget) return;
  w->widget->setFont(FontFromHandle(w->font));
  if (w->control) w->control->Refit(w);
}

}  // namespace afxq

// ---------------------------------------------------------------------------
// Painting now

namespace {
// Qt's repaint of one window paints and flushes everything due in its
// top-level window. Within a frame's time of the last such paint of that
// top-level window, or of the start of the message being handled, UpdateWindow
// leaves the screen to the paint the loop makes next: a page whose controls
// each update themselves in turn while it is rebound is painted once, and a
// long operation that updates a window now and then is still shown at the
// frame rate.
constexpr qint64 kFrameMs = 20;
int g_updating = 0;  // UpdateWindow/RedrawWindow calls under way: inner ones leave Qt's paint to the outermost

bool MayPaintNow(QWidget* top) {
  static std::map<const QWidget*, std::pair<QPointer<QWidget>, qint64>> last;
  const qint64 now = PaintClock().elapsed();
  auto& entry = last[top];
  if (now - t_passStart < kFrameMs) return false;
  if (entry.first == top && now - entry.second < kFrameMs) return false;
  entry = {QPointer<QWidget>(top), now};
  if (last.size() > 64)  // forget windows that are gone
    for (auto it = last.begin(); it != last.end();) it = it->second.first ? std::next(it) : last.erase(it);
  return true;
}

void PaintDescendants(HWND hWnd) {
  for (HWND c : ChildrenOf(hWnd))
    if (CWnd::Impl* ci = ImplOf(c)) {
      PaintNow(ci);
      PaintDescendants(c);
    }
}
}  // namespace

BOOL UpdateWindow(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  ++g_updating;
  PaintNow(w);  // WM_PAINT now, as the window's code expects
  --g_updating;
  w = ImplOf(hWnd);
  QWidget* qw = w ? w->widget.data() : nullptr;
  if (!qw || !qw->isVisible()) return TRUE;
  // Inside another window's paint event Qt cannot paint now, and inside an
  // outer UpdateWindow the outer paint shows this one: the surface is shown
  // with the next paint.
  if (PaintDepth() > 0 || g_updating > 0 || !MayPaintNow(qw->window())) {
    qw->update();
  } else {
    FlushHides();
    qw->repaint();
  }
  return TRUE;
}
BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN, UINT flags) {
  if (flags & RDW_INVALIDATE) ::InvalidateRect(hWnd, lprcUpdate, (flags & RDW_ERASE) != 0);
  if (flags & RDW_VALIDATE) ::ValidateRect(hWnd, lprcUpdate);
  if (flags & RDW_ALLCHILDREN)
    for (HWND c : ChildrenOf(hWnd))
      ::RedrawWindow(c, nullptr, nullptr, flags & ~(UINT)(RDW_UPDATENOW | RDW_ERASENOW));
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // The window's WM_PAINT, then its children's; Qt's paint of the window
    // then shows them all at once.
    if (CWnd::Impl* w = ImplOf(hWnd)) {
      ++g_updating;
      PaintNow(w);
      if (flags & RDW_ALLCHILDREN) PaintDescendants(hWnd);
      --g_updating;
    }
    ::UpdateWindow(hWnd);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------
// Creation

namespace afxq {

BOOL CreateWindowFor(CWnd* pWnd, DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                     int cx, int cy, HWND parent, UINT id, LPVOID param, bool tempObject) {
  EnsureApplication();
  if (!pWnd || pWnd->m_hWnd) return FALSE;
  std::string cls = CanonicalClass(className);
  CWnd::Impl* parentImpl = ImplOf(parent);
  if ((style & WS_CHILD) && !parentImpl) return FALSE;

  auto* w = new CWnd::Impl;
  w->wnd = pWnd;
  w->tempObject = tempObject;
  w->className = cls;
  w->style = style;
  w->exStyle = exStyle;
  w->id = (style & WS_CHILD) ? id : 0;
  w->parent = (style & WS_CHILD) ? parent : nullptr;
  w->owner = (style & WS_CHILD) ? nullptr : parent;
  w->uiThread = UiThreadForNewWindow(parent);
  w->text = windowName ? windowName : "";
  auto ci = Classes().find(Upper(cls.c_str()));
  if (ci != Classes().end()) {
    w->background = ci->second.background;
    w->cursor = ci->second.cursor;
  }
  Live().insert(w);
  Order().push_back(w);
  LinkChild(w, HWND_BOTTOM);  // a new child goes below its siblings
  pWnd->m_hWnd = w->Handle();

  QWidget* parentWidget = nullptr;
  if (parentImpl) parentWidget = parentImpl->widget.data();
  QWidget* qw = CreateControlWidget(w, cls, (style & WS_CHILD) ? parentWidget : nullptr);
  if (!qw) qw = CreateGenericWidget(w, (style & WS_CHILD) ? parentWidget : nullptr);
  if (!(style & WS_CHILD)) {
    Qt::WindowFlags f = Qt::Window;
    if (parentWidget) {
      qw->setParent(parentWidget, Qt::Dialog);
      f = Qt::Dialog;
    }
    if (!(style & WS_CAPTION) && (style & WS_POPUP)) f |= Qt::FramelessWindowHint;
    if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    qw->setWindowFlags(f | (parentWidget ? Qt::Dialog : Qt::Window));
    qw->setWindowTitle(Q(w->text.c_str()));
  }
  qw->setProperty("afxImpl", QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(w)));
  w->widget = qw;
  w->bridge = new EventBridge(w);
  w->bridge->setParent(qw);
  qw->installEventFilter(w->bridge);
  if (auto* sa = qobject_cast<QAbstractScrollArea*>(qw)) sa->viewport()->installEventFilter(w->bridge);
  for (QWidget* child : qw->findChildren<QWidget*>()) child->installEventFilter(w->bridge);

  if (cx == CW_USEDEFAULT || x == CW_USEDEFAULT) {
    if (x == CW_USEDEFAULT) x = y = 100;
    if (cx == CW_USEDEFAULT || cx <= 0) { cx = 640; cy = 480; }
  }
  qw->setGeometry(x, y + afxq::ParentClientTop(qw), std::max(cx, 0), std::max(cy, 0));
  // A window owned by a disabled window stays usable, as on Windows (Qt
  // would disable it with its parent widget).
  if (style & WS_DISABLED) ApplyEnabled(w);
  else if (!(style & WS_CHILD)) qw->setEnabled(true);
  // Font: the parent's (dialogs pass theirs with WM_SETFONT), else the GUI font.
  w->font = parentImpl && parentImpl->font ? parentImpl->font : DefaultGuiFont();
  ApplyFont(w);
  if (w->control) {
    bool handled = false;
    w->control->Proc(w, WM_SETTEXT, 0, (LPARAM)w->text.c_str(), handled);
  }

  CREATESTRUCT cs = {};
  cs.lpCreateParams = param;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = cx;
  cs.cy = cy;
  cs.style = (LONG)style;
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  HWND h = w->Handle();
  // Bars named by the style are there from the start, as the frame is.
  if (style & (WS_HSCROLL | WS_VSCROLL)) SyncScrollBars(w, false);
  if (::SendMessage(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    if (ImplOf(h)) pWnd->DestroyWindow();
    return FALSE;
  }
  if (!ImplOf(h)) return FALSE;
  // A child made without WS_VISIBLE stays hidden when its parent is shown.
  if (style & WS_VISIBLE) qw->show();
  else if (style & WS_CHILD) qw->hide();
  afxipc::Publish(h);
  return TRUE;
}

}  // namespace afxq

// ---------------------------------------------------------------------------
// CCmdTarget and the message maps

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() {}
CCmdTarget::~CCmdTarget() {}

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

void CCmdTarget::BeginWaitCursor() { if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1); }
void CCmdTarget::EndWaitCursor() { if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1); }
void CCmdTarget::RestoreWaitCursor() { if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0); }

struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

namespace {
template <class R, class... A>
R (CCmdTarget::*CmdFn(AFX_PMSG p))(A...) {
  return AfxMemberCast<R (CCmdTarget::*)(A...)>(p);
}
template <class R, class... A>
R (CWnd::*WndFn(AFX_PMSG p))(A...) {
  return AfxMemberCast<R (CWnd::*)(A...)>(static_cast<AFX_PMSGW>(p));
}

const AFX_MSGMAP_ENTRY* FindCmdEntry(const AFX_MSGMAP_ENTRY* e, UINT nMsg, UINT nCode, UINT nID) {
  for (; e->nSig != AfxSig_end; ++e)
    if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
  return nullptr;
}

BOOL DispatchCmdMsg(CCmdTarget* t, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                    AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = t;
    pHandlerInfo->pmf = pfn;
    return TRUE;
  }
  switch (nSig) {
    case AfxSig_vv:
      (t->*CmdFn<void>(pfn))();
      return TRUE;
    case AfxSig_bv:
      return (t->*CmdFn<BOOL>(pfn))();
    case AfxSig_vw:
      (t->*CmdFn<void, UINT>(pfn))(nID);
      return TRUE;
    case AfxSig_bw:
      return (t->*CmdFn<BOOL, UINT>(pfn))(nID);
    case AfxSig_cmdui: {
      auto* ui = static_cast<CCmdUI*>(pExtra);
      BOOL bSaved = ui->m_bContinueRouting;
      ui->m_bContinueRouting = FALSE;
      (t->*CmdFn<void, CCmdUI*>(pfn))(ui);
      BOOL bResult = !ui->m_bContinueRouting;
      ui->m_bContinueRouting = bSaved;
      return bResult;
    }
    case AfxSig_vNMHDRpl: {
      auto* n = static_cast<AFX_NOTIFY*>(pExtra);
      (t->*CmdFn<void, NMHDR*, LRESULT*>(pfn))(n->pNMHDR, n->pResult);
      return TRUE;
    }
    case AfxSig_bNMHDRpl: {
      auto* n = static_cast<AFX_NOTIFY*>(pExtra);
      return (t->*CmdFn<BOOL, NMHDR*, LRESULT*>(pfn))(n->pNMHDR, n->pResult);
    }
    case AfxSig_vwNMHDRpl: {
      auto* n = static_cast<AFX_NOTIFY*>(pExtra);
      (t->*CmdFn<void, UINT, NMHDR*, LRESULT*>(pfn))(nID, n->pNMHDR, n->pResult);
      return TRUE;
    }
    case AfxSig_bwNMHDRpl: {
      auto* n = static_cast<AFX_NOTIFY*>(pExtra);
      return (t->*CmdFn<BOOL, UINT, NMHDR*, LRESULT*>(pfn))(nID, n->pNMHDR, n->pResult);
    }
    default:
      return FALSE;
  }
}
}  // namespace

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  UINT nMsg = 0;
  UINT code = (UINT)nCode;
  if (code != CN_UPDATE_COMMAND_UI) {
    nMsg = HIWORD(code);
    code = LOWORD(code);
  }
  if (nMsg == 0) nMsg = WM_COMMAND;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    if (const AFX_MSGMAP_ENTRY* e = FindCmdEntry(map->lpEntries, nMsg, code, nID)) {
      if (code == CN_UPDATE_COMMAND_UI && e->nSig != AfxSig_cmdui) continue;
      if (code != CN_UPDATE_COMMAND_UI && e->nSig == AfxSig_cmdui) continue;
      return DispatchCmdMsg(this, nID, (int)code, e->pfn, pExtra, e->nSig, pHandlerInfo);
    }
  }
  return FALSE;
}

// ---- CCmdUI

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(nullptr) {}

void CCmdUI::Enable(BOOL bOn) {
  m_bEnabled = bOn;
  m_bEnableChanged = TRUE;
  if (m_pMenu) m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
  if (m_pOther) m_pOther->EnableWindow(bOn);
}
void CCmdUI::SetCheck(int nCheck) {
  m_nCheck = nCheck;
  if (m_pMenu) m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
  if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, (WPARAM)nCheck);
}
void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }
void CCmdUI::SetText(LPCTSTR lpszText) {
  m_bTextSet = TRUE;
  m_strText = lpszText;
  if (m_pMenu) m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING, m_nID, lpszText);
  if (m_pOther) m_pOther->SetWindowText(lpszText);
}
BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  m_bEnableChanged = FALSE;
  BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    if (!bHandler) Enable(FALSE);
  }
  return bResult;
}

// ---------------------------------------------------------------------------
// CWnd

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() : m_hWnd(nullptr), m_hWndOwner(nullptr), m_nFlags(0), m_nModalResult(0) {}

CWnd::~CWnd() {
  CWnd::Impl* w = ImplOf(m_hWnd);
  if (w && w->wnd == this) DestroyWindow();
  // A framework object this window replaced keeps no pointer to us.
}

HWND CWnd::GetSafeHwnd() const { return this == nullptr ? nullptr : m_hWnd; }
CWnd::Impl* CWnd::GetImpl() const { return ImplOf(GetSafeHwnd()); }

void* AFXAPI AfxGetQWidget(HWND hWnd) { return WidgetOf(hWnd); }

CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (afxipc::IsProxy(hWnd)) return afxipc::ProxyWnd(hWnd);  // another process's window
  CWnd::Impl* w = ImplOf(hWnd);
  return w ? w->wnd : nullptr;
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  CWnd::Impl* w = ImplOf(hWnd);
  return w && !w->tempObject ? w->wnd : nullptr;
}

void PASCAL CWnd::DeleteTempMap() {}

BOOL CWnd::Attach(HWND hWndNew) {
  CWnd::Impl* w = ImplOf(hWndNew);
  if (!w || m_hWnd) return FALSE;
  if (w->wnd && w->wnd != this) {
    if (w->tempObject || w->autoDelete) {
      w->retired.push_back(w->wnd);
    }
    w->wnd->m_hWnd = nullptr;
  }
  w->wnd = this;
  w->tempObject = false;
  w->autoDelete = false;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND h = m_hWnd;
  if (CWnd::Impl* w = ImplOf(h)) {
    if (w->wnd == this) {
      // The window keeps working with a framework object of its class.
      CWnd* repl = NewControlObject(w->className);
      if (!repl) repl = new CWnd;
      repl->m_hWnd = h;
      w->wnd = repl;
      w->tempObject = true;
      w->autoDelete = true;
    }
  }
  m_hWnd = nullptr;
  return h;
}

namespace {

// Whether a window's class answers WM_PAINT itself (ON_WM_PAINT somewhere
// in its message map chain).
struct MapOf : CWnd {
  static const AFX_MSGMAP* Get(const CWnd* w) { return (w->*(&MapOf::GetMessageMap))(); }
};
bool HandlesPaint(CWnd* wnd) {
  if (!wnd) return false;
  for (const AFX_MSGMAP* map = MapOf::Get(wnd); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end || e->pfn; ++e)
      if (e->nMessage == WM_PAINT && e->nCode == 0 && e->nID == 0) return true;
  return false;
}

// A standard control taken over by a class that paints it (a picture
// preview over a static frame of a dialog template) shows what that class
// paints, as the control's own drawing gives way to the subclass's WM_PAINT:
// the paint fills the window's surface, which is shown in place of the
// control's look. A class that paints nothing leaves the control as it is.
class SubclassPainter : public QObject {
 public:
  SubclassPainter(HWND h, QObject* parent) : QObject(parent), m_h(h) { setObjectName(kName); }
  static constexpr const char* kName = "afx-subclass-painter";

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    CWnd::Impl* w = afxq::ImplOf(m_h);
    auto* widget = qobject_cast<QWidget*>(o);
    if (!w || !widget || w->widget.data() != widget || !HandlesPaint(w->wnd)) return false;
    if (!w->inPaint) {
      afxq::PaintScope painting;
      w->inPaint = true;
      ::SendMessage(m_h, WM_PAINT, 0, 0);
      w = afxq::ImplOf(m_h);
      if (!w) return true;
      w->inPaint = false;
    }
    QPainter p(widget);
    p.drawImage(0, 0, w->surface);
    return true;
  }

 private:
  HWND m_h;
};

}  // namespace

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  CWnd::Impl* w = afxq::ImplOf(hWnd);
  if (w && w->widget && w->control && HandlesPaint(this) &&
      !w->widget->findChild<QObject*>(SubclassPainter::kName, Qt::FindDirectChildrenOnly)) {
    w->widget->installEventFilter(new SubclassPainter(hWnd, w->widget.data()));
    w->widget->update();
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!pParent) return FALSE;
  HWND h = ::GetDlgItem(pParent->GetSafeHwnd(), (int)nID);
  return h ? SubclassWindow(h) : FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*) {
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd->GetSafeHwnd(), (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  CREATESTRUCT cs = {};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.lpCreateParams = lpParam;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  UINT id = (cs.style & WS_CHILD) ? (UINT)(UINT_PTR)cs.hMenu : 0;
  BOOL ok = CreateWindowFor(this, cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                            cs.hwndParent, id, cs.lpCreateParams);
  if (ok && !(cs.style & WS_CHILD) && cs.hMenu) ::SetMenu(m_hWnd, cs.hMenu);
  return ok;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) { return TRUE; }
void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}
void CWnd::CalcWindowRect(LPRECT, UINT) {}

BOOL CWnd::DestroyWindow() {
  CWnd::Impl* w = ImplOf(m_hWnd);
  if (!w) return FALSE;
  HWND h = w->Handle();
  if (w->modalLoop) EndModal(w, IDCANCEL);
  ::SendMessage(h, WM_DESTROY, 0, 0);
  // Children, then windows this one owns.
  for (HWND c : ChildrenOf(h))
    if (CWnd::Impl* ci = ImplOf(c)) {
      if (ci->wnd) ci->wnd->DestroyWindow();
    }
  // Owned windows: the owner is compared before anything is looked up, as
  // each of a form's many controls is destroyed in turn.
  std::vector<HWND> owned;
  for (CWnd::Impl* o : Order())
    if (o->owner == h) owned.push_back(o->Handle());
  for (HWND oh : owned)
    if (CWnd::Impl* o = ImplOf(oh))
      if (o->wnd) o->wnd->DestroyWindow();
  w = ImplOf(h);
  if (!w) return TRUE;
  if (g_capture == h) g_capture = nullptr;
  for (auto& t : w->timers) delete t.second;
  w->timers.clear();
  // A program's main window takes its message loop with it: destroyed by
  // any path (not only by closing), it leaves no process without a window.
  if (CWinApp* app = AfxGetApp())
    if (app->m_pMainWnd == this) {
      app->m_pMainWnd = nullptr;
      PostQuitMessage(0);
    }
  ::SendMessage(h, WM_NCDESTROY, 0, 0);
  w = ImplOf(h);
  if (!w) return TRUE;
  w->destroyed = true;
  if (w->bridge) w->bridge->m_w = nullptr;
  if (QWidget* qw = w->widget.data()) {
    qw->setProperty("afxImpl", QVariant());
    qw->disconnect();
    qw->hide();
    qw->deleteLater();
  }
  w->widget = nullptr;
  w->surface = QImage();
  w->control.reset();
  CWnd* obj = w->wnd;
  bool autoDel = w->autoDelete || w->tempObject;
  for (CWnd* r : w->retired) delete r;
  w->retired.clear();
  afxipc::Withdraw(h);
  UnlinkChild(w);
  Live().erase(w);
  Order().erase(std::remove(Order().begin(), Order().end(), w), Order().end());
  // The Impl's memory stays allocated so that a stale handle never aliases
  // a new window.
  if (obj) {
    obj->m_hWnd = nullptr;
    obj->PostNcDestroy();
    if (autoDel) delete obj;
  }
  return TRUE;
}

DWORD CWnd::GetStyle() const { CWnd::Impl* w = GetImpl(); return w ? w->style : 0; }
DWORD CWnd::GetExStyle() const { CWnd::Impl* w = GetImpl(); return w ? w->exStyle : 0; }

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  DWORD old = w->style;
  DWORD style = (old & ~dwRemove) | dwAdd;
  if (style == old) return FALSE;
  ::SetWindowLong(hWnd, GWL_STYLE, (LONG)style);
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}
BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  DWORD old = w->exStyle;
  DWORD style = (old & ~dwRemove) | dwAdd;
  if (style == old) return FALSE;
  ::SetWindowLong(hWnd, GWL_EXSTYLE, (LONG)style);
  return TRUE;
}
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags); }

CString CWnd::GetClassName() const {
  CWnd::Impl* w = GetImpl();
  return w ? CString(w->className.c_str()) : CString();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::SendMessage(m_hWnd, message, wParam, lParam); }
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::PostMessage(m_hWnd, message, wParam, lParam); }
BOOL CWnd::SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsGuiThread()) {
    ::SendMessage(m_hWnd, message, wParam, lParam);
    return TRUE;
  }
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND c : ChildrenOf(m_hWnd)) {
    CWnd::Impl* ci = ImplOf(c);
    if (!ci) continue;
    if (!bOnlyPerm || !ci->tempObject) ::SendMessage(c, message, wParam, lParam);
    if (bDeep && ImplOf(c)) ci->wnd->SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

const MSG* CWnd::GetCurrentMessage() { return &t_currentMsg; }

LRESULT CWnd::Default() {
  const MSG& m = t_currentMsg;
  return DefWindowProc(m.message, m.wParam, m.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (!hWndCtrl) {
    // An accelerator's command runs only when its update handler leaves it
    // enabled: a key must not do what the menu and the tool bar show greyed.
    // Commands sent by the program itself go through as sent.
    if (nCode == 1) {
      CCmdUI state;
      state.m_nID = nID;
      OnCmdMsg(nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr);
      if (!state.m_bEnabled) return TRUE;
    }
    nCode = CN_COMMAND;
  } else {
    if (ReflectLastMsg(hWndCtrl)) return TRUE;
    if (nID == 0) return FALSE;
  }
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
  HWND hWndCtrl = pNMHDR->hwndFrom;
  UINT nID = (UINT)pNMHDR->idFrom;
  int nCode = (int)pNMHDR->code;
  if (ReflectLastMsg(hWndCtrl, pResult)) return TRUE;
  AFX_NOTIFY notify;
  notify.pResult = pResult;
  notify.pNMHDR = pNMHDR;
  return OnCmdMsg(nID, (int)MAKELONG(nCode, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  if (!pWnd) {
    CWnd::Impl* ci = ImplOf(hWndChild);
    pWnd = ci ? ci->wnd : nullptr;
  }
  if (!pWnd) return FALSE;
  return pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG& m = t_currentMsg;
  return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_PARENTNOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
      return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND: {
      int nCode = HIWORD(wParam);
      if (CWnd::OnCmdMsg(0, (int)MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), nullptr, nullptr)) {
        if (pResult) *pResult = 1;
        return TRUE;
      }
      return FALSE;
    }
    case WM_NOTIFY: {
      auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
      int nCode = (int)pNMHDR->code;
      AFX_NOTIFY notify;
      LRESULT dummy = 0;
      notify.pResult = pResult ? pResult : &dummy;
      notify.pNMHDR = pNMHDR;
      return CWnd::OnCmdMsg(0, (int)MAKELONG(nCode, WM_REFLECT_BASE + WM_NOTIFY), &notify, nullptr);
    }
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // Reflected as WM_CTLCOLOR with the control type.
        LRESULT r = 0;
        struct CtlColor { HWND hWnd; HDC hDC; UINT nCtlType; } cc;
        cc.hDC = (HDC)wParam;
        cc.hWnd = (HWND)lParam;
        cc.nCtlType = message - WM_CTLCOLORMSGBOX;
        if (OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, (LPARAM)&cc, &r) && r) {
          if (pResult) *pResult = r;
          return TRUE;
        }
        return FALSE;
      }
      return FALSE;
  }
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (OnCommand(wParam, lParam)) {
      if (pResult) *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    auto* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (pNMHDR && pNMHDR->hwndFrom && OnNotify(wParam, lParam, &lResult)) {
      if (pResult) *pResult = lResult;
      return TRUE;
    }
    return FALSE;
  }
  // Owner-draw, colour and scroll messages: the parent's own handler runs first;
  // only when the parent has none is the message reflected to the control's
  // object (the same thing the default handlers below do).
  UINT lookup = message;
  UINT ctlType = 0;
  CDC* pCtlDC = nullptr;
  CWnd* pCtlWnd = nullptr;
  HWND hReflect = nullptr;
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    hReflect = (HWND)lParam;
    lookup = WM_CTLCOLOR;
    ctlType = message - WM_CTLCOLORMSGBOX;
    pCtlDC = CDC::FromHandle((HDC)wParam);
    pCtlWnd = FromHandle((HWND)lParam);
  } else if (message == WM_DRAWITEM || message == WM_MEASUREITEM || message == WM_DELETEITEM ||
             message == WM_COMPAREITEM) {
    if (message == WM_DRAWITEM) hReflect = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
    else if (message == WM_DELETEITEM) hReflect = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
    else if (message == WM_COMPAREITEM) hReflect = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
    else hReflect = ::GetDlgItem(m_hWnd, (int)reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->CtlID);
  } else if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam) {
    hReflect = (HWND)lParam;
  }

  const AFX_MSGMAP_ENTRY* entry = nullptr;
  for (const AFX_MSGMAP* map = GetMessageMap(); map && !entry;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end || e->pfn; ++e) {
      if (e->nSig == AfxSig_end && !e->pfn) break;
      if (e->nMessage == 0xC000) {
        if (lookup >= 0xC000 && *reinterpret_cast<UINT*>(e->nSig) == lookup) {
          entry = e;
          break;
        }
        continue;
      }
      if (e->nMessage == lookup && e->nCode == 0 && e->nID == 0) {
        entry = e;
        break;
      }
    }
  }
  if (!entry) {
    if (hReflect && ReflectLastMsg(hReflect, &lResult)) {
      if (pResult) *pResult = (message == WM_DRAWITEM || message == WM_MEASUREITEM) ? TRUE : lResult;
      return TRUE;
    }
    return FALSE;
  }

  AFX_PMSG pfn = entry->pfn;
  UINT_PTR sig = entry->nMessage == 0xC000 ? (UINT_PTR)AfxSig_lwl : entry->nSig;
  CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
  switch (sig) {
    case AfxSig_vv: (this->*WndFn<void>(pfn))(); break;
    case AfxSig_is: lResult = (this->*WndFn<int, LPCREATESTRUCT>(pfn))(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case AfxSig_bD: lResult = (this->*WndFn<BOOL, CDC*>(pfn))(CDC::FromHandle((HDC)wParam)); break;
    case AfxSig_vwii: (this->*WndFn<void, UINT, int, int>(pfn))((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_vvii: (this->*WndFn<void, int, int>(pfn))((short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_vwSIZING: (this->*WndFn<void, UINT, LPRECT>(pfn))((UINT)wParam, reinterpret_cast<LPRECT>(lParam)); lResult = TRUE; break;
    case AfxSig_vMINMAX: (this->*WndFn<void, MINMAXINFO*>(pfn))(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case AfxSig_vPOS: (this->*WndFn<void, WINDOWPOS*>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case AfxSig_vwp: (this->*WndFn<void, UINT, CPoint>(pfn))((UINT)wParam, pt); break;
    case AfxSig_bwsp: lResult = (this->*WndFn<BOOL, UINT, short, CPoint>(pfn))(LOWORD(wParam), (short)HIWORD(wParam), pt); break;
    case AfxSig_vwww: (this->*WndFn<void, UINT, UINT, UINT>(pfn))((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_vW: (this->*WndFn<void, CWnd*>(pfn))(FromHandle((HWND)wParam)); break;
    case AfxSig_vw: (this->*WndFn<void, UINT>(pfn))((UINT)wParam); break;
    case AfxSig_vWp: (this->*WndFn<void, CWnd*, CPoint>(pfn))(FromHandle((HWND)wParam), pt); break;
    case AfxSig_hDWw:
      lResult = (LRESULT)(this->*WndFn<HBRUSH, CDC*, CWnd*, UINT>(pfn))(pCtlDC, pCtlWnd, ctlType);
      break;
    case AfxSig_hDw: {
      struct CtlColor { HWND hWnd; HDC hDC; UINT nCtlType; };
      auto* cc = reinterpret_cast<CtlColor*>(lParam);
      lResult = (LRESULT)(this->*WndFn<HBRUSH, CDC*, UINT>(pfn))(CDC::FromHandle(cc->hDC), cc->nCtlType);
      break;
    }
    case AfxSig_vwwx: (this->*WndFn<void, UINT, UINT, CScrollBar*>(pfn))(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle((HWND)lParam))); break;
    case AfxSig_vww: (this->*WndFn<void, UINT, UINT>(pfn))(LOWORD(wParam), HIWORD(wParam)); break;
    case AfxSig_vbw: (this->*WndFn<void, BOOL, UINT>(pfn))((BOOL)wParam, (UINT)lParam); break;
    case AfxSig_bWww: lResult = (this->*WndFn<BOOL, CWnd*, UINT, UINT>(pfn))(FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_wv: lResult = (this->*WndFn<UINT>(pfn))(); break;
    case AfxSig_vOWNER: (this->*WndFn<void, int, LPDRAWITEMSTRUCT>(pfn))((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vMEASURE: (this->*WndFn<void, int, LPMEASUREITEMSTRUCT>(pfn))((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vb: (this->*WndFn<void, BOOL>(pfn))((BOOL)wParam); break;
    case AfxSig_vM: (this->*WndFn<void, CMenu*>(pfn))(CMenu::FromHandle((HMENU)wParam)); break;
    case AfxSig_vbd: (this->*WndFn<void, BOOL, DWORD>(pfn))((BOOL)wParam, (DWORD)lParam); break;
    case AfxSig_vHDROP: (this->*WndFn<void, HDROP>(pfn))((HDROP)wParam); break;
    case AfxSig_vwWb: (this->*WndFn<void, UINT, CWnd*, BOOL>(pfn))(LOWORD(wParam), FromHandle((HWND)lParam), (BOOL)HIWORD(wParam)); break;
    case AfxSig_vwl: (this->*WndFn<void, UINT, LPARAM>(pfn))((UINT)wParam, lParam); break;
    case AfxSig_wp: lResult = (this->*WndFn<UINT, CPoint>(pfn))(pt); break;
    case AfxSig_iWww: lResult = (this->*WndFn<int, CWnd*, UINT, UINT>(pfn))(FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_bHELPINFO: lResult = (this->*WndFn<BOOL, HELPINFO*>(pfn))(reinterpret_cast<HELPINFO*>(lParam)); break;
    case AfxSig_vMwb: (this->*WndFn<void, CMenu*, UINT, BOOL>(pfn))(CMenu::FromHandle((HMENU)wParam), LOWORD(lParam), (BOOL)HIWORD(lParam)); break;
    case AfxSig_vws: (this->*WndFn<void, UINT, LPCTSTR>(pfn))((UINT)wParam, reinterpret_cast<LPCTSTR>(lParam)); break;
    case AfxSig_vWh: (this->*WndFn<void, CWnd*, HANDLE>(pfn))(this, (HANDLE)wParam); break;
    case AfxSig_vwW: (this->*WndFn<void, UINT, CWnd*>(pfn))((UINT)wParam, FromHandle((HWND)lParam)); break;
    case AfxSig_lwl: lResult = (this->*WndFn<LRESULT, WPARAM, LPARAM>(pfn))(wParam, lParam); break;
    case AfxSig_lwwM:
      lResult = (this->*WndFn<LRESULT, UINT, UINT, CMenu*>(pfn))(LOWORD(wParam), HIWORD(wParam),
                                                               CMenu::FromHandle((HMENU)lParam));
      break;
    default: return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd::Impl* w = GetImpl();
  if (!w) return 0;
  w->defCalled = true;
  if (w->control) {
    bool handled = false;
    LRESULT r = w->control->Proc(w, message, wParam, lParam, handled);
    if (handled) return r;
    w = GetImpl();
    if (!w) return r;
  }
  switch (message) {
    case WM_MOUSEACTIVATE: {
      // The parent answers first; a window whose parents leave it gets
      // activated.
      if ((::GetWindowLong(w->Handle(), GWL_STYLE) & WS_CHILD)) {
        if (HWND hParent = ::GetParent(w->Handle())) {
          LRESULT r = ::SendMessage(hParent, WM_MOUSEACTIVATE, wParam, lParam);
          if (r) return r;
        }
      }
      return 1;  // MA_ACTIVATE
    }
    case WM_SETTEXT: {
      w->text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
      if (w->widget && !(w->style & WS_CHILD)) w->widget->setWindowTitle(Q(w->text.c_str()));
      if (w->control) w->control->OnTextChanged(w);
      afxipc::Publish(w->Handle());
      return TRUE;
    }
    case WM_GETTEXT: {
      if (!lParam || wParam == 0) return 0;
      size_t n = std::min(w->text.size(), (size_t)wParam - 1);
      memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
      return (LRESULT)w->text.size();
    case WM_SETFONT:
      w->font = (HFONT)wParam;
      ApplyFont(w);
      return 0;
    case WM_GETFONT:
      return (LRESULT)w->font;
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_ERASEBKGND: {
      HBRUSH br = w->background;
      if (!br && w->isDialog) br = GetSysColorBrush(COLOR_3DFACE);
      if (!br) return 0;
      RECT rc;
      ::GetClientRect(m_hWnd, &rc);
      ::FillRect((HDC)wParam, &rc, br);
      return 1;
    }
    case WM_PAINT: {
      // Validate: a window without a painter keeps its background.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      if (dc) ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      SetBkColor((HDC)wParam, GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE));
      SetTextColor((HDC)wParam, GetSysColor(COLOR_WINDOWTEXT));
      return (LRESULT)GetSysColorBrush(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW : COLOR_3DFACE);
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Unhandled: offered to the parent, as Windows does.
      if ((w->style & WS_CHILD) && w->parent) return ::SendMessage(w->parent, message, wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      return FALSE;
    case WM_GETDLGCODE:
      return 0;
    case WM_SETREDRAW:
      w->redraw = wParam != 0;
      if (w->widget) w->widget->setUpdatesEnabled(w->redraw);
      return 0;
    case WM_SETICON: {
      HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
      (wParam == ICON_BIG ? w->iconBig : w->iconSmall) = (HICON)lParam;
      if (w->widget && lParam) w->widget->setWindowIcon(QIcon(IconPixmap((HICON)lParam)));
      return (LRESULT)old;
    }
    case WM_GETICON:
      return (LRESULT)(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
    case WM_SHOWWINDOW:
    case WM_SIZE:
    case WM_MOVE:
      return 0;
    default:
      return 0;
  }
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::ContinueModal() { return m_bInModalLoop; }
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (CWnd::Impl* w = GetImpl()) EndModal(w, nResult);
}
int CWnd::RunModalLoop(DWORD) {
  CWnd::Impl* w = GetImpl();
  if (!w) return -1;
  m_bInModalLoop = TRUE;
  int r = RunModal(w);
  m_bInModalLoop = FALSE;
  return r;
}

namespace afxq {
int RunModal(CWnd::Impl* w) {
  HWND h = w->Handle();
  w->modalEnded = false;
  QEventLoop loop;
  w->modalLoop = &loop;
  ModalLoops().push_back(&loop);
  // Idle time of the innermost modal loop: its window gets WM_KICKIDLE
  // each time the queue has run empty, unless it says DS_NOIDLEMSG.
  QMetaObject::Connection idle;
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    idle = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [h, &loop]() {
      static thread_local bool busy = false;
      if (busy || ModalLoops().empty() || ModalLoops().back() != &loop || !ImplOf(h)) return;
      if (::GetWindowLong(h, GWL_STYLE) & DS_NOIDLEMSG) return;
      busy = true;
      ::SendMessage(h, WM_KICKIDLE, 0 /* MSGF_DIALOGBOX */, 0);
      busy = false;
    });
  }
  // As on Windows, a quit already posted ends the modal loop at once (and
  // stays pending for the program's own loop).
  if (!w->modalEnded && !QuitPending()) loop.exec(QEventLoop::DialogExec);
  QObject::disconnect(idle);
  ModalLoops().erase(std::remove(ModalLoops().begin(), ModalLoops().end(), &loop), ModalLoops().end());
  CWnd::Impl* still = ImplOf(h);
  if (!still) return w->modalResult;
  still->modalLoop = nullptr;
  // Ended by WM_QUIT rather than EndDialog: the quit stays pending for the
  // program's own loop.
  if (!still->modalEnded) return -1;
  return still->modalResult;
}
void EndModal(CWnd::Impl* w, int result) {
  w->modalResult = result;
  w->modalEnded = true;
  if (w->modalLoop) static_cast<QEventLoop*>(w->modalLoop)->exit(result);
}
}  // namespace afxq

// ---- Text, font, geometry

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowText(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount); }
void CWnd::GetWindowText(CString& rString) const {
  int n = GetWindowTextLength();
  char* p = rString.GetBuffer(n + 1);
  ::GetWindowText(m_hWnd, p, n + 1);
  rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLength(m_hWnd); }
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) { ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw); }
CFont* CWnd::GetFont() const { return CFont::FromHandle((HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0)); }
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu()); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
BOOL CWnd::IsIconic() const { return ::IsIconic(m_hWnd); }
BOOL CWnd::IsZoomed() const { return ::IsZoomed(m_hWnd); }
void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) { ::MoveWindow(m_hWnd, r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint); }
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
  return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP, x, y, cx, cy, nFlags);
}
int CWnd::SetWindowRgn(HRGN, BOOL) { return 1; }
BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* p) const { return ::GetWindowPlacement(m_hWnd, p); }
BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* p) { return ::SetWindowPlacement(m_hWnd, p); }
void CWnd::GetWindowRect(LPRECT r) const { ::GetWindowRect(m_hWnd, r); }
void CWnd::GetClientRect(LPRECT r) const { ::GetClientRect(m_hWnd, r); }
void CWnd::ClientToScreen(LPPOINT p) const { ::ClientToScreen(m_hWnd, p); }
void CWnd::ClientToScreen(LPRECT r) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::ScreenToClient(LPPOINT p) const { ::ScreenToClient(m_hWnd, p); }
void CWnd::ScreenToClient(LPRECT r) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(r) + 1);
}
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT p, UINT n) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), p, n); }
void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT r) const { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), reinterpret_cast<LPPOINT>(r), 2); }

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  CWnd::Impl* w = GetImpl();
  if (!w) return;
  CRect rc;
  GetWindowRect(&rc);
  CRect area;
  HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd : (w->style & WS_CHILD) ? w->parent : w->owner;
  if (center && ImplOf(center) && ::IsWindowVisible(center)) {
    ::GetWindowRect(center, &area);
  } else {
    area.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  int x = area.left + (area.Width() - rc.Width()) / 2;
  int y = area.top + (area.Height() - rc.Height()) / 2;
  if (w->style & WS_CHILD) {
    CPoint p(x, y);
    ::ScreenToClient(w->parent, &p);
    x = p.x;
    y = p.y;
  }
  SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::BringWindowToTop() { return ::BringWindowToTop(m_hWnd); }
BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
CWnd* PASCAL CWnd::GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
CWnd* PASCAL CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
CWnd* PASCAL CWnd::GetDesktopWindow() {
  // One object for the program's life (never destroyed: it owns no window).
  static CWnd* desktop = [] {
    auto* w = new CWnd;
    w->m_hWnd = ::GetDesktopWindow();
    return w;
  }();
  return desktop;
}
CWnd* PASCAL CWnd::FindWindow(LPCTSTR c, LPCTSTR n) { return FromHandle(::FindWindow(c, n)); }
BOOL CWnd::FlashWindow(BOOL bInvert) { return ::FlashWindow(m_hWnd, bInvert); }

void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
void CWnd::SetRedraw(BOOL bRedraw) { ::SendMessage(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL) {
  if (lpRect) ::GetClientRect(m_hWnd, lpRect);
  CWnd::Impl* w = GetImpl();
  GenericWidget* g = w ? dynamic_cast<GenericWidget*>(w->widget.data()) : nullptr;
  return g ? g->invalid : FALSE;
}
void CWnd::Invalidate(BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::InvalidateRgn(CRgn*, BOOL bErase) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
void CWnd::ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)prgnUpdate->GetSafeHandle(), flags);
}
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL bEnable) { return ::EnableWindow(m_hWnd, bEnable); }
void CWnd::ShowOwnedPopups(BOOL bShow) {
  for (CWnd::Impl* o : AllWindows())
    if (o->owner == m_hWnd) ::ShowWindow(o->Handle(), bShow ? SW_SHOWNA : SW_HIDE);
}
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT, LPCRECT) {
  CWnd::Impl* w = GetImpl();
  if (!w || !w->widget) return;
  for (HWND c : ChildrenOf(m_hWnd)) {
    if (QWidget* cw = WidgetOf(c)) cw->move(cw->pos() + QPoint(xAmount, yAmount));
  }
  Invalidate();
}

CWnd* PASCAL CWnd::GetFocus() { return FromHandle(::GetFocus()); }
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
CWnd* PASCAL CWnd::GetCapture() { return FromHandle(::GetCapture()); }
CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}
BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---- Timers

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  EnsureApplication();
  CWnd::Impl* w = ImplOf(hWnd);
  if (hWnd && !w) return 0;
  if (!w) return 0;  // thread timers are not used by the suite
  auto it = w->timers.find(nIDEvent);
  if (it != w->timers.end()) {
    delete it->second;
    w->timers.erase(it);
  }
  auto* t = new QTimer(w->bridge);
  t->setInterval((int)std::max<UINT>(uElapse, 1));
  QObject::connect(t, &QTimer::timeout, [hWnd, nIDEvent, lpTimerFunc]() {
    if (!ImplOf(hWnd)) return;
    // A PeekMessage or GetMessage collecting gets the tick as a message.
    if (Collecting()) return QueueTimer(hWnd, nIDEvent, lpTimerFunc);
    if (lpTimerFunc) lpTimerFunc(hWnd, WM_TIMER, nIDEvent, GetTickCount());
    else ::SendMessage(hWnd, WM_TIMER, nIDEvent, 0);
  });
  t->start();
  w->timers[nIDEvent] = t;
  return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  CWnd::Impl* w = ImplOf(hWnd);
  if (!w) return FALSE;
  auto it = w->timers.find(uIDEvent);
  if (it == w->timers.end()) return FALSE;
  it->second->deleteLater();
  static_cast<QTimer*>(it->second)->stop();
  w->timers.erase(it);
  return TRUE;
}

// ---- Dialog items

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
void CWnd::CheckRadioButton(int a, int b, int c) { ::CheckRadioButton(m_hWnd, a, b, c); }
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (IsDlgButtonChecked(id)) return id;
  return 0;
}
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const { return (int)::GetDlgItemText(m_hWnd, nID, lpStr, nMaxCount); }
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  rString.Empty();
  CWnd* p = GetDlgItem(nID);
  if (p) p->GetWindowText(rString);
  return rString.GetLength();
}
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const { return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const { return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
UINT CWnd::IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) { return ::SendDlgItemMessage(m_hWnd, nID, message, wParam, lParam); }
void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLong(m_hWnd, GWL_ID, nID); }

// ---- Scroll bars of a window

int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
void CWnd::GetScrollRange(int nBar, LPINT a, LPINT b) const { ::GetScrollRange(m_hWnd, nBar, a, b); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::SetScrollRange(int nBar, int a, int b, BOOL bRedraw) { ::SetScrollRange(m_hWnd, nBar, a, b, bRedraw); }
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) { ::EnableScrollBar(m_hWnd, (UINT)nBar, bEnable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH); }
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw) { ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw); return TRUE; }
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
  lpScrollInfo->fMask = nMask;
  return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
}
int CWnd::GetScrollLimit(int nBar) {
  SCROLLINFO si = {sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(nBar, &si)) return 0;
  return std::max(si.nMax - std::max((int)si.nPage - 1, 0), si.nMin);
}
CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

// ---- Window tree

CWnd* CWnd::ChildWindowFromPoint(POINT point) const { return FromHandle(::ChildWindowFromPoint(m_hWnd, point)); }
CWnd* PASCAL CWnd::WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
CWnd* CWnd::GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
CWnd* CWnd::GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
// The active window when it is a popup this window owns (directly or through
// other popups), as a dialog opened from a dialog is; otherwise this window.
CWnd* CWnd::GetLastActivePopup() const {
  HWND active = ::GetActiveWindow();
  for (HWND h = active; h; h = ::GetWindow(h, GW_OWNER)) {
    if (h != m_hWnd) continue;
    if (active != m_hWnd && ::IsWindowVisible(active) && ::IsWindowEnabled(active)) return FromHandle(active);
    break;
  }
  return const_cast<CWnd*>(this);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
CWnd* CWnd::SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
CWnd* CWnd::GetOwner() const {
  CWnd::Impl* w = GetImpl();
  if (!w) return nullptr;
  if (m_hWndOwner) return FromHandle(m_hWndOwner);
  return FromHandle(w->owner ? w->owner : w->parent);
}
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd->GetSafeHwnd(); }
CWnd* CWnd::GetTopLevelParent() const {
  HWND h = m_hWnd;
  for (CWnd::Impl* w = ImplOf(h); w && (w->style & WS_CHILD) && w->parent; w = ImplOf(h)) h = w->parent;
  return FromHandle(h);
}
CWnd* CWnd::GetTopLevelOwner() const {
  HWND h = GetTopLevelParent()->GetSafeHwnd();
  for (CWnd::Impl* w = ImplOf(h); w && w->owner; w = ImplOf(h)) h = w->owner;
  return FromHandle(h);
}
CWnd* CWnd::GetParentOwner() const {
  CWnd::Impl* w = GetImpl();
  if (!w) return nullptr;
  return FromHandle((w->style & WS_CHILD) ? w->parent : w->owner);
}
CFrameWnd* CWnd::GetParentFrame() const {
  for (CWnd* p = GetParent(); p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
  return nullptr;
}
CFrameWnd* CWnd::GetTopLevelFrame() const {
  CWnd* top = GetTopLevelParent();
  return top && top->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(top) : GetParentFrame();
}
CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop) {
  if (pWndTop) *pWndTop = nullptr;
  if (pParent) return pParent->GetTopLevelParent();
  // Without a parent: the main window, or the dialog the user works in over
  // it, so that a dialog opened from a modal dialog returns to that dialog.
  CWnd* main = AfxGetMainWnd();
  return main && main->GetSafeHwnd() ? main->GetLastActivePopup() : nullptr;
}

BOOL CWnd::SetProp(LPCTSTR lpString, HANDLE hData) { return ::SetProp(m_hWnd, lpString, hData); }
HANDLE CWnd::GetProp(LPCTSTR lpString) const { return ::GetProp(m_hWnd, lpString); }
HANDLE CWnd::RemoveProp(LPCTSTR lpString) { return ::RemoveProp(m_hWnd, lpString); }

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  if (!lpszCaption) lpszCaption = AfxGetAppName();
  return ::MessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void DragAcceptFiles(HWND hWnd, BOOL fAccept) {
  if (CWnd::Impl* w = ImplOf(hWnd)) {
    if (fAccept) w->exStyle |= WS_EX_ACCEPTFILES;
    else w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->widget) w->widget->setAcceptDrops(fAccept != FALSE);
  }
}

// The names of a drop block, narrow or wide (wide names come back in the
// program's code page).
static std::vector<std::string> DropNames(HDROP hDrop) {
  std::vector<std::string> names;
  auto* p = static_cast<const char*>(::GlobalLock((HGLOBAL)hDrop));
  if (!p) return names;
  size_t size = ::GlobalSize((HGLOBAL)hDrop);
  const auto* df = reinterpret_cast<const DROPFILES*>(p);
  if (size >= sizeof(DROPFILES) && df->pFiles >= sizeof(DROPFILES) && df->pFiles < size) {
    size_t at = df->pFiles;
    while (at < size) {
      std::string name;
      if (df->fWide) {
        std::u16string wide;
        for (; at + 1 < size; at += 2) {
          char16_t c = (char16_t)((unsigned char)p[at] | ((unsigned char)p[at + 1] << 8));
          if (!c) break;
          wide += c;
        }
        at += 2;
        name = win::FromUtf16(wide);
      } else {
        const char* q = p + at;
        size_t len = strnlen(q, size - at);
        name.assign(q, len);
        at += len + 1;
      }
      if (name.empty()) break;
      names.push_back(name);
    }
  }
  ::GlobalUnlock((HGLOBAL)hDrop);
  return names;
}

UINT DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch) {
  std::vector<std::string> names = DropNames(hDrop);
  if (iFile == 0xFFFFFFFF) return (UINT)names.size();
  if (iFile >= names.size()) return 0;
  const std::string& name = names[iFile];
  if (!lpszFile || !cch) return (UINT)name.size();
  size_t n = std::min<size_t>(name.size(), cch - 1);
  memcpy(lpszFile, name.data(), n);
  lpszFile[n] = 0;
  return (UINT)n;
}

BOOL DragQueryPoint(HDROP hDrop, LPPOINT lppt) {
  auto* p = static_cast<const char*>(::GlobalLock((HGLOBAL)hDrop));
  if (!p) return FALSE;
  const auto* df = reinterpret_cast<const DROPFILES*>(p);
  if (lppt) *lppt = df->pt;
  BOOL client = !df->fNC;
  ::GlobalUnlock((HGLOBAL)hDrop);
  return client;
}

void DragFinish(HDROP hDrop) {
  if (hDrop) ::GlobalFree((HGLOBAL)hDrop);
}

void CWnd::DragAcceptFiles(BOOL bAccept) {
  if (CWnd::Impl* w = GetImpl()) {
    if (bAccept) w->exStyle |= WS_EX_ACCEPTFILES;
    else w->exStyle &= ~WS_EX_ACCEPTFILES;
    if (w->widget) w->widget->setAcceptDrops(bAccept != FALSE);
  }
}
HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) { return (HICON)::SendMessage(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, (LPARAM)hIcon); }
HICON CWnd::GetIcon(BOOL bBigIcon) const { return (HICON)::SendMessage(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0); }
void CWnd::SetCursor(HCURSOR hCursor) { if (CWnd::Impl* w = GetImpl()) w->cursor = hCursor; }
void CWnd::WinHelp(DWORD_PTR, UINT) {}
void CWnd::RepositionBars(UINT, UINT, UINT, UINT, LPRECT, LPCRECT, BOOL) {}
BOOL CWnd::IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessage(m_hWnd, lpMsg); }
void CWnd::NextDlgCtrl() const {
  CWnd* f = GetFocus();
  HWND next = ::GetNextDlgTabItem(m_hWnd, f ? f->m_hWnd : nullptr, FALSE);
  if (next) ::SetFocus(next);
}
void CWnd::PrevDlgCtrl() const {
  CWnd* f = GetFocus();
  HWND prev = ::GetNextDlgTabItem(m_hWnd, f ? f->m_hWnd : nullptr, TRUE);
  if (prev) ::SetFocus(prev);
}
void CWnd::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (!pWndCtrl) return;
  pWndCtrl->SetFocus();
  if (pWndCtrl->SendMessage(WM_GETDLGCODE) & DLGC_HASSETSEL) pWndCtrl->SendMessage(EM_SETSEL, 0, -1);
}

// ---- Default message handlers: the window's default behaviour.

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  LRESULT r = 0;
  if (pWnd && pWnd->m_hWnd && ReflectLastMsg(pWnd->m_hWnd, &r)) return (HBRUSH)r;
  return (HBRUSH)Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar* pBar) {
  if (pBar && pBar->m_hWnd && ReflectLastMsg(pBar->m_hWnd)) return;
  Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar* pBar) {
  if (pBar && pBar->m_hWnd && ReflectLastMsg(pBar->m_hWnd)) return;
  Default();
}
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
  if (lpDIS && lpDIS->hwndItem && ReflectLastMsg(lpDIS->hwndItem)) return;
  Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT lpMIS) {
  HWND hCtl = lpMIS ? ::GetDlgItem(m_hWnd, (int)lpMIS->CtlID) : nullptr;
  if (hCtl && ReflectLastMsg(hCtl)) return;
  Default();
}
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnNcHitTest(CPoint) { return HTCLIENT; }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnSettingChange(UINT, LPCTSTR) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnEnterIdle(UINT, CWnd*) { Default(); }
