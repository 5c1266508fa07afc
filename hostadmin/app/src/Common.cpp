// Settings, logins and small services that every page of the server
// utility uses.
#include <grp.h>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <Sha1.h>
#include <XRegKey.h>
#include <win/pathmap.h>

#include <filesystem>

#include "AdminLogin.h"
#include "HostAdminUI.h"
#include "ServerCreate.h"
#include "dblink.h"
#include "net/net.h"
#include "dbms/odbc.h"

namespace hostadmin {

const char* const kServerKey = "Software\\Zelk Arden Inc.\\NxOstrel\\Server";

// On FALSE the caller's value is untouched: the text is read into a local first and copied only on
// success, so a default set beforehand survives.
BOOL GetServerValue(const char* name, CString& value)
{
    CXRegKey key;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, kServerKey) != ERROR_SUCCESS) return FALSE;
    CString text;
    if (key.GetKeyValue(name, text) != ERROR_SUCCESS) return FALSE;
    value = text;
    return TRUE;
}

BOOL SetServerValue(const char* name, const CString& value)
{
    CXRegKey key;
    // Writing creates the key when it is missing, whereas GetServerValue just opens it and reports
    // FALSE.
    if (key.CreatePath(HKEY_LOCAL_MACHINE, kServerKey) != ERROR_SUCCESS) return FALSE;
    return key.SetKeyValue(name, (LPCTSTR)value) == ERROR_SUCCESS;
}

// FALSE means there is no maintenance password. The computer name and the administrator's login
// are filled even then, while sa and saOnDb keep what they held before.
BOOL LoadLogins(Logins& logins)
{
    logins.computer = GetServerComputerName();
    std::string database = (LPCTSTR)ServerDatabaseName(logins.computer);
    // The administrator's name even before the set-up made its password.
    // (its password empty when the set-up has not run).
    CString user, password;
    GetAdminLogin(user, password);
    logins.admin = {database, (LPCTSTR)user, (LPCTSTR)password};
    CString pw;
    if (!GetSaPassword(pw) || pw.IsEmpty()) return FALSE;
    logins.sa = {(LPCTSTR)GetServerSetting("maintenance", "postgres"), (LPCTSTR)GetServerSetting("sa", "sa"),
                 (LPCTSTR)pw};
    // The same maintenance user with two targets: sa opens the maintenance database, saOnDb the
    // server's own database.
    logins.saOnDb = logins.sa;
    logins.saOnDb.database = database;
    return TRUE;
}

bool IsAdministrator()
{
    uid_t uid = geteuid();
    if (uid == 0) return true;
    struct passwd* pw = getpwuid(uid);
    if (!pw) return false;
    int count = 64;
    std::vector<gid_t> groups((size_t)count);
    // getgrouplist fails when the list is too short and writes the needed number into count. For a
    // user in 100 groups the first call fails, the list grows to 100 and the second call fits.
    if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) {
        groups.resize((size_t)count);
        if (getgrouplist(pw->pw_name, pw->pw_gid, groups.data(), &count) < 0) return false;
    }
    // Cuts the unused entries. They are zero, and would otherwise be looked up as group 0, to
    // which the user may not belong.
    groups.resize((size_t)count);
    for (gid_t g : groups) {
        struct group* gr = getgrgid(g);
        // A group id without an entry in the group database has no name to compare and is passed
        // over.
        if (!gr) continue;
        std::string name = gr->gr_name;
        if (name == "sudo" || name == "wheel" || name == "admin") return true;
    }
    return false;
}

bool IsClientConnected(const ServerLogin& admin, const CString& host)
{
    Cdblink link;
    // A failed connection or query also answers false, so false does not prove that the client is
    // away.
    if (link.OpenConnect(ServerConnect(admin.database.c_str(), admin.user.c_str(), admin.password.c_str())) != 0)
        return false;
    // The photo programs name themselves "Norvix@<computer>" on their sessions.
    if (link.SelectSQL("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
                       "upper(application_name) = upper(?)",
                       {std::string("Norvix@") + (LPCTSTR)host}) != 0)
        return false;
    return link.NextRec() == 0 && atol(link.GetValue(1)) > 0;
}

CString FreeSpaceText(const CString& folder)
{
    struct statvfs st;
    if (folder.IsEmpty() || statvfs(folder, &st) != 0) return "ディスク利用容量:不明";
    // f_bavail counts the blocks an ordinary user may take, without those reserved for root. The
    // product is formed in 64 bits so that large disks do not overflow.
    unsigned long long bytes = (unsigned long long)st.f_bavail * st.f_frsize;
    CString text;
    // The shifts cut off and do not round: 1610612736 bytes (1.5 GB) show as "1 GB", and one byte
    // less than 1 GB shows as "1023 MB".
    if (bytes >= (1ull << 30))
        text.Format("ディスク利用可能容量:%llu GB", bytes >> 30);
    else
        text.Format("ディスク利用可能容量:%llu MB", bytes >> 20);
    return text;
}

