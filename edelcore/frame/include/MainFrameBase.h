// The main window of the document tools: the frame every standard module's
// main window derives from. It holds the tool bar, the status bar and the
// five split windows the views live in, finds the views for each other,
// routes the menu commands to the view with the focus and keeps the window's
// placement and sizes in the profile.
#pragma once

#include <afxwin.h>
#include <afxext.h>
#include <afxtempl.h>

#include <atomic>

#include "widgets/ResizingDialog.h"
#include "widgets/ToolBar24.h"

class CBaseDoc;
class CChangeViewWnd;
class CDrawFallOnList;
class CNoInpList;
class CDataListViewBase;
class CLeftViewBase;
class CNodeOb;
class CUtilityView;
class CAssistView;
struct assist_data;
struct NOINPCHK_DATA;

// What the frame asks of an original-file view of either family: the
// original-file view bases implement it beside their view class.
class COrgFileViewLink {
 public:
  virtual ~COrgFileViewLink() = default;
  // 1 for the view of the newer family (the one without "new from form"),
  // 0 for the older family's.
  virtual int IsOrgFileView16() = 0;
  // The input view of the same data kind.
  virtual CWnd* GetInputWnd() = 0;
  virtual int CanUpMove() = 0;
  virtual int CanDownMove() = 0;
  virtual void UpMoveTop() = 0;
  virtual void UpMove() = 0;
  virtual void DownMove() = 0;
  virtual void DownMoveEnd() = 0;
};

// What the frame and the utility pane ask of the daily management folder
// page. The page class registers itself with CUtilityView::SetFilePageClass.
class CFilePageLink {
 public:
  virtual ~CFilePageLink() = default;
  virtual CString GetOpenPath() = 0;
  virtual void SetOpenPath(CString strPath) = 0;
  virtual void CreateDailyFolder() = 0;
  virtual int CanDataNew() = 0;
  virtual void OnDataNewFilePage() = 0;
  virtual void OnNewFileDataFilePage() = 0;
};

// Messages the frame sends its views (wParam of a query: the address of an
// int answer, preset to 0).
enum : UINT {
  WM_FRAME_CANDELORGFILE = 1128,    // may the selected original files be deleted
  WM_FRAME_ADDFILES = 1130,         // add files to the selected title (FRAME_ADDFILES_DATA*)
  WM_FRAME_DELORGFILE = 1131,       // delete the selected original files
  WM_FRAME_SETLISTVIEW = 1132,      // to an input view: its data list view
  WM_FRAME_SETORGFILEVIEW = 1133,   // to an input view: its original-file view
  WM_FRAME_SETINPUTVIEW = 1134,     // to an original-file view: its input view
  WM_FRAME_CANFILEOPEN = 1143,
  WM_FRAME_CANFILEPROP = 1144,
  WM_FRAME_FILEOPEN = 1145,
  WM_FRAME_FILEPROP = 1146,
  WM_FRAME_NEWFROMTEMPLATE = 1147,  // FRAME_NEWFILE_DATA*
  WM_FRAME_NEWEMPTYFILE = 1148,     // FRAME_NEWFILE_DATA*
  WM_FRAME_FILELISTSET = 1149,
  WM_FRAME_CANFILELISTSET = 1150,
  WM_FRAME_SHOWHISTORYDLG = 1151,
  WM_FRAME_CANSHOWHISTORYDLG = 1156,
  WM_FRAME_CANUPMOVETOP = 1157,
  WM_FRAME_CANUPMOVE = 1158,
  WM_FRAME_CANDOWNMOVE = 1159,
  WM_FRAME_CANDOWNMOVEEND = 1160,
  WM_FRAME_UPMOVETOP = 1161,
  WM_FRAME_UPMOVE = 1162,
  WM_FRAME_DOWNMOVE = 1163,
  WM_FRAME_DOWNMOVEEND = 1164,
};

// Asked of an input view when the frame sets the standard height of the
// input row: the size the view's page needs, MAKELRESULT(width, height),
// 0 when it has none. A registered message, so it meets no fixed number.
inline UINT InputViewSizeMessage() {
  static const UINT message = ::RegisterWindowMessage("EdelInputViewSize");
  return message;
}

// The update hint that starts the views' work once the document is open.
enum { HINT_START_PROCESS = 1330 };

// Message 1130: the chosen paths go in through the path cell; the receiver
// leaves a node list object it made there, which the frame deletes.
struct FRAME_ADDFILES_DATA {
  void** ppPaths;
  int (*pfnProgress)(long, int);
  class CMainFrameBase* pFrame;
};

// Messages 1147 and 1148: the new file's name, and the template's path in
// (1147) / the created file's path out.
struct FRAME_NEWFILE_DATA {
  char szFileName[256];
  char szPathName[256];
};

