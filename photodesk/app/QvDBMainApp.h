// The application object of the photo management program: start-up checks,
// the database system object, the single document template, constructions
// opened, created and deleted, the idle refresh of the box trees, the network
// message timers and the photo task queue.
#pragma once
#include <afxwin.h>
#include <afxtempl.h>

#include <BCMenu.h>
#include <LanchChk.h>
#include <ConnectTool.h>

class CDBSystem;
class CConstruction;
class CQvDBMainDoc;
class CChangeNotice;
class CPicTask;
class CTreeCtrl;
class CDib;
class CMainFrame;

// The one database system object of the process (null while none exists).
extern CDBSystem* g_pDBSystem;

// Twips per screen pixel and the scroll bar sizes, computed once at start.
extern int g_nTwipsPerPixelX;
extern int g_nTwipsPerPixelY;
extern int g_nVScrollWidth;
extern int g_nHScrollHeight;

// The saved main window placement handed to the frame (MAIN/PHOTO "Place").
struct SavedPlacement {
  WINDOWPLACEMENT place;
  int bValid;
  DWORD dwSlideBar;
  DWORD dwSlideBar2;
};
extern SavedPlacement g_savedPlacement;

// Set to 0 while files are registered; the unsorted box tree skips its move
// checks on selection changes meanwhile.
extern int g_bSelChangeCheck;
// 0 while a photo task runs (from its start to its end), 1 otherwise.
extern int g_bTaskIdle;
// The input histories of the photo fields (MAIN/HISTORY).
class CFieldHistory;
extern CFieldHistory g_fieldHistory;

// Registry paths (HKEY_CURRENT_USER, "/"-separated as CXRegKey takes them).
#define PD_REG_ROOT "Software/Zelk Arden Inc./NxOstrel"
#define PD_REG_OPTIONS PD_REG_ROOT "/MAIN/OPTIONS"
#define PD_REG_HISTORY PD_REG_ROOT "/MAIN/HISTORY"
#define PD_REG_INIT PD_REG_ROOT "/MAIN/INIT"
#define PD_REG_PHOTO PD_REG_ROOT "/MAIN/PHOTO"

// Timers of the main frame, forwarded to the application.
#define PD_TIMER_TASK 101
#define PD_TIMER_USERMSG 103
#define PD_TIMER_RELOAD 104
#define PD_TIMER_UNSORTED 105
// The database link checked while the program starts, before the message
// poll (103) runs: the dialogs of the start are not left on a lost link.
#define PD_TIMER_LINK 106

// Window messages between photo management windows and to the frame.
#define WM_PD_CHANGENOTICE 1025
#define WM_PD_RELOADCONS 1027
#define WM_PD_RELOADUNSORTED 1029

class CQvCommandLineInfo : public CCommandLineInfo {
 public:
  CQvCommandLineInfo();
  void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override;
  int m_nEnt;   // "e:" business number
  int m_nCon;   // "c:" construction number
  int m_bD;     // "d": accepted, no effect
  int m_bN;     // "n": open no construction
};

// The joined-photo tool of the image library reads its request from the
// application object and reports to the main window.
class CQvDBMainApp : public CWinApp, public CConnectHost {
 public:
  CQvDBMainApp();
  ~CQvDBMainApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnIdle(LONG lCount) override;

  static CQvDBMainApp* Get();  // the application object of the process
  CQvDBMainDoc* GetMainDoc();
  CConstruction* GetOpenConstruction();
  CMainFrame* GetMainFrame();
  void OpenConstruction(int nEnt, int nCon);
  void OpenLastConstruction();
  void CheckForUpdate();

  // ---- Network user messages and change notices ------------------------------
  void OnUserMessageTimer();
  void OnLinkTimer();
  int OnReloadTimer();
  int OnUnsortedReloadTimer();
  void RemoveQueuedMessages(int nKind);
  CWnd* FindOpenDialog();
  void SendChangeNotice(CChangeNotice& notice);
  void OnChangeNotice(const void* pBlock, DWORD dwSize);
  // The owner of the message boxes of the network messages, and closing an
  // open dialog (or the tool program's window) by force.
  CWnd* GetMessageOwner(BOOL* pbToolWindow = nullptr);
  int ShowNetMessage(LPCTSTR lpszText, UINT nType);
  void CloseOpenDialog();

  // ---- Captions and access marks on idle ---------------------------------------
  void RefreshCabCaptions(CTreeCtrl* pTree, CConstruction* pCon);
  void UpdateAccessMarks(CTreeCtrl* pTree, CConstruction* pCon, int bMainTree);
  void RefreshChangedCaptions(CTreeCtrl* pTree, CConstruction* pCon);

