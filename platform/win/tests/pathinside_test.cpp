// Paths from outside data resolved inside their folder: what is taken and
// what is refused, with the reason.
#include <gtest/gtest.h>
#include <windows.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <cstdlib>
#include <set>
#include <string>

#include "testutil.h"
#include <win/pathinside.h>
#include <win/pathmap.h>

namespace {

using testutil::NewDir;
using testutil::WriteText;
using win::InsideFault;

std::string Real(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

// A data folder with files, a sub-folder, links in and out, a FIFO, and a
// secret beside the folder.
class PathInside : public ::testing::Test {
 protected:
  void SetUp() override {
    base = NewDir("inside");
    data = base + "/data";
    mkdir(data.c_str(), 0755);
    mkdir((data + "/Sub").c_str(), 0755);
    mkdir((data + u8"/表").c_str(), 0755);  // 表 ends in the byte 0x5C in code page 932
    WriteText(data + "/a.txt", "a");
    WriteText(data + "/Sub/B.txt", "bb");
    WriteText(data + u8"/表/c.txt", "c");
    WriteText(base + "/secret.txt", "secret");
    ASSERT_EQ(0, symlink("a.txt", (data + "/in_link").c_str()));
    ASSERT_EQ(0, symlink("../secret.txt", (data + "/out_link").c_str()));
    ASSERT_EQ(0, symlink("..", (data + "/up").c_str()));
    ASSERT_EQ(0, symlink("Sub", (data + "/sub_link").c_str()));
    ASSERT_EQ(0, symlink("/etc", (data + "/etc_dir").c_str()));
    ASSERT_EQ(0, symlink("gone.txt", (data + "/dangling").c_str()));
    ASSERT_EQ(0, symlink("loop", (data + "/loop").c_str()));
    ASSERT_EQ(0, mkfifo((data + "/fifo").c_str(), 0600));
    folder = win::ToWindowsPath(data);
    resolver = std::make_unique<win::InsideResolver>(folder.c_str());
  }

  InsideFault File(const std::string& path, std::string* out = nullptr, uint64_t cap = 0) {
    std::string linux = "unset";
    InsideFault f = win::ResolveFileInside(folder.c_str(), path.c_str(), linux, cap);
    if (f != InsideFault::None) EXPECT_TRUE(linux.empty()) << path;
    // The resolver of a list, kept over every path the test asks for (its
    // folders looked up once), answers the same.
    std::string listed = "unset";
    uint64_t size = 12345;
    EXPECT_EQ(f, resolver->ResolveFile(path.c_str(), listed, cap, &size)) << path;
    EXPECT_EQ(linux, listed) << path;
    // It gives the size of the file it resolved to, as stat(2) finds it.
    struct stat st;
    EXPECT_EQ(f == InsideFault::None && stat(linux.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0u, size)
        << path;
    if (out) *out = linux;
    return f;
  }

  std::string base, data, folder;
  std::unique_ptr<win::InsideResolver> resolver;
};

TEST_F(PathInside, TakesFilesBelowTheFolder) {
  std::string out;
  EXPECT_EQ(InsideFault::None, File("a.txt", &out));
  EXPECT_EQ(Real(data + "/a.txt"), out);
  // Names matched without regard to case, either separator.
  EXPECT_EQ(InsideFault::None, File("sub\\b.TXT", &out));
  EXPECT_EQ(Real(data + "/Sub/B.txt"), out);
  EXPECT_EQ(InsideFault::None, File("Sub/B.txt"));
  EXPECT_EQ(InsideFault::None, File("Sub\\\\B.txt"));
  // A folder name whose last byte is 0x5C is not cut there.
  EXPECT_EQ(InsideFault::None, File("表\\c.txt", &out));
  EXPECT_EQ(Real(data + u8"/表/c.txt"), out);
  // A full path below the folder, in the suite's form and in the host's.
  EXPECT_EQ(InsideFault::None, File(folder + "\\Sub\\B.txt"));
  EXPECT_EQ(InsideFault::None, File(data + "/a.txt"));
  // ... spelt in another case, in a double-byte folder, or through a link.
  EXPECT_EQ(InsideFault::None, File(folder + "\\SUB\\b.TXT", &out));
  EXPECT_EQ(Real(data + "/Sub/B.txt"), out);
  EXPECT_EQ(InsideFault::None, File(folder + "\\表\\c.txt", &out));
  EXPECT_EQ(Real(data + u8"/表/c.txt"), out);
  EXPECT_EQ(InsideFault::None, File(folder + "\\in_link", &out));
  EXPECT_EQ(Real(data + "/a.txt"), out);
  EXPECT_EQ(InsideFault::Link, File(folder + "\\out_link"));
  // Through a folder link: inside it resolves to the real folder, out of the
  // folder it is refused, in either form of the path.
  EXPECT_EQ(InsideFault::None, File(folder + "\\sub_link\\B.txt", &out));
  EXPECT_EQ(Real(data + "/Sub/B.txt"), out);
  EXPECT_EQ(InsideFault::None, File("sub_link\\B.txt", &out));
  EXPECT_EQ(Real(data + "/Sub/B.txt"), out);
  EXPECT_EQ(InsideFault::Link, File(folder + "\\up\\secret.txt"));
  EXPECT_EQ(InsideFault::Link, File(data + "/up/secret.txt"));
  EXPECT_EQ(InsideFault::Link, File(folder + "\\etc_dir\\passwd"));
  EXPECT_EQ(InsideFault::Missing, File(folder + "\\Sub\\missing.txt"));
  // A link that stays inside resolves to its target.
  EXPECT_EQ(InsideFault::None, File("in_link", &out));
  EXPECT_EQ(Real(data + "/a.txt"), out);
  // The folder given with a trailing separator.
  std::string linux;
  EXPECT_EQ(InsideFault::None, win::ResolveFileInside((folder + "\\").c_str(), "a.txt", linux));
}

TEST_F(PathInside, RefusesWhatLeavesTheFolderOrIsNoFile) {
  const struct {
    std::string path;
    InsideFault fault;
  } cases[] = {
      {"", InsideFault::Empty},
      {"/dev/zero", InsideFault::Outside},
      {"/etc/passwd", InsideFault::Outside},
      {"C:\\etc\\passwd", InsideFault::Outside},
      {"/proc/self/environ", InsideFault::Outside},
      {"\\\\server\\share\\x.txt", InsideFault::Outside},
      {"..\\secret.txt", InsideFault::ParentStep},
      {"../secret.txt", InsideFault::ParentStep},
      {"Sub\\..\\..\\secret.txt", InsideFault::ParentStep},
      {".\\a.txt", InsideFault::ParentStep},
      {"a.txt:stream", InsideFault::BadName},
      {"D:a.txt", InsideFault::Outside},
      {"Sub\\x\ny.txt", InsideFault::BadName},
      {"out_link", InsideFault::Link},
      {"up\\secret.txt", InsideFault::Link},
      {"etc_dir\\passwd", InsideFault::Link},
      {"dangling", InsideFault::Link},
      {"loop", InsideFault::Link},
      {"missing.txt", InsideFault::Missing},
      {"Sub\\missing\\x.txt", InsideFault::Missing},
      {"fifo", InsideFault::NotFile},
      {"Sub", InsideFault::NotFile},
  };
  for (const auto& c : cases) EXPECT_EQ(c.fault, File(c.path)) << c.path;
  // A full path that names the secret beside the folder, in either form.
  EXPECT_EQ(InsideFault::Outside, File(base + "/secret.txt"));
  EXPECT_EQ(InsideFault::Outside, File(win::ToWindowsPath(base) + "\\secret.txt"));
  // A folder name that merely starts like the folder is not inside it.
  mkdir((data + "2").c_str(), 0755);
  WriteText(data + "2/x.txt", "x");
  EXPECT_EQ(InsideFault::Outside, File(data + "2/x.txt"));
  // Every reason has words for the user.
  for (const auto& c : cases) EXPECT_STRNE("", win::InsideFaultText(c.fault)) << c.path;
}

TEST_F(PathInside, CapsTheSizeAndTellsFoldersApart) {
  EXPECT_EQ(InsideFault::TooLarge, File("Sub\\B.txt", nullptr, 1));
  EXPECT_EQ(InsideFault::None, File("Sub\\B.txt", nullptr, 2));
  std::string out;
  EXPECT_EQ(InsideFault::None, win::ResolveFolderInside(folder.c_str(), "sub", out));
  EXPECT_EQ(Real(data + "/Sub"), out);
  EXPECT_EQ(InsideFault::NotFile, win::ResolveFolderInside(folder.c_str(), "a.txt", out));
  EXPECT_EQ(InsideFault::Link, win::ResolveFolderInside(folder.c_str(), "etc_dir", out));
  // A missing folder resolves nothing.
  EXPECT_EQ(InsideFault::Missing, win::ResolveFileInside((folder + "\\nothing").c_str(), "a.txt", out));
}

TEST(PlainRelativePath, TellsPlainNamesFromEscapes) {
  for (const char* p : {"a.txt", "Sub\\B.txt", "documents/Dlv00001/DRAWINGS/表.P21"})
    EXPECT_TRUE(win::IsPlainRelativePath(p)) << p;
  for (const char* p : {"", "..\\x", "a\\..\\b", "\\x", "/x", "C:\\x", "C:x", "a:b", "\\\\s\\x"})
    EXPECT_FALSE(win::IsPlainRelativePath(p)) << p;
}

}  // namespace
