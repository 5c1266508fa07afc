#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "xml/dtdsearch.h"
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

// Every element and attribute gets its own names, local and qualified,
// however many different ones a document holds (more than the reader keeps
// from one document to the next), with or without a prefix, and whether the
// same name comes again or a new one follows it in the same place.
TEST(PfXmlSax, NamesOfEveryElementAndAttribute) {
  struct NameLog : pfxml::SaxContentHandler {
    std::string log;
    void StartElement(const std::string& local, const std::string& q,
                      const std::vector<pfxml::SaxAttribute>& attrs) override {
      log += "<" + local + "|" + q;
      for (auto& a : attrs) log += " " + a.localName + "|" + a.qName + "=" + a.value;
      log += ">";
    }
    void EndElement(const std::string& local, const std::string& q) override { log += "</" + local + "|" + q + ">"; }
  };
  std::string doc = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r xmlns:p=\"urn:p\">";
  std::string want = "<r|r>";  // a namespace declaration is no attribute
  for (int i = 0; i < 5000; ++i) {
    std::string n = std::to_string(i);
    if (i % 3 == 0) {
      doc += "<p:名" + n + " p:属" + n + "=\"x\" b" + n + "=\"y\"/>";
      want += "<名" + n + "|p:名" + n + " 属" + n + "|p:属" + n + "=x b" + n + "|b" + n + "=y></名" + n + "|p:名" + n + ">";
    } else {
      doc += "<e" + n + " a=\"" + n + "\"><e" + n + "/></e" + n + ">";
      want += "<e" + n + "|e" + n + " a|a=" + n + "><e" + n + "|e" + n + "></e" + n + "|e" + n + "></e" + n + "|e" + n + ">";
    }
  }
  doc += "</r>";
  want += "</r|r>";
  std::string dir = TempDir();
  WriteBytes(dir + "/names.xml", doc);
  for (int pass = 0; pass < 2; ++pass) {
    NameLog r;
    pfxml::ParseError err;
    ASSERT_EQ(pfxml::kOk, pfxml::ParseSaxFile((dir + "/names.xml").c_str(), r, &err)) << err.message;
    EXPECT_EQ(want, r.log) << "pass " << pass;
  }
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

  // Far into a long line, past the pieces read before it, after double-byte
  // characters (one column each): the place is the same for a parse that
  // keeps nothing.
  std::string far = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\n<b>";
  for (int i = 0; i < 3000; ++i) far += "テスト";
  far += std::string(100000, 'x') + "\x82\x0A</b></a>";
  WriteBytes(dir + "/far.xml", far);
  pfxml::SaxContentHandler none;
  for (pfxml::SaxContentHandler* h : {static_cast<pfxml::SaxContentHandler*>(&r), &none}) {
    err = pfxml::ParseError();
    EXPECT_EQ(pfxml::kErrEncoding, pfxml::ParseSaxFile((dir + "/far.xml").c_str(), *h, &err));
    EXPECT_EQ(3, err.line);
    EXPECT_EQ(3 + 9000 + 100000 + 1, err.column);
  }

  EXPECT_EQ(pfxml::kErrFileNotFound, pfxml::ParseSaxFile((dir + "/none.xml").c_str(), r, &err));
}

