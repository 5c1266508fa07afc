// Every dialog and property page of the program opens at its font and size
// with each text inside its control, each control painted and no painting
// warning of Qt; all faults of a run are reported together.
#include <afxwin.h>
#include <gtest/gtest.h>

#include "formwalk.h"

TEST(Forms, EveryFormOfTheProgramFitsAndPaints) {
  std::vector<std::string> faults = formwalk::WalkLoadedModules();
  ASSERT_GT(formwalk::FormsWalked(), 0) << "the program's resources are not linked";
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}
