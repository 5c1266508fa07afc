// Packed DIB measuring, the container, the pixel transforms and the streams.
#include <imgdib.h>
#include <imgstream.h>

#include <cstring>

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// Only the header is filled in; no colour table or pixels follow it. The measuring functions
// therefore have to work from these fields alone.
BITMAPINFOHEADER Header(LONG w, LONG h, int bits, DWORD comp = 0, DWORD used = 0, DWORD sizeImage = 0) {
  BITMAPINFOHEADER b;
  std::memset(&b, 0, sizeof b);
  b.biSize = 40;
  b.biWidth = w;
  b.biHeight = h;
  b.biPlanes = 1;
  b.biBitCount = (WORD)bits;
  b.biCompression = comp;
  b.biClrUsed = used;
  b.biSizeImage = sizeImage;
  return b;
}

// RGB() keeps red in the lowest byte while the pixel functions keep blue there, so the two outer
// bytes are swapped. RGB(255, 128, 1) becomes 0xFF8001.
DWORD Px(COLORREF c) { return GetBValue(c) | GetGValue(c) << 8 | (DWORD)GetRValue(c) << 16; }
}

TEST(PackedDib, MeasuresHeadersByTheSizeRules) {
  struct Case {
    BITMAPINFOHEADER h;
    DWORD stride, palette, offset, image;
  } cases[] = {
      {Header(1, 1, 1), 4, 8, 48, 4},
      {Header(3, 2, 24), 12, 0, 40, 24},
      {Header(5, 3, 8), 8, 1024, 1064, 24},
      {Header(5, 3, 8, 0, 17), 8, 68, 108, 24},
      {Header(4, 4, 16, BI_BITFIELDS), 8, 0, 52, 32},
      {Header(10, 2, 8, BI_RLE8, 0, 0), 12, 1024, 1064, 24},
      {Header(10, 2, 8, BI_RLE8, 0, 7), 12, 1024, 1064, 7},
      {Header(10, 2, 8, 0, 0, 7), 12, 1024, 1064, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h.biWidth << "x" << c.h.biHeight << "x" << c.h.biBitCount);
    // Rows are padded to whole four-byte units: 3 pixels of 24 bits take 9 bytes and give 12, and
    // a single 1-bit pixel still takes 4.
    EXPECT_EQ(c.stride, DibStride(&c.h));
    // Each colour takes four bytes. A used count of zero means the full table, 256 * 4 = 1024 at 8
    // bits, and a count of 17 gives 68.
    EXPECT_EQ(c.palette, DibPaletteSize(&c.h));
    // The three colour masks of a BI_BITFIELDS picture count towards the pixel offset but not the
    // palette, hence 40 + 12 = 52 beside a palette of 0.
    EXPECT_EQ(c.offset, DibHeaderSize(&c.h));
    // The stored image size counts only for compressed pictures. With 7 in the header the RLE8
    // case gives 7, but the uncompressed one gives stride times height, 12 * 2 = 24; RLE8 with a
    // stored size of zero falls back to the same product.
    EXPECT_EQ(c.image, DibSizeImage(&c.h));
    EXPECT_EQ(c.offset + c.image, DibTotalSize(&c.h));
  }
}

TEST(PackedDib, PixelsAreAddressedFromTheTopRow) {
  for (int bits : {1, 4, 8, 24}) {
    DibCon con;
    ASSERT_TRUE(con.Create(9, 3, bits, 0));
    DWORD v = bits == 1 ? 1 : bits == 4 ? 0xA : bits == 8 ? 0xC3 : 0x123456;
    // Column 8 is the first pixel past a byte boundary at 1 bit per pixel, so a mistake in the
    // byte step shows up there.
    DibSetPixel(con.m_pDib, con.m_pBits, 8, 0, v);
    // The pixel was written through the bits pointer and is read back with null, so both ways of
    // addressing must reach the same place.
    EXPECT_EQ(v, DibGetPixel(con.m_pDib, nullptr, 8, 0)) << bits;
    EXPECT_EQ(0u, DibGetPixel(con.m_pDib, nullptr, 7, 0)) << bits;
    // The top row is the last row in memory.
    const BYTE* top = con.m_pBits + 2 * DibStride(con.m_pDib);
    // Pixel 8 starts at bit 8 * bits of its row, which is byte 1, 4, 8 or 24 for the four depths.
    EXPECT_NE(0, top[bits == 24 ? 24 : (8 * bits) / 8]) << bits;
  }
}

