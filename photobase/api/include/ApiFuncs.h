// Exported functions of the library around the database: the current user
// and the logins, shares and file access, the link to the photo
// management window, the optional local-government library and the size
// of a file.
//
// Functions that fill a caller's buffer take the buffer's size and fail
// (0, buffer untouched) when the value does not fit.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <windows.h>

#include "FieldInfo.h"

// The system's user-name function of the same spelling is a macro of the
// platform layer; the exported function of this library keeps its name.
#undef GetUserNameA

class CWnd;

// ------------------------------------------------------- users and shares

// The login of this client's own connection on the exported functions'
// connection: 1, or 0 when the connection has no session.
PHOTOBASE_API int GetUserNameA(char* out, int size);
// The login of the client that holds the current album's lock.
PHOTOBASE_API int GetUserAlb(char* out, int size);
// Logins and table rights, on a connection of the administrator login.
PHOTOBASE_API int AddUserName(const char* login, const char* password);
PHOTOBASE_API int DelUserName(const char* login);
PHOTOBASE_API int SetUserPerm(const char* user, const char* table, int rights);
PHOTOBASE_API int GetUserPerm(const char* user, const char* table);
PHOTOBASE_API void EnumUserName(CStringArray& logins);
// The server's shared data folder, without leading backslashes; empty when
// there is none or the database cannot be reached.
PHOTOBASE_API void GetShareFld(CString& folder);
// The client user registered on this workstation: 0 when read, else the
// registry error.
PHOTOBASE_API long GetLoginUser(CString& name);
// "[computer]user": this computer and its registered client user.
PHOTOBASE_API int GetLgcUserName(char* out, int size);
PHOTOBASE_API int IsExistComUser(const char* computer);
PHOTOBASE_API int AddDBShare();
PHOTOBASE_API int DelDBShare();
PHOTOBASE_API int IsDBShared();
PHOTOBASE_API int IsDBLocal();
PHOTOBASE_API int IsDBExist();
PHOTOBASE_API int SetDBLocal();
PHOTOBASE_API int CheckSMPFile();
PHOTOBASE_API int CheckLDBFile();
PHOTOBASE_API void CreateSMPFile();
PHOTOBASE_API void DeleteSMPFile();

// The size of a file in bytes: 0, or -1 when the file cannot be opened or
// its size does not fit (the size is then not written).
PHOTOBASE_API int GetFileSizeByName(const char* path, DWORD* size);
// Gives an account (or group) an access mask on a folder ("C:\..." on this
// computer) or a share ("\\server\share"), inherited below it; existing
// entries stay. 0, or the error code (87 for an empty path or account or a
// mask of 0).
PHOTOBASE_API DWORD AddAccountAccess(CString& path, const char* account, DWORD mask);

// ------------------------------------------- the photo management window

// Message 1034 and the first value of a box rename.
#define WM_PHOTO_NOTIFY 1034
#define PHOTO_NOTIFY_CABNAME 200

// 1 when the photo management program or the album program runs.
PHOTOBASE_API int IsLoadApp();
// 1 when a photo management window is open.
PHOTOBASE_API int IsExistDB();
// Asks the photo management window to show a photo's properties; its
// answer, 0 when it is not open or has a dialog open. The calling
// program's main window is disabled meanwhile and enabled again on return.
PHOTOBASE_API int PicProp(long picture);
PHOTOBASE_API int PicProp(const char* guid);
// Finds the photo management window, waits 500 ms and sends it message 1034
// with the two values.
PHOTOBASE_API void NotifyPhotoWnd(int wParam, int lParam);
inline void NotifyPhotoWindow(int wParam, int lParam) { NotifyPhotoWnd(wParam, lParam); }

// ------------------------------------------------- local-government library

// The optional library "local.dll" of the program folder, loaded once and
// kept until the library unloads; NULL when it is absent.
PHOTOBASE_API HINSTANCE LoadLocalDLL();
// The library's own "GetLocalName" with the text; 0 when it is missing.
extern "C" PHOTOBASE_API int GetLocalName(CString* name);
