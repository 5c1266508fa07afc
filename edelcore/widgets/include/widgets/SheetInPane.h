// A property sheet placed inside a pane of a window.
#pragma once
#include <afxdlgs.h>

// Such a sheet has no buttons of its own: every change is kept at once, and
// Enter or Esc in a field must not end the sheet.
inline void HideSheetButtons(CPropertySheet& sheet) {
  for (UINT nID : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)})
    if (CWnd* pButton = sheet.GetDlgItem(nID)) {
      pButton->ShowWindow(SW_HIDE);
      pButton->EnableWindow(FALSE);
    }
}
