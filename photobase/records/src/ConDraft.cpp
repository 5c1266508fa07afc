// Reference drawings of a construction.
#include "Construction.h"

#include "DraCab.h"
#include "Draft.h"
#include "RecUtil.h"
#include "Recset.h"

int CConstruction::EnumDra(CArray<DRAINFO, DRAINFO&>& list)
{
    list.RemoveAll();
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(
                     "SELECT DRA_RECNO, [参考図タイトル], [参考図GUID] FROM DRAFT WHERE CON_RECNO = ? ORDER BY DRA_RECNO"),
                 {m_nID});
        while (st.Fetch()) {
            DRAINFO info;
            info.lNo = (long)st.Int(1);
            info.strTitle = st.Text(2).c_str();
            info.strGuid = st.Text(3).c_str();
            info.nFlag = 0;
            list.Add(info);
        }
    } catch (const dbms::Error&) {
        return 0;
    }
    return 1;
}

CDraft* CConstruction::ItemDra(long number) { return new CDraft(number, m_nID, m_pDatabase); }

CDraft* CConstruction::ItemDra(const char* guid)
{
    CString no;
    if (!rec::QueryText(m_pDatabase, "SELECT DRA_RECNO FROM DRAFT WHERE [参考図GUID] = ? AND CON_RECNO = ?",
                        {guid ? guid : "", m_nID}, no) ||
        no.IsEmpty())
        return NULL;
    return new CDraft(atol(no), m_nID, m_pDatabase);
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
    int sort = (int)rec::QueryNumber(m_pDatabase, count, {}, 0) + 1;
    try {
        CRecset rs(m_pDatabase);
        rs.SetLockingMode(1);
        int no = rs.AppendAutoNum("DRAFT", "DRA_RECNO");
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

int CConstruction::CanDeleteDra(const char* guid)
{
    long long links = rec::QueryNumber(m_pDatabase,
                                       "SELECT COUNT(*) FROM DRAFTLINK WHERE CON_RECNO = ? AND [参考図GUID] = ?",
                                       {m_nID, guid ? guid : ""}, -1);
    return links == 0 ? 1 : 0;
}

int CConstruction::CanDeleteDra(CDraft* drawing)
{
    if (!drawing) return 0;
    CString guid;
    drawing->Init();
    drawing->GetField("参考図GUID", guid);
    drawing->Exit();
    return CanDeleteDra(guid);
}

int CConstruction::DeleteDra(const char* guid)
{
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    CString no, path;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(
                     "SELECT DRA_RECNO, DRA_SAVEPATH FROM DRAFT WHERE [参考図GUID] = ? AND CON_RECNO = ?"),
                 {guid ? guid : "", m_nID});
        if (!st.Fetch()) return 0;
        no = st.Text(1).c_str();
        path = st.Text(2).c_str();
    } catch (const dbms::Error&) {
        return 0;
    }
    if (!SQL_SUCCEEDED(rec::TryExec(m_pDatabase, "DELETE FROM DRAFT WHERE DRA_RECNO = ?", {atol(no)}))) return 0;
    rec::DeleteDataFile(path);
    return 1;
}

int CConstruction::DeleteDra(CDraft* drawing)
{
    if (!drawing) return 0;
    CString guid;
    drawing->Init();
    drawing->GetField("参考図GUID", guid);
    drawing->Exit();
    return DeleteDra(guid);
}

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
    for (int n = 1; !CheckSameName(list, title); ++n) title.Format("新規参考図%d", n);
}

int CConstruction::IsRightDraName(const char* name)
{
    // A drawing's name is its title.
    long long same = rec::QueryNumber(m_pDatabase,
                                      "SELECT COUNT(*) FROM DRAFT WHERE [参考図タイトル] = ? AND CON_RECNO = ?",
                                      {name ? name : "", m_nID}, -1);
    return same == 0 ? 1 : 0;
}
