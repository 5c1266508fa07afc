// Option files: typed values written and read back, files of another owner
// ignored, and the common options' extension table.
#include <afxtesthook.h>

#include "Option.h"

#include <NodeOb.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A file name in a private folder that goes away with the test.
struct TempFile {
  // mkdtemp fills in the six X's in place, so the template must be a writable array and not a
  // string literal. The folder exists once the constructor has run, but the file at path does not
  // until a test writes it.
  explicit TempFile(const char* name) {
    char tmpl[] = "/tmp/edelcore_opt_XXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/" + name;
  }
  // Removing the whole folder also takes the files that a test puts beside path, such as the
  // ".bad" one.
  ~TempFile() { std::filesystem::remove_all(dir); }
  std::string dir, path;
};

// Runs cmd through the shell and collects its standard output in pieces of up to 256 bytes until
// fread returns 0. If the pipe cannot be opened the result is empty, so the caller's comparison
// fails.
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[256];
  size_t n;
  while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (p) pclose(p);
  return out;
}

TEST(Option, TypedValuesRoundTrip) {
  TempFile temp("mekan16_option.xml");
  const std::string& path = temp.path;
  COption opt;
  // The name given here ends up in the root's criterion attribute, and LoadXmlOption must be given
  // the same name to accept the file.
  ASSERT_EQ(1, opt.CreateOptionNode("MEKAN16"));
  CStringArray names, none;
  names.Add("一");
  names.Add("a&b<\"c\"");
  opt.SaveOptionData_CString("maker", "工事 & 会社 <1>");
  opt.SaveOptionData_int("scale", -250);
  opt.SaveOptionData_BOOL("enable", TRUE);
  opt.SaveOptionData_BOOL("other", 2);  // only 1 is TRUE
  opt.SaveOptionData_CStringArray("names", names);
  opt.SaveOptionData_CStringArray("empty", none);
  // Saving under a key already used adds a second element and does not replace the first, so the
  // load below still finds the first text.
  opt.SaveOptionData_CString("maker", "second");
  ASSERT_EQ(1, opt.WriteOptionFile(path.c_str()));
  // Drops the tree in memory, so the values checked below can only come from the file.
  opt.InitOptionNode();
  EXPECT_EQ(nullptr, opt.GetOptionNode());

  // Reads the file with an independent parser where xmllint is installed. The expected texts end
  // in a newline because xmllint prints one after the result.
  if (access("/usr/bin/xmllint", X_OK) == 0) {
    EXPECT_EQ("MEKAN16\n", Shell("/usr/bin/xmllint --xpath 'string(/option_data/@criterion)' '" + path + "'"));
    EXPECT_EQ("-250\n", Shell("/usr/bin/xmllint --xpath 'string(/option_data/scale)' '" + path + "'"));
  }

  ASSERT_EQ(1, opt.LoadXmlOption(path.c_str(), "MEKAN16"));
  // Each target starts with a value other than the one stored, so a load that did nothing would
  // show. The targets for the absent key must keep theirs.
  CString maker = "old", missing = "kept";
  int scale = 0, untouched = 7;
  BOOL enable = FALSE, other = TRUE;
  CStringArray back, emptied;
  // An array stored empty must clear its target, not leave this element standing.
  emptied.Add("x");
  opt.LoadOptionData_CString("maker", maker);
  opt.LoadOptionData_CString("missing", missing);
  opt.LoadOptionData_int("scale", scale);
  opt.LoadOptionData_int("missing", untouched);
  opt.LoadOptionData_BOOL("enable", enable);
  opt.LoadOptionData_BOOL("other", other);
  opt.LoadOptionData_CStringArray("names", back);
  opt.LoadOptionData_CStringArray("empty", emptied);
  EXPECT_STREQ("工事 & 会社 <1>", maker);  // the first of two elements of the key
  EXPECT_STREQ("kept", missing);
  EXPECT_EQ(-250, scale);
  EXPECT_EQ(7, untouched);
  EXPECT_TRUE(enable);
  EXPECT_FALSE(other);
  ASSERT_EQ(2, back.GetSize());
  EXPECT_STREQ("一", back[0]);
  EXPECT_STREQ("a&b<\"c\"", back[1]);
  EXPECT_EQ(0, emptied.GetSize());

  // Another owner's file, a missing file and a broken file are ignored.
  EXPECT_EQ(0, opt.LoadXmlOption(path.c_str(), "mekan16"));
  // A refused load also discards the tree that the successful load before it had left. The owner's
  // name is compared with regard to case.
  EXPECT_EQ(nullptr, opt.GetOptionNode());
  EXPECT_EQ(0, opt.LoadXmlOption((path + ".none").c_str(), "MEKAN16"));
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // load. The element a is never closed, which makes the XML malformed.
  std::ofstream(path + ".bad") << "<option_data criterion=\"MEKAN16\"><a>";
  EXPECT_EQ(0, opt.LoadXmlOption((path + ".bad").c_str(), "MEKAN16"));
  // Without a tree nothing is written.
  EXPECT_EQ(0, opt.WriteOptionFile((path + ".new").c_str()));
}

