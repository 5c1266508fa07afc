// The exported functions show dialogs and message boxes: the tests run them
// offscreen under the test hook, on both engines.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class GuiEnv : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};

struct Offscreen {
    Offscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} s_offscreen;

testing::Environment* const s_gui = testing::AddGlobalTestEnvironment(new GuiEnv);

}  // namespace
