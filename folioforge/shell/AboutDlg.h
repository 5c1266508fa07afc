// The album program's about box: the suite's version and legal notice from
// the photo management program's version block, and the system facts
// support staff ask for, with a button that copies them.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

#include "AboutText.h"

class CAlbumAboutDlg : public CDialog {
 public:
  enum { IDD = 100 };
  explicit CAlbumAboutDlg(CWnd* pParent = nullptr);

  // The facts as shown; filled by OnInitDialog.
  AboutFacts m_facts;
  // Reads the version values and the system facts.
  static AboutFacts CollectFacts();

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnCopy();
  DECLARE_MESSAGE_MAP()

  CStatic m_sysInfo;
  CStatic m_version;
  CImageList m_logo;
  int m_logoWidth = 0;
  int m_logoHeight = 0;
  CBrush m_white;
};
