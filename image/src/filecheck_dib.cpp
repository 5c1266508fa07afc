// The file services that work on the common library's CDib: loading into a
// CDib, thumbnails, thumbnail byte arrays and rotation in memory.
#include "ConnectPhoto.h"
#include "imgfile.h"
#include "imgcodec.h"
#include "imgstream.h"

#include <Dib.h>

#include <cstring>

namespace {
// Gives the CDib its own moveable copy of a packed DIB.
bool AttachCopy(CDib& dib, const void* packed) {
  DWORD size = DibTotalSize(packed);
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!g) return false;
  void* p = GlobalLock(g);
  if (!p) {
    GlobalFree(g);
    return false;
  }
  std::memcpy(p, packed, size);
  // The block stays locked, since AttachMemory gets the locked pointer together with its handle.
  // The packed picture still belongs to the caller, who frees it whether or not this works.
  return dib.AttachMemory(p, TRUE, g) != 0;
}

// Hands the header and pixel pointers of a CDib to a container. It fails for a CDib without a
// header, which is how RotateDib and SetThumbNail notice that there is no picture.
bool ToContainer(CDib& dib, DibCon& con) {
  return dib.m_lpBMIH && con.SetDib(reinterpret_cast<BITMAPINFO*>(dib.m_lpBMIH), dib.m_lpImage);
}

// The halftone stretch of the desktop is a box average when reducing.
int StretchMode() {
  HKEY key;
  // Smooth reduction is the default: a missing key leaves this 1, and a failed query sets it again
  // because the buffer may hold anything by then. The registry is read on each call, so a change
  // takes effect at the next thumbnail.
  DWORD value = 1, size = sizeof value, type = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExA(key, "StretchHalfTone", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
      value = 1;
    RegCloseKey(key);
  }
  return value ? HALFTONE : COLORONCOLOR;
}
}

namespace {
// The thumbnail of a decoded bottom-up 24-bit packed DIB, at most n pixels a
// side, reduced straight into a new locked moveable global block (the decoded
// picture itself is never copied), smoothly or by nearest pixels. Null for
// other pictures, which take the general way.
BYTE* ReduceBlock(const void* packed, int n, bool halftone, HGLOBAL* block) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(packed);
  // The pixels are taken to start right after the header, so a picture with a colour table,
  // compression or another depth is turned away here. LoadDib then falls back to _ConvThumbnail.
  if (!h || n <= 0 || h->biSize < 40 || h->biBitCount != 24 || h->biCompression != BI_RGB || h->biClrUsed || h->biWidth <= 0 ||
      h->biHeight <= 0)
    return nullptr;
  LONG w = h->biWidth, ht = h->biHeight, nw, nh;
  // The longer side becomes exactly n and the other follows in proportion: 3000 x 2000 with n =
  // 120 gives 120 x 80. A smaller picture is enlarged by the same rule. The product is formed in
  // 64 bits so that it cannot overflow a LONG.
  if (w >= ht) { nw = n; nh = (LONG)((long long)ht * n / w); }
  else { nh = n; nw = (LONG)((long long)w * n / ht); }
  // A very narrow picture would round down to nothing: 5000 x 10 with n = 120 gives a height of 0,
  // which is raised to 1.
  if (nw < 1) nw = 1;
  if (nh < 1) nh = 1;
  DWORD image = DibRowBytes(nw, 24) * (DWORD)nh;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + image);
  if (!g) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(g));
  if (!p) {
    GlobalFree(g);
    return nullptr;
  }
  BITMAPINFOHEADER* o = reinterpret_cast<BITMAPINFOHEADER*>(p);
  std::memset(o, 0, sizeof *o);
  o->biSize = sizeof *o;
  o->biWidth = nw;
  o->biHeight = nh;
  o->biPlanes = 1;
  o->biBitCount = 24;
  o->biCompression = BI_RGB;
  o->biSizeImage = image;
  BYTE* bits = p + sizeof *o;
  const BYTE* from = static_cast<const BYTE*>(packed) + h->biSize;
  int done = halftone ? DibResizeSmooth(packed, from, o, bits, nullptr, nullptr)
                      : DibResizeNearest(packed, from, o, bits, nullptr, nullptr);
  if (!done) {
    GlobalUnlock(g);
    GlobalFree(g);
    return nullptr;
  }
  *block = g;
  // The block goes out still locked and now belongs to the caller. The handle is stored only on
  // success, so a null return leaves the caller's variable as it was.
  return p;
}

