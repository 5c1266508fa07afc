// The dialog of the web output: the HTML file, resolution, quality, page
// range and whether to open the saved page. Its values are kept as settings.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "DialogHeader.h"

class CWebOutputDlg : public CDialog {
 public:
  enum { IDD = 1559 };
  CWebOutputDlg(CWnd* pParent, int pageCount, const CString& caption, const CString& albumName);

  int GetResolution() const { return m_resolution; }
  int GetQuality() const { return m_quality; }
  int GetStartPage() const { return m_first; }
  int GetEndPage() const { return m_last; }
  void ExchangeSettings(BOOL bLoad);

  CString m_path;
  BOOL m_open = TRUE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnBrowse();
  afx_msg void OnQualityLow() { m_quality = 0; }
  afx_msg void OnQualityStandard() { m_quality = 1; }
  afx_msg void OnQualityHigh() { m_quality = 2; }
  afx_msg void OnQualityHighest() { m_quality = 3; }
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  void UpdateSizeText();
  // The path in label 1005, shortened to its width; the full path in its tip.
  void UpdatePathText();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  DECLARE_MESSAGE_MAP()
  CToolTipCtrl m_tips;

 private:
  CString m_caption, m_albumName;
  int m_resolution = 48;
  int m_quality = 1;
  int m_first = 1;
  int m_last = 1;
  int m_pageCount = 1;
  CDialogHeader m_header;
};

// The folder part of a path: up to and including its last separator,
// double-byte characters skipped.
CString FolderOfPath(const CString& path);
