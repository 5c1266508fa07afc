// Static file services: classification by extension, TIFF compression tests,
// conversion to JPEG or BMP, resizing to a bounding box with a byte budget,
// rotation in place and progressive JPEG writing.
#include "imgfile.h"
#include "imgcodec.h"
#include "imgstream.h"

#include <cstring>
#include <string>
#include <vector>

// Initialized as a constant, so it is already zero when the constructors run for g_table during
// start-up.
int FileCheck::_cnt = 0;

FileCheck::FileCheck(const char* ext, int kind, const char* mime) : m_ext(ext), m_kind(kind), m_mime(mime) { ++_cnt; }

namespace {
// The file services' entries of the library's extension table, in its order,
// ended by the sentinel (null extension, kind -1).
std::vector<FileCheck> BuildTable() {
  std::vector<FileCheck> t;
  // Extensions with a negative service kind are left out, so ExtCheckSub finds nothing for them
  // even though the library knows them.
  for (const ImgExtension* x = g_imgExtensions; x->ext; ++x)
    if (x->serviceKind >= 0) t.emplace_back(x->ext, x->serviceKind, x->mime);
  t.emplace_back(nullptr, -1, nullptr);
  return t;
}
const std::vector<FileCheck> g_table = BuildTable();

const LONG kDefaultLong = 640, kDefaultShort = 480;

// New size of a picture fitted into a (long side, short side) box.
void FitBox(LONG w, LONG h, const SIZE& box, LONG& nw, LONG& nh) {
  // The box is given as long and short side, so the picture is measured the same way and turned
  // back at the end. A 1000 x 2000 picture in a 640 x 480 box becomes 320 x 640. Both sides must
  // be nonzero, since each can be a divisor.
  LONG L = w > h ? w : h, S = w > h ? h : w;
  long long nl, ns;
  // Tests whether the short side would overflow once the long side fills the box. For 1000 x 1000
  // in 640 x 480 it would be 640, so the short side decides and the result is 480 x 480. Smaller
  // pictures are enlarged: 320 x 240 becomes 640 x 480. The products are 64-bit to avoid overflow.
  if ((long long)S * box.cx / L > box.cy) {
    nl = (long long)L * box.cy / S;
    ns = box.cy;
  } else {
    nl = box.cx;
    ns = (long long)S * box.cx / L;
  }
  // Integer division can bring the short side of a very narrow picture down to 0, which is no
  // usable size.
  if (nl < 1) nl = 1;
  if (ns < 1) ns = 1;
  if (w < h) { nw = (LONG)ns; nh = (LONG)nl; }
  else { nw = (LONG)nl; nh = (LONG)ns; }
}

// Orientation does not matter: 480 x 640 fits a 640 x 480 box.
bool FitsBox(unsigned long w, unsigned long h, const SIZE& box) {
  unsigned long L = w > h ? w : h, S = w > h ? h : w;
  return L <= (unsigned long)box.cx && S <= (unsigned long)box.cy;
}

bool CopyOver(const char* src, const char* dst) { return CopyFileA(src, dst, FALSE) != 0; }

// Loads a whole picture as a packed DIB (messages allowed).
void* LoadWhole(const char* path) {
  CString p(path);
  CInchRect whole;
  return CFileRead::LoadPicture(p, &whole, nullptr, nullptr, 0);
}

bool ToContainer(void* dib, DibCon& con) {
  if (!dib) return false;
  return con.SetDib(static_cast<BITMAPINFO*>(dib), nullptr) != 0;
}

// Encodes the container as a baseline JPEG into a memory stream; the stream's
// capacity is the size estimate.
long EncodedCapacity(DibCon& con, int quality, CImgMemStream*& out) {
  // The stream is handed to the caller even when encoding fails, so the caller deletes it in
  // either case.
  out = new CImgMemStream;
  if (!DibToJpegStream(out, con.m_pDib, quality)) return -1;
  return out->m_nCapacity;
}
}

const FileCheck* FileCheck::ExtCheckSub(const char* path) {
  if (!path) return nullptr;
  const ImgExtension* x = ImgFindExtension(path);
  if (!x) return nullptr;
  for (const FileCheck* f = g_table.data(); f->m_ext; ++f)
    if (std::strcmp(f->m_ext, x->ext) == 0) return f;
  return nullptr;
}

int FileCheck::ExtCheck(const char* path) {
  const FileCheck* f = ExtCheckSub(path);
  // Kind 3 is reported as unsupported here, although GetMime still gives its type.
  if (!f || f->m_kind == 3) return -1;
  return f->m_kind;
}

CString FileCheck::GetMime(const char* path) {
  const FileCheck* f = ExtCheckSub(path);
  return CString(f ? f->m_mime : "");
}

