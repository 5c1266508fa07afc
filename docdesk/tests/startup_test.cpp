// The program's start on a construction, run in this process: the test
// database's constructions, the kit modules of DESK_MODULE_DIR as the
// program folder, and helper processes playing the photo management and
// album windows.
#include <afxtesthook.h>
#include <commdlg.h>

#include <BaseDoc.h>
#include <MainFrameBase.h>
#include <afxdesk.h>
#include <NodeOb.h>
#include <gtest/gtest.h>
#include <win/atom.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "DocManager.h"
#include "apitest.h"
#include "testutil.h"
#include "test_paths.h"

using dbms_testing::TestPath;

extern CDocDeskApp theApp;

namespace {

using ddtest::Exists;
using ddtest::ReadText;
using ddtest::RunHelper;
using ddtest::Start;
using ddtest::Stop;
using ddtest::Win;

const int kSharingViolation = 32;

// Runs the GUI thread's messages until the condition holds; false when it
// did not within the time.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    AfxPumpPendingMessages();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Takes a pending quit message; true when there was one.
bool TakeQuit() {
  MSG msg;
  return ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

CNxDocManager* Manager() { return dynamic_cast<CNxDocManager*>(theApp.m_pDocManager); }

int Threads() { return Manager() ? Manager()->GetThreadCount() : 0; }

CWnd* FrameOf(int n) {
  CDocTempThread* pThread = Manager() ? Manager()->GetThreadAt(n) : nullptr;
  return pThread ? pThread->m_pMainWnd : nullptr;
}

bool LogHas(const std::string& path, const std::string& line) {
  return ("\n" + ReadText(path)).find("\n" + line + "\n") != std::string::npos;
}

// A child window of a construction's frame that asks the program for a file
// name when told to, as a command of that construction would.
class CPromptProbe : public CWnd {
 public:
  static const UINT kAsk = WM_APP + 0x77;
  CString m_strName;
  BOOL m_bOK = FALSE;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != kAsk) return CWnd::WindowProc(message, wParam, lParam);
    m_bOK = AfxGetApp()->DoPromptFileName(m_strName, AFX_IDS_OPENFILE, OFN_HIDEREADONLY, TRUE, nullptr);
    return 0;
  }
};

// Construction 12 has the standard TERRAK (two kit modules export it),
// construction 13 one without a module.
class StartUp : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    AddConstruction(12, "工事", "国土交通省(一般土木H16)", 120, 121);
    AddConstruction(13, "電気", "国土交通省(電気通信設備H16)", 130, 131);
    const char* bin = getenv("SUITE_BIN_DIR");
    m_oldBin = bin ? bin : "";
    setenv("SUITE_BIN_DIR", TestPath("DESK_MODULE_DIR").c_str(), 1);
    m_dir = ddtest::NewDir("docdesk_start");
    m_restartLog = m_dir + "/restart.log";
    setenv("DOCDESK_RESTART_LOG", m_restartLog.c_str(), 1);
  }

  void TearDown() override {
    for (pid_t p : m_helpers) Stop(p);
    // Whatever the test left open is closed as the program would.
    if (theApp.m_pDocManager) {
      for (int i = Threads() - 1; i >= 0; --i)
        if (CWnd* pFrame = FrameOf(i)) pFrame->PostMessage(WM_CLOSE);
      PumpUntil([] { return Threads() == 0; }, 3000);
    }
    if (theApp.m_pDocManager || theApp.m_pDLLwrapper || theApp.m_SysImageList.GetSafeHandle()) theApp.ExitInstance();
    if (!theApp.m_bLockedByOther && !theApp.m_strDlvFilePath.IsEmpty()) theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
    theApp.m_LanchChk.LetAnotherInstanceRun();
    theApp.ReleaseRunningSignal();
    AfxPumpPendingMessages();
    TakeQuit();
    if (m_oldBin.empty())
      unsetenv("SUITE_BIN_DIR");
    else
      setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
    unsetenv("DOCDESK_RESTART_LOG");
    // The connection the start opened goes with the test's database.
    theApp.m_bDBInit = 0;
    ApiTest::TearDown();
  }

  // InitInstance with a fresh application state and this command line.
  BOOL Run(const char* cmdLine) {
    theApp.m_lConNumber = 0;
    theApp.m_strCriterion.Empty();
    theApp.m_strDlvFilePath.Empty();
    theApp.m_strDLLPath.Empty();
    theApp.m_strEnterName.Empty();
    theApp.m_nSelDLL = -1;
    theApp.m_bLockedByOther = 0;
    theApp.m_bKeepPhotoWindows = 0;
    theApp.m_bAskLogin = 1;
    m_cmd = cmdLine;
    theApp.m_lpCmdLine = &m_cmd[0];
    return theApp.InitInstance();
  }

  std::string Con(long n) const {
    char buf[64];
    snprintf(buf, sizeof buf, "/data/documents/Dlv%05ld/Dlv%05ld", n, n);
    return m_home.string() + buf;
  }

  // A helper window: title, property and log; ask names the document
  // frame's title part to send the query to, or "-".
  std::string HelperWindow(const char* title, const char* prop, const char* ask) {
    std::string log = m_dir + "/" + prop + ".log";
    m_helpers.push_back(Start({"window", title, prop, log, ask}));
    EXPECT_TRUE(ddtest::WaitForFile(log));
    return log;
  }

  std::string m_oldBin, m_dir, m_restartLog, m_cmd;
  std::vector<pid_t> m_helpers;
};

