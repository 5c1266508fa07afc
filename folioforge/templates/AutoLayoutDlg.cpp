#include "AutoLayoutDlg.h"

#include <afxdlgs.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageImage.h"

namespace {

const char* const kEnv = "Env";

void Notify(CWnd* pPage) {
  // The page's parent is the sheet; the sheet's parent the dialog.
  CWnd* sheet = pPage->GetParent();
  CWnd* dlg = sheet ? sheet->GetParent() : nullptr;
  if (dlg) dlg->SendMessage(WM_AUTOLAYOUT_CHANGED);
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

struct Tip {
  UINT id;
  const char* text;
};

// Each page carries its own tooltips.
template <size_t N>
void SetUpTips(CToolTipCtrl& tips, CWnd* page, const Tip (&t)[N]) {
  if (!tips.Create(page)) return;
  tips.SetMaxTipWidth(600);
  tips.SetDelayTime(10000);
  for (const Tip& tip : t)
    if (CWnd* c = page->GetDlgItem(tip.id)) tips.AddTool(c, tip.text);
  tips.Activate(TRUE);
}

const Tip kItemTips[] = {
    {1178, "作成するレイアウトに貼り付けられる項目一覧"},
    {1169, "表示可能な写真情報一覧"},
    {1006, "選択項目の高さを指定します"},
    {1007, "選択項目の高さを指定します"},
    {1003, "選択項目を貼り付け項目の最後に追加します"},
    {1000, "選択項目を貼り付け項目の選択位置の前に挿入します"},
    {1206, "貼り付け項目の選択した部分を削除します"},
    {1207, "貼り付け項目をすべて削除します"},
    {1001, "選択項目の表示順を１つ前にします"},
    {1002, "選択項目の表示順を１つ後にします"},
};

const Tip kFormatTips[] = {
    {1200, "フォントの種類を指定します"},
    {1201, "文字の大きさを指定します"},
    {1202, "文字を太くします"},
    {1203, "文字を斜体にします"},
    {1204, "文字に取り消し線を引きます"},
    {1205, "文字に下線を引きます"},
    {1012, "文字の色を指定します"},
    {1014, "文字の背景色を指定します"},
    {1016, "写真情報に背景色をつけます"},
    {1174, "写真情報の項目名も表示します"},
    {1209, "作成されるレイアウトの写真情報をグループ化します"},
    {1027, "写真情報の配置間隔を調整します"},
    {1270, "写真情報を枠で囲みます"},
    {1271, "写真情報の下に線を引きます"},
    {1269, "写真情報の下の余白にも線を引きます"},
    {1008, "余白に引く線の間隔を指定します"},
    {1009, "余白に引く線の間隔を指定します"},
};

const Tip kPictureTips[] = {
    {1274, "写真の表示サイズを調節します"},
    {1255, "写真情報を写真の右側に配置します"},
    {1256, "偶数ページのみ写真情報を写真の左側に配置します"},
    {1257, "奇数ページのみ写真情報を写真の左側に配置します"},
    {1258, "写真情報を写真の左側に配置します"},
};

// The control's rectangle in its parent's client coordinates.
CRect ChildRect(CWnd* parent, UINT id) {
  CRect r;
  CWnd* c = parent->GetDlgItem(id);
  if (!c) return r;
  c->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  return r;
}

}  // namespace

// ---- preview --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoCardPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CAutoCardPreview::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
  CRect edge = client;
  dc.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
  if (!m_source) return;
  AUTOCARDINFO info;
  BOOL mirror = FALSE;
  if (m_source(info, mirror)) Draw(&dc, info, mirror);
}

