// bench_conlist: the construction list on a database of 2,000 constructions
// in 20 businesses, with 10 other client sessions that have user-table rows
// and 100 lock files of the document tools. Prints the time to fill the
// list for all businesses (offscreen, until the dialog is shown) and to build the summaries of 200 rows chosen in turn, next to
// the same per-construction reads (construction row, session rows, photo
// and album counts) run as one script through sqlite3 and psql, with the
// ratios. Each side is run three times and its best taken: a run of a few
// tens of milliseconds varies by half from one to the next on either side.
// PostgreSQL is measured when SUITE_PG_HOST and the other SUITE_PG_*
// settings are set.
#include <afxcmn.h>
#include <afxtesthook.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CpuTime.h"
#include "ClientUser.h"
#include "Construction.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "DlgOpenCon.h"
#include "Enterprise.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "SiteFields.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "run_program.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

const int kBusinesses = 20, kPerBusiness = 100, kSessions = 10, kLocks = 100, kSummaries = 200;
// Runs of each side, the best one counted.
const int kRuns = 3;

using bench::Env;
using bench::Now;

// Runs a client program with a script file: the time it took, -1 when it
// printed nothing (every script prints its reads).
double RunScript(std::vector<std::string> args, const std::string& file, const std::vector<std::string>& env)
{
    if (args[0].find("psql") != std::string::npos) {
        args.push_back("-f");
        args.push_back(file);
    } else {
        args.push_back(".read '" + file + "'");
    }
    double t0 = Now();
    auto lines = dbms_testing::RunProgram(args, env);
    double t = Now() - t0;
    return lines.empty() ? -1 : t;
}

struct Engine {
    const char* name;
    std::string dsn;
    std::string connect;  // for the other sessions
    std::vector<std::string> client;
    std::vector<std::string> clientEnv;
};

// The database: businesses and constructions made through the records, the
// other sessions with their user-table rows, the lock files.
struct Fixture {
    std::unique_ptr<CDBSystem> sys;
    std::vector<std::unique_ptr<CDatabase>> others;
    std::vector<long> cons;
};

void Fill(Fixture& f, const Engine& e, const fs::path& data)
{
    double t0 = Now();
    f.sys = std::make_unique<CDBSystem>(e.dsn.c_str(), nullptr, 1);
    if (f.sys->m_nStatus <= 0) {
        fprintf(stderr, "%s: no connection (%d)\n", e.name, f.sys->m_nStatus);
        exit(1);
    }
    for (int b = 0; b < kBusinesses; ++b) {
        CString name;
        name.Format("事業%02d", b + 1);
        long ent = 0;
        f.sys->CreateEnt(name, &ent);
        CEnterprise business(ent, CDBSystem::GetDatabase());
        business.Init(0);
        for (int c = 0; c < kPerBusiness; ++c) {
            CString con;
            con.Format("工事%02d-%03d", b + 1, c + 1);
            if (CConstruction* made = business.CreateItem(con, NULL, 1)) f.cons.push_back(made->ID());
        }
        business.Exit();
    }
    // Other clients, each in one of the constructions.
    for (int s = 0; s < kSessions; ++s) {
        auto db = std::make_unique<CDatabase>();
        db->OpenEx(e.connect.c_str(), CDatabase::noOdbcDialog);
        CString id;
        GetOwnSessionId(db.get(), id);
        CDBSystem::InsertUser(id);
        int con = (int)f.cons[(size_t)s * 97 % f.cons.size()], owner = 1;
        CDBSystem::SetUserTbl("CON_RECNO", con, id);
        CDBSystem::SetUserTbl("OWNER_FLAG", owner, id);
        f.others.push_back(std::move(db));
    }
    // Document locks held from this computer.
    CString host;
    GetSessionHostName(CDBSystem::GetDatabase(), NULL, host);
    for (int l = 0; l < kLocks; ++l) {
        char rel[64];
        long con = f.cons[(size_t)l * 19 % f.cons.size()];
        snprintf(rel, sizeof rel, "documents/Dlv%05ld", con);
        fs::create_directories(data / rel);
        snprintf(rel, sizeof rel, "documents/Dlv%05ld/Dlv%05ld.lck", con, con);
        std::ofstream(data / rel) << "[" << (LPCTSTR)host << "]user" << l << "\r\n";
    }
    f.sys->Init();
    fprintf(stderr, "%s: filled in %.1f s\n", e.name, Now() - t0);
}

