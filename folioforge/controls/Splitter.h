// A thin bar the user drags to move the boundary between two panes of a
// dialog. When the drag ends the parent gets WM_NOTIFY with the bar's id,
// code SPN_MOVED, and the distance moved after the header.
#pragma once
#include <afxwin.h>

#define SPN_MOVED 1025

struct SPLITTERNOTIFY {
  NMHDR hdr;
  int delta;
};

class CSplitterControl : public CStatic {
 public:
  // Orientation 1 (moved left and right) for a rectangle narrower than high,
  // else 2; with frame drawing the bar is cut to 5 pixels across.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(int minimum, int maximum);
  // Around a centre line (negative: the bar's own).
  void SetRange(int before, int after, int centre);
  // Puts the bar's centre line at a position of the parent's client area.
  void MoveWindowTo(int position);
  int m_orientation = 1;
  int m_min = -1, m_max = -1;
  BOOL m_drawFrame = TRUE;

 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()
  int CentreLine() const;
  // The XOR line that follows the mouse while dragging; drawn twice it is gone.
  void DrawDragLine();
  BOOL m_dragging = FALSE;
  CPoint m_drag;
  int m_start = 0;
};
