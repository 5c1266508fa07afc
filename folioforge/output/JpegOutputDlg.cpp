#include "JpegOutputDlg.h"

#include <algorithm>

#include "AlbumState.h"
#include "PageImage.h"
#include "PathFunc.h"
#include "shlobj.h"
#include "TemplateFile.h"
#include "win/codepage.h"
#include "win/pathmap.h"

namespace {

const char kEnv[] = "Env";
const UINT kQualityIds[] = {1068, 1071, 1074, 1077};

CString WithBackslash(CString s) {
  if (!s.IsEmpty() && s.Right(1) != "\\" && s.Right(1) != "/") s += "\\";
  return s;
}

// The folder field shows the folder as the file system names it; what is
// typed there (a Linux path, or a path of the suite's own form) is taken
// back into the suite's form, in which it is stored.
CString ShownFolder(const CString& folder) { return win::DisplayPath(folder).c_str(); }
CString TypedFolder(const CString& text) {
  std::string linux;
  if (text.IsEmpty() || !win::ToLinuxPath(text, linux) || linux.empty()) return text;
  return win::ToWindowsPath(linux).c_str();
}

}  // namespace

CString DefaultOutputFolder() {
  char docs[MAX_PATH] = {0};
  if (GetMyDocumentFolder(docs) && docs[0]) return WithBackslash(docs);
  char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0};
  _splitpath(GetAlbumState().dataFolder, drive, dir, nullptr, nullptr);
  return CString(drive) + dir;
}

BOOL CheckPageRange(CWnd* pDlg, int firstAllowed, int lastAllowed, int& first, int& last, UINT startId,
                    UINT endId) {
  BOOL ok;
  int start = (int)pDlg->GetDlgItemInt(startId, &ok, TRUE);
  if (!ok) start = firstAllowed - 1;
  int end = (int)pDlg->GetDlgItemInt(endId, &ok, TRUE);
  if (!ok) end = lastAllowed + 1;
  // The corrected edit is selected and focused, ready for another value.
  auto select = [pDlg](UINT id) {
    if (CEdit* e = (CEdit*)pDlg->GetDlgItem(id)) {
      e->SetSel(0, -1);
      e->SetFocus();
    }
  };
  if (start < firstAllowed || start > lastAllowed) {
    pDlg->SetDlgItemInt(startId, std::min(lastAllowed, std::max(firstAllowed, start)), TRUE);
    select(startId);
    AfxMessageBox("開始ページの指定が正しくありません。", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (end < firstAllowed || end > lastAllowed) {
    pDlg->SetDlgItemInt(endId, std::min(lastAllowed, std::max(firstAllowed, end)), TRUE);
    select(endId);
    AfxMessageBox("終了ページの指定が正しくありません。", MB_OK | MB_ICONINFORMATION);
    return FALSE;
  }
  if (end < start) {
    AfxMessageBox("終了ページが開始ページより小さくなっています。", MB_OK | MB_ICONINFORMATION);
    pDlg->SetDlgItemInt(endId, start, TRUE);
    select(endId);
    return FALSE;
  }
  first = start;
  last = end;
  return TRUE;
}

BEGIN_MESSAGE_MAP(CJpegOutputDlg, CDialog)
  ON_BN_CLICKED(3, OnBrowse)
  ON_BN_CLICKED(1068, OnQualityLow)
  ON_BN_CLICKED(1071, OnQualityStandard)
  ON_BN_CLICKED(1074, OnQualityHigh)
  ON_BN_CLICKED(1077, OnQualityHighest)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CJpegOutputDlg::CJpegOutputDlg(CWnd* pParent, int pageCount, const CString& caption)
    : CDialog(IDD, pParent), m_caption(caption), m_first(1), m_last(pageCount), m_pageCount(pageCount) {}

void CJpegOutputDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, 1283, m_openFolder);
}

void CJpegOutputDlg::ExchangeSettings(BOOL bLoad) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  if (bLoad) {
    m_folder = WithBackslash(app->GetProfileString(kEnv, "JpegOutPath", DefaultOutputFolder()));
    // Values the program never writes are taken as the nearest allowed.
    m_quality = std::min(3, std::max(0, (int)app->GetProfileInt(kEnv, "JpegOutQuality", 1)));
    m_resolution = std::min(300, std::max(48, (int)app->GetProfileInt(kEnv, "JpegOutResl", 48)));
    m_openFolder = app->GetProfileInt(kEnv, "JpegOutOpenFolder", 1) != 0;
    if (m_hWnd) UpdateData(FALSE);
  } else {
    if (m_hWnd) UpdateData(TRUE);
    app->WriteProfileString(kEnv, "JpegOutPath", m_folder);
    app->WriteProfileInt(kEnv, "JpegOutQuality", m_quality);
    app->WriteProfileInt(kEnv, "JpegOutResl", m_resolution);
    app->WriteProfileInt(kEnv, "JpegOutOpenFolder", m_openFolder ? 1 : 0);
  }
}

BOOL CJpegOutputDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ExchangeSettings(TRUE);
  CheckRadioButton(1068, 1077, kQualityIds[m_quality]);
  UpdateSizeText();
  if (CSliderCtrl* t = (CSliderCtrl*)GetDlgItem(1131)) {
    t->SetRange(48, 300, TRUE);
    t->SetPos(m_resolution);
    t->SetPageSize(1);
  }
  SetDlgItemText(1287, ShownFolder(m_folder));
  SetDlgItemInt(1136, m_first, TRUE);
  SetDlgItemInt(1137, m_last, TRUE);
  for (UINT id : {1138u, 1139u})
    if (CSpinButtonCtrl* s = (CSpinButtonCtrl*)GetDlgItem(id)) s->SetRange32(1, m_pageCount);
  SetWindowText(m_caption);
  m_header.SetTitleText(m_caption);
  m_header.SetDescText(
      "選択ページのイメージをJPEGファイルとして出力します。\n指定されたフォルダの下に\"[アルバム名].images\""
      "フォルダを作成します。\n出力ファイル名は\"page001.jpg\"の様に自動設定されます。");
  m_header.SetIconHandle(AfxGetApp() ? AfxGetApp()->LoadIcon(308) : nullptr);
  m_header.SetHeaderHeight(70);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CJpegOutputDlg::UpdateSizeText() {
  CString dpi, size;
  dpi.Format("%3d dpi", m_resolution);
  CSize px = PageImageSize(m_resolution);
  size.Format("出力サイズ : %4d × %4d ドット", (int)px.cx, (int)px.cy);
  SetDlgItemText(1134, dpi);
  SetDlgItemText(1135, size);
}

void CJpegOutputDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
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

void CJpegOutputDlg::OnBrowse() {
  const char* path = SelectFolder("JPEGファイルを出力するフォルダを指定してください。", m_folder,
                                  BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE, this);
  if (path && *path) {
    CString f = path;
    while (f.GetLength() > 3 && (f.Right(1) == "\\" || f.Right(1) == "/")) f = f.Left(f.GetLength() - 1);
    m_folder = f;
    SetDlgItemText(1287, ShownFolder(m_folder));
  }
}

void CJpegOutputDlg::OnOK() {
  CString folder;
  GetDlgItemText(1287, folder);
  folder = WithBackslash(TypedFolder(folder));
  if (!CreateFolderPath(folder)) {
    return;
  }
  if (!CheckPageRange(this, 1, m_pageCount, m_first, m_last, 1136, 1137)) return;
  m_folder = folder;
  ExchangeSettings(FALSE);
  CDialog::OnOK();
}
