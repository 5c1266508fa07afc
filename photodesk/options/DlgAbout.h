// The version dialog "バージョン情報": the program's version lines and a
// block of facts about this machine, which "コピー" puts on the clipboard
// for support requests.
#pragma once
#include <afxcmn.h>
#include <afxwin.h>

class CDlgAbout : public CDialog {
 public:
  enum { IDD = 100 };
  explicit CDlgAbout(CWnd* parent = nullptr);

  // The system block as shown, and the text "コピー" puts on the clipboard.
  CString SystemText() const;
  CString CopyText() const;

  CString m_strOS, m_strMemory, m_strScreen, m_strDataPath, m_strDrive, m_strDriveSize, m_strProduct,
      m_strFileVersion, m_strDBPath, m_strDBSize, m_strIE, m_strWinDir;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnCopy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

  void CollectFacts();

  CStatic m_sysInfo;
  CStatic m_version;
  CImageList m_image;
  int m_cx, m_cy;
  CBrush m_white;
};
