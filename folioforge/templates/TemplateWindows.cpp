/*
 * Runs the template dialogs: two modeless windows that list the templates for the host's current
 * page, and dialogs for a new name, the photo position and an automatic card. CTemplateChooser is
 * the base of both windows; it takes the layout from the host, fills the list and keeps the
 * preview on the selected entry. Pasting is passed on to the host, which owns the windows, while
 * the other dialogs leave their results in members. The choices for the automatic card are also
 * kept in the user's profile for the next time.
 */
#include "TemplateWindows.h"

#include <algorithm>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "TemplateNames.h"

namespace {

const char* const kEnv = "Env";

// The checks of a name typed for a new template that need no folder: a
// message and FALSE for an empty name, a character a file name cannot
// hold, or a name longer than 256 bytes.
BOOL CheckNewTemplateName(const CString& name) {
  // The caller has trimmed the name, so one made of blanks counts as empty here.
  if (name.IsEmpty()) {
    AfxMessageBox(kMsgTemplateNameEmpty, MB_OK);
    return FALSE;
  }
  if (HasInvalidFileChar(name)) {
    AfxMessageBox(kMsgTemplateNameInvalid, MB_OK);
    return FALSE;
  }
  // Covers the name alone; the length of the full path is checked when the card is saved.
  if (name.GetLength() > 256) {
    AfxMessageBox(kMsgTemplateNameLong, MB_OK);
    return FALSE;
  }
  return TRUE;
}

// Selects the whole text so that typing replaces it. A control that does not exist is passed over.
void FocusEdit(CWnd* dlg, UINT id) {
  if (CEdit* e = (CEdit*)dlg->GetDlgItem(id)) {
    e->SetFocus();
    e->SetSel(0, -1);
  }
}

}  // namespace

// ---- template list windows ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateChooser, CTemplateListDialog)
  ON_WM_PAINT()
  ON_MESSAGE(WM_TEMPLATE_REFRESH, OnRefreshMessage)
END_MESSAGE_MAP()

BOOL CTemplateChooser::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_preview.SubclassDlgItem(1190, this);
  // The layout has to be known before SetupList fills the list for it; without a usable one the
  // window starts with 1 x 1.
  if (m_host) m_host->HostPages().GetPageLayout(m_host->HostPage(), &m_columns, &m_rows);
  if (m_columns < 1 || m_rows < 1) m_columns = m_rows = 1;
  SetupList(m_columns, m_rows);
  ReadColumnWidths();
  UpdateLayoutText();
  return TRUE;
}

// Brings the list, heading, preview and buttons in line with the host's current page. It also
// serves as the plain refresh, so it reloads even when the layout is the same.
void CTemplateChooser::FollowHostLayout() {
  if (!GetSafeHwnd()) return;
  // Read into copies, so that a page without a usable layout leaves the window on the one it had.
  int columns = m_columns, rows = m_rows;
  if (m_host && m_host->HostPages().GetPageLayout(m_host->HostPage(), &columns, &rows) > 0 && columns > 0 && rows > 0) {
    m_columns = columns;
    m_rows = rows;
  }
  // The chosen template stays chosen when the layout did not change.
  CString chosen;
  // The path is kept as a string because the entry pointer may not outlast the refresh.
  if (TemplateEntry* e = m_list.GetItemEntry(m_list.GetSelectedItem())) chosen = e->path;
  m_list.EndEdit();
  // Layout and direction are set first because they decide which folder the refresh reads; filling
  // and sorting then work on the new entries.
  m_list.SetLayout(m_columns, m_rows);
  m_list.m_direction = GetAlbumState().paperDirection;
  m_list.Refresh();
  m_list.FillItems();
  m_list.Resort();
  for (int i = 0; !chosen.IsEmpty() && i < m_list.GetItemCount(); ++i)
    if (m_list.GetItemEntry(i)->path == chosen) m_list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  UpdateLayoutText();
  // Called directly because a list without a selected item may send no notice, and the old preview
  // would stay.
  OnSelectionChanged();
  UpdateButtons();
}

void CTemplateChooser::UpdateLayoutText() {
  CString text;
  text.Format("ページ分割数 %d x %d のテンプレート", m_columns, m_rows);
  SetDlgItemText(1300, text);
}

LRESULT CTemplateChooser::OnRefreshMessage(WPARAM, LPARAM) {
  FollowHostLayout();
  return 0;
}