// Rewrites the path in place and also puts the file name, but not the folder, in upper case:
// C:\pic\abc.tif becomes C:\pic\ABC.JPG. The buffer needs room for the new extension. The
// multibyte routine keeps the second bytes of Japanese characters from being changed as if they
// were letters.
void FileCheck::ExtChang(char* path) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(path, drive, dir, fname, ext);
  std::strcpy(ext, ".jpg");
  _mbsupr(reinterpret_cast<unsigned char*>(fname));
  _mbsupr(reinterpret_cast<unsigned char*>(ext));
  _makepath(path, drive, dir, fname, ext);
}

namespace {
// The format is tested first, so a file that is not TIFF answers 0 without its compression being
// asked for. In TIFF, compression 3 is Group 3 and 4 is Group 4.
int TiffIs(const char* path, int compression) {
  if (ImgFormatOf(path) != IMG_TIFF) return 0;
  return TiffCompression(path) == compression ? 1 : 0;
}
}

int FileCheck::IsTiffG3(const char* path) { return TiffIs(path, 3); }
int FileCheck::IsTiffG4(const char* path) { return TiffIs(path, 4); }
int FileCheck::IsTiffLZW(const char* path) { return TiffCompression(path) == 5 ? 1 : 0; }

DWORD FileCheck::GetBitFileSize(void* dib) { return dib ? DibTotalSize(dib) : 0; }

int FileCheck::DIBToPJPEGFile(void* dib, BYTE* bits, const char* path, int quality) {
  return DibToProgressiveJpegFile(dib, bits, path, quality);
}

// An empty container counts as success, as there is nothing to convert.
int FileCheck::ConvDIBitmap24(DibCon& con) {
  if (!con.m_pDib) return 1;
  if (con.m_pDib->biBitCount == 24) return 1;
  return con.ConvertTo24();
}

int FileCheck::FileConv(const char* src, char* dst, int quality, int mode) {
  int kind = ExtCheck(src);
  if (kind < 0) return 0;
  // JPEG sources and fax-compressed TIFFs are copied unchanged, whatever mode was asked for.
  if (kind == 1 || (kind == 0 && (IsTiffG3(src) || IsTiffG4(src)))) mode = 0;
  if (ExtCheck(dst) < 0) return 0;
  if (mode == 0) return CopyOver(src, dst) ? 1 : 0;
  // From here on the output is JPEG, so a dst with another extension is renamed in the caller's
  // buffer; the caller finds the real file name there.
  if (ExtCheck(dst) != 1) ExtChang(dst);
  void* dib = LoadWhole(src);
  if (!dib) return 0;
  int ok;
  if (mode == 2) {
    DibCon con;
    ok = ToContainer(dib, con) && DIBToPJPEGFile(con.m_pDib, con.m_pBits, dst, quality);
  } else {
    DibCon con;
    ok = ToContainer(dib, con) && con.ConvertTo24() && con.SaveFile(dst, quality);
  }
  DibFree(dib);
  return ok ? 1 : 0;
}

int FileCheck::FileConvBMP(const char* src, const char* dst) {
  // The destination must already have a BMP extension; unlike FileConv, this does not rename it.
  if (ExtCheck(dst) != 2 || ExtCheck(src) < 0) return 0;
  if (ExtCheck(src) == 2) return CopyOver(src, dst) ? 1 : 0;
  void* dib = LoadWhole(src);
  if (!dib) return 0;
  DibCon con;
  int ok = ToContainer(dib, con) && con.ConvertTo24() && con.SaveBmp(dst);
  DibFree(dib);
  return ok ? 1 : 0;
}

long FileCheck::GetConvertJpegSize(const char* path, int quality) {
  void* dib = LoadWhole(path);
  if (!dib) return -1;
  DibCon con;
  bool ok = ToContainer(dib, con);
  // The loaded picture is released before encoding, so from here on only the container may be
  // used.
  DibFree(dib);
  if (!ok) return -1;
  CImgMemStream* s = nullptr;
  long size = EncodedCapacity(con, quality, s);
  delete s;
  return size;
}

long FileCheck::GetConvertBmpSize(const char* path) {
  CString p(path);
  CInchRect whole;
  void* dib = CFileRead::LoadPicture(p, &whole, nullptr, nullptr, 0);
  if (!dib) return -1;
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  long w = h->biWidth, ht = h->biHeight, b = h->biBitCount;
  long palette = h->biClrUsed ? 4 * (long)h->biClrUsed : (b < 16 ? 4L << b : 0);
  if (b >= 16) palette = 0;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 15 bytes and take 16.
  long size = 40 + palette + ht * ((((w * b + 7) / 8) + 3) / 4 * 4);
  DibFree(dib);
  return size;
}

