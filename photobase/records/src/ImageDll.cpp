// Run-time binding of the image library: taken or loaded by the first object
// and kept for the process; every call finds its export by name. A
// missing library or export answers as a failure of the call.
#include "ImageDll.h"

#include <windows.h>

#include <map>
#include <mutex>
#include <string>

HMODULE CImageDll::s_hImage = NULL;

namespace {

// The library stays mapped for the process once bound: each export is
// looked up once (a lookup searches the process's modules), the first time
// it is called.
FARPROC Proc(const char* name)
{
    HMODULE module = CImageDll::s_hImage;
    if (!module) return NULL;
    static std::mutex lock;
    static std::map<std::pair<HMODULE, std::string>, FARPROC> found;
    std::lock_guard<std::mutex> hold(lock);
    auto key = std::make_pair(module, std::string(name));
    auto it = found.find(key);
    if (it != found.end()) return it->second;
    FARPROC proc = GetProcAddress(module, name);
    if (proc) found.emplace(key, proc);
    return proc;
}

template <class F, class... A>
int Call(const char* name, A&&... args)
{
    F fn = reinterpret_cast<F>(Proc(name));
    return fn ? fn(args...) : 0;
}

}  // namespace

// A program that has the library mapped already (linked, or loaded by
// another binding) shares that mapping; otherwise it is loaded from the
// program folder. A failed load is tried again by the next object, so a
// library put in place later is still found.
CImageDll::CImageDll()
{
    if (s_hImage) return;
    s_hImage = GetModuleHandle("image.dll");
    if (!s_hImage) s_hImage = LoadLibrary("image.dll");
}

CImageDll::~CImageDll() {}

int CImageDll::GetInfoImage(LPCTSTR path, unsigned long& width, unsigned long& height, unsigned long& bits)
{
    CString p = path;
    return Call<int (*)(CString&, unsigned long&, unsigned long&, unsigned long&)>("CFileRead_GetInfoImage", p, width,
                                                                                   height, bits);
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

int CImageDll::LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect)
{
    return Call<int (*)(CDib&, const char*, CInchRect*)>("FileCheck_LoadJpegQuiet", dib, path, rect);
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

void* CImageDll::LoadPicture(LPCTSTR path)
{
    typedef void* (*F)(CString&);
    F fn = reinterpret_cast<F>(Proc("CFileRead_LoadPicture"));
    if (!fn) return NULL;
    CString p = path;
    return fn(p);
}

int CImageDll::LoadDib(CDib& dib, LPCTSTR path, int size, int flag)
{
    return Call<int (*)(CDib&, const char*, int, int)>("FileCheck_LoadDib", dib, path, size, flag);
}

int CImageDll::RotateDib(CDib& dib, int quarterTurns)
{
    return Call<int (*)(CDib&, int)>("FileCheck_RotateDib", dib, quarterTurns);
}
