// The web output: the files of a range against golden copies, the pictures
// the pages name, and the escaping of file titles in links.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "AlbumState.h"
#include "PageImage.h"
#include "PageList.h"
#include "WebOutput.h"
#include "test_paths.h"

using dbms_testing::TestPath;

namespace fs = std::filesystem;

namespace {

std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class WebPages : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ff_web_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < 6; ++i) pages.AppendPage(1, 2);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  CPageListObject pages;
};

TEST_F(WebPages, RangeFromPageFourMatchesTheGoldenFiles) {
  fs::path html = dir / "album.htm";
  ASSERT_EQ(SaveWebPages(pages, html.string().c_str(), 3, 4, 1, 48), 1);
  const fs::path golden = fs::path(TestPath("FF_GOLDEN_DIR")) / "web";
  struct File {
    const char* written;
    const char* golden;
  } files[] = {{"album.htm", "album.htm"},
               {"album.files/menu.html", "menu.html"},
               {"album.files/default4.html", "default4.html"},
               {"album.files/default5.html", "default5.html"}};
  for (const File& f : files) EXPECT_EQ(Contents(dir / f.written), Contents(golden / f.golden)) << f.written;
  // Nothing beyond the range.
  EXPECT_FALSE(fs::exists(dir / "album.files/default3.html"));
  EXPECT_FALSE(fs::exists(dir / "album.files/default6.html"));
  EXPECT_FALSE(fs::exists(dir / "album.files/page006.jpg"));
  // Every picture a page names exists under that very name.
  for (int n : {4, 5}) {
    std::string page = Contents(dir / ("album.files/default" + std::to_string(n) + ".html"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(page, m, std::regex("<IMG SRC=\"\\.\\./([^\"]+)\">")));
    EXPECT_TRUE(fs::is_regular_file(dir / m[1].str())) << m[1];
  }
}

TEST_F(WebPages, AnExistingPictureFolderIsReusedAndOtherFilesStay) {
  fs::create_directories(dir / "site.files");
  std::ofstream(dir / "site.files/keep.txt") << "x";
  ASSERT_EQ(SaveWebPages(pages, (dir / "site.html").string().c_str(), 0, 0, 0, 48), 1);
  EXPECT_TRUE(fs::exists(dir / "site.files/keep.txt"));
  std::string frames = Contents(dir / "site.html");
  EXPECT_NE(frames.find("<FRAME SRC=\"./site.files/default1.html\""), std::string::npos);
  std::string menu = Contents(dir / "site.files/menu.html");
  size_t links = 0;
  for (size_t p = menu.find("<A HREF"); p != std::string::npos; p = menu.find("<A HREF", p + 1)) ++links;
  EXPECT_EQ(links, 1u);
}

TEST_F(WebPages, FailuresAreReported) {
  // The picture folder's place is taken by a file.
  std::ofstream(dir / "x.files") << "x";
  EXPECT_EQ(SaveWebPages(pages, (dir / "x.htm").string().c_str(), 0, 1, 1, 48), -1);
  // A page picture that cannot be written.
  fs::create_directories(dir / "y.files/page002.jpg");
  EXPECT_EQ(SaveWebPages(pages, (dir / "y.htm").string().c_str(), 0, 2, 1, 48), 0);
  EXPECT_FALSE(fs::exists(dir / "y.htm"));
  // An HTML page that cannot be written: the frameset and menu stay.
  fs::create_directories(dir / "z.files/default2.html");
  EXPECT_EQ(SaveWebPages(pages, (dir / "z.htm").string().c_str(), 0, 2, 1, 48), 0);
  EXPECT_TRUE(fs::exists(dir / "z.htm"));
  EXPECT_TRUE(fs::exists(dir / "z.files/default1.html"));
  EXPECT_FALSE(fs::exists(dir / "z.files/default3.html"));
}

TEST(WebLinks, TitlesAreEscapedInLinks) {
  struct Case {
    const char* title;
    const char* expected;
  } cases[] = {
      {"album.files", "album.files"},
      {"a\"b.files", "a&quot;b.files"},
      {"x<y>&z.files", "x&lt;y&gt;&amp;z.files"},
      {"no #1 100%.files", "no%20%231%20100%25.files"},
      {"it's?.files", "it&#39;s%3F.files"},
      {"工事写真.files", "工事写真.files"},
      {"\x83\x5c.files", "\x83\x5c.files"},  // a backslash as a second byte stays
  };
  for (const Case& c : cases) EXPECT_EQ(WebLinkText(c.title), c.expected) << c.title;
  CWebPageWriter w;
  w.m_fileName = "a&b.htm";
  w.m_folderName = "a&b.files";
  fs::path dir = fs::temp_directory_path() / ("ff_weblink_" + std::to_string(getpid()));
  fs::create_directories(dir / "a&b.files");
  ASSERT_EQ(w.Write(dir.string().c_str(), 0, 1), 1);
  std::string frames = Contents(dir / "a&b.htm");
  EXPECT_NE(frames.find("SRC=\"./a&amp;b.files/menu.html\""), std::string::npos);
  EXPECT_NE(Contents(dir / "a&b.files/default1.html").find("<IMG SRC=\"../a&amp;b.files/page001.jpg\">"),
            std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
