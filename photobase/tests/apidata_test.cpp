// Data sources, the server settings of the workstation, the current user,
// logins and rights, shares and file access, on both engines.
#include "AdminLogin.h"
#include "Album.h"
#include "ApiDataSource.h"
#include "ApiFuncs.h"
#include "ClientUser.h"
#include "DBSystem.h"
#include "LoginAdminRes.h"
#include "net/net.h"
#include "win/codepage.h"
#include "win/pathmap.h"
#include "apitest.h"
#include "psql_program.h"

#include <sys/statvfs.h>

// Drives the data source, account, share and file functions and checks what they leave behind in
// the data source attributes, the registry and the database. A test queues its answers on an
// AfxTestHook before the call that opens the dialog; the handler then runs while the dialog is up
// and hands values back through captured locals, which are checked after the call. Some tests also
// change process-wide state, such as the attribute list and login in CClientUserDlg,
// CDBSystem::m_pdb and the current data source, and later code in the same process would see it.
// Tests that need one engine skip themselves by GetParam().
class ApiDataTest : public ApiTest {
protected:
    // Answers dialog 1009 with a server (and a name when it is enabled).
    static void DataSourceDialog(AfxTestHook& hook, const char* server, const char* name = nullptr)
    {
        // The lambda copies the pointers and not the text, so both strings must live until the
        // dialog has been answered. Callers pass literals or the c_str() of a local that outlasts
        // the call. A null name leaves the name field as the dialog filled it.
        hook.AnswerDialog(IDD_DATASOURCE, [server, name](CDialog* d) {
            if (name) AfxTestHook::SetText(d, IDC_DATASOURCE_NAME, name);
            AfxTestHook::SetText(d, IDC_DATASOURCE_SERVER, server);
            return AfxTestHook::Click(d, IDOK);
        });
    }
    // Tests read an empty result as "not there", both for a missing attribute and for a data
    // source that has been removed.
    std::string Attr(const std::string& dsn, const char* key) { return dbms::DataSourceAttribute(dsn, key); }
};

TEST_P(ApiDataTest, TheDataSourceDialogAsksBeforeReplacingAnother)
{
    AfxTestHook hook;
    // An existing data source: its name cannot change and no search runs.
    DSNRECORD record;
    record.strName = m_dsn.c_str();
    record.strServer = "srv1";
    // Starts at 0 so that the 1 expected after OK can come from nowhere but the dialog.
    record.bTrusted = 0;
    // Starts as the opposite of the expected value, so the check also fails if the handler does
    // not run.
    bool nameEnabled = true;
    hook.AnswerDialog(IDD_DATASOURCE, [&](CDialog* d) {
        nameEnabled = d->GetDlgItem(IDC_DATASOURCE_NAME)->IsWindowEnabled();
        AfxTestHook::SetText(d, IDC_DATASOURCE_SERVER, "srv2");
        return AfxTestHook::Click(d, IDOK);
    });
    CDlgDataSource dlg(&record);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(nameEnabled);
    EXPECT_STREQ(record.strServer, "srv2");
    EXPECT_EQ(record.bTrusted, 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->caption, "データソース設定");

    // A new name that another data source has: No stays, Yes replaces it.
    ASSERT_TRUE(dbms::AddDataSource("Taken", "SQLite3", {"Database=/tmp/taken.db"}));
    // The name is left empty, unlike the record above, and that makes the name field editable.
    DSNRECORD fresh;
    fresh.bTrusted = 0;
    int afterNo = 0;
    // Two answers for the same question, used in order: No for the first OK, Yes for the second.
    hook.AnswerMessageBox(IDNO, "既に同名のデータソースが存在します。");
    hook.AnswerMessageBox(IDYES, "既に同名のデータソースが存在します。");
    hook.AnswerDialog(IDD_DATASOURCE, [&](CDialog* d) {
        // Differs from "Taken" in case alone, so the question appears only if names are compared
        // without regard to case.
        AfxTestHook::SetText(d, IDC_DATASOURCE_NAME, "taken");
        AfxTestHook::SetText(d, IDC_DATASOURCE_SERVER, "srv3");
        // Click gives -1 while the dialog stays open. The first OK meets No and yields -1; the
        // second meets Yes, and its result closes the dialog.
        afterNo = AfxTestHook::Click(d, IDOK);
        return AfxTestHook::Click(d, IDOK);
    });
    CDlgDataSource again(&fresh);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(afterNo, -1);
    // An empty driver shows that the old entry is already gone when DoModal returns.
    EXPECT_EQ(Attr("Taken", "Driver"), "");
}

