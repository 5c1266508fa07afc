// The modal dialog "データの出力": the user picks the items of the binder
// selected in the tree view and the folder to export them to.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>

class CBaseDoc;
class CLeftViewBase;
class CNodeOb;

class CDataExportDlg : public edelcore::CSizingDlg {
 public:
  // The binder tree view and the parent window; with no view, or nothing
  // selected in it, the names are empty and the node null.
  CDataExportDlg(CLeftViewBase* pView, CWnd* pParent = nullptr);
  ~CDataExportDlg() override;

  CEdit m_editFolder;
  CEdit m_editMessage;
  CProgressCtrl m_ctrlProgress;
  CListCtrl m_ctrlList;
  CStatic m_staticTitle;
  CFont m_fontTitle;
  CDialogHeader m_header;
  CString m_strDataName;
  CString m_strEleName;
  CLeftViewBase* m_pView;
  CString m_strExportPath;
  CString m_strTitleDetail;
  CNodeOb* m_pSelNode;
  CBaseDoc* m_pDoc;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
