// Two user logins on the PostgreSQL test server. What a user's login may
// change on the server outside the programs, tried with psql: the rows
// another running program holds, shows or has open (of another login, or of
// the same login) are refused with the programs' own words; everything else,
// and the holding program itself, goes through. And clients of both logins adding photos when the server
// ends their sessions or restarts: each ends in words at once, and what it
// stored stays.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <fstream>
#include <random>
#include <string>

#include <DBSchema.h>
#include <Recset.h>

#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "psql_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Login {
    std::string name, password;
};

class TwoLogins : public testing::Test {
protected:
    void SetUp() override
    {
        if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set: no PostgreSQL test server";
        m_db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
        CDatabase admin;
        ASSERT_TRUE(admin.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog));
        CDBSchema schema;
        ASSERT_EQ(schema.CreateTables(&admin), 1);
        std::random_device random;
        for (Login* l : {&m_a, &m_b}) {
            l->name = dbms_testing::UniqueName(l == &m_a ? "holder" : "other");
            l->password = "Pw_" + std::to_string(random()) + std::to_string(random());
            dbms::Dialect& d = admin.GetDialect();
            ASSERT_NO_THROW(d.CreateLogin(admin.m_hdbc, l->name, l->password));
            m_roles.push_back(l->name);
            ASSERT_NO_THROW(d.GrantUser(admin.m_hdbc, l->name));
        }
    }
    void TearDown() override
    {
        m_db.reset();
        if (m_roles.empty()) return;
        dbms::Connection admin;
        admin.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB")
                                                                                : "postgres"));
        for (const std::string& r : m_roles) dbms::Dialect::For(admin.Handle()).DropLogin(admin.Handle(), r);
    }

    // The statement run by psql as the login: its command tag or its error,
    // as psql prints them (in the programs' code page).
    std::string Psql(const Login& who, const std::string& sql)
    {
        fs::path file = fs::temp_directory_path() / dbms_testing::UniqueName("guard.sql");
        std::ofstream(file) << dbms::ToUtf8(sql) << "\n";
        fs::path out = file.string() + ".out";
        using dbms_testing::Env;
        std::vector<std::string> args = {dbms_testing::PsqlProgram(), "-X", "-w", "-v", "ON_ERROR_STOP=1", "-h",
                                         Env("SUITE_PG_HOST"), "-p", Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432",
                                         "-U", who.name, "-d", m_db->Name(), "-f", file.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"PGPASSWORD=" + who.password, "PGCLIENTENCODING=UTF8", "LC_MESSAGES=C"};
        for (char** e = environ; *e; ++e)
            if (strncmp(*e, "PG", 2) != 0) env.push_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        std::string text;
        if (rc == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            std::ifstream in(out);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        fs::remove(file);
        fs::remove(out);
        return dbms::FromUtf8(text);
    }

    std::unique_ptr<dbms_testing::TestDatabase> m_db;
    std::vector<std::string> m_roles;
    Login m_a, m_b;
};