TEST_P(ApiDataTest, ServerSettingsChangeOnlyWhenTheTestConnectionWorks)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "server settings need a server";
    AfxTestHook hook;
    // A std::string cannot be built from a null pointer, so a PostgreSQL run needs SUITE_PG_HOST
    // to be set.
    std::string server = dbms_testing::Env("SUITE_PG_HOST");
    // A server that does not answer: the data source is as before.
    DataSourceDialog(hook, "192.0.2.1");
    // The three results seen in this test are -1 for a failed test connection, 1 for a changed
    // data source and 0 for a cancelled dialog.
    EXPECT_EQ(ChangeDSNConfig(), -1);
    // Server and trusted flag are both checked, because a failed attempt must not leave the data
    // source half rewritten.
    EXPECT_EQ(Attr(m_dsn, "Servername"), server);
    EXPECT_EQ(Attr(m_dsn, "TRUSTED_CONNECTION"), "");
    bool reported = false;
    // The message is searched for in all records, not just the last, and matched as a prefix, so
    // text that follows the sentence does not matter.
    for (const AfxShownRecord& r : hook.Shown())
        reported = reported || r.text.find("エラーのためデータベースに接続できませんでした。") == 0;
    EXPECT_TRUE(reported);
    // The working server: the data source names it, and the photo folder
    // becomes the server's shared folder.
    CreateServerTables(&db, "srv\\photo", 0);
    DataSourceDialog(hook, server.c_str());
    EXPECT_EQ(ChangeDSNConfig(), 1);
    EXPECT_EQ(Attr(m_dsn, "Servername"), server);
    EXPECT_EQ(Attr(m_dsn, "TRUSTED_CONNECTION"), "YES");
    // The string works both ways: the key name "Pic" goes in and its folder comes out. The share
    // was stored as srv\photo, and the folder has the two leading backslashes added.
    CString pic = "Pic";
    ASSERT_EQ(RegGetDir(pic), 0);
    EXPECT_STREQ(pic, "\\\\srv\\photo");
    hook.AnswerDialog(IDD_DATASOURCE, IDCANCEL);
    EXPECT_EQ(ChangeDSNConfig(), 0);
}

