// Data paths of tree-view chains, pruning of subtrees, the CSV tokenizer and
// the ordering of numbered nodes.
#include <afxtesthook.h>

#include "DocUtil.h"
#include "NoSortNode.h"

#include <NodeOb.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Without a number the attribute is not created at all, which lets the tests tell an unnumbered
// node from a numbered one.
CNodeOb* Add(CNodeOb* parent, const char* name, const char* no = nullptr) {
  CNodeOb* p = parent->AddChild(name);
  if (no) p->AddAtt(CString("no"), CString(no));
  return p;
}

// Names of the element children, with their "no" where set ("a:1").
std::string Children(CNodeOb* node) {
  std::string s;
  for (int i = 0; i < node->GetChildCnt(); ++i) {
    CNodeOb* c = node->GetChild(i);
    CString no;
    if (!s.empty()) s += ' ';
    s += (LPCTSTR)c->EleName();
    if (c->GetAttValue(CString("no"), &no)) s += ":" + std::string((LPCTSTR)no);
  }
  return s;
}

TEST(DataPath, ChainsOfBothDepths) {
  CNodeOb top(CString("top"), nullptr);
  CNodeOb* report = Add(&top, "報告書");
  CNodeOb* org = Add(report, "オリジナルファイル情報");
  CNodeOb* binder = Add(&top, "binder");
  CNodeOb* spare = Add(binder, "予備", "2");
  CNodeOb* spareNoNo = Add(binder, "予備");
  CNodeOb* folder = Add(binder, "folder");
  CNodeOb* org16 = Add(folder, "オリジナルファイル情報");
  CNodeOb* item = Add(folder, "item");
  CNodeOb* spare16 = Add(item, "予備", "3");

  // A chain runs from the tree's top down to the selected node. The prefix is what the path holds
  // before the call; path, result and spare are what is expected after it.
  struct Case {
    bool othrs16;
    std::vector<CNodeOb*> chain;
    const char* prefix;
    const char* path;
    CNodeOb* result;
    int spare;
  } cases[] = {
      {false, {&top, report, org}, "", "オリジナルファイル情報", org, 0},
      {false, {&top, binder, spare}, "", "binder\\予備", nullptr, 2},
      {false, {&top, binder, spareNoNo}, "", "binder\\予備", nullptr, 0},
      {false, {&top, binder}, "x\\", "x\\binder", nullptr, 0},
      // Only the chain's top: the caller's path keeps its last character.
      {false, {&top}, "keep\\", "keep\\", nullptr, 0},
      {true, {&top, binder, folder, org16}, "", "オリジナルファイル情報", org16, 0},
      {true, {&top, binder, folder, item, spare16}, "", "folder\\item\\予備", nullptr, 3},
      {true, {&top, binder}, "keep", "keep", nullptr, 0},
  };
  for (Case& c : cases) {
    // The functions get no length, so a null entry has to mark the end of the chain.
    c.chain.push_back(nullptr);
    CString path = c.prefix;
    // Starting from -1 shows that the function itself sets the number, to 0 where the chain ends
    // in no numbered spare node.
    int nSpare = -1;
    // CreateDataPath leaves the top out of the path, the Othrs16 form the top and the level below
    // it. So top, binder, folder, item, 予備 numbered 3 gives "folder\item\予備" and 3. A chain ending
    // in an original file node gives that node back, with its bare name as the path.
    CNodeOb* got = c.othrs16 ? CreateDataPathOthrs16(c.chain.data(), path, nSpare)
                             : CreateDataPath(c.chain.data(), path, nSpare);
    EXPECT_EQ(c.result, got) << c.path;
    EXPECT_STREQ(c.path, path) << c.path;
    EXPECT_EQ(c.spare, nSpare) << c.path;
  }
  CString path;
  int nSpare = -1;
  EXPECT_EQ(nullptr, CreateDataPath(nullptr, path, nSpare));
  EXPECT_TRUE(path.IsEmpty());
}

