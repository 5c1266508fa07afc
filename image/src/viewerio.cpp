// Size readers and region loaders that the viewer programs use directly.
#include "imgcodec.h"
#include "imgdib.h"

#include <FlashPix.h>
#include <PhotoCD.h>

#include <cstring>

// Reads picture sizes and loads JPEG or Photo CD pixels into DIBs that the caller must free.
// JpegReadScaled returns 0 on success and 1 on failure, while the size readers return 1 on success
// and 0 on failure. Its bits pointer lies inside the header's block, so JpegFreeBuffers frees
// through the header alone.
int JpegReadScaled(LPCSTR path, BITMAPINFOHEADER** header, BYTE** bits, int, int width, int height) {
  *header = nullptr;
  *bits = nullptr;
  void* dib = JpegDecodeScaled(path, width, height);
  if (!dib) return 1;
  *header = static_cast<BITMAPINFOHEADER*>(dib);
  *bits = DibGetBits(dib);
  return 0;
}

void JpegFreeBuffers(BITMAPINFOHEADER* header, BYTE*) {
  if (header) DibFree(header);
}

int BmpReadSize(LPCSTR path, LONG* width, LONG* height, int* bitCount) {
  BITMAPINFOHEADER info;
  if (!BmpReadInfo(&info, path)) return 0;
  *width = info.biWidth;
  *height = info.biHeight;
  *bitCount = info.biBitCount;
  return 1;
}

// Bit number code of the mask marks a resolution as present: code 3 tests mask & 8.
BOOL PcdHasResolution(PCDHANDLE handle, int code) {
  DWORD mask = 0, second = 0;
  return handle && PCD_GetResolutions(handle, &mask, &second) == 0 && (mask & (1u << code)) ? TRUE : FALSE;
}

int PcdReadSize(LPCSTR path, LONG* width, LONG* height) {
  PCDHANDLE h = nullptr;
  if (PCD_Open(path, &h) != 0) return 0;
  int ok = 0;
  // The highest code that is present, selectable and measurable wins; if none is, width and height
  // stay untouched.
  for (int code = 6; code >= 1 && !ok; --code) {
    RECT r;
    if (PcdHasResolution(h, code) && PCD_SelectResolution(h, code) == 0 && PCD_GetRect(h, &r) == 0) {
      *width = r.right - r.left;
      *height = r.bottom - r.top;
      ok = 1;
    }
  }
  PCD_Close(h);
  return ok;
}

int FpxReadSize(LPCSTR path, long* width, long* height, long* levels) {
  return FpxGetInformation(path, width, height, levels) == 0 ? 1 : 0;
}

void* PcdLoadRegion(LPCSTR path, const short area[4], int code) {
  PCDHANDLE h = nullptr;
  if (PCD_Open(path, &h) != 0) return nullptr;
  void* result = nullptr;
  HGLOBAL block = nullptr;
  // The area runs top, left, bottom, right: {10, 20, 110, 220} gives w = 200 and ht = 100.
  LONG w = area[3] - area[1], ht = area[2] - area[0];
  if (w > 0 && ht > 0 && PCD_SelectResolution(h, code) == 0 && PCD_GetBitmap(h, nullptr, &block) == 0 && block) {
    const BITMAPINFOHEADER* src = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
    void* dib = src ? DibCreate24(w, ht) : nullptr;
    // The DIB passes to the caller only once PCD_ReadArea succeeds; otherwise result stays null.
    if (dib && PCD_ReadArea(h, area, DibGetBits(dib), (LONG)DibStride(dib)) == 0) result = dib;
    else if (dib) DibFree(dib);
    if (src) GlobalUnlock(block);
    PCD_FreeBlock(block);
  }
  PCD_Close(h);
  return result;
}
