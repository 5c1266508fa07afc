// The About box of the document management program.
#include "VersionInfoDlg.h"

#include <KeyPath.h>
#include <PathFunc.h>
#include <SysInfo.h>
#include <widgets/CoreUtil.h>
#include <widgets/PathDelim.h>

namespace {

const UINT kPictureId = 1001;
const UINT kLabelId = 1000;
const UINT kLineId = 1002;
const UINT kInfoId = 1003;
// The message map below repeats this id as the literal 1004, so the two have to change together.
const UINT kCopyId = 1004;
const UINT kBitmapId = 25011;
const UINT kVersionFormatId = 61451;

// Version facts come from the PhotoDesk module in the home folder, not from this program. The name
// is appended without a separator, so GetHomeDir() has to end in one.
CString PhotoDeskValue(const char* name) { return GetModuleVersionValue(GetHomeDir() + "PhotoDesk", name); }

}  // namespace

BEGIN_MESSAGE_MAP(CVersionInfoDlg, CDialog)
  ON_WM_CTLCOLOR()
  ON_WM_PAINT()
  ON_BN_CLICKED(1004, OnCopy)
END_MESSAGE_MAP()

CVersionInfoDlg::CVersionInfoDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_nPicWidth(0), m_nPicHeight(0), m_clrText(RGB(0, 0, 0)), m_clrBack(RGB(255, 255, 255)) {
  // Built once from m_clrBack, so the brush and the text background set in OnCtlColor match.
  m_brBack.CreateSolidBrush(m_clrBack);
  CBitmap bmp;
  // Without the bitmap both sizes stay 0 and the image list has no handle: Layout gives the
  // picture no area and OnPaint draws nothing.
  if (bmp.LoadBitmap(kBitmapId)) {
    BITMAP bm = {};
    bmp.GetBitmap(&bm);
    m_nPicWidth = bm.bmWidth;
    m_nPicHeight = bm.bmHeight;
    // The list takes its own copy of the picture, so the local bitmap may go when the constructor
    // ends.
    m_ImageList.Create(m_nPicWidth, m_nPicHeight, ILC_COLOR32 | ILC_MASK, 1, 0);
    // The resource library keys its pictures' background with magenta.
    m_ImageList.Add(&bmp, RGB(255, 0, 255));
  }
}

void CVersionInfoDlg::CollectFacts() {
  GetSysInfoOS(m_strOS);
  GetSysInfoMemory(m_strMemory);
  // Folders as this system names them.
  if (GetSysInfoWinDir(m_strWinDir)) m_strWinDir = path::DisplayPath(m_strWinDir);
  GetSysInfoScreen(m_strScreen);
  // The desktop's default web browser stands where the browser's version
  // is reported.
  GetSysInfoIE(m_strIE);
  char buf[512] = {0};
  m_strDataPath.Empty();
  if (GetDBPath(buf, sizeof buf)) m_strDataPath = buf;
  m_strDrive.Empty();
  m_strDriveSize.Empty();
  if (!m_strDataPath.IsEmpty()) {
    CString letter = GetSysInfoDrive(m_strDataPath);
    if (!letter.IsEmpty()) m_strDrive = letter.Left(1) + ":";
    GetSysInfoDisk(m_strDataPath, m_strDriveSize);
    // Converted last, because the drive letter and disk size above are asked with the path as
    // GetDBPath gave it.
    m_strDataPath = path::DisplayPath(m_strDataPath);
  }
}

CString CVersionInfoDlg::SystemText() const {
  // An empty value drops its label too, but the line breaks in the final format stay, so the block
  // keeps seven lines, some perhaps blank.
  auto line = [](const char* format, const CString& value) {
    CString text;
    if (!value.IsEmpty()) text.Format(format, (LPCTSTR)value);
    return text;
  };
  CString drive;
  if (!m_strDriveSize.IsEmpty())
    drive.Format("%sﾄﾞﾗｲﾌﾞの容量\t\t : %s", (LPCTSTR)m_strDrive, (LPCTSTR)m_strDriveSize);
  CString text;
  text.Format("%s\n%s\n%s\n%s\n%s\n%s\n%s", (LPCTSTR)line("OS\t\t\t : %s", m_strOS),
              (LPCTSTR)line("Internet Explorer\t : %s", m_strIE), (LPCTSTR)line("ﾒﾓﾘの容量\t\t : %s", m_strMemory),
              (LPCTSTR)line("Windowsﾃﾞｨﾚｸﾄﾘ\t : %s", m_strWinDir),
              (LPCTSTR)line("ﾃﾞｨｽﾌﾟﾚｲ解像度\t : %s", m_strScreen),
              (LPCTSTR)line("ﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所\t : %s", m_strDataPath), (LPCTSTR)drive);
  return text;
}

