// Drawing into a memory bitmap with the pixels checked.
#include <afxwin.h>
#include <afxctl.h>
#include <gtest/gtest.h>
#include <chrono>

#include <algorithm>
#include <cstring>
#include <string>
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

// Text of a font that asks for smoothing is drawn with the grey steps of
// its edges; one that asks for none (and the standard font at the standard
// scale) with black and white only.
TEST_F(Canvas, SmoothingFollowsTheFontsQuality) {
  struct Case {
    BYTE quality;
    bool greys;
  } cases[] = {{ANTIALIASED_QUALITY, true}, {NONANTIALIASED_QUALITY, false}, {DEFAULT_QUALITY, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.quality);
    dc.FillSolidRect(0, 0, 40, 30, kWhite);
    LOGFONT lf = {};
    lf.lfHeight = -20;
    lf.lfQuality = c.quality;
    strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* was = dc.SelectObject(&font);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, "永");
    dc.SelectObject(was);
    int black = 0, grey = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        COLORREF p = dc.GetPixel(x, y);
        if (p == kBlack) ++black;
        else if (p != kWhite) ++grey;
      }
    EXPECT_GT(black + grey, 20);
    EXPECT_EQ(c.greys, grey > 10) << grey;
  }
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

// 16- and 32-bit pixels with the standard layouts and with masks of their
// own; 2 x 2 pixels stored bottom row first.
TEST_F(Canvas, StretchDIBitsSixteenAndThirtyTwoBitLayouts) {
  struct Case {
    const char* name;
    WORD bpp;
    DWORD compression;
    DWORD masks[3];     // red, green, blue (BI_BITFIELDS)
    DWORD pixels[4];    // top left, top right, bottom left, bottom right
    COLORREF want[4];
  } cases[] = {
      {"32 bits B G R x, the fourth byte unused", 32, BI_RGB, {0, 0, 0},
       {0xAB0000FF, 0x0000FF00, 0xFFFF0000, 0x7F102030},
       {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(0x10, 0x20, 0x30)}},
      {"32 bits R G B x by masks", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000},
       {0x000000FF, 0x0000FF00, 0xFFFF0000, 0x00302010},
       {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(0x10, 0x20, 0x30)}},
      {"32 bits, 10 bits a colour", 32, BI_BITFIELDS, {0x3FF00000, 0x000FFC00, 0x000003FF},
       {0x3FF00000, 0x00080000, 0x000003FF, 0x00000000},
       {RGB(255, 0, 0), RGB(0, 127, 0), RGB(0, 0, 255), RGB(0, 0, 0)}},
      {"16 bits 5 5 5", 16, BI_RGB, {0, 0, 0},
       {0x7C00, 0x03E0, 0x0010, 0x7FFF},
       {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 131), RGB(255, 255, 255)}},
      {"16 bits 5 6 5 by masks", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F},
       {0xF800, 0x0400, 0x001F, 0x0821},
       {RGB(255, 0, 0), RGB(0, 129, 0), RGB(0, 0, 255), RGB(8, 4, 8)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    struct {
      BITMAPINFOHEADER h;
      DWORD masks[3];
    } info = {};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 2;
    info.h.biHeight = 2;
    info.h.biPlanes = 1;
    info.h.biBitCount = c.bpp;
    info.h.biCompression = c.compression;
    memcpy(info.masks, c.masks, sizeof info.masks);
    const int bytes = c.bpp / 8, stride = 4 * bytes / 2;  // rows of 2 x 2 bytes, or of 2 x 4 bytes
    std::vector<BYTE> bits(stride * 2, 0xEE);
    for (int i = 0; i < 4; ++i) {
      int row = i < 2 ? 1 : 0;  // the top row is stored last
      memcpy(&bits[row * stride + (i % 2) * bytes], &c.pixels[i], bytes);
    }
    dc.FillSolidRect(0, 0, 10, 10, kWhite);
    ASSERT_EQ(dc.StretchDIBits(0, 0, 2, 2, 0, 0, 2, 2, bits.data(), reinterpret_cast<BITMAPINFO*>(&info),
                               DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(dc.GetPixel(0, 0), c.want[0]);
    EXPECT_EQ(dc.GetPixel(1, 0), c.want[1]);
    EXPECT_EQ(dc.GetPixel(0, 1), c.want[2]);
    EXPECT_EQ(dc.GetPixel(1, 1), c.want[3]);
  }
}

// BitBlt from a second memory bitmap and from the canvas itself: each case
// checks every canvas pixel against the source and the canvas as they were.
TEST_F(Canvas, BitBltCopiesThePartWithItsRasterOperation) {
  auto Shade = [](int x, int y) { return RGB(x * 20 + 5, y * 25 + 3, (x * 7 + y * 13) & 0xFF); };
  CDC src;
  ASSERT_TRUE(src.CreateCompatibleDC(nullptr));
  CBitmap sbmp;
  ASSERT_TRUE(sbmp.CreateCompatibleBitmap(&src, 10, 8));
  CBitmap* sold = src.SelectObject(&sbmp);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) src.SetPixel(x, y, Shade(x, y));
  struct Case {
    const char* what;
    bool self;  // the canvas is its own source
    int xs, ys, w, h, xd, yd;
    DWORD rop;
    CRect clip;  // empty: none
  };
  const Case cases[] = {
      {"copy of a part", false, 2, 1, 5, 4, 7, 9, SRCCOPY, CRect()},
      {"whole source at the origin", false, 0, 0, 10, 8, 0, 0, SRCCOPY, CRect()},
      {"xor", false, 1, 2, 6, 5, 3, 4, SRCINVERT, CRect()},
      {"and", false, 0, 0, 10, 8, 20, 15, SRCAND, CRect()},
      {"through a clip", false, 0, 0, 10, 8, 5, 5, SRCCOPY, CRect(8, 6, 12, 20)},
      {"source running past its edge", false, 6, 5, 8, 6, 1, 1, SRCCOPY, CRect()},
      {"overlapping itself to the right", true, 0, 0, 20, 12, 5, 3, SRCCOPY, CRect()},
      {"overlapping itself to the left", true, 6, 4, 20, 12, 2, 1, SRCCOPY, CRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) dc.SetPixel(x, y, Shade(x % 12, y % 9) ^ 0x405060);
    std::vector<COLORREF> before(40 * 30);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) before[y * 40 + x] = dc.GetPixel(x, y);
    auto Source = [&](int x, int y) -> COLORREF {
      if (c.self) return before[y * 40 + x];
      // Outside the source bitmap the part reads as black.
      return x < 10 && y < 8 ? Shade(x, y) : kBlack;
    };
    if (!c.clip.IsRectEmpty()) dc.IntersectClipRect(c.clip);
    ASSERT_TRUE(dc.BitBlt(c.xd, c.yd, c.w, c.h, c.self ? &dc : &src, c.xs, c.ys, c.rop));
    if (!c.clip.IsRectEmpty()) dc.SelectClipRgn(nullptr);
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        COLORREF want = before[y * 40 + x];
        CPoint in(x - c.xd, y - c.yd);
        bool inside = in.x >= 0 && in.y >= 0 && in.x < c.w && in.y < c.h &&
                      (c.clip.IsRectEmpty() || c.clip.PtInRect(CPoint(x, y)));
        if (inside) {
          COLORREF s = Source(c.xs + in.x, c.ys + in.y);
          want = c.rop == SRCINVERT ? (want ^ s) : c.rop == SRCAND ? (want & s) : s;
        }
        COLORREF got = dc.GetPixel(x, y);
        if (got != want && ++wrong <= 3) ADD_FAILURE() << "(" << x << "," << y << ") " << std::hex << got << " not " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
  src.SelectObject(sold);
}

