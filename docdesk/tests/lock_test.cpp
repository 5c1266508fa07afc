// The construction lock against other processes: a helper program plays
// the other workstation or the program that still holds a lock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <win/pathmap.h>

#include "DocDeskApp.h"
#include "testutil.h"

namespace {

using docdesk::LockResult;

const int kSharingViolation = 32;

using ddtest::NewDir;
using ddtest::ReadText;
using ddtest::RunHelper;
using ddtest::Start;
using ddtest::Stop;
using ddtest::WaitForFile;
using ddtest::Win;
using ddtest::WriteText;

const char kMe[] = "[WS01]yamada";

// Every starting state of a lock and what taking it gives.
TEST(ConstructionLock, TableOfStartingStates) {
  enum Setup { None, Text, HeldText, Folder, Fifo, ZeroLink, FileLink };
  struct Case {
    const char* name;
    Setup setup;
    const char* text;
    LockResult expected;
    const char* holder;     // text handed back on OtherOwner
    const char* textAfter;  // the lock's text afterwards (null: not a file)
  };
  const Case cases[] = {
      {"no lock", None, "", LockResult::Created, "", kMe},
      {"own stale lock", Text, kMe, LockResult::Adopted, "", kMe},
      {"empty stale lock", Text, "", LockResult::Adopted, "", kMe},
      {"other's stale lock", Text, "[WS02]suzuki", LockResult::OtherOwner, "[WS02]suzuki", "[WS02]suzuki"},
      {"owner differing in case", Text, "[ws01]YAMADA", LockResult::OtherOwner, "[ws01]YAMADA", "[ws01]YAMADA"},
      {"own text, held by another program", HeldText, kMe, LockResult::OtherOwner, kMe, kMe},
      {"empty, held by another program", HeldText, "", LockResult::OtherOwner, "", ""},
      {"unreadable lock", Folder, "", LockResult::Unreadable, "", nullptr},
      // Crafted in the lock's place: refused at once, never read or replaced.
      {"FIFO", Fifo, "", LockResult::Unreadable, "", nullptr},
      {"link to /dev/zero", ZeroLink, "", LockResult::Unreadable, "", nullptr},
      {"link to an own lock's text", FileLink, kMe, LockResult::Unreadable, "", nullptr},
  };
  ddtest::OtherProgram other;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = NewDir(), lock = dir + "/Dlv00012.lck";
    pid_t holder = 0;
    if (c.setup == Text || c.setup == HeldText) WriteText(lock, c.text);
    if (c.setup == Folder) mkdir(lock.c_str(), 0700);
    if (c.setup == Fifo) mkfifo(lock.c_str(), 0666);
    if (c.setup == ZeroLink) symlink("/dev/zero", lock.c_str());
    if (c.setup == FileLink) {
      WriteText(dir + "/target.txt", c.text);
      symlink((dir + "/target.txt").c_str(), lock.c_str());
    }
    if (c.setup == HeldText) {
      holder = Start({"hold", Win(lock), dir + "/ready"});
      ASSERT_TRUE(WaitForFile(dir + "/ready"));
    }
    CFile* held = nullptr;
    CString text;
    auto t0 = std::chrono::steady_clock::now();
    LockResult r = docdesk::TakeLock(Win(dir + "/Dlv00012.dlv").c_str(), kMe, &held, &text);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_EQ(static_cast<int>(r), static_cast<int>(c.expected));
    if (c.setup == FileLink) EXPECT_EQ(ReadText(dir + "/target.txt"), kMe);
    EXPECT_EQ(held != nullptr, r == LockResult::Created || r == LockResult::Adopted);
    if (r == LockResult::OtherOwner) {
      EXPECT_STREQ((LPCTSTR)text, c.holder);
    }
    if (c.textAfter) EXPECT_EQ(ReadText(lock), c.textAfter);
    if (held) {
      // Held: another program reads it but cannot change or remove it.
      EXPECT_EQ(other.Ask("read " + Win(lock)), 0);
      EXPECT_EQ(other.Ask("write " + Win(lock)), kSharingViolation);
      EXPECT_EQ(other.Ask("delete " + Win(lock)), kSharingViolation);
      delete held;
      EXPECT_EQ(other.Ask("delete " + Win(lock)), 0);
    }
    if (holder) Stop(holder);
    // Nothing but the lock is left behind in the folder.
    if (c.setup == None) EXPECT_EQ(access((dir + "/Dlv00012.lck").c_str(), F_OK), -1);
  }
}

