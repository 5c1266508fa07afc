// Linked into every test program of windows (object library mfc_paintcheck,
// added by suite_test): every Qt painting warning during a test fails that
// test.
#include <gtest/gtest.h>

#include "paintwarnings.h"

namespace {
class PaintCheck : public ::testing::Environment {
 public:
  void SetUp() override { paintcheck::Install(); }
};
[[maybe_unused]] ::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new PaintCheck);
}  // namespace
