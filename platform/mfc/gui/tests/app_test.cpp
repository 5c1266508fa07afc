// The application object, message boxes through the test hook, threads,
// profile values and system values.
#include <afxwin.h>
#include <afxext.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <atomic>
#include <thread>

#include "resource.h"

namespace {
// The program's single application object, shared by the tests below. Its name is the default
// message box caption and part of the registry path, so a changed name breaks those expectations
// too.
class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("工事写真テスト") {}
  WPARAM workW = 0;
  LPARAM workL = 0;
  // Keeps both parameters so the test can tell that the message arrived with its values intact.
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
  // Answers queue up. This one has no text filter, so the first box takes it; the second answer
  // waits for a box whose text contains its filter.
  hook.AnswerMessageBox(IDNO);
  hook.AnswerMessageBox(IDRETRY, "再試行");
  EXPECT_EQ(AfxMessageBox("削除しますか？", MB_YESNO), IDNO);
  // A text filter that does not match leaves the box unanswered: its default button.
  EXPECT_EQ(::MessageBox(nullptr, "別の文", "題", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
  // The box above returned its default, the second button, and left the filtered answer in the
  // queue.
  EXPECT_EQ(hook.PendingAnswers(), 1u);
  EXPECT_EQ(AfxMessageBox(IDS_ASK, MB_RETRYCANCEL | MB_ICONHAND), IDRETRY);  // filtered out: the first button
  // The queued answer is IDRETRY as well, so the return value alone can't show that the filter
  // rejected it. The unanswered flag tells the two apart.
  EXPECT_TRUE(hook.Last()->unanswered);
  // Three boxes are on record by now. Clearing them makes the next one entry 0 and the count 1.
  hook.Clear();
  hook.AnswerMessageBox(IDOK);
  CWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  // The null caption is the point here: the application's name takes its place.
  EXPECT_EQ(w.MessageBox("本文", nullptr, MB_OKCANCEL | MB_ICONASTERISK), IDOK);
  w.DestroyWindow();
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].caption, "工事写真テスト");  // the application's name
  EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONASTERISK);
}

TEST(MessageBoxHook, FrameworkBoxesGetIconsAndStringResources) {
  // A type without an icon gets one from its buttons: exclamation for OK, question for yes and no.
  // The third case shows that an icon given by the caller is kept.
  struct Case {
    UINT type;
    UINT icon;
  } cases[] = {{MB_OK, MB_ICONEXCLAMATION}, {MB_YESNO, MB_ICONQUESTION}, {MB_OK | MB_ICONHAND, MB_ICONHAND}};
  for (const Case& c : cases) {
    // A new hook for each case, so Last() can't return the box of the case before.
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
  // The order matters: the exception report runs first and takes IDOK, and the worker's box then
  // takes IDYES.
  hook.AnswerMessageBox(IDOK);
  hook.AnswerMessageBox(IDYES);
  CFileException e(CFileException::fileNotFound, -1, "/nonexistent/a.txt");
  e.ReportError();
  // Zero stands for no answer yet, since no button has that id.
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = AfxMessageBox("作業中の確認", MB_YESNO); });
  QElapsedTimer clock;
  clock.start();
  while (answer == 0 && clock.elapsed() < 3000) AfxPumpPendingMessages();
  // Joining comes after the pumping: the worker's box needs this thread to serve it, so joining
  // first could leave both waiting for each other.
  worker.join();
  EXPECT_EQ(answer.load(), IDYES);
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_NE(hook.Shown()[0].text.find("a.txt"), std::string::npos);
  EXPECT_EQ(hook.Shown()[1].text, "作業中の確認");
}

TEST(Threads, ThreadMessagesReachTheApplicationsMap) {
  ASSERT_TRUE(AfxWinInit());
  std::thread worker([] { theApp.PostThreadMessage(WM_USER + 77, 5, 6); });
  // The join makes sure the message is posted before the single pump below looks for it.
  worker.join();
  AfxPumpPendingMessages();
  EXPECT_EQ(theApp.workW, 5u);
  EXPECT_EQ(theApp.workL, 6);
}

