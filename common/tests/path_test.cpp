// Path splitting and joining, trailing backslashes and folder creation.
#include "PathFunc.h"
#include "StrExt.h"

#include <windows.h>
#include <win/pathmap.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// Takes the text up to the first null byte, so CString results can be compared with std::string
// values that hold raw double-byte characters.
std::string S(const CString& s) { return std::string((LPCTSTR)s); }
// A directory name ending in 表 (0x95 0x5C): its trail byte is a backslash.
const char kHyou[] = "\x95\x5C";
}  // namespace

TEST(Fnsplit, TrailByteBackslashStaysInTheDirectory) {
  std::string path = std::string("C:\\data\\") + kHyou + "\\photo.jpeg";
  char drive[8], dir[MAX_PATH], name[MAX_PATH], ext[MAX_PATH];
  // The return value has one bit for each part found: 1 drive, 2 directory, 4 name, 8 extension.
  // All four are present here, giving 15.
  EXPECT_EQ(1 | 2 | 4 | 8, CStrExt::fnsplit(path.c_str(), drive, dir, name, ext));
  EXPECT_STREQ("C:", drive);
  EXPECT_EQ(std::string("\\data\\") + kHyou + "\\", dir);
  EXPECT_STREQ("photo", name);
  EXPECT_STREQ(".jpeg", ext);

  // The last real separator is before the name, even when the name ends in 表.
  std::string noSep = std::string("dir\\x") + kHyou;
  // Null stands for a part the caller does not want. The name's last byte is 0x5C, so a bytewise
  // search for the last backslash would move the whole name into dir and leave name empty.
  EXPECT_EQ(2 | 4, CStrExt::fnsplit(noSep.c_str(), nullptr, dir, name, nullptr));
  EXPECT_STREQ("dir\\", dir);
  EXPECT_EQ(std::string("x") + kHyou, name);

  std::string longName(255, 'n');
  // The call reports -1, yet dir is still filled and name is left as an empty string, so both can
  // be read after this failure.
  EXPECT_EQ(-1, CStrExt::fnsplit(("C:\\d\\" + longName).c_str(), drive, dir, name, ext));
  EXPECT_STREQ("\\d\\", dir);
  EXPECT_STREQ("", name);
  EXPECT_EQ(0, CStrExt::fnsplit("", drive, dir, name, ext));
  // A folder of 255 bytes with its closing backslash still fits; one more
  // byte does not.
  std::string folder = "\\" + std::string(253, 'd') + "\\";
  // 1 + 253 + 1 bytes make the 255-byte folder. The name "f" has no dot, so bit 8 stays clear.
  EXPECT_EQ(1 | 2 | 4, CStrExt::fnsplit(("C:" + folder + "f").c_str(), drive, dir, name, ext));
  EXPECT_EQ(folder, dir);
  EXPECT_EQ(-1, CStrExt::fnsplit(("C:\\d" + folder + "f").c_str(), drive, dir, name, ext));
}

// Paths with dot-folders, spaces and Japanese, with either separator: the
// extension is only ever the last name's, as the run-time library's
// splitter has it.
TEST(Fnsplit, DotFoldersSpacesAndJapaneseWithEitherSeparator) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  } cases[] = {
      {"/home/u/.local/share/工事 1/DISK1", "/home/u/.local/share/工事 1/", "DISK1", ""},
      {"C:\\w\\.ビルド 1\\tests\\out", "\\w\\.ビルド 1\\tests\\", "out", ""},
      {"C:/a/.データ 1/写真 2.jpeg", "/a/.データ 1/", "写真 2", ".jpeg"},
      {"/a/.b/c.d/.e", "/a/.b/c.d/", "", ".e"},
      {".ビルド 1", "", "", ".ビルド 1"},
      {"x y\\表.JPG", "x y\\", "表", ".JPG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char dir[MAX_PATH], name[MAX_PATH], ext[MAX_PATH];
    // A dot counts only after the last separator: "/a/.b/c.d/.e" ignores the dots of .b and c.d
    // and gives an empty name with the extension ".e".
    CStrExt::fnsplit(c.path, nullptr, dir, name, ext);
    EXPECT_STREQ(c.dir, dir);
    EXPECT_STREQ(c.name, name);
    EXPECT_STREQ(c.ext, ext);
    char rdir[_MAX_DIR], rname[_MAX_FNAME], rext[_MAX_EXT];
    // The run-time library splits the same path, so the expected table, fnsplit and the library
    // must all agree.
    _splitpath(c.path, nullptr, rdir, rname, rext);
    EXPECT_STREQ(rdir, dir);
    EXPECT_STREQ(rname, name);
    EXPECT_STREQ(rext, ext);
    EXPECT_EQ(std::string(c.name) + c.ext, S(splitename(c.path)));
    char folder[MAX_PATH];
    ASSERT_TRUE(spltpath(folder, c.path));
    // spltpath keeps the drive that fnsplit separates from dir, so the expected folder is the path
    // minus the bytes of its name and extension. For a bare name that is an empty string, and the
    // call still succeeds.
    EXPECT_EQ(std::string(c.path, strlen(c.path) - strlen(c.name) - strlen(c.ext)), folder);
  }
}

