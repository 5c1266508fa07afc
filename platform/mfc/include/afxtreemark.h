// The tree view's insert mark: a line drawn above or below an item, showing
// where a dragged item would be put, and the reading of its background
// colour. The messages and the CTreeCtrl calls of the class library, kept
// apart from afxcmn.h so that code using them does not rebuild everything
// that includes the common controls.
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
#ifndef TVM_GETBKCOLOR
#define TVM_GETBKCOLOR (TVM_FIRST + 31)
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
// CTreeCtrl::GetBkColor: the background colour, read without changing it.
inline COLORREF TreeGetBkColor(CTreeCtrl& tree)
{
    return (COLORREF)::SendMessage(tree.GetSafeHwnd(), TVM_GETBKCOLOR, 0, 0);
}
