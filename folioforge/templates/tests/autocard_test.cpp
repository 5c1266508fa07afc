// Automatic cards on A4: where the photo goes on wide and narrow cards, the
// photo share, the texts of the items with labels, frames, ruled lines and
// groups, and items that do not fit. Texts are measured with fixed metrics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "TemplateFile.h"
#include "TextLayout.h"

namespace {

// A half-width character is size x 10 twips wide, every line size x 20 high.
class FixedMetrics : public CTextMetrics {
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

class AutoCard : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    GetAlbumState().paperDirection = 1;
    GetAlbumState().UpdatePaperSize();
    InitCaptionFormat(&format_, 10);
    info_.Format = &format_;
  }
  void TearDown() override { GetAlbumState() = saved_; }
  std::unique_ptr<CCardObject> Make(int columns, int rows, int side = 0) {
    return std::unique_ptr<CCardObject>(CTemplateFile::CreateAutoCard(info_, columns, rows, side, &metrics_));
  }
  void Item(const char* name, int rows = 1) {
    AUTOCARDITEM i;
    i.name = name;
    i.rows = rows;
    info_.Items.Add(i);
  }
  // The height of one row of text as the card measures it.
  double RowHeight(const char* text, int margin) {
    double w = 0, h = 0;
    CTextLayout().CalcTextSize(metrics_, text, &w, &h, format_);
    return h + (margin == 1 ? 0 : margin == 2 ? 0.2 : 0.1);
  }
  template <class T>
  static std::vector<T*> Objects(CCardObject* card) {
    std::vector<T*> out;
    for (int i = 0; i < card->GetCount(); ++i)
      if (T* o = dynamic_cast<T*>(card->GetObject(i))) out.push_back(o);
    return out;
  }
  AlbumState saved_;
  CAPTIONFORMAT format_;
  AUTOCARDINFO info_;
  FixedMetrics metrics_;
};

