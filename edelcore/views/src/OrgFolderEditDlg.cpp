#include "OrgFolderEditDlg.h"

#include "BaseDoc.h"
#include "NodeOb.h"
#include "ViewFrameLink.h"

namespace {
// The child of a set-up tree that holds the data kind's controls.
CNodeOb* KindOf(CNodeOb* pTree, const char* pszKind) {
  for (int i = 0; pTree && i < pTree->GetChildCnt(); ++i) {
    CString s;
    if (pTree->GetChild(i)->GetAttValue(CString("data_name"), &s) && s == pszKind) return pTree->GetChild(i);
  }
  return nullptr;
}
}  // namespace

COrgFolderEditDlg::COrgFolderEditDlg(CNodeOb* pNode, CBaseDoc* pDoc, CWnd* pParent)
    : CDialog(IDD, pParent), m_pNode(pNode), m_pDoc(pDoc) {}

BOOL COrgFolderEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CNodeOb* pCtrl = m_pDoc ? KindOf(m_pDoc->GetCtrlData(), "etc") : nullptr;
  CNodeOb* pExplain = m_pDoc ? KindOf(m_pDoc->GetExplainData(), "etc") : nullptr;
  m_pClrEdit.reset(edelview::Link().colouredEdit(this, IDC_NAME, "org_folder_name", pCtrl, pExplain));
  if (!m_pClrEdit) m_edit.SubclassDlgItem(IDC_NAME, this);
  CString strName;
  if (m_pNode) m_pNode->GetChildText(CString("org_jpname"), &strName);
  CWnd* pBox = GetDlgItem(IDC_NAME);
  if (!pBox) return TRUE;
  pBox->SetWindowText(strName);
  pBox->SetFocus();
  pBox->SendMessage(EM_SETSEL, 0, -1);
  return FALSE;
}

void COrgFolderEditDlg::OnOK() {
  CString strName;
  GetDlgItemText(IDC_NAME, strName);
  // An empty box keeps the folder's name.
  if (!strName.IsEmpty() && m_pNode) {
    m_pNode->SetChildText(CString("org_jpname"), strName);
    if (m_pDoc) m_pDoc->DocModified(1);
  }
  CDialog::OnOK();
}
