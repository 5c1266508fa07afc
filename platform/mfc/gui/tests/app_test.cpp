// The application object, message boxes through the test hook, threads,
// profile values and system values.
#include <afxwin.h>
#include <afxext.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <atomic>
#include <thread>

#include "resource.h"

namespace {
class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("工事写真テスト") {}
  WPARAM workW = 0;
  LPARAM workL = 0;
  afx_msg void OnWork(WPARAM w, LPARAM l) {
    workW = w;
    workL = l;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestApp, CWinApp)
  ON_THREAD_MESSAGE(WM_USER + 77, OnWork)
END_MESSAGE_MAP()
TestApp theApp;
}  // namespace

TEST(MessageBoxHook, AnswersInOrderAndRecordsWhatWasShown) {
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  hook.AnswerMessageBox(IDRETRY, "再試行");
  EXPECT_EQ(AfxMessageBox("削除しますか？", MB_YESNO), IDNO);
  // A text filter that does not match leaves the box unanswered: its default button.
  EXPECT_EQ(::MessageBox(nullptr, "別の文", "題", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(hook.PendingAnswers(), 1u);
  EXPECT_EQ(AfxMessageBox(IDS_ASK, MB_RETRYCANCEL | MB_ICONHAND), IDRETRY);  // filtered out: the first button
  EXPECT_TRUE(hook.Last()->unanswered);
  hook.Clear();
  hook.AnswerMessageBox(IDOK);
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  EXPECT_EQ(w.MessageBox("本文", nullptr, MB_OKCANCEL | MB_ICONASTERISK), IDOK);
  w.DestroyWindow();
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].caption, "工事写真テスト");  // the application's name
  EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONASTERISK);
}

TEST(MessageBoxHook, FrameworkBoxesGetIconsAndStringResources) {
  struct Case {
    UINT type;
    UINT icon;
  } cases[] = {{MB_OK, MB_ICONEXCLAMATION}, {MB_YESNO, MB_ICONQUESTION}, {MB_OK | MB_ICONHAND, MB_ICONHAND}};
  for (const Case& c : cases) {
    AfxTestHook hook;
    AfxMessageBox(IDS_ASK, c.type);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "保存しますか？");
    EXPECT_EQ(hook.Last()->type & MB_TYPEMASK, c.type & MB_TYPEMASK);
    EXPECT_EQ(hook.Last()->icon, c.icon);
    EXPECT_TRUE(hook.Last()->unanswered);
  }
}

TEST(MessageBoxHook, ExceptionReportAndWorkerThreadBoxesReachTheGuiThread) {
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  hook.AnswerMessageBox(IDYES);
  CFileException e(CFileException::fileNotFound, -1, "/nonexistent/a.txt");
  e.ReportError();
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = AfxMessageBox("作業中の確認", MB_YESNO); });
  QElapsedTimer clock;
  clock.start();
  while (answer == 0 && clock.elapsed() < 3000) AfxPumpPendingMessages();
  worker.join();
  EXPECT_EQ(answer.load(), IDYES);
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_NE(hook.Shown()[0].text.find("a.txt"), std::string::npos);
  EXPECT_EQ(hook.Shown()[1].text, "作業中の確認");
}

TEST(Threads, ThreadMessagesReachTheApplicationsMap) {
  ASSERT_TRUE(AfxWinInit());
  std::thread worker([] { theApp.PostThreadMessage(WM_USER + 77, 5, 6); });
  worker.join();
  AfxPumpPendingMessages();
  EXPECT_EQ(theApp.workW, 5u);
  EXPECT_EQ(theApp.workL, 6);
}

TEST(Threads, WorkerRunsAndReportsItsExitCode) {
  static std::atomic<int> seen{0};
  CWinThread* th = AfxBeginThread(
      [](LPVOID p) -> UINT {
        seen = *static_cast<int*>(p);
        AfxEndThread(9, FALSE);
        return 1;
      },
      new int(4), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(th, nullptr);
  th->m_bAutoDelete = FALSE;
  th->ResumeThread();
  EXPECT_EQ(th->WaitForExit(5000), 9u);
  EXPECT_EQ(seen.load(), 4);
  EXPECT_EQ(::WaitForSingleObject(th->m_hThread, 0), WAIT_OBJECT_0);
  delete th;
}

TEST(Profile, RegistryValuesRoundTripUnderTheCompanyKey) {
  theApp.SetRegistryKey("テスト会社");
  EXPECT_TRUE(theApp.WriteProfileInt("設定", "幅", -640));
  EXPECT_TRUE(theApp.WriteProfileString("設定", "フォルダ", "C:\\写真"));
  BYTE data[3] = {0x00, 0xFF, 0x10};
  EXPECT_TRUE(theApp.WriteProfileBinary("設定", "位置", data, 3));
  EXPECT_EQ((int)theApp.GetProfileInt("設定", "幅", 0), -640);
  EXPECT_STREQ(theApp.GetProfileString("設定", "フォルダ"), "C:\\写真");
  EXPECT_STREQ(theApp.GetProfileString("設定", "無い", "既定"), "既定");
  EXPECT_EQ(theApp.GetProfileInt("無い", "幅", 12), 12u);
  LPBYTE out = nullptr;
  UINT n = 0;
  ASSERT_TRUE(theApp.GetProfileBinary("設定", "位置", &out, &n));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(memcmp(out, data, 3), 0);
  delete[] out;
  // The values live in the registry under HKCU\Software\<company>\<app>\<section>.
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\テスト会社\\工事写真テスト\\設定", 0, KEY_READ, &k), ERROR_SUCCESS);
  DWORD v = 0, size = sizeof v, type = 0;
  EXPECT_EQ(RegQueryValueEx(k, "幅", nullptr, &type, (LPBYTE)&v, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, (DWORD)REG_DWORD);
  RegCloseKey(k);
}

TEST(SystemValues, ClassicDesktopMetricsAndColours) {
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSystemMetrics(SM_DBCSENABLED), 1);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(0, 0, 128));
  HBRUSH b = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(b, GetSysColorBrush(COLOR_BTNFACE));
  DeleteObject(b);  // system brushes survive deletion
  LOGBRUSH lb = {};
  ASSERT_EQ(GetObject(b, sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  RECT a = {0, 0, 10, 10}, c = {5, 5, 20, 8}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &c));
  EXPECT_EQ(CRect(r), CRect(5, 5, 10, 8));
  EXPECT_TRUE(UnionRect(&r, &a, &c));
  EXPECT_EQ(CRect(r), CRect(0, 0, 20, 10));
  EXPECT_FALSE(PtInRect(&a, CPoint(10, 5)));  // right edge excluded
}

