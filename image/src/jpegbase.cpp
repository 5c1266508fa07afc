// The Exif reader's baseline JPEG decoder (SOF0, 8-bit, one or three
// components) writing YCbCr planes, and the Exif JPEG file object that finds
// the Exif structure in the APP1 segment.
#include "exifread.h"

#include <cstring>
#include <memory>

namespace {
// Maps a coefficient's place in the zigzag order of the stream to its row-major place in the 8 x 8
// block. For example, entry 2 is 8, so the third coefficient goes to row 1, column 0.
const int kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                         41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                         30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Flat lookup table with 2^L entries, where L is the longest code length in use. The next L bits
// of the stream index it directly, giving the symbol and the true length of its code. A length of
// 0 marks a bit pattern that no code covers.
struct CJpegHuffTable {
  int L = 0;
  std::vector<BYTE> sym, len;
};

// Bit buffer over the entropy-coded data. The unread bits sit at the top of buf, and bits counts
// how many are valid. Bytes come from the stream in blocks of in.size(), so the stream's own
// position runs ahead of the decoder and must not be moved by others during a scan.
struct CJpegBitReader {
  CExifStream* s = nullptr;
  DWORD remaining = 0;  // bytes left in the stream from the scan start
  uint32_t buf = 0;
  int bits = 0;
  std::vector<BYTE> in;
  size_t fill = 0, pos = 0;
  bool lastFF = false;
  int overrun = 0;  // bytes asked for past the end of the stream

  int NextByte() {
    if (pos >= fill) {
      size_t n = remaining < in.size() ? remaining : in.size();
      if (n == 0) {  // past the end: zero bits, counted so that decoding can stop
        ++overrun;
        return 0;
      }
      if (s->Read((DWORD)n, in.data())) return 0;
      remaining -= (DWORD)n;
      fill = n;
      pos = 0;
    }
    return in[pos++];
  }
  // Loads only as many whole bytes as the request needs. Stopping once bits exceeds 24 keeps the
  // shift below from going negative, so a new byte always fits in the 32-bit buffer.
  void TopUp(int need) {
    while (bits < need && bits <= 24) {
      int b = NextByte();
      // A data byte of FF is stored as FF 00, so the zero after an FF is dropped: FF 00 A5
      // delivers FF A5. lastFF is a member because the pair may be split between two calls or two
      // buffer loads.
      if (lastFF && b == 0) {
        lastFF = false;
        b = NextByte();
      }
      lastFF = b == 0xFF;
      buf |= (uint32_t)b << (24 - bits);
      bits += 8;
    }
  }
  // n must be at least 1, since a shift by 32 is undefined. Get returns early for 0, and BuildHuff
  // refuses a table with no codes, so L is at least 1 in Decode.
  uint32_t Peek(int n) {
    TopUp(n);
    return buf >> (32 - n);
  }
  void Skip(int n) {
    buf <<= n;
    bits -= n;
  }
  int Get(int n) {
    if (n == 0) return 0;
    uint32_t v = Peek(n);
    Skip(n);
    return (int)v;
  }
  void AlignToByte() {
    // Bytes are loaded whole, so the remainder modulo 8 is the unused tail of a partly read byte.
    // With 13 bits left, 5 are dropped and one full byte stays buffered.
    int drop = bits % 8;
    Skip(drop);
  }
};

// Turns the s raw bits of a coefficient into a signed value; a leading 0 bit means negative. With
// s = 3, the bits 101 (5) stay 5, while 010 (2) is below 4 and becomes 2 - 8 + 1 = -5.
inline int Extend(int v, int s) { return s == 0 ? 0 : (v < (1 << (s - 1)) ? v - (1 << s) + 1 : v); }
}

