// Windows of another process through proxy handles: the peer program of the
// ipc library publishes a window (or messages ours), and the free window
// functions, messages and activation reach across.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

const char* kTitle = "現場A - 写真管理";
const UINT kCopyData = 0x004A;  // WM_COPYDATA
struct CopyData {               // what a WM_COPYDATA lParam points to
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};

// The peer program is built next to this test.
std::string PeerPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string self(buf, (size_t)n);
  return self.substr(0, self.rfind('/') + 1) + "pf_ipc_peer";
}

class Peer {
 public:
  explicit Peer(std::vector<std::string> args) {
    int in[2], out[2];
    EXPECT_EQ(0, pipe2(in, O_CLOEXEC));
    EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::string path = PeerPath();
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(0, posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), environ));
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Peer() {
    close(stdin_);
    close(stdout_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Next output line, "" after a time; GUI events are handled meanwhile.
  std::string Line() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char b[256];
        ssize_t n = read(stdout_, b, sizeof b);
        if (n <= 0) return "";
        buf_.append(b, (size_t)n);
      }
    }
    return "";
  }
  // Exit status after the peer ends, handling GUI events while it runs.
  int Finish() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int st = 0;
    while (waitpid(pid_, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  void Kill() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  DWORD pid() const { return (DWORD)pid_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buf_;
};

BOOL CALLBACK FindByProperty(HWND h, LPARAM out) {
  if (!::GetProp(h, "HolloDatabase")) return TRUE;
  *reinterpret_cast<HWND*>(out) = h;
  return FALSE;
}

TEST(IpcProxy, WindowOfAnotherProcessIsFoundReadMessagedAndActivated) {
  if (access(PeerPath().c_str(), X_OK) != 0) GTEST_SKIP() << "peer program not built";
  Peer peer({"publish", kTitle, "HolloDatabase"});
  ASSERT_EQ("ready", peer.Line());

  HWND h = ::FindWindow(nullptr, kTitle);
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(h, ::FindWindow("peerframe", nullptr));  // class names ignore case
  HWND found = nullptr;
  ::EnumWindows(FindByProperty, (LPARAM)&found);
  EXPECT_EQ(h, found);

  char text[64];
  EXPECT_EQ((int)strlen(kTitle), ::GetWindowText(h, text, sizeof text));
  EXPECT_STREQ(kTitle, text);
  EXPECT_EQ((int)strlen(kTitle), ::GetWindowTextLength(h));
  ::GetClassName(h, text, sizeof text);
  EXPECT_STREQ("PeerFrame", text);
  EXPECT_TRUE(::IsWindow(h));
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_EQ((HANDLE)1, ::GetProp(h, "hollodatabase"));
  EXPECT_EQ(nullptr, ::GetProp(h, "DocDesk"));
  EXPECT_EQ(nullptr, ::GetWindow(h, GW_OWNER));
  DWORD pid = 0;
  ::GetWindowThreadProcessId(h, &pid);
  EXPECT_EQ(peer.pid(), pid);

  EXPECT_TRUE(::PostMessage(h, WM_COMMAND, 600, 0));
  EXPECT_EQ("post 1 273 600 0 ", peer.Line());
  EXPECT_EQ(25, ::SendMessage(h, 1025, 10, 5));
  EXPECT_EQ("send 1 1025 10 5 ", peer.Line());
  char block[] = "abc";
  CopyData cds{7, 3, block};
  EXPECT_EQ(10, ::SendMessage(h, kCopyData, 0, (LPARAM)&cds));  // the block is copied, not the pointer
  EXPECT_EQ("send 1 74 0 7 abc", peer.Line());
  EXPECT_TRUE(::SetForegroundWindow(h));
  EXPECT_EQ("activate 1 0 0 0 ", peer.Line());

  // The class library's own wrappers reach it too.
  CWnd* wnd = CWnd::FindWindow(nullptr, kTitle);
  ASSERT_NE(nullptr, wnd);
  EXPECT_EQ(h, wnd->GetSafeHwnd());
  EXPECT_TRUE(wnd->PostMessage(WM_COMMAND, 600, 0));
  EXPECT_EQ("post 1 273 600 0 ", peer.Line());

  peer.Kill();
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(nullptr, ::FindWindow(nullptr, kTitle));
  EXPECT_EQ(0, ::SendMessage(h, 1025, 10, 5));
}

// A local window that records what reaches its WindowProc.
class Recorder : public CWnd {
 public:
  std::vector<std::string> got;
  std::thread::id thread;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND && wParam == 600) {
      got.push_back("command 600");
      thread = std::this_thread::get_id();
      return 0;
    }
    if (msg == 1025) {
      got.push_back("1025 " + std::to_string(wParam) + " " + std::to_string(lParam));
      return (LRESULT)(wParam * lParam + 100);
    }
    if (msg == kCopyData) {
      const auto* cds = reinterpret_cast<const CopyData*>(lParam);
      got.push_back("copydata " + std::to_string(cds->dwData) + " " +
                    std::string(static_cast<const char*>(cds->lpData), cds->cbData));
      return (LRESULT)cds->cbData;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

TEST(IpcProxy, MessagesFromAnotherProcessReachWindowProcOnTheGuiThread) {
  if (access(PeerPath().c_str(), X_OK) != 0) GTEST_SKIP() << "peer program not built";
  Recorder wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "現場B - 写真管理", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  ASSERT_TRUE(::SetProp(wnd.m_hWnd, "HolloDatabase", (HANDLE)1));

  Peer client({"client", "HolloDatabase"});
  EXPECT_EQ("reply 112", client.Line());
  EXPECT_EQ("copydata 3", client.Line());
  EXPECT_EQ(0, client.Finish());
  for (int i = 0; i < 20 && wnd.got.size() < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  // Sent messages may overtake a posted one, as between processes on Windows.
  std::sort(wnd.got.begin(), wnd.got.end());
  EXPECT_EQ((std::vector<std::string>{"1025 3 4", "command 600", "copydata 7 abc"}), wnd.got);
  EXPECT_EQ(std::this_thread::get_id(), wnd.thread);

  // A peer that sends back to us while we wait for its reply: our window is
  // served during the wait instead of both sides timing out.
  Peer server({"publish", kTitle, "DorozOdadu"});
  ASSERT_EQ("ready", server.Line());
  HWND peerWnd = ::FindWindow(nullptr, kTitle);
  ASSERT_NE(nullptr, peerWnd);
  wnd.got.clear();
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(113, ::SendMessage(peerWnd, 0x7FFE, 0, 0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(std::vector<std::string>{"1025 3 4"}, wnd.got);

  // A destroyed window is no longer offered to other processes.
  wnd.DestroyWindow();
  Peer late({"client", "HolloDatabase"});
  EXPECT_EQ(6, late.Finish());
}

}  // namespace

namespace {

// Moves a shown frame window about, as a user would, and ends.
void MoveAFrameAbout() {
  ASSERT_TRUE(AfxWinInit());
  CFrameWnd* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame"));
  frame->ShowWindow(SW_SHOW);
  for (int i = 0; i < 30; ++i) {
    frame->MoveWindow(10 + i, 10 + i, 300 + i, 200 + i);
    QCoreApplication::processEvents();
  }
  frame->DestroyWindow();
}

}  // namespace

// Without a private runtime folder (others may enter it) no window can be
// listened for; the program's windows still show and move, and it ends.
TEST(IpcBridge, WindowsWorkWithoutAPrivateRuntimeFolder) {
  if (std::getenv("IPC_BRIDGE_CHILD")) {
    MoveAFrameAbout();
    return;
  }
  char tmpl[] = "/tmp/ipcbridgeXXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  std::string open = std::string(tmpl) + "/run";
  ASSERT_EQ(0, mkdir(open.c_str(), 0755));
  ASSERT_EQ(0, chmod(open.c_str(), 0755));
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.push_back(*e);
  env.push_back("XDG_RUNTIME_DIR=" + open);
  env.push_back("IPC_BRIDGE_CHILD=1");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string filter = "--gtest_filter=IpcBridge.WindowsWorkWithoutAPrivateRuntimeFolder";
  char* argv[] = {self, filter.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(0, posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()));
  int status = -1;
  pid_t done = 0;
  for (int i = 0; i < 600 && done == 0; ++i) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) usleep(50000);
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  rmdir(open.c_str());
  rmdir(tmpl);
  ASSERT_NE(0, done) << "the program hung with its windows";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
