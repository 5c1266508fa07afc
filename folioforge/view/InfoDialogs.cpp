#include "InfoDialogs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "JpegOutputDlg.h"
#include "MainStatusBar.h"
#include "PhotoLoader.h"
#include "imgfile.h"
#include <widgets/PathDelim.h>

namespace {

const char* const kEnv = "Env";

void SetUpHeader(CDialogHeader& h, CDialog* dlg, const char* desc, int height) {
  CString title;
  dlg->GetWindowText(title);
  h.SetTitleText(title);
  h.SetDescText(desc);
  h.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
  h.SetHeaderHeight(height);
  h.Init(dlg);
  h.MoveCtrls(dlg);
}

BOOL ReadRect(const char* key, CRect& r) {
  CWinApp* app = AfxGetApp();
  if (!app) return FALSE;
  CString s = app->GetProfileString(kEnv, key, "");
  return !s.IsEmpty() && sscanf(s, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4;
}

void WriteRect(const char* key, const CRect& r) {
  if (CWinApp* app = AfxGetApp()) {
    CString s;
    s.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    app->WriteProfileString(kEnv, key, s);
  }
}

BOOL FileExists(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// -------------------------------------------------------------------- find

BEGIN_MESSAGE_MAP(CFindDlg, CDialog)
  ON_EN_CHANGE(1021, OnTextChange)
END_MESSAGE_MAP()

CFindDlg::CFindDlg(CWnd* pParent, int firstPage, int pageCount, BOOL bExact)
    : CDialog(IDD, pParent),
      m_first(firstPage),
      m_last(pageCount),
      m_count(pageCount),
      m_exact(bExact),
      m_firstAllowed(firstPage) {}

BOOL CFindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (UINT spin : {1105u, 1106u})
    if (CSpinButtonCtrl* s = (CSpinButtonCtrl*)GetDlgItem(spin)) s->SetRange32(1, std::max(1, m_count));
  SetDlgItemInt(1025, m_first, TRUE);
  SetDlgItemInt(1031, m_count, TRUE);
  CheckDlgButton(1028, m_exact ? 1 : 0);
  SetUpHeader(m_header, this, "アルバム内の文字オブジェクトを検索します。\n", 40);
  OnTextChange();
  if (CWnd* e = GetDlgItem(1021)) e->SetFocus();
  return FALSE;
}

void CFindDlg::OnTextChange() {
  CString text;
  GetDlgItemText(1021, text);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!text.IsEmpty());
}

void CFindDlg::OnOK() {
  GetDlgItemText(1021, m_text);
  // Blanks are a search text too; only an empty one is not.
  if (m_text.IsEmpty()) return;
  if (!CheckPageRange(this, m_firstAllowed, m_count, m_first, m_last, 1025, 1031)) return;
  m_exact = IsDlgButtonChecked(1028) ? TRUE : FALSE;
  CDialog::OnOK();
}

// ------------------------------------------------------------ find results

BEGIN_MESSAGE_MAP(CFindResultDlg, CResizingDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CFindResultDlg::CFindResultDlg() : CResizingDialog(IDD) {}

BOOL CFindResultDlg::CreateHidden(CWnd* pParent) {
  if (!Create(IDD, pParent)) return FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CFindResultDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_list.SubclassDlgItem(1107, this);
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, "ページ", LVCFMT_CENTER, 64);
  m_list.InsertColumn(1, "文字列", LVCFMT_LEFT, 256);
  AddResizeCtrl(1107, kStretchWidth | kStretchHeight);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  SetUpHeader(m_header, this, "検索結果をクリックすると検索されたページに移動します。\n", 40);
  CRect r;
  if (ReadRect("FindJumpRect", r)) MoveWindow(&r);
  if (CWinApp* app = AfxGetApp())
    for (int i = 0; i < 2; ++i) {
      CString key;
      key.Format("%s%d", "FindJumpColumn", i);
      int w = app->GetProfileInt(kEnv, key, -1);
      if (w >= 0) m_list.SetColumnWidth(i, std::max(12, w));
    }
  return TRUE;
}

void CFindResultDlg::OnDestroy() {
  if (m_list.GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    WriteRect("FindJumpRect", r);
    if (CWinApp* app = AfxGetApp())
      for (int i = 0; i < 2; ++i) {
        CString key;
        key.Format("%s%d", "FindJumpColumn", i);
        app->WriteProfileInt(kEnv, key, m_list.GetColumnWidth(i));
      }
  }
  CResizingDialog::OnDestroy();
}

void CFindResultDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED && m_list.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CFindResultDlg::AddHit(int page, const char* text) {
  CString number;
  number.Format("%6d", page);
  int row = m_list.InsertItem(m_list.GetItemCount(), number);
  if (row < 0) return;
  m_list.SetItemText(row, 1, text);
  m_list.SetItemData(row, (DWORD_PTR)page);
}

void CFindResultDlg::ClearHits() { m_list.DeleteAllItems(); }

int CFindResultDlg::GetHitCount() const { return m_list.GetItemCount(); }

int CFindResultDlg::RowFromPoint(CPoint pt) {
  LVHITTESTINFO hit = {};
  hit.pt = pt;
  int row = m_list.HitTest(&hit);
  if (row >= 0) return row;
  // Beside the columns: the row at the same height under the first column.
  CRect first;
  if (m_list.GetItemCount() == 0 || !m_list.GetItemRect(0, &first, LVIR_BOUNDS)) return -1;
  hit.pt = CPoint(first.left + 2, pt.y);
  return m_list.HitTest(&hit);
}

void CFindResultDlg::ClickRow(CPoint pt) {
  int row = RowFromPoint(pt);
  if (row < 0) return;
  m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  if (m_jump) m_jump((int)m_list.GetItemData(row));
}

BOOL CFindResultDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* nm = (NMHDR*)lParam;
  if (nm && nm->idFrom == 1107 && nm->code == NM_CLICK) {
    CPoint pt;
    ::GetCursorPos(&pt);
    m_list.ScreenToClient(&pt);
    NMITEMACTIVATE* act = (NMITEMACTIVATE*)lParam;
    if (act->ptAction.x || act->ptAction.y) pt = act->ptAction;
    ClickRow(pt);
    *pResult = 0;
    return TRUE;
  }
  return CResizingDialog::OnNotify(wParam, lParam, pResult);
}

