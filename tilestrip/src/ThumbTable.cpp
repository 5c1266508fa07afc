// The thumbnail control's card tables and drawing lists.
#include "Thumbnail.h"
#include "GridCtrl.h"

#include <algorithm>

namespace {
const long kErrArg = (long)0x800A0005;

// The record contains a CString, so its plain fields are set one by one; a memset over the whole
// struct would overwrite the string object.
struct NmTable : tagNM_THUMBVIEW {
  explicit NmTable(int code) {
    hdr.hwndFrom = nullptr;
    hdr.idFrom = 0;
    hdr.code = (UINT)code;
    index = gridRow = gridCol = listItem = 0;
    data1 = data2 = 0;
    keyCode = button = shift = 0;
    x = y = 0;
  }
};
}  // namespace

// Status 0 takes effect at once; any other value is merely stored here, and a card gets its table
// when showTable runs for it.
void CThumbnail::SetGridStatus(short status) {
  m_wGridStatus = (WORD)status;
  if (status == 0) {
    // Back to labels: the card tables go away with their windows.
    for (CThumbItem* item : m_items) destroyTable(item);
    m_nLabelHeight = 16;
    SetImageSize(m_wImageSize, m_wImageSize, 16);
  }
}

CGridCtrl* CThumbnail::GetItemGrid(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[index]->m_pGrid;
}

// An index out of range raises the argument error, while a valid card without a table quietly
// yields an empty string.
CString CThumbnail::GetGridValue(long index, long row, long col) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg), CString();
  CGridCtrl* grid = m_items[index]->m_pGrid;
  return grid ? grid->GetItemText((int)row, (int)col) : CString();
}

void CThumbnail::SetGridValue(long index, long row, long col, LPCTSTR text) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  if (CGridCtrl* grid = m_items[index]->m_pGrid) grid->SetItemText((int)row, (int)col, text);
}

void CThumbnail::SetGridTextClr(int index, long row, long col, COLORREF cr) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  if (CGridCtrl* grid = m_items[index]->m_pGrid) {
    grid->SetItemFgColour((int)row, (int)col, cr);
    // The table is a child window of its own, so the card's slot and the table are invalidated
    // separately.
    CRect rc;
    if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
    if (::IsWindow(grid->m_hWnd)) grid->Invalidate();
  }
}

void CThumbnail::SetGridBackClr(int index, long row, long col, COLORREF cr) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  if (CGridCtrl* grid = m_items[index]->m_pGrid) {
    grid->SetItemBkColour((int)row, (int)col, cr);
    CRect rc;
    if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
    if (::IsWindow(grid->m_hWnd)) grid->Invalidate();
  }
}

// Each window is destroyed before its object is deleted, and each pointer is then cleared, so a
// second call for the same card does nothing.
void CThumbnail::destroyTable(CThumbItem* item) {
  if (!item) return;
  if (item->m_pGrid) {
    if (::IsWindow(item->m_pGrid->m_hWnd)) item->m_pGrid->DestroyWindow();
    delete item->m_pGrid;
    item->m_pGrid = nullptr;
  }
  item->m_bGridWnd = FALSE;
  if (item->m_pDraList) {
    if (::IsWindow(item->m_pDraList->m_hWnd)) item->m_pDraList->DestroyWindow();
    delete item->m_pDraList;
    item->m_pDraList = nullptr;
  }
  if (item->m_pDraImages) {
    item->m_pDraImages->DeleteImageList();
    delete item->m_pDraImages;
    item->m_pDraImages = nullptr;
  }
}

void CThumbnail::destroyTablesOutside(int first, int end) {
  for (int i = 0; i < GetCount(); ++i)
    if ((i < first || i >= end) && (m_items[i]->m_pGrid || m_items[i]->m_pDraList)) destroyTable(m_items[i]);
}

// Trims the rectangle to whole rows. With a height of 100, rows of 20 and 4 table rows, min(5, 4)
// gives a height of 82; with drawings on, (5 + 1) / 2 = 3 rows give 62. Because of the 2 extra
// pixels the result can be slightly taller than the input: 80 becomes 82.
void CThumbnail::cutToRows(CRect& rc, int rowHeight) const {
  if (rowHeight <= 0) return;
  int n = rc.Height() / rowHeight;
  if (m_nCardDraMode) n = (n + 1) / 2;
  rc.bottom = rc.top + rowHeight * std::min(n, m_nGridRows) + 2;
}

