// The window side of the records: the date check and standard selection
// dialogs, the confirmation of a batch update, and the album, document and
// photo management programs as separate processes.
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "ApiDialogs.h"
#include "ApiFuncs.h"
#include "Construction.h"
#include "DBSchema.h"
#include "DBSystem.h"
#include "dbms_testdb.h"
#include "peer_process.h"

namespace {

// Starts the window layer once, before the first test runs. The dialogs, message boxes and windows
// below depend on it. A failed assertion here keeps GoogleTest from running the tests at all.
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Registered while the statics are initialised, so it is in place before the tests start.
// GoogleTest takes ownership of the object, which is why nothing here deletes it.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

std::string PeerPath() { return dbms_testing::BesideTest("rec_peer"); }

// Another program of the workstation, played by the peer program.
class Peer : public dbms_testing::Peer {
public:
    explicit Peer(std::vector<std::string> args) : dbms_testing::Peer(PeerPath(), std::move(args)) {}
};

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on.
#define NEED_PEER()                                                                         \
    if (access(PeerPath().c_str(), X_OK) != 0) GTEST_SKIP() << "peer program not built"

// The calling program's main window; it records the construction that the
// document program names with message 6024.
class MainWindow : public CWnd {
public:
    // The wParam and lParam of each 6024 message, in order of arrival.
    std::vector<std::pair<WPARAM, LPARAM>> answers;

protected:
    // Only 6024 is kept back and answered with 0. Everything else must reach CWnd, which handles
    // the window's ordinary messages.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == 6024) {
            answers.push_back({wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }
};

TEST(DateCheckDialog, TextsPresetsAndTheChosenChecks)
{
    AfxTestHook hook;
    std::vector<std::string> texts;
    std::vector<int> presets;
    // The handler has to be set before GetCondExifDate opens the dialog, and it works on the open
    // dialog. It copies texts and check marks into the locals, since the controls can't be read
    // once the call has returned.
    hook.AnswerDialog(IDD_DATECHECK, [&](CDialog* dlg) {
        for (UINT id : {IDC_DATECHECK_NOTE, IDC_DATECHECK_NOEXIF, IDC_DATECHECK_EXIFDATE, IDC_DATECHECK_FILEDATE})
            texts.push_back(AfxTestHook::GetText(dlg, id));
        for (UINT id : {IDC_DATECHECK_NOEXIF, IDC_DATECHECK_EXIFDATE, IDC_DATECHECK_FILEDATE})
            presets.push_back((int)dlg->IsDlgButtonChecked(id));
        return AfxTestHook::Click(dlg, IDOK);
    });
    CConstruction con;
    // The result adds up the checked boxes: 1 for no EXIF data, 2 for a differing EXIF date, 4 for
    // a differing file date. The presets 1, 1, 0 confirmed unchanged therefore give 1 + 2 = 3.
    EXPECT_EQ(con.GetCondExifDate(), 3);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->caption, "日付チェック内容");
    EXPECT_EQ(texts, (std::vector<std::string>{"日付チェックの内容を選択してOKボタンを押してください。",
                                               "JPEG形式でEXIF情報が存在しない写真、\nまたはExif撮影日付が「０」の写真",
                                               "撮影年月日とEXIF撮影日付が異なる写真",
                                               "撮影年月日とファイル更新日付が異なる写真"}));
    EXPECT_EQ(presets, (std::vector<int>{1, 1, 0}));

