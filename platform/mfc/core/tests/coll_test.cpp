// Arrays, lists and maps.
#include <afxcoll.h>
#include <afxtempl.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Exercises the string and number arrays, the string list, the maps and the typed pointer
// wrappers, with stress on growth, removal while walking and lookup by content. The Join overloads
// flatten an array or a list into comma-separated text, so one comparison covers order, count and
// values. The tests share no state: each builds its own collections and carries them through a
// sequence of edits, so a later expectation depends on the steps before it.
std::string Join(const CStringArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); i++) s += std::string(i ? "," : "") + (LPCTSTR)a[i];
  return s;
}

std::string Join(const CStringList& l) {
  std::string s;
  // GetNext returns the element and moves pos on, to NULL after the last. The comma depends on s
  // being non-empty, so a leading empty string leaves no trace here, unlike in the array version.
  for (POSITION pos = l.GetHeadPosition(); pos != NULL;) s += std::string(s.empty() ? "" : ",") + (LPCTSTR)l.GetNext(pos);
  return s;
}

}  // namespace

TEST(Arrays, InsertRemoveGrowAndCopy) {
  CStringArray a;
  a.Add("b");
  a.InsertAt(0, "a");
  // Index 2 equals the size, so this appends, and the last argument asks for two copies.
  a.InsertAt(2, "x", 2);
  EXPECT_EQ("a,b,x,x", Join(a));
  a.RemoveAt(1, 2);
  EXPECT_EQ("a,x", Join(a));
  // Growing from two elements to index 4 leaves 2 and 3 as empty strings.
  a.SetAtGrow(4, "e");
  EXPECT_EQ(5, a.GetSize());
  EXPECT_EQ(4, a.GetUpperBound());
  EXPECT_TRUE(a[3].IsEmpty());
  for (int i = 0; i < 100; i++) a.Add(a[0]);  // the element may move while the array grows
  // Five elements plus a hundred make 105, so 104 is the last one added.
  EXPECT_EQ("a", std::string(a[104]));
  a.SetSize(2);
  CStringArray b;
  b.Copy(a);
  b.Append(a);
  EXPECT_EQ("a,x,a,x", Join(b));
  b.RemoveAll();
  EXPECT_EQ(0, b.GetSize());

  CDWordArray dw;
  dw.SetSize(3);
  EXPECT_EQ(0u, dw[2]);  // new elements are zero
  dw.ElementAt(1) = 7;
  EXPECT_EQ(7u, dw.GetData()[1]);
  dw.InsertAt(0, &dw);  // inserting an array into itself
  EXPECT_EQ(6, dw.GetSize());
  // 0,7,0 inserted before itself gives 0,7,0,0,7,0.
  EXPECT_EQ(7u, dw[4]);
}

TEST(Lists, PositionsWalkInsertAndRemove) {
  CStringList l;
  POSITION pb = l.AddTail("b");
  l.AddHead("a");
  l.InsertAfter(pb, "d");
  l.InsertBefore(l.Find("d"), "c");
  EXPECT_EQ("a,b,c,d", Join(l));
  EXPECT_EQ(4, l.GetCount());
  EXPECT_STREQ("c", l.GetAt(l.FindIndex(2)));
  EXPECT_EQ(NULL, l.FindIndex(4));
  EXPECT_EQ(NULL, l.Find("b", l.Find("b")));  // searches after the start position

  // Removing the element just passed while walking.
  for (POSITION pos = l.GetHeadPosition(); pos != NULL;) {
    // Saved before GetNext moves pos to the following node, so removing cur leaves pos valid.
    POSITION cur = pos;
    if (l.GetNext(pos) == "b") l.RemoveAt(cur);
  }
  EXPECT_EQ("a,c,d", Join(l));
  std::string back;
  for (POSITION pos = l.GetTailPosition(); pos != NULL;) back += (LPCTSTR)l.GetPrev(pos);
  EXPECT_EQ("dca", back);
  EXPECT_STREQ("a", l.RemoveHead());
  EXPECT_STREQ("d", l.RemoveTail());
  EXPECT_STREQ("c", l.GetHead());
  EXPECT_STREQ("c", l.GetTail());
  l.RemoveAt(l.GetHeadPosition());
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_EQ(NULL, l.GetHeadPosition());
}

TEST(Maps, LookupIterateAndRemoveManyKeys) {
  CMapStringToString m;
  for (int i = 0; i < 1000; i++) {
    CString k;
    k.Format("表%d", i);
    m[k] = k + "v";
  }
  m.SetAt("表5", "five");
  // SetAt replaced the value of an existing key, so the count has not grown.
  EXPECT_EQ(1000, m.GetCount());
  CString v;
  EXPECT_TRUE(m.Lookup("表5", v));
  EXPECT_STREQ("five", v);
  EXPECT_FALSE(m.Lookup("表1000", v));

  // Every key once; removing the key just returned is allowed.
  std::set<std::string> seen;
  POSITION pos = m.GetStartPosition();
  CString key;
  while (pos != NULL) {
    m.GetNextAssoc(pos, key, v);
    seen.insert((LPCTSTR)key);
    if (key.Right(1) == "7") m.RemoveKey(key);
  }
  EXPECT_EQ(1000u, seen.size());
  // One key in ten ends in 7, which takes 100 of the 1000 away.
  EXPECT_EQ(900, m.GetCount());
  EXPECT_FALSE(m.RemoveKey("表7"));

  CMap<int, int, CString, LPCTSTR> byInt;
  byInt[3] = "c";
  byInt[19] = "s";
  EXPECT_TRUE(byInt.Lookup(19, v));
  EXPECT_STREQ("s", v);
  CMap<CString, const CString&, int, int> byString;
  byString[CString("ア")] = 1;
  int n = 0;
  // The key is a newly built CString, so it is found only if keys compare by content.
  EXPECT_TRUE(byString.Lookup(CString("ア"), n));
  EXPECT_FALSE(byString.Lookup(CString("ヂ"), n));
}

TEST(TypedPointers, WrapTheirBaseCollections) {
  struct Item { int n; };
  Item a{1}, b{2};
  CTypedPtrArray<CPtrArray, Item*> arr;
  arr.Add(&a);
  arr.Add(&b);
  EXPECT_EQ(2, arr[1]->n);
  CTypedPtrList<CPtrList, Item*> list;
  list.AddTail(&b);
  list.AddHead(&a);
  EXPECT_EQ(1, list.GetHead()->n);
  EXPECT_NE(nullptr, list.Find(&b));
  CTypedPtrMap<CMapStringToPtr, CString, Item*> map;
  map.SetAt("b", &b);
  Item* p = nullptr;
  EXPECT_TRUE(map.Lookup("b", p));
  EXPECT_EQ(&b, p);
  POSITION pos = map.GetStartPosition();
  CString k;
  map.GetNextAssoc(pos, k, p);
  EXPECT_STREQ("b", k);
  EXPECT_EQ(NULL, pos);
}
