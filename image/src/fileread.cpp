// Picture loading by extension: Photo CD, FlashPix, JPEG with scaled decoding
// and Exif orientation, DXF drawings, and the container's readers for the rest.
#include "imgfile.h"
#include "imgcodec.h"

#include <FSExifToolKit.h>
#include <FlashPix.h>
#include <PhotoCD.h>
#include <DxfBitmap.h>

#include <cstring>
#include <mutex>
#include <string>

// An index into kPcdTable, not a resolution code. SetPCDOption stores it unchecked, and the Photo
// CD and FlashPix readers clamp it to 0 to 3 on use.
int CFileRead::m_pcdBase = 3;
int CFileRead::m_notFoundSwitch[2] = {1, 1};
int CFileRead::m_brokenSwitch[2] = {1, 1};
CFileRead::MessageHook CFileRead::s_messageHook = nullptr;
CFileRead::CursorHook CFileRead::s_cursorHook = nullptr;
CFileRead::DxfConvertHook CFileRead::s_dxfConvertHook = nullptr;

namespace {
// The code serves both to select a resolution and as the bit number in the mask from
// PCD_GetResolutions: code 5 is present when bit 5 is set.
struct PcdRes {
  int code;
  LONG cx, cy;
};
// The rows must stay in rising size, because the searches below take the first one that is large
// enough.
const PcdRes kPcdTable[4] = {{3, 768, 512}, {4, 1536, 1024}, {5, 3072, 2048}, {6, 6144, 4096}};

// Each pair of switches holds an on/off state and a re-entry guard. The hook gets the address of
// the first and can clear it to silence later messages; the second is 0 while a message is up, so
// a load started meanwhile cannot open another of the same kind.
void ShowMessage(const CString& text, int* sw) {
  if (!CFileRead::s_messageHook || !sw[0] || !sw[1]) return;
  sw[1] = 0;
  CFileRead::s_messageHook(text, &sw[0]);
  sw[1] = 1;
}

// Both sides must be zero. This stands for "no size asked for", and each reader then picks its own
// full size.
bool EmptyPixels(const CInchRect* r, double dpi) {
  RECT p = r->ToPixels(dpi);
  return p.left == p.right && p.top == p.bottom;
}

// Looks at the content rather than the extension, so a GIF under another name is recognised. A
// file that cannot be opened or is shorter than three bytes is not a GIF.
bool BeginsWithGif(const char* path) {
  HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  char b[3] = {0, 0, 0};
  DWORD got = 0;
  ReadFile(f, b, 3, &got, nullptr);
  CloseHandle(f);
  return got == 3 && std::memcmp(b, "GIF", 3) == 0;
}
}

namespace {
// Pictures are read on several threads; the Exif reader sets itself up on
// first use, so one reading at a time.
int ReadOrientation(const char* path, int* orientation) {
  static std::mutex exifLock;
  std::lock_guard<std::mutex> lock(exifLock);
  return FSExifToolKit::FSGetOrientation(path, orientation);
}
}  // namespace

int CFileRead::CheckFileExt(CString& path) { return ImgFormatOf(path); }

void CFileRead::SetPCDOption(int index) { m_pcdBase = index; }

void* CFileRead::LoadPicture(CString& path) {
  CInchRect whole;
  return LoadPicture(path, &whole, nullptr, nullptr, 0);
}

