#include "NetShare.h"

#include <windows.h>
#include <sys/stat.h>

#include <string.h>

#include "ClientUser.h"
#include "ApiFuncs.h"
#include "net/net.h"
#include "win/pathmap.h"

#ifdef PHOTOBASE_WITH_COMMON
#include "DlgCancel.h"
#endif

#include <algorithm>
#include <string>
#include <vector>

namespace {

CString Prepare(const char* text)
{
    CString s = text ? text : "";
    s.MakeUpper();
    return s;
}

CString NoTrailingDelimiter(const char* folder)
{
    CString f = folder ? folder : "";
    if (f.GetLength() > 1 && (f.Right(1) == "\\" || f.Right(1) == "/")) {
        // A trail byte 0x5C of a double-byte character is not a delimiter.
        int i = 0, last = -1;
        while (i < f.GetLength()) {
            unsigned char c = (unsigned char)f[i];
            last = i;
            i += AfxIsDBCSLeadByte932(c) && i + 1 < f.GetLength() ? 2 : 1;
        }
        if (last == f.GetLength() - 1) f = f.Left(f.GetLength() - 1);
    }
    return f;
}

void ShowShareError(int code)
{
    const char* text = code == 2116 ? "デバイスかディレクトリが存在しません"
                       : code == 2117 ? "The operation is invalid for a redirected resource"
                       : code == 2118 ? "共有名が既に使われています"
                                      : win::SystemMessageText((DWORD)code);
    CString msg;
    if (text)
        msg = text;
    else
        msg.Format("エラー %d", code);
    ::MessageBox(NULL, msg, "エラー", MB_OK | MB_ICONINFORMATION);
}

// A suite path ("\", drive letters) as a path of this system.
std::string LinuxPath(const char* folder)
{
    std::string p = win::ToLinuxPath(folder ? folder : "");
    return p.empty() ? std::string(folder ? folder : "") : p;
}

// The group whose members use the shared data folders: "Everyone" and
// "Users" of the shares both mean its members, never every account.
CString SuiteUsersGroup()
{
    CString group = GetLoginSetting("share", "group");
    return group.IsEmpty() ? CString("users") : group;
}

// Gives an account or group an access mask on a folder, inherited by
// everything below it.
int AddFolderAccess(const char* folder, const char* account, DWORD mask)
{
    CString path = folder ? folder : "";
    return (int)AddAccountAccess(path, account, mask);
}

bool Cancelled(CDlgCancel* cancel)
{
#ifdef PHOTOBASE_WITH_COMMON
    return cancel && cancel->IsCancel();
#else
    (void)cancel;
    return false;
#endif
}

// Lists the shares of a server in answers of at most `batch` names (0: all
// in one answer), asking the cancel dialog between answers.
int EnumSharesBatched(const char* server, CStringArray& names, CDlgCancel* cancel, size_t batch)
{
    names.RemoveAll();
    std::vector<std::string> all = net::EnumShares(server ? server : "");
    size_t i = 0;
    do {
        size_t end = batch == 0 ? all.size() : std::min(all.size(), i + batch);
        for (; i < end; ++i) names.Add(all[i].c_str());
    } while (i < all.size() && !Cancelled(cancel));
    return i < all.size() ? 234 /* ERROR_MORE_DATA */ : 0;
}

}  // namespace

// One share table serves both families of the original platform.
int AddShare(const char* name, const char* folder) { return AddShareNt(name, folder); }

int AddShareNt(const char* name, const char* folder)
{
    CString n = Prepare(name);
    // The folder keeps its case on a file system that has case.
    CString real = NoTrailingDelimiter(folder);
    int rc = net::AddShare((LPCTSTR)n, LinuxPath(real));
    if (rc != 0) ShowShareError(rc);
    // The rights go with the folder whatever the share operation gave.
    if (IsNtfsVolume(real)) SetFolderAclEveryone(real, 1);
    return rc;
}

int AddShare9x(const char* name, const char* folder)
{
    int rc = AddShareNt(name, folder);
    RegAddLanManShare(Prepare(name), NoTrailingDelimiter(folder));
    return rc;
}

int DelShare(const char* name) { return DelShareNt(name); }
int DelShareNt(const char* name) { return net::DelShare(name ? name : ""); }

int DelShare9x(const char* name)
{
    int rc = net::DelShare(name ? name : "");
    RegDelLanManShare(name);
    return rc;
}

void EnumShares(const char* server, CStringArray& names, CDlgCancel* cancel)
{
    EnumSharesNt(server, names, cancel);
}

// The preferred maximum length: every name in one answer.
int EnumSharesNt(const char* server, CStringArray& names, CDlgCancel* cancel)
{
    return EnumSharesBatched(server, names, cancel, 0);
}

