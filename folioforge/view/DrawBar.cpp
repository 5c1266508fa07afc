#include "DrawBar.h"

#include "AlbumState.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {
const UINT kStyleIds[] = {1116, 1117, 1123, 1124, 1125, 1127};
const UINT kThicknessIds[] = {1118, 1119, 1120, 1121, 1122};
const double kWidths[] = {0.01, 0.02, 0.04, 0.07, 0.1};
const char kEnv[] = "Env";
const UINT kStyleIcons[2][6] = {{196, 185, 242, 177, 178, 183}, {196, 185, 242, 179, 180, 184}};
const UINT kThicknessIcons[] = {166, 171, 172, 173, 174};

// The bar's icons are loaded once and shared, so toggling the fill flag
// swaps pictures without loading them again.
HICON BarIcon(UINT icon) {
  static std::map<UINT, HICON> loaded;
  auto it = loaded.find(icon);
  if (it != loaded.end()) return it->second;
  HICON h = AfxGetApp() ? AfxGetApp()->LoadIcon(icon) : nullptr;
  if (h) loaded[icon] = h;
  return h;
}

void SetButtonIcon(CWnd* parent, UINT id, UINT icon) {
  if (CWnd* button = parent->GetDlgItem(id)) button->SendMessage(BM_SETIMAGE, IMAGE_ICON, (LPARAM)BarIcon(icon));
}

void SetUpHeader(CDialogHeader& h, CDialog* dlg, const char* desc) {
  CString title;
  dlg->GetWindowText(title);
  h.SetTitleText(title);
  h.SetDescText(desc);
  h.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(128) : nullptr);
  h.SetHeaderHeight(60);
  h.Init(dlg);
  h.MoveCtrls(dlg);
}

// The colour swatch is the parent's painting, inside the swatch control's
// place (the control itself only draws its sunken edge): painted in the
// parent's paint DC, and repainted there after a change.
void FillSwatch(CWnd* parent, UINT id, COLORREF color, CDC* pDC) {
  CWnd* swatch = parent->GetDlgItem(id);
  if (!swatch) return;
  CRect r;
  swatch->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  r.DeflateRect(1, 1);
  pDC->FillSolidRect(r, color);
}

void RepaintSwatch(CWnd* parent, UINT id) {
  CWnd* swatch = parent->GetDlgItem(id);
  if (!swatch) return;
  CRect r;
  swatch->GetWindowRect(&r);
  parent->ScreenToClient(&r);
  parent->InvalidateRect(&r, FALSE);
  swatch->Invalidate(FALSE);
}
}  // namespace

// ---------------------------------------------------------------- bar

IMPLEMENT_DYNCREATE(CDrawBar, CDialogBar)

BEGIN_MESSAGE_MAP(CDrawBar, CDialogBar)
  ON_COMMAND_RANGE(1116, 1117, OnStyle)
  ON_COMMAND_RANGE(1123, 1125, OnStyle)
  ON_COMMAND_RANGE(1127, 1127, OnStyle)
  ON_COMMAND_RANGE(1118, 1122, OnThickness)
  ON_UPDATE_COMMAND_UI_RANGE(1118, 1122, OnUpdateThickness)
  ON_COMMAND(1126, OnFill)
  ON_COMMAND(1213, OnColor)
  ON_CONTROL_RANGE(EN_CHANGE, 1209, 1210, OnCountChange)
  ON_WM_DESTROY()
  ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CDrawBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CCmdTarget::OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr)) return TRUE;
  return CDialogBar::OnCommand(wParam, lParam);
}

double CDrawBar::LineWidthOf(int t) { return kWidths[std::min(4, std::max(0, t))]; }

CDrawBar* CDrawBar::Find() {
  CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  return frame ? DYNAMIC_DOWNCAST(CDrawBar, frame->GetDlgItem(IDD)) : nullptr;
}

BOOL CDrawBar::CreateBar(CWnd* pParent, DWORD style) {
  if (!Create(pParent, IDD, style, IDD)) return FALSE;
  for (int i = 0; i < 5; ++i) SetButtonIcon(this, kThicknessIds[i], kThicknessIcons[i]);
  ShowStyleIcons();
  SetStyle(0);
  CheckDlgButton(1118, BST_CHECKED);
  for (UINT spin : {1211u, 1212u})
    if (CWnd* w = GetDlgItem(spin)) w->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(16, 1));
  SetDlgItemInt(1209, 1, TRUE);
  SetDlgItemInt(1210, 1, TRUE);
  // The position of the last run.
  CRect r;
  GetWindowRect(&r);
  CString def;
  def.Format("%d,%d", r.left, r.top);
  CString pos = AfxGetApp() ? AfxGetApp()->GetProfileString(kEnv, "DrawToolPos", def) : def;
  int x = r.left, y = r.top;
  if (sscanf(pos, "%d,%d", &x, &y) == 2) SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  return TRUE;
}

void CDrawBar::SetStyle(int style) {
  m_style = std::min(5, std::max(0, style));
  for (int i = 0; i < 6; ++i) CheckDlgButton(kStyleIds[i], i == m_style ? BST_CHECKED : BST_UNCHECKED);
}

void CDrawBar::OnStyle(UINT id) {
  for (int i = 0; i < 6; ++i)
    if (kStyleIds[i] == id) SetStyle(i);
}

