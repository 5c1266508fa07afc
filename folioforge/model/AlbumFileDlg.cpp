/*
 * Runs the modal dialog that picks an album to open, names one to save or deletes several, and
 * links it to the document's file commands. The list is filled from database rows; an album is
 * identified by its name, category and creator together, and FindAlbum turns these three texts
 * into a row. Row fields are read and written between OpenAlb, whose result is 1 when open, -1
 * when another user holds the row and 0 when there is nothing to close, and CloseAlb. OK handlers
 * leave path and row in the m_result members; RunAlbumDialog hands them to OnFileCommand, which
 * reads or writes the album file.
 */
#include "AlbumFileDlg.h"

#include <algorithm>

#include <cstdio>
#include <cstring>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumInfoDlg.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "KeyPath.h"

namespace {

// Profile section shared by ReadSettings and WriteSettings; the key names in the two must stay the
// same or a stored value is no longer found.
const char* const kEnv = "Env";
// Least distance in pixels between the splitter and either side of the client area.
enum { kSplitterMin = 70 };

// Column texts of the name, category and creator.
const char* const kColumnKeys[4] = {nullptr, "ALB_NAME", "ALB_GROUP", "ALB_USER"};
// The message tables here run name, category, creator from index 0, while kColumnKeys is indexed
// by the list column, which starts at 1. Column 2 therefore takes kColumnKeys[2] but kCut[1].
const char* const kTooLong[3] = {"アルバム名は半角１２８文字、全角６４文字までです。",
                                 "カテゴリーは半角１２８文字、全角６４文字までです。",
                                 "作成者は半角１２８文字、全角６４文字までです。"};
const char* const kCut[3] = {"アルバム名は半角１２８文字、全角６４文字までです。\n超えた部分は自動的に切りつめられます。",
                             "カテゴリーは半角１２８文字、全角６４文字までです。\n超えた部分は自動的に切りつめられます。",
                             "作成者は半角１２８文字、全角６４文字までです。\n超えた部分は自動的に切りつめられます。"};
const char* const kInUseRename[3] = {"現在「%s」さんが使用中のため、アルバム名を変更できません。",
                                     "現在「%s」さんが使用中のため、カテゴリーを変更できません。",
                                     "現在「%s」さんが使用中のため、作成者を変更できません。"};
const char* const kWriteFailed[3] = {"データベース内のアルバム名を変更する事が出来ませんでした。",
                                     "データベース内のカテゴリーを変更する事が出来ませんでした。",
                                     "データベース内の作成者を変更する事が出来ませんでした。"};
const char* const kNoName = "アルバム名が指定されていません。";

int Box(const CString& text, UINT type) { return AfxMessageBox(text, type); }

// Reads a text of the row that is open now, so it belongs between OpenAlb and CloseAlb. The zeroed
// buffer gives an empty string when nothing is written into it.
CString AlbText(const char* column) {
  char buf[1024] = {0};
  GetValueAlb(column, buf, sizeof buf);
  return buf;
}

// Asked for after OpenAlb has returned -1 and before CloseAlb; callers format their message first
// and close the row afterwards.
CString HolderName() {
  char user[1024] = {0};
  GetUserAlb(user, sizeof user);
  return user;
}

// Works on its own copy, so the caller's text stays as it was.
CString Trimmed(CString s) {
  s.Trim();
  return s;
}

// The data folder albums are made in, with a trailing backslash.
CString AlbumDataFolder() {
  // The folder set in the album state wins over the database path. The zeroed buffer keeps a
  // terminator, since strncpy writes at most one byte less than its size.
  char data[MAX_PATH] = {0};
  if (!GetAlbumState().dataFolder.IsEmpty())
    strncpy(data, GetAlbumState().dataFolder, sizeof data - 1);
  else
    GetDBPath(data, sizeof data);
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0};
  // Whatever follows the last backslash is dropped: "C:\data\albums.db" gives "C:\data\".
  _splitpath(data, drive, dir, nullptr, nullptr);
  CString folder;
  folder.Format("%s%s", drive, dir);
  return folder;
}

// Only album files that the program made are removed: a ".hlx" file
// inside the data folder.
BOOL IsOwnAlbumFile(const CString& path) {
  CString folder = AlbumDataFolder();
  // A path no longer than the folder cannot name a file in it, and an empty folder would match
  // every path as a prefix.
  if (folder.IsEmpty() || path.GetLength() <= folder.GetLength()) return FALSE;
  if (path.Left(folder.GetLength()).CompareNoCase(folder) != 0) return FALSE;
  CString rest = path.Mid(folder.GetLength());
  // A ".." in the rest could lead out of the folder although the prefix matches.
  if (rest.Find("..") >= 0) return FALSE;
  // More than four characters means that something stands before the extension: "a.hlx" passes, a
  // bare ".hlx" does not.
  return rest.GetLength() > 4 && rest.Right(4).CompareNoCase(".hlx") == 0;
}

}  // namespace