bool ReduceInto(CDib& out, const void* packed, int n) {
  HGLOBAL g = nullptr;
  BYTE* p = ReduceBlock(packed, n, StretchMode() == HALFTONE, &g);
  if (!p) return false;
  // Until AttachMemory succeeds the block belongs to this function, so a refusal must unlock and
  // free it here.
  if (!out.AttachMemory(p, TRUE, g)) {
    GlobalUnlock(g);
    GlobalFree(g);
    return false;
  }
  return true;
}
}  // namespace

// Gives the user's setting as 1 or 0, in the form DecodeThumbnail takes as its halftone argument,
// since that method does not read the registry itself.
int FileCheck::HalftoneReduction() { return StretchMode() == HALFTONE ? 1 : 0; }

// Makes a thumbnail of a JPEG file without a CDib. The result points into a locked moveable block
// whose handle goes to block; the caller has to unlock and free it. Null means that nothing was
// handed over.
void* FileCheck::DecodeThumbnail(const char* path, int size, int halftone, HGLOBAL* block) {
  if (!path || !*path || size <= 0 || !block) return nullptr;
  CString p(path);
  if (CFileRead::CheckFileExt(p) != 4) return nullptr;
  // At 300 dots per inch a square of size / 300 inches is size pixels a side: 120 gives 0.4 inch
  // and so 120 pixels. The decoder is thus asked for little more than the thumbnail needs.
  CInchRect area(0, 0, size / 300.0, size / 300.0);
  void* packed = CFileRead::JpegLoadPicture(p, &area, 300.0);
  if (!packed) return nullptr;
  // The conversion frees its input when it fails, so the null return below has nothing left to
  // release.
  packed = CFileRead::ConvDIBitmap24(packed);
  if (!packed) return nullptr;
  BYTE* out = ReduceBlock(packed, size, halftone != 0, block);
  DibFree(packed);
  return out;
}

// Loads through CFileRead::LoadPicture, with its messages and fallback readers. The CDib is
// emptied first, so a failed load does not leave the previous picture in it.
int FileCheck::loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* dpi, int silent) {
  dib.Empty();
  CString p(path);
  void* packed = CFileRead::LoadPicture(p, rect, trim, dpi, silent);
  if (!packed) return 0;
  bool ok = AttachCopy(dib, packed);
  DibFree(packed);
  return ok ? 1 : 0;
}

// Goes straight to the JPEG reader, past LoadPicture, so no message or cursor hook is called and
// no other reader is tried after a failure. The caller only sees 0.
int FileCheck::LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect) {
  dib.Empty();
  if (!path || !*path) return 0;
  CString p(path);
  // The steps loadImageFile takes for a JPEG file that decodes.
  WIN32_FIND_DATA fd;
  if (!CFileIO::GetFileInfo(p, &fd) || CFileRead::CheckFileExt(p) != 4) return 0;
  void* packed = CFileRead::JpegLoadPicture(p, rect, 300.0);
  if (packed && !IsTiffG4(path)) packed = CFileRead::ConvDIBitmap24(packed);
  if (!packed) return 0;
  bool ok = AttachCopy(dib, packed);
  DibFree(packed);
  return ok ? 1 : 0;
}

