// The outside grid kit stand-in: cells, painting, selection, in-place
// editing and the notifications to the parent.
#include "GridCtrl.h"

#include <algorithm>

namespace {
// Keeps a table of cells and draws it, reporting user actions to the parent window through
// WM_NOTIFY. Mouse handlers turn a point into a cell with CellFromPoint, then select it, edit it
// or send a notification. Editing places a child edit window over the cell; m_pEdit, m_nEditRow
// and m_nEditCol describe it, and EndEditing is the one route by which its text returns to the
// cell. Notifications are sent synchronously, so the parent can call back into the grid before the
// sending method goes on. The colour kDefault marks a cell without a colour of its own, for which
// OnPaint picks a system colour.
const COLORREF kDefault = 0xFF000000;
}

// The kit's cell editor: Enter commits, Escape cancels, losing the focus commits.
class CGridKitEdit : public CWnd {
 public:
  explicit CGridKitEdit(CGridCtrl* grid) : m_pGrid(grid) {}
  CGridCtrl* m_pGrid;
  bool m_bDone = false;
 protected:
  // Both keys end in EndEditing, which deletes this object, so each branch returns at once and
  // touches no member afterwards.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_RETURN) {
      m_pGrid->EndEditing();
      return;
    }
    if (nChar == VK_ESCAPE) {
      // Cancelling puts the stored text back into the editor first, so the common commit path
      // writes the old value over itself. The parent therefore gets LVN_ENDLABELEDIT after Escape
      // as well.
      SetWindowText(m_pGrid->GetItemText(m_pGrid->m_nEditRow, m_pGrid->m_nEditCol));
      m_pGrid->EndEditing();
      return;
    }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  }
  afx_msg void OnKillFocus(CWnd* pNewWnd) {
    CWnd::OnKillFocus(pNewWnd);
    // EndEditing sets m_bDone before it destroys the window, so the focus loss caused by that
    // destruction does not start a second commit.
    if (!m_bDone) m_pGrid->EndEditing();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGridKitEdit, CWnd)
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CGridCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols)
    : m_nRows(std::max(0, nRows)), m_nCols(std::max(0, nCols)), m_nFixedRows(std::max(0, nFixedRows)),
      m_nFixedCols(std::max(0, nFixedCols)), m_bEditable(TRUE), m_bDragAndDrop(FALSE), m_bRowResize(TRUE),
      m_bColResize(TRUE), m_nFocusRow(-1), m_nFocusCol(-1), m_nSelRow(-1), m_nSelCol(-1), m_nEditRow(-1),
      m_nEditCol(-1), m_pEdit(nullptr), m_bPressed(FALSE), m_bDragSent(FALSE) {
  // The counts were clamped to zero or more above, and the cast makes the product a size_t, so a
  // negative argument gives an empty grid rather than a huge allocation.
  m_cells.resize((size_t)m_nRows * m_nCols);
  m_rowHeights.assign(m_nRows, kDefaultRowHeight);
  m_colWidths.assign(m_nCols, kDefaultColWidth);
}

CGridCtrl::~CGridCtrl() {
  if (m_pEdit) {
    if (::IsWindow(m_pEdit->m_hWnd)) m_pEdit->DestroyWindow();
    delete m_pEdit;
  }
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT nID, DWORD dwStyle) {
  // CS_DBLCLKS is what makes Windows send double-click messages to this class; without it
  // OnLButtonDblClk would not run and a double click could not open the editor.
  return CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), "", dwStyle, rect, parent, nID);
}

int CGridCtrl::GetRowHeight(int nRow) const { return nRow >= 0 && nRow < m_nRows ? m_rowHeights[nRow] : -1; }
int CGridCtrl::GetColumnWidth(int nCol) const { return nCol >= 0 && nCol < m_nCols ? m_colWidths[nCol] : -1; }

