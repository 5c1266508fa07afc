// The window side of the photo database library: the album-flag question,
// the file location prompt, control layout and the editing-window search.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "DBSystem.h"
#include "FileFuncs.h"
#include "PhotobaseApp.h"
#include "Dib.h"
#include "Recset.h"
#include "common_res.h"
#include "dbms/dialect.h"
#include "dbms_testdb.h"

namespace {

// The tests below create real windows and dialogs, so the window system is started once before the
// first of them runs.
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// The test framework takes ownership of the environment. The variable exists so that the
// registration runs before main.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

const char kOptions[] = "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS";

// The key is made if it is missing. A failed assertion leaves only this function, and the calling
// test goes on.
void SetOption(const char* name, DWORD value)
{
    HKEY h = NULL;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kOptions, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp), ERROR_SUCCESS);
    RegSetValueEx(h, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(h);
}

// The result 99 means that the key or the value is missing. The read is not checked; value simply
// keeps its start value, which cannot be mistaken for a stored 0 or 1.
DWORD GetOption(const char* name)
{
    HKEY h = NULL;
    DWORD value = 99, size = sizeof value, type = 0;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kOptions, 0, KEY_READ, &h) != ERROR_SUCCESS) return 99;
    RegQueryValueEx(h, name, NULL, &type, (LPBYTE)&value, &size);
    RegCloseKey(h);
    return value;
}

TEST(AlbumFlagQuestion, AsksWithTheCheckBoxAndKeepsItsState)
{
    AfxTestHook hook;
    // No automatic flag: no question, whatever the rest says.
    SetOption("AUTOALBFLAG", 0);
    SetOption("ALBFLAGMSG", 1);
    EXPECT_EQ(AskAlbumFlagUpdate(), 0);
    // Automatic flag without the question.
    SetOption("AUTOALBFLAG", 1);
    SetOption("ALBFLAGMSG", 0);
    EXPECT_EQ(AskAlbumFlagUpdate(), 1);
    // None of the calls so far may have opened a dialog: the two options alone decided the answer.
    EXPECT_TRUE(hook.Shown().empty());

    // The question: the box unticked, then "はい".
    SetOption("ALBFLAGMSG", 1);
    SetOption("ALBFLAGEXCEPT", 1);
    std::string text, check;
    // The answer is queued before the call that opens the dialog. The texts are copied inside it,
    // because the controls exist only while the dialog is up.
    hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) {
        text = AfxTestHook::GetText(dlg, IDC_MSG_TEXT);
        check = AfxTestHook::GetText(dlg, IDC_MSG_CHECK);
        // The stored option is 1, so the box starts ticked and one click clears it. That is why 0
        // is expected in the settings afterwards.
        AfxTestHook::Click(dlg, IDC_MSG_CHECK);
        return AfxTestHook::Click(dlg, IDC_MSG_BUTTON1);
    });
    EXPECT_EQ(AskAlbumFlagUpdate(), 1);
    EXPECT_EQ(text, "アルバムに貼付けられた写真の整理フラグを更新してもよろしいですか？");
    EXPECT_EQ(check, "非提出の写真は更新しない");
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->caption, "写真整理フラグの更新");
    EXPECT_EQ(GetOption("ALBFLAGEXCEPT"), 0u);
    // "いいえ".
    hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) { return AfxTestHook::Click(dlg, IDC_MSG_BUTTON2); });
    // Answering no without touching the box leaves the stored 0 as it was.
    EXPECT_EQ(AskAlbumFlagUpdate(), 0);
    EXPECT_EQ(GetOption("ALBFLAGEXCEPT"), 0u);
}

