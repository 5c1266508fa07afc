#include "TemplateDialogs.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "AlbumHelpers.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "TemplateFile.h"
#include "LayoutDialogs.h"
#include "TemplateNames.h"

namespace {

const char* const kEnv = "Env";

CString LastErrorText() {
  DWORD code = ::GetLastError();
  char* text = nullptr;
  ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, (LPSTR)&text, 0,
                  nullptr);
  CString s = text ? text : "";
  if (text) ::LocalFree(text);
  return s;
}

struct SortParam {
  int column;
  BOOL descending;
};

int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CALLBACK CompareItems(LPARAM a, LPARAM b, LPARAM sort) {
  const SortParam* p = (const SortParam*)sort;
  const TemplateEntry* x = (const TemplateEntry*)a;
  const TemplateEntry* y = (const TemplateEntry*)b;
  if (p->descending) std::swap(x, y);
  switch (p->column) {
    case 0: return Sign(strcmp(x->title, y->title));
    case 1: return x->columns != y->columns ? Sign(x->columns - y->columns) : Sign(x->rows - y->rows);
    case 2: return Sign(x->direction - y->direction);
    case 3: {
      // To the second, in local time.
      CString tx = CTime(x->written).Format("%Y/%m/%d %H:%M:%S"), ty = CTime(y->written).Format("%Y/%m/%d %H:%M:%S");
      return Sign(strcmp(tx, ty));
    }
  }
  return 0;
}

}  // namespace

// ---- the list -------------------------------------------------------------------------------

CTemplateListCtrl::CTemplateListCtrl() { m_direction = GetAlbumState().paperDirection; }

void CTemplateListCtrl::SetupColumns() {
  ShowWindow(SW_HIDE);
  InsertColumn(0, "テンプレート名", LVCFMT_LEFT, 240);
  InsertColumn(1, "ページ分割", LVCFMT_LEFT, 80);
  InsertColumn(2, "用紙方向", LVCFMT_LEFT, 70);
  InsertColumn(3, "更新日時", LVCFMT_LEFT, 120);
  ShowSortArrows();
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  ShowWindow(SW_SHOW);
}

void CTemplateListCtrl::ShowSortArrows() {
  ShowHeaderSortArrow(this, m_arrows, m_sortColumn, m_sortColumn >= 0 && m_descending[m_sortColumn]);
}

void CTemplateListCtrl::Refresh() {
  if (GetSafeHwnd()) DeleteAllItems();
  m_entries.clear();
  CTemplateFile file;
  for (const TemplateEntry& e : LoadTemplateEntries(file.GetTemplateFolder(m_columns, m_rows, m_direction), m_direction))
    m_entries.push_back(std::make_unique<TemplateEntry>(e));
}

void CTemplateListCtrl::UpdateItem(int item) {
  TemplateEntry* e = GetItemEntry(item);
  if (!e) return;
  CString layout;
  layout.Format("%dx%d", e->columns, e->rows);
  SetItemText(item, 0, e->title);
  SetItemText(item, 1, layout);
  SetItemText(item, 2, e->direction == 1 ? "縦" : "横");
  SetItemText(item, 3, CTime(e->written).Format("%x %X"));
}

void CTemplateListCtrl::FillItems() {
  DeleteAllItems();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    int item = InsertItem((int)i, m_entries[i]->title);
    SetItemData(item, (DWORD_PTR)m_entries[i].get());
    UpdateItem(item);
  }
}

TemplateEntry* CTemplateListCtrl::GetItemEntry(int item) const {
  return item >= 0 && item < GetItemCount() ? (TemplateEntry*)GetItemData(item) : nullptr;
}

void CTemplateListCtrl::Resort() {
  if (m_sortColumn < 0) return;
  SortParam p = {m_sortColumn, m_descending[m_sortColumn]};
  SortItems(CompareItems, (DWORD_PTR)&p);
  int sel = GetSelectedItem();
  if (sel >= 0) EnsureVisible(sel, FALSE);
}

void CTemplateListCtrl::SortByColumn(int column) {
  if (column < 0 || column > 3) return;
  m_sortColumn = column;
  m_descending[column] = !m_descending[column];
  Resort();
  ShowSortArrows();
}

// ---- rename ---------------------------------------------------------------------------------

BOOL CTemplateRenameDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(1298, m_entry.title);
  return TRUE;
}

