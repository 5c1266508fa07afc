#include "AlbumMergeDlg.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "ApiFuncs.h"

namespace {
const char kEnv[] = "Env";
const UINT kMoving[] = {1206, 1000, 1207, 1003, 1001, 1002, 1237};
}  // namespace

BEGIN_MESSAGE_MAP(CAlbumMergeDlg, CResizingDialog)
  ON_BN_CLICKED(1003, OnAdd)
  ON_BN_CLICKED(1000, OnInsert)
  ON_BN_CLICKED(1001, OnMoveUp)
  ON_BN_CLICKED(1002, OnMoveDown)
  ON_BN_CLICKED(1207, OnClear)
  ON_BN_CLICKED(1206, OnRemove)
  ON_LBN_DBLCLK(1178, OnRemove)
  ON_LBN_SELCHANGE(1178, OnSelectionChange)
  ON_EN_CHANGE(1004, OnNameChange)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAlbumMergeDlg::CAlbumMergeDlg(CWnd* parent, long construction)
    : CResizingDialog(IDD, parent), m_construction(construction) {
  AddResizeCtrl(1235, kStretchWidth | kStretchHeight);
  AddResizeCtrl(1178, kStretchHeight);
  AddResizeCtrl(1206, kMoveDown);
  AddResizeCtrl(1207, kMoveDown);
  AddResizeCtrl(1224, kStretchHeight);
  AddResizeCtrl(1234, kStretchWidth | kStretchHeight);
  AddResizeCtrl(1003, kMoveDown);
  AddResizeCtrl(1000, kMoveDown);
  AddResizeCtrl(1239, kMoveDown | kStretchWidth);
  for (int id : {1144, 1145, 1146}) AddResizeCtrl(id, kMoveDown);
  for (int id : {1004, 1238, 1240}) AddResizeCtrl(id, kMoveDown | kStretchWidth);
  AddResizeCtrl(IDOK, kMoveDown | kMoveRight);
  AddResizeCtrl(IDCANCEL, kMoveDown | kMoveRight);
}

void CAlbumMergeDlg::DoDataExchange(CDataExchange* pDX) {
  CResizingDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1178, m_mergeList);
  DDX_Control(pDX, 1234, m_albumList);
  DDX_Text(pDX, 1004, m_name);
  DDX_Text(pDX, 1238, m_category);
  DDX_Text(pDX, 1240, m_author);
}

BOOL CAlbumMergeDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  {
    CWaitCursor wait;
    CString caption;
    GetWindowText(caption);
    m_header.SetTitleText(caption);
    m_header.SetDescText(
        "アルバムファイルを結合し、新しいアルバムとして保存します。\n用紙方向(横、縦)が異なるアルバムや旧バージョンのアルバムは結"
        "合できません。");
    m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(309) : nullptr);
    m_header.SetHeaderHeight(60);
    m_header.Init(this);
    m_header.MoveCtrls(this);
    LoadAlbums();
    m_name = MakeDefaultMergeName(m_albums);
    char user[256] = {0};
    if (m_author.IsEmpty() && GetUserNameA(user, sizeof user) == 1) m_author = user;
  }
  ExchangeSettings(TRUE);
  // The splitter takes the place of the hidden static between the lists.
  CRect place, list;
  GetDlgItem(1224)->GetWindowRect(&place);
  ScreenToClient(&place);
  m_mergeList.GetWindowRect(&list);
  ScreenToClient(&list);
  m_gap = place.left - list.right;
  if (m_splitterPos > 0) {
    int d = m_splitterPos - place.left;
    MoveSplitter(d);
    place.OffsetRect(d, 0);
  }
  m_splitter.Create(WS_CHILD | WS_VISIBLE, place, this, 1224 + 1000);
  CRect client;
  GetClientRect(&client);
  m_splitter.SetRange(200, client.Width() - 200);
  m_tips.Create(this);
  struct Tip {
    UINT id;
    const char* text;
  } tips[] = {
      {1178, "結合するアルバム一覧\n表示順に結合されます"},
      {1234, "保存されているアルバム一覧"},
      {1206, "結合するアルバムリストから選択中のアルバムを削除します"},
      {1207, "結合するアルバムリストをクリアします"},
      {1003, "選択中のアルバムを結合するアルバムリストの最後に追加します"},
      {1000, "選択中のアルバムを結合するアルバムリストの選択位置に挿入します"},
      {1001, "選択中のアルバムの結合順を１つ前にします"},
      {1002, "選択中のアルバムの結合順を１つ後にします"},
      {1004, "結合したアルバムのアルバム名を指定します"},
      {1238, "結合したアルバムのカテゴリーを指定します"},
      {1240, "結合したアルバムの作成者を指定します"},
      {IDOK, "アルバムを結合します"},
      {IDCANCEL, "アルバムの結合をキャンセルします"},
  };
  for (const Tip& t : tips)
    if (CWnd* w = GetDlgItem(t.id)) m_tips.AddTool(w, t.text);
  m_tips.SetMaxTipWidth(600);
  m_tips.SetDelayTime(10000);
  m_tips.Activate(TRUE);
  UpdateButtons();
  return TRUE;
}

