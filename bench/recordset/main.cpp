// bench_recordset: prints the time to read every row of a 100,000-row
// PICTURE table through CRecset by column name, next to the same SELECT
// through the engine's command-line client, and the time to allocate 1,000
// record numbers from two clients at once. PostgreSQL is measured when
// SUITE_PG_HOST and the other SUITE_PG_* settings are set.
//
// The recordset and the client read in turn BENCH_RUNS times (3 unless
// set) and the best time of each is shown, so that a busy machine disturbs
// the ratio less. BENCH_READ_ONLY=1 reads once through the recordset and
// nothing else (for a profiler); BENCH_ENGINE=sqlite or postgresql
// measures one engine.
#include "BenchSupport.h"
#include "DBSchema.h"
#include "Recset.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace {

// BENCH_ROWS overrides the row count (a smaller table for profiling).
using bench::EnvInt;

const int kRows = EnvInt("BENCH_ROWS", 100000);
const int kRuns = EnvInt("BENCH_RUNS", 3);
const bool kReadOnly = EnvInt("BENCH_READ_ONLY", 0) != 0;

#ifndef SUITE_BUILD_TYPE
#define SUITE_BUILD_TYPE "unknown"
#endif

using bench::Env;
using bench::Now;

double RunClient(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    return bench::Time(args, extraEnv);
}

void Fill(CDatabase& db, dbms::Engine engine)
{
    CDBSchema schema;
    if (!schema.CreateTables(&db)) {
        fprintf(stderr, "table creation failed\n");
        exit(1);
    }
    const char* cols =
        "PIC_RECNO, CAB_RECNO, PIC_SORT, CON_RECNO, PIC_SAVEPATH, SYS_FLAG, [シリアル番号], [写真-大分類], "
        "[写真タイトル], [撮影箇所], [撮影年月日], [写真GUID], [施工管理値]";
    CString sql;
    if (engine == dbms::Engine::SQLite)
        sql.Format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) "
                   "INSERT INTO PICTURE (%s) SELECT i, i / 100, i %% 100, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
                   "'000000000000000', '  ' || i, '工事', '写真タイトル ' || i, '撮影箇所の説明', "
                   "'2006/04/01', 'guid-' || i, '管理値' FROM n",
                   kRows, cols);
    else
        sql.Format("INSERT INTO PICTURE (%s) SELECT i, i / 100, i %% 100, 1, '%%Pic%%picfld0000\\PIC' || i || '.JPG', "
                   "'000000000000000', lpad(i::text, 7, ' '), '工事', '写真タイトル ' || i, '撮影箇所の説明', "
                   "'2006/04/01', 'guid-' || i, '管理値' FROM generate_series(1, %d) AS g(i)",
                   cols, kRows);
    db.ExecuteSQL(sql);
}

double ReadAll(CDatabase& db, long& cells)
{
    double t0 = Now();
    CRecset rs(&db);
    rs.Open("SELECT * FROM PICTURE");
    double opened = Now();
    std::vector<CString> names;
    std::vector<short> types;
    for (int i = 0; i < rs.GetFieldCount(); ++i) {
        char buf[256];
        rs.GetFieldName((short)i, buf, sizeof buf);
        names.push_back(buf);
        types.push_back(rs.GetFieldType((short)i));
    }
    cells = 0;
    CString s;
    CByteArray b;
    int n;
    do {
        for (size_t c = 0; c < names.size(); ++c) {
            const CString& name = names[c];
            short t = types[c];
            if (t == SQL_INTEGER || t == SQL_SMALLINT) rs.GetField(name, n);
            else if (t == SQL_LONGVARBINARY || t == SQL_VARBINARY || t == SQL_BINARY) rs.GetField(name, b);
            else rs.GetField(name, s);
            ++cells;
        }
    } while (rs.MoveNext() == 1 && !rs.IsEOF());
    rs.RClose();
    double t = Now() - t0;
    fprintf(stderr, "  open and fetch %.3f s, reading by name %.3f s\n", opened - t0, t - (opened - t0));
    return t;
}

