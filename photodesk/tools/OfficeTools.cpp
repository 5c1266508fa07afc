// The CD label data file, the CD writing program and the virus checker.
#include "OfficeTools.h"

#include <Construction.h>
#include <DBSystem.h>
#include <Enterprise.h>
#include <afxdlgs.h>
#include <shlobj.h>
#include <PathFunc.h>
#include <XRegKey.h>
#include <shell/shell.h>
#include <win/pathmap.h>
#include <win/process.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>

#include "MainOption.h"

namespace {

// Settings root under HKEY_CURRENT_USER, with "/" between the key names. NumberingKey adds the
// branch of one construction to it, and the CD writer dialog reads "/XML/Dirs" below it.
const char kOptionsRoot[] = "Software/Zelk Arden Inc./NxOstrel";

// A business or construction name as one component of a key path.
CString KeyPart(const CString& name) {
#ifdef PD_HAVE_SAFE_REG_KEY_PART
  return SafeRegKeyPart(name);
#else
  return name;
#endif
}

// Takes off all trailing slashes of either kind, so callers can append "\\name" without doubling
// the separator: "C:\\Out\\/" becomes "C:\\Out". The length test leaves a path of one character as
// it is, and an empty path stays empty.
CString TrimSlash(CString path) {
  while (path.GetLength() > 1 && (path.Right(1) == "\\" || path.Right(1) == "/")) path.Delete(path.GetLength() - 1);
  return path;
}

bool IsFolder(const CString& path) {
  DWORD attr = ::GetFileAttributes(path);
  // The failure value must be ruled out first: INVALID_FILE_ATTRIBUTES has all bits set, so the
  // directory bit alone would make a missing path look like a folder.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const CString& path) {
  DWORD attr = ::GetFileAttributes(path);
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// A private folder of its own in the user's temporary folder, for one
// label data file; the one of the previous run is removed.
CString PrivateTempFolder() {
  // Remembers the folder of this process's previous call. It is removed at the next call and not
  // when the label program starts, because that program still has to read the file after the
  // dialog has closed.
  static std::string last;
  if (!last.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(last, ec);
    last.clear();
  }
  char tmp[MAX_PATH * 2] = {0};
  ::GetTempPath(sizeof tmp, tmp);
  std::string base = win::ToLinuxPath(tmp);
  if (base.empty()) base = "/tmp";
  std::string templ = base + "/nxlabel.XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, null-terminated copy
  // of the template. It also creates the folder, readable by its owner alone. A failure gives an
  // empty string, which OnOK tests for; success gives a Windows path ending in a backslash.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return CString();
  last = buf.data();
  return CString(win::ToWindowsPath(last).c_str()) + "\\";
}

}  // namespace

// The Japanese era of a year for the label: 昭和 from 1926, 平成 from 1989
// and, since the era changed in 2019, 令和 from 2019 (counting 平成 on would
// print a year that does not exist).
CString EraYear(const char* year) {
  if (!year || !*year) return CString();
  char* end = nullptr;
  long n = strtol(year, &end, 10);
  // The whole text must be a number: "2024" passes, while "abc" (no digits read) and "2024x" (text
  // left over) give an empty result.
  if (end == year || *end) return CString();
  CString out;
  // Each offset makes the first year of an era 1: 1988 - 1925 = 63, 1989 - 1988 = 1 and 2019 -
  // 2018 = 1. Years before 1926 match no branch and leave the text empty.
  if (n >= 1926 && n <= 1988)
    out.Format("昭和%ld", n - 1925);
  else if (n >= 1989 && n <= 2018)
    out.Format("平成%ld", n - 1988);
  else if (n >= 2019)
    out.Format("令和%ld", n - 2018);
  return out;
}

bool SplitStoredDate(const CString& date, int& year, int& month, int& day) {
  int y = date.Find("年"), m = date.Find("月");
  // On this return the three outputs are untouched, so a caller that ignores the result must set
  // them beforehand, as FillFormat does.
  if (date.GetLength() < 4 || y < 0 || m < 0) return false;
  year = atoi(date.Left(4));
  // The +2 steps over a mark that takes two bytes. In "2024年05月07日" the first mark is at 4, so the
  // month is read at 6; the second is at 8, so the day is read at 10.
  month = atoi(date.Mid(y + 2, 2));
  day = atoi(date.Mid(m + 2, 2));
  return year > 0 && month > 0 && day > 0;
}

// Writes the form that SplitStoredDate reads. Month and day are padded to two digits, as in
// "2024年05月07日", because the reader takes two characters for each.
CString FormatStoredDate(int year, int month, int day) {
  CString s;
  s.Format("%4d年%02d月%02d日", year, month, day);
  return s;
}

bool StartByPath(const CString& program, const std::vector<CString>& args, HANDLE* process) {
  // An empty path is refused with an error code of its own, so that a caller showing GetLastError
  // has a matching text.
  if (program.IsEmpty()) {
    ::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::vector<std::string> list;
  // By convention the first item of a command line is the program itself; the caller's arguments
  // follow it.
  list.emplace_back((LPCTSTR)program);
  for (const CString& a : args) list.emplace_back((LPCTSTR)a);
  CString cmd = win::JoinCommandLine(list).c_str();
  STARTUPINFO si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);
  // The program is also passed as the application name, so Windows does not have to work out from
  // the command line where a path with blanks ends. The command line goes in as a writable buffer,
  // since CreateProcess may change it.
  BOOL ok = ::CreateProcess(program, cmd.GetBuffer(cmd.GetLength()), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
  cmd.ReleaseBuffer();
  if (!ok) return false;
  ::CloseHandle(pi.hThread);
  // The thread handle is of no use here and is closed at once. The process handle passes to the
  // caller if one was asked for; otherwise it is closed too, which does not stop the program.
  if (process)
    *process = pi.hProcess;
  else
    ::CloseHandle(pi.hProcess);
  return true;
}

void ShowSystemErrorText(DWORD error, CWnd* owner) {
  LPSTR text = NULL;
  ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, NULL, error, 0, (LPSTR)&text, 0, NULL);
  CString msg = text ? text : "";
  // FormatMessage allocated this buffer itself, so it is released with LocalFree. For a code
  // without a system text the pointer stays null and the box shows an empty message.
  if (text) ::LocalFree(text);
  ::MessageBox(owner ? owner->GetSafeHwnd() : NULL, msg, AfxGetAppName(), MB_OK | MB_ICONSTOP);
}

// ---- CD label data ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDlgCdLabel, CDialog)
  ON_LBN_SELCHANGE(1365, OnSelChange)
  ON_LBN_DBLCLK(1365, OnOK)
END_MESSAGE_MAP()

CDlgCdLabel::CDlgCdLabel(CConstruction* con, CWnd* parent) : CDialog(IDD, parent), m_pCon(con) {
  std::string shared;
  if (shell::SpecialFolder(CSIDL_COMMON_APPDATA, false, shared))
    m_strFormatDir = CString(shared.c_str()) + "\\CASIO\\Data for CALS";
}

// Each construction has its own key, made from the business name and its own name. OnInitDialog
// reads "TOTAL_DISK" and "FORMAT_NAME" there, and OnOK writes "FORMAT_NAME" back. Without a
// construction both name parts are empty.
CString CDlgCdLabel::NumberingKey(CConstruction* con) {
  CString business = con && con->ItemEnt() ? con->ItemEnt()->Name() : CString();
  CString name = con ? con->Name() : CString();
  return CString(kOptionsRoot) + "/XML/開始番号/" + KeyPart(business) + "/" + KeyPart(name);
}

BOOL CDlgCdLabel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(1365, this);
  {
    CXRegKey key;
    if (m_pCon && key.OpenPath(HKEY_CURRENT_USER, NumberingKey(m_pCon)) == ERROR_SUCCESS) {
      DWORD type = 0, v = 0, size = sizeof v;
      if (key.GetKeyValue("TOTAL_DISK", &type, &v, &size) == ERROR_SUCCESS && size == 4) {
        // A big-endian value arrives with its bytes reversed on a little-endian machine: 5 is read
        // as 0x05000000 and swapped back to 5.
        if (type == REG_DWORD_BIG_ENDIAN) v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
        // A count of 0 or a value of another type leaves the text empty, and FillFormat then
        // writes no numbering at all.
        if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && v > 0) m_strTotalDisk.Format("%lu", (unsigned long)v);
      }
      CString name;
      if (key.GetKeyValue("FORMAT_NAME", name) == ERROR_SUCCESS) m_strFormatName = name;
    }
  }
  // Every ".xml" of the format folder that names its format.
  if (!m_strFormatDir.IsEmpty()) {
    CFileFind find;
    BOOL more = find.FindFile(m_strFormatDir + "\\*.*");
    while (more) {
      // FindNextFile reports whether a further file follows the one it has just made current. The
      // result is therefore tested on the next turn, and the last file is still handled.
      more = find.FindNextFile();
      if (find.IsDirectory()) continue;
      CString path = find.GetFilePath();
      if (path.GetLength() < 4 || path.Right(4).CompareNoCase(".xml") != 0) continue;
      CXmlDomFile xml;
      CString formatName;
      if (xml.Load(path) && xml.GetNodeText("//CASIO-Format/Data-Form/_formatName", formatName)) {
        int at = m_list.AddString(formatName);
        // The row carries the index of its path in m_aryFiles, so OnOK finds the right file
        // whatever order the list box keeps its rows in.
        m_list.SetItemData(at, (DWORD_PTR)m_aryFiles.Add(path));
      }
    }
  }
  // Brings back the format last used for this construction. If no row begins with that name
  // nothing is selected, and OK stays disabled until the user picks one.
  if (m_list.GetCount() > 0 && !m_strFormatName.IsEmpty())
    m_list.SelectString(-1, m_strFormatName);
  GetDlgItem(IDOK)->EnableWindow(m_list.GetCurSel() >= 0);
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(300) : nullptr, "CD-Rラベルの印刷",
                         "CD-Rラベルの印刷を行うため、DISC DESIGNER for CALS/ECを起動します。印字フォーマットをフォーマット一覧"
                         "より選択し、ＯＫボタンをクリックしてください。");
  m_header.SetHeaderHeight(90);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  return TRUE;
}

