// DIB sections with a memory device context that has them selected, and the
// packed-DIB conversions that go through device-dependent bitmaps.
#include "DibSection.h"
#include "imgcodec.h"
#include "imgdib.h"

#include <afxwin.h>

#include <cstring>

// Keeps a DIB section selected into its own memory DC, so that GDI drawing through dc and direct
// access through bits reach the same pixels. CreateIn builds bitmap, DC and selection together and
// Release undoes them. The create functions hand out a heap object that DsDeleteDibSection must
// end. ds holds what GetObject reported and answers the size and format queries.
struct DsSection {
  DIBSECTION ds;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void* bits = nullptr;
};

namespace {
void Release(DsSection* s) {
  if (s->dc) {
    // A bitmap cannot be deleted while it is selected into a DC. The earlier bitmap therefore goes
    // back first, then the DC is deleted, then the section.
    if (s->previous) SelectObject(s->dc, s->previous);
    DeleteDC(s->dc);
  }
  if (s->bitmap) DeleteObject(s->bitmap);
  s->dc = nullptr;
  s->bitmap = nullptr;
  s->bits = nullptr;
  s->previous = nullptr;
}

// Builds everything in locals and touches s only after the last step that can fail, so an error
// leaves s as it was. The codes name the step: -1 section, -2 GetObject, -3 DC, -4 selection.
int CreateIn(DsSection* s, HDC dc, LONG w, LONG h, int bits) {
  // A size below 1 becomes 1 and does not fail. With the height positive, the rows are stored
  // bottom-up like those of the packed DIBs.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  BITMAPINFO bi;
  std::memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = 40;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = (WORD)bits;
  void* pixels = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bmp) return -1;
  DIBSECTION info;
  if (GetObject(bmp, sizeof info, &info) == 0) {
    DeleteObject(bmp);
    return -2;
  }
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) {
    DeleteObject(bmp);
    return -3;
  }
  HGDIOBJ prev = SelectObject(mem, bmp);
  if (!prev) {
    DeleteDC(mem);
    DeleteObject(bmp);
    return -4;
  }
  SetStretchBltMode(mem, HALFTONE);
  Release(s);
  s->dc = mem;
  s->bits = pixels;
  s->bitmap = bmp;
  s->previous = prev;
  s->ds = info;
  return 0;
}
}

// On failure the caller gets a null section and CreateIn's negative code. On success the caller
// owns the object.
int DsCreateDibSection(HDC dc, LONG width, LONG height, DsSection** out) {
  *out = nullptr;
  DsSection* s = new DsSection;
  std::memset(&s->ds, 0, sizeof s->ds);
  int rc = CreateIn(s, dc, width, height, 24);
  if (rc) {
    Release(s);
    delete s;
    return rc;
  }
  *out = s;
  return 0;
}

// Clears the caller's handle, so a second call with the same variable returns -1 and does not
// delete twice.
int DsDeleteDibSection(DsSection** handle) {
  if (!handle || !*handle) return -1;
  Release(*handle);
  delete *handle;
  *handle = nullptr;
  return 0;
}

// The DC still belongs to the section: the caller must not delete it, and it dies with
// DsDeleteDibSection.
int DsGetDC(DsSection* s, HDC* dc) {
  if (!s || !s->dc) return -1;
  *dc = s->dc;
  return 0;
}

int DsGetSize(DsSection* s, LONG* width, LONG* height) {
  if (!s) return -1;
  *width = s->ds.dsBmih.biWidth;
  *height = s->ds.dsBmih.biHeight;
  return 0;
}

// Two nulls are equal. One null, or a difference in size or depth, gives -1, so the sign expresses
// an order only between sections of the same format. Padding bytes at the row ends are compared
// too.
int DsCompare(DsSection* a, DsSection* b) {
  if (!a && !b) return 0;
  if (!a || !b) return -1;
  const BITMAPINFOHEADER& x = a->ds.dsBmih;
  const BITMAPINFOHEADER& y = b->ds.dsBmih;
  if (x.biWidth != y.biWidth || x.biHeight != y.biHeight || x.biBitCount != y.biBitCount) return -1;
  DWORD n = DibImageBytes(x.biWidth, x.biHeight, x.biBitCount);
  if (n != DibImageBytes(y.biWidth, y.biHeight, y.biBitCount)) return -1;
  int c = DibMemCompare(a->bits, b->bits, n);
  return c == 0 ? 0 : c < 0 ? -1 : 1;
}

