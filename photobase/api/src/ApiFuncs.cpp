// The link to the photo management window, the optional local-government
// library and the size of a file.
#include "ApiFuncs.h"

#include <afxwin.h>
#include <windows.h>

#include <string.h>

#include "PhotobaseApp.h"

namespace {

BOOL CALLBACK FindPhotoWnd(HWND hWnd, LPARAM lParam)
{
    if (!IsWindowVisible(hWnd) || GetWindow(hWnd, GW_OWNER)) return TRUE;
    char title[129] = {0};
    if (GetWindowText(hWnd, title, sizeof title) <= 0 || !title[0]) return TRUE;
    char cls[129] = {0};
    GetClassName(hWnd, cls, sizeof cls);
    if (strcmp(cls, "Progman") == 0 || strcmp(cls, "CabinetWClass") == 0) return TRUE;
    if (CString(title).Find("- vazuved") >= 0) *reinterpret_cast<HWND*>(lParam) = hWnd;
    return TRUE;
}

typedef int (*PFN_GetLocalName)(CString*);

}  // namespace

void NotifyPhotoWnd(int wParam, int lParam)
{
    HWND photo = NULL;
    EnumWindows(FindPhotoWnd, reinterpret_cast<LPARAM>(&photo));
    if (!photo) return;
    Sleep(500);
    SendMessage(photo, WM_PHOTO_NOTIFY, (WPARAM)wParam, (LPARAM)lParam);
}

HINSTANCE LoadLocalDLL()
{
    CPhotobaseApp* app = GetPhotobaseApp();
    if (!app->m_hLocalDll) app->m_hLocalDll = LoadLibrary("local.dll");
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
    *size = (DWORD)length;
    return 0;
}
