// BMP files: header reading, pixels with run-length decoding, and writing.
#include "imgcodec.h"
#include "imgdib.h"
#include "imgstream.h"

#include <cstring>
#include <vector>

namespace {
// Reads and writes BMP files as packed DIBs through CWinFile. Loading takes two calls: BmpReadInfo
// checks the file and fills a 40-byte header from which the caller sizes a block, then BmpRead
// opens the file again, checks that it still matches that block and fills in the colour table and
// pixels. Both apply the same header and size tests, and run-length data passes through
// BmpDecodeRle. BmpWrite goes the other way and stores rows uncompressed. Functions return 1 for
// success and 0 for failure.
bool OpenForRead(CWinFile& f, LPCSTR path, DWORD& size) {
  if (!f.Open(path, GENERIC_READ, OPEN_EXISTING)) return false;
  size = f.GetSize();
  if (size == INVALID_FILE_SIZE) return false;
  return f.Seek(0, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

// Widens a 12-byte core header in place. The fields are copied out first because the same memory
// is then cleared, which also wipes colour table bytes the 40-byte read picked up. biClrUsed ends
// as 0, meaning a full table.
void CoreToInfo(BITMAPINFOHEADER* info) {
  BITMAPCOREHEADER core;
  std::memcpy(&core, info, sizeof core);
  std::memset(info, 0, sizeof *info);
  info->biSize = 40;
  info->biWidth = core.bcWidth;
  info->biHeight = core.bcHeight;
  info->biPlanes = 1;
  info->biBitCount = core.bcBitCount;
}

// Effective colour table length: a biClrUsed of 0 means the full table, so 4 bits give 16 entries.
DWORD Entries(const BITMAPINFOHEADER& h) {
  if (h.biBitCount >= 16) return 0;
  return h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
}

bool SaneHeader(const BITMAPINFOHEADER& h) {
  // Negative heights (top-down rows) are refused too. At the limit, 32768 x 32768 at 24 bits is
  // 3,221,225,472 bytes, which still fits a DWORD.
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 0x8000 || h.biHeight > 0x8000) return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 24: return h.biClrUsed <= (h.biBitCount < 16 ? (1u << h.biBitCount) : 0u);
    default: return false;
  }
}

// Whether the file's pixel data can hold the picture its header claims, so
// that a few bytes never make a huge picture. Uncompressed rows must all be in
// the file. Run-length data describes at most 255 pixels in two bytes (a run);
// escapes that skip pixels are allowed, but a picture may not be larger than
// 256 pixels for every byte of data.
bool DataCanHold(const BITMAPINFOHEADER& h, DWORD offBits, DWORD fileSize) {
  if (offBits >= fileSize) return false;
  uint64_t data = fileSize - offBits;
  if (h.biCompression == 0) return DibImageBytes(h.biWidth, h.biHeight, h.biBitCount) <= data;
  // For example, 100 bytes of data admit at most 25,600 pixels.
  return (uint64_t)h.biWidth * (uint64_t)h.biHeight <= data * 256;
}
}

// The header is written to info even when the result is 0. biCompression stays as the file has it;
// BmpRead clears it once the pixels are loaded.
int BmpReadInfo(BITMAPINFOHEADER* info, LPCSTR path) {
  CWinFile f;
  DWORD size;
  if (!OpenForRead(f, path, size)) return 0;
  BITMAPFILEHEADER fh;
  if (f.Read(&fh, 14) != 14 || f.Read(info, 40) < 12) return 0;
  if ((fh.bfType & 0xFF) != 'B' || (fh.bfType >> 8) != 'M') return 0;
  if (info->biSize == 12) CoreToInfo(info);
  else if (info->biSize < 40) return 0;
  info->biSize = 40;
  return SaneHeader(*info) && DataCanHold(*info, fh.bfOffBits, size) ? 1 : 0;
}

// Returns 1 only when the end-of-bitmap escape (0, 1) is met. Pixels outside the picture are
// dropped, and x does not wrap at a row's end; only the (0, 0) escape starts the next row.
int BmpDecodeRle(const BYTE* data, size_t size, int compression, LONG width, LONG height, BYTE* bits) {
  int bc = compression == BI_RLE8 ? 8 : 4;
  DWORD stride = DibRowBytes(width, bc);
  size_t pos = 0;
  LONG x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](LONG px, BYTE v) {
    if (px < 0 || px >= width || y < 0 || y >= height) return;
    BYTE* row = bits + (size_t)y * stride;
    if (bc == 8) row[px] = v;
    else if (px & 1) row[px >> 1] = (BYTE)((row[px >> 1] & 0xF0) | (v & 0x0F));
    else row[px >> 1] = (BYTE)((row[px >> 1] & 0x0F) | (v << 4));
  };
  while (pos + 1 < size) {
    BYTE count = data[pos++], value = data[pos++];
    if (count) {
      // In 4-bit data the two nibbles alternate: count 5 with value 0x3A gives 3, A, 3, A, 3.
      for (int i = 0; i < count; ++i, ++x)
        put(x, bc == 8 ? value : (BYTE)((i & 1) ? (value & 0x0F) : (value >> 4)));
      continue;
    }
    if (value == 0) { x = 0; ++y; continue; }
    if (value == 1) return 1;
    if (value == 2) {
      if (pos + 2 > size) return 0;
      x += data[pos];
      y += data[pos + 1];
      pos += 2;
      continue;
    }
    // absolute run of `value` pixels, padded to an even number of bytes
    size_t bytes = bc == 8 ? value : (value + 1u) / 2;
    if (pos + bytes > size) return 0;
    for (int i = 0; i < value; ++i, ++x)
      put(x, bc == 8 ? data[pos + i] : (BYTE)((i & 1) ? (data[pos + i / 2] & 0x0F) : (data[pos + i / 2] >> 4)));
    // Five 4-bit pixels take 3 bytes plus 1 of padding. If the padding is missing at the end of
    // the data, pos passes size and the loop stops.
    pos += bytes + (bytes & 1);
  }
  return 0;
}

