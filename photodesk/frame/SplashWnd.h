// The start-up picture shown while the program starts and connects to its
// database: the picture, the program's version and the server it connects to.
#pragma once
#include <afxwin.h>

class CSplashWnd : public CDialog {
 public:
  explicit CSplashWnd(CWnd* pParent = nullptr);
  enum { IDD = 241 };

  // Creates the window modeless and shows it; FALSE when it cannot be made.
  BOOL Show();

  // The two texts drawn over the picture ("" for the server without one).
  static CString VersionText();
  static CString ServerText(const CString& server);

 protected:
  BOOL OnInitDialog() override;
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  CBitmap m_bitmap;
  CButton m_hidden;
};
