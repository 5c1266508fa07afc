// CString on code page 932 text. The fixtures use characters whose second
// byte is an ASCII character: 表 (95 5C "\"), ソ (83 5C), ポ (83 7C "|"),
// − (81 7C), ア (83 41 "A"), ヂ (83 61 "a"), ビ (83 72 "r").
#include <afx.h>
#include <gtest/gtest.h>

#include <string>

// Formats without the compiler's printf check, for the Microsoft size prefixes.
static CString Fmt(LPCTSTR lpszFormat, ...) {
  // The va_list goes to FormatV, as a variadic function can't hand its own arguments on to another
  // variadic one.
  va_list args;
  va_start(args, lpszFormat);
  CString s;
  s.FormatV(lpszFormat, args);
  va_end(args);
  return s;
}

// Expected values are byte offsets, so a double-byte character ahead of the hit adds two. In the
// ReverseFind row, "C:\" takes bytes 0-2 and 予定表 takes 3-8, so the real backslash is at 9, while
// the 5C bytes at 8 and 11 are trail bytes.
TEST(CStringMbcs, SearchesNeverMatchTrailBytes) {
  struct Case {
    const char* text;
    const char* op;
    const char* arg;
    int expected;
  } cases[] = {
      {"表\\x", "Find", "\\", 2},
      {"表ソ", "Find", "\\", -1},
      {"ポ|", "Find", "|", 2},
      {"C:\\予定表\\ソ", "ReverseFind", "\\", 9},
      {"表ソ", "ReverseFind", "\\", -1},
      {"表\\表", "FindStr", "\\", 2},
      {"ソ\\表", "FindStr", "\\表", 2},
      {"表−|", "FindOneOf", "\\|", 4},
      {"abc表", "FindOneOf", "表", 3},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    // No row expects -2, so an op name that matches no branch fails instead of passing as "not
    // found".
    int got = -2;
    std::string op = c.op;
    // arg[0] selects the single-character overload; FindStr passes the whole text.
    if (op == "Find") got = s.Find(c.arg[0]);
    if (op == "ReverseFind") got = s.ReverseFind(c.arg[0]);
    if (op == "FindStr") got = s.Find(c.arg);
    if (op == "FindOneOf") got = s.FindOneOf(c.arg);
    EXPECT_EQ(c.expected, got) << c.op << " in case " << (&c - cases);
  }
  CString s("表\\表\\");
  // 表 fills bytes 0-1 and 3-4, and the backslashes are at 2 and 5. A start at the end (6) or
  // beyond it (99) gives -1.
  EXPECT_EQ(5, s.Find('\\', 4));  // starting on the trail byte of 表
  EXPECT_EQ(-1, s.Find('\\', 6));
  EXPECT_EQ(-1, s.Find("x", 99));
}

TEST(CStringMbcs, EditingKeepsDoubleByteCharactersWhole) {
  struct Case {
    const char* text;
    const char* op;
    const char* expected;
    // Replacements or removals made; -1 for operations that return no count, where n keeps its
    // first value.
    int count;
  } cases[] = {
      {"ソフト\\表", "Replace\\/", "ソフト/表", 1},
      {"表\\ソ\\", "ReplaceStr", "表/ソ/", 2},
      {"表\\ソ\\", "Remove", "表ソ", 2},
      {"ビabc", "MakeUpper", "ビABC", -1},
      {"アABC", "MakeLower", "アabc", -1},
      {"a表bソ", "MakeReverse", "ソb表a", -1},
      {"表\\\\", "TrimRight\\", "表", -1},
      {"ポ||", "TrimRight|", "ポ", -1},
      {"\\\\表", "TrimLeft\\", "表", -1},
      {"  表 \t\r\n", "Trim", "表", -1},
      {"表\\x", "SpanExcluding", "表", -1},
      {"表表ソ", "SpanIncluding", "表表", -1},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    std::string op = c.op;
    int n = -1;
    // The suffix of an op name shows the argument used. Character and string overloads are both
    // covered, as they are separate functions.
    if (op == "Replace\\/") n = s.Replace('\\', '/');
    if (op == "ReplaceStr") n = s.Replace("\\", "/");
    if (op == "Remove") n = s.Remove('\\');
    if (op == "MakeUpper") s.MakeUpper();
    if (op == "MakeLower") s.MakeLower();
    if (op == "MakeReverse") s.MakeReverse();
    if (op == "TrimRight\\") s.TrimRight("\\");
    if (op == "TrimRight|") s.TrimRight('|');
    if (op == "TrimLeft\\") s.TrimLeft('\\');
    if (op == "Trim") s.Trim();
    // The Span functions return a new string, so the result is assigned; the operations above edit
    // s in place.
    if (op == "SpanExcluding") s = s.SpanExcluding("\\");
    if (op == "SpanIncluding") s = s.SpanIncluding("表");
    EXPECT_STREQ(c.expected, s) << c.op;
    EXPECT_EQ(c.count, n) << c.op;
  }
}

