// The server connection dialog, driven through the test hook.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ClientUser.h"
#include "EntryKey.h"
#include "LoginAdminRes.h"
#include "dbms/dialect.h"
#include "dbms/odbc.h"
#include "dbms_testdb.h"
#include "pg_client.h"

namespace {

// Each test process keeps its settings store to itself: the tests run in
// parallel and all of them write the stored connection settings.
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("nxcucfg_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        ASSERT_TRUE(AfxWinInit());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// Puts a server into the combo box as the user would choose or type it.
void SetServer(CDialog* dlg, const char* server)
{
    CComboBox* combo = (CComboBox*)dlg->GetDlgItem(IDC_CU_SERVERLIST);
    int index = -1;
    if (*server) {
        index = combo->FindStringExact(-1, server);
        if (index < 0) index = combo->InsertString(-1, server);
    }
    combo->SetCurSel(index);
    AfxTestHook::SetText(dlg, IDC_CU_SERVERLIST, server);
}

class ClientUserDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored settings: a server, a login and a password kept with
        // "PASSWDCHK" off.
        CClientUserDlg store;
        CString dsn = "PhotoDsn", server = "DBSRV01", user = "山田_01", pw = "Secret_1";
        store.SetDsnReg(dsn);
        store.SetServerReg(server);
        store.SetUserReg(user);
        store.SetPasswdReg(pw);
        store.SetPasswdChkReg(0);
        CClientUserDlg::s_strPasswd.Empty();
    }

    // Runs the dialog with the fields set as given and OK pressed; returns
    // the dialog's result and the message boxes shown.
    int RunOk(const char* server, const char* user, const char* pw, std::vector<AfxShownRecord>& boxes,
              const char* dsn = nullptr)
    {
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        int okResult = 0;
        hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
            SetServer(dlg, server);
            AfxTestHook::SetText(dlg, IDC_CU_USER, user);
            AfxTestHook::SetText(dlg, IDC_CU_PASSWD, pw);
            if (dsn) AfxTestHook::SetText(dlg, IDC_CU_DSN, dsn);
            okResult = AfxTestHook::Click(dlg, IDOK);
            return okResult >= 0 ? okResult : AfxTestHook::Click(dlg, IDCANCEL);
        });
        CClientUserDlg dlg;
        int result = (int)dlg.DoModal();
        for (const AfxShownRecord& r : hook.Shown())
            if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r);
        return result;
    }
};

TEST_F(ClientUserDialog, ShowsTheStoredSettings)
{
    AfxTestHook hook;
    std::string dsn, hiddenServer, combo, user, pw, caption;
    UINT checked = 99;
    hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
        dsn = AfxTestHook::GetText(dlg, IDC_CU_DSN);
        hiddenServer = AfxTestHook::GetText(dlg, IDC_CU_SERVER);
        combo = AfxTestHook::GetText(dlg, IDC_CU_SERVERLIST);
        user = AfxTestHook::GetText(dlg, IDC_CU_USER);
        pw = AfxTestHook::GetText(dlg, IDC_CU_PASSWD);
        checked = dlg->IsDlgButtonChecked(IDC_CU_SAVEPASSWD);
        CString text;
        dlg->GetWindowText(text);
        caption = (LPCTSTR)text;
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CClientUserDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(caption, "サーバー接続情報");
    EXPECT_EQ(dsn, "PhotoDsn");
    EXPECT_EQ(hiddenServer, "DBSRV01");
    // A server that the network does not list is offered as stored.
    EXPECT_EQ(combo, "DBSRV01");
    EXPECT_EQ(user, "山田_01");
    // "PASSWDCHK" off: the stored password is not shown.
    EXPECT_EQ(pw, "");
    EXPECT_EQ(checked, (UINT)BST_UNCHECKED);
    EXPECT_EQ(CClientUserDlg::s_strServerAtStart, "DBSRV01");
    // The header band is above the first control.
    const AfxShownRecord* shown = hook.Last();
    ASSERT_NE(shown, nullptr);
    for (const AfxShownControl& c : shown->controls) {
        if (c.id == IDC_CU_SERVERLIST) {
            EXPECT_GE(c.rect.top, 60);
        }
    }
}