// Where a bad Shift_JIS sequence stands, in lines and characters, wherever
// the file's pieces are cut: on a line longer than a piece, after many lines,
// after double-byte characters and carriage returns.
TEST(PfXmlSax, BadShiftJisPlaceAcrossReadPieces) {
  std::string kanji3000, lines, mixed;
  for (int i = 0; i < 3000; ++i) kanji3000 += "\x83\x65";  // テ
  for (int i = 0; i < 5000; ++i) lines += "x\n";
  mixed = lines + "\x83\x65\x83\x58\r\nab\x83\x65";
  const struct {
    const char* name;
    std::string before;  // the text in front of the bad sequence
    int line, column;
  } cases[] = {
      {"long line", kanji3000, 2, 4 + 3000},
      {"many lines", lines + "ab", 2 + 5000, 3},
      {"kanji and CR LF", mixed, 2 + 5001, 4},
  };
  std::string dir = TempDir();
  for (const auto& c : cases) {
    WriteBytes(dir + "/place.xml",
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>" + c.before + "\x82\x20</a>");
    Recorder r;
    pfxml::ParseError err;
    EXPECT_EQ(pfxml::kErrEncoding, pfxml::ParseSaxFile((dir + "/place.xml").c_str(), r, &err)) << c.name;
    EXPECT_EQ(c.line, err.line) << c.name;
    EXPECT_EQ(c.column, err.column) << c.name;
  }
}

// Every way into the readers: the SAX and DOM readers over a file and over
// the same bytes in memory with the file's folder as base.  Each gives the
// result code, the error and the text it read.
struct Reader {
  const char* name;
  long (*read)(const std::string& path, const std::string& bytes, pfxml::ParseError& err, std::string& text);
};

void DomText(pfxml::DomNode n, std::string& text) {
  for (pfxml::DomNode c = n.FirstChild(); c; c = c.NextSibling()) {
    text += c.Value();
    DomText(c, text);
  }
}

std::string Folder(const std::string& path) { return path.substr(0, path.rfind('/')); }

const Reader kReaders[] = {
    {"sax file",
     [](const std::string& path, const std::string&, pfxml::ParseError& err, std::string& text) {
       Recorder r;
       long rc = pfxml::ParseSaxFile(path.c_str(), r, &err);
       text = r.log;
       return rc;
     }},
    {"sax buffer",
     [](const std::string& path, const std::string& bytes, pfxml::ParseError& err, std::string& text) {
       Recorder r;
       long rc = pfxml::ParseSaxBuffer(bytes.data(), bytes.size(), Folder(path), r, &err);
       text = r.log;
       return rc;
     }},
    {"dom file",
     [](const std::string& path, const std::string&, pfxml::ParseError& err, std::string& text) {
       pfxml::DomDocument doc;
       long rc = doc.Load(path.c_str(), true, &err);
       DomText(doc.DocumentElement(), text);
       return rc;
     }},
    {"dom buffer",
     [](const std::string& path, const std::string& bytes, pfxml::ParseError& err, std::string& text) {
       pfxml::DomDocument doc;
       long rc = doc.LoadBuffer(bytes.data(), bytes.size(), Folder(path), true, &err);
       DomText(doc.DocumentElement(), text);
       return rc;
     }},
};

bool IsDom(const Reader& r) { return std::string(r.name).compare(0, 3, "dom") == 0; }

// Sets the program folder the readers take their DTD set from.
struct ProgramFolder {
  std::string saved;
  explicit ProgramFolder(const std::string& folder) {
    const char* old = getenv("SUITE_BIN_DIR");
    saved = old ? old : "";
    setenv("SUITE_BIN_DIR", folder.c_str(), 1);
  }
  ~ProgramFolder() { setenv("SUITE_BIN_DIR", saved.c_str(), 1); }
};

TEST(PfXmlDtd, OnlyTheDoctypeDtdFromTheFolderOrTheDtdSet) {
  std::string dir = TempDir();
  std::string doc = dir + "/doc";
  std::string program = dir + "/program";
  ASSERT_EQ(0, system(("mkdir -p " + doc + "/sub " + program + "/DtdFiles/A01 " + program + "/DtdFiles/B02").c_str()));
  ProgramFolder prog(program);
  // Each DTD declares the element and one entity that tells where it came from.
  auto dtd = [](const std::string& where) { return "<!ELEMENT a (#PCDATA)><!ENTITY from \"" + where + "\">"; };
  WriteBytes(doc + "/LOCAL.DTD", dtd("文書"));
  WriteBytes(doc + "/sub/IN.DTD", dtd("下位"));
  WriteBytes(dir + "/OUTSIDE.DTD", dtd("外"));
  WriteBytes(program + "/DtdFiles/A01/PHOTO05.DTD", dtd("基準"));
  WriteBytes(program + "/DtdFiles/B02/PHOTO05.DTD", dtd("別基準"));
  WriteBytes(program + "/DtdFiles/B02/ONLYB.DTD", dtd("B"));
  // A standard's DTDs of one kind of document, one level further down; two
  // standards name theirs alike.
  ASSERT_EQ(0, system(("mkdir -p " + program + "/DtdFiles/A01/KIND " + program + "/DtdFiles/B02/KIND").c_str()));
  WriteBytes(program + "/DtdFiles/A01/KIND/KIND01.DTD", dtd("種類A"));
  WriteBytes(program + "/DtdFiles/B02/KIND/KIND01.DTD", dtd("種類B"));
  WriteBytes(program + "/DtdFiles/B02/KIND/LOCAL.DTD", dtd("種類B"));
  struct Case {
    const char* systemId;
    const char* from;  // the DTD read; null when none is found
    const char* scope = nullptr;  // a folder the caller names for the search
  } cases[] = {
      {"local.dtd", "文書"},             // names match without regard to case
      {"local.dtd", "文書", "DtdFiles/B02/KIND"},  // the document's folder first
      {"sub\\in.dtd", "下位"},           // below the document's folder
      {"./sub/IN.DTD", "下位"},
      {"PHOTO05.DTD", "基準"},           // the DTD set, sub-folders in name order
      {"ONLYB.DTD", "B"},
      {"kind01.dtd", "種類A"},           // two levels down
      {"KIND01.DTD", "種類B", "dtdfiles/b02/kind"},  // the caller's standard first
      {"PHOTO05.DTD", "基準", "DtdFiles/B02/KIND"},  // then the DTD set
      {"../OUTSIDE.DTD", nullptr},       // never outside the folder
      {"sub/../../OUTSIDE.DTD", nullptr},
      {"/etc/OUTSIDE.DTD", nullptr},
      {"C:\\OUTSIDE.DTD", nullptr},
      {"file:///OUTSIDE.DTD", nullptr},
      {"http://192.0.2.1/PHOTO05.DTD", nullptr},  // never fetched, nor taken from the DTD set
      {"MISSING.DTD", nullptr},
  };
  for (const Case& c : cases) {
    std::unique_ptr<pfxml::DtdSearchScope> scope;
    if (c.scope) scope.reset(new pfxml::DtdSearchScope({program + "/" + c.scope}));
    std::string path = doc + "/d.xml";
    std::string bytes = std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE a SYSTEM \"") +
                        c.systemId + "\">\n<a>x</a>";
    WriteBytes(path, bytes);
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(std::string(r.name) + " " + c.systemId + (c.scope ? std::string(" in ") + c.scope : ""));
      pfxml::ParseError err;
      std::string text;
      long rc = r.read(path, bytes, err, text);
      if (c.from) {
        EXPECT_EQ(pfxml::kOk, rc) << err.message;
        // The entity's text shows which DTD was read.
        std::string withEntity = std::string("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE a SYSTEM \"") +
                                 c.systemId + "\">\n<a>&from;</a>";
        WriteBytes(path, withEntity);
        text.clear();
        EXPECT_EQ(pfxml::kOk, r.read(path, withEntity, err, text)) << err.message;
        EXPECT_NE(std::string::npos, text.find(c.from)) << text;
        WriteBytes(path, bytes);
      } else if (IsDom(r)) {
        // A validating read cannot go on: it names the DTD it did not find.
        EXPECT_EQ(pfxml::kErrFileNotFound, rc);
        EXPECT_EQ(c.systemId, err.resource);
        EXPECT_NE(std::string::npos, err.message.find(c.systemId)) << err.message;
        EXPECT_EQ(2, err.line);
      } else {
        // The reader that does not validate reads the document without it.
        EXPECT_EQ(pfxml::kOk, rc) << err.message;
        EXPECT_EQ("<a>[x]</a>", text);
      }
    }
  }
  // When the reader that does not validate fails later on, the error also
  // says which DTD was not found.
  std::string path = doc + "/e.xml";
  std::string bytes = "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"GONE.DTD\">\n<a>x</b>";
  WriteBytes(path, bytes);
  pfxml::ParseError err;
  std::string text;
  EXPECT_LT(kReaders[0].read(path, bytes, err, text), 0);
  EXPECT_EQ("GONE.DTD", err.resource);
  EXPECT_NE(std::string::npos, err.message.find("GONE.DTD")) << err.message;
}

