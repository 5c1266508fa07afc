// The modal dialog "データの出力": the user picks the items of the binder
// selected in the tree view and the folder to export them to. Three checks
// run on the GUI thread (folder, drawing file names, required input); the
// document's DataExport then runs in a worker thread while the frame is
// marked busy, and the log and the bar follow every step.
#pragma once

#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>

#include <memory>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>

class CBaseDoc;
class CLeftViewBase;
class CNodeOb;
class CMainFrameBase;
namespace exchange {
class LogFeed;
}

class CDataExportDlg : public edelcore::CSizingDlg {
 public:
  // Exports one data kind whole into strFolder: built in a folder beside it
  // and put in its place in one step, so that the folder holds the earlier
  // export or the new one, never part of one. What killed runs left beside
  // the folder goes first. The module's result, 0 when the swap failed.
  static int ExportWhole(CBaseDoc* pDoc, const CString& strDataName, const CString& strFolder, CDWordArray& items,
                         int (*pProc)(long, CString, CString, int, int, int), long lUser);

  // The binder tree view and the parent window; with no view, or nothing
  // selected in it, the names are empty and the node null.
  CDataExportDlg(CLeftViewBase* pView, CWnd* pParent = nullptr);
  ~CDataExportDlg() override;

  // The progress callback of the document's exchange operations; the user
  // value is the dialog. Always -1.
  static int ExchangeProgressCallback(long lUser, CString strDataName, CString strText, int nPos, int nTotal,
                                      int nFlag);

  // The checks and the log; each check TRUE when the run may go on. The
  // texts are checked first, before the output folder is touched.
  BOOL CheckTexts();
  BOOL CheckOutputFolder();
  BOOL CheckFileNames();
  BOOL CheckInput();
  void AppendLog(LPCTSTR lpszFormat, ...);
  void StepProgressTo(int n);
  // Whether a DataExport worker is running.
  BOOL IsRunning() const { return m_pWorker != nullptr; }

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
  CString m_strExportPath;   // the output folder, "<destination>\<DATA NAME>"
  CString m_strTitleDetail;  // the binder's XML file name
  CNodeOb* m_pSelNode;
  CBaseDoc* m_pDoc;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnBrowse();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT pRect);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnPostedUi(WPARAM, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void EnableRunControls(BOOL bEnable);
  void Layout();
  // The item references of the checked rows, in row order.
  void CheckedItems(CDWordArray& items);
  static UINT RunExport(LPVOID pParam);
  void OnExportDone(int nResult);

  CMainFrameBase* m_pFrame;
  CWinThread* m_pWorker = nullptr;
  CDWordArray m_runItems;  // the checked items of the running export
  std::unique_ptr<exchange::LogFeed> m_pFeed;  // the worker's lines and bar moves
};
