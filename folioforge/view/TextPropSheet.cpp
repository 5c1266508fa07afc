#include "TextPropSheet.h"

#include "AlbumState.h"
#include "ChildRect.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "DrawTextLayout.h"
#include "TextLayout.h"

namespace {

const UINT kIcon = 314;

struct Tip {
  UINT id;
  const char* text;
};

void SetUpTips(CToolTipCtrl& tips, CWnd* owner, const Tip* t, size_t n) {
  tips.Create(owner);
  tips.Activate(TRUE);
  tips.SetMaxTipWidth(600);
  tips.SetDelayTime(10000);
  for (size_t i = 0; i < n; ++i)
    if (CWnd* c = owner->GetDlgItem(t[i].id)) tips.AddTool(c, t[i].text);
}

// A swatch: the control filled with the colour, no outline.
void PaintSwatch(CDC* pDC, CWnd* owner, UINT id, COLORREF color) {
  CRect r = ChildRect(owner, id);
  if (!r.IsRectEmpty()) pDC->FillSolidRect(r, color);
}

// The colour dialog on a stored colour: TRUE and the new colour on OK.
BOOL PickColor(CWnd* owner, DWORD& color) {
  CColorDialog dlg((COLORREF)color, CC_FULLOPEN, owner);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return FALSE;
  color = dlg.GetColor();
  return TRUE;
}

const char* SampleText(const CAPTIONFORMAT& f) { return IsDbcsFace(nullptr, f.faceName) ? "あ亜" : "Aa"; }

// The sample in an off-screen bitmap of the control's size, copied into it
// leaving a 1-pixel margin.
void PaintSample(CDC* pDC, CWnd* owner, UINT id, const CAPTIONFORMAT& f, int pixelHeight) {
  CRect r = ChildRect(owner, id);
  if (r.Width() <= 2 || r.Height() <= 2) return;
  CDC mem;
  mem.CreateCompatibleDC(pDC);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(pDC, r.Width(), r.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  DrawCaptionSample(&mem, CRect(0, 0, r.Width(), r.Height()), f, SampleText(f), pixelHeight);
  pDC->BitBlt(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2, &mem, 1, 1, SRCCOPY);
  mem.SelectObject(old);
}

void InvalidateChild(CWnd* owner, UINT id) {
  CRect r = ChildRect(owner, id);
  if (!r.IsRectEmpty()) owner->InvalidateRect(&r, FALSE);
}

void SetFace(CAPTIONFORMAT* f, const CString& face) {
  memset(f->faceName, 0, sizeof f->faceName);
  strncpy(f->faceName, face, sizeof f->faceName - 1);
}

// The entry whose text begins with a name, or CB_ERR.
int FindFacePrefix(CComboBox& combo, const char* name) {
  size_t n = strlen(name);
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString s;
    combo.GetLBText(i, s);
    if (strncmp(s, name, n) == 0) return i;
  }
  return CB_ERR;
}

}  // namespace

// ------------------------------------------------------------------ common

BOOL CCaptionPageBase::OnSetActive() {
  if (m_pHeader) {
    CString title;
    GetWindowText(title);
    m_pHeader->SetTitleText(title);
    m_pHeader->SetDescText(Description());
    m_pHeader->SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(kIcon) : nullptr);
  }
  return CPropertyPage::OnSetActive();
}

BOOL CCaptionPageBase::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CPropertyPage::PreTranslateMessage(pMsg);
}

// -------------------------------------------------------------- input page

BEGIN_MESSAGE_MAP(CCaptionInput, CCaptionPageBase)
  ON_EN_CHANGE(1002, OnTextChange)
  ON_BN_CLICKED(1073, OnClear)
  ON_CBN_SELCHANGE(1200, OnFaceChange)
  ON_CBN_SELCHANGE(1201, OnSizeSelChange)
  ON_CBN_EDITCHANGE(1201, OnSizeEditChange)
  ON_BN_CLICKED(1202, OnStyle)
  ON_BN_CLICKED(1203, OnStyle)
  ON_BN_CLICKED(1204, OnStyle)
  ON_BN_CLICKED(1205, OnStyle)
  ON_BN_CLICKED(1017, OnHorizontal)
  ON_BN_CLICKED(1018, OnVertical)
  ON_BN_CLICKED(1016, OnBackground)
  ON_BN_CLICKED(1012, OnTextColor)
  ON_BN_CLICKED(1014, OnBackColor)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CCaptionInput::CCaptionInput() : CCaptionPageBase(IDD) {
  m_pScreen = new CDC;
  m_pScreen->Attach(::GetDC(nullptr));
}

