// The photo lock and the dropped photo record.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DropData.h"
#include "PhotoLock.h"

namespace {

// A photo cursor of one open photo, as the library keeps it per process.
std::mutex g_logMutex;
std::vector<std::string> g_log;
std::atomic<long> g_open{0};
int g_calls = 0;

void Log(const std::string& s) {
  std::lock_guard<std::mutex> l(g_logMutex);
  g_log.push_back(s);
}
int FakeOpen(long record, long) {
  ++g_calls;
  if (record <= 0) return 0;
  g_open = record;
  Log("open " + std::to_string(record));
  return 1;
}
int FakeOpenGuid(const char* guid) { return FakeOpen(strcmp(guid, "{none}") == 0 ? -1 : 7, 0); }
void FakeClose() {
  Log("close " + std::to_string(g_open.load()));
  g_open = 0;
}
const PicSyncBackend kFake = {FakeOpen, FakeOpenGuid, FakeClose};

class PhotoLock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_calls = 0;
    SetPicSyncBackend(&kFake);
  }
  void TearDown() override { SetPicSyncBackend(nullptr); }
};

TEST_F(PhotoLock, ASecondOpenerWaitsForTheFirstToClose) {
  ASSERT_EQ(OpenPicSync(1, 0), 1);
  std::atomic<bool> opened{false};
  long seen = 0;
  std::thread other([&] {
    if (OpenPicSync(2, 0)) {
      opened = true;
      seen = g_open;  // its own photo's values
      ClosePicSync();
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(opened);
  EXPECT_EQ(g_open, 1);
  ClosePicSync();
  other.join();
  EXPECT_TRUE(opened);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"open 1", "close 1", "open 2", "close 2"}));
  EXPECT_FALSE(IsPicSyncBusy());
}

TEST_F(PhotoLock, FailedAndNestedOpensDoNotBlock) {
  EXPECT_EQ(OpenPicSyncByGuid("{none}"), 0);
  EXPECT_FALSE(IsPicSyncBusy());
  ASSERT_EQ(OpenPicSyncByGuid("{A}"), 1);
  // The holding thread asking again would wait for itself: it fails at once
  // and leaves the first photo open.
  int calls = g_calls;
  EXPECT_EQ(OpenPicSync(3, 0), 0);
  EXPECT_EQ(g_calls, calls);
  EXPECT_EQ(g_open, 7);
  ClosePicSync();
  std::thread t([] { EXPECT_EQ(OpenPicSync(4, 0), 1); ClosePicSync(); });
  t.join();
}

// Builds a dropped record as the photo management program lays it out.
std::vector<unsigned char> Record(int construction, int box, int n, const std::vector<int>& records) {
  std::vector<unsigned char> b(32 + 44 * records.size(), 0xEE);
  auto put = [&](size_t off, int v) { memcpy(&b[off], &v, 4); };
  put(4, construction);
  put(8, box);
  put(16, n);
  for (size_t i = 0; i < records.size(); ++i) put(32 + 44 * i, records[i]);
  return b;
}

TEST(DropRecord, CountsMustFitTheBlock) {
  struct Case {
    const char* name;
    std::vector<unsigned char> block;
    SIZE_T size;  // 0: the block's own size
    BOOL ok;
  } cases[] = {
      {"three photos", Record(5, 2, 3, {11, 12, 13}), 0, TRUE},
      {"no photos", Record(5, 2, 0, {11}), 0, FALSE},
      {"negative count", Record(5, 2, -1, {11}), 0, FALSE},
      {"count beyond the block", Record(5, 2, 4, {11, 12, 13}), 0, FALSE},
      {"last entry cut", Record(5, 2, 3, {11, 12, 13}), 32 + 44 * 3 - 1, FALSE},
      {"huge count", Record(5, 2, 0x7FFFFFFF, {11}), 0, FALSE},
      {"shorter than the head", Record(5, 2, 1, {}), 20, FALSE},
  };
  for (Case& c : cases) {
    DROPPHOTOS d;
    SIZE_T size = c.size ? c.size : c.block.size();
    EXPECT_EQ(ReadDropRecord(c.block.data(), size, d), c.ok) << c.name;
  }
  // Through a global block, which stays with its owner.
  std::vector<unsigned char> rec = Record(-1, 9, 2, {21, 22});
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rec.size());
  memcpy(GlobalLock(h), rec.data(), rec.size());
  GlobalUnlock(h);
  DROPPHOTOS d;
  ASSERT_TRUE(ReadDropRecord(h, d));
  EXPECT_EQ(d.construction, -1);
  EXPECT_EQ(d.box, 9);
  EXPECT_EQ(d.records, (std::vector<long>{21, 22}));
  EXPECT_EQ(GlobalSize(h), rec.size());
  GlobalFree(h);
  EXPECT_NE(GetDropPictureFormat(), 0u);
  EXPECT_NE(GetDropPictureFormat(), GetDropCabinetFormat());
}

}  // namespace
