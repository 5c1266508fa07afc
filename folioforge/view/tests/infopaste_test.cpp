// Information tables pasted onto a card: measuring, rows that fit, the item
// name column and the photo link of pasted photo information.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AlbumState.h"
#include "InfoPaste.h"
#include "PhotoLock.h"

namespace {

// A half-width character is size x 10 twips wide, every line size x 20 high.
class FixedMetrics : public CTextMetrics {
 public:
  int size = 10;
  CSize CharCell(const char*, int len) override { return CSize(len * size * 10, size * 20); }
  int Extent(const char* text, int len, int spacing) override { return len * size * 10 + len * spacing; }
  void SetFont(const CAPTIONFORMAT&, int s) override { size = s; }
};

int OpenAny(long, long) { return 1; }
int OpenGuid(const char* guid) { return std::string(guid) == "{P}" ? 1 : 0; }
void CloseAny() {}
const PicSyncBackend kPhotoP = {OpenAny, OpenGuid, CloseAny};

class InfoPaste : public ::testing::Test {
 protected:
  void SetUp() override {
    card_ = new CCardObject(0, 1, 1);
    card_->SetSize(4, 1);
    values_ = {{"工事名", "橋梁"}, {"場所", "長い長い長い場所の名前"}, {"空", ""}};
  }
  void TearDown() override {
    SetPicSyncBackend(nullptr);
    card_->Children().RemoveAll(TRUE);
    delete card_;
  }
  PasteValueFn Values() {
    return [this](const char* f, CString& v) {
      auto it = values_.find(f);
      if (it == values_.end()) return FALSE;
      v = it->second.c_str();
      return TRUE;
    };
  }
  CCaptionObject* Text(int n) { return (CCaptionObject*)card_->GetObject(n); }
  FixedMetrics m_;
  CCardObject* card_ = nullptr;
  std::map<std::string, std::string> values_;
};

TEST_F(InfoPaste, ColumnsMeasureTheirTextsWithTheGapsPadding) {
  PasteSettings s;
  s.format.size = 10;
  s.items = {{"工事名", 1}, {"場所", 1}, {"空", 1}, {"無い", 1}};
  CInfoTableLayout layout(m_, Values());
  double w = 0, h = 0;
  CTextLayout().CalcTextSize(m_, "長い長い長い場所の名前", &w, &h, s.format);
  struct Case {
    int gap;
    double pad;
  } cases[] = {{PASTE_GAP_NARROW, 0}, {PASTE_GAP_NORMAL, 0.1}, {PASTE_GAP_WIDE, 0.2}};
  for (const Case& c : cases) {
    s.gap = c.gap;
    CInchSize col = layout.MeasureColumn(s, FALSE);
    EXPECT_NEAR(col.cx, w + c.pad, 1e-9) << c.gap;
    EXPECT_NEAR(col.cy, h + c.pad, 1e-9) << c.gap;
  }
  // Empty and unreadable values are measured as their names.
  s.items = {{"空", 1}, {"無い", 1}};
  s.gap = PASTE_GAP_NARROW;
  CTextLayout().CalcTextSize(m_, "無い", &w, &h, s.format);
  EXPECT_NEAR(layout.MeasureColumn(s, FALSE).cx, w, 1e-9);
}

TEST_F(InfoPaste, OnlyWholeRowsArePlaced) {
  PasteSettings s;
  s.items = {{"工事名", 1}, {"場所", 2}, {"工事名", 1}};
  s.gap = PASTE_GAP_WIDE;
  s.frame = 1;
  CInfoTableLayout layout(m_, Values());
  double lh = layout.MeasureColumn(s, FALSE).cy;
  card_->SetSize(4, lh * 3.5);  // rows end at 1, 3 and 4 lines
  ASSERT_EQ(layout.LayoutTable(card_, nullptr, s), 2);
  EXPECT_NEAR(Text(1)->m_pos.top, lh, 1e-9);
  EXPECT_NEAR(Text(1)->m_pos.Height(), 2 * lh, 1e-9);
  EXPECT_EQ(Text(0)->m_text, "橋梁");
  EXPECT_EQ(Text(0)->m_showValue, 1);
  EXPECT_EQ(Text(0)->m_gap, 2);
  EXPECT_EQ(Text(0)->m_border, 1);
  EXPECT_EQ(Text(0)->m_selected, 1);
  EXPECT_EQ(Text(1)->GetNumber(), 1);
}

TEST_F(InfoPaste, ItemNamesMakeAColumnOfTheirOwn) {
  PasteSettings s;
  s.items = {{"工事名", 1}, {"場所", 1}};
  s.itemNames = TRUE;
  s.gap = PASTE_GAP_NARROW;
  card_->SetSize(8, 3);
  CInfoTableLayout layout(m_, Values());
  ASSERT_EQ(layout.LayoutTable(card_, nullptr, s), 4);
  double names = layout.MeasureColumn(s, TRUE).cx;
  EXPECT_EQ(Text(0)->m_text, "工事名");
  EXPECT_EQ(Text(0)->m_showValue, 0);
  EXPECT_DOUBLE_EQ(Text(0)->m_pos.left, 0);
  EXPECT_NEAR(Text(2)->m_pos.left, names, 1e-9);
  EXPECT_EQ(Text(2)->m_showValue, 1);
  EXPECT_NEAR(Text(3)->m_pos.top, Text(1)->m_pos.top, 1e-9);
  EXPECT_NEAR(Text(3)->m_pos.Height(), Text(1)->m_pos.Height(), 1e-9);
}

TEST_F(InfoPaste, PhotoInformationLinksTheTextsToThePhoto) {
  SetPicSyncBackend(&kPhotoP);
  card_->SetSize(6, 4);
  CPictureObject* p = new CPictureObject(0);
  p->m_photoKey = "{P}";
  p->m_pos.SetRect(3, 0, 5, 1.5);
  card_->AddObject(p);
  CCaptionObject* used = new CCaptionObject(0);
  used->m_linkNo = 0;  // link 0 is taken
  card_->AddObject(used);
  int undos = 0;
  CCardEditor ed(card_, [&] { ++undos; });
  PasteSettings s;
  s.items = {{"工事名", 1}, {"場所", 1}};
  s.group = TRUE;
  ASSERT_TRUE(PastePhotoInformation(ed, m_, p, s, Values()));
  EXPECT_EQ(undos, 1);
  EXPECT_EQ(p->m_linkNo, 1);
  ASSERT_EQ(card_->GetCount(), 4);
  for (int n : {2, 3}) {
    EXPECT_EQ(Text(n)->m_linkNo, 1);
    EXPECT_EQ(Text(n)->m_photoKey, "{P}");
    EXPECT_NE(Text(n)->m_group, 0u);
    EXPECT_EQ(Text(n)->m_group, Text(2)->m_group);
  }
  // A photo that cannot be opened makes nothing.
  p->m_photoKey = "{gone}";
  EXPECT_FALSE(PastePhotoInformation(ed, m_, p, s, Values()));
  EXPECT_EQ(card_->GetCount(), 4);
  EXPECT_EQ(undos, 1);
  // Without the construction no text is made.
  GetAlbumState().constructionNo = -1;
  EXPECT_FALSE(PasteConstructionInformation(ed, m_, s, Values()));
  EXPECT_EQ(card_->GetCount(), 4);
}

}  // namespace

