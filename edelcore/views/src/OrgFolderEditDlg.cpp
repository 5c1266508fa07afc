#include "OrgFolderEditDlg.h"

#include "BaseDoc.h"
#include "NodeOb.h"

COrgFolderEditDlg::COrgFolderEditDlg(CNodeOb* pNode, CBaseDoc* pDoc, CWnd* pParent)
    : CDialog(IDD, pParent), m_pNode(pNode), m_pDoc(pDoc) {}

BOOL COrgFolderEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect rc;
  GetClientRect(&rc);
  m_label.Create("オリジナルフォルダ名称", WS_CHILD | WS_VISIBLE, CRect(12, 16, rc.right - 12, 34), this);
  m_edit.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                  CRect(12, 38, rc.right - 12, 62), this, IDC_NAME);
  m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
              CRect(rc.right - 180, rc.bottom - 40, rc.right - 100, rc.bottom - 14), this, IDOK);
  m_cancel.Create("キャンセル", WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                  CRect(rc.right - 92, rc.bottom - 40, rc.right - 12, rc.bottom - 14), this, IDCANCEL);
  m_label.SetFont(GetFont());
  m_edit.SetFont(GetFont());
  m_ok.SetFont(GetFont());
  m_cancel.SetFont(GetFont());
  CString strName;
  if (m_pNode) m_pNode->GetChildText(CString("org_jpname"), &strName);
  m_edit.SetWindowText(strName);
  m_edit.SetFocus();
  m_edit.SetSel(0, -1);
  return FALSE;
}

void COrgFolderEditDlg::OnOK() {
  CString strName;
  m_edit.GetWindowText(strName);
  // An empty box keeps the folder's name.
  if (!strName.IsEmpty() && m_pNode) {
    m_pNode->SetChildText(CString("org_jpname"), strName);
    if (m_pDoc) m_pDoc->DocModified(1);
  }
  CDialog::OnOK();
}