// Picks a reader by extension, falls back to the container's readers, then brings the result to
// the common form. The returned packed DIB belongs to the caller, who releases it with DibFree.
// Without a resolution 300 is used.
void* CFileRead::LoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double* dpiIn, int silent) {
  if (path.IsEmpty()) return nullptr;
  WIN32_FIND_DATA fd;
  if (!CFileIO::GetFileInfo(path, &fd)) {
    if (!silent) ShowMessage("指定された写真(" + path + ")が見つかりません。", m_notFoundSwitch);
    return nullptr;
  }
  int kind = CheckFileExt(path);
  if (s_cursorHook) s_cursorHook(1);
  double dpi = dpiIn ? *dpiIn : 300.0;
  void* dib = nullptr;
  // Drops a note left by an earlier picture, so that the one taken at the end can only concern
  // this load.
  ImgTakeTooLarge(nullptr, nullptr);
  switch (kind) {
    case 1: dib = PcdLoadPicture(path, rect, trim, dpi); break;
    case 2: dib = FpxLoadPicture(path, rect, trim, dpi); break;
    case 4: dib = JpegLoadPicture(path, rect, dpi); break;
    case 9: dib = DxfLoadPicture(path, rect, trim, dpi); break;
    default: break;
  }
  // A JPEG is judged by its own reader at the size asked for: the full-size
  // reading tried after it does not turn a broken file into a large one.
  uint32_t jpegW = 0, jpegH = 0;
  const bool jpeg = kind == 4 && !dib, jpegTooLarge = jpeg && ImgTakeTooLarge(&jpegW, &jpegH);
  if (!dib) {
    // Reached by the formats without a reader of their own and by those whose reader failed.
    // Setting kind to 0 here selects the "unsupported" message instead of the "broken" one.
    DibCon con;
    int read = kind == 3 ? con.LoadBmp(path) : con.LoadFile(path);
    if (read && BeginsWithGif(path)) {
      kind = 0;
    } else if (read) {
      dib = GetDibConToDIB(&con);
    } else if (kind == 6) {
      if (FileCheck::IsTiffG3(path) || FileCheck::IsTiffLZW(path)) kind = 0;
      else dib = TiffLoadDib(path);
    }
  }
  if (jpeg) {
    ImgTakeTooLarge(nullptr, nullptr);
    if (jpegTooLarge) ImgNoteTooLarge(jpegW, jpegH);
  }
  if (dib && kind == 1) dib = ConvDIBitmap(dib);
  if (dib && (kind == 3 || kind == 7)) dib = DeletePalletBmpFile(dib);
  // Files that IsTiffG4 recognises keep their own depth. A failed conversion frees the picture and
  // gives null, which leads on to the messages below.
  if (dib && !FileCheck::IsTiffG4(path)) dib = ConvDIBitmap24(dib);
  if (s_cursorHook) s_cursorHook(0);
  if (dib) return dib;
  uint32_t bigW = 0, bigH = 0;
  const bool tooLarge = ImgTakeTooLarge(&bigW, &bigH);
  if (!silent) {
    CString size;
    size.Format("%u×%u", bigW, bigH);
    if (tooLarge)
      ShowMessage("指定された写真(" + path + ")は大きすぎるため(" + size + "画素)、読み込めませんでした。",
                  m_brokenSwitch);
    else if (kind != 0)
      ShowMessage("指定された写真(" + path + ")は壊れていたため、読み込みに失敗しました。", m_brokenSwitch);
    else ShowMessage(path + "は未サポートのファイルです。", m_brokenSwitch);
  }
  return nullptr;
}

// Decodes near the size the rectangle needs at the given resolution, or near the default photo
// size without one, then applies the Exif orientation.
void* CFileRead::JpegLoadPicture(CString& path, CInchRect* rect, double dpi) {
  int w = 0, h = 0;
  if (!JpegReadSize(path, &w, &h, nullptr, nullptr)) return nullptr;
  LONG tw, th;
  if (rect) {
    if (EmptyPixels(rect, dpi)) {
      tw = 0;
      th = 0;
    } else {
      RECT p = rect->ToPixels(dpi);
      tw = p.right - p.left;
      th = p.bottom - p.top;
    }
  } else {
    CInchRect def;
    def.SetDefaultPhotoSize(w, h);
    RECT p = def.ToPixels(dpi);
    tw = p.right - p.left;
    th = p.bottom - p.top;
  }
  // The request is limited to the stored size, side by side: 900 x 600 asked of a 640 x 480 file
  // becomes 640 x 480. An empty rectangle skips this and passes 0 x 0 on.
  if (tw || th) {
    if (tw > w) tw = w;
    if (th > h) th = h;
  }
  void* dib = JpegDecodeScaled(path, (int)tw, (int)th);
  if (!dib) return nullptr;
  return IfExifRotateImage(path, dib);
}

// Takes over the picture and returns either it or a turned copy, in which case the original is
// freed. If the orientation cannot be read or the turn fails, the unturned picture comes back, so
// a valid input never yields null.
void* CFileRead::IfExifRotateImage(const char* path, void* dib) {
  int o = 0;
  if (!dib) return dib;
  if (!ReadOrientation(path, &o)) return dib;
  // Orientation 3 is a half turn, 6 one quarter turn and 8 three. The remaining values, including
  // the mirrored ones, leave the picture alone.
  int turns = o == 3 ? 2 : o == 6 ? 1 : o == 8 ? 3 : 0;
  if (!turns) return dib;
  DibCon con;
  if (!con.SetDib(static_cast<BITMAPINFO*>(dib), nullptr) || !con.Rotate(turns, 0)) return dib;
  void* out = GetDibConToDIB(&con);
  if (!out) return dib;
  DibFree(dib);
  return out;
}

