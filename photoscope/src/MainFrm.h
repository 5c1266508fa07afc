// The main frame: the tree and the photos side by side, two tool bars, the
// docked photo display bar and the status bar with the photo counts.
#pragma once
#include <afxcmn.h>
#include <afxext.h>
#include <afxwin.h>

#include <BCMenu.h>
#include <ExGridCtrl.h>
#include <PhotoCtrls.h>
#include <sizecbar.h>
#include <widgets/ToolBar24.h>

#include <Dib.h>

// Declares the frame window with the bars it owns, and the options dialog. The tool bars reach the
// frame through MainFrame(), while the photo bar embeds a dialog that the frame fills with one
// photo at a time. That dialog keeps a pointer to the document's data without owning it, so the
// data must outlive its use there.
class CImage;
class CDeliveryData;

// A tool bar with the tree display range list in the place of command 61481.
class CTreeModeBar : public CToolBarWT {
 public:
  CTreeModeBar();
  ~CTreeModeBar() override;
  void FillModes();
  void PlaceCombo();
  CComboBox m_combo;
  CStatic m_static;
  int m_nAvgChar = 7, m_nCharHeight = 12;
  // The last selection acted on; ReloadForRange sets it in both bars so that they agree.
  int m_nLastSel = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  DECLARE_MESSAGE_MAP()
};

// The photo, its item grid and its file information, in the display bar.
class CPhotoPaneDlg : public CDialog {
 public:
  CPhotoPaneDlg();
  ~CPhotoPaneDlg() override;
  void ShowPhoto(int photo, CDeliveryData* data);
  void LoadPhoto(int photo);
  void Layout(int cx, int cy);
  BOOL OnInitDialog() override;
  // Created in OnInitDialog and deleted by the destructor; null when the control could not be
  // attached.
  CImage* m_pImage = nullptr;
  CExGridCtrl m_grid;
  CDeliveryData* m_pData = nullptr;
  // -1 when no photo with a record is shown.
  int m_nPhoto = -1;

 protected:
  // Enter and Esc would otherwise end the dialog, and the pane would vanish from its bar.
  void OnOK() override {}
  void OnCancel() override {}
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  DECLARE_MESSAGE_MAP()
};

class CScopePhotoBar : public CSizingControlBarG {
  DECLARE_DYNAMIC(CScopePhotoBar)
 public:
  CPhotoPaneDlg m_dlg;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

class CDlgOptions : public CDialog {
 public:
  explicit CDlgOptions(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  CColorButton m_btnExp, m_btnAlb;
  // Working copies of the two colours, written to Options() by OnOK, so Cancel discards them.
  COLORREF m_crExp = 0, m_crAlb = 0;

 protected:
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ChooseColor(CColorButton& button, COLORREF& color);
  DECLARE_MESSAGE_MAP()
};

class CScopeTabView;
class CDb3XmlView;

class CScopeFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CScopeFrame)
 public:
  CScopeFrame();
  ~CScopeFrame() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

  // Counts shown in the status bar.
  void SetPlacedCount(int n);
  void SetListedCount(int listed, int own, int all);
  void UpdateStatus();
  void SetDisplayMode(int mode) { m_nDisplayMode = mode; }
  int GetDisplayRange() const { return m_nRange; }
  void ReloadForRange(int range);
  HMENU NewMenu();
  void ShowToolBarsByMode();
  void ApplyLargeBar();
  // Both view getters give null when the pane holds another class.
  CScopeTabView* GetLeftView();
  CDb3XmlView* GetThumbView();
  BOOL IsPhotoBarVisible() const;
  void ShowPhotoInBar(int photo);

  CSplitterWnd m_wndSplitter;
  CStatusBar m_wndStatusBar;
  CTreeModeBar m_wndToolBar;   // small, 128
  CTreeModeBar m_wndTextBar;   // with texts, 135
  CScopePhotoBar m_wndPhotoBar;
  BCMenu m_menu;
  // 1 chooses the bar with texts, 0 the small one; saved by OnClose and read back in OnCreate.
  int m_nToolBarMode = 1;
  int m_bLargeBar = 1;
  // Kept apart from the status bar, so that UpdateStatus can redraw the panes from them at any
  // time.
  int m_nPlaced = 0, m_nListed = 0, m_nBoxOwn = 0, m_nBoxAll = 0;
  int m_nDisplayMode = 0;
  // 0 is the whole tree, 1 the tree within the medium, as in the combo boxes.
  int m_nRange = 0;
  WINDOWPLACEMENT m_placement;
  // TRUE when m_placement came from a readable stored value with a positive width.
  BOOL m_bHavePlacement = FALSE;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnToolBar();
  afx_msg void OnUpdateToolBar(CCmdUI* pCmdUI);
  afx_msg void OnToolBarMode();
  afx_msg void OnUpdateToolBarMode(CCmdUI* pCmdUI);
  afx_msg void OnLargeBar();
  afx_msg void OnUpdateLargeBar(CCmdUI* pCmdUI);
  afx_msg void OnDisplayMenu();
  afx_msg void OnPhotoBar();
  afx_msg void OnUpdatePhotoBar(CCmdUI* pCmdUI);
  afx_msg void OnUpdateDisplayMode(CCmdUI* pCmdUI);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnUpdateIndicator(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

CScopeFrame* MainFrame();
