// DIB sections with a selected memory device context, and packed DIBs
// through device-dependent bitmaps.
#pragma once
#include <windows.h>

struct DsSection;
int DsCreateDibSection(HDC dc, LONG width, LONG height, DsSection** out);
int DsDeleteDibSection(DsSection** handle);
int DsGetDC(DsSection* section, HDC* dc);
int DsGetSize(DsSection* section, LONG* width, LONG* height);
int DsCompare(DsSection* a, DsSection* b);
int DsCreateDibSectionFromHandle(HGLOBAL block, DsSection** out);

HBITMAP DibToDdb(HDC dc, const void* dib);
void* DdbToDib24(HDC dc, HBITMAP bitmap);
int GetBitmapSize(HBITMAP bitmap, LONG* width, LONG* height);
