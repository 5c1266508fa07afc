// Rotated picture geometry and the drawing of a turned bitmap.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <vector>

#include "RotatedPicture.h"

namespace {

TEST(RotatedPicture, Bounds) {
  EXPECT_EQ(GetRotatedBounds(200, 100, 0), CRect(0, 0, 200, 100));
  CRect q = GetRotatedBounds(200, 100, 900);
  EXPECT_EQ(q.Width(), 100);
  EXPECT_EQ(q.Height(), 200);
  EXPECT_EQ(GetRotatedBounds(200, 100, -900), GetRotatedBounds(200, 100, 2700));
  EXPECT_EQ(RotatePoint(10, 0, 0, 0, 900), CPoint(0, 10));  // clockwise with y downwards
}

TEST(RotatedPicture, FittedSizes) {
  struct Case {
    int cx, cy, angle, w, h;
    CSize expected;
  } cases[] = {
      {200, 100, 0, 1600, 800, {200, 100}},
      {100, 100, 450, 1000, 1000, {71, 71}},
  };
  for (const Case& c : cases) {
    CSize s = FitRotatedSize(c.cx, c.cy, c.angle, c.w, c.h);
    EXPECT_EQ(s, c.expected) << c.angle;
    CRect b = GetRotatedBounds(s.cx, s.cy, c.angle);
    EXPECT_LE(b.Width(), c.cx);
    EXPECT_LE(b.Height(), c.cy);
  }
  // A picture a hundred times narrower than the box's diagonal: no division
  // by zero, and a size of its proportions that fits.
  CSize thin = FitRotatedSize(1000, 1000, 300, 1, 500);
  EXPECT_GT(thin.cy, 0);
  CRect b = GetRotatedBounds(thin.cx, thin.cy, 300);
  EXPECT_LE(b.Height(), 1000);
  EXPECT_EQ(FitRotatedSize(0, 100, 0, 10, 10), CSize(0, 0));
}

TEST(RotatedPicture, TheSurroundStays) {
  AfxWinInit();
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CBitmap bmp;
  ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 60, 60));
  CBitmap* old = dc.SelectObject(&bmp);
  dc.FillSolidRect(0, 0, 60, 60, RGB(0, 0, 255));
  // A 20 x 10 red picture turned a quarter: 10 wide and 20 high.
  std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + 20 * 3 * 10, 0);
  BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)dib.data();
  h->biSize = sizeof(BITMAPINFOHEADER);
  h->biWidth = 20;
  h->biHeight = 10;
  h->biPlanes = 1;
  h->biBitCount = 24;
  BYTE* px = dib.data() + sizeof(BITMAPINFOHEADER);
  for (int i = 0; i < 200; ++i) px[i * 3 + 2] = 255;  // BGR red
  DrawRotatedDib(&dc, 20, 25, h, nullptr, 900);
  CRect b = GetRotatedBounds(20, 10, 900);
  CPoint centre(20 + b.left + b.Width() / 2, 25 + b.top + b.Height() / 2);
  EXPECT_EQ(dc.GetPixel(centre), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(centre.x, 25 + b.top + 2), RGB(255, 0, 0));  // high, not wide
  EXPECT_EQ(dc.GetPixel(centre.x - 8, centre.y), RGB(0, 0, 255));     // beside it: untouched
  EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 0, 255));
  dc.SelectObject(old);
}

}  // namespace