BOOL CAlbumMergeDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

BOOL CAlbumMergeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  NMHDR* h = (NMHDR*)lParam;
  if (h && m_splitter.GetSafeHwnd() && h->hwndFrom == m_splitter.m_hWnd && h->code == SPN_MOVED) {
    MoveSplitter(((SPLITTERNOTIFY*)lParam)->delta);
    return TRUE;
  }
  if (h && h->idFrom == 1234) {
    if (h->code == NM_DBLCLK) AddSelected(FALSE);
    if (h->code == LVN_ITEMCHANGED) UpdateButtons();
    if (h->code == LVN_COLUMNCLICK) m_albumList.SortByColumn(((NMLISTVIEW*)lParam)->iSubItem);
  }
  return CResizingDialog::OnNotify(wParam, lParam, pResult);
}

void CAlbumMergeDlg::MoveSplitter(int d) {
  if (!d) return;
  CRect r;
  m_mergeList.GetWindowRect(&r);
  ScreenToClient(&r);
  r.right += d;
  m_mergeList.MoveWindow(&r);
  m_albumList.GetWindowRect(&r);
  ScreenToClient(&r);
  r.left += d;
  m_albumList.MoveWindow(&r);
  for (UINT id : kMoving) {
    CWnd* w = GetDlgItem(id);
    if (!w) continue;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    r.OffsetRect(d, 0);
    w->MoveWindow(&r);
  }
  Invalidate();
}

void CAlbumMergeDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (!m_splitter.GetSafeHwnd()) return;
  CRect list, split;
  m_albumList.GetWindowRect(&list);
  ScreenToClient(&list);
  int limit = cx - m_gap - 200;
  if (list.left > limit) MoveSplitter(limit - list.left);
  m_splitter.GetWindowRect(&split);
  ScreenToClient(&split);
  m_mergeList.GetWindowRect(&list);
  ScreenToClient(&list);
  split.top = list.top;
  split.bottom = list.bottom;
  split.OffsetRect(list.right + m_gap - split.left, 0);
  m_splitter.MoveWindow(&split);
  m_splitter.SetRange(200, cx - 200);
}

std::vector<int> CAlbumMergeDlg::SelectedAlbums() const {
  // In the order the list shows them, which its sorting may have changed.
  std::vector<int> out;
  POSITION p = m_albumList.GetFirstSelectedItemPosition();
  while (p) {
    const CAlbumInfoObject* rec = m_albumList.GetItemEntry(m_albumList.GetNextSelectedItem(p));
    for (int i = 0; i < m_albumList.GetEntryCount() && i < (int)m_albums.size(); ++i)
      if (m_albumList.GetEntry(i) == rec) out.push_back(i);
  }
  return out;
}

std::vector<int> CAlbumMergeDlg::SelectedEntries() const {
  std::vector<int> out;
  int n = m_mergeList.GetSelCount();
  if (n > 0) {
    out.resize(n);
    m_mergeList.GetSelItems(n, out.data());
  }
  return out;
}

