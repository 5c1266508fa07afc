// Named objects and lock files against what another account can put in a
// shared folder: links to the victim's files, folders made first by somebody
// else, FIFOs and devices under a lock's name.
#include <gtest/gtest.h>
#include <windows.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "testutil.h"
#include "win/lockfile.h"
#include "win/objectinfo.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// A reader that waits on a FIFO is let go after a few seconds by opening the
// FIFO's writing end, so that a fault shows as a slow call, not a hung test.
class FifoWatchdog {
 public:
  explicit FifoWatchdog(std::string fifo) : m_fifo(std::move(fifo)), m_thread([this] { Run(); }) {}
  ~FifoWatchdog() {
    m_stop = true;
    m_thread.join();
  }

 private:
  void Run() {
    for (int i = 0; i < 500 && !m_stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    while (!m_stop) {
      int fd = open(m_fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  std::string m_fifo;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// Every kind of thing under a lock's name: read promptly, with a clear state.
TEST(LockFileRead, CraftedFilesReturnPromptly) {
  const std::string dir = testutil::NewDir("crafted");
  testutil::WriteText(dir + "/real.txt", "[WS01]yamada\r\nmore");
  testutil::WriteText(dir + "/big.lck", std::string(3 * win::kLockTextLimit, 'x'));
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    win::LockFileState state;
    size_t bytes;
  };
  const Case cases[] = {
      {"regular", [&](const std::string& p) { testutil::WriteText(p, "[WS01]yamada\r\nmore"); },
       win::LockFileState::Read, 18},
      {"longer than a lock", [&](const std::string& p) { link((dir + "/big.lck").c_str(), p.c_str()); },
       win::LockFileState::Read, win::kLockTextLimit},
      {"missing", [](const std::string&) {}, win::LockFileState::Missing, 0},
      {"FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0666); }, win::LockFileState::NotRegular, 0},
      {"link to /dev/zero", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
       win::LockFileState::NotRegular, 0},
      {"link to a regular file", [&](const std::string& p) { symlink((dir + "/real.txt").c_str(), p.c_str()); },
       win::LockFileState::NotRegular, 0},
      {"folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, win::LockFileState::NotRegular, 0},
      {"socket",
       [](const std::string& p) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un a{};
         a.sun_family = AF_UNIX;
         snprintf(a.sun_path, sizeof a.sun_path, "%s", p.c_str());
         bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
         close(s);
       },
       win::LockFileState::NotRegular, 0},
  };
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/Dlv" + std::to_string(++serial) + ".lck";
    c.make(path);
    FifoWatchdog watchdog(path);
    std::string text = "stale";
    auto t0 = Clock::now();
    EXPECT_EQ(static_cast<int>(win::ReadLockFile(path, text)), static_cast<int>(c.state));
    EXPECT_LT(SecondsSince(t0), 2.0);
    EXPECT_EQ(text.size(), c.bytes);
  }
  EXPECT_EQ(win::LockTextFirstLine("[WS01]yamada\r\nmore"), "[WS01]yamada");
  EXPECT_EQ(win::LockTextFirstLine("one"), "one");
}

// The layer's CreateFile never waits on a FIFO: a Windows file is no pipe.
TEST(LockFileRead, CreateFileRefusesAFifoAtOnce) {
  const std::string fifo = testutil::NewDir("fifo") + "/x.lck";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  FifoWatchdog watchdog(fifo);
  for (DWORD access : {(DWORD)GENERIC_READ, (DWORD)GENERIC_WRITE}) {
    auto t0 = Clock::now();
    HANDLE h = CreateFile(fifo.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_LT(SecondsSince(t0), 2.0);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
}

// The record of who made a named object, for the message of whoever finds
// it taken.
TEST(NamedObjectMaker, RecordsProcessAccountAndDisplay) {
  const std::string name = "Local\\NxMaker" + std::to_string(getpid());
  const char* old = getenv("DISPLAY");
  std::string keep = old ? old : "";
  setenv("DISPLAY", ":77", 1);
  HANDLE h = CreateMutex(nullptr, FALSE, name.c_str());
  if (old) setenv("DISPLAY", keep.c_str(), 1);
  else unsetenv("DISPLAY");
  ASSERT_NE(h, nullptr);
  win::NamedObjectMaker maker;
  ASSERT_TRUE(win::FindNamedObjectMaker("mutex", name.c_str(), maker));
  EXPECT_EQ(maker.pid, (unsigned)getpid());
  EXPECT_EQ(maker.uid, (unsigned)geteuid());
  EXPECT_EQ(maker.display, ":77");
  EXPECT_TRUE(maker.running);
  CloseHandle(h);
  // Nobody holds it any more: no maker to name.
  EXPECT_FALSE(win::FindNamedObjectMaker("mutex", name.c_str(), maker));
}

// ---- two accounts ---------------------------------------------------------

// A victim account's file, and a folder another account prepared in /tmp
// before the victim's first start. Needs root to act as both accounts.
class TwoAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "acting as two accounts needs root";
    // Accounts nobody else on this computer uses, distinct per test process.
    m_victim = 40000 + (unsigned)getpid() % 20000;
    m_other = m_victim + 1;
    char tmpl[] = "/tmp/nxtwo_XXXXXX";
    m_home = mkdtemp(tmpl);
    chmod(m_home.c_str(), 0755);
    m_secret = m_home + "/secret.txt";
    testutil::WriteText(m_secret, "precious");
    chown(m_secret.c_str(), m_victim, m_victim);
    chmod(m_secret.c_str(), 0600);
    m_fallback = "/tmp/nxsuite-" + std::to_string(m_victim);
    Remove(m_fallback);
  }
  void TearDown() override {
    if (m_home.empty()) return;
    Remove(m_fallback);
    Remove(m_home);
  }
  static void Remove(const std::string& p) {
    std::string cmd = "rm -rf '" + p + "'";
    if (system(cmd.c_str()) != 0) {
    }
  }
  // Runs body as the victim, in a child without a runtime folder (the
  // per-user folder in /tmp is used then); its exit code.
  int AsVictim(const std::function<int()>& body, const char* globalDir = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
      unsetenv("XDG_RUNTIME_DIR");
      if (globalDir) setenv("NX_GLOBAL_OBJECT_DIR", globalDir, 1);
      if (setgid(m_victim) != 0 || setuid(m_victim) != 0) _exit(90);
      _exit(body());
    }
    // A victim that hangs (on a lock of the planted file) fails the case.
    int st = 0;
    for (int i = 0; i < 1000 && waitpid(pid, &st, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid, &st, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  // The victim's file is as it was: its mode and its text.
  void ExpectSecretUntouched() {
    struct stat st;
    ASSERT_EQ(stat(m_secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the victim's file was made open to others";
    EXPECT_EQ(testutil::ReadText(m_secret), "precious") << "the victim's file was emptied";
  }
  unsigned m_victim = 0, m_other = 0;
  std::string m_home, m_secret, m_fallback;
};

// The mutex DocDesk opens at every start, taken with ownership (its lock
// file is emptied and written then). 0: made; 3: refused with a reason.
int OpenStartMutex() {
  HANDLE h = CreateMutex(nullptr, TRUE, "DocDesk");
  if (h) {
    CloseHandle(h);
    return 0;
  }
  if (GetLastError() != ERROR_ACCESS_DENIED) return 2;
  return win::ObjectFolderRefusal().empty() ? 4 : 3;
}

TEST_F(TwoAccounts, PerUserFolderPreparedByAnotherAccountIsRefused) {
  const std::string objects = m_fallback + "/objects";
  const std::string lock = objects + "/mutex.DocDesk";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int expected;
  };
  const Case cases[] = {
      {"nothing prepared", [] {}, 0},
      {"folder of another account with links",
       [&] {
         mkdir(m_fallback.c_str(), 0777);
         mkdir(objects.c_str(), 0777);
         for (const char* ext : {".guard", ".ref", ".lock"}) symlink(m_secret.c_str(), (lock + ext).c_str());
         chown(objects.c_str(), m_other, m_other);
         chown(m_fallback.c_str(), m_other, m_other);
         chmod(m_fallback.c_str(), 0777);
         chmod(objects.c_str(), 0777);
       },
       3},
      {"folder name a link to another account's folder",
       [&] {
         std::string theirs = m_home + "/theirs";
         mkdir(theirs.c_str(), 0777);
         chown(theirs.c_str(), m_other, m_other);
         symlink(theirs.c_str(), m_fallback.c_str());
       },
       3},
      {"own folder left open, links put in by another account",
       [&] {
         mkdir(m_fallback.c_str(), 0777);
         mkdir(objects.c_str(), 0777);
         chown(m_fallback.c_str(), m_victim, m_victim);
         chown(objects.c_str(), m_victim, m_victim);
         chmod(m_fallback.c_str(), 0777);
         chmod(objects.c_str(), 0777);
         for (const char* ext : {".guard", ".ref", ".lock"}) {
           symlink(m_secret.c_str(), (lock + ext).c_str());
           lchown((lock + ext).c_str(), m_other, m_other);
         }
       },
       3},
      {"own folder, a second name of the victim's file put in",
       [&] {
         mkdir(m_fallback.c_str(), 0700);
         mkdir(objects.c_str(), 0700);
         chown(m_fallback.c_str(), m_victim, m_victim);
         chown(objects.c_str(), m_victim, m_victim);
         link(m_secret.c_str(), (lock + ".lock").c_str());
       },
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Remove(m_fallback);
    c.prepare();
    EXPECT_EQ(AsVictim(OpenStartMutex), c.expected);
    ExpectSecretUntouched();
  }
  // Made by the victim itself: a real folder of the victim's, 0700.
  Remove(m_fallback);
  ASSERT_EQ(AsVictim(OpenStartMutex), 0);
  struct stat st;
  for (const std::string& d : {m_fallback, objects}) {
    ASSERT_EQ(lstat(d.c_str(), &st), 0) << d;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << d;
    EXPECT_EQ(st.st_uid, m_victim) << d;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << d;
  }
}

// The shared folder of "Global\" objects: another account's links and hard
// links are never followed into the victim's files.
TEST_F(TwoAccounts, SharedFolderLinksAreNotFollowed) {
  const std::string global = m_home + "/global", objects = global + "/objects";
  mkdir(global.c_str(), 0755);
  mkdir(objects.c_str(), 01777);
  chmod(objects.c_str(), 01777);
  chown(objects.c_str(), m_other, m_other);
  const std::string base = objects + "/mutex.NxShared";
  symlink(m_secret.c_str(), (base + ".guard").c_str());
  lchown((base + ".guard").c_str(), m_other, m_other);
  link(m_secret.c_str(), (base + ".lock").c_str());
  auto open = [] {
    HANDLE h = CreateMutex(nullptr, TRUE, "Global\\NxShared");
    if (h) CloseHandle(h);
    return h ? 0 : 3;
  };
  EXPECT_EQ(AsVictim(open, global.c_str()), 3);
  ExpectSecretUntouched();
  // Without the planted names the shared object works for the victim.
  unlink((base + ".guard").c_str());
  unlink((base + ".lock").c_str());
  EXPECT_EQ(AsVictim(open, global.c_str()), 0);
  ExpectSecretUntouched();
  // A named mapping's file the same way.
  symlink(m_secret.c_str(), (objects + "/map.NxSharedMap").c_str());
  auto map = [] {
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Global\\NxSharedMap");
    if (h) CloseHandle(h);
    return h ? 0 : 3;
  };
  EXPECT_EQ(AsVictim(map, global.c_str()), 3);
  ExpectSecretUntouched();
}

}  // namespace