TEST(FileLocationPrompt, ThreeWaysOut)
{
    AfxTestHook hook;
    // "参照": a chosen file ends the prompt with its path.
    std::string shown;
    hook.AnswerDialog(IDD_FILELOCATION, [&](CDialog* dlg) {
        shown = AfxTestHook::GetText(dlg, IDC_FILELOC_TEXT);
        return AfxTestHook::Click(dlg, IDC_FILELOC_BROWSE);
    });
    AfxFileAnswer picked;
    picked.paths = {"/tmp/photo/P0001.JPG"};
    // Both answers have to be waiting before DoModal, since the file dialog opens from inside the
    // handler of the first one.
    hook.AnswerFileDialog(picked);
    CFileLocationDlg dlg;
    dlg.m_strMessage = "P0001.JPG が見つかりません。";
    EXPECT_EQ(dlg.DoModal(), IDC_FILELOC_BROWSE);
    EXPECT_EQ(shown, "P0001.JPG が見つかりません。");
    EXPECT_STREQ(dlg.m_strPath, "/tmp/photo/P0001.JPG");
    const AfxShownRecord* file = nullptr;
    // The prompt itself is recorded too, so the loop picks out the file dialog by its kind.
    for (const AfxShownRecord& r : hook.Shown())
        if (r.kind == AfxShownRecord::FileDialog) file = &r;
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->text, "画像ファイルの読込み");
    EXPECT_NE(file->filter.find("*.jpg;*.bmp;*.tiff;*.gif;*.fpx"), std::string::npos);

    // A cancelled file dialog leaves the prompt open; "スキップ" and
    // "処理キャンセル" end it with their own results.
    struct Case {
        UINT button;
        int result;
    } cases[] = {{IDC_FILELOC_SKIP, IDC_FILELOC_SKIP}, {IDCANCEL, IDCANCEL}};
    for (const Case& c : cases) {
        AfxFileAnswer cancelled;
        cancelled.bOK = FALSE;
        hook.AnswerFileDialog(cancelled);
        int afterBrowse = 0;
        hook.AnswerDialog(IDD_FILELOCATION, [&](CDialog* d) {
            // A click returns -1 while the dialog stays open, which shows that the cancelled file
            // dialog did not end the prompt. The second click then closes it.
            afterBrowse = AfxTestHook::Click(d, IDC_FILELOC_BROWSE);
            return AfxTestHook::Click(d, c.button);
        });
        CFileLocationDlg again;
        EXPECT_EQ(again.DoModal(), c.result);
        EXPECT_EQ(afterBrowse, -1);
        EXPECT_TRUE(again.m_strPath.IsEmpty());
    }
}

TEST(OffsetDlgItem, ModesMoveOrResize)
{
    // The two offsets differ, 10 across and 5 down, so swapped directions would show up in the
    // expected changes.
    struct Case {
        int mode;
        int dLeft, dTop, dWidth, dHeight;
    } cases[] = {
        {0, 0, 0, 10, 5},    // widen and heighten
        {1, 10, 5, 0, 0},    // move
        {2, 0, 5, 10, 0},    // widen and move down
        {3, 0, 0, 0, 0},     // unknown mode: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        AfxTestHook hook;
        CRect before, after;
        // The control exists only while the dialog is shown, so it is moved and measured inside
        // the answer, and the rectangles are compared afterwards.
        hook.AnswerDialog(IDD_FILELOCATION, [&](CDialog* dlg) {
            CWnd* item = dlg->GetDlgItem(IDC_FILELOC_SKIP);
            item->GetWindowRect(&before);
            // Window rectangles come in screen coordinates. Converting both to the dialog's client
            // area keeps the dialog's own position out of the comparison.
            dlg->ScreenToClient(&before);
            OffsetDlgItem(dlg, IDC_FILELOC_SKIP, 10, 5, c.mode);
            item->GetWindowRect(&after);
            dlg->ScreenToClient(&after);
            return AfxTestHook::Click(dlg, IDCANCEL);
        });
        CFileLocationDlg dlg;
        dlg.DoModal();
        EXPECT_EQ(after.left - before.left, c.dLeft);
        EXPECT_EQ(after.top - before.top, c.dTop);
        EXPECT_EQ(after.Width() - before.Width(), c.dWidth);
        EXPECT_EQ(after.Height() - before.Height(), c.dHeight);
    }
}

