// The version dialog.
#include "DlgAbout.h"

#include <ApiLocalDB.h>
#include <KeyPath.h>
#include <PathFunc.h>
#include <SysInfo.h>
#include <widgets/CoreUtil.h>
#include <widgets/PathDelim.h>

// Shows the program's version lines with a block of machine facts, and copies both to the
// clipboard on request. OnInitDialog drives the work once: it loads the picture, places the
// controls, reads the version values and runs CollectFacts, which keeps its results in string
// members. SystemText and CopyText only format those members, so they need that step to have run.
// OnPaint draws the picture itself where a placeholder control stood.
BEGIN_MESSAGE_MAP(CDlgAbout, CDialog)
  ON_BN_CLICKED(1004, OnCopy)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDlgAbout::CDlgAbout(CWnd* parent) : CDialog(IDD, parent), m_cx(0), m_cy(0) {
  m_white.CreateSolidBrush(RGB(255, 255, 255));
}

void CDlgAbout::CollectFacts() {
  GetSysInfoOS(m_strOS);
  // The desktop's default web browser stands where the browser's version
  // is reported, and the system folder as this system names it.
  GetSysInfoIE(m_strIE);
  GetSysInfoMemory(m_strMemory);
  if (GetSysInfoWinDir(m_strWinDir)) m_strWinDir = path::DisplayPath(m_strWinDir);
  GetSysInfoScreen(m_strScreen);
  char buf[MAX_PATH * 2] = {0};
  m_strDataPath.Empty();
  if (GetDBPath(buf, sizeof buf)) m_strDataPath = buf;
  // Drive and disk size are derived from the data path, so it must be settled first; when
  // GetDBPath fails, both calls get an empty path.
  m_strDrive = GetSysInfoDrive(m_strDataPath);
  GetSysInfoDisk(m_strDataPath, m_strDriveSize);
  // The network edition has no local database file: both stay empty.
  m_strDBPath.Empty();
  m_strDBSize.Empty();
  // The buffer still holds the data folder. Clearing it keeps that text from passing as a database
  // path if GetMDBPath succeeds without writing one.
  buf[0] = 0;
  if (GetMDBPath(buf, sizeof buf) && buf[0]) {
    m_strDBPath = buf;
    buf[0] = 0;
    if (GetMDBSize(buf, sizeof buf)) m_strDBSize = buf;
  }
}

// Each fact has a fixed slot among nine lines. An unknown fact leaves its slot blank, but the
// eight line breaks stay, so later facts keep their row. The data folder line is the exception:
// its label appears even without a path.
CString CDlgAbout::SystemText() const {
  CString lines[9];
  if (!m_strOS.IsEmpty()) lines[0].Format("OS\t\t\t : %s", (LPCTSTR)m_strOS);
  if (!m_strIE.IsEmpty()) lines[1].Format("Internet Explorer\t : %s", (LPCTSTR)m_strIE);
  if (!m_strMemory.IsEmpty()) lines[2].Format("ﾒﾓﾘの容量\t\t : %s", (LPCTSTR)m_strMemory);
  if (!m_strWinDir.IsEmpty()) lines[3].Format("Windowsﾃﾞｨﾚｸﾄﾘ\t : %s", (LPCTSTR)m_strWinDir);
  if (!m_strScreen.IsEmpty()) lines[4].Format("ﾃﾞｨｽﾌﾟﾚｲ解像度\t : %s", (LPCTSTR)m_strScreen);
  lines[5].Format("ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : %s", (LPCTSTR)m_strDataPath);
  if (!m_strDriveSize.IsEmpty())
    lines[6].Format("%sﾄﾞﾗｲﾌﾞの容量\t\t : %s", (LPCTSTR)m_strDrive, (LPCTSTR)m_strDriveSize);
  if (!m_strDBPath.IsEmpty()) {
    lines[7].Format("ﾃﾞｰﾀﾍﾞｰｽの場所\t : %s", (LPCTSTR)m_strDBPath);
    lines[8].Format("ﾃﾞｰﾀﾍﾞｰｽのｻｲｽﾞ\t : %s", (LPCTSTR)m_strDBSize);
  }
  CString text;
  text.Format("%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s", (LPCTSTR)lines[0], (LPCTSTR)lines[1], (LPCTSTR)lines[2],
              (LPCTSTR)lines[3], (LPCTSTR)lines[4], (LPCTSTR)lines[5], (LPCTSTR)lines[6], (LPCTSTR)lines[7],
              (LPCTSTR)lines[8]);
  return text;
}