TEST_F(ClientUserDialog, StoredPasswordShownWhenKept)
{
    CClientUserDlg store;
    store.SetPasswdChkReg(1);
    AfxTestHook hook;
    std::string pw;
    UINT checked = 99;
    hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
        pw = AfxTestHook::GetText(dlg, IDC_CU_PASSWD);
        checked = dlg->IsDlgButtonChecked(IDC_CU_SAVEPASSWD);
        return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CClientUserDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(pw, "Secret_1");
    EXPECT_EQ(checked, (UINT)BST_CHECKED);
}

TEST_F(ClientUserDialog, EntryChecks)
{
    struct Case {
        const char* server;
        const char* user;
        const char* pw;
        const char* message;   // empty: accepted
        bool errorCaption;
        const char* dsn;       // null: the stored one
    };
    const Case cases[] = {
        {"", "yamada", "pw_1", "サーバー名が入力されていません。", true},
        {"DBSRV01", "", "pw_1", "ユーザー名が入力されていません。", true},
        {"DBSRV01", "yama da", "pw_1", "ユーザー名に使用できない文字が含まれています。", false},
        {"DBSRV01", "ﾔﾏﾀﾞ", "pw_1", "ユーザー名に使用できない文字が含まれています。", false},
        {"DBSRV01", "ＹＡＭＡＤＡ", "", "パスワードが入力されていません。", true},
        {"DBSRV01", "yamada", "pw-1", "パスワードに使用できない文字が含まれています。", false},
        {"DBSRV01", "yamada", "pw１", "パスワードに使用できない文字が含まれています。", false},
        {"OTHERSRV", "ＹＡＭＡＤＡ_2", "pw_1", "", false},
        {"DBSRV01", "yamada", "pw_1", "データソース名「PhotoDsn;DRIVER={x}」には使用できない文字が含まれています。", true,
         "PhotoDsn;DRIVER={x}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.pw);
        std::vector<AfxShownRecord> boxes;
        int result = RunOk(c.server, c.user, c.pw, boxes, c.dsn);
        if (!*c.message) {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.empty());
            // A server typed in is taken as typed, and written back.
            EXPECT_EQ(CClientUserDlg::s_strServer, c.server);
            EXPECT_EQ(CClientUserDlg::s_strUser, c.user);
            EXPECT_EQ(CClientUserDlg::s_strPasswd, c.pw);
            EXPECT_EQ(CClientUserDlg::s_bSavePasswd, 0);
            continue;
        }
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind(c.message, 0), 0u) << boxes[0].text;
        if (c.errorCaption)
            EXPECT_EQ(boxes[0].caption, "エラー");
        else
            EXPECT_EQ(boxes[0].caption, AfxGetAppName() ? AfxGetAppName() : "");
        EXPECT_EQ(boxes[0].icon, 0u);
        EXPECT_EQ(boxes[0].type & 0xF, (UINT)MB_OK);
    }
}

