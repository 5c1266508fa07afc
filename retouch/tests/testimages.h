// Small image fixtures written by the tests themselves.
#pragma once
#include <gtest/gtest.h>

#include <FSExifToolKit.h>
#include <imgdib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefile.h"

namespace {

// The folder is the same for each test and each run, and nothing here empties it, so files from
// earlier tests stay. The result of CreateDirectory is ignored because it also fails when the
// folder already exists.
inline std::string TempDir() {
  const char* base = getenv("XDG_RUNTIME_DIR");
  std::string dir = std::string(base ? base : "/tmp") + "/retouch-img";
  CreateDirectory(dir.c_str(), nullptr);
  return dir;
}

// Takes y from the top although DIB rows are stored bottom up: in a 20-row image y = 0 reads row
// 19. It needs 24-bit pixels, stored blue, green, red, and coordinates inside the image.
inline COLORREF PixelOf(const void* dib, int x, int y) {
  const BYTE* p = DibGetBits(dib) + (size_t)(DibHeight(dib) - 1 - y) * DibStride(dib) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

inline void SetPixelOf(void* dib, int x, int y, COLORREF c) {
  BYTE* p = DibGetBits(dib) + (size_t)(DibHeight(dib) - 1 - y) * DibStride(dib) + x * 3;
  p[0] = GetBValue(c);
  p[1] = GetGValue(c);
  p[2] = GetRValue(c);
}

inline void* SolidImage(int w, int h, COLORREF c) {
  void* dib = DibCreate24(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixelOf(dib, x, y, c);
  return dib;
}

// 40 x 20: left half red, right half blue.
inline void* TwoColourImage() {
  void* dib = DibCreate24(40, 20);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) SetPixelOf(dib, x, y, x < 20 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  return dib;
}

// JPEG is lossy, so each channel may be off by up to 39.
inline bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 40 && std::abs(GetGValue(a) - GetGValue(b)) < 40 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 40;
}

// A file that can't be opened gives an empty vector, the same as an empty file.
inline std::vector<BYTE> ReadAll(const std::string& path) {
  std::vector<BYTE> b;
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return b;
  // Kept as int so that a 0xFF byte stays distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back((BYTE)c);
  fclose(f);
  return b;
}

inline void WriteAll(const std::string& path, const std::vector<BYTE>& b) {
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

// Low byte first, as the "II" mark of the TIFF headers below promises: 0x0112 is written as 12 01.
inline void Put16(std::vector<BYTE>& v, int x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
inline void Put32(std::vector<BYTE>& v, DWORD x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A JPEG file with an Exif segment right after the start marker: the
// orientation and the original date.
inline void WriteExifJpeg(const std::string& path, int orientation, const char* date, void* dib = nullptr) {
  // The image is freed below, also when the caller passed it in, so a caller must not use it
  // afterwards.
  if (!dib) dib = TwoColourImage();
  ASSERT_TRUE(WriteJpegSafely(path.c_str(), nullptr, dib, 95));
  DibFree(dib);
  std::vector<BYTE> jpeg = ReadAll(path);
  std::vector<BYTE> tiff = {'I', 'I', 42, 0};
  Put32(tiff, 8);
  Put16(tiff, 2);  // IFD0 at 8
  Put16(tiff, 0x0112);
  Put16(tiff, 3);
  Put32(tiff, 1);
  Put16(tiff, orientation);
  // A 16-bit value fills the first half of the four-byte value field; this pads the rest.
  Put16(tiff, 0);
  Put16(tiff, 0x8769);
  Put16(tiff, 4);
  Put32(tiff, 1);
  // Offsets count from the "II" mark: 8 for the header, 2 for the entry count, 2 x 12 for the
  // entries and 4 for the next-IFD link make 38.
  Put32(tiff, 38);
  Put32(tiff, 0);
  Put16(tiff, 1);  // Exif IFD at 38
  Put16(tiff, 0x9003);
  Put16(tiff, 2);
  Put32(tiff, 20);
  // The date follows the one-entry Exif IFD: 38 + 2 + 12 + 4 = 56.
  Put32(tiff, 56);
  Put32(tiff, 0);
  // Copies 19 characters and adds the terminator, so date must hold at least 19.
  for (int i = 0; i < 20; ++i) tiff.push_back(i < 19 ? (BYTE)date[i] : 0);
  std::vector<BYTE> app1 = {0xFF, 0xE1};
  // The segment length counts its own two bytes and the six of the Exif mark: 2 + 6 + 76 = 84.
  // Unlike the TIFF part, it is stored high byte first.
  int len = 2 + 6 + (int)tiff.size();
  app1.push_back((BYTE)(len >> 8));
  app1.push_back((BYTE)len);
  for (char c : std::string("Exif", 4)) app1.push_back((BYTE)c);
  app1.push_back(0);
  app1.push_back(0);
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  WriteAll(path, jpeg);
}
}  // namespace

namespace {
// An uncompressed RGB TIFF file of a 24-bit DIB.
inline void WriteTiff(const std::string& path, const void* dib) {
  int w = DibWidth(dib), h = DibHeight(dib);
  std::vector<BYTE> t = {'I', 'I', 42, 0};
  Put32(t, 8);
  const int entries = 10;
  // With 10 entries bpsAt is 8 + 2 + 120 + 4 = 134, and the pixels start after three 16-bit
  // values, at 140. A change to the number of entry calls must change entries too.
  DWORD bpsAt = 8 + 2 + entries * 12 + 4, dataAt = bpsAt + 6;
  Put16(t, entries);
  auto entry = [&](int tag, int type, DWORD count, DWORD value) {
    Put16(t, tag);
    Put16(t, type);
    Put32(t, count);
    if (type == 3 && count == 1) {
      Put16(t, (int)value);
      Put16(t, 0);
    } else {
      Put32(t, value);
    }
  };
  entry(256, 3, 1, w);
  entry(257, 3, 1, h);
  // Three 16-bit values don't fit in the four-byte field, so the entry holds their offset instead.
  entry(258, 3, 3, bpsAt);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, dataAt);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, h);
  entry(279, 4, 1, (DWORD)(w * h * 3));
  entry(284, 3, 1, 1);
  Put32(t, 0);
  Put16(t, 8);
  Put16(t, 8);
  Put16(t, 8);
  // Rows go out top down as red, green, blue without padding, which is why the byte count above is
  // w * h * 3 and not based on the DIB stride.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = PixelOf(dib, x, y);
      t.push_back(GetRValue(c));
      t.push_back(GetGValue(c));
      t.push_back(GetBValue(c));
    }
  WriteAll(path, t);
}
}  // namespace
