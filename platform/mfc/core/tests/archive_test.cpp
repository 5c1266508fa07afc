// Archives: the byte format of strings and objects, round trips and the
// failures of damaged archives.
#include <afxcoll.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

class CShape : public CObject {
  DECLARE_SERIAL(CShape)
 public:
  static int s_live;  // shapes in existence
  CShape() { ++s_live; }
  ~CShape() override { --s_live; }
  CString m_strName;
  LONG m_x = 0;
  CShape* m_pLink = nullptr;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << m_strName << m_x;
      ar << m_pLink;
    } else {
      ar >> m_strName >> m_x;
      ar >> m_pLink;
    }
  }
};
IMPLEMENT_SERIAL(CShape, CObject, 1)
int CShape::s_live = 0;

class CDot : public CObject {
  DECLARE_SERIAL(CDot)
 public:
  static int s_made;
  CDot() { ++s_made; }
};
int CDot::s_made = 0;
IMPLEMENT_SERIAL(CDot, CObject, 1)

class CPlain : public CObject {
  DECLARE_DYNCREATE(CPlain)
};
IMPLEMENT_DYNCREATE(CPlain, CObject)

namespace {

std::vector<BYTE> Store(const std::function<void(CArchive&)>& fn) {
  CMemFile mf;
  {
    CArchive ar(&mf, CArchive::store);
    fn(ar);
    ar.Close();
  }
  std::vector<BYTE> bytes(mf.GetLength());
  mf.SeekToBegin();
  mf.Read(bytes.data(), (UINT)bytes.size());
  return bytes;
}

void Load(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& fn) {
  CMemFile mf(bytes.data(), (UINT)bytes.size());
  CArchive ar(&mf, CArchive::load);
  fn(ar);
}

// The archive exception's cause, or -1 when none was thrown.
int LoadCause(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& fn) {
  try {
    Load(bytes, fn);
  } catch (CArchiveException* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

}  // namespace

TEST(Archive, StringLengthPrefixes) {
  struct Case {
    int len;
    std::vector<BYTE> prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {0xFFFD, {0xFF, 0xFD, 0xFF}},
      {0xFFFE, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {0x10000, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    CString s('x', c.len);
    if (c.len >= 2) s.SetAt(0, '\x95'), s.SetAt(1, '\\');  // 表 at the start
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << s; });
    ASSERT_EQ(c.prefix.size() + (size_t)c.len, bytes.size()) << c.len;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.len;
    CString back;
    Load(bytes, [&](CArchive& ar) { ar >> back; });
    EXPECT_TRUE(back == s) << c.len;
  }
}

TEST(Archive, BasicValuesAreLittleEndian) {
  std::vector<BYTE> bytes = Store([](CArchive& ar) {
    ar << (BYTE)1 << (WORD)0x0203 << (DWORD)0x04050607 << (LONG)-1 << 2.5 << (long long)-2 << (long)-3;
    ar.WriteCount(3);
    ar.WriteCount(0x12345);
  });
  EXPECT_EQ(1u + 2 + 4 + 4 + 8 + 8 + 4 + 2 + 6, bytes.size());  // long is 4 bytes, long long 8
  std::vector<BYTE> head = {1, 0x03, 0x02, 0x07, 0x06, 0x05, 0x04, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  Load(bytes, [](CArchive& ar) {
    BYTE b; WORD w; DWORD dw; LONG l; double d; long long ll; long l4;
    ar >> b >> w >> dw >> l >> d >> ll >> l4;
    EXPECT_EQ(-3, l4);
    EXPECT_EQ(0x04050607u, dw);
    EXPECT_EQ(-1, l);
    EXPECT_EQ(2.5, d);
    EXPECT_EQ(-2, ll);
    EXPECT_EQ(3u, ar.ReadCount());
    EXPECT_EQ(0x12345u, ar.ReadCount());
  });
}

TEST(Archive, ObjectsByClassTagAndBackReference) {
  CShape a, b;
  a.m_strName = "表a";
  a.m_x = 5;
  b.m_strName = "b";
  b.m_pLink = &a;  // a is written again, as a reference
  std::vector<BYTE> bytes = Store([&](CArchive& ar) {
    ar << &a << &b << (CObject*)nullptr;
  });
  // New class: 0xFFFF, schema, name length, name; then a's members.
  std::vector<BYTE> head = {0xFF, 0xFF, 0x01, 0x00, 0x06, 0x00, 'C', 'S', 'h', 'a', 'p', 'e'};
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

  CObject* p1 = nullptr;
  CShape* p2 = nullptr;
  CObject* p3 = &a;
  Load(bytes, [&](CArchive& ar) { ar >> p1 >> p2 >> p3; });
  ASSERT_NE(nullptr, p1);
  ASSERT_TRUE(p1->IsKindOf(RUNTIME_CLASS(CShape)));
  CShape* s1 = static_cast<CShape*>(p1);
  EXPECT_STREQ("表a", s1->m_strName);
  EXPECT_EQ(5, s1->m_x);
  ASSERT_NE(nullptr, p2);
  EXPECT_EQ(s1, p2->m_pLink);  // the same object, not a copy
  EXPECT_EQ(nullptr, p3);
  delete p1;
  delete p2;
}

TEST(Archive, IndexesPast0x7FFFUseTheBigForm) {
  const int kCount = 0x8000;
  std::vector<CShape> shapes(kCount);
  CDot dotA, dotB;
  std::vector<BYTE> bytes = Store([&](CArchive& ar) {
    for (CShape& s : shapes) ar << &s;  // class 1, objects 2 .. 0x8001
    ar << &shapes.back();               // reference to object 0x8001
    ar << &dotA << &dotB;               // class 0x8002, objects 0x8003 and 0x8004
  });
  // The reference, then dotB's class reference, in their big forms.
  std::vector<BYTE> refTail = {0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00};
  std::vector<BYTE> classTail = {0xFF, 0x7F, 0x02, 0x80, 0x00, 0x80};
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_TRUE(std::equal(classTail.begin(), classTail.end(), bytes.end() - 6));
  auto it = std::search(bytes.begin(), bytes.end(), refTail.begin(), refTail.end());
  EXPECT_NE(bytes.end(), it);

  std::vector<CObject*> loaded;
  Load(bytes, [&](CArchive& ar) {
    for (int i = 0; i < kCount + 3; i++) loaded.push_back(ar.ReadObject(NULL));
  });
  ASSERT_EQ((size_t)kCount + 3, loaded.size());
  EXPECT_EQ(loaded[kCount - 1], loaded[kCount]);
  EXPECT_TRUE(loaded[kCount + 2]->IsKindOf(RUNTIME_CLASS(CDot)));
  EXPECT_NE(loaded[kCount + 1], loaded[kCount + 2]);
  for (int i = 0; i < kCount; i++) delete loaded[i];
  delete loaded[kCount + 1];
  delete loaded[kCount + 2];
}

TEST(Archive, DamagedOrForeignArchivesThrow) {
  CShape a;
  a.m_strName = "name";
  std::vector<BYTE> good = Store([&](CArchive& ar) { ar << &a; });

  // A class other than the one asked for.
  EXPECT_EQ(CArchiveException::badClass, LoadCause(good, [](CArchive& ar) { ar.ReadObject(RUNTIME_CLASS(CStringArray)); }));
  // Cut short.
  std::vector<BYTE> cut(good.begin(), good.end() - 3);
  EXPECT_EQ(CArchiveException::endOfFile, LoadCause(cut, [](CArchive& ar) { ar.ReadObject(NULL); }));
  // An unknown class name.
  std::vector<BYTE> unknown = good;
  unknown[6] = 'X';
  EXPECT_EQ(CArchiveException::badClass, LoadCause(unknown, [](CArchive& ar) { ar.ReadObject(NULL); }));
  // A class that can be made but not serialised (its schema marks it so).
  std::vector<BYTE> plainClass = {0xFF, 0xFF, 0xFF, 0xFF, 6, 0, 'C', 'P', 'l', 'a', 'i', 'n'};
  EXPECT_EQ(CArchiveException::badClass, LoadCause(plainClass, [](CArchive& ar) { ar.ReadObject(NULL); }));
  // Another schema.
  std::vector<BYTE> schema = good;
  schema[2] = 2;
  EXPECT_EQ(CArchiveException::badSchema, LoadCause(schema, [](CArchive& ar) { ar.ReadObject(NULL); }));
  // A reference to an object that was never read.
  EXPECT_EQ(CArchiveException::badIndex, LoadCause({0x05, 0x00}, [](CArchive& ar) { ar.ReadObject(NULL); }));
  // A string claiming 4 GB with a few bytes behind it.
  EXPECT_EQ(CArchiveException::endOfFile, LoadCause({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'}, [](CArchive& ar) {
              CString s;
              ar >> s;
            }));

  // Classes that are not serialisable cannot be written.
  CPlain plain;
  bool bThrown = false;
  try {
    Store([&](CArchive& ar) { ar << &plain; });
  } catch (CNotSupportedException* e) {
    bThrown = true;
    e->Delete();
  }
  EXPECT_TRUE(bThrown);
}

// Counts read from an archive must fit the bytes that are left: a forged
// count fails at once instead of allocating (or looping) for it.
TEST(Archive, CountsMustFitTheBytesLeft) {
  const std::vector<BYTE> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c'};
  const std::vector<BYTE> sixteen = {0x10, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
  const struct {
    const char* what;
    const std::vector<BYTE>& bytes;
    std::function<void(CArchive&)> load;
  } cases[] = {
      {"bytes", huge, [](CArchive& ar) { CByteArray a; a.Serialize(ar); }},
      {"double words", huge, [](CArchive& ar) { CDWordArray a; a.Serialize(ar); }},
      {"sixteen double words in eight bytes", sixteen, [](CArchive& ar) { CDWordArray a; a.Serialize(ar); }},
      {"strings", huge, [](CArchive& ar) { CStringArray a; a.Serialize(ar); }},
      {"list of numbers", huge, [](CArchive& ar) { CList<DWORD, DWORD> l; l.Serialize(ar); }},
      {"list of objects", huge, [](CArchive& ar) { CObList l; l.Serialize(ar); }},
      {"map", huge, [](CArchive& ar) { CMapStringToString m; m.Serialize(ar); }},
  };
  for (const auto& c : cases) EXPECT_EQ(CArchiveException::endOfFile, LoadCause(c.bytes, c.load)) << c.what;
}

// An archive may be told which classes it can make; an object of another
// class is refused before it is made, and an object that fails to read is
// deleted again.
TEST(Archive, OnlyAllowedClassesAreMadeAndFailedObjectsGo) {
  CObList list;
  CShape shape;
  CDot dot;
  list.AddTail(&shape);
  list.AddTail(&dot);
  std::vector<BYTE> bytes = Store([&](CArchive& ar) { list.Serialize(ar); });

  int live = CShape::s_live, made = CDot::s_made;
  CObList loaded;
  EXPECT_EQ(CArchiveException::badClass, LoadCause(bytes, [&](CArchive& ar) {
              ar.AllowLoadClass(RUNTIME_CLASS(CShape));
              loaded.Serialize(ar);
            }));
  EXPECT_EQ(made, CDot::s_made);
  ASSERT_EQ(1, loaded.GetCount());
  delete loaded.RemoveHead();

  EXPECT_EQ(-1, LoadCause(bytes, [&](CArchive& ar) {
              ar.AllowLoadClass(RUNTIME_CLASS(CShape));
              ar.AllowLoadClass(RUNTIME_CLASS(CDot));
              loaded.Serialize(ar);
            }));
  EXPECT_EQ(2, loaded.GetCount());
  while (!loaded.IsEmpty()) delete loaded.RemoveHead();

  // Cut inside the shape's record: the half-read shape does not stay behind.
  std::vector<BYTE> cut(bytes.begin(), bytes.begin() + 16);
  EXPECT_EQ(CArchiveException::endOfFile, LoadCause(cut, [&](CArchive& ar) { loaded.Serialize(ar); }));
  EXPECT_TRUE(loaded.IsEmpty());
  EXPECT_EQ(live, CShape::s_live);
}

TEST(Archive, CollectionsRoundTrip) {
  CStringArray strings;
  strings.Add("一");
  strings.Add("");
  CMapStringToString map;
  map["k"] = "表";
  CDWordArray words;
  words.Add(0xDEADBEEF);
  CObList objects;
  CShape* shared = new CShape;
  shared->m_x = 9;
  objects.AddTail(shared);
  objects.AddTail(shared);
  std::vector<BYTE> bytes = Store([&](CArchive& ar) {
    strings.Serialize(ar);
    map.Serialize(ar);
    words.Serialize(ar);
    objects.Serialize(ar);
  });
  delete shared;

  CStringArray strings2;
  CMapStringToString map2;
  CDWordArray words2;
  CObList objects2;
  Load(bytes, [&](CArchive& ar) {
    strings2.Serialize(ar);
    map2.Serialize(ar);
    words2.Serialize(ar);
    objects2.Serialize(ar);
  });
  ASSERT_EQ(2, strings2.GetSize());
  EXPECT_STREQ("一", strings2[0]);
  CString v;
  EXPECT_TRUE(map2.Lookup("k", v));
  EXPECT_STREQ("表", v);
  ASSERT_EQ(1, words2.GetSize());
  EXPECT_EQ(0xDEADBEEFu, words2[0]);
  ASSERT_EQ(2, objects2.GetCount());
  EXPECT_EQ(objects2.GetHead(), objects2.GetTail());
  EXPECT_EQ(9, static_cast<CShape*>(objects2.GetHead())->m_x);
  delete objects2.GetHead();
}

TEST(RuntimeClass, NamesCreationAndKinds) {
  CRuntimeClass* pClass = CRuntimeClass::FromName("CShape");
  ASSERT_EQ(RUNTIME_CLASS(CShape), pClass);
  CObject* p = pClass->CreateObject();
  ASSERT_NE(nullptr, p);
  EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(p->IsKindOf(RUNTIME_CLASS(CException)));
  EXPECT_TRUE(p->IsSerializable());
  EXPECT_EQ(nullptr, DYNAMIC_DOWNCAST(CPlain, p));
  delete p;
  EXPECT_EQ(nullptr, CRuntimeClass::FromName("NoSuchClass"));
  EXPECT_NE(nullptr, CRuntimeClass::FromName("CStringArray"));
}
