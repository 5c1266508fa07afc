// The ruled-line tool bar (what the next drag in a card draws: a line, a
// diagonal, an ellipse, a rectangle or table, a rounded rectangle; fill,
// thickness, table rows and columns, colour) and the frame shape and grid
// dialogs.
#pragma once
#include <afxwin.h>
#include <afxext.h>

#include "DialogHeader.h"

class CDrawBar : public CDialogBar {
  DECLARE_DYNCREATE(CDrawBar)
 public:
  enum { IDD = 103 };
  CDrawBar() {}
  // The bar of the main frame, when it has one.
  static CDrawBar* Find();
  BOOL CreateBar(CWnd* pParent, DWORD style = CBRS_TOP);
  int GetRows();
  int GetColumns();
  // Line width in inches of a thickness index.
  static double LineWidthOf(int thickness);
  void SetStyle(int style);
  void SetFill(BOOL fill);
  // The style buttons show the shapes unfilled or filled, as the fill flag is.
  void ShowStyleIcons();

  int m_style = 0;
  int m_thickness = 0;
  int m_fill = 0;
  COLORREF m_color = 0;

 protected:
  // The bar's own controls are handled here before they go on to the frame.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnStyle(UINT id);
  afx_msg void OnThickness(UINT id);
  afx_msg void OnFill();
  afx_msg void OnColor();
  afx_msg void OnCountChange(UINT id);
  afx_msg void OnUpdateThickness(CCmdUI* pCmdUI);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  int ClampCount(UINT id);
};

class CFrameShapeDlg : public CDialog {
 public:
  CFrameShapeDlg(CWnd* pParent, int shape, int border) : CDialog(135, pParent), m_shape(shape), m_border(border) {}
  int GetShape() const { return m_shape; }
  int GetBorder() const { return m_border; }

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnShape(UINT id);
  afx_msg void OnBorder(UINT id);
  DECLARE_MESSAGE_MAP()
  int m_shape, m_border;
  CDialogHeader m_header;
};

class CGridDlg : public CDialog {
 public:
  CGridDlg(CWnd* pParent, int interval, COLORREF color)
      : CDialog(139, pParent), m_interval(interval), m_color(color) {}
  int GetInterval() const { return m_interval; }
  COLORREF GetColor() const { return m_color; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* pBar);
  afx_msg void OnColor();
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
  void ShowInterval();
  int m_interval;
  COLORREF m_color;
  CDialogHeader m_header;
};
