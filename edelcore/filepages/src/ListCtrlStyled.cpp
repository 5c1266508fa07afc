// The styled report list.
#include "ListCtrlStyled.h"

#include <cstring>
#include <vector>

namespace {

const UINT kItemSelected = 0x0001;  // CDIS_SELECTED of a custom-draw item state

// The caller's sort while one runs (one sort at a time).
thread_local PFNLVCOMPARE t_compare = nullptr;
thread_local DWORD_PTR t_compareData = 0;

// The control's lParam slot holds a record pointer, so a compare function given to SortItems would
// see records instead of its own values. This adapter unwraps both sides to userData and passes on
// the stored t_compareData; a null record compares as 0. The third argument is ignored, since
// SortItems passes 0 there.
int CALLBACK CompareUserData(LPARAM a, LPARAM b, LPARAM) {
  auto* ra = reinterpret_cast<iLS_item*>(a);
  auto* rb = reinterpret_cast<iLS_item*>(b);
  return t_compare((LPARAM)(ra ? ra->userData : 0), (LPARAM)(rb ? rb->userData : 0), (LPARAM)t_compareData);
}

// A null font yields an all-zero LOGFONT. EnsureBaseFont relies on this, taking an lfHeight of 0
// as the sign that there was no font to read.
LOGFONT LogFontOf(CFont* f) {
  LOGFONT lf;
  memset(&lf, 0, sizeof lf);
  if (f) f->GetLogFont(&lf);
  return lf;
}

// Every field of over that differs from base, written into out.
void MergeFont(LOGFONT& out, const LOGFONT& base, const LOGFONT& over) {
  // A field equal to base counts as "not set" and leaves what an earlier merge wrote. With a base
  // weight of 400, merging a 700-weight column font and then an italic cell font of weight 400
  // gives 700 and italic, because the cell's 400 does not undo the column's 700.
  if (over.lfHeight != base.lfHeight) out.lfHeight = over.lfHeight;
  if (over.lfWidth != base.lfWidth) out.lfWidth = over.lfWidth;
  if (over.lfEscapement != base.lfEscapement) out.lfEscapement = over.lfEscapement;
  if (over.lfOrientation != base.lfOrientation) out.lfOrientation = over.lfOrientation;
  if (over.lfWeight != base.lfWeight) out.lfWeight = over.lfWeight;
  if (over.lfItalic != base.lfItalic) out.lfItalic = over.lfItalic;
  if (over.lfUnderline != base.lfUnderline) out.lfUnderline = over.lfUnderline;
  if (over.lfStrikeOut != base.lfStrikeOut) out.lfStrikeOut = over.lfStrikeOut;
  if (over.lfCharSet != base.lfCharSet) out.lfCharSet = over.lfCharSet;
  if (over.lfOutPrecision != base.lfOutPrecision) out.lfOutPrecision = over.lfOutPrecision;
  if (over.lfClipPrecision != base.lfClipPrecision) out.lfClipPrecision = over.lfClipPrecision;
  if (over.lfQuality != base.lfQuality) out.lfQuality = over.lfQuality;
  if (over.lfPitchAndFamily != base.lfPitchAndFamily) out.lfPitchAndFamily = over.lfPitchAndFamily;
  if (strcmp(over.lfFaceName, base.lfFaceName) != 0) memcpy(out.lfFaceName, over.lfFaceName, sizeof out.lfFaceName);
}

}  // namespace

// ---- iLS_item ----

void iLS_item::FreeFonts() {
  // fontOwned separates a font built by FontOf, which the record must delete, from one handed in
  // through SetFont, which stays the caller's. merged is created by ResolveCell and belongs to the
  // record, so it is deleted without such a test.
  if (fontOwned) delete font;
  font = nullptr;
  fontOwned = 0;
  delete merged;
  merged = nullptr;
}

// Records form a tree: a row's record owns the cell records of columns 1 and up, its row-wide
// record and its selected variant, and each of those frees its own children in the same way.
// Deleting the row's record therefore releases everything hung on that row.
iLS_item::~iLS_item() {
  for (INT_PTR i = 0; i < subItems.GetSize(); ++i) delete static_cast<iLS_item*>(subItems[i]);
  delete row;
  delete selected;
  FreeFonts();
}

