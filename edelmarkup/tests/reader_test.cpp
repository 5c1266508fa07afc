// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "ReadXml.h"
#include "WriteXml.h"
#include "test_util.h"
#include "xml/pfxml.h"

using testutil::Dump;
using testutil::ReadBytes;
using testutil::WriteBytes;

namespace {

std::string ToUtf8(const std::string& cp932) {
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

std::string ToUtf16(const std::string& cp932) {
  std::string out("\xFF\xFE", 2);
  for (char16_t c : pfxml::Cp932ToUtf16(cp932)) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Texts with second bytes that look like "\" and "|", full-width and
// half-width letters, katakana, symbols and entities.
const std::string kBody =
    "<写真情報 DTD_version=\"02\">\r\n"
    "\t<写真ファイル名>P0000001.JPG</写真ファイル名>\r\n"
    "\t<写真タイトル>表示ソフト能力｜ﾃｽﾄＡＢＣ１２３ー～①</写真タイトル>\r\n"
    "\t<撮影箇所 種別=\"A&amp;B&quot;C\">既設構造物 &lt;No.1&gt;</撮影箇所>\r\n"
    "\t<空/>\r\n"
    "</写真情報>\r\n";

TEST(XmlReaders, RoundTripKeepsTextsInEveryEncoding) {
  std::string dir = testutil::TempDir();
  const std::string sjis = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n" + kBody;
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"sjis.xml", sjis},
      {"utf8.xml", ToUtf8("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + kBody)},
      {"utf16.xml", ToUtf16("<?xml version=\"1.0\"?>\r\n" + kBody)},
  };
  for (auto& c : cases) {
    std::string in = dir + "/" + c.name;
    WriteBytes(in, c.bytes);
    CReadXml reader(1);
    ASSERT_EQ(1, reader.ReadFileSax(in.c_str())) << c.name;
    std::string out = dir + "/out_" + c.name;
    CWriteXml writer(reader.GetObTree(), "");
    ASSERT_EQ(1, writer.WriteFile(out.c_str(), 0));
    // Written back as Shift_JIS, every text and attribute byte is the same.
    EXPECT_EQ(sjis, ReadBytes(out)) << c.name;

    CReadXml dom(1);
    ASSERT_EQ(1, dom.ReadFileDom(in.c_str())) << c.name;
    EXPECT_EQ(
        "写真情報(写真ファイル名('P0000001.JPG'),写真タイトル('表示ソフト能力｜ﾃｽﾄＡＢＣ１２３ー～①'),"
        "撮影箇所('既設構造物 <No.1>'),空)",
        Dump(dom.GetObTree()))
        << c.name;
  }
}

TEST(XmlReaders, SaxAndDomRoadsDiffer) {
  std::string dir = testutil::TempDir();
  std::string path = dir + "/m.xml";
  WriteBytes(path,
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
             "<p:r xmlns:p=\"urn:x\" a=\"1\">\n"
             "  <e>before<c/>after</e>\n"
             "  <!-- note -->\n"
             "  <d><![CDATA[<raw>]]></d>\n"
             "</p:r>\n");
  CReadXml sax(1);
  ASSERT_EQ(1, sax.ReadFileSax(path.c_str()));
  // The text before a child element goes to the child (one accumulator).
  EXPECT_EQ("r[a=\"1\"](e(c('before'),'after'),d('<raw>'))", Dump(sax.GetObTree()));

  CReadXml dom(1);
  ASSERT_EQ(1, dom.ReadFileDom(path.c_str()));
  EXPECT_EQ("p:r(e('before',c,'after'),,d())", Dump(dom.GetObTree()));
}

TEST(XmlReaders, TreeOwnership) {
  std::string dir = testutil::TempDir();
  std::string path = dir + "/o.xml";
  WriteBytes(path, "<a><b>x</b></a>");
  CNodeOb* kept = nullptr;
  {
    CReadXml reader(0);
    ASSERT_EQ(1, reader.ReadFileSax(path.c_str()));
    kept = reader.GetObTree();
  }
  EXPECT_EQ("a(b('x'))", Dump(kept));
  delete kept;

  // A copy of an owning reader shares the tree; it is deleted once.
  CReadXml owner(1);
  ASSERT_EQ(1, owner.ReadFileSax(path.c_str()));
  {
    CReadXml copy(owner);
    CReadXml assigned(1);
    ASSERT_EQ(1, assigned.ReadFileSax(path.c_str()));
    assigned = owner;
    EXPECT_EQ(owner.GetObTree(), copy.GetObTree());
    EXPECT_EQ(owner.GetObTree(), assigned.GetObTree());
  }
  EXPECT_EQ("a(b('x'))", Dump(owner.GetObTree()));
}

TEST(XmlReaders, FailuresLeaveTheTree) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  std::string good = dir + "/good.xml", bad = dir + "/bad.xml";
  WriteBytes(good, "<a>1</a>");
  WriteBytes(bad, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<a>\r\n<b>壊れ</a>\r\n");
  CReadXml reader(1);
  ASSERT_EQ(1, reader.ReadFileSax(good.c_str()));
  CNodeOb* before = reader.GetObTree();

  EXPECT_EQ(0, reader.ReadFileSax((dir + "/missing.xml").c_str()));
  EXPECT_TRUE(capture.Shown().empty());

  EXPECT_EQ(0, reader.ReadFileSax(bad.c_str()));
  EXPECT_EQ(before, reader.GetObTree());
  EXPECT_EQ(3, reader.GetErrorLine());
  EXPECT_GT(reader.GetErrorColumn(), 0);
  ASSERT_EQ(1u, capture.Shown().size());
  EXPECT_EQ("XMLファイルの読込みに失敗しました。XMLファイルの内容を確認してください。\n(" + bad + ")",
            capture.Shown()[0]);

  // The reader object itself offers no partial tree after a failed parse.
  CXmlSax sax;
  EXPECT_EQ(0, sax.LoadFile(bad.c_str()));
  EXPECT_EQ(nullptr, sax.GetEleOb());
  ASSERT_EQ(2u, capture.Shown().size());

  EXPECT_EQ(0, reader.ReadFileDom(bad.c_str()));
  EXPECT_EQ(3, reader.GetErrorLine());
  EXPECT_EQ(2u, capture.Shown().size());  // the DOM road shows nothing
  EXPECT_EQ(before, reader.GetObTree());
}

// Bytes that Shift_JIS leaves unassigned (an element name, a text, a UTF-8
// file that says it is Shift_JIS) are refused at the read, naming the line;
// never read as a stand-in that the writer would turn into "?".
TEST(XmlReaders, UnassignedShiftJisCodesAreRefusedAtTheLine) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    const char* named;  // how the code is named for the user; null: not looked at
  } cases[] = {
      {"element name", head + "<dlv>\r\n<x\x88\x90/>\r\n</dlv>\r\n", 3, nullptr},
      {"text", head + "<dlv>\r\n\r\n<a>\x85\x40</a>\r\n</dlv>\r\n", 4,
       "「tree.xml」 4 行目 「dlv」 a：Shift_JIS に割り当てのない文字コード 85 40 があります。"},
      {"single byte", head + "<dlv>\x80</dlv>\r\n", 2,
       "「tree.xml」 2 行目 「dlv」 dlv：Shift_JIS に割り当てのない文字コード 80 があります。"},
      // "工事写真" in UTF-8 under a Shift_JIS label.
      {"UTF-8 labelled Shift_JIS", head + "<dlv>\r\n<name>\xE5\xB7\xA5\xE4\xBA\x8B\xE5\x86\x99\xE7\x9C\x9F</name>\r\n</dlv>\r\n", 3, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/tree.xml";
    WriteBytes(path, c.bytes);
    // The outside reference agrees that the file is not what it says.
    EXPECT_NE(0, std::system(("iconv -f CP932 -t UTF-8 '" + path + "' >/dev/null 2>&1").c_str())) << c.what;
    CReadXml reader(1);
    EXPECT_EQ(0, reader.ReadFileSax(path.c_str())) << c.what;
    EXPECT_EQ(nullptr, reader.GetObTree()) << c.what;
    EXPECT_EQ(c.line, reader.GetErrorLine()) << c.what;
    if (c.named) EXPECT_STREQ(c.named, (LPCTSTR)CReadXml::UnassignedCodeIn(path.c_str())) << c.what;
    // The reader's own words for the user are the same.
    if (c.named) EXPECT_STREQ(c.named, (LPCTSTR)reader.FailureText(path.c_str())) << c.what;
    CReadXml dom(1);
    EXPECT_EQ(0, dom.ReadFileDom(path.c_str())) << c.what;
  }
  // Assigned codes of every kind still read: JIS row 1, kanji, the NEC and
  // IBM extension rows, half-width kana.
  WriteBytes(dir + "/ok.xml", head + "<dlv a=\"\x81\x40\">\x88\x9F\x87\x40\xFA\x40\xB1</dlv>");
  CReadXml ok(1);
  EXPECT_EQ(1, ok.ReadFileSax((dir + "/ok.xml").c_str()));
  EXPECT_TRUE(CReadXml::UnassignedCodeIn((dir + "/ok.xml").c_str()).IsEmpty());
}

TEST(XmlReaders, MissingDtdIsNamed) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  std::string path = dir + "/PHOTO.XML";
  WriteBytes(path,
             "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE photodata SYSTEM \"PHOTO99.DTD\">\r\n"
             "<photodata><写真ファイル名>P0000001.JPG</写真ファイル名></photodata>\r\n");
  CReadXml reader(1);
  // The validating road cannot go on and says which DTD is missing (a name
  // that no DTD set of the program folder holds).
  EXPECT_EQ(0, reader.ReadFileDom(path.c_str()));
  EXPECT_EQ(nullptr, reader.GetObTree());
  EXPECT_EQ("PHOTO99.DTD", std::string(reader.GetErrorFile()));
  EXPECT_NE(std::string::npos, std::string(reader.GetErrorText()).find("PHOTO99.DTD"));
  EXPECT_EQ(2, reader.GetErrorLine());
  EXPECT_TRUE(capture.Shown().empty());
  EXPECT_STREQ("「PHOTO.XML」：DTD「PHOTO99.DTD」が見つからないか、読み込めません。",
               (LPCTSTR)reader.FailureText(path.c_str()));

  // The road that does not validate reads the file without it.
  ASSERT_EQ(1, reader.ReadFileSax(path.c_str()));
  EXPECT_EQ("photodata(写真ファイル名('P0000001.JPG'))", Dump(reader.GetObTree()));
  EXPECT_TRUE(std::string(reader.GetErrorFile()).empty());

  // With the DTD beside the file both roads read it.
  WriteBytes(dir + "/PHOTO99.DTD", "<!ELEMENT photodata (写真ファイル名)>\r\n<!ELEMENT 写真ファイル名 (#PCDATA)>\r\n");
  ASSERT_EQ(1, reader.ReadFileDom(path.c_str())) << reader.GetErrorText().GetString();
  EXPECT_EQ("photodata(写真ファイル名('P0000001.JPG'))", Dump(reader.GetObTree()));
}

TEST(XmlReaders, HostileFilesFailCleanly) {
  std::string dir = testutil::TempDir();
  WriteBytes(dir + "/secret.txt", "SECRET");
  std::string laughs = "<!ENTITY e0 \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&e" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  const std::string head = "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a ANY>";
  struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"external entity", head + "<!ENTITY x SYSTEM \"" + dir + "/secret.txt\">]>\n<a>&x;</a>", "external entity"},
      {"billion laughs", head + laughs + "]>\n<a>&e9;</a>", "expands to more than"},
      {"deep nesting", deep, "nested deeper"},
  };
  std::string good = dir + "/good.xml";
  WriteBytes(good, "<a>1</a>");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/hostile.xml";
    WriteBytes(path, c.bytes);
    testutil::MessageCapture capture;
    CReadXml reader(1);
    ASSERT_EQ(1, reader.ReadFileSax(good.c_str()));
    CNodeOb* before = reader.GetObTree();
    EXPECT_EQ(0, reader.ReadFileSax(path.c_str()));
    EXPECT_NE(std::string::npos, std::string(reader.GetErrorText()).find(c.error)) << reader.GetErrorText().GetString();
    EXPECT_EQ(1u, capture.Shown().size());
    EXPECT_EQ(0, reader.ReadFileDom(path.c_str()));
    EXPECT_NE(std::string::npos, std::string(reader.GetErrorText()).find(c.error)) << reader.GetErrorText().GetString();
    EXPECT_EQ(before, reader.GetObTree());
  }
}