// The construction opens with the first module of its standard (the
// database's, not the command line's), in a window of its own thread; the
// data tree file is new, the lock and the running signal are held; New
// opens a second, read-only window; closing the last window ends the
// program once, and the end writes the number and lets go of the signal.
TEST_P(StartUp, OpensTheConstructionAndEndsWithItsLastWindow) {
  ddtest::OtherProgram other;
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:12 -k:KITA"));
  // The module without an empty tree is named and not kept.
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find("libDeskModV.so"), std::string::npos) << hook.Shown()[0].text;
  EXPECT_EQ(theApp.m_nDLLCount, 2);
  EXPECT_STREQ((LPCTSTR)theApp.m_strCriterion, "TERRAK");
  EXPECT_EQ(std::string((LPCTSTR)theApp.m_strDLLPath), Win(TestPath("DESK_MODULE_DIR") + "/libDeskModT.so"));

  std::string dlv = ReadText(Con(12) + ".dlv");
  EXPECT_NE(dlv.find("new_file=\"true\""), std::string::npos) << dlv;
  EXPECT_NE(dlv.find("<criterion>TERRAK</criterion>"), std::string::npos) << dlv;
  EXPECT_EQ(ReadText(Con(12) + ".lck"), std::string((LPCTSTR)theApp.OwnerText()));
  EXPECT_EQ(other.Ask("delete " + Win(Con(12) + ".lck")), kSharingViolation);
  EXPECT_EQ(other.Ask("probe DOCDESK_RUNNING"), 1);
  EXPECT_TRUE(Exists(m_home.string() + "/data/dlvsetting"));

  ASSERT_EQ(Threads(), 1);
  CWnd* pFirst = FrameOf(0);
  ASSERT_TRUE(pFirst && pFirst->GetSafeHwnd());
  EXPECT_TRUE(pFirst->IsWindowVisible());
  EXPECT_NE(::GetProp(pFirst->GetSafeHwnd(), "DocDesk"), nullptr);
  EXPECT_NE(::GetMenu(pFirst->GetSafeHwnd()), nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr) << "the main thread keeps no window";

  // New from the window: a second thread, numbered on, read-only.
  pFirst->SendMessage(WM_COMMAND, ID_FILE_NEW);
  ASSERT_EQ(Threads(), 2);
  EXPECT_EQ(Manager()->GetThreadAt(0)->m_nNewNumber, 1);
  EXPECT_EQ(Manager()->GetThreadAt(1)->m_nNewNumber, 2);
  EXPECT_FALSE(Manager()->GetThreadAt(0)->m_bReadOnly);
  EXPECT_TRUE(Manager()->GetThreadAt(1)->m_bReadOnly);
  CWnd* pSecond = FrameOf(1);
  ASSERT_TRUE(pSecond && pSecond != pFirst);
  // 0x402 without an atom is New; an atom that names nothing opens nothing.
  theApp.PostThreadMessage(WM_DOCTHREAD_OPENATOM, 0xC3FF, 0);
  theApp.PostThreadMessage(WM_DOCTHREAD_OPENATOM, 0, 0);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 3; }));
  AfxPumpPendingMessages();
  EXPECT_EQ(Threads(), 3);
  EXPECT_EQ(Manager()->GetThreadAt(2)->m_nNewNumber, 3);
  EXPECT_TRUE(Manager()->GetThreadAt(2)->m_bReadOnly);
  FrameOf(2)->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 2; }));
  // An atom naming the data tree file opens it in a window of its own; the
  // atom is gone afterwards.
  std::string tree = Win(Con(12) + ".dlv");
  ATOM atom = ::GlobalAddAtom(tree.c_str());
  ASSERT_NE(atom, 0);
  theApp.PostThreadMessage(WM_DOCTHREAD_OPENATOM, atom, 0);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 3; }));
  EXPECT_EQ(std::string((LPCTSTR)Manager()->GetThreadAt(2)->m_strFileName), tree);
  EXPECT_EQ(::GlobalFindAtom(tree.c_str()), 0);
  FrameOf(2)->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 2; }));

  // The window list: from the second window, the first (minimised) comes
  // back and forward; a number past the list does nothing.
  pFirst->ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(pFirst->IsIconic());
  pSecond->SetForegroundWindow();
  pSecond->SendMessage(WM_COMMAND, ID_WINDOW_LIST_FIRST + 7);
  EXPECT_TRUE(pFirst->IsIconic());
  pSecond->SendMessage(WM_COMMAND, ID_WINDOW_LIST_FIRST);
  EXPECT_FALSE(pFirst->IsIconic());
  EXPECT_EQ(::GetForegroundWindow(), pFirst->GetSafeHwnd());

  // Exit from the second window closes that window only.
  pSecond->SendMessage(WM_COMMAND, ID_APP_EXIT);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 1; }));
  EXPECT_EQ(FrameOf(0), pFirst);
  EXPECT_FALSE(TakeQuit());

  pFirst->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  AfxPumpPendingMessages();
  EXPECT_TRUE(TakeQuit());
  EXPECT_FALSE(TakeQuit()) << "the program ends once";

  theApp.ExitInstance();
  EXPECT_EQ(theApp.GetProfileInt("Setting", "LastConNumber", 0), 12u);
  EXPECT_EQ(other.Ask("probe DOCDESK_RUNNING"), 0);
  // The lock goes with the process.
  EXPECT_EQ(theApp.ReleaseLockFile(theApp.m_strDlvFilePath), 1);
  EXPECT_FALSE(Exists(Con(12) + ".lck"));
}

