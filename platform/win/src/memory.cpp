// Global and local memory blocks.
//
// A fixed block's handle is its address. A moveable block's handle is a
// separate cell whose value stays the same across GlobalReAlloc. Both are
// recorded, so that a stale or foreign handle fails instead of crashing.
#include "internal.h"
#include <sys/sysinfo.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// One record per live block, reached through two maps: Handles() by handle and ByData() by data
// address. For a fixed block both keys are the same number; for a moveable one they differ.
struct Block {
  void* data = nullptr;
  size_t size = 0;
  bool moveable = false;
  // Counted for moveable blocks only; a fixed block stays at 0.
  unsigned lockCount = 0;
  void* cell = nullptr;  // handle of a moveable block
};

// Guards both maps and the fields of every Block in them. It is not recursive: code that holds it
// must not call the public Global* or Local* functions, which lock it again.
std::mutex g_mutex;
std::unordered_map<uintptr_t, Block*>& Handles() {
  static auto* m = new std::unordered_map<uintptr_t, Block*>;
  return *m;
}
std::unordered_map<uintptr_t, Block*>& ByData() {
  static auto* m = new std::unordered_map<uintptr_t, Block*>;
  return *m;
}

// Call with g_mutex held, and keep it held while using the returned block, because GlobalFree
// deletes the record.
Block* Find(HGLOBAL h) {
  auto it = Handles().find((uintptr_t)h);
  return it == Handles().end() ? nullptr : it->second;
}

HGLOBAL HandleOf(Block* b) { return b->moveable ? (HGLOBAL)b->cell : (HGLOBAL)b->data; }

HGLOBAL Alloc(UINT flags, SIZE_T bytes) {
  // Zero-sized blocks still get storage so that their address is unique.
  void* data = (flags & GMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Block* b = new Block;
  b->data = data;
  b->size = bytes;
  b->moveable = (flags & GMEM_MOVEABLE) != 0;
  // The cell's contents are not used. Its address serves as the handle, and as a live allocation
  // of its own it cannot equal the address of another live block.
  if (b->moveable) b->cell = malloc(16);
  std::lock_guard<std::mutex> lock(g_mutex);
  Handles()[(uintptr_t)HandleOf(b)] = b;
  ByData()[(uintptr_t)data] = b;
  return HandleOf(b);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return Alloc(uFlags, dwBytes); }

// Resizes in place or by moving, then files the block under its new address. A moveable block
// keeps its handle; a fixed block's handle is its address, so the caller must go on with the
// returned value. With GMEM_MODIFY the byte count is ignored.
HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    // Only the moveable attribute may change; a fixed block cannot become moveable here.
    return h;
  }
  if (!b->moveable && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
    // A fixed block may not move unless the caller allows it.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // A locked block has pointers handed out by GlobalLock, which a move would leave dangling, so
  // growing it needs GMEM_MOVEABLE.
  if (b->moveable && b->lockCount > 0 && !(flags & GMEM_MOVEABLE) && bytes > b->size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // On failure realloc leaves the old storage alone, and since the record is not touched yet the
  // block stays usable. Size 0 asks for 1 byte, because realloc to 0 may free the storage.
  void* nd = realloc(b->data, bytes ? bytes : 1);
  if (!nd) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Clears only the added part, so it must run while b->size is still the old size: growing from
  // 16 to 24 bytes clears 8 bytes at offset 16.
  if ((flags & GMEM_ZEROINIT) && bytes > b->size) memset((char*)nd + b->size, 0, bytes - b->size);
  ByData().erase((uintptr_t)b->data);
  if (!b->moveable) Handles().erase((uintptr_t)b->data);
  b->data = nd;
  b->size = bytes;
  ByData()[(uintptr_t)nd] = b;
  if (!b->moveable) Handles()[(uintptr_t)nd] = b;
  return HandleOf(b);
}

LPVOID GlobalLock(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The count stops at 0xFF, so that it stays within the bits GlobalFlags reports.
  if (b->moveable && b->lockCount < 0xFF) ++b->lockCount;
  return b->data;
}

// FALSE has two meanings, told apart by the last error. After two locks of a moveable block, the
// first unlock returns TRUE, the second FALSE with NO_ERROR (now unlocked), and a third FALSE with
// ERROR_NOT_LOCKED.
BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!b->moveable) return TRUE;
  if (b->lockCount == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--b->lockCount == 0) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  return TRUE;
}

// Returns null on success and the handle itself on failure; HeapFree relies on this. A null handle
// counts as success. The lock count is not looked at, so a locked block is freed too.
HGLOBAL GlobalFree(HGLOBAL h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  Handles().erase((uintptr_t)h);
  ByData().erase((uintptr_t)b->data);
  free(b->data);
  // Null for a fixed block, which free accepts.
  free(b->cell);
  delete b;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return b->size;
}