// ---- inverse DCT: rows then columns, 13-bit constants ----
void InverseDct8x8(int* b) {
  // Each constant is a factor times 8192, for example 0.298631 * 8192 = 2446. The 64-bit type
  // leaves ample room for the products of large coefficients from a damaged stream.
  const int64_t F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373, F1175 = 9633, F1501 = 12299,
                F1847 = 15137, F1961 = 16069, F2053 = 16819, F2562 = 20995, F3072 = 25172;
  int64_t ws[64];
  // One-dimensional transform of eight values, used for both directions by changing the strides.
  // Rows write wide intermediates to out, while columns add 128, clamp to 0..255 and write to
  // outInt; the pointer not in use is null.
  auto pass = [&](const int64_t* in, int stride, int64_t* out, int ostride, int shift, int64_t round, bool add128,
                  int* outInt) {
    int64_t z1, z2, z3, z4, z5, t0, t1, t2, t3, t10, t11, t12, t13;
    // Even coefficients 0, 2, 4 and 6 form t10 to t13. The factor 8192 on the terms for 0 and 4
    // brings them to the same 13-bit scale as the multiplied ones.
    z2 = in[2 * stride]; z3 = in[6 * stride];
    z1 = (z2 + z3) * F0541;
    t2 = z1 + z3 * (-F1847);
    t3 = z1 + z2 * F0765;
    t0 = (in[0] + in[4 * stride]) * 8192;
    t1 = (in[0] - in[4 * stride]) * 8192;
    t10 = t0 + t3; t13 = t0 - t3; t11 = t1 + t2; t12 = t1 - t2;
    // Odd coefficients 7, 5, 3 and 1 form t0 to t3, sharing the products z1 to z5 to save
    // multiplications. The sums must be taken before the t values are scaled in place.
    t0 = in[7 * stride]; t1 = in[5 * stride]; t2 = in[3 * stride]; t3 = in[1 * stride];
    z1 = t0 + t3; z2 = t1 + t2; z3 = t0 + t2; z4 = t1 + t3;
    z5 = (z3 + z4) * F1175;
    t0 *= F0298; t1 *= F2053; t2 *= F3072; t3 *= F1501;
    z1 *= -F0899; z2 *= -F2562; z3 *= -F1961; z4 *= -F0390;
    z3 += z5; z4 += z5;
    t0 += z1 + z3; t1 += z2 + z4; t2 += z2 + z3; t3 += z1 + z4;
    // Outputs mirror each other: sample i adds the odd part to the even part, and sample 7 - i
    // subtracts it.
    int64_t r[8] = {t10 + t3, t11 + t2, t12 + t1, t13 + t0, t13 - t0, t12 - t1, t11 - t2, t10 - t3};
    for (int i = 0; i < 8; ++i) {
      int64_t v = (r[i] + round) >> shift;
      if (add128) {
        v += 128;
        outInt[i * ostride] = (int)(v < 0 ? 0 : v > 255 ? 255 : v);
      } else {
        out[i * ostride] = v;
      }
    }
  };
  for (int row = 0; row < 8; ++row) {
    int64_t in[8];
    bool acZero = true;
    for (int i = 0; i < 8; ++i) {
      in[i] = b[row * 8 + i];
      if (i && in[i]) acZero = false;
    }
    if (acZero) {
      // Shortcut for a row with only its first coefficient. It gives exactly what pass would:
      // value * 8192 shifted right by 11 is value * 4, as the row pass keeps two extra bits of
      // precision.
      for (int i = 0; i < 8; ++i) ws[row * 8 + i] = in[0] * 4;
      continue;
    }
    // The shift of 11 removes the 13 constant bits but leaves two for precision; 1024 is half of
    // 2^11, for rounding.
    pass(in, 1, ws + row * 8, 1, 11, 1024, false, nullptr);
  }
  for (int col = 0; col < 8; ++col) {
    bool acZero = true;
    for (int i = 1; i < 8; ++i)
      if (ws[i * 8 + col]) acZero = false;
    if (acZero) {
      // The same shortcut for a flat column: 5 bits go, two from the row pass and three for the
      // transform's division by 8. A block with only a DC of 80 has 320 here, and (320 + 16) >> 5
      // = 10 gives samples of 138.
      int64_t v = ((ws[col] + 16) >> 5) + 128;
      int c = (int)(v < 0 ? 0 : v > 255 ? 255 : v);
      for (int i = 0; i < 8; ++i) b[i * 8 + col] = c;
      continue;
    }
    // The shift of 18 is 13 constant bits plus the two kept by the rows plus three for the
    // division by 8. The results overwrite b, which is possible because the input now comes from
    // ws.
    pass(ws + col, 8, nullptr, 8, 18, 131072, true, b + col);
  }
}

// The upper members are filled by HandleSegment from the header segments, apart from the scan
// layout, which StartScan sets. The scan state below lets ReadBand stop after a band and go on at
// the next MCU row. The tables and pred are indexed by scan position, and scan[i].frame leads from
// there to comp.
struct CJpegDecoder::Impl {
  CExifStream* s;
  int height = 0, width = 0, ncomp = 0, hmax = 1, vmax = 1;
  struct Comp {
    int id, h, v, tq;
  } comp[3];
  int nscan = 0;
  struct ScanComp {
    int frame, ac, dc, plane;
  } scan[3];
  int planes[3] = {0, 1, 2};
  std::unique_ptr<WORD[]> quant[4];
  // DC table 0 is at index 0, AC table 0 at 1, DC table 1 at 2 and AC table 1 at 3.
  std::vector<BYTE> huff[4];  // counts then symbols, index table * 2 + class
  bool haveHuff[4] = {false, false, false, false};
  DWORD sosPos = 0;
  int restart = 0;
  // scan state
  bool scanning = false;
  CJpegBitReader br;
  CJpegHuffTable dcT[3], acT[3];
  int pred[3] = {0, 0, 0};
  int mcuCount = 0, expectRst = 0;
  int mcuRowsDone = 0;
};

