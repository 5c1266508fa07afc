// The drawings of a picture's construction, the picture's links to them and
// its reserve rows.
#include "Picture.h"

#include "Cabinet.h"
#include "Construction.h"
#include "Draft.h"
#include "KeyPath.h"
#include "RecFiles.h"
#include "DraftRows.h"
#include "RecUtil.h"
#include "RegTable.h"
#include "Recset.h"

namespace {

// The picture's construction number and identifier, read from its row.
BOOL PictureKeys(CPicture* pic, long& con, CString& guid)
{
    int c = 0;
    // A record set that stands on a row answers first; this also serves the cursor opened by
    // OpenNoImagePic. Otherwise both values are fetched through GetFieldData, and a failure there
    // gives FALSE.
    if (pic->m_pRecset && pic->m_pRecset->IsOpen() && !pic->m_pRecset->IsEOF()) {
        pic->m_pRecset->GetField("CON_RECNO", c);
        pic->m_pRecset->GetField("写真GUID", guid);
        con = c;
        return TRUE;
    }
    CString v;
    if (pic->GetFieldData("CON_RECNO", v) != SQL_SUCCESS) return FALSE;
    con = atol(v);
    return pic->GetFieldData("写真GUID", guid) == SQL_SUCCESS;
}

long ConOf(CPicture* pic)
{
    // The number stays 0 when it cannot be read, and callers pass that on without a check of their
    // own.
    long con = 0;
    CString guid;
    PictureKeys(pic, con, guid);
    return con;
}

}  // namespace

// ---------------------------------------------------------------- drawings

int CPicture::EnumDra(CArray<DRAINFO, DRAINFO&>& list)
{
    list.RemoveAll();
    return rec::EnumDrafts(m_pDatabase, ConOf(this), list);
}

// The caller owns the returned object, as with the other functions here that return a CDraft.
// Whether the drawing exists is not checked.
CDraft* CPicture::ItemDra(long number) { return new CDraft(number, ConOf(this), m_pDatabase); }

CDraft* CPicture::ItemDra(const char* guid)
{
    long no = rec::DraftByGuid(m_pDatabase, ConOf(this), guid);
    // A negative number means that no drawing was found, which gives NULL.
    return no < 0 ? NULL : new CDraft(no, ConOf(this), m_pDatabase);
}