void WaitServing(const std::function<bool()>& done)
{
    while (!done()) {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Keys and mouse messages are taken off the queue and dropped, so clicks made during
            // the wait do not take effect later. Painting and timers still get through.
            if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        ::Sleep(50);
    }
}

bool IsFixedDisk(const CString& folder)
{
    std::string native;
    win::ResolvePath((LPCTSTR)folder, native);
    std::filesystem::path p = native;
    // A folder that does not exist yet is judged by its nearest existing parent: "/data/new/pics"
    // is tested as "/data" when only that exists. If no parent is left the answer is false.
    std::error_code ec;
    while (!p.empty() && !std::filesystem::exists(p, ec)) p = p.parent_path();
    struct statfs st;
    if (p.empty() || statfs(p.c_str(), &st) != 0) return false;
    switch ((unsigned long)st.f_type) {
    case 0x6969:        // NFS
    case 0xFF534D42:    // CIFS
    case 0xFE534D42:    // SMB2
    case 0x517B:        // SMB
    case 0x65735546:    // FUSE
    case 0x9660:        // ISO 9660
    case 0x15013346:    // UDF
        return false;
    default:
        break;
    }
    // The drive table may say otherwise (a folder standing in for a
    // removable disk, for example).
    std::string windows = win::ToWindowsPath(p.string());
    // GetDriveType wants the root with its backslash, so "D:\pics" is asked as "D:\". A path
    // without a drive letter skips this test.
    if (windows.size() >= 2 && windows[1] == ':' && ::GetDriveType((windows.substr(0, 2) + "\\").c_str()) != DRIVE_FIXED)
        return false;
    return !OnRemovableDisk(p.string());
}

int CreateDataShare(const CString& name, const CString& folder, BOOL messages)
{
    std::string path;
    win::ResolvePath((LPCTSTR)folder, path);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The path has lost its closing slashes by now, though "/" itself is kept. With messages off,
    // the return value alone tells of a failure.
    int r = net::AddShare((LPCTSTR)name, path);
    if (r != 0 && messages) {
        CString text;
        if (r == net::kDirectoryNotFound)
            text = "デバイスかディレクトリが存在しません";
        else if (r == net::kDuplicateShare)
            text = "共有名が既に使われています";
        else
            text.Format("共有フォルダを作成できませんでした。(%d)", r);
        ::MessageBox(nullptr, text, "エラー", MB_OK | MB_ICONINFORMATION);
    }
    // The group gets its access even when the share could not be added, for example because the
    // name is already taken. Without a group in the settings the rights stay as they are.
    CString group = GetLoginSetting("share", "group");
    if (!group.IsEmpty()) net::GrantFolderAccess(path, (LPCTSTR)group, 7);
    return r == 0 ? 1 : 0;
}

int IsValidPassword(const char* text) { return PasswdCharChk(text); }

int IsValidUserName(const char* text) { return UserNameCharChk(text); }

double GetFolderSize(const CString& folder)
{
    std::string path;
    win::ResolvePath((LPCTSTR)folder, path);
    double total = 0;
    std::error_code ec;
    // The error code form does not throw: a missing folder gives 0, and an error on the way ends
    // the walk with the sum so far.
    for (std::filesystem::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (it->is_regular_file(fe)) total += (double)it->file_size(fe);
    }
    return total;
}

namespace {
const char* const kLsaKey = "SYSTEM\\CurrentControlSet\\Control\\LSA";
}

bool IsSimpleSharingOn()
{
    CXRegKey key;
    if (key.OpenPath(HKEY_LOCAL_MACHINE, kLsaKey) != ERROR_SUCCESS) return false;
    DWORD value = 0;
    // A missing value counts as off, and so does any number other than 1.
    return key.GetKeyValue("forceguest", value) == ERROR_SUCCESS && value == 1;
}

void ResetSimpleSharing()
{
    CXRegKey key;
    // The cast stores the zero as a number, the form in which IsSimpleSharingOn reads it.
    if (key.CreatePath(HKEY_LOCAL_MACHINE, kLsaKey) == ERROR_SUCCESS) key.SetKeyValue("forceguest", (DWORD)0);
}

void AskSimpleSharing(CWnd* owner)
{
    if (!IsSimpleSharingOn()) return;
    const char* question =
        "簡易ファイルの共有が有効になっています。\nサーバーを利用するためには簡易ファイルの共有を解除する必要があります。\n"
        "簡易ファイルの共有を解除しますか？";
    // A null owner, or one whose window is not created yet, cannot hold a message box, so the
    // application's own is used.
    int answer = owner && owner->GetSafeHwnd() ? owner->MessageBox(question, "サーバーユーティリティ", MB_YESNO)
                                               : AfxMessageBox(question, MB_YESNO);
    if (answer == IDYES)
        ResetSimpleSharing();
    else
        AfxMessageBox("簡易ファイルの共有を解除するまでサーバーは利用できません。", MB_OK);
}

}  // namespace hostadmin
