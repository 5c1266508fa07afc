// Deleting a construction, emptying it, or deleting its document data; and
// whether it holds rows changed since the last backup.
//
// The rows of one deletion go in one transaction; the files they named are
// deleted after the commit, and only files inside a data folder. A failing
// deletion leaves every row and every file in place.
#include "Construction.h"

#include <windows.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Cabinet.h"
#include "DBSystem.h"
#include "DlgCancel.h"
#include "common_res.h"
#include "KeyPath.h"
#include "RecUtil.h"
#include "Recset.h"
#include "win/pathmap.h"

namespace {

// Stored file paths of a table's rows of the construction.
void CollectFiles(CDatabase* db, const char* column, const char* table, long con, CStringArray& files)
{
    CString sql;
    sql.Format("SELECT [%s] FROM %s WHERE CON_RECNO = ?", column, table);
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql), {con});
        while (st.Fetch()) {
            CString path = st.Text(1).c_str();
            if (!path.IsEmpty()) files.Add(path);
        }
    } catch (const dbms::Error& e) {
        rec::Throw(e);
    }
}

// Runs the statements in one transaction; false (and nothing changed) when
// any of them fails.
bool RunTogether(CDatabase* db, const CStringArray& statements, long con)
{
    BOOL own = db->BeginTrans();
    try {
        for (int i = 0; i < statements.GetSize(); ++i) {
            dbms::Stmt st(db->m_hdbc);
            st.Exec((LPCTSTR)db->TranslateSQL(statements[i]), {con});
        }
        if (own) db->CommitTrans();
        return true;
    } catch (const dbms::Error&) {
    } catch (CDBException* e) {
        e->Delete();
    }
    if (own) db->Rollback();
    return false;
}

// Deletes the picture files of rows already deleted, showing the count in
// the progress dialog at the main window. The rows went in one step before,
// so there is nothing left to cancel: the dialog has no Cancel button, and
// every file of a deleted row goes.
void DeletePictureFiles(const CStringArray& files)
{
    const int total = (int)files.GetSize();
    CDlgCancel* progress = total > 0 ? rec::OpenProgress(total, "", 1) : NULL;
    for (int i = 0; i < total; ++i) {
        rec::DeleteDataFile(files[i]);
        if (progress) {
            CString text;
            text.Format("「写真ファイル削除中...(%d/%d)」", i + 1, total);
            progress->SetDlgItemText(IDC_CANCEL_TEXT, text);
            progress->m_progress.SetPos(i + 1);
            progress->IsCancel();
        }
    }
    rec::CloseProgress(progress);
}

CString DocFolder(long id)
{
    CString f;
    f.Format("%%pic%%documents\\Dlv%05ld", id);
    return f;
}

}  // namespace

