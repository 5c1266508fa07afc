// Shell file operations on a scratch folder, answered through the test hook:
// copies and moves with their collision rules, deletes into the trash, links
// never followed, progress steps; and the folder browser's events.
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shell/shell.h>
#include <win/pathmap.h>

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ShellFileOp : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    char tmpl[] = "/tmp/shfileopXXXXXX";
    root = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(root); }
  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string W(const fs::path& p) { return win::ToWindowsPath(p.string()); }
  // A shell path list of the paths.
  std::string List(std::initializer_list<fs::path> paths) {
    std::string out;
    for (auto& p : paths) out += W(p) + '\0';
    return out + '\0';
  }
  int Run(UINT func, const std::string& from, const std::string& to, FILEOP_FLAGS flags, BOOL* aborted = nullptr) {
    SHFILEOPSTRUCT op = {};
    op.wFunc = func;
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    int r = SHFileOperation(&op);
    if (aborted) *aborted = op.fAnyOperationsAborted;
    return r;
  }
};

TEST_F(ShellFileOp, CopyCollisionsFollowTheFlagsAndTheAnswers) {
  Write(root / "src/a.txt", "new");
  Write(root / "src/b.txt", "b");
  Write(root / "dst/a.txt", "old");
  std::string dst = W(root / "dst") + std::string(1, '\0') + '\0';
  AfxTestHook hook;
  // No keeps the old file and still copies the rest.
  hook.AnswerMessageBox(IDNO, "a.txt");
  EXPECT_EQ(Run(FO_COPY, List({root / "src/a.txt", root / "src/b.txt"}), dst, FOF_SILENT), 0);
  EXPECT_EQ(Read(root / "dst/a.txt"), "old");
  EXPECT_EQ(Read(root / "dst/b.txt"), "b");
  // Yes replaces it.
  hook.AnswerMessageBox(IDYES, "a.txt");
  EXPECT_EQ(Run(FO_COPY, List({root / "src/a.txt"}), dst, FOF_SILENT), 0);
  EXPECT_EQ(Read(root / "dst/a.txt"), "new");
  // Cancel stops the whole operation.
  BOOL aborted = FALSE;
  hook.AnswerMessageBox(IDCANCEL, "a.txt");
  EXPECT_EQ(Run(FO_COPY, List({root / "src/a.txt"}), dst, FOF_SILENT, &aborted), ERROR_CANCELLED);
  EXPECT_TRUE(aborted);
  // Rename on collision, and a copy onto the item itself, make free names.
  EXPECT_EQ(Run(FO_COPY, List({root / "src/a.txt"}), dst, FOF_SILENT | FOF_RENAMEONCOLLISION), 0);
  EXPECT_EQ(Run(FO_COPY, List({root / "dst/a.txt"}), dst, FOF_SILENT), 0);
  EXPECT_TRUE(fs::exists(root / u8"dst/a - コピー.txt"));
  EXPECT_TRUE(fs::exists(root / u8"dst/a - コピー (2).txt"));
  EXPECT_EQ(hook.PendingAnswers(), 0u);
}

TEST_F(ShellFileOp, FoldersAreNotMovedIntoThemselvesAndLinksAreNotFollowed) {
  Write(root / "outside/secret.txt", "s");
  Write(root / "tree/sub/f.txt", "f");
  fs::create_directory_symlink(root / "outside", root / "tree/link");
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK, "サブフォルダ");
  EXPECT_NE(Run(FO_MOVE, List({root / "tree"}), List({root / "tree/sub"}), FOF_SILENT), 0);
  EXPECT_TRUE(fs::exists(root / "tree/sub/f.txt"));
  // A copy of the tree copies the link as a link.
  EXPECT_EQ(Run(FO_COPY, List({root / "tree"}), List({root / "copy"}), FOF_SILENT), 0);
  EXPECT_EQ(Read(root / "copy/sub/f.txt"), "f");
  EXPECT_TRUE(fs::is_symlink(root / "copy/link"));
  // Deleting the copy for good removes the link, not what it points to.
  EXPECT_EQ(Run(FO_DELETE, List({root / "copy"}), "", FOF_SILENT | FOF_NOCONFIRMATION), 0);
  EXPECT_FALSE(fs::exists(root / "copy"));
  EXPECT_TRUE(fs::exists(root / "outside/secret.txt"));
  // A move takes the files along and leaves nothing behind.
  EXPECT_EQ(Run(FO_MOVE, List({root / "tree/sub/f.txt"}), List({root / "outside"}), FOF_SILENT), 0);
  EXPECT_FALSE(fs::exists(root / "tree/sub/f.txt"));
  EXPECT_EQ(Read(root / "outside/f.txt"), "f");
}

