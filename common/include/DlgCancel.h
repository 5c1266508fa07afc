// Modeless progress and cancel dialog that long operations poll.
#pragma once
#include <afxwin.h>
#include <afxcmn.h>

class CDlgCancel : public CDialog {
public:
  enum { IDD = 1007 };

  CDlgCancel(CWnd* pDisable = NULL, int bHideCancel = 0);
  ~CDlgCancel() override;

  BOOL DoCreate(CWnd* pParent);
  // Handles the thread's waiting messages, then answers the cancelled flag.
  int IsCancel();
  void DoExit();

  CWnd* m_pDisable;
  CProgressCtrl m_progress;
  CString m_strMessage;
  int m_bHideCancel;
  int m_bCancel;

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
