// Drawing of pictures, frames, marks and card objects, checked by the pixels
// they leave on a memory DC, and the photo loader on small files of its own.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "DrawPrimitives.h"
#include "DrawTextLayout.h"
#include "PhotoLoader.h"
#include "imgcodec.h"
#include "imgdib.h"
#include "win/codepage.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255),
               kBlack = RGB(0, 0, 0);

// A white canvas of w x h pixels.
struct Canvas {
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
    AfxWinInit();
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, fill);
  }
  ~Canvas() { dc.SelectObject(old); }
  COLORREF At(int x, int y) { return dc.GetPixel(x, y) & 0xFFFFFF; }
};

// A 24-bit packed DIB whose pixel (x, y), y from the top, is f(x, y).
std::vector<BYTE> MakeDib(int w, int h, const std::function<COLORREF(int, int)>& f) {
  int row = (w * 3 + 3) & ~3;
  std::vector<BYTE> d(40 + row * h, 0);
  BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)d.data();
  bh->biSize = 40;
  bh->biWidth = w;
  bh->biHeight = h;
  bh->biPlanes = 1;
  bh->biBitCount = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = f(x, y);
      BYTE* p = d.data() + 40 + (h - 1 - y) * row + x * 3;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  return d;
}

std::string Scratch(const std::string& name) {
  static std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("ffdraw_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir + "/" + name;
}

void WriteText(const std::string& path, const char* text) {
  FILE* f = fopen(path.c_str(), "wb");
  fputs(text, f);
  fclose(f);
}

// A JPEG of a picture, optionally with an Exif orientation.
std::string WriteJpeg(const std::string& name, std::vector<BYTE>& dib, int orientation = 0) {
  std::string path = Scratch(name);
  EXPECT_EQ(DibSaveFile(dib.data(), dib.data() + 40, path.c_str(), 100), 1);
  if (orientation) {
    auto img = Exiv2::ImageFactory::open(path);
    img->readMetadata();
    img->exifData()["Exif.Image.Orientation"] = (uint16_t)orientation;
    img->writeMetadata();
  }
  return path;
}

struct StateGuard {
  AlbumState saved = GetAlbumState();
  ~StateGuard() { GetAlbumState() = saved; }
};

TEST(DrawPrimitives, FrameLineAndCornerFollowThePageWidth) {
  struct Case {
    DWORD style;
    int pageWidth, line, corner;
  } cases[] = {
      {0x11, 2000, 4, 100},  // 2000 x 0.01 x 0.2
      {0x11, 400, 1, 20},    // below one pixel: raised to 1
      {0x21, 10, 1, 1},      // 10 x 0.05 = 0.5, raised to 1
      {0x20, 1000, 7, 50},
      {0x30, 1000, 12, 50},
      {0x40, 1000, 0, 50},   // no frame line
      {0x00, 1000, 0, 50},
  };
  for (const Case& c : cases) {
    PICTUREDRAWINFO info{};
    info.dwStyle = c.style;
    info.nRefWidth = c.pageWidth;
    EXPECT_EQ(FrameLineWidth(&info), c.line) << std::hex << c.style << std::dec << " " << c.pageWidth;
    EXPECT_EQ(FrameCornerSize(&info), c.corner) << c.pageWidth;
  }
}

TEST(DrawPrimitives, PixelsOfEveryDepth) {
  // 1 bit: a two-entry table, most significant bit first.
  std::vector<BYTE> mono(40 + 8 + 4 * 2, 0);
  BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)mono.data();
  *h = BITMAPINFOHEADER{40, 3, 2, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
  RGBQUAD* table = (RGBQUAD*)(mono.data() + 40);
  table[0] = RGBQUAD{0x10, 0x20, 0x30, 0};
  table[1] = RGBQUAD{0xAA, 0xBB, 0xCC, 0};
  BYTE* bits = mono.data() + 48;
  bits[0] = 0x40;      // bottom row: pixel 1 set
  bits[4] = 0x80;      // top row: pixel 0 set
  EXPECT_EQ(GetDibPixel(h, bits, 0, 0), 0xCCBBAAu);
  EXPECT_EQ(GetDibPixel(h, bits, 1, 0), 0x302010u);
  EXPECT_EQ(GetDibPixel(h, bits, 1, 1), 0xCCBBAAu);
  EXPECT_EQ(GetDibPixel(h, bits, 3, 0), 0u);   // x = width
  EXPECT_EQ(GetDibPixel(h, bits, 0, -1), 0u);  // y below 0
  EXPECT_EQ(GetPaletteSize(h), 8u);

  // 16 bits 5-5-5 and 24 bits, top-down rows.
  BYTE raw[40 + 8] = {};
  BITMAPINFOHEADER* h16 = (BITMAPINFOHEADER*)raw;
  *h16 = BITMAPINFOHEADER{40, 2, -1, 1, 16, BI_RGB, 0, 0, 0, 0, 0};
  WORD px = (WORD)((31 << 10) | (1 << 5) | 2);
  std::memcpy(raw + 40, &px, 2);
  EXPECT_EQ(GetDibPixel(h16, raw + 40, 0, 0), (0xF8u << 16) | (0x08u << 8) | 0x10u);
  EXPECT_EQ(GetPaletteSize(h16), 0u);
  std::vector<BYTE> d24 = MakeDib(2, 2, [](int x, int y) { return RGB(x * 100, y * 100, 7); });
  EXPECT_EQ(GetDibPixel((BITMAPINFOHEADER*)d24.data(), d24.data() + 40, 1, 1), 0x646407u);
}

TEST(DrawPrimitives, ColorRegionIsEveryPixelUnlikeTheKey) {
  // A dark top-left pixel is the key: the region is the light pixels.
  std::vector<BYTE> d = MakeDib(4, 3, [](int x, int y) { return x == 0 && y == 0 ? kBlack : x >= 2 ? kWhite : kBlack; });
  const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)d.data();
  DWORD key = GetDibPixel(h, d.data() + 40, 0, 0);
  HRGN rgn = CreateColorRegion(h, d.data() + 40, key);
  EXPECT_FALSE(PtInRegion(rgn, 0, 0));
  EXPECT_FALSE(PtInRegion(rgn, 1, 2));
  EXPECT_TRUE(PtInRegion(rgn, 2, 0));
  EXPECT_TRUE(PtInRegion(rgn, 3, 2));  // a run reaching the right edge
  RECT box;
  GetRgnBox(rgn, &box);
  EXPECT_EQ(CRect(box), CRect(2, 0, 4, 3));
  DeleteObject(rgn);
}

