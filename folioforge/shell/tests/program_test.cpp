// The album program as a process: started by the photo management program's
// command, one per user, and handing control back with command 600 on exit.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "AlbumApp.h"
#include "LanchChk.h"

extern char** environ;

namespace {

std::string TestsFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string self(buf, n > 0 ? (size_t)n : 0);
  return self.substr(0, self.rfind('/') + 1);
}

std::string ProgramPath() {
  const char* bin = getenv("SUITE_BIN_DIR");
  return std::string(bin ? bin : "") + "/FolioForge";
}

// A child process; its stdout can be read line by line.
struct Child {
  pid_t pid = -1;
  int status = 0;
  int in = -1, out = -1;
  Child(const std::string& program, std::vector<std::string> args) {
    int pin[2], pout[2];
    EXPECT_EQ(0, pipe2(pin, O_CLOEXEC));
    EXPECT_EQ(0, pipe2(pout, O_CLOEXEC));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pin[0], 0);
    posix_spawn_file_actions_adddup2(&fa, pout[1], 1);
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(pin[0]);
    close(pout[1]);
    in = pin[1];
    out = pout[0];
  }
  // The next line of output, or "" after the time-out.
  std::string Line(int seconds) {
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(out, &c, 1) <= 0) break;
      if (c == '\n') return line;
      line += c;
    }
    return "";
  }
  bool Wait(int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  ~Child() {
    if (in >= 0) close(in);
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (out >= 0) close(out);
  }
};

std::vector<HWND> AlbumWindows() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        if (::GetProp(h, "DorozOdadu")) ((std::vector<HWND>*)lp)->push_back(h);
        return TRUE;
      },
      (LPARAM)&found);
  return found;
}

HWND WaitForAlbum(int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    std::vector<HWND> w = AlbumWindows();
    if (!w.empty()) return w[0];
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

TEST(AlbumProgram, StartsOnceAndHandsBackOnExit) {
  AfxWinInit();
  // The new album starts without the layout choice, which would wait for
  // the user.
  CString key;
  ASSERT_TRUE(key.LoadString(AFX_IDS_APP_TITLE));  // the program's profile name
  key = "Software\\Zelk Arden Inc.\\NxOstrel\\" + key + "\\Env";
  HKEY env;
  ASSERT_EQ(::RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &env, nullptr), ERROR_SUCCESS);
  DWORD off = 0;
  ::RegSetValueEx(env, "ShowSelectLayout", 0, REG_DWORD, (const BYTE*)&off, sizeof off);
  ::RegCloseKey(env);
  Child photo(TestsFolder() + "folioforge_photo_window", {});
  ASSERT_EQ(photo.Line(20), "ready");
  // As the photo management program starts it for construction 5.
  Child album(ProgramPath(), {"-5", "-d"});
  HWND frame = WaitForAlbum(60);
  ASSERT_NE(frame, nullptr) << "the album program did not show its window";
  char title[512] = {0};
  ::GetWindowText(frame, title, sizeof title);
  EXPECT_NE(std::string(title).find("新規アルバム"), std::string::npos) << title;

  // A second start ends at once and leaves the photo window alone.
  Child second(ProgramPath(), {"-5"});
  ASSERT_TRUE(second.Wait(30));
  EXPECT_EQ(AlbumWindows().size(), 1u);

  ::PostMessage(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(album.Wait(30));
  EXPECT_TRUE(WIFEXITED(album.status)) << album.status;
  // Only the first program's exit posts command 600 (WM_COMMAND 273).
  EXPECT_EQ(photo.Line(10), "273 600 0");
  EXPECT_EQ(photo.Line(2), "");
}

// A second start is told where the first copy runs: on another display by
// its account and display, on this one (its window not up yet) in words too.
TEST(AlbumProgram, ASecondStartIsToldWhereTheFirstRuns) {
  AfxWinInit();
  const char* kept = getenv("DISPLAY");
  const std::string before = kept ? kept : "";
  const std::string name = "FolioForgeOnce" + std::to_string(getpid());
  setenv("DISPLAY", ":91", 1);
  HANDLE first = CAlbumApp::ClaimSingleInstance(name.c_str());
  ASSERT_NE(first, nullptr);
  struct Case {
    const char* display;
    const char* told;
  } cases[] = {{":92", "の別のログイン（画面 :91）でアルバム作成ツールが稼動中のため、起動できません。"},
               {":91", "アルバム作成ツールは既に起動しています"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    setenv("DISPLAY", c.display, 1);
    AfxTestHook hook;
    EXPECT_EQ(CAlbumApp::ClaimSingleInstance(name.c_str()), nullptr);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_NE(hook.Shown()[0].text.find(c.told), std::string::npos) << hook.Shown()[0].text;
  }
  if (before.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", before.c_str(), 1);
  CloseHandle(first);
}

TEST(AlbumProgram, TheDatabaseUtilityKeepsItFromStarting) {
  AfxWinInit();
  CLanchChk utility;
  utility.SetAppName("NXUTL");
  ASSERT_FALSE(utility.IsAppAlreadyRunning(TRUE));  // this test now holds the name
  AfxTestHook hook;
  EXPECT_FALSE(CAlbumApp::UtilityAllowsStart());
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONSTOP);
  EXPECT_NE(hook.Shown()[0].text.find("データベースユーティリティが起動している為"), std::string::npos);
  utility.LetAnotherInstanceRun();
  EXPECT_TRUE(CAlbumApp::UtilityAllowsStart());
  EXPECT_EQ(hook.Shown().size(), 1u);
}

}  // namespace