// A memory DC measures its bitmap, a window's DC the screen whatever the
// window's size.
TEST_F(Canvas, DeviceCapsMeasureTheBitmapOrTheScreen) {
  EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 40);
  EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 30);
  EXPECT_EQ(dc.GetDeviceCaps(HORZSIZE), 40 * 254 / 960);
  ASSERT_TRUE(AfxWinInit());
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "caps", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  for (CSize size : {CSize(300, 200), CSize(500, 90)}) {
    frame->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    CClientDC wdc(frame);
    EXPECT_EQ(wdc.GetDeviceCaps(HORZRES), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(wdc.GetDeviceCaps(VERTRES), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(wdc.GetDeviceCaps(VERTSIZE), GetSystemMetrics(SM_CYSCREEN) * 254 / 960);
    EXPECT_EQ(wdc.GetDeviceCaps(LOGPIXELSY), 96);
    // Drawing still reaches the window at its size.
    wdc.FillSolidRect(0, 0, 4, 4, RGB(1, 2, 3));
    EXPECT_EQ(wdc.GetPixel(3, 3), RGB(1, 2, 3));
  }
  frame->DestroyWindow();
}

TEST(Regions, RoundedAndEllipticLeaveTheCornersOutside) {
  struct Case {
    const char* name;
    CRgn* (*make)(CRgn&);
  };
  static const Case cases[] = {
      {"round", [](CRgn& r) { return r.CreateRoundRectRgn(0, 0, 20, 10, 8, 8) ? &r : nullptr; }},
      {"ellipse", [](CRgn& r) { return r.CreateEllipticRgn(0, 0, 20, 10) ? &r : nullptr; }},
  };
  for (const Case& c : cases) {
    CRgn rgn;
    ASSERT_NE(c.make(rgn), nullptr) << c.name;
    EXPECT_FALSE(rgn.PtInRegion(0, 0)) << c.name;
    EXPECT_FALSE(rgn.PtInRegion(19, 9)) << c.name;
    EXPECT_FALSE(rgn.PtInRegion(0, 9)) << c.name;
    EXPECT_TRUE(rgn.PtInRegion(10, 5)) << c.name;
    EXPECT_TRUE(rgn.PtInRegion(10, 0)) << c.name << ": top edge middle";
    EXPECT_FALSE(rgn.PtInRegion(10, 10)) << c.name << ": bottom edge excluded";
    CRect box;
    rgn.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 20, 10)) << c.name;
  }
}

