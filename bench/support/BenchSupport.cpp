/*
 * Starts outside programs and times them, builds PostgreSQL connection settings from the
 * environment, and prepares databases, scratch folders and SQL pieces for benchmark runs. The
 * program starters all go through Spawn and are collected by Wait; the timing functions turn a
 * failed run into -1, which the combined timings pass on to their caller. The PostgreSQL helpers
 * read the environment anew at each call, so HavePostgres must hold before a connection string,
 * psql list or data source is built. Both functions that open a photo database set static fields
 * of CDBSystem, so the latest one opened is the current one.
 */
#include "Cabinet.h"
#include "Construction.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "RegLayout.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "win/pathmap.h"

#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace bench {

// The steady clock does not jump when the system time is set; its zero point is arbitrary, so use
// differences of two readings.
double Now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }


const char* Env(const char* name)
{
    const char* v = getenv(name);
    // An empty value counts as unset, so an empty SUITE_PG_PORT still gives port 5432.
    return v && *v ? v : nullptr;
}

int EnvInt(const char* name, int fallback)
{
    const char* v = Env(name);
    // Text without a leading number reads as 0, so "abc", "0" and "-3" all give the fallback,
    // while "12x" gives 12.
    return v && atoi(v) > 0 ? atoi(v) : fallback;
}

namespace {

// The list must not be empty, and its first entry is both the path and argv[0], since posix_spawn
// does not search PATH. A null out leaves the child on this process's standard output.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const char* out,
            bool withErrors = false)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    for (const auto& e : extraEnv) envs.push_back(e);
    std::vector<char*> envp;
    // Pointers are taken after the list is complete, because a later push_back could move the
    // strings and leave them dangling.
    for (auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out) posix_spawn_file_actions_addopen(&fa, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order added, so descriptor 1 is already the file here. Both
    // descriptors then share one offset and do not overwrite each other's text.
    if (out && withErrors) posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn returns its error number directly, so rc decides and errno is not consulted.
    return rc == 0 ? pid : -1;
}

}  // namespace

pid_t Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, bool quiet)
{
    return Spawn(args, extraEnv, quiet ? "/dev/null" : nullptr);
}

pid_t StartInto(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out,
                bool withErrors)
{
    return Spawn(args, extraEnv, out.c_str(), withErrors);
}

int Wait(pid_t pid)
{
    int status = 0;
    // A failed start arrives as -1, which waitpid would take as "any child" and so collect another
    // program's exit; 0 would mean the process group. A program ended by a signal also gives -1.
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    return Wait(Start(args, extraEnv));
}

