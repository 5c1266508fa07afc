// The suite headers come first: they declare the CRT structures that the
// system headers pulled in by the test framework would otherwise shadow.
#include "test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TokenEx.h"
#include "test_util.h"

namespace {

std::string JoinPieces(const CStringArray& a) {
  std::string s;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) s += "[" + std::string(a[i]) + "]";
  return s;
}

TEST(TokenEx, Split) {
  struct {
    const char* text;
    const char* sep;
    const char* pieces;
  } cases[] = {
      {"a\\b", "\\", "[a][b]"},
      {"\\a\\", "\\", "[][a][]"},
      {"", "\\", "[]"},
      {"a\\\\b", "\\", "[a][][b]"},
      {"表\\ソ", "\\", "[表][ソ]"},  // second bytes 0x5C are not separators
      {"a::b", "::", "[a][b]"},
  };
  for (auto& c : cases) {
    CStringArray a;
    CTokenEx().Split(c.text, c.sep, a);
    EXPECT_EQ(c.pieces, JoinPieces(a)) << c.text;
  }
}

TEST(TokenEx, JoinAndGetString) {
  CStringArray a;
  a.Add("a");
  a.Add("b");
  EXPECT_EQ(CString("a\\b"), CTokenEx().Join("\\", a));
  EXPECT_EQ(CString("a--b-"), CTokenEx().Join("--", a));
  CStringArray none;
  EXPECT_EQ(CString(""), CTokenEx().Join(",", none));

  CString text = ",,a,b";
  EXPECT_EQ(CString("a"), CTokenEx().GetString(text, ","));
  EXPECT_EQ(CString("b"), text);
  EXPECT_EQ(CString("b"), CTokenEx().GetString(text, ","));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(CString(""), CTokenEx().GetString(text, ","));
}

TEST(TokenEx, SplitPath) {
  struct {
    int folderOnly;
    const char* path;
    const char *drive, *dir, *name, *ext;
  } cases[] = {
      {0, "C:\\dir.x\\file", "C:", "dir.x", "file", ""},
      {0, "C:\\a\\b\\f.xml", "C:", "a\\b", "f", "xml"},
      {1, "C:\\a\\b\\f.xml", "C:", "a\\b\\f.xml", "", ""},
      {0, "\\\\srv\\share\\d\\f.txt", "\\\\srv\\share", "d", "f", "txt"},
      {0, "\\\\srv", "\\\\srv", "", "srv", ""},
  };
  for (auto& c : cases) {
    CString drive, dir, name, ext;
    CTokenEx().SplitPath(c.folderOnly, c.path, drive, dir, name, ext);
    EXPECT_EQ(CString(c.drive), drive) << c.path;
    EXPECT_EQ(CString(c.dir), dir) << c.path;
    EXPECT_EQ(CString(c.name), name) << c.path;
    EXPECT_EQ(CString(c.ext), ext) << c.path;
  }
}

TEST(PathFunctions, ExistCutCreate) {
  std::string dir = testutil::TempDir();
  testutil::WriteBytes(dir + "/f.txt", "x");
  EXPECT_EQ(1, ExistPath(dir.c_str(), 1));
  EXPECT_EQ(0, ExistPath(dir.c_str(), 0));
  EXPECT_EQ(1, ExistPath((dir + "/f.txt").c_str(), 0));
  EXPECT_EQ(0, ExistPath((dir + "/f.txt").c_str(), 1));
  EXPECT_EQ(0, ExistPath((dir + "/none").c_str(), 0));
  EXPECT_EQ(0, ExistPath((dir + "\\").c_str(), 1));
  EXPECT_EQ(0, ExistPath("C:", 1));
  // Other spellings of a name's case, wildcards (the first match) and a
  // link that leads nowhere name entries as the platform's search finds them.
  ASSERT_EQ(0, symlink("nowhere", (dir + "/dangling").c_str()));
  struct {
    std::string path;
    int folder, expected;
  } found[] = {
      {dir + "/F.TXT", 0, 1}, {dir + "/F.TXT", 1, 0}, {dir + "/*.txt", 0, 1}, {dir + "/n*", 0, 0},
      {dir + "/dangling", 0, 1}, {dir + "/DANGLING", 0, 1},
  };
  for (const auto& c : found) EXPECT_EQ(c.expected, ExistPath(c.path.c_str(), c.folder)) << c.path << " " << c.folder;

  CString p = "C:\\a\\\\";
  CutBackslash(p);
  EXPECT_EQ(CString("C:\\a\\"), p);

  EXPECT_EQ(CString("C:\\a\\b\\"), GetDriveDir("C:\\a\\b\\f.xml"));

  std::string deep = dir + "\\b\\c";
  EXPECT_NE(0, CreateNestedDir(deep.c_str()));
  EXPECT_EQ(1, ExistPath((dir + "/b/c").c_str(), 1));
  EXPECT_EQ(0, CreateNestedDir(deep.c_str()));  // every level exists
  EXPECT_EQ(0, CreateNestedDir(""));
}

// A relative folder whose first character is a double-byte one with 0x5C as
// its second byte ("表"): that byte is no separator, so no folder named by
// the lone first byte appears.
TEST(Paths, NestedFolderStartingWithDoubleByteCharacter) {
  std::string dir = testutil::TempDir();
  char here[4096];
  ASSERT_NE(nullptr, getcwd(here, sizeof here));
  ASSERT_EQ(0, chdir(dir.c_str()));
  int made = CreateNestedDir("表\\x");
  bool whole = ExistPath("表\\x", 1) == 1;
  bool stray = ExistPath("\x95", 1) == 1;
  ASSERT_EQ(0, chdir(here));
  EXPECT_NE(0, made);
  EXPECT_TRUE(whole);
  EXPECT_FALSE(stray);
}

}  // namespace