// What a connection needs besides the server: the port and database are
// asked for, offered as the server utility of this computer publishes them
// for its own server (else the usual port and the database named after the
// server), follow another server chosen, and go into the data source.
TEST_F(ClientUserDialog, PortAndDatabaseAskedAndOffered)
{
    namespace fs = std::filesystem;
    fs::path sys = fs::temp_directory_path() / ("nxcusys" + std::to_string(getpid()));
    fs::create_directories(sys);
    setenv("NX_SYSTEM_CONFIG_DIR", sys.c_str(), 1);
    std::ofstream(sys / "hostadmin.ini") << "[server]\nhost=DBSRV01\nport=6543\ncomputer=OFFICE-PC\n";
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    struct Shown {
        std::string port, database;
    } atStart, otherServer, backAgain;
    std::vector<AfxShownRecord> boxes;
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    int refused = 0;
    hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
        auto read = [dlg](Shown& s) {
            s.port = AfxTestHook::GetText(dlg, IDC_CU_PORT);
            s.database = AfxTestHook::GetText(dlg, IDC_CU_DATABASE);
        };
        read(atStart);
        SetServer(dlg, "photo-srv.example.com");
        dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CU_SERVERLIST, CBN_EDITCHANGE),
                         (LPARAM)dlg->GetDlgItem(IDC_CU_SERVERLIST)->GetSafeHwnd());
        read(otherServer);
        AfxTestHook::SetText(dlg, IDC_CU_USER, "yamada");
        AfxTestHook::SetText(dlg, IDC_CU_PASSWD, "pw_1");
        AfxTestHook::SetText(dlg, IDC_CU_PORT, "70000");
        refused = AfxTestHook::Click(dlg, IDOK);
        AfxTestHook::SetText(dlg, IDC_CU_PORT, "5433");
        AfxTestHook::SetText(dlg, IDC_CU_DATABASE, "photos");
        return AfxTestHook::Click(dlg, IDOK);
    });
    CClientUserDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(atStart.port, "6543");
    EXPECT_EQ(atStart.database, "office-pc");
    EXPECT_EQ(otherServer.port, "5432");
    EXPECT_EQ(otherServer.database, "photo-srv");
    EXPECT_EQ(refused, -1);
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ポート番号は1から65535までの数字で入力してください。");
    // The data source written from the dialog names them (read from the
    // driver manager's own file).
    setenv("ODBCINI", (sys / "odbc.ini").c_str(), 1);
    ASSERT_EQ(dlg.SetDSN(), 1);
    std::ifstream in(sys / "odbc.ini");
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("Port"), std::string::npos) << ini;
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "Servername"), "photo-srv.example.com");
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "Port"), "5433");
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "Database"), "photos");
    dlg.DeleteDSN("", "PhotoDsn");
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    unsetenv("ODBCINI");
    unsetenv("NX_SYSTEM_CONFIG_DIR");
    fs::remove_all(sys);
}

// A refused connection says why, in the driver's words.
TEST_F(ClientUserDialog, RefusedConnectionShowsTheDriversReason)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    namespace fs = std::filesystem;
    fs::path sys = fs::temp_directory_path() / ("nxcurs" + std::to_string(getpid()));
    fs::create_directories(sys);
    setenv("NX_SYSTEM_CONFIG_DIR", sys.c_str(), 1);
    setenv("ODBCINI", (sys / "odbc.ini").c_str(), 1);
    std::ofstream(sys / "loginadmin.ini") << "[admin]\nuser=nx_no_admin\npassword=x\n";
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
        // A port where no server listens.
        SetServer(dlg, dbms_testing::Env("SUITE_PG_HOST"));
        AfxTestHook::SetText(dlg, IDC_CU_PORT, "1");
        AfxTestHook::SetText(dlg, IDC_CU_DATABASE, "nx_no_such_database");
        AfxTestHook::SetText(dlg, IDC_CU_USER, "yamada");
        AfxTestHook::SetText(dlg, IDC_CU_PASSWD, "pw_1");
        return AfxTestHook::Click(dlg, IDOK);
    });
    CClientUserDlg dlg;
    EXPECT_LT(dlg.UserEntry(), 0);
    std::vector<std::string> boxes;
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r.text);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\n\n[理由]\n"), std::string::npos) << boxes[0];
    // The driver's own words name the server it could not reach.
    EXPECT_NE(boxes[0].find(std::string("\"") + dbms_testing::Env("SUITE_PG_HOST") + "\""), std::string::npos)
        << boxes[0];
    // Nothing stays set up.
    EXPECT_EQ(dbms::DataSourceAttribute("PhotoDsn", "Driver"), "");
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    unsetenv("ODBCINI");
    unsetenv("NX_SYSTEM_CONFIG_DIR");
    fs::remove_all(sys);
}