TEST(PruneTree, RemovesEveryMatchingElementAndKeepsTheRest) {
  CNodeOb root(CString("root"), nullptr);
  Add(&root, "file_path");
  CNodeOb* holder = Add(&root, "holder");
  holder->AddChild("file_path", "a\\b.pdf");
  holder->AddChild("file_path", "a\\c.pdf");  // follows a removed sibling
  holder->AddChild("name", "file_path");      // a text that reads like the name stays
  // Pruning goes by element names, so this attribute survives it and leaves DeleteAllAtt something
  // to remove.
  holder->AddAtt(CString("item_type"), CString("file"));
  DeleteFilePath(&root);
  EXPECT_EQ("holder", Children(&root));
  EXPECT_EQ("name", Children(holder));
  CString text;
  holder->GetChildText(CString("name"), &text);
  EXPECT_STREQ("file_path", text);

  // The matching element lies one level below holder, so the search has to go down through
  // children whose own names do not match.
  DeleteNode(&root, "name");
  EXPECT_EQ("", Children(holder));
  // Called on the root but checked on holder: the attributes of descendants go too.
  DeleteAllAtt(&root);
  EXPECT_EQ(0, holder->GetAttCnt());

  // The caller's own root is never freed under them.
  CNodeOb lone(CString("file_path"), nullptr);
  // The root has the very name being pruned, yet it and its child must both remain.
  Add(&lone, "x");
  DeleteFilePath(&lone);
  EXPECT_EQ("x", Children(&lone));
  DeleteFilePath(nullptr);
  DeleteNode(nullptr, "x");
  DeleteAllAtt(nullptr);
}

// csvtok takes a writable buffer, so the line is copied with its terminating zero. The first call
// passes the buffer and later ones null to go on in it, so the buffer must outlive the loop. Each
// field is copied out at once.
std::vector<std::string> Fields(const char* line) {
  std::vector<char> buf(line, line + strlen(line) + 1);
  std::vector<std::string> out;
  for (char* f = csvtok(buf.data()); f; f = csvtok(nullptr)) out.push_back(f);
  return out;
}

TEST(Csv, Fields) {
  typedef std::vector<std::string> V;
  struct {
    const char* line;
    V fields;
  } cases[] = {
      {"", {}},
      {"a,\"b,\"\"c\",d", {"a", "b,\"c", "d"}},
      {" x,y  ,z", {"x", "y  ", "z"}},
      {"\"ab\"zz,c", {"ab", "c"}},  // text between the closing quote and the comma is dropped
      {"\"open,end", {"open,end"}},
      {"a,", {"a"}},
      {"a, ", {"a"}},  // blanks after the last comma are no field either
      {",", {""}},
      {"工事,\"表\"\"題\"", {"工事", "表\"題"}},
  };
  // In a,"b,""c",d the quoted comma belongs to the field and the doubled quote becomes one, which
  // gives a, then b,"c, then d. Blanks before a field are dropped and those after it kept. A comma
  // at the end opens no further field, so "," is one empty field and not two.
  for (auto& c : cases) EXPECT_EQ(c.fields, Fields(c.line)) << c.line;

  // Fields are counted from 0. An index outside the line, on either side, gives an empty string
  // and not null.
  EXPECT_STREQ("b,\"c", GetCsvToken("a,\"b,\"\"c\",d", 1));
  EXPECT_STREQ("", GetCsvToken("a,b,c", 3));
  EXPECT_STREQ("", GetCsvToken("a,b,c", -1));
  EXPECT_STREQ("c", GetCsvToken("a,b,c", 2));
}

TEST(Csv, PositionBelongsToTheThreadAndSurvivesGetCsvToken) {
  char lineA[] = "a1,a2,a3";
  // Leaves this thread's position behind "a1"; neither the other thread's line nor GetCsvToken
  // below may move it.
  ASSERT_STREQ("a1", csvtok(lineA));
  std::vector<std::string> other;
  std::thread t([&] {
    char lineB[] = "b1,b2";
    for (char* f = csvtok(lineB); f; f = csvtok(nullptr)) other.push_back(f);
    // One more call after the end must give null again, not start over.
    other.push_back(csvtok(nullptr) ? "more" : "end");
  });
  // The join comes before other is read, since the thread fills it.
  t.join();
  EXPECT_EQ((std::vector<std::string>{"b1", "b2", "end"}), other);
  EXPECT_STREQ("x2", GetCsvToken("x1,x2", 1));
  EXPECT_STREQ("a2", csvtok(nullptr));
  EXPECT_STREQ("a3", csvtok(nullptr));
  EXPECT_EQ(nullptr, csvtok(nullptr));
}

