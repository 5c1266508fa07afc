// The server utility's start and page tree, driven offscreen through the
// test hook against the PostgreSQL server of the tests; psql looks from outside.
#include "ui_fixture.h"

#include "AdminLogin.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace {

class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

}  // namespace

// ---- connecting window -------------------------------------------------------------------------

// The connecting window takes its picture's size, stands in the middle of
// the screen, is shown fully after its fade and paints the picture.
TEST(ConnectingWindow, PictureSizedCentredAndShown)
{
    CConnectingWnd wnd("PC01");
    ASSERT_TRUE(wnd.Open(100));
    CSize size = wnd.PictureSize();
    EXPECT_EQ(size, CSize(360, 150));
    CRect rc;
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.Size(), size);
    CRect screen;
    CWnd::GetDesktopWindow()->GetWindowRect(&screen);
    EXPECT_NEAR(rc.CenterPoint().x, screen.CenterPoint().x, 1);
    EXPECT_NEAR(rc.CenterPoint().y, screen.CenterPoint().y, 1);
    EXPECT_TRUE(wnd.IsWindowVisible());
    // The picture's cabinet, dark, at its place in the painted window.
    wnd.UpdateWindow();
    CClientDC dc(&wnd);
    COLORREF cabinet = dc.GetPixel(50, 130 - 10);
    EXPECT_EQ(cabinet, RGB(40, 48, 64));
    wnd.DestroyWindow();
}

// ---- start -------------------------------------------------------------------------------------

// Refused starts show their one message and end with 0, before anything
// is locked or signalled.
TEST_F(HostAdminTest, RefusedStartsShowTheirMessageOnly)
{
    {
        // No administrator: only the rights message, also without the password.
        AfxTestHook hook;
        CHostAdminStart start;
        start.m_connectingFadeMs = 0;
        start.m_isAdministrator = [] { return false; };
        EXPECT_EQ(start.Run("CREATEDB"), 0);
        EXPECT_EQ(Boxes(hook), std::vector<std::string>{"このプログラムはアドミニストレーター権限がないと実行できません。"});
    }
    {
        // A new installation: the server set-up, and nothing else when it
        // is cancelled.
        AfxTestHook hook;
        hook.AnswerDialog(IDD_SERVERSETUP, IDCANCEL);
        CHostAdminStart start;
        start.m_connectingFadeMs = 0;
        start.m_isAdministrator = [] { return true; };
        EXPECT_EQ(start.Run(""), 0);
        EXPECT_TRUE(Boxes(hook).empty()) << Boxes(hook)[0];
        ASSERT_EQ(hook.Shown().size(), 1u);
        EXPECT_EQ(hook.Shown()[0].caption, "サーバーの設定");
        EXPECT_FALSE(start.m_shown);
        EXPECT_FALSE(fs::exists(m_dir / "hostadmin.secret"));
    }
}

