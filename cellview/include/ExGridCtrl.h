// The grid control: an owner-drawn table of text cells with fixed (header)
// rows and columns, per-cell colours, alignment and multi-line text, a
// current cell with selection ranges, column and row resizing by mouse and
// an in-place editor with an optional button and a typed-history list.
// Window class "ExGridCtrl". Events go to the owner (or the parent) as
// WM_NOTIFY messages carrying a tagNM_EXGRIDVIEW record.
#pragma once

#include <afxwin.h>
#include <afxcoll.h>
#include <vector>

// Notification codes of the grid (tagNM_EXGRIDVIEW::hdr.code).
#define EXGN_MOUSEDOWN (-1)
#define EXGN_MOUSEMOVE (-2)
#define EXGN_MOUSEUP (-3)
#define EXGN_KEYDOWN (-6)
#define EXGN_KEYPRESS (-7)
#define EXGN_KEYUP (-8)
#define EXGN_CHANGED (-10)
#define EXGN_CHANGECELL (-11)
#define EXGN_REQUESTVALUE (-12)
#define EXGN_CONTROLKEYPRESS (-13)
#define EXGN_CONTROLKEYDOWN (-14)
#define EXGN_CONTROLKEYUP (-15)
#define EXGN_ENDEDITING (-18)
#define EXGN_CLICKCELL (-22)
#define EXGN_DBLCLICKCELL (-23)
#define EXGN_CLICKEDITBUTTON (-24)
#define EXGN_CHANGEROW (-25)

// The NMHDR has to stay the first member: WM_NOTIFY carries a pointer to an NMHDR, which the
// receiver casts to this record. The CString member rules out clearing or copying the record with
// memset or memcpy.
struct tagNM_EXGRIDVIEW {
  NMHDR hdr;
  int row;
  int col;
  CString text;
  int reserved1;
  int reserved2;
  short editKind;
  short endFlag;
  short keyCode;
  short button;
  short shift;
  int x;
  int y;
};
typedef tagNM_EXGRIDVIEW NM_EXGRIDVIEW;

struct CCellPos {
  int row;
  int col;
  // The default is cell 0,0, which is a real position in a non-empty grid, so a default CCellPos
  // cannot stand for "no cell".
  CCellPos() : row(0), col(0) {}
  CCellPos(int r, int c) : row(r), col(c) {}
  bool operator==(const CCellPos& o) const { return row == o.row && col == o.col; }
  bool operator!=(const CCellPos& o) const { return !(*this == o); }
};

// CObject forbids copying, so cells are held and passed by pointer. DECLARE_DYNCREATE needs the
// default constructor and a matching IMPLEMENT_DYNCREATE in one source file.
class CGridCell : public CObject {
  DECLARE_DYNCREATE(CGridCell)
 public:
  // A colour made by RGB() has a zero top byte, so 0xFFFFFFFF equals none of them and stays
  // distinct from white, 0x00FFFFFF.
  CGridCell() : m_wFlags(0), m_crText(0xFFFFFFFF), m_crBack(0xFFFFFFFF), m_lData(0) {}
  CString m_strText;
  // Several settings share this word, so a change to one has to mask out the others. The value
  // 0x8002 is a request-value cell with alignment code 2, which & 0x000F gets back.
  WORD m_wFlags;  // bits 0-3 alignment, 0x4000 multi-line, 0x8000 request value
  COLORREF m_crText;
  COLORREF m_crBack;
  long m_lData;
};

// There is no constructor, so a range declared without an initialiser holds indeterminate values
// until kind and all four bounds are set.
struct CGridSelRange {
  short kind;  // 0 cell, 1 rows, 2 columns, 3 block
  int row1, col1, row2, col2;
};

// The editor classes below hold a pointer to the grid, whose definition comes after theirs.
class CExGridCtrl;

