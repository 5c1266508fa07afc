// Test databases on both engines: a SQLite file in a fresh folder, or a
// database of its own on the PostgreSQL server named by SUITE_PG_* (skipped
// when unset). Names are unique per process so that test runs may overlap.
#pragma once
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "run_program.h"

#include <dlfcn.h>
#include <link.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include "psql_program.h"
#include "test_engines.h"

namespace dbms_testing {

inline const char* Env(const char* name)
{
    const char* v = getenv(name);
    return v && *v ? v : nullptr;
}

inline bool PgAvailable() { return Env("SUITE_PG_HOST") != nullptr; }

inline std::string PgConnect(const std::string& db, const std::string& user = "", const std::string& pw = "")
{
    return dbms::ConnectText(
        {{"DRIVER", "PostgreSQL ANSI"},
         {"SERVER", Env("SUITE_PG_HOST")},
         {"PORT", Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432"},
         {"DATABASE", db},
         {"UID", user.empty() ? std::string(Env("SUITE_PG_USER")) : user},
         {"PWD", user.empty() ? std::string(Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "") : pw},
         {"ConnSettings", "SET client_encoding TO 'UTF8'"}});
}

// The random part of this process's unique names.
inline unsigned NameSalt()
{
    static const unsigned salt = std::random_device{}() % 1000000;
    return salt;
}

inline std::string UniqueName(const char* stem)
{
    // The process id and a counter, and a random part drawn per process: a
    // later process given the same id (a long parallel run reuses them)
    // meets no name an earlier one left behind.
    static int counter = 0;
    return std::string(stem) + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(NameSalt());
}

// The fixtures' own connection to the test server, for making, copying and
// dropping test databases and the check for leftovers: one per process,
// opened at first need and kept, so that a test pays for one session and
// not one per step (every session costs the server a process of its own).
// It goes through the server's local socket when SUITE_PG_SOCKET names it,
// without the password exchange; the connections the tests make, and with
// them every login they check, still go through PgConnect. Never closed by
// a destructor: a child process a test forks and that exits must not end
// its parent's session.
class PgAdmin {
public:
    static dbms::Connection& Get()
    {
        dbms::Connection*& c = Slot();
        if (c && c->IsOpen() && !Dead(*c)) return *c;
        if (!c) c = new dbms::Connection;
        c->Close();
        c->Open(ConnectText());
        return *c;
    }
    // After a failure that may have come from the connection itself: the
    // next Get opens a new one.
    static void Reset()
    {
        if (Slot()) Slot()->Close();
    }
    static std::string ConnectText()
    {
        const std::string db = Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres";
        if (!Env("SUITE_PG_SOCKET")) return PgConnect(db);
        return dbms::ConnectText({{"DRIVER", "PostgreSQL ANSI"},
                                  {"SERVER", Env("SUITE_PG_SOCKET")},
                                  {"PORT", Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432"},
                                  {"DATABASE", db},
                                  {"UID", Env("SUITE_PG_USER")},
                                  {"PWD", ""},
                                  {"ConnSettings", "SET client_encoding TO 'UTF8'"}});
    }

private:
    static dbms::Connection*& Slot()
    {
        static dbms::Connection* c = nullptr;
        return c;
    }
    static bool Dead(dbms::Connection& c)
    {
        SQLUINTEGER dead = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttr(c.Handle(), SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
               dead == SQL_CD_TRUE;
    }
};

// Runs an attempt again while it fails only because the server is busy for
// a moment: the database is still in use by a session that is ending
// (55006; the server waits for sessions it ended itself only briefly), or
// no connection slot is free (53300). Returns the last failure, nothing
// when an attempt succeeded; a failure of another kind is returned at once.
inline std::optional<dbms::Diag> RetryWhileBusy(const std::function<std::optional<dbms::Diag>()>& attempt,
                                                std::chrono::milliseconds patience = std::chrono::seconds(15))
{
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::optional<dbms::Diag> failed = attempt();
        if (!failed || (failed->state != "55006" && failed->state != "53300") ||
            std::chrono::steady_clock::now() >= until)
            return failed;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Ends the sessions of the test login on a database of the test server
// and waits until the server no longer lists any session on it, for at
// most `patience`; whether none is left. Sessions of other logins are
// waited for, never ended.
inline bool EndOwnPgSessions(const std::string& name,
                             std::chrono::milliseconds patience = std::chrono::milliseconds(500))
{
    const auto until = std::chrono::steady_clock::now() + patience;
    try {
        dbms::Connection& admin = PgAdmin::Get();
        const std::string left = "SELECT count(*) FROM pg_stat_activity WHERE datname = ? AND pid <> pg_backend_pid()";
        if (dbms::QueryValue(admin.Handle(), left, {name}).value_or("0") == "0") return true;
        dbms::Stmt(admin.Handle())
            .TryExec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ? AND "
                     "usename = current_user AND pid <> pg_backend_pid()",
                     {name});
        auto pause = std::chrono::milliseconds(1);
        for (;;) {
            if (dbms::QueryValue(admin.Handle(), left, {name}).value_or("0") == "0") return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(20));
        }
    } catch (const dbms::Error&) {
        PgAdmin::Reset();
        return false;
    }
}

// Drops a database of the test server, ending its sessions; nothing when
// it is gone, else why it is not. The test login may end only its own
// sessions: one of another login (a login the test made) that is still
// ending refuses the drop (42501) until it has gone, and counts as busy;
// a session that never ends is reported once the patience is spent.
inline std::optional<dbms::Diag> DropPgDatabase(const std::string& name)
{
    // The server waits in steps of a tenth of a second for any session
    // still listed when a drop starts, one whose client has just closed it
    // among them: the test login's sessions are ended and waited for here,
    // which takes a few milliseconds.
    EndOwnPgSessions(name);
    return RetryWhileBusy([&name]() -> std::optional<dbms::Diag> {
        try {
            dbms::Stmt st(PgAdmin::Get().Handle());
            SQLRETURN rc = st.TryExec("DROP DATABASE IF EXISTS " +
                                      dbms::Dialect::Get(dbms::Engine::PostgreSQL).QuoteIdent(name) + " WITH (FORCE)");
            if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return std::nullopt;
            dbms::Diag why = st.LastDiag();
            // The refusal names a session that is still there, if only
            // while its process ends (it may already be gone from
            // pg_stat_activity): busy, within the patience.
            if (why.state == "42501") why.state = "55006";
            // A lost connection: a new one, within the patience.
            if (why.state.compare(0, 2, "08") == 0) {
                PgAdmin::Reset();
                why.state = "55006";
            }
            return why;
        } catch (const dbms::Error& e) {
            PgAdmin::Reset();
            return e.diag;
        }
    });
}

// Whether this process made a database on the test server (the check for
// leftovers at the end of the program asks the server only then).
inline bool& MadePgDatabase()
{
    static bool made = false;
    return made;
}

// A database that many tests start from, made once and copied for each test:
// `build` fills a new empty database (given its connect text) and closes
// every connection it opened; it returns false when it failed. `stamp` names
// what decides the content (BuildStamp), so that a rebuilt library gets a
// new copy; empty, no copy is kept and each test builds its own.
struct Template {
    std::string kind;    // lower-case letters and digits
    std::string stamp;
    std::function<bool(const std::string& connect)> build;
};

// The file of the shared object that defines what is at `p`. A program
// that uses a library's variable gets its own copy of it at start-up (a
// copy relocation), and that copy's address lies in the program: then the
// library that defines the name is looked for among the loaded ones, so
// that every program using the library finds the same file. Empty when
// none is found.
inline std::string DefiningObject(const void* p)
{
    Dl_info info;
    if (!p || !dladdr(p, &info) || !info.dli_fname) return std::string();
    struct Main {
        uintptr_t from = 0, to = 0;
        std::vector<std::string> libraries;
    } main;
    dl_iterate_phdr(
        [](struct dl_phdr_info* o, size_t, void* data) {
            Main& m = *static_cast<Main*>(data);
            if (m.to == 0) {   // the program comes first
                for (int i = 0; i < o->dlpi_phnum; ++i)
                    if (o->dlpi_phdr[i].p_type == PT_LOAD) {
                        uintptr_t a = o->dlpi_addr + o->dlpi_phdr[i].p_vaddr;
                        if (m.from == 0 || a < m.from) m.from = a;
                        if (a + o->dlpi_phdr[i].p_memsz > m.to) m.to = a + o->dlpi_phdr[i].p_memsz;
                    }
            } else if (o->dlpi_name && *o->dlpi_name) {
                m.libraries.push_back(o->dlpi_name);
            }
            return 0;
        },
        &main);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    if (at < main.from || at >= main.to || !info.dli_sname) return info.dli_fname;
    for (const std::string& lib : main.libraries) {
        void* handle = dlopen(lib.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle) continue;
        void* there = dlsym(handle, info.dli_sname);
        dlclose(handle);
        Dl_info owner;
        if (there && there != p && dladdr(there, &owner) && owner.dli_fname) {
            const uintptr_t t = reinterpret_cast<uintptr_t>(there);
            if (t < main.from || t >= main.to) return owner.dli_fname;
        }
    }
    return info.dli_fname;
}

// A stamp of the shared objects that hold the given addresses (the code and
// data a template's build runs): their size and modification time. Empty
// when one is not found.
inline std::string BuildStamp(std::initializer_list<const void*> where)
{
    uint64_t h = 1469598103934665603ull;   // FNV-1a
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i, v >>= 8) h = (h ^ (v & 0xff)) * 1099511628211ull;
    };
    for (const void* p : where) {
        const std::string file = DefiningObject(p);
        struct stat st;
        if (file.empty() || stat(file.c_str(), &st) != 0) return std::string();
        mix((uint64_t)st.st_size);
        mix((uint64_t)st.st_mtim.tv_sec * 1000000000ull + (uint64_t)st.st_mtim.tv_nsec);
        mix((uint64_t)st.st_ino);
    }
    char text[17];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}

// The address of a function, for BuildStamp.
template <class F>
const void* CodeAddress(F* f)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(f));
}

