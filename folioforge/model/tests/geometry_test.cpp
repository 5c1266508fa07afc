// Inch geometry and the editing geometry of content objects.
#include <gtest/gtest.h>

#include "AlbumObjects.h"
#include "AlbumState.h"

namespace {

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
  }
  void TearDown() override { GetAlbumState() = saved_; }
  AlbumState saved_;
};

void ExpectRect(const CInchRect& r, double l, double t, double rt, double b, double eps = 1e-5) {
  EXPECT_NEAR(r.left, l, eps);
  EXPECT_NEAR(r.top, t, eps);
  EXPECT_NEAR(r.right, rt, eps);
  EXPECT_NEAR(r.bottom, b, eps);
}

TEST_F(Geometry, PixelsAreTruncatedTowardZero) {
  struct Case {
    CInchRect in;
    double dpi;
    CRect out;
  } cases[] = {
      {{0.5, 0.5, 1.499, 1.499}, 100, {50, 50, 149, 149}},
      {{-0.005, -0.015, 0.02999, 1}, 100, {0, -1, 2, 100}},
      {{1, 1, 2, 2}, 96, {96, 96, 192, 192}},
  };
  for (const Case& c : cases) {
    CRect r = c.in.ToPixels(c.dpi);
    EXPECT_EQ(r, c.out) << c.in.left;
  }
  CInchRect back(0, 0, 0, 0);
  back.FromPixels(CRect(-50, 50, 149, 150), 100);
  ExpectRect(back, -0.5, 0.5, 1.49, 1.5);
}

TEST_F(Geometry, IntersectNormalizeAndCompare) {
  CInchRect r(9, 9, 9, 9);
  EXPECT_FALSE(r.IntersectRect(CInchRect(0, 0, 1, 1), CInchRect(1, 0, 2, 1)));  // touching edges
  EXPECT_TRUE(r == CInchRect(0, 0, 0, 0));
  EXPECT_TRUE(r.IntersectRect(CInchRect(0, 0, 2, 2), CInchRect(1, 0.5, 3, 1.5)));
  ExpectRect(r, 1, 0.5, 2, 1.5);
  CInchRect n(3, 1, 1, 2);
  n.NormalizeRect();
  ExpectRect(n, 1, 1, 3, 2);
  EXPECT_TRUE(n != CInchRect(1, 1, 3, 2.0000001));
}

TEST_F(Geometry, DefaultPhotoSizes) {
  CInchRect r(0, 0, 0, 0);
  r.SetDefaultPhotoSize(640, 480);
  ExpectRect(r, 0, 0, 4.96063, 3.72047);
  r.SetDefaultPhotoSize(480, 480);  // equal sides: height branch
  ExpectRect(r, 0, 0, 4.96063, 4.96063);
  r.SetDefaultPhotoSize(300, 600);
  ExpectRect(r, 0, 0, 2.48031, 4.96063);
  r.SetDefaultPhotoRect(4, 3);  // below 12.6 : 8.85, so the frame's short side holds
  ExpectRect(r, 0, 0, 4.64567, 3.48425);
  r.SetDefaultPhotoRect(2, 1);
  ExpectRect(r, 0, 0, 4.96063, 2.48031);
  r.SetRect(1, 1, 3, 2);
  r.ScaleToFit(4, 0);
  ExpectRect(r, 0, 0, 4, 2);
  r.ScaleToFit(0, 1);
  ExpectRect(r, 0, 0, 2, 1);
}

TEST_F(Geometry, FitPaperGivesTheResolutionOfAPreview) {
  CInchRect r(0, 0, 0, 0);
  double dpi = FitPaper(r, 100, 0);  // A4 portrait 100 pixels wide
  EXPECT_NEAR(dpi, 100 / (21.0 / 2.54), 1e-6);
  EXPECT_NEAR(r.Width(), 21.0 / 2.54, 1e-6);
  EXPECT_NEAR(r.Height() * dpi, 141.0, 1e-6);  // 141.43 truncated
  dpi = FitPaper(r, 0, 0);                      // no size: never a division by zero
  EXPECT_GT(dpi, 0);
}

TEST_F(Geometry, CropMargins) {
  CTrimSize t(10, 20, 30, 5);
  CInchRect photo(1, 1, 5, 3);  // 4 x 2
  ExpectRect(t.GetTrimAmounts(photo), 0.4, 0.4, 1.2, 0.1);
  ExpectRect(t.GetTrimmedRect(photo), 0.4, 0.4, 2.8, 1.9);
  CInchSize full = t.GetUntrimmedSize(2.4, 1.5);
  EXPECT_NEAR(full.cx, 4, 1e-9);
  EXPECT_NEAR(full.cy, 2, 1e-9);
  CTrimSize r = t;
  r.RotateLeft();
  EXPECT_TRUE(r == CTrimSize(20, 30, 5, 10));
  r.RotateRight();
  EXPECT_TRUE(r == t);
  for (int i = 0; i < 4; ++i) r.RotateLeft();
  EXPECT_TRUE(r == t);
  CPictureObject p(0);
  p.m_pos.SetRect(1, 1, 5, 3);
  p.m_trim = t;
  ExpectRect(p.GetRect(), 1.4, 1.4, 3.8, 2.9);
}

