// The folder tree: its fixed items, selecting paths (also through the
// desktop and the home folder), synchronising with the disk and creating
// folders, over test folders that stand for the desktop, the home folder and
// mounted disks.
#include "ShellFolderTree.h"
#include "common_res.h"

#include <afxtesthook.h>
#include <win/codepage.h>
#include <win/pathmap.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class FolderTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AfxWinInit());
        base = fs::temp_directory_path() / ("nxtree_" + std::to_string(getpid()));
        fs::create_directories(base / "desk" / "onDesk" / "inner");
        fs::create_directories(base / "home" / "Reports");
        fs::create_directories(base / u8"USB メモリ");
        fs::create_directories(base / "drive" / "site" / "photos");
        fs::create_directories(base / "drive" / "empty");
        setenv("XDG_DESKTOP_DIR", (base / "desk").c_str(), 1);
        if (const char* h = getenv("HOME")) home = h;
        setenv("HOME", (base / "home").c_str(), 1);
        setenv("NX_DRIVES", ("auto=0;T=" + (base / "drive").string() + ";U=" + (base / u8"USB メモリ").string()).c_str(), 1);
        setenv("NX_DRIVES_FILE", "/nonexistent", 1);
        win::ReloadDriveTable();
        host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr);
        tree = new CShellFolderTree;
        ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, CRect(0, 0, 300, 400), &host, 1014));
        ASSERT_EQ(1, tree->InitTree());
    }
    void TearDown() override
    {
        delete tree;
        host.DestroyWindow();
        unsetenv("NX_DRIVES");
        unsetenv("NX_DRIVES_FILE");
        if (!home.empty()) setenv("HOME", home.c_str(), 1);
        win::ReloadDriveTable();
        fs::remove_all(base);
    }
    std::string Win(const fs::path& p) { return win::ToWindowsPath(p.string()); }
    CString Selected() { return tree->GetItemText(tree->GetSelectedItem()); }
    CString ParentOfSelected() { return tree->GetItemText(tree->GetParentItem(tree->GetSelectedItem())); }

    fs::path base;
    std::string home;
    CWnd host;
    CShellFolderTree* tree = nullptr;
};

}  // namespace

// The items a Linux user knows: the home folder, and the mounted disks by
// their names with the file system's root among them; no drive letter or
// "\\" in any of them.
TEST_F(FolderTree, RootItemsAndDrives)
{
    HTREEITEM root = tree->GetRootItem();
    EXPECT_EQ(CString("デスクトップ"), tree->GetItemText(root));
    EXPECT_EQ(root, tree->GetSelectedItem());
    std::vector<CString> kids;
    for (HTREEITEM c = tree->GetChildItem(root); c; c = tree->GetNextSiblingItem(c)) kids.push_back(tree->GetItemText(c));
    ASSERT_EQ(3u, kids.size());
    EXPECT_EQ(CString("ホーム"), kids[0]);
    EXPECT_EQ(CString("デバイス"), kids[1]);
    EXPECT_EQ(CString("onDesk"), kids[2]);
    EXPECT_EQ(CString(Win(base / "home").c_str()), tree->GetItemInfo(tree->GetChildItem(root))->path);
    HTREEITEM computer = tree->GetNextSiblingItem(tree->GetChildItem(root));
    EXPECT_TRUE(tree->GetItemState(computer, TVIS_EXPANDED) & TVIS_EXPANDED);
    std::vector<std::string> disks, paths;
    for (HTREEITEM c = tree->GetChildItem(computer); c; c = tree->GetNextSiblingItem(c)) {
        disks.push_back((LPCTSTR)tree->GetItemText(c));
        paths.push_back(win::ToLinuxPath(tree->GetItemInfo(c)->path));
    }
    const std::string usb = (base / u8"USB メモリ").string();
    EXPECT_EQ(disks, (std::vector<std::string>{"ファイルシステム (/)", "drive", win::FromUtf8(u8"USB メモリ")}));
    EXPECT_EQ(paths, (std::vector<std::string>{"/", (base / "drive").string(), usb}));
    for (const std::string& text : disks) EXPECT_EQ(text.find_first_of(":\\"), std::string::npos) << text;
    EXPECT_EQ(CString(Win(base / "desk").c_str()), tree->GetSelectedPath());
    tree->SelectItem(computer);
    EXPECT_EQ(CString(""), tree->GetSelectedPath());  // the disks' group is no folder
}

