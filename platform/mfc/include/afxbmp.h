// Checks of BMP files held in memory, so that no reader of them touches a
// byte outside what it was given: header size, dimensions, colour table and
// pixel data must all lie within the file, before anything is allocated for
// them.
#pragma once
#include <afx.h>

// What the header block of a BMP file holds, checked against the file.
struct AFX_BMPLAYOUT {
  DWORD cbHeader;      // size of the information header: 40, or a later version's
  BOOL bBitFields;     // colour masks follow the first 40 bytes of the header
  DWORD dwTableOffset; // where the colour table starts, counted from the header
  int nColorEntries;   // RGBQUAD entries of the colour table
  DWORD cbImage;       // bytes of pixel data, all of them inside the file
};

// Pictures whose pixels would take more bytes than this are refused, and so
// are run-length pictures with more than 256 pixels for each byte of data.
const ULONGLONG AFX_BMP_MAX_IMAGE = 1ull << 30;

// Checks the header block of a BMP file: cbInfo bytes that follow the
// 14-byte file header, up to the pixels at dwPixelOffset (from the file's
// start) of a file of cbFile bytes. bLaterHeaders lets the later header
// versions (52 to 124 bytes, as many tools write them) pass too.
BOOL AFXAPI AfxCheckBmpInfo(const void* pInfo, size_t cbInfo, DWORD dwPixelOffset, ULONGLONG cbFile,
                            BOOL bLaterHeaders, AFX_BMPLAYOUT* pLayout);
// Checks a whole BMP file held in memory, its file header included.
BOOL AFXAPI AfxCheckBmpFile(const void* pFile, size_t cbFile, BOOL bLaterHeaders, AFX_BMPLAYOUT* pLayout);

// The header as the drawing calls take it: a 40-byte header, its colour
// masks when it has them, and its colour table. AfxCopyBmpPlainInfo writes
// AfxBmpPlainInfoSize bytes from a checked header block; put them in memory
// aligned for the header's fields.
size_t AFXAPI AfxBmpPlainInfoSize(const AFX_BMPLAYOUT& layout);
void AFXAPI AfxCopyBmpPlainInfo(const void* pInfo, const AFX_BMPLAYOUT& layout, void* pOut);
