// The joined-photo tool: a user-interface "thread" object (it lives on the GUI
// thread), its frame with menu, toolbar and status bar, the view that places
// the two photos and builds the joined picture, and the contract with the
// program that starts it.
#pragma once
#include <afxwin.h>
#include <afxext.h>
#include <afxcoll.h>

#include "ConnectPhoto.h"

#include <widgets/ToolBar24.h>

// What the starting program's application object provides. The program's
// application class derives from CWinApp and from this class; the tool finds
// it through the current application object.
class CConnectHost {
public:
  virtual ~CConnectHost() {}
  CFrameWnd* m_pConnectFrame = nullptr;  // written by the tool
  int m_nConnectRunning = 0;             // 1 while the tool's frame is shown
  CString m_strConnectPath1;             // photo placed first (below)
  CString m_strConnectPath2;             // photo placed second (on top, selected)
  CString m_strConnectName;              // name for the new photo
  void* m_pConnectDib = nullptr;         // the joined picture, valid during command 100
};

// The current application as the tool's host; null when it is not one.
CConnectHost* ConnectGetHost();

class CConnectView;
class CConnectThreadWnd;

#define CONNECT_SECTION "つなぎ設定"
#define CONNECT_BARSTATE "つなぎ設定\\BarState"

class CConnectFrmWnd : public CFrameWnd {
  DECLARE_DYNAMIC(CConnectFrmWnd)
public:
  CConnectFrmWnd();
  ~CConnectFrmWnd() override;
  BOOL DestroyWindow() override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void ApplyBarSize();
  void LoadBarState(LPCTSTR section);
  void SaveBarState(LPCTSTR section);

  CToolBarWT m_wndToolBar;
  CStatusBar m_wndStatusBar;
  CMenu m_menu;
  int m_nLargeBar;
  CString m_strPath1, m_strPath2, m_strName;
  CWnd* m_pHostWnd;
  HICON m_hIcon;
  CConnectView* m_pView;
  CConnectThreadWnd* m_pThread;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnExit();
  afx_msg void OnToolBar();
  afx_msg void OnUpdateToolBar(CCmdUI* pCmdUI);
  afx_msg void OnLargeBar();
  afx_msg void OnUpdateLargeBar(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};

class CConnectThreadWnd : public CWinThread {
  DECLARE_DYNCREATE(CConnectThreadWnd)
protected:
  CConnectThreadWnd();

public:
  ~CConnectThreadWnd() override;
  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG lCount) override;
  CConnectFrmWnd* m_pFrame;
  HINSTANCE m_hOldResource;

protected:
  DECLARE_MESSAGE_MAP()
};

// Draws and hits the selection outline and its four corner handles.
class CConnectTracker {
public:
  void Init(int penStyle, int handleHalf, int penWidth, COLORREF penColor, int hitHalf);
  void DrawOutline(CDC* dc, const RECT& r, BOOL inverted) const;
  void DrawHandles(CDC* dc, const RECT& r) const;
  void DrawPolygon(CDC* dc, const POINT* pts) const;
  int HitTest(const RECT& r, POINT p) const;
  int m_penStyle = PS_SOLID, m_handleHalf = 4, m_penWidth = 1, m_hitHalf = 5;
  COLORREF m_penColor = 0;
};

class CConnectRangeDlg : public CDialog {
public:
  CConnectRangeDlg(int mode, CWnd* parent);
  BOOL OnInitDialog() override;
  int m_mode;

protected:
  afx_msg void OnWhole();
  afx_msg void OnHeight();
  afx_msg void OnWidth();
  DECLARE_MESSAGE_MAP()
};

class CConnectView : public CView {
  DECLARE_DYNAMIC(CConnectView)
public:
  CConnectView();
  ~CConnectView() override;
  void OnDraw(CDC* dc) override;

  int LoadPhotos();
  void LoadSettings();
  void SaveSettings();
  int ComputeRange();
  void SetRangeMode(int mode);
  void SaveJoined();
  void ShowStatus(int range);
  // The new rectangle of a corner drag keeping the aspect ratio.
  RECT ResizeRect(POINT pointer) const;
  CConnectPhoto* PhotoAt(POINT p) const;
  CConnectFrmWnd* Frame() const;

  CObList m_photos;
  CConnectPhoto* m_pSelected;
  CConnectTracker m_tracker;
  int m_rotate;
  int m_rangeMode;
  int m_rangeShown;
  RECT m_range;
  int m_dragKind;
  int m_outline;
  int m_moving;
  POINT m_grip;
  RECT m_work;
  POINT m_turned[4];
  POINT m_corners[4];
  int m_unsaved;
  CStatusBar* m_pStatus;

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnSave();
  afx_msg void OnUpdateSave(CCmdUI* ui);
  afx_msg void OnRotate();
  afx_msg void OnUpdateRotate(CCmdUI* ui);
  afx_msg void OnShowRange();
  afx_msg void OnUpdateShowRange(CCmdUI* ui);
  afx_msg void OnWhole();
  afx_msg void OnUpdateWhole(CCmdUI* ui);
  afx_msg void OnHeightFirst();
  afx_msg void OnUpdateHeightFirst(CCmdUI* ui);
  afx_msg void OnWidthFirst();
  afx_msg void OnUpdateWidthFirst(CCmdUI* ui);
  afx_msg void OnSetting();
  afx_msg void OnUpdateSetting(CCmdUI* ui);
  afx_msg void OnHelpConnect();
  DECLARE_MESSAGE_MAP()
  void FreePhotos();
  void SetDragCursor();
  RECT InnerClient() const;
};
