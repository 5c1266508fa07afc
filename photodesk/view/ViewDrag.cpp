// Dragging photos out of the list and scrolling the view while something is
// dragged over it.
#include "QvDBMainView.h"

#include "PhotoDragBlock.h"
#include "QvDBMainDoc.h"

#include <Cabinet.h>
#include <Construction.h>

namespace {

const int kScrollZone = 20;  // pixels at the top and bottom that scroll a drag

}  // namespace

// Marks the photos whose grid rows are selected: rows[i] stands for grid row i + 1, as row 0 holds
// the headings. Returns how many are marked, or -1 for a selection that does not name whole rows;
// rows may then hold marks from earlier ranges, so test the result first.
int CQvDBMainView::GetGridSelectedRows(CByteArray& rows) {
  const int count = std::max(0, m_grid.GetRows() - 1);
  rows.SetSize(count);
  for (int i = 0; i < count; i++) rows[i] = 0;
  int marked = 0;
  for (short k = 0; k < (short)m_grid.GetSelRangeCount(); k++) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    const short kind = m_grid.GetSelRange(k, &r1, &c1, &r2, &c2);
    if (kind == 2 || kind == 3) return -1;  // whole columns or a block
    if (kind != 1) continue;                // a single cell names no photo
    // The ends may come in either order, the heading row is left out and overlapping ranges count
    // a row once. With 5 photos, a range from 4 to 0 marks rows[0] to rows[3].
    for (int r = std::max(1, std::min(r1, r2)); r <= std::max(r1, r2) && r - 1 < count; r++)
      if (!rows[r - 1]) {
        rows[r - 1] = 1;
        marked++;
      }
  }
  return marked;
}

HGLOBAL CQvDBMainView::BuildGridPictureBlock() {
  CQvDBMainDoc* doc = GetDocument();
  CByteArray rows;
  if (!m_pCab || !doc || GetGridSelectedRows(rows) <= 0) return nullptr;
  CPhotoDragBlock node;
  node.Alloc(DDN_GROW);
  node.Header()->lCon = doc->m_pCon ? (LONG)doc->m_pCon->ID() : 0;
  node.Header()->lCab = m_nCurCab;
  node.Header()->dwSender = (DWORD)(ULONG_PTR)AfxGetInstanceHandle();
  // Rows past the photo count are skipped; if no photo is left, the caller gets null instead of an
  // empty block.
  for (INT_PTR i = 0; i < rows.GetSize(); i++)
    if (rows[i] && i < m_pCab->CountPic()) node.Add((DWORD)m_pCab->ItemIDPic((int)i));
  if (node.GetCount() == 0) return nullptr;
  return node.Detach();
}

CRect CQvDBMainView::DisplayRect() {
  CRect area;
  GetClientRect(&area);
  if (m_tab.GetSafeHwnd()) m_tab.AdjustRect(FALSE, &area);
  return area;
}

BOOL CQvDBMainView::AutoScroll(CPoint point) {
  const CRect area = DisplayRect();
  const BOOL up = point.y < area.top + kScrollZone;
  // Up wins where the zones overlap in a low window. For an area from 100 to 500, up holds for y
  // below 120 and down from 480 on.
  const BOOL down = !up && point.y >= area.bottom - kScrollZone;
  if (!up && !down) return FALSE;
  if (m_nViewMode == PV_LIST) {
    if (!m_grid.GetSafeHwnd()) return FALSE;
    const int top = m_grid.GetTopRow(), last = m_grid.GetRows() - 1;
    if (up) {
      if (top <= m_grid.GetFixedRows()) return FALSE;
      m_grid.SetTopRow(top - 1);
    } else {
      if (last < m_grid.GetFixedRows() || m_grid.IsRowVisibleFull(last)) return FALSE;
      m_grid.SetTopRow(top + 1);
    }
    return m_grid.GetTopRow() != top;
  }
  if (m_nViewMode == PV_FILES || !m_thumbs.GetSafeHwnd()) return FALSE;
  const int top = m_thumbs.GetTopIndex();
  const int cols = std::max(1, m_thumbs.GetVisibleCols()), rows = std::max(1, m_thumbs.GetVisibleRows());
  if (up) {
    if (top <= 0) return FALSE;
    m_thumbs.SetTopIndex(std::max(0, top - cols));
  } else {
    // Stops once the last item is on the page: with 4 columns, 3 rows and top 12, 24 items stay
    // put, while 25 move the top to 16.
    if (top + rows * cols >= m_thumbs.GetCount()) return FALSE;
    m_thumbs.SetTopIndex(top + cols);
  }
  return m_thumbs.GetTopIndex() != top;
}

int CQvDBMainView::ItemAt(CPoint point) {
  if (!DisplayRect().PtInRect(point)) return -1;
  CPoint at = point;
  ClientToScreen(&at);
  if (m_nViewMode == PV_LIST) {
    // A data cell or a row number names the row's photo.
    m_grid.ScreenToClient(&at);
    int row = -1, col = -1;
    m_grid.HitTest(at.x, at.y, &row, &col);
    return row >= 1 && row < m_grid.GetRows() && col >= 0 ? row - 1 : -1;
  }
  if (m_nViewMode == PV_FILES) return -1;
  m_thumbs.ScreenToClient(&at);
  return m_thumbs.HitTest(at.x, at.y);
}
