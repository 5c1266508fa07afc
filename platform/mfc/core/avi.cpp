// The RIFF reader and frame decoder of the animation control's clips.
#include "afxavi_.h"

#include <cstring>

namespace afxavi {
namespace {

// Builds the value byte by byte, so p needs no alignment. The top byte is widened first because
// shifting it as an int could reach the sign bit.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | ((uint32_t)p[3] << 24); }
int32_t I32(const uint8_t* p) { return (int32_t)U32(p); }
uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
// Reads 4 bytes at p; callers check the size first.
bool Is(const uint8_t* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// Collects the first video stream's format and the positions of its frames in one pass. What a
// chunk means depends on what came before: "strl" counts a stream, "strh" tells its kind, "strf"
// gives its format, and frames count only after that.
struct Parser {
  Clip& clip;
  const std::vector<uint8_t>& b;
  bool haveHeader = false;  // the video stream's format was read
  int streamIndex = -1;     // index of the video stream among the streams
  int streams = 0;
  Result error = kOk;

  // Walks the chunks in [begin, end); depth limits nesting of lists.
  void Walk(size_t begin, size_t end, int depth) {
    size_t pos = begin;
    while (error == kOk && pos + 8 <= end) {
      const uint8_t* h = &b[pos];
      uint32_t size = U32(h + 4);
      // The loop condition ensures that pos + 8 is at most end, so the subtraction cannot wrap.
      if (size > end - pos - 8) {
        // A truncated last chunk ends the walk; what came before stays usable.
        return;
      }
      size_t body = pos + 8;
      if (Is(h, "LIST")) {
        if (size >= 4 && depth < 8) {
          if (Is(&b[body], "strl")) ++streams;
          // Skips the 4-byte list type. Lists nested too deeply are stepped over unread.
          Walk(body + 4, body + size, depth + 1);
        }
      } else if (Is(h, "avih")) {
        if (size >= 4) clip.microSecPerFrame = U32(&b[body]);
      } else if (Is(h, "strh")) {
        // The first video stream wins. If audio comes first and video second, the index is 1 and
        // the frames are the chunks "01db" and "01dc".
        if (size >= 4 && Is(&b[body], "vids") && streamIndex < 0) streamIndex = streams - 1;
      } else if (Is(h, "strf")) {
        if (streamIndex == streams - 1 && !haveHeader) Format(body, size);
      } else if (h[0] >= '0' && h[0] <= '9' && h[1] >= '0' && h[1] <= '9' && (h[2] == 'd') &&
                 (h[3] == 'b' || h[3] == 'c')) {
        int stream = (h[0] - '0') * 10 + (h[1] - '0');
        if (haveHeader && stream == streamIndex) clip.frames.push_back({body, size});
      }
      // Chunks start at even offsets; an odd size is followed by a pad byte that it does not
      // count.
      pos = body + size + (size & 1);
    }
  }

  // Checks the picture header in full before it stores anything in clip, so haveHeader means that
  // the size and format are usable by the decoder.
  void Format(size_t body, uint32_t size) {
    if (size < 40) {
      error = kDamaged;
      return;
    }
    const uint8_t* f = &b[body];
    uint32_t headerSize = U32(f);
    int32_t width = I32(f + 4);
    int32_t height = I32(f + 8);
    int bits = U16(f + 14);
    uint32_t compression = U32(f + 16);
    uint32_t used = U32(f + 32);
    if (headerSize < 40 || headerSize > size) {
      error = kDamaged;
      return;
    }
    bool rle8 = compression == 1;
    if (!((compression == 0 && (bits == 8 || bits == 24 || bits == 32)) || (rle8 && bits == 8))) {
      error = kUnsupported;
      return;
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) {
      error = kDamaged;
      return;
    }
    // Widened before the sign change. A negative height means that rows are stored from the top
    // down.
    int64_t rows = height < 0 ? -(int64_t)height : height;
    if (width > kMaxSide || rows > kMaxSide || (int64_t)width * rows > kMaxPixels) {
      error = kTooLarge;
      return;
    }
    if (rle8 && height < 0) {
      error = kDamaged;
      return;
    }
    clip.width = width;
    clip.height = (int)rows;
    clip.topDown = height < 0;
    clip.bitCount = bits;
    clip.rle8 = rle8;
    if (bits == 8) {
      // 0 stands for a full table of 256. The count is then cut to what the chunk holds: a
      // 1064-byte chunk with a 40-byte header has room for exactly 256.
      uint32_t entries = used ? used : 256;
      if (entries > 256) entries = 256;
      size_t avail = (size - headerSize) / 4;
      if (entries > avail) entries = (uint32_t)avail;
      for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* q = f + headerSize + 4 * i;
        // The file stores blue, green, red and a spare byte; the result is 0x00RRGGBB.
        clip.palette[i] = ((uint32_t)q[2] << 16) | (q[1] << 8) | q[0];
      }
    }
    haveHeader = true;
  }
};

// Bytes per stored row, rounded up to a multiple of 4: 5 pixels of 24 bits are 15 bytes and take
// 16.
size_t Stride(int width, int bits) { return ((size_t)width * bits + 31) / 32 * 4; }

}  // namespace

const char* ResultText(Result r) {
  switch (r) {
    case kOk: return "ok";
    case kNotAvi: return "not an AVI file";
    case kNoVideo: return "no video stream";
    case kUnsupported: return "unsupported video format";
    case kDamaged: return "damaged file";
    case kTooLarge: return "picture too large";
  }
  return "";
}

// Takes over the bytes, since frames are kept as offsets into clip.bytes. After a result other
// than kOk, clip may be partly filled and is not fit for decoding.
Result Parse(std::vector<uint8_t> bytes, Clip& clip) {
  clip = Clip();
  clip.bytes = std::move(bytes);
  const std::vector<uint8_t>& b = clip.bytes;
  if (b.size() < 12 || !Is(&b[0], "RIFF") || !Is(&b[8], "AVI ")) return kNotAvi;
  size_t end = b.size();
  uint32_t riff = U32(&b[4]);
  // The RIFF size does not count the first 8 bytes. It can only shorten the range, never extend it
  // past the data.
  if (riff >= 4 && (size_t)riff + 8 < end) end = (size_t)riff + 8;
  Parser p{clip, b};
  p.Walk(12, end, 0);
  if (p.error != kOk) return p.error;
  if (!p.haveHeader) return kNoVideo;
  if (clip.frames.empty()) return kDamaged;
  return kOk;
}

Decoder::Decoder(const Clip& clip) : m_clip(clip) {
  m_pixels.assign((size_t)clip.width * clip.height, 0);
  if (clip.rle8) m_indices.assign((size_t)clip.width * clip.height, 0);
}

// Uncompressed frames stand alone and are decoded directly. Run-length frames change the picture
// before them, so all frames in between have to be decoded in order.
bool Decoder::Seek(int index) {
  if (index < 0 || index >= (int)m_clip.frames.size()) return false;
  if (!m_clip.rle8) {
    m_current = index;
    return DecodeOne(index);
  }
  // Going back starts over from a blank picture: from frame 5 to 3, frames 0 to 3 are decoded
  // again.
  if (index < m_current) {
    std::fill(m_indices.begin(), m_indices.end(), 0);
    m_current = -1;
  }
  bool ok = true;
  while (m_current < index) {
    ++m_current;
    // DecodeOne stands first so that it still runs after a failed frame; the result stays false.
    ok = DecodeOne(m_current) && ok;
  }
  IndicesToPixels();
  return ok;
}

bool Decoder::DecodeOne(int index) {
  const Clip::Frame& f = m_clip.frames[index];
  const uint8_t* p = m_clip.bytes.data() + f.offset;
  if (m_clip.rle8) return f.size == 0 || DecodeRle(p, f.size);  // an empty frame repeats the last one
  int w = m_clip.width, h = m_clip.height;
  size_t stride = Stride(w, m_clip.bitCount);
  // The one size check for uncompressed data; the loops below rely on it. A short frame leaves the
  // pixels as they were.
  if (f.size < stride * h) return false;
  for (int row = 0; row < h; ++row) {
    const uint8_t* src = p + stride * (m_clip.topDown ? row : h - 1 - row);
    uint32_t* dst = &m_pixels[(size_t)row * w];
    for (int x = 0; x < w; ++x) {
      switch (m_clip.bitCount) {
        case 8: dst[x] = m_clip.palette[src[x]]; break;
        case 24: dst[x] = ((uint32_t)src[3 * x + 2] << 16) | (src[3 * x + 1] << 8) | src[3 * x]; break;
        default: dst[x] = ((uint32_t)src[4 * x + 2] << 16) | (src[4 * x + 1] << 8) | src[4 * x]; break;
      }
    }
  }
  return true;
}

// Paints into m_indices over the previous frame; pixels that are skipped keep their value. Returns
// false if a skip or an absolute run is cut off, with what was painted so far left in place.
bool Decoder::DecodeRle(const uint8_t* p, size_t n) {
  int w = m_clip.width, h = m_clip.height;
  int x = 0, y = 0;  // y counts rows from the bottom
  size_t i = 0;
  // Checks both bounds because a delta can move x past the row's end.
  auto put = [&](uint8_t v) {
    if (x < w && y < h) m_indices[(size_t)y * w + x] = v;
    ++x;
  };
  while (i + 1 < n) {
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count) {
      // A run never reaches past its row: the rest is dropped.
      for (int k = 0; k < count && x < w; ++k) put(value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        if (y >= h) return true;
        break;
      case 1:  // end of picture
        return true;
      case 2:  // delta
        if (i + 1 >= n) return false;
        // The bytes 0, 2, 5, 1 move 5 pixels to the right and 1 row up.
        x += p[i];
        y += p[i + 1];
        i += 2;
        if (y >= h) return true;
        break;
      default: {  // absolute run, padded to a word
        size_t len = value;
        if (i + len > n) return false;
        for (size_t k = 0; k < len && x < w; ++k) put(p[i + k]);
        // Moves past the whole run even if the row ended early, or pixel bytes would be read as
        // codes. A run of 3 takes 4 bytes.
        i += len + (len & 1);
        break;
      }
    }
  }
  return true;
}

void Decoder::IndicesToPixels() {
  int w = m_clip.width, h = m_clip.height;
  for (int row = 0; row < h; ++row) {
    // Indices are kept bottom row first, pixels top row first, so the rows are flipped here.
    const uint8_t* src = &m_indices[(size_t)(h - 1 - row) * w];
    uint32_t* dst = &m_pixels[(size_t)row * w];
    for (int x = 0; x < w; ++x) dst[x] = m_clip.palette[src[x]];
  }
}

}  // namespace afxavi
