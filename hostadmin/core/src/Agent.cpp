#include "Agent.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ServerBackup.h"
#include "ServiceCmd.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

namespace {

const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS jobs (name varchar(128) PRIMARY KEY, enabled integer NOT NULL DEFAULT 0, "
    "kind varchar(16), target_database varchar(128), dump_file varchar(1024), data_folder varchar(1024), "
    "picture_backup varchar(1024))",
    "CREATE TABLE IF NOT EXISTS jobsteps (job varchar(128), step_id integer, step_name varchar(128), "
    "subsystem varchar(16), command varchar(4000), kind varchar(32), success_code integer, "
    "on_success_action integer, on_success_step integer, on_fail_action integer, on_fail_step integer, "
    "PRIMARY KEY (job, step_id))",
    "CREATE TABLE IF NOT EXISTS schedules (job varchar(128) PRIMARY KEY, name varchar(128), freq_type integer, "
    "freq_interval integer, freq_subday_type integer, freq_subday_interval integer, "
    "freq_relative_interval integer, freq_recurrence_factor integer, active_start_date integer, "
    "active_end_date integer, active_start_time integer, active_end_time integer, next_run bigint)",
    "CREATE TABLE IF NOT EXISTS runs (run_id serial PRIMARY KEY, job varchar(128), status varchar(16), "
    "requested timestamptz DEFAULT now(), started timestamptz, ended timestamptz)",
    "CREATE TABLE IF NOT EXISTS history (id serial PRIMARY KEY, run_id integer, job varchar(128), step_id integer, "
    "step_name varchar(128), run_status integer, message varchar(1024), run_time timestamptz DEFAULT now())",
    "CREATE TABLE IF NOT EXISTS joblog (job varchar(256) PRIMARY KEY, \"startDateTime\" varchar(127), "
    "\"endDateTime\" varchar(127), result varchar(8), \"ErrMes\" varchar(1024), \"RefDate\" varchar(127), "
    "\"予備\" varchar(127))",
    "INSERT INTO joblog (job) VALUES ('BackUp'), ('Restore') ON CONFLICT DO NOTHING",
    "CREATE TABLE IF NOT EXISTS replaced (name varchar(128) PRIMARY KEY, pid integer)",
    "CREATE TABLE IF NOT EXISTS backupsets (id serial PRIMARY KEY, name varchar(256), device varchar(1024), "
    "database_name varchar(128), finished timestamptz DEFAULT now())",
    nullptr};

bool OpenAgent(Cdblink& link, const ServerLogin& sa)
{
    return link.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str())) == 0;
}

CString Now(const char* format)
{
    time_t t = time(nullptr);
    struct tm tm;
    localtime_r(&t, &tm);
    char buf[40];
    strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// The command texts of the steps, as they read in the job (quotes doubled).
CString StartLine(const char* job, bool resetMessage)
{
    CString text = "Update [master]..joblog set startDateTime = str(datepart(yyyy,getdate()))+''/''"
                   "+str(datepart(mm,getdate()),2)+''/''+str(datepart(dd,getdate()),2)+"
                   "''-''+str(datepart(hh,getdate()),2)+'':''+str(datepart(mi,getdate()),2)+"
                   "'':''+str(datepart(ss,getdate()),2), endDateTime = NULL, result = ''失敗'' ";
    if (resetMessage) text = text.Left(text.GetLength() - 1) + ", ErrMes = NULL, RefDate = NULL ";
    return text + "Where job = ''" + job + "''";
}

CString EndLine(const char* job)
{
    return CString("Update [master]..joblog set endDateTime = str(datepart(yyyy,getdate()))+''/''"
                   "+str(datepart(mm,getdate()),2)+''/''+str(datepart(dd,getdate()),2)+"
                   "''-''+str(datepart(hh,getdate()),2)+'':''+str(datepart(mi,getdate()),2)+"
                   "'':''+str(datepart(ss,getdate()),2), result = ''成功'' Where job = ''") +
           job + "''";
}

CString ErrorLine(const char* what)
{
    return CString("Update [master]..joblog set ErrMes = ''") + what +
           "'', RefDate = str(datepart(yyyy,getdate()))+''/''+str(datepart(mm,getdate()),2)+''/''"
           "+str(datepart(dd,getdate()),2) Where job = ''BackUp''";
}

const char kDbError[] = "データベースをバックアップ中にエラーが発生しました";
const char kPicError[] = "データフォルダのバックアップ中にエラーが発生しました";

}  // namespace

