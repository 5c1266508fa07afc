// In-place editors of the ledger item lists: a text edit and a drop-down
// choice list laid over a cell. Each reports the end of its edit to the
// list's parent as a list-view end-of-edit notification (which the parent
// hands back to the list), then closes and deletes itself.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

class CDLTreeListCtrl;

// Messages of the ledger lists and their editors.
#define WM_DL_ITEMSELECT (WM_APP + 100)
#define WM_DL_RELATEDCHANGE (WM_APP + 101)
#define WM_DL_DATESELECT (WM_APP + 1000)
// Posted by a choice list to itself when its list closes.
#define WM_DL_CLOSEUPFOCUS (WM_APP + 102)

#define IDC_DL_CHOICE 4661

class CDLCellEdit : public CEdit {
 public:
  CDLCellEdit(int nRow, int nCol, const CString& strInit);

  BOOL IsFaulty() const { return m_bFaulty; }
  BOOL IsCancelled() const { return m_bCancelled; }

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;
  CDLTreeListCtrl* List() const;
  void Recheck();
  void Widen();

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()

  int m_nRow;
  int m_nCol;
  CString m_strInit;
  BOOL m_bCancelled = FALSE;
  BOOL m_bFaulty = FALSE;
  CBrush m_brWhite;
};

class CDLCellCombo : public CComboBox {
 public:
  CDLCellCombo(int nRow, int nCol, const CStringList& choices);

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;
  // Sends the end of the edit with the current text (null when cancelled).
  void SendEnd();

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnCloseUp();
  afx_msg LRESULT OnCloseUpFocus(WPARAM, LPARAM);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 public:
  int m_nRow;
  int m_nCol;
  CStringList m_choices{10};
  BOOL m_bCancelled = FALSE;
};

// The choice list of the related number: asks the list before it accepts.
class CDLRelatedCombo : public CDLCellCombo {
 public:
  using CDLCellCombo::CDLCellCombo;

 protected:
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
};
