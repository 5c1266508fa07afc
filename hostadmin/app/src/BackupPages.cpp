// The backup page and the restore page: both run their work as a job of the
// server's agent and wait for it while the window keeps being served.
#include <sys/stat.h>

#include <PathFunc.h>
#include <XRegKey.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <chrono>
#include <filesystem>
#include <thread>

#include <shell/shell.h>

#include "Agent.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServerBackup.h"
#include "dblink.h"
#include "ServerUsers.h"
#include "dbms/odbc.h"

using namespace hostadmin;
namespace fs = std::filesystem;

namespace {

// The leading space is part of the word: computer "SV01" gives the backup name "SV01 バックアップ". The
// restore page cuts the word off again to show the database name, and RunRestore refuses a name
// without it.
const char* const kBackupWord = " バックアップ";
const char* const kNoDatabase = "データベースが存在しません。データベースの作成を行ってから再度実行してください。";

std::string Native(const CString& path) { return dbms::ToUtf8((LPCTSTR)path); }

// An empty folder stays empty, so a path that was never chosen does not turn into "/". "/bk"
// becomes "/bk/", and "/bk/" is left as it is.
CString WithSlash(CString folder)
{
    if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
    return folder;
}

// The slash stays on the result: "/bk/a.bak" gives "/bk/". A name with no slash gives an empty
// text, which RunBackup takes as a destination it cannot find.
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash >= 0 ? path.Left(slash + 1) : CString();
}

// Both pages take a failed connection as "there is no database", whatever the reason for the
// failure; 0 from OpenConnect is success.
bool AdminConnects(const Logins& logins)
{
    Cdblink link;
    return link.OpenConnect(ServerConnect(logins.admin.database.c_str(), logins.admin.user.c_str(),
                                          logins.admin.password.c_str())) == 0;
}

// The values of one backup, kept under the server key by its name.
CString BackupKey(const CString& name) { return CString(kServerKey) + "\\" + name; }

// FALSE covers an empty name, a missing key and a missing value alike, so callers fall back to
// their defaults without telling these apart.
BOOL GetBackupValue(const CString& name, const char* value, CString& text)
{
    CXRegKey key;
    if (name.IsEmpty() || key.OpenPath(HKEY_LOCAL_MACHINE, BackupKey(name)) != ERROR_SUCCESS) return FALSE;
    return key.GetKeyValue(value, text) == ERROR_SUCCESS;
}

// The folder below which the server keeps its data, when one is set.
CString DataRoot()
{
    CXRegKey key;
    CString root;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\MSSQLServer\\Setup") == ERROR_SUCCESS)
        key.GetKeyValue("SQLDataRoot", root);
    // Callers append "/Picture/" or "/backup/", so a closing slash is cut here: "/srv/data/"
    // becomes "/srv/data". With no root set the result is empty and Refresh proposes no paths.
    root.TrimRight("/");
    return root;
}

// The result of the last run of a job, as the job log keeps it.
CString LastResult(const ServerLogin& sa, const char* job)
{
    JobLogRow row;
    if (!ReadJobLog(sa, job, row)) return "";
    // Blanks within a time are padding and turn into zeros, so " 9: 5" ends as "9:05". The leading
    // blanks have to go first, or they would become zeros too.
    row.start.TrimLeft();
    row.end.TrimLeft();
    row.start.Replace(" ", "0");
    row.end.Replace(" ", "0");
    CString text;
    // Success shows both times, a failure only the start. A failure without a message, like any
    // other result, leaves the text empty, and the page then shows nothing.
    if (row.result == "成功")
        text.Format("%s(開始)\n%s(終了)で正常終了しています。", (LPCTSTR)row.start, (LPCTSTR)row.end);
    else if (row.result == "失敗" && !row.message.IsEmpty())
        text.Format("%s(開始)\n処理の途中で失敗しています。", (LPCTSTR)row.start);
    return text;
}

// Starts the job and waits for its end on a worker thread while this
// thread keeps serving the windows. 1 when the run succeeded.
int RunAndWait(CSqlJob& job, CString& message)
{
    // A job that could not be started leaves the message to the page.
    message.Empty();
    if (job.Start() != 1) return -1;
    // Only this flag is shared while both threads run. The worker writes result and why before it
    // sets the flag, and this thread reads them after the join, so they need no lock.
    std::atomic<bool> done{false};
    int result = 0;
    CString why;
    // The worker holds references to locals of this function, so the function must not return
    // before the join below.
    std::thread worker([&] {
        result = job.WaitForEnd(&why);
        done = true;
    });
    // WaitServing drops key and mouse messages, so the buttons of the page cannot start a second
    // job while this one runs.
    WaitServing([&] { return done.load(); });
    worker.join();
    message = why;
    // Every outcome other than 1 is folded into -1, so the pages have just one value to test for
    // success.
    return result == 1 ? 1 : -1;
}

}  // namespace

