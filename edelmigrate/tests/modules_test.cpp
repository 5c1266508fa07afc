// The standard modules' check configurations and the data a standard lacks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "CriterionModules.h"
#include "fixtures.h"
#include "test_paths.h"

using dbms_testing::TestPath;

using namespace migtest;

namespace {

CString ModuleFolder() { return (win::ToWindowsPath(TestPath("MODULE_DIR")) + "\\").c_str(); }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}


TEST(CriterionModules, OnlyModulesWithBothEntriesAreAsked) {
  std::string mark = TempDir() + "/planted-loaded";
  setenv("EDELMIGRATE_PLANTED_MARK", mark.c_str(), 1);
  // A file that only looks like a library is passed over as well.
  WriteText(TestPath("MODULE_DIR") + "/libJunk.so", "not a library");
  struct {
    const char* code;
    const char* name;
  } cases[] = {{"LANDOR", "landor_xmlchk.cfg"}, {"TERRAK", "terrak_xmlchk.cfg"}, {"MEKAN16", ""}, {"", ""}};
  for (auto& c : cases) EXPECT_EQ(CString(c.name), FindXmlChkFName(ModuleFolder(), c.code)) << c.code;
  EXPECT_EQ(CString(), FindXmlChkFName("C:\\no\\such\\folder\\", "LANDOR"));
  EXPECT_FALSE(Exists(mark)) << "the library without GetXmlChkFName was loaded";
  unsetenv("EDELMIGRATE_PLANTED_MARK");
}

TEST(CriterionModules, DroppedDataOfABinder) {
  WriteCheckConfig(TestPath("MODULE_DIR"));
  std::unique_ptr<CNodeOb> check(ReadCheckTree(ModuleFolder(), "TERRAK"));
  ASSERT_TRUE(check);
  EXPECT_EQ(nullptr, ReadCheckTree(ModuleFolder(), "LANDOR"));  // its configuration is missing

  std::unique_ptr<CNodeOb> tree(Parse(Tree("LANDOR", kMeetings + kPlans)));
  FilePathToAttribute(tree.get());
  CNodeOb* meet = tree->GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  CNodeOb* plan = tree->GetChildByPath("dlvdata\\完成図書データ\\施工計画書");
  // file_path elements became attributes of their parents.
  CString strPath;
  EXPECT_TRUE(meet->GetChildByPath("打合せ簿\\打合せ簿情報\\オリジナルファイル情報")
                  ->GetAttValue(CString("file_path"), &strPath));
  EXPECT_EQ(CString("meet\\m.doc"), strPath);
  EXPECT_EQ(std::string::npos, Compact(tree.get()).find("<file_path"));

  CNodeList dropped(0);
  EXPECT_EQ(12, CollectDropped(meet, check.get(), "TERRAK", &dropped));
  std::vector<std::string> rows;
  for (int i = 0; i < dropped.GetSize(); ++i)
    rows.push_back(std::string((LPCTSTR)DroppedPath(dropped.GetObjectA(i))) + "|" +
                   (LPCTSTR)DroppedText(dropped.GetObjectA(i)));
  // Preorder: each original file entry (no text of its own) before its name.
  std::vector<std::string> expected = {
      "打合せ簿\\打合せ簿情報\\打合せ簿種類|協議",
      "打合せ簿\\打合せ簿情報\\管理区分|1",
      "打合せ簿\\打合せ簿情報\\関連資料|x",
      "打合せ簿\\打合せ簿情報\\作成者|甲",
      "打合せ簿\\打合せ簿情報\\提出先|乙",
      "打合せ簿\\打合せ簿情報\\発行日付|2003-01-01",
      "打合せ簿\\打合せ簿情報\\受理日付|2003-01-02",
      "打合せ簿\\打合せ簿情報\\完了日付|2003-01-03",
      "打合せ簿\\打合せ簿情報\\オリジナルファイル情報|",
      "打合せ簿\\打合せ簿情報\\オリジナルファイル情報\\オリジナルファイル名|m.doc",
      "打合せ簿\\打合せ簿情報\\オリジナルファイル情報|",
      "打合せ簿\\打合せ簿情報\\オリジナルファイル情報\\オリジナルファイル名|n.doc"};
  EXPECT_EQ(expected, rows);

  dropped.RemoveAll(0);
  // The plan keeps its fields but not the original file entry with its
  // name, nor その他 with its 予備.
  EXPECT_EQ(4, CollectDropped(plan, check.get(), "TERRAK", &dropped));
  dropped.RemoveAll(0);
  // A configuration of another standard, or none, lists nothing.
  EXPECT_EQ(0, CollectDropped(plan, check.get(), "LANDOR", &dropped));
  EXPECT_EQ(0, CollectDropped(plan, nullptr, "TERRAK", &dropped));
}

TEST(CriterionModules, CellOrder) {
  // ア and ヂ share their lead byte and differ in a trail byte that reads as
  // "A" or "a": a comparison blind to double-byte characters takes them as
  // equal.
  struct {
    const char *a, *b;
    BOOL number;
    int direction, expected;
  } cases[] = {
      {"9", "10", TRUE, 0, -1},  {"9", "10", TRUE, 1, 1},   {"9", "10", FALSE, 0, 1},
      {"2", "2", TRUE, 0, 0},    {"abc", "ABD", FALSE, 0, -1}, {"ア", "ヂ", FALSE, 0, -1},
      {"打合せ", "打合せ簿", FALSE, 1, 1},
  };
  for (auto& c : cases)
    EXPECT_EQ(c.expected, CompareDroppedCells(c.a, c.b, c.number, c.direction)) << c.a << " " << c.b;
}

}  // namespace