CJpegDecoder::CJpegDecoder(CExifStream* s) : d(new Impl) { d->s = s; }
CJpegDecoder::~CJpegDecoder() { delete d; }

int CJpegDecoder::Width() const { return d->width; }
int CJpegDecoder::Height() const { return d->height; }

// The restart interval must be cleared because a file without a DRI segment never sets it, and a
// value from an earlier parse would make the decoder look for markers that are not there.
void CJpegDecoder::Reset() {
  d->height = d->width = 0;
  d->restart = 0;
}

// Walks the segment headers without decoding anything, and succeeds only if a SOF0 comes before
// the first SOS. On success the stream stands at offset 2, just past the SOI, where the callers'
// marker loops begin.
int CJpegDecoder::CheckBaseline() {
  DWORD size = d->s->Size();
  BYTE b[4];
  if (size < 2 || d->s->Seek(0) || d->s->Read(2, b) || b[0] != 0xFF || b[1] != 0xD8) return EXIF_E_NOT_BASELINE;
  DWORD pos = 2;
  bool sof0 = false;
  while ((uint64_t)pos + 4 <= size) {
    if (d->s->Read(4, b) || b[0] != 0xFF) return EXIF_E_NOT_BASELINE;
    if (b[1] == 0xC0) sof0 = true;
    if (b[1] == 0xDA) {
      if (!sof0) return EXIF_E_NOT_BASELINE;
      return d->s->Seek(2) ? EXIF_E_NOT_BASELINE : EXIF_OK;
    }
    // C1 to CF are the other frame types and are refused, except C4 (Huffman tables), C8
    // (reserved) and CC (arithmetic conditioning), which are not frame headers.
    if ((b[1] >= 0xC1 && b[1] <= 0xCF) && b[1] != 0xC4 && b[1] != 0xC8 && b[1] != 0xCC) return EXIF_E_NOT_BASELINE;
    DWORD len = (DWORD)b[2] << 8 | b[3];
    // The stored length counts its own two bytes but not the marker, hence the extra 2.
    pos += len + 2;
    if (pos > size || d->s->Seek(pos)) return EXIF_E_NOT_BASELINE;
  }
  return EXIF_E_NOT_BASELINE;
}

int CJpegDecoder::ReadMarker(WORD& marker) {
  BYTE b[2];
  if (d->s->Read(2, b)) return EXIF_E_SEGMENT;
  marker = (WORD)(b[0] << 8 | b[1]);
  return EXIF_OK;
}

