// bench_hostadmin: a server database of 100,000 photo rows with stored
// thumbnails (4 KB each) and a data folder of 100,000 JPEG files of about
// 20 KB, both made here, page cache warm. Times an immediate backup
// through the job agent (running as a service) and a restore into the
// running server without clients, and in the same run pg_dump -Fc plus
// tar -cf of the folder, then pg_restore into an empty database plus
// tar -xf; prints the ratios (goal: each at most 1.5) and how long the
// database was read-only.
// Needs the SUITE_PG_* settings of the test server.
//
//   bench_hostadmin [photos]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "Agent.h"
#include "ServerBackup.h"
#include "ServerSchema.h"
#include "ServerTools.h"
#include "ServiceCmd.h"
#include "dblink.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

int Fail(const char* what, const std::string& why = "")
{
    fprintf(stderr, "bench_hostadmin: %s %s\n", what, why.c_str());
    return 1;
}

// Incompressible bytes framed as a JPEG.
void WriteJpeg(const fs::path& path, std::mt19937_64& rng, size_t size)
{
    std::string data(size, '\0');
    for (size_t i = 0; i + 8 <= size; i += 8) {
        unsigned long long v = rng();
        memcpy(&data[i], &v, 8);
    }
    data[0] = (char)0xFF;
    data[1] = (char)0xD8;
    data[size - 2] = (char)0xFF;
    data[size - 1] = (char)0xD9;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (write(fd, data.data(), data.size()) < 0) perror("write");
        close(fd);
    }
}