TEST_P(ApiDataTest, TheConnectionSequenceOffersTheDataSourceSetUp)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "server data sources need a server";
    AfxTestHook hook;
    // The workstation's data source names a server that does not answer.
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    // The dialog handler below fills in nothing but the server, so port, database and client
    // encoding have to come from this shared list.
    CClientUserDlg::s_aDsnAttributes.Add(("Port=" + std::string(dbms_testing::Env("SUITE_PG_PORT"))).c_str());
    CClientUserDlg::s_aDsnAttributes.Add(("Database=" + m_test->Name()).c_str());
    CClientUserDlg::s_aDsnAttributes.Add("ConnSettings=SET client_encoding TO 'UTF8'");
    dbms::RemoveDataSource("OstrelDB8");
    // Both spellings of the server attribute carry an address reserved for documentation, where no
    // host is expected to answer.
    ASSERT_TRUE(dbms::AddDataSource("OstrelDB8", "PostgreSQL ANSI",
                                    {"Servername=192.0.2.1", "SERVER=192.0.2.1", "Database=" + m_test->Name()}));
    CString name = "OstrelDB8";
    RegSetCurDsn(name);
    // The sequence's question is a message box of the program.
    AFX_REPORT_ERROR_HOOK old = AfxSetReportErrorHook([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
    hook.AnswerMessageBox(IDYES, "データソースを再設定しますか？");
    std::string server = dbms_testing::Env("SUITE_PG_HOST");
    DataSourceDialog(hook, server.c_str());
    {
        // The constructor runs the whole sequence: failed connection, question, dialog, new
        // connection. The queued answers and the report hook must therefore be in place before it,
        // and the block ends the object before they are taken away.
        CDBSystem sys(NULL, NULL, 1);
        EXPECT_EQ(sys.m_nStatus, 1);
    }
    // The report hook is process-wide, so the previous one goes back before other tests run.
    AfxSetReportErrorHook(old);
    EXPECT_EQ(Attr("OstrelDB8", "Servername"), server);
    // Goes in as "Picture" and comes back as the key registered for it. Here 0 means success.
    CString key = "Picture";
    ASSERT_EQ(RegGetKeys(key), 0);
    EXPECT_STREQ(key, "Pic");
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    dbms::RemoveDataSource("OstrelDB8");
}

// A workstation on its local database switches to the server from the
// program: dialog 1009 names the server with its port and database, the
// login step that follows shows them and registers the user there, and the
// server's data folder, not reached yet, is asked for once and recorded.
TEST_P(ApiDataTest, AWorkstationSwitchesToTheServer)
{
    if (GetParam() != dbms::Engine::PostgreSQL) GTEST_SKIP() << "server data sources need a server";
    const std::string host = dbms_testing::Env("SUITE_PG_HOST"), port = dbms_testing::Env("SUITE_PG_PORT");
    // Roles belong to the whole PostgreSQL server and not to one database, so unique names keep
    // runs on the same server from colliding.
    const std::string server = dbms_testing::UniqueName("SRV"), login = dbms_testing::UniqueName("yamada");
    ASSERT_EQ(CreateServerTables(&db, (server + "\\NxData").c_str(), 1), 1);
    // The server's registration functions and its entry login, as the
    // server set-up makes them (the test server's login is the administrator).
    const std::string entry = dbms_testing::UniqueName("nxentry"), group = dbms_testing::UniqueName("nxclients");
    // Opened for appending so that earlier settings in the file survive. The stream is a temporary
    // and closes at the end of this statement, so the names are on disk before
    // InstallServerFunctions, which is not passed them, is called.
    std::ofstream(m_system / "loginadmin.ini", std::ios::app) << "[entry]\nuser=" << entry << "\ngroup=" << group << "\n";
    CString entryPw = MakeRandomPassword(), why;
    ASSERT_EQ(InstallServerFunctions(&db, &db, dbms_testing::Env("SUITE_PG_USER"), entryPw, &why), 1) << (LPCTSTR)why;
    // The one generated password goes to the server functions and to the workstation, so that the
    // two sides agree.
    ASSERT_TRUE(SetEntryPassword(entryPw));
    // DROP OWNED comes first because PostgreSQL refuses to drop a role that still owns objects or
    // holds privileges. TryExec is used since DROP OWNED has no IF EXISTS form and fails for a
    // role that was not created.
    auto dropRoles = [&] {
        dbms::Stmt st(db.m_hdbc);
        for (const std::string& r : {login, entry, group}) {
            st.TryExec("DROP OWNED BY \"" + r + "\"");
            st.TryExec("DROP ROLE IF EXISTS \"" + r + "\"");
        }
    };
    // Nothing of the server on this workstation yet.
    CClientUserDlg::s_strUser.Empty();
    CClientUserDlg::s_strPasswd.Empty();
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    CClientUserDlg::s_strDriver = "PostgreSQL ANSI";
    dbms::RemoveDataSource("OstrelDB8");
    CString local = "";
    RegSetCurDsn(local);
    // The dialog object is not shown; it serves to reach the stored registration, whose data
    // source, server and user are blanked here.
    CClientUserDlg reg(NULL);
    CString none = "";
    reg.SetDsnReg(none);
    reg.SetServerReg(none);
    reg.SetUserReg(none);
    // Plays the mounted share. It must exist before the folder question, which refuses a folder it
    // cannot find.
    std::filesystem::path mount = m_home / "mnt" / "NxData";
    std::filesystem::create_directories(mount);

    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    std::string nameShown, offered;
    int badPort = 0;
    // The handler walks through one session: read the name, enter a sample server to see what is
    // offered, try a bad port, then give the working values.
    hook.AnswerDialog(IDD_DATASOURCE, [&](CDialog* d) {
        nameShown = AfxTestHook::GetText(d, IDC_DATASOURCE_NAME);
        AfxTestHook::SetText(d, IDC_DATASOURCE_SERVER, "photo-srv.example.com");
        // The usual port and the database named after the server are offered.
        offered = AfxTestHook::GetText(d, IDC_DATASOURCE_PORT) + " " + AfxTestHook::GetText(d, IDC_DATASOURCE_DATABASE);
        AfxTestHook::SetText(d, IDC_DATASOURCE_SERVER, host.c_str());
        // Port 0 has to be refused. Click then returns -1 with the dialog still open, which lets
        // the handler go on and correct it.
        AfxTestHook::SetText(d, IDC_DATASOURCE_PORT, "0");
        badPort = AfxTestHook::Click(d, IDOK);
        AfxTestHook::SetText(d, IDC_DATASOURCE_PORT, port.c_str());
        // Typed after the server, because entering a server is what fills in a port and a database
        // name.
        AfxTestHook::SetText(d, IDC_DATASOURCE_DATABASE, m_test->Name().c_str());
        return AfxTestHook::Click(d, IDOK);
    });
    CString name;
    ASSERT_EQ(ChooseServerDataSource(name), 1);
    EXPECT_EQ(nameShown, "OstrelDB8");
    // The database offered is the host name up to its first dot: photo-srv.example.com gives
    // photo-srv.
    EXPECT_EQ(offered, "5432 photo-srv");
    EXPECT_EQ(badPort, -1);
    EXPECT_STREQ(name, "OstrelDB8");
    // The driver manager's own file names the server, port and database.
    {
        // Read as plain text rather than through the dbms functions, so a mistake shared by their
        // writing and reading sides cannot hide.
        std::ifstream in(m_home / "odbc.ini");
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = ini.find("[OstrelDB8]");
        ASSERT_NE(at, std::string::npos) << ini;
        // Cuts from the header to the next line that starts with a bracket. For the last section
        // find gives npos; npos - at is still huge, and substr stops at the end of the text.
        std::string section = ini.substr(at, ini.find("\n[", at + 1) - at);
        for (const std::string& v : {host, port, m_test->Name()})
            EXPECT_NE(section.find(v), std::string::npos) << v << " in\n" << section;
    }

    // The connection sequence on it: the login dialog shows that server,
    // the new user is registered, the data folder is asked for.
    RegSetCurDsn(name);
    std::string shownServer, shownPort, shownDatabase, shareText;
    hook.AnswerDialog(IDD_CLIENTUSER, [&](CDialog* d) {
        shownServer = AfxTestHook::GetText(d, IDC_CU_SERVERLIST);
        shownPort = AfxTestHook::GetText(d, IDC_CU_PORT);
        shownDatabase = AfxTestHook::GetText(d, IDC_CU_DATABASE);
        AfxTestHook::SetText(d, IDC_CU_USER, login.c_str());
        AfxTestHook::SetText(d, IDC_CU_PASSWD, "Photo_1");
        int r = AfxTestHook::Click(d, IDOK);
        // A refused OK returns a negative value. Cancelling then ends the modal loop, so the test
        // fails in its checks instead of hanging.
        return r >= 0 ? r : AfxTestHook::Click(d, IDCANCEL);
    });
    // The login library's questions are message boxes of the program.
    AFX_REPORT_ERROR_HOOK oldReport =
        AfxSetReportErrorHook([](LPCTSTR text, UINT type) { return AfxMessageBox(text, type); });
    hook.AnswerMessageBox(IDYES, "新規ユーザー登録しますか");
    hook.AnswerMessageBox(IDOK, "指定したフォルダが見つかりません。");
    hook.AnswerDialog(IDD_SHAREFOLDER, [&](CDialog* d) {
        shareText = AfxTestHook::GetText(d, IDC_SHAREFOLDER_TEXT);
        // The missing folder brings up the message answered above and leaves the question open;
        // the existing folder is accepted on the second try.
        AfxTestHook::SetText(d, IDC_SHAREFOLDER_PATH, (m_home / "missing").c_str());
        EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
        AfxTestHook::SetText(d, IDC_SHAREFOLDER_PATH, mount.c_str());
        return AfxTestHook::Click(d, IDOK);
    });
    int status = 0;
    {
        // Connecting, registering the user and asking for the folder all happen in this
        // constructor. The status is copied out because the object is gone when it is checked.
        CDBSystem sys(NULL, NULL, 0);
        status = sys.m_nStatus;
    }
    // The object has just been destroyed, so the shared pointer is cleared before other code can
    // read it.
    CDBSystem::m_pdb = nullptr;
    AfxSetReportErrorHook(oldReport);
    // Collects every text shown, so a failed status check prints what the sequence complained
    // about.
    std::string shown;
    for (const AfxShownRecord& r : hook.Shown()) shown += r.text + "\n";
    EXPECT_EQ(status, 1) << shown;
    EXPECT_EQ(shownServer, host);
    EXPECT_EQ(shownPort, port);
    EXPECT_EQ(shownDatabase, m_test->Name());
    std::string upper = server;
    // The question shows the server name in capitals. The cast is needed because toupper is
    // undefined for negative char values.
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    EXPECT_NE(shareText.find("\\\\" + upper + "\\NxData"), std::string::npos) << shareText;
    // Looked up in the spelling used for the share, although the question showed capitals.
    EXPECT_EQ(net::MapUncPath("\\\\" + server + "\\NxData"), mount.string());
    // The user's login exists on the server, checked by its own client.
    EXPECT_EQ(dbms_testing::RunProgram({dbms_testing::PsqlProgram(), "-X", "-q", "-A", "-t", "-h", host, "-p", port, "-U",
                                        dbms_testing::Env("SUITE_PG_USER"), "-d", m_test->Name(), "-c",
                                        "SELECT count(*) FROM pg_roles WHERE rolname = '" + login + "'"},
                                       {std::string("PGPASSWORD=") + (dbms_testing::Env("SUITE_PG_PASSWORD")
                                                                           ? dbms_testing::Env("SUITE_PG_PASSWORD")
                                                                           : "")}),
              std::vector<std::string>{"1"});
    // A second connection finds the folder without asking.
    size_t asked = hook.Shown().size();
    {
        CDBSystem again(NULL, NULL, 1);
        EXPECT_EQ(again.m_nStatus, 1);
    }
    CDBSystem::m_pdb = nullptr;
    // Starts at the number of records taken before the second connection, so only what that
    // connection showed is examined.
    for (size_t i = asked; i < hook.Shown().size(); ++i) EXPECT_NE(hook.Shown()[i].dialogId, (UINT)IDD_SHAREFOLDER);

    reg.DeleteUser2Server(CString(), login.c_str(), "");
    // The roles would outlive the test's database, so they are dropped explicitly.
    dropRoles();
    net::CancelConnection("\\\\" + server + "\\NxData");
    const char* config = getenv("XDG_CONFIG_HOME");
    // Deletes the recorded folder mapping, which a later test would otherwise find. A path that is
    // not there is no error for remove.
    if (config) std::filesystem::remove(std::filesystem::path(config) / "nxsuite" / "net" / "unc.ini");
    dbms::RemoveDataSource("OstrelDB8");
    CClientUserDlg::s_aDsnAttributes.RemoveAll();
    // The sequence above ran with a different user; the login from the environment is put back for
    // the tests that follow.
    CClientUserDlg::s_strUser = dbms_testing::Env("SUITE_PG_USER");
    CClientUserDlg::s_strPasswd = dbms_testing::Env("SUITE_PG_PASSWORD");
}

// The data folder's question: the folder picked with 参照 is shown as this
// computer names it and is what OK records; a folder typed in the drive form
// is taken too. The folder's name holds Japanese.
TEST_P(ApiDataTest, TheDataFolderPickedIsTheOneRecorded)
{
    if (GetParam() != dbms::Engine::SQLite) GTEST_SKIP() << "no database is used: once is enough";
    const std::filesystem::path mount = m_home / u8"マウント" / u8"写真";
    std::filesystem::create_directories(mount);
    // The path is held in UTF-8 while dialog texts are in the program's code page, so the expected
    // text is converted before comparing.
    const std::string mountCp = win::FromUtf8(mount.string());
    // GetModuleHandle finds a module that is already loaded and loads nothing, so this stops early
    // if the browse button could not work.
    ASSERT_NE(GetModuleHandle("common.dll"), nullptr) << "the folder browser's library is not in the process";
    AfxTestHook hook;
    for (bool typed : {false, true}) {
        // Each pass has its own share name; otherwise the mapping recorded by the first would
        // answer for the second.
        const std::string remote = typed ? "\\\\FILESRV9\\Typed" : "\\\\FILESRV9\\Picked";
        std::string shown;
        int okResult = 0;
        hook.AnswerDialog(IDD_SHAREFOLDER, [&](CDialog* d) {
            if (typed) {
                AfxTestHook::SetText(d, IDC_SHAREFOLDER_PATH, win::ToWindowsPath(mount.string()).c_str());
            } else {
                // Queued before the click that opens the folder dialog. The trailing backslash is
                // deliberate: the field must show the folder without it, as mountCp has none.
                hook.AnswerFolderDialog(TRUE, (win::ToWindowsPath(mount.string()) + "\\").c_str());
                AfxTestHook::Click(d, IDC_SHAREFOLDER_BROWSE);
                shown = AfxTestHook::GetText(d, IDC_SHAREFOLDER_PATH);
            }
            okResult = AfxTestHook::Click(d, IDOK);
            return okResult >= 0 ? okResult : AfxTestHook::Click(d, IDCANCEL);
        });
        // Asked for a folder below the share, yet the mapping is recorded for the share itself:
        // remote\a.jpg resolves to a.jpg directly in mount.
        EXPECT_EQ(MapServerFolder((remote + "\\below").c_str()), 1) << typed;
        EXPECT_EQ(okResult, IDOK) << typed;
        if (!typed) EXPECT_EQ(shown, mountCp);
        EXPECT_EQ(net::MapUncPath(remote + "\\a.jpg"), (mount / "a.jpg").string()) << typed;
    }
    for (const AfxShownRecord& r : hook.Shown()) EXPECT_NE(r.kind, AfxShownRecord::MessageBox) << r.text;
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config) std::filesystem::remove(std::filesystem::path(config) / "nxsuite" / "net" / "unc.ini");
}