BOOL CGridCtrl::SetRowHeight(int nRow, int height) {
  // Zero is accepted and hides the row: OnPaint skips it and CellFromPoint finds no point inside
  // it. Columns work the same way.
  if (nRow < 0 || nRow >= m_nRows || height < 0) return FALSE;
  m_rowHeights[nRow] = height;
  if (::IsWindow(m_hWnd)) Invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetColumnWidth(int nCol, int width) {
  if (nCol < 0 || nCol >= m_nCols || width < 0) return FALSE;
  m_colWidths[nCol] = width;
  if (::IsWindow(m_hWnd)) Invalidate();
  return TRUE;
}

CString CGridCtrl::GetItemText(int nRow, int nCol) const { return valid(nRow, nCol) ? cell(nRow, nCol)->text : CString(); }

BOOL CGridCtrl::SetItemText(int nRow, int nCol, LPCTSTR str) {
  if (!valid(nRow, nCol)) return FALSE;
  // A null string clears the cell.
  cell(nRow, nCol)->text = str ? str : "";
  if (::IsWindow(m_hWnd)) Invalidate();
  return TRUE;
}

BOOL CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr) {
  if (!valid(nRow, nCol)) return FALSE;
  // The colour setters do not invalidate the window, so a new colour shows with the next repaint.
  cell(nRow, nCol)->fg = cr;
  return TRUE;
}

