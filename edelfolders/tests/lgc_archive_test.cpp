// The archive's objects against bytes written by hand: what the reader
// accepts and refuses, and what the class library's archive writes back.
#include <LgcObjects.h>
#include <NodeOb.h>
#include <WriteLgcFile.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "lgc_fixture.h"

namespace {

// Reads an archive held in memory; null with the exception's cause when
// the stream is refused.
std::unique_ptr<CDataManage> Read(const std::string& bytes, int* pCause = nullptr) {
  CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), (UINT)bytes.size());
  try {
    CArchive ar(&file, CArchive::load);
    return std::unique_ptr<CDataManage>(LgcReadArchive(ar));
  } catch (CArchiveException* e) {
    if (pCause) *pCause = e->m_cause;
    e->Delete();
  } catch (CException* e) {
    if (pCause) *pCause = -1;
    e->Delete();
  }
  return nullptr;
}

std::string Write(const CObject* pOb) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteObject(pOb);
    ar.Close();
  }
  std::string out((size_t)file.GetLength(), '\0');
  file.SeekToBegin();
  file.Read(&out[0], (UINT)out.size());
  return out;
}

CObArray* Binders(CDataManage* p) { return p->m_pConstData->m_pBinders; }

}  // namespace

// Objects read from the program's own form write back to the same bytes,
// including the big class tags of classes first seen after index 0x7FFE and
// the long string prefix.
TEST(LgcArchive, ReadsAndWritesEveryClassByteForByte) {
  lgcfix::Options o;
  o.prefix = "％";
  o.meetings = 2000;
  o.lateOthers = 2;
  std::string bytes = lgcfix::Archive(o);
  // The second other document names its class by the big form.
  ASSERT_NE(bytes.find(std::string("\xFF\x7F", 2)), std::string::npos);
  std::unique_ptr<CDataManage> root = Read(bytes);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->m_pConstData->m_nCheckFlg, 1);
  EXPECT_EQ(root->m_pConstData->m_strConName, "テスト工事");
  ASSERT_EQ(Binders(root.get())->GetSize(), 5);
  EXPECT_EQ(Write(root.get()), bytes);
}

// Ranks, UTF-16 strings and nulls in every object position read as stored.
TEST(LgcArchive, ReadsRanksWideStringsAndNulls) {
  LgcBytes b;
  b.New("CDataManage");
  b.New("CConstData");
  b.Array(1);
  b.New("CMeetBook");
  b.New("CElement");
  b.WideStr(u"打合せ簿");
  b.Str("text");
  b.Dword(7);
  b.Array(2);
  b.Null();
  b.New("CMeetData");
  for (int i = 0; i < 13; ++i) b.Null();
  b.Str("");
  std::unique_ptr<CDataManage> root = Read(b.bytes);
  ASSERT_TRUE(root);
  auto* binder = static_cast<CMeetBook*>(Binders(root.get())->GetAt(0));
  ASSERT_TRUE(binder->m_pName);
  EXPECT_EQ(binder->m_pName->m_strName, "打合せ簿");
  EXPECT_EQ(binder->m_pName->m_nRank, 7);
  ASSERT_EQ(binder->m_pItems->GetSize(), 2);
  EXPECT_EQ(binder->m_pItems->GetAt(0), nullptr);
  auto* meet = static_cast<CMeetData*>(binder->m_pItems->GetAt(1));
  EXPECT_EQ(meet->m_pItem, nullptr);
  EXPECT_EQ(meet->m_pOther, nullptr);
  // A tree of nulls: the record without its item adds nothing.
  CNodeOb tree;
  root->MakeObTree(&tree);
  CNodeOb* meets = tree.GetChildByPath("dlvdata\\完成図書データ\\打合せ簿");
  ASSERT_TRUE(meets);
  EXPECT_EQ(meets->GetChildCnt(), 0);
}