TEST_P(ApiDataTest, TheLocalDataSourceIsRepointedAndItsFileMeasured)
{
    auto file = DataFile("photo.db", "x");
    ASSERT_TRUE(dbms::AddDataSource("", "SQLite3", {"Database=/tmp/none.db", "DBQ=/tmp/none.db"}));
    // The data source exists but its file does not, so the result is 0. It turns to 1 once the
    // source points at a real file.
    EXPECT_EQ(CheckODBC(""), 0);
    ASSERT_EQ(ChangeDataSource(file.c_str()), 1);
    EXPECT_STREQ(GetPathODBC(""), file.c_str());
    EXPECT_EQ(CheckODBC(""), 1);
    struct statvfs fs;
    ASSERT_EQ(statvfs(file.c_str(), &fs), 0);
    // The size counts whole blocks: the file holds one byte, so with 4096-byte blocks the result
    // is 4096 and not 1.
    EXPECT_EQ(GetSizeODBC(""), (int)fs.f_bsize);
    EXPECT_EQ(GetSizeODBC("NoSuchSource"), 0);
    // The empty name is the local database: the current data source, which
    // exists while its data source does.
    CString none = "";
    RegSetCurDsn(none);
    EXPECT_EQ(IsDBLocal(), 1);
    EXPECT_EQ(IsDBExist(), 1);
    dbms::RemoveDataSource("");
    // The current name is unchanged; removing its data source is enough to make the database count
    // as absent.
    EXPECT_EQ(IsDBExist(), 0);
}

