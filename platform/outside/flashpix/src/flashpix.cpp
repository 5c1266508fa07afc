// FlashPix stand-in: no reader for the format, so every query fails.
#include "FlashPix.h"

int FpxInit() { return 0; }
int FpxExit() { return 0; }
int FpxGetInformation(const char*, long*, long*, long*) { return 1; }
int FpxGetSize(const char*, int, long*, long*) { return 1; }
void* FpxCreateDIBitmap24(const char*, int) { return nullptr; }
void* FpxCreateDIBitmap24(const char*, long, long, long, long, int) { return nullptr; }
