// SANE frames to a packed DIB.
#include "sanedib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace scan {

namespace {

// One sample of a frame as an 8-bit value.
inline uint8_t Sample(const Frame& f, int x, int y, int channels, int c) {
  const SANE_Parameters& p = f.params;
  const uint8_t* row = f.data.data() + (size_t)y * (size_t)p.bytes_per_line;
  switch (p.depth) {
    case 1: {
      // Samples are packed with the leftmost in the high bit, so sample 10 sits in byte 1 under
      // the mask 0x80 >> 2 = 0x20.
      int bit = x * channels + c;
      return (row[bit >> 3] & (0x80 >> (bit & 7))) ? 255 : 0;
    }
    case 16: {
      uint16_t v;
      // The offset counts two bytes per sample. Copying the value out avoids a misaligned read
      // through the byte buffer, and only its high byte is kept, so 0x1234 gives 0x12.
      memcpy(&v, row + ((size_t)x * channels + c) * 2, 2);
      return (uint8_t)(v >> 8);
    }
    default:
      return row[(size_t)x * channels + c];
  }
}

// Counts the whole lines that can be read from a frame: the smaller of the announced count and
// what the data holds, or just the latter when the announced count is negative. 1000 bytes at 300
// per line give 3 lines, and the partial fourth is dropped.
int LinesOf(const Frame& f) {
  const SANE_Parameters& p = f.params;
  if (p.bytes_per_line <= 0) return 0;
  int64_t have = (int64_t)(f.data.size() / (size_t)p.bytes_per_line);
  int64_t lines = p.lines >= 0 ? std::min<int64_t>(p.lines, have) : have;
  return (int)std::min<int64_t>(lines, INT32_MAX);
}

}  // namespace

HGLOBAL MakePackedDib(const std::vector<Frame>& frames, int dpi) {
  if (frames.empty()) return nullptr;
  const SANE_Parameters& p0 = frames[0].params;
  bool threePass = p0.format == SANE_FRAME_RED || p0.format == SANE_FRAME_GREEN || p0.format == SANE_FRAME_BLUE;
  bool color = threePass || p0.format == SANE_FRAME_RGB;
  if (threePass && frames.size() < 3) return nullptr;
  if (p0.depth != 1 && p0.depth != 8 && p0.depth != 16) return nullptr;
  int width = p0.pixels_per_line;
  int lines = LinesOf(frames[0]);
  for (const Frame& f : frames) {
    if (f.params.pixels_per_line != width || f.params.depth != p0.depth) return nullptr;
    // The shortest frame sets the height, so no pass is read past its end.
    lines = std::min(lines, LinesOf(f));
  }
  if (width <= 0 || lines <= 0) return nullptr;
  // The frames must hold the samples their lines claim.
  int channels = p0.format == SANE_FRAME_RGB ? 3 : 1;
  // Sample and the line art copy below index rows by width without checking, so this test keeps
  // them inside a row. Ten pixels of line art need 10 bits, so one byte per line is refused and
  // two pass.
  for (const Frame& f : frames)
    if ((int64_t)f.params.bytes_per_line * 8 < (int64_t)width * channels * f.params.depth) return nullptr;

  int bits = color ? 24 : (p0.depth == 1 ? 1 : 8);
  int paletteEntries = color ? 0 : (bits == 1 ? 2 : 256);
  // DIB rows are padded to a multiple of four bytes: 10 pixels of 24 bits take 240 bits, which
  // become 32 bytes.
  uint64_t stride = (((uint64_t)width * (uint64_t)bits + 31) / 32) * 4;
  uint64_t imageBytes = stride * (uint64_t)lines;
  if (imageBytes > kMaxImageBytes) return nullptr;
  size_t header = sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * (size_t)paletteEntries;
  // Zeroed memory supplies the row padding and the header fields not set below.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header + (size_t)imageBytes);
  if (!h) return nullptr;
  auto* base = static_cast<uint8_t*>(GlobalLock(h));
  auto* bih = reinterpret_cast<BITMAPINFOHEADER*>(base);
  bih->biSize = sizeof(BITMAPINFOHEADER);
  bih->biWidth = width;
  bih->biHeight = lines;
  bih->biPlanes = 1;
  bih->biBitCount = (WORD)bits;
  bih->biCompression = BI_RGB;
  bih->biSizeImage = (DWORD)imageBytes;
  // Converts to pixels per metre, rounded to nearest: 300 dpi gives 3000127 / 254 = 11811.
  bih->biXPelsPerMeter = bih->biYPelsPerMeter = dpi > 0 ? (LONG)((dpi * 10000 + 127) / 254) : 0;
  bih->biClrUsed = (DWORD)paletteEntries;
  auto* palette = reinterpret_cast<RGBQUAD*>(base + sizeof(BITMAPINFOHEADER));
  if (bits == 1) {
    // A set bit of line art is black.
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
  } else if (bits == 8) {
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{(BYTE)i, (BYTE)i, (BYTE)i, 0};
  }
  uint8_t* pixels = base + header;
  for (int y = 0; y < lines; ++y) {
    uint8_t* out = pixels + (size_t)(lines - 1 - y) * (size_t)stride;
    if (bits == 1) {
      memcpy(out, frames[0].data.data() + (size_t)y * (size_t)p0.bytes_per_line, (size_t)(width + 7) / 8);
    } else if (bits == 8) {
      for (int x = 0; x < width; ++x) out[x] = Sample(frames[0], x, y, 1, 0);
    } else if (!threePass) {
      for (int x = 0; x < width; ++x) {
        // DIB pixels are stored blue, green, red, the reverse of the frame's order.
        out[x * 3 + 2] = Sample(frames[0], x, y, 3, 0);
        out[x * 3 + 1] = Sample(frames[0], x, y, 3, 1);
        out[x * 3 + 0] = Sample(frames[0], x, y, 3, 2);
      }
    } else {
      for (const Frame& f : frames) {
        // The format picks the byte within the pixel, so the passes may arrive in any order.
        int offset = f.params.format == SANE_FRAME_RED ? 2 : f.params.format == SANE_FRAME_GREEN ? 1 : 0;
        for (int x = 0; x < width; ++x) out[x * 3 + offset] = Sample(f, x, y, 1, 0);
      }
    }
  }
  GlobalUnlock(h);
  // The caller owns the unlocked block.
  return h;
}

}  // namespace scan