void CTemplateRenameDlg::OnOK() {
  CString name;
  GetDlgItemText(1298, name);
  name.Trim();
  CString newPath;
  BOOL same = FALSE;
  // A name that differs only in letter case keeps the dialog open.
  if (!CheckTemplateRename(m_entry.path, name, &newPath, &same)) return;
  m_entry.path = newPath;
  m_entry.title = name;
  EndDialog(IDOK);
}

// ---- dialogs with a template list ------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateListDialog, CResizingDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(LVN_ITEMCHANGED, 1189, OnItemChanged)
  ON_NOTIFY(LVN_COLUMNCLICK, 1189, OnColumnClick)
  ON_NOTIFY(LVN_BEGINLABELEDIT, 1189, OnBeginLabelEdit)
  ON_NOTIFY(LVN_ENDLABELEDIT, 1189, OnEndLabelEdit)
  ON_BN_CLICKED(1295, OnRefresh)
  ON_BN_CLICKED(1293, OnDelete)
  ON_BN_CLICKED(1294, OnRename)
END_MESSAGE_MAP()

void CTemplateListDialog::SetupList(int columns, int rows) {
  m_list.SubclassDlgItem(1189, this);
  m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_EDITLABELS | LVS_SHOWSELALWAYS);
  m_list.SetLayout(columns, rows);
  m_list.SetupColumns();
  m_list.Refresh();
  m_list.FillItems();
  m_list.Resort();
}

void CTemplateListDialog::ReadColumnWidths() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int c = 0; c < 4; ++c) {
    CString key;
    key.Format("%s%d", "TPL_Column", c);
    int w = (int)app->GetProfileInt(kEnv, key, m_list.GetColumnWidth(c));
    m_list.SetColumnWidth(c, w < 12 ? 12 : w);
  }
}

void CTemplateListDialog::RestoreRect(const char* key) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  CString rect = app->GetProfileString(kEnv, key);
  int l, t, r, b;
  if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
    MoveWindow(l, t, r - l, b - t);
}

void CTemplateListDialog::StoreRect(const char* key) {
  CWinApp* app = AfxGetApp();
  if (!app || IsIconic() || IsZoomed()) return;
  CRect r;
  GetWindowRect(&r);
  CString s;
  s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
  app->WriteProfileString(kEnv, key, s);
}

void CTemplateListDialog::AddTips(std::initializer_list<std::pair<UINT, const char*>> texts) {
  if (!m_tips.Create(this)) return;
  m_tips.SetMaxTipWidth(600);
  m_tips.SetDelayTime(10000);
  for (const auto& t : texts)
    if (CWnd* w = GetDlgItem(t.first)) m_tips.AddTool(w, t.second);
  m_tips.Activate(TRUE);
}

BOOL CTemplateListDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

void CTemplateListDialog::UpdateButtons() {
  BOOL one = m_list.GetSelectedItem() >= 0;
  if (CWnd* w = GetDlgItem(1293)) w->EnableWindow(one);
  if (CWnd* w = GetDlgItem(1294)) w->EnableWindow(one);
}

void CTemplateListDialog::OnSize(UINT nType, int cx, int cy) {
  if (m_list.GetSafeHwnd()) m_list.EndEdit();
  CResizingDialog::OnSize(nType, cx, cy);
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CTemplateListDialog::OnDestroy() {
  if (CWinApp* app = AfxGetApp())
    if (!IsIconic() && m_list.GetSafeHwnd())
      for (int c = 0; c < 4; ++c) {
        CString key;
        key.Format("%s%d", "TPL_Column", c);
        app->WriteProfileInt(kEnv, key, m_list.GetColumnWidth(c));
      }
  if (m_list.GetSafeHwnd()) m_list.UnsubclassWindow();
  CResizingDialog::OnDestroy();
}

void CTemplateListDialog::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* nm = (NMLISTVIEW*)pNMHDR;
  if (!(nm->uChanged & LVIF_STATE) || !((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) return;
  OnSelectionChanged();
  UpdateButtons();
}

void CTemplateListDialog::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  m_list.SortByColumn(((NMLISTVIEW*)pNMHDR)->iSubItem);
  *pResult = 0;
}

void CTemplateListDialog::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  // Only the title is edited. The cell under the cursor decides; an edit
  // started from the keyboard (the cursor elsewhere) is the title's.
  m_list.HitTestLabelEdit(di);
  if (di->item.iSubItem != 0) {
    *pResult = 1;
    return;
  }
  m_list.BeginEdit(di, pResult);
}

