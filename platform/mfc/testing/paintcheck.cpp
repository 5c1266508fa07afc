// Linked into a test program (object library mfc_paintcheck): every Qt
// painting warning during a test fails that test.
#include "formwalk.h"

#include <gtest/gtest.h>

namespace {
class PaintCheck : public ::testing::Environment {
 public:
  void SetUp() override { formwalk::InstallPaintWarningCheck(); }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PaintCheck);
}  // namespace
