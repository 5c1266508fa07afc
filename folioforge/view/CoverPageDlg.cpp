#include "CoverPageDlg.h"
#include "ChildRect.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "DrawTextLayout.h"
#include "PageList.h"
#include "TextPropSheet.h"

namespace {

const char* const kEnv = "Env";

CString Profile(const char* key, const char* def) {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(kEnv, key, def) : CString(def);
}

void WriteProfile(const char* key, const CString& value) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kEnv, key, value);
}

void FillColorSwatch(CDC* pDC, CWnd* owner, UINT id, COLORREF color) {
  CRect r = ChildRect(owner, id);
  r.DeflateRect(1, 1);
  if (!r.IsRectEmpty()) pDC->FillSolidRect(r, color);
}

// A typed point size: below 1 shows "1", above 65535 shows "65535".
void TakeTypedSize(CComboBox* combo, CAPTIONFORMAT& f) {
  if (!combo) return;
  CString s;
  combo->GetWindowText(s);
  long size = strtol(s, nullptr, 10);
  if (size < 1) {
    size = 1;
    combo->SetWindowText("1");
  } else if (size > 65535) {
    size = 65535;
    combo->SetWindowText("65535");
  }
  f.size = (WORD)size;
}

void SetFace(CAPTIONFORMAT& f, const CString& face) {
  memset(f.faceName, 0, sizeof f.faceName);
  strncpy(f.faceName, face, sizeof f.faceName - 1);
}

}  // namespace

BOOL ReadWindowSnapOption() {
  HKEY h;
  DWORD value = 1, size = sizeof value, type = 0;
  BOOL on = TRUE;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_READ, &h) ==
      ERROR_SUCCESS) {
    if (RegQueryValueEx(h, "WINDOWSNAP", nullptr, &type, (BYTE*)&value, &size) == ERROR_SUCCESS) on = value != 0;
    RegCloseKey(h);
  }
  return on;
}

// ----------------------------------------------------------------- preview

void CCoverPreview::DrawCover(CDC* pDC, const CoverSettings& settings) {
  CRect area;
  GetClientRect(&area);
  area.left += 2;
  area.top += 2;
  area.right -= 1;
  area.bottom -= 1;
  if (area.Width() <= 0 || area.Height() <= 0) return;
  const AlbumState& st = GetAlbumState();
  const double W = st.paperWidthCm / 2.54, H = st.paperHeightCm / 2.54;
  if (W <= 0 || H <= 0) return;
  // The scale at which the paper just fits.
  double dpi = std::max(W, H) == H ? area.Height() / H : area.Width() / W;
  if ((int)(W * dpi) > area.Width()) dpi = area.Width() / W;
  if ((int)(H * dpi) > area.Height()) dpi = area.Height() / H;
  CPageListObject pages;
  if (!pages.AppendPage(1, 1)) return;
  CCardObject* card = pages.GetCard(0, 0);
  if (!card) return;
  card->SetSize(W, H);
  card->Children().RemoveAll(TRUE);
  CoverSettings s = settings;
  s.spacingIndex = m_spacing <= 0.1 ? 0 : m_spacing >= 0.3 ? 2 : 1;
  CDCTextMetrics metrics;
  BuildCoverCard(card, s, metrics, m_construction);
  int cw = std::max(1, (int)(W * dpi)), ch = std::max(1, (int)(H * dpi));
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, cw, ch);
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(0, 0, cw, ch, card->GetColor());
  for (int i = 0; i < card->GetCount(); ++i)
    if (CComDataObject* o = card->GetObject(i)) o->Draw(&mem, dpi, nullptr);
  pDC->BitBlt((area.Width() - cw) / 2 + 1, (area.Height() - ch) / 2 + 1, cw, ch, &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

BEGIN_MESSAGE_MAP(CCoverPreviewDlg, CResizingDialog)
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_SIZING()
END_MESSAGE_MAP()

// The preview snaps to its owner, then to the screen's edges.
void CCoverPreviewDlg::OnWindowPosChanging(WINDOWPOS* pos) {
  m_snap.m_bEnabled = ReadWindowSnapOption();
  if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) m_snap.SnapMoveToWindow(this, pos, 3, m_pOwner);
  m_snap.SnapMoveToMonitor(this, pos);
  CResizingDialog::OnWindowPosChanging(pos);
}

void CCoverPreviewDlg::OnSizing(UINT side, LPRECT rect) {
  m_snap.m_bEnabled = ReadWindowSnapOption();
  if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) m_snap.SnapSizeToWindow(this, rect, 3, m_pOwner);
  m_snap.SnapSizeToMonitor(rect);
  CResizingDialog::OnSizing(side, rect);
}

