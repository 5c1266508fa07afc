/*
 * Keeps a database row open through a counted recordset: derived records open m_pRecset and raise
 * m_nOpen, and Exit closes and frees the recordset when the count falls back to zero. Field
 * values, indexes and types are asked of that recordset, while column names and sizes come from
 * m_aryFieldInfo, which ReadFieldInfo fills and which stays usable with no row open. The PICPART
 * ranks depend on a switch in CDBSystem instead.
 */
#include "DBRecord.h"

#include "DBSystem.h"
#include "Recset.h"

// With the check switched off each of the three ranks reads as 4, whatever number is stored.
int PICPART::KouRank() const { return CDBSystem::m_KouCheck ? m_nKouRank : 4; }
int PICPART::SyuRank() const { return CDBSystem::m_KouCheck ? m_nSyuRank : 4; }
int PICPART::SaiRank() const { return CDBSystem::m_KouCheck ? m_nSaiRank : 4; }

CDBRecord::CDBRecord() : m_pRecset(NULL), m_pDatabase(NULL), m_nOpen(0) {}

CDBRecord::~CDBRecord()
{
    // Owners release their records before deleting them; a recordset left
    // behind is closed here rather than leaked.
    if (m_pRecset) {
        try {
            m_pRecset->RClose();
        } catch (CException* e) {
            e->Delete();
        }
        delete m_pRecset;
        m_pRecset = NULL;
    }
}

void CDBRecord::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0 || !m_pRecset) return;
    // The member is cleared before the close, so a throw from RClose cannot leave it pointing at a
    // freed recordset that the destructor would delete again.
    CRecset* rs = m_pRecset;
    m_pRecset = NULL;
    try {
        if (rs->IsOpen()) rs->RClose();
    } catch (CException*) {
        // The pending edit could not be written: the row stays as it was in
        // the database and the caller hears of it.
        delete rs;
        throw;
    }
    delete rs;
}

int CDBRecord::FieldCount() { return (int)m_aryFieldInfo.GetSize(); }

CString& CDBRecord::FieldName(int index)
{
    // A reference is returned, so a bad index needs a string that outlives the call; it is emptied
    // each time because a caller can write into it.
    static CString none;
    if (index < 0 || index >= m_aryFieldInfo.GetSize()) {
        none.Empty();
        return none;
    }
    return m_aryFieldInfo[index].m_strName;
}

int CDBRecord::GetField(const char* name, CByteArray& value) { return m_pRecset ? m_pRecset->GetField(name, value) : 0; }
int CDBRecord::GetField(const char* name, CString& value) { return m_pRecset ? m_pRecset->GetField(name, value) : 0; }
int CDBRecord::GetField(const char* name, int& value) { return m_pRecset ? m_pRecset->GetField(name, value) : 0; }
int CDBRecord::SetField(const char* name, CByteArray& value) { return m_pRecset ? m_pRecset->SetField(name, value) : 0; }
int CDBRecord::SetField(const char* name, CString& value) { return m_pRecset ? m_pRecset->SetField(name, value) : 0; }
int CDBRecord::SetField(const char* name, int& value) { return m_pRecset ? m_pRecset->SetField(name, value) : 0; }
// -1 stands for a closed row here, because 0 is a possible column index.
int CDBRecord::GetFieldIndex(const char* name) { return m_pRecset ? m_pRecset->GetFieldIndex(name) : -1; }
int CDBRecord::GetFieldType(int index) { return m_pRecset ? (int)m_pRecset->GetFieldType((short)index) : 0; }
int CDBRecord::GetFieldType(const char* name) { return m_pRecset ? (int)m_pRecset->GetFieldType(name) : 0; }

long CDBRecord::GetFieldSize(int index)
{
    if (index < 0 || index >= m_aryFieldInfo.GetSize()) return 0;
    const CODBCFieldInfo& f = m_aryFieldInfo[index];
    // Character columns report their declared length, so a VARCHAR of 50 gives 50; other types
    // give 0.
    if (f.m_nSQLType == SQL_CHAR || f.m_nSQLType == SQL_VARCHAR || f.m_nSQLType == SQL_LONGVARCHAR)
        return (long)f.m_nPrecision;
    return 0;
}

long CDBRecord::GetFieldSize(const char* name)
{
    if (!name) return 0;
    for (int i = 0; i < m_aryFieldInfo.GetSize(); ++i)
        if (m_aryFieldInfo[i].m_strName.CompareNoCase(name) == 0) return GetFieldSize(i);
    return 0;
}

int CDBRecord::CopyFieldsByList(CRecset* source, const char** names)
{
    return m_pRecset ? m_pRecset->CopyFieldsByList(source, names) : 0;
}

void CDBRecord::ReadFieldInfo(CRecset& rs)
{
    m_aryFieldInfo.RemoveAll();
    for (short i = 0; i < rs.GetODBCFieldCount(); ++i) {
        CODBCFieldInfo info;
        rs.GetODBCFieldInfo(i, info);
        m_aryFieldInfo.Add(info);
    }
}

// On success rs stays open at its first row, and closing it is left to the caller.
int CDBRecord::ReadFieldInfo(CRecset& rs, const char* table, const char* filter)
{
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    rs.m_strFilter = filter ? filter : "";
    CString sql = "SELECT * FROM ";
    sql += table;
    try {
        if (!rs.Open(sql)) return 0;
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    ReadFieldInfo(rs);
    return 1;
}