void CTemplateListDialog::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  *pResult = di->item.iSubItem == 0 && EndTitleEdit(di->item.iItem, di->item.pszText);
}

BOOL CTemplateListDialog::EndTitleEdit(int item, const char* text) {
  TemplateEntry* e = m_list.GetItemEntry(item);
  if (!e || !text) return FALSE;
  CString name = text;
  name.Trim();
  CString newPath;
  if (!CheckTemplateRename(e->path, name, &newPath)) return FALSE;
  if (!::MoveFile(e->path, newPath)) {
    CString msg;
    msg.Format("テンプレート名を変更できませんでした。\n(ファイル名:%s)", (LPCSTR)e->path);
    AfxMessageBox(msg + "\n" + LastErrorText(), MB_OK | MB_ICONERROR);
    return FALSE;
  }
  e->path = newPath;
  e->title = name;
  m_list.SetItemText(item, 0, name);
  OnSelectionChanged();
  return TRUE;
}

void CTemplateListDialog::OnRefresh() {
  m_list.Refresh();
  m_list.FillItems();
  m_list.Resort();
  OnSelectionChanged();
  UpdateButtons();
}

void CTemplateListDialog::OnDelete() {
  int item = m_list.GetSelectedItem();
  TemplateEntry* e = m_list.GetItemEntry(item);
  if (!e) return;
  if (AfxMessageBox("選択されたテンプレートを削除してもよろしいですか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
      IDYES)
    return;
  if (::DeleteFile(e->path)) {
    m_list.DeleteItem(item);
    OnSelectionChanged();
    UpdateButtons();
    return;
  }
  CString msg;
  msg.Format("テンプレートの削除に失敗しました。\n(ファイル名:%s)", (LPCSTR)e->path);
  AfxMessageBox(msg + "\n" + LastErrorText(), MB_OK | MB_ICONERROR);
}

void CTemplateListDialog::OnRename() {
  int item = m_list.GetSelectedItem();
  TemplateEntry* e = m_list.GetItemEntry(item);
  if (!e) return;
  CTemplateRenameDlg dlg(this);
  dlg.SetTemplateEntry(*e);
  if (dlg.DoModal() != IDOK) return;
  const TemplateEntry& renamed = dlg.GetTemplateEntry();
  if (!::MoveFile(e->path, renamed.path)) {
    CString msg;
    msg.Format("テンプレート名を変更できませんでした。\n(ファイル名:%s)", (LPCSTR)e->path);
    AfxMessageBox(msg + "\n" + LastErrorText(), MB_OK | MB_ICONERROR);
    return;
  }
  e->path = renamed.path;
  e->title = renamed.title;
  m_list.SetItemText(item, 0, e->title);
  OnSelectionChanged();
}

// ---- save a card ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCardPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CCardPreview::ShowCard(const CPageListObject* pages, int page, int card, int columns, int rows) {
  m_pages = pages;
  m_page = page;
  m_card = card;
  m_columns = columns;
  m_rows = rows;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CCardPreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (GetStyle() & SS_SUNKEN) {
    CRect edge = client;
    dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
  }
  CCardObject* card = m_pages ? m_pages->GetCard(m_page, m_card) : nullptr;
  CRect r = client;
  r.DeflateRect(2, 2);
  if (!card || m_columns < 1 || m_rows < 1 || r.Width() < 1 || r.Height() < 1) return;
  const AlbumState& st = GetAlbumState();
  double cw = st.paperWidthCm / 2.54 / m_columns, ch = st.paperHeightCm / 2.54 / m_rows;
  double dpi = r.Width() / cw;
  if (ch * dpi > r.Height()) dpi = r.Height() / ch;
  int cwPx = (int)(cw * dpi), chPx = (int)(ch * dpi);
  CRect target(r.left + (r.Width() - cwPx) / 2, r.top + (r.Height() - chPx) / 2, 0, 0);
  target.right = target.left + cwPx;
  target.bottom = target.top + chPx;
  DrawCardContents(card, &dc, target, dpi, TRUE);
}

BEGIN_MESSAGE_MAP(CTemplateCardSaveDlg, CTemplateListDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTemplateCardSaveDlg::CTemplateCardSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card)
    : CTemplateListDialog(IDD, pParent), m_pages(pages), m_page(page), m_card(card) {}

CString CTemplateCardSaveDlg::Folder() const {
  CTemplateFile file;
  return file.GetTemplateFolder(m_columns, m_rows, GetAlbumState().paperDirection);
}