namespace {
// A thread object that counts the idle passes its run loop starts.
class IdleCounter : public CWinThread {
 public:
  int starts = 0;
  BOOL InitInstance() override { return TRUE; }
  // A pass begins with count 0, and returning TRUE there asks for a second call with count 1,
  // which ends the pass. Counting zeros therefore counts passes, not calls.
  BOOL OnIdle(LONG lCount) override {
    if (lCount == 0) ++starts;
    return lCount < 1;
  }
};
// A window that counts its timer ticks and its own message.
class TickWnd : public CWnd {
 public:
  int ticks = 0, pokes = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER) ++ticks;
    if (message == WM_USER + 5) ++pokes;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// The run loop starts its idle processing again only after a message for
// which IsIdleMessage holds: a quick timer wakes it tens of times without a
// pass, a posted message starts exactly one.
TEST(Threads, IdleProcessingRestartsOnlyAfterMessagesThatAskForIt) {
  ASSERT_TRUE(AfxWinInit());
  TickWnd w;
  ASSERT_TRUE(w.CreateEx(0, AfxRegisterWndClass(0), "ticks", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  IdleCounter thread;
  // The object lives on the stack, so it must not delete itself when Run ends.
  thread.m_bAutoDelete = FALSE;
  // -1 marks a reading that was not taken, so a timer that did not fire fails the checks.
  int beforePost = -1, afterPost = -1;
  // A tick every 5 ms could give up to about 120 in the 600 ms run. The check for 20 leaves room
  // for a slow machine.
  w.SetTimer(1, 5, nullptr);
  // The count is read before posting, so it holds the loop's first pass alone. The post should
  // raise it from 1 to 2 by the second reading at 600 ms.
  QTimer::singleShot(300, [&] {
    beforePost = thread.starts;
    w.PostMessage(WM_USER + 5);
  });
  QTimer::singleShot(600, [&] {
    afterPost = thread.starts;
    ::PostQuitMessage(0);
  });
  // Run is called directly, so the loop turns on this thread and returns once the quit message
  // arrives.
  thread.Run();
  w.KillTimer(1);
  w.DestroyWindow();
  EXPECT_GE(w.ticks, 20) << "the timer did not run";
  EXPECT_EQ(w.pokes, 1);
  EXPECT_EQ(beforePost, 1) << "timer ticks started idle passes";
  EXPECT_EQ(afterPost, 2) << "the posted message did not start one";
}

TEST(Threads, WorkerRunsAndReportsItsExitCode) {
  static std::atomic<int> seen{0};
  // Started suspended so that m_bAutoDelete can be cleared before the worker runs. Otherwise the
  // object could be gone before the test waits on it.
  CWinThread* th = AfxBeginThread(
      [](LPVOID p) -> UINT {
        seen = *static_cast<int*>(p);
        // Ends the thread here with code 9, so the return of 1 is not reached. FALSE keeps the
        // thread object for the test, which deletes it.
        AfxEndThread(9, FALSE);
        return 1;
      },
      new int(4), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(th, nullptr);
  th->m_bAutoDelete = FALSE;
  th->ResumeThread();
  EXPECT_EQ(th->WaitForExit(5000), 9u);
  EXPECT_EQ(seen.load(), 4);
  // A thread handle stays signalled after the thread ends, so a zero timeout is enough.
  EXPECT_EQ(::WaitForSingleObject(th->m_hThread, 0), WAIT_OBJECT_0);
  delete th;
}

TEST(Profile, RegistryValuesRoundTripUnderTheCompanyKey) {
  // The key must be set before the first write, as it decides where the profile values go.
  theApp.SetRegistryKey("テスト会社");
  EXPECT_TRUE(theApp.WriteProfileInt("設定", "幅", -640));
  EXPECT_TRUE(theApp.WriteProfileString("設定", "フォルダ", "C:\\写真"));
  // The bytes include 0x00 and 0xFF, so storing them as text would cut or change them.
  BYTE data[3] = {0x00, 0xFF, 0x10};
  EXPECT_TRUE(theApp.WriteProfileBinary("設定", "位置", data, 3));
  // GetProfileInt returns an unsigned value; the cast brings back the sign of -640.
  EXPECT_EQ((int)theApp.GetProfileInt("設定", "幅", 0), -640);
  EXPECT_STREQ(theApp.GetProfileString("設定", "フォルダ"), "C:\\写真");
  // The default is returned both for a missing entry in a known section and, below, for a missing
  // section.
  EXPECT_STREQ(theApp.GetProfileString("設定", "無い", "既定"), "既定");
  EXPECT_EQ(theApp.GetProfileInt("無い", "幅", 12), 12u);
  // GetProfileBinary allocates the buffer, and the caller frees it with delete[].
  LPBYTE out = nullptr;
  UINT n = 0;
  ASSERT_TRUE(theApp.GetProfileBinary("設定", "位置", &out, &n));
  ASSERT_EQ(n, 3u);
  EXPECT_EQ(memcmp(out, data, 3), 0);
  delete[] out;
  // The values live in the registry under HKCU\Software\<company>\<app>\<section>.
  HKEY k = nullptr;
  // Reads through the registry API instead of the profile calls, which proves the path and the
  // value type that other programs would see.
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
  // Reading the brush after DeleteObject shows that the handle still works and still has its
  // colour.
  LOGBRUSH lb = {};
  ASSERT_EQ(GetObject(b, sizeof lb, &lb), (int)sizeof lb);
  EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
  // The overlap takes the larger left and top and the smaller right and bottom: 5, 5, 10, 8. The
  // union takes the opposite extremes: 0, 0, 20, 10.
  RECT a = {0, 0, 10, 10}, c = {5, 5, 20, 8}, r;
  EXPECT_TRUE(IntersectRect(&r, &a, &c));
  EXPECT_EQ(CRect(r), CRect(5, 5, 10, 8));
  EXPECT_TRUE(UnionRect(&r, &a, &c));
  EXPECT_EQ(CRect(r), CRect(0, 0, 20, 10));
  EXPECT_FALSE(PtInRect(&a, CPoint(10, 5)));  // right edge excluded
}

// Flags may start with a slash or a dash. A lone dash is neither a flag nor a file name, so the
// argument after it can still be the file to open.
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
      {{"prog", "-"}, CCommandLineInfo::FileNew, "", TRUE},
      {{"prog", "-", "a.alb"}, CCommandLineInfo::FileOpen, "a.alb", TRUE},
  };
  for (const Case& c : cases) {
    CWinApp::SetArguments((int)c.args.size(), const_cast<char**>(c.args.data()));
    // Parsing changes the object, so each case starts from a new one with the defaults: new file,
    // no name, splash shown.
    CCommandLineInfo info;
    theApp.ParseCommandLine(info);
    EXPECT_EQ((int)info.m_nShellCommand, c.command);
    EXPECT_STREQ(info.m_strFileName, c.file);
    EXPECT_EQ(info.m_bShowSplash, c.splash);
  }
}

// The main window destroyed by any path (a lost database connection
// destroys it without closing) ends the program's loop.
TEST(Program, DestroyingTheMainWindowEndsTheLoop) {
  // Allocated with new and not deleted here, because a frame window deletes itself once its window
  // is destroyed.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "main"));
  // Kept so that the shared application object gets its main window back at the end.
  CWnd* saved = theApp.m_pMainWnd;
  theApp.m_pMainWnd = frame;
  frame->DestroyWindow();
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  MSG msg = {};
  bool quit = false;
  // Drains the queue without blocking. It also takes out the quit message, which would otherwise
  // end the loop of a later test.
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) quit = true;
  EXPECT_TRUE(quit) << "the loop goes on without its window";
  // Another window's end leaves the loop alone.
  CFrameWnd* other = new CFrameWnd;
  ASSERT_TRUE(other->Create(nullptr, "other"));
  other->DestroyWindow();
  quit = false;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) quit = true;
  EXPECT_FALSE(quit);
  theApp.m_pMainWnd = saved;
}