// A size of 0 or less loads the whole picture. Otherwise the file is read at about the thumbnail's
// size and reduced, directly by ReduceInto where the format allows it, or else through a full copy
// and _ConvThumbnail.
int FileCheck::LoadDib(CDib& dib, const char* path, int size, int silent) {
  if (size <= 0) {
    CInchRect whole;
    return loadImageFile(dib, path, &whole, nullptr, nullptr, silent);
  }
  CInchRect area(0, 0, size / 300.0, size / 300.0);
  CString p(path);
  void* packed = CFileRead::LoadPicture(p, &area, nullptr, nullptr, silent);
  if (!packed) {
    dib.Empty();
    return 0;
  }
  if (ReduceInto(dib, packed, size)) {
    DibFree(packed);
    return 1;
  }
  CDib full;
  bool ok = AttachCopy(full, packed);
  DibFree(packed);
  return ok ? _ConvThumbnail(dib, full, size, 24) : 0;
}

// Scales a picture of a CDib so that its longer side is n, by the same proportions as ReduceBlock.
// Only 24 is accepted for bits. The output is filled last, from a separate packed copy, so the
// input is no longer needed at that point.
int FileCheck::StretchDibToSize(CDib& out, CDib& in, int n, int bits) {
  if (!in.m_lpBMIH || n <= 0) return 0;
  DibCon con;
  if (!ToContainer(in, con)) return 0;
  LONG w = con.m_pDib->biWidth, h = con.m_pDib->biHeight;
  LONG nw, nh;
  if (w >= h) { nw = n; nh = (LONG)((long long)h * n / w); }
  else { nh = n; nw = (LONG)((long long)w * n / h); }
  if (nw < 1) nw = 1;
  if (nh < 1) nh = 1;
  if (StretchMode() == HALFTONE ? !con.Resize(nw, nh, nullptr) : !con.ResizeNearest(nw, nh, nullptr)) return 0;
  if (bits != 24) return 0;
  void* packed = CFileRead::GetDibConToDIB(&con);
  if (!packed) return 0;
  bool ok = AttachCopy(out, packed);
  DibFree(packed);
  return ok ? 1 : 0;
}

// Tries the reduction in one step and, if that fails, goes down through sizes that halve each
// time: n = 120 passes 1920, 960, 480 and 240 before 120. A failure at one of these steps ends the
// attempt with 0.
int FileCheck::_ConvThumbnail(CDib& out, CDib& in, int n, int bits) {
  if (StretchDibToSize(out, in, n, bits)) return 1;
  CDib stage[2];
  CDib* src = &in;
  int k = 0;
  for (int f : {16, 8, 4, 2, 1}) {
    // The two stages take turns, so a step never writes to the picture it reads from. Only the
    // last step, with factor 1, writes to the caller's CDib.
    CDib& dst = f == 1 ? out : stage[k];
    if (!StretchDibToSize(dst, *src, n * f, bits)) return 0;
    src = &dst;
    k ^= 1;
  }
  return 1;
}

// Turns the picture in a container and puts a packed copy back into the same CDib. A picture that
// cannot be taken over or turned stays as it is.
int FileCheck::RotateDib(CDib& dib, int quarterTurns) {
  DibCon con;
  if (!ToContainer(dib, con) || !con.Rotate(quarterTurns, 0)) return 1;
  void* packed = CFileRead::GetDibConToDIB(&con);
  if (packed) {
    AttachCopy(dib, packed);
    DibFree(packed);
  }
  return 1;
}

// Encodes the picture as JPEG in a memory stream and copies the result into the array. Without a
// picture it returns 0 before touching the array.
int FileCheck::SetThumbNail(CByteArray& bytes, CDib& dib) {
  DibCon con;
  if (!ToContainer(dib, con)) return 0;
  CImgMemStream s;
  int ok = DibToJpegStream(&s, con.m_pDib, 60);
  // The encoded bytes only: the stream's buffer grows in whole kilobytes,
  // and what lies beyond the end of the picture was never written.
  bytes.SetSize(s.m_nLength);
  if (s.m_nLength) std::memcpy(bytes.GetData(), s.m_pBuf, (size_t)s.m_nLength);
  return ok;
}

int FileCheck::GetThumbNail(const char* path, CDib& dib) {
  void* packed = JpegFileToDib(path);
  if (!packed) return 0;
  bool ok = AttachCopy(dib, packed);
  DibFree(packed);
  return ok ? 1 : 0;
}

