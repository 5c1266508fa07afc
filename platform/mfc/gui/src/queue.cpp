// The GUI thread's message queue: messages posted by any thread, the
// characters of a key that the event bridge has translated but not yet
// delivered, input and timer ticks held while PeekMessage or GetMessage
// look for messages, and WM_QUIT. Qt's event loop drains the queue in
// order; PeekMessage and GetMessage take messages out of it by window and
// message range, as progress loops, cancel buttons and double-byte
// character pairing expect.
#include "internal.h"
#include "ipcbridge.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QThread>

#include <deque>
#include <memory>
#include <mutex>

using namespace afxq;

namespace {

enum class Kind { Posted, Input, Timer };

struct Entry {
  MSG msg{};
  Kind kind = Kind::Posted;
  unsigned long long serial = 0;
  // Input held while collecting: the Qt event is delivered again when the
  // message is dispatched.
  std::unique_ptr<QEvent> held;
  QPointer<QObject> target;
};

struct Queue {
  std::mutex mutex;
  std::deque<Entry> entries;
  bool quit = false;
  int quitCode = 0;
  unsigned long long serial = 0;
};
Queue& TheQueue() {
  static Queue q;
  return q;
}

// Event loop levels of the look-ups that are collecting input (GUI thread).
// A modal loop started inside one runs at a deeper level and gets its input
// and posted messages as usual.
std::vector<int>& CollectLevels() {
  static std::vector<int> levels;
  return levels;
}

// The event being delivered again, and whether that delivery skips the
// pre-translation (DispatchMessage: the caller did its own).
QEvent* g_replay = nullptr;
bool g_replayDispatchOnly = false;

// The held event of the input message PeekMessage removed last; a
// DispatchMessage of that message delivers it.
struct Taken {
  MSG msg{};
  std::unique_ptr<QEvent> event;
  QPointer<QObject> target;
};
Taken& LastTaken() {
  static Taken t;
  return t;
}

const QEvent::Type kDrainEvent = static_cast<QEvent::Type>(QEvent::User + 0x3a1);

bool SameMsg(const MSG& a, const MSG& b) {
  return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
         a.time == b.time;
}

bool InRange(UINT message, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (message >= lo && message <= hi); }

// hWnd null: every message of the thread; (HWND)-1: thread messages only;
// otherwise the window and its descendants.
bool Matches(const MSG& m, HWND hWnd, UINT lo, UINT hi) {
  if (!InRange(m.message, lo, hi)) return false;
  if (!hWnd) return true;
  if (hWnd == reinterpret_cast<HWND>(-1)) return m.hwnd == nullptr;
  return m.hwnd == hWnd || (m.hwnd && ::IsChild(hWnd, m.hwnd));
}

// Whether a look-up for this range can be answered by input or timer ticks
// still waiting in Qt's queue. A key waiting there becomes its key message
// (its characters come when it is delivered), so a look-up for characters
// alone, as a handler pairing a double-byte character makes, never runs
// Qt's event loop.
bool WantsEvents(UINT lo, UINT hi) {
  if (lo == 0 && hi == 0) return true;
  auto overlaps = [lo, hi](UINT a, UINT b) { return lo <= b && hi >= a; };
  return overlaps(WM_KEYDOWN, WM_KEYUP) || overlaps(WM_SYSKEYDOWN, WM_SYSKEYUP) ||
         overlaps(WM_MOUSEFIRST, WM_MOUSELAST) || overlaps(WM_TIMER, WM_TIMER);
}

// A thread message goes to the first ON_THREAD_MESSAGE entry for it in the
// application's message maps (derived first).
void DispatchThreadMessage(CWinThread* thread, const MSG& msg) {
  for (const AFX_MSGMAP* map = AfxWndAccess::MessageMap(thread); map;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      if (e->nMessage == msg.message && e->nSig == AfxSig_vwl && e->nID == 0 && e->nMessage != WM_COMMAND) {
        auto fn = AfxMemberCast<void (CCmdTarget::*)(WPARAM, LPARAM)>(e->pfn);
        (thread->*fn)(msg.wParam, msg.lParam);
        return;
      }
    }
  }
}

void Deliver(QPointer<QObject> target, QEvent* e, bool dispatchOnly) {
  if (!target || !e) return;
  QEvent* saved = g_replay;
  bool savedOnly = g_replayDispatchOnly;
  g_replay = e;
  g_replayDispatchOnly = dispatchOnly;
  QCoreApplication::sendEvent(target.data(), e);
  g_replay = saved;
  g_replayDispatchOnly = savedOnly;
}

