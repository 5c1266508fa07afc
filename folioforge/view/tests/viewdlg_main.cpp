// The application object and window system of the view's dialog tests.
#include <afxwin.h>
#include <gtest/gtest.h>

namespace {

class CTestApp : public CWinApp {};
CTestApp theApp;

class WindowSystem : public ::testing::Environment {
 public:
  void SetUp() override { AfxWinInit(); }
};
::testing::Environment* const kWindows = ::testing::AddGlobalTestEnvironment(new WindowSystem);

}  // namespace
