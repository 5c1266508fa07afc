/*
 * Loads a construction's albums from the photo database and shows, sorts and selects them in a
 * report list. LoadAlbumList builds the entries and FillList then makes one item for each, with
 * the item data pointing at the entry. Sorting, cell updates and selection by path reach the album
 * through that pointer, so an entry must outlive its item. Columns and icons have to be set up
 * before FillList for them to show.
 */
#include "AlbumListCtrl.h"

#include <algorithm>

#include "AlbumHelpers.h"

#include <cstring>

#include "AlbumFile.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"

IMPLEMENT_DYNAMIC(CAlbumListCtrl, CEditListCtrl)

BEGIN_MESSAGE_MAP(CAlbumListCtrl, CEditListCtrl)
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CAlbumListCtrl::OnSize(UINT nType, int cx, int cy) {
  EndEdit();
  CEditListCtrl::OnSize(nType, cx, cy);
}

BOOL CAlbumListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const int kNarrowest = 12;
  auto* nm = reinterpret_cast<NMHEADER*>(lParam);
  // Both the ANSI and the Unicode code are tested, since the header control may send either. A
  // drag that ends at 5 pixels, for example, is set to 12 and the base class does not see the
  // notification.
  if (nm && (nm->hdr.code == HDN_ENDTRACKA || nm->hdr.code == HDN_ENDTRACKW) && nm->pitem &&
      (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < kNarrowest) {
    SetColumnWidth(nm->iItem, kNarrowest);
    *pResult = TRUE;
    return TRUE;
  }
  return CEditListCtrl::OnNotify(wParam, lParam, pResult);
}

BOOL CAlbumListCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  EndEdit();
  return CEditListCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

void CAlbumListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) {
  EndEdit();
  CEditListCtrl::OnVScroll(nSBCode, nPos, pBar);
}

void CAlbumListCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar) {
  EndEdit();
  CEditListCtrl::OnHScroll(nSBCode, nPos, pBar);
}

AlbumProgressFactory& AlbumListProgressFactory() {
  // A static inside the function is built at the first call, so the owner can assign the factory
  // through the reference at any point of startup.
  static AlbumProgressFactory f;
  return f;
}

AlbumFileServices& GetAlbumFileServices() {
  static AlbumFileServices s;
  return s;
}

namespace {

// The position in this table is the column number that CellText, CompareAlbumColumn and
// AlbumListMinimumWidth switch on, so a reordering has to be made in all of them.
const struct {
  const char* text;
  int width;
  int format;
} kColumns[kAlbumListColumns] = {
    {"No.", 36, LVCFMT_RIGHT},       {"アルバム名", 150, LVCFMT_LEFT}, {"カテゴリー", 100, LVCFMT_LEFT},
    {"作成者", 80, LVCFMT_LEFT},     {"現在の使用者", 80, LVCFMT_LEFT}, {"ページ数", 80, LVCFMT_RIGHT},
    {"編集方向", 50, LVCFMT_LEFT},   {"作成日時", 120, LVCFMT_LEFT},   {"更新日時", 120, LVCFMT_LEFT},
};

// Takes no row number: it reads from the album opened last, so it belongs between OpenAlb and
// CloseAlb. pOk tells a value that was found from one that was not.
CString AlbText(const char* column, BOOL* pOk = nullptr) {
  char buf[1024] = {0};
  int ok = GetValueAlb(column, buf, sizeof buf);
  if (pOk) *pOk = ok > 0;
  return buf;
}

// Year first and zero-padded, so strcmp on the texts gives time order: "2026/02/01" sorts before
// "2026/10/01". The locale format shown in the cells would not guarantee that.
CString SortTime(const CTime& t) { return t.Format("%Y/%m/%d %H:%M:%S"); }

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

struct SortParam {
  int column;
  BOOL descending;
};

int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM sort) {
  const SortParam* p = (const SortParam*)sort;
  const CAlbumInfoObject* x = (const CAlbumInfoObject*)a;
  const CAlbumInfoObject* y = (const CAlbumInfoObject*)b;
  // Swapping the operands turns the order and leaves equal entries at 0.
  if (p->descending) std::swap(x, y);
  return CompareAlbumColumn(p->column, *x, *y);
}

}  // namespace

int CompareAlbumIndexes(const CAlbumInfoObject& a, const CAlbumInfoObject& b) { return Sign(a.m_index - b.m_index); }

int CompareAlbumNames(const CAlbumInfoObject& a, const CAlbumInfoObject& b) {
  return Sign(strcmp(a.m_name, b.m_name));
}

