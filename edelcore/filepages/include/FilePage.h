// The daily management folder page of the utility pane: the construction's
// "日常管理フォルダ" as a folder tree beside a file list (the folder explorer),
// with new documents from the forms folder and from the desktop's new-file
// templates, the standard folder tree copied from the program folder, and
// the removal of files that a binder took over by a move drag.
#pragma once

#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>

#include <widgets/SplitterControl.h>

#include "BaseDoc.h"  // FILEPROGRESSPROC
#include "FolderExplorer.h"
#include "MainFrameBase.h"  // CFilePageLink

enum {
  IDC_EDEL_DAILY_TREE = 14000,
  IDC_EDEL_DAILY_LIST = 14001,
  IDC_EDEL_DAILY_SPLITTER = 25005,
};

class CFilePage : public CPropertyPage, public CFilePageLink {
  DECLARE_DYNCREATE(CFilePage)

 public:
  CFilePage();
  ~CFilePage() override;

  // Root and current path: the construction's daily management folder,
  // made (with its parents) when missing.
  void ChkFolder();
  // When opening the page made the folder, asks the module's frame to open
  // its option settings (command 32788, sent).
  void CreateDailyFolder() override;
  void SetOpenPath(CString strPath) override;
  void ExpandPath(CString strPath) { SetOpenPath(strPath); }
  CString GetOpenPath() override { return m_explorer.GetPathName(); }
  int CanDataNew() override;
  // Deletes for good the selected files that a binder took over: only the
  // selected rows whose paths are in registered go; the others stay.
  int DeleteSelectedItems(const CStringArray& registered);
  void StartAllWatch();
  void EndAllWatch();
  afx_msg void OnDataNewFilePage() override;
  afx_msg void OnNewFileDataFilePage() override;
  int HitList() { return m_explorer.HitList(); }
  // The standard folder tree of the program folder's "DailyFolder", copied
  // into the daily management folder (after the question when bAsk).
  void CreateFolderTree(int bAsk);
  // Copies a folder's contents into another, never over existing files;
  // 1, or 0 when a sub-folder failed.
  static int CopyFolder(CString strSrc, CString strDest, int nTotal, int& nCount, FILEPROGRESSPROC pProc,
                        long lUser);
  static int ProgressFunc(long lUser, int nPercent);

  CTreeCtrl m_tree;
  CListCtrl m_list;
  CSplitterControl m_splitter;
  CFolderExplorer m_explorer;
  int m_bFolderCreated = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnFileCopy() { m_explorer.OnFileCopy(); }
  afx_msg void OnFilePaste() { m_explorer.OnFilePaste(); }
  afx_msg void OnFileDelete() { m_explorer.OnFileDelete(); }
  afx_msg void OnFileRename() { m_explorer.OnFileRename(); }
  afx_msg void OnFileAdppend() { m_explorer.OnFileAdppend(); }
  afx_msg void OnFileProperties() { m_explorer.OnFileProperties(); }
  afx_msg void OnFileSelectAll() { m_explorer.OnFileSelectAll(); }
  afx_msg void OnFolderNew() { m_explorer.OnFolderNew(); }
  afx_msg void OnFolderDel() { m_explorer.OnFolderDel(); }
  afx_msg void OnFolderRename() { m_explorer.OnFolderRename(); }
  afx_msg void OnProperties() { m_explorer.OnProperties(); }
  afx_msg void OnCreateFolder() { CreateFolderTree(1); }
  afx_msg void OnViewRedraw();
  afx_msg void OnUpdateSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOneSelected(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
  afx_msg void OnUpdateSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNotRoot(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  void ReSizeCtrl();
  void DoResize(int nDelta);
  void OnRclickList();
  void OnRclickTree();
  void EnablePopup(CMenu* pMenu);
  // The sub-folders of a folder, by name.
  static void GetFolderName(const CString& strFolder, CStringArray& names);
  CProgressBarDlg* m_pProgressDlg = nullptr;
};