void CAutoCardPreview::Draw(CDC* dc, const AUTOCARDINFO& info, BOOL bMirror) {
  std::unique_ptr<CCardObject> card(CTemplateFile::CreateAutoCard(info, m_columns, m_rows, bMirror ? 1 : 0));
  if (!card) return;
  CRect client;
  GetClientRect(&client);
  int W = client.Width() - 3, H = client.Height() - 3;
  const AlbumState& st = GetAlbumState();
  double cw = st.paperWidthCm / 2.54 / m_columns, ch = st.paperHeightCm / 2.54 / m_rows;
  if (W > 0 && H > 0) {
    double dpi = W / cw;
    if (ch * dpi > H) dpi = H / ch;
    int w = (int)(cw * dpi), h = (int)(ch * dpi);
    CDC mem;
    CBitmap bmp;
    if (w > 0 && h > 0 && mem.CreateCompatibleDC(dc) && bmp.CreateCompatibleBitmap(dc, w, h)) {
      CBitmap* old = mem.SelectObject(&bmp);
      DrawCardContents(card.get(), &mem, CRect(0, 0, w, h), dpi, TRUE);
      dc->BitBlt(W / 2 - w / 2 + 1, H / 2 - h / 2 + 1, w, h, &mem, 0, 0, SRCCOPY);
      mem.SelectObject(old);
    }
  }
  card->Children().RemoveAll(TRUE);
}

// ---- display items --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDBItemPage, CResizingPropertyPage)
  ON_BN_CLICKED(1003, OnAdd)
  ON_BN_CLICKED(1000, OnInsert)
  ON_BN_CLICKED(1206, OnDelete)
  ON_BN_CLICKED(1207, OnClear)
  ON_BN_CLICKED(1001, OnUp)
  ON_BN_CLICKED(1002, OnDown)
  ON_EN_CHANGE(1006, OnRowsChange)
  ON_LBN_SELCHANGE(1178, OnSelChange)
  ON_LBN_SELCHANGE(1169, OnSelChange)
  ON_LBN_DBLCLK(1178, OnDelete)
  ON_LBN_DBLCLK(1169, OnAdd)
END_MESSAGE_MAP()

CString CDBItemPage::EntryText(int item, int rows) const {
  CString s;
  s.Format("%s (%d)", m_pNames && item < m_pNames->GetSize() ? (LPCSTR)(*m_pNames)[item] : "", rows);
  return s;
}

BOOL CDBItemPage::OnInitDialog() {
  CResizingPropertyPage::OnInitDialog();
  CListBox* all = (CListBox*)GetDlgItem(1169);
  if (m_pNames)
    for (INT_PTR i = 0; i < m_pNames->GetSize(); ++i) all->AddString((*m_pNames)[i]);
  all->SetSel(0, TRUE);
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(1007)) spin->SetRange(1, 20);
  Fill();
  SetUpTips(m_tips, this, kItemTips);
  return TRUE;
}

BOOL CDBItemPage::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingPropertyPage::PreTranslateMessage(pMsg);
}

void CDBItemPage::Fill() {
  m_filling = TRUE;
  CListBox* list = (CListBox*)GetDlgItem(1178);
  list->ResetContent();
  for (size_t i = 0; i < m_items.size(); ++i) {
    int n = list->AddString(EntryText(m_items[i], m_lines[i]));
    list->SetItemData(n, MAKELONG(m_items[i], m_lines[i]));
  }
  m_filling = FALSE;
  UpdateStates();
}

void CDBItemPage::Collect() {
  CListBox* list = GetSafeHwnd() ? (CListBox*)GetDlgItem(1178) : nullptr;
  if (!list) return;
  m_items.clear();
  m_lines.clear();
  for (int i = 0; i < list->GetCount(); ++i) {
    DWORD d = (DWORD)list->GetItemData(i);
    m_items.push_back(LOWORD(d));
    m_lines.push_back(HIWORD(d));
  }
}

void CDBItemPage::Changed() {
  Collect();
  UpdateStates();
  Notify(this);
}

