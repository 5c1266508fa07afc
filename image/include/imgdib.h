// Packed DIBs, the picture container and the pixel transforms of the image library.
// A packed DIB is one global memory block: a 40-byte BITMAPINFOHEADER, the colour
// masks (BI_BITFIELDS only), the colour table and the bottom-up pixel rows.
#pragma once
#include <windows.h>

// ---- allocation and memory ----
void* DibAlloc(DWORD bytes);
// Asks the system to back a freshly taken, not yet touched block of pixels with
// large pages, so that its first writing takes a few faults instead of one per
// 4 KB page. Small blocks and systems without large pages are left as they are.
void DibAdviseLarge(void* block, size_t bytes);
int DibMemFree(void* p);
int DibFree(void* p);
void* DibRealloc(void* p, DWORD bytes);
DWORD DibMemCopy(void* dst, const void* src, DWORD count);
void DibMemSet(void* dst, int value, DWORD count);
int DibMemCompare(const void* a, const void* b, DWORD count);

// ---- measuring ----
BOOL DibIsInfoHeader(const void* dib);
DWORD DibCompression(const void* dib);
DWORD DibMaskSize(const void* dib);
DWORD DibNumColors(const void* dib);
DWORD DibPaletteSize(const void* dib);
BYTE* DibGetBits(const void* dib);
DWORD DibRowBytes(LONG width, int bitCount);
DWORD DibImageBytes(LONG width, LONG height, int bitCount);
LONG DibWidth(const void* dib);
LONG DibHeight(const void* dib);
int DibBitCount(const void* dib);
DWORD DibStride(const void* dib);
DWORD DibSizeImage(const void* dib);
DWORD DibHeaderSize(const void* dib);
DWORD DibTotalSize(const void* dib);
int DibGetDimensions(const void* dib, LONG* width, LONG* height);
int GetFileSizeOfHandle(HANDLE file, DWORD* size);
int GetFileSizeOfName(LPCSTR path, DWORD* size);
// The total size of a packed DIB (same as DibTotalSize).
DWORD GetPackedDibSize(const void* dib);
// Unlocks and frees a packed DIB's global block.
void FreePackedDib(void* dib);

// ---- pixel access (y counts from the top row; pixels may be null) ----
DWORD DibGetPixel(const void* dib, const BYTE* pixels, int x, int y);
void DibSetPixel(void* dib, BYTE* pixels, int x, int y, DWORD value);

// ---- making and converting ----
void* DibCopy(const void* dib);
void* DibCreate24(LONG width, LONG height);
void* DibCreate32(LONG width, LONG height);
void* Dib32To24(const void* dib);
// A 24-bit copy of any packed DIB. The device context is accepted for the
// callers' sake; palettes are expanded by the library itself rather than
// through a device-dependent bitmap, so the codecs need no display. The result
// is the one a true-colour screen gives.
void* DibConvert24(HDC dc, const void* dib);
// Writes every pixel of the source as blue, green, red into a 24-bit target of the same size.
int DibCopyTo24(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits);

// ---- transforms on 24-bit DIBs (rectangles inclusive, top-down) ----
int DibResizeSmooth(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const RECT* srcRect, const RECT* dstRect);
int DibResizeNearest(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const RECT* srcRect, const RECT* dstRect);
int DibRotate(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int quarterTurns, int mirror);
int DibFillColor(void* dib, BYTE* bits, COLORREF color);
int DibBrightnessContrast(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int brightness, int contrast);
int DibHueSaturationLightness(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int lightness, int hue, int saturation);
int DibColorBalance(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int red, int green, int blue);
int DibSharpen(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int strength);
int DibBlur(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int size);
int DibPasteMasked(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const void* mask, const BYTE* maskBits, int x, int y);

// ---- file dispatch by extension ----
int DibLoadPixels(void* dib, BYTE* bits, LPCSTR path);
int DibSaveFile(const void* dib, BYTE* bits, LPCSTR path, int quality);
int DibDraw(HDC dc, const void* dib, const BYTE* bits, int x, int y, DWORD rop);

// The picture object of the library's own tools: one packed DIB in a fixed,
// zero-initialised global block.
class DibCon {
public:
  DibCon();
  ~DibCon();
  DibCon(const DibCon&) = delete;
  DibCon& operator=(const DibCon&) = delete;

  void Free();
  int Draw(HDC dc, int x, int y, DWORD rop);
  int Create(LONG width, LONG height, int bitCount, int colors);
  int ConvertTo24();
  int SetDib(const BITMAPINFO* header, const void* bits);
  int LoadBmp(LPCSTR path);
  int SaveBmp(LPCSTR path);
  int LoadFile(LPCSTR path);
  int SaveFile(LPCSTR path, int quality);

  int Resize(LONG width, LONG height, const RECT* srcRect);
  int ResizeNearest(LONG width, LONG height, const RECT* srcRect);
  int Rotate(int quarterTurns, int mirror = 0);
  int FillColor(COLORREF color);
  int BrightnessContrast(int brightness, int contrast);
  int BrightnessContrast(DibCon* src, int brightness, int contrast);
  int HueSaturationLightness(int lightness, int hue, int saturation);
  int HueSaturationLightness(DibCon* src, int lightness, int hue, int saturation);
  int ColorBalance(int red, int green, int blue);
  int ColorBalance(DibCon* src, int red, int green, int blue);
  int Sharpen(int strength);
  int Sharpen(DibCon* src, int strength);
  int Blur(int size);
  int Blur(DibCon* src, int size);
  int PasteMasked(DibCon* src, DibCon* mask, int x, int y);

  BITMAPINFOHEADER* m_pDib;  // the packed DIB, null when empty
  BYTE* m_pBits;             // its first pixel row

private:
  int Adopt(DibCon& other);
};
