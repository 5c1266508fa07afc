// The folder explorer in a small host window over a scratch root: the tree
// and the list as the disk has them, changes made by another process picked
// up by one timer tick, sizes, sorting, renames, new folders, deletes,
// pastes, drop effects and the reordering of rows.
#include <afxcmn.h>
#include <afxole.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <win/pathmap.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DocUtil.h"
#include "FolderExplorer.h"

namespace fs = std::filesystem;

namespace {

// The host: forwards its controls' notifications to the explorer.
class CHostWnd : public CWnd {
 public:
  // Not owned. While it is null, as during the creation of the controls, notifications go to CWnd
  // alone. A test with a second explorer points it there and back.
  CFolderExplorer* explorer = nullptr;

 protected:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // TRUE stops further handling, and the explorer's answer is already in pResult. What it
    // declines falls through to CWnd.
    if (explorer && explorer->OnNotify(reinterpret_cast<NMHDR*>(lParam), pResult)) return TRUE;
    return CWnd::OnNotify(wParam, lParam, pResult);
  }
};

// The data of a drag: a file drop list.
struct DropSource : COleDataObject::Source {
  std::string hdrop;
  // Copies the drop list into a string and frees the global memory at once. The length is passed
  // explicitly because the block has zero bytes inside it.
  explicit DropSource(const std::vector<std::string>& paths) {
    CStringArray a;
    for (auto& p : paths) a.Add(p.c_str());
    HGLOBAL h = CreateDropFilesData(a);
    hdrop.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    GlobalFree(h);
  }
  // Offers CF_HDROP and no private format, so the explorer has to decide from the file paths
  // alone.
  bool Has(UINT cf) const override { return cf == CF_HDROP; }
  bool Get(UINT cf, std::string& bytes) const override {
    if (cf != CF_HDROP) return false;
    bytes = hdrop;
    return true;
  }
};

class Explorer : public ::testing::Test {
 protected:
  fs::path root;
  CHostWnd host;
  CTreeCtrl tree;
  CListCtrl list;
  CFolderExplorer ex;

