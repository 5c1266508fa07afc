// Packed DIB helpers: allocation in global memory, measuring, pixel access and
// 24-bit conversion.
#include "imgdib.h"

#include <cstdint>
#include <cstring>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {
const BITMAPINFOHEADER* Hdr(const void* dib) { return static_cast<const BITMAPINFOHEADER*>(dib); }
// DibAlloc refuses every request, however small, while less than this much page file (2 MB) is
// available.
const DWORD kMinPageFile = 0x200000;
}

void DibAdviseLarge(void* block, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only whole 2 MB spans inside the block are advised; the ends keep small pages.
  const uintptr_t kSpan = (uintptr_t)2 << 20;
  // Two spans are the least that surely contain one whole aligned span. A 4 MB block starting 1 MB
  // past a boundary gives up 1 MB at each end and keeps 2 MB.
  if (!block || bytes < 2 * kSpan) return;
  uintptr_t begin = ((uintptr_t)block + kSpan - 1) & ~(kSpan - 1);
  uintptr_t end = ((uintptr_t)block + bytes) & ~(kSpan - 1);
  // The result is ignored because the call is only a hint: the block is usable whether or not the
  // kernel follows it.
  if (end > begin) madvise((void*)begin, end - begin, MADV_HUGEPAGE);
#else
  (void)block;
  (void)bytes;
#endif
}

// Returns the locked address of a movable block, not its handle. The lock is held until
// DibMemFree, which finds the handle again from the address. The contents are not cleared, so a
// caller must write whatever it later reads.
void* DibAlloc(DWORD bytes) {
  MEMORYSTATUS ms;
  std::memset(&ms, 0, sizeof ms);
  ms.dwLength = sizeof ms;
  GlobalMemoryStatus(&ms);
  // The free figure is 64-bit here: cap it rather than cut its high bits, which
  // could turn several free gigabytes into a few megabytes.
  SIZE_T avail = ms.dwAvailPageFile > 0xFFFFFFFFu ? (SIZE_T)0xFFFFFFFFu : ms.dwAvailPageFile;
  if (avail < kMinPageFile || avail < bytes) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  DibAdviseLarge(p, bytes);
  return p;
}

// Undoes DibAlloc: finds the handle, drops the lock and frees the block. Returns 1 only if the
// block is really gone.
int DibMemFree(void* p) {
  HGLOBAL h = GlobalHandle(p);
  if (!h) return 0;
  // GlobalUnlock returns zero both when the last lock is released and when it fails. Only the last
  // error tells the two apart, so it has to be cleared first.
  SetLastError(0);
  if (!GlobalUnlock(h) && GetLastError() != 0) return 0;
  return GlobalFree(h) == nullptr ? 1 : 0;
}

// The result says only whether there was a pointer to free; the outcome of DibMemFree is not
// passed on.
int DibFree(void* p) {
  if (!p) return 0;
  DibMemFree(p);
  return 1;
}

void FreePackedDib(void* dib) { DibFree(dib); }

// Moves the data to a new block, copying the smaller of the two sizes, so pointers into the old
// block are dead after success. On failure the result is null and the old block stays valid and
// with the caller. Bytes beyond the old size are not initialised.
void* DibRealloc(void* p, DWORD bytes) {
  HGLOBAL h = GlobalHandle(p);
  if (!h) return nullptr;
  DWORD old = (DWORD)GlobalSize(h);
  if (old == 0) return nullptr;
  void* n = DibAlloc(bytes);
  if (!n) return nullptr;
  std::memcpy(n, p, old < bytes ? old : bytes);
  DibMemFree(p);
  return n;
}

DWORD DibMemCopy(void* dst, const void* src, DWORD count) {
  std::memmove(dst, src, count);
  return count;
}

void DibMemSet(void* dst, int value, DWORD count) { std::memset(dst, value, count); }

// Bytes compare as unsigned and the first difference decides: 0x80 against 0x7F gives 1. A count
// of zero gives 0.
int DibMemCompare(const void* a, const void* b, DWORD count) {
  const BYTE* x = static_cast<const BYTE*>(a);
  const BYTE* y = static_cast<const BYTE*>(b);
  for (DWORD i = 0; i < count; ++i)
    if (x[i] != y[i]) return (int)x[i] - (int)y[i];
  return 0;
}

BOOL DibIsInfoHeader(const void* dib) { return Hdr(dib)->biSize == 40; }
DWORD DibCompression(const void* dib) { return Hdr(dib)->biCompression; }
// With BI_BITFIELDS three DWORD colour masks stand between the header and the palette, which moves
// everything behind them by 12 bytes.
DWORD DibMaskSize(const void* dib) { return Hdr(dib)->biCompression == BI_BITFIELDS ? 12 : 0; }

// A nonzero biClrUsed wins at any depth, so even a 24-bit DIB can carry a table that DibGetBits
// has to skip. Zero means a full table below 16 bits, such as 1 << 4 = 16 entries, and none from
// 16 bits up.
DWORD DibNumColors(const void* dib) {
  const BITMAPINFOHEADER* h = Hdr(dib);
  if (h->biClrUsed) return h->biClrUsed;
  if (h->biBitCount < 16) return 1u << h->biBitCount;
  return 0;
}