CCaptionInput::~CCaptionInput() {
  if (m_pScreen) {
    ::ReleaseDC(nullptr, m_pScreen->Detach());
    delete m_pScreen;
  }
}

CString CCaptionInput::Description() const {
  return "文字入力、縦書き、横書きの選択、フォント、文字色、背景色の設定を行います。";
}

void CCaptionInput::FillFaceNames(CFontNameCombo& combo) { combo.FillFonts(DEFAULT_CHARSET, TRUE); }

void CCaptionInput::FillFaceSizes(CFontSizeCombo& combo, CDC* dc, const char* face, int size) {
  combo.FillSizes(dc, face);
  CString text;
  text.Format("%d", size);
  int at = combo.FindStringExact(-1, text);
  if (at != CB_ERR)
    combo.SetCurSel(at);
  else
    combo.SetWindowText(text);
}

BOOL CCaptionInput::OnInitDialog() {
  CCaptionPageBase::OnInitDialog();
  m_faces.SubclassDlgItem(1200, this);
  m_sizes.SubclassDlgItem(1201, this);
  if (m_pText) SetDlgItemText(1002, *m_pText);
  if (m_pSheet && m_pSheet->m_readOnly) {
    GetDlgItem(1002)->EnableWindow(FALSE);
    GetDlgItem(1073)->EnableWindow(FALSE);
  }
  CAPTIONFORMAT& f = *m_pFormat;
  CheckRadioButton(1017, 1018, f.horizontal ? 1017 : 1018);
  CheckDlgButton(1016, f.background ? 1 : 0);
  CheckDlgButton(1185, m_pSheet && m_pSheet->m_frame ? 1 : 0);
  FillFaceNames(m_faces);
  // A face the list lacks is still the one in use.
  if (f.faceName[0] && FindFacePrefix(m_faces, f.faceName) == CB_ERR) m_faces.AddString(f.faceName);
  m_faces.SetCurSel(FindFacePrefix(m_faces, f.faceName));
  FillFaceSizes(m_sizes, m_pScreen, f.faceName, f.size);
  CheckDlgButton(1202, f.weight != 400);
  CheckDlgButton(1203, f.italic != 0);
  CheckDlgButton(1204, f.strikeOut != 0);
  CheckDlgButton(1205, f.underline != 0);
  static const Tip kTips[] = {{1200, "フォントの種類を指定します"},
                              {1201, "フォントの大きさを指定します"},
                              {1202, "文字を太くします"},
                              {1204, "文字に取り消し線を引きます"},
                              {1203, "文字を斜体にします"},
                              {1205, "文字に下線を引きます"},
                              {1185, "外枠に線を引きます"},
                              {1012, "文字の色を指定します"},
                              {1014, "文字の背景色を指定します"},
                              {1016, "文字に背景色をつけます"},
                              {1017, "横書きにします"},
                              {1018, "縦書きにします"},
                              {1002, "文字を入力してください"},
                              {1073, "入力された文字をすべて削除します"}};
  SetUpTips(m_tips, this, kTips, sizeof kTips / sizeof *kTips);
  ApplyOkRule();
  return TRUE;
}

void CCaptionInput::ApplyOkRule() {
  CString text;
  GetDlgItemText(1002, text);
  text.TrimLeft();
  CWnd* sheet = GetParent();
  if (CWnd* ok = sheet ? sheet->GetDlgItem(IDOK) : nullptr) ok->EnableWindow(!text.IsEmpty());
}

void CCaptionInput::OnTextChange() { ApplyOkRule(); }

void CCaptionInput::OnClear() {
  SetDlgItemText(1002, "");
  ApplyOkRule();
}

void CCaptionInput::RedrawSample() { InvalidateChild(this, 1076); }

