// The album cursor: album rows of a construction, created with their file
// name in the data folder, opened under this client's edit lock (several
// at once, each with an open count), read and written, and deleted.
#include "ApiCursors.h"

#include <afxdb.h>

#include "../../records/src/RecUtil.h"
#include "Album.h"
#include "ApiInternal.h"
#include "KeyPath.h"
#include "RegLayout.h"
#include "Recset.h"

namespace {

// The album that the calls without a number work on: OpenAlb sets it, and it is NULL again once
// that album's last open is closed or after DeleteAlb, so the callers test it for NULL.
CAlbum* Cur() { return api::App()->m_pCurAlb; }
CDatabase* ApiDb() { return api::App()->m_pApiDb; }

// Position of the album's entry among the open ones, or -1. A position holds only until the next
// RemoveAt, so it is looked up anew in each call.
int FindOpen(long album)
{
    CArray<OPENALBUM, OPENALBUM&>& open = api::App()->m_aryOpenAlb;
    for (int i = 0; i < open.GetSize(); ++i)
        if (open[i].nAlbNo == album) return i;
    return -1;
}

// Another live client holds the album: its row is not changed from here.
bool HeldElsewhere(CAlbum* album) { return album && album->IsLock(1) == 2; }

// The photo data folder and its key, for writing paths as key paths.
bool PhotoFolder(CString& key, CString& folder)
{
    // Both strings are passed in and overwritten: the role "Picture" comes back as the key, then a
    // copy of the key comes back as its folder.
    key = "Picture";
    if (RegGetKeys(key) != ERROR_SUCCESS || key.IsEmpty()) return false;
    folder = key;
    if (RegGetDir(folder) != ERROR_SUCCESS || folder.IsEmpty()) return false;
    // The closing backslash makes a later replacement end at a folder boundary, so that "C:\Data\"
    // does not match inside "C:\Data2\".
    if (folder.Right(1) != "\\") folder += "\\";
    return true;
}

// With key "Pic" and folder "C:\Data\", "C:\Data\a.HLX" becomes "%Pic%a.HLX". The match is
// case-sensitive, text without the folder passes unchanged, and NULL gives an empty string.
CString WithKey(const char* text, const CString& key, const CString& folder)
{
    CString v = text ? text : "";
    CString placeholder;
    placeholder.Format("%%%s%%", (LPCTSTR)key);
    v.Replace(folder, placeholder);
    return v;
}

// An index of 0 or more selects the column by position, otherwise the name counts. Key paths are
// expanded before the copy, so the caller's buffer must hold the longer, expanded text; if it does
// not fit, the answer is 0 although the field was read.
int ReadText(CAlbum* album, const CString& column, int index, char* out, int size)
{
    if (!album || !album->m_pRecset) return 0;
    CString value;
    int r = index >= 0 ? album->m_pRecset->GetField((short)index, value) : album->m_pRecset->GetField(column, value);
    if (r > 0) ExpandKeyPath(value, NULL);
    if (r && !api::CopyOut(out, size, value)) return 0;
    return r;
}

// Asks the database directly instead of the open recordset. The column name goes into the SQL text
// as it stands, so callers must pass fixed names. A NULL column yields no row, which keeps it
// apart from a stored 0.
int ReadStored(const char* column)
{
    CAlbum* album = Cur();
    if (!album) return -1;
    CString sql;
    sql.Format("SELECT %s FROM ALBUM WHERE ALB_RECNO = ? AND %s IS NOT NULL", column, column);
    return (int)rec::QueryNumber(ApiDb(), sql, {album->ID()}, -1);
}

int WriteInt(const char* column, int value)
{
    CAlbum* album = Cur();
    if (!album || HeldElsewhere(album)) return 0;
    return album->SetField(column, value);
}

}  // namespace

// Empty group and user also take part in the duplicate test: the same name under another group
// does not block the new album.
long CreateAlb(char* path, int size, const char* name, long construction)
{
    return CreateAlb(path, size, name, construction, "", "");
}