CString AgentDatabaseName() { return ServerDatabaseName(GetServerSetting("admindb", "nxhostagent")); }

BOOL LoadLastBackupSet(const ServerLogin& sa, CStringArray& names, CStringArray& devices)
{
    names.RemoveAll();
    devices.RemoveAll();
    Cdblink link;
    if (!OpenAgent(link, sa)) return FALSE;
    if (link.SelectSQL("SELECT name, device FROM backupsets ORDER BY id DESC LIMIT 1") == 0 && link.NextRec() == 0) {
        names.Add(link.GetValue(1));
        devices.Add(link.GetValue(2));
    }
    return TRUE;
}

namespace {

// The tables of the administration database, made where missing.
bool EnsureAgentTables(Cdblink& link, CString* error)
{
    for (const char* const* t = kTables; *t; ++t)
        if (link.ExecSQL(*t) != 0) {
            if (error) *error = link.GetLastError();
            return false;
        }
    return true;
}

}  // namespace

BOOL EnsureAgentDatabase(const ServerLogin& sa, CString* error)
{
    Cdblink link;
    if (!OpenAgent(link, sa)) {
        Cdblink admin;
        if (admin.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                            sa.password.c_str())) != 0) {
            if (error) *error = admin.GetLastError();
            return FALSE;
        }
        admin.ExecSQL(("CREATE DATABASE " +
                       dbms::Dialect::Get(dbms::Engine::PostgreSQL).QuoteIdent((LPCTSTR)AgentDatabaseName()) +
                       " ENCODING 'UTF8' TEMPLATE template0")
                          .c_str());
        if (!OpenAgent(link, sa)) {
            if (error) *error = link.GetLastError();
            return FALSE;
        }
    }
    return EnsureAgentTables(link, error) ? TRUE : FALSE;
}

int CJobStep::Add(const ServerLogin& sa, int stepId)
{
    Cdblink link;
    return OpenAgent(link, sa) ? Add(link, stepId) : 0;
}

int CJobStep::Add(Cdblink& link, int stepId)
{
    // The stored command has its doubled quotes undone, as the agent keeps it.
    CString stored = command;
    stored.Replace("''", "'");
    return link.ExecSQL("INSERT INTO jobsteps (job, step_id, step_name, subsystem, command, kind, success_code, "
                        "on_success_action, on_success_step, on_fail_action, on_fail_step) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {(LPCTSTR)jobName, stepId, (LPCTSTR)stepName, (LPCTSTR)subsystem, (LPCTSTR)stored,
                         (LPCTSTR)kind, successCode, onSuccessAction, onSuccessStep, onFailAction, onFailStep}) == 0
               ? 1
               : 0;
}

CString CJobStep::GetCommand(const ServerLogin& sa, int stepId)
{
    lastCommand.Empty();
    Cdblink link;
    if (!OpenAgent(link, sa)) return CString();
    if (link.SelectSQL("SELECT command FROM jobsteps WHERE job = ? AND step_id = ?", {(LPCTSTR)jobName, stepId}) != 0 ||
        link.NextRec() != 0)
        return CString();
    lastCommand = link.GetValue(1);
    return lastCommand;
}

CSqlJob::CSqlJob(const ServerLogin& sa, const CString& name) : m_name(name), m_sa(sa) {}

