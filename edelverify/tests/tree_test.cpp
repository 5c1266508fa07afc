// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "DataTreeChk.h"
#include "ExactTree.h"
#include "NoInpChk.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Atts = std::initializer_list<std::pair<const char*, const char*>>;

// Appends and hands back the new node, so nested calls build depth: Add(Add(&data, "grp"),
// "inner") puts inner below grp.
CNodeOb* Add(CNodeOb* parent, const char* name, Atts atts = {}) {
  CNodeOb* n = parent->AddChild(name);
  for (auto& a : atts) n->AddAtt(a.first, a.second);
  return n;
}

// AddChild with a text gives the text node, not the element, so the step to the parent makes this
// return the element, as Add does.
CNodeOb* AddText(CNodeOb* parent, const char* name, const char* text) { return parent->AddChild(name, text)->GetParentPtr(); }

// Writes a tree as one line that a test can compare: children in order, split by commas, texts in
// single quotes and a child's own children in brackets. An element opt holding the text abc
// becomes opt('abc'); one without children is its bare name.
std::string Names(const CNodeOb* n) {
  std::string s;
  for (int i = 0; i < n->GetChildCnt(); ++i) {
    const CNodeOb* c = n->GetChild(i);
    if (i) s += ",";
    s += c->GetNodeType() == CNodeOb::NODE_TEXT ? "'" + std::string(c->EleName()) + "'" : std::string(c->EleName());
    if (c->GetNodeType() != CNodeOb::NODE_TEXT && c->GetChildCnt()) s += "(" + Names(c) + ")";
  }
  return s;
}

// Definition root with index_c: a (repeat 1), b (repeat -1), c (repeat 2).
std::unique_ptr<CNodeOb> IndexDef(const char* fill, const char* importantB) {
  // The three repeat values cover a single element, an open number and a fixed number. The fill
  // argument goes to all three entries, the importance only to b.
  auto def = std::make_unique<CNodeOb>("def", nullptr);
  CNodeOb* idx = Add(def.get(), "index_c");
  Add(idx, "a", {{"repeat", "1"}, {"fillup", fill}});
  Add(idx, "b", {{"repeat", "-1"}, {"fillup", fill}, {"important", importantB}});
  Add(idx, "c", {{"repeat", "2"}, {"fillup", fill}});
  return def;
}

// From b,x,a,b,a the definition's order takes the first a, then both b, as repeat -1 sets no
// limit. What is left, x and the second a, follows in its old order. No c appears, because Exact
// orders but makes nothing.
TEST(ExactTree, OrdersCreatesAndKeeps) {
  auto def = IndexDef("1", "1");
  CNodeOb data("root", nullptr);
  Add(&data, "b");
  Add(&data, "x");
  Add(&data, "a");
  Add(&data, "b");
  Add(&data, "a");  // a second single element goes to the end
  EXPECT_EQ(1, CExactTree(&data, def.get()).Exact());
  EXPECT_EQ("a,b,b,x,a", Names(&data));

  // Filling an empty node makes one a, one b and, for repeat 2, two c: an open repeat is filled
  // with a single element.
  CNodeOb empty("root", nullptr);
  EXPECT_EQ(1, CExactTree(&empty, def.get()).FillUp());
  EXPECT_EQ("a,b,c,c", Names(&empty));

  // With fillup 0 the same call makes nothing, not even the important b, but it still puts c,a
  // into the definition's order.
  auto noFill = IndexDef("0", "1");
  CNodeOb data2("root", nullptr);
  Add(&data2, "c");
  Add(&data2, "a");
  CExactTree(&data2, noFill.get()).FillUp();
  EXPECT_EQ("a,c", Names(&data2));

  // Both calls lack a data tree, once as a null pointer and once through the constructor that
  // takes the definition alone. They report 0 instead of touching a node.
  EXPECT_EQ(0, CExactTree(nullptr, def.get()).Exact());
  EXPECT_EQ(0, CExactTree(def.get()).Eliminate());
}

