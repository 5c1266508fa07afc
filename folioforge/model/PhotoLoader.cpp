#include "PhotoLoader.h"

#include <algorithm>
#include <cstring>

#include "AlbumState.h"
#include "DrawPrimitives.h"
#include "FSExifToolKit.h"
#include "FlashPix.h"
#include "PhotoCD.h"
#include "imgcodec.h"
#include "imgdib.h"

namespace {
const char* const kMsgNotFound = "ファイル[%s]が見つかりません。";
const char* const kMsgUnsupported = "サポートしていないファイルです。\n(ファイル名:%s)";
const char* const kMsgLoadFailed = "写真の読み込みに失敗しました。\n(ファイル名:%s)";

bool FileExists(const char* path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(path, &fd);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

// A layered level's crop in its own pixels.
RECT TrimmedPixels(LONG w, LONG h, const CTrimSize& trim, double dpi) {
  CInchRect whole;
  whole.FromPixels(CRect(0, 0, w, h), dpi);
  return trim.GetTrimmedRect(whole).ToPixels(dpi);
}

BITMAPINFO* Take(void* dib) { return (BITMAPINFO*)dib; }
}  // namespace

CTrimSize TurnTrimToFile(const CTrimSize& trim, int rotation) {
  CTrimSize t = trim;
  switch (rotation) {
    case 900: t.RotateLeft(); break;
    case 1800:
      t.RotateLeft();
      t.RotateLeft();
      break;
    case 2700: t.RotateRight(); break;
  }
  return t;
}

SIZE PictureTargetSize(const CInchRect* pTarget, double dpi, int width, int height) {
  CInchRect r;
  if (pTarget)
    r = *pTarget;
  else
    r.SetDefaultPhotoSize(width, height);
  RECT px = r.ToPixels(dpi);
  SIZE s = {std::abs(px.right - px.left), std::abs(px.bottom - px.top)};
  return s;
}

int GetJpegSize(const char* path, int* pWidth, int* pHeight, int* pBitCount) {
  int w = 0, h = 0, bits = 0;
  int r = JpegReadSize(path, &w, &h, &bits, nullptr);
  if (r != 1) return r;
  int orientation = 0;
  if (FSExifToolKit::FSGetOrientation(path, &orientation) && (orientation == 6 || orientation == 8)) std::swap(w, h);
  *pWidth = w;
  *pHeight = h;
  if (pBitCount) *pBitCount = bits;
  return 1;
}

BITMAPINFO* CPictureLoader::LoadPicture(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim,
                                        const double* pDpi, int rotation, BOOL bShowErrors) {
  if (!path || !*path) return nullptr;
  CWaitCursor wait;
  double dpi = pDpi ? *pDpi : GetAlbumState().displayDpi;
  int kind = FileExists(path) ? (int)ImgFormatOf(path) : -1;
  if (kind == IMG_DXF) kind = IMG_UNKNOWN;
  CTrimSize turned;
  const CTrimSize* trim = pTrim;
  if ((kind == IMG_PCD || kind == IMG_FPX) && pTrim) {
    turned = TurnTrimToFile(*pTrim, rotation);
    trim = &turned;
  }
  BITMAPINFO* dib = nullptr;
  int compression = kind == IMG_TIFF ? TiffCompression(path) : -1;
  bool generic = false;
  switch (kind) {
    case -1:
    case IMG_UNKNOWN:
    case IMG_GIF: break;
    case IMG_PCD: dib = LoadPhotoCd(path, pTarget, trim, dpi); generic = !dib; break;
    case IMG_FPX:
      try {
        dib = LoadFlashPix(path, pTarget, trim, dpi);
      } catch (...) {
        dib = nullptr;
      }
      generic = !dib;
      break;
    case IMG_JPEG: dib = LoadJpeg(path, pTarget, dpi); generic = !dib; break;
    case IMG_TIFF:
      // LZW and Group 3 TIFFs stay unsupported.
      if (compression == 5 || compression == 3)
        kind = IMG_UNKNOWN;
      else
        generic = true;
      break;
    default: generic = true; break;
  }
  if (generic) {
    DibCon con;
    int ok = kind == IMG_BMP ? con.LoadBmp(path) : con.LoadFile(path);
    if (ok && con.m_pDib) {
      dib = CreateDibCopy(con.m_pDib, con.m_pBits);
    } else if (kind == IMG_TIFF) {
      dib = Take(compression == 4 ? TiffG4LoadDib(path) : TiffLoadDib(path));
    }
  }
  if (dib) {
    if (kind == IMG_PCD) dib = DropColorTable(dib);
    if (kind == IMG_BMP || kind == IMG_RLE) dib = ClearColorCount(dib);
    if (dib && !(kind == IMG_TIFF && compression == 4)) dib = ConvertTo24(dib);
    if (dib && kind == IMG_JPEG) {
      int o = 0;
      if (FSExifToolKit::FSGetOrientation(path, &o)) {
        if (o == 3) dib = RotateDib(dib, 2);
        if (o == 6) dib = RotateDib(dib, 1);
        if (o == 8) dib = RotateDib(dib, 3);
      }
    }
  }
  if (!dib && bShowErrors) {
    CString msg;
    msg.Format(kind == -1 ? kMsgNotFound : kind == IMG_UNKNOWN || kind == IMG_GIF ? kMsgUnsupported : kMsgLoadFailed,
               path);
    AfxMessageBox(msg, MB_ICONERROR);
  }
  return dib;
}

BOOL CPictureLoader::GetImageSize(const char* path, int* pWidth, int* pHeight, int* pBitCount) {
  switch (ImgFormatOf(path)) {
    case IMG_JPEG: return GetJpegSize(path, pWidth, pHeight, pBitCount) == 1;
    case IMG_BMP: {
      LONG w = 0, h = 0;
      int bits = 0;
      if (BmpReadSize(path, &w, &h, &bits) != 1) return FALSE;
      *pWidth = w;
      *pHeight = std::abs(h);
      if (pBitCount) *pBitCount = bits;
      return TRUE;
    }
    case IMG_PCD: {
      LONG w = 0, h = 0;
      if (PcdReadSize(path, &w, &h) != 1) return FALSE;
      *pWidth = w;
      *pHeight = h;
      if (pBitCount) *pBitCount = 24;
      return TRUE;
    }
    case IMG_FPX: {
      long w = 0, h = 0, levels = 0;
      if (FpxGetInformation(path, &w, &h, &levels) != 0) return FALSE;
      *pWidth = (int)w;
      *pHeight = (int)h;
      if (pBitCount) *pBitCount = 24;
      return TRUE;
    }
    default: return FALSE;
  }
}

BITMAPINFO* CPictureLoader::LoadPhotoCd(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim,
                                        double dpi) {
  static const int ladder[4][3] = {{3, 768, 512}, {4, 1536, 1024}, {5, 3072, 2048}, {6, 6144, 4096}};
  int top = 3;
  bool standing = false;
  PCDHANDLE h = nullptr;
  if (PCD_Open(path, &h) == 0) {
    DWORD mask = 0, second = 0;
    PCD_GetResolutions(h, &mask, &second);
    for (int code = 3; code <= 6; ++code)
      if (!(mask & (1u << code))) --top;
    RECT r = {0, 0, 0, 0};
    if (PCD_GetRect(h, &r) == 0) standing = (r.right - r.left) < (r.bottom - r.top);
    PCD_Close(h);
  }
  top = std::max(0, top);
  auto rung = [&](int i, LONG* w, LONG* ht) {
    *w = standing ? ladder[i][2] : ladder[i][1];
    *ht = standing ? ladder[i][1] : ladder[i][2];
  };
  SIZE target;
  if (pTarget) {
    target = PictureTargetSize(pTarget, dpi, 0, 0);
  } else {
    target.cx = standing ? 512 : 768;
    target.cy = standing ? 768 : 512;
  }
  int chosen = top;
  for (int i = 0; i < top; ++i) {
    LONG w, ht;
    rung(i, &w, &ht);
    if (w >= target.cx && ht >= target.cy) {
      chosen = i;
      break;
    }
  }
  LONG w, ht;
  rung(chosen, &w, &ht);
  int code = ladder[chosen][0];
  if (pTrim && !pTrim->IsEmpty()) {
    RECT r = TrimmedPixels(w, ht, *pTrim, dpi);
    short area[4] = {(short)r.top, (short)r.left, (short)r.bottom, (short)r.right};
    return Take(PcdLoadRegion(path, area, code));
  }
  PcdSetResolution(code);
  return Take(PcdLoadDib(path));
}

BITMAPINFO* CPictureLoader::LoadFlashPix(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim,
                                         double dpi) {
  FpxExit();
  FpxInit();
  long w = 0, h = 0, topLevel = 0;
  if (FpxGetInformation(path, &w, &h, &topLevel) != 0) return nullptr;
  SIZE target = PictureTargetSize(pTarget, dpi, (int)w, (int)h);
  int chosen = (int)topLevel;
  long lw = 0, lh = 0;
  for (int level = 0; level <= topLevel; ++level) {
    if (FpxGetSize(path, level, &lw, &lh) == 0 && lw >= target.cx && lh >= target.cy) {
      chosen = level;
      break;
    }
  }
  if (pTrim && !pTrim->IsEmpty()) {
    BITMAPINFO* dib = LoadFlashPixPart(path, chosen, *pTrim, dpi);
    if (dib) {
      FpxGetSize(path, chosen, &lw, &lh);
      RECT r = TrimmedPixels(lw, lh, *pTrim, dpi);
      const BITMAPINFOHEADER& bh = dib->bmiHeader;
      if (bh.biSize != 40 || bh.biWidth != r.right - r.left || std::abs(bh.biHeight) != r.bottom - r.top) {
        FreeDib(dib);
        dib = LoadFlashPixPart(path, (int)topLevel, *pTrim, dpi);
      }
    }
    return dib;
  }
  bool thrown = false;
  for (int level = chosen; level >= 0; --level) {
    try {
      FpxGetSize(path, level, &lw, &lh);
      BITMAPINFO* dib = Take(FpxCreateDIBitmap24(path, level));
      if (!dib) return nullptr;
      const BITMAPINFOHEADER& bh = dib->bmiHeader;
      if (thrown || (bh.biSize == 40 && bh.biWidth == lw && std::abs(bh.biHeight) == lh)) return dib;
      FreeDib(dib);
      return Take(FpxCreateDIBitmap24(path, (int)topLevel));
    } catch (...) {
      thrown = true;
    }
  }
  return nullptr;
}

BITMAPINFO* CPictureLoader::LoadFlashPixPart(const char* path, int level, const CTrimSize& trim, double dpi) {
  for (; level >= 0; --level) {
    try {
      long lw = 0, lh = 0;
      FpxGetSize(path, level, &lw, &lh);
      RECT r = TrimmedPixels(lw, lh, trim, dpi);
      return Take(FpxCreateDIBitmap24(path, r.left, r.top, r.right - r.left, r.bottom - r.top, level));
    } catch (...) {
    }
  }
  return nullptr;
}

BITMAPINFO* CPictureLoader::LoadJpeg(const char* path, const CInchRect* pTarget, double dpi) {
  int w = 0, h = 0, bits = 0;
  if (GetJpegSize(path, &w, &h, &bits) != 1) return nullptr;
  SIZE target = PictureTargetSize(pTarget, dpi, w, h);
  // The decoder works in the stored orientation.
  int sw = 0, sh = 0;
  if (JpegReadSize(path, &sw, &sh, &bits, nullptr) != 1) return nullptr;
  bool turned = sw != w;
  int tw = (int)std::min<LONG>(turned ? target.cy : target.cx, sw);
  int th = (int)std::min<LONG>(turned ? target.cx : target.cy, sh);
  void* dib = JpegDecodeScaled(path, std::max(1, tw), std::max(1, th));
  if (!dib) return nullptr;
  return Take(dib);
}

BITMAPINFO* CPictureLoader::RotateDib(BITMAPINFO* pDib, int code) {
  if (!pDib) return pDib;
  DibCon con;
  if (!con.SetDib(pDib, DibBitsOf(pDib)) || !con.Rotate(code)) return pDib;
  BITMAPINFO* copy = CreateDibCopy(con.m_pDib, con.m_pBits);
  if (!copy) return pDib;
  FreeDib(pDib);
  return copy;
}

namespace {
// Where the pixels of a DIB above 8 bits per pixel start in its block, as an
// offset from the header: after the colour table of biClrUsed entries when the
// block holds it, right after the header when the table was left out (as
// CreateDibCopy leaves it out above 15 bits); 0 when the block holds neither
// the header and the pixels, or is not a block of the image library.
DWORD TrueColorBitsOffset(const BITMAPINFO* pDib, DWORD image) {
  const BITMAPINFOHEADER& h = pDib->bmiHeader;
  HGLOBAL block = GlobalHandle(pDib);
  if (!block) return 0;
  const unsigned long long size = GlobalSize(block);
  const unsigned long long withTable = (unsigned long long)h.biSize + h.biClrUsed * 4ull + image;
  if (size >= withTable) return h.biSize + h.biClrUsed * 4;
  if (size >= (unsigned long long)h.biSize + image) return h.biSize;
  return 0;
}
}  // namespace

BITMAPINFO* CPictureLoader::DropColorTable(BITMAPINFO* pDib) {
  if (!pDib) return pDib;
  BITMAPINFOHEADER& h = pDib->bmiHeader;
  if (h.biBitCount <= 8 || h.biClrUsed == 0) return pDib;
  DWORD image = DibRowBytes(h.biWidth, h.biBitCount) * (DWORD)std::abs(h.biHeight);
  DWORD offset = TrueColorBitsOffset(pDib, image);
  if (!offset) return pDib;
  void* p = DibAlloc(40 + image);
  if (!p) {
    FreeDib(pDib);
    return nullptr;
  }
  BITMAPINFOHEADER* n = (BITMAPINFOHEADER*)p;
  std::memset(n, 0, 40);
  n->biSize = 40;
  n->biWidth = h.biWidth;
  n->biHeight = h.biHeight;
  n->biPlanes = h.biPlanes;
  n->biBitCount = h.biBitCount;
  n->biCompression = BI_RGB;
  n->biSizeImage = image;
  std::memcpy((BYTE*)p + 40, (BYTE*)pDib + offset, image);
  FreeDib(pDib);
  return (BITMAPINFO*)p;
}

BITMAPINFO* CPictureLoader::ClearColorCount(BITMAPINFO* pDib) {
  if (pDib && pDib->bmiHeader.biClrUsed && pDib->bmiHeader.biBitCount > 8) {
    // Without a count the pixels are read right after the header: a table
    // the block still holds is closed up.
    BITMAPINFOHEADER& h = pDib->bmiHeader;
    DWORD image = DibRowBytes(h.biWidth, h.biBitCount) * (DWORD)std::abs(h.biHeight);
    DWORD offset = TrueColorBitsOffset(pDib, image);
    if (offset > h.biSize) std::memmove((BYTE*)pDib + h.biSize, (BYTE*)pDib + offset, image);
    h.biClrUsed = 0;
  }
  return pDib;
}

BITMAPINFO* CPictureLoader::ConvertTo24(BITMAPINFO* pDib) {
  if (!pDib || pDib->bmiHeader.biBitCount == 24) return pDib;
  DibCon con;
  BITMAPINFO* out = nullptr;
  if (con.SetDib(pDib, DibBitsOf(pDib)) && con.ConvertTo24()) out = CreateDibCopy(con.m_pDib, con.m_pBits);
  FreeDib(pDib);
  return out;
}
