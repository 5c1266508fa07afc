#include <gtest/gtest.h>
#include <windows.h>
#include <dlfcn.h>
#include <iconv.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

// The iconv descriptors open in the process, counted by wrapping the C
// library's functions: the executable's definitions come first for the
// layer's shared library too.
static std::atomic<long> g_openDescriptors{0};
static std::atomic<long> g_opened{0};

template <typename Fn>
static Fn NextDefinition(const char* name) {
  void* sym = dlsym(RTLD_NEXT, name);
  Fn fn;
  memcpy(&fn, &sym, sizeof fn);
  return fn;
}

extern "C" __attribute__((visibility("default"))) iconv_t iconv_open(const char* to, const char* from) {
  using Fn = iconv_t (*)(const char*, const char*);
  static Fn real = NextDefinition<Fn>("iconv_open");
  iconv_t cd = real(to, from);
  if (cd != (iconv_t)-1) {
    ++g_openDescriptors;
    ++g_opened;
  }
  return cd;
}

extern "C" __attribute__((visibility("default"))) int iconv_close(iconv_t cd) {
  using Fn = int (*)(iconv_t);
  static Fn real = NextDefinition<Fn>("iconv_close");
  int r = real(cd);
  if (r == 0) --g_openDescriptors;
  return r;
}

namespace {

// Narrow literals are code page 932; u8 literals stay UTF-8.
struct Sample {
  const char* cp932;
  const char* utf8;
};
const Sample kSamples[] = {
    {"ABCabc123", u8"ABCabc123"},
    {"C:\\dir\\a~b.txt", u8"C:\\dir\\a~b.txt"},  // backslash and tilde stay themselves
    {"全角ＡＢＣ１２３", u8"全角ＡＢＣ１２３"},
    {"ｶﾀｶﾅﾊﾝｶｸ", u8"ｶﾀｶﾅﾊﾝｶｸ"},
    {"工事写真　ソフト表示", u8"工事写真　ソフト表示"},  // ソ/表 end in 0x5C
    {"混在mixｶﾅ漢字～－", u8"混在mixｶﾅ漢字～－"},
    {"①Ⅱ髙﨑", u8"①Ⅱ髙﨑"},  // NEC and IBM extensions
    {"", u8""},
};

TEST(WinCodePage, RoundTripsMixedText) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(s.utf8);
    EXPECT_EQ(win::ToUtf8(s.cp932), s.utf8);
    EXPECT_EQ(win::FromUtf8(s.utf8), s.cp932);
    std::u16string w = win::ToUtf16(s.cp932);
    EXPECT_EQ(win::FromUtf16(w), s.cp932);
    EXPECT_EQ(win::Utf16ToUtf8(w), s.utf8);
  }
}

TEST(WinCodePage, InvalidBytesKeepTheTextAroundThem) {
  // A stray lead byte before ASCII, an unassigned double-byte pair and a
  // lead byte at the end: each becomes one U+FFFD, nothing else is lost.
  const char bad[] = "AB\x81" "1\x85\x40" "表\x82";
  EXPECT_EQ(win::ToUtf8(bad), u8"AB\uFFFD1\uFFFD表\uFFFD");
  EXPECT_FALSE(win::IsValidCp932(bad, strlen(bad)));
  EXPECT_TRUE(win::IsValidCp932("表示", 4));

  const char badUtf8[] = "ok\xC3(\xFF" "end";
  EXPECT_EQ(win::FromUtf8(badUtf8), "ok?(?end");
}