// Expects the stream just after the marker, at the length field. On success it leaves the stream
// at the next marker, except for SOS, whose position is only remembered for StartScan.
int CJpegDecoder::HandleSegment(WORD marker) {
  if ((marker >> 8) != 0xFF) return EXIF_E_SEGMENT;
  BYTE m = (BYTE)marker;
  if (m == 0xD8 || m == 0xD9) return EXIF_E_SEGMENT;
  DWORD p = d->s->Tell();
  BYTE lb[2];
  if (d->s->Read(2, lb)) return EXIF_E_SEGMENT;
  DWORD L = (DWORD)lb[0] << 8 | lb[1];
  if (L < 2 || (uint64_t)p + L > d->s->Size()) return EXIF_E_SEGMENT;
  auto read = [&](DWORD n, BYTE* buf) { return d->s->Read(n, buf) == EXIF_OK; };
  switch (m) {
    case 0xC0: {
      BYTE h[6];
      if (L < 8 || !read(6, h)) return EXIF_E_SEGMENT;
      if (h[0] != 8) return EXIF_E_SEGMENT;
      d->height = h[1] << 8 | h[2];
      d->width = h[3] << 8 | h[4];
      if (!d->height || !d->width) return EXIF_E_SEGMENT;
      if (h[5] != 1 && h[5] != 3) return EXIF_E_UNSUPPORTED;
      d->ncomp = h[5];
      // The fixed part is 8 bytes including the length field, plus 3 per component, so a colour
      // frame needs at least 17.
      if (L < 8u + 3u * d->ncomp) return EXIF_E_SEGMENT;
      d->hmax = d->vmax = 1;
      for (int i = 0; i < d->ncomp; ++i) {
        BYTE c[3];
        if (!read(3, c)) return EXIF_E_SEGMENT;
        int hf = c[1] >> 4, vf = c[1] & 15;
        if (hf < 1 || hf > 4 || vf < 1 || vf > 4 || c[2] > 3) return EXIF_E_SEGMENT;
        d->comp[i] = {c[0], hf, vf, c[2]};
        if (hf > d->hmax) d->hmax = hf;
        if (vf > d->vmax) d->vmax = vf;
      }
      break;
    }
    case 0xC4: {
      DWORD end = p + L;
      // One segment may carry several tables, so the loop runs until the segment's end. The check
      // after it refuses a last table that overshoots that end.
      while (d->s->Tell() < end) {
        BYTE tc;
        if (!read(1, &tc)) return EXIF_E_SEGMENT;
        int cls = tc >> 4, num = tc & 15;
        if (cls > 1 || num > 1) return EXIF_E_SEGMENT;
        BYTE counts[16];
        if (!read(16, counts)) return EXIF_E_SEGMENT;
        DWORD total = 0;
        for (int i = 0; i < 16; ++i) total += counts[i];
        if (d->s->Tell() + total > end) return EXIF_E_SEGMENT;
        std::vector<BYTE> t(16 + total);
        std::memcpy(t.data(), counts, 16);
        if (total && !read(total, t.data() + 16)) return EXIF_E_SEGMENT;
        // The table is replaced only once it has been read in full, so a short read leaves the
        // earlier one in place.
        d->huff[num * 2 + cls].swap(t);
        d->haveHuff[num * 2 + cls] = true;
      }
      if (d->s->Tell() != end) return EXIF_E_SEGMENT;
      break;
    }
    case 0xDB: {
      DWORD end = p + L;
      while (d->s->Tell() < end) {
        BYTE pq;
        if (!read(1, &pq)) return EXIF_E_SEGMENT;
        // Only 8-bit tables with ids 0 to 3 are taken, which matches the four slots of quant.
        if ((pq >> 4) != 0 || (pq & 15) > 3) return EXIF_E_SEGMENT;
        BYTE q[64];
        if (!read(64, q)) return EXIF_E_SEGMENT;
        d->quant[pq & 15].reset(new WORD[64]);
        // Values stay in zigzag order. DecodeRows relies on this: it multiplies by q[k] with the
        // zigzag index and uses kZigZag only for the destination.
        for (int i = 0; i < 64; ++i) d->quant[pq & 15][i] = q[i];
      }
      if (d->s->Tell() != end) return EXIF_E_SEGMENT;
      break;
    }
    case 0xDD: {
      BYTE r[2];
      if (L != 4 || !read(2, r)) return EXIF_E_SEGMENT;
      d->restart = r[0] << 8 | r[1];
      break;
    }
    case 0xDA: {
      // Every 8 x 8 block of the picture takes at least two bits of the scan
      // (a DC and an end-of-block code): a frame the rest of the stream cannot
      // hold is refused before any memory is taken for it.
      uint64_t blocks = (uint64_t)((d->width + 7) / 8) * (uint64_t)((d->height + 7) / 8);
      // The factor 4 is 8 bits per byte over 2 bits per block. A 1600 x 1200 frame has 30000
      // blocks and so needs at least 7500 bytes.
      if (blocks > (uint64_t)(d->s->Size() - p) * 4) return EXIF_E_SEGMENT;
      d->sosPos = p;
      break;
    }
    default:
      break;
  }
  if (m != 0xDA && d->s->Seek(p + L)) return EXIF_E_SEGMENT;
  return EXIF_OK;
}

// Needed once the headers are read, because a DQT may come after the SOF0 that refers to it.
// DecodeRows uses the table pointers without testing them.
int CJpegDecoder::CheckQuantTables() {
  if (!d->ncomp) return EXIF_E_SEGMENT;
  for (int i = 0; i < d->ncomp; ++i)
    if (!d->quant[d->comp[i].tq]) return EXIF_E_SEGMENT;
  return EXIF_OK;
}

int CJpegDecoder::SetPlaneOrder(const int* planes) {
  // Entry i is the output plane for the i-th component of the scan. The values are not checked
  // until StartScan, so an order that is no permutation shows up there as EXIF_E_ARG.
  for (int i = 0; i < 3; ++i) d->planes[i] = planes[i];
  return EXIF_OK;
}

int CJpegDecoder::Parse() {
  Reset();
  int rc = CheckBaseline();
  if (rc) return rc;
  if (d->s->Seek(2)) return EXIF_E_NOT_BASELINE;
  for (;;) {
    WORD m;
    if ((rc = ReadMarker(m))) return rc;
    if ((rc = HandleSegment(m))) return rc;
    if (m == 0xFFDA) break;
  }
  return CheckQuantTables();
}