// An empty argument leaves the stored value alone, which lets a caller change one path by passing
// "" for the others, as OnDataFolder does. Failures are silent.
void SaveBackupSettings(const CString& name, const CString& file, const CString& data, const CString& dataBackup)
{
    if (name.IsEmpty()) return;
    CXRegKey key;
    // CreatePath makes the key at the first save of a name; GetBackupValue only opens it, so
    // reading never leaves an empty key behind.
    if (key.CreatePath(HKEY_LOCAL_MACHINE, BackupKey(name)) != ERROR_SUCCESS) return;
    if (!file.IsEmpty()) key.SetKeyValue("dbbkpath", (LPCTSTR)file);
    if (!data.IsEmpty()) key.SetKeyValue("picpath", (LPCTSTR)data);
    if (!dataBackup.IsEmpty()) key.SetKeyValue("picbkpath", (LPCTSTR)dataBackup);
}

// ---- backup ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBackupDBPage, CPropertyPage)
    ON_BN_CLICKED(IDC_BK_START, OnStart)
    ON_BN_CLICKED(IDC_BK_FILEBROWSE, OnFileFolder)
    ON_BN_CLICKED(IDC_BK_DATABROWSE, OnDataFolder)
    ON_BN_CLICKED(IDC_BK_STARTSTOP, OnStartStop)
    ON_BN_CLICKED(IDC_BK_DELSCHED, OnDeleteSchedule)
    ON_BN_CLICKED(IDC_BK_CLEAR, OnClear)
    ON_BN_CLICKED(IDC_BK_EDIT, OnEditSchedule)
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CBackupDBPage::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
{
    HBRUSH brush = CPropertyPage::OnCtlColor(pDC, pWnd, nCtlColor);
    // The colour follows the text that ShowSchedule puts into the status field, so the two
    // literals below must stay equal to the ones there: blue for running, red for stopped, black
    // for no schedule.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_BK_STATUS) {
        CString status;
        pWnd->GetWindowText(status);
        pDC->SetTextColor(status == "開始中" ? RGB(0, 0, 255) : status == "停止中" ? RGB(255, 0, 0) : RGB(0, 0, 0));
    }
    return brush;
}

// The paths are read from the controls and not from the stored settings, so a caller has to fill
// the fields before it calls this.
void CBackupDBPage::ShowSizes()
{
    CString name, file, dataBackup, data;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_FILE, file);
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    GetDlgItemText(IDC_BK_DATA, data);
    CString dbSize;
    Cdblink link;
    // Connecting, querying and fetching each return 0 on success. When one fails the rest are
    // skipped and the size stays blank, while the free space is still shown.
    if (link.OpenConnect(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                       m_logins.admin.password.c_str())) == 0 &&
        link.SelectSQL("SELECT pg_size_pretty(pg_database_size(current_database()))") == 0 && link.NextRec() == 0)
        dbSize = "データベース容量:" + link.GetValue(1);
    CString line;
    line.Format("[%s\t %s]", (LPCTSTR)dbSize, (LPCTSTR)FreeSpaceText(FolderOf(file)));
    SetDlgItemText(IDC_BK_DBSIZE, line);
    CString dataSize;
    // GetFolderSize walks the whole tree, so a large data folder takes time here. Its bytes are
    // divided by 1024 * 1024: 5242880 bytes show as "5 MB".
    if (!data.IsEmpty()) dataSize.Format("データファイル容量:%.f MB", GetFolderSize(data) / 1048576.0);
    line.Format("[%s\t %s]", (LPCTSTR)dataSize, (LPCTSTR)FreeSpaceText(dataBackup));
    SetDlgItemText(IDC_BK_DATASIZE, line);
}

// Whether a one-time schedule's moment lies a minute or more in the past.
bool OneTimePassed(const CJobSchedule& s)
{
    // A schedule that repeats, or one without a date, is never over, so ShowSchedule keeps its
    // job.
    if (s.freq_type != 1 || s.active_start_date == 0) return false;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    // The date is one decimal number: 20240305 gives year 124 since 1900, month 2 counted from
    // zero, and day 5.
    tm.tm_year = s.active_start_date / 10000 - 1900;
    tm.tm_mon = s.active_start_date / 100 % 100 - 1;
    tm.tm_mday = s.active_start_date % 100;
    // The time is packed the same way without leading zeros: 93015 is 9 hours, 30 minutes, 15
    // seconds.
    tm.tm_hour = s.active_start_time / 10000;
    tm.tm_min = s.active_start_time / 100 % 100;
    tm.tm_sec = s.active_start_time % 100;
    // -1 lets mktime find out whether summer time applied on that date; a fixed value could move
    // the moment by an hour.
    tm.tm_isdst = -1;
    // mktime would accept month 13 and roll it into the next year, so a date out of range is
    // refused first and counts as not passed.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31) return false;
    // With a start at 12:00:00 this is false at 12:00:59 and true from 12:01:00, which leaves the
    // agent a minute to pick up the run.
    return time(nullptr) - mktime(&tm) >= 60;
}