// Unlike SystemText, this keeps the label of an empty value, uses CR LF and " : " without tabs,
// and ends with a line break.
CString CVersionInfoDlg::CopyText() const {
  CString first;
  first.Format("%s (%s)", (LPCTSTR)PhotoDeskValue("ProductName"), (LPCTSTR)PhotoDeskValue("FileVersion"));
  CString text;
  text.Format("%s\r\nOS : %s\r\nInternet Explorer : %s\r\nﾒﾓﾘの容量 : %s\r\nWindowsﾃﾞｨﾚｸﾄﾘ : %s\r\n"
              "ﾃﾞｨｽﾌﾟﾚｲ解像度 : %s\r\nﾃﾞｰﾀ管理ﾌｫﾙﾀﾞの場所 : %s\r\n%sﾄﾞﾗｲﾌﾞの容量 : %s\r\n",
              (LPCTSTR)first, (LPCTSTR)m_strOS, (LPCTSTR)m_strIE, (LPCTSTR)m_strMemory, (LPCTSTR)m_strWinDir,
              (LPCTSTR)m_strScreen, (LPCTSTR)m_strDataPath, (LPCTSTR)m_strDrive, (LPCTSTR)m_strDriveSize);
  return text;
}

BOOL CVersionInfoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Layout();
  CString format, label;
  if (!format.LoadString(kVersionFormatId)) format = "図書管理ツール\nバージョン %s\n%s";
  label.Format(format, (LPCTSTR)PhotoDeskValue("FileVersion"), (LPCTSTR)PhotoDeskValue("LegalCopyright"));
  SetDlgItemText(kLabelId, label);
  // Has to run before SystemText, which only formats the members filled here; CopyText later reads
  // the same ones, so the copy matches what was shown.
  CollectFacts();
  SetDlgItemText(kInfoId, SystemText());
  return TRUE;
}

void CVersionInfoDlg::Layout() {
  CWnd *pic = GetDlgItem(kPictureId), *label = GetDlgItem(kLabelId), *line = GetDlgItem(kLineId),
       *info = GetDlgItem(kInfoId), *ok = GetDlgItem(IDOK), *copy = GetDlgItem(kCopyId);
  // If one control is missing, all keep their places from the dialog template.
  if (!pic || !label || !line || !info || !ok || !copy) return;
  // The button and label rectangles are in screen coordinates, but only their sizes are used, so
  // they need no conversion.
  CRect client, button, rcLabel;
  GetClientRect(&client);
  ok->GetWindowRect(&button);
  label->GetWindowRect(&rcLabel);
  const int W = client.Width(), H = client.Height(), w = m_nPicWidth, h = m_nPicHeight;
  const int bw = button.Width(), bh = button.Height(), lh = rcLabel.Height();
  pic->MoveWindow((W - w) / 2, 10, w, h);
  line->MoveWindow(10, h + 15, W - 20, 2);
  label->MoveWindow(20, h + 22, W - 40, lh);
  // Fills the space between label and buttons. With h = 100, lh = 40, H = 300 and bh = 23 it
  // starts at 167 and is 90 high, ending at 257, 10 above the buttons at 267.
  info->MoveWindow(20, lh + h + 27, W - 40, H - bh - 20 - (lh + h + 27));
  ok->MoveWindow(W - bw - 10, H - bh - 10, bw, bh);
  copy->MoveWindow(W - 2 * bw - 20, H - bh - 10, bw, bh);
}

void CVersionInfoDlg::OnPaint() {
  // Constructed before the early return, since it validates the update region; otherwise WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  CWnd* pic = GetDlgItem(kPictureId);
  if (!pic || !m_ImageList.GetSafeHandle()) return;
  CRect r;
  pic->GetWindowRect(&r);
  ScreenToClient(&r);
  // The control only marks the place. Hidden, it cannot paint over the picture, and its rectangle
  // can still be read at the next paint.
  pic->ShowWindow(SW_HIDE);
  m_ImageList.Draw(&dc, 0, r.TopLeft(), ILD_NORMAL);
}

HBRUSH CVersionInfoDlg::OnCtlColor(CDC* pDC, CWnd*, UINT) {
  pDC->SetTextColor(m_clrText);
  pDC->SetBkColor(m_clrBack);
  // The dialog keeps ownership of the brush, which has to outlive this call because it is used
  // after the return.
  return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
}

void CVersionInfoDlg::OnCopy() {
  CWaitCursor wait;
  if (SetClipboardText(CopyText()))
    AfxMessageBox("クリップボードにシステムの情報をコピーしました。", MB_OK | MB_ICONINFORMATION);
  else
    AfxMessageBox("クリップボードにシステムの情報をコピーできませんでした。", MB_OK | MB_ICONEXCLAMATION);
}