    hook.AnswerDialog(IDD_DATECHECK, [](CDialog* dlg) {
        AfxTestHook::Click(dlg, IDC_DATECHECK_NOEXIF);
        AfxTestHook::Click(dlg, IDC_DATECHECK_FILEDATE);
        return AfxTestHook::Click(dlg, IDOK);
    });
    // The two clicks turn the presets 1, 1, 0 into 0, 1, 1, so the result is 2 + 4 = 6.
    EXPECT_EQ(con.GetCondExifDate(), 6);
    hook.AnswerDialog(IDD_DATECHECK, [](CDialog* dlg) { return AfxTestHook::Click(dlg, IDCANCEL); });
    // Cancel gives -1, a value that no sum of checks can have.
    EXPECT_EQ(con.GetCondExifDate(), -1);
}

TEST(StandardSelectionDialog, ListsTheTextsAndHandsOutTheChoice)
{
    AfxTestHook hook;
    CStringArray names;
    for (const char* n : {"国土交通省 土木工事 一般土木", "国土交通省 港湾_空港 港湾局", "東京都下水道局"}) names.Add(n);
    std::vector<std::string> listed;
    // Start values that the handler can't leave behind by chance: GetCurSel reports -1 for "no
    // selection", so -2 would mean that the list was never read.
    int preselected = -2, listTop = -1;
    hook.AnswerDialog(IDD_SELKIJYUN, [&](CDialog* dlg) {
        CListBox* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_SELKIJYUN_LIST));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            listed.push_back((LPCTSTR)s);
        }
        preselected = list->GetCurSel();
        CRect r;
        list->GetWindowRect(&r);
        // GetWindowRect delivers screen coordinates. Converted to the dialog's client area, the
        // top no longer depends on where the dialog stands.
        dlg->ScreenToClient(&r);
        listTop = r.top;
        // Setting the selection from code sends no selection change notice, so the dialog has to
        // read the list when OK arrives.
        list->SetCurSel(2);
        return AfxTestHook::Click(dlg, IDOK);
    });
    CDlgSelKijyun dlg(nullptr, names);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nSelect, 2);
    EXPECT_EQ(hook.Last()->caption, "適用区分の選択");
    EXPECT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "国土交通省 港湾_空港 港湾局");
    EXPECT_EQ(preselected, 0);
    EXPECT_GE(listTop, 80);   // below the header band

    // A double click chooses too; Cancel hands out nothing.
    hook.AnswerDialog(IDD_SELKIJYUN, [](CDialog* d) {
        CListBox* list = static_cast<CListBox*>(d->GetDlgItem(IDC_SELKIJYUN_LIST));
        // The row is selected first because the double click notice names only the control and the
        // event, not the row.
        list->SetCurSel(1);
        // Sends the dialog what a list box sends its parent on a double click. No button is
        // clicked, so the dialog must end with IDOK through its own handling of the notice.
        d->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SELKIJYUN_LIST, LBN_DBLCLK), (LPARAM)list->GetSafeHwnd());
        return -1;
    });
    CDlgSelKijyun again(nullptr, names);
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.m_nSelect, 1);
    hook.AnswerDialog(IDD_SELKIJYUN, [](CDialog* d) { return AfxTestHook::Click(d, IDCANCEL); });
    CDlgSelKijyun cancelled(nullptr, names);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

// A local photo database for the cases that need one.
class LocalDb {
public:
    LocalDb() : m_test(dbms::Engine::SQLite)
    {
        // EXPECT and not ASSERT, since the fatal assertions return from the function and can't be
        // used in a constructor.
        EXPECT_TRUE(db.OpenEx(m_test.Connect().c_str(), CDatabase::noOdbcDialog));
        CDBSchema schema;
        EXPECT_EQ(schema.CreateTables(&db), 1);
    }
    // A query that yields no value reads as "<null>", so tests can compare it like any other text.
    std::string Raw(const char* sql) { return dbms::QueryValue(db.m_hdbc, (LPCTSTR)db.TranslateSQL(sql)).value_or("<null>"); }
    // Declared before db so that it is created first and destroyed last: the connection goes
    // before the database it is open on.
    dbms_testing::TestDatabase m_test;
    CDatabase db;
};

