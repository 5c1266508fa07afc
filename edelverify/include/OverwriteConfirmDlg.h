// The dialog that asks whether an existing file is overwritten, added under a
// new name or the operation cancelled.
#pragma once

#include <afxwin.h>

class COverwriteConfirmDlg : public CDialog {
 public:
  enum { IDD = 17001 };
  // Results: 1 overwrite, 0 add under a new name, -1 cancel.
  explicit COverwriteConfirmDlg(CWnd* pParent = nullptr);
  // Shows the dialog modally with the message; returns the button's result.
  int DoModal(const CString& strMessage);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnAdd();
  DECLARE_MESSAGE_MAP()

 private:
  using CDialog::DoModal;
  CString m_strMessage;
};
