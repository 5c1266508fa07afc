// Write-then-rename saves: a locked hidden temporary beside the file, the old
// file's permissions carried over, syncs around the rename, and the leftovers
// of killed saves removed.
#include "win/savefile.h"

#include "internal.h"
#include "win/pathmap.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <vector>

namespace win {
namespace {

const char kAclAccess[] = "system.posix_acl_access";

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

std::string TempPrefix(const std::string& name) { return "." + name + "~"; }
const char kTempSuffix[] = ".tmp";

bool IsTempOf(const std::string& entry, const std::string& name) {
  std::string prefix = TempPrefix(name);
  size_t suffix = sizeof kTempSuffix - 1;
  return entry.size() == prefix.size() + 6 + suffix && entry.compare(0, prefix.size(), prefix) == 0 &&
         entry.compare(entry.size() - suffix, suffix, kTempSuffix) == 0;
}

// Carries the replaced file's group, owner, mode and access ACL over to the
// new file. The owner and group are changed only as far as the system lets
// this user; the mode and the ACL must take.
bool CopyPermissions(int fd, const struct stat& old) {
  struct stat now;
  if (fstat(fd, &now) != 0) return false;
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0) (void)!fchown(fd, (uid_t)-1, old.st_gid);
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) return false;
  return true;
}

bool CopyAcl(const std::string& from, int fd) {
  ssize_t n = getxattr(from.c_str(), kAclAccess, nullptr, 0);
  if (n < 0) {
    // No ACL of its own (or none supported): the new file must not keep one
    // that the folder's default gave it.
    if (fremovexattr(fd, kAclAccess) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
    return true;
  }
  std::vector<char> acl((size_t)n);
  n = getxattr(from.c_str(), kAclAccess, acl.data(), acl.size());
  if (n < 0) return errno == ENODATA || errno == ENOTSUP;
  return fsetxattr(fd, kAclAccess, acl.data(), (size_t)n, 0) == 0;
}

}  // namespace

bool SyncFolder(const std::string& linuxFolder) {
  int dfd = open(linuxFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return false;
  fsync(dfd);
  close(dfd);
  return true;
}

int RemoveStaleSaveTemporaries(const std::string& linuxPath) {
  std::string folder, name;
  SplitPath(linuxPath, folder, name);
  DIR* d = opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (dirent* e = readdir(d)) {
    if (IsTempOf(e->d_name, name)) stale.push_back(folder + "/" + e->d_name);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& p : stale) {
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // The saving process holds the lock until it renames or removes the
    // file; a lock that can be taken belongs to nobody alive.
    struct stat a, b;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &a) == 0 && lstat(p.c_str(), &b) == 0 &&
        a.st_ino == b.st_ino && a.st_dev == b.st_dev && S_ISREG(b.st_mode)) {
      if (unlink(p.c_str()) == 0) ++removed;
    }
    close(fd);
  }
  return removed;
}

SaveFile::SaveFile(const char* path, PathKind kind) {
  if (!path || !*path) return;
  if (kind == kLinuxPath) {
    target_ = path;
    mapped_ = true;
  } else {
    mapped_ = detail::MapPath(path, target_);
  }
}

SaveFile::~SaveFile() { Abandon(); }

bool SaveFile::Begin() {
  Abandon();
  if (!mapped_) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  std::string folder, name;
  SplitPath(target_, folder, name);
  RemoveStaleSaveTemporaries(target_);
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = (unsigned)getpid() * 2654435761u ^ (unsigned)GetTickCount() ^ (unsigned)(uintptr_t)this;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string p = folder + "/" + TempPrefix(name);
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245u + 12345u;
      p += kChars[(seed >> 16) % 36];
    }
    p += kTempSuffix;
    // Created as any new file is (the umask or the folder's default ACL
    // decide its mode); Commit then copies the old file's.
    int fd = open(p.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(ErrorFromErrno(errno));
      return false;
    }
    struct stat a, b;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &a) != 0 || lstat(p.c_str(), &b) != 0 ||
        a.st_ino != b.st_ino) {
      // Another save's clean-up took it between the creation and the lock.
      close(fd);
      continue;
    }
    lockFd_ = fd;
    tempLinux_ = p;
    tempWin_ = ToWindowsPath(p);
    return true;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

bool SaveFile::Commit() {
  if (lockFd_ < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  auto fail = [&](DWORD err) {
    Abandon();
    SetLastError(err);
    return false;
  };
  struct stat old;
  if (stat(target_.c_str(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return fail(ERROR_ACCESS_DENIED);
    if (!CopyPermissions(lockFd_, old) || !CopyAcl(target_, lockFd_)) return fail(ErrorFromErrno(errno));
  }
  if (fsync(lockFd_) != 0) return fail(ErrorFromErrno(errno));
  std::string folder, name;
  SplitPath(target_, folder, name);
  SyncFolder(folder);
  // A file that another program holds open without delete sharing is not
  // replaced under it, nor is a read-only one.
  if (lstat(target_.c_str(), &old) == 0) {
    if (!(old.st_mode & S_IWUSR)) return fail(ERROR_ACCESS_DENIED);
    if (!detail::DeleteAllowed(target_)) return fail(ERROR_SHARING_VIOLATION);
  }
  if (rename(tempLinux_.c_str(), target_.c_str()) != 0) return fail(ErrorFromErrno(errno));
  SyncFolder(folder);
  close(lockFd_);
  lockFd_ = -1;
  tempLinux_.clear();
  tempWin_.clear();
  return true;
}

void SaveFile::Abandon() {
  if (lockFd_ < 0) return;
  unlink(tempLinux_.c_str());
  close(lockFd_);
  lockFd_ = -1;
  tempLinux_.clear();
  tempWin_.clear();
}

bool WritePrivateFile(const std::string& linuxPath, const std::string& text, const unsigned* group)
{
    std::string tmp = linuxPath + ".XXXXXX";
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) return false;
    bool shared = group && fchown(fd, (uid_t)-1, (gid_t)*group) == 0;
    bool ok = fchmod(fd, shared ? 0640 : 0600) == 0;
    ok = ok && write(fd, text.data(), text.size()) == (ssize_t)text.size();
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(tmp.c_str(), linuxPath.c_str()) != 0) {
        unlink(tmp.c_str());
        return false;
    }
    size_t slash = linuxPath.rfind('/');
    SyncFolder(slash == std::string::npos ? "." : slash ? linuxPath.substr(0, slash) : "/");
    return true;
}

}  // namespace win
