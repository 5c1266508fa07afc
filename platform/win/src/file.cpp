// Files and folders: CreateFile with share modes, reads and writes,
// attributes, copies and moves, folder listings and path functions.
#include "internal.h"
#include "win/filecopy.h"
#include "win/pathstat.h"
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using win::detail::KObject;
using win::detail::Kind;

namespace {

// Share-mode lock bytes, far beyond any real file content.
const off_t kLockBase = (off_t)0x7FFFFFFFFFFFFF00LL;
enum { kAccRead = 0, kAccWrite = 1, kAccDelete = 2, kDenyRead = 3, kDenyWrite = 4, kDenyDelete = 5 };

bool LockByte(int fd, int which) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// True when another open file description holds the byte.
bool ByteHeldByOthers(int fd, int which) {
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockBase + which;
  fl.l_len = 1;
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// True when another open file description holds any of the bytes in the
// mask (bit n: byte n): one query per run of neighbouring bytes.
bool AnyHeldByOthers(int fd, unsigned mask) {
  for (int first = 0; first < 8; ++first) {
    if (!(mask & (1u << first))) continue;
    int last = first;
    while (last + 1 < 8 && (mask & (1u << (last + 1)))) ++last;
    struct flock fl;
    memset(&fl, 0, sizeof fl);
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kLockBase + first;
    fl.l_len = last - first + 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK) return true;
    first = last;
  }
  return false;
}

// Share modes of an open: records on the descriptor what the open does and
// denies; true when another open holds what conflicts with it.
bool ShareConflict(int fd, bool wantRead, bool wantWrite, bool wantDelete, DWORD share) {
  if (wantRead) LockByte(fd, kAccRead);
  if (wantWrite) LockByte(fd, kAccWrite);
  if (wantDelete) LockByte(fd, kAccDelete);
  if (!(share & FILE_SHARE_READ)) LockByte(fd, kDenyRead);
  if (!(share & FILE_SHARE_WRITE)) LockByte(fd, kDenyWrite);
  if (!(share & FILE_SHARE_DELETE)) LockByte(fd, kDenyDelete);
  // File systems without POSIX locks take none: opens are not coordinated.
  unsigned held = (wantRead ? 1u << kDenyRead : 0) | (wantWrite ? 1u << kDenyWrite : 0) |
                  (wantDelete ? 1u << kDenyDelete : 0) | (!(share & FILE_SHARE_READ) ? 1u << kAccRead : 0) |
                  (!(share & FILE_SHARE_WRITE) ? 1u << kAccWrite : 0) |
                  (!(share & FILE_SHARE_DELETE) ? 1u << kAccDelete : 0);
  return AnyHeldByOthers(fd, held);
}

struct FileObj : KObject {
  FileObj() : KObject(Kind::File) {}
  int fd = -1;
  int lockFd = -1;  // descriptor carrying the share-mode locks when fd cannot
  bool canRead = false, canWrite = false;
  bool isDir = false;
  bool deleteOnClose = false;
  std::string path;
  ~FileObj() override {
    if (deleteOnClose) unlink(path.c_str());
    if (lockFd >= 0 && lockFd != fd) close(lockFd);
    if (fd >= 0) close(fd);
  }
};

std::shared_ptr<FileObj> GetFile(HANDLE h) { return win::detail::LookupAs<FileObj>(h, Kind::File); }

std::string Parent(const std::string& p) {
  size_t s = p.rfind('/');
  if (s == std::string::npos) return ".";
  if (s == 0) return "/";
  return p.substr(0, s);
}

std::string BaseName(const std::string& p) {
  size_t s = p.rfind('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// ERROR_FILE_NOT_FOUND when the folder exists, ERROR_PATH_NOT_FOUND otherwise.
DWORD MissingError(const std::string& linuxPath) {
  struct stat st;
  std::string parent = Parent(linuxPath);
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

DWORD ErrorFor(int err, const std::string& path) {
  if (err == ENOENT) return MissingError(path);
  return win::ErrorFromErrno(err);
}

bool MapArg(LPCSTR p, std::string& out) {
  if (!p || !*p) {
    SetLastError(p ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return false;
  }
  return win::detail::MapPath(p, out);
}

DWORD AttributesOf(const std::string& path, const struct stat& st) {
  DWORD a = 0;
  if (S_ISDIR(st.st_mode)) a |= FILE_ATTRIBUTE_DIRECTORY;
  else a |= FILE_ATTRIBUTE_ARCHIVE;
  if (!(st.st_mode & S_IWUSR)) a |= FILE_ATTRIBUTE_READONLY;
  std::string name = BaseName(path);
  if (name.size() > 1 && name[0] == '.' && name != "..") a |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) a |= FILE_ATTRIBUTE_SYSTEM;
  if (a == 0) a = FILE_ATTRIBUTE_NORMAL;
  return a;
}

FILETIME BirthTime(const std::string& path, const struct stat& st) {
  struct statx sx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
    return win::detail::UnixToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
  return win::detail::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

void SplitSize(long long size, DWORD& hi, DWORD& lo) {
  hi = (DWORD)((unsigned long long)size >> 32);
  lo = (DWORD)((unsigned long long)size & 0xFFFFFFFF);
}

}  // namespace

namespace win {
namespace detail {

bool DeleteAllowed(const std::string& linuxPath) {
  int fd = open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;
  bool denied = ByteHeldByOthers(fd, kDenyDelete);
  close(fd);
  return !denied;
}

int DupFd(HANDLE h) {
  auto f = GetFile(h);
  if (!f || f->fd < 0) return -1;
  return fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
}

}  // namespace detail
}  // namespace win

namespace {
// What a caller has just learnt of a mapped path: stat(2) answered (st) or
// failed (exists false).
struct PathLook {
  bool exists = false;
  struct stat st;
};
}  // namespace

// CreateFile on a path already mapped; look, when given, is the path's
// stat(2) taken right before, which is not taken again.
static HANDLE OpenMapped(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                         const PathLook* look = nullptr) {
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool wantRead = (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
  const bool wantWrite = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
  const bool wantDelete = (access & (DELETE | GENERIC_ALL)) != 0 || (flags & FILE_FLAG_DELETE_ON_CLOSE);
  if (disposition == TRUNCATE_EXISTING && !wantWrite) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }

  struct stat st;
  bool exists;
  if (look) {
    exists = look->exists;
    if (exists) st = look->st;
  } else {
    exists = stat(path.c_str(), &st) == 0;
  }
  if (exists && S_ISDIR(st.st_mode)) {
    if (!(flags & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_NEW) {
      SetLastError(disposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      SetLastError(ErrorFor(errno, path));
      return INVALID_HANDLE_VALUE;
    }
    auto f = std::make_shared<FileObj>();
    f->fd = fd;
    f->isDir = true;
    f->path = path;
    SetLastError(ERROR_SUCCESS);
    return win::detail::NewHandle(f);
  }
  if (exists && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    // A Windows file is never a pipe or a socket; opening a FIFO for
    // reading would wait for a writer that never comes.
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (exists && disposition == CREATE_NEW) {
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
  }
  if (!exists && (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)) {
    SetLastError(MissingError(path));
    return INVALID_HANDLE_VALUE;
  }
  if (exists && wantWrite && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    // A read-only file is not opened for writing (even by a privileged user).
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }

  // Opened without waiting, in case a FIFO took the file's place after the
  // look above; the descriptor is checked below.
  int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (!exists) oflags |= O_CREAT | O_EXCL;
  mode_t mode = (flags & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = -1;
  bool readable = false;
  if (wantWrite) {
    // Open for reading too when possible, so that the descriptor can carry the share locks.
    fd = open(path.c_str(), oflags | O_RDWR, mode);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES && exists && !wantRead) fd = open(path.c_str(), oflags | O_WRONLY, mode);
    if (fd < 0 && errno == EEXIST && !exists) {
      // Created by someone else in between.
      if (disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      oflags &= ~(O_CREAT | O_EXCL);
      fd = open(path.c_str(), oflags | O_RDWR, mode);
      readable = fd >= 0;
      exists = true;
    }
  } else {
    fd = open(path.c_str(), oflags | O_RDONLY, mode);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES && access == 0) {
      // Attribute-only access to a file that cannot be read.
      fd = open(path.c_str(), O_PATH | O_CLOEXEC);
      readable = false;
    }
  }
  if (fd < 0) {
    SetLastError(ErrorFor(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  {
    struct stat opened;
    if (fstat(fd, &opened) == 0 && (S_ISFIFO(opened.st_mode) || S_ISSOCK(opened.st_mode))) {
      close(fd);
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (readable || wantWrite) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }

  auto f = std::make_shared<FileObj>();
  f->fd = fd;
  f->path = path;
  f->canRead = wantRead;
  f->canWrite = wantWrite;
  f->deleteOnClose = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0;

  // Share modes: record what this open does and denies, then look for a
  // conflicting open elsewhere.
  int lfd = readable ? fd : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (lfd >= 0) {
    f->lockFd = lfd;
    if (ShareConflict(lfd, wantRead, wantWrite, wantDelete, share)) {
      f->deleteOnClose = false;
      if (!exists) unlink(path.c_str());
      SetLastError(ERROR_SHARING_VIOLATION);
      return INVALID_HANDLE_VALUE;
    }
  }
  if (exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
    if (ftruncate(fd, 0) != 0) {
      SetLastError(win::ErrorFromErrno(errno));
      return INVALID_HANDLE_VALUE;
    }
  }
  SetLastError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                      : ERROR_SUCCESS);
  return win::detail::NewHandle(f);
}

HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                  HANDLE) {
  std::string path;
  if (!name || !*name) {
    MapArg(name, path);  // sets its error
    return INVALID_HANDLE_VALUE;
  }
  // A name that exists as written was looked at by the mapping: that look
  // stands for the stat(2) the open needs.
  PathLook look;
  look.exists = win::StatPath(name, look.st, &path);
  if (path.empty()) return INVALID_HANDLE_VALUE;  // not mapped; the mapping's error is set
  return OpenMapped(path, access, share, disposition, flags, &look);
}

BOOL ReadFile(HANDLE h, LPVOID buf, DWORD n, LPDWORD read, LPOVERLAPPED ov) {
  if (read) *read = 0;
  auto f = GetFile(h);
  if (!f) return FALSE;
  if (!buf && n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->canRead || f->isDir) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  off_t pos = ov ? (off_t)(((uint64_t)ov->OffsetHigh << 32) | ov->Offset) : -1;
  while (total < n) {
    ssize_t r = ov ? pread(f->fd, (char*)buf + total, n - total, pos + total)
                   : ::read(f->fd, (char*)buf + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetLastError(win::ErrorFromErrno(errno));
      if (read) *read = total;
      return FALSE;
    }
    if (r == 0) break;
    total += (DWORD)r;
  }
  if (read) *read = total;
  return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID buf, DWORD n, LPDWORD written, LPOVERLAPPED ov) {
  if (written) *written = 0;
  auto f = GetFile(h);
  if (!f) return FALSE;
  if (!buf && n) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!f->canWrite || f->isDir) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DWORD total = 0;
  off_t pos = ov ? (off_t)(((uint64_t)ov->OffsetHigh << 32) | ov->Offset) : -1;
  while (total < n) {
    ssize_t r = ov ? pwrite(f->fd, (const char*)buf + total, n - total, pos + total)
                   : ::write(f->fd, (const char*)buf + total, n - total);
    if (r < 0) {
      if (errno == EINTR) continue;
      SetLastError(errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL
                                                                        : win::ErrorFromErrno(errno));
      if (written) *written = total;
      return FALSE;
    }
    total += (DWORD)r;
  }
  if (written) *written = total;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER dist, PLARGE_INTEGER newPos, DWORD method) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  off_t cur = lseek(f->fd, 0, SEEK_CUR);
  off_t target;
  if (whence == SEEK_SET) {
    target = dist.QuadPart;
  } else if (whence == SEEK_CUR) {
    target = cur + dist.QuadPart;
  } else {
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
      SetLastError(win::ErrorFromErrno(errno));
      return FALSE;
    }
    target = st.st_size + dist.QuadPart;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return FALSE;
  }
  off_t r = lseek(f->fd, target, SEEK_SET);
  if (r < 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  if (newPos) newPos->QuadPart = r;
  SetLastError(NO_ERROR);
  return TRUE;
}

DWORD SetFilePointer(HANDLE h, LONG lo, PLONG hi, DWORD method) {
  LARGE_INTEGER d, out;
  if (hi) d.QuadPart = ((LONGLONG)*hi << 32) | (DWORD)lo;
  else d.QuadPart = lo;
  if (!SetFilePointerEx(h, d, &out, method)) return INVALID_SET_FILE_POINTER;
  if (hi) *hi = out.HighPart;
  else if (out.QuadPart > 0xFFFFFFFFLL) {
    // The position does not fit the 32-bit result.
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  SetLastError(NO_ERROR);
  return out.LowPart;
}

BOOL SetEndOfFile(HANDLE h) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  if (!f->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  off_t cur = lseek(f->fd, 0, SEEK_CUR);
  if (cur < 0 || ftruncate(f->fd, cur) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  if (fsync(f->fd) != 0 && errno != EINVAL && errno != EBADF) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  if (size) size->QuadPart = f->isDir ? 0 : st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE h, LPDWORD hi) {
  LARGE_INTEGER s;
  if (!GetFileSizeEx(h, &s)) return INVALID_FILE_SIZE;
  if (hi) *hi = (DWORD)s.HighPart;
  SetLastError(NO_ERROR);
  return s.LowPart;
}

DWORD GetFileType(HANDLE h) {
  auto f = GetFile(h);
  if (!f) return FILE_TYPE_UNKNOWN;
  struct stat st;
  if (fstat(f->fd, &st) != 0) return FILE_TYPE_UNKNOWN;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_DISK;
}

BOOL GetFileTime(HANDLE h, LPFILETIME c, LPFILETIME a, LPFILETIME w) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  if (c) {
    struct statx sx;
    if (statx(f->fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
      *c = win::detail::UnixToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    else
      *c = win::detail::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  }
  if (a) *a = win::detail::UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  if (w) *w = win::detail::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  return TRUE;
}

BOOL SetFileTime(HANDLE h, const FILETIME*, const FILETIME* a, const FILETIME* w) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  // The creation time cannot be set on Linux file systems; it is left as it is.
  struct timespec ts[2];
  ts[0].tv_nsec = UTIME_OMIT;
  ts[1].tv_nsec = UTIME_OMIT;
  int64_t s, ns;
  if (a && (a->dwLowDateTime || a->dwHighDateTime)) {
    win::detail::FileTimeToUnix(*a, s, ns);
    ts[0].tv_sec = s;
    ts[0].tv_nsec = ns;
  }
  if (w && (w->dwLowDateTime || w->dwHighDateTime)) {
    win::detail::FileTimeToUnix(*w, s, ns);
    ts[1].tv_sec = s;
    ts[1].tv_nsec = ns;
  }
  if (futimens(f->fd, ts) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

namespace {
BOOL RangeLock(HANDLE h, uint64_t off, uint64_t len, short type, bool wait) {
  auto f = GetFile(h);
  if (!f) return FALSE;
  if (len == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Keep clear of the share-mode bytes.
  if (off >= (uint64_t)kLockBase) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (off + len > (uint64_t)kLockBase || off + len < off) len = (uint64_t)kLockBase - off;
  struct flock fl;
  memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  if (type == F_WRLCK && !f->canWrite) fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = (off_t)off;
  fl.l_len = (off_t)len;
  int fd = f->fd;
  if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) != 0) {
    SetLastError(type == F_UNLCK ? ERROR_NOT_LOCKED : ERROR_LOCK_VIOLATION);
    return FALSE;
  }
  return TRUE;
}
}  // namespace

BOOL LockFile(HANDLE h, DWORD offLo, DWORD offHi, DWORD lenLo, DWORD lenHi) {
  return RangeLock(h, ((uint64_t)offHi << 32) | offLo, ((uint64_t)lenHi << 32) | lenLo, F_WRLCK, false);
}
BOOL UnlockFile(HANDLE h, DWORD offLo, DWORD offHi, DWORD lenLo, DWORD lenHi) {
  return RangeLock(h, ((uint64_t)offHi << 32) | offLo, ((uint64_t)lenHi << 32) | lenLo, F_UNLCK, false);
}
BOOL LockFileEx(HANDLE h, DWORD flags, DWORD, DWORD lenLo, DWORD lenHi, LPOVERLAPPED ov) {
  if (!ov) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return RangeLock(h, ((uint64_t)ov->OffsetHigh << 32) | ov->Offset, ((uint64_t)lenHi << 32) | lenLo,
                   (flags & LOCKFILE_EXCLUSIVE_LOCK) ? F_WRLCK : F_RDLCK, !(flags & LOCKFILE_FAIL_IMMEDIATELY));
}
BOOL UnlockFileEx(HANDLE h, DWORD, DWORD lenLo, DWORD lenHi, LPOVERLAPPED ov) {
  if (!ov) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return RangeLock(h, ((uint64_t)ov->OffsetHigh << 32) | ov->Offset, ((uint64_t)lenHi << 32) | lenLo, F_UNLCK, false);
}

BOOL GetFileInformationByHandle(HANDLE h, LPBY_HANDLE_FILE_INFORMATION info) {
  auto f = GetFile(h);
  if (!f || !info) return FALSE;
  struct stat st;
  if (fstat(f->fd, &st) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  memset(info, 0, sizeof *info);
  info->dwFileAttributes = AttributesOf(f->path, st);
  GetFileTime(h, &info->ftCreationTime, &info->ftLastAccessTime, &info->ftLastWriteTime);
  info->dwVolumeSerialNumber = win::detail::VolumeSerialOfPath(f->path);
  SplitSize(f->isDir ? 0 : st.st_size, info->nFileSizeHigh, info->nFileSizeLow);
  info->nNumberOfLinks = (DWORD)st.st_nlink;
  info->nFileIndexHigh = (DWORD)((uint64_t)st.st_ino >> 32);
  info->nFileIndexLow = (DWORD)st.st_ino;
  return TRUE;
}

DWORD GetFileAttributes(LPCSTR name) {
  std::string path;
  if (!MapArg(name, path)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFor(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(path, st);
}

BOOL GetFileAttributesEx(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID out) {
  if (level != GetFileExInfoStandard || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFor(errno, path));
    return FALSE;
  }
  auto* d = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(out);
  d->dwFileAttributes = AttributesOf(path, st);
  d->ftCreationTime = BirthTime(path, st);
  d->ftLastAccessTime = win::detail::UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  d->ftLastWriteTime = win::detail::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  SplitSize(S_ISDIR(st.st_mode) ? 0 : st.st_size, d->nFileSizeHigh, d->nFileSizeLow);
  return TRUE;
}

BOOL SetFileAttributes(LPCSTR name, DWORD attrs) {
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFor(errno, path));
    return FALSE;
  }
  mode_t m = st.st_mode & 07777;
  if (attrs & FILE_ATTRIBUTE_READONLY) {
    m &= ~(mode_t)(S_IWUSR | S_IWGRP | S_IWOTH);
  } else if (!(st.st_mode & S_IWUSR)) {
    m |= S_IWUSR;
  }
  if (m != (st.st_mode & 07777) && chmod(path.c_str(), m) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFile(LPCSTR name) {
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) {
    SetLastError(ErrorFor(errno, path));
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))) {
    // Folders and read-only files are not deleted by DeleteFile.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!win::detail::DeleteAllowed(path)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (unlink(path.c_str()) != 0) {
    SetLastError(ErrorFor(errno, path));
    return FALSE;
  }
  return TRUE;
}

namespace {

// Internal: the destination is written as it stands, without CopyFile's
// checks (the caller made its own).
const DWORD kCopyUnchecked = 0x80000000;

// Copies the whole of in, from its start, into out at its start; neither
// descriptor's file position is used or moved.
bool CopyData(int in, int out, off_t size, DWORD& err) {
  // The kernel copies in place where the file system can (no pass through
  // user memory, shared extents on file systems that offer them); anything
  // it leaves, and anything the file grew by meanwhile, is copied below.
  off_t done = 0;
  while (done < size) {
    off_t inOff = done, outOff = done;
    ssize_t n = copy_file_range(in, &inOff, out, &outOff, static_cast<size_t>(size - done), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // The size the caller took is copied whole: what the file grew by since
  // is not the caller's (as with a read of that size), so no read for the
  // end of the file. An empty file may still have contents that its size
  // does not show (files of /proc): it is read.
  if (size > 0 && done == size) return true;
  char buf[65536];
  for (;;) {
    ssize_t r = pread(in, buf, sizeof buf, done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      err = win::ErrorFromErrno(errno);
      return false;
    }
    if (r == 0) return true;
    for (ssize_t off = 0; off < r;) {
      ssize_t w = pwrite(out, buf + off, static_cast<size_t>(r - off), done + off);
      if (w < 0) {
        if (errno == EINTR) continue;
        err = errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? ERROR_DISK_FULL : win::ErrorFromErrno(errno);
        return false;
      }
      off += w;
    }
    done += r;
  }
}

// The copy of an open source (st: its fstat) to a mapped destination, with
// CopyFile's rules for a destination that exists.
bool CopyToMapped(int in, const struct stat& st, const std::string& to, DWORD flags, DWORD& err) {
  const bool failIfExists = (flags & win::COPY_HANDLE_FAIL_IF_EXISTS) != 0;
  const bool noFollow = (flags & win::COPY_HANDLE_NO_FOLLOW) != 0;
  const bool checked = !(flags & kCopyUnchecked);
  const mode_t mode = (st.st_mode & 0777) | ((flags & win::COPY_HANDLE_WRITABLE) ? S_IWUSR : 0);
  HANDLE hOut = INVALID_HANDLE_VALUE;
  int out = -1;
  // The destination's mode before the copy sets it, when known; -1 when not.
  int hadMode = -1;
  struct stat dt;
  // Creates the destination; false with errno set.
  auto create = [&](bool exclusive) {
    int oflags = O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC) | (noFollow ? O_NOFOLLOW : 0);
    out = open(to.c_str(), oflags, mode);
    if (out < 0) return false;
    // A file made here has the mode asked for less the umask in force at
    // that moment, which another thread may have narrowed for a while: its
    // mode is set after the copy.
    return true;
  };
  // A copy that may not replace anything, or one whose destination is
  // expected to be new, needs no look first: the exclusive create refuses
  // whatever stands there, a link included.
  bool look = checked && !failIfExists;
  if (!look || (flags & win::COPY_HANDLE_CREATE_FIRST)) {
    if (!create(failIfExists || (flags & win::COPY_HANDLE_CREATE_FIRST))) {
      int e = errno;
      if (!(e == EEXIST && look)) {
        // What stands there decides the error, as a look before would have.
        if (e == EEXIST && noFollow && checked && lstat(to.c_str(), &dt) == 0 && S_ISLNK(dt.st_mode))
          err = ERROR_ACCESS_DENIED;
        else
          err = e == EEXIST ? ERROR_FILE_EXISTS : e == ELOOP && noFollow ? ERROR_ACCESS_DENIED : ErrorFor(e, to);
        return false;
      }
      // Something stands there after all: replaced as below.
    } else {
      look = false;
    }
  }
  if (look && (noFollow ? lstat(to.c_str(), &dt) : stat(to.c_str(), &dt)) == 0) {
    if (noFollow && S_ISLNK(dt.st_mode)) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    if (dt.st_ino == st.st_ino && dt.st_dev == st.st_dev) {
      err = ERROR_SHARING_VIOLATION;
      return false;
    }
    if (!(dt.st_mode & S_IWUSR)) {
      err = ERROR_ACCESS_DENIED;
      return false;
    }
    // The file is held without sharing while it is rewritten: a handle
    // open on it elsewhere refuses the copy.
    PathLook pl;
    pl.exists = true;
    pl.st = dt;  // not a link when lstat'ed
    hOut = OpenMapped(to, GENERIC_WRITE, 0, OPEN_EXISTING, 0, &pl);
    if (hOut == INVALID_HANDLE_VALUE) {
      err = GetLastError();
      return false;
    }
    // A descriptor of our own, so that the close below reports late write
    // errors (network file systems).
    out = fcntl(GetFile(hOut)->fd, F_DUPFD_CLOEXEC, 0);
    if (out < 0 || ftruncate(out, 0) != 0) {
      err = win::ErrorFromErrno(errno);
      if (out >= 0) close(out);
      CloseHandle(hOut);
      return false;
    }
    // Writing clears the set-user-ID and set-group-ID bits: kept when there
    // were none.
    if (!(dt.st_mode & (S_ISUID | S_ISGID))) hadMode = static_cast<int>(dt.st_mode & 07777);
  } else if (look && !create(false)) {
    err = errno == ELOOP && noFollow ? ERROR_ACCESS_DENIED : ErrorFor(errno, to);
    return false;
  }
  bool ok = CopyData(in, out, st.st_size, err);
  if (ok) {
    struct timespec ts[2] = {st.st_atim, st.st_mtim};
    futimens(out, ts);
    // A file made here mostly has its mode already: a look at the
    // descriptor costs less than setting it.
    struct stat made;
    if (hadMode < 0 && fstat(out, &made) == 0) hadMode = static_cast<int>(made.st_mode & 07777);
    if (hadMode != static_cast<int>(mode)) fchmod(out, mode);
  }
  if (close(out) != 0 && ok) {
    err = win::ErrorFromErrno(errno);
    ok = false;
  }
  if (!ok) unlink(to.c_str());
  if (hOut != INVALID_HANDLE_VALUE) CloseHandle(hOut);
  return ok;
}

bool CopyContents(const std::string& from, const std::string& to, bool failIfExists, DWORD& err) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    err = ErrorFor(errno, from);
    return false;
  }
  struct stat st;
  bool ok = false;
  if (fstat(in, &st) != 0) err = win::ErrorFromErrno(errno);
  else if (S_ISDIR(st.st_mode)) err = ERROR_ACCESS_DENIED;
  else ok = CopyToMapped(in, st, to, kCopyUnchecked | (failIfExists ? win::COPY_HANDLE_FAIL_IF_EXISTS : 0), err);
  close(in);
  return ok;
}

// The destination of a rename: when it differs from the source only in case,
// the given spelling is kept instead of resolving to the source itself.
bool MapDestination(LPCSTR name, const std::string& source, std::string& out) {
  if (!MapArg(name, out)) return false;
  if (out == source) {
    std::string literal;
    if (win::detail::MapPath(name, literal, false)) {
      std::string given = BaseName(literal);
      out = Parent(out) + "/" + given;
    }
  }
  return true;
}
}  // namespace

BOOL MoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
  std::string src, dst;
  if (!MapArg(from, src)) return FALSE;
  struct stat st, dt;
  if (lstat(src.c_str(), &st) != 0) {
    SetLastError(ErrorFor(errno, src));
    return FALSE;
  }
  if (!to) {
    if (flags & MOVEFILE_DELAY_UNTIL_REBOOT) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!MapDestination(to, src, dst)) return FALSE;
  bool sameFile = dst == src;
  if (!sameFile && lstat(dst.c_str(), &dt) == 0) {
    bool caseOnly = dt.st_ino == st.st_ino && dt.st_dev == st.st_dev;
    if (!caseOnly) {
      if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(dt.st_mode) || S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
      }
      if (!(dt.st_mode & S_IWUSR)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
      }
      if (!win::detail::DeleteAllowed(dst)) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
      }
    }
  }
  if (!S_ISDIR(st.st_mode) && !win::detail::DeleteAllowed(src)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  if (sameFile) return TRUE;
  if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  if (errno == EXDEV && !S_ISDIR(st.st_mode)) {
    DWORD err = 0;
    if (!CopyContents(src, dst, !(flags & MOVEFILE_REPLACE_EXISTING), err)) {
      SetLastError(err);
      return FALSE;
    }
    if (unlink(src.c_str()) != 0) {
      SetLastError(win::ErrorFromErrno(errno));
      return FALSE;
    }
    return TRUE;
  }
  SetLastError(errno == EXDEV ? ERROR_NOT_SAME_DEVICE : ErrorFor(errno, errno == ENOENT ? dst : src));
  return FALSE;
}

BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileEx(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  std::string src, dst;
  if (!from || !*from) return MapArg(from, src);  // FALSE, with its error
  // The mapping's look at the source stands for the open's stat(2).
  PathLook look;
  look.exists = win::StatPath(from, look.st, &src);
  if (src.empty() || !MapArg(to, dst)) return FALSE;
  // The source is read through the handle that records its share mode.
  HANDLE in = OpenMapped(src, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0, &look);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  BOOL ok = win::CopyHandleToPath(in, dst, failIfExists ? win::COPY_HANDLE_FAIL_IF_EXISTS : 0);
  DWORD err = GetLastError();
  CloseHandle(in);
  if (!ok) SetLastError(err);
  return ok;
}

int win::FileHandleFd(HANDLE h) {
  auto f = GetFile(h);
  if (!f || f->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return f->fd;
}

BOOL win::CopyHandleToPath(HANDLE hFrom, const std::string& to, DWORD flags) {
  auto f = GetFile(hFrom);
  if (!f || f->fd < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat st;
  if (f->isDir || !f->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (fstat(f->fd, &st) != 0) {
    SetLastError(win::ErrorFromErrno(errno));
    return FALSE;
  }
  DWORD err = 0;
  if (!CopyToMapped(f->fd, st, to, flags & ~kCopyUnchecked, err)) {
    SetLastError(err);
    return FALSE;
  }
  return TRUE;
}

// Opens a copy's source by its Linux path: -1 with err set when it cannot
// be copied. Opened before it is looked at: the open's answer and the
// descriptor's fstat(2) stand for the look CreateFile takes first. As
// CreateFile, the open does not wait: a FIFO put where a file was looked at
// does not hang the caller (reads of a regular file do not heed the flag,
// so it is only taken off anything else). The share modes are those of
// CreateFile(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE).
static int OpenCopySource(const std::string& from, struct stat& st, DWORD& err) {
  int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    err = ErrorFor(errno, from);
    return -1;
  }
  err = 0;
  if (fstat(fd, &st) != 0) err = win::ErrorFromErrno(errno);
  else if (S_ISDIR(st.st_mode)) err = ERROR_ACCESS_DENIED;
  else if (!S_ISREG(st.st_mode)) {
    int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  }
  if (!err && ShareConflict(fd, true, false, false, FILE_SHARE_READ | FILE_SHARE_WRITE)) err = ERROR_SHARING_VIOLATION;
  if (err) {
    close(fd);
    return -1;
  }
  return fd;
}

BOOL win::CopyPathToPath(const std::string& from, const std::string& to, DWORD flags) {
  if (from.empty() || to.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat st;
  DWORD err = 0;
  int fd = OpenCopySource(from, st, err);
  if (fd < 0) {
    SetLastError(err);
    return FALSE;
  }
  bool ok = CopyToMapped(fd, st, to, flags & ~kCopyUnchecked, err);
  close(fd);
  if (!ok) SetLastError(err);
  return ok ? TRUE : FALSE;
}

BOOL CreateDirectory(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (mkdir(path.c_str(), 0777) != 0) {
    SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                                                           : win::ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectory(LPCSTR name) {
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  if (rmdir(path.c_str()) != 0) {
    int e = errno;
    SetLastError(e == ENOTEMPTY || e == EEXIST ? ERROR_DIR_NOT_EMPTY
                 : e == ENOTDIR                ? ERROR_DIRECTORY
                                               : ErrorFor(e, path));
    return FALSE;
  }
  return TRUE;
}

// ---- folder listings ----

namespace {

struct FindObj : KObject {
  FindObj() : KObject(Kind::Find) {}
  std::vector<WIN32_FIND_DATA> entries;
  size_t next = 0;
};

std::u16string FoldName(const std::string& utf8) {
  std::u16string s = win::Utf8ToUtf16(utf8);
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = (char16_t)(c + 32);
    else if (c >= 0xFF21 && c <= 0xFF3A) c = (char16_t)(c + 32);
  }
  return s;
}

bool Wild(const char16_t* p, const char16_t* s) {
  // Iterative * and ? matching with backtracking to the last star.
  const char16_t* star = nullptr;
  const char16_t* mark = nullptr;
  while (*s) {
    if (*p == u'?' || (*p == *s && *p != u'*')) {
      ++p;
      ++s;
    } else if (*p == u'*') {
      star = p++;
      mark = s;
    } else if (star) {
      p = star + 1;
      s = ++mark;
    } else {
      return false;
    }
  }
  while (*p == u'*') ++p;
  return *p == 0;
}

bool MatchPattern(const std::u16string& pattern, const std::u16string& name) {
  if (pattern == u"*" || pattern == u"*.*") return true;
  if (Wild(pattern.c_str(), name.c_str())) return true;
  // "name.*" also matches "name" (no extension); "*." matches names without one.
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, u".*") == 0 &&
      name.find(u'.') == std::u16string::npos)
    return Wild(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
  if (!pattern.empty() && pattern.back() == u'.' && name.find(u'.') == std::u16string::npos)
    return Wild(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
  return false;
}

// alias: the entry's short alias when code page 932 cannot hold its name,
// which then stands in its place in both names.
void FillFind(const std::string& full, const std::string& name, const struct stat& st, WIN32_FIND_DATA& fd,
              const std::string& alias = std::string()) {
  memset(&fd, 0, sizeof fd);
  fd.dwFileAttributes = AttributesOf(full, st);
  fd.ftCreationTime = BirthTime(full, st);
  fd.ftLastAccessTime = win::detail::UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
  fd.ftLastWriteTime = win::detail::UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  SplitSize(S_ISDIR(st.st_mode) ? 0 : st.st_size, fd.nFileSizeHigh, fd.nFileSizeLow);
  std::string cp = alias.empty() ? win::FromUtf8(name) : alias;
  lstrcpyn(fd.cFileName, cp.c_str(), MAX_PATH);
  if (!alias.empty()) lstrcpyn(fd.cAlternateFileName, alias.c_str(), sizeof fd.cAlternateFileName);
}

}  // namespace

namespace {

HANDLE FindEntries(LPCSTR spec, LPWIN32_FIND_DATA data, bool foldersOnly) {
  if (!spec || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Split at the last separator (a 0x5C trail byte is not one).
  const char* lastSep = nullptr;
  for (const char* p = spec; *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/' || (*p == ':' && p == spec + 1)) lastSep = p;
  std::string dirPart = lastSep ? std::string(spec, lastSep + 1 - spec) : std::string();
  std::string pattern = lastSep ? std::string(lastSep + 1) : std::string(spec);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir;
  if (dirPart.empty()) dir = ".";
  else if (!win::detail::MapPath(dirPart.c_str(), dir)) return INVALID_HANDLE_VALUE;
  // A plain name (no wildcard) that exists as written is the answer without
  // reading the folder: asking for one file of a folder of thousands costs
  // one lookup, not a pass over every name. Other spellings of its case are
  // found by the listing below.
  if (pattern.find_first_of("*?") == std::string::npos && pattern != "." && pattern != "..") {
    std::string name = win::ToUtf8(pattern);
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    struct stat st, target;
    if (lstat(full.c_str(), &st) == 0) {
      // A link is described by what it points to, when that exists.
      if (S_ISLNK(st.st_mode) && stat(full.c_str(), &target) == 0) st = target;
      auto obj = std::make_shared<FindObj>();
      WIN32_FIND_DATA fd;
      FillFind(full, name, st, fd);
      obj->entries.push_back(fd);
      *data = fd;
      obj->next = 1;
      SetLastError(ERROR_SUCCESS);
      return win::detail::NewHandle(obj);
    }
    // Nor does a name that no entry has in any case: the folder's kept
    // listing answers that, so looking for free names one by one in a
    // folder being filled does not read the whole folder each time (a name
    // the listing cannot tell, such as a short alias, is left to the full
    // pass).
    if (win::NameSurelyFree(dir, name)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  }
  DIR* d = opendir(dir.c_str());
  if (!d) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  std::u16string want = FoldName(win::ToUtf8(pattern));
  std::vector<std::pair<std::u16string, WIN32_FIND_DATA>> found;
  std::map<std::string, std::string> aliases;
  bool aliasesRead = false;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (foldersOnly && e->d_type != DT_UNKNOWN && e->d_type != DT_DIR && e->d_type != DT_LNK) continue;
    // A name that code page 932 cannot hold is listed by its alias.
    std::string alias;
    if (win::detail::NeedsAlias(name)) {
      if (!aliasesRead) aliases = win::detail::FolderAliases(dir);
      aliasesRead = true;
      auto a = aliases.find(name);
      if (a != aliases.end()) alias = a->second;
    }
    std::u16string folded = FoldName(name);
    if (!MatchPattern(want, folded) && (alias.empty() || !MatchPattern(want, FoldName(alias)))) continue;
    if (!alias.empty()) folded = FoldName(alias);
    std::string full = dir == "/" ? "/" + name : dir + "/" + name;
    struct stat st;
    if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0) continue;
    WIN32_FIND_DATA fd;
    FillFind(full, name, st, fd, alias);
    found.emplace_back(folded, fd);
  }
  closedir(d);
  if (found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto obj = std::make_shared<FindObj>();
  for (auto& f : found) obj->entries.push_back(f.second);
  *data = obj->entries[0];
  obj->next = 1;
  SetLastError(ERROR_SUCCESS);
  return win::detail::NewHandle(obj);
}

}  // namespace

HANDLE FindFirstFile(LPCSTR spec, LPWIN32_FIND_DATA data) { return FindEntries(spec, data, false); }

HANDLE FindFirstFileEx(LPCSTR spec, FINDEX_INFO_LEVELS, LPVOID data, FINDEX_SEARCH_OPS op, LPVOID, DWORD) {
  return FindEntries(spec, (LPWIN32_FIND_DATA)data, op == FindExSearchLimitToDirectories);
}

BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATA data) {
  auto f = win::detail::LookupAs<FindObj>(h, Kind::Find);
  if (!f || !data) return FALSE;
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE h) {
  auto f = win::detail::LookupAs<FindObj>(h, Kind::Find);
  if (!f) return FALSE;
  return CloseHandle(h);
}

// ---- path functions ----

namespace {

// Lexical full path of a Windows-style path (the file need not exist).
bool FullPath(const char* in, std::string& out) {
  std::string p = in;
  std::string prefix;
  std::string rest;
  if (p.size() >= 2 && isalpha((unsigned char)p[0]) && p[1] == ':') {
    prefix = std::string(1, (char)toupper((unsigned char)p[0])) + ":";
    rest = p.substr(2);
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
      // Drive-relative: relative to the current folder when it is on that drive.
      char cur[4096];
      DWORD n = GetCurrentDirectory(sizeof cur, cur);
      if (n && n < sizeof cur && toupper((unsigned char)cur[0]) == prefix[0]) rest = std::string(cur + 2) + "\\" + rest;
      else rest = "\\" + rest;
    }
  } else if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
    // \\server\share stays the root.
    size_t s1 = p.find_first_of("\\/", 2);
    size_t s2 = s1 == std::string::npos ? std::string::npos : p.find_first_of("\\/", s1 + 1);
    prefix = s2 == std::string::npos ? p : p.substr(0, s2);
    rest = s2 == std::string::npos ? "\\" : p.substr(s2);
  } else if (!p.empty() && p[0] == '/') {
    // A Linux absolute path: through the drive table.
    std::string w = win::ToWindowsPath(win::ToUtf8(p));
    prefix = w.substr(0, 2);
    rest = w.substr(2);
    if (p.size() > 1 && p.back() == '/') rest += "\\";
  } else if (!p.empty() && p[0] == '\\') {
    char cur[4096];
    DWORD n = GetCurrentDirectory(sizeof cur, cur);
    prefix = n ? std::string(cur, 2) : "C:";
    rest = p;
  } else {
    char cur[4096];
    DWORD n = GetCurrentDirectory(sizeof cur, cur);
    if (!n || n >= sizeof cur) return false;
    prefix = std::string(cur, 2);
    rest = std::string(cur + 2) + "\\" + p;
  }
  // Normalise the components lexically.
  std::vector<std::string> parts;
  std::string cur;
  bool trailing = false;
  const char* q = rest.c_str();
  auto flush = [&] {
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  while (*q) {
    size_t n = win::CharLen(q);
    if (n == 1 && (*q == '\\' || *q == '/')) {
      flush();
      trailing = true;
    } else {
      cur.append(q, n);
      trailing = false;
    }
    q += n;
  }
  flush();
  out = prefix;
  for (auto& s : parts) out += "\\" + s;
  if (parts.empty() || trailing) out += "\\";
  return true;
}

}  // namespace

DWORD GetFullPathName(LPCSTR name, DWORD size, LPSTR buf, LPSTR* filePart) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full;
  if (!FullPath(name, full)) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  DWORD r = win::detail::CopyOut(full, buf, size);
  if (r < size && filePart) {
    const char* last = nullptr;
    for (const char* p = buf; *p; p += win::CharLen(p))
      if (*p == '\\') last = p;
    *filePart = (last && last[1]) ? const_cast<LPSTR>(last + 1) : nullptr;
  }
  return r;
}

DWORD GetLongPathName(LPCSTR shortPath, LPSTR longPath, DWORD size) {
  if (!shortPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string linux;
  if (!win::ResolvePath(shortPath, linux)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  std::string w = win::ToWindowsPath(linux);
  size_t n = strlen(shortPath);
  if (n && (shortPath[n - 1] == '\\' || shortPath[n - 1] == '/') && w.back() != '\\') w += '\\';
  return win::detail::CopyOut(w, longPath, size);
}

// The path with every name that code page 932 cannot hold given by its
// alias; other names as the path spells them.
DWORD GetShortPathName(LPCSTR longPath, LPSTR shortPath, DWORD size) {
  std::string linux;
  if (!longPath || !win::ResolvePath(longPath, linux)) return GetLongPathName(longPath, shortPath, size);
  bool aliased = false;
  for (size_t at = 0; at < linux.size();) {
    size_t end = linux.find('/', at);
    if (end == std::string::npos) end = linux.size();
    aliased = aliased || win::detail::NeedsAlias(linux.substr(at, end - at));
    at = end + 1;
  }
  if (!aliased) return GetLongPathName(longPath, shortPath, size);
  return win::detail::CopyOut(win::ToWindowsPath(linux), shortPath, size);
}

DWORD GetTempPath(DWORD size, LPSTR buf) {
  const char* t = getenv("TMPDIR");
  std::string dir = t && *t ? t : "/tmp";
  std::string w = win::ToWindowsPath(dir);
  if (w.back() != '\\') w += '\\';
  return win::detail::CopyOut(w, buf, size);
}

UINT GetTempFileName(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out) {
  if (!dir || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string d = dir;
  if (!d.empty() && d.back() != '\\' && d.back() != '/') d += '\\';
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
  auto nameFor = [&](UINT u) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", u & 0xFFFF);
    return d + pre + hex + ".TMP";
  };
  if (unique) {
    std::string n = nameFor(unique);
    if (n.size() >= MAX_PATH) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    strcpy(out, n.c_str());
    return unique & 0xFFFF;
  }
  std::string linuxDir;
  struct stat st;
  if (!win::detail::MapPath(d.c_str(), linuxDir) || stat(linuxDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  UINT start = (GetTickCount() ^ (UINT)getpid()) & 0xFFFF;
  for (UINT i = 0; i < 0x10000; ++i) {
    UINT u = ((start + i) & 0xFFFF);
    if (u == 0) continue;
    std::string n = nameFor(u);
    std::string lp;
    if (!win::detail::MapPath(n.c_str(), lp, false)) continue;
    int fd = open(lp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      if (n.size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
      }
      strcpy(out, n.c_str());
      return u;
    }
    if (errno != EEXIST) {
      SetLastError(win::ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buf) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) {
    SetLastError(win::ErrorFromErrno(errno));
    return 0;
  }
  std::string w = win::ToWindowsPath(cwd);
  return win::detail::CopyOut(w, buf, size);
}

BOOL SetCurrentDirectory(LPCSTR name) {
  std::string path;
  if (!MapArg(name, path)) return FALSE;
  if (chdir(path.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFor(errno, path));
    return FALSE;
  }
  return TRUE;
}

DWORD SearchPath(LPCSTR pathList, LPCSTR file, LPCSTR ext, DWORD size, LPSTR buf, LPSTR* filePart) {
  if (!file || !*file) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string name = file;
  bool hasExt = false;
  for (const char* p = file; *p; p += win::CharLen(p)) {
    if (*p == '.') hasExt = true;
    else if (*p == '\\' || *p == '/') hasExt = false;
  }
  if (!hasExt && ext) name += ext;
  std::vector<std::string> dirs;
  bool hasDir = false;
  for (const char* p = name.c_str(); *p; p += win::CharLen(p))
    if (*p == '\\' || *p == '/' || *p == ':') hasDir = true;
  if (hasDir) {
    dirs.push_back("");
  } else if (pathList) {
    std::string list = pathList, item;
    size_t start = 0;
    for (;;) {
      size_t semi = list.find(';', start);
      item = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
      if (!item.empty()) dirs.push_back(item);
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
  } else {
    dirs.push_back(win::ToWindowsPath(win::ProgramFolder()));
    dirs.push_back(".");
  }
  for (const std::string& d : dirs) {
    std::string candidate = d.empty() ? name : (d.back() == '\\' || d.back() == '/' ? d : d + "\\") + name;
    std::string linux;
    struct stat st;
    if (win::ResolvePath(candidate.c_str(), linux) && stat(linux.c_str(), &st) == 0) {
      std::string full;
      if (!FullPath(win::ToWindowsPath(linux).c_str(), full)) continue;
      DWORD r = win::detail::CopyOut(full, buf, size);
      if (r < size && filePart) {
        char* last = nullptr;
        for (char* p = buf; *p; p += win::CharLen(p))
          if (*p == '\\') last = p;
        *filePart = last ? last + 1 : buf;
      }
      return r;
    }
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

BOOL win::CopyPathToCreated(const std::string& from, int out, const std::string& to, DWORD flags) {
  // The destination is removed whatever stops the copy: the caller made it
  // for this copy alone.
  auto fail = [&](DWORD err) {
    if (out >= 0) close(out);
    if (!to.empty()) unlink(to.c_str());
    SetLastError(err);
    return FALSE;
  };
  if (out < 0 || from.empty() || to.empty()) return fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  DWORD err = 0;
  int fd = OpenCopySource(from, st, err);
  if (fd < 0) return fail(err);
  const mode_t mode = (st.st_mode & 0777) | ((flags & win::COPY_HANDLE_WRITABLE) ? S_IWUSR : 0);
  bool ok = CopyData(fd, out, st.st_size, err);
  close(fd);
  if (!ok) return fail(err);
  struct timespec ts[2] = {st.st_atim, st.st_mtim};
  futimens(out, ts);
  struct stat made;
  if (fstat(out, &made) != 0 || (made.st_mode & 07777) != mode) fchmod(out, mode);
  int fdOut = out;
  out = -1;
  if (close(fdOut) != 0) return fail(win::ErrorFromErrno(errno));
  return TRUE;
}
