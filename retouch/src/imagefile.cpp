/*
 * Reads the supported formats into one packed 24-bit DIB and writes such a DIB back as JPEG.
 * LoadEditorImage picks a decoder by format code, packs or converts the result and turns JPEGs
 * upright. WriteJpegSafely builds the complete file under a temporary name before it takes the
 * target's place. Returned blocks belong to the caller, who releases them with DibFree.
 */
#include "imagefile.h"

#include <FSExifToolKit.h>
#include <FlashPix.h>
#include <imgcodec.h>
#include <imgdib.h>
#include <imgfile.h>

#include <cstring>

const char* const kMsgLoadFailed = "画像の読み込みに失敗しました。";
const char* const kMsgUnsupported = "未サポートのファイルです。";
const char* const kMsgSaveFailed = "画像の保存に失敗しました。";

namespace {
CString ExtensionOf(LPCTSTR path) {
  CString p = path ? path : "";
  int dot = p.ReverseFind('.');
  int sep = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  // A dot before the last separator belongs to a folder: in C:\a.b\photo the dot is at 4 and the
  // separator at 6, so there is no extension.
  if (dot < 0 || dot < sep) return CString();
  return p.Mid(dot);
}

// Packs an image object into one new block without a colour table at 16
// bits and more.
void* PackDib(const DibCon& con) {
  const BITMAPINFOHEADER* h = con.m_pDib;
  if (!h) return nullptr;
  DWORD colours = 0;
  // A biClrUsed of 0 means a full table: 8 bits give 256 entries, or 1024 bytes.
  if (h->biBitCount < 16) colours = h->biClrUsed ? h->biClrUsed : (1u << h->biBitCount);
  DWORD table = colours * 4;
  // A top-down DIB has a negative height, so its absolute value is used for the size.
  DWORD image = DibImageBytes(h->biWidth, h->biHeight < 0 ? -h->biHeight : h->biHeight, h->biBitCount);
  BYTE* out = (BYTE*)DibAlloc(sizeof(BITMAPINFOHEADER) + table + image);
  if (!out) return nullptr;
  memcpy(out, h, sizeof(BITMAPINFOHEADER));
  BITMAPINFOHEADER* oh = (BITMAPINFOHEADER*)out;
  if (h->biBitCount >= 16) oh->biClrUsed = 0;
  // The source table begins after biSize bytes, which may exceed the plain header; the copy always
  // uses the plain header, hence the biSize set below.
  if (table) memcpy(out + sizeof(BITMAPINFOHEADER), (const BYTE*)h + h->biSize, table);
  memcpy(out + sizeof(BITMAPINFOHEADER) + table, con.m_pBits, image);
  oh->biSize = sizeof(BITMAPINFOHEADER);
  return out;
}

// Expects q in 0..3, which LoadEditorImage ensures, since it indexes sizes directly.
void* LoadFlashPix(LPCTSTR path, int q) {
  static const long sizes[4][2] = {{768, 512}, {1536, 1024}, {3072, 2048}, {6144, 4096}};
  static bool inited = false;
  if (!inited) {
    FpxInit();
    inited = true;
  }
  long w = 0, h = 0, levels = 0;
  if (!FpxGetInformation(path, &w, &h, &levels)) return nullptr;
  int chosen = 0;
  for (int level = 0; level < levels; ++level) {
    long lw = 0, lh = 0;
    if (!FpxGetSize(path, level, &lw, &lh)) break;
    chosen = level;
    // Stops at the first level that reaches both measures: with q = 1 and levels of 768x512,
    // 1536x1024 and 3072x2048 it takes level 1. If none is large enough, the last level whose size
    // could be read is used.
    if (lw >= sizes[q][0] && lh >= sizes[q][1]) break;
  }
  return FpxCreateDIBitmap24(path, chosen);
}
}  // namespace

// The editor's format codes over the image library's extension table. The
// editor reads ".tif" files only: a ".tiff" file counts as unsupported.
int GetImageFormat(LPCTSTR path) {
  switch (ImgFormatOf(path)) {
    case IMG_PCD: return fmtPcd;
    case IMG_FPX: return fmtFpx;
    case IMG_BMP: return fmtBmp;
    case IMG_JPEG: return fmtJpeg;
    case IMG_GIF: return fmtGif;
    case IMG_TIFF: return ImgLowerExt(path) == ".tif" ? fmtTif : fmtOther;
    case IMG_RLE: return fmtRle;
    default: return fmtOther;
  }
}