// Unlike SystemText, this keeps every label even when its value is empty, adds product and
// version, and uses CR LF line ends as clipboard text expects.
CString CDlgAbout::CopyText() const {
  CString text;
  text.Format("%s (%s)\r\nOS : %s\r\nInternet Explorer : %s\r\nﾒﾓﾘの容量 : %s\r\nWindowsﾃﾞｨﾚｸﾄﾘ : %s\r\n"
              "ﾃﾞｨｽﾌﾟﾚｲ解像度 : %s\r\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : %s\r\n"
              "%sﾄﾞﾗｲﾌﾞの容量 : %s\r\nﾃﾞｰﾀﾍﾞｰｽの場所 : %s\r\nﾃﾞｰﾀﾍﾞｰｽのｻｲｽﾞ : %s",
              (LPCTSTR)m_strProduct, (LPCTSTR)m_strFileVersion, (LPCTSTR)m_strOS, (LPCTSTR)m_strIE,
              (LPCTSTR)m_strMemory, (LPCTSTR)m_strWinDir, (LPCTSTR)m_strScreen, (LPCTSTR)m_strDataPath, (LPCTSTR)m_strDrive, (LPCTSTR)m_strDriveSize,
              (LPCTSTR)m_strDBPath, (LPCTSTR)m_strDBSize);
  return text;
}

BOOL CDlgAbout::OnInitDialog() {
  CDialog::OnInitDialog();
  m_sysInfo.SubclassDlgItem(1003, this);
  m_version.SubclassDlgItem(1153, this);
  CBitmap bmp;
  // If the bitmap can't be loaded, m_cx and m_cy stay 0 and no image list exists, which OnPaint
  // checks before drawing.
  if (bmp.LoadBitmap(338)) {
    BITMAP bm = {};
    bmp.GetBitmap(&bm);
    m_cx = bm.bmWidth;
    m_cy = bm.bmHeight;
    m_image.Create(m_cx, m_cy, ILC_COLOR32 | ILC_MASK, 1, 0);
    // White becomes the transparent colour. The image list keeps its own copy, so the local bitmap
    // may go out of scope.
    m_image.Add(&bmp, RGB(255, 255, 255));
  }
  CWnd *pic = GetDlgItem(1180), *ver = GetDlgItem(1153), *ok = GetDlgItem(IDOK), *line = GetDlgItem(1383),
       *sys = GetDlgItem(1003), *copy = GetDlgItem(1004);
  if (pic && ver && ok && line && sys && copy) {
    CRect client, button;
    GetClientRect(&client);
    ok->GetWindowRect(&button);
    int W = client.Width(), H = client.Height(), bw = button.Width(), bh = button.Height();
    pic->MoveWindow((W - m_cx) / 2, 10, m_cx, m_cy);
    // Buttons are placed from the right edge with gaps of 10: with W = 400 and bw = 75, OK starts
    // at 315 and the copy button at 230, ending at 305.
    ok->MoveWindow(W - bw - 10, H - bh - 10, bw, bh);
    copy->MoveWindow(W - 2 * bw - 20, H - bh - 10, bw, bh);
    line->MoveWindow(10, m_cy + 20, W - 20, 2);
    ver->MoveWindow(20, m_cy + 32, W - 40, H - m_cy - bh - 162);
    sys->MoveWindow(20, H - bh - 150, W - 40, 120);
    Invalidate();
  }
  // The program's version block, from the program folder.
  CString program = GetHomeDir() + "PhotoDesk";
  m_strProduct = GetModuleVersionValue(program, "ProductName");
  m_strFileVersion = GetModuleVersionValue(program, "FileVersion");
  CString copyright = GetModuleVersionValue(program, "LegalCopyright");
  CString format, version;
  if (!format.LoadString(62543)) format = "\r\nバージョン: %s\r\n%s\r\n\r\n";
  version.Format(format, (LPCTSTR)m_strFileVersion, (LPCTSTR)copyright);
  m_version.SetWindowText(version);
  CollectFacts();
  m_sysInfo.SetWindowText(SystemText());
  if (pic) pic->Invalidate();
  Invalidate();
  return TRUE;
}

void CDlgAbout::OnPaint() {
  // Constructed before the early return because CPaintDC validates the update region; without it
  // Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  CWnd* pic = GetDlgItem(1180);
  if (!pic || !m_image.GetSafeHandle()) return;
  CRect r;
  pic->GetWindowRect(&r);
  ScreenToClient(&r);
  // The control only marks the position. Hidden, it can't paint over the image, and its rectangle
  // can still be read at the next paint.
  pic->ShowWindow(SW_HIDE);
  m_image.Draw(&dc, 0, r.TopLeft(), ILD_NORMAL);
}

HBRUSH CDlgAbout::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->SetBkColor(RGB(255, 255, 255));
  // The brush is a member because the handle must outlive this call; it is created once and shared
  // by the dialog and its controls.
  return (HBRUSH)m_white.GetSafeHandle();
}

void CDlgAbout::OnCopy() {
  // A clipboard that refuses the text is reported, not passed over.
  if (SetClipboardText(CopyText()))
    AfxMessageBox("クリップボードにシステムの情報をコピーしました。", MB_OK | MB_ICONINFORMATION);
  else
    AfxMessageBox("クリップボードにシステムの情報をコピーできませんでした。", MB_OK | MB_ICONEXCLAMATION);
}
