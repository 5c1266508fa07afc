/*
 * Shows a tree in an owner-drawn report list. The nodes own the tree and the row data, while list
 * items exist only for nodes that are shown, each holding its node's pointer as item data.
 * Expanding inserts items and collapsing deletes them, so row numbers shift, and RenumberRows then
 * refreshes the m_nRow values that the line drawing reads. Mouse and keys share m_nFocusCol, the
 * column that is highlighted and edited. EditCell opens an editor over a cell, and OnEndLabelEdit
 * stores the accepted text in both the row data and the list.
 */
#include "DLTreeListCtrl.h"

#include "DLCellEdit.h"

#include <algorithm>

#ifndef LVCFMT_JUSTIFYMASK
// The low two bits of a column format hold its alignment, so they are masked out before comparing
// with right or center.
#define LVCFMT_JUSTIFYMASK 0x0003
#endif
#ifndef ODT_LISTVIEW
#define ODT_LISTVIEW 102
#endif

// ---- rows and nodes ----------------------------------------------------------------

CDLTreeRow::~CDLTreeRow() {
  // The map holds plain pointers, so the row has to free its choice lists itself.
  POSITION pos = m_choices.GetStartPosition();
  while (pos) {
    int key = 0;
    CStringList* pList = nullptr;
    m_choices.GetNextAssoc(pos, key, pList);
    delete pList;
  }
}

// Kinds, choices and texts are keyed without the tree column: column 2 is found under key 1. A
// column with no entry counts as a text cell.
int CDLTreeRow::GetCellKind(int nCol) const {
  int kind = DLCELL_TEXT;
  return m_kinds.Lookup(nCol - 1, kind) ? kind : DLCELL_TEXT;
}

CStringList* CDLTreeRow::GetChoices(int nCol) const {
  CStringList* pList = nullptr;
  return m_choices.Lookup(nCol - 1, pList) ? pList : nullptr;
}

// The row takes over the list and frees the one it replaces, so a pointer got earlier from
// GetChoices is no longer valid. Setting the same list again is harmless because of the pointer
// comparison.
void CDLTreeRow::SetChoices(int nCol, CStringList* pList) {
  CStringList* pOld = nullptr;
  if (m_choices.Lookup(nCol - 1, pOld) && pOld != pList) delete pOld;
  m_choices.SetAt(nCol - 1, pList);
}

CString CDLTreeRow::GetText(int nCol) const {
  if (nCol == 0) return m_strLabel;
  return nCol - 1 < m_texts.GetSize() ? m_texts[nCol - 1] : CString();
}

void CDLTreeRow::SetText(int nCol, const CString& str) {
  if (nCol == 0) {
    m_strLabel = str;
    return;
  }
  // The array grows only as far as needed. Setting column 3 on an empty row makes three texts, of
  // which the first two stay empty.
  if (m_texts.GetSize() < nCol) m_texts.SetSize(nCol);
  m_texts[nCol - 1] = str;
}

CDLTreeNode::CDLTreeNode(CDLTreeRow* pRow, CDLTreeNode* pParent, int nLevel)
    : m_pParent(pParent), m_pRow(pRow), m_nLevel(nLevel) {}

// Frees everything below the node, child rows included, but not the node's own row. Whoever
// deletes a node deletes its m_pRow first, as the loop below does.
CDLTreeNode::~CDLTreeNode() {
  POSITION pos = m_children.GetHeadPosition();
  while (pos) {
    auto* pChild = static_cast<CDLTreeNode*>(m_children.GetNext(pos));
    delete pChild->m_pRow;
    delete pChild;
  }
  m_children.RemoveAll();
}

// ---- the control ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDLTreeListCtrl, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClick)
  ON_NOTIFY_REFLECT(LVN_KEYDOWN, OnKeyDownList)
  ON_NOTIFY_REFLECT(LVN_ENDLABELEDIT, OnEndLabelEdit)
  ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
  ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_CHAR()
END_MESSAGE_MAP()

CDLTreeListCtrl::CDLTreeListCtrl() {
  m_penLine.CreatePen(PS_SOLID, 1, RGB(192, 192, 192));
  m_penBox.CreatePen(PS_SOLID, 1, RGB(198, 198, 198));
  m_penSign.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  m_brBox.CreateSolidBrush(RGB(255, 255, 255));
}

CDLTreeListCtrl::~CDLTreeListCtrl() {
  POSITION pos = m_roots.GetHeadPosition();
  while (pos) {
    auto* pNode = static_cast<CDLTreeNode*>(m_roots.GetNext(pos));
    delete pNode->m_pRow;
    delete pNode;
  }
  m_roots.RemoveAll();
  DropLookupButton();
}

void CDLTreeListCtrl::DropLookupButton() {
  if (m_pLookup) {
    // When the list window is destroyed its child windows go with it, so the button's window may
    // already be gone while the object still has to be freed.
    if (::IsWindow(m_pLookup->m_hWnd)) m_pLookup->DestroyWindow();
    delete m_pLookup;
  }
  m_pLookup = nullptr;
  m_nLookupRow = -1;
}

BOOL CDLTreeListCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  // Owner drawing brings the measure and draw messages to OnChildNotify. Single selection lets
  // GetSelectedRow speak for the whole list, and sharing the image lists keeps the control from
  // destroying them.
  cs.style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | LVS_OWNERDRAWFIXED;
  return CListCtrl::PreCreateWindow(cs);
}

