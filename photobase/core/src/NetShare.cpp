#include "NetShare.h"

#include <windows.h>
#include <sys/stat.h>

#include <string.h>

#include "AdminLogin.h"
#include "net/net.h"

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
                                      : NULL;
    CString msg;
    if (text)
        msg = text;
    else
        msg.Format("エラー %d", code);
    AfxReportErrorText(msg, 0x40 /* MB_ICONINFORMATION */);
}

// Folder rights: "Everyone" are the others, "Users" the folder's group.
int SetFolderAcl(const char* folder, int grant, mode_t bits)
{
    if (!folder || !*folder || !grant) return 87;
    CString f = folder;
    f.Replace('\\', '/');
    struct stat st;
    if (stat(f, &st) != 0) return 3;   // ERROR_PATH_NOT_FOUND
    return chmod(f, st.st_mode | bits) == 0 ? 0 : 5;
}

}  // namespace

// One share table serves both families of the original platform.
int AddShare(const char* name, const char* folder) { return AddShareNt(name, folder); }

int AddShareNt(const char* name, const char* folder)
{
    CString n = Prepare(name);
    CString f = NoTrailingDelimiter(Prepare(folder));
    // The folder keeps its case on a file system that has case.
    CString real = NoTrailingDelimiter(folder);
    int rc = net::AddShare((LPCTSTR)n, (LPCTSTR)real);
    if (rc != 0) ShowShareError(rc);
    if (IsNtfsVolume(real)) SetFolderAclEveryone(real, 1);
    (void)f;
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

void EnumShares(const char* server, CStringArray& names, CDlgCancel*)
{
    names.RemoveAll();
    for (const auto& s : net::EnumShares(server ? server : "")) names.Add(s.c_str());
}

void EnumNetworkComputers(CStringArray& names, CDlgCancel*)
{
    names.RemoveAll();
    for (const auto& c : net::EnumComputers()) names.Add(c.c_str());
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

int SetFolderAclEveryone(const char* folder, int grant) { return SetFolderAcl(folder, grant, S_IRWXO); }
int SetFolderAclUsers(const char* folder, int grant) { return SetFolderAcl(folder, grant, S_IRWXG); }

// No volume of this system is NTFS-managed: rights are the file system's own.
int IsNtfsVolume(const char* path) { return FALSE; }

int ConnectDataFolder(const char* folder)
{
    CString f = NoTrailingDelimiter(folder);
    net::CancelConnection((LPCTSTR)f);
    CString user, password;
    GetAdminLogin(user, password);
    int rc = net::AddConnection((LPCTSTR)f, (LPCTSTR)user, (LPCTSTR)password);
    if (rc == 0 || rc == 1219) return 0;
    const char* text = rc == 5 ? "ネットワーク資源へのアクセスが拒否されました。"
                       : rc == 53 ? "ネットワーク パスが見つかりません。"
                                  : NULL;
    if (text) AfxReportErrorText(text, 0);
    return rc;
}
