// Mutexes, semaphores, events, waits, threads, critical sections and timing.
#include "internal.h"
#include "win/objectinfo.h"
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

using win::detail::KObject;
using win::detail::Kind;

namespace {

const int kPollMs = 3;

DWORD ThreadId() { return (DWORD)syscall(SYS_gettid); }

bool MkdirAll(const std::string& path, mode_t mode) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty()) {
        if (mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) return false;
      }
    }
    if (i < path.size()) cur += path[i];
  }
  return true;
}

// ---- named objects: files under the object folder ----

struct NameParts {
  bool global = false;
  std::string file;  // file-name-safe form
};

bool SplitName(const char* name, NameParts& out) {
  std::string n = name;
  if (_strnicmp(n.c_str(), "Global\\", 7) == 0) {
    out.global = true;
    n = n.substr(7);
  } else if (_strnicmp(n.c_str(), "Local\\", 6) == 0) {
    n = n.substr(6);
  } else if (_strnicmp(n.c_str(), "Session\\", 8) == 0) {
    size_t p = n.find('\\', 8);
    n = p == std::string::npos ? n.substr(8) : n.substr(p + 1);
  }
  if (n.empty() || n.size() > 200) return false;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : n) {
    if (isalnum(c) || c == '_' || c == '-' || c == '.') {
      out.file += (char)c;
    } else {
      out.file += '%';
      out.file += hex[c >> 4];
      out.file += hex[c & 15];
    }
  }
  return true;
}

}  // namespace

// Why the object folder or one of its files was last refused in this thread.
static thread_local std::string t_folderRefusal;

namespace win {
namespace detail {
// Opens a file of the object folder. The name is never followed as a link
// and a FIFO is not waited for; only a regular file with one name is used
// (a hard link to somebody's file is not). A file of ours gets the object's
// mode; in the per-user folder a file of another account is refused, in the
// shared folder it is used as it is (it is that account's object).
int OpenObjectFile(const std::string& path, int flags, mode_t mode, bool global) {
  int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) {
      // A link or a socket under the object's name.
      t_folderRefusal = path + ": not a regular file of this account's objects";
      errno = EACCES;
    }
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || (!global && st.st_uid != geteuid())) {
    close(fd);
    t_folderRefusal = path + ": not a regular file of this account's objects";
    errno = EACCES;
    return -1;
  }
  if (st.st_uid == geteuid() && (st.st_mode & 07777) != mode) fchmod(fd, mode);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
}  // namespace detail
}  // namespace win

namespace {
using win::detail::OpenObjectFile;

std::string Octal(mode_t m) {
  char b[16];
  snprintf(b, sizeof b, "%04o", (unsigned)(m & 07777));
  return b;
}

// Makes sure of a folder only this account may use: made with mode 0700
// when missing; an existing one must be a real folder (not a link) of this
// account, and is narrowed to 0700 when it was open to others. Checked on
// the opened folder, not on its name.
// The folder made with the mode when missing and opened as itself (never
// through a link); -1 with the refusal said when it cannot be.
int OpenOwnFolder(const std::string& dir, mode_t mode) {
  if (mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
    t_folderRefusal = dir + ": cannot be made (" + strerror(errno) + ")";
    return -1;
  }
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) t_folderRefusal = dir + ": not a folder of its own (a link or a file) (" + strerror(errno) + ")";
  return fd;
}

bool PrivateFolder(const std::string& dir) {
  int fd = OpenOwnFolder(dir, 0700);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_uid != geteuid()) {
    t_folderRefusal = dir + ": belongs to another account (uid " + std::to_string(st.st_uid) + ")";
    ok = false;
  }
  if (ok && (st.st_mode & 0077) && fchmod(fd, 0700) != 0) {
    t_folderRefusal = dir + ": open to others (mode " + Octal(st.st_mode) + ") and cannot be narrowed";
    ok = false;
  }
  close(fd);
  return ok;
}

