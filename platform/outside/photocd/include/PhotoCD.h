// Photo CD image library: open an image, list and select its resolutions,
// produce the picture as a packed DIB in a global block, read an area.
// Results are 0 on success. The stand-in reads the uncompressed resolutions
// of an image pack (codes 1 Base/16, 2 Base/4, 3 Base); the higher
// resolutions are Huffman-coded residuals it does not decode, so their mask
// bits are clear.
#pragma once
#include <windows.h>

typedef struct PcdImage* PCDHANDLE;

int PCD_Open(const char* path, PCDHANDLE* handle);                      // ordinal 5
int PCD_Close(PCDHANDLE handle);                                        // ordinal 6
int PCD_GetResolutions(PCDHANDLE handle, DWORD* mask, DWORD* second);   // ordinal 14
int PCD_SelectResolution(PCDHANDLE handle, int code);                   // ordinal 28
int PCD_SetOption(PCDHANDLE handle, int value);                         // ordinal 30
int PCD_SetRecord(PCDHANDLE handle, const short record[7]);             // ordinal 119
int PCD_GetRect(PCDHANDLE handle, RECT* rect);                          // ordinal 16
int PCD_GetBitmap(PCDHANDLE handle, void* reserved, HGLOBAL* block);    // ordinal 3
// Area given as top, left, bottom, right; rows written bottom-up with the
// given row length, 24 bits per pixel.
int PCD_ReadArea(PCDHANDLE handle, const short area[4], BYTE* pixels, LONG rowBytes);  // ordinal 2
int PCD_FreeBlock(HGLOBAL block);                                       // ordinal 61