BOOL CCoverPreviewDlg::Create(CWnd* pOwner) {
  m_pOwner = pOwner;
  if (!CResizingDialog::Create(IDD, pOwner)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CCoverPreviewDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  m_preview.SubclassDlgItem(1190, this);
  m_preview.m_paint = [this](CDC* dc) {
    m_preview.SetLineSpacing(m_settings.spacingIndex);
    m_preview.DrawCover(dc, m_settings);
  };
  AddResizeCtrl(1190, kStretchWidth | kStretchHeight);
  AddResizeCtrl(IDOK, kMoveRight | kMoveDown);
  AddResizeCtrl(IDCANCEL, kMoveRight | kMoveDown);
  CString s = Profile("CoverPreviewDlgRect", "");
  CRect r;
  if (!s.IsEmpty() && sscanf(s, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4) MoveWindow(&r);
  return TRUE;
}

void CCoverPreviewDlg::OnOK() { DestroyWindow(); }

void CCoverPreviewDlg::OnClose() {
  if (m_pOwner) DestroyWindow();
}

void CCoverPreviewDlg::OnDestroy() {
  if (!IsIconic()) {
    CRect r;
    GetWindowRect(&r);
    CString s;
    s.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    WriteProfile("CoverPreviewDlgRect", s);
  }
  CResizingDialog::OnDestroy();
}

void CCoverPreviewDlg::PostNcDestroy() {
  if (m_pOwner && ::IsWindow(m_pOwner->GetSafeHwnd())) m_pOwner->SendMessage(WM_COVER_PREVIEW_GONE, 0, 0);
  delete this;
}

void CCoverPreviewDlg::OnPaint() {
  CPaintDC dc(this);
  if (!m_preview.GetSafeHwnd()) return;
  // The cover is the preview control's own painting.
  m_preview.Invalidate(FALSE);
}

// -------------------------------------------------------------- the dialog

BEGIN_MESSAGE_MAP(CCoverPageDlg, CDialog)
  ON_BN_CLICKED(1003, OnAdd)
  ON_LBN_DBLCLK(1169, OnAdd)
  ON_BN_CLICKED(1000, OnInsert)
  ON_BN_CLICKED(1001, OnMoveUp)
  ON_BN_CLICKED(1002, OnMoveDown)
  ON_BN_CLICKED(1206, OnRemove)
  ON_LBN_DBLCLK(1178, OnRemove)
  ON_BN_CLICKED(1207, OnClear)
  ON_LBN_SELCHANGE(1178, OnItemSelChange)
  ON_LBN_SELCHANGE(1169, UpdateControls)
  ON_EN_CHANGE(1006, OnLineCountChange)
  ON_BN_CLICKED(1216, OnPreview)
  ON_BN_CLICKED(1205, OnTitleStyle)
  ON_BN_CLICKED(1208, OnTitleStyle)
  ON_BN_CLICKED(1210, OnTitleStyle)
  ON_BN_CLICKED(1202, OnItemStyle)
  ON_BN_CLICKED(1203, OnItemStyle)
  ON_CBN_SELCHANGE(1204, OnTitleFaceChange)
  ON_CBN_SELCHANGE(1200, OnItemFaceChange)
  ON_CBN_SELCHANGE(1209, OnTitleSizeSelChange)
  ON_CBN_SELCHANGE(1201, OnItemSizeSelChange)
  ON_CBN_EDITCHANGE(1209, OnTitleSizeEditChange)
  ON_CBN_EDITCHANGE(1201, OnItemSizeEditChange)
  ON_BN_CLICKED(1013, OnTitleColor)
  ON_BN_CLICKED(1012, OnItemColor)
  ON_EN_CHANGE(1217, OnSettingChange)
  ON_BN_CLICKED(1219, OnSettingChange)
  ON_CBN_SELCHANGE(1222, OnSettingChange)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CCoverPageDlg::CCoverPageDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CCoverPageDlg::~CCoverPageDlg() {
  if (m_pPreview && m_pPreview->GetSafeHwnd()) m_pPreview->DestroyWindow();
}

void CCoverPageDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1217, m_settings.title);
  int underline = m_settings.underline ? 1 : 0;
  DDX_Check(pDX, 1219, underline);
  m_settings.underline = underline;
  DDX_CBIndex(pDX, 1222, m_settings.spacingIndex);
  if (m_settings.spacingIndex < 0) m_settings.spacingIndex = 1;
  int preview = m_previewShown ? 1 : 0;
  DDX_Check(pDX, 1216, preview);
  m_previewShown = preview;
}

