// The coloured input controls of the attribute pages: an edit, a combo box
// and a date control, each bound to one element of the data tree by its
// definition record, painting in the normal or the error colours and
// telling the main window and its parent about the user's changes.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "CtrlInfo.h"

class CClrEdit;
class CNodeList;

// What a focused input hands the main window (valid only during the message).
struct assist_data {
  CNodeOb* pExplain;
  CNodeOb* pHistory;
  CNodeOb* pCandidate;
  CClrEdit* pEdit;  // null for a combo box or a date control
  int bHistoryOn;
  int bCandidateOn;
  int bExplainOn;
};

// Messages between the input controls and the main window.
enum : UINT {
  WM_EDEL_OPENASSISTDLG = 0x470,    // open the history and candidate dialog (assist_data*)
  WM_EDEL_SHOWHISTORYDLG = 0x47F,   // to the focused edit: ask for the dialog
  WM_EDEL_EDITMODIFIED = 0x481,     // document changed by an edit
  WM_EDEL_COMBOMODIFIED = 0x482,    // ... by a combo box
  WM_EDEL_DATEMODIFIED = 0x483,     // ... by a date control
  WM_EDEL_CANSHOWHISTORYDLG = 0x484,
  WM_EDEL_SHOWEXPLAIN = 0x48E,      // show the explanation (assist_data*, control id)
};

// Notification codes the controls send their parent (WM_NOTIFY).
enum : UINT {
  CLRN_KILLFOCUS = 1526,      // edit: focus lost, after correction
  CLRN_CHANGE = 1528,         // edit: text changed
  CLRN_DATECHANGE = 1529,     // date control: shown date changed
  CLRN_SELCHANGE = 1530,      // combo box: selection changed
  CLRN_EDITCHANGE = 1531,     // combo box: edit field changed (not for an input view)
  CLRN_EDITUPDATE = 1532,     // combo box: edit field about to be displayed
  CLRN_UPDATE = 1533,         // edit: text about to be displayed
};

class CClrEdit : public CEdit, public CCtrlInfo {
  DECLARE_DYNAMIC(CClrEdit)

 public:
  CClrEdit();
  ~CClrEdit() override;

  using CCtrlInfo::GetCandidateData;
  using CCtrlInfo::GetHistoryData;
  using CCtrlInfo::SetCandidateData;
  using CCtrlInfo::SetCtrlInfo;
  using CCtrlInfo::SetExplainData;
  using CCtrlInfo::SetHistoryData;

  void SetDataToCtrl(CNodeOb* pData);
  int SetCtrlToData();
  void SetReadOnlyCtrl(int bReadOnly) override;
  void RedrawCtrl() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // For the pages and the tests.
  CNodeOb* GetBoundNode() const { return m_pDataNode; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnChange();
  afx_msg void OnSetfocus();
  afx_msg void OnKillfocus();
  afx_msg void OnUpdate();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg LRESULT OnShowInpHistoryDlg(WPARAM, LPARAM);
  afx_msg LRESULT OnCanShowInpHistoryDlg(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void AddHistory(CString strText);
  void ShowHistoryString();
  void ShowCandidateString();
  void ShowEntry(CString strText);
  void Browse(int bCandidates, int nStep);
  void OpenAssistDlg();
  void RestoreNode();
  static CNodeOb* GetCtrlNumData(CNodeList* pList, int nNo);
  void SaveCtrlNumData(CNodeOb* pData, CString strText);
  void FillAssist(assist_data& ad);

  int m_nHistoryPos = -1;
  int m_nCandidatePos = -1;
  CString m_strFocusText;
};

class CClrComboBox : public CComboBox, public CCtrlInfo {
  DECLARE_DYNAMIC(CClrComboBox)

 public:
  CClrComboBox();
  ~CClrComboBox() override;

  using CCtrlInfo::GetCandidateData;
  using CCtrlInfo::GetHistoryData;
  using CCtrlInfo::SetCandidateData;
  using CCtrlInfo::SetExplainData;
  using CCtrlInfo::SetHistoryData;

  // The record's definition, then the list from its "combo_data".
  void SetCtrlInfo(CNodeOb* pCtrlData);
  void SetDataToCtrl(CNodeOb* pData);
  void SetCtrlToData(CNodeOb* pData);
  void SetForInputView(int bFlag) { m_bForInputView = bFlag; }
  void SetReadOnlyCtrl(int bReadOnly) override;
  void RedrawCtrl() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CNodeOb* GetBoundNode() const { return m_pDataNode; }

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnEditchange();
  afx_msg void OnSelchange();
  afx_msg void OnKillfocus();
  afx_msg void OnSetfocus();
  afx_msg void OnEditupdate();
  afx_msg void OnDropdown();
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH AnswerColours(CDC* pDC);
  void Repaint();

  int m_bForInputView = 1;
};

class CClrDateTimeCtrl : public CDateTimeCtrl, public CCtrlInfo {
  DECLARE_DYNAMIC(CClrDateTimeCtrl)

 public:
  CClrDateTimeCtrl();
  ~CClrDateTimeCtrl() override;

  using CCtrlInfo::GetCandidateData;
  using CCtrlInfo::GetHistoryData;
  using CCtrlInfo::SetCandidateData;
  using CCtrlInfo::SetExplainData;
  using CCtrlInfo::SetHistoryData;

  void SetCtrlInfo(CNodeOb* pCtrlData);
  void SetDataToCtrl(CNodeOb* pData);
  void SetCtrlToData(CNodeOb* pData);
  void UpdateDataNode();
  void SetReadOnlyCtrl(int bReadOnly) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CNodeOb* GetBoundNode() const { return m_pDataNode; }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetfocus(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDropdown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCloseup(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDatetimechange(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CString ShownDateText();

  SYSTEMTIME m_stRemembered{};
  int m_bRemembered = 0;
};