// Estimates the size of the resized JPEG and, with a positive budget, lowers quality until the
// estimate fits. The quality is a reference, so the caller gets the value reached; FileResize
// relies on this. The result is -1 when the picture cannot be read or encoded.
long FileCheck::GetResizeJpegSize(const char* path, int& quality, SIZE* box, int budget) {
  DWORD fileSize = 0;
  if (GetFileSizeOfName(path, &fileSize) < 0) fileSize = 0;
  if (IsTiffG3(path) || IsTiffG4(path)) return (long)fileSize;
  CString p(path);
  unsigned long w, h, bits;
  if (!CFileRead::GetInfoImage(p, w, h, bits)) return -1;
  SIZE b = box ? *box : SIZE{kDefaultLong, kDefaultShort};
  int kind = ExtCheck(path);
  DibCon con;
  void* dib = nullptr;
  if (FitsBox(w, h, b)) {
    if (kind < 0) return (long)fileSize;
    // A JPEG that fits the box and the budget would be copied as it is, so its present size is the
    // answer.
    if (kind == 1 && (budget < 0 || (DWORD)budget >= fileSize)) return (long)fileSize;
    dib = LoadWhole(path);
    if (!ToContainer(dib, con)) { DibFree(dib); return -1; }
  } else {
    dib = LoadWhole(path);
    if (!ToContainer(dib, con)) { DibFree(dib); return -1; }
    LONG nw, nh;
    FitBox(con.m_pDib->biWidth, con.m_pDib->biHeight, b, nw, nh);
    if (!con.ResizeNearest(nw, nh, nullptr)) { DibFree(dib); return -1; }
  }
  DibFree(dib);
  bool exif = ExifGetAllTags(path) != 0;
  auto estimate = [&](int q) -> long {
    CImgMemStream* s = nullptr;
    long cap = EncodedCapacity(con, q, s);
    if (cap >= 0 && exif) {
      // Every estimate needs the kept Exif data again.
      ExifGetAllTags(path);
      long withExif = ExifGetFileSize1(s->m_pBuf, (int)cap, &con);
      if (withExif > 0) cap = withExif;
    }
    delete s;
    return cap;
  };
  long est = estimate(quality);
  // Quality falls in steps of 5 while it is above 30, so 80 ends at 30 at the lowest, but 32 can
  // end at 27. The estimate may still exceed the budget then. A failed estimate of -1 also ends
  // the loop.
  while (budget > 0 && est > budget && quality > 30) {
    quality -= 5;
    est = estimate(quality);
  }
  return est;
}

// Scales to the box in both directions, so a smaller picture is enlarged; a caller who wants the
// size kept must pass the picture's own size as the box. A null box means 640 x 480.
int FileCheck::ResizeSave(const char* dst, void* dib, SIZE* box, int quality, int progressive) {
  DibCon con;
  if (!ToContainer(dib, con)) return 0;
  SIZE b = box ? *box : SIZE{kDefaultLong, kDefaultShort};
  LONG nw, nh;
  FitBox(con.m_pDib->biWidth, con.m_pDib->biHeight, b, nw, nh);
  if (!con.ResizeNearest(nw, nh, nullptr)) return 0;
  if (progressive) return DIBToPJPEGFile(con.m_pDib, con.m_pBits, dst, quality);
  return con.SaveFile(dst, quality);
}

// Copies the file when nothing needs to change and otherwise scales and encodes it again.
// Fax-compressed TIFFs are always copied, and other formats besides JPEG are processed only when
// convert is set. The box is required and may be overwritten.
int FileCheck::FileResize(const char* src, const char* dst, int quality, int convert, SIZE* box, int budget) {
  if (!box) return 0;
  int kind = ExtCheck(src);
  bool ccitt = IsTiffG3(src) || IsTiffG4(src);
  bool process = !ccitt && (kind == 1 || convert);
  bool forced = kind != 1 && convert;
  if (kind < 0) return 0;
  unsigned long w = 0, h = 0, bits = 0;
  if (process) {
    CString p(src);
    if (!CFileRead::GetInfoImage(p, w, h, bits)) return 0;
  }
  if (!process) return CopyOver(src, dst) ? 1 : 0;
  DWORD fileSize = 0;
  GetFileSizeOfName(src, &fileSize);
  bool fits = FitsBox(w, h, *box);
  // With convert set, a picture that is not JPEG is encoded again even if it already fits, since a
  // copy would keep its old format.
  if (fits && !forced && (budget < 0 || fileSize <= (DWORD)budget)) return CopyOver(src, dst) ? 1 : 0;
  void* dib = LoadWhole(src);
  if (!dib) return 0;
  // Called for its effect on quality, which ResizeSave then uses; the estimate itself is not
  // needed.
  if (budget > 0) GetResizeJpegSize(src, quality, box, budget);
  if (fits) {
    // ResizeSave would enlarge a picture that already fits, so the box is set to the picture's own
    // sides and the scale becomes 1. The caller sees the changed box.
    LONG L = (LONG)(w > h ? w : h), S = (LONG)(w > h ? h : w);
    box->cx = L;
    box->cy = S;
  }
  int ok = ResizeSave(dst, dib, box, quality, 0);
  // The source's tags are fetched again just before they are written. Whether they can be carried
  // over does not affect the result.
  if (ok && ExifGetAllTags(src)) {
    DibCon full;
    if (ToContainer(dib, full)) ExifSetAllTags1(dst, &full);
  }
  DibFree(dib);
  return ok;
}