TEST(CommandLine, FlagsAndFileName) {
  struct Case {
    std::vector<const char*> args;
    int command;
    const char* file;
    BOOL splash;
  } cases[] = {
      {{"prog"}, CCommandLineInfo::FileNew, "", TRUE},
      {{"prog", "/nologo", "写真.db"}, CCommandLineInfo::FileOpen, "写真.db", FALSE},
      {{"prog", "-p", "a.txt"}, CCommandLineInfo::FilePrint, "a.txt", TRUE},
  };
  for (const Case& c : cases) {
    CWinApp::SetArguments((int)c.args.size(), const_cast<char**>(c.args.data()));
    CCommandLineInfo info;
    theApp.ParseCommandLine(info);
    EXPECT_EQ((int)info.m_nShellCommand, c.command);
    EXPECT_STREQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

TEST(Program, WinMainRunsTheLoopUntilQuitAndReturnsItsCode) {
  const char* argv[] = {"/opt/suite/bin/PhotoBase", "-nologo", nullptr};
  ::PostQuitMessage(3);
  EXPECT_EQ(AfxWinMain(2, const_cast<char**>(argv)), 3);
  EXPECT_STREQ(theApp.m_pszExeName, "PhotoBase");
  EXPECT_STREQ(theApp.m_lpCmdLine, "-nologo");
  EXPECT_STREQ(AfxGetAppName(), "工事写真テスト");
  EXPECT_EQ(AfxGetApp(), &theApp);
  EXPECT_EQ(AfxGetThread(), &theApp);
}

namespace {
int g_uiExits = 0;
int g_uiDeleted = 0;
class UiThread : public CWinThread {
  DECLARE_DYNCREATE(UiThread)
 public:
  ~UiThread() override { ++g_uiDeleted; }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override {
    ++g_uiExits;
    return CWinThread::ExitInstance();
  }
};
IMPLEMENT_DYNCREATE(UiThread, CWinThread)
}  // namespace

TEST(Threads, UserInterfaceThreadEndsOnlyItselfNotTheProgramsLoop) {
  ASSERT_TRUE(AfxWinInit());
  g_uiExits = g_uiDeleted = 0;
  CWinThread* th = AfxBeginThread(RUNTIME_CLASS(UiThread));
  ASSERT_NE(th, nullptr);
  AfxEndThread(0);  // after InitInstance, from the object's own (GUI) thread
  EXPECT_EQ(g_uiExits, 1);
  EXPECT_EQ(g_uiDeleted, 1);
  MSG msg;
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT)
      << "the application's loop must keep running";
}

TEST(Profile, BarStateRoundTripsVisibilityAndDockingEdge) {
  theApp.SetRegistryKey("テスト会社");
  ASSERT_TRUE(AfxWinInit());
  const struct {
    bool toolVisible;
    DWORD toolEdge;
  } cases[] = {{false, CBRS_ALIGN_BOTTOM}, {true, CBRS_ALIGN_TOP}};
  for (const auto& c : cases) {
    CFrameWnd saved;
    ASSERT_TRUE(saved.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault));
    CToolBar tool;
    CStatusBar status;
    ASSERT_TRUE(tool.Create(&saved, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(status.Create(&saved));
    EXPECT_FALSE(tool.IsFloating());
    tool.SetBarStyle((tool.GetBarStyle() & ~CBRS_ALIGN_ANY) | c.toolEdge);
    saved.ShowControlBar(&tool, c.toolVisible, FALSE);
    saved.SaveBarState("Bars");
    saved.DestroyWindow();

    // The sections MFC programs read.
    // Two bars, then one section per docking edge in use.
    int edges = c.toolEdge == CBRS_ALIGN_BOTTOM ? 1 : 2;
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Summary", "Bars", 0), 2 + edges);
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Bar0", "BarID", 0), AFX_IDW_TOOLBAR);
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Bar0", "Visible", -1), c.toolVisible ? -1 : 0);

    CFrameWnd restored;
    ASSERT_TRUE(restored.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault));
    CToolBar tool2;
    CStatusBar status2;
    ASSERT_TRUE(tool2.Create(&restored, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    ASSERT_TRUE(status2.Create(&restored));
    restored.ShowWindow(SW_SHOW);
    restored.LoadBarState("Bars");
    EXPECT_EQ((tool2.GetStyle() & WS_VISIBLE) != 0, c.toolVisible);
    EXPECT_EQ(tool2.GetBarStyle() & CBRS_ALIGN_ANY, c.toolEdge);
    EXPECT_TRUE(status2.GetBarStyle() & CBRS_ALIGN_BOTTOM);
    restored.DestroyWindow();
  }
}