// ---- CListCtrlStyled ----

BEGIN_MESSAGE_MAP(CListCtrlStyled, CListCtrl)
  ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CListCtrlStyled::CListCtrlStyled()
    : m_clrHighlight(GetSysColor(COLOR_HIGHLIGHT)), m_clrHighlightText(GetSysColor(COLOR_HIGHLIGHTTEXT)) {
  memset(&m_lfBase, 0, sizeof m_lfBase);
}

// Column records live as long as the object and are freed here; slots never styled hold null,
// which delete accepts. Row records can be reached only through the window's items, so OnDestroy
// has to free them earlier, while the window still exists.
CListCtrlStyled::~CListCtrlStyled() {
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) delete static_cast<iLS_item*>(m_columns[i]);
  delete m_pBaseFont;
}

// Finds the record whose address InsertItem stored as the item's lParam. The base GetItemData is
// named explicitly because this class's own version returns the caller's value instead. Rows must
// be added through this class's InsertItem, or a foreign lParam would be cast to a record here. An
// index out of range gives null, which callers test for.
iLS_item* CListCtrlStyled::RowRecord(int nItem) const {
  if (nItem < 0 || nItem >= GetItemCount()) return nullptr;
  return reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(nItem));
}

// Creates the selected variant on first use, so setters can write to it at once. ResolveCell reads
// p->selected directly instead, and so painting adds no empty variants.
iLS_item* CListCtrlStyled::Selected(iLS_item* p) {
  if (!p) return nullptr;
  if (!p->selected) p->selected = new iLS_item;
  return p->selected;
}

// Column 0 has no record of its own: the row's record serves as its cell, and column n is at
// subItems[n - 1]. A short list is filled up first, so asking for column 3 on a row with one
// sub-record adds two more and returns subItems[2].
iLS_item* CListCtrlStyled::CellRecord(int nItem, int nSubItem, bool selected) {
  iLS_item* r = RowRecord(nItem);
  if (!r || nSubItem < 0) return nullptr;
  iLS_item* cell = r;
  if (nSubItem > 0) {
    while (r->subItems.GetSize() < nSubItem) r->subItems.Add(new iLS_item);
    cell = static_cast<iLS_item*>(r->subItems[nSubItem - 1]);
  }
  return selected ? Selected(cell) : cell;
}

// Row-wide style sits in a separate record under r->row because r itself already carries the style
// of the cell in column 0. Writing to r would style that one cell, not the row.
iLS_item* CListCtrlStyled::RowStyleRecord(int nItem, bool selected) {
  iLS_item* r = RowRecord(nItem);
  if (!r) return nullptr;
  if (!r->row) r->row = new iLS_item;
  return selected ? Selected(r->row) : r->row;
}

// Grows the list with null slots and creates just the record asked for: on an empty list, column 2
// makes three slots with slots 0 and 1 left null. Readers of m_columns must expect nulls.
iLS_item* CListCtrlStyled::ColRecord(int nCol, bool selected) {
  if (nCol < 0) return nullptr;
  while (m_columns.GetSize() <= nCol) m_columns.Add(nullptr);
  auto* c = static_cast<iLS_item*>(m_columns[nCol]);
  if (!c) m_columns[nCol] = c = new iLS_item;
  return selected ? Selected(c) : c;
}

// ---- Item operations ----

int CListCtrlStyled::InsertItem(const LVITEM* pItem) {
  if (!pItem) return -1;
  auto* r = new iLS_item;
  // The caller's value moves into the record, since the item's own lParam is about to hold the
  // record's address. hasUserData keeps "no value given" distinct from a given value of 0.
  if (pItem->mask & LVIF_PARAM) {
    r->userData = (DWORD_PTR)pItem->lParam;
    r->hasUserData = 1;
  }
  int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 1;
  // Starts at 1 because the row's record stands for column 0: a list with four columns gets three
  // sub-records.
  for (int i = 1; i < columns; ++i) r->subItems.Add(new iLS_item);
  LVITEM item = *pItem;
  item.mask |= LVIF_PARAM;
  item.lParam = (LPARAM)r;
  int index = CListCtrl::InsertItem(&item);
  // The control refused the row, so nothing else points to the record and it must be freed here.
  if (index < 0) delete r;
  return index;
}

