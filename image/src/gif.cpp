// GIF files: the first image of a GIF87a/GIF89a file at 1, 4 or 8 bits, and
// GIF89a writing of 8-bit pictures with the hashed 12-bit LZW coder.
#include "imgcodec.h"
#include "imgdib.h"
#include "imgstream.h"

#include <cstring>
#include <vector>

namespace {
// Reads the first image of a GIF into a DIB supplied by the caller, and writes 8-bit DIBs as GIF.
// Reading takes two calls that each open the file: GifReadInfo describes the picture from the
// logical screen, then GifRead checks the DIB against that description, loads the palette, steps
// over extensions and lets DecodeImage turn the codes from Decoder into pixels. Writing gathers
// the whole file in Encoder's memory, so the target is created only once the coding is complete.
struct GifHeader {
  LONG width, height;
  int bits;
  BYTE packed;
};

// Every LZW code takes at least 3 bits and stands for at most 4,096 pixels,
// so a file cannot fill more than this many pixels per byte. A logical screen
// beyond what the file can fill is refused before anything is allocated.
const uint64_t kGifPixelsPerByte = 8 * 4096 / 3 + 1;

// On success the file stands just past the 13-byte screen header, where a global colour table
// would begin, and GifRead goes on from there. The depth is the larger of two 3-bit fields,
// rounded up to 1, 4 or 8: a packed byte of 0x91 gives 2 and 2, hence 4 bits.
bool ReadScreen(CWinFile& f, LPCSTR path, GifHeader& g) {
  if (!f.Open(path, GENERIC_READ, OPEN_EXISTING)) return false;
  DWORD size = f.GetSize();
  BYTE b[13];
  if (size == INVALID_FILE_SIZE || size <= 13 || f.Read(b, 13) != 13 || std::memcmp(b, "GIF", 3) != 0) return false;
  g.width = b[6] | (b[7] << 8);
  g.height = b[8] | (b[9] << 8);
  g.packed = b[10];
  int res = ((g.packed >> 4) & 7) + 1, tbl = (g.packed & 7) + 1;
  int n = res > tbl ? res : tbl;
  g.bits = n == 1 ? 1 : n <= 4 ? 4 : 8;
  // The size test above keeps size - 13 from wrapping. A 113-byte file has 100 bytes to spend at
  // 10,923 pixels each, so a 1000 x 1000 screen passes and 1100 x 1000 does not.
  return g.width > 0 && g.height > 0 && (uint64_t)g.width * (uint64_t)g.height <= (uint64_t)(size - 13) * kGifPixelsPerByte;
}

void FillHeader(BITMAPINFOHEADER* h, const GifHeader& g) {
  std::memset(h, 0, sizeof *h);
  h->biSize = 40;
  h->biWidth = g.width;
  h->biHeight = g.height;
  h->biPlanes = 1;
  h->biBitCount = (WORD)g.bits;
}

// The whole table is read even when fewer entries are kept, so the file position ends after it;
// keep stops the copy at the end of the DIB's palette.
bool ReadTable(CWinFile& f, RGBQUAD* pal, int entries, int keep) {
  std::vector<BYTE> t((size_t)entries * 3);
  if (f.Read(t.data(), (long)t.size()) != (long)t.size()) return false;
  for (int i = 0; i < entries && i < keep; ++i) {
    pal[i].rgbRed = t[i * 3];
    pal[i].rgbGreen = t[i * 3 + 1];
    pal[i].rgbBlue = t[i * 3 + 2];
    pal[i].rgbReserved = 0;
  }
  return true;
}

// LZW decoder state: bits come least significant first from the sub-blocks.
struct Decoder {
  CWinFile* f;
  BYTE block[255];
  int fill = 0, pos = 0;
  DWORD acc = 0;
  int nbits = 0;
  bool ended = false;

