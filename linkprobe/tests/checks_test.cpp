#include <sys/stat.h>
#include <afxtesthook.h>
#include "ClientUser.h"
#include "LinkChecks.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "probe_fixture.h"

#include <fstream>
#include <functional>

// The lines of a data source's section of the user's odbc.ini, read as
// the file holds them.
std::vector<std::string> OdbcIniSection(const std::filesystem::path& file, const std::string& name)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        if (inside && !line.empty()) lines.push_back(line);
    }
    return lines;
}

// The "LastUser" entry of a section, "<none>" without one.
std::string LastUser(const std::vector<std::string>& section)
{
    for (const std::string& line : section) {
        std::string key = line.substr(0, line.find('='));
        while (!key.empty() && key.back() == ' ') key.pop_back();
        if (key == "LastUser") {
            std::string value = line.substr(line.find('=') + 1);
            return value.substr(value.find_first_not_of(' ') == std::string::npos ? value.size()
                                                                                  : value.find_first_not_of(' '));
        }
    }
    return "<none>";
}

class ChecksTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
        server.SetUp();
    }
    void TearDown() override
    {
        if (server.db) server.TearDown();
    }
    ProbeServer server;
    CLinkChecks checks;
};

TEST_F(ChecksTest, AllChecksPassAgainstTheLocalServer)
{
    std::vector<int> steps;
    checks.m_progress = [&](int v) { steps.push_back(v); };
    CString text;
    // This computer itself is reached over its loopback address.
    EXPECT_EQ(checks.Ping("localhost", "", text), 1) << text;
    EXPECT_EQ(text.Find(LINKPROBE_OK_TEXT "\nRTT: "), 0);
    // The reply's time-to-live: this computer's own stack answered.
    std::ifstream ttlFile("/proc/sys/net/ipv4/ip_default_ttl");
    int ttl = 0;
    ttlFile >> ttl;
    EXPECT_EQ(text.Right(text.GetLength() - text.Find("\nTTL: ")), CString("\nTTL: ") + std::to_string(ttl).c_str());
    EXPECT_EQ(checks.Odbc("localhost", text), 1) << text;
    EXPECT_STREQ(text, LINKPROBE_OK_TEXT);
    EXPECT_EQ(steps.back(), 100);
    EXPECT_EQ(checks.Sql("localhost", text), 1) << text;
    EXPECT_STREQ(text, LINKPROBE_OK_TEXT);
    CString computer, share;
    EXPECT_EQ(checks.Share("localhost", text, computer, share), 1) << text;
    EXPECT_STREQ(text, LINKPROBE_OK_TEXT);
    EXPECT_STREQ(computer, net::ComputerName().c_str());
    EXPECT_STREQ(share, "PHOTO");
    EXPECT_TRUE(std::filesystem::is_empty(server.home / "photo"));   // the test file is gone
    EXPECT_FALSE(net::IsConnected("\\\\" + net::ComputerName() + "\\PHOTO"));   // and the connection
    // Nothing is left behind: the test data source and the test login.
    EXPECT_EQ(dbms::DataSourceAttribute("TestConect", "Driver"), "");
    CDatabase c;
    c.OpenEx(server.db->Connect().c_str(), CDatabase::noOdbcDialog);
    EXPECT_FALSE(c.GetDialect().LoginExists(c.m_hdbc, server.testLogin));
}

TEST_F(ChecksTest, FailuresSayWhy)
{
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CString text;
    // A computer without the database server: the database error in a
    // stop box, the outcome in the text.
    EXPECT_EQ(checks.Odbc("no-such-host.invalid", text), 0);
    EXPECT_NE(text.Find("ODBC接続ができませんでした。"), -1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->icon, (UINT)MB_ICONSTOP);
    EXPECT_EQ(hook.Last()->text.rfind("エラーのためデータベースに接続できませんでした。\n\n[理由]\n", 0), 0u)
        << hook.Last()->text;
    EXPECT_EQ(dbms::DataSourceAttribute("TestConect", "Driver"), "");
    EXPECT_EQ(checks.Ping("no-such-host.invalid", "", text), 0);
    EXPECT_STREQ(text, "HOSTの情報が取得できませんでした。");
    // The address field shows the loopback address: no network, whichever
    // computer it was looked up for.
    for (const char* computer : {"OTHERPC", "localhost"}) {
        EXPECT_EQ(checks.Ping(computer, "127.0.0.1", text), 0);
        EXPECT_STREQ(text, "ネットワークに接続されていない可能性があります。\nネットワークケーブルの接続状態などを確認してください。");
    }
    // The data folder of the server is not shared.
    net::DelShare("PHOTO");
    CString computer, share;
    EXPECT_EQ(checks.Share("localhost", text, computer, share), 0);
    EXPECT_STREQ(text, "エラーNo. 67\nネットワーク名が見つかりません。");
}