// The caller owns the card. With no window or no selection the result is null and the layout 0 x
// 0.
CCardObject* CTemplateChooser::GetSelectedTemplate(int& columns, int& rows) {
  columns = rows = 0;
  TemplateEntry* e = GetSafeHwnd() ? m_list.GetItemEntry(m_list.GetSelectedItem()) : nullptr;
  if (!e) return nullptr;
  CTemplateFile file;
  return file.ReadTemplateFile(e->path, &columns, &rows, 1);
}

void CTemplateChooser::OnSelectionChanged() { ShowPreview(); }

// Does nothing until the preview control is attached, so it can be called early during start-up.
void CTemplateChooser::ShowPreview() {
  if (!m_preview.GetSafeHwnd()) return;
  if (TemplateEntry* e = m_list.GetItemEntry(m_list.GetSelectedItem()))
    m_preview.ShowTemplate(e->path);
  else
    m_preview.Clear();
}

void CTemplateChooser::OnPaint() {
  CResizingDialog::OnPaint();
  ShowPreview();
}

// CDialog::OnCancel is not called because it ends in EndDialog, which merely hides a modeless
// dialog and would leave the window alive.
void CTemplateChooser::OnCancel() {
  // The host owns the window: it destroys and deletes it.
  if (m_host)
    m_host->CloseTemplateWindow(this);
  else
    DestroyWindow();
}