CString JpegSiblingPath(LPCTSTR path) {
  CString p = path ? path : "";
  CString ext = ExtensionOf(p);
  // Only the last extension goes: photo.bmp gives photo.jpg, and a name without one just gains
  // .jpg.
  if (!ext.IsEmpty()) p = p.Left(p.GetLength() - ext.GetLength());
  return p + ".jpg";
}

BOOL RotateForOrientation(void*& dib, int orientation) {
  // Quarter turns: orientation 3 needs two, 6 one and 8 three; other values need none.
  int turns = orientation == 3 ? 2 : orientation == 6 ? 1 : orientation == 8 ? 3 : 0;
  if (!turns || !dib) return FALSE;
  DibCon con;
  if (!con.SetDib((const BITMAPINFO*)dib, DibGetBits(dib))) return FALSE;
  if (!con.Rotate(turns, 0)) return FALSE;
  void* packed = PackDib(con);
  if (!packed) return FALSE;
  // The old block is freed only once its replacement exists, so on failure the caller's image
  // stays valid.
  DibFree(dib);
  dib = packed;
  return TRUE;
}

void* LoadEditorImage(LPCTSTR path, int pcdQuality, int* readDepth, int* format) {
  int code = GetImageFormat(path);
  // Set before the first failure exit, because the caller chooses its error message by it.
  if (format) *format = code;
  if (!path || !*path) return nullptr;
  // The index comes from the registry unchecked; it picks one of four sizes.
  if (pcdQuality < 0 || pcdQuality > 3) pcdQuality = 0;
  void* dib = nullptr;
  if (code == fmtPcd) {
    static const int codes[4] = {3, 4, 5, 6};
    PcdSetResolution(codes[pcdQuality]);
    dib = PcdLoadDib(path);
  } else if (code == fmtFpx) {
    dib = LoadFlashPix(path, pcdQuality);
  }
  if (code != fmtPcd && code != fmtFpx) {
    DibCon con;
    int ok = code == fmtBmp ? con.LoadBmp(path) : con.LoadFile(path);
    if (ok)
      dib = PackDib(con);
    else if (code == fmtTif)
      dib = TiffLoadDib(path);
  }
  if (!dib) return nullptr;
  BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)dib;
  if ((code == fmtPcd || code == fmtBmp || code == fmtRle) && h->biBitCount > 8) h->biClrUsed = 0;
  // Taken before the conversion, so an 8-bit image reports 8 although the returned block has 24.
  if (readDepth) *readDepth = h->biBitCount;
  if (h->biBitCount != 24) {
    void* d24 = DibConvert24(nullptr, dib);
    // The source is freed even if the conversion failed; the null result is then returned.
    DibFree(dib);
    dib = d24;
    if (!dib) return nullptr;
  }
  if (code == fmtJpeg) {
    int orientation = 0;
    // Done after the conversion, as the turn works on a 24-bit block. If turning fails, the image
    // is still returned as stored.
    if (FSExifToolKit::FSGetOrientation(path, &orientation)) RotateForOrientation(dib, orientation);
  }
  return dib;
}

BOOL WriteJpegSafely(LPCTSTR target, LPCTSTR exifSource, const void* dib24, int quality) {
  if (!target || !*target || !dib24) return FALSE;
  CString temp;
  CString t = target;
  int sep = std::max(t.ReverseFind('\\'), t.ReverseFind('/'));
  // The new file lies beside the target (same file system, so the rename
  // replaces it in one step) and ends in ".jpg" for the writer's choice.
  temp.Format("%s~retouch%lu.jpg", (LPCTSTR)t.Left(sep + 1), (unsigned long)GetCurrentProcessId());
  DibCon con;
  const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)dib24;
  if (!con.Create(h->biWidth, h->biHeight, h->biBitCount, (int)h->biClrUsed)) return FALSE;
  memcpy(con.m_pBits, DibGetBits(dib24), DibImageBytes(h->biWidth, h->biHeight, h->biBitCount));
  // The tags are read before the rename, because source and target are often the same file and the
  // old tags would be gone afterwards.
  bool haveExif = exifSource && *exifSource && GetImageFormat(exifSource) == fmtJpeg &&
                  GetFileAttributes(exifSource) != INVALID_FILE_ATTRIBUTES && ExifGetAllTags(exifSource);
  if (!con.SaveFile(temp, quality)) {
    DeleteFile(temp);
    return FALSE;
  }
  // Tags go into the temporary file, so the target receives image and tags in a single step.
  if (haveExif) ExifSetAllTags1(temp, &con);
  if (!MoveFileEx(temp, target, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFile(temp);
    return FALSE;
  }
  return TRUE;
}
