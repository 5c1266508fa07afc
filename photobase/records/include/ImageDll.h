// The image library, bound at run time: the photo database library starts
// and works without it until an image operation is asked for. The library
// is loaded by the first object and stays loaded; every call looks its
// export up by name. A missing library or export answers as a failure.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#include "FieldInfo.h"

class CDib;
class CInchRect;
class CTrimSize;

class PHOTOBASE_API CImageDll {
public:
    CImageDll();
    virtual ~CImageDll();

    // Whether the library could be loaded.
    static BOOL IsLoaded();

    int GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits);
    int FileConv(const char* source, char* target, int quality, int mode);
    int ConvDxf2Jpeg(CString& source, CString& target, int quality, int mode);
    int SetThumbNail(CByteArray& bytes, CDib& dib);
    int GetThumbNail(CByteArray& bytes, CDib& dib);
    int MakeImageFile(CString& path, BITMAPINFO* dib, int quality, int progressive, CSize* size);
    int loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int silent);
    int IsTiffLZW(const char* path);
    int IsTiffG3(const char* path);
    int IsTiffG4(const char* path);
    int GetPhotoFileInfo(char* path, CStringArray* names, CStringArray* values);
    // Image type code of a file name by its extension (-1: not a picture
    // type the library registers).
    int ExtCheck(const char* path);

private:
    static void* Proc(const char* name);
};
