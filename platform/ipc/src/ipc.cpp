// Registry files, sockets and message frames of ipc.h.
#include "ipc/ipc.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

namespace ipc {
namespace {

constexpr uint32_t kMagic = 0x4E584950;  // frame marker
constexpr uint32_t kMaxData = 16u << 20; // largest copied block accepted
constexpr unsigned kPostTimeoutMs = 2000;

#pragma pack(push, 1)
struct Frame {
  uint32_t magic;
  uint32_t kind;
  uint32_t fromPid;
  uint32_t window;
  uint32_t msg;
  uint32_t size;
  uint64_t wParam;
  int64_t lParam;
};
struct Reply {
  uint32_t magic;
  uint32_t ok;
  int64_t result;
};
#pragma pack(pop)

std::mutex g_mutex;                 // guards g_windows and the versions below
std::vector<WindowInfo> g_windows;  // this process's published windows
bool g_atexit = false;
// Every change of g_windows takes the next version; the registry file holds
// g_fileVersion. Later writes never replace a newer file with an older list.
uint64_t g_version = 0;
uint64_t g_takenVersion = 0;        // newest version the writer has taken up
std::mutex g_fileMutex;             // one writer of the file at a time
std::atomic<uint64_t> g_fileVersion{0};  // changed under g_fileMutex

// The thread that writes changes of state, started on first use; Shutdown,
// which also runs at exit, stops it after its last write. A child made by
// fork() has none of its parent's threads and starts its own.
struct Writer {
  std::thread thread;
  std::condition_variable cv;
  bool stop = false;
  pid_t owner = getpid();
};
Writer* g_writer = nullptr;          // guarded by g_mutex

void EnsureAtExit() {
  if (!g_atexit) {
    g_atexit = true;
    std::atexit([] { Shutdown(); });
  }
}

// Process start time (clock ticks since boot) from /proc; 0 when the process
// is gone or a zombie, which counts as dead.
unsigned long long StartTime(uint32_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%u/stat", pid);
  std::ifstream in(path);
  std::string s;
  if (!std::getline(in, s)) return 0;
  size_t p = s.rfind(')');
  if (p == std::string::npos) return 0;
  std::istringstream rest(s.substr(p + 1));
  std::string field;
  // state is field 3, starttime field 22 (counting from pid = 1)
  std::vector<std::string> f;
  while (rest >> field) f.push_back(field);
  if (f.size() < 20 || f[0] == "Z" || f[0] == "X") return 0;
  return std::strtoull(f[19].c_str(), nullptr, 10);
}

std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string r;
  r.reserve(s.size() * 2 + 1);
  r += '=';  // keeps empty fields readable by >>
  for (unsigned char c : s) {
    r += d[c >> 4];
    r += d[c & 15];
  }
  return r;
}

std::string Unhex(const std::string& s) {
  std::string r;
  for (size_t i = 1; i + 1 < s.size(); i += 2) r += (char)std::stoi(s.substr(i, 2), nullptr, 16);
  return r;
}

std::string RegistryPath(uint32_t pid) { return RuntimeDir() + "/" + std::to_string(pid) + ".win"; }
std::string SocketPath(uint32_t pid) { return RuntimeDir() + "/" + std::to_string(pid) + ".sock"; }

// This process's registry file as text, empty when it lists no window.
// Called with g_mutex held.
std::string RegistryText() {
  if (g_windows.empty()) return std::string();
  static uint32_t s_pid = 0;
  static unsigned long long s_start = 0;
  uint32_t pid = (uint32_t)getpid();
  if (pid != s_pid) {
    s_pid = pid;
    s_start = StartTime(pid);
  }
  std::ostringstream out;
  out << "nxwin 1 " << s_start << "\n";
  for (const WindowInfo& w : g_windows) {
    out << "w " << w.id << ' ' << w.ownerId << ' ' << (w.visible ? 1 : 0) << ' ' << Hex(w.title) << ' '
        << Hex(w.className) << "\n";
    out << "r " << w.rect[0] << ' ' << w.rect[1] << ' ' << w.rect[2] << ' ' << w.rect[3] << ' ' << (w.iconic ? 1 : 0)
        << ' ' << (w.enabled ? 1 : 0) << ' ' << w.handle << "\n";
    for (const auto& p : w.props) out << "p " << Hex(p.first) << ' ' << p.second << "\n";
  }
  return out.str();
}

// Replaces this process's registry file with the list of the given version
// (an empty text removes it): a new file renamed over the old one, so a
// reader sees the old list or the new one, never half of either. A version
// older than the file's is not written.
bool WriteRegistry(const std::string& text, uint64_t version) {
  std::lock_guard<std::mutex> lock(g_fileMutex);
  if (version <= g_fileVersion) return true;
  std::string dir = RuntimeDir();
  if (dir.empty()) return false;
  std::string path = RegistryPath((uint32_t)getpid());
  if (text.empty()) {
    unlink(path.c_str());
    g_fileVersion = version;
    return true;
  }
  std::string tmp = path + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
  ok = close(fd) == 0 && ok;
  if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  g_fileVersion = version;
  return true;
}

// Writes the newest list unless the file has it already.
bool WriteNewest() {
  std::string text;
  uint64_t version;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    version = g_version;
    if (version <= g_fileVersion) return true;
    text = RegistryText();
  }
  return WriteRegistry(text, version);
}