// One empty database, or a copy of a template; Connect() gives the connect
// text of a new client. Every test has a database of its own either way.
class TestDatabase {
public:
    explicit TestDatabase(dbms::Engine engine) : m_engine(engine) { Create(nullptr); }
    TestDatabase(dbms::Engine engine, const Template& from) : m_engine(engine) { Create(&from); }
    ~TestDatabase()
    {
        if (m_engine == dbms::Engine::SQLite) {
            std::error_code ec;
            std::filesystem::remove_all(m_dir, ec);
        } else if (std::optional<dbms::Diag> failed = DropPgDatabase(m_name)) {
            // Left on the server: the test says so.
            ADD_FAILURE() << "test database " << m_name << " was not dropped: " << failed->state << " "
                          << dbms::ToUtf8(failed->message);
        }
    }
    // Connect texts are code page 932, as every text inside the suite; the
    // file's name (Name()) is the file system's UTF-8.
    std::string Connect() const
    {
        return m_engine == dbms::Engine::SQLite ? dbms::SQLiteConnect(dbms::FromUtf8(m_name)) : PgConnect(m_name);
    }
    const std::string& Name() const { return m_name; }
    dbms::Engine Engine() const { return m_engine; }
    // Whether the database is a copy of the template (otherwise it is empty).
    bool FromTemplate() const { return m_copied; }
    // Removes the kept copy of a template (the next test builds it again).
    static void RemoveTemplate(dbms::Engine engine, const Template& t)
    {
        if (engine == dbms::Engine::SQLite) {
            std::error_code ec;
            std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "dbtemplates";
            std::filesystem::remove(dir / (TemplateName(t) + ".db"), ec);
            std::filesystem::remove(dir / (t.kind + ".lock"), ec);
            return;
        }
        try {
            dbms::Connection& admin = PgAdmin::Get();
            dbms::Stmt(admin.Handle()).TryExec("ALTER DATABASE \"" + TemplateName(t) + "\" WITH IS_TEMPLATE false");
            dbms::Stmt(admin.Handle()).TryExec("DROP DATABASE IF EXISTS \"" + TemplateName(t) + "\"");
        } catch (const dbms::Error&) {
        }
    }

private:
    void Create(const Template* from)
    {
        // SUITE_TEST_NO_TEMPLATES=1: every database made from nothing as
        // the engine layer makes one, and every test builds its own tables.
        const bool plain = Env("SUITE_TEST_NO_TEMPLATES") != nullptr;
        if (from && (from->stamp.empty() || plain)) from = nullptr;
        if (m_engine == dbms::Engine::SQLite) {
            m_dir = std::filesystem::temp_directory_path() / UniqueName("nxdb");
            std::filesystem::create_directories(m_dir);
            m_name = (m_dir / "HolloMst.db").string();
            std::string file;
            if (from && !(file = SQLiteTemplate(*from)).empty()) {
                std::error_code ec;
                m_copied = std::filesystem::copy_file(file, m_name, ec);
            }
        } else {
            m_name = UniqueName("nxtest");
            MadePgDatabase() = true;
            dbms::Connection& admin = PgAdmin::Get();
            std::string name;
            if (from && !(name = PgTemplate(admin, *from)).empty()) m_copied = PgCopy(admin, name, m_name);
            if (!m_copied && (plain || !PgCopy(admin, "template0", m_name)))
                dbms::Dialect::Get(m_engine).CreateDatabase(admin.Handle(), m_name);
        }
    }