TEST_P(ApiDataTest, KeysAndNamesFitTheCallersBuffers)
{
    char key[256] = {0};
    // The function takes no buffer size, so the caller must provide enough room.
    EXPECT_STREQ(GetSoftwareKey(key), "Zelk Arden Inc.\\NxOstrel");
    EXPECT_EQ(GetCurDSN(key, sizeof key), 1);
    EXPECT_STREQ(key, m_dsn.c_str());
    // Five bytes hold "same" and its terminator. The data source name does not fit, and the buffer
    // must then stay untouched rather than receive a shortened name.
    char tiny[5] = "same";
    EXPECT_EQ(GetCurDSN(tiny, sizeof tiny), 0);
    EXPECT_STREQ(tiny, "same");
}

TEST_P(ApiDataTest, TheCurrentUserLoginsAndRights)
{
    char login[128] = {0};
    ASSERT_EQ(GetUserNameA(login, sizeof login), 1);
    // On PostgreSQL the name is the database login, not the account of the operating system.
    if (GetParam() == dbms::Engine::PostgreSQL) EXPECT_STREQ(login, dbms_testing::Env("SUITE_PG_USER"));
    EXPECT_GT(strlen(login), 0u);

    std::string user = dbms_testing::UniqueName("nxapi");
    // The semicolon separates attributes in an ODBC connection string, so this password shows up
    // missing quoting.
    EXPECT_EQ(AddUserName(user.c_str(), "pw;1"), 0);
    CStringArray logins;
    EnumUserName(logins);
    bool listed = false;
    for (int i = 0; i < logins.GetSize(); ++i) listed = listed || logins[i] == user.c_str();
    EXPECT_TRUE(listed);
    EXPECT_EQ(SetUserPerm(user.c_str(), "PICTURE", 1 | 8), 0);
    // Compared for equality: exactly the two bits set, 1 | 8 = 9, must come back, with no further
    // right.
    EXPECT_EQ(GetUserPerm(user.c_str(), "PICTURE"), 1 | 8);
    DelUserName(user.c_str());
    // Emptied first so that names from the earlier listing cannot be mistaken for current ones.
    logins.RemoveAll();
    EnumUserName(logins);
    for (int i = 0; i < logins.GetSize(); ++i) EXPECT_STRNE(logins[i], user.c_str());

    // The server's shared folder, without its leading backslashes.
    CreateServerTables(&db, "\\\\srv\\photo", 0);
    CString share;
    GetShareFld(share);
    EXPECT_STREQ(share, "srv\\photo");
    // The count is back at zero, so the calls above have released what they took.
    EXPECT_EQ(GetPhotobaseApp()->m_nApiRef, 0);
}

