// Open and Save of the data tree file through their workers, offscreen.
#include "TestModule.h"

#include "MainFrameBase.h"

#include <QImage>
#include <QWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

namespace {

// The main window: counts its timer while the document works.
class CTickFrame : public CMainFrameBase {
 public:
  int ticks = 0;
  std::function<void()> onTick;

 protected:
  afx_msg void OnTimer(UINT) {
    ++ticks;
    if (onTick) onTick();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTickFrame, CMainFrameBase)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class DlvOpenTest : public DlvDocTest {
 protected:
  void SetUp() override {
    DlvDocTest::SetUp();
    frame_ = new CTickFrame;
    ASSERT_TRUE(frame_->Create(nullptr, "工事完成図書"));
    AfxGetApp()->m_pMainWnd = frame_;
  }
  void TearDown() override {
    AfxGetApp()->m_pMainWnd = nullptr;
    frame_->DestroyWindow();
    DlvDocTest::TearDown();
  }
  CTickFrame* frame_ = nullptr;
};

// Drawing items whose names and notes hold the characters XML escapes.
std::string Drawings(int count) {
  std::ostringstream s;
  for (int i = 1; i <= count; ++i)
    s << "<図面情報 item_type=\"file\" note=\"a&quot;b&amp;c&lt;d" << i << "\"><図面名>図&quot;&amp;&lt;" << i
      << "</図面名><file_path>documents\\Dlv00012\\DRAWINGS\\d" << i << ".pdf</file_path></図面情報>";
  return s.str();
}

// Whether the file is whole, well-formed XML. The reader walks the file
// without building its tree: a document of 20,000 drawings is checked in a
// sixth of the time a full parse takes.
std::string Xmllint(const std::string& path) {
  return Shell("xmllint --noout --stream '" + path + "' 2>/dev/null") == 0 ? "ok" : "xmllint rejects " + path;
}

}  // namespace

TEST_F(DlvOpenTest, OpenDispatchesMessagesUntilTheWorkerEndsAndShowsACriterionMismatch) {
  std::string path = dir_ + "/Dlv00012.dlv";
  WriteBytes(path, TreeText(Dtd::k03, "TERRAK", Drawings(20000)));
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);  // a MEKAN16 module
  doc.m_strConName = "港湾改修工事";
  AfxTestHook hook;
  frame_->SetTimer(1, 5, nullptr);
  frame_->ticks = 0;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
  auto took = std::chrono::steady_clock::now() - start;
  frame_->KillTimer(1);
  ASSERT_NE(nullptr, doc.GetTreeData());
  // The timer kept firing while the file was read.
  EXPECT_GT(frame_->ticks, 0) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ(std::string("不適合な適用基準で工事を読込もうとしています。ファイルが壊れている可能性があります。\n"
                        "工事一覧から工事完成図書のみを削除し起動しなおしてください。"),
            hook.Shown()[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_OK), hook.Shown()[0].type & 0xF);
  EXPECT_EQ(CString("港湾改修工事"), doc.GetTitle());
  EXPECT_EQ(SuitePath(path), doc.GetOpenPathName());

  // Without messages to dispatch the wait still ends with the worker.
  CTestModuleDoc quiet(Dtd::k03, SuitePath(dir_), 12);
  WriteBytes(dir_ + "/small/Dlv00012.dlv", TreeText(Dtd::k03, "MEKAN16"));
  AfxTestHook none;
  EXPECT_TRUE(quiet.OnOpenDocument(SuitePath(dir_ + "/small/Dlv00012.dlv")));
  EXPECT_TRUE(none.Shown().empty());

  // A file no reader takes fails the open.
  EXPECT_FALSE(quiet.OnOpenDocument(SuitePath(dir_ + "/small/missing.dlv")));
  EXPECT_EQ(nullptr, quiet.GetTreeData());
}