int CListCtrlStyled::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                                LPARAM lParam) {
  LVITEM item;
  memset(&item, 0, sizeof item);
  item.mask = nMask;
  item.iItem = nItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  if ((nMask & LVIF_TEXT) && lpszItem) item.cchTextMax = (int)strlen(lpszItem);
  item.state = nState;
  item.stateMask = nStateMask;
  item.iImage = nImage;
  item.lParam = lParam;
  return InsertItem(&item);
}

int CListCtrlStyled::InsertItem(int nItem, LPCTSTR lpszItem) { return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0); }

int CListCtrlStyled::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
  return InsertItem(LVIF_TEXT | LVIF_IMAGE, nItem, lpszItem, 0, 0, nImage, 0);
}

BOOL CListCtrlStyled::SetItem(const LVITEM* pItem) {
  if (!pItem) return FALSE;
  // Without LVIF_PARAM there is nothing to translate and the call goes straight through. With it,
  // the value is stored in the record and the flag is removed from a copy, because passing lParam
  // on would overwrite the record's address and lose the record. If no other flag remains, the
  // control is not called and the result is TRUE.
  if (!(pItem->mask & LVIF_PARAM)) return CListCtrl::SetItem(pItem);
  iLS_item* r = RowRecord(pItem->iItem);
  if (!r) return FALSE;
  r->userData = (DWORD_PTR)pItem->lParam;
  r->hasUserData = 1;
  LVITEM item = *pItem;
  item.mask &= ~LVIF_PARAM;
  return item.mask ? CListCtrl::SetItem(&item) : TRUE;
}

BOOL CListCtrlStyled::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                              UINT nStateMask, LPARAM lParam) {
  LVITEM item;
  memset(&item, 0, sizeof item);
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.iImage = nImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  return SetItem(&item);
}

BOOL CListCtrlStyled::SetItem(int nItem, int nSubItem, UINT nMask, LPCTSTR lpszItem, int nImage, UINT nState,
                              UINT nStateMask, LPARAM lParam, int nIndent) {
  LVITEM item;
  memset(&item, 0, sizeof item);
  item.mask = nMask;
  item.iItem = nItem;
  item.iSubItem = nSubItem;
  item.pszText = const_cast<LPTSTR>(lpszItem);
  item.iImage = nImage;
  item.state = nState;
  item.stateMask = nStateMask;
  item.lParam = lParam;
  // The control reads iIndent only when nMask contains LVIF_INDENT; the indent alone does not
  // switch it on.
  item.iIndent = nIndent;
  return SetItem(&item);
}

BOOL CListCtrlStyled::GetItem(LVITEM* pItem) const {
  if (!pItem) return FALSE;
  BOOL ok = CListCtrl::GetItem(pItem);
  // The control has filled lParam with the record's address, which must not reach the caller. It
  // is replaced by the stored value; for a row without one, lParam becomes 0 and LVIF_PARAM is
  // cleared from the mask, so the caller can tell that apart from a stored 0.
  if (ok && (pItem->mask & LVIF_PARAM)) {
    auto* r = reinterpret_cast<iLS_item*>(pItem->lParam);
    if (r && r->hasUserData) {
      pItem->lParam = (LPARAM)r->userData;
    } else {
      pItem->lParam = 0;
      pItem->mask &= ~LVIF_PARAM;
    }
  }
  return ok;
}

// Returns 0 for a bad index, for a row without a value and for a stored 0 alike; GetItem tells the
// last two apart through its mask.
DWORD_PTR CListCtrlStyled::GetItemData(int nItem) const {
  iLS_item* r = RowRecord(nItem);
  return r && r->hasUserData ? r->userData : 0;
}

// Replaces an existing value only. A row gets its first value from InsertItem or SetItem with
// LVIF_PARAM; until then this returns FALSE and stores nothing.
BOOL CListCtrlStyled::SetItemData(int nItem, DWORD_PTR dwData) {
  iLS_item* r = RowRecord(nItem);
  if (!r || !r->hasUserData) return FALSE;
  r->userData = dwData;
  return TRUE;
}