// What other processes find a window by (FindWindow, EnumWindows and
// properties, the handle another process was given, the owner chain)...
bool SameName(const WindowInfo& a, const WindowInfo& b) {
  return a.title == b.title && a.className == b.className && a.ownerId == b.ownerId && a.handle == b.handle &&
         a.props == b.props;
}
// ... and the state they read of it once found.
bool SameState(const WindowInfo& a, const WindowInfo& b) {
  return a.visible == b.visible && std::equal(a.rect, a.rect + 4, b.rect) && a.iconic == b.iconic &&
         a.enabled == b.enabled;
}

void WriterLoop(Writer* w) {
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    w->cv.wait(lock, [w] { return w->stop || g_takenVersion != g_version; });
    if (w->stop) return;
    // Changes made while this write goes on are written together next.
    uint64_t version = g_takenVersion = g_version;
    std::string text = RegistryText();
    lock.unlock();
    WriteRegistry(text, version);
    lock.lock();
  }
}

enum class Changed { Nothing, State, Name };

// Puts the window into the list (replacing the one with its id), or takes
// it out when remove; how the list changed. A new or removed window counts
// as a change of name. Called with g_mutex held.
Changed Change(const WindowInfo& w, bool remove) {
  auto it = std::find_if(g_windows.begin(), g_windows.end(), [&](const WindowInfo& x) { return x.id == w.id; });
  Changed what = Changed::Name;
  if (remove) {
    if (it == g_windows.end()) return Changed::Nothing;
    g_windows.erase(it);
  } else {
    WindowInfo copy = w;
    copy.pid = (uint32_t)getpid();
    if (it != g_windows.end()) {
      if (SameName(*it, copy)) {
        if (SameState(*it, copy)) return Changed::Nothing;
        what = Changed::State;
      }
      *it = std::move(copy);
    } else {
      g_windows.push_back(std::move(copy));
    }
  }
  ++g_version;
  return what;
}

// Hands the newest list to the writer thread (started on first use).
// Called with g_mutex held.
void WakeWriter() {
  if (g_writer && g_writer->owner != getpid()) g_writer = nullptr;  // the parent's, left as it is
  if (!g_writer) {
    g_writer = new Writer;
    g_writer->thread = std::thread(WriterLoop, g_writer);
  }
  g_writer->cv.notify_one();
}

// Reads one process's registry file. Returns false (and removes the file and
// the socket) when the process that wrote it is no longer running.
bool ReadRegistry(uint32_t pid, std::vector<WindowInfo>* out) {
  std::ifstream in(RegistryPath(pid));
  if (!in) return false;
  std::string tag, version;
  unsigned long long start = 0;
  if (!(in >> tag >> version >> start) || tag != "nxwin") return false;
  if (start == 0 || StartTime(pid) != start) {
    unlink(RegistryPath(pid).c_str());
    unlink(SocketPath(pid).c_str());
    return false;
  }
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    ls >> tag;
    if (tag == "w") {
      WindowInfo w;
      int vis = 0;
      std::string title, cls;
      if (!(ls >> w.id >> w.ownerId >> vis >> title >> cls)) continue;
      w.pid = pid;
      w.visible = vis != 0;
      w.title = Unhex(title);
      w.className = Unhex(cls);
      out->push_back(std::move(w));
    } else if (tag == "r" && !out->empty()) {
      WindowInfo& w = out->back();
      int iconic = 0, enabled = 1;
      int32_t r[4];
      uint64_t handle = 0;
      if (ls >> r[0] >> r[1] >> r[2] >> r[3] >> iconic >> enabled >> handle) {
        std::copy(r, r + 4, w.rect);
        w.iconic = iconic != 0;
        w.enabled = enabled != 0;
        w.handle = handle;
      }
    } else if (tag == "p" && !out->empty()) {
      std::string name;
      uint64_t value = 0;
      if (ls >> name >> value) out->back().props[Unhex(name)] = value;
    }
  }
  return true;
}

