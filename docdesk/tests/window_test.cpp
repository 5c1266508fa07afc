// The program started as the photo management program starts it ("-c:" and
// "-k:"), in a process of its own, on a home of its own and an offscreen
// screen of a given size: its construction window must be shown, whole and
// of a usable size, whatever placement the settings hold. The window is
// judged as another program sees it, through the window registry.
#include <gtest/gtest.h>
#include <ipc/ipc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "apitest.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

const char kPlacementKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\図書管理ツール\\Placement";

std::string Text(const int32_t* r) {
  return std::to_string(r[0]) + "," + std::to_string(r[1]) + "-" + std::to_string(r[2]) + "," + std::to_string(r[3]);
}

// What the program finds as its stored placement: nothing (null), or the
// record.
void StorePlacement(const WINDOWPLACEMENT* wp) {
  HKEY hKey = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, kPlacementKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          &hKey, nullptr));
  if (wp)
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueEx(hKey, "Placement", 0, REG_BINARY, reinterpret_cast<const BYTE*>(wp),
                                           sizeof(WINDOWPLACEMENT)));
  else
    RegDeleteValue(hKey, "Placement");
  RegCloseKey(hKey);
}

class ProgramWindow : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam() != dbms::Engine::SQLite) GTEST_SKIP() << "the window's placement does not depend on the engine";
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
    // A program folder with the one module of the constructions' standard.
    m_bin = m_home / "bin";
    std::filesystem::create_directories(m_bin);
    const std::filesystem::path modules = TestPath("DESK_MODULE_DIR");
    for (const char* name : {"libDeskModT.so", "libSiteFields.so", "MastSet", "versions"})
      std::filesystem::create_symlink(std::filesystem::canonical(modules / name), m_bin / name);
    // The home of a new account (the settings store and the database's
    // registration stay the test's).
    m_user = m_home / "user";
    std::filesystem::create_directories(m_user / "Documents");
  }

  void TearDown() override {
    if (m_pid > 0) StopProgram();
    if (!IsSkipped()) StorePlacement(nullptr);
    ApiTest::TearDown();
  }

  void StartProgram(long con, int cx, int cy) {
    std::string screen = (m_home / ("screen" + std::to_string(con) + ".json")).string();
    std::ofstream(screen) << "{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"S\", \"x\": 0, \"y\": 0, "
                          << "\"width\": " << cx << ", \"height\": " << cy
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}";
    std::string program = TestPath("DOCDESK_PROGRAM");
    std::string platform = "offscreen:configfile=" + screen;
    m_pid = fork();
    if (m_pid == 0) {
      setenv("SUITE_BIN_DIR", m_bin.c_str(), 1);
      setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
      setenv("HOME", m_user.c_str(), 1);
      execl(program.c_str(), program.c_str(), ("-c:" + std::to_string(con)).c_str(), "-k:TERRAK",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  void StopProgram() {
    kill(m_pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

  // The program's construction window once it is shown where expected;
  // false (with the last state seen) when it is not within the time.
  bool WaitForFrame(const int32_t* expected, ipc::WindowInfo& seen) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      for (const ipc::WindowInfo& w : ipc::Windows()) {
        // Property names are kept upper case.
        if (w.pid != (uint32_t)m_pid || !w.props.count("DOCDESK")) continue;
        seen = w;
        if (w.visible && !w.iconic && std::equal(w.rect, w.rect + 4, expected)) return true;
      }
      if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
        m_pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path m_bin, m_user;
  pid_t m_pid = -1;
};

WINDOWPLACEMENT Placement(RECT rc) {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  wp.showCmd = SW_SHOWNORMAL;
  wp.rcNormalPosition = rc;
  return wp;
}

TEST_P(ProgramWindow, ShownWholeOnTheScreenWhateverPlacementIsStored) {
  const WINDOWPLACEMENT empty = {};
  const WINDOWPLACEMENT offScreen = Placement({3000, 2000, 3800, 2600});
  const WINDOWPLACEMENT largerScreen = Placement({200, 100, 2100, 1300});
  const WINDOWPLACEMENT kept = Placement({100, 80, 900, 680});
  struct Case {
    const char* what;
    const WINDOWPLACEMENT* stored;
    int cx, cy;  // the screen
    int32_t expected[4];
  };
  const Case cases[] = {
      // The standard rectangle: 1024 x 738 in the middle of the screen.
      {"nothing stored (a new account)", nullptr, 1280, 1024, {128, 143, 1152, 881}},
      {"an empty placement", &empty, 1280, 1024, {128, 143, 1152, 881}},
      // Its own size at the standard place.
      {"wholly off the screen", &offScreen, 1280, 1024, {240, 212, 1040, 812}},
      {"from a larger screen", &largerScreen, 1280, 1024, {0, 0, 1280, 1024}},
      {"on a smaller screen than the one it was stored on", &kept, 800, 600, {0, 0, 800, 600}},
  };
  long con = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddConstruction(con, "工事", "国土交通省(一般土木H16)", con * 10, con * 10 + 1);
    StorePlacement(c.stored);
    StartProgram(con, c.cx, c.cy);
    ipc::WindowInfo seen;
    EXPECT_TRUE(WaitForFrame(c.expected, seen))
        << "visible " << seen.visible << ", minimised " << seen.iconic << ", at " << Text(seen.rect) << ", expected "
        << Text(c.expected);
    if (m_pid > 0) StopProgram();
    ++con;
  }
}

INSTANTIATE_ON_BOTH_ENGINES(ProgramWindow);

}  // namespace
