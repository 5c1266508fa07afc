// TIFF reading through libtiff over the library's streams: CCITT Group 4
// files by a strip reader that keeps one bit per pixel, everything else by
// libtiff's RGBA reader at 24 bits.
#include "imgcodec.h"
#include "imgdib.h"
#include "imgstream.h"

#include <cstring>
#include <vector>

#include <tiffio.h>

int TiffCompression(LPCSTR path) {
  TIFF* t = ImgTIFFOpen(path, "rb");
  if (!t) return -1;
  uint16_t c = 1;
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &c);
  TIFFClose(t);
  return c;
}

void* TiffLoadDib(LPCSTR path) {
  TIFF* t = ImgTIFFOpen(path, "rb");
  if (!t) return nullptr;
  uint16_t c = 1;
  TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
  if (c == COMPRESSION_CCITTFAX4) {
    TIFFClose(t);
    return TiffG4LoadDib(path);
  }
  void* dib = TiffRgbaLoadDib(t);
  TIFFClose(t);
  return dib;
}

namespace {
void SwapRedBlue32(BYTE* bits, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, bits += 4) {
    BYTE x = bits[0];
    bits[0] = bits[2];
    bits[2] = x;
  }
}
// Pictures beyond this many pixels are refused before anything is allocated.
const uint64_t kMaxPixels = kImgMaxPixels;

// No compression of TIFF data expands a byte into more than this many bytes
// of samples; the RGBA reader's picture (four bytes a pixel, whatever the
// file's depth) is refused when the file could not hold its pixels.
const uint64_t kMaxExpansion = 4096;
bool FileCanHold(TIFF* t, uint64_t pixels, unsigned bitsPerPixel) {
  toff_t size = TIFFGetSizeProc(t)(TIFFClientdata(t));
  return pixels * (bitsPerPixel ? bitsPerPixel : 1) <= (uint64_t)size * 8 * kMaxExpansion;
}

// The strip reader's checks before it allocates. The fax codes know one-bit
// pictures of one sample only, and take at least a bit for each row (a blank
// row of any width may take no more, so the width is not bounded by the file).
// Other compressions are bounded like the RGBA reader. No strip buffer grows
// past what a picture of the largest size takes at 16 bits a pixel, whatever
// number of samples the file claims.
bool StripsCanHold(TIFF* t, uint16_t compression, uint32_t w, uint32_t h, uint16_t spp, uint16_t bps) {
  if (compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
      compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW) {
    toff_t size = TIFFGetSizeProc(t)(TIFFClientdata(t));
    return spp == 1 && bps == 1 && (uint64_t)h <= (uint64_t)size * 8;
  }
  uint64_t bits = (uint64_t)spp * bps;
  return (uint64_t)w * h * bits <= kMaxPixels * 16 && FileCanHold(t, (uint64_t)w * h, (unsigned)bits);
}
}

namespace {
thread_local uint32_t t_tooLargeW = 0, t_tooLargeH = 0;

// Eight-bit grey or RGB samples stored in rows, as most scanners write them:
// read a row at a time straight into the 24-bit picture, so that the
// picture itself (three bytes a pixel) is all the memory the read takes.
void* TiffRowsLoadDib24(TIFF* t, uint32_t w, uint32_t h, uint16_t spp, uint16_t photo) {
  void* dib = DibCreate24((LONG)w, (LONG)h);
  if (!dib) return nullptr;
  BYTE* bits = DibGetBits(dib);
  const DWORD stride = DibStride(dib);
  tmsize_t rowBytes = TIFFScanlineSize(t);
  if (rowBytes < (tmsize_t)((uint64_t)w * spp)) {
    DibFree(dib);
    return nullptr;
  }
  std::vector<BYTE> row((size_t)rowBytes);
  for (uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(t, row.data(), y, 0) < 0) {
      DibFree(dib);
      return nullptr;
    }
    BYTE* out = bits + (size_t)(h - 1 - y) * stride;
    const BYTE* in = row.data();
    for (uint32_t x = 0; x < w; ++x, in += spp, out += 3) {
      if (spp >= 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      } else {
        BYTE g = photo == PHOTOMETRIC_MINISWHITE ? (BYTE)~in[0] : in[0];
        out[0] = out[1] = out[2] = g;
      }
    }
  }
  return dib;
}
}  // namespace