// A folder every account shares: a real folder (not a link) with the
// sticky bit, so that nobody removes or renames another account's files in
// it, or one of this account's own. Made with mode 1777 when missing.
bool SharedFolder(const std::string& dir) {
  int fd = OpenOwnFolder(dir, 01777);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_uid == geteuid() && (st.st_mode & 07777) != 01777) ok = fchmod(fd, 01777) == 0 && fstat(fd, &st) == 0;
  if (ok && st.st_uid != geteuid() && !(st.st_mode & S_ISVTX)) {
    t_folderRefusal = dir + ": belongs to another account (uid " + std::to_string(st.st_uid) +
                      ") and is not sticky (mode " + Octal(st.st_mode) + ")";
    ok = false;
  }
  close(fd);
  return ok;
}

// The display this process was started on, for the record of who made an object.
std::string OwnDisplay() {
  const char* d = getenv("DISPLAY");
  if (d && *d) return d;
  d = getenv("WAYLAND_DISPLAY");
  return d && *d ? d : "";
}

// Presence of a named object across processes: every process holding a
// handle keeps a shared flock on "<base>.ref"; whoever can take it
// exclusively (under the guard lock) is the first and initialises the state.
struct Presence {
  int refFd = -1;
  bool existed = false;
  ~Presence() {
    if (refFd >= 0) close(refFd);
  }
  bool global = false;
  bool Open(const std::string& base, mode_t mode, bool createIfMissing, bool& created,
            const std::function<bool()>& init) {
    int guard = OpenObjectFile(base + ".guard", O_RDWR | O_CREAT, mode, global);
    if (guard < 0) return false;
    flock(guard, LOCK_EX);
    refFd = OpenObjectFile(base + ".ref", O_RDWR | O_CREAT, mode, global);
    bool ok = refFd >= 0;
    created = false;
    if (ok) {
      if (flock(refFd, LOCK_EX | LOCK_NB) == 0) {
        // Nobody holds the object.
        if (!createIfMissing) {
          ok = false;
          errno = ENOENT;
        } else {
          ok = init();
          created = ok;
        }
        if (created) {
          // Who made it, for a message of whoever finds it held.
          std::string rec = "pid=" + std::to_string(getpid()) + "\nuid=" + std::to_string(geteuid()) +
                            "\ndisplay=" + OwnDisplay() + "\n";
          if (ftruncate(refFd, 0) != 0 || pwrite(refFd, rec.data(), rec.size(), 0) != (ssize_t)rec.size()) {
            // Only the message of a later finder loses its detail.
          }
        }
      }
      if (ok) flock(refFd, LOCK_SH);
    }
    close(guard);
    existed = ok && !created;
    return ok;
  }
};

// Small state files read and written under their own flock.
struct StateFile {
  int fd = -1;
  ~StateFile() {
    if (fd >= 0) close(fd);
  }
  bool Open(const std::string& path, mode_t mode) {
    fd = OpenObjectFile(path, O_RDWR | O_CREAT, mode, (mode & 0066) != 0);
    return fd >= 0;
  }
  bool Read(int32_t* v, int n) {
    memset(v, 0, sizeof(int32_t) * n);
    return pread(fd, v, sizeof(int32_t) * n, 0) >= 0;
  }
  bool Write(const int32_t* v, int n) { return pwrite(fd, v, sizeof(int32_t) * n, 0) == (ssize_t)(sizeof(int32_t) * n); }
  void Lock() { flock(fd, LOCK_EX); }
  void Unlock() { flock(fd, LOCK_UN); }
};

// ---- mutex ----