// What xmllint says of a file (its messages), loading the DTD the file names.
std::string Lint(const std::string& path) {
  std::string out;
  if (FILE* p = popen(("xmllint --noout --loaddtd '" + path + "' 2>&1").c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// A reference to an entity that no declaration names must not vanish from
// the text: every reader refuses the document, naming the entity and the
// DTD that should have declared it, where xmllint reports it too.
TEST(PfXmlEntities, UndeclaredReferenceEndsEveryRead) {
  std::string dir = TempDir();
  WriteBytes(dir + "/HAS.DTD", "<?xml encoding=\"Shift_JIS\"?><!ELEMENT a (#PCDATA)><!ATTLIST a b CDATA #IMPLIED><!ENTITY ent \"社E\">");
  WriteBytes(dir + "/NO.DTD", "<!ELEMENT a (#PCDATA)><!ATTLIST a b CDATA #IMPLIED>");
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
  struct Case {
    const char* name;
    std::string body;
    const char* text;  // the text read; null when the read must fail
    const char* dtd;   // the DTD the error names, if any
  } cases[] = {
      {"declared in the DTD", "<!DOCTYPE a SYSTEM \"HAS.DTD\"><a b=\"&ent;\">x&ent;y</a>", "x社Ey", nullptr},
      {"no DTD", "<a>x&ent;y</a>", nullptr, nullptr},
      {"DTD not found", "<!DOCTYPE a SYSTEM \"GONE.DTD\"><a>x&ent;y</a>", nullptr, "GONE.DTD"},
      {"DTD without it", "<!DOCTYPE a SYSTEM \"NO.DTD\"><a>x&ent;y</a>", nullptr, "NO.DTD"},
      {"in an attribute, DTD not found", "<!DOCTYPE a SYSTEM \"GONE.DTD\"><a b=\"x&ent;y\">t</a>", nullptr,
       "GONE.DTD"},
      {"in an attribute, DTD without it", "<!DOCTYPE a SYSTEM \"NO.DTD\"><a b=\"x&ent;y\">t</a>", nullptr, "NO.DTD"},
      {"internal subset with a parameter entity",
       "<!DOCTYPE a [<!ENTITY % p \"<!ELEMENT a (#PCDATA)>\"> %p;]><a>x&ent;y</a>", nullptr, nullptr},
      {"predefined entities and character references", "<a>&lt;&gt;&amp;&apos;&quot;&#x41;&#66;&#x8868;</a>",
       "<>&'\"AB表", nullptr},
      {"the same with a DTD", "<!DOCTYPE a SYSTEM \"NO.DTD\"><a>&lt;&gt;&amp;&apos;&quot;&#x41;&#66;</a>",
       "<>&'\"AB", nullptr},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/e.xml";
    std::string bytes = head + c.body;
    WriteBytes(path, bytes);
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.name);
      pfxml::ParseError err;
      std::string text;
      long rc = r.read(path, bytes, err, text);
      if (c.text) {
        EXPECT_EQ(pfxml::kOk, rc) << err.message;
        EXPECT_NE(std::string::npos, text.find(c.text)) << text;
        continue;
      }
      EXPECT_LT(rc, 0);
      EXPECT_EQ(std::string::npos, text.find("xy")) << "read without the entity's text: " << text;
      if (c.dtd) {
        EXPECT_EQ(c.dtd, err.resource);
        EXPECT_NE(std::string::npos, err.message.find(c.dtd)) << err.message;
      }
      // The validating readers stop first at a DTD they do not find.
      if (IsDom(r) && c.dtd && std::string(c.dtd) == "GONE.DTD") continue;
      EXPECT_EQ(pfxml::kErrParse, rc);
      EXPECT_NE(std::string::npos, err.message.find("entity 'ent' is not declared")) << err.message;
      EXPECT_EQ(2, err.line);
      EXPECT_GT(err.column, 0);
    }
    if (system("xmllint --version >/dev/null 2>&1") != 0) continue;
    std::string lint = Lint(path);
    EXPECT_EQ(c.text == nullptr, lint.find("not defined") != std::string::npos) << c.name << ": " << lint;
  }
  if (system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
}

// A document whose DTD (internal subset) declares the elements it uses, so
// that the validating readers fail for the reason under test, not for a
// missing declaration.
std::string Declared(const std::string& subset, const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a x CDATA #IMPLIED>" +
         subset + "]>\n" + body;
}

// Entities nested ten deep, each referring ten times to the one below:
// general entities, or parameter entities included in the DTD ("&#37;"
// puts a reference into an entity's text, expanded each time it is).
std::string Laughs(bool parameter = false) {
  const std::string name = parameter ? "% p" : "e";
  const std::string ref = parameter ? "&#37;p" : "&e";
  std::string s = "<!ENTITY " + name + "0 \"" + (parameter ? "<!-- lol -->" : "lol") + "\">";
  for (int i = 1; i < 10; ++i) {
    s += "<!ENTITY " + name + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) s += ref + std::to_string(i - 1) + ";";
    s += "\">";
  }
  return parameter ? s + "%p9;" : s;
}

std::string Nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(PfXmlHostile, EveryReaderRefusesWithAClearError) {
  std::string dir = TempDir();
  ASSERT_EQ(0, system(("mkdir -p " + dir + "/doc").c_str()));
  WriteBytes(dir + "/secret.txt", "SECRET-OUTSIDE");
  WriteBytes(dir + "/doc/inside.txt", "SECRET-INSIDE");
  WriteBytes(dir + "/doc/PARAM.ENT", "<!ENTITY p \"SECRET-PARAM\">");
  const std::string big(8000, 'y');
  // What ends the cases of many references is their count, whatever each
  // one's length: a shorter text keeps the parser's copying small.
  const std::string some(500, 'y');
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // part of the message; null: the document reads
  } cases[] = {
      {"absolute external entity", Declared("<!ENTITY x SYSTEM \"" + dir + "/secret.txt\">", "<a>&x;</a>"),
       "external entity not allowed"},
      {"external entity above the folder", Declared("<!ENTITY x SYSTEM \"../secret.txt\">", "<a>&x;</a>"),
       "external entity not allowed"},
      {"external entity in the folder", Declared("<!ENTITY x SYSTEM \"inside.txt\">", "<a>&x;</a>"),
       "external entity not allowed"},
      {"external entity in an attribute", Declared("<!ENTITY x SYSTEM \"inside.txt\">", "<a x=\"&x;\"/>"),
       "external entity"},
      {"external parameter entity", Declared("<!ENTITY % p SYSTEM \"PARAM.ENT\"> %p;", "<a>&p;</a>"),
       "external entity not allowed"},
      {"billion laughs", Declared(Laughs(), "<a>&e9;</a>"), "expands to more than"},
      {"billion laughs in an attribute", Declared(Laughs(), "<a x=\"&e9;\"/>"), "expands to more than"},
      {"billion laughs in a default value", Declared(Laughs() + "<!ATTLIST a y CDATA \"&e9;\">", "<a/>"),
       "expands to more than"},
      {"one long entity", Declared("<!ENTITY b \"" + big + big + "\">", "<a>&b;</a>"), "expands to more than"},
      {"an entity many times", Declared("<!ENTITY b \"" + some + "\">", "<a>" + Repeat("&b;", 5000) + "</a>"),
       "entity expansions"},
      {"an entity many times in an attribute",
       Declared("<!ENTITY b \"" + some + "\">", "<a><a x=\"" + Repeat("&b;", 5000) + "\"/></a>"), "entity expansions"},
      {"many references in the root's start tag",
       Declared("<!ENTITY b \"b\">", "<a x=\"" + Repeat("&b;", 5000) + "\"/>"), "before the root element"},
      {"parameter entity laughs", Declared(Laughs(true), "<a/>"), "expands to more than"},
      {"laughs declared in reverse order",
       Declared("<!ENTITY e2 \"&e1;&e1;\"><!ENTITY e1 \"&e0;&e0;\"><!ENTITY e0 \"lol\">", "<a>&e2;</a>"),
       "not declared before it"},
      {"an entity many times in a default value",
       Declared("<!ENTITY b \"" + some + "\"><!ATTLIST a y CDATA \"" + Repeat("&b;", 5000) + "\">", "<a/>"),
       "before the root element"},
      {"a parameter entity included many times",
       Declared("<!ENTITY % p \"<!-- " + some + " -->\">" + Repeat("%p;", 100000), "<a/>"), "before the root element"},
      {"EBCDIC", std::string("\x4C\x6F\xA7\x94\x93\x85\x99", 7), "encoding not supported"},
      {"an EBCDIC encoding declared", "<?xml version=\"1.0\" encoding=\"IBM037\"?><a/>", "encoding not supported"},
      {"deep nesting", Nested(100000), "nested deeper than 256"},
      {"just too deep", Nested(257), "nested deeper than 256"},
      {"as deep as allowed", Nested(256), nullptr},
      {"entities used in moderation",
       Declared("<!ENTITY co \"株式会社\"><!ENTITY both \"&co;&co;\">", "<a x=\"&both;\">&co;&both;</a>"), nullptr},
      {"predefined entities and character references do not count",
       "<a>" + Repeat("&amp;&lt;&#x41;&#66;", 20000) + "</a>", nullptr},
  };
  for (const Case& c : cases) {
    std::string path = dir + "/doc/h.xml";
    WriteBytes(path, c.bytes);
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.name);
      pfxml::ParseError err;
      std::string text;
      long rc = r.read(path, c.bytes, err, text);
      if (!c.error) {
        EXPECT_EQ(pfxml::kOk, rc) << err.message;
        continue;
      }
      EXPECT_EQ(pfxml::kErrParse, rc);
      EXPECT_NE(std::string::npos, err.message.find(c.error)) << err.message;
      EXPECT_GT(err.line, 0);
      EXPECT_EQ(std::string::npos, text.find("SECRET")) << text;
      EXPECT_EQ(std::string::npos, text.find("lol")) << "expanded before the limit was seen";
    }
    // A parse that keeps nothing (a check of the file) is held to the same
    // limits.
    SCOPED_TRACE(std::string("sax file keeping nothing: ") + c.name);
    pfxml::SaxContentHandler none;
    pfxml::ParseError err;
    EXPECT_EQ(c.error ? pfxml::kErrParse : pfxml::kOk, pfxml::ParseSaxFile(path.c_str(), none, &err)) << err.message;
    if (c.error) {
      EXPECT_NE(std::string::npos, err.message.find(c.error)) << err.message;
    }
  }
}