DWORD DibPaletteSize(const void* dib) { return DibNumColors(dib) * 4; }
// Valid only for a packed DIB, where the pixels directly follow the tables. At 8 bits with
// biClrUsed 0 they start at 40 + 0 + 256 * 4 = 1064.
BYTE* DibGetBits(const void* dib) {
  return (BYTE*)dib + 40 + DibMaskSize(dib) + DibPaletteSize(dib);
}
// Rows are padded to whole DWORDs: 5 pixels of 24 bits make 120 bits, (120 + 31) / 32 = 4, hence
// 16 bytes. The product is formed in 64 bits so that it cannot wrap before the division.
DWORD DibRowBytes(LONG width, int bitCount) {
  return (DWORD)((((uint64_t)(DWORD)width * (DWORD)bitCount + 31) / 32) * 4);
}
DWORD DibImageBytes(LONG width, LONG height, int bitCount) {
  return (DWORD)height * DibRowBytes(width, bitCount);
}
LONG DibWidth(const void* dib) { return Hdr(dib)->biWidth; }
LONG DibHeight(const void* dib) { return Hdr(dib)->biHeight; }
int DibBitCount(const void* dib) { return Hdr(dib)->biBitCount; }
DWORD DibStride(const void* dib) { return DibRowBytes(Hdr(dib)->biWidth, Hdr(dib)->biBitCount); }

// The stored size counts only for a nonzero compression, since compressed data has no length that
// follows from its dimensions. For plain rows the size is computed and the field is not consulted.
DWORD DibSizeImage(const void* dib) {
  const BITMAPINFOHEADER* h = Hdr(dib);
  if (h->biCompression && h->biSizeImage) return h->biSizeImage;
  return DibImageBytes(h->biWidth, h->biHeight, h->biBitCount);
}

DWORD DibHeaderSize(const void* dib) { return 40 + DibMaskSize(dib) + DibPaletteSize(dib); }
DWORD DibTotalSize(const void* dib) { return DibHeaderSize(dib) + DibSizeImage(dib); }
DWORD GetPackedDibSize(const void* dib) { return DibTotalSize(dib); }

int DibGetDimensions(const void* dib, LONG* width, LONG* height) {
  *width = Hdr(dib)->biWidth;
  *height = Hdr(dib)->biHeight;
  return 1;
}

int GetFileSizeOfHandle(HANDLE file, DWORD* size) {
  DWORD s = GetFileSize(file, nullptr);
  // A value with the top bit set counts as failure. That covers INVALID_FILE_SIZE as well as
  // lengths from 2 GB up, and the caller's size is then left untouched.
  if ((LONG)s < 0) return -1;
  *size = s;
  return 0;
}

int GetFileSizeOfName(LPCSTR path, DWORD* size) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -1;
  int r = GetFileSizeOfHandle(f, size);
  CloseHandle(f);
  return r;
}

namespace {
// y counts from the top while rows are stored bottom-up: in a picture 10 rows high, y = 0 is
// stored row 9. y must lie within 0 to biHeight - 1. Null pixels means a packed DIB.
const BYTE* PixelRow(const void* dib, const BYTE* pixels, int y) {
  const BYTE* bits = pixels ? pixels : DibGetBits(dib);
  return bits + (size_t)(Hdr(dib)->biHeight - 1 - y) * DibStride(dib);
}
}

// Up to 8 bits the result is a palette index. At 24 bits it is a colour with blue in the low byte,
// the reverse of a COLORREF. Other depths give 0.
DWORD DibGetPixel(const void* dib, const BYTE* pixels, int x, int y) {
  const BYTE* row = PixelRow(dib, pixels, y);
  switch (Hdr(dib)->biBitCount) {
    // The leftmost pixel is the top bit: x = 10 reads byte 1 and shifts it right by 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 24: {
      const BYTE* p = row + x * 3;
      return p[0] + p[1] * 256u + p[2] * 65536u;
    }
    default: return 0;
  }
}