// The list for all businesses filled, then the summaries of its first rows
// built by choosing them one after another; the two times.
struct Times {
    double list = 0, summaries = 0;
    double listCpu = 0, summariesCpu = 0;   // processor time
};

Times ListAndSummaries(Fixture& f)
{
    AfxTestHook hook;
    Times t;
    int rows = 0, described = 0;
    double t0 = 0, c0 = 0;
    hook.AnswerDialog(1044, [&](CDialog* d) {
        t.list = Now() - t0;
        t.listCpu = bench::CpuSelf() - c0;
        auto* dlg = static_cast<CDlgOpenCon*>(d);
        rows = dlg->m_listCon.GetItemCount();
        double t1 = Now(), c1 = bench::CpuSelf();
        for (int i = 0; i < kSummaries && i < rows; ++i) {
            dlg->m_listCon.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            if (!dlg->m_strInfo.IsEmpty()) ++described;
        }
        t.summaries = Now() - t1;
        t.summariesCpu = bench::CpuSelf() - c1;
        return AfxTestHook::Click(d, IDCANCEL);
    });
    t0 = Now();
    c0 = bench::CpuSelf();
    CDlgOpenCon dlg(f.sys.get(), 0, nullptr);
    long ent = 0, con = 0;
    dlg.ShowSelCon(ent, con);
    if (rows != (int)f.cons.size()) fprintf(stderr, "the list shows %d rows of %zu\n", rows, f.cons.size());
    if (described != kSummaries) fprintf(stderr, "%d summaries of %d\n", described, kSummaries);
    return t;
}

// The same reads per construction as one script of the engine's client.
double Script(const Engine& e, const Fixture& f, const fs::path& dir, bool summaries)
{
    fs::path file = dir / (summaries ? "summaries.sql" : "list.sql");
    std::ofstream out(file);
    size_t n = summaries ? (size_t)kSummaries : f.cons.size();
    for (size_t i = 0; i < n; ++i) {
        long con = f.cons[i];
        out << "SELECT * FROM CONSTRUCTION WHERE CON_RECNO = " << con << ";\n";
        if (summaries) {
            out << "SELECT COUNT(PICTURE.PIC_RECNO) FROM PICTURE INNER JOIN CONSTRUCTION ON PICTURE.CON_RECNO = "
                   "CONSTRUCTION.CON_RECNO WHERE CONSTRUCTION.CON_RECNO = "
                << con << " AND PICTURE.CAB_RECNO <> 0;\n";
            out << "SELECT COUNT(*) FROM ALBUM WHERE CON_RECNO = " << con << ";\n";
        } else {
            out << "SELECT USER_ID, CON_RECNO, OWNER_FLAG FROM USERTABLE WHERE USER_SUBNO = 0;\n";
        }
    }
    out.close();
    return RunScript(e.client, file.string(), e.clientEnv);
}

void Measure(const Engine& e, const fs::path& dir)
{
    Fixture f;
    Fill(f, e, dir / "data");
    // The two sides take turns, so that a slower spell falls on both.
    Times t;
    double listScript = -1, summaryScript = -1, listScriptCpu = -1, summaryScriptCpu = -1;
    auto least = [](double& best, double v) {
        if (best < 0 || v < best) best = v;
    };
    for (int run = 0; run < kRuns; ++run) {
        Times r = ListAndSummaries(f);
        if (run == 0) t = r;
        t.list = std::min(t.list, r.list);
        t.summaries = std::min(t.summaries, r.summaries);
        t.listCpu = std::min(t.listCpu, r.listCpu);
        t.summariesCpu = std::min(t.summariesCpu, r.summariesCpu);
        double took = 0;
        least(listScriptCpu, bench::CpuOf([&] { took = Script(e, f, dir, false); }, true));
        least(listScript, took);
        least(summaryScriptCpu, bench::CpuOf([&] { took = Script(e, f, dir, true); }, true));
        least(summaryScript, took);
    }
    double list = t.list, summaries = t.summaries;
    printf("%-10s  list of %zu constructions %7.3f s  script %7.3f s  ratio %5.2f\n", e.name, f.cons.size(), list,
           listScript, listScript > 0 ? list / listScript : 0.0);
    bench::CpuLine("list", t.listCpu, "script", listScriptCpu);
    printf("%-10s  %d summaries %7.3f s  script %7.3f s  ratio %5.2f (goal <= 1.5)\n", e.name, kSummaries, summaries,
           summaryScript, summaryScript > 0 ? summaries / summaryScript : 0.0);
    bench::CpuLine("summaries", t.summariesCpu, "script", summaryScriptCpu);
    f.sys->Exit();
    f.others.clear();
    f.sys.reset();
}