void CDlgCdLabel::OnSelChange() { GetDlgItem(IDOK)->EnableWindow(TRUE); }

// Writes into the loaded format document in memory; OnOK saves the result under another path, so
// the format file itself is not changed. Construction values come through the field function, by
// their Japanese field names, and an empty one is written as empty text.
void CDlgCdLabel::FillFormat(CXmlDomFile& xml, const std::function<CString(const char*)>& field,
                             const CString& totalDisk, const CTime& now) {
  const CString base = "//CASIO-Format/Data-Form/";
  auto set = [&](const char* path, const CString& value) { xml.SetNodeText(base + path, value); };
  set("_tecrisRegistrationNumber", field("工事番号"));
  set("businessDate", EraYear(field("発注年度")));
  CString number;
  number.Format("%d", now.GetYear());
  set("creationDate/year", EraYear(number));
  number.Format("%d", now.GetMonth());
  set("creationDate/month", number);
  set("_businessName", field("工事名称"));
  set("ownerName", field("発注者-大分類") + " " + field("発注者-中分類") + " " + field("発注者-小分類") + " ");
  set("accepterName", field("請負者名"));
  auto setDate = [&](const char* branch, const CString& date) {
    // The parts start at 0 because the result of SplitStoredDate is not checked: a text without
    // the year and month marks writes three zeros.
    int y = 0, m = 0, d = 0;
    SplitStoredDate(date, y, m, d);
    CString v;
    v.Format("%d", y);
    set(CString(branch) + "/year", v);
    v.Format("%d", m);
    set(CString(branch) + "/month", v);
    v.Format("%d", d);
    set(CString(branch) + "/day", v);
  };
  // The checker's name is written together with its definition date, so without a stored date
  // neither appears. The date of the check below does not depend on them.
  if (!MainOption.m_strVirusDefDate.IsEmpty()) {
    set("virusCheckInfo/software", MainOption.m_strVirusChkName);
    setDate("virusCheckInfo/definitionDate", MainOption.m_strVirusDefDate);
  }
  if (!MainOption.m_strChkDate.IsEmpty()) setDate("virusCheckInfo/checkDate", MainOption.m_strChkDate);
  // With a total of "3" the label gets start 1, end 3, total 3 and current 1.
  if (!totalDisk.IsEmpty()) {
    set("numbering/use", "0");
    set("numbering/start", "1");
    set("numbering/end", totalDisk);
    set("numbering/total", totalDisk);
    set("numbering/curr", "1");
  }
}

