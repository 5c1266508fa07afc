// The link to the photo management window, played by a program of its own.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiFuncs.h"
#include "ApiKijyun.h"
#include "DlgSelCon.h"
#include "LanchChk.h"
#include "PhotobaseApp.h"
#include "apitest.h"
#include "peer_process.h"

namespace {

// The helper program beside this test.
class PhotoWindow : public dbms_testing::Peer {
public:
    explicit PhotoWindow(std::vector<std::string> args)
        : Peer(dbms_testing::BesideTest("photowin_helper"), std::move(args))
    {
        // The helper's first line is read here, so the Line() calls in the tests start at the
        // messages it reports.
        EXPECT_EQ(Line(), "ready");
    }
};

// A main window of the calling program.
struct MainWindow {
    CWinApp* app = AfxGetApp();
    CWnd wnd;
    CWnd* old = nullptr;
    MainWindow()
    {
        wnd.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL);
        // Without an application object nothing is swapped, and the destructor skips the restore
        // in the same way.
        if (app) {
            old = app->m_pMainWnd;
            app->m_pMainWnd = &wnd;
        }
    }
    ~MainWindow()
    {
        // The old pointer goes back before the window is destroyed, so the application is not left
        // pointing at a dead window.
        if (app) app->m_pMainWnd = old;
        wnd.DestroyWindow();
    }
};

}  // namespace

// The tests without a database run once, with the SQLite tests.
TEST(PhotoWindowLink, PropertiesAndNoticesReachTheWindowWhileItRuns)
{
    std::unique_ptr<CWinApp> own;
    // MFC expects a single CWinApp, so one is made only if none exists. It must come before
    // `main`, which looks it up on construction and writes to it again on destruction; locals die
    // in reverse order, so it outlives `main`.
    if (!AfxGetApp()) own = std::make_unique<CWinApp>("linktest");
    MainWindow main;
    EXPECT_EQ(IsExistDB(), 0);
    EXPECT_EQ(PicProp(5L), 0);
    {
        PhotoWindow photo({"photo", "現場A - vazuved", "1"});
        EXPECT_EQ(IsExistDB(), 1);
        NotifyPhotoWnd(200, 7);
        // The helper prints the message number and its two values: NotifyPhotoWnd(200, 7) comes
        // back as "1034 200 7".
        EXPECT_EQ(photo.Line(), "1034 200 7");
        EXPECT_EQ(PicProp(5L), 1);
        // rfind from position 0 tests only the start of the line; what follows the picture number
        // is left open.
        EXPECT_EQ(photo.Line().rfind("1032 5 ", 0), 0u);
        EXPECT_TRUE(main.wnd.IsWindowEnabled());
        photo.Close();
    }
    // Gone again: no window, no question.
    EXPECT_EQ(IsExistDB(), 0);
    EXPECT_EQ(PicProp(5L), 0);
}

TEST(PhotoWindowLink, ABusyOrVanishingWindowGivesNothingAndTheCallerStaysUsable)
{
    std::unique_ptr<CWinApp> own;
    if (!AfxGetApp()) own = std::make_unique<CWinApp>("linktest");
    MainWindow main;
    AfxTestHook hook;
    {
        PhotoWindow busy({"photo", "現場B - vazuved", "2"});
        EXPECT_EQ(PicProp(9L), 0);
        // Stops the test here if no message box was shown, as the next line dereferences the
        // result.
        ASSERT_NE(hook.Last(), nullptr);
        EXPECT_EQ(hook.Last()->text, "データベース側のダイアログを閉じてから操作してください。");
        EXPECT_TRUE(main.wnd.IsWindowEnabled());
    }
    PhotoWindow dying({"photo", "現場C - vazuved", "-1"});
    EXPECT_EQ(PicProp(9L), 0);
    EXPECT_TRUE(main.wnd.IsWindowEnabled());
}