// A construction whose standard has no module: without its data tree file
// no file is made; with one, it is refused after its lock was taken, and
// the lock stays until the process ends.
TEST_P(StartUp, AConstructionWithoutItsModuleIsRefused) {
  {
    AfxTestHook hook;
    EXPECT_FALSE(Run("-c:13 -k:VOLTRA16"));
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "基準に適合したDLLの読み込みに失敗しました。");
    EXPECT_FALSE(Exists(Con(13) + ".dlv"));
    EXPECT_FALSE(Exists(Con(13) + ".lck"));
    theApp.ExitInstance();
    theApp.m_LanchChk.LetAnotherInstanceRun();
  }
  std::filesystem::create_directories(std::filesystem::path(Con(13)).parent_path());
  ddtest::WriteText(Con(13) + ".dlv", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<dlvdata/>\r\n");
  AfxTestHook hook;
  EXPECT_FALSE(Run("-c:13 -k:VOLTRA16"));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text, "選択された工事の基準に対応するDLLが見つかりません。");
  EXPECT_TRUE(Exists(Con(13) + ".lck"));
  EXPECT_EQ(Threads(), 0);
  theApp.ExitInstance();
  EXPECT_EQ(theApp.ReleaseLockFile(theApp.m_strDlvFilePath), 1);
  EXPECT_FALSE(Exists(Con(13) + ".lck"));
}