void CDlgCdLabel::OnOK() {
  int sel = m_list.GetCurSel();
  // A double click in the list calls OnOK directly, past the disabled button, so the selection is
  // checked again here.
  if (sel < 0) return;
  INT_PTR index = (INT_PTR)m_list.GetItemData(sel);
  if (index < 0 || index >= m_aryFiles.GetSize()) return;
  CXmlDomFile xml;
  if (!xml.Load(m_aryFiles[index])) {
    AfxMessageBox("フォーマットファイルを読み込めませんでした。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  CConstruction* con = m_pCon;
  auto field = [con](const char* name) {
    CString v;
    // A result of 0 or less counts as no value, and whatever was left in the text is dropped.
    if (con && con->GetField(name, v) <= 0) v.Empty();
    return v;
  };
  FillFormat(xml, field, m_strTotalDisk, CTime::GetCurrentTime());
  // The data file keeps its name, in a private folder of its own.
  CString folder = PrivateTempFolder();
  m_strDataPath = folder + "~TempFmt.edp";
  // Up to this point a failure keeps the dialog open, so another format can be tried. Once the
  // data file is written, a missing or failing label program closes the dialog with IDCANCEL.
  if (folder.IsEmpty() || !xml.Save(m_strDataPath)) {
    AfxMessageBox("ラベルデータファイルを作成できませんでした。", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  m_list.GetText(sel, m_strFormatName);
  // The choice is remembered before the label program is looked for, so it is kept even if that
  // program turns out to be missing.
  if (!m_strFormatName.IsEmpty() && m_pCon) {
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, NumberingKey(m_pCon)) == ERROR_SUCCESS)
      key.SetKeyValue("FORMAT_NAME", (LPCTSTR)m_strFormatName);
  }
  // The label program, by its full path below its installation folder.
  CString install;
  {
    CXRegKey key;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, "SOFTWARE/CASIO/DISC DESIGNER for CALS") == ERROR_SUCCESS)
      key.GetKeyValue("InstallPath", install);
  }
  if (install.IsEmpty()) {
    AfxMessageBox("ラベル印刷ソフトのインストール先が見つかりません。", MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return;
  }
  CString program = TrimSlash(install) + "\\bin\\Disc Designer for CALS.exe";
  // Falls back to the same name without its last four characters, ".exe", when only such a file
  // exists. If neither exists, the message below names the ".exe" path.
  if (!IsFile(program) && IsFile(program.Left(program.GetLength() - 4))) program = program.Left(program.GetLength() - 4);
  if (!IsFile(program)) {
    CString text;
    text.Format("ラベル印刷ソフト「%s」が見つかりません。", (LPCTSTR)program);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return;
  }
  // The data file is the single argument. No process handle is asked for, so the dialog closes
  // without waiting for the label program.
  if (!StartByPath(program, {m_strDataPath})) {
    ShowSystemErrorText(::GetLastError(), this);
    EndDialog(IDCANCEL);
    return;
  }
  EndDialog(IDOK);
}

// ---- CD writing program ------------------------------------------------------------

namespace {

const char kProgramFilter[] = "ﾌﾟﾛｸﾞﾗﾑ(*.exe)|*.exe|すべてのﾌｧｲﾙ|*.*|";

// Shared by the CD writer and virus checker dialogs. An empty result means the user cancelled, and
// the callers then leave their edit as it was.
CString ChooseProgram(CWnd* owner) {
  CFileDialog dlg(TRUE, nullptr, nullptr, 0x1A04, kProgramFilter, owner);
  if (dlg.DoModal() != IDOK) return CString();
  return dlg.GetPathName();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgCdWriter, CDialog)
  ON_BN_CLICKED(1365, OnBrowse)
  ON_EN_UPDATE(1358, OnProgramChanged)
  ON_BN_CLICKED(1364, OnRun)
END_MESSAGE_MAP()

CDlgCdWriter::CDlgCdWriter(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgCdWriter::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1358, m_strProgram);
}

BOOL CDlgCdWriter::OnInitDialog() {
  {
    CXRegKey key;
    if (key.OpenPath(HKEY_CURRENT_USER, CString(kOptionsRoot) + "/XML/Dirs") == ERROR_SUCCESS)
      key.GetKeyValue("ExPath", m_strOutDir);
  }
  // Must come before CDialog::OnInitDialog, which copies the members into the controls through
  // DoDataExchange.
  m_strProgram = MainOption.m_strCDPathName;
  CDialog::OnInitDialog();
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(395) : nullptr, "CD-R書き込みｿﾌﾄの起動",
                         "CD-R書き込みｿﾌﾄを起動します。実行するﾌﾟﾛｸﾞﾗﾑの場所を指定して「実行」をクリックしてください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  GetDlgItem(1364)->EnableWindow(!m_strProgram.IsEmpty());
  return TRUE;
}

void CDlgCdWriter::OnBrowse() {
  CString path = ChooseProgram(this);
  if (!path.IsEmpty()) SetDlgItemText(1358, path);
  OnProgramChanged();
}

void CDlgCdWriter::OnProgramChanged() {
  GetDlgItemText(1358, m_strProgram);
  GetDlgItem(1364)->EnableWindow(!m_strProgram.IsEmpty());
}

void CDlgCdWriter::OnRun() {
  UpdateData(TRUE);
  CString dir = TrimSlash(m_strOutDir);
  if (!dir.IsEmpty()) {
    // A delivery split over several discs: its "disk" folders are what goes
    // onto each disc.
    CFileFind find;
    BOOL more = find.FindFile(dir + "\\*.*");
    while (more) {
      more = find.FindNextFile();
      if (!find.IsDirectory() || find.IsDots()) continue;
      CString name = find.GetFileName();
      // Compares the first four letters without regard to case, so "DISK1" and "disk02" both
      // match. The first match is enough for the reminder, and the loop ends there.
      if (name.Left(4).CompareNoCase("disk") == 0) {
        CString text;
        text.Format("【注意】分割指定をして提出データを作成した場合は、%sなど中身（%sなどのフォルダの中にあるファイル）を"
                    "コピーしてください。",
                    (LPCTSTR)name, (LPCTSTR)name);
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        break;
      }
    }
  }
  // The writing program by its full path; nothing is said when it fails.
  StartByPath(m_strProgram, {});
  // The output folder is opened whether or not the program started, so its files can be dragged
  // into the writing program. The dialog itself stays open.
  if (!dir.IsEmpty() && IsFolder(dir)) shell::Open(GetSafeHwnd(), "open", dir);
}

// Leaving the dialog this way is what stores the program path in MainOption; OnRun uses the path
// without storing it.
void CDlgCdWriter::OnCancel() {
  GetDlgItemText(1358, MainOption.m_strCDPathName);
  CDialog::OnCancel();
}

// ---- Virus checker -------------------------------------------------------------------

// The checker's process, awaited by a worker thread that posts the end.
struct CDlgVirusCheck::Wait {
  // A joinable std::thread must not be destroyed, as that ends the whole program. Both places that
  // delete a Wait therefore join first.
  std::thread thread;
};

BEGIN_MESSAGE_MAP(CDlgVirusCheck, CDialog)
  ON_BN_CLICKED(1353, OnBrowseProgram)
  ON_BN_CLICKED(1357, OnBrowseFolder)
  ON_EN_UPDATE(1358, OnProgramChanged)
  ON_MESSAGE(WM_CHECK_ENDED, OnCheckEnded)
END_MESSAGE_MAP()

CDlgVirusCheck::CDlgVirusCheck(CWnd* parent) : CDialog(IDD, parent), m_pWait(nullptr) {
  if (!MainOption.m_strChkDate.IsEmpty()) m_strLast.Format("前回(%s)", (LPCTSTR)MainOption.m_strChkDate);
}

CDlgVirusCheck::~CDlgVirusCheck() {
  // If a check is still running, this blocks until the checker's process has ended.
  if (m_pWait) {
    if (m_pWait->thread.joinable()) m_pWait->thread.join();
    delete m_pWait;
  }
}

void CDlgVirusCheck::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, 1358, m_strProgram);
  DDX_Text(pDX, 1359, m_strFolder);
  DDX_Text(pDX, 1360, m_strName);
  DDX_Text(pDX, 1364, m_strLast);
  DDX_Control(pDX, 1362, m_checkDate);
  DDX_Control(pDX, 1363, m_defDate);
}

