// The picture container and the extension dispatch of its readers and writers.
#include "imgdib.h"
#include "imgcodec.h"

#include <cstring>
#include <string>

namespace {
// The container knows its extensions exactly: ".tiff" and ".dib", which other
// services of the library accept, are not among them.
enum ConExt { CON_NONE, CON_JPG, CON_JPEG, CON_TIF, CON_BMP, CON_GIF };
// ".jpe" is grouped with ".jpeg" and not with ".jpg", which matters: only CON_JPG and CON_TIF are
// tried with the Exif reader.
ConExt ConExtOf(LPCSTR path) {
  std::string e = ImgLowerExt(path);
  if (e == ".jpg") return CON_JPG;
  if (e == ".jpeg" || e == ".jpe") return CON_JPEG;
  if (e == ".tif") return CON_TIF;
  if (e == ".bmp" || e == ".rle") return CON_BMP;
  if (e == ".gif") return CON_GIF;
  return CON_NONE;
}

// Unlike DibNumColors, this gives 0 from 16 bits up even when a count is recorded, matching
// Create, which lays out no table at those depths.
DWORD TableEntries(int bits, DWORD used) {
  if (bits >= 16) return 0;
  return used ? used : (1u << bits);
}
}

DibCon::DibCon() : m_pDib(nullptr), m_pBits(nullptr) {}
DibCon::~DibCon() { Free(); }

// m_pBits points into the same block as m_pDib, so there is one thing to free and both pointers
// must be cleared together. Repeated calls do no harm.
void DibCon::Free() {
  if (m_pDib) GlobalFree(GlobalHandle(m_pDib));
  m_pDib = nullptr;
  m_pBits = nullptr;
}

// Replaces the picture with a zeroed one. The old picture is gone even if this fails, so methods
// that still need it build into a second DibCon and then call Adopt. At 8 bits with colors 0 the
// table takes 1024 bytes and m_pBits lies at offset 1064.
int DibCon::Create(LONG width, LONG height, int bitCount, int colors) {
  Free();
  if (width <= 0 || height <= 0) return 0;
  DWORD table = 0;
  if (bitCount < 16) table = colors ? (DWORD)colors * 4 : (1u << bitCount) * 4;
  // Summed in 64 bits so that a huge picture is refused here and does not wrap to a small size.
  uint64_t total = 40 + (uint64_t)table + (uint64_t)height * DibRowBytes(width, bitCount);
  if (total > 0x7FFFFFFF) return 0;
  // A full table is recorded as 0, which DibNumColors and TableEntries expand to 1 << bitCount
  // again.
  if ((bitCount == 1 && colors >= 2) || (bitCount == 4 && colors >= 16) || (bitCount == 8 && colors >= 256)) colors = 0;
  HGLOBAL h = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)total);
  if (!h) return 0;
  DibAdviseLarge((void*)h, (size_t)total);
  m_pDib = static_cast<BITMAPINFOHEADER*>((void*)h);
  m_pDib->biSize = 40;
  m_pDib->biWidth = width;
  m_pDib->biHeight = height;
  m_pDib->biPlanes = 1;
  m_pDib->biBitCount = (WORD)bitCount;
  m_pDib->biClrUsed = (DWORD)colors;
  m_pBits = (BYTE*)m_pDib + 40 + table;
  return 1;
}

// Moves the block without copying pixels and leaves other empty, so that its destructor frees
// nothing. other must be a different container, because Free runs first.
int DibCon::Adopt(DibCon& other) {
  Free();
  m_pDib = other.m_pDib;
  m_pBits = other.m_pBits;
  other.m_pDib = nullptr;
  other.m_pBits = nullptr;
  return 1;
}

// Converts into a temporary and adopts it only when complete, so a failure leaves the picture as
// it was. After a real conversion, pointers taken earlier from m_pDib or m_pBits are dead.
int DibCon::ConvertTo24() {
  if (!m_pDib) return 0;
  if (m_pDib->biBitCount == 24) return 1;
  DibCon tmp;
  if (!tmp.Create(m_pDib->biWidth, m_pDib->biHeight, 24, 0)) return 0;
  if (!DibCopyTo24(m_pDib, m_pBits, tmp.m_pDib, tmp.m_pBits)) return 0;
  return Adopt(tmp);
}