// A new construction whose data tree file cannot be written does not start:
// the user is told which file, and no lock is taken.
TEST_P(StartUp, ANewDataFileThatCannotBeWrittenStopsTheStart) {
  // A plain file where the construction's folder belongs.
  const std::filesystem::path folder = std::filesystem::path(Con(12)).parent_path();
  std::filesystem::create_directories(folder.parent_path());
  ddtest::WriteText(folder.string(), "not a folder");
  AfxTestHook hook;
  EXPECT_FALSE(Run("-c:12 -k:TERRAK"));
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text.rfind("データファイル\n", 0), 0u) << hook.Last()->text;
  EXPECT_NE(hook.Last()->text.find("Dlv00012.dlv\nを作成できませんでした。"), std::string::npos) << hook.Last()->text;
  EXPECT_FALSE(std::filesystem::is_directory(folder));
  EXPECT_EQ(Threads(), 0);
  theApp.ExitInstance();
  theApp.m_LanchChk.LetAnotherInstanceRun();
  std::filesystem::remove(folder);
}

// Without a construction that opens, the construction list is shown; its
// cancel ends the start without touching any construction.
TEST_P(StartUp, WithoutAUsableConstructionTheListIsShown) {
  for (const char* line : {"-k:TERRAK", "-c:99 -k:TERRAK", "-c:1x2 -k:TERRAK", "-c:12"}) {
    SCOPED_TRACE(line);
    AfxTestHook hook;
    EXPECT_FALSE(Run(line));
    bool listed = false;
    for (const auto& r : hook.Shown()) listed = listed || r.kind == AfxShownRecord::Dialog;
    EXPECT_TRUE(listed);
    EXPECT_EQ(theApp.m_lConNumber, 0);
    EXPECT_FALSE(Exists(Con(12) + ".dlv"));
    theApp.ExitInstance();
    theApp.m_LanchChk.LetAnotherInstanceRun();
  }
}

// Open restarts the program on the construction list: the window closes,
// the single-instance name and the lock are let go before the program of
// the program folder starts with "-D"; the photo windows stay as they are.
TEST_P(StartUp, OpenRestartsIntoTheConstructionList) {
  std::string photo = HelperWindow("写真管理", "HolloDatabase", "-");
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:12 -k:TERRAK"));
  ASSERT_TRUE(PumpUntil([&] { return LogHas(photo, "minimise"); }));
  CWnd* pFrame = FrameOf(0);
  ASSERT_NE(pFrame, nullptr);
  pFrame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
  EXPECT_FALSE(Exists(Con(12) + ".lck"));
  EXPECT_EQ(RunHelper({"probe", "DOCDESK"}), 0);
  ASSERT_TRUE(ddtest::WaitForFile(m_restartLog));
  EXPECT_TRUE(PumpUntil([&] { return ReadText(m_restartLog) == "-D\n"; }, 3000)) << ReadText(m_restartLog);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  AfxPumpPendingMessages();
  EXPECT_TRUE(TakeQuit());
  theApp.ExitInstance();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(LogHas(photo, "activate"));
}

// The photo management and album windows are minimised while the program
// runs and restored when it ends; the photo window's query is answered by
// 6024 with the construction number before the query returns.
TEST_P(StartUp, PhotoWindowsAreMinimisedQueriedAndRestored) {
  // (The test module's document has no title of its own: the frame shows the
  // program's name only.)
  std::string photo = HelperWindow("写真管理", "HolloDatabase", "図書管理ツール");
  std::string album = HelperWindow("アルバム", "DorozOdadu", "-");
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:12 -k:TERRAK"));
  ASSERT_TRUE(PumpUntil([&] { return LogHas(photo, "minimise") && LogHas(album, "minimise"); }));
  CString title;
  FrameOf(0)->GetWindowText(title);
  ASSERT_TRUE(PumpUntil([&] { return ReadText(photo).find("asked") != std::string::npos; }))
      << ReadText(photo) << (LPCTSTR)title;
  std::string text = ReadText(photo);
  size_t answer = text.find("msg 6024 0 12\n"), asked = text.find("asked 1\n");
  EXPECT_NE(answer, std::string::npos) << text;
  EXPECT_NE(asked, std::string::npos) << text;
  EXPECT_LT(answer, asked) << "sent before the query returned";

  FrameOf(0)->PostMessage(WM_CLOSE);
  ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
  theApp.ExitInstance();
  EXPECT_TRUE(PumpUntil([&] { return LogHas(photo, "activate") && LogHas(album, "activate"); }, 3000))
      << ReadText(photo) << ReadText(album);
}

