// Window placements of dialogs kept as binary values beside the program's
// options (MAIN\OPTIONS), honoured only while DEFAULTDSP is not 1.
#pragma once
#include <afxwin.h>

// Moves the window to its stored normal position; false when none is kept.
bool RestoreDlgPlacement(CWnd* wnd, const char* valueName);
// Stores the window's placement (44 bytes).
void StoreDlgPlacement(CWnd* wnd, const char* valueName);
