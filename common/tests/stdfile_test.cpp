// Record reading of text and XML files, memory text files and XML tags.
#include "StdFile.h"

#include <win/pathmap.h>
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class StdFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/common_stdfile_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    linux_ = tmpl;
    path_ = win::ToWindowsPath(linux_);
  }
  void TearDown() override { unlink(linux_.c_str()); }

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
  EXPECT_EQ((V{"a\nb\nc\n"}), Records("a\nb\nc\n"));
  EXPECT_EQ((V{"<x>1</x>", "<y>2</y>"}), Records("<x>1</x><y>2</y>"));
  EXPECT_EQ((V{"<r>", "<x>1</x>", "\n</r>"}), Records("<r>\r\n<x>1</x>\n</r>"));
  EXPECT_EQ(V{}, Records(""));
}

TEST_F(StdFileTest, SerchStrStopsAfterTheTag) {
  FILE* f = fopen(linux_.c_str(), "wb");
  fputs("<a>\r\n<b>1</b>\r\n<c>2</c>", f);
  fclose(f);
  CStdFile file;
  ASSERT_TRUE(file.Open(path_.c_str(), CFile::modeRead));
  EXPECT_EQ(1, SerchStr(file, "B"));
  CString rec;
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_STREQ("<c>2</c>", rec);
  EXPECT_EQ(0, SerchStr(file, "a"));
}

TEST_F(StdFileTest, Utf16GivesTheSameRecordsAsAnsi) {
  using V = std::vector<std::string>;
  std::u16string text = u"写真\r\n<名前>P0000001.JPG</名前><b>x</b>\r\n";
  EXPECT_EQ((V{"写真", "<名前>P0000001.JPG</名前>", "<b>x</b>"}), Records(Utf16(text)));
  // A long UTF-16 file crosses several blocks.
  std::u16string big;
  for (int i = 0; i < 600; i++) big += u"行\r\n";
  std::vector<std::string> recs = Records(Utf16(big));
  ASSERT_EQ(600u, recs.size());
  EXPECT_EQ("行", recs.back());
}

TEST_F(StdFileTest, InvalidBytesKeepTheValidRecords) {
  using V = std::vector<std::string>;
  // A lone lead byte and bytes that are no CP932 at all.
  EXPECT_EQ((V{"ok1", "\x81", "\xFF\xFD", "ok2"}), Records("ok1\r\n\x81\r\n\xFF\xFD\r\nok2\r\n"));
  // An unpaired surrogate in UTF-16 becomes one replacement character.
  std::string u = Utf16(u"a\r\n");
  u += '\0';
  u += '\xD8';  // a high surrogate alone
  u += Utf16(u"b\r\nc").substr(2);
  std::vector<std::string> recs = Records(u);
  ASSERT_EQ(3u, recs.size());
  EXPECT_EQ("a", recs[0]);
  EXPECT_EQ("c", recs[2]);
}

TEST_F(StdFileTest, RecordsAcrossABlockBoundaryAndRewind) {
  std::string line(1023, 'x');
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
  file.SeekToBegin();
  ASSERT_TRUE(file.ReadString(rec));
  EXPECT_EQ(1023, rec.GetLength());
  file.SeekToBegin();
  EXPECT_EQ(0, SerchStr(file, "none"));
}

TEST(StdMemFile, WritesCrLfAndReadsLines) {
  CStdMemFile mem;
  mem.WriteString("a\nb");
  EXPECT_EQ(4u, mem.GetLength());
  mem.SeekToBegin();
  char raw[4];
  mem.Read(raw, 4);
  EXPECT_EQ(std::string("a\r\nb"), std::string(raw, 4));
  mem.SeekToBegin();
  CString line;
  ASSERT_TRUE(mem.ReadString(line));
  EXPECT_STREQ("a", line);
  ASSERT_TRUE(mem.ReadString(line));
  EXPECT_STREQ("b", line);
  EXPECT_FALSE(mem.ReadString(line));
}

TEST(XmlTags, OneLineElements) {
  EXPECT_STREQ("P0000001.JPG", GetData("  <写真ファイル名>P0000001.JPG</写真ファイル名>"));
  EXPECT_STREQ("", GetData("<a></a>"));
  EXPECT_STREQ("", GetData("<a x=\"1\">v</a>"));  // attributes become part of the name
  EXPECT_STREQ("v", GetData("<A>v</a>"));
  EXPECT_STREQ("", GetData("no tag"));
  EXPECT_STREQ("a", Rmrkagi("x<a>y"));
  EXPECT_STREQ("        <n>", kagi(2, "n"));
  EXPECT_STREQ("    <n>\n", rkagi(1, "n"));
  EXPECT_STREQ("</n>\n", skagi(0, "n"));
  EXPECT_STREQ("</n>", skagisub("n"));
  EXPECT_STREQ("---", strrep('-', 3));
  char buf[] = "x\r\n";
  delcrlf(buf);
  EXPECT_STREQ("x\r", buf);

  EXPECT_STREQ("a&lt;b&amp;c&quot;&apos;&gt;", XmlYoyaku::XmlYoyaku2Str("a<b&c\"'>"));
  EXPECT_STREQ("a<b&c\"'>", XmlYoyaku::XmlStr2Yoyaku("a&lt;b&amp;c&quot;&apos;&gt;"));
  EXPECT_STREQ("<", XmlYoyaku::XmlStr2Yoyaku("&amp;lt;"));
  EXPECT_STREQ("a<b", XmlYoyaku::XmlStr2Yoyaku("a&ltb"));
}