namespace {
// Takes the 16 counts per code length followed by the symbols in code order, as HandleSegment
// stores them. Codes are handed out in ascending order, so they need not be stored.
int BuildHuff(const std::vector<BYTE>& counts, CJpegHuffTable& t) {
  int L = 0;
  for (int l = 16; l >= 1; --l)
    if (counts[l - 1]) {
      L = l;
      break;
    }
  if (!L) return EXIF_E_HUFFTABLE;
  t.L = L;
  t.sym.assign((size_t)1 << L, 0);
  t.len.assign((size_t)1 << L, 0);
  size_t next = 0, k = 16;
  for (int l = 1; l <= L; ++l)
    for (int i = 0; i < counts[l - 1]; ++i) {
      // A code of length l owns every L-bit pattern that begins with it. With L = 3, a 1-bit code
      // fills 4 entries and a 3-bit code fills 1.
      size_t span = (size_t)1 << (L - l);
      // Stops counts that claim more codes than L bits can hold, which would otherwise write
      // beyond the table.
      if (next + span > t.sym.size() || k >= counts.size()) return EXIF_E_HUFFTABLE;
      for (size_t j = 0; j < span; ++j) {
        t.sym[next + j] = counts[k];
        t.len[next + j] = (BYTE)l;
      }
      next += span;
      ++k;
    }
  return EXIF_OK;
}

int Decode(CJpegBitReader& br, const CJpegHuffTable& t, int& sym) {
  // Peeks L bits but consumes only the matched code's length, so the bits after a short code stay
  // for the next read.
  uint32_t bits = br.Peek(t.L);
  int len = t.len[bits];
  if (!len) return EXIF_E_HUFFCODE;
  br.Skip(len);
  sym = t.sym[bits];
  return EXIF_OK;
}
}

int CJpegDecoder::StartScan() {
  if (d->s->Seek(d->sosPos)) return EXIF_E_SEGMENT;
  BYTE h[3];
  if (d->s->Read(3, h)) return EXIF_E_SEGMENT;
  // Only a single scan that interleaves all components of the frame is decoded.
  if (h[2] != d->ncomp) return EXIF_E_UNSUPPORTED;
  d->nscan = h[2];
  for (int i = 0; i < d->nscan; ++i) {
    BYTE c[2];
    if (d->s->Read(2, c)) return EXIF_E_SEGMENT;
    int frame = -1;
    for (int k = 0; k < d->ncomp; ++k)
      if (d->comp[k].id == c[0]) frame = k;
    int dc = c[1] >> 4, ac = c[1] & 15;
    if (frame < 0 || dc > 1 || ac > 1 || !d->haveHuff[dc * 2] || !d->haveHuff[ac * 2 + 1]) return EXIF_E_SEGMENT;
    d->scan[i] = {frame, ac, dc, d->planes[i]};
  }
  // These three bytes close the scan header (spectral range and approximation) and carry no choice
  // in baseline. They must be consumed because the entropy-coded data starts right after them.
  BYTE tail[3];
  if (d->s->Read(3, tail)) return EXIF_E_SEGMENT;
  bool seen[3] = {false, false, false};
  for (int i = 0; i < d->nscan; ++i) {
    int rc;
    if ((rc = BuildHuff(d->huff[d->scan[i].dc * 2], d->dcT[i])) || (rc = BuildHuff(d->huff[d->scan[i].ac * 2 + 1], d->acT[i])))
      return rc;
    const Impl::Comp& c = d->comp[d->scan[i].frame];
    // DecodeRows reads a single block per MCU for planes 1 and 2, so only plane 0 may have larger
    // sampling factors.
    if (d->scan[i].plane != 0 && (c.h != 1 || c.v != 1)) return EXIF_E_UNSUPPORTED;
    // Makes the plane numbers a permutation of 0 to nscan - 1, so no two components write to the
    // same plane.
    if (d->scan[i].plane < 0 || d->scan[i].plane >= d->nscan || seen[d->scan[i].plane]) return EXIF_E_ARG;
    seen[d->scan[i].plane] = true;
    d->pred[i] = 0;
  }
  d->br = CJpegBitReader();
  d->br.s = d->s;
  DWORD here = d->s->Tell(), size = d->s->Size();
  d->br.remaining = size > here ? size - here : 0;
  // Falls back to smaller read buffers when memory is short, halving from 16384 down to 128 bytes.
  for (size_t cap = 16384; cap >= 128; cap /= 2) {
    try {
      d->br.in.resize(cap);
      break;
    } catch (...) {
    }
  }
  d->mcuCount = 0;
  d->expectRst = 0;
  d->mcuRowsDone = 0;
  d->scanning = true;
  return EXIF_OK;
}

void CJpegDecoder::EndScan() {
  d->scanning = false;
  d->br.in.clear();
}