struct MutexObj : KObject {
  MutexObj() : KObject(Kind::Mutex) {}
  DWORD owner = 0;
  unsigned count = 0;
  bool abandonedPending = false;
  // Named:
  bool named = false;
  std::unique_ptr<Presence> presence;
  int lockFd = -1;
  std::string key;
  ~MutexObj() override {
    if (lockFd >= 0) {
      if (owner) {
        // Closing the last handle while owning: the mutex is abandoned.
        flock(lockFd, LOCK_UN);
      }
      close(lockFd);
    }
  }
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return named; }
  bool Signaled() override {
    DWORD me = ThreadId();
    if (owner == me) return true;
    if (owner) return false;
    if (!named) return true;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) return false;
    flock(lockFd, LOCK_UN);
    return true;
  }
  DWORD TryAcquire() override {
    DWORD me = ThreadId();
    if (owner == me) {
      ++count;
      return WAIT_OBJECT_0;
    }
    if (owner) return WAIT_TIMEOUT;
    bool abandoned = false;
    if (named) {
      if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) return WAIT_TIMEOUT;
      // A pid left in the file means the previous owner ended without releasing.
      char buf[32] = {0};
      ssize_t n = pread(lockFd, buf, sizeof buf - 1, 0);
      if (n > 0) abandoned = true;
      char pid[32];
      int len = snprintf(pid, sizeof pid, "%d", (int)getpid());
      if (ftruncate(lockFd, 0) == 0 && pwrite(lockFd, pid, len, 0) != len) {
        // Without the marker abandonment cannot be told later; the mutex still works.
      }
    } else if (abandonedPending) {
      abandoned = true;
      abandonedPending = false;
    }
    owner = me;
    count = 1;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }
  bool Release() {
    if (owner != ThreadId()) return false;
    if (--count == 0) {
      owner = 0;
      if (named) {
        if (ftruncate(lockFd, 0) != 0) {
        }
        flock(lockFd, LOCK_UN);
      }
    }
    return true;
  }
};

// ---- semaphore ----

struct SemaphoreObj : KObject {
  SemaphoreObj() : KObject(Kind::Semaphore) {}
  LONG count = 0, max = 1;
  bool named = false;
  std::unique_ptr<Presence> presence;
  std::unique_ptr<StateFile> state;  // [count, max]
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return named; }
  bool Signaled() override {
    if (!named) return count > 0;
    int32_t v[2];
    state->Lock();
    state->Read(v, 2);
    state->Unlock();
    return v[0] > 0;
  }
  DWORD TryAcquire() override {
    if (!named) {
      if (count <= 0) return WAIT_TIMEOUT;
      --count;
      return WAIT_OBJECT_0;
    }
    int32_t v[2];
    state->Lock();
    state->Read(v, 2);
    DWORD r = WAIT_TIMEOUT;
    if (v[0] > 0) {
      --v[0];
      state->Write(v, 2);
      r = WAIT_OBJECT_0;
    }
    state->Unlock();
    return r;
  }
  bool Release(LONG n, LONG* prev) {
    if (!named) {
      if (n <= 0 || count + n > max) return false;
      if (prev) *prev = count;
      count += n;
      return true;
    }
    int32_t v[2];
    state->Lock();
    state->Read(v, 2);
    bool ok = n > 0 && (int64_t)v[0] + n <= v[1];
    if (ok) {
      if (prev) *prev = v[0];
      v[0] += n;
      state->Write(v, 2);
    }
    state->Unlock();
    return ok;
  }
};

// ---- event ----

struct EventObj : KObject {
  EventObj() : KObject(Kind::Event) {}
  bool manual = false;
  bool state = false;
  int waiters = 0;
  int pulses = 0;  // waiters to release because of PulseEvent
  bool named = false;
  std::unique_ptr<Presence> presence;
  std::unique_ptr<StateFile> file;  // [state, manual]
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return named; }
  void BeginWait() override { ++waiters; }
  void EndWait() override { --waiters; }
  bool Signaled() override {
    if (!named) return state || pulses > 0;
    int32_t v[2];
    file->Lock();
    file->Read(v, 2);
    file->Unlock();
    return v[0] != 0;
  }
  DWORD TryAcquire() override {
    if (!named) {
      if (state) {
        if (!manual) state = false;
        return WAIT_OBJECT_0;
      }
      if (pulses > 0) {
        --pulses;
        return WAIT_OBJECT_0;
      }
      return WAIT_TIMEOUT;
    }
    int32_t v[2];
    file->Lock();
    file->Read(v, 2);
    DWORD r = WAIT_TIMEOUT;
    if (v[0]) {
      if (!v[1]) {
        v[0] = 0;
        file->Write(v, 2);
      }
      r = WAIT_OBJECT_0;
    }
    file->Unlock();
    return r;
  }
  void Set(bool on) {
    if (!named) {
      state = on;
      if (!on) pulses = 0;
      return;
    }
    int32_t v[2];
    file->Lock();
    file->Read(v, 2);
    v[0] = on ? 1 : 0;
    file->Write(v, 2);
    file->Unlock();
  }
};

// ---- registry of named objects in this process ----

