/*
 * Shows the properties of one file and can send that file to support by mail. OnInitDialog fills
 * the fields from the strings given to the constructor and from the file's directory entry. The
 * support button goes through OnBtnSupport, which asks the user, to SendSupportMail, which zips
 * the file into a private temporary folder and hands it to the mail client. That folder is a local
 * object, so its lifetime bounds the archive's.
 */
#include "DlvFilePropDlg.h"

#include "widgets/PathDelim.h"

#include <win/fileapi.h>
#include <win/pathmap.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "DocUtil.h"
#include "EdelVerUtils.h"
#include "IMapi.h"
#include "XRegKey.h"

namespace {

CString FormatTime(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  // File times are in UTC, so they are converted to local time first. A failed conversion gives an
  // empty string, which leaves the field blank.
  if (!::FileTimeToLocalFileTime(&ft, &local) || !::FileTimeToSystemTime(&local, &st)) return CString();
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return s;
}

// A folder only this user can reach, removed with everything in it when the
// object goes, on every path out of the support mail.
class CPrivateTempFolder {
 public:
  CPrivateTempFolder() {
    char szTemp[MAX_PATH * 2] = {0};
    DWORD n = ::GetTempPath(MAX_PATH, szTemp);
    // GetTempPath returns 0 on failure, and the size it needs when the buffer is too small;
    // neither leaves a usable path.
    if (!n || n > MAX_PATH) return;
    std::string base = win::ToLinuxPath(szTemp);
    if (base.empty()) return;
    if (base.back() != '/') base += '/';
    std::string tmpl = base + "nxsupport_XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer. m_linux is
    // set only on success, which is what IsValid and the destructor rely on.
    if (mkdtemp(&tmpl[0])) m_linux = tmpl;  // mode 0700
  }
  ~CPrivateTempFolder() {
    if (!m_linux.empty()) {
      std::error_code ec;
      // The error_code overload reports a failure without throwing a filesystem error, which must
      // not escape a destructor.
      std::filesystem::remove_all(m_linux, ec);
    }
  }
  bool IsValid() const { return !m_linux.empty(); }
  // A new file "DLV_%04d.ZIP" made exclusively in the folder (the first
  // number free); its Windows-style path, or "" when none could be made.
  CString MakeArchive() {
    for (int i = 1; i <= 9998; ++i) {
      char szName[32];
      snprintf(szName, sizeof szName, "%s%04d.ZIP", "DLV_", i);
      std::string path = m_linux + "/" + szName;
      // O_EXCL makes the test for a free name and the creation one step, so an existing file is
      // never opened.
      int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0600);
      if (fd >= 0) {
        close(fd);
        return win::ToWindowsPath(path).c_str();
      }
      // Only a taken name is worth another number; an error such as a full disk would just repeat.
      if (errno != EEXIST) break;
    }
    return CString();
  }

 private:
  std::string m_linux;
};

}  // namespace

BEGIN_MESSAGE_MAP(CDlvFilePropDlg, CDialog)
  ON_BN_CLICKED(CDlvFilePropDlg::IDC_DLV_SUPPORT, OnBtnSupport)
  ON_UPDATE_COMMAND_UI(CDlvFilePropDlg::IDC_DLV_SUPPORT, OnUpdateBtnSupport)
END_MESSAGE_MAP()

CDlvFilePropDlg::CDlvFilePropDlg(CWnd* pParent, CString strPath, CString strName, CString strCriterion)
    : CDialog(IDD, pParent), m_strName(strName), m_strPath(strPath), m_strCriterion(strCriterion) {}

void CDlvFilePropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DLV_MODIFIED, m_editModified);
  DDX_Control(pDX, IDC_DLV_SIZE, m_editSize);
  DDX_Control(pDX, IDC_DLV_FILENAME, m_editFileName);
  DDX_Control(pDX, IDC_DLV_FOLDER, m_editFolder);
  DDX_Control(pDX, IDC_DLV_CREATED, m_editCreated);
  DDX_Control(pDX, IDC_DLV_CRITERION, m_editCriterion);
  DDX_Control(pDX, IDC_DLV_NAME, m_editName);
  DDX_Control(pDX, IDOK, m_btnOK);
}

