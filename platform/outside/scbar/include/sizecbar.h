// Resizable docking bars (the docking bar kit's CSizingControlBar and its
// gripper variant), as the suite uses them: a bar docks along one edge of its
// frame, the user drags its inner edge to resize it, and its sizes are kept
// in the application profile under "<profile>-SCBar-<bar id>". Bars never
// float here: a request to float is refused and the bar stays docked.
#pragma once
#include <afxext.h>
#include <afxwin.h>

#ifndef CBRS_ALL
#define CBRS_ALL 0x0040FFFFL
#endif

#define SCBS_EDGELEFT 0x00000001
#define SCBS_EDGERIGHT 0x00000002
#define SCBS_EDGETOP 0x00000004
#define SCBS_EDGEBOTTOM 0x00000008
#define SCBS_EDGEALL 0x0000000F
#define SCBS_SHOWEDGES 0x00000010
#define SCBS_SIZECHILD 0x00000020

class CSizingControlBar : public CControlBar {
  DECLARE_DYNAMIC(CSizingControlBar)
 public:
  CSizingControlBar();
  ~CSizingControlBar() override;
  virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP);
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void SetSCBStyle(DWORD dwSCBStyle) { m_dwSCBStyle = dwSCBStyle & ~SCBS_EDGEALL; }
  DWORD GetSCBStyle() const { return m_dwSCBStyle; }
  BOOL IsHorzDocked() const;
  BOOL IsVertDocked() const;
  // Sizes in the profile section "<profile>-SCBar-<id>".
  virtual void LoadState(LPCTSTR lpszProfileName);
  virtual void SaveState(LPCTSTR lpszProfileName);
  static void GlobalLoadState(CFrameWnd* pFrame, LPCTSTR lpszProfileName);
  static void GlobalSaveState(CFrameWnd* pFrame, LPCTSTR lpszProfileName);
  CSize m_szHorz, m_szVert, m_szFloat;
  CSize m_szMinHorz, m_szMinVert;
  int m_nEdge = 5;  // thickness of the band the user drags

 protected:
  DWORD m_dwSCBStyle = 0;
  BOOL m_bTracking = FALSE;
  CPoint m_ptTrack;
  BOOL m_bGripper = FALSE;
  // Side of the bar that faces the frame's view: the one the user drags.
  DWORD InnerEdge() const;
  CRect EdgeBand() const;
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnPaint();
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  DECLARE_MESSAGE_MAP()
};

// The same bar with a gripper; here the gripper is the drag band itself.
class CSizingControlBarG : public CSizingControlBar {
  DECLARE_DYNAMIC(CSizingControlBarG)
};

typedef CSizingControlBarG CSizingControlBarCF;
