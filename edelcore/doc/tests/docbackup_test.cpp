// The day's zip backup of the data tree file.
#include "TestModule.h"

#include <ctime>
#include <filesystem>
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