int FileCheck::RotateImage(CString& path, int quarterTurns, int mirror, int quality, int progressive) {
  int kind = ExtCheck(path);
  if (kind == 0 || kind == 4 || kind == 5) {
    char fname[_MAX_FNAME] = "";
    _splitpath(path, nullptr, nullptr, fname, nullptr);
    CString text;
    text.Format("指定された写真 (%s) の形式 (%s) は回転ができません。\nJPEG形式に変換後、再度実行してください。", fname,
                (LPCTSTR)GetMime(path));
    if (CFileRead::s_messageHook) CFileRead::s_messageHook(text, nullptr);
    return 0;
  }
  // The tags have to be read while path still names the original file.
  bool exif = ExifGetAllTags(path) != 0;
  void* dib = CFileRead::LoadPicture(path);
  if (!dib) return 0;
  DibCon con;
  bool ok = ToContainer(dib, con);
  DibFree(dib);
  if (!ok || !con.Rotate(quarterTurns, mirror)) return 0;
  // Write the new picture beside the original and rename it over, so the
  // original stays intact until the rotated file is complete.
  CString ext = path.Mid(path.ReverseFind('.'));
  // The temporary name is in the same folder, so the final move is a rename within one volume:
  // a.jpg is written as a~rot.jpg. The extension is kept for the writers.
  CString tmp = path.Left(path.ReverseFind('.')) + "~rot" + ext;
  int written;
  if (progressive) written = DIBToPJPEGFile(con.m_pDib, con.m_pBits, tmp, quality);
  else if (kind == 2) written = con.SaveBmp(tmp);
  else written = con.SaveFile(tmp, quality);
  if (!written) {
    DeleteFileA(tmp);
    return 0;
  }
  // Done before the rename, so the file that replaces the original already has its tags.
  if (exif) ExifSetAllTags1(tmp, &con);
  if (!MoveFileEx(tmp, path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileA(tmp);
    return 0;
  }
  return 1;
}

int FileCheck::MakeImageFile(CString& path, void* dib, int quality, int progressive, SIZE* box) {
  if (!dib) return 0;
  // Creating the file tests early whether the path can be written, and the handle is closed so
  // that the writers can open it by name. An existing file is already emptied at this point, even
  // if the encoding fails later.
  HANDLE f = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(f);
  // The result is the write's: a file that could be created but not written
  // is a failure.
  if (box) return ResizeSave(path, dib, box, quality, progressive);
  DibCon con;
  if (!ToContainer(dib, con)) return 0;
  if (progressive) return DIBToPJPEGFile(con.m_pDib, con.m_pBits, path, quality);
  return con.SaveFile(path, quality);
}

int ResizeCopy(const char* src, char* dst, int noOverwrite) { return ResizeCopy(src, dst, noOverwrite, 80, nullptr); }

int ResizeCopy(const char* src, char* dst, int noOverwrite, int quality, SIZE* box) {
  // The name is changed before the existence test, so the test applies to the file that would
  // really be written. The caller's buffer keeps the new name even when the call fails.
  FileCheck::ExtChang(dst);
  if (noOverwrite && GetFileAttributesA(dst) != INVALID_FILE_ATTRIBUTES) {
    // The error code lets a caller tell an existing file from other failures, which also return 0.
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
  }
  if (FileCheck::ExtCheck(src) < 0) return 0;
  void* dib = LoadWhole(src);
  if (!dib) return 0;
  int ok = FileCheck::ResizeSave(dst, dib, box, quality, 0);
  if (ok && ExifGetAllTags(src)) {
    DibCon con;
    if (ToContainer(dib, con)) {
      // Repeats the scaling of ResizeSave with the same box, so that the tags are written from a
      // picture of the size that was saved.
      SIZE b = box ? *box : SIZE{kDefaultLong, kDefaultShort};
      LONG nw, nh;
      FitBox(con.m_pDib->biWidth, con.m_pDib->biHeight, b, nw, nh);
      if (con.ResizeNearest(nw, nh, nullptr)) ExifSetAllTags1(dst, &con);
    }
  }
  DibFree(dib);
  return ok;
}
