// File mappings over mmap. A file-backed mapping maps a duplicate of the
// file's descriptor; shared memory is an anonymous memfd, or for a named
// mapping a file in the object folder that other processes open by name.
#include "internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

using win::detail::Kind;
using win::detail::KObject;

namespace {

// The kernel object behind a mapping handle. Handles and views share ownership of it, so the
// descriptor closes only when the last of them lets go.
struct MappingObj : KObject {
  MappingObj() : KObject(Kind::Mapping) {}
  int fd = -1;
  // Upper bound for every view; MapViewOfFile checks offset and length against it.
  uint64_t size = 0;
  // Fixed when the object is made. A later request for a FILE_MAP_WRITE handle or view is refused
  // when this is false.
  bool writable = false;
  // Stays empty for file-backed and unnamed mappings, so the destructor never unlinks a caller's
  // own file.
  std::string namedPath;  // object-folder file of a named shared mapping
  std::string key;        // in-process name key ("" when unnamed)
  ~MappingObj() override;
};

// Guards both Named() and Views(). The accessors take no lock themselves, so callers must hold it.
std::mutex g_mapMutex;
// Named mappings open in this process, by name key.
std::map<std::string, std::weak_ptr<MappingObj>>& Named() {
  // Weak pointers keep the table from prolonging a mapping's life. An entry may therefore have
  // expired, and lookups must test the result of lock().
  static std::map<std::string, std::weak_ptr<MappingObj>> m;
  return m;
}
struct View {
  // Kept because munmap needs the length, while UnmapViewOfFile receives only the address.
  size_t length;
  std::shared_ptr<MappingObj> mapping;  // views keep their mapping alive
};
// Views by base address.
std::map<uintptr_t, View>& Views() {
  static std::map<uintptr_t, View> v;
  return v;
}

MappingObj::~MappingObj() {
  if (!namedPath.empty() && fd >= 0) {
    // Every holder keeps a shared lock; the last one removes the name.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(namedPath.c_str());
  }
  if (fd >= 0) close(fd);
}

// "Global\" / "Local\" prefix and a file-name-safe form of the rest.
bool NameKey(const char* name, bool& global, std::string& file) {
  std::string n = name;
  global = false;
  if (_strnicmp(n.c_str(), "Global\\", 7) == 0) {
    global = true;
    n = n.substr(7);
  } else if (_strnicmp(n.c_str(), "Local\\", 6) == 0) {
    n = n.substr(6);
  }
  if (n.empty() || n.size() > 200) return false;
  static const char* hex = "0123456789ABCDEF";
  file.clear();
  // The unsigned type matters: a negative char would be invalid for isalnum and would index
  // outside hex.
  for (unsigned char c : n) {
    if (isalnum(c) || c == '_' || c == '-' || c == '.') {
      file += (char)c;
    } else {
      file += '%';
      file += hex[c >> 4];
      file += hex[c & 15];
    }
  }
  return true;
}

DWORD ErrnoError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES: case EPERM: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
  }
}

HANDLE Fail(DWORD err) {
  SetLastError(err);
  return nullptr;
}

// Opens (create: or creates) the object-folder file of a named shared mapping.
std::shared_ptr<MappingObj> OpenNamedFile(bool global, const std::string& file, bool create, uint64_t size,
                                          bool writable, bool& existed) {
  std::string folder = win::detail::ObjectFolder(global);
  if (folder.empty()) {
    // Callers turn errno into the Windows error, so it has to be set on this path too.
    errno = EACCES;
    return nullptr;
  }
  std::string path = folder + "/map." + file;
  existed = false;
  // Never through a link, never a FIFO or another account's file in the
  // per-user folder (the layer's object-file open checks each).
  const mode_t mode = global ? 0666 : 0600;
  int fd = win::detail::OpenObjectFile(path, O_RDWR, mode, global);
  if (fd >= 0) {
    existed = true;
  } else if (create && errno == ENOENT) {
    // O_EXCL lets exactly one process be the creator. One that loses the race between the first
    // open and this one gets EEXIST and opens the winner's file, reporting existed = true.
    fd = win::detail::OpenObjectFile(path, O_RDWR | O_CREAT | O_EXCL, mode, global);
    if (fd < 0 && errno == EEXIST) {
      fd = win::detail::OpenObjectFile(path, O_RDWR, mode, global);
      existed = fd >= 0;
    }
  }
  if (fd < 0) return nullptr;
  // Held until the descriptor closes; this is the lock the destructor probes to learn whether
  // other holders remain.
  flock(fd, LOCK_SH);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  if (!existed && ftruncate(fd, (off_t)size) != 0) {
    // close and unlink may overwrite errno, so the ftruncate error is saved for the caller.
    int e = errno;
    close(fd);
    unlink(path.c_str());
    errno = e;
    return nullptr;
  }
  auto m = std::make_shared<MappingObj>();
  m->fd = fd;
  // An existing object keeps its own size: asking for 4096 bytes of a 65536-byte object gives
  // 65536.
  m->size = existed ? (uint64_t)st.st_size : size;
  m->writable = writable;
  m->namedPath = path;
  return m;
}

}  // namespace

HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                         DWORD dwMaximumSizeLow, LPCSTR lpName) {
  // Only the low byte holds the page protection; higher bits such as SEC_COMMIT are dropped here.
  DWORD prot = flProtect & 0xFF;
  bool writable;
  if (prot == PAGE_READWRITE || prot == PAGE_EXECUTE_READWRITE) writable = true;
  else if (prot == PAGE_READONLY || prot == PAGE_WRITECOPY || prot == PAGE_EXECUTE_READ) writable = false;
  else return Fail(ERROR_INVALID_PARAMETER);
  uint64_t size = ((uint64_t)dwMaximumSizeHigh << 32) | dwMaximumSizeLow;
  bool named = lpName && *lpName;
  bool global = false;
  std::string file, key;
  if (named) {
    if (!NameKey(lpName, global, file)) return Fail(ERROR_INVALID_NAME);
    // The scope prefix keeps a global and a local object of the same name apart in Named().
    key = std::string(global ? "G:" : "L:") + file;
  }
  // Held to the end, so the lookup and the later insertion are one step and two threads cannot
  // both register the same name.
  std::lock_guard<std::mutex> lock(g_mapMutex);
  if (named) {
    auto it = Named().find(key);
    if (it != Named().end()) {
      if (auto o = it->second.lock()) {
        HANDLE h = win::detail::NewHandle(o);
        // Set after NewHandle so that nothing overwrites it. The caller gets a valid handle to the
        // existing object, and the size and protection it asked for are ignored.
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
      }
    }
  }
  std::shared_ptr<MappingObj> m;
  bool existed = false;
  if (hFile == INVALID_HANDLE_VALUE) {
    // Shared memory: a size is required.
    if (size == 0) return Fail(ERROR_INVALID_PARAMETER);
    if (named) {
      m = OpenNamedFile(global, file, true, size, writable, existed);
      if (!m) return Fail(ErrnoError(errno));
    } else {
      int fd = memfd_create("mapping", MFD_CLOEXEC);
      if (fd < 0) return Fail(ErrnoError(errno));
      if (ftruncate(fd, (off_t)size) != 0) {
        int e = errno;
        close(fd);
        return Fail(ErrnoError(e));
      }
      m = std::make_shared<MappingObj>();
      m->fd = fd;
      m->size = size;
      m->writable = writable;
    }
  } else {
    int fd = win::detail::DupFd(hFile);
    if (fd < 0) return Fail(ERROR_INVALID_HANDLE);
    int fl = fcntl(fd, F_GETFL);
    bool fileWritable = (fl & O_ACCMODE) == O_RDWR || (fl & O_ACCMODE) == O_WRONLY;
    bool fileReadable = (fl & O_ACCMODE) == O_RDWR || (fl & O_ACCMODE) == O_RDONLY;
    // Even a writable view is mapped with PROT_READ, so a write-only file is refused.
    if (!fileReadable || (writable && !fileWritable)) {
      close(fd);
      return Fail(ERROR_ACCESS_DENIED);
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return Fail(ERROR_ACCESS_DENIED);
    }
    uint64_t fileSize = (uint64_t)st.st_size;
    // Zero means the whole file as it is now. An empty file is refused because there would be
    // nothing to map.
    if (size == 0) {
      if (fileSize == 0) {
        close(fd);
        return Fail(ERROR_FILE_INVALID);
      }
      size = fileSize;
    } else if (size > fileSize) {
      // A writable mapping grows the file to its size; a read-only one cannot.
      if (!writable) {
        close(fd);
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
      }
      if (ftruncate(fd, (off_t)size) != 0) {
        int e = errno;
        close(fd);
        return Fail(e == ENOSPC ? ERROR_DISK_FULL : ErrnoError(e));
      }
    }
    m = std::make_shared<MappingObj>();
    m->fd = fd;
    m->size = size;
    m->writable = writable;
  }
  if (named) {
    m->key = key;
    // Also replaces an expired entry left by an earlier mapping of this name.
    Named()[key] = m;
  }
  HANDLE h = win::detail::NewHandle(m);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenFileMapping(DWORD dwDesiredAccess, BOOL, LPCSTR lpName) {
  if (!lpName || !*lpName) return Fail(ERROR_INVALID_PARAMETER);
  bool global = false;
  std::string file;
  if (!NameKey(lpName, global, file)) return Fail(ERROR_INVALID_NAME);
  std::string key = std::string(global ? "G:" : "L:") + file;
  std::lock_guard<std::mutex> lock(g_mapMutex);
  auto it = Named().find(key);
  std::shared_ptr<MappingObj> m = it != Named().end() ? it->second.lock() : nullptr;
  if (!m) {
    bool existed = false;
    // The size of 0 is never applied: without create, success means the file existed, and its own
    // size is used.
    m = OpenNamedFile(global, file, false, 0, true, existed);
    if (!m) return Fail(ERROR_FILE_NOT_FOUND);
    m->key = key;
    Named()[key] = m;
  }
  if ((dwDesiredAccess & FILE_MAP_WRITE) && !m->writable) return Fail(ERROR_ACCESS_DENIED);
  HANDLE h = win::detail::NewHandle(m);
  SetLastError(ERROR_SUCCESS);
  return h;
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap) {
  auto m = win::detail::LookupAs<MappingObj>(hFileMappingObject, Kind::Mapping);
  if (!m) return nullptr;
  uint64_t offset = ((uint64_t)dwFileOffsetHigh << 32) | dwFileOffsetLow;
  // Windows allocation granularity, stricter than mmap's page alignment: 65536 passes, 4096 is
  // refused.
  if (offset % 65536 != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
  // Write wins when both flags are given; with neither, the view is shared and read-only.
  bool copy = (dwDesiredAccess & FILE_MAP_COPY) != 0 && !write;
  if (write && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // An offset equal to the size with no length given would make an empty view, which mmap rejects.
  if (offset > m->size || (dwNumberOfBytesToMap == 0 && offset == m->size)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // Zero maps the rest: size 100000 at offset 65536 gives 34464 bytes.
  uint64_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : m->size - offset;
  if (offset + length > m->size) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
  // A copy view is private, so its writes never reach the file, and it works on a read-only
  // descriptor as well.
  void* p = mmap(nullptr, (size_t)length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->fd, (off_t)offset);
  if (p == MAP_FAILED) {
    SetLastError(ErrnoError(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_mapMutex);
  Views()[(uintptr_t)p] = View{(size_t)length, m};
  SetLastError(ERROR_SUCCESS);
  return p;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress) {
  std::shared_ptr<MappingObj> keep;  // released after the lock
  std::lock_guard<std::mutex> lock(g_mapMutex);
  // Needs the exact base address that MapViewOfFile returned, not one inside the view.
  auto it = Views().find((uintptr_t)lpBaseAddress);
  if (it == Views().end()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  // Unmapped and erased under one lock. The kernel may hand the same address to another thread at
  // once, and that thread's new entry must wait until the old one is gone.
  munmap(const_cast<void*>(lpBaseAddress), it->second.length);
  keep = it->second.mapping;
  Views().erase(it);
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID lpBaseAddress, SIZE_T dwNumberOfBytesToFlush) {
  std::lock_guard<std::mutex> lock(g_mapMutex);
  uintptr_t a = (uintptr_t)lpBaseAddress;
  // Finds the first view starting above the address; the one before it is the only view that can
  // contain it.
  auto it = Views().upper_bound(a);
  if (it == Views().begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  uintptr_t base = it->first, end = base + it->second.length;
  if (a >= end) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  uintptr_t stop = dwNumberOfBytesToFlush ? std::min<uintptr_t>(end, a + dwNumberOfBytesToFlush) : end;
  uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  // msync needs a page-aligned start. With base 0x10000, 4096-byte pages, address 0x11234 and 16
  // bytes, from is 0x11000 and stop is 0x11244.
  uintptr_t from = a - (a - base) % page;
  if (msync(reinterpret_cast<void*>(from), stop - from, MS_SYNC) != 0) {
    SetLastError(ErrnoError(errno));
    return FALSE;
  }
  return TRUE;
}