TEST_F(DlvOpenTest, UnchangedSaveWritesTheSameBytesAndEscapedNamesSurvive) {
  std::string path = dir_ + "/Dlv00012.dlv";
  WriteBytes(path, TreeText(Dtd::k02, "LANDOR", Drawings(3)));
  std::string first;
  {
    CTestModuleDoc doc(Dtd::k02, SuitePath(dir_), 12);
    ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
    doc.OnFileSave();
    first = ReadBytes(path);
    EXPECT_EQ("ok", Xmllint(path));
  }
  CTestModuleDoc doc(Dtd::k02, SuitePath(dir_), 12);
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
  CNodeOb* item = doc.GetTreeData()->GetChildByPath("dlvdata\\完成図書データ\\発注図面\\図面情報");
  ASSERT_NE(nullptr, item);
  CString note, name;
  item->GetAttValue(CString("note"), &note);
  item->GetChildText(CString("図面名"), &name);
  EXPECT_EQ(CString("a\"b&c<d1"), note);
  EXPECT_EQ(CString("図\"&<1"), name);
  doc.OnFileSave();
  EXPECT_EQ(first, ReadBytes(path));
  // The window was enabled again and no temporary was left beside the file
  // (only the day's backup and the common options' folder are there).
  EXPECT_TRUE(frame_->IsWindowEnabled());
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "Dlv00012.dlv" || name == "dlvsetting" || name.rfind("DlvBak", 0) == 0) << name;
  }
  // An outside reader sees the same values.
  EXPECT_EQ(0, Shell("xmllint --xpath 'string(//*[@note][1]/@note)' '" + path + "' | grep -qx 'a\"b&c<d1'"));
}

// The middle of the main window's client area, where the waiting animation
// is drawn.
QImage Middle(CWnd* pWnd) {
  CRect rc;
  pWnd->GetClientRect(&rc);
  QImage img = static_cast<QWidget*>(AfxGetQWidget(pWnd->GetSafeHwnd()))->grab().toImage();
  return img.copy(rc.Width() / 2 - 115, rc.Height() / 2 - 23, 230, 46).convertToFormat(QImage::Format_RGB32);
}

TEST_F(DlvOpenTest, SaveAnimatesTheMainWindowWhileTheWorkerWritesAndStopsAfter) {
  frame_->MoveWindow(0, 0, 600, 400);
  frame_->ShowWindow(SW_SHOW);
  AfxPumpPendingMessages();
  // The first frame is drawn at the second turn of the animation's timer,
  // about 200 ms after its thread has started (later on a busy machine): the
  // tree is made larger until its Save lasts three times that.
  for (int drawings : {80000, 200000, 500000}) {
    std::string path = dir_ + "/Dlv00012.dlv";
    WriteBytes(path, TreeText(Dtd::k03, "MEKAN16", Drawings(drawings)));
    CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
    ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
    AfxPumpPendingMessages();
    QImage blank = Middle(frame_);

    // Every different picture in the middle of the window while Save runs.
    std::vector<QImage> seen;
    frame_->onTick = [&] {
      QImage now = Middle(frame_);
      if (seen.empty() || seen.back() != now) seen.push_back(now);
    };
    frame_->SetTimer(1, 20, nullptr);
    auto start = std::chrono::steady_clock::now();
    doc.OnFileSave();
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    frame_->KillTimer(1);
    frame_->onTick = nullptr;
    if (took < 600) continue;
    int drawn = 0;
    for (const QImage& img : seen) drawn += img != blank;
    EXPECT_GE(drawn, 1) << took << " ms, " << seen.size() << " pictures";
    // Stopped with the Save: nothing more is drawn.
    QImage after = Middle(frame_);
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (std::chrono::steady_clock::now() < end) {
      AfxPumpPendingMessages();
      ::Sleep(20);
    }
    EXPECT_TRUE(after == Middle(frame_));
    EXPECT_TRUE(frame_->IsWindowEnabled());
    return;
  }
  GTEST_SKIP() << "every Save was too short to see the animation";
}

TEST_F(DlvOpenTest, SaveDoesNothingWhileReadOnlyOrWithoutAWindow) {
  std::string path = dir_ + "/Dlv00012.dlv";
  std::string text = TreeText(Dtd::k03, "MEKAN16");
  WriteBytes(path, text);
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
  doc.SetReadOnlyFlag(1);
  doc.OnFileSave();
  EXPECT_EQ(text, ReadBytes(path));
  doc.SetReadOnlyFlag(0);
  AfxGetApp()->m_pMainWnd = nullptr;
  doc.OnFileSave();
  EXPECT_EQ(text, ReadBytes(path));
  // A main window that is no document frame is not the document's.
  CFrameWnd* plain = new CFrameWnd;
  ASSERT_TRUE(plain->Create(nullptr, "other"));
  AfxGetApp()->m_pMainWnd = plain;
  doc.OnFileSave();
  EXPECT_EQ(text, ReadBytes(path));
  plain->DestroyWindow();
  AfxGetApp()->m_pMainWnd = frame_;
  doc.OnFileSave();
  EXPECT_NE(text, ReadBytes(path));
}