// Answers of 2000 bytes, 20 bytes a share.
int EnumShares9x(const char* server, CStringArray& names, CDlgCancel* cancel)
{
    return EnumSharesBatched(server, names, cancel, 2000 / 20);
}

// The network is one workgroup: this computer and the servers of the
// network map. One computer per answer; a cancel stops at once.
void EnumNetworkComputers(CStringArray& names, CDlgCancel* cancel)
{
    names.RemoveAll();
    if (Cancelled(cancel)) return;
    for (const auto& c : net::EnumComputers()) {
        if (Cancelled(cancel)) return;
        names.Add(c.c_str());
    }
}

LONG RegAddLanManShare(const char* name, const char* folder)
{
    CString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Network\\LanMan\\";
    key += name ? name : "";
    HKEY h = NULL;
    DWORD disp = 0;
    LONG rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD flags = 402, type = 0;
    RegSetValueEx(h, "Flags", 0, REG_DWORD, (const BYTE*)&flags, sizeof flags);
    RegSetValueEx(h, "Type", 0, REG_DWORD, (const BYTE*)&type, sizeof type);
    RegSetValueEx(h, "Path", 0, REG_SZ, (const BYTE*)(folder ? folder : ""), (DWORD)strlen(folder ? folder : "") + 1);
    RegSetValueEx(h, "Parm1enc", 0, REG_BINARY, (const BYTE*)"", 0);
    RegSetValueEx(h, "Parm2enc", 0, REG_BINARY, (const BYTE*)"", 0);
    rc = RegSetValueEx(h, "Remark", 0, REG_SZ, (const BYTE*)"", 1);
    RegCloseKey(h);
    return rc;
}

LONG RegDelLanManShare(const char* name)
{
    CString key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Network\\LanMan\\";
    key += name ? name : "";
    return RegDeleteKey(HKEY_LOCAL_MACHINE, key);
}

int SetFolderAclEveryone(const char* folder, int grant)
{
    return AddFolderAccess(folder, SuiteUsersGroup(), grant ? 0x1301BF : 0);
}

int SetFolderAclUsers(const char* folder, int grant)
{
    return AddFolderAccess(folder, SuiteUsersGroup(), grant ? 0x1301BF : 0);
}

// Whether the volume that holds the path keeps access lists, the rights
// that sharing gives.
int IsNtfsVolume(const char* path) { return path && *path && net::SupportsAcl(LinuxPath(path)) ? TRUE : FALSE; }

int ConnectDataFolder(const char* folder)
{
    CString f = NoTrailingDelimiter(folder);
    net::CancelConnection((LPCTSTR)f);
    // The share is reached under the client's own login; the folder's
    // rights (the suite's users group) decide, never an administrator
    // password.
    int rc = net::AddConnection((LPCTSTR)f, (LPCTSTR)GetClientLoginName(), std::string());
    if (rc == 0 || rc == 1219) return 0;
    static const struct { int code; const char* text; } kMessages[] = {
        {5, "ネットワーク資源へのアクセスが拒否されました。"},
        {53, "ネットワーク パスが見つかりません。"},
        {66, "ローカルデバイスの種類とネットワーク資源の種類が一致しません。"},
        {67, "lpRemoteName で指定した値を、どのネットワーク資源のプロバイダも受け付けません。資源の名前が無効か、指定した資源が見つかりません。"},
        {85, "lpLocalName で指定したローカルデバイスは既にネットワーク資源に接続されています。"},
        {86, "指定したパスワードが無効です。"},
        {170, "ルーターまたはプロバイダがビジー（ おそらく初期化中）です。この関数をもう一度呼び出してください。"},
        {1200, "pLocalName で指定した値が無効です。"},
        {1202, "lpLocalName で指定したデバイスのエントリは既にユーザープロファイル内に存在します。"},
        {1203, "ネットワークコンポーネントが開始されていないか、指定した名前が利用できないために、操作を行えませんでした。"},
        {1204, "lpProvider で指定した値がどのプロバイダとも一致しません。"},
        {1205, "恒久的な接続を処理するためのユーザープロファイルを開くことができません。"},
        {1206, "ユーザープロファイルの形式が正しくありません。"},
        {1208, "ネットワーク固有のエラーが発生しました。エラーの説明を取得するには、WNetGetLastError 関数を使います。"},
        {1222, "ネットワークに接続されていません。"},
        {1223, "ネットワーク資源のプロバイダのいずれかでユーザーがダイアログボックスを使って接続操作を取り消したか、接続先の資源が接続操作を取り消しました。"},
    };
    for (const auto& m : kMessages)
        if (m.code == rc) AfxReportErrorText(m.text, MB_OK);
    return rc;
}