    // A new database as a copy of the files of another: with a template
    // this small, much faster than the block-by-block copy the server makes
    // by default, above all with other tests copying at the same time
    // (servers before version 15 know no choice and fail here).
    static bool PgCopy(dbms::Connection& admin, const std::string& from, const std::string& name)
    {
        return SQL_SUCCEEDED(dbms::Stmt(admin.Handle())
                                 .TryExec("CREATE DATABASE \"" + name + "\" ENCODING 'UTF8' TEMPLATE \"" + from +
                                          "\" STRATEGY FILE_COPY"));
    }

    static std::string TemplateName(const Template& t) { return "nxtpl_" + t.kind + "_" + t.stamp; }

    // The template file in the test programs' folder, made by the first test
    // that needs it while the others wait; empty when it cannot be made.
    static std::string SQLiteTemplate(const Template& t)
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path() / "dbtemplates";
        if (ec) return std::string();
        fs::path file = dir / (TemplateName(t) + ".db");
        if (fs::exists(file, ec)) return file.string();
        fs::create_directories(dir, ec);
        int lock = open((dir / (t.kind + ".lock")).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0) return std::string();
        flock(lock, LOCK_EX);
        if (!fs::exists(file, ec)) {
            fs::path part = dir / (TemplateName(t) + "." + std::to_string(getpid()) + ".part");
            fs::remove(part, ec);
            bool built = t.build(dbms::SQLiteConnect(dbms::FromUtf8(part.string())));
            if (built) {
                fs::rename(part, file, ec);
                // Templates of earlier builds go.
                for (const auto& e : fs::directory_iterator(dir, ec)) {
                    std::string n = e.path().filename().string();
                    if (n.rfind("nxtpl_" + t.kind + "_", 0) == 0 && e.path() != file) fs::remove(e.path(), ec);
                }
            } else {
                fs::remove(part, ec);
            }
        }
        close(lock);
        return fs::exists(file, ec) ? file.string() : std::string();
    }

    // The template database on the server, made under an advisory lock by
    // the first test that needs it: built under another name and renamed
    // when whole, then closed to connections (a copy needs a template no
    // one is connected to). Empty when it cannot be made.
    static std::string PgTemplate(dbms::Connection& admin, const Template& t)
    {
        const std::string name = TemplateName(t), part = name + "_part";
        auto exists = [&] {
            return dbms::QueryValue(admin.Handle(), "SELECT 1 FROM pg_database WHERE datname = ?", {name}).has_value();
        };
        if (exists()) return name;
        auto run = [&](const std::string& sql) { return SQL_SUCCEEDED(dbms::Stmt(admin.Handle()).TryExec(sql)); };
        const std::string key = std::to_string(std::hash<std::string>()("nxtpl_" + t.kind) & 0x7fffffff);
        if (!run("SELECT pg_advisory_lock(" + key + ")")) return std::string();
        // The session outlives this call: the lock must not, however it ends.
        struct Unlock {
            std::function<bool(const std::string&)> run;
            std::string key;
            ~Unlock() { run("SELECT pg_advisory_unlock(" + key + ")"); }
        } unlock{run, key};
        bool ok = exists();
        if (!ok) {
            run("DROP DATABASE IF EXISTS \"" + part + "\" WITH (FORCE)");
            ok = (PgCopy(admin, "template0", part) || run("CREATE DATABASE \"" + part + "\" ENCODING 'UTF8' TEMPLATE template0")) &&
                 t.build(PgConnect(part)) && run("ALTER DATABASE \"" + part + "\" RENAME TO \"" + name + "\"");
            if (ok) {
                run("ALTER DATABASE \"" + name + "\" WITH IS_TEMPLATE true ALLOW_CONNECTIONS false");
                // Templates of earlier builds go.
                std::vector<std::string> stale;
                try {
                    dbms::Stmt list(admin.Handle());
                    list.Query("SELECT datname FROM pg_database WHERE datname LIKE ? AND datname <> ?",
                               {"nxtpl\\_" + t.kind + "\\_%", name});
                    while (list.Fetch()) stale.push_back(list.Text(1));
                } catch (const dbms::Error&) {
                }
                for (const auto& s : stale)
                    if (run("ALTER DATABASE \"" + s + "\" WITH IS_TEMPLATE false")) run("DROP DATABASE IF EXISTS \"" + s + "\"");
            } else {
                run("DROP DATABASE IF EXISTS \"" + part + "\" WITH (FORCE)");
            }
        }
        return ok ? name : std::string();
    }

    dbms::Engine m_engine;
    std::filesystem::path m_dir;
    std::string m_name;
    bool m_copied = false;
};

