// bench_import: adds 1,000 photos of 12 megapixels with Exif dates (made
// here, page cache warm) to one photo box as the photo management program
// does (copy into the data folder, Exif date, thumbnail, row), on SQLite and
// on PostgreSQL, and times the same files through cp and djpeg -scale 1/8 in
// the same run; prints the ratios (the goal is at most 2). Then two
// processes add 500 each to one box at once on PostgreSQL: prints the time
// and fails when a record number, identifier or file is shared or a photo
// is missing. PostgreSQL is measured when SUITE_PG_HOST and the other
// SUITE_PG_* settings are set.
//
//   bench_import [count]           BENCH_WIDTH, BENCH_HEIGHT change the size
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "Records.h"
#include "RegLayout.h"
#include "Recset.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

using bench::Env;
using bench::EnvInt;
using bench::Now;
using bench::Start;
using bench::Wait;
using bench::Which;

bool Connect(CDatabase& db, const std::string& connect) { return bench::ConnectAsPhotoProgram(db, connect, true); }

// Adds every file to the box; the number that failed.
int AddAll(const std::string& connect, long con, long box, const std::vector<std::string>& files)
{
    CDatabase db;
    if (!Connect(db, connect)) return (int)files.size();
    int failed = 0;
    {
        CConstruction c(con, NULL, NULL, &db);
        c.Init(1, 0);
        CCabinet* b = c.FindByID((int)box);
        if (!b) return (int)files.size();
        b->Init(1);
        for (const std::string& f : files)
            if (!b->AddPicture(f.c_str())) ++failed;
        b->SetSortAfterMove();
        b->Exit();
        c.Exit();
    }
    CDBSystem::m_pdb = NULL;
    db.Close();
    return failed;
}

// A database with its tables, a business, a construction and one box.
bool Prepare(const std::string& connect, long& con, long& box)
{
    CDatabase db;
    if (!Connect(db, connect)) return false;
    CDBSchema schema;
    if (!schema.CreateTables(&db)) return false;
    db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    {
        CEnterprise ent(1, &db);
        ent.Init(0);
        CConstruction* c = ent.CreateItem("取込工事", NULL, 1);
        if (!c) return false;
        c->Init(1, 0);
        CCabinet* b = c->RootCab() ? c->RootCab()->CreateCab("取込", 0) : NULL;
        con = c->ID();
        box = b ? b->ID() : 0;
        c->Exit();
        ent.Exit();
    }
    CDBSystem::m_pdb = NULL;
    db.Close();
    return box > 0;
}

std::string Query(const std::string& connect, const char* sql)
{
    CDatabase db;
    if (!db.OpenEx(connect.c_str(), CDatabase::noOdbcDialog)) return std::string();
    std::string v = dbms::QueryValue(db.m_hdbc, (LPCTSTR)db.TranslateSQL(sql)).value_or("");
    db.Close();
    return v;
}

// Rows, numbers, identifiers and stored paths of the photos, and the files
// of the data folder: all equal to the count when nothing is shared or lost.
bool Distinct(const std::string& connect, const fs::path& data, size_t want)
{
    std::string counts = Query(connect,
                               "SELECT COUNT(*) || ' ' || COUNT(DISTINCT PIC_RECNO) || ' ' || COUNT(DISTINCT [写真GUID]) "
                               "|| ' ' || COUNT(DISTINCT PIC_SAVEPATH) FROM PICTURE");
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(data))
        if (e.is_regular_file()) ++files;
    std::string n = std::to_string(want);
    bool ok = counts == n + " " + n + " " + n + " " + n && files == want;
    printf("  rows, numbers, identifiers, paths: %s; files: %zu%s\n", counts.c_str(), files, ok ? "" : "  << SHARED OR LOST");
    return ok;
}

void SetDataFolder(const fs::path& data)
{
    fs::remove_all(data);
    fs::create_directories(data);
    CString dsn = "BenchImport", role = "Picture", key = "Pic", folder = win::ToWindowsPath(data.string()).c_str();
    RegSetCurDsn(dsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
}

}  // namespace

