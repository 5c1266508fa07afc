// Run-time binding of the image library.
#include "ImageDll.h"

#include <windows.h>

namespace {

HMODULE g_image = NULL;
BOOL g_tried = FALSE;

}  // namespace

CImageDll::CImageDll()
{
    if (!g_image && !g_tried) {
        g_tried = TRUE;
        g_image = ::LoadLibrary("image.dll");
    }
}

CImageDll::~CImageDll() {}

BOOL CImageDll::IsLoaded()
{
    CImageDll probe;
    return g_image != NULL;
}

void* CImageDll::Proc(const char* name)
{
    return g_image ? (void*)::GetProcAddress(g_image, name) : NULL;
}

// Each member calls the export of the same name, or answers 0 (failure)
// when the library or the export is missing.
#define IMAGE_CALL(export_name, type, ...)                                \
    do {                                                                  \
        type fn = (type)Proc(export_name);                                \
        return fn ? fn(__VA_ARGS__) : 0;                                  \
    } while (0)

int CImageDll::GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits)
{
    typedef int (*F)(CString&, unsigned long&, unsigned long&, unsigned long&);
    IMAGE_CALL("CFileRead_GetInfoImage", F, path, width, height, bits);
}

int CImageDll::FileConv(const char* source, char* target, int quality, int mode)
{
    typedef int (*F)(const char*, char*, int, int);
    IMAGE_CALL("FileCheck_FileConv", F, source, target, quality, mode);
}

int CImageDll::ConvDxf2Jpeg(CString& source, CString& target, int quality, int mode)
{
    typedef int (*F)(CString&, CString&, int, int);
    IMAGE_CALL("CFileRead_ConvDxf2Jpeg", F, source, target, quality, mode);
}

int CImageDll::SetThumbNail(CByteArray& bytes, CDib& dib)
{
    typedef int (*F)(CByteArray&, CDib&);
    IMAGE_CALL("FileCheck_SetThumbNail", F, bytes, dib);
}

int CImageDll::GetThumbNail(CByteArray& bytes, CDib& dib)
{
    typedef int (*F)(CByteArray&, CDib&);
    IMAGE_CALL("FileCheck_GetThumbNail", F, bytes, dib);
}

int CImageDll::MakeImageFile(CString& path, BITMAPINFO* dib, int quality, int progressive, CSize* size)
{
    typedef int (*F)(CString&, BITMAPINFO*, int, int, SIZE*);
    IMAGE_CALL("FileCheck_MakeImageFile", F, path, dib, quality, progressive, size);
}

int CImageDll::loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale,
                             int silent)
{
    typedef int (*F)(CDib&, const char*, CInchRect*, CTrimSize*, double*, int);
    IMAGE_CALL("FileCheck_loadImageFile", F, dib, path, rect, trim, scale, silent);
}

int CImageDll::IsTiffLZW(const char* path)
{
    typedef int (*F)(const char*);
    IMAGE_CALL("FileCheck_IsTiffLZW", F, path);
}

int CImageDll::IsTiffG3(const char* path)
{
    typedef int (*F)(const char*);
    IMAGE_CALL("FileCheck_IsTiffG3", F, path);
}

int CImageDll::IsTiffG4(const char* path)
{
    typedef int (*F)(const char*);
    IMAGE_CALL("FileCheck_IsTiffG4", F, path);
}

int CImageDll::GetPhotoFileInfo(char* path, CStringArray* names, CStringArray* values)
{
    typedef int (*F)(const char*, CStringArray*, CStringArray*);
    IMAGE_CALL("GetPhotoFileInfo", F, path, names, values);
}

int CImageDll::ExtCheck(const char* path)
{
    typedef int (*F)(const char*);
    F fn = (F)Proc("FileCheck_ExtCheck");
    return fn ? fn(path) : -1;
}
