// Record reading of text and XML files, memory text files and XML tags.
#include "StdFile.h"

#include <win/pathmap.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a temporary file of its own under two names: linux_ for the stdio calls that
// write it and path_, the Windows form, for CStdFile. The tests write first, close, and then open
// for reading.
class StdFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // mkstemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/common_stdfile_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    linux_ = tmpl;
    path_ = win::ToWindowsPath(linux_);
  }
  void TearDown() override { unlink(linux_.c_str()); }

  // Writes the bytes as they are, in binary mode, and collects records until ReadString returns
  // false. A failed Open gives an empty list, which looks the same as an empty file.
  std::vector<std::string> Records(const std::string& bytes) {
    FILE* f = fopen(linux_.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    CStdFile file;
    std::vector<std::string> out;
    if (!file.Open(path_.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::typeText)) return out;
    CString rec;
    while (file.ReadString(rec)) out.push_back((LPCTSTR)rec);
    return out;
  }

  std::string linux_, path_;
};

std::string Utf16(const std::u16string& s) {
  // FF FE is the little-endian byte order mark. Each unit follows low byte first, so 'a' becomes
  // 61 00; a character above U+FFFF arrives here already split into two units.
  std::string out = "\xFF\xFE";
  for (char16_t c : s) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

}  // namespace

TEST_F(StdFileTest, RecordsEndAtCarriageReturnsAndClosingTags) {
  using V = std::vector<std::string>;
  EXPECT_EQ((V{"a", "b"}), Records("a\r\nb\r\n"));
  EXPECT_EQ((V{"a", "b"}), Records("a\rb"));
  // A line feed alone does not end a record; it stays in the text. Only the one right after a
  // carriage return is dropped.
  EXPECT_EQ((V{"a\nb\nc\n"}), Records("a\nb\nc\n"));
  EXPECT_EQ((V{"<x>1</x>", "<y>2</y>"}), Records("<x>1</x><y>2</y>"));
  // "<r>" ends at the CR and its LF is dropped. "<x>1</x>" ends at its closing tag, so the LF
  // behind it has no CR before it and opens the next record.
  EXPECT_EQ((V{"<r>", "<x>1</x>", "\n</r>"}), Records("<r>\r\n<x>1</x>\n</r>"));
  EXPECT_EQ(V{}, Records(""));
}

TEST_F(StdFileTest, SerchStrStopsAfterTheTag) {
  FILE* f = fopen(linux_.c_str(), "wb");
  fputs("<a>\r\n<b>1</b>\r\n<c>2</c>", f);
  fclose(f);
  CStdFile file;
  ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeRead));
  // The tag is matched without regard to case. The position is left behind the record that holds
  // it, so the next read gives "<c>2</c>" with no empty record for the line end between them.
  EXPECT_EQ(1, SerchStr(file, "B"));
  CString rec;
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_STREQ("<c>2</c>", rec);
  // The search runs forward from the current position and does not rewind, so "<a>" at the start
  // is no longer found. Call SeekToBegin first to search the whole file.
  EXPECT_EQ(0, SerchStr(file, "a"));
}

TEST_F(StdFileTest, Utf16GivesTheSameRecordsAsAnsi) {
  using V = std::vector<std::string>;
  std::u16string text = u"写真\r\n<名前>P0000001.JPG</名前><b>x</b>\r\n";
  EXPECT_EQ((V{"写真", "<名前>P0000001.JPG</名前>", "<b>x</b>"}), Records(Utf16(text)));
  // A long UTF-16 file crosses several blocks.
  std::u16string big;
  // 600 records of three units make 3600 bytes plus the mark. With blocks of 1024 bytes the first
  // one ends after 170 whole records and the "行" of the next, so a record is cut in the middle.
  for (int i = 0; i < 600; i++) big += u"行\r\n";
  std::vector<std::string> recs = Records(Utf16(big));
  ASSERT_EQ(600u, recs.size());
  EXPECT_EQ("行", recs.back());
}

TEST_F(StdFileTest, InvalidBytesKeepTheValidRecords) {
  using V = std::vector<std::string>;
  // A lone lead byte and bytes that are no CP932 at all.
  EXPECT_EQ((V{"ok1", "\x81", "\xFF\xFD", "ok2"}), Records("ok1\r\n\x81\r\n\xFF\xFD\r\nok2\r\n"));
}