// Shapes far larger than any screen (a pasted drawing can name them) still
// make their regions, exact at the edges, without a bitmap of their area.
TEST(Regions, HugeShapesAreBuiltFromTheirOutline) {
  CRgn round;
  ASSERT_TRUE(round.CreateRoundRectRgn(0, 0, 40000, 30000, 400, 400));
  EXPECT_TRUE(round.PtInRegion(20000, 15000));
  EXPECT_TRUE(round.PtInRegion(0, 15000));
  EXPECT_TRUE(round.PtInRegion(39999, 15000));
  EXPECT_FALSE(round.PtInRegion(40000, 15000));
  EXPECT_FALSE(round.PtInRegion(0, 0));
  EXPECT_FALSE(round.PtInRegion(39999, 29999));
  EXPECT_TRUE(round.PtInRegion(200, 0));
  CRect box;
  round.GetRgnBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 40000, 30000));

  CRgn ellipse;
  ASSERT_TRUE(ellipse.CreateEllipticRgn(-30000, -30000, 30000, 30000));
  EXPECT_TRUE(ellipse.PtInRegion(0, 0));
  EXPECT_TRUE(ellipse.PtInRegion(0, -30000));
  EXPECT_TRUE(ellipse.PtInRegion(29999, 0));
  EXPECT_FALSE(ellipse.PtInRegion(-29999, -29999));
  EXPECT_FALSE(ellipse.PtInRegion(21300, 21300));
  EXPECT_TRUE(ellipse.PtInRegion(21200, 21200));
}

// Shapes of coordinates no device can show (damaged data names them) cost
// the part a device can reach, not their own size; that part is exact.
TEST(Regions, ShapesOfHugeCoordinatesAreBuiltWithinTheDevicesReach) {
  auto start = std::chrono::steady_clock::now();
  CRgn ellipse, round;
  ASSERT_TRUE(ellipse.CreateEllipticRgn(-2000000000, -2000000000, 2000000000, 2000000000));
  ASSERT_TRUE(round.CreateRoundRectRgn(-10, -10, 2000000000, 1900000000, 40, 40));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 1.0);
  EXPECT_TRUE(ellipse.PtInRegion(0, 0));
  EXPECT_TRUE(ellipse.PtInRegion(32767, -32767));
  EXPECT_TRUE(round.PtInRegion(0, 0));
  EXPECT_TRUE(round.PtInRegion(32767, 32767));
  EXPECT_FALSE(round.PtInRegion(-10, -10));  // the rounded corner
  EXPECT_FALSE(round.PtInRegion(0, -11));
}