  // ---- Photo task queue and context menus --------------------------------------
  void AddTask(CPicTask* pTask);
  void RemoveTask(CPicTask* pTask);
  void OnTaskTimer();
  void CancelAllTasks();
  int GetTaskCount() const { return (int)m_aryTasks.GetSize(); }
  // The chosen command goes to the main window unless bSend is FALSE (the
  // caller sends it after restoring what it changed for the menu).
  UINT TrackContextMenu(int nPopup, int x, int y, CWnd* pWnd, BOOL bSend = TRUE);

  // Timer hook of the frame: dispatches the timers above.
  BOOL OnFrameTimer(UINT_PTR nIDEvent);

  // ---- State ---------------------------------------------------------------------
  int m_bStarted;  // InitInstance finished; long operations clear it meanwhile

  CArray<CPicTask*, CPicTask*> m_aryTasks;  // not owned
  int m_nTaskIndex;
  int m_bCancelAllTasks;
  int m_bInTaskStep;

  // Change notices and queued messages.
  int m_nNoticeCab;        // box of the last box-change notice
  CString m_strNoticeText; // its text
  CString m_strNoticeFrom; // its sender
  CString m_strUnsortedUser;  // the user named by the last 0x100000 notice
  int m_bDeferredNotice;   // a notice arrived while a dialog was open
  int m_bReloadPending;    // a reload of the current box waits for timer 104
  int m_nReloadTime;       // RELOADTIME in seconds

  char m_szStartFolder[512];

  BCMenu m_menuMain;      // 206: ordinary boxes
  BCMenu m_menuUnsorted;  // 207: unsorted boxes

  CLanchChk m_lanchChk;   // "PhotoDesk", held until the destructor
  CLanchChk m_utilChk;    // "NXUTL", released right after the test

  // The join request read and written by the joined-photo tool.
  CWnd* m_pJoinFrame;
  int m_nJoinState;       // -1 starting, 1 open, 0 failed or ended
  int m_nJoinCab;
  CString m_strJoinFile1;
  CString m_strJoinFile2;
  CString m_strJoinTitle;

  // Test seams: the splash is skipped and message boxes go through the
  // framework's hook in either case.
  static int s_bNoSplash;

 protected:
  afx_msg void OnAppAbout();
  afx_msg void OnFileNewCons();
  afx_msg void OnUpdateFileNewCons(CCmdUI* pCmdUI);
  afx_msg void OnFileConsList();
  afx_msg void OnFileDelete();
  afx_msg void OnUpdateFileDelete(CCmdUI* pCmdUI);
  afx_msg void OnDataSource();
  afx_msg void OnUpdateDataSource(CCmdUI* pCmdUI);
  afx_msg void OnIgnored();
  DECLARE_MESSAGE_MAP()

 public:
  // Start-up pieces, callable from tests.
  int CheckSingleInstance();  // 1 may start
  int CreateDBSystem(int nUseStoredLogin);
  void PushOptions();
  BOOL ReadSavedPlacement();
  bool ActivateRunningInstance();  // false when no window of it is found

 private:
  int ShowQueuedMessage();
  void ConsumeNotice();
  int HandleEditRightRequest();
  int HandleEditRightAnswer();
  void StartFrameTimer(UINT nID, UINT nElapse);
  void StopFrameTimer(UINT nID);
};

CQvDBMainApp* QvApp();

// Window placement in twips of the parent's client area; a negative
// coordinate counts from the right or bottom edge.
void MoveWndTwips(CWnd* pWnd, int left, int top, int right, int bottom);
// Moves or sizes a dialog control: mode 0 size, 1 position, 2 width and down.
void MoveDlgItem(CWnd* pDlg, UINT nID, int dx, int dy, int mode);
BOOL IsClipboardImage();
BOOL GetClipboardImage(CDib* pDib);
// The size a metafile picture from the clipboard is drawn at on a desktop of
// that size (hdc tells the display's resolution).
CSize MetaPictSize(const METAFILEPICT& mfp, CSize desktop, HDC hdc);
// Activity flags of a client's user-table row, each change one statement:
// set only when clear (TRUE when this call set them), cleared, or an answer
// (flag, message and sender) written into another client's row.
BOOL SetUserFlagIfClear(LPCTSTR lpszID, int nBits);
void ClearUserFlagBits(LPCTSTR lpszID, int nBits);
void SetUserAnswer(LPCTSTR lpszID, int nBits, LPCTSTR lpszMess, LPCTSTR lpszFrom);
// The background colour of a tree control.
COLORREF GetTreeBkColor(CTreeCtrl& tree);