TEST_F(ShellFileOp, DeleteWithUndoAsksNamingEveryItemAndGoesToTheTrash) {
  Write(root / "d/a.doc", "a");
  Write(root / "d/a.txt", "companion");
  fs::path trash = fs::path(getenv("XDG_DATA_HOME")) / "Trash";
  AfxTestHook hook;
  hook.AnswerMessageBox(IDNO);
  BOOL aborted = FALSE;
  std::string from = List({root / "d/a.doc", root / "d/a.txt"});
  EXPECT_EQ(Run(FO_DELETE, from, "", FOF_ALLOWUNDO | FOF_SILENT, &aborted), ERROR_CANCELLED);
  EXPECT_TRUE(aborted);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find("a.doc"), std::string::npos);
  EXPECT_NE(hook.Shown()[0].text.find("a.txt"), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "d/a.doc"));

  std::vector<std::string> steps;
  shell::SetFileOperationProgress([&](int done, int total, const std::string& item) {
    steps.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + item.substr(item.size() - 5));
  });
  hook.AnswerMessageBox(IDYES);
  EXPECT_EQ(Run(FO_DELETE, from, "", FOF_ALLOWUNDO), 0);
  shell::SetFileOperationProgress(nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{"1/2 a.doc", "2/2 a.txt"}));
  EXPECT_FALSE(fs::exists(root / "d/a.doc"));
  EXPECT_EQ(Read(trash / "files/a.txt"), "companion");
  EXPECT_NE(Read(trash / "info/a.doc.trashinfo").find("Path=" + (root / "d/a.doc").string()), std::string::npos);
}

// The trash keeps where an item came from as file managers read it back:
// percent-encoded UTF-8, as Qt's own encoder gives it.
TEST_F(ShellFileOp, TheTrashKeepsAJapaneseOriginPercentEncoded) {
  fs::path item = root / u8"写真 フォルダ" / u8"現場#1.jpg";
  Write(item, "x");
  ASSERT_TRUE(shell::MoveToTrash(win::FromUtf8(item.string()).c_str()));
  fs::path trash = fs::path(getenv("XDG_DATA_HOME")) / "Trash";
  std::string info = Read(trash / "info" / (item.filename().string() + ".trashinfo"));
  std::string want = "Path=" + QUrl::toPercentEncoding(QString::fromStdString(item.string()), "/").toStdString() + "\n";
  EXPECT_NE(info.find(want), std::string::npos) << info;
  fs::remove(trash / "files" / item.filename());
  fs::remove(trash / "info" / (item.filename().string() + ".trashinfo"));
}

// The browser's callback of one test.
struct Events {
  std::vector<std::string> seen;
  int validateAnswer = 1;
  static int CALLBACK Proc(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
    auto* self = reinterpret_cast<Events*>(data);
    switch (msg) {
      case BFFM_INITIALIZED:
        self->seen.push_back("init");
        ::SendMessage(hwnd, BFFM_SETSELECTION, TRUE, (LPARAM) "C:\\tmp");
        break;
      case BFFM_SELCHANGED: {
        char path[MAX_PATH];
        SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path);
        self->seen.push_back(std::string("sel ") + path);
        break;
      }
      case BFFM_VALIDATEFAILED:
        self->seen.push_back(std::string("invalid ") + reinterpret_cast<const char*>(lParam));
        return self->validateAnswer;
    }
    return 0;
  }
};

TEST_F(ShellFileOp, FolderBrowserReportsItsEvents) {
  fs::create_directory(root / "pick");
  Events ev;
  char name[MAX_PATH] = "";
  BROWSEINFO bi = {};
  bi.pszDisplayName = name;
  bi.lpszTitle = "choose";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_VALIDATE;
  bi.lpfn = &Events::Proc;
  bi.lParam = (LPARAM)&ev;
  AfxTestHook hook;
  hook.AnswerFolderDialog(TRUE, "C:\\no\\such\\folder");  // typed, refused, stays open
  hook.AnswerFolderDialog(TRUE, W(root / "pick").c_str());
  LPITEMIDLIST item = SHBrowseForFolder(&bi);
  ASSERT_NE(item, nullptr);
  char path[MAX_PATH];
  EXPECT_TRUE(SHGetPathFromIDList(item, path));
  EXPECT_EQ(std::string(path), W(root / "pick"));
  EXPECT_STREQ(name, "pick");
  ILFree(item);
  ASSERT_EQ(ev.seen.size(), 3u);
  EXPECT_EQ(ev.seen[0], "init");
  EXPECT_EQ(ev.seen[1], "invalid C:\\no\\such\\folder");
  EXPECT_EQ(ev.seen[2], "sel " + W(root / "pick"));
  EXPECT_EQ(hook.Shown()[0].initialPath, "C:\\tmp");  // the selection the callback made
  // A callback that lets the invalid path close the browser: nothing chosen.
  ev.validateAnswer = 0;
  hook.AnswerFolderDialog(TRUE, "C:\\no\\such\\folder");
  EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
  // Cancelled.
  hook.AnswerFolderDialog(FALSE, "");
  EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
}

}  // namespace