TEST(Fnmerge, JoinsWithOneBackslashAndShortExtension) {
  char out[MAX_PATH];
  std::string dir = std::string("\\a\\") + kHyou;  // ends in a trail byte 0x5C
  // The drive letter gains its colon, and "jpeg" gains a dot and is cut to three letters.
  CStrExt::fnmerge(out, "D", dir.c_str(), "f", "jpeg");
  EXPECT_EQ(std::string("D:\\a\\") + kHyou + "f.jpe", out);
  // A null drive adds nothing, "x" gets its missing backslash, and ".tif" keeps its single dot
  // even with an empty name.
  CStrExt::fnmerge(out, nullptr, "x", "", ".tif");
  EXPECT_STREQ("x\\.tif", out);
}

TEST(PartExtractors, Table) {
  struct Case {
    CString (*fn)(const char*);
    const char* in;
    const char* out;
  };
  // GetFileNameExt and GetFileNameSpec cut the extension to three letters, while GetFileExt keeps
  // it whole. MakeGetPath gives the root, either drive or server and share, and nothing for a
  // relative path. file2dra writes reserved characters as % and two hex digits and doubles a
  // literal %, which lets dra2file turn the text back.
  const Case cases[] = {
    {CStrExt::GetFileNameExt, "C:\\dir\\photo.jpeg", ".jpe"},
    {GetFileExt, "C:\\dir\\photo.jpeg", ".jpeg"},
    {CStrExt::GetFileNamePath, "photo.jpg", ""},
    {CStrExt::GetFileNamePath, "C:photo.jpg", "C:"},
    {CStrExt::GetFileNamePath, "C:\\a\\b.jpg", "C:\\a\\"},
    {CStrExt::GetFileNameSpec, "C:\\a\\b.jpeg", "b.jpe"},
    {CStrExt::GetFileNameRelPath, "C:\\a\\b.jpg", "\\a\\b.jpg"},
    {splitename, "C:/a/b.c.txt", "b.c.txt"},
    {splitefname, "C:\\a\\b.c.txt", "b.c"},
    {MakeGetPath, "C:\\photos\\a.jpg", "C:\\"},
    {MakeGetPath, "\\\\srv\\share\\dir\\file", "\\\\srv\\share\\"},
    {MakeGetPath, "\\\\srv", "\\\\srv\\"},
    {MakeGetPath, "relative\\dir", ""},
    {file2dra, "a.b%c", "a%2Eb%%c"},
    {dra2file, "a%2Eb%%c", "a.b%c"},
    {file2dra, "x:\\y", "x%3A%5Cy"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(c.out), S(c.fn(c.in))) << c.in;

  // The new extension follows the same three-letter rule, so "tiff" becomes ".tif"; null removes
  // the old extension together with its dot.
  EXPECT_EQ("C:\\a\\b.tif", S(CStrExt::ChgExt("C:\\a\\b.jpeg", "tiff")));
  EXPECT_EQ("C:\\a\\b", S(CStrExt::ChgExt("C:\\a\\b.jpeg", nullptr)));
  EXPECT_EQ(1, CStrExt::IsJpegFile("PHOTO.JPG"));
  EXPECT_EQ(0, CStrExt::IsJpegFile("photo.jpeg"));
  // A double-byte character is copied whole, its 0x5C trail byte unescaped.
  EXPECT_EQ(std::string(kHyou) + "%2Ejpg", S(file2dra((std::string(kHyou) + ".jpg").c_str())));
}

TEST(PathDelimiter, RespectsTrailBytes) {
  char buf[MAX_PATH] = "";
  EXPECT_STREQ("\\", path::AddPathDelimiter(buf));
  strcpy(buf, (std::string("C:\\") + kHyou).c_str());
  // The final 0x5C belongs to the double-byte character, so a real delimiter still has to be added
  // after it.
  EXPECT_FALSE(path::IsLastBackSlash(buf));
  path::AddPathDelimiter(buf);
  EXPECT_EQ(std::string("C:\\") + kHyou + "\\", buf);
  path::RemovePathDelimiter(buf);
  EXPECT_EQ(std::string("C:\\") + kHyou, buf);
  path::RemovePathDelimiter(buf);  // the trail byte is not removed
  EXPECT_EQ(std::string("C:\\") + kHyou, buf);
  EXPECT_EQ(nullptr, path::AddPathDelimiter((char*)nullptr));

  CString s = "C:\\x";
  path::AddPathDelimiter(s);
  // A second call must change nothing, because the string already ends in a delimiter.
  path::AddPathDelimiter(s);
  EXPECT_EQ("C:\\x\\", S(s));

  const unsigned char* t = reinterpret_cast<const unsigned char*>("a\x95\x5C\xB1");
  // Results here are 4 for a plain single byte, 1 for a lead byte, 2 for a trail byte and 0 for
  // the half-width katakana 0xB1. The string start is passed too, since 0x5C alone does not show
  // whether it is a trail byte.
  EXPECT_EQ(4, path::GetByteType(t, t));
  EXPECT_EQ(1, path::GetByteType(t, t + 1));
  EXPECT_EQ(2, path::GetByteType(t, t + 2));
  EXPECT_EQ(0, path::GetByteType(t, t + 3));

  char p[MAX_PATH] = "dir\\";
  bksCut(p);
  EXPECT_STREQ("dir", p);
  addpath(p, "C:\\a", "b.txt");
  EXPECT_STREQ("C:\\a\\b.txt", p);
  spltpath(p, "C:\\a\\b.txt");
  EXPECT_STREQ("C:\\a\\", p);
}

TEST(PathJoin, ResultsAreBoundedByTheBuffer) {
  const std::string longDir = "C:\\" + std::string(300, 'd') + "\\";
  struct Case {
    const char* what;
    bool split;  // spltpath, else addpath
    std::string a, b;
    size_t size;
    const char* expect;  // null: does not fit
  } cases[] = {
      {"folder and name", false, "C:\\a", "b.txt", MAX_PATH, "C:\\a\\b.txt"},
      {"exactly the buffer", false, "C:\\a", "b.txt", 11, "C:\\a\\b.txt"},
      {"one byte short", false, "C:\\a", "b.txt", 10, nullptr},
      {"name past MAX_PATH", false, "C:\\a", std::string(300, 'n'), MAX_PATH, nullptr},
      {"folder past MAX_PATH", false, longDir, "b.txt", MAX_PATH, nullptr},
      {"drive and directory", true, "C:\\a\\b.txt", "", MAX_PATH, "C:\\a\\"},
      {"directory one byte short", true, "C:\\a\\b.txt", "", 5, nullptr},
      {"directory past MAX_PATH", true, longDir + "x.jpg", "", MAX_PATH, nullptr},
  };
  // "C:\a\b.txt" is 10 bytes plus the null, so a size of 11 fits and 10 fails. "C:\a\" needs 6, so
  // 5 fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer is followed by bytes that must stay untouched.
    std::string buffer(c.size + 16, '#');
    BOOL ok = c.split ? spltpath(&buffer[0], c.a.c_str(), c.size)
                      : addpath(&buffer[0], c.a.c_str(), c.b.c_str(), c.size);
    EXPECT_EQ(c.expect ? TRUE : FALSE, ok);
    // The buffer began as all '#', so an empty string after a failure shows that the function
    // itself wrote the terminator and left no partial path.
    EXPECT_STREQ(c.expect ? c.expect : "", buffer.c_str());
    EXPECT_EQ(std::string(16, '#'), buffer.substr(c.size));
  }
}

