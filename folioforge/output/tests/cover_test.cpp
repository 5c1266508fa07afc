// The cover page: its layout in inches, its replacement by the next cover
// run and never of a user's page, and its stored settings.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <map>

#include "AlbumState.h"
#include "CoverPage.h"
#include "PageList.h"
#include "TextLayout.h"

namespace {

// Every character a square of the point size in twips.
class SquareMetrics : public CTextMetrics {
 public:
  int size = 10;
  CSize CharCell(const char*, int len) override { return CSize(len * size * 10, size * 20); }
  int Extent(const char* text, int len, int spacing) override {
    int e = 0;
    for (int i = 0; i < len;) {
      int n = CharLength(text, text + i);
      e += n * size * 10 + spacing;
      i += n;
    }
    return e;
  }
  void SetFont(const CAPTIONFORMAT&, int s) override { size = s; }
};

class Cover : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = GetAlbumState();
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
    s.items = {{"工事名", 1}, {"工事場所", 3}, {"工期", 1}};
  }
  void TearDown() override { GetAlbumState() = saved; }
  // The user's pages, told apart by their column counts.
  void UserPages(int n) {
    for (int i = 0; i < n; ++i) pages.AppendPage(2 + i, 1);
  }
  std::vector<int> Columns() {
    std::vector<int> out;
    for (int i = 0; i < pages.GetCount(); ++i) out.push_back(pages.GetPage(i)->GetColumns());
    return out;
  }
  AlbumState saved;
  CoverSettings s;
  SquareMetrics metrics;
  CPageListObject pages;
};

TEST_F(Cover, LayoutRowsSpacingAndUnderlines) {
  s.spacingIndex = 2;  // wide: 0.3 inch
  CCardObject card(0, 1, 1);
  card.SetSize(8.27, 11.69);
  CTextLayout layout;
  double tw, th, mw = 0, mh = 0;
  CAPTIONFORMAT tf = s.titleFormat;
  layout.CalcTextSize(metrics, s.title, &tw, &th, tf);
  for (auto& item : s.items) {
    double w, h;
    CAPTIONFORMAT f = s.itemFormat;
    layout.CalcTextSize(metrics, item.name, &w, &h, f);
    mw = std::max(mw, w);
    mh = std::max(mh, h);
  }
  ASSERT_GT(mh, 0);
  BuildCoverCard(&card, s, metrics, TRUE);
  // Title, then name, value and line for each of the three items.
  ASSERT_EQ(card.GetCount(), 10);
  auto* title = (CCaptionObject*)card.GetObject(0);
  EXPECT_EQ(title->m_text, "工事写真帳");
  EXPECT_EQ(title->m_format.alignment, 1);
  EXPECT_NEAR(title->m_pos.bottom, 0.3 + th + 0.3, 1e-9);
  double y = 0.3 + th + 0.3;
  const int lines[] = {1, 3, 1};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* name = (CCaptionObject*)card.GetObject(1 + i * 3);
    auto* value = (CCaptionObject*)card.GetObject(2 + i * 3);
    auto* line = (CDrawObject*)card.GetObject(3 + i * 3);
    EXPECT_EQ(name->m_text, s.items[i].name);
    EXPECT_EQ(name->m_itemName, s.items[i].name);  // a label of the field
    EXPECT_EQ(name->m_showValue, 0);
    EXPECT_EQ(value->m_itemName, s.items[i].name);  // shows the construction's value
    EXPECT_EQ(value->m_showValue, 1);
    EXPECT_EQ(value->m_linkNo, -1);
    EXPECT_NEAR(name->m_pos.top, y, 1e-9);
    EXPECT_NEAR(name->m_pos.bottom, y + lines[i] * mh, 1e-9);
    EXPECT_NEAR(name->m_pos.right, 0.3 + mw, 1e-9);
    EXPECT_NEAR(value->m_pos.left, 0.3 + mw + 0.3, 1e-9);
    EXPECT_EQ(line->GetShape(), 1);
    // The line runs through the middle of the gap below the row.
    EXPECT_NEAR((line->m_pos.top + line->m_pos.bottom) / 2, y + lines[i] * mh + 0.15, 1e-9);
    y += lines[i] * mh + 0.3;
  }
}

TEST_F(Cover, RowsBeyondTheCardAreLeftOutAndNoConstructionMeansTitleOnly) {
  s.items = {{"a", 1}, {"b", 20}, {"c", 1}};
  s.itemFormat.size = 60;
  CCardObject card(0, 1, 1);
  card.SetSize(8.27, 11.69);
  BuildCoverCard(&card, s, metrics, TRUE);
  // "b" of 20 lines does not fit: it and "c" are dropped, "a" stays.
  ASSERT_EQ(card.GetCount(), 4);
  EXPECT_EQ(((CCaptionObject*)card.GetObject(1))->m_text, "a");
  CCardObject bare(0, 1, 1);
  bare.SetSize(8.27, 11.69);
  BuildCoverCard(&bare, s, metrics, FALSE);
  EXPECT_EQ(bare.GetCount(), 1);
}