namespace {

// The record an entry of the merge list owns for an album: shown "%3d %s"
// with the album's place in the album list.
void FillRecord(const MergeEntry& e, CAlbumInfoObject& rec) {
  rec.m_index = e.position - 1;
  rec.m_name = e.name;
  rec.m_path = e.path;
  rec.m_group = e.category;
  rec.m_user = e.author;
  rec.m_status = e.version;
  rec.m_pageCount = e.pageCount;
  rec.m_direction = e.direction;
  rec.m_row = e.row;
}

MergeEntry EntryOf(const CAlbumInfoObject& rec) {
  MergeEntry e;
  e.position = rec.m_index + 1;
  e.name = rec.m_name;
  e.path = rec.m_path;
  e.category = rec.m_group;
  e.author = rec.m_user;
  e.version = rec.m_status;
  e.pageCount = rec.m_pageCount;
  e.direction = rec.m_direction;
  e.row = rec.m_row;
  return e;
}

}  // namespace

// The album list is the program's list of albums, with the versions read
// from the files' headers: the rows' page counts do not tell an album of an
// older layout. Albums given before opening are shown as they are.
void CAlbumMergeDlg::LoadAlbums() {
  m_albumList.LoadIcons();
  if (!m_albumsGiven) {
    m_albumList.m_construction = m_construction;
    m_albumList.LoadAlbumList();
    m_albums.clear();
    for (int i = 0; i < m_albumList.GetEntryCount(); ++i) {
      CAlbumInfoObject* rec = m_albumList.GetEntry(i);
      rec->m_status = AlbumFileVersion(rec->m_path, &rec->m_pageCount, &rec->m_direction);
      m_albums.push_back(EntryOf(*rec));
    }
  } else {
    m_albumList.DeleteEntries();
    for (const MergeEntry& e : m_albums) {
      auto rec = std::make_unique<CAlbumInfoObject>();
      FillRecord(e, *rec);
      m_albumList.AddEntry(std::move(rec));
    }
  }
  InitAlbumListColumns(&m_albumList);
  m_albumList.FillList();
}

std::vector<MergeEntry> CAlbumMergeDlg::MergeOrder() const {
  std::vector<MergeEntry> out;
  if (!m_mergeList.GetSafeHwnd()) return out;
  for (int i = 0; i < m_mergeList.GetCount(); ++i)
    if (const CAlbumInfoObject* rec = m_mergeList.GetRecord(i)) out.push_back(EntryOf(*rec));
  return out;
}

void CAlbumMergeDlg::AddSelected(BOOL insert) {
  std::vector<int> albums = SelectedAlbums();
  if (albums.empty()) return;
  std::vector<int> entries = SelectedEntries();
  if (insert && entries.empty()) return;
  std::vector<MergeEntry> chosen;
  for (int i : albums) chosen.push_back(m_albums[i]);
  if (!CheckSelectedVersions(chosen)) return;
  int at = insert ? entries.front() : m_mergeList.GetCount();
  m_mergeList.SetSel(-1, FALSE);
  for (const MergeEntry& e : chosen) {
    CAlbumInfoObject rec;
    FillRecord(e, rec);
    int i = m_mergeList.InsertItem(at, rec);
    if (i < 0) break;
    m_mergeList.SetSel(i, TRUE);
    at = i + 1;
  }
  UpdateButtons();
}

void CAlbumMergeDlg::MoveCurrent(int step) {
  if (m_mergeList.GetSelCount() != 1) return;
  int i = m_mergeList.GetCaretIndex();
  if (i < 0 || m_mergeList.GetSel(i) <= 0) {
    // The caret left the one selected entry: that entry is the current one.
    std::vector<int> entries = SelectedEntries();
    i = entries.front();
  }
  int j = i + step;
  if (j < 0 || j >= m_mergeList.GetCount()) return;
  m_mergeList.SwapItems(i, j);
  m_mergeList.SetSel(-1, FALSE);
  m_mergeList.SetSel(j, TRUE);
  m_mergeList.SetCaretIndex(j, TRUE);
  UpdateButtons();
}

