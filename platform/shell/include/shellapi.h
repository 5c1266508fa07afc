// File information from the shell: a file type's small icon, found from the
// file's name alone.
#pragma once
#include <windows.h>
#include <commctrl.h>

typedef struct _SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  CHAR szDisplayName[MAX_PATH];
  CHAR szTypeName[80];
} SHFILEINFOA, SHFILEINFO;

#define SHGFI_SMALLICON 0x000000001
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_TYPENAME 0x000000400
#define SHGFI_SYSICONINDEX 0x000004000

// With SHGFI_SYSICONINDEX: the index of the file type's icon in the
// process's image list of file-type icons, which is returned (it lives as
// long as the process; callers never destroy it). The icons are 16 × 16
// with SHGFI_SMALLICON, 32 × 32 otherwise. The type comes from the name's
// extension, so the file need not exist; with SHGFI_USEFILEATTRIBUTES and
// FILE_ATTRIBUTE_DIRECTORY it is a folder's. SHGFI_TYPENAME fills
// szTypeName with the type's description. 0 when nothing could be given.
DWORD_PTR SHGetFileInfo(LPCSTR pszPath, DWORD dwFileAttributes, SHFILEINFOA* psfi, UINT cbFileInfo, UINT uFlags);
#define SHGetFileInfoA SHGetFileInfo