// Reads every file once, so that the copies start from a warm cache.
void Warm(const fs::path& dir)
{
    std::vector<char> buf(1 << 20);
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) {
            int fd = open(e.path().c_str(), O_RDONLY);
            while (fd >= 0 && read(fd, buf.data(), buf.size()) > 0) {
            }
            if (fd >= 0) close(fd);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    int photos = argc > 1 ? atoi(argv[1]) : 100000;
    if (!dbms_testing::PgAvailable()) return Fail("SUITE_PG_HOST is not set");
    const char* pw = getenv("SUITE_PG_PASSWORD");
    fs::path root = fs::temp_directory_path() / dbms_testing::UniqueName("nxbench_host");
    fs::create_directories(root);
    setenv("NX_SYSTEM_CONFIG_DIR", root.c_str(), 1);
    setenv("ODBCINI", (root / "odbc.ini").c_str(), 1);
    std::string admindb = dbms_testing::UniqueName("nxagent_bench");
    {
        std::ofstream ini(root / "hostadmin.ini");
        ini << "[server]\nhost=" << getenv("SUITE_PG_HOST") << "\nport=" << getenv("SUITE_PG_PORT")
            << "\nsa=" << getenv("SUITE_PG_USER") << "\nadmindb=" << admindb << "\n";
        if (getenv("SUITE_PG_BINDIR")) ini << "bindir=" << getenv("SUITE_PG_BINDIR") << "\n";
    }
    SetSaPassword(pw ? pw : "");
    ServerLogin sa{"postgres", getenv("SUITE_PG_USER"), pw ? pw : ""};
    if (!EnsureAgentDatabase(sa)) return Fail("agent database");

    auto db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
    ServerLogin login = sa;
    login.database = db->Name();
    std::string errors;
    if (!CServerSchemaScript(db->Name().c_str(), "").Build(login, (root / "TABLE.SQL").string(), &errors))
        return Fail("schema", errors);

    printf("making %d photo rows and files...\n", photos);
    fflush(stdout);
    {
        dbms::Connection c;
        c.Open(ServerConnect(db->Name().c_str(), sa.user.c_str(), sa.password.c_str()));
        dbms::Stmt st(c.Handle());
        st.Exec("ALTER TABLE picture ALTER COLUMN pic_image SET STORAGE EXTERNAL");
        for (int from = 1; from <= photos; from += 10000) {
            st.Exec("INSERT INTO picture (pic_recno, cab_recno, pic_sort, con_recno, pic_image, pic_savepath) "
                    "SELECT g, g / 100, g % 100, 1, (SELECT decode(string_agg(md5(g::text || '.' || i::text || "
                    "random()::text), ''), 'hex') FROM generate_series(1, 256) i), 'Photo\\' || g || '.jpg' "
                    "FROM generate_series(CAST(? AS integer), CAST(? AS integer)) g",
                    {from, std::min(photos, from + 9999)});
        }
        st.Exec("VACUUM ANALYZE picture");
    }
    fs::path data = root / "Picture", bk = root / "backup";
    std::mt19937_64 rng(42);
    for (int i = 0; i < photos; ++i) {
        fs::path folder = data / ("C" + std::to_string(i / 1000));
        if (i % 1000 == 0) fs::create_directories(folder);
        WriteJpeg(folder / ("P" + std::to_string(i) + ".jpg"), rng, 18000 + (size_t)(rng() % 4096));
    }
    fs::create_directories(bk);
    Warm(data);
    sync();

    JobTarget target{db->Name(), (bk / "bench.bak").string(), data.string(), bk.string()};
    if (!getenv("SUITE_BIN_DIR")) setenv("SUITE_BIN_DIR", fs::path(argv[0]).parent_path().c_str(), 1);
    // The agent runs as the pages leave it once a job is enabled: started
    // as a service, woken by each run that is asked for.
    CServiceCmd agent({CServiceCmd::Agent()});
    auto a0 = Clock::now();
    if (agent.Start() != CServiceCmd::Done) return Fail("agent service", agent.Error());
    double agentStart = Seconds(a0);
    struct AgentStop {
        CServiceCmd& a;
        ~AgentStop() { a.Stop(60); }
    } agentStop{agent};

    // The backup through the agent.
    CSqlJob backup(sa, CSqlJob::BackupJobName());
    if (backup.CreateBackupJob(target) != 1 || backup.SetEnabled(1) != 1) return Fail("backup job");
    auto t0 = Clock::now();
    backup.Start();
    CString message;
    if (backup.WaitForEnd(&message, 7200) != 1) return Fail("backup", (LPCTSTR)message);
    double backupTime = Seconds(t0);
    double readOnly = 0;
    {
        Cdblink link;
        link.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str()));
        if (link.SelectSQL("SELECT extract(epoch FROM max(run_time) FILTER (WHERE step_id = 8) - "
                           "max(run_time) FILTER (WHERE step_id = 2)) FROM history WHERE run_id = ?",
                           {dbms::Param(backup.m_run)}) == 0 &&
            link.NextRec() == 0)
            readOnly = atof(link.GetValue(1));
    }

    // The same work with the tools alone.
    fs::path refDump = root / "ref.dump", refTar = root / "ref.tar";
    t0 = Clock::now();
    if (!DumpDatabase(login, refDump.string()).Ok()) return Fail("pg_dump");
    if (!RunTool("/usr/bin/tar", {"-cf", refTar.string(), "-C", data.string(), "."}).Ok()) return Fail("tar -cf");
    double refBackup = Seconds(t0);

    // The restore through the agent, into the running server.
    CSqlJob restore(sa, CSqlJob::RestoreJobName());
    if (restore.CreateRestoreJob(target) != 1) return Fail("restore job");
    t0 = Clock::now();
    restore.Start();
    if (restore.WaitForEnd(&message, 7200) != 1) return Fail("restore", (LPCTSTR)message);
    double restoreTime = Seconds(t0);

    // pg_restore into an empty database and tar -xf into an empty folder.
    dbms_testing::TestDatabase empty(dbms::Engine::PostgreSQL);
    ServerLogin emptyLogin = sa;
    emptyLogin.database = empty.Name();
    fs::path untar = root / "untar";
    fs::create_directories(untar);
    t0 = Clock::now();
    {
        PassFile pass(emptyLogin);
        std::vector<std::string> args = ConnectionArgs(emptyLogin);
        args.insert(args.end(), {"-w", "--no-owner", "--no-privileges", refDump.string()});
        ToolResult r = RunTool(ServerToolDir() + "/pg_restore", args, pass.Environment());
        if (!r.Ok()) return Fail("pg_restore", r.errors);
    }
    if (!RunTool("/usr/bin/tar", {"-xf", refTar.string(), "-C", untar.string()}).Ok()) return Fail("tar -xf");
    double refRestore = Seconds(t0);

    printf("photos %d\n", photos);
    printf("backup through the agent   %8.2f s   pg_dump -Fc + tar -cf  %8.2f s   ratio %.2f (goal <= 1.5)\n",
           backupTime, refBackup, backupTime / refBackup);
    printf("restore through the agent  %8.2f s   pg_restore + tar -xf   %8.2f s   ratio %.2f (goal <= 1.5)\n",
           restoreTime, refRestore, restoreTime / refRestore);
    printf("database read-only during the backup: %.2f s\n", readOnly);
    printf("agent service start (once, before both): %.2f s\n", agentStart);
    // Where the restore's time went: the end of each step after the run's start.
    {
        Cdblink link;
        link.OpenConnect(ServerConnect(AgentDatabaseName(), sa.user.c_str(), sa.password.c_str()));
        if (link.SelectSQL("SELECT step_id, step_name, extract(epoch FROM run_time - min(run_time) OVER ()) FROM history "
                           "WHERE run_id = ? ORDER BY id",
                           {dbms::Param(restore.m_run)}) == 0)
            while (link.NextRec() == 0)
                printf("  restore step %s %-24s ends at %8.2f s\n", (LPCTSTR)link.GetValue(1), (LPCTSTR)link.GetValue(2),
                       atof(link.GetValue(3)));
    }
    fflush(stdout);

    agent.Stop(60);
    db.reset();
    dbms_testing::RunProgram({"/usr/bin/psql", "-X", "-q", "-h", getenv("SUITE_PG_HOST"), "-p", getenv("SUITE_PG_PORT"),
                              "-U", getenv("SUITE_PG_USER"), "-d", "postgres", "-c",
                              "DROP DATABASE IF EXISTS \"" + admindb + "\" WITH (FORCE)"},
                             {std::string("PGPASSWORD=") + (pw ? pw : "")});
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
