// The grid control: mouse, keyboard, selection gestures, column and row
// resizing, and the in-place editor with its button and history list.
#include "ExGridCtrl.h"
#include "cellview_res.h"
#include "rc/resources.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Turns window messages into grid state and events. A mouse press records a drag mode in m_wDrag,
// which later moves, timer ticks and the release act on; a selection lies between m_curCell and
// m_anchor, with earlier ones kept in m_selRanges. Keys move the current cell or let the parent
// open the editor, a frame window holding a text box and an optional button. The editor remembers
// its own cell, and its closing goes through closeEditor, which writes the text back unless
// cancelled. The editor windows report back to the grid through their m_pGrid pointer.
const long kErrArg = (long)0x800A0005;
const long kErrIndex = (long)0x800A017D;
const long kErrReadOnly = (long)0x800A017F;
const long kErrNoEditor = (long)0x800A03E8;
const long kErrNoEditor2 = (long)0x800A03EA;
const UINT kTimerId = 1;

// The lead byte ranges are fixed here, so the system code page has no influence. Bytes from 0xA0
// to 0xDF count as single characters.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Compares the first bytes of entry with prefix, double-byte aware.
bool StartsWith(const CString& entry, const CString& prefix) {
  const unsigned char* e = (const unsigned char*)(LPCTSTR)entry;
  const unsigned char* p = (const unsigned char*)(LPCTSTR)prefix;
  while (*p) {
    // A lead byte at the very end of the prefix counts as one byte, so the step never jumps over
    // the terminator.
    size_t n = IsLeadByte(*p) && p[1] ? 2 : 1;
    for (size_t i = 0; i < n; ++i)
      if (e[i] != p[i]) return false;
    e += n;
    p += n;
  }
  // An empty prefix matches any entry. An entry shorter than the prefix has already failed,
  // because its terminator differs from the prefix byte at that place.
  return true;
}
}  // namespace

// ---- Mouse ------------------------------------------------------------------------

int CExGridCtrl::colEdgeNear(int x) const {
  // Only fully visible scrolled columns are tried, from the left, and the first edge less than 8
  // pixels away wins. For x = 100, edges from 93 to 107 match, and the result is the column to the
  // left of that edge.
  for (int c = m_nLeftCol; c <= m_nLastFullCol && c < m_nCols; ++c) {
    int edge = colX(c) + colW(c);
    if (std::abs(edge - x) < 8) return c;
    // Edges grow from left to right, so nothing further on can come near x again.
    if (edge > x + 32) break;
  }
  return -1;
}

// The same search as colEdgeNear, downwards: it returns the row above the edge, or -1.
int CExGridCtrl::rowEdgeNear(int y) const {
  for (int r = m_nTopRow; r <= m_nLastFullRow && r < m_nRows; ++r) {
    int edge = rowY(r) + rowH(r);
    if (std::abs(edge - y) < 8) return r;
    if (edge > y + 32) break;
  }
  return -1;
}

// Inverting the same pixels twice restores them, so one call draws the line and the next erases
// it. That works only while m_wDrag and m_nResizeLine stay unchanged between the two calls.
void CExGridCtrl::drawResizeLine() {
  CClientDC dc(this);
  CRect rc;
  CWnd::GetClientRect(&rc);
  if (m_wDrag == 6)
    dc.InvertRect(CRect(m_nResizeLine, 0, m_nResizeLine + 1, rc.bottom));
  else
    dc.InvertRect(CRect(0, m_nResizeLine, rc.right, m_nResizeLine + 1));
}

// Needs m_wDrag still at 6 (column) or 7 (row), since it selects the line to erase, the origin to
// measure from and the array to write.
void CExGridCtrl::endResize() {
  drawResizeLine();
  // The least size is 120 twips. At 15 twips per pixel that is 8 pixels, so a line dropped 3
  // pixels from the column's left edge still gives a width of 8.
  int minPx = m_wDrag == 6 ? 120 / m_nTwipsX : 120 / m_nTwipsY;
  if (m_wDrag == 6) {
    int w = std::max(minPx, m_nResizeLine - colX(m_nResizeIndex));
    // The sizes are stored as WORD, so the value is capped at 65535 instead of wrapping round.
    m_colWidths[m_nResizeIndex] = (WORD)std::min(65535, w);
  } else {
    int h = std::max(minPx, m_nResizeLine - rowY(m_nResizeIndex));
    m_rowHeights[m_nResizeIndex] = (WORD)std::min(65535, h);
  }
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  m_wDrag = 0;
  ReleaseCapture();
}

// Copies the live selection into m_selRanges so that a new one can start beside it. Kind 1 is
// whole rows, 2 whole columns and 3 a block; -1 fills the coordinates a kind doesn't use. Any
// other kind stores just the current cell, with -1 for the second corner.
void CExGridCtrl::saveLiveSelection() {
  CGridSelRange s;
  s.kind = (short)m_wSelKind;
  switch (m_wSelKind) {
    case 1:
      s.row1 = m_curCell.row, s.col1 = -1, s.row2 = m_anchor.row, s.col2 = -1;
      break;
    case 2:
      s.row1 = -1, s.col1 = m_curCell.col, s.row2 = -1, s.col2 = m_anchor.col;
      break;
    case 3:
      s.row1 = m_curCell.row, s.col1 = m_curCell.col, s.row2 = m_anchor.row, s.col2 = m_anchor.col;
      break;
    default:
      s.row1 = m_curCell.row, s.col1 = m_curCell.col, s.row2 = -1, s.col2 = -1;
      break;
  }
  m_selRanges.push_back(s);
}

void CExGridCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // A click gives the grid the keyboard (arrows, typing) unless its own
  // editor has it.
  if (CWnd* focus = GetFocus(); focus != this && !IsChild(focus)) SetFocus();
  FireMouseDown(1, point);
  bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
  bool resizing = false;
  // Resizing is tried first and only without modifiers, so a plain press near a header edge
  // doesn't change the selection, while Shift or Ctrl there still selects.
  if (!shift && !ctrl) {
    CRect rc;
    CWnd::GetClientRect(&rc);
    int c = -1, r = -1;
    if (m_bColResize && point.y >= 0 && point.y < fixedHeight()) c = colEdgeNear(point.x);
    if (c >= 0) {
      m_wDrag = 6;
      m_nResizeIndex = c;
      // The line may not come closer than 120 twips to the column's left edge. With that edge at
      // pixel 200 and 15 twips per pixel, the lowest position is 208.
      m_nResizeMin = colX(c) + 120 / m_nTwipsX;
      m_nResizeMax = rc.right;
      m_nResizeLine = point.x;
      resizing = true;
    } else if (m_bRowResize && point.x >= 0 && point.x < fixedWidth() && (r = rowEdgeNear(point.y)) >= 0) {
      m_wDrag = 7;
      m_nResizeIndex = r;
      m_nResizeMin = rowY(r) + 120 / m_nTwipsY;
      m_nResizeMax = rc.bottom;
      m_nResizeLine = point.y;
      resizing = true;
    }
    if (resizing) {
      // Draws the first line, which the next move or endResize erases by drawing it again. m_wDrag
      // and m_nResizeLine must be set before this.
      drawResizeLine();
      SetCapture();
    }
  }
  if (!resizing) {
    int r, c;
    int hit = HitTest(point.x, point.y, &r, &c);
    // Kept so that the release and a double click can tell whether they fall on the cell that was
    // pressed, and a move whether it has left it.
    m_downL = CCellPos(r, c);
    if (hit < 0) {
      m_wDrag = 0;
    } else if (shift && !ctrl) {
      // Shift extends the live selection: m_curCell stays and only m_anchor moves to the pressed
      // place. The bits of m_wSelectMode allow rows (1), columns (2) and blocks (4); a press on a
      // kind that isn't allowed starts no drag.
      if (hit == 0 && (m_wSelectMode & 4)) {
        m_anchor = m_downL;
        m_wSelKind = 3;
        m_wDrag = 2;
        InvalidateControl(nullptr);
      } else if (hit == 1 && (m_wSelectMode & 2)) {
        m_anchor.col = c;
        m_wSelKind = 2;
        m_wDrag = 3;
        InvalidateControl(nullptr);
      } else if (hit == 2 && (m_wSelectMode & 1)) {
        m_anchor.row = r;
        m_wSelKind = 1;
        m_wDrag = 4;
        InvalidateControl(nullptr);
      } else if (hit == 3 && (m_wSelectMode & 4)) {
        // The corner selects every cell outside the fixed rows and columns, from the first such
        // cell to the last row and column.
        m_curCell = CCellPos(m_nFixedRows, m_nFixedCols);
        m_anchor = CCellPos(m_nRows - 1, m_nCols - 1);
        m_wSelKind = 3;
        m_wDrag = 5;
      }
    } else {
      // Ctrl adds to the saved ranges. A press on a cell that is already selected keeps them too
      // for now; if it was a plain cell press, OnLButtonUp drops them on release unless Ctrl is
      // held.
      if ((ctrl && !shift) || selLevel(r, c) >= 1)
        saveLiveSelection();
      else
        m_selRanges.clear();
      if (hit == 0) {
        m_wSelKind = 0;
        m_wDrag = 1;
        m_curCell = m_anchor = m_downL;
        InvalidateControl(nullptr);
        // Paints the new current cell at once, before the row change event runs the parent's code.
        UpdateWindow();
        FirecChangeRow(r);
      } else if (hit == 2 && (m_wSelectMode & 1)) {
        m_wDrag = 4;
        // A row selection keeps a real cell as current, the one in the first scrolled column
        // shown, and marks the anchor's column as unused with -1.
        m_curCell = CCellPos(r, m_nLeftCol);
        m_wSelKind = 1;
        m_anchor = CCellPos(r, -1);
        InvalidateControl(nullptr);
        FirecChangeRow(r);
      } else if (hit == 1 && (m_wSelectMode & 2)) {
        m_wDrag = 3;
        m_curCell = CCellPos(m_nTopRow, c);
        m_wSelKind = 2;
        m_anchor.col = c;
        InvalidateControl(nullptr);
      }
    }
    // With capture, moves and the release still arrive when the pointer leaves the window, so a
    // drag that has begun also gets ended.
    if (m_wDrag) SetCapture();
  }
  CWnd::OnLButtonDown(nFlags, point);
  // The editor is closed last, when m_curCell may already be the newly pressed cell. The text
  // still goes to the right place because closeEditor writes to m_nEditRow and m_nEditCol.
  HideControl();
}

// Moves m_anchor towards pt on the requested axes. Inside the scrolled area it jumps to the cell
// under the point; beyond an edge it goes one cell per call and scrolls to keep up. Repeated calls
// from the timer therefore give a steady scroll.
void CExGridCtrl::followAnchor(CPoint pt, bool horz, bool vert) {
  setDispTop(-1, -1);
  CCellPos old = m_anchor;
  int oldTop = m_nTopRow, oldLeft = m_nLeftCol;
  // Right end of the last fully visible column. When no scrolled column fits whole, the area is
  // empty and its end is the fixed part's width.
  int right = m_nLastFullCol >= m_nLeftCol ? colX(m_nLastFullCol) + colW(m_nLastFullCol) : fixedWidth();
  int bottom = m_nLastFullRow >= m_nTopRow ? rowY(m_nLastFullRow) + rowH(m_nLastFullRow) : fixedHeight();
  if (horz) {
    if (pt.x < fixedWidth()) {
      // The anchor never enters the fixed columns. With 1 fixed column and the anchor in column 1,
      // 1 - 1 = 0 is below 1, so it stays.
      if (m_anchor.col - 1 >= m_nFixedCols) {
        --m_anchor.col;
        if (m_anchor.col < m_nLeftCol) setDispTop(-1, m_anchor.col);
      }
    } else if (pt.x < right) {
      // The first column whose right edge lies beyond the point is the one under it.
      for (int c = m_nLeftCol; c < m_nCols; ++c)
        if (colX(c) + colW(c) > pt.x) {
          m_anchor.col = c;
          break;
        }
    } else if (m_anchor.col + 1 < m_nCols) {
      ++m_anchor.col;
      while (!IsColVisibleFull(m_anchor.col) && m_nLeftCol < m_nMaxLeftCol) setDispTop(-1, m_nLeftCol + 1);
    }
  }
  if (vert) {
    if (pt.y < fixedHeight()) {
      if (m_anchor.row - 1 >= m_nFixedRows) {
        --m_anchor.row;
        if (m_anchor.row < m_nTopRow) setDispTop(m_anchor.row, -1);
      }
    } else if (pt.y < bottom) {
      for (int r = m_nTopRow; r < m_nRows; ++r)
        if (rowY(r) + rowH(r) > pt.y) {
          m_anchor.row = r;
          break;
        }
    } else if (m_anchor.row + 1 < m_nRows) {
      ++m_anchor.row;
      while (!IsRowVisibleFull(m_anchor.row) && m_nTopRow < m_nMaxTopRow) setDispTop(m_nTopRow + 1, -1);
    }
  }
  // Repaints only if the anchor or the scroll position really changed, which spares a redraw for
  // each move within one cell.
  if (old != m_anchor || oldTop != m_nTopRow || oldLeft != m_nLeftCol) InvalidateControl(nullptr);
}

void CExGridCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  FireMouseMove((short)nFlags, point);
  setDispTop(-1, -1);
  int right = m_nLastFullCol >= m_nLeftCol ? colX(m_nLastFullCol) + colW(m_nLastFullCol) : fixedWidth();
  int bottom = m_nLastFullRow >= m_nTopRow ? rowY(m_nLastFullRow) + rowH(m_nLastFullRow) : fixedHeight();
  // The scrolled cells fully in view. A range drag follows the pointer directly inside this
  // rectangle and by timer outside it.
  CRect area(fixedWidth(), fixedHeight(), right, bottom);
  if (area.IsRectEmpty()) return;
  if (nFlags & MK_LBUTTON) {
    bool shift = (nFlags & MK_SHIFT) != 0;
    switch (m_wDrag) {
      case 1: {
        int r, c;
        HitTest(point.x, point.y, &r, &c);
        // A plain press becomes a block drag only once the pointer leaves the pressed cell, so a
        // small movement during a click selects nothing more. The range starts from m_curCell, and
        // mode 2 handles the later moves.
        if (CCellPos(r, c) != m_downL) {
          if (m_wSelectMode & 4) {
            m_anchor = m_curCell;
            m_wSelKind = 3;
            m_wDrag = 2;
          }
          followAnchor(point, true, true);
          InvalidateControl(nullptr);
        }
        break;
      }
      case 2:
      case 3:
      case 4:
        // OnTimer has no position of its own, so the last one is kept here for it.
        m_ptDrag = point;
        if (area.PtInRect(point)) {
          if (m_nTimer) {
            KillTimer(m_nTimer);
            m_nTimer = 0;
          }
          // Blocks follow on both axes. A column selection follows sideways and a row selection up
          // and down, each only while Shift is held.
          followAnchor(point, m_wDrag == 2 || (m_wDrag == 3 && shift), m_wDrag == 2 || (m_wDrag == 4 && shift));
        } else if (!m_nTimer) {
          // Outside the area the anchor advances once every 250 ms, even with the mouse at rest.
          // The check for a running timer keeps further moves from restarting the interval.
          m_nTimer = SetTimer(kTimerId, 250, nullptr);
        }
        break;
      case 6:
      case 7: {
        int v = m_wDrag == 6 ? point.x : point.y;
        if (v >= m_nResizeMin && v < m_nResizeMax) {
          // The old line must be erased before m_nResizeLine changes, otherwise it would stay on
          // the screen.
          drawResizeLine();
          m_nResizeLine = v;
          drawResizeLine();
        }
        break;
      }
      default:
        break;
    }
  } else if (!(nFlags & (MK_RBUTTON | MK_MBUTTON))) {
    HCURSOR cursor = nullptr;
    if (m_bColResize && point.y >= 0 && point.y < fixedHeight() && colEdgeNear(point.x) >= 0)
      cursor = m_hColCursor;
    else if (m_bRowResize && point.x >= 0 && point.x < fixedWidth() && rowEdgeNear(point.y) >= 0)
      cursor = m_hRowCursor;
    ::SetCursor(cursor ? cursor : ::LoadCursor(nullptr, IDC_ARROW));
  }
  CWnd::OnMouseMove(nFlags, point);
}

// Repeats the last drag step for a pointer held outside the cells. Shift is read afresh on each
// tick, so pressing or letting go of it takes effect without a mouse move.
void CExGridCtrl::OnTimer(UINT nIDEvent) {
  if (nIDEvent != kTimerId) return CWnd::OnTimer(nIDEvent);
  short shift = getShiftKey();
  bool s = (shift & 1) != 0;
  if (m_wDrag == 2 || m_wDrag == 3 || m_wDrag == 4)
    followAnchor(m_ptDrag, m_wDrag == 2 || (m_wDrag == 3 && s), m_wDrag == 2 || (m_wDrag == 4 && s));
}

void CExGridCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  FireMouseUp(1, point);
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  // A click needs press and release on the same cell. The test for r >= 0 keeps two misses from
  // counting as one.
  bool onPressed = CCellPos(r, c) == m_downL && r >= 0;
  if (onPressed && m_wDrag != 6) {
    ReleaseCapture();
    FireClickCell(1, getShiftKey(), r, c);
  }
  switch (m_wDrag) {
    case 1:
      // Without Ctrl a plain cell click ends with just the live selection, also when the press had
      // saved the old ranges because the cell was already selected.
      if (!(nFlags & MK_CONTROL)) m_selRanges.clear();
      InvalidateControl(nullptr);
      break;
    case 5:
      if (onPressed) setDispTop(m_nFixedRows, m_nFixedCols);
      InvalidateControl(nullptr);
      break;
    case 6:
    case 7:
      // Runs before m_wDrag is cleared below, because endResize reads it.
      endResize();
      break;
    default:
      break;
  }
  m_wDrag = 0;
  // A release outside the cells can come while the scroll timer runs, so it is stopped here with
  // the drag.
  if (m_nTimer) {
    KillTimer(m_nTimer);
    m_nTimer = 0;
  }
  ReleaseCapture();
  CWnd::OnLButtonUp(nFlags, point);
}

void CExGridCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  if (r >= 0 && CCellPos(r, c) == m_downL) FireDblClickCell(1, getShiftKey(), r, c);
  CWnd::OnLButtonDblClk(nFlags, point);
  ReleaseCapture();
}

// The right button only closes the editor and remembers its cell; current cell and selection stay
// as they are. The cell is kept apart from those of the other buttons, so each button's click is
// matched with its own press.
void CExGridCtrl::OnRButtonDown(UINT nFlags, CPoint point) {
  FireMouseDown(2, point);
  HideControl();
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  m_downR = CCellPos(r, c);
  CWnd::OnRButtonDown(nFlags, point);
}

void CExGridCtrl::OnRButtonUp(UINT nFlags, CPoint point) {
  FireMouseUp(2, point);
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  if (r >= 0 && CCellPos(r, c) == m_downR) FireClickCell(2, getShiftKey(), r, c);
  CWnd::OnRButtonUp(nFlags, point);
}

void CExGridCtrl::OnRButtonDblClk(UINT nFlags, CPoint point) {
  // Uses the cell of the last right press and not the present point. A press that missed the cells
  // left a negative row and gives no event.
  if (m_downR.row >= 0) FireDblClickCell(2, getShiftKey(), m_downR.row, m_downR.col);
  CWnd::OnRButtonDblClk(nFlags, point);
}

void CExGridCtrl::OnMButtonDown(UINT nFlags, CPoint point) {
  FireMouseDown(4, point);
  HideControl();
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  m_downM = CCellPos(r, c);
  CWnd::OnMButtonDown(nFlags, point);
}

void CExGridCtrl::OnMButtonUp(UINT nFlags, CPoint point) {
  FireMouseUp(4, point);
  int r, c;
  HitTest(point.x, point.y, &r, &c);
  if (r >= 0 && CCellPos(r, c) == m_downM) FireClickCell(4, getShiftKey(), r, c);
  CWnd::OnMButtonUp(nFlags, point);
}

void CExGridCtrl::OnMButtonDblClk(UINT nFlags, CPoint point) {
  if (m_downM.row >= 0) FireDblClickCell(4, getShiftKey(), m_downM.row, m_downM.col);
  CWnd::OnMButtonDblClk(nFlags, point);
}

// ---- Keyboard ------------------------------------------------------------------

UINT CExGridCtrl::OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_HASSETSEL | DLGC_DEFPUSHBUTTON; }