namespace {
// Whether the piecewise reader left the picture to the whole-picture one
// (pieces it does not bound), rather than failing on the file's data.
thread_local bool t_piecesLeft = false;
bool ImgTakePiecesRefused() {
  const bool left = t_piecesLeft;
  t_piecesLeft = false;
  return left;
}

// Any other picture the RGBA reader knows (tiles, 16-bit or palette samples,
// YCbCr, separate planes) read a tile or a strip at a time into the 24-bit
// picture: the picture (three bytes a pixel) and one piece of four bytes a
// pixel are all the memory the read takes. A strip of more pixels than the
// bound of a piece is left to the whole-picture reader.
const uint64_t kMaxPiecePixels = 16ull * 1024 * 1024;
void* TiffPiecesLoadDib24(TIFF* t, uint32_t w, uint32_t h) {
  uint32_t pw = w, ph = 0;
  const bool tiled = TIFFIsTiled(t);
  if (tiled) {
    if (!TIFFGetField(t, TIFFTAG_TILEWIDTH, &pw) || !TIFFGetField(t, TIFFTAG_TILELENGTH, &ph)) return nullptr;
  } else if (!TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &ph)) {
    return nullptr;
  }
  if (ph > h && !tiled) ph = h;
  if (pw == 0 || ph == 0 || (uint64_t)pw * ph > kMaxPiecePixels) {
    t_piecesLeft = true;
    return nullptr;
  }
  void* dib = DibCreate24((LONG)w, (LONG)h);
  if (!dib) return nullptr;
  BYTE* bits = DibGetBits(dib);
  const DWORD stride = DibStride(dib);
  std::vector<uint32_t> piece;
  try {
    piece.resize((size_t)pw * ph);
  } catch (...) {
    DibFree(dib);
    return nullptr;
  }
  for (uint32_t y = 0; y < h; y += ph) {
    const uint32_t rows = h - y < ph ? h - y : ph;
    for (uint32_t x = 0; x < w; x += pw) {
      const int ok = tiled ? TIFFReadRGBATile(t, x, y, piece.data()) : TIFFReadRGBAStrip(t, y, piece.data());
      if (!ok) {
        DibFree(dib);
        return nullptr;
      }
      // The piece's rows lie bottom up: a tile's within its full height, a
      // strip's within the rows it has.
      const uint32_t cols = w - x < pw ? w - x : pw, lines = tiled ? ph : rows;
      for (uint32_t i = 0; i < rows; ++i) {
        const BYTE* in = reinterpret_cast<const BYTE*>(piece.data() + (size_t)(lines - 1 - i) * pw);
        BYTE* out = bits + (size_t)(h - 1 - (y + i)) * stride + (size_t)x * 3;
        for (uint32_t c = 0; c < cols; ++c, in += 4, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
      }
    }
  }
  return dib;
}
}  // namespace

void ImgNoteTooLarge(uint32_t width, uint32_t height) {
  t_tooLargeW = width;
  t_tooLargeH = height;
}

bool ImgTakeTooLarge(uint32_t* width, uint32_t* height) {
  const bool noted = t_tooLargeW != 0;
  if (width) *width = t_tooLargeW;
  if (height) *height = t_tooLargeH;
  t_tooLargeW = t_tooLargeH = 0;
  return noted;
}

void* TiffRgbaLoadDib(struct tiff* t) {
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, spp = 0, planar = 0, photo = 0, comp = 1;
  if (!TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h) || !TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w)) return nullptr;
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
  TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
  if (!TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar)) return nullptr;
  if (w == 0 || h == 0) return nullptr;
  if (w > 0x7FFFFFFF / 4 || (uint64_t)w * h > kMaxPixels) {
    ImgNoteTooLarge(w, h);
    return nullptr;
  }
  if (!FileCanHold(t, (uint64_t)w * h, (unsigned)(bps ? bps : 1) * (spp ? spp : 1))) return nullptr;
  if (bps == 8 && planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(t) && comp != COMPRESSION_JPEG &&
      comp != COMPRESSION_OJPEG &&
      (((photo == PHOTOMETRIC_MINISBLACK || photo == PHOTOMETRIC_MINISWHITE) && spp == 1) ||
       (photo == PHOTOMETRIC_RGB && (spp == 3 || spp == 4))))
    return TiffRowsLoadDib24(t, w, h, spp, photo);
  if (void* dib = TiffPiecesLoadDib24(t, w, h)) return dib;
  if (!ImgTakePiecesRefused()) return nullptr;
  void* dib32 = DibCreate32((LONG)w, (LONG)h);
  if (!dib32) return nullptr;
  BYTE* bits = DibGetBits(dib32);
  if (!TIFFReadRGBAImage(t, w, h, reinterpret_cast<uint32_t*>(bits), 0)) {
    DibFree(dib32);
    return nullptr;
  }
  SwapRedBlue32(bits, (size_t)w * h);
  void* dib24 = Dib32To24(dib32);
  DibFree(dib32);
  return dib24;
}

void* DibCreatePaletted(LONG width, LONG height, int bitCount) {
  int bits = bitCount <= 1 ? 1 : bitCount <= 4 ? 4 : bitCount < 9 ? 8 : 24;
  if (width <= 0 || height <= 0) return nullptr;
  DWORD colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  uint64_t img = (uint64_t)height * DibRowBytes(width, bits);
  if (img > 0x7FFFFFFF) return nullptr;
  void* dib = DibAlloc((DWORD)(40 + colors * 4 + img));
  if (!dib) return nullptr;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  std::memset(h, 0, 40);
  h->biSize = 40;
  h->biWidth = width;
  h->biHeight = height;
  h->biPlanes = 1;
  h->biBitCount = (WORD)bits;
  h->biSizeImage = (DWORD)img;
  h->biClrUsed = colors;
  std::memset((BYTE*)dib + 40, 0, colors * 4);
  return dib;
}