// ------------------------------------------------------- image information

CImageInfoDlg::CImageInfoDlg(CWnd* pParent, const char* displayName, const char* path,
                             const BITMAPINFOHEADER* pHeader)
    : CDialog(IDD, pParent), m_name(displayName), m_path(path), m_hasHeader(pHeader != nullptr) {
  memset(&m_header, 0, sizeof m_header);
  if (pHeader) m_header = *pHeader;
}

CString CImageInfoDlg::ShownName(const char* displayName, const char* path) {
  char fname[_MAX_FNAME] = {0};
  _splitpath(path, nullptr, nullptr, fname, nullptr);
  CString base = fname;
  return base.CompareNoCase(displayName) == 0 ? CString(displayName) : base;
}

CString CImageInfoDlg::FormatText(const char* path) {
  static const char* const kKinds[] = {"未サポート", "Photo CD", "Flash Pix", "BITMAP", "JPEG", "GIF", "TIFF", "RLE"};
  int kind = GetImageFileType(path);
  CString s = kind >= 0 && kind < 8 ? kKinds[kind] : "不明";
  return s + " ファイル";
}

CString CImageInfoDlg::PictureSizeText(const char* path, const BITMAPINFOHEADER* h) {
  int w = 0, ht = 0, bits = 0;
  CPictureLoader loader;
  BOOL fromFile = loader.GetImageSize(path, &w, &ht, &bits);
  if (!fromFile) {
    w = h ? h->biWidth : 0;
    ht = h ? std::abs(h->biHeight) : 0;
  }
  if (!fromFile || bits <= 0) {
    bits = h ? h->biBitCount : 0;
    // A GIF holds at most 256 colours.
    if (GetImageFileType(path) == 5) bits = std::min(bits, 8);
  }
  CString s;
  s.Format("%d X %d (%dBitColors)", w, ht, bits);
  return s;
}

