// The program itself: a first start on a fresh account makes the local
// database and asks for a new construction; a second start leaves the
// first running and ends.
#include <gtest/gtest.h>
#include <ipc/ipc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_program.h"
#include "test_paths.h"

using dbms_testing::TestPath;

extern char** environ;
namespace fs = std::filesystem;

namespace {

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    m_home = fs::temp_directory_path() / ("nxpdprog_" + std::to_string(getpid()) + "_" + std::to_string(++s_n));
    fs::create_directories(m_home / "config");
    fs::create_directories(m_home / "data");
    setenv("XDG_CONFIG_HOME", (m_home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_home / "data").c_str(), 1);
    setenv("ODBCINI", (m_home / "odbc.ini").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  void TearDown() override {
    for (pid_t p : m_pids) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(m_home, ec);
  }
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), TestPath("PHOTODESK_PROGRAM"));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, TestPath("PHOTODESK_PROGRAM").c_str(), nullptr, nullptr, argv.data(), environ), 0);
    m_pids.push_back(pid);
    return pid;
  }
  // Waits until the process shows a top-level window that passes the test.
  template <class F>
  bool WaitForWindow(pid_t pid, F test, int seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      for (const ipc::WindowInfo& w : ipc::Windows(true))
        if (w.pid == (uint32_t)pid && test(w)) return true;
      if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  // The exit status, or -1 when the process still runs after the wait.
  int WaitForExit(pid_t pid, int seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        m_pids.erase(std::remove(m_pids.begin(), m_pids.end(), pid), m_pids.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  fs::path Database() const { return m_home / "data" / "nxsuite" / "PhotoDB" / "HolloMst.db"; }

  static int s_n;
  fs::path m_home;
  std::vector<pid_t> m_pids;
};
int ProgramTest::s_n = 0;

// One test: the program's single-instance mutexes are seen by every test
// process, so the two starts must not run beside each other.
TEST_F(ProgramTest, FirstStartMakesTheDatabaseAndASecondStartEnds) {
  pid_t pid = Start({});
  // The new-construction dialog is the process's first dialog window.
  bool dialog = WaitForWindow(pid, [](const ipc::WindowInfo& w) { return w.visible && w.ownerId != 0; });
  EXPECT_TRUE(dialog);
  ASSERT_TRUE(fs::exists(Database()));
  auto rows = dbms_testing::RunProgram({"/usr/bin/sqlite3", Database().string(), "SELECT COUNT(*) FROM ENTERPRISE"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], "0");
  EXPECT_TRUE(fs::is_directory(m_home / "data" / "nxsuite" / "PhotoDB" / "Data"));
  kill(pid, SIGKILL);
  WaitForExit(pid, 30);

  pid_t first = Start({"-n"});
  // Window property names compare without regard to case.
  auto marked = [](const ipc::WindowInfo& w) {
    for (const auto& p : w.props)
      if (strcasecmp(p.first.c_str(), "HolloDatabase") == 0 && p.second) return true;
    return false;
  };
  ASSERT_TRUE(WaitForWindow(first, marked)) << "the first program never marked its main window";
  pid_t second = Start({"-n"});
  EXPECT_NE(WaitForExit(second, 60), -1) << "the second program kept running";
  // The second never showed a window of its own.
  for (const ipc::WindowInfo& w : ipc::Windows(true)) EXPECT_NE(w.pid, (uint32_t)second);
  EXPECT_EQ(WaitForExit(first, 1), -1) << "the first program ended";
}

}  // namespace