int main(int argc, char** argv)
{
    // The second client of the two-process run.
    if (argc >= 6 && std::string(argv[1]) == "--add") {
        std::vector<std::string> files(argv + 5, argv + argc);
        return AddAll(argv[2], atol(argv[3]), atol(argv[4]), files) ? 1 : 0;
    }

    setvbuf(stdout, NULL, _IOLBF, 0);
    const int count = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 1000;
    const int width = EnvInt("BENCH_WIDTH", 4000), height = EnvInt("BENCH_HEIGHT", 3000);
    char tmpl[] = "/tmp/bench_import.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl, src = root / "src", data = root / "data", base = root / "baseline";
    fs::create_directories(src);
    // Settings of this run stay in its own folder.
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::create_directories(root / "config");

    // The photos: one 12-megapixel picture, each file with its own Exif date.
    printf("making %d photos of %d x %d...\n", count, width, height);
    const std::string jpeg = exifjpeg::Encode(width, height, 7, 90);
    std::vector<std::string> suite, native;
    for (int i = 0; i < count; ++i) {
        char name[32], date[32];
        snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        snprintf(date, sizeof date, "2024:%02d:%02d %02d:%02d:%02d", i / 28 % 12 + 1, i % 28 + 1, i / 60 % 24, i % 60,
                 i % 53);
        fs::path p = src / name;
        exifjpeg::Save(p.string(), exifjpeg::WithExif(jpeg, date));
        native.push_back(p.string());
        suite.push_back(win::ToWindowsPath(p.string()));
    }
    for (const std::string& f : native) exifjpeg::Load(f);   // page cache warm
    printf("photo size: %zu bytes\n", fs::file_size(native[0]));

    // The outside reference: cp of the files, djpeg -scale 1/8 of each.
    const std::string cp = Which("cp"), djpeg = Which("djpeg");
    if (cp.empty() || djpeg.empty()) {
        fprintf(stderr, "cp and djpeg are needed\n");
        return 1;
    }
    fs::create_directories(base);
    double t0 = Now();
    std::vector<std::string> cpArgs = {cp, "-t", base.string()};
    cpArgs.insert(cpArgs.end(), native.begin(), native.end());
    Wait(Start(cpArgs));
    for (const std::string& f : native) Wait(Start({djpeg, "-scale", "1/8", "-outfile", "/dev/null", f}));
    const double reference = Now() - t0;
    fs::remove_all(base);
    printf("cp + djpeg -scale 1/8: %.2f s (%.1f ms a photo)\n", reference, reference * 1000 / count);

    bool ok = true;
    std::vector<dbms::Engine> engines = {dbms::Engine::SQLite};
    if (Env("SUITE_PG_HOST") && Env("SUITE_PG_USER")) engines.push_back(dbms::Engine::PostgreSQL);
    for (dbms::Engine engine : engines) {
        const char* label = engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
        SetDataFolder(data);
        bench::TempDatabase dbase(engine, root.string(), "import");
        long con = 0, box = 0;
        if (!Prepare(dbase.connect, con, box)) {
            fprintf(stderr, "%s: the database could not be prepared\n", label);
            ok = false;
            continue;
        }
        t0 = Now();
        int failed = AddAll(dbase.connect, con, box, suite);
        const double took = Now() - t0;
        printf("%s: AddPicture x %d: %.2f s (%.1f ms a photo), ratio to cp + djpeg: %.2f%s\n", label, count, took,
               took * 1000 / count, took / reference, took / reference <= 2.0 ? "" : "  (goal: 2 or less)");
        if (failed) printf("  %d photos were not added\n", failed);
        ok = Distinct(dbase.connect, data, (size_t)count) && !failed && ok;

        if (engine != dbms::Engine::PostgreSQL) continue;
        // Two clients add half each to one box at once.
        SetDataFolder(data);
        bench::TempDatabase shared(engine, root.string(), "import");
        if (!Prepare(shared.connect, con, box)) {
            ok = false;
            continue;
        }
        const int half = count / 2;
        std::string self = fs::read_symlink("/proc/self/exe").string();
        std::vector<std::string> a = {self, "--add", shared.connect, std::to_string(con), std::to_string(box)};
        std::vector<std::string> b = a;
        a.insert(a.end(), suite.begin(), suite.begin() + half);
        b.insert(b.end(), suite.begin() + half, suite.begin() + 2 * half);
        t0 = Now();
        pid_t pa = Start(a, {}, false), pb = Start(b, {}, false);
        int ra = Wait(pa), rb = Wait(pb);
        const double both = Now() - t0;
        printf("PostgreSQL, two processes adding %d each to one box: %.2f s%s\n", half, both,
               ra || rb ? "  (a process failed)" : "");
        ok = Distinct(shared.connect, data, (size_t)(2 * half)) && !ra && !rb && ok;
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
