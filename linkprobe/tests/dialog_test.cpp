// The connection checker's window, driven through the test hook.
#include <afxtesthook.h>

#include "LinkProbeDlg.h"
#include "probe_fixture.h"
#include "resource.h"

namespace {

class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

}  // namespace

TEST(LinkProbeDialog, StartsWithTheServerAndRunsAllChecks)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    ProbeServer server;
    server.SetUp();
    AfxTestHook hook;
    std::string computer, ping, odbc, sql, share;
    hook.AnswerDialog(IDD_LINKPROBE_DIALOG, [&](CDialog* dlg) {
        // Started with a server name: the name is looked up, no check runs.
        computer = AfxTestHook::GetText(dlg, IDC_COMPUTER);
        EXPECT_EQ(AfxTestHook::GetText(dlg, IDC_PING_RESULT), "");
        AfxTestHook::Click(dlg, IDC_ALLCHECK);
        ping = AfxTestHook::GetText(dlg, IDC_PING_RESULT);
        odbc = AfxTestHook::GetText(dlg, IDC_ODBC_RESULT);
        sql = AfxTestHook::GetText(dlg, IDC_SQL_RESULT);
        share = AfxTestHook::GetText(dlg, IDC_SHARE_RESULT);
        return AfxTestHook::Click(dlg, IDOK);
    });
    CLinkProbeDlg dlg;
    dlg.m_strCommandLine = "localhost";
    dlg.DoModal();
    EXPECT_EQ(computer, "localhost");
    EXPECT_EQ(ping.rfind(LINKPROBE_OK_TEXT, 0), 0u) << ping;
    EXPECT_EQ(odbc, LINKPROBE_OK_TEXT);
    EXPECT_EQ(sql, LINKPROBE_OK_TEXT);
    EXPECT_EQ(share, LINKPROBE_OK_TEXT);
    server.TearDown();
}