// The connection check starts the checker with the stored server, hidden,
// and waits for it; a checker that cannot be started is reported. The login
// typed in the dialog reaches the checker in its environment, not on its
// command line, and stays in no other program's environment.
TEST_F(ClientUserDialog, ConnectionCheckUsesTheStoredServer)
{
    namespace fs = std::filesystem;
    fs::path bin = fs::temp_directory_path() / ("nxcu" + std::to_string(getpid()));
    fs::create_directories(bin);
    fs::path out = bin / "args.txt";
    const char* oldBin = getenv("SUITE_BIN_DIR");
    std::string savedBin = oldBin ? oldBin : "";
    setenv("SUITE_BIN_DIR", bin.c_str(), 1);

    auto press = [&](std::vector<AfxShownRecord>& boxes, const char* stored = nullptr) {
        AfxTestHook hook;
        hook.AnswerMessageBox(IDOK);
        hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* dlg) {
            if (stored) dlg->SetDlgItemText(IDC_CU_SERVER, stored);
            SetServer(dlg, "TYPEDSRV");
            AfxTestHook::SetText(dlg, IDC_CU_USER, "山田");
            AfxTestHook::SetText(dlg, IDC_CU_PASSWD, "Typed_pw1");
            AfxTestHook::Click(dlg, IDC_CU_NETCHK);
            return AfxTestHook::Click(dlg, IDCANCEL);
        });
        CClientUserDlg dlg;
        dlg.DoModal();
        for (const AfxShownRecord& r : hook.Shown())
            if (r.kind == AfxShownRecord::MessageBox) boxes.push_back(r);
    };

    std::vector<AfxShownRecord> boxes;
    press(boxes);   // no checker in the program folder
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.empty());

    {
        std::ofstream script(bin / "LinkProbe");
        script << "#!/bin/sh\nprintf '[%s]\\n' \"$@\" > '" << out.string() << "'\n"
               << "printf '%s/%s\\n' \"$NX_CHECK_USER\" \"$NX_CHECK_PASSWORD\" >> '" << out.string() << "'\n";
    }
    chmod((bin / "LinkProbe").c_str(), 0755);
    boxes.clear();
    press(boxes);
    EXPECT_TRUE(boxes.empty());
    auto arguments = [&out]() {
        std::ifstream in(out);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return all;
    };
    EXPECT_EQ(arguments(), "[DBSRV01]\n" + dbms::ToUtf8("山田") + "/Typed_pw1\n");
    EXPECT_EQ(getenv("NX_CHECK_USER"), nullptr);
    EXPECT_EQ(getenv("NX_CHECK_PASSWORD"), nullptr);
    // A name with blanks and quotes is still the one argument.
    press(boxes, "DB SRV \"2\" -x");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(arguments(), "[DB SRV \"2\" -x]\n" + dbms::ToUtf8("山田") + "/Typed_pw1\n");

    if (oldBin)
        setenv("SUITE_BIN_DIR", savedBin.c_str(), 1);
    else
        unsetenv("SUITE_BIN_DIR");
    fs::remove_all(bin);
}

}  // namespace

