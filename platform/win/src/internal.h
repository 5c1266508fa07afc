// Internal pieces shared by the layer's source files.
#pragma once
#include "win/winapi.h"
#include <condition_variable>
#include <memory>
#include <mutex>
#include <map>
#include <string>
#include <sys/types.h>

namespace win {
namespace detail {

enum class Kind { File, Find, Mutex, Semaphore, Event, Thread, Process, Change, Mapping };

// A kernel object behind a HANDLE. Waitable objects answer TryAcquire: on
// success they take what the wait takes (a mutex's ownership, a semaphore's
// count, an auto-reset event's state) and return WAIT_OBJECT_0 or
// WAIT_ABANDONED; otherwise WAIT_TIMEOUT.
struct KObject {
  explicit KObject(Kind k) : kind(k) {}
  virtual ~KObject() = default;
  Kind kind;
  virtual bool Waitable() const { return false; }
  virtual DWORD TryAcquire() { return WAIT_FAILED; }
  // True when the object's state can change without a NotifyWaiters call
  // from this process (another process, a child's exit): waits poll it.
  virtual bool NeedsPolling() const { return false; }
  // Whether a wait would succeed now, without taking anything (for bWaitAll).
  virtual bool Signaled() { return false; }
  // Called (under WaitMutex) when a wait on the object starts and ends.
  virtual void BeginWait() {}
  virtual void EndWait() {}
};

HANDLE NewHandle(std::shared_ptr<KObject> obj);
// The object of a handle; sets ERROR_INVALID_HANDLE and returns null when unknown.
std::shared_ptr<KObject> Lookup(HANDLE h);
template <class T>
std::shared_ptr<T> LookupAs(HANDLE h, Kind kind) {
  auto o = Lookup(h);
  if (!o) return nullptr;
  if (o->kind != kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return std::static_pointer_cast<T>(o);
}

std::shared_ptr<KObject> Remove(HANDLE h);

// All in-process wait state changes happen under this mutex and signal this condition.
std::mutex& WaitMutex();
void NotifyWaiters();  // call with or without WaitMutex held
std::condition_variable& WaitCondition();

// Path helpers (pathmap.cpp).
bool MapPath(const char* winPath, std::string& out, bool resolveCase = true);
// Whether a folder (Linux path) has an entry of that UTF-8 name, in any case,
// from the folder's kept listing; false when the folder cannot be read.
bool ListedName(const std::string& folder, const std::string& utf8Name, bool& found);
// UTF-8 Linux path -> code page 932 Windows-style absolute path.
std::string LinuxToWin(const std::string& linuxPath);
// Short alias names of folder entries whose names code page 932 cannot
// hold ("CA3F9B~1.JPG"): unique in their folder, the same for as long as the
// folder holds the same names. NeedsAlias: the UTF-8 name does not survive
// the way through code page 932. ShortAlias: the alias of such an entry of
// a folder (Linux path), or "" for a name that needs none. AliasTarget: the
// entry (UTF-8 name) that an alias stands for.
bool NeedsAlias(const std::string& utf8Name);
std::string ShortAlias(const std::string& folder, const std::string& utf8Name);
bool AliasTarget(const std::string& folder, const std::string& alias, std::string& utf8Name);
// The aliases of every such entry of a folder: UTF-8 name -> alias.
std::map<std::string, std::string> FolderAliases(const std::string& folder);
// Copies a result string into a caller buffer following the usual path-function
// convention (length without NUL on success, needed size with NUL otherwise).
DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size);

// Runtime folder for named objects; created on demand, checked on every use
// ("" when refused, with the reason in win::ObjectFolderRefusal()).
std::string ObjectFolder(bool global);
// Opens a file of the object folder without following a link or waiting on a
// FIFO; only a regular file with one name (-1, errno EACCES, otherwise).
int OpenObjectFile(const std::string& path, int flags, mode_t mode, bool global);

FILETIME UnixToFileTime(int64_t sec, int64_t nsec);
void FileTimeToUnix(const FILETIME& ft, int64_t& sec, int64_t& nsec);

// A duplicate of a file handle's descriptor (same open file description, so
// it keeps the share-mode locks alive); -1 on error.
int DupFd(HANDLE h);

// The mount source (device) of a file system by its device number; "" when unknown.
std::string MountSourceOfDevice(unsigned long long dev);
// Volume serial number of the file system holding a Linux path: from the
// file system's UUID when the system lists one, else from statfs's f_fsid.
DWORD VolumeSerialOfPath(const std::string& linuxPath);

// Share-mode check for delete/rename (any open without FILE_SHARE_DELETE refuses).
bool DeleteAllowed(const std::string& linuxPath);

// The capacity the drive table gives a drive ("X.size=", bytes, with an
// optional K, M or G); false when the drive has none and its file system
// tells its free space.
bool DriveSizeLimit(char letter, unsigned long long& bytes);

}  // namespace detail
}  // namespace win
