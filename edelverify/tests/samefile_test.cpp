// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include <afxtesthook.h>

#include "StrChk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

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