void CDBItemPage::UpdateStates() {
  CListBox* list = (CListBox*)GetDlgItem(1178);
  CListBox* all = (CListBox*)GetDlgItem(1169);
  int selected = list->GetSelCount();
  BOOL source = all->GetSelCount() > 0;
  GetDlgItem(1003)->EnableWindow(source);
  GetDlgItem(1000)->EnableWindow(source);
  for (UINT id : {1001u, 1002u, 1006u, 1007u}) GetDlgItem(id)->EnableWindow(selected == 1);
  GetDlgItem(1206)->EnableWindow(selected > 0);
  GetDlgItem(1207)->EnableWindow(list->GetCount() > 0);
  if (selected == 1) {
    int sel = 0;
    list->GetSelItems(1, &sel);
    m_filling = TRUE;
    SetDlgItemInt(1006, HIWORD((DWORD)list->GetItemData(sel)));
    m_filling = FALSE;
  }
}

void CDBItemPage::OnSelChange() { UpdateStates(); }

// New entries start with one row, and so does the rows edit.
void CDBItemPage::SetRows1() {
  m_filling = TRUE;
  SetDlgItemInt(1006, 1);
  m_filling = FALSE;
}

void CDBItemPage::OnAdd() {
  CListBox* list = (CListBox*)GetDlgItem(1178);
  CListBox* all = (CListBox*)GetDlgItem(1169);
  list->SetSel(-1, FALSE);
  for (int i = 0; i < all->GetCount(); ++i)
    if (all->GetSel(i) > 0) {
      int n = list->AddString(EntryText(i, 1));
      list->SetItemData(n, MAKELONG(i, 1));
      list->SetSel(n, TRUE);
    }
  SetRows1();
  Changed();
}

void CDBItemPage::OnInsert() {
  CListBox* list = (CListBox*)GetDlgItem(1178);
  CListBox* all = (CListBox*)GetDlgItem(1169);
  int first = -1;
  if (list->GetSelCount() < 1 || list->GetSelItems(1, &first) < 1) return;
  list->SetSel(-1, FALSE);
  int at = first;
  for (int i = 0; i < all->GetCount(); ++i)
    if (all->GetSel(i) > 0) {
      int n = list->InsertString(at, EntryText(i, 1));
      list->SetItemData(n, MAKELONG(i, 1));
      list->SetSel(n, TRUE);
      ++at;
    }
  SetRows1();
  Changed();
}

void CDBItemPage::OnDelete() {
  CListBox* list = (CListBox*)GetDlgItem(1178);
  for (int i = list->GetCount() - 1; i >= 0; --i)
    if (list->GetSel(i) > 0) list->DeleteString(i);
  Changed();
}