// Takes values in the form DibGetPixel returns. At 1 bit any nonzero value sets the pixel, and at
// 4 bits only the low nibble counts. Pixels sharing the byte are kept, and other depths are left
// unchanged.
void DibSetPixel(void* dib, BYTE* pixels, int x, int y, DWORD value) {
  BYTE* row = const_cast<BYTE*>(PixelRow(dib, pixels, y));
  switch (Hdr(dib)->biBitCount) {
    case 1: {
      BYTE m = (BYTE)(0x80 >> (x & 7));
      if (value) row[x >> 3] |= m; else row[x >> 3] &= (BYTE)~m;
      break;
    }
    case 4:
      if (x & 1) row[x >> 1] = (BYTE)((row[x >> 1] & 0xF0) | (value & 0x0F));
      else row[x >> 1] = (BYTE)((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8: row[x] = (BYTE)value; break;
    case 24: {
      BYTE* p = row + x * 3;
      p[0] = (BYTE)value;
      p[1] = (BYTE)(value >> 8);
      p[2] = (BYTE)(value >> 16);
      break;
    }
    default: break;
  }
}

void* DibCopy(const void* dib) {
  DWORD n = DibTotalSize(dib);
  void* p = DibAlloc(n);
  if (p) std::memcpy(p, dib, n);
  return p;
}

namespace {
// Only the header is cleared; the pixels stay undefined until the caller fills them.
void* CreatePlain(LONG width, LONG height, int bits) {
  if (width <= 0 || height <= 0) return nullptr;
  // Checked in 64 bits before the DWORD arithmetic below, which could wrap to a small allocation.
  // At 24 bits, 30000 x 30000 needs 90000 * 30000 = 2.7 billion bytes and is refused.
  uint64_t total = 40 + (uint64_t)height * DibRowBytes(width, bits);
  if (total > 0x7FFFFFFF) return nullptr;
  DWORD img = DibImageBytes(width, height, bits);
  void* p = DibAlloc(40 + img);
  if (!p) return nullptr;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(p);
  std::memset(h, 0, 40);
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = (WORD)bits;
  return p;
}
}

void* DibCreate24(LONG width, LONG height) { return CreatePlain(width, height, 24); }
void* DibCreate32(LONG width, LONG height) { return CreatePlain(width, height, 32); }

// Drops the fourth byte of each pixel and keeps the stored row order. Each row starts from its own
// stride because 24-bit rows can end in padding: 5 pixels use 15 of 16 bytes.
void* Dib32To24(const void* dib) {
  LONG w = DibWidth(dib), h = DibHeight(dib);
  void* out = DibCreate24(w, h);
  if (!out) return nullptr;
  const BYTE* s = DibGetBits(dib);
  BYTE* d = DibGetBits(out);
  DWORD ss = DibStride(dib), ds = DibStride(out);
  for (LONG y = 0; y < h; ++y) {
    const BYTE* sp = s + (size_t)y * ss;
    BYTE* dp = d + (size_t)y * ds;
    for (LONG x = 0; x < w; ++x) {
      dp[0] = sp[0];
      dp[1] = sp[1];
      dp[2] = sp[2];
      sp += 4;
      dp += 3;
    }
  }
  return out;
}

// Fills an existing 24-bit DIB of the same size and returns 0 without writing if depth or size
// differ. A null bits pointer means that DIB is packed; a DibCon passes its own pointer instead.
int DibCopyTo24(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits) {
  const BITMAPINFOHEADER* s = Hdr(src);
  const BITMAPINFOHEADER* d = Hdr(dst);
  if (d->biBitCount != 24 || d->biWidth != s->biWidth || d->biHeight != s->biHeight) return 0;
  const BYTE* sb = srcBits ? srcBits : DibGetBits(src);
  BYTE* db = dstBits ? dstBits : DibGetBits(dst);
  if (s->biBitCount == 24) {
    std::memcpy(db, sb, DibImageBytes(s->biWidth, s->biHeight, 24));
    return 1;
  }
  const RGBQUAD* pal = reinterpret_cast<const RGBQUAD*>((const BYTE*)src + 40 + DibMaskSize(src));
  DWORD colors = DibNumColors(src);
  DWORD ds = DibStride(dst);
  for (LONG y = 0; y < s->biHeight; ++y) {
    BYTE* dp = db + (size_t)(s->biHeight - 1 - y) * ds;
    for (LONG x = 0; x < s->biWidth; ++x, dp += 3) {
      if (s->biBitCount == 32) {
        const BYTE* sp = sb + (size_t)(s->biHeight - 1 - y) * DibStride(src) + x * 4;
        dp[0] = sp[0]; dp[1] = sp[1]; dp[2] = sp[2];
        continue;
      }
      DWORD i = DibGetPixel(src, sb, x, y);
      // An index beyond a short table, such as 20 with 16 colours, becomes black instead of
      // reading past the palette.
      if (i < colors) {
        dp[0] = pal[i].rgbBlue; dp[1] = pal[i].rgbGreen; dp[2] = pal[i].rgbRed;
      } else {
        dp[0] = dp[1] = dp[2] = 0;
      }
    }
  }
  return 1;
}

// Success yields a new block that the caller frees with DibFree, even for 24-bit input, which is
// simply copied. Depths other than 1, 4, 8, 24 and 32 give null.
void* DibConvert24(HDC, const void* dib) {
  if (!dib) return nullptr;
  int bits = DibBitCount(dib);
  if (bits == 24) return DibCopy(dib);
  if (bits == 32) return Dib32To24(dib);
  if (bits != 1 && bits != 4 && bits != 8) return nullptr;
  void* out = DibCreate24(DibWidth(dib), DibHeight(dib));
  if (!out) return nullptr;
  if (!DibCopyTo24(dib, nullptr, out, nullptr)) {
    DibFree(out);
    return nullptr;
  }
  return out;
}