BOOL CListCtrlStyled::DeleteItem(int nItem) {
  // The record has to be fetched before the deletion, since afterwards nItem refers to the
  // following row or to none. It is freed only on success, because a row that stays still points
  // to it.
  iLS_item* r = RowRecord(nItem);
  BOOL ok = CListCtrl::DeleteItem(nItem);
  if (ok) delete r;
  return ok;
}

BOOL CListCtrlStyled::DeleteAllItems() {
  // Goes row by row so that DeleteItem frees each record; the base call alone would drop the
  // pointers without freeing what they point to. Running from the end keeps the indexes still to
  // be visited unchanged.
  for (int i = GetItemCount() - 1; i >= 0; --i) DeleteItem(i);
  return CListCtrl::DeleteAllItems();
}

int CListCtrlStyled::FindItem(LVFINDINFO* pFindInfo, int nStart) const {
  if (!pFindInfo) return -1;
  // A search by lParam cannot be left to the control, which would compare the caller's value with
  // record addresses. The loop compares stored values instead and begins after nStart, so -1
  // searches from row 0. Rows without a value never match, even when 0 is sought.
  if (!(pFindInfo->flags & LVFI_PARAM)) return CListCtrl::FindItem(pFindInfo, nStart);
  for (int i = nStart + 1; i < GetItemCount(); ++i) {
    iLS_item* r = RowRecord(i);
    if (r && r->hasUserData && (LPARAM)r->userData == pFindInfo->lParam) return i;
  }
  return -1;
}

BOOL CListCtrlStyled::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
  if (!pfnCompare) return FALSE;
  t_compare = pfnCompare;
  t_compareData = dwData;
  BOOL ok = CListCtrl::SortItems(&CompareUserData, 0);
  t_compare = nullptr;
  return ok;
}

int CListCtrlStyled::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
  int index = CListCtrl::InsertColumn(nCol, pColumn);
  // From here on the control's returned index is used rather than nCol, as the control decides
  // where the column really lands.
  if (index < 0) return index;
  while (m_columns.GetSize() < index) m_columns.Add(nullptr);
  // The list is padded up to index first so that the new slot falls in the right place. The cast
  // selects the InsertAt overload that takes an element; a bare nullptr would also fit the one
  // that takes an array.
  m_columns.InsertAt(index, (void*)nullptr);
  // Every row gets a fresh record for the new column.
  for (int i = 0; i < GetItemCount(); ++i) {
    iLS_item* r = RowRecord(i);
    if (!r) continue;
    if (index == 0) r->subItems.InsertAt(0, new iLS_item);
    else r->subItems.InsertAt(std::min<INT_PTR>(index - 1, r->subItems.GetSize()), new iLS_item);
  }
  return index;
}

int CListCtrlStyled::InsertColumn(int nCol, LPCTSTR lpszHeading, int nFormat, int nWidth, int nSubItem) {
  LVCOLUMN col;
  memset(&col, 0, sizeof col);
  col.mask = LVCF_TEXT | LVCF_FMT;
  col.pszText = const_cast<LPTSTR>(lpszHeading);
  col.fmt = nFormat;
  // A width or subitem of -1 means "not given": the matching mask bit stays off and the control
  // applies its default.
  if (nWidth != -1) {
    col.mask |= LVCF_WIDTH;
    col.cx = nWidth;
  }
  if (nSubItem != -1) {
    col.mask |= LVCF_SUBITEM;
    col.iSubItem = nSubItem;
  }
  return InsertColumn(nCol, &col);
}

