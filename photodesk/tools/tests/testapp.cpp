// The application object of the program under test, with the tools in the
// document's command table, and the framework on the offscreen platform.
// Each test process keeps its settings (the user's and the machine's
// registry stores) in a folder of its own: tests run side by side.
#include <afxwin.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramDialogs.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;
// The program's start hands its dialogs to the document's commands.
static const bool s_installed = (InstallProgramDialogs(), true);

namespace {

class FrameworkEnv : public testing::Environment {
 public:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("pdtoolsenv_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir / "config");
    std::filesystem::create_directories(m_dir / "system");
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    setenv("NX_SYSTEM_CONFIG_DIR", (m_dir / "system").c_str(), 1);
    ASSERT_TRUE(AfxWinInit());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::filesystem::path m_dir;
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new FrameworkEnv);

}  // namespace
