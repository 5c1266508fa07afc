// The local database file, its search on the drives, and the progress and
// drive choice windows of that search.
#include "ApiLocalDB.h"

#include <afxdb.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../records/src/RecUtil.h"
#include "ApiDataSource.h"
#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "win/pathmap.h"

namespace {

// SearchFolder returns 0 at once for a folder path with more characters than this. The limit also
// bounds the recursion, since each level lengthens the path by at least a backslash.
const int kDeepestFolder = 230;

// A local database file: the Access name of the original design or the
// SQLite file that takes its place.
bool IsDatabaseFile(const CString& name)
{
    // Works on a lowercased copy so that "PHOTO.MDB" matches too. The ending alone decides: "a.db"
    // passes, "a.db.bak" does not, and the file's content is not looked at.
    CString lower = name;
    lower.MakeLower();
    return lower.Right(4) == ".mdb" || lower.Right(3) == ".db";
}

std::vector<CString> LogicalDrives()
{
    std::vector<CString> drives;
    char buf[1000] = {0};
    DWORD n = GetLogicalDriveStrings(sizeof buf, buf);
    // The buffer holds strings such as "C:\", each closed by a null, with an empty string after
    // the last. Stepping by strlen + 1 lands on the next one, and the empty string ends the loop.
    // A failed call gives n = 0 and so an empty list.
    for (const char* p = buf; n && *p; p += strlen(p) + 1) drives.push_back(p);
    return drives;
}

CString NoBackslash(const CString& s)
{
    // "C:\" becomes "C:", so callers can append "\\" or a path that starts with a backslash
    // without doubling it.
    CString t = s;
    t.TrimRight('\\');
    return t;
}

// The closing backslash stays: "C:\data\a.mdb" gives "C:\data\". With no backslash ReverseFind
// returns -1, the length becomes 0 and the result is empty.
CString FolderOf(const CString& file) { return file.Left(file.ReverseFind('\\') + 1); }

// The file becomes the local database and its folder the photo folder:
// 1 both done, 0 the folder not registered, -1 the data source not changed.
int UseDatabase(const CString& file)
{
    // The data source goes first: if it cannot be changed, the folder registration is left alone.
    // A result of 0 therefore means that the new data source is already in force.
    if (!ChangeDataSource(file)) return -1;
    CString key = "Picture", folder = FolderOf(file);
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty() || RegSetDir(key, folder) != ERROR_SUCCESS) return 0;
    CString text;
    text.Format("データベース位置が「%s」\nデータ管理フォルダ位置が「%s」に変更されました。", (LPCTSTR)file,
                (LPCTSTR)folder);
    AfxMessageBox(text, MB_OK);
    return 1;
}

// Folders not searched below: the system's own and the kernel's views.
bool IsSystemFolder(const CString& folder)
{
    // The drive prefix is cut off, so "C:\WINDOWS" is compared as "\WINDOWS". The comparison is
    // exact and covers the folder itself, not what lies below it; SearchFolder keeps out of the
    // lower levels by not descending.
    CString rest = folder.GetLength() > 1 && folder[1] == ':' ? folder.Mid(2) : folder;
    static const char* const kNames[] = {"\\RECYCLER", "\\Recycled", "\\Program Files", "\\WINDOWS", "\\WINNT",
                                         "\\proc",     "\\sys",      "\\dev"};
    for (const char* n : kNames)
        if (rest == n) return true;
    return false;
}

bool IsLink(const CString& path)
{
    std::string p;
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to its target. A path that cannot
    // be mapped or does not exist counts as no link.
    return win::ToLinuxPath(path, p) && lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Searches a folder tree: 1 found and made current, 0 not found, -1 stopped.
int SearchFolder(const CString& folder, CDlgProgress& progress)
{
    if (folder.GetLength() > kDeepestFolder) return 0;
    CArray<rec::DirEntry, rec::DirEntry&> entries;
    if (!rec::ListFolder(folder + "\\", entries)) return 0;
    const bool system = IsSystemFolder(folder);
    for (int i = 0; i < entries.GetSize(); ++i) {
        // Asked once per entry. IsCanceled clears the flag as it reads it, so after a "No" the
        // search runs on until Cancel is pressed again.
        if (progress.GetSafeHwnd() && progress.IsCanceled() &&
            AfxMessageBox("検索を中止してもよろしいですか？", MB_YESNO) == IDYES)
            return -1;
        CString path = folder + "\\" + entries[i].name;
        // A link to a folder higher up would lead the recursion round in circles, and one to
        // another place would bring in files from outside this tree.
        if (IsLink(path)) continue;
        if (!entries[i].folder) {
            if (progress.GetSafeHwnd()) progress.SetStatus(path);
            if (!IsDatabaseFile(entries[i].name)) continue;
            CString question;
            question.Format("「%s」にデータベースが見つかりました。このデータベースを使用するように設定を変更しますか？",
                            (LPCTSTR)(folder + "\\"));
            if (AfxMessageBox(question, MB_YESNO) == IDYES) return UseDatabase(path);
            if (AfxMessageBox("検索を続行しますか？", MB_YESNO) != IDYES) return -1;
            continue;
        }
        if (system || IsSystemFolder(path)) continue;
        int r = SearchFolder(path, progress);
        // Only 0 goes on to the next entry. Both 1 and -1 climb through every level of the
        // recursion, which ends the whole search.
        if (r != 0) return r;
    }
    return 0;
}

}  // namespace