BOOL CListCtrlStyled::DeleteColumn(int nCol) {
  int columns = GetHeaderCtrl() ? GetHeaderCtrl()->GetItemCount() : 0;
  if (nCol < 0 || nCol >= columns) return FALSE;
  // Without columns no row can remain, so the rows are removed first through DeleteAllItems, which
  // also frees their records.
  if (columns == 1) DeleteAllItems();
  if (nCol < m_columns.GetSize()) {
    delete static_cast<iLS_item*>(m_columns[nCol]);
    m_columns.RemoveAt(nCol);
  }
  for (int i = 0; i < GetItemCount(); ++i) {
    iLS_item* r = RowRecord(i);
    int k = nCol == 0 ? 0 : nCol - 1;
    if (r && k < r->subItems.GetSize()) {
      delete static_cast<iLS_item*>(r->subItems[k]);
      r->subItems.RemoveAt(k);
    }
  }
  return CListCtrl::DeleteColumn(nCol);
}

BOOL CListCtrlStyled::SetColumnOrderArray(int nCount, LPINT piArray) {
  // The column records are reordered as the columns are: the record at
  // each place becomes that of the column the order puts there. An order
  // that is no arrangement of the columns changes nothing.
  if (!piArray || nCount != m_columns.GetSize()) return FALSE;
  // The new order is built in a separate array, so a refusal halfway, here or by the control,
  // leaves m_columns untouched. For three columns, {2, 0, 1} passes, while {0, 0, 1} stops at the
  // second 0 because seen[0] is already set.
  CPtrArray reordered;
  reordered.SetSize(nCount);
  std::vector<bool> seen(nCount, false);
  for (int i = 0; i < nCount; ++i) {
    int c = piArray[i];
    if (c < 0 || c >= nCount || seen[c]) return FALSE;
    seen[c] = true;
    reordered[i] = m_columns[c];
  }
  if (!CListCtrl::SetColumnOrderArray(nCount, piArray)) return FALSE;
  m_columns.Copy(reordered);
  RedrawAll(TRUE);
  return TRUE;
}

// ---- Styles ----

void CListCtrlStyled::SetStyle(iLS_item* p, DWORD style) {
  if (!p) return;
  p->style = style;
  if (style & 0x0F) p->fontFlag = 1;
  p->FreeFonts();
}

// The font is borrowed, so the caller must keep it alive for as long as the record refers to it.
// FreeFonts runs first to release a font the record built itself. Call this after SetStyle, which
// drops the font again; a font set here takes precedence over the style's font bits, since FontOf
// builds one only when none is present.
void CListCtrlStyled::SetFont(iLS_item* p, CFont* pFont) {
  if (!p) return;
  p->FreeFonts();
  p->font = pFont;
  p->fontOwned = 0;
  p->fontFlag = 1;
}

void CListCtrlStyled::RedrawRow(int nItem, BOOL bRedraw) {
  if (bRedraw && GetSafeHwnd()) Update(nItem);
}

void CListCtrlStyled::RedrawAll(BOOL bRedraw) {
  // An empty list returns early because its last index would be -1. RedrawItems merely marks the
  // rows as needing paint; UpdateWindow makes them paint at once.
  if (!bRedraw || !GetSafeHwnd() || GetItemCount() == 0) return;
  RedrawItems(0, GetItemCount() - 1);
  UpdateWindow();
}

// These macros write the style setters. Each fetches its record, creating it if needed, as p, runs
// stmt on p and the argument v, then redraws; an invalid index is ignored silently. sel chooses
// the selected variant.
#define CELL_OP(name, sel, stmt, T)                                      \
  void CListCtrlStyled::name(int nItem, int nSubItem, T v, BOOL bRedraw) { \
    iLS_item* p = CellRecord(nItem, nSubItem, sel);                      \
    if (!p) return;                                                      \
    stmt;                                                                \
    RedrawRow(nItem, bRedraw);                                           \
  }
#define ROW_OP(name, sel, stmt, T)                           \
  void CListCtrlStyled::name(int nItem, T v, BOOL bRedraw) { \
    iLS_item* p = RowStyleRecord(nItem, sel);                \
    if (!p) return;                                          \
    stmt;                                                    \
    RedrawRow(nItem, bRedraw);                               \
  }
// A column crosses all rows, so its setters redraw the whole list where the cell and row forms
// update one row.
#define COL_OP(name, sel, stmt, T)                          \
  void CListCtrlStyled::name(int nCol, T v, BOOL bRedraw) { \
    iLS_item* p = ColRecord(nCol, sel);                     \
    if (!p) return;                                         \
    stmt;                                                   \
    RedrawAll(bRedraw);                                     \
  }

