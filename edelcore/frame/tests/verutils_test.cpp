// File versions of the running program and of files beside it.
#include <gtest/gtest.h>

#include <win/module.h>

#include <cstring>
#include <string>

#include "EdelVerUtils.h"

namespace {
// This program's file name without its folder.
std::string OwnName() {
  char sz[MAX_PATH] = {0};
  ::GetModuleFileName(nullptr, sz, MAX_PATH);
  std::string s = sz;
  return s.substr(s.find_last_of("\\/") + 1);
}
}  // namespace

TEST(VerUtils, VersionNumberInTheLongAndShortForm) {
  struct Case {
    const char* file;  // null: the running program
    int longForm;
    const char* text;
  };
  std::string own = OwnName();
  const Case cases[] = {
      {nullptr, 1, "7.0.1.3"},
      {nullptr, 0, "7.0"},
      {own.c_str(), 1, "7.0.1.3"},  // named: the file in the program's folder
  };
  for (const Case& c : cases) {
    char out[32] = "untouched";
    EXPECT_EQ(1, verutils::GetResourceVersionNumber(c.file, out, c.longForm)) << (c.file ? c.file : "null");
    EXPECT_STREQ(c.text, out) << (c.file ? c.file : "null") << " " << c.longForm;
  }
}

TEST(VerUtils, FileWithoutAVersionLeavesTheOutputUntouched) {
  char out[32] = "untouched";
  EXPECT_EQ(0, verutils::GetResourceVersionNumber("NoSuchModule.dll", out, 1));
  EXPECT_STREQ("untouched", out);
  EXPECT_EQ(0, verutils::GetResourceVersionNumber(nullptr, nullptr, 1));
}

TEST(VerUtils, StringValuesComeFromTheFirstTranslation) {
  // The first translation here is 0x0411 / 932: the values live under the
  // string table 041103A4.
  char out[128] = {0};
  EXPECT_EQ(1, verutils::GetResourceVersionInfo(nullptr, out, "FileVersion"));
  EXPECT_STREQ("7, 0, 1, 3", out);
  EXPECT_EQ(1, verutils::GetResourceVersionInfo(nullptr, out, "ProductName"));
  EXPECT_STREQ("図書管理ツール試験", out);
}
