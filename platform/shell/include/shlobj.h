// Shell folders and the folder browser's flags.
#pragma once
#include <windows.h>

#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_TEMPLATES 0x0015  // "new file" templates: the XDG templates folder
#define CSIDL_PERSONAL 0x0005
#define CSIDL_MYDOCUMENTS CSIDL_PERSONAL
#define CSIDL_APPDATA 0x001a
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_CREATE 0x8000

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_RETURNFSANCESTORS 0x0008
#define BIF_EDITBOX 0x0010
#define BIF_VALIDATE 0x0020
#define BIF_NEWDIALOGSTYLE 0x0040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_BROWSEFORCOMPUTER 0x1000
#define BIF_BROWSEFORPRINTER 0x2000

// Folder path of a special folder; CSIDL_FLAG_CREATE or fCreate creates it.
BOOL SHGetSpecialFolderPath(HWND hwndOwner, LPSTR lpszPath, int csidl, BOOL fCreate);
#define SHGetSpecialFolderPathA SHGetSpecialFolderPath

// Item id lists name one item of the shell namespace; ours hold the item's
// file-system path. Free them with ILFree (or CoTaskMemFree).
typedef struct _ITEMIDLIST {
  USHORT cb;       // bytes of the path that follows, its NUL included
  char path[1];
} ITEMIDLIST, *LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
// A new item id list for a Windows-style path; null for an empty path.
LPITEMIDLIST ILCreateFromPath(LPCSTR pszPath);
#define ILCreateFromPathA ILCreateFromPath
void ILFree(LPITEMIDLIST pidl);
// The item's file-system path (MAX_PATH buffer). FALSE when the item has none.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR pszPath);
#define SHGetPathFromIDListA SHGetPathFromIDList

// The folder browser with its events. The callback gets the browse window,
// which takes BFFM_SETSELECTION (wParam TRUE: lParam a path, FALSE: an item
// id list), BFFM_ENABLEOK (lParam the flag) and BFFM_SETSTATUSTEXT while
// the callback runs.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
typedef struct _browseinfoA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOA, BROWSEINFO, *LPBROWSEINFOA, *LPBROWSEINFO;

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILED 3
#define BFFM_SETSTATUSTEXT (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTION (WM_USER + 102)
#define BFFM_SETSTATUSTEXTA BFFM_SETSTATUSTEXT
#define BFFM_SETSELECTIONA BFFM_SETSELECTION
#define BFFM_VALIDATEFAILEDA BFFM_VALIDATEFAILED

// Shows the browser and returns the chosen item (free it with ILFree), or
// null when the user cancelled. With BIF_VALIDATE a typed path that names no
// folder goes to the callback's BFFM_VALIDATEFAILED: a non-zero answer keeps
// the browser open. Under the class library's test hook each scripted
// folder answer is one attempt: a path that names no folder is "typed", an
// existing one "selected" (BFFM_SELCHANGED before OK).
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFOA lpbi);
#define SHBrowseForFolderA SHBrowseForFolder