void CAlbumMergeDlg::RemoveSelected() {
  std::vector<int> entries = SelectedEntries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) m_mergeList.DeleteItem(*it);
  UpdateButtons();
}

void CAlbumMergeDlg::OnClear() {
  if (m_mergeList.GetCount() == 0) return;
  if (MessageBox("結合するアルバムのリストをすべて削除します。\nよろしいですか？", "リストクリア",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_mergeList.DeleteAllItems();
  UpdateButtons();
}

void CAlbumMergeDlg::UpdateButtons() {
  if (!m_mergeList.GetSafeHwnd()) return;
  BOOL albums = m_albumList.GetSelectedCount() > 0;
  int entries = m_mergeList.GetSelCount();
  CString name;
  GetDlgItemText(1004, name);
  struct Rule {
    UINT id;
    BOOL on;
  } rules[] = {
      {1003, albums},
      {1000, albums && entries > 0},
      {1001, entries == 1},
      {1002, entries == 1},
      {1207, m_mergeList.GetCount() > 0},
      {1206, entries > 0},
      {IDOK, m_mergeList.GetCount() >= 2 && !name.IsEmpty()},
  };
  for (const Rule& r : rules)
    if (CWnd* w = GetDlgItem(r.id)) w->EnableWindow(r.on);
}

void CAlbumMergeDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // The list's order is the merge order.
  std::vector<MergeEntry> order = MergeOrder();
  if (!ValidateMergeList(order)) return;
  const char* tooLong = nullptr;
  if (m_name.GetLength() > 128)
    tooLong = "アルバム名は半角１２８文字、全角６４文字までです。";
  else if (m_category.GetLength() > 128)
    tooLong = "カテゴリーは半角１２８文字、全角６４文字までです。";
  else if (m_author.GetLength() > 128)
    tooLong = "作成者は半角１２８文字、全角６４文字までです。";
  if (tooLong) {
    AfxMessageBox(tooLong, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CString ask;
  ask.Format("選択されたアルバムを結合します。\n結合後のページ数は %d ページとなります。\nアルバムの結合を実行しますか？",
             GetTotalPageCount(order));
  if (AfxMessageBox(ask, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CAlbumMerger merger;
  long row = merger.MergeAlbums(order, m_albums, m_name, m_category, m_author, m_construction);
  if (row < 0) return;  // the merger said why; the dialog stays open
  m_newRow = row;
  CString done;
  done.Format("結合したアルバム「%s」を作成しました。", (LPCTSTR)m_name);
  AfxMessageBox(done, MB_OK);
  CResizingDialog::OnOK();
}

void CAlbumMergeDlg::ExchangeSettings(BOOL load) {
  CWinApp* app = AfxGetApp();
  if (!app) {
    if (load) UpdateData(FALSE);
    return;
  }
  if (load) {
    CRect r;
    GetWindowRect(&r);
    CString def;
    def.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    CString text = app->GetProfileString(kEnv, "AlbumMergeRect", def);
    int l, t, rr, b;
    if (sscanf(text, "%d,%d,%d,%d", &l, &t, &rr, &b) == 4 && rr > l && b > t) MoveWindow(l, t, rr - l, b - t);
    m_splitterPos = (int)app->GetProfileInt(kEnv, "AlbumMergeSpliterPos", 0);
    UpdateData(FALSE);
    return;
  }
  if (IsIconic() || IsZoomed()) return;
  CRect r;
  GetWindowRect(&r);
  CString text;
  text.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  app->WriteProfileString(kEnv, "AlbumMergeRect", text);
  if (m_splitter.GetSafeHwnd()) {
    CRect s;
    m_splitter.GetWindowRect(&s);
    ScreenToClient(&s);
    app->WriteProfileInt(kEnv, "AlbumMergeSpliterPos", s.left);
  }
}

void CAlbumMergeDlg::OnDestroy() {
  ExchangeSettings(FALSE);
  m_mergeList.DeleteAllItems();
  m_albumList.DeleteEntries();
  CResizingDialog::OnDestroy();
}
