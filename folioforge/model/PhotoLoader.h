// Photo files as packed DIBs ready for a card, at no more resolution than
// the place they are drawn needs: layered formats (Photo CD, FlashPix) are
// read at the smallest level covering the target, JPEG is decoded scaled
// down and turned upright by its Exif orientation, the rest goes through the
// image library's generic loader. The caller owns the DIB (FreeDib).
#pragma once
#include <afxwin.h>

#include "InchRect.h"

class CPictureLoader {
 public:
  virtual ~CPictureLoader() {}
  // pTarget: where it is drawn (only its size counts), null for the default
  // photo size; pTrim: the crop in the displayed orientation; pDpi null: the
  // screen's resolution; rotation in tenths of a degree.
  BITMAPINFO* LoadPicture(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim, const double* pDpi,
                          int rotation, BOOL bShowErrors);
  BOOL GetImageSize(const char* path, int* pWidth, int* pHeight, int* pBitCount);

  BITMAPINFO* LoadPhotoCd(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim, double dpi);
  BITMAPINFO* LoadFlashPix(const char* path, const CInchRect* pTarget, const CTrimSize* pTrim, double dpi);
  BITMAPINFO* LoadFlashPixPart(const char* path, int level, const CTrimSize& trim, double dpi);
  BITMAPINFO* LoadJpeg(const char* path, const CInchRect* pTarget, double dpi);
  // code 1 a quarter turn clockwise, 2 a half turn, 3 counter-clockwise;
  // the input is freed on success, returned unchanged on failure.
  BITMAPINFO* RotateDib(BITMAPINFO* pDib, int code);
  BITMAPINFO* DropColorTable(BITMAPINFO* pDib);
  BITMAPINFO* ClearColorCount(BITMAPINFO* pDib);
  BITMAPINFO* ConvertTo24(BITMAPINFO* pDib);
};

// Size of a JPEG file as shown (sides exchanged for Exif orientations 6
// and 8); 1 on success.
int GetJpegSize(const char* path, int* pWidth, int* pHeight, int* pBitCount);

// The crop of a layered-format photo turned into the file's orientation.
CTrimSize TurnTrimToFile(const CTrimSize& trim, int rotation);

// Target size in pixels: the target at dpi, or the default photo size for an
// image of width x height.
SIZE PictureTargetSize(const CInchRect* pTarget, double dpi, int width, int height);
