// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "StrChk.h"

#include <gtest/gtest.h>

namespace {

TEST(Corrections, RuleTexts) {
  struct {
    const char* text;
    // Rule names joined by "|" are applied in one call: "ＡＢＣ１２３" needs both of its names to become
    // "ABC123". An empty rule leaves the text alone and gives 0.
    const char* rule;
    const char* expected;
    // Not a flag for changed text: "ヶ" under ZENTOHAN_KATA comes back as it was and still gives 1,
    // while "abc" under HANTOZEN_NUM gives 0.
    int result;
  } cases[] = {
      {"ＡＢＣ１２３", "ZENTOHAN_ALP|ZENTOHAN_NUM", "ABC123", 1},
      {"ｶﾞｷﾞ", "HANTOZEN_KATA", "ガギ", 1},
      {"ｳﾞ", "HANTOZEN_KATA", "ヴ", 1},
      {"ｱﾞ", "HANTOZEN_KATA", "ア゛", 1},
      {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟﾀﾟ", "HANTOZEN_KATA", "パピプペポタ゜", 1},
      {"｡｢｣､･ｰｧｯ", "HANTOZEN_KATA", "。「」、・ーァッ", 1},
      {"ガ", "ZENTOHAN_KATA", "ｶﾞ", 1},
      {"ヂチヴパァ", "ZENTOHAN_KATA", "ﾁﾞﾁｳﾞﾊﾟｧ", 1},
      {"ヶ", "ZENTOHAN_KATA", "ヶ", 1},  // no half-width letter of its own
      {"\x83\x7F", "ZENTOHAN_KATA", "\x83\x7F", 1},  // unassigned code inside the katakana row
      {"［１］", "ZENTOHAN_KIGOU|ZENTOHAN_NUM", "[1]", 1},
      {"！＠￥～－", "ZENTOHAN_KIGOU", "!@\\～－", 1},
      {"12", "HANTOZEN_NUM", "１２", 1},
      {"aZ", "HANTOZEN_ALP", "ａＺ", 1},
      {"abc", "HANTOZEN_NUM", "abc", 0},
      {"リ漢", "ZEN_KANJI", "リ", 1},
      {"ＡＢ１２ab", "HAN_ALPHA", "ＡＢ", 1},
      {"abc", "ZEN_KANJI", "abc", 1},  // a deletion reports 1 even when nothing went
      {"", "ZEN_KANJI", "", 0},
      {"abc", "", "abc", 0},
      {"ab表c", "HANALP_UPER", "AB表C", 1},
      {"アｲ1a", "HAN_HYPHEN", "ｲ1a", 1},  // deletes every full-width character
      {"ｱｲｳＡＢ１", "ZENTOHAN_NUM|ZENTOHAN_ALP|HANTOZEN_KATA|ZENTOHAN_KIGOU", "アイウAB1", 1},
      {"あア亜Ａ１、", "ZEN_HIRA|ZEN_KATA", "亜Ａ１、", 1},
      {"ａ　ｂ", "ZEN_ALPHA", "", 1},  // wider than the check class: small letters and the space go
      {"ｱ 1a-", "HAN_KATA|HAN_NUMBER", "a-", 1},
      {"a-b!", "HAN_KIGOU", "ab", 1},
      {"、α┌Ａ", "ZEN_KIGOU", "Ａ", 1},
      {"\x82", "ZENTOHAN_NUM", "\x82", 0},  // a lone lead byte survives
  };
  for (auto& c : cases) {
    // CorrectString edits its argument in place, so each row works on its own copy and the result
    // is read back from it.
    CString s = c.text;
    EXPECT_EQ(c.result, CStrChk::CorrectString(s, c.rule)) << c.text << " / " << c.rule;
    EXPECT_EQ(CString(c.expected), s) << c.text << " / " << c.rule;
  }
}

TEST(Corrections, SingleOperations) {
  // In Shift_JIS "ア" is 0x83 0x41 and "A" is 0x41, so a deletion going byte by byte would leave a
  // lone 0x83.
  CString s = "アA";
  EXPECT_EQ(1, CStrChk::DelHanAlpha(s));  // the katakana whose second byte is "A" stays whole
  EXPECT_EQ(CString("ア"), s);
  // Full-width punctuation goes together with the extension characters, but the full-width letter
  // stays.
  s = "①Ⅱ㎝，ａ（";
  EXPECT_EQ(1, CStrChk::DelNgSigh(s));
  EXPECT_EQ(CString("ａ"), s);
  s = "";
  EXPECT_EQ(0, CStrChk::ChgZenToHanNumber(s));
  s = "漢ab";
  EXPECT_EQ(1, CStrChk::DelZenkaku(s));
  EXPECT_EQ(CString("ab"), s);
  // Set again because the call before has already taken the kanji out.
  s = "漢ab";
  EXPECT_EQ(1, CStrChk::DelHankaku(s));
  EXPECT_EQ(CString("漢"), s);
}

TEST(Corrections, Lengths) {
  struct {
    const char* text;
    // Counted in bytes, and a cut never splits a character: "あいう" is 6 bytes, the limit of 5 falls
    // inside "う", so 4 bytes remain.
    unsigned max;
    const char* expected;
    int result;
  } cuts[] = {{"あいう", 5, "あい", 1}, {"abc", 3, "abc", 0}, {"aあ", 2, "a", 1},
              {"abc", 0, "", 1},        {"表ソ", 3, "表", 1}, {"", 0, "", 0}};
  for (auto& c : cuts) {
    CString s = c.text;
    EXPECT_EQ(c.result, CStrChk::CorrectStringLen(s, c.max)) << c.text;
    EXPECT_EQ(CString(c.expected), s) << c.text;
  }
  struct {
    const char* text;
    // A minimum, reached with leading zeros: "12" gains three. Longer numbers are not cut, and
    // empty text or text with a letter is not padded.
    unsigned width;
    const char* expected;
  } pads[] = {{"12", 5, "00012"}, {"123456", 5, "123456"}, {"1a", 5, "1a"}, {"", 5, ""}, {"12345", 5, "12345"}};
  for (auto& p : pads) {
    CString s = p.text;
    // The return is 0 even for the padded row, so only the text shows what was done.
    EXPECT_EQ(0, CStrChk::CorrectNumLen(s, p.width)) << p.text;
    EXPECT_EQ(CString(p.expected), s) << p.text;
  }
}

TEST(StringCheckExport, ByTypeCode) {
  struct {
    const char* text;
    int type;
    // A limit in bytes. Here -1 does not mean unlimited, as it does for ChkDeliveryText: even "1"
    // fails.
    int max;
    // With 1 the text is corrected before it is judged, conversion before cutting: "ＡＢＣＤＥ" with a
    // limit of 4 gives "ABCD", where cutting first would leave only "AB".
    int correct;
    int result;
    const char* after;
  } cases[] = {
      {"12345", 4, 5, 0, 1, "12345"},
      {"123456", 4, 5, 0, 0, "123456"},
      {"１２", 4, 5, 0, 0, "１２"},
      {"１２", 4, 5, 1, 1, "12"},
      {"12-34", 5, 10, 0, 1, "12-34"},
      {"12 34", 5, 10, 0, 1, "12 34"},
      {"AB12", 3, 10, 0, 1, "AB12"},
      {"ab12", 3, 10, 0, 0, "ab12"},
      {"ａｂ", 3, 10, 1, 1, "ab"},
      {"ｱｲｳ", 0, 10, 0, 0, "ｱｲｳ"},
      {"ｱｲｳ", 0, 10, 1, 1, "アイウ"},
      {"漢字ａ", 0, 10, 1, 1, "漢字a"},
      {"ABC", 1, 10, 0, 0, "ABC"},
      {"ABC", 1, 10, 1, 0, "ABC"},
      {"ＡＢＣＤＥ", 2, 4, 1, 1, "ABCD"},
      {"", 4, 5, 0, 0, ""},
      {"", 4, 5, 1, 0, ""},
      {"あア", 6, 10, 0, 1, "あア"},  // another code is its own flag set
      {"漢", 6, 10, 0, 0, "漢"},
      {"1", 4, -1, 0, 0, "1"},
      {"123", 4, -1, 1, 0, "123"},
  };
  for (auto& c : cases) {
    CString s = c.text;
    EXPECT_EQ(c.result, ChkStringData(&s, c.type, c.max, c.correct)) << c.text << " type " << c.type;
    // For rows with correct 0 this proves that a mere check leaves the text untouched.
    EXPECT_EQ(CString(c.after), s) << c.text << " type " << c.type;
  }
}

}  // namespace
