// Stand-in for the outside grid kit: a small editable table window
// (CGridCtrl) with the operations the thumbnail control's card tables use.
// It draws its own cells, edits a cell in place and reports clicks, edits,
// selection changes and drags to its parent as WM_NOTIFY messages whose
// record is an NM_GRIDVIEW (the row and column concerned).
#pragma once

#include <afxwin.h>
#include <commctrl.h>
#include <vector>

typedef struct tagNM_GRIDVIEW {
  NMHDR hdr;
  int iRow;
  int iColumn;
} NM_GRIDVIEW;


class CGridCtrl : public CWnd {
 public:
  CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
  virtual ~CGridCtrl();

  BOOL Create(const RECT& rect, CWnd* parent, UINT nID, DWORD dwStyle = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }

  void SetEditable(BOOL bEditable = TRUE) { m_bEditable = bEditable; }
  BOOL IsEditable() const { return m_bEditable; }
  void EnableDragAndDrop(BOOL bAllow = TRUE) { m_bDragAndDrop = bAllow; }
  void SetRowResize(BOOL bResize = TRUE) { m_bRowResize = bResize; }
  void SetColumnResize(BOOL bResize = TRUE) { m_bColResize = bResize; }
  BOOL GetRowResize() const { return m_bRowResize; }
  BOOL GetColumnResize() const { return m_bColResize; }

  int GetRowHeight(int nRow) const;
  int GetColumnWidth(int nCol) const;
  BOOL SetRowHeight(int nRow, int height);
  BOOL SetColumnWidth(int nCol, int width);

  CString GetItemText(int nRow, int nCol) const;
  BOOL SetItemText(int nRow, int nCol, LPCTSTR str);
  BOOL SetItemFgColour(int nRow, int nCol, COLORREF cr);
  BOOL SetItemBkColour(int nRow, int nCol, COLORREF cr);
  COLORREF GetItemFgColour(int nRow, int nCol) const;
  COLORREF GetItemBkColour(int nRow, int nCol) const;

  // Ends the editing of the focused cell (keeping the text).
  void EndEditing();
  // Clears the cell selection and the focus cell.
  void ClearSelection();
  void SetFocusCell(int nRow, int nCol);
  int GetFocusRow() const { return m_nFocusRow; }
  int GetFocusCol() const { return m_nFocusCol; }
  BOOL IsCellSelected(int nRow, int nCol) const { return nRow == m_nSelRow && nCol == m_nSelCol; }
  BOOL IsEditing() const { return m_pEdit != nullptr; }
  // Starts editing a cell (as a double click on it does).
  BOOL EditCell(int nRow, int nCol);
  // The cell under a client point; FALSE outside every cell.
  BOOL CellFromPoint(CPoint pt, int& nRow, int& nCol) const;
  BOOL GetCellRect(int nRow, int nCol, CRect& rc) const;

  static constexpr int kDefaultRowHeight = 20;
  static constexpr int kDefaultColWidth = 64;

 protected:
  LRESULT Notify(UINT code, int row, int col);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  friend class CGridKitEdit;
  struct Cell {
    CString text;
    COLORREF fg = 0xFF000000;
    COLORREF bk = 0xFF000000;
  };
  Cell* cell(int r, int c) { return &m_cells[(size_t)r * m_nCols + c]; }
  const Cell* cell(int r, int c) const { return &m_cells[(size_t)r * m_nCols + c]; }
  bool valid(int r, int c) const { return r >= 0 && r < m_nRows && c >= 0 && c < m_nCols; }
  void select(int r, int c);

  int m_nRows, m_nCols, m_nFixedRows, m_nFixedCols;
  std::vector<Cell> m_cells;
  std::vector<int> m_rowHeights, m_colWidths;
  BOOL m_bEditable, m_bDragAndDrop, m_bRowResize, m_bColResize;
  int m_nFocusRow, m_nFocusCol, m_nSelRow, m_nSelCol;
  int m_nEditRow, m_nEditCol;
  CWnd* m_pEdit;
  BOOL m_bPressed, m_bDragSent;
  CPoint m_ptPress;
};