namespace {

// A workstation of a server database whose set-up made the registration
// functions and the entry login, but that has no entry password of its own:
// nothing was copied from the server. The administrator login's password is
// not known here either.
class EntryKeyOnAWorkstation : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
        m_db = std::make_unique<dbms_testing::TestDatabase>(dbms::Engine::PostgreSQL);
        m_home = std::filesystem::temp_directory_path() / dbms_testing::UniqueName("nxentrykey");
        std::filesystem::create_directories(m_home);
        setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
        setenv("NX_SYSTEM_CONFIG_DIR", m_home.c_str(), 1);
        std::ofstream(m_home / "loginadmin.ini") << "[admin]\nuser=" << m_admin << "\n[entry]\nuser=" << m_entry
                                                 << "\ngroup=" << m_group << "\n";
        CClientUserDlg::s_aDsnAttributes.RemoveAll();
        CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
        CClientUserDlg::s_aDsnAttributes.Add((std::string("Port=") + dbms_testing::Env("SUITE_PG_PORT")).c_str());
        CClientUserDlg::s_aDsnAttributes.Add(("Database=" + m_db->Name()).c_str());
        CClientUserDlg::s_aDsnAttributes.Add("ConnSettings=SET client_encoding TO 'UTF8'");
        CClientUserDlg::s_strServer = dbms_testing::Env("SUITE_PG_HOST");
        CClientUserDlg::s_strServerAtStart = CClientUserDlg::s_strServer;
        CClientUserDlg::s_strDsn = dbms_testing::UniqueName("OstrelDB8").c_str();
        CClientUserDlg::s_strUser = m_user.c_str();
        CClientUserDlg::s_strPasswd = "Secret_1";
        CClientUserDlg::s_bSavePasswd = 0;
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(m_db->Connect().c_str(), CDatabase::noOdbcDialog));
        db.ExecuteSQL("CREATE TABLE PICTURE (PIC_RECNO int)");
        ASSERT_EQ(CreateServerTables(&db, "SERVER\\Photo", 1), 1);
        CString adminPw = MakeRandomPassword();
        m_entryPw = MakeEntryPassword();
        db.GetDialect().CreateLogin(db.m_hdbc, m_admin, (LPCTSTR)adminPw);
        m_roles = true;
        db.ExecuteSQL(("ALTER ROLE \"" + m_admin + "\" CREATEROLE").c_str());
        db.GetDialect().GrantUser(db.m_hdbc, m_admin);
        CDatabase admin;
        ASSERT_TRUE(admin.OpenEx(dbms_testing::PgConnect(m_db->Name(), m_admin, (LPCTSTR)adminPw).c_str(),
                                 CDatabase::noOdbcDialog));
        CString why;
        ASSERT_EQ(InstallServerFunctions(&db, &admin, m_admin.c_str(), m_entryPw, &why), 1) << (LPCTSTR)why;
    }
    void TearDown() override
    {
        if (m_db) {
            CClientUserDlg dlg;
            dlg.DeleteDSN(CClientUserDlg::s_strServer, CClientUserDlg::s_strDsn);
        }
        m_db.reset();
        if (m_roles) {
            dbms::Connection c;
            c.Open(dbms_testing::PgConnect(dbms_testing::Env("SUITE_PG_DB") ? dbms_testing::Env("SUITE_PG_DB")
                                                                              : "postgres"));
            dbms::Stmt st(c.Handle());
            for (const std::string& r : std::vector<std::string>{m_user, m_entry, m_group, m_admin})
                st.TryExec("DROP ROLE IF EXISTS \"" + r + "\"");
        }
        CClientUserDlg::s_aDsnAttributes.RemoveAll();
        CClientUserDlg::s_strPasswd.Empty();
        unsetenv("ODBCINI");
        unsetenv("NX_SYSTEM_CONFIG_DIR");
        std::error_code ec;
        if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
    }

    // Answers the entry key dialog with a key typed into its field.
    static void AnswerKey(AfxTestHook& hook, const std::string& key)
    {
        hook.AnswerDialog(IDD_ENTRYKEY, [key](CDialog* dlg) {
            AfxTestHook::SetText(dlg, IDC_EK_KEY, key.c_str());
            return AfxTestHook::Click(dlg, IDOK);
        });
    }
    // Whether the login may connect to the database, asked in a session of
    // its own from outside the programs.
    bool PsqlLogsIn(const std::string& user, const char* password)
    {
        return hostadmin_testing::PgQuery(m_db->Name(), "SELECT 1", dbms::ToUtf8(user.c_str()), password) ==
               std::vector<std::string>{"1"};
    }
    static std::string Texts(const AfxTestHook& hook)
    {
        std::string all;
        for (const AfxShownRecord& r : hook.Shown()) all += r.text + "|";
        return all;
    }

    // The dialog answered with OK (its fields as the fixture set them) the
    // first okShows times, then cancelled.
    struct Entered : CClientUserDlg {
        int shows = 0, okShows = 1 << 30;
        int ShowDialog() override { return ++shows <= okShows ? IDOK : IDCANCEL; }
    };
    std::unique_ptr<dbms_testing::TestDatabase> m_db;
    std::filesystem::path m_home;
    std::string m_user = dbms_testing::UniqueName("佐藤"), m_admin = dbms_testing::UniqueName("nxadm"),
                m_entry = dbms_testing::UniqueName("nxentry"), m_group = dbms_testing::UniqueName("nxclients");
    CString m_entryPw;
    bool m_roles = false;
};

