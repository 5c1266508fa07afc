// The information display and the item grids.
#include "InfoDisp.h"

#include <algorithm>
#include <cstdio>

#include "App.h"
#include "DeliveryData.h"
#include "resource.h"

// Falls back to 15 twips, which is 1440 / 96, while the global holds no positive value.
int TwipsPerPixelX() { return g_nTwipsPerPixelX > 0 ? g_nTwipsPerPixelX : 15; }
int TwipsPerPixelY() { return g_nTwipsPerPixelY > 0 ? g_nTwipsPerPixelY : 15; }

// k counts from 0 but the label from 1: k = 0 of n = 3 gives "工種(1)" for 工種. A single item keeps
// its plain name, and a null item is taken as empty.
CString ItemLabel(LPCTSTR item, int k, int n) {
  CString s = item ? item : "";
  if (n >= 2) s.Format("%s(%d)", item ? item : "", k + 1);
  return s;
}

void RestoreWindowRect(CWnd* wnd, LPCTSTR value) {
  CString section;
  section.LoadString(IDS_ENV_SECTION);
  CRect cur;
  wnd->GetWindowRect(&cur);
  CString def;
  // The present rectangle serves as the default, so without a stored value the window is moved to
  // where it already is.
  def.Format("%d,%d,%d,%d", cur.left, cur.top, cur.right, cur.bottom);
  CString text = AfxGetApp()->GetProfileString(section, value, def);
  CRect rc;
  // A text that does not parse into four numbers, or has no positive width and height, leaves the
  // window alone: "10,10,10,200" has width 0 and is ignored.
  if (sscanf(text, "%d,%d,%d,%d", (int*)&rc.left, (int*)&rc.top, (int*)&rc.right, (int*)&rc.bottom) == 4 &&
      rc.Width() > 0 && rc.Height() > 0)
    wnd->MoveWindow(&rc);
}

void SaveWindowRect(CWnd* wnd, LPCTSTR value) {
  // The rectangle of a minimised or maximised window is not its normal one, so the value stored
  // before is kept.
  if (!wnd->m_hWnd || wnd->IsIconic() || wnd->IsZoomed()) return;
  CString section;
  section.LoadString(IDS_ENV_SECTION);
  CRect rc;
  wnd->GetWindowRect(&rc);
  CString text;
  text.Format("%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
  AfxGetApp()->WriteProfileString(section, value, text);
}

// ---- Item grid functions ------------------------------------------------------------------

void WidenLastColumn(CExGridCtrl& grid) {
  if (!grid.m_hWnd || grid.GetCols() < 3) return;
  CRect rc;
  grid.GetClientRect(&rc);
  // Pixels are turned into twips, the unit of the column widths, and 240 is the width
  // SetupItemGrid gives the mark column. With 404 pixels, 15 twips per pixel and 810 for the item
  // column, 400 * 15 - 810 - 240 leaves 4950. A result of 0 or less changes nothing.
  long w = (rc.Width() - 4) * TwipsPerPixelX() - grid.GetColWidth(1) - 240;
  if (w > 0) grid.SetColWidth(2, w);
}

// Keeps the control's top left corner and stretches it to 12 pixels from the page's right and
// bottom edges; two of the controls leave 50 pixels below instead. A grid then gets its value
// column fitted to the new width.
void FitGridToPage(CWnd* page, CWnd* control) {
  if (!page || !control || !control->m_hWnd) return;
  CRect pr, cr;
  page->GetClientRect(&pr);
  control->GetWindowRect(&cr);
  // MoveWindow takes a child's position in its parent's client coordinates, while GetWindowRect
  // gives screen coordinates.
  page->ScreenToClient(&cr);
  int id = control->GetDlgCtrlID();
  cr.right = pr.right - 12;
  cr.bottom = pr.bottom - ((id == IDC_IMAGE || id == IDC_ITEM_GRID) ? 50 : 12);
  control->MoveWindow(&cr);
  if (auto* grid = dynamic_cast<CExGridCtrl*>(control)) WidenLastColumn(*grid);
}

void SetupGridHeader(CExGridCtrl& grid, int items) {
  // Row 0 is the heading, and one data row remains even for 0 items.
  grid.SetRows(std::max(items + 1, 2));
  grid.SetCols(3);
  grid.SetFixedRows(1);
  grid.SetFixedCols(2);
  CString name, data;
  name.LoadString(IDS_ITEM_NAME);
  data.LoadString(IDS_ITEM_DATA);
  grid.SetTextMatrix(0, 0, "必");
  grid.SetTextMatrix(0, 1, name);
  grid.SetTextMatrix(0, 2, data);
  grid.SetCellAlignment(0, 1, 9);
  grid.SetCellAlignment(0, 2, 9);
}

// Lays out one row per repetition, in the order of the items and then of their repetitions.
// FillItemGrid walks the same order and writes values alone, so this must run first, and a change
// of the order belongs in both.
void SetupItemGrid(CExGridCtrl& grid, CXmlElementGroup& group, BOOL photoTable) {
  CXmlItemTable& items = group.GetItems();
  SetupGridHeader(grid, items.Total());
  const CFieldDefTable& fields = photoTable ? PhotoFieldTable() : HeaderFieldTable();
  // longest is in bytes and starts at 8, so the item column is at least 8 * 90 + 90 = 810 twips
  // wide. r starts below the heading.
  int longest = 8, r = 1;
  COLORREF back = ::GetSysColor(COLOR_WINDOW);
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    CString item = items.TextAt(i);
    for (int k = 0; k < reps; ++k, ++r) {
      CString label = ItemLabel(item, k, reps);
      longest = std::max(longest, label.GetLength());
      // The mark is looked up by the plain item name, since a numbered label such as "工種(2)" is
      // not in the field tables.
      grid.SetTextMatrix(r, 0, fields.MarkOf(item));
      grid.SetTextMatrix(r, 1, label);
      grid.SetTextMatrix(r, 2, "");
      grid.SetCellAlignment(r, 2, 7);
      grid.SetCellBackColor(r, 2, back);
    }
  }
  for (; r < grid.GetRows(); ++r)
    for (int c = 0; c < 3; ++c) grid.SetTextMatrix(r, c, "");
  grid.SetColWidth(0, 240);
  grid.SetColWidth(1, longest * 90 + 90);
  // Comes after the item column is sized, because that width is subtracted here.
  WidenLastColumn(grid);
}