// At the end of a program that made databases on the test server, none of
// them may be left there (a drop that failed, a database never dropped).
class LeftoverDatabaseCheck : public testing::Environment {
public:
    void TearDown() override
    {
        if (!MadePgDatabase() || !PgAvailable()) return;
        std::vector<std::string> left;
        try {
            dbms::Stmt list(PgAdmin::Get().Handle());
            list.Query("SELECT datname FROM pg_database WHERE datname LIKE ? ORDER BY datname",
                       {"nxtest\\_" + std::to_string(getpid()) + "\\_%\\_" + std::to_string(NameSalt())});
            while (list.Fetch()) left.push_back(list.Text(1));
        } catch (const dbms::Error& e) {
            ADD_FAILURE() << "the test server could not be asked for leftover databases: " << dbms::ToUtf8(e.what());
            PgAdmin::Reset();
            return;
        }
        PgAdmin::Reset();
        for (const auto& name : left) ADD_FAILURE() << "test database " << name << " is left on the server";
    }
};
inline testing::Environment* const g_leftoverDatabaseCheck = testing::AddGlobalTestEnvironment(new LeftoverDatabaseCheck);

// The engine's own command-line client (psql or sqlite3) run on a test
// database: what is stored, seen from outside the suite. Rows come back
// as UTF-8 lines with "|" between the columns.
inline std::vector<std::string> ClientQuery(const TestDatabase& db, const std::string& sql)
{
    if (db.Engine() == dbms::Engine::SQLite) return RunProgram({"/usr/bin/sqlite3", db.Name(), sql});
    return RunProgram({PsqlProgram(), "-X", "-q", "-A", "-t", "-h", Env("SUITE_PG_HOST"), "-p",
                       Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "5432", "-U", Env("SUITE_PG_USER"), "-d",
                       db.Name(), "-c", sql},
                      {std::string("PGPASSWORD=") + (Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "")});
}

#define SKIP_WITHOUT_ENGINE(engine)                                                        \
    do {                                                                                   \
        if ((engine) == dbms::Engine::PostgreSQL && !dbms_testing::PgAvailable())          \
            GTEST_SKIP() << "SUITE_PG_HOST is not set";                                    \
    } while (0)

}  // namespace dbms_testing