// Base behaviour of the overridables.
int CDLTreeListCtrl::GetRowImage(CDLTreeNode*) { return 0; }
COLORREF CDLTreeListCtrl::GetFocusCellColor() { return ::GetSysColor(COLOR_WINDOWTEXT); }
BOOL CDLTreeListCtrl::CanExpand(CDLTreeNode*, int) { return TRUE; }
void CDLTreeListCtrl::OnExpanded(CDLTreeNode*, int) {}
BOOL CDLTreeListCtrl::CanCollapse(CDLTreeNode*) { return TRUE; }
void CDLTreeListCtrl::OnCollapsed(CDLTreeNode*) {}
BOOL CDLTreeListCtrl::CanExpandAll(CDLTreeNode*, int) { return TRUE; }
BOOL CDLTreeListCtrl::CanCollapseByKey(CDLTreeNode*, int) { return TRUE; }
BOOL CDLTreeListCtrl::CanExpandByKey(CDLTreeNode*, int) { return TRUE; }
// FALSE means the key was not used up, and PreTranslateMessage then opens the plain editor itself.
BOOL CDLTreeListCtrl::EditSelectedByKey() { return FALSE; }
BOOL CDLTreeListCtrl::EditSelectedByTyping() {
  const int nSel = GetSelectedRow();
  CDLTreeNode* pNode = GetNodeOfRow(nSel);
  // Typing opens only text cells. With nothing selected the row is -1, which GetNodeOfRow turns
  // into null.
  if (!pNode || m_nFocusCol == 0 || pNode->GetRow()->GetCellKind(m_nFocusCol) != DLCELL_TEXT) return FALSE;
  return EditCell(nSel, m_nFocusCol) != nullptr;
}
BOOL CDLTreeListCtrl::AcceptClick(LVHITTESTINFO*) { return TRUE; }
BOOL CDLTreeListCtrl::IsRowFaulty(CDLTreeNode*) { return FALSE; }
BOOL CDLTreeListCtrl::IsTextFaulty(int, const CString&) { return FALSE; }

void CDLTreeListCtrl::EditOnClick(UINT, CPoint, LVHITTESTINFO* pHit) {
  if (pHit->iSubItem != 0) EditCell(pHit->iItem, pHit->iSubItem);
}

void CDLTreeListCtrl::StoreEditedText(CDLTreeNode* pNode, LVITEM* pItem) {
  CString str = pItem->pszText ? pItem->pszText : "";
  // The row data must be updated along with the list item, because collapsing deletes the item and
  // InsertRowOf later rebuilds it from the row data.
  pNode->m_pRow->SetText(pItem->iSubItem, str);
  SetItemText(pItem->iItem, pItem->iSubItem, str);
}

// ---- the node tree and the rows ----------------------------------------------------------

void CDLTreeListCtrl::InsertRowOf(CDLTreeNode* pNode, int nAt, int nIndent) {
  CDLTreeRow* pRow = pNode->m_pRow;
  LVITEM lvi = {};
  lvi.mask = LVIF_TEXT | LVIF_PARAM | LVIF_INDENT | LVIF_IMAGE;
  lvi.iItem = nAt;
  lvi.pszText = const_cast<LPTSTR>((LPCTSTR)pRow->m_strLabel);
  // GetNodeOfRow depends on this pointer; it is the only way from a list row back to its node.
  lvi.lParam = (LPARAM)pNode;
  lvi.iIndent = nIndent;
  // A placeholder; DrawItem asks GetRowImage and sets the real image when the row is first
  // painted.
  lvi.iImage = 0;
  int n = InsertItem(&lvi);
  for (int i = 0; i < pRow->m_texts.GetSize(); ++i) SetItemText(n, i + 1, pRow->m_texts[i]);
}

CDLTreeNode* CDLTreeListCtrl::AddRoot(CDLTreeRow* pRow) {
  if (!pRow) pRow = new CDLTreeRow;
  auto* pNode = new CDLTreeNode(pRow, nullptr, 1);
  pNode->m_nRow = GetItemCount();
  InsertRowOf(pNode, GetItemCount(), 1);
  m_roots.AddTail(pNode);
  return pNode;
}

// Adds to the tree only. The child gets a list row when the parent is next expanded, which the
// collapsed flag set below makes possible. No rows are removed here, so add children before the
// parent is expanded.
CDLTreeNode* CDLTreeListCtrl::InsertNode(CDLTreeNode* pParent, CDLTreeRow* pRow) {
  if (!pRow) pRow = new CDLTreeRow;
  auto* pNode = new CDLTreeNode(pRow, pParent, pParent->m_nLevel + 1);
  pParent->m_children.AddTail(pNode);
  pParent->m_bCollapsed = TRUE;
  return pNode;
}

// Inserts rows for the direct children and returns the row of the last one, or nRow when there is
// nothing to open. A node at row 2 with three children fills rows 3 to 5 and gives 5. nRow has to
// be the node's current row.
int CDLTreeListCtrl::Expand(CDLTreeNode* pNode, int nRow) {
  if (!pNode->HasChildren() || !pNode->m_bCollapsed) return nRow;
  LVITEM lvi = {};
  lvi.mask = LVIF_INDENT;
  lvi.iItem = nRow;
  lvi.iIndent = pNode->m_nLevel;
  SetItem(&lvi);
  pNode->m_bCollapsed = FALSE;
  int nAt = nRow;
  POSITION pos = pNode->m_children.GetHeadPosition();
  while (pos) {
    auto* pChild = static_cast<CDLTreeNode*>(pNode->m_children.GetNext(pos));
    InsertRowOf(pChild, ++nAt, pNode->m_nLevel + 1);
  }
  // Rows below the new ones have moved down, and DrawTreeLines compares the stored numbers.
  RenumberRows();
  return nAt;
}