std::mutex g_namedMutex;
std::map<std::string, std::weak_ptr<KObject>>& NamedObjects() {
  static auto* m = new std::map<std::string, std::weak_ptr<KObject>>;
  return *m;
}

// Finds or creates the named object of a kind. make() builds a new
// process-local object (with its files open); returns null with last error set.
template <class T>
HANDLE OpenNamed(const char* name, const char* kindTag, bool create,
                 const std::function<bool(T&, const std::string& base, mode_t mode, bool& existed)>& make) {
  NameParts parts;
  if (!SplitName(name, parts)) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  std::string folder = win::detail::ObjectFolder(parts.global);
  if (folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::string key = std::string(parts.global ? "G:" : "L:") + kindTag + parts.file;
  std::lock_guard<std::mutex> lock(g_namedMutex);
  auto it = NamedObjects().find(key);
  if (it != NamedObjects().end()) {
    if (auto o = it->second.lock()) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return win::detail::NewHandle(o);
    }
  }
  auto obj = std::make_shared<T>();
  std::string base = folder + "/" + kindTag + parts.file;
  mode_t mode = parts.global ? 0666 : 0600;
  bool existed = false;
  if (!make(*obj, base, mode, existed)) {
    if (errno == ENOENT && !create) SetLastError(ERROR_FILE_NOT_FOUND);
    else SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  NamedObjects()[key] = obj;
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return win::detail::NewHandle(obj);
}

HANDLE MutexNamed(const char* name, bool create) {
  return OpenNamed<MutexObj>(name, "mutex.", create, [&](MutexObj& m, const std::string& base, mode_t mode, bool& existed) {
    m.named = true;
    m.presence.reset(new Presence);
    m.presence->global = (mode & 0066) != 0;
    bool created = false;
    if (!m.presence->Open(base, mode, create, created, [&] {
          // A new mutex starts unowned and not abandoned: clear a stale marker
          // unless a dead owner left it (then the first waiter sees the abandonment).
          return true;
        }))
      return false;
    existed = m.presence->existed;
    m.lockFd = OpenObjectFile(base + ".lock", O_RDWR | O_CREAT, mode, m.presence->global);
    if (m.lockFd < 0) return false;
    if (created) {
      // First holder: nobody can own it, so any marker left is from a process
      // that died while the object existed no more; start clean.
      if (flock(m.lockFd, LOCK_EX | LOCK_NB) == 0) {
        if (ftruncate(m.lockFd, 0) != 0) {
        }
        flock(m.lockFd, LOCK_UN);
      }
    }
    return true;
  });
}

}  // namespace