TEST(ExactTree, EliminatesEmptyOptionalNodes) {
  auto def = std::make_unique<CNodeOb>("def", nullptr);
  CNodeOb* idx = Add(def.get(), "index_c");
  Add(idx, "opt", {{"important", "2"}});
  // Required with repeat 1, so it stays although it is empty. The entry below differs only in its
  // repeat of 2, and that is what lets one of its empty elements go.
  Add(idx, "req", {{"important", "1"}, {"repeat", "1"}});
  Add(idx, "rep", {{"important", "1"}, {"repeat", "2"}});
  CNodeOb* grp = Add(idx, "grp", {{"important", "2"}});
  Add(grp, "inner", {{"important", "2"}});

  CNodeOb data("root", nullptr);
  // This opt does have a text node, but one of length zero, so it counts as empty just like an
  // element without children.
  AddText(&data, "opt", "");
  AddText(&data, "opt", "abc");
  Add(&data, "req");
  Add(&data, "rep");
  Add(&data, "rep");
  // Neither grp nor inner has text. Removing inner leaves grp without children, so the emptiness
  // of a group has to be judged after its children were handled.
  Add(Add(&data, "grp"), "inner");
  CNodeOb* unknown = Add(&data, "unknown");
  Add(unknown, "opt");
  EXPECT_EQ(1, CExactTree(&data, def.get()).Eliminate());
  // The empty optional one goes, the one with text stays; of the two empty
  // repeatable required ones the last goes; a group left empty goes too; an
  // element without a definition keeps its subtree.
  EXPECT_EQ("opt('abc'),req,rep,unknown(opt)", Names(&data));
}

// A binder's data_name selects the definition's child of that name, and that child's chk_node
// names the record element to fit. The binder's own element name, k here, plays no part in the
// choice.
TEST(ExactTree, DataKinds) {
  auto def = std::make_unique<CNodeOb>("def", nullptr);
  CNodeOb* kindDef = Add(def.get(), "drawings", {{"chk_node", "図面"}});
  CNodeOb* rec = Add(kindDef, "図面");
  Add(rec, "名", {{"repeat", "1"}, {"fillup", "1"}, {"important", "1"}});
  Add(rec, "備考", {{"repeat", "1"}, {"fillup", "1"}, {"important", "2"}});
  // No chk_node here, so the binder that refers to this definition keeps its content unchanged.
  Add(def.get(), "nochk");

  CNodeOb data("dlvdata", nullptr);
  CNodeOb* binders = Add(&data, "完成図書データ");
  CNodeOb* kind = Add(binders, "k", {{"data_name", "drawings"}});
  CNodeOb* r1 = Add(kind, "図面");
  AddText(r1, "備考", "x");
  Add(kind, "図面");
  CNodeOb* other = Add(binders, "k2", {{"data_name", "nochk"}});
  Add(other, "z");
  // This data_name matches no definition. The binder is passed over, and the whole run still
  // returns 1.
  CNodeOb* none = Add(binders, "k3", {{"data_name", "missing"}});
  Add(none, "y");

  // One object runs both steps on the same tree. FillUp puts 名 in front of the existing 備考 and
  // gives the empty second record both. Eliminate then takes back only the empty 備考 with important
  // 2, while the empty 名 with important 1 stays.
  CExactTree fit(&data, def.get());
  EXPECT_EQ(1, fit.FillUp());
  EXPECT_EQ("図面(名,備考('x')),図面(名,備考)", Names(kind));
  EXPECT_EQ(1, fit.Eliminate());
  EXPECT_EQ("図面(名,備考('x')),図面(名)", Names(kind));
  EXPECT_EQ("z", Names(other));
  EXPECT_EQ("y", Names(none));

  // Built from the definition alone, the object can still fit a single binder when the kind's name
  // and the node come with the call. An empty or unknown name then gives 0, unlike the unknown
  // data_name met during a whole run.
  CExactTree kindOnly(def.get());
  EXPECT_EQ(1, kindOnly.Exact("drawings", kind));
  EXPECT_EQ(0, kindOnly.Exact("", kind));
  EXPECT_EQ(0, kindOnly.FillUp("missing", kind));
}

