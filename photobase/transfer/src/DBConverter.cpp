// The conversion of an older version's photo database ("CNVTEMPDB" on the
// database server, restored there by the server utility) into the current
// server database: two temporary data sources, the data folder settings of
// the server's profile, and the table by table copy with the changes
// between the versions. The old data folder's files are read where they lie.
#include <afxcmn.h>
#include <afxwin.h>
#include <windows.h>

#include <strings.h>

#include <functional>
#include <string>

#include "AdminLogin.h"
#include "Album.h"
#include "AlbumConvert.h"
#include "Construction.h"
#include "DBSystem.h"
#include "Draft.h"
#include "KeyPath.h"
#include "PathFunc.h"
#include "Picture.h"
#include "Reader.h"
#include "Recset.h"
#include "RegLayout.h"
#include "Transfer.h"
#include "dbms/connect.h"
#include "dbms/dialect.h"
#include "win/pathmap.h"

namespace xfer {

namespace {

// Copies an older photo database into the current one. ConvertDBToDB sets up two temporary data
// sources and some registry settings, then has the converter run its steps, and a local object
// puts the temporary settings back on every return. Each table passes through ForRows, which reads
// the old rows and hands each with an appending recordset to the table's own function. Drawings
// must be converted before photos, because photos look up their drawings by name in a shared map.
// The master tables come last, in one transaction.
const char kAppKey[] = "NxOstrel";
const char kProfile[] = "OstrelDB8";
const char kOldDsn[] = "CNVTEMPDSN";
const char kNewDsn[] = "CNVNEWDSN";
const char kOldDb[] = "CNVTEMPDB";
const char kDriver[] = "PostgreSQL ANSI";

// Column lists for ColumnsOf, each ended by NULL. In the tables that use NullAll, a column left
// out of the copy stays NULL unless a later step sets it.
const char* const kPicLeftOut[] = {"PIC_IMAGE", NULL};
const char* const kConLeftOut[] = {"CON_USER", NULL};
const char* const kDraLeftOut[] = {"DCB_RECNO", "DRA_SORT", NULL};
const char* const kNone[] = {NULL};

// Settings of the profile under HKEY_CURRENT_USER.
const char kDirsKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\OstrelDB8\\Dirs";
const char kKeysKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\OstrelDB8\\Keys";
const char kOdbcKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\ＤＢ\\ODBC";
const char kInfoKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\Odbcinfo";
const char kServerKey[] = "Software\\Zelk Arden Inc.\\NxOstrel\\Server";

// Leaves value unchanged when it fails: the key or value is missing, is not REG_SZ, or does not
// fit into 1023 bytes. The zeroed buffer with one byte held back ends the text even if the
// registry data has no closing zero.
bool ReadValue(HKEY root, const char* path, const char* name, CString& value)
{
    HKEY h = NULL;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    char buf[1024] = {0};
    DWORD size = sizeof buf - 1, type = 0;
    LONG rc = RegQueryValueEx(h, name, NULL, &type, (LPBYTE)buf, &size);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
    value = buf;
    return true;
}

// An existing key is simply opened, so calling this again does no harm to its values.
bool CreateKey(const char* path)
{
    HKEY h = NULL;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

bool WriteValue(const char* path, const char* name, const CString& value)
{
    HKEY h = NULL;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &h, NULL) != ERROR_SUCCESS)
        return false;
    // The size passed for a REG_SZ value includes the closing zero, hence the 1 added.
    LONG rc = RegSetValueEx(h, name, 0, REG_SZ, (const BYTE*)(LPCTSTR)value, value.GetLength() + 1);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}


// The file of an old stored path: the path after its key, inside the old
// data folder; a path without a key as it stands.
bool OldFile(const CString& folder, const CString& stored, CString& path)
{
    CString key = GetPathKeyName(stored);
    if (key.IsEmpty()) {
        path = stored;
        return true;
    }
    // Skips the key and its two percent signs: for "%Pic%A/1.jpg" the mark starts at 0, and 0 + 3
    // + 2 leaves "A/1.jpg", which becomes "A\1.jpg" below the old folder.
    CString rest = stored.Mid(stored.Find(CString("%") + key + "%") + key.GetLength() + 2);
    rest.Replace('/', '\\');
    // The rest stays inside the folder.
    CString check = "\\" + rest + "\\";
    // With a backslash added at both ends, ".." is found as a whole folder name at the start,
    // middle or end, while a name such as "a..b" passes. A leading backslash or a colon would make
    // the path absolute and is refused too.
    if (rest.IsEmpty() || check.Find("\\..\\") >= 0 || rest[0] == '\\' || rest.Find(':') >= 0) return false;
    path = Join(folder, rest);
    return true;
}

}  // namespace