// Whether a run of the job is asked for or running.
bool JobBusy(const ServerLogin& sa, const char* job)
{
    Cdblink link;
    // When the state cannot be read the job counts as busy. ShowSchedule deletes a passed job only
    // when this is false, so a failed connection never costs a job.
    if (link.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str())) != 0) return true;
    return link.SelectSQL("SELECT count(*) FROM runs WHERE job = ? AND status IN ('requested', 'running')", {job}) != 0 ||
           link.NextRec() != 0 || atol(link.GetValue(1)) > 0;
}

void CBackupDBPage::ShowSchedule()
{
    CSqlJob job(m_logins.sa, CSqlJob::BackupJobName());
    CJobSchedule schedule;
    // A job that has no schedule is shown as no schedule at all; such a job exists for a while
    // during RunBackup.
    bool exists = job.Exists() && job.LoadSchedule(schedule) && schedule.exists;
    // A one-time schedule that has run is removed with its job.
    if (exists && OneTimePassed(schedule) && !JobBusy(m_logins.sa, CSqlJob::BackupJobName())) {
        // The busy test above matters for a one-time backup that takes longer than a minute: its
        // moment has passed, but its job must not be deleted while it runs.
        CSqlJob::SetAgentService(0);
        job.SetEnabled(0);
        job.Delete();
        exists = false;
    }
    // running implies exists, so the enabling below can test running alone where a missing
    // schedule should leave the control free.
    bool running = exists && job.IsEnabled();
    SetDlgItemText(IDC_BK_STATUS, !exists ? "ｽｹｼﾞｭｰﾙなし" : running ? "開始中" : "停止中");
    // The repaint makes OnCtlColor run again and pick the colour for the new text.
    if (CWnd* status = GetDlgItem(IDC_BK_STATUS)) status->Invalidate();
    // A running schedule keeps the places it backs up to; the places are
    // free again when it is stopped, and also when there is none (a
    // one-time schedule that has run leaves nothing to keep them for).
    for (UINT id : {IDC_BK_NAME, IDC_BK_FILE, IDC_BK_DATABK, IDC_BK_FILEBROWSE, IDC_BK_DATABROWSE})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!running);
    // This label is more than display: OnStartStop compares it to decide between stopping and
    // starting, so a change of the text has to be made in both places.
    SetDlgItemText(IDC_BK_STARTSTOP, running ? "停止(&S)" : "開始(&S)");
    SetDlgItemText(IDC_BK_SCHEDULE, exists ? schedule.GetText() : CString());
    if (CWnd* w = GetDlgItem(IDC_BK_STARTSTOP)) w->EnableWindow(exists);
    // A schedule must be stopped before it can be deleted, while the start/stop button works in
    // both states.
    if (CWnd* w = GetDlgItem(IDC_BK_DELSCHED)) w->EnableWindow(exists && !running);
    for (UINT id : {IDC_BK_START, IDC_BK_CLEAR})
        if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!running);
    if (CWnd* w = GetDlgItem(IDC_BK_EDIT)) w->EnableWindow(!running);
}

void CBackupDBPage::Refresh()
{
    LoadLogins(m_logins);
    // Without the database the page keeps what its fields showed before, since nothing below this
    // check runs.
    if (!AdminConnects(m_logins)) {
        AfxMessageBox(kNoDatabase, MB_OK);
        return;
    }
    CString value;
    GetDlgItemText(IDC_BK_DBNAME, value);
    if (value.IsEmpty()) SetDlgItemText(IDC_BK_DBNAME, m_logins.computer);
    CString name;
    GetDlgItemText(IDC_BK_NAME, name);
    if (name.IsEmpty()) {
        // The name has to be settled before the lookups below, because the stored paths are kept
        // under it.
        name = m_logins.computer + kBackupWord;
        SetDlgItemText(IDC_BK_NAME, name);
    }
    // Stored values replace what the fields hold. The defaults from the data root come after them
    // and fill only fields that are still empty, so this order decides which one wins.
    if (GetServerValue("picpath", value)) SetDlgItemText(IDC_BK_DATA, value);
    if (GetBackupValue(name, "dbbkpath", value)) SetDlgItemText(IDC_BK_FILE, value);
    if (GetBackupValue(name, "picbkpath", value)) SetDlgItemText(IDC_BK_DATABK, value);
    CString root = DataRoot();
    if (!root.IsEmpty()) {
        auto fill = [this](UINT id, const CString& text) {
            CString now;
            GetDlgItemText(id, now);
            if (now.IsEmpty()) SetDlgItemText(id, text);
        };
        fill(IDC_BK_DATA, root + "/Picture/");
        // For root "/srv/data" and computer "SV01" the proposal is "/srv/data/backup/SV01
        // バックアップ.bak".
        fill(IDC_BK_FILE, root + "/backup/" + name + ".bak");
        fill(IDC_BK_DATABK, root + "/backup");
    }
    ShowSizes();
    ShowSchedule();
    SetDlgItemText(IDC_BK_RESULT, LastResult(m_logins.sa, "BackUp"));
}

