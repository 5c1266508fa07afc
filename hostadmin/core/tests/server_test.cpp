// The server utility's work on the PostgreSQL server of the tests, seen
// from outside through psql.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LogOutput.h"
#include "MasterImport.h"
#include "ServerBackup.h"
#include "ServerSchema.h"
#include "dblink.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "file_wait.h"
#include "pg_client.h"

namespace fs = std::filesystem;
using hostadmin_testing::PgQuery;
using hostadmin_testing::WaitForLine;
using dbms_testing::Env;

namespace {

class ServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
        m_dir = fs::temp_directory_path() / dbms_testing::UniqueName("nxhost");
        fs::create_directories(m_dir);
        setenv("NX_SYSTEM_CONFIG_DIR", m_dir.c_str(), 1);
        setenv("ODBCINI", (m_dir / "odbc.ini").c_str(), 1);
        std::ofstream ini(m_dir / "hostadmin.ini");
        ini << "[server]\nhost=" << Env("SUITE_PG_HOST") << "\nport=" << Env("SUITE_PG_PORT") << "\n";
        if (Env("SUITE_PG_BINDIR")) ini << "bindir=" << Env("SUITE_PG_BINDIR") << "\n";
        ini.close();
        m_sa = {"postgres", Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
        m_entry = dbms_testing::UniqueName("OstrelEntry");
        m_group = dbms_testing::UniqueName("OstrelClients");
        std::ofstream(m_dir / "loginadmin.ini") << "[admin]\nuser=" << m_sa.user << "\npassword=" << m_sa.password
                                                << "\n[entry]\nuser=" << m_entry << "\ngroup=" << m_group << "\n";
        chmod((m_dir / "loginadmin.ini").c_str(), 0600);  // a password: private
        m_db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
        m_login = m_sa;
        m_login.database = m_db->Name();
    }
    void TearDown() override
    {
        m_db.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void BuildSchema()
    {
        std::string errors;
        ASSERT_EQ(CServerSchemaScript(m_db->Name().c_str(), "").Build(m_login, (m_dir / "TABLE.SQL").string(), &errors), 1)
            << errors;
    }
    std::vector<std::string> Psql(const std::string& sql) { return PgQuery(m_db->Name(), sql); }

    fs::path m_dir;
    std::string m_entry, m_group;
    ServerLogin m_sa, m_login;
    std::unique_ptr<dbms_testing::TestDatabase> m_db;
};

}  // namespace

TEST_F(ServerTest, SchemaScriptCreatesEveryTableAndReportsFailure)
{
    BuildSchema();
    auto tables = Psql("SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public' AND "
                       "table_name IN ('construction','picture','cabinet','logtable','userpasstable','counttable')");
    EXPECT_EQ(tables, std::vector<std::string>{"6"});
    EXPECT_EQ(Psql("SELECT count(*) FROM counttable"), std::vector<std::string>{"8"});
    // The unsorted boxes name their user on the server, as the photo
    // programs and the user page read them.
    EXPECT_EQ(Psql("SELECT data_type || '|' || character_maximum_length FROM information_schema.columns WHERE "
                   "table_name = 'cabinet' AND column_name = '" u8"更新ユーザ" "'"),
              std::vector<std::string>{"character varying|127"});
    // A second run meets the tables and stops at its first error.
    std::string errors;
    EXPECT_EQ(CServerSchemaScript(m_db->Name().c_str(), "").Build(m_login, (m_dir / "TABLE.SQL").string(), &errors), 0);
    EXPECT_NE(errors.find("already exists"), std::string::npos) << errors;
}

TEST_F(ServerTest, MastersLoadThroughTheBulkLoader)
{
    BuildSchema();
    fs::path csv = m_dir / "mlit.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\r\n"
            << "1,河川,築堤・護岸,表\\示,路体,\r\n"
            << "2,河川,築堤・護岸,表\\示,路床,\r\n";
    }
    CMasterImport import(MaxRecno(m_login, "EMS_RECNO", "ENTMASTER"), MaxRecno(m_login, "MST_RECNO", "MASTER"));
    CString message;
    ASSERT_EQ(import.ImportBusinessMaster(csv.string(), 3, m_login, m_dir.string(), &message), 1) << (LPCTSTR)message;
    EXPECT_EQ(Psql("SELECT ems_recno, ems_type, ems_name FROM entmaster"), std::vector<std::string>{u8"1|3|河川"});
    EXPECT_EQ(Psql("SELECT mst_recno, mst_parent, mst_sort, mst_name FROM master ORDER BY 1"),
              (std::vector<std::string>{u8"1|0|1|築堤・護岸", u8"2|1|1|表\\示", u8"3|2|1|路体", u8"4|2|2|路床"}));
    EXPECT_FALSE(fs::exists(m_dir / "mst.sql"));

    // A load that fails is reported and its data files stay; the names,
    // loaded before the rows that failed, are kept.
    Psql("DROP TABLE master");
    EXPECT_EQ(import.ImportBusinessMaster(csv.string(), 3, m_login, m_dir.string(), &message), 0);
    EXPECT_TRUE(fs::exists(m_dir / "mst.sql"));
    EXPECT_EQ(Psql("SELECT count(*) FROM entmaster"), std::vector<std::string>{"2"});
}

TEST_F(ServerTest, LogOutputWritesDoublesQuotesAndKeepsLaterRows)
{
    BuildSchema();
    Psql("CREATE TABLE dbpath (path varchar(256), UserEntryFlg integer, MaxLogCnt integer, LogCnt integer, "
         "RefDate varchar(127)); INSERT INTO dbpath VALUES ('PC\\share', 1, 10000, 0, NULL)");
    Cdblink writer;
    ASSERT_EQ(writer.SetLog(m_db->Name().c_str(), "HostAdmin", "\"引用\"の写真箱を追加しました。"), 1);
    ASSERT_EQ(writer.SetLog(m_db->Name().c_str(), "PhotoDesk", "two"), 1);

    Cdblink link;
    ASSERT_EQ(link.OpenConnect(ServerConnect(m_db->Name().c_str(), m_sa.user.c_str(), m_sa.password.c_str())), 0);
    CString path = (m_dir / "Log20240101.csv").c_str(), message;
    int rows = 0;
    // A row logged while the output runs is neither written nor removed.
    ASSERT_EQ(WriteLogCsv(link, path, message,
                          [&](int n) {
                              rows = n;
                              if (n == 1) Cdblink().SetLog(m_db->Name().c_str(), "PhotoDesk", "later");
                          }),
              1)
        << (LPCTSTR)message;
    EXPECT_EQ(rows, 2);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string expectHead = "\"ユーザー名\",\"コマンド\",\"日時\"\n\"HostAdmin\",\"\"\"引用\"\"の写真箱を追加しました。\",\"";
    EXPECT_EQ(text.substr(0, expectHead.size()), expectHead);
    EXPECT_NE(text.find("\n\"PhotoDesk\",\"two\",\""), std::string::npos);
    EXPECT_EQ(text.find("later"), std::string::npos);
    EXPECT_EQ(Psql("SELECT command FROM logtable"), std::vector<std::string>{"later"});
    EXPECT_EQ(Psql("SELECT logcnt FROM dbpath"), std::vector<std::string>{"1"});

    // A count of 0 writes nothing, even with rows in the table; without a
    // count row nothing is written or said.
    std::string before = text;
    Psql("UPDATE dbpath SET logcnt = 0");
    EXPECT_EQ(WriteLogCsv(link, path, message), kLogNothing);
    EXPECT_EQ(message, "出力するログはありません。");
    Psql("DELETE FROM dbpath");
    message.Empty();
    EXPECT_EQ(WriteLogCsv(link, path, message), kLogStopped);
    EXPECT_TRUE(message.IsEmpty());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), before);
    EXPECT_EQ(Psql("SELECT command FROM logtable"), std::vector<std::string>{"later"});
    // A file that cannot be opened is said, and the table keeps its rows.
    Psql("INSERT INTO dbpath VALUES ('PC\\share', 1, 10000, 1, NULL)");
    EXPECT_EQ(WriteLogCsv(link, (m_dir / "missing" / "Log.csv").c_str(), message), kLogNotOpened);
    EXPECT_EQ(message, "ログファイルをオープンできませんでした。");
    EXPECT_EQ(Psql("SELECT command FROM logtable"), std::vector<std::string>{"later"});
}

namespace {

void FillPhotos(const ServerLogin& login, int n)
{
    dbms::Connection c;
    c.Open(ServerConnect(login.database.c_str(), login.user.c_str(), login.password.c_str()));
    dbms::Stmt st(c.Handle());
    st.Exec("CREATE TABLE IF NOT EXISTS photo (id integer PRIMARY KEY, name varchar(80))");
    st.Exec("INSERT INTO photo SELECT g, 'p' || g FROM generate_series(1, ?) g", {n});
}

void WriteFiles(const fs::path& dir, int n, const std::string& content)
{
    fs::create_directories(dir / "sub");
    for (int i = 0; i < n; ++i) std::ofstream(dir / "sub" / ("f" + std::to_string(i) + ".jpg")) << content;
}

}  // namespace

