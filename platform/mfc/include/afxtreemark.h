// The tree view's insert mark: a line drawn above or below an item, showing
// where a dragged item would be put. The message and the CTreeCtrl call of
// the class library, kept apart from afxcmn.h so that code using them does
// not rebuild everything that includes the common controls.
#pragma once

#include <afxcmn.h>

#ifndef TVM_SETINSERTMARK
#define TVM_SETINSERTMARK (TVM_FIRST + 26)
#endif
#ifndef TVM_SETINSERTMARKCOLOR
#define TVM_SETINSERTMARKCOLOR (TVM_FIRST + 37)
#endif
#ifndef TVM_GETINSERTMARKCOLOR
#define TVM_GETINSERTMARKCOLOR (TVM_FIRST + 38)
#endif

// CTreeCtrl::SetInsertMark: the mark before (fAfter FALSE) or after the
// item; a null item removes it.
inline BOOL TreeSetInsertMark(CTreeCtrl& tree, HTREEITEM hItem, BOOL fAfter = TRUE)
{
    return (BOOL)::SendMessage(tree.GetSafeHwnd(), TVM_SETINSERTMARK, (WPARAM)fAfter, (LPARAM)hItem);
}
// CTreeCtrl::SetInsertMarkColor / GetInsertMarkColor.
inline COLORREF TreeSetInsertMarkColor(CTreeCtrl& tree, COLORREF color)
{
    return (COLORREF)::SendMessage(tree.GetSafeHwnd(), TVM_SETINSERTMARKCOLOR, 0, (LPARAM)color);
}
inline COLORREF TreeGetInsertMarkColor(CTreeCtrl& tree)
{
    return (COLORREF)::SendMessage(tree.GetSafeHwnd(), TVM_GETINSERTMARKCOLOR, 0, 0);
}