// A new user on a workstation without the entry password is asked for the
// server's entry key: a wrong key is refused and asked again, the right one
// (as the server utility shows it, typed in small letters with blanks)
// registers the user and is kept for the suite's users only; it is never
// shown back. A user already registered is not asked.
TEST_F(EntryKeyOnAWorkstation, AskedForWhenANewUserRegisters)
{
    const std::string entryFile = (m_home / "loginadmin.entry").string();
    const CString key = FormatEntryKey(m_entryPw);
    ASSERT_EQ(key.GetLength(), m_entryPw.GetLength() + m_entryPw.GetLength() / 4 - 1);
    ASSERT_EQ(ParseEntryKey(key), m_entryPw);
    // Nothing a person reading it out could take for something else.
    EXPECT_EQ(std::string((LPCTSTR)key).find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789-"), std::string::npos)
        << (LPCTSTR)key;
    Entered entry;
    {
        // Cancelling the key brings the dialog back, which is cancelled.
        AfxTestHook hook;
        entry.okShows = 1;
        hook.AnswerMessageBox(IDYES, "新規ユーザー登録しますか");
        AnswerKey(hook, "ABCD-EFGH-IJKL-MNOP-QRST-UVWX");
        hook.AnswerMessageBox(IDOK, "登録キーが正しくありません。");
        AnswerKey(hook, "ＡＢ＊");
        hook.AnswerMessageBox(IDOK, "登録キーが正しくありません。");
        hook.AnswerDialog(IDD_ENTRYKEY, IDCANCEL);
        EXPECT_EQ(entry.UserEntry(), -1);
        EXPECT_EQ(entry.shows, 2);
        entry.shows = 0;
        entry.okShows = 1 << 30;
        EXPECT_EQ(hook.PendingAnswers(), 0u) << Texts(hook);
        EXPECT_FALSE(std::filesystem::exists(entryFile));
        EXPECT_FALSE(PsqlLogsIn(m_user, "Secret_1"));
    }
    {
        AfxTestHook hook;
        std::string typed = (LPCTSTR)key;
        for (char& c : typed) c = (char)tolower((unsigned char)c);
        hook.AnswerMessageBox(IDYES, "新規ユーザー登録しますか");
        AnswerKey(hook, "  " + typed + " ");
        EXPECT_EQ(entry.UserEntry(), 1) << Texts(hook);
        size_t questions = 0;
        for (const AfxShownRecord& r : hook.Shown()) questions += r.text.find("新規ユーザー登録しますか") != std::string::npos;
        EXPECT_EQ(questions, 1u) << Texts(hook);
        EXPECT_EQ(hook.PendingAnswers(), 0u) << Texts(hook);
        EXPECT_EQ(Texts(hook).find((LPCTSTR)m_entryPw), std::string::npos);
        EXPECT_TRUE(PsqlLogsIn(m_user, "Secret_1"));
        struct stat st;
        ASSERT_EQ(stat(entryFile.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0137, 0u) << std::oct << st.st_mode;
        std::ifstream in(entryFile);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(std::string("password=") + (LPCTSTR)m_entryPw + "\n"), std::string::npos);
        // The workstation's data source names the user's own login, as the
        // file holds it.
        std::ifstream ini(m_home / "odbc.ini");
        bool inside = false;
        std::string lastUser = "<none>";
        for (std::string line; std::getline(ini, line);) {
            if (!line.empty() && line[0] == '[') inside = line == "[" + std::string((LPCTSTR)CClientUserDlg::s_strDsn) + "]";
            else if (inside && line.rfind("LastUser", 0) == 0) lastUser = line.substr(line.find('=') + 1);
        }
        EXPECT_EQ(lastUser, dbms::ToUtf8(m_user));
    }
    {
        // Registered, the user logs in with his own login: no key asked.
        std::filesystem::remove(entryFile);
        AfxTestHook hook;
        EXPECT_EQ(entry.UserEntry(), 0) << Texts(hook);
        EXPECT_TRUE(hook.Shown().empty()) << Texts(hook);
    }
}

// Whether to register is asked before the entry key, which only a
// registration needs: a "no" asks for no key and brings the dialog back in
// place of ending the program; so does a "no" after the server's checks when
// this computer keeps the key. Nothing is registered.
TEST_F(EntryKeyOnAWorkstation, DecliningToRegisterGoesBackToTheDialog)
{
    for (bool keyKept : {false, true}) {
        if (keyKept) ASSERT_TRUE(SetEntryPassword(m_entryPw));
        Entered entry;
        entry.okShows = 1;
        AfxTestHook hook;
        hook.AnswerMessageBox(IDNO, "新規ユーザー登録しますか");
        EXPECT_EQ(entry.UserEntry(), -1) << keyKept;
        EXPECT_EQ(entry.shows, 2) << keyKept << ": " << Texts(hook);
        for (const AfxShownRecord& r : hook.Shown()) EXPECT_NE(r.dialogId, (UINT)IDD_ENTRYKEY) << keyKept;
        EXPECT_EQ(Texts(hook), "[" + m_user + "]でログインできませんでした。新規ユーザー登録しますか？|")
            << keyKept;
        ASSERT_NE(hook.Last(), nullptr);
        EXPECT_EQ(hook.Last()->caption, "新規ユーザー作成") << keyKept;
        EXPECT_EQ(hook.Last()->type & 0xF, (UINT)MB_YESNO) << keyKept;
        EXPECT_EQ(hook.PendingAnswers(), 0u) << keyKept;
        EXPECT_FALSE(PsqlLogsIn(m_user, "Secret_1")) << keyKept;
    }
}

}  // namespace

// The stored settings: only "ON" shows the stored password, and the
// settings' "ODBC" subkey goes only when it is there.
TEST(ClientUserSettings, PasswordCheckAndTheOdbcSubkey)
{
    CClientUserDlg store;
    HKEY h = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\ODBCINFO", &h));
    RegDeleteValue(h, "PASSWDCHK");
    EXPECT_EQ(0, store.GetPasswdChkReg());
    for (const char* v : {"on", "OFF", "ON "}) {
        RegSetValueEx(h, "PASSWDCHK", 0, REG_SZ, (const BYTE*)v, (DWORD)strlen(v) + 1);
        EXPECT_EQ(0, store.GetPasswdChkReg()) << v;
    }
    store.SetPasswdChkReg(1);
    EXPECT_EQ(1, store.GetPasswdChkReg());

    EXPECT_EQ(0, store.DeleteODBCReg());
    HKEY sub = NULL;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(h, "ODBC", &sub));
    RegCloseKey(sub);
    EXPECT_EQ(1, store.DeleteODBCReg());
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyEx(h, "ODBC", 0, KEY_READ, &sub));
    EXPECT_EQ(1, store.GetPasswdChkReg());
    RegCloseKey(h);
}
