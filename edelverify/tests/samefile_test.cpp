// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include <afxtesthook.h>

#include "StrChk.h"
#include "win/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

std::string TempDir() {
  char tmpl[] = "/tmp/edelverify_XXXXXX";
  return std::string(mkdtemp(tmpl));
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(SameFileName, FreeNamesWithoutAsking) {
  std::string dir = TempDir();
  CString path = (dir + "/b.xml").c_str();
  EXPECT_EQ(0, CStrChk::ChkSameFileName(path, 1));  // free: no dialog
  EXPECT_EQ(CString((dir + "/b.xml").c_str()), path);

  Touch(dir + "/b.xml");
  EXPECT_EQ(0, CStrChk::ChkSameFileName(path, 0));
  EXPECT_EQ(CString((dir + "/b_01.xml").c_str()), path);
  Touch(dir + "/b_01.xml");
  path = (dir + "/b.xml").c_str();
  CStrChk::ChkSameFileName(path, 0);
  EXPECT_EQ(CString((dir + "/b_02.xml").c_str()), path);

  Touch(dir + "/noext");
  path = (dir + "/noext").c_str();
  CStrChk::ChkSameFileName(path, 0);
  EXPECT_EQ(CString((dir + "/noext_01").c_str()), path);
}

// An import fills a folder one file at a time: each name is checked, then
// the file is made under the name chosen. Names differing only in case
// (ASCII and full-width letters) clash, whether they were there before or
// came in during the same import, and a name removed meanwhile is free again.
TEST(SameFileName, ClashesFollowTheFolderAsItFills) {
  std::string dir = TempDir();
  auto make = [&](const char* name) { Touch(dir + "/" + win::ToUtf8(name)); };
  for (const char* n : {"Plan.P21", "plan_01.p21", "NOEXT", "写真.jpg", "Ａ.txt", "a~1.txt"}) make(n);
  struct {
    const char* asked;
    const char* chosen;
  } steps[] = {
      {"plan.p21", "plan_02.p21"},  // both spellings before it are taken
      {"PLAN.P21", "PLAN_03.P21"},  // and the one made by the step before
      {"noext", "noext_01"},
      {"new.p21", "new.p21"},
      {"NEW.P21", "NEW_01.P21"},  // made during this import
      {"new.p21", "new_02.p21"},
      {"写真.JPG", "写真_01.JPG"},
      {"ａ.TXT", "ａ_01.TXT"},  // full-width letters fold too
      {"A~1.TXT", "A~1_01.TXT"},
      {"other.p21", "other.p21"},
  };
  for (auto& step : steps) {
    CString path = (dir + "/" + step.asked).c_str();
    EXPECT_EQ(0, CStrChk::ChkSameFileName(path, 0)) << step.asked;
    EXPECT_EQ(CString((dir + "/" + step.chosen).c_str()), path) << step.asked;
    make(step.chosen);
  }
  // Removed behind the program's back: the name is free again.
  ASSERT_EQ(0, unlink((dir + "/NEW_01.P21").c_str()));
  CString path = (dir + "/new.p21").c_str();
  CStrChk::ChkSameFileName(path, 0);
  EXPECT_EQ(CString((dir + "/new_01.p21").c_str()), path);
}

TEST(SameFileName, AsksBeforeOverwriting) {
  std::string dir = TempDir();
  Touch(dir + "/b.xml");
  struct {
    UINT button;
    int result;
    const char* path;
  } cases[] = {{IDOK, 1, "/b.xml"}, {IDCANCEL, -1, "/b.xml"}, {17001, 0, "/b_01.xml"}};
  for (auto& c : cases) {
    AfxTestHook hook;
    hook.AnswerDialog(17001, [&](CDialog* dlg) { return AfxTestHook::Click(dlg, c.button); });
    CString path = (dir + "/b.xml").c_str();
    EXPECT_EQ(c.result, CStrChk::ChkSameFileName(path, 1)) << c.button;
    EXPECT_EQ(CString((dir + c.path).c_str()), path);
    ASSERT_EQ(1u, hook.Shown().size());
    const AfxShownRecord& shown = hook.Shown()[0];
    EXPECT_EQ("ファイルの上書きの確認", shown.caption);
    bool found = false;
    for (auto& ctl : shown.controls)
      if (ctl.id == 17002) {
        found = true;
        EXPECT_EQ("既に 『b.xml』 が存在します。上書きしますか？", ctl.text);
      }
    EXPECT_TRUE(found);
  }
}

}  // namespace