void CDBItemPage::OnClear() {
  if (MessageBox("作成テンプレートリストをすべて削除します。\nよろしいですか？", "リストクリア", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  ((CListBox*)GetDlgItem(1178))->ResetContent();
  Changed();
}

void CDBItemPage::Move(int step) {
  CListBox* list = (CListBox*)GetDlgItem(1178);
  int sel = -1;
  if (list->GetSelCount() != 1 || list->GetSelItems(1, &sel) != 1) return;
  int to = sel + step;
  if (to < 0 || to >= list->GetCount()) return;
  CString text;
  list->GetText(sel, text);
  DWORD data = (DWORD)list->GetItemData(sel);
  list->DeleteString(sel);
  int n = list->InsertString(to, text);
  list->SetItemData(n, data);
  list->SetSel(n, TRUE);
  Changed();
}

void CDBItemPage::OnRowsChange() {
  if (m_filling) return;
  CListBox* list = (CListBox*)GetDlgItem(1178);
  int sel = -1;
  if (list->GetSelCount() != 1 || list->GetSelItems(1, &sel) != 1) return;
  BOOL ok = FALSE;
  int rows = Clamp((int)GetDlgItemInt(1006, &ok, FALSE), 1, 20);
  DWORD data = (DWORD)list->GetItemData(sel);
  list->DeleteString(sel);
  int n = list->InsertString(sel, EntryText(LOWORD(data), rows));
  list->SetItemData(n, MAKELONG(LOWORD(data), rows));
  list->SetSel(n, TRUE);
  Collect();
  Notify(this);
}

// ---- format --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFormatPage, CResizingPropertyPage)
  ON_CBN_SELCHANGE(1200, OnChange)
  ON_CBN_SELCHANGE(1201, OnChange)
  ON_CBN_EDITCHANGE(1201, OnChange)
  ON_BN_CLICKED(1202, OnChange)
  ON_BN_CLICKED(1203, OnChange)
  ON_BN_CLICKED(1204, OnChange)
  ON_BN_CLICKED(1205, OnChange)
  ON_BN_CLICKED(1016, OnChange)
  ON_BN_CLICKED(1174, OnChange)
  ON_BN_CLICKED(1269, OnChange)
  ON_CBN_SELCHANGE(1027, OnChange)
  ON_EN_CHANGE(1008, OnChange)
  ON_BN_CLICKED(1209, OnGroup)
  ON_BN_CLICKED(1270, OnFrame)
  ON_BN_CLICKED(1271, OnUnderline)
  ON_BN_CLICKED(1012, OnTextColour)
  ON_BN_CLICKED(1014, OnBackColour)
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFormatPage::OnInitDialog() {
  CResizingPropertyPage::OnInitDialog();
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(1009)) spin->SetRange(1, 20);
  CComboBox* space = (CComboBox*)GetDlgItem(1027);
  for (const char* s : {"狭い", "普通", "広い"}) space->AddString(s);
  // Choice 1 is narrow, 0 normal, 2 wide.
  space->SetCurSel(m_space == 1 ? 0 : m_space == 2 ? 2 : 1);
  CheckDlgButton(1270, m_frame == 1);
  CheckDlgButton(1271, m_frame == 2);
  CheckDlgButton(1269, m_fill != 0);
  SetDlgItemInt(1008, m_lineSpace);
  CheckDlgButton(1016, m_format.background != 0);
  CheckDlgButton(1174, m_itemNames != 0);
  CheckDlgButton(1209, m_group != 0);
  // The system's faces, the format's selected (a face the system lacks is
  // still the one in use), and the sizes that face offers.
  m_faces.SubclassDlgItem(1200, this);
  m_sizes.SubclassDlgItem(1201, this);
  m_faces.FillFonts(DEFAULT_CHARSET, TRUE);
  if (m_format.faceName[0] && m_faces.FindStringExact(-1, m_format.faceName) == CB_ERR)
    m_faces.AddString(m_format.faceName);
  m_faces.SelectFaceName(m_format.faceName);
  {
    CDC screen;
    screen.Attach(::GetDC(nullptr));
    m_sizes.FillSizes(&screen, m_format.faceName);
    ::ReleaseDC(nullptr, screen.Detach());
  }
  CString cur;
  cur.Format("%d", m_format.size);
  int at = m_sizes.FindStringExact(-1, cur);
  if (at != CB_ERR)
    m_sizes.SetCurSel(at);
  else
    m_sizes.SetWindowText(cur);
  CheckDlgButton(1202, m_format.weight != 400);
  CheckDlgButton(1203, m_format.italic != 0);
  CheckDlgButton(1204, m_format.strikeOut != 0);
  CheckDlgButton(1205, m_format.underline != 0);
  UpdateStates();
  m_ready = TRUE;
  SetUpTips(m_tips, this, kFormatTips);
  return TRUE;
}

BOOL CFormatPage::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingPropertyPage::PreTranslateMessage(pMsg);
}

// The colour swatches, inset by one pixel.
void CFormatPage::OnPaint() {
  CPaintDC dc(this);
  const struct {
    UINT id;
    COLORREF colour;
  } swatches[] = {{1020, m_format.textColor}, {1024, m_format.backColor}};
  for (const auto& sw : swatches) {
    CRect r = ChildRect(this, sw.id);
    r.DeflateRect(1, 1);
    if (!r.IsRectEmpty()) dc.FillSolidRect(r, sw.colour);
  }
}