// Sends keys straight to the focus window and reports them as handled, so that the usual
// translation, such as a dialog's own use of arrows and Tab, doesn't take them first. Arrows and
// Delete go this way only without modifiers, Tab with or without them.
BOOL CExGridCtrl::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
    UINT key = (UINT)pMsg->wParam;
    bool arrowOrDel = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN || key == VK_DELETE;
    if ((arrowOrDel && getShiftKey() == 0) || key == VK_TAB) {
      if (HWND focus = ::GetFocus()) ::SendMessage(focus, pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
    // With no editor open, Escape has nothing to cancel here and is posted to the parent.
    if (key == VK_ESCAPE && m_nEditState == 0) {
      if (CWnd* parent = GetParent()) ::PostMessage(parent->m_hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return CWnd::PreTranslateMessage(pMsg);
}

// Moves by one cell at most per axis, whatever the size of dr and dc, and stops at the fixed cells
// and at the last row or column. Only a real change of row fires the row event; with no current
// cell nothing happens.
void CExGridCtrl::moveCurrentBy(int dr, int dc) {
  if (m_curCell.row < 0 || m_curCell.col < 0) return;
  if (dc < 0 && m_curCell.col - 1 >= m_nFixedCols) --m_curCell.col;
  if (dc > 0 && m_curCell.col + 1 < m_nCols) ++m_curCell.col;
  if (dr < 0 && m_curCell.row - 1 >= m_nFixedRows) {
    --m_curCell.row;
    FirecChangeRow(m_curCell.row);
  }
  if (dr > 0 && m_curCell.row + 1 < m_nRows) {
    ++m_curCell.row;
    FirecChangeRow(m_curCell.row);
  }
  scrollIntoView();
  InvalidateControl(nullptr);
}

void CExGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  UINT key = nChar;
  if (key == VK_TAB) {
    // Tab moves down and, with a modifier held, up. It always drops the selection first.
    key = getShiftKey() ? VK_UP : VK_DOWN;
    m_wSelKind = 0;
  }
  short k = (short)key;
  FireKeyDown(&k, getShiftKey());
  short shift = getShiftKey();
  // With Ctrl held the key is still reported, but the current cell doesn't move.
  if (!(shift & 2)) {
    bool horzOk = true, vertOk = true;
    if (shift & 1) {
      if (m_wSelKind == 0 && (m_wSelectMode & 4)) {
        // Shift with a key turns the current cell into a block whose anchor stays here while
        // moveCurrentBy moves m_curCell. In a mouse drag it is the other way round: there the
        // anchor moves.
        m_anchor = m_curCell;
        m_wSelKind = 3;
      }
      // Whole columns extend only sideways and whole rows only up and down, so the other axis is
      // blocked.
      if (m_wSelKind == 2) vertOk = false;
      if (m_wSelKind == 1) horzOk = false;
    } else if (m_wSelKind != 0) {
      m_wSelKind = 0;
      InvalidateControl(nullptr);
    }
    switch (key) {
      case VK_LEFT: if (horzOk) moveCurrentBy(0, -1); break;
      case VK_RIGHT: if (horzOk) moveCurrentBy(0, 1); break;
      case VK_UP: if (vertOk) moveCurrentBy(-1, 0); break;
      case VK_DOWN: if (vertOk) moveCurrentBy(1, 0); break;
      default: break;
    }
  }
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CExGridCtrl::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  short k = (short)nChar;
  FireKeyUp(&k, getShiftKey());
  // The typing itself reaches the editor as its characters; the page and
  // line-end keys let go on the grid close it.
  if (m_nEditState && (nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_END || nChar == VK_HOME)) HideControl();
  CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CExGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  short k = (short)nChar;
  fireTypingStart(&k);
  CWnd::OnChar(nChar, nRepCnt, nFlags);
}

// Typing on the grid is told to the parent, which may open the editor on
// it. The typing then goes on in that editor whole (the window layer hands
// the key, or the input method's text or composition, to the editor that has
// the keyboard now, through the default handling); a character the parent
// wrote into the editor itself stood for that typing and goes again, or it
// would come twice.
void CExGridCtrl::fireTypingStart(short* key) {
  // Noted before the event, since only an editor opened by this very key may have its text emptied
  // below. Text set in an editor that was already open is left alone.
  const bool opening = !m_nEditState;
  m_bEditorTextSet = false;
  FireKeyPress(key);
  if (opening && m_nEditState && m_bEditorTextSet && m_pEdit && ::IsWindow(m_pEdit->m_edit.m_hWnd))
    m_pEdit->m_edit.SetWindowText("");
  m_bEditorTextSet = false;
}

// An input method's composition begun on the grid is typing on the current
// cell: the parent hears of its first character as of a typed one (and
// opens the editor, which takes the composition over), once per composition.
LRESULT CExGridCtrl::OnImeStartComposition(WPARAM, LPARAM) {
  // Set only when the composition begins with no editor open. OnImeComposition clears it after the
  // first report.
  m_bImeStart = !m_nEditState;
  return Default();
}

LRESULT CExGridCtrl::OnImeComposition(WPARAM wParam, LPARAM lParam) {
  if (m_bImeStart && !m_nEditState && (lParam & GCS_COMPSTR) && wParam) {
    m_bImeStart = false;
    // A double-byte character is told by its lead byte, as its first
    // WM_CHAR tells it.
    short k = (short)(wParam > 0xFF ? (wParam >> 8) & 0xFF : wParam);
    // For example, wParam 0x82A0 is reported as 0x82, and 0x41 as it is.
    fireTypingStart(&k);
  }
  return Default();
}

// The composition stands on the current cell, its candidates beside it.
LRESULT CExGridCtrl::OnImeRequest(WPARAM wParam, LPARAM lParam) {
  CRect rc;
  if (wParam == IMR_COMPOSITIONWINDOW && lParam && validCell(m_curCell.row, m_curCell.col) &&
      GetCellRect(rc, m_curCell.row, m_curCell.col)) {
    auto* form = (COMPOSITIONFORM*)lParam;
    // The result 1 says the structure has been filled in. Without a valid, visible current cell
    // the default handling answers instead.
    form->dwStyle = CFS_RECT;
    form->ptCurrentPos = rc.TopLeft();
    form->rcArea = rc;
    return 1;
  }
  return Default();
}

void CExGridCtrl::OnEnable(BOOL bEnable) {
  if (!bEnable) HideControl();
  InvalidateControl(nullptr);
  CWnd::OnEnable(bEnable);
}

// ---- In-place editor --------------------------------------------------------------

void CExGridCtrl::ShowEdit(int row, int col, short kind) {
  // Filled in first, so that the checks below see real coordinates.
  if (row < 0) row = m_curCell.row;
  if (col < 0) col = m_curCell.col;
  if (m_nEditState) {
    if (row == m_curCell.row && col == m_curCell.col && kind == (short)m_wButtonKind) return;
    // Closes without commit, so text in the earlier editor that wasn't written back is dropped.
    closeEditor(false);
  }
  setDispTop(-1, -1);
  // A fixed column always qualifies, a scrolled one only if it is fully in view. With columns 3 to
  // 6 fully shown, a partly visible column 7 is refused with an index error.
  bool colOk = col >= 0 && col < m_nCols && (col < m_nFixedCols || (col >= m_nLeftCol && col <= m_nLastFullCol));
  bool rowOk = row >= 0 && row < m_nRows && (row < m_nFixedRows || (row >= m_nTopRow && row <= m_nLastFullRow));
  if (!colOk || !rowOk) return ThrowError(kErrIndex);
  if (kind < 0 || kind > 5) return ThrowError(kErrArg);
  if (!::IsWindow(m_hWnd)) return;
  if (m_wSelKind != 0) {
    m_wSelKind = 0;
    InvalidateControl(nullptr);
  }
  CRect rc;
  getCellRect(rc, row, col);
  // The frame closed last is freed here, when none of its own handlers is expected to be still
  // running.
  delete m_pRetired;
  m_pRetired = nullptr;
  CGridEditFrame* frame = new CGridEditFrame;
  frame->m_pGrid = this;
  frame->m_bButton = kind > 0;
  if (kind > 0) {
    static const UINT ids[] = {0, IDB_GRID_DOTS, IDB_GRID_DOWN, IDB_GRID_UP, IDB_GRID_LEFT, IDB_GRID_RIGHT};
    // The bitmap object is shared by successive editors, so the old handle is released before a
    // new one is attached. The range check on kind above also keeps the index into ids within
    // bounds.
    m_bmpButton.DeleteObject();
    if (HBITMAP h = ::LoadBitmap(rc::ThisModule(), MAKEINTRESOURCE(ids[kind]))) m_bmpButton.Attach(h);
    frame->m_button.m_pBitmap = &m_bmpButton;
  }
  if (!frame->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_BORDER, rc, this, 10000)) {
    delete frame;
    return;
  }
  CRect inner;
  frame->CWnd::GetClientRect(&inner);
  CGridCell* cell = getCell(row, col, 1);
  // The cell flag 0x4000 chooses a multi-line text box, in which Enter can start a new line;
  // otherwise the text scrolls sideways on one line.
  BOOL multi = cell && (cell->m_wFlags & 0x4000);
  DWORD style = WS_CHILD | WS_VISIBLE | (multi ? (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN) : ES_AUTOHSCROLL);
  frame->m_edit.m_pGrid = this;
  frame->m_edit.m_bMultiLine = multi;
  if (!frame->m_edit.CreateEx(0, "Edit", "", style, inner, frame, 10000)) {
    frame->DestroyWindow();
    delete frame;
    return;
  }
  // The id 10001 must match the one that CGridEditButton::OnLButtonUp sends and
  // CGridEditFrame::OnCommand looks for.
  if (kind > 0) frame->m_button.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, inner, frame, 10001);
  frame->LayoutChildren();
  CWnd* parent = GetParent();
  if (HFONT font = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr)
    frame->m_edit.SendMessage(WM_SETFONT, (WPARAM)font, TRUE);
  m_pEdit = frame;
  // The editor keeps its own cell, because m_curCell can move before the text is committed.
  m_nEditRow = row;
  m_nEditCol = col;
  cell = getCell(row, col, 0);
  CString text = cell ? cell->m_strText : CString();
  frame->m_edit.SetWindowText(text);
  // Equal start and end put the caret behind the last character with nothing selected.
  frame->m_edit.SendMessage(EM_SETSEL, (WPARAM)text.GetLength(), (LPARAM)text.GetLength());
  frame->m_edit.SetFocus();
  m_wButtonKind = (WORD)kind;
  m_bCancel = 0;
  m_nEditState = kind > 0 ? 2 : 1;
}

