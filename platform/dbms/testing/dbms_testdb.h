// Test databases on both engines: a SQLite file in a fresh folder, or a
// database of its own on the PostgreSQL server named by SUITE_PG_* (skipped
// when unset). Names are unique per process so that test runs may overlap.
#pragma once
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "run_program.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include "psql_program.h"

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

inline std::string UniqueName(const char* stem)
{
    // The process id and a counter, and a random part drawn per process: a
    // later process given the same id (a long parallel run reuses them)
    // meets no name an earlier one left behind.
    static int counter = 0;
    static const unsigned salt = std::random_device{}() % 1000000;
    return std::string(stem) + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(salt);
}

// One empty database; Connect() gives the connect text of a new client.
class TestDatabase {
public:
    explicit TestDatabase(dbms::Engine engine) : m_engine(engine)
    {
        if (engine == dbms::Engine::SQLite) {
            m_dir = std::filesystem::temp_directory_path() / UniqueName("nxdb");
            std::filesystem::create_directories(m_dir);
            m_name = (m_dir / "HolloMst.db").string();
        } else {
            m_name = UniqueName("nxtest");
            dbms::Connection admin;
            admin.Open(PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
            dbms::Dialect::Get(engine).CreateDatabase(admin.Handle(), m_name);
        }
    }
    ~TestDatabase()
    {
        try {
            if (m_engine == dbms::Engine::SQLite) {
                std::error_code ec;
                std::filesystem::remove_all(m_dir, ec);
            } else {
                dbms::Connection admin;
                admin.Open(PgConnect(Env("SUITE_PG_DB") ? Env("SUITE_PG_DB") : "postgres"));
                dbms::Dialect::Get(m_engine).DropDatabase(admin.Handle(), m_name);
            }
        } catch (...) {
        }
    }
    std::string Connect() const
    {
        return m_engine == dbms::Engine::SQLite ? dbms::SQLiteConnect(m_name) : PgConnect(m_name);
    }
    const std::string& Name() const { return m_name; }
    dbms::Engine Engine() const { return m_engine; }

private:
    dbms::Engine m_engine;
    std::filesystem::path m_dir;
    std::string m_name;
};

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

inline std::string EngineName(const testing::TestParamInfo<dbms::Engine>& info)
{
    return info.param == dbms::Engine::SQLite ? "SQLite" : "PostgreSQL";
}

#define SKIP_WITHOUT_ENGINE(engine)                                                        \
    do {                                                                                   \
        if ((engine) == dbms::Engine::PostgreSQL && !dbms_testing::PgAvailable())          \
            GTEST_SKIP() << "SUITE_PG_HOST is not set";                                    \
    } while (0)

// The same test bodies run on SQLite in the unit executables and on
// PostgreSQL in their "pg" twins (built with NX_TEST_PG).
#ifdef NX_TEST_PG
#define NX_TEST_ENGINE dbms::Engine::PostgreSQL
#else
#define NX_TEST_ENGINE dbms::Engine::SQLite
#endif
#define INSTANTIATE_ON_BOTH_ENGINES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite, testing::Values(NX_TEST_ENGINE), dbms_testing::EngineName)

}  // namespace dbms_testing
