// Loading archives into data trees, with the standard of the construction
// looked up in the photo database, on each engine.
#include <NodeOb.h>
#include <ReadLgcFile.h>
#include <WriteLgcFile.h>

#include "apitest.h"
#include "ApiKijyun.h"
#include "lgc_fixture.h"

namespace {

std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

CString Text(CNodeOb* root, const char* path) {
  CString s;
  CNodeOb* p = root->GetChildByPath(path);
  if (p) p->GetChildText(&s);
  return p ? s : CString("<missing>");
}

CString Att(CNodeOb* node, const char* name) {
  CString s;
  if (node == nullptr) return "<missing node>";
  return node->GetAttValue(name, &s) ? s : CString("<none>");
}

std::vector<std::string> ChildNames(CNodeOb* node) {
  std::vector<std::string> v;
  for (int i = 0; node && i < node->GetChildCnt(); ++i)
    if (node->GetChild(i)->GetNodeType() == CNodeOb::NODE_ELEMENT) v.push_back((LPCTSTR)node->GetChild(i)->EleName());
  return v;
}

}  // namespace

class LgcReadTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("INSERT INTO ENTERPRISE (ENT_RECNO, ENT_NAME) VALUES (1, '事業')");
  }
  // Writes an archive of construction 12 and returns its path.
  std::string Put(const std::string& bytes, const char* name = "Lgc00012.lgc") {
    std::filesystem::path p = m_home / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return win::ToWindowsPath(p.string());
  }
  bool ShownOnce(const AfxTestHook& hook, const char* text) {
    int n = 0;
    for (const AfxShownRecord& r : hook.Shown()) n += r.text == text;
    return n == 1;
  }
};

// The archive of every class gives the tree of today's layout: binders in
// their order, numbered items, folders, 特記仕様書 entries beside the
// ordered drawings, output settings as attributes.
TEST_P(LgcReadTest, TreeOfEveryClass) {
  AddConstruction(12, "工事", "国土交通省(一般土木)", 120, 121);
  lgcfix::Options o;
  o.prefix = "＊";
  o.backRef = true;  // read as nothing: the meeting is listed once
  std::string path = Put(lgcfix::Archive(o));
  AfxTestHook hook;
  CReadLgcFile reader;
  ASSERT_EQ(reader.LoadLgcFile(path.c_str()), 1);
  EXPECT_TRUE(hook.Shown().empty());
  CNodeOb* root = reader.GetObTree();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->EleName(), "dlvdata");
  EXPECT_EQ(Text(root, "dlvdata\\manage_info\\con_name"), "テスト工事");
  EXPECT_EQ(Text(root, "dlvdata\\manage_info\\check_flg"), "2");
  EXPECT_EQ(Text(root, "dlvdata\\manage_info\\criterion"), "LANDOR");
  CNodeOb* data = root->GetChildByPath("dlvdata\\完成図書データ");
  EXPECT_EQ(ChildNames(data), (std::vector<std::string>{"発注図面", "特記仕様書", "打合せ簿", "施工計画書",
                                                        "完成図面", "その他資料"}));
  const char* dataNames[] = {"drawings", "spec", "meet", "plan", "drawingf", "othrs"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Att(data->GetChild(i), "data_name"), dataNames[i]) << i;

  // A drawing: fields, path, place, base point, other, output settings.
  CNodeOb* d = root->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\図面情報");
  ASSERT_TRUE(d);
  EXPECT_EQ(Att(d, "no"), "1");
  EXPECT_EQ(ChildNames(d), (std::vector<std::string>{"図面名", "図面ファイル名", "作成者名",
                                                     "図面ファイル作成ソフトウェア名", "図面尺度", "図面番号",
                                                     "file_path", "場所情報", "基準点情報", "その他"}));
  EXPECT_EQ(Text(d, "図面情報\\図面名"), "図面D1");
  EXPECT_EQ(Text(d, "図面情報\\file_path"), "documents\\Dlv00012\\DRAWINGS\\D1.P21");
  EXPECT_EQ(Text(d, "図面情報\\場所情報\\詳細住所"), CString(std::string(300, 'A').c_str()));
  EXPECT_EQ(Text(d, "図面情報\\その他\\成果品保存場所"), "棚");
  CNodeOb* fileName = d->GetChild("図面ファイル名");
  EXPECT_EQ(Att(fileName, "ライフサイクル"), "D");
  EXPECT_EQ(Att(fileName, "整理番号"), "7");
  EXPECT_EQ(Att(fileName, "図面種類"), "PL");
  EXPECT_EQ(Att(fileName, "改定履歴"), "Z");
  CNodeList spare(0);
  d->GetChild("その他")->GetChildNodes("予備", &spare);
  ASSERT_EQ(spare.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Att(spare.GetObjectA(i), "no"), CString(std::to_string(i + 1).c_str()));

  // A 特記仕様書 entry keeps its path and its number only.
  CNodeOb* s = root->GetChildByPath("dlvdata\\完成図書データ\\特記仕様書\\図面情報");
  EXPECT_EQ(ChildNames(s), std::vector<std::string>{"file_path"});
  EXPECT_EQ(Att(s, "no"), "1");

  // Meetings: folders 00000.., numbers 1.., original files numbered.
  CNodeList meets(0);
  data->GetChild("打合せ簿")->GetChildNodes("打合せ簿情報", &meets);
  ASSERT_EQ(meets.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    CString folder;
    folder.Format("%05d", i);
    EXPECT_EQ(Att(meets.GetObjectA(i), "folder_name"), folder);
    EXPECT_EQ(Att(meets.GetObjectA(i), "no"), CString(std::to_string(i + 1).c_str()));
  }
  CNodeOb* m0 = meets.GetObjectA(0);
  EXPECT_EQ(Text(m0, "打合せ簿情報\\打合せ簿名称"), "協議0");
  EXPECT_EQ(Att(m0->GetChild("オリジナルファイル情報"), "no"), "1");
  EXPECT_EQ(Text(m0, "打合せ簿情報\\オリジナルファイル情報\\打合せ簿オリジナルファイル名"), "meet0.doc");
  EXPECT_EQ(Text(m0, "打合せ簿情報\\オリジナルファイル情報\\file_path"), "documents\\Dlv00012\\meet0.doc");
  EXPECT_EQ(Att(m0->GetChild("その他")->GetChild(4), "no"), "3");
  EXPECT_EQ(Text(root, "dlvdata\\完成図書データ\\施工計画書\\施工計画書情報\\施工計画書名称"), "計画");
  EXPECT_EQ(Att(root->GetChildByPath("dlvdata\\完成図書データ\\その他資料\\その他資料情報"), "folder_name"), "00000");
}