TEST(WinCodePage, UnmappableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(win::FromUtf8("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(win::FromUtf8("\xED\x95\x9C"), "?");
}

TEST(WinCodePage, MultiByteToWideCharSizesAndErrors) {
  const char* s = "表ｱA";
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0), 4);  // 3 characters + NUL
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, s, 2, nullptr, 0), 1);
  WCHAR buf[8];
  EXPECT_EQ(MultiByteToWideChar(932, 0, s, -1, buf, 8), 4);
  EXPECT_EQ(buf[0], 0x8868);
  EXPECT_EQ(buf[1], 0xFF71);
  EXPECT_EQ(buf[2], u'A');
  EXPECT_EQ(buf[3], 0);

  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, s, -1, buf, 2), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "a\x81", -1, buf, 8), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, s, -1, buf, 8), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(WinCodePage, WideCharToMultiByteReportsDefaultCharUse) {
  const WCHAR ok[] = u"写真";
  char out[16];
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, ok, -1, out, sizeof out, nullptr, &used), 5);
  EXPECT_STREQ(out, "写真");
  EXPECT_FALSE(used);

  const WCHAR bad[] = u"x\xD55Cy";  // a Hangul syllable
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, bad, -1, out, sizeof out, "*", &used), 4);
  EXPECT_STREQ(out, "x*y");
  EXPECT_TRUE(used);

  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, ok, -1, nullptr, 0, nullptr, nullptr), 7);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, ok, -1, out, sizeof out, "?", nullptr), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(WinCodePage, CharacterStepsNeverLandOnTrailBytes) {
  const char* s = "a表\\ｱ";  // 'a', 0x95 0x5C, '\', 0xB1
  const char* p = CharNext(s);
  EXPECT_EQ(p, s + 1);
  p = CharNext(p);
  EXPECT_EQ(p, s + 3);
  EXPECT_EQ(CharPrev(s, s + 3), s + 1);
  EXPECT_EQ(CharPrev(s, s + 5), s + 4);
  EXPECT_EQ(CharPrev(s, s), s);
  EXPECT_TRUE(IsDBCSLeadByte(0x95));
  EXPECT_FALSE(IsDBCSLeadByte(0xB1));  // half-width katakana
  EXPECT_FALSE(IsDBCSLeadByte('\\'));
}

TEST(WinCodePage, StringFunctions) {
  char buf[8];
  lstrcpyn(buf, "ab表示", 4);  // room for 3 bytes: "ab" + half of 表 must not be copied
  EXPECT_STREQ(buf, "ab");
  lstrcpyn(buf, "ab表示", 5);
  EXPECT_STREQ(buf, "ab表");

  char up[] = "abcｱ表xyz";
  CharUpper(up);
  EXPECT_STREQ(up, "ABCｱ表XYZ");
  char a[] = "\x83\x61";  // katakana "ャ"-range pair whose trail byte is 'a'
  CharUpper(a);
  EXPECT_STREQ(a, "\x83\x61");

  EXPECT_EQ(lstrcmpi("Photo表", "pHOTO表"), 0);
  EXPECT_LT(lstrcmp("a", "B"), 0);  // word order, not byte order
  EXPECT_LT(lstrcmp("abc", "Abc"), 0);
  EXPECT_EQ(lstrlen(nullptr), 0);
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, "ABC", -1, "abc", -1), CSTR_EQUAL);
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, NORM_IGNOREWIDTH | NORM_IGNORECASE, "ＡＢＣ１", -1, "abc1", -1),
            CSTR_EQUAL);
  EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, "abd", 2, "abc", 2), CSTR_EQUAL);
}

TEST(WinCodePage, WsprintfTakesWindowsFormats) {
  char out[1100];
  LONG neg = -5;
  DWORD big = 4000000000u;
  wsprintf(out, "%ld|%lu|%s|%c|%04X", neg, big, "表示", 'x', 0xBEEFu);
  EXPECT_STREQ(out, "-5|4000000000|表示|x|BEEF");
  std::string longText(2000, 'x');
  EXPECT_EQ(wsprintf(out, "%s", longText.c_str()), 1024);  // wsprintf's own limit
}

// Converts when its thread ends, after the thread's converters were closed.
struct ConvertsAtThreadEnd {
  std::string* out = nullptr;
  ~ConvertsAtThreadEnd() {
    if (out) *out = win::ToUtf8("表示");
  }
};

TEST(WinCodePage, ThreadsCloseTheirConverters) {
  const long before = g_openDescriptors;
  const long openedBefore = g_opened;
  for (int i = 0; i < 300; ++i) {
    std::thread([] {
      EXPECT_EQ(u8"表示", win::ToUtf8("表示"));
      EXPECT_EQ("表示", win::FromUtf8(u8"表示"));
      EXPECT_EQ(u"表", win::ToUtf16("表"));
    }).join();
  }
  // Each thread opened its own converters, and every one was closed.
  EXPECT_GE(g_opened - openedBefore, 300 * 3);
  EXPECT_EQ(before, g_openDescriptors);

  // A conversion from a thread-local object destroyed after the thread's
  // converters still works, and leaves nothing open.
  std::string late;
  std::thread([&late] {
    thread_local ConvertsAtThreadEnd converter;
    converter.out = &late;
    win::FromUtf8(u8"x");
  }).join();
  EXPECT_EQ(u8"表示", late);
  EXPECT_EQ(before, g_openDescriptors);
}

}  // namespace