TEST(CStringMbcs, CompareNoCaseFoldsOnlySingleByteLetters) {
  EXPECT_EQ(0, CString("アbc表").CompareNoCase("アBC表"));
  // Folding byte by byte would turn 61 into 41 and make these two characters equal.
  EXPECT_NE(0, CString("ア").CompareNoCase("ヂ"));  // 83 41 vs 83 61
  // Without folding, "a" (61) would sort after "A" (41) and the sign would be positive.
  EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
  EXPECT_GT(CString("b").Compare("a"), 0);
  EXPECT_TRUE(CString("x") == "x");
  EXPECT_TRUE("y" != CString("x"));
  EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, ExtractionClampsLikeTheClassLibrary) {
  CString s("abcdef");
  EXPECT_STREQ("cd", s.Mid(2, 2));
  EXPECT_STREQ("ef", s.Mid(4, 99));
  EXPECT_STREQ("", s.Mid(99, 2));
  // A negative start counts as 0, with the length still 2.
  EXPECT_STREQ("ab", s.Mid(-3, 2));
  EXPECT_STREQ("", s.Left(-1));
  EXPECT_STREQ("abcdef", s.Left(10));
  EXPECT_STREQ("def", s.Right(3));
  EXPECT_EQ(6, s.GetLength());
  // Lengths are in bytes, so one double-byte character counts as 2.
  EXPECT_EQ(2, CString("表").GetLength());
}

TEST(CString, BuffersAndInPlaceEdits) {
  CString s;
  char* p = s.GetBuffer(10);
  strcpy(p, "hello");
  // With no argument the length is taken from the terminating null that strcpy wrote.
  s.ReleaseBuffer();
  EXPECT_EQ(5, s.GetLength());
  s.Insert(0, "[");
  // An index past the end appends.
  s.Insert(99, ']');
  EXPECT_STREQ("[hello]", s);
  s.Delete(1, 2);
  EXPECT_STREQ("[llo]", s);
  s += s;  // appending itself
  EXPECT_STREQ("[llo][llo]", s);
  // The source points into the buffer being changed. Offset 6 of "[llo][llo]" is "llo]", which
  // goes in after the first bracket.
  s.Insert(1, (LPCTSTR)s + 6);  // inserting a part of itself
  EXPECT_STREQ("[llo]llo][llo]", s.Left(9) + s.Mid(9));
  // The length is set to 3 at once, so memcpy needs no terminator and no ReleaseBuffer follows.
  memcpy(s.GetBufferSetLength(3), "xyz", 3);
  EXPECT_STREQ("xyz", s);
  s.Empty();
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_STREQ("aaa", CString('a', 3));
  EXPECT_STREQ("ab", CString("abc", 2));
}

TEST(CString, TokenizeAndSubStrings) {
  CString s("  a,b;;c  ");
  int pos = 0;
  std::string got;
  // Runs of delimiters are skipped, so ";;" yields no empty token; pos becomes -1 once no token is
  // left.
  for (CString t = s.Tokenize(" ,;", pos); pos != -1; t = s.Tokenize(" ,;", pos)) got += std::string("[") + (LPCTSTR)t + "]";
  EXPECT_EQ("[a][b][c]", got);

  CString field;
  EXPECT_TRUE(AfxExtractSubString(field, "表\\b\\c", 1, '\\'));
  EXPECT_STREQ("b", field);
  EXPECT_TRUE(AfxExtractSubString(field, "表\\b", 0, '\\'));
  EXPECT_STREQ("表", field);
  // The default separator is a newline. Fields count from 0, so index 2 of two fields fails and
  // empties the result.
  EXPECT_FALSE(AfxExtractSubString(field, "a\nb", 2));
  EXPECT_STREQ("", field);

  CString msg;
  LPCTSTR args[] = {"one", "表"};
  AfxFormatStrings(msg, "%2 / %1 100%", args, 2);
  EXPECT_STREQ("表 / one 100%", msg);
}

TEST(CString, FormatFollowsPrintfWithMicrosoftSizes) {
  CString s;
  s.Format("%d|%5.2f|%s|%-3s|%x", 42, 3.14159, "表", "a", 255u);
  EXPECT_STREQ("42| 3.14|表|a  |ff", s);
  long long big = 1234567890123LL;
  EXPECT_STREQ("1234567890123", Fmt("%I64d", big));
  EXPECT_STREQ("-5|7", Fmt("%ld|%lu", (LONG)-5, (DWORD)7));
  std::string longText(1000, 'x');
  s.Format("<%s>", longText.c_str());
  EXPECT_EQ(1002, s.GetLength());
  s.AppendFormat("%03d", 7);
  EXPECT_STREQ("007", s.Right(3));

  // Inserts are chosen by number, so the text may use them out of order; %n becomes CR LF.
  s.FormatMessage("%2 は %1!d! 件%n", 3, "写真");
  EXPECT_STREQ("写真 は 3 件\r\n", s);
}