TEST(StandardChoice, SeveralStandardsOfAClassificationAreChosenFrom)
{
    HMODULE lib = LoadLibrary("sitefields.dll");
    if (!lib) GTEST_SKIP() << "the construction information library is not built";
    LocalDb local;
    local.db.ExecuteSQL("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (1, 1, 'k')");
    CConstruction con(1, nullptr, nullptr, &local.db);
    AfxTestHook hook;
    std::vector<std::string> offered;
    hook.AnswerDialog(IDD_SELKIJYUN, [&](CDialog* dlg) {
        CListBox* list = static_cast<CListBox*>(dlg->GetDlgItem(IDC_SELKIJYUN_LIST));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString s;
            list->GetText(i, s);
            offered.push_back((LPCTSTR)s);
        }
        list->SetCurSel(1);
        return AfxTestHook::Click(dlg, IDOK);
    });
    // Classification 1 offers the standards of 0 and 5 as well.
    CString criterion, key, display;
    ASSERT_EQ(con.GetCriterionFromEnterKbn(1, criterion, key, display), 1);
    // Guards the indexing of offered below.
    ASSERT_GE(offered.size(), 3u);
    EXPECT_EQ(offered[0], "国土交通省 土木工事 一般土木");
    // The handler picked row 1, so the text handed out must be the second one offered.
    EXPECT_EQ(std::string(display), offered[1]);
    EXPECT_STREQ(criterion, "HARBO");
    // Cancelled: nothing chosen, nothing stored.
    std::string before = local.Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 1");
    hook.AnswerDialog(IDD_SELKIJYUN, [](CDialog* d) { return AfxTestHook::Click(d, IDCANCEL); });
    EXPECT_EQ(con.SetKijyunFromEnterKbn(1), 0);
    EXPECT_EQ(local.Raw("SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = 1"), before);
    FreeLibrary(lib);
}

TEST(BatchUpdateConfirmation, NamesTheScopeAndCountAndWaitsForYes)
{
    LocalDb local;
    local.db.ExecuteSQL("INSERT INTO CONSTRUCTION (CON_RECNO, ENT_RECNO, [工事名称]) VALUES (5, 1, 'k')");
    local.db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT) VALUES (50, 5, 0)");
    local.db.ExecuteSQL("INSERT INTO CABINET (CAB_RECNO, CON_RECNO, CAB_PARENT) VALUES (52, 5, 50)");
    // Both photos lie in box 52, the child of box 50, which holds none itself.
    for (int i = 1; i <= 2; ++i) {
        CString sql;
        sql.Format("INSERT INTO PICTURE (PIC_RECNO, CON_RECNO, CAB_RECNO) VALUES (%d, 5, 52)", i);
        local.db.ExecuteSQL(sql);
    }
    CConstruction con(5, nullptr, nullptr, &local.db);
    PICTUPDATE list[2];
    list[0].nKind = 1;
    list[0].strField = "撮影箇所";
    list[0].strValue = "上流";
    list[1].nKind = 0;
    CArray<long, long&> boxes;
    // The array takes its elements by non-const reference, so a literal can't be passed to Add.
    long b = 52;
    boxes.Add(b);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDNO);
    EXPECT_EQ(con.UpdatePictures(1, &boxes, list, 1), 0);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "現在の写真箱の写真 (2件) に対して一括更新を行います。更新後は元の内容に戻すことができません。\n"
                                 "処理を続行してもよろしいですか？");
    EXPECT_EQ(hook.Last()->type & MB_TYPEMASK, (UINT)MB_YESNO);
    // The type packs buttons, icon and default button into one number, hence the masks. The second
    // button, No, is the default, so a hasty Enter doesn't start an update that can't be undone.
    EXPECT_EQ(hook.Last()->type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
    // After No, the column is still empty in every photo.
    EXPECT_EQ(local.Raw("SELECT COUNT(*) FROM PICTURE WHERE [撮影箇所] IS NOT NULL"), "0");
    long more = 50;
    boxes.Add(more);
    hook.AnswerMessageBox(IDYES);
    EXPECT_EQ(con.UpdatePictures(1, &boxes, list, 1), 1);
    // rfind from position 0 tests for a prefix. With parent box 50 added the text speaks of the
    // box and those below it, while the count stays 2.
    EXPECT_EQ(hook.Last()->text.rfind("現在の写真箱以下の写真 (2件)", 0), 0u);
    EXPECT_EQ(local.Raw("SELECT COUNT(*) FROM PICTURE WHERE [撮影箇所] = '上流'"), "2");
}

