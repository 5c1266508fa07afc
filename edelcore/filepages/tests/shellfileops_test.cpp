// Shell operations with companion text files, the rename and its read-only
// question, folder listings and the fill of folder trees, on scratch folders
// answered through the test hook.
#include <afxcmn.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <shell/shell.h>
#include <sys/stat.h>
#include <win/pathmap.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "DocUtil.h"
#include "FileIO.h"
#include "ShellFileOps.h"


namespace fs = std::filesystem;

namespace {

// Gives each test a scratch folder of its own, made before it and removed after it. Tests build
// their files through std::filesystem and turn a path into its Windows form with W just before
// handing it to the code under test.
class FilePagesIO : public ::testing::Test {
 protected:
  fs::path root;
  void SetUp() override {
    char tmpl[] = "/tmp/filepagesXXXXXX";
    // mkdtemp writes the final name over the six X characters, so the template must be a writable
    // array and not a string literal.
    root = mkdtemp(tmpl);
  }
  void TearDown() override {
    // The progress callback is set through a free function and outlives the test. The callbacks
    // hold references to locals of the test, so it is cleared before another test can start an
    // operation.
    shell::SetFileOperationProgress(nullptr);
    // Some tests take write permission away; the owner's rights are put back first so that the
    // removal is not refused.
    for (auto& e : fs::recursive_directory_iterator(root)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(root);
  }
  void Write(const fs::path& p, const std::string& text = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  CString W(const fs::path& p) { return win::ToWindowsPath(p.string()).c_str(); }
  static bool ReadOnly(const fs::path& p) { return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none; }
};

// What the shell is handed for each source list: each path with its
// companion, once.
TEST_F(FilePagesIO, CompanionTextFilesGoAlongOnce) {
  Write(root / "d/a.doc");
  Write(root / "d/a.txt");
  Write(root / "d/b.txt");
  Write(root / "d/a.b.c");
  Write(root / "d/a.b.txt");
  Write(root / "d/work/in.dat");
  Write(root / "d/work.txt");
  Write(root / "d/lone.xls");
  fs::create_directory(root / "dst");
  // A companion has the source's name with its last extension replaced by .txt: a.b.c brings
  // a.b.txt, and the folder work brings work.txt. Sources that differ only in case count as one,
  // b.txt is its own companion, and in the last case a.txt is already a source and is not added
  // again.
  struct Case {
    std::vector<std::string> sources;
    std::vector<std::string> handed;
  } cases[] = {
      {{"a.doc", "A.DOC"}, {"a.doc", "a.txt"}},
      {{"b.txt"}, {"b.txt"}},
      {{"work"}, {"work", "work.txt"}},
      {{"a.b.c"}, {"a.b.c", "a.b.txt"}},
      {{"lone.xls"}, {"lone.xls"}},
      {{"a.txt", "a.doc"}, {"a.txt", "a.doc"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> handed;
    // Keeps the part after the last separator. Without a separator find_last_of gives npos, and
    // npos + 1 wraps to 0, so the whole item is kept.
    shell::SetFileOperationProgress([&](int, int, const std::string& item) { handed.push_back(item.substr(item.find_last_of("\\/") + 1)); });
    CStringArray sources;
    for (auto& s : c.sources) sources.Add(W(root / "d" / s));
    // The cases share one destination, so the last one copies a.doc and a.txt over the files of
    // the first; FOF_NOCONFIRMATION keeps that from raising a question.
    EXPECT_EQ(ShellOperateFiles(sources, W(root / "dst"), FO_COPY, FOF_SILENT | FOF_NOCONFIRMATION, nullptr), 1);
    EXPECT_EQ(handed, c.handed) << c.sources[0];
  }
  // No sources, or only empty ones: no operation.
  CStringArray none;
  none.Add("");
  int calls = 0;
  // Also replaces the loop's last callback, whose vector has gone out of scope.
  shell::SetFileOperationProgress([&](int, int, const std::string&) { ++calls; });
  EXPECT_EQ(ShellOperateFiles(none, W(root / "dst"), FO_COPY, FOF_SILENT, nullptr), 0);
  EXPECT_EQ(calls, 0);
}

TEST_F(FilePagesIO, DeleteWithUndoNamesTheCompanionAndTrashesBoth) {
  Write(root / "d/plan.dwg");
  Write(root / "d/plan.txt", "memo");
  CStringArray sources;
  sources.Add(W(root / "d/plan.dwg"));
  AfxTestHook hook;
  // The answer is laid down beforehand because the box is modal and would otherwise hold up the
  // call below.
  hook.AnswerMessageBox(IDYES);
  EXPECT_EQ(ShellOperateFiles(sources, "", FO_DELETE, FOF_ALLOWUNDO | FOF_SILENT, nullptr), 1);
  ASSERT_EQ(hook.Shown().size(), 1u);
  // Only plan.dwg was passed, so the question has to tell the user that plan.txt goes too.
  EXPECT_NE(hook.Shown()[0].text.find("plan.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(root / "d/plan.txt"));
  // Needs XDG_DATA_HOME set in the environment of the test; the desktop trash keeps deleted files
  // in Trash/files below it.
  EXPECT_TRUE(fs::exists(fs::path(getenv("XDG_DATA_HOME")) / "Trash/files/plan.txt"));
}

TEST_F(FilePagesIO, DropLosesTheDestinationsTrailingDelimiter) {
  Write(root / "d/a.doc");
  fs::create_directory(root / "dst");
  CStringArray paths;
  paths.Add(W(root / "d/a.doc"));
  // The block stays with the test, which frees it after the operation.
  HGLOBAL drop = CreateDropFilesData(paths);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(ShellOperateDrop((HDROP)drop, W(root / "dst") + "\\", FO_MOVE, FOF_SILENT, nullptr), 1);
  GlobalFree(drop);
  EXPECT_TRUE(fs::exists(root / "dst/a.doc"));
  EXPECT_FALSE(fs::exists(root / "d/a.doc"));
}

// The read-only question: Yes renames and keeps the entry read-only; No,
// Esc and the close box leave it as it was.
TEST_F(FilePagesIO, RenameOfAReadOnlyEntryAsksFirst) {
  // Rename gives 0 when the entry was renamed and 1 when the user declined.
  struct Case {
    int answer;  // button id, or IDCANCEL for Esc
    int result;
    bool renamed;
  } cases[] = {{50, 0, true}, {51, 1, false}, {IDCANCEL, 1, false}};
  for (const Case& c : cases) {
    fs::path from = root / "ro.doc", to = root / "new.doc";
    fs::remove(to);
    Write(from);
    fs::permissions(from, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    AfxTestHook hook;
    std::vector<AfxShownControl> shown;
    // Runs while the dialog is open; the controls are copied out because they are checked after it
    // has closed.
    hook.AnswerDialog(14039, [&](CDialog* dlg) {
      shown = AfxTestHook::Controls(dlg);
      if (c.answer == IDCANCEL) return IDCANCEL;
      return AfxTestHook::Click(dlg, c.answer);
    });
    CFileIO io;
    EXPECT_EQ(io.Rename(nullptr, W(from), W(to), 1), c.result) << c.answer;
    EXPECT_EQ(fs::exists(to), c.renamed);
    EXPECT_TRUE(ReadOnly(c.renamed ? to : from)) << c.answer;
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].caption, "名前の変更の確認");
    // No is the default button.
    for (auto& ctl : shown) {
      if (ctl.id == 50) EXPECT_EQ(ctl.text, "は　い(&Y)");
      // The low four bits of a button's style hold its type, so other style bits do not disturb
      // the comparison.
      if (ctl.id == 51) EXPECT_EQ(ctl.style & 0xF, (DWORD)BS_DEFPUSHBUTTON);
    }
    // After a refusal the read-only file is still there, and the next pass could not open it for
    // writing.
    fs::remove(root / "ro.doc");
    if (fs::exists(to)) fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
  }
  // Without reporting: renamed at once, still read-only.
  Write(root / "q.doc");
  fs::permissions(root / "q.doc", fs::perms::owner_write, fs::perm_options::remove);
  AfxTestHook hook;
  CFileIO io;
  EXPECT_EQ(io.Rename(nullptr, W(root / "q.doc"), W(root / "r.doc"), 0), 0);
  EXPECT_TRUE(hook.Shown().empty());
  EXPECT_TRUE(ReadOnly(root / "r.doc"));
}

// The error box says the name is taken only when it is.
TEST_F(FilePagesIO, RenameErrorsNameTheirCause) {
  Write(root / "a.doc", "a");
  Write(root / "b.doc", "b");
  fs::create_directory(root / "dir");
  const char* taken = "指定したファイルは既に存在しています。";
  // A missing source gives 3 without a box even though reporting is on. A change of case alone
  // succeeds and is not taken for a name clash; it stands last, after the cases that use a.doc as
  // their source.
  struct Case {
    fs::path from, to;
    int result;
    bool box, takenLine;
    const char* caption;
  } cases[] = {
      {root / "a.doc", root / "b.doc", 3, true, true, "ファイル名の変更のエラー"},
      {root / "dir", root / "b.doc", 3, true, true, "フォルダ名の変更のエラー"},
      {root / "a.doc", root / "no/such/c.doc", 3, true, false, "ファイル名の変更のエラー"},
      {root / "missing.doc", root / "c.doc", 3, false, false, ""},
      {root / "a.doc", root / "A.DOC", 0, false, false, ""},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    CFileIO io;
    EXPECT_EQ(io.Rename(nullptr, W(c.from), W(c.to), 1), c.result) << c.to;
    ASSERT_EQ(hook.Shown().size(), c.box ? 1u : 0u) << c.to;
    if (!c.box) continue;
    EXPECT_EQ(hook.Shown()[0].caption, c.caption);
    EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONERROR);
    EXPECT_EQ(hook.Shown()[0].text.find(taken) != std::string::npos, c.takenLine) << c.to;
  }
  // The refused renames must not have overwritten the target.
  std::ifstream b(root / "b.doc");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "b");
  EXPECT_TRUE(fs::exists(root / "A.DOC"));
}

TEST_F(FilePagesIO, PathTests) {
  Write(root / "f.txt");
  EXPECT_EQ(PathExists(""), 0);
  EXPECT_EQ(PathExists("C:"), 1);
  // A name without a folder counts as existing, as does a bare drive; this test writes no
  // name.txt.
  EXPECT_EQ(PathExists("name.txt"), 1);
  EXPECT_EQ(PathExists(W(root / "F.TXT")), 1);
  EXPECT_EQ(PathExists(W(root) + "\\"), 1);
  EXPECT_EQ(PathExists(W(root / "g.txt")), 0);
  EXPECT_EQ(PathsDiffer("C:\\A\\", "c:\\a"), 0);
  // The result is signed like that of a string comparison, and 0 means the same path whatever the
  // case or trailing delimiter.
  EXPECT_LT(PathsDiffer("C:\\a", "C:\\b"), 0);
  EXPECT_GT(PathsDiffer("C:\\b\\", "C:\\a"), 0);
}

TEST_F(FilePagesIO, ListingsTakeHiddenEntriesAndNeverCallALinkAFolder) {
  Write(root / "f.txt");
  Write(root / ".hidden");
  fs::create_directory(root / "sub");
  fs::create_directory(root / ".hid");
  fs::create_directory_symlink(root / "sub", root / "link");
  // Mode 1 lists folders, 2 everything else and 3 both, hence 2 + 3 = 5 names. The link points to
  // a folder but comes with the files. A set is used so that the order does not matter.
  auto names = [&](int mode) {
    CFolderEntryList list;
    CFileIO::MakeFileList(list, W(root) + "\\", mode);
    std::set<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i) out.insert((LPCSTR)list.GetObjectA(i)->m_name);
    list.RemoveAll(1);
    return out;
  };
  EXPECT_EQ(names(1), (std::set<std::string>{"sub", ".hid"}));
  EXPECT_EQ(names(2), (std::set<std::string>{"f.txt", ".hidden", "link"}));
  EXPECT_EQ(names(3).size(), 5u);
  // A missing folder leaves the list as it was.
  CFolderEntryList list;
  list.AddTail(new CFileInfo);
  // RemoveAll has to cope with a null entry as well.
  list.AddTail(nullptr);
  EXPECT_EQ(CFileIO::MakeFileList(list, W(root / "none"), 3), 1);
  list.RemoveAll(1);
}

TEST_F(FilePagesIO, FolderTreeFillsThreeLevelsSkipsOneFolderAndKeepsItems) {
  fs::create_directories(root / "top/a/b/c/d");
  fs::create_directories(root / "top/skip/x");
  fs::create_directories(root / "top/Z");
  fs::create_directory_symlink(root / "top/a", root / "top/loop");
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
  CTreeCtrl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 300, 300), &parent, 1));
  // Object and item refer to each other: the item carries the pointer as its data, and the object
  // is given the item's handle.
  auto* top = new CPathObject;
  top->SetPath(W(root / "top"));
  HTREEITEM hTop = tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, "top", 0, 1, 0, 0, (LPARAM)top,
                                   TVI_ROOT, TVI_LAST);
  top->m_hItem = hTop;
  // Writes each item as its name, its children in brackets and a space. Here c gives "c ", b gives
  // "b(c ) " and a gives "a(b(c ) ) ". It is a std::function so that it can call itself.
  std::function<std::string(HTREEITEM)> dump = [&](HTREEITEM h) {
    std::string out;
    for (HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c)) {
      out += std::string((LPCSTR)tree.GetItemText(c));
      if (tree.GetChildItem(c)) out += "(" + dump(c) + ")";
      out += " ";
    }
    return out;
  };
  top->FillFolderTree(W(root / "top/skip") + "\\", &tree, hTop, 0);
  // The folder d lies on a fourth level and is left out, as are the skipped folder and the link
  // loop. Z comes after a, so the order ignores case.
  EXPECT_EQ(dump(hTop), "a(b(c ) ) Z ");
  auto* a = top->FindChildItem(&tree, hTop, W(root / "TOP/A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetPath(), W(root / "top/a"));
  int image = -1, selected = -1;
  tree.GetItemImage(a->m_hItem, image, selected);
  // Packs both values into one number: image 0 and selected image 1 give 0 * 10 + 1 = 1.
  EXPECT_EQ(image * 10 + selected, 1);
  // The same folder without its trailing delimiter is skipped too, and a second fill adds no
  // duplicates.
  top->FillFolderTree(W(root / "top/skip"), &tree, hTop, 0);
  EXPECT_EQ(dump(hTop), "a(b(c ) ) Z ");
  // Items stay when their folders go.
  fs::remove(root / "top/Z");
  // With an empty path nothing is skipped. Starting from 2 instead of 0 adds one level only, so
  // skip appears without its child x.
  top->FillFolderTree("", &tree, hTop, 2);
  EXPECT_EQ(dump(hTop), "a(b(c ) ) skip Z ");
  for (HTREEITEM h = tree.GetChildItem(hTop); h; h = tree.GetNextSiblingItem(h))
    delete reinterpret_cast<CPathObject*>(tree.GetItemData(h));
  delete top;
  parent.DestroyWindow();
}

TEST_F(FilePagesIO, MessageBoxButtonsAreNamedAndTheDefaultStaysInRange) {
  // The constructor is given no count; the array closes with the lone 0xFF entry, leaving three
  // buttons.
  const CString captions[] = {"保存", "破棄", "戻る", CString('\xFF')};
  AfxTestHook hook;
  std::vector<AfxShownControl> shown;
  HICON icon = nullptr;
  hook.AnswerDialog(14039, [&](CDialog* dlg) {
    shown = AfxTestHook::Controls(dlg);
    icon = static_cast<CStatic*>(dlg->GetDlgItem(14002))->GetIcon();
    return AfxTestHook::Click(dlg, 702);
  });
  // Button ids run from 700, so the third caption is 702. The default 5 lies beyond the three
  // buttons, and 700 becomes the default instead.
  CButtonMessageDlg dlg(nullptr, "確認", "保存しますか？\n二行目", 25022, captions, 5, 700);
  EXPECT_EQ(dlg.DoModal(), 702);
  int buttons = 0, right = 0;
  for (auto& c : shown) {
    if (c.id < 700 || c.id > 702) continue;
    ++buttons;
    EXPECT_EQ((c.style & 0xF) == BS_DEFPUSHBUTTON, c.id == 700) << c.id;
    // Each button must start beyond the right edge of the one before, which relies on the controls
    // being listed in that order.
    EXPECT_GT(c.rect.left, right);  // left to right, apart
    right = c.rect.right;
  }
  EXPECT_EQ(buttons, 3);
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(hook.Shown()[0].caption, "確認");
}

}  // namespace
