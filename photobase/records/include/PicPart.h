// The photo classifications of the standard in use, and the binding to the
// image library by name.
#pragma once
#include <afxdb.h>
#include <afxtempl.h>

#include "DBRecord.h"

class CDib;
class CSize;
class CInchRect;
class CTrimSize;

class PHOTOBASE_API CPicPart {
public:
    CPicPart();
    ~CPicPart();

    int GetSize() const { return m_nCount; }
    PICPART& GetAt(int i) const { return *static_cast<PICPART*>(m_aryPart[i]); }
    PICPART& operator[](int i) const { return GetAt(i); }
    int FindIndex(const char* name);
    int GetRank(const char* item, const char* majorClass, const char* name);

    CPtrArray m_aryPart;
    int m_nCount;
};

class PHOTOBASE_API CImageDll {
public:
    CImageDll();
    virtual ~CImageDll();

    int GetInfoImage(CString& path, unsigned long& width, unsigned long& height, unsigned long& bits);
    int FileConv(const char* source, char* target, int quality, int mode);
    int ConvDxf2Jpeg(CString& source, CString& target, int quality, int mode);
    int SetThumbNail(CByteArray& bytes, CDib& dib);
    int GetThumbNail(CByteArray& bytes, CDib& dib);
    int MakeImageFile(CString& path, BITMAPINFO* bits, int quality, int progressive, CSize* size);
    int loadImageFile(CDib& dib, const char* path, CInchRect* rect, CTrimSize* trim, double* scale, int flag);
    int IsTiffLZW(const char* path);
    int IsTiffG3(const char* path);
    int IsTiffG4(const char* path);
    int GetPhotoFileInfo(char* path, CStringArray* names, CStringArray* values);
    // The picture type code of a file name by its extension; -1 for a type
    // the library does not register (and when the library is missing).
    int ExtCheck(const char* path);

    static HMODULE s_hImage;
};