// Children from a list like "b(y2,y1),x,a": names, a child's own children
// in brackets.
void Build(CNodeOb* parent, const std::string& spec, size_t& at) {
  // The position is shared by reference through the recursion. A nested call stops on the closing
  // bracket without consuming it, and the caller steps over it. For b(y2,y1),x the inner call
  // makes y2 and y1 below b, and the outer loop goes on at the comma before x. An empty text makes
  // no child.
  while (at < spec.size() && spec[at] != ')') {
    size_t end = spec.find_first_of(",()", at);
    if (end == std::string::npos) end = spec.size();
    CNodeOb* n = Add(parent, spec.substr(at, end - at).c_str());
    at = end;
    if (at < spec.size() && spec[at] == '(') {
      Build(n, spec, ++at);
      ++at;  // ')'
    }
    if (at < spec.size() && spec[at] == ',') ++at;
  }
}

// The ordering and filling of one node and its children against a
// definition that names a single element twice and has one with children
// of its own: which children stay, in which order, which are made.
TEST(ExactTree, OrderAndFillCases) {
  auto def = std::make_unique<CNodeOb>("def", nullptr);
  CNodeOb* idx = Add(def.get(), "index_c");
  Add(idx, "a", {{"repeat", "1"}, {"fillup", "1"}});
  CNodeOb* b = Add(idx, "b", {{"repeat", "-1"}, {"fillup", "1"}, {"important", "1"}});
  Add(b, "y1", {{"repeat", "1"}, {"fillup", "1"}});
  Add(b, "y2", {{"repeat", "1"}, {"fillup", "0"}});
  Add(idx, "c", {{"repeat", "2"}, {"fillup", "1"}});
  Add(idx, "n", {{"repeat", "3"}, {"fillup", "0"}});
  Add(idx, "a", {{"repeat", "1"}, {"fillup", "1"}});
  // In the third case two of the four a... entries of the definition's order matter: the first a
  // opens the row, the second a closes it, and the third stays behind x as a leftover. In the
  // fifth, three c exceed repeat 2 and all stay, since repeat sets how many are made and not how
  // many may remain. The missing y1 and second a are made, but no further n, whose fillup is 0.
  struct Case {
    const char* data;
    bool fill;
    const char* expected;
  } cases[] = {
      {"", false, ""},
      {"x,y", false, "x,y"},
      {"b(y2,y1,z),x,a,c,a,a,n,b", false, "a,b(y1,y2,z),b,c,n,a,x,a"},
      {"", true, "a,b(y1),c,c,a"},
      {"c,x,b(y2),n,c,c,a", true, "a,b(y1,y2),c,c,c,n,a,x"},
      {"b,b(q)", true, "a,b(y1),b(y1,q),c,c,a"},
  };
  for (const Case& c : cases) {
    CNodeOb data("root", nullptr);
    size_t at = 0;
    Build(&data, c.data, at);
    CExactTree fit(&data, def.get());
    // Both calls must return 1 even for the empty node: nothing to order or fill is no failure.
    EXPECT_EQ(1, c.fill ? fit.FillUp() : fit.Exact()) << c.data;
    EXPECT_EQ(c.expected, Names(&data)) << c.data << (c.fill ? " filled" : " ordered");
  }
}