void CCaptionInput::OnFaceChange() {
  int i = m_faces.GetCurSel();
  if (i == CB_ERR) return;
  CString face;
  m_faces.GetLBText(i, face);
  SetFace(m_pFormat, face);
  RedrawSample();
}

void CCaptionInput::OnSizeSelChange() {
  int i = m_sizes.GetCurSel();
  if (i == CB_ERR) return;
  CString s;
  m_sizes.GetLBText(i, s);
  int size = atoi(s);
  if (size >= 1 && size <= 65535) m_pFormat->size = (WORD)size;
  RedrawSample();
}

void CCaptionInput::OnSizeEditChange() {
  CString s;
  m_sizes.GetWindowText(s);
  long size = strtol(s, nullptr, 10);
  if (size <= 0) {
    size = 1;
    m_sizes.SetWindowText("1");
  } else if (size > 65535) {
    size = 65535;
    m_sizes.SetWindowText("65535");
  }
  m_pFormat->size = (WORD)size;
  RedrawSample();
}

void CCaptionInput::ReadChecks() {
  m_pFormat->weight = IsDlgButtonChecked(1202) ? 700 : 400;
  m_pFormat->italic = IsDlgButtonChecked(1203) ? 1 : 0;
  m_pFormat->strikeOut = IsDlgButtonChecked(1204) ? 1 : 0;
  m_pFormat->underline = IsDlgButtonChecked(1205) ? 1 : 0;
  if (m_pSheet) m_pSheet->m_frame = IsDlgButtonChecked(1185) ? TRUE : FALSE;
}

void CCaptionInput::OnStyle() {
  ReadChecks();
  RedrawSample();
}

void CCaptionInput::SetDirection(BOOL bHorizontal) {
  m_pFormat->horizontal = bHorizontal ? 1 : 0;
  CWnd* main = AfxGetMainWnd();
  CDC* dc = main ? main->GetDC() : nullptr;
  CString name = bHorizontal ? MakeHorizontalFaceName(dc, m_pFormat->faceName)
                             : MakeVerticalFaceName(dc, m_pFormat->faceName);
  if (dc) main->ReleaseDC(dc);
  // A face without a form for the other direction stays as it is.
  int at = FindFacePrefix(m_faces, name);
  if (at != CB_ERR) {
    m_faces.SetCurSel(at);
    CString face;
    m_faces.GetLBText(at, face);
    SetFace(m_pFormat, face);
  }
  RedrawSample();
}

void CCaptionInput::OnHorizontal() { SetDirection(TRUE); }
void CCaptionInput::OnVertical() { SetDirection(FALSE); }

void CCaptionInput::OnBackground() {
  m_pFormat->background = m_pFormat->background ? 0 : 1;
  RedrawSample();
}

void CCaptionInput::OnTextColor() {
  if (!PickColor(this, m_pFormat->textColor)) return;
  InvalidateChild(this, 1020);
  RedrawSample();
}

void CCaptionInput::OnBackColor() {
  if (!PickColor(this, m_pFormat->backColor)) return;
  InvalidateChild(this, 1024);
  RedrawSample();
}

void CCaptionInput::OnPaint() {
  CPaintDC dc(this);
  PaintSwatch(&dc, this, 1020, m_pFormat->textColor);
  PaintSwatch(&dc, this, 1024, m_pFormat->backColor);
  PaintSample(&dc, this, 1076, *m_pFormat, m_pFormat->size);
}

BOOL CCaptionInput::OnKillActive() {
  ReadChecks();
  return CCaptionPageBase::OnKillActive();
}

void CCaptionInput::OnOK() {
  ReadChecks();
  if (m_pText) GetDlgItemText(1002, *m_pText);
  CCaptionPageBase::OnOK();
}

// ------------------------------------------------------------ shadow panel

BEGIN_MESSAGE_MAP(CShadowSettingDlg, CDialog)
  ON_EN_CHANGE(1001, OnAngleChange)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(1051, OnColor)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CShadowSettingDlg::AngleFromPoint(CPoint pt, CSize control) {
  double cx = control.cx / 2, cy = control.cy / 2;
  int a = (int)(atan2(-(pt.y - cy), pt.x - cx) * 180.0 / 3.14159265358979323846);
  a %= 360;
  if (a <= -180) a += 360;
  if (a > 180) a -= 360;
  return a;
}