// ------------------------------------------------------------- the file

int CreateMDB(int)
{
    // Declared before sys, so it is destroyed after it; keep that order.
    api::SavedConnection keep;
    CDBSystem sys(NULL, NULL, 1, 0, 0);
    // Only a positive status is success. Status 0 and -4 have their own messages; other negative
    // values return 0 without one.
    if (sys.m_nStatus > 0) return 1;
    if (sys.m_nStatus == 0)
        AfxMessageBox("データベースが正しく設定されていません。", MB_OK | MB_ICONSTOP);
    else if (sys.m_nStatus == -4)
        AfxMessageBox("旧バージョンのデータベースが選択されています。\n「ユーティリティ－データベースの変更」で正しいMDBファイルを選択してください。",
                      MB_OK | MB_ICONSTOP);
    return 0;
}

int ReConvertMDB()
{
    char pic[MAX_PATH + 1] = {0};
    if (!GetPicPath(pic, sizeof pic)) return 1;
    // The backslash has to go first: "C:\photo\" becomes "C:\photo.bak", whereas "C:\photo\.bak"
    // would lie inside the folder that is to be renamed.
    CString folder = NoBackslash(pic), aside = folder + ".bak";
    if (!MoveFile(folder, aside)) {
        AfxMessageBox("フォルダ名を変更できないため処理を中断します。", MB_OK | MB_ICONSTOP);
        return 0;
    }
    CString dsn;
    // The name is read before the key is deleted and written back if CreateMDB returns 0, when the
    // folder gets its old name again too. After a success the old folder stays under its ".bak"
    // name.
    RegGetCurDsn(dsn);
    RegDeleteKey(HKEY_CURRENT_USER, api::kOdbcKey);
    if (CreateMDB(1)) return 1;
    RegSetCurDsn(dsn);
    MoveFile(aside, folder);
    return 0;
}