// The older layout's own column names, as the engine is to spell them.
const struct OldNames {
    OldNames() { dbms::RegisterCanonicalName("DRA_NAME"); }
} s_oldNames;

// m_src is only read and m_dst receives the rows. During Convert the inherited m_pDatabase points
// to m_dst, so that what the base class does through it concerns the new database.
class CDBConverter : public CReaderEngine {
public:
    CDBConverter() : m_bCopy(0), m_pProgress(NULL), m_nShare(0), m_nStart(0), m_nEnd(0), m_dPos(0), m_dStep(0)
    {
        m_bDataSet = false;
    }
    // The steps in their order; the name of the table that failed, or empty.
    CString Convert(const CString& source, const CString& destination, int copy, const CString& oldFolder);
    void SetProgress(CProgressCtrl* progress, int range);

private:
    // The table functions return 1 when the table is done, even if single rows were left out, and
    // 0 when the conversion must stop.
    int Plain(const char* table, const char* key, const char* const* leftOut);
    int ConvertMasters(const char* table, const char* key);
    int ConvertDrawings();
    int ConvertPictures();
    int ConvertAlbums();
    int ForRows(const char* table, const char* key, const std::function<int(CRecset&, CRecset&)>& work,
                bool writerOnKey = false);
    void BeginShare(int rows);
    void Advance();
    void NullAll(CRecset& rs);
    int FindOld(const CString& stored, const CString& label, const CString& medium, CString& path);

    CDatabase m_src, m_dst;
    int m_bCopy;
    CString m_strOld;
    CProgressCtrl* m_pProgress;
    int m_nShare, m_nStart, m_nEnd;
    // Position and step are fractions, since a step is often far below one unit of the bar.
    double m_dPos, m_dStep;
};

// Must run before Convert. Each table gets an eighth of the range, although up to nine tables are
// copied, so the check against m_nEnd in Advance keeps the bar within its range.
void CDBConverter::SetProgress(CProgressCtrl* progress, int range)
{
    m_pProgress = progress;
    m_nShare = range / 8;
    m_nStart = progress ? progress->GetPos() : 0;
    m_nEnd = m_nStart + range;
    m_dPos = m_nStart;
    m_dStep = 0;
}

void CDBConverter::BeginShare(int rows)
{
    // With a range of 80 a table's share is 10, and 1000 rows advance by 0.01 each. The lower
    // bound of one row avoids a division by zero.
    m_dStep = (double)m_nShare / (rows > 0 ? rows : 1);
}

void CDBConverter::Advance()
{
    m_dPos += m_dStep;
    if (m_pProgress && m_dPos <= m_nEnd) m_pProgress->SetPos((int)m_dPos);
}

// Gives an appended row a known start: columns the old table lacks are NULL instead of whatever
// Append left there.
void CDBConverter::NullAll(CRecset& rs)
{
    for (short i = 0; i < rs.GetFieldCount(); ++i) rs.SetFieldNull(i);
}

// Finds the file of a drawing or photo. A path with a key is looked for in the old data folder;
// one without is used as stored, after WaitForMedia if its label gives type 2 or 5. Whether the
// file exists is not checked for stored paths, so callers test that themselves where it matters.
int CDBConverter::FindOld(const CString& stored, const CString& label, const CString& medium, CString& path)
{
    if (!GetPathKeyName(stored).IsEmpty()) return OldFile(m_strOld, stored, path) ? 1 : 0;
    path = stored;
    DWORD serial = 0;
    int type = 0;
    // "[1A2B][2]" gives the serial 6699, read as hexadecimal, and type 2. A label of another form
    // leaves the type at 0, and no medium is asked for.
    if (!label.IsEmpty()) sscanf(label, "[%X][%d]", &serial, &type);
    if (type == 2 || type == 5) return WaitForMedia(medium, serial, type, path) ? 1 : 0;
    return 1;
}

