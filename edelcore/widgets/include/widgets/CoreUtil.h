// Clipboard text and file drop lists of the document tools.
#pragma once
#include <afx.h>
#include <afxcoll.h>

// Plain text on the clipboard; 1 on success.
BOOL SetClipboardText(LPCTSTR text);
// 1 when the clipboard offers neither a file drop list nor a bitmap.
BOOL IsClipboardEmpty();
// A file drop list (clipboard format 15) of the paths, UTF-16 names; the
// receiver owns the block. Null when it cannot be made.
HGLOBAL CreateDropFilesData(const CStringArray& paths);
// The two forms of the list: UTF-16 names (the one CreateDropFilesData
// gives) and code-page names, for receivers that read only those.
HGLOBAL CreateDropFilesW(const CStringArray& paths);
HGLOBAL CreateDropFilesA(const CStringArray& paths);