TEST(SubAppWindows, VisibleUnownedTitledWindowsOnly)
{
    // The database is declared before the connection, so the connection is destroyed first.
    dbms_testing::TestDatabase test(dbms::Engine::SQLite);
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
    CDBSystem sys(NULL, &db);
    EXPECT_EQ(sys.IsSubAppOpen(), 0);
    const char* cls = AfxRegisterWndClass(0);
    CWnd hidden, editor, joined;
    // The title would match, so only the missing WS_VISIBLE keeps this window from being found.
    ASSERT_TRUE(hidden.CreateEx(0, cls, "画像編集 - hidden", WS_POPUP, 0, 0, 50, 50, NULL, NULL));
    EXPECT_EQ(sys.IsSubAppOpen(), 0);   // invisible windows do not count
    ASSERT_TRUE(editor.CreateEx(0, cls, "画像編集 - P0001.JPG", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL));
    EXPECT_EQ(sys.IsSubAppOpen(), 1);
    EXPECT_EQ(sys.m_hSubAppWnd, editor.GetSafeHwnd());
    // The first match is destroyed before the next window is made, so the second search can only
    // find the window titled つなぎ写真.
    editor.DestroyWindow();
    ASSERT_TRUE(joined.CreateEx(0, cls, "つなぎ写真", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, NULL, NULL));
    EXPECT_EQ(sys.IsSubAppOpen(), 1);
    EXPECT_EQ(sys.m_hSubAppWnd, joined.GetSafeHwnd());
    joined.DestroyWindow();
    hidden.DestroyWindow();
    EXPECT_EQ(sys.IsSubAppOpen(), 0);
}

TEST(PhotobaseApp, RemovesALeftoverTemporaryDataSource)
{
    // The data source has to exist before the object is made, to stand for one left by an earlier
    // run.
    ASSERT_TRUE(dbms::AddDataSource(CPhotobaseApp::s_szServerUtilDsn, "SQLite3", {"Database=/tmp/none.db"}));
    {
        CPhotobaseApp app;
        EXPECT_EQ(app.m_nApiRef, 0);
    }
    // The block above has ended, so both constructor and destructor have run by now. An empty
    // driver name shows that the entry is gone.
    EXPECT_EQ(dbms::DataSourceAttribute(CPhotobaseApp::s_szServerUtilDsn, "Driver"), "");
    // The library's object is not the program's application object.
    EXPECT_NE((CCmdTarget*)AfxGetApp(), (CCmdTarget*)GetPhotobaseApp());
}

}  // namespace

namespace {

// Records the private messages that reach it.
class MainWindow : public CWnd {
public:
    std::vector<UINT> received;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Messages of the system itself, such as those sent on creation, lie below WM_USER and are
        // not recorded. All of them are still passed on to CWnd.
        if (message >= WM_USER) received.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

// A server connection lost under an open tells the program's main window
// (message WM_USER + 4) and still raises the error.
TEST(RecsetLinkFailure, TellsTheMainWindow)
{
    if (!dbms_testing::PgAvailable()) GTEST_SKIP() << "SUITE_PG_HOST is not set";
    dbms_testing::TestDatabase test(dbms::Engine::PostgreSQL);
    // Two connections are needed: admin ends the session of db from outside and must itself
    // survive.
    CDatabase db, admin;
    ASSERT_TRUE(db.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
    ASSERT_TRUE(admin.OpenEx(test.Connect().c_str(), CDatabase::noOdbcDialog));
    admin.ExecuteSQL("CREATE TABLE T1 (A INTEGER)");
    // The session number can only be asked for while the connection still works.
    int spid = db.GetDialect().OwnSession(db.m_hdbc).spid;

    CWinApp* app = AfxGetApp();
    std::unique_ptr<CWinApp> own;
    // The test program may have no application object. One made here is held by own until the end
    // of the test, because the main window is looked up through it.
    if (!app) {
        own = std::make_unique<CWinApp>("linktest");
        app = own.get();
    }
    MainWindow main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP, 0, 0, 10, 10, NULL, NULL));
    CWnd* oldMain = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    CRecset rs(&db);
    bool raised = false;
    // Another error does not count as a lost connection.
    try {
        CRecset missing(&db);
        missing.Open("SELECT * FROM NO_SUCH_TABLE");
    } catch (CDBException* e) {
        e->Delete();
    }
    EXPECT_TRUE(main.received.empty());
    CString kill;
    kill.Format("SELECT pg_terminate_backend(%d)", spid);
    // The loss is not noticed here but at the next use of db, which is the Open below.
    dbms::QueryValue(admin.m_hdbc, (LPCTSTR)kill);

