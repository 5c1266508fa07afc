// Run-time binding of the image library: loaded by the first object and
// kept for the process; every call looks its export up by name. A missing
// library or export answers as a failure of the call.
#include "PicPart.h"

#include <windows.h>

HMODULE CImageDll::s_hImage = NULL;

namespace {

BOOL g_tried = FALSE;

FARPROC Proc(const char* name) { return CImageDll::s_hImage ? GetProcAddress(CImageDll::s_hImage, name) : NULL; }

template <class F, class... A>
int Call(const char* name, A&&... args)
{
    F fn = reinterpret_cast<F>(Proc(name));
    return fn ? fn(args...) : 0;
}

}  // namespace

CImageDll::CImageDll()
{
    if (!s_hImage && !g_tried) {
        g_tried = TRUE;
        s_hImage = LoadLibrary("image.dll");
    }
}

CImageDll::~CImageDll() {}

int CImageDll::GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits)
{
    return Call<int (*)(CString&, unsigned long&, unsigned long&, unsigned long&)>("CFileRead_GetInfoImage", path,
                                                                                   width, height, bits);
}

int CImageDll::FileConv(const char* source, char* target, int quality, int mode)
{
    return Call<int (*)(const char*, char*, int, int)>("FileCheck_FileConv", source, target, quality, mode);
}

int CImageDll::ConvDxf2Jpeg(CString& source, CString& target, int quality, int mode)
{
    return Call<int (*)(CString&, CString&, int, int)>("CFileRead_ConvDxf2Jpeg", source, target, quality, mode);
}

int CImageDll::SetThumbNail(CByteArray& bytes, CDib& dib)
{
    return Call<int (*)(CByteArray&, CDib&)>("FileCheck_SetThumbNail", bytes, dib);
}

int CImageDll::GetThumbNail(CByteArray& bytes, CDib& dib)
{
    return Call<int (*)(CByteArray&, CDib&)>("FileCheck_GetThumbNail", bytes, dib);
}

int CImageDll::MakeImageFile(CString& path, BITMAPINFO* bits, int quality, int progressive, CSize* size)
{
    return Call<int (*)(CString&, BITMAPINFO*, int, int, SIZE*)>("FileCheck_MakeImageFile", path, bits, quality,
                                                                 progressive, (SIZE*)size);
}

int CImageDll::loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int flag)
{
    return Call<int (*)(CDib&, const char*, CInchRect*, CTrimSize*, double*, int)>("FileCheck_loadImageFile", dib,
                                                                                  path, rect, trim, scale, flag);
}

int CImageDll::IsTiffLZW(const char* path) { return Call<int (*)(const char*)>("FileCheck_IsTiffLZW", path); }
int CImageDll::IsTiffG3(const char* path) { return Call<int (*)(const char*)>("FileCheck_IsTiffG3", path); }
int CImageDll::IsTiffG4(const char* path) { return Call<int (*)(const char*)>("FileCheck_IsTiffG4", path); }

int CImageDll::GetPhotoFileInfo(char* path, CStringArray* names, CStringArray* values)
{
    return Call<int (*)(const char*, CStringArray*, CStringArray*)>("GetPhotoFileInfo", path, names, values);
}

int CImageDll::ExtCheck(const char* path)
{
    typedef int (*F)(const char*);
    F fn = reinterpret_cast<F>(Proc("FileCheck_ExtCheck"));
    return fn ? fn(path) : -1;
}