TEST_F(Canvas, PatternBrushFollowsTheBrushOrigin) {
  // 8x8 monochrome pattern with one black pixel at (0, 0): the pattern bit 0
  // takes the text colour (black), 1 the background colour (white).
  WORD bits[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  CBitmap pat;
  ASSERT_TRUE(pat.CreateBitmap(8, 8, 1, 1, bits));
  CBrush brush;
  ASSERT_TRUE(brush.CreatePatternBrush(&pat));
  dc.SetTextColor(kBlack);
  dc.SetBkColor(kWhite);
  dc.FillRect(CRect(0, 0, 16, 16), &brush);
  EXPECT_EQ(dc.GetPixel(0, 0), kBlack);
  EXPECT_EQ(dc.GetPixel(8, 8), kBlack);
  EXPECT_EQ(dc.GetPixel(3, 2), kWhite);
  EXPECT_EQ(dc.SetBrushOrg(3, 2), CPoint(0, 0));
  EXPECT_EQ(dc.GetBrushOrg(), CPoint(3, 2));
  dc.FillRect(CRect(0, 0, 16, 16), &brush);
  EXPECT_EQ(dc.GetPixel(0, 0), kWhite);
  EXPECT_EQ(dc.GetPixel(3, 2), kBlack);
  EXPECT_EQ(dc.GetPixel(11, 10), kBlack);
  // Drawing through a moved window origin keeps the pattern on device pixels.
  dc.SetWindowOrg(5, 5);
  CBrush* old = dc.SelectObject(&brush);
  dc.PatBlt(5, 5, 16, 16, PATCOPY);
  dc.SelectObject(old);
  dc.SetWindowOrg(0, 0);
  EXPECT_EQ(dc.GetPixel(3, 2), kBlack);
  EXPECT_EQ(dc.GetPixel(4, 2), kWhite);
  POINT prev;
  EXPECT_TRUE(::SetBrushOrgEx(dc.m_hDC, 0, 0, &prev));
  EXPECT_EQ(CPoint(prev), CPoint(3, 2));
}

TEST_F(Canvas, HatchBrushFollowsTheBrushOrigin) {
  CBrush hatch;
  ASSERT_TRUE(hatch.CreateHatchBrush(HS_VERTICAL, kBlack));
  dc.SetBkMode(TRANSPARENT);
  dc.FillRect(CRect(0, 0, 16, 4), &hatch);
  int firstLine = -1;
  for (int x = 0; x < 8 && firstLine < 0; ++x)
    if (dc.GetPixel(x, 1) == kBlack) firstLine = x;
  ASSERT_GE(firstLine, 0);
  dc.FillSolidRect(0, 0, 40, 30, kWhite);
  dc.SetBrushOrg(2, 0);
  dc.FillRect(CRect(0, 0, 16, 4), &hatch);
  EXPECT_EQ(dc.GetPixel((firstLine + 2) % 8, 1), kBlack);
  EXPECT_EQ(dc.GetPixel(firstLine, 1), kWhite);
}

TEST_F(Canvas, SystemPaletteHasTheStaticColoursAtBothEnds) {
  EXPECT_EQ(::GetSystemPaletteEntries(dc.m_hDC, 0, 0, nullptr), 256u);
  PALETTEENTRY all[256] = {};
  ASSERT_EQ(::GetSystemPaletteEntries(dc.m_hDC, 0, 256, all), 256u);
  PALETTEENTRY stock[20] = {};
  ASSERT_EQ(::GetPaletteEntries((HPALETTE)::GetStockObject(DEFAULT_PALETTE), 0, 20, stock), 20u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(memcmp(&all[i], &stock[i], sizeof(PALETTEENTRY)), 0) << i;
    EXPECT_EQ(memcmp(&all[246 + i], &stock[10 + i], sizeof(PALETTEENTRY)), 0) << 246 + i;
  }
  EXPECT_EQ(RGB(all[0].peRed, all[0].peGreen, all[0].peBlue), kBlack);
  EXPECT_EQ(RGB(all[255].peRed, all[255].peGreen, all[255].peBlue), kWhite);
  // Halftone colours in between; a range past the end is cut short.
  bool hasMid = false;
  for (int i = 10; i < 246; ++i) hasMid |= all[i].peRed == 51 && all[i].peGreen == 102 && all[i].peBlue == 153;
  EXPECT_TRUE(hasMid);
  PALETTEENTRY tail[8];
  EXPECT_EQ(::GetSystemPaletteEntries(dc.m_hDC, 250, 8, tail), 6u);
}

TEST_F(Canvas, PictureHolderOwnsABitmapAndRendersIt) {
  CBitmap red;
  ASSERT_TRUE(red.CreateCompatibleBitmap(&dc, 30, 20));
  {
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&dc));
    CBitmap* o = mem.SelectObject(&red);
    mem.FillSolidRect(0, 0, 30, 20, RGB(255, 0, 0));
    mem.FillSolidRect(0, 10, 30, 10, RGB(0, 0, 255));  // lower half blue
    mem.SelectObject(o);
  }
  HBITMAP handle = (HBITMAP)red.GetSafeHandle();
  CPictureHolder holder;
  ASSERT_TRUE(holder.CreateFromBitmap(&red));
  EXPECT_EQ(red.GetSafeHandle(), nullptr) << "ownership went to the picture";
  EXPECT_EQ(holder.GetType(), PICTYPE_BITMAP);

  LPPICTUREDISP disp = holder.GetPictureDispatch();
  ASSERT_NE(disp, nullptr);
  OLE_HANDLE h = 0;
  SHORT type = 0;
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC ht = 0;
  EXPECT_EQ(disp->get_Handle(&h), S_OK);
  EXPECT_EQ((HBITMAP)h, handle);
  disp->get_Type(&type);
  disp->get_Width(&w);
  disp->get_Height(&ht);
  EXPECT_EQ(type, PICTYPE_BITMAP);
  EXPECT_EQ(w, 794);  // 30 px at 96 dpi in 0.01 mm
  EXPECT_EQ(ht, 529);
  EXPECT_EQ(disp->Release(), 1u) << "the holder keeps its own reference";

  // Whole picture scaled into 15 x 10: upper half red, lower half blue.
  holder.Render(&dc, CRect(0, 0, 15, 10), CRect(0, 0, 15, 10));
  EXPECT_EQ(dc.GetPixel(7, 2), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(7, 8), RGB(0, 0, 255));
  EXPECT_EQ(dc.GetPixel(20, 5), kWhite);

  // Another holder can share the picture through its dispatch pointer.
  CPictureHolder other;
  LPPICTUREDISP again = holder.GetPictureDispatch();
  other.SetPictureDispatch(again);
  again->Release();
  EXPECT_EQ(other.GetType(), PICTYPE_BITMAP);
  EXPECT_TRUE(holder.CreateEmpty());
  EXPECT_EQ(holder.GetType(), PICTYPE_NONE);
  LPPICTUREDISP shared = other.GetPictureDispatch();
  EXPECT_EQ(shared->get_Handle(&h), S_OK);
  EXPECT_EQ((HBITMAP)h, handle) << "still alive while the other holder refers to it";
  shared->Release();
}

