// Reading and writing of the edited image: every format the suite reads,
// kept as a 24-bit packed DIB; saved as JPEG through a new file renamed over
// the old one, with the Exif data of the photo carried over.
#pragma once
#include <afx.h>
#include <windows.h>

enum ImageFormat {
  fmtOther = 0,  // not a known extension (".tiff" too)
  fmtPcd = 1,
  fmtFpx = 2,
  fmtBmp = 3,
  fmtJpeg = 4,
  fmtGif = 5,
  fmtTif = 6,
  fmtRle = 7,
};
int GetImageFormat(LPCTSTR path);

// The same drive, folder and file name with the extension ".jpg".
CString JpegSiblingPath(LPCTSTR path);

// Reads an image and turns it into a 24-bit packed DIB (a JPEG is turned by
// its Exif orientation). pcdQuality 0..3 picks the Photo CD and FlashPix
// size; other values count as 0. Null on failure; *format tells which
// message applies (fmtOther: unsupported file).
void* LoadEditorImage(LPCTSTR path, int pcdQuality, int* readDepth, int* format);

// Turns a 24-bit packed DIB by an Exif orientation (3, 6, 8); other values
// leave it. Replaces *dib on success.
BOOL RotateForOrientation(void*& dib, int orientation);

// Writes dib24 (a 24-bit packed DIB) as a JPEG file at `target`: the data go
// into a new file in the same folder first, which then replaces `target`, so
// a failed write never harms the old file. When `exifSource` names a JPEG
// file with Exif data, its tags (date among them) are carried over with the
// orientation set to normal.
BOOL WriteJpegSafely(LPCTSTR target, LPCTSTR exifSource, const void* dib24, int quality);

extern const char* const kMsgLoadFailed;
extern const char* const kMsgUnsupported;
extern const char* const kMsgSaveFailed;