TEST_F(Geometry, HitTestOrder) {
  GetAlbumState().displayDpi = 100;
  CCaptionObject big(0);
  big.m_pos.SetRect(1, 1, 3, 2);  // (100,100)-(300,200), centre (200,150)
  CCaptionObject small(1);
  small.m_pos.SetRect(1, 1, 1.04, 1.04);  // 4 x 4 pixels, centre (102,102)
  struct Case {
    const CComDataObject* obj;
    CPoint pt;
    int mode;
    int expected;
  } cases[] = {
      {&big, {97, 100}, 3, 5},     // 3 pixels left of the top-left corner
      {&big, {98, 150}, 3, 16},    // left middle, from the 8 x 8 square
      {&big, {199, 149}, 3, 256},  // centre square
      {&big, {200, 200}, 3, 128},  // bottom middle, 2 x 2 square
      {&big, {304, 204}, 3, 0},    // outside every square
      {&big, {303, 203}, 3, 10},
      {&big, {150, 120}, 3, 256},  // body
      {&big, {150, 120}, 1, 0},    // body not asked for
      {&small, {101, 101}, 3, 256},  // centre wins over the corners
  };
  for (const Case& c : cases) EXPECT_EQ(c.obj->HitTest(c.pt, c.mode), c.expected) << c.pt.x << "," << c.pt.y;
}

TEST_F(Geometry, GridSnapsToTheNearestLine) {
  GetAlbumState().gridOn = TRUE;
  struct Case {
    double in, out;
  } cases[] = {{0.3, 0.393701}, {0.29, 0.19685}, {0, 0}, {0.0984252, 0.19685}};  // halves go up
  for (const Case& c : cases) {
    double x = c.in, y = c.in;
    SnapToGrid(x, y);
    EXPECT_NEAR(x, c.out, 1e-5) << c.in;
    EXPECT_NEAR(y, c.out, 1e-5) << c.in;
  }
  CDrawObject line(0);
  line.m_bounds.SetRect(0, 0, 8, 8);
  line.m_pos.SetRect(0.3, 0.29, 1.3, 1.29);
  line.AdjustPosition();
  EXPECT_NEAR(line.m_pos.left, 0.393701, 1e-5);
  EXPECT_NEAR(line.m_pos.top, 0.19685, 1e-5);
  EXPECT_NEAR(line.m_pos.Width(), 1, 1e-9);
}

TEST_F(Geometry, ObjectsStayInsideTheirCard) {
  CCaptionObject t(0);
  t.m_bounds.SetRect(0, 0, 4, 3);
  t.m_pos.SetRect(2.5, -1, 4.5, 0.5);
  t.MoveIntoCard();
  EXPECT_NEAR(t.m_pos.left, 2, 1e-12);
  EXPECT_NEAR(t.m_pos.top, 0, 1e-12);
  t.m_pos.SetRect(-1, 0, 5, 1);  // wider than the card: its left edge holds
  t.MoveIntoCard();
  EXPECT_NEAR(t.m_pos.left, 0, 1e-12);
  // A photo goes by its visible part: its crop may hang outside.
  CPictureObject p(1);
  p.m_bounds.SetRect(0, 0, 4, 3);
  p.m_pos.SetRect(-1, 0, 3, 2);
  p.m_trim = CTrimSize(25, 0, 0, 0);
  p.MoveIntoCard();
  EXPECT_NEAR(p.m_pos.left, -1, 1e-12);
  p.m_trim = CTrimSize(0, 0, 0, 0);
  p.MoveIntoCard();
  EXPECT_NEAR(p.m_pos.left, 0, 1e-12);
}

