// The handle table: a HANDLE is a number naming a kernel object of the layer.
#include "internal.h"
#include <unordered_map>

namespace win {
namespace detail {

namespace {
// Guards the table and g_next. It is not recursive, so Remove hands the object out and lets go of
// the lock before CloseHandle drops it: a destructor may then use handles itself.
std::mutex g_tableMutex;
// Allocated once and never deleted, so that handles still work while static objects are being
// destroyed at exit.
std::unordered_map<uintptr_t, std::shared_ptr<KObject>>& Table() {
  static auto* t = new std::unordered_map<uintptr_t, std::shared_ptr<KObject>>;
  return *t;
}
uintptr_t g_next = 0x1000;
std::condition_variable& WaitCond() {
  static auto* c = new std::condition_variable;
  return *c;
}
}  // namespace

HANDLE NewHandle(std::shared_ptr<KObject> obj) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  // Numbers only go up and are not taken back on close (0x1000, 0x1004, 0x1008), so a closed
  // handle fails its lookup instead of naming a newer object.
  uintptr_t h = g_next;
  g_next += 4;
  Table()[h] = std::move(obj);
  return (HANDLE)h;
}

std::shared_ptr<KObject> Lookup(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = Table().find((uintptr_t)h);
  if (it == Table().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The caller shares ownership, so the object outlives a CloseHandle on another thread while it
  // is in use.
  return it->second;
}

std::shared_ptr<KObject> Remove(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_tableMutex);
  auto it = Table().find((uintptr_t)h);
  if (it == Table().end()) return nullptr;
  auto o = std::move(it->second);
  Table().erase(it);
  return o;
}

std::mutex& WaitMutex() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& WaitCondition() { return WaitCond(); }
void NotifyWaiters() { WaitCond().notify_all(); }

}  // namespace detail
}  // namespace win

BOOL CloseHandle(HANDLE h) {
  if (h == GetCurrentProcess() || h == GetCurrentThread()) return TRUE;
  auto o = win::detail::Remove(h);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The object goes away with its last handle (or its last user).
  o.reset();
  return TRUE;
}

BOOL DuplicateHandle(HANDLE srcProcess, HANDLE src, HANDLE dstProcess, LPHANDLE out, DWORD, BOOL, DWORD options) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A null process handle counts as the current process.
  if ((srcProcess != GetCurrentProcess() && srcProcess) || (dstProcess != GetCurrentProcess() && dstProcess)) {
    // Handles cannot be given to another process.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  auto o = win::detail::Lookup(src);
  if (!o) return FALSE;
  *out = win::detail::NewHandle(o);
  // Comes last, so that a call that fails leaves the source handle open.
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(src);
  return TRUE;
}