  void SetUp() override {
    char tmpl[] = "/tmp/explorerXXXXXX";
    // The root lies one level below the scratch folder. Tests can put things beside it, and a name
    // that climbs out with ".." would leave a trace there.
    root = fs::path(mkdtemp(tmpl)) / "root";
    fs::create_directories(root / "sub/deep");
    fs::create_directories(root / u8"新規フォルダ1");
    // Its name starts with the whole name of the folder above. Code that compares paths by their
    // beginning alone would confuse the two, which the rename test looks for.
    fs::create_directories(root / u8"新規フォルダ10");
    // The sizes sit on the edges of the kilobyte display: 1024 bytes are exactly 1KB, the single
    // byte of a.doc is rounded up to 1KB, and 1048576 bytes need the thousands separator.
    Write(root / "b.txt", std::string(1024, 'b'));
    Write(root / "a.doc", "a");
    Write(root / "big.dat", std::string(1048576, 'x'));
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 400, nullptr, nullptr));
    // The tree starts at the host's origin, so its item rectangles serve as host coordinates
    // without conversion. The list begins at x 210, which puts the point (400, 200) of the drop
    // test inside it.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect(0, 0, 200, 400), &host, 10));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(210, 0, 700, 400), &host, 11));
    host.explorer = &ex;
    // Attach comes first because it hands over the controls the later steps work on. The root path
    // must be known before the folders and files are read.
    ex.Attach(&host, &tree, &list, CFolderExplorer::kPage);
    ex.Start();
    ex.SetRootPath(W(root));
    ex.SetListStyle();
    ex.InitListView();
    ex.InitTreeImages();
    ex.InitFolder();
    ex.ShowFile(nullptr, 1, 1);
    // A tree control gives no rectangle for an item hidden under a closed parent, and the drop
    // tests need the rectangles of the subfolders.
    tree.Expand(ex.GetRootItem(), TVE_EXPAND);
  }
  void TearDown() override {
    // The explorer is shut down while its controls still exist; only then are the windows
    // destroyed and the files removed.
    ex.OnDestroy();
    host.DestroyWindow();
    fs::remove_all(root.parent_path());
  }
  void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  CString W(const fs::path& p) { return win::ToWindowsPath(p.string()).c_str(); }
  std::string Ws(const fs::path& p) { return win::ToWindowsPath(p.string()); }
  // Calls the timer handler directly, so a test decides when the tick happens and needs no waiting
  // or message loop.
  void Tick() { ex.OnTimer(CFolderExplorer::kTimerId); }
  // Runs a shell command as another process.
  void Other(const std::string& command) {
    // The child replaces itself with a shell. If that fails it leaves with _exit, which skips the
    // exit handlers and buffered output copied from the test process, and 127 fails the check
    // below.
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), (char*)nullptr);
      _exit(127);
    }
    int status = 0;
    // Waiting here means the changes are complete on disk before the next Tick looks for them.
    waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0) << command;
  }
  std::vector<std::string> Rows(int column = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCSTR)list.GetItemText(i, column));
    return out;
  }
  // Gives -1 when no row has this name.
  int Row(const char* name) {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0) == name) return i;
    return -1;
  }
  // Writes the tree as text, depth first. Each name is followed by a space and children stand in
  // parentheses, so sub with the child deep becomes "sub(deep ) ". Closed folders count too, as
  // long as their items exist.
  std::string Tree(HTREEITEM h) {
    std::string out;
    for (HTREEITEM c = tree.GetChildItem(h); c; c = tree.GetNextSiblingItem(c)) {
      out += std::string((LPCSTR)tree.GetItemText(c));
      if (tree.GetChildItem(c)) out += "(" + Tree(c) + ")";
      out += " ";
    }
    return out;
  }
  void Select(std::initializer_list<const char*> names) {
    // Clears the old selection first, so exactly the named rows are selected afterwards.
    for (int i = 0; i < list.GetItemCount(); ++i) list.SetItemState(i, 0, LVIS_SELECTED);
    for (const char* n : names) list.SetItemState(Row(n), LVIS_SELECTED, LVIS_SELECTED);
  }
  // Sends the explorer the notification a list control gives when label editing ends, without
  // opening an edit box. The file on disk is renamed, or the name refused, within this call.
  LRESULT EndListEdit(int row, const char* text) {
    NMLVDISPINFO info = {};
    info.hdr.hwndFrom = list.GetSafeHwnd();
    info.hdr.idFrom = 11;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.iItem = row;
    info.item.pszText = const_cast<char*>(text);
    LRESULT r = 0;
    ex.OnNotify(&info.hdr, &r);
    return r;
  }
  void EndTreeEdit(HTREEITEM h, const char* text) {
    NMTVDISPINFO info = {};
    info.hdr.hwndFrom = tree.GetSafeHwnd();
    info.hdr.code = TVN_ENDLABELEDIT;
    // A tree notification identifies its item by handle, where the list version uses a row index.
    info.item.hItem = h;
    info.item.pszText = const_cast<char*>(text);
    LRESULT r = 0;
    ex.OnNotify(&info.hdr, &r);
  }
};

TEST_F(Explorer, TreeAndListShowTheRootAndDetailsFollowOnTheTimer) {
  EXPECT_EQ(std::string((LPCSTR)tree.GetItemText(ex.GetRootItem())), "root");
  EXPECT_EQ(Tree(ex.GetRootItem()), "sub(deep ) 新規フォルダ1 新規フォルダ10 ");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.doc", "b.txt", "big.dat"}));
  // File names appear at once, while sizes stay empty until the timer has run.
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"", "", ""}));
  Tick();
  // Below 1024 bytes one kilobyte; 1,048,576 bytes 1,024 kilobytes.
  EXPECT_EQ(Rows(1), (std::vector<std::string>{"1KB", "1KB", "1,024KB"}));
  EXPECT_EQ(std::string((LPCSTR)list.GetItemText(0, 3)).size(), 19u);
  // 5 << 30 is 5,368,709,120 bytes, and divided by 1024 that is 5,242,880.
  EXPECT_EQ(FormatKiloBytes(5ULL << 30), "5,242,880KB");  // sizes beyond 4 GB stay whole
  // The size column sorts by size; clicking it again turns the order round.
  NMLISTVIEW click = {};
  click.hdr.hwndFrom = list.GetSafeHwnd();
  click.hdr.code = LVN_COLUMNCLICK;
  click.iSubItem = 1;
  LRESULT r = 0;
  ex.OnNotify(&click.hdr, &r);
  // Sorted as text, "1,024KB" would come before "1KB", because a comma sorts before K. Its place
  // at the end shows that the numbers are compared.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.doc", "b.txt", "big.dat"}));
  ex.OnNotify(&click.hdr, &r);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"big.dat", "b.txt", "a.doc"}));
}