TEST(DrawPrimitives, OpaquePictureTakesItsSourcePartFromTheTop) {
  StateGuard guard;
  // Quadrants: red top-left, green top-right, blue bottom-left, black bottom-right.
  std::vector<BYTE> d = MakeDib(2, 2, [](int x, int y) { return y == 0 ? (x ? kGreen : kRed) : (x ? kBlack : kBlue); });
  for (DWORD flags : {0u, (DWORD)PRINT_SMOOTHING}) {
    GetAlbumState().printFlags = flags;
    Canvas c(40, 40);
    DrawPictureImage(&c.dc, 10, 10, 20, 20, 0, 0, 2, 2, (BITMAPINFO*)d.data(), 0, FALSE);
    // Corner pixels: exact also when the picture is resampled smoothly.
    EXPECT_EQ(c.At(10, 10), kRed) << flags;
    EXPECT_EQ(c.At(29, 10), kGreen) << flags;
    EXPECT_EQ(c.At(10, 29), kBlue) << flags;
    EXPECT_EQ(c.At(5, 5), kWhite) << flags;
    // Only the top-right pixel as source.
    Canvas part(20, 20);
    DrawPictureImage(&part.dc, 0, 0, 20, 20, 1, 0, 1, 1, (BITMAPINFO*)d.data(), 0, FALSE);
    EXPECT_EQ(part.At(10, 10), kGreen) << flags;
  }
}

TEST(DrawPrimitives, MarksPaintTheirDarkPixelsAndLeaveTheRest) {
  StateGuard guard;
  // Through the mask: a white mark with a black left half paints the left half.
  std::vector<BYTE> mark = MakeDib(4, 4, [](int x, int) { return x < 2 ? kBlack : kWhite; });
  GetAlbumState().printFlags = 0;
  Canvas c(40, 40, kBlue);
  DrawPictureImage(&c.dc, 0, 0, 40, 40, 0, 0, 4, 4, (BITMAPINFO*)mark.data(), kRed, TRUE);
  EXPECT_EQ(c.At(5, 20), kRed);
  EXPECT_EQ(c.At(35, 20), kBlue);
  // As a region keyed on the top-left pixel: with a light top-left the dark
  // part is painted; with a dark top-left (the mark above) the light part.
  GetAlbumState().printFlags = PRINT_MARK_REGION;
  std::vector<BYTE> right = MakeDib(4, 4, [](int x, int) { return x < 2 ? kWhite : kBlack; });
  Canvas r(40, 40, kBlue);
  DrawPictureImage(&r.dc, 0, 0, 40, 40, 0, 0, 4, 4, (BITMAPINFO*)right.data(), kRed, TRUE);
  EXPECT_EQ(r.At(35, 20), kRed);
  EXPECT_EQ(r.At(5, 20), kBlue);
  Canvas k(40, 40, kBlue);
  DrawPictureImage(&k.dc, 0, 0, 40, 40, 0, 0, 4, 4, (BITMAPINFO*)mark.data(), kGreen, TRUE);
  EXPECT_EQ(k.At(35, 20), kGreen);
  EXPECT_EQ(k.At(5, 20), kBlue);
}