TEST_F(AutoCard, PhotoPlaceAndShareFollowTheCardShape) {
  struct Case {
    int columns, rows, side, pictureSize;
    bool wide;
    double frameLeft, frameRight, frameBottom;  // of the frame area (fractions of W and H)
  } cases[] = {
      {2, 3, 1, 14, false, 0, 1, 0.8},   // 4.13 x 3.90: not wide, photo on top even on the right side
      {2, 3, 0, 0, false, 0, 1, 0.24},   // smallest share
      {1, 3, 0, 14, true, 0, 0.8, 1},    // 8.27 x 3.90: wide, photo at the left
      {1, 3, 1, 14, true, 0.2, 1, 1},    // and at the right
  };
  for (const Case& c : cases) {
    info_.PictureSize = c.pictureSize;
    auto card = Make(c.columns, c.rows, c.side);
    ASSERT_TRUE(card);
    const double W = card->GetSize().cx, H = card->GetSize().cy;
    EXPECT_EQ(IsWideCard(card->GetSize()), c.wide ? TRUE : FALSE);
    ASSERT_EQ(card->GetCount(), 1);  // no items: the frame alone
    auto* p = dynamic_cast<CPictureObject*>(card->GetObject(0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_linkNo, 0);
    EXPECT_EQ(p->m_group, 0u);
    const CInchRect& r = p->m_pos;
    // 4 : 3, inside the frame area, touching it on two opposite sides.
    EXPECT_NEAR(r.Width() * 3, r.Height() * 4, 1e-9);
    double fl = c.frameLeft == 0 ? 0.1 : W * c.frameLeft + 0.1;
    double fr = c.frameRight == 1 ? W - 0.1 : W * c.frameRight;
    double fb = c.frameBottom == 1 ? H - 0.1 : H * c.frameBottom;
    EXPECT_GE(r.left, fl - 1e-9);
    EXPECT_LE(r.right, fr + 1e-9);
    EXPECT_GE(r.top, 0.1 - 1e-9);
    EXPECT_LE(r.bottom, fb + 1e-9);
    bool fullWidth = std::abs(r.left - fl) < 1e-9 && std::abs(r.right - fr) < 1e-9;
    bool fullHeight = std::abs(r.top - 0.1) < 1e-9 && std::abs(r.bottom - fb) < 1e-9;
    EXPECT_TRUE(fullWidth || fullHeight) << c.columns << "x" << c.rows << " side " << c.side;
  }
}

TEST_F(AutoCard, ItemsWithLabelsLinesAndOneGroup) {
  Item("写真タイトル");
  Item("");  // no space, no texts
  Item("撮影年月日", 2);
  info_.ItemNames = 1;
  info_.Lines = 1;
  info_.Frame = 1;
  info_.Group = 1;
  info_.Margin = 2;
  info_.PictureSize = 10;  // 64 % of the height for the photo
  auto card = Make(2, 3);
  ASSERT_TRUE(card);
  auto texts = Objects<CCaptionObject>(card.get());
  auto lines = Objects<CDrawObject>(card.get());
  auto photos = Objects<CPictureObject>(card.get());
  ASSERT_EQ(photos.size(), 1u);
  ASSERT_EQ(texts.size(), 4u);
  ASSERT_EQ(lines.size(), 2u);
  const double H = card->GetSize().cy;
  const double mh = RowHeight("撮影年月日", 2), top = H * 0.64 + 0.1;
  // Label, then value, for each item; all linked to the frame.
  EXPECT_EQ(std::string(texts[0]->m_text), "写真タイトル");
  EXPECT_FALSE(texts[0]->IsBound());
  EXPECT_EQ(std::string(texts[1]->m_itemName), "写真タイトル");
  EXPECT_TRUE(texts[1]->IsBound());
  EXPECT_EQ(texts[1]->m_text, "");
  EXPECT_NEAR(texts[1]->m_pos.left, texts[0]->m_pos.right, 1e-9);
  for (CCaptionObject* t : texts) {
    EXPECT_EQ(t->m_linkNo, photos[0]->m_linkNo);
    EXPECT_EQ(std::string(t->m_photoKey), "0");
    EXPECT_EQ(t->m_group, 1u);
    EXPECT_EQ(t->m_gap, 2);
    EXPECT_EQ(t->m_border, 0);  // ruled lines instead of frames
  }
  EXPECT_NEAR(texts[0]->m_pos.top, top, 1e-9);
  EXPECT_NEAR(texts[0]->m_pos.Height(), mh, 1e-9);
  EXPECT_NEAR(texts[2]->m_pos.top, top + mh + 0.05, 1e-9);
  EXPECT_NEAR(texts[3]->m_pos.Height(), 2 * mh, 1e-9);
  // A grey line under each item, 0.05 high, in the texts' group.
  EXPECT_NEAR(lines[0]->m_pos.top, top + mh, 1e-9);
  EXPECT_NEAR(lines[1]->m_pos.top, top + 3 * mh + 0.05, 1e-9);
  for (CDrawObject* l : lines) {
    EXPECT_EQ(l->GetShape(), 1);
    EXPECT_EQ(l->m_color, (COLORREF)0x808080);
    EXPECT_NEAR(l->m_pos.Height(), 0.05, 1e-9);
    EXPECT_EQ(l->m_group, 1u);
  }
  // Numbers follow the order of appending.
  for (int i = 0; i < card->GetCount(); ++i) EXPECT_EQ(card->GetObject(i)->GetNumber(), i);
}

TEST_F(AutoCard, FramesWithoutLinesAndItemsThatDoNotFit) {
  Item("写真タイトル", 0);  // no height, but its text
  for (int i = 0; i < 40; ++i) Item("工種");
  info_.Frame = 1;
  auto card = Make(2, 3);
  auto texts = Objects<CCaptionObject>(card.get());
  const double H = card->GetSize().cy, top = H * 0.8 + 0.1, mh = RowHeight("写真タイトル", 0);
  ASSERT_GE(texts.size(), 2u);
  EXPECT_NEAR(texts[0]->m_pos.Height(), 0, 1e-9);
  const size_t fit = (size_t)((H - 0.1 - top) / mh + 1e-9);
  EXPECT_EQ(texts.size(), 1 + fit);
  for (CCaptionObject* t : texts) {
    EXPECT_EQ(t->m_border, 1);
    EXPECT_EQ(t->m_gap, 1);
    EXPECT_EQ(t->m_group, 0u);
    EXPECT_LE(t->m_pos.bottom, H - 0.1 + 1e-9);
  }
}

TEST_F(AutoCard, AnEmptyListStillFillsTheTextAreaWithLines) {
  info_.Lines = 1;
  info_.FillSpace = 1;
  info_.LineSpace = 2;
  info_.Margin = 1;
  auto card = Make(2, 3);
  auto lines = Objects<CDrawObject>(card.get());
  const double H = card->GetSize().cy, top = H * 0.8 + 0.1, f = 2 * RowHeight("あ", 1);
  const size_t expected = (size_t)((H - 0.1 - top) / (f + 0.05) + 1e-9);
  ASSERT_EQ(lines.size(), expected);
  ASSERT_GT(expected, 0u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_NEAR(lines[i]->m_pos.top, top + f + i * (f + 0.05), 1e-9);
  // No spacing at all makes no lines rather than an endless loop.
  info_.LineSpace = 0;
  EXPECT_EQ(Objects<CDrawObject>(Make(2, 3).get()).size(), 0u);
}

}  // namespace