// The preview picture lies beside its album under the same title: "C:\data\a.hlx" has
// "C:\data\a.jpg". DeleteAlbumFiles relies on this to remove both.
CString AlbumPreviewPath(const char* albumPath) {
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0}, title[_MAX_FNAME] = {0};
  _splitpath(albumPath, drive, dir, title, nullptr);
  CString s;
  s.Format("%s%s%s.jpg", drive, dir, title);
  return s;
}

// Control 1224 is at first a marker from the dialog template; OnInitDialog replaces it by the
// splitter under the same id, so SPN_MOVED arrives through this entry.
BEGIN_MESSAGE_MAP(CAlbumFileDlg, CResizingDialog)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_NOTIFY(LVN_ITEMCHANGED, 1183, OnItemChanged)
  ON_NOTIFY(LVN_COLUMNCLICK, 1183, OnColumnClick)
  ON_NOTIFY(NM_DBLCLK, 1183, OnDblClick)
  ON_NOTIFY(LVN_BEGINLABELEDIT, 1183, OnBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, 1183, OnEndLabelEdit)
  ON_BN_CLICKED(1216, OnPreviewCheck)
  ON_BN_CLICKED(1288, OnProperties)
  ON_BN_CLICKED(1242, OnInfoButton)
  ON_NOTIFY(SPN_MOVED, 1224, OnSplitterMoved)
END_MESSAGE_MAP()

CAlbumFileDlg::CAlbumFileDlg(CWnd* pParent, const char* title, const char* path, long construction, int mode,
                             const char* description)
    : CResizingDialog(IDD, pParent),
      m_mode(mode),
      m_construction(construction),
      m_title(title ? title : ""),
      m_description(description ? description : ""),
      m_initialPath(path ? path : "") {
  // LoadAlbumList runs later, in OnInitDialog, so the construction is already in place when the
  // list is read.
  m_list.m_construction = construction;
}

void CAlbumFileDlg::DoDataExchange(CDataExchange* pDX) {
  CResizingDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1241, m_name);
  DDX_Text(pDX, 1238, m_group);
  DDX_Text(pDX, 1240, m_user);
}

// Cuts to at most maxBytes bytes without splitting a double-byte character. With maxBytes 3 and
// two double-byte characters, the first makes n 2, the second would make it 4, and 2 bytes are
// returned.
CString CAlbumFileDlg::CutToBytes(const CString& text, int maxBytes) {
  if (text.GetLength() <= maxBytes) return text;
  // Walk by characters so that a trail byte is never taken for a lead.
  int n = 0;
  while (n < maxBytes) {
    // A lead byte at the very end of the text has no partner and counts as a single byte.
    int step = IsDBCSLeadByte((BYTE)text[n]) && n + 1 < text.GetLength() ? 2 : 1;
    if (n + step > maxBytes) break;
    n += step;
  }
  return text.Left(n);
}

// Finds a default name that no entry in the list bears, whatever its category or creator. With
// kNewAlbum and its "(1)" form both listed, the result is the "(2)" form.
CString CAlbumFileDlg::SuggestName(const CAlbumListCtrl& list) {
  CString candidate = kNewAlbum;
  int counter = 0;
  for (int i = 0; i < list.GetEntryCount();) {
    if (list.GetEntry(i)->m_name == candidate) {
      if (++counter > 65535) return kNewAlbum;
      candidate.Format("%s (%d)", kNewAlbum, counter);
      // A new candidate has to be compared with the entries already passed as well, so the walk
      // starts again. The counter's limit ends the search with the plain name.
      i = 0;
    } else {
      ++i;
    }
  }
  return candidate;
}

// Returns the first row whose three texts match exactly, including case, or -1. A match held by
// another user is still returned, with bInUse set and the holder's name in pUser, so callers must
// test bInUse as well as the row.
long CAlbumFileDlg::FindAlbum(const char* name, const char* group, const char* user, BOOL& bInUse, CString* pUser,
                              BOOL bReport) const {
  bInUse = FALSE;
  long count = CountAlb(m_construction);
  std::vector<long> rows;
  // Row numbers are collected before the first OpenAlb, so the loop that opens and closes rows
  // does not depend on positions.
  for (long i = 0; i < count; ++i) rows.push_back(RecordNoAlb((int)i));
  for (long row : rows) {
    int state = OpenAlb(row);
    if (state == 0) continue;
    BOOL same = AlbText("ALB_NAME") == name && AlbText("ALB_GROUP") == group && AlbText("ALB_USER") == user;
    if (same && state == -1) {
      bInUse = TRUE;
      if (pUser) *pUser = HolderName();
    }
    // Closes the row in both remaining states, match or not; the caller gets a row number, not an
    // open row, and has to open it again.
    CloseAlb(row);
    if (same) return row;
  }
  if (bReport) {
    CString msg;
    msg.Format("アルバム'%s'は見つかりませんでした。", name);
    Box(msg, MB_OK | MB_ICONERROR);
  }
  return -1;
}