// Deletes the rows of all shown descendants, which stand together starting at nPos. Each deletion
// moves the next row up to nPos, so the position never changes through the recursion.
void CDLTreeListCtrl::RemoveDescendantRows(CDLTreeNode* pNode, int nPos) {
  if (pNode->m_bCollapsed || !pNode->HasChildren()) return;
  // Set at each level on the way down, so a later Expand shows the direct children only.
  pNode->m_bCollapsed = TRUE;
  POSITION pos = pNode->m_children.GetHeadPosition();
  while (pos) {
    auto* pChild = static_cast<CDLTreeNode*>(pNode->m_children.GetNext(pos));
    RemoveDescendantRows(pChild, nPos);
    DeleteItem(nPos);
  }
}

void CDLTreeListCtrl::Collapse(CDLTreeNode* pNode) {
  if (!pNode->HasChildren()) return;
  SetRedraw(FALSE);
  RemoveDescendantRows(pNode, GetNodeRow(pNode) + 1);
  RenumberRows();
  SetRedraw(TRUE);
}

void CDLTreeListCtrl::ExpandSubtree(CDLTreeNode* pNode, int& nLast) {
  // The row is looked up afresh because expanding earlier siblings has pushed this node down.
  if (pNode->HasChildren()) nLast = Expand(pNode, GetNodeRow(pNode));
  POSITION pos = pNode->m_children.GetHeadPosition();
  while (pos) ExpandSubtree(static_cast<CDLTreeNode*>(pNode->m_children.GetNext(pos)), nLast);
}

namespace {
// Depth-first position of a node among the shown ones; -1 when not reached.
bool WalkShown(const CObList& list, const CDLTreeNode* pWanted, int& nIndex) {
  POSITION pos = list.GetHeadPosition();
  while (pos) {
    auto* pNode = static_cast<CDLTreeNode*>(list.GetNext(pos));
    if (pNode == pWanted) return true;
    ++nIndex;
    // Only open nodes add their children to the count. With an open root, an open A holding A1 and
    // A2, and then B, the root is 0, A is 1 and B is 4.
    if (!pNode->m_bCollapsed && WalkShown(pNode->m_children, pWanted, nIndex)) return true;
  }
  return false;
}

// Counts collapsed descendants as well, so the result can exceed the number of list rows.
int CountAll(const CObList& list) {
  int n = 0;
  POSITION pos = list.GetHeadPosition();
  while (pos) n += 1 + CountAll(static_cast<CDLTreeNode*>(list.GetNext(pos))->m_children);
  return n;
}
}  // namespace

// Finds the row by walking the tree instead of reading m_nRow, so it is right even before
// RenumberRows has run. A node under a collapsed one gives -1.
int CDLTreeListCtrl::GetNodeRow(CDLTreeNode* pNode) const {
  int n = 0;
  return WalkShown(m_roots, pNode, n) ? n : -1;
}

void CDLTreeListCtrl::RenumberRows() {
  for (int i = 0, n = GetItemCount(); i < n; ++i)
    if (CDLTreeNode* pNode = GetNodeOfRow(i)) pNode->m_nRow = i;
}

int CDLTreeListCtrl::CountNodes() const { return CountAll(m_roots); }

CDLTreeNode* CDLTreeListCtrl::GetNodeOfRow(int nRow) const {
  // Callers may pass -1 straight from GetSelectedRow and get null back.
  if (nRow < 0 || nRow >= GetItemCount()) return nullptr;
  return reinterpret_cast<CDLTreeNode*>(GetItemData(nRow));
}

int CDLTreeListCtrl::GetSelectedRow() const { return GetNextItem(-1, LVNI_SELECTED); }

namespace {
// Looks strictly below p; p itself is not compared.
bool InSubtree(const CDLTreeNode* p, const CDLTreeNode* pWanted) {
  POSITION pos = p->m_children.GetHeadPosition();
  while (pos) {
    auto* c = static_cast<const CDLTreeNode*>(p->m_children.GetNext(pos));
    if (c == pWanted || InSubtree(c, pWanted)) return true;
  }
  return false;
}
}  // namespace

// Expands pFrom (shown) and, from the top down, every node on the way to
// pNode below it.
BOOL CDLTreeListCtrl::ExpandPathTo(CDLTreeNode* pFrom, CDLTreeNode* pNode) {
  if (pFrom == pNode) return TRUE;
  // The children need rows before the next level can be expanded, hence the order from the top
  // down. The wanted node itself is not opened.
  Expand(pFrom, GetNodeRow(pFrom));
  POSITION pos = pFrom->m_children.GetHeadPosition();
  while (pos) {
    auto* pChild = static_cast<CDLTreeNode*>(pFrom->m_children.GetNext(pos));
    if (pChild == pNode) return TRUE;
    if (InSubtree(pChild, pNode)) return ExpandPathTo(pChild, pNode);
  }
  return FALSE;
}

