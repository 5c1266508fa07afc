// The record tests run from a program folder of their own: the suite's
// libraries of the real program folder, and the test construction
// information library in place of the installed one, so that photo
// categories, ranks and field rules are known to the tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include "test_paths.h"

using dbms_testing::TestPath;

namespace {

class StubProgramFolder : public testing::Environment {
public:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const char* real = getenv("SUITE_BIN_DIR");
        ASSERT_TRUE(real && *real) << "SUITE_BIN_DIR is not set";
        m_dir = fs::temp_directory_path() / ("nxrecbin_" + std::to_string(getpid()));
        fs::create_directories(m_dir);
        for (auto& e : fs::directory_iterator(real)) {
            std::string name = e.path().filename().string();
            if (name.rfind("lib", 0) != 0 || e.path().extension() != ".so" || name == "libSiteFields.so") continue;
            fs::create_symlink(e.path(), m_dir / name);
        }
        fs::create_symlink(TestPath("RECORDS_SITEFIELDS_STUB"), m_dir / "libSiteFields.so");
        setenv("SUITE_BIN_DIR", m_dir.c_str(), 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::filesystem::path m_dir;
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new StubProgramFolder);

}  // namespace
