// The named signals against a second process: a second start raises the
// running instance's frame, a running database utility refuses the start,
// and "DOCDESK_RUNNING" is seen by others exactly while it is held.
#include <afxtesthook.h>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "DocDeskApp.h"
#include "test_paths.h"
#include "testutil.h"

using dbms_testing::TestPath;

extern CDocDeskApp theApp;

namespace {

pid_t Start(std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::string helper = TestPath("LOCK_HELPER");
    std::vector<char*> argv = {&helper[0]};
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execv(helper.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// 1 while another program holds the name, seen from a third program
// (started once for all the test's probes).
long Probe(const char* name) {
  static ddtest::OtherProgram other;
  return other.Ask(std::string("probe ") + name);
}

// Another program holding a name until stopped.
struct Holder {
  pid_t pid = 0;
  explicit Holder(const char* name) {
    const char* tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/docdesk_sig_XXXXXX";
    std::string ready = std::string(mkdtemp(&tmpl[0])) + "/ready";
    pid = Start({"signal", name, ready});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (access(ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~Holder() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

TEST(RunningSignals, SecondStartRaisesTheRunningFrame) {
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, AfxRegisterWndClass(0), "工事 - 図書管理ツール", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(0, 0, 300, 200), nullptr, 0));
  frame.SetProp("DocDesk", reinterpret_cast<HANDLE>(1));
  frame.ShowWindow(SW_MINIMIZE);
  ASSERT_TRUE(frame.IsIconic());
  {
    Holder running("DOCDESK");
    ASSERT_EQ(Probe("DOCDESK"), 1);
    AfxTestHook hook;
    theApp.m_bKeepPhotoWindows = 0;
    EXPECT_EQ(theApp.CheckSingleInstance(), 0);
    EXPECT_TRUE(hook.Shown().empty());
    EXPECT_EQ(theApp.m_bKeepPhotoWindows, 1);
    EXPECT_FALSE(frame.IsIconic());
  }
  // Alone: the check passes and holds the name for us.
  EXPECT_EQ(theApp.CheckSingleInstance(), 1);
  EXPECT_EQ(Probe("DOCDESK"), 1);
  theApp.m_LanchChk.LetAnotherInstanceRun();
  EXPECT_EQ(Probe("DOCDESK"), 0);
  frame.DestroyWindow();
  theApp.m_bKeepPhotoWindows = 0;
}

TEST(RunningSignals, RunningUtilityRefusesTheStart) {
  {
    Holder utility("NXUTL");
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK, "データベースユーティリティが起動しているために");
    EXPECT_EQ(theApp.CheckUtility(), 0);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONERROR);
  }
  // Without the utility the check passes and keeps nothing: the utility
  // may start while we run.
  EXPECT_EQ(theApp.CheckUtility(), 1);
  EXPECT_EQ(Probe("NXUTL"), 0);
}

// A name held by another account is refused with the program's own text;
// the places of this platform alone (another display or login of this
// account, an unsafe check folder) keep the check's description, and a
// name held in this login gives no message.
TEST(RunningSignals, ElsewhereMessagesNameTheHolderAsTheProgramDoes) {
  const char* kOther = "他のアカウントで図書管理ツールが稼動中のため、起動できません。";
  const struct {
    int place;
    const char* check;
    const char* shown;
  } cases[] = {
      {CLanchChk::kHeldOtherAccount, "他のアカウント（sato、画面 :1）で図書管理ツールが稼動中のため、起動できません。", kOther},
      {CLanchChk::kHeldOtherLogin, "同じアカウント（me）の別のログイン（画面 :2）で", "同じアカウント（me）の別のログイン（画面 :2）で"},
      {CLanchChk::kCheckRefused, "起動の確認に使うフォルダが安全でない", "起動の確認に使うフォルダが安全でない"},
      {CLanchChk::kHeldHere, "", ""},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(c.shown, CDocDeskApp::RunningElsewhereMessage(c.place, c.check, kOther)) << c.place;
}

TEST(RunningSignals, RunningSignalSeenWhileHeld) {
  EXPECT_EQ(Probe("DOCDESK_RUNNING"), 0);
  theApp.HoldRunningSignal();
  EXPECT_EQ(Probe("DOCDESK_RUNNING"), 1);
  theApp.ReleaseRunningSignal();
  EXPECT_EQ(Probe("DOCDESK_RUNNING"), 0);
}

}  // namespace