// Opens whatever hides the node, then selects it and returns its row, or -1 when there is none.
// The root is taken to stand at row 0.
int CDLTreeListCtrl::SelectNode(CDLTreeNode* pNode) {
  if (!pNode) return -1;
  if (!pNode->m_pParent) {
    SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    return 0;
  }
  // Climbs to the ancestor directly under the root, since the path is opened from there.
  CDLTreeNode* pA = pNode;
  while (pA->m_pParent && pA->m_pParent->m_pParent) pA = pA->m_pParent;
  if (!pA->m_pParent) return -1;
  CDLTreeNode* pRoot = pA->m_pParent;
  CWaitCursor wait;
  SetRedraw(FALSE);
  if (pRoot->m_bCollapsed) Expand(pRoot, 0);
  if (pA != pNode) ExpandPathTo(pA, pNode);
  // The row is settled only after the expansions above have inserted theirs.
  int nRow = GetNodeRow(pNode);
  if (nRow >= 0) SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  SetRedraw(TRUE);
  if (nRow >= 0) EnsureVisible(nRow, TRUE);
  return nRow;
}

// Rows go first, while the node's children and collapsed flag still tell how many there are. Then
// the node leaves its owner's list, and only then is it freed.
void CDLTreeListCtrl::DeleteNode(CDLTreeNode* pNode, int nRow) {
  SetRedraw(FALSE);
  DeleteItem(nRow);
  // The node's own row is already gone, so its first child now stands at nRow, not one below as in
  // Collapse.
  RemoveDescendantRows(pNode, nRow);
  CObList& owner = pNode->m_pParent ? pNode->m_pParent->m_children : m_roots;
  if (POSITION pos = owner.Find(pNode)) owner.RemoveAt(pos);
  delete pNode->m_pRow;
  delete pNode;
  RenumberRows();
  if (nRow - 1 >= 0) {
    // Selects the row that moved up, or the one above when the last was deleted: of five rows,
    // deleting row 4 selects row 3. Deleting row 0 selects nothing.
    int nSel = nRow < GetItemCount() ? nRow : nRow - 1;
    SetItemState(nSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  SetRedraw(TRUE);
  Invalidate();
}

void CDLTreeListCtrl::DeleteAll() {
  while (!m_roots.IsEmpty()) DeleteNode(static_cast<CDLTreeNode*>(m_roots.GetHead()), 0);
  // The rows it stood beside are gone (a page switch rebuilds them all).
  DropLookupButton();
}

// ---- drawing ---------------------------------------------------------------------------

BOOL CDLTreeListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // The parent's owner-draw messages are reflected to the list and answered here, so the parent
  // window needs no drawing code for it.
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    if (pResult) *pResult = TRUE;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

void CDLTreeListCtrl::MeasureItem(LPMEASUREITEMSTRUCT lpMis) {
  if (lpMis->CtlType != ODT_LISTVIEW) return;
  CClientDC dc(this);
  CFont* pOld = dc.SelectObject(GetFont());
  TEXTMETRIC tm = {};
  dc.GetTextMetrics(&tm);
  dc.SelectObject(pOld);
  // The four extra pixels leave room around the text; a 16 pixel font without external leading
  // gives rows of 20.
  lpMis->itemHeight = (UINT)(tm.tmHeight + tm.tmExternalLeading + 4);
}

// Returns the text unchanged when it fits, and otherwise shortens it until it fits together with
// the dots. When not even one character fits, only the dots remain. DrawItem compares the result
// with the original to see whether it was cut.
CString CDLTreeListCtrl::FitText(CDC* pDC, const CString& str, int nWidth, int nMargin) {
  if (str.IsEmpty() || pDC->GetTextExtent(str).cx + nMargin < nWidth) return str;
  static const char kDots[] = "...";
  const int dots = pDC->GetTextExtent(kDots, 3).cx;
  CString work = str;
  while (!work.IsEmpty()) {
    // Shorten by one character, never leaving half of a double-byte one.
    int n = work.GetLength(), cut = 0;
    // The walk starts at the front because a trail byte cannot be told apart from the end. For one
    // single-byte and one double-byte character the steps reach 0, 1 and 3, so cut is 1 and the
    // whole second character goes.
    for (int i = 0; i < n;) {
      int step = _ismbblead((unsigned char)work[i]) && i + 1 < n ? 2 : 1;
      cut = i;
      i += step;
    }
    work = work.Left(cut);
    if (pDC->GetTextExtent(work).cx + dots + nMargin < nWidth) break;
  }
  return work + kDots;
}

void CDLTreeListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  if (lpDis->CtlType != ODT_LISTVIEW || lpDis->itemAction != ODA_DRAWENTIRE) return;
  // Fetched at the first paint; a list without small images draws nothing.
  if (!m_pImages) m_pImages = GetImageList(LVSIL_SMALL);
  if (!m_pImages) return;
  CDC* pDC = CDC::FromHandle(lpDis->hDC);
  const int nRow = (int)lpDis->itemID;
  CDLTreeNode* pNode = GetNodeOfRow(nRow);
  if (!pNode) return;
  LVITEM lvi = {};
  // The label is read into this buffer, so at most 259 bytes of it are drawn. The other columns
  // are not bound by it.
  char text[260] = {};
  lvi.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE | LVIF_INDENT;
  lvi.iItem = nRow;
  lvi.stateMask = 0xFFFF;
  lvi.pszText = text;
  lvi.cchTextMax = sizeof text;
  GetItem(&lvi);
  const bool selected = (lvi.state & LVIS_SELECTED) != 0;
  const bool faulty = IsRowFaulty(pNode) != FALSE;
  COLORREF back, fore;
  if (selected) {
    back = ::GetSysColor(COLOR_HIGHLIGHT);
    fore = faulty ? RGB(255, 0, 0) : ::GetSysColor(COLOR_HIGHLIGHTTEXT);
  } else {
    back = faulty ? RGB(255, 255, 255) : ::GetSysColor(COLOR_WINDOW);
    fore = faulty ? RGB(255, 0, 0) : ::GetSysColor(COLOR_WINDOWTEXT);
  }

  CRect rcRow = lpDis->rcItem;
  // The list's own background under the tree part, as the list erases it.
  pDC->FillSolidRect(rcRow, ::GetSysColor(COLOR_WINDOW));
  const int cx = m_cxImage, cy = m_cyImage;
  const int level = pNode->m_nLevel;
  const int col0 = GetColumnWidth(0);
  int image = GetRowImage(pNode);
  // Written back only when it differs; otherwise each paint would change the item again.
  if (image != -1 && image != lvi.iImage) SetItem(nRow, 0, LVIF_IMAGE, nullptr, image, 0, 0, 0);
  const int imgX = rcRow.left + level * cx;
  const int imgY = rcRow.bottom - cy - (rcRow.bottom - cy - rcRow.top) / 2;
  // How far the image reaches past the first column. At level 2 with 16 pixel images it spans 32
  // to 48, so a column of 40 gives 8 and the image is clipped at 40. A column of 30 gives 18, more
  // than a whole image, and the tree part is dropped.
  const int over = rcRow.left + (level + 1) * cx - col0;
  bool drawTree = true;
  if (rcRow.left + (level + 1) * cx > col0 - 2) {
    if (over > cx) drawTree = false;
  }
  if (drawTree && image >= 0) {
    int saved = pDC->SaveDC();
    if (over > 0) pDC->IntersectClipRect(imgX, imgY, imgX + cx - over, imgY + cy);
    m_pImages->Draw(pDC, image, CPoint(imgX, imgY), ILD_TRANSPARENT);
    // Lifts the clip again, or the lines and texts drawn after it would be cut as well.
    pDC->RestoreDC(saved);
  }
  if (drawTree) DrawTreeLines(pDC, pNode, nRow, rcRow);

  CRect rcBack(std::min(rcRow.left + (level + 1) * cx + 2, col0), rcRow.top, rcRow.right, rcRow.bottom);
  pDC->FillSolidRect(rcBack, back);
  CRect rcLabel(rcBack.left, rcRow.top, std::max(rcBack.left, rcRow.left + col0), rcRow.bottom);
  if (selected && m_nFocusCol == 0) {
    pDC->FillSolidRect(rcLabel, GetFocusCellColor());
    pDC->DrawFocusRect(rcLabel);
  }
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(fore);
  const UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_EXTERNALLEADING;
  CString label = FitText(pDC, text, rcLabel.Width(), 0);
  pDC->DrawText(label, rcLabel, fmt | DT_LEFT);

  CRect rcClip;
  pDC->GetClipBox(rcClip);
  CHeaderCtrl* pHeader = GetHeaderCtrl();
  const int nCols = pHeader ? pHeader->GetItemCount() : 0;
  int left = rcRow.left + col0;
  for (int c = 1; c < nCols; ++c) {
    const int w = GetColumnWidth(c);
    CRect rcCell(left, rcRow.top, left + w, rcRow.bottom);
    // Advances for skipped columns too, since the next cell's position builds on it.
    left += w;
    if (rcCell.right >= rcClip.left && rcCell.left <= rcClip.right) {
      LVCOLUMN col = {};
      col.mask = LVCF_FMT;
      GetColumn(c, &col);
      CString cell = GetItemText(nRow, c);
      // The margin of 8 matches the 4 pixels taken off each side of the text rectangle below.
      CString shown = FitText(pDC, cell, w, 8);
      UINT align = DT_LEFT;
      // A shortened text keeps left alignment, so its beginning lines up with the cell.
      if (shown == cell) {
        if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) align = DT_RIGHT;
        else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) align = DT_CENTER;
      }
      if (selected && c == m_nFocusCol) DrawFocusCell(pDC, rcCell);
      pDC->SetTextColor(fore);
      CRect rcText = rcCell;
      rcText.DeflateRect(4, 0);
      pDC->DrawText(shown, rcText, fmt | align);
    }
    if (selected) {
      DrawCellDecoration(pDC, nRow, c, rcCell);
    } else if (m_pLookup && m_nLookupRow == nRow) {
      // The button belongs to the selected row only.
      DropLookupButton();
    }
  }
}