BOOL CShadowSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CAPTIONFORMAT& f = *m_pFormat;
  if (f.shadowDistance == 0) f.shadowDistance = 1;
  if (f.shadowDistance > 30) f.shadowDistance = 30;
  m_distance.SubclassDlgItem(1041, this);
  m_distance.SetRange(1, 30);
  m_distance.SetPos(f.shadowDistance);
  m_spin.SubclassDlgItem(1055, this);
  m_spin.SetBuddy(GetDlgItem(1001));
  m_spin.SetRange32(-32768, 32767);
  int shown = f.shadowAngle % 360;
  if (shown <= -180) shown += 360;
  if (shown > 180) shown -= 360;
  m_ready = FALSE;
  SetDlgItemInt(1001, (UINT)shown, TRUE);
  // From here on the edit writes the angle, the first time at once.
  m_ready = TRUE;
  OnAngleChange();
  static const Tip kTips[] = {{1001, "影の表示される角度を指定します"},
                              {1041, "文字本体と影との距離を指定します"},
                              {1051, "影の色を指定します"}};
  SetUpTips(m_tips, this, kTips, sizeof kTips / sizeof *kTips);
  return TRUE;
}

BOOL CShadowSettingDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

CRect CShadowSettingDlg::ControlRect(UINT id) { return ChildRect(this, id); }

void CShadowSettingDlg::OnAngleChange() {
  if (!m_ready || !m_pFormat) return;
  CString s;
  GetDlgItemText(1001, s);
  long n = strtol(s, nullptr, 10);
  if (n > 360) {
    n = 360;
    m_ready = FALSE;
    SetDlgItemText(1001, "360");
    m_ready = TRUE;
  } else if (n < -360) {
    n = -360;
    m_ready = FALSE;
    SetDlgItemText(1001, "-360");
    m_ready = TRUE;
  }
  int a = (int)(n % 360);
  if (a < 0) a += 360;
  m_pFormat->shadowAngle = a;
  InvalidateChild(this, 1027);
  if (CCaptionShadow* page = dynamic_cast<CCaptionShadow*>(m_pSamplePage)) page->RedrawSample();
}

void CShadowSettingDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CDialog::OnHScroll(code, pos, bar);
  if (!m_pFormat || !m_distance.GetSafeHwnd()) return;
  m_pFormat->shadowDistance = (WORD)m_distance.GetPos();
  if (CCaptionShadow* page = dynamic_cast<CCaptionShadow*>(m_pSamplePage)) page->RedrawSample();
}

void CShadowSettingDlg::OnColor() {
  if (!PickColor(this, m_pFormat->shadowColor)) return;
  InvalidateChild(this, 1053);
  if (CCaptionShadow* page = dynamic_cast<CCaptionShadow*>(m_pSamplePage)) page->RedrawSample();
}

void CShadowSettingDlg::DrawAngle(CDC* pDC) {
  CRect r = ControlRect(1027);
  if (r.IsRectEmpty()) return;
  int w = r.Width(), h = r.Height();
  CPen circlePen(PS_SOLID, 2, RGB(0, 0, 0));
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  CPen* oldPen = pDC->SelectObject(&circlePen);
  CBrush* oldBrush = pDC->SelectObject(&face);
  pDC->Ellipse(r.left + 2, r.top + 2, r.left + w - 3, r.top + h - 3);
  int cx = w / 2, cy = h / 2;
  CBrush black(RGB(0, 0, 0));
  CPen thin(PS_SOLID, 1, RGB(0, 0, 0));
  pDC->SelectObject(&thin);
  pDC->SelectObject(&black);
  pDC->Ellipse(r.left + cx - 2, r.top + cy - 2, r.left + cx + 2, r.top + cy + 2);
  double a = m_pFormat->shadowAngle * 3.14159265358979323846 / 180.0;
  pDC->MoveTo(r.left + cx, r.top + cy);
  pDC->LineTo(r.left + cx + (int)(cos(a) * (cx - 3)), r.top + cy - (int)(sin(a) * (cy - 3)));
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
}