TEST(Program, WinMainRunsTheLoopUntilQuitAndReturnsItsCode) {
  // The program path and flag are sample arguments. The application keeps the file name without
  // its directory, and the command line without the program.
  const char* argv[] = {"/opt/suite/bin/PhotoBase", "-nologo", nullptr};
  ::PostQuitMessage(3);
  EXPECT_EQ(AfxWinMain(2, const_cast<char**>(argv)), 3);
  EXPECT_STREQ(theApp.m_pszExeName, "PhotoBase");
  EXPECT_STREQ(theApp.m_lpCmdLine, "-nologo");
  // The name given to the constructor wins over the executable's name.
  EXPECT_STREQ(AfxGetAppName(), "工事写真テスト");
  EXPECT_EQ(AfxGetApp(), &theApp);
  EXPECT_EQ(AfxGetThread(), &theApp);
}

namespace {
// The counters live outside the class because the object is already deleted when the test reads
// them.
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
  // Zeroed here so the test also holds when it is run repeatedly in one process.
  g_uiExits = g_uiDeleted = 0;
  CWinThread* th = AfxBeginThread(RUNTIME_CLASS(UiThread));
  ASSERT_NE(th, nullptr);
  // This call deletes the object behind th, so the pointer must not be used afterwards.
  AfxEndThread(0);  // after InitInstance, from the object's own (GUI) thread
  EXPECT_EQ(g_uiExits, 1);
  EXPECT_EQ(g_uiDeleted, 1);
  MSG msg;
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT)
      << "the application's loop must keep running";
}