void CDLTreeListCtrl::DrawFocusCell(CDC* pDC, const CRect& rcCell) {
  CRect rc(rcCell.left + 1, rcCell.top, rcCell.right, rcCell.bottom - 1);
  pDC->FillSolidRect(rc, GetFocusCellColor());
  pDC->DrawFocusRect(rc);
}

void CDLTreeListCtrl::DrawCellDecoration(CDC* pDC, int nRow, int nCol, const CRect& rcCell) {
  CDLTreeNode* pNode = GetNodeOfRow(nRow);
  if (!pNode) return;
  const int kind = pNode->m_pRow->GetCellKind(nCol);
  // A choice cell only gets a painted arrow. A lookup cell gets a real child button, one for the
  // whole list, created at the first need and then moved from row to row.
  if (kind == DLCELL_CHOICE) {
    CRect rc(rcCell.right - ::GetSystemMetrics(SM_CYVSCROLL), rcCell.top, rcCell.right, rcCell.bottom);
    pDC->DrawFrameControl(rc, DFC_SCROLL, DFCS_SCROLLDOWN);
  } else if (kind == DLCELL_LOOKUP) {
    // The cell's position on the list's client area (the row picture starts
    // at the row's left end, which the list scrolls).
    CRect rcItem;
    GetItemRect(nRow, rcItem, LVIR_BOUNDS);
    CRect rc(rcItem.left + rcCell.right - 20, rcItem.top, rcItem.left + rcCell.right, rcItem.bottom);
    if (!m_pLookup) {
      m_pLookup = new CButton;
      if (!m_pLookup->Create("...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rc, this, IDC_DL_LOOKUP)) {
        // With the pointer cleared, the next paint of the row tries again.
        delete m_pLookup;
        m_pLookup = nullptr;
        return;
      }
      m_pLookup->SetFont(GetFont());
    } else if (m_nLookupRow != nRow) {
      m_pLookup->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_nLookupRow = nRow;
  }
}

void CDLTreeListCtrl::DrawTreeLines(CDC* pDC, CDLTreeNode* pNode, int nRow, const CRect& rc) {
  // A root gets neither lines nor an expand box.
  if (!pNode->m_pParent) return;
  const int cx = m_cxImage, cy = m_cyImage;
  const int col0 = GetColumnWidth(0);
  const int yc = rc.top + ((rc.bottom - cy - rc.top) >> 1) + (cx >> 1);
  // The middle of the image column before the given level. For level 2 and 16 pixel images that is
  // 24, under the center of the parent's image.
  auto X = [&](int level) { return rc.left + level * cx - (cx >> 1); };
  CPen* pOld = pDC->SelectObject(&m_penLine);
  CDLTreeNode* pChild = pNode;
  // Climbs from the node to the root. The first step draws the node's own branch; each further
  // step draws a through line only if that ancestor has a later sibling further down.
  for (CDLTreeNode* pParent = pNode->m_pParent; pParent; pChild = pParent, pParent = pParent->m_pParent) {
    auto* pLast = static_cast<CDLTreeNode*>(pParent->m_children.GetTail());
    const int x = X(pChild->m_nLevel);
    if (pChild == pNode) {
      const int xe = std::min(x + (cx >> 1), col0);
      // The last child's line stops at the middle of the row, as nothing follows it.
      if (pLast == pNode) {
        pDC->MoveTo(x, rc.top);
        pDC->LineTo(x, yc);
        pDC->MoveTo(x, yc);
        pDC->LineTo(xe, yc);
      } else if (pLast->m_nRow > nRow) {
        pDC->MoveTo(x, yc);
        pDC->LineTo(xe, yc);
        pDC->MoveTo(x, rc.top);
        pDC->LineTo(x, rc.bottom);
      }
    } else if (pLast != pChild && pLast->m_nRow > nRow) {
      pDC->MoveTo(x, rc.top);
      pDC->LineTo(x, rc.bottom);
    }
  }
  if (pNode->HasChildren()) {
    // For 16 pixel images this gives a box of 11 by 11. InExpandBox repeats the same sums, so the
    // two must be changed together.
    const int w = (cx >> 1) + 3, h = (cy >> 1) + 3;
    const int mx = X(pNode->m_nLevel);
    CRect box(mx - (w >> 1), yc - (h >> 1), mx - (w >> 1) + w, yc - (h >> 1) + h);
    pDC->SelectObject(&m_penBox);
    CBrush* pOldBr = pDC->SelectObject(&m_brBox);
    pDC->Rectangle(box);
    pDC->SelectObject(pOldBr);
    pDC->SelectObject(&m_penSign);
    // LineTo leaves out its end point, so the stroke covers five pixels centered on mx.
    pDC->MoveTo(mx - 2, yc);
    pDC->LineTo(mx + 3, yc);
    if (pNode->m_bCollapsed) {
      pDC->MoveTo(mx, yc - 2);
      pDC->LineTo(mx, yc + 3);
    } else {
      // An open node starts the line its children continue; mx + cx is the x that their level
      // gives.
      pDC->SelectObject(&m_penLine);
      const int x1 = mx + cx;
      pDC->MoveTo(x1, rc.top + cy + (rc.bottom - cy - rc.top) / 2);
      pDC->LineTo(x1, rc.bottom);
    }
  }
  pDC->SelectObject(pOld);
}

// ---- mouse -----------------------------------------------------------------------------

void CDLTreeListCtrl::RedrawRow(int nRow) {
  if (nRow >= 0) RedrawItems(nRow, nRow);
  UpdateWindow();
}

// Works out the box that DrawTreeLines paints, using the item's rectangle in client coordinates.
BOOL CDLTreeListCtrl::InExpandBox(CDLTreeNode* pNode, int nRow, CPoint point) {
  if (!pNode->HasChildren()) return FALSE;
  CRect rc;
  if (!GetItemRect(nRow, rc, LVIR_BOUNDS)) return FALSE;
  const int cx = m_cxImage, cy = m_cyImage;
  const int yc = rc.top + ((rc.bottom - cy - rc.top) >> 1) + (cx >> 1);
  const int mx = rc.left + pNode->m_nLevel * cx - (cx >> 1);
  const int w = (cx >> 1) + 3, h = (cy >> 1) + 3;
  CRect box(mx - (w >> 1), yc - (h >> 1), mx - (w >> 1) + w, yc - (h >> 1) + h);
  return box.PtInRect(point);
}

// Returns TRUE when the click is used up or hit no row, and the caller then stops.
BOOL CDLTreeListCtrl::HandleClick(UINT nFlags, CPoint point, LVHITTESTINFO* pHit) {
  if (pHit->iItem < 0) return TRUE;
  CDLTreeNode* pNode = GetNodeOfRow(pHit->iItem);
  if (!pNode) return TRUE;
  // A click in a value column of another row only moves the selection and the focus column; a
  // further click on it can open the editor.
  if (pHit->iSubItem > 0 && pHit->iItem != GetSelectedRow()) {
    m_nFocusCol = pHit->iSubItem;
    SelectNode(pNode);
    return TRUE;
  }
  if (InExpandBox(pNode, pHit->iItem, point)) {
    bool toggled = false, expanded = false;
    // The top row is noted before rows are removed, so a collapse can return to it.
    int nLast = pHit->iItem, nTop = GetTopIndex();
    SetRedraw(FALSE);
    if (pNode->m_bCollapsed) {
      if (CanExpand(pNode, pHit->iItem)) {
        nLast = Expand(pNode, pHit->iItem);
        OnExpanded(pNode, pHit->iItem);
        toggled = expanded = true;
      }
    } else if (CanCollapse(pNode)) {
      Collapse(pNode);
      OnCollapsed(pNode);
      toggled = true;
    }
    SetRedraw(TRUE);
    if (toggled) {
      Invalidate();
      // After expanding, the last new row is brought into view. After collapsing, the old top row
      // is, limited to the rows that are left.
      EnsureVisible(expanded ? nLast : std::min(nTop, GetItemCount() - 1), FALSE);
      return TRUE;
    }
  }
  return FALSE;
}

void CDLTreeListCtrl::ScrollColumnIntoView(int nCol) {
  CHeaderCtrl* pHeader = GetHeaderCtrl();
  if (!pHeader || nCol < 0) return;
  CRect rcItem, rcClient;
  GetClientRect(rcClient);
  int rowLeft = 0;
  // The row's left edge is negative while the list is scrolled sideways, so the column positions
  // come out in client coordinates.
  if (GetItemCount() > 0 && GetItemRect(0, rcItem, LVIR_BOUNDS)) rowLeft = rcItem.left;
  int left = rowLeft;
  for (int c = 0; c < nCol; ++c) left += GetColumnWidth(c);
  // Scrolls only when the column is not wholly visible, and then puts its left edge at the
  // window's. In a window 300 wide, a column at 250 with width 100 ends at 350, so the list
  // scrolls by 250.
  if (left < 0 || left + GetColumnWidth(nCol) > rcClient.right) {
    Scroll(CSize(left, 0));
    Invalidate();
  }
}

void CDLTreeListCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  if (GetFocus() != this) SetFocus();
  LVHITTESTINFO hit = {};
  hit.pt = point;
  SubItemHitTest(&hit);
  m_bPressPassed = FALSE;
  if (!AcceptClick(&hit)) return;
  if (HandleClick(nFlags, point, &hit)) return;
  // Lets OnLButtonUp pass the matching release on.
  m_bPressPassed = TRUE;
  m_nFocusCol = hit.iSubItem;
  ScrollColumnIntoView(hit.iSubItem);
  // The default handling selects the row before an editor is opened over it.
  CListCtrl::OnLButtonDown(nFlags, point);
  EditOnClick(nFlags, point, &hit);
  RedrawRow(hit.iItem);
}

// A press the list control never saw has no release for it either.
void CDLTreeListCtrl::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bPressPassed) CListCtrl::OnLButtonUp(nFlags, point);
  m_bPressPassed = FALSE;
}