namespace win {
namespace detail {
// The folder of named objects. "Local\" objects live in a folder only this
// account may use (checked on every use, since /tmp is everybody's: another
// account could have made the folder first, or put a link in its place);
// "Global\" objects in a sticky folder every account shares. A refused
// folder gives "" and the reason in ObjectFolderRefusal().
std::string ObjectFolder(bool global) {
  t_folderRefusal.clear();
  std::string dir;
  const char* own = getenv("NX_GLOBAL_OBJECT_DIR");
  if (global && own && *own) {
    // A machine of its own for the objects of every session (tests).
    MkdirAll(own, 0700);
    dir = std::string(own) + "/objects";
    if (!SharedFolder(dir)) return std::string();
  } else if (global) {
    dir = "/tmp/nxsuite-global";
    if (!SharedFolder(dir)) return std::string();
    dir += "/objects";
    if (!SharedFolder(dir)) return std::string();
  } else {
    const char* rt = getenv("XDG_RUNTIME_DIR");
    std::string base;
    if (rt && *rt) {
      // The session's runtime folder is made by the system for this account
      // alone; one that is not this account's is not used.
      struct stat st;
      if (stat(rt, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        t_folderRefusal = std::string(rt) + ": the runtime folder (XDG_RUNTIME_DIR) is missing or another account's";
        return std::string();
      }
      base = std::string(rt) + "/nxsuite";
    } else {
      base = "/tmp/nxsuite-" + std::to_string(geteuid());
    }
    dir = base + "/objects";
    if (!PrivateFolder(base) || !PrivateFolder(dir)) return std::string();
  }
  return dir;
}
}  // namespace detail

std::string ObjectFolderRefusal() { return t_folderRefusal; }

bool FindNamedObjectMaker(const char* kind, const char* name, NamedObjectMaker& out) {
  out = NamedObjectMaker();
  NameParts parts;
  if (!kind || !name || !SplitName(name, parts)) return false;
  std::string folder = detail::ObjectFolder(parts.global);
  if (folder.empty()) return false;
  const std::string base = folder + "/" + kind + "." + parts.file;
  const mode_t mode = parts.global ? 0666 : 0600;
  // Under the object's guard, as an open looks: held when somebody keeps the
  // shared lock, so that an exclusive one is refused.
  int guard = OpenObjectFile(base + ".guard", O_RDONLY, mode, parts.global);
  if (guard < 0) return false;
  flock(guard, LOCK_EX);
  int fd = OpenObjectFile(base + ".ref", O_RDONLY, mode, parts.global);
  bool held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
  if (fd >= 0 && !held) flock(fd, LOCK_UN);
  char buf[512];
  ssize_t n = held ? pread(fd, buf, sizeof buf - 1, 0) : 0;
  if (fd >= 0) close(fd);
  close(guard);
  if (n <= 0) return false;
  buf[n] = 0;
  std::string text(buf);
  auto field = [&](const char* key) {
    std::string k = std::string(key) + "=";
    size_t at = text.find(k);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return std::string();
    size_t end = text.find('\n', at);
    return text.substr(at + k.size(), end == std::string::npos ? std::string::npos : end - at - k.size());
  };
  std::string pid = field("pid"), uid = field("uid");
  if (pid.empty() || uid.empty()) return false;
  out.pid = (unsigned)strtoul(pid.c_str(), nullptr, 10);
  out.uid = (unsigned)strtoul(uid.c_str(), nullptr, 10);
  out.display = field("display");
  // The account of a running maker comes from the system, not from the record.
  struct stat st;
  std::string proc = "/proc/" + std::to_string(out.pid);
  if (out.pid && stat(proc.c_str(), &st) == 0) {
    out.running = true;
    out.uid = st.st_uid;
  }
  return true;
}
}  // namespace win

// ---- the API ----

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL bInitialOwner, LPCSTR lpName) {
  HANDLE h;
  if (lpName && *lpName) {
    h = MutexNamed(lpName, true);
  } else {
    h = win::detail::NewHandle(std::make_shared<MutexObj>());
    SetLastError(ERROR_SUCCESS);
  }
  if (h && bInitialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
    // As on Windows, ownership is granted only to the creator of a new mutex.
    DWORD err = GetLastError();
    auto m = win::detail::LookupAs<MutexObj>(h, Kind::Mutex);
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    m->TryAcquire();
    SetLastError(err);
  }
  return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE h = MutexNamed(lpName, false);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReleaseMutex(HANDLE h) {
  auto m = win::detail::LookupAs<MutexObj>(h, Kind::Mutex);
  if (!m) return FALSE;
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    if (!m->Release()) {
      SetLastError(ERROR_NOT_OWNER);
      return FALSE;
    }
  }
  win::detail::NotifyWaiters();
  return TRUE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCSTR lpName) {
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!lpName || !*lpName) {
    auto s = std::make_shared<SemaphoreObj>();
    s->count = initial;
    s->max = maximum;
    SetLastError(ERROR_SUCCESS);
    return win::detail::NewHandle(s);
  }
  return OpenNamed<SemaphoreObj>(lpName, "sem.", true, [&](SemaphoreObj& s, const std::string& base, mode_t mode, bool& existed) {
    s.named = true;
    s.state.reset(new StateFile);
    if (!s.state->Open(base + ".state", mode)) return false;
    s.presence.reset(new Presence);
    s.presence->global = (mode & 0066) != 0;
    bool created = false;
    if (!s.presence->Open(base, mode, true, created, [&] {
          int32_t v[2] = {initial, maximum};
          s.state->Lock();
          bool ok = s.state->Write(v, 2);
          s.state->Unlock();
          return ok;
        }))
      return false;
    existed = s.presence->existed;
    return true;
  });
}

