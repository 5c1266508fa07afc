// The dialog of the page image output: the folder under which the album's
// image folder is made, the resolution, the quality, the page range and
// whether to open the folder afterwards. Its values are kept as settings.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

#include "DialogHeader.h"

class CJpegOutputDlg : public CDialog {
 public:
  enum { IDD = 205 };
  CJpegOutputDlg(CWnd* pParent, int pageCount, const CString& caption);

  const CString& GetFolder() const { return m_folder; }
  int GetResolution() const { return m_resolution; }
  int GetQuality() const { return m_quality; }
  int GetStartPage() const { return m_first; }
  int GetEndPage() const { return m_last; }
  // TRUE reads the settings into the members, FALSE writes them.
  void ExchangeSettings(BOOL bLoad);

  BOOL m_openFolder = TRUE;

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
  DECLARE_MESSAGE_MAP()

 private:
  CString m_caption;
  CString m_folder;
  int m_resolution = 48;
  int m_quality = 1;
  int m_first = 1;
  int m_last = 1;
  int m_pageCount = 1;
  CDialogHeader m_header;
};

// The default output folder: the personal documents folder, else the
// drive and folder of the data folder; with a trailing backslash.
CString DefaultOutputFolder();
// The page range check of the output dialogs: corrects the wrong edit to
// the nearest allowed value, shows why and returns FALSE.
BOOL CheckPageRange(CWnd* pDlg, int firstAllowed, int lastAllowed, int& first, int& last, UINT startId, UINT endId);