TEST(DataTreeChk, UnnecessaryNodes) {
  CNodeOb top("top", nullptr);
  CNodeOb* k = Add(&top, "K");
  AddText(k, "b", "1");
  AddText(k, "b", "2");
  AddText(k, "b", "3");
  CNodeOb* c = AddText(k, "c", "t");
  k->SetNodeData(9, 1);
  CNodeOb def("K", nullptr);
  def.AddAtt("check", "1");
  def.AddAtt("repeat", "1");
  Add(&def, "b", {{"check", "1"}, {"repeat", "2"}});

  CNodeList list(0);
  CDataTreeChk chk(&top, &def);
  // Repeat 2 accepts the first two b, so the third is listed, and c is listed because the
  // definition has no such entry. The list holds the elements in document order, which is why the
  // text 3 is read through the first entry's child.
  EXPECT_EQ(2, chk.ChkUnNesNode("K", k, &def, &list, nullptr, 0, 0, 0));
  EXPECT_EQ(CString("3"), list.GetObjectA(0)->GetChild(0)->EleName());
  EXPECT_EQ(c, list.GetObjectA(1));
  // K was given the node data 9 before the check; after it, the text node below the first b must
  // read 0.
  EXPECT_EQ(0u, k->GetChild(0)->GetChild(0)->GetNodeData());

  // check other than 1 accepts any number; check 1 without repeat accepts none.
  CNodeOb loose("K", nullptr);
  Add(&loose, "b", {{"check", "0"}});
  CNodeList l2(0);
  EXPECT_EQ(1, chk.ChkUnNesNode("K", k, &loose, &l2, nullptr, 0, 0, 0));  // only c
  CNodeOb strict("K", nullptr);
  Add(&strict, "b", {{"check", "1"}});
  CNodeList l3(0);
  // All three b and the undefined c are listed, which makes four.
  EXPECT_EQ(4, chk.ChkUnNesNode("K", k, &strict, &l3, nullptr, 0, 0, 0));

  CNodeList l4(0);
  // The name passed in is neither the node's nor the definition's. That gives -1, distinct from a
  // count of 0, and leaves the list empty.
  EXPECT_EQ(-1, chk.ChkUnNesNode("X", k, &def, &l4, nullptr, 0, 0, 0));
  EXPECT_EQ(0, l4.GetSize());

  int calls = 0;
  // The progress callback is passed as a plain function pointer, and a lambda that captures
  // converts to none. The static pointer is how it reaches the local counter.
  static int* s_calls;
  s_calls = &calls;
  auto progress = [](long, CString, CString, int, int total, int) {
    ++*s_calls;
    return total;
  };
  CNodeList l5(0);
  chk.ChkUnNesNode("K", k, &def, &l5, progress, 1, 1, 1);
  // K has four elements with a text each, eight nodes below it. Six calls therefore mean that some
  // nodes are never visited.
  EXPECT_EQ(6, calls);  // once per node visited, text nodes included
}

TEST(DataTreeChk, FixedValues) {
  CNodeOb top("top", nullptr);
  CNodeOb* k = Add(&top, "K");
  AddText(k, "v", "B");
  AddText(k, "v", "D");
  AddText(k, "v", "");
  AddText(k, "v", "b");
  CNodeOb def("K", nullptr);
  Add(&def, "v", {{"check", "1"}, {"fixdata", "A,B,C"}});
  CNodeList list(0);
  // B is in the list and the empty text passes, while D is not in it and b fails because case
  // counts. The findings are the text nodes themselves, so EleName gives the wrong value directly.
  EXPECT_EQ(2, CDataTreeChk(&top, &def).ChkNodeContents("K", k, &def, &list));
  EXPECT_EQ(CString("D"), list.GetObjectA(0)->EleName());
  EXPECT_EQ(CString("b"), list.GetObjectA(1)->EleName());

  // Empty pieces of the list allow no text; the same definition checked
  // again after its list changed reads the new list.
  def.GetChild(0)->DelAtt(CString("fixdata"), 1);
  def.GetChild(0)->AddAtt("fixdata", ",B,,D,");
  CNodeList again(0);
  // B, D and the empty text now pass, which leaves b as the only finding.
  EXPECT_EQ(1, CDataTreeChk(&top, &def).ChkNodeContents("K", k, &def, &again));
  EXPECT_EQ(CString("b"), again.GetObjectA(0)->EleName());
}