HANDLE OpenSemaphore(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE h = OpenNamed<SemaphoreObj>(lpName, "sem.", false, [&](SemaphoreObj& s, const std::string& base, mode_t mode, bool& existed) {
    s.named = true;
    s.state.reset(new StateFile);
    if (!s.state->Open(base + ".state", mode)) return false;
    s.presence.reset(new Presence);
    s.presence->global = (mode & 0066) != 0;
    bool created = false;
    if (!s.presence->Open(base, mode, false, created, [] { return false; })) return false;
    existed = true;
    return true;
  });
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL ReleaseSemaphore(HANDLE h, LONG n, LPLONG prev) {
  auto s = win::detail::LookupAs<SemaphoreObj>(h, Kind::Semaphore);
  if (!s) return FALSE;
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    if (n <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!s->Release(n, prev)) {
      SetLastError(ERROR_TOO_MANY_POSTS);
      return FALSE;
    }
  }
  win::detail::NotifyWaiters();
  return TRUE;
}

namespace {
HANDLE EventNamed(const char* name, bool create, bool manual, bool initial) {
  return OpenNamed<EventObj>(name, "event.", create, [&](EventObj& e, const std::string& base, mode_t mode, bool& existed) {
    e.named = true;
    e.file.reset(new StateFile);
    if (!e.file->Open(base + ".state", mode)) return false;
    e.presence.reset(new Presence);
    e.presence->global = (mode & 0066) != 0;
    bool created = false;
    if (!e.presence->Open(base, mode, create, created, [&] {
          int32_t v[2] = {initial ? 1 : 0, manual ? 1 : 0};
          e.file->Lock();
          bool ok = e.file->Write(v, 2);
          e.file->Unlock();
          return ok;
        }))
      return false;
    existed = e.presence->existed;
    return true;
  });
}
}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
  if (lpName && *lpName) return EventNamed(lpName, true, bManualReset, bInitialState);
  auto e = std::make_shared<EventObj>();
  e->manual = bManualReset;
  e->state = bInitialState;
  SetLastError(ERROR_SUCCESS);
  return win::detail::NewHandle(e);
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HANDLE h = EventNamed(lpName, false, false, false);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL SetEvent(HANDLE h) {
  auto e = win::detail::LookupAs<EventObj>(h, Kind::Event);
  if (!e) return FALSE;
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    e->Set(true);
  }
  win::detail::NotifyWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE h) {
  auto e = win::detail::LookupAs<EventObj>(h, Kind::Event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
  e->Set(false);
  return TRUE;
}

BOOL PulseEvent(HANDLE h) {
  auto e = win::detail::LookupAs<EventObj>(h, Kind::Event);
  if (!e) return FALSE;
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    if (e->named) {
      // Waiters in other processes poll: a pulse is seen by those that look
      // while it lasts, so it is held for one polling interval.
      e->Set(true);
    } else {
      e->pulses = e->manual ? e->waiters : (e->waiters > 0 ? 1 : 0);
      e->state = false;
    }
  }
  win::detail::NotifyWaiters();
  if (e->named) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kPollMs));
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    e->Set(false);
  }
  return TRUE;
}

// ---- waits ----

