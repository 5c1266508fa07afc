// bench_print: prints 300 photos of 12 megapixels (made here, page cache
// warm) as photo sheets of three to a page into a PDF through the print job,
// on SQLite and on PostgreSQL, and decodes the same files with djpeg in the
// same run; prints the ratios (the goal is at most 2). PostgreSQL is
// measured when SUITE_PG_HOST and the other SUITE_PG_* settings are set.
//
//   bench_print [count]           BENCH_WIDTH, BENCH_HEIGHT change the size
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <afxwin.h>

#include "DBSchema.h"
#include "DBSystem.h"
#include "ExifJpeg.h"
#include "ConstructionPhotos.h"
#include "PrintRun.h"
#include "Records.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

const char* Env(const char* n)
{
    const char* v = getenv(n);
    return v && *v ? v : nullptr;
}

int EnvInt(const char* n, int fallback) { return Env(n) && atoi(Env(n)) > 0 ? atoi(Env(n)) : fallback; }

int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PgConnect(const std::string& db)
{
    return "DRIVER={PostgreSQL ANSI};SERVER=" + std::string(Env("SUITE_PG_HOST")) +
           ";PORT=" + std::string(Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432") + ";DATABASE=" + db +
           ";UID=" + Env("SUITE_PG_USER") + ";PWD=" + (Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "") +
           ";ConnSettings=SET client_encoding TO 'UTF8'";
}

// A database of an engine: a SQLite file, or a database of its own on the
// PostgreSQL server, removed at the end.
struct Database {
    dbms::Engine engine;
    std::string name, connect;
    Database(dbms::Engine e, const fs::path& dir) : engine(e)
    {
        if (e == dbms::Engine::SQLite) {
            connect = dbms::SQLiteConnect((dir / "bench.db").string());
        } else {
            name = "nxbench_print_" + std::to_string(getpid());
            dbms::Connection admin;
            admin.Open(PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
            dbms::Dialect::Get(e).CreateDatabase(admin.Handle(), name);
            connect = PgConnect(name);
        }
    }
    ~Database()
    {
        if (engine != dbms::Engine::PostgreSQL) return;
        try {
            dbms::Connection admin;
            admin.Open(PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
            dbms::Dialect::Get(engine).DropDatabase(admin.Handle(), name);
        } catch (...) {
        }
    }
};

bool Connect(CDatabase& db, const std::string& connect)
{
    std::string c = connect + ";APP=" PB_APP_NAME;
    try {
        if (!db.OpenEx(c.c_str(), CDatabase::noOdbcDialog)) return false;
    } catch (CDBException* e) {
        fprintf(stderr, "%s\n", (LPCTSTR)e->m_strError);
        e->Delete();
        return false;
    }
    CDBSystem::m_pdb = &db;
    CDBSystem::m_connect_id.Empty();
    GetOwnSessionId(&db, CDBSystem::m_connect_id);
    GetSessionLoginName(&db, NULL, CDBSystem::m_connect_name);
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    CDBSystem::m_copyMode = 0;
    CDBSystem::m_ExifDate = 1;
    CDBSystem::m_CreateThumb = 0;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IOLBF, 0);
    const int count = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 300;
    const int width = EnvInt("BENCH_WIDTH", 4000), height = EnvInt("BENCH_HEIGHT", 3000);
    char tmpl[] = "/tmp/bench_print.XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path root = tmpl, src = root / "src", data = root / "data";
    fs::create_directories(src);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs::create_directories(root / "config");
    if (!Env("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("NX_PRINTER");

    printf("making %d photos of %d x %d...\n", count, width, height);
    std::vector<std::string> suite, native;
    for (int i = 0; i < count; ++i) {
        char name[32];
        snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        fs::path p = src / name;
        exifjpeg::Save(p.string(), exifjpeg::WithExif(exifjpeg::Encode(width, height, i + 1, 90), "2024:05:06 07:08:09"));
        native.push_back(p.string());
        suite.push_back(win::ToWindowsPath(p.string()));
    }
    for (const std::string& f : native) exifjpeg::Load(f);  // page cache warm

    const std::string djpeg = access("/usr/bin/djpeg", X_OK) == 0 ? "/usr/bin/djpeg" : "";
    if (djpeg.empty()) {
        fprintf(stderr, "djpeg is needed\n");
        return 1;
    }
    // The reference is taken again right before each engine's print, so
    // that both see the same load of a shared machine.
    auto decodeAll = [&]() {
        double start = Now();
        for (const std::string& f : native) Run({djpeg, "-outfile", "/dev/null", f});
        return Now() - start;
    };
    double t0;

    bool ok = true;
    std::vector<dbms::Engine> engines = {dbms::Engine::SQLite};
    if (Env("SUITE_PG_HOST") && Env("SUITE_PG_USER")) engines.push_back(dbms::Engine::PostgreSQL);
    for (dbms::Engine engine : engines) {
        const char* label = engine == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
        fs::remove_all(data);
        fs::create_directories(data);
        CString dsn = "BenchPrint", role = "Picture", key = "Pic", folder = win::ToWindowsPath(data.string()).c_str();
        RegSetCurDsn(dsn);
        RegSetKeys(role, key);
        RegSetDir(key, folder);
        Database dbase(engine, root);
        CDatabase db;
        if (!Connect(db, dbase.connect)) {
            ok = false;
            continue;
        }
        CDBSchema schema;
        if (!schema.CreateTables(&db)) {
            ok = false;
            continue;
        }
        db.ExecuteSQL("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
        {
            CEnterprise ent(1, &db);
            ent.Init(0);
            CConstruction* con = ent.CreateItem("印刷工事", NULL, 1);
            if (!con) return 1;
            con->Init(1, 1);
            CCabinet* box = con->RootCab()->CreateCab("写真", 0);
            box->Init(1);
            printf("%s: adding the photos...\n", label);
            for (const std::string& f : suite)
                if (!box->AddPicture(f.c_str())) ok = false;
            box->SetSortAfterMove();
            box->Exit();

            std::string pdf = (root / "sheets.pdf").string();
            const double reference = decodeAll();
            printf("%s: djpeg of the same files: %.2f s (%.1f ms a photo)\n", label, reference, reference * 1000 / count);
            t0 = Now();
            CConstructionPhotos photos(con);
            CPrintImageData job;
            job.m_pSource = &photos;
            job.SetLayout(11904, 16838, 3);
            int n = job.SelectPictures((int)con->RootID(), PSEL_TREE);
            int pages = job.CountPages(job.m_nPerPage);
            BOOL printed = PrintJobToPdf(&job, pages, pdf.c_str());
            const double took = Now() - t0;
            printf("%s: %d photos on %d pages into a PDF of %.1f MB: %.2f s (%.1f ms a photo), ratio to djpeg: %.2f%s\n",
                   label, n, pages, printed ? fs::file_size(pdf) / 1048576.0 : 0.0, took, took * 1000 / count,
                   took / reference, took / reference <= 2.0 ? "" : "  (goal: 2 or less)");
            if (!printed || n != count) {
                printf("  the PDF was not printed whole\n");
                ok = false;
            }
            con->Exit();
            ent.Exit();
        }
        CDBSystem::m_pdb = NULL;
        db.Close();
    }
    fs::remove_all(root);
    return ok ? 0 : 1;
}