// ---- the template window ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateWnd, CTemplateChooser)
  ON_BN_CLICKED(1301, OnPaste)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CTemplateWnd::Create(CWnd* pParent) {
  // OnInitDialog runs inside this call, so the list and the buttons are ready before the window is
  // shown.
  if (!CDialog::Create(IDD, pParent)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CTemplateWnd::OnInitDialog() {
  CTemplateChooser::OnInitDialog();
  static const struct {
    int id, flags;
  } kLayout[] = {{1300, 4}, {1189, 12}, {1190, 6}, {1301, 3}, {1295, 3}, {IDCANCEL, 3}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);
  RestoreRect("TPL_WindowRect");
  AddTips({{1189, "ページ分割数が現在のページと同じ登録済みテンプレートです"},
           {1190, "選択したテンプレートのイメージです"},
           {1301, "選択したテンプレートを現在のカードに貼り付けます"},
           {1295, "登録済みテンプレートのリストを最新の情報に更新します"}});
  UpdateButtons();
  return TRUE;
}

void CTemplateWnd::OnPaste() {
  // Nothing is applied here; the host gets this window and does the pasting on its own page.
  if (m_host) m_host->PasteTemplate(this);
}

void CTemplateWnd::OnDestroy() {
  // Stored while the window still has its handle, under the same name OnInitDialog restores it by.
  StoreRect("TPL_WindowRect");
  CTemplateListDialog::OnDestroy();
}

// ---- the template manager -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplateManageDlg, CTemplateChooser)
  ON_BN_CLICKED(1301, OnPaste)
  ON_BN_CLICKED(1303, OnSave)
  ON_BN_CLICKED(1304, OnDefault)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CTemplateManageDlg::Create(CWnd* pParent, BOOL bShow) {
  if (!CDialog::Create(IDD, pParent)) return FALSE;
  // A hidden window is fully set up as well, so its list and selection can be used before it is
  // shown.
  ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  return TRUE;
}

BOOL CTemplateManageDlg::OnInitDialog() {
  CTemplateChooser::OnInitDialog();
  CheckDlgButton(1304, m_default ? BST_CHECKED : BST_UNCHECKED);
  static const struct {
    int id, flags;
  } kLayout[] = {{1300, 4}, {1223, 4},  {1190, 4},  {1292, 12}, {1189, 12},    {1295, 2},
                 {1293, 3}, {1294, 3},  {1303, 2},  {1304, 2},  {1301, 3},     {IDCANCEL, 3}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);
  RestoreRect("TPL_ManageRect");
  AddTips({{1189, "ページ分割数が現在のページと同じ登録済みテンプレートです"},
           {1190, "選択したテンプレートのイメージです"},
           {1295, "登録済みテンプレートのリストを最新の情報に更新します"},
           {1293, "選択したテンプレートを削除します"},
           {1294, "選択したテンプレートの名前を変更します"},
           {1303, "現在のカードをテンプレートとして保存します"},
           {1304, "貼り付けたテンプレートを新しいページやカードにも使います"},
           {1301, "選択したテンプレートを現在のカードに貼り付けます"}});
  UpdateButtons();
  return TRUE;
}

void CTemplateManageDlg::UpdateButtons() {
  // The base class sets its own buttons first; pasting is then allowed only with a template
  // selected.
  CTemplateListDialog::UpdateButtons();
  if (CWnd* w = GetDlgItem(1301)) w->EnableWindow(m_list.GetSelectedItem() >= 0);
}

void CTemplateManageDlg::OnDefault() { m_default = IsDlgButtonChecked(1304) == BST_CHECKED; }

void CTemplateManageDlg::OnPaste() {
  // The box is read again so that the flag passed to the host is what the window shows at this
  // moment.
  m_default = IsDlgButtonChecked(1304) == BST_CHECKED;
  if (m_host) m_host->ApplyTemplate(m_default);
}

void CTemplateManageDlg::OnSave() {
  if (!m_host) return;
  const CPageListObject& pages = m_host->HostPages();
  CCardObject* card = pages.GetCard(m_host->HostPage(), m_host->HostCard());
  // An empty card would make a template without a single object, so it is refused before the name
  // is asked for.
  if (!card || card->GetCount() == 0) {
    AfxMessageBox("テンプレートとして保存するカードを選択してください。", MB_ICONINFORMATION);
    return;
  }
  // The prompt comes back until the save succeeds or the user cancels.
  CString proposal;
  for (;;) {
    CTemplateSaveDlg dlg(this, pages, m_host->HostPage(), m_host->HostCard());
    // Empty in the first round, which lets the dialog propose a free name; after a failed save it
    // holds the name just typed, so the user can correct it.
    dlg.m_proposal = proposal;
    if (dlg.DoModal() != IDOK) return;
    if (SaveCardAsTemplate(dlg.GetTemplateName())) return;
    proposal = dlg.GetTemplateName();
  }
}

BOOL CTemplateManageDlg::SaveCardAsTemplate(const char* name) {
  if (!m_host) return FALSE;
  const CPageListObject& pages = m_host->HostPages();
  // The :: picks the free function, which the member of the same name hides. It reports its own
  // failures, so nothing is added here.
  if (!::SaveCardAsTemplate(pages, m_host->HostPage(), m_host->HostCard(), name)) return FALSE;
  // The list shows the page's layout with the new template chosen.
  FollowHostLayout();
  CString title = name;
  // Saving trimmed the name, so it is trimmed here as well; otherwise no title would match " Name
  // ".
  title.Trim();
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    TemplateEntry* e = m_list.GetItemEntry(i);
    // The others get state 0, which also removes the selection FollowHostLayout has just put back.
    m_list.SetItemState(i, e && e->title.CompareNoCase(title) == 0 ? LVIS_SELECTED : 0, LVIS_SELECTED);
  }
  return TRUE;
}

void CTemplateManageDlg::OnDestroy() {
  StoreRect("TPL_ManageRect");
  CTemplateListDialog::OnDestroy();
}

// ---- the name of a saved card ------------------------------------------------------------

CTemplateSaveDlg::CTemplateSaveDlg(CWnd* pParent, const CPageListObject& pages, int page, int card)
    : CDialog(IDD, pParent), m_pages(pages), m_page(page), m_card(card) {}

BOOL CTemplateSaveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The layout goes into the text, the preview and the proposed name's folder, so one that cannot
  // be read falls back to 1 x 1.
  if (m_pages.GetPageLayout(m_page, &m_columns, &m_rows) <= 0 || m_columns < 1 || m_rows < 1) m_columns = m_rows = 1;
  CString text;
  text.Format("ページ分割数 %d x %d のカードをテンプレートとして保存します。\n保存するテンプレートの名前を入力してください。",
              m_columns, m_rows);
  SetDlgItemText(1261, text);
  m_preview.SubclassDlgItem(1190, this);
  m_preview.ShowCard(&m_pages, m_page, m_card, m_columns, m_rows);
  CString proposal = m_proposal;
  if (proposal.IsEmpty()) {
    CTemplateFile file;
    proposal = CTemplateFile::ProposeTemplateName(
        file.GetTemplateFolder(m_columns, m_rows, GetAlbumState().paperDirection));
  }
  SetDlgItemText(1298, proposal);
  FocusEdit(this, 1298);
  // FALSE keeps the focus set just before; with TRUE the dialog would move it to its first
  // control.
  return FALSE;
}

// A refused name keeps the dialog open with the text selected. m_name is set only after the
// checks, and without surrounding blanks.
void CTemplateSaveDlg::OnOK() {
  CString name;
  GetDlgItemText(1298, name);
  name.Trim();
  if (!CheckNewTemplateName(name)) {
    FocusEdit(this, 1298);
    return;
  }
  m_name = name;
  EndDialog(IDOK);
}

// ---- photo position -------------------------------------------------------------------------

BOOL CTemplatePosDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(1281, 1282, m_tempPosMode ? 1282 : 1281);
  return TRUE;
}

