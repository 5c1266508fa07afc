// Form views and static splitter windows of the class library (included by
// afxext.h).
#pragma once

namespace rc { struct DialogTemplate; }

// A view whose controls come from a dialog template: they are its children,
// they notify it, and data exchange runs on it as on a dialog.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)
 protected:
  explicit CFormView(LPCTSTR lpszTemplateName);
  explicit CFormView(UINT nIDTemplate);

 public:
  virtual ~CFormView();
  virtual void OnInitialUpdate();
  virtual void OnDraw(CDC*) {}
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  UINT GetTemplateID() const { return m_nIDHelp; }
  // The template's size in pixels (its dialog units at its font).
  CSize GetTemplateSize() const { return m_sizeTemplate; }

 protected:
  LPCTSTR m_lpszTemplateName;
  UINT m_nIDHelp;
  CSize m_sizeTemplate;
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};

// A static splitter: a grid of panes created once, with bars between them
// that the user drags to share the space.
class CSplitterWnd : public CWnd {
  DECLARE_DYNAMIC(CSplitterWnd)
 public:
  CSplitterWnd();
  virtual ~CSplitterWnd();
  BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                    UINT nID = AFX_IDW_PANE_FIRST);
  // A view of the class as pane (row, col), of the initial size.
  virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext);
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  CWnd* GetPane(int row, int col) const;
  int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
  BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const;
  void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
  void SetColumnInfo(int col, int cxIdeal, int cxMin);
  void GetRowInfo(int row, int& cyCur, int& cyMin) const;
  void SetRowInfo(int row, int cyIdeal, int cyMin);
  virtual void RecalcLayout();

  int m_cxSplitter = 6;  // width of a bar between columns
  int m_cySplitter = 6;
  struct Info {
    int nIdealSize = 0;
    int nMinSize = 0;
    int nCurSize = 0;
  };

 protected:
  int m_nRows = 0, m_nCols = 0;
  Info m_rows[16], m_cols[16];
  int m_nDragCol = -1, m_nDragRow = -1;
  CPoint m_ptDrag;
  int HitBar(CPoint pt, bool& column) const;
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
