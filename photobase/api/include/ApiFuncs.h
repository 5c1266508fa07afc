// Small functions of the library's programming interface that the record
// classes call: the link to the photo management window, the optional
// local-government library, and the size of a file.
#pragma once
#include <afx.h>

#include "FieldInfo.h"

// Finds the photo management program's main window (its title holds
// "- vazuved"), waits 500 ms and sends it message 1034 with the two values.
PHOTOBASE_API void NotifyPhotoWnd(int wParam, int lParam);
inline void NotifyPhotoWindow(int wParam, int lParam) { NotifyPhotoWnd(wParam, lParam); }
// Message 1034 and the first value of a box rename.
#define WM_PHOTO_NOTIFY 1034
#define PHOTO_NOTIFY_CABNAME 200

// The optional local-government library "local.dll" of the program folder,
// loaded once and kept until the library unloads; NULL when it is absent.
PHOTOBASE_API HINSTANCE LoadLocalDLL();
// The library's own "GetLocalName" with the text; 0 when it is missing.
extern "C" PHOTOBASE_API int GetLocalName(CString* name);

// The size of a file in bytes: 0, or -1 when the file cannot be opened (the
// size is then not written).
PHOTOBASE_API int GetFileSizeByName(const char* path, DWORD* size);
