/*
 * Runs the document program inside the test process, pumps its messages until a state is reached,
 * and reads what its input check reports. SetUp gathers the binaries in a folder of links and
 * points SUITE_BIN_DIR at it, Run resets and starts the global theApp, and TearDown closes the
 * frames and restores the environment. Since theApp outlives a single test, whatever is left in it
 * would carry over into the next one.
 */
#include "KitDeskTest.h"

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "DocManager.h"
#include "NoInpChkPage.h"
#include "UtilityView.h"
#include "MainFrameBase.h"
#include <afxtesthook.h>

namespace fs = std::filesystem;

namespace kittest {

// Serves both the MFC messages and the Qt events on each pass. The condition is tested before the
// deadline, so it is tried at least once even with ms at 0.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    AfxPumpPendingMessages();
    QApplication::processEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

CNxDocManager* Manager() { return dynamic_cast<CNxDocManager*>(theApp.m_pDocManager); }

// Gives 0 without a document manager, so waiting for 0 threads also ends once the manager is gone.
int Threads() { return Manager() ? Manager()->GetThreadCount() : 0; }

CWnd* FrameOf(int n) {
  CDocTempThread* pThread = Manager() ? Manager()->GetThreadAt(n) : nullptr;
  return pThread ? pThread->m_pMainWnd : nullptr;
}

std::vector<std::vector<std::string>> InputCheckRows(CWnd* pFrame, std::string* told) {
  std::vector<std::vector<std::string>> rows;
  auto* pMain = DYNAMIC_DOWNCAST(CMainFrameBase, pFrame);
  if (!pMain) return rows;
  AfxTestHook hook;
  // Queued first, because SendMessage returns only after the command has been handled, message box
  // included.
  hook.AnswerMessageBox(IDOK, "");
  pMain->SendMessage(WM_COMMAND, 32780);  // the input check command
  AfxPumpPendingMessages();
  if (told)
    for (const auto& r : hook.Shown()) *told += r.text + "\n";
  CUtilityView* pUtility = pMain->GetUtilityView();
  if (!pUtility) return rows;
  CUtilitySheet& sheet = pUtility->GetSheet();
  for (int i = 0; i < sheet.GetPageCount(); ++i) {
    auto* pPage = DYNAMIC_DOWNCAST(CNoInpChkPage, sheet.GetPage(i));
    // A page whose list window has not been created has no rows to read.
    if (!pPage || !pPage->GetListCtrl().GetSafeHwnd()) continue;
    CListCtrl& list = pPage->GetListCtrl();
    for (int n = 0; n < list.GetItemCount(); ++n) {
      std::vector<std::string> row;
      // Column 0 is left out, so row[0] holds column 1 and row[3] holds column 4.
      for (int c = 1; c <= 4; ++c) row.push_back(static_cast<LPCTSTR>(list.GetItemText(n, c)));
      rows.push_back(row);
    }
  }
  return rows;
}

void ExpectCheckNamesTheTitle(CWnd* pFrame, const std::string& binder, const std::string& record) {
  std::string told;
  std::vector<std::vector<std::string>> rows = InputCheckRows(pFrame, &told);
  EXPECT_EQ(std::string::npos, told.find("CheckData")) << told;
  EXPECT_EQ(std::string::npos, told.find("未入力の項目はありませんでした")) << told;
  std::string all;
  bool found = false;
  for (const auto& r : rows) {
    all += r[0] + " | " + r[1] + " | " + r[2] + " | " + r[3] + "\n";
    // The first three columns must match exactly; the fourth only has to hold some text.
    if (r[0] == binder && r[1] == record && r[2] == "ﾃﾞｰﾀが入力されていません" && !r[3].empty()) found = true;
  }
  EXPECT_FALSE(record.empty()) << "the title has no record name";
  EXPECT_TRUE(found) << "no finding for " << binder << " / " << record << " in\n" << all;
}

DeskTest::DeskTest(std::string binDir, std::vector<std::string> names)
    : m_binDir(std::move(binDir)), m_names(std::move(names)) {}

void DeskTest::SetUp() {
  ApiTest::SetUp();
  // When the base set-up skipped or failed, the insert below has no database to rely on.
  if (IsSkipped() || HasFatalFailure()) return;
  Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  const char* bin = getenv("SUITE_BIN_DIR");
  m_oldBin = bin ? bin : "";
  m_prog = (m_home / "prog").string();
  fs::create_directories(m_prog);
  // A name missing from the binary folder simply gets no link.
  for (const std::string& name : m_names)
    if (fs::exists(m_binDir + "/" + name)) fs::create_symlink(m_binDir + "/" + name, m_prog + "/" + name);
  setenv("SUITE_BIN_DIR", m_prog.c_str(), 1);
}

void DeskTest::TearDown() {
  if (theApp.m_pDocManager) {
    // The close is only posted; the frames go away while PumpUntil runs, for at most 3 seconds.
    for (int i = Threads() - 1; i >= 0; --i)
      if (CWnd* pFrame = FrameOf(i)) pFrame->PostMessage(WM_CLOSE);
    PumpUntil([] { return Threads() == 0; }, 3000);
  }
  if (theApp.m_pDocManager || theApp.m_pDLLwrapper || theApp.m_SysImageList.GetSafeHandle()) theApp.ExitInstance();
  if (!theApp.m_bLockedByOther && !theApp.m_strDlvFilePath.IsEmpty()) theApp.ReleaseLockFile(theApp.m_strDlvFilePath);
  theApp.m_LanchChk.LetAnotherInstanceRun();
  theApp.ReleaseRunningSignal();
  AfxPumpPendingMessages();
  // Takes a leftover quit message out of the queue, so that it cannot end a later message loop.
  MSG msg;
  ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  // An empty value stands for a variable that was not set before SetUp.
  if (m_oldBin.empty())
    unsetenv("SUITE_BIN_DIR");
  else
    setenv("SUITE_BIN_DIR", m_oldBin.c_str(), 1);
  // Run does not reset this flag, so it is cleared here for the next test.
  theApp.m_bDBInit = 0;
  ApiTest::TearDown();
}

BOOL DeskTest::Run(const std::string& cmdLine) {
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
  // The application keeps a pointer into the text, so it points at the member m_cmd, which
  // outlives this call.
  theApp.m_lpCmdLine = &m_cmd[0];
  return theApp.InitInstance();
}

}  // namespace kittest
