// The conversions of the old standards' trees, without the dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CriterionConvert.h"
#include "fixtures.h"

using namespace migtest;

namespace {

// Checks the conversion class directly on trees parsed from the fixtures' texts. Each test hands a
// tree and its standard code to CCriterionConvert, sets the public pause and callback members
// where it needs them, and calls Run, which gives 1 or 0. Run changes the given tree in place, so
// results are read from that same tree: management fields by path, binders as one compact line.
// What Run reports on the way is caught through the callbacks.
std::string Text(CNodeOb* tree, const char* path) {
  CString s;
  tree->GetChildByPathText(path, s);
  return (LPCTSTR)s;
}

std::string Binders(CNodeOb* tree) { return Compact(tree->GetChildByPath("dlvdata\\完成図書データ")); }

// An empty target takes the successor from the conversion's own table, while a given one wins:
// LANDOR becomes TERRAK, or TERRAK2 when the caller says so. Standard binders the data lacks are
// added empty behind those already there; the first case has four and gets 打合せ簿 and 完成図面.
// Specifications are not added when the source has none. 特別仕様書 is renamed at the binder only, not
// in the item inside it.
TEST(CriterionConvert, EachStandardBecomesItsSuccessor) {
  const std::string kData = "<完成図書データ>";
  struct Case {
    const char* code;
    const char* target;  // given by the caller
    std::string binders;
    const char* criterion;
    std::string expected;  // the binders after the conversion
  } cases[] = {
      {"LANDOR", "", kDrawings + kSpecs + kPlans + kOthers, "TERRAK",
       NewDrawings("発注図面", "drawings") + kSpecs + kNewPlans + kNewOthers +
           "<打合せ簿 data_name=\"meet\"/><完成図面 data_name=\"drawingf\"/>"},
      {"LANDOR", "TERRAK2", "", "TERRAK2",
       "<発注図面 data_name=\"drawings\"/><打合せ簿 data_name=\"meet\"/><施工計画書 data_name=\"plan\"/>"
       "<完成図面 data_name=\"drawingf\"/><その他資料 data_name=\"othrs\"/>"},
      {"VOLTRA", "", kMeetings + kFacilities, "VOLTRA16",
       kNewMeetings + kNewFacilities +
           "<発注図面 data_name=\"drawings\"/><施工計画書 data_name=\"plan\"/><完成図面 data_name=\"drawingf\"/>"
           "<その他資料 data_name=\"othrs\"/>"},
      {"AQUOR", "", "<技術情報インデックス><索引>1</索引></技術情報インデックス>" + kPlans, "TERRAK",
       kNewPlans +
           "<発注図面 data_name=\"drawings\"/><打合せ簿 data_name=\"meet\"/><完成図面 data_name=\"drawingf\"/>"
           "<その他資料 data_name=\"othrs\"/>"},
      {"HARBO", "", kDrawings, "HARBOTERRAK",
       NewDrawings("発注図面", "drawings") +
           "<打合せ簿 data_name=\"meet\"/><施工計画書 data_name=\"plan\"/><完成図面 data_name=\"drawingf\"/>"
           "<その他資料 data_name=\"othrs\"/>"},
      {"AGRIN", "", "<特別仕様書 data_name=\"spec\"><特別仕様書情報/></特別仕様書>", "AGRINTERRAK",
       "<特記仕様書 data_name=\"spec\"><特別仕様書情報/></特記仕様書>"
       "<発注図面 data_name=\"drawings\"/><打合せ簿 data_name=\"meet\"/><施工計画書 data_name=\"plan\"/>"
       "<完成図面 data_name=\"drawingf\"/><その他資料 data_name=\"othrs\"/>"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CNodeOb> tree(Parse(Tree(c.code, c.binders)));
    // A failed parse ends the whole test, not just this case, because everything below uses the
    // tree.
    ASSERT_TRUE(tree) << c.code;
    CCriterionConvert conv(tree.get(), c.code, c.target);
    conv.m_nPauseMs = 0;
    EXPECT_EQ(1, conv.Run()) << c.code;
    EXPECT_EQ(c.criterion, Text(tree.get(), "dlvdata\\manage_info\\criterion")) << c.code;
    // The fixture starts these three fields at other values (1, version 5 and 0), so each match
    // proves a write; conname must come through unchanged.
    EXPECT_EQ("0", Text(tree.get(), "dlvdata\\manage_info\\check_flg"));
    EXPECT_EQ("6, 5, 0, 0", Text(tree.get(), "dlvdata\\manage_info\\dll_version"));
    EXPECT_EQ("1", Text(tree.get(), "dlvdata\\manage_info\\dlv_version"));
    EXPECT_EQ("工事", Text(tree.get(), "dlvdata\\manage_info\\conname"));
    EXPECT_EQ("<完成図書データ>" + c.expected + "</完成図書データ>", Binders(tree.get())) << c.code;
  }
}

TEST(CriterionConvert, RefusesWhatItCannotConvert) {
  // A standard outside the table, and AQUOR data without the technical
  // index the conversion must delete.
  std::unique_ptr<CNodeOb> terrak(Parse(Tree("TERRAK", kPlans)));
  EXPECT_EQ(nullptr, FindCriterionConvert("TERRAK"));
  EXPECT_EQ(0, CCriterionConvert(terrak.get(), "TERRAK", "").Run());
  std::unique_ptr<CNodeOb> aquor(Parse(Tree("AQUOR", kPlans)));
  CCriterionConvert conv(aquor.get(), "AQUOR", "");
  conv.m_nPauseMs = 0;
  // The plans alone would convert, but the missing index fails the whole run. An empty index
  // element is enough, as the progress test shows.
  EXPECT_EQ(0, conv.Run());
}

TEST(CriterionConvert, ProgressGrowsToTheWholeAndStatusNamesEachStep) {
  struct Case {
    const char* code;
    std::string binders;
    std::vector<int> progress;
  } cases[] = {
      // Five items and the management step.
      {"LANDOR", kDrawings + kSpecs + kPlans + kOthers, {16, 33, 50, 66, 83, 100}},
      // One item, the management step and the deletion of the index.
      {"AQUOR", "<技術情報インデックス/>" + kPlans, {33, 66, 100}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CNodeOb> tree(Parse(Tree(c.code, c.binders)));
    CCriterionConvert conv(tree.get(), c.code, "");
    conv.m_nPauseMs = 0;
    // The callbacks write into these locals by reference, so they must not be called after this
    // pass of the loop.
    std::vector<int> progress;
    std::vector<std::string> status;
    conv.m_fnProgress = [&](int n) { progress.push_back(n); };
    conv.m_fnStatus = [&](const CString& s) { status.push_back((LPCTSTR)s); };
    ASSERT_EQ(1, conv.Run());
    // Percentages are rounded down: of six steps the second gives 200 / 6 = 33 and the fifth 500 /
    // 6 = 83.
    EXPECT_EQ(c.progress, progress) << c.code;
    std::vector<std::string> expected = {"管理情報を変換中"};
    if (std::string(c.code) == "AQUOR") expected.push_back("技術情報インデックスを削除中");
    // Binders are announced even when the data lacks them, so status and progress counts differ:
    // AQUOR gives eight texts but three progress values.
    for (const char* s : {"発注図面を変換中", "特記仕様書を変換中", "打合せ簿を変換中", "施工計画書を変換中",
                          "完成図面を変換中", "その他資料を変換中"})
      expected.push_back(s);
    EXPECT_EQ(expected, status) << c.code;
  }
}

TEST(CriterionConvert, StopsWhenAskedAndFails) {
  // The go question comes for each management field and before each item:
  // a refusal at any point fails the conversion there.
  for (int stopAt : {1, 4, 5, 7}) {
    std::unique_ptr<CNodeOb> tree(Parse(Tree("LANDOR", kDrawings + kPlans)));
    CCriterionConvert conv(tree.get(), "LANDOR", "");
    conv.m_nPauseMs = 0;
    int asked = 0;
    conv.m_fnGo = [&] { return ++asked < stopAt; };
    EXPECT_EQ(0, conv.Run()) << stopAt;
    // Equality also proves that Run asks no further question after the first refusal.
    EXPECT_EQ(stopAt, asked);
  }
}

}  // namespace
