// bench_boxtree: a backup and a photo box export whose box tree is one chain
// of boxes, each below the one before (written here as the writers write
// them), restored into an empty database and imported below a box, for
// chains of 2,000, 4,000 and 8,000 boxes, on SQLite and on PostgreSQL.
// Prints the time of each (wall clock and this process's processor time)
// and the ratio of the 8,000 chain's processor time to the 4,000 chain's:
// 2 when the time grows with the chain's length, 4 when with its square
// (the goal is at most 2.5; processor time, as a busy machine stretches
// the wall clock unevenly). PostgreSQL is measured when
// SUITE_PG_HOST and the other SUITE_PG_* settings are set.
//
//   bench_boxtree [longest chain]
#include <afxtesthook.h>
#include <afxwin.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CsvTableFile.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "Records.h"
#include "RegLayout.h"
#include "Transfer.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::Now;

double Cpu()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Wall clock and processor seconds of a step.
struct Times {
    double wall = -1, cpu = -1;
};

std::string Win(const fs::path& p) { return win::ToWindowsPath(p.string()); }

// One table of a data set: its schema section and its rows.
void Table(const fs::path& folder, const char* table, const std::vector<std::string>& cols,
           const std::vector<std::vector<std::string>>& rows)
{
    std::string section = std::string("[") + table + "]\r\nColNameHeader=True\r\nCharacterSet=OEM\r\nFormat=CSVDelimited\r\n";
    std::string header;
    for (size_t i = 0; i < cols.size(); ++i) {
        section += "Col" + std::to_string(i + 1) + "=" + cols[i] + "\r\n";
        header += std::string(i ? "," : "") + "\"" + cols[i].substr(0, cols[i].find(' ')) + "\"";
    }
    std::ofstream(folder / "schema.ini", std::ios::binary | std::ios::app) << section;
    std::ofstream(folder / table, std::ios::binary) << header << "\r\n";
    CCsvTableFile f;
    if (f.Open(Win(folder / table).c_str()) != 1) return;
    for (const auto& row : rows) {
        f.AddNew();
        for (size_t i = 0; i < row.size(); ++i) {
            CString v = row[i].c_str();
            f.SetField((short)i, v);
        }
    }
    f.Close();
}

// The box rows of a chain of n boxes below a root (backup: the root is the
// construction's box, level 0; export: the chain's first box is level 0).
std::vector<std::vector<std::string>> Chain(int n, bool withRoot)
{
    std::vector<std::vector<std::string>> rows;
    int level = 0;
    if (withRoot) rows.push_back({"100", "0", "12", "root", std::to_string(level++)});
    for (int i = 0; i < n; ++i) {
        long id = 101 + i;
        rows.push_back({std::to_string(id), std::to_string(id - 1), "12", "box" + std::to_string(i),
                        std::to_string(level++)});
    }
    return rows;
}

const std::vector<std::string> kBoxColumns = {"CAB_RECNO INTEGER", "CAB_PARENT INTEGER", "CON_RECNO INTEGER",
                                              "CAB_NAME CHAR", "BKRS_LEVEL INTEGER"};

void BackupSet(const fs::path& folder, int n)
{
    fs::create_directories(folder);
    std::ofstream(folder / "BACKUP.INF", std::ios::binary) << "1,00000001,1\r\n1,0,1,0\r\nVer7.5\r\n";
    Table(folder, "ENTERPRISE", {"ENT_RECNO INTEGER", "ENT_NAME CHAR"}, {{"9", "bench"}});
    Table(folder, "CONSTRUCTION", {"CON_RECNO INTEGER", "ENT_RECNO INTEGER", "CON_USER INTEGER"},
          {{"12", "9", "63"}});
    Table(folder, "CABINET", kBoxColumns, Chain(n, true));
}

void ExportSet(const fs::path& folder, int n)
{
    fs::create_directories(folder);
    std::ofstream(folder / "Export.INF", std::ios::binary) << "1,00000001,1\r\nVer7.5\r\n";
    Table(folder, "CABINET", kBoxColumns, Chain(n, false));
    std::ofstream(folder / "DRAFTLINK", std::ios::binary);
}

bool Fresh(dbms_testing::TestDatabase& test, CDatabase& db, const fs::path& data)
{
    std::string connect = test.Connect() + ";APP=" PB_APP_NAME;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return false;
    CDBSchema schema;
    if (!schema.CreateTables(&db)) return false;
    CDBSystem::m_pdb = &db;
    CDBSystem::m_connect_id.Empty();
    GetOwnSessionId(&db, CDBSystem::m_connect_id);
    GetSessionLoginName(&db, NULL, CDBSystem::m_connect_name);
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    fs::create_directories(data);
    CString dsn = "BenchBoxTree", role = "Picture", key = "Pic", folder = Win(data).c_str();
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    return true;
}