// A UTF-16 character that code page 932 lacks stops the reading where it
// stands and is named; no "?" is read in its place.
TEST_F(StdFileTest, Utf16CharacterWithoutACodePageFormStopsTheReading) {
  using V = std::vector<std::string>;
  std::string lone = Utf16(u"a\r\n");
  // U+D83D is stored as 3D D8. The substr below drops the second byte order mark, so a plain "b"
  // follows where the low surrogate would have to be.
  lone += std::string("\x3D\xD8", 2);  // a high surrogate alone
  lone += Utf16(u"b\r\nc").substr(2);
  // The pair of an emoji cut by the end of the first block.
  std::u16string cut(508, u'x');
  // The mark, 508 letters, CR and LF are 511 units; the high surrogate is the 512th and fills the
  // 1024-byte block, which leaves the low surrogate to the next one.
  cut += u"\r\n\U0001F600\r\n";
  // records holds what comes before the line with the bad character. The start of that line is not
  // handed out: "<a>caf" in the second case gives no record.
  struct Case {
    const char* what;
    std::string bytes;
    V records;
    const char* named;  // in the failure text
  } cases[] = {
      {"an emoji", Utf16(u"一\r\n題名\U0001F600です\r\n三\r\n"), V{"一"}, "2 行目：文字 U+1F600 は"},
      {"a letter the code page lacks", Utf16(u"<a>caf\u00E9</a>\r\n"), V{}, "1 行目：文字 U+00E9 は"},
      {"a lone surrogate", lone, V{"a"}, "2 行目：文字 U+D83D は"},
      {"a pair across two blocks", Utf16(cut), V{std::string(508, 'x')}, "2 行目：文字 U+1F600 は"},
      {"nothing wrong", Utf16(u"一\r\n二\r\n"), V{"一", "二"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fopen(linux_.c_str(), "wb");
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    CStdFile file;
    ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeRead));
    V got;
    CString rec;
    while (file.ReadString(rec)) got.push_back((LPCTSTR)rec);
    EXPECT_EQ(c.records, got);
    for (const std::string& r : got) EXPECT_EQ(std::string::npos, r.find('?'));
    if (!c.named) {
      // ReadString returns false both at the end of the file and at a stop, so a caller has to ask
      // Failed() afterwards to know whether the file was read to its end.
      EXPECT_FALSE(file.Failed());
      continue;
    }
    ASSERT_TRUE(file.Failed());
    std::string text = (LPCTSTR)file.FailureText();
    EXPECT_NE(std::string::npos, text.find(c.named)) << text;
    EXPECT_NE(std::string::npos, text.find((LPCTSTR)file.GetFileName())) << text;
    // Read again from the start: the same stop, and no record past it.
    file.SeekToBegin();
    got.clear();
    while (file.ReadString(rec)) got.push_back((LPCTSTR)rec);
    EXPECT_EQ(c.records, got);
    EXPECT_TRUE(file.Failed());
  }
}

TEST_F(StdFileTest, RecordsAcrossABlockBoundaryAndRewind) {
  std::string line(1023, 'x');
  // The LF is then the first byte of the second block. The reader has to remember the CR across
  // the refill, or the second record would come out as "\nsecond".
  std::string bytes = line + "\r\nsecond\r\n";  // CR is the last byte of the first block
  FILE* f = fopen(linux_.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  CStdFile file;
  ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeRead));
  CString rec;
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_EQ(1023, rec.GetLength());
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_STREQ("second", rec);
  EXPECT_FALSE(file.ReadString(rec));
  // Reading has reached the end here, so the rewind must also drop the buffered block and the end
  // state, not just move the file position.
  file.SeekToBegin();
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_EQ(1023, rec.GetLength());
  file.SeekToBegin();
  EXPECT_EQ(0, SerchStr(file, "none"));
}

TEST(StdMemFile, WritesCrLfAndReadsLines) {
  CStdMemFile mem;
  mem.WriteString("a\nb");
  // Three characters go in and four bytes are stored, since the LF is written as CR LF.
  EXPECT_EQ(4u, mem.GetLength());
  mem.SeekToBegin();
  char raw[4];
  mem.Read(raw, 4);
  EXPECT_EQ(std::string("a\r\nb"), std::string(raw, 4));
  mem.SeekToBegin();
  CString line;
  ASSERT_TRUE(mem.ReadString(line));
  EXPECT_STREQ("a", line);
  // The last line has no line end and still counts as a line; false comes only after it.
  ASSERT_TRUE(mem.ReadString(line));
  EXPECT_STREQ("b", line);
  EXPECT_FALSE(mem.ReadString(line));
}

TEST(XmlTags, OneLineElements) {
  EXPECT_STREQ("P0000001.JPG", GetData("  <写真ファイル名>P0000001.JPG</写真ファイル名>"));
  EXPECT_STREQ("", GetData("<a></a>"));
  EXPECT_STREQ("", GetData("<a x=\"1\">v</a>"));  // attributes become part of the name
  // The closing tag is compared with the opening one without regard to case.
  EXPECT_STREQ("v", GetData("<A>v</a>"));
  EXPECT_STREQ("", GetData("no tag"));
  EXPECT_STREQ("a", Rmrkagi("x<a>y"));
  // The indent is four spaces a level, so level 2 gives eight. rkagi and skagi add a line feed,
  // while kagi and skagisub do not.
  EXPECT_STREQ("        <n>", kagi(2, "n"));
  EXPECT_STREQ("    <n>\n", rkagi(1, "n"));
  EXPECT_STREQ("</n>\n", skagi(0, "n"));
  EXPECT_STREQ("</n>", skagisub("n"));
  EXPECT_STREQ("---", strrep('-', 3));
  char buf[] = "x\r\n";
  delcrlf(buf);
  // Only the LF is removed, in place; the CR stays.
  EXPECT_STREQ("x\r", buf);

  EXPECT_STREQ("a&lt;b&amp;c&quot;&apos;&gt;", XmlYoyaku::XmlYoyaku2Str("a<b&c\"'>"));
  EXPECT_STREQ("a<b&c\"'>", XmlYoyaku::XmlStr2Yoyaku("a&lt;b&amp;c&quot;&apos;&gt;"));
  // "&amp;" is decoded before "&lt;", and its result is decoded again: "&amp;lt;" becomes "&lt;"
  // and then "<".
  EXPECT_STREQ("<", XmlYoyaku::XmlStr2Yoyaku("&amp;lt;"));
  // An entity is recognised even without its semicolon.
  EXPECT_STREQ("a<b", XmlYoyaku::XmlStr2Yoyaku("a&ltb"));
}
