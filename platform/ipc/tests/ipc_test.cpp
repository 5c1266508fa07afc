// Cross-process tests: a peer program publishes a window, receives posted
// and sent messages, crashes, hangs and shares memory blocks.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <atomic>
#include <thread>

#include "ipc/ipc.h"
#include "test_paths.h"

using dbms_testing::TestPath;

// Spawns a peer program over pipes and checks how windows, messages and shared blocks pass between
// two real processes. Peer starts the child and reads its output; the peer tests wait for its
// "ready" line before looking for its window or block, because nothing is published earlier. The
// registry and listening tests run within the test process alone and inspect the files in
// ipc::RuntimeDir() directly. Closing the peer's stdin is the signal to exit, and its printed
// lines and numeric replies show what its handler received.
extern char** environ;

namespace {

const char* kTitle = "現場A - 写真管理";
// The peer stores this key with the value 1 on window 1, and the tests find its window by it.
const char* kProperty = "HolloDatabase";
#ifndef WM_COPYDATA
// Same number as the literal the peer uses for its copied block, so both sides agree where the
// header lacks the constant.
#define WM_COPYDATA 0x004A
#endif

// A running peer process with pipes on its stdin and stdout.
class Peer {
 public:
  // Both pipes are close-on-exec, and adddup2 puts copies without that flag on the child's 0 and
  // 1. Were in[1] inherited, the child would hold the write end of its own stdin and would not see
  // it close.
  explicit Peer(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(0, pipe2(in, O_CLOEXEC));
    EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    args.insert(args.begin(), TestPath("IPC_PEER_PATH"));
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until posix_spawn
    // has returned.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(0, posix_spawn(&pid_, TestPath("IPC_PEER_PATH").c_str(), &fa, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends. With out[1] still open here, a dead peer would not give
    // end of file on stdout_, and Line() would sit out its whole timeout.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  // stdin must close before the wait, since the publish and shm-write commands run until their
  // stdin ends. After CloseStdin() or Wait() the member is -1 and that step is skipped.
  ~Peer() {
    if (stdin_ >= 0) close(stdin_);
    close(stdout_);
    if (pid_ > 0) Wait();
  }
  // Next line of output, or "" after timeoutMs.
  std::string Line(int timeoutMs = 5000) {
    // The deadline is fixed once, and each round polls for the time left, so output arriving in
    // small pieces cannot stretch the total wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // One read may bring several lines or part of one. The rest stays in buf_ for the next call,
      // which looks there before it polls.
      size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      pollfd p{stdout_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) return "";
      char b[256];
      ssize_t n = read(stdout_, b, sizeof b);
      // End of file also gives "", so a last line without a newline is not returned.
      if (n <= 0) return "";
      buf_.append(b, (size_t)n);
    }
  }
  // Tells the peer to finish. The -1 keeps the destructor from closing the same number again,
  // which might by then belong to another file.
  void CloseStdin() {
    close(stdin_);
    stdin_ = -1;
  }
  // Returns the raw wait status: 0 means a normal exit with code 0, while a killed peer gives a
  // nonzero value. Clearing pid_ stops the destructor from waiting twice, and pid() is no longer
  // meaningful afterwards.
  int Wait() {
    int st = 0;
    waitpid(pid_, &st, 0);
    pid_ = -1;
    return st;
  }
  void Kill() { kill(pid_, SIGKILL); }
  uint32_t pid() const { return (uint32_t)pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buf_;
};

// The result points into the vector passed in, so the vector must outlive it. With a temporary
// argument the result may only be compared with null.
const ipc::WindowInfo* FindByProperty(const std::vector<ipc::WindowInfo>& all, const char* name) {
  for (const auto& w : all)
    if (w.props.count(name)) return &w;
  return nullptr;
}

TEST(IpcRegistry, OwnWindowsArePublishedReplacedAndWithdrawn) {
  std::string dir = ipc::RuntimeDir();
  ASSERT_FALSE(dir.empty());
  struct stat st;
  ASSERT_EQ(0, stat(dir.c_str(), &st));
  // The folder has to be open to its owner alone: exactly 0700, with no group or other bits.
  EXPECT_EQ(0700u, st.st_mode & 0777);

  ipc::WindowInfo w;
  w.id = 7;
  w.title = "一覧";
  w.className = "Frame";
  w.props["DocDesk"] = 42;
  ASSERT_TRUE(ipc::Publish(w));
  // The second Publish uses the same id 7 with other contents. The single entry found below shows
  // that it replaced the first one instead of adding to it.
  w.title = "";
  // Geometry, state and the process's own handle travel with the entry.
  w.rect[0] = -1280;
  w.rect[1] = 10;
  w.rect[2] = 300;
  w.rect[3] = 700;
  w.iconic = true;
  w.enabled = false;
  w.handle = 0x7f00deadbeefULL;  // an empty title survives the file format
  w.visible = true;
  ASSERT_TRUE(ipc::Publish(w));
  // Without the true argument the process's own windows are left out, so DocDesk must not turn up
  // even when other programs have windows listed.
  EXPECT_TRUE(ipc::Windows(false).empty() || !FindByProperty(ipc::Windows(false), "DocDesk"));
  auto all = ipc::Windows(true);
  ASSERT_EQ(1u, all.size());
  EXPECT_EQ((uint32_t)getpid(), all[0].pid);
  EXPECT_EQ("", all[0].title);
  EXPECT_TRUE(all[0].visible);
  EXPECT_EQ(42u, all[0].props["DocDesk"]);
  EXPECT_EQ(-1280, all[0].rect[0]);
  EXPECT_EQ(700, all[0].rect[3]);
  EXPECT_TRUE(all[0].iconic);
  EXPECT_FALSE(all[0].enabled);
  EXPECT_EQ(0x7f00deadbeefULL, all[0].handle);
  EXPECT_FALSE(ipc::Publish(ipc::WindowInfo{}));  // id 0 is not a window

  // The first call removes the entry and the second finds nothing to remove, which is reported as
  // false.
  EXPECT_TRUE(ipc::Withdraw(7));
  EXPECT_FALSE(ipc::Withdraw(7));
  EXPECT_TRUE(ipc::Windows(true).empty());
}

// The file is rewritten only when what other processes read changes. A new
// name (title, properties) is in the file when the call returns; a change of
// state only (place, visibility) follows by itself, without a flush.
TEST(IpcRegistry, OnlyChangesAreWrittenAndStateFollowsSoon) {
  std::string path = ipc::RuntimeDir() + "/" + std::to_string(getpid()) + ".win";
  // The inode number serves as a write detector: the same number after a call is taken to mean the
  // file was not replaced. 0 stands for no file, which the last check relies on.
  auto inode = [&]() -> ino_t {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  };
  auto text = [&] {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ipc::WindowInfo w;
  w.id = 3;
  w.title = "工事一覧";
  w.className = "Frame";
  ASSERT_TRUE(ipc::Publish(w));
  ino_t first = inode();
  ASSERT_NE(0u, first);
  // Publishing identical contents must succeed through both calls and still leave the file as it
  // was.
  ASSERT_TRUE(ipc::Publish(w));
  ASSERT_TRUE(ipc::PublishLater(w));
  EXPECT_EQ(first, inode()) << "an unchanged window was written again";

  w.rect[0] = 11;
  w.rect[1] = 22;
  w.rect[2] = 333;
  w.rect[3] = 444;
  w.visible = true;
  ASSERT_TRUE(ipc::PublishLater(w));
  ipc::WindowInfo seen;
  // Lookup must already return the new rectangle here, although the file may still hold the old
  // one. The file is polled separately below.
  ASSERT_TRUE(ipc::Lookup(getpid(), 3, &seen));
  EXPECT_EQ(333, seen.rect[2]);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The state reaches the file without any further call, so the loop rereads it about every
  // millisecond and gives up after five seconds.
  while (text().find("r 11 22 333 444 ") == std::string::npos && std::chrono::steady_clock::now() < end)
    usleep(1000);
  EXPECT_NE(std::string::npos, text().find("r 11 22 333 444 ")) << text();

  // A new property counts as a name change, so the text is checked at once, without the polling
  // the rectangle needed.
  w.props["DocDesk"] = 5;
  ASSERT_TRUE(ipc::PublishLater(w));
  EXPECT_NE(std::string::npos, text().find("p " + std::string("=446f634465736b") + " 5")) << text();
  EXPECT_TRUE(ipc::Withdraw(3));
  // Withdrawing the only window must remove the file itself, not leave an empty one.
  EXPECT_EQ(0u, inode());
}

// Listening makes the socket the owner's only without touching the
// process's umask: a file another thread creates meanwhile gets the mode the
// user's umask gives it, however often the program starts listening.
TEST(IpcListen, SocketIsTheOwnersAndOtherThreadsFilesKeepTheirMode) {
  // Under umask 022 a file asked for with 0666 gets 0644. The mask belongs to the whole process,
  // so a change made by Listen, however brief, would show in the creator thread's files.
  const mode_t oldMask = umask(022);
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/umask.XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern.data()));
  const std::string dir = pattern;
  std::atomic<bool> stop{false};
  std::atomic<int> created{0}, narrowed{0};
  std::thread creator([&] {
    const std::string file = dir + "/f";
    while (!stop) {
      // O_EXCL with the unlink below makes each successful open create a new file, so the mode
      // read by fstat is the one the current umask gave it.
      int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      struct stat st;
      if (fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0644) ++narrowed;
      ++created;
      close(fd);
      unlink(file.c_str());
    }
  });
  const std::string socket = ipc::RuntimeDir() + "/" + std::to_string(getpid()) + ".sock";
  for (int i = 0; i < 300; ++i) {
    // Each round starts and stops listening, giving 300 chances for a brief umask change to meet a
    // file creation.
    ASSERT_TRUE(ipc::Listen([](const ipc::Message&) { return int64_t{0}; }));
    struct stat st;
    ASSERT_EQ(0, stat(socket.c_str(), &st));
    EXPECT_EQ(0u, st.st_mode & 077) << std::oct << (st.st_mode & 0777);
    ipc::StopListening();
  }
  while (created < 1000) std::this_thread::yield();
  stop = true;
  creator.join();
  umask(oldMask);
  rmdir(dir.c_str());
  EXPECT_EQ(0, narrowed.load()) << "of " << created.load() << " files";
}

TEST(IpcPeer, FindsPeerWindowAndExchangesMessages) {
  Peer peer({"publish", kTitle, kProperty});
  ASSERT_EQ("ready", peer.Line());

  // The vector stays in a variable because w points into it for the rest of the test.
  auto all = ipc::Windows();
  const ipc::WindowInfo* w = FindByProperty(all, kProperty);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(peer.pid(), w->pid);
  EXPECT_EQ(std::string(kTitle), w->title);  // CP932 bytes round-trip
  EXPECT_EQ("PeerFrame", w->className);
  EXPECT_TRUE(ipc::Lookup(peer.pid(), w->id));
  EXPECT_FALSE(ipc::Lookup(peer.pid(), w->id + 1));

  EXPECT_FALSE(ipc::Post(w->pid, w->id + 1, WM_COMMAND, 600, 0));  // not one of its windows
  ASSERT_TRUE(ipc::Post(w->pid, w->id, WM_COMMAND, 600, 0));
  // WM_COMMAND is 273 in decimal. The trailing space is part of the peer's format, which prints
  // the empty data after it.
  EXPECT_EQ("post 1 273 600 0 ", peer.Line());

  int64_t result = 0;
  ASSERT_TRUE(ipc::Send(w->pid, w->id, 1025, 10, 5, 2000, &result));
  // The peer answers wParam * 2 + lParam + data size, here 10 * 2 + 5 + 0 = 25.
  EXPECT_EQ(25, result);
  EXPECT_EQ("send 1 1025 10 5 ", peer.Line());

  // A copied block travels with the message.
  const char block[] = "data";
  ASSERT_TRUE(ipc::Send(w->pid, w->id, WM_COPYDATA, 0, 0, 2000, &result, block, 4));
  // Both parameters are 0, so the reply is the block's length, 4. The peer prints the message
  // number 0x4A as 74.
  EXPECT_EQ(4, result);
  EXPECT_EQ("send 1 74 0 0 data", peer.Line());

  ASSERT_TRUE(ipc::Activate(w->pid, w->id));
  EXPECT_EQ("activate 1 0 0 0 ", peer.Line());

  // A clean exit removes the peer's entries.
  peer.CloseStdin();
  EXPECT_EQ(0, peer.Wait());
  EXPECT_EQ(nullptr, FindByProperty(ipc::Windows(), kProperty));
}

TEST(IpcPeer, CrashedPublisherDisappears) {
  Peer peer({"publish", kTitle, kProperty});
  ASSERT_EQ("ready", peer.Line());
  // Kept in a variable because Wait() resets the peer's own pid.
  uint32_t pid = peer.pid();
  ASSERT_NE(nullptr, FindByProperty(ipc::Windows(), kProperty));
  peer.Kill();
  // Reaping matters: until then the killed child remains as a zombie and its process id still
  // exists.
  peer.Wait();

  EXPECT_EQ(nullptr, FindByProperty(ipc::Windows(), kProperty));
  EXPECT_FALSE(ipc::IsLive(pid));
  EXPECT_FALSE(ipc::Post(pid, 1, WM_COMMAND, 600, 0));
  // The stale file and socket were cleaned away.
  std::string dir = ipc::RuntimeDir();
  EXPECT_NE(0, access((dir + "/" + std::to_string(pid) + ".win").c_str(), F_OK));
  EXPECT_NE(0, access((dir + "/" + std::to_string(pid) + ".sock").c_str(), F_OK));
}

TEST(IpcPeer, HungReceiverMakesSendTimeOut) {
  Peer peer({"publish", kTitle, kProperty});
  ASSERT_EQ("ready", peer.Line());

  auto start = std::chrono::steady_clock::now();
  int64_t result = 99;
  // 0x7FFF is the message whose handler in the peer never returns. Send must give up after 200 ms
  // and leave result at 99; the 1500 ms limit allows for a slow machine.
  EXPECT_FALSE(ipc::Send(peer.pid(), 1, 0x7FFF, 0, 0, 200, &result));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 1500);
  EXPECT_EQ(99, result);