// Returns 0 when a check fails or the user declines, and 1 once the job was tried, even if the
// backup itself failed; the outcome is told by message only.
int CBackupDBPage::RunBackup()
{
    CString name, file, data, dataBackup;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_FILE, file);
    GetDlgItemText(IDC_BK_DATA, data);
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    LoadLogins(m_logins);
    CWaitCursor wait;
    // The paths are stored before the checks and questions, so they are kept even when the user
    // then declines.
    SaveBackupSettings(name, file, data, dataBackup);
    struct stat st;
    // An existing file needs consent to be overwritten. Otherwise its folder must already exist
    // and be a directory, as the page does not create it.
    if (stat(Native(file).c_str(), &st) == 0) {
        if (AfxMessageBox("既にバックアップデータが存在します。上書きしてもよろしいですか？", MB_YESNO | MB_DEFBUTTON2) != IDYES)
            return 0;
    } else if (FolderOf(file).IsEmpty() || stat(Native(FolderOf(file)).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        AfxMessageBox("バックアップ先を特定できません。\nフォルダを確認して下さい。", MB_OK);
        return 0;
    }
    if (AfxMessageBox("バックアップの作成を開始します。よろしいですか？", MB_YESNO | MB_DEFBUTTON2) != IDYES) return 0;

    // The job is made again for this backup; a schedule it had is put back
    // afterwards.
    CSqlJob old(m_logins.sa, CSqlJob::BackupJobName());
    CJobSchedule schedule;
    bool existed = old.Exists() != 0;
    if (existed) {
        // The schedule is read before the job is deleted, since afterwards there is no job to read
        // it from.
        old.LoadSchedule(schedule);
        old.Delete();
    }
    CSqlJob job(m_logins.sa, CSqlJob::BackupJobName());
    JobTarget target{(LPCTSTR)ServerDatabaseName(m_logins.computer), (LPCTSTR)file, (LPCTSTR)data, (LPCTSTR)dataBackup};
    CString message;
    int result = -1;
    // The agent service is turned on only after the job is complete and enabled, and before
    // RunAndWait asks for the run.
    if (job.CreateBackupJob(target) == 1 && job.SetEnabled(1) == 1) {
        CSqlJob::SetAgentService(1);
        result = RunAndWait(job, message);
    }
    else
        message = "バックアップ中にエラーが発生しました。";
    // The log is read before the job is disabled and perhaps deleted, and before the message box,
    // so the page shows the new result behind it.
    SetDlgItemText(IDC_BK_RESULT, LastResult(m_logins.sa, "BackUp"));
    if (result == 1)
        AfxMessageBox("バックアップは正常に終了しました。", MB_OK);
    else
        AfxMessageBox(message.IsEmpty() ? CString("バックアップ中にエラーが発生しました。") : message, MB_OK | MB_ICONERROR);
    // The job is disabled before its schedule is saved again, so the schedule comes back stopped
    // and waits for the start button.
    job.SetEnabled(0);
    // A job that was there gets its schedule back (the defaults when it had
    // none); one made only for this backup goes.
    if (!existed || job.SaveSchedule(schedule) != 1) job.Delete();
    ShowSizes();
    ShowSchedule();
    return 1;
}

void CBackupDBPage::OnStart() { RunBackup(); }

BOOL CBackupDBPage::OnApply()
{
    CPropertySheet* sheet = GetSheet();
    // A property sheet applies its pages in turn, so only the page in front may start a backup;
    // the others take the ordinary way of the base class.
    if (!sheet || sheet->GetActivePage() != this) return CHostAdminPage::OnApply();
    if (AfxMessageBox("バックアップの作成を開始します。よろしいですか？", MB_YESNO | MB_DEFBUTTON2) == IDYES) RunBackup();
    // FALSE tells the sheet that the apply did not go through, which keeps the window open after
    // the backup.
    return FALSE;
}