// The colour dialog with the program's custom colours; TRUE on OK.
BOOL CFormatPage::PickColour(COLORREF& colour, UINT swatch) {
  CColorDialog dlg(colour, CC_FULLOPEN, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return FALSE;
  colour = dlg.GetColor();
  InvalidateRect(ChildRect(this, swatch));
  return TRUE;
}

void CFormatPage::UpdateStates() {
  BOOL under = IsDlgButtonChecked(1271) == BST_CHECKED;
  for (UINT id : {1269u, 1272u, 1008u, 1009u})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(under);
  if (CWnd* w = GetDlgItem(1014)) w->EnableWindow(IsDlgButtonChecked(1016) == BST_CHECKED);
}

void CFormatPage::Collect() {
  if (!GetSafeHwnd() || !m_ready) return;
  int sel = ((CComboBox*)GetDlgItem(1027))->GetCurSel();
  m_space = sel == 0 ? 1 : sel == 2 ? 2 : 0;
  m_frame = IsDlgButtonChecked(1270) == BST_CHECKED ? 1 : IsDlgButtonChecked(1271) == BST_CHECKED ? 2 : 0;
  m_fill = IsDlgButtonChecked(1269) == BST_CHECKED;
  m_itemNames = IsDlgButtonChecked(1174) == BST_CHECKED;
  m_group = IsDlgButtonChecked(1209) == BST_CHECKED;
  BOOL ok = FALSE;
  int ls = (int)GetDlgItemInt(1008, &ok, FALSE);
  if (ok) m_lineSpace = Clamp(ls, 1, 20);
  CString face;
  GetDlgItemText(1200, face);
  if (!face.IsEmpty()) {
    memset(m_format.faceName, 0, sizeof m_format.faceName);
    strncpy(m_format.faceName, face, sizeof m_format.faceName - 1);
  }
  CString size;
  CComboBox* sizes = (CComboBox*)GetDlgItem(1201);
  int si = sizes->GetCurSel();
  if (si != CB_ERR)
    sizes->GetLBText(si, size);
  else
    sizes->GetWindowText(size);
  if (!size.IsEmpty()) {
    long v = atol(size);
    if (v <= 0) {
      v = 1;
      sizes->SetWindowText("1");
    } else if (v >= 65536) {
      v = 65535;
      sizes->SetWindowText("65535");
    }
    m_format.size = (WORD)v;
  }
  m_format.weight = IsDlgButtonChecked(1202) == BST_CHECKED ? 700 : 400;
  m_format.italic = IsDlgButtonChecked(1203) == BST_CHECKED;
  m_format.strikeOut = IsDlgButtonChecked(1204) == BST_CHECKED;
  m_format.underline = IsDlgButtonChecked(1205) == BST_CHECKED;
  m_format.background = IsDlgButtonChecked(1016) == BST_CHECKED;
}

void CFormatPage::OnChange() {
  if (!m_ready) return;
  UpdateStates();
  Collect();
  Notify(this);
}

void CFormatPage::OnGroup() { Collect(); }  // no preview change

void CFormatPage::OnFrame() {
  if (IsDlgButtonChecked(1270) == BST_CHECKED) CheckDlgButton(1271, BST_UNCHECKED);
  OnChange();
}

void CFormatPage::OnUnderline() {
  if (IsDlgButtonChecked(1271) == BST_CHECKED) CheckDlgButton(1270, BST_UNCHECKED);
  OnChange();
}

void CFormatPage::OnTextColour() {
  COLORREF c = m_format.textColor;
  if (!PickColour(c, 1020)) return;
  m_format.textColor = c;
  Notify(this);
}

void CFormatPage::OnBackColour() {
  COLORREF c = m_format.backColor;
  if (!PickColour(c, 1024)) return;
  m_format.backColor = c;
  Notify(this);
}

void CFormatPage::OnDestroy() {
  Collect();
  m_ready = FALSE;
  CResizingPropertyPage::OnDestroy();
}

// ---- photo ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPicturePage, CResizingPropertyPage)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(1255, OnRadio)
  ON_BN_CLICKED(1256, OnRadio)
  ON_BN_CLICKED(1257, OnRadio)
  ON_BN_CLICKED(1258, OnRadio)
END_MESSAGE_MAP()

BOOL CPicturePage::OnInitDialog() {
  CResizingPropertyPage::OnInitDialog();
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1274)) {
    t->SetRange(0, 14, TRUE);
    t->SetPos(m_pictureSize);
  }
  CheckRadioButton(1255, 1258, m_positionSelectable ? 1255 + Clamp(m_position, 0, 3) : 1255);
  for (UINT id = 1255; id <= 1258; ++id) GetDlgItem(id)->EnableWindow(m_positionSelectable);
  SetUpTips(m_tips, this, kPictureTips);
  return TRUE;
}