void* TiffG4LoadDib(LPCSTR path) {
  TIFF* t = ImgTIFFOpen(path, "rb");
  if (!t) return nullptr;
  uint16_t comp = 1, spp = 1, bps = 1, photo = 0;
  uint32_t w = 0, h = 0, rps = 0xFFFFFFFF;
  TIFFGetField(t, TIFFTAG_COMPRESSION, &comp);
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(t, TIFFTAG_ROWSPERSTRIP, &rps);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
  if (w == 0 || h == 0 || (uint64_t)w * h > kMaxPixels || spp == 0 || bps == 0 || bps > 16 ||
      !StripsCanHold(t, comp, w, h, spp, bps)) {
    TIFFClose(t);
    return nullptr;
  }
  int bits;
  if ((bps >= 8 && photo == PHOTOMETRIC_RGB) || photo == PHOTOMETRIC_YCBCR || photo == PHOTOMETRIC_SEPARATED) bits = 24;
  else if (photo <= 1) bits = bps == 1 ? 1 : bps == 4 ? 4 : 8;
  else bits = bps == 4 ? 4 : 8;
  void* dib = DibCreatePaletted((LONG)w, (LONG)h, bits);
  if (!dib) {
    TIFFClose(t);
    return nullptr;
  }
  if (bits == 24) {  // only one-bit Group 4 files come here; colour pixels stay zero
    TIFFClose(t);
    return dib;
  }
  DWORD n = DibNumColors(dib);
  RGBQUAD table[256];
  std::memset(table, 0, sizeof table);
  if (photo == PHOTOMETRIC_MINISBLACK && bps == 1) {
    table[1] = RGBQUAD{255, 255, 255, 0};
  } else if (photo == PHOTOMETRIC_MINISWHITE && bps == 1) {
    table[0] = RGBQUAD{255, 255, 255, 0};
  } else if (photo <= 1) {
    for (DWORD i = 0; i < n; ++i) {
      BYTE g = (BYTE)(i * (255 / (n - 1)));
      if (photo == 0) g = (BYTE)~g;
      table[i] = RGBQUAD{g, g, g, 0};
    }
  } else if (photo == PHOTOMETRIC_PALETTE) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
      DWORD entries = 1u << (bps > 8 ? 8 : bps);
      bool wide = false;
      for (DWORD i = 0; i < entries && i < 256; ++i)
        if (r[i] > 255 || g[i] > 255 || b[i] > 255) wide = true;
      for (DWORD i = 0; i < entries && i < 256; ++i) {
        auto v = [&](uint16_t x) { return (BYTE)(wide ? x * 255u / 65535u : (x & 0xFF)); };
        table[i] = RGBQUAD{v(b[i]), v(g[i]), v(r[i]), 0};
      }
    }
  }
  std::memcpy((BYTE*)dib + 40, table, (n < 256 ? n : 256) * 4);
  BYTE* out = DibGetBits(dib);
  DWORD dibStride = DibStride(dib);
  uint64_t tiffRow = ((uint64_t)spp * bps * w + 7) / 8;
  if (rps == 0 || rps > h) rps = h;
  tmsize_t stripSize = TIFFStripSize(t);
  // The strip buffer must hold one whole decoded strip; anything smaller would
  // let a strip overrun it.
  uint64_t need = tiffRow * rps;
  if (stripSize <= 0 || (uint64_t)stripSize < need) stripSize = (tmsize_t)need;
  std::vector<BYTE> buf;
  try {
    buf.resize((size_t)stripSize);
  } catch (...) {
    DibFree(dib);
    TIFFClose(t);
    return nullptr;
  }
  uint64_t copy = tiffRow < dibStride ? tiffRow : dibStride;
  for (uint32_t row = 0, strip = 0; row < h; row += rps, ++strip) {
    uint32_t rows = row + rps > h ? h - row : rps;
    if (TIFFReadEncodedStrip(t, strip, buf.data(), (tmsize_t)(tiffRow * rows)) < 0) {
      DibFree(dib);
      TIFFClose(t);
      return nullptr;  // "Corrupted TIFF file!"
    }
    if (bps == 16) {
      size_t samples = (size_t)(tiffRow * rows / 2);
      for (size_t i = 0; i < samples; ++i) buf[i] = buf[i * 2 + 1];
    }
    for (uint32_t r = 0; r < rows; ++r)
      std::memcpy(out + (size_t)(h - 1 - (row + r)) * dibStride, buf.data() + r * tiffRow, (size_t)copy);
  }
  TIFFClose(t);
  return dib;
}
