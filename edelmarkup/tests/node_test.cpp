// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "NodeOb.h"
#include "test_util.h"

using testutil::Dump;

namespace {

// root(a(b,b),c)
std::unique_ptr<CNodeOb> SmallTree() {
  auto root = std::make_unique<CNodeOb>("root", nullptr);
  CNodeOb* a = root->AddChild("a");
  a->AddChild("b", "1");
  a->AddChild("b", "2");
  root->AddChild("c");
  return root;
}

TEST(NodeTree, AddInsertAndText) {
  CNodeOb root("r", nullptr);
  CNodeOb* text = root.AddChild("a", "");
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(CNodeOb::NODE_TEXT, static_cast<int>(text->GetNodeType()));
  EXPECT_EQ(root.GetChild(0), text->GetParentPtr());
  root.AddChild("b");
  root.AddChild("c");
  root.InsertChild(new CNodeOb("first", nullptr), 0);
  root.InsertChild(new CNodeOb("last", nullptr), 99);
  EXPECT_EQ(nullptr, root.InsertChild("x", "t", -1));
  EXPECT_EQ(nullptr, root.InsertChild("", "t", 0));
  root.InsertChild("mid", "t", 2);
  EXPECT_EQ("r(first,a(''),mid('t'),b,c,last)", Dump(&root));

  CString s;
  EXPECT_EQ(1, root.GetChildText("mid", &s));
  EXPECT_EQ(CString("t"), s);
  // The first child's name whatever its kind.
  EXPECT_EQ(1, root.GetChildText(&s));
  EXPECT_EQ(CString("first"), s);
  EXPECT_EQ(0, root.GetChildText("none", &s));
  EXPECT_TRUE(s.IsEmpty());
}

TEST(NodeTree, SetChildText) {
  CNodeOb root("r", nullptr);
  EXPECT_EQ(0, root.SetChildText("a", ""));
  EXPECT_EQ(1, root.SetChildText("a", "x"));
  EXPECT_EQ(1, root.SetChildText("a", "y"));
  CNodeOb* two = root.AddChild("two");
  two->AddChild("p");
  two->AddChild("q");
  EXPECT_EQ(0, root.SetChildText("two", "z"));
  EXPECT_EQ("r(a('y'),two(p,q))", Dump(&root));
}

TEST(NodeTree, Paths) {
  auto root = SmallTree();
  struct {
    const char* path;
    const char* found;  // name of the node found, or null
  } cases[] = {
      {"root", "root"},      {"root\\a\\b", "b"}, {"a", nullptr},         {"root\\x", nullptr},
      {"root\\a\\", nullptr}, {"", nullptr},       {"root\\c", "c"},
  };
  for (auto& c : cases) {
    CNodeOb* p = root->GetChildByPath(c.path);
    if (c.found) {
      ASSERT_NE(nullptr, p) << c.path;
      EXPECT_EQ(CString(c.found), p->EleName()) << c.path;
    } else {
      EXPECT_EQ(nullptr, p) << c.path;
    }
  }
  // Names whose double-byte characters end in the separator's byte
  // (表, ソ, 能) are single names; an empty name between separators matches
  // nothing.
  CNodeOb* kanji = root->AddChild("表ソ")->AddChild("能");
  EXPECT_EQ(kanji, root->GetChildByPath("root\\表ソ\\能"));
  EXPECT_EQ(nullptr, root->GetChildByPath("root\\表ソ\\\\能"));
  EXPECT_EQ(nullptr, root->GetChildByPath("root\\表"));
  // The node path ends in a backslash, so it does not resolve.
  CNodeOb* b = root->GetChildByPath("root\\a\\b");
  EXPECT_EQ(CString("root\\a\\b\\"), b->GetXmlNodePath());
  EXPECT_EQ(nullptr, root->GetChildByPath(b->GetXmlNodePath()));

  CString text;
  EXPECT_EQ(b, root->GetChildByPathText("root\\a\\b", text));
  EXPECT_EQ(CString("1"), text);
  b->SetType(2);  // a node carrying a definition type yields nothing
  EXPECT_EQ(nullptr, root->GetChildByPathText("root\\a\\b", text));
  EXPECT_TRUE(text.IsEmpty());

  CNodeList list(0);
  EXPECT_EQ(2, root->GetChildNodesByPath("root\\a\\b", &list));
  EXPECT_EQ(0, root->GetChildNodesByPath("root", &list));

  // The last component is always created anew.
  CNodeOb* added = root->AddChildByPath("root\\a\\b");
  EXPECT_EQ(3, root->GetChild(0)->GetChildCnt());
  EXPECT_EQ(0, added->GetChildCnt());
  CNodeOb* deep = root->AddChildByPath("root\\n\\m");
  EXPECT_EQ(CString("root\\n\\m\\"), deep->GetXmlNodePath());
  EXPECT_EQ(nullptr, root->AddChildByPath("other\\x"));
}

TEST(NodeTree, Attributes) {
  CNodeOb n("e", nullptr);
  EXPECT_NE(nullptr, n.AddAtt("x", "1"));
  EXPECT_NE(nullptr, n.AddAtt("x", "1"));
  EXPECT_EQ(nullptr, n.AddAtt("x", ""));
  EXPECT_EQ(1, n.GetAttCnt());
  EXPECT_EQ(nullptr, n.AddAtt(CString("x=\"1\"")));  // same text twice

  CString v;
  n.AddAtt(CString("eq=\"a=b\""));
  EXPECT_EQ(1, n.GetAttValue("eq", &v));
  EXPECT_EQ(CString("a=b"), v);

  // An empty value is not reported, and a second attribute of the name appears.
  n.AddAtt(CString("y=\"\""));
  EXPECT_EQ(0, n.GetAttValue("y", &v));
  EXPECT_EQ(CString("\"\""), v);
  n.AddAtt("y", "2");
  EXPECT_EQ(4, n.GetAttCnt());
  EXPECT_EQ(CString("e x=\"1\" eq=\"a=b\" y=\"\" y=\"2\""), n.GetEleName(1));

  CString name;
  EXPECT_EQ(1, n.GetAttName(1, &name));
  EXPECT_EQ(CString("eq"), name);
  EXPECT_EQ(0, n.GetAttName(9, &name));
  EXPECT_EQ(1, n.DelAtt("eq", 1));
  EXPECT_EQ(0, n.DelAtt("eq", 1));
  EXPECT_EQ(1, n.DelAllAtt());
  EXPECT_EQ(0, n.DelAllAtt());
  EXPECT_EQ(CString("e"), n.GetEleName(1));
}

TEST(NodeTree, AttributeQueriesOverChildren) {
  CNodeOb root("r", nullptr);
  root.AddChild("a")->AddAtt("k", "1");
  root.AddChild("b")->AddAtt("k", "2");
  root.AddChild("c")->AddAtt("k", "1");
  root.AddChild("d");
  EXPECT_EQ(2, root.GetChildCntAtt("k", "1"));
  EXPECT_EQ(1, root.GetChildCntAtt("k", ""));  // children lacking it
  EXPECT_EQ(3, root.GetChildCntAttName("k"));
  CNodeList list(0);
  EXPECT_EQ(2, root.GetChildNodesAtt("k", "1", &list));
  EXPECT_EQ(CString("c"), list.GetObjectA(1)->EleName());
  EXPECT_FALSE(root.HasNext());
}

TEST(NodeTree, Removal) {
  auto root = SmallTree();
  CNodeOb* a = root->GetChild("a");
  // Emptied by name or by pointer, a node has no list to show and nothing
  // left for DelAllChild to remove.
  EXPECT_EQ(1, a->DelChildren("b", 1));
  EXPECT_EQ(0, a->GetChildCnt());
  EXPECT_EQ(nullptr, a->ChildList());
  EXPECT_EQ(0, a->DelAllChild(1));
  CNodeOb* c = root->GetChild("c");
  EXPECT_EQ(1, root->DelChild(a, 1));
  EXPECT_EQ(1, root->DelChild(c, 0));  // only unlinked: the caller owns it
  delete c;
  EXPECT_EQ(0, root->GetChildCnt());
  EXPECT_EQ(nullptr, root->ChildList());
  EXPECT_EQ(0, root->DelChild(static_cast<CNodeOb*>(nullptr), 1));
  EXPECT_EQ(0, root->DelAllChild(1));

  auto t = SmallTree();
  t->GetChildByPath("root\\a\\b")->DeleteOwn();
  EXPECT_EQ("root(a(b('2')),c)", Dump(t.get()));
  EXPECT_EQ(1, t->DelChild(CString("c"), 1));
  EXPECT_EQ(0, t->DelChild(CString("c"), 1));
  EXPECT_EQ(1, t->DelAllChild(1));
  EXPECT_EQ(0, t->DelChildByPath("root\\a"));
}

TEST(NodeTree, CloneDataAndCursor) {
  auto root = SmallTree();
  CNodeOb* a = root->GetChild("a");
  a->AddAtt("k", "v");
  a->SetNodeData(1);
  a->GetChild(0)->SetNodeData(2);
  a->GetChild(1)->SetNodeData(3);
  std::unique_ptr<CNodeOb> copy(a->CreateClon());
  EXPECT_EQ(nullptr, copy->GetParentPtr());
  EXPECT_EQ(Dump(a), Dump(copy.get()));
  EXPECT_EQ(1u, copy->GetNodeData());
  EXPECT_EQ(3u, copy->GetChild(1)->GetNodeData());

  root->SetNodeData(7, 1);
  CNodeList found(0);
  root->FindDataNode(7, &found);
  EXPECT_EQ(7, found.GetSize());  // every node, text nodes included, pre-order
  EXPECT_EQ(CString("1"), found.GetObjectA(3)->EleName());

  std::string order;
  for (root->SetStartPos(); root->HasNext();) order += std::string(root->GetNext()->EleName());
  EXPECT_EQ("ac", order);

  CMapStringToString map;
  root->GetTextNode(map);
  CString v;
  EXPECT_TRUE(map.Lookup("b", v));
  EXPECT_EQ(CString("2"), v);  // later entries overwrite earlier ones
  CMapStringToString fill;
  fill.SetAt("c", "filled");
  root->SetTextNode(fill);
  EXPECT_EQ(CString("filled"), root->GetChild("c")->GetChild(0)->EleName());
}

// Trees made on some threads and freed on others, while further trees are
// being made: no place is given to two living nodes, and no node of one tree
// changes while another is made or freed.
TEST(NodeTree, TreesMadeAndFreedOnOtherThreads) {
  constexpr int kThreads = 4, kItems = 40000, kRounds = 3;
  auto Make = [](int seed) {
    auto root = std::make_unique<CNodeOb>("root", nullptr);
    for (int i = 0; i < kItems; ++i) root->AddChild("item", std::to_string(seed * kItems + i).c_str());
    return root;
  };
  auto Intact = [](const CNodeOb& root, int seed) {
    if (root.GetChildCnt() != kItems) return false;
    CString text;
    for (int i = 0; i < kItems; ++i) {
      const CNodeOb* p = root.GetChild(i);
      if (p->EleName() != "item" || p->GetParentPtr() != &root || !p->GetChildText(&text) ||
          std::string(text) != std::to_string(seed * kItems + i))
        return false;
    }
    return true;
  };
  std::vector<std::unique_ptr<CNodeOb>> previous;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<CNodeOb>> trees(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] { trees[t] = Make(round * kThreads + t); });
    // The last round's trees are freed on yet another thread meanwhile.
    std::thread freeing([&] { previous.clear(); });
    for (std::thread& th : threads) th.join();
    freeing.join();
    std::unordered_set<const void*> places;
    size_t nodes = 0;
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_TRUE(Intact(*trees[t], round * kThreads + t)) << "round " << round << ", tree " << t;
      places.insert(trees[t].get());
      for (int i = 0; i < trees[t]->GetChildCnt(); ++i) {
        places.insert(trees[t]->GetChild(i));
        places.insert(trees[t]->GetChild(i)->GetChild(0));
      }
      nodes += 1 + 2 * static_cast<size_t>(trees[t]->GetChildCnt());
    }
    EXPECT_EQ(nodes, places.size()) << "round " << round;
    previous = std::move(trees);
  }
}

