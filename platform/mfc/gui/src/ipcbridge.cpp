// Proxy windows of other processes and publication of this process's
// top-level windows (see ipcbridge.h).
#include "ipcbridge.h"

#include <afxdesk.h>

#include "internal.h"
#include "ipc/ipc.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtWidgets/QWidget>

#include <unistd.h>

#include <cctype>
#include <condition_variable>
#include <deque>
#include <thread>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

using namespace afxq;

namespace afxipc {
namespace {

constexpr UINT kCopyData = WM_COPYDATA;
// Enabling or disabling a window of another process travels as this
// message, outside every range the programs use for their own.
constexpr UINT kRemoteEnable = 0x7FFF0001;
// Showing another process's window minimised travels the same way.
constexpr UINT kRemoteShow = 0x7FFF0002;

// The process whose message the GUI thread is handling now (0: none).
uint32_t g_currentSender = 0;
using CopyDataBlock = COPYDATASTRUCT;

struct ProxyTag {
  uint32_t pid;
  uint32_t id;
};

std::recursive_mutex g_mutex;
std::map<HWND, uint32_t> g_localIds;   // published local windows
std::map<uint32_t, HWND> g_localById;
uint32_t g_nextId = 1;
std::map<std::pair<uint32_t, uint32_t>, ProxyTag*> g_proxies;  // tags live for the process
std::set<HWND> g_proxySet;

// Window property names are compared without case; integer atoms by number.
std::string PropKey(LPCSTR s) {
  if (IS_INTRESOURCE(s)) return "#" + std::to_string((UINT)(ULONG_PTR)s);
  std::string r = s;
  for (auto& c : r) c = (char)toupper((unsigned char)c);
  return r;
}

HWND ProxyFor(uint32_t pid, uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  ProxyTag*& t = g_proxies[{pid, id}];
  if (!t) {
    t = new ProxyTag{pid, id};
    g_proxySet.insert(reinterpret_cast<HWND>(t));
  }
  return reinterpret_cast<HWND>(t);
}

bool TagOf(HWND h, ProxyTag* out) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_proxySet.count(h)) return false;
  *out = *reinterpret_cast<ProxyTag*>(h);
  return true;
}

bool InfoOf(HWND h, ipc::WindowInfo* out) {
  ProxyTag t;
  return TagOf(h, &t) && ipc::Lookup(t.pid, t.id, out);
}

uint32_t LocalId(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_localIds.find(h);
  return it == g_localIds.end() ? 0 : it->second;
}

// Whether a published window has this id; safe on any thread (the windows
// themselves are looked at on the GUI thread only).
bool IsPublishedId(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_localById.count(id) != 0;
}

// The live window with this id; GUI thread only.
HWND LocalWindow(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_localById.find(id);
  return it != g_localById.end() && ImplOf(it->second) ? it->second : nullptr;
}

