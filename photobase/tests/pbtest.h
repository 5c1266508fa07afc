// A photo database with every local table on the engine under test.
#pragma once
#include "DBSchema.h"
#include "Recset.h"
#include "dbms_testdb.h"
#include "phototables.h"

#include <spawn.h>
#include <sys/wait.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace pbtest {

// A second client started with these arguments (the program first); its id,
// or -1.
inline pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Its exit code once it ended; -1 when it was killed.
inline int Wait(pid_t pid)
{
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pbtest

class PhotoDbTest : public testing::TestWithParam<dbms::Engine> {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_ENGINE(GetParam());
        m_test = std::make_unique<dbms_testing::TestDatabase>(GetParam(), PhotoTablesTemplate());
        OpenClient(db, ClientApp());
        if (!m_test->FromTemplate()) {
            CDBSchema schema;
            ASSERT_EQ(schema.CreateTables(&db), 1);
        }
    }
    void TearDown() override
    {
        if (db.IsOpen()) db.Close();
        m_test.reset();
    }
    // The program name `db` connects as (none: the database classes' own).
    virtual const char* ClientApp() const { return nullptr; }
    void OpenClient(CDatabase& c, const char* app = nullptr)
    {
        std::string connect = m_test->Connect();
        if (app) connect += std::string(";APP=") + app;
        ASSERT_TRUE(c.OpenEx(connect.c_str(), CDatabase::noOdbcDialog));
    }
    std::string Raw(const char* sql)
    {
        return dbms::QueryValue(db.m_hdbc, (LPCTSTR)db.TranslateSQL(sql)).value_or("<null>");
    }
    void Exec(const char* sql) { db.ExecuteSQL(sql); }

    std::unique_ptr<dbms_testing::TestDatabase> m_test;
    CDatabase db;
};
