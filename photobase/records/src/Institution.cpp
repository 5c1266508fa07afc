// Facilities with their buildings, and water routes, of a construction.
#include "Institution.h"

#include "Construction.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// Keeps two kinds of records of a construction, each opened by a count: the first Init opens a
// recordset on the record's own row and the last Exit gives it up. A facility is a row of
// INSTITUTION, and its buildings are rows of the same table with the facility's number in
// INS_PARENT. Opening the facility loads them into m_aryIns, each with a nested CInstitution;
// Create and Delete work on the table first and then on that list. Water routes keep no list, and
// their field access answers 0 while there is no recordset.
const char* const kBuildingTexts[5] = {"建築物識別コード", "建築物名称", "所在地", "建築物基準点緯度", "建築物基準点経度"};

// Opens the record's own row by its key; FALSE when it cannot be opened.
BOOL OpenRow(CDBRecord* r, const char* table, const char* key, long id)
{
    CRecset* rs = new CRecset(r->m_pDatabase);
    rs->m_strFilter.Format("%s = %ld", key, id);
    int opened = 0;
    try {
        opened = rs->Open(CString("SELECT * FROM ") + table);
    } catch (CDBException* e) {
        e->Delete();
    }
    if (!opened) {
        delete rs;
        return FALSE;
    }
    // The record takes the recordset over here; on a failed open it was deleted above and the
    // record is left as it was.
    r->m_pRecset = rs;
    return TRUE;
}

long ConOf(CConstruction* con) { return con ? con->ID() : 0; }

}  // namespace

// =========================================================== CInstitution

CInstitution::CInstitution(long id, CConstruction* con, CDatabase* db)
    : m_pConstruction(con), m_nID(id), m_bModify(0)
{
    m_pDatabase = db;
}

CInstitution::~CInstitution()
{
    // Setting the count to 1 makes the Exit below the last one, however many Init calls are still
    // unmatched.
    if (m_nOpen != 0) {
        m_nOpen = 1;
        Exit();
    }
    DelAllItem();
}

void CInstitution::Init()
{
    if (m_nOpen == 0) {
        // A failed open returns before the count rises, so the facility stays closed and a later
        // Init tries again.
        if (!OpenRow(this, "INSTITUTION", "INS_RECNO", m_nID)) return;
        GetItemInfo();
    }
    ++m_nOpen;
}

void CInstitution::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0) return;
    rec::CloseRow(this);
    // The list lives as long as the facility is open: pointers got from FindInfo or Create are
    // dead after the last Exit.
    DelAllItem();
}