CDraft* CPicture::CreateDra(const char* title)
{
    // The construction of the picture's box goes first; the picture's own row is asked only when
    // there is none.
    long con = m_pCabinet && m_pCabinet->ItemCon() ? m_pCabinet->ItemCon()->ID() : ConOf(this);
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    try {
        // Adds the row together with its new number; the fields set below complete that same row
        // before it is closed.
        long no = rs.AppendAutoNum("DRAFT", "DRA_RECNO");
        if (no < 0) return NULL;
        int c = (int)con;
        CString t = title ? title : "", guid = rec::NewGuid();
        rs.SetField("CON_RECNO", c);
        rs.SetField("参考図タイトル", t);
        rs.SetField("参考図GUID", guid);
        rs.RClose();
        return new CDraft(no, con, m_pDatabase);
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

int CPicture::CanDeleteDra(const char* guid) { return rec::CanDeleteDraft(m_pDatabase, ConOf(this), guid); }

// Finds the drawing's identifier and leaves the decision to the overload above. A NULL drawing
// gives 0.
int CPicture::CanDeleteDra(CDraft* drawing) { return drawing ? CanDeleteDra(rec::DraftGuid(drawing)) : 0; }

int CPicture::DeleteDra(const char* guid) { return rec::DeleteDraftByGuid(m_pDatabase, ConOf(this), guid); }

int CPicture::DeleteDra(CDraft* drawing) { return drawing ? DeleteDra(rec::DraftGuid(drawing)) : 0; }

// ------------------------------------------------------------------- links

int CPicture::GetItemDlk()
{
    long con = 0;
    CString guid;
    // Returns 1 as soon as the keys could be read, even if there are no links. The form with two
    // arguments returns 1 only when it found some.
    if (!PictureKeys(this, con, guid)) return 0;
    GetItemDlk(con, guid);
    return 1;
}

int CPicture::GetItemDlk(long conId, const char* guid)
{
    // The old list is freed before the arguments are checked, so an empty identifier leaves an
    // empty list and not the links of the previous picture.
    DelAllItemDlk();
    if (!guid || !*guid || !m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        // The inner join leaves out links whose drawing row is gone. The two values follow the
        // order of the question marks: identifier first, then construction.
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(
                     "SELECT DRAFTLINK.DLK_RECNO, DRAFT.[参考図タイトル], DRAFTLINK.[参考図GUID], DRAFT.DRA_SAVEPATH "
                     "FROM DRAFTLINK INNER JOIN DRAFT ON DRAFTLINK.[参考図GUID] = DRAFT.[参考図GUID] "
                     "AND DRAFTLINK.CON_RECNO = DRAFT.CON_RECNO "
                     "WHERE DRAFTLINK.[写真GUID] = ? AND DRAFTLINK.CON_RECNO = ? ORDER BY DRAFTLINK.DLK_RECNO"),
                 {guid, conId});
        while (st.Fetch()) {
            DLKINFO e;
            e.lNo = (long)st.Int(1, 0);
            e.strTitle = st.Text(2).c_str();
            e.strGuid = st.Text(3).c_str();
            e.strPath = st.Text(4).c_str();
            ExpandKeyPath(e.strPath, NULL);
            e.pDlk = new CDraftLink(e.lNo, conId, m_pDatabase);
            // The list now owns the CDraftLink, which lives until DelItemDlk deletes it.
            m_aryDlk.Add(e);
        }
    } catch (const dbms::Error&) {
        // Links read before the error stay in the list although the result is 0.
        return 0;
    }
    return m_aryDlk.GetSize() > 0 ? 1 : 0;
}

CDraft* CPicture::GetDraft(int index)
{
    if (index < 0 || index >= m_aryDlk.GetSize()) return NULL;
    // Gives a new object that the caller must delete, not one held by the list. It is NULL when
    // the drawing is no longer found.
    return ItemDra((LPCTSTR)m_aryDlk[index].strGuid);
}

CDraftLink* CPicture::CreateDlk(CDraft* drawing, const char* title)
{
    if (!drawing) return NULL;
    CString guid, name, path;
    // The fields are read between Init and Exit, and the values are kept in local strings for use
    // after that.
    drawing->Init();
    drawing->GetField("参考図GUID", guid);
    drawing->GetField("参考図タイトル", name);
    drawing->GetField("DRA_SAVEPATH", path);
    drawing->Exit();
    ExpandKeyPath(path, NULL);
    return CreateDlk(guid, title ? title : (LPCTSTR)name, path);
}

CDraftLink* CPicture::CreateDlk(const char* guid, const char* title, const char* path)
{
    long con = 0;
    CString picGuid;
    if (!PictureKeys(this, con, picGuid)) return NULL;
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    long no = -1;
    try {
        no = rs.AppendAutoNum("DRAFTLINK", "DLK_RECNO");
        if (no < 0) return NULL;
        // The new link goes last: with two links in the list it gets 3. The count is that of the
        // list in memory, so the links should be loaded first.
        int sort = (int)m_aryDlk.GetSize() + 1, c = (int)con;
        CString drawingGuid = guid ? guid : "";
        rs.SetField("DLK_SORT", sort);
        rs.SetField("CON_RECNO", c);
        rs.SetField("写真GUID", picGuid);
        rs.SetField("参考図GUID", drawingGuid);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        // Removes the half-filled row when a later step failed. If no number was drawn, no is
        // still -1 and there is nothing to remove.
        if (no > 0) rec::TryExec(m_pDatabase, "DELETE FROM DRAFTLINK WHERE DLK_RECNO = ?", {no});
        return NULL;
    }
    CDraftLink* link = new CDraftLink(no, con, m_pDatabase);
    link->m_strName = title ? title : "";
    DLKINFO e;
    e.lNo = no;
    e.strTitle = title ? title : "";
    e.strGuid = guid ? guid : "";
    e.pDlk = link;
    e.strPath = path ? path : "";
    // The list keeps the same pointer that is returned, so the caller must not delete it.
    m_aryDlk.Add(e);
    m_nTouch |= 1;
    return link;
}

namespace {

// Deletes the link's row through its own record.
void EraseLink(CDraftLink* link)
{
    link->Init();
    if (link->m_pRecset && !link->m_pRecset->IsEOF()) link->m_pRecset->Erase();
    try {
        // Exit runs even when there was no row to erase, to match Init. Its database exception is
        // dropped so that the callers can go on to free the object.
        link->Exit();
    } catch (CDBException* e) {
        e->Delete();
    }
}

}  // namespace

int CPicture::DeleteDlk(int index)
{
    if (index < 0 || index >= m_aryDlk.GetSize() || !m_aryDlk[index].pDlk) return 1;
    // The order matters: the row is erased through the link object, then the object is deleted,
    // and only then does its entry leave the list. An index outside the list also returns 1.
    EraseLink(m_aryDlk[index].pDlk);
    DelItemDlk(index);
    m_aryDlk.RemoveAt(index);
    m_nTouch |= 1;
    return 1;
}

int CPicture::DeleteDlk(CDraftLink* link)
{
    // Looks for the object by its address. After a match the caller's pointer is no longer valid.
    for (int i = 0; i < m_aryDlk.GetSize(); ++i)
        if (m_aryDlk[i].pDlk == link) return DeleteDlk(i);
    return 1;
}

int CPicture::DeleteDlk(const char* guid)
{
    CString wanted = guid ? guid : "";
    // Goes backwards because DeleteDlk removes the entry and moves the later ones down. For A, B,
    // A and wanted A, it removes 2 and then 0 without skipping one.
    for (int i = (int)m_aryDlk.GetSize() - 1; i >= 0; --i)
        if (m_aryDlk[i].strGuid == wanted) DeleteDlk(i);
    return 1;
}

void CPicture::DelItemDlk(int index)
{
    // Frees the object but leaves its entry in place, so callers remove that themselves. The
    // database row is not touched.
    delete m_aryDlk[index].pDlk;
    m_aryDlk[index].pDlk = NULL;
}

void CPicture::DelAllItemDlk()
{
    for (int i = 0; i < m_aryDlk.GetSize(); ++i) DelItemDlk(i);
    m_aryDlk.RemoveAll();
}

// ---------------------------------------------------------- reserve rows

int CPicture::GetItemRsv()
{
    DelAllItemRsv();
    long con = 0;
    CString guid;
    if (!PictureKeys(this, con, guid)) return 0;
    CRecset rs(m_pDatabase);
    // The identifier goes into the filter text as a literal made by Lit, while the number is
    // formatted directly.
    rs.m_strFilter.Format("%s = %ld AND [写真GUID] = %s", "CON_RECNO", con, (LPCTSTR)rec::Lit(m_pDatabase, guid));
    rs.m_strSort = "RSV_RECNO";
    try {
        if (!rs.Open("SELECT * FROM RESERVE")) return 0;
        int sort = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            RSVINFO e;
            int no = 0;
            rs.GetField("RSV_RECNO", no);
            rs.GetField("予備", e.strText);
            // The places are renumbered from 1 in the order of the record numbers: rows 4, 9 and
            // 12 get 1, 2 and 3. Reading the rows therefore also writes to the table.
            ++sort;
            rs.SetField("RSV_SORT", sort);
            e.lNo = no;
            e.pRsv = new CReserve(no, con, m_pDatabase);
            m_aryRsv.Add(e);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        rec::SafeRClose(rs);
    }
    // After an exception the rows read up to then stay in the list, and they still count for the
    // result.
    return m_aryRsv.GetSize() > 0 ? 1 : 0;
}

// New reserve numbers are drawn under the table lock like every other
// record number, so two clients never take the same one.
CReserve* CPicture::CreateRsv(const char* text)
{
    long con = 0;
    CString guid;
    if (!PictureKeys(this, con, guid)) return NULL;
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    long no = -1;
    try {
        no = rs.AppendAutoNum("RESERVE", "RSV_RECNO");
        if (no < 0) return NULL;
        int sort = (int)m_aryRsv.GetSize() + 1, c = (int)con;
        CString t = text ? text : "";
        rs.SetField("RSV_SORT", sort);
        rs.SetField("CON_RECNO", c);
        rs.SetField("写真GUID", guid);
        rs.SetField("予備", t);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        // Takes back the new row when filling it in failed; no is -1 if the number itself could
        // not be drawn.
        if (no > 0) rec::TryExec(m_pDatabase, "DELETE FROM RESERVE WHERE RSV_RECNO = ?", {no});
        return NULL;
    }
    RSVINFO e;
    e.lNo = no;
    e.strText = text ? text : "";
    e.pRsv = new CReserve(no, con, m_pDatabase);
    m_aryRsv.Add(e);
    // The list owns this object. It goes away through DeleteRsv or the next GetItemRsv.
    return e.pRsv;
}

int CPicture::DeleteRsv(CReserve* reserve)
{
    for (int i = 0; i < m_aryRsv.GetSize(); ++i) {
        // Only an object held in the list is erased. For any other pointer nothing happens, and
        // the result is 1 all the same.
        if (m_aryRsv[i].pRsv != reserve) continue;
        reserve->Init();
        if (reserve->m_pRecset && !reserve->m_pRecset->IsEOF()) reserve->m_pRecset->Erase();
        try {
            reserve->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
        // From here on the caller's pointer is no longer valid, so the row had to be erased and
        // closed before.
        DelItemRsv(i);
        m_aryRsv.RemoveAt(i);
        break;
    }
    return 1;
}

void CPicture::DelItemRsv(int index)
{
    delete m_aryRsv[index].pRsv;
    m_aryRsv[index].pRsv = NULL;
}

void CPicture::DelAllItemRsv()
{
    // Frees the objects in memory only; the rows in RESERVE remain.
    for (int i = 0; i < m_aryRsv.GetSize(); ++i) DelItemRsv(i);
    m_aryRsv.RemoveAll();
}