// Copies the caller's DIB and converts the copy to 24 bits. Null bits means a packed DIB, whose
// pixels are then located behind the masks and the colour table.
int DibCon::SetDib(const BITMAPINFO* header, const void* bits) {
  if (!header) return 0;
  const BITMAPINFOHEADER& h = header->bmiHeader;
  int bc = h.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) return 0;
  DibCon tmp;
  if (!tmp.Create(h.biWidth, h.biHeight, bc == 32 ? 32 : bc, bc >= 24 ? 0 : (int)h.biClrUsed)) return 0;
  DWORD entries = TableEntries(bc, tmp.m_pDib->biClrUsed);
  DWORD srcEntries = TableEntries(bc, h.biClrUsed);
  // Copies no more entries than both tables hold. A source claiming 300 colours at 8 bits meets a
  // table recorded as full, 256, so 256 are copied.
  std::memcpy((BYTE*)tmp.m_pDib + 40, (const BYTE*)header + 40, 4 * (entries < srcEntries ? entries : srcEntries));
  if (!bits) bits = (const BYTE*)header + 40 + (h.biCompression == BI_BITFIELDS ? 12 : 0) + srcEntries * 4;
  std::memcpy(tmp.m_pBits, bits, DibImageBytes(h.biWidth, h.biHeight, bc));
  // The previous picture is given up only here. If the conversion that follows fails, the new
  // picture remains in its own depth.
  Adopt(tmp);
  return ConvertTo24();
}

// Opens the file twice: BmpReadInfo supplies the dimensions for the allocation, then BmpRead fills
// it. A failure leaves the container empty. The extension is not looked at.
int DibCon::LoadBmp(LPCSTR path) {
  Free();
  BITMAPINFOHEADER info;
  if (!BmpReadInfo(&info, path)) return 0;
  if (!Create(info.biWidth, info.biHeight, info.biBitCount, (int)info.biClrUsed)) return 0;
  if (!BmpRead(m_pDib, m_pBits, path)) {
    Free();
    return 0;
  }
  return 1;
}

int DibCon::SaveBmp(LPCSTR path) { return m_pDib ? BmpWrite(m_pDib, m_pBits, path) : 0; }

// Reads the header for size and depth, allocates, then lets DibLoadPixels fill the block. The old
// picture is freed first, so any failure leaves the container empty.
int DibCon::LoadFile(LPCSTR path) {
  Free();
  ConExt ext = ConExtOf(path);
  BITMAPINFOHEADER info;
  std::memset(&info, 0, sizeof info);
  int ok = 0;
  if (ext == CON_JPG || ext == CON_TIF) ok = ExifReadInfo(&info, path);
  // A ".tif" the Exif reader refuses goes to the JPEG header reader too, which refuses it.
  if (!ok && (ext == CON_JPG || ext == CON_JPEG || ext == CON_TIF)) ok = JpegFileReadInfo(&info, path);
  else if (ext == CON_BMP) ok = BmpReadInfo(&info, path);
  else if (ext == CON_GIF) ok = GifReadInfo(&info, path);
  if (!ok) return 0;
  int bits = info.biBitCount;
  // Other depths, 16 and 32 bits among them, are refused before anything is allocated.
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return 0;
  if (!Create(info.biWidth, info.biHeight, bits, (int)info.biClrUsed)) return 0;
  if (!DibLoadPixels(m_pDib, m_pBits, path)) {
    Free();
    return 0;
  }
  // The reader may have rewritten the header; keep the bits pointer after the table.
  m_pBits = (BYTE*)m_pDib + 40 + TableEntries(m_pDib->biBitCount, m_pDib->biClrUsed) * 4;
  return 1;
}

int DibCon::SaveFile(LPCSTR path, int quality) {
  return m_pDib ? DibSaveFile(m_pDib, m_pBits, path, quality) : 0;
}

// Expects a DIB already allocated to the size the info readers reported. If the Exif reader
// refuses a ".jpg", the JPEG reader gets its turn; for a ".tif" that refusal is final and the
// result is 0.
int DibLoadPixels(void* dib, BYTE* bits, LPCSTR path) {
  ConExt ext = ConExtOf(path);
  if ((ext == CON_JPG || ext == CON_TIF) && ExifLoadPixels(path, dib, bits)) return 1;
  if (ext == CON_JPG || ext == CON_JPEG) return JpegFileRead(dib, bits, path);
  if (ext == CON_BMP) return BmpRead(dib, bits, path);
  if (ext == CON_GIF) return GifRead(dib, bits, path);
  return 0;
}

// Narrower than loading: ".tif" can be read but ends at 0 here, like an unknown extension. quality
// matters only to the JPEG writer.
int DibSaveFile(const void* dib, BYTE* bits, LPCSTR path, int quality) {
  ConExt ext = ConExtOf(path);
  if (ext == CON_JPG || ext == CON_JPEG) return JpegFileWrite(dib, bits, path, quality);
  if (ext == CON_BMP) return BmpWrite(dib, bits, path);
  if (ext == CON_GIF) return GifWrite(dib, bits, path);
  return 0;
}

// ---- container transforms ----

int DibCon::Resize(LONG width, LONG height, const RECT* srcRect) {
  // The conversion to 24 bits stays in effect even if a later step fails. The resized picture is
  // built in out and adopted only on success, so the current one survives a failure.
  if (!ConvertTo24()) return 0;
  DibCon out;
  if (!out.Create(width, height, 24, 0)) return 0;
  if (!DibResizeSmooth(m_pDib, m_pBits, out.m_pDib, out.m_pBits, srcRect, nullptr)) return 0;
  return Adopt(out);
}