double Allocate(const std::string& connect)
{
    double t0 = Now();
    auto worker = [&] {
        CDatabase c;
        c.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
        for (int i = 0; i < 500; ++i) {
            CRecset r(&c);
            r.AppendAutoNum("DRAFTCAB", "DCB_RECNO");
        }
    };
    std::thread a(worker), b(worker);
    a.join();
    b.join();
    return Now() - t0;
}

void Report(const char* engine, double ours, double client, long cells, double alloc)
{
    printf("%-10s  recordset %7.3f s (%ld values by name)  command-line client %7.3f s  ratio %5.2f\n", engine,
           ours, cells, client, client > 0 ? ours / client : 0.0);
    printf("%-10s  1,000 record numbers from two clients at once: %.3f s\n", engine, alloc);
}

// Reads through the recordset and through the client in turn kRuns times,
// keeping the best time of each so that both meet the same load on a busy
// machine, then times new numbers and prints the figures. With
// BENCH_READ_ONLY the recordset reads once and nothing else runs.
void Measure(const char* engine, CDatabase& db, const std::string& connect, const std::function<double()>& client)
{
    long cells = 0;
    if (kReadOnly) {
        ReadAll(db, cells);
        return;
    }
    double ours = -1, theirs = -1;
    for (int i = 0; i < kRuns; ++i) {
        double a = ReadAll(db, cells);
        if (ours < 0 || a < ours) ours = a;
        double b = client();
        if (b < 0) {   // the client failed: no figure to compare with
            theirs = -1;
            break;
        }
        if (theirs < 0 || b < theirs) theirs = b;
    }
    Report(engine, ours, theirs, cells, Allocate(connect));
}

}  // namespace

int Run();

int main()
{
    try {
        return Run();
    } catch (CDBException* e) {
        fprintf(stderr, "database error: %s\n", (LPCTSTR)e->m_strError);
        e->Delete();
        return 1;
    } catch (const dbms::Error& e) {
        fprintf(stderr, "database error: %s\n", e.what());
        return 1;
    }
}

int Run()
{
    printf("build type %s, %d rows, best of %d runs\n", SUITE_BUILD_TYPE, kRows, kRuns);
    const char* only = Env("BENCH_ENGINE");
    auto wanted = [&](const char* engine) { return !only || strcasecmp(only, engine) == 0; };

    if (wanted("sqlite")) {
        auto dir = std::filesystem::temp_directory_path() / ("nxbench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::string file = (dir / "HolloMst.db").string();
        {
            std::string connect = dbms::SQLiteConnect(file);
            CDatabase db;
            db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog);
            double f0 = Now();
            Fill(db, dbms::Engine::SQLite);
            fprintf(stderr, "filled in %.2f s\n", Now() - f0);
            Measure("SQLite", db, connect,
                    [&] { return RunClient({"/usr/bin/sqlite3", file, "SELECT * FROM PICTURE"}, {}); });
        }
        std::filesystem::remove_all(dir);
    }

    if (!wanted("postgresql")) return 0;
    if (!Env("SUITE_PG_HOST") || !Env("SUITE_PG_USER")) {
        printf("PostgreSQL  skipped: SUITE_PG_HOST is not set\n");
        return 0;
    }
    bench::TempDatabase pg(dbms::Engine::PostgreSQL, "", "recordset");
    const std::string& name = pg.name;
    {
        CDatabase db;
        db.OpenEx(pg.connect.c_str(), CDatabase::noOdbcDialog);
        Fill(db, dbms::Engine::PostgreSQL);
        Measure("PostgreSQL", db, pg.connect, [&] {
            return bench::TimePsql(name, {"-A", "-t", "-c", "SELECT * FROM PICTURE"});
        });
    }
    return 0;
}
