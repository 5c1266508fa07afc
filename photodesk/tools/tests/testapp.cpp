// The application object of the program under test, with the tools in the
// document's command table, and the framework on the offscreen platform.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "OfficeTools.h"
#include "QvDBMainApp.h"

CQvDBMainApp theApp;
static const bool s_toolsInstalled = (InstallOptionTools(), true);

namespace {

class FrameworkEnv : public testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};

testing::Environment* const s_env = testing::AddGlobalTestEnvironment(new FrameworkEnv);

}  // namespace