int DibCon::ResizeNearest(LONG width, LONG height, const RECT* srcRect) {
  if (!ConvertTo24()) return 0;
  DibCon out;
  if (!out.Create(width, height, 24, 0)) return 0;
  if (!DibResizeNearest(m_pDib, m_pBits, out.m_pDib, out.m_pBits, srcRect, nullptr)) return 0;
  return Adopt(out);
}

int DibCon::Rotate(int quarterTurns, int mirror) {
  if (!ConvertTo24()) return 0;
  // One or three quarter turns swap the sides: 640 x 480 needs a 480 x 640 target, and 5 turns
  // count as 5 % 4 = 1. The remainder only picks the shape; DibRotate receives the original count.
  int r = quarterTurns % 4;
  LONG w = m_pDib->biWidth, h = m_pDib->biHeight;
  DibCon out;
  if ((r == 1 || r == 3) ? !out.Create(h, w, 24, 0) : !out.Create(w, h, 24, 0)) return 0;
  if (!DibRotate(m_pDib, m_pBits, out.m_pDib, out.m_pBits, quarterTurns, mirror)) return 0;
  return Adopt(out);
}

int DibCon::FillColor(COLORREF color) {
  if (!ConvertTo24()) return 0;
  return DibFillColor(m_pDib, m_pBits, color);
}

int DibCon::BrightnessContrast(int brightness, int contrast) {
  if (!ConvertTo24()) return 0;
  // Source and destination are the same picture, so the change is made in place.
  return DibBrightnessContrast(m_pDib, m_pBits, m_pDib, m_pBits, brightness, contrast);
}
int DibCon::BrightnessContrast(DibCon* src, int brightness, int contrast) {
  if (!ConvertTo24() || !src || !src->m_pDib) return 0;
  return DibBrightnessContrast(src->m_pDib, src->m_pBits, m_pDib, m_pBits, brightness, contrast);
}
int DibCon::HueSaturationLightness(int l, int h, int s) {
  if (!ConvertTo24()) return 0;
  return DibHueSaturationLightness(m_pDib, m_pBits, m_pDib, m_pBits, l, h, s);
}
// Reads from src and writes into this container, which must already hold a picture to receive the
// result. As a side effect src itself is converted to 24 bits.
int DibCon::HueSaturationLightness(DibCon* src, int l, int h, int s) {
  if (!ConvertTo24() || !src || !src->ConvertTo24()) return 0;
  return DibHueSaturationLightness(src->m_pDib, src->m_pBits, m_pDib, m_pBits, l, h, s);
}
int DibCon::ColorBalance(int r, int g, int b) {
  if (!ConvertTo24()) return 0;
  return DibColorBalance(m_pDib, m_pBits, m_pDib, m_pBits, r, g, b);
}
int DibCon::ColorBalance(DibCon* src, int r, int g, int b) {
  if (!ConvertTo24() || !src || !src->ConvertTo24()) return 0;
  return DibColorBalance(src->m_pDib, src->m_pBits, m_pDib, m_pBits, r, g, b);
}
int DibCon::Sharpen(int strength) {
  if (!ConvertTo24()) return 0;
  // The filter gets a separate source because one that reads neighbouring pixels would otherwise
  // meet pixels already rewritten. Blur does the same.
  DibCon copy;
  if (!copy.SetDib(reinterpret_cast<BITMAPINFO*>(m_pDib), m_pBits)) return 0;
  return DibSharpen(copy.m_pDib, copy.m_pBits, m_pDib, m_pBits, strength);
}
int DibCon::Sharpen(DibCon* src, int strength) {
  if (!ConvertTo24() || !src || !src->ConvertTo24()) return 0;
  return DibSharpen(src->m_pDib, src->m_pBits, m_pDib, m_pBits, strength);
}
int DibCon::Blur(int size) {
  if (!ConvertTo24()) return 0;
  DibCon copy;
  if (!copy.SetDib(reinterpret_cast<BITMAPINFO*>(m_pDib), m_pBits)) return 0;
  return DibBlur(copy.m_pDib, copy.m_pBits, m_pDib, m_pBits, size);
}
int DibCon::Blur(DibCon* src, int size) {
  if (!ConvertTo24() || !src || !src->ConvertTo24()) return 0;
  return DibBlur(src->m_pDib, src->m_pBits, m_pDib, m_pBits, size);
}
// Both pictures are brought to 24 bits, but the mask is handed over in whatever depth it has; it
// only has to hold a picture.
int DibCon::PasteMasked(DibCon* src, DibCon* mask, int x, int y) {
  if (!ConvertTo24() || !src || !src->ConvertTo24() || !mask || !mask->m_pDib) return 0;
  return DibPasteMasked(src->m_pDib, src->m_pBits, m_pDib, m_pBits, mask->m_pDib, mask->m_pBits, x, y);
}