// Needs the rows and column widths made by SetupItemGrid. The items give the order and number of
// rows, the values the text at the same item and repetition.
void FillItemGrid(CExGridCtrl& grid, CXmlElementGroup& record) {
  CXmlItemTable& items = record.GetItems();
  CXmlItemTable& values = record.GetValues();
  long width = grid.GetColWidth(2);
  // Reckons 90 twips per byte, and at least 1, so that the division below cannot be by zero.
  int perLine = std::max(1L, width / 90);
  int r = 1;
  for (int i = 0; i < items.GetSize(); ++i) {
    int reps = items.Count(i);
    for (int k = 0; k < reps && r < grid.GetRows(); ++k, ++r) {
      CString v = values.TextAt(i, k);
      grid.SetTextMatrix(r, 2, v);
      // Rounds up: at 4950 twips a line takes 55 bytes, so a value of 120 bytes gives (120 + 54) /
      // 55 = 3 lines and a row height of 720.
      int lines = (v.GetLength() + perLine - 1) / perLine;
      if (lines > 1) {
        grid.SetRowHeight(r, lines * 240);
        grid.SetIsMultiline(r, 2, 1);
      } else {
        grid.SetIsMultiline(r, 2, 0);
      }
    }
  }
  // Rows beyond the record's items are blanked, or they would still show the values of the record
  // before.
  for (; r < grid.GetRows(); ++r) grid.SetTextMatrix(r, 2, "");
}

// Empties the value column; the heading, marks and item names stay, so FillItemGrid can follow
// without a new setup.
void ClearItemGrid(CExGridCtrl& grid) {
  for (int r = 1; r < grid.GetRows(); ++r) grid.SetTextMatrix(r, 2, "");
}

// ---- Information display ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CInfoDispDlg, edelcore::CSizingDlg)
  ON_WM_SIZE()
  ON_WM_GETMINMAXINFO()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CInfoDispDlg::CInfoDispDlg(CWnd* pParent) : edelcore::CSizingDlg(IDD_INFO_DISP, pParent) {}