BOOL CPicturePage::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingPropertyPage::PreTranslateMessage(pMsg);
}

void CPicturePage::Collect() {
  if (!GetSafeHwnd()) return;
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1274)) m_pictureSize = t->GetPos();
  // Without a choice (tall cards) the stored position stays.
  if (m_positionSelectable) m_position = GetCheckedRadioButton(1255, 1258) - 1255;
}

void CPicturePage::OnHScroll(UINT, UINT, CScrollBar*) {
  Collect();
  Notify(this);
}

void CPicturePage::OnRadio() {
  Collect();
  Notify(this);
}

// ---- the dialog ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAutoLayoutDlg, CResizingDialog)
  ON_MESSAGE(WM_AUTOLAYOUT_CHANGED, OnPagesChanged)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAutoLayoutDlg::CAutoLayoutDlg(CWnd* pParent, int columns, int rows)
    : CResizingDialog(IDD, pParent), m_columns(columns), m_rows(rows) {}

CAutoLayoutDlg::~CAutoLayoutDlg() { delete m_pSheet; }

BOOL CAutoLayoutDlg::AutoLayoutElsewhere() const {
  const AlbumAutoLayout& a = GetAlbumState().autoLayout;
  return a.mode != 0 && (a.columns != m_columns || a.rows != m_rows);
}

void CAutoLayoutDlg::Load() {
  CWinApp* app = AfxGetApp();
  if (m_mode == 0) {
    m_cardOnly = app ? app->GetProfileInt(kEnv, "AT_CardOnly", 0) != 0 : FALSE;
    m_automatic = AutoLayoutElsewhere() ? FALSE : (app ? app->GetProfileInt(kEnv, "AT_Default", 1) != 0 : TRUE);
  } else {
    m_cardOnly = m_mode == 2;
    m_automatic = m_mode == 1;
  }
  m_position = app ? (int)app->GetProfileInt(kEnv, "AT_Replace", 0) : 0;
  m_group = app ? (int)app->GetProfileInt(kEnv, "AT_Group", 1) : 1;
  const AlbumState& st = GetAlbumState();
  m_settings = AutoLayoutSettings();
  if (!m_settings.Load(GetEnterKbnClass((int)st.constructionKbn), m_columns, m_rows, st.paperDirection)) {
    // A layout never stored: the first five items, one row each.
    for (int i = 0; i < 5 && i < m_itemNames.GetSize(); ++i) {
      m_settings.items.push_back(i);
      m_settings.lines.push_back(1);
    }
  }
  std::vector<int> items, lines;
  for (size_t i = 0; i < m_settings.items.size(); ++i)
    if (m_settings.items[i] >= 0 && m_settings.items[i] < m_itemNames.GetSize()) {
      items.push_back(m_settings.items[i]);
      lines.push_back(i < m_settings.lines.size() ? Clamp(m_settings.lines[i], 1, 20) : 1);
    }
  m_settings.items = items;
  m_settings.lines = lines;
  m_itemPage.m_pNames = &m_itemNames;
  m_itemPage.m_items = items;
  m_itemPage.m_lines = lines;
  m_picturePage.m_pictureSize = m_settings.pictureSize;
  m_picturePage.m_position = m_position;
  m_formatPage.m_frame = m_settings.frame;
  m_formatPage.m_space = m_settings.space;
  m_formatPage.m_format = m_settings.format;
  m_formatPage.m_fill = m_settings.fill;
  m_formatPage.m_lineSpace = Clamp(m_settings.lineSpace, 1, 20);
  m_formatPage.m_group = m_group;
  m_formatPage.m_itemNames = m_settings.itemNames;
}