int CSqlJob::CreateBackupJob(const JobTarget& target) { return CreateJob(target, false); }
int CSqlJob::CreateRestoreJob(const JobTarget& target) { return CreateJob(target, true); }

int CSqlJob::CreateJob(const JobTarget& target, bool restore)
{
    if (m_created) return 1;
    // The job and its steps go in on one connection (a session each cost
    // the server a process of its own); a missing database is made first.
    Cdblink link;
    if (OpenAgent(link, m_sa)) {
        if (!EnsureAgentTables(link, nullptr)) return 0;
    } else if (!EnsureAgentDatabase(m_sa) || !OpenAgent(link, m_sa)) {
        return 0;
    }
    int result = link.ExecSQL("INSERT INTO jobs (name, enabled, kind, target_database, dump_file, data_folder, "
                              "picture_backup) VALUES (?, 0, ?, ?, ?, ?, ?)",
                              {(LPCTSTR)m_name, restore ? "restore" : "backup", target.database, target.dumpFile,
                               target.dataFolder, target.pictureBackup}) == 0
                     ? 1
                     : 0;
    CString db = ServerDatabaseName(target.database.c_str());
    struct Step {
        const char* name;
        const char* subsystem;
        CString command;
        const char* kind;
        int success, onSuccess, successStep, onFail, failStep;
    };
    std::vector<Step> steps;
    if (!restore) {
        CString backup;
        backup.Format("BACKUP DATABASE [%s] TO DISK =''%s'' WITH FORMAT, NAME = ''%s''", (LPCTSTR)db,
                      target.dumpFile.c_str(), (LPCTSTR)m_name);
        steps = {
            {"BackUpJobLog-Start", "TSQL", StartLine("BackUp", true), "joblog-start", 0, 3, 0, 2, 8},
            {"DB ReadOnlyON Step", "TSQL", "Alter database [" + db + "] set READ_ONLY", "readonly-on", 0, 3, 0, 2, 8},
            {"DB Backup Step", "TSQL", backup, "dump", 0, 4, 5, 3, 8},
            {"BackUp-DB Error", "TSQL", ErrorLine(kDbError), "joblog-db-error", 0, 4, 8, 4, 8},
            {"Pic Backup Step", "CMDEXEC", "Larkspan", "copy", 1, 4, 7, 3, 8},
            {"BackUp-Picture Error", "TSQL", ErrorLine(kPicError), "joblog-picture-error", 1, 4, 8, 4, 8},
            {"BackUpJobLog-End", "TSQL", EndLine("BackUp"), "joblog-end", 1, 3, 8, 3, 8},
            {"DB ReadOnlyOFF Step", "TSQL", "Alter database [" + db + "] set READ_WRITE", "readonly-off", 1, 1, 8, 2, 8},
        };
    } else {
        CString restoreCommand;
        restoreCommand.Format("RESTORE DATABASE [%s] FROM DISK = ''%s''", (LPCTSTR)db, target.dumpFile.c_str());
        steps = {
            {"RestoreJobLog-Start", "TSQL", StartLine("Restore", false), "joblog-start", 0, 3, 0, 2, 0},
            {"DB ReadOnlyON Step", "TSQL", "Alter database [" + db + "] set read_only", "readonly-on", 0, 3, 0, 2, 0},
            {"DB Offline Step", "TSQL", "Alter database msdb set ANSI_NULLS ON", "maintenance-on", 0, 3, 0, 4, 6},
            {"DB ReadOnlyOFF Step", "TSQL", "Alter database [" + db + "] set read_write", "readonly-off", 0, 3, 0, 4, 8},
            {"DB Restore Step", "TSQL", restoreCommand, "restore", 0, 3, 0, 4, 8},
            {"Pic Restore Step", "CMDEXEC", "Larkspan -r", "copy-back", 1, 3, 0, 4, 8},
            {"RestoreJobLog-End", "TSQL", EndLine("Restore"), "joblog-end", 1, 3, 0, 2, 0},
            {"DB Online Step", "TSQL", "Alter database msdb set ANSI_NULLS OFF", "maintenance-off", 1, 1, 0, 2, 0},
        };
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        m_step.jobName = m_name;
        m_step.stepName = steps[i].name;
        m_step.subsystem = steps[i].subsystem;
        m_step.command = steps[i].command;
        m_step.kind = steps[i].kind;
        m_step.successCode = steps[i].success;
        m_step.onSuccessAction = steps[i].onSuccess;
        m_step.onSuccessStep = steps[i].successStep;
        m_step.onFailAction = steps[i].onFail;
        m_step.onFailStep = steps[i].failStep;
        m_step.Add(link, (int)i + 1);
    }
    m_created = result;
    return result;
}

