// The application object of the test process, the framework on the
// offscreen platform, and settings of the test process's own.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramDialogs.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;

namespace {

class AppEnv : public testing::Environment {
 public:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("nxpdtest_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
    ASSERT_TRUE(AfxWinInit());
    InstallProgramDialogs();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::filesystem::path m_dir;
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new AppEnv);

}  // namespace