TEST(Pictures, CreationRefusesBadArguments) {
  PICTDESC desc = {};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, &out), E_INVALIDARG) << "no bitmap";
  EXPECT_EQ(out, nullptr);
  desc.cbSizeofstruct = 4;
  EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, &out), E_INVALIDARG);
  const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  EXPECT_EQ(OleCreatePictureIndirect(nullptr, other, FALSE, &out), E_NOINTERFACE);
  ASSERT_EQ(OleCreatePictureIndirect(nullptr, IID_IPictureDisp, FALSE, &out), S_OK);
  auto* empty = static_cast<LPPICTUREDISP>(out);
  SHORT type = -5;
  empty->get_Type(&type);
  EXPECT_EQ(type, PICTYPE_NONE);
  EXPECT_EQ(empty->Release(), 0u);
}

// The documents' Japanese face names draw with the IPA fonts: the full-width
// "ＭＳ 明朝" gives the pixels of IPAMincho, not those of a gothic face.
TEST(Fonts, FullWidthMinchoNameDrawsWithIpaMincho) {
  auto glyph = [](const char* face) {
    CDC dc;
    CBitmap bmp;
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, 40, 40);
    CBitmap* oldBmp = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 40, 40, kWhite);
    CFont font;
    font.CreateFont(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, face);
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, "永");
    std::vector<bool> ink;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ink.push_back(dc.GetPixel(x, y) != kWhite);
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBmp);
    return ink;
  };
  std::vector<bool> mincho = glyph("IPAMincho");
  EXPECT_EQ(glyph("ＭＳ 明朝"), mincho);
  EXPECT_EQ(glyph("MS Mincho"), mincho);
  EXPECT_NE(glyph("ＭＳ ゴシック"), mincho);
}