// The frame's status bar: at idle time it also asks the frame for the texts
// of its data panes.
class CFrameStatusBar : public CStatusBar {
 public:
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
};

class CMainFrameBase : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrameBase)

 public:
  CMainFrameBase();
  ~CMainFrameBase() override;

  // The current thread's main window when it is a document frame, else null.
  static CMainFrameBase* GetThreadMainFrame();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Destroys the frame with its views; the settings they write on the way
  // are committed together.
  BOOL DestroyWindow() override;
  // The texts of the standard and data source panes of the status bar,
  // from their update handlers.
  void UpdateStatusPanes();

  // ---- The operations a module frame replaces, in this order -----------------
  virtual int CanDataNew();
  virtual int CanNewFileData();
  virtual void AddFileNew(CString strFileName, int nRun);
  virtual void AddNewFile();
  virtual int CanFilelistSet();
  virtual int EnableDrawFileCheck();
  virtual CString GetFileAddDlgOpenPath();
  virtual void FilelistSet();
  virtual void GetCurDsn(char* pszDsn);
  virtual long GetServerName(CString& strName);
  virtual void RunApli(CString strPath);
  virtual void StartProcess();
  virtual CWnd* SwitchView(CString strDataName, CNodeOb* pNode);

  // ---- Split layout and views ----------------------------------------------------
  // Builds the five split windows; called from the module frame's
  // OnCreateClient before any view is added. 0 for a null argument.
  int CreateSplitterWnd(CRuntimeClass* pLeftViewClass, CCreateContext* pContext);
  // Adds one data kind's list, input and original-file views under one
  // view number.
  int AddDataView(CString strDataName, CRuntimeClass* pListClass, CRuntimeClass* pInputClass,
                  CRuntimeClass* pOrgFileClass, CCreateContext* pContext);
  // The binder tree view; the view registers itself when it is created.
  virtual CLeftViewBase* GetLeftViewBase();
  void SetLeftViewBase(CLeftViewBase* pView) { m_pLeftViewBase = pView; }
  // The active document as a data tree document, null when there is none
  // or it is of another class.
  CBaseDoc* GetDoc();
  CUtilityView* GetUtilityView();
  CAssistView* GetAssistView();
  CDataListViewBase* GetDataListView(CString strDataName);
  CDataListViewBase* GetDataListViewFromNum(int nNum);
  CView* GetInputView(CString strDataName);
  CView* GetOrgFileView(CString strDataName);
  CDataListViewBase* GetShowDataListView();
  CView* GetShowInputView();
  CView* GetShowOrgFileView();
  // The view number of a data kind (0, the empty views, when unknown).
  int GetViewNum(CString strDataName);
  CChangeViewWnd* GetBaseWnd() { return m_pBaseWnd; }
  CChangeViewWnd* GetMainWnd() { return m_pMainWnd; }
  CChangeViewWnd* GetLeftWnd() { return m_pLeftWnd; }
  CChangeViewWnd* GetRightWnd() { return m_pRightWnd; }
  CChangeViewWnd* GetBottomWnd() { return m_pBottomWnd; }

  // ---- Placement, heights and status -------------------------------------------
  // Places the frame: its standard rectangle (at most 1024 x 738, centred
  // in the work area) when the document asks for it or nothing is stored,
  // else the stored placement's normal rectangle. The show command: 3 when
  // the stored placement was maximised, else 1.
  int RestoreWindow();
  // Stores the frame's placement in the profile ("Placement").
  void SaveWindowSize();
  // The standard rectangle on this screen.
  static CRect DefaultWindowRect();
  // A stored normal rectangle made fit for this desktop: kept where it lies
  // wholly in a screen's work area; otherwise shrunk to that work area and
  // moved into it, or, when it shows on no screen at all, placed at the
  // standard place. A rectangle without area gives the standard one.
  static CRect FitWindowRect(const CRect& rcStored);
  // The heights of a data kind's list row and input row.
  int SetViewHeight(CString strDataName);
  int SaveViewHeight(CString strDataName);
  // The standard input row height that shows the kind's whole page.
  int FittingInputHeight(const CString& strDataName, int nList, int nInput);
  // Pane 0 of the status bar; null shows the idle text.
  void StatusBarMessage(const char* pszText);
  // Back to the idle text when the pane says it is reading.
  void EraseStatusMessage();
  CStatusBar& GetStatusBar() { return m_wndStatusBar; }
  CToolBarWT& GetToolBar() { return m_wndToolBar; }
  // Large tool bar with captions (1) or small (0).
  void ChangeToolBar(int bWithText);
  int GetToolBarWithText() const { return m_bToolBarWithText; }

  // ---- Progress ------------------------------------------------------------------------
  int StartProgressDlg(CString strCaption);
  void EndProgressDlg();
  void ProgressUp(int nPos);
  CDialog* GetProgressDlg() { return m_pProgressDlg; }
  // The callback long document operations step: advances the frame's
  // progress dialog and serves one waiting message. Always -1.
  static int ProgressFunction(long lFrame, int nPos);

  // ---- Menus ----------------------------------------------------------------------------
  // The owner-drawn main menu with the command images of the icon strip;
  // the caller owns the returned menu.
  HMENU NewMenu(int nIconStrip, int nMenuId);
  static void DrawBitmap(CDC* pDC, CBitmap* pBitmap, CRect rc, int bCentre);

  // ---- Files and help --------------------------------------------------------------------
  void ShowFileProp(CString strPath);
  void ExecViewer(CString strPath);
  void HelpOpen();
  // Lets the user choose files to add; the folder comes back as the folder
  // of the chosen files. The number of paths.
  int GetAddPathNameAry(CString strTitle, CString& strFolder, CStringArray* pPaths);
  void SaveAddPath(CString strFolder);
  void AddFileFromTemplate(CString strFileName, CString strTemplatePath, int nRun);
  void DelFile();
  void SelectTreeItem(NOINPCHK_DATA* pData);
  // The text ExecViewer shows for a failed open's result.
  static CString ExecErrorText(INT_PTR nResult, const CString& strPath);

  // ---- History and candidate dialog ------------------------------------------------
  // The library of the attribute pages provides the dialog of message 0x470.
  typedef INT_PTR (*ASSISTDLGPROC)(assist_data*, CWnd*);
  static void SetAssistDlgProc(ASSISTDLGPROC pfn);

  // Whether the frame's edges snap to the screen's: the photo program's
  // option "WINDOWSNAP"; 1 when it is missing or unreadable.
  static int GetWindowSnapFlg();
  int m_nSnapFlg = 1;

  // 1 while a file page, the forms dialog or a shell file operation changes
  // a file list or tree; the list timers load nothing meanwhile. Set and
  // read from more than one thread.
  std::atomic<int> m_nBusy{0};
  void SetBusy(int nBusy) { m_nBusy.store(nBusy); }
  int IsBusy() const { return m_nBusy.load(); }

 public:
  // What the input controls tell the frame: an edit, a combo box or a date
  // control changed its element of the data tree; open the history dialog;
  // show an explanation.
  enum {
    WM_OPEN_ASSIST_DLG = 0x470,
    WM_EDIT_MODIFIED = 0x481,
    WM_COMBO_MODIFIED = 0x482,
    WM_DATE_MODIFIED = 0x483,
    WM_ACTIVE_EXPLAIN = 0x48D,
    WM_SHOW_EXPLAIN = 0x48E,
    // Posted by the program started on the input check: the check runs as
    // its command runs it and the first finding is shown, as a
    // double-click on its line shows it.
    WM_START_INPUTCHECK = 0x490,
  };

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg LRESULT OnDocModified(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenAssistDlg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnActiveExplain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowExplain(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartInputCheck(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnUpdateStandard(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDataSource(CCmdUI* pCmdUI);
  afx_msg void OnViewMenustyleNormal();
  afx_msg void OnViewMenustyleXp();
  void DrawDataSourcePane();

  // Commands (the command table).
  afx_msg void OnDelHyodai();
  afx_msg void OnUpdateDelHyodai(CCmdUI* pCmdUI);
  afx_msg void OnAddFile();
  afx_msg void OnUpdateAddFile(CCmdUI* pCmdUI);
  afx_msg void OnDelFile();
  afx_msg void OnUpdateDelFile(CCmdUI* pCmdUI);
  afx_msg void OnOpenExplorer();
  afx_msg void OnDrawFileCheck();
  afx_msg void OnUpdateDrawFileCheck(CCmdUI* pCmdUI);
  afx_msg void OnNoinputCheck();
  afx_msg void OnUpdateNoinputCheck(CCmdUI* pCmdUI);
  afx_msg void OnDlvfileProp();
  afx_msg void OnOpenFile();
  afx_msg void OnUpdateOpenFile(CCmdUI* pCmdUI);
  afx_msg void OnProFile();
  afx_msg void OnUpdateProFile(CCmdUI* pCmdUI);
  afx_msg void OnUpdateOutputCsv(CCmdUI* pCmdUI);
  afx_msg void OnSkelmar();
  afx_msg void OnFilelistSet();
  afx_msg void OnUpdateFilelistSet(CCmdUI* pCmdUI);
  afx_msg void OnDataNew();
  afx_msg void OnUpdateDataNew(CCmdUI* pCmdUI);
  afx_msg void OnNewFileData();
  afx_msg void OnUpdateNewFileData(CCmdUI* pCmdUI);
  afx_msg void OnBottomWnd();
  afx_msg void OnUpdateBottomWnd(CCmdUI* pCmdUI);
  afx_msg void OnUpMoveTop();
  afx_msg void OnUpdateUpMoveTop(CCmdUI* pCmdUI);
  afx_msg void OnUpMove();
  afx_msg void OnUpdateUpMove(CCmdUI* pCmdUI);
  afx_msg void OnDownMove();
  afx_msg void OnUpdateDownMove(CCmdUI* pCmdUI);
  afx_msg void OnDownMoveEnd();
  afx_msg void OnUpdateDownMoveEnd(CCmdUI* pCmdUI);
  afx_msg void OnToolBarWithText();
  afx_msg void OnUpdateToolBarWithText(CCmdUI* pCmdUI);
  afx_msg void OnShowHistoryDlg();
  afx_msg void OnUpdateShowHistoryDlg(CCmdUI* pCmdUI);
  afx_msg void OnManual();
  afx_msg void OnDataExport();
  afx_msg void OnUpdateDataExport(CCmdUI* pCmdUI);
  afx_msg void OnDataImport();
  afx_msg void OnUpdateDataImport(CCmdUI* pCmdUI);
  afx_msg void OnSelectAll();
  afx_msg void OnUpdateSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnHtmlHelp();
  afx_msg void OnCorrectDlv();
  afx_msg void OnUpdateCorrectDlv(CCmdUI* pCmdUI);
  afx_msg void OnAddFolder();
  afx_msg void OnUpdateAddFolder(CCmdUI* pCmdUI);
  afx_msg void OnDelFolder();
  afx_msg void OnUpdateDelFolder(CCmdUI* pCmdUI);
  afx_msg void OnEditFolderInfo();
  afx_msg void OnUpdateEditFolderInfo(CCmdUI* pCmdUI);
  afx_msg void OnCreatePrgFolder();
  afx_msg void OnUpdateCreatePrgFolder(CCmdUI* pCmdUI);
  afx_msg void OnCreateChkFolder();
  afx_msg void OnUpdateCreateChkFolder(CCmdUI* pCmdUI);
  afx_msg void OnCreateHarboFolder();
  afx_msg void OnUpdateCreateHarboFolder(CCmdUI* pCmdUI);
  afx_msg void OnVantrel();

  // Helpers of the command table.
  int IsReadOnly();
  // The active view as an original-file view, null for any other.
  COrgFileViewLink* GetActiveOrgFileView();
  // A query message to a view: its answer, 0 without a view.
  static int AskView(CWnd* pView, UINT nMsg);
  int UtilityPaneDataNew();
  // Steps whose dialogs and tree operations the modules' classes supply:
  // a data list's new record (its path, empty when none was made), files
  // added to a file list, the file properties, the forms dialog and the
  // import dialog.
  virtual CString CreateTreeFile(CString strFileName, CString strTemplatePath);
  virtual void AddTreeFiles(CStringArray* pPaths);
  virtual void ShowFileProperties(CString strPath);
  virtual void DataNewFromForms();
  virtual void DataImport();
  void OpenHomePage(const char* pszEntry, const char* pszDefault);

  CChangeViewWnd* m_pBaseWnd = nullptr;
  CChangeViewWnd* m_pBottomWnd = nullptr;
  CChangeViewWnd* m_pLeftWnd = nullptr;
  CChangeViewWnd* m_pRightWnd = nullptr;
  CChangeViewWnd* m_pMainWnd = nullptr;
  CLeftViewBase* m_pLeftViewBase;
  CMap<CString, LPCSTR, int, int> m_mapViewIndex;
  CDialog* m_pProgressDlg = nullptr;
  edelcore::CWndSnap m_wndSnap;
  CMenu* m_pMenu = nullptr;  // the owner-drawn main menu
  int m_bToolBarWithText = 1;
  CFrameStatusBar m_wndStatusBar;
  CToolBarWT m_wndToolBar;
  CBitmap m_bmpLocal;
  CBitmap m_bmpServer;
  // The data source pane's picture: a picture window over the pane.
  CStatic m_wndSourceBitmap;
  // The data source's server name as the status bar shows it. Asking the
  // module reads the data source files; the idle update asks often, so the
  // answer is kept for a few seconds.
  const CString& PaneServerName();
  CString m_strPaneServer;
  DWORD m_dwPaneServerTick = 0;
  bool m_bPaneServerRead = false;
  // The blanks before the server name, measured once for the bar's font.
  CString m_strPaneBlanks;
  // The utility row was shown by a check command and is hidden again when
  // the check finds nothing.
  int m_bShownByCheck = 0;
  // What the check pages show until the next check.
  CDrawFallOnList* m_pFallOnLists[5] = {};
  CNoInpList* m_pNoInpList = nullptr;

  DECLARE_MESSAGE_MAP()
};