void CCoverPageDlg::LoadConstructionFields() {
  m_fieldsLoaded = FALSE;
  if (!m_fieldsGiven) {
    m_fields.clear();
    long no = GetAlbumState().constructionNo;
    if (no > 0 && OpenCon(no) == 1) {
      int n = FieldCountCon();
      for (int i = 0; i < n; ++i) {
        char name[256] = {0};
        if (FieldNameCon(i, name, sizeof name)) m_fields.push_back(name);
      }
      CloseCon();
      m_fieldsLoaded = TRUE;
    }
  } else {
    m_fieldsLoaded = TRUE;
  }
}

void CCoverPageDlg::ExchangeSettings(BOOL bLoad) {
  auto read = [](const char* key, const char* def) { return Profile(key, def); };
  if (bLoad) {
    CString rect = Profile("AC_DlgRect", "");
    CRect r;
    if (!rect.IsEmpty() && sscanf(rect, "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) == 4)
      SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Without the construction no stored item is restored.
    m_settings.Load(read, m_businessKind, m_fieldsLoaded ? m_fields : std::vector<CString>());
    m_previewShown = atoi(Profile("AC_Preview", "0")) == 1;
    m_items.DeleteAllItems();
    for (const COVERITEM& it : m_settings.items) m_items.AddItem(it.name, it.lines);
  } else {
    CRect r;
    GetWindowRect(&r);
    CString s;
    s.Format("%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
    WriteProfile("AC_DlgRect", s);
    WriteProfile("AC_Preview", m_previewShown ? "1" : "0");
    m_settings.Save([](const char* key, const CString& value) { WriteProfile(key, value); }, m_businessKind,
                    m_fields);
  }
}

void CCoverPageDlg::InitFontControls(CAPTIONFORMAT& f, UINT face, UINT size, UINT bold, UINT italic,
                                     UINT underline) {
  CFontNameCombo& faces = face == 1204 ? m_titleFaces : m_itemFaces;
  CFontSizeCombo& sizes = face == 1204 ? m_titleSizes : m_itemSizes;
  if (faces.GetSafeHwnd() || faces.SubclassDlgItem(face, this)) {
    CCaptionInput::FillFaceNames(faces);
    int at = faces.FindString(-1, f.faceName);
    if (at == CB_ERR && f.faceName[0]) at = faces.AddString(f.faceName);
    faces.SetCurSel(at);
  }
  if (sizes.GetSafeHwnd() || sizes.SubclassDlgItem(size, this)) {
    CClientDC dc(this);
    CCaptionInput::FillFaceSizes(sizes, &dc, f.faceName, f.size);
  }
  CheckDlgButton(bold, f.weight != 400);
  CheckDlgButton(italic, f.italic != 0);
  if (underline) CheckDlgButton(underline, f.underline != 0);
}

BOOL CCoverPageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_items.SubclassDlgItem(1178, this);
  m_fieldList.SubclassDlgItem(1169, this);
  LoadConstructionFields();
  ExchangeSettings(TRUE);
  CString title;
  GetWindowText(title);
  m_header.SetTitleText(title);
  m_header.SetDescText(
      "設定されたタイトル、表示項目から表紙を作成し、アルバムの先頭ページに挿入します。\n"
      "プレビューボタンを押すと作成される表紙の確認が行えます。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(306) : nullptr);
  m_header.SetHeaderHeight(70);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(1007)) spin->SetRange32(1, 20);
  InitFontControls(m_settings.titleFormat, 1204, 1209, 1205, 1208, 1210);
  InitFontControls(m_settings.itemFormat, 1200, 1201, 1202, 1203, 0);
  if (CComboBox* spacing = (CComboBox*)GetDlgItem(1222)) {
    if (spacing->GetCount() == 0)
      for (const char* s : {"狭い", "普通", "広い"}) spacing->AddString(s);
  }
  UpdateData(FALSE);
  for (const CString& f : m_fields) m_fieldList.AddString(f);
  m_ready = TRUE;
  m_choice.ShowLines(1);
  if (m_previewShown) {
    m_previewShown = FALSE;
    CheckDlgButton(1216, 1);
    OnPreview();
  }
  static const struct {
    UINT id;
    const char* text;
  } kTips[] = {{1206, "表示項目一覧の選択項目を削除します"},
               {1207, "表示項目一覧の項目をすべて削除します"},
               {1001, "選択項目の表示順を１つ前にします"},
               {1002, "選択項目の表示順を１つ後にします"},
               {1003, "選択項目を表示項目一覧の最後に追加します"},
               {1000, "選択項目を表示項目一覧の選択位置に挿入します"},
               {1216, "プレビューウインドウの表示/非表示"},
               {1012, "各表示項目の文字色を指定します"},
               {1013, "タイトルの文字色を指定します"},
               {1006, "選択項目の高さ(行数)を指定します"},
               {1178, "表紙に表示する項目一覧"},
               {1169, "表示可能な工事情報一覧"},
               {1219, "各表示項目の下に線を引きます"},
               {1222, "各表示項目の行間を調整します"},
               {1217, "表紙のタイトルを入力します"},
               {1204, "フォントの種類を指定します"},
               {1200, "フォントの種類を指定します"},
               {1209, "フォントの大きさを指定します"},
               {1201, "フォントの大きさを指定します"},
               {1205, "文字を太くします"},
               {1202, "文字を太くします"},
               {1208, "文字を斜体にします"},
               {1203, "文字を斜体にします"},
               {1210, "文字に下線を引きます"}};
  m_tips.Create(this);
  for (const auto& t : kTips)
    if (CWnd* c = GetDlgItem(t.id)) m_tips.AddTool(c, t.text);
  m_tips.Activate(TRUE);
  UpdateControls();
  return TRUE;
}

BOOL CCoverPageDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CCoverPageDlg::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COVER_PREVIEW_GONE) {
    m_pPreview = nullptr;
    m_previewShown = FALSE;
    if (GetDlgItem(1216)) CheckDlgButton(1216, 0);
    return 0;
  }
  return CDialog::DefWindowProc(message, wParam, lParam);
}

