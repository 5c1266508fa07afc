// Dialogs that can be resized: one moves and stretches the controls it has
// registered, the other only keeps a size grip in its corner and leaves the
// layout to the derived dialog. Both keep their creation size as the
// smallest size.
#pragma once
#include <afxcoll.h>
#include <afxwin.h>

class CResizingDialog : public CDialog {
 public:
  enum { kMoveRight = 1, kMoveDown = 2, kStretchWidth = 4, kStretchHeight = 8 };
  CResizingDialog(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CResizingDialog() override;
  void AddResizeCtrl(int nID, int nFlags);
  BOOL OnInitDialog() override;
  CSize GetMinimumSize() const { return m_sizeMin; }

 protected:
  int m_bGrip = 1;
  CSize m_sizeMin = CSize(0, 0);
  CRect m_rcGrip = CRect(0, 0, 0, 0);
  CSize m_sizeLast = CSize(0, 0);
  CDWordArray m_entries;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg UINT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The resizable dialog base with a size grip in the lower right corner of the
// client area, kept there while the dialog changes size. One implementation
// for every library and program of the suite; it lives in a namespace of its
// own and the libraries that export it bring its names into theirs.
namespace edelcore {

// The grip: a size-grip scroll bar that shows the diagonal sizing cursor.
class CSizingCtrl : public CScrollBar {
 protected:
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CSizingDlg : public CDialog {
 public:
  enum { kGripId = 100, kGripSize = 13, kDocGripSize = 16 };
  CSizingDlg() {}
  CSizingDlg(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
  BOOL OnInitDialog() override;
  CSizingCtrl m_wndSizing;

 protected:
  // The photo side's dialogs keep a 13-pixel grip; the document tools'
  // (edeldoc::CSizingDlg) one of 16 pixels.
  int m_nGripSize = kGripSize;
  void DoDataExchange(CDataExchange*) override {}
  void PlaceGrip();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()
};

// Edges of a window that is moved or sized near a monitor's work area edge,
// or near another window, jump onto it.
class CWndSnap {
 public:
  CWndSnap();
  virtual ~CWndSnap() {}
  // Whether the system offers several monitors (always, here).
  static BOOL IsMultiMonitorOS();
  // The work areas of the monitors (one, of the primary screen, without the
  // multi-monitor flag); returns their number.
  int GetWorkAreas(CList<CRect, CRect&>& areas);
  // The visible parts of the other top-level windows, topmost first.
  int GetVisibleWindowRects(CList<CRect, CRect&>& rects, CWnd* pOwn);
  void SnapMoveToMonitor(CWnd* pWnd, WINDOWPOS* pos);
  void SnapSizeToMonitor(RECT* rect);
  // flags: bit value 1 aligns with the other window's edges on the same
  // side, 2 attaches to its opposite edges. Without another window the
  // visible parts of all other windows are the targets.
  void SnapMoveToWindow(CWnd* pOwn, WINDOWPOS* pos, int flags, CWnd* pOther);
  void SnapSizeToWindow(CWnd* pOwn, RECT* rect, int flags, CWnd* pOther);
  BOOL m_bMultiMonitor;
  BOOL m_bEnabled = FALSE;
  int m_nSnapX = 10;
  int m_nSnapY = 10;

 private:
  void Targets(CWnd* pOwn, CWnd* pOther, CList<CRect, CRect&>& rects);
};

}  // namespace edelcore

// The document tools' resizable dialog base: the same dialog with a grip of
// 16 pixels. A type of its own in a namespace of its own, so that a program
// holding both the photo side's dialogs and the document tools' gets each
// its own grip and no definition stands in for the other.
namespace edeldoc {

class CSizingDlg : public edelcore::CSizingDlg {
 public:
  CSizingDlg() { m_nGripSize = kDocGripSize; }
  CSizingDlg(UINT nIDTemplate, CWnd* pParent = nullptr) : edelcore::CSizingDlg(nIDTemplate, pParent) {
    m_nGripSize = kDocGripSize;
  }
  int GetGripSize() const { return m_nGripSize; }
};

}  // namespace edeldoc