namespace {

// The stored choices of the paste dialogs: per business kind, field
// indexes above 255 kept, the one-byte form of older settings still read.
TEST(PasteSettingsProfile, ChoicesKeptPerKindByFieldIndex) {
  std::map<std::string, std::string> reg;
  auto read = [&](const char* k, const char* d) {
    auto it = reg.find(k);
    return it == reg.end() ? CString(d) : CString(it->second.c_str());
  };
  auto write = [&](const char* k, const CString& v) { reg[k] = (LPCSTR)v; };
  std::vector<CString> fields;
  for (int i = 0; i < 300; ++i) {
    CString f;
    f.Format("F%d", i);
    fields.push_back(f);
  }

  PasteSettings fresh;
  fresh.Load(read, "Const", 1, fields, FALSE);
  EXPECT_EQ(fresh.gap, 1);
  EXPECT_EQ(fresh.frame, 1);
  EXPECT_FALSE(fresh.group);
  EXPECT_FALSE(fresh.itemNames);
  EXPECT_TRUE(fresh.items.empty());

  PasteSettings s;
  s.items = {{"F299", 3}, {"F1", 1}, {"F1", 2}, {"gone", 2}};
  s.gap = 0;
  s.frame = 0;
  s.group = TRUE;
  s.itemNames = TRUE;
  s.format.size = 18;
  s.Save(write, "Pic", 1, fields);
  EXPECT_EQ(reg["PicSpace"], "0");
  EXPECT_EQ(reg["PicListCount01"], "4");
  EXPECT_EQ(reg["PicFontProp"].size(), 152u);

  PasteSettings back;
  back.Load(read, "Pic", 1, fields, TRUE);
  ASSERT_EQ(back.items.size(), 3u);  // the field no longer there is dropped
  EXPECT_EQ(back.items[0].field, "F299");
  EXPECT_EQ(back.items[0].lines, 3);
  EXPECT_EQ(back.items[2].field, "F1");
  EXPECT_EQ(back.items[2].lines, 2);
  EXPECT_EQ(back.gap, 0);
  EXPECT_EQ(back.frame, 0);
  EXPECT_TRUE(back.group);
  EXPECT_TRUE(back.itemNames);
  EXPECT_EQ(back.format.size, 18);

  PasteSettings other;
  other.Load(read, "Pic", 2, fields, TRUE);
  EXPECT_TRUE(other.items.empty());

  // Closed while the fields could not be read: the stored items stay.
  PasteSettings unread;
  unread.Save(write, "Pic", 1, {});
  back.Load(read, "Pic", 1, fields, TRUE);
  EXPECT_EQ(back.items.size(), 3u);

  // One byte per item; an unnamed field is skipped by the photo dialog.
  reg["PicListCount03"] = "3";
  reg["PicList03"] = "020005";
  reg["PicLineList03"] = "010214";
  fields[5] = "";
  PasteSettings old;
  old.Load(read, "Pic", 3, fields, TRUE);
  ASSERT_EQ(old.items.size(), 2u);
  EXPECT_EQ(old.items[0].field, "F2");
  EXPECT_EQ(old.items[1].field, "F0");
  EXPECT_EQ(old.items[1].lines, 2);
  old.Load(read, "Pic", 3, fields, FALSE);
  ASSERT_EQ(old.items.size(), 3u);
  EXPECT_EQ(old.items[2].lines, 20);
}

}  // namespace
