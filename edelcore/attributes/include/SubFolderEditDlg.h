// Editing a sub-folder of the other-documents binder: its Japanese name and
// the three-letter part of its file names.
#pragma once

#include <afxwin.h>

#include "ClrCtrls.h"
#include "DialogHeader.h"

class CSubFolderEditDlg : public CDialog {
 public:
  enum { IDD = 25137 };
  CSubFolderEditDlg(CNodeOb* pSubFolder, CWnd* pParent = nullptr);
  ~CSubFolderEditDlg() override;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnChangeFileName(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  CNodeOb* m_pSubFolder;  // not owned
  CClrEdit m_edJpName;
  CClrEdit m_edFileName;
  CDialogHeader m_header;
};
