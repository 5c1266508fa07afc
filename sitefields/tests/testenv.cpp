/*
 * Starts the class library before the tests run, through a global environment registered during
 * static initialisation, and gives tests their data and program folders from environment
 * variables, with the current folder as fallback.
 */
#include "testenv.h"

#include <afxwin.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <win/codepage.h>

namespace {
class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);
}  // namespace

std::string TestData(const char* name)
{
    // The library's paths are code page 932, the file system's UTF-8.
    const char* dir = getenv("SUITE_TEST_DATA");
    return win::FromUtf8(std::string(dir ? dir : ".") + "/data/" + name);
}

std::string BinDir()
{
    const char* dir = getenv("SUITE_BIN_DIR");
    return dir ? dir : ".";
}