void RunQueued(std::function<void()> fn) {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

// Messages sent to our windows wait here for the GUI thread. They are run
// from the event loop and also while the GUI thread itself waits for a reply
// from another process, so two programs sending to each other do not block
// one another (as sent messages are handled during a send on Windows).
struct SentJob {
  std::function<LRESULT()> fn;
  LRESULT result = 0;
  bool done = false;
};
// Never destroyed: socket threads may still wait on them while the process
// exits.
std::mutex& g_jobMutex = *new std::mutex;
std::condition_variable& g_jobCv = *new std::condition_variable;
std::deque<std::shared_ptr<SentJob>>& g_jobs = *new std::deque<std::shared_ptr<SentJob>>;

void DrainSent() {
  for (;;) {
    std::shared_ptr<SentJob> job;
    {
      std::lock_guard<std::mutex> lock(g_jobMutex);
      if (g_jobs.empty()) return;
      job = g_jobs.front();
      g_jobs.pop_front();
    }
    LRESULT r = job->fn();
    {
      std::lock_guard<std::mutex> lock(g_jobMutex);
      job->result = r;
      job->done = true;
    }
    g_jobCv.notify_all();
  }
}

// Runs fn on the GUI thread and waits for its result (worker threads only).
LRESULT RunSent(std::function<LRESULT()> fn) {
  auto job = std::make_shared<SentJob>();
  job->fn = std::move(fn);
  {
    std::lock_guard<std::mutex> lock(g_jobMutex);
    g_jobs.push_back(job);
  }
  g_jobCv.notify_all();
  RunQueued([] { DrainSent(); });
  std::unique_lock<std::mutex> lock(g_jobMutex);
  g_jobCv.wait(lock, [&] { return job->done; });
  return job->result;
}

// Incoming messages arrive on the socket's worker thread and are handed to
// the GUI thread, where the target window's WindowProc runs.
int64_t Deliver(const ipc::Message& m) {
  if (!IsPublishedId(m.window) || !QCoreApplication::instance()) return 0;
  if (m.kind == ipc::Kind::Activate) {
    RunQueued([id = m.window] {
      HWND w = LocalWindow(id);
      if (!w) return;
      if (::IsIconic(w)) ::ShowWindow(w, SW_RESTORE);
      else if (!::IsWindowVisible(w)) ::ShowWindow(w, SW_SHOW);
      ::BringWindowToTop(w);
      ::SetForegroundWindow(w);
    });
    return 0;
  }
  if (m.msg == kRemoteEnable) {
    RunQueued([id = m.window, on = m.wParam != 0] {
      if (HWND w = LocalWindow(id)) ::EnableWindow(w, on ? TRUE : FALSE);
    });
    return 0;
  }
  if (m.msg == kRemoteShow) {
    RunQueued([id = m.window, show = (int)m.wParam] {
      if (HWND w = LocalWindow(id)) ::ShowWindow(w, show);
    });
    return 0;
  }
  if (m.msg == kCopyData) {
    // The block is copied into this process; wParam names the sender.
    auto msg = std::make_shared<ipc::Message>(m);
    auto call = [msg]() -> LRESULT {
      HWND w = LocalWindow(msg->window);
      if (!w) return 0;
      CopyDataBlock cds{(ULONG_PTR)msg->lParam, (DWORD)msg->data.size(), msg->data.data()};
      HWND from = msg->wParam ? ProxyFor(msg->fromPid, (uint32_t)msg->wParam) : nullptr;
      uint32_t saved = g_currentSender;
      g_currentSender = msg->fromPid;
      LRESULT r = ::SendMessage(w, kCopyData, (WPARAM)from, (LPARAM)&cds);
      g_currentSender = saved;
      return r;
    };
    if (m.kind == ipc::Kind::Post) {
      RunQueued([call] { call(); });
      return 0;
    }
    return RunSent(call);
  }
  if (m.kind == ipc::Kind::Post) {
    // Into the window's message queue, in arrival order.
    RunQueued([id = m.window, msg = m.msg, wp = (WPARAM)m.wParam, lp = (LPARAM)m.lParam] {
      if (HWND w = LocalWindow(id)) ::PostMessage(w, msg, wp, lp);
    });
    return 0;
  }
  return RunSent([id = m.window, msg = m.msg, wp = (WPARAM)m.wParam, lp = (LPARAM)m.lParam,
                  from = m.fromPid]() -> LRESULT {
    HWND w = LocalWindow(id);
    if (!w) return 0;
    uint32_t saved = g_currentSender;
    g_currentSender = from;
    LRESULT r = ::SendMessage(w, msg, wp, lp);
    g_currentSender = saved;
    return r;
  });
}

bool Exchange(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, bool send, unsigned timeoutMs, int64_t* result) {
  ProxyTag t;
  if (!TagOf(h, &t)) return false;
  if (msg == kCopyData) {
    const auto* cds = reinterpret_cast<const CopyDataBlock*>(lParam);
    if (!cds || (cds->cbData && !cds->lpData)) return false;
    uint64_t from = LocalId((HWND)wParam);
    if (send)
      return ipc::Send(t.pid, t.id, msg, from, (int64_t)cds->dwData, timeoutMs, result, cds->lpData, cds->cbData);
    return ipc::Post(t.pid, t.id, msg, from, (int64_t)cds->dwData, cds->lpData, cds->cbData);
  }
  if (send) return ipc::Send(t.pid, t.id, msg, (uint64_t)wParam, (int64_t)lParam, timeoutMs, result);
  return ipc::Post(t.pid, t.id, msg, (uint64_t)wParam, (int64_t)lParam);
}

int CopyOut(const std::string& s, LPSTR out, int maxCount) {
  if (!out || maxCount <= 0) return 0;
  size_t n = std::min(s.size(), (size_t)maxCount - 1);
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return (int)n;
}

// Top-level widgets are also shown, hidden and retitled by Qt directly
// (modal dialogs, frames): those changes are published as well.
class TopLevelWatcher : public QObject {
 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::WindowTitleChange:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
      case QEvent::EnabledChange:
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
          HWND h = HandleOfWidget(static_cast<QWidget*>(o));
          if (h && LocalId(h)) Publish(h);
        }
        break;
      default:
        break;
    }
    return false;
  }
};

