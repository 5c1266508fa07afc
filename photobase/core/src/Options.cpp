// Options of the database system object and its remaining small members:
// the unsorted construction, document lock files and small queries.
#include "DBSystem.h"

#include <windows.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <win/lockfile.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <thread>

#include "Recset.h"
#include "RegLayout.h"
#include "dbms/odbc.h"

// Defaults until a Set function below replaces them. They are static, so one call changes the
// behaviour of each CDBSystem object in the process. The setters store what they are given, with
// no range check.
int CDBSystem::m_copyMode = 1;
int CDBSystem::m_jpegQuality = 0;
int CDBSystem::m_progJpeg = 0;
int CDBSystem::m_ExifDate = 0;
int CDBSystem::m_NoEditKosyu = 1;
int CDBSystem::m_RicohDCMemo = 1;
int CDBSystem::m_ExifTime = 0;
int CDBSystem::m_KouCheck = 0;
int CDBSystem::m_DCMemoEnable = 0;
int CDBSystem::m_bDCDivAll = 0;
int CDBSystem::m_AutoTitle = 2;
int CDBSystem::m_TitleSep = 1;
int CDBSystem::m_TitleUpd = 3;
int CDBSystem::m_pcdBase = 0;
int CDBSystem::m_EditCab = 0;
int CDBSystem::m_CopyMove = 0;
int CDBSystem::m_CreateThumb = 1;
int CDBSystem::m_other_access_cab = 0;
// Function pointers that the program fills in. Each use in this file tests for NULL first, so the
// library also runs without them.
CConstruction* (*CDBSystem::s_pfnNewNoFilling)(CDatabase*, const CString&, BOOL) = NULL;
void (*CDBSystem::s_pfnDeleteConstruction)(CConstruction*) = NULL;
void (*CDBSystem::s_pfnLinkLost)() = NULL;
// A plain statement or a fetch that meets a lost link calls the program's
// hook as a failing recordset open does (the recordset calls it itself):
// on the thread that loaded the library, the one of the program's windows,
// as the hook tells the user in a window.
static const std::thread::id s_windowThread = std::this_thread::get_id();
// Statics of one file are initialised in the order they are written, so s_windowThread must stay
// above this line. The comma expression installs the hook as a side effect and leaves true as the
// value.
[[maybe_unused]] static const bool s_linkLostHooked = (dbms::SetLinkLostHook([] {
                                                          // The pointer is read when a link is lost, not when
                                                          // the hook is installed, so the program may set
                                                          // s_pfnLinkLost at a later time.
                                                          if (CDBSystem::s_pfnLinkLost &&
                                                              std::this_thread::get_id() == s_windowThread)
                                                              CDBSystem::s_pfnLinkLost();
                                                      }),
                                                      true);

void CDBSystem::SetCopyOption(int copyMode, int jpegQuality, int progJpeg, int exifDate)
{
    m_copyMode = copyMode;
    m_jpegQuality = jpegQuality;
    m_progJpeg = progJpeg;
    m_ExifDate = exifDate;
}

void CDBSystem::SetActionOption(int noEditKosyu, int dcMemo, int exifTime, int kouCheck)
{
    m_NoEditKosyu = noEditKosyu;
    m_RicohDCMemo = dcMemo;
    m_ExifTime = exifTime;
    m_KouCheck = kouCheck;
}

void CDBSystem::SetAutoTitle(int autoTitle, int sep, int upd)
{
    m_AutoTitle = autoTitle;
    m_TitleSep = sep;
    m_TitleUpd = upd;
}

void CDBSystem::SetCabOption(int editCab, int copyMove)
{
    m_EditCab = editCab;
    m_CopyMove = copyMove;
}

// The CONSTRUCTION row -1 is made once, under the table's lock.
void CDBSystem::SetNoFillingCab()
{
    // Without a database the present m_pNoFilling object is left in place.
    if (!m_pdb) return;
    BOOL newRow = FALSE;
    CRecset rs(m_pdb);
    // The filter narrows the SELECT below to row -1, so IsEOF after the open means that the row
    // does not exist yet.
    rs.m_strFilter = "CON_RECNO = -1";
    try {
        // Must come before Open: ChangeSelectPrase locks CONSTRUCTION only while this recordset is
        // in a transaction. Without the lock two clients could both find no row and both insert
        // one.
        rs.BeginTrans();
        if (rs.Open("SELECT * FROM CONSTRUCTION")) {
            if (rs.IsEOF() && rs.CanAppend()) {
                rs.Append();
                // SetField takes its value by reference, so the number needs a variable of its
                // own.
                int minus = -1;
                CString name = "未整理";
                rs.SetField("CON_RECNO", minus);
                rs.SetField("ENT_RECNO", minus);
                rs.SetField("工事名称", name);
                newRow = TRUE;
            }
            // RClose writes the appended row, so it has to run before the commit. A failed write
            // throws and ends in the rollback below.
            rs.RClose();
        }
        rs.CommitTrans();
    } catch (CDBException* e) {
        e->Delete();
        rs.RollbackTrans();
    }
    if (!s_pfnNewNoFilling) return;
    // A second call replaces the object of the first, which goes.
    CConstruction* made = s_pfnNewNoFilling(m_pdb, m_connect_name, newRow);
    // The old object goes only after the new one has been made.
    DeleteNoFillingCab();
    m_pNoFilling = made;
}

