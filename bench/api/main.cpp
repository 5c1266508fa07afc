// bench_api: prints, each next to its reference measured in the same run and
// with their ratio,
//   - the copy of a data folder of 2,000 photos (about 2 GB, made here) with
//     the library's data folder copy, against "cp -r";
//   - a walk over 100,000 pictures with the picture cursor, reading each
//     picture's title, date and expanded path, against the cursor's own
//     SELECT through sqlite3 (and psql when SUITE_PG_HOST and the other
//     SUITE_PG_* settings are set), each the best of BENCH_RUNS (3) runs,
//     with both sides' processor time.
// BENCH_PHOTOS, BENCH_PHOTO_KB and BENCH_ROWS make the runs smaller.
#include <afxtesthook.h>
#include <afxwin.h>

#include "BenchSupport.h"
#include "CpuTime.h"
#include "ApiConnect.h"
#include "ApiCursors.h"
#include "ApiLocalDB.h"
#include "ClientUser.h"
#include "DBSchema.h"
#include "FieldInfo.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bench::Env;
using bench::Now;
using bench::Ratio;

// The data folder key "Pic" of the current data source.
void RegisterDataFolder(const fs::path& folder)
{
    CString current;
    if (RegGetCurDsn(current) != ERROR_SUCCESS || current.IsEmpty()) {
        current = "BenchLocal";
        RegSetCurDsn(current);
    }
    CString key = "Pic", role = "Picture", dir = win::ToWindowsPath(folder.string()).c_str();
    RegSetKeys(role, key);
    RegSetDir(key, dir);
}

// ------------------------------------------------------------- folder copy

void CopyBenchmark(const fs::path& home)
{
    const int photos = bench::EnvInt("BENCH_PHOTOS", 2000);
    const int kb = bench::EnvInt("BENCH_PHOTO_KB", 1024);
    fs::path data = home / "data";
    std::vector<char> photo((size_t)kb * 1024);
    for (size_t i = 0; i < photo.size(); ++i) photo[i] = (char)(i * 2654435761u >> 24);
    for (int i = 0; i < photos; ++i) {
        char name[64];
        snprintf(name, sizeof name, "picfld%04d/PIC%05d.JPG", i / 1000, i);
        fs::path p = data / name;
        fs::create_directories(p.parent_path());
        photo[0] = (char)i;
        std::ofstream(p, std::ios::binary).write(photo.data(), (std::streamsize)photo.size());
    }
    RegisterDataFolder(data);
    fprintf(stderr, "made %d photos of %d KB\n", photos, kb);

    AfxTestHook hook;   // the notice about the database's place
    double ours = 1e9, theirs = 1e9;
    for (int round = 0; round < 2; ++round) {
        fs::remove_all(home / "cp");
        double t = bench::Time({"/bin/cp", "-r", data.string(), (home / "cp").string()});
        if (t >= 0) theirs = std::min(theirs, t);
        fs::remove_all(home / "ours");
        hook.AnswerMessageBox(IDOK);
        double t0 = Now();
        int ok = CopyPicFolder("Pic", win::ToWindowsPath((home / "ours").string()).c_str(), NULL);
        double t1 = Now() - t0;
        if (ok) ours = std::min(ours, t1);
    }
    char what[64];
    snprintf(what, sizeof what, "data folder copy (%d photos)", photos);
    Ratio(what, ours, "cp -r", theirs, 1.5);
    fs::remove_all(home / "cp");
    fs::remove_all(home / "ours");
    fs::remove_all(data);
}

// ------------------------------------------------------------- picture walk

void Fill(CDatabase& db, dbms::Engine engine, int rows)
{
    CDBSchema schema;
    if (!schema.CreateTables(&db)) {
        fprintf(stderr, "table creation failed\n");
        exit(1);
    }
    db.ExecuteSQL("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (1, 1, '工事')");
    db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (1, 1, 0, '工事')");
    db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT, CAB_NAME) VALUES (2, 1, -1, 'ごみ箱')");
    const char* cols = "PIC_RECNO, CAB_RECNO, CON_RECNO, PIC_SAVEPATH, [写真タイトル], [撮影年月日], [写真GUID]";
    CString sql;
    if (engine == dbms::Engine::SQLite)
        sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                   "INSERT INTO PICTURE (%s) SELECT i, 1, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
                   "'写真タイトル ' || i, '20240102', 'guid-' || i FROM n",
                   rows, cols);
    else
        sql.Format("INSERT INTO PICTURE (%s) SELECT i, 1, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
                   "'写真タイトル ' || i, '20240102', 'guid-' || i FROM generate_series(1, %d) AS g(i)",
                   cols, rows);
    db.ExecuteSQL(sql);
}

// Each walk and its reference run this many times (BENCH_RUNS, 3 unless
// set); the best wall-clock and processor times of each are shown.
const int kRuns = bench::EnvInt("BENCH_RUNS", 3);

