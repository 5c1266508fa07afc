// The modal dialog "CSVファイル出力": the user chooses the data to list, the
// items (columns) to write in their order, and the CSV file. The dialog
// writes nothing; on IDOK the caller reads the path, the data name and the
// chosen item definitions and hands them to its CSV writer.
#pragma once

#include <afxwin.h>

#include <DialogHeader.h>

#include "NodeOb.h"

class CBaseDoc;

// Controls of the CSV template besides the data combo (1214).
enum {
  IDC_EDEL_CSV_OUTITEMS = 1220,
  IDC_EDEL_CSV_ITEMS = 1100,
  IDC_EDEL_CSV_DELETE = 1221,
  IDC_EDEL_CSV_CLEAR = 1217,
  IDC_EDEL_CSV_ADD = 1218,
  IDC_EDEL_CSV_INSERT = 1219,
};

class COutputCsvDlg : public CDialog {
 public:
  COutputCsvDlg(CBaseDoc* pDoc, CWnd* pParent = nullptr);
  ~COutputCsvDlg() override;

  int DoModal() override;

  // Valid after DoModal returned IDOK.
  CString GetPathName() const { return m_strPathName; }
  CString GetDataName() const { return m_strDataName; }
  // The chosen item definitions in output order (not owned).
  CNodeList* GetNodeList() { return &m_nodeList; }

  CComboBox m_comboData;
  CListBox m_listOut;
  CListBox m_listItems;
  CDialogHeader m_header;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void SetComboCtrl();
  void SetRightListData(CNodeOb* pDef);
  afx_msg void OnSelchangeOutCombo();
  afx_msg void OnSelchangeItems();
  afx_msg void OnDblclkItems();
  afx_msg void OnSelchangeOut();
  afx_msg void OnDblclkOut();
  afx_msg void OnAddBtn();
  afx_msg void OnInsertBtn();
  afx_msg void OnClearBtn();
  afx_msg void OnDelBtn();
  DECLARE_MESSAGE_MAP()

 private:
  void Enable(UINT nID, BOOL bEnable);
  // Enables 挿入 and 削除 when the output list has a caret item.
  void UpdateOutButtons();

  CBaseDoc* m_pDoc;
  CNodeList m_nodeList{0};
  CString m_strPathName;
  CString m_strDataName;
};