CString CDlvFilePropDlg::FormatSize(uint64_t nSize) {
  CString strDigits;
  strDigits.Format("%llu", static_cast<unsigned long long>(nSize));
  CString strOut;
  int n = strDigits.GetLength();
  for (int i = 0; i < n; ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567, n is
    // 7, so commas precede i = 1 (6 left) and i = 4 (3 left), giving 1,234,567. The i > 0 test
    // stops 123456 from starting with one.
    if (i > 0 && (n - i) % 3 == 0) strOut += ',';
    strOut += strDigits[i];
  }
  return strOut + " ﾊﾞｲﾄ";
}

// The support centre's address is a setting of the installation, not built in.
CString CDlvFilePropDlg::SupportAddress() {
  CWinApp* pApp = AfxGetApp();
  return pApp ? pApp->GetProfileString("Setting", "SupportMailAddress", "") : CString();
}

BOOL CDlvFilePropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The support button is shown only when Shift is held down while the dialog opens.
  if (!(::GetKeyState(VK_SHIFT) & 0x8000))
    if (CWnd* pSupport = GetDlgItem(IDC_DLV_SUPPORT)) pSupport->ShowWindow(SW_HIDE);
  if (!m_strName.IsEmpty()) m_editName.SetWindowText(m_strName);
  if (!m_strPath.IsEmpty()) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(m_strPath, drive, dir, name, ext);
    CString s;
    s.Format("%s%s", drive, dir);
    m_editFolder.SetWindowText(path::DisplayPath(s));
    s.Format("%s%s", name, ext);
    m_editFileName.SetWindowText(s);
    SetFileInfo(m_strPath);
  }
  if (!m_strCriterion.IsEmpty()) m_editCriterion.SetWindowText(m_strCriterion);
  return TRUE;
}

void CDlvFilePropDlg::SetFileInfo(CString strPath) {
  WIN32_FIND_DATA fd;
  HANDLE hFind = ::FindFirstFile(strPath, &fd);
  // When the file is not found, the size and time fields stay as they are.
  if (hFind == INVALID_HANDLE_VALUE) return;
  // The size comes in two 32-bit halves; the high one is widened before the shift so that files of
  // 4 GB and more keep their full size.
  uint64_t nSize = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
  m_editSize.SetWindowText(FormatSize(nSize));
  m_editCreated.SetWindowText(FormatTime(fd.ftCreationTime));
  m_editModified.SetWindowText(FormatTime(fd.ftLastWriteTime));
  ::FindClose(hFind);
}

void CDlvFilePropDlg::OnUpdateBtnSupport(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_strPath.IsEmpty()); }

void CDlvFilePropDlg::OnBtnSupport() {
  if (m_strPath.IsEmpty()) return;
  if (IsSetToHotmail()) {
    AfxMessageBox("Hotmailには対応していません。", MB_OK);
    return;
  }
  if (AfxMessageBox("サポートセンターにメールを送信するためにメール作成画面を表示します。\nよろしいですか？",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  SendSupportMail();
}

int CDlvFilePropDlg::SendSupportMail() {
  CIMapi mail;
  if (mail.Error() != CIMapi::IMAPI_SUCCESS || !CIMapi::HasEmail()) return 0;
  // Declared before the archive is made and alive until the return, so the attachment still exists
  // while Send runs.
  CPrivateTempFolder folder;
  if (!folder.IsValid()) return 0;
  CString strZip = folder.MakeArchive();
  if (strZip.IsEmpty() || !ZipOneFile(m_strPath, strZip)) return 0;

  // The zeroed buffers print as empty text if no version string is written to them.
  char szProduct[128] = {0}, szVersion[128] = {0};
  verutils::GetResourceVersionInfo("PhotoDesk.exe", szProduct, "ProductName");
  verutils::GetResourceVersionInfo("PhotoDesk.exe", szVersion, "FileVersion");
  CString strBody;
  strBody.Format("工事名:「%s」\n基準タイプ：「%s」\nDlvファイル名：「%s」\nプロダクト名：「%s」\nバージョン：「%s」\n",
                 (LPCTSTR)m_strName, (LPCTSTR)m_strCriterion, (LPCTSTR)m_strPath, szProduct, szVersion);
  strBody += "上記項目は編集しないでください。\n\n備考：\n";

  static const char kSubject[] = "Support:DocDesk";
  mail.Subject(kSubject);
  CString strTo = SupportAddress();
  // With no address configured, the message goes to the mail client without a recipient.
  if (!strTo.IsEmpty()) mail.To(strTo);
  mail.Text(strBody);
  mail.Attach(strZip);
  int nResult = mail.Send(8 /* MAPI_DIALOG */);
  // The archive and its folder go with `folder`, sent or not.
  return nResult;
}