BOOL CImageInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(1005, ShownName(m_name, m_path));
  SetDlgItemText(1011, FormatText(m_path));
  SetDlgItemText(1009, PictureSizeText(m_path, m_hasHeader ? &m_header : nullptr));
  CFileStatus st;
  if (CFile::GetStatus(m_path, st)) {
    CString size;
    FormatByteSize(size, (ULONGLONG)st.m_size);
    SetDlgItemText(1007, size);
    auto when = [](const CTime& t) {
      CString s;
      s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(),
               t.GetSecond());
      return s;
    };
    SetDlgItemText(1013, when(st.m_ctime));
    SetDlgItemText(1015, when(st.m_mtime));
  }
  return TRUE;
}

// ------------------------------------------------------------- flag update

BEGIN_MESSAGE_MAP(CFlagUpdateDlg, CResizingDialog)
  ON_BN_CLICKED(3, OnSelectAll)
  ON_LBN_SELCHANGE(1143, OnSelChange)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CFlagUpdateDlg::CFlagUpdateDlg(CWnd* pParent, long construction, const char* albumPath)
    : CResizingDialog(IDD, pParent), m_construction(construction), m_albumPath(albumPath) {}

std::vector<AlbumFileEntry> CFlagUpdateDlg::LoadAlbums(long construction) {
  std::vector<AlbumFileEntry> out;
  long count = CountAlb(construction);
  std::vector<long> rows;
  for (long i = 0; i < count; ++i) rows.push_back(RecordNoAlb((int)i));
  for (long row : rows) {
    if (OpenAlb(row) == 0) continue;
    char path[1024] = {0}, name[512] = {0};
    GetValueAlb("ALB_FILENAME", path, sizeof path);
    GetValueAlb("ALB_NAME", name, sizeof name);
    CloseAlb(row);
    if (FileExists(path)) out.push_back({name, path});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const AlbumFileEntry& a, const AlbumFileEntry& b) { return strcmp(a.name, b.name) < 0; });
  return out;
}

BOOL CFlagUpdateDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  if (AfxGetApp()) SetIcon(AfxGetApp()->LoadIcon(128), TRUE);
  m_list.SubclassDlgItem(1143, this);
  if (!m_albumsGiven) m_albums = LoadAlbums(m_construction);
  for (size_t i = 0; i < m_albums.size(); ++i) {
    int at = m_list.AddString(m_albums[i].name);
    m_list.SetItemData(at, (DWORD_PTR)i);
    if (!m_albumPath.IsEmpty() && m_albums[i].path == m_albumPath) m_list.SetSel(at, TRUE);
  }
  AddResizeCtrl(1143, kStretchWidth | kStretchHeight);
  AddResizeCtrl(3, kMoveDown);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
  CRect r;
  if (ReadRect("FlgUpdateDlgRect", r)) MoveWindow(&r);
  UpdateButtons();
  return TRUE;
}

void CFlagUpdateDlg::UpdateButtons() {
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_list.GetSelCount() > 0);
}

void CFlagUpdateDlg::OnSelChange() { UpdateButtons(); }

void CFlagUpdateDlg::OnSelectAll() {
  int n = m_list.GetCount();
  BOOL all = n > 0 && m_list.GetSelCount() == n;
  m_list.SelItemRange(!all, 0, n - 1);
  UpdateButtons();
}

void CFlagUpdateDlg::OnOK() {
  int n = m_list.GetSelCount();
  if (n <= 0) return;
  std::vector<int> sel(n);
  m_list.GetSelItems(n, sel.data());
  std::vector<AlbumFileEntry> chosen;
  for (int i : sel) chosen.push_back(m_albums[m_list.GetItemData(i)]);
  // The pages read advance a progress bar in the main window's status bar.
  CMainStatusBar* bar = CMainStatusBar::Find();
  BOOL shown = bar && bar->BeginProgress();
  FlagProgress progress;
  progress.start = [bar, shown](int n) {
    if (shown) bar->SetProgressRange(n);
  };
  progress.step = [bar, shown] {
    if (shown) bar->StepProgress();
  };
  // The dialog stays open for another run.
  UpdatePhotoFlags(m_construction, chosen, &progress);
  if (shown) bar->EndProgress();
}

void CFlagUpdateDlg::OnDestroy() {
  if (!IsIconic()) {
    CRect r;
    GetWindowRect(&r);
    WriteRect("FlgUpdateDlgRect", r);
  }
  CResizingDialog::OnDestroy();
}
