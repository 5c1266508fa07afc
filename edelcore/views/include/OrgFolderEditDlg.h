// The Japanese name of an original-file folder.
#pragma once

#include <afxwin.h>

class CBaseDoc;
class CNodeOb;

class COrgFolderEditDlg : public CDialog {
 public:
  COrgFolderEditDlg(CNodeOb* pNode, CBaseDoc* pDoc, CWnd* pParent = nullptr);
  enum { IDD = 25139, IDC_NAME = 25218 };

  BOOL OnInitDialog() override;
  void OnOK() override;

  CEdit m_edit;

 private:
  CNodeOb* m_pNode;
  CBaseDoc* m_pDoc;
};