void CBackupDBPage::OnFileFolder()
{
    CString name, file;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_FILE, file);
    const char* chosen =
        SelectFolder("データベースバックアップ先フォルダを選択してください。", FolderOf(file), 0x41, this);
    // A null or empty result means that no folder was picked, and the fields and settings stay as
    // they were.
    if (!chosen || !*chosen) return;
    CWaitCursor wait;
    CString folder = WithSlash(chosen);
    // The file always takes the name of the backup: folder "/bk/" and name "SV01 バックアップ" give
    // "/bk/SV01 バックアップ.bak".
    SetDlgItemText(IDC_BK_FILE, folder + name + ".bak");
    CString dataBackup;
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    // When a data backup folder is already set it follows the file's folder, which keeps
    // "BackupPicture" beside the dump. Without a name or such a folder the choice only shows in
    // the field and is not stored.
    if (!name.IsEmpty() && !dataBackup.IsEmpty()) {
        if (CWnd* start = GetDlgItem(IDC_BK_START)) start->EnableWindow(TRUE);
        SetDlgItemText(IDC_BK_DATABK, folder);
        CString data;
        GetDlgItemText(IDC_BK_DATA, data);
        SaveBackupSettings(name, folder + name + ".bak", data, folder);
    }
    ShowSizes();
}

void CBackupDBPage::OnDataFolder()
{
    CString name, current;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_DATABK, current);
    const char* chosen =
        SelectFolder("データファイルのバックアップ先フォルダを選択してください。", current, 0x41, this);
    if (!chosen || !*chosen) return;
    CWaitCursor wait;
    CString folder = WithSlash(chosen);
    SetDlgItemText(IDC_BK_DATABK, folder);
    CString file;
    GetDlgItemText(IDC_BK_FILE, file);
    if (!name.IsEmpty() && !file.IsEmpty()) {
        if (CWnd* start = GetDlgItem(IDC_BK_START)) start->EnableWindow(TRUE);
        // Only the data backup folder changes; the empty texts keep the stored file and data
        // paths.
        SaveBackupSettings(name, "", "", folder);
    }
    ShowSizes();
}

void CBackupDBPage::OnEditSchedule()
{
    CString name, file, data, dataBackup;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_FILE, file);
    GetDlgItemText(IDC_BK_DATA, data);
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    LoadLogins(m_logins);
    JobTarget target{(LPCTSTR)ServerDatabaseName(m_logins.computer), (LPCTSTR)file, (LPCTSTR)data, (LPCTSTR)dataBackup};
    CScheduleDlg dlg(m_logins.sa, target, this);
    // Cancelling leaves the stored paths untouched, as they are saved only after this line.
    if (dlg.DoModal() != IDOK) return;
    SaveBackupSettings(name, file, data, dataBackup);
    // The schedule set runs: a running job goes on, a stopped one starts.
    if (dlg.JobExists() && dlg.IsJobEnabled()) {
        if (dlg.EnableJob(1) == 1) CSqlJob::SetAgentService(1);
    } else if (dlg.m_job.m_created) {
        StartSchedule(dlg.m_job);
    }
    ShowSchedule();
}

void CBackupDBPage::OnStartStop()
{
    CWaitCursor wait;
    CSqlJob job(m_logins.sa, CSqlJob::BackupJobName());
    // The job may have gone since the page was last drawn, in which case there is nothing to
    // switch.
    if (!job.Exists()) return;
    CString text;
    GetDlgItemText(IDC_BK_STARTSTOP, text);
    // The choice follows what the button said when it was pressed, not the job's present state.
    // Stopping only disables the job: its schedule stays and can be started again.
    if (text == "停止(&S)")
        job.SetEnabled(0);
    else
        StartSchedule(job);
    ShowSchedule();
}