TEST(PackedDib, ReallocKeepsTheLeadingBytesAndCompareIsUnsigned) {
  BYTE* p = static_cast<BYTE*>(DibAlloc(16));
  ASSERT_NE(nullptr, p);
  for (int i = 0; i < 16; ++i) p[i] = (BYTE)i;
  // The block may move, so only q is used and freed from here on.
  BYTE* q = static_cast<BYTE*>(DibRealloc(p, 4));
  ASSERT_NE(nullptr, q);
  EXPECT_EQ(3, q[3]);
  EXPECT_EQ(1, DibFree(q));
  EXPECT_EQ(0, DibFree(nullptr));
  EXPECT_EQ(0, DibMemCompare("ab", "ab", 2));
  EXPECT_EQ(1, DibMemCompare("ab", "aa", 2));
  // As signed chars 0xFF would be -1 and compare below 1, turning the sign round.
  EXPECT_GT(DibMemCompare("\xff", "\x01", 1), 0);
}

TEST(DibContainer, CreateStoresTheColourCountOnlyWhenItIsPartial) {
  DibCon con;
  ASSERT_TRUE(con.Create(4, 4, 8, 256));
  // 256 is the full table at 8 bits and is stored as zero, yet the pixels still start after all
  // 1024 bytes of it. The partial count of 20 below leaves room for just 80.
  EXPECT_EQ(0u, con.m_pDib->biClrUsed);
  EXPECT_EQ((BYTE*)con.m_pDib + 40 + 1024, con.m_pBits);
  ASSERT_TRUE(con.Create(4, 4, 8, 20));
  EXPECT_EQ(20u, con.m_pDib->biClrUsed);
  EXPECT_EQ((BYTE*)con.m_pDib + 40 + 80, con.m_pBits);
}

TEST(DibContainer, ConvertsPalettedPicturesThroughTheirColourTable) {
  DibCon con;
  ASSERT_TRUE(con.Create(3, 2, 4, 0));
  // The colour table starts right behind the header. The pointer is of no use after ConvertTo24,
  // since the 24-bit picture holds its colours in the pixels.
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(con.m_pDib + 1);
  pal[5] = RGBQUAD{10, 20, 30, 0};
  DibSetPixel(con.m_pDib, con.m_pBits, 2, 1, 5);
  ASSERT_TRUE(con.ConvertTo24());
  EXPECT_EQ(24, con.m_pDib->biBitCount);
  EXPECT_EQ(10u | 20u << 8 | 30u << 16, DibGetPixel(con.m_pDib, con.m_pBits, 2, 1));
}

TEST(Transforms, RotationMovesCornersAndReducesTheTurnCount) {
  DibCon src;
  ASSERT_TRUE(src.Create(3, 2, 24, 0));
  FillPattern(src);
  struct Case {
    int turns, mirror;
    LONG w, h;
    int sx, sy, tx, ty;  // source pixel (sx, sy) lands on (tx, ty)
  } cases[] = {
      {1, 0, 2, 3, 0, 0, 1, 0},  // top-left becomes top-right
      {5, 0, 2, 3, 0, 0, 1, 0},
      {2, 0, 3, 2, 0, 0, 2, 1},
      {3, 0, 2, 3, 0, 0, 0, 2},
      {-1, 0, 3, 2, 0, 0, 0, 0},  // negative remainders leave the picture as it is
      {0, 1, 3, 2, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "turns " << c.turns << " mirror " << c.mirror);
    DibCon con;
    // Each case starts from a fresh copy of the source, because Rotate changes the container in
    // place and turns would otherwise add up.
    ASSERT_TRUE(con.SetDib(reinterpret_cast<BITMAPINFO*>(src.m_pDib), src.m_pBits));
    // The count is taken modulo four, so 5 acts as 1. In C++ the remainder of -1 is -1, which
    // matches none of the turns.
    ASSERT_TRUE(con.Rotate(c.turns, c.mirror));
    EXPECT_EQ(c.w, con.m_pDib->biWidth);
    EXPECT_EQ(c.h, con.m_pDib->biHeight);
    EXPECT_EQ(Px(Pattern(c.sx, c.sy)), DibGetPixel(con.m_pDib, con.m_pBits, c.tx, c.ty));
  }
}