void CAutoLayoutDlg::Collect() {
  m_cardOnly = IsDlgButtonChecked(1306) == BST_CHECKED;
  m_automatic = IsDlgButtonChecked(1259) == BST_CHECKED;
  if (m_itemPage.GetSafeHwnd()) {
    m_itemPage.Collect();
    m_settings.items = m_itemPage.m_items;
    m_settings.lines = m_itemPage.m_lines;
  }
  if (m_picturePage.GetSafeHwnd()) {
    m_picturePage.Collect();
    m_settings.pictureSize = m_picturePage.m_pictureSize;
    m_position = m_picturePage.m_position;
  }
  if (m_formatPage.GetSafeHwnd()) m_formatPage.Collect();
  // Values of a page closed again were kept by it.
  m_settings.fill = m_formatPage.m_fill;
  m_settings.space = m_formatPage.m_space;
  m_settings.itemNames = m_formatPage.m_itemNames;
  m_settings.format = m_formatPage.m_format;
  m_settings.lineSpace = m_formatPage.m_lineSpace;
  m_settings.frame = m_formatPage.m_frame;
  m_group = m_formatPage.m_group;
}

void CAutoLayoutDlg::FillInfo(AUTOCARDINFO& info) const {
  FillAutoCardInfo(m_settings, m_itemNames, m_group, info);
}