int GetMDBPath(char* buffer, int size)
{
    CString path;
    // A path that is not registered and a registered file that no longer exists both give 0, and
    // the buffer is then left untouched.
    if (RegGetMdbPath(path) != ERROR_SUCCESS || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return 0;
    return api::CopyOut(buffer, size, path);
}

int GetLocalDataPath(char* buffer, int size)
{
    // The result is 1 even when no folder is registered. The buffer is not written in that case,
    // so the caller has to initialize it to tell the two apart.
    CString folder;
    if (RegGetPicDir(folder) == ERROR_SUCCESS && !folder.IsEmpty()) {
        if (folder.Right(1) != "\\") folder += "\\";
        api::CopyOut(buffer, size, folder);
    }
    return 1;
}

int GetMDBSize(char* buffer, int size)
{
    char path[MAX_PATH + 1] = {0};
    if (!GetMDBPath(path, sizeof path)) return 0;
    DWORD bytes = 0;
    if (GetFileSizeByName(path, &bytes) < 0) return 0;
    // Dividing by 1024.0 keeps the fraction: 1536 bytes are passed on as 1.5.
    return api::CopyOut(buffer, size, FormatKBSize(bytes / 1024.0));
}

// ------------------------------------------------------------- the search

int SearchMDBbyLogicalDrive(const char* expected)
{
    char drive[_MAX_DRIVE] = {0}, dir[_MAX_DIR] = {0}, name[_MAX_FNAME] = {0}, ext[_MAX_EXT] = {0};
    _splitpath(expected ? expected : "", drive, dir, name, ext);
    std::vector<CString> drives = LogicalDrives();

    // The same place on every drive first.
    for (const CString& d : drives) {
        CString root = NoBackslash(d), candidate;
        // The split parts keep their separators, so they join without any added. With
        // "C:\data\a.mdb" expected and "D:\" as the drive, "D:" + "\data\" + "a" + ".mdb" gives
        // "D:\data\a.mdb".
        candidate.Format("%s%s%s%s", (LPCTSTR)root, dir, name, ext);
        if (GetFileAttributes(candidate) == INVALID_FILE_ATTRIBUTES) continue;
        CString question;
        question.Format("「%s%s」にデータベースが見つかりました。このデータベースを使用するように設定を変更しますか？",
                        (LPCTSTR)root, dir);
        if (AfxMessageBox(question, MB_YESNO) == IDYES) {
            int r = UseDatabase(candidate);
            // An unchanged data source ends the search with 0. An unregistered folder only leaves
            // this loop, and the drive choice follows.
            if (r < 0) return 0;
            if (r > 0) return 1;
            break;
        }
        if (AfxMessageBox("検索を続行しますか？", MB_YESNO) != IDYES) return 0;
    }

    // Then whole drives, as the user chooses.
    int total = 0;
    // Each drive weighs its string length plus 1, and the "ALL" branch adds the same amounts.
    // "C:\" and "D:\" give a total of 8, so the bar stands at 50% after the first and 100% after
    // the second.
    for (const CString& d : drives) total += d.GetLength() + 1;
    CDlgProgress progress;
    // Must be set before Create, because OnInitDialog hands the range to the bar. If Create fails
    // the search still runs, which is why later uses test GetSafeHwnd first.
    progress.m_nUpper = total;
    progress.Create(AfxGetMainWnd());
    int result = 0;
    for (;;) {
        CDlgDriveSel choice;
        choice.m_strDrive = drive;
        if (choice.DoModal() != IDOK || choice.m_strDrive.IsEmpty()) break;
        if (choice.m_strDrive == "ALL") {
            int done = 0, r = 0;
            for (const CString& d : drives) {
                r = SearchFolder(NoBackslash(d), progress);
                done += d.GetLength() + 1;
                if (progress.GetSafeHwnd()) progress.SetPos(done);
                if (r != 0) break;
            }
            // A search stopped by the user (-1) is reported as 0, the same as nothing found.
            result = r > 0 ? 1 : 0;
            break;
        }
        int r = SearchFolder(NoBackslash(choice.m_strDrive), progress);
        if (r != 0) {
            result = r > 0 ? 1 : 0;
            break;
        }
        CString again;
        again.Format("%sドライブにデータベースは見つかりませんでした。他のドライブを検索しますか？",
                     (LPCTSTR)choice.m_strDrive);
        if (AfxMessageBox(again, MB_YESNO | MB_ICONQUESTION) != IDYES) break;
    }
    // Every way out of the loop comes through here, since DestroyWindow also gives the main window
    // back to the user.
    if (progress.GetSafeHwnd()) progress.DestroyWindow();
    return result;
}

// ------------------------------------------------------------- dialog 1016

CDlgProgress::CDlgProgress()
    : m_nLower(0), m_nUpper(100), m_nStep(10), m_bCancel(FALSE), m_pOwner(NULL), m_bOwnerDisabled(FALSE)
{
}

BOOL CDlgProgress::Create(CWnd* pWnd)
{
    m_pOwner = CWnd::GetSafeOwner(pWnd, NULL);
    // Disabling the owner makes this modeless window act like a modal one while PumpMessages
    // dispatches input. The flag records that it was done here, so an owner that was already
    // disabled is not enabled at the end.
    if (m_pOwner && m_pOwner->IsWindowEnabled()) {
        m_pOwner->EnableWindow(FALSE);
        m_bOwnerDisabled = TRUE;
    }
    COwnResources own;
    if (!CDialog::Create(IDD_PROGRESS, pWnd)) {
        if (m_bOwnerDisabled) m_pOwner->EnableWindow(TRUE);
        m_bOwnerDisabled = FALSE;
        return FALSE;
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CDlgProgress::DestroyWindow()
{
    // The owner is enabled before the window goes; otherwise Windows could not activate it and
    // might bring another program to the front.
    if (m_bOwnerDisabled && m_pOwner) m_pOwner->EnableWindow(TRUE);
    m_bOwnerDisabled = FALSE;
    return CDialog::DestroyWindow();
}

BOOL CDlgProgress::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_progress.SubclassDlgItem(IDC_PROGRESS_BAR, this);
    // PBM_SETRANGE takes both limits packed as 16-bit words, so neither may exceed 65535.
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(m_nLower, m_nUpper));
    m_progress.SetStep(m_nStep);
    m_progress.SetPos(m_nLower);
    return TRUE;
}

void CDlgProgress::SetStatus(const char* text) { SetDlgItemText(IDC_PROGRESS_STATUS, text ? text : ""); }

void CDlgProgress::SetRange(int lower, int upper)
{
    m_nLower = lower;
    m_nUpper = upper;
    if (m_progress.GetSafeHwnd()) m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
}

void CDlgProgress::SetPos(int pos)
{
    PumpMessages();
    if (m_progress.GetSafeHwnd()) m_progress.SetPos(pos);
    int span = m_nUpper - m_nLower;
    // With limits 0 and 8, position 4 gives 4 * 100 / 8 = 50. An empty range gives 0 instead of a
    // division by zero.
    int percent = span ? (pos - m_nLower) * 100 / span : 0;
    // 100 is kept as it is, while larger values wrap: 130 shows as 30.
    if (percent != 100) percent %= 100;
    CString text, old;
    text.Format("%d%c", percent, '%');
    GetDlgItemText(IDC_PROGRESS_PERCENT, old);
    // Written only when the text differs, which spares the label needless repainting.
    if (text != old) SetDlgItemText(IDC_PROGRESS_PERCENT, text);
}

BOOL CDlgProgress::IsCanceled()
{
    PumpMessages();
    // Reading resets the flag, so each press of Cancel is reported once.
    BOOL cancel = m_bCancel;
    m_bCancel = FALSE;
    return cancel;
}

void CDlgProgress::PumpMessages()
{
    MSG msg;
    // The search does not return to the program's message loop, so the queue is emptied here.
    // Without this a click on Cancel would not arrive and the window would not repaint.
    // IsDialogMessage handles the dialog's own messages, keyboard included; the rest are
    // dispatched normally.
    while (::PeekMessage(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (GetSafeHwnd() && ::IsDialogMessage(m_hWnd, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

// The base class is not called, because it would end the dialog. The window stays until the search
// has read the flag and the user has confirmed.
void CDlgProgress::OnCancel() { m_bCancel = TRUE; }

// ------------------------------------------------------------- dialog 1052

BEGIN_MESSAGE_MAP(CDlgDriveSel, CDialog)
ON_BN_CLICKED(IDC_DRIVESEL_ALL, OnAll)
ON_BN_CLICKED(IDC_DRIVESEL_ONE, OnOne)
END_MESSAGE_MAP()

CDlgDriveSel::CDlgDriveSel(CWnd* pParent) : CDialog(IDD_DRIVESEL, pParent) {}

int CDlgDriveSel::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgDriveSel::OnInitDialog()
{
    CDialog::OnInitDialog();
    CComboBox* box = (CComboBox*)GetDlgItem(IDC_DRIVESEL_DRIVE);
    for (const CString& d : LogicalDrives()) box->AddString(NoBackslash(d));
    // The list holds "C:" without a backslash, so the preset is stripped in the same way before
    // the exact match. An unknown or empty drive selects the first entry.
    int preset = m_strDrive.IsEmpty() ? -1 : box->FindStringExact(-1, NoBackslash(m_strDrive));
    box->SetCurSel(preset >= 0 ? preset : 0);
    CheckDlgButton(IDC_DRIVESEL_ALL, BST_CHECKED);
    CheckDlgButton(IDC_DRIVESEL_ONE, BST_UNCHECKED);
    box->EnableWindow(FALSE);
    return TRUE;
}

void CDlgDriveSel::OnAll() { GetDlgItem(IDC_DRIVESEL_DRIVE)->EnableWindow(FALSE); }

void CDlgDriveSel::OnOne() { GetDlgItem(IDC_DRIVESEL_DRIVE)->EnableWindow(TRUE); }

void CDlgDriveSel::OnOK()
{
    // "ALL" is the marker that SearchMDBbyLogicalDrive compares with; otherwise the text is a
    // drive such as "C:".
    if (IsDlgButtonChecked(IDC_DRIVESEL_ALL))
        m_strDrive = "ALL";
    else
        GetDlgItemText(IDC_DRIVESEL_DRIVE, m_strDrive);
    EndDialog(IDOK);
}