// A tree read from the program's own archive writes back to the same bytes,
// big class tags included (other documents first seen after index 0x7FFE).
TEST_P(LgcReadTest, WritesBackWhatItRead) {
  lgcfix::Options o;
  o.prefix = "％";
  o.meetings = 2000;
  o.lateOthers = 2;
  std::string bytes = lgcfix::Archive(o);
  std::string path = Put(bytes, "Lgc00077.lgc");
  AfxTestHook hook;
  CReadLgcFile reader;
  ASSERT_EQ(reader.LoadLgcFile(path.c_str()), 1);
  CWriteLgcFile writer(reader.GetObTree());
  std::string out = win::ToWindowsPath((m_home / "out.lgc").string());
  ASSERT_EQ(writer.WriteFile(out.c_str()), 1);
  EXPECT_EQ(ReadFile(m_home / "out.lgc"), bytes);
  // And it reads again into the same tree.
  CReadLgcFile again;
  ASSERT_EQ(again.LoadLgcFile(out.c_str()), 1);
  EXPECT_EQ(ChildNames(again.GetObTree()->GetChildByPath("dlvdata\\完成図書データ")),
            ChildNames(reader.GetObTree()->GetChildByPath("dlvdata\\完成図書データ")));
}

// Standards with repairs of their own: AGRIN renames, AQUOR takes in the
// technical information file beside the archive when there is one.
TEST_P(LgcReadTest, StandardSpecificRepairs) {
  AddConstruction(12, "農業", "農林水産省", 120, 121);
  AddConstruction(13, "水", "水資源機構", 130, 131);
  AfxTestHook hook;
  {
    // The tree handed over outlives its reader, as the document core takes it.
    std::unique_ptr<CNodeOb> tree;
    {
      CReadLgcFile reader(0);
      ASSERT_EQ(reader.LoadLgcFile(Put(lgcfix::Archive()).c_str()), 1);
      tree.reset(reader.GetObTree());
    }
    CNodeOb* root = tree.get();
    EXPECT_EQ(Text(root, "dlvdata\\manage_info\\criterion"), "AGRIN");
    EXPECT_EQ(ChildNames(root->GetChildByPath("dlvdata\\完成図書データ"))[1], "特別仕様書");
    EXPECT_EQ(Text(root, "dlvdata\\完成図書データ\\完成図面\\図面情報\\その他\\成果物保存場所"), "棚");
    EXPECT_EQ(Text(root, "dlvdata\\完成図書データ\\発注図面\\図面情報\\その他\\成果物保存場所"), "棚");
  }
  std::string aquor = Put(lgcfix::Archive(), "Lgc00013.lgc");
  {
    CReadLgcFile reader;
    ASSERT_EQ(reader.LoadLgcFile(aquor.c_str()), 1);
    EXPECT_EQ(Text(reader.GetObTree(), "dlvdata\\manage_info\\criterion"), "AQUOR");
    EXPECT_EQ(ChildNames(reader.GetObTree()->GetChildByPath("dlvdata\\完成図書データ"))[0], "発注図面");
  }
  // The .aqr file is Shift_JIS XML like the program's other files.
  std::ofstream(m_home / "Lgc00013.aqr", std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<技術情報><基礎情報>x</基礎情報>"
         "<インデックス情報><保存種別>永年</保存種別><保存期間>10</保存期間></インデックス情報></技術情報>\r\n";
  {
    CReadLgcFile reader;
    ASSERT_EQ(reader.LoadLgcFile(aquor.c_str()), 1);
    CNodeOb* data = reader.GetObTree()->GetChildByPath("dlvdata\\完成図書データ");
    EXPECT_EQ(ChildNames(data), (std::vector<std::string>{"技術情報インデックス", "発注図面", "特記仕様書", "打合せ簿",
                                                          "施工計画書", "完成図面", "その他資料"}));
    CNodeOb* tech = data->GetChild(0);
    EXPECT_EQ(Att(tech, "data_name"), "techinfo");
    EXPECT_EQ(ChildNames(tech), std::vector<std::string>{"インデックス情報"});
    EXPECT_EQ(ChildNames(tech->GetChild(0)), (std::vector<std::string>{"保存期間1", "保存期間2"}));
    EXPECT_EQ(Text(tech, "技術情報インデックス\\インデックス情報\\保存期間1"), "永年");
  }
  EXPECT_TRUE(hook.Shown().empty());
}

// What ends a load: a missing file quietly, a broken stream or a failed
// repair with the conversion error (a missing binder also with the sort's
// own message), never with a tree.
TEST_P(LgcReadTest, FailedLoads) {
  {
    AfxTestHook hook;
    CReadLgcFile reader;
    EXPECT_EQ(reader.LoadLgcFile(win::ToWindowsPath((m_home / "Lgc00099.lgc").string()).c_str()), 0);
    EXPECT_TRUE(hook.Shown().empty());
  }
  struct Case {
    const char* what;
    std::string bytes;
    bool sortMessage;
  } cases[] = {
      {"cut stream", lgcfix::Archive().substr(0, 300), false},
      {"no ordered drawings", [] {
         lgcfix::Options o;
         o.orderDraw = false;
         return lgcfix::Archive(o);
       }(), false},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    CReadLgcFile reader;
    EXPECT_EQ(reader.LoadLgcFile(Put(c.bytes).c_str()), 0) << c.what;
    EXPECT_EQ(reader.GetObTree(), nullptr) << c.what;
    EXPECT_TRUE(ShownOnce(hook, "コンバートエラー")) << c.what;
  }
  // A binder missing behind another of the same name (the completion
  // drawings' binder named as the ordered drawings'): its repair step fails.
  std::string renamed = lgcfix::Archive();
  size_t at = renamed.find("完成図面");
  ASSERT_NE(at, std::string::npos);
  renamed.replace(at, std::strlen("完成図面"), "発注図面");
  AfxTestHook hook;
  CReadLgcFile reader;
  EXPECT_EQ(reader.LoadLgcFile(Put(renamed).c_str()), 0);
  EXPECT_EQ(reader.GetObTree(), nullptr);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "コンバートエラー");
}

INSTANTIATE_ON_BOTH_ENGINES(LgcReadTest);
