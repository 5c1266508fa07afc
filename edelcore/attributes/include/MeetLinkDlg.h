// The dialog that links a meeting record to an upper (earlier) or a lower
// (later) meeting record of the same binder, writing the two records' links
// into the data tree on OK.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include "DialogHeader.h"
#include "widgets/ResizingDialog.h"

class CNodeOb;

class CMeetSelectDlg : public edeldoc::CSizingDlg {
 public:
  enum { IDD = 25112, IDC_LIST = 25147 };
  enum { kLower = 0, kUpper = 1 };

  CMeetSelectDlg(CNodeOb* pCurrent, int nDirection, CWnd* pParent = nullptr);
  ~CMeetSelectDlg() override;

  // The record chosen with OK (null before).
  CNodeOb* GetSelectNode() const { return m_pSelect; }

  CNodeOb* m_pCurrent;
  CNodeOb* m_pParentNode;
  int m_nDirection;
  CNodeOb* m_pSelect = nullptr;
  CListCtrl m_lstMeet;
  CImageList m_imgList;
  CDialogHeader m_header;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void FillList();
  void ArrangeControls();

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg void OnDestroy();
  afx_msg void OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
