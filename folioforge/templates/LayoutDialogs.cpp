/*
 * Runs the small modal dialogs that choose how pages are divided into cards, and the sequence of
 * steps that sets up a new album. Each dialog fills its controls in OnInitDialog and leaves the
 * result in public members or behind a getter, which the caller reads after DoModal. Pictures are
 * controls subclassed over placeholders: a handler stores new values and invalidates, and the
 * drawing follows in the control's own painting. The paper size and direction come from the shared
 * album state, so RunNewAlbumLayout sets them before it opens its first dialog. Remembered choices
 * go to the "Env" section of the profile.
 */
#include "LayoutDialogs.h"

#include <cstdio>
#include <memory>

#include "AlbumObjects.h"
#include "AutoLayoutDlg.h"
#include "TemplateDialogs.h"
#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"

// ---- the template preview ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTemplatePreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CTemplatePreview::Clear() {
  // An empty path means that no template is shown, so there is nothing to repaint.
  if (m_path.IsEmpty()) return;
  m_path.Empty();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Only stores the path; OnPaint reads the file. Naming the path already shown causes no repaint,
// even if the file on disk has changed since.
void CTemplatePreview::ShowTemplate(const char* path) {
  if (m_path == path) return;
  m_path = path;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Reads the template file again at every painting, so no card is kept between paintings. The
// background and edge are drawn first, so that a missing path or an unreadable file leaves an
// empty frame instead of old pixels.
void CTemplatePreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  if (GetStyle() & SS_SUNKEN) {
    CRect edge = client;
    dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
  }
  if (m_path.IsEmpty()) return;
  int columns = 0, rows = 0;
  std::unique_ptr<CCardObject> card(m_file.ReadTemplateFile(m_path, &columns, &rows, 1));
  if (!card) return;
  DrawTemplateCard(&dc, card.get(), columns, rows);
  card->Children().RemoveAll(TRUE);
}

// Scales one card, a part of the paper by columns and rows, into the control and centres it. On 21
// x 29.7 cm paper divided 1 x 3 a card is about 8.27 x 3.90 inches. With W = 200 and H = 150 the
// width gives about 24.2 dpi and a height of about 94 pixels, which fits, so the width decides. If
// the height did not fit, dpi would be taken from H instead.
void CTemplatePreview::DrawTemplateCard(CDC* dc, CCardObject* pCard, int columns, int rows) {
  if (!GetSafeHwnd() || !pCard || columns < 1 || rows < 1) return;
  CRect client;
  GetClientRect(&client);
  int W = client.Width() - 3, H = client.Height() - 3;
  if (W < 1 || H < 1) return;
  const AlbumState& st = GetAlbumState();
  double cw = st.paperWidthCm / 2.54 / columns, ch = st.paperHeightCm / 2.54 / rows;
  // The card's proportions kept, as large as the control allows.
  double dpi = W / cw;
  if (ch * dpi > H) dpi = H / ch;
  int w = (int)(cw * dpi), h = (int)(ch * dpi);
  if (w < 1 || h < 1) return;
  // The card is drawn into a bitmap of its own size and copied in one step, which avoids flicker
  // and clips whatever would reach past the card's edges.
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(dc) || !bmp.CreateCompatibleBitmap(dc, w, h)) return;
  CBitmap* old = mem.SelectObject(&bmp);
  DrawCardContents(pCard, &mem, CRect(0, 0, w, h), dpi, TRUE);
  dc->BitBlt(W / 2 - w / 2 + 1, H / 2 - h / 2 + 1, w, h, &mem, 0, 0, SRCCOPY);
  // The bitmap must be out of the device context before both are destroyed at the end of the
  // function.
  mem.SelectObject(old);
}

// ---- the division of the selected pages --------------------------------------------------

BEGIN_MESSAGE_MAP(CLayoutPageSelDlg, CDialog)
  ON_LBN_DBLCLK(1254, OnDblClk)
END_MESSAGE_MAP()

