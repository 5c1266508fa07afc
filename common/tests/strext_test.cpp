// Shift-JIS string functions.
#include "StrExt.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
std::string S(const CString& s) { return std::string((LPCTSTR)s); }
}

TEST(KnjCopy, NeverCutsADoubleByteCharacter) {
  const char* src = "ab漢";  // a, b, then one double-byte character
  char dst[16];
  memset(dst, 'x', sizeof dst);
  // The limit counts bytes without the terminator. Three bytes would hold a, b and half of the
  // third character, so copying stops at two; the returned pointer shows where the next piece
  // starts. With 4 the whole text fits, and the terminator takes a fifth byte of dst.
  const char* end = CStrExt::knjcpy(dst, src, 3);
  EXPECT_STREQ("ab", dst);
  EXPECT_EQ(src + 2, end);
  end = CStrExt::knjcpy(dst, src, 4);
  EXPECT_STREQ("ab漢", dst);
  EXPECT_EQ(src + 4, end);

  memset(dst, 'x', sizeof dst);
  CStrExt::knjncpy(dst, src, 3);
  // The fill byte is still there, so the caller has to end the string itself.
  EXPECT_EQ('x', dst[2]);  // no terminator written

  EXPECT_EQ(src, CStrExt::stdcpy(dst, src, 0));
  EXPECT_STREQ("", dst);
  CStrExt::stdcpy(dst, "abc", 2);
  EXPECT_STREQ("ab", dst);
}

TEST(SjisCharacters, StepAndAppend) {
  const char* p = "a漢";
  // IncChr moves the caller's pointer by one or two bytes and puts the lead byte high: 8A BF gives
  // 0x8ABF. At the terminator it returns 0 and stays put, so a loop can stop on 0.
  EXPECT_EQ('a', CStrExt::IncChr(p));
  EXPECT_EQ(0x8ABF, CStrExt::IncChr(p));
  EXPECT_EQ(0, CStrExt::IncChr(p));
  EXPECT_EQ('\0', *p);
  const char* null = nullptr;
  EXPECT_EQ(0, CStrExt::IncChr(null));

  CString s = "x";
  CStrExt::AddChr(s, 0x8ABF);
  CStrExt::AddChr(s, 0);
  CStrExt::AddChr(s, 'y');
  EXPECT_EQ("x漢y", S(s));
  EXPECT_EQ("漢", S(CStrExt::Asc2Str(0x8ABF)));

  EXPECT_EQ(0, CStrExt::IsIncludeHankaku(""));
  EXPECT_EQ(1, CStrExt::IsIncludeHankaku("漢a"));
  // Half-width katakana are single bytes and count as half-width, as ASCII does.
  EXPECT_EQ(1, CStrExt::IsIncludeHankaku("ｱ"));
  EXPECT_EQ(0, CStrExt::IsIncludeZenkaku("abcｱ"));
  EXPECT_EQ(1, CStrExt::IsIncludeZenkaku("ab漢"));
}

// result does not say whether the text changed: a case below expects 1 with the text untouched. It
// is 0 for the cases with ① and the bytes ED 40, both vendor extensions of code page 932.
struct ConvCase {
  const char* in;
  const char* out;
  int result;
};

TEST(ConvStdString, NormalisesUserText) {
  const ConvCase cases[] = {
    {"ＡＢＣ１２３", "ABC123", 1},
    {"ｶﾞｷﾞｸﾞ", "ガギグ", 1},
    {"ﾏﾞ", "マ゛", 1},
    {"ﾊﾟﾋﾟﾌﾞ", "パピブ", 1},
    {"ｳﾞ", "ヴ", 1},
    {"ｱｲｳ　", "アイウ", 1},
    {"①x", "①x", 0},
    {"\xED\x40", "\xED\x40", 0},
    {"￥￣！＃", "\\~!#", 1},
    {"”－‘", "”－‘", 1},  // double quote, hyphen and grave accent stay full-width
    {"ab \t\r\n", "ab", 1},
    {"ｰ｡", "ー。", 1},
  };
  for (const ConvCase& c : cases) {
    CString s = c.in;
    EXPECT_EQ(c.result, CStrExt::ConvStdString(s)) << c.in;
    EXPECT_EQ(std::string(c.out), S(s)) << c.in;
  }
}

TEST(WidthConversion, Tables) {
  struct Case {
    CString (*fn)(const char*);
    const char* in;
    const char* out;
  };
  const Case cases[] = {
    {CStrExt::StrMbcToMbbAlnum, "ＡＢ－１", "AB－1"},
    {CStrExt::StrMbcToMbbAlnum, "ｚ漢￥", "z漢￥"},
    {CStrExt::StrMbcToMbb, "ＡＢ－１　アイ。ー", "AB-1 ｱｲ｡ｰ"},
    {CStrExt::StrMbcToMbb, "ガパヴ漢", "ｶﾞﾊﾟｳﾞ漢"},
    {CStrExt::StrMbbToMbc, "a1 ~\\ｱﾞ漢", "ａ１　￣￥ア゛漢"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.out), S(c.fn(c.in))) << c.in;
}

TEST(Stristr, FindsIgnoringCase) {
  const char* text = "abcDEFdef";
  EXPECT_EQ(text + 3, stristr(text, "def"));
  // strstr would return the text itself for an empty needle; this one finds nothing.
  EXPECT_EQ(nullptr, stristr(text, ""));
  EXPECT_EQ(nullptr, stristr(text, "xyz"));
  EXPECT_EQ(text, stristr(text, "ABC"));
}

TEST(Csvtok, SplitsQuotedAndEmptyFields) {
  char row[] = "\"say \"\"hi\"\"\" ,plain,,last";
  std::vector<std::string> fields;
  // Used like strtok: the row first, then nullptr. The place is kept between calls, so finish one
  // row before starting another.
  for (char* f = csvtok(row); f; f = csvtok(nullptr)) fields.push_back(f);
  ASSERT_EQ(4u, fields.size());
  EXPECT_EQ("say \"hi\"", fields[0]);
  EXPECT_EQ("plain", fields[1]);
  EXPECT_EQ("", fields[2]);
  EXPECT_EQ("last", fields[3]);

  char trailing[] = " a,b,";
  // An empty field between two commas is returned, but nothing after the last comma gives no
  // field.
  EXPECT_STREQ("a", csvtok(trailing));
  EXPECT_STREQ("b", csvtok(nullptr));
  EXPECT_EQ(nullptr, csvtok(nullptr));

  char open[] = "\"no end,x";
  // Without a closing quote the rest of the row, comma included, is one field.
  EXPECT_STREQ("no end,x", csvtok(open));
  EXPECT_EQ(nullptr, csvtok(nullptr));
}
