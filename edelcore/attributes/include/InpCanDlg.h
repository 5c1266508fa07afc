// The history and candidate dialog of an input edit: pick a value from the
// edit's history or candidates, add candidates, move history entries into
// the candidates and delete entries. It works on the copies the edit's
// definition record holds.
#pragma once

#include <afxwin.h>

#include "ClrCtrls.h"
#include "DialogHeader.h"

class CInpCanDlg : public CDialog {
 public:
  enum { IDD = 25076 };
  CInpCanDlg(assist_data* pAssist, CWnd* pParent = nullptr);
  ~CInpCanDlg() override;

  // The text chosen; read after IDOK.
  CString m_strResult;

  // What the main window does for an edit's request: the dialog runs only
  // when the record holds both copies, and a non-empty result goes into the
  // edit. Returns the dialog's answer (IDCANCEL when it did not run).
  static INT_PTR RunForEdit(assist_data* pAssist, CWnd* pParent);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnDestroy();
  afx_msg void OnDown();
  afx_msg void OnDelete();
  afx_msg void OnAdd();
  afx_msg void OnSetfocusHistory();
  afx_msg void OnSetfocusCandidate();
  afx_msg void OnSelchangeHistory();
  afx_msg void OnSelchangeCandidate();
  afx_msg void OnSetfocusEdit();
  afx_msg void OnUpdateEdit();
  afx_msg void OnKillfocusAny();
  afx_msg void OnDblclkHistory();
  afx_msg void OnDblclkCandidate();
  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  void SetDesc(const char* pszText);
  void UpdateButtons();
  int AddCandidate(const CString& strText);
  static int FindExact(CListBox& list, const CString& strText);
  static void FillList(CListBox& list, CNodeOb* pCopy, int bOn);
  static void WriteBack(CListBox& list, CNodeOb* pCopy);

  assist_data* m_pAssist;
  CNodeOb* m_pCandidate = nullptr;
  CNodeOb* m_pHistory = nullptr;
  int m_bHistoryOn = 0;
  int m_bCandidateOn = 0;
  CDialogHeader m_header;
  CListBox m_lbHistory;
  CListBox m_lbCandidate;
  CEdit m_edCandidate;
};