// The construction name carries the check flag as a prefix of two bytes.
TEST(LgcArchive, CheckFlagPrefixOfTheName) {
  struct Case {
    std::string stored, name;
    int flag;
  } cases[] = {{"％工事", "工事", 1}, {"＊工事", "工事", 2}, {"工事", "工事", 0}, {"A", "A", 0}, {"", "", 0}};
  for (const Case& c : cases) {
    LgcBytes b;
    b.New("CDataManage");
    b.New("CConstData");
    b.Null();
    b.Str(c.stored);
    std::unique_ptr<CDataManage> root = Read(b.bytes);
    ASSERT_TRUE(root) << c.stored;
    EXPECT_EQ(root->m_pConstData->m_strConName, c.name.c_str()) << c.stored;
    EXPECT_EQ(root->m_pConstData->m_nCheckFlg, c.flag) << c.stored;
    EXPECT_EQ(Write(root.get()), b.bytes) << c.stored;
  }
}

// Length prefixes: one byte below 255, then 0xFF and a WORD, then 0xFF 0xFFFF
// and a DWORD from 65534 on.
TEST(LgcArchive, StringLengthPrefixes) {
  struct Case {
    size_t length;
    std::string prefix;
  } cases[] = {{254, "\xFE"},
               {255, std::string("\xFF\xFF\x00", 3)},
               {65533, "\xFF\xFD\xFF"},
               {65534, std::string("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)}};
  for (const Case& c : cases) {
    CElement e(CString("n"), CString(std::string(c.length, 'x').c_str()), 0);
    std::string out = Write(&e);
    // Tag and class record, the name "n", then the text's prefix.
    size_t at = 2 + 2 + 2 + std::strlen("CElement") + 2;
    EXPECT_EQ(out.substr(at, c.prefix.size()), c.prefix) << c.length;
    EXPECT_EQ(out.size(), at + c.prefix.size() + c.length + 4) << c.length;
  }
}

// Streams that break the format are refused and leave nothing behind (the
// sanitizers check the latter).
TEST(LgcArchive, RefusesBrokenStreams) {
  auto head = [](LgcBytes& b) {
    b.New("CDataManage");
    b.New("CConstData");
  };
  struct Case {
    const char* what;
    std::function<void(LgcBytes&)> make;
  } cases[] = {
      {"empty file", [](LgcBytes&) {}},
      {"null root", [](LgcBytes& b) { b.Null(); }},
      {"root of another class", [](LgcBytes& b) { b.New("CConstData"); }},
      {"unknown class",
       [](LgcBytes& b) {
         b.Word(0xFFFF);
         b.Word(1);
         b.Word(5);
         b.Raw("CFake");
       }},
      {"class of the library that is no archive class",
       [](LgcBytes& b) {
         b.Word(0xFFFF);
         b.Word(0);
         b.Word(11);
         b.Raw("CStringList");
       }},
      {"schema 2",
       [](LgcBytes& b) {
         b.Word(0xFFFF);
         b.Word(2);
         b.Word(11);
         b.Raw("CDataManage");
       }},
      {"class name of 64 bytes",
       [](LgcBytes& b) {
         b.Word(0xFFFF);
         b.Word(1);
         b.Word(64);
         b.Raw(std::string(64, 'C'));
       }},
      {"class index not given out", [](LgcBytes& b) { b.Word(0x8005); }},
      {"class index naming an object",
       [&](LgcBytes& b) {
         head(b);
         b.Word(0x8002);
       }},
      {"object index not given out",
       [&](LgcBytes& b) {
         head(b);
         b.Word(9);
       }},
      {"big object index not given out",
       [&](LgcBytes& b) {
         head(b);
         b.Word(0x7FFF);
         b.Dword(0x40000000);
       }},
      {"wrong class in a typed field",
       [&](LgcBytes& b) {
         head(b);
         b.New("CMeetBook");
       }},
      {"array as an array item",
       [&](LgcBytes& b) {
         head(b);
         b.Array(1);
         b.Array(0);
       }},
      {"count beyond the bytes left",
       [&](LgcBytes& b) {
         head(b);
         b.New("CObArray");
         b.Word(0xFFFF);
         b.Dword(0x7FFFFFFF);
       }},
      {"string length beyond the bytes left",
       [&](LgcBytes& b) {
         head(b);
         b.Null();
         b.Byte(0xFF);
         b.Word(0xFFFF);
         b.Dword(0xFFFFFFF0);
       }},
      {"UTF-16 length beyond the bytes left",
       [&](LgcBytes& b) {
         head(b);
         b.Null();
         b.Byte(0xFF);
         b.Word(0xFFFE);
         b.Byte(0xFF);
         b.Word(0xFFFF);
         b.Dword(0x7FFFFFF0);
       }},
  };
  for (const Case& c : cases) {
    LgcBytes b;
    c.make(b);
    int cause = 0;
    EXPECT_FALSE(Read(b.bytes, &cause)) << c.what;
    EXPECT_NE(cause, 0) << c.what;
  }
  // Binders nested 200 deep, each the one item of the one above: a whole
  // stream, refused for its depth alone.
  LgcBytes deep;
  head(deep);
  deep.Array(1);
  for (int i = 0; i < 200; ++i) {
    deep.New("COrderDraw");
    deep.Null();
    deep.Array(1);
  }
  deep.New("COrderDraw");
  deep.Null();
  deep.Null();
  deep.Str("工事");
  int cause = 0;
  EXPECT_FALSE(Read(deep.bytes, &cause));
  EXPECT_EQ(cause, CArchiveException::generic);
  // Every cut of a whole archive ends inside an object or a string.
  std::string whole = lgcfix::Archive();
  for (size_t n = 0; n < whole.size(); ++n) EXPECT_FALSE(Read(whole.substr(0, n))) << n;
}

// An object referred to again, also from inside itself, is accepted: it is
// held once, the tree is built without a loop and everything is freed once.
TEST(LgcArchive, BackReferencesAreHeldOnce) {
  LgcBytes b;
  b.New("CDataManage");                  // class 1, object 2
  b.New("CConstData");                   // class 3, object 4
  b.New("CObArray");                     // class 5, object 6
  b.Count(3);
  uint32_t meetBook = b.New("CMeetBook");
  uint32_t name = b.NextIndex() + 1;
  b.Item("打合せ簿");
  b.New("CObArray");
  b.Count(2);
  b.Ref(meetBook);  // the binder inside itself
  b.New("CMeetData");
  b.Ref(name);  // an element of another object
  for (int i = 0; i < 10; ++i) b.Null();
  b.Null();
  b.Null();
  b.Ref(meetBook);  // the binder twice in the binders array
  b.Ref(4);         // the construction inside its own binders
  b.Str("工事");
  std::unique_ptr<CDataManage> root = Read(b.bytes);
  ASSERT_TRUE(root);
  CObArray* arr = Binders(root.get());
  ASSERT_EQ(arr->GetSize(), 3);
  EXPECT_NE(arr->GetAt(0), nullptr);
  EXPECT_EQ(arr->GetAt(1), nullptr);
  EXPECT_EQ(arr->GetAt(2), nullptr);
  CNodeOb tree;
  root->MakeObTree(&tree);
  CNodeOb* data = tree.GetChildByPath("dlvdata\\完成図書データ");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->GetChildCnt(), 1);
}

// The writer over a tree: the binders it always writes, the flag prefix,
// elements missing from the tree.
TEST(LgcArchive, WriterObjectsFromTrees) {
  CNodeOb root;
  root.SetEleName("dlvdata");
  CNodeOb* info = root.AddChild("manage_info");
  info->AddChild("con_name", "工事");
  info->AddChild("check_flg", "2");
  {
    CDataManage dm;
    dm.ReadObTree(&root);
    ASSERT_TRUE(dm.m_pConstData);
    EXPECT_EQ(dm.m_pConstData->m_pBinders->GetSize(), 0);
    LgcBytes b;
    b.New("CDataManage");
    b.New("CConstData");
    b.Array(0);
    b.Str("＊工事");
    EXPECT_EQ(Write(&dm), b.bytes);
  }
  CNodeOb* data = root.AddChild("完成図書データ");
  CNodeOb* draw = data->AddChild("発注図面");
  CNodeOb* d = draw->AddChild("図面情報");
  d->AddChild("図面名", "平面図");
  info->DelChild(CString("check_flg"), 1);
  info->AddChild("check_flg", "x");
  CDataManage dm;
  dm.ReadObTree(&root);
  EXPECT_EQ(dm.m_pConstData->m_nCheckFlg, 0);
  CObArray* arr = dm.m_pConstData->m_pBinders;
  ASSERT_EQ(arr->GetSize(), 5);
  const char* classes[] = {"COrderDraw", "CMeetBook", "CWorkPlan", "CCompleteDraw", "COtherPaper"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(arr->GetAt(i)->GetRuntimeClass()->m_lpszClassName, classes[i]);
  auto* meet = static_cast<CLgcBinder*>(arr->GetAt(1));
  EXPECT_EQ(meet->m_pName, nullptr);
  EXPECT_EQ(meet->m_pItems, nullptr);
  auto* order = static_cast<COrderDraw*>(arr->GetAt(0));
  ASSERT_EQ(order->m_pItems->GetSize(), 2);
  auto* spec = static_cast<CSpecialMethod*>(order->m_pItems->GetAt(0));
  EXPECT_EQ(spec->m_pName, nullptr);
  auto* drawing = static_cast<CDrawFileInfo*>(order->m_pItems->GetAt(1));
  EXPECT_EQ(drawing->m_pItem->m_nRank, 2);
  EXPECT_EQ(drawing->m_aFields[0]->m_strText, "平面図");
  EXPECT_EQ(drawing->m_aFields[1]->m_strName, "図面ファイル名");
  EXPECT_TRUE(drawing->m_aFields[1]->m_strText.IsEmpty());
  EXPECT_EQ(drawing->m_aFields[1]->m_nRank, 0);
  EXPECT_EQ(drawing->m_pFilePath, nullptr);
}

TEST(LgcArchive, WriteFileRefusesNullPathAndUnwritableFolder) {
  CWriteLgcFile writer;
  EXPECT_EQ(writer.WriteFile(nullptr), 0);
  EXPECT_EQ(writer.WriteFile("/proc/no-such-folder/Lgc00001.lgc"), 0);
}

// The output settings become attributes of the drawing's file name element;
// the life cycle is the half-width letter of a full-width first character.
TEST(LgcArchive, OutputSettingsAsAttributes) {
  struct Case {
    const char* text;  // null: no life cycle element
    const char* life;  // null: no attribute
  } cases[] = {{"Ｄ", "D"}, {"Ｃ改", "C"}, {"Ｓ", "S"}, {"Ｍ", "M"}, {"D", nullptr},
               {"", nullptr}, {"Ｘ", nullptr}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    CNodeOb drawing;
    drawing.SetEleName("図面情報");
    CNodeOb* fileName = drawing.AddChild("図面ファイル名");
    COutDrawFile out;
    if (c.text) out.m_aFields[0] = new CElement(CString("ライフサイクル"), CString(c.text), 0);
    out.m_aFields[1] = new CElement(CString("整理番号"), CString("12"), 0);
    out.m_aFields[2] = new CElement(CString("図面種類"), CString(""), 0);
    out.MakeObTree(&drawing);
    CString value;
    EXPECT_EQ(fileName->GetAttValue("ライフサイクル", &value) != 0, c.life != nullptr) << (c.text ? c.text : "<none>");
    if (c.life) EXPECT_EQ(value, c.life);
    EXPECT_TRUE(fileName->GetAttValue("整理番号", &value));
    EXPECT_EQ(value, "12");
    EXPECT_FALSE(fileName->GetAttValue("図面種類", &value));
    EXPECT_FALSE(fileName->GetAttValue("改定履歴", &value));
    EXPECT_EQ(drawing.GetChildCnt(), 1);
  }
}