// Rebuilds the list, so earlier entries and their nested records are destroyed first. An exception
// answers 0, but buildings added before it stay listed.
int CInstitution::GetItemInfo()
{
    DelAllItem();
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("%s = %ld AND %s = %ld", "CON_RECNO", ConOf(m_pConstruction), "INS_PARENT", m_nID);
    rs.m_strSort.Format("%s, %s", "INS_RECNO", "INS_SORT");
    rs.SetDefaultType(CRecordset::forwardOnly);
    try {
        if (!rs.Open("SELECT * FROM INSTITUTION")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            INSTITUTIONINFO* info = new INSTITUTIONINFO;
            int no = 0, con = 0;
            rs.GetField("INS_RECNO", no);
            rs.GetField("CON_RECNO", con);
            info->lNo = no;
            info->lConNo = con;
            info->lParent = 1;
            info->pAryText = new CStringArray;
            for (const char* name : kBuildingTexts) {
                CString v;
                rs.GetField(name, v);
                info->pAryText->Add(v);
            }
            info->pIns = new CInstitution(no, m_pConstruction, m_pDatabase);
            m_aryIns.Add(info);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

// Leaves a NULL slot behind so that the other indexes hold; the caller takes the slot out, and
// loops over the list test for NULL.
void CInstitution::DelItemInfo(int i)
{
    INSTITUTIONINFO* info = m_aryIns[i];
    if (!info) return;
    delete info->pIns;
    delete info->pAryText;
    delete info;
    m_aryIns[i] = NULL;
}

void CInstitution::DelAllItem()
{
    for (int i = 0; i < m_aryIns.GetSize(); ++i) DelItemInfo(i);
    m_aryIns.RemoveAll();
}

INSTITUTIONINFO* CInstitution::FindInfo(long id)
{
    for (int i = 0; i < m_aryIns.GetSize(); ++i)
        if (m_aryIns[i] && m_aryIns[i]->lNo == id) return m_aryIns[i];
    return NULL;
}

// Adds a building row under this facility. The returned record belongs to the list and must not be
// deleted by the caller; NULL means that no row was made.
CInstitution* CInstitution::Create(const char* name)
{
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    long no = -1;
    try {
        no = rs.AppendAutoNum("INSTITUTION", "INS_RECNO");
        if (no < 0) return NULL;
        int con = (int)ConOf(m_pConstruction), parent = (int)m_nID;
        CString n = name ? name : "";
        rs.SetField("CON_RECNO", con);
        rs.SetField("INS_PARENT", parent);
        rs.SetField("建築物名称", n);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        // The row exists once AppendAutoNum has given a number, so a later failure removes it
        // again; if AppendAutoNum itself threw, no is still -1.
        if (no > 0) rec::TryExec(m_pDatabase, "DELETE FROM INSTITUTION WHERE INS_RECNO = ?", {no});
        return NULL;
    }
    INSTITUTIONINFO* info = new INSTITUTIONINFO;
    info->lNo = no;
    info->lConNo = ConOf(m_pConstruction);
    info->lParent = 1;
    info->pAryText = new CStringArray;
    // Slot 1 is the name in kBuildingTexts, so this order has to follow that array.
    for (int i = 0; i < 5; ++i) info->pAryText->Add(i == 1 ? CString(name ? name : "") : CString());
    info->pIns = new CInstitution(no, m_pConstruction, m_pDatabase);
    m_aryIns.Add(info);
    return info->pIns;
}

int CInstitution::Delete(int index)
{
    if (index < 0 || index >= m_aryIns.GetSize() || !m_aryIns[index]) return 1;
    // The number is needed before DelItemInfo frees the entry that holds it.
    DeleteIns(m_aryIns[index]->lNo);
    DelItemInfo(index);
    m_aryIns.RemoveAt(index);
    return 1;
}

// Looks the building up by pointer; a match is destroyed, so the caller's pointer is dead
// afterwards.
int CInstitution::Delete(CInstitution* building)
{
    for (int i = (int)m_aryIns.GetSize() - 1; i >= 0; --i)
        if (m_aryIns[i] && m_aryIns[i]->pIns == building) return Delete(i);
    return 1;
}

int CInstitution::DeleteIns(long id)
{
    return rec::Failed(rec::TryExec(m_pDatabase, "DELETE FROM INSTITUTION WHERE INS_RECNO = ?", {id})) ? 0 : 1;
}

// ============================================================ CWaterRoute

CWaterRoute::CWaterRoute(long id, CConstruction* con, CDatabase* db) : m_pConstruction(con), m_nID(id), m_bModify(0)
{
    m_pDatabase = db;
}

CWaterRoute::~CWaterRoute()
{
    if (m_nOpen != 0) {
        m_nOpen = 1;
        Exit();
    }
}

void CWaterRoute::Init()
{
    if (m_nOpen == 0 && !OpenRow(this, "WATERROUTE", "ROU_RECNO", m_nID)) return;
    ++m_nOpen;
}

void CWaterRoute::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0) return;
    rec::CloseRow(this);
}

int CWaterRoute::GetField(int index, int& value) { return m_pRecset ? m_pRecset->GetField((short)index, value) : 0; }
int CWaterRoute::GetField(int index, CString& value) { return m_pRecset ? m_pRecset->GetField((short)index, value) : 0; }
int CWaterRoute::SetField(int index, int& value) { return m_pRecset ? m_pRecset->SetField((short)index, value) : 0; }
int CWaterRoute::SetField(int index, CString& value) { return m_pRecset ? m_pRecset->SetField((short)index, value) : 0; }

int CWaterRoute::Delete(long id)
{
    return rec::Failed(rec::TryExec(m_pDatabase, "DELETE FROM WATERROUTE WHERE ROU_RECNO = ?", {id})) ? 0 : 1;
}