// The colour setters only store a value. ResolveCell uses it when the same record's style has
// LS_TEXTCOLOR or LS_BKCOLOR, so a colour without its style bit has no visible effect.
CELL_OP(SetItemStyle, false, SetStyle(p, v), DWORD)
ROW_OP(SetRowStyle, false, SetStyle(p, v), DWORD)
COL_OP(SetColStyle, false, SetStyle(p, v), DWORD)
CELL_OP(SetItemTxtColor, false, p->txtColor = v, COLORREF)
ROW_OP(SetRowTxtColor, false, p->txtColor = v, COLORREF)
COL_OP(SetColTxtColor, false, p->txtColor = v, COLORREF)
CELL_OP(SetItemBgColor, false, p->bgColor = v, COLORREF)
ROW_OP(SetRowBgColor, false, p->bgColor = v, COLORREF)
COL_OP(SetColBgColor, false, p->bgColor = v, COLORREF)
CELL_OP(SetItemFont, false, SetFont(p, v), CFont*)
ROW_OP(SetRowFont, false, SetFont(p, v), CFont*)
COL_OP(SetColFont, false, SetFont(p, v), CFont*)
CELL_OP(SetItemSelectedStyle, true, SetStyle(p, v), DWORD)
ROW_OP(SetRowSelectedStyle, true, SetStyle(p, v), DWORD)
COL_OP(SetColSelectedStyle, true, SetStyle(p, v), DWORD)
CELL_OP(SetItemSelectedTxtColor, true, p->txtColor = v, COLORREF)
ROW_OP(SetRowSelectedTxtColor, true, p->txtColor = v, COLORREF)
COL_OP(SetColSelectedTxtColor, true, p->txtColor = v, COLORREF)
CELL_OP(SetItemSelectedBgColor, true, p->bgColor = v, COLORREF)
ROW_OP(SetRowSelectedBgColor, true, p->bgColor = v, COLORREF)
COL_OP(SetColSelectedBgColor, true, p->bgColor = v, COLORREF)
CELL_OP(SetItemSelectedFont, true, SetFont(p, v), CFont*)
ROW_OP(SetRowSelectedFont, true, SetFont(p, v), CFont*)
COL_OP(SetColSelectedFont, true, SetFont(p, v), CFont*)

#undef CELL_OP
#undef ROW_OP
#undef COL_OP

// ---- Painting ----

void CListCtrlStyled::EnsureBaseFont(HDC hdc) {
  // The base font is fixed by the first call and kept. It must be read before a styled font is
  // selected into the context, or that font would become the base against which MergeFont measures
  // differences.
  if (m_pBaseFont) return;
  // The font the list paints with: the one in its painting context, else
  // the window's.
  CFont* current = hdc ? CFont::FromHandle((HFONT)::GetCurrentObject(hdc, OBJ_FONT)) : nullptr;
  LOGFONT lf = LogFontOf(current && current->GetSafeHandle() ? current : GetSafeHwnd() ? GetFont() : nullptr);
  // A height of 0 means no font could be read; the negative value asks for a character height of
  // 12 units instead.
  if (!lf.lfHeight) lf.lfHeight = -12;
  m_lfBase = lf;
  m_pBaseFont = new CFont;
  m_pBaseFont->CreateFontIndirect(&m_lfBase);
}