// The first start on a new installation: the server and its administrator
// account are asked for and tried (a refusal shows the server's reason and
// keeps the dialog), kept (the password for this account alone), and the
// creation follows.
TEST_F(HostAdminTest, FirstStartSetsUpTheServerThenCreates)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    // A settings file as installed: nothing about the server, a comment and
    // a setting of its own that stay.
    {
        std::ofstream ini(m_dir / "hostadmin.ini");
        ini << "# site settings\n[server]\ncomputer=" << m_computer << "\nadmindb=" << m_agentDb << "\n";
        if (Env("SUITE_PG_BINDIR")) ini << "bindir=" << Env("SUITE_PG_BINDIR") << "\n";
    }
    const std::string host = Env("SUITE_PG_HOST"), port = Env("SUITE_PG_PORT"), user = Env("SUITE_PG_USER");
    const std::string password = Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : "";
    AfxTestHook hook;
    std::vector<std::string> tries;
    hook.AnswerMessageBox(IDOK);
    hook.AnswerMessageBox(IDOK);
    hook.AnswerDialog(IDD_SERVERSETUP, [&](CDialog* d) {
        AfxTestHook::SetText(d, IDC_SS_HOST, host.c_str());
        AfxTestHook::SetText(d, IDC_SS_PORT, "0");
        tries.push_back(std::to_string(AfxTestHook::Click(d, IDOK)));
        AfxTestHook::SetText(d, IDC_SS_PORT, port.c_str());
        AfxTestHook::SetText(d, IDC_SS_LOGIN, "nx_no_such_login");
        AfxTestHook::SetText(d, IDC_SS_PASSWORD, (password + "-wrong").c_str());
        tries.push_back(std::to_string(AfxTestHook::Click(d, IDOK)));
        AfxTestHook::SetText(d, IDC_SS_LOGIN, user.c_str());
        AfxTestHook::SetText(d, IDC_SS_PASSWORD, password.c_str());
        return AfxTestHook::Click(d, IDOK);
    });
    bool creationShown = false;
    hook.AnswerPropertySheet([&](CWnd* w) {
        creationShown = dynamic_cast<CCreateDBPage*>(static_cast<CPropertySheet*>(w)->GetPage(0)) != nullptr;
        return IDCANCEL;
    });
    CHostAdminStart start;
    start.m_connectingFadeMs = 0;
    start.m_isAdministrator = [] { return true; };
    start.Run("");
    EXPECT_EQ(tries, (std::vector<std::string>{"-1", "-1"}));
    auto boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "ポート番号は1から65535までの数字で入力してください。");
    // The server's own reason for the refused login.
    EXPECT_EQ(boxes[1].find("データベースサーバーに接続できませんでした。\n\n[理由]\n"), 0u) << boxes[1];
    EXPECT_NE(boxes[1].find("nx_no_such_login"), std::string::npos) << boxes[1];
    // The creation sheet follows.
    EXPECT_EQ(start.m_mode, kModeCreate);
    EXPECT_TRUE(creationShown);
    // The address in the settings file, the rest of it kept; the password
    // for this account alone, read back by the utility.
    EXPECT_EQ(GetServerSetting("host"), host.c_str());
    EXPECT_EQ(GetServerSetting("port"), port.c_str());
    EXPECT_EQ(GetServerSetting("sa"), user.c_str());
    EXPECT_EQ(GetServerSetting("computer"), m_computer.c_str());
    std::ifstream in(m_dir / "hostadmin.ini");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# site settings");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(password.empty() ? "\x01" : password), std::string::npos);
    struct stat secret;
    ASSERT_EQ(stat((m_dir / "hostadmin.secret").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    hostadmin::Logins logins;
    ASSERT_TRUE(hostadmin::LoadLogins(logins));
    EXPECT_EQ(logins.sa.password, password.c_str());
    EXPECT_EQ(logins.sa.user, user.c_str());
}

// The normal start: the page tree runs while the photo programs are kept
// off, and everything is given back at the end. A second copy meanwhile
// ends without a word.
TEST_F(HostAdminTest, StartShowsThePageTreeAndKeepsClientsOffMeanwhile)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    AfxTestHook hook;
    std::string signal, secondBoxes;
    int secondCode = -1;
    bool secondShown = true;
    hook.AnswerDialog(IDD_PAGETREE, [&](CDialog* dlg) {
        auto* tree = static_cast<CPageTreeDlg*>(dlg);
        EXPECT_EQ(tree->GetPageCount(), 12);
        auto v = PsqlOn(m_database, "SELECT value FROM nx_state WHERE name = 'maintenance'");
        signal = v.empty() ? "" : v[0];
        size_t before = hook.Shown().size();
        CHostAdminStart second;
        second.m_connectingFadeMs = 0;
        second.m_isAdministrator = [] { return true; };
        secondCode = second.Run("");
        secondShown = second.m_shown;
        secondBoxes = std::to_string(hook.Shown().size() - before);
        return IDCANCEL;
    });
    CHostAdminStart start;
    start.m_isAdministrator = [] { return true; };
    start.m_connectingFadeMs = 0;
    EXPECT_EQ(start.Run(""), 0);
    EXPECT_TRUE(start.m_shown);
    EXPECT_EQ(start.m_mode, kModeAll);
    EXPECT_EQ(signal, "on");
    EXPECT_EQ(secondCode, 0);
    EXPECT_FALSE(secondShown);
    EXPECT_EQ(secondBoxes, "0");
    auto after = Psql("SELECT coalesce((SELECT value FROM nx_state WHERE name = 'maintenance'), 'off')");
    EXPECT_EQ(after, std::vector<std::string>{"off"});
}