// Ends editing. The text is written back only if commit is set and m_bCancel isn't, so Escape can
// go through HideControl like the other ways of closing. Without an open editor it just resets the
// state.
void CExGridCtrl::closeEditor(bool commit) {
  // The end event and the focus change below can lead back here. The flag turns such a nested call
  // into nothing, so the frame isn't destroyed twice.
  if (m_bClosing) return;
  if (m_nEditState && m_pEdit && ::IsWindow(m_pEdit->m_hWnd)) {
    m_bClosing = 1;
    if (commit && !m_bCancel) {
      CString text;
      m_pEdit->m_edit.GetWindowText(text);
      FireEndEditing(m_nEditRow, m_nEditCol, text, 1);
      // Checked after the event, because its handler may have removed the row or column.
      if (validCell(m_nEditRow, m_nEditCol)) SetTextMatrix(m_nEditRow, m_nEditCol, text);
    }
    m_bCancel = 0;
    CGridEditFrame* frame = m_pEdit;
    // The members are cleared before focus changes and windows go, so code called from those steps
    // already finds no editor.
    m_pEdit = nullptr;
    m_nEditState = 0;
    // An editor closed with the keyboard (Enter, Escape, Tab) gives it back
    // to the grid, where typing opens the next cell; gone with it, it would
    // land on whatever control comes next in the window.
    HWND focus = ::GetFocus();
    if (focus && (focus == frame->m_hWnd || ::IsChild(frame->m_hWnd, focus))) SetFocus();
    frame->DestroyWindow();
    // The frame may be the caller of this close (a key in its text box), so it
    // is deleted at the next opening or with the grid.
    delete m_pRetired;
    m_pRetired = frame;
    m_bClosing = 0;
  }
  m_nEditState = 0;
}

void CExGridCtrl::HideControl() { closeEditor(true); }

// Keeps the open editor on its cell after the view has changed. If the cell is no longer fully
// visible among the scrolled cells, the text is committed and the editor closed; otherwise the
// frame moves to the cell's new rectangle, and OnSize lays out its children.
void CExGridCtrl::followEditor() {
  if (!m_nEditState || !m_pEdit || m_bClosing) return;
  bool inView = m_nEditCol >= m_nFixedCols && m_nEditCol >= m_nLeftCol && m_nEditCol <= m_nLastFullCol &&
                m_nEditRow >= m_nFixedRows && m_nEditRow >= m_nTopRow && m_nEditRow <= m_nLastFullRow &&
                validCell(m_nEditRow, m_nEditCol);
  if (!inView) {
    closeEditor(true);
    return;
  }
  CRect rc;
  getCellRect(rc, m_nEditRow, m_nEditCol);
  if (::IsWindow(m_pEdit->m_hWnd)) m_pEdit->MoveWindow(&rc, TRUE);
}

CString CExGridCtrl::GetControlText() {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0), CString();
  CString s;
  m_pEdit->m_edit.GetWindowText(s);
  return s;
}

void CExGridCtrl::SetControlText(LPCTSTR text) {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  // Tells fireTypingStart that the parent has written text while handling the key. SetEditBtnText
  // leaves this flag alone and, unlike this method, raises no error when no editor is open.
  m_bEditorTextSet = true;
  m_pEdit->m_edit.SetWindowText(text ? text : "");
}

void CExGridCtrl::SetEditBtnText(LPCTSTR text) {
  if (m_pEdit && ::IsWindow(m_pEdit->m_edit.m_hWnd)) m_pEdit->m_edit.SetWindowText(text ? text : "");
}

void CExGridCtrl::CutCtrl() {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  m_pEdit->m_edit.SendMessage(WM_CUT);
}

void CExGridCtrl::CopyCtrl() {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  m_pEdit->m_edit.SendMessage(WM_COPY);
}

void CExGridCtrl::PasteCtrl() {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  m_pEdit->m_edit.SendMessage(WM_PASTE);
}

void CExGridCtrl::SetSelControl(short start, short end) {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  int len = m_pEdit->m_edit.GetWindowTextLength();
  // A negative start means the beginning and a negative end the end of the text, so (0, -1) on
  // five characters selects 0 to 5.
  int s = start < 0 ? 0 : start;
  int e = end < 0 ? len : end;
  m_pEdit->m_edit.SendMessage(EM_SETSEL, (WPARAM)s, (LPARAM)e);
  m_pEdit->m_edit.SendMessage(EM_SCROLLCARET);
}

void CExGridCtrl::GetSelControl(short* start, short* end) {
  if (!m_nEditState || !m_pEdit) return ThrowError(kErrNoEditor, kErrNoEditor2, 0);
  DWORD s = 0, e = 0;
  m_pEdit->m_edit.SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  if (start) *start = (short)s;
  if (end) *end = (short)e;
}

// ---- History ----------------------------------------------------------------------

CString CExGridCtrl::GetHistoryList(short index) {
  if (index < 0 || index >= m_history.GetSize()) return ThrowError(kErrIndex), CString();
  return m_history[index];
}

void CExGridCtrl::SetHistoryList(short index, LPCTSTR text) {
  if (index < 0 || index >= m_history.GetSize()) return ThrowError(kErrIndex);
  m_history[index] = text ? text : "";
}