TEST(DrawPrimitives, ReducedFirstKeepsThePicture) {
  std::vector<BYTE> d = MakeDib(400, 300, [](int x, int) { return x < 200 ? kRed : kGreen; });
  Canvas c(40, 30);
  const BITMAPINFO* bi = (const BITMAPINFO*)d.data();
  EXPECT_EQ(StretchDibRegion(c.dc.GetSafeHdc(), 0, 0, 40, 30, 0, 0, 400, 300, d.data() + 40, bi, DIB_RGB_COLORS,
                             SRCCOPY, TRUE),
            1);
  EXPECT_EQ(c.At(5, 15), kRed);
  EXPECT_EQ(c.At(35, 15), kGreen);
  // The right half only, counted from the bottom row.
  Canvas half(40, 30);
  StretchDibRegion(half.dc.GetSafeHdc(), 0, 0, 40, 30, 200, 0, 200, 300, d.data() + 40, bi, DIB_RGB_COLORS, SRCCOPY,
                   TRUE);
  EXPECT_EQ(half.At(5, 15), kGreen);
  // Rows keep their order, and each pixel of the result is the mean of the
  // pixels it stands for: a checkerboard of single pixels comes out grey.
  std::vector<BYTE> q = MakeDib(400, 300, [](int x, int y) {
    return y < 150 ? kRed : ((x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
  });
  Canvas g(40, 30);
  StretchDibRegion(g.dc.GetSafeHdc(), 0, 0, 40, 30, 0, 0, 400, 300, q.data() + 40, (const BITMAPINFO*)q.data(),
                   DIB_RGB_COLORS, SRCCOPY, TRUE);
  EXPECT_EQ(g.At(20, 5), kRed);
  COLORREF grey = g.At(20, 25);
  EXPECT_NEAR(GetRValue(grey), 128, 2);
  EXPECT_NEAR(GetGValue(grey), 128, 2);
  EXPECT_NEAR(GetBValue(grey), 128, 2);
}

TEST(DrawPrimitives, FramedPictureIsClippedToItsShape) {
  std::vector<BYTE> d = MakeDib(2, 2, [](int, int) { return kGreen; });
  PICTUREDRAWINFO info{};
  info.rcOuter = CRect(0, 0, 100, 100);
  info.rcSource = CRect(0, 0, 2, 2);
  info.pDib = (BITMAPINFO*)d.data();
  info.nRefWidth = 1000;  // thick line: 12 pixels
  info.crFrame = kRed;
  struct Case {
    DWORD style;
    COLORREF corner, edge, centre;
  } cases[] = {
      {0x000, kGreen, kGreen, kGreen},  // no frame, no clip
      {0x030, kRed, kRed, kGreen},      // rectangle with a thick line
      {0x002, kWhite, kGreen, kGreen},  // ellipse: corners stay
      {0x032, kWhite, kRed, kGreen},
  };
  for (const Case& k : cases) {
    info.dwStyle = k.style;
    Canvas c(100, 100);
    DrawFramedPicture(&c.dc, &info);
    EXPECT_EQ(c.At(1, 1), k.corner) << std::hex << k.style;
    EXPECT_EQ(c.At(50, 3), k.edge) << std::hex << k.style;
    EXPECT_EQ(c.At(50, 50), k.centre) << std::hex << k.style;
  }
}

TEST(DrawPrimitives, TrackerHandles) {
  Canvas c(60, 60);
  RECT r = {10, 10, 50, 40};
  DrawTrackerFrame(&c.dc, &r, 2);
  EXPECT_EQ(c.At(10, 10), kBlack);
  EXPECT_EQ(c.At(50, 40), kBlack);
  EXPECT_EQ(c.At(30, 10), kWhite);  // no middle handles without flag 4
  DrawTrackerFrame(&c.dc, &r, 4);
  EXPECT_EQ(c.At(30, 10), kBlack);
  EXPECT_EQ(c.At(10, 25), kBlack);
}

// ------------------------------------------------------------------ loader

TEST(PhotoLoader, JpegTurnedUprightByItsOrientation) {
  // Stored 60 x 40, red on the left; orientation 6 shows it turned clockwise:
  // 40 x 60 with red on top.
  std::vector<BYTE> d = MakeDib(60, 40, [](int x, int) { return x < 30 ? kRed : kBlue; });
  std::string path = WriteJpeg("turned.jpg", d, 6);
  CPictureLoader loader;
  int w = 0, h = 0, bits = 0;
  ASSERT_TRUE(loader.GetImageSize(path.c_str(), &w, &h, &bits));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 60);
  BITMAPINFO* dib = loader.LoadPicture(path.c_str(), nullptr, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->bmiHeader.biWidth, 40);
  EXPECT_EQ(std::abs(dib->bmiHeader.biHeight), 60);
  EXPECT_EQ(dib->bmiHeader.biBitCount, 24);
  DWORD top = GetDibPixel(&dib->bmiHeader, DibBitsOf(dib), 20, 5), bottom = GetDibPixel(&dib->bmiHeader, DibBitsOf(dib), 20, 55);
  EXPECT_GT(top >> 16 & 0xFF, 200u);     // red
  EXPECT_GT(bottom & 0xFF, 200u);        // blue
  FreeDib(dib);
}

TEST(PhotoLoader, JpegDecodedNoLargerThanItsTarget) {
  std::vector<BYTE> d = MakeDib(800, 600, [](int, int) { return kGreen; });
  std::string path = WriteJpeg("large.jpg", d);
  CPictureLoader loader;
  CInchRect target(0, 0, 1, 0.75);  // 96 x 72 pixels at 96 dpi
  double dpi = 96;
  BITMAPINFO* dib = loader.LoadPicture(path.c_str(), &target, nullptr, &dpi, 0, FALSE);
  ASSERT_NE(dib, nullptr);
  EXPECT_LT(dib->bmiHeader.biWidth, 800);
  EXPECT_GE(dib->bmiHeader.biWidth, 96);
  FreeDib(dib);
}

TEST(PhotoLoader, RefusedFilesAndTheirMessages) {
  // Refused by its extension, before any decoding.
  std::string gif = Scratch("mark.gif");
  WriteText(gif, "GIF89a");
  // LZW TIFF, refused before any decoding.
  std::string lzw = Scratch("lzw.tif");
  {
    TIFF* t = TIFFOpen(lzw.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<BYTE> row(24, 128);
    for (int y = 0; y < 8; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
  }
  std::string junk = Scratch("junk.jpg");
  WriteText(junk, "not a picture");
  struct Case {
    std::string path;
    const char* message;
  } cases[] = {
      {gif, "サポートしていないファイルです。\n(ファイル名:"},
      {lzw, "サポートしていないファイルです。\n(ファイル名:"},
      {Scratch("missing.jpg"), "ファイル["},
      {junk, "写真の読み込みに失敗しました。\n(ファイル名:"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CPictureLoader loader;
    EXPECT_EQ(loader.LoadPicture(c.path.c_str(), nullptr, nullptr, nullptr, 0, TRUE), nullptr) << c.path;
    ASSERT_EQ(hook.Shown().size(), 1u) << c.path;
    EXPECT_EQ(hook.Shown()[0].text.rfind(c.message, 0), 0u) << hook.Shown()[0].text;
    EXPECT_NE(hook.Shown()[0].text.find(c.path), std::string::npos);
    // Without messages the refusal is silent.
    AfxTestHook quiet;
    EXPECT_EQ(loader.LoadPicture(c.path.c_str(), nullptr, nullptr, nullptr, 0, FALSE), nullptr);
    EXPECT_TRUE(quiet.Shown().empty());
  }
}

TEST(PhotoLoader, BitmapsBecomeTwentyFourBitsAndGroupFourKeepsItsDepth) {
  // An 8-bit BMP with a grey table.
  std::string bmp = Scratch("grey.bmp");
  {
    DibCon con;
    ASSERT_TRUE(con.Create(5, 3, 8, 0));
    RGBQUAD* table = (RGBQUAD*)((BYTE*)con.m_pDib + 40);
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
    std::memset(con.m_pBits, 200, DibRowBytes(5, 8) * 3);
    ASSERT_TRUE(con.SaveBmp(bmp.c_str()));
  }
  CPictureLoader loader;
  BITMAPINFO* dib = loader.LoadPicture(bmp.c_str(), nullptr, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->bmiHeader.biBitCount, 24);
  EXPECT_EQ(GetDibPixel(&dib->bmiHeader, DibBitsOf(dib), 4, 2), 0xC8C8C8u);
  FreeDib(dib);

  std::string g4 = Scratch("fax.tif");
  {
    TIFF* t = TIFFOpen(g4.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    std::vector<BYTE> row(2, 0xF0);
    for (int y = 0; y < 4; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
  }
  dib = loader.LoadPicture(g4.c_str(), nullptr, nullptr, nullptr, 0, FALSE);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(dib->bmiHeader.biBitCount, 1);
  FreeDib(dib);
}

TEST(PhotoLoader, LayeredCropTurnsIntoTheFilesOrientation) {
  CTrimSize top(0, 10, 0, 0);
  CTrimSize t = TurnTrimToFile(top, 900);
  EXPECT_EQ(t.left, 10);  // a quarter turn back: the top crop lies at the file's left
  EXPECT_EQ(t.top, 0);
  EXPECT_EQ(TurnTrimToFile(top, 1800).bottom, 10);
  EXPECT_EQ(TurnTrimToFile(top, 2700).right, 10);
  EXPECT_EQ(TurnTrimToFile(top, 450).top, 10);
}

// Turning, and the colour-table helpers on 24-bit DIBs whose header counts
// colours: the block may hold the table (as a file gives it) or not (as
// CreateDibCopy leaves it out). Either way every pixel byte comes through
// unshifted, and nothing is read past the block.
TEST(PhotoLoader, DibHelpers) {
  CPictureLoader loader;
  std::vector<BYTE> marked = MakeDib(3, 2, [](int x, int y) { return x == 0 && y == 0 ? kRed : kWhite; });
  BITMAPINFO* copy = CreateDibCopy((BITMAPINFOHEADER*)marked.data());
  // A quarter turn clockwise moves the top-left pixel to the top right.
  BITMAPINFO* turned = loader.RotateDib(copy, 1);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->bmiHeader.biWidth, 2);
  EXPECT_EQ(GetDibPixel(&turned->bmiHeader, DibBitsOf(turned), 1, 0), 0xFF0000u);
  FreeDib(turned);
  std::vector<BYTE> d = MakeDib(3, 2, [](int x, int y) { return RGB(10 * x + 1, 20 * y + 2, 30 * x + 40 * y + 3); });
  const std::vector<BYTE> pixels(d.begin() + 40, d.end());
  const DWORD image = (DWORD)pixels.size();
  // A block of the image library holding the header, `table` colours and the pixels.
  auto block = [&](DWORD table) {
    BYTE* p = (BYTE*)DibAlloc(40 + table * 4 + image);
    std::memcpy(p, d.data(), 40);
    ((BITMAPINFOHEADER*)p)->biClrUsed = 2;
    std::memset(p + 40, 0xAB, table * 4);
    std::memcpy(p + 40 + table * 4, pixels.data(), image);
    return (BITMAPINFO*)p;
  };
  auto samePixels = [&](BITMAPINFO* dib) {
    return dib && std::memcmp(DibBitsOf(dib), pixels.data(), image) == 0;
  };
  for (DWORD table : {2u, 0u}) {
    BITMAPINFO* dropped = loader.DropColorTable(block(table));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->bmiHeader.biClrUsed, 0u) << table;
    EXPECT_EQ(dropped->bmiHeader.biSizeImage, image) << table;
    EXPECT_EQ(GlobalSize(GlobalHandle(dropped)), 40u + image) << table;
    EXPECT_TRUE(samePixels(dropped)) << table;
    FreeDib(dropped);
    BITMAPINFO* cleared = loader.ClearColorCount(block(table));
    EXPECT_EQ(cleared->bmiHeader.biClrUsed, 0u) << table;
    EXPECT_TRUE(samePixels(cleared)) << table;
    FreeDib(cleared);
  }
  // The copy leaves the table out above 15 bits, and its header counts none.
  std::vector<BYTE> withTable(40 + 8 + image, 0);
  std::memcpy(withTable.data(), d.data(), 40);
  ((BITMAPINFOHEADER*)withTable.data())->biClrUsed = 2;
  std::memcpy(withTable.data() + 48, pixels.data(), image);
  BITMAPINFO* copied = CreateDibCopy((BITMAPINFOHEADER*)withTable.data(), withTable.data() + 48);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->bmiHeader.biClrUsed, 0u);
  EXPECT_TRUE(samePixels(copied));
  EXPECT_EQ(GlobalSize(GlobalHandle(copied)), 40u + image);
  FreeDib(copied);
}

// ------------------------------------------------------------ card objects

TEST(ObjectDrawing, EmptyBoundTextShowsItsItemOnlyWhileEditing) {
  StateGuard guard;
  CCaptionObject t(0, 12);
  t.m_pos.SetRect(0.1, 0.1, 1.1, 0.6);
  t.m_itemName = "工事名";
  t.m_text = CString(' ', 32);
  t.m_format.background = 1;
  t.m_format.backColor = kBlue;
  struct Case {
    BOOL printing;
    COLORREF inside;
  } cases[] = {{FALSE, RGB(192, 192, 192)}, {TRUE, kBlue}};
  for (const Case& c : cases) {
    GetAlbumState().printing = c.printing;
    Canvas cv(200, 100);
    t.Draw(&cv.dc, 100, nullptr);
    // Sampled at the frame's right end, clear of the item's characters.
    EXPECT_EQ(cv.At(105, 55), c.inside) << c.printing;
  }
}

TEST(ObjectDrawing, TextIsDrawnInsideItsGapAndBorder) {
  StateGuard guard;
  CCaptionObject t(0, 40);
  t.m_pos.SetRect(0, 0, 2, 1);
  t.m_text = "■■■■";
  t.m_format.textColor = kRed;
  t.m_gap = 2;
  t.m_border = 1;
  Canvas cv(250, 150);
  t.Draw(&cv.dc, 100, nullptr);
  EXPECT_EQ(cv.At(200, 50), kBlack);  // the border: one pixel right of the frame
  EXPECT_EQ(cv.At(201, 50), kWhite);
  // Nothing of the text within the 0.1 inch gap.
  for (int x = 1; x < 10; ++x) EXPECT_NE(cv.At(x, 20), kRed) << x;
  int red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) red += cv.At(x, y) == kRed;
  EXPECT_GT(red, 100);
  // Printing: the border is three pixels.
  GetAlbumState().printing = TRUE;
  Canvas pr(250, 150);
  t.Draw(&pr.dc, 100, nullptr);
  EXPECT_EQ(pr.At(201, 50), kBlack);
  EXPECT_EQ(pr.At(199, 50), kBlack);
}

TEST(ObjectDrawing, PhotoPlaceholdersAndPictures) {
  StateGuard guard;
  CPictureObject p(0);
  p.m_pos.SetRect(0, 0, 1, 1);
  {
    Canvas cv(120, 120);
    p.Draw(&cv.dc, 100, nullptr);
    EXPECT_EQ(cv.At(3, 3), RGB(192, 192, 192));  // the template frame on screen
  }
  GetAlbumState().printing = TRUE;
  {
    Canvas cv(120, 120);
    p.Draw(&cv.dc, 100, nullptr);
    EXPECT_EQ(cv.At(3, 3), kWhite);  // nothing in print
  }
  GetAlbumState().printing = FALSE;
  // A photo turned three quarter turns: its red top edge lies at the left.
  std::vector<BYTE> d = MakeDib(40, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
  p.m_path = WriteJpeg("photo.jpg", d).c_str();
  p.m_rotation = 2700;
  CPoint offset(10, 10);
  Canvas cv(120, 120);
  p.Draw(&cv.dc, 100, &offset);
  ASSERT_NE(p.GetImage(), nullptr);
  EXPECT_GT(GetRValue(cv.At(20, 60)), 200);
  EXPECT_GT(GetBValue(cv.At(100, 60)), 200);
  EXPECT_EQ(cv.At(5, 5), kWhite);
  // A crop of the left half shows only the blue after the turn... the crop
  // is in the displayed orientation: cutting the left 50 % leaves blue.
  p.FreeImage();
  p.m_trim = CTrimSize(50, 0, 0, 0);
  Canvas cropped(120, 120);
  p.Draw(&cropped.dc, 100, nullptr);
  CRect vis = p.GetRect().ToPixels(100);
  EXPECT_GT(GetBValue(cropped.At(vis.left + 5, 50)), 200);
  EXPECT_LT(GetRValue(cropped.At(vis.left + 5, 50)), 60);
}

TEST(ObjectDrawing, PhotoDescriptionLines) {
  struct Case {
    const char *title, *file, *tree, *expected;
  } cases[] = {
      {"橋脚", "a.jpg", "工事\\基礎", "写真タイトル：橋脚\n\n工事\n└ 基礎"},
      {"  ", "a.jpg", "工事\\基礎\\配筋", "a.jpg\n工事\n└ 基礎\n    └ 配筋"},
      {"", "b.jpg", "", "b.jpg"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatPhotoDescription(c.title, c.file, c.tree), c.expected);
}

TEST(PropertySamples, DrawnInsideTheMarginInTheFormatsColours) {
  CAPTIONFORMAT f;
  memset(&f, 0, sizeof f);
  InitCaptionFormat(&f, 12);
  // Not the red of the spacing band.
  const COLORREF kPurple = RGB(128, 0, 128);
  f.textColor = kPurple;
  f.backColor = kBlue;
  struct Case {
    BYTE background;
    BYTE horizontal;
    bool spacing;
  } cases[] = {{1, 1, false}, {0, 1, false}, {1, 0, false}, {1, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background * 100 + c.horizontal * 10 + c.spacing);
    f.background = c.background;
    f.horizontal = c.horizontal;
    Canvas canvas(120, 90, kGreen);
    CRect rc(0, 0, 120, 90);
    if (c.spacing)
      EXPECT_GT(DrawSpacingSample(&canvas.dc, rc, f, "Aa", 36), 0);
    else
      DrawCaptionSample(&canvas.dc, rc, f, "Aa", 36);
    // The 1-pixel margin is left alone; inside, the background and the text.
    EXPECT_EQ(canvas.At(0, 0), kGreen);
    EXPECT_EQ(canvas.At(119, 89), kGreen);
    COLORREF ground = c.background ? kBlue : (::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_EQ(canvas.At(1, 1), ground);
    int text = 0;
    for (int y = 1; y < 89; ++y)
      for (int x = 1; x < 119; ++x) text += canvas.At(x, y) == kPurple;
    EXPECT_GT(text, 30);
  }
}

}  // namespace

// A photo object brought up to date with the file the database names: the
// size comes from the file itself for a drawing, and a file that cannot be
// read leaves the object as it was.
TEST(CardBinding, PhotoFollowsTheSizeOfItsFile) {
  StateGuard guard;
  CCardObject card(0, 1, 1);
  CPictureObject* p = new CPictureObject(0);
  p->m_pos.SetRect(0.5, 0.5, 2.5, 2.5);
  p->m_trim = CTrimSize(10, 0, 0, 0);
  p->m_rotation = 900;
  p->m_imageWidth = 100;
  p->m_imageHeight = 100;
  p->m_path = "old.jpg";
  p->m_bounds.SetRect(0, 0, card.GetSize().cx, card.GetSize().cy);
  card.AddObject(p);
  const CInchRect vis = p->GetRect();

  card.UpdatePhotoFile(p, Scratch("missing.jpg").c_str(), TRUE);
  EXPECT_EQ(std::string((LPCSTR)p->m_path), "old.jpg");
  EXPECT_EQ(p->m_imageWidth, 100);
  EXPECT_EQ(p->m_rotation, 900);

  std::vector<BYTE> wide = MakeDib(80, 40, [](int, int) { return kRed; });
  std::string path = WriteJpeg("drawing.jpg", wide);
  card.UpdatePhotoFile(p, path.c_str(), TRUE);
  EXPECT_EQ(std::string((LPCSTR)p->m_path), path);
  EXPECT_EQ(p->m_imageWidth, 80);
  EXPECT_EQ(p->m_imageHeight, 40);
  EXPECT_EQ(p->m_rotation, 0);
  EXPECT_TRUE(p->m_trim.IsEmpty());
  EXPECT_NEAR(p->m_pos.Width(), vis.Width(), 1e-9);
  EXPECT_NEAR(p->m_pos.Height(), vis.Width() / 2, 1e-9);
  EXPECT_NEAR(p->m_pos.left, vis.left, 1e-9);
  EXPECT_NEAR(p->m_pos.top, vis.top, 1e-9);

  // The same size again: the place stays.
  const CInchRect before = p->m_pos;
  card.UpdatePhotoFile(p, path.c_str(), TRUE);
  EXPECT_NEAR(p->m_pos.left, before.left, 1e-9);
  EXPECT_NEAR(p->m_pos.Width(), before.Width(), 1e-9);
}

// A face counts as double-byte only when the installed fonts offer it in a
// double-byte set: a name that merely looks Japanese is not enough.
TEST(TextFaces, DoubleByteFacesComeFromTheInstalledFonts) {
  struct Case {
    const char* face;
    BOOL dbcs;
    const char* vertical;
  } cases[] = {{"IPAGothic", TRUE, "@IPAGothic"},
               {"@IPAGothic", TRUE, "@IPAGothic"},
               {"ＩＰＡ架空体", FALSE, "ＩＰＡ架空体"},
               {"IPA Nonexistent", FALSE, "IPA Nonexistent"},
               {"DejaVu Sans Mono", FALSE, "DejaVu Sans Mono"},
               {"", FALSE, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsDbcsFace(nullptr, c.face), c.dbcs) << c.face;
    EXPECT_EQ(MakeVerticalFaceName(nullptr, c.face), c.vertical) << c.face;
  }
}

// Lines that would start below the text's rectangle are not drawn.
TEST(TextDrawing, LinesStopAtTheBottomOfTheRectangle) {
  Canvas c(200, 200);
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, 10);
  strcpy(f.faceName, "IPAGothic");
  f.textColor = kBlack;
  CString text;
  for (int i = 0; i < 10; ++i) text += "MMMM\r\n";
  DrawCaptionText(&c.dc, text, CRect(0, 0, 200, 40), f, 96.0);
  int inked = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) inked += c.At(x, y) != kWhite;
  EXPECT_GT(inked, 0);
  for (int y = 70; y < 200; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(c.At(x, y), kWhite) << x << "," << y;
}

namespace {

// The box around the pixels of one colour; empty when there are none.
CRect InkBox(Canvas& c, int w, int h, COLORREF color) {
  CRect box(w, h, -1, -1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (c.At(x, y) == color) {
        box.left = std::min(box.left, (LONG)x);
        box.top = std::min(box.top, (LONG)y);
        box.right = std::max(box.right, (LONG)x + 1);
        box.bottom = std::max(box.bottom, (LONG)y + 1);
      }
  return box.right < 0 ? CRect() : box;
}

CAPTIONFORMAT GothicFormat(int size) {
  CAPTIONFORMAT f;
  memset(&f, 0, sizeof f);
  InitCaptionFormat(&f, size);
  strcpy(f.faceName, "IPAGothic");
  f.textColor = kBlack;
  f.wordWrap = 0;
  return f;
}

}  // namespace

// The outline surrounds every stroke with a solid band as wide as the edge:
// beside a thin upright stroke no gap of background is left between the
// stroke and the band's outer edge.
TEST(TextDrawing, OutlineIsASolidBandAroundTheStrokes) {
  const int W = 160, H = 160;
  Canvas c(W, H);
  CAPTIONFORMAT f = GothicFormat(36);
  f.decoration = 2;
  f.outlineWidth = 20;  // about ten pixels at 96 dots per inch
  f.outlineColor = kRed;
  DrawCaptionText(&c.dc, "l", CRect(20, 10, 150, 150), f, 96.0);
  CRect ink = InkBox(c, W, H, kBlack);
  ASSERT_FALSE(ink.IsRectEmpty());
  // The stem of the letter on its middle row.
  const int y = (ink.top + ink.bottom) / 2;
  int stemLeft = -1, stemRight = -1;
  for (int x = 0; x < W; ++x)
    if (c.At(x, y) == kBlack) {
      if (stemLeft < 0) stemLeft = x;
      stemRight = x;
    }
  ASSERT_LT(stemRight - stemLeft, 7) << "the test needs a stem thinner than the edge";
  int first = -1, last = -1;
  for (int x = 0; x < W; ++x)
    if (c.At(x, y) != kWhite) {
      if (first < 0) first = x;
      last = x;
    }
  EXPECT_GE(stemLeft - first, 8);
  EXPECT_GE(last - stemRight, 8);
  for (int x = first; x <= last; ++x) EXPECT_NE(c.At(x, y), kWhite) << "gap at " << x;
}

// Vertical writing turns the font a quarter: double-byte characters stand
// upright, half-width ones lie on their side, and lines run from the right.
TEST(TextDrawing, VerticalLinesTurnHalfWidthCharactersAndStandFullWidthOnes) {
  const int W = 200, H = 200;
  CAPTIONFORMAT f = GothicFormat(48);
  f.horizontal = 0;
  struct Case {
    const char* text;
    bool wide;  // the ink is wider than tall
  } cases[] = {{u8"一", true}, {"-", false}, {"=", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Canvas c(W, H);
    DrawCaptionText(&c.dc, CString(win::FromUtf8(k.text).c_str()), CRect(0, 0, W, H), f, 96.0);
    CRect ink = InkBox(c, W, H, kBlack);
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_EQ(ink.Width() > ink.Height(), k.wide) << ink.Width() << "x" << ink.Height();
    // The first line is the rightmost column.
    EXPECT_GT(ink.left, W / 2);
  }
  Canvas c(W, H);
  f.textColor = kBlack;
  DrawCaptionText(&c.dc, CString(win::FromUtf8(u8"一\r\n一").c_str()), CRect(0, 0, W, H), f, 96.0);
  CRect first = InkBox(c, W, H, kBlack);
  EXPECT_LT(first.left, W / 2) << "the second line stands left of the first";
}

// The spacing sample draws the line, then the same line again in red one
// line further up with the gap between them outlined.
TEST(PropertySamples, SpacingSampleRepeatsTheLineInRedAboveIt) {
  const int W = 200, H = 160;
  Canvas c(W, H, kGreen);
  CAPTIONFORMAT f = GothicFormat(12);
  const COLORREF kPurple = RGB(128, 0, 128);
  f.textColor = kPurple;
  f.background = 1;
  f.backColor = kWhite;
  f.lineSpacing = 50;
  int lineH = DrawSpacingSample(&c.dc, CRect(0, 0, W, H), f, "MM", 30);
  EXPECT_GE(lineH, 30);
  CRect text = InkBox(c, W, H, kPurple), red = InkBox(c, W, H, kRed);
  ASSERT_FALSE(text.IsRectEmpty());
  ASSERT_FALSE(red.IsRectEmpty());
  EXPECT_GE(text.top, H / 2) << "the line starts at half the height";
  EXPECT_LT(red.top, H / 2 - lineH) << "the red copy lies a line and its gap above";
  EXPECT_LT(red.top, text.top);
}

// A resize drag's feedback is the frame where the object will land (its
// dragged edge on the grid), and each step erases the frame before it.
TEST(DragFeedback, ResizeFrameShowsTheSnappedEdgeAndEachStepErasesTheLast) {
  StateGuard guard;
  GetAlbumState().displayDpi = 96.0;
  GetAlbumState().gridOn = TRUE;
  GetAlbumState().gridXmm = GetAlbumState().gridYmm = 5.0;
  const int W = 400, H = 400;
  Canvas c(W, H);
  CDrawObject box(0);
  box.m_pos.SetRect(0.5, 0.5, 1.5, 1.0);
  box.m_bounds.SetRect(0, 0, 4, 4);
  CDCTextMetrics m;
  auto rightColumn = [&] {
    int right = -1;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (c.At(x, y) != kWhite) right = std::max(right, x);
    return right;
  };
  // 1.85 inches (47 mm) lands on the 45 mm line, 2.1 (53 mm) on the 55 mm
  // one; the frame's dots end within two pixels of the edge.
  box.TrackResize(&c.dc, m, CInchPoint(0.35, 0), 32, 0, TRUE);
  EXPECT_NEAR(box.m_pos.right, 1.85, 1e-9) << "the object follows the mouse; the frame shows the landing";
  const int first = rightColumn();
  EXPECT_NEAR(first, 45 / 25.4 * 96, 2.5);
  box.TrackResize(&c.dc, m, CInchPoint(0.25, 0), 32, 0, FALSE);
  EXPECT_NEAR(rightColumn(), 55 / 25.4 * 96, 2.5);
  for (int y = 56; y < 90; ++y) EXPECT_EQ(c.At(first, y), kWhite) << "the first frame is erased at row " << y;
}

// The shadow moves by its angle with y upwards: the usual -45 degrees casts
// it to the lower right, 135 degrees to the upper left.
TEST(TextDrawing, ShadowFollowsItsAngle) {
  const int W = 160, H = 120;
  struct Case {
    int angle;
    bool right, below;
  } cases[] = {{-45, true, true}, {135, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.angle);
    Canvas c(W, H);
    CAPTIONFORMAT f = GothicFormat(36);
    f.decoration = 1;
    f.shadowDistance = 20;
    f.shadowAngle = k.angle;
    f.shadowColor = kRed;
    f.alignment = 1;
    DrawCaptionText(&c.dc, CString(win::FromUtf8(u8"■").c_str()), CRect(20, 20, 140, 100), f, 96.0);
    CRect text = InkBox(c, W, H, kBlack), shadow = InkBox(c, W, H, kRed);
    ASSERT_FALSE(text.IsRectEmpty());
    ASSERT_FALSE(shadow.IsRectEmpty());
    EXPECT_EQ(shadow.right > text.right, k.right);
    EXPECT_EQ(shadow.bottom > text.bottom, k.below);
  }
}