// Modes from the first word and from the stored creation result; a
// database is never dropped at the start.
TEST_F(HostAdminTest, ModesAndTheOneTaskSheet)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    struct Case {
        const char* line;
        const char* dbresult;   // nullptr: value missing
        int mode;
        bool sheet;
    } cases[] = {
        {"userEdit", "TRUE", kModeUsers, true},
        {"CONVDB", "TRUE", kModeConvert, true},
        {"INITDB", nullptr, kModeCreate, false},   // creation refused: the database and dbpath exist
        {"", "false", kModeCreate, false},
    };
    for (const auto& c : cases) {
        CXRegKey key;
        ASSERT_EQ(key.CreatePath(HKEY_LOCAL_MACHINE, hostadmin::kServerKey), ERROR_SUCCESS);
        if (c.dbresult)
            key.SetKeyValue("DBRESULT", c.dbresult);
        else
            key.RegDeleteValueA("DBRESULT");
        AfxTestHook hook;
        bool sheetShown = false, okShown = false;
        std::string cancelText;
        hook.AnswerPropertySheet([&](CWnd* w) {
            sheetShown = true;
            okShown = w->GetDlgItem(IDOK)->IsWindowVisible();
            cancelText = AfxTestHook::GetText(w, IDCANCEL);
            return IDOK;
        });
        hook.AnswerMessageBox(IDOK);
        CHostAdminStart start;
        start.m_connectingFadeMs = 0;
        start.m_isAdministrator = [] { return true; };
        int code = start.Run(c.line);
        EXPECT_EQ(start.m_mode, c.mode) << c.line;
        EXPECT_EQ(sheetShown, c.sheet) << c.line;
        EXPECT_EQ(code, c.sheet ? 1 : 0) << c.line;
        if (c.mode == kModeConvert) {
            // The conversion starts from its page: the sheet only closes.
            EXPECT_FALSE(okShown);
            EXPECT_EQ(cancelText, "閉じる");
        }
        if (!c.sheet)
            EXPECT_EQ(Boxes(hook), std::vector<std::string>{"システムに異常が発生しています。\nデータベースは作成済みです。サーバーユーティリティを「HostAdmin」で起動して下さい。"})
                << c.line;
        EXPECT_EQ(Psql("SELECT 1"), std::vector<std::string>{"1"}) << c.line;
    }
}

// Clients of the photo program keep the utility from starting; the
// administrator's own session, in any letter case, does not.
TEST_F(HostAdminTest, ConnectedClientsAreAskedToEnd)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    CString message;
    ServerLogin sa{m_database, Env("SUITE_PG_USER"), Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""};
    ServerLogin admin{m_database, m_adminName, "Adm_pw1"};
    std::string user = dbms_testing::UniqueName("tanaka");
    m_roles.push_back(user);
    ASSERT_EQ(AddUserLogin(admin, sa, user.c_str(), "Pw_1", RightsWord(true, true, true), &message), 1)
        << (LPCTSTR)message;
    Psql("INSERT INTO usertable (user_id, user_subno, user_name) VALUES ('u1', 1, 'a')");

    {
        dbms::Connection own;
        own.Open(dbms_testing::PgConnect(m_database, m_adminName, "Adm_pw1"));
        dbms::Stmt(own.Handle()).Exec("SET application_name = 'Norvix@SERVER'");
        AfxTestHook hook;
        hook.AnswerDialog(IDD_PAGETREE, IDCANCEL);
        CHostAdminStart start;
        start.m_isAdministrator = [] { return true; };
        start.m_connectingFadeMs = 0;
        start.Run("");
        EXPECT_TRUE(start.m_shown);
    }

    dbms::Connection client;
    client.Open(dbms_testing::PgConnect(m_database, user, "Pw_1"));
    dbms::Stmt(client.Handle()).Exec("SET application_name = 'Norvix@PC-01'");
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    hook.AnswerMessageBox(IDOK);
    CHostAdminStart start;
    start.m_isAdministrator = [] { return true; };
    start.m_connectingFadeMs = 0;
    EXPECT_EQ(start.Run(""), 0);
    EXPECT_FALSE(start.m_shown);
    auto boxes = Boxes(hook);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].find("現在ユーザー『" + user + "』さんがNorvixを起動しています。"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[1], "メッセージ送信は正常に行われました。しばらく時間をおいてから再実行してください。");
    EXPECT_EQ(Psql(u8"SELECT count(*) FROM usertable WHERE \"予備1\" = 'Admini'"), std::vector<std::string>{"1"});
    // The client works on: the signal was taken back.
    EXPECT_EQ(Psql("SELECT coalesce((SELECT value FROM nx_state WHERE name = 'maintenance'), 'off')"),
              std::vector<std::string>{"off"});

    // A document tool's lock of that client's computer blocks the start too.
    client.Close();
    dbms::Connection tool;
    tool.Open(dbms_testing::PgConnect(m_database, m_adminName, "Adm_pw1"));
    dbms::Stmt(tool.Handle()).Exec("SET application_name = 'Norvix@PC-02'");
    std::ofstream(m_data / "documents" / "a.lck") << "[PC-02]佐藤\r\n";
    AfxTestHook hook2;
    hook2.AnswerMessageBox(IDOK);
    CHostAdminStart again;
    again.m_isAdministrator = [] { return true; };
    again.m_connectingFadeMs = 0;
    EXPECT_EQ(again.Run(""), 0);
    ASSERT_EQ(Boxes(hook2).size(), 1u);
    EXPECT_NE(Boxes(hook2)[0].find("現在ユーザ『佐藤』さんが完成図書ツールを起動しています。"), std::string::npos);
}