void CDLTreeListCtrl::OnDblClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (GetFocus() != this) SetFocus();
  // The point is taken from the cursor and converted, then goes through the same tests as a single
  // press.
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  LVHITTESTINFO hit = {};
  hit.pt = point;
  SubItemHitTest(&hit);
  if (!AcceptClick(&hit)) return;
  if (HandleClick(0, point, &hit) || hit.iItem < 0) return;
  int nSel = GetSelectedRow();
  CDLTreeNode* pNode = GetNodeOfRow(nSel);
  // Outside the box, a double click toggles only a node with children.
  if (!pNode || !pNode->HasChildren()) return;
  if (pNode->m_bCollapsed) {
    int nLast = nSel;
    if (CanExpand(pNode, nSel)) {
      nLast = Expand(pNode, nSel);
      OnExpanded(pNode, nSel);
    }
    RedrawRow(nSel);
    EnsureVisible(nLast, FALSE);
  } else {
    if (CanCollapse(pNode)) {
      Collapse(pNode);
      OnCollapsed(pNode);
    }
    RedrawRow(nSel);
    EnsureVisible(0, FALSE);
  }
}

void CDLTreeListCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult) { *pResult = 0; }
void CDLTreeListCtrl::OnItemChanged(NMHDR*, LRESULT* pResult) { *pResult = 0; }

void CDLTreeListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (GetFocus() != this) SetFocus();
  CListCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
  if (nSBCode == SB_ENDSCROLL) Invalidate();
}

void CDLTreeListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (GetFocus() != this) SetFocus();
  CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
  if (nSBCode == SB_ENDSCROLL) Invalidate();
}

BOOL CDLTreeListCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (GetFocus() != this) SetFocus();
  return CListCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

void CDLTreeListCtrl::OnSysColorChange() { CListCtrl::OnSysColorChange(); }

// ---- keys --------------------------------------------------------------------------------

BOOL CDLTreeListCtrl::PreTranslateMessage(MSG* pMsg) {
  // Only keys meant for the list itself are taken; those typed into a cell editor go on to it.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    switch (pMsg->wParam) {
      case VK_RETURN:
      case VK_F2: {
        if (EditSelectedByKey()) return TRUE;
        int nSel = GetSelectedRow();
        if (nSel >= 0 && m_nFocusCol != 0) EditCell(nSel, m_nFocusCol);
        // The key is consumed even when no editor opened, so Enter does not reach the dialog's
        // default button.
        return TRUE;
      }
      case VK_LEFT:
      case VK_RIGHT: {
        CHeaderCtrl* pHeader = GetHeaderCtrl();
        const int last = pHeader ? pHeader->GetItemCount() - 1 : 0;
        int col = m_nFocusCol + (pMsg->wParam == VK_LEFT ? -1 : 1);
        // At the first or last column the key is swallowed and the focus column stays.
        if (col < 0 || col > last) return TRUE;
        m_nFocusCol = col;
        ScrollColumnIntoView(col);
        RedrawRow(GetSelectedRow());
        return TRUE;
      }
      default: break;
    }
  }
  return CListCtrl::PreTranslateMessage(pMsg);
}