TEST(Transforms, SmoothResizeAveragesWhenReducingAndInterpolatesWhenEnlarging) {
  DibCon src;
  ASSERT_TRUE(src.Create(4, 2, 24, 0));
  FillPattern(src);
  DibCon half;
  ASSERT_TRUE(half.Create(2, 1, 24, 0));
  ASSERT_TRUE(DibResizeSmooth(src.m_pDib, src.m_pBits, half.m_pDib, half.m_pBits, nullptr, nullptr));
  // Halving 4 by 2 makes each target pixel the mean of a 2 by 2 cell. Target column 1 covers
  // source columns 2 and 3 in both rows, and each colour byte is averaged on its own with the
  // fraction dropped.
  for (int c = 0; c < 3; ++c) {
    int sum = 0;
    for (int y = 0; y < 2; ++y)
      for (int x = 2; x < 4; ++x) sum += (DibGetPixel(src.m_pDib, src.m_pBits, x, y) >> (8 * c)) & 0xFF;
    EXPECT_EQ(sum / 4, (int)((DibGetPixel(half.m_pDib, half.m_pBits, 1, 0) >> (8 * c)) & 0xFF));
  }
  DibCon big;
  ASSERT_TRUE(big.Create(8, 2, 24, 0));
  ASSERT_TRUE(DibResizeSmooth(src.m_pDib, src.m_pBits, big.m_pDib, big.m_pBits, nullptr, nullptr));
  EXPECT_EQ(DibGetPixel(src.m_pDib, src.m_pBits, 0, 0), DibGetPixel(big.m_pDib, big.m_pBits, 0, 0));
  // A paletted target is refused.
  DibCon pal;
  ASSERT_TRUE(pal.Create(2, 1, 8, 0));
  EXPECT_EQ(0, DibResizeSmooth(src.m_pDib, src.m_pBits, pal.m_pDib, pal.m_pBits, nullptr, nullptr));
}

