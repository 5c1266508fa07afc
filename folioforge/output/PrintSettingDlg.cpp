#include "PrintSettingDlg.h"

#include <afxdlgs.h>

#include <algorithm>
#include <cstring>

#include "AlbumState.h"

namespace {
struct FlagBox {
  UINT id;
  DWORD flag;
};
// Check boxes that toggle their bit.
const FlagBox kToggles[] = {{1131, PSI_CONSTRUCTION}, {1132, PSI_ALBUM_NAME}, {1129, PSI_PAGE_NUMBER},
                            {1127, PSI_DATE},         {1128, PSI_TIME},       {1197, PSI_CARD_FRAMES}};
}  // namespace

BEGIN_MESSAGE_MAP(CPrintSettingDlg, CDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CPrintSettingDlg::CPrintSettingDlg(CWnd* parent, CDC* image, const CRect& imageRect, PRINTSETUPINFO* info,
                                   double resolution, double paperWidthIn, double paperHeightIn)
    : CDialog(IDD, parent),
      m_image(image),
      m_imageRect(imageRect),
      m_info(info),
      m_saved(*info),
      m_resolution(resolution),
      m_paperW(paperWidthIn),
      m_paperH(paperHeightIn) {
}

CPrintSettingDlg::~CPrintSettingDlg() {}

BOOL CPrintSettingDlg::OnInitDialog() {
  m_filling = TRUE;
  CDialog::OnInitDialog();
  *m_info = m_saved;
  m_frame.SubclassDlgItem(1190, this);
  m_frame.m_paint = [this](CDC* dc) { PaintPreview(dc); };
  CString caption;
  GetWindowText(caption);
  m_header.SetTitleText(caption);
  m_header.SetDescText("印刷位置、綴じ代、ヘッダ/フッタ等の設定を行います。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(337) : nullptr);
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);

  DWORD f = m_info->flags;
  for (const FlagBox& b : kToggles) CheckDlgButton(b.id, (f & b.flag) ? 1 : 0);
  CheckDlgButton(1198, (f & PSI_SKIP_FIRST_PAGE) ? 1 : 0);
  CheckDlgButton(1253, (f & PSI_SMOOTHING) ? 1 : 0);
  CheckDlgButton(1263, (f & PSI_SWAP_ON_EVEN) ? 1 : 0);
  CheckDlgButton(1266, (f & PSI_BINDING_RIGHT) ? 0 : 1);
  CheckDlgButton(1080, (f & PSI_BINDING_RIGHT) ? 1 : 0);
  SetDlgItemInt(1264, m_info->offsetY, TRUE);
  SetDlgItemInt(1265, m_info->offsetX, TRUE);
  SetDlgItemInt(1112, m_info->bindingWidth, TRUE);
  SetDlgItemInt(1178, m_startNumber, TRUE);
  struct Spin {
    UINT id;
    int lo, hi;
  } spins[] = {{1114, -50, 50}, {1115, -50, 50}, {1116, 0, 50}, {1179, 1, 32767}};
  for (const Spin& s : spins)
    if (CSpinButtonCtrl* spin = (CSpinButtonCtrl*)GetDlgItem(s.id)) spin->SetRange32(s.lo, s.hi);

  // The installed outline faces with the record's selected; a face the
  // machine lacks stays listed, so that the record keeps it.
  m_faces.SubclassDlgItem(1200, this);
  m_sizes.SubclassDlgItem(1201, this);
  char face[33] = {0};
  std::memcpy(face, m_info->font.faceName, 32);
  m_faces.FillFonts(DEFAULT_CHARSET, TRUE);
  if (*face && m_faces.FindStringExact(-1, face) == CB_ERR) m_faces.AddString(face);
  m_faces.SelectFaceName(face);
  m_sizes.FillSizes(nullptr, face);
  CString size;
  size.Format("%d", m_info->font.size);
  int at = m_sizes.FindStringExact(-1, size);
  if (at >= 0)
    m_sizes.SetCurSel(at);
  else
    m_sizes.SetWindowText(size);

  m_tips.Create(this);
  struct Tip {
    UINT id;
    const char* text;
  } tips[] = {
      {1263, "両面印刷時などで綴じ代位置を１ページ毎に入れ替えたい場合にチェックします"},
      {1198, "表紙を作成した場合など、１ページ目にヘッダやフッタを印刷したくない場合にチェックします"},
      {1253, "解像度の低い画像がある場合にチェックを付けてください\n印刷の質が向上する場合があります\n※通常、チェックする必要はありません"},
      {1197, "カードの境界に線を引いて印刷します"},
      {1200, "ヘッダ、フッタ用フォントの種類を指定します"},
      {1201, "ヘッダ、フッタ用フォントの大きさを指定します"},
      {5, "文字の色を指定します"},
  };
  for (const Tip& t : tips)
    if (CWnd* w = GetDlgItem(t.id)) m_tips.AddTool(w, t.text);
  m_tips.SetMaxTipWidth(600);
  m_tips.SetDelayTime(10000);
  m_tips.Activate(TRUE);
  m_filling = FALSE;
  return TRUE;
}

BOOL CPrintSettingDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

void CPrintSettingDlg::ReadEdit(UINT id, int lo, int hi, int& value) {
  BOOL ok = FALSE;
  int v = (int)GetDlgItemInt(id, &ok, TRUE);
  if (!ok) return;
  value = std::min(hi, std::max(lo, v));
}

BOOL CPrintSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (!m_filling) {
    DWORD& f = m_info->flags;
    if (code == BN_CLICKED) {
      for (const FlagBox& b : kToggles)
        if (b.id == id) f ^= b.flag;
      switch (id) {
        case 1198: {
          f ^= PSI_SKIP_FIRST_PAGE;
          BOOL ok = FALSE;
          int n = (int)GetDlgItemInt(1178, &ok, TRUE);
          if (!ok) n = m_startNumber;
          m_startNumber = StartNumberAfterFirstPageSwitch(n, (f & PSI_SKIP_FIRST_PAGE) != 0);
          SetDlgItemInt(1178, m_startNumber, TRUE);
          break;
        }
        case 1253:
          f = IsDlgButtonChecked(1253) ? (f | PSI_SMOOTHING) : (f & ~PSI_SMOOTHING);
          break;
        case 1263:
          f = IsDlgButtonChecked(1263) ? (f | PSI_SWAP_ON_EVEN) : (f & ~PSI_SWAP_ON_EVEN);
          break;
        case 1266:
          f &= ~PSI_BINDING_RIGHT;
          CheckDlgButton(1080, 0);
          DrawPreview();
          break;
        case 1080:
          f |= PSI_BINDING_RIGHT;
          CheckDlgButton(1266, 0);
          DrawPreview();
          break;
        case 5: {
          CColorDialog dlg(m_info->textColor, CC_RGBINIT, this);
          dlg.m_cc.lpCustColors = GetAlbumState().customColors;
          if (dlg.DoModal() == IDOK) {
            m_info->textColor = dlg.GetColor();
            if (CWnd* swatch = GetDlgItem(1109)) swatch->Invalidate();
            Invalidate(FALSE);
          }
          break;
        }
      }
    } else if (code == EN_CHANGE) {
      switch (id) {
        case 1264: ReadEdit(id, -50, 50, m_info->offsetY); DrawPreview(); break;
        case 1265: ReadEdit(id, -50, 50, m_info->offsetX); DrawPreview(); break;
        case 1112: ReadEdit(id, 0, 50, m_info->bindingWidth); DrawPreview(); break;
      }
    } else if (code == CBN_SELCHANGE && id == 1200) {
      CString face;
      int sel = m_faces.GetCurSel();
      if (sel >= 0) m_faces.GetLBText(sel, face);
      std::memset(m_info->font.faceName, 0, sizeof m_info->font.faceName);
      lstrcpyn(m_info->font.faceName, face, sizeof m_info->font.faceName);
    } else if ((code == CBN_SELCHANGE || code == CBN_EDITCHANGE) && id == 1201) {
      CString text;
      int sel = m_sizes.GetCurSel();
      if (code == CBN_SELCHANGE && sel >= 0)
        m_sizes.GetLBText(sel, text);
      else
        m_sizes.GetWindowText(text);
      long v = atol(text);
      if (code == CBN_EDITCHANGE && (v <= 0 || v > 65535)) {
        v = v <= 0 ? 1 : 65535;
        CString fixed;
        fixed.Format("%ld", v);
        m_sizes.SetWindowText(fixed);
      }
      if (v > 0) m_info->font.size = (WORD)v;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CPrintSettingDlg::ComputePreview(const CRect& frame, CRect& paper, CRect& image) const {
  double dpi = m_paperW >= m_paperH ? (frame.Width() - 8) / m_paperW : (frame.Height() - 8) / m_paperH;
  int pw = (int)(m_paperW * dpi), ph = (int)(m_paperH * dpi);
  paper.SetRect(0, 0, pw, ph);
  paper.OffsetRect(frame.left + (frame.Width() - pw) / 2, frame.top + (frame.Height() - ph) / 2);
  double binding = m_info->bindingWidth / 25.4;
  int iw = (int)((m_paperW - binding) * dpi);
  int ih = m_paperW > 0 ? (int)(iw * m_paperH / m_paperW) : 0;
  image.SetRect(0, 0, iw, ih);
  image.OffsetRect(paper.left, paper.top + (ph - ih) / 2);
  if (!(m_info->flags & PSI_BINDING_RIGHT)) image.OffsetRect((int)(binding * dpi), 0);
  image.OffsetRect((int)(m_info->offsetX / 25.4 * dpi), (int)(m_info->offsetY / 25.4 * dpi));
}

void CPrintSettingDlg::DrawPreview() {
  CWnd* frame = GetDlgItem(1190);
  if (!frame) return;
  frame->Invalidate(FALSE);
  frame->UpdateWindow();
}

void CPrintSettingDlg::PaintPreview(CDC* pDC) {
  CWnd* frame = GetDlgItem(1190);
  if (!frame || m_paperW <= 0 || m_paperH <= 0) return;
  CRect client;
  frame->GetClientRect(&client);
  ComputePreview(client, m_previewPaper, m_previewImage);
  CDC& dc = *pDC;
  dc.FillRect(client, CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH)));
  dc.FillSolidRect(m_previewPaper, RGB(255, 255, 255));
  int saved = dc.SaveDC();
  dc.IntersectClipRect(m_previewPaper);
  if (m_image && m_image->GetSafeHdc()) {
    BOOL half = GetAlbumState().halftone;
    dc.SetStretchBltMode(half ? HALFTONE : COLORONCOLOR);
    if (half) SetBrushOrgEx(dc.m_hDC, 0, 0, nullptr);
    dc.StretchBlt(m_previewImage.left, m_previewImage.top, m_previewImage.Width(), m_previewImage.Height(), m_image,
                  m_imageRect.left, m_imageRect.top, m_imageRect.Width(), m_imageRect.Height(), SRCCOPY);
  }
  dc.DrawFocusRect(m_previewImage);
  dc.RestoreDC(saved);
}

void CPrintSettingDlg::OnPaint() {
  CPaintDC dc(this);
  if (CWnd* swatch = GetDlgItem(1109)) {
    CRect r;
    swatch->GetWindowRect(&r);
    ScreenToClient(&r);
    r.DeflateRect(1, 1);
    dc.FillSolidRect(r, m_info->textColor);
  }
  // The preview frame paints itself (PaintPreview).
}

void CPrintSettingDlg::OnOK() {
  BOOL ok = FALSE;
  int n = (int)GetDlgItemInt(1178, &ok, TRUE);
  if (!ok || n < 1 || n > 32767) {
    CString msg;
    msg.Format("ページ開始番号は%dから%dの数値を指定してください。", 1, 32767);
    AfxMessageBox(msg, MB_OK);
    return;
  }
  m_startNumber = n;
  CDialog::OnOK();
}

void CPrintSettingDlg::OnCancel() {
  *m_info = m_saved;
  CDialog::OnCancel();
}
