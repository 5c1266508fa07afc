/*
 * Keeps the settings of the photo database under HKEY_CURRENT_USER and builds names for new
 * picture files from them. The current data source name is read first and then forms a level of
 * the key, with Dirs and Keys below it, so changing that name redirects RegGetDir, RegGetKeys and
 * the file name builders. Key paths pass through WinPath and string reads through ReadString.
 * While a CRegReadScope lives, its thread remembers read results, folders and volumes in t_cache;
 * a write drops the remembered values. Functions returning LONG give a Win32 error code.
 */
#include "RegLayout.h"

#include <windows.h>

#include <string.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "DiskInfo.h"
#include "PathFunc.h"
#include "dbms/dialect.h"

namespace {

// Registry paths are written with "/" and walked level by level.
CString WinPath(const char* path)
{
    CString p = path;
    // An empty data source name leaves two separators in a row, as in a/b//Dirs. They are merged
    // below, so its Dirs lies directly under the database key.
    p.Replace('/', '\\');
    while (p.Find("\\\\") >= 0) p.Replace("\\\\", "\\");
    p.TrimRight('\\');
    return p;
}

// What a CRegReadScope of this thread remembers.
struct ReadCache {
    // Number of open scopes on this thread; at zero nothing is cached.
    int depth = 0;
    std::map<std::string, std::pair<LONG, CString>> values;   // key NUL value -> result, text
    std::set<std::string> folders;                            // folders known to exist
    std::map<std::string, std::pair<DWORD, UINT>> volumes;   // folder -> serial, drive type
    void Clear()
    {
        values.clear();
        folders.clear();
        volumes.clear();
    }
};
// One cache per thread needs no lock, but a scope has to end on the thread that began it.
thread_local ReadCache t_cache;

LONG ReadStored(const char* key, const char* value, CString& out);

LONG ReadString(const char* key, const char* value, CString& out)
{
    if (t_cache.depth == 0) return ReadStored(key, value, out);
    // The NUL keeps key and value name apart: without it a/b with c and a/bc with an empty name
    // would share an entry. A NULL value name means the key's default value, the same as an empty
    // one.
    std::string id = std::string(key) + '\0' + (value ? value : "");
    auto it = t_cache.values.find(id);
    if (it == t_cache.values.end()) {
        CString text;
        LONG rc = ReadStored(key, value, text);
        // Failures are remembered too, so a missing value is not looked up again until a write or
        // the end of the scope.
        it = t_cache.values.emplace(id, std::make_pair(rc, text)).first;
    }
    if (it->second.first == ERROR_SUCCESS) out = it->second.second;
    return it->second.first;
}

LONG ReadStored(const char* key, const char* value, CString& out)
{
    HKEY h = NULL;
    LONG rc = RegOpenKeyEx(HKEY_CURRENT_USER, WinPath(key), 0, KEY_READ, &h);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD type = 0, size = 0;
    rc = RegQueryValueEx(h, value, NULL, &type, NULL, &size);
    if (rc == ERROR_SUCCESS) {
        CString s;
        char* buf = s.GetBuffer((int)size + 1);
        rc = RegQueryValueEx(h, value, NULL, &type, (LPBYTE)buf, &size);
        // A stored string may lack its closing NUL, so a spare byte was reserved and the end is
        // set by hand. After a failed read the NUL goes to the front, and ReleaseBuffer then
        // measures an empty string.
        buf[rc == ERROR_SUCCESS ? size : 0] = 0;
        s.ReleaseBuffer();
        if (rc == ERROR_SUCCESS) out = s;
    }
    RegCloseKey(h);
    return rc;
}

LONG WriteValue(const char* key, const char* value, DWORD type, const BYTE* data, DWORD size)
{
    // Without this a later read in the same scope could return the old text or an old "not found".
    t_cache.values.clear();
    HKEY h = NULL;
    DWORD disp = 0;
    LONG rc = RegCreateKeyEx(HKEY_CURRENT_USER, WinPath(key), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, &disp);
    if (rc != ERROR_SUCCESS) return rc;
    rc = RegSetValueEx(h, value, 0, type, data, size);
    RegCloseKey(h);
    return rc;
}

LONG WriteString(const char* key, const char* value, const char* text)
{
    // The size of a REG_SZ value includes the closing NUL.
    return WriteValue(key, value, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
}

CString DsnKey(const CString& dsn, const char* sub)
{
    CString k = PB_DB_KEY;
    k += dsn;
    k += "/";
    k += sub;
    return k;
}

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool FileExists(const char* path)
{
    return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// Creates every missing level of a folder path (the common path helper
// knows drives, a network path's server and share, and double-byte names).
bool MakeFolders(const CString& folder)
{
    // A folder deleted by someone else during the scope is still taken as present.
    if (t_cache.depth > 0 && t_cache.folders.count((LPCTSTR)folder)) return true;
    CString path = folder;
    path.TrimRight('\\');
    spPath maker;
    // A failed creation is accepted if the folder is there after all, for instance because another
    // program has just made it.
    if (maker.LmkDir(path) != 0 && !FileExists(path)) return false;
    if (t_cache.depth > 0) t_cache.folders.insert((LPCTSTR)folder);
    return true;
}

// Keys tells which Dirs value holds the root: Picture gives, say, Pic, and Pic gives D:\Photos.
// Record 12345 with the extension .jpg then becomes D:\Photos\picfld0012\PIC009IX.JPG. path and
// dataFolder are set only on success, and dataFolder is the root, not the numbered subfolder. The
// file is not created here, so the name stays free until the caller writes it.
int MakeFileName(CString& path, CString& dataFolder, char* extension, int record, const char* folderFmt,
                 const char* prefix)
{
    CString keyName = "Picture";
    if (RegGetKeys(keyName) != ERROR_SUCCESS || keyName.IsEmpty()) return FALSE;
    CString folder = keyName;
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return FALSE;
    if (folder.Right(1) != "\\") folder += "\\";
    CString sub;
    sub.Format(folderFmt, (unsigned)record / 1000u);
    sub = folder + sub;
    if (!MakeFolders(sub)) {
        AfxReportErrorText(sub + "のフォルダが作成できません。", 0x10 /* MB_ICONSTOP */);
        return FALSE;
    }
    // A root the system cannot tell or does not have (a drive letter or a
    // share that went away) is refused with its drive type. A folder named
    // from the file system's own root has no drive to ask about.
    CString root = MakeGetPath(sub);
    if (!root.IsEmpty()) {
        UINT type = GetDriveType(root);
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) {
            CString text;
            text.Format("ERRORNO=%u:\n%sのフォルダ名が不正です。", type, (LPCTSTR)sub);
            AfxReportErrorText(text, 0x10 /* MB_ICONSTOP */);
            return FALSE;
        }
    }
    // The caller's buffer is changed in place, so it must be writable. The extension has to bring
    // its own dot, because the name is joined without one.
    if (extension) {
        for (char* p = extension; *p; ++p)
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
    }
    char name[MAX_PATH + 8];
    snprintf(name, sizeof name, "%s%s%s%s", (LPCTSTR)sub, prefix, (LPCTSTR)MakeRecordCode(record),
             extension ? extension : "");
    // A taken name gets a letter; a name that is free is not looked up twice
    // (a name not on the disk costs a listing of its folder).
    if (FileExists(name)) {
        AddLetterSuffix(name);
        // AddLetterSuffix leaves a taken name in the buffer when it finds no free one, so the
        // result is checked again.
        if (FileExists(name)) return FALSE;
    }
    path = name;
    dataFolder = folder;
    return TRUE;
}

}  // namespace

CRegReadScope::CRegReadScope() { ++t_cache.depth; }

CRegReadScope::~CRegReadScope()
{
    // Scopes may be nested; the cache lives until the outermost one ends.
    if (--t_cache.depth == 0) t_cache.Clear();
}

int ScopedDiskVol(const char* path, DWORD& serial, UINT& driveType)
{
    if (t_cache.depth == 0 || !path) return GetDiskVol(path, serial, driveType);
    std::string folder = path;
    size_t cut = folder.find_last_of("\\/");
    // One entry serves a whole folder: D:\a\1.jpg and D:\a\2.jpg both use D:\a.
    folder = cut == std::string::npos ? std::string() : folder.substr(0, cut);
    auto it = t_cache.volumes.find(folder);
    if (it != t_cache.volumes.end()) {
        serial = it->second.first;
        driveType = it->second.second;
        return 1;
    }
    int r = GetDiskVol(path, serial, driveType);
    // A failed query is not remembered and is tried again for the next file.
    if (r) t_cache.volumes.emplace(folder, std::make_pair(serial, driveType));
    return r;
}

LONG RegGetODBCINFODsn(CString& out) { return ReadString(PB_ROOT_KEY "ODBCINFO", "DSN", out); }
LONG RegGetODBCINFOServer(CString& out) { return ReadString(PB_ROOT_KEY "ODBCINFO", "SERVER", out); }
LONG RegGetCurDsn(CString& out) { return ReadString(PB_DB_KEY "ODBC", "DSN", out); }
LONG RegSetCurDsn(CString& name)
{
    // Later lookups build their key from this name, so a refused one must not reach the registry.
    if (!dbms::CheckDataSourceName((LPCTSTR)name)) return ERROR_INVALID_NAME;
    return WriteString(PB_DB_KEY "ODBC", "DSN", name);
}

LONG RegGetAppDsn(CString& out, const char* appKey)
{
    if (!appKey) return RegGetCurDsn(out);
    CString key;
    key.Format("Software/Zelk Arden Inc./%s/ＤＢ/ODBC", appKey);
    return ReadString(key, "DSN", out);
}

LONG RegGetDir(CString& name)
{
    CString dsn;
    LONG rc = RegGetCurDsn(dsn);
    if (rc != ERROR_SUCCESS) return rc;
    // The same string goes in as the value name and comes back as its text. This works because the
    // lookup is finished before the result is assigned; on failure the string still holds the
    // value name.
    return ReadString(DsnKey(dsn, "Dirs"), name, name);
}

LONG RegGetAppDir(CString& name, const char* appKey)
{
    if (!appKey) return RegGetDir(name);
    CString dsn;
    LONG rc = RegGetAppDsn(dsn, appKey);
    if (rc != ERROR_SUCCESS) return rc;
    CString key;
    key.Format("Software/Zelk Arden Inc./%s/ＤＢ/%s/Dirs", appKey, (LPCTSTR)dsn);
    return ReadString(key, name, name);
}

LONG RegSetDir(CString& name, CString& folder)
{
    CString dsn;
    // If no current name can be read, dsn stays empty and the value goes directly under the
    // database key.
    RegGetCurDsn(dsn);
    return WriteString(DsnKey(dsn, "Dirs"), name, folder);
}

LONG RegGetKeys(CString& name)
{
    CString dsn;
    LONG rc = RegGetCurDsn(dsn);
    if (rc != ERROR_SUCCESS) return rc;
    return ReadString(DsnKey(dsn, "Keys"), name, name);
}

LONG RegSetKeys(CString& name, CString& value)
{
    CString dsn;
    RegGetCurDsn(dsn);
    return WriteString(DsnKey(dsn, "Keys"), name, value);
}

LONG RegEnumDirs(CStringArray& names)
{
    CString dsn;
    LONG rc = RegGetCurDsn(dsn);
    if (rc != ERROR_SUCCESS) return rc;
    HKEY h = NULL;
    rc = RegOpenKeyEx(HKEY_CURRENT_USER, WinPath(DsnKey(dsn, "Dirs")), 0, KEY_READ, &h);
    if (rc != ERROR_SUCCESS) return rc;
    // Names are added to what the array already holds, and the loop stops at the first error,
    // normally the end of the list.
    for (DWORD i = 0;; ++i) {
        char name[256];
        DWORD len = sizeof name;
        if (RegEnumValue(h, i, name, &len, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        names.Add(name);
    }
    RegCloseKey(h);
    return ERROR_SUCCESS;
}

LONG RegSetDataFolder(CString& dsn, const char* folder)
{
    // The name is a level of the settings key.
    if (!dbms::CheckDataSourceName((LPCTSTR)dsn)) return ERROR_INVALID_NAME;
    if (folder) {
        LONG rc = WriteString(DsnKey(dsn, "Dirs"), "Pic", folder);
        // MakeFileName needs both values, as it gets from Picture to Pic and from there to the
        // folder.
        if (rc == ERROR_SUCCESS) WriteString(DsnKey(dsn, "Keys"), "Picture", "Pic");
        return rc;
    }
    t_cache.values.clear();
    CString base = WinPath(CString(PB_DB_KEY) + dsn);
    // The lower keys go first because RegDeleteKey refuses a key that still has subkeys. For the
    // empty name, base is the database key itself, which also holds ODBC, so it is kept. Keys that
    // do not exist are no error.
    RegDeleteKey(HKEY_CURRENT_USER, base + "\\Dirs");
    RegDeleteKey(HKEY_CURRENT_USER, base + "\\Keys");
    if (!dsn.IsEmpty()) RegDeleteKey(HKEY_CURRENT_USER, base);
    return ERROR_SUCCESS;
}

LONG RegGetPicDir(CString& out) { return ReadString(PB_DB_KEY "Dirs", "Pic", out); }

LONG RegSetMasterFlag(int value)
{
    CString dsn;
    RegGetCurDsn(dsn);
    DWORD v = (DWORD)value;
    return WriteValue(CString(PB_DB_KEY) + dsn, "MasterInit", REG_DWORD, (const BYTE*)&v, sizeof v);
}

// The data source's own attributes live in unixODBC's odbc.ini.
LONG RegGetDsnServer(CString& out)
{
    CString dsn;
    LONG rc = RegGetCurDsn(dsn);
    if (rc != ERROR_SUCCESS) return rc;
    std::string v = dbms::DataSourceAttribute((LPCTSTR)dsn, "SERVER");
    // If this attribute is empty as well, the call still succeeds and returns an empty text.
    if (v.empty()) v = dbms::DataSourceAttribute((LPCTSTR)dsn, "Servername");
    out = v.c_str();
    return ERROR_SUCCESS;
}

LONG RegGetDsnMdbPath(const char* dsn, CString& out)
{
    CString name = dsn ? dsn : "";
    if (name.IsEmpty()) {
        LONG rc = RegGetCurDsn(name);
        if (rc != ERROR_SUCCESS) return rc;
    }
    std::string v = dbms::DataSourceAttribute((LPCTSTR)name, "DBQ");
    if (v.empty()) v = dbms::DataSourceAttribute((LPCTSTR)name, "Database");
    if (v.empty()) return ERROR_FILE_NOT_FOUND;
    out = v.c_str();
    return ERROR_SUCCESS;
}

LONG RegGetMdbPath(CString& out) { return RegGetDsnMdbPath(NULL, out); }

CString MakeRecordCode(int record)
{
    // Unsigned arithmetic keeps the remainder within kDigits even for a negative record number.
    unsigned n = (unsigned)record;
    char code[6];
    // Digits are filled from the right: 12345 leaves 33, 18 and 9, which gives 009IX. Five digits
    // reach 60,466,175; above that the higher digits are dropped.
    for (int i = 4; i >= 0; --i) {
        code[i] = kDigits[n % 36];
        n /= 36;
    }
    code[5] = 0;
    return code;
}

int MakeAlbFileName(CString& path, CString& dataFolder, char* extension, int record)
{
    return MakeFileName(path, dataFolder, extension, record, "albfld%04u\\", "ALB");
}

int MakePicFileName(CString& path, CString& dataFolder, char* extension, int record)
{
    return MakeFileName(path, dataFolder, extension, record, "picfld%04u\\", "PIC");
}

int MakeDraFileName(CString& path, CString& dataFolder, char* extension, int record)
{
    return MakeFileName(path, dataFolder, extension, record, "drafld%04u\\", "DRA");
}

// Puts the first free letter before the extension: PIC0001A.JPG becomes PIC0001Aa.JPG, then b and
// so on. When all 26 are taken, the z name gets a further letter, as in PIC0001Aza.JPG. Each round
// adds one character until the length test stops it, so the caller's buffer needs room for
// MAX_PATH characters.
void AddLetterSuffix(char* path)
{
    size_t len = strlen(path);
    if (len + 2 >= MAX_PATH) return;
    // Split off the extension (after the last dot of the file name part).
    const char* slash = strrchr(path, '\\');
    const char* dot = strrchr(path, '.');
    // A dot in a folder name, as in D:\v1.2\PIC, does not start an extension.
    if (dot && slash && dot < slash) dot = NULL;
    CString stem = dot ? CString(path, (int)(dot - path)) : CString(path);
    CString ext = dot ? CString(dot) : CString();
    for (char c = 'a'; c <= 'z'; ++c) {
        CString candidate = stem + c + ext;
        if (!FileExists(candidate)) {
            strcpy(path, candidate);
            return;
        }
    }
    CString z = stem + 'z' + ext;
    char buf[MAX_PATH + 8];
    strncpy(buf, z, sizeof buf - 1);
    buf[sizeof buf - 1] = 0;
    AddLetterSuffix(buf);
    strcpy(path, buf);
}
