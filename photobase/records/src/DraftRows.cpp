/*
 * Reads and deletes drawing rows of the DRAFT table through prepared statements with bound values,
 * reporting database errors as return values instead of exceptions. A caller would run
 * CanDeleteDraft before DeleteDraftByGuid, because the deletion itself does not look at DRAFTLINK.
 */
#include "DraftRows.h"

#include "Draft.h"
#include "RecUtil.h"

namespace rec {

int EnumDrafts(CDatabase* db, long con, CArray<DRAINFO, DRAINFO&>& list)
{
    if (!db || !db->IsOpen()) return 0;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(
                     "SELECT DRA_RECNO, [参考図タイトル], [参考図GUID] FROM DRAFT WHERE CON_RECNO = ? ORDER BY DRA_RECNO"),
                 {con});
        while (st.Fetch()) {
            DRAINFO info;
            info.lNo = (long)st.Int(1);
            info.strTitle = st.Text(2).c_str();
            info.strGuid = st.Text(3).c_str();
            info.nFlag = 0;
            // Rows are appended as they are read, so a failure midway returns 0 with the earlier
            // drawings already in the list.
            list.Add(info);
        }
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

long DraftByGuid(CDatabase* db, long con, const char* guid)
{
    return (long)QueryNumber(db, "SELECT DRA_RECNO FROM DRAFT WHERE [参考図GUID] = ? AND CON_RECNO = ?",
                             {guid ? guid : "", con}, -1);
}

int CanDeleteDraft(CDatabase* db, long con, const char* guid)
{
    // The fallback of -1 keeps a failed query from looking like "no links": 0 gives 1, while 2
    // links or -1 both give 0.
    return QueryNumber(db, "SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = ? AND [参考図GUID] = ?",
                       {con, guid ? guid : ""}, -1) == 0
               ? 1
               : 0;
}

int DeleteDraftByGuid(CDatabase* db, long con, const char* guid)
{
    if (!db || !db->IsOpen()) return 0;
    long no = 0;
    CString path;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(
                     "SELECT DRA_RECNO, DRA_SAVEPATH FROM DRAFT WHERE [参考図GUID] = ? AND CON_RECNO = ?"),
                 {guid ? guid : "", con});
        if (!st.Fetch()) return 0;
        no = (long)st.Int(1);
        // The path is copied out now because it can't be read once the row is deleted.
        path = st.Text(2).c_str();
    } catch (const dbms::Error&) {
        return 0;
    }
    // The row goes first: a file is never lost while its row stays.
    if (!Ran(TryExec(db, "DELETE FROM DRAFT WHERE DRA_RECNO = ?", {no}))) return 0;
    DeleteDataFile(path);
    return 1;
}

CString DraftGuid(CDraft* drawing)
{
    CString guid;
    if (!drawing) return guid;
    // Init and Exit bracket the read, so a drawing that was closed is closed again afterwards.
    drawing->Init();
    drawing->GetField("参考図GUID", guid);
    drawing->Exit();
    return guid;
}

}  // namespace rec