// The record's font; one made from its style bits when it has none.
CFont* CListCtrlStyled::FontOf(iLS_item* p) {
  // Built on demand from the base font and kept in the record until FreeFonts. The style decides
  // weight and effects outright instead of adding to the base: over a bold base, a style with just
  // LS_ITALIC gives FW_NORMAL and italic.
  if (!p || !p->fontFlag) return nullptr;
  if (!p->font && (p->style & 0x0F)) {
    LOGFONT lf = m_lfBase;
    lf.lfWeight = (p->style & LS_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (p->style & LS_ITALIC) ? 1 : 0;
    lf.lfUnderline = (p->style & LS_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (p->style & LS_STRIKEOUT) ? 1 : 0;
    p->font = new CFont;
    p->font->CreateFontIndirect(&lf);
    p->fontOwned = 1;
    delete p->merged;  // made again with the new font
    p->merged = nullptr;
  }
  return p->font;
}

// Works out colours and font for one cell from its cell, row and column records. Text colour,
// background and font are settled separately, so a cell may take its text colour from its own
// record and its background from the column. For colours the first of cell, row, column with the
// matching style bit wins, then the list's default.
void CListCtrlStyled::ResolveCell(int nItem, int nSubItem, BOOL bSelected, COLORREF& text, COLORREF& back,
                                  CFont** ppFont) {
  EnsureBaseFont();
  iLS_item* r = RowRecord(nItem);
  iLS_item* cellN = !r ? nullptr : nSubItem == 0 ? r
                                 : (nSubItem - 1 < r->subItems.GetSize() ? static_cast<iLS_item*>(r->subItems[nSubItem - 1]) : nullptr);
  iLS_item* rowN = r ? r->row : nullptr;
  iLS_item* colN = nSubItem >= 0 && nSubItem < m_columns.GetSize() ? static_cast<iLS_item*>(m_columns[nSubItem]) : nullptr;
  // For a selected row just the selected variants count for colours. A cell with a red normal text
  // colour and no selected variant is therefore drawn in m_clrHighlightText.
  auto pick = [&](iLS_item* p) { return bSelected ? (p ? p->selected : nullptr) : p; };
  iLS_item* cell = pick(cellN);
  iLS_item* row = pick(rowN);
  iLS_item* col = pick(colN);
  // Decides whether column and row styles may take part. The cell can bar either one. Only while
  // both are still open may the row bar the column, and then the column the row; if each bars the
  // other, the row is tested first and wins, leaving colGate false and rowGate true.
  auto gates = [](iLS_item* cell, iLS_item* row, iLS_item* col, bool& colGate, bool& rowGate) {
    colGate = !(cell && (cell->style & LS_NOCOLSTYLE));
    rowGate = !(cell && (cell->style & LS_NOROWSTYLE));
    if (colGate && rowGate && row && (row->style & LS_NOCOLSTYLE)) colGate = false;
    if (colGate && rowGate && col && (col->style & LS_NOROWSTYLE)) rowGate = false;
  };
  bool colGate, rowGate;
  gates(cell, row, col, colGate, rowGate);
  text = bSelected ? m_clrHighlightText : (GetSafeHwnd() ? GetTextColor() : GetSysColor(COLOR_WINDOWTEXT));
  back = bSelected ? m_clrHighlight : (GetSafeHwnd() ? GetTextBkColor() : GetSysColor(COLOR_WINDOW));
  if (cell && (cell->style & LS_TEXTCOLOR)) text = cell->txtColor;
  else if (rowGate && row && (row->style & LS_TEXTCOLOR)) text = row->txtColor;
  else if (colGate && col && (col->style & LS_TEXTCOLOR)) text = col->txtColor;
  if (cell && (cell->style & LS_BKCOLOR)) back = cell->bgColor;
  else if (rowGate && row && (row->style & LS_BKCOLOR)) back = row->bgColor;
  else if (colGate && col && (col->style & LS_BKCOLOR)) back = col->bgColor;
  if (!ppFont) return;
  *ppFont = nullptr;
  if (bSelected) {
    // A selected variant without a font falls back to its normal record.
    auto fontRecord = [](iLS_item* sel, iLS_item* normal) { return sel && sel->fontFlag ? sel : normal; };
    cell = fontRecord(cell, cellN);
    row = fontRecord(row, rowN);
    col = fontRecord(col, colN);
    // The fallback may have swapped in normal records with different LS_NOCOLSTYLE or
    // LS_NOROWSTYLE bits, so the gates used for the colours no longer apply to the fonts.
    gates(cell, row, col, colGate, rowGate);
  }
  CFont* fonts[3] = {FontOf(cell), rowGate ? FontOf(row) : nullptr, colGate ? FontOf(col) : nullptr};
  int n = (fonts[0] ? 1 : 0) + (fonts[1] ? 1 : 0) + (fonts[2] ? 1 : 0);
  if (n == 0) return;
  // A single font is used as it is; merging is needed only when two or three have to be combined.
  if (n == 1) {
    *ppFont = fonts[0] ? fonts[0] : fonts[1] ? fonts[1] : fonts[2];
    return;
  }
  iLS_item* holder = cellN ? cellN : cell;
  if (!holder) return;
  if (!holder->merged) {
    LOGFONT lf = m_lfBase;
    // The order sets the priority: column first, then row, then cell, each overwriting the fields
    // in which it differs from the base. If column and cell both change the height, the cell's
    // height remains.
    if (fonts[2]) MergeFont(lf, m_lfBase, LogFontOf(fonts[2]));
    if (fonts[1]) MergeFont(lf, m_lfBase, LogFontOf(fonts[1]));
    if (fonts[0]) MergeFont(lf, m_lfBase, LogFontOf(fonts[0]));
    holder->merged = new CFont;
    holder->merged->CreateFontIndirect(&lf);
  }
  *ppFont = holder->merged;
}

// Runs once per paint stage: the list first, then each row, then each cell, with post-paint stages
// undoing the font changes. The value left in *pResult at one stage decides whether the control
// sends the next, so dropping a notify flag silently disables the later cases.
void CListCtrlStyled::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      m_pItemFont = m_pSubItemFont = nullptr;
      *pResult = CDRF_NOTIFYITEMDRAW;
      break;
    case CDDS_ITEMPREPAINT: {
      EnsureBaseFont(cd->nmcd.hdc);
      int row = (int)cd->nmcd.dwItemSpec;
      // Remembered in a member because the cell stages need it after the selected bit has been
      // cleared from uItemState.
      m_bSelectedPainting = (cd->nmcd.uItemState & kItemSelected) || (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED);
      // The row is painted as unselected, in its selected records' colours,
      // so the list draws no highlight of its own over them.
      cd->nmcd.uItemState &= ~kItemSelected;
      COLORREF text, back;
      ResolveCell(row, 0, m_bSelectedPainting, text, back, &m_pItemFont);
      cd->clrText = text;
      cd->clrTextBk = back;
      *pResult = CDRF_NOTIFYSUBITEMDRAW;
      if (m_bSelectedPainting || m_pItemFont) *pResult |= CDRF_NOTIFYPOSTPAINT;
      if (m_pItemFont) {
        *pResult |= CDRF_NEWFONT;
        // SelectObject returns the font it replaces, which is kept so that the row's post-paint
        // stage can put it back. That stage arrives only because CDRF_NOTIFYPOSTPAINT was
        // requested above.
        if (cd->nmcd.hdc) m_hOldItemFont = ::SelectObject(cd->nmcd.hdc, m_pItemFont->GetSafeHandle());
      }
      break;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      cd->nmcd.uItemState &= ~kItemSelected;
      COLORREF text, back;
      ResolveCell((int)cd->nmcd.dwItemSpec, cd->iSubItem, m_bSelectedPainting, text, back, &m_pSubItemFont);
      cd->clrText = text;
      cd->clrTextBk = back;
      CFont* font = m_pSubItemFont ? m_pSubItemFont : m_pItemFont;
      *pResult = font ? (CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT) : 0;
      if (font && cd->nmcd.hdc) m_hOldSubItemFont = ::SelectObject(cd->nmcd.hdc, font->GetSafeHandle());
      break;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      // Puts back the font that was current before this cell, then clears the handle so that a
      // later stage cannot restore it a second time.
      if (m_hOldSubItemFont && cd->nmcd.hdc) ::SelectObject(cd->nmcd.hdc, m_hOldSubItemFont);
      m_hOldSubItemFont = nullptr;
      break;
    case CDDS_ITEMPOSTPAINT:
      if (m_hOldItemFont && cd->nmcd.hdc) ::SelectObject(cd->nmcd.hdc, m_hOldItemFont);
      m_hOldItemFont = nullptr;
      break;
    default:
      break;
  }
}

// Rows go first, while the window can still be asked for its items; once it is gone, the record
// addresses could no longer be read and the records would leak.
void CListCtrlStyled::OnDestroy() {
  DeleteAllItems();
  CListCtrl::OnDestroy();
}