// Saves the bars of one frame and loads them into a second one, first with a hidden bar at the
// bottom, then with a visible bar at the top.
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
    // The old edge bits are cleared first; adding the new edge to CBRS_TOP would leave the bar
    // with two edges.
    tool.SetBarStyle((tool.GetBarStyle() & ~CBRS_ALIGN_ANY) | c.toolEdge);
    saved.ShowControlBar(&tool, c.toolVisible, FALSE);
    saved.SaveBarState("Bars");
    saved.DestroyWindow();

    // The sections MFC programs read.
    // Two bars, then one section per docking edge in use.
    int edges = c.toolEdge == CBRS_ALIGN_BOTTOM ? 1 : 2;
    // The status bar sits at the bottom. With the toolbar there too, one edge is in use and the
    // count is 3; with the toolbar at the top it is 4.
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Summary", "Bars", 0), 2 + edges);
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Bar0", "BarID", 0), AFX_IDW_TOOLBAR);
    // A hidden bar stores 0. The fallback is -1, so a missing entry also reads as visible. The
    // visible case runs second and would catch a 0 left over from the first.
    EXPECT_EQ((int)theApp.GetProfileInt("Bars-Bar0", "Visible", -1), c.toolVisible ? -1 : 0);

    CFrameWnd restored;
    ASSERT_TRUE(restored.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault));
    CToolBar tool2;
    CStatusBar status2;
    // The new toolbar starts visible and at the top, so the first case passes only if loading
    // really moves and hides it.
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

