// Plain-name exports of the image library for the programs and libraries that
// bind it at run time (dlopen/dlsym): each forwards to the static member
// named in its export name, "Class_Member".
#pragma once
#include <afx.h>
#include <afxcoll.h>

class CDib;
class CInchRect;
class CTrimSize;

extern "C" {
int CFileRead_GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits);
int CFileRead_ConvDxf2Jpeg(CString& src, CString& dst, int quality, int mode);
void* CFileRead_LoadPicture(CString& path);
int FileCheck_ExtCheck(const char* path);
int FileCheck_FileConv(const char* src, char* dst, int quality, int mode);
int FileCheck_SetThumbNail(CByteArray& bytes, CDib& dib);
int FileCheck_GetThumbNail(CByteArray& bytes, CDib& dib);
int FileCheck_MakeImageFile(CString& path, BITMAPINFO* dib, int quality, int progressive, SIZE* size);
int FileCheck_loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int silent);
int FileCheck_LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect);
int FileCheck_IsTiffLZW(const char* path);
int FileCheck_IsTiffG3(const char* path);
int FileCheck_IsTiffG4(const char* path);
int FileCheck_LoadDib(CDib& dib, const char* path, int size, int flag);
int FileCheck_RotateDib(CDib& dib, int quarterTurns);
// The joined-photo tool's thread class, for AfxBeginThread.
CRuntimeClass* CConnectThreadWnd_GetRuntimeClass();
}
