/*
 * Splits file paths, writes and reads volume labels, and wraps file, query and record calls so
 * that their failures end here as FALSE or are dropped. A label made from a serial and a drive
 * type is later parsed back to decide whether a file must be looked for on a removable medium.
 */
#include "RecFiles.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <win/displayname.h>

#include "DBRecord.h"
#include "FileFuncs.h"
#include "Recset.h"
#include "StrExt.h"

namespace rec {

CString BaseName(const char* path)
{
    char name[MAX_PATH * 2] = "";
    CStrExt::fnsplit(path ? path : "", NULL, NULL, name, NULL);
    return name;
}

CString ExtName(const char* path)
{
    char ext[MAX_PATH] = "";
    CStrExt::fnsplit(path ? path : "", NULL, NULL, NULL, ext);
    return ext;
}

CString FileName(const char* path) { return BaseName(path) + ExtName(path); }

CString ShownName(const char* path)
{
    // A name without its folder cannot be looked up: it is the name itself.
    if (!path || (!strchr(path, '\\') && !strchr(path, '/'))) return FileName(path);
    return win::DisplayNameOf(path).c_str();
}

CString FolderOf(const char* path)
{
    char drive[8] = "", dir[MAX_PATH * 2] = "";
    CStrExt::fnsplit(path ? path : "", drive, dir, NULL, NULL);
    return CString(drive) + dir;
}

CString MakeLabel(DWORD serial, UINT driveType)
{
    CString s;
    s.Format("[%X][%d]", (unsigned)serial, (int)driveType);
    return s;
}

// "[1A2B][5]" gives serial 0x1A2B and type 5. The outputs are set only when both numbers parse, so
// a bad label leaves them unchanged.
BOOL ParseLabel(const char* label, DWORD& serial, int& driveType)
{
    unsigned s = 0;
    int t = 0;
    if (!label || sscanf(label, "[%X][%d]", &s, &t) != 2) return FALSE;
    serial = s;
    driveType = t;
    return TRUE;
}

BOOL FileReadable(const char* path)
{
    if (!path || !*path) return FALSE;
    // Without write sharing, a file that another program has open for writing would count as
    // unreadable.
    HANDLE h = CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(h);
    return TRUE;
}

BOOL RemoveFile(const char* path)
{
    if (!path || !*path) return FALSE;
    if (DeleteFile(path)) return TRUE;
    // A failed delete still succeeds when the path has no attributes, as for a file that was
    // already gone.
    return GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES;
}

// Appends to out without clearing it; values read before a failing fetch stay there although the
// answer is FALSE.
BOOL QueryColumn(CDatabase* db, const CString& sql, const dbms::Params& params, CStringArray& out)
{
    if (!db || !db->IsOpen()) return FALSE;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql), params);
        while (st.Fetch()) out.Add(st.Text(1).c_str());
        return TRUE;
    } catch (const dbms::Error&) {
        return FALSE;
    }
}

void SafeExit(CDBRecord* record)
{
    try {
        record->Exit();
    } catch (CDBException* e) {
        e->Delete();
    }
}

void SafeRClose(CRecset& rs)
{
    try {
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
}

void CloseRow(CDBRecord* record)
{
    CRecset* rs = record->m_pRecset;
    record->m_pRecset = NULL;
    if (!rs) return;
    SafeRClose(*rs);
    delete rs;
}

BOOL FindOnMedium(CString& path, const CString& label, CString media)
{
    DWORD serial = 0;
    int type = 0;
    // Only types 2 (removable) and 5 (CD-ROM) need a medium; other types and unreadable labels
    // answer TRUE with path untouched.
    if (!ParseLabel(label, serial, type) || (type != 2 && type != 5)) return TRUE;
    return FindFileOnMedia(media, serial, type, path, 1) != 0;
}

}  // namespace rec