TEST_F(FolderTree, SelectPathCutsBackAndUsesTheDesktop)
{
    // Missing last components: the nearest existing folder is selected.
    ASSERT_EQ(1, tree->SelectPath((Win(base / "drive" / "site") + "\\gone\\deeper").c_str(), FALSE));
    EXPECT_EQ(CString(Win(base / "drive" / "site").c_str()), tree->GetSelectedPath());
    EXPECT_EQ(CString("site"), Selected());
    // A folder on the desktop is reached under the desktop item with the flag.
    ASSERT_EQ(1, tree->SelectPath(Win(base / "desk" / "onDesk" / "inner").c_str(), TRUE));
    EXPECT_EQ(CString("inner"), Selected());
    EXPECT_EQ(tree->GetRootItem(), tree->GetParentItem(tree->GetParentItem(tree->GetSelectedItem())));
    ASSERT_EQ(1, tree->SelectPath(Win(base / "home" / "Reports").c_str(), TRUE));
    EXPECT_EQ(CString("ホーム"), ParentOfSelected());
    EXPECT_EQ(0, tree->SelectPath(nullptr, TRUE));
    // Folder names with dots are reached like any other.
    fs::create_directories(base / "drive" / "t.2024xyz" / "photos.old");
    ASSERT_EQ(1, tree->SelectPath(Win(base / "drive" / "t.2024xyz" / "photos.old").c_str(), FALSE));
    EXPECT_EQ(CString(Win(base / "drive" / "t.2024xyz" / "photos.old").c_str()), tree->GetSelectedPath());
}

// A path through hidden folders (names that start with a dot), with spaces
// and Japanese in its names, is selected to its end, never cut back to the
// parent of a hidden folder; hidden folders off the path stay unlisted, and
// those on it stay through a refresh.
TEST_F(FolderTree, PathsThroughHiddenFoldersAreSelectedToTheirEnd)
{
    fs::create_directories(base / "drive" / ".unlisted");
    const char* const paths[] = {u8".データ 1/提出", u8".a/.b c/写真 2", u8"x y/.z", u8".only"};
    for (const char* rel : paths) {
        SCOPED_TRACE(rel);
        fs::path folder = base / "drive" / fs::u8path(rel);
        fs::create_directories(folder);
        ASSERT_EQ(1, tree->SelectPath(Win(folder).c_str(), FALSE));
        EXPECT_EQ(CString(Win(folder).c_str()), tree->GetSelectedPath());
        ASSERT_EQ(1, tree->Refresh());
        EXPECT_EQ(CString(Win(folder).c_str()), tree->GetSelectedPath());
    }
    HTREEITEM drive = tree->GetParentItem(tree->GetSelectedItem());
    std::vector<CString> names;
    for (HTREEITEM c = tree->GetChildItem(drive); c; c = tree->GetNextSiblingItem(c)) names.push_back(tree->GetItemText(c));
    EXPECT_EQ(std::count(names.begin(), names.end(), CString(".unlisted")), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), CString(".only")), 1);
}

TEST_F(FolderTree, RefreshFollowsTheDiskAndKeepsTheSelection)
{
    ASSERT_EQ(1, tree->SelectPath(Win(base / "drive" / "site").c_str(), FALSE));
    HTREEITEM drive = tree->GetParentItem(tree->GetSelectedItem());
    fs::create_directories(base / "drive" / "added");
    fs::remove_all(base / "drive" / "empty");
    ASSERT_EQ(1, tree->Refresh());
    std::vector<CString> names;
    for (HTREEITEM c = tree->GetChildItem(drive); c; c = tree->GetNextSiblingItem(c)) names.push_back(tree->GetItemText(c));
    EXPECT_EQ((std::vector<CString>{"added", "site"}), names);
    EXPECT_EQ(CString("site"), Selected());
}

