/*
 * Checks the Global, Local and Heap allocation calls: sizes, zero filling, growth, and the return
 * values for handles that are not valid. Moveable blocks are reached through GlobalLock, while a
 * fixed block's handle is already its pointer. The free calls for Global and Local blocks return
 * null on success, whereas HeapFree returns TRUE.
 */
#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(WinGlobalMemory, MoveableBlockKeepsItsHandleAcrossReAlloc) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 16u);
  BYTE* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);  // GMEM_ZEROINIT
  // 11 bytes are the 10 letters plus the terminator, which the string comparison after the resize
  // relies on.
  memcpy(p, "packed dib", 11);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
  EXPECT_EQ(GlobalHandle(p), h);
  // FALSE here means the lock count fell to zero, not that the call failed; NO_ERROR tells the two
  // apart.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), (DWORD)NO_ERROR);

  HGLOBAL h2 = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT);
  EXPECT_EQ(h2, h);
  EXPECT_EQ(GlobalSize(h), (SIZE_T)1 << 20);
  // The block may have moved while growing, so the old pointer is dropped and the handle locked
  // again.
  p = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_STREQ(reinterpret_cast<char*>(p), "packed dib");
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(WinGlobalMemory, FixedBlockHandleIsItsAddress) {
  BYTE* p = static_cast<BYTE*>(GlobalAlloc(GPTR, 8));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(p), p);
  EXPECT_EQ(GlobalHandle(p), (HGLOBAL)p);
  EXPECT_EQ(GlobalSize(p), 8u);
  EXPECT_EQ(GlobalFree(p), nullptr);
}

TEST(WinGlobalMemory, UnknownHandlesFailWithoutCrashing) {
  int local = 0;
  HGLOBAL bogus = &local;
  EXPECT_EQ(GlobalLock(bogus), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(GlobalSize(bogus), 0u);
  // On failure GlobalFree hands back the handle it was given.
  EXPECT_EQ(GlobalFree(bogus), bogus);
  EXPECT_EQ(GlobalFlags(bogus), (UINT)GMEM_INVALID_HANDLE);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  GlobalFree(h);
  EXPECT_EQ(GlobalLock(h), nullptr);  // freed
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST(WinGlobalMemory, LocalAndHeapBlocks) {
  HLOCAL l = LocalAlloc(LPTR, 32);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LocalSize(l), 32u);
  EXPECT_EQ(LocalFree(l), nullptr);
  void* p = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, 10);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(static_cast<BYTE*>(p)[9], 0);
  // Without HEAP_REALLOC_IN_PLACE_ONLY the block may move, so p is replaced. The added 90 bytes
  // are not asked to be zeroed and are not checked.
  p = HeapReAlloc(GetProcessHeap(), 0, p, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, p), 100u);
  EXPECT_TRUE(HeapFree(GetProcessHeap(), 0, p));
}

}  // namespace