TEST_F(Explorer, ChangesOfAnotherProcessShowWithinOneTick) {
  // Fills in the details first, so the change to a.doc has something outdated to replace.
  Tick();
  // The three changes are joined with &&, so if one fails the command fails, and one tick has to
  // notice them all.
  Other("printf 12345 > '" + (root / "0new.txt").string() + "' && rm '" + (root / "b.txt").string() + "' && head -c 4096 /dev/zero > '" +
        (root / "a.doc").string() + "'");
  Tick();
  // The new file comes at the end; the vanished one is gone; the changed
  // one, whose details were shown, has them read again.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"a.doc", "big.dat", "0new.txt"}));
  EXPECT_EQ(Rows(1)[0], "4KB");
  EXPECT_EQ(Rows(1)[2], "1KB");
  // A folder made elsewhere appears in the tree, one removed goes.
  Other("mkdir '" + (root / "sub/made").string() + "' && rmdir '" + (root / u8"新規フォルダ10").string() + "'");
  Tick();
  EXPECT_EQ(Tree(ex.GetRootItem()), "sub(deep made ) 新規フォルダ1 ");
}

TEST_F(Explorer, FileRenamesKeepTheExtensionAndRefuseBadNames) {
  AfxTestHook hook;
  EndListEdit(Row("a.doc"), " b.txt ");
  EXPECT_TRUE(fs::exists(root / " b.txt .doc"));  // typed text as typed, the old extension kept
  EXPECT_NE(Row(" b.txt .doc"), -1);
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"  ", "ファイル名が入力されていません。"},
      {"..\\up", "ファイル名には次の文字は使えません。"},
      {"C:evil", "ファイル名には次の文字は使えません。"},
      {"a/b", "ファイル名には次の文字は使えません。"},
      {"..", "ファイル名には次の文字は使えません。"},
  };
  for (const Case& c : cases) {
    // Forgets the previous case's message, so the count of one below belongs to this case.
    hook.Clear();
    // The row is looked up by name each time, and it's still there because every earlier case was
    // refused.
    EndListEdit(Row("big.dat"), c.text);
    ASSERT_EQ(hook.Shown().size(), 1u) << c.text;
    EXPECT_EQ(hook.Shown()[0].text.rfind(c.message, 0), 0u) << c.text;
    EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONERROR);
  }
  EXPECT_TRUE(fs::exists(root / "big.dat"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(Explorer, FolderRenameRepointsOnlyItsOwnItems) {
  HTREEITEM one = ex.SearchTreeItem(W(root / u8"新規フォルダ1"));
  ASSERT_NE(one, nullptr);
  AfxTestHook hook;
  // Folder names lose the blanks around them, unlike the file names in the test above.
  EndTreeEdit(one, " 改名 ");
  EXPECT_TRUE(fs::is_directory(root / u8"改名"));
  EXPECT_EQ(std::string((LPCSTR)ex.GetTreeItemPath(one)->GetPath()), Ws(root / u8"改名"));
  EXPECT_EQ(std::string((LPCSTR)ex.GetPathName()), Ws(root / u8"改名"));
  // The path of this folder begins with the old path of the renamed one, yet it must still be
  // found unchanged.
  HTREEITEM ten = ex.SearchTreeItem(W(root / u8"新規フォルダ10"));
  ASSERT_NE(ten, nullptr);
  // A name with a separator is refused and editing restarts.
  HTREEITEM sub = ex.SearchTreeItem(W(root / "sub"));
  EndTreeEdit(sub, "x\\..\\..\\out");
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text.rfind("ファイル名には次の文字は使えません。", 0), 0u);
  EXPECT_TRUE(fs::is_directory(root / "sub"));
  // Renaming sub re-points deep below it.
  EndTreeEdit(sub, "sub2");
  HTREEITEM deep = tree.GetChildItem(sub);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(std::string((LPCSTR)ex.GetTreeItemPath(deep)->GetPath()), Ws(root / "sub2/deep"));
}

TEST_F(Explorer, NewFolderTakesTheFirstFreeNumberAndDeleteGoesToTheTrash) {
  // With 1, 3 and 10 taken the first gap is 2. Counting on from the highest number would give 11
  // instead.
  fs::create_directory(root / u8"新規フォルダ3");
  AfxTestHook hook;
  ex.AddFolder(ex.GetRootItem());
  EXPECT_TRUE(fs::is_directory(root / u8"新規フォルダ2"));
  HTREEITEM two = ex.SearchTreeItem(W(root / u8"新規フォルダ2"));
  ASSERT_NE(two, nullptr);
  // The root is never deleted; a folder goes to the trash after the question.
  ex.DeleteFolder(ex.GetRootItem());
  // No answer was queued, so an empty record shows that the call ended before asking anything.
  EXPECT_TRUE(hook.Shown().empty());
  hook.AnswerMessageBox(IDYES);
  ex.DeleteFolder(two);
  EXPECT_FALSE(fs::exists(root / u8"新規フォルダ2"));
  EXPECT_EQ(ex.SearchTreeItem(W(root / u8"新規フォルダ2")), nullptr);
  // Selected files to the trash, companion text file along.
  // The new folder was selected and shown; back to the root.
  EXPECT_EQ(ex.GetPathName(), W(root / u8"新規フォルダ2"));
  tree.SelectItem(ex.GetRootItem());
  // It has the same base name as a.doc and is never selected, so it can only vanish as the
  // companion of that file.
  Write(root / "a.txt", "memo of a.doc");
  ex.ShowFile(nullptr, 1, 0);
  Select({"a.doc"});
  hook.AnswerMessageBox(IDYES);
  ex.OnFileDelete();
  EXPECT_FALSE(fs::exists(root / "a.doc"));
  EXPECT_FALSE(fs::exists(root / "a.txt"));
  // The fixture doesn't set XDG_DATA_HOME, so the environment that runs the tests has to.
  EXPECT_TRUE(fs::exists(fs::path(getenv("XDG_DATA_HOME")) / "Trash/files/a.txt"));
}

TEST_F(Explorer, CopyAndPasteIntoTheSameFolderMakesRenamedCopies) {
  Select({"b.txt"});
  ex.OnFileCopy();
  AfxTestHook hook;
  ex.OnFilePaste();
  EXPECT_TRUE(hook.Shown().empty());
  // The copy's suffix goes before the extension. The size check after it shows that the contents
  // came along.
  EXPECT_TRUE(fs::exists(root / u8"b - コピー.txt"));
  EXPECT_EQ(fs::file_size(root / u8"b - コピー.txt"), 1024u);
}

TEST_F(Explorer, DropEffects) {
  fs::path cd = root.parent_path() / "cd";
  Write(cd / "disc.txt", "d");
  // Drive letters come from this variable, and the table is read again only on request. That's why
  // the reload follows both the setting here and the clearing at the end, which keeps drive Q out
  // of later tests.
  setenv("NX_DRIVES", ("Q=" + cd.string() + ";Q.type=cdrom").c_str(), 1);
  win::ReloadDriveTable();
  CRect rcTree;
  tree.GetItemRect(ex.SearchTreeItem(W(root / "sub")), &rcTree, FALSE);
  CPoint overSub = rcTree.CenterPoint();  // the tree lies at the host's origin
  tree.GetItemRect(ex.SearchTreeItem(W(root / u8"新規フォルダ1")), &rcTree, FALSE);
  CPoint overOne = rcTree.CenterPoint();
  Write(root / "sub/deep/x.txt", "x");
  CPoint overList(400, 200);
  // Ctrl turns the usual move into a copy. A source on a CD-ROM can't be removed, so it gives a
  // copy even with Shift held, the key that normally asks for a move.
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    CPoint point;
    DWORD keys;
    DROPEFFECT effect;
  } cases[] = {
      {"file into another folder", {Ws(root / "sub/deep/x.txt")}, overOne, 0, DROPEFFECT_MOVE},
      {"with Ctrl", {Ws(root / "sub/deep/x.txt")}, overOne, MK_CONTROL, DROPEFFECT_COPY},
      {"file into a folder below its own", {Ws(root / "a.doc")}, overSub, 0, DROPEFFECT_NONE},
      {"folder onto itself", {Ws(root / "sub")}, overSub, 0, DROPEFFECT_NONE},
      {"file of the folder below onto the list", {Ws(root / "a.doc")}, overList, 0, DROPEFFECT_NONE},
      {"from a CD-ROM copies", {"Q:\\disc.txt"}, overSub, 0, DROPEFFECT_COPY},
      {"from a CD-ROM with Shift copies", {"Q:\\disc.txt"}, overSub, MK_SHIFT, DROPEFFECT_COPY},
  };
  for (const Case& c : cases) {
    DropSource source(c.paths);
    // The data object is given a pointer to the source, so the source is declared first and
    // outlives it.
    COleDataObject data(&source);
    EXPECT_EQ(ex.CheckDropTarget(&host, &data, c.keys, c.point), c.effect) << c.what;
  }
  // A root on a CD-ROM takes no drop.
  CFolderExplorer onCd;
  // This second explorer borrows the same controls and never fills them; a root path is enough for
  // the check.
  onCd.Attach(&host, &tree, &list, CFolderExplorer::kPage);
  onCd.SetRootPath("Q:\\");
  DropSource source({Ws(root / "a.doc")});
  COleDataObject data(&source);
  EXPECT_EQ(onCd.CheckDropTarget(&host, &data, 0, overList), DROPEFFECT_NONE);
  unsetenv("NX_DRIVES");
  win::ReloadDriveTable();
  ex.CancelSelectDropTarget();
}