TEST_F(Geometry, ResizingKeepsMinimumAndAspect) {
  CCaptionObject t(0);
  t.m_bounds.SetRect(0, 0, 4, 4);
  t.m_pos.SetRect(1, 1, 1 + 0.05 / 2.54, 2);  // 0.5 mm wide
  t.EnsureMinimumSize(2);
  EXPECT_NEAR(t.m_pos.Width(), INCH_PER_MM, 1e-12);
  EXPECT_NEAR(t.m_pos.left, 1, 1e-12);
  t.m_pos.SetRect(1, 1, 3, 2);
  t.ResizeBy(CInchPoint(-0.5, 0.5), 5);  // top-left handle: left and top edges move
  ExpectRect(t.m_pos, 0.5, 1.5, 3, 2);
  t.m_pos.SetRect(1, 1, 3, 5);
  t.ClipToCard(10);
  ExpectRect(t.m_pos, 1, 1, 3, 4);

  // A photo keeps its aspect; the edges opposite the handle stay put.
  CPictureObject p(1);
  p.m_path = "a.jpg";
  p.m_bounds.SetRect(0, 0, 4, 4);
  p.m_pos.SetRect(1, 1, 3, 2);  // 2 x 1
  p.ResizeBy(CInchPoint(0, 0.5), 10);
  ExpectRect(p.m_pos, 1, 1, 4, 2.5);
  p.ResizeBy(CInchPoint(0, 0.5), 5);  // top-left: right and bottom edges hold
  ExpectRect(p.m_pos, 2, 1.5, 4, 2.5);
  // Grown past the card, it shrinks with its aspect kept.
  p.m_pos.SetRect(1, 1, 5, 3);
  p.ClipToCard(10);
  ExpectRect(p.m_pos, 1, 1, 4, 2.5);
}

TEST_F(Geometry, CroppingIsLimitedByTheCardAndTheOppositeMargin) {
  CPictureObject p(0);
  p.m_bounds.SetRect(0, 0, 6, 6);
  p.m_pos.SetRect(-0.5, 1, 3.5, 3);  // 4 inches wide, 0.5 outside on the left
  p.TrimBy(CInchPoint(0.2, 0), 16);
  EXPECT_NEAR(p.m_trim.left, 5, 1e-9);
  p.AdjustTrim(16);
  EXPECT_NEAR(p.m_trim.left, 12.5, 1e-9);
  p.m_trim = CTrimSize(0, 0, 90, 0);
  p.TrimBy(CInchPoint(1.0, 0), 16);  // 25 percent asked
  p.AdjustTrim(16);
  EXPECT_NEAR(p.m_trim.left, 7, 1e-9);
  p.TrimBy(CInchPoint(0, 0.4), 128);  // dragging the bottom edge down uncrops
  EXPECT_NEAR(p.m_trim.bottom, -20, 1e-9);
  p.AdjustTrim(128);
  EXPECT_NEAR(p.m_trim.bottom, 0, 1e-9);
}

}  // namespace

namespace {

// Ruled lines drawn on a white 100 x 100 bitmap at 100 dots per inch.
class RuledLines : public ::testing::Test {
 protected:
  void SetUp() override {
    AfxWinInit();
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 100, 100));
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
  }
  void TearDown() override { dc.SelectObject(old); }
  bool Black(int x, int y) { return dc.GetPixel(x, y) == RGB(0, 0, 0); }
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
};

TEST_F(RuledLines, OutlinesAreCentredAndDivided) {
  CDrawObject frame(0);
  frame.m_pos.SetRect(0.1, 0.1, 0.7, 0.4);  // (10, 10) - (70, 40)
  frame.m_lineWidth = 0.04;                  // 4 pixels
  frame.m_columns = 3;
  frame.Draw(&dc, 100, nullptr);
  // Grown by half the pen: the outline covers 8 .. 11 on the left edge.
  EXPECT_TRUE(Black(8, 25));
  EXPECT_TRUE(Black(11, 25));
  EXPECT_FALSE(Black(13, 25));
  EXPECT_FALSE(Black(6, 25));
  // Inner lines at a third and two thirds of the grown width (8 .. 72).
  EXPECT_TRUE(Black(8 + 64 / 3, 25));
  EXPECT_TRUE(Black(8 + 128 / 3, 25));
  EXPECT_FALSE(Black(40, 25));
}

TEST_F(RuledLines, FilledShapesAreNotGrown) {
  CDrawObject box(0);
  box.m_pos.SetRect(0.1, 0.1, 0.5, 0.5);
  box.m_style = 4 | CDrawObject::FILLED;
  box.m_lineWidth = 0.04;
  box.Draw(&dc, 100, nullptr);
  EXPECT_TRUE(Black(10, 10));
  EXPECT_TRUE(Black(30, 30));
  EXPECT_FALSE(Black(8, 30));
  CDrawObject line(1);
  line.m_pos.SetRect(0.1, 0.7, 0.9, 0.75);  // wider than high: a horizontal band
  line.m_style = 1;
  line.m_lineWidth = 0.02;
  line.Draw(&dc, 100, nullptr);
  EXPECT_TRUE(Black(50, 72));
  EXPECT_FALSE(Black(50, 66));
}

}  // namespace
