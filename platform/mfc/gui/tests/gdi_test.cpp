// Drawing into a memory bitmap with the pixels checked.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

struct Canvas : ::testing::Test {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  void SetUp() override {
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, 40, 30));
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 40, 30, kWhite);
  }
  void TearDown() override { dc.SelectObject(old); }
};

}  // namespace

TEST_F(Canvas, LineCoversItsPixelsButNotTheEndPoint) {
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CPen* p = dc.SelectObject(&pen);
  dc.MoveTo(2, 5);
  dc.LineTo(20, 5);
  dc.SelectObject(p);
  EXPECT_EQ(dc.GetPixel(2, 5), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(19, 5), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(20, 5), kWhite);  // the last point is not drawn
  EXPECT_EQ(dc.GetPixel(10, 6), kWhite);
  EXPECT_EQ(dc.GetCurrentPosition(), CPoint(20, 5));
}

TEST_F(Canvas, XorPenDrawnTwiceRestoresTheBackground) {
  dc.FillSolidRect(0, 10, 40, 10, RGB(0x12, 0x34, 0x56));
  CPen pen(PS_SOLID, 1, RGB(0xFF, 0x0F, 0x00));
  CPen* p = dc.SelectObject(&pen);
  int oldRop = dc.SetROP2(R2_XORPEN);
  EXPECT_EQ(oldRop, R2_COPYPEN);
  dc.MoveTo(0, 12);
  dc.LineTo(30, 12);
  EXPECT_EQ(dc.GetPixel(5, 12), RGB(0x12 ^ 0xFF, 0x34 ^ 0x0F, 0x56));
  dc.MoveTo(0, 25);
  dc.LineTo(30, 25);
  EXPECT_EQ(dc.GetPixel(5, 25), RGB(0x00, 0xF0, 0xFF));  // white ^ pen
  dc.MoveTo(0, 12);
  dc.LineTo(30, 12);
  EXPECT_EQ(dc.GetPixel(5, 12), RGB(0x12, 0x34, 0x56));
  dc.SetROP2(oldRop);
  dc.SelectObject(p);
}

TEST_F(Canvas, TextUsesTextColourAndTransparentModeKeepsBackground) {
  dc.SetTextColor(RGB(255, 0, 0));
  dc.SetBkMode(TRANSPARENT);
  dc.TextOut(2, 2, "■");
  CSize ext = dc.GetTextExtent("■");
  bool red = false, other = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      COLORREF c = dc.GetPixel(x, y);
      if (c == RGB(255, 0, 0)) red = true;
      else if (c != kWhite) other = true;
      if (c == RGB(255, 0, 0)) {
        EXPECT_GE(x, 2);
        EXPECT_LT(x, 2 + ext.cx);
      }
    }
  EXPECT_TRUE(red);
  EXPECT_FALSE(other);  // no antialiasing, no opaque background
}

TEST_F(Canvas, StretchDIBitsEightBitPaletteBottomUp) {
  // 2x2, 8 bits: rows are 4-byte aligned and stored bottom row first.
  std::vector<BYTE> mem(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
  auto* bmi = reinterpret_cast<BITMAPINFO*>(mem.data());
  bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi->bmiHeader.biWidth = 2;
  bmi->bmiHeader.biHeight = 2;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = 8;
  bmi->bmiHeader.biCompression = BI_RGB;
  bmi->bmiHeader.biClrUsed = 4;
  RGBQUAD pal[4] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};  // red, green, blue, black
  memcpy(bmi->bmiColors, pal, sizeof pal);
  BYTE bits[8] = {2, 3, 0, 0, /* top row: */ 0, 1, 0, 0};
  int lines = dc.StretchDIBits(4, 4, 4, 4, 0, 0, 2, 2, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(7, 5), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(5, 7), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(7, 7), kBlack);
  EXPECT_EQ(dc.GetPixel(8, 8), kWhite);
}

TEST_F(Canvas, StretchDIBitsTwentyFourBitWithRowPaddingAndTopDown) {
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 3;
  bmi.bmiHeader.biHeight = -2;  // top-down
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  bmi.bmiHeader.biCompression = BI_RGB;
  // 3 pixels * 3 bytes = 9, padded to 12 per row; bytes are B, G, R.
  BYTE bits[24] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE,
                   10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 255, 0));
  EXPECT_EQ(dc.GetPixel(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(0, 1), RGB(30, 20, 10));
  EXPECT_EQ(dc.GetPixel(2, 1), RGB(90, 80, 70));
  // A header the function cannot read fails without drawing.
  bmi.bmiHeader.biBitCount = 7;
  int r = dc.StretchDIBits(0, 0, 3, 2, 0, 0, 3, 2, bits, &bmi, DIB_RGB_COLORS, SRCCOPY);
  EXPECT_TRUE(r == 0 || r == (int)GDI_ERROR);
  EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 0, 0));
}