namespace {
DWORD WaitImpl(DWORD n, const HANDLE* handles, bool all, DWORD ms) {
  if (n == 0 || n > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<KObject>> objs;
  bool poll = false;
  for (DWORD i = 0; i < n; ++i) {
    auto o = win::detail::Lookup(handles[i]);
    if (!o || !o->Waitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    poll = poll || o->NeedsPolling();
    objs.push_back(o);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
  std::unique_lock<std::mutex> lock(win::detail::WaitMutex());
  for (auto& o : objs) o->BeginWait();
  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    if (!all) {
      bool done = false;
      for (DWORD i = 0; i < n && !done; ++i) {
        DWORD r = objs[i]->TryAcquire();
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) {
          result = r + i;
          done = true;
        }
      }
      if (done) break;
    } else {
      bool ready = true;
      for (auto& o : objs) ready = ready && o->Signaled();
      if (ready) {
        bool abandoned = false;
        for (auto& o : objs) abandoned = (o->TryAcquire() == WAIT_ABANDONED) || abandoned;
        result = abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
        break;
      }
    }
    auto now = std::chrono::steady_clock::now();
    if (ms != INFINITE && now >= deadline) {
      result = WAIT_TIMEOUT;
      break;
    }
    auto until = ms == INFINITE ? now + std::chrono::hours(1) : deadline;
    // A thread's end is found by polling once its routine has returned.
    bool pollNow = poll;
    for (auto& o : objs) pollNow = pollNow || o->NeedsPolling();
    if (pollNow) until = std::min(until, now + std::chrono::milliseconds(kPollMs));
    win::detail::WaitCondition().wait_until(lock, until);
  }
  for (auto& o : objs) o->EndWait();
  return result;
}
}  // namespace

DWORD WaitForSingleObject(HANDLE h, DWORD ms) { return WaitImpl(1, &h, false, ms); }
DWORD WaitForSingleObjectEx(HANDLE h, DWORD ms, BOOL) { return WaitImpl(1, &h, false, ms); }
DWORD WaitForMultipleObjects(DWORD n, const HANDLE* h, BOOL all, DWORD ms) { return WaitImpl(n, h, all != FALSE, ms); }

// ---- critical sections ----

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
  memset(cs, 0, sizeof *cs);
  cs->impl = new std::recursive_mutex;
}
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD) {
  InitializeCriticalSection(cs);
  return TRUE;
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
  static_cast<std::recursive_mutex*>(cs->impl)->lock();
  ++cs->RecursionCount;
  cs->OwningThread = (HANDLE)(uintptr_t)ThreadId();
}
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
  if (!static_cast<std::recursive_mutex*>(cs->impl)->try_lock()) return FALSE;
  ++cs->RecursionCount;
  cs->OwningThread = (HANDLE)(uintptr_t)ThreadId();
  return TRUE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
  if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
  static_cast<std::recursive_mutex*>(cs->impl)->unlock();
}
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

// ---- threads ----

namespace {
struct ExitThreadSignal {
  DWORD code;
};
thread_local bool t_layerThread = false;

// What a thread and its object share (under WaitMutex).
struct ThreadRun {
  bool suspended = false;
  bool haveId = false;
  DWORD tid = 0;
  bool returned = false;  // the start routine has returned
  DWORD exitCode = STILL_ACTIVE;
};

// A thread's handle is signalled once the thread has ended: after its start
// routine has returned, the native thread is joined, so that its
// thread-local clean-up (the C++ library's and that of every library the
// thread used, Qt's among them) is over too, as a Windows thread handle is
// signalled only after the thread's detach notifications. Whoever waited
// for a thread may then free what the thread used, or end the program.
// The thread keeps no reference to its object: the object goes with its
// last handle, and a thread nobody joined is detached then.
struct ThreadObj : KObject {
  ThreadObj() : KObject(Kind::Thread) {}
  ~ThreadObj() override {
    if (started && !joined) pthread_detach(native);
  }
  std::shared_ptr<ThreadRun> run = std::make_shared<ThreadRun>();
  pthread_t native{};
  bool started = false;
  bool joined = false;
  int priority = 0;
  // Under WaitMutex. A thread whose routine has returned ends in moments;
  // waits poll for that end, since nothing can tell them after it.
  bool Ended() {
    if (!joined && run->returned && pthread_tryjoin_np(native, nullptr) == 0) joined = true;
    return joined;
  }
  bool Waitable() const override { return true; }
  bool NeedsPolling() const override { return run->returned && !joined; }
  bool Signaled() override { return Ended(); }
  DWORD TryAcquire() override { return Ended() ? WAIT_OBJECT_0 : WAIT_TIMEOUT; }
};

struct ThreadStart {
  LPTHREAD_START_ROUTINE start;
  LPVOID param;
  std::shared_ptr<ThreadRun> run;
};

void* ThreadMain(void* p) {
  std::unique_ptr<ThreadStart> s(static_cast<ThreadStart*>(p));
  std::shared_ptr<ThreadRun> run = s->run;
  t_layerThread = true;
  {
    std::unique_lock<std::mutex> lock(win::detail::WaitMutex());
    run->tid = ThreadId();
    run->haveId = true;
    win::detail::WaitCondition().notify_all();
    while (run->suspended) win::detail::WaitCondition().wait(lock);
  }
  DWORD code = 0;
  try {
    code = s->start(s->param);
  } catch (const ExitThreadSignal& e) {
    code = e.code;
  }
  s.reset();
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    run->exitCode = code;
    run->returned = true;
  }
  win::detail::NotifyWaiters();
  return nullptr;
}
}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD flags,
                    LPDWORD lpThreadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_shared<ThreadObj>();
  t->run->suspended = (flags & CREATE_SUSPENDED) != 0;
  auto* s = new ThreadStart{start, param, t->run};
  if (pthread_create(&t->native, nullptr, &ThreadMain, s) != 0) {
    delete s;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  t->started = true;
  DWORD tid;
  {
    std::unique_lock<std::mutex> lock(win::detail::WaitMutex());
    win::detail::WaitCondition().wait(lock, [&] { return t->run->haveId; });
    tid = t->run->tid;
  }
  if (lpThreadId) *lpThreadId = tid;
  return win::detail::NewHandle(t);
}