TEST_F(ServerTest, BackupAndRestoreRoundTrip)
{
    FillPhotos(m_login, 50);
    fs::path data = m_dir / "Picture", bk = m_dir / "backup";
    WriteFiles(data, 5, "v1");
    fs::create_directories(bk);
    BackupPaths paths{(bk / "PC バックアップ.bak").string(), bk.string()};
    CServerBackup backup(m_sa, m_db->Name().c_str());
    CString message;
    ASSERT_EQ(backup.Backup(paths, data.string(), message), 1) << (LPCTSTR)message;
    EXPECT_TRUE(fs::exists(bk / "BackupPicture" / "sub" / "f4.jpg"));
    EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"});
    EXPECT_EQ(Psql("INSERT INTO photo VALUES (1000, 'after') RETURNING id"), std::vector<std::string>{"1000"});

    // Changes after the backup go; files too.
    WriteFiles(data, 7, "v2");
    ASSERT_EQ(backup.Restore(paths, data.string(), message), 1) << (LPCTSTR)message;
    EXPECT_EQ(Psql("SELECT count(*), max(id) FROM photo"), std::vector<std::string>{"50|50"});
    EXPECT_FALSE(fs::exists(data / "sub" / "f6.jpg"));
    std::ifstream f(data / "sub" / "f0.jpg");
    std::string content;
    std::getline(f, content);
    EXPECT_EQ(content, "v1");
    EXPECT_FALSE(fs::exists(data / "_backup.inf"));
}

TEST_F(ServerTest, RestoreIsRefusedWhileAClientWorksAndTheClientWorksOn)
{
    FillPhotos(m_login, 10);
    fs::path data = m_dir / "Picture", bk = m_dir / "backup";
    WriteFiles(data, 1, "x");
    fs::create_directories(bk);
    BackupPaths paths{(bk / "db.bak").string(), bk.string()};
    CServerBackup backup(m_sa, m_db->Name().c_str());
    CString message;
    ASSERT_EQ(backup.Backup(paths, data.string(), message), 1) << (LPCTSTR)message;

    dbms::Connection client;
    client.Open(m_db->Connect());
    dbms::Dialect::For(client.Handle()).OnConnect(client.Handle(), "Norvix", "CLIENT1", "");
    EXPECT_EQ(backup.Restore(paths, data.string(), message), -1);
    EXPECT_GE(message.Find("Norvix"), 0) << (LPCTSTR)message;
    dbms::Stmt st(client.Handle());
    st.Exec("INSERT INTO photo VALUES (99, 'still here')");
    EXPECT_EQ(Psql("SELECT name FROM photo WHERE id = 99"), std::vector<std::string>{"still here"});
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_database WHERE datname LIKE '" + m_db->Name() + "_%'"),
              std::vector<std::string>{"0"});
}

// A backup killed at points through the dump and the copy: the previous
// backup stays restorable and, once the signals are cleared as the agent
// does at its start, the database is writable.
TEST_F(ServerTest, KilledBackupLeavesThePreviousOneRestorable)
{
    FillPhotos(m_login, 20000);
    fs::path data = m_dir / "Picture", bk = m_dir / "backup";
    WriteFiles(data, 3000, std::string(2000, 'p'));
    fs::create_directories(bk);
    BackupPaths paths{(bk / "db.bak").string(), bk.string()};
    CString message;
    ASSERT_EQ(CServerBackup(m_sa, m_db->Name().c_str()).Backup(paths, data.string(), message), 1);
    Psql("INSERT INTO photo VALUES (-1, 'newer')");

    int killedMidway = 0;
    for (int delayMs : {20, 80, 200, 400, 700}) {
        pid_t pid = fork();
        if (pid == 0) {
            CString m;
            _exit(CServerBackup(m_sa, m_db->Name().c_str()).Backup(paths, data.string(), m) == 1 ? 0 : 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidway;
        std::string dump, pics;
        CServerBackup backup(m_sa, m_db->Name().c_str());
        EXPECT_TRUE(backup.FindPair(paths, dump, pics)) << delayMs;
        backup.ClearSignals();
        EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"}) << delayMs;
    }
    EXPECT_GT(killedMidway, 0) << "every backup ended before its kill";
    CServerBackup backup(m_sa, m_db->Name().c_str());
    ASSERT_EQ(backup.Restore(paths, data.string(), message), 1) << (LPCTSTR)message;
    // Either the first backup or one that finished whole came back.
    auto rows = Psql("SELECT count(*) FROM photo");
    EXPECT_TRUE(rows == std::vector<std::string>{"20000"} || rows == std::vector<std::string>{"20001"}) << rows[0];
}

#include "Agent.h"

namespace {

std::vector<std::string> PsqlOn(const std::string& db, const std::string& sql) { return PgQuery(db, sql); }

// Drops what a test made on the server, on the fixtures' kept session of
// the test login.
void DropOnServer(const std::vector<std::string>& statements)
{
    try {
        for (const auto& sql : statements) dbms::Stmt(dbms_testing::PgAdmin::Get().Handle()).TryExec(sql);
    } catch (const dbms::Error&) {
        dbms_testing::PgAdmin::Reset();
    }
}

std::string AgentProgram()
{
    const char* bin = Env("SUITE_BIN_DIR");
    return std::string(bin ? bin : ".") + "/HostAgent";
}

// The agent's clock for a test: agents started while it lives read the time
// in its file as now.
class AgentClock {
public:
    explicit AgentClock(fs::path file) : m_file(std::move(file)) { setenv("NX_AGENT_CLOCK", m_file.c_str(), 1); }
    ~AgentClock() { unsetenv("NX_AGENT_CLOCK"); }
    // Written whole and then renamed: a pass never reads half a time.
    void Set(time_t t)
    {
        fs::path next = m_file.string() + ".new";
        std::ofstream(next) << (long long)t << "\n";
        fs::rename(next, m_file);
    }

private:
    fs::path m_file;
};


// The agent's own settings: its administration database, the maintenance
// login's name and its password in the owner-only store.
class AgentTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        m_admin = dbms_testing::UniqueName("nxagent");
        std::ofstream(m_dir / "hostadmin.ini", std::ios::app) << "sa=" << m_sa.user << "\nadmindb=" << m_admin << "\n";
        ASSERT_TRUE(SetSaPassword(m_sa.password.c_str()));
        ASSERT_TRUE(EnsureAgentDatabase(m_sa));
        FillPhotos(m_login, 30);
        m_data = m_dir / "Picture";
        WriteFiles(m_data, 4, "pic");
        fs::create_directories(m_dir / "backup");
        m_target = {m_db->Name(), (m_dir / "backup" / "PC バックアップ.bak").string(), m_data.string(),
                    (m_dir / "backup").string()};
    }
    void TearDown() override
    {
        if (!m_admin.empty())
            if (auto failed = dbms_testing::DropPgDatabase(m_admin))
                ADD_FAILURE() << "database " << m_admin << " was not dropped: " << dbms::ToUtf8(failed->message);
        ServerTest::TearDown();
    }
    ToolResult AgentOnce() { return RunTool(AgentProgram(), {"--once"}); }
    std::vector<std::string> Admin(const std::string& sql) { return PsqlOn(m_admin, sql); }

    std::string m_admin;
    fs::path m_data;
    JobTarget m_target;
};

}  // namespace

TEST_F(AgentTest, ImmediateBackupRunsTheStepsAndLogsTheResult)
{
    CSqlJob job(m_sa, CSqlJob::BackupJobName());
    ASSERT_EQ(job.CreateBackupJob(m_target), 1);
    EXPECT_EQ(job.IsEnabled(), 0);
    ASSERT_EQ(job.SetEnabled(1), 1);
    ASSERT_EQ(job.Start(), 1);
    ToolResult agent = AgentOnce();
    ASSERT_TRUE(agent.Ok()) << agent.errors;
    CString message;
    EXPECT_EQ(job.WaitForEnd(&message, 30), 1) << (LPCTSTR)message;
    EXPECT_EQ(Admin("SELECT string_agg(step_id::text, ',' ORDER BY id) FROM history WHERE run_id = " +
                    std::to_string(job.m_run)),
              std::vector<std::string>{"1,2,3,5,7,8"});
    JobLogRow row;
    ASSERT_TRUE(ReadJobLog(m_sa, "BackUp", row));
    EXPECT_EQ(row.result, "成功");
    EXPECT_FALSE(row.end.IsEmpty());
    std::string dump, pics;
    // The dump carries the file system's name of the path the job was given.
    EXPECT_TRUE(fs::exists(dbms::ToUtf8(m_target.dumpFile)));
    EXPECT_TRUE(CServerBackup(m_sa, m_db->Name().c_str())
                    .FindPair({dbms::ToUtf8(m_target.dumpFile), m_target.pictureBackup}, dump, pics));
    EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"});
    // The whole pair is the backup set the restore page proposes.
    CStringArray names, devices;
    ASSERT_TRUE(LoadLastBackupSet(m_sa, names, devices));
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], "PC バックアップ");
    EXPECT_EQ(devices[0], m_target.dumpFile.c_str());
    // The step keeps the command text of its kind, with single quotes.
    EXPECT_EQ(job.m_step.GetCommand(m_sa, 3),
              ("BACKUP DATABASE [" + m_db->Name() + "] TO DISK ='" + m_target.dumpFile +
               "' WITH FORMAT, NAME = 'Server BackUp Job'").c_str());
}