    try {
        rs.Open("SELECT * FROM T1");
    } catch (CDBException* e) {
        raised = true;
        e->Delete();
    }
    // The old main window is put back before main is destroyed, so the application never points to
    // a window that is gone.
    app->m_pMainWnd = oldMain;
    EXPECT_TRUE(raised);
    EXPECT_FALSE(rs.IsOpen());
    // The whole list is compared, so a second message or a different one would fail as well.
    EXPECT_EQ(main.received, std::vector<UINT>{WM_USER + 4});
    main.DestroyWindow();
    admin.Close();
}

// A new local database: the tables are made while the progress window
// shows; without the master file the result is 0 and the window is gone.
TEST(InitDatabase, CreatesTheTablesAndClosesItsWindow)
{
    namespace fs = std::filesystem;
    fs::path home = fs::temp_directory_path() / dbms_testing::UniqueName("nxinit");
    fs::create_directories(home);
    // The data source file is moved into the test's own folder, and this has to happen before
    // AddDataSource so that the entry is not written to the user's file.
    setenv("ODBCINI", (home / "odbc.ini").c_str(), 1);
    std::string dsn = dbms_testing::UniqueName("OstrelDB8");
    std::string file = (home / "photo.db").string();
    ASSERT_TRUE(dbms::AddDataSource(dsn, "SQLite3", {"Database=" + file, "Timeout=30000"}));
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(("DSN=" + dsn).c_str(), CDatabase::noOdbcDialog));
    // The current folder belongs to the whole process, so it is saved here and put back for the
    // tests that follow.
    fs::path cwd = fs::current_path();
    fs::current_path(home);   // no master file here
    {
        CDBSystem sys(dsn.c_str(), &db);
        EXPECT_EQ(sys.InitDatabase(), 0);
        EXPECT_EQ(sys.m_nStatus, 1);
    }
    fs::current_path(cwd);
    // The result of 0 above does not mean that nothing was made: the PICTURE table exists and is
    // empty.
    EXPECT_EQ(dbms::QueryValue(db.m_hdbc, "SELECT COUNT(*) FROM PICTURE").value_or("none"), "0");
    int visible = 0;
    // The callback cannot capture anything because it is passed as a plain function, so the
    // counter travels through the LPARAM. All visible top-level windows count, so earlier tests
    // must have destroyed theirs.
    EnumWindows([](HWND h, LPARAM p) -> BOOL {
        if (IsWindowVisible(h)) ++*reinterpret_cast<int*>(p);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&visible));
    EXPECT_EQ(visible, 0);
    db.Close();
    dbms::RemoveDataSource(dsn);
    fs::remove_all(home);
}

// The longer side of 400 shrinks to 80, a fifth, so the other side goes from 100 to 20.
TEST(StagedThumbnail, FitsTheLongerSideToTheSize)
{
    CDib source;
    ASSERT_TRUE(source.CreateDIB(CSize(400, 100), 24));
    CDib out;
    ASSERT_EQ(1, ConvThumbnailStaged(out, source, 80, 24));
    EXPECT_EQ(80, out.GetDimensions().cx);
    EXPECT_EQ(20, out.GetDimensions().cy);

    CDib empty, none;
    // A source that holds no image gives the result 0.
    EXPECT_EQ(0, ConvThumbnailStaged(none, empty, 80, 24));
}
