// A thin bar the user drags to resize the neighbouring controls of a window.
#pragma once
#include <afxwin.h>

// What the owner receives with WM_NOTIFY when the bar was let go: the
// distance moved along its axis, in pixels.
struct SPC_NMHDR {
  NMHDR hdr;
  int delta;
};

// A thin bar the user drags to resize the neighbouring controls. While the
// mouse moves it draws a drag line held within a range; when released it
// moves itself and tells its owner how far it moved (WM_NOTIFY code 1025).
class CSplitterControl : public CStatic {
 public:
  enum { SPS_VERTICAL = 1, SPS_HORIZONTAL = 2 };
  enum { SPN_SIZED = 1025 };
  enum { SPF_LEFT = 1, SPF_RIGHT = 2, SPF_TOP = 3, SPF_BOTTOM = 4 };
  CSplitterControl();
  ~CSplitterControl() override;
  // A rectangle narrower than tall makes a vertical bar 5 pixels wide (its
  // left edge kept), any other a horizontal bar 5 pixels high (top kept).
  BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID);
  int SetStyle(int nStyle);
  int GetStyle() const { return m_nType; }
  void SetRange(int nMin, int nMax);
  // [centre - below, centre + above]; a negative centre is the bar's own
  // centre line.
  void SetRange(int nSubtraction, int nAddition, int nRoot);
  int GetRangeMin() const { return m_nMin; }
  int GetRangeMax() const { return m_nMax; }
  BOOL IsPressed() const { return m_bIsPressed; }

  // Anchor SPF_LEFT moves the right edge by the delta, SPF_RIGHT the left
  // edge left by it.
  static void ChangeWidth(CWnd* pWnd, int dx, DWORD dwFlag = SPF_LEFT);
  // Anchor SPF_TOP moves the bottom edge by the delta, SPF_BOTTOM the top
  // edge up by it.
  static void ChangeHeight(CWnd* pWnd, int dy, DWORD dwFlag = SPF_TOP);
  // Moves by (-dx, +dy): callers pass the negated distance to move right.
  static void ChangePos(CWnd* pWnd, int dx, int dy);

  COLORREF m_clrColor;

 protected:
  virtual void DrawLine(CDC* pDC, int x, int y);
  void DrawDragLine();
  int CentreLine() const;
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  BOOL m_bIsPressed = FALSE;
  int m_nType = SPS_VERTICAL;
  int m_nX = 0, m_nY = 0;
  int m_nMin = -1, m_nMax = -1;
  int m_nSavePos = 0;
};