TEST_F(Explorer, DroppingOnAFolderMovesAndRowsReorderWithoutTouchingFiles) {
  DropSource source({Ws(root / "sub/deep/a.doc")});
  COleDataObject data(&source);
  // The file now lies two levels down, so dropping it on sub takes it up one level. That is
  // allowed, whereas a file of the root dropped on sub is refused in the test above.
  fs::rename(root / "a.doc", root / "sub/deep/a.doc");
  CRect rc;
  tree.GetItemRect(ex.SearchTreeItem(W(root / "sub")), &rc, FALSE);
  AfxTestHook hook;
  EXPECT_EQ(ex.DragEnter(&data, 0, rc.CenterPoint()), DROPEFFECT_MOVE);
  // The page reports no effect back to the source.
  EXPECT_FALSE(ex.Drop(&data, DROPEFFECT_MOVE, rc.CenterPoint()));
  EXPECT_TRUE(fs::exists(root / "sub/a.doc"));
  EXPECT_FALSE(fs::exists(root / "sub/deep/a.doc"));
  Tick();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt", "big.dat"}));
  // A drag started with the right button asks: copy, or nothing at all.
  ex.m_bRightDrag = 1;
  DropSource big({Ws(root / "sub/a.doc")});
  COleDataObject bigData(&big);
  CRect rcOne;
  tree.GetItemRect(ex.SearchTreeItem(W(root / u8"新規フォルダ1")), &rcOne, FALSE);
  // The menu answer decides, not the effect passed to Drop, which is a move both times. After
  // 32825 nothing has changed; after 32824 the file exists in both folders.
  hook.AnswerPopupMenu(32825);
  EXPECT_EQ(ex.DragEnter(&bigData, 0, rcOne.CenterPoint()), DROPEFFECT_MOVE);
  ex.Drop(&bigData, DROPEFFECT_MOVE, rcOne.CenterPoint());
  EXPECT_FALSE(fs::exists(root / u8"新規フォルダ1/a.doc"));
  hook.AnswerPopupMenu(32824);
  ex.DragEnter(&bigData, 0, rcOne.CenterPoint());
  ex.Drop(&bigData, DROPEFFECT_MOVE, rcOne.CenterPoint());
  EXPECT_TRUE(fs::exists(root / u8"新規フォルダ1/a.doc"));
  EXPECT_TRUE(fs::exists(root / "sub/a.doc"));
  // Left on, the flag would make later drops bring up the menu again.
  ex.m_bRightDrag = 0;
  Write(root / "c.txt", "c");
  Write(root / "d.txt", "d");
  ex.ShowFile(nullptr, 1, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt", "big.dat", "c.txt", "d.txt"}));
  Select({"c.txt", "d.txt"});
  // Puts the selected rows before row 0 and keeps their order among themselves. Only the display
  // changes, and SortListView brings back the order by name.
  ex.DragSortThumbnail(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"c.txt", "d.txt", "b.txt", "big.dat"}));
  EXPECT_TRUE(fs::exists(root / "c.txt"));
  ex.SortListView();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt", "big.dat", "c.txt", "d.txt"}));
}