void CShadowSettingDlg::OnPaint() {
  CPaintDC dc(this);
  PaintSwatch(&dc, this, 1053, m_pFormat->shadowColor);
  DrawAngle(&dc);
}

void CShadowSettingDlg::TrackAngle(CPoint pt) {
  CRect r = ControlRect(1027);
  int a = AngleFromPoint(CPoint(pt.x - r.left, pt.y - r.top), r.Size());
  SetDlgItemInt(1001, (UINT)a, TRUE);
  // The edit's change stores the angle; without a notification, store here.
  OnAngleChange();
}

void CShadowSettingDlg::OnLButtonDown(UINT flags, CPoint pt) {
  if (ControlRect(1027).PtInRect(pt)) {
    m_dragging = TRUE;
    SetCapture();
    TrackAngle(pt);
  }
  CDialog::OnLButtonDown(flags, pt);
}

void CShadowSettingDlg::OnMouseMove(UINT flags, CPoint pt) {
  if (m_dragging && flags == MK_LBUTTON) TrackAngle(pt);
  CDialog::OnMouseMove(flags, pt);
}

void CShadowSettingDlg::OnLButtonUp(UINT flags, CPoint pt) {
  if (m_dragging) {
    m_dragging = FALSE;
    ReleaseCapture();
  }
  CDialog::OnLButtonUp(flags, pt);
}

// -------------------------------------------------------------- edge panel

BEGIN_MESSAGE_MAP(CEdgeSettingDlg, CDialog)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(1046, OnColor)
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CEdgeSettingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CAPTIONFORMAT& f = *m_pFormat;
  if (f.outlineWidth == 0) f.outlineWidth = 1;
  if (f.outlineWidth > 7) f.outlineWidth = 7;
  m_width.SubclassDlgItem(1043, this);
  m_width.SetRange(1, 7);
  m_width.SetPos(f.outlineWidth);
  static const Tip kTips[] = {{1043, "縁の太さを指定します"}, {1046, "縁の色を指定します"}};
  SetUpTips(m_tips, this, kTips, sizeof kTips / sizeof *kTips);
  return TRUE;
}

BOOL CEdgeSettingDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CEdgeSettingDlg::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CDialog::OnHScroll(code, pos, bar);
  if (!m_pFormat || !m_width.GetSafeHwnd()) return;
  m_pFormat->outlineWidth = (WORD)m_width.GetPos();
  if (CCaptionShadow* page = dynamic_cast<CCaptionShadow*>(m_pSamplePage)) page->RedrawSample();
}

void CEdgeSettingDlg::OnColor() {
  if (!PickColor(this, m_pFormat->outlineColor)) return;
  InvalidateChild(this, 1048);
  if (CCaptionShadow* page = dynamic_cast<CCaptionShadow*>(m_pSamplePage)) page->RedrawSample();
}

void CEdgeSettingDlg::OnPaint() {
  CPaintDC dc(this);
  PaintSwatch(&dc, this, 1048, m_pFormat->outlineColor);
}

// ------------------------------------------------------------- shadow page

BEGIN_MESSAGE_MAP(CCaptionShadow, CCaptionPageBase)
  ON_BN_CLICKED(1023, OnNone)
  ON_BN_CLICKED(1027, OnShadow)
  ON_BN_CLICKED(1030, OnEdge)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CString CCaptionShadow::Description() const { return "影付き文字、袋文字に関する設定を行います。"; }

BOOL CCaptionShadow::OnInitDialog() {
  CCaptionPageBase::OnInitDialog();
  static const Tip kTips[] = {
      {1023, "文字の装飾なし"}, {1027, "文字に影をつけます"}, {1030, "文字を袋文字にします"}};
  SetUpTips(m_tips, this, kTips, sizeof kTips / sizeof *kTips);
  return TRUE;
}