class ServerGuards : public TwoLogins {
protected:
    void SetUp() override
    {
        TwoLogins::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CDatabase admin;
        ASSERT_TRUE(admin.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog));
        // Two constructions: the first with a box the holder shows, holding
        // the photo it has open, and a free box with a free photo.
        dbms::Stmt st(admin.m_hdbc);
        st.Exec("INSERT INTO construction (con_recno, ent_recno) VALUES (1, 1), (2, 1)");
        st.Exec("INSERT INTO cabinet (cab_recno, cab_parent, con_recno, cab_name) VALUES "
                "(10, 0, 1, 'a'), (11, 0, 1, 'b'), (20, 0, 2, 'c')");
        st.Exec("INSERT INTO picture (pic_recno, cab_recno, con_recno, pic_sort) VALUES "
                "(100, 10, 1, 1), (101, 11, 1, 1), (200, 20, 2, 1)");
        admin.Close();
        StartHolder();
    }
    void TearDown() override
    {
        m_second.reset();
        m_holder.reset();
        TwoLogins::TearDown();
    }

    // A connection of this process as the programs open theirs, with more
    // driver settings where given.
    std::unique_ptr<CDatabase> OpenAsProgram(const Login& who, const std::string& settings = "")
    {
        auto db = std::make_unique<CDatabase>();
        const std::string connect =
            dbms_testing::PgConnect(m_db->Name(), who.name, who.password) + settings + ";APP=PhotoDesk";
        EXPECT_TRUE(db->OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
        return db;
    }

    // The holder's program as the guards know it: this process, connected
    // as the programs connect, knowing its session's id (and so holding its
    // presence lock), with its client row on box 10 of construction 1 and
    // its mark on photo 100; and a second connection of the same process.
    void StartHolder()
    {
        m_holder = OpenAsProgram(m_a);
        // The second as a data source may set the driver: one that writes
        // bound values into the statement text.
        m_second = OpenAsProgram(m_a, ";UseServerSidePrepare=0");
        SQLHDBC dbc = m_holder->m_hdbc;
        dbms::Session s = m_holder->GetDialect().OwnSession(dbc);
        m_id = "[" + std::to_string(s.spid) + "][" + s.loginTime + "]";
        dbms::Stmt st(dbc);
        st.Exec("INSERT INTO usertable (user_id, user_subno, user_name, con_recno, cab_recno) VALUES (?, 0, ?, 1, 10)",
                {m_id, m_a.name});
        st.Exec("UPDATE picture SET db_connect = ? WHERE pic_recno = 100", {m_id});
    }

    std::unique_ptr<CDatabase> m_holder, m_second;
    std::string m_id;
};

