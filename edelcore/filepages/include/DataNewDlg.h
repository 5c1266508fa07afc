// The modal dialog "帳票様式から新規作成": the user picks a form template of
// the forms folder and types the name of the new document. The dialog makes
// nothing; its callers copy the template. Besides choosing, it keeps the
// forms folder in order through the folder explorer (folders, renames,
// deletes, copies, pastes, adds and drags).
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>
#include <widgets/SplitterControl.h>

#include "FolderExplorer.h"

// Controls of the forms dialog.
enum {
  IDC_EDEL_FORMS_TREE = 25002,
  IDC_EDEL_FORMS_LIST = 25003,
  IDC_EDEL_FORMS_NAME = 25004,
  IDC_EDEL_FORMS_SPLITTER = 25005,
  IDC_EDEL_FORMS_NAMELABEL = 25006,
  IDC_EDEL_FORMS_RESET = 25007,
  IDC_EDEL_FORMS_RUNAPLI = 25069,
};

class CDataNewDlg : public edelcore::CSizingDlg {
 public:
  // The forms folder ("<data folder>\doc_templates"); it is made when missing.
  explicit CDataNewDlg(CString strFormsFolder, CWnd* pParent = nullptr);
  ~CDataNewDlg() override;

  // What 作成 accepted: the name as typed and the template's full path.
  CString FileName() const { return m_strFileName; }
  CString PathName() const { return m_strPathName; }
  // The folder shown in the list.
  CString GetPathName() const { return m_explorer.GetPathName(); }

  CTreeCtrl m_tree;
  CListCtrl m_list;
  CEdit m_editName;
  CStatic m_staticName;
  CButton m_checkRunApli;
  CSplitterControl m_splitter;
  CDialogHeader m_header;
  CFolderExplorer m_explorer;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg void OnFolderNew() { m_explorer.OnFolderNew(); }
  afx_msg void OnFolderDel() { m_explorer.OnFolderDel(); }
  afx_msg void OnFolderRename() { m_explorer.OnFolderRename(); }
  afx_msg void OnFileCopy() { m_explorer.OnFileCopy(); }
  afx_msg void OnFilePaste() { m_explorer.OnFilePaste(); }
  afx_msg void OnFileDelete() { m_explorer.OnFileDelete(); }
  afx_msg void OnFileRename() { m_explorer.OnFileRename(); }
  afx_msg void OnFileAdppend() { m_explorer.OnFileAdppend(); }
  afx_msg void OnFileProperties() { m_explorer.OnFileProperties(); }
  DECLARE_MESSAGE_MAP()

  void ReSizeCtrl();
  void DoResize(int nDelta);
  void OnClickList();
  void OnRclickTree();
  void OnRclickList();
  void TreeExpand(HTREEITEM hItem);
  // Enables a popup's commands as the command table says.
  void EnablePopup(CMenu* pMenu);

 private:
  CString m_strFileName;
  CString m_strPathName;
  int m_nLastHeight = 0;
};
