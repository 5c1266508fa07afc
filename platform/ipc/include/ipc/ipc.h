// Windows of other programs of the suite: a per-user registry of every
// running program's top-level windows, messages posted or sent to them over
// a Unix domain socket per process, and activation requests.
//
// Everything lives in the user's runtime folder ($XDG_RUNTIME_DIR/nxsuite-ipc,
// or /tmp/nxsuite-<uid>/ipc), created owner-only. Each process keeps one small
// file listing its windows (replaced atomically when they change, removed at
// exit) and one socket "<pid>.sock". A reader skips and removes the entries of
// processes that died without cleaning up, so a crash leaves nothing visible.
//
// Titles and class names are CP932 text, as everywhere in the suite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace ipc {

// One top-level window as other processes see it.
struct WindowInfo {
  uint32_t pid = 0;       // owning process
  uint32_t id = 0;        // unique within the process, never 0
  std::string title;
  std::string className;
  bool visible = false;
  uint32_t ownerId = 0;   // id of the owner window in the same process, 0 = none
  // Screen rectangle (left, top, right, bottom) and minimised state, as the
  // owning process last published them.
  int32_t rect[4] = {0, 0, 0, 0};
  bool iconic = false;
  bool enabled = true;
  // The window's handle inside its own process, as that process passes it
  // in message parameters (a number, meaningful only with the pid).
  uint64_t handle = 0;
  std::map<std::string, uint64_t> props;  // window properties (name -> value)
};

// The folder holding the registry files and sockets (created on demand).
// Empty when it cannot be created with owner-only permissions.
std::string RuntimeDir();

// This process's own windows. Publish adds or replaces the window with the
// same id (pid is filled in); Withdraw removes it. Both bring this process's
// registry file up to date before they return (a window published with
// what the file already says writes nothing).
bool Publish(const WindowInfo& w);
bool Withdraw(uint32_t id);
// The same for a change of state only: a window newly listed, or one whose
// title, class name, owner, handle or properties (what other processes
// find it by) changed, is written before the call returns; a change of
// visibility, place, minimised or enabled state is written soon by a thread
// of the registry's own, together with the changes made meanwhile, so the
// caller never waits for the disk for them. Readers in this process see
// every change at once, and every message this process posts, sends or
// activates elsewhere writes pending changes first.
bool PublishLater(const WindowInfo& w);
// Writes the changes not yet in the file now.
bool Flush();
// Removes this process's registry file and socket (also done at exit).
void Shutdown();

// Windows of every live suite process, this one included when includeSelf.
// Ordered by pid, then by the order each process published them.
std::vector<WindowInfo> Windows(bool includeSelf = false);
// One window; false when its process is gone or does not list it.
bool Lookup(uint32_t pid, uint32_t id, WindowInfo* out = nullptr);
// True when the process is running and still the one that registered.
bool IsLive(uint32_t pid);

// A message arriving from another process.
enum class Kind : uint32_t { Post = 1, Send = 2, Activate = 3 };
struct Message {
  Kind kind = Kind::Post;
  uint32_t fromPid = 0;
  uint32_t window = 0;     // target window id in this process
  uint32_t msg = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  std::vector<char> data;  // a copied block (WM_COPYDATA), else empty
};

// Called on the socket's worker thread for every incoming message. For Send
// the return value is the reply; the sender waits for it only up to its own
// timeout. Posts and activations are acknowledged before the handler runs,
// so a slow handler never holds up a poster.
using Handler = std::function<int64_t(const Message&)>;

// Starts listening on this process's socket (idempotent; replaces the
// handler). Without a handler nothing is accepted and peers' posts fail.
bool Listen(Handler handler);
void StopListening();

// Queues a message for a window of another process; false when the process
// is gone, no longer lists the window, or does not answer within a short time.
bool Post(uint32_t pid, uint32_t window, uint32_t msg, uint64_t wParam, int64_t lParam,
          const void* data = nullptr, size_t size = 0);
// Delivers a message and waits up to timeoutMs for the receiver's reply.
// False (result untouched) when the process is gone or the time ran out.
bool Send(uint32_t pid, uint32_t window, uint32_t msg, uint64_t wParam, int64_t lParam,
          unsigned timeoutMs, int64_t* result, const void* data = nullptr, size_t size = 0);
// Asks the owning process to restore, raise and focus its window.
bool Activate(uint32_t pid, uint32_t window);

}  // namespace ipc