std::vector<std::pair<int, int>> CLayoutPageSelDlg::CollectDivisions(const std::list<int>& pages,
                                                                     const CPageListObject& list) {
  std::vector<std::pair<int, int>> out;
  // Page numbers count from 1 and the list's indexes from 0. Numbers without a page are skipped.
  // Pages of 1 x 3, 4 x 5 and 1 x 3 give two entries, 1 x 3 and 4 x 5. The limit of 25 equals the
  // number of divisions from 1 x 1 to 5 x 5.
  for (int n : pages) {
    int c = 0, r = 0;
    if (!list.GetPage(n - 1)) continue;
    list.GetPageLayout(n - 1, &c, &r);
    std::pair<int, int> d(c, r);
    BOOL known = FALSE;
    for (auto& e : out) known = known || e == d;
    if (!known && out.size() < 25) out.push_back(d);
  }
  return out;
}

BOOL CLayoutPageSelDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(346) : nullptr, caption,
                         "レイアウトの変更を行うページの分割数を選択してください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (m_pPageNumbers && m_pPages) m_divisions = CollectDivisions(*m_pPageNumbers, *m_pPages);
  // With a single division there is nothing to ask: the result is set and the dialog ends before
  // it is displayed. The caller sees the same IDOK as after a choice.
  if (m_divisions.size() == 1) {
    m_columns = m_divisions[0].first;
    m_rows = m_divisions[0].second;
    EndDialog(IDOK);
    return TRUE;
  }
  CListBox* list = (CListBox*)GetDlgItem(1254);
  if (list) {
    for (size_t i = 0; i < m_divisions.size(); ++i) {
      CString text;
      text.Format("横 %d x 縦 %d", m_divisions[i].first, m_divisions[i].second);
      int item = list->AddString(text);
      // The item data holds the index into m_divisions, so OnOK finds the right division whatever
      // order the list box keeps its rows in.
      list->SetItemData(item, (DWORD_PTR)i);
    }
    if (!m_divisions.empty()) list->SetCurSel(0);
  }
  return TRUE;
}

// Also runs on a double click. Without a selection, as when no division was found, it shows a
// message and the dialog stays open.
void CLayoutPageSelDlg::OnOK() {
  CListBox* list = (CListBox*)GetDlgItem(1254);
  int sel = list ? list->GetCurSel() : LB_ERR;
  if (sel == LB_ERR) {
    AfxMessageBox("レイアウトが選択されていません。", MB_OK);
    return;
  }
  size_t i = (size_t)list->GetItemData(sel);
  if (i >= m_divisions.size()) return;
  m_columns = m_divisions[i].first;
  m_rows = m_divisions[i].second;
  EndDialog(IDOK);
}

// ---- the release of the automatic layout -----------------------------------------------

BEGIN_MESSAGE_MAP(CLayoutReleaseDlg, CResizingDialog)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CLayoutReleaseDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  const AlbumAutoLayout& a = GetAlbumState().autoLayout;
  CString text;
  text.Format("ページ分割数%d x %dのカードに対して以下のレイアウトが自動設定されています。\n"
              "レイアウトの自動設定を解除しますか？",
              a.columns, a.rows);
  SetDlgItemText(1261, text);
  // Only arrangement 2 takes Odd.tpl; every other value shows Even.tpl. The same path is what
  // GetTemplatePath returns.
  m_path.Format("%s\\%s", (LPCSTR)CTemplateFile::GetDefTempFolder(), a.arrangement == 2 ? "Odd.tpl" : "Even.tpl");
  m_preview.SubclassDlgItem(1190, this);
  m_preview.ShowTemplate(m_path);
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr, caption, "自動レイアウト設定を解除します。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  AddResizeCtrl(IDOK, 3);
  AddResizeCtrl(IDCANCEL, 3);
  AddResizeCtrl(1261, 4);
  AddResizeCtrl(1190, 12);
  // The window rectangle saved by OnDestroy as left, top, right, bottom. "10,20,410,320" gives a
  // 400 x 300 window at 10, 20. Text without four numbers, or a rectangle without width or height,
  // is ignored and the dialog keeps its own size.
  if (CWinApp* app = AfxGetApp()) {
    CString rect = app->GetProfileString("Env", "RelDefRect");
    int l, t, r, b;
    if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
      SetWindowPos(nullptr, l, t, r - l, b - t, SWP_NOZORDER);
  }
  return TRUE;
}

void CLayoutReleaseDlg::OnPaint() { CResizingDialog::OnPaint(); }

void CLayoutReleaseDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before OnInitDialog has created the header, hence the test of its handle.
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
}