// The object is freed through the program's own function. Clearing the pointer afterwards makes a
// second call do nothing.
void CDBSystem::DeleteNoFillingCab()
{
    if (m_pNoFilling && s_pfnDeleteConstruction) s_pfnDeleteConstruction(m_pNoFilling);
    m_pNoFilling = NULL;
}

// SQL_NO_DATA is the normal result and means that the list was read to its end; other values are
// errors. Names are added to users, which is not emptied first.
short CDBSystem::GetNoFillUser(CStringArray& users)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        SQLRETURN rc = st.TryExec((LPCTSTR)m_pdb->TranslateSQL("SELECT DISTINCT CABINET.[更新ユーザ] FROM CABINET WHERE CON_RECNO = -1"));
        if (!SQL_SUCCEEDED(rc)) return (short)rc;
        while (st.Fetch()) {
            CString name = st.Text(1).c_str();
            // Empty names and the connected user's own name, compared without regard to case, are
            // left out, so the list holds just the other users.
            if (!name.IsEmpty() && name.CompareNoCase(m_connect_name) != 0) users.Add(name);
        }
        return SQL_NO_DATA;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}

// Looks for the first document lock file under a folder. Only real folders
// are walked (a link to a folder may lead back up and never end), and a
// lock is read without following a link or waiting on a FIFO, only as far
// as its first line; anything but a regular file under a lock's name counts
// as a lock of nobody known.
int CDBSystem::SearchDlvTree(const char* folder, CString& host, int remove)
{
    // Separators are unified and a closing slash is ensured, so that names can simply be appended:
    // "C:\data" becomes "C:/data/".
    CString base = folder;
    base.Replace('\\', '/');
    if (base.Right(1) != "/") base += "/";
    DIR* dir = opendir(base);
    // A folder that cannot be opened counts as one without a lock.
    if (!dir) return 0;
    int result = 0;
    while (struct dirent* e = readdir(dir)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        CString path = base + e->d_name;
        struct stat st;
        if (lstat(path, &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            // A lock found deeper down ends the walk at each level. It leaves by break and not by
            // return, so that closedir still runs.
            if ((result = SearchDlvTree(path, host, remove)) != 0) break;
            continue;
        }
        // Only the part from the last dot counts, in either case: "plan.v2.LCK" is a lock,
        // "plan.lck.bak" is not.
        const char* dot = strrchr(e->d_name, '.');
        if (!dot || strcasecmp(dot, ".lck") != 0) continue;
        if (remove) {
            // After a removal the result is 0, so IsDlvFileLocked reports the database as not
            // locked.
            unlink(path);
            result = 0;
        } else {
            std::string text;
            // If the file cannot be read as a lock, host keeps the value the caller passed in,
            // while the result still says that a lock exists.
            if (win::ReadLockFile((LPCTSTR)path, text, 255) == win::LockFileState::Read)
                host = win::LockTextFirstLine(text).c_str();
            result = 1;
        }
        break;
    }
    closedir(dir);
    return result;
}

// Returns TRUE only for a lock held by another machine. A given name "abc" is looked up as the
// data source "_abc"; without a name the current data source is used.
int CDBSystem::IsDlvFileLocked(const char* name, CString& host, int remove)
{
    CString dsn;
    if (name && *name)
        dsn = CString("_") + name;
    else
        RegGetCurDsn(dsn);
    CString file;
    if (RegGetDsnMdbPath(dsn, file) != ERROR_SUCCESS) return FALSE;
    // The documents folder lies beside the database file: "C:\db\photo.mdb" leads to
    // "C:/db/documents".
    file.Replace('\\', '/');
    int slash = file.ReverseFind('/');
    CString folder = (slash >= 0 ? file.Left(slash + 1) : CString()) + "documents";
    if (!SearchDlvTree(folder, host, remove)) return FALSE;
    // The buffer is zeroed and gethostname gets one byte less than its size, so the name is
    // terminated even when it is cut.
    char me[256] = {0};
    gethostname(me, sizeof me - 1);
    CString self = me;
    // The domain is cut off before comparing, so "pc1.office.local" matches a lock that names
    // "pc1".
    int dot = self.Find('.');
    if (dot >= 0) self = self.Left(dot);
    return host.CompareNoCase(self) != 0 ? TRUE : FALSE;
}

// Stops at the first table with a matching row. In the marked tables only rows whose SYS_FLAG
// begins with 0 count, the character that CRecset::ClearBackupFlag writes when a row is changed. A
// failed query gives 0, the same as no rows.
int CDBSystem::IsTouchDB()
{
    if (!m_pdb || !m_pdb->IsOpen()) return 0;
    static const struct { const char* table; bool marked; } kTables[] = {
        {"ENTERPRISE", false}, {"CONSTRUCTION", false}, {"MASTER", true}, {"ENTMASTER", true}};
    try {
        for (const auto& t : kTables) {
            CString sql;
            sql.Format("SELECT COUNT(*) FROM %s%s", t.table, t.marked ? " WHERE SYS_FLAG LIKE '0%'" : "");
            auto v = dbms::QueryValue(m_pdb->m_hdbc, (LPCTSTR)m_pdb->TranslateSQL(sql));
            if (v && atoi(v->c_str()) != 0) return TRUE;
        }
    } catch (const dbms::Error&) {
        return 0;
    }
    return FALSE;
}

void CDBSystem::ConvertForVersionUp()
{
    if (!m_pdb || !m_pdb->IsOpen()) return;
    try {
        // This query only tests whether the old name is still in use, so the user is not asked
        // when there is nothing to convert. After a cancel the rows stay, and the next call asks
        // again.
        auto v = dbms::QueryValue(m_pdb->m_hdbc, (LPCTSTR)m_pdb->TranslateSQL("SELECT PIC_RECNO FROM PICTURE WHERE [写真区分] = ?"),
                                  {"出来型管理写真"});
        if (!v) return;
        if (::MessageBox(NULL,
                         "写真情報の写真区分名「出来型管理写真」は、「出来形管理写真」が正しい名称です。\n"
                         "すべての工事の写真区分に対し、正しい名称に変換する場合は「ＯＫ」、変換しない場合は「ｷｬﾝｾﾙ」を押してください。",
                         "写真区分の変換", MB_OKCANCEL) == IDCANCEL)
            return;
        dbms::Stmt st(m_pdb->m_hdbc);
        // The parameters follow the order of the question marks: first the new name, then the old
        // one to look for.
        st.TryExec((LPCTSTR)m_pdb->TranslateSQL("UPDATE PICTURE SET [写真区分] = ? WHERE [写真区分] = ?"),
                   {"出来形管理写真", "出来型管理写真"});
    } catch (const dbms::Error&) {
    }
}

// An unknown picture, a closed database and a failed query each give an empty string, so a caller
// cannot tell them apart.
CString CDBSystem::GetGuidFromPicID(long picture)
{
    if (!m_pdb || !m_pdb->IsOpen()) return CString();
    try {
        auto v = dbms::QueryValue(m_pdb->m_hdbc, (LPCTSTR)m_pdb->TranslateSQL("SELECT [写真GUID] FROM PICTURE WHERE PIC_RECNO = ?"),
                                  {(long long)picture});
        return v ? CString(v->c_str()) : CString();
    } catch (const dbms::Error&) {
        return CString();
    }
}

// Returns 0 when both names were found and SQL_NO_DATA when either row is missing. If only the
// business is missing, constructionName has already been set.
short CDBSystem::GetEntConNameFromConID(long construction, CString& business, CString& constructionName)
{
    if (!m_pdb || !m_pdb->IsOpen()) return SQL_ERROR;
    try {
        dbms::Stmt st(m_pdb->m_hdbc);
        st.Exec((LPCTSTR)m_pdb->TranslateSQL("SELECT [工事名称], ENT_RECNO FROM CONSTRUCTION WHERE CON_RECNO = ?"),
                {(long long)construction});
        if (!st.Fetch()) return SQL_NO_DATA;
        constructionName = CString(st.Text(1).c_str()).Left(255);
        long long ent = st.Int(2, 0);
        dbms::Stmt st2(m_pdb->m_hdbc);
        st2.Exec("SELECT ENT_NAME FROM ENTERPRISE WHERE ENT_RECNO = ?", {ent});
        if (!st2.Fetch()) return SQL_NO_DATA;
        business = st2.Text(1).c_str();
        return 0;
    } catch (const dbms::Error& e) {
        return (short)e.rc;
    }
}