TEST(XmlReaders, DomSaveWritesPlainFile) {
  std::string dir = testutil::TempDir();
  std::string path = dir + "/d.xml";
  WriteBytes(path, "<a><b>x</b></a>");
  CXmlDom dom;
  ASSERT_EQ(1, dom.LoadFile(path.c_str()));
  EXPECT_EQ(1, dom.SaveFile((dir + "/saved.xml").c_str()));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\n\t<b>x</b>\n</a>\n", ReadBytes(dir + "/saved.xml"));
}

}  // namespace

namespace {
// What xmllint says of an XPath expression over a file; empty when it fails.
std::string Xpath(const std::string& file, const std::string& expr) {
  std::string cmd = "xmllint --xpath '" + expr + "' '" + file + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::string();
  std::string out;
  char buf[256];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return pclose(p) == 0 ? out : std::string();
}
}  // namespace

// An element of many attributes reads whole: every attribute, in the order
// of the file, with its value; written back, xmllint finds them all again.
// Two attributes of one name stay an error of the file, as they always were.
TEST(XmlReaders, ElementOfManyAttributesReadsWholeAndInOrder) {
  if (system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const int kCount = 20000;
  std::string dir = testutil::TempDir();
  std::string xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<data><item";
  for (int i = 1; i <= kCount; ++i) xml += " a" + std::to_string(i) + "=\"v" + std::to_string(kCount - i) + "\"";
  xml += "/></data>\n";
  const std::string path = dir + "/many.xml";
  WriteBytes(path, xml);
  CReadXml reader(1);
  ASSERT_EQ(1, reader.ReadFileSax(path.c_str()));
  CNodeOb* item = reader.GetObTree()->GetChild("item");
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(kCount, item->GetAttCnt());
  for (int i = 1; i <= kCount; ++i) {
    CString name, value;
    ASSERT_EQ(1, item->GetAttName(static_cast<UINT>(i - 1), &name));
    ASSERT_EQ(1, item->GetAttValue(static_cast<UINT>(i - 1), &value));
    ASSERT_EQ("a" + std::to_string(i), std::string(name));
    ASSERT_EQ("v" + std::to_string(kCount - i), std::string(value));
  }
  const std::string out = dir + "/written.xml";
  CWriteXml writer(reader.GetObTree(), CString());
  ASSERT_TRUE(writer.WriteFile(out.c_str(), 0));
  EXPECT_EQ(std::to_string(kCount), Xpath(out, "count(/data/item/@*)"));
  EXPECT_EQ("v0", Xpath(out, "string(/data/item/@a" + std::to_string(kCount) + ")"));

  WriteBytes(path, "<data><item a=\"1\" b=\"2\" a=\"3\"/></data>");
  testutil::MessageCapture capture;
  EXPECT_EQ(0, reader.ReadFileSax(path.c_str()));
}

// The check of a file that is read for real later refuses what the read
// refuses, for the same reason in the same words, shows nothing and keeps
// the tree the reader holds.
TEST(XmlReaders, TheCheckRefusesWhatTheReadRefuses) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<a>";
  for (int i = 0; i < 5000; ++i) deep += "</a>";
  WriteBytes(dir + "/secret.txt", "SECRET");
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    int reads;
  } cases[] = {
      {"well formed", head + kBody, 1},
      {"UTF-16", ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + kBody), 1},
      {"not well formed", head + "<a>\r\n<b>壊れ</a>\r\n", 0},
      {"unassigned code", head + "<dlv>\r\n\r\n<a>\x85\x40</a>\r\n</dlv>\r\n", 0},
      {"missing DTD", head + "<!DOCTYPE photodata SYSTEM \"PHOTO99.DTD\">\r\n<photodata/>\r\n", 1},
      {"external entity", "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ELEMENT a ANY><!ENTITY x SYSTEM \"" + dir +
                              "/secret.txt\">]>\n<a>&x;</a>",
       0},
      {"deep nesting", deep, 0},
      {"no file", "", 0},
  };
  std::string good = dir + "/good.xml";
  WriteBytes(good, "<a>1</a>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/case.xml";
    std::remove(path.c_str());
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    CReadXml read(1), check(1);
    EXPECT_EQ(c.reads, read.ReadFileSax(path.c_str(), false));
    ASSERT_EQ(1, check.ReadFileSax(good.c_str()));
    CNodeOb* held = check.GetObTree();
    EXPECT_EQ(c.reads, check.CheckFileSax(path.c_str()));
    EXPECT_EQ(held, check.GetObTree());
    EXPECT_EQ(read.GetErrorLine(), check.GetErrorLine());
    EXPECT_EQ(read.GetErrorColumn(), check.GetErrorColumn());
    EXPECT_STREQ(read.GetErrorText(), check.GetErrorText());
    EXPECT_STREQ(read.GetErrorFile(), check.GetErrorFile());
    if (!c.reads) EXPECT_STREQ(read.FailureText(path.c_str()), check.FailureText(path.c_str()));
  }
  EXPECT_TRUE(capture.Shown().empty());
}

