// Every test process keeps its settings store in a folder of its own, so
// that tests running at the same time never see each other's current data
// source or data folders. These tests run without a display: the library's
// error reports go to the test log instead of message boxes.
#include <afx.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class OwnSettings : public testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() / ("nxpbcfg_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        setenv("XDG_CONFIG_HOME", m_dir.c_str(), 1);
        AfxSetReportErrorHook(NULL);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new OwnSettings);

}  // namespace
