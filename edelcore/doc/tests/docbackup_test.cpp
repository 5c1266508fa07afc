// The day's zip backup of the data tree file.
#include "TestModule.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>

namespace {

std::string Today() {
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  char buf[32];
  strftime(buf, sizeof buf, "DlvBak%Y%m%d.zip", &t);
  return buf;
}

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

TEST_F(DlvDocTest, DailyBackupKeepsTheNewestThreeAndOpensWithUnzip) {
  struct Case {
    const char* what;
    std::vector<std::string> before;  // earlier backups in the folder
    std::vector<std::string> after;   // backups expected afterwards, besides today's
  };
  const std::string today = Today();
  Case cases[] = {
      {"first ever", {}, {}},
      {"three earlier", {"DlvBak20070101.zip", "DlvBak20070102.zip", "DlvBak20070103.zip"},
       {"DlvBak20070102.zip", "DlvBak20070103.zip"}},
      {"five earlier",
       {"DlvBak20070101.zip", "DlvBak20070102.zip", "DlvBak20070103.zip", "DlvBak20070104.zip", "DlvBak20070105.zip"},
       {"DlvBak20070102.zip", "DlvBak20070103.zip", "DlvBak20070104.zip", "DlvBak20070105.zip"}},
      // A short name is not counted; an upper-case one is, and is the oldest.
      {"names", {"DlvBak2007110.zip", "DLVBAK20061105.ZIP", "DlvBak20070102.zip", "DlvBak20070103.zip"},
       {"DlvBak2007110.zip", "DlvBak20070102.zip", "DlvBak20070103.zip"}},
  };
  std::string content = TreeText(Dtd::k03, "MEKAN16");
  int n = 0;
  for (const Case& c : cases) {
    std::string folder = dir_ + "/c" + std::to_string(++n);
    std::string file = folder + "/Dlv00012.dlv";
    WriteBytes(file, content);
    for (const auto& b : c.before) WriteBytes(folder + "/" + b, "old");
    CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
    doc.BackupDlv(SuitePath(file));
    std::set<std::string> expected(c.after.begin(), c.after.end());
    expected.insert(today);
    expected.insert("Dlv00012.dlv");
    EXPECT_EQ(expected, Entries(folder)) << c.what;
    // The archive holds the file under its name; an outside tool reads it.
    EXPECT_EQ(0, Shell("unzip -tqq '" + folder + "/" + today + "' >/dev/null")) << c.what;
    EXPECT_EQ(0, Shell("cd '" + folder + "' && unzip -p " + today + " Dlv00012.dlv | cmp -s - Dlv00012.dlv")) << c.what;
  }
  // A second open on the same day keeps the day's first copy.
  std::string folder = dir_ + "/c1";
  std::string before = ReadBytes(folder + "/" + today);
  WriteBytes(folder + "/Dlv00012.dlv", "changed");
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  doc.BackupDlv(SuitePath(folder + "/Dlv00012.dlv"));
  EXPECT_EQ(before, ReadBytes(folder + "/" + today));
  EXPECT_EQ(SuitePath(folder) + "\\" + today.c_str(), doc.GetBackupFileName(SuitePath(folder + "/Dlv00012.dlv")));
}

TEST_F(DlvDocTest, FailedBackupLeavesNoArchiveAndTrimsNothing) {
  std::string folder = dir_ + "/bad";
  // The data file's name is taken by a folder: there is nothing to zip.
  WriteBytes(folder + "/Dlv00001.dlv/x", "x");
  for (const char* b : {"DlvBak20070101.zip", "DlvBak20070102.zip", "DlvBak20070103.zip", "DlvBak20070104.zip"})
    WriteBytes(folder + "/" + b, "old");
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1);
  {
    AfxTestHook hook;
    doc.BackupDlv(SuitePath(folder + "/Dlv00001.dlv"));
    EXPECT_EQ(1u, hook.Shown().size());
    // A construction without a data file yet makes no backup and says nothing.
    doc.BackupDlv(SuitePath(folder + "/Dlv00002.dlv"));
    EXPECT_EQ(1u, hook.Shown().size());
  }
  EXPECT_EQ(5u, Entries(folder).size());
  EXPECT_FALSE(Exists(folder + "/" + Today()));
}

// The day's backup on a disk too full for it: the message names the disk
// and says it is full, and no part of an archive stays.
TEST_F(DlvDocTest, BackupOnAFullDiskNamesTheDisk) {
  const std::string folder = dir_ + "/full";
  std::filesystem::create_directories(folder);
  if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=160k") != 0)
    GTEST_SKIP() << "a small file system cannot be mounted here: " << strerror(errno);
  struct Unmount {
    std::string p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{folder};
  // Bytes that do not compress: the archive needs as much room as the file.
  std::string bytes(100 * 1024, '\0');
  std::mt19937 random(7);
  for (char& c : bytes) c = static_cast<char>(random());
  WriteBytes(folder + "/Dlv00003.dlv", bytes);
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 3);
  AfxTestHook hook;
  doc.BackupDlv(SuitePath(folder + "/Dlv00003.dlv"));
  ASSERT_EQ(1u, hook.Shown().size());
  const std::string named = "ディスク「" + std::string(static_cast<LPCTSTR>(SuitePath(folder))) + "」の空き容量が不足しています。";
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(named)) << hook.Shown()[0].text;
  EXPECT_EQ(std::set<std::string>{"Dlv00003.dlv"}, Entries(folder));
}

TEST_F(DlvDocTest, BackupListingFollowsNoLinks) {
  std::string folder = dir_ + "/l";
  WriteBytes(folder + "/Dlv00001.dlv", "x");
  WriteBytes(dir_ + "/target/keep.txt", "keep");
  for (const char* b : {"DlvBak20070102.zip", "DlvBak20070103.zip", "DlvBak20070104.zip"})
    WriteBytes(folder + "/" + b, "old");
  // The oldest name is a link to a folder: it is removed as a name, its
  // target stays.
  std::filesystem::create_symlink(dir_ + "/target", folder + "/DlvBak20070101.zip");
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 1);
  doc.BackupDlv(SuitePath(folder + "/Dlv00001.dlv"));
  EXPECT_FALSE(Exists(folder + "/DlvBak20070101.zip"));
  EXPECT_EQ("keep", ReadBytes(dir_ + "/target/keep.txt"));
}