// A connection that cannot be opened, or a failing lookup of the data
// folder, is no outcome of the check: it leaves the check as the driver's
// error, for the window's error box.
TEST_F(ChecksTest, ConnectionAndLookupFailuresLeaveTheCheck)
{
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<int(CString&)> check;
    } cases[] = {
        {"lookup", [&] {
             CDatabase c;
             c.OpenEx(server.db->Connect().c_str(), CDatabase::noOdbcDialog);
             c.ExecuteSQL("DROP TABLE dbpath");
         },
         [&](CString& text) {
             CString computer, share;
             return checks.Share("localhost", text, computer, share);
         }},
        {"connection of the SQL check", [&] {
             std::ofstream(server.home / "loginadmin.ini")
                 << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER") << "\npassword=wrong\n[server]\nport="
                 << dbms_testing::Env("SUITE_PG_PORT") << "\ndatabase=" << server.db->Name() << "\n";
             chmod((server.home / "loginadmin.ini").c_str(), 0600);  // a password: private
         },
         [&](CString& text) { return checks.Sql("localhost", text); }},
        {"connection of the share check", [] {},
         [&](CString& text) {
             CString computer, share;
             return checks.Share("localhost", text, computer, share);
         }},
    };
    for (const auto& c : cases) {
        c.prepare();
        CString text;
        CString error;
        try {
            c.check(text);
        } catch (CDBException* e) {
            error = e->m_strError;
            e->Delete();
        }
        EXPECT_FALSE(error.IsEmpty()) << c.what << ": " << text;
        EXPECT_TRUE(OdbcIniSection(server.home / "odbc.ini", "TestConect").empty())
            << c.what << ": the test data source was left behind";
    }
}

// A workstation has no administrator password: the checks connect with the
// user's own login as the server connection stored it, else with the entry
// login; the test data source names the user, and nothing is created on the
// server.
TEST_F(ChecksTest, OnAWorkstationTheUsersOwnLoginChecks)
{
    const std::string user = dbms_testing::UniqueName("yamada"), entry = dbms_testing::UniqueName("nxentry"),
                      group = dbms_testing::UniqueName("nxclients");
    const CString userPw = MakeRandomPassword(), entryPw = MakeRandomPassword();
    {
        CDatabase c;
        ASSERT_TRUE(c.OpenEx(server.db->Connect().c_str(), CDatabase::noOdbcDialog));
        c.ExecuteSQL("CREATE TABLE PICTURE (PIC_RECNO int)");
        c.GetDialect().CreateLogin(c.m_hdbc, user, (LPCTSTR)userPw);
        c.GetDialect().GrantUser(c.m_hdbc, user);
        std::ofstream(server.home / "loginadmin.ini")
            << "[admin]\nuser=" << dbms_testing::Env("SUITE_PG_USER") << "\n[entry]\nuser=" << entry
            << "\ngroup=" << group << "\n[server]\ndriver=PostgreSQL ANSI\nport=" << dbms_testing::Env("SUITE_PG_PORT")
            << "\ndatabase=" << server.db->Name() << "\n[test]\nlogin=" << server.testLogin << "\n";
        CString why;
        ASSERT_EQ(InstallServerFunctions(&c, &c, dbms_testing::Env("SUITE_PG_USER"), entryPw, &why), 1) << (LPCTSTR)why;
        // A registered user, as the registration makes one.
        c.ExecuteSQL(("GRANT \"" + group + "\" TO \"" + user + "\"").c_str());
    }
    CString admin, adminPw;
    ASSERT_FALSE(GetAdminLogin(admin, adminPw));
    CClientUserDlg store;
    CString name = user.c_str(), pw = userPw;
    store.SetUserReg(name);
    store.SetPasswdReg(pw);
    // What the test data source says while it exists.
    std::string lastUser = "<not written>";
    checks.m_progress = [&](int) {
        auto section = OdbcIniSection(server.home / "odbc.ini", "TestConect");
        if (!section.empty()) lastUser = LastUser(section);
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        int result;
        const char* text;
    } cases[] = {
        {"own login", [] {}, 1, LINKPROBE_OK_TEXT},
        {"entry login", [&] {
             store.DeletePasswdReg();
             ASSERT_TRUE(SetEntryPassword(entryPw));
         },
         1, LINKPROBE_OK_TEXT},
        {"no login", [&] { std::filesystem::remove(server.home / "loginadmin.entry"); }, 0,
         "サーバーに接続するログインがこのコンピュータにありません。\n"
         "「サーバー接続情報」でユーザー名とパスワードを登録してください。"},
        // The login typed in the server connection dialog, handed over in
        // the environment, checks whatever this computer stores.
        {"typed login", [&] {
             CString other = "someone_else";
             store.SetUserReg(other);
             setenv("NX_CHECK_USER", user.c_str(), 1);
             setenv("NX_CHECK_PASSWORD", (LPCTSTR)userPw, 1);
             CLinkChecks::TakeHandedLogin();
             EXPECT_EQ(getenv("NX_CHECK_PASSWORD"), nullptr);
         },
         1, LINKPROBE_OK_TEXT},
    };
    for (const auto& c : cases) {
        c.prepare();
        lastUser = "<not written>";
        CString text;
        EXPECT_EQ(checks.Sql("localhost", text), c.result) << c.what << ": " << text;
        EXPECT_STREQ(text, c.text) << c.what;
        if (c.result) EXPECT_EQ(lastUser, user) << c.what;
        EXPECT_EQ(checks.Odbc("localhost", text), c.result) << c.what << ": " << text;
        EXPECT_TRUE(OdbcIniSection(server.home / "odbc.ini", "TestConect").empty()) << c.what;
    }
    CClientUserDlg::s_strUser.Empty();
    CClientUserDlg::s_strPasswd.Empty();
    auto roles = dbms_testing::ClientQuery(*server.db, "SELECT count(*) FROM pg_roles WHERE rolname = '" +
                                                           server.testLogin + "'");
    EXPECT_EQ(roles, std::vector<std::string>{"0"}) << "a test login was made on a workstation";
    dbms::Connection c;
    c.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB") : "postgres"));
    server.TearDown();
    dbms::Stmt st(c.Handle());
    for (const std::string& r : {user, entry, group}) st.TryExec("DROP ROLE IF EXISTS \"" + r + "\"");
}
