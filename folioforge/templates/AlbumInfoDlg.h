// The small form that edits an album's name, category and creator; the
// album file dialog checks and stores what it returns.
#pragma once
#include <afxwin.h>

class CAlbumInfoDlg : public CDialog {
 public:
  enum { IDD = 325 };
  explicit CAlbumInfoDlg(CWnd* pParent = nullptr) : CDialog(IDD, pParent) {}
  CString m_name, m_group, m_user;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1243, m_name);
    DDX_Text(pDX, 1238, m_group);
    DDX_Text(pDX, 1240, m_user);
  }
};