// A data source of the photo database and its data folder, registered as
// the current ones.
void Register(const std::string& dsn, const std::string& driver, const std::vector<std::string>& attrs,
              const fs::path& data)
{
    fs::create_directories(data);
    std::string error;
    if (!dbms::AddDataSource(dsn, driver, attrs, &error)) {
        fprintf(stderr, "data source: %s\n", error.c_str());
        exit(1);
    }
    CString name = dsn.c_str();
    RegSetCurDsn(name);
    RegSetDataFolder(name, win::ToWindowsPath(data.string()).c_str());
}

int Run()
{
    fs::path dir = fs::temp_directory_path() / ("nxconlist_" + std::to_string(getpid()));
    fs::create_directories(dir / "config");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
    if (!Env("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!AfxWinInit()) return 1;
    CSiteFieldsNameDef::InitKijyunArray("kijyun.xml");

    {
        fs::path sub = dir / "sqlite";
        fs::create_directories(sub);
        std::string file = (sub / "photo.db").string();
        {
            CDatabase db;
            db.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
            CDBSchema schema;
            schema.CreateTables(&db);
        }
        Register("ConListSQLite", "SQLite3", {"Database=" + file, "Timeout=30000"}, sub / "data");
        Engine e{"SQLite", "ConListSQLite", "DSN=ConListSQLite;APP=" PB_APP_NAME, {"/usr/bin/sqlite3", file}, {}};
        Measure(e, sub);
    }

    if (Env("SUITE_PG_HOST") && Env("SUITE_PG_USER")) {
        bench::TempDatabase pg(dbms::Engine::PostgreSQL, dir.string(), "conlist");
        const std::string& name = pg.name;
        std::string port = bench::PgPort();
        std::string pw = bench::PgPassword();
        {
            CDatabase db;
            db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
            CDBSchema schema;
            schema.CreateTables(&db);
        }
        fs::path sub = dir / "pg";
        Register("ConListPg", "PostgreSQL ANSI",
                 {"Servername=" + std::string(Env("SUITE_PG_HOST")), "Port=" + port, "Database=" + name,
                  "ConnSettings=SET client_encoding TO 'UTF8'"},
                 sub / "data");
        CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
        CClientUserDlg::s_strPasswd = pw.c_str();
        Engine e{"PostgreSQL",
                 "ConListPg",
                 "DSN=ConListPg;APP=" PB_APP_NAME ";UID=" + std::string(Env("SUITE_PG_USER")) + ";PWD=" + pw,
                 {"/usr/bin/psql", "-X", "-q", "-A", "-t", "-h", Env("SUITE_PG_HOST"), "-p", port, "-U",
                  Env("SUITE_PG_USER"), "-d", name},
                 {"PGPASSWORD=" + pw}};
        Measure(e, sub);
    } else {
        printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
    }
    fs::remove_all(dir);
    return 0;
}

}  // namespace

int main()
{
    try {
        return Run();
    } catch (CDBException* e) {
        fprintf(stderr, "database error: %s\n", (LPCTSTR)e->m_strError);
        e->Delete();
    } catch (const dbms::Error& e) {
        fprintf(stderr, "database error: %s\n", e.what());
    }
    return 1;
}