int CompareAlbumColumn(int column, const CAlbumInfoObject& a, const CAlbumInfoObject& b) {
  switch (column) {
    case 0: return CompareAlbumIndexes(a, b);
    case 1: return CompareAlbumNames(a, b);
    case 2: return Sign(strcmp(a.m_group, b.m_group));
    case 3: return Sign(strcmp(a.m_user, b.m_user));
    case 4: return Sign(strcmp(a.m_lockUser, b.m_lockUser));
    case 5: return Sign(a.m_pageCount - b.m_pageCount);
    case 6: return Sign(a.m_direction - b.m_direction);
    case 7: return Sign(strcmp(SortTime(a.m_created), SortTime(b.m_created)));
    case 8: return Sign(strcmp(SortTime(a.m_written), SortTime(b.m_written)));
    default: return 0;
  }
}

int AlbumListMinimumWidth(CListCtrl* pList, int column) {
  // The two time columns are at least as wide as a whole date and time
  // ("2026/12/31 23:59:59") in the list's font, with the cell's margins.
  if (column < 7 || column >= kAlbumListColumns) return 12;
  // The width is measured in the list's current font, so the font has to be set before the columns
  // are made. A text of 130 pixels gives 146, which then wins over the table's 120.
  return pList->GetStringWidth(CTime(2026, 12, 31, 23, 59, 59).Format("%x %X")) + 16;
}

void InitAlbumListColumns(CListCtrl* pList) {
  for (int i = 0; i < kAlbumListColumns; ++i) {
    int width = std::max(kColumns[i].width, AlbumListMinimumWidth(pList, i));
    pList->InsertColumn(i, kColumns[i].text, kColumns[i].format, width);
  }
  pList->SetExtendedStyle(pList->GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
}

// The first click on a header sorts ascending.
CAlbumListCtrl::CAlbumListCtrl() {
  for (BOOL& d : m_descending) d = TRUE;
}

CAlbumListCtrl::~CAlbumListCtrl() { DeleteEntries(); }

void CAlbumListCtrl::DeleteEntries() {
  // Items go before the entries they point to. The window test lets the destructor run when the
  // control was never created or is already gone.
  if (GetSafeHwnd()) DeleteAllItems();
  m_entries.clear();
}

void CAlbumListCtrl::LoadIcons() {
  if (m_images.GetSafeHandle()) return;
  // The order of loading gives the image numbers FillList uses: 341 becomes 0, 340 becomes 1 and
  // 355 becomes 2. An icon that fails to load would shift the later ones, which is why FillList
  // wants three images before it uses any.
  m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
  if (CWinApp* app = AfxGetApp())
    for (UINT id : {341u, 340u, 355u})
      if (HICON icon = app->LoadIcon(id)) m_images.Add(icon);
  SetImageList(&m_images, LVSIL_SMALL);
}

void CAlbumListCtrl::LoadAlbumList() {
  DeleteEntries();
  long count = CountAlb(m_construction);
  if (count <= 0) return;
  std::unique_ptr<CAlbumLoadProgress> progress;
  // Shown from 10 rows on. The factory may be unset or return null, so the loop tests the pointer
  // each time.
  if (count > 9 && AlbumListProgressFactory()) progress = AlbumListProgressFactory()(this, (int)count);
  // The row numbers first: opening a row moves the album cursor.
  std::vector<long> rows;
  for (long i = 0; i < count; ++i) rows.push_back(RecordNoAlb((int)i));
  for (size_t i = 0; i < rows.size(); ++i) {
    if (progress) {
      CString text;
      text.Format("アルバムの情報を取得中です...\n[%4d/%4d]", (int)i + 1, (int)count);
      progress->SetText(text);
      progress->Step();
    }
    long row = rows[i];
    int state = OpenAlb(row);
    // A row that did not open is skipped without a CloseAlb; every path after this point closes
    // the row.
    if (state == 0) continue;
    BOOL named = FALSE;
    CString name = AlbText("ALB_NAME", &named);
    CString path = AlbText("ALB_FILENAME");
    if (path.IsEmpty() || !named) {
      CloseAlb(row);
      continue;
    }
    auto e = std::make_unique<CAlbumInfoObject>();
    e->m_name = name;
    e->m_path = path;
    e->m_group = AlbText("ALB_GROUP");
    e->m_user = AlbText("ALB_USER");
    // The index counts database rows, skipped ones included, so the No. column can have gaps: with
    // the second of three rows skipped it shows 1 and 3.
    e->m_index = (int)i;
    e->m_row = row;
    // State -1 means that someone else holds the album; it is still listed, with that user's name.
    if (state == -1) {
      char user[1024] = {0};
      GetUserAlb(user, sizeof user);
      e->m_lockUser = user;
    }
    CFileStatus st;
    if (CFile::GetStatus(path, st)) {
      e->m_status = 7;
      int pages = GetPageCountAlb();
      // Page count and direction come from the database when it has them. Otherwise the album file
      // is read and the values are handed back to the row, which must still be open for that.
      // Status 7 marks a file that was found with its facts known, 0 one that is missing or could
      // not be read.
      if (pages > 0) {
        e->m_pageCount = pages;
        e->m_direction = GetDirectionAlb();
      } else if (ReadAlbumFileInfo(path, *e)) {
        SetPageCountAlb(e->m_pageCount);
        SetDirectionAlb(e->m_direction);
      } else {
        e->m_status = 0;
      }
      e->m_created = st.m_ctime;
      e->m_accessed = st.m_atime;
      e->m_written = st.m_mtime;
    } else {
      e->m_status = 0;
      // The entry still needs times that can be formatted and compared, so a missing file sorts
      // among the newest.
      e->m_created = e->m_accessed = e->m_written = CTime::GetCurrentTime();
    }
    CloseAlb(row);
    m_entries.push_back(std::move(e));
  }
}

CString CAlbumListCtrl::CellText(const CAlbumInfoObject& e, int column) {
  CString s;
  switch (column) {
    case 0: s.Format("%d", e.m_index + 1); break;
    case 1: s = e.m_name; break;
    case 2: s = e.m_group; break;
    case 3: s = e.m_user; break;
    case 4: s = e.m_lockUser; break;
    case 5: s.Format("%d", e.m_pageCount); break;
    case 6: s = e.m_direction == 1 ? "縦" : "横"; break;
    case 7: s = e.m_created.Format("%x %X"); break;
    case 8: s = e.m_written.Format("%x %X"); break;
  }
  return s;
}

void CAlbumListCtrl::FillList() {
  DeleteAllItems();
  BOOL icons = m_images.GetSafeHandle() && m_images.GetImageCount() >= 3;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    CAlbumInfoObject* e = m_entries[i].get();
    // Status 7 takes image 0, status 0 takes image 2 and any other status image 1.
    int image = e->m_status == 7 ? 0 : e->m_status == 0 ? 2 : 1;
    int item = icons ? InsertItem((int)i, CellText(*e, 0), image) : InsertItem((int)i, CellText(*e, 0));
    for (int c = 1; c < kAlbumListColumns; ++c) SetItemText(item, c, CellText(*e, c));
    // Has to be set before Resort, because CompareItems dereferences the item data.
    SetItemData(item, (DWORD_PTR)e);
  }
  Resort();
}