void CExGridCtrl::SetHistoryCount(short) { ThrowError(kErrReadOnly); }

short CExGridCtrl::InsertHistory(LPCTSTR text, short index) {
  // A negative index appends and returns the new position. An index equal to the count is refused,
  // so an empty list can only be filled by appending.
  if (index < 0) return (short)m_history.Add(text ? text : "");
  if (index >= m_history.GetSize()) return ThrowError(kErrIndex), (short)-1;
  m_history.InsertAt(index, text ? text : "");
  // Keeps the same entry current: with entry 2 current, an insert at 1 moves it to 3.
  if (m_nHistory >= index) ++m_nHistory;
  return index;
}

void CExGridCtrl::DeleteHistory(short index) {
  if (index < 0 || index >= m_history.GetSize()) return ThrowError(kErrIndex);
  m_history.RemoveAt(index);
  // Deleting in front of the current entry moves its index down. Deleting the current entry makes
  // its successor current or, if it was the last, leaves none (-1).
  if (index < m_nHistory) --m_nHistory;
  if (m_nHistory >= m_history.GetSize()) m_nHistory = -1;
}

void CExGridCtrl::ClearHistory() {
  m_history.RemoveAll();
  m_nHistory = -1;
}

// Walks the history circularly from the entry after (before, for up) the
// current one and stops before reaching it again; the first entry starting
// with the prefix becomes current. An empty result means no match.
CString CExGridCtrl::searchHistory(LPCTSTR prefix, int up) {
  int n = (int)m_history.GetSize();
  if (n == 0) return CString();
  int cur = m_nHistory >= 0 && m_nHistory < n ? m_nHistory : n - 1;
  CString pre(prefix ? prefix : "");
  for (int i = 1; i < n; ++i) {
    // Adding n keeps the remainder from going negative. With 4 entries and entry 1 current, down
    // tries 2, 3, 0 and up tries 0, 3, 2.
    int idx = up ? (cur - i + n) % n : (cur + i) % n;
    if (StartsWith(m_history[idx], pre)) {
      m_nHistory = idx;
      return m_history[idx];
    }
  }
  return CString();
}

void CExGridCtrl::historyComplete(bool up) {
  if (!m_pEdit) return;
  CGridEditBox& edit = m_pEdit->m_edit;
  DWORD s = 0, e = 0;
  edit.SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  CString text;
  edit.GetWindowText(text);
  // Only the text in front of the selection is searched for. A completed tail is left selected
  // below, so repeated presses keep the same prefix.
  CString prefix = text.Left((int)s);
  int before = m_nHistory;
  CString match = searchHistory(prefix, up ? 1 : 0);
  // An empty result alone doesn't prove a miss, since an empty entry matches an empty prefix; a
  // changed m_nHistory shows that one was found.
  if (match.IsEmpty() && before == m_nHistory) return;
  edit.SetWindowText(match);
  // After typing "ab" and finding "abcde", characters 2 to 5 are selected. The next press reads
  // start 2 and searches for "ab" again, and typing replaces the tail.
  edit.SendMessage(EM_SETSEL, (WPARAM)s, (LPARAM)match.GetLength());
}

// ---- Editor events ------------------------------------------------------------------

void CExGridCtrl::fireClickCell(short button) { FireClickCell(button, getShiftKey(), m_nEditRow, m_nEditCol); }

void CExGridCtrl::fireDblClkCell(short button) { FireDblClickCell(button, getShiftKey(), m_nEditRow, m_nEditCol); }

// Writes the text to the cell before telling the parent of the button, so the handler finds the
// cell up to date while the editor is still open. A negative result closes the editor; otherwise
// it gets the focus back with the caret at the end.
void CExGridCtrl::fireClickEditButton() {
  if (!m_pEdit) return;
  CString text;
  m_pEdit->m_edit.GetWindowText(text);
  FireEndEditing(m_nEditRow, m_nEditCol, text, 1);
  SetTextMatrix(m_nEditRow, m_nEditCol, text);
  LRESULT res = FireClickEditButton(m_nEditRow, m_nEditCol, (short)m_wButtonKind);
  if ((int)res < 0) {
    HideControl();
  } else if (m_pEdit) {
    int len = m_pEdit->m_edit.GetWindowTextLength();
    m_pEdit->m_edit.SendMessage(EM_SETSEL, (WPARAM)len, (LPARAM)len);
    m_pEdit->m_edit.SetFocus();
  }
}

void CExGridCtrl::fireControlKeyDown(short* key, short shift) { FireControlKeyDown(m_nEditRow, m_nEditCol, key, shift); }
void CExGridCtrl::fireControlKeyPress(short* key) { FireControlKeyPress(m_nEditRow, m_nEditCol, key); }
void CExGridCtrl::fireControlKeyUp(short* key, short shift) { FireControlKeyUp(m_nEditRow, m_nEditCol, key, shift); }

void CExGridCtrl::editKeyDown(UINT) {
  // Tab from the text box: commit, move like the arrow keys, report Enter.
  bool up = getShiftKey() != 0;
  // Commits before the current cell moves, so the end event comes before the row change event.
  HideControl();
  m_wSelKind = 0;
  moveCurrentBy(up ? -1 : 1, 0);
  short k = 13;
  FireKeyPress(&k);
}

// ---- Editor windows -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGridEditBox, CWnd)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

// A lead byte whose trail byte is already queued is reported as one code.
// The trail byte of a character is taken with it, so that the character is
// reported once; the text box still inserts the whole character through its
// default handling. Keys are only looked at.
UINT CGridEditBox::PairCode(UINT nChar, UINT msg) {
  if (nChar < 256 && IsLeadByte((unsigned char)nChar)) {
    MSG next;
    UINT remove = msg == WM_CHAR ? PM_REMOVE : PM_NOREMOVE;
    // With 0x82 arriving and 0xA0 queued, the result is 0x82A0. Without a queued trail byte the
    // lead byte is returned alone.
    if (::PeekMessage(&next, m_hWnd, msg, msg, remove)) return (nChar << 8) | ((UINT)next.wParam & 0xFF);
  }
  return nChar;
}

