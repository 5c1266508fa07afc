// The data folder move: the contents are copied into an empty folder, the
// share follows, and the new folder is recorded; the old one stays.
#include <sys/stat.h>

#include <PathFunc.h>
#include <win/pathmap.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "AdminLogin.h"
#include "Agent.h"
#include "HostAdminRes.h"
#include "HostAdminUI.h"
#include "ServerBackup.h"
#include "dbms/odbc.h"
#include "net/net.h"

using namespace hostadmin;
namespace fs = std::filesystem;

namespace {

// The folder as the file layer finds it: names matched without regard to
// case, a missing tail kept as given.
std::string Native(const CString& path)
{
    std::string p;
    win::ResolvePath((LPCTSTR)path, p);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// The folder with every link and "." or ".." step resolved.
fs::path RealPath(const CString& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(Native(path), ec), ec);
    return ec ? fs::path(Native(path)).lexically_normal() : p;
}

// Whether the destination is the source itself or lies inside it: the copy
// would then take in its own output without end.
bool InsideSource(const CString& source, const CString& destination)
{
    if (source.IsEmpty()) return false;
    auto text = [](const fs::path& p) {
        std::string t = p.string();
        while (t.size() > 1 && t.back() == '/') t.pop_back();
        return t;
    };
    std::string from = text(RealPath(source)), to = text(RealPath(destination));
    if (from == "/") return true;
    return to == from || to.rfind(from + "/", 0) == 0;
}

const char* const kInsideSourceText =
    "移動先に移動元のフォルダまたはその中のフォルダを指定する事はできません。\n別のフォルダを選択してください。";

CString WithSlash(CString folder)
{
    if (!folder.IsEmpty() && folder.Right(1) != "/") folder += "/";
    return folder;
}

// A destination holds at most one entry (a missing folder passes).
bool EmptyEnough(const CString& folder)
{
    std::error_code ec;
    int n = 0;
    for (fs::directory_iterator it(Native(folder), ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n <= 1;
}

CString SizeText(const CString& folder)
{
    CString size, text;
    size.Format("データファイル容量:%.f MB", GetFolderSize(folder) / 1048576.0);
    text.Format("%sの容量を使用しています。", (LPCTSTR)size);
    return text;
}

int Kind(const CString& path)
{
    struct stat st;
    if (stat(Native(path).c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 1 : 2;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMoveDBPage, CPropertyPage)
    ON_BN_CLICKED(IDC_MV_SOURCEBROWSE, OnSource)
    ON_BN_CLICKED(IDC_MV_DESTBROWSE, OnDestination)
    ON_BN_CLICKED(IDC_MV_START, OnStart)
END_MESSAGE_MAP()

void CMoveDBPage::Refresh()
{
    CString picpath;
    if (GetServerValue("picpath", picpath)) {
        SetDlgItemText(IDC_MV_SOURCE, picpath);
        SetDlgItemText(IDC_MV_USED, SizeText(picpath));
    }
    SetDlgItemText(IDC_MV_DEST, "");
    SetDlgItemText(IDC_MV_FREE, "");
}

void CMoveDBPage::OnSource()
{
    CString current;
    GetDlgItemText(IDC_MV_SOURCE, current);
    const char* chosen = SelectFolder("移動元フォルダの選択", current, 0x41, this);
    if (!chosen || !*chosen) return;
    SetDlgItemText(IDC_MV_SOURCE, WithSlash(chosen));
    SetDlgItemText(IDC_MV_USED, SizeText(chosen));
}

void CMoveDBPage::OnDestination()
{
    CString current;
    GetDlgItemText(IDC_MV_DEST, current);
    const char* chosen = SelectFolder("変更後のフォルダを選択してください。", current, 0x41, this);
    if (!chosen || !*chosen) return;
    CString folder = WithSlash(chosen);
    CWnd* start = GetDlgItem(IDC_MV_START);
    if (!IsFixedDisk(folder)) {
        AfxMessageBox("データフォルダを固定ディスク以外に指定する事はできません。", MB_OK);
        if (start) start->EnableWindow(FALSE);
        return;
    }
    if (!EmptyEnough(folder)) {
        AfxMessageBox("指定されたフォルダ内には複数のファイルまたはサブフォルダが存在します。\n移動先には空のフォルダを選択してく"
                      "ださい。",
                      MB_OK);
        if (start) start->EnableWindow(FALSE);
        return;
    }
    SetDlgItemText(IDC_MV_DEST, folder);
    if (start) start->EnableWindow(TRUE);
    CString text;
    text.Format("%sの空き容量があります。", (LPCTSTR)FreeSpaceText(folder));
    SetDlgItemText(IDC_MV_FREE, text);
}

int CMoveDBPage::CopyDataFolder(const CString& source, const CString& destination)
{
    CWaitCursor wait;
    std::atomic<bool> done{false};
    bool ok = false;
    std::string from = Native(source), to = Native(destination);
    // As the shell copy of "<source>\*.*": nothing to copy from is a failure.
    if (Kind(source) != 1) return 0;
    std::thread worker([&] {
        std::string error;
        std::error_code ec;
        fs::create_directories(to, ec);
        ok = CopyFolder(from, to, &error);
        done = true;
    });
    WaitServing([&] { return done.load(); });
    worker.join();
    return ok ? 1 : 0;
}

int CMoveDBPage::MoveShare(const CString& destination, int* shared)
{
    if (shared) *shared = 0;
    CString share;
    if (!GetServerValue("share", share) || share.IsEmpty()) return 0;
    if (net::DelShare((LPCTSTR)share) != 0) return 0;
    int made = CreateDataShare(share, destination, TRUE);
    if (shared) *shared = made;
    // The data is in the new folder now: it is recorded whether or not the
    // share could be made there (the server data page makes it again).
    return SetServerValue("picpath", WithSlash(destination)) ? 1 : 0;
}

BOOL CMoveDBPage::OnSetActive()
{
    SetSheetButtons("転送開始");
    return CHostAdminPage::OnSetActive();
}

// The checks both starts make; copyOnly leaves out those of the drive, the
// source's data and the destination's contents. True when all passed.
bool CMoveDBPage::CheckFolders(const CString& source, const CString& dest, bool copyOnly)
{
    auto refuse = [](const char* text) {
        AfxMessageBox(text, MB_OK);
        return false;
    };
    if (dest.IsEmpty()) return refuse("移動先が指定されていません。");
    if (!copyOnly && !IsFixedDisk(dest)) return refuse("データフォルダを固定ディスク以外に指定する事はできません。");
    if (Kind(source) == 2) return refuse("移動元がディレクトリではありません。");
    if (!copyOnly && GetFolderSize(source) == 0) return refuse("データフォルダ（移動元）にデータがありません。");
    if (Kind(dest) == 2) return refuse("移動先がディレクトリではありません。");
    // A destination inside the source would take in its own copy again and
    // again; it is refused before anything is copied.
    if (InsideSource(source, dest)) return refuse(kInsideSourceText);
    if (!copyOnly && !EmptyEnough(dest))
        return refuse("指定されたフォルダ内には複数のファイルまたはサブフォルダが存在します。\n移動先には空のフォルダを選択してくださ"
                      "い。");
    Logins logins;
    LoadLogins(logins);
    CSqlJob backup(logins.sa, CSqlJob::BackupJobName());
    if (backup.Exists() && backup.IsEnabled())
        return refuse("スケジュール開始中はデータフォルダの移動はできません。\nバックアップのスケジュールを停止後、再度実行してくださ"
                      "い。");
    return AfxMessageBox("データフォルダの移動を開始します。よろしいですか？", MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

// Copies and moves the share. A copy that failed, and a share that could
// not be removed from the old folder, are said: the user would otherwise be
// left to guess whether anything happened.
bool CMoveDBPage::Transfer(const CString& source, const CString& dest, const char* doneText, bool takeSource)
{
    if (CopyDataFolder(source, dest) != 1) {
        AfxMessageBox("データフォルダをコピーできませんでした。共有フォルダとデータフォルダの設定は変更されていません。",
                      MB_OK | MB_ICONERROR);
        return false;
    }
    if (takeSource) SetDlgItemText(IDC_MV_SOURCE, WithSlash(dest));
    AfxMessageBox(doneText, MB_OK);
    // A share that cannot be made on the new folder is reported by its
    // creation; one that cannot be removed from the old folder is said here.
    if (MoveShare(dest) != 1)
        AfxMessageBox("共有フォルダを移動できませんでした。共有フォルダとデータフォルダの設定は変更されていません。",
                      MB_OK | MB_ICONERROR);
    return true;
}

void CMoveDBPage::OnStart()
{
    CString source, dest;
    GetDlgItemText(IDC_MV_SOURCE, source);
    GetDlgItemText(IDC_MV_DEST, dest);
    if (!CheckFolders(source, dest, false)) return;
    Transfer(source, dest, "正常に写真データの変更が終了しました。", true);
}

BOOL CMoveDBPage::OnApply()
{
    CPropertySheet* sheet = GetSheet();
    if (!sheet || sheet->GetActivePage() != this) return CHostAdminPage::OnApply();
    CString source, dest;
    GetDlgItemText(IDC_MV_SOURCE, source);
    GetDlgItemText(IDC_MV_DEST, dest);
    if (CheckFolders(source, dest, true)) Transfer(source, dest, "正常に写真データのコピーが終了しました。", false);
    // The sheet stays open.
    return FALSE;
}