TEST(Option, CommonOptionsDefaultsFileAndMap) {
  CComOption com;
  ASSERT_EQ(17, com.m_aryFileExt.GetSize());
  ASSERT_EQ(17, com.m_aryFileVersion.GetSize());
  EXPECT_STREQ("JTD", com.m_aryFileExt[9]);
  EXPECT_STREQ("ジャストシステム 一太郎 Ver8", com.m_aryFileVersion[9]);
  EXPECT_FALSE(com.m_bEnableFileVer);
  // The global object carries the same defaults without any file being loaded.
  EXPECT_EQ(17, ComOption.m_aryFileExt.GetSize());

  TempFile temp("com_option.xml");
  const std::string& path = temp.path;
  com.m_bEnableFileVer = TRUE;
  com.m_bStartWinSize = TRUE;
  com.m_aryFileExt.Add("ABC");  // one extension more than versions
  ASSERT_EQ(1, com.SaveOption(path.c_str()));
  EXPECT_EQ(nullptr, com.GetOptionNode());

  CComOption loaded;
  loaded.LoadOption(path.c_str());
  EXPECT_TRUE(loaded.m_bEnableFileVer);
  EXPECT_TRUE(loaded.m_bStartWinSize);
  // The loaded list replaces the 17 defaults; appending to them would give 17 + 18 = 35.
  EXPECT_EQ(18, loaded.m_aryFileExt.GetSize());
  // Extensions and versions are paired by index. "ABC" stands at index 17, while the versions end
  // at 16, so it gets no entry in the map.
  loaded.MakeExtVerMap();
  CString v;
  EXPECT_TRUE(loaded.m_mapExtVer.Lookup("DWG", v));
  EXPECT_STREQ("Autodesk AutoCAD", v);
  EXPECT_FALSE(loaded.m_mapExtVer.Lookup("ABC", v));

  // "true" is not TRUE; a foreign criterion leaves the defaults.
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                         "<option_data criterion=\"共通\"><enable_filever>true</enable_filever></option_data>\n";
  // The flag was TRUE from the earlier load, so it is the text in the file that turns it off. The
  // file has no extension list, so the 18 entries stay.
  loaded.LoadOption(path.c_str());
  EXPECT_FALSE(loaded.m_bEnableFileVer);
  EXPECT_EQ(18, loaded.m_aryFileExt.GetSize());
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n"
                         "<option_data criterion=\"MEKAN16\"><enable_filever>TRUE</enable_filever><file_ext/></option_data>\n";
  // A fresh object, since the file holds both a TRUE flag and an empty list: reading either one
  // would change the defaults checked below.
  CComOption foreign;
  foreign.LoadOption(path.c_str());
  EXPECT_FALSE(foreign.m_bEnableFileVer);
  EXPECT_EQ(17, foreign.m_aryFileExt.GetSize());
}

}  // namespace