// The index is not checked, so callers must pass a valid one. An existing table is moved and
// repainted at once; otherwise one is created and the parent is asked to fill it.
void CThumbnail::showTable(int index) {
  CThumbItem* item = m_items[index];
  CRect rc;
  if (!GetLabelRect(rc, index, 0)) return;
  if (item->m_pGrid && item->m_bGridWnd) {
    if (m_nViewMode == 1) cutToRows(rc, item->m_pGrid->GetRowHeight(0));
    item->m_pGrid->MoveWindow(&rc, FALSE);
    item->m_pGrid->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    if (m_nViewMode == 1 && m_nCardDraMode && item->m_pDraList && ::IsWindow(item->m_pDraList->m_hWnd)) {
      CRect list;
      item->m_pDraList->GetWindowRect(&list);
      ScreenToClient(&list);
      // The drawing list keeps its height and is placed directly under the trimmed table.
      CRect moved(rc.left, rc.bottom, rc.right, rc.bottom + list.Height());
      item->m_pDraList->MoveWindow(&moved, FALSE);
      item->m_rcDra = moved;
      item->m_pDraList->RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
    }
    return;
  }
  // The table must be stored on the card before the event goes out, because SetGridValue called
  // from the parent's handler does nothing without it.
  createTable(index, rc);
  Fire(THN_TABLEFILL, index);
}

void CThumbnail::createTable(int index, CRect rc) {
  CThumbItem* item = m_items[index];
  CRect full = rc;
  CGridCtrl* grid = new CGridCtrl(m_nGridRows, m_nGridCols, m_nGridFixedRows, m_nGridFixedCols);
  int rowHeight = grid->GetRowHeight(0);
  if (m_nViewMode == 1) cutToRows(rc, rowHeight);
  // On failure the card keeps no table, so the next showTable call tries again.
  if (!grid->Create(rc, this, 101, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP)) {
    delete grid;
    return;
  }
  grid->SetEditable(m_bEditGrid);
  grid->EnableDragAndDrop(TRUE);
  grid->SetRowResize(FALSE);
  // The first column takes 40% of the width, at most 150, and is dropped below 65: a width of 300
  // gives 120, 500 gives 150, and 150 gives 60 and therefore 0.
  int g = 4 * rc.Width() / 10;
  g = std::min(g, 150);
  if (g < 65) g = 0;
  grid->SetColumnWidth(0, g);
  if (m_nViewMode == 1) {
    int c1 = rc.Width() - g - 2;
    // When the rows don't fit, the table shows a vertical scroll bar, so the second column gives
    // up that width.
    if (rc.Height() < m_nGridRows * rowHeight) c1 -= ::GetSystemMetrics(SM_CXVSCROLL);
    grid->SetColumnWidth(1, c1);
    grid->SetColumnResize(TRUE);
  } else {
    grid->SetColumnWidth(1, rc.Width() - g - 2);
    for (int r = 0; r < 3; ++r) grid->SetRowHeight(r, rc.Height() / 3);
  }
  item->m_pGrid = grid;
  item->m_bGridWnd = TRUE;
  hold(item);
  if (m_nViewMode == 1 && m_nCardDraMode) {
    // The list gets what cutToRows left free, from the table's bottom edge to the end of the
    // untrimmed rectangle.
    CRect list(rc.left, rc.bottom, rc.right, full.bottom);
    int h = list.Height(), w = list.Width();
    // Picture size follows the tighter dimension: 400 by 100 gives 100 - 22 = 78, 250 by 100 gives
    // 125 - 55 = 70. Small areas can go negative, hence the minimum of 1.
    int s = 3 * h < w ? h - 22 : w / 2 - 55;
    if (s < 1) s = 1;
    CListCtrl* ctrl = new CListCtrl;
    if (ctrl->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_ICON | LVS_SINGLESEL, list, this, 1000)) {
      CImageList* images = new CImageList;
      images->Create(s, s, ILC_COLOR24, 0, 1);
      ctrl->SetImageList(images, LVSIL_NORMAL);
      item->m_pDraList = ctrl;
      item->m_pDraImages = images;
      item->m_rcDra = list;
    } else {
      delete ctrl;
    }
  }
}

void CThumbnail::RelloadGridData() {
  // One row beyond the full ones is included for a partly visible row: top 4, 2 rows and 3 columns
  // give cards 4 to 12.
  int end = std::min(GetCount(), m_nTopIndex + (m_nRows + 1) * m_nCols);
  destroyTablesOutside(m_nTopIndex, end);
  for (int i = m_nTopIndex; i < end; ++i) {
    // In table mode a card without a table is skipped, since showTable requests the fill when it
    // creates one.
    if (m_wGridStatus == 0 || m_items[i]->m_pGrid) Fire(THN_TABLEFILL, i);
    CRect rc;
    if (::IsWindow(m_hWnd) && i < GetCount() && slotRect(i, rc)) InvalidateRect(&rc);
  }
}