// The order matters: the list is subclassed and filled before a name is suggested, the settings
// are applied before the splitter is measured, and the selection is made before the preview and
// the buttons ask for it.
BOOL CAlbumFileDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  if (CWinApp* app = AfxGetApp()) SetIcon(app->LoadIcon(128), TRUE);
  SetWindowText(m_title);
  // Outside saving, the three edits just show the texts of the selected album.
  for (UINT id : {1241u, 1238u, 1240u})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(m_mode == kSave);
  static const char* const kOk[3] = {"開く", "保存", "削除"};
  static const char* const kCancel[3] = {"キャンセル", "キャンセル", "閉じる"};
  // A mode outside 0 to 2 takes the labels of opening instead of reading past the tables.
  int m = m_mode >= 0 && m_mode <= 2 ? m_mode : 0;
  SetDlgItemText(IDOK, kOk[m]);
  SetDlgItemText(IDCANCEL, kCancel[m]);

  m_list.SubclassDlgItem(1183, this);
  // Deleting is the one mode in which several albums can be selected; OkOpen requires exactly one.
  if (m_mode == kDelete)
    m_list.ModifyStyle(LVS_SINGLESEL, 0);
  else
    m_list.ModifyStyle(0, LVS_SINGLESEL);
  m_list.LoadIcons();
  m_list.LoadAlbumList();
  InitAlbumListColumns(&m_list);
  m_list.FillList();

  if (m_mode == kSave) {
    // SuggestName walks the loaded entries, so it can only come after LoadAlbumList.
    m_name = SuggestName(m_list);
    char user[256] = {0};
    DWORD size = sizeof user;
    if (GetUserName(user, &size)) m_user = user;
  } else {
    m_name.Empty();
  }
  UpdateData(FALSE);

  static const struct {
    int id, flags;
  } kLayout[] = {{1183, 12}, {1144, 2}, {1145, 2}, {1146, 2}, {1216, 2}, {1241, 6}, {1238, 6}, {1240, 6},
                 {1288, 3},  {1242, 3}, {IDOK, 3}, {IDCANCEL, 3}, {1223, 9}, {1190, 9}, {1224, 9}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);

  // Needs the columns that InitAlbumListColumns made, and may resize the window; the rectangles
  // below are therefore taken after it.
  ReadSettings();
  CRect list, marker;
  m_list.GetWindowRect(&list);
  if (CWnd* s = GetDlgItem(1224)) {
    s->GetWindowRect(&marker);
    // Distance from the list's right edge to the bar's right edge, kept for OnSize and
    // ShowPreview. With edges at 300 and 306 it is 6. Both rectangles are still in screen
    // coordinates here.
    m_gap = marker.right - list.right;
    // The splitter takes the marker's place and id.
    ScreenToClient(&marker);
    // The style has to be read before the marker is destroyed; the new bar takes over its
    // visibility.
    DWORD visible = s->GetStyle() & WS_VISIBLE;
    s->DestroyWindow();
    m_splitter.Create(WS_CHILD | visible, marker, this, 1224);
    CRect client;
    GetClientRect(&client);
    // A client area 600 pixels wide gives a range of 70 to 530.
    m_splitter.SetRange(kSplitterMin, client.Width() - kSplitterMin);
  }
  // The stored value is the bar's left edge in client coordinates, while MoveSplitter takes a
  // distance: 250 stored and 200 now gives 50. Zero means that nothing was stored.
  if (m_splitterPos > 0 && GetDlgItem(1224)) {
    CRect r;
    GetDlgItem(1224)->GetWindowRect(&r);
    ScreenToClient(&r);
    MoveSplitter(m_splitterPos - r.left);
  }
  CheckDlgButton(1216, m_preview ? BST_CHECKED : BST_UNCHECKED);

  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(m_iconId) : nullptr, m_title, m_description);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);

  // ShowPreview looks at the list's selection, so the document's album has to be selected before
  // it runs.
  if (m_preselect) m_list.SelectByPath(m_preselectPath);
  ShowPreview(m_preview);
  UpdateButtons();

  if (m_tips.Create(this)) {
    m_tips.SetMaxTipWidth(600);
    m_tips.SetDelayTime(10000);  // shown for ten seconds
    const struct {
      UINT id;
      const char* text;
    } tips[] = {{1190, "アルバムの１ページ目が表示されます"},
                {1242, "アルバム名、カテゴリー、作成者の変更"},
                {1288, "アルバムファイルに関する情報を表示"},
                {1216, "アルバムプレビューの表示/非表示"}};
    for (const auto& t : tips)
      if (CWnd* w = GetDlgItem(t.id)) m_tips.AddTool(w, t.text);
    m_tips.Activate(TRUE);
  }
  if (m_mode == kSave) {
    if (CEdit* e = (CEdit*)GetDlgItem(1241)) {
      e->SetFocus();
      e->SetSel(0, -1);
    }
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // first control.
    return FALSE;
  }
  return TRUE;
}

