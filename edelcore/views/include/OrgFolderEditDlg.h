// The Japanese name of an original-file folder.
#pragma once

#include <afxwin.h>

#include <memory>

class CBaseDoc;
class CNodeOb;

class COrgFolderEditDlg : public CDialog {
 public:
  COrgFolderEditDlg(CNodeOb* pNode, CBaseDoc* pDoc, CWnd* pParent = nullptr);
  enum { IDD = 25139, IDC_NAME = 25218 };

  BOOL OnInitDialog() override;
  void OnOK() override;

  CEdit m_edit;
  // The coloured input over the box, when the attribute library offers one.
  std::unique_ptr<CWnd> m_pClrEdit;

 private:
  CNodeOb* m_pNode;
  CBaseDoc* m_pDoc;
};
