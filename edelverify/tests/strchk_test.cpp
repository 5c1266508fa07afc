// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "StrChk.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterChecks, RuleTexts) {
  struct {
    const char* text;
    const char* rule;
    int expected;
  } cases[] = {
      {"ABC", "HAN_ALPHA", 1},
      {"AB C", "HAN_ALPHA", 1},  // the letter classes take the space
      {"abc", "HAN_ALPHA", 1},
      {"A-1", "HAN_ALPHA|HAN_NUMBER", 0},
      {"A-1", "HAN_ALPHA|HAN_NUMBER|HAN_HYPHEN", 1},
      {"Ａ", "ZEN_ALPHA", 1},
      {"ａ", "ZEN_ALPHA", 0},  // small full-width letters are in no class
      {"　", "ZEN_KANJI", 1},
      {"，", "ZEN_KIGOU", 0},
      {"、", "ZEN_KIGOU", 1},
      {"α", "ZEN_KIGOU", 1},
      {"〒→※", "ZEN_KIGOU", 1},
      {"＜＞－～", "ZEN_KIGOU", 1},
      {"（", "ZEN_KIGOU", 0},
      {" ", "HAN_KIGOU", 1},
      {" ", "HAN_HYPHEN", 0},
      {"\x7F", "HAN_KIGOU", 1},
      {"", "HAN_ALPHA", 0},
      {"abc", "", 0},
      {"abc", "FOO|BAR", 0},
      {"abc", "||", 0},
      {"abc", " HAN_ALPHA", 0},  // pieces are not trimmed
      {"abc", "||HAN_ALPHA||", 1},
      {"漢字かなカナ", "ZEN_KANJI|ZEN_HIRA|ZEN_KATA", 1},
      {"漢字かなカナ", "ZEN_KANJI|ZEN_HIRA", 0},
      {"ｱｲｳ ﾞ", "HAN_KATA", 1},
      {"ｱA", "HAN_KATA", 0},
      {"０９", "ZEN_NUMBER", 1},
      {"ー", "ZEN_KATA", 0},   // the long-vowel mark is a symbol
      {"ー", "ZEN_KIGOU", 1},
      {"ヴヶ", "ZEN_KATA", 1},
      {"ぁゑ", "ZEN_HIRA", 1},
      {"亜腕", "ZEN_KANJI", 1},  // first and last codes of the kanji rows
      {"①", "ZEN_KIGOU", 0},     // the special-character row is no class
      {"表", "ZEN_KANJI", 1},    // second byte 0x5C
      {"\x88", "ZEN_KANJI", 0},  // a lone lead byte at the end
      {"1 2", "HAN_NUMBER", 1},
      {"Ab1", "ZENTOHAN_NUM", 0},  // small letters only
      {"ab", "ZENTOHAN_NUM", 1},
      {"AB", "ZENTOHAN_ALP", 0},
      // STRING: any printable character of the delivery set.
      {"普通の題名 No.1（左）ー～", "STRING", 1},
      {"護岸①", "STRING", 0},
      {"髙橋", "STRING", 0},
      {"ｸｲ", "STRING", 0},
      {"a\tb", "STRING", 0},
      {"a\nb", "STRING", 0},
      {"\x88", "STRING", 0},
  };
  for (auto& c : cases) EXPECT_EQ(c.expected, CStrChk::ChkString(c.text, c.rule)) << c.text << " / " << c.rule;
}

TEST(CharacterChecks, FixedClasses) {
  using Fn = int (*)(CString);
  struct {
    Fn fn;
    const char* name;
    const char* text;
    int expected;
  } cases[] = {
      {CStrChk::ChkZenkaku, "Zenkaku", "全角ＡＢ", 1},
      {CStrChk::ChkZenkaku, "Zenkaku", "全a", 0},
      {CStrChk::ChkZenkaku, "Zenkaku", "", 1},
      {CStrChk::ChkHankakuAllNumber, "AllNumber", "0123", 1},
      {CStrChk::ChkHankakuAllNumber, "AllNumber", "1 2", 0},
      {CStrChk::ChkHankakuAllNumber, "AllNumber", "１", 0},
      {CStrChk::ChkHankakuAllNumber, "AllNumber", "", 1},
      {CStrChk::ChkHankakuAlphaNum, "AlphaNum", "aZ09", 1},
      {CStrChk::ChkHankakuAlphaNum, "AlphaNum", "a-1", 0},
      {CStrChk::ChkHankakuAllAlpha, "AllAlpha", "abcXYZ", 1},
      {CStrChk::ChkHankakuAllAlpha, "AllAlpha", "ab1", 0},
      {CStrChk::ChkHankakuAllAlpha, "AllAlpha", "ｱ", 0},
      {CStrChk::ChkHankakuAllAlpha, "AllAlpha", "Ａ", 0},
      {CStrChk::ChkZenkakuAllNumber, "ZenNumber", "０９", 1},
      {CStrChk::ChkZenkakuAllNumber, "ZenNumber", "０9", 0},
      {CStrChk::ChkZenkakuAllAlpha, "ZenAlpha", "ＡｚーＢ", 1},
      {CStrChk::ChkZenkakuAllAlpha, "ZenAlpha", "Ａ１", 0},
  };
  for (auto& c : cases) EXPECT_EQ(c.expected, c.fn(c.text)) << c.name << " " << c.text;
}

TEST(CharacterChecks, ForbiddenCharacters) {
  EXPECT_EQ(0, CStrChk::ChkZenkakuNoString("東京都", "都道府県"));
  EXPECT_EQ(1, CStrChk::ChkZenkakuNoString("東京a", "a府"));  // single bytes are not looked at
  EXPECT_EQ(1, CStrChk::ChkZenkakuNoString("", "都"));
  EXPECT_EQ(0, CStrChk::ChkHankakuNoString("a/b", "/"));
  // The "\" inside 表 in the forbidden text is no single-byte character.
  EXPECT_EQ(1, CStrChk::ChkHankakuNoString("a\\b", "表"));
  EXPECT_EQ(1, CStrChk::ChkHankakuNoString("表", "\\"));
}

TEST(CharacterChecks, ColoursAndDates) {
  struct {
    const char* text;
    unsigned expected;
  } colours[] = {{"RGB(255,128,0)", 0x80FF},  {"(0,0,255)", 0xFF0000}, {"RGB(300,0,0)", 0x2C},
                 {"", 0},                    {"255", 0xFF0000},       {"1,2", 0x020001}};
  for (auto& c : colours) EXPECT_EQ(c.expected, CStrChk::StrRGBToNum(c.text)) << c.text;

  SYSTEMTIME st = {};
  st.wYear = 1999;
  CStrChk::StrToDate(&st, "2006-2-7");
  EXPECT_EQ(1999, st.wYear);
  st.wHour = 5;
  CStrChk::StrToDate(&st, "2006/02/07");
  EXPECT_EQ(2006, st.wYear);
  EXPECT_EQ(2, st.wMonth);
  EXPECT_EQ(7, st.wDay);
  EXPECT_EQ(0, st.wHour);
  CString s;
  CStrChk::DateToStr(st, &s);
  EXPECT_EQ(CString("2006-02-07"), s);
  st.wYear = 806;
  CStrChk::DateToStr(st, &s);
  EXPECT_EQ(CString(" 806-02-07"), s);
  CStrChk::DateToStr(st, nullptr);
}

}  // namespace
