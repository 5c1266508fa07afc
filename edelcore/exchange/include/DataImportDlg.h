// The modal dialog "データの取り込み": the user chooses a binder's delivered
// XML file (or a SPEC folder for the specifications binder); a worker reads
// and checks it, the importable items are listed with check boxes, and
// 取り込み hands the checked ones to the document's DataImport in a second
// worker. While a worker runs the frame is marked busy; questions and
// messages show on the GUI thread and control updates are posted there.
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <atomic>
#include <memory>
#include <vector>

#include <DialogHeader.h>
#include <widgets/ResizingDialog.h>

class CBaseDoc;
class CNodeOb;
class CMainFrameBase;
namespace exchange {
class LogFeed;
}

// Controls of the import template besides those it shares with the output
// dialog (browse 25163, group 25199, title 25198).
enum {
  IDC_EDEL_IMPORT_LABEL = 25206,
  IDC_EDEL_IMPORT_SOURCE = 25207,
  IDC_EDEL_IMPORT_LIST = 25208,
  IDC_EDEL_IMPORT_MESSAGE = 25209,
  IDC_EDEL_IMPORT_PROGRESS = 25210,
};

// Posted by the import worker to its dialog when the import has ended.
#define WM_EDEL_IMPORT_FINISHED (WM_USER + 143)

class CDataImportDlg : public edelcore::CSizingDlg {
 public:
  // The binder node chosen in the tree and the parent window.
  CDataImportDlg(CNodeOb* pBinder, CWnd* pParent = nullptr);
  ~CDataImportDlg() override;

  // The progress callback handed to the document: as the output dialog's,
  // and a call with a non-zero flag counts one imported file.
  static int ImportProgressCallback(long lUser, CString strDataName, CString strText, int nPos, int nTotal,
                                    int nFlag);

  // A delivered binder XML's tree holds, beside its records, what the
  // binder's DTD (named by its DOCTYPE, beside the file) places around them:
  // the binder's basic, software and common information and the makers'
  // tags. They are the delivery's and not items to import; they are taken
  // out of the tree before it is checked and listed. The number taken out.
  static int SetAsideHeader(CNodeOb* pTree, const CString& strXmlPath);
  // How many of the items are already records of the binder, item for item.
  static int CountAlreadyImported(CNodeOb* pBinder, const std::vector<CNodeOb*>& items);

  // The file chosen in the import dialog whose address the document's
  // checks were handed as their user value: the documents read the files
  // beside it (the ledgers beside a ledger binder's XML). False, and
  // strPath left as it is, when lUser is no import dialog that still lives.
  // Safe from the dialog's worker thread; never depends on which window is
  // active.
  static bool ChosenFileOf(long lUser, CString& strPath);

  void AppendLog(LPCTSTR lpszFormat, ...);
  void StepProgressTo(int n);
  // Whether a load or import worker is running.
  BOOL IsRunning() const { return m_pWorker != nullptr; }

  CEdit m_editSource;
  CEdit m_editMessage;
  CProgressCtrl m_ctrlProgress;
  CListCtrl m_ctrlList;
  CStatic m_staticTitle;
  CFont m_fontTitle;
  CDialogHeader m_header;
  CString m_strDataName;
  CString m_strEleName;
  CBaseDoc* m_pDoc;
  CString m_strTitleDetail;  // the binder's XML file name
  std::atomic<int> m_nFileCount{0};
  CString m_strSourcePath;
  CNodeOb* m_pLoadTree = nullptr;  // the tree read, or the SPEC listing; owned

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
  afx_msg LRESULT OnImportFinished(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void BrowseSpecFolder();
  void Layout();
  void EnableCtrl(UINT nID, BOOL bEnable);
  void StartWorker(AFX_THREADPROC pfn);
  void JoinWorker();
  static UINT LoadAndCheck(LPVOID pParam);
  static UINT RunImport(LPVOID pParam);
  // The load chain's steps after the read; FALSE stops it.
  BOOL CheckLoaded();
  void ShowLoaded();
  void ClearSource();
  // A message box from either thread, after the lines queued before it.
  int Ask(LPCTSTR lpszText, UINT nType);

  CMainFrameBase* m_pFrame;
  CWinThread* m_pWorker = nullptr;
  CNodeOb* m_pBinder;
  CString m_strRunFolder;           // the folder the running import reads
  std::vector<CNodeOb*> m_runItems;  // the checked items of the running import
  // The workers' lines, bar moves and control changes, shown in order.
  std::unique_ptr<exchange::LogFeed> m_pFeed;
};