namespace {
// The box around the pixels that are not white.
CRect InkOf(CDC& dc, int w, int h) {
  CRect box(w, h, -1, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((dc.GetPixel(x, y) & 0xFFFFFF) != kWhite) {
        box.left = std::min(box.left, (LONG)x);
        box.top = std::min(box.top, (LONG)y);
        box.right = std::max(box.right, (LONG)x + 1);
        box.bottom = std::max(box.bottom, (LONG)y + 1);
      }
  return box.right < 0 ? CRect() : box;
}
}  // namespace

// A font turned a quarter clockwise (escapement 2700) writes down the page
// in the column left of its reference point. Named with "@" it stands
// double-byte characters upright (brackets, dashes and the long vowel mark
// excepted) and lays half-width ones on their side; without "@" every
// character lies on its side.
TEST(Fonts, EscapementTwoSeventyWritesDownThePage) {
  const int W = 120, H = 160;
  struct Case {
    const char* face;
    const char* text;
    bool wide;  // the ink is wider than tall
  } cases[] = {{"@IPAGothic", "一", true},
               {"@IPAGothic", "--", false},
               {"@IPAGothic", "ー", false},  // the long vowel mark runs along the line
               {"IPAGothic", "一", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(std::strlen(c.text)));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, W, H));
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, W, H, kWhite);
    LOGFONT lf = {};
    lf.lfHeight = -48;
    lf.lfEscapement = lf.lfOrientation = 2700;
    std::strcpy(lf.lfFaceName, c.face);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* oldFont = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(100, 10, c.text);
    CRect ink = InkOf(dc, W, H);
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_LE(ink.right, 100);
    EXPECT_GE(ink.left, 100 - 60);
    EXPECT_GE(ink.top, 10);
    EXPECT_EQ(ink.Width() > ink.Height(), c.wide) << ink.Width() << "x" << ink.Height();
    dc.SelectObject(oldFont);
    dc.SelectObject(old);
  }
}

// DrawText puts the character extra after every character, as TextOut does.
TEST(Fonts, DrawTextSpacesCharactersByTheCharacterExtra) {
  const int W = 300, H = 40;
  int widths[2] = {0, 0};
  for (int extra : {0, 20}) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, W, H));
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, W, H, kWhite);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextCharacterExtra(extra);
    CRect r(0, 0, W, H);
    dc.DrawText("III", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    widths[extra ? 1 : 0] = InkOf(dc, W, H).Width();
    dc.SelectObject(old);
  }
  EXPECT_NEAR(widths[1] - widths[0], 40, 2);
}

