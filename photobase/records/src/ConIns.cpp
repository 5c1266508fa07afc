// Facilities and water routes of a construction.
#include "Construction.h"

#include "Institution.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// The summary texts of a facility row for the business classification.
CStringArray* FacilityTexts(CRecset& rs, int enterKbn)
{
    // The order of the texts depends on the classification: the name stands at index 0 for
    // classification 10 and at index 1 otherwise. CreateIns builds the same layout by hand, so
    // both must change together.
    static const char* const building[] = {"施設名称", "施設識別コード"};
    static const char* const other[] = {"施設識別コード", "施設名称", "施設基準点緯度", "施設基準点経度"};
    CStringArray* texts = new CStringArray;
    const char* const* columns = enterKbn == 10 ? building : other;
    int n = enterKbn == 10 ? 2 : 4;
    for (int i = 0; i < n; ++i) {
        CString v;
        rs.GetField(columns[i], v);
        texts->Add(v);
    }
    return texts;
}

}  // namespace

// Replaces the whole facility list. The old entries and their CInstitution objects are deleted
// first, so pointers got earlier from FindInfoIns or CreateIns must not be used afterwards. A
// construction without facilities still gives 1; 0 means no database, a failed open or an
// exception.
int CConstruction::GetItemInfoIns(long id)
{
    DelAllItemIns();
    if (!m_pDatabase) return 0;
    CRecset rs(m_pDatabase);
    // Only rows without a parent are listed. Rows whose INS_PARENT names a facility are its
    // buildings and do not appear in m_aryIns.
    rs.m_strFilter.Format("CON_RECNO = %ld AND INS_PARENT = 0", id);
    rs.m_strSort = "INS_RECNO, INS_SORT";
    try {
        if (!rs.Open("SELECT * FROM INSTITUTION")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int no = 0, con = 0;
            rs.GetField("INS_RECNO", no);
            rs.GetField("CON_RECNO", con);
            INSTITUTIONINFO* info = new INSTITUTIONINFO;
            info->lNo = no;
            info->lConNo = con;
            info->lParent = 0;
            info->pAryText = FacilityTexts(rs, m_nEnterKbn);
            info->pIns = new CInstitution(no, this, m_pDatabase);
            // From here the list owns the entry with its texts and its CInstitution;
            // DelItemInfoIns frees all three.
            m_aryIns.Add(info);
        }
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// The entry still belongs to m_aryIns and is valid only until it is deleted or the list is loaded
// again.
INSTITUTIONINFO* CConstruction::FindInfoIns(long id)
{
    for (int i = 0; i < m_aryIns.GetSize(); ++i)
        if (m_aryIns[i]->lNo == id) return m_aryIns[i];
    return NULL;
}

// The row is written first and the list entry made after it, so a failed insert leaves m_aryIns as
// it was. The returned object belongs to the list, not to the caller.
CInstitution* CConstruction::CreateIns(const char* name)
{
    if (!m_pDatabase) return NULL;
    int no = -1;
    try {
        CRecset rs(m_pDatabase);
        rs.SetLockingMode(1);
        no = rs.AppendAutoNum("INSTITUTION", "INS_RECNO");
        if (no < 0) return NULL;
        int con = (int)m_nID, parent = 0;
        CString text = name ? name : "";
        rs.SetField("CON_RECNO", con);
        rs.SetField("INS_PARENT", parent);
        rs.SetField("施設名称", text);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
    INSTITUTIONINFO* info = new INSTITUTIONINFO;
    info->lNo = no;
    info->lConNo = m_nID;
    info->lParent = 0;
    info->pAryText = new CStringArray;
    // Same layout as FacilityTexts gives: two texts with the name first for classification 10,
    // otherwise four with the name at index 1 and the rest empty.
    if (m_nEnterKbn == 10) {
        info->pAryText->Add(name ? name : "");
        info->pAryText->Add("");
    } else {
        info->pAryText->SetSize(4);
        info->pAryText->SetAt(1, name ? name : "");
    }
    info->pIns = new CInstitution(no, this, m_pDatabase);
    m_aryIns.Add(info);
    return info->pIns;
}

// Finds the entry by its object pointer. On a match the object itself is deleted, so the caller's
// pointer is dead afterwards. A facility that is not listed also gives 1.
int CConstruction::DeleteIns(CInstitution* ins)
{
    for (int i = (int)m_aryIns.GetSize() - 1; i >= 0; --i) {
        if (m_aryIns[i]->pIns != ins) continue;
        // A facility takes its buildings along.
        rec::TryExec(m_pDatabase, "DELETE FROM INSTITUTION WHERE CON_RECNO = ? AND (INS_RECNO = ? OR INS_PARENT = ?)",
                     {m_nID, m_aryIns[i]->lNo, m_aryIns[i]->lNo});
        // DelItemInfoIns leaves a NULL in the slot, so RemoveAt has to follow at once: FindInfoIns
        // and the loop above read each entry without testing it.
        DelItemInfoIns(i);
        m_aryIns.RemoveAt(i);
        return 1;
    }
    return 1;
}

// An index out of range counts as nothing to delete and gives 1.
int CConstruction::DeleteIns(int index)
{
    return index >= 0 && index < m_aryIns.GetSize() ? DeleteIns(m_aryIns[index]->pIns) : 1;
}

// Frees the entry but keeps its slot as NULL, so the indexes of the other entries do not shift
// while DelAllItemIns runs forward. A slot that is already NULL is passed over.
void CConstruction::DelItemInfoIns(int index)
{
    if (index < 0 || index >= m_aryIns.GetSize() || !m_aryIns[index]) return;
    INSTITUTIONINFO* info = m_aryIns[index];
    delete info->pIns;
    delete info->pAryText;
    delete info;
    m_aryIns[index] = NULL;
}

void CConstruction::DelAllItemIns()
{
    for (int i = 0; i < m_aryIns.GetSize(); ++i) DelItemInfoIns(i);
    m_aryIns.RemoveAll();
}

// Works as GetItemInfoIns does: the old entries and their CWaterRoute objects are deleted first,
// and a construction without routes gives 1.
int CConstruction::GetItemInfoRou(long id)
{
    DelAllItemRou();
    if (!m_pDatabase) return 0;
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("CON_RECNO = %ld", id);
    rs.m_strSort = "ROU_RECNO, ROU_SORT";
    try {
        if (!rs.Open("SELECT * FROM WATERROUTE")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int no = 0, con = 0;
            rs.GetField("ROU_RECNO", no);
            rs.GetField("CON_RECNO", con);
            WATERROUTEINFO* info = new WATERROUTEINFO;
            info->lNo = no;
            info->lConNo = con;
            info->lSpare = 0;
            info->pAryText = new CStringArray;
            // Texts are taken by column position, so the column order of WATERROUTE matters.
            // Columns 7 to 38 give 32 texts, and column c lands at index c - 7: column 10 becomes
            // text 3.
            for (short c = 7; c <= 38; ++c) {
                CString v;
                // A table with fewer columns leaves the text empty, but it is still added, so that
                // each entry has 32 texts.
                if (c < rs.GetFieldCount()) rs.GetField(c, v);
                info->pAryText->Add(v);
            }
            info->pRou = new CWaterRoute(no, this, m_pDatabase);
            m_aryRou.Add(info);
        }
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

WATERROUTEINFO* CConstruction::FindInfoRou(long id)
{
    for (int i = 0; i < m_aryRou.GetSize(); ++i)
        if (m_aryRou[i]->lNo == id) return m_aryRou[i];
    return NULL;
}

// As in CreateIns, the list gets its entry only after the row was written, and the list keeps
// ownership of the returned object.
CWaterRoute* CConstruction::CreateRou()
{
    if (!m_pDatabase) return NULL;
    int no = -1;
    try {
        CRecset rs(m_pDatabase);
        rs.SetLockingMode(1);
        no = rs.AppendAutoNum("WATERROUTE", "ROU_RECNO");
        if (no < 0) return NULL;
        int con = (int)m_nID;
        rs.SetField("CON_RECNO", con);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
    WATERROUTEINFO* info = new WATERROUTEINFO;
    info->lNo = no;
    info->lConNo = m_nID;
    info->lSpare = 0;
    info->pAryText = new CStringArray;
    // 32 empty texts, the same number GetItemInfoRou reads, so an index valid for a loaded route
    // is valid for a new one.
    info->pAryText->SetSize(32);
    info->pRou = new CWaterRoute(no, this, m_pDatabase);
    m_aryRou.Add(info);
    return info->pRou;
}

// Unlike a facility, a route has no dependent rows here, so its own number is enough. The object
// is deleted with its entry; a route that is not listed gives 1.
int CConstruction::DeleteRou(CWaterRoute* rou)
{
    for (int i = (int)m_aryRou.GetSize() - 1; i >= 0; --i) {
        if (m_aryRou[i]->pRou != rou) continue;
        rec::TryExec(m_pDatabase, "DELETE FROM WATERROUTE WHERE ROU_RECNO = ?", {m_aryRou[i]->lNo});
        DelItemInfoRou(i);
        m_aryRou.RemoveAt(i);
        return 1;
    }
    return 1;
}

int CConstruction::DeleteRou(int index)
{
    return index >= 0 && index < m_aryRou.GetSize() ? DeleteRou(m_aryRou[index]->pRou) : 1;
}

// Deletes all routes of the construction. The list is emptied only once the statement has run, so
// after a failure the entries still stand for existing rows.
int CConstruction::DeleteRou()
{
    if (!rec::Ran(rec::TryExec(m_pDatabase, "DELETE FROM WATERROUTE WHERE CON_RECNO = ?", {m_nID}))) return 0;
    DelAllItemRou();
    return 1;
}

// Leaves NULL in the slot like DelItemInfoIns; the caller removes the slot or empties the list.
void CConstruction::DelItemInfoRou(int index)
{
    if (index < 0 || index >= m_aryRou.GetSize() || !m_aryRou[index]) return;
    WATERROUTEINFO* info = m_aryRou[index];
    delete info->pRou;
    delete info->pAryText;
    delete info;
    m_aryRou[index] = NULL;
}

void CConstruction::DelAllItemRou()
{
    for (int i = 0; i < m_aryRou.GetSize(); ++i) DelItemInfoRou(i);
    m_aryRou.RemoveAll();
}