void WatchTopLevelWidgets() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(new TopLevelWatcher);
}

}  // namespace

void Publish(HWND h) {
  CWnd::Impl* w = ImplOf(h);
  if (!w || (w->style & WS_CHILD)) return;
  ipc::WindowInfo info;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    uint32_t& id = g_localIds[h];
    if (!id) {
      id = g_nextId++;
      g_localById[id] = h;
    }
    info.id = id;
  }
  info.title = w->text;
  info.className = w->className;
  info.visible = ::IsWindowVisible(h) != FALSE;
  info.ownerId = LocalId(w->owner);
  RECT rc{0, 0, 0, 0};
  if (::GetWindowRect(h, &rc)) {
    info.rect[0] = rc.left;
    info.rect[1] = rc.top;
    info.rect[2] = rc.right;
    info.rect[3] = rc.bottom;
  }
  info.iconic = ::IsIconic(h) != FALSE;
  info.enabled = ::IsWindowEnabled(h) != FALSE;
  info.handle = (uint64_t)(ULONG_PTR)h;
  for (const auto& p : w->props) info.props[p.first] = (uint64_t)(ULONG_PTR)p.second;
  // Changes of state are written by the registry's own thread: bursts of
  // them (a dialog shown over a disabled frame, a window moved) become one
  // write, and the GUI thread does not wait for the disk.
  ipc::PublishLater(info);
  // Listening is tried once: without a private runtime folder the windows
  // work on, unseen by other processes. The watcher of top-level windows
  // goes in once, else every publish would add one more and each would
  // publish again.
  static bool triedListening = false, watching = false;
  if (!triedListening) {
    triedListening = true;
    ipc::Listen(Deliver);
  }
  if (!watching && QCoreApplication::instance()) {
    watching = true;
    WatchTopLevelWidgets();
  }
}

void Withdraw(HWND h) {
  uint32_t id = 0;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    auto it = g_localIds.find(h);
    if (it == g_localIds.end()) return;
    id = it->second;
    g_localIds.erase(it);
    g_localById.erase(id);
  }
  ipc::Withdraw(id);
}

bool IsProxy(HWND h) {
  if (!h) return false;
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_proxySet.count(h) != 0;
}

BOOL IsLive(HWND h) { return InfoOf(h, nullptr); }

BOOL IsVisible(HWND h) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) && i.visible;
}

int GetText(HWND h, LPSTR text, int maxCount) {
  if (text && maxCount > 0) text[0] = 0;
  ipc::WindowInfo i;
  return InfoOf(h, &i) ? CopyOut(i.title, text, maxCount) : 0;
}

int GetTextLength(HWND h) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) ? (int)i.title.size() : 0;
}

int GetClass(HWND h, LPSTR name, int maxCount) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) ? CopyOut(i.className, name, maxCount) : 0;
}

HWND GetOwner(HWND h) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) && i.ownerId ? ProxyFor(i.pid, i.ownerId) : nullptr;
}

HANDLE GetProp(HWND h, LPCSTR name) {
  ipc::WindowInfo i;
  if (!name || !InfoOf(h, &i)) return nullptr;
  // Programs outside this library may publish names in any case.
  std::string key = PropKey(name);
  for (const auto& p : i.props)
    if (PropKey(p.first.c_str()) == key) return (HANDLE)(ULONG_PTR)p.second;
  return nullptr;
}

