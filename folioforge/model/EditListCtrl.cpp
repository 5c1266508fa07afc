/*
 * Lets the cells of a report list be edited in place through an edit control laid over the cell. A
 * second plain click on the one selected item arms a timer, and when it fires the list asks for a
 * label edit, which the owner can hand on to BeginEdit. Return and loss of focus lead to
 * CommitEdit, Escape to EndEdit. The flags m_editing and m_committing keep focus messages sent on
 * the way from committing again. Scrolling moves the open edit along with its cell.
 */
#include "EditListCtrl.h"

BEGIN_MESSAGE_MAP(CEditListEdit, CEdit)
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

UINT CEditListEdit::OnGetDlgCode() { return CEdit::OnGetDlgCode() | DLGC_WANTALLKEYS; }

void CEditListEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if ((nChar == VK_RETURN || nChar == VK_ESCAPE) && m_pList) {
    // The list destroys this edit while it handles the key, so nothing here touches the edit
    // afterwards.
    m_pList->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
    return;
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

IMPLEMENT_DYNAMIC(CEditListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CEditListCtrl, CListCtrl)
  ON_EN_KILLFOCUS(CEditListCtrl::IDC_CELL_EDIT, OnEditKillFocus)
  ON_WM_KEYDOWN()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CEditListCtrl::~CEditListCtrl() {}

BOOL CEditListCtrl::HitTestLabelEdit(LV_DISPINFO* pInfo) {
  CPoint pt;
  // By the time the timer fires the cursor may be elsewhere, so a timed click is tested at its
  // stored point.
  if (m_useClickPoint) {
    pt = m_clickPoint;
  } else {
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
  }
  return HitTestLabelEditAt(pInfo, pt);
}

void CEditListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  KillTimer(kClickEditTimer);
  m_armedItem = -1;
  LVHITTESTINFO hit = {};
  hit.pt = point;
  int item = SubItemHitTest(&hit);
  // Only a click on the item that already was the one selected item arms
  // the edit; the click that selects it does not.
  if (item >= 0 && !m_editing && (GetStyle() & LVS_EDITLABELS) && GetSelectedCount() == 1 &&
      (GetItemState(item, LVIS_SELECTED) & LVIS_SELECTED) && !(nFlags & (MK_SHIFT | MK_CONTROL)))
    m_armedItem = item;
  CListCtrl::OnLButtonDown(nFlags, point);
}

void CEditListCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  CListCtrl::OnLButtonUp(nFlags, point);
  LVHITTESTINFO hit = {};
  hit.pt = point;
  if (m_armedItem >= 0 && SubItemHitTest(&hit) == m_armedItem) {
    m_clickItem = m_armedItem;
    m_clickPoint = point;
    // Waiting for the full double-click time lets a double click cancel the timer before an edit
    // opens.
    SetTimer(kClickEditTimer, ::GetDoubleClickTime(), nullptr);
  }
  m_armedItem = -1;
}

void CEditListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  KillTimer(kClickEditTimer);
  m_clickItem = m_armedItem = -1;
  CListCtrl::OnLButtonDblClk(nFlags, point);
}

void CEditListCtrl::OnTimer(UINT nIDEvent) {
  if (nIDEvent != kClickEditTimer) {
    CListCtrl::OnTimer(nIDEvent);
    return;
  }
  KillTimer(kClickEditTimer);
  int item = m_clickItem;
  m_clickItem = -1;
  // During the wait the item may have been removed or another edit opened.
  if (item < 0 || item >= GetItemCount() || m_editing) return;
  // The owner's LVN_BEGINLABELEDIT asks which cell the click hit.
  m_useClickPoint = TRUE;
  EditLabel(item);
  m_useClickPoint = FALSE;
}

BOOL CEditListCtrl::HitTestLabelEditAt(LV_DISPINFO* pInfo, CPoint pt) {
  if (!pInfo) return FALSE;
  LVHITTESTINFO hit = {};
  hit.pt = pt;
  // A hit on another row fails and leaves the notification's sub-item as it was.
  if (SubItemHitTest(&hit) < 0 || hit.iItem != pInfo->item.iItem) return FALSE;
  pInfo->item.iSubItem = hit.iSubItem;
  return TRUE;
}

void CEditListCtrl::PlaceEdit(BOOL bVertical) {
  if (!m_editing || !m_edit.GetSafeHwnd()) return;
  CRect r;
  if (!GetSubItemRect(m_editItem, m_editSubItem, LVIR_LABEL, r)) return;
  r.top -= 1;
  r.bottom += 3;
  m_edit.MoveWindow(&r, FALSE);
  m_edit.Invalidate();
  if (bVertical) Invalidate();
}