  // The hung handler holds only its own message.
  EXPECT_TRUE(ipc::Post(peer.pid(), 1, WM_COMMAND, 600, 0));
  EXPECT_EQ("post 1 273 600 0 ", peer.Line());
}

TEST(IpcSharedBlock, WrittenByOneProcessReadByTheOther) {
  {
    // The writer holds the block until its stdin closes, so it is opened and read within this
    // scope, while the peer still runs.
    Peer writer({"shm-write", "Local\\ipc_test_block", "変更あり"});
    ASSERT_EQ("ready", writer.Line());
    HANDLE h = OpenFileMapping(FILE_MAP_READ, FALSE, "Local\\ipc_test_block");
    ASSERT_NE(nullptr, h);
    const char* p = (const char*)MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_STREQ("変更あり", p);
    UnmapViewOfFile(p);
    CloseHandle(h);
  }
  // Now the other direction: this process creates and fills the block before the reader starts,
  // and keeps it mapped until the reader has exited.
  HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "Local\\ipc_test_back");
  ASSERT_NE(nullptr, h);
  char* p = (char*)MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0);
  ASSERT_NE(nullptr, p);
  std::strcpy(p, "back");
  Peer reader({"shm-read", "Local\\ipc_test_back"});
  EXPECT_EQ("back", reader.Line());
  EXPECT_EQ(0, reader.Wait());
  UnmapViewOfFile(p);
  CloseHandle(h);
}

}  // namespace
