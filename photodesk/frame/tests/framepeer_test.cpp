// Notices and requests between frames of two processes: the peer program
// plays the second photo management window.
#include "ChangeMappings.h"
#include "ChangeNotice.h"

#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Each test starts a helper program and follows it through the lines it prints to its standard
// output. While a test waits for a line it also runs the Qt event loop, so the frame's handlers
// can run and record what they were sent. A test must therefore read the helper's line first and
// check the frame's records after it. A line that does not come is returned as an empty string,
// which fails the comparison.
extern char** environ;

namespace {

std::string PeerPath() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. The
  // helper is looked for beside the test binary: /a/b/test gives /a/b/photodesk_frameparts_peer.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string self(buf, (size_t)n);
  return self.substr(0, self.rfind('/') + 1) + "photodesk_frameparts_peer";
}

class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int out[2];
    EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Both pipe ends close on exec; the copy made here on descriptor 1 does not, so the child
    // keeps only its standard output.
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::string path = PeerPath();
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(0, posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&fa);
    // With our writing end closed, read reports the end of the output once the peer is gone,
    // instead of Line waiting out its 15 seconds.
    close(out[1]);
    out_ = out[0];
  }
  ~Peer() {
    close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Next line of output; our windows keep handling messages meanwhile.
  std::string Line() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
      // One read may bring several lines or part of one, so the rest stays in buf_. If
      // "ready\ndone\n" arrives at once, this call returns "ready" and the next returns "done"
      // without reading.
      size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char b[256];
        ssize_t n = read(out_, b, sizeof b);
        if (n <= 0) return "";
        buf_.append(b, (size_t)n);
      }
    }
    return "";
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buf_;
};

// This process's frame: takes notices and answers requests as the main
// frame does.
class LocalFrame : public CFrameWnd {
 public:
  CChangeMappings maps;
  // Owns the accepted notices; the destructor deletes them.
  std::vector<CChangeNotice*> taken;
  int refused = 0;
  int requests = 0;
  HWND lastRequester = nullptr;
  ~LocalFrame() override {
    for (CChangeNotice* n : taken) delete n;
  }

 protected:
  afx_msg LRESULT OnNotice(WPARAM, LPARAM lParam) {
    auto* n = new CChangeNotice;
    if (maps.Receive(m_hWnd, lParam, *n)) {
      taken.push_back(n);
    } else {
      delete n;
      refused++;
    }
    return 1;
  }
  afx_msg LRESULT OnRequest(WPARAM, LPARAM lParam) {
    requests++;
    // Overwritten by each request, so it is null after one whose window did not resolve.
    lastRequester = CChangeMappings::RequesterWindow(lParam);
    if (lastRequester) ::EnableWindow(lastRequester, TRUE);
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LocalFrame, CFrameWnd)
  ON_MESSAGE(1025, OnNotice)
  ON_MESSAGE(0x7100, OnRequest)
END_MESSAGE_MAP()

struct FrameFixture : ::testing::Test {
  LocalFrame frame;
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, "PhotoDesk", "local", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr));
    ASSERT_TRUE(frame.maps.CreateOwn(frame.m_hWnd));
  }
  void TearDown() override { frame.DestroyWindow(); }
};

}  // namespace

TEST_F(FrameFixture, NoticeOfAnotherProcessIsReadFromItsBlock) {
  Peer peer({"notice", "515"});
  ASSERT_EQ("ready", peer.Line());
  ASSERT_EQ("done", peer.Line());
  ASSERT_EQ(2u, frame.taken.size());  // 510 and 5, each read before the next was written
  EXPECT_EQ(510, frame.taken[0]->GetCount());
  EXPECT_EQ(5, frame.taken[1]->GetCount());
  EXPECT_EQ(5, frame.taken[1]->m_nEnt);
  EXPECT_EQ(6, frame.taken[1]->m_nCon);
  // Index 4 after the first 510 items is item 510 + 5 = 515 of the whole.
  EXPECT_EQ(515u, frame.taken[1]->m_aryItems[4].dwID);
  EXPECT_EQ(0, frame.refused);
}

TEST_F(FrameFixture, CraftedNoticeFromAnotherProcessIsRefused) {
  // The number of our own frame, sent by a process that does not own it.
  Peer peer({"crafted", std::to_string((unsigned long long)(ULONG_PTR)frame.m_hWnd)});
  ASSERT_EQ("ready", peer.Line());
  ASSERT_EQ("done", peer.Line());
  EXPECT_TRUE(frame.taken.empty());
  EXPECT_EQ(1, frame.refused);
}

TEST_F(FrameFixture, RequestReEnablesOnlyAWindowOfTheRequester) {
  {
    Peer peer({"request"});
    ASSERT_EQ("ready", peer.Line());
    EXPECT_EQ("enabled 1", peer.Line());
    EXPECT_NE(nullptr, frame.lastRequester);
  }
  // Naming our own window from the other process resolves to nothing: the
  // request cannot enable or raise a window the requester does not own.
  frame.EnableWindow(FALSE);
  Peer other({"request-other", std::to_string((unsigned long long)(ULONG_PTR)frame.m_hWnd)});
  ASSERT_EQ("ready", other.Line());
  EXPECT_EQ("enabled 0", other.Line());
  // The request that resolves to nothing still reaches the handler and is counted.
  EXPECT_EQ(2, frame.requests);
  EXPECT_EQ(nullptr, frame.lastRequester);
  EXPECT_FALSE(frame.IsWindowEnabled());
}
