// Clients of one photo database for the record tests: each with its own
// connection sequence on a data source of its own odbc.ini, and a data
// folder registered under the key "Pic". The library keeps one connection
// per process, so the fixture switches the process-wide members between
// the clients it holds.
#pragma once
#include "ClientUser.h"
#include "DBSystem.h"
#include "RegLayout.h"
#include "pbtest.h"
#include "win/pathmap.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <vector>

class RecordsTest : public PhotoDbTest {
protected:
    struct Client {
        CDBSystem* sys = nullptr;
        CDatabase* pdb = nullptr;
        CString id, name;
        int conPerm = 0, picPerm = 0;
    };

    void SetUp() override
    {
        PhotoDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxrec");
        std::filesystem::create_directories(m_home / "data");
        setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
        m_dsn = dbms_testing::UniqueName("OstrelRec");
        std::vector<std::string> attrs;
        std::string driver;
        if (GetParam() == dbms::Engine::PostgreSQL) {
            driver = "PostgreSQL ANSI";
            attrs = {std::string("Servername=") + dbms_testing::Env("SUITE_PG_HOST"),
                     std::string("Port=") + (dbms_testing::Env("SUITE_PG_PORT") ? dbms_testing::Env("SUITE_PG_PORT") : "5432"),
                     "Database=" + m_test->Name(), "ConnSettings=SET client_encoding TO 'UTF8'"};
            CClientUserDlg::s_strUser = dbms_testing::Env("SUITE_PG_USER");
            CClientUserDlg::s_strPasswd = dbms_testing::Env("SUITE_PG_PASSWORD");
        } else {
            driver = "SQLite3";
            attrs = {"Database=" + m_test->Name(), "Timeout=30000"};
        }
        ASSERT_TRUE(dbms::AddDataSource(m_dsn, driver, attrs));
        CString dsn = m_dsn.c_str();
        ASSERT_EQ(RegSetCurDsn(dsn), 0);
        m_data = win::ToWindowsPath((m_home / "data").string()).c_str();
        ASSERT_EQ(RegSetDataFolder(dsn, m_data), 0);
    }
    void TearDown() override
    {
        for (auto& c : m_clients) Drop(c);
        m_clients.clear();
        CDBSystem::m_pdb = nullptr;
        if (!m_dsn.empty()) {
            CString dsn = m_dsn.c_str();
            RegSetDataFolder(dsn, NULL);
        }
        PhotoDbTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    Client& Connect()
    {
        CDBSystem::m_pdb = nullptr;
        CDBSystem::m_connect_id.Empty();
        m_clients.push_back(Client());
        Client& c = m_clients.back();
        c.sys = new CDBSystem(m_dsn.c_str(), nullptr, 1);
        c.pdb = CDBSystem::m_pdb;
        c.id = CDBSystem::m_connect_id;
        c.name = CDBSystem::m_connect_name;
        c.conPerm = CDBSystem::m_con_perm;
        c.picPerm = CDBSystem::m_pic_perm;
        return c;
    }
    void Use(Client& c)
    {
        CDBSystem::m_pdb = c.pdb;
        CDBSystem::m_connect_id = c.id;
        CDBSystem::m_connect_name = c.name;
        CDBSystem::m_con_perm = c.conPerm;
        CDBSystem::m_pic_perm = c.picPerm;
    }
    // Ends a client's session. The server lists an ended session until its
    // process has gone, which on a busy machine takes seconds: the fixture
    // waits until the session is no longer listed, and says so when it stays.
    void Drop(Client& c)
    {
        if (!c.sys) return;
        Use(c);
        delete c.sys;
        c.sys = nullptr;
        for (int i = 0; i < 600; ++i) {
            CStringArray ids;
            EnumAppSessions(&db, ids);
            bool listed = false;
            for (int k = 0; k < ids.GetSize(); ++k) listed = listed || ids[k] == c.id;
            if (!listed) return;
            usleep(50000);
        }
        ADD_FAILURE() << "the session of an ended client is still listed after 30 s";
    }

    // A picture row with its classification ("" leaves a column NULL) and
    // further columns and values (each list starting with ", ").
    void InsertPicture(long id, long con, long box, const std::vector<const char*>& cls, const CString& columns = "",
                       const CString& values = "")
    {
        static const char* const kClass[] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};
        CString names = columns, data = values;
        for (size_t i = 0; i < cls.size() && i < 6; ++i) {
            if (!*cls[i]) continue;
            names += CString(", [") + kClass[i] + "]";
            data += CString(", '") + cls[i] + "'";
        }
        CString sql;
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO%s) VALUES (%ld, %ld, %ld%s)", (LPCTSTR)names, id,
                   con, box, (LPCTSTR)data);
        Exec(sql);
    }

    // A file of the data folder, and its stored path.
    std::filesystem::path DataFile(const std::string& relative, const std::string& text = "x")
    {
        std::filesystem::path p = m_home / "data" / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p;
    }
    static std::string Stored(const std::string& relative)
    {
        std::string s = "%Pic%" + relative;
        for (char& ch : s)
            if (ch == '/') ch = '\\';
        return s;
    }

    std::filesystem::path m_home;
    std::string m_dsn;
    CString m_data;
    std::list<Client> m_clients;
};