namespace {
// Decodes MCU rows [first, first + count) into planes whose row 0 is the
// band's first luma row.
int DecodeRows(CJpegDecoder::Impl* d, CYccPlanes& p, int firstMcuRow, int mcuRows) {
  // An MCU covers 8 * hmax by 8 * vmax luma samples. With 2 x 2 sampling and a width of 100, there
  // are (100 + 15) / 16 = 7 MCUs per row.
  const int mcuW = 8 * d->hmax, mcuH = 8 * d->vmax;
  const int mcusPerRow = (d->width + mcuW - 1) / mcuW;
  int block[64];
  for (int mr = 0; mr < mcuRows; ++mr) {
    for (int mx = 0; mx < mcusPerRow; ++mx) {
      if (d->restart) {
        // Markers are looked for before an MCU, not after one, so none is expected behind the last
        // MCU. With an interval of 4, MCUs 0 to 3 raise the count to 4 and the marker is read
        // before MCU 4.
        if (d->mcuCount == d->restart) {
          d->br.AlignToByte();
          d->br.lastFF = false;
          int m = d->br.Get(16);
          if (m != 0xFFD0 + d->expectRst) return EXIF_E_RESTART;
          // DC prediction starts afresh after each restart marker, in step with the encoder.
          for (int& pr : d->pred) pr = 0;
          // Set to 1, not 0, because the MCU about to be decoded already counts towards the new
          // interval.
          d->mcuCount = 1;
          d->expectRst = (d->expectRst + 1) % 8;
        } else {
          ++d->mcuCount;
        }
      }
      // Complete data ends at most a few bytes of look-ahead before the
      // reader runs dry; a stream that ends earlier is reported, instead of
      // decoding the rest of a cut-off or forged picture from nothing.
      if (d->br.overrun > 4) return EXIF_E_FILE;
      for (int sc = 0; sc < d->nscan; ++sc) {
        const CJpegDecoder::Impl::Comp& c = d->comp[d->scan[sc].frame];
        const WORD* q = d->quant[c.tq].get();
        int plane = d->scan[sc].plane;
        int bh = plane == 0 ? c.h : 1, bv = plane == 0 ? c.v : 1;
        for (int by = 0; by < bv; ++by)
          for (int bx = 0; bx < bh; ++bx) {
            std::memset(block, 0, sizeof block);
            int s, rc;
            if ((rc = Decode(d->br, d->dcT[sc], s))) return rc;
            // Bounds the bit count handed to Get and Extend, since the symbol is a raw byte from
            // the file.
            if (s > 16) return EXIF_E_HUFFCODE;
            // The stream holds only the difference from the same component's previous DC value, so
            // blocks must be decoded in order and none can be skipped.
            d->pred[sc] += Extend(d->br.Get(s), s);
            block[0] = d->pred[sc] * q[0];
            for (int k = 1; k < 64;) {
              if ((rc = Decode(d->br, d->acT[sc], s))) return rc;
              if (s == 0) break;
              // The high four bits are a run of zeros, the low four the size of the value. From k
              // = 1, symbol 0x23 skips to k = 3 and reads 3 bits. Symbol 0xF0 skips 15, stores a
              // zero and so passes 16 places.
              k += s >> 4;
              // A run may lead past the end of the block, so this must come before kZigZag, q and
              // block are indexed.
              if (k > 63) return EXIF_E_HUFFCODE;
              int size = s & 15;
              block[kZigZag[k]] = Extend(d->br.Get(size), size) * q[k];
              ++k;
            }
            InverseDct8x8(block);
            // Where the block goes in its plane.
            LONG pw, ph;
            BYTE* base;
            LONG x0, y0;
            if (plane == 0) {
              pw = p.m_width; ph = p.m_height; base = p.Y();
              x0 = mx * mcuW + bx * 8 * (d->hmax / c.h);
              y0 = mr * mcuH + by * 8 * (d->vmax / c.v);
              if (d->ncomp == 1) { x0 = mx * 8; y0 = mr * 8; }
            } else {
              pw = p.m_cwidth; ph = p.m_cheight; base = plane == 1 ? p.Cb() : p.Cr();
              x0 = mx * 8;
              y0 = mr * 8;
            }
            for (int yy = 0; yy < 8; ++yy) {
              // Blocks at the right and bottom edges can reach past the plane; the surplus samples
              // are decoded but not stored.
              LONG y = y0 + yy;
              if (y >= ph) break;
              for (int xx = 0; xx < 8; ++xx) {
                LONG x = x0 + xx;
                if (x >= pw) break;
                base[(size_t)y * pw + x] = (BYTE)block[yy * 8 + xx];
              }
            }
          }
      }
    }
  }
  (void)firstMcuRow;
  return EXIF_OK;
}

int MakePlanes(CJpegDecoder::Impl* d, LONG rows, std::unique_ptr<CYccPlanes>& p) {
  // Grey pictures are given 2 x 2 chroma planes too, so callers receive the same plane layout as
  // for colour.
  int hf = d->ncomp == 1 ? 2 : d->hmax, vf = d->ncomp == 1 ? 2 : d->vmax;
  if (hf > 2 || vf > 2) return EXIF_E_UNSUPPORTED;
  p.reset(new CYccPlanes(hf, vf));
  // Rounds up to a multiple of the sampling factor so that chroma samples cover whole luma groups:
  // with hf = 2, a width of 101 becomes 102.
  LONG w = (d->width + hf - 1) / hf * hf;
  LONG h = (rows + vf - 1) / vf * vf;
  int rc = p->Allocate(w, h);
  if (rc) return rc;
  // 128 is neutral chroma. One call fills both planes, which relies on Cr following Cb directly in
  // memory.
  if (d->ncomp == 1) std::memset(p->Cb(), 128, (size_t)p->m_cwidth * p->m_cheight * 2);
  return EXIF_OK;
}
}

