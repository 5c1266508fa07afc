#include "TemplateDialogs.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "TemplateFile.h"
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
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  ShowWindow(SW_SHOW);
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

// ---- save a card ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateCardSaveDlg, CResizingDialog)
  ON_WM_PAINT()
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

CTemplateCardSaveDlg::CTemplateCardSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card)
    : CResizingDialog(IDD, pParent), m_pages(pages), m_page(page), m_card(card) {}

CString CTemplateCardSaveDlg::Folder() const {
  CTemplateFile file;
  return file.GetTemplateFolder(m_columns, m_rows, GetAlbumState().paperDirection);
}

BOOL CTemplateCardSaveDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_pages.GetPageLayout(m_page, &m_columns, &m_rows);
  m_list.SubclassDlgItem(1189, this);
  m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_EDITLABELS);
  m_list.SetLayout(m_columns, m_rows);
  m_list.SetupColumns();
  m_list.Refresh();
  m_list.FillItems();
  m_list.Resort();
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
  if (CWinApp* app = AfxGetApp()) {
    CString rect = app->GetProfileString(kEnv, "TPL_SaveRect");
    int l, t, r, b;
    if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
      MoveWindow(l, t, r - l, b - t);
    for (int c = 0; c < 4; ++c) {
      CString key;
      key.Format("%s%d", "TPL_Column", c);
      int w = (int)app->GetProfileInt(kEnv, key, m_list.GetColumnWidth(c));
      m_list.SetColumnWidth(c, w < 12 ? 12 : w);
    }
  }
  if (m_tips.Create(this)) {
    m_tips.SetMaxTipWidth(600);
    m_tips.SetDelayTime(10000);
    const struct {
      UINT id;
      const char* text;
    } tips[] = {{1190, "テンプレートとして保存するカードのイメージです"},
                {1189, "登録済みテンプレートのリストです\n登録済みテンプレートに上書き保存する場合に選択してください"},
                {1295, "登録済みテンプレートのリストを最新の情報に更新します"},
                {1293, "選択したテンプレートを削除します"},
                {1294, "選択したテンプレートの名前を変更します"},
                {1298, "保存するテンプレートの名前を入力してください"}};
    for (const auto& t : tips)
      if (CWnd* w = GetDlgItem(t.id)) m_tips.AddTool(w, t.text);
    m_tips.Activate(TRUE);
  }
  UpdateButtons();
  return TRUE;
}

BOOL CTemplateCardSaveDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

void CTemplateCardSaveDlg::UpdateButtons() {
  BOOL one = m_list.GetSelectedItem() >= 0;
  if (CWnd* w = GetDlgItem(1293)) w->EnableWindow(one);
  if (CWnd* w = GetDlgItem(1294)) w->EnableWindow(one);
}

void CTemplateCardSaveDlg::DrawCardImage() {
  CWnd* w = GetDlgItem(1190);
  CCardObject* card = m_pages.GetCard(m_page, m_card);
  if (!w || !card) return;
  CRect r;
  w->GetClientRect(&r);
  r.DeflateRect(2, 2);
  if (r.Width() < 1 || r.Height() < 1) return;
  const AlbumState& st = GetAlbumState();
  double cw = st.paperWidthCm / 2.54 / m_columns, ch = st.paperHeightCm / 2.54 / m_rows;
  double dpi = r.Width() / cw;
  if (ch * dpi > r.Height()) dpi = r.Height() / ch;
  CClientDC dc(w);
  dc.FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
  int cwPx = (int)(cw * dpi), chPx = (int)(ch * dpi);
  CRect target(r.left + (r.Width() - cwPx) / 2, r.top + (r.Height() - chPx) / 2, 0, 0);
  target.right = target.left + cwPx;
  target.bottom = target.top + chPx;
  DrawCardContents(card, &dc, target, dpi, TRUE);
}

void CTemplateCardSaveDlg::OnPaint() {
  CResizingDialog::OnPaint();
  DrawCardImage();
}

void CTemplateCardSaveDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CTemplateCardSaveDlg::OnDestroy() {
  if (CWinApp* app = AfxGetApp()) {
    if (!IsIconic() && !IsZoomed()) {
      CRect r;
      GetWindowRect(&r);
      CString s;
      s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
      app->WriteProfileString(kEnv, "TPL_SaveRect", s);
    }
    if (!IsIconic() && m_list.GetSafeHwnd())
      for (int c = 0; c < 4; ++c) {
        CString key;
        key.Format("%s%d", "TPL_Column", c);
        app->WriteProfileInt(kEnv, key, m_list.GetColumnWidth(c));
      }
  }
  if (m_list.GetSafeHwnd()) m_list.UnsubclassWindow();
  CResizingDialog::OnDestroy();
}

void CTemplateCardSaveDlg::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = 0;
  NMLISTVIEW* nm = (NMLISTVIEW*)pNMHDR;
  if (!(nm->uChanged & LVIF_STATE) || !((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED)) return;
  TemplateEntry* e = m_list.GetItemEntry(m_list.GetSelectedItem());
  // A chosen template is overwritten; without one a new name is proposed.
  SetDlgItemText(1298, e ? e->title : CTemplateFile::ProposeTemplateName(Folder()));
  UpdateButtons();
}

void CTemplateCardSaveDlg::OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult) {
  m_list.SortByColumn(((NMLISTVIEW*)pNMHDR)->iSubItem);
  *pResult = 0;
}

void CTemplateCardSaveDlg::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = ((NMLVDISPINFO*)pNMHDR)->item.iSubItem == 0 ? 0 : 1;
}

void CTemplateCardSaveDlg::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
  NMLVDISPINFO* di = (NMLVDISPINFO*)pNMHDR;
  *pResult = di->item.iSubItem == 0 && EndTitleEdit(di->item.iItem, di->item.pszText);
}

BOOL CTemplateCardSaveDlg::EndTitleEdit(int item, const char* text) {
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
  return TRUE;
}

void CTemplateCardSaveDlg::OnRefresh() {
  m_list.Refresh();
  m_list.FillItems();
  m_list.Resort();
  UpdateButtons();
}

void CTemplateCardSaveDlg::OnDelete() {
  int item = m_list.GetSelectedItem();
  TemplateEntry* e = m_list.GetItemEntry(item);
  if (!e) return;
  if (AfxMessageBox("選択されたテンプレートを削除してもよろしいですか？", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
      IDYES)
    return;
  if (::DeleteFile(e->path)) {
    m_list.DeleteItem(item);
    UpdateButtons();
    return;
  }
  CString msg;
  msg.Format("テンプレートの削除に失敗しました。\n(ファイル名:%s)", (LPCSTR)e->path);
  AfxMessageBox(msg + "\n" + LastErrorText(), MB_OK | MB_ICONERROR);
}

void CTemplateCardSaveDlg::OnRename() {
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
