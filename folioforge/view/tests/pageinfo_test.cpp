// The album entry list box: texts "%3d %s", records owned as copies, and
// the swap that moves text, record and selection together.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <memory>

#include "PageInfoList.h"

namespace {

class PageInfoListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr,
                                 nullptr));
    ASSERT_TRUE(list_.Create(WS_CHILD | LBS_NOTIFY | LBS_EXTENDEDSEL, CRect(0, 0, 200, 200), &parent_, 1178));
  }
  void TearDown() override {
    list_.DeleteAllItems();
    list_.DestroyWindow();
    parent_.DestroyWindow();
  }
  static std::unique_ptr<CAlbumInfoObject> Entry(int index, const char* name) {
    auto e = std::make_unique<CAlbumInfoObject>();
    e->m_index = index;
    e->m_name = name;
    e->m_path = CString("/data/") + name + ".hlx";
    e->m_pageCount = index * 10;
    e->m_row = 100 + index;
    return e;
  }
  CString Text(int i) {
    CString s;
    list_.GetText(i, s);
    return s;
  }
  CWnd parent_;
  CPageInfoListBox list_;
};

TEST_F(PageInfoListBoxTest, EntriesShowPositionAndNameAndOwnCopies) {
  auto a = Entry(0, "現場A"), b = Entry(11, "b"), c = Entry(999, "c");
  EXPECT_EQ(list_.AddItem(*a), 0);
  EXPECT_EQ(list_.AddItem(*c), 1);
  EXPECT_EQ(list_.InsertItem(1, *b), 1);
  EXPECT_EQ(Text(0), "  1 現場A");
  EXPECT_EQ(Text(1), " 12 b");
  EXPECT_EQ(Text(2), "1000 c");
  // The record is a copy: changing the caller's entry changes nothing.
  a->m_name = "changed";
  CAlbumInfoObject* r = list_.GetRecord(0);
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r, a.get());
  EXPECT_EQ(r->m_name, "現場A");
  EXPECT_EQ(r->m_path, "/data/現場A.hlx");
  EXPECT_EQ(list_.GetRecord(1)->m_row, 111);
  EXPECT_EQ(list_.GetRecord(1)->m_pageCount, 110);

  EXPECT_EQ(list_.DeleteItem(3), -1);
  EXPECT_EQ(list_.DeleteItem(-1), -1);
  EXPECT_EQ(list_.DeleteItem(1), 2);
  EXPECT_EQ(Text(1), "1000 c");
  list_.DeleteAllItems();
  EXPECT_EQ(list_.GetCount(), 0);
}

TEST_F(PageInfoListBoxTest, SwapMovesTextsAndRecordsOrNothing) {
  for (int i = 0; i < 3; ++i) list_.AddItem(*Entry(i, i == 0 ? "x" : i == 1 ? "y" : "z"));
  CAlbumInfoObject* r0 = list_.GetRecord(0);
  CAlbumInfoObject* r2 = list_.GetRecord(2);
  list_.SetSel(2, TRUE);
  list_.SwapItems(2, 0);
  EXPECT_EQ(Text(0), "  3 z");
  EXPECT_EQ(Text(2), "  1 x");
  EXPECT_EQ(list_.GetRecord(0), r2);
  EXPECT_EQ(list_.GetRecord(2), r0);
  // The selection stays with its place, not with the entry.
  EXPECT_GT(list_.GetSel(2), 0);
  EXPECT_EQ(list_.GetSel(0), 0);
  // The same index, or one beyond the list: nothing changes.
  for (auto ab : {std::make_pair(1, 1), std::make_pair(0, 3), std::make_pair(-1, 0)}) {
    list_.SwapItems(ab.first, ab.second);
    EXPECT_EQ(Text(0), "  3 z");
    EXPECT_EQ(Text(1), "  2 y");
    EXPECT_EQ(Text(2), "  1 x");
    EXPECT_EQ(list_.GetRecord(0), r2);
  }
}

TEST(PageInfoList, EntriesStartEmptyAndStayTheOwners) {
  CPageInfoObject* e = new CPageInfoObject;
  EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CPageInfoObject)));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(e->m_text[i].IsEmpty());
    EXPECT_EQ(e->m_value[i], 0);
  }
  {
    CPageInfoList list;
    list.AddTail(e);
    EXPECT_EQ(list.GetAt(list.GetHeadPosition()), e);
  }
  // The list is gone, the entry is still its owner's.
  e->m_value[0] = 7;
  EXPECT_EQ(e->m_value[0], 7);
  delete e;
}

}  // namespace
