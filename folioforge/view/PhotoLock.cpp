#include "PhotoLock.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ApiCursors.h"

namespace {
std::mutex g_mutex;
std::condition_variable g_free;
bool g_busy = false;
std::thread::id g_holder;

int LibOpenRecord(long record, long construction) { return OpenPic(record, (int)construction); }
int LibOpenGuid(const char* guid) { return OpenPic(guid); }
void LibClose() { ClosePic(); }
const PicSyncBackend kLibrary = {LibOpenRecord, LibOpenGuid, LibClose};
const PicSyncBackend* g_backend = &kLibrary;

template <class Open>
int OpenLocked(Open open) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // Waiting for ourselves would never end.
  if (g_busy && g_holder == std::this_thread::get_id()) return 0;
  g_free.wait(lock, [] { return !g_busy; });
  // The library is called with the lock held: of the callers that found the
  // photo free, one opens at a time.
  int r = open();
  if (r) {
    g_busy = true;
    g_holder = std::this_thread::get_id();
  }
  return r;
}
}  // namespace

void SetPicSyncBackend(const PicSyncBackend* backend) { g_backend = backend ? backend : &kLibrary; }

int OpenPicSync(long record, long construction) {
  return OpenLocked([&] { return g_backend->openByRecord(record, construction); });
}

int OpenPicSyncByGuid(const char* guid) {
  return OpenLocked([&] { return g_backend->openByGuid(guid); });
}

void ClosePicSync() {
  g_backend->close();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_busy = false;
    g_holder = std::thread::id();
  }
  g_free.notify_all();
}

BOOL IsPicSyncBusy() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_busy;
}
