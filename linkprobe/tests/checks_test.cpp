#include <afxtesthook.h>
#include "LinkChecks.h"
#include "probe_fixture.h"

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
    EXPECT_EQ(checks.Ping("OTHERPC", "127.0.0.1", text), 0);
    EXPECT_NE(text.Find("ネットワークケーブル"), -1);
    // The data folder of the server is not shared.
    net::DelShare("PHOTO");
    CString computer, share;
    EXPECT_EQ(checks.Share("localhost", text, computer, share), 0);
    EXPECT_NE(text.Find("エラーNo. 53"), -1);
}
