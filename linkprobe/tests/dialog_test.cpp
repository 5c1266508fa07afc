// The connection checker's window, driven through the test hook.
#include <sys/stat.h>
#include <afxtesthook.h>

#include "LinkProbeDlg.h"
#include "probe_fixture.h"
#include "resource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
    // The name was looked up to the loopback address.
    EXPECT_EQ(ping, "ネットワークに接続されていない可能性があります。\nネットワークケーブルの接続状態などを確認してください。");
    EXPECT_EQ(odbc, LINKPROBE_OK_TEXT);
    EXPECT_EQ(sql, LINKPROBE_OK_TEXT);
    EXPECT_EQ(share, LINKPROBE_OK_TEXT);
    server.TearDown();
}

// A check whose database connection cannot be opened ends with the
// standard error box, and "ALL Check" stops there.
TEST(LinkProbeDialog, AllCheckStopsAtAnErrorBox)
{
    auto home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxprobe");
    std::filesystem::create_directories(home);
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    const std::string system = getenv("NX_SYSTEM_CONFIG_DIR") ? getenv("NX_SYSTEM_CONFIG_DIR") : "";
    setenv("NX_SYSTEM_CONFIG_DIR", home.c_str(), 1);
    // No database server listens on port 1.
    std::ofstream(home / "loginadmin.ini") << "[admin]\nuser=admin\npassword=pw\n[server]\nport=1\n";
    chmod((home / "loginadmin.ini").c_str(), 0600);  // a password: private
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    std::string odbc, sql, share;
    int shareBar = -1;
    hook.AnswerDialog(IDD_LINKPROBE_DIALOG, [&](CDialog* dlg) {
        AfxTestHook::SetText(dlg, IDC_SHARE_RESULT, "x");
        AfxTestHook::Click(dlg, IDC_ALLCHECK);
        odbc = AfxTestHook::GetText(dlg, IDC_ODBC_RESULT);
        sql = AfxTestHook::GetText(dlg, IDC_SQL_RESULT);
        share = AfxTestHook::GetText(dlg, IDC_SHARE_RESULT);
        shareBar = ((CProgressCtrl*)dlg->GetDlgItem(IDC_SHARE_PROGRESS))->GetPos();
        return AfxTestHook::Click(dlg, IDOK);
    });
    CLinkProbeDlg dlg;
    dlg.m_strCommandLine = "localhost";
    dlg.DoModal();
    setenv("NX_SYSTEM_CONFIG_DIR", system.c_str(), 1);
    std::filesystem::remove_all(home);

    std::vector<AfxShownRecord> boxes;
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 2u);
    // The ODBC check handles its own failure: its box, its label.
    EXPECT_EQ(boxes[0].icon, (UINT)MB_ICONSTOP);
    EXPECT_EQ(odbc.rfind("ODBC接続ができませんでした。", 0), 0u) << odbc;
    // The ＳＱＬ check's connection fails: the database error, and nothing after it.
    EXPECT_EQ(boxes[1].icon, (UINT)MB_ICONEXCLAMATION);
    EXPECT_FALSE(boxes[1].text.empty());
    EXPECT_EQ(boxes[1].text.rfind("エラーのため", 0), std::string::npos);
    EXPECT_EQ(sql, "");
    EXPECT_EQ(share, "");      // emptied by ALL Check, never filled
    EXPECT_EQ(shareBar, 0);
}

TEST(LinkProbeDialog, UnknownNamesAndEmptyFields)
{
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    std::string pingAfterAll;
    int headerMove = 0;
    hook.AnswerDialog(IDD_LINKPROBE_DIALOG, [&](CDialog* dlg) {
        // The header band sits above the controls it moved down.
        CRect list;
        dlg->GetDlgItem(IDC_SERVERLIST)->GetWindowRect(&list);
        dlg->ScreenToClient(&list);
        CRect dlu(95, 13, 0, 0);
        dlg->MapDialogRect(&dlu);
        headerMove = list.top - dlu.top;
        // No name and no address: nothing to search for.
        AfxTestHook::SetText(dlg, IDC_COMPUTER, "");
        AfxTestHook::Click(dlg, IDC_SEARCH);
        // An empty name field: ALL Check does nothing.
        AfxTestHook::Click(dlg, IDC_ALLCHECK);
        pingAfterAll = AfxTestHook::GetText(dlg, IDC_PING_RESULT);
        return AfxTestHook::Click(dlg, IDOK);
    });
    CLinkProbeDlg dlg;
    dlg.m_strCommandLine = "no-such-host.invalid";
    dlg.DoModal();
    std::vector<std::string> texts;
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) texts.push_back(r.text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("IPアドレスの取得に失敗しました。\n", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "サーバーが特定できません");
    EXPECT_EQ(pingAfterAll, "");
    EXPECT_GE(headerMove, 100);
}

// Result labels turn red unless they report success (PING: success followed
// by its round-trip figures).
TEST(LinkProbeDialog, FailedResultsAreRed)
{
    struct Case {
        UINT label;
        const char* text;
        bool red;
    } cases[] = {
        {IDC_PING_RESULT, LINKPROBE_OK_TEXT "\nRTT: 1ms", false},
        {IDC_PING_RESULT, "HOSTの情報が取得できませんでした。", true},
        {IDC_ODBC_RESULT, LINKPROBE_OK_TEXT, false},
        {IDC_ODBC_RESULT, LINKPROBE_OK_TEXT "\n", true},
        {IDC_SQL_RESULT, "", false},
        {IDC_SHARE_RESULT, "エラーNo. 53", true},
    };
    AfxTestHook hook;
    std::vector<COLORREF> colours;
    hook.AnswerDialog(IDD_LINKPROBE_DIALOG, [&](CDialog* dlg) {
        for (const Case& c : cases) {
            AfxTestHook::SetText(dlg, c.label, c.text);
            CClientDC dc(dlg);
            dc.SetTextColor(RGB(0, 0, 0));
            dlg->SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.GetSafeHdc(), (LPARAM)dlg->GetDlgItem(c.label)->GetSafeHwnd());
            colours.push_back(dc.GetTextColor());
        }
        return AfxTestHook::Click(dlg, IDOK);
    });
    CLinkProbeDlg dlg;
    dlg.DoModal();
    ASSERT_EQ(colours.size(), std::size(cases));
    for (size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(colours[i], cases[i].red ? RGB(255, 0, 0) : RGB(0, 0, 0)) << cases[i].text;
}