TEST_F(ServerGuards, RefuseWhatTheProgramsRefuseWithTheirWords)
{
    // The secret went as a bound value of a statement prepared on the
    // server: the second connection's last statement, as the server shows
    // it to every session of the login, is the registration without its
    // value or the driver's release of that prepared statement, never the
    // registration with the secret written into it.
    const int second = m_second->GetDialect().OwnSession(m_second->m_hdbc).spid;
    const std::string last = Psql(m_a, "SELECT CASE WHEN (query LIKE '%lane_register($1)%' OR query LIKE 'DEALLOCATE %') "
                                       "AND query !~ '[0-9a-f]{16}' THEN 'registered, secret bound' ELSE query END "
                                       "FROM pg_stat_activity WHERE pid = " + std::to_string(second));
    EXPECT_NE(last.find("registered, secret bound"), std::string::npos) << last;
    const std::string a = m_a.name;
    struct Case {
        const Login* who;
        std::string sql, answer;
    } cases[] = {
        // The photo the holder has open.
        {&m_b, "UPDATE picture SET \"写真タイトル\" = '橋台' WHERE pic_recno = 100",
         "選択の写真はユーザ『" + a + "』さんが編集中のため、参照以外の編集操作はできません。"},
        {&m_b, "UPDATE picture SET db_connect = NULL WHERE pic_recno = 100",
         "選択の写真はユーザ『" + a + "』さんが編集中のため、参照以外の編集操作はできません。"},
        {&m_b, "UPDATE picture SET cab_recno = 11 WHERE pic_recno = 100",
         "選択の写真はユーザ『" + a + "』さんが編集中のため、参照以外の編集操作はできません。"},
        {&m_b, "DELETE FROM picture WHERE pic_recno = 100", "ユーザ『" + a + "』さんが写真編集中ため移動できません。"},
        {&m_b, "DELETE FROM picture", "ユーザ『" + a + "』さんが写真編集中ため移動できません。"},
        // The box it shows, the construction it has open.
        {&m_b, "DELETE FROM cabinet WHERE cab_recno = 10", "選択の写真箱は他のユーザがアクセス中のため削除できません。"},
        {&m_b, "DELETE FROM construction", "選択された工事は 『 " + a + " 』さんが使用中のため削除できません。"},
        {&m_b, "DELETE FROM construction WHERE con_recno = 1",
         "選択された工事は 『 " + a + " 』さんが使用中のため削除できません。"},
        // What everyone working on the box writes, and what nobody holds.
        {&m_b, "UPDATE picture SET pic_sort = 2, sys_flag = '1', \"写真整理フラグ\" = '1' WHERE pic_recno = 100",
         "UPDATE 1"},
        {&m_b, "UPDATE picture SET \"写真タイトル\" = '橋脚' WHERE pic_recno = 101", "UPDATE 1"},
        {&m_b, "UPDATE cabinet SET cab_name = 'x' WHERE cab_recno = 11", "UPDATE 1"},
        {&m_b, "DELETE FROM construction WHERE con_recno = 2", "DELETE 1"},
        // The holder's own login from another client: refused alike, however
        // that client names itself or whatever secret it makes up, and it
        // can neither read nor write the registry.
        {&m_a, "UPDATE picture SET \"写真タイトル\" = '橋台' WHERE pic_recno = 100",
         "選択の写真はユーザ『" + a + "』さんが編集中のため、参照以外の編集操作はできません。"},
        {&m_a, "DELETE FROM picture WHERE pic_recno = 100", "ユーザ『" + a + "』さんが写真編集中ため移動できません。"},
        {&m_a, "SET application_name = 'PhotoDesk@HOSTA'; SELECT public.lane_register(md5('a') || md5('b')); "
               "UPDATE picture SET db_connect = NULL WHERE pic_recno = 100",
         "選択の写真はユーザ『" + a + "』さんが編集中のため、参照以外の編集操作はできません。"},
        {&m_a, "UPDATE picture SET db_connect = '" + m_id + "' WHERE pic_recno = 101",
         "a holder mark names a running session of the program that writes it"},
        {&m_a, "DELETE FROM cabinet WHERE cab_recno = 10", "選択の写真箱は他のユーザがアクセス中のため削除できません。"},
        {&m_a, "DELETE FROM construction WHERE con_recno = 1",
         "選択された工事は 『 " + a + " 』さんが使用中のため削除できません。"},
        {&m_a, "UPDATE usertable SET cab_recno = 11 WHERE user_id = '" + m_id + "'",
         "the row belongs to a running session of another program"},
        {&m_a, "SELECT count(*) FROM lane_private.process", "permission denied for schema lane_private"},
        {&m_a, "DELETE FROM lane_private.process", "permission denied for schema lane_private"},
        {&m_a, "UPDATE picture SET \"写真タイトル\" = '橋脚' WHERE pic_recno = 101", "UPDATE 1"},
    };
    for (const Case& c : cases) {
        std::string told = Psql(*c.who, c.sql);
        EXPECT_NE(told.find(c.answer), std::string::npos) << c.who->name << ": " << c.sql << "\n" << told;
    }
    // The holding program itself, through either of its connections.
    for (CDatabase* db : {m_holder.get(), m_second.get()}) {
        const int con = db == m_holder.get() ? 3 : 1;
        EXPECT_NO_THROW(dbms::Stmt(db->m_hdbc).Exec("UPDATE picture SET con_recno = ? WHERE pic_recno = 100", {con}));
        EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT con_recno FROM picture WHERE pic_recno = 100"),
                  std::vector<std::string>{std::to_string(con)});
    }
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM lane_private.process p JOIN pg_stat_activity a "
                                               "USING (pid) WHERE a.usename = '" + m_a.name + "'"),
              std::vector<std::string>{"2"});
    // Nothing refused changed: psql reads the rows as the server holds them.
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM picture WHERE pic_recno = 100 AND cab_recno = 10 "
                                               "AND db_connect IS NOT NULL"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT string_agg(con_recno::text, ',' ORDER BY con_recno) FROM construction"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM cabinet WHERE cab_recno = 10"),
              std::vector<std::string>{"1"});

    // The holder's program ends without clearing anything: its rows hold
    // nothing any more.
    m_second.reset();
    m_holder.reset();
    for (int i = 0; i < 100 && dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM pg_stat_activity WHERE usename = '" +
                                                                    m_a.name + "'") != std::vector<std::string>{"0"};
         ++i)
        usleep(50000);
    for (const char* sql : {"UPDATE picture SET \"写真タイトル\" = '橋脚' WHERE pic_recno = 100",
                            "DELETE FROM cabinet WHERE cab_recno = 10", "DELETE FROM construction WHERE con_recno = 1"}) {
        std::string told = Psql(m_b, sql);
        EXPECT_EQ(told.find("ERROR"), std::string::npos) << sql << "\n" << told;
        EXPECT_NE(told.find(" 1"), std::string::npos) << sql << "\n" << told;
    }
}

