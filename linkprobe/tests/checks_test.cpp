#include <sys/stat.h>
#include <afxtesthook.h>
#include "LinkChecks.h"
#include "probe_fixture.h"

#include <fstream>
#include <functional>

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
    }
}