int CJpegDecoder::ReadImage(CYccPlanes** out) {
  *out = nullptr;
  // Whole-image decoding serves thumbnails; a frame far larger than any
  // thumbnail is refused before planes are allocated for it.
  if ((uint64_t)d->width * d->height > 16ull * 1000 * 1000) return EXIF_E_MEMORY;
  int rc = StartScan();
  if (rc) return rc;
  std::unique_ptr<CYccPlanes> p;
  const int mcuH = 8 * d->vmax;
  const int mcuRows = (d->height + mcuH - 1) / mcuH;
  // Decode into planes covering whole MCU rows, then keep the image's rows.
  if ((rc = MakePlanes(d, (LONG)mcuRows * (d->ncomp == 1 ? 8 : mcuH), p))) { EndScan(); return rc; }
  if ((rc = DecodeRows(d, *p, 0, mcuRows))) { EndScan(); return rc; }
  EndScan();
  int hf = p->m_h, vf = p->m_v;
  LONG w = (d->width + hf - 1) / hf * hf, h = (d->height + vf - 1) / vf * vf;
  // With an odd width and hf = 2, the rounded-up plane has one column beyond the picture. It gets
  // a copy of the last real column, so padding from the encoder does not show at the edge; the
  // next statement does the same for the bottom row.
  if (d->width % hf)
    for (LONG y = 0; y < p->m_height; ++y) p->Y()[(size_t)y * p->m_width + d->width] = p->Y()[(size_t)y * p->m_width + d->width - 1];
  if (d->height % vf) std::memcpy(p->Y() + (size_t)d->height * p->m_width, p->Y() + (size_t)(d->height - 1) * p->m_width, p->m_width);
  // Shrink to the image's rounded-up size.
  std::unique_ptr<CYccPlanes> fit(new CYccPlanes(hf, vf));
  if ((rc = fit->Allocate(w, h))) return rc;
  // The source and target strides are taken separately, and only the first h rows are kept, which
  // drops the rows that merely filled up the last MCU row.
  for (LONG y = 0; y < h; ++y) std::memcpy(fit->Y() + (size_t)y * w, p->Y() + (size_t)y * p->m_width, w);
  for (LONG y = 0; y < fit->m_cheight; ++y) {
    std::memcpy(fit->Cb() + (size_t)y * fit->m_cwidth, p->Cb() + (size_t)y * p->m_cwidth, fit->m_cwidth);
    std::memcpy(fit->Cr() + (size_t)y * fit->m_cwidth, p->Cr() + (size_t)y * p->m_cwidth, fit->m_cwidth);
  }
  *out = fit.release();
  return EXIF_OK;
}

int CJpegDecoder::ReadBand(LONG rows, CYccPlanes** out) {
  *out = nullptr;
  int rc;
  // The first call opens the scan and later calls continue it. After the last band or an error the
  // scan is closed, so another call starts again from the top of the picture.
  if (!d->scanning && (rc = StartScan())) return rc;
  const int mcuH = 8 * (d->ncomp == 1 ? 1 : d->vmax);
  const int mcuRowsTotal = (d->height + mcuH - 1) / mcuH;
  LONG left = (LONG)d->height - (LONG)d->mcuRowsDone * mcuH;
  if (left <= 0) { EndScan(); return EXIF_E_STATE; }
  // Bands consist of whole MCU rows, so the request is rounded down: 100 rows at an MCU height of
  // 16 give 96. A request below one MCU height fails with EXIF_E_ARG, unless fewer rows than that
  // are left.
  LONG band = rows / mcuH * mcuH;
  if (left < rows) band = left;
  if (band <= 0) { EndScan(); return EXIF_E_ARG; }
  int mcuRows = (int)((band + mcuH - 1) / mcuH);
  if (d->mcuRowsDone + mcuRows > mcuRowsTotal) mcuRows = mcuRowsTotal - d->mcuRowsDone;
  std::unique_ptr<CYccPlanes> p;
  // The planes are as high as the decoded MCU rows, so the last band can hold rows below the
  // picture. With 40 rows left and an MCU height of 16, it is 48 high, and the caller must use
  // Height() to cut it.
  if ((rc = MakePlanes(d, (LONG)mcuRows * mcuH, p))) { EndScan(); return rc; }
  if ((rc = DecodeRows(d, *p, d->mcuRowsDone, mcuRows))) { EndScan(); return rc; }
  d->mcuRowsDone += mcuRows;
  if (d->mcuRowsDone >= mcuRowsTotal) EndScan();
  *out = p.release();
  return EXIF_OK;
}