class Dispatcher : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kDrainEvent) {
      // A look-up collecting at this level takes the messages itself; it
      // asks for another drain when it is done.
      if (!Collecting()) Drain();
      return true;
    }
    return QObject::event(e);
  }
  static void Drain() {
    for (;;) {
      Entry entry;
      {
        std::lock_guard<std::mutex> lock(TheQueue().mutex);
        if (TheQueue().entries.empty()) return;
        entry = std::move(TheQueue().entries.front());
        TheQueue().entries.pop_front();
      }
      const MSG& msg = entry.msg;
      if (entry.held) {
        Deliver(entry.target, entry.held.get(), false);
      } else if (msg.hwnd) {
        CWinThread* thread = AfxGetApp();
        if (thread && thread->PreTranslateMessage(&entry.msg)) continue;
        ::DispatchMessage(&msg);
      } else if (CWinApp* app = AfxGetApp()) {
        // Thread messages: ON_THREAD_MESSAGE entries of the application.
        NoteDelivered(msg);
        if (!app->PreTranslateMessage(&entry.msg)) DispatchThreadMessage(app, msg);
      }
    }
  }
};
Dispatcher* g_dispatcher = nullptr;
Dispatcher* GetDispatcher() {
  if (!g_dispatcher) {
    EnsureApplication();
    g_dispatcher = new Dispatcher;
    g_dispatcher->moveToThread(QCoreApplication::instance()->thread());
  }
  return g_dispatcher;
}

void RequestDrain() { QCoreApplication::postEvent(GetDispatcher(), new QEvent(kDrainEvent)); }

unsigned long long Push(Entry&& e) {
  std::lock_guard<std::mutex> lock(TheQueue().mutex);
  e.serial = ++TheQueue().serial;
  TheQueue().entries.push_back(std::move(e));
  return TheQueue().serial;
}

bool TakeQuit(LPMSG lpMsg, bool remove) {
  std::lock_guard<std::mutex> lock(TheQueue().mutex);
  if (!TheQueue().quit) return false;
  if (lpMsg) {
    *lpMsg = MSG{};
    lpMsg->message = WM_QUIT;
    lpMsg->wParam = (WPARAM)TheQueue().quitCode;
  }
  if (remove) TheQueue().quit = false;
  return true;
}

// The first matching message: posted messages first, then input, then timer
// ticks, then WM_QUIT (as Windows orders them).
bool LookUp(LPMSG lpMsg, HWND hWnd, UINT lo, UINT hi, bool remove) {
  Entry taken;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(TheQueue().mutex);
    auto& q = TheQueue().entries;
    for (Kind kind : {Kind::Posted, Kind::Input, Kind::Timer}) {
      for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->kind != kind || !Matches(it->msg, hWnd, lo, hi)) continue;
        if (lpMsg) *lpMsg = it->msg;
        if (remove) {
          taken = std::move(*it);
          q.erase(it);
        }
        found = true;
        break;
      }
      if (found) break;
    }
  }
  if (found) {
    if (taken.held) {
      Taken& last = LastTaken();
      last.msg = taken.msg;
      last.event = std::move(taken.held);
      last.target = taken.target;
    }
    return true;
  }
  if (InRange(WM_QUIT, lo, hi)) return TakeQuit(lpMsg, remove);
  return false;
}

// Lets Qt deliver what is waiting with input and timer ticks held in the
// queue instead of dispatched.
void Collect(bool wait) {
  // A window's paint code that peeks at the queue must not paint again inside.
  if (PaintDepth() > 0) return;
  QThread* thread = QThread::currentThread();
  CollectLevels().push_back(thread->loopLevel());
  QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents
                                       : QEventLoop::AllEvents);
  CollectLevels().pop_back();
  bool pending;
  {
    std::lock_guard<std::mutex> lock(TheQueue().mutex);
    pending = !TheQueue().entries.empty();
  }
  if (pending) RequestDrain();
}

}  // namespace

namespace afxq {

bool Collecting() {
  if (!IsGuiThread() || CollectLevels().empty()) return false;
  return CollectLevels().back() == QThread::currentThread()->loopLevel();
}

PreTranslating*& CurrentPreTranslate() {
  static PreTranslating* current = nullptr;
  return current;
}

bool IsRedelivery(QEvent* e, bool* dispatchOnly) {
  if (!e || e != g_replay) return false;
  if (dispatchOnly) *dispatchOnly = g_replayDispatchOnly;
  return true;
}

void HoldInput(const MSG& msg, QObject* target, QEvent* e) {
  {
    // Mouse moves to the same place collapse into the latest.
    std::lock_guard<std::mutex> lock(TheQueue().mutex);
    auto& q = TheQueue().entries;
    if (msg.message == WM_MOUSEMOVE && !q.empty() && q.back().kind == Kind::Input && q.back().held &&
        q.back().msg.message == WM_MOUSEMOVE && q.back().msg.hwnd == msg.hwnd && q.back().target == target) {
      q.back().msg = msg;
      q.back().held.reset(e->clone());
      return;
    }
  }
  Entry entry;
  entry.msg = msg;
  entry.kind = Kind::Input;
  entry.held.reset(e->clone());
  entry.target = target;
  Push(std::move(entry));
}

unsigned long long QueueInput(const MSG& msg) {
  Entry entry;
  entry.msg = msg;
  entry.kind = Kind::Input;
  return Push(std::move(entry));
}

bool TakeQueuedInput(unsigned long long serial, MSG* out) {
  std::lock_guard<std::mutex> lock(TheQueue().mutex);
  auto& q = TheQueue().entries;
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (it->serial != serial) continue;
    if (out) *out = it->msg;
    q.erase(it);
    return true;
  }
  return false;
}