void CEditListCtrl::BeginEdit(LV_DISPINFO* pInfo, LRESULT* pResult) {
  // Result 0 lets the list's own label edit go on; the 1 set at the end cancels it in favour of
  // the cell edit.
  if (!pInfo || pInfo->item.iSubItem == 0) {
    if (pResult) *pResult = 0;
    return;
  }
  if (m_editing) EndEdit();
  KillTimer(kClickEditTimer);
  m_clickItem = -1;
  m_editing = TRUE;
  m_editItem = pInfo->item.iItem;
  m_editSubItem = pInfo->item.iSubItem;
  // The flag tells EndEdit to put the single-selection style back, so a list that never had it
  // does not gain it.
  m_singleSelRemoved = (GetStyle() & LVS_SINGLESEL) != 0;
  if (m_singleSelRemoved) ModifyStyle(LVS_SINGLESEL, 0);
  // The mask holds LVIS_FOCUSED but the new state does not, so the item is selected and loses its
  // focus mark until Return or Escape sets it again.
  SetItemState(m_editItem, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
  CRect r;
  GetSubItemRect(m_editItem, m_editSubItem, LVIR_LABEL, r);
  r.top -= 1;
  r.bottom += 3;
  m_edit.m_pList = this;
  m_edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_CELL_EDIT);
  if (CFont* f = GetFont()) m_edit.SetFont(f);
  m_edit.SetWindowText(GetItemText(m_editItem, m_editSubItem));
  m_edit.SetSel(0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
  m_edit.SetFocus();
  if (pResult) *pResult = 1;
}

BOOL CEditListCtrl::EndEdit() {
  if (!m_editing) return FALSE;
  // Cleared before the window goes: destroying the focused edit sends EN_KILLFOCUS, and CommitEdit
  // must then find nothing to do.
  m_editing = FALSE;
  if (m_edit.GetSafeHwnd()) m_edit.DestroyWindow();
  if (m_singleSelRemoved) {
    ModifyStyle(0, LVS_SINGLESEL);
    m_singleSelRemoved = FALSE;
  } else if (m_editItem >= 0 && !(GetItemState(m_editItem, LVIS_SELECTED) & LVIS_SELECTED)) {
    SetItemState(m_editItem, LVIS_SELECTED, LVIS_SELECTED);
  }
  return TRUE;
}

void CEditListCtrl::CommitEdit() {
  if (!m_editing || m_committing) return;
  m_committing = TRUE;
  CString text;
  m_edit.GetWindowText(text);
  // Copied because the owner's handler may open another edit, which overwrites the members.
  int item = m_editItem, sub = m_editSubItem;
  EndEdit();
  NMLVDISPINFO di = {};
  di.hdr.hwndFrom = GetSafeHwnd();
  di.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  di.hdr.code = LVN_ENDLABELEDIT;
  di.item.mask = LVIF_TEXT;
  di.item.iItem = item;
  di.item.iSubItem = sub;
  // The owner may lengthen the text in place by up to 64 characters: 5 typed characters give a
  // cchTextMax of 69. The buffer is released only after SetItemText, as pszText may still point
  // into it.
  di.item.pszText = text.GetBuffer(text.GetLength() + 64);
  di.item.cchTextMax = text.GetLength() + 64;
  CWnd* parent = GetParent();
  // Without a parent nobody agrees, and the typed text is dropped.
  LRESULT agreed = parent ? parent->SendMessage(WM_NOTIFY, di.hdr.idFrom, (LPARAM)&di) : 0;
  if (agreed && di.item.pszText) SetItemText(item, sub, di.item.pszText);
  text.ReleaseBuffer();
  m_committing = FALSE;
}

void CEditListCtrl::OnEditKillFocus() { CommitEdit(); }

void CEditListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_editing && (nChar == VK_RETURN || nChar == VK_ESCAPE)) {
    int item = m_editItem;
    if (nChar == VK_RETURN)
      CommitEdit();
    else
      EndEdit();
    SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return;
  }
  CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CEditListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) {
  // The list scrolls first, so that PlaceEdit reads the cell's new rectangle.
  CListCtrl::OnVScroll(nSBCode, nPos, pBar);
  PlaceEdit(TRUE);
}

void CEditListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) {
  CListCtrl::OnHScroll(nSBCode, nPos, pBar);
  PlaceEdit(FALSE);
}