BOOL CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr) {
  if (!valid(nRow, nCol)) return FALSE;
  cell(nRow, nCol)->bk = cr;
  return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const { return valid(nRow, nCol) ? cell(nRow, nCol)->fg : kDefault; }
COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const { return valid(nRow, nCol) ? cell(nRow, nCol)->bk : kDefault; }

// Adds up the sizes before the cell, in client coordinates with no scroll offset. With column
// widths 50 and 80, column 1 spans x from 50 up to 130.
BOOL CGridCtrl::GetCellRect(int nRow, int nCol, CRect& rc) const {
  if (!valid(nRow, nCol)) return FALSE;
  int x = 0, y = 0;
  for (int c = 0; c < nCol; ++c) x += m_colWidths[c];
  for (int r = 0; r < nRow; ++r) y += m_rowHeights[r];
  rc.SetRect(x, y, x + m_colWidths[nCol], y + m_rowHeights[nRow]);
  return TRUE;
}

// Each cell owns its left and top edge but not its right and bottom one: with widths 50 and 80, x
// = 50 is column 1 and x = 130 is outside. Row and column are either both valid or both -1, so
// callers may test just one of them.
BOOL CGridCtrl::CellFromPoint(CPoint pt, int& nRow, int& nCol) const {
  nRow = nCol = -1;
  int x = 0;
  for (int c = 0; c < m_nCols; ++c) {
    if (pt.x >= x && pt.x < x + m_colWidths[c]) nCol = c;
    x += m_colWidths[c];
  }
  int y = 0;
  for (int r = 0; r < m_nRows; ++r) {
    if (pt.y >= y && pt.y < y + m_rowHeights[r]) nRow = r;
    y += m_rowHeights[r];
  }
  if (nRow < 0 || nCol < 0) {
    nRow = nCol = -1;
    return FALSE;
  }
  return TRUE;
}

// SendMessage returns only after the parent has handled the notification, which is why the
// structure can live on the stack. Without a parent the result is 0, which EditCell takes as
// permission.
LRESULT CGridCtrl::Notify(UINT code, int row, int col) {
  CWnd* parent = GetParent();
  if (!parent || !::IsWindow(m_hWnd)) return 0;
  NM_GRIDVIEW nm;
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.hdr.code = code;
  nm.iRow = row;
  nm.iColumn = col;
  return ::SendMessage(parent->m_hWnd, WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
}

void CGridCtrl::select(int r, int c) {
  // Choosing the selected cell again sends nothing. ClearSelection resets the pair to -1, so the
  // next click notifies again.
  if (r == m_nSelRow && c == m_nSelCol) return;
  // The answer to this notification is not used; the selection changes whatever the parent
  // returns.
  Notify(LVN_ITEMCHANGING, r, c);
  m_nSelRow = m_nFocusRow = r;
  m_nSelCol = m_nFocusCol = c;
  Notify(LVN_ITEMCHANGED, r, c);
  Invalidate();
}

// Moves only the focus pair: the selection stays, the parent is not told and the position is not
// checked against the grid size.
void CGridCtrl::SetFocusCell(int nRow, int nCol) {
  m_nFocusRow = nRow;
  m_nFocusCol = nCol;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CGridCtrl::ClearSelection() {
  m_nSelRow = m_nSelCol = m_nFocusRow = m_nFocusCol = -1;
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Fixed cells, positions out of range and a grid without a window are refused before an open
// editor is disturbed. After that the earlier edit is committed, so at most one editor exists, and
// the parent is asked.
BOOL CGridCtrl::EditCell(int nRow, int nCol) {
  if (!m_bEditable || !valid(nRow, nCol) || nRow < m_nFixedRows || nCol < m_nFixedCols || !::IsWindow(m_hWnd))
    return FALSE;
  EndEditing();
  // A negative answer to the begin notification keeps the cell read-only.
  if ((int)Notify(LVN_BEGINLABELEDIT, nRow, nCol) < 0) return FALSE;
  CRect rc;
  GetCellRect(nRow, nCol, rc);
  CGridKitEdit* edit = new CGridKitEdit(this);
  if (!edit->CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rc, this, 1)) {
    delete edit;
    return FALSE;
  }
  // The members are set only once the window exists, so EndEditing never meets a half-made editor,
  // and before SetFocus, so that a later focus loss finds the right cell.
  m_pEdit = edit;
  m_nEditRow = nRow;
  m_nEditCol = nCol;
  edit->SendMessage(WM_SETFONT, (WPARAM)::SendMessage(m_hWnd, WM_GETFONT, 0, 0), FALSE);
  edit->SetWindowText(GetItemText(nRow, nCol));
  // Selects the whole text, so that typing replaces it.
  edit->SendMessage(EM_SETSEL, 0, -1);
  edit->SetFocus();
  return TRUE;
}

// Does nothing when no editor is open, so handlers call it freely. The text is stored before
// LVN_ENDLABELEDIT goes out, which lets the parent read the new value with GetItemText.
void CGridCtrl::EndEditing() {
  if (!m_pEdit) return;
  CGridKitEdit* edit = static_cast<CGridKitEdit*>(m_pEdit);
  // Must come before DestroyWindow: destroying the focused editor sends it a kill-focus message,
  // and a nested call then returns at the first test.
  m_pEdit = nullptr;
  edit->m_bDone = true;
  CString text;
  edit->GetWindowText(text);
  // The position is copied because the members are reset before the parent is notified; the parent
  // may open another editor in that notification.
  int r = m_nEditRow, c = m_nEditCol;
  m_nEditRow = m_nEditCol = -1;
  if (valid(r, c)) cell(r, c)->text = text;
  edit->DestroyWindow();
  delete edit;
  Notify(LVN_ENDLABELEDIT, r, c);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Reports the background as erased, since OnPaint fills the whole client area itself; this avoids
// flicker.
BOOL CGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CGridCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
  HFONT font = (HFONT)::SendMessage(m_hWnd, WM_GETFONT, 0, 0);
  // A grid that was given no font of its own draws with its parent's.
  if (!font && GetParent()) font = (HFONT)::SendMessage(GetParent()->m_hWnd, WM_GETFONT, 0, 0);
  HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  CPen* oldPen = dc.SelectObject(&pen);
  int y = 0;
  for (int r = 0; r < m_nRows && y < client.bottom; ++r) {
    int x = 0;
    for (int c = 0; c < m_nCols && x < client.right; ++c) {
      CRect rc(x, y, x + m_colWidths[c], y + m_rowHeights[r]);
      x += m_colWidths[c];
      if (rc.Width() <= 0 || rc.Height() <= 0) continue;
      const Cell* p = cell(r, c);
      bool fixed = r < m_nFixedRows || c < m_nFixedCols;
      bool sel = r == m_nSelRow && c == m_nSelCol;
      // Colours are chosen in rising priority: the system colour for fixed or normal cells, the
      // cell's own colour, then the highlight if the cell is selected.
      COLORREF bk = p->bk != kDefault ? p->bk : ::GetSysColor(fixed ? COLOR_BTNFACE : COLOR_WINDOW);
      if (sel) bk = ::GetSysColor(COLOR_HIGHLIGHT);
      dc.FillSolidRect(&rc, bk);
      // Draws only the bottom and right border; the neighbours supply the other two. LineTo leaves
      // out its end point, hence top - 1: for a cell with y from 0 to 20 the vertical line runs
      // from 19 up to 0.
      dc.MoveTo(rc.left, rc.bottom - 1);
      dc.LineTo(rc.right - 1, rc.bottom - 1);
      dc.LineTo(rc.right - 1, rc.top - 1);
      COLORREF fg = p->fg != kDefault ? p->fg : ::GetSysColor(COLOR_WINDOWTEXT);
      if (sel) fg = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
      dc.SetTextColor(fg);
      CRect text(rc);
      text.DeflateRect(2, 1);
      if (!p->text.IsEmpty())
        dc.DrawText(p->text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    y += m_rowHeights[r];
  }
  // The old pen has to go back before the local pen is destroyed, because GDI does not delete a
  // pen that is still selected.
  dc.SelectObject(oldPen);
  if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
}

void CGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // Commits the open edit first, so its text is stored before the selection notifications reach
  // the parent.
  EndEditing();
  int r, c;
  m_bPressed = TRUE;
  m_bDragSent = FALSE;
  m_ptPress = point;
  if (CellFromPoint(point, r, c)) select(r, c);
  // With the capture held, the button release arrives even when the pointer has left the grid.
  SetCapture();
  CWnd::OnLButtonDown(nFlags, point);
}

void CGridCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  ReleaseCapture();
  // The second release of a double click finds m_bPressed clear, because OnLButtonDblClk does not
  // set it, so no extra NM_CLICK follows. The cell reported is the one under the release point, or
  // -1, -1 outside the cells.
  if (m_bPressed) {
    m_bPressed = FALSE;
    int r, c;
    CellFromPoint(point, r, c);
    Notify(NM_CLICK, r, c);
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  int r, c;
  CellFromPoint(point, r, c);
  Notify(NM_DBLCLK, r, c);
  if (r >= 0) EditCell(r, c);
  CWnd::OnLButtonDblClk(nFlags, point);
}

// Reports the cell under the pointer but leaves the selection where it was.
void CGridCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  EndEditing();
  int r, c;
  CellFromPoint(point, r, c);
  Notify(NM_RCLICK, r, c);
  CWnd::OnRButtonDown(nFlags, point);
}

void CGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  // A drag starts once the horizontal and vertical distances add up to 5 pixels, for example 3
  // across and 2 down, and is reported once per press. The cell sent is the one pressed, not the
  // one now under the pointer.
  if (m_bPressed && m_bDragAndDrop && !m_bDragSent && (nFlags & MK_LBUTTON) &&
      (std::abs(point.x - m_ptPress.x) + std::abs(point.y - m_ptPress.y)) >= 5) {
    m_bDragSent = TRUE;
    int r, c;
    CellFromPoint(m_ptPress, r, c);
    Notify(LVN_BEGINDRAG, r, c);
  }
  CWnd::OnMouseMove(nFlags, point);
}

void CGridCtrl::OnDestroy() {
  // The editor and the grid window still exist at this point, so the pending text is kept and the
  // parent is still notified.
  EndEditing();
  CWnd::OnDestroy();
}