// Runs work for each old row in key order. work returns 1 to go on, also for a row it leaves out,
// and 0 to fail the table; before returning 1 it must have finished or cancelled its append.
// Database exceptions pass through to Convert.
int CDBConverter::ForRows(const char* table, const char* key, const std::function<int(CRecset&, CRecset&)>& work,
                          bool)
{
    CString sql;
    sql.Format("SELECT * FROM %s", table);
    CRecset reader(&m_src);
    if (key) reader.m_strSort = key;
    if (!reader.Open(sql)) return 0;
    // An empty old table is a success and leaves the new one unopened.
    if (reader.IsEOF()) return 1;
    BeginShare((int)reader.GetRecordCount());
    // The writer holds no rows: it only appends.
    CRecset writer(&m_dst);
    writer.m_strFilter = "1 = 0";
    if (!writer.Open(sql)) return 0;
    WriteBatch batch(&m_dst);
    for (; !reader.IsEOF(); reader.MoveNext()) {
        Advance();
        if (!work(reader, writer)) return 0;
        batch.Tick();
    }
    // batch was declared after writer and so is destroyed first; the explicit call closes the
    // writer before that happens.
    writer.RClose();
    return 1;
}

// Copies a table whose rows need no change. The column list is built from the old table at the
// first row, when an open recordset is at hand, and reused for the others.
int CDBConverter::Plain(const char* table, const char* key, const char* const* leftOut)
{
    ColumnList list;
    return ForRows(table, key, [&](CRecset& from, CRecset& to) {
        if (list.names.empty()) ColumnsOf(from, leftOut, list);
        if (!to.Append()) return 0;
        NullAll(to);
        from.CopyFieldsByList2(&to, list.Get());
        to.Dispose();
        return 1;
    });
}

int CDBConverter::ConvertMasters(const char* table, const char* key)
{
    ColumnList list;
    return ForRows(table, key, [&](CRecset& from, CRecset& to) {
        // The list comes from the new table here, unlike in Plain, and the row is not set to NULL
        // first.
        if (list.names.empty()) ColumnsOf(to, kNone, list);
        if (!to.Append()) return 0;
        from.CopyFieldsByList2(&to, list.Get());
        to.Dispose();
        return 1;
    });
}

// A drawing whose file is not found, not supported or cannot be stored is left out without failing
// the table. The first three checks come before Append, so nothing has to be undone for them.
int CDBConverter::ConvertDrawings()
{
    ColumnList list;
    return ForRows("DRAFT", "DRA_RECNO", [&](CRecset& from, CRecset& to) {
        if (list.names.empty()) ColumnsOf(from, kDraLeftOut, list);
        CString name, stored, label, medium, path;
        int con = 0, number = 0;
        from.GetField("DRA_NAME", name);
        from.GetField("DRA_SAVEPATH", stored);
        from.GetField("DRA_LABEL", label);
        from.GetField("DRA_MEDIA", medium);
        from.GetField("CON_RECNO", con);
        from.GetField("DRA_RECNO", number);
        if (!FindOld(stored, label, medium, path)) return 1;
        if (Unsupported(path)) return 1;
        if (!FileExists(path)) return 1;
        if (!to.Append()) return 0;
        NullAll(to);
        from.CopyFieldsByList2(&to, list.Get());
        // Drawings are named per construction: the photos of another one
        // never link to them.
        CString key;
        // Drawing "A1" of construction 3 gets the key "A1(3)". ConvertPictures builds its lookup
        // key in the same form, so both formats must change together.
        key.Format("%s(%d)", (LPCTSTR)name, con);
        // Follows the copy of the old columns, so that nothing it sets in the row is overwritten
        // by an old value.
        RenewDrawing(to, CString(), &name, path, key);
        if (!StoreDrawing(to, path, number)) {
            // Gives up the appended row; otherwise the next row's Append would meet an unfinished
            // one.
            to.CancelUpdate();
            return 1;
        }
        to.Dispose();
        return 1;
    });
}