// One client adding photos under a login as the registration does, until
// its connection is lost, or it has added 20000 rows, or 30 s are up: every
// row written back goes to the result file as "number guid". A lost
// connection ends it at once, with the reason on its error output and exit
// code 8; it never tries again on a dead link. The attempts that failed in
// a row when it ended go to the file "<results>.failed": a client spinning
// on a dead link would show many.
int AddUntilLost(const std::string& connect, int client, const std::string& results, int ready, int start)
{
    FILE* out = fopen(results.c_str(), "w");
    if (!out) return 2;
    int failed = 0;
    auto end = [&](int code) {
        fclose(out);
        if (FILE* f = fopen((results + ".failed").c_str(), "w")) {
            fprintf(f, "%d\n", failed);
            fclose(f);
        }
        return code;
    };
    CDatabase db;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return end(3);
    // A failure is asked about with the smallest statement: a session the
    // server ended answers nothing any more, however the failure looked.
    auto lost = [&] {
        SQLRETURN rc = SQL_ERROR;
        try {
            rc = dbms::Stmt(db.m_hdbc).TryExec("SELECT 1");
        } catch (const dbms::Error&) {
        }
        SQLUINTEGER dead = SQL_CD_FALSE;
        return !SQL_SUCCEEDED(rc) ||
               (SQL_SUCCEEDED(SQLGetConnectAttr(db.m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
                dead == SQL_CD_TRUE);
    };
    int rows = 0;
    try {
        CRecset rs(&db);
        rs.m_strSort = "PIC_RECNO";
        if (!rs.Open("SELECT * FROM PICTURE")) return end(4);
        char go = 1;
        if (write(ready, &go, 1) != 1 || read(start, &go, 1) != 0) return end(7);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int k = 0; k < 20000 && std::chrono::steady_clock::now() < until; ++k) {
            rs.SetLockingMode(1);
            int n = rs.AppendAutoNum("PIC_RECNO");
            bool written = false;
            if (n >= 0) {
                CString guid;
                guid.Format("c%d-%d", client, k);
                int box = client;
                rs.SetField("写真GUID", guid);
                rs.SetField("CAB_RECNO", box);
                try {
                    rs.Dispose();
                    fprintf(out, "%d %s\n", n, (LPCTSTR)guid);
                    fflush(out);
                    written = true;
                    ++rows;
                } catch (CDBException* e) {
                    e->Delete();
                }
            }
            failed = written ? 0 : failed + 1;
            if (!written && lost()) {
                fprintf(stderr, "client %d: the connection to the server was lost after %d rows; ending\n", client, rows);
                return end(8);
            }
        }
    } catch (CDBException* e) {
        ++failed;
        fprintf(stderr, "client %d: %s\n", client, (LPCTSTR)e->m_strError);
        e->Delete();
        return end(lost() ? 8 : 5);
    }
    return end(0);
}

// The test server's private cluster as `dev pg` made it: its data folder
// (the key in the name of its socket folder names it) and its server
// programs, and the account the server runs as. Empty with the reason when
// it is not found, or not the server the tests use.
struct Cluster {
    std::string data, bin, reason;
    bool asPostgres = false;
};

Cluster FindCluster()
{
    Cluster c;
    const char* socket = dbms_testing::Env("SUITE_PG_SOCKET");
    const std::string prefix = "/tmp/suite-pg-";
    if (!socket || std::string(socket).compare(0, prefix.size(), prefix) != 0) {
        c.reason = "SUITE_PG_SOCKET does not name the socket folder of a cluster `dev pg` made";
        return c;
    }
    const std::string key = std::string(socket).substr(prefix.size());
    if (const char* bin = dbms_testing::Env("SUITE_PG_BINDIR")) {
        c.bin = bin;
    } else {
        // The newest installed PostgreSQL, as `dev` picks it.
        int best = -1;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            int v = atoi(e.path().filename().c_str());
            if (v > best && fs::exists(e.path() / "bin" / "pg_ctl")) {
                best = v;
                c.bin = (e.path() / "bin").string();
            }
        }
    }
    c.asPostgres = geteuid() == 0;
    fs::path home = c.asPostgres ? fs::path("/var/lib/postgresql/suite") / key
                                 : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "pg";
    c.data = (home / "data").string();
    // The cluster is the tests' server when its postmaster.pid names its port.
    std::ifstream pid(home / "data" / "postmaster.pid");
    std::string line, port;
    for (int i = 0; i < 4 && std::getline(pid, line); ++i) port = line;
    const char* want = dbms_testing::Env("SUITE_PG_PORT");
    if (c.bin.empty() || !fs::exists(fs::path(c.bin) / "pg_ctl"))
        c.reason = "no pg_ctl found (SUITE_PG_BINDIR or /usr/lib/postgresql/*/bin)";
    else if (!want || port != want)
        c.reason = "the cluster in " + c.data + " is not the running test server";
    return c;
}