namespace {
// A construction's window: a user-interface thread object whose frame has a
// child that records, for each message it serves, which thread and main
// window the framework answers.
struct Seen {
  // Null in both fields means nothing was recorded. The test resets a record before each probe, so
  // an old answer can't pass for a new one.
  CWinThread* thread = nullptr;
  CWnd* main = nullptr;
};
Seen g_probe, g_dialog, g_worker;
// Set after the worker has written g_worker. The test reads that record only once it sees the
// flag, which keeps the two threads from touching it together.
std::atomic<bool> g_workerDone{false};

// Records the answers during its own initialization and ends at once, so DoModal returns without
// input. It has no parent, so its owner must be found from the window being served.
class ProbeDlg : public CDialog {
 public:
  ProbeDlg() : CDialog(IDD_BARE, nullptr) {}
  BOOL OnInitDialog() override {
    g_dialog = {AfxGetThread(), AfxGetMainWnd()};
    EndDialog(IDOK);
    return TRUE;
  }
};

class ProbeWnd : public CWnd {
 public:
  enum { WM_PROBE = WM_USER + 300, WM_PROBE_DIALOG, WM_PROBE_WORKER };
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PROBE) g_probe = {AfxGetThread(), AfxGetMainWnd()};
    if (message == WM_PROBE_DIALOG) ProbeDlg().DoModal();
    if (message == WM_PROBE_WORKER) {
      // Cleared before the worker starts; clearing it afterwards could wipe out a worker that had
      // already finished.
      g_workerDone = false;
      AfxBeginThread(
          [](LPVOID) -> UINT {
            // The thread field stays null because the test compares the main window alone for
            // workers.
            g_worker = {nullptr, AfxGetMainWnd()};
            g_workerDone = true;
            return 0;
          },
          nullptr);
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class FrameThread : public CWinThread {
  DECLARE_DYNCREATE(FrameThread)
 public:
  BOOL InitInstance() override {
    auto* frame = new CFrameWnd;
    if (!frame->Create(nullptr, "工事", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200))) return FALSE;
    m_pMainWnd = frame;
    probe.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1);
    return TRUE;
  }
  // A null m_pMainWnd is allowed: the test clears it beforehand when the frame must outlive this
  // object.
  int ExitInstance() override {
    if (m_pMainWnd) m_pMainWnd->DestroyWindow();
    m_pMainWnd = nullptr;
    return CWinThread::ExitInstance();
  }
  // A member, so it goes away with the thread object. Its window must be destroyed before that,
  // normally along with the frame that is its parent.
  ProbeWnd probe;
};
IMPLEMENT_DYNCREATE(FrameThread, CWinThread)
}  // namespace

