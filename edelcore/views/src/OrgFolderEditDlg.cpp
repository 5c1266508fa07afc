#include "OrgFolderEditDlg.h"

#include "BaseDoc.h"
#include "NodeOb.h"

COrgFolderEditDlg::COrgFolderEditDlg(CNodeOb* pNode, CBaseDoc* pDoc, CWnd* pParent)
    : CDialog(IDD, pParent), m_pNode(pNode), m_pDoc(pDoc) {}

BOOL COrgFolderEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_edit.SubclassDlgItem(IDC_NAME, this);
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