void CBackupDBPage::StartSchedule(CSqlJob& job)
{
    CString name, file, data, dataBackup;
    GetDlgItemText(IDC_BK_NAME, name);
    GetDlgItemText(IDC_BK_FILE, file);
    GetDlgItemText(IDC_BK_DATA, data);
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    SaveBackupSettings(name, file, data, dataBackup);
    // A job made for an older backup file or name is made again, with its
    // schedule. The step keeps its command as the agent stores it, quotes
    // single.
    CString database = ServerDatabaseName(m_logins.computer), current;
    // The text must match the stored command character for character, spaces included, because it
    // is compared as a whole. If the file changes from "/bk/a.bak" to "/bk/b.bak" the texts differ
    // and the job is made again.
    current.Format("BACKUP DATABASE [%s] TO DISK ='%s' WITH FORMAT, NAME = '%s'", (LPCTSTR)database, (LPCTSTR)file,
                   CSqlJob::BackupJobName());
    // The step needs the job's name before its command can be looked up on the next line.
    job.m_step.jobName = job.m_name;
    if (job.m_step.GetCommand(m_logins.sa, 3) != current) {
        CJobSchedule schedule;
        // The order matters: the schedule is read while the old job still exists, the old job
        // goes, and the schedule is then saved to the new job under the same name.
        job.LoadSchedule(schedule);
        job.DeleteSchedule(schedule);
        job.Delete();
        CSqlJob fresh(m_logins.sa, CSqlJob::BackupJobName());
        JobTarget target{(LPCTSTR)database, (LPCTSTR)file, (LPCTSTR)data, (LPCTSTR)dataBackup};
        fresh.CreateBackupJob(target);
        fresh.SaveSchedule(schedule);
        // The answer is not used. The call makes this object look up the job again, since the one
        // it knew was deleted and SetEnabled below works through it.
        job.Exists();
    }
    if (job.SetEnabled(1) == 1) CSqlJob::SetAgentService(1);
    AfxMessageBox("バックアップのスケジュールを開始しました。", MB_OK);
}

void CBackupDBPage::OnDeleteSchedule()
{
    CSqlJob job(m_logins.sa, CSqlJob::BackupJobName());
    if (!job.Exists()) return;
    if (AfxMessageBox("現在のスケジュール内容を削除します。よろしいですか?", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    // The agent service is switched off before the job is deleted, the same order in which
    // ShowSchedule removes a one-time job.
    CSqlJob::SetAgentService(0);
    job.Delete();
    ShowSchedule();
}

void CBackupDBPage::OnClear()
{
    CString dataBackup;
    GetDlgItemText(IDC_BK_DATABK, dataBackup);
    // Only the "BackupPicture" folder below the destination is emptied: for "/bk" that is
    // "/bk/BackupPicture", and the dump beside it stays.
    CString folder = WithSlash(dataBackup) + "BackupPicture";
    CString question;
    question.Format("バックアップ先データフォルダ\n「%s」の中身を初期化します。\nよろしいですか?", (LPCTSTR)folder);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    // The contents go to the trash, where they can be taken back.
    bool ok = true;
    // With an error code the iterator does not throw on a missing folder: the loop has no entries,
    // and ec leads to the failure message below.
    std::error_code ec;
    // The move stands before "&& ok" so that every entry is still tried after one has failed.
    for (const auto& e : fs::directory_iterator(Native(folder), ec))
        ok = shell::MoveToTrash(e.path().c_str()) && ok;
    // A folder that could not be emptied is not reported as emptied.
    if (ok && !ec)
        AfxMessageBox("バックアップ先データフォルダを初期化しました。", MB_OK);
    else
        AfxMessageBox("バックアップ先データフォルダを初期化できませんでした。", MB_OK | MB_ICONERROR);
}

// ---- restore ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRestoreDBPage, CPropertyPage)
    ON_BN_CLICKED(IDC_RS_START, OnStart)
    ON_BN_CLICKED(IDC_RS_FILEBROWSE, OnFileFolder)
    ON_BN_CLICKED(IDC_RS_DATABROWSE, OnDataFolder)
END_MESSAGE_MAP()

void CRestoreDBPage::UpdateStart()
{
    CString file, data;
    GetDlgItemText(IDC_RS_FILE, file);
    GetDlgItemText(IDC_RS_DATA, data);
    // A restore needs the backup file and either a data folder or a stored data backup folder.
    // This only looks for empty fields; RunRestore checks the disk.
    if (CWnd* w = GetDlgItem(IDC_RS_START)) w->EnableWindow(!file.IsEmpty() && (!data.IsEmpty() || !m_storedBackup.IsEmpty()));
}

void CRestoreDBPage::Refresh()
{
    LoadLogins(m_logins);
    if (!AdminConnects(m_logins)) {
        AfxMessageBox("データベースが存在しません。データベースの作成を行ってください。", MB_OK);
        return;
    }
    // The newest backup set the agent finished, else the stored backup of
    // this computer's database.
    m_storedBackup.Empty();
    CString name = m_logins.computer + kBackupWord, value;
    CStringArray names, devices;
    LoadLastBackupSet(m_logins.sa, names, devices);
    if (names.GetSize() > 0) {
        // The two lists run in parallel, so the first device is the file of the first name.
        name = names[0];
        SetDlgItemText(IDC_RS_NAME, name);
        SetDlgItemText(IDC_RS_FILE, devices[0]);
        CString db = name;
        // "SV01 バックアップ" becomes "SV01", the part the backup page put in front of the word.
        db.Replace(kBackupWord, "");
        SetDlgItemText(IDC_RS_DBNAME, db);
    } else if (GetBackupValue(name, "dbbkpath", value)) {
        SetDlgItemText(IDC_RS_NAME, name);
        SetDlgItemText(IDC_RS_FILE, value);
        CString db = name;
        db.Replace(kBackupWord, "");
        SetDlgItemText(IDC_RS_DBNAME, db);
    }
    // The folders are looked up under the name chosen above, which may be that of another computer
    // if the last backup set came from there.
    if (GetBackupValue(name, "picpath", value)) SetDlgItemText(IDC_RS_DATA, value);
    if (GetBackupValue(name, "picbkpath", value)) {
        // Kept apart from the field, which the user can change: RunRestore writes this folder back
        // to the settings after it has used another one.
        m_storedBackup = value;
        SetDlgItemText(IDC_RS_DATABK, value);
    } else {
        SetDlgItemText(IDC_RS_DATABK, "");
    }
    CString data;
    GetDlgItemText(IDC_RS_DATA, data);
    if (data.IsEmpty() && GetServerValue("picpath", value)) SetDlgItemText(IDC_RS_DATA, value);
    SetDlgItemText(IDC_RS_RESULT, LastResult(m_logins.sa, "Restore"));
    // Comes last because it reads the fields filled above.
    UpdateStart();
}

void CRestoreDBPage::OnFileFolder()
{
    CString file;
    GetDlgItemText(IDC_RS_FILE, file);
    const char* chosen = SelectFolder("バックアップファイルの存在するフォルダを指定してください。", FolderOf(file), 0x01, this);
    if (!chosen || !*chosen) return;
    CString folder = WithSlash(chosen);
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Native(folder), ec)) {
        std::string n = e.path().filename().string();
        // The length test leaves out a file called just ".bak", which would give an empty backup
        // name.
        if (e.is_regular_file() && n.size() > 4 && strcasecmp(n.c_str() + n.size() - 4, ".bak") == 0) found.push_back(n);
    }
    if (found.empty()) {
        AfxMessageBox("バックアップファイルが見つかりません。", MB_OK);
        return;
    }
    // The listing's order is the file system's; the first name in order is
    // taken, so that the choice does not change from one listing to the next.
    std::sort(found.begin(), found.end());
    // The four bytes of the extension are cut before the conversion. They are plain ASCII, so the
    // cut cannot split a Japanese character.
    CString name = dbms::FromUtf8(found[0].substr(0, found[0].size() - 4)).c_str();
    SetDlgItemText(IDC_RS_NAME, name);
    CString db = name;
    db.Replace(kBackupWord, "");
    SetDlgItemText(IDC_RS_DBNAME, db);
    CString dataBackup;
    GetDlgItemText(IDC_RS_DATABK, dataBackup);
    // The folder of the backup file is proposed as the data backup source
    // itself: the backup page puts "BackupPicture" beside the backup file,
    // so a "Picture" folder below it would hold no backup.
    if (dataBackup.IsEmpty()) SetDlgItemText(IDC_RS_DATABK, folder);
    SetDlgItemText(IDC_RS_FILE, folder + name + ".bak");
    UpdateStart();
}

