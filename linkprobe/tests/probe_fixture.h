// A server for the connection checks: a database of its own on the
// PostgreSQL server named by SUITE_PG_*, its data folder shared by this
// computer, and the login settings pointing at both.
#pragma once
#include <sys/stat.h>
#include "AdminLogin.h"
#include "dbms_testdb.h"
#include "net/net.h"

#include <filesystem>
#include <fstream>

class ProbeServer {
public:
    void SetUp()
    {
        db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
        home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxprobe");
        std::filesystem::create_directories(home / "photo");
        setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
        setenv("NX_SYSTEM_CONFIG_DIR", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        std::ofstream(home / "loginadmin.ini")
            << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER")
            << "\npassword=" << (dbms_testing::Env("SUITE_PG_PASSWORD") ? dbms_testing::Env("SUITE_PG_PASSWORD") : "")
            << "\n[server]\ndriver=PostgreSQL ANSI\nport=" << dbms_testing::Env("SUITE_PG_PORT")
            << "\ndatabase=" << db->Name() << "\n[test]\nlogin=" << testLogin << "\n";
        chmod((home / "loginadmin.ini").c_str(), 0600);  // a password: private
        net::AddShare("PHOTO", (home / "photo").string());
        CDatabase c;
        c.OpenEx(db->Connect().c_str(), CDatabase::noOdbcDialog);
        CreateServerTables(&c, (net::ComputerName() + "\\PHOTO").c_str(), 1);
    }
    void TearDown()
    {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    std::unique_ptr<dbms_testing::TestDatabase> db;
    std::filesystem::path home;
    // Roles are shared by every database of the server: one of its own.
    std::string testLogin = dbms_testing::UniqueName("Hollo#90ODBCTestUser");
};