// The editor's text box, the button at its right and the frame holding both.
class CGridEditBox : public CWnd {
 public:
  CGridEditBox() : m_pGrid(nullptr), m_bMultiLine(FALSE) {}
  CExGridCtrl* m_pGrid;
  BOOL m_bMultiLine;
  // MFC calls this before the message is translated and dispatched, so a key can be handled here
  // before the text box or a dialog sees it.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
 protected:
  UINT PairCode(UINT nChar, UINT msg);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CGridEditButton : public CWnd {
 public:
  CGridEditButton() : m_pBitmap(nullptr), m_bPressed(FALSE) {}
  // The button holds a plain pointer that its implicit destructor does not delete. The bitmap has
  // to outlive its use in painting.
  CBitmap* m_pBitmap;
  BOOL m_bPressed;
 protected:
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CGridEditFrame : public CWnd {
 public:
  CGridEditFrame() : m_pGrid(nullptr), m_bButton(FALSE) {}
  virtual ~CGridEditFrame();
  CExGridCtrl* m_pGrid;
  BOOL m_bButton;
  // The box and the button are members, so their C++ objects live exactly as long as the frame's
  // and must not be deleted separately.
  CGridEditBox m_edit;
  CGridEditButton m_button;
  void LayoutChildren();
 protected:
  // Windows sends a child control's WM_COMMAND notifications to its parent window, which for the
  // text box and the button is this frame.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

// Cells sit in one row-major array, reached through slot() after validCell(). Sizes are kept in
// pixels, with 0 for the standard size, while the public size calls use twips. The fixed rows and
// columns come first in the same numbering, and m_nTopRow and m_nLeftCol say where the scrolled
// part begins.
class CExGridCtrl : public CWnd {
  DECLARE_DYNCREATE(CExGridCtrl)
 public:
  CExGridCtrl();
  virtual ~CExGridCtrl();

  static BOOL RegisterWindowClass(HINSTANCE hInstance = nullptr);
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // CWnd::GetClientRect is not virtual, so this hides it instead of overriding it. A call through
  // a CWnd pointer still reaches the CWnd version.
  virtual void GetClientRect(LPRECT lpRect) const;

  // Shape.
  int GetCols() const { return m_nCols; }
  // The count includes the fixed rows, which are rows 0 to m_nFixedRows - 1, so the first data row
  // has the index GetFixedRows().
  int GetRows() const { return m_nRows; }
  void SetCols(int nCols);
  void SetRows(int nRows);
  void InsertCol(int nPos, short nCount);
  void DeleteCol(int nPos, short nCount);
  void InsertRow(int nPos, short nCount);
  void DeleteRow(int nPos, short nCount);
  int GetFixedCols() const { return m_nFixedCols; }
  int GetFixedRows() const { return m_nFixedRows; }
  void SetFixedCols(int n);
  void SetFixedRows(int n);

  // Sizes in twips.
  long GetColWidth(int col);
  void SetColWidth(int col, long twips);
  long GetRowHeight(int row);
  void SetRowHeight(int row, long twips);
  // m_nTwipsX is the number of twips in a pixel. With a factor of 15, a standard width of 64
  // pixels is reported as 960 twips.
  long GetStdColWidth() const { return (long)m_wStdColWidth * m_nTwipsX; }
  long GetStdRowHeight() const { return (long)m_wStdRowHeight * m_nTwipsY; }
  void SetStdColWidth(long twips);
  void SetStdRowHeight(long twips);

  // Cells.
  CString GetTextMatrix(int row, int col);
  void SetTextMatrix(int row, int col, LPCTSTR text);
  int GetIsRequestValue(int row, int col);
  void SetIsRequestValue(int row, int col, int flag);
  COLORREF GetCellColor(int row, int col);
  void SetCellColor(int row, int col, COLORREF cr);
  COLORREF GetCellBackColor(int row, int col);
  void SetCellBackColor(int row, int col, COLORREF cr);
  short GetCellAlignment(int row, int col);
  void SetCellAlignment(int row, int col, short code);
  int GetIsMultiline(int row, int col);
  void SetIsMultiline(int row, int col, int flag);
  long GetCellData(int row, int col);
  void SetCellData(int row, int col, long data);
  BOOL GetCellRect(CRect& rc, int row, int col) { return getCellRect(rc, row, col); }
  void SetRowArrowReturn(int row, int flag);
  long CalcMultiLines(long width, LPCTSTR text);

  // Current cell, view and selection.
  int GetRow() const { return m_curCell.row; }
  int GetCol() const { return m_curCell.col; }
  void SetRow(int row);
  void SetCol(int col);
  void MoveCurrent(int row, int col);
  void SelectRow(int row, int row2);
  void SelectCol(int col, int col2);
  void SelectRect(int row1, int col1, int row2, int col2);
  int GetLeftCol() const { return m_nLeftCol; }
  void SetLeftCol(int col);
  int GetTopRow() const { return m_nTopRow; }
  void SetTopRow(int row);
  short GetSelectMode() const { return (short)m_wSelectMode; }
  void SetSelectMode(short mode);
  short GetScrollBars() const { return (short)m_wScrollBars; }
  void SetScrollBars(short bars);
  // The result is one more than the number of stored ranges: 1 when m_selRanges is empty and 3
  // when it holds two. It is therefore never 0.
  int GetSelRangeCount() const { return (int)m_selRanges.size() + 1; }
  short GetSelRange(short index, int* row1, int* col1, int* row2, int* col2);
  int HitTest(long x, long y, int* row, int* col);
  BOOL IsColVisible(int col);
  BOOL IsColVisibleFull(int col);
  BOOL IsRowVisible(int row);
  BOOL IsRowVisibleFull(int row);

  // Colours and options.
  void SetGridColor(COLORREF cr) { m_crGrid = cr; }
  void SetBackColorBkg(COLORREF cr) { m_crBkg = cr; }
  void SetBackColorSel(COLORREF cr) { m_crSel = cr; }
  void SetBackColorFix(COLORREF cr) { m_crFix = cr; }
  void SetBackColor(COLORREF cr) { m_crBackMade = cr; }
  COLORREF GetGridColor() const { return m_crGrid; }
  COLORREF GetBackColorBkg() const { return m_crBkg; }
  COLORREF GetBackColorSel() const { return m_crSel; }
  COLORREF GetBackColorFix() const { return m_crFix; }
  // The inline colour setters store the value without invalidating anything. A caller that wants
  // the new colour on screen calls the matching Changed method afterwards.
  void OnGridColorChanged() { InvalidateControl(nullptr); }
  void OnBackColorBkgChanged() { InvalidateControl(nullptr); }
  void OnBackColorFixChanged() { InvalidateControl(nullptr); }
  void OnBackColorSelChanged() { InvalidateControl(nullptr); }
  void SetIsAllowHistory(int f) { m_bAllowHistory = f; }
  void SetIsColResize(int f) { m_bColResize = f; }
  void SetIsRowResize(int f) { m_bRowResize = f; }
  int GetIsAllowHistory() const { return m_bAllowHistory; }
  int GetIsColResize() const { return m_bColResize; }
  int GetIsRowResize() const { return m_bRowResize; }
  // These three are empty, so changing an option does not repaint the grid. The new value counts
  // from the next time the field is read.
  void OnIsAllowHistoryChanged() {}
  void OnIsColResizeChanged() {}
  void OnIsRowResizeChanged() {}

  // Editor, clipboard and history.
  void ShowEdit(int row, int col, short kind);
  void HideControl();
  int GetVisibleCtrl() const { return m_nEditState; }
  CString GetControlText();
  void SetControlText(LPCTSTR text);
  void SetEditBtnText(LPCTSTR text);
  void CutCtrl();
  void CopyCtrl();
  void PasteCtrl();
  void SetSelControl(short start, short end);
  void GetSelControl(short* start, short* end);
  CString GetHistoryList(short index);
  void SetHistoryList(short index, LPCTSTR text);
  // The cast limits the usable list length to 32767 entries, the same range the short indexes of
  // the other history calls can address.
  short GetHistoryCount() const { return (short)m_history.GetSize(); }
  void SetHistoryCount(short n);
  short InsertHistory(LPCTSTR text, short index);
  void DeleteHistory(short index);
  void ClearHistory();
  CString searchHistory(LPCTSTR prefix, int up);

  // Editor events, reported for the editor cell.
  void fireClickCell(short button);
  void fireDblClkCell(short button);
  void fireClickEditButton();
  // The key goes by address here and in the matching Fire methods, so the code being told can
  // replace it, and the caller has to read it again after the call.
  void fireControlKeyDown(short* key, short shift);
  void fireControlKeyPress(short* key);
  void fireControlKeyUp(short* key, short shift);

  short getShiftKey();
  BOOL IsOnMouse();
  void SetModifiedFlag() {}

  // The editor's row flags (Enter and arrows inside multi-line text).
  int GetRowArrowReturn(int row) const;
  int GetEditRow() const { return m_nEditRow; }
  int GetEditCol() const { return m_nEditCol; }
  CGridEditFrame* GetEditFrame() { return m_pEdit; }

  void ThrowError(long code, LPCTSTR msg = nullptr);
  void ThrowError(long code, long a, long b);

 protected:
  void InvalidateControl(const RECT* rc);
  int colSize(int col) const;
  int rowSize(int row) const;
  BOOL getCellRect(CRect& rc, int row, int col);
  CRect& getCellRect(CCellPos& pos);
  CGridCell* getCell(int row, int col, int request);
  void setDispTop(int top, int left);
  void setDispTop(CCellPos& pos) { setDispTop(pos.row, pos.col); }
  BOOL resetGDI(CDC* pDC);
  void drawCell(CDC* pDC, int row, int col, const CRect& rc);
  void drawBack(CDC* pDC, int row, int col, const CRect& rc);
  void drawGridText(CDC* pDC, int row, int col, const CRect& rc, CGridCell* cell);
  int selLevel(int row, int col) const;

  // The record travels by pointer, so it has to stay valid until the call returns, and a receiver
  // can write fields back into it.
  LRESULT SendMessageToParent(tagNM_EXGRIDVIEW* nm);
  void FireMouseDown(short button, CPoint pt);
  void FireMouseMove(short button, CPoint pt);
  void FireMouseUp(short button, CPoint pt);
  void FireKeyDown(short* key, short shift);
  void FireKeyPress(short* key);
  void FireKeyUp(short* key, short shift);
  void FireChanged();
  void FireChangeCell(int row, int col);
  void FireRequestValue(int row, int col);
  void FireControlKeyPress(int row, int col, short* key);
  void FireControlKeyDown(int row, int col, short* key, short shift);
  void FireControlKeyUp(int row, int col, short* key, short shift);
  // The text is a non-const reference, so it can come back changed. A caller should use its string
  // as it stands after the call.
  void FireEndEditing(int row, int col, CString& text, short flag);
  void FireClickCell(short button, short shift, int row, int col);
  void FireDblClickCell(short button, short shift, int row, int col);
  // This is the one Fire method that returns a value, so the caller can act on the answer to the
  // click.
  LRESULT FireClickEditButton(int row, int col, short kind);
  void FirecChangeRow(int row);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  // Windows packs the thumb position of a scroll message into 16 bits, so nPos cannot express a
  // position above 65535.
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // Windows gives the wheel message's point in screen coordinates, while the button and move
  // handlers get client coordinates. It needs ScreenToClient before it is compared with cell
  // positions.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT nIDEvent);
  // The answer tells a dialog which keys the control wants itself. Without a claim on them, the
  // dialog uses the arrow keys and Tab to move the focus.
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg LRESULT OnImeStartComposition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImeComposition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnImeRequest(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // The text box and the frame may use the protected and private members below. The button class
  // is no friend and holds no pointer to the grid, so it is limited to what is public.
  friend class CGridEditBox;
  friend class CGridEditFrame;
  // Geometry helpers (pixels).
  int colW(int c) const { return m_colWidths[c] ? m_colWidths[c] : m_wStdColWidth; }
  // A stored 0 means the standard height. With heights 0, 40, 0 and a standard of 18, the rows
  // measure 18, 40 and 18, and a new standard changes the first and last. The index is not
  // checked.
  int rowH(int r) const { return m_rowHeights[r] ? m_rowHeights[r] : m_wStdRowHeight; }
  // Only the scroll position counts here, not the right edge of the window. With 2 fixed columns
  // and m_nLeftCol at 5, columns 0 and 1 pass, 2 to 4 fail, and every column from 5 on passes even
  // if it lies beyond the window.
  bool colShown(int c) const { return c < m_nFixedCols || c >= m_nLeftCol; }
  bool rowShown(int r) const { return r < m_nFixedRows || r >= m_nTopRow; }
  int colX(int c) const;
  int rowY(int r) const;
  int fixedWidth() const;
  int fixedHeight() const;
  void clientRect(CRect& rc) const;
  // With 5 columns, row 2 and column 3 give index 3 + 2 * 5 = 13. The index depends on m_nCols, so
  // a change in the column count has to rearrange the array along with it. The result is a
  // reference to the stored pointer, so a cell can be put in place through it.
  CGridCell*& slot(int r, int c) { return m_cells[(size_t)c + (size_t)r * m_nCols]; }
  CGridCell* makeCell(int r, int c, bool keepRequest);
  // The upper bounds are exclusive, so a grid without rows or columns accepts no cell. slot()
  // makes no check of its own, so indexes from outside have to pass here first.
  bool validCell(int r, int c) const { return r >= 0 && r < m_nRows && c >= 0 && c < m_nCols; }
  void noDataCheck();
  void updateScrollBars();
  void followEditor();
  void invalidateCell(int r, int c);
  void scrollIntoView(bool horz = true, bool vert = true);
  void saveLiveSelection();
  void followAnchor(CPoint pt, bool horz, bool vert);
  int colEdgeNear(int x) const;
  int rowEdgeNear(int y) const;
  void drawResizeLine();
  void endResize();
  void closeEditor(bool commit);
  void editKeyDown(UINT key);
  void historyComplete(bool up);
  int scrollTarget(bool vert, UINT code, UINT pos);
  void moveCurrentBy(int dr, int dc);
  void breakLines(CDC* pDC, const CString& text, int width, std::vector<CString>& lines);

  CRect m_rcSaved;
  int m_nPaintTextHeight = 0;  // line height of the paint's font, 0 outside a paint
  // Widths are in pixels, one entry for each column, and 0 stands for m_wStdColWidth. A width
  // above 65535 does not fit a WORD.
  std::vector<WORD> m_colWidths;
  std::vector<WORD> m_rowHeights;
  // The vector does not delete the cells its pointers refer to, so code that drops or overwrites
  // an entry has to delete the cell first.
  std::vector<CGridCell*> m_cells;
  WORD m_wNoData;
  std::vector<WORD> m_rowArrowReturn;
  int m_nCols, m_nRows;
  int m_nFixedCols, m_nFixedRows;
  CCellPos m_curCell;
  CCellPos m_anchor;
  // rowShown() and colShown() treat these as the first visible row and column after the fixed
  // ones. The fixed ones stay shown wherever the view is scrolled.
  int m_nTopRow, m_nLeftCol;
  int m_nLastFullRow, m_nLastFullCol;
  int m_nLastDrawRow, m_nLastDrawCol;
  int m_nMaxTopRow, m_nMaxLeftCol;
  CCellPos m_downL, m_downR, m_downM;
  WORD m_wDrag;
  // SetTimer returns a UINT_PTR, and 0 means that no timer was created.
  UINT_PTR m_nTimer;
  CPoint m_ptDrag;
  WORD m_wStdColWidth, m_wStdRowHeight;
  int m_nVisWidth, m_nVisHeight;
  WORD m_wSelectMode;
  WORD m_wSelKind;
  std::vector<CGridSelRange> m_selRanges;
  WORD m_wScrollBars;
  // The factors are kept separately because a device's horizontal and vertical resolutions can
  // differ.
  int m_nTwipsX, m_nTwipsY;
  int m_nResizeIndex, m_nResizeLine, m_nResizeMin, m_nResizeMax;
  // MFC expects an empty object when a brush or pen is created, so each needs DeleteObject before
  // it is made again in another colour.
  CBrush m_brData, m_brBkg, m_brFix, m_brSel;
  CPen m_penGrid;
  // The inline setters for the background, fixed, selection and grid colours write m_crBkg,
  // m_crFix, m_crSel and m_crGrid, and leave the similarly named fields here untouched.
  COLORREF m_crBackMade, m_crBkgMade, m_crFixMade, m_crSelMade, m_crGridMade;
  HCURSOR m_hColCursor, m_hRowCursor;
  int m_nEditState;
  int m_nEditRow, m_nEditCol;
  CGridEditFrame* m_pEdit;
  CBitmap m_bmpButton;
  WORD m_wButtonKind;
  int m_bCancel;
  int m_nHistory;
  CStringArray m_history;
  COLORREF m_crGrid, m_crBkg, m_crSel, m_crFix;
  int m_bAllowHistory, m_bColResize, m_bRowResize;
  int m_bClosing;
  // A composition of the input method began while no cell was in edit and
  // has not been told to the parent yet.
  bool m_bImeStart = false;
  // The parent wrote into the editor while told of typing.
  bool m_bEditorTextSet = false;
  void fireTypingStart(short* key);
  CGridEditFrame* m_pRetired;
};
