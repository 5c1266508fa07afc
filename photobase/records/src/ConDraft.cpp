// Reference drawings of a construction.
#include "Construction.h"

#include "DraCab.h"
#include "Draft.h"
#include "DraftRows.h"
#include "RecUtil.h"
#include "Recset.h"

// The list is emptied here before rec::EnumDrafts is called, so a caller such as GetDefaultDraName
// can hand in a used list without old rows mixing with the new ones.
int CConstruction::EnumDra(CArray<DRAINFO, DRAINFO&>& list)
{
    list.RemoveAll();
    return rec::EnumDrafts(m_pDatabase, m_nID, list);
}

// The number is not checked against the table. The object is new on each call and no pointer to it
// is kept here, so the caller has to delete it.
CDraft* CConstruction::ItemDra(long number) { return new CDraft(number, m_nID, m_pDatabase); }

// Resolves the GUID to a record number within this construction. A negative number means not found
// and gives NULL, otherwise the caller owns the new object.
CDraft* CConstruction::ItemDra(const char* guid)
{
    long no = rec::DraftByGuid(m_pDatabase, m_nID, guid);
    return no < 0 ? NULL : new CDraft(no, m_nID, m_pDatabase);
}

CDraft* CConstruction::CreateDra(const char* title)
{
    if (!m_pDatabase) return NULL;
    // Drawings without a box lie in the root drawing box.
    long root = RootDraCab() ? RootDraCab()->ID() : 0;
    CString count;
    count.Format("SELECT COUNT(*) FROM DRAFT WHERE CON_RECNO = %ld AND (DCB_RECNO IS NULL OR DCB_RECNO = 0 OR "
                 "DCB_RECNO = %ld)",
                 m_nID, root);
    // The new drawing goes behind those already in the root box: with three drawings counted there
    // it gets DRA_SORT 4, in an empty box 1.
    int sort = (int)rec::QueryNumber(m_pDatabase, count, {}, 0) + 1;
    try {
        CRecset rs(m_pDatabase);
        rs.SetLockingMode(1);
        int no = rs.AppendAutoNum("DRAFT", "DRA_RECNO");
        // A negative number means that no row was added, so no field may be set.
        if (no < 0) return NULL;
        int con = (int)m_nID;
        CString t = title ? title : "", guid = rec::NewGuid();
        rs.SetField("CON_RECNO", con);
        rs.SetField("DRA_SORT", sort);
        rs.SetField("参考図タイトル", t);
        rs.SetField("参考図GUID", guid);
        rs.RClose();
        return new CDraft(no, m_nID, m_pDatabase);
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

int CConstruction::CanDeleteDra(const char* guid) { return rec::CanDeleteDraft(m_pDatabase, m_nID, guid); }

// The pointer forms go through the drawing's GUID, so both forms follow one rule; a null drawing
// gives 0.
int CConstruction::CanDeleteDra(CDraft* drawing) { return drawing ? CanDeleteDra(rec::DraftGuid(drawing)) : 0; }

int CConstruction::DeleteDra(const char* guid) { return rec::DeleteDraftByGuid(m_pDatabase, m_nID, guid); }

int CConstruction::DeleteDra(CDraft* drawing) { return drawing ? DeleteDra(rec::DraftGuid(drawing)) : 0; }

// The result is 1 when the title is free and 0 when it is taken, which is what the loop in
// GetDefaultDraName relies on.
int CConstruction::CheckSameName(CArray<DRAINFO, DRAINFO&>& list, const char* title)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].strTitle == title) return 0;
    return 1;
}

void CConstruction::GetDefaultDraName(CString& title)
{
    CArray<DRAINFO, DRAINFO&> list;
    EnumDra(list);
    title = "新規参考図";
    // The bare title is tried first, then the same title with 1, 2 and so on. If the bare one and
    // the one with 1 exist, the result ends in 2.
    for (int n = 1; !CheckSameName(list, title); ++n) title.Format("新規参考図%d", n);
}

int CConstruction::IsRightDraName(const char* name)
{
    // A drawing's name is its title.
    long long same = rec::QueryNumber(m_pDatabase,
                                      "SELECT COUNT(*) FROM DRAFT WHERE [参考図タイトル] = ? AND CON_RECNO = ?",
                                      {name ? name : "", m_nID}, -1);
    // Only a count of exactly 0 frees the name; the -1 handed to QueryNumber would not pass as
    // free.
    return same == 0 ? 1 : 0;
}