TEST_P(ApiDataTest, TheAlbumsHolderIsNamedByItsLogin)
{
    AddConstruction(5, "工事", "", 50, 51);
    Exec("INSERT INTO ALBUM (ALB_RECNO, CON_RECNO, ALB_NAME) VALUES (1, 5, 'A')");
    DB3Init();
    // Saved before Connect, which changes the shared connection identity.
    CString api = CDBSystem::m_connect_id;
    Client& other = Connect();
    // Must stay in scope until the end of the checks, since this object holds the lock that
    // OpenAlb has to run into.
    CAlbum album(1, other.pdb);
    EXPECT_EQ(album.SetLock(), 1);
    // Puts the library's own database and identity back. Without this OpenAlb would act as the
    // other client and not meet a foreign lock.
    CDBSystem::m_pdb = GetPhotobaseApp()->m_pApiDb;
    CDBSystem::m_connect_id = api;
    EXPECT_EQ(OpenAlb(1), -1);
    char holder[128] = {0};
    ASSERT_EQ(GetUserAlb(holder, sizeof holder), 1);
    EXPECT_STREQ(holder, other.name);
    CloseAlb(1);
    char computer[64] = {0};
    // In and out parameter: it must hold the buffer size before the call.
    DWORD size = sizeof computer;
    ASSERT_TRUE(GetComputerName(computer, &size));
    EXPECT_EQ(IsExistComUser(computer), 1);
    EXPECT_EQ(IsExistComUser("NOSUCHPC"), 0);
}

