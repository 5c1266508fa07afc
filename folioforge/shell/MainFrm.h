// The album program's main frame: menus, the labelled tool bars, the status
// bar, the ruled line and page manager bars, the bar layout between runs,
// always-on-top and snapping to the monitor edges and the photo window.
#pragma once
#include <afxext.h>
#include <afxwin.h>

#include <BCMenu.h>
#include "DrawBar.h"
#include "MainStatusBar.h"
#include <widgets/ResizingDialog.h>
#include <widgets/ToolBar24.h>

class CPageManagerLink;
class CTextMetrics;

class CAlbumFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CAlbumFrame)
 public:
  CAlbumFrame() {}

  BOOL DestroyWindow() override;

  // The menu of the frame with the icons of the small tool bars; the caller
  // owns the returned handle.
  HMENU LoadBCMenu();
  void UpdateZOrder(BOOL keep);
  void SetToolBarSize(BOOL large);
  void ShowBar(CControlBar* bar, BOOL show, BOOL delay);
  static BOOL IsBarVisible(CControlBar* bar);

  // Whether the stored bar layout names only bars this frame has.
  BOOL VerifyBarState(LPCTSTR profile);

  // Page manager functions; each does nothing (or gives 0) without the bar.
  void SetPageManagerRedraw(BOOL redraw);
  int RefreshPageThumbnails(int from, int to);
  void RebuildPageThumbnails(int page);
  void UpdatePageManager(BOOL invalidate);
  void RefreshPageManager();
  void RedrawPageManager();
  int SetPageManagerLoading(int value);
  BOOL HasPageManager() const;

  CToolBarWT m_albumBar;
  CToolBarWT m_objectEditBar;
  CToolBarWT m_pageEditBar;
  CToolBarWT m_objectAddBar;
  // The page and card pane shows the texts the view keeps in the bar.
  CMainStatusBar m_statusBar;
  CDrawBar m_ruledLineBar;
  CControlBar* m_pPageBar = nullptr;
  BCMenu m_menu;
  edelcore::CWndSnap m_snap;
  // The program's text measuring on a screen-compatible DC, made when first
  // asked for (the automatic cards and the paste previews measure with it).
  CTextMetrics* m_pTextMetrics = nullptr;

  // Whether the photo management program's snapping option is on (on when
  // it cannot be read).
  static BOOL ReadWindowSnapOption();
  // Opens the manual; gives the open result (above 32 when it opened).
  INT_PTR OpenPdfManual();
  // The address command 33074 opens.
  static CString HomePageAddress();

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT fwSide, LPRECT pRect);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnToggleBar(UINT nID);
  afx_msg void OnUpdateToggleBar(CCmdUI* pCmdUI);
  afx_msg void OnThumbSize(UINT nID);
  afx_msg void OnUpdateThumbSize(CCmdUI* pCmdUI);
  afx_msg void OnZoomPopup();
  afx_msg void OnLayoutPopup();
  afx_msg void OnLargeBars();
  afx_msg void OnUpdateLargeBars(CCmdUI* pCmdUI);
  afx_msg void OnPdfManual();
  afx_msg void OnHomePage();
  afx_msg void OnUpdatePagePane(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePendingCommand(CCmdUI* pCmdUI);
  afx_msg void OnSettings();
  afx_msg void OnPrintSettings();
  DECLARE_MESSAGE_MAP()

  CControlBar* BarOfCommand(UINT id);
  void PopupUnderButton(CToolBar* bar, UINT buttonId, UINT menuId);
  void InitBarTexts();
  CPageManagerLink* PageLink() const;
};
