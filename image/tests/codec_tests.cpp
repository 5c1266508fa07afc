// Reading and writing of BMP, GIF, JPEG and TIFF files, compared pixel by
// pixel, and refusal of malformed files.
#include <imgcodec.h>
#include <imgdib.h>
#include <imgfile.h>
#include <imgstream.h>

#include <DxfBitmap.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include "fixtures.h"

#include <gtest/gtest.h>

namespace {
// A paletted picture whose pixel values follow (x + 2y) modulo the colour count.
void FillIndexed(DibCon& con) {
  int bits = con.m_pDib->biBitCount;
  int n = 1 << bits;
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>(con.m_pDib + 1);
  for (int i = 0; i < n; ++i) pal[i] = RGBQUAD{(BYTE)(i * 7), (BYTE)(255 - i), (BYTE)(i * 3), 0};
  for (int y = 0; y < con.m_pDib->biHeight; ++y)
    for (int x = 0; x < con.m_pDib->biWidth; ++x) DibSetPixel(con.m_pDib, con.m_pBits, x, y, (DWORD)((x + 2 * y) % n));
}

bool SamePixels(DibCon& a, DibCon& b) {
  if (a.m_pDib->biWidth != b.m_pDib->biWidth || a.m_pDib->biHeight != b.m_pDib->biHeight) return false;
  return std::memcmp(a.m_pBits, b.m_pBits, DibImageBytes(a.m_pDib->biWidth, a.m_pDib->biHeight, a.m_pDib->biBitCount)) == 0;
}

std::vector<uint8_t> BmpFile(int bits, DWORD compression, LONG w, LONG h, const std::vector<uint8_t>& pixels) {
  DWORD table = bits < 24 ? (1u << bits) * 4 : 0;
  std::vector<uint8_t> f(54 + table);
  BITMAPFILEHEADER fh = {};
  fh.bfType = 'B' | ('M' << 8);
  fh.bfOffBits = 54 + table;
  fh.bfSize = (DWORD)(54 + table + pixels.size());
  BITMAPINFOHEADER ih = {};
  ih.biSize = 40;
  ih.biWidth = w;
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = (WORD)bits;
  ih.biCompression = compression;
  std::memcpy(f.data(), &fh, 14);
  std::memcpy(f.data() + 14, &ih, 40);
  for (DWORD i = 0; i < table / 4; ++i) f[54 + i * 4] = (uint8_t)i;
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}
}

TEST(BmpFiles, RoundTripAtEveryDepth) {
  for (int bits : {1, 4, 8, 24}) {
    SCOPED_TRACE(bits);
    DibCon src;
    ASSERT_TRUE(src.Create(13, 7, bits, 0));
    if (bits == 24) {
      FillPattern(src);
    } else {
      FillIndexed(src);
    }
    std::string path = TempPath("rt" + std::to_string(bits) + ".bmp");
    ASSERT_TRUE(src.SaveBmp(path.c_str()));
    DibCon back;
    ASSERT_TRUE(back.LoadBmp(path.c_str()));
    EXPECT_EQ(bits, back.m_pDib->biBitCount);
    EXPECT_TRUE(SamePixels(src, back));
    if (bits < 24) {
      EXPECT_EQ(0, std::memcmp(src.m_pDib + 1, back.m_pDib + 1, (1u << bits) * 4));
    }
  }
  // A 4-bit picture with a full table has its pixels at 54 + 64.
  auto bytes = ReadBytes(TempPath("rt4.bmp"));
  EXPECT_EQ(118u, bytes[10] | bytes[11] << 8);
}