int BmpRead(void* dib, BYTE* bits, LPCSTR path) {
  CWinFile f;
  DWORD size;
  if (!OpenForRead(f, path, size)) return 0;
  BITMAPFILEHEADER fh;
  if (f.Read(&fh, 14) != 14) return 0;
  if ((fh.bfType & 0xFF) != 'B' || (fh.bfType >> 8) != 'M') return 0;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  // The caller sized the block from BmpReadInfo; read into a copy first so a
  // file changed in between cannot write beyond the block.
  BITMAPINFOHEADER expect = *h;
  BITMAPINFOHEADER got;
  // The read below may deliver as few as 12 bytes, so the rest must already be zero.
  std::memset(&got, 0, sizeof got);
  if (f.Read(&got, 40) < 12) return 0;
  bool core = got.biSize == 12;
  DWORD fileHeaderSize = got.biSize;
  if (core) CoreToInfo(&got);
  else if (got.biSize < 40) return 0;
  got.biSize = 40;
  if (!SaneHeader(got) || !DataCanHold(got, fh.bfOffBits, size) || got.biWidth != expect.biWidth ||
      got.biHeight != expect.biHeight || got.biBitCount != expect.biBitCount || Entries(got) != Entries(expect))
    return 0;
  // Entries treats 0 and a full count as equal; keeping the block's own value leaves its header as
  // the caller laid it out.
  got.biClrUsed = expect.biClrUsed;
  *h = got;
  if (!bits) bits = DibGetBits(dib);
  RGBQUAD* pal = reinterpret_cast<RGBQUAD*>((BYTE*)dib + 40);
  if (got.biBitCount < 24) {
    DWORD n = got.biClrUsed ? got.biClrUsed : (1u << got.biBitCount);
    if (core) {
      // The 40-byte read ran past the core header, so go back to 14 + 12 = 26, where its
      // three-byte colour entries begin.
      if (f.Seek(26, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
      n = 1u << got.biBitCount;
      std::vector<BYTE> t(n * 3);
      if (f.Read(t.data(), (long)t.size()) != (long)t.size()) return 0;
      for (DWORD i = 0; i < n; ++i) {
        pal[i].rgbBlue = t[i * 3];
        pal[i].rgbGreen = t[i * 3 + 1];
        pal[i].rgbRed = t[i * 3 + 2];
        pal[i].rgbReserved = 0;
      }
    } else {
      // Longer headers push the table back: a 124-byte header puts it at 138. After a 40-byte
      // header the file already stands there.
      if (fileHeaderSize > 40 && f.Seek((LONG)(14 + fileHeaderSize), FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
      if (f.Read(pal, (long)(n * 4)) != (long)(n * 4)) return 0;
    }
  }
  if (fh.bfOffBits >= size || f.Seek((LONG)fh.bfOffBits, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return 0;
  DWORD img = DibImageBytes(got.biWidth, got.biHeight, got.biBitCount);
  if (got.biCompression) {
    if ((got.biCompression == BI_RLE8 && got.biBitCount == 8) || (got.biCompression == BI_RLE4 && got.biBitCount == 4)) {
      std::vector<BYTE> data;
      try {
        data.resize(size - fh.bfOffBits);
      } catch (...) {
        return 0;
      }
      long n = f.Read(data.data(), (long)data.size());
      if (n <= 0) return 0;
      // Pixels skipped by escapes keep colour index 0, and the decoder merges 4-bit pixels into
      // the bytes already there.
      std::memset(bits, 0, img);
      if (!BmpDecodeRle(data.data(), (size_t)n, (int)got.biCompression, got.biWidth, got.biHeight, bits)) return 0;
    }
    h->biCompression = 0;
    h->biSizeImage = 0;
    return 1;
  }
  return f.Read(bits, (long)img) == (long)img ? 1 : 0;
}

int BmpWrite(const void* dib, BYTE* bits, LPCSTR path) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (!h) return 0;
  DWORD table = h->biBitCount < 16 ? (h->biClrUsed ? h->biClrUsed : (1u << h->biBitCount)) * 4 : 0;
  DWORD img = DibImageBytes(h->biWidth, h->biHeight, h->biBitCount);
  if (!bits) bits = DibGetBits(dib);
  CWinFile f;
  if (!f.Open(path, GENERIC_WRITE, CREATE_ALWAYS)) return 0;
  BITMAPFILEHEADER fh;
  fh.bfType = 'B' | ('M' << 8);
  fh.bfSize = table + img + 54;
  fh.bfReserved1 = fh.bfReserved2 = 0;
  // 54 is the 14-byte file header plus the 40-byte info header; with 256 colours the pixels start
  // at 1024 + 54 = 1078.
  fh.bfOffBits = table + 54;
  // A copy is adjusted so that the caller's DIB stays unchanged.
  BITMAPINFOHEADER out = *h;
  out.biSize = 40;
  out.biCompression = 0;
  bool ok = f.Write(&fh, 14) == 14 && f.Write(&out, 40) == 40 &&
            (table == 0 || f.Write((const BYTE*)dib + 40, (long)table) == (long)table) &&
            f.Write(bits, (long)img) == (long)img;
  // Closed before the deletion below, which an open handle could block. A partial file is removed,
  // but CREATE_ALWAYS has by then already emptied any earlier file of that name.
  f.Close();
  if (!ok) {
    DeleteFileA(path);
    return 0;
  }
  return 1;
}