// The passes of a running agent ask on one connection; one the server ended
// is opened again and that pass still makes the run asked for.
TEST_F(AgentTest, PassesKeepTheirConnectionAndOpenALostOneAgain)
{
    Cdblink link;
    auto backend = [&link]() -> std::string {
        return link.SelectSQL("SELECT pg_backend_pid()") == 0 && link.NextRec() == 0 ? (LPCTSTR)link.GetValue(1) : "";
    };
    EXPECT_EQ(AgentPass(m_sa, time(nullptr), &link), 0);
    ASSERT_TRUE(link.IsOpen());
    std::string first = backend();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(AgentPass(m_sa, time(nullptr), &link), 0);
    EXPECT_EQ(backend(), first);

    EXPECT_EQ(Admin("SELECT pg_terminate_backend(" + first + ", 10000)"), std::vector<std::string>{"t"});
    Admin("INSERT INTO runs (job, status) VALUES ('no such job', 'requested')");
    EXPECT_EQ(AgentPass(m_sa, time(nullptr), &link), 1);
    std::string second = backend();
    EXPECT_FALSE(second.empty());
    EXPECT_NE(second, first);
    EXPECT_EQ(Admin("SELECT status FROM runs"), std::vector<std::string>{"failed"});
}

TEST_F(AgentTest, FailedDumpGoesThroughTheErrorStepAndLaterRunsCountAlone)
{
    JobTarget bad = m_target;
    bad.dumpFile = (m_dir / "missing" / "x.bak").string();
    CSqlJob job(m_sa, CSqlJob::BackupJobName());
    ASSERT_EQ(job.CreateBackupJob(bad), 1);
    ASSERT_EQ(job.Start(), 1);
    ASSERT_TRUE(AgentOnce().Ok());
    CString message;
    EXPECT_EQ(job.WaitForEnd(&message, 30), 0);
    EXPECT_GE(message.Find("データベースをバックアップ中にエラーが発生しました"), 0) << (LPCTSTR)message;
    // A failed backup is no backup set.
    CStringArray names, devices;
    ASSERT_TRUE(LoadLastBackupSet(m_sa, names, devices));
    EXPECT_EQ(names.GetSize(), 0);
    EXPECT_EQ(Admin("SELECT string_agg(step_id::text, ',' ORDER BY id) FROM history WHERE run_id = " +
                    std::to_string(job.m_run)),
              std::vector<std::string>{"1,2,3,4,8"});
    JobLogRow row;
    ASSERT_TRUE(ReadJobLog(m_sa, "BackUp", row));
    EXPECT_EQ(row.result, "失敗");
    EXPECT_EQ(row.message, "データベースをバックアップ中にエラーが発生しました");
    EXPECT_EQ(Psql("SHOW default_transaction_read_only"), std::vector<std::string>{"off"});

    // The same job with a good folder: the earlier failure does not count.
    ASSERT_EQ(job.Delete(), 1);
    ASSERT_EQ(job.CreateBackupJob(m_target), 1);
    ASSERT_EQ(job.Start(), 1);
    ASSERT_TRUE(AgentOnce().Ok());
    EXPECT_EQ(job.WaitForEnd(&message, 30), 1) << (LPCTSTR)message;
}

TEST_F(AgentTest, OneTimeScheduleFiresAtItsMomentAndRestoreJobBringsTheBackupBack)
{
    CSqlJob job(m_sa, CSqlJob::BackupJobName());
    ASSERT_EQ(job.CreateBackupJob(m_target), 1);
    ASSERT_EQ(job.SetEnabled(1), 1);
    // An hour ahead: only the agent's clock brings the moment.
    time_t at = time(nullptr) + 3600;
    struct tm tm;
    localtime_r(&at, &tm);
    CJobSchedule schedule;
    schedule.freq_type = 1;
    schedule.active_start_date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    schedule.active_start_time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
    ASSERT_EQ(job.SaveSchedule(schedule), 1);
    ASSERT_EQ(Admin("SELECT next_run FROM schedules"), std::vector<std::string>{std::to_string(at)});

    // A second before the moment the pass runs nothing.
    AgentClock clock(m_dir / "clock");
    clock.Set(at - 1);
    ToolResult once = RunTool(AgentProgram(), {"--once"}, {}, (m_dir / "once.out").string());
    ASSERT_TRUE(once.Ok()) << once.errors;
    std::string said;
    std::getline(std::ifstream(m_dir / "once.out"), said);
    EXPECT_EQ(said, "pass at " + std::to_string(at - 1) + ": 0 runs");
    JobLogRow row;
    ASSERT_TRUE(ReadJobLog(m_sa, "BackUp", row));
    EXPECT_NE(row.result, "成功");
    EXPECT_EQ(Admin("SELECT count(*) FROM runs"), std::vector<std::string>{"0"});
    EXPECT_EQ(Admin("SELECT next_run FROM schedules"), std::vector<std::string>{std::to_string(at)});
    EXPECT_FALSE(fs::exists(dbms::ToUtf8(m_target.dumpFile)));

    // At the moment the running agent fires it, once: its pass says so
    // when the run has ended.
    clock.Set(at);
    fs::path agentOut = m_dir / "agent.out";
    pid_t agent = fork();
    if (agent == 0) {
        int out = open(agentOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) dup2(out, 1);
        execl(AgentProgram().c_str(), AgentProgram().c_str(), (char*)nullptr);
        _exit(127);
    }
    EXPECT_TRUE(WaitForLine(agentOut, "pass at " + std::to_string(at) + ": 1 runs"));
    ASSERT_TRUE(ReadJobLog(m_sa, "BackUp", row));
    EXPECT_EQ(row.result, "成功");
    EXPECT_TRUE(fs::exists(dbms::ToUtf8(m_target.dumpFile)));
    EXPECT_EQ(Admin("SELECT next_run FROM schedules"), std::vector<std::string>{"0"});
    EXPECT_EQ(Admin("SELECT count(*) FROM runs"), std::vector<std::string>{"1"});

    // A restore job while the agent runs: the rows written since come out.
    Psql("INSERT INTO photo VALUES (500, 'later')");
    CSqlJob restore(m_sa, CSqlJob::RestoreJobName());
    ASSERT_EQ(restore.CreateRestoreJob(m_target), 1);
    ASSERT_EQ(restore.Start(), 1);
    CString message;
    EXPECT_EQ(restore.WaitForEnd(&message, 60), 1) << (LPCTSTR)message;
    kill(agent, SIGTERM);
    int status = 0;
    waitpid(agent, &status, 0);
    EXPECT_EQ(Psql("SELECT count(*) FROM photo"), std::vector<std::string>{"30"});
    EXPECT_EQ(Admin("SELECT string_agg(step_id::text, ',' ORDER BY id) FROM history WHERE run_id = " +
                    std::to_string(restore.m_run)),
              std::vector<std::string>{"1,2,3,4,5,6,7,8"});
}

// Another computer's backup restores under this computer's database name.
TEST_F(ServerTest, RestoreOfAnotherComputersBackup)
{
    FillPhotos(m_login, 12);
    fs::path bk = m_dir / "backup", data = m_dir / "Picture";
    WriteFiles(data, 1, "a");
    fs::create_directories(bk);
    BackupPaths paths{(bk / "OTHER.bak").string(), bk.string()};
    CString message;
    ASSERT_EQ(CServerBackup(m_sa, m_db->Name().c_str()).Backup(paths, data.string(), message), 1);
    dbms_testing::TestDatabase here(dbms::Engine::PostgreSQL);
    ASSERT_EQ(CServerBackup(m_sa, here.Name().c_str()).Restore(paths, (m_dir / "Here").string(), message), 1)
        << (LPCTSTR)message;
    EXPECT_EQ(PgQuery(here.Name(), "SELECT count(*) FROM photo"), std::vector<std::string>{"12"});
}

#include "AdminLogin.h"
#include "ServerUsers.h"
#include "StartChecks.h"

namespace {

bool CanLogIn(const std::string& db, const std::string& user, const std::string& password)
{
    return PgQuery(db, "SELECT 42", user, password) == std::vector<std::string>{"42"};
}

class UsersTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        BuildSchema();
        Psql("CREATE TABLE dbpath (path varchar(256), UserEntryFlg integer, MaxLogCnt integer, LogCnt integer, "
             "RefDate varchar(127)); INSERT INTO dbpath VALUES ('PC\\share', 1, 10000, 0, NULL)");
        m_adminName = dbms_testing::UniqueName("AdminUser");
        m_user = dbms_testing::UniqueName("yamada");
        ASSERT_EQ(AddAdminLogin(m_login, m_adminName.c_str(), "Adm_pw1"), 1);
        m_admin = {m_db->Name(), m_adminName, "Adm_pw1"};
    }
    void TearDown() override
    {
        m_db.reset();
        if (!m_user.empty()) {
            std::vector<std::string> drops;
            for (const auto& role : {m_user, m_user + "_none", m_adminName, m_entry, m_group})
                if (!role.empty()) drops.push_back("DROP ROLE IF EXISTS \"" + role + "\"");
            DropOnServer(drops);
        }
        ServerTest::TearDown();
    }
    std::string m_adminName, m_user;
    ServerLogin m_admin;
};

}  // namespace