// The copy setting decides what a missing file means: with it the photo is left out, without it
// the row is kept and only the thumbnail is not made. The links are made after the photo's row is
// finished.
int CDBConverter::ConvertPictures()
{
    ColumnList list;
    return ForRows("PICTURE", "PIC_RECNO", [&](CRecset& from, CRecset& to) {
        if (list.names.empty()) ColumnsOf(from, kPicLeftOut, list);
        CString guid, stored, label, medium, path;
        int number = 0, con = 0;
        from.GetField("写真GUID", guid);
        from.GetField("PIC_SAVEPATH", stored);
        from.GetField("PIC_LABEL", label);
        from.GetField("PIC_MEDIA", medium);
        from.GetField("PIC_RECNO", number);
        from.GetField("CON_RECNO", con);
        bool found = FindOld(stored, label, medium, path) == 1;
        if (m_bCopy && (!found || Unsupported(path))) {
            return 1;
        }
        if (!to.Append()) return 0;
        NullAll(to);
        // Runs before the column copy, so a column that both of them set ends with the old row's
        // value. PIC_IMAGE is not in the copy list.
        if (CDBSystem::m_CreateThumb && found) CreateThumbnail(&to, path);
        from.CopyFieldsByList2(&to, list.Get());
        // With the copy the photo's file goes into the data folder under the
        // old number; a photo whose file cannot be copied is left out.
        CString source = path;
        if (m_bCopy && !StorePhoto(to, source, number)) {
            to.CancelUpdate();
            return 1;
        }
        to.Dispose();
        // Drawings named in the photo's own columns become links.
        static const char* const kRefs[3] = {"参考図１", "参考図２", "参考図３"};
        // Counts the links made, not the columns looked at: with drawings named in the first and
        // third column and the second empty, the links get 1 and 2.
        int sort = 0;
        CString first;
        for (int i = 0; i < 3; ++i) {
            CString ref, key, drawing;
            if (from.GetFieldIndex(kRefs[i]) < 0 || !from.GetField(kRefs[i], ref)) break;
            key.Format("%s(%d)", (LPCTSTR)ref, con);
            // A name without a converted drawing in this construction is passed over, and the
            // photo stays without that link.
            if (!ref.IsEmpty() && m_mapDrawName.Lookup(key, drawing)) {
                if (!AddLink(con, ++sort, guid, drawing)) break;
                if (i == 0) first = drawing;
            }
            // The additional information goes to the drawing of the first column only, which is
            // why it is handled in this round, right after that link.
            if (i == 0) {
                CString info;
                if (from.GetFieldIndex("付加情報予備") < 0 || !from.GetField("付加情報予備", info)) break;
                if (!info.IsEmpty() && (first.IsEmpty() || !SetDrawingAddInfo(con, first, info))) break;
            }
        }
        return 1;
    });
}

// An album's row is always copied, but its file only when the stored path has a key and the file
// is found in the old folder. Otherwise the row keeps its old file name.
int CDBConverter::ConvertAlbums()
{
    ColumnList list;
    return ForRows("ALBUM", "ALB_RECNO", [&](CRecset& from, CRecset& to) {
        if (list.names.empty()) ColumnsOf(from, kNone, list);
        if (!to.Append()) return 0;
        NullAll(to);
        CString stored, path, newStored;
        int number = 0;
        from.GetField("ALB_FILENAME", stored);
        from.GetField("ALB_RECNO", number);
        // The order of the tests matters: OldFile fills path for the two after it, and CopyAlbFile
        // sets newStored only once a file to copy is known.
        if (!GetPathKeyName(stored).IsEmpty() && OldFile(m_strOld, stored, path) && FileExists(path) &&
            CAlbum::CopyAlbFile(newStored, path, number)) {
            CString target = newStored;
            // The stored name is expanded in a second variable, because the row must keep the form
            // CopyAlbFile returned.
            ExpandKeyPath(target, NULL);
            CAlbumConvert convert;
            convert.InitConvert();
            // Source and target are the same file: the copy is converted in place, and the old
            // folder's album stays as it was.
            convert.ConvertAlbum(target, target, CConstruction::GetEnterKbnNum(), NULL);
        }
        from.CopyFieldsByList2(&to, list.Get());
        // Must follow the column copy, which has just put the old file name into the row.
        if (!newStored.IsEmpty()) to.SetField("ALB_FILENAME", newStored);
        to.Dispose();
        return 1;
    });
}