// A document tree with one drawing kind and its check definition.
struct DrawingFixture {
  CNodeOb data{"dlvdata", nullptr};
  CNodeOb def{"def", nullptr};
  CNodeOb* kind;
  CNodeOb* record;
  // Builds a record that gives no finding as it stands, so a test can spoil one item and see just
  // that item's message. The file name D0001.P21 has 9 bytes and stays within the size of 10. The
  // pointers kind and record refer to nodes inside data.
  DrawingFixture() {
    CNodeOb* kd = Add(&def, "drawings", {{"chk_node", "図面"}});
    CNodeOb* rd = Add(kd, "図面", {{"dataname", "図面名"}});
    Add(rd, "図面名", {{"important", "1"}});
    Add(rd, "図面ファイル名", {{"important", "1"}, {"size", "10"}});
    Add(rd, "図面尺度", {{"fixdata", "0,1"}});
    Add(rd, "図面番号", {{"type", "HAN_NUMBER"}});
    Add(rd, "電子成果物の有無");
    Add(rd, "オリジナルファイル情報", {{"important", "1"}});
    Add(rd, "図面情報", {{"check", "0"}});
    kind = Add(Add(&data, "完成図書データ"), "drawings", {{"data_name", "drawings"}});
    record = Add(kind, "図面");
    AddText(record, "図面名", "平面図");
    AddText(record, "図面ファイル名", "D0001.P21");
    AddText(Add(record, "オリジナルファイル情報"), "ファイル名", "D0001.DWG");
  }
  // Every message is closed by a bar, so an empty result means no finding and the number of bars
  // shows how many there were.
  std::string Run(CNoInpList& list) {
    CNoInpChk(&data, &def).Start(&list);
    std::string s;
    for (int i = 0; i < list.GetSize(); ++i) s += std::string(list.GetObjectA(i)->szMessage) + "|";
    return s;
  }
};

TEST(UnenteredCheck, NodeTests) {
  struct {
    const char* element;
    const char* text;
    std::string message;
  } cases[] = {
      {"図面ファイル名", "", "ﾃﾞｰﾀが入力されていません|"},
      {"図面ファイル名", "六文字の名前", "ﾃﾞｰﾀｻｲｽﾞを超えています|"},  // 12 bytes
      {"図面尺度", "2", "ﾃﾞｰﾀの内容が不正です(0,1のどれかを入力してください)|"},
      {"図面尺度", "1", ""},
      {"図面番号", "12a", "ﾃﾞｰﾀの型が間違っています|"},
      {"図面番号", "", ""},
      {"電子成果物の有無", "1",
       "「電子成果物の有無」項目が「1」の場合、オリジナルファイルを１個以上登録してください。|"},
      {"電子成果物の有無", "0", ""},
  };
  for (auto& c : cases) {
    DrawingFixture f;
    // The fixture may already hold this element. Removing it first leaves the new text as the only
    // one, where two elements of the name would mix a good value with the bad one.
    f.record->DelChildren(c.element, 1);
    AddText(f.record, c.element, c.text);
    CNoInpList list;
    EXPECT_EQ(c.message, f.Run(list)) << c.element << " " << c.text;
  }
}

TEST(UnenteredCheck, MissingElementsAndRecords) {
  DrawingFixture f;
  f.record->DelChild(CString("図面ファイル名"), 1);
  f.record->DelChild(CString("オリジナルファイル情報"), 1);
  CNodeOb* extra = Add(f.kind, "図面");  // no name element: not examined
  (void)extra;
  CNoInpList list;
  EXPECT_EQ("ﾃﾞｰﾀが入力されていません|", f.Run(list));  // one missing-element finding per node
  NOINPCHK_DATA* d = list.GetObjectA(0);
  // An absent element has no node to point to, so the path begins with the record that should hold
  // it and ends there.
  EXPECT_EQ(f.record, d->pNode[0]);
  EXPECT_EQ(nullptr, d->pNode[1]);
  EXPECT_EQ(f.kind, d->pDataNode);
  EXPECT_STREQ("平面図", d->szDataName);

  // With the file name present again, the missing original file gets a message of its own and
  // nKind 1. Above, the earlier missing element had taken the single finding.
  DrawingFixture g;
  g.record->DelChild(CString("オリジナルファイル情報"), 1);
  CNoInpList l2;
  EXPECT_EQ("オリジナルファイルが登録されていません|", g.Run(l2));
  EXPECT_EQ(1, l2.GetObjectA(0)->nKind);
}

