// The main frame of the photo management program: the window "PhotoDesk"
// with its splitters (unsorted boxes over the photo box tree, the photo view
// to their right), three tool bars, the status panes, its placement, the
// change-notice blocks, and the messages other windows and programs send it.
#pragma once
#include <BCMenu.h>
#include <afxwin.h>
#include <afxext.h>
#include <afxcmn.h>

#include <Twain.h>
#include <widgets/ToolBar24.h>
#include <widgets/ResizingDialog.h>

#include "ChangeMappings.h"

class CQvDBMainDoc;
class CQvDBMainView;
class CLeftView;
class CExtView;
class CChangeNotice;

// Messages to the photo management window.
#define WM_PDF_CHANGENOTICE 1025
#define WM_PDF_RELOADCAB 1026
#define WM_PDF_REOPENCONS 1027
#define WM_PDF_LINKFAILED 1028
#define WM_PDF_RELOADUNSORTED 1029
#define WM_PDF_NOTIFYUSERS 1030
#define WM_PDF_JUMPTOPIC 1032
#define WM_PDF_RELOADTHUMBS 1034
#define WM_PDF_ALBUMFLAGS 1124
#define WM_PDF_CLOSECONS 1234
#define WM_PDF_OPENCONSNO 6024

// The network bar: the label and the combo of users with unsorted photos.
class CNetworkBar : public CToolBarWT {
 public:
  CNetworkBar();
  // Fills the user combo ("(ﾛｸﾞｲﾝ ﾕｰｻﾞ)" first) and places it on the bar.
  void FillUserList(BOOL bPlace = TRUE);
  CString GetSelectedUser();
  int GetSelectedIndex();
  CComboBox m_combo;
  CStatic m_label;
  int m_nLastIndex = 0;

 protected:
  int m_cxChar = 7, m_cyChar = 12;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDropDownUser();
  afx_msg void OnCloseUpUser();
  DECLARE_MESSAGE_MAP()
};

// The frame's status bar: its panes take their texts from the frame's
// update handlers on every idle pass, as the tool bars take their states.
class CPhotoStatusBar : public CStatusBar {
public:
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
};