void CDrawBar::OnThickness(UINT id) {
  for (int i = 0; i < 5; ++i)
    if (kThicknessIds[i] == id) m_thickness = i;
}

void CDrawBar::OnUpdateThickness(CCmdUI* pCmdUI) { pCmdUI->Enable(m_style != 0); }

void CDrawBar::SetFill(BOOL fill) {
  m_fill = fill ? 1 : 0;
  CheckDlgButton(1126, m_fill ? BST_CHECKED : BST_UNCHECKED);
  ShowStyleIcons();
}

void CDrawBar::ShowStyleIcons() {
  for (int i = 0; i < 6; ++i) SetButtonIcon(this, kStyleIds[i], kStyleIcons[m_fill ? 1 : 0][i]);
}

void CDrawBar::OnFill() { SetFill(!m_fill); }

void CDrawBar::OnColor() {
  CColorDialog dlg(m_color, CC_FULLOPEN, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_color = dlg.GetColor();
  RepaintSwatch(this, 1214);
}

int CDrawBar::ClampCount(UINT id) {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(id, &ok, TRUE);
  if (!ok) v = 1;
  return std::min(16, std::max(1, v));
}

void CDrawBar::OnCountChange(UINT id) {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(id, &ok, TRUE);
  if (!ok) return;
  int c = std::min(16, std::max(1, v));
  if (c != v) SetDlgItemInt(id, c, TRUE);
}

int CDrawBar::GetRows() { return ClampCount(1209); }
int CDrawBar::GetColumns() { return ClampCount(1210); }

void CDrawBar::OnDestroy() {
  if (!IsIconic() && AfxGetApp()) {
    CRect r;
    GetWindowRect(&r);
    CString pos;
    pos.Format("%d,%d", r.left, r.top);
    AfxGetApp()->WriteProfileString(kEnv, "DrawToolPos", pos);
  }
  CDialogBar::OnDestroy();
}

void CDrawBar::OnPaint() {
  CPaintDC dc(this);
  FillSwatch(this, 1214, m_color, &dc);
}

// ---------------------------------------------------------------- frame shape

BEGIN_MESSAGE_MAP(CFrameShapeDlg, CDialog)
  ON_COMMAND_RANGE(1019, 1037, OnShape)
END_MESSAGE_MAP()

namespace {
const UINT kShapeIds[] = {1019, 1022, 1026, 1037};
const UINT kBorderIds[] = {1029, 1032, 1033, 1035};
}  // namespace

BOOL CFrameShapeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetUpHeader(m_header, this, "画像オブジェクトの枠に関する設定を行います。");
  CheckDlgButton(kShapeIds[std::min(3, std::max(0, m_shape))], BST_CHECKED);
  CheckDlgButton(kBorderIds[std::min(3, std::max(0, m_border))], BST_CHECKED);
  return TRUE;
}

void CFrameShapeDlg::OnShape(UINT id) {
  for (int i = 0; i < 4; ++i) {
    if (kShapeIds[i] == id) m_shape = i;
    if (kBorderIds[i] == id) m_border = i;
  }
}

void CFrameShapeDlg::OnBorder(UINT id) { OnShape(id); }

// ---------------------------------------------------------------- grid

BEGIN_MESSAGE_MAP(CGridDlg, CDialog)
  ON_WM_HSCROLL()
  ON_BN_CLICKED(3, OnColor)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CGridDlg::ShowInterval() {
  CString s;
  s.Format("%2dmm", m_interval);
  SetDlgItemText(1134, s);
}

BOOL CGridDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_interval = std::min(10, std::max(1, m_interval));
  ShowInterval();
  if (CWnd* tb = GetDlgItem(1131)) {
    tb->SendMessage(TBM_SETRANGE, TRUE, MAKELPARAM(1, 10));
    tb->SendMessage(TBM_SETPOS, TRUE, m_interval);
  }
  SetUpHeader(m_header, this, "オブジェクトを正確な位置に配置するためのグリッドに関する設定を行います。");
  return TRUE;
}

void CGridDlg::OnHScroll(UINT code, UINT pos, CScrollBar* pBar) {
  switch (code) {
    case TB_LINEDOWN:
    case TB_PAGEDOWN: m_interval = std::min(10, m_interval + 1); break;
    case TB_BOTTOM: m_interval = 10; break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: m_interval = (int)pos; break;
    case TB_LINEUP:
    case TB_PAGEUP: m_interval = std::max(1, m_interval - 1); break;
    case TB_TOP: m_interval = 1; break;
  }
  ShowInterval();
}

void CGridDlg::OnColor() {
  CColorDialog dlg(m_color, CC_FULLOPEN, this);
  dlg.m_cc.lpCustColors = GetAlbumState().customColors;
  if (dlg.DoModal() != IDOK) return;
  m_color = dlg.GetColor();
  RepaintSwatch(this, 1109);
}

void CGridDlg::OnPaint() {
  CPaintDC dc(this);
  FillSwatch(this, 1109, m_color, &dc);
}

void CGridDlg::OnOK() {
  CString s;
  GetDlgItemText(1134, s);
  m_interval = std::min(10, std::max(1, atoi(s)));
  CDialog::OnOK();
}