// Finds a block only by the exact start of its data; a pointer into the middle fails.
HGLOBAL GlobalHandle(LPCVOID p) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = ByData().find((uintptr_t)p);
  if (it == ByData().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleOf(it->second);
}

UINT GlobalFlags(HGLOBAL h) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Block* b = Find(h);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return b->lockCount & GMEM_LOCKCOUNT;
}

HLOCAL LocalAlloc(UINT f, SIZE_T n) { return Alloc(f, n); }
HLOCAL LocalReAlloc(HLOCAL h, SIZE_T n, UINT f) { return GlobalReAlloc(h, n, f); }
LPVOID LocalLock(HLOCAL h) { return GlobalLock(h); }
BOOL LocalUnlock(HLOCAL h) { return GlobalUnlock(h); }
HLOCAL LocalFree(HLOCAL h) { return GlobalFree(h); }
SIZE_T LocalSize(HLOCAL h) { return GlobalSize(h); }

// Heaps: one process heap; private heaps are the same allocator.
HANDLE GetProcessHeap() { return (HANDLE)(uintptr_t)0x50484541; }
HANDLE HeapCreate(DWORD, SIZE_T, SIZE_T) { return GetProcessHeap(); }
BOOL HeapDestroy(HANDLE) { return TRUE; }
// The block is fixed, so its handle is the data address and can be returned as the pointer.
LPVOID HeapAlloc(HANDLE, DWORD flags, SIZE_T n) {
  HGLOBAL h = Alloc(GMEM_FIXED | ((flags & HEAP_ZERO_MEMORY) ? GMEM_ZEROINIT : 0), n);
  return h;
}
LPVOID HeapReAlloc(HANDLE, DWORD flags, LPVOID p, SIZE_T n) {
  // GMEM_MOVEABLE here only permits the move. The block stays fixed, and growing it would be
  // refused without the flag.
  return GlobalReAlloc(p, n, GMEM_MOVEABLE | ((flags & HEAP_ZERO_MEMORY) ? GMEM_ZEROINIT : 0));
}
BOOL HeapFree(HANDLE, DWORD, LPVOID p) { return GlobalFree(p) == nullptr; }
SIZE_T HeapSize(HANDLE, DWORD, LPCVOID p) {
  SIZE_T n = GlobalSize((HGLOBAL)p);
  return n ? n : (SIZE_T)-1;
}

void GlobalMemoryStatus(LPMEMORYSTATUS s) {
  MEMORYSTATUSEX ex;
  ex.dwLength = sizeof ex;
  GlobalMemoryStatusEx(&ex);
  s->dwMemoryLoad = ex.dwMemoryLoad;
  s->dwTotalPhys = (SIZE_T)ex.ullTotalPhys;
  s->dwAvailPhys = (SIZE_T)ex.ullAvailPhys;
  s->dwTotalPageFile = (SIZE_T)ex.ullTotalPageFile;
  s->dwAvailPageFile = (SIZE_T)ex.ullAvailPageFile;
  s->dwTotalVirtual = (SIZE_T)ex.ullTotalVirtual;
  s->dwAvailVirtual = (SIZE_T)ex.ullAvailVirtual;
}
BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX s) {
  if (!s) return FALSE;
  struct sysinfo si;
  if (sysinfo(&si) != 0) return FALSE;
  // sysinfo counts in units of mem_unit bytes; 0 is taken as 1, so that the figures are plain
  // bytes.
  ULONGLONG unit = si.mem_unit ? si.mem_unit : 1;
  s->ullTotalPhys = si.totalram * unit;
  s->ullAvailPhys = (si.freeram + si.bufferram) * unit;
  s->ullTotalPageFile = (si.totalram + si.totalswap) * unit;
  s->ullAvailPageFile = (si.freeram + si.freeswap) * unit;
  // The virtual figures are constants, not measurements of this process.
  s->ullTotalVirtual = 0x7FFFFFFFFFFFULL;
  s->ullAvailVirtual = 0x7FFF00000000ULL;
  s->ullAvailExtendedVirtual = 0;
  // The share in use, in percent: with 16 GiB in total and 4 GiB available, 100 - 25 = 75. The
  // division rounds the available share down, so the load rounds up. A total of 0 gives 0 instead
  // of a division by zero.
  s->dwMemoryLoad = s->ullTotalPhys ? (DWORD)(100 - s->ullAvailPhys * 100 / s->ullTotalPhys) : 0;
  return TRUE;
}
