// The optional local-government library and the size of a file.
#include "ApiFuncs.h"

#include <afxwin.h>
#include <windows.h>

#include "ApiInternal.h"

namespace {

typedef int (*PFN_GetLocalName)(CString*);

}  // namespace

HINSTANCE LoadLocalDLL()
{
    CPhotobaseApp* app = GetPhotobaseApp();
    if (!app->m_hLocalDll) app->m_hLocalDll = api::LoadPlugin("local.dll");
    return app->m_hLocalDll;
}

extern "C" int GetLocalName(CString* name)
{
    HINSTANCE lib = LoadLocalDLL();
    if (!lib || !name) return 0;
    PFN_GetLocalName fn = reinterpret_cast<PFN_GetLocalName>(GetProcAddress(lib, "GetLocalName"));
    // A library that lacks the function would hand back this one.
    if (!fn || fn == &GetLocalName) return 0;
    return fn(name);
}

int GetFileSizeByName(const char* path, DWORD* size)
{
    if (!path || !size) return -1;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return -1;
    ULONGLONG length = file.GetLength();
    file.Close();
    // A size that reads as negative in 32 bits is not handed out cut short.
    if (length > 0x7FFFFFFFull) return -1;
    *size = (DWORD)length;
    return 0;
}
