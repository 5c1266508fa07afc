// A construction's lock file: the data tree file's lock beside it, taken by
// the document program for as long as a construction is open and by the
// delivery input job while it replaces the construction's documents.
//
// The lock names the computer and user that have the construction open. It
// never exists half-written: its text goes into a private file beside it,
// which is opened and held (others may read, nobody may write or delete)
// and then linked under the lock's name in one step that fails when a lock
// already exists. An existing lock is taken over only when nobody holds it
// and its text is ours or empty; the takeover replaces it with our own held
// copy while holding the old one exclusively, so two processes cannot both
// take it over.
#include "ConLock.h"

#include <afxwin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/lockfile.h>
#include <win/pathmap.h>
#include <win/filecopy.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace conlock {

// Reads an open lock file from its start, up to a lock text's limit; false
// when a read fails or the handle is not a regular file (a device under the
// lock's name would never end).
bool ReadAll(HANDLE h, CString& text) {
  text.Empty();
  int fd = win::FileHandleFd(h);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string bytes;
  char buf[1024];
  while (bytes.size() < win::kLockTextLimit) {
    DWORD want = static_cast<DWORD>(std::min(sizeof buf, win::kLockTextLimit - bytes.size()));
    DWORD got = 0;
    if (!::ReadFile(h, buf, want, &got, nullptr)) return false;
    if (got == 0) break;
    bytes.append(buf, got);
  }
  text = CString(bytes.data(), static_cast<int>(bytes.size()));
  return true;
}

namespace {

// Writes the owner text into a private file beside the lock, and opens it
// held. Returns the held handle (INVALID_HANDLE_VALUE on failure) and the
// file's Linux path.
HANDLE MakeHeldCopy(const std::string& lockLinux, const CString& owner, std::string& tempLinux) {
  std::string folder = lockLinux.substr(0, lockLinux.rfind('/') + 1);
  std::string tmpl = folder + ".lock-XXXXXX";
  int fd = mkstemp(&tmpl[0]);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  tempLinux = tmpl;
  // Other workstations read the lock: it gets what a new file of the folder
  // would get, not mkstemp's private mode.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  const char* p = owner;
  size_t left = static_cast<size_t>(owner.GetLength());
  bool ok = true;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && fsync(fd) != 0) ok = false;
  close(fd);
  if (!ok) {
    unlink(tempLinux.c_str());
    return INVALID_HANDLE_VALUE;
  }
  std::string tempWin = win::ToWindowsPath(tempLinux);
  HANDLE h = ::CreateFile(tempWin.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) unlink(tempLinux.c_str());
  return h;
}

void SyncFolder(const std::string& linuxPath) {
  std::string folder = linuxPath.substr(0, linuxPath.rfind('/') + 1);
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

// The held lock: closed when the object goes.
class CHeldLock : public CFile {
 public:
  explicit CHeldLock(HANDLE h) : CFile(h) { m_bCloseOnDelete = TRUE; }
};

CFile* HeldFile(HANDLE h) { return new CHeldLock(h); }

// Whether an open handle is the file a look by name found.
bool SameFile(HANDLE h, const struct stat& looked) {
  struct stat st;
  int fd = win::FileHandleFd(h);
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == looked.st_dev &&
         st.st_ino == looked.st_ino;
}

}  // namespace

CString LockPathOf(const CString& dlvPath) {
  if (dlvPath.GetLength() < 3) return CString();
  return dlvPath.Left(dlvPath.GetLength() - 3) + "lck";
}

LockResult TakeLock(const CString& dlvPath, const CString& owner, CFile** held, CString* holder) {
  if (held) *held = nullptr;
  CString lockPath = LockPathOf(dlvPath);
  std::string lockLinux;
  if (lockPath.IsEmpty() || !win::ToLinuxPath(lockPath, lockLinux)) return LockResult::Failed;

  // A lock that vanishes between our looks is looked at again, a few times.
  for (int attempt = 0; attempt < 5; ++attempt) {
    struct stat st;
    if (lstat(lockLinux.c_str(), &st) != 0) {
      std::string tempLinux;
      HANDLE h = MakeHeldCopy(lockLinux, owner, tempLinux);
      if (h == INVALID_HANDLE_VALUE) return LockResult::Failed;
      if (link(tempLinux.c_str(), lockLinux.c_str()) == 0) {
        unlink(tempLinux.c_str());
        SyncFolder(lockLinux);
        if (held) *held = HeldFile(h);
        else ::CloseHandle(h);
        return LockResult::Created;
      }
      int err = errno;
      ::CloseHandle(h);
      unlink(tempLinux.c_str());
      if (err != EEXIST) return LockResult::Failed;
      continue;  // somebody was quicker: look at their lock
    }

    // Only a regular file is a lock: a link, FIFO or device under the
    // lock's name was put there by hand and is neither read nor replaced.
    if (!S_ISREG(st.st_mode)) return LockResult::Unreadable;

    // An existing lock: opened exclusively, it is nobody's at the moment.
    HANDLE h = ::CreateFile(lockPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE && !SameFile(h, st)) {
      // The name changed between the look and the open (a link put in).
      ::CloseHandle(h);
      return LockResult::Unreadable;
    }
    if (h == INVALID_HANDLE_VALUE) {
      DWORD err = ::GetLastError();
      if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) continue;
      if (err != ERROR_SHARING_VIOLATION) return LockResult::Unreadable;
      // Held by a running program: respected whatever it says.
      if (holder) {
        holder->Empty();
        std::string text;
        if (win::ReadLockFile(lockLinux, text) == win::LockFileState::Read)
          *holder = CString(text.data(), static_cast<int>(text.size()));
      }
      return LockResult::OtherOwner;
    }
    CString text;
    if (!ReadAll(h, text)) {
      ::CloseHandle(h);
      return LockResult::Unreadable;
    }
    // Byte for byte: owners that differ only in case are different owners.
    if (!text.IsEmpty() && text != owner) {
      ::CloseHandle(h);
      if (holder) *holder = text;
      return LockResult::OtherOwner;
    }
    // A stale lock of ours, or an empty one: replaced by our own held copy
    // while the old one is still held exclusively.
    std::string tempLinux;
    HANDLE mine = MakeHeldCopy(lockLinux, owner, tempLinux);
    if (mine == INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return LockResult::Failed;
    }
    if (rename(tempLinux.c_str(), lockLinux.c_str()) != 0) {
      ::CloseHandle(mine);
      unlink(tempLinux.c_str());
      ::CloseHandle(h);
      return LockResult::Failed;
    }
    SyncFolder(lockLinux);
    ::CloseHandle(h);
    if (held) *held = HeldFile(mine);
    else ::CloseHandle(mine);
    return LockResult::Adopted;
  }
  return LockResult::Failed;
}

}  // namespace conlock