TEST(PhotoWindowLink, WhichWindowsCount)
{
    // An explorer window whose caption merely holds the text is not it.
    WNDCLASS cls = {};
    cls.lpszClassName = "CabinetWClass";
    AfxRegisterClass(&cls);
    CWnd explorer, exact, longer;
    ASSERT_TRUE(explorer.CreateEx(0, "CabinetWClass", "写真 - vazuved", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(IsExistDB(), 0);
    ASSERT_TRUE(longer.CreateEx(0, AfxRegisterWndClass(0), "Norvix2", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL));
    // The windows stay open from step to step, so the change from 0 to 1 below is due to the exact
    // caption alone: "Norvix2" does not count as "Norvix".
    EXPECT_EQ(IsExistDB(), 0);
    ASSERT_TRUE(exact.CreateEx(0, AfxRegisterWndClass(0), "Norvix", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL));
    EXPECT_EQ(IsExistDB(), 1);
    exact.DestroyWindow();
    longer.DestroyWindow();
    explorer.DestroyWindow();

    // The album program runs, or the photo management program holds its
    // single-instance name.
    EXPECT_EQ(IsLoadApp(), 0);
    {
        PhotoWindow album({"window", "アルバム1 - アルバム作成ツール"});
        EXPECT_EQ(IsLoadApp(), 1);
    }
    CLanchChk photoDesk;
    photoDesk.SetAppName("PhotoDesk");
    ASSERT_EQ(photoDesk.IsAppAlreadyRunning(TRUE), 0);
    // The album helper's block has ended, so this answer rests on the name that photoDesk keeps
    // while in scope.
    EXPECT_EQ(IsLoadApp(), 1);
}

class PhotoWindowDbTest : public ApiTest {};

TEST_P(PhotoWindowDbTest, AlbumFlagsAndTheStandardChoiceAreReported)
{
    AddConstruction(5, "工事", "国土交通省(一般土木)", 50, 51);
    // AddPicture derives the GUID from the number, so picture 1 is the "guid-1" used below.
    AddPicture(1, 5, 50, "写真");
    // AddConstruction files its row under enterprise 1, which must exist to be picked in the
    // selection dialog.
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    PhotoWindow photo({"photo", "工事 - vazuved", "1"});
    DB3Init();
    CStringArray guids;
    guids.Add("guid-1");
    EXPECT_EQ(SetFlagPic(5, &guids), 1);
    EXPECT_EQ(photo.Line(), "1124 1 5");
    char flags[2] = {0, 1};
    EXPECT_EQ(SetFlagPic(5, flags, 2), 1);
    // The second value tells the two overloads apart: 1 after a GUID list, 0 after a flag array.
    // The last is the construction, 5.
    EXPECT_EQ(photo.Line(), "1124 0 5");
    EXPECT_EQ(PicProp("guid-1"), 1);
    // The GUID was resolved to its picture number: "guid-1" is reported as 1.
    EXPECT_EQ(photo.Line().rfind("1032 1 ", 0), 0u);
    DB3Exit();

    // The construction chosen for a change of standard is reported, also
    // when the change is then cancelled.
    AfxTestHook hook;
    // Answers are registered before the call, since ChangeEnterKbn runs its dialogs before
    // returning. Row 0 of each list is the only one inserted here: enterprise 1 and construction
    // 5.
    hook.AnswerDialog(IDD_SELCON, [](CDialog* d) {
        ((CListCtrl*)d->GetDlgItem(IDC_SELCON_ENTLIST))->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ((CListCtrl*)d->GetDlgItem(IDC_SELCON_CONLIST))->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        return AfxTestHook::Click(d, IDOK);
    });
    hook.AnswerDialog(IDD_CHGKIJYUN, IDCANCEL);
    EXPECT_EQ(ChangeEnterKbn(nullptr), 0);
    EXPECT_EQ(photo.Line(), "6024 0 5");
}

INSTANTIATE_ON_BOTH_ENGINES(PhotoWindowDbTest);
