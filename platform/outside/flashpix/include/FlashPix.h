// FlashPix library: information, level sizes and 24-bit pictures of a level.
// FlashPix files are OLE structured storages with JPEG-coded tiles; the
// stand-in does not read them, so every call reports failure through its own
// result (non-zero, or null).
#pragma once
#include <windows.h>

int FpxInit();
int FpxExit();
int FpxGetInformation(const char* path, long* width, long* height, long* levels);
int FpxGetSize(const char* path, int level, long* width, long* height);
void* FpxCreateDIBitmap24(const char* path, int level);
void* FpxCreateDIBitmap24(const char* path, long left, long top, long width, long height, int level);