// ---- page tree -----------------------------------------------------------------------------------

TEST_F(HostAdminTest, PageTreeShowsPagesWithTheirDescriptions)
{
    AfxTestHook hook;
    std::vector<std::string> captions;
    int topItems = 0, firstChildren = 0;
    bool stillOpen = false, sameWindow = false;
    hook.AnswerDialog(IDD_PAGETREE, [&](CDialog* dlg) {
        auto* tree = static_cast<CPageTreeDlg*>(dlg);
        CTreeCtrl& tc = tree->Tree();
        for (HTREEITEM it = tc.GetRootItem(); it; it = tc.GetNextSiblingItem(it)) {
            ++topItems;
            if (topItems == 1)
                for (HTREEITEM c = tc.GetChildItem(it); c; c = tc.GetNextSiblingItem(c)) ++firstChildren;
        }
        captions.push_back((LPCTSTR)tree->GetCaptionText());
        tree->SelectPage(4);   // a child entry
        captions.push_back((LPCTSTR)tree->GetCaptionText());
        EXPECT_EQ(tree->GetShownPage(), 4);
        HWND first = tree->GetPage(0)->GetSafeHwnd();
        tree->SelectPage(0);
        sameWindow = first && first == tree->GetPage(0)->GetSafeHwnd();
        EXPECT_FALSE(tree->GetPage(4)->IsWindowVisible());
        // Enter in a page leaves the dialog open.
        tree->SendMessage(WM_COMMAND, IDOK);
        stillOpen = tree->GetSafeHwnd() && tree->IsWindowVisible();
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CPageTreeDlg dlg;
    dlg.AddAllPages();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(topItems, 7);
    EXPECT_EQ(firstChildren, 5);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "マスターデータベースの初期化など サーバー上の\nデータベースを管理、コントロールします。");
    EXPECT_EQ(captions[1], "データベースの初期化を行います。");
    EXPECT_TRUE(sameWindow);
    EXPECT_TRUE(stillOpen);
}

// With simple file sharing on, closing asks first; No leaves a notice and
// the dialog closes all the same.
TEST_F(HostAdminTest, ClosingAsksAboutSimpleSharing)
{
    for (int answer : {IDNO, IDYES}) {
        CXRegKey key;
        ASSERT_EQ(key.CreatePath(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\LSA"), ERROR_SUCCESS);
        key.SetKeyValue("forceguest", (DWORD)1);
        AfxTestHook hook;
        hook.AnswerDialog(IDD_PAGETREE, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDCANCEL); });
        hook.AnswerMessageBox(answer);
        hook.AnswerMessageBox(IDOK);
        CPageTreeDlg dlg;
        dlg.AddAllPages();
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        auto boxes = Boxes(hook);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes[0].find("簡易ファイルの共有を解除しますか？"), std::string::npos);
        if (answer == IDNO) {
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1], "簡易ファイルの共有を解除するまでサーバーは利用できません。");
            EXPECT_TRUE(hostadmin::IsSimpleSharingOn());
        } else {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_FALSE(hostadmin::IsSimpleSharingOn());
        }
    }
}