BOOL CAutoLayoutDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  Load();
  static const char* const kCaptions[3] = {"レイアウトの変更(レイアウト自動作成)", "レイアウトの詳細設定(レイアウト自動作成)",
                                           "選択ページのレイアウト変更(レイアウト自動作成)"};
  int mode = m_mode >= 0 && m_mode <= 2 ? m_mode : 0;
  SetWindowText(kCaptions[mode]);
  SetDlgItemText(IDOK, mode == 1 ? "完了" : "OK");
  SetDlgItemText(IDCANCEL, mode == 1 ? "戻る" : "キャンセル");
  GetDlgItem(1306)->ShowWindow(mode == 0 ? SW_SHOW : SW_HIDE);
  GetDlgItem(1259)->ShowWindow(mode == 2 ? SW_HIDE : SW_SHOW);
  CheckDlgButton(1306, m_cardOnly);
  CheckDlgButton(1259, m_automatic);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(318) : nullptr, kCaptions[mode],
                         "カードのレイアウト設定を行います。\nプレビューを確認しながら各種設定を調整してください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  // The mirrored arrangement exists only on wide cards.
  const AlbumState& st = GetAlbumState();
  CInchSize card = m_referenceCard;
  if (card.cx <= 0 || card.cy <= 0) card = CInchSize(st.paperWidthCm / 2.54 / m_columns, st.paperHeightCm / 2.54 / m_rows);
  m_picturePage.m_positionSelectable = IsWideCard(card);
  m_pSheet = new CResizingPropertySheet("テンプレート作成", this);
  m_pSheet->AddPage(&m_itemPage);
  m_pSheet->AddPage(&m_formatPage);
  m_pSheet->AddPage(&m_picturePage);
  m_pSheet->Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
  if (CWnd* place = GetDlgItem(1005)) {
    CRect r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pSheet->MoveWindow(&r);
    place->ShowWindow(SW_HIDE);
  }
  m_preview.SubclassDlgItem(1190, this);
  m_preview.m_columns = m_columns;
  m_preview.m_rows = m_rows;
  m_preview.m_source = [this](AUTOCARDINFO& info, BOOL& mirror) {
    if (!m_previewReady) return false;
    FillInfo(info);
    mirror = m_position == 3 ? TRUE : FALSE;
    return true;
  };
  static const struct {
    int id, flags;
  } kLayout[] = {{1223, 12}, {1190, 12}, {1005, 6}, {1306, 2}, {1259, 2}, {IDOK, 3}, {IDCANCEL, 3}};
  for (const auto& l : kLayout) AddResizeCtrl(l.id, l.flags);
  BuildPreview();
  if (CWinApp* app = AfxGetApp()) {
    CString rect = app->GetProfileString(kEnv, "AT_PropDlgRect");
    int l, t, r, b;
    if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t)
      MoveWindow(l, t, r - l, b - t);
  }
  if (m_tips.Create(this)) {
    m_tips.SetMaxTipWidth(600);
    m_tips.SetDelayTime(10000);
    m_tips.AddTool(GetDlgItem(1190), "自動生成されるレイアウトの内容を表示します");
    m_tips.AddTool(GetDlgItem(1306), "現在のカードのみにレイアウトを適用します。\nレイアウトをアルバム全体に適用したくない場合にチェックを付けてください。");
    m_tips.AddTool(GetDlgItem(1259), "ページやカードが作成された場合、自動的にレイアウトを適用します。");
    m_tips.Activate(TRUE);
  }
  return TRUE;
}

void CAutoLayoutDlg::BuildPreview() {
  Collect();
  m_previewReady = TRUE;
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate(FALSE);
}

BOOL CAutoLayoutDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CResizingDialog::PreTranslateMessage(pMsg);
}

LRESULT CAutoLayoutDlg::OnPagesChanged(WPARAM, LPARAM) {
  BuildPreview();
  return 0;
}

void CAutoLayoutDlg::OnPaint() { CResizingDialog::OnPaint(); }

void CAutoLayoutDlg::OnSize(UINT nType, int cx, int cy) {
  CResizingDialog::OnSize(nType, cx, cy);
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  CWnd* place = GetDlgItem(1005);
  if (m_pSheet && m_pSheet->GetSafeHwnd() && place) {
    CRect r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    m_pSheet->MoveWindow(&r);
  }
}

void CAutoLayoutDlg::OnOK() {
  Collect();
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kEnv, "AT_Replace", m_position);
    app->WriteProfileInt(kEnv, "AT_Group", m_group);
    if (m_mode == 0) {
      if (!AutoLayoutElsewhere()) app->WriteProfileInt(kEnv, "AT_Default", m_automatic ? 1 : 0);
      app->WriteProfileInt(kEnv, "AT_CardOnly", m_cardOnly ? 1 : 0);
    }
  }
  const AlbumState& st = GetAlbumState();
  m_settings.Save(GetEnterKbnClass((int)st.constructionKbn), m_columns, m_rows, st.paperDirection);
  EndDialog(IDOK);
}

void CAutoLayoutDlg::OnDestroy() {
  if (CWinApp* app = AfxGetApp())
    if (!IsIconic() && !IsZoomed()) {
      CRect r;
      GetWindowRect(&r);
      CString s;
      s.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
      app->WriteProfileString(kEnv, "AT_PropDlgRect", s);
    }
  if (m_preview.GetSafeHwnd()) m_preview.UnsubclassWindow();
  if (m_pSheet && m_pSheet->GetSafeHwnd()) m_pSheet->DestroyWindow();
  CResizingDialog::OnDestroy();
}