int CSqlJob::Exists()
{
    Cdblink link;
    m_created = 0;
    if (!OpenAgent(link, m_sa)) return 0;
    if (link.SelectSQL("SELECT enabled FROM jobs WHERE name = ?", {(LPCTSTR)m_name}) == 0 && link.NextRec() == 0)
        m_created = 1;
    return m_created;
}

int CSqlJob::IsEnabled()
{
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    if (link.SelectSQL("SELECT enabled FROM jobs WHERE name = ?", {(LPCTSTR)m_name}) != 0 || link.NextRec() != 0)
        return 0;
    CString v = link.GetValue(1);
    return v.IsEmpty() ? -1 : atoi(v);
}

void CSqlJob::SetAgentService(int on)
{
    CServiceCmd agent({CServiceCmd::Agent()});
    agent.RunCommand(on ? "-auto" : "-stop");
    agent.RunCommand(on ? "-start" : "-demand");
}

int CSqlJob::SetEnabled(int on)
{
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    return link.ExecSQL("UPDATE jobs SET enabled = ? WHERE name = ?", {on ? 1 : 0, (LPCTSTR)m_name}) == 0 ? 1 : 0;
}

int CSqlJob::Delete()
{
    if (!m_created) return 1;
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    m_created = 0;
    bool ok = link.ExecSQL("DELETE FROM jobsteps WHERE job = ?", {(LPCTSTR)m_name}) == 0 &&
              link.ExecSQL("DELETE FROM schedules WHERE job = ?", {(LPCTSTR)m_name}) == 0 &&
              link.ExecSQL("DELETE FROM jobs WHERE name = ?", {(LPCTSTR)m_name}) == 0;
    return ok ? 1 : 0;
}

int CSqlJob::Start()
{
    if (!m_created) return 1;
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    if (link.SelectSQL("INSERT INTO runs (job, status) VALUES (?, 'requested') RETURNING run_id",
                       {(LPCTSTR)m_name}) != 0 ||
        link.NextRec() != 0)
        return 0;
    m_run = atol(link.GetValue(1));
    // A running agent looks at once instead of at its next pass.
    WakeAgent();
    return 1;
}