// Decodes a JPEG held in memory, the counterpart of SetThumbNail. Arrays under 14 bytes are
// refused before a stream is made.
int FileCheck::GetThumbNail(CByteArray& bytes, CDib& dib) {
  if (bytes.GetSize() < 14) return 0;
  CImgMemStream* s = MemStreamCreate(bytes.GetData(), (long)bytes.GetSize());
  if (!s) return 0;
  void* packed = JpegStreamToDib(s);
  // The stream is closed before the result is looked at, so it is released when decoding fails
  // too.
  StreamClose(s);
  if (!packed) return 0;
  bool ok = AttachCopy(dib, packed);
  DibFree(packed);
  return ok ? 1 : 0;
}

// A missing or empty picture is not an error: the tags are then written with a null container.
int ExifSetAllTags2(const char* path, CDib* picture) {
  DibCon con;
  if (!picture || !ToContainer(*picture, con)) return ExifSetAllTags1(path, nullptr);
  return ExifSetAllTags1(path, &con);
}

// Draws at the picture's own size, one pixel to one. Null bits mean a packed DIB, whose pixels are
// found behind its header; otherwise header and pixels may lie in separate memory, as DibCon::Draw
// passes them.
int DibDraw(HDC dc, const void* dib, const BYTE* bits, int x, int y, DWORD rop) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (!h) return 0;
  if (!bits) bits = DibGetBits(dib);
  return StretchDIBits(dc, x, y, h->biWidth, h->biHeight, 0, 0, h->biWidth, h->biHeight, bits,
                       reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS, rop);
}

int DibCon::Draw(HDC dc, int x, int y, DWORD rop) {
  if (!m_pDib) return 0;
  return DibDraw(dc, m_pDib, m_pBits, x, y, rop);
}

int CConnectPhoto::Draw(HDC dc, int halfTransparent) {
  if (!m_pDisplay || !m_pMask) return 0;
  LONG w = m_pDisplay->m_pDib->biWidth, h = m_pDisplay->m_pDib->biHeight;
  if (!halfTransparent) {
    // The AND keeps the screen where the mask is white and clears it where it is black, then the
    // XOR puts the photo into the cleared part. The order matters, and the photo must be black
    // under the white of the mask or it would alter the screen there.
    m_pMask->Draw(dc, m_rect.left, m_rect.top, SRCAND);
    return m_pDisplay->Draw(dc, m_rect.left, m_rect.top, SRCINVERT);
  }
  // Blend the photo with what lies under it where the mask is black.
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi;
  std::memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = w;
  // A positive height makes the section bottom-up, so row y of its memory matches row y of the
  // mask and photo buffers in the loop below.
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* pixels = nullptr;
  HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!mem || !section) {
    if (section) DeleteObject(section);
    if (mem) DeleteDC(mem);
    return 0;
  }
  HGDIOBJ old = SelectObject(mem, section);
  BitBlt(mem, 0, 0, w, h, dc, m_rect.left, m_rect.top, SRCCOPY);
  BYTE* screen = static_cast<BYTE*>(pixels);
  // One stride serves all three buffers, which holds only while the mask and the photo are 24-bit
  // pictures of the same width.
  DWORD stride = DibRowBytes(w, 24);
  for (LONG y = 0; y < h; ++y)
    for (LONG x = 0; x < w; ++x) {
      const BYTE* m = m_pMask->m_pBits + (size_t)y * stride + x * 3;
      if (m[0] || m[1] || m[2]) continue;
      BYTE* s = screen + (size_t)y * stride + x * 3;
      const BYTE* d = m_pDisplay->m_pBits + (size_t)y * stride + x * 3;
      // Each channel becomes the mean of screen and photo, rounded down: 200 and 101 give 150. The
      // sum is an int, so it does not overflow a byte.
      for (int c = 0; c < 3; ++c) s[c] = (BYTE)((s[c] + d[c]) >> 1);
    }
  BitBlt(dc, m_rect.left, m_rect.top, w, h, mem, 0, 0, SRCCOPY);
  // The section has to be selected out of the memory DC before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(section);
  DeleteDC(mem);
  return 1;
}