// A read over bytes already taken from the file gives what a read of the
// file gives: the same tree (the DTD beside the file supplying its fixed
// attribute), the same errors, the same message; and it is made of those
// bytes, not of what the file holds by then.
TEST(XmlReaders, ReadingTheBytesReadsAsTheFile) {
  testutil::MessageCapture capture;
  std::string dir = testutil::TempDir();
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n";
  const std::string beside = head + "<!DOCTYPE photodata SYSTEM \"BESIDE.DTD\">\r\n<photodata><写真ファイル名>P1.JPG</写真ファイル名></photodata>";
  WriteBytes(dir + "/BESIDE.DTD",
             "<!ELEMENT photodata (写真ファイル名)>\r\n<!ATTLIST photodata DTD_version CDATA #FIXED \"03\">\r\n"
             "<!ELEMENT 写真ファイル名 (#PCDATA)>\r\n");
  auto tree = [](const CReadXml& r) { return r.GetObTree() ? Dump(r.GetObTree()) : std::string("(none)"); };
  struct Case {
    const char* what;
    std::string bytes;
    const char* read;  // the tree; null: refused
  } cases[] = {
      {"well formed", head + kBody, nullptr},
      {"DTD beside the file", beside, "photodata[DTD_version=\"03\"](写真ファイル名('P1.JPG'))"},
      {"missing DTD", head + "<!DOCTYPE photodata SYSTEM \"PHOTO99.DTD\">\r\n<photodata/>\r\n", "photodata"},
      {"UTF-16", ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<a>ＡＢＣ</a>"), "a('ＡＢＣ')"},
      {"not well formed", head + "<a>\r\n<b>壊れ</a>\r\n", nullptr},
      {"unassigned code", head + "<dlv>\r\n\r\n<a>\x85\x40</a>\r\n</dlv>\r\n", nullptr},
  };
  const std::string path = dir + "/case.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.bytes);
    CReadXml file(1), bytes(1);
    const size_t before = capture.Shown().size();
    const int reads = file.ReadFileSax(path.c_str());
    const size_t told = capture.Shown().size() - before;
    EXPECT_EQ(reads, bytes.ReadBytesSax(path.c_str(), path, c.bytes));
    if (c.read) EXPECT_EQ(c.read, tree(bytes));
    EXPECT_EQ(tree(file), tree(bytes));
    EXPECT_EQ(file.GetErrorLine(), bytes.GetErrorLine());
    EXPECT_EQ(file.GetErrorColumn(), bytes.GetErrorColumn());
    EXPECT_STREQ(file.GetErrorText(), bytes.GetErrorText());
    EXPECT_STREQ(file.GetErrorFile(), bytes.GetErrorFile());
    // A failure is told as for the file, naming it.
    ASSERT_EQ(before + 2 * told, capture.Shown().size());
    if (told) EXPECT_EQ(capture.Shown()[before], capture.Shown().back());
  }
  WriteBytes(path, head + "<other/>");
  CReadXml bytes(1);
  ASSERT_EQ(1, bytes.ReadBytesSax(path.c_str(), path, beside));
  EXPECT_EQ("photodata[DTD_version=\"03\"](写真ファイル名('P1.JPG'))", tree(bytes));
}