TEST_F(Explorer, OwnRowsDragIntoASubFolderAndTheRootStaysPut) {
  CRect rc;
  tree.GetItemRect(ex.SearchTreeItem(W(root / u8"新規フォルダ1")), &rc, FALSE);
  Select({"b.txt"});
  AfxTestHook hook;
  // The simulated drop has to be queued first, because the whole drag runs inside OnDragList.
  hook.AnswerDragDrop(host.GetSafeHwnd(), rc.CenterPoint());
  ex.OnDragList(0);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].type, (UINT)DROPEFFECT_MOVE);
  EXPECT_EQ(hook.Shown()[0].result, (int)DROPEFFECT_NONE);  // the page moved it; the source removes nothing
  EXPECT_TRUE(fs::exists(root / u8"新規フォルダ1/b.txt"));
  EXPECT_FALSE(fs::exists(root / "b.txt"));
  // Onto the folder it came from: refused.
  Tick();
  Select({"a.doc"});
  tree.GetItemRect(ex.GetRootItem(), &rc, FALSE);
  hook.AnswerDragDrop(host.GetSafeHwnd(), rc.CenterPoint());
  ex.OnDragList(0);
  // The hook still holds the record of the first drag, so the latest one is read from the end.
  EXPECT_EQ(hook.Shown().back().type, (UINT)DROPEFFECT_NONE);
  EXPECT_TRUE(fs::exists(root / "a.doc"));
  // The root item is never dragged.
  NMTREEVIEW nm = {};
  nm.hdr.hwndFrom = tree.GetSafeHwnd();
  nm.hdr.code = TVN_BEGINDRAG;
  nm.itemNew.hItem = ex.GetRootItem();
  LRESULT r = 0;
  // Earlier drags are on record, so the test compares counts and not against zero.
  size_t before = hook.Shown().size();
  ex.OnNotify(&nm.hdr, &r);
  EXPECT_EQ(hook.Shown().size(), before);
}

