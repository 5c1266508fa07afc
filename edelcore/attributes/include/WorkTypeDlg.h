// The target work type selection: the pairs (number, work type) that
// "contype.cfg" lists for the standards, grouped by standard, or another
// work type typed as a number within the standard's range and a summary.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "ClrCtrls.h"
#include "DialogHeader.h"
#include "widgets/ResizingDialog.h"

class CNodeOb;

class CConTypeSelectDlg : public edeldoc::CSizingDlg {
 public:
  enum { IDD = 25119 };
  enum {
    IDC_LIST = 25174, IDC_NUM = 25158, IDC_TARGET = 25159, IDC_GROUP = 25216, IDC_LIST_RADIO = 25175,
    IDC_OTHER_RADIO = 25176, IDC_LABEL_NUM = 25177, IDC_LABEL_TARGET = 25178, IDC_LABEL_GROUP = 25187
  };

  explicit CConTypeSelectDlg(CWnd* pParent = nullptr);
  ~CConTypeSelectDlg() override;

  void SetConTypeNum(CString strNum) { m_strNum = strNum; }
  void SetConTypeTarget(CString strTarget) { m_strTarget = strTarget; }
  CString GetConTypeNum() const { return m_strNum; }
  CString GetConTypeTarget() const { return m_strTarget; }

  CListCtrl m_lstConType;
  CClrEdit m_edtNum;
  CClrEdit m_edtTarget;
  CComboBox m_cmbGroup;
  CDialogHeader m_header;
  CImageList m_imgList;
  CString m_strTarget;
  CString m_strNum;
  CNodeOb* m_pConType = nullptr;  // owned, from opening to WM_DESTROY
  int m_bFromList = 0;            // 1: the pair was taken from the list
  int m_nMin = 100;
  int m_nMax = 999;

  void SetListMode(int bList);
  void ArrangeControls();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  void LoadConTypeList();
  void ShowConTypeGroup(CString strCode);
  CString FindConTypeGroup(CString strNum, CString strTarget);
  void SelectConTypeEntry(CString strNum, CString strTarget);

  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg void OnListRadio();
  afx_msg void OnOtherRadio();
  afx_msg void OnSelchangeGroup();
  afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