// The cursor's walks: the number of pictures read; the best wall-clock and
// processor seconds.
long Walk(double& seconds, double& cpu)
{
    long n = 0;
    seconds = cpu = -1;
    for (int run = 0; run < kRuns; ++run) {
        DB3Init();
        double t0 = Now(), c0 = bench::CpuSelf();
        n = 0;
        char title[256], date[64], path[512];
        for (int r = StartPic(1, 0); r > 0; r = NextPic()) {
            GetValueTitle(title, sizeof title);
            GetValuePic("撮影年月日", date, sizeof date);
            GetValueSavePath(path, sizeof path);
            ++n;
        }
        EndPic();
        const double t = Now() - t0, c = bench::CpuSelf() - c0;
        if (seconds < 0 || t < seconds) seconds = t;
        if (cpu < 0 || c < cpu) cpu = c;
        DB3Exit();
    }
    return n;
}

// The reference's runs: the best wall-clock and processor seconds.
void Reference(const std::function<double()>& run, double& seconds, double& cpu)
{
    seconds = cpu = -1;
    for (int i = 0; i < kRuns; ++i) {
        double t = 0;
        const double c = bench::CpuOf([&] { t = run(); }, true);
        if (seconds < 0 || t < seconds) seconds = t;
        if (cpu < 0 || c < cpu) cpu = c;
    }
}

// The cursor's own SELECT: every column of a picture but its image, its
// names in the engine's own quoting.
std::string CursorSelect(dbms::Engine engine)
{
    std::string sql = "SELECT ";
    for (int i = 0, n = 0; i < tblPicture.GetSize(); ++i) {
        if (strcmp(tblPicture[i].Name(), "PIC_IMAGE") == 0) continue;
        sql += std::string(n++ ? ",[" : "[") + tblPicture[i].Name() + "]";
    }
    return dbms::TranslateSql(engine, sql + " FROM PICTURE WHERE CON_RECNO = 1");
}

void WalkBenchmark(const fs::path& home)
{
    const int rows = bench::EnvInt("BENCH_ROWS", 100000);
    std::string file = (home / "HolloMst.db").string();
    {
        CDatabase db;
        db.OpenEx(dbms::SQLiteConnect(file).c_str(), CDatabase::noOdbcDialog);
        Fill(db, dbms::Engine::SQLite, rows);
    }
    dbms::AddDataSource("BenchLocal", "SQLite3", {"Database=" + file, "Timeout=30000"});
    CString dsn = "BenchLocal";
    RegSetCurDsn(dsn);
    RegisterDataFolder(home / "data");
    double ours = 0, oursCpu = 0, theirs = 0, theirsCpu = 0;
    long n = Walk(ours, oursCpu);
    Reference([&] { return bench::Time({"/usr/bin/sqlite3", file, CursorSelect(dbms::Engine::SQLite)}); }, theirs,
              theirsCpu);
    char what[64];
    snprintf(what, sizeof what, "picture cursor, SQLite (%ld)", n);
    Ratio(what, ours, "sqlite3", theirs, 3.0);
    bench::CpuLine("picture cursor, SQLite", oursCpu, "sqlite3", theirsCpu);

    if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
        printf("picture cursor, PostgreSQL         skipped: SUITE_PG_HOST is not set\n");
        return;
    }
    bench::TempDatabase pg(dbms::Engine::PostgreSQL, home.string(), "api");
    const std::string& name = pg.name;
    std::string pw = bench::PgPassword();
    {
        CDatabase db;
        db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
        Fill(db, dbms::Engine::PostgreSQL, rows);
    }
    bench::AddPgDataSource("BenchServer", name);
    dsn = "BenchServer";
    RegSetCurDsn(dsn);
    RegisterDataFolder(home / "data");
    // The workstation's client login, as the login dialog keeps it.
    CClientUserDlg::s_strUser = Env("SUITE_PG_USER");
    CClientUserDlg::s_strPasswd = pw.c_str();
    n = Walk(ours, oursCpu);
    Reference([&] { return bench::TimePsql(name, {"-A", "-t", "-c", CursorSelect(dbms::Engine::PostgreSQL)}, true); },
              theirs, theirsCpu);
    snprintf(what, sizeof what, "picture cursor, PostgreSQL (%ld)", n);
    Ratio(what, ours, "psql", theirs, 1.5);
    bench::CpuLine("picture cursor, PostgreSQL", oursCpu, "psql", theirsCpu);
}

}  // namespace

int main()
{
    // Settings and data sources of a home of its own; windows offscreen.
    fs::path home = fs::temp_directory_path() / ("nxbenchapi_" + std::to_string(getpid()));
    fs::create_directories(home / "data");
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxWinInit();
    try {
        if (!getenv("BENCH_SKIP_COPY")) CopyBenchmark(home);
        WalkBenchmark(home);
    } catch (CDBException* e) {
        fprintf(stderr, "database error: %s\n", (LPCTSTR)e->m_strError);
        e->Delete();
    } catch (const dbms::Error& e) {
        fprintf(stderr, "database error: %s\n", e.what());
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