// A plan drawing needs its boundary coordinates and its reference point,
// whether they are the record's own children (the binder XML's layout) or
// those of a 図面情報 the record holds.
TEST(UnenteredCheck, DrawingCoordinates) {
  for (bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "below a 図面情報 of the record" : "children of the record");
    DrawingFixture f;
    CNodeOb* file = f.record->GetChild("図面ファイル名");
    // The drawing type is an attribute of the file name element, not of the record. That is why
    // the finding below points to this element.
    file->AddAtt("図面種類", "PL");
    CNodeOb* base = nested ? Add(f.record, "図面情報") : f.record;
    CNodeOb* place = Add(base, "場所情報");
    for (const char* n : {"西側境界座標経度", "東側境界座標経度", "北側境界座標緯度", "南側境界座標緯度"})
      AddText(place, n, "1");
    CNoInpList list;
    std::string msg = f.Run(list);
    EXPECT_NE(std::string::npos, msg.find("「位置図」「平面図」「一般図」の場合は"));
    ASSERT_GT(list.GetSize(), 0);
    EXPECT_EQ(file, list.GetObjectA(0)->pNode[0]);

    // The four boundary coordinates were there from the start, so adding the reference point alone
    // must clear the finding. Running the same tree again also shows that the first run left
    // nothing behind in it.
    CNodeOb* ref = Add(base, "基準点情報");
    AddText(ref, "基準点情報緯度", "1");
    AddText(ref, "基準点情報経度", "1");
    CNoInpList l2;
    EXPECT_EQ("", f.Run(l2));
  }
}

TEST(UnenteredCheck, DeepPathAndDefinitionWithoutDataName) {
  CNodeOb data("dlvdata", nullptr);
  CNodeOb def("def", nullptr);
  CNodeOb* kd = Add(&def, "k", {{"chk_node", "r"}});
  CNodeOb* rd = Add(kd, "r", {{"dataname", "n"}});
  // Neither a nor b is marked important, yet the required c below them must still be found when
  // empty.
  Add(Add(Add(rd, "a"), "b"), "c", {{"important", "1"}});
  CNodeOb* kind = Add(Add(&data, "完成図書データ"), "k", {{"data_name", "k"}});
  CNodeOb* r = Add(kind, "r");
  AddText(r, "n", "rec");
  CNodeOb* c = AddText(Add(Add(r, "a"), "b"), "c", "");
  CNoInpList list;
  CNoInpChk(&data, &def).Start(&list);
  ASSERT_EQ(1, list.GetSize());
  EXPECT_EQ(c, list.GetObjectA(0)->pNode[0]);
  // The path climbs from the empty element to its record: c, b, a, r fill the entries 0 to 3, and
  // a null pointer ends it.
  EXPECT_EQ(r, list.GetObjectA(0)->pNode[3]);
  EXPECT_EQ(nullptr, list.GetObjectA(0)->pNode[4]);

  rd->DelAtt("dataname", 1);
  // The message goes to the error-text hook: capture it instead of showing it.
  static std::vector<std::string> shown;
  // The vector is static because the hook is a plain function and cannot capture a local. Being
  // static it outlives the test body, so it is emptied before use in case the test runs more than
  // once in a process.
  shown.clear();
  AFX_REPORT_ERROR_HOOK previous = AfxSetReportErrorHook([](LPCTSTR text, UINT) {
    shown.push_back(text);
    return 1;
  });
  EXPECT_EQ(0, CNoInpChk(&data, &def).CheckData(kind, kd, &list));
  // Restored before the assertions: a failing ASSERT leaves the function at once and would keep
  // this hook installed for later tests.
  AfxSetReportErrorHook(previous);
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("error : CNoInpChk::CheckData", shown[0]);
  // The list names the binder that was not checked: it never reads as
  // "nothing missing".
  ASSERT_EQ(2, list.GetSize());
  // Entry 0 is still the finding of the earlier run, as CheckData appended to the same list.
  EXPECT_STREQ("k", list.GetObjectA(1)->szDataName);
  EXPECT_NE(nullptr, std::strstr(list.GetObjectA(1)->szMessage, "入力チェックができませんでした"));
  EXPECT_EQ(kind, list.GetObjectA(1)->pDataNode);
  EXPECT_EQ(nullptr, list.GetObjectA(1)->pNode[0]);
  // A kind without chk_node has no records to examine, which counts as success, unlike a record
  // definition that lacks its dataname.
  EXPECT_EQ(1, CNoInpChk(&data, &def).CheckData(kind, Add(&def, "nochk"), &list));
}

}  // namespace