// Reduction is the integer mean of each target pixel's source cell, at any
// ratio and inside a source rectangle.
TEST(Transforms, SmoothReductionIsTheMeanOfEachCell) {
  struct Case {
    int sw, sh, tw, th;
    RECT src;
  } cases[] = {{640, 480, 476, 357, {0, 0, 639, 479}}, {7, 5, 3, 2, {0, 0, 6, 4}}, {100, 3, 9, 1, {0, 0, 99, 2}},
               {50, 40, 7, 6, {5, 3, 44, 30}},       {9, 9, 9, 9, {0, 0, 8, 8}}};
  for (const Case& c : cases) {
    DibCon src, out;
    ASSERT_TRUE(src.Create(c.sw, c.sh, 24, 0));
    for (int y = 0; y < c.sh; ++y)
      for (int x = 0; x < c.sw; ++x)
        DibSetPixel(src.m_pDib, src.m_pBits, x, y, RGB((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ (y * 5)) & 255));
    ASSERT_TRUE(out.Create(c.tw, c.th, 24, 0));
    ASSERT_TRUE(DibResizeSmooth(src.m_pDib, src.m_pBits, out.m_pDib, out.m_pBits, &c.src, nullptr));
    // The rectangle's right and bottom edges belong to it, so 0 to 639 is 640 wide and the one is
    // added back.
    long long w = c.src.right - c.src.left + 1, h = c.src.bottom - c.src.top + 1;
    int wrong = 0;
    for (int ty = 0; ty < c.th; ++ty)
      for (int tx = 0; tx < c.tw; ++tx) {
        // Each cell ends where the next begins, so no source pixel is skipped or counted twice.
        // Reducing 7 columns to 3 gives the ranges 0-2, 2-4 and 4-7, end excluded. No case
        // enlarges, so every cell holds a pixel and n is never zero.
        long long x0 = c.src.left + tx * w / c.tw, x1 = c.src.left + (tx + 1) * w / c.tw;
        long long y0 = c.src.top + ty * h / c.th, y1 = c.src.top + (ty + 1) * h / c.th;
        unsigned sum[3] = {0, 0, 0}, n = 0;
        for (long long y = y0; y < y1; ++y)
          for (long long x = x0; x < x1; ++x, ++n) {
            // Which byte is called red does not matter here, because the sums are packed again in
            // the same order.
            COLORREF p = DibGetPixel(src.m_pDib, src.m_pBits, (int)x, (int)y);
            sum[0] += GetRValue(p), sum[1] += GetGValue(p), sum[2] += GetBValue(p);
          }
        COLORREF want = RGB(sum[0] / n, sum[1] / n, sum[2] / n);
        // Mismatches are counted rather than reported singly; the first case alone has 476 * 357 =
        // 169,932 target pixels.
        if (DibGetPixel(out.m_pDib, out.m_pBits, tx, ty) != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th;
  }
}

// A reduction by thousands: a cell's sums pass 32 bits and still give the
// picture's own colour.
TEST(Transforms, SmoothReductionOfAHugeCellKeepsItsColour) {
  DibCon src;
  ASSERT_TRUE(src.Create(4200, 4100, 24, 0));
  ASSERT_TRUE(src.FillColor(Px(RGB(255, 128, 1))));
  // For the single pixel the 255 channel sums to 4200 * 4100 * 255 = 4,391,100,000, past the
  // unsigned 32-bit limit. Each of the two pixels sums to 2,195,550,000, which fits unsigned but
  // not signed 32 bits.
  for (SIZE size : {SIZE{1, 1}, SIZE{2, 1}}) {
    DibCon out;
    ASSERT_TRUE(out.Create(size.cx, size.cy, 24, 0));
    ASSERT_TRUE(DibResizeSmooth(src.m_pDib, src.m_pBits, out.m_pDib, out.m_pBits, nullptr, nullptr));
    for (int x = 0; x < size.cx; ++x) EXPECT_EQ(Px(RGB(255, 128, 1)), DibGetPixel(out.m_pDib, out.m_pBits, x, 0));
  }
}

TEST(Transforms, NearestResizeKeepsTheEdgesOfTheSourceRectangle) {
  DibCon src;
  ASSERT_TRUE(src.Create(5, 5, 24, 0));
  FillPattern(src);
  DibCon out;
  ASSERT_TRUE(out.Create(1, 3, 24, 0));
  // Edges are included, so this is a 3 by 3 area: the three target rows read source rows 1, 2 and
  // 3, and the single target column reads column 1. A scale that divided by the target width less
  // one would divide by zero here.
  RECT r = {1, 1, 3, 3};
  ASSERT_TRUE(DibResizeNearest(src.m_pDib, src.m_pBits, out.m_pDib, out.m_pBits, &r, nullptr));
  EXPECT_EQ(Px(Pattern(1, 1)), DibGetPixel(out.m_pDib, out.m_pBits, 0, 0));
  EXPECT_EQ(Px(Pattern(1, 3)), DibGetPixel(out.m_pDib, out.m_pBits, 0, 2));
}

TEST(Transforms, ColourOperationsFollowTheirFormulas) {
  DibCon src;
  ASSERT_TRUE(src.Create(3, 3, 24, 0));
  FillPattern(src);
  DibCon same;
  ASSERT_TRUE(same.Create(3, 3, 24, 0));
  // At strength zero each operation must copy its source exactly, without any rounding drift.
  ASSERT_TRUE(same.BrightnessContrast(&src, 0, 0));
  EXPECT_EQ(0, MaxDiff(src.m_pDib, src.m_pBits, same.m_pDib, same.m_pBits));
  ASSERT_TRUE(same.Blur(&src, 0));
  EXPECT_EQ(0, MaxDiff(src.m_pDib, src.m_pBits, same.m_pDib, same.m_pBits));
  ASSERT_TRUE(same.Sharpen(&src, 0));
  EXPECT_EQ(0, MaxDiff(src.m_pDib, src.m_pBits, same.m_pDib, same.m_pBits));

  DibCon red;
  ASSERT_TRUE(red.Create(1, 1, 24, 0));
  ASSERT_TRUE(red.FillColor(Px(RGB(255, 0, 0))));  // colour values are blue-green-red
  // Half a turn of the hue takes red to its complement, cyan. The container is both source and
  // target.
  ASSERT_TRUE(red.HueSaturationLightness(0, 180, 0));
  EXPECT_EQ(Px(RGB(0, 255, 255)), DibGetPixel(red.m_pDib, red.m_pBits, 0, 0));

  // Blur size 1 averages the pixel and its four neighbours.
  DibCon dot, blurred;
  ASSERT_TRUE(dot.Create(3, 3, 24, 0));
  DibSetPixel(dot.m_pDib, dot.m_pBits, 1, 1, 0xFAFAFA);
  ASSERT_TRUE(blurred.Create(3, 3, 24, 0));
  ASSERT_TRUE(blurred.Blur(&dot, 1));
  // The centre is 0xFA = 250 and its four neighbours are 0, so the mean is 250 / 5 = 50 = 0x32 in
  // each channel.
  EXPECT_EQ(0x323232u, DibGetPixel(blurred.m_pDib, blurred.m_pBits, 1, 1));
}

TEST(Streams, MemoryStreamGrowsInKilobyteSteps) {
  CImgMemStream* m = MemStreamCreate(nullptr, 0);
  ASSERT_NE(nullptr, m);
  std::vector<BYTE> block(4096, 7);
  EXPECT_EQ(4096, StreamWrite(m, block.data(), 4096));
  // The capacity goes to the next kilobyte step above the length even when the length is already a
  // whole step: 4096 gives 5120, and 8192 gives 9216 below.
  EXPECT_EQ(5120, m->m_nCapacity);
  EXPECT_EQ(4096, StreamWrite(m, block.data(), 4096));
  EXPECT_EQ(8192, m->m_nLength);
  EXPECT_EQ(9216, m->m_nCapacity);
  BYTE b;
  EXPECT_EQ(0, StreamRead(m, &b, 1));  // at the end
  // Origins are 0, 1 and 2 as in fseek, so 3 is refused with -1.
  EXPECT_EQ(-1, StreamSeek(m, 0, 3));
  EXPECT_EQ(8192, StreamSize(m));
  // A seek outside the buffer must not let reads or writes touch memory.
  StreamSeek(m, -50, 0);
  EXPECT_LE(StreamRead(m, &b, 1), 0);
  EXPECT_LE(StreamWrite(m, &b, 1), 0);
  StreamClose(m);
  CImgMemStream empty;
  // A stream that was never given a buffer reports an error, unlike the 0 of a read at the end.
  EXPECT_EQ(-1, empty.Read(&b, 1));
}

TEST(Streams, FileStreamSizeLeavesThePositionAndReadAllReportsTheRequest) {
  std::string path = TempPath("hundred.bin");
  WriteBytes(path, std::vector<uint8_t>(100, 1));
  CImgStream* s = StreamOpenRead(path.c_str());
  ASSERT_NE(nullptr, s);
  StreamSeek(s, 10, 0);
  // Measuring must put the position back, so it is still 10 afterwards.
  EXPECT_EQ(100, StreamSize(s));
  EXPECT_EQ(10, s->Tell());
  std::vector<BYTE> buf(4096);
  // Only 90 bytes remain, yet the full request of 4096 is reported. A caller cannot learn from
  // this result how much of the buffer was filled; only a read that starts at the end returns 0.
  EXPECT_EQ(4096, StreamReadAll(s, buf.data(), 4096));
  EXPECT_EQ(0, StreamReadAll(s, buf.data(), 4096));
  EXPECT_EQ(-1, StreamSeek(s, 0, 3));
  // A failed write of a stream opened for reading counts nothing.
  EXPECT_EQ(0, StreamWrite(s, buf.data(), 10));
  StreamClose(s);
  EXPECT_EQ(nullptr, StreamOpenRead(TempPath("missing.bin").c_str()));
}