  int NextByte() {
    if (pos >= fill) {
      int len = f->ReadByte();
      if (len <= 0) { ended = true; return -1; }
      if (f->Read(block, len) != len) { ended = true; return -1; }
      fill = len;
      pos = 0;
    }
    return block[pos++];
  }
  // Codes may straddle bytes and sub-blocks, so unread bits stay in acc for the next call. At
  // width 9 the bytes 0x00 0x03 give code 256 and leave 7 bits holding 1.
  int NextCode(int width) {
    while (nbits < width) {
      int b = NextByte();
      if (b < 0) return -1;
      acc |= (DWORD)b << nbits;
      nbits += 8;
    }
    int code = (int)(acc & ((1u << width) - 1));
    acc >>= width;
    nbits -= width;
    return code;
  }
};

bool DecodeImage(CWinFile& f, void* dib, BYTE* bits, LONG w, LONG h, bool interlaced) {
  int c = f.ReadByte();
  if (c < 2 || c > 9) return false;
  const int clear = 1 << c, end = clear + 1;
  std::vector<WORD> prefix(4096);
  std::vector<BYTE> suffix(4096), stack(4097);
  for (int i = 0; i < clear; ++i) { prefix[i] = 0; suffix[i] = (BYTE)i; }
  int width = c + 1, next = clear + 2, prev = -1;
  BYTE first = 0;
  Decoder d;
  d.f = &f;
  LONG dw = DibWidth(dib), dh = DibHeight(dib);
  LONG x = 0, seq = 0;
  // These are running row totals of the first three interlace passes. For h = 10 they are 2, 3 and
  // 5: rows 0 and 8, then 4, then 2 and 6, then the odd rows.
  LONG p1 = (h + 7) / 8, p2 = p1 + (h + 3) / 8, p3 = p2 + (h + 1) / 4;
  // x counts the image's own width even where the DIB is narrower, so pixels that are cut off
  // still use up their place and later rows stay aligned.
  auto emit = [&](BYTE v) {
    if (seq >= h) return;
    LONG row = seq;
    if (interlaced) row = seq < p1 ? 8 * seq : seq < p2 ? 8 * (seq - p1) + 4 : seq < p3 ? 4 * (seq - p2) + 2 : 2 * (seq - p3) + 1;
    if (x < w && x < dw && row < dh) DibSetPixel(dib, bits, (int)x, (int)row, v);
    if (++x >= w) { x = 0; ++seq; }
  };
  for (;;) {
    int code = d.NextCode(width);
    if (code < 0) return false;
    if (code == end) return true;
    if (code == clear) {
      width = c + 1;
      next = clear + 2;
      code = d.NextCode(width);
      if (code < 0) return false;
      if (code == end) return true;
      if (code >= next) code = 0;
      emit((BYTE)code);
      prev = code;
      first = (BYTE)code;
      continue;
    }
    if (prev < 0) {  // data without a leading clear code
      if (code >= next) return false;
      emit((BYTE)code);
      prev = code;
      first = (BYTE)code;
      continue;
    }
    int sp = 0, cur = code;
    // A code equal to next names the entry this very step will create: the previous string plus
    // its own first pixel. With 8-bit pixels, codes 7 and 258 after a clear give 7, then 7 7.
    // Since the stack is emptied backwards, that last pixel goes in first.
    if (code >= next) {
      if (code > next) return false;
      stack[sp++] = first;
      cur = prev;
    }
    while (cur >= clear) {
      if (sp >= 4096) return false;
      stack[sp++] = suffix[cur];
      cur = prefix[cur];
    }
    stack[sp++] = (BYTE)cur;
    first = (BYTE)cur;
    while (sp > 0) emit(stack[--sp]);
    // A full table takes no more entries; codes stay 12 bits wide and use it as it stands until a
    // clear code arrives.
    if (next < 4096) {
      prefix[next] = (WORD)prev;
      suffix[next] = first;
      ++next;
      if (next >= (1 << width) && width < 12) ++width;
    }
    prev = code;
  }
}
}

int GifReadInfo(BITMAPINFOHEADER* info, LPCSTR path) {
  CWinFile f;
  GifHeader g;
  if (!ReadScreen(f, path, g)) return 0;
  FillHeader(info, g);
  return 1;
}

int GifRead(void* dib, BYTE* bits, LPCSTR path) {
  CWinFile f;
  GifHeader g;
  if (!ReadScreen(f, path, g)) return 0;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  if (h->biWidth != g.width || h->biHeight != g.height || h->biBitCount != g.bits) return 0;
  // FillHeader zeroes the whole header, so the palette size is saved around it; it also limits how
  // many colours ReadTable may store.
  DWORD used = h->biClrUsed;
  FillHeader(h, g);
  h->biClrUsed = used;
  if (!bits) bits = DibGetBits(dib);
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>((BYTE*)dib + 40);
  int keep = (int)(used ? used : (1u << g.bits));
  if ((g.packed & 0x80) && !ReadTable(f, pal, 1 << ((g.packed & 7) + 1), keep)) return 0;
  for (;;) {
    int b = f.ReadByte();
    if (b < 0 || b == ';') return 0;
    if (b == ',') {
      BYTE d[9];
      if (f.Read(d, 9) != 9) return 0;
      LONG w = d[4] | (d[5] << 8), ih = d[6] | (d[7] << 8);
      // A local table overwrites the global one in the same palette, so it has to be read second.
      if ((d[8] & 0x80) && !ReadTable(f, pal, 1 << ((d[8] & 7) + 1), keep)) return 0;
      return DecodeImage(f, dib, bits, w, ih, (d[8] & 0x40) != 0) ? 1 : 0;
    }
    if (b == '!') {
      if (f.ReadByte() < 0) return 0;
      for (;;) {
        int len = f.ReadByte();
        if (len < 0) return 0;
        if (len == 0) break;
        if (f.Seek(len, FILE_CURRENT) == INVALID_SET_FILE_POINTER) return 0;
      }
    }
  }
}