// Reads the dimensions without loading the picture. The three outputs are written only when the
// method returns 1.
int CFileRead::GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits) {
  switch (CheckFileExt(path)) {
    case 4: {
      int w, h, b;
      if (!JpegReadSize(path, &w, &h, &b, nullptr)) return 0;
      width = (unsigned long)w;
      height = (unsigned long)h;
      bits = b == 8 ? 1 : 24;
      int o = 0;
      // Orientations 6 and 8 swap the sides, so the size reported agrees with the picture
      // JpegLoadPicture delivers after turning it.
      if (ReadOrientation(path, &o) && (o == 6 || o == 8)) {
        width = (unsigned long)h;
        height = (unsigned long)w;
      }
      return 1;
    }
    case 3: {
      BITMAPINFOHEADER info;
      if (!BmpReadInfo(&info, path)) return 0;
      width = (unsigned long)info.biWidth;
      height = (unsigned long)info.biHeight;
      bits = info.biBitCount;
      return 1;
    }
    case 1: {
      PCDHANDLE h = nullptr;
      if (PCD_Open(path, &h) != 0) return 0;
      DWORD mask = 0, second = 0;
      int ok = 0;
      if (PCD_GetResolutions(h, &mask, &second) == 0) {
        // Tries only the largest resolution of the table that the disc offers. If it cannot be
        // selected or measured, the second search goes down through codes 3, 2 and 1.
        for (int i = 3; i >= 0; --i) {
          if (!(mask & (1u << kPcdTable[i].code))) continue;
          RECT r;
          if (PCD_SelectResolution(h, kPcdTable[i].code) == 0 && PCD_GetRect(h, &r) == 0) {
            width = (unsigned long)(r.right - r.left);
            height = (unsigned long)(r.bottom - r.top);
            bits = 24;
            ok = 1;
          }
          break;
        }
        if (!ok) {
          for (int code = 3; code >= 1 && !ok; --code) {
            RECT r;
            if ((mask & (1u << code)) && PCD_SelectResolution(h, code) == 0 && PCD_GetRect(h, &r) == 0) {
              width = (unsigned long)(r.right - r.left);
              height = (unsigned long)(r.bottom - r.top);
              bits = 24;
              ok = 1;
            }
          }
        }
      }
      PCD_Close(h);
      return ok;
    }
    case 2: {
      long w = 0, h = 0, levels = 0;
      if (FpxGetInformation(path, &w, &h, &levels) != 0) return 0;
      width = (unsigned long)w;
      height = (unsigned long)h;
      bits = 24;
      return 1;
    }
    default: return 0;
  }
}

// Removes the colour table from a picture of more than 8 bits by moving the pixels up to the
// header: with 256 entries they start at 40 + 1024 = 1064 and end up at 40. If memory runs out the
// original is returned, unlike in ConvDIBitmap24.
void* CFileRead::ConvDIBitmap(void* dib) {
  if (!dib) return nullptr;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(dib);
  if (h->biClrUsed == 0 || h->biBitCount <= 8) return dib;
  DWORD img = DibImageBytes(h->biWidth, h->biHeight, h->biBitCount);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + img);
  if (!g) return dib;
  BITMAPINFOHEADER* n = static_cast<BITMAPINFOHEADER*>(GlobalLock(g));
  if (!n) {
    GlobalFree(g);
    return dib;
  }
  n->biSize = 40;
  n->biWidth = h->biWidth;
  n->biHeight = h->biHeight;
  n->biPlanes = h->biPlanes;
  n->biBitCount = h->biBitCount;
  n->biSizeImage = img;
  std::memcpy((BYTE*)n + 40, (BYTE*)dib + 40 + h->biClrUsed * 4, img);
  DibFree(dib);
  return n;
}

// Consumes its input: the old block is freed on success and on failure alike, so the caller must
// go on with the returned pointer only.
void* CFileRead::ConvDIBitmap24(void* dib) {
  if (!dib || DibBitCount(dib) == 24) return dib;
  void* out = DibConvert24(nullptr, dib);
  if (!out) {
    DibFree(dib);
    return nullptr;
  }
  DibFree(dib);
  return out;
}

// GetDibConToDIB copies no table for these depths, so a count left in the header would make
// readers look for the pixels too far on.
void* CFileRead::DeletePalletBmpFile(void* dib) {
  if (dib && DibBitCount(dib) > 8) static_cast<BITMAPINFOHEADER*>(dib)->biClrUsed = 0;
  return dib;
}