// A DIB section is one picture seen two ways: what GDI draws shows in its
// bits at once, and what the program writes into the bits is what GDI
// reads next. For both depths, both row orders and a width whose rows are
// padded, drawing after drawing (each call starts from the bits as they are).
TEST(DibSection, DrawingAndTheBitsSeeEachOther) {
  struct Case {
    int bpp;
    bool topDown;
  };
  for (const Case& c : {Case{24, false}, Case{24, true}, Case{32, false}, Case{32, true}}) {
    SCOPED_TRACE(std::to_string(c.bpp) + (c.topDown ? " top-down" : " bottom-up"));
    const int w = 5, h = 4, pixel = c.bpp / 8, stride = ((w * c.bpp + 31) / 32) * 4;
    BITMAPINFO bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = c.topDown ? -h : h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = (WORD)c.bpp;
    void* raw = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_TRUE(section && raw);
    BYTE* bits = static_cast<BYTE*>(raw);
    // The bytes of pixel (x, y), y counted from the top of the picture.
    auto at = [&](int x, int y) { return bits + (size_t)(c.topDown ? y : h - 1 - y) * stride + (size_t)x * pixel; };

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, section);
    CDC* pDC = CDC::FromHandle(dc);
    pDC->FillSolidRect(0, 0, w, h, RGB(10, 20, 30));
    pDC->FillSolidRect(1, 2, 1, 1, RGB(200, 100, 50));
    EXPECT_EQ(at(0, 0)[0], 30);   // blue, green, red in that order
    EXPECT_EQ(at(0, 0)[1], 20);
    EXPECT_EQ(at(0, 0)[2], 10);
    EXPECT_EQ(at(1, 2)[0], 50);
    EXPECT_EQ(at(1, 2)[2], 200);
    if (c.bpp == 32) {
      EXPECT_EQ(at(4, 3)[3], 0);
    }
    // Row padding stays zero.
    for (int y = 0; y < h && stride > w * pixel; ++y)
      for (int b = w * pixel; b < stride; ++b) EXPECT_EQ(bits[(size_t)y * stride + b], 0) << y;

    // Written by the program, then drawn over elsewhere: both remain.
    at(3, 1)[0] = 1;
    at(3, 1)[1] = 2;
    at(3, 1)[2] = 3;
    pDC->FillSolidRect(0, 3, 1, 1, RGB(0, 255, 0));
    EXPECT_EQ(pDC->GetPixel(3, 1), RGB(3, 2, 1));
    EXPECT_EQ(pDC->GetPixel(0, 3), RGB(0, 255, 0));
    EXPECT_EQ(pDC->GetPixel(1, 2), RGB(200, 100, 50));
    EXPECT_EQ(at(3, 1)[2], 3);
    EXPECT_EQ(at(0, 3)[1], 255);

    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
  }
}

// Screen DCs each draw into a screen of their own: what one draws is not seen
// by another, nor by one taken afterwards, which starts black; both answer
// the screen's size.
// A display DC's screen goes with the DC, however the DC is let go; a
// bitmap of the caller's that is selected into it at that moment stays.
TEST(ScreenDC, ItsScreenGoesWithItAndACallersBitmapStays) {
  for (bool release : {false, true}) {
    SCOPED_TRACE(release ? "ReleaseDC" : "DeleteDC");
    HDC dc = ::CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    HGDIOBJ screen = ::GetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_EQ((DWORD)OBJ_BITMAP, ::GetObjectType(screen));
    HBITMAP mine = ::CreateCompatibleBitmap(dc, 4, 4);
    ASSERT_EQ(screen, ::SelectObject(dc, mine));
    if (release)
      ::ReleaseDC(nullptr, dc);
    else
      ::DeleteDC(dc);
    EXPECT_EQ(0u, ::GetObjectType(screen));
    EXPECT_EQ((DWORD)OBJ_BITMAP, ::GetObjectType(mine));
    ::DeleteObject(mine);
  }
}

TEST(ScreenDC, EachDrawsOnItsOwnScreenThatStartsBlack) {
  HDC a = ::GetDC(nullptr), b = ::GetDC(nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), ::GetDeviceCaps(a, HORZRES));
  EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), ::GetDeviceCaps(b, VERTRES));
  RECT r{0, 0, 4, 4};
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(a, &r, red);
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(a, 1, 1));
  EXPECT_EQ(kBlack, ::GetPixel(b, 1, 1));
  ::SetPixel(b, 2, 2, kWhite);
  EXPECT_EQ(kWhite, ::GetPixel(b, 2, 2));
  EXPECT_EQ(RGB(255, 0, 0), ::GetPixel(a, 2, 2));
  ::ReleaseDC(nullptr, a);
  ::ReleaseDC(nullptr, b);
  HDC c = ::GetDC(nullptr);
  EXPECT_EQ(kBlack, ::GetPixel(c, 1, 1));
  EXPECT_EQ(kBlack, ::GetPixel(c, 2, 2));
  ::ReleaseDC(nullptr, c);
  ::DeleteObject(red);
}