// Two constructions open in one process: every message a window of one of
// them serves, its dialogs' messages and the workers it starts answer that
// construction's thread object and frame; code outside any window answers
// the application.
TEST(Threads, EachConstructionsWindowsFindTheirOwnThreadAndFrame) {
  ASSERT_TRUE(AfxWinInit());
  // InitInstance must have run by the time this returns, since the test uses the probe window and
  // the frame right away.
  auto* a = static_cast<FrameThread*>(AfxBeginThread(RUNTIME_CLASS(FrameThread)));
  auto* b = static_cast<FrameThread*>(AfxBeginThread(RUNTIME_CLASS(FrameThread)));
  ASSERT_TRUE(a && b);
  // Going back to a after b shows that the answer follows the window being served, not the object
  // created or used last.
  for (FrameThread* th : {a, b, a}) {
    g_probe = {};
    th->probe.SendMessage(ProbeWnd::WM_PROBE);
    EXPECT_EQ(g_probe.thread, th);
    EXPECT_EQ(g_probe.main, th->m_pMainWnd);

    g_dialog = {};
    th->probe.SendMessage(ProbeWnd::WM_PROBE_DIALOG);
    EXPECT_EQ(g_dialog.thread, th) << "a dialog without a parent belongs to the window that opened it";
    EXPECT_EQ(g_dialog.main, th->m_pMainWnd);

    g_worker = {};
    th->probe.SendMessage(ProbeWnd::WM_PROBE_WORKER);
    // Waits at least a second in total, 500 rounds of 2 ms, before giving up on the worker.
    for (int i = 0; i < 500 && !g_workerDone; ++i) ::Sleep(2);
    ASSERT_TRUE(g_workerDone);
    EXPECT_EQ(g_worker.main, th->m_pMainWnd) << "a worker takes the main window of the thread that started it";
  }
  // Posted messages are served for their window as well.
  g_probe = {};
  // Unlike a sent message, a posted one needs the queue pumped, so the loop pumps until the record
  // is filled or 200 rounds have passed.
  b->probe.PostMessage(ProbeWnd::WM_PROBE);
  for (int i = 0; i < 200 && !g_probe.thread; ++i) AfxPumpPendingMessages();
  EXPECT_EQ(g_probe.thread, b);
  // No window is being served at this point, so the application object answers again.
  EXPECT_EQ(AfxGetThread(), AfxGetApp());

  // A window left after its thread object ended answers the application.
  CWnd* frameA = a->m_pMainWnd;
  // Takes the frame away from a, so that ExitInstance won't destroy it.
  a->m_pMainWnd = nullptr;
  // A separate probe on the heap, because the one inside a disappears with a.
  ProbeWnd* probeA = new ProbeWnd;
  probeA->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), frameA, 2);
  // The frame stays alive, so it won't take this child down; its window has to go before the
  // object that contains it.
  a->probe.DestroyWindow();
  g_probe = {};
  {
    // End a from inside one of b's messages: only a ends.
    struct EndA : CWnd {
      CWinThread* target;
      LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // The number equals WM_PROBE_DIALOG, but this window has its own WindowProc, so the two
        // don't collide.
        if (m == WM_USER + 301) {
          target->ExitInstance();
          // After this, a is a dangling pointer. The rest of the test works with frameA and probeA
          // alone.
          target->Delete();
        }
        return CWnd::WindowProc(m, w, l);
      }
    } ender;
    ender.target = a;
    ender.Create(nullptr, "", WS_CHILD, CRect(0, 0, 1, 1), b->m_pMainWnd, 3);
    ender.SendMessage(WM_USER + 301);
    ender.DestroyWindow();
  }
  // The probe's frame still exists but its thread object is gone, so the application has to
  // answer.
  probeA->SendMessage(ProbeWnd::WM_PROBE);
  EXPECT_EQ(g_probe.thread, AfxGetApp());
  // The frame destroys its child window too, but probeA is a plain CWnd that doesn't delete
  // itself, hence the delete that follows.
  frameA->DestroyWindow();
  delete probeA;
  // ExitInstance destroys b's frame, and the probe window in it, before Delete frees the object
  // that holds the probe.
  b->ExitInstance();
  b->Delete();
}

namespace {
// A dialog that a worker ends with a sent message while the dialog's modal
// loop runs; after five seconds it gives up by itself.
class WorkerClosedDlg : public CDialog {
 public:
  enum { WM_WORKER_DONE = WM_USER + 310 };
  WorkerClosedDlg() : CDialog(IDD_BARE, nullptr) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // The fallback timer ends the dialog with IDCANCEL, so a message that isn't served makes the
    // test fail instead of hang.
    SetTimer(1, 5000, nullptr);
    // The worker receives the plain window handle, not the dialog object, because MFC window
    // objects are tied to the thread that created them.
    AfxBeginThread(
        [](LPVOID p) -> UINT {
          ::Sleep(50);  // the modal loop is running by now
          ::SendMessage(static_cast<HWND>(p), WM_WORKER_DONE, 0, 0);
          return 0;
        },
        m_hWnd);
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Runs on the GUI thread while the worker waits inside SendMessage, so the dialog is ended by
    // the thread that owns it.
    if (message == WM_WORKER_DONE) EndDialog(IDOK);
    if (message == WM_TIMER) EndDialog(IDCANCEL);
    return CDialog::WindowProc(message, wParam, lParam);
  }
};
}  // namespace

// A worker's sent message reaches its window while the GUI thread sits in
// a dialog's modal loop.
TEST(Threads, WorkersSentMessagesAreServedInModalLoops) {
  ASSERT_TRUE(AfxWinInit());
  WorkerClosedDlg dlg;
  // IDOK can come only from the worker's message here; the timer would have given IDCANCEL.
  EXPECT_EQ(dlg.DoModal(), IDOK);
}