DWORD ResumeThread(HANDLE h) {
  auto t = win::detail::LookupAs<ThreadObj>(h, Kind::Thread);
  if (!t) return (DWORD)-1;
  DWORD prev;
  {
    std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
    prev = t->run->suspended ? 1 : 0;
    t->run->suspended = false;
  }
  win::detail::NotifyWaiters();
  return prev;
}

BOOL GetExitCodeThread(HANDLE h, LPDWORD code) {
  auto t = win::detail::LookupAs<ThreadObj>(h, Kind::Thread);
  if (!t || !code) return FALSE;
  std::lock_guard<std::mutex> lock(win::detail::WaitMutex());
  *code = t->Ended() ? t->run->exitCode : STILL_ACTIVE;
  return TRUE;
}

void ExitThread(DWORD code) {
  // Threads started by CreateThread unwind to their start routine's caller;
  // any other thread ends through the C library.
  if (t_layerThread) throw ExitThreadSignal{code};
  pthread_exit(nullptr);
}

BOOL SetThreadPriority(HANDLE h, int p) {
  if (h == GetCurrentThread()) return TRUE;
  auto t = win::detail::LookupAs<ThreadObj>(h, Kind::Thread);
  if (!t) return FALSE;
  t->priority = p;
  return TRUE;
}
int GetThreadPriority(HANDLE h) {
  if (h == GetCurrentThread()) return THREAD_PRIORITY_NORMAL;
  auto t = win::detail::LookupAs<ThreadObj>(h, Kind::Thread);
  return t ? t->priority : 0x7FFFFFFF;
}

DWORD GetCurrentThreadId() { return ThreadId(); }
HANDLE GetCurrentThread() { return (HANDLE)(LONG_PTR)-2; }
DWORD GetCurrentProcessId() { return (DWORD)getpid(); }
HANDLE GetCurrentProcess() { return (HANDLE)(LONG_PTR)-1; }

void Sleep(DWORD ms) {
  if (ms == INFINITE) {
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
DWORD SleepEx(DWORD ms, BOOL) {
  Sleep(ms);
  return 0;
}

ULONGLONG GetTickCount64() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (ULONGLONG)ts.tv_sec * 1000ULL + (ULONGLONG)ts.tv_nsec / 1000000ULL;
}
DWORD GetTickCount() { return (DWORD)GetTickCount64(); }

// The counter ticks at 10 MHz, as on most Windows systems.
BOOL QueryPerformanceCounter(LARGE_INTEGER* c) {
  if (!c) return FALSE;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  c->QuadPart = (LONGLONG)ts.tv_sec * 10000000LL + ts.tv_nsec / 100;
  return TRUE;
}
BOOL QueryPerformanceFrequency(LARGE_INTEGER* f) {
  if (!f) return FALSE;
  f->QuadPart = 10000000LL;
  return TRUE;
}

DWORD TlsAlloc() {
  pthread_key_t k;
  if (pthread_key_create(&k, nullptr) != 0) return TLS_OUT_OF_INDEXES;
  return (DWORD)k;
}
BOOL TlsFree(DWORD i) { return pthread_key_delete((pthread_key_t)i) == 0; }
LPVOID TlsGetValue(DWORD i) {
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific((pthread_key_t)i);
}
BOOL TlsSetValue(DWORD i, LPVOID v) { return pthread_setspecific((pthread_key_t)i, v) == 0; }