// What differs between the page and the forms dialog.
TEST_F(Explorer, TheDialogHostSpeaksHalfWidthAndLabelsItsRootAsForms) {
  CFolderExplorer dlg;
  // Both explorers share the controls, so notifications must now reach this one.
  host.explorer = &dlg;
  dlg.Attach(&host, &tree, &list, CFolderExplorer::kDialog);
  dlg.SetRootPath(W(root));
  dlg.InitTreeImages();
  dlg.InitFolder();
  dlg.ShowFile(nullptr, 1, 1);
  EXPECT_EQ(std::string((LPCSTR)tree.GetItemText(dlg.GetRootItem())), "帳票様式");
  EXPECT_EQ(tree.GetSelectedItem(), dlg.GetRootItem());
  // No folder has the half-width name yet, so number 1 is free. In the full-width form below 1 is
  // taken and the answer is 2.
  EXPECT_EQ(dlg.GetNewFolderName(W(root)), W(root / u8"新規ﾌｫﾙﾀﾞ1"));
  EXPECT_EQ(ex.GetNewFolderName(W(root)), W(root / u8"新規フォルダ2"));
  AfxTestHook hook;
  NMLVDISPINFO info = {};
  info.hdr.hwndFrom = list.GetSafeHwnd();
  info.hdr.code = LVN_ENDLABELEDIT;
  info.item.iItem = 0;
  info.item.pszText = const_cast<char*>(" ");
  LRESULT r = 0;
  dlg.OnNotify(&info.hdr, &r);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "ﾌｧｲﾙ名が入力されていません。");
  dlg.OnDestroy();
  // dlg ends with this function, so the host must point to ex again before TearDown destroys the
  // windows and sends more notifications.
  host.explorer = &ex;
}

}  // namespace
