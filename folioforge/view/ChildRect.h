// A dialog control's rectangle in its owner's client coordinates (empty
// when the owner has no such control).
#pragma once
#include <afxwin.h>

inline CRect ChildRect(CWnd* owner, UINT id) {
  CRect r;
  if (CWnd* w = owner->GetDlgItem(id)) {
    w->GetWindowRect(&r);
    owner->ScreenToClient(&r);
  }
  return r;
}
