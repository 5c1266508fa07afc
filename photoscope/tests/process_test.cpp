// The viewer as a program of its own: one instance at a time, and its copy
// inside a delivery whose file names were all upper-cased.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DeliveryFixture.h"

extern char** environ;

namespace {

std::string ProgramFolder() {
  if (const char* bin = getenv("SUITE_BIN_DIR")) return bin;
  return ".";
}

struct Child {
  pid_t pid = -1;
  int status = -1;
  Child(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
        const std::string& cwd = "") {
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) {
      std::string s = *e;
      bool replaced = false;
      for (const std::string& x : env) replaced = replaced || s.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
      if (!replaced) envs.push_back(s);
    }
    envs.insert(envs.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envs) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // A group of its own, so that a launcher's program ends with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  // Waits up to seconds for the child to end.
  bool Wait(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (waitpid(pid, &status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  ~Child() {
    if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
};

// A top-level window of another program whose title holds the text.
HWND FindTitled(const char* part, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    struct Search {
      const char* part;
      HWND found;
    } s{part, nullptr};
    ::EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          char title[512] = {0};
          ::GetWindowText(h, title, sizeof title);
          if (strstr(title, s->part)) {
            s->found = h;
            return FALSE;
          }
          return TRUE;
        },
        (LPARAM)&s);
    if (s.found) return s.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

int CountTitled(const char* part) {
  struct Count {
    const char* part;
    int n;
  } c{part, 0};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Count*>(lp);
        char title[512] = {0};
        ::GetWindowText(h, title, sizeof title);
        if (strstr(title, c->part)) ++c->n;
        return TRUE;
      },
      (LPARAM)&c);
  return c.n;
}

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)toupper(c); });
  return s;
}

// Copies a folder's files under upper-cased names, modes kept.
void CopyUpperCased(const std::string& from, const std::string& to) {
  mkdir(to.c_str(), 0755);
  DIR* d = opendir(from.c_str());
  ASSERT_NE(d, nullptr);
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string src = from + "/" + name, dst = to + "/" + Upper(name);
    struct stat st;
    ASSERT_EQ(stat(src.c_str(), &st), 0);
    std::string cmd = "cp '" + src + "' '" + dst + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
    chmod(dst.c_str(), st.st_mode & 0777);
  }
  closedir(d);
}

bool FolderEmpty(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return true;
  bool empty = true;
  while (dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) empty = false;
  closedir(d);
  return empty;
}

fixture::Delivery SmallDelivery(const std::string& name) {
  fixture::Delivery d;
  d.root = fixture::NewFolder(name);
  d.kojiName = "起動確認工事";
  fixture::Photo p;
  p.file = "P0000001.JPG";
  p.title = "起動";
  fixture::Write(d, {p});
  return d;
}

}  // namespace

TEST(ViewerProgram, UpperCasedCopyInADeliveryOpensItsDelivery) {
  AfxWinInit();
  fixture::Delivery d = SmallDelivery("program-copy");
  std::string copy = d.root + "/PHOTOSCOPE";
  CopyUpperCased(ProgramFolder() + "/PHOTOSCOPE", copy);
  struct stat st;
  ASSERT_EQ(stat((copy + "/LIBIMAGE.SO").c_str(), &st), 0);
  ASSERT_NE(stat((copy + "/libimage.so").c_str(), &st), 0);
  std::string tmp = fixture::NewFolder("program-copy-tmp");
  // Started from a folder of its own that is not the disk's: the delivery is
  // the one named, or without a name the one the viewer lies in.
  std::string elsewhere = fixture::NewFolder("program-copy-elsewhere");
  const std::vector<std::string> starts[] = {{d.photoXml}, {}};
  for (const std::vector<std::string>& args : starts) {
    SCOPED_TRACE(args.empty() ? "no argument" : "PHOTO.XML named");
    // Nothing of the build's program folder may help the copy start.
    Child viewer(copy + "/PHOTOSCOPE", args,
                 {"QT_QPA_PLATFORM=offscreen", "TMPDIR=" + tmp, "SUITE_BIN_DIR=", "LD_LIBRARY_PATH="}, elsewhere);
    ASSERT_GT(viewer.pid, 0);
    HWND frame = FindTitled("起動確認工事", 30);
    ASSERT_NE(frame, nullptr) << "the copied viewer did not show its delivery";
    EXPECT_FALSE(FolderEmpty(tmp));  // the launcher's links while it runs
    ::PostMessage(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(viewer.Wait(30));
    EXPECT_TRUE(WIFEXITED(viewer.status) && WEXITSTATUS(viewer.status) == 0) << viewer.status;
    EXPECT_TRUE(FolderEmpty(tmp));  // and gone afterwards
  }
}

TEST(ViewerProgram, SecondStartEndsSilently) {
  AfxWinInit();
  fixture::Delivery d = SmallDelivery("program-second");
  std::string program = ProgramFolder() + "/PhotoScope";
  Child first(program, {d.photoXml}, {"QT_QPA_PLATFORM=offscreen"});
  HWND frame = FindTitled("起動確認工事", 30);
  ASSERT_NE(frame, nullptr);
  Child second(program, {d.photoXml}, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(second.Wait(20));
  EXPECT_TRUE(WIFEXITED(second.status));
  EXPECT_EQ(CountTitled("起動確認工事"), 1);
  ::PostMessage(frame, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.Wait(30));
  // The first instance's end frees the name: a new start runs again.
  Child third(program, {d.photoXml}, {"QT_QPA_PLATFORM=offscreen"});
  HWND again = FindTitled("起動確認工事", 30);
  ASSERT_NE(again, nullptr);
  ::PostMessage(again, WM_CLOSE, 0, 0);
  EXPECT_TRUE(third.Wait(30));
}