BOOL CCaptionShadow::OnSetActive() {
  BOOL ok = CCaptionPageBase::OnSetActive();
  if (m_shadow.GetSafeHwnd()) return ok;
  // The panels are made when the page is first shown, both at the same
  // place, dialog units (0, 85).
  CRect at(0, 85, 0, 0);
  MapDialogRect(&at);
  m_shadow.m_pFormat = m_edge.m_pFormat = m_pFormat;
  m_shadow.m_pSamplePage = m_edge.m_pSamplePage = this;
  for (CDialog* panel : {(CDialog*)&m_shadow, (CDialog*)&m_edge}) {
    panel->Create(panel == &m_shadow ? (UINT)CShadowSettingDlg::IDD : (UINT)CEdgeSettingDlg::IDD, this);
    panel->SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    panel->ShowWindow(SW_HIDE);
  }
  int d = m_pFormat->decoration;
  CheckRadioButton(1023, 1030, d == 1 ? 1027 : d == 2 ? 1030 : 1023);
  ShowPanel(d);
  return ok;
}

void CCaptionShadow::ShowPanel(int decoration) {
  if (m_shadow.GetSafeHwnd()) m_shadow.ShowWindow(decoration == 1 ? SW_SHOW : SW_HIDE);
  if (m_edge.GetSafeHwnd()) m_edge.ShowWindow(decoration == 2 ? SW_SHOW : SW_HIDE);
}

void CCaptionShadow::OnNone() {
  m_pFormat->decoration = 0;
  ShowPanel(0);
  RedrawSample();
}

void CCaptionShadow::OnShadow() {
  m_pFormat->decoration = 1;
  ShowPanel(1);
  RedrawSample();
}

void CCaptionShadow::OnEdge() {
  m_pFormat->decoration = 2;
  ShowPanel(2);
  RedrawSample();
}

void CCaptionShadow::RedrawSample() { InvalidateChild(this, 1070); }

void CCaptionShadow::OnPaint() {
  CPaintDC dc(this);
  // Large enough that the shadow or the outline shows.
  PaintSample(&dc, this, 1070, *m_pFormat, 72);
}

// ------------------------------------------------------------- format page

BEGIN_MESSAGE_MAP(CCaptionFormat, CCaptionPageBase)
  ON_COMMAND_RANGE(1065, 1067, OnWrap)
  ON_COMMAND_RANGE(1056, 1060, OnAlign)
  ON_COMMAND_RANGE(1187, 1189, OnGap)
  ON_WM_HSCROLL()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CString CCaptionFormat::Description() const {
  return "文字の折り返し、行揃え、文字間、行間と配置間隔の設定を行います。\n"
         "※配置間隔とは、オブジェクト枠と描画される文字との間隔を表します。";
}

BOOL CCaptionFormat::OnInitDialog() {
  CCaptionPageBase::OnInitDialog();
  CAPTIONFORMAT& f = *m_pFormat;
  CheckRadioButton(1065, 1067, f.wordWrap ? 1065 : 1067);
  CheckRadioButton(1056, 1060, f.alignment == 1 ? 1058 : f.alignment == 2 ? 1060 : 1056);
  m_charSpacing.SubclassDlgItem(1080, this);
  m_lineSpacing.SubclassDlgItem(1082, this);
  m_charSpacing.SetRange(0, 10);
  m_lineSpacing.SetRange(0, 10);
  m_charSpacing.SetPos(f.charSpacing / 10);
  m_lineSpacing.SetPos(f.lineSpacing / 10);
  // Another gap than the three checks none.
  int gap = m_pSheet ? m_pSheet->m_gap : -1;
  for (int i = 0; i < 3; ++i) CheckDlgButton(1187 + i, gap == i);
  static const Tip kTips[] = {{1065, "枠のサイズに合わせて自動的に折り返します"},
                              {1067, "入力された通りに改行します"},
                              {1056, "文字を左(上)揃えにします"},
                              {1058, "文字を中央揃えにします"},
                              {1060, "文字を右(下)揃えにします"},
                              {1080, "文字間を調整します"},
                              {1082, "行間を調整します"},
                              {1187, "枠と文字の間隔を狭くします"},
                              {1188, "枠と文字の間隔をやや広めにします"},
                              {1189, "枠と文字の間隔を広くします"}};
  SetUpTips(m_tips, this, kTips, sizeof kTips / sizeof *kTips);
  return TRUE;
}

