// Device-independent bitmap: header, colour table and bottom-up pixel rows,
// with an optional logical palette.
#pragma once
#include <afxwin.h>

class CPictureHolder;

class CDib : public CObject {
  DECLARE_SERIAL(CDib)
public:
  enum Alloc { noAlloc, crtAlloc, heapAlloc };

  CDib();
  CDib(CSize size, int nBitCount);
  ~CDib() override;

  void Empty();
  CSize GetDimensions() const;
  DWORD GetSizeImage() const { return m_dwSizeImage; }
  int GetSizeHeader() const { return int(sizeof(BITMAPINFOHEADER)) + int(sizeof(RGBQUAD)) * m_nColorTableEntries; }

  BOOL AttachMemory(LPVOID lpvMem, BOOL bMustDelete = FALSE, HGLOBAL hGlobal = NULL);
  BOOL AttachMapFile(const char* strPathname, BOOL bShare = FALSE);
  BOOL CopyToMapFile(const char* strPathname);
  BOOL Read(CFile* pFile);
  BOOL Write(CFile* pFile);
  void Serialize(CArchive& ar) override;

  BOOL CreateDIB(CSize size, int nBitCount);
  BOOL GetDIBits(CDC* pDC, HBITMAP hBitmap, CSize* pSize = NULL, int nBitCount = -1);
  BOOL GetDIBits(CDC* pDC, CBitmap* pBitmap, CSize* pSize = NULL, int nBitCount = -1);
  HBITMAP CreateSection(CDC* pDC = NULL);
  HBITMAP CreateBitmap(CDC* pDC);
  BOOL MakePalette();
  BOOL SetSystemPalette(CDC* pDC);
  UINT UsePalette(CDC* pDC, BOOL bBackground = FALSE);
  int Draw(CDC* pDC, CPoint origin, CSize size);
  BOOL DrawEx(CDC* pDC, CRect rcDest, CRect rcSrc);
  BOOL Compress(CDC* pDC, BOOL bCompress = TRUE);

  // Fields, in the order the picture keeps them.
  LPVOID m_lpvColorTable;
  HBITMAP m_hBitmap;
  LPBYTE m_lpImage;
  LPBITMAPINFOHEADER m_lpBMIH;
  HGLOBAL m_hGlobal;
  Alloc m_nBmihAlloc;
  Alloc m_nImageAlloc;
  DWORD m_dwSizeImage;
  int m_nColorTableEntries;
  // A BMP file mapped into memory: descriptor, mapped length and view.
  int m_nMapFile;
  size_t m_nMapLength;
  LPVOID m_lpvFile;
  HPALETTE m_hPalette;

private:
  void ComputePaletteSize(int nBitCount);
  void ComputeMetrics();
  void ReleaseStorage();
  BOOL AttachMapped(void* view, size_t length);
};

// Draws like StretchDIBits; when the one-piece draw fails the picture is
// drawn again in tiles of fewer than 2500 source pixels a side.
BOOL StretchDIBitsEx(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop);
BOOL StretchDIBitsEx(CDC* pDC, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop);

class GraphUtil {
public:
  static BOOL ConvThumbnail(CDib& dst, CDib& src, int nSize, int nBitCount);
  static BOOL ConvThumbnail(CDib& dst, const char* bmpFile, int nSize, int nBitCount);
  // A new picture holder owning a device-dependent bitmap of the picture;
  // the caller deletes it.
  static CPictureHolder* ConvPicture(CDib& dib);
  static CPictureHolder* ConvPicture(CDib* dib) { return dib ? ConvPicture(*dib) : nullptr; }
  static CBitmap* ConvBitmap(CDib& dib);
  static CBitmap* ConvBitmap(CDib* dib) { return dib ? ConvBitmap(*dib) : nullptr; }
};
