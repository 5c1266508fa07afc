/*
 * Asks a question in a modal dialog and reports the button as a number: 1 for OK, 0 for the add
 * button, -1 for cancel. DoModal stores the message first, because OnInitDialog copies it into the
 * control while CDialog::DoModal is still running.
 */
#include "OverwriteConfirmDlg.h"

#include <rc/resources.h>

#include "edelverify_res.h"

BEGIN_MESSAGE_MAP(COverwriteConfirmDlg, CDialog)
  ON_BN_CLICKED(IDC_OVERWRITE_ADD, OnAdd)
END_MESSAGE_MAP()

COverwriteConfirmDlg::COverwriteConfirmDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

int COverwriteConfirmDlg::DoModal(const CString& strMessage) {
  m_strMessage = strMessage;
  // The template lives in this library: take resources from it while shown.
  HINSTANCE hPrevious = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
  INT_PTR nResult = CDialog::DoModal();
  AfxSetResourceHandle(hPrevious);
  return static_cast<int>(nResult);
}

BOOL COverwriteConfirmDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_OVERWRITE_MESSAGE, m_strMessage);
  return TRUE;
}

void COverwriteConfirmDlg::OnOK() { EndDialog(1); }
void COverwriteConfirmDlg::OnCancel() { EndDialog(-1); }
void COverwriteConfirmDlg::OnAdd() { EndDialog(0); }
