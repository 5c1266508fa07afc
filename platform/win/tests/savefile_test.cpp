// Write-then-rename saves: what the replaced file keeps (mode, group, ACL),
// what a kill at any moment leaves, and the clean-up of killed saves'
// temporaries.
#include <gtest/gtest.h>
#include <windows.h>
#include <win/pathmap.h>
#include <win/savefile.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' || (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))) names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

bool SaveText(const std::string& linuxPath, const std::string& text) {
  win::SaveFile save(linuxPath.c_str(), win::SaveFile::kLinuxPath);
  if (!save.Begin()) return false;
  {
    std::ofstream out(save.TempLinuxPath(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  return save.Commit();
}

// A group other than the process's own that the file's group can be set to
// (any group for root, else a supplementary one); -1 when there is none.
gid_t OtherGroup() {
  if (geteuid() == 0) return getegid() + 4242;
  gid_t groups[64];
  int n = getgroups(64, groups);
  for (int i = 0; i < n; ++i)
    if (groups[i] != getegid()) return groups[i];
  return (gid_t)-1;
}

}  // namespace

// A shared file stays shared: the saved copy keeps the mode, group and ACL
// of the file it replaces (checked with stat and getfacl); a new file gets
// what the folder gives new files.
TEST(WinSaveFile, TheReplacedFilesModeGroupAndAclCarryOver) {
  const std::string dir = testutil::NewDir("savefile_perm");
  const std::string a = dir + "/shared.hlx";
  testutil::WriteText(a, "old");
  ASSERT_EQ(chmod(a.c_str(), 0664), 0);
  gid_t group = OtherGroup();
  if (group != (gid_t)-1) ASSERT_EQ(chown(a.c_str(), (uid_t)-1, group), 0);
  bool acl = Shell("setfacl -m u:nobody:rw '" + a + "' 2>&1").empty();
  const std::string aclBefore = Shell("getfacl -cp '" + a + "' 2>/dev/null");
  const std::string statBefore = Shell("stat -c '%a %g' '" + a + "'");

  ASSERT_TRUE(SaveText(a, "new"));
  EXPECT_EQ(testutil::ReadText(a), "new");
  EXPECT_EQ(Shell("stat -c '%a %g' '" + a + "'"), statBefore);
  if (acl) EXPECT_EQ(Shell("getfacl -cp '" + a + "' 2>/dev/null"), aclBefore);
  // Through a Windows-style path as the programs name it.
  struct stat st;
  ASSERT_EQ(chmod(a.c_str(), 0640), 0);
  std::string win = win::ToWindowsPath(a);
  {
    win::SaveFile save(win.c_str());
    ASSERT_TRUE(save.Begin());
    HANDLE h = CreateFile(save.TempPath(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, "win", 3, &n, nullptr);
    CloseHandle(h);
    ASSERT_TRUE(save.Commit());
  }
  EXPECT_EQ(testutil::ReadText(a), "win");
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A new file in a folder with a default ACL gets the folder's default.
  const std::string shared = testutil::NewDir("savefile_default");
  bool defaults = Shell("setfacl -d -m u:nobody:rw,g::rw,o::r '" + shared + "' 2>&1").empty();
  const std::string fresh = shared + "/fresh.ini";
  ASSERT_TRUE(SaveText(fresh, "x"));
  if (defaults) EXPECT_NE(Shell("getfacl -cp '" + fresh + "' 2>/dev/null").find("user:nobody:rw-"), std::string::npos);
  // Without a default ACL a new file follows the umask, as a file created in
  // place would.
  mode_t old = umask(022);
  const std::string plain = dir + "/plain.ini";
  ASSERT_TRUE(SaveText(plain, "x"));
  umask(old);
  ASSERT_EQ(stat(plain.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  if (group == (gid_t)-1) GTEST_SKIP() << "no second group to check the group with";
}

// Whatever moment a save is killed at, the file is the old or the new one,
// whole. The temporaries the kills leave go with the next save of the file;
// one that a running save holds stays.
TEST(WinSaveFile, AKilledSaveLeavesTheOldOrTheNewFileAndNoLitter) {
  const std::string dir = testutil::NewDir("savefile_kill");
  const std::string path = dir + "/LAYOUT.INI";
  const std::string a(300000, 'a'), b(200000, 'b');
  ASSERT_TRUE(SaveText(path, a));
  std::mt19937 rng(46);
  int torn = 0;
  for (int k = 0; k < 25; ++k) {
    pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0;; ++i) SaveText(path, i % 2 ? a : b);
    }
    usleep(2000 + rng() % 20000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string now = testutil::ReadText(path);
    if (now != a && now != b) ++torn;
  }
  EXPECT_EQ(torn, 0);

  // A save that is still running holds its temporary: it is not taken.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    win::SaveFile save(path.c_str(), win::SaveFile::kLinuxPath);
    char c = save.Begin() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  ASSERT_TRUE(SaveText(path, a));
  EXPECT_EQ(Entries(dir).size(), 2u);  // the file and the running save's temporary
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(SaveText(path, b));
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"LAYOUT.INI"});
  close(ready[0]);
  close(ready[1]);
}

// A save that is not committed leaves nothing; a file that another program
// holds open without delete sharing is not replaced.
TEST(WinSaveFile, AbandonedAndRefusedSavesKeepTheOldFile) {
  const std::string dir = testutil::NewDir("savefile_refused");
  const std::string path = dir + "/a.tpl";
  testutil::WriteText(path, "old");
  {
    win::SaveFile save(path.c_str(), win::SaveFile::kLinuxPath);
    ASSERT_TRUE(save.Begin());
    testutil::WriteText(save.TempLinuxPath(), "half");
  }
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"a.tpl"});
  std::string win = win::ToWindowsPath(path);
  HANDLE h = CreateFile(win.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  win::SaveFile save(path.c_str(), win::SaveFile::kLinuxPath);
  ASSERT_TRUE(save.Begin());
  testutil::WriteText(save.TempLinuxPath(), "new");
  EXPECT_FALSE(save.Commit());
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  EXPECT_EQ(testutil::ReadText(path), "old");
  EXPECT_EQ(Entries(dir), std::vector<std::string>{"a.tpl"});
  win::SaveFile nowhere("/nonexistent-folder/x.ini", win::SaveFile::kLinuxPath);
  EXPECT_FALSE(nowhere.Begin());
}
