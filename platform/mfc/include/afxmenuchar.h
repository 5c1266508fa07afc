// A character typed into an open menu that is no item's mnemonic: the menu
// asks its owner window with WM_MENUCHAR (LOWORD(wParam) the character,
// HIWORD(wParam) MF_POPUP or MF_SYSMENU, lParam the menu's handle) and acts
// on the answer's high word; its low word is the item's position for
// MNC_EXECUTE and MNC_SELECT.
//
// A window takes the message with ON_WM_MENUCHAR() in its message map and
//   afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
// whose Default() gives the standard answer, MNC_IGNORE.
#pragma once

#include <afxwin.h>

#ifndef MNC_IGNORE
#define MNC_IGNORE 0   // the character is refused (a beep); the menu stays as it is
#define MNC_CLOSE 1    // the menu closes
#define MNC_EXECUTE 2  // the item at the low word is chosen, as a click would
#define MNC_SELECT 3   // the item at the low word is highlighted
#endif

#define ON_WM_MENUCHAR() \
  { WM_MENUCHAR, 0, 0, 0, AfxSig_lwwM, AFX_WND_HANDLER(LRESULT (CWnd::*)(UINT, UINT, CMenu*), OnMenuChar) },