TEST(PathFileNames, ValidityAndInitialDataFolder) {
  EXPECT_EQ(1, IsVaidFileName("写真表.jpg"));  // 表 carries a 0x5C trail byte
  for (const char* bad : {"a\\b", "a/b", "a:b", "a,b", "a;b", "a*", "a?", "a\"", "a<", "a>", "a|"})
    EXPECT_EQ(0, IsVaidFileName(bad)) << bad;
  char out[MAX_PATH];
  EXPECT_GT(GetInitialDataFolder(out), 0);
  // Skips the drive letter and colon, which may differ between machines.
  EXPECT_STREQ("\\Norvix data\\", out + 2);
}

TEST(LmkDir, CreatesEveryLevelOnce) {
  char tmpl[] = "/tmp/common_lmkdir_XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl has to be a writable array; from here on it holds
  // the real folder name.
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  std::string base = win::ToWindowsPath(tmpl);
  std::string target = base + "\\x\\" + kHyou + "\\y\\";
  spPath sp;
  EXPECT_EQ(0, sp.LmkDir(target.c_str()));
  std::string made = win::ToLinuxPath((base + "\\x\\" + kHyou + "\\y").c_str());
  EXPECT_EQ(0, access(made.c_str(), F_OK)) << made;
  // Levels that already exist count as success, so repeating the call returns 0 again.
  EXPECT_EQ(0, sp.LmkDir(target.c_str()));
  EXPECT_EQ(0, sp.LmkDir("C:"));  // too short: nothing to make
  // A level under a file cannot be made.
  std::string file = std::string(tmpl) + "/file";
  FILE* f = fopen(file.c_str(), "w");
  ASSERT_NE(nullptr, f);
  fclose(f);
  EXPECT_EQ(1, sp.LmkDir((base + "\\file\\sub").c_str()));
  std::string cmd = std::string("rm -rf ") + tmpl;
  ASSERT_EQ(0, system(cmd.c_str()));
}

TEST(PathHomeDir, EndsWithBackslash) {
  CString home = GetHomeDir();
  // Must stop the test on an empty string, because the index below would then be -1.
  ASSERT_FALSE(home.IsEmpty());
  EXPECT_EQ('\\', home[home.GetLength() - 1]);
}