void QueueTimer(HWND hWnd, UINT_PTR id, TIMERPROC proc) {
  {
    // One tick waits per timer, as on Windows.
    std::lock_guard<std::mutex> lock(TheQueue().mutex);
    for (const Entry& e : TheQueue().entries)
      if (e.kind == Kind::Timer && e.msg.hwnd == hWnd && e.msg.wParam == id) return;
  }
  Entry entry;
  entry.msg.hwnd = hWnd;
  entry.msg.message = WM_TIMER;
  entry.msg.wParam = id;
  entry.msg.lParam = (LPARAM)proc;
  entry.msg.time = GetTickCount();
  entry.kind = Kind::Timer;
  Push(std::move(entry));
}

bool QuitPending() {
  std::lock_guard<std::mutex> lock(TheQueue().mutex);
  return TheQueue().quit;
}

// Modal loops running on the GUI thread, innermost last. WM_QUIT ends them
// (as on Windows) without QCoreApplication::exit, whose "quit now" state would
// stay set and end every later nested loop at once.
std::vector<QEventLoop*>& ModalLoops() {
  static std::vector<QEventLoop*> loops;
  return loops;
}

}  // namespace afxq

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (afxipc::IsProxy(hWnd)) return afxipc::Post(hWnd, Msg, wParam, lParam);
  if (hWnd && !ImplOf(hWnd)) return FALSE;
  GetDispatcher();
  Entry entry;
  entry.msg.hwnd = hWnd;
  entry.msg.message = Msg;
  entry.msg.wParam = wParam;
  entry.msg.lParam = lParam;
  entry.msg.time = GetTickCount();
  Push(std::move(entry));
  RequestDrain();
  return TRUE;
}

BOOL PostThreadMessage(DWORD, UINT Msg, WPARAM wParam, LPARAM lParam) { return PostMessage(nullptr, Msg, wParam, lParam); }

void PostQuitMessage(int nExitCode) {
  {
    std::lock_guard<std::mutex> lock(TheQueue().mutex);
    TheQueue().quit = true;
    TheQueue().quitCode = nExitCode;
  }
  if (!QCoreApplication::instance()) return;
  auto endLoops = [nExitCode] {
    for (QEventLoop* loop : ModalLoops()) loop->exit(nExitCode);
  };
  if (IsGuiThread()) endLoops();
  else QMetaObject::invokeMethod(QCoreApplication::instance(), endLoops, Qt::QueuedConnection);
}

BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  // Other threads have no windows and no queue of their own here.
  if (!IsGuiThread()) return TakeQuit(lpMsg, remove) ? TRUE : FALSE;
  if (LookUp(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  if (!QCoreApplication::instance() || !WantsEvents(wMsgFilterMin, wMsgFilterMax)) return FALSE;
  Collect(false);
  return LookUp(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  MSG local;
  if (!lpMsg) lpMsg = &local;
  for (;;) {
    if (!IsGuiThread()) {
      if (TakeQuit(lpMsg, true)) return FALSE;
    } else if (LookUp(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) {
      return lpMsg->message != WM_QUIT;
    }
    if (!QCoreApplication::instance()) return FALSE;
    if (IsGuiThread()) Collect(true);
    else QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  }
}

BOOL WaitMessage() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return TRUE;
}

// Characters are made by the event bridge together with their key.
BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessage(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  if (afxq::PreTranslating* cur = afxq::CurrentPreTranslate();
      cur && cur->event && !cur->dispatched && SameMsg(*lpMsg, cur->msg)) {
    cur->dispatched = true;
    std::unique_ptr<QEvent> e(cur->event->clone());
    Deliver(cur->target, e.get(), true);
    return 0;
  }
  Taken& last = LastTaken();
  if (last.event && SameMsg(*lpMsg, last.msg)) {
    std::unique_ptr<QEvent> e = std::move(last.event);
    QPointer<QObject> target = last.target;
    Deliver(target, e.get(), true);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto fn = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    fn(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  return ::SendMessage(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void AFXAPI AfxPumpPendingMessages() {
  if (QCoreApplication::instance() && afxq::PaintDepth() == 0) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}
