// The output runs with their questions and messages: the image folder named
// after the album, declining the overwrite, and opening the result.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <string>

#include "AlbumState.h"
#include "OutputRun.h"
#include "PageList.h"
#include "shell/shell.h"
#include "win/pathmap.h"

namespace fs = std::filesystem;

namespace {

class OutputRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ff_run_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (int i = 0; i < 4; ++i) pages.AppendPage(1, 1);
    shell::SetOpenRecorder([this](const std::string&, const std::string& target) { opened.push_back(target); });
  }
  void TearDown() override {
    shell::SetOpenRecorder({});
    fs::remove_all(dir);
  }
  CString Folder() { return win::ToWindowsPath(dir.string() + "/").c_str(); }
  std::vector<std::string> Files(const fs::path& d) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
  CPageListObject pages;
  std::vector<std::string> opened;
};

TEST_F(OutputRuns, JpegRunWritesTheRangeIntoTheAlbumsFolder) {
  AfxTestHook hook;
  // The progress steps: one before each page, then the end, all before the
  // closing message.
  std::vector<int> steps;
  size_t shownAtEnd = 99;
  auto step = [&](int page) {
    steps.push_back(page);
    if (page < 0) shownAtEnd = hook.Shown().size();
  };
  EXPECT_EQ(RunJpegOutput(pages, "竣工:写真", Folder(), 2, 3, 1, 48, TRUE, step), OUTPUT_DONE);
  EXPECT_EQ(Files(dir / "index.images"), (std::vector<std::string>{"page002.jpg", "page003.jpg"}));
  EXPECT_EQ(steps, (std::vector<int>{1, 2, -1}));
  EXPECT_EQ(shownAtEnd, 0u);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find("JPEGファイルを出力しました。"), std::string::npos);
  // The message names the folder as the file system does.
  EXPECT_EQ(hook.Shown()[0].text.rfind((dir / "index.images").string(), 0), 0u) << hook.Shown()[0].text;
  EXPECT_EQ(hook.Shown()[0].text.find_first_of(":\\"), std::string::npos) << hook.Shown()[0].text;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("index.images"), std::string::npos);
  // Again: the folder exists. No keeps everything as it is and asks for the
  // dialog again; Yes writes into it and keeps other files.
  std::ofstream(dir / "index.images/mine.txt") << "x";
  hook.Clear();
  hook.AnswerMessageBox(IDNO);
  EXPECT_EQ(RunJpegOutput(pages, "竣工:写真", Folder(), 1, 4, 1, 48, FALSE), OUTPUT_ASK_AGAIN);
  EXPECT_EQ(Files(dir / "index.images").size(), 3u);
  EXPECT_EQ(hook.Shown()[0].type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
  EXPECT_EQ(hook.Shown()[0].text.rfind((dir / "index.images").string() + "フォルダがすでに", 0), 0u) << hook.Shown()[0].text;
  hook.AnswerMessageBox(IDYES);
  hook.AnswerMessageBox(IDOK);
  EXPECT_EQ(RunJpegOutput(pages, "竣工:写真", Folder(), 1, 4, 1, 48, FALSE), OUTPUT_DONE);
  EXPECT_EQ(Files(dir / "index.images").size(), 5u);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(OutputRuns, JpegRunFailuresAreReported) {
  AfxTestHook hook;
  // The range runs past the album: the pages before stay.
  EXPECT_EQ(RunJpegOutput(pages, "a", Folder(), 3, 5, 1, 48, TRUE), OUTPUT_FAILED);
  EXPECT_EQ(hook.Shown().back().text, "JPEGファイル出力に失敗しました。");
  EXPECT_EQ(Files(dir / "a.images").size(), 2u);
  EXPECT_TRUE(opened.empty());
}

TEST_F(OutputRuns, WebRunAsksBeforeReplacingTheFile) {
  AfxTestHook hook;
  CString path = win::ToWindowsPath((dir / "site.htm").string()).c_str();
  EXPECT_EQ(RunWebOutput(pages, path, 1, 2, 1, 48, TRUE), OUTPUT_DONE);
  EXPECT_EQ(hook.Shown().back().text, "Webページとして保存しました。");
  EXPECT_EQ(opened.size(), 1u);
  hook.Clear();
  hook.AnswerMessageBox(IDNO);
  EXPECT_EQ(RunWebOutput(pages, path, 1, 4, 1, 48, TRUE), OUTPUT_ASK_AGAIN);
  EXPECT_FALSE(fs::exists(dir / "site.files/default4.html"));
  fs::create_directories(dir / "bad.files/page001.jpg");
  hook.Clear();
  EXPECT_EQ(RunWebOutput(pages, win::ToWindowsPath((dir / "bad.htm").string()).c_str(), 1, 1, 1, 48, TRUE),
            OUTPUT_FAILED);
  EXPECT_EQ(hook.Shown().back().text, "Webページの保存に失敗しました。");
}


// No page image could be made: both runs say so before their failure.
TEST_F(OutputRuns, ALackingPageImageIsNamedBeforeTheFailure) {
  struct Case {
    const char* what;
    std::function<OutputRunResult()> run;
    const char* failure;
  } cases[] = {
      {"jpeg", [&] { return RunJpegOutput(pages, "m", Folder(), 1, 1, 1, 0, FALSE); }, "JPEGファイル出力に失敗しました。"},
      {"web", [&] { return RunWebOutput(pages, win::ToWindowsPath((dir / "m.htm").string()).c_str(), 1, 1, 1, 0, FALSE); },
       "Webページの保存に失敗しました。"},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    EXPECT_EQ(c.run(), OUTPUT_FAILED) << c.what;
    ASSERT_EQ(hook.Shown().size(), 2u) << c.what;
    EXPECT_EQ(hook.Shown()[0].text, "メモリが確保出来ません\n処理を中断します") << c.what;
    EXPECT_EQ(hook.Shown()[1].text, c.failure) << c.what;
  }
}

}  // namespace