void CGridEditBox::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  short k = (short)PairCode(nChar, WM_CHAR);
  if (m_pGrid) m_pGrid->fireControlKeyPress(&k);
  CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CGridEditBox::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CExGridCtrl* grid = m_pGrid;
  short k = (short)PairCode(nChar, WM_KEYDOWN);
  if (grid) grid->fireControlKeyDown(&k, grid->getShiftKey());
  if (!grid) return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  CString text;
  GetWindowText(text);
  DWORD s = 0, e = 0;
  SendMessage(EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  // In a multi-line box whose row allows it, Enter, Up and Down belong to the text, provided there
  // is some and nothing is selected. Otherwise Enter commits and the arrows walk the history, if
  // that is allowed.
  bool freeCaret = m_bMultiLine && grid->GetRowArrowReturn(grid->m_nEditRow) && !text.IsEmpty() && s == e;
  switch (nChar) {
    case VK_TAB:
      grid->editKeyDown(nChar);
      return;  // the editor is gone
    case VK_RETURN:
      if (freeCaret) return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
      // The window is destroyed by this call, so the key isn't passed on. The object itself lives
      // on as m_pRetired, which lets this handler return.
      grid->HideControl();
      return;
    case VK_ESCAPE:
      // Must be set before HideControl, which would otherwise commit the text.
      grid->m_bCancel = 1;
      grid->HideControl();
      return;
    case VK_UP:
    case VK_DOWN:
      if (freeCaret) return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
      if (grid->m_bAllowHistory) {
        grid->historyComplete(nChar == VK_UP);
        return;
      }
      return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
    default:
      return CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  }
}

void CGridEditBox::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  short k = (short)PairCode(nChar, WM_KEYUP);
  if (m_pGrid) m_pGrid->fireControlKeyUp(&k, m_pGrid->getShiftKey());
  CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CGridEditBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_pGrid) m_pGrid->fireDblClkCell(1);
  CWnd::OnLButtonDblClk(nFlags, point);
}

// Hands a plain Escape directly to the focus window, so that a surrounding dialog doesn't take it
// before OnKeyDown can cancel the edit.
BOOL CGridEditBox::PreTranslateMessage(MSG* pMsg) {
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) && pMsg->wParam == VK_ESCAPE &&
      (!m_pGrid || m_pGrid->getShiftKey() == 0)) {
    if (HWND focus = ::GetFocus()) ::SendMessage(focus, pMsg->message, pMsg->wParam, pMsg->lParam);
    return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BEGIN_MESSAGE_MAP(CGridEditButton, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CGridEditButton::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  UINT state = DFCS_BUTTONPUSH | (m_bPressed ? DFCS_PUSHED : 0) | (IsWindowEnabled() ? 0 : DFCS_INACTIVE);
  dc.DrawFrameControl(&rc, DFC_BUTTON, state);
  if (m_pBitmap && m_pBitmap->GetSafeHandle()) {
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(m_pBitmap);
    // Centres the 12 by 12 picture and shifts it by one pixel while pressed: in a 24 by 20 button
    // it stands at (6, 4), or (7, 5) when pressed.
    int x = rc.left + (rc.Width() - 12) / 2 + (m_bPressed ? 1 : 0);
    int y = rc.top + (rc.Height() - 12) / 2 + (m_bPressed ? 1 : 0);
    // With SRCAND, white picture pixels leave the button face as it is and black ones draw the
    // symbol.
    dc.BitBlt(x, y, 12, 12, &mem, 0, 0, SRCAND);
    // The bitmap must leave the device context, because ShowEdit deletes it when it loads another
    // and a selected bitmap can't be deleted.
    mem.SelectObject(old);
  }
}

void CGridEditButton::OnLButtonDown(UINT, CPoint) {
  // The press is the button's alone: passed on, it would reach the grid,
  // which closes the editor (and this button) before the release comes.
  m_bPressed = TRUE;
  // Capture brings the release here even outside the button, where it resets the look without
  // counting as a click.
  SetCapture();
  Invalidate();
}

void CGridEditButton::OnLButtonUp(UINT nFlags, CPoint point) {
  // State, capture and look are settled before the command is sent, because the command can close
  // the editor and destroy this window.
  BOOL wasPressed = m_bPressed;
  m_bPressed = FALSE;
  ReleaseCapture();
  Invalidate();
  CRect rc;
  GetClientRect(&rc);
  if (wasPressed && rc.PtInRect(point)) {
    if (CWnd* parent = GetParent())
      ::SendMessage(parent->m_hWnd, WM_COMMAND, MAKEWPARAM(10001, BN_CLICKED), (LPARAM)m_hWnd);
    return;  // the editor may be gone
  }
  CWnd::OnLButtonUp(nFlags, point);
}

BEGIN_MESSAGE_MAP(CGridEditFrame, CWnd)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CGridEditFrame::~CGridEditFrame() {}

void CGridEditFrame::LayoutChildren() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  int bw = 0;
  // The button is 360 twips wide but never wider than the frame is high. At 15 twips per pixel
  // that is 24 pixels, or 18 in a frame 18 high.
  if (m_bButton && m_pGrid) bw = std::min<int>(360 / m_pGrid->m_nTwipsX, rc.Height());
  // OnSize can come while the frame is being created, before its children exist, so each window is
  // tested first.
  if (::IsWindow(m_edit.m_hWnd)) m_edit.MoveWindow(0, 0, std::max<int>(0, rc.Width() - bw), rc.Height(), TRUE);
  if (::IsWindow(m_button.m_hWnd)) m_button.MoveWindow(rc.Width() - bw, 0, bw, rc.Height(), TRUE);
}

void CGridEditFrame::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  LayoutChildren();
}

BOOL CGridEditFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Clicks of the button arrive here as a command. The grid may destroy this frame during the
  // call, so nothing of it is used afterwards.
  if (LOWORD(wParam) == 10001 && m_pGrid) {
    m_pGrid->fireClickEditButton();
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

void CGridEditFrame::OnDestroy() {
  if (::IsWindow(m_button.m_hWnd)) m_button.DestroyWindow();
  if (::IsWindow(m_edit.m_hWnd)) m_edit.DestroyWindow();
  CWnd::OnDestroy();
}
