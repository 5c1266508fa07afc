// The stretch primitive that StretchDIBitsEx calls: the platform's
// StretchDIBits unless a test puts a recorder in its place.
#pragma once
#include <windows.h>
#include <afxwin.h>

typedef int (*PFN_STRETCHDIBITS)(HDC, int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*, UINT, DWORD);
extern PFN_STRETCHDIBITS g_pfnCommonStretchDIBits;
