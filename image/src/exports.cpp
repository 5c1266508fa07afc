// Plain-name exports for run-time binding.
#include "ImageExports.h"
#include "imgfile.h"
#include "ConnectTool.h"

extern "C" {
// These names carry no parameter types, so a caller binding at run time must declare the exact
// signature itself; a mismatch shows up neither when linking nor when loading. Passing MFC objects
// by reference also requires both sides to use the same MFC build.
int CFileRead_GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits) {
  return CFileRead::GetInfoImage(path, width, height, bits);
}
int CFileRead_ConvDxf2Jpeg(CString& src, CString& dst, int quality, int mode) {
  return CFileRead::ConvDxf2Jpeg(src, dst, quality, mode);
}
// The packed DIB returned here has to be released by the caller; the file services use DibFree for
// it.
void* CFileRead_LoadPicture(CString& path) { return CFileRead::LoadPicture(path); }
int FileCheck_ExtCheck(const char* path) { return FileCheck::ExtCheck(path); }
// The dst buffer may be rewritten in place with a .JPG name, so it must be writable and have room
// for that name.
int FileCheck_FileConv(const char* src, char* dst, int quality, int mode) { return FileCheck::FileConv(src, dst, quality, mode); }
int FileCheck_SetThumbNail(CByteArray& bytes, CDib& dib) { return FileCheck::SetThumbNail(bytes, dib); }
int FileCheck_GetThumbNail(CByteArray& bytes, CDib& dib) { return FileCheck::GetThumbNail(bytes, dib); }
int FileCheck_MakeImageFile(CString& path, BITMAPINFO* dib, int quality, int progressive, SIZE* size) {
  return FileCheck::MakeImageFile(path, dib, quality, progressive, size);
}
int FileCheck_loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int silent) {
  return FileCheck::loadImageFile(dib, path, rect, trim, scale, silent);
}
int FileCheck_LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect) { return FileCheck::LoadJpegQuiet(dib, path, rect); }
int FileCheck_IsTiffLZW(const char* path) { return FileCheck::IsTiffLZW(path); }
int FileCheck_IsTiffG3(const char* path) { return FileCheck::IsTiffG3(path); }
int FileCheck_IsTiffG4(const char* path) { return FileCheck::IsTiffG4(path); }
int FileCheck_LoadDib(CDib& dib, const char* path, int size, int flag) { return FileCheck::LoadDib(dib, path, size, flag); }
int FileCheck_RotateDib(CDib& dib, int quarterTurns) { return FileCheck::RotateDib(dib, quarterTurns); }
// Hands out the static class description, from which MFC can create the object by CreateObject; it
// is not to be freed.
CRuntimeClass* CConnectThreadWnd_GetRuntimeClass() { return RUNTIME_CLASS(CConnectThreadWnd); }
}