BOOL CCaptionFormat::OnSetActive() {
  BOOL ok = CCaptionPageBase::OnSetActive();
  BOOL horizontal = m_pFormat->horizontal != 0;
  SetDlgItemText(1056, horizontal ? "左揃え" : "上揃え");
  SetDlgItemText(1060, horizontal ? "右揃え" : "下揃え");
  if (m_tips.GetSafeHwnd()) {
    m_tips.UpdateTipText(horizontal ? "文字を左揃えにします" : "文字を上揃えにします", GetDlgItem(1056));
    m_tips.UpdateTipText("文字を中央揃えにします", GetDlgItem(1058));
    m_tips.UpdateTipText(horizontal ? "文字を右揃えにします" : "文字を下揃えにします", GetDlgItem(1060));
  }
  RedrawSample();
  return ok;
}

void CCaptionFormat::OnWrap(UINT id) {
  if (id == 1065) m_pFormat->wordWrap = 1;
  if (id == 1067) m_pFormat->wordWrap = 0;
  RedrawSample();
}

void CCaptionFormat::OnAlign(UINT id) {
  if (id == 1056) m_pFormat->alignment = 0;
  if (id == 1058) m_pFormat->alignment = 1;
  if (id == 1060) m_pFormat->alignment = 2;
  RedrawSample();
}

void CCaptionFormat::OnGap(UINT id) {
  if (m_pSheet) m_pSheet->m_gap = (int)(id - 1187);
}

void CCaptionFormat::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  CCaptionPageBase::OnHScroll(code, pos, bar);
  HWND h = bar ? bar->GetSafeHwnd() : nullptr;
  if (h && h == m_charSpacing.GetSafeHwnd()) m_pFormat->charSpacing = (WORD)(m_charSpacing.GetPos() * 10);
  if (h && h == m_lineSpacing.GetSafeHwnd()) m_pFormat->lineSpacing = (WORD)(m_lineSpacing.GetPos() * 10);
  RedrawSample();
}

void CCaptionFormat::RedrawSample() { InvalidateChild(this, 1085); }

void CCaptionFormat::OnPaint() {
  CPaintDC dc(this);
  DrawSpacingSample(&dc, ChildRect(this, 1085), *m_pFormat, SampleText(*m_pFormat), 36);
}

// ------------------------------------------------------------------- sheet

CCaptionProperty::CCaptionProperty(const char* caption, CWnd* pParent, UINT firstPage)
    : CPropertySheet(caption, pParent, firstPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  InitCaptionFormat(&m_format, 12);
  AddPage(&m_input);
  AddPage(&m_shadow);
  AddPage(&m_formatPage);
  for (CCaptionPageBase* p : {(CCaptionPageBase*)&m_input, (CCaptionPageBase*)&m_shadow,
                              (CCaptionPageBase*)&m_formatPage}) {
    p->m_pSheet = this;
    p->m_pFormat = &m_format;
    p->m_pHeader = &m_header;
  }
  m_input.m_pText = &m_text;
}

void CCaptionProperty::SetFormat(const CAPTIONFORMAT* pFormat) {
  if (pFormat) memcpy(&m_format, pFormat, sizeof m_format);
}

void CCaptionProperty::GetFormat(CAPTIONFORMAT* pFormat) const {
  if (pFormat) memcpy(pFormat, &m_format, sizeof m_format);
}

void CCaptionProperty::SetText(const char* text) {
  m_text = text ? text : "";
  m_input.m_pText = &m_text;
}

void CCaptionProperty::GetText(char* buffer) const {
  if (!buffer) return;
  // Cut at a character boundary, never inside a double-byte character.
  const char* t = m_text;
  int n = 0;
  while (n < m_text.GetLength()) {
    int len = CharLength(t, t + n);
    if (len <= 0 || n + len > (int)kCaptionTextMax) break;
    n += len;
  }
  memcpy(buffer, t, n);
  buffer[n] = 0;
}

BOOL CCaptionProperty::OnInitDialog() {
  BOOL result = CPropertySheet::OnInitDialog();
  m_header.SetTitleText("文字オブジェクト設定");
  m_header.SetDescText("文字に関する設定を行います。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(kIcon) : nullptr);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  SetActivePage(&m_input);
  // The input page applies the OK rule once the sheet's buttons exist.
  if (m_input.GetSafeHwnd()) {
    CString text;
    m_input.GetDlgItemText(1002, text);
    text.TrimLeft();
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!text.IsEmpty());
  }
  return result;
}