// ---- sockets -------------------------------------------------------------

bool FillAddress(uint32_t pid, sockaddr_un* a) {
  std::string path = SocketPath(pid);
  std::memset(a, 0, sizeof *a);
  a->sun_family = AF_UNIX;
  if (path.size() >= sizeof a->sun_path) return false;
  std::memcpy(a->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void SetTimeouts(int fd, unsigned ms) {
  timeval tv{(time_t)(ms / 1000), (suseconds_t)((ms % 1000) * 1000)};
  if (ms == 0) tv.tv_usec = 1000;
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool WriteAll(int fd, const void* p, size_t n) {
  const char* c = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t k = send(fd, c, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    c += k;
    n -= (size_t)k;
  }
  return true;
}

bool ReadAll(int fd, void* p, size_t n) {
  char* c = static_cast<char*>(p);
  while (n > 0) {
    ssize_t k = recv(fd, c, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    c += k;
    n -= (size_t)k;
  }
  return true;
}

// One request: connect, write the frame, read the reply. Every step is bound
// by timeoutMs so a hung or stopped peer never holds the caller.
bool Exchange(Kind kind, uint32_t pid, uint32_t window, uint32_t msg, uint64_t wParam, int64_t lParam,
              const void* data, size_t size, unsigned timeoutMs, int64_t* result) {
  // The receiver may look up the windows this process named to it.
  Flush();
  // Only to a window its live process still lists.
  if (size > kMaxData || (size && !data) || !Lookup(pid, window)) return false;
  sockaddr_un a;
  if (!FillAddress(pid, &a)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  SetTimeouts(fd, timeoutMs);
  bool ok = false;
  if (connect(fd, (sockaddr*)&a, sizeof a) == 0) {
    Frame f{kMagic, (uint32_t)kind, (uint32_t)getpid(), window, msg, (uint32_t)size, wParam, lParam};
    Reply r{};
    ok = WriteAll(fd, &f, sizeof f) && (size == 0 || WriteAll(fd, data, size)) && ReadAll(fd, &r, sizeof r) &&
         r.magic == kMagic && r.ok == 1;
    if (ok && result) *result = r.result;
  }
  close(fd);
  return ok;
}

struct Server {
  int listenFd = -1;
  int stopPipe[2] = {-1, -1};
  std::thread thread;
  std::shared_ptr<Handler> handler;
};
std::mutex g_serverMutex;
std::unique_ptr<Server> g_server;

void Serve(int fd, std::shared_ptr<Handler> handler) {
  SetTimeouts(fd, kPostTimeoutMs);
  ucred cred{};
  socklen_t len = sizeof cred;
  Frame f{};
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid() ||
      !ReadAll(fd, &f, sizeof f) || f.magic != kMagic || f.size > kMaxData ||
      f.kind < (uint32_t)Kind::Post || f.kind > (uint32_t)Kind::Activate) {
    close(fd);
    return;
  }
  Message m;
  m.kind = (Kind)f.kind;
  m.fromPid = cred.pid > 0 ? (uint32_t)cred.pid : f.fromPid;
  m.window = f.window;
  m.msg = f.msg;
  m.wParam = f.wParam;
  m.lParam = f.lParam;
  m.data.resize(f.size);
  if (f.size && !ReadAll(fd, m.data.data(), f.size)) {
    close(fd);
    return;
  }
  Reply r{kMagic, 1, 0};
  if (m.kind != Kind::Send) {
    // Queued kinds: acknowledge first, then hand over.
    WriteAll(fd, &r, sizeof r);
    close(fd);
    (*handler)(m);
    return;
  }
  r.result = (*handler)(m);
  WriteAll(fd, &r, sizeof r);  // fails quietly when the sender gave up
  close(fd);
}

void AcceptLoop(Server* s) {
  for (;;) {
    pollfd p[2] = {{s->listenFd, POLLIN, 0}, {s->stopPipe[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[1].revents) return;
    if (p[0].revents & POLLIN) {
      int fd = accept4(s->listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      // One thread per connection: a handler that blocks on one message
      // does not keep the next one from being read.
      std::thread(Serve, fd, s->handler).detach();
    }
  }
}

}  // namespace

std::string RuntimeDir() {
  const char* x = std::getenv("XDG_RUNTIME_DIR");
  std::string base;
  if (x && *x && access(x, W_OK | X_OK) == 0) {
    base = x;
  } else {
    base = "/tmp/nxsuite-" + std::to_string(getuid());
    if (mkdir(base.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  }
  std::string dir = base + "/nxsuite-ipc";
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  // Refuse a folder someone else owns or others can enter.
  struct stat st;
  for (const std::string& d : {base, dir}) {
    if (lstat(d.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077))
      return std::string();
  }
  return dir;
}

bool Publish(const WindowInfo& w) {
  if (w.id == 0) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EnsureAtExit();
    Change(w, false);
  }
  return WriteNewest();
}

bool Withdraw(uint32_t id) {
  WindowInfo w;
  w.id = id;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (Change(w, true) == Changed::Nothing) return false;
  }
  return WriteNewest();
}

bool PublishLater(const WindowInfo& w) {
  if (w.id == 0) return false;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    EnsureAtExit();
    switch (Change(w, false)) {
      case Changed::Nothing:
        return true;
      case Changed::State:
        WakeWriter();
        return true;
      case Changed::Name:
        break;
    }
  }
  return WriteNewest();
}

bool Flush() { return WriteNewest(); }

void Shutdown() {
  StopListening();
  Writer* writer = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::swap(writer, g_writer);
    if (writer && writer->owner != getpid()) writer = nullptr;
    if (writer) {
      writer->stop = true;
      writer->cv.notify_one();
    }
  }
  // The writer's last write ends before the file goes.
  if (writer && writer->thread.joinable()) writer->thread.join();
  delete writer;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_windows.clear();
  ++g_version;
  std::lock_guard<std::mutex> file(g_fileMutex);
  g_fileVersion = g_version;
  std::string dir = RuntimeDir();
  if (!dir.empty()) unlink(RegistryPath((uint32_t)getpid()).c_str());
}

namespace {

// What the last look at the registry folder found. Programs ask for the
// other processes' windows on every idle pass (tens of times a second):
// the folder is listed again only when it changed (a registry file is
// replaced by a rename, which changes the folder), a file is read again
// only when it is another file or changed or its writer has ended, and the
// writers' start times are checked again at most once a second, which finds
// within a second a writer that is a zombie or whose number another process
// has taken.
struct ScanCache {
  struct Entry {
    ino_t ino = 0;
    struct timespec mtime = {};
    off_t size = 0;
    std::vector<WindowInfo> windows;
  };
  std::string dir;
  struct timespec dirMtime = {};
  ino_t dirIno = 0;
  bool listed = false;
  std::vector<uint32_t> pids;
  std::map<uint32_t, Entry> entries;
  std::chrono::steady_clock::time_point checked;
};
std::mutex g_scanMutex;
ScanCache g_scan;
constexpr auto kLivenessCheck = std::chrono::seconds(1);

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::vector<uint32_t> ListRegistry(const std::string& dir) {
  std::vector<uint32_t> pids;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const char* n = e->d_name;
      size_t len = std::strlen(n);
      if (len > 4 && std::strcmp(n + len - 4, ".win") == 0) {
        char* end = nullptr;
        unsigned long pid = std::strtoul(n, &end, 10);
        if (end == n + len - 4 && pid > 0) pids.push_back((uint32_t)pid);
      }
    }
    closedir(d);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace

std::vector<WindowInfo> Windows(bool includeSelf) {
  std::string dir = RuntimeDir();
  if (dir.empty()) return {};
  uint32_t self = (uint32_t)getpid();
  std::vector<WindowInfo> all;
  std::lock_guard<std::mutex> scanLock(g_scanMutex);
  ScanCache& c = g_scan;
  auto now = std::chrono::steady_clock::now();
  bool recheck = !c.listed || c.dir != dir || now - c.checked >= kLivenessCheck;
  struct stat dst;
  bool dirKnown = stat(dir.c_str(), &dst) == 0;
  if (recheck || !dirKnown || dst.st_ino != c.dirIno || !SameTime(dst.st_mtim, c.dirMtime)) {
    c.pids = ListRegistry(dir);
    c.dir = dir;
    c.listed = dirKnown;
    c.dirIno = dirKnown ? dst.st_ino : 0;
    c.dirMtime = dirKnown ? dst.st_mtim : timespec{};
  }
  if (recheck) c.checked = now;
  std::map<uint32_t, ScanCache::Entry> kept;
  for (uint32_t pid : c.pids) {
    if (pid == self) {
      if (includeSelf) {
        std::lock_guard<std::mutex> lock(g_mutex);
        all.insert(all.end(), g_windows.begin(), g_windows.end());
      }
      continue;
    }
    struct stat fst;
    if (stat(RegistryPath(pid).c_str(), &fst) != 0) continue;
    auto it = c.entries.find(pid);
    // A writer that has ended is seen at once (kill sends nothing with
    // signal 0): its file is read again, which clears it away.
    bool running = kill((pid_t)pid, 0) == 0 || errno == EPERM;
    if (!recheck && running && it != c.entries.end() && it->second.ino == fst.st_ino &&
        it->second.size == fst.st_size && SameTime(it->second.mtime, fst.st_mtim)) {
      all.insert(all.end(), it->second.windows.begin(), it->second.windows.end());
      kept[pid] = std::move(it->second);
      continue;
    }
    ScanCache::Entry e;
    if (!ReadRegistry(pid, &e.windows)) continue;
    e.ino = fst.st_ino;
    e.mtime = fst.st_mtim;
    e.size = fst.st_size;
    all.insert(all.end(), e.windows.begin(), e.windows.end());
    kept[pid] = std::move(e);
  }
  c.entries = std::move(kept);
  return all;
}

bool Lookup(uint32_t pid, uint32_t id, WindowInfo* out) {
  std::vector<WindowInfo> list;
  if (pid == (uint32_t)getpid()) {
    std::lock_guard<std::mutex> lock(g_mutex);
    list = g_windows;
  } else if (!ReadRegistry(pid, &list)) {
    return false;
  }
  for (WindowInfo& w : list) {
    if (w.id == id) {
      if (out) *out = std::move(w);
      return true;
    }
  }
  return false;
}

bool IsLive(uint32_t pid) {
  if (pid == 0) return false;
  if (pid == (uint32_t)getpid()) return true;
  std::ifstream in(RegistryPath(pid));
  std::string tag, version;
  unsigned long long start = 0;
  if (in >> tag >> version >> start && tag == "nxwin") return start != 0 && StartTime(pid) == start;
  // A process that listens without having published a window yet.
  return StartTime(pid) != 0;
}

bool Listen(Handler handler) {
  if (!handler) return false;
  std::lock_guard<std::mutex> lock(g_serverMutex);
  if (g_server) {
    g_server->handler = std::make_shared<Handler>(std::move(handler));
    return true;
  }
  {
    std::lock_guard<std::mutex> l(g_mutex);
    EnsureAtExit();
  }
  sockaddr_un a;
  if (RuntimeDir().empty() || !FillAddress((uint32_t)getpid(), &a)) return false;
  auto s = std::make_unique<Server>();
  s->handler = std::make_shared<Handler>(std::move(handler));
  s->listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s->listenFd < 0) return false;
  unlink(a.sun_path);  // left by an earlier process with this pid
  // The folder is ours alone and every peer's user is checked on accept;
  // the socket is made the owner's only as well. The process's umask is
  // left alone: other threads create files meanwhile.
  bool ok = bind(s->listenFd, (sockaddr*)&a, sizeof a) == 0 && chmod(a.sun_path, 0600) == 0 &&
            listen(s->listenFd, 64) == 0 && pipe2(s->stopPipe, O_CLOEXEC) == 0;
  if (!ok) {
    close(s->listenFd);
    return false;
  }
  s->thread = std::thread(AcceptLoop, s.get());
  g_server = std::move(s);
  return true;
}

void StopListening() {
  std::unique_ptr<Server> s;
  {
    std::lock_guard<std::mutex> lock(g_serverMutex);
    s = std::move(g_server);
  }
  if (!s) return;
  char c = 1;
  if (write(s->stopPipe[1], &c, 1) < 0) {
  }
  if (s->thread.joinable()) s->thread.join();
  close(s->listenFd);
  close(s->stopPipe[0]);
  close(s->stopPipe[1]);
  unlink(SocketPath((uint32_t)getpid()).c_str());
}

bool Post(uint32_t pid, uint32_t window, uint32_t msg, uint64_t wParam, int64_t lParam, const void* data,
          size_t size) {
  return Exchange(Kind::Post, pid, window, msg, wParam, lParam, data, size, kPostTimeoutMs, nullptr);
}

bool Send(uint32_t pid, uint32_t window, uint32_t msg, uint64_t wParam, int64_t lParam, unsigned timeoutMs,
          int64_t* result, const void* data, size_t size) {
  int64_t r = 0;
  if (!Exchange(Kind::Send, pid, window, msg, wParam, lParam, data, size, timeoutMs, &r)) return false;
  if (result) *result = r;
  return true;
}

bool Activate(uint32_t pid, uint32_t window) {
  return Exchange(Kind::Activate, pid, window, 0, 0, 0, nullptr, 0, kPostTimeoutMs, nullptr);
}

}  // namespace ipc