// ---- Exif JPEG file ----
CExifJpegFile::CExifJpegFile(CExifStream* s)
    : CExifTiffFile(s), m_decoder(s), m_window(nullptr), m_windowReader(nullptr), m_positioning(1) {
  // Three numerator and denominator pairs, 0.299, 0.587 and 0.114: the usual luma weights of red,
  // green and blue, which add up to 1.
  const DWORD def[6] = {299, 1000, 587, 1000, 114, 1000};
  std::memcpy(m_coef, def, sizeof def);
  // Matches an APP1 that directly follows the SOI: 2 bytes of SOI, 2 of marker, 2 of length and 6
  // of identifier. Parse replaces it with the actual position.
  m_thumbOffsetBase = 12;
}

CExifJpegFile::~CExifJpegFile() {
  FreeIfds();
  // The reader was built on the window, so it goes first.
  delete m_windowReader;
  delete m_window;
}

int CExifJpegFile::Parse() {
  // Common exit for errors: it frees what was loaded and nulls the pointers, so the destructor
  // does not delete them again.
  auto fail = [&](int rc) {
    FreeIfds();
    delete m_windowReader;
    m_windowReader = nullptr;
    delete m_window;
    m_window = nullptr;
    return rc;
  };
  m_decoder.Reset();
  m_app2.clear();
  // Besides the check, this places the stream at the first marker, which the loop below depends
  // on.
  int rc = m_decoder.CheckBaseline();
  if (rc) return fail(rc);
  bool found = false;
  for (;;) {
    WORD m;
    if ((rc = m_decoder.ReadMarker(m))) return fail(rc);
    if (m == 0xFFE1) {
      DWORD p = m_stream->Tell();
      BYTE lb[2];
      if (m_stream->Read(2, lb)) return fail(EXIF_E_SEGMENT);
      DWORD L = (DWORD)lb[0] << 8 | lb[1];
      if (L < 2 || (uint64_t)p + L > m_stream->Size()) return fail(EXIF_E_SEGMENT);
      // Only the first Exif segment is loaded. The length field and identifier take 8 bytes, so a
      // longer segment is needed for any content.
      if (!found && L > 8) {
        BYTE id[6];
        if (m_stream->Read(6, id)) return fail(EXIF_E_SEGMENT);
        if (std::memcmp(id, "Exif\0", 5) == 0) {
          // The window begins right after the identifier, because offsets inside the Exif
          // structure count from there and not from the start of the file.
          m_window = new CExifWindowStream(m_stream, m_stream->Tell());
          m_windowReader = new CTiffReader(m_window);
          if ((rc = LoadStructure(m_windowReader))) {
            delete m_windowReader;
            m_windowReader = nullptr;
            delete m_window;
            m_window = nullptr;
            return fail(rc);
          }
          found = true;
          // p is the position of the length field, so p + 8 is where the window starts, now as an
          // offset in the whole file.
          m_thumbOffsetBase = p + 8;
        }
      }
      // An absolute seek is needed because loading the structure reads through the same stream and
      // may leave it anywhere.
      if (m_stream->Seek(p + L)) return fail(EXIF_E_SEGMENT);
      continue;
    }
    if (m == 0xFFE2) {
      DWORD p = m_stream->Tell();
      BYTE lb[2];
      if (m_stream->Read(2, lb)) return fail(EXIF_E_SEGMENT);
      DWORD L = (DWORD)lb[0] << 8 | lb[1];
      // Limits how many APP2 segments one file can make the list hold.
      if (m_app2.size() >= 512 || L == 0) return fail(EXIF_E_ARG);
      m_app2.emplace_back(p + 2, L - 2);
      if (m_stream->Seek(p + L)) return fail(EXIF_E_SEGMENT);
      continue;
    }
    // The remaining segments go to the decoder, so the frame size and tables are ready for
    // decoding the picture after this one pass.
    if ((rc = m_decoder.HandleSegment(m))) return fail(rc);
    if (m == 0xFFDA) break;
  }
  if ((rc = m_decoder.CheckQuantTables())) return fail(rc);
  // Tested last, so a damaged JPEG reports its own error before the lack of Exif data is reported.
  if (!found) return fail(EXIF_E_NOT_EXIF);
  return EXIF_OK;
}
