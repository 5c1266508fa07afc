// Data folder keys and key paths.
#include "KeyPath.h"
#include "PathFunc.h"

#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "ApiFuncs.h"
#include "ApiInternal.h"
#include "DBSystem.h"
#include "FileFuncs.h"
#include "PhotobaseApp.h"
#include "RegLayout.h"
#include "win/pathmap.h"

namespace {

// True when the text ends in a backslash of its own (not the trail byte of a
// double-byte character).
bool EndsWithBackslash(const CString& s)
{
    const unsigned char* p = (const unsigned char*)(LPCTSTR)s;
    int n = s.GetLength();
    bool last = false;
    for (int i = 0; i < n; ++i) {
        bool lead = (p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC);
        if (lead && i + 1 < n) {
            ++i;
            last = false;
            continue;
        }
        last = p[i] == '\\';
    }
    return last;
}

void AddBackslash(CString& s)
{
    if (!EndsWithBackslash(s)) s += "\\";
}

// The server's shared data folder: from the process's connection when one
// is open, else through the exported functions' own.
CString ShareFolder()
{
    CString folder;
    if (CDBSystem::m_pdb && CDBSystem::m_pdb->IsOpen())
        GetDataFolderFromDB(CDBSystem::m_pdb, folder);
    else
        GetShareFld(folder);
    while (folder.Left(1) == "\\") folder = folder.Mid(1);
    return folder;
}

// Creates every level of a folder.
void MakeFolders(const CString& folder)
{
    spPath maker;
    maker.LmkDir(folder);
}

}  // namespace

CString GetPathKeyName(const char* path)
{
    if (!path) return CString();
    const char* p = strchr(path, '%');
    while (p) {
        const char* q = strchr(p + 1, '%');
        if (!q) break;
        if (q > p + 1) return CString(p + 1, (int)(q - p - 1));
        p = q;
    }
    return CString();
}

int ExpandKeyPath(CString& path, const char* appKey)
{
    CString key = GetPathKeyName(path);
    if (key.IsEmpty()) return 0;
    CString folder = key;
    if (RegGetAppDir(folder, appKey) != ERROR_SUCCESS || folder.IsEmpty()) return 0;
    AddBackslash(folder);
    path.Replace("%" + key + "%", folder);
    return 1;
}

int CollapseKeyPath(CString& path)
{
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return 0;
    CString folder = key;
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return 0;
    AddBackslash(folder);
    path.Replace(folder, "%" + key + "%");
    return 1;
}

int ChgKeyValue(char* path, int size)
{
    if (!path) return 0;
    CString s = path;
    ExpandKeyPath(s, NULL);
    return api::CopyOut(path, size, s);
}

int GetKeysReg(CString& role) { return RegGetKeys(role) == ERROR_SUCCESS ? 1 : 0; }
int GetDirReg(CString& key) { return RegGetDir(key) == ERROR_SUCCESS ? 1 : 0; }
int SetDirReg(CString& key, CString& folder) { return RegSetDir(key, folder) == ERROR_SUCCESS ? 1 : 0; }
int GetEnumKeysReg(CStringArray& keys) { return RegEnumDirs(keys) == ERROR_SUCCESS ? 1 : 0; }

int GetDBPath(char* buffer, int size)
{
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return 0;
    CString folder = key;
    // A key registered without a folder names no data folder: the callers
    // build paths below it, which would then start at the root.
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return 0;
    AddBackslash(folder);
    if (buffer && !api::CopyOut(buffer, size, folder)) return 0;
    return 1;
}

int GetPicPath(char* path, int size)
{
    if (!path || size <= 0) return 0;
    if (!*path) {
        CString folder = "pic";
        if (RegGetDir(folder) != ERROR_SUCCESS) return 0;
        return api::CopyOut(path, size, folder);
    }
    CString s = path;
    if (!ExpandKeyPath(s, NULL)) return 0;
    return api::CopyOut(path, size, s);
}

int InitializeFolder()
{
    CString dsn;
    if (RegGetODBCINFODsn(dsn) != ERROR_SUCCESS || dsn.IsEmpty()) return 0;
    CString cur;
    if (RegGetCurDsn(cur) != ERROR_SUCCESS || cur != dsn) RegSetCurDsn(dsn);
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) {
        CString role = "Picture";
        key = "Pic";
        RegSetKeys(role, key);
    }
    CString folder = key;
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) {
        CString share = ShareFolder();
        if (!share.IsEmpty()) {
            folder = "\\\\" + share;
        } else {
            // A workstation without a shared folder keeps its data in the
            // user's data folder ("Norvix data" per data source).
            const char* xdg = getenv("XDG_DATA_HOME");
            std::string base = xdg && *xdg ? xdg : std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.local/share";
            folder = win::ToWindowsPath(base).c_str();
            AddBackslash(folder);
            folder += "Norvix data\\" + dsn + "\\";
        }
        RegSetDir(key, folder);
        MakeFolders(folder);
    }
    return 1;
}
