// The link to the photo management window, played by a program of its own.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ApiFuncs.h"
#include "ApiKijyun.h"
#include "DlgSelCon.h"
#include "LanchChk.h"
#include "PhotobaseApp.h"
#include "apitest.h"

extern char** environ;

namespace {

// The helper program beside this test.
class PhotoWindow {
public:
    explicit PhotoWindow(std::vector<std::string> args)
    {
        int in[2], out[2];
        EXPECT_EQ(0, pipe2(in, O_CLOEXEC));
        EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        char self[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string exe(self, n > 0 ? (size_t)n : 0);
        std::string path = exe.substr(0, exe.rfind('/') + 1) + "photowin_helper";
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(0, posix_spawn(&m_pid, path.c_str(), &fa, nullptr, argv.data(), environ));
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
        EXPECT_EQ(Line(), "ready");
    }
    ~PhotoWindow()
    {
        close(m_in);
        close(m_out);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    // The next line the window reported, "" after a while.
    std::string Line()
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            size_t nl = m_buf.find('\n');
            if (nl != std::string::npos) {
                std::string line = m_buf.substr(0, nl);
                m_buf.erase(0, nl + 1);
                return line;
            }
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) {
                char b[256];
                ssize_t n = read(m_out, b, sizeof b);
                if (n <= 0) return "";
                m_buf.append(b, (size_t)n);
            }
        }
        return "";
    }
    void Close()
    {
        close(m_in);
        m_in = -1;
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1, m_out = -1;
    std::string m_buf;
};

// A main window of the calling program.
struct MainWindow {
    CWinApp* app = AfxGetApp();
    CWnd wnd;
    CWnd* old = nullptr;
    MainWindow()
    {
        wnd.CreateEx(0, AfxRegisterWndClass(0), "main", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, NULL, NULL);
        if (app) {
            old = app->m_pMainWnd;
            app->m_pMainWnd = &wnd;
        }
    }
    ~MainWindow()
    {
        if (app) app->m_pMainWnd = old;
        wnd.DestroyWindow();
    }
};

}  // namespace

// The tests without a database run once, in the first of the two programs.
#ifndef NX_TEST_PG
TEST(PhotoWindowLink, PropertiesAndNoticesReachTheWindowWhileItRuns)
{
    std::unique_ptr<CWinApp> own;
    if (!AfxGetApp()) own = std::make_unique<CWinApp>("linktest");
    MainWindow main;
    EXPECT_EQ(IsExistDB(), 0);
    EXPECT_EQ(PicProp(5L), 0);
    {
        PhotoWindow photo({"photo", "現場A - vazuved", "1"});
        EXPECT_EQ(IsExistDB(), 1);
        NotifyPhotoWnd(200, 7);
        EXPECT_EQ(photo.Line(), "1034 200 7");
        EXPECT_EQ(PicProp(5L), 1);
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
    EXPECT_EQ(IsLoadApp(), 1);
}

#endif

class PhotoWindowDbTest : public ApiTest {};

TEST_P(PhotoWindowDbTest, AlbumFlagsAndTheStandardChoiceAreReported)
{
    AddConstruction(5, "工事", "国土交通省(一般土木)", 50, 51);
    AddPicture(1, 5, 50, "写真");
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    PhotoWindow photo({"photo", "工事 - vazuved", "1"});
    DB3Init();
    CStringArray guids;
    guids.Add("guid-1");
    EXPECT_EQ(SetFlagPic(5, &guids), 1);
    EXPECT_EQ(photo.Line(), "1124 1 5");
    char flags[2] = {0, 1};
    EXPECT_EQ(SetFlagPic(5, flags, 2), 1);
    EXPECT_EQ(photo.Line(), "1124 0 5");
    EXPECT_EQ(PicProp("guid-1"), 1);
    EXPECT_EQ(photo.Line().rfind("1032 1 ", 0), 0u);
    DB3Exit();

    // The construction chosen for a change of standard is reported, also
    // when the change is then cancelled.
    AfxTestHook hook;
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