// Returns the new album number, -2 for a duplicate, -1 without a database or on a database error,
// and 0 when the photo folder is unknown or the file name cannot be made or does not fit. The file
// name is built from the row's number, so the row has to be appended first and erased if the name
// fails. A NULL path skips the copy to the caller.
long CreateAlb(char* path, int size, const char* name, long construction, const char* group, const char* user)
{
    CDatabase* db = ApiDb();
    if (!db) return -1;
    CString albName = name ? name : "", albGroup = group ? group : "", albUser = user ? user : "";
    CString key, folder;
    CRecset rs(db);
    rs.SetLockingMode(1);
    rs.m_strSort = "ALB_RECNO";
    try {
        // All albums in number order, so that the appended row comes last.
        if (!rs.Open("SELECT * FROM ALBUM")) return -1;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            CString n, g, u;
            int c = 0;
            rs.GetField("CON_RECNO", c);
            rs.GetField("ALB_NAME", n);
            rs.GetField("ALB_GROUP", g);
            rs.GetField("ALB_USER", u);
            // Only a match in all four values is a duplicate, so another construction may have an
            // album of the same name.
            if (c == construction && n == albName && g == albGroup && u == albUser) {
                rs.RClose();
                return -2;
            }
        }
        // The file name needs the photo folder: nothing is added without it.
        if (!PhotoFolder(key, folder)) {
            rs.RClose();
            return 0;
        }
        if (!rs.CanAppend()) return -1;
        long number = rs.AppendAutoNum("ALBUM", "ALB_RECNO");
        if (number < 0) return -1;
        int con = (int)construction;
        rs.SetField("CON_RECNO", con);
        rs.SetField("ALB_NAME", albName);
        rs.SetField("ALB_GROUP", albGroup);
        rs.SetField("ALB_USER", albUser);
        CString file, dataFolder;
        char ext[] = ".HLX";
        if (!MakeAlbFileName(file, dataFolder, ext, (int)number) || (path && !api::CopyOut(path, size, file))) {
            // The half-made row goes again.
            rs.Erase();
            rs.RClose();
            return 0;
        }
        // The caller has already received the plain path; the row gets the key form, which each
        // workstation resolves to its own folder.
        CString stored = WithKey(file, key, folder);
        rs.SetField("ALB_FILENAME", stored);
        rs.RClose();
        return number;
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
}

