#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "xml/pfxml.h"

namespace {

struct Recorder : pfxml::SaxContentHandler {
  std::string log;
  void StartElement(const std::string& local, const std::string&,
                    const std::vector<pfxml::SaxAttribute>& attrs) override {
    log += "<" + local;
    for (auto& a : attrs) log += " " + a.localName + "=" + a.value;
    log += ">";
  }
  void EndElement(const std::string& local, const std::string&) override { log += "</" + local + ">"; }
  void Characters(const char* t, size_t n) override { log += "[" + std::string(t, n) + "]"; }
};

std::string TempDir() {
  char tmpl[] = "/tmp/pfxml_XXXXXX";
  return std::string(mkdtemp(tmpl));
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// UTF-16LE bytes with a byte-order mark.
std::string Utf16File(const std::string& cp932) {
  std::u16string w = pfxml::Cp932ToUtf16(cp932);
  std::string out("\xFF\xFE", 2);
  for (char16_t c : w) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::string Utf8File(const std::string& cp932) {
  std::u16string w = pfxml::Cp932ToUtf16(cp932);
  std::string out;
  for (char16_t c : w) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Text with a 0x5C second byte (表, ソ), full-width and half-width katakana
// and a character the code page maps specially (～).
const std::string kText = "表ソ能ｱｲｳ～①ABC";

TEST(PfXmlSax, SameTextFromEveryEncoding) {
  std::string dir = TempDir();
  std::string body = "<写真><名 種=\"" + kText + "\">" + kText + "</名>\r\n  <空/></写真>";
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"sjis.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + body},
      {"utf8.xml", Utf8File("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body)},
      {"utf16.xml", Utf16File("<?xml version=\"1.0\"?>\r\n" + body)},
  };
  for (auto& c : cases) {
    WriteBytes(dir + "/" + c.name, c.bytes);
    Recorder r;
    pfxml::ParseError err;
    ASSERT_EQ(pfxml::kOk, pfxml::ParseSaxFile((dir + "/" + c.name).c_str(), r, &err)) << c.name << " " << err.message;
    EXPECT_EQ("<写真><名 種=" + kText + ">[" + kText + "]</名>[\n  ]<空></空></写真>", r.log) << c.name;
  }
}

TEST(PfXmlSax, LongShiftJisTextAcrossReadPieces) {
  // Double-byte characters at odd offsets over many read pieces.
  std::string text = "x";
  for (int i = 0; i < 60000; ++i) text += (i % 3) ? "表" : "ｱ";
  std::string dir = TempDir();
  WriteBytes(dir + "/long.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>" + text + "</a>");
  Recorder r;
  ASSERT_EQ(pfxml::kOk, pfxml::ParseSaxFile((dir + "/long.xml").c_str(), r));
  EXPECT_EQ("<a>[" + text + "]</a>", r.log);
}

TEST(PfXmlSax, MalformedReportsLineAndColumn) {
  std::string dir = TempDir();
  WriteBytes(dir + "/bad.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\n  <b>テキスト</c>\n</a>");
  Recorder r;
  pfxml::ParseError err;
  EXPECT_LT(pfxml::ParseSaxFile((dir + "/bad.xml").c_str(), r, &err), 0);
  EXPECT_EQ(3, err.line);
  EXPECT_GT(err.column, 0);

  // A lead byte followed by a byte that cannot end a double-byte character.
  WriteBytes(dir + "/enc.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\x82\x0A</a>");
  EXPECT_EQ(pfxml::kErrEncoding, pfxml::ParseSaxFile((dir + "/enc.xml").c_str(), r, &err));
  EXPECT_EQ(2, err.line);
  EXPECT_EQ(4, err.column);

  EXPECT_EQ(pfxml::kErrFileNotFound, pfxml::ParseSaxFile((dir + "/none.xml").c_str(), r, &err));
}

TEST(PfXmlSax, DtdOnlyFromLocalFile) {
  std::string dir = TempDir();
  // A local DTD supplies an entity; a network DTD is never fetched.
  WriteBytes(dir + "/LOCAL.DTD", "<!ENTITY co \"株式会社\">");
  WriteBytes(dir + "/local.xml",
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE a SYSTEM \"LOCAL.DTD\">\n<a>&co;</a>");
  Recorder r;
  pfxml::ParseError err;
  ASSERT_EQ(pfxml::kOk, pfxml::ParseSaxFile((dir + "/local.xml").c_str(), r, &err)) << err.message;
  EXPECT_EQ("<a>[株式会社]</a>", r.log);

  WriteBytes(dir + "/net.xml",
             "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"http://192.0.2.1/x.dtd\">\n<a>x</a>");
  Recorder r2;
  EXPECT_EQ(pfxml::kOk, pfxml::ParseSaxFile((dir + "/net.xml").c_str(), r2, &err)) << err.message;
  EXPECT_EQ("<a>[x]</a>", r2.log);

  // Entity expansion bombs are refused.
  std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e0 \"xxxxxxxxxx\">";
  for (int i = 1; i < 10; ++i)
    bomb += "<!ENTITY e" + std::to_string(i) + " \"" + std::string() +
            [&] { std::string s; for (int k = 0; k < 10; ++k) s += "&e" + std::to_string(i - 1) + ";"; return s; }() + "\">";
  bomb += "]><a>&e9;</a>";
  WriteBytes(dir + "/bomb.xml", bomb);
  Recorder r3;
  EXPECT_LT(pfxml::ParseSaxFile((dir + "/bomb.xml").c_str(), r3, &err), 0);
}

TEST(PfXmlDom, TreeKindsAndBlankText) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<p:a xmlns:p=\"u\">\n  <b>x &amp; y</b>\n  <!-- c -->\n  "
      "<![CDATA[<z>]]>\n</p:a>";
  pfxml::DomDocument doc;
  ASSERT_EQ(pfxml::kOk, doc.LoadBuffer(xml.data(), xml.size(), "", true));
  pfxml::DomNode root = doc.DocumentElement();
  EXPECT_EQ("p:a", root.Name());
  ASSERT_EQ(3u, root.ChildCount());
  EXPECT_EQ(pfxml::kDomElement, root.Child(0).Type());
  EXPECT_EQ("x & y", root.Child(0).Child(0).Value());
  EXPECT_EQ(pfxml::kDomComment, root.Child(1).Type());
  EXPECT_EQ(pfxml::kDomCData, root.Child(2).Type());

  pfxml::ParseError err;
  std::string bad = "<a><b></a>";
  EXPECT_LT(doc.LoadBuffer(bad.data(), bad.size(), "", true, &err), 0);
  EXPECT_EQ(1, err.line);
  EXPECT_FALSE(doc.DocumentElement());
}

TEST(PfXmlCodePage, RoundTripAllMappedCodes) {
  // Every double-byte code that maps to Unicode comes back as the same bytes,
  // except the duplicates the code page holds in two rows.
  int mismatches = 0, mapped = 0;
  for (int lead = 0x81; lead <= 0x9F; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      std::string s{static_cast<char>(lead), static_cast<char>(trail)};
      std::u16string w = pfxml::Cp932ToUtf16(s);
      if (w.size() != 1 || w[0] == u'\xFFFD') continue;
      ++mapped;
      if (pfxml::Utf16ToCp932(w) != s) ++mismatches;
    }
  EXPECT_GT(mapped, 4000);
  EXPECT_LT(mismatches, 30);
  EXPECT_EQ("?", pfxml::Utf16ToCp932(std::u16string(u"\U0001F600")));
}

}  // namespace
