// A resizable dialog base with a size grip.
#pragma once
#include <afxwin.h>

class CSizingCtrl : public CScrollBar {};

class CSizingDlg : public CDialog {
public:
  CSizingDlg(UINT nIDTemplate, CWnd* pParent);
  CSizingCtrl m_grip;
  enum { kGripId = 100, kGripSize = 13 };

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  void PlaceGrip();
  DECLARE_MESSAGE_MAP()
};