BOOL CAlbumFileDlg::PreTranslateMessage(MSG* pMsg) {
  // The tooltip control sees the mouse messages of the dialog's controls only through this relay;
  // the handle test covers messages that come before it is created.
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

// Applies what WriteSettings stored. The window is moved and the columns are set at once, while
// the preview flag and splitter position are just kept for OnInitDialog to apply.
void CAlbumFileDlg::ReadSettings() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  CString rect = app->GetProfileString(kEnv, "AlbFileRect");
  int l, t, r, b;
  // The four numbers are edges, not a size: "100,80,740,560" gives a window of 640 by 480 at
  // 100,80. A short or inverted entry is ignored and the window stays where it is.
  if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t) MoveWindow(l, t, r - l, b - t);
  for (int c = 0; c < kAlbumListColumns; ++c) {
    CString key;
    key.Format("%s%d", "AlbFileColumn", c);
    // A stored width below the column's least (a time column narrowed by an
    // earlier version, or by hand) would cut its text: the least is kept.
    int w = (int)app->GetProfileInt(kEnv, key, m_list.GetColumnWidth(c));
    m_list.SetColumnWidth(c, std::max(w, AlbumListMinimumWidth(&m_list, c)));
  }
  m_preview = app->GetProfileInt(kEnv, "AlbPreview", 0) != 0;
  m_splitterPos = (int)app->GetProfileInt(kEnv, "AlbSpliterPos", 0);
}

// Reads live windows, so it has to run before the dialog's controls are gone; OnDestroy calls it
// first.
void CAlbumFileDlg::WriteSettings() {
  CWinApp* app = AfxGetApp();
  if (!app || !GetSafeHwnd()) return;
  // The rectangle of a minimized or maximized window is not the one to come back to, so the
  // earlier stored one is kept.
  BOOL minimized = IsIconic(), maximized = IsZoomed();
  if (!minimized && !maximized) {
    CRect r;
    GetWindowRect(&r);
    CString s;
    s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
    app->WriteProfileString(kEnv, "AlbFileRect", s);
  }
  if (!minimized)
    for (int c = 0; c < kAlbumListColumns; ++c) {
      CString key;
      key.Format("%s%d", "AlbFileColumn", c);
      app->WriteProfileInt(kEnv, key, m_list.GetColumnWidth(c));
    }
  app->WriteProfileInt(kEnv, "AlbPreview", m_preview ? 1 : 0);
  if (CWnd* s = GetDlgItem(1224)) {
    CRect r;
    s->GetWindowRect(&r);
    // Stored in client coordinates, as OnInitDialog compares it with the bar's position in them.
    ScreenToClient(&r);
    app->WriteProfileInt(kEnv, "AlbSpliterPos", (int)r.left);
  }
}

// Settings come first because they need the column widths and the splitter; then the entries are
// dropped and the list is unsubclassed while its window still exists.
void CAlbumFileDlg::OnDestroy() {
  WriteSettings();
  m_list.DeleteEntries();
  if (m_list.GetSafeHwnd()) m_list.UnsubclassWindow();
  CResizingDialog::OnDestroy();
}

void CAlbumFileDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  // WM_SIZE can arrive before OnInitDialog has subclassed the list.
  if (!m_list.GetSafeHwnd()) return;
  // The list keeps its right edge at or right of the splitter's minimum.
  CRect r;
  m_list.GetWindowRect(&r);
  ScreenToClient(&r);
  // With a gap of 6, a right edge that has fallen below 64 is put back to 64.
  if (r.right < kSplitterMin - m_gap) {
    r.right = kSplitterMin - m_gap;
    m_list.MoveWindow(&r);
  }
  // The splitter's range follows the width.
  if (m_splitter.GetSafeHwnd()) m_splitter.SetRange(kSplitterMin, cx - kSplitterMin);
}

void CAlbumFileDlg::OnSplitterMoved(NMHDR* pNMHDR, LRESULT* pResult) {
  // The bar has moved itself: the list and the preview follow it.
  int delta = ((SPLITTERNOTIFY*)pNMHDR)->delta;
  MoveSplitter(delta, FALSE);
  *pResult = 0;
}

// ---- selection --------------------------------------------------------------------------

void CAlbumFileDlg::UpdateButtons() {
  int selected = (int)m_list.GetSelectedCount();
  // Saving needs no selection, since a new name can be typed; the other modes need at least one
  // album.
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_mode == kSave || selected > 0);
  if (CWnd* b = GetDlgItem(1242)) b->EnableWindow(selected == 1);
  if (CWnd* b = GetDlgItem(1288)) b->EnableWindow(selected == 1);
}

// Shows the one selected album in the edits and the preview. None or several selected clears both.
// When saving, this puts an existing album's texts into the edits, so that OK then offers to
// overwrite it.
void CAlbumFileDlg::UpdateSelection() {
  CAlbumInfoObject* e = nullptr;
  if (m_list.GetSelectedCount() == 1) e = m_list.GetItemEntry(m_list.GetNextItem(-1, LVNI_SELECTED));
  SetDlgItemText(1241, e ? (LPCSTR)e->m_name : "");
  SetDlgItemText(1238, e ? (LPCSTR)e->m_group : "");
  SetDlgItemText(1240, e ? (LPCSTR)e->m_user : "");
  if (m_preview && GetAlbumFileServices().showPreview)
    GetAlbumFileServices().showPreview(GetDlgItem(1190), e ? e->m_path : CString());
  UpdateButtons();
}

void CAlbumFileDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLISTVIEW* nm = (NMLISTVIEW*)pNMHDR;
  // State changes that leave the selection bit alone, such as a moved focus, are passed over.
  if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) UpdateSelection();
  *pResult = 0;
}

void CAlbumFileDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  m_list.SortByColumn(((NMLISTVIEW*)pNMHDR)->iSubItem);
  *pResult = 0;
}

void CAlbumFileDlg::OnDblClick(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  if (m_list.GetSelectedCount() > 0 || m_mode == kSave) OnOK();
}

// ---- OK ----------------------------------------------------------------------------------

void CAlbumFileDlg::OnOK() {
  switch (m_mode) {
    case kOpen: OkOpen(); break;
    case kSave: OkSave(); break;
    case kDelete: OkDelete(); break;
  }
}

void CAlbumFileDlg::OnCancel() { CResizingDialog::OnCancel(); }

// Copies the texts out of the entry, because the caller reads the results after OnDestroy has
// dropped the list's entries.
void CAlbumFileDlg::OkOpen() {
  if (m_list.GetSelectedCount() != 1) return;
  CAlbumInfoObject* e = m_list.GetItemEntry(m_list.GetNextItem(-1, LVNI_SELECTED));
  if (!e || e->m_path.IsEmpty() || e->m_row <= 0) return;
  m_resultRow = e->m_row;
  m_resultPath = e->m_path;
  m_resultName = e->m_name;
  m_resultGroup = e->m_group;
  m_resultUser = e->m_user;
  EndDialog(IDOK);
}