void CCoverPageDlg::UpdateControls() {
  m_choice.EnableButtons();
  if (CWnd* w = GetDlgItem(IDOK)) w->EnableWindow(m_items.GetCount() > 0);
}

void CCoverPageDlg::AddFields(BOOL bInsert) {
  if (!m_choice.AddFields(bInsert)) return;
  UpdateControls();
  UpdatePreview();
}

void CCoverPageDlg::MoveItem(int step) {
  if (!m_choice.MoveItem(step)) return;
  UpdateControls();
  UpdatePreview();
}

void CCoverPageDlg::RemoveItems() {
  m_choice.RemoveItems();
  UpdateControls();
  UpdatePreview();
}

void CCoverPageDlg::OnClear() {
  if (MessageBox("表示項目をすべて削除します。\nよろしいですか？", "リストクリア", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  m_items.DeleteAllItems();
  UpdateControls();
  UpdatePreview();
}

void CCoverPageDlg::OnItemSelChange() {
  m_choice.ShowSelectedLines();
  UpdateControls();
}

void CCoverPageDlg::OnLineCountChange() {
  if (m_ready && m_choice.TakeLineCount()) UpdatePreview();
}

void CCoverPageDlg::OnPreview() {
  UpdateData(TRUE);
  if (m_previewShown && !m_pPreview) {
    m_pPreview = new CCoverPreviewDlg;
    UpdatePreview();
    if (!m_pPreview->Create(this)) {
      delete m_pPreview;
      m_pPreview = nullptr;
      m_previewShown = FALSE;
      CheckDlgButton(1216, 0);
    }
  } else if (!m_previewShown && m_pPreview) {
    CCoverPreviewDlg* p = m_pPreview;
    m_pPreview = nullptr;
    p->DestroyWindow();
    m_previewShown = FALSE;
  }
}

void CCoverPageDlg::UpdatePreview() {
  if (!m_pPreview) return;
  UpdateData(TRUE);
  CoverSettings s = m_settings;
  s.items.clear();
  for (int i = 0; i < m_items.GetCount(); ++i)
    if (CItemListBox::Item* item = m_items.GetItem(i)) s.items.push_back({item->name, item->number});
  m_pPreview->m_settings = s;
  if (m_pPreview->GetSafeHwnd()) m_pPreview->Invalidate();
}

void CCoverPageDlg::OnTitleStyle() {
  m_settings.titleFormat.weight = IsDlgButtonChecked(1205) ? 700 : 400;
  m_settings.titleFormat.italic = IsDlgButtonChecked(1208) ? 1 : 0;
  m_settings.titleFormat.underline = IsDlgButtonChecked(1210) ? 1 : 0;
  UpdatePreview();
}

void CCoverPageDlg::OnItemStyle() {
  m_settings.itemFormat.weight = IsDlgButtonChecked(1202) ? 700 : 400;
  m_settings.itemFormat.italic = IsDlgButtonChecked(1203) ? 1 : 0;
  UpdatePreview();
}

void CCoverPageDlg::FaceChange(UINT id, CAPTIONFORMAT& f) {
  CComboBox* c = (CComboBox*)GetDlgItem(id);
  int i = c ? c->GetCurSel() : CB_ERR;
  if (i == CB_ERR) return;
  CString face;
  c->GetLBText(i, face);
  SetFace(f, face);
  UpdatePreview();
}

void CCoverPageDlg::OnTitleFaceChange() { FaceChange(1204, m_settings.titleFormat); }
void CCoverPageDlg::OnItemFaceChange() { FaceChange(1200, m_settings.itemFormat); }

void CCoverPageDlg::SizeSelChange(UINT id, CAPTIONFORMAT& f) {
  CComboBox* c = (CComboBox*)GetDlgItem(id);
  int i = c ? c->GetCurSel() : CB_ERR;
  if (i == CB_ERR) return;
  CString s;
  c->GetLBText(i, s);
  int size = atoi(s);
  if (size >= 1 && size <= 65535) f.size = (WORD)size;
  UpdatePreview();
}

void CCoverPageDlg::SizeEditChange(UINT id, CAPTIONFORMAT& f) {
  TakeTypedSize((CComboBox*)GetDlgItem(id), f);

  UpdatePreview();
}

void CCoverPageDlg::OnTitleSizeSelChange() { SizeSelChange(1209, m_settings.titleFormat); }
void CCoverPageDlg::OnItemSizeSelChange() { SizeSelChange(1201, m_settings.itemFormat); }
void CCoverPageDlg::OnTitleSizeEditChange() { SizeEditChange(1209, m_settings.titleFormat); }
void CCoverPageDlg::OnItemSizeEditChange() { SizeEditChange(1201, m_settings.itemFormat); }

void CCoverPageDlg::OnTitleColor() {
  CColorDialog dlg(m_settings.titleFormat.textColor, 0, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_settings.titleFormat.textColor = dlg.GetColor();
  Invalidate();
  UpdatePreview();
}

void CCoverPageDlg::OnItemColor() {
  CColorDialog dlg(m_settings.itemFormat.textColor, 0, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_settings.itemFormat.textColor = dlg.GetColor();
  Invalidate();
  UpdatePreview();
}

void CCoverPageDlg::OnSettingChange() {
  if (m_ready) UpdatePreview();
}

// The dialog snaps to its open preview, then to the screen's edges.
void CCoverPageDlg::OnWindowPosChanging(WINDOWPOS* pos) {
  m_snap.m_bEnabled = ReadWindowSnapOption();
  if (m_pPreview && ::IsWindow(m_pPreview->GetSafeHwnd())) m_snap.SnapMoveToWindow(this, pos, 3, m_pPreview);
  m_snap.SnapMoveToMonitor(this, pos);
  CDialog::OnWindowPosChanging(pos);
}

void CCoverPageDlg::OnPaint() {
  CPaintDC dc(this);
  FillColorSwatch(&dc, this, 1021, m_settings.titleFormat.textColor);
  FillColorSwatch(&dc, this, 1020, m_settings.itemFormat.textColor);
}

void CCoverPageDlg::OnOK() {

  if (MessageBox("設定された表紙ページを自動生成し、アルバムの先頭に挿入します。\nよろしいですか？", "表紙挿入確認",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  UpdateData(TRUE);
  m_settings.items.clear();
  for (int i = 0; i < m_items.GetCount(); ++i)
    if (CItemListBox::Item* item = m_items.GetItem(i)) m_settings.items.push_back({item->name, item->number});
  CDialog::OnOK();
}

void CCoverPageDlg::OnDestroy() {
  // The settings are stored after OK and after Cancel alike.
  if (m_ready) {
    UpdateData(TRUE);
    std::vector<COVERITEM> items;
    for (int i = 0; i < m_items.GetCount(); ++i)
      if (CItemListBox::Item* item = m_items.GetItem(i)) items.push_back({item->name, item->number});
    CoverSettings keep = m_settings;
    m_settings.items = items;
    ExchangeSettings(FALSE);
    m_settings = keep;
    m_settings.items = items;
  }
  if (m_pPreview) {
    CCoverPreviewDlg* p = m_pPreview;
    m_pPreview = nullptr;
    p->DestroyWindow();
  }
  m_items.DeleteAllItems();
  CDialog::OnDestroy();
}