void CLayoutReleaseDlg::OnDestroy() {
  // A minimised or maximised window is not saved, because its rectangle is not the size to come
  // back to.
  if (CWinApp* app = AfxGetApp())
    if (!IsIconic() && !IsZoomed()) {
      CRect r;
      GetWindowRect(&r);
      CString s;
      s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
      app->WriteProfileString("Env", "RelDefRect", s);
    }
  // The preview is a member that outlives the window, so it is detached while the control still
  // exists.
  if (m_preview.GetSafeHwnd()) m_preview.UnsubclassWindow();
  CResizingDialog::OnDestroy();
}

// ---- layout pictures ---------------------------------------------------------------------

namespace {

// The picture paints itself when asked; a dialog never draws over it.
void ShowValues(CLayoutPreview& picture, const LayoutPreviewValues& v) {
  picture.m_columns = v.columns;
  picture.m_rows = v.rows;
  picture.m_direction = v.direction;
  picture.m_sunken = v.sunken;
  if (picture.GetSafeHwnd()) picture.Invalidate(FALSE);
}

// Creates the tooltip window and adds one text per control; identifiers without a control are
// skipped. If the creation fails the handle stays null, which the callers' PreTranslateMessage
// tests for.
void SetupTips(CToolTipCtrl& tips, CWnd* pDlg, std::initializer_list<std::pair<UINT, const char*>> texts) {
  if (!tips.Create(pDlg)) return;
  // A tooltip breaks its text at "\n" only when a maximum width is set, and some of the texts have
  // two lines.
  tips.SetMaxTipWidth(600);
  tips.SetDelayTime(10000);
  for (const auto& t : texts)
    if (CWnd* w = pDlg->GetDlgItem(t.first)) tips.AddTool(w, t.second);
  tips.Activate(TRUE);
}

}  // namespace

// ---- the page split -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageSplitDlg, CDialog)
  ON_WM_DESTROY()
  ON_CBN_SELCHANGE(1256, OnDivisionChange)
  ON_CBN_SELCHANGE(1257, OnDivisionChange)
  ON_CBN_SELCHANGE(1258, OnDirectionChange)
END_MESSAGE_MAP()

BOOL CPageSplitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(m_iconId) : nullptr, caption,
                         "ページの分割数と用紙方向を設定します。\n用紙方向はアルバム全体が空の場合のみ変更可能です。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  CComboBox* cols = (CComboBox*)GetDlgItem(1256);
  CComboBox* rows = (CComboBox*)GetDlgItem(1257);
  CComboBox* dir = (CComboBox*)GetDlgItem(1258);
  for (const char* n : {"1", "2", "3", "4", "5"}) {
    cols->AddString(n);
    rows->AddString(n);
  }
  dir->AddString("横");
  dir->AddString("縦");
  dir->EnableWindow(m_paperChangeable);
  // The lists hold 1 to 5 in order, so the index is the number less one. For the direction the
  // index is the value itself: 0 landscape, 1 portrait.
  cols->SetCurSel(m_columns - 1);
  rows->SetCurSel(m_rows - 1);
  dir->SetCurSel(m_direction);
  m_picture.SubclassDlgItem(1276, this);
  m_preview.columns = m_columns;
  m_preview.rows = m_rows;
  m_preview.direction = m_direction;
  ShowPreview();
  UpdateCount();
  SetupTips(m_tips, this,
            {{1256, "横分割数を選択します"},
             {1257, "縦分割数を選択します"},
             {1258, "用紙の向きを選択します\nアルバム全体が空の場合のみ選択可能です"}});
  return TRUE;
}

