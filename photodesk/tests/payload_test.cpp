// The drag-and-drop block of photos and boxes, and the change notice block
// between windows: their layout, growth, ownership and the checks that
// keep a crafted block from being read past its end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "ChangeNotice.h"
#include "PhotoDragBlock.h"

namespace {

TEST(PhotoDragBlock, GrowsBySixtyFourEntriesKeepingTheFirst) {
  CPhotoDragBlock node;
  node.Alloc(64);
  for (DWORD i = 1; i <= 65; i++) node.Add(1000 + i);
  EXPECT_EQ(node.Header()->dwCapacity, 128u);
  EXPECT_EQ(node.Header()->dwSize, 128u * 44 + 32);
  EXPECT_EQ(::GlobalSize(node.m_hMem), (SIZE_T)5664);
  ASSERT_EQ(node.GetCount(), 65);
  for (int i = 0; i < 65; i++) EXPECT_EQ(node.GetPic(i), 1001u + i);
  // The second word of an entry and the reserved bytes stay zero.
  const BYTE* e = node.m_pData + 32 + 44;
  for (int b = 4; b < 44; b++) EXPECT_EQ(e[b], 0) << b;
}

TEST(PhotoDragBlock, BoxPayloadIsTheHeaderOfAnEmptyBlock) {
  CPhotoDragBlock node;
  node.Alloc(64);
  node.Header()->lCab = 7;
  EXPECT_EQ(node.Header()->dwSize, 2848u);
  EXPECT_EQ(node.GetCount(), 0);
}

TEST(PhotoDragBlock, DetachedAndAttachedBlocksAreNotFreedByTheNode) {
  HGLOBAL h;
  {
    CPhotoDragBlock node;
    node.Alloc(64);
    node.Add(5);
    h = node.Detach();
  }
  // Still a live block: another node can view it.
  {
    CPhotoDragBlock view;
    ASSERT_TRUE(view.Attach(h));
    EXPECT_EQ(view.GetPic(0), 5u);
    EXPECT_EQ(view.m_bOwner, 0);
  }
  EXPECT_EQ(::GlobalSize(h), (SIZE_T)2848);
  ::GlobalFree(h);
}

// Blocks from another program are checked against the memory they came in.
TEST(PhotoDragBlock, CraftedBlocksAreRefused) {
  struct Case {
    const char* what;
    DWORD size, capacity, count;
    SIZE_T memory;
  } cases[] = {
      {"count above capacity", 2848, 64, 65, 2848},
      {"stated size beyond the memory", 5664, 128, 10, 2848},
      {"entries beyond the stated size", 76, 64, 3, 2848},
      {"shorter than a header", 32, 0, 0, 16},
  };
  for (const Case& c : cases) {
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, c.memory);
    auto* p = (DDN_HEADER*)::GlobalLock(h);
    if (c.memory >= sizeof(DDN_HEADER)) {
      p->dwSize = c.size;
      p->dwCapacity = c.capacity;
      p->dwCount = c.count;
    }
    ::GlobalUnlock(h);
    CPhotoDragBlock node;
    EXPECT_FALSE(node.Attach(h)) << c.what;
    EXPECT_EQ(node.GetCount(), 0) << c.what;
    ::GlobalFree(h);
  }
}

TEST(ChangeNotice, BlockLayoutAndMergedItems) {
  CChangeNotice empty(3, 9);
  DWORD len = 0;
  void* b = empty.WriteBlock(len);
  EXPECT_EQ(len, 16u);
  EXPECT_EQ(*(DWORD*)b, 16u);
  free(b);

  CChangeNotice n(3, 9);
  n.AddChange(2, 41, 2);
  EXPECT_EQ(n.AddChange(2, 41, 2), 2);
  n.AddChange(2, 42, 2);
  b = n.WriteBlock(len);
  ASSERT_EQ(len, 32u);
  CChangeNotice back;
  ASSERT_EQ(back.ReadBlock(b, len), 1);
  free(b);
  EXPECT_EQ(back.m_nEnt, 3);
  EXPECT_EQ(back.m_nCon, 9);
  ASSERT_EQ(back.m_aryItems.GetSize(), 2);
  EXPECT_EQ(back.FindChange(2, 42), 1);
  EXPECT_EQ(back.FindChange(2, 43), -1);
}

TEST(ChangeNotice, BlocksThatClaimMoreThanTheyHoldAreRefused) {
  BYTE block[4096] = {0};
  auto put = [&](int at, DWORD v) { memcpy(block + at, &v, 4); };
  CChangeNotice n;
  put(12, 3);  // three items, but only two given
  EXPECT_EQ(n.ReadBlock(block, 16 + 8 * 2), 0);
  put(12, 511);  // more than one shared block can hold
  EXPECT_EQ(n.ReadBlock(block, sizeof block), 0);
  put(12, 510);
  EXPECT_EQ(n.ReadBlock(block, sizeof block), 1);
  EXPECT_EQ(n.ReadBlock(block, 12), 0);
}

}  // namespace