void* CFileRead::GetDibConToDIB(DibCon* con) {
  if (!con || !con->m_pDib) return nullptr;
  const BITMAPINFOHEADER* h = con->m_pDib;
  // Below 16 bits a count of 0 means a full table: 8 bits give 256 entries of 4 bytes, 1024 in
  // all.
  DWORD table = h->biBitCount < 16 ? (h->biClrUsed ? h->biClrUsed : (1u << h->biBitCount)) * 4 : 0;
  DWORD img = DibImageBytes(h->biWidth, h->biHeight, h->biBitCount);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + table + img);
  if (!g) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(g));
  if (!p) {
    GlobalFree(g);
    return nullptr;
  }
  std::memcpy(p, h, 40 + table);
  std::memcpy(p + 40 + table, con->m_pBits, img);
  return p;
}

// Chooses the smallest resolution that covers the wanted size, with m_pcdBase as the ceiling.
// Without a trim the whole picture is loaded; with one, only the trimmed area is read.
void* CFileRead::PcdLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi) {
  int index = m_pcdBase < 0 ? 0 : m_pcdBase > 3 ? 3 : m_pcdBase;
  PCDHANDLE h = nullptr;
  if (PCD_Open(path, &h) != 0) return nullptr;
  DWORD mask = 0, second = 0;
  if (PCD_GetResolutions(h, &mask, &second) != 0) mask = 0;
  PCD_Close(h);
  while (index > 0 && !(mask & (1u << kPcdTable[index].code))) --index;
  LONG ww, wh;
  if (rect) {
    if (EmptyPixels(rect, dpi)) {
      // With no size asked for, the largest resolution on the disc is the wanted size. No row
      // below the ceiling can cover it, so the search keeps index.
      int top = 3;
      while (top > 0 && !(mask & (1u << kPcdTable[top].code))) --top;
      ww = kPcdTable[top].cx;
      wh = kPcdTable[top].cy;
    } else {
      RECT p = rect->ToPixels(dpi);
      ww = p.right - p.left;
      wh = p.bottom - p.top;
    }
  } else {
    CInchRect def;
    def.SetDefaultPhotoSize(768, 512);
    RECT p = def.ToPixels(dpi);
    ww = p.right - p.left;
    wh = p.bottom - p.top;
  }
  int chosen = index;
  for (int i = 0; i < index; ++i)
    if (kPcdTable[i].cx >= ww && kPcdTable[i].cy >= wh) {
      chosen = i;
      break;
    }
  if (!trim) {
    // The resolution is not an argument of PcdLoadDib, so it has to be set before the call.
    PcdSetResolution(kPcdTable[chosen].code);
    return PcdLoadDib(path);
  }
  CInchRect full;
  RECT px = {0, 0, kPcdTable[chosen].cx, kPcdTable[chosen].cy};
  full.FromPixels(px, dpi);
  RECT area = trim->GetTrimmedRect(full).ToPixels(dpi);
  LONG aw = area.right - area.left, ah = area.bottom - area.top;
  if (aw <= 0 || ah <= 0) return nullptr;
  if (PCD_Open(path, &h) != 0) return nullptr;
  void* result = nullptr;
  HGLOBAL block = nullptr;
  if (PCD_SelectResolution(h, kPcdTable[chosen].code) == 0 && PCD_GetBitmap(h, nullptr, &block) == 0 && block) {
    BITMAPINFOHEADER* bh = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (bh) {
      DWORD headerSize = 40 + (bh->biBitCount <= 8 ? (bh->biClrUsed ? bh->biClrUsed : (1u << bh->biBitCount)) * 4 : 0);
      // Rows are padded to four bytes: 101 pixels of 24 bits are 303 bytes and take 304.
      DWORD row = ((DWORD)(bh->biBitCount / 8) * (DWORD)aw + 3) / 4 * 4;
      int bitCount = bh->biBitCount;
      // A locked block cannot be moved, so it is unlocked before the resize and locked again at
      // its new address. If the resize fails, the old block is still valid and is freed below.
      GlobalUnlock(block);
      HGLOBAL grown = GlobalReAlloc(block, headerSize + row * (DWORD)ah, GMEM_MOVEABLE);
      if (grown) {
        block = grown;
        bh = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
        bh->biWidth = aw;
        bh->biHeight = ah;
        bh->biBitCount = (WORD)bitCount;
        bh->biSizeImage = row * (DWORD)ah;
        short r4[4] = {(short)area.top, (short)area.left, (short)area.bottom, (short)area.right};
        // The result is a copy, because the toolkit's own block is given back before returning.
        if (PCD_ReadArea(h, r4, (BYTE*)bh + headerSize, (LONG)row) == 0) result = DibCopy(bh);
        GlobalUnlock(block);
      }
    }
  }
  if (block) PCD_FreeBlock(block);
  PCD_Close(h);
  return result;
}