// A second start of the program finds the first by its frame, brings it
// forward and ends at once, leaving the photo windows as they are.
TEST_P(StartUp, ASecondStartRaisesTheFirst) {
  std::string photo = HelperWindow("写真管理", "HolloDatabase", "-");
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:12 -k:TERRAK"));
  ASSERT_TRUE(PumpUntil([&] { return LogHas(photo, "minimise"); }));
  pid_t second = ddtest::StartProgram({TestPath("DOCDESK_PROGRAM")});
  int status = -1;
  ASSERT_TRUE(PumpUntil([&] { return waitpid(second, &status, WNOHANG) == second; }, 20000));
  EXPECT_TRUE(WIFEXITED(status)) << status;
  AfxPumpPendingMessages();
  EXPECT_EQ(Threads(), 1) << "the first instance runs on";
  EXPECT_FALSE(LogHas(photo, "activate")) << ReadText(photo);
}

// The file dialog a construction asks for is its own manager's, which
// holds its module's template: the dialog offers that module's files. The
// program's manager, asked outside every construction, has no template.
TEST_P(StartUp, FileDialogOfAConstructionOffersItsModulesFiles) {
  AfxTestHook hook;
  ASSERT_TRUE(Run("-c:12 -k:TERRAK"));
  ASSERT_EQ(Threads(), 1);
  CDocManager* pOwn = Manager()->GetThreadAt(0)->m_pThreadDocManager;
  ASSERT_NE(pOwn, nullptr);
  POSITION pos = pOwn->GetFirstDocTemplatePosition();
  ASSERT_NE(pos, nullptr);
  // The test modules carry no document string: the filter a module's gives.
  pOwn->GetNextDocTemplate(pos)->m_strDocStrings = "\n\n\nDelivery data (*.dlv)\n.dlv\n\n";
  CPromptProbe probe;
  ASSERT_TRUE(probe.Create(nullptr, "", WS_CHILD, CRect(0, 0, 0, 0), FrameOf(0), 0));
  std::string chosen = Win(Con(12) + ".dlv");
  AfxFileAnswer pick;
  pick.paths = {chosen};
  hook.Clear();
  hook.AnswerFileDialog(pick);
  probe.SendMessage(CPromptProbe::kAsk);
  EXPECT_TRUE(probe.m_bOK);
  EXPECT_EQ(std::string((LPCTSTR)probe.m_strName), chosen);
  ASSERT_NE(hook.Last(), nullptr);
  ASSERT_EQ(hook.Last()->kind, AfxShownRecord::FileDialog);
  EXPECT_EQ(hook.Last()->text, "開く");
  EXPECT_NE(hook.Last()->filter.find("Delivery data (*.dlv)|*.dlv|"), std::string::npos) << hook.Last()->filter;

  hook.AnswerFileDialog(pick);
  CString name;
  EXPECT_TRUE(theApp.DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY, TRUE, nullptr));
  ASSERT_EQ(hook.Last()->kind, AfxShownRecord::FileDialog);
  EXPECT_EQ(hook.Last()->filter.find("*.dlv"), std::string::npos) << hook.Last()->filter;
  probe.DestroyWindow();
}

