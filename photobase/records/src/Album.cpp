// The album record.
#include "Album.h"

#include <windows.h>

#include <string.h>

#include "DBSystem.h"
#include "FileFuncs.h"
#include "PathFunc.h"
#include "PicPart.h"
#include "RecUtil.h"
#include "Recset.h"
#include "RegLayout.h"

// Opens an album row for editing, marks it with the session that holds it and copies its file into
// the picture folder. The constructor reads only the column list and the name; Init opens the
// recordset and counts its users. The lock methods bypass that recordset and work on the row by
// its number, so they need no Init.
CAlbum::CAlbum(long id, CDatabase* db) : m_nAlbID(id)
{
    m_pDatabase = db;
    if (!db) return;
    // One statement gives the column list and, for an album, its name.
    CRecset rs(db);
    CString filter;
    filter.Format("ALB_RECNO = %ld", id);
    if (!ReadFieldInfo(rs, "ALBUM", filter)) return;
    if (id != 0 && !rs.IsEOF()) rs.GetField("ALB_NAME", m_strName);
}

CAlbum::~CAlbum()
{
    // Nested opens are folded into one, so a single Exit closes the record; no exception may leave
    // a destructor.
    if (m_nOpen != 0) {
        m_nOpen = 1;
        try {
            Exit();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CAlbum::Init()
{
    if (m_nOpen == 0) {
        if (!m_pDatabase) return;
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("ALB_RECNO = %ld", m_nAlbID);
        try {
            if (!rs->Open("SELECT * FROM ALBUM")) {
                delete rs;
                return;
            }
            // Opening an album for editing resets all fifteen change flags:
            // the whole row counts as changed since the last backup.
            if (!rs->IsEOF()) {
                CString flags = "000000000000000";
                rs->SetField("SYS_FLAG", flags);
                rs->ReOpen();
            }
        } catch (CDBException* e) {
            e->Delete();
            delete rs;
            return;
        }
        // The recordset becomes the member only after a successful open. On failure the open count
        // stays as it was, so a later Init tries again.
        m_pRecset = rs;
    }
    ++m_nOpen;
}

int CAlbum::IsLock(int)
{
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    return rec::LockHolderState(m_pDatabase, holder);
}

int CAlbum::SetLock() { return rec::TakeRowLock(m_pDatabase, "ALBUM", "ALB_RECNO", m_nAlbID, false); }

int CAlbum::ClearLock()
{
    CString none;
    // The mark is removed only in lock state 1; a mark in another state stays, and the answer is 1
    // either way.
    if (IsLock() == 1) SetFieldData("DB_CONNECT", none);
    return 1;
}

short CAlbum::GetFieldData(const char* column, CString& value)
{
    return rec::GetColumn(m_pDatabase, "ALBUM", "ALB_RECNO", m_nAlbID, column, value);
}

short CAlbum::SetFieldData(const char* column, CString& value)
{
    return rec::SetColumn(m_pDatabase, "ALBUM", "ALB_RECNO", m_nAlbID, column, value);
}

int CAlbum::CopyAlbFile(CString& target, const char* source, long number)
{
    CString name = splitename(source);
    CString ext = GetFileExt(name);
    char extension[MAX_PATH] = {0};
    strncpy(extension, ext, sizeof extension - 1);
    CString path, folder;
    if (!MakeAlbFileName(path, folder, extension, (int)number)) return 0;
    int result;
    if (CDBSystem::m_copyMode == 2) {
        char out[MAX_PATH + 8] = {0};
        strncpy(out, path, MAX_PATH - 1);
        CImageDll image;
        result = image.FileConv(source, out, CDBSystem::m_jpegQuality, 1);
        // The converter gets a writable buffer, and the path is read back from it in case the name
        // was changed there.
        path = out;
    } else {
        result = CopyFileChkSpace(source, path, FALSE);
    }
    target = path;
    if (!result) return result;
    SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    CString key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return 0;
    CString placeholder;
    placeholder.Format("%%%s%%", (LPCTSTR)key);
    // The folder part is replaced by the key between percent signs, so a key Picture gives
    // %Picture% and the stored path does not depend on where the folder lies.
    target.Replace(folder, placeholder);
    return result;
}