namespace {
struct Encoder {
  std::vector<BYTE> out;
  std::vector<int> htab, codetab;
  DWORD acc = 0;
  int nbits = 0, width = 9, maxcode = 511, freeEnt = 258;
  bool clearPending = false;
  BYTE packet[254];
  int packetLen = 0;

  void FlushPacket() {
    if (!packetLen) return;
    out.push_back((BYTE)packetLen);
    out.insert(out.end(), packet, packet + packetLen);
    packetLen = 0;
  }
  void Byte(BYTE b) {
    packet[packetLen++] = b;
    if (packetLen >= 254) FlushPacket();
  }
  // The width changes only after the code is written, because the decoder learns of the change
  // from that same code. A clear code therefore still goes out at the old width, and the next one
  // at 9 bits.
  void Output(int code) {
    acc |= (DWORD)code << nbits;
    nbits += width;
    while (nbits >= 8) {
      Byte((BYTE)acc);
      acc >>= 8;
      nbits -= 8;
    }
    if (clearPending) {
      width = 9;
      maxcode = 511;
      clearPending = false;
    } else if (freeEnt > maxcode) {
      ++width;
      // freeEnt stops at 4,096, so this limit is never passed and the width stays at 12.
      maxcode = width == 12 ? 4096 : (1 << width) - 1;
    }
  }
  void Finish() {
    while (nbits > 0) {
      Byte((BYTE)acc);
      acc >>= 8;
      nbits -= 8;
    }
    nbits = 0;
    FlushPacket();
  }
};

// At most 3,838 strings (codes 258 to 4,095) are stored at once, so a probe always meets an empty
// slot and ends.
const int kHash = 5003;
}

int GifWrite(const void* dib, BYTE* bits, LPCSTR path) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (!h || h->biBitCount != 8 || h->biWidth <= 0 || h->biHeight <= 0) return 0;
  if (!bits) bits = DibGetBits(dib);
  const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>((const BYTE*)dib + 40);
  DWORD colors = h->biClrUsed ? h->biClrUsed : 256;
  LONG w = h->biWidth, ht = h->biHeight;
  DWORD stride = DibRowBytes(w, 8);
  Encoder e;
  e.out.reserve(1024 + (size_t)w * ht / 2);
  for (char c : {'G', 'I', 'F', '8', '9', 'a'}) e.out.push_back((BYTE)c);
  auto put16 = [&](LONG v) { e.out.push_back((BYTE)v); e.out.push_back((BYTE)(v >> 8)); };
  put16(w);
  put16(ht);
  e.out.push_back(0xF7);
  e.out.push_back(0);
  e.out.push_back(0);
  for (DWORD i = 0; i < 256; ++i) {
    RGBQUAD q = i < colors ? pal[i] : RGBQUAD{0, 0, 0, 0};
    e.out.push_back(q.rgbRed);
    e.out.push_back(q.rgbGreen);
    e.out.push_back(q.rgbBlue);
  }
  e.out.push_back(',');
  put16(0);
  put16(0);
  put16(w);
  put16(ht);
  e.out.push_back(0);
  e.out.push_back(8);
  e.htab.assign(kHash, -1);
  e.codetab.assign(kHash, 0);
  e.Output(256);
  long long total = (long long)w * ht;
  auto pixel = [&](long long i) {
    LONG y = (LONG)(i / w), x = (LONG)(i % w);
    return bits[(size_t)(ht - 1 - y) * stride + x];
  };
  int ent = pixel(0);
  for (long long i = 1; i < total; ++i) {
    int p = pixel(i);
    // ent stays below 4,096, so pixel and prefix code share a key without overlapping. For p = 5
    // and ent = 300 the key is 20780 and the first slot 380.
    long key = ((long)p << 12) + ent;
    int idx = (p << 4) ^ ent;
    bool found = false;
    if (e.htab[idx] == key) {
      ent = e.codetab[idx];
      continue;
    }
    if (e.htab[idx] >= 0) {
      int disp = idx == 0 ? 1 : kHash - idx;
      do {
        idx -= disp;
        if (idx < 0) idx += kHash;
        if (e.htab[idx] == key) {
          ent = e.codetab[idx];
          found = true;
          break;
        }
      } while (e.htab[idx] >= 0);
      if (found) continue;
    }
    e.Output(ent);
    // The probe left idx on an empty slot, which takes the new string. When no codes remain, both
    // sides start over with a clear code.
    if (e.freeEnt < 4096) {
      e.codetab[idx] = e.freeEnt++;
      e.htab[idx] = key;
    } else {
      e.htab.assign(kHash, -1);
      e.freeEnt = 258;
      e.clearPending = true;
      e.Output(256);
    }
    ent = p;
  }
  e.Output(ent);
  e.Output(257);
  e.Finish();
  e.out.push_back(0);
  e.out.push_back(';');

  CWinFile f;
  if (!f.Open(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS)) return 0;
  if (f.Write(e.out.data(), (long)e.out.size()) != (long)e.out.size()) {
    f.Close();
    DeleteFileA(path);
    return 0;
  }
  return 1;
}