// Refills the shared number list that RecordNoAlb reads, so it must run before that function, and
// a call for another construction replaces the list. After a database error in the loop, the
// numbers read so far remain and are counted.
long CountAlb(long construction)
{
    CDWordArray& numbers = api::App()->m_aryAlbNo;
    numbers.RemoveAll();
    CDatabase* db = ApiDb();
    if (!db) return 0;
    CRecset rs(db);
    rs.m_strFilter.Format("%s = %ld", "CON_RECNO", construction);
    rs.m_strSort = "ALB_RECNO";
    try {
        if (!rs.Open("SELECT * FROM ALBUM")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int no = 0;
            rs.GetField("ALB_RECNO", no);
            numbers.Add((DWORD)no);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
    return (long)numbers.GetSize();
}

// The index is zero-based into the list of the last CountAlb; outside it the answer is 0.
long RecordNoAlb(int index)
{
    CDWordArray& numbers = api::App()->m_aryAlbNo;
    return index >= 0 && index < numbers.GetSize() ? (long)numbers[index] : 0;
}

// Returns 1 when the album is open for writing, -1 when the lock is not ours and 0 without a
// database. Even with -1 the album becomes current and is counted, so every result but 0 needs its
// own CloseAlb.
int OpenAlb(long number)
{
    CPhotobaseApp* app = api::App();
    int i = FindOpen(number);
    if (i >= 0) {
        OPENALBUM& entry = app->m_aryOpenAlb[i];
        app->m_pCurAlb = entry.pAlbum;
        if (entry.pAlbum->m_pRecset) entry.pAlbum->m_pRecset->ReOpen();
        ++entry.nRef;
        // The lock is checked afresh for the answer, but nLock keeps the result of the first open,
        // which CloseAlb relies on.
        return entry.pAlbum->IsLock(1) == 2 ? -1 : 1;
    }
    CDatabase* db = ApiDb();
    if (!db) return 0;
    CAlbum* album = new CAlbum(number, db);
    app->m_pCurAlb = album;
    int lock = album->SetLock() ? 1 : -1;
    // Runs whether or not the lock was obtained, since an album held by another client may still
    // be read.
    album->Init();
    OPENALBUM entry = {number, 1, lock, album};
    app->m_aryOpenAlb.Add(entry);
    return lock;
}

int FieldCountAlb()
{
    CAlbum* album = Cur();
    return album ? album->FieldCount() : 0;
}

int FieldNameAlb(int index, char* out, int size)
{
    CAlbum* album = Cur();
    if (!album || index < 0 || index >= album->FieldCount()) return 0;
    CString name = album->FieldName(index);
    if (name.IsEmpty()) return 0;
    return api::CopyOut(out, size, name);
}

short FieldTypeAlb(int index)
{
    CAlbum* album = Cur();
    if (!album || !album->m_pRecset || index < 0 || index >= album->m_pRecset->GetFieldCount()) return 0;
    return album->m_pRecset->GetFieldType((short)index);
}

short FieldTypeAlb(const char* column)
{
    CAlbum* album = Cur();
    if (!album || !album->m_pRecset || !column) return 0;
    return album->m_pRecset->GetFieldType(column);
}

int GetValueAlb(const char* column, int& value)
{
    CAlbum* album = Cur();
    return album && column ? album->GetField(column, value) : 0;
}

int GetValueAlb(const char* column, char* out, int size) { return column ? ReadText(Cur(), column, -1, out, size) : 0; }

int GetValueAlb(int index, int& value)
{
    CAlbum* album = Cur();
    if (!album || !album->m_pRecset || index < 0) return 0;
    return album->m_pRecset->GetField((short)index, value);
}

int GetValueAlb(int index, char* out, int size) { return index >= 0 ? ReadText(Cur(), CString(), index, out, size) : 0; }

// Refused with 0 while another live client holds the album; the reading functions make no such
// check.
int SetValueAlb(const char* column, int& value)
{
    CAlbum* album = Cur();
    if (!album || !column || HeldElsewhere(album)) return 0;
    return album->SetField(column, value);
}

namespace {

// Every text passes through the key replacement, so without a registered photo folder nothing is
// written, not even a plain name.
int WriteText(const CString& column, int index, const char* text)
{
    CAlbum* album = Cur();
    if (!album || HeldElsewhere(album)) return 0;
    CString key, folder;
    if (!PhotoFolder(key, folder)) return 0;
    CString v = WithKey(text, key, folder);
    if (index >= 0) return album->m_pRecset ? album->m_pRecset->SetField((short)index, v) : 0;
    return album->SetField(column, v);
}

}  // namespace

int SetValueAlb(const char* column, const char* text) { return column ? WriteText(column, -1, text) : 0; }

int SetValueAlb(int index, int& value)
{
    CAlbum* album = Cur();
    if (!album || !album->m_pRecset || index < 0 || HeldElsewhere(album)) return 0;
    return album->m_pRecset->SetField((short)index, value);
}

int SetValueAlb(int index, const char* text) { return index >= 0 ? WriteText(CString(), index, text) : 0; }

// Does nothing without a current album. While further opens are counted, the album stays current.
void CloseAlb()
{
    if (CAlbum* album = Cur()) CloseAlb(album->ID());
}

void CloseAlb(long number)
{
    CPhotobaseApp* app = api::App();
    int i = FindOpen(number);
    if (i < 0) return;
    OPENALBUM entry = app->m_aryOpenAlb[i];
    // An album opened twice goes from 2 to 1 here and stays open; the second close reaches 0 and
    // releases it.
    if (--app->m_aryOpenAlb[i].nRef > 0) return;
    CAlbum* album = entry.pAlbum;
    try {
        album->Exit();
        // Only a lock this client obtained is cleared; an entry with -1 must leave the other
        // client's lock alone.
        if (entry.nLock == 1) album->ClearLock();
    } catch (CDBException* e) {
        e->Delete();
    }
    delete album;
    app->m_aryOpenAlb.RemoveAt(i);
    // Closing an album by number leaves a different current album in place.
    if (app->m_pCurAlb == album) app->m_pCurAlb = NULL;
}

// These three answer -1 without a current album, whereas the setters below answer 0 when nothing
// was written.
int GetPageCountAlb() { return ReadStored("ALB_PAGECOUNT"); }
int GetDirectionAlb() { return ReadStored("ALB_DIRECTION"); }
int GetUpdateAlb() { return ReadStored("ALB_UPDATE"); }
int SetPageCountAlb(int value) { return WriteInt("ALB_PAGECOUNT", value); }
int SetDirectionAlb(int value) { return WriteInt("ALB_DIRECTION", value); }
int SetUpdateAlb(int value) { return WriteInt("ALB_UPDATE", value); }

// Works on a CAlbum of its own, so the album need not be open. Afterwards no album is current,
// whatever the result, and the caller must call OpenAlb again before using the cursor.
int DeleteAlb(long number)
{
    CPhotobaseApp* app = api::App();
    CDatabase* db = ApiDb();
    if (!db) return 0;
    CAlbum* album = new CAlbum(number, db);
    app->m_pCurAlb = album;
    int r = 0;
    // An album another live client has open stays.
    if (!HeldElsewhere(album)) {
        album->Init();
        try {
            if (album->m_pRecset) r = album->m_pRecset->Erase();
        } catch (CDBException* e) {
            e->Delete();
            r = 0;
        }
        album->Exit();
    }
    delete album;
    app->m_pCurAlb = NULL;
    // An entry of the album cursor for a deleted album has no row left.
    int i = FindOpen(number);
    // The entry goes whatever its open count, so a later CloseAlb for this number finds nothing
    // and returns. If the row was not erased, the entry stays and still needs its closes.
    if (r && i >= 0) {
        delete app->m_aryOpenAlb[i].pAlbum;
        app->m_aryOpenAlb.RemoveAt(i);
    }
    return r;
}