BOOL CPageSplitDlg::PreTranslateMessage(MSG* pMsg) {
  // The tooltip learns of the mouse over the child controls only from messages relayed here,
  // before they are dispatched.
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CPageSplitDlg::UpdateCount() {
  CString text;
  text.Format("%d枚", m_columns * m_rows);
  SetDlgItemText(1278, text);
}

void CPageSplitDlg::ShowPreview() { ShowValues(m_picture, m_preview); }

void CPageSplitDlg::OnDestroy() {
  if (m_picture.GetSafeHwnd()) m_picture.UnsubclassWindow();
  CDialog::OnDestroy();
}

// Writes straight into the result members, so after Cancel they hold the last selection and not
// the starting values; a caller should read them only after IDOK.
void CPageSplitDlg::OnDivisionChange() {
  m_columns = ((CComboBox*)GetDlgItem(1256))->GetCurSel() + 1;
  m_rows = ((CComboBox*)GetDlgItem(1257))->GetCurSel() + 1;
  m_preview.columns = m_columns;
  m_preview.rows = m_rows;
  m_preview.direction = m_direction;
  ShowPreview();
  UpdateCount();
}

void CPageSplitDlg::OnDirectionChange() {
  m_direction = ((CComboBox*)GetDlgItem(1258))->GetCurSel();
  m_preview.direction = m_direction;
  ShowPreview();
}

void CPageSplitDlg::OnOK() {
  m_columns = ((CComboBox*)GetDlgItem(1256))->GetCurSel() + 1;
  m_rows = ((CComboBox*)GetDlgItem(1257))->GetCurSel() + 1;
  m_direction = ((CComboBox*)GetDlgItem(1258))->GetCurSel();
  CDialog::OnOK();
}

// ---- the layout of a new album ------------------------------------------------------------

namespace {

// One row per choice: the radio button, its picture and the division both stand for. The radio
// identifiers must stay consecutive, since CheckRadioButton and the message map address them as
// the range 1279 to 1281.
const struct {
  UINT radio, preview;
  int columns, rows;
} kChoices[3] = {{1279, 1284, 1, 3}, {1280, 1285, 1, 1}, {1281, 1286, 4, 5}};

}  // namespace

BEGIN_MESSAGE_MAP(CLayoutSelectDlg, CDialog)
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND_RANGE(1279, 1281, OnRadio)
END_MESSAGE_MAP()

void CLayoutSelectDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, 1000, m_dontShowAgain);
  DDX_Check(pDX, 1297, m_useTemplates);
}

BOOL CLayoutSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base class has already moved the members into the controls, so this value reaches its
  // check box only through the UpdateData(FALSE) below.
  m_useTemplates = AfxGetApp() ? AfxGetApp()->GetProfileInt("Env", "SL_UseTemplate", 0) != 0 : FALSE;
  for (int i = 0; i < 3; ++i) {
    m_pictures[i].SubclassDlgItem(kChoices[i].preview, this);
    m_previews[i].columns = kChoices[i].columns;
    m_previews[i].rows = kChoices[i].rows;
    m_previews[i].direction = 1;
  }
  // Always 1 x 3 first, whatever was chosen last time.
  CheckRadioButton(1279, 1281, 1279);
  // Sets the result members too, so that cancelling at once still leaves 1 x 3 in them.
  Choose(0);
  CString caption;
  GetWindowText(caption);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(346) : nullptr, caption,
                         "アルバムのレイアウトを選択します。\nページの分割数を選択してください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  UpdateData(FALSE);
  SetupTips(m_tips, this,
            {{1279, "１ページに横１枚、縦３枚のカードが作成されます"},
             {1284, "１ページに横１枚、縦３枚のカードが作成されます"},
             {1280, "１ページに横１枚、縦１枚のカードが作成されます"},
             {1285, "１ページに横１枚、縦１枚のカードが作成されます"},
             {1281, "１ページに横４枚、縦５枚のカードが作成されます"},
             {1286, "１ページに横４枚、縦５枚のカードが作成されます"},
             {1297, "カードのレイアウトを登録済みのテンプレートから指定します"},
             {1000, "次回からこの画面を表示しません\nツールメニューの各種設定から設定を変更できます"}});
  return TRUE;
}

BOOL CLayoutSelectDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

// Makes one choice current: the result members take its division and its picture alone is shown
// sunken. It does not touch the radio buttons, so OnLButtonDown checks the button itself.
void CLayoutSelectDlg::Choose(int index) {
  m_columns = kChoices[index].columns;
  m_rows = kChoices[index].rows;
  for (int i = 0; i < 3; ++i) {
    m_previews[i].sunken = i == index;
    ShowValues(m_pictures[i], m_previews[i]);
  }
}

void CLayoutSelectDlg::OnRadio(UINT nID) {
  for (int i = 0; i < 3; ++i)
    if (kChoices[i].radio == nID) Choose(i);
}