TEST(NodeList, OwnershipAndLookup) {
  CNodeOb* n1 = new CNodeOb("a", nullptr);
  CNodeOb* n2 = new CNodeOb("b", nullptr);
  {
    CNodeList borrowed(0);
    borrowed.AddTail(n1);
    borrowed.AddTail(nullptr);
    borrowed.AddTail(n2);
    EXPECT_EQ(2, borrowed.GetSize());
    EXPECT_EQ(1, borrowed.GetElement("b"));
    EXPECT_EQ(0, borrowed.GetElement(n1));
    EXPECT_EQ(-1, borrowed.GetElement(""));
    EXPECT_EQ(n2, borrowed.GetElementPtr("b"));
    EXPECT_EQ(nullptr, borrowed.GetObjectA(2));
  }
  CNodeList owner(1);
  owner.AddTail(n1);
  owner.AddTail(n2);
  owner.RemoveAt(0, 0);  // unlinked only
  EXPECT_EQ(CString("a"), n1->EleName());
  delete n1;
}

}  // namespace

// Attributes appended as a list end as AddAtt one at a time leaves them, on
// either side of the length where the list stops being looked through and a
// set of the texts takes over: in order, a text already there or earlier in
// the list left out, a second attribute of a name with another value kept.
TEST(NodeTree, AttributesAddedAsAListMatchOneByOne) {
  for (int count : {3, 15, 16, 17, 40, 5000}) {
    SCOPED_TRACE(count);
    std::vector<CString> texts;
    for (int i = 0; i < count; ++i) {
      CString t;
      t.Format("a%d=\"%d\"", i % (count / 3 + 1), i % 2);  // repeats of whole texts and of names
      texts.push_back(t);
    }
    CNodeOb one("e", nullptr), many("e", nullptr);
    one.AddAtt(CString("a0=\"0\""));
    many.AddAtt(CString("a0=\"0\""));
    for (const CString& t : texts) one.AddAtt(t);
    std::vector<CString> list = texts;
    many.AddAtts(list);
    ASSERT_EQ(one.GetAttCnt(), many.GetAttCnt());
    EXPECT_EQ(one.GetEleName(1), many.GetEleName(1));
    // Lookups and removal work on the appended list.
    CString v;
    EXPECT_EQ(one.GetAttValue("a1", &v), many.GetAttValue("a1", &v));
    EXPECT_EQ(1, many.DelAtt("a0", 1));
    // A clone carries the same list.
    std::unique_ptr<CNodeOb> clone(one.CreateClon());
    EXPECT_EQ(one.GetEleName(1), clone->GetEleName(1));
  }
  CNodeOb empty("e", nullptr);
  std::vector<CString> none;
  empty.AddAtts(none);
  EXPECT_EQ(0, empty.GetAttCnt());
}
