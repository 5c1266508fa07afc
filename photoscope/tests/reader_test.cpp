// The SAX reader's calls of the element callback: which elements reach it,
// with which text and ancestor flags, and that no state survives a parse.
#include <gtest/gtest.h>

#include "DeliveryData.h"
#include "DeliveryFixture.h"
#include "XmlSaxReader.h"

namespace {

struct Call {
  std::string element, text, ancestors, flags;
};
std::vector<Call> g_calls;

void Record(const std::vector<CString>& anc, const CString& element, const CString& text,
            const std::vector<int>& flags) {
  Call c{(LPCTSTR)element, (LPCTSTR)text, "", ""};
  for (const CString& a : anc) c.ancestors += std::string(a) + "/";
  for (int f : flags) c.flags += char('0' + f);
  g_calls.push_back(c);
}

std::vector<Call> Parse(const std::string& xml, bool* ok = nullptr) {
  std::string path = fixture::NewFolder("reader") + "/T.XML";
  fixture::WriteText(path, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + xml);
  g_calls.clear();
  CXmlSaxReader& r = SaxReader();
  r.m_handler.Reset();
  r.SetPath(path.c_str());
  r.SetCallback(Record);
  int result = r.Parse();
  if (ok) *ok = result == 1;
  return g_calls;
}

}  // namespace

TEST(SaxReader, CallsForLeavesAndForTextAfterTheLastChild) {
  auto calls = Parse("<r><a>x<b>y</b>z</a><c/><d>  lead inner  </d><e><f>1</f><g>2</g></e></r>");
  ASSERT_EQ(calls.size(), 6u);
  // Text before a child goes with the child; text after it with the parent.
  EXPECT_EQ(calls[0].element, "b");
  EXPECT_EQ(calls[0].text, "xy");
  EXPECT_EQ(calls[1].element, "a");
  EXPECT_EQ(calls[1].text, "z");
  // An empty element reaches the callback too.
  EXPECT_EQ(calls[2].element, "c");
  EXPECT_EQ(calls[2].text, "");
  // Leading blanks go, inner and trailing blanks stay.
  EXPECT_EQ(calls[3].text, "lead inner  ");
  // The first child of e is on e's first-child chain, the second is not.
  EXPECT_EQ(calls[4].ancestors, "r/e/");
  EXPECT_EQ(calls[4].flags, "01");
  EXPECT_EQ(calls[5].flags, "00");
}

TEST(SaxReader, LongRunsAreTakenWhole) {
  std::string text(5000, 'x');
  text += "末尾";
  auto calls = Parse("<r><a>" + text + "</a></r>");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, text);
}

TEST(SaxReader, NothingOfABrokenParseReachesTheNext) {
  bool ok = true;
  Parse("<r><s><t>open", &ok);
  EXPECT_FALSE(ok);
  auto calls = Parse("<r><x>1</x></r>", &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].ancestors, "r/");
  EXPECT_EQ(calls[0].flags, "1");
}

TEST(SaxReader, EntityExpansionHasALimit) {
  std::string bomb = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  std::string prev = "a";
  for (int i = 0; i < 9; ++i) {
    std::string name = "e" + std::to_string(i);
    bomb += "<!ENTITY " + name + " \"";
    for (int k = 0; k < 10; ++k) bomb += "&" + prev + ";";
    bomb += "\">";
    prev = name;
  }
  bomb += "]><r><x>&" + prev + ";</x></r>";
  bool ok = true;
  auto calls = Parse(bomb, &ok);
  EXPECT_FALSE(ok);
  for (const Call& c : calls) EXPECT_LT(c.text.size(), 10000000u);
}