// The construction window as the start shows it, whatever placement the
// settings hold: a new account's none, an empty record, one off the screen,
// one from a larger screen; the window is shown, not minimised, wholly in
// the work area and of a usable size.
TEST_P(StartUp, TheWindowIsShownWholeWhateverPlacementIsStored) {
  CRect work;
  ASSERT_TRUE(::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
  const CRect standard = CMainFrameBase::DefaultWindowRect();
  EXPECT_EQ(standard.Width(), std::min(work.Width(), 1024));
  EXPECT_EQ(standard.Height(), std::min(work.Height(), 738));
  EXPECT_EQ(standard.CenterPoint().x, work.CenterPoint().x);
  const CPoint mid = standard.CenterPoint();
  struct Case {
    const char* what;
    UINT bytes;  // 0: nothing stored
    UINT show;
    CRect stored, expected;
  };
  const UINT full = sizeof(WINDOWPLACEMENT);
  const Case cases[] = {
      {"nothing stored", 0, SW_SHOWNORMAL, CRect(), standard},
      {"an empty placement", full, 0, CRect(), standard},
      {"a short record", 20, SW_SHOWNORMAL, CRect(40, 30, 560, 430), standard},
      {"on the screen", full, SW_SHOWNORMAL, CRect(40, 30, 560, 430), CRect(40, 30, 560, 430)},
      {"minimised", full, SW_SHOWMINIMIZED, CRect(40, 30, 560, 430), CRect(40, 30, 560, 430)},
      {"wholly off the screen", full, SW_SHOWNORMAL, CRect(3000, 2000, 3500, 2400),
       CRect(mid.x - 250, mid.y - 200, mid.x + 250, mid.y + 200)},
      {"from a larger screen", full, SW_SHOWNORMAL,
       CRect(work.left + 100, work.top + 50, work.right + 300, work.bottom + 200), work},
      {"beyond the right and bottom", full, SW_SHOWNORMAL,
       CRect(work.right - 100, work.bottom - 50, work.right + 400, work.bottom + 350),
       CRect(work.right - 500, work.bottom - 400, work.right, work.bottom)},
      {"too small to use", full, SW_SHOWNORMAL, CRect(10, 10, 60, 40), CRect(10, 10, 490, 370)},
  };
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    wp.showCmd = c.show;
    wp.rcNormalPosition = c.stored;
    theApp.WriteProfileBinary("Placement", "Placement", c.bytes ? reinterpret_cast<LPBYTE>(&wp) : nullptr, c.bytes);
    AfxTestHook hook;
    ASSERT_TRUE(Run("-c:12 -k:TERRAK"));
    ASSERT_EQ(Threads(), 1);
    CWnd* pFrame = FrameOf(0);
    ASSERT_TRUE(pFrame && pFrame->GetSafeHwnd());
    AfxPumpPendingMessages();
    EXPECT_TRUE(pFrame->IsWindowVisible());
    EXPECT_FALSE(pFrame->IsIconic());
    CRect rc;
    pFrame->GetWindowRect(&rc);
    auto text = [](const CRect& r) {
      return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
             std::to_string(r.bottom);
    };
    // The size exactly; the place within the two pixels of window frame the
    // offscreen platform keeps on its screen when a window touches an edge.
    EXPECT_EQ(rc.Size(), c.expected.Size()) << text(rc) << " for " << text(c.expected);
    EXPECT_LE(std::abs(rc.left - c.expected.left), 2) << text(rc) << " for " << text(c.expected);
    EXPECT_LE(std::abs(rc.top - c.expected.top), 2) << text(rc) << " for " << text(c.expected);
    // Closing stores the placement the next case replaces; the lock and
    // the signals go with the program's end.
    pFrame->PostMessage(WM_CLOSE);
    ASSERT_TRUE(PumpUntil([] { return Threads() == 0; }));
    theApp.ExitInstance();
    if (!theApp.m_strDlvFilePath.IsEmpty()) theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
    theApp.m_LanchChk.LetAnotherInstanceRun();
    theApp.ReleaseRunningSignal();
    AfxPumpPendingMessages();
    TakeQuit();
  }
  theApp.WriteProfileBinary("Placement", "Placement", nullptr, 0);
}

INSTANTIATE_ON_BOTH_ENGINES(StartUp);

}  // namespace