BOOL CDlgVirusCheck::OnInitDialog() {
  m_strFolder = MainOption.m_strChkPath;
  m_strProgram = MainOption.m_strRunPathName;
  m_strName = MainOption.m_strVirusChkName;
  CDialog::OnInitDialog();
  int y, m, d;
  // The date can be set only after the base call above, which attaches m_defDate to its control.
  // Without a readable stored date the control keeps its own initial date.
  if (!MainOption.m_strVirusDefDate.IsEmpty() && SplitStoredDate(MainOption.m_strVirusDefDate, y, m, d)) {
    CTime t(y, m, d, 0, 0, 0);
    m_defDate.SetTime(&t);
  }
  m_header.SetHeaderData(AfxGetApp() ? AfxGetApp()->LoadIcon(394) : nullptr, "ｳｨﾙｽﾁｪｯｸｿﾌﾄの起動",
                         "ｳｨﾙｽﾁｪｯｸｿﾌﾄを起動します。実行ﾌｧｲﾙの場所にｳｨﾙｽﾁｪｯｸｿﾌﾄを指定してください。");
  m_header.SetHeaderHeight(60);
  m_header.Init(this);
  m_header.MoveCtrls(this);
  GetDlgItem(IDOK)->EnableWindow(!m_strProgram.IsEmpty());
  return TRUE;
}