TEST_F(DlvOpenTest, FailedSaveNamesTheFileAndKeepsTheDocumentModified) {
  std::string path = dir_ + "/Dlv00012.dlv";
  WriteBytes(path, TreeText(Dtd::k03, "MEKAN16"));
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
  doc.DocModified(1);
  // A folder has taken the file's place: the new file cannot replace it.
  std::filesystem::remove(path);
  WriteBytes(path + "/inside.txt", "kept");
  AfxTestHook hook;
  doc.OnFileSave();
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_NE(std::string::npos, hook.Shown()[0].text.find(std::string(SuitePath(path))));
  EXPECT_EQ(1, doc.GetDocModifyFlg());
  EXPECT_EQ("kept", ReadBytes(path + "/inside.txt"));
  EXPECT_TRUE(frame_->IsWindowEnabled());
  // No temporary is left behind.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(std::string::npos, e.path().filename().string().find(".tmp")) << e.path();
}

TEST_F(DlvOpenTest, DocumentOpenedFromAnOlderArchiveIsSavedAsDlvBesideIt) {
  std::string lgc = dir_ + "/Lgc00012.lgc";
  WriteBytes(lgc, "not an archive");
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  // Whatever the archive reader makes of the file, the document keeps the
  // path it was opened with and saves beside it under the tree file's name.
  if (!doc.OnOpenDocument(SuitePath(lgc))) {
    WriteBytes(dir_ + "/t.xml", TreeText(Dtd::k03, "MEKAN16"));
    doc.SetTreeData(LoadXmlFile(SuitePath(dir_ + "/t.xml")));
  }
  EXPECT_EQ(SuitePath(lgc), doc.GetOpenPathName());
  doc.OnFileSave();
  EXPECT_EQ("not an archive", ReadBytes(lgc));
  ASSERT_TRUE(Exists(dir_ + "/Lgc00012.dlv"));
  EXPECT_EQ("ok", Xmllint(dir_ + "/Lgc00012.dlv"));
}

// Run as a child process by the test below: saves the document over and
// over, changing it each time, until it is killed.
TEST_F(DlvOpenTest, DISABLED_SaveUntilKilled) {
  const char* path = std::getenv("EDELDOC_SAVE_PATH");
  ASSERT_NE(nullptr, path);
  CTestModuleDoc doc(Dtd::k03, SuitePath(dir_), 12);
  ASSERT_TRUE(doc.OnOpenDocument(SuitePath(path)));
  CNodeOb* info = doc.GetTreeData()->GetChild("manage_info");
  WriteBytes(std::string(path) + ".ready", "1");
  for (int i = 0;; ++i) {
    info->SetChildText("dlv_version", CString(std::to_string(i).c_str()));
    doc.OnFileSave();
  }
}

TEST_F(DlvOpenTest, SaveKilledAtAnyMomentLeavesAWholeFile) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  std::string path = dir_ + "/Dlv00012.dlv";
  const std::string text = TreeText(Dtd::k03, "MEKAN16", Drawings(20000));
  WriteBytes(path, text);
  // The check below tells a cut file from a whole one.
  WriteBytes(path + ".half", text.substr(0, text.size() / 2));
  EXPECT_NE("ok", Xmllint(path + ".half"));
  std::mt19937 rng(12345);
  for (int round = 0; round < 5; ++round) {
    std::filesystem::remove(path + ".ready");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv("EDELDOC_SAVE_PATH", path.c_str(), 1);
      execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=DlvOpenTest.DISABLED_SaveUntilKilled",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 3000 && !Exists(path + ".ready"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(Exists(path + ".ready")) << "the saving child did not start";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 400)(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";
    CNodeOb* tree = LoadFile(SuitePath(path));
    EXPECT_NE(nullptr, tree) << "round " << round;
    delete tree;
    EXPECT_EQ("ok", Xmllint(path));
  }
}