int CSqlJob::WaitForEnd(CString* message, int timeoutSeconds)
{
    if (!m_created) return 1;
    if (m_run == 0) return 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // One connection asks until the run has ended; a lost one is opened again.
    Cdblink link;
    for (;;) {
        bool asked = link.IsOpen() && link.SelectSQL("SELECT status FROM runs WHERE run_id = ?", {m_run}) == 0;
        if (!asked) {
            link.CloseDB();
            if (!OpenAgent(link, m_sa) || link.SelectSQL("SELECT status FROM runs WHERE run_id = ?", {m_run}) != 0)
                return 0;
        }
        if (link.NextRec() != 0) return 0;
        CString status = link.GetValue(1);
        if (status == "done" || status == "failed") {
            // Only this run's history counts.
            if (link.SelectSQL("SELECT message FROM history WHERE run_id = ? AND run_status = 0 ORDER BY id", {m_run}) ==
                    0 &&
                link.NextRec() == 0) {
                if (message) *message = link.GetValue(1);
                return 0;
            }
            return status == "done" ? 1 : 0;
        }
        if (std::chrono::steady_clock::now() > until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int CSqlJob::SaveSchedule(CJobSchedule& s)
{
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    time_t next = s.NextRun(time(nullptr), atoi(Now("%Y%m%d")));
    int ok = link.ExecSQL("INSERT INTO schedules (job, name, freq_type, freq_interval, freq_subday_type, "
                          "freq_subday_interval, freq_relative_interval, freq_recurrence_factor, active_start_date, "
                          "active_end_date, active_start_time, active_end_time, next_run) "
                          "VALUES (?, 'Backup Schedule', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                          "ON CONFLICT (job) DO UPDATE SET freq_type = EXCLUDED.freq_type, "
                          "freq_interval = EXCLUDED.freq_interval, freq_subday_type = EXCLUDED.freq_subday_type, "
                          "freq_subday_interval = EXCLUDED.freq_subday_interval, "
                          "freq_relative_interval = EXCLUDED.freq_relative_interval, "
                          "freq_recurrence_factor = EXCLUDED.freq_recurrence_factor, "
                          "active_start_date = EXCLUDED.active_start_date, active_end_date = EXCLUDED.active_end_date, "
                          "active_start_time = EXCLUDED.active_start_time, active_end_time = EXCLUDED.active_end_time, "
                          "next_run = EXCLUDED.next_run",
                          {(LPCTSTR)m_name, s.freq_type, s.freq_interval, s.freq_subday_type, s.freq_subday_interval,
                           s.freq_relative_interval, s.freq_recurrence_factor, s.active_start_date, s.active_end_date,
                           s.active_start_time, s.active_end_time, (long long)next}) == 0;
    return ok ? 1 : 0;
}

int CSqlJob::LoadSchedule(CJobSchedule& s)
{
    Cdblink link;
    s.exists = 0;
    if (!OpenAgent(link, m_sa)) return 0;
    if (link.SelectSQL("SELECT freq_type, freq_interval, freq_subday_type, freq_subday_interval, "
                       "freq_relative_interval, freq_recurrence_factor, active_start_date, active_end_date, "
                       "active_start_time, active_end_time FROM schedules WHERE job = ?",
                       {(LPCTSTR)m_name}) != 0)
        return 0;
    if (link.NextRec() != 0) {
        s.SetDefaults();
        return 0;
    }
    int* fields[] = {&s.freq_type, &s.freq_interval, &s.freq_subday_type, &s.freq_subday_interval,
                     &s.freq_relative_interval, &s.freq_recurrence_factor, &s.active_start_date,
                     &s.active_end_date, &s.active_start_time, &s.active_end_time};
    for (int i = 0; i < 10; ++i) *fields[i] = atoi(link.GetValue(i + 1));
    s.exists = 1;
    return 1;
}

int CSqlJob::DeleteSchedule(CJobSchedule& s)
{
    Cdblink link;
    if (!OpenAgent(link, m_sa)) return 0;
    if (link.ExecSQL("DELETE FROM schedules WHERE job = ?", {(LPCTSTR)m_name}) != 0) return 0;
    s.exists = 0;
    return 1;
}

BOOL ReadJobLog(const ServerLogin& sa, const char* job, JobLogRow& row)
{
    Cdblink link;
    if (!OpenAgent(link, sa)) return FALSE;
    if (link.SelectSQL("SELECT \"startDateTime\", \"endDateTime\", result, \"ErrMes\" FROM joblog WHERE job = ?",
                       {job}) != 0 ||
        link.NextRec() != 0)
        return FALSE;
    row.start = link.GetValue(1);
    row.end = link.GetValue(2);
    row.result = link.GetValue(3);
    row.message = link.GetValue(4);
    return TRUE;
}

namespace {

struct StepRow {
    int id = 0;
    CString name, kind;
    int onSuccess = 1, successStep = 0, onFail = 2, failStep = 0;
};

// A statement of a run on its connection to the administration database;
// one that is not open, or was lost, is opened again once.
bool AgentExec(Cdblink& link, const ServerLogin& sa, const CString& sql, const std::vector<dbms::Param>& params)
{
    if (link.IsOpen() && link.ExecSQL(sql, params) == 0) return true;
    return OpenAgent(link, sa) && link.ExecSQL(sql, params) == 0;
}

// One step of a run; true when it succeeded, message on failure. The job
// log is written on the run's connection.
bool RunStep(const ServerLogin& sa, const StepRow& step, const JobTarget& target, const CString& jobKind,
             CString& message, Cdblink& link)
{
    CServerBackup backup(sa, target.database.c_str());
    BackupPaths paths{target.dumpFile, target.pictureBackup};
    const char* logJob = jobKind == "restore" ? "Restore" : "BackUp";
    CString k = step.kind;
    if (k == "joblog-start") {
        CString sql = "UPDATE joblog SET \"startDateTime\" = ?, \"endDateTime\" = NULL, result = '失敗'";
        if (jobKind != "restore") sql += ", \"ErrMes\" = NULL, \"RefDate\" = NULL";
        return AgentExec(link, sa, sql + " WHERE job = ?", {(LPCTSTR)Now("%Y/%m/%d-%H:%M:%S"), logJob});
    }
    if (k == "joblog-end")
        return AgentExec(link, sa, "UPDATE joblog SET \"endDateTime\" = ?, result = '成功' WHERE job = ?",
                         {(LPCTSTR)Now("%Y/%m/%d-%H:%M:%S"), logJob});
    if (k == "joblog-db-error" || k == "joblog-picture-error")
        return AgentExec(link, sa, "UPDATE joblog SET \"ErrMes\" = ?, \"RefDate\" = ? WHERE job = ?",
                         {k == "joblog-db-error" ? kDbError : kPicError, (LPCTSTR)Now("%Y/%m/%d"), logJob});
    if (k == "readonly-on") return backup.SetReadOnly(true);
    if (k == "readonly-off") return backup.SetReadOnly(false);
    if (k == "maintenance-on") return backup.SetMaintenance(true);
    if (k == "maintenance-off") return backup.SetMaintenance(false);
    if (k == "dump") return backup.DumpPhase(paths, message) == 1;
    if (k == "copy") return backup.CopyPhase(paths, target.dataFolder, message) == 1;
    if (k == "restore") {
        // The data folder's copy runs beside the database restore; the
        // next step only waits for it and swaps.
        backup.StartPictureCopy(paths, target.dataFolder);
        return backup.RestoreDatabase(paths, message) == 1;
    }
    if (k == "copy-back") return backup.RestorePictures(paths, target.dataFolder, message) == 1;
    message = "unknown step kind " + k;
    return false;
}

void RunJob(const ServerLogin& sa, long run, const CString& job)
{
    Cdblink link;
    if (!OpenAgent(link, sa)) return;
    JobTarget target;
    CString jobKind;
    if (link.SelectSQL("SELECT kind, target_database, dump_file, data_folder, picture_backup FROM jobs WHERE name = ?",
                       {(LPCTSTR)job}) != 0 ||
        link.NextRec() != 0) {
        link.ExecSQL("UPDATE runs SET status = 'failed', ended = now() WHERE run_id = ?", {run});
        return;
    }
    jobKind = link.GetValue(1);
    // Paths are kept as the programs write them; the files carry the file
    // system's names.
    CString device = link.GetValue(3);
    target = {(LPCTSTR)link.GetValue(2), dbms::ToUtf8((LPCTSTR)link.GetValue(3)),
              dbms::ToUtf8((LPCTSTR)link.GetValue(4)), dbms::ToUtf8((LPCTSTR)link.GetValue(5))};
    std::vector<StepRow> steps;
    if (link.SelectSQL("SELECT step_id, step_name, kind, on_success_action, on_success_step, on_fail_action, "
                       "on_fail_step FROM jobsteps WHERE job = ? ORDER BY step_id",
                       {(LPCTSTR)job}) == 0)
        while (link.NextRec() == 0) {
            StepRow s;
            s.id = atoi(link.GetValue(1));
            s.name = link.GetValue(2);
            s.kind = link.GetValue(3);
            s.onSuccess = atoi(link.GetValue(4));
            s.successStep = atoi(link.GetValue(5));
            s.onFail = atoi(link.GetValue(6));
            s.failStep = atoi(link.GetValue(7));
            steps.push_back(s);
        }
    link.ExecSQL("UPDATE runs SET status = 'running', started = now() WHERE run_id = ?", {run});

    bool failed = steps.empty();
    size_t i = 0;
    // The same connection keeps the run's history and its job log; a lost
    // one is opened again.
    Cdblink& h = link;
    for (int guard = 0; i < steps.size() && guard < 64; ++guard) {
        CString message;
        bool ok = RunStep(sa, steps[i], target, jobKind, message, h);
        if (!ok && message.IsEmpty()) message = "ステップ " + steps[i].name + " が失敗しました。";
        std::vector<dbms::Param> row = {run, (LPCTSTR)job, steps[i].id, (LPCTSTR)steps[i].name, ok ? 1 : 0,
                                        dbms::Param::TextOrNull(ok ? std::string() : std::string((LPCTSTR)message))};
        const char* insert =
            "INSERT INTO history (run_id, job, step_id, step_name, run_status, message) VALUES (?, ?, ?, ?, ?, ?)";
        AgentExec(h, sa, insert, row);
        // A backup's pair is whole once its copy is in place: a backup set
        // the restore page proposes, named as its dump file.
        if (ok && jobKind == "backup" && steps[i].kind == "copy") {
            CString name = device.Mid(std::max(device.ReverseFind('\\'), device.ReverseFind('/')) + 1);
            if (name.GetLength() > 4 && name.Right(4).CompareNoCase(".bak") == 0) name = name.Left(name.GetLength() - 4);
            const char* set = "INSERT INTO backupsets (name, device, database_name) VALUES (?, ?, ?)";
            std::vector<dbms::Param> values = {(LPCTSTR)name, (LPCTSTR)device, target.database};
            AgentExec(h, sa, set, values);
        }
        int action = ok ? steps[i].onSuccess : steps[i].onFail;
        int target = ok ? steps[i].successStep : steps[i].failStep;
        if (action == 1) break;
        if (action == 2) {
            failed = true;
            break;
        }
        if (action == 3) {
            ++i;
            continue;
        }
        if (action == 4) {
            size_t j = 0;
            while (j < steps.size() && steps[j].id != target) ++j;
            i = j;
            continue;
        }
        break;
    }
    // The signals never outlive the run, whatever the flow did.
    CServerBackup(sa, target.database.c_str()).ClearSignals();
    const char* finish = "UPDATE runs SET status = ?, ended = now() WHERE run_id = ?";
    std::vector<dbms::Param> state = {failed ? "failed" : "done", run};
    AgentExec(h, sa, finish, state);
    // What a restore replaced goes once the run has reported its end, and
    // a picture copy no step took (the database step failed) with it.
    CServerBackup::FinishPictureCopies();
    CServerBackup::DropReplacedDatabases(sa);
}

}  // namespace

void AgentRecover(const ServerLogin& sa)
{
    Cdblink link;
    if (!OpenAgent(link, sa)) return;
    std::vector<std::pair<long, std::string>> open;
    if (link.SelectSQL("SELECT r.run_id, j.target_database FROM runs r JOIN jobs j ON j.name = r.job "
                       "WHERE r.status = 'running'") == 0)
        while (link.NextRec() == 0) open.push_back({atol(link.GetValue(1)), (LPCTSTR)link.GetValue(2)});
    for (const auto& r : open) {
        CServerBackup(sa, r.second.c_str()).ClearSignals();
        link.ExecSQL("INSERT INTO history (run_id, job, step_id, step_name, run_status, message) "
                     "SELECT run_id, job, 0, '', 0, 'エージェントが停止したため、ジョブは中断されました。' FROM runs "
                     "WHERE run_id = ?",
                     {r.first});
        link.ExecSQL("UPDATE runs SET status = 'failed', ended = now() WHERE run_id = ?", {r.first});
    }
    // Databases a restore replaced whose process died before it dropped them.
    std::vector<std::string> left;
    if (link.SelectSQL("SELECT name, pid FROM replaced") == 0)
        while (link.NextRec() == 0) {
            long pid = atol(link.GetValue(2));
            if (pid <= 0 || (kill((pid_t)pid, 0) != 0 && errno == ESRCH)) left.push_back((LPCTSTR)link.GetValue(1));
        }
    if (!left.empty()) {
        Cdblink admin;
        if (admin.OpenConnect(ServerConnect(GetServerSetting("maintenance", "postgres"), sa.user.c_str(),
                                            sa.password.c_str())) == 0)
            for (const auto& name : left)
                if (admin.ExecSQL(("DROP DATABASE IF EXISTS " +
                                   dbms::Dialect::Get(dbms::Engine::PostgreSQL).QuoteIdent(name) + " WITH (FORCE)")
                                      .c_str()) == 0)
                    link.ExecSQL("DELETE FROM replaced WHERE name = ?", {name});
    }
}

int AgentPass(const ServerLogin& sa, time_t now, Cdblink* kept)
{
    Cdblink own;
    Cdblink& link = kept ? *kept : own;
    if (!link.IsOpen() && !OpenAgent(link, sa)) return 0;
    // Due schedules of enabled jobs become runs; the next run is moved on
    // first, so that a schedule never fires twice.
    std::vector<CString> due;
    auto askDue = [&] {
        return link.SelectSQL("SELECT s.job FROM schedules s JOIN jobs j ON j.name = s.job "
                              "WHERE j.enabled = 1 AND s.next_run > 0 AND s.next_run <= ?",
                              {(long long)now}) == 0;
    };
    bool asked = askDue();
    // A kept connection that was lost is opened again.
    if (!asked && kept) {
        link.CloseDB();
        asked = OpenAgent(link, sa) && askDue();
    }
    if (asked)
        while (link.NextRec() == 0) due.push_back(link.GetValue(1));
    for (const auto& job : due) {
        CSqlJob j(sa, job);
        CJobSchedule s;
        if (!j.LoadSchedule(s)) continue;
        // The day a schedule without a start date counts from is now's.
        struct tm day;
        localtime_r(&now, &day);
        time_t next = s.NextRun(now, (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday);
        link.ExecSQL("UPDATE schedules SET next_run = ? WHERE job = ?", {(long long)next, (LPCTSTR)job});
        link.ExecSQL("INSERT INTO runs (job, status) VALUES (?, 'requested')", {(LPCTSTR)job});
    }
    int made = 0;
    for (;;) {
        if (link.SelectSQL("UPDATE runs SET status = 'starting' WHERE run_id = (SELECT run_id FROM runs "
                           "WHERE status = 'requested' ORDER BY run_id LIMIT 1 FOR UPDATE SKIP LOCKED) "
                           "RETURNING run_id, job") != 0 ||
            link.NextRec() != 0)
            break;
        long run = atol(link.GetValue(1));
        CString job = link.GetValue(2);
        RunJob(sa, run, job);
        ++made;
    }
    return made;
}