TEST_F(Cover, ACoverRunReplacesOnlyItsOwnCover) {
  UserPages(3);
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(Columns(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(pages.GetPage(1)->GetFlags() & PAGE_COVER_MARK);
  EXPECT_FALSE(pages.GetPage(0)->GetFlags() & PAGE_COVER_MARK);

  // A page inserted between the cover and the marked page: the next cover
  // comes in front of the old one.
  ASSERT_TRUE(pages.InsertPage(1, 9, 1, nullptr));
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(Columns(), (std::vector<int>{1, 1, 9, 2, 3, 4}));

  // The user deletes the cover and puts a page of their own first: the
  // next run must not take that page for the cover.
  pages.Children().RemoveAll(TRUE);
  UserPages(3);
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  ASSERT_TRUE(pages.DeletePage(0, FALSE));
  ASSERT_TRUE(pages.InsertPage(0, 7, 1, nullptr));
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(Columns(), (std::vector<int>{1, 7, 2, 3, 4}));

  // Moving the first page or copying the marked page moves no mark along.
  pages.Children().RemoveAll(TRUE);
  UserPages(3);
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  ASSERT_TRUE(pages.CopyPage(2, 2));  // the marked page copied in front of itself
  auto marked = [&] {
    std::vector<int> out;
    for (int i = 0; i < pages.GetCount(); ++i)
      if (pages.GetPage(i)->GetFlags() & PAGE_COVER_MARK) out.push_back(i);
    return out;
  };
  // Neither the copy nor the page it pushed back follows the cover now.
  EXPECT_TRUE(marked().empty());
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(marked(), std::vector<int>{1});
  ASSERT_TRUE(pages.MovePage(1, 3));  // the cover moved away from the front
  EXPECT_TRUE(marked().empty());
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(pages.GetCount(), 7);

  // Pages of another album appended behind, with its cover and marked page:
  // deleting the pages between leaves the user's first page alone.
  pages.Children().RemoveAll(TRUE);
  UserPages(2);
  ASSERT_TRUE(pages.AppendPage(4, 1));  // the other album's cover
  ASSERT_TRUE(pages.AppendPage(5, 1));
  pages.GetPage(3)->SetFlags(PAGE_COVER_MARK);
  ASSERT_TRUE(pages.DeletePage(2, FALSE));
  ASSERT_TRUE(pages.DeletePage(1, FALSE));
  EXPECT_TRUE(marked().empty());
  ASSERT_TRUE(InsertCoverPage(pages, s, metrics, TRUE));
  EXPECT_EQ(Columns(), (std::vector<int>{1, 2, 5}));
}

TEST_F(Cover, SettingsKeepFieldIndexesAboveAByte) {
  std::vector<CString> fields;
  for (int i = 0; i < 300; ++i) {
    CString f;
    f.Format("項目%d", i);
    fields.push_back(f);
  }
  s.items = {{"項目3", 2}, {"項目299", 5}, {"項目256", 1}};
  s.spacingIndex = 0;
  s.titleFormat.size = 48;
  std::map<std::string, CString> profile;
  s.Save([&](const char* k, const CString& v) { profile[k] = v; }, 7, fields);
  CoverSettings back;
  back.Load([&](const char* k, const char* def) { return profile.count(k) ? profile[k] : CString(def); }, 7,
            fields);
  ASSERT_EQ(back.items.size(), 3u);
  EXPECT_EQ(back.items[1].name, "項目299");
  EXPECT_EQ(back.items[1].lines, 5);
  EXPECT_EQ(back.items[2].name, "項目256");
  EXPECT_EQ(back.spacingIndex, 0);
  EXPECT_EQ(back.titleFormat.size, 48);
  // Another business kind has its own list.
  CoverSettings other;
  other.Load([&](const char* k, const char* def) { return profile.count(k) ? profile[k] : CString(def); }, 8,
             fields);
  EXPECT_TRUE(other.items.empty());
  // Settings of one byte per item, and indexes beyond a shorter field list.
  std::map<std::string, CString> old = {
      {"AC_ListCount07", "3"}, {"AC_MakeList07", "010405"}, {"AC_MakeLineList07", "020103"}};
  CoverSettings fromOld;
  fromOld.Load([&](const char* k, const char* def) { return old.count(k) ? old[k] : CString(def); }, 7,
               std::vector<CString>(fields.begin(), fields.begin() + 5));
  ASSERT_EQ(fromOld.items.size(), 2u);
  EXPECT_EQ(fromOld.items[0].name, "項目1");
  EXPECT_EQ(fromOld.items[1].name, "項目4");
  EXPECT_EQ(fromOld.items[1].lines, 1);
}

}  // namespace