void CDlgVirusCheck::OnBrowseProgram() {
  CString path = ChooseProgram(this);
  if (!path.IsEmpty()) SetDlgItemText(1358, path);
  OnProgramChanged();
}

void CDlgVirusCheck::OnBrowseFolder() {
  std::string chosen;
  if (shell::BrowseForFolder(GetSafeHwnd(), "ﾁｪｯｸする場所を指定してください。", "", 1, nullptr, chosen))
    SetDlgItemText(1359, chosen.c_str());
  // Setting the edit does not change m_strFolder; this reads the new text, and the other fields,
  // back into the members.
  UpdateData(TRUE);
}

void CDlgVirusCheck::OnProgramChanged() {
  // Only the program's edit: the others may not be filled yet.
  GetDlgItemText(1358, m_strProgram);
  GetDlgItem(IDOK)->EnableWindow(!m_strProgram.IsEmpty());
}

// "実行": the checker runs with the folder as one argument (a folder with
// blanks stays one argument); the dialog is disabled until it ends. A
// checker that cannot be started records no check date: the date of the
// previous check stays.
void CDlgVirusCheck::OnOK() {
  // A non-null m_pWait means a checker is running, so a second one is not started.
  if (m_pWait) return;
  UpdateData(TRUE);
  CTime day;
  m_checkDate.GetTime(day);
  // The date is held here and reaches MainOption in OnCheckEnded, so a checker that fails to start
  // leaves the stored date alone.
  m_strPendingDate = FormatStoredDate(day.GetYear(), day.GetMonth(), day.GetDay());
  std::vector<CString> args;
  if (!m_strFolder.IsEmpty()) args.push_back(m_strFolder);
  HANDLE process = NULL;
  EnableWindow(FALSE);
  if (!StartByPath(m_strProgram, args, &process)) {
    // The code is saved at once, because the window call that follows may replace the thread's
    // last error.
    DWORD error = ::GetLastError();
    EnableWindow(TRUE);
    ShowSystemErrorText(error, this);
    return;
  }
  m_pWait = new Wait;
  HWND self = GetSafeHwnd();
  // The worker gets copies of the two handles and does not touch the dialog object. It owns the
  // process handle and closes it, then posts a message, so that members and controls are changed
  // on the dialog's own thread.
  m_pWait->thread = std::thread([process, self] {
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    ::PostMessage(self, WM_CHECK_ENDED, 0, 0);
  });
}