TEST(BmpFiles, RunLengthDataIsDecodedAndClipped) {
  // RLE8, 4 x 2: bottom row a run of 6 (two pixels beyond the width are
  // dropped), then an absolute run of 3 on the top row, then the end.
  std::vector<uint8_t> rle8 = {6, 9, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
  std::string path = TempPath("rle8.bmp");
  WriteBytes(path, BmpFile(8, BI_RLE8, 4, 2, rle8));
  DibCon con;
  ASSERT_TRUE(con.LoadBmp(path.c_str()));
  EXPECT_EQ(0u, con.m_pDib->biCompression);
  EXPECT_EQ(9u, DibGetPixel(con.m_pDib, con.m_pBits, 3, 1));
  EXPECT_EQ(3u, DibGetPixel(con.m_pDib, con.m_pBits, 2, 0));
  EXPECT_EQ(0u, DibGetPixel(con.m_pDib, con.m_pBits, 3, 0));

  // RLE4 alternates the nibbles of a run.
  std::vector<uint8_t> rle4 = {5, 0x12, 0, 1};
  WriteBytes(path = TempPath("rle4.bmp"), BmpFile(4, BI_RLE4, 5, 1, rle4));
  ASSERT_TRUE(con.LoadBmp(path.c_str()));
  for (int x = 0; x < 5; ++x) EXPECT_EQ((x & 1) ? 2u : 1u, DibGetPixel(con.m_pDib, con.m_pBits, x, 0));

  // Data that ends without the end-of-bitmap escape fails.
  WriteBytes(path = TempPath("rle8cut.bmp"), BmpFile(8, BI_RLE8, 4, 2, {6, 9, 0, 0}));
  EXPECT_FALSE(con.LoadBmp(path.c_str()));
}

TEST(BmpFiles, CoreHeaderFilesReadTheirThreeByteColourTable) {
  std::vector<uint8_t> f(14 + 12 + 256 * 3 + 8);
  f[0] = 'B';
  f[1] = 'M';
  f[10] = (uint8_t)((26 + 768) & 0xFF);
  f[11] = (uint8_t)((26 + 768) >> 8);
  f[14] = 12;
  f[18] = 2;   // width 2
  f[20] = 2;   // height 2
  f[22] = 1;
  f[24] = 8;
  f[26 + 5 * 3] = 11;      // entry 5 blue
  f[26 + 5 * 3 + 2] = 33;  // entry 5 red
  f[26 + 768] = 5;          // bottom-left pixel
  std::string path = TempPath("core.bmp");
  WriteBytes(path, f);
  DibCon con;
  ASSERT_TRUE(con.LoadBmp(path.c_str()));
  ASSERT_TRUE(con.ConvertTo24());
  EXPECT_EQ(11u | 33u << 16, DibGetPixel(con.m_pDib, con.m_pBits, 0, 1));
}

TEST(GifFiles, EightBitPicturesRoundTrip) {
  for (auto size : {std::make_pair(1, 1), std::make_pair(37, 11), std::make_pair(300, 200)}) {
    DibCon src;
    ASSERT_TRUE(src.Create(size.first, size.second, 8, 0));
    FillIndexed(src);
    // Enough distinct strings to fill the code table and force a clear.
    for (int y = 0; y < size.second; ++y)
      for (int x = 0; x < size.first; ++x)
        DibSetPixel(src.m_pDib, src.m_pBits, x, y, (DWORD)((x * 7 + y * 13 + (x * y) % 5) & 0xFF));
    std::string path = TempPath("rt.gif");
    ASSERT_TRUE(src.SaveFile(path.c_str(), 0));
    DibCon back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_EQ(8, back.m_pDib->biBitCount);
    EXPECT_TRUE(SamePixels(src, back)) << size.first << "x" << size.second;
  }
  auto bytes = ReadBytes(TempPath("rt.gif"));
  DibCon one;
  ASSERT_TRUE(one.Create(1, 1, 8, 0));
  ASSERT_TRUE(one.SaveFile(TempPath("one.gif").c_str(), 0));
  bytes = ReadBytes(TempPath("one.gif"));
  const uint8_t head[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0xF7, 0, 0};
  ASSERT_GE(bytes.size(), sizeof head);
  EXPECT_EQ(0, std::memcmp(bytes.data(), head, sizeof head));
}

TEST(GifFiles, OnlyEightBitPicturesAreWrittenAndOldFilesAreReplaced) {
  std::string path = TempPath("deep.gif");
  DibCon deep;
  ASSERT_TRUE(deep.Create(4, 4, 24, 0));
  EXPECT_FALSE(deep.SaveFile(path.c_str(), 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
  WriteBytes(path, std::vector<uint8_t>(100000, 0x55));
  DibCon small;
  ASSERT_TRUE(small.Create(2, 2, 8, 0));
  ASSERT_TRUE(small.SaveFile(path.c_str(), 0));
  EXPECT_LT(ReadBytes(path).size(), 2000u);
}

TEST(GifFiles, ReadsInterlacedImagesAfterExtensions) {
  // 1 x 10 picture, 2 colours, a comment extension first, interlaced rows.
  // Codes (min size 2, width 3): clear, then each row's pixel (its row
  // number in stored order modulo 2), then end.
  std::vector<uint8_t> f = {'G', 'I', 'F', '8', '7', 'a', 1, 0, 10, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  f.insert(f.end(), {'!', 0xFE, 2, 'h', 'i', 0});
  f.insert(f.end(), {',', 0, 0, 0, 0, 1, 0, 10, 0, 0x40, 2});
  // Stored rows are picture rows 0,8,4,2,6,1,3,5,7,9: give each the value
  // (picture row % 2) so that reading back must undo the interlace.
  int stored[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
  std::vector<int> codes = {4};
  for (int r : stored) codes.push_back(r % 2);
  codes.push_back(5);
  std::vector<uint8_t> data;
  uint32_t acc = 0;
  int nbits = 0, width = 3, next = 6;
  bool first = true;
  for (int c : codes) {
    acc |= (uint32_t)c << nbits;
    nbits += width;
    while (nbits >= 8) { data.push_back((uint8_t)acc); acc >>= 8; nbits -= 8; }
    if (c != 4 && c != 5) {
      if (!first && next < 4096) ++next;
      first = false;
      if (next >= (1 << width) && width < 12) ++width;
    }
  }
  if (nbits) data.push_back((uint8_t)acc);
  f.push_back((uint8_t)data.size());
  f.insert(f.end(), data.begin(), data.end());
  f.insert(f.end(), {0, ';'});
  std::string path = TempPath("interlaced.gif");
  WriteBytes(path, f);
  DibCon con;
  ASSERT_TRUE(con.LoadFile(path.c_str()));
  EXPECT_EQ(1, con.m_pDib->biBitCount);
  for (int y = 0; y < 10; ++y) EXPECT_EQ((DWORD)(y % 2), DibGetPixel(con.m_pDib, con.m_pBits, 0, y)) << y;
}

namespace {
// JPEG keeps smooth pictures close; sharp chroma edges would blur.
void FillSmooth(DibCon& con) {
  for (int y = 0; y < con.m_pDib->biHeight; ++y)
    for (int x = 0; x < con.m_pDib->biWidth; ++x)
      DibSetPixel(con.m_pDib, con.m_pBits, x, y, (DWORD)(x * 5) | (DWORD)(y * 9) << 8 | (DWORD)(200 - x - y) << 16);
}
}

TEST(JpegFiles, BaselineAndProgressiveFilesDecodeCloseToTheirSource) {
  DibCon src;
  ASSERT_TRUE(src.Create(40, 24, 24, 0));
  FillSmooth(src);
  std::string base = TempPath("base.jpg"), prog = TempPath("prog.jpg");
  ASSERT_TRUE(src.SaveFile(base.c_str(), 95));
  ASSERT_TRUE(DibToProgressiveJpegFile(src.m_pDib, src.m_pBits, prog.c_str(), 95));
  for (const std::string& p : {base, prog}) {
    DibCon back;
    ASSERT_TRUE(back.LoadFile(p.c_str())) << p;
    int d = MaxDiff(src.m_pDib, src.m_pBits, back.m_pDib, back.m_pBits);
    EXPECT_GE(d, 0);
    EXPECT_LT(d, 12) << p;
  }
  // The writer leaves the caller's pixels as they were.
  DibCon again;
  ASSERT_TRUE(again.Create(40, 24, 24, 0));
  FillSmooth(again);
  EXPECT_EQ(0, MaxDiff(src.m_pDib, src.m_pBits, again.m_pDib, again.m_pBits));
  auto bytes = ReadBytes(prog);
  bool sof2 = false;
  for (size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC2) sof2 = true;
  EXPECT_TRUE(sof2);
}

TEST(JpegStreams, GreyJpegGivesAnEightBitDibWithTheGreyRamp) {
  std::string path = TempPath("grey.jpg");
  WriteJpegRaw(path, 9, 5, 1, false);
  void* dib = JpegFileToDib(path.c_str());
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(8, DibBitCount(dib));
  EXPECT_EQ(256u, static_cast<BITMAPINFOHEADER*>(dib)->biClrUsed);
  const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>((BYTE*)dib + 40);
  EXPECT_EQ(200, pal[200].rgbGreen);
  DibFree(dib);
  // Through the file reader the same file is a 24-bit grey picture.
  DibCon con;
  ASSERT_TRUE(con.LoadFile(path.c_str()));
  EXPECT_EQ(24, con.m_pDib->biBitCount);
}

TEST(JpegStreams, EncodeToMemoryAndDecodeBack) {
  DibCon src;
  ASSERT_TRUE(src.Create(3, 5, 24, 0));
  FillPattern(src);
  CImgMemStream mem;
  ASSERT_TRUE(DibToJpegStream(&mem, src.m_pDib, 90));
  EXPECT_EQ(0, mem.m_nCapacity % 1024);
  CImgMemStream* in = MemStreamCreate(mem.m_pBuf, mem.m_nLength);
  void* dib = JpegStreamToDib(in);
  StreamClose(in);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(12u, DibStride(dib));
  EXPECT_LT(MaxDiff(src.m_pDib, src.m_pBits, dib, nullptr), 60);
  DibFree(dib);
  CImgMemStream* empty = MemStreamCreate(nullptr, 0);
  EXPECT_EQ(nullptr, JpegStreamToDib(empty));
  StreamClose(empty);
}

TEST(JpegStreams, ScaledDecodingMapsEveryFactorToAHalvingScale) {
  std::string path = TempPath("big.jpg");
  WriteJpegRaw(path, 800, 600, 3, false, 80);
  // The rounded ratio f of the full size to the target picks the smallest of
  // 1/1, 1/2, 1/4 and 1/8 that is not below 1/f, so the picture is never
  // smaller than asked.
  const int denominator[] = {0, 1, 2, 2, 4, 4, 4, 4, 8, 8, 8};
  for (int f = 1; f <= 10; ++f) {
    SCOPED_TRACE(f);
    void* dib = JpegDecodeScaled(path.c_str(), 800 / f, 600 / f);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(800 / denominator[f], DibWidth(dib));
    EXPECT_EQ(600 / denominator[f], DibHeight(dib));
    DibFree(dib);
  }
  // No target: full size.
  void* dib = JpegDecodeScaled(path.c_str(), 0, 0);
  ASSERT_NE(nullptr, dib);
  EXPECT_EQ(800, DibWidth(dib));
  DibFree(dib);
}

TEST(JpegStreams, RowPaddingIsZeroEvenInReusedMemory) {
  // The decoders write rows into a block that is not cleared first; memory
  // handed back by a previous picture full of junk must not show through the
  // padding at the end of each row.
  struct Case {
    const char* name;
    int comps;
    void* (*decode)(const std::string&);
  } cases[] = {
      {"colour, loader", 3, [](const std::string& p) { return JpegDecodeScaled(p.c_str(), 0, 0); }},
      {"grey, loader", 1, [](const std::string& p) { return JpegDecodeScaled(p.c_str(), 0, 0); }},
      {"colour, stream", 3, [](const std::string& p) { return JpegFileToDib(p.c_str()); }},
      {"grey, stream", 1, [](const std::string& p) { return JpegFileToDib(p.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("pad.jpg");
    WriteJpegRaw(path, 9, 5, c.comps, false);
    void* first = c.decode(path);
    ASSERT_NE(nullptr, first);
    std::memset(first, 0xA5, 40 + DibPaletteSize(first) + (size_t)DibStride(first) * DibHeight(first));
    DibFree(first);
    void* dib = c.decode(path);
    ASSERT_NE(nullptr, dib);
    const BYTE* bits = DibGetBits(dib);
    size_t used = (size_t)DibWidth(dib) * (DibBitCount(dib) / 8);
    ASSERT_LT(used, (size_t)DibStride(dib));
    for (LONG y = 0; y < DibHeight(dib); ++y)
      for (size_t x = used; x < DibStride(dib); ++x) EXPECT_EQ(0, bits[y * DibStride(dib) + x]) << "row " << y;
    DibFree(dib);
  }
}

TEST(TiffFiles, StripsWithEachCompressionReadBack) {
  struct Case {
    const char* name;
    int compression, photometric, bits, rowsPerStrip, expectBits;
  } cases[] = {
      {"lzw.tif", COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 3, 24},
      {"plain.tif", COMPRESSION_NONE, PHOTOMETRIC_RGB, 8, 0, 24},
      {"g3.tif", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 4, 24},
      {"g4.tif", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 0, 1},
      {"grey4.tif", COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 4, 0, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    WriteTiffRaw(path, 21, 9, c.compression, c.photometric, c.bits, c.rowsPerStrip);
    void* dib = TiffLoadDib(path.c_str());
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(c.expectBits, DibBitCount(dib));
    EXPECT_EQ(21, DibWidth(dib));
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 21; ++x) {
        DWORD v = DibGetPixel(dib, nullptr, x, y);
        if (c.photometric == PHOTOMETRIC_RGB) {
          COLORREF p = Pattern(x, y);
          ASSERT_EQ(GetBValue(p) | GetGValue(p) << 8 | (DWORD)GetRValue(p) << 16, v) << x << "," << y;
        } else if (c.bits == 1) {
          bool ink = (x + y) % 3 == 0;  // min-is-white: a set bit is black
          if (c.expectBits == 1) ASSERT_EQ(ink ? 1u : 0u, v);
          else ASSERT_EQ(ink ? 0u : 0xFFFFFFu, v);
        } else {
          DWORD g = (DWORD)((x + y) & 15) * 17;
          ASSERT_EQ(g | g << 8 | g << 16, v);
        }
      }
    if (c.expectBits == 1) {
      const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>((BYTE*)dib + 40);
      EXPECT_EQ(255, pal[0].rgbRed);
      EXPECT_EQ(0, pal[1].rgbRed);
    }
    DibFree(dib);
  }
  EXPECT_TRUE(FileCheck::IsTiffLZW(TempPath("lzw.tif").c_str()));
  EXPECT_TRUE(FileCheck::IsTiffG3(TempPath("g3.tif").c_str()));
  EXPECT_TRUE(FileCheck::IsTiffG4(TempPath("g4.tif").c_str()));
  EXPECT_FALSE(FileCheck::IsTiffG4(TempPath("g3.tif").c_str()));
  std::string renamed = TempPath("g4.dat");
  WriteBytes(renamed, ReadBytes(TempPath("g4.tif")));
  EXPECT_FALSE(FileCheck::IsTiffG4(renamed.c_str()));
}

TEST(MalformedFiles, AreRefusedWithoutReadingBeyondThem) {
  DibCon ok24;
  ASSERT_TRUE(ok24.Create(16, 16, 24, 0));
  FillPattern(ok24);
  ASSERT_TRUE(ok24.SaveFile(TempPath("good.jpg").c_str(), 90));
  ASSERT_TRUE(ok24.SaveBmp(TempPath("good.bmp").c_str()));
  WriteTiffRaw(TempPath("good.tif"), 16, 16, COMPRESSION_LZW, PHOTOMETRIC_RGB, 8, 4);
  auto cut = [](const std::string& from, size_t keep, const std::string& to) {
    auto b = ReadBytes(TempPath(from));
    b.resize(keep);
    WriteBytes(TempPath(to), b);
  };
  auto patch = [](const std::string& from, size_t at, std::vector<uint8_t> bytes, const std::string& to) {
    auto b = ReadBytes(TempPath(from));
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    WriteBytes(TempPath(to), b);
  };
  cut("good.bmp", 30, "short.bmp");
  cut("good.bmp", 200, "cutpixels.bmp");
  patch("good.bmp", 18, {0xFF, 0xFF, 0xFF, 0x7F}, "huge.bmp");
  patch("good.bmp", 28, {7, 0}, "oddbits.bmp");
  patch("good.bmp", 10, {0xFF, 0xFF, 0xFF, 0x0F}, "badoffset.bmp");
  cut("good.jpg", 20, "short.jpg");
  cut("good.tif", 40, "short.tif");
  patch("good.tif", 4, {0xF0, 0xFF, 0xFF, 0x0F}, "badifd.tif");
  WriteBytes(TempPath("trailer.gif"), {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'});
  WriteBytes(TempPath("badcode.gif"), {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ',', 0, 0, 0, 0, 4, 0, 4, 0, 0, 12});
  WriteBytes(TempPath("noend.gif"), {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ',', 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 1, 0x04});
  WriteBytes(TempPath("empty.jpg"), {});
  WriteBytes(TempPath("gif.bmp"), ReadBytes(TempPath("trailer.gif")));
  {
    // A directory that claims 20000 x 20000 pixels and holds none.
    TIFF* t = TIFFOpen(TempPath("claims.tif").c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 20000);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 20000);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFWriteDirectory(t);
    TIFFClose(t);
  }
  for (const char* name : {"short.bmp", "cutpixels.bmp", "huge.bmp", "oddbits.bmp", "badoffset.bmp", "short.jpg",
                           "short.tif", "badifd.tif", "claims.tif", "trailer.gif", "badcode.gif", "noend.gif", "empty.jpg", "gif.bmp"}) {
    SCOPED_TRACE(name);
    CString path(TempPath(name).c_str());
    EXPECT_EQ(nullptr, CFileRead::LoadPicture(path, nullptr, nullptr, nullptr, 1));
    DibCon con;
    EXPECT_FALSE(con.LoadFile(path));
  }
}

namespace {
long ResidentKb() {
  std::ifstream f("/proc/self/statm");
  long size = 0, resident = 0;
  f >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs f in a child process: success when f succeeded there and the child's
// peak memory rose less than limitKb above what the test process held.
::testing::AssertionResult SucceedsWithin(long limitKb, const std::function<bool()>& f) {
  long start = ResidentKb();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(f() ? 0 : 1);
  int status = 0;
  struct rusage ru = {};
  if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return ::testing::AssertionFailure() << "no child";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return ::testing::AssertionFailure() << "failed, status " << status;
  long grown = ru.ru_maxrss - start;
  if (grown >= limitKb) return ::testing::AssertionFailure() << "peak memory rose by " << grown << " KB";
  return ::testing::AssertionSuccess();
}
}

// A PackBits grey TIFF just at the 150-million-pixel limit is read within
// a bound that suits an office computer (the 24-bit picture, three bytes a
// pixel, and little more); one row more is refused as too large, not as
// broken.
TEST(LargePictures, AGreyTiffAtTheLimitReadsWithinItsPictureAndOneRowMoreIsTooLarge) {
  auto write = [](const std::string& path, uint32_t h) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 12000);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    std::vector<uint8_t> row(12000);
    for (uint32_t y = 0; y < h; ++y) {
      std::fill(row.begin(), row.end(), (uint8_t)(y / 50));
      row[y % 12000] = 255;
      if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return false;
    }
    TIFFClose(t);
    return true;
  };
  const std::string atLimit = TempPath("limit.tif"), over = TempPath("over.tif");
  ASSERT_TRUE(write(atLimit, 12500));
  ASSERT_TRUE(write(over, 12501));
  const long pictureKb = 12000L * 12500 * 3 / 1024;
  EXPECT_TRUE(SucceedsWithin(pictureKb + 96 * 1024, [&] {
    CString path(atLimit.c_str());
    void* dib = CFileRead::LoadPicture(path, nullptr, nullptr, nullptr, 1);
    if (!dib) return false;
    const BYTE* bits = DibGetBits(dib);
    const DWORD stride = DibStride(dib);
    // Row 100 from the top: grey 2 with its one white pixel at x = 100.
    const BYTE* r = bits + (size_t)(12500 - 1 - 100) * stride;
    bool ok = DibWidth(dib) == 12000 && DibHeight(dib) == 12500 && DibBitCount(dib) == 24 && r[0] == 2 &&
              r[100 * 3] == 255 && r[101 * 3] == 2;
    DibFree(dib);
    return ok;
  }));
  static std::vector<std::string> shown;
  shown.clear();
  CFileRead::s_messageHook = [](const char* text, int*) { shown.push_back(text); };
  CString path(over.c_str());
  EXPECT_EQ(nullptr, CFileRead::LoadPicture(path));
  CFileRead::s_messageHook = nullptr;
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("指定された写真(" + over + ")は大きすぎるため(12000×12501画素)、読み込めませんでした。", shown[0]);
}

// Tiled, 16-bit, palette and YCbCr TIFFs are read a piece at a time into
// the 24-bit picture: the read stays within the picture and a little more
// (reading it whole first took four bytes a pixel on top), and the pixels
// land in their place. Row y of each is grey y / 12, with one white pixel
// at x = y.
TEST(LargePictures, TiledWidePaletteAndYCbCrTiffsReadWithinTheirPicture) {
  const uint32_t W = 3000, H = 3000;
  enum Kind { Tiled, Wide, Palette, YCbCr };
  auto write = [&](const std::string& path, Kind kind) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return false;
    const int spp = kind == Palette ? 1 : 3, bps = kind == Wide ? 16 : 8;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, W);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, H);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, kind == Palette ? PHOTOMETRIC_PALETTE
                                         : kind == YCbCr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    std::vector<uint16_t> map(256);
    for (int i = 0; i < 256; ++i) map[i] = (uint16_t)(i * 257);
    if (kind == Palette) TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
    if (kind == YCbCr) TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
    // The value of a sample of row y, column x (Cb and Cr stay neutral).
    auto value = [&](uint32_t y, uint32_t x, int sample) -> unsigned {
      if (kind == YCbCr && sample > 0) return 128;
      unsigned v = x == y ? 255 : y / 12;
      return bps == 16 ? v * 257 : v;
    };
    auto put = [&](std::vector<uint8_t>& out, size_t at, unsigned v) {
      if (bps == 16) {
        std::memcpy(&out[at * 2], &v, 2);
      } else {
        out[at] = (uint8_t)v;
      }
    };
    if (kind == Tiled) {
      const uint32_t tw = 256, th = 256;
      TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
      TIFFSetField(t, TIFFTAG_TILELENGTH, th);
      std::vector<uint8_t> tile((size_t)tw * th * spp);
      for (uint32_t ty = 0; ty < H; ty += th)
        for (uint32_t tx = 0; tx < W; tx += tw) {
          for (uint32_t y = 0; y < th; ++y)
            for (uint32_t x = 0; x < tw; ++x)
              for (int c = 0; c < spp; ++c) put(tile, ((size_t)y * tw + x) * spp + c, value(ty + y, tx + x, c));
          if (TIFFWriteTile(t, tile.data(), tx, ty, 0, 0) < 0) return false;
        }
    } else {
      TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
      std::vector<uint8_t> row((size_t)W * spp * bps / 8);
      for (uint32_t y = 0; y < H; ++y) {
        for (uint32_t x = 0; x < W; ++x)
          for (int c = 0; c < spp; ++c) put(row, (size_t)x * spp + c, value(y, x, c));
        if (TIFFWriteScanline(t, row.data(), y, 0) < 0) return false;
      }
    }
    TIFFClose(t);
    return true;
  };
  const long pictureKb = (long)W * H * 3 / 1024;
  for (Kind kind : {Tiled, Wide, Palette, YCbCr}) {
    SCOPED_TRACE(kind);
    const std::string path = TempPath("pieces" + std::to_string(kind) + ".tif");
    ASSERT_TRUE(write(path, kind));
    EXPECT_TRUE(SucceedsWithin(pictureKb + 12 * 1024, [&] {
      CString p(path.c_str());
      void* dib = CFileRead::LoadPicture(p, nullptr, nullptr, nullptr, 1);
      if (!dib) return false;
      const BYTE* bits = DibGetBits(dib);
      const DWORD stride = DibStride(dib);
      bool ok = DibWidth(dib) == (LONG)W && DibHeight(dib) == (LONG)H && DibBitCount(dib) == 24;
      for (uint32_t y : {0u, 100u, 299u, H - 1}) {
        const BYTE* r = bits + (size_t)(H - 1 - y) * stride;
        const int grey = (int)(y / 12), near = (kind == YCbCr) ? 2 : 0;
        for (int c = 0; c < 3 && ok; ++c) {
          ok = std::abs(r[(y + 1) % W * 3 + c] - grey) <= near && std::abs(r[y * 3 + c] - 255) <= near;
        }
        if (!ok) std::fprintf(stderr, "row %u: %d %d %d, white %d\n", y, r[(y + 1) % W * 3], r[(y + 1) % W * 3 + 1],
                              r[(y + 1) % W * 3 + 2], r[y * 3]);
      }
      DibFree(dib);
      return ok;
    }));
  }
}

// A JPEG is refused as too large only for its size: one whose frame claims
// more pixels than the bound, as asked for, says so with its size; one whose
// data cannot hold the smaller picture asked for is broken.
TEST(LargePictures, AJpegBeyondTheBoundIsTooLargeAndAShortOneBroken) {
  DibCon small;
  ASSERT_TRUE(small.Create(16, 16, 24, 0));
  FillPattern(small);
  const std::string path = TempPath("claims.jpg");
  ASSERT_TRUE(small.SaveFile(path.c_str(), 90));
  auto bytes = ReadBytes(path);
  SetJpegFrameSize(bytes, 20000, 20000);
  WriteBytes(path, bytes);
  static std::vector<std::string> shown;
  CFileRead::s_messageHook = [](const char* text, int*) { shown.push_back(text); };
  struct Case {
    bool whole;  // the full size asked for (else the default photo size)
    std::string message;
  } cases[] = {
      {true, "指定された写真(" + path + ")は大きすぎるため(20000×20000画素)、読み込めませんでした。"},
      {false, "指定された写真(" + path + ")は壊れていたため、読み込みに失敗しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.whole);
    shown.clear();
    CString p(path.c_str());
    CInchRect whole;
    EXPECT_EQ(nullptr, c.whole ? CFileRead::LoadPicture(p, &whole, nullptr, nullptr, 0)
                               : CFileRead::LoadPicture(p, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(c.message, shown[0]);
  }
  CFileRead::s_messageHook = nullptr;
}

// A few bytes never make a huge picture: files whose headers claim far more
// pixels than their data can hold are refused, and cost next to nothing.
TEST(MalformedFiles, TinyFilesClaimingHugePicturesCostNextToNothing) {
  // 16 bytes of GIF claiming a 65535 x 65535 screen.
  WriteBytes(TempPath("huge.gif"), {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, ',', 0, 0});
  // 1.2 KB of RLE8 claiming 32768 x 32768.
  std::vector<uint8_t> runs;
  for (int i = 0; i < 20; ++i) runs.insert(runs.end(), {255, 7, 0, 2, 0, 255});
  runs.insert(runs.end(), {0, 1});
  WriteBytes(TempPath("huge_rle8.bmp"), BmpFile(8, BI_RLE8, 0x8000, 0x8000, runs));
  // A compression the reader leaves alone, at 24 bits: nothing would be read.
  WriteBytes(TempPath("huge_rle24.bmp"), BmpFile(24, BI_RLE8, 20000, 20000, {0, 1}));
  // Uncompressed rows that are not in the file.
  WriteBytes(TempPath("huge_rows.bmp"), BmpFile(8, BI_RGB, 20000, 20000, std::vector<uint8_t>(64)));
  // A small JPEG whose frame claims 20000 x 20000 pixels.
  {
    DibCon small;
    ASSERT_TRUE(small.Create(16, 16, 24, 0));
    FillPattern(small);
    ASSERT_TRUE(small.SaveFile(TempPath("huge.jpg").c_str(), 90));
    auto b = ReadBytes(TempPath("huge.jpg"));
    SetJpegFrameSize(b, 20000, 20000);
    WriteBytes(TempPath("huge.jpg"), b);
  }
  // A PackBits TIFF claiming 12000 x 12000 colour pixels in a 20-byte strip.
  {
    TIFF* t = TIFFOpen(TempPath("huge.tif").c_str(), "w");
    ASSERT_NE(nullptr, t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 12000);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 12000);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 12000);
    std::vector<uint8_t> strip(20, 0x81);
    TIFFWriteRawStrip(t, 0, strip.data(), (tmsize_t)strip.size());
    TIFFClose(t);
  }
  // A DXF line 20000 units long, rendered at full scale.
  std::string dxf = TempPath("huge.dxf");
  std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n19998\n21\n19998\n0\nENDSEC\n0\nEOF\n";
  WriteBytes(dxf, std::vector<uint8_t>(text.begin(), text.end()));

  // The headers are refused before any memory is taken for the picture.
  BITMAPINFOHEADER info;
  EXPECT_FALSE(GifReadInfo(&info, TempPath("huge.gif").c_str()));
  EXPECT_FALSE(JpegFileReadInfo(&info, TempPath("huge.jpg").c_str()));
  for (const char* name : {"huge_rle8.bmp", "huge_rle24.bmp", "huge_rows.bmp"})
    EXPECT_FALSE(BmpReadInfo(&info, TempPath(name).c_str())) << name;
  for (const char* name : {"huge.gif", "huge_rle8.bmp", "huge_rle24.bmp", "huge_rows.bmp", "huge.jpg", "huge.tif"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(SucceedsWithin(64 * 1024, [&] {
      CString path(TempPath(name).c_str());
      DibCon con;
      return CFileRead::LoadPicture(path, nullptr, nullptr, nullptr, 1) == nullptr && !con.LoadFile(path);
    }));
  }
  EXPECT_TRUE(SucceedsWithin(64 * 1024, [&] {
    auto b = ReadBytes(TempPath("huge.jpg"));
    CImgMemStream* mem = MemStreamCreate(b.data(), (long)b.size());
    bool refused = JpegStreamToDib(mem) == nullptr && JpegDecodeScaled(TempPath("huge.jpg").c_str(), 0, 0) == nullptr;
    StreamClose(mem);
    DxfBitmapServer* server = DxfBitmapServer::Create();
    short result = 0;
    server->RenderAtScale(dxf.c_str(), TempPath("huge_dxf.bmp").c_str(), 100, 0, &result);
    server->Release();
    return refused && result != 0;
  }));

  // Real pictures at their best compression still read: one colour in RLE8
  // (runs of 255 and a line end per row), and in GIF; so does a photo cut off
  // half way (the rest of it grey).
  {
    DibCon photo;
    ASSERT_TRUE(photo.Create(400, 300, 24, 0));
    FillPattern(photo);
    ASSERT_TRUE(photo.SaveFile(TempPath("half.jpg").c_str(), 90));
    auto b = ReadBytes(TempPath("half.jpg"));
    b.resize(b.size() / 2);
    WriteBytes(TempPath("half.jpg"), b);
    CString half(TempPath("half.jpg").c_str());
    void* dib = CFileRead::LoadPicture(half, nullptr, nullptr, nullptr, 1);
    ASSERT_NE(nullptr, dib);
    EXPECT_EQ(400, DibWidth(dib));
    DibFree(dib);
  }
  runs.clear();
  for (int y = 0; y < 100; ++y) runs.insert(runs.end(), {255, 9, 0, 0});
  runs.insert(runs.end(), {0, 1});
  std::string rle = TempPath("flat_rle8.bmp");
  WriteBytes(rle, BmpFile(8, BI_RLE8, 255, 100, runs));
  DibCon con;
  ASSERT_TRUE(con.LoadBmp(rle.c_str()));
  EXPECT_EQ(9u, DibGetPixel(con.m_pDib, con.m_pBits, 254, 99));
  DibCon flat;
  ASSERT_TRUE(flat.Create(2000, 2000, 8, 0));
  std::string gif = TempPath("flat.gif");
  ASSERT_TRUE(flat.SaveFile(gif.c_str(), 0));
  ASSERT_TRUE(con.LoadFile(gif.c_str()));
  EXPECT_EQ(2000, con.m_pDib->biWidth);
}

TEST(Writers, FailedWritesReportFailureAndLeaveNoFile) {
  DibCon con;
  ASSERT_TRUE(con.Create(8, 8, 24, 0));
  std::string missingDir = TempPath("no/such/dir/out");
  for (const char* ext : {".jpg", ".bmp", ".gif"}) {
    EXPECT_FALSE(con.SaveFile((missingDir + ext).c_str(), 80)) << ext;
  }
  EXPECT_FALSE(DibToProgressiveJpegFile(con.m_pDib, con.m_pBits, (missingDir + ".jpg").c_str(), 80));
  EXPECT_FALSE(con.SaveFile(TempPath("picture.tif").c_str(), 80));
  EXPECT_FALSE(con.SaveFile(TempPath("noext").c_str(), 80));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(TempPath("picture.tif").c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(TempPath("noext").c_str()));
}

TEST(ContainerFiles, ExtensionsAreMatchedExactlyWithoutRegardToCase) {
  DibCon src;
  ASSERT_TRUE(src.Create(6, 5, 24, 0));
  ASSERT_TRUE(src.FillColor(RGB(200, 40, 10)));
  // Upper-case extensions are the same kinds; ".dib" and ".tiff" are not the container's.
  ASSERT_TRUE(src.SaveFile(TempPath("UPPER.BMP").c_str(), 0));
  ASSERT_TRUE(src.SaveFile(TempPath("UPPER.JPG").c_str(), 95));
  EXPECT_FALSE(src.SaveFile(TempPath("other.dib").c_str(), 0));
  EXPECT_FALSE(src.SaveFile(TempPath("other.tiff").c_str(), 0));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(TempPath("other.dib").c_str()));
  DibCon back;
  ASSERT_TRUE(back.LoadFile(TempPath("UPPER.BMP").c_str()));
  EXPECT_EQ(6, back.m_pDib->biWidth);
  ASSERT_TRUE(back.LoadFile(TempPath("UPPER.JPG").c_str()));
  EXPECT_EQ(5, back.m_pDib->biHeight);
  ASSERT_TRUE(CopyFileA(TempPath("UPPER.BMP").c_str(), TempPath("same.dib").c_str(), FALSE));
  EXPECT_FALSE(back.LoadFile(TempPath("same.dib").c_str()));
  EXPECT_EQ(nullptr, back.m_pDib);
}