BOOL CTemplateCardSaveDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_pages.GetPageLayout(m_page, &m_columns, &m_rows);
  m_preview.SubclassDlgItem(1190, this);
  m_preview.ShowCard(&m_pages, m_page, m_card, m_columns, m_rows);
  SetupList(m_columns, m_rows);
  SetDlgItemText(1298, CTemplateFile::ProposeTemplateName(Folder()));
  CString caption, text;
  GetWindowText(caption);
  text.Format("以下のページ分割数 %d x %d のカードを元にテンプレートを作成し、指定した名前で保存します。", m_columns,
              m_rows);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(313) : nullptr, caption, text);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  static const struct {
    int id, flags;
  } kLayout[] = {{1223, 12}, {1190, 12}, {1292, 6}, {1189, 6}, {1295, 2}, {1293, 3},
                 {1294, 3},  {1300, 2},  {1298, 7}, {IDOK, 3}, {IDCANCEL, 3}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);
  RestoreRect("TPL_SaveRect");
  ReadColumnWidths();
  AddTips({{1190, "テンプレートとして保存するカードのイメージです"},
           {1189, "登録済みテンプレートのリストです\n登録済みテンプレートに上書き保存する場合に選択してください"},
           {1295, "登録済みテンプレートのリストを最新の情報に更新します"},
           {1293, "選択したテンプレートを削除します"},
           {1294, "選択したテンプレートの名前を変更します"},
           {1298, "保存するテンプレートの名前を入力してください"}});
  UpdateButtons();
  return TRUE;
}

void CTemplateCardSaveDlg::OnSelectionChanged() {
  TemplateEntry* e = m_list.GetItemEntry(m_list.GetSelectedItem());
  // A chosen template is overwritten; without one a new name is proposed.
  SetDlgItemText(1298, e ? e->title : CTemplateFile::ProposeTemplateName(Folder()));
}

void CTemplateCardSaveDlg::OnDestroy() {
  StoreRect("TPL_SaveRect");
  CTemplateListDialog::OnDestroy();
}

void CTemplateCardSaveDlg::OnOK() {
  CString name;
  GetDlgItemText(1298, name);
  name.Trim();
  CEdit* edit = (CEdit*)GetDlgItem(1298);
  // The write's failure keeps the dialog open with its message.
  if (!SaveCardAsTemplate(m_pages, m_page, m_card, name)) {
    if (edit) {
      edit->SetFocus();
      edit->SetSel(0, -1);
    }
    return;
  }
  EndDialog(IDOK);
}

// ---- layout change with a registered template -------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateLayoutDlg, CTemplateListDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CTemplateLayoutDlg::CTemplateLayoutDlg(CWnd* pParent, int columns, int rows)
    : CTemplateListDialog(IDD, pParent), m_columns(columns), m_rows(rows) {}

BOOL CTemplateLayoutDlg::AutoLayoutElsewhere() const {
  const AlbumAutoLayout& a = GetAlbumState().autoLayout;
  return a.mode != 0 && (a.columns != m_columns || a.rows != m_rows);
}