// The block stays the caller's: it is locked only while being read and unlocked before returning.
// Compressions other than BI_RGB, BI_RLE8 and BI_RLE4 give -1.
int DsCreateDibSectionFromHandle(HGLOBAL block, DsSection** out) {
  *out = nullptr;
  SIZE_T size = block ? GlobalSize(block) : 0;
  if (!size) return -1;
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
  if (!h) return -1;
  int result = -1;
  if (size >= 40 && h->biSize == 40 && h->biWidth > 0 && h->biHeight > 0) {
    DsSection* s = new DsSection;
    std::memset(&s->ds, 0, sizeof s->ds);
    // Sections hold 24 bits so that pictures with colour tables keep their colours.
    if (CreateIn(s, nullptr, h->biWidth, h->biHeight, 24) == 0) {
      DWORD header = DibHeaderSize(h);
      if (h->biCompression == BI_RGB) {
        if (header + DibImageBytes(h->biWidth, h->biHeight, h->biBitCount) <= size &&
            StretchDIBits(s->dc, 0, 0, h->biWidth, h->biHeight, 0, 0, h->biWidth, h->biHeight, (BYTE*)h + header,
                          reinterpret_cast<BITMAPINFO*>(h), DIB_RGB_COLORS, SRCCOPY) >= 0)
          result = 0;
      } else if ((h->biCompression == BI_RLE8 && h->biBitCount == 8) || (h->biCompression == BI_RLE4 && h->biBitCount == 4)) {
        // Run-length data is expanded at its own depth into a temporary container, which then
        // looks up the colours while converting to 24 bits.
        DibCon tmp;
        if (header <= size && tmp.Create(h->biWidth, h->biHeight, h->biBitCount, (int)h->biClrUsed) &&
            BmpDecodeRle((BYTE*)h + header, size - header, (int)h->biCompression, h->biWidth, h->biHeight, tmp.m_pBits)) {
          // Adding 1 to a header pointer skips its 40 bytes and lands on the colour table. The
          // table must be in place before ConvertTo24 reads it.
          std::memcpy(tmp.m_pDib + 1, h + 1, DibPaletteSize(h));
          if (tmp.ConvertTo24()) {
            // One copy is enough because both sides are 24-bit, bottom-up and padded alike.
            std::memcpy(s->bits, tmp.m_pBits, DibImageBytes(h->biWidth, h->biHeight, 24));
            result = 0;
          }
        }
      }
    }
    if (result == 0) *out = s;
    else {
      Release(s);
      delete s;
    }
  }
  GlobalUnlock(block);
  return result;
}

// dib must be packed, since DibGetBits computes where the pixels lie. The caller owns the returned
// bitmap and frees it with DeleteObject.
HBITMAP DibToDdb(HDC dc, const void* dib) {
  return CreateDIBitmap(dc, static_cast<const BITMAPINFOHEADER*>(dib), CBM_INIT, DibGetBits(dib),
                        static_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS);
}

int GetBitmapSize(HBITMAP bmp, LONG* width, LONG* height) {
  BITMAP b;
  if (GetObject(bmp, sizeof b, &b) == 0) return 0;
  *width = b.bmWidth;
  *height = b.bmHeight;
  return 1;
}

// GetDIBits converts to the format in the header that DibCreate24 has filled in. bmp must not be
// selected into a DC during the call and stays the caller's; the result is freed with DibFree.
void* DdbToDib24(HDC dc, HBITMAP bmp) {
  LONG w, h;
  if (!GetBitmapSize(bmp, &w, &h)) return nullptr;
  void* dib = DibCreate24(w, h);
  if (!dib) return nullptr;
  if (GetDIBits(dc, bmp, 0, (UINT)h, DibGetBits(dib), static_cast<BITMAPINFO*>(dib), DIB_RGB_COLORS) == 0) {
    DibFree(dib);
    return nullptr;
  }
  return dib;
}
