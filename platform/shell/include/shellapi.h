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

// Shell file operations over lists of paths: each path ends with a NUL and
// one more NUL ends the list.
#define FO_MOVE 0x0001
#define FO_COPY 0x0002
#define FO_DELETE 0x0003
#define FO_RENAME 0x0004

#define FOF_MULTIDESTFILES 0x0001
#define FOF_CONFIRMMOUSE 0x0002
#define FOF_SILENT 0x0004
#define FOF_RENAMEONCOLLISION 0x0008
#define FOF_NOCONFIRMATION 0x0010
#define FOF_WANTMAPPINGHANDLE 0x0020
#define FOF_ALLOWUNDO 0x0040
#define FOF_FILESONLY 0x0080
#define FOF_SIMPLEPROGRESS 0x0100
#define FOF_NOCONFIRMMKDIR 0x0200
#define FOF_NOERRORUI 0x0400
typedef WORD FILEOP_FLAGS;

typedef struct _SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;
  LPCSTR pTo;
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
} SHFILEOPSTRUCTA, SHFILEOPSTRUCT, *LPSHFILEOPSTRUCTA, *LPSHFILEOPSTRUCT;

// Copies, moves, deletes or renames the items of pFrom (folders with all
// they hold; symbolic links are handled as links, never followed).
//   FO_COPY / FO_MOVE: pTo is the folder the items go into (created when
//     missing), or with one source and no such folder the item's new path;
//     with FOF_MULTIDESTFILES one destination per source. An item whose
//     target exists is asked about (Yes replaces, No skips it, Cancel stops)
//     unless FOF_NOCONFIRMATION replaces it; FOF_RENAMEONCOLLISION, and any
//     copy onto the item itself, gives the copy a free name instead
//     ("name - コピー.ext", "name - コピー (2).ext", ...). A folder is never
//     copied or moved into itself.
//   FO_DELETE: asks first unless FOF_NOCONFIRMATION (the question names
//     every item); FOF_ALLOWUNDO moves the items to the trash, where they
//     can be restored, otherwise they are removed.
// Unless FOF_SILENT a progress window shows while a long operation runs;
// unless FOF_NOERRORUI failures are reported in a message box. 0 when every
// item was handled, else an error code (ERROR_CANCELLED when the user
// stopped; fAnyOperationsAborted is then set).
int SHFileOperation(LPSHFILEOPSTRUCTA lpFileOp);
#define SHFileOperationA SHFileOperation
