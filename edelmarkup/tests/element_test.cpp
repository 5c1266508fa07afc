// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "test_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "NodeOb.h"
#include "XmlElement.h"
#include "test_util.h"

using testutil::Dump;

namespace {

TEST(ElementDefinitions, Queries) {
  CStringArray path;
  path.Add("constdata");
  path.Add("工事件名等");
  path.Add("工事名称");
  XMLELEMENT* e = constdata.GetXmlElement(path);
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(254, e->Size());
  EXPECT_EQ(0, path.GetSize());
  CStringArray wrong;
  wrong.Add("drawingdata");
  EXPECT_EQ(nullptr, constdata.GetXmlElement(wrong));
  EXPECT_EQ(0, e->GetCnt());

  // Entry counts per table, the root included.
  struct {
    XMLELEMENT* table;
    int entries;
    const char* dtd;
  } tables[] = {{&constdata, 58, "INDE_C02.DTD"}, {&drawingdata, 45, "DRAW02.DTD"}, {&meetdata, 26, "MEET02.DTD"},
                {&plandata, 18, "PLAN02.DTD"},    {&othrsdata, 20, "OTHRS02.DTD"},  {&indexdata, 49, nullptr},
                {&photodata_new, 63, "PHOTO02.DTD"}, {&photodata_old, 63, "PHOTO.DTD"}, {&apli_list, 4, nullptr}};
  std::function<int(XMLELEMENT&)> count = [&](XMLELEMENT& x) {
    int n = 1;
    for (int i = 0; i < x.GetCnt(); ++i) n += count(x.GetAt(i));
    return n;
  };
  for (auto& t : tables) {
    EXPECT_EQ(t.entries, count(*t.table)) << t.table->Name();
    EXPECT_STREQ(t.dtd ? t.dtd : "", t.table->DtdFileName() ? t.table->DtdFileName() : "");
  }
}

TEST(ElementDefinitions, BuildAndPrune) {
  CNodeOb root;
  ASSERT_EQ(1, CNodeOb::CreateNewNodeTree(&root, &apli_list));
  EXPECT_EQ("ApliList(Apli(ApliName,PathName))", Dump(&root));
  CNodeOb* name = root.GetChildByPath("ApliList\\Apli\\ApliName");
  EXPECT_EQ(2, name->Repeat());
  EXPECT_EQ(0, CNodeOb::CreateNewNodeTree(nullptr, &apli_list));

  root.DelNoNecessaryNode();
  EXPECT_EQ("ApliList", Dump(&root));

  CNodeOb photo;
  CNodeOb::CreateNewNodeTree(&photo, &photodata_new);
  EXPECT_EQ(CString("photodata DTD_version=\"02\""), photo.GetEleName(1));
  photo.GetChildByPath("photodata\\基礎情報\\写真フォルダ名")->AddChild("PIC", static_cast<UINT>(0));
  photo.DelNoNecessaryNode();
  // Required elements stay even when empty; optional ones go unless they hold text.
  EXPECT_NE(nullptr, photo.GetChildByPath("photodata\\基礎情報\\写真フォルダ名"));
  EXPECT_NE(nullptr, photo.GetChildByPath("photodata\\写真情報\\写真ファイル情報\\シリアル番号"));
  EXPECT_EQ(nullptr, photo.GetChildByPath("photodata\\基礎情報\\適用基準"));
  EXPECT_EQ(nullptr, photo.GetChildByPath("photodata\\ソフトウェア情報"));
}

TEST(ElementDefinitions, RepairAndSort) {
  CNodeOb root("plandata", nullptr);
  CNodeOb* info = root.AddChild("施工計画書情報");
  info->AddChild("施工計画書名称", "計画");
  info->AddChild("シリアル番号", "1");
  int changed = 0;
  EXPECT_EQ(0, root.RepairTree(plandata, changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ(
      "plandata[DTD_version=\"02\"](施工計画書情報(シリアル番号('1'),施工計画書名称('計画'),"
      "オリジナルファイル情報(施工計画書オリジナルファイル名,施工計画書オリジナルファイル作成ソフトバージョン情報,"
      "オリジナルファイル内容)))",
      Dump(&root));
  EXPECT_EQ(1, info->Type() == -1);

  int again = 0;
  CNodeOb other("meetdata", nullptr);
  EXPECT_EQ(0, other.RepairTree(plandata, again));
  EXPECT_EQ(0, again);
  EXPECT_EQ(0, other.GetChildCnt());

  CNodeOb* stray = info->AddChild("不明");
  (void)stray;
  EXPECT_EQ(0, info->SortNode(&plandata.GetAt(plandata.FindIndex("施工計画書情報"))));
  EXPECT_EQ(nullptr, info->GetChild("不明"));
}

TEST(ElementDefinitions, SetTreeSkipsChildrenWithAttributes) {
  CNodeOb root("meetdata", nullptr);
  root.AddChild("打合せ簿情報")->AddAtt("k", "v");
  root.AddChild("ソフトウェア情報");
  root.SetXmlElementTree(meetdata);
  EXPECT_EQ(0, root.GetChild("打合せ簿情報")->Repeat());
  EXPECT_EQ(3, root.GetChild("ソフトウェア情報")->Repeat());
}

}  // namespace
