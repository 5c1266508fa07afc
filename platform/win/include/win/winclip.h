// The clipboard: standard formats, registered formats and the calls that
// put data on it and read it back. Data travels in global memory blocks
// (GlobalAlloc); CF_BITMAP travels as an HBITMAP. Implemented by the
// windowing library over the desktop clipboard:
//   CF_TEXT (code page 932, CR LF lines)  <-> text/plain (UTF-8, LF lines)
//   CF_DIB / CF_BITMAP (packed DIB / bitmap) <-> image
//   registered format "name"            <-> application/x-nx-name (raw bytes)
#pragma once
#include "win/types.h"

#ifndef ERROR_CLIPBOARD_NOT_OPEN
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#endif

#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_UNICODETEXT 13
#define CF_ENHMETAFILE 14
#define CF_HDROP 15
#define CF_LOCALE 16
#define CF_DIBV5 17
#define CF_OWNERDISPLAY 0x0080
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

// Opens the clipboard for this process (FALSE when it is open already).
BOOL OpenClipboard(HWND hWndNewOwner);
BOOL CloseClipboard();
// Empties the clipboard; the opener becomes its owner. Needs it open.
BOOL EmptyClipboard();
// Puts data on the clipboard (needs it open and emptied by this process);
// the clipboard owns hMem afterwards. Returns hMem, or NULL on failure.
HANDLE SetClipboardData(UINT uFormat, HANDLE hMem);
// Data in a format (needs the clipboard open). The handle belongs to the
// clipboard: valid until the clipboard is next opened or emptied.
HANDLE GetClipboardData(UINT uFormat);
BOOL IsClipboardFormatAvailable(UINT format);
// Number of a named format: the same name (case-insensitive) gives the same
// number, 0xC000 or above, for the whole session; 0 on failure.
UINT RegisterClipboardFormat(LPCSTR lpszFormat);
int GetClipboardFormatName(UINT format, LPSTR lpszFormatName, int cchMaxCount);
// The formats on the clipboard in turn: 0 starts, 0 ends (needs it open).
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
#define RegisterClipboardFormatA RegisterClipboardFormat
#define GetClipboardFormatNameA GetClipboardFormatName