class CMainFrame : public CFrameWnd, public CTwain {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Network bar: index of the user whose unsorted boxes are shown (0 = the
  // logged-in user), that entry's text, and refilling the list.
  int GetNetUserIndex();
  CString GetNetUserName();
  void RefillNetUsers();
  // This frame's own change-notice block, created once when the window is
  // created; the handles of every block are closed when it is destroyed.
  BOOL CreateChangeMapping();
  void CloseChangeMappings();
  // The change-notice block of the frame owning hOwner (this frame's own is
  // writable); null when it cannot be mapped.
  void* GetChangeView(HWND hOwner);
  // Sends a message to every top-level window of this frame's class.
  int BroadcastToFrames(UINT message, WPARAM wParam, LPARAM lParam);
  // Writes the notice into this frame's block and announces it to every
  // frame, in blocks of at most 510 items.
  BOOL PublishChangeNotice(const CChangeNotice& notice);
  // The idle text of the status bar, and the context-menu tracking mark.
  void SetIdleStatusText();
  void SetTrackingContextMenu(BOOL bTracking);

  // The frame's menu with the tool bars' images on the items of their
  // commands (the same menu, which the frame keeps the images for).
  HMENU BuildMenuWithIcons(HMENU hMenu);
  void ApplyToolText(BOOL bLarge);
  void ShowBar(CControlBar* pBar, BOOL bShow);
  BOOL IsBarVisible(CControlBar* pBar);
  static LPCTSTR GetShellExecuteErrorText(INT_PTR result);
  // Opens the program's help page in the folder (with its trailing separator).
  static BOOL OpenHelpPage(HWND owner, const CString& folder);
  // Closes every open photo information sheet of the program at once: each
  // writes what was typed and lets go of its photos before it returns.
  static void ClosePicPropSheets();

  CQvDBMainDoc* GetMainDoc();
  CQvDBMainView* GetPhotoView();
  CLeftView* GetBoxTree();
  CExtView* GetUnsortedTree();

  BCMenu m_menu;  // the frame's menu with the tool bars' images
  CPhotoStatusBar m_wndStatusBar;
  CProgressCtrl m_progress;
  CToolBarWT m_wndToolBar;
  CToolBarWT m_wndImageBar;
  CNetworkBar m_wndNetworkBar;
  CSplitterWnd m_wndSplitter;
  CSplitterWnd m_wndSplitter2;
  CChangeMappings m_changeMaps;

  int m_nSavedPaneID = 0;
  UINT m_nSavedPaneStyle = 0;
  int m_nSavedPaneWidth = -1;
  int m_bMenuBrowsing = 0;
  int m_bPreview = 0;
  int m_bForcedExit = 0;
  int m_bAlbumLayout = 0;
  HTREEITEM m_hDragItem = nullptr;  // item under the cursor when timer 201 started
  CWnd* m_pDragTree = nullptr;      // its tree control
  DWORD m_dwLastCountTick = 0;
  int m_bCountPending = 0;    // timer 202 runs for a skipped count
  int m_nLastPhotoCount = 0;  // the construction's photos at the last count
  CString m_strServerName;
  int m_bServerNameRead = 0;
  CBitmap m_bmpServer;
  HICON m_hServerIcon = nullptr;  // the bitmap as the server pane's icon
  int m_bServerIconShown = 0;

  // The result of the joined-photo tool, stored as a photo of the box on
  // command 100: the picture name (the fallback when it is empty) and a
  // packed DIB that the frame takes over.
  void SetJoinResult(int nCab, LPCTSTR name, LPCTSTR fallback, HGLOBAL hDib);
  int m_nJoinCab = 0;
  CString m_strJoinName, m_strJoinFallback;
  HGLOBAL m_hJoinDib = nullptr;

  int m_bEdgeScrollPending = 0;   // timer 200 is running for a tree edge
  // Something is dragged over a tree pane at point (the tree's client
  // coordinates): near a side edge timer 200 scrolls the pane, and a closed
  // box held under the cursor opens after timer 201. The item under the point.
  HTREEITEM TrackDragOverTree(CTreeCtrl& tree, CPoint point);
  int m_bWaitingForDocDesk = 0;   // the document program was started and not yet returned
  int m_nPendingConstruction = 0; // construction number of message 6024
  edelcore::CWndSnap m_snap;

  // The scanner source manager, loaded and opened the first time a menu
  // opens or a scanner command runs (a message when it cannot be opened).
  void OpenScannerManager();
  int m_bScannerManagerTried = 0;

  // Twain notifications.
  void CloseDsRequest() override;
  void DibReceived(HGLOBAL hDib) override;
  void TwainError(TW_ERR e) override;

  // The last shell error text and the album program's path, for tests.
  static CString s_strAlbumProgram;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void ApplyPlacement(const WINDOWPLACEMENT& wp);
  static CString WriteTempBitmap(const BITMAPINFO* bits, SIZE_T size);
  void StorePlacement(WINDOWPLACEMENT& wp);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg LRESULT OnMenuSelectMsg(WPARAM wParam, LPARAM lParam);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);

  afx_msg LRESULT OnChangeNotice(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReloadCab(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReopenCons(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLinkFailed(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReloadUnsorted(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNotifyUsers(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnJumpToPicture(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnReloadThumbs(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAlbumFlags(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseCons(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOpenConsNo(WPARAM wParam, LPARAM lParam);

  afx_msg void OnPicInfo();
  afx_msg void OnUpdatePicInfo(CCmdUI* pCmdUI);
  afx_msg void OnPicDelete();
  afx_msg void OnUpdatePicDelete(CCmdUI* pCmdUI);
  afx_msg void OnAlbum();
  afx_msg void OnUpdateAlbum(CCmdUI* pCmdUI);
  afx_msg void OnTwainAcquire();
  afx_msg void OnUpdateTwainAcquire(CCmdUI* pCmdUI);
  afx_msg void OnTwainSelect();
  afx_msg void OnUpdateTwainSelect(CCmdUI* pCmdUI);
  afx_msg void OnJoinResult();
  afx_msg void OnDocDeskReturn();
  afx_msg void OnAlbumEnded();
  afx_msg void OnToggleToolBar();
  afx_msg void OnUpdateToolBar(CCmdUI* pCmdUI);
  afx_msg void OnToggleImageBar();
  afx_msg void OnUpdateImageBar(CCmdUI* pCmdUI);
  afx_msg void OnToggleNetworkBar();
  afx_msg void OnUpdateNetworkBar(CCmdUI* pCmdUI);
  afx_msg void OnToggleStatusBar();
  afx_msg void OnToggleToolText();
  afx_msg void OnUpdateToolText(CCmdUI* pCmdUI);
  afx_msg void OnHelpIndex();
  afx_msg void OnPdfManual();
  afx_msg void OnRepaint();
  afx_msg void OnUpdateNetUser(CCmdUI* pCmdUI);
  afx_msg void OnNetworkReturn(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUpdatePaneCount(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaneBusiness(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePaneServer(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePanePosition(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
