/*
 * Checks the Windows C runtime functions for paths, multibyte text, case, kana, numbers and
 * formatting. The text is in code page 932, where a character may take two bytes and the second
 * can equal a backslash or a letter, so many cases would fail if a function looked at single
 * bytes. The tests share just the constant kSplit table and can run in any order.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <mbstring.h>
#include <tchar.h>

namespace {

// Folder and file names whose last byte is 0x5C ("表" = 95 5C, "ソ" = 83 5C,
// "能" = 94 5C): that byte is a trail byte, not a separator.
struct SplitCase {
  const char* path;
  const char* drive;
  const char* dir;
  const char* fname;
  const char* ext;
};
// The rows also cover a slash as separator, a name with two dots, a network path without a drive,
// and a dot in a folder name that must not start an extension.
const SplitCase kSplit[] = {
    {"C:\\表\\ソフト.txt", "C:", "\\表\\", "ソフト", ".txt"},
    {"D:/機能/表", "D:", "/機能/", "表", ""},
    {"表\\能.dat.bak", "", "表\\", "能.dat", ".bak"},
    {"\\\\srv\\共有\\ソ", "", "\\\\srv\\共有\\", "ソ", ""},
    {"ファイル表", "", "", "ファイル表", ""},
    {"C:\\dir.v2\\noext", "C:", "\\dir.v2\\", "noext", ""},
};

TEST(WinCrt, SplitPathRespectsTrailBytes) {
  for (const SplitCase& c : kSplit) {
    SCOPED_TRACE(win::ToUtf8(c.path));
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(c.path, drive, dir, fname, ext);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    EXPECT_STREQ(fname, c.fname);
    EXPECT_STREQ(ext, c.ext);
    char joined[_MAX_PATH];
    _makepath(joined, drive, dir, fname, ext);
    EXPECT_STREQ(joined, c.path);
  }
}

TEST(WinCrt, MakePathAddsSeparatorAfterTrailByte) {
  char out[_MAX_PATH];
  // The drive and the extension come without colon and dot, which _makepath has to add as well.
  _makepath(out, "C", "\\写真\\表", "ソ", "jpg");  // directory ends in 0x5C trail byte
  EXPECT_STREQ(out, "C:\\写真\\表\\ソ.jpg");
}

TEST(WinCrt, MultibyteSearchSkipsTrailBytes) {
  // Byte offsets: a is 0, the backslash 1, 表 2 and 3, ソ 4 and 5, b 6, which makes seven bytes but
  // five characters.
  const unsigned char* s = (const unsigned char*)"a\\表ソb";
  EXPECT_EQ(_mbsrchr(s, '\\'), s + 1);
  EXPECT_EQ(_mbschr(s + 2, '\\'), nullptr);
  EXPECT_EQ(_mbschr(s, 0x835C), s + 4);
  EXPECT_EQ(_mbsstr(s, (const unsigned char*)"ソ"), s + 4);
  EXPECT_EQ(_mbsstr(s, (const unsigned char*)"\\\x83"), nullptr);  // would start on a trail byte
  EXPECT_EQ(_mbslen(s), 5u);
  EXPECT_EQ(_mbsinc(s + 2), s + 4);
  EXPECT_EQ(_mbsdec(s, s + 6), s + 4);
  EXPECT_EQ(_mbsnextc(s + 2), 0x955Cu);
  EXPECT_TRUE(_ismbblead(0x95));
  EXPECT_TRUE(_ismbbtrail(0x5C));
  EXPECT_EQ(_mbclen(s + 2), 2u);
  EXPECT_STREQ(_tcsrchr("表\\ソ", '\\'), "\\ソ");
}

TEST(WinCrt, ByteCopyNeverSplitsACharacter) {
  unsigned char out[8];
  memset(out, 'x', sizeof out);
  _mbsnbcpy(out, (const unsigned char*)"ab表", 3);  // the 2-byte character does not fit
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 'x');
}

TEST(WinCrt, CaseFunctionsChangeSingleByteLettersOnly) {
  unsigned char s[] = "ab\x83\x61ｱz";
  _mbsupr(s);
  EXPECT_STREQ((char*)s, "AB\x83\x61ｱZ");
  EXPECT_EQ(_mbsicmp((const unsigned char*)"PHOTO写真", (const unsigned char*)"photo写真"), 0);
  // The trail bytes 0x61 and 0x41 differ just as 'a' and 'A' do, so folding case byte by byte
  // would make these two characters equal.
  EXPECT_NE(_mbsicmp((const unsigned char*)"\x83\x61", (const unsigned char*)"\x83\x41"), 0);
  EXPECT_EQ(_stricmp("ABC", "abc"), 0);
  EXPECT_LT(_strnicmp("abc", "ABD", 3), 0);
  EXPECT_EQ(_strnicmp("abc", "ABD", 2), 0);
}

TEST(WinCrt, WidthAndKanaConversion) {
  EXPECT_EQ(_mbbtombc('A'), 0x8260u);
  EXPECT_EQ(_mbbtombc('1'), 0x8250u);
  EXPECT_EQ(_mbbtombc(0xB1), 0x8341u);  // ｱ -> ア
  EXPECT_EQ(_mbctombb(0x8341), 0xB1u);
  EXPECT_EQ(_mbctombb(0x8140), (unsigned)' ');
  EXPECT_EQ(_mbctombb(0x889F), 0x889Fu);  // a kanji has no half-width form
  EXPECT_EQ(_mbctohira(0x8341), 0x82A0u);  // ア -> あ
  EXPECT_EQ(_mbctokata(0x82A0), 0x8341u);
  // Counted from 0x829F, ん is at 0x52. 0x8340 + 0x52 is 0x8392, and one more skips 0x7F, which is
  // not a valid trail byte.
  EXPECT_EQ(_mbctokata(0x82F1), 0x8393u);  // ん -> ン
}

TEST(WinCrt, NumberConversions) {
  char buf[72];
  EXPECT_STREQ(_itoa(-42, buf, 10), "-42");
  // Base 16 shows the 32-bit pattern without a sign, while base 10 keeps the minus.
  EXPECT_STREQ(_itoa(-1, buf, 16), "ffffffff");
  EXPECT_STREQ(_ltoa(255, buf, 2), "11111111");
  EXPECT_STREQ(_ultoa(4000000000u, buf, 10), "4000000000");
  EXPECT_STREQ(_i64toa(-9000000000LL, buf, 10), "-9000000000");
  EXPECT_EQ(_atoi64("12345678901"), 12345678901LL);
}

TEST(WinCrt, SnprintfReportsOverflowLikeTheMicrosoftLibrary) {
  char buf[8];
  memset(buf, '#', sizeof buf);
  EXPECT_EQ(_snprintf(buf, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(std::string(buf, 5), "abcd#");  // no terminator when full
  EXPECT_EQ(_snprintf(buf, sizeof buf, "%I64d", (long long)-7), 2);
  EXPECT_STREQ(buf, "-7");
  LONG v = -3;
  EXPECT_EQ(_snprintf(buf, sizeof buf, "%ld", v), 2);
  EXPECT_STREQ(buf, "-3");
  EXPECT_EQ(_scprintf("%05d", 42), 5);
}

}  // namespace