// Sets a file's modification time (UTIME_NOW for now).
void SetModified(const std::string& path, time_t seconds, long nanoseconds) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// A DTD that has not changed for a while is kept between parses, its text
// and the grammar built from it. Every reader reads each document the same
// with the DTD just written (read by the parse itself) and again and again
// with it kept: the same result, message, line, column and text.
// A DTD beside a Shift_JIS document may be UTF-16 without a text
// declaration (as some owners ship theirs): its byte-order mark or the byte
// order of its first "<" tells how to read it, in every reader, also the
// validating ones, and again from the kept DTDs.
TEST(PfXmlDtd, Utf16DtdWithoutTextDeclaration) {
  std::string dir = TempDir();
  const std::string dtd = "\r\n<!-- 工事 -->\r\n<!ELEMENT 工事 (名称)>\r\n<!ELEMENT 名称 (#PCDATA)>\r\n"
                          "<!ENTITY 由来 \"写真管理\">\r\n";
  auto swap = [](std::string b) {
    for (size_t i = 0; i + 1 < b.size(); i += 2) std::swap(b[i], b[i + 1]);
    return b;
  };
  const std::string le = Utf16File(dtd);
  // Without a mark the text begins with its first markup.
  const std::string bare = Utf16File(dtd.substr(2)).substr(2);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"little-endian with mark", le},
      {"little-endian without mark", bare},
      {"big-endian with mark", swap(le)},
      {"big-endian without mark", swap(bare)},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/d.xml";
    WriteBytes(dir + "/D.DTD", c.bytes);
    const std::string doc = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE 工事 SYSTEM \"D.DTD\">\r\n"
                            "<工事><名称>&由来;</名称></工事>\r\n";
    WriteBytes(path, doc);
    for (int pass = 0; pass < 2; ++pass)
      for (const Reader& r : kReaders) {
        SCOPED_TRACE(std::string(c.what) + ", " + r.name + (pass ? ", again" : ""));
        pfxml::ParseError err;
        std::string text;
        EXPECT_EQ(pfxml::kOk, r.read(path, doc, err, text)) << err.message;
        EXPECT_NE(std::string::npos, text.find("写真管理")) << text;
      }
  }
  // Not valid against it: the validating readers say so.
  const std::string path = dir + "/bad.xml";
  const std::string bad = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE 工事 SYSTEM \"D.DTD\">\r\n"
                          "<工事><別名>x</別名></工事>\r\n";
  WriteBytes(dir + "/D.DTD", le);
  WriteBytes(path, bad);
  for (const Reader& r : kReaders) {
    if (!IsDom(r)) continue;
    SCOPED_TRACE(r.name);
    pfxml::ParseError err;
    std::string text;
    EXPECT_NE(pfxml::kOk, r.read(path, bad, err, text));
  }
  system(("rm -rf " + dir).c_str());
}