BOOL GetRect(HWND h, LPRECT rect) {
  ipc::WindowInfo i;
  if (!rect || !InfoOf(h, &i)) return FALSE;
  rect->left = i.rect[0];
  rect->top = i.rect[1];
  rect->right = i.rect[2];
  rect->bottom = i.rect[3];
  return TRUE;
}

BOOL IsIconic(HWND h) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) && i.iconic;
}

BOOL IsEnabled(HWND h) {
  ipc::WindowInfo i;
  return InfoOf(h, &i) && i.enabled;
}

BOOL Enable(HWND h, BOOL on) { return Exchange(h, kRemoteEnable, on ? 1 : 0, 0, false, 0, nullptr); }

BOOL Minimize(HWND h) { return Exchange(h, kRemoteShow, SW_SHOWMINNOACTIVE, 0, false, 0, nullptr); }

HWND FromRemoteHandle(DWORD pid, ULONG_PTR value) {
  if (!pid || !value || pid == (DWORD)getpid()) return nullptr;
  for (const ipc::WindowInfo& w : ipc::Windows())
    if (w.pid == pid && w.handle == (uint64_t)value) return ProxyFor(w.pid, w.id);
  return nullptr;
}

DWORD SenderPid() { return g_currentSender; }

DWORD GetProcessId(HWND h) {
  ProxyTag t;
  return TagOf(h, &t) ? t.pid : 0;
}

BOOL Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Exchange(h, msg, wParam, lParam, false, 0, nullptr);
}

LRESULT Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, unsigned timeoutMs, bool* answered) {
  int64_t r = 0;
  bool ok = false;
  if (!IsGuiThread() || !IsProxy(h)) {
    ok = Exchange(h, msg, wParam, lParam, true, timeoutMs, &r);
  } else {
    // The GUI thread keeps handling messages sent to its windows meanwhile.
    bool finished = false;
    std::thread exchange([&] {
      bool res = Exchange(h, msg, wParam, lParam, true, timeoutMs, &r);
      std::lock_guard<std::mutex> lock(g_jobMutex);
      ok = res;
      finished = true;
      g_jobCv.notify_all();
    });
    for (;;) {
      DrainSent();
      std::unique_lock<std::mutex> lock(g_jobMutex);
      g_jobCv.wait(lock, [&] { return finished || !g_jobs.empty(); });
      if (finished) break;
    }
    exchange.join();
  }
  if (answered) *answered = ok;
  return ok ? (LRESULT)r : 0;
}

CWnd* ProxyWnd(HWND h) {
  static std::map<HWND, CWnd*> wrappers;  // one per proxy, kept for the process
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_proxySet.count(h)) return nullptr;
  CWnd*& w = wrappers[h];
  if (!w) {
    w = new CWnd;
    w->m_hWnd = h;
  }
  return w;
}

BOOL Activate(HWND h) {
  ProxyTag t;
  return TagOf(h, &t) && ipc::Activate(t.pid, t.id);
}

HWND Find(LPCSTR className, LPCSTR title) {
  std::string cls = className && !IS_INTRESOURCE(className) ? PropKey(className) : std::string();
  for (const ipc::WindowInfo& w : ipc::Windows()) {
    if (className && PropKey(w.className.c_str()) != cls) continue;
    if (title && w.title != title) continue;
    return ProxyFor(w.pid, w.id);
  }
  return nullptr;
}

BOOL Enum(WNDENUMPROC fn, LPARAM lParam) {
  for (const ipc::WindowInfo& w : ipc::Windows())
    if (!fn(ProxyFor(w.pid, w.id), lParam)) return FALSE;
  return TRUE;
}

}  // namespace afxipc

DWORD AfxGetMessageSenderProcessId() { return afxipc::SenderPid(); }
HWND AfxFindWindowOfProcess(DWORD pid, ULONG_PTR handleValue) {
  return afxipc::FromRemoteHandle(pid, handleValue);
}
