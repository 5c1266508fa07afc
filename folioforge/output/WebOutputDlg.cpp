#include "WebOutputDlg.h"

#include "AlbumHelpers.h"

#include <algorithm>

#include "JpegOutputDlg.h"
#include "PageImage.h"
#include "TemplateFile.h"
#include <afxdlgs.h>

namespace {

const char kEnv[] = "Env";
const UINT kQualityIds[] = {1068, 1071, 1074, 1077};

}  // namespace

CString FolderOfPath(const CString& path) {
  const unsigned char* s = (const unsigned char*)(LPCSTR)path;
  int last = -1;
  for (int i = 0; s[i]; ++i) {
    if (((s[i] >= 0x81 && s[i] <= 0x9F) || (s[i] >= 0xE0 && s[i] <= 0xFC)) && s[i + 1]) {
      ++i;
      continue;
    }
    if (s[i] == '\\' || s[i] == '/') last = i;
  }
  return path.Left(last + 1);
}

BEGIN_MESSAGE_MAP(CWebOutputDlg, CDialog)
  ON_BN_CLICKED(3, OnBrowse)
  ON_BN_CLICKED(1068, OnQualityLow)
  ON_BN_CLICKED(1071, OnQualityStandard)
  ON_BN_CLICKED(1074, OnQualityHigh)
  ON_BN_CLICKED(1077, OnQualityHighest)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CWebOutputDlg::CWebOutputDlg(CWnd* pParent, int pageCount, const CString& caption, const CString& albumName)
    : CDialog(IDD, pParent), m_caption(caption), m_albumName(albumName), m_last(pageCount), m_pageCount(pageCount) {}

void CWebOutputDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, 1283, m_open);
}

void CWebOutputDlg::ExchangeSettings(BOOL bLoad) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  if (bLoad) {
    CString folder = app->GetProfileString(kEnv, "WebOutPath", DefaultOutputFolder());
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/") folder += "\\";
    m_path = folder + OutputBaseName(m_albumName) + ".htm";
    m_quality = std::min(3, std::max(0, (int)app->GetProfileInt(kEnv, "WebOutQuality", 1)));
    m_resolution = std::min(300, std::max(48, (int)app->GetProfileInt(kEnv, "WebOutResl", 48)));
    m_open = app->GetProfileInt(kEnv, "WebOutOpen", 1) != 0;
    if (m_hWnd) UpdateData(FALSE);
  } else {
    if (m_hWnd) UpdateData(TRUE);
    app->WriteProfileString(kEnv, "WebOutPath", FolderOfPath(m_path));
    app->WriteProfileInt(kEnv, "WebOutQuality", m_quality);
    app->WriteProfileInt(kEnv, "WebOutResl", m_resolution);
    app->WriteProfileInt(kEnv, "WebOutOpen", m_open ? 1 : 0);
  }
}

BOOL CWebOutputDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* label = GetDlgItem(1005)) {
    m_tips.Create(this);
    m_tips.AddTool(label, "");
    m_tips.Activate(TRUE);
  }
  ExchangeSettings(TRUE);
  UpdatePathText();
  CheckRadioButton(1068, 1077, kQualityIds[m_quality]);
  UpdateSizeText();
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1131)) {
    t->SetRange(48, 300, TRUE);
    t->SetPos(m_resolution);
    t->SetPageSize(1);
  }
  SetDlgItemInt(1136, m_first, TRUE);
  SetDlgItemInt(1137, m_last, TRUE);
  for (UINT id : {1138u, 1139u})
    if (CSpinButtonCtrl* s = (CSpinButtonCtrl*)GetDlgItem(id)) s->SetRange32(1, m_pageCount);
  SetWindowText(m_caption);
  m_header.SetTitleText(m_caption);
  m_header.SetDescText(
      "選択ページのイメージをWebページとして出力します。\n指定されたファイル名のHTMLファイルとページイメージ等が\n"
      "収められたフォルダを作成します。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(312) : nullptr);
  m_header.SetHeaderHeight(70);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CWebOutputDlg::UpdateSizeText() {
  CString dpi, size;
  dpi.Format("%3d dpi", m_resolution);
  CSize px = PageImageSize(m_resolution);
  size.Format("出力サイズ : %4d × %4d ドット", (int)px.cx, (int)px.cy);
  SetDlgItemText(1134, dpi);
  SetDlgItemText(1135, size);
}

void CWebOutputDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CWnd* bar = (CWnd*)pScrollBar;
  if (bar && bar->GetDlgCtrlID() == 1131 && nSBCode <= 7) {
    switch (nSBCode) {
      case SB_LINEDOWN: case SB_PAGEDOWN: m_resolution = std::min(300, m_resolution + 1); break;
      case SB_BOTTOM: m_resolution = 300; break;
      case SB_THUMBPOSITION: case SB_THUMBTRACK: m_resolution = (int)nPos; break;
      case SB_LINEUP: case SB_PAGEUP: m_resolution = std::max(48, m_resolution - 1); break;
      case SB_TOP: m_resolution = 48; break;
    }
    m_resolution = std::min(300, std::max(48, m_resolution));
    UpdateSizeText();
  }
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CWebOutputDlg::OnBrowse() {
  CFileDialog dlg(FALSE, ".htm", m_path, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                  "Webページ (*.htm;*.html)|*.htm; *.html|すべてのファイル (*.*)|*.*||", this);
  if (dlg.DoModal() != IDOK) return;
  m_path = dlg.GetPathName();
  UpdatePathText();
  UpdateData(FALSE);
}

void CWebOutputDlg::OnOK() {
  UpdateData(TRUE);
  if (!CreateFolderPath(FolderOfPath(m_path))) {
    return;
  }
  if (!CheckPageRange(this, 1, m_pageCount, m_first, m_last, 1136, 1137)) return;
  ExchangeSettings(FALSE);
  CDialog::OnOK();
}

void CWebOutputDlg::UpdatePathText() {
  CWnd* label = GetDlgItem(1005);
  if (!label) return;
  CRect r;
  label->GetClientRect(&r);
  CClientDC dc(label);
  CFont* old = dc.SelectObject(label->GetFont());
  CString shown = CompactPath(m_path, r.Width(), [&dc](const CString& t) { return (int)dc.GetTextExtent(t).cx; });
  if (old) dc.SelectObject(old);
  label->SetWindowText(shown);
  if (m_tips.GetSafeHwnd()) m_tips.UpdateTipText(m_path, label);
}

BOOL CWebOutputDlg::PreTranslateMessage(MSG* pMsg) {
  if (m_tips.GetSafeHwnd()) m_tips.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}