// ---- creation ---------------------------------------------------------------------------------

// The first start has no database: the creation sheet makes the data
// folder with its share, the database with its tables and the
// administrator login, and records the result; a second creation changes
// nothing unless both questions are answered Yes.
TEST_F(HostAdminTest, CreationSheetMakesTheServerSide)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    ASSERT_TRUE(SetSaPassword(Env("SUITE_PG_PASSWORD") ? Env("SUITE_PG_PASSWORD") : ""));
    m_created = true;
    std::string share = dbms_testing::UniqueName("NxShare");
    AfxTestHook hook;
    int created = 0;
    std::string progressEnd;
    hook.AnswerPropertySheet([&](CWnd* w) {
        auto* page = dynamic_cast<CCreateDBPage*>(static_cast<CPropertySheet*>(w)->GetPage(0));
        if (!page || !page->GetSafeHwnd()) return IDCANCEL;
        EXPECT_EQ(AfxTestHook::GetText(page, IDC_CD_NAME), m_computer);
        AfxTestHook::SetText(page, IDC_CD_SHARE, share.c_str());
        page->CheckDlgButton(IDC_CD_HIDE, BST_CHECKED);
        AfxTestHook::SetText(page, IDC_CD_FOLDER, (m_data.string() + "/").c_str());
        created = page->RunCreation();
        progressEnd = std::to_string(((CProgressCtrl*)page->GetDlgItem(IDC_CD_PROGRESS))->GetPos());
        return IDOK;
    });
    hook.AnswerMessageBox(IDOK);
    CHostAdminStart start;
    start.m_connectingFadeMs = 0;
    start.m_isAdministrator = [] { return true; };
    EXPECT_EQ(start.Run(""), 1);
    EXPECT_EQ(start.m_mode, kModeCreate);
    ASSERT_EQ(created, 1) << (Boxes(hook).empty() ? "" : Boxes(hook)[0]);
    EXPECT_EQ(progressEnd, "100");
    EXPECT_EQ(Boxes(hook), std::vector<std::string>{"データベースの作成は正常に終了しました。"});
    // Success is told as information, not as a warning.
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) EXPECT_EQ(r.icon, (UINT)MB_ICONINFORMATION) << r.text;
    // The administrator login got a password of its own, not the one of the
    // settings file, kept where only the server's administrators read it.
    CString adminUser, adminPw;
    ASSERT_TRUE(GetAdminLogin(adminUser, adminPw));
    EXPECT_NE(adminPw, "Adm_pw1");
    EXPECT_TRUE(CanLogIn(m_database, m_adminName, (LPCTSTR)adminPw));
    EXPECT_FALSE(CanLogIn(m_database, m_adminName, "Adm_pw1"));
    struct stat secret;
    ASSERT_EQ(stat((m_dir / "loginadmin.secret").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    EXPECT_EQ(Psql("SELECT count(*) FROM pg_trigger WHERE tgname = 'usertable_admini_guard'"),
              std::vector<std::string>{"1"});
    CString value;
    EXPECT_TRUE(hostadmin::GetServerValue("DBRESULT", value));
    EXPECT_EQ(value, "TRUE");
    EXPECT_TRUE(hostadmin::GetServerValue("share", value));
    EXPECT_EQ(value, ("$" + share + "$").c_str());
    EXPECT_TRUE(hostadmin::GetServerValue("NetShareFlg", value));
    EXPECT_EQ(value, "ON");
    EXPECT_EQ(net::ShareFolder("$" + share + "$"), m_data.string());
    EXPECT_EQ(Psql("SELECT path FROM dbpath"), std::vector<std::string>{m_computer + "\\$" + share + "$"});
    net::DelShare("$" + share + "$");

    // Again, with No to the second question: nothing changes.
    Psql("INSERT INTO usertable (user_id, user_subno) VALUES ('stays', 1)");
    AfxTestHook again;
    int second = 0;
    again.AnswerPropertySheet([&](CWnd* w) {
        auto* page = dynamic_cast<CCreateDBPage*>(static_cast<CPropertySheet*>(w)->GetPage(0));
        if (!page || !page->GetSafeHwnd()) return IDCANCEL;
        second = page->RunCreation();
        return IDCANCEL;
    });
    again.AnswerMessageBox(IDYES);
    again.AnswerMessageBox(IDNO);
    again.AnswerMessageBox(IDOK);
    CHostAdminStart start2;
    start2.m_connectingFadeMs = 0;
    start2.m_isAdministrator = [] { return true; };
    hostadmin::SetServerValue("DBRESULT", "FALSE");
    CXRegKey key;
    key.OpenPath(HKEY_LOCAL_MACHINE, hostadmin::kServerKey);
    key.RegDeleteValueA("dbpath");
    EXPECT_EQ(start2.Run("createdb"), 0);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(Boxes(again).back(), "データベースの作成は中断されました。");
    EXPECT_EQ(Psql("SELECT user_id FROM usertable"), std::vector<std::string>{"stays"});
    net::DelShare("$" + share + "$");
}

// The one-task sheets show their page over the tab panel: in the picture
// of the sheet as shown, every visible control of the page with a text
// paints more than one colour where it stands.
TEST_F(HostAdminTest, OneTaskSheetsShowTheirPage)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int mode : {kModeCreate, kModeUsers}) {
        SCOPED_TRACE(mode);
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        std::vector<std::string> blank;
        int looked = 0;
        hook.AnswerPropertySheet([&](CWnd* w) {
            auto* sheet = static_cast<CPropertySheet*>(w);
            CPropertyPage* page = sheet->GetPage(0);
            for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
            auto* top = static_cast<QWidget*>(AfxGetQWidget(sheet->m_hWnd));
            if (!top || !page || !page->GetSafeHwnd()) return IDCANCEL;
            QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (HWND h = ::GetWindow(page->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
                char text[256] = "";
                ::GetWindowText(h, text, sizeof text);
                auto* control = static_cast<QWidget*>(AfxGetQWidget(h));
                if (!::IsWindowVisible(h) || !*text || !control) continue;
                QRect r(control->mapTo(top, QPoint(0, 0)), control->size());
                r &= shot.rect();
                if (r.isEmpty()) continue;
                ++looked;
                QRgb first = shot.pixel(r.topLeft());
                bool flat = true;
                for (int y = r.top(); flat && y <= r.bottom(); ++y)
                    for (int x = r.left(); flat && x <= r.right(); ++x) flat = shot.pixel(x, y) == first;
                if (flat) blank.push_back(text);
            }
            return IDCANCEL;
        });
        CHostAdminSheet sheet("サーバーユーティリティ", mode);
        sheet.DoModal();
        EXPECT_GE(looked, 4);
        std::string names;
        for (const auto& b : blank) names += "「" + b + "」";
        EXPECT_TRUE(blank.empty()) << "painted nothing: " << names;
    }
}

// The install check runs only the simple file sharing question, without a
// window, and gives the clients the database back.
TEST_F(HostAdminTest, InstallCheckAsksOnlyAboutSharing)
{
    CreateDatabase();
    if (IsSkipped() || HasFatalFailure()) return;
    CXRegKey key;
    ASSERT_EQ(key.CreatePath(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\LSA"), ERROR_SUCCESS);
    key.SetKeyValue("forceguest", (DWORD)1);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    CHostAdminStart start;
    start.m_connectingFadeMs = 0;
    start.m_isAdministrator = [] { return true; };
    EXPECT_EQ(start.Run("InitDB"), 0);
    EXPECT_TRUE(start.m_install);
    EXPECT_FALSE(start.m_shown);
    ASSERT_EQ(Boxes(hook).size(), 1u);
    EXPECT_NE(Boxes(hook)[0].find("簡易ファイルの共有を解除しますか？"), std::string::npos);
    EXPECT_FALSE(hostadmin::IsSimpleSharingOn());
    EXPECT_EQ(Psql("SELECT coalesce((SELECT value FROM nx_state WHERE name = 'maintenance'), 'off')"),
              std::vector<std::string>{"off"});
}