// Lengths are in bytes, so a full-width character counts twice, as the messages say. The first
// text that is too long is reported and ends the check.
BOOL CAlbumFileDlg::CheckLengths(const CString& name, const CString& group, const CString& user,
                                 BOOL bNameEmptyCheck) {
  const CString* texts[3] = {&name, &group, &user};
  for (int i = 0; i < 3; ++i)
    if (texts[i]->GetLength() > kAlbumTextMax) {
      Box(kTooLong[i], MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  if (bNameEmptyCheck && name.IsEmpty()) {
    Box(kNoName, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  return TRUE;
}

// Chooses the row and path to save to; the album itself is written by the caller after the dialog
// has closed. An existing match is overwritten after a question, otherwise CreateAlb makes a new
// row. A return without EndDialog leaves the dialog open for another try.
void CAlbumFileDlg::OkSave() {
  UpdateData(TRUE);
  CString name = Trimmed(m_name), group = Trimmed(m_group), user = Trimmed(m_user);
  if (!CheckLengths(name, group, user, TRUE)) return;
  BOOL inUse = FALSE;
  CString holder;
  long row = FindAlbum(name, group, user, inUse, &holder, FALSE);
  CString path;
  long resultRow = -1;
  if (row > 0) {
    CString busy;
    if (inUse) {
      busy.Format("現在「%s」さんが使用中のため、保存できません。\nアルバム名、カテゴリー、作成者を変えて保存してください。",
                  (LPCSTR)holder);
      Box(busy, MB_OK | MB_ICONWARNING);
      return;
    }
    if (Box("同名アルバムが存在します。\n上書きしますか？", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      if (CEdit* e = (CEdit*)GetDlgItem(1241)) {
        e->SetSel(0, -1);
        e->SetFocus();
      }
      return;
    }
    // Opened anew because another user may have taken the row while the question was on the
    // screen.
    int state = OpenAlb(row);
    if (state == -1) {
      busy.Format("現在「%s」さんが使用中のため、保存できません。\nアルバム名、カテゴリー、作成者を変えて保存してください。",
                  (LPCSTR)HolderName());
      CloseAlb(row);
      Box(busy, MB_OK | MB_ICONINFORMATION);
      return;
    }
    if (state == 1) {
      path = AlbText("ALB_FILENAME");
      resultRow = row;
      CloseAlb(row);
    }
  }
  // Reached with a new name, and also when the matching row could not be opened or holds no file
  // name.
  if (path.IsEmpty()) {
    char made[MAX_PATH] = {0};
    long created = CreateAlb(made, sizeof made, name, m_construction, group, user);
    // A row number of 0 or below is no row: the library failed.
    if (created > 0) {
      path = made;
      resultRow = created;
    }
  }
  if (path.IsEmpty()) return;
  m_resultPath = path;
  m_resultRow = resultRow;
  m_resultName = name;
  m_resultGroup = group;
  m_resultUser = user;
  EndDialog(IDOK);
}

// FALSE means that the album file exists and could not be deleted. A path outside the data folder
// is left alone and still gives TRUE, so OkDelete goes on to remove its row. A preview that cannot
// be deleted does not count as a failure.
BOOL CAlbumFileDlg::DeleteAlbumFiles(const CString& path) {
  if (path.IsEmpty() || !IsOwnAlbumFile(path)) return TRUE;
  CFileStatus st;
  if (CFile::GetStatus(path, st) && !DeleteFile(path)) return FALSE;
  CString preview = AlbumPreviewPath(path);
  if (CFile::GetStatus(preview, st)) DeleteFile(preview);
  return TRUE;
}

void CAlbumFileDlg::OkDelete() {
  if (m_list.GetSelectedCount() == 0) return;
  if (Box("選択されたアルバムを削除してもよろしいですか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  struct Chosen {
    CString m_name, m_group, m_user;
  };
  // Texts are copied and each row is looked up again in the loop, so a deletion does not rest on
  // row numbers read when the list was loaded.
  std::vector<Chosen> chosen;
  for (int i = m_list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_list.GetNextItem(i, LVNI_SELECTED))
    if (CAlbumInfoObject* e = m_list.GetItemEntry(i)) chosen.push_back({e->m_name, e->m_group, e->m_user});
  int deleted = 0;
  for (const Chosen& c : chosen) {
    BOOL inUse = FALSE;
    CString holder;
    long row = FindAlbum(c.m_name, c.m_group, c.m_user, inUse, &holder, FALSE);
    // An album that has gone from the database meanwhile is passed over without a message.
    if (row <= 0) continue;
    CString msg;
    if (inUse) {
      msg.Format("アルバム「%s」は「%s」さんが使用中のため、削除できません。", (LPCSTR)c.m_name, (LPCSTR)holder);
      Box(msg, MB_OK | MB_ICONINFORMATION);
      continue;
    }
    // The file goes first: a row without its file is worse than a file
    // whose row is still listed.
    CString path;
    if (OpenAlb(row) == 1) path = AlbText("ALB_FILENAME");
    CloseAlb(row);
    if (!DeleteAlbumFiles(path)) {
      msg.Format("アルバム「%s」のファイルを削除できませんでした。", (LPCSTR)c.m_name);
      Box(msg, MB_OK | MB_ICONERROR);
      continue;
    }
    if (DeleteAlb(row) <= 0) {
      msg.Format("アルバム「%s」をデータベースから削除できませんでした。", (LPCSTR)c.m_name);
      Box(msg, MB_OK | MB_ICONERROR);
      continue;
    }
    ++deleted;
  }
  // The list is read again once, after the loop, even if some of the chosen albums were refused.
  if (deleted > 0) {
    ReloadList();
    SetDlgItemText(1241, "");
    if (GetAlbumFileServices().showPreview) GetAlbumFileServices().showPreview(GetDlgItem(1190), CString());
  }
}

// DeleteEntries drops the entries, so a pointer from GetItemEntry must not be kept across this
// call.
void CAlbumFileDlg::ReloadList() {
  m_list.DeleteEntries();
  m_list.LoadAlbumList();
  m_list.FillList();
  if (m_mode == kSave) m_name = SuggestName(m_list);
  UpdateButtons();
}

// ---- editing -----------------------------------------------------------------------------

void CAlbumFileDlg::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  // Only the name, category and creator cells are edited, in an edit of the
  // list's own over the cell that was hit.
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  // A result of 1 makes the list control cancel the edit.
  if (!m_list.HitTestLabelEdit(di) || di->item.iSubItem < 1 || di->item.iSubItem > 3) {
    *pResult = 1;
    return;
  }
  m_list.BeginEdit(di, pResult);
}

void CAlbumFileDlg::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  *pResult = EndCellEdit(di->item.iItem, di->item.iSubItem, di->item.pszText);
  // The list stores the text it is handed back: the trimmed or shortened
  // value that went to the database, never what was typed.
  if (*pResult && di->item.pszText) {
    CString stored = m_list.GetItemText(di->item.iItem, di->item.iSubItem);
    // Strictly less leaves room for the terminating zero: a cchTextMax of 128 takes up to 127
    // bytes.
    if (stored.GetLength() < di->item.cchTextMax) strcpy(di->item.pszText, stored);
  }
}

// Returns TRUE once the database has taken the value; any other way out leaves entry and cell as
// they were. A null text is how the list reports a cancelled edit.
BOOL CAlbumFileDlg::EndCellEdit(int item, int column, const char* text) {
  if (!text || column < 1 || column > 3) return FALSE;
  CAlbumInfoObject* e = m_list.GetItemEntry(item);
  if (!e) return FALSE;
  CString value = Trimmed(text);
  // Category and creator may be emptied, the name may not.
  if (column == 1 && value.IsEmpty()) return FALSE;
  if (value.GetLength() > kAlbumTextMax) {
    Box(kCut[column - 1], MB_OK | MB_ICONWARNING);
    value = CutToBytes(value, kAlbumTextMax);
  }
  CString texts[3] = {e->m_name, e->m_group, e->m_user};
  // The search uses the three texts as they would be after the edit. Finding the album's own row
  // is no clash, as happens when the text was left unchanged.
  texts[column - 1] = value;
  BOOL inUse = FALSE;
  long other = FindAlbum(texts[0], texts[1], texts[2], inUse, nullptr, FALSE);
  if (other > 0 && other != e->m_row) return FALSE;
  int state = OpenAlb(e->m_row);
  CString msg;
  if (state == -1) {
    msg.Format(kInUseRename[column - 1], (LPCSTR)HolderName());
    CloseAlb(e->m_row);
    Box(msg, MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  BOOL written = state == 1 && SetValueAlb(kColumnKeys[column], value) > 0;
  // State 0 means that the row was not opened, so there is nothing to close.
  if (state != 0) CloseAlb(e->m_row);
  if (!written) {
    Box(kWriteFailed[column - 1], MB_OK | MB_ICONERROR);
    return FALSE;
  }
  (column == 1 ? e->m_name : column == 2 ? e->m_group : e->m_user) = value;
  m_list.SetItemText(item, column, value);
  UpdateSelection();
  return TRUE;
}

void CAlbumFileDlg::ChangeAlbumInfo() {
  if (m_list.GetSelectedCount() != 1) return;
  int item = m_list.GetNextItem(-1, LVNI_SELECTED);
  CAlbumInfoObject* e = m_list.GetItemEntry(item);
  if (!e) return;
  BOOL inUse = FALSE;
  CString holder, msg;
  // The row is looked up by the entry's texts, which also tells whether someone is using it before
  // the form is shown.
  long row = FindAlbum(e->m_name, e->m_group, e->m_user, inUse, &holder, FALSE);
  if (row <= 0) return;
  if (inUse) {
    msg.Format("現在「%s」さんが使用中のため、アルバム情報を変更できません。", (LPCSTR)holder);
    Box(msg, MB_OK | MB_ICONINFORMATION);
    return;
  }
  // A refused entry opens the form again with what was typed.
  CString name = e->m_name, group = e->m_group, user = e->m_user;
  for (;;) {
    CAlbumInfoDlg dlg(this);
    dlg.m_name = name;
    dlg.m_group = group;
    dlg.m_user = user;
    if (dlg.DoModal() != IDOK) return;
    name = Trimmed(dlg.m_name);
    group = Trimmed(dlg.m_group);
    user = Trimmed(dlg.m_user);
    if (!CheckLengths(name, group, user, TRUE)) continue;
    // Nothing was changed, so nothing is written.
    if (name == e->m_name && group == e->m_group && user == e->m_user) return;
    long other = FindAlbum(name, group, user, inUse, nullptr, FALSE);
    if (other > 0 && other != row) {
      Box("同名アルバムが存在するため、変更できません。\nアルバム名、カテゴリー、作成者を確認してください。",
          MB_OK | MB_ICONWARNING);
      continue;
    }
    break;
  }
  // The row was not held while the form was open, so its state has to be asked again.
  int state = OpenAlb(row);
  if (state != 1) {
    if (state == -1) {
      msg.Format("現在「%s」さんが使用中のため、アルバム名、カテゴリー、作成者を変更する事が出来ませんでした。",
                 (LPCSTR)HolderName());
      Box(msg, MB_OK | MB_ICONWARNING);
      CloseAlb(row);
    }
    return;
  }
  BOOL okName = SetValueAlb("ALB_NAME", name) > 0;
  // Each write depends on the one before, so the flags tell how far it got. If the category fails,
  // okName is TRUE and okGroup FALSE, and just the name is put back; if the creator fails, both
  // are.
  BOOL okGroup = okName && SetValueAlb("ALB_GROUP", group) > 0;
  BOOL okUser = okGroup && SetValueAlb("ALB_USER", user) > 0;
  // The entry takes the new texts after all three writes have succeeded; until then it holds the
  // old ones, which the restore below reads.
  if (okUser) {
    CloseAlb(row);
    e->m_name = name;
    e->m_group = group;
    e->m_user = user;
    m_list.UpdateItem(item);
    if (m_mode == kSave) SetDlgItemText(1241, SuggestName(m_list));
    UpdateSelection();
    return;
  }
  if (okName) {
    // Back to what the row held before: category, then name.
    if (okGroup) SetValueAlb("ALB_GROUP", e->m_group);
    SetValueAlb("ALB_NAME", e->m_name);
    Box("データベース内のアルバム名、カテゴリー、作成者を変更する事が出来ませんでした。", MB_OK | MB_ICONWARNING);
  }
  CloseAlb(row);
}

void CAlbumFileDlg::OnProperties() {
  if (m_list.GetSelectedCount() != 1) return;
  CAlbumInfoObject* e = m_list.GetItemEntry(m_list.GetNextItem(-1, LVNI_SELECTED));
  if (e && GetAlbumFileServices().showProperties) GetAlbumFileServices().showProperties(this, e->m_row);
}

// ---- preview and splitter ---------------------------------------------------------------

void CAlbumFileDlg::MoveSplitter(int delta, BOOL bMoveBar) {
  if (delta == 0) return;
  auto shift = [this](UINT id, int dl, int dr) {
    CWnd* w = GetDlgItem(id);
    if (!w) return;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    r.left += dl;
    r.right += dr;
    w->MoveWindow(&r);
  };
  shift(1183, 0, delta);
  if (bMoveBar) shift(1224, delta, delta);
  shift(1223, delta, 0);
  shift(1190, delta, 0);
  Invalidate();
}

void CAlbumFileDlg::ShowPreview(BOOL bShow) {
  m_preview = bShow;
  CWnd* marker = GetDlgItem(1224);
  CWnd* group = GetDlgItem(1223);
  if (!marker || !group) return;
  CRect m, g, l;
  marker->GetWindowRect(&m);
  ScreenToClient(&m);
  group->GetWindowRect(&g);
  ScreenToClient(&g);
  m_list.GetWindowRect(&l);
  ScreenToClient(&l);
  if (bShow) {
    // Narrowing the window can leave the bar too far left: at 40 it is moved by 30 to reach 70,
    // and its rectangle is read again because the list's edge is derived from it.
    if (m.left < kSplitterMin) {
      int d = kSplitterMin - m.left;
      MoveSplitter(d);
      marker->GetWindowRect(&m);
      ScreenToClient(&m);
    }
    // The list's rectangle may date from before the move, but MoveSplitter changes just its right
    // edge, which is set anew here.
    l.right = m.right - m_gap;
    m_list.MoveWindow(&l);
  } else {
    // Without the preview the list takes its space too, up to the right edge of the group.
    l.right = g.right;
    m_list.MoveWindow(&l);
  }
  for (UINT id : {1224u, 1223u, 1190u})
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  if (bShow && m_list.GetSelectedCount() == 1 && GetAlbumFileServices().showPreview)
    GetAlbumFileServices().showPreview(GetDlgItem(1190),
                                       m_list.GetItemEntry(m_list.GetNextItem(-1, LVNI_SELECTED))->m_path);
}

void CAlbumFileDlg::OnPreviewCheck() { ShowPreview(IsDlgButtonChecked(1216) == BST_CHECKED); }

// ---- the document's use ----------------------------------------------------------------

BOOL CQVDoc::RunAlbumDialog(CString& path, const char* title, int mode, const char* prompt, int iconId, long* pRow) {
  CString t = title ? title : "";
  CAlbumFileDlg dlg(AfxGetMainWnd(), t, path, GetAlbumState().constructionNo, mode, prompt);
  dlg.m_iconId = (UINT)iconId;
  // The title also selects the behaviour, here and after OK: a caller that words it differently
  // gets neither the preselection nor the handling of the row.
  if (t == "アルバムを開く" || t == "アルバムを削除") {
    dlg.m_preselect = TRUE;
    dlg.m_preselectPath = m_albumPath;
  }
  // On cancel, path and *pRow keep what the caller put in.
  if (dlg.DoModal() != IDOK) return FALSE;
  path = dlg.m_resultPath;
  if (pRow) *pRow = dlg.m_resultRow;
  if (t == "アルバムを開く") {
    // Only the lock is looked at here: opening the album holds the row.
    CheckAlbumLock(dlg.m_resultRow);
    CloseAlb(dlg.m_resultRow);
  } else if (t == "アルバムを保存" && dlg.m_resultRow != m_albumRow) {
    // A save over the document's own row keeps the hold it already has.
    TakeAlbumRow(dlg.m_resultRow);
  }
  return TRUE;
}

// Returns TRUE when the command was carried through; a cancelled dialog, a failed read or write
// and an unknown command give FALSE. Both save commands are refused in reference mode.
BOOL CQVDoc::OnFileCommand(UINT nID) {
  switch (nID) {
    case ID_ALBUM_OPEN: {
      // Comes before the dialog, so that unsaved changes are dealt with before another album is
      // chosen.
      if (!ConfirmSave()) return FALSE;
      CString path = m_albumPath;
      long row = -1;
      if (!RunAlbumDialog(path, "アルバムを開く", 0, "指定したアルバムを読み込みます。", 316, &row)) return FALSE;
      if (!OpenAlbum(path, row)) return FALSE;
      UpdateAllViews(nullptr);
      return TRUE;
    }
    case ID_ALBUM_SAVE:
      if (m_referenceMode) return FALSE;
      // Saves without asking if the document has a real path whose file still exists; kNewAlbum
      // stands for an album that has not been saved yet.
      if (!m_albumPath.IsEmpty() && m_albumPath != kNewAlbum &&
          GetFileAttributes(m_albumPath) != INVALID_FILE_ATTRIBUTES)
        return WriteAlbumFile(this, m_albumPath, 0, 0, m_albumRow);
      return OnFileCommand(ID_ALBUM_SAVE_AS);  // no file yet, or it was removed meanwhile
    case ID_ALBUM_SAVE_AS: {
      if (m_referenceMode) return FALSE;
      CString path;
      long row = -1;
      if (!RunAlbumDialog(path, "アルバムを保存", 1, "指定した名前でアルバムファイルに保存します。", 311, &row))
        return FALSE;
      // First page 0 with a count of 0 writes the whole album, which also makes the chosen path
      // and row the document's own.
      return WriteAlbumFile(this, path, 0, 0, row);
    }
  }
  return FALSE;
}

namespace {
// The document reaches its file commands through the dialog's library,
// which is linked wherever the dialog can be shown.
struct FileCommandsRegistered {
  // Runs during static initialization, so the handler is in place before a command can arrive.
  FileCommandsRegistered() {
    CQVDoc::s_fileCommand = [](CQVDoc* pDoc, UINT nID) { return pDoc->OnFileCommand(nID); };
  }
} g_fileCommandsRegistered;
}  // namespace
