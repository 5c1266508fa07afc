// The text search: full- and half-width forms compare equal.
#include <gtest/gtest.h>

#include <string>

#include "FindText.h"
#include "PageList.h"

namespace {

TEST(FindText, HalfWidthForms) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ａｂｃＡＢＣ１２３", "abcABC123"},
      {"　！＃＄（）＝～", " !#$()=~"},
      {"”’‘￥", "\"'`\\"},
      {"ガがパぱ", "ｶﾞｶﾞﾊﾟﾊﾟ"},
      {"ヴ", "ｳﾞ"},
      {"。「」、・ー", "｡｢｣､･ｰ"},
      {"ヮゎヰゐヱゑ", "ヮゎヰゐヱゑ"},  // small wa, wi and we stay
      {"橋梁工事 abc", "橋梁工事 abc"},
      {"表ソ", "表ｿ"},  // second bytes 0x5C of 表 and ソ's own code
  };
  for (const Case& c : cases) {
    CString got = ToHalfWidth(c.in);
    EXPECT_EQ(std::string(got), c.out) << c.in;
    EXPECT_LE(got.GetLength(), (int)strlen(c.in));
  }
}

TEST(FindText, SearchesTheTextsOfAPageRange) {
  CPageListObject pages;
  const char* texts[] = {"ａｂｃＡＢＣ", "ガード", "がけ", "表示", "  ", "abc"};
  for (const char* t : texts) {
    pages.AppendPage(1, 1);
    CCaptionObject* o = new CCaptionObject(0);
    o->m_text = t;
    pages.GetCard(pages.GetCount() - 1, 0)->AddObject(o);
  }
  struct Case {
    const char* search;
    BOOL exact;
    int first, last;
    std::string pages;  // pages hit
  } cases[] = {
      {"ABC", FALSE, 1, 6, "1"},
      {"abc", FALSE, 1, 6, "16"},
      {"abc", TRUE, 1, 6, "6"},
      {"ｶﾞ", FALSE, 1, 6, "23"},
      {"ガ", FALSE, 1, 6, "23"},
      {"ｶﾞｰﾄﾞ", TRUE, 1, 6, "2"},
      {"\\", FALSE, 1, 6, ""},  // the second byte of 表 is no backslash
      {"  ", TRUE, 1, 6, "5"},   // blanks are a search text too
      {"ｶﾞ", FALSE, 3, 9, "3"},
  };
  for (const Case& c : cases) {
    std::string got;
    for (const FindHit& h : FindTexts(pages, c.search, c.exact, c.first, c.last)) got += std::to_string(h.page);
    EXPECT_EQ(got, c.pages) << c.search << (c.exact ? " exact" : "");
  }
  EXPECT_EQ(std::string(FindTexts(pages, "ｶﾞｰﾄﾞ", TRUE, 1, 6)[0].text), "ガード");
}

}  // namespace