void CTemplatePosDlg::OnOK() {
  // Any answer other than 1281 gives 1, including the 0 returned when no button is checked.
  m_tempPosMode = GetCheckedRadioButton(1281, 1282) == 1281 ? 0 : 1;
  EndDialog(IDOK);
}

// ---- the automatic template -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoTemplateDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_HSCROLL()
  ON_LBN_SELCHANGE(1178, OnChange)
  ON_CBN_SELCHANGE(1271, OnChange)
  ON_CONTROL_RANGE(BN_CLICKED, 1255, 1258, OnChangeRange)
  ON_CONTROL_RANGE(BN_CLICKED, 1272, 1276, OnChangeRange)
END_MESSAGE_MAP()

CAutoTemplateDlg::CAutoTemplateDlg(CWnd* pParent, int columns, int rows)
    : CDialog(IDD, pParent), m_columns(std::max(1, columns)), m_rows(std::max(1, rows)) {
  // The layout was raised to at least 1 above, because OnInitDialog divides the paper size by it.
  InitCaptionFormat(&m_format, 12);
  // The last choices of this user.
  if (CWinApp* app = AfxGetApp()) {
    CString items = app->GetProfileString(kEnv, "AutoTplItems", "");
    // Cuts the list at its commas: "0,3,7" gives 0, 3 and 7. The last piece has no comma, so the
    // text's length takes its place and the next start lies past the end. The indexes are not
    // checked here but where they are used.
    for (int start = 0; start < items.GetLength();) {
      int comma = items.Find(',', start);
      if (comma < 0) comma = items.GetLength();
      CString one = items.Mid(start, comma - start);
      if (!one.IsEmpty()) m_items.Add(atoi(one));
      start = comma + 1;
    }
    // Stored numbers are forced into range because they set the slider, index the margin list and
    // are added to the first radio button's id.
    m_pictureSize = std::clamp((int)app->GetProfileInt(kEnv, "AutoTplSize", 10), 0, 14);
    m_margin = std::clamp((int)app->GetProfileInt(kEnv, "AutoTplMargin", 0), 0, 2);
    m_frame = std::clamp((int)app->GetProfileInt(kEnv, "AutoTplFrame", 1), 0, 2);
    m_arrangement = std::clamp((int)app->GetProfileInt(kEnv, "AutoTplArrange", 0), 0, 3);
    m_itemNamesShown = app->GetProfileInt(kEnv, "AutoTplNames", 1) != 0;
    m_group = app->GetProfileInt(kEnv, "AutoTplGroup", 1) != 0;
  }
}

BOOL CAutoTemplateDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString text;
  text.Format("ページ分割数 %d x %d のカードのテンプレートを、写真と選択した写真情報から自動作成します。", m_columns,
              m_rows);
  SetDlgItemText(1261, text);
  m_preview.SubclassDlgItem(1190, this);
  m_preview.m_columns = m_columns;
  m_preview.m_rows = m_rows;
  m_preview.m_source = [this](AUTOCARDINFO& info, BOOL& mirror) {
    // Until the controls are filled there is no card to show, so the preview is told so instead of
    // drawing from half-set choices.
    if (!m_ready) return false;
    FillInfo(info);
    // The card of the pages with odd numbers (the first page's).
    mirror = m_arrangement >= 2 ? TRUE : FALSE;
    return true;
  };
  CListBox* list = (CListBox*)GetDlgItem(1178);
  for (int i = 0; list && i < m_itemNames.GetSize(); ++i) list->AddString(m_itemNames[i]);
  // Stored indexes can lie beyond the present item names; those are passed over.
  for (int i = 0; list && i < m_items.GetSize(); ++i)
    if (m_items[i] >= 0 && m_items[i] < m_itemNames.GetSize()) list->SetSel(m_items[i], TRUE);
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1270)) {
    t->SetRange(0, 14, TRUE);
    t->SetPos(m_pictureSize);
  }
  if (CComboBox* c = (CComboBox*)GetDlgItem(1271)) {
    // The position in the list is itself the margin value, so the order of these names must stay.
    for (const char* s : {"標準", "狭い", "広い"}) c->AddString(s);
    c->SetCurSel(m_margin);
  }
  CheckRadioButton(1272, 1274, 1272 + m_frame);
  CheckDlgButton(1275, m_itemNamesShown ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(1276, m_group ? BST_CHECKED : BST_UNCHECKED);
  // The photo goes to the right only on wide cards.
  CInchSize size(GetAlbumState().paperWidthCm / 2.54 / m_columns, GetAlbumState().paperHeightCm / 2.54 / m_rows);
  // The size is in inches. On 21.0 x 29.7 cm paper 1 x 3 gives about 8.27 x 3.90, which is wide at
  // 2.1 times the height; 2 x 3 gives 4.13 x 3.90, which is not.
  BOOL wide = IsWideCard(size);
  // Reset before the buttons are checked, so that a stored arrangement is not shown as chosen
  // while its button is disabled.
  if (!wide) m_arrangement = 0;
  CheckRadioButton(1255, 1258, 1255 + m_arrangement);
  for (UINT id = 1255; id <= 1258; ++id)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(wide);
  m_ready = TRUE;
  return TRUE;
}