// Returns an empty string on success, else the table or database that failed, for the caller's
// message. The first failure ends the run, and the masters are touched only when all six tables
// before them succeeded.
CString CDBConverter::Convert(const CString& source, const CString& destination, int copy, const CString& oldFolder)
{
    m_bCopy = copy;
    m_strOld = oldFolder;
    // Drawing keys of an earlier run must not match photos of this one.
    m_mapDrawName.RemoveAll();
    // Without the ODBC dialog a missing login or server makes the open fail at once instead of
    // asking the user.
    if (!m_src.OpenEx("DSN=" + source, CDatabase::noOdbcDialog)) return "CNVTEMPDB";
    if (!m_dst.OpenEx("DSN=" + destination, CDatabase::noOdbcDialog)) {
        m_src.Close();
        return "CNVNEWDB";
    }
    m_pDatabase = &m_dst;
    CString failed;
    try {
        struct Step {
            const char* table;
            std::function<int()> run;
        } steps[] = {
            {"ENTERPRISE", [&] { return Plain("ENTERPRISE", "ENT_RECNO", kNone); }},
            {"CONSTRUCTION", [&] { return Plain("CONSTRUCTION", "CON_RECNO", kConLeftOut); }},
            {"CABINET", [&] { return Plain("CABINET", "CAB_RECNO", kNone); }},
            {"DRAFT", [&] { return ConvertDrawings(); }},
            {"PICTURE", [&] { return ConvertPictures(); }},
            {"ALBUM", [&] { return ConvertAlbums(); }},
        };
        for (const Step& s : steps) {
            int ok = 0;
            try {
                ok = s.run();
            } catch (CDBException* e) {
                // An MFC exception caught by pointer must be deleted by its catcher. ok is still
                // 0, so the table counts as failed.
                e->Delete();
            }
            if (!ok) {
                failed = s.table;
                break;
            }
        }
        if (failed.IsEmpty()) {
            // The masters are replaced as a whole or not at all.
            long held = QueryLong(&m_dst, "SELECT COUNT(*) FROM ENTMASTER", 0) +
                        QueryLong(&m_dst, "SELECT COUNT(*) FROM MASTER", 0) +
                        QueryLong(&m_dst, "SELECT COUNT(*) FROM REGTABLE", 0);
            long old = QueryLong(&m_src, "SELECT COUNT(*) FROM ENTMASTER", 0);
            // With no rows in the old ENTMASTER the new database keeps the masters it has; nothing
            // is deleted.
            if (old > 0) {
                // Begins before the deletes, so that a failed copy brings the deleted masters back
                // with the rollback.
                m_dst.BeginTrans();
                bool ok = true;
                if (held > 0) {
                    for (const char* t : {"ENTMASTER", "MASTER", "REGTABLE"}) m_dst.ExecuteSQL(CString("DELETE FROM ") + t);
                }
                const char* masters[][2] = {{"ENTMASTER", "EMS_RECNO"}, {"MASTER", "MST_RECNO"}, {"REGTABLE", NULL}};
                for (auto& m : masters) {
                    if (!ok) break;
                    try {
                        ok = ConvertMasters(m[0], m[1]) == 1;
                    } catch (CDBException* e) {
                        e->Delete();
                        ok = false;
                    }
                    if (!ok) failed = m[0];
                }
                if (ok)
                    m_dst.CommitTrans();
                else
                    m_dst.Rollback();
            }
        }
    } catch (CDBException* e) {
        e->Delete();
        // Reached by errors outside a table's own copy, such as a failed delete or commit, where
        // no table name is known. The mark keeps the result from looking like success.
        if (failed.IsEmpty()) failed = "?";
        try {
            // The rollback can throw as well, and the closing steps below must still run.
            m_dst.Rollback();
        } catch (CDBException* e2) {
            e2->Delete();
        }
    }
    // Cleared before the databases close, so the base class keeps no pointer to a closed
    // connection.
    m_pDatabase = NULL;
    m_src.Close();
    m_dst.Close();
    return failed;
}

}  // namespace xfer

// ------------------------------------------------------------ entry

namespace {

// Undoes the temporary settings on every way out of the conversion.
struct ConversionSettings {
    // Each flag is set only once its setting has been made, so an early return undoes exactly what
    // was done up to then.
    bool madeOld = false, madeNew = false, picSet = false;
    CString previousPic;
    // Runs after Convert has closed both databases, so the data sources are no longer in use when
    // they are removed. Errors are only reported, since the return value is already settled.
    ~ConversionSettings()
    {
        if (picSet && !xfer::WriteValue(xfer::kDirsKey, "Pic", previousPic))
            AfxMessageBox("レジストリ PicWriteエラーです。", MB_OK);
        if (madeOld && !dbms::RemoveDataSource(xfer::kOldDsn)) AfxMessageBox("レジストリ DelKeyエラーです。", MB_OK);
        if (madeNew && !dbms::RemoveDataSource(xfer::kNewDsn)) AfxMessageBox("レジストリ DelKeyエラーです。", MB_OK);
    }
};

}  // namespace

