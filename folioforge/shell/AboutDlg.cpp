#include "AboutDlg.h"

#include <widgets/CoreUtil.h>

#include "KeyPath.h"
#include "SysInfo.h"
#include "win/pathmap.h"

namespace {
const UINT kLogoBitmap = 338;
}

BEGIN_MESSAGE_MAP(CAlbumAboutDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(1498, OnCopy)
END_MESSAGE_MAP()

CAlbumAboutDlg::CAlbumAboutDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  CBitmap bmp;
  if (bmp.LoadBitmap(kLogoBitmap)) {
    BITMAP bm = {};
    bmp.GetBitmap(&bm);
    m_logoWidth = bm.bmWidth;
    m_logoHeight = bm.bmHeight;
    m_logo.Create(bm.bmWidth, bm.bmHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
    m_logo.Add(&bmp, RGB(255, 255, 255));
    bmp.DeleteObject();
  }
  m_white.CreateSolidBrush(RGB(255, 255, 255));
}

void CAlbumAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1497, m_sysInfo);
  DDX_Control(pDX, 1153, m_version);
}

AboutFacts CAlbumAboutDlg::CollectFacts() {
  AboutFacts f;
  // The suite's version block is the photo management program's.
  std::string program = win::ProgramFolder() + "/PhotoDesk";
  f.product = GetModuleVersionValue(program.c_str(), "ProductName");
  f.version = GetModuleVersionValue(program.c_str(), "FileVersion");
  f.copyright = GetModuleVersionValue(program.c_str(), "LegalCopyright");
  GetSysInfoOS(f.os);
  GetSysInfoMemory(f.memory);
  // Folders as the file system names them, not in the drive-letter form
  // the suite keeps inside.
  if (GetSysInfoWinDir(f.winDir)) f.winDir = win::DisplayPath(f.winDir).c_str();
  GetSysInfoScreen(f.screen);
  char data[MAX_PATH] = {0};
  if (GetDBPath(data, sizeof data) && data[0]) {
    f.dataFolder = win::DisplayPath(data).c_str();
    f.drive = GetSysInfoDrive(data);
    GetSysInfoDisk(data, f.driveSpace);
  }
  return f;
}

BOOL CAlbumAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_facts = CollectFacts();
  m_version.SetWindowText(FormatAboutVersion(m_facts));
  m_sysInfo.SetWindowText(FormatAboutSystem(m_facts));

  CWnd* pic = GetDlgItem(1180);
  CWnd* line = GetDlgItem(1181);
  CWnd* ok = GetDlgItem(IDOK);
  CWnd* copy = GetDlgItem(1498);
  if (pic && line && ok && copy) {
    CRect client, button, ver;
    GetClientRect(&client);
    ok->GetWindowRect(&button);
    m_version.GetWindowRect(&ver);
    int W = client.Width(), H = client.Height(), bw = button.Width(), bh = button.Height();
    int w = m_logoWidth, h = m_logoHeight, t = ver.Height();
    pic->MoveWindow((W - w) / 2, 10, w, h);
    line->MoveWindow(10, h + 15, W - 20, 2);
    m_version.MoveWindow(20, h + 22, W - 40, t);
    int sysTop = h + t + 27, sysBottom = H - bh - 10 - 10;
    m_sysInfo.MoveWindow(20, sysTop, W - 40, sysBottom > sysTop ? sysBottom - sysTop : 0);
    ok->MoveWindow(W - bw - 10, H - bh - 10, bw, bh);
    copy->MoveWindow(W - 2 * bw - 20, H - bh - 10, bw, bh);
  }
  Invalidate();
  return TRUE;
}

void CAlbumAboutDlg::OnPaint() {
  CPaintDC dc(this);
  CWnd* pic = GetDlgItem(1180);
  if (!pic || !m_logo.GetSafeHandle()) return;
  CRect r;
  pic->GetWindowRect(&r);
  ScreenToClient(&r);
  pic->ShowWindow(SW_HIDE);
  m_logo.Draw(&dc, 0, r.TopLeft(), ILD_NORMAL);
}

HBRUSH CAlbumAboutDlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkColor(RGB(255, 255, 255));
  return (HBRUSH)m_white.GetSafeHandle();
}

void CAlbumAboutDlg::OnCopy() {
  CWaitCursor wait;
  // A clipboard that refuses the text is reported, not passed over.
  if (SetClipboardText(FormatAboutCopy(m_facts)))
    AfxMessageBox("クリップボードにシステムの情報をコピーしました。", MB_OK | MB_ICONINFORMATION);
  else
    AfxMessageBox("クリップボードにシステムの情報をコピーできませんでした。", MB_OK | MB_ICONEXCLAMATION);
}