BOOL CInfoDispDlg::OnInitDialog() {
  edelcore::CSizingDlg::OnInitDialog();
  SetIcon(AfxGetApp()->LoadIcon(IDI_INFODISP), TRUE);
  m_tree.SubclassDlgItem(IDC_INFO_TREE, this);
  m_grid.SubclassDlgItem(IDC_ITEM_GRID, this);
  CViewerModel& m = Model();
  HTREEITEM first = nullptr;
  // The tree keeps a bare pointer to the group and does not own it, so the model's groups must
  // outlive the dialog's use of them. Passing it as CXmlElementGroup* converts a derived record
  // before it becomes an integer, which is the type the later casts read back.
  auto add = [&](LPCTSTR text, CXmlElementGroup* g, HTREEITEM parent) {
    HTREEITEM h = m_tree.InsertItem(text, parent, TVI_LAST);
    m_tree.SetItemData(h, (DWORD_PTR)g);
    if (!first) first = h;
    return h;
  };
  if (m.basic.GetItems().GetSize() > 0) add("●基礎情報", &m.basic, TVI_ROOT);
  if (m.software.GetItems().GetSize() > 0) add("●ソフトウェア情報", &m.software, TVI_ROOT);
  // Added even when it has no items, since the subgroups hang below it; the other sections are
  // left out when empty.
  HTREEITEM con = add("●工事情報", &m.construction, TVI_ROOT);
  for (const char* kind : kSubGroupKinds) {
    int n = m.construction.SubGroupCount(kind);
    for (int i = 0; i < n; ++i) {
      CString text = kind;
      // A number is added from two records on: one record shows the bare kind, two show it with 1
      // and 2.
      if (n >= 2) text.Format("%s%d", kind, i + 1);
      CSubGroupRecord* rec = m.construction.SubGroupAt(kind, i);
      HTREEITEM h = add(text, rec, con);
      // Point records are read for this kind alone; the others end at this level.
      if (CString(kind) != "水系-路線情報") continue;
      for (const char* pk : kPointKinds) {
        int pn = rec->PointRecordCount(pk);
        for (int j = 0; j < pn; ++j) {
          CString pt = pk;
          if (pn >= 2) pt.Format("%s%d", pk, j + 1);
          add(pt, rec->PointRecordAt(pk, j), h);
        }
      }
    }
  }
  m_tree.Expand(con, TVE_EXPAND);
  if (m.indexInfo.GetItems().GetSize() > 0) add("●技術情報", &m.indexInfo, TVI_ROOT);
  CRect rc;
  GetWindowRect(&rc);
  // Taken before the stored rectangle is restored, so the minimum is the initial size and not the
  // one last used.
  m_sizeMin = rc.Size();
  RestoreWindowRect(this, "InfoDispRect");
  CRect client;
  GetClientRect(&client);
  m_sizeLast = client.Size();
  if (first) {
    m_tree.SelectItem(first);
    // Called directly as well, because the tree sends no notification if the item was already
    // selected.
    ShowSection(reinterpret_cast<CXmlElementGroup*>(m_tree.GetItemData(first)));
  }
  return TRUE;
}

// Rebuilds the rows with marks from the header tables and then fills in the group's values, so one
// grid serves sections with different items. A null group leaves the display as it is.
void CInfoDispDlg::ShowSection(CXmlElementGroup* group) {
  if (!group) return;
  SetupItemGrid(m_grid, *group, FALSE);
  FillItemGrid(m_grid, *group);
  CRect rc;
  m_grid.GetClientRect(&rc);
  long w = (rc.Width() - 3) * TwipsPerPixelX() - m_grid.GetColWidth(1) - 240;
  if (w > 0) m_grid.SetColWidth(2, w);
  m_grid.SetScrollBars(2);
  m_grid.MoveCurrent(1, 2);
}

BOOL CInfoDispDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_INFO_TREE && hdr->code == (UINT)TVN_SELCHANGED) {
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (sel) ShowSection(reinterpret_cast<CXmlElementGroup*>(m_tree.GetItemData(sel)));
    return TRUE;
  }
  return edelcore::CSizingDlg::OnNotify(wParam, lParam, pResult);
}

void CInfoDispDlg::OnSize(UINT nType, int cx, int cy) {
  edelcore::CSizingDlg::OnSize(nType, cx, cy);
  // Before OnInitDialog has attached the grid there is nothing to move. Returning on a minimise
  // also keeps m_sizeLast, so the later restore is measured against the last real size.
  if (!m_grid.m_hWnd || nType == SIZE_MINIMIZED) return;
  // The controls are moved by the change in size: from 600 x 400 to 650 x 420 the tree grows 20 in
  // height, the grid 50 in width and 20 in height, and the OK button shifts by both.
  int dx = cx - m_sizeLast.cx, dy = cy - m_sizeLast.cy;
  m_sizeLast = CSize(cx, cy);
  auto offset = [&](CWnd* w, int ddx, int ddy, bool move) {
    if (!w || !w->m_hWnd) return;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    if (move)
      r.OffsetRect(ddx, ddy);
    else {
      r.right += ddx;
      r.bottom += ddy;
    }
    w->MoveWindow(&r);
  };
  offset(&m_tree, 0, dy, false);
  offset(&m_grid, dx, dy, false);
  offset(GetDlgItem(IDOK), dx, dy, true);
  CRect rc;
  m_grid.GetClientRect(&rc);
  long w = (rc.Width() - 4) * TwipsPerPixelX() - m_grid.GetColWidth(0) - m_grid.GetColWidth(1);
  if (w > 0) m_grid.SetColWidth(2, w);
}

void CInfoDispDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  // The minimum is zero until OnInitDialog has measured the dialog; messages before that keep the
  // system's limits.
  if (m_sizeMin.cx > 0) {
    lpMMI->ptMinTrackSize.x = m_sizeMin.cx;
    lpMMI->ptMinTrackSize.y = m_sizeMin.cy;
  }
}

void CInfoDispDlg::OnDestroy() {
  // Saved before the base class handles the destruction, while the window still has its rectangle.
  SaveWindowRect(this, "InfoDispRect");
  edelcore::CSizingDlg::OnDestroy();
}
