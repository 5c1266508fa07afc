// Each test process keeps its settings (the user's and the machine's
// registry stores) in a folder of its own, so that tests that store window
// layouts and choices can run side by side.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class OwnSettings : public testing::Environment {
 public:
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() / ("ffsettings_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir / "config");
    std::filesystem::create_directories(m_dir / "system");
    setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    setenv("NX_SYSTEM_CONFIG_DIR", (m_dir / "system").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::filesystem::path m_dir;
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new OwnSettings);

}  // namespace