LRESULT CDlgVirusCheck::OnCheckEnded(WPARAM wParam, LPARAM) {
  if (m_pWait) {
    // The post is the worker's last step, so this join waits only briefly. Clearing m_pWait
    // afterwards lets OnOK and OnCancel act again.
    if (m_pWait->thread.joinable()) m_pWait->thread.join();
    delete m_pWait;
    m_pWait = nullptr;
  }
  EnableWindow(TRUE);
  // The date of the check is kept only for a check that ran to its end.
  if ((int)wParam == 0) {
    MainOption.m_strChkDate = m_strPendingDate;
    m_strLast.Format("前回(%s)", (LPCTSTR)MainOption.m_strChkDate);
    SetDlgItemText(1364, m_strLast);
  }
  return 0;
}

void CDlgVirusCheck::OnCancel() {
  // Closing is refused while the checker runs: the window must still be there to receive
  // WM_CHECK_ENDED.
  if (m_pWait) return;
  UpdateData(TRUE);
  MainOption.m_strChkPath = m_strFolder;
  MainOption.m_strRunPathName = m_strProgram;
  MainOption.m_strVirusChkName = m_strName;
  CTime day;
  m_defDate.GetTime(day);
  // The definition date is stored as the control shows it, even if the user did not touch it. From
  // then on FillFormat finds a date and writes the checker's details on the label.
  MainOption.m_strVirusDefDate = FormatStoredDate(day.GetYear(), day.GetMonth(), day.GetDay());
  CDialog::OnCancel();
}