// The driver and server are checked first, while nothing has been changed. From the declaration of
// undo onwards a plain return is enough to clean up. The settings written under the Keys and ODBC
// paths are not part of that and remain.
int ConvertDBToDB(const char* oldFolder, int copy, CProgressCtrl* progress, int range)
{
    using namespace xfer;
    CDBConverter converter;
    converter.SetProgress(progress, range);
    if (!dbms::DriverInstalled(kDriver)) {
        AfxMessageBox("SQLドライバー情報を取得できませんでした。", MB_OK);
        return 0;
    }
    // The server of the profile's data source (else the current one) holds
    // both databases; neither data source holds a login.
    CString current = kProfile;
    if (dbms::DataSourceAttribute((LPCTSTR)current, "Servername").empty()) RegGetCurDsn(current);
    std::string server = dbms::DataSourceAttribute((LPCTSTR)current, "Servername");
    std::string port = dbms::DataSourceAttribute((LPCTSTR)current, "Port");
    std::string database = dbms::DataSourceAttribute((LPCTSTR)current, "Database");
    std::string settings = dbms::DataSourceAttribute((LPCTSTR)current, "ConnSettings");
    if (server.empty() || database.empty()) {
        // The local database has no server: the conversion is the network
        // edition's.
        AfxMessageBox("SQLドライバー情報を取得できませんでした。", MB_OK);
        return 0;
    }
    ConversionSettings undo;
    // Both data sources share server, port and connection settings and differ only in the
    // database. Port and settings are left out when the profile has none.
    auto attributes = [&](const std::string& db) {
        std::vector<std::string> a = {"Servername=" + server, "Database=" + db};
        if (!port.empty()) a.push_back("Port=" + port);
        if (!settings.empty()) a.push_back("ConnSettings=" + settings);
        return a;
    };
    // The results go straight into undo: if the second data source cannot be added, the first is
    // still removed.
    if (!(undo.madeOld = dbms::AddDataSource(kOldDsn, kDriver, attributes(kOldDb))) ||
        !(undo.madeNew = dbms::AddDataSource(kNewDsn, kDriver, attributes(database)))) {
        AfxMessageBox("レジストリ DsnNameWriteエラーです。", MB_OK);
        return 0;
    }
    CString picture;
    // The server's photo folder, which stands in for the user's own "Pic" folder while the
    // conversion runs.
    if (!ReadValue(HKEY_LOCAL_MACHINE, kServerKey, "picpath", picture)) {
        AfxMessageBox("レジストリ PicpathReadエラーです。", MB_OK);
        return 0;
    }
    if (!CreateKey(kInfoKey)) {
        AfxMessageBox("レジストリ CreatePathエラーです。", MB_OK);
        return 0;
    }
    // Must be read before the write below replaces it.
    ReadValue(HKEY_CURRENT_USER, kDirsKey, "Pic", undo.previousPic);
    if (!WriteValue(kDirsKey, "Pic", picture)) {
        AfxMessageBox("レジストリ PicWriteエラーです。", MB_OK);
        return 0;
    }
    // Set after the write succeeded; a failed write leaves nothing to restore.
    undo.picSet = true;
    if (!WriteValue(kKeysKey, "Picture", "Pic") || !WriteValue(kOdbcKey, "DSN", kProfile)) {
        AfxMessageBox("レジストリ PictureWriteエラーです。", MB_OK);
        return 0;
    }
    CString login, password;
    GetAdminLogin(login, password);
    // The login is only part of the connection text, never of the data sources. Convert puts
    // "DSN=" in front, which gives "DSN=CNVTEMPDSN;" followed by the user and password entries.
    CString credentials = (";" + dbms::ConnectText({{"UID", (LPCTSTR)login}, {"PWD", (LPCTSTR)password}})).c_str();
    CString failed = converter.Convert(CString(kOldDsn) + credentials, CString(kNewDsn) + credentials, copy,
                                       oldFolder ? oldFolder : "");
    if (!failed.IsEmpty()) {
        CString text;
        text.Format("旧データベースの変換に失敗しました。（%s）", (LPCTSTR)failed);
        AfxMessageBox(text, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}
