// The application object and window system of the view's dialog tests.
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

class CTestApp : public CWinApp {};
CTestApp theApp;

class WindowSystem : public ::testing::Environment {
 public:
  void SetUp() override {
    AfxWinInit();
    // Settings go to the test process's own registry hive.
    theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  }
};
::testing::Environment* const kWindows = ::testing::AddGlobalTestEnvironment(new WindowSystem);

}  // namespace
