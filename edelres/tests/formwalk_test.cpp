// Every dialog template of the resource library (and of the check and the
// conversion libraries the document tools show with it) opens at its font
// and size with each text inside its control, each control painted and no
// painting warning of Qt; all faults of a run are reported together.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "edelres/ResouceDumy.h"
#include "formwalk.h"

namespace {
// Keeps the library linked: its templates are found by id, not by symbol.
CResouceDumy g_keep;
}  // namespace

TEST(Forms, EveryTemplateOfTheLibraryFitsAndPaints) {
  std::vector<std::string> faults = formwalk::WalkLoadedModules();
  ASSERT_GE(formwalk::FormsWalked(), 111) << "the library's templates are not all reached";
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}
