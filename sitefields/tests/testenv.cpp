#include "testenv.h"

#include <afxwin.h>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);
}  // namespace

std::string TestData(const char* name)
{
    const char* dir = getenv("SUITE_TEST_DATA");
    return std::string(dir ? dir : ".") + "/data/" + name;
}

std::string BinDir()
{
    const char* dir = getenv("SUITE_BIN_DIR");
    return dir ? dir : ".";
}