// Rewrites the texts only. The item keeps its place even if the sorted column changed, until the
// next Resort.
void CAlbumListCtrl::UpdateItem(int item) {
  CAlbumInfoObject* e = GetItemEntry(item);
  if (!e) return;
  for (int c = 0; c < kAlbumListColumns; ++c) SetItemText(item, c, CellText(*e, c));
}

void CAlbumListCtrl::Resort() {
  if (m_sortColumn < 0 || m_sortColumn >= kAlbumListColumns) return;
  // The parameter can live on the stack because SortItems finishes before it returns.
  SortParam p = {m_sortColumn, m_descending[m_sortColumn]};
  SortItems(CompareItems, (DWORD_PTR)&p);
  int sel = GetNextItem(-1, LVNI_SELECTED);
  if (sel >= 0) EnsureVisible(sel, FALSE);
}

void CAlbumListCtrl::SortByColumn(int column) {
  if (column < 0 || column >= kAlbumListColumns) return;
  m_sortColumn = column;
  // Flags start as TRUE, so the first call turns a column to ascending and the second to
  // descending. Each column keeps its own flag: sorting by name, then by date, then by name again
  // gives names descending.
  m_descending[column] = !m_descending[column];
  Resort();
  ShowHeaderSortArrow(this, m_arrows, m_sortColumn, m_descending[column]);
}

BOOL CAlbumListCtrl::SelectByPath(const char* path) {
  for (int i = 0; i < GetItemCount(); ++i) {
    CAlbumInfoObject* e = GetItemEntry(i);
    if (e && e->m_path.CompareNoCase(path) == 0) {
      // Adds to the selection without clearing it, so in a list that allows multiple selection the
      // items selected earlier stay selected.
      SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      EnsureVisible(i, FALSE);
      return TRUE;
    }
  }
  return FALSE;
}
