// The album program's main frame.
#pragma once
#include <afxwin.h>

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame() {}

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnJpegOutput();
  afx_msg void OnWebOutput();
  afx_msg void OnSettings();
  DECLARE_MESSAGE_MAP()
};