// Two workstations open one unlocked construction at the same moment:
// exactly one gets the lock, and its text is whole.  Each workstation is
// one process that takes the lock of every round's construction at that
// round's signal, both already waiting for it.
TEST(ConstructionLock, TwoWorkstationsAtOnceExactlyOneEdits) {
  const int kRounds = 20;
  std::string base = NewDir();
  std::vector<std::string> dirs, argsA = {"takes", "[WSA]a", base + "/readyA"},
                                  argsB = {"takes", "[WSB]b", base + "/readyB"};
  for (int round = 0; round < kRounds; ++round) {
    dirs.push_back(base + "/" + std::to_string(round));
    ASSERT_EQ(0, mkdir(dirs.back().c_str(), 0700));
    const std::string dlv = Win(dirs.back() + "/Dlv00001.dlv"), go = dirs.back() + "/go";
    argsA.insert(argsA.end(), {dlv, go, dirs.back() + "/ra"});
    argsB.insert(argsB.end(), {dlv, go, dirs.back() + "/rb"});
  }
  // Both workstations end with the test, also when a check stops it early.
  struct Workstations {
    pid_t a, b;
    ~Workstations() {
      Stop(a);
      Stop(b);
    }
  } ws{Start(argsA), Start(argsB)};
  ASSERT_TRUE(WaitForFile(base + "/readyA"));
  ASSERT_TRUE(WaitForFile(base + "/readyB"));
  const std::string created = std::to_string(static_cast<int>(LockResult::Created));
  const std::string other = std::to_string(static_cast<int>(LockResult::OtherOwner));
  for (const std::string& dir : dirs) {
    SCOPED_TRACE(dir);
    WriteText(dir + "/go", "");
    ASSERT_TRUE(WaitForFile(dir + "/ra"));
    ASSERT_TRUE(WaitForFile(dir + "/rb"));
    std::string ra = ReadText(dir + "/ra"), rb = ReadText(dir + "/rb");
    EXPECT_TRUE((ra == created && rb == other) || (ra == other && rb == created)) << ra << " " << rb;
    std::string text = ReadText(dir + "/Dlv00001.lck");
    EXPECT_EQ(text, ra == created ? "[WSA]a" : "[WSB]b");
  }
}

// The application's side: the refusal names the holder, the release
// deletes only the lock this instance holds.
class LockApp : public CDocDeskApp {
 public:
  CString OwnerText() override { return m_owner; }
  CString m_owner = kMe;
};

TEST(ConstructionLock, ApplicationTakesAndReleases) {
  LockApp app;
  std::string dir = NewDir();
  app.m_strDlvFilePath = Win(dir + "/Dlv00003.dlv").c_str();
  std::string lock = dir + "/Dlv00003.lck";
  WriteText(lock, "[WS02]suzuki");
  CString owner;
  EXPECT_EQ(app.ReadLockOwner(app.m_strDlvFilePath, owner), 1);
  EXPECT_STREQ((LPCTSTR)owner, "[WS02]suzuki");
  // Another's lock is not ours to release.
  EXPECT_EQ(app.ReleaseLockFile(app.m_strDlvFilePath), 0);
  EXPECT_EQ(ReadText(lock), "[WS02]suzuki");

  // Crafted in the lock's place: a lock of nobody known, read at once.
  for (const char* crafted : {"fifo", "zero"}) {
    SCOPED_TRACE(crafted);
    unlink(lock.c_str());
    if (std::string(crafted) == "fifo") mkfifo(lock.c_str(), 0666);
    else symlink("/dev/zero", lock.c_str());
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(app.ReadLockOwner(app.m_strDlvFilePath, owner), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_STREQ((LPCTSTR)owner, "");
  }

  unlink(lock.c_str());
  EXPECT_EQ(app.ReadLockOwner(app.m_strDlvFilePath, owner), 0);
  EXPECT_EQ(app.CreateLockFile(app.m_strDlvFilePath), 1);
  EXPECT_EQ(ReadText(lock), kMe);
  EXPECT_EQ(RunHelper({"delete", Win(lock)}), kSharingViolation);
  EXPECT_EQ(app.ReleaseLockFile(app.m_strDlvFilePath), 1);
  EXPECT_EQ(access(lock.c_str(), F_OK), -1);
  EXPECT_EQ(app.CreateLockFile(""), 0);
}

}  // namespace
