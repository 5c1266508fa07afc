// The copy of a data folder tree, with the local database re-pointed when
// its file was among the copied ones.
#include "ApiLocalDB.h"

#include <afxcmn.h>

#include <filesystem>
#include <string>

#include "ApiDataSource.h"
#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "KeyPath.h"
#include "NetShare.h"
#include "PathFunc.h"
#include "../../records/src/RecUtil.h"
#include "win/pathmap.h"

namespace {

const UINT kCopyProgress = 25064;
const UINT kCopyBar = 25008;

// The state of one copy run.
struct CopyRun {
    // Kept in the normalised form of LinuxOf, so it can be compared with each copied file. Empty
    // switches that comparison off.
    std::string database;    // the current local database file (Linux path)
    bool moved = false;      // a copied database file was made current
    CProgressCtrl* bar = NULL;
    CWnd* window = NULL;
};

// Lock and journal files of a database that is in use are not copied.
bool IsLockFile(const CString& name)
{
    // Lower case first, so DATA.LDB is skipped as well as data.ldb. The other endings follow the
    // full file name, as in photo.db-wal.
    CString lower = name;
    lower.MakeLower();
    return lower.Right(4) == ".ldb" || lower.Right(8) == "-journal" || lower.Right(4) == "-wal" ||
           lower.Right(4) == "-shm";
}

std::string LinuxOf(const char* path)
{
    std::string p;
    if (!win::ToLinuxPath(path, p)) return std::string();
    // Normalising makes different spellings comparable: /a/./b and /a/b give the same text. It
    // works on the text alone and does not resolve links. A path that cannot be mapped gives an
    // empty string.
    return std::filesystem::path(p).lexically_normal().string();
}

void ShowError(const CString& text)
{
    // Read before anything else here, since later calls may replace the thread's last error.
    DWORD code = GetLastError();
    CString shown = text;
    if (code != 0) {
        char* message = NULL;
        if (FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, NULL, code, 0,
                          (LPSTR)&message, 0, NULL) &&
            message) {
            shown = text + "\n\n" + message;
        } else {
            shown.Format("%s\n(%d)", (LPCTSTR)text, (int)code);
        }
        // FormatMessage allocated this buffer itself, so it has to be freed with LocalFree.
        if (message) LocalFree(message);
    }
    AfxMessageBox(shown, MB_OK);
}

// Counts lock files too, because CopyTree steps the bar before it skips them; the total and the
// steps therefore agree. Folders add only their contents, and one that cannot be listed adds 0.
int CountFiles(const CString& folder)
{
    CArray<rec::DirEntry, rec::DirEntry&> entries;
    if (!rec::ListFolder(folder + "\\", entries)) return 0;
    int n = 0;
    for (int i = 0; i < entries.GetSize(); ++i)
        n += entries[i].folder ? CountFiles(folder + "\\" + entries[i].name) : 1;
    return n;
}

void Step(CopyRun& run)
{
    if (!run.bar || !run.bar->GetSafeHwnd()) return;
    run.bar->StepIt();
    if (run.window) run.window->UpdateWindow();
    // Only paint messages are dispatched: the windows stay drawn during the copy, but no click or
    // key is handled in the middle of it.
    MSG msg;
    while (::PeekMessage(&msg, NULL, WM_PAINT, WM_PAINT, PM_REMOVE)) ::DispatchMessage(&msg);
}

int CopyTree(const CString& source, const CString& target, CopyRun& run)
{
    CArray<rec::DirEntry, rec::DirEntry&> entries;
    // A folder that is empty or cannot be listed counts as done, not as a failure.
    if (!rec::ListFolder(source + "\\", entries) || entries.GetSize() == 0) return 1;
    CString copiedDatabase;
    for (int i = 0; i < entries.GetSize(); ++i) {
        CString from = source + "\\" + entries[i].name, to = target + "\\" + entries[i].name;
        if (entries[i].folder) {
            // A folder that already exists is fine, so a copy can go into a tree that is partly
            // there.
            if (!CreateDirectory(to, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) {
                ShowError("フォルダが作成できません。");
                return 0;
            }
            if (!CopyTree(from, to, run)) return 0;
            continue;
        }
        Step(run);
        if (IsLockFile(entries[i].name)) continue;
        // FALSE lets the copy replace a file of the same name in the target.
        if (!CopyFile(from, to, FALSE)) {
            CString text;
            text.Format("%s を\n%s に\nコピーできませんでした。", (LPCTSTR)from, (LPCTSTR)to);
            ShowError(text);
            return 0;
        }
        if (!run.database.empty() && LinuxOf(from) == run.database) copiedDatabase = to;
    }
    // Switching waits until the loop is through, so a failed copy in this folder returns before
    // the data source is touched.
    if (!copiedDatabase.IsEmpty() && ChangeDataSource(copiedDatabase)) run.moved = true;
    return 1;
}

}  // namespace

int CopyPicFolder(const char* key, const char* target, HWND window)
{
    CString source = key ? key : "";
    // The string goes in as a registry key and comes back as the folder, hence the two tests for
    // empty.
    if (source.IsEmpty() || !GetDirReg(source) || source.IsEmpty() || !target) return 0;
    CString dest = target;
    // The target folder itself is made when it is missing.
    spPath levels;
    levels.LmkDir(dest);
    if (IsNtfsVolume(dest)) SetFolderAclUsers(dest, 1);
    source.TrimRight('\\');
    dest.TrimRight('\\');

    CopyRun run;
    char database[MAX_PATH + 1] = {0};
    // Noted before the copy starts, because ChangeDataSource may make another file current on the
    // way.
    if (GetMDBPath(database, sizeof database)) run.database = LinuxOf(database);
    int result;
    CWnd* parent = window ? CWnd::FromHandle(window) : NULL;
    CDialog progress;
    CProgressCtrl bar;
    // Without a parent window nothing is counted or shown; run.bar stays null and Step returns at
    // once. The same happens when the dialog cannot be created, and the copy still runs.
    if (parent) {
        COwnResources own;
        int files = CountFiles(source);
        if (progress.Create(kCopyProgress, parent)) {
            progress.SetWindowText("データをコピー中...");
            CRect owner, own;
            parent->GetWindowRect(&owner);
            progress.GetWindowRect(&own);
            progress.MoveWindow(owner.CenterPoint().x - own.Width() / 2, owner.CenterPoint().y - own.Height() / 2,
                                own.Width(), own.Height());
            bar.SubclassDlgItem(kCopyBar, &progress);
            bar.SetRange32(0, files);
            bar.SetPos(0);
            bar.SetStep(1);
            progress.ShowWindow(SW_SHOW);
            run.bar = &bar;
            run.window = parent;
        }
    }
    result = CopyTree(source, dest, run);
    if (progress.GetSafeHwnd()) progress.DestroyWindow();
    // Only a successful copy gets this notice; a failed one has already shown its error where
    // CreateDirectory or CopyFile failed.
    if (result && !run.moved) {
        char path[MAX_PATH + 1] = {0};
        GetMDBPath(path, sizeof path);
        CString text;
        text.Format("データベースはデータ管理フォルダと別な場所に設定されているため移動されません。\n\n 【データベース位置】%s",
                    path);
        AfxMessageBox(text, MB_OK);
    }
    return result;
}
