// The server utility's test settings: a settings folder of each test's own
// and the server database of its own computer name.
#pragma once
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <XRegKey.h>
#include <win/registry.h>

#include <filesystem>
#include <fstream>

#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServerBackup.h"
#include "ServerCreate.h"
#include "ServerUsers.h"
#include "StartChecks.h"
#include "dblink.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "pg_client.h"
#include "net/net.h"

namespace fs = std::filesystem;
using dbms_testing::Env;

inline std::vector<std::string> PsqlOn(const std::string& db, const std::string& sql)
{
    return hostadmin_testing::PgQuery(db, sql);
}

inline bool CanLogIn(const std::string& db, const std::string& user, const std::string& password)
{
    return hostadmin_testing::PgQuery(db, "SELECT 42", user, password) == std::vector<std::string>{"42"};
}

inline std::vector<std::string> Boxes(const AfxTestHook& hook)
{
    std::vector<std::string> out;
    for (const auto& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) out.push_back(r.text);
    return out;
}

// A settings folder of this test's own: the server, a computer name of its
// own (so its database meets no other test's), the maintenance password in
// the owner-only store and the administrator login.
class HostAdminTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / dbms_testing::UniqueName("nxhostui");
        fs::create_directories(m_dir / "config");
        setenv("NX_SYSTEM_CONFIG_DIR", m_dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        setenv("ODBCINI", (m_dir / "odbc.ini").c_str(), 1);
        // The system store follows the settings folder of this test.
        win::ResetRegistryStore();
        m_computer = dbms_testing::UniqueName("NXUI");
        m_adminName = dbms_testing::UniqueName("OstrelAdmin");
        m_agentDb = dbms_testing::UniqueName("nxuiagent");
        std::ofstream ini(m_dir / "hostadmin.ini");
        ini << "[server]\nhost=" << (Env("SUITE_PG_HOST") ? Env("SUITE_PG_HOST") : "127.0.0.1")
            << "\nport=" << (Env("SUITE_PG_PORT") ? Env("SUITE_PG_PORT") : "1") << "\ncomputer=" << m_computer
            << "\nsa=" << (Env("SUITE_PG_USER") ? Env("SUITE_PG_USER") : "sa") << "\nmaintenance=postgres\nadmindb=" << m_agentDb << "\n";
        if (Env("SUITE_PG_BINDIR")) ini << "bindir=" << Env("SUITE_PG_BINDIR") << "\n";
        ini.close();
        m_entryName = dbms_testing::UniqueName("OstrelEntry");
        m_groupName = dbms_testing::UniqueName("OstrelClients");
        std::ofstream(m_dir / "loginadmin.ini") << "[admin]\nuser=" << m_adminName << "\npassword=Adm_pw1\n[entry]\nuser="
                                                << m_entryName << "\ngroup=" << m_groupName << "\n";
        chmod((m_dir / "loginadmin.ini").c_str(), 0600);  // a password: private
        m_database = (LPCTSTR)ServerDatabaseName(m_computer.c_str());
        m_data = m_dir / "Picture";
        fs::create_directories(m_data / "documents");
    }
    void TearDown() override
    {
        if (m_created) {
            // Everything the test made on the server goes; a database the
            // server keeps is a failure of the test.
            for (const auto* db : {&m_database, &m_agentDb})
                if (auto failed = dbms_testing::DropPgDatabase(*db))
                    ADD_FAILURE() << "database " << *db << " was not dropped: " << dbms::ToUtf8(failed->message);
            std::vector<std::string> drops;
            for (const auto& role : m_roles) drops.push_back("DROP ROLE IF EXISTS \"" + role + "\"");
            for (const auto* role : {&m_adminName, &m_entryName, &m_groupName})
                drops.push_back("DROP ROLE IF EXISTS \"" + *role + "\"");
            // On the fixtures' kept session of the test login.
            try {
                for (const auto& sql : drops) dbms::Stmt(dbms_testing::PgAdmin::Get().Handle()).TryExec(sql);
            } catch (const dbms::Error&) {
                dbms_testing::PgAdmin::Reset();
            }
        }
        win::ResetRegistryStore();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The server database of this computer, made as the creation makes it,
    // and the server key as the creation leaves it.
    void CreateDatabase()
    {
        if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
        ASSERT_TRUE(SetSaPassword(Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""));
        ServerLogin sa{"postgres", Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
        CreateRequest request;
        request.database = m_computer.c_str();
        request.shareName = "NxData";
        request.adminLogin = m_adminName.c_str();
        request.adminPassword = "Adm_pw1";
        request.workDir = m_dir.string();
        CString message;
        m_created = true;
        // The agent's database is there already, copied from the server's
        // empty template by its files: much cheaper than the block-by-block
        // copy the server makes by default. The creation adds its tables.
        // (A server before version 15 refuses the choice; the creation then
        // makes the database itself.)
        dbms::Stmt(dbms_testing::PgAdmin::Get().Handle())
            .TryExec("CREATE DATABASE \"" + m_agentDb + "\" ENCODING 'UTF8' TEMPLATE template0 STRATEGY FILE_COPY");
        ASSERT_EQ(CreateServerDatabase(sa, request, [](const char*) { return false; }, message), 1)
            << (LPCTSTR)message;
        using hostadmin::SetServerValue;
        SetServerValue("DBRESULT", "TRUE");
        SetServerValue("dbpath", m_computer.c_str());
        SetServerValue("share", "NxData");
        SetServerValue("picpath", m_data.c_str());
    }
    std::vector<std::string> Psql(const std::string& sql) { return PsqlOn(m_database, sql); }

    fs::path m_dir, m_data;
    std::string m_computer, m_adminName, m_database, m_agentDb, m_entryName, m_groupName;
    std::vector<std::string> m_roles;
    bool m_created = false;
};