// pg_ctl restart of the cluster (fast: the server ends every session), with
// its options as it was started; the exit status of pg_ctl.
int RestartCluster(const Cluster& c)
{
    std::vector<std::string> args;
    if (c.asPostgres) args = {"/usr/sbin/runuser", "-u", "postgres", "--"};
    const std::string log = (fs::path(c.data).parent_path() / "server.log").string();
    for (const std::string& a : {c.bin + "/pg_ctl", std::string("-D"), c.data, std::string("-l"), log,
                                 std::string("-m"), std::string("fast"), std::string("-w"), std::string("-t"),
                                 std::string("60"), std::string("restart")})
        args.push_back(a);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pictures as psql reads them: number to GUID, and the numbers and
// GUIDs the table holds more than once.
struct Stored {
    std::map<int, std::string> rows;
    std::vector<std::string> twice;
};

Stored ReadStored(const dbms_testing::TestDatabase& db)
{
    Stored s;
    for (const auto& line : dbms_testing::ClientQuery(
             db, dbms::ToUtf8("SELECT PIC_RECNO || ' ' || COALESCE(写真GUID, '-') FROM PICTURE")))
    {
        std::istringstream in(line);
        int n;
        std::string guid;
        if (in >> n >> guid) s.rows[n] = guid;
    }
    s.twice = dbms_testing::ClientQuery(
        db, dbms::ToUtf8("SELECT 'number ' || PIC_RECNO FROM PICTURE GROUP BY PIC_RECNO HAVING count(*) > 1 "
                         "UNION ALL SELECT 'guid ' || 写真GUID FROM PICTURE WHERE 写真GUID IS NOT NULL "
                         "GROUP BY 写真GUID HAVING count(*) > 1"));
    return s;
}

// Eight clients, four of each login, adding photos; the server ends every
// session of both logins in the middle. Each client ends in words within
// seconds, without trying again and again, none is left running, and every
// row stored before the end is there once, with what its client wrote.
class ClientsOfTwoLogins : public TwoLogins {
protected:
    void Run(const std::function<void()>& endSessions)
    {
        const int clients = 8;
        fs::path dir = fs::temp_directory_path() / dbms_testing::UniqueName("nxrestart");
        fs::create_directories(dir);
        int ready[2], start[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> pids;
        for (int i = 0; i < clients; ++i) {
            const Login& login = i % 2 ? m_b : m_a;
            std::string connect = dbms_testing::PgConnect(m_db->Name(), login.name, login.password);
            pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                close(ready[0]);
                close(start[1]);
                _exit(AddUntilLost(connect, i, (dir / std::to_string(i)).string(), ready[1], start[0]));
            }
            pids.push_back(pid);
        }
        close(ready[1]);
        close(start[0]);
        char c;
        int connected = 0;
        while (connected < clients && read(ready[0], &c, 1) == 1) ++connected;
        close(ready[0]);
        close(start[1]);
        ASSERT_EQ(connected, clients);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        // What was stored before the end, as psql reads it.
        const Stored before = ReadStored(*m_db);
        EXPECT_GT(before.rows.size(), (size_t)clients);
        endSessions();
        auto ended = std::chrono::steady_clock::now();
        for (size_t i = 0; i < pids.size(); ++i) {
            int status = 0;
            pid_t done = 0;
            while ((done = waitpid(pids[i], &status, WNOHANG)) == 0 &&
                   std::chrono::steady_clock::now() - ended < std::chrono::seconds(15))
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (done == 0) {
                kill(pids[i], SIGKILL);
                waitpid(pids[i], &status, 0);
                ADD_FAILURE() << "client " << i << " still ran 15 s after its session ended";
                continue;
            }
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 8) << "client " << i << " status " << status;
            int failed = -1;
            std::ifstream(dir / (std::to_string(i) + ".failed")) >> failed;
            EXPECT_TRUE(failed >= 1 && failed <= 3) << "client " << i << " ended after " << failed
                                                    << " failed attempts in a row";
        }
        EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(10)) << "the clients took long to end";
        // No client process is left, and no session of either login.
        for (pid_t pid : pids) EXPECT_NE(kill(pid, 0), 0) << "process " << pid << " is still there";
        for (const Login* l : {&m_a, &m_b}) {
            std::vector<std::string> left;
            for (int i = 0; i < 50; ++i) {
                left = dbms_testing::ClientQuery(*m_db, "SELECT count(*) FROM pg_stat_activity WHERE usename = '" +
                                                            l->name + "'");
                if (left == std::vector<std::string>{"0"}) break;
                usleep(100000);
            }
            EXPECT_EQ(left, std::vector<std::string>{"0"}) << "sessions of " << l->name << " left";
        }
        std::map<int, std::string> written;
        for (int i = 0; i < clients; ++i) {
            std::ifstream f(dir / std::to_string(i));
            int n;
            std::string guid;
            while (f >> n >> guid) EXPECT_TRUE(written.emplace(n, guid).second) << "number " << n << " given twice";
        }
        EXPECT_GT(written.size(), (size_t)clients);
        const Stored after = ReadStored(*m_db);
        EXPECT_TRUE(after.twice.empty()) << "held more than once: " << testing::PrintToString(after.twice);
        // A row taken (its number) but not yet written back when psql read
        // it may since have got what its client wrote.
        for (const auto& b : before.rows) {
            auto it = after.rows.find(b.first);
            auto w = written.find(b.first);
            EXPECT_TRUE(it != after.rows.end() &&
                        (it->second == b.second || (b.second == "-" && w != written.end() && it->second == w->second)))
                << "row " << b.first << " stored before the end as " << b.second << " is "
                << (it == after.rows.end() ? "gone" : it->second);
        }
        for (const auto& w : written) {
            auto it = after.rows.find(w.first);
            EXPECT_TRUE(it != after.rows.end() && it->second == w.second) << "row " << w.first << " lost or changed";
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

TEST_F(ClientsOfTwoLogins, EndInWordsWhenTheServerEndsTheirSessions)
{
    Run([this] {
        // Each login ends its own sessions (what a login may do on any server).
        for (const Login* l : {&m_a, &m_b})
            Psql(*l, "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE usename = current_user "
                     "AND pid <> pg_backend_pid()");
    });
}

// The same with the server restarted for real, as an administrator does.
// It ends every session of the server: the test runs alone.
TEST_F(ClientsOfTwoLogins, EndInWordsWhenTheServerRestarts)
{
    const Cluster cluster = FindCluster();
    if (!cluster.reason.empty()) GTEST_SKIP() << "the test server cannot be restarted here: " << cluster.reason;
    Run([&] {
        EXPECT_EQ(RestartCluster(cluster), 0) << "pg_ctl restart of " << cluster.data;
        // The fixtures' own session ended with the rest.
        dbms_testing::PgAdmin::Reset();
    });
}

}  // namespace