TEST(OtherPrograms, AnOpenAlbumProgramIsFound)
{
    NEED_PEER();
    CConstruction con;
    EXPECT_EQ(con.IsAlbumOpen(0), 0);
    EXPECT_EQ(con.IsStartingDorozOdadu(), 0);
    {
        // A folder window with the same title does not count.
        Peer explorer({"window", "工事 - アルバム作成ツール", "CabinetWClass", "-", "-", "0"});
        // The peer prints "ready" only after publishing its window, so this wait must come before
        // the check; otherwise a 0 could merely mean that the window wasn't there yet.
        ASSERT_EQ(explorer.Line(), "ready");
        EXPECT_EQ(con.IsAlbumOpen(0), 0);
    }
    Peer album({"window", "工事 - アルバム作成ツール", "AlbumFrame", "DorozOdadu", "-", "0"});
    ASSERT_EQ(album.Line(), "ready");
    AfxTestHook hook;
    // Argument 0 asks silently, while argument 1 also shows the message to close the album
    // program.
    EXPECT_EQ(con.IsAlbumOpen(0), 1);
    EXPECT_TRUE(hook.Shown().empty());
    EXPECT_EQ(con.IsAlbumOpen(1), 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "アルバム作成ツールを閉じてから操作してください。");
    con.m_bAlbumMsg = 0;
    EXPECT_EQ(con.IsStartingDorozOdadu(), 1);
}

TEST(OtherPrograms, TheDocumentProgramNamesItsConstruction)
{
    NEED_PEER();
    CWinApp* app = AfxGetApp();
    // Holds an application object made only when the process has none, and keeps it alive to the
    // end of the test.
    std::unique_ptr<CWinApp> own;
    if (!app) {
        own = std::make_unique<CWinApp>("rectest");
        app = own.get();
    }
    // The peer sends its answer to a window of the process that asked, so the test needs one of
    // its own to receive it.
    MainWindow main;
    ASSERT_TRUE(main.CreateEx(0, AfxRegisterWndClass(0), "写真管理", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL));
    CWnd* oldMain = app->m_pMainWnd;
    app->m_pMainWnd = &main;
    CConstruction con;
    EXPECT_EQ(con.IsLgcOpen(), 0);
    {
        // Its window alone does not tell that it holds a construction.
        Peer idle({"window", "工事 - 図書管理ツール", "DocFrame", "-", "-", "5"});
        ASSERT_EQ(idle.Line(), "ready");
        EXPECT_EQ(con.IsLgcOpen(), 0);
        // The peer reports every message it receives, so an empty line means that it wasn't asked.
        EXPECT_EQ(idle.Line(1), "");
    }
    {
        // Its mutex alone: running, but no window to ask.
        Peer mutex({"mutex", "DOCDESK_RUNNING"});
        ASSERT_EQ(mutex.Line(), "ready");
        EXPECT_EQ(con.IsLgcOpen(), 1);
        EXPECT_EQ(con.m_hLgcWnd, nullptr);
    }
    Peer docs({"window", "工事 - 図書管理ツール", "DocFrame", "-", "DOCDESK_RUNNING", "5"});
    ASSERT_EQ(docs.Line(), "ready");
    EXPECT_EQ(con.IsLgcOpen(), 1);
    EXPECT_NE(con.m_hLgcWnd, nullptr);
    // Only the number is compared, as the peer prints wParam and lParam after it.
    EXPECT_EQ(docs.Line().rfind("msg 6124 ", 0), 0u);
    // The answer is delivered through the event loop, so it is pumped for up to 100 rounds of at
    // most 10 ms, stopping at the first answer.
    for (int i = 0; i < 100 && main.answers.empty(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(main.answers.size(), 1u);
    EXPECT_EQ(main.answers[0].first, 0u);
    // The construction number given to the peer as its last argument.
    EXPECT_EQ(main.answers[0].second, 5);
    app->m_pMainWnd = oldMain;
}

TEST(OtherPrograms, ThePhotoManagementWindowIsNotified)
{
    NEED_PEER();
    Peer explorer({"window", "x - vazuved", "CabinetWClass", "-", "-", "0"});
    ASSERT_EQ(explorer.Line(), "ready");
    NotifyPhotoWnd(200, 52);
    EXPECT_EQ(explorer.Line(1), "");
    Peer photo({"window", "現場 - vazuved", "PhotoFrame", "HolloDatabase", "-", "0"});
    ASSERT_EQ(photo.Line(), "ready");
    // The folder window is still open here, so the message has to find the photo window beside it.
    NotifyPhotoWnd(200, 52);
    // The two arguments arrive unchanged as wParam and lParam; 1034 is WM_USER (1024) + 10.
    EXPECT_EQ(photo.Line(), "msg 1034 200 52");
}

}  // namespace
