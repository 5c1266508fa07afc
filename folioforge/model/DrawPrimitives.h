// The drawing routines every picture of the album program goes through: the
// off-screen memory DC, the 24-bit DIB section with its own DC, packed DIBs
// drawn opaque or as coloured two-tone marks, the frame shapes of photos,
// photos turned by any angle, and the selection frame with its handles.
// Packed DIBs here are a BITMAPINFOHEADER, its colour table and the rows.
#pragma once
#include <afxwin.h>

#include <functional>

class CDib;

// Bytes of the colour table of a DIB header.
DWORD GetPaletteSize(const BITMAPINFOHEADER* pHeader);

// A memory DC holding a bitmap of its own.
class CMemoryDC : public CDC {
 public:
  ~CMemoryDC() override;
  // Deselects and deletes the bitmap and the DC; the object itself stays
  // for its owner to delete.
  void Release();

  CBitmap* m_pBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;
};

// A new memory DC compatible with pRef (null: the screen) with a bitmap of
// width x height selected; null when either cannot be made.
CMemoryDC* CreateMemoryDC(CDC* pRef, int width, int height);

// A DIB section of its own size and depth selected into a memory DC. The
// destructor does not free the GDI objects: Destroy does.
class CDibSection {
 public:
  CDibSection();
  virtual ~CDibSection() {}
  int Create(HDC hRef, int width, int height, int bitCount);
  void Destroy();
  HDC GetSafeHdc() const { return m_hDC; }
  BITMAPINFO* GetBitmapInfo() { return &m_info; }
  BYTE* GetBits() const { return m_pBits; }

 private:
  BITMAPINFO m_info;
  BYTE* m_pBits = nullptr;
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HBITMAP m_hOldBitmap = nullptr;
};

// What the photo object hands to the picture drawing.
struct PICTUREDRAWINFO {
  RECT rcOuter;       // where the picture goes, device pixels
  RECT rcSource;      // the part of the DIB to draw (rotated: the frame)
  BITMAPINFO* pDib;
  DWORD dwStyle;      // bits 0-3 shape, 4-7 frame line, 0x100 mark
  int nRefWidth;      // page width and height in device pixels
  int nRefHeight;
  COLORREF crFrame;
};

// Print set-up flags the drawing reads.
enum { PRINT_SMOOTHING = 0x08, PRINT_MARK_REGION = 0x10 };

// Draws the source part (DIB pixels from the top-left) of a packed DIB
// stretched to the destination; with bMask the DIB is a black-on-white mark
// whose dark pixels are painted in crMark, its background left as it was.
void DrawPictureImage(CDC* pDC, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy,
                      const BITMAPINFO* pDib, COLORREF crMark, BOOL bMask);

// StretchDIBits that copes with drivers refusing big pictures: with
// bReduceFirst a picture larger than the destination is reduced in memory
// first; when the device refuses the one-piece stretch it is drawn in tiles.
// sy counts from the bottom row. 1 on success, 0 when a tile failed.
int StretchDibRegion(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* pBits,
                     const BITMAPINFO* pInfo, UINT usage, DWORD rop, BOOL bReduceFirst);

// Reduces source into target to fit a cx x cy box at 24 bits.
int MakeReducedDib(CDib& target, CDib& source, int cx, int cy);

// Colour of a pixel as 0x00RRGGBB (y = 0 is the top row); 0 outside.
DWORD GetDibPixel(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, int x, int y);

// The region of the pixels whose colour differs from crKey (three bytes
// blue, green, red), in top-down pixel coordinates.
HRGN CreateColorRegion(const BITMAPINFOHEADER* pHeader, const BYTE* pBits, DWORD crKey);

// Frame shapes and frame line of a photo.
int FrameCornerSize(const PICTUREDRAWINFO* pInfo);
int FrameLineWidth(const PICTUREDRAWINFO* pInfo);
BOOL CreateFrameRegion(CDC* pDC, CRgn& rgn, const RECT* pRect, const PICTUREDRAWINFO* pInfo);
// Paints the frame line (mode 1: the whole shape then the inside rebuilt;
// mode 0: only the ring) and leaves the region inside the frame in rgn.
int DrawPictureFrame(CDC* pDC, const PICTUREDRAWINFO* pInfo, CRgn& rgn, int mode);
void DrawFramedPicture(CDC* pDC, const PICTUREDRAWINFO* pInfo);
// A photo turned by an angle that is no multiple of 90 degrees, centred in
// its frame (rcSource holds the frame).
void DrawRotatedPicture(CDC* pDC, const PICTUREDRAWINFO* pInfo, int angle, int imageWidth, int imageHeight);

// The turned-picture services of the application: the largest size of the
// image's proportions whose turned bounds fit a box, and the drawing of a
// 24-bit DIB turned about its centre. The program installs them.
struct RotationServices {
  std::function<CSize(int cx, int cy, int angle, int w, int h)> fitSize;
  std::function<void(CDC* pDC, int x, int y, const BITMAPINFOHEADER* header, const BYTE* bits, int angle)> draw;
};
RotationServices& GetRotationServices();

void DrawHandle(CDC* pDC, int x, int y);
// flags: 1 focus frame, 2 corner handles, 4 edge-middle handles.
void DrawTrackerFrame(CDC* pDC, const RECT* pRect, int flags);

// A new packed DIB (global block) copied from a header and its bits; bits
// null: they follow the header and colour table. Null when out of memory.
BITMAPINFO* CreateDibCopy(const BITMAPINFOHEADER* pHeader, const BYTE* pBits = nullptr);
void FreeDib(BITMAPINFO* pDib);
BYTE* DibBitsOf(const BITMAPINFO* pDib);
