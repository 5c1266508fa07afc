// The About box: the suite's version and legal notice, and the facts about
// this machine a support desk asks for, with a button that copies them.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

class CVersionInfoDlg : public CDialog {
 public:
  enum { IDD = 25012 };
  explicit CVersionInfoDlg(CWnd* pParent = nullptr);

  // The information block as shown (tabs between name and value) and as
  // copied (" : " only, CR LF after every line).
  CString SystemText() const;
  CString CopyText() const;

  CImageList m_ImageList;
  int m_nPicWidth, m_nPicHeight;
  COLORREF m_clrText, m_clrBack;
  CBrush m_brBack;
  CString m_strOS, m_strMemory, m_strWinDir, m_strScreen, m_strDataPath, m_strDrive, m_strDriveSize, m_strIE;

 protected:
  BOOL OnInitDialog() override;
  void CollectFacts();
  void Layout();
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCopy();
  DECLARE_MESSAGE_MAP()
};