// Works like PcdLoadPicture on the levels of a FlashPix file, searching upwards from level 0. The
// first level that reaches the base size is the ceiling; if none does, the last one is.
void* CFileRead::FpxLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi) {
  FpxExit();
  FpxInit();
  long w = 0, h = 0, levels = 0;
  if (FpxGetInformation(path, &w, &h, &levels) != 0) return nullptr;
  LONG bw = kPcdTable[m_pcdBase < 0 ? 0 : m_pcdBase > 3 ? 3 : m_pcdBase].cx;
  LONG bh = kPcdTable[m_pcdBase < 0 ? 0 : m_pcdBase > 3 ? 3 : m_pcdBase].cy;
  int limit = (int)levels;
  long lw = 0, lh = 0;
  for (int i = 0; i <= levels; ++i) {
    if (FpxGetSize(path, i, &lw, &lh) != 0) continue;
    if (lw >= bw && lh >= bh) {
      limit = i;
      break;
    }
  }
  LONG ww, wh;
  if (rect && !EmptyPixels(rect, dpi)) {
    RECT p = rect->ToPixels(dpi);
    ww = p.right - p.left;
    wh = p.bottom - p.top;
  } else if (rect) {
    // After the loop lw and lh still hold the last size read, which is that of the ceiling when
    // the loop stopped there.
    ww = lw;
    wh = lh;
  } else {
    CInchRect def;
    def.SetDefaultPhotoSize(lw, lh);
    RECT p = def.ToPixels(dpi);
    ww = p.right - p.left;
    wh = p.bottom - p.top;
  }
  int chosen = limit;
  for (int i = 0; i <= limit; ++i)
    if (FpxGetSize(path, i, &lw, &lh) == 0 && lw >= ww && lh >= wh) {
      chosen = i;
      break;
    }
  if (!trim) return FpxCreateDIBitmap24(path, chosen);
  if (FpxGetSize(path, chosen, &lw, &lh) != 0) return nullptr;
  CInchRect full;
  RECT px = {0, 0, (LONG)lw, (LONG)lh};
  full.FromPixels(px, dpi);
  RECT area = trim->GetTrimmedRect(full).ToPixels(dpi);
  return FpxCreateDIBitmap24(path, area.left, area.top, area.right - area.left, area.bottom - area.top, chosen);
}

// Renders the drawing to a temporary bitmap and loads that through LoadPicture. The .bmp suffix
// matters, since it selects the bitmap reader and so keeps the call from coming back here.
void* CFileRead::DxfLoadPicture(CString& path, CInchRect* rect, CTrimSize* trim, double dpi) {
  // The rendering goes through a private file of this call's own, removed on
  // every way out.
  ImgTempFile temp(".bmp");
  if (!temp.IsValid()) {
    if (s_messageHook) s_messageHook("テンポラリフォルダを取得できません。", nullptr);
    return nullptr;
  }
  CString bmp(temp.Path());
  DxfBitmapServer* server = DxfBitmapServer::Create();
  if (!server) return nullptr;
  long e1 = 0, e2 = 0;
  short result = 1;
  void* dib = nullptr;
  if (server->GetExtents(path, &e1, &e2, &result) == 0 && result == 0 && e1 > 0 && e2 > 0) {
    long x, y;
    // The longer extent gets 128 and the other its share: extents of 400 and 300 give x = 96 and y
    // = 128.
    if (e2 < e1) { x = e2 * 128 / e1; y = 128; }
    else { x = 128; y = e1 * 128 / e2; }
    if (server->RenderToSize(path, bmp, x, y, 0, &result) == 0 && result == 0)
      dib = LoadPicture(bmp, rect, trim, &dpi, 0);
  }
  server->Release();
  return dib;
}

// The conversion is left to the hook; without one the method returns 0.
int CFileRead::ConvDxf2Jpeg(CString& src, CString& dst, int quality, int mode) {
  return s_dxfConvertHook ? s_dxfConvertHook(src, dst, quality, mode) : 0;
}
