// The binding to the image library by name: the library is loaded by the
// first object (or taken when the process has it already) and kept for the
// process; every call looks its export up by name. A missing library or
// export answers as a failure of the call. Kept apart from the records so
// that a program can bind the image library without the database side.
#pragma once
#include <afx.h>
#include <afxcoll.h>

#ifndef PHOTOBASE_API
#define PHOTOBASE_API __attribute__((visibility("default")))
#endif

class CDib;
class CSize;
class CInchRect;
class CTrimSize;

class PHOTOBASE_API CImageDll {
public:
    CImageDll();
    virtual ~CImageDll();

    int GetInfoImage(LPCTSTR path, unsigned long& width, unsigned long& height, unsigned long& bits);
    int FileConv(const char* source, char* target, int quality, int mode);
    int ConvDxf2Jpeg(CString& source, CString& target, int quality, int mode);
    int SetThumbNail(CByteArray& bytes, CDib& dib);
    int GetThumbNail(CByteArray& bytes, CDib& dib);
    int MakeImageFile(CString& path, BITMAPINFO* bits, int quality, int progressive, CSize* size);
    int loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int flag);
    // loadImageFile of a JPEG file at 300 dpi with no message or cursor, for
    // worker threads; 0 for other files and failures.
    int LoadJpegQuiet(CDib& dib, const char* path, CInchRect* rect);
    int IsTiffLZW(const char* path);
    int IsTiffG3(const char* path);
    int IsTiffG4(const char* path);
    int GetPhotoFileInfo(char* path, CStringArray* names, CStringArray* values);
    // The picture type code of a file name by its extension; -1 for a type
    // the library does not register (and when the library is missing).
    int ExtCheck(const char* path);
    // The whole picture as a packed DIB in global memory (the caller frees
    // it), or null.
    void* LoadPicture(LPCTSTR path);
    // size > 0: reduced to a 24-bit picture that fits a square of that size;
    // 0 loads the picture as it is. Non-zero when loaded.
    int LoadDib(CDib& dib, LPCTSTR path, int size, int flag = 0);
    int RotateDib(CDib& dib, int quarterTurns);

    static HMODULE s_hImage;
};