// A character typed on the list (not with Ctrl: those are commands) opens
// the selected row's editor, as the photo sheet's grid does; the character is
// left to the default handling, which hands it, or the input method's whole
// text, on to the editor that now has the keyboard. The editor opens with
// its text selected, so the typing replaces it.
void CDLTreeListCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Control characters such as Backspace and Escape lie below 0x20 and open nothing; 0x7F is shut
  // out as well.
  const bool printable = nChar >= 0x20 && nChar != 0x7F && !(::GetKeyState(VK_CONTROL) & 0x8000);
  if (printable && GetFocus() == this) EditSelectedByTyping();
  CListCtrl::OnChar(nChar, nRepCnt, nFlags);
}

void CDLTreeListCtrl::OnKeyDownList(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* pKey = reinterpret_cast<NMLVKEYDOWN*>(pNMHDR);
  int nSel = GetSelectedRow();
  CDLTreeNode* pNode = GetNodeOfRow(nSel);
  if (!pNode) return;
  // The keypad signs ask the hooks meant for keys and, unlike the mouse, do not call OnExpanded or
  // OnCollapsed.
  switch (pKey->wVKey) {
    case VK_MULTIPLY: {
      CWaitCursor wait;
      SetRedraw(FALSE);
      int nLast = nSel;
      // Permission is asked once for the whole subtree, not for each node in it.
      if (CanExpandAll(pNode, nSel)) ExpandSubtree(pNode, nLast);
      SetRedraw(TRUE);
      RedrawItems(nSel, std::max(nSel, nLast));
      EnsureVisible(nLast, FALSE);
      break;
    }
    case VK_ADD: {
      CWaitCursor wait;
      int nShow = 0;
      if (CanExpandByKey(pNode, nSel)) nShow = Expand(pNode, nSel);
      RedrawRow(nSel);
      EnsureVisible(nShow, FALSE);
      break;
    }
    case VK_SUBTRACT: {
      CWaitCursor wait;
      if (CanCollapseByKey(pNode, nSel)) Collapse(pNode);
      RedrawRow(nSel);
      break;
    }
    default: break;
  }
}

// ---- editing -------------------------------------------------------------------------------

void CDLTreeListCtrl::CellRect(int nRow, int nCol, CRect& rc) {
  // The bounds move with sideways scrolling, so adding up the widths gives the cell's place in the
  // client area.
  GetItemRect(nRow, rc, LVIR_BOUNDS);
  int left = rc.left;
  for (int c = 0; c < nCol; ++c) left += GetColumnWidth(c);
  rc.left = left;
  rc.right = left + GetColumnWidth(nCol);
}

BOOL CDLTreeListCtrl::EditorRect(int nRow, int nCol, CRect& rc) {
  // Has to come before measuring, since bringing the row into view can move it.
  if (!EnsureVisible(nRow, TRUE)) return FALSE;
  CRect rcClient;
  CellRect(nRow, nCol, rc);
  GetClientRect(rcClient);
  if (rc.left < 0 || rc.left > rcClient.right) {
    Scroll(CSize(rc.left, 0));
    // The list has just scrolled by rc.left, so the measured rectangle is moved along and starts
    // at 0.
    rc.OffsetRect(-rc.left, 0);
  }
  // Keeps the editor inside the window: a cell from 250 to 350 in a client area 300 wide gets an
  // editor from 250 to 300.
  rc.right = std::min<int>(rc.left + GetColumnWidth(nCol), rcClient.right);
  return TRUE;
}

// Returns null when the row cannot be shown or the editor window cannot be created. The editor
// takes its alignment from the column and starts with the cell's present text.
CEdit* CDLTreeListCtrl::EditCell(int nRow, int nCol) {
  CRect rc;
  if (!EditorRect(nRow, nCol, rc)) return nullptr;
  LVCOLUMN col = {};
  col.mask = LVCF_FMT;
  GetColumn(nCol, &col);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT) style |= ES_RIGHT;
  else if ((col.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER) style |= ES_CENTER;
  else style |= ES_LEFT;
  auto* pEdit = new CDLCellEdit(nRow, nCol, GetItemText(nRow, nCol));
  if (!pEdit->Create(style, rc, this, IDC_DL_CELLEDIT)) {
    delete pEdit;
    return nullptr;
  }
  return pEdit;
}

void CDLTreeListCtrl::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNMHDR);
  // A null text means the edit was cancelled, and the cell keeps what it had.
  if (!pInfo->item.pszText || pInfo->item.iItem == -1) return;
  if (CDLTreeNode* pNode = GetNodeOfRow(pInfo->item.iItem)) StoreEditedText(pNode, &pInfo->item);
}