int CConstruction::DeleteItem(int kind)
{
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    CStringArray pictures, files, sql;
    try {
        if (kind != 2) {
            CollectFiles(m_pDatabase, "PIC_SAVEPATH", "PICTURE", m_nID, pictures);
            CollectFiles(m_pDatabase, "DRA_SAVEPATH", "DRAFT", m_nID, files);
            CollectFiles(m_pDatabase, "ALB_FILENAME", "ALBUM", m_nID, files);
            sql.Add("DELETE FROM DRAFTLINK WHERE CON_RECNO = ?");
            sql.Add("DELETE FROM PICTURE WHERE CON_RECNO = ?");
            sql.Add("DELETE FROM DRAFTCAB WHERE CON_RECNO = ?");
            sql.Add("DELETE FROM DRAFT WHERE CON_RECNO = ?");
            sql.Add("DELETE FROM ALBUM WHERE CON_RECNO = ?");
            if (kind == 0) {
                sql.Add("DELETE FROM INSTITUTION WHERE CON_RECNO = ?");
                sql.Add("DELETE FROM WATERROUTE WHERE CON_RECNO = ?");
                sql.Add("DELETE FROM CABINET WHERE CON_RECNO = ?");
                sql.Add("DELETE FROM CONSTRUCTION WHERE CON_RECNO = ?");
            } else {
                sql.Add("DELETE FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT <> 0 AND CAB_PARENT <> -1");
            }
        }
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    if (sql.GetSize() > 0 && !RunTogether(m_pDatabase, sql, m_nID)) return 0;
    DeletePictureFiles(pictures);
    for (int i = 0; i < files.GetSize(); ++i) rec::DeleteDataFile(files[i]);
    if (kind == 0) {
        DelAllItemIns();
        DelAllItemRou();
    }
    if (kind != 1 && !DeleteLGC()) return 0;
    return 1;
}

int CConstruction::DeletePicture()
{
    CStringArray files, sql;
    try {
        CollectFiles(m_pDatabase, "PIC_SAVEPATH", "PICTURE", m_nID, files);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    sql.Add("DELETE FROM DRAFTLINK WHERE CON_RECNO = ? AND [写真GUID] IN (SELECT [写真GUID] FROM PICTURE WHERE "
            "CON_RECNO = DRAFTLINK.CON_RECNO)");
    sql.Add("DELETE FROM PICTURE WHERE CON_RECNO = ?");
    if (!RunTogether(m_pDatabase, sql, m_nID)) return 0;
    DeletePictureFiles(files);
    return 1;
}

int CConstruction::DeleteDraftLink(const char* pictureGuid)
{
    return rec::Ran(rec::TryExec(m_pDatabase, "DELETE FROM DRAFTLINK WHERE CON_RECNO = ? AND [写真GUID] = ?",
                                      {m_nID, pictureGuid ? pictureGuid : ""}))
               ? 1
               : 0;
}

int CConstruction::DeleteDraftCab()
{
    CDBSystem::UserDB(m_pDatabase);
    return rec::Ran(rec::TryExec(m_pDatabase, "DELETE FROM DRAFTCAB WHERE CON_RECNO = ?", {m_nID})) ? 1 : 0;
}

int CConstruction::DeleteDraft()
{
    CStringArray files, sql;
    try {
        CollectFiles(m_pDatabase, "DRA_SAVEPATH", "DRAFT", m_nID, files);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    sql.Add("DELETE FROM DRAFT WHERE CON_RECNO = ?");
    if (!RunTogether(m_pDatabase, sql, m_nID)) return 0;
    for (int i = 0; i < files.GetSize(); ++i) rec::DeleteDataFile(files[i]);
    return 1;
}

int CConstruction::DeleteAlbum()
{
    CStringArray files, sql;
    try {
        CollectFiles(m_pDatabase, "ALB_FILENAME", "ALBUM", m_nID, files);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    sql.Add("DELETE FROM ALBUM WHERE CON_RECNO = ?");
    if (!RunTogether(m_pDatabase, sql, m_nID)) return 0;
    // Album files outside the data folders are the user's own and stay.
    for (int i = 0; i < files.GetSize(); ++i) rec::DeleteDataFile(files[i]);
    return 1;
}

int CConstruction::DeleteIns()
{
    if (!rec::Ran(rec::TryExec(m_pDatabase, "DELETE FROM INSTITUTION WHERE CON_RECNO = ?", {m_nID}))) return 0;
    DelAllItemIns();
    return 1;
}

int CConstruction::DeleteCabinet(int keepRootAndTrash)
{
    CDBSystem::UserDB(m_pDatabase);
    CString sql = "DELETE FROM CABINET WHERE CON_RECNO = ?";
    if (keepRootAndTrash) sql += " AND CAB_PARENT <> 0 AND CAB_PARENT <> -1";
    return rec::Ran(rec::TryExec(m_pDatabase, sql, {m_nID})) ? 1 : 0;
}

int CConstruction::DeleteTrashBox(int keep)
{
    if (keep) return 1;
    CString sql;
    sql.Format("DELETE FROM CABINET WHERE CON_RECNO = ? AND CAB_PARENT = -1");
    rec::TryExec(m_pDatabase, sql, {m_nID});
    return 1;
}

int CConstruction::DeleteLGC()
{
    if (m_nID <= 0) return 1;
    CString lgc;
    lgc.Format("%%pic%%lgc%05ld.lgc", m_nID);
    if (ExpandKeyPath(lgc)) {
        DeleteFile(lgc);
        DeleteFile(lgc.Left(lgc.GetLength() - 4) + ".aqr");
    }
    CString folder = DocFolder(m_nID);
    if (ExpandKeyPath(folder) && rec::FolderExists(folder)) {
        if (!DelTree(folder)) return 0;
        RemoveDirectory(folder);
    }
    return 1;
}

int CConstruction::DelTree(const char* folder)
{
    if (!folder || !*folder) return 0;
    CArray<rec::DirEntry, rec::DirEntry&> entries;
    if (!rec::ListFolder(folder, entries)) return 0;
    CString base = folder;
    if (base.Right(1) != "\\") base += "\\";
    for (int i = 0; i < entries.GetSize(); ++i) {
        CString path = base + entries[i].name;
        if (entries[i].folder) {
            if (!DelTree(path)) return 0;
            RemoveDirectory(path);
        } else {
            // Links are removed themselves, never what they point at.
            SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
            std::string linux = win::ToLinuxPath(path);
            if (!linux.empty()) unlink(linux.c_str());
        }
    }
    return 1;
}

int CConstruction::IsTouch()
{
    CString mark = " AND [SYS_FLAG] LIKE '0%'";
    CString sql;
    sql.Format("SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = %ld", m_nID);
    if (rec::QueryNumber(m_pDatabase, sql + mark, {}, 0) > 0) return 1;
    // Among the boxes, the trash box alone does not count.
    sql.Format("SELECT COUNT(*) FROM CABINET WHERE CON_RECNO = %ld AND CAB_PARENT <> -1", m_nID);
    if (rec::QueryNumber(m_pDatabase, sql + mark, {}, 0) > 0) return 1;
    for (const char* table : {"DRAFT", "ALBUM"}) {
        sql.Format("SELECT COUNT(*) FROM %s WHERE CON_RECNO = %ld", table, m_nID);
        if (rec::QueryNumber(m_pDatabase, sql + mark, {}, 0) > 0) return 1;
    }
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO <> %ld", m_nID, TrashBoxID());
    if (rec::QueryNumber(m_pDatabase, sql + mark, {}, 0) > 0) return 1;
    return 0;
}