// Lets a click on a picture act like its radio button. The picture's rectangle comes in screen
// coordinates and is converted, because the point is in client coordinates.
void CLayoutSelectDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  for (int i = 0; i < 3; ++i) {
    CWnd* w = GetDlgItem(kChoices[i].preview);
    if (!w) continue;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    if (r.PtInRect(point)) {
      CheckRadioButton(1279, 1281, kChoices[i].radio);
      Choose(i);
    }
  }
  CDialog::OnLButtonDown(nFlags, point);
}

void CLayoutSelectDlg::OnOK() {
  // Brings the check boxes into the members first, as the test of m_useTemplates below depends on
  // it.
  UpdateData(TRUE);
  int checked = GetCheckedRadioButton(1279, 1281);
  for (int i = 0; i < 3; ++i)
    if (kChoices[i].radio == (UINT)checked) {
      m_columns = kChoices[i].columns;
      m_rows = kChoices[i].rows;
    }
  if (m_useTemplates) {
    CTemplateFile file;
    // Templates can be used only if at least one fits this division and paper direction. Otherwise
    // the box is cleared and the dialog stays open, so a second OK goes on without templates. The
    // profile is written only once the choice is accepted.
    if (file.CountTemplates(m_columns, m_rows, GetAlbumState().paperDirection) <= 0) {
      CString msg;
      msg.Format("%d×%dページ用のテンプレートがありません。", m_columns, m_rows);
      AfxMessageBox(msg, MB_OK);
      m_useTemplates = FALSE;
      UpdateData(FALSE);
      return;
    }
  }
  if (AfxGetApp()) AfxGetApp()->WriteProfileInt("Env", "SL_UseTemplate", m_useTemplates ? 1 : 0);
  EndDialog(IDOK);
}

void CLayoutSelectDlg::OnDestroy() {
  // Runs after OK and Cancel alike, while the check boxes still exist, so the wish not to see the
  // dialog again is passed on even when it is cancelled. The callback receives the opposite of the
  // check box: checked means FALSE.
  UpdateData(TRUE);
  if (m_setShowSelectLayout) m_setShowSelectLayout(!m_dontShowAgain);
  for (CLayoutPreview& picture : m_pictures)
    if (picture.GetSafeHwnd()) picture.UnsubclassWindow();
  CDialog::OnDestroy();
}

// ---- the steps of a new album -------------------------------------------------------------

BOOL RunNewAlbumLayout(CWnd* pParent, const CStringArray& itemNames, NewAlbumLayout& out,
                       const std::function<void(BOOL bShow)>& setShowSelectLayout) {
  AlbumState& st = GetAlbumState();
  // Kept for the cancelled case only; after success the paper stays portrait. UpdatePaperSize
  // follows each change of direction so that the size the previews scale by agrees with it.
  const int previous = st.paperDirection;
  st.paperDirection = 1;
  st.UpdatePaperSize();
  for (;;) {
    // A new dialog in each round, so coming back from the second step starts at 1 x 3 again.
    CLayoutSelectDlg select(pParent);
    select.m_setShowSelectLayout = setShowSelectLayout;
    if (select.DoModal() != IDOK) {
      // Cancelled too, the new album takes the division the dialog shows.
      out = NewAlbumLayout();
      out.columns = select.m_columns;
      out.rows = select.m_rows;
      st.paperDirection = previous;
      st.UpdatePaperSize();
      return FALSE;
    }
    // Reset in each round, so nothing from an earlier round remains. Either the template path or
    // the automatic settings are filled below, and useTemplate tells which.
    out = NewAlbumLayout();
    out.columns = select.m_columns;
    out.rows = select.m_rows;
    out.useTemplate = select.m_useTemplates;
    if (out.useTemplate) {
      CTemplateLayoutDlg dlg(pParent, out.columns, out.rows);
      dlg.m_mode = 1;
      if (dlg.DoModal() != IDOK) continue;  // back to the division
      out.templatePath = dlg.GetLayoutInfo().path;
      out.automatic = dlg.m_automatic;
    } else {
      CAutoLayoutDlg dlg(pParent, out.columns, out.rows);
      dlg.m_mode = 1;
      // The dialog has its own array of names, which must be filled before DoModal.
      dlg.m_itemNames.Copy(itemNames);
      if (dlg.DoModal() != IDOK) continue;
      out.autoSettings = dlg.m_settings;
      out.position = dlg.m_position;
      out.group = dlg.m_group;
      out.automatic = dlg.m_automatic;
    }
    return TRUE;
  }
}