TEST(NumberedNodes, SortNodeOrdersByNumberBehindOtherChildren) {
  CNodeOb parent(CString("打合せ簿"), nullptr);
  Add(&parent, "その他");
  Add(&parent, "打合せ簿情報", "3");
  Add(&parent, "打合せ簿情報", "10");
  Add(&parent, "打合せ簿情報", "1");
  Add(&parent, "打合せ簿情報");  // no number: counts as 0
  Add(&parent, "打合せ簿情報", "9");
  CNoSortNode sorter;
  // Numbers are compared by value: 3, 10, 1, none, 9 become none, 1, 3, 9, 10, while a comparison
  // as text would put 10 before 3. The node of another name ends up ahead of them all.
  EXPECT_EQ(1, sorter.SortNode(&parent));
  EXPECT_EQ("その他 打合せ簿情報 打合せ簿情報:1 打合せ簿情報:3 打合せ簿情報:9 打合せ簿情報:10", Children(&parent));
  // For null, SortNode still answers 1, unlike the two calls after it.
  EXPECT_EQ(1, sorter.SortNode(nullptr));
  EXPECT_EQ(0, sorter.SortNoNode(nullptr, "x"));
  EXPECT_EQ(0, sorter.ExactNode(nullptr));

  // Only the children named like the first numbered one move.
  CNodeOb mixed(CString("m"), nullptr);
  // The first numbered child is a "b", so only the "b" nodes are sorted and put behind the rest:
  // b:2 a:1 b:1 becomes a:1 b:1 b:2. The "a" is numbered too but is left alone.
  Add(&mixed, "b", "2");
  Add(&mixed, "a", "1");
  Add(&mixed, "b", "1");
  sorter.SortNode(&mixed);
  EXPECT_EQ("a:1 b:1 b:2", Children(&mixed));
}

TEST(NumberedNodes, OriginalFileEntriesSortBeforeTheOtherNode) {
  CCorrectDlvTree tree;
  CNodeOb title(CString("表題"), nullptr);
  Add(&title, "オリジナルファイル情報", "2");
  Add(&title, "その他");
  Add(&title, "資料名");
  Add(&title, "オリジナルファイル情報", "1");
  // The entries are gathered in order of number just ahead of その他, which ends up last although it
  // stood before 資料名.
  EXPECT_EQ(1, tree.ExactIndexOrgFileInfo(&title, "オリジナルファイル情報"));
  EXPECT_EQ("資料名 オリジナルファイル情報:1 オリジナルファイル情報:2 その他", Children(&title));

  CNodeOb bare(CString("表題"), nullptr);
  // With no その他 to stay ahead of, the entries are simply put in order.
  Add(&bare, "オリジナルファイル情報", "2");
  Add(&bare, "オリジナルファイル情報", "1");
  tree.ExactIndexOrgFileInfo(&bare, "オリジナルファイル情報");
  EXPECT_EQ("オリジナルファイル情報:1 オリジナルファイル情報:2", Children(&bare));

  CNodeOb data(CString("data"), nullptr);
  Add(&data, "x", "2");
  Add(&data, "y", "1");
  // Here the numbers count across different names, so y:1 moves before x:2, whereas SortNode moves
  // nodes of one name only.
  EXPECT_EQ(1, tree.ExactIndexData(&data));
  EXPECT_EQ("y:1 x:2", Children(&data));
  EXPECT_EQ(0, tree.ExactIndexData(nullptr));
  EXPECT_EQ(0, tree.ExactIndexOrgFileInfo(nullptr, "x"));
  EXPECT_EQ(0, tree.EnableOrgFileInfoIndex("x"));
}

}  // namespace
