// Photos that another process offers, on an X server of the test's own
// (with a window manager where one is installed): a copy on the clipboard
// pasted into the current card, and a drag dropped on a card of an album
// that has no construction yet. The other process is photo_source, which
// offers the block the photo management program makes.
#include <afxtesthook.h>
#include <afxwin.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "PageList.h"
#include "albumdbtest.h"

extern char** environ;

namespace {

class CXTestApp : public CWinApp {};
CXTestApp theApp;

std::string BesideMe(const char* name) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string self(buf, (size_t)n);
  return self.substr(0, self.rfind('/') + 1) + name;
}

void Pump(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A program run beside the test: its standard input held open until the
// end, its output read line by line while the test's events are handled.
class Child {
 public:
  Child(const std::string& path, std::vector<std::string> args, int extraFd = -1) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], extraFd >= 0 ? extraFd : 1);
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Child() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  // The next line of output, "" after the time given.
  std::string Line(int seconds = 10) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      size_t nl = buf_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        return line;
      }
      if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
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
  // Waits for the end while the test's events are handled; the exit status.
  int Finish(int seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int st = 0;
    while (waitpid(pid_, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) return -1;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    pid_ = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1;
  std::string buf_;
};

// The X server of the test program (with a window manager where one is
// installed, as on a desktop), started as the program loads, before the
// test environment opens a display; not when the tests are only listed.
struct TestDisplay {
  bool ready = false;
  std::string why = "Xvfb is not installed";
  std::unique_ptr<Child> server, manager;
  TestDisplay() {
    std::string cmdline;
    if (FILE* f = std::fopen("/proc/self/cmdline", "rb")) {
      char buf[4096];
      size_t n = std::fread(buf, 1, sizeof buf, f);
      cmdline.assign(buf, n);
      std::fclose(f);
    }
    if (cmdline.find("--gtest_list_tests") != std::string::npos) return;
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    server = std::make_unique<Child>(
        "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        3);
    std::string display = server->Started() ? server->Line(20) : "";
    if (display.empty()) {
      why = "Xvfb gave no display";
      return;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The manager runs its start-up command once it manages the screen; the
    // tests wait for that before their first window, not here, so that it
    // starts while the program and its database get ready.
    if (access("/usr/bin/openbox", X_OK) == 0)
      manager = std::make_unique<Child>("/usr/bin/openbox",
                                        std::vector<std::string>{"--sm-disable", "--startup", "echo managing"});
    ready = true;
  }
  // Whether the window manager (where there is one) manages the screen.
  bool Managed() {
    for (std::string line = "x"; manager && !managed && !line.empty();) {
      line = manager->Line(20);
      managed = line == "managing";
    }
    return managed || !manager;
  }
  bool managed = false;
} g_display;

class AlbumAcrossProcesses : public AlbumDbFixture {
 protected:
  AlbumAcrossProcesses() : AlbumDbFixture(3) {}
  void SetUp() override {
    if (!g_display.ready) GTEST_SKIP() << g_display.why;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    source_ = BesideMe("folioforge_photo_source");
    ASSERT_EQ(access(source_.c_str(), X_OK), 0) << source_;
    set_ = true;
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = kCon;
    WritePhotoFiles();
    if (HasFailure()) return;
    ASSERT_TRUE(g_display.Managed()) << "the window manager did not start";
    doc_ = new CQVDoc;
    frame_ = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
    ctx.m_pCurrentDoc = doc_;
    ASSERT_TRUE(frame_->Create(nullptr, "album", WS_POPUP | WS_VISIBLE, CRect(300, 0, 1200, 1000), nullptr, nullptr, 0,
                               &ctx));
    theApp.m_pMainWnd = frame_;
    frame_->InitialUpdateFrame(doc_, TRUE);
    view_ = CQVView::GetView();
    view_->m_thumbMode = 1;
    view_->SetDisplayMode(1);
    CQVView::s_pDropCheckMsg = &confirm_;
  }
  void TearDown() override {
    if (!set_) return;
    CQVView::s_pDropCheckMsg = nullptr;
    GetAlbumHooks() = AlbumHooks();
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    AlbumDbFixture::TearDown();
  }
  void Layout(int columns, int rows) {
    view_->m_defColumns = columns;
    view_->m_defRows = rows;
    view_->ResetAlbum(columns, rows);
    Pump(300);
  }
  std::vector<std::string> Keys(int page, int card) {
    std::vector<std::string> keys;
    CCardObject* c = doc_->Pages().GetCard(page, card);
    for (int i = 0; c && i < c->GetCount(); ++i)
      if (c->GetObject(i)->IsPhoto()) keys.push_back((const char*)((CPictureObject*)c->GetObject(i))->m_photoKey);
    return keys;
  }
  bool WaitFor(const std::function<bool()>& done, int seconds = 15) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
  }
  bool set_ = false;
  std::string source_;
  CQVDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CQVView* view_ = nullptr;
  int confirm_ = 0;
};

using KeyList = std::vector<std::string>;

// Photos copied in another process: Paste is offered, and on a page of
// three cards the photos go one per card from the current card on.
TEST_P(AlbumAcrossProcesses, PhotosCopiedElsewhereArePastedIntoTheCurrentCard) {
  Layout(1, 3);
  view_->SelectCard(1);
  EXPECT_FALSE(view_->IsObjectCommandEnabled(IDV_OBJ_PASTE));
  Child source(source_, {"clip", "5", "50", "1", "2"});
  ASSERT_EQ(source.Line(), "ready");
  ASSERT_TRUE(WaitFor([&] { return view_->IsObjectCommandEnabled(IDV_OBJ_PASTE) != 0; }))
      << "the clipboard's photos are not offered";
  view_->RunCommand(IDV_OBJ_PASTE);
  EXPECT_TRUE(Keys(0, 0).empty());
  EXPECT_EQ(Keys(0, 1), KeyList{"guid-1"});
  EXPECT_EQ(Keys(0, 2), KeyList{"guid-2"});
  // Photos of another construction are not offered.
  Child other(source_, {"clip", "6", "60", "3"});
  ASSERT_EQ(other.Line(), "ready");
  Pump(300);
  EXPECT_FALSE(view_->IsObjectCommandEnabled(IDV_OBJ_PASTE));
}

// A drag from another process, driven by the pointer as a person drags,
// drops its photos on the card under the pointer of an album that has no
// construction: the album takes the photos' construction.
TEST_P(AlbumAcrossProcesses, PhotosDraggedFromElsewhereLandInAnAlbumWithoutConstruction) {
  if (access("/usr/bin/xdotool", X_OK) != 0) GTEST_SKIP() << "xdotool is not installed";
  Layout(1, 1);
  GetAlbumState().constructionNo = -1;
  Child source(source_, {"drag", "5", "50", "1", "2"});
  ASSERT_EQ(source.Line(), "ready");
  CRect card;
  view_->GetCardWnd(0)->GetWindowRect(&card);
  const CPoint c = card.CenterPoint();
  auto at = [](int x, int y) { return std::vector<std::string>{"mousemove", std::to_string(x), std::to_string(y)}; };
  std::vector<std::string> steps;
  auto add = [&](std::vector<std::string> s) { steps.insert(steps.end(), s.begin(), s.end()); };
  add(at(100, 100));
  add({"sleep", "0.3", "mousedown", "1", "sleep", "0.5"});
  add(at(120, 120));
  add({"sleep", "0.3"});
  add(at(c.x - 40, c.y - 40));
  add({"sleep", "0.5"});
  add(at(c.x, c.y));
  add({"sleep", "0.5"});
  add(at(c.x + 2, c.y + 2));
  add({"sleep", "0.5", "mouseup", "1"});
  Child pointer("/usr/bin/xdotool", steps);
  ASSERT_EQ(pointer.Finish(), 0);
  EXPECT_EQ(source.Line(), "dropped 1");
  ASSERT_TRUE(WaitFor([&] { return !Keys(0, 0).empty(); })) << "nothing was placed";
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2"}));
  EXPECT_EQ(GetAlbumState().constructionNo, 5);
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumAcrossProcesses);

}  // namespace