TEST_P(ApiDataTest, FilesSizesWorkstationUserAndFolderRights)
{
    // An arbitrary value that has to survive the failed call, showing that nothing is written on
    // error.
    DWORD size = 77;
    EXPECT_EQ(GetFileSizeByName((m_home / "missing").c_str(), &size), -1);
    EXPECT_EQ(size, 77u);
    auto file = DataFile("three.txt", "abc");
    EXPECT_EQ(GetFileSizeByName(file.c_str(), &size), 0);
    EXPECT_EQ(size, 3u);

    CString user = "佐藤";
    CClientUserDlg reg(NULL);
    reg.SetUserReg(user);
    char computer[64] = {0};
    DWORD length = sizeof computer;
    GetComputerName(computer, &length);
    char text[128] = {0};
    ASSERT_EQ(GetLgcUserName(text, sizeof text), 1);
    // For a computer named PC1 the text would be [PC1]佐藤.
    EXPECT_EQ(std::string(text), "[" + std::string(computer) + "]" + (LPCTSTR)user);
    CString read;
    // Success is 0 here, while GetLgcUserName above reports it with 1.
    EXPECT_EQ(GetLoginUser(read), 0);
    EXPECT_STREQ(read, user);

    // Rights go to the named group only, inherited below the folder.
    auto folder = m_home / "shared";
    // The subfolder exists before the rights are set, so its list shows that they also reach
    // folders already there.
    std::filesystem::create_directories(folder / "sub");
    CString path = win::ToWindowsPath(folder.string()).c_str();
    EXPECT_EQ(AddAccountAccess(path, "users", GENERIC_READ | GENERIC_EXECUTE), 0u);
    auto acl = dbms_testing::RunProgram({"/usr/bin/getfacl", "-p", (folder / "sub").string()});
    bool group = false, others = false;
    for (const std::string& line : acl) {
        group = group || line == "group:users:r-x";
        others = others || line == "other::rwx";
    }
    EXPECT_TRUE(group);
    EXPECT_FALSE(others);
    CString empty;
    // An empty path and empty rights are both refused with Win32 error 87,
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(AddAccountAccess(empty, "users", GENERIC_READ), 87u);
    EXPECT_EQ(AddAccountAccess(path, "users", 0), 87u);
    CString unc = "\\\\nosrv\\noshare";
    EXPECT_EQ(AddAccountAccess(unc, "users", GENERIC_READ), (DWORD)ERROR_BAD_NETPATH);
}

// TEST_P bodies do not run until they are instantiated with parameters, so this line is what runs
// the tests above.
INSTANTIATE_ON_BOTH_ENGINES(ApiDataTest);