TEST_F(FolderTree, CreateSubFolderSelectsTheNewFolderOrReportsTheFailure)
{
    ASSERT_EQ(1, tree->SelectPath(Win(base / "drive" / "site").c_str(), FALSE));
    AfxTestHook hook;
    auto answer = [](const char* name) {
        return [name](CDialog* dlg) {
            AfxTestHook::SetText(dlg, IDC_NEWFOLDER_NAME, name);
            return AfxTestHook::Click(dlg, IDOK);
        };
    };
    hook.AnswerDialog(IDD_NEWFOLDER, answer("新規"));
    CreateSubFolder(&host, tree);
    EXPECT_TRUE(fs::is_directory(base / "drive" / "site" / u8"新規"));
    EXPECT_EQ(CString("新規"), Selected());
    // The same name again: the folder exists, so creation fails.
    ASSERT_EQ(1, tree->SelectPath(Win(base / "drive" / "site").c_str(), FALSE));
    hook.AnswerDialog(IDD_NEWFOLDER, answer("新規"));
    hook.AnswerMessageBox(IDOK);
    CreateSubFolder(&host, tree);
    ASSERT_NE(nullptr, hook.Last());
    EXPECT_EQ("フォルダを作成出来ませんでした。", hook.Last()->text);
    EXPECT_EQ(CString("site"), Selected());
    // Names that would leave the selected folder are refused before anything is made.
    for (const char* name : {"..", ".", "..\\out", "../out", "C:out", " .. "}) {
        hook.Clear();
        hook.AnswerDialog(IDD_NEWFOLDER, answer(name));
        hook.AnswerMessageBox(IDOK);
        CreateSubFolder(&host, tree);
        ASSERT_NE(nullptr, hook.Last()) << name;
        EXPECT_EQ("フォルダを作成出来ませんでした。", hook.Last()->text) << name;
    }
    EXPECT_FALSE(fs::exists(base / "drive" / "out"));
    EXPECT_FALSE(fs::exists(base / "drive" / "site" / "C:out"));
}

namespace {
// The label edit's end as the tree control reports it.
struct RenamingTree : CShellFolderTree {
    void EndLabelEdit(HTREEITEM item, const char* text)
    {
        NMTVDISPINFO di = {};
        di.hdr.hwndFrom = GetSafeHwnd();
        di.hdr.code = TVN_ENDLABELEDIT;
        di.item.hItem = item;
        di.item.pszText = const_cast<char*>(text);
        LRESULT result = 0;
        OnEndLabelEdit(&di.hdr, &result);
    }
};
}  // namespace

TEST_F(FolderTree, RenamingInPlaceMovesTheFolderOrKeepsItsName)
{
    delete tree;
    auto* renaming = new RenamingTree;
    tree = renaming;
    ASSERT_TRUE(tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_EDITLABELS, CRect(0, 0, 300, 400), &host, 1014));
    ASSERT_EQ(1, tree->InitTree());
    AfxTestHook hook;
    ASSERT_EQ(1, tree->SelectPath(Win(base / "drive" / "site").c_str(), FALSE));
    renaming->EndLabelEdit(tree->GetSelectedItem(), "現場");
    EXPECT_TRUE(fs::is_directory(base / "drive" / u8"現場" / "photos"));
    EXPECT_FALSE(fs::exists(base / "drive" / "site"));
    EXPECT_EQ(CString("現場"), Selected());
    EXPECT_TRUE(hook.Shown().empty());
    // A name that exists (even an empty folder), or one that leaves the
    // parent folder, is refused and nothing moves.
    HTREEITEM renamed = tree->GetSelectedItem();
    for (const char* name : {"empty", "..", "..\\out", "C:out"}) {
        hook.Clear();
        hook.AnswerMessageBox(IDOK);
        renaming->EndLabelEdit(renamed, name);
        ASSERT_NE(nullptr, hook.Last()) << name;
        EXPECT_EQ("フォルダ名の変更に失敗しました。", hook.Last()->text) << name;
        EXPECT_TRUE(fs::is_directory(base / "drive" / u8"現場" / "photos")) << name;
        EXPECT_TRUE(fs::is_directory(base / "drive" / "empty")) << name;
    }
    // A cancelled edit changes nothing.
    hook.Clear();
    renaming->EndLabelEdit(renamed, nullptr);
    EXPECT_TRUE(hook.Shown().empty());
}