TEST(PfXmlDtd, KeptDtdsReadTheSame) {
  std::string dir = TempDir();
  const std::string head = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n";
  WriteBytes(dir + "/K.DTD", head +
                                 "<!ELEMENT 台帳 (名前, 備考?)>\n<!ATTLIST 台帳 版 CDATA #FIXED \"01\">\n"
                                 "<!ELEMENT 名前 (#PCDATA)>\n<!ELEMENT 備考 (#PCDATA)>\n");
  // Not valid on its own: read by every parse.
  WriteBytes(dir + "/TWICE.DTD", "<!ELEMENT a (#PCDATA)>\n<!ELEMENT a (#PCDATA)>\n");
  // Declares an entity: read by every parse.
  WriteBytes(dir + "/ENT.DTD", "<!ELEMENT a (#PCDATA)>\n<!ENTITY co \"株式会社\">\n");
  struct Case {
    const char* name;
    const char* dtd;
    std::string body;
    bool reads = false;  // by every reader
  } cases[] = {
      {"valid, with a fixed attribute", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳><名前>表</名前></台帳>", true},
      {"content not as declared", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳>\n<備考>x</備考></台帳>"},
      {"an element not declared", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳><名前>x</名前><謎/></台帳>"},
      {"another root", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<名前>x</名前>"},
      {"the fixed attribute changed", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳 版=\"02\"><名前>x</名前></台帳>"},
      {"an entity not declared", "K.DTD", "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳><名前>&co;</名前></台帳>"},
      {"with an internal subset", "K.DTD",
       "<!DOCTYPE 台帳 SYSTEM \"K.DTD\" [<!ATTLIST 名前 a CDATA \"内\">]>\n<台帳><名前>x</名前></台帳>", true},
      {"a DTD invalid on its own", "TWICE.DTD", "<!DOCTYPE a SYSTEM \"TWICE.DTD\">\n<a>x</a>"},
      {"a DTD with an entity", "ENT.DTD", "<!DOCTYPE a SYSTEM \"ENT.DTD\">\n<a>&co;</a>"},
      {"naming a schema as well", "K.DTD",
       "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳 xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
       "xsi:noNamespaceSchemaLocation=\"K.XSD\"><名前>x</名前></台帳>"},
  };
  const time_t lastYear = std::time(nullptr) - 365 * 86400;
  for (const Case& c : cases) {
    const std::string path = dir + "/k.xml", bytes = head + c.body, dtd = dir + "/" + c.dtd;
    WriteBytes(path, bytes);
    for (const Reader& r : kReaders) {
      SCOPED_TRACE(std::string(r.name) + ": " + c.name);
      SetModified(dtd, 0, UTIME_NOW);
      pfxml::ParseError fresh;
      std::string freshText;
      const long freshRc = r.read(path, bytes, fresh, freshText);
      if (c.reads) EXPECT_EQ(pfxml::kOk, freshRc) << fresh.message;
      SetModified(dtd, lastYear, 0);
      for (int read = 0; read < 3; ++read) {
        pfxml::ParseError err;
        std::string text;
        EXPECT_EQ(freshRc, r.read(path, bytes, err, text)) << err.message;
        EXPECT_EQ(fresh.message, err.message);
        EXPECT_EQ(fresh.line, err.line);
        EXPECT_EQ(fresh.column, err.column);
        EXPECT_EQ(fresh.resource, err.resource);
        EXPECT_EQ(freshText, text);
      }
    }
  }
  // A DTD rewritten with its size kept and its time in the same second
  // takes effect.
  const std::string path = dir + "/v.xml", bytes = head + "<!DOCTYPE 台帳 SYSTEM \"K.DTD\">\n<台帳><名前>x</名前></台帳>";
  WriteBytes(path, bytes);
  std::string dtd = head + "<!ELEMENT 台帳 (名前)>\n<!ATTLIST 台帳 版 CDATA #FIXED \"01\">\n<!ELEMENT 名前 (#PCDATA)>\n";
  for (const char* version : {"01", "02"}) {
    dtd.replace(dtd.find("#FIXED \"") + 8, 2, version);
    WriteBytes(dir + "/K.DTD", dtd);
    SetModified(dir + "/K.DTD", lastYear, version[1] == '1' ? 100000000 : 200000000);
    for (const Reader& r : kReaders) {
      if (IsDom(r)) continue;  // the attribute shows in the events
      for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(std::string(r.name) + " " + version);
        pfxml::ParseError err;
        std::string text;
        EXPECT_EQ(pfxml::kOk, r.read(path, bytes, err, text)) << err.message;
        EXPECT_NE(std::string::npos, text.find(std::string("<台帳 版=") + version + ">")) << text;
      }
    }
  }
}

// What the last parse's DTD was found by is told after every parse, also
// the one that builds the kept grammar of a DTD that has not changed for a
// while, and stops holding once another DTD of that name is put beside the
// document (looked in first), the DTD itself changes, or, for a DTD found
// under another case, a file of its name as written appears beside it.
TEST(PfXmlDtd, TheLastDtdIsToldAfterEveryParse) {
  const std::string dir = TempDir(), docs = dir + "/docs", dtds = dir + "/dtds";
  ASSERT_EQ(0, mkdir(docs.c_str(), 0755));
  ASSERT_EQ(0, mkdir(dtds.c_str(), 0755));
  const std::string path = docs + "/l.xml";
  WriteBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"L.DTD\">\n<a>x</a>");
  WriteBytes(dtds + "/L.DTD", "<!ELEMENT a (#PCDATA)>\n");
  SetModified(dtds + "/L.DTD", std::time(nullptr) - 86400, 0);
  pfxml::DtdSearchScope scope({dtds});
  // A parse, and what its DTD (named dtd) was found by, which holds.
  auto parsed = [&](const std::string& dtd) {
    pfxml::SaxContentHandler none;
    EXPECT_EQ(pfxml::kOk, pfxml::ParseSaxLocalFile(path, none));
    const std::string stamp = pfxml::LastDtdStamp(path);
    EXPECT_NE(std::string::npos, stamp.find(dtds + "/" + dtd)) << stamp;
    EXPECT_TRUE(pfxml::DtdStampHolds(stamp));
    return stamp;
  };
  std::string stamp;
  for (int read = 0; read < 3; ++read) {
    SCOPED_TRACE(read);
    stamp = parsed("L.DTD");
  }
  WriteBytes(docs + "/L.DTD", "<!ELEMENT a (#PCDATA)>\n");
  EXPECT_FALSE(pfxml::DtdStampHolds(stamp));
  std::remove((docs + "/L.DTD").c_str());
  stamp = parsed("L.DTD");
  SetModified(dtds + "/L.DTD", std::time(nullptr) - 86400, 5);
  EXPECT_FALSE(pfxml::DtdStampHolds(stamp));
  // Found in its folder's listing under another case, the DTD no longer is
  // the one found once a file of its name as written is put beside it.
  ASSERT_EQ(0, std::rename((dtds + "/L.DTD").c_str(), (dtds + "/l.dtd").c_str()));
  stamp = parsed("l.dtd");
  WriteBytes(dtds + "/L.DTD", "<!ELEMENT a (#PCDATA)>\n");
  EXPECT_FALSE(pfxml::DtdStampHolds(stamp));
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

TEST(PfXmlDom, SingleNodeByPath) {
  std::string xml =
      "<F><x><D><n>first</n></D></x><D><n>second<i>!</i></n><m/></D><D><n>third</n></D></F>";
  pfxml::DomDocument doc;
  ASSERT_EQ(pfxml::kOk, doc.LoadBuffer(xml.data(), xml.size(), "", false));
  struct Case {
    const char* path;
    const char* text;  // null: no node
  } cases[] = {
      {"//D/n", "first"},       // document order, any depth
      {"/F/D/n", "second!"},    // from the root: the nested one is not a child of F
      {"//F/*/n", "second!"},   // the first D child of F that has an n
      {"//D/m", ""},            // an empty element
      {"/D/n", nullptr},        // the root is F
      {"//D/q", nullptr},
      {"D/n", nullptr},         // not a location path
      {"//D//n", nullptr},      // empty step
  };
  for (const Case& c : cases) {
    pfxml::DomNode n = doc.SelectSingleNode(c.path);
    EXPECT_EQ(c.text != nullptr, static_cast<bool>(n)) << c.path;
    if (c.text && n) EXPECT_EQ(c.text, n.Text()) << c.path;
  }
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

// iconv asked one code at a time: the unit a code decodes to (0 when it
// decodes to no single unit) and the bytes a character encodes to.
char16_t IconvDecode(iconv_t cd, const std::string& code) {
  std::string in = code;
  char out[8];
  char* ip = &in[0];
  char* op = out;
  size_t il = in.size(), ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || sizeof out - ol != 2) return 0;
  return static_cast<char16_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
}

std::string IconvEncode(iconv_t cd, char16_t u) {
  char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
  char out[8];
  char* ip = in;
  char* op = out;
  size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return std::string();
  return std::string(out, sizeof out - ol);
}

TEST(PfXmlCodePage, EveryCodeAndCharacterConvertsAsIconvConvertsItAlone) {
  // Decoding: every single byte and double-byte code, against iconv asked for
  // that code alone.
  iconv_t dec = iconv_open("UTF-16LE", "CP932");
  iconv_t enc = iconv_open("CP932", "UTF-16LE");
  ASSERT_NE(dec, (iconv_t)-1);
  ASSERT_NE(enc, (iconv_t)-1);
  std::vector<std::string> first(65536);  // the first code, in code order, that decodes to a unit
  int wrong = 0, mapped = 0;
  for (int code = 0x80; code <= 0xFCFC; ++code) {
    const int lead = code >> 8, trail = code & 0xFF;
    std::string bytes;
    if (lead == 0 && !((code >= 0x81 && code <= 0x9F) || (code >= 0xE0 && code <= 0xFC))) {
      bytes = std::string(1, static_cast<char>(code));
    } else if (((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && trail >= 0x40 && trail <= 0xFC &&
               trail != 0x7F) {
      bytes = std::string{static_cast<char>(lead), static_cast<char>(trail)};
    } else {
      continue;
    }
    const char16_t want = IconvDecode(dec, bytes);
    const std::u16string got = pfxml::Cp932ToUtf16(bytes);
    if (got.empty() || got[0] != (want ? want : u'\xFFFD')) {
      if (++wrong <= 5) ADD_FAILURE() << "code " << std::hex << code;
    }
    if (want) {
      ++mapped;
      if (first[want].empty()) first[want] = bytes;
    }
  }
  EXPECT_EQ(0, wrong);
  EXPECT_GT(mapped, 7000);
  // Encoding: every character of the basic plane that some code decodes to
  // takes iconv's preferred code for it; any other character becomes "?".
  wrong = 0;
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    std::string want = "?";
    if (!first[u].empty()) {
      const std::string preferred = IconvEncode(enc, static_cast<char16_t>(u));
      want = preferred.size() == 1 || preferred.size() == 2 ? preferred : first[u];
    }
    if (pfxml::Utf16ToCp932(std::u16string(1, static_cast<char16_t>(u))) != want) {
      if (++wrong <= 5) ADD_FAILURE() << "U+" << std::hex << u;
    }
  }
  EXPECT_EQ(0, wrong);
  iconv_close(dec);
  iconv_close(enc);
}

}  // namespace