long Boxes(CDatabase& db)
{
    auto v = dbms::QueryValue(db.m_hdbc, "SELECT COUNT(*) FROM CABINET");
    return v ? atol(v->c_str()) : -1;
}

int Continue(void*) { return 1; }
void Progress(void*, int) {}
void Status(void*, const char*) {}
void Pause(void*, int) {}

// Times of a restore of a chain of n boxes into an empty database (wall -1
// when it failed).
Times Restore(dbms::Engine engine, AfxTestHook& hook, const fs::path& root, int n)
{
    dbms_testing::TestDatabase test(engine);
    CDatabase db;
    fs::path set = root / ("restore" + std::to_string(n)) / "Disk1";
    BackupSet(set, n);
    if (!Fresh(test, db, root / ("data_r" + std::to_string(n)))) return Times();
    CDBSystem sys("BenchBoxTree", &db, 1, 0, 0);
    sys.Init();
    hook.AnswerMessageBox(IDYES, "以下の内容のバックアップデータを回復します。");
    std::string folder = Win(set);
    Times t;
    double t0 = Now(), c0 = Cpu();
    InitRestore(&sys, 0);
    int r = StartRestore(nullptr, folder.c_str(), Continue, Progress, Status, Pause, 1);
    ExitRestore();
    t.wall = Now() - t0;
    t.cpu = Cpu() - c0;
    long boxes = Boxes(db);
    sys.Exit();
    CDBSystem::m_pdb = NULL;
    db.Close();
    if (r != 1 || boxes < n) {
        printf("  restore of %d boxes: result %d, %ld boxes\n", n, r, boxes);
        return Times();
    }
    return t;
}

// Times of an import of a chain of n boxes below a box of a construction.
Times Import(dbms::Engine engine, AfxTestHook& hook, const fs::path& root, int n)
{
    dbms_testing::TestDatabase test(engine);
    CDatabase db;
    fs::path set = root / ("import" + std::to_string(n)) / "Export1";
    ExportSet(set, n);
    if (!Fresh(test, db, root / ("data_i" + std::to_string(n)))) return Times();
    db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, 'bench')");
    Times t;
    {
        CEnterprise ent(1, &db);
        ent.Init(0);
        CConstruction* con = ent.CreateItem("bench", NULL, 1);
        if (!con) return Times();
        con->Init(1, 1);
        CCabinet* target = con->RootCab()->CreateCab("target", 0);
        if (!target) return Times();
        hook.AnswerMessageBox(IDYES, "以下の内容のエクスポートデータ");
        std::string folder = Win(set);
        long before = Boxes(db);
        double t0 = Now(), c0 = Cpu();
        InitImport(target);
        int r = StartImport(nullptr, folder.c_str(), Continue, Progress, Status, Pause);
        ExitImport();
        t.wall = Now() - t0;
        t.cpu = Cpu() - c0;
        // The chain's first box is the chosen box's place: the rest go below.
        long boxes = Boxes(db) - before;
        if (r != 1 || boxes < n - 1) {
            printf("  import of %d boxes: result %d, %ld boxes\n", n, r, boxes);
            t = Times();
        }
        con->Exit();
    }
    CDBSystem::m_pdb = NULL;
    db.Close();
    return t;
}

void Engine(dbms::Engine engine, const fs::path& root, int longest)
{
    printf("%s:\n", engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL");
    AfxTestHook hook;
    for (int which = 0; which < 2; ++which) {
        const char* name = which ? "photo box import" : "restore";
        std::vector<double> cpu;
        for (int n = longest / 4; n <= longest; n *= 2) {
            Times t = which ? Import(engine, hook, root / "i", n) : Restore(engine, hook, root / "r", n);
            if (t.wall < 0) return;
            printf("  %s of a chain of %d boxes: %.2f s (%.2f s of processor time, %.0f boxes/s)\n", name, n,
                   t.wall, t.cpu, n / t.wall);
            cpu.push_back(t.cpu);
        }
        if (cpu.size() >= 2 && cpu[cpu.size() - 2] > 0) {
            double ratio = cpu.back() / cpu[cpu.size() - 2];
            printf("  %s: twice the chain takes %.2f times the processor time (goal: at most 2.5) %s\n", name,
                   ratio, ratio <= 2.5 ? "ok" : "MISSED");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const int longest = argc > 1 && atoi(argv[1]) >= 4 ? atoi(argv[1]) : 8000;
    const std::string scratch = bench::MakeScratchRoot("boxtree");
    if (scratch.empty()) return 1;
    const fs::path root = scratch;
    if (!AfxWinInit()) return 1;
    Engine(dbms::Engine::SQLite, root, longest);
    if (dbms_testing::PgAvailable())
        Engine(dbms::Engine::PostgreSQL, root, longest);
    else
        printf("PostgreSQL: SUITE_PG_HOST is not set, not measured\n");
    fs::remove_all(root);
    return 0;
}