BOOL CTemplateLayoutDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  CWinApp* app = AfxGetApp();
  CString remembered, key;
  key.Format("AT_SelectTemplate%dx%d_%d", m_columns, m_rows, GetAlbumState().paperDirection);
  if (m_mode == 0) {
    m_automatic = AutoLayoutElsewhere() ? FALSE : (app ? app->GetProfileInt(kEnv, "AT_Default", 1) != 0 : TRUE);
    m_cardOnly = app ? app->GetProfileInt(kEnv, "AT_CardOnly", 0) != 0 : FALSE;
    if (app) remembered = app->GetProfileString(kEnv, key);
  } else {
    m_cardOnly = m_mode == 2;
    m_automatic = m_mode == 1;
  }
  static const char* const kCaptions[3] = {"レイアウトの変更（登録済みテンプレート）",
                                           "レイアウトの詳細設定（登録済みテンプレート）",
                                           "選択ページのレイアウト変更（登録済みテンプレート）"};
  const char* text = m_mode == 2 ? "カードのレイアウト設定を行います。\n保存されたテンプレートから選択してください。"
                                 : "カードのレイアウト設定を行います。保存されたテンプレートから選択してください。\n"
                                   "テンプレートの保存は、[ツール(T)]-[テンプレートとして保存(S)...]から行ってください。";
  int mode = m_mode >= 0 && m_mode <= 2 ? m_mode : 0;
  SetWindowText(kCaptions[mode]);
  SetDlgItemText(IDOK, mode == 1 ? "完了" : "OK");
  SetDlgItemText(IDCANCEL, mode == 1 ? "戻る" : "キャンセル");
  if (CWnd* w = GetDlgItem(1306)) w->ShowWindow(mode == 0 ? SW_SHOW : SW_HIDE);
  if (CWnd* w = GetDlgItem(1259)) w->ShowWindow(mode == 2 ? SW_HIDE : SW_SHOW);
  CheckDlgButton(1306, m_cardOnly ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(1259, m_automatic ? BST_CHECKED : BST_UNCHECKED);
  m_header.SetHeaderData(app ? app->LoadIcon(313) : nullptr, kCaptions[mode], text);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  m_pPreview = new CTemplatePreview;
  m_pPreview->SubclassDlgItem(1190, this);
  SetupList(m_columns, m_rows);
  int select = m_list.GetItemCount() > 0 ? 0 : -1;
  if (!remembered.IsEmpty())
    for (int i = 0; i < m_list.GetItemCount(); ++i)
      if (m_list.GetItemEntry(i)->title == remembered) {
        select = i;
        break;
      }
  if (select >= 0) {
    m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(select, FALSE);
  }
  static const struct {
    int id, flags;
  } kLayout[] = {{1223, 12}, {1190, 12}, {1292, 6}, {1189, 6}, {1295, 2},   {1293, 3},
                 {1294, 3},  {1306, 2},  {1259, 2}, {IDOK, 3}, {IDCANCEL, 3}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);
  RestoreRect("AT_PropDlgRect");
  ReadColumnWidths();
  AddTips({{1190, "選択したテンプレートの内容を表示します"},
           {1189, "登録済みテンプレートのリスト"},
           {1295, "登録済みテンプレートのリストを最新の情報に更新します"},
           {1293, "選択したテンプレートを削除します"},
           {1294, "選択したテンプレートの名前を変更します"},
           {1306, "現在のカードのみにレイアウトを適用します。\nレイアウトをアルバム全体に適用したくない場合にチェックを付けてください。"},
           {1259, "ページやカードが作成された場合、自動的にレイアウトを適用します。"}});
  UpdateButtons();
  return TRUE;
}

void CTemplateLayoutDlg::UpdateButtons() {
  CTemplateListDialog::UpdateButtons();
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_list.GetSelectedCount() == 1);
}

void CTemplateLayoutDlg::OnSelectionChanged() {
  if (!m_pPreview) return;
  TemplateEntry* e = m_list.GetSelectedCount() == 1 ? m_list.GetItemEntry(m_list.GetSelectedItem()) : nullptr;
  if (e && !e->path.IsEmpty())
    m_pPreview->ShowTemplate(e->path);
  else
    m_pPreview->Clear();
}

void CTemplateLayoutDlg::OnPaint() {
  CResizingDialog::OnPaint();
  OnSelectionChanged();
}

void CTemplateLayoutDlg::OnOK() {
  m_cardOnly = IsDlgButtonChecked(1306) == BST_CHECKED;
  m_automatic = IsDlgButtonChecked(1259) == BST_CHECKED;
  if (m_mode == 2) {
    m_cardOnly = TRUE;
    m_automatic = FALSE;
  }
  TemplateEntry* e = m_list.GetSelectedCount() == 1 ? m_list.GetItemEntry(m_list.GetSelectedItem()) : nullptr;
  if (!e) return;
  m_result = *e;
  if (m_mode == 0)
    if (CWinApp* app = AfxGetApp()) {
      if (!AutoLayoutElsewhere()) app->WriteProfileInt(kEnv, "AT_Default", m_automatic ? 1 : 0);
      app->WriteProfileInt(kEnv, "AT_CardOnly", m_cardOnly ? 1 : 0);
      CString key;
      key.Format("AT_SelectTemplate%dx%d_%d", m_columns, m_rows, GetAlbumState().paperDirection);
      app->WriteProfileString(kEnv, key, m_result.title);
    }
  EndDialog(IDOK);
}

void CTemplateLayoutDlg::OnDestroy() {
  StoreRect("AT_PropDlgRect");
  if (m_pPreview) {
    if (m_pPreview->GetSafeHwnd()) m_pPreview->UnsubclassWindow();
    delete m_pPreview;
    m_pPreview = nullptr;
  }
  CTemplateListDialog::OnDestroy();
}
