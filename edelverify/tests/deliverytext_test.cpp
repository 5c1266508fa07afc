// Texts that go into a delivery: the characters a Shift_JIS reader takes
// and the standards allow, the kind and length of each field as a standard
// gives them, the findings over a data kind's records; and, against xmllint,
// that every character the check lets through is readable.
#include "DeliveryText.h"
#include "NoInpChk.h"
#include "NodeOb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <win/codepage.h>

namespace fs = std::filesystem;

namespace {

std::string U8(const CString& s) { return win::ToUtf8(static_cast<LPCTSTR>(s)); }

const char* SetupDir() {
  const char* d = std::getenv("EDELVERIFY_SETUP_DIR");
  return d && *d ? d : nullptr;
}

std::string Repeat(const char* piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The table every caller's check goes by: the characters outside the set
// are named, a text too long is caught, a plain title passes.
TEST(DeliveryText, CharactersOutsideTheSetAndLengths) {
  struct {
    std::string text;
    int kind;
    int max;
    int fault;              // 0 fits, 1 character, 2 length
    const char* character;  // UTF-8, for kind 1
    unsigned code;
  } cases[] = {
      {"床掘状況 No.1（左岸）ー～", DELIVERY_TEXT, 254, 0, "", 0},
      {"護岸工①", DELIVERY_TEXT, 254, 1, u8"①", 0x8740},
      {"髙橋建設", DELIVERY_TEXT, 254, 1, u8"髙", 0xFBFC},
      {"﨑", DELIVERY_TEXT, -1, 1, u8"﨑", 0xFAB1},
      {"ﾀｲﾄﾙ", DELIVERY_TEXT, 254, 1, u8"ﾀ", 0xC0},
      {"Ⅲ期", DELIVERY_TEXT, -1, 1, u8"Ⅲ", 0x8756},
      {"a\x7f", DELIVERY_TEXT, -1, 1, "", 0x7F},
      {"a\tb", DELIVERY_TEXT, -1, 1, "", '\t'},
      {"a\r\nb", DELIVERY_TEXT, -1, 0, "", 0},
      {Repeat("あ", 127), DELIVERY_TEXT, 254, 0, "", 0},
      {Repeat("あ", 127) + "a", DELIVERY_TEXT, 254, 2, "", 0},
      {"全角のみ", DELIVERY_ZENKAKU, -1, 0, "", 0},
      {"全角A", DELIVERY_ZENKAKU, -1, 1, "A", 'A'},
      {"2024-05-01", DELIVERY_NUMBER_HYPHEN, 10, 0, "", 0},
      {"2024/05/01", DELIVERY_NUMBER_HYPHEN, 10, 1, "/", '/'},
      {"１２", DELIVERY_NUMBER, 5, 1, u8"１", 0x8250},
      {"AB12", DELIVERY_HAN_UPPER_NUMBER, -1, 0, "", 0},
      {"ab12", DELIVERY_HAN_UPPER_NUMBER, -1, 1, "a", 'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(win::ToUtf8(c.text));
    DELIVERYTEXT_FAULT f;
    EXPECT_EQ(c.fault == 0 ? 1 : 0, ChkDeliveryText(c.text.c_str(), c.kind, c.max, &f));
    EXPECT_EQ(c.fault, f.nKind);
    if (c.fault == 1) {
      EXPECT_EQ(c.code, f.nCode);
      if (*c.character) {
        EXPECT_EQ(c.character, win::ToUtf8(f.szChar));
      }
      EXPECT_EQ(c.text.find(f.szChar), static_cast<size_t>(f.nOffset));
      std::string words = U8(DeliveryFaultText(f));
      EXPECT_NE(std::string::npos, words.find(u8"ﾃﾞｰﾀの型が間違っています")) << words;
      if (*c.character) {
        EXPECT_NE(std::string::npos, words.find(std::string(u8"「") + c.character + u8"」")) << words;
      }
    }
    if (c.fault == 2) {
      EXPECT_EQ(static_cast<int>(c.text.size()), f.nLength);
      EXPECT_EQ(c.max, f.nMax);
      EXPECT_NE(std::string::npos, U8(DeliveryFaultText(f)).find(u8"ﾃﾞｰﾀｻｲｽﾞを超えています"));
    }
  }
  // Given the text, every character that may not stand in it is named
  // once, so one round of corrections is enough.
  const std::string text = "①号髙橋ｸ①";
  DELIVERYTEXT_FAULT f;
  ASSERT_EQ(0, ChkDeliveryText(text.c_str(), DELIVERY_TEXT, -1, &f));
  EXPECT_EQ(u8"ﾃﾞｰﾀの型が間違っています（使えない文字「①」 87 40、「髙」 FB FC、「ｸ」 B8）",
            U8(DeliveryFaultText(f, text.c_str(), DELIVERY_TEXT)));
}

// The standard's own field definitions give kind and length; a field of
// the document module is found in its control definitions; the standard is
// named by its code or its definition file.
TEST(DeliveryText, FieldsOfAStandard) {
  if (!SetupDir()) GTEST_SKIP() << "EDELVERIFY_SETUP_DIR is not set";
  struct {
    const char* standard;
    const char* field;
    int found, kind, max;
  } cases[] = {
      {"LANDOR", "写真タイトル", 1, DELIVERY_TEXT, 254},
      {"landor.xml", "工事名称", 1, DELIVERY_TEXT, 254},
      {"LANDOR", "発注年度", 1, DELIVERY_NUMBER, 4},
      {"LANDOR", "工期開始日", 1, DELIVERY_NUMBER_HYPHEN, 10},  // as delivered, YYYY-MM-DD
      {"LANDOR", "図面名", 1, DELIVERY_TEXT, 40},
      {"MEKAN16", "写真タイトル", 1, DELIVERY_TEXT, 254},
      {"LANDOR", "どこにもない項目", 0, DELIVERY_TEXT, -1},
      {"NOSUCH", "写真タイトル", 0, DELIVERY_TEXT, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.standard) + " " + win::ToUtf8(c.field));
    int kind = -7, max = -7;
    EXPECT_EQ(c.found, GetDeliveryFieldRule(SetupDir(), c.standard, c.field, &kind, &max));
    EXPECT_EQ(c.kind, kind);
    EXPECT_EQ(c.max, max);
  }
  DELIVERYTEXT_FAULT f;
  EXPECT_EQ(0, ChkStandardText(SetupDir(), "LANDOR", "写真タイトル", "床掘①", &f));
  EXPECT_EQ(0x8740u, f.nCode);
  EXPECT_EQ(0, ChkStandardText(SetupDir(), "LANDOR", "写真タイトル", Repeat("a", 255).c_str(), &f));
  EXPECT_EQ(2, f.nKind);
  EXPECT_EQ(1, ChkStandardText(SetupDir(), "LANDOR", "写真タイトル", "床掘状況", &f));
}

// Over a data kind's records: each offending element is one finding that
// names its record (by the check definition's name item) and the element;
// the control definitions' lengths apply; the stored file path is not
// delivered and not looked at.
TEST(DeliveryText, FindingsNameTheRecordAndTheItem) {
  CNodeOb kind("meet", nullptr);
  CNodeOb* r1 = kind.AddChild("打合せ簿情報");
  r1->AddChild("打合せ簿名称", "第①回打合せ");
  r1->AddChild("作成者", "髙橋");
  r1->AddChild("file_path", "①.doc");
  CNodeOb* r2 = kind.AddChild("打合せ簿情報");
  r2->AddChild("打合せ簿名称", "工程打合せ");
  CNodeOb* sub = r2->AddChild("その他");
  sub->AddChild("受注者説明文", Repeat("説", 30).c_str());
  CNodeOb* r3 = kind.AddChild("打合せ簿情報");
  r3->AddChild("打合せ簿名称", "材料承認");

  CNodeOb def("meet", nullptr);
  def.AddAtt("chk_node", "打合せ簿情報");
  def.AddChild("打合せ簿情報")->AddAtt("dataname", "打合せ簿名称");
  CNodeOb ctrl("data", nullptr);
  CNodeOb* c = ctrl.AddChild("control");
  c->AddAtt("data_path", "打合せ簿情報\\その他\\受注者説明文");
  c->AddChild("input_limit")->AddAtt("size", "40");

  CNoInpList list;
  EXPECT_EQ(3, ChkDeliveryTexts(&kind, &def, &ctrl, &list));
  ASSERT_EQ(3, list.GetSize());
  struct {
    const char* record;
    const char* words;
  } expected[] = {
      {u8"第①回打合せ", u8"「打合せ簿名称」：ﾃﾞｰﾀの型が間違っています（使えない文字「①」"},
      {u8"第①回打合せ", u8"「作成者」：ﾃﾞｰﾀの型が間違っています（使えない文字「髙」"},
      {u8"工程打合せ", u8"「受注者説明文」：ﾃﾞｰﾀｻｲｽﾞを超えています（60 バイト、最大 40 バイト）"},
  };
  for (int i = 0; i < 3; ++i) {
    NOINPCHK_DATA* p = list.GetObjectA(i);
    EXPECT_EQ(expected[i].record, win::ToUtf8(p->szDataName));
    EXPECT_EQ(0u, std::string(win::ToUtf8(p->szMessage)).find(expected[i].words)) << win::ToUtf8(p->szMessage);
    EXPECT_EQ(&kind, p->pDataNode);
  }
  EXPECT_EQ(sub->GetChild("受注者説明文"), list.GetObjectA(2)->pNode[0]);
  EXPECT_EQ(sub, list.GetObjectA(2)->pNode[1]);

  // Chosen records, in the order given (a null one passed over): the same
  // findings, the control lengths applying to every record after the
  // first, named below each record's own parent.
  CNoInpList chosen;
  CNodeOb* records[] = {r3, r2, nullptr, r1};
  EXPECT_EQ(3, ChkDeliveryRecords(nullptr, records, 4, &def, &ctrl, &chosen));
  ASSERT_EQ(3, chosen.GetSize());
  const int order[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    NOINPCHK_DATA* p = chosen.GetObjectA(i);
    EXPECT_EQ(expected[order[i]].record, win::ToUtf8(p->szDataName));
    EXPECT_EQ(std::string(win::ToUtf8(list.GetObjectA(order[i])->szMessage)), win::ToUtf8(p->szMessage));
    EXPECT_EQ(&kind, p->pDataNode);
  }
}

// Every character the check lets through, written as a Shift_JIS XML file,
// is read by xmllint, and they are the 6,879 of JIS X 0208; the extensions
// it refuses (the 0x87 row, the extension kanji, the user-defined area)
// each make xmllint fail. Half-width katakana, which xmllint reads, are
// refused because the standards leave them out (the table above).
TEST(DeliveryText, WhatPassesIsReadByXmllint) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  fs::path dir = fs::temp_directory_path() / ("deliverytext_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& body) {
    std::ofstream out(dir / name, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<t>" << body << "</t>\r\n";
    return "xmllint --noout '" + (dir / name).string() + "' >/dev/null 2>&1";
  };
  std::string all;
  int passed = 0;
  for (unsigned c = 0x20; c <= 0x7E; ++c) {
    if (c == '<' || c == '&') continue;
    ASSERT_EQ(1, IsDeliveryChar(c));
    all += static_cast<char>(c);
  }
  for (unsigned code = 0x8140; code <= 0xFCFC; ++code) {
    char pair[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), 0};
    if (!ChkDeliveryText(pair, DELIVERY_TEXT, -1, nullptr)) continue;
    all += pair;
    ++passed;
  }
  // JIS X 0208 holds 6,879 characters.
  EXPECT_EQ(6879, passed);
  EXPECT_EQ(0, std::system(write("all.xml", all).c_str()));
  for (const char* refused : {"①", "髙", "﨑", "Ⅲ", "\xF0\x40"}) {
    SCOPED_TRACE(win::ToUtf8(refused));
    EXPECT_EQ(0, ChkDeliveryText(refused, DELIVERY_TEXT, -1, nullptr));
    EXPECT_NE(0, std::system(write("one.xml", refused).c_str()));
  }
  fs::remove_all(dir);
}

}  // namespace
