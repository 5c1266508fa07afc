// A report list whose sub-items are edited in place: the owner's
// LVN_BEGINLABELEDIT handler asks HitTestLabelEdit which cell was hit and
// BeginEdit opens an edit over it; the end of the edit comes back to the
// owner as LVN_ENDLABELEDIT, and the text is stored when the owner agrees.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

class CEditListCtrl;

// The edit over the cell: Return and Escape go to the list.
class CEditListEdit : public CEdit {
 public:
  CEditListCtrl* m_pList = nullptr;

 protected:
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  DECLARE_MESSAGE_MAP()
};

class CEditListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CEditListCtrl)
 public:
  enum { IDC_CELL_EDIT = 51432, kClickEditTimer = 51433 };
  ~CEditListCtrl() override;
  // The cell under the cursor (under the click that started the edit when a
  // click did): TRUE with its sub-item in the notification when it belongs
  // to the notification's item.
  BOOL HitTestLabelEdit(LV_DISPINFO* pInfo);
  // The same for a point in client coordinates.
  BOOL HitTestLabelEditAt(LV_DISPINFO* pInfo, CPoint pt);
  // Sub-item 0: the list's own label editing (*pResult 0). Another: an edit
  // of ours over the cell (*pResult 1).
  void BeginEdit(LV_DISPINFO* pInfo, LRESULT* pResult);
  // Closes the edit without storing; FALSE when none was open.
  BOOL EndEdit();
  // Ends the edit as Return or a click elsewhere does: the owner gets
  // LVN_ENDLABELEDIT and the text is stored when it answers non-zero.
  void CommitEdit();
  BOOL IsEditing() const { return m_editing; }
  CEdit* GetCellEdit() { return m_edit.GetSafeHwnd() ? &m_edit : nullptr; }
  int m_editItem = -1, m_editSubItem = -1;

 protected:
  afx_msg void OnEditKillFocus();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
  // With LVS_EDITLABELS a second click on the one selected item starts a
  // label edit once the double-click time has passed without a double
  // click (a double click stays the owner's).
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT nIDEvent);
  DECLARE_MESSAGE_MAP()
  void PlaceEdit(BOOL bVertical);
  CEditListEdit m_edit;
  BOOL m_editing = FALSE;
  BOOL m_singleSelRemoved = FALSE;
  BOOL m_committing = FALSE;
  // The item the pending click edit is for and where it was clicked.
  int m_clickItem = -1, m_armedItem = -1;
  CPoint m_clickPoint;
  BOOL m_useClickPoint = FALSE;
};