void CRestoreDBPage::OnDataFolder()
{
    CString current;
    GetDlgItemText(IDC_RS_DATABK, current);
    const char* chosen = SelectFolder("バックアップされたデータフォルダが存在するフォルダを選択してください。\n(BackupPictureフォ"
                                      "ルダの親フォルダです。)",
                                      current, 0x01, this);
    if (!chosen || !*chosen) return;
    // The parent folder is kept here, because RunRestore adds "BackupPicture/_backup.inf" to it.
    SetDlgItemText(IDC_RS_DATABK, WithSlash(chosen));
    UpdateStart();
}

int CRestoreDBPage::RunRestore()
{
    CString file, dataBackup, data, name;
    GetDlgItemText(IDC_RS_FILE, file);
    GetDlgItemText(IDC_RS_DATABK, dataBackup);
    GetDlgItemText(IDC_RS_DATA, data);
    GetDlgItemText(IDC_RS_NAME, name);
    CWaitCursor wait;
    struct stat st;
    // This and the checks that follow come before any setting or job is touched, so a refused
    // restore changes nothing.
    if (file.IsEmpty() || stat(Native(file).c_str(), &st) != 0) {
        AfxMessageBox("バックアップデータが存在しません。処理を中断します。", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (stat(Native(WithSlash(dataBackup) + "BackupPicture/_backup.inf").c_str(), &st) != 0) {
        AfxMessageBox("バックアップデータが存在しません。\nバックアップ元フォルダが正しいか確認して下さい。", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (name.Find(kBackupWord) < 0) {
        AfxMessageBox("指定ファイルはバックアップデータではありません。処理を中断します。", MB_OK | MB_ICONERROR);
        return 0;
    }
    // Only a dump and a picture copy that belong together are restored.
    BackupPaths paths{Native(file), Native(dataBackup)};
    std::string dump, pictures;
    // Only the yes or no is used here; the job below gets the file and folder from the fields, not
    // the pair that was found.
    if (!CServerBackup(m_logins.sa, m_logins.computer).FindPair(paths, dump, pictures)) {
        AfxMessageBox("バックアップデータが存在しません。\nバックアップ元フォルダが正しいか確認して下さい。", MB_OK | MB_ICONERROR);
        return 0;
    }
    // The settings go under this computer's own name even when the backup was made elsewhere. The
    // empty file text keeps the path the backup page writes to.
    CString settings = m_logins.computer + kBackupWord;
    SaveBackupSettings(settings, "", data, dataBackup);

    CSqlJob old(m_logins.sa, CSqlJob::RestoreJobName());
    // A restore job left from an earlier run is removed, so that the new one is made from the
    // present paths.
    if (old.Exists()) old.Delete();
    CSqlJob job(m_logins.sa, CSqlJob::RestoreJobName());
    JobTarget target{(LPCTSTR)ServerDatabaseName(m_logins.computer), (LPCTSTR)file, (LPCTSTR)data, (LPCTSTR)dataBackup};
    CString message;
    int result = -1;
    if (job.CreateRestoreJob(target) == 1 && job.SetEnabled(1) == 1) {
        CSqlJob::SetAgentService(1);
        result = RunAndWait(job, message);
    }
    // The job serves one restore only and goes whether it succeeded or not.
    job.SetEnabled(0);
    job.Delete();
    SetDlgItemText(IDC_RS_RESULT, LastResult(m_logins.sa, "Restore"));
    if (result == 1) {
        // The restored settings row names this server's share.
        CString share;
        GetServerValue("share", share);
        Cdblink link;
        // IS DISTINCT FROM also treats a NULL path as different, which "<>" would not, so such a
        // row is set too. Computer "SV01" with share "pics" gives "SV01\pics".
        if (link.OpenConnect(ServerConnect(m_logins.admin.database.c_str(), m_logins.admin.user.c_str(),
                                           m_logins.admin.password.c_str())) == 0)
            link.ExecSQL("UPDATE dbpath SET path = ? WHERE path IS DISTINCT FROM ?",
                         {(LPCTSTR)(m_logins.computer + "\\" + share), (LPCTSTR)(m_logins.computer + "\\" + share)});
        // The backup's users register again: their logins go.
        RemoveRestoredUsers(m_logins.saOnDb, m_logins.admin.user.c_str());
        AfxMessageBox("バックアップの復元は正常に終了しました。", MB_OK);
    } else {
        CString text = "バックアップの復元はエラーが発生したため開始できませんでした。";
        if (!message.IsEmpty()) text += "\n" + message;
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
    }
    // Restoring from another folder stored it above as the data backup folder. The earlier one is
    // put back, on success and failure alike, so the next backup goes where it went before.
    if (!m_storedBackup.IsEmpty()) SaveBackupSettings(settings, "", "", m_storedBackup);
    return result == 1 ? 1 : 0;
}

// The schedule check and the first question of both starts; true to go on.
bool CRestoreDBPage::MayRestore()
{
    // RunRestore does not load the logins itself; it works with the ones read here, so this has to
    // be called first.
    LoadLogins(m_logins);
    CSqlJob backup(m_logins.sa, CSqlJob::BackupJobName());
    // An enabled schedule could start a backup in the middle of the restore, so it has to be
    // stopped first.
    if (backup.Exists() && backup.IsEnabled()) {
        AfxMessageBox("スケジュール開始中はバックアップの復元は実行できません。\nバックアップ作成のスケジュールを停止後、再度実行して"
                      "ください。",
                      MB_OK);
        return false;
    }
    return AfxMessageBox("バックアップの復元を開始します。よろしいですか？", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

BOOL CRestoreDBPage::OnApply()
{
    CPropertySheet* sheet = GetSheet();
    if (!sheet || sheet->GetActivePage() != this) return CHostAdminPage::OnApply();
    if (MayRestore()) RunRestore();
    return FALSE;
}

void CRestoreDBPage::OnStart()
{
    if (!MayRestore()) return;
    // The button asks a second question that the apply path does not. It warns about the users
    // because RunRestore removes their logins after a successful restore.
    if (AfxMessageBox("復元するとバックアップした状態までデータが戻り\n登録ユーザーは再登録しなければなりません。よろしいですか？",
                      MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    RunRestore();
}