CListCtrl* CThumbnail::GetDraListCtrl(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[index]->m_pDraList;
}

CImageList* CThumbnail::GetDraImageList(int index) {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_items[index]->m_pDraImages;
}

void CThumbnail::SetDraImageList(int index, CImageList* list) {
  if (index < 0 || index >= GetCount()) return;
  if (CListCtrl* ctrl = m_items[index]->m_pDraList) ctrl->SetImageList(list, LVSIL_NORMAL);
}

CRect& CThumbnail::GetDraRect(int index) {
  if (index < 0 || index >= GetCount()) {
    // The caller gets a writable reference, so the shared fallback is emptied again on each use.
    m_rcEmpty.SetRectEmpty();
    return m_rcEmpty;
  }
  return m_items[index]->m_rcDra;
}

int CThumbnail::GetThumbIndexFromGridItem(tagNM_GRIDVIEW* nm) {
  if (!nm) return -1;
  for (int i = 0; i < GetCount(); ++i) {
    CGridCtrl* grid = m_items[i]->m_pGrid;
    if (grid && grid->m_hWnd == nm->hdr.hwndFrom) return i;
  }
  return -1;
}

BOOL CThumbnail::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* hdr = (NMHDR*)lParam;
  if (!hdr) return CWnd::OnNotify(wParam, lParam, pResult);
  // Id 1000 is the one createTable gives every drawing list, so it can't tell the cards apart; the
  // card is found from the cursor position instead.
  if (hdr->idFrom == 1000 && hdr->code == (UINT)NM_DBLCLK) {
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    int card = HitTest(pt.x, pt.y);
    if (card >= 0) {
      ClearSelectItem();
      m_items[card]->m_nFlags |= 1;
      CRect rc;
      if (slotRect(card, rc)) InvalidateRect(&rc);
      NmTable nm(THN_DRAWINGDBLCLICK);
      nm.index = card;
      nm.listItem = ((NMITEMACTIVATE*)lParam)->iItem;
      SendMessageToParent(&nm);
    }
    if (pResult) *pResult = 0;
    return TRUE;
  }
  // The cast comes before the sender is known, but the lookup reads just the common header; the
  // row and column are used after a card's table has matched.
  tagNM_GRIDVIEW* gv = (tagNM_GRIDVIEW*)lParam;
  int card = GetThumbIndexFromGridItem(gv);
  if (card < 0) return CWnd::OnNotify(wParam, lParam, pResult);
  CThumbItem* item = m_items[card];
  auto cellEvent = [&](int code) -> LRESULT {
    NmTable nm(code);
    nm.index = card;
    nm.gridRow = gv->iRow;
    nm.gridCol = gv->iColumn;
    // The text is read back from the table for the end of an edit; other events leave it empty.
    if (code == THN_TABLEENDEDIT && item->m_pGrid) nm.text = item->m_pGrid->GetItemText(gv->iRow, gv->iColumn);
    return SendMessageToParent(&nm);
  };
  LRESULT result = 0;
  switch (hdr->code) {
    case NM_CLICK:
      cellEvent(THN_TABLECLICK);
      // Set after the event, so a handler calling GetTableCard still sees the previous card.
      m_nGridCard = card;
      break;
    case NM_DBLCLK:
      cellEvent(THN_TABLEDBLCLICK);
      m_nGridCard = card;
      break;
    case NM_RCLICK:
    case LVN_ITEMCHANGING:
      // Moving to another card's table clears the selection in the old one. The stored index is
      // checked again because cards may have been removed since.
      if (card != m_nGridCard && m_nGridCard >= 0 && m_nGridCard < GetCount() && m_items[m_nGridCard]->m_pGrid)
        m_items[m_nGridCard]->m_pGrid->ClearSelection();
      m_nGridCard = card;
      break;
    case LVN_ITEMCHANGED:
      m_nGridCard = card;
      break;
    case LVN_BEGINLABELEDIT:
      // Here the parent's answer is passed back to the table; the other cases return 0.
      if (item->m_pGrid) result = cellEvent(THN_TABLESTARTEDIT);
      m_nGridCard = card;
      break;
    case LVN_ENDLABELEDIT:
      if (item->m_pGrid) cellEvent(THN_TABLEENDEDIT);
      m_nGridCard = card;
      break;
    case LVN_BEGINDRAG:
      // A drag is reported to the parent as the start of an edit, but its answer is not used.
      cellEvent(THN_TABLESTARTEDIT);
      m_nGridCard = card;
      break;
    default:
      return CWnd::OnNotify(wParam, lParam, pResult);
  }
  if (pResult) *pResult = result;
  return TRUE;
}