TEST_F(UsersTest, UsersGetTheirRightsWordAndLogInWithTheirPassword)
{
    EXPECT_EQ(PsqlOn("postgres", "SELECT rolcreaterole, rolsuper, rolcreatedb FROM pg_roles WHERE rolname = '" +
                                     m_adminName + "'"),
              std::vector<std::string>{"t|f|f"});
    CString message;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Pw_1", RightsWord(true, false, false), &message), 1)
        << (LPCTSTR)message;
    auto priv = [&](const std::string& table, const char* right) {
        auto r = Psql("SELECT has_table_privilege('" + m_user + "', '" + table + "', '" + right + "')");
        return r.empty() ? std::string("?") : r[0];
    };
    EXPECT_EQ(priv("construction", "INSERT"), "t");
    EXPECT_EQ(priv("construction", "SELECT"), "t");
    EXPECT_EQ(priv("construction", "UPDATE"), "f");
    EXPECT_EQ(priv("picture", "DELETE"), "f");
    EXPECT_EQ(priv("userpasstable", "SELECT"), "f");
    EXPECT_EQ(priv("logtable", "INSERT"), "t");
    // The log count, not whether clients may register.
    EXPECT_EQ(Psql("SELECT has_column_privilege('" + m_user + "', 'dbpath', 'logcnt', 'UPDATE'), "
                   "has_column_privilege('" + m_user + "', 'dbpath', 'userentryflg', 'UPDATE')"),
              std::vector<std::string>{"t|f"});
    EXPECT_EQ(PsqlOn("postgres", "SELECT rolsuper, rolcreaterole, (SELECT count(*) FROM pg_auth_members m WHERE "
                                 "m.member = r.oid) FROM pg_roles r WHERE rolname = '" + m_user + "'"),
              std::vector<std::string>{"f|f|0"});
    auto stored = Psql("SELECT user_passwd FROM userpasstable WHERE user_name = '" + m_user + "'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(IsPasswordHash(stored[0].c_str())) << stored[0];
    EXPECT_EQ(CheckPassword(stored[0].c_str(), "Pw_1"), kPasswordRight);
    EXPECT_TRUE(CanLogIn(m_db->Name(), m_user, "Pw_1"));
    int word = 0;
    ASSERT_EQ(GetTablePermission(m_login, "CONSTRUCTION", m_user.c_str(), word), 1);
    EXPECT_EQ(word & 0x0F, 0x03);

    // The same login again: refused and the first one stays.
    EXPECT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Other_1", RightsWord(true, true, true), &message), 0);
    EXPECT_TRUE(CanLogIn(m_db->Name(), m_user, "Pw_1"));

    // A rights word of 0 grants nothing, and shows × everywhere.
    ASSERT_EQ(AddUserLogin(m_admin, m_login, (m_user + "_none").c_str(), "Pw_1", 0, &message), 1) << (LPCTSTR)message;
    EXPECT_EQ(Psql("SELECT count(*) FROM information_schema.role_table_grants WHERE grantee = '" + m_user + "_none'"),
              std::vector<std::string>{"0"});
    CString add, update, remove;
    RightsMarks(0, add, update, remove);
    EXPECT_EQ(add + update + remove, "  ×    ×    ×  ");
}

TEST_F(UsersTest, PasswordsChangeInPlaceAfterTheOldOneAndOnlySuiteLoginsAreDropped)
{
    CString message;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1);
    EXPECT_EQ(ChangeUserPassword(m_admin, m_user.c_str(), "wrong", "New_2", &message), 0);
    EXPECT_EQ(message, "現在のパスワードが違います。");
    EXPECT_TRUE(CanLogIn(m_db->Name(), m_user, "Pw_1"));
    ASSERT_EQ(ChangeUserPassword(m_admin, m_user.c_str(), "Pw_1", "New_2", &message), 1) << (LPCTSTR)message;
    EXPECT_TRUE(CanLogIn(m_db->Name(), m_user, "New_2"));
    EXPECT_FALSE(CanLogIn(m_db->Name(), m_user, "Pw_1"));
    auto stored = Psql("SELECT user_passwd FROM userpasstable WHERE user_name = '" + m_user + "'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(CheckPassword(stored[0].c_str(), "New_2"), kPasswordRight);
    EXPECT_TRUE(IsPasswordHash(stored[0].c_str())) << stored[0];
    // A row still holding an old unsalted digest takes the old password too.
    Psql("UPDATE userpasstable SET user_passwd = 'FF1A7687D4FF3CF83659F45A490E2C17FBCF2EFA' WHERE user_name = '" +
         m_user + "'");
    ASSERT_EQ(ChangeUserPassword(m_admin, m_user.c_str(), "New_2", "New_3", &message), 1) << (LPCTSTR)message;
    EXPECT_TRUE(CanLogIn(m_db->Name(), m_user, "New_3"));
    // Rights survive the change.
    EXPECT_EQ(Psql("SELECT has_table_privilege('" + m_user + "', 'picture', 'DELETE')"),
              std::vector<std::string>{"t"});

    EXPECT_EQ(DropUserLogin(m_login, m_adminName.c_str()), 0);
    EXPECT_EQ(PsqlOn("postgres", "SELECT count(*) FROM pg_roles WHERE rolname = '" + m_adminName + "'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(DropUserLogin(m_login, m_user.c_str()), 1);
    EXPECT_EQ(PsqlOn("postgres", "SELECT count(*) FROM pg_roles WHERE rolname = '" + m_user + "'"),
              std::vector<std::string>{"0"});
}

// Only the administrator writes messages marked as the administrator's;
// users keep writing their own rows and clearing the mark.
TEST_F(UsersTest, OnlyTheAdministratorWritesAdministratorMessages)
{
    CString message;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1)
        << (LPCTSTR)message;
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_trigger WHERE tgname = 'usertable_admini_guard' AND NOT tgisinternal"),
              std::vector<std::string>{"1"});
    auto asUser = [&](const std::string& sql) { return PgQuery(m_db->Name(), sql + "; SELECT 'ok'", m_user, "Pw_1"); };
    const std::vector<std::string> ok{"ok"};
    EXPECT_EQ(asUser(u8"INSERT INTO usertable (user_id, user_subno, user_mess, \"予備1\") VALUES ('u1', 1, 'hi', 'x')"), ok);
    EXPECT_NE(asUser(u8"INSERT INTO usertable (user_id, user_subno, user_mess, \"予備1\") VALUES ('u1', 2, 'stop', 'Admini')"),
              ok);
    EXPECT_NE(asUser(u8"UPDATE usertable SET \"予備1\" = 'Admini' WHERE user_subno = 1"), ok);

    ASSERT_EQ(SendExitRequest(m_admin), 1);
    EXPECT_EQ(Psql(u8"SELECT count(*) FROM usertable WHERE \"予備1\" = 'Admini'"), std::vector<std::string>{"1"});
    EXPECT_NE(asUser(u8"UPDATE usertable SET user_mess = 'forged' WHERE \"予備1\" = 'Admini'"), ok);
    EXPECT_EQ(asUser(u8"UPDATE usertable SET user_flag = 4 WHERE \"予備1\" = 'Admini'"), ok);
    EXPECT_EQ(asUser(u8"UPDATE usertable SET user_mess = '', \"予備1\" = '' WHERE \"予備1\" = 'Admini'"), ok);
    EXPECT_EQ(Psql("SELECT count(*) FROM usertable WHERE user_mess = 'forged' OR user_mess = 'stop'"),
              std::vector<std::string>{"0"});
}

#include <sys/stat.h>

#include "AdminLogin.h"
#include "ServerCreate.h"

// Creation on a database of this test's own name: tables, masters, the
// administrator login; an existing database is changed only after two
// Yes answers, and only the suite's logins go with it.
TEST_F(ServerTest, CreationMakesTheDatabaseAndAsksBeforeReplacingIt)
{
    std::string name = dbms_testing::UniqueName("NXCREATE");
    std::string admin = dbms_testing::UniqueName("OstrelAdmin");
    std::string user = dbms_testing::UniqueName("suzuki");
    std::string lower = (LPCTSTR)ServerDatabaseName(name.c_str());
    fs::path csv = m_dir / "mlit.csv";
    std::ofstream(csv, std::ios::binary) << "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2)\r\n1,河川,築堤,盛土\r\n";
    CreateRequest request;
    request.database = name.c_str();
    request.shareName = "NxData";
    request.adminLogin = admin.c_str();
    request.adminPassword = "Adm_pw1";
    request.workDir = m_dir.string();
    request.masters = {{csv.string(), 0, "国土交通省"}};
    fs::path data = m_dir / "Picture";
    fs::create_directories(data / "CON1");
    std::ofstream(data / "CON1" / "P0000001.JPG") << "jpeg";
    request.dataFolder = data.string();
    std::vector<int> steps;
    request.progress = [&steps](int pos) { steps.push_back(pos); };
    std::vector<std::string> asked;
    auto answer = [&](bool reply) {
        return [&asked, reply](const char* q) {
            asked.push_back(q);
            return reply;
        };
    };
    CString message;
    ASSERT_EQ(CreateServerDatabase(m_sa, request, answer(true), message), 1) << (LPCTSTR)message;
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(steps, (std::vector<int>{30, 40, 50, 52, 70, 80, 90}));
    // A new database leaves the data folder as it is; the job log has its
    // two rows, dated today.
    EXPECT_TRUE(fs::exists(data / "CON1" / "P0000001.JPG"));
    char today[16];
    time_t now = time(nullptr);
    strftime(today, sizeof today, "%Y/%m/%d", localtime(&now));
    EXPECT_EQ(PsqlOn((LPCTSTR)AgentDatabaseName(), "SELECT job || ' ' || \"startDateTime\" FROM joblog ORDER BY job"),
              (std::vector<std::string>{std::string("BackUp ") + today, std::string("Restore ") + today}));
    EXPECT_EQ(PsqlOn(lower, "SELECT count(*) FROM master"), std::vector<std::string>{"2"});
    // The master's rows carry the number its name row got.
    EXPECT_EQ(PsqlOn(lower, "SELECT r.con_recno >= 0 AND e.ems_type = r.con_recno FROM entmaster e, regtable r "
                            "WHERE r.reg_id = 0"),
              std::vector<std::string>{"t"});
    // Clients may not register themselves until the user page allows it.
    EXPECT_EQ(PsqlOn(lower, "SELECT maxlogcnt, logcnt, path LIKE '%\\NxData', userentryflg FROM dbpath"),
              std::vector<std::string>{"10000|0|t|0"});
    // The registration functions belong to the administrator login; the
    // entry login's password is kept for the suite's users only.
    EXPECT_EQ(PsqlOn(lower, "SELECT DISTINCT pg_get_userbyid(proowner), prosecdef FROM pg_proc WHERE proname LIKE "
                            "'nx\\_%'"),
              std::vector<std::string>{admin + "|t"});
    CString entryUser, entryPw;
    ASSERT_TRUE(GetEntryLogin(entryUser, entryPw));
    EXPECT_EQ(entryUser, m_entry.c_str());
    EXPECT_TRUE(CanLogIn(lower, m_entry, (LPCTSTR)entryPw));
    struct stat est;
    ASSERT_EQ(stat((m_dir / "loginadmin.entry").c_str(), &est), 0);
    EXPECT_EQ(est.st_mode & 0007, 0u);
    EXPECT_TRUE(CanLogIn(lower, admin, "Adm_pw1"));

    // A user of that database and a role that is no suite login.
    ServerLogin sa = m_sa, adm{lower, admin, "Adm_pw1"};
    sa.database = lower;
    ASSERT_EQ(AddUserLogin(adm, sa, user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1) << (LPCTSTR)message;

    // No to the second question: nothing changes.
    asked.clear();
    int n = 0;
    EXPECT_EQ(CreateServerDatabase(m_sa, request, [&](const char* q) { asked.push_back(q); return ++n == 1; }, message), 2);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(PsqlOn(lower, "SELECT count(*) FROM master"), std::vector<std::string>{"2"});
    EXPECT_TRUE(fs::exists(data / "CON1" / "P0000001.JPG"));

    // Yes to both: a new database, the suite's user login gone, the
    // administrator and the maintenance login kept. Without a given
    // password the administrator gets a random one, kept in a file only its
    // owner reads.
    EXPECT_FALSE(fs::exists(m_dir / "loginadmin.secret"));
    request.adminPassword.Empty();
    ASSERT_EQ(CreateServerDatabase(m_sa, request, answer(true), message), 1) << (LPCTSTR)message;
    // The data folder went with the old database.
    EXPECT_TRUE(fs::exists(data));
    EXPECT_TRUE(fs::is_empty(data));
    struct stat st;
    ASSERT_EQ(stat((m_dir / "loginadmin.secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    CString adminUser, made;
    ASSERT_TRUE(GetAdminLogin(adminUser, made));
    EXPECT_EQ(made.GetLength(), 24);
    EXPECT_TRUE(CanLogIn(lower, admin, (LPCTSTR)made));
    EXPECT_FALSE(CanLogIn(lower, admin, "Adm_pw1"));

    EXPECT_EQ(PsqlOn("postgres", "SELECT count(*) FROM pg_roles WHERE rolname IN ('" + user + "', '" + admin + "', '" +
                                     m_sa.user + "')"),
              std::vector<std::string>{"2"});

    // A master file that is missing is named, not passed over, and found
    // before anything is dropped; a master that fails to load part way leaves
    // the old database too. Either way the old one stays whole, with its
    // data folder, and no half-made database is left on the server.
    ServerLogin remade{lower, admin, (LPCTSTR)made};
    ASSERT_EQ(AddUserLogin(remade, sa, user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1)
        << (LPCTSTR)message;
    fs::create_directories(data / "CON1");
    std::ofstream(data / "CON1" / "P0000002.JPG") << "jpeg";
    CreateRequest missing = request;
    missing.masters.push_back({(m_dir / "なし.csv").string(), 0, "東京都"});
    fs::path broken = m_dir / "壊れ.csv";
    std::ofstream(broken, std::ios::binary) << "not a master\r\n";
    CreateRequest failing = request;
    failing.masters.push_back({broken.string(), 0, "東京都"});
    for (const CreateRequest* r : {&missing, &failing}) {
        asked.clear();
        EXPECT_EQ(CreateServerDatabase(m_sa, *r, answer(true), message), -1);
        if (r == &missing) {
            EXPECT_NE(message.Find((m_dir / "なし.csv").c_str()), -1) << (LPCTSTR)message;
            EXPECT_TRUE(asked.empty());
        }
        EXPECT_EQ(PsqlOn(lower, "SELECT count(*) FROM master"), std::vector<std::string>{"2"});
        EXPECT_EQ(PsqlOn(lower, "SELECT count(*) FROM userpasstable WHERE user_name = '" + user + "'"),
                  std::vector<std::string>{"1"});
        EXPECT_TRUE(fs::exists(data / "CON1" / "P0000002.JPG"));
        EXPECT_TRUE(CanLogIn(lower, user, "Pw_1"));
        EXPECT_EQ(PsqlOn("postgres", "SELECT count(*) FROM pg_database WHERE datname = '" + lower.substr(0, 48) +
                                         "_nxbuild'"),
                  std::vector<std::string>{"0"});
    }


    // A database made before the owner column of the unsorted boxes gets it
    // when the server utility brings it up to date.
    PsqlOn(lower, u8"ALTER TABLE cabinet DROP COLUMN \"更新ユーザ\"");
    const std::string ownerColumn =
        u8"SELECT count(*) FROM information_schema.columns WHERE table_name = 'cabinet' AND column_name = '更新ユーザ'";
    ASSERT_EQ(PsqlOn(lower, ownerColumn), std::vector<std::string>{"0"});
    CString why;
    EXPECT_EQ(UpgradeServerDatabase(sa, remade, &why), 1) << (LPCTSTR)why;
    EXPECT_EQ(PsqlOn(lower, ownerColumn), std::vector<std::string>{"1"});

    DropOnServer({"DROP DATABASE IF EXISTS \"" + lower + "\" WITH (FORCE)", "DROP ROLE IF EXISTS \"" + admin + "\"",
                  "DROP ROLE IF EXISTS \"" + user + "\"", "DROP ROLE IF EXISTS \"" + m_entry + "\"",
                  "DROP ROLE IF EXISTS \"" + m_group + "\""});
}

#include "StartChecks.h"

TEST_F(ServerTest, ClientsAreListedAskedToEndAndKeptOffByTheSignal)
{
    BuildSchema();
    Psql("INSERT INTO usertable (user_id, user_subno, user_name) VALUES ('u1', 1, 'a'), ('u1', 2, 'a'), ('u2', 1, 'b')");
    dbms::Connection client;
    client.Open(m_db->Connect());
    dbms::Dialect::For(client.Handle()).OnConnect(client.Handle(), "Norvix", "CLIENT1", "");
    EXPECT_EQ(RunningClients(m_login, "OstrelAdminUser"), ("『" + m_sa.user + "』").c_str());
    EXPECT_EQ(RunningClients(m_login, m_sa.user.c_str()), "");

    ASSERT_EQ(SendExitRequest(m_login), 1);
    EXPECT_EQ(Psql(u8"SELECT user_id, user_subno, user_mess FROM usertable WHERE \"予備1\" = 'Admini' ORDER BY 1, 2"),
              (std::vector<std::string>{
                  u8"u1|3|データベースのメンテナンスを行います。現在の処理を中断し、Norvixを終了してください。",
                  u8"u1|4|データベースのメンテナンスを行います。現在の処理を中断し、Norvixを終了してください。",
                  u8"u2|2|データベースのメンテナンスを行います。現在の処理を中断し、Norvixを終了してください。"}));

    ASSERT_TRUE(SetDenyOption(m_login, true));
    EXPECT_TRUE(dbms::Dialect::For(client.Handle()).IsMaintenance(client.Handle()));
    ASSERT_TRUE(SetDenyOption(m_login, false));
    EXPECT_FALSE(dbms::Dialect::For(client.Handle()).IsMaintenance(client.Handle()));
}

#include <fcntl.h>
#include <sys/file.h>

#include "ServiceCmd.h"
#include "win/registry.h"

namespace {

// Stops an agent a test started, also when the test ends early.
struct AgentStopper {
    ~AgentStopper() { CServiceCmd({CServiceCmd::Agent()}).Stop(20); }
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// True once the process is gone (or left only as a zombie).
bool Gone(long pid)
{
    for (int i = 0; i < 200; ++i) {
        std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
        size_t paren = stat.rfind(')');
        if (stat.empty() || (paren != std::string::npos && stat.compare(paren + 1, 3, " Z ") == 0)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace

// The agent's service: started detached from the program folder, seen
// through its locked pid file, refused a second time, stopped; an agent
// that cannot start is reported as a failure.
TEST_F(AgentTest, AgentServiceStartsIsQueriedAndStops)
{
    win::ResetRegistryStore();  // the machine store of this test's settings folder
    CServiceCmd agent({CServiceCmd::Agent()});
    EXPECT_EQ(CServiceCmd::AgentPidFile(), (m_dir / "HostAgent.pid").string());
    EXPECT_EQ(agent.Query(), CServiceCmd::Stopped);
    EXPECT_EQ(agent.Stop(), CServiceCmd::NotRunning);

    // Without the maintenance login's password the agent ends at once.
    fs::rename(m_dir / "hostadmin.secret", m_dir / "secret.away");
    EXPECT_EQ(agent.Start(), CServiceCmd::Failed);
    EXPECT_NE(agent.Error().find("HostAgent.pid.log"), std::string::npos) << agent.Error();
    EXPECT_EQ(agent.Query(), CServiceCmd::Stopped);
    fs::rename(m_dir / "secret.away", m_dir / "hostadmin.secret");

    AgentStopper stopper;
    ASSERT_EQ(agent.Start(), CServiceCmd::Done) << agent.Error();
    EXPECT_EQ(agent.Query(), CServiceCmd::Running);
    long pid = atol(ReadAll(m_dir / "HostAgent.pid").c_str());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename(), "HostAgent");
    EXPECT_EQ(agent.Start(), CServiceCmd::AlreadyRunning);
    // A second agent of this server ends at once, leaving the first one.
    ToolResult second = RunTool(AgentProgram(), {});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.errors.find("another agent runs"), std::string::npos) << second.errors;
    EXPECT_EQ(atol(ReadAll(m_dir / "HostAgent.pid").c_str()), pid);

    // The command words: "-stop" does not wait, the agent goes soon after.
    EXPECT_EQ(agent.RunCommand("-stop"), 0);
    EXPECT_EQ(agent.LastResult(), CServiceCmd::Done);
    EXPECT_TRUE(Gone(pid));
    EXPECT_EQ(agent.Query(), CServiceCmd::Stopped);

    // Start types are kept in the machine store.
    agent.RunCommand("-auto -start");
    EXPECT_TRUE(agent.IsAutomatic());
    EXPECT_EQ(agent.LastResult(), CServiceCmd::Done) << agent.Error();
    EXPECT_EQ(agent.Query(), CServiceCmd::Running);
    // An agent whose pid file is removed goes by itself.
    pid = atol(ReadAll(m_dir / "HostAgent.pid").c_str());
    ASSERT_GT(pid, 0);
    fs::remove(m_dir / "HostAgent.pid");
    EXPECT_TRUE(Gone(pid));
    agent.RunCommand("-demand");
    EXPECT_FALSE(agent.IsAutomatic());
}

// The agent's lock goes with its session (a server restart ends them all):
// the agent does not run on beside another one that may take the lock, it
// ends at its next pass and says why.
TEST_F(AgentTest, AgentWhoseLockSessionEndsGoesInWords)
{
    win::ResetRegistryStore();
    CServiceCmd agent({CServiceCmd::Agent()});
    AgentStopper stopper;
    ASSERT_EQ(agent.Start(), CServiceCmd::Done) << agent.Error();
    long pid = atol(ReadAll(m_dir / "HostAgent.pid").c_str());
    ASSERT_GT(pid, 0);
    std::vector<std::string> holder;
    for (int i = 0; i < 100 && holder.empty(); ++i) {
        // The agent of this test, in its administration database: the
        // agents of tests running beside it take the same lock in theirs.
        holder = Admin("SELECT pid FROM pg_locks WHERE locktype = 'advisory' AND objid = 20113 AND granted "
                       "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())");
        if (holder.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(holder.size(), 1u) << "the agent holds no lock";
    EXPECT_EQ(Admin("SELECT pg_terminate_backend(" + holder[0] + ", 10000)"), std::vector<std::string>{"t"});
    EXPECT_TRUE(Gone(pid)) << "the agent runs on without its lock";
    const std::string log = ReadAll(m_dir / "HostAgent.pid.log");
    EXPECT_NE(log.find("the server connection was lost"), std::string::npos) << log;
    EXPECT_NE(log.find("the agent ends"), std::string::npos) << log;
}

// The database server's service: its state through pg_ctl on the data
// folder the settings name; a start of the running server changes nothing;
// no data folder, or an unknown service, is reported as not installed.
TEST_F(ServerTest, DatabaseServiceIsQueriedOnItsDataFolder)
{
    CServiceCmd server({CServiceCmd::DatabaseServer()});
    EXPECT_EQ(server.Query(), CServiceCmd::Missing);
    EXPECT_NE(server.Error().find("datadir"), std::string::npos) << server.Error();
    EXPECT_EQ(server.Start(), CServiceCmd::NotInstalled);
    EXPECT_EQ(CServiceCmd({"Spooler"}).Start(), CServiceCmd::NotInstalled);

    // The test server's data folder: the second line of its socket's lock file.
    std::ifstream lock(std::string(Env("SUITE_PG_SOCKET") ? Env("SUITE_PG_SOCKET") : "") + "/.s.PGSQL." +
                       Env("SUITE_PG_PORT") + ".lock");
    std::string dir;
    std::getline(lock, dir);
    std::getline(lock, dir);
    if (dir.empty()) GTEST_SKIP() << "the test server's data folder is not known (SUITE_PG_SOCKET)";
    std::ofstream(m_dir / "hostadmin.ini", std::ios::app) << "datadir=" << dir << "\n";
    EXPECT_EQ(server.Query(), CServiceCmd::Running) << server.Error();
    EXPECT_EQ(server.Start(), CServiceCmd::AlreadyRunning);
    EXPECT_EQ(server.RunCommand("-start"), 0);
    EXPECT_EQ(server.LastResult(), CServiceCmd::AlreadyRunning);
    EXPECT_EQ(Psql("SELECT 1"), std::vector<std::string>{"1"});
}

// After a restore the users a backup lists go, but a name reaches DROP
// ROLE only when it is a user login this system made: another role of the
// server, the administrator and the maintenance login stay. The restore
// itself grants nothing to the listed names, only the administrator's
// rights come back.
TEST_F(UsersTest, RestoredUsersGoOnlyWhenTheyAreMarkedUserLogins)
{
    CString message;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1)
        << (LPCTSTR)message;
    std::string other = m_user + "_none";
    PsqlOn("postgres", "CREATE ROLE \"" + other + "\" LOGIN PASSWORD 'Other_1'");
    for (const auto& name : {other, m_adminName, std::string("dbo"), m_sa.user})
        Psql("INSERT INTO userpasstable (user_type, user_no, user_name, user_passwd) VALUES ('SQL', 0, '" + name +
             "', 'x')");
    std::ofstream(m_dir / "loginadmin.ini") << "[admin]\nuser=" << m_adminName << "\npassword=Adm_pw1\n";
    chmod((m_dir / "loginadmin.ini").c_str(), 0600);  // a password: private

    fs::path bk = m_dir / "backup", data = m_dir / "Picture";
    WriteFiles(data, 1, "x");
    fs::create_directories(bk);
    BackupPaths paths{(bk / "db.bak").string(), bk.string()};
    CServerBackup backup(m_sa, m_db->Name().c_str());
    ASSERT_EQ(backup.Backup(paths, data.string(), message), 1) << (LPCTSTR)message;
    ASSERT_EQ(backup.Restore(paths, data.string(), message), 1) << (LPCTSTR)message;
    auto privilege = [&](const std::string& role) {
        return Psql("SELECT has_table_privilege('" + role + "', 'picture', 'SELECT')");
    };
    EXPECT_EQ(privilege(m_user), std::vector<std::string>{"f"});
    EXPECT_EQ(privilege(other), std::vector<std::string>{"f"});
    EXPECT_EQ(privilege(m_adminName), std::vector<std::string>{"t"});

    std::vector<std::string> dropped;
    EXPECT_EQ(RemoveRestoredUsers(m_login, m_adminName.c_str(), &dropped), 1);
    EXPECT_EQ(dropped, std::vector<std::string>{m_user});
    std::vector<std::string> kept{m_adminName, other, m_sa.user};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(PsqlOn("postgres", "SELECT rolname FROM pg_roles WHERE rolname IN ('" + m_user + "', '" + other + "', '" +
                                     m_adminName + "', '" + m_sa.user + "') ORDER BY 1"),
              kept);
}

// A deleted user's unfiled boxes and photos go: the files inside the data
// folder, never one a stored path leads out of (by "..", a link or no
// folder key), and only that user's rows of construction -1 with the box
// they leave empty.
TEST_F(UsersTest, UnfiledPhotosOfADeletedUserGoInsideTheDataFolderOnly)
{
    fs::path data = m_dir / "Picture";
    fs::create_directories(data / "picfld0001");
    for (const char* f : {"mine.jpg", "theirs.jpg", "filed.jpg"}) std::ofstream(data / "picfld0001" / f) << "jpg";
    std::ofstream(m_dir / "outside.jpg") << "keep";
    std::ofstream(m_dir / "linked.jpg") << "keep";
    fs::create_symlink(m_dir / "linked.jpg", data / "picfld0001" / "link.jpg");
    std::string u = m_user, o = "someone";
    struct Row {
        int recno, box, con;
        std::string user, path;
    } rows[] = {{1, 1, -1, u, "%Pic%picfld0001\\mine.jpg"}, {2, 2, -1, o, "%Pic%picfld0001\\theirs.jpg"},
                {3, 3, 5, u, "%Pic%picfld0001\\filed.jpg"}, {4, 1, -1, u, "%Pic%..\\outside.jpg"},
                {5, 1, -1, u, "%Pic%picfld0001\\link.jpg"}, {6, 1, -1, u, (m_dir / "outside.jpg").string()},
                {7, 1, -1, u, "%Pic%picfld0001\\gone.jpg"}};
    for (const auto& r : rows)
        Psql(u8"INSERT INTO picture (pic_recno, cab_recno, con_recno, pic_savepath, \"登録ユーザ\") VALUES (" +
             std::to_string(r.recno) + ", " + std::to_string(r.box) + ", " + std::to_string(r.con) + ", '" + r.path +
             "', '" + r.user + "')");
    // The user's unfiled box, another user's and a filed box.
    Psql("INSERT INTO cabinet (cab_recno, con_recno) VALUES (1, -1), (2, -1), (3, 5)");

    int deleted = -1;
    ASSERT_TRUE(DeleteUserPhotos(m_login, ("PC\\" + u).c_str(), data.string(), &deleted));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(fs::exists(data / "picfld0001" / "mine.jpg"));
    for (const fs::path& kept : {data / "picfld0001" / "theirs.jpg", data / "picfld0001" / "filed.jpg",
                                 m_dir / "outside.jpg", m_dir / "linked.jpg"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(data / "picfld0001" / "link.jpg"));
    EXPECT_EQ(Psql("SELECT pic_recno FROM picture ORDER BY 1"), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Psql("SELECT cab_recno FROM cabinet ORDER BY 1"), (std::vector<std::string>{"2", "3"}));

    ServerLogin nowhere = m_login;
    nowhere.password = "wrong";
    EXPECT_FALSE(DeleteUserPhotos(nowhere, u.c_str(), data.string()));
}

#include <pwd.h>

namespace {

// A stopped cluster as initdb leaves it, made at `cluster`: a copy (owner
// and modes kept) of one that initdb made once for this initdb program and
// that is kept beside the test clusters, since initdb costs seconds of
// processor time and the tests check nothing of it. The first test that
// needs it makes it under a lock, whole before it is renamed into place.
ToolResult InitdbCluster(const std::string& initdb, const fs::path& cluster, const struct passwd* pg)
{
    ToolResult failed;
    struct stat st;
    if (stat(initdb.c_str(), &st) != 0) return failed;
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%llx_%llx_%llx", (unsigned long long)st.st_size,
             (unsigned long long)st.st_mtim.tv_sec, (unsigned long long)st.st_ino);
    std::error_code ec;
    fs::path home = pg ? fs::path(pg->pw_dir) : fs::read_symlink("/proc/self/exe", ec).parent_path() / "dbtemplates";
    fs::create_directories(home, ec);
    const std::string prefix = "nxhost_cluster_template_";
    fs::path made = home / (prefix + stamp);
    int lock = open((home / "nxhost_cluster_template.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return failed;
    flock(lock, LOCK_EX);
    if (!fs::exists(made / "PG_VERSION", ec)) {
        fs::path part = home / (prefix + "part_" + std::to_string(getpid()));
        fs::remove_all(part, ec);
        std::vector<std::string> init = {"-D", part.string(), "-A", "trust", "-U", "owner", "--no-sync"};
        ToolResult r;
        if (pg) {
            fs::create_directories(part, ec);
            if (chown(part.c_str(), pg->pw_uid, pg->pw_gid) != 0) r.errors = "cannot give the cluster folder away";
            init.insert(init.begin(), {"-u", "postgres", "--", initdb});
            if (r.errors.empty()) r = RunTool("/usr/sbin/runuser", init);
        } else {
            r = RunTool(initdb, init);
        }
        if (!r.Ok()) {
            fs::remove_all(part, ec);
            close(lock);
            return r;
        }
        fs::rename(part, made, ec);
        // Those of an earlier server version go.
        for (const auto& e : fs::directory_iterator(home, ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path() != made &&
                e.path().filename() != "nxhost_cluster_template.lock")
                fs::remove_all(e.path(), ec);
    }
    ToolResult copied = RunTool("/bin/cp", {"-a", made.string(), cluster.string()});
    close(lock);
    return copied;
}

}  // namespace

// The database server's service on a cluster of its own: started and
// waited for, seen running, stopped (waiting or not), each with its result.
TEST_F(ServerTest, DatabaseServiceStartsAndStopsItsCluster)
{
    std::string initdb = ServerToolDir() + "/initdb";
    if (access(initdb.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << initdb;
    fs::path cluster = m_dir / "cluster";
    struct passwd* pg = geteuid() == 0 ? getpwnam("postgres") : nullptr;
    // The server runs as an account of its own, never as root. That account
    // cannot reach this test's private temporary folder: its cluster lies in
    // the account's own home, as an installed server's does, and goes at the end.
    if (geteuid() == 0 && !pg) GTEST_SKIP() << "running as root without a postgres account";
    if (pg) cluster = fs::path(pg->pw_dir) / dbms_testing::UniqueName("nxhost_cluster");
    struct Remover {
        fs::path dir;
        ~Remover()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remover{pg ? cluster : fs::path()};
    ToolResult made = InitdbCluster(initdb, cluster, pg);
    ASSERT_TRUE(made.Ok()) << made.errors;
    // No network port: the socket lies in the cluster's own folder.
    std::ofstream(cluster / "postgresql.conf", std::ios::app)
        << "listen_addresses = ''\nunix_socket_directories = '" << cluster.string() << "'\n";
    std::ofstream(m_dir / "hostadmin.ini", std::ios::app) << "datadir=" << cluster.string() << "\n";

    CServiceCmd server({CServiceCmd::DatabaseServer()});
    struct Stopper {
        CServiceCmd& s;
        ~Stopper() { s.Stop(60); }
    } stopper{server};
    EXPECT_EQ(server.Query(), CServiceCmd::Stopped) << server.Error();
    EXPECT_EQ(server.Stop(), CServiceCmd::NotRunning);
    ASSERT_EQ(server.Start(), CServiceCmd::Done) << server.Error();
    EXPECT_EQ(server.Query(), CServiceCmd::Running);
    EXPECT_TRUE(fs::exists(cluster / "postmaster.pid"));
    EXPECT_EQ(server.Start(), CServiceCmd::AlreadyRunning);
    EXPECT_EQ(server.Stop(60), CServiceCmd::Done) << server.Error();
    EXPECT_EQ(server.Query(), CServiceCmd::Stopped);

    // The command words: "-start" waits, "-stop" only asks.
    server.RunCommand("-start");
    ASSERT_EQ(server.LastResult(), CServiceCmd::Done) << server.Error();
    EXPECT_EQ(server.Query(), CServiceCmd::Running);
    EXPECT_EQ(server.RunCommand("-stop"), 0);
    EXPECT_EQ(server.LastResult(), CServiceCmd::Done) << server.Error();
    for (int i = 0; i < 600 && server.Query() == CServiceCmd::Running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.Query(), CServiceCmd::Stopped);
}

// A database a restore replaced but whose process died before dropping it
// goes at the agent's next start; one of a living process stays.
TEST_F(AgentTest, ReplacedDatabasesOfDeadProcessesGoAtTheAgentsStart)
{
    std::string dead = m_db->Name() + "_old_dead", living = m_db->Name() + "_old_live";
    for (const auto& name : {dead, living}) PsqlOn("postgres", "CREATE DATABASE \"" + name + "\"");
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    Admin("INSERT INTO replaced (name, pid) VALUES ('" + dead + "', " + std::to_string(gone) + "), ('" + living +
          "', " + std::to_string(getpid()) + ")");
    AgentRecover(m_sa);
    EXPECT_EQ(PsqlOn("postgres", "SELECT datname FROM pg_database WHERE datname IN ('" + dead + "', '" + living + "')"),
              std::vector<std::string>{living});
    EXPECT_EQ(Admin("SELECT name FROM replaced"), std::vector<std::string>{living});
    PsqlOn("postgres", "DROP DATABASE IF EXISTS \"" + living + "\"");
}

#include <afxdb.h>

#include "DBSystem.h"

namespace {

// One user's connection as the photo programs make it: the user's own login
// and the programs' name, so that the session holds its presence key.
void OpenAsProgram(CDatabase& db, const std::string& database, const std::string& user, const std::string& password)
{
    db.OpenEx((ServerConnect(database.c_str(), user.c_str(), password.c_str()) + ";APP=" PB_APP_NAME).c_str(),
              CDatabase::noOdbcDialog);
}

// Whether the server takes the statement from that connection.
bool Writes(CDatabase& db, const char* sql, const dbms::Params& params = {})
{
    try {
        return SQL_SUCCEEDED(dbms::Stmt(db.m_hdbc).TryExec((LPCTSTR)db.TranslateSQL(sql), params));
    } catch (const dbms::Error&) {
        return false;
    }
}

}  // namespace

// A user's login used outside the programs writes no more than the programs
// let that user write: log rows in the login's own name, client rows and
// holder marks of its own sessions (or of sessions that have ended), and
// photos into a construction's trash only with the delete right. The
// server utility's upgrade brings the guards to a database made without
// them; what was written is read back through psql.
TEST_F(UsersTest, LoginsStayInTheirLanes)
{
    const std::string other = m_user + "_none";
    CString message, why;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, m_user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1)
        << (LPCTSTR)message;
    ASSERT_EQ(AddUserLogin(m_admin, m_login, other.c_str(), "Pw_2", RightsWord(true, true, false), &message), 1)
        << (LPCTSTR)message;
    // Before the upgrade the server took a log row in another's name.
    EXPECT_EQ(PgQuery(m_db->Name(), "INSERT INTO logtable (\"no\", user_name, command) VALUES (1, '" + other +
                                        "', 'before'); SELECT 'ok'", m_user, "Pw_1"),
              std::vector<std::string>{"ok"});
    ASSERT_EQ(UpgradeServerDatabase(m_login, m_admin, &why), 1) << (LPCTSTR)why;
    // Boxes 10 and 20 are the trash boxes of construction 1 and of the
    // unsorted boxes (construction -1); 11 and 21 ordinary boxes.
    Psql("INSERT INTO cabinet (cab_recno, cab_parent, con_recno) VALUES (10, -1, 1), (11, 0, 1), (20, -1, -1), "
         "(21, 0, -1); INSERT INTO picture (pic_recno, cab_recno, con_recno) VALUES (1, 11, 1), (2, 11, 1), "
         "(3, 11, 1), (4, 21, -1)");

    CDatabase a, b;
    ASSERT_NO_THROW(OpenAsProgram(a, m_db->Name(), m_user, "Pw_1"));
    ASSERT_NO_THROW(OpenAsProgram(b, m_db->Name(), other, "Pw_2"));
    CString idA, idB;
    GetOwnSessionId(&a, idA);
    GetOwnSessionId(&b, idB);
    ASSERT_FALSE(idA.IsEmpty());
    ASSERT_FALSE(idB.IsEmpty());
    const std::string nameA = m_user + "[{PC1}]", nameB = other + "[{PC2}]";
    const char* insertRow = "INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, USER_FLAG, CAB_RECNO) "
                            "VALUES (?, 0, ?, 0, 11)";
    ASSERT_TRUE(Writes(a, insertRow, {(LPCTSTR)idA, nameA}));
    ASSERT_TRUE(Writes(b, insertRow, {(LPCTSTR)idB, nameB}));
    ASSERT_TRUE(Writes(b, "UPDATE PICTURE SET DB_CONNECT = ? WHERE PIC_RECNO = 1 AND DB_CONNECT IS NULL",
                       {(LPCTSTR)idB}));

    struct Case {
        const char* what;
        const char* sql;
        dbms::Params params;
        bool taken;
    };
    const Case cases[] = {
        {"log row in the own name", "INSERT INTO LOGTABLE ([NO], USER_NAME, COMMAND) VALUES (2, ?, 'own')",
         {m_user}, true},
        {"log row in another's name", "INSERT INTO LOGTABLE ([NO], USER_NAME, COMMAND) VALUES (3, ?, 'forged')",
         {other}, false},
        {"client row for a session not its own", "INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME) VALUES (?, 0, ?)",
         {"[1][2000-01-01 00:00:00.000]", nameA}, false},
        {"own client row under another's name", "UPDATE USERTABLE SET USER_NAME = ? WHERE USER_ID = ?",
         {nameB, (LPCTSTR)idA}, false},
        {"own client row's box", "UPDATE USERTABLE SET CAB_RECNO = 10 WHERE USER_ID = ?", {(LPCTSTR)idA}, true},
        {"another's client row deleted", "DELETE FROM USERTABLE WHERE USER_ID = ?", {(LPCTSTR)idB}, false},
        {"another's client row's box", "UPDATE USERTABLE SET CAB_RECNO = 0 WHERE USER_ID = ?", {(LPCTSTR)idB}, false},
        // The edit right is asked for on the holder's row, and messages are
        // queued for other users.
        {"edit-right request on another's row",
         "UPDATE USERTABLE SET USER_FLAG = 4, USER_MESS = 'ask', [予備1] = ? WHERE USER_ID = ? AND USER_SUBNO = 0",
         {(LPCTSTR)idA, (LPCTSTR)idB}, true},
        {"message to another", "INSERT INTO USERTABLE (USER_ID, USER_SUBNO, USER_NAME, USER_MESS) VALUES (?, 1, ?, 'hi')",
         {(LPCTSTR)idB, other}, true},
        {"another's message deleted", "DELETE FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO = 1", {(LPCTSTR)idB},
         false},
        {"another's photo lock cleared", "UPDATE PICTURE SET DB_CONNECT = NULL WHERE PIC_RECNO = 1", {}, false},
        {"another's photo lock taken", "UPDATE PICTURE SET DB_CONNECT = ? WHERE PIC_RECNO = 1", {(LPCTSTR)idA}, false},
        {"lock in another's name", "UPDATE PICTURE SET DB_CONNECT = ? WHERE PIC_RECNO = 2", {(LPCTSTR)idB}, false},
        {"own lock taken", "UPDATE PICTURE SET DB_CONNECT = ? WHERE PIC_RECNO = 2 AND DB_CONNECT IS NULL",
         {(LPCTSTR)idA}, true},
        {"own lock cleared", "UPDATE PICTURE SET DB_CONNECT = NULL WHERE PIC_RECNO = 2 AND DB_CONNECT = ?",
         {(LPCTSTR)idA}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Writes(a, c.sql, c.params), c.taken) << c.what;
    // The user without the delete right: no photo into the construction's
    // trash; the unsorted boxes' trash and other boxes stay open to them.
    EXPECT_FALSE(Writes(b, "UPDATE PICTURE SET CAB_RECNO = 10 WHERE PIC_RECNO = 3"));
    EXPECT_TRUE(Writes(b, "UPDATE PICTURE SET CAB_RECNO = 20 WHERE PIC_RECNO = 4"));
    EXPECT_TRUE(Writes(b, "DELETE FROM USERTABLE WHERE USER_ID = ? AND USER_SUBNO = 1", {(LPCTSTR)idB}));
    // Also from psql.
    EXPECT_EQ(PgQuery(m_db->Name(), "UPDATE picture SET cab_recno = 10 WHERE pic_recno = 3; SELECT 'ok'", other,
                      "Pw_2"),
              std::vector<std::string>{});
    EXPECT_EQ(PgQuery(m_db->Name(), "INSERT INTO logtable (\"no\", user_name, command) VALUES (4, '" + m_user +
                                        "', 'forged'); SELECT 'ok'", other, "Pw_2"),
              std::vector<std::string>{});
    EXPECT_TRUE(Writes(a, "UPDATE PICTURE SET CAB_RECNO = 10 WHERE PIC_RECNO = 3"));

    EXPECT_EQ(Psql("SELECT \"no\" || ' ' || user_name FROM logtable ORDER BY \"no\""),
              (std::vector<std::string>{"1 " + other, "2 " + m_user}));
    EXPECT_EQ(Psql("SELECT user_subno || ' ' || user_name || ' ' || cab_recno || ' ' || user_flag FROM usertable "
                   "WHERE user_id = '" + std::string((LPCTSTR)idB) + "' ORDER BY user_subno"),
              std::vector<std::string>{"0 " + nameB + " 11 4"});
    EXPECT_EQ(Psql("SELECT cab_recno FROM usertable WHERE user_id = '" + std::string((LPCTSTR)idA) + "'"),
              std::vector<std::string>{"10"});
    EXPECT_EQ(Psql("SELECT pic_recno || ' ' || cab_recno || ' ' || COALESCE(db_connect, '-') FROM picture ORDER BY 1"),
              (std::vector<std::string>{"1 11 " + std::string((LPCTSTR)idB), "2 11 -", "3 10 -", "4 20 -"}));

    // Once the other program has ended, what it left is anyone's to clear.
    b.Close();
    for (int i = 0; i < 100 && PsqlOn("postgres", "SELECT count(*) FROM pg_stat_activity WHERE usename = '" + other +
                                                      "'") != std::vector<std::string>{"0"};
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Writes(a, "UPDATE PICTURE SET DB_CONNECT = ? WHERE PIC_RECNO = 1", {(LPCTSTR)idA}));
    EXPECT_TRUE(Writes(a, "DELETE FROM USERTABLE WHERE USER_ID = ?", {(LPCTSTR)idB}));
    EXPECT_EQ(Psql("SELECT count(*) FROM usertable WHERE user_id = '" + std::string((LPCTSTR)idB) + "'"),
              std::vector<std::string>{"0"});
    a.Close();
}