double Time(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
{
    double t0 = Now();
    int rc = Run(args, extraEnv);
    // The time includes starting the program and waiting for its exit. Any nonzero exit code gives
    // -1, so a run that broke off early cannot pass for a fast one.
    return rc == 0 ? Now() - t0 : -1;
}

double TimeInto(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& out)
{
    double t0 = Now();
    int rc = Wait(StartInto(args, extraEnv, out));
    return rc == 0 ? Now() - t0 : -1;
}

std::string Which(const char* name)
{
    for (const char* dir : {"/usr/bin/", "/bin/"})
        if (access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
    return std::string();
}

void Ratio(const char* what, double ours, const char* reference, double theirs, double goal)
{
    // A reference that failed (-1) or took no time shows ratio 0 instead of a negative or infinite
    // one; 1.5 s against 3.0 s shows 0.50.
    double r = theirs > 0 ? ours / theirs : 0;
    printf("%-40s %8.3f s   %-8s %8.3f s   ratio %5.2f  (goal <= %.1f)\n", what, ours, reference, theirs, r, goal);
}

bool HavePostgres() { return Env("SUITE_PG_HOST") && Env("SUITE_PG_USER"); }

std::string PgPort() { return Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432"; }
std::string PgPassword() { return Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""; }

std::string PgConnect(const std::string& database)
{
    // Host and user must be set, as a null from Env cannot become a string. ConnSettings is sent
    // when the driver connects, so the session uses UTF-8 whatever the server's default is.
    return "DRIVER={PostgreSQL ANSI};SERVER=" + std::string(Env("SUITE_PG_HOST")) + ";PORT=" + PgPort() +
           ";DATABASE=" + database + ";UID=" + Env("SUITE_PG_USER") + ";PWD=" + PgPassword() +
           ";ConnSettings=SET client_encoding TO 'UTF8'";
}

std::vector<std::string> PsqlArgs(const std::string& database)
{
    // The database stands last so that TimePsql can append its own arguments behind it.
    return {"/usr/bin/psql", "-h", Env("SUITE_PG_HOST"), "-p", PgPort(), "-U", Env("SUITE_PG_USER"), "-d", database};
}

std::vector<std::string> PgPasswordEnv() { return {"PGPASSWORD=" + PgPassword()}; }

double TimePsql(const std::string& database, const std::vector<std::string>& args, bool sjis)
{
    std::vector<std::string> all = PsqlArgs(database);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> env = PgPasswordEnv();
    if (sjis) env.push_back("PGCLIENTENCODING=SJIS");
    return Time(all, env);
}

void AddPgDataSource(const std::string& dsn, const std::string& database)
{
    dbms::AddDataSource(dsn, "PostgreSQL ANSI",
                        {std::string("Servername=") + Env("SUITE_PG_HOST"), "Port=" + PgPort(), "Database=" + database,
                         "ConnSettings=SET client_encoding TO 'UTF8'"});
}

// The database to be connected to while others are created or dropped, since PostgreSQL cannot
// drop the one a session is using.
static std::string AdminDatabase() { return Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"; }

// For SQLite this just works out the path and connection string; for PostgreSQL the database
// exists on the server once the constructor returns.
TempDatabase::TempDatabase(dbms::Engine e, const std::string& folder, const char* tag) : engine(e)
{
    if (e == dbms::Engine::SQLite) {
        file = folder + "/" + tag + ".db";
        connect = dbms::SQLiteConnect(file);
        return;
    }
    static int serial = 0;
    // The process id keeps benchmarks running side by side apart, and the serial keeps databases
    // of one process apart: tag "tree" in process 4711 gives nxbench_tree_4711_1, then the next
    // one ends in _2.
    name = std::string("nxbench_") + tag + "_" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    dbms::Connection admin;
    admin.Open(PgConnect(AdminDatabase()));
    dbms::Dialect::Get(e).CreateDatabase(admin.Handle(), name);
    connect = PgConnect(name);
}

// PostgreSQL refuses to drop a database that still has sessions, so close connections to it first.
// Exceptions are swallowed because one leaving a destructor would end the program. A SQLite file
// stays in its folder.
TempDatabase::~TempDatabase()
{
    if (engine != dbms::Engine::PostgreSQL) return;
    try {
        dbms::Connection admin;
        admin.Open(PgConnect(AdminDatabase()));
        dbms::Dialect::Get(engine).DropDatabase(admin.Handle(), name);
    } catch (...) {
    }
}

bool OpenPhotoDatabase(CDatabase& db, const char* dsn, const std::string& dataFolder, const std::string& dbFile)
{
    CString strDsn = dsn, role = "Picture", key = "Pic", folder = win::ToWindowsPath(dataFolder).c_str();
    folder += "\\";
    RegSetCurDsn(strDsn);
    RegSetKeys(role, key);
    RegSetDir(key, folder);
    if (!db.OpenEx(dbms::SQLiteConnect(dbFile).c_str(), CDatabase::noOdbcDialog)) return false;
    CDBSchema schema;
    if (schema.CreateTables(&db) != 1) return false;
    // The pointer is kept after the return, so the caller's database object must outlive its use
    // through CDBSystem.
    CDBSystem::m_pdb = &db;
    CDBSystem::m_con_perm = CDBSystem::m_cab_perm = CDBSystem::m_pic_perm = 0xF;
    return true;
}

double TimeTreeTools(const std::string& tree, const std::string& scratch)
{
    std::string xmllint = Which("xmllint"), zip = Which("zip");
    if (xmllint.empty() || zip.empty()) return -1;
    std::string zipped = scratch + "/tree.zip", encoded = scratch + "/tree.sjis";
    double check = Time({xmllint, "--noout", tree});
    double pack = Time({zip, "-q", "-j", zipped, tree});
    double encode = TimeInto({xmllint, "--encode", "Shift_JIS", tree}, {}, encoded);
    std::error_code ec;
    // zip updates an archive that already exists, so it is removed to make the next run pack from
    // nothing.
    std::filesystem::remove(zipped, ec);
    std::filesystem::remove(encoded, ec);
    // One failure makes the whole result -1; adding it in would shorten the sum instead. Times of
    // 1.0, 0.5 and 0.7 give 2.2.
    return check < 0 || pack < 0 || encode < 0 ? -1 : check + pack + encode;
}

std::vector<std::string> JpegFiles(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec)) {
        if (!e.is_regular_file()) continue;
        std::string ext = e.path().extension().string();
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes of non-ASCII names can have.
        for (char& ch : ext) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        if (ext == ".jpg" || ext == ".jpeg") out.push_back(e.path().string());
    }
    // Directory iteration has no fixed order, so sorting gives repeated runs the same sequence.
    std::sort(out.begin(), out.end());
    return out;
}

double TimeDjpegThumbnails(const std::vector<std::string>& files, const std::string& outDir)
{
    namespace fs = std::filesystem;
    fs::create_directories(outDir);
    // The list lies beside the output folder, not in it, so it is not counted among the pictures.
    const std::string list = outDir + ".list";
    {
        FILE* f = fopen(list.c_str(), "w");
        if (!f) return -1;
        for (const std::string& p : files) fprintf(f, "%s\n", p.c_str());
        fclose(f);
    }
    // Numbered outputs: photos of different folders may share a name.
    double took = Time({"/bin/sh", "-c",
                        "i=0; while IFS= read -r f; do i=$((i+1)); djpeg -scale 1/8 -outfile \"$2/$i.ppm\" \"$f\" || exit 1; "
                        "done < \"$1\"",
                        "sh", list, outDir});
    // Counts the non-empty outputs: with three files and two pictures made, the result is -1 even
    // if the shell reported success.
    size_t made = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(outDir, ec))
        if (e.is_regular_file() && e.file_size() > 0) ++made;
    fs::remove_all(outDir, ec);
    fs::remove(list, ec);
    return made == files.size() ? took : -1;
}

// The target must not exist yet, or cp -r would put the copy inside it.
double TimeCopy(const std::string& from, const std::string& to)
{
    double t0 = Now();
    int rc = Run({"/bin/cp", "-r", from, to});
    double took = Now() - t0;
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    // Runs after the clock is read, so that pending writes do not slow the next measurement.
    sync();
    return rc == 0 ? took : -1;
}

bool ConnectAsPhotoProgram(CDatabase& db, const std::string& connect, bool createThumbnails)
{
    // PB_APP_NAME is joined as an adjacent string literal, so it has to stay a literal macro.
    std::string c = connect + ";APP=" PB_APP_NAME;
    try {
        if (!db.OpenEx(c.c_str(), CDatabase::noOdbcDialog)) return false;
    } catch (CDBException* e) {
        fprintf(stderr, "%s\n", (LPCTSTR)e->m_strError);
        // MFC throws this exception by pointer, and the handler that ends it must free it with
        // Delete.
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
    CDBSystem::m_CreateThumb = createThumbnails ? 1 : 0;
    return true;
}

std::string MakeScratchRoot(const char* name)
{
    const char* tmp = getenv("TMPDIR");
    std::string root = std::string(tmp && *tmp ? tmp : "/tmp") + "/nxbench_" + name + "_XXXXXX";
    // mkdtemp replaces the six X characters in place, hence the writable pointer into the string.
    if (!mkdtemp(&root[0])) return std::string();
    // Set for this process and inherited by programs started later, so call this before anything
    // reads its settings.
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
    mkdir((root + "/config").c_str(), 0700);
    return root;
}

std::vector<long> AddBoxes(CConstruction* con, int n) {
  std::vector<long> boxes;
  for (int i = 0; i < n; ++i) {
    CString name;
    name.Format("箱%02d", i + 1);
    boxes.push_back(con->RootCab()->CreateCab(name, 0)->ID());
  }
  return boxes;
}

// Boxes 17, 18 and 19 give three WHEN branches, and row 4 falls to box 18 because 4 % 3 is 1. The
// list must not be empty, as a CASE without branches is not valid SQL.
std::string BoxOfRow(const std::vector<long>& boxes) {
  std::string sql = "CASE";
  for (size_t i = 0; i < boxes.size(); ++i)
    sql += " WHEN i % " + std::to_string(boxes.size()) + " = " + std::to_string(i) + " THEN " + std::to_string(boxes[i]);
  return sql + " END";
}

}  // namespace bench
