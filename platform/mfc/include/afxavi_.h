// Reading of the silent AVI clips that animation controls play: a RIFF
// reader for one video stream, uncompressed (8 bits with a palette, 24 or
// 32 bits) or run-length encoded with 8 bits (BI_RLE8), and a decoder that
// turns frames into 32-bit pixels. Sizes taken from the file are checked
// against the file before anything is allocated, and the work per frame is
// bounded by the picture size.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace afxavi {

enum Result { kOk = 0, kNotAvi, kNoVideo, kUnsupported, kDamaged, kTooLarge };

// The largest picture accepted (pixels a side, and in all).
constexpr int kMaxSide = 4096;
constexpr int64_t kMaxPixels = 4 * 1024 * 1024;

struct Clip {
  int width = 0;
  int height = 0;          // rows; the rows of the file are bottom-up unless topDown
  bool topDown = false;
  int bitCount = 0;        // 8, 24 or 32
  bool rle8 = false;
  uint32_t microSecPerFrame = 0;
  uint32_t palette[256] = {};  // 0x00RRGGBB
  // Offset and size of each frame's data in bytes.
  struct Frame {
    size_t offset;
    size_t size;
  };
  std::vector<Frame> frames;
  std::vector<uint8_t> bytes;  // the whole file
};

// Parses an AVI file held in memory (the clip keeps the bytes).
Result Parse(std::vector<uint8_t> bytes, Clip& clip);
// The text of a result, for messages and logs.
const char* ResultText(Result r);

// Turns frames into pixels: 32 bits per pixel (0x00RRGGBB), rows top first.
// Run-length frames change only what they code, so frames are decoded in
// order; asking for an earlier frame starts again from the first.
class Decoder {
 public:
  explicit Decoder(const Clip& clip);
  // Decodes up to frame index; false when the frame data is damaged (the
  // pixels then hold what could be decoded).
  bool Seek(int index);
  int Current() const { return m_current; }
  const std::vector<uint32_t>& Pixels() const { return m_pixels; }

 private:
  bool DecodeOne(int index);
  bool DecodeRle(const uint8_t* p, size_t n);
  void IndicesToPixels();

  const Clip& m_clip;
  int m_current = -1;
  std::vector<uint8_t> m_indices;  // run-length frames: palette indices, bottom-up
  std::vector<uint32_t> m_pixels;
};

}  // namespace afxavi