// Copies the controls into the members, which the preview and OnOK work from. Before the window
// exists the constructor's values stay.
void CAutoTemplateDlg::Collect() {
  if (!GetSafeHwnd()) return;
  m_items.RemoveAll();
  if (CListBox* list = (CListBox*)GetDlgItem(1178))
    for (int i = 0; i < list->GetCount(); ++i)
      if (list->GetSel(i) > 0) m_items.Add(i);
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1270)) m_pictureSize = std::clamp(t->GetPos(), 0, 14);
  // With nothing chosen GetCurSel gives -1, which the clamp turns into 0.
  if (CComboBox* c = (CComboBox*)GetDlgItem(1271)) m_margin = std::clamp(c->GetCurSel(), 0, 2);
  // The id of the checked button less the first id is the value: 1274 gives 2. With none checked
  // the result is 0 and must not be subtracted from.
  int frame = GetCheckedRadioButton(1272, 1274);
  m_frame = frame ? frame - 1272 : 0;
  int arrangement = GetCheckedRadioButton(1255, 1258);
  m_arrangement = arrangement ? arrangement - 1255 : 0;
  m_itemNamesShown = IsDlgButtonChecked(1275) == BST_CHECKED;
  m_group = IsDlgButtonChecked(1276) == BST_CHECKED;
}

void CAutoTemplateDlg::FillInfo(AUTOCARDINFO& info) const {
  info.Items.RemoveAll();
  for (int i = 0; i < m_items.GetSize(); ++i)
    if (m_items[i] >= 0 && m_items[i] < m_itemNames.GetSize()) {
      AUTOCARDITEM item;
      item.name = m_itemNames[m_items[i]];
      item.rows = 1;
      info.Items.Add(item);
    }
  // A pointer to this dialog's own format, so the record must not be used after the dialog is
  // gone.
  info.Format = &m_format;
  info.PictureSize = m_pictureSize;
  info.Margin = m_margin;
  // Frames or ruled lines: 0 none, 1 a frame around each text, 2 a line
  // under each item.
  info.Frame = m_frame == 1 ? 1 : 0;
  info.Lines = m_frame == 2 ? 1 : 0;
  info.ItemNames = m_itemNamesShown ? 1 : 0;
  info.FillSpace = 0;
  info.LineSpace = 1;
  info.Group = m_group ? 1 : 0;
}

void CAutoTemplateDlg::DrawPreview() {
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate(FALSE);
}

void CAutoTemplateDlg::OnPaint() { CDialog::OnPaint(); }

void CAutoTemplateDlg::OnChangeRange(UINT) { OnChange(); }

void CAutoTemplateDlg::OnChange() {
  // Collected first, so that the repaint asks for a card with the new choices.
  Collect();
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate();
  DrawPreview();
}

void CAutoTemplateDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A horizontal slider reports its moves by this message and not by a command, so it needs its
  // own way to OnChange.
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
  OnChange();
}

void CAutoTemplateDlg::OnOK() {
  // The choices are stored only here, so cancelling leaves those of the last time in the profile.
  Collect();
  if (CWinApp* app = AfxGetApp()) {
    CString items;
    for (int i = 0; i < m_items.GetSize(); ++i) {
      CString one;
      // Every index but the first gets a comma in front, which gives the form the constructor
      // reads back. With nothing selected the text is empty and its loop does not run.
      one.Format(i ? ",%d" : "%d", m_items[i]);
      items += one;
    }
    app->WriteProfileString(kEnv, "AutoTplItems", items);
    app->WriteProfileInt(kEnv, "AutoTplSize", m_pictureSize);
    app->WriteProfileInt(kEnv, "AutoTplMargin", m_margin);
    app->WriteProfileInt(kEnv, "AutoTplFrame", m_frame);
    app->WriteProfileInt(kEnv, "AutoTplArrange", m_arrangement);
    app->WriteProfileInt(kEnv, "AutoTplNames", m_itemNamesShown);
    app->WriteProfileInt(kEnv, "AutoTplGroup", m_group);
  }
  EndDialog(IDOK);
}
