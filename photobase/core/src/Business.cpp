// Businesses and business masters of the database system object, and the
// exchange of business masters with CSV files.
#include "DBSystem.h"
#include "PhotobaseApp.h"

#include <afxcmn.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "DBSchema.h"
#include "Recset.h"
#include "dbms/odbc.h"
#include "Normalise.h"

// Keeps in-memory lists of businesses (ENTERPRISE) and business masters (ENTMASTER) beside their
// tables, and carries the item trees in MASTER to and from CSV. List entries pair a row's number
// and name with an object made and freed through the function pointers here, which may be NULL.
// The first Init fills both lists and the matching last Exit frees them; creating and deleting
// work on the row first and the list after. On import, CreateFromCSV adds a business master when
// the second field changes, then CreateMstFromCsv adds the items by which a line differs from
// those before it. Export writes one line per leaf.
CEnterprise* (*CDBSystem::s_pfnNewEnterprise)(CDatabase*, long) = NULL;
void (*CDBSystem::s_pfnDeleteEnterprise)(CEnterprise*) = NULL;
CEntMaster* (*CDBSystem::s_pfnNewEntMaster)(CDatabase*, long) = NULL;
void (*CDBSystem::s_pfnDeleteEntMaster)(CEntMaster*) = NULL;
// Number of the level 1 item added last by the CSV import. Deeper items store it in MST_ROOT, so
// it has to be set before they are written.
long CDBSystem::s_lRootNo = 0;

namespace {

// The column names must stay equal to kCsvFields, or an exported file would be refused by
// CheckCsvFile when it is imported again.
const char kCsvHeader[] = "ＩＤ,事業区分(レベル0),工事区分(レベル1),工種(レベル2),種別(レベル3),細別(レベル4)\n";
const char* const kCsvFields[] = {"ＩＤ", "事業区分(レベル0)", "工事区分(レベル1)", "工種(レベル2)", "種別(レベル3)",
                                  "細別(レベル4)"};
// Size of the position counters in m_aryMstSort. Index 0 is unused because levels start at 1, so
// levels 1 to 9 can be stored and an item at level 10 is refused.
const int kMaxLevels = 10;

// Opens sql on rs and calls row() with the recordset standing on each row in
// turn. 0 when the table cannot be read (a database error included).
template <class Row>
int ReadRows(CRecset& rs, const char* sql, Row row)
{
    // Rows already passed to row() before a database error keep their effect, so a caller that
    // gets 0 may hold a partly filled list. Exceptions other than CDBException pass through to the
    // caller.
    try {
        if (!rs.Open(sql)) return 0;
        // An empty result must skip the loop, because its body calls row() before the first
        // MoveNext.
        if (rs.GetRecordCount() > 0) {
            do {
                row();
            } while (rs.MoveNext() == 1 && !rs.IsEOF());
        }
        rs.RClose();
    } catch (CDBException* ex) {
        ex->Delete();
        return 0;
    }
    return 1;
}

// Without a factory the entry gets a NULL object but still carries its number and name, so users
// of the lists must expect NULL.
CEnterprise* NewEnt(CDatabase* db, long no)
{
    return CDBSystem::s_pfnNewEnterprise ? CDBSystem::s_pfnNewEnterprise(db, no) : NULL;
}
void FreeEnt(CEnterprise* e)
{
    if (e && CDBSystem::s_pfnDeleteEnterprise) CDBSystem::s_pfnDeleteEnterprise(e);
}
CEntMaster* NewEMst(CDatabase* db, long no)
{
    return CDBSystem::s_pfnNewEntMaster ? CDBSystem::s_pfnNewEntMaster(db, no) : NULL;
}
void FreeEMst(CEntMaster* e)
{
    if (e && CDBSystem::s_pfnDeleteEntMaster) CDBSystem::s_pfnDeleteEntMaster(e);
}

void Normalise(CString& s)
{
    PbConvStdString(s);
}

// One master entry of a tree read from MASTER.
struct MstNode {
    long no;
    // Number of the item above this one; 0 marks a root item, which is where the export starts
    // walking.
    long parent;
    int sort;
    CString name;
};

}  // namespace

void CDBSystem::Init()
{
    // Calls nest: only the first one loads, and it takes the business masters of type 0. Later
    // calls just count, so each Init needs its own Exit.
    if (m_nInitCount == 0) {
        GetItemInfo();
        GetEMstInfo(0);
    }
    ++m_nInitCount;
}

void CDBSystem::Exit()
{
    // An Exit without a matching Init is ignored, which keeps the count from going negative and
    // the next Init from skipping its load.
    if (m_nInitCount <= 0) return;
    if (--m_nInitCount == 0) {
        DelAllItem();
        DelAllEMst();
    }
}

int CDBSystem::GetItemInfo()
{
    // The old objects are freed before the connection is checked, so pointers handed out earlier
    // are no longer valid after this call, even when it returns 0.
    DelAllItem();
    if (!m_pdb) return 0;
    CRecset rs(m_pdb);
    rs.m_strFilter = "ENT_RECNO > 0";
    rs.m_strSort = "ENT_RECNO";
    return ReadRows(rs, "SELECT * FROM ENTERPRISE", [&] {
        ENTINFO e;
        // GetField takes an int by reference and the entry's number is not an int, hence the
        // detour through a local variable.
        int no = 0;
        rs.GetField("ENT_RECNO", no);
        rs.GetField("ENT_NAME", e.strName);
        e.lNo = no;
        e.pEnt = NewEnt(m_pdb, no);
        m_aryEnt.Add(e);
    });
}

void CDBSystem::DelItemInfo(int index)
{
    FreeEnt(m_aryEnt[index].pEnt);
    m_aryEnt.RemoveAt(index);
}

void CDBSystem::DelAllItem()
{
    for (int i = 0; i < m_aryEnt.GetSize(); ++i) FreeEnt(m_aryEnt[i].pEnt);
    m_aryEnt.RemoveAll();
}

CEnterprise* CDBSystem::FindByID(int number)
{
    // NULL means either that no entry has the number or that the entry was made without an object.
    for (int i = 0; i < m_aryEnt.GetSize(); ++i)
        if (m_aryEnt[i].lNo == number) return m_aryEnt[i].pEnt;
    return NULL;
}

CEnterprise* CDBSystem::FindByName(const char* name)
{
    int i = FindArrayID(name);
    return i < 0 ? NULL : m_aryEnt[i].pEnt;
}

int CDBSystem::FindArrayID(const char* name)
{
    // The comparison is exact and the first match wins. A NULL name is looked up as the empty
    // string.
    for (int i = 0; i < m_aryEnt.GetSize(); ++i)
        if (m_aryEnt[i].strName == (name ? name : "")) return i;
    return -1;
}

int CDBSystem::IsExistEnt(CRecset* rs, const char* name)
{
    // The search runs from the current row onward, so the recordset must stand on its first row
    // for the whole table to be covered. It is left on the match or past the last row.
    if (!rs || !rs->IsOpen() || rs->IsEOF()) return FALSE;
    do {
        CString n;
        rs->GetField("ENT_NAME", n);
        if (n == name) return TRUE;
    } while (rs->MoveNext() == 1 && !rs->IsEOF());
    return FALSE;
}

// New business rows are made under the ENTERPRISE lock, so two clients
// never create the same name twice.
BOOL CDBSystem::CreateEnt(const char* name, long* number)
{
    if (!m_pdb || !name) return FALSE;
    CRecset rs(m_pdb);
    rs.m_strSort = "ENT_RECNO";
    try {
        // The transaction starts before the names are read, so the check for an existing name and
        // the new row belong to one unit.
        rs.BeginTrans();
        if (!rs.Open("SELECT * FROM ENTERPRISE")) {
            rs.RollbackTrans();
            return FALSE;
        }
        if (IsExistEnt(&rs, name) || !rs.CanAppend()) {
            rs.RClose();
            // Nothing was changed on this path, so committing merely ends the transaction.
            rs.CommitTrans();
            return FALSE;
        }
        int no = rs.AppendAutoNum("ENT_RECNO");
        if (no < 0) {
            rs.RClose();
            rs.RollbackTrans();
            return FALSE;
        }
        // SetField takes a non-const CString reference, so the name needs a variable of its own.
        CString n = name;
        rs.SetField("ENT_NAME", n);
        rs.RClose();
        rs.CommitTrans();
        // The list is extended only after the commit; a row that was rolled back therefore does
        // not show up in memory. The caller's number is likewise written on success alone.
        ENTINFO e;
        e.lNo = no;
        e.strName = name;
        e.pEnt = NewEnt(m_pdb, no);
        m_aryEnt.Add(e);
        if (number) *number = no;
        return TRUE;
    } catch (CDBException* ex) {
        ex->Delete();
        rs.RollbackTrans();
        return FALSE;
    }
}

CEnterprise* CDBSystem::Create(const char* name)
{
    // CreateEnt adds at the end of the list, so the last entry is the new one. Without a factory
    // this returns NULL although the row was made.
    return CreateEnt(name) ? m_aryEnt[m_aryEnt.GetSize() - 1].pEnt : NULL;
}

void CDBSystem::Delete(int index)
{
    if (index < 0 || index >= m_aryEnt.GetSize()) return;
    CRecset rs(m_pdb);
    CString sql;
    sql.Format("SELECT * FROM ENTERPRISE WHERE ENT_RECNO = %ld", m_aryEnt[index].lNo);
    try {
        if (rs.Open(sql) && !rs.IsEOF()) rs.Erase();
        rs.RClose();
    } catch (CDBException* ex) {
        ex->Delete();
    }
    // Frees the object as well, so any pointer to it obtained from Create, FindByID or FindByName
    // ends here. Entries behind it move down by one index.
    DelItemInfo(index);
}

void CDBSystem::Delete(CEnterprise* ent)
{
    for (int i = 0; i < m_aryEnt.GetSize(); ++i)
        if (m_aryEnt[i].pEnt == ent) {
            Delete(i);
            // The array has shifted and ent may have been freed, so the loop must not go on.
            return;
        }
}

int CDBSystem::ReBuildEnt()
{
    CRecset rs(m_pdb);
    rs.m_strFilter = "ENT_RECNO > 0";
    rs.m_strSort = "ENT_RECNO";
    CArray<ENTINFO, ENTINFO&> fresh;
    int read = ReadRows(rs, "SELECT * FROM ENTERPRISE", [&] {
        ENTINFO e;
        int no = 0;
        rs.GetField("ENT_RECNO", no);
        rs.GetField("ENT_NAME", e.strName);
        e.lNo = no;
        // Rows are matched to the old entries by name, not by number: a business renamed in the
        // table counts as new and gets a new object.
        int old = FindArrayID(e.strName);
        if (old >= 0) {
            // The program's object keeps its identity.
            e.pEnt = m_aryEnt[old].pEnt;
            // Taking the entry out of the old list protects its object from DelAllItem below. With
            // A and B in memory and B and C in the table, B keeps its object, C gets a new one,
            // and only A is left to be freed.
            m_aryEnt.RemoveAt(old);
        } else {
            e.pEnt = NewEnt(m_pdb, no);
        }
        fresh.Add(e);
    });
    if (!read) return 0;
    DelAllItem();
    m_aryEnt.Copy(fresh);
    return 1;
}

int CDBSystem::GetEMstInfo(int type)
{
    DelAllEMst();
    // Business masters come from m_pDatabase when it is set, otherwise from m_pdb. CreateEMst,
    // DeleteEMst and the export choose the same way, so that the numbers in the list refer to the
    // same table.
    CDatabase* db = m_pDatabase ? m_pDatabase : m_pdb;
    if (!db) return 0;
    CRecset rs(db);
    rs.m_strFilter.Format("EMS_TYPE=%d", type);
    rs.m_strSort = "EMS_RECNO";
    return ReadRows(rs, "SELECT * FROM ENTMASTER", [&] {
        EMSTINFO e;
        int no = 0;
        rs.GetField("EMS_RECNO", no);
        rs.GetField("EMS_NAME", e.strName);
        e.lNo = no;
        e.pEMst = NewEMst(db, no);
        m_aryEMst.Add(e);
    });
}

CEntMaster* CDBSystem::FindByEMstID(int number)
{
    for (int i = 0; i < m_aryEMst.GetSize(); ++i)
        if (m_aryEMst[i].lNo == number) return m_aryEMst[i].pEMst;
    return NULL;
}

CEntMaster* CDBSystem::CreateEMst(const char* name, int type)
{
    CDatabase* db = m_pDatabase ? m_pDatabase : m_pdb;
    CRecset rs(db);
    rs.m_strSort = "EMS_RECNO";
    try {
        // Unlike CreateEnt, no existing name is looked for, so several business masters may share
        // one name.
        if (!rs.Open("SELECT * FROM ENTMASTER") || !rs.CanAppend()) return NULL;
        int no = rs.AppendAutoNum("EMS_RECNO");
        if (no < 0) return NULL;
        CString n = name ? name : "";
        rs.SetField("EMS_TYPE", type);
        rs.SetField("EMS_NAME", n);
        rs.RClose();
        EMSTINFO e;
        e.lNo = no;
        e.strName = n;
        e.pEMst = NewEMst(db, no);
        m_aryEMst.Add(e);
        return e.pEMst;
    } catch (CDBException* ex) {
        ex->Delete();
        return NULL;
    }
}

void CDBSystem::DelEMstInfo(int index)
{
    FreeEMst(m_aryEMst[index].pEMst);
    m_aryEMst.RemoveAt(index);
}

void CDBSystem::DelAllEMst()
{
    for (int i = 0; i < m_aryEMst.GetSize(); ++i) FreeEMst(m_aryEMst[i].pEMst);
    m_aryEMst.RemoveAll();
}

void CDBSystem::DeleteEMst(int index)
{
    if (index < 0 || index >= m_aryEMst.GetSize()) return;
    CRecset rs(m_pDatabase ? m_pDatabase : m_pdb);
    CString sql;
    sql.Format("SELECT * FROM ENTMASTER WHERE EMS_RECNO = %ld", m_aryEMst[index].lNo);
    try {
        if (rs.Open(sql) && !rs.IsEOF()) rs.Erase();
        rs.RClose();
    } catch (CDBException* ex) {
        ex->Delete();
    }
    DelEMstInfo(index);
}

void CDBSystem::DeleteEMst(CEntMaster* emst)
{
    for (int i = 0; i < m_aryEMst.GetSize(); ++i)
        if (m_aryEMst[i].pEMst == emst) {
            DeleteEMst(i);
            return;
        }
}

// ---------------------------------------------------------------- CSV files

int CDBSystem::GetCsvData(const CString& line, int field, CString& out, BOOL normalise)
{
    // Fields count from 0 and every comma separates; quotes have no special meaning. For field 1
    // of "12,A,B" the first comma is at 2, so start is 3, end is 4 and the value is "A".
    int start = 0;
    for (int i = 0; i < field; ++i) {
        int comma = line.Find(',', start);
        // A missing field returns 0 and leaves out untouched, while an empty one returns 1: "12,"
        // has an empty field 1 but no field 2. GetLevel relies on this difference to find where a
        // line ends.
        if (comma < 0) return 0;
        start = comma + 1;
    }
    if (start > line.GetLength()) return 0;
    int end = line.Find(',', start);
    CString v = end < 0 ? line.Mid(start) : line.Mid(start, end - start);
    v.TrimRight("\r\n");
    // Item names are normalised so that names on different lines compare in one form; the header
    // check asks for the raw text instead.
    if (normalise) {
        Normalise(v);
        v.TrimRight();
    }
    out = v;
    return 1;
}

int CDBSystem::CheckCsvFile(const CString& line)
{
    for (int i = 0; i < 6; ++i) {
        CString f;
        // A header with fewer columns is accepted as long as those present match, and columns
        // after the sixth are not looked at.
        if (!GetCsvData(line, i, f, FALSE)) return 1;
        if (f != kCsvFields[i]) return 0;
    }
    return 1;
}

int CDBSystem::GetLevel(const CString& line, CStringArray& names)
{
    // Level n stands in field n + 1, since field 0 is the ID and field 1 the business master.
    // Returns the first level whose name differs from the remembered one, or the level at which
    // the line or the array ends.
    int level = 1;
    for (;; ++level) {
        CString f;
        if (level >= names.GetSize() || !GetCsvData(line, level + 1, f, TRUE)) return level;
        if (f != names[level]) {
            names[level] = f;
            // Names below a changed level belonged to the old parent. If they stayed, a child of
            // the same name under the new parent would be taken for an existing one.
            for (int j = level + 1; j < names.GetSize(); ++j) names[j].Empty();
            return level;
        }
    }
}

int CDBSystem::CreateMstFromCsv(long emsNo, CRecset& master, const CString& line, CStringArray& names,
                                CDWordArray& parents)
{
    // Each pass adds at most one item. GetLevel has by then stored its name, so the next pass
    // finds it equal and moves on to a deeper level, until the line has nothing new.
    for (;;) {
        int level = GetLevel(line, names);
        // The line ends at its last field. A line that stops short of the
        // one before it names entries that exist already: nothing is added,
        // and the earlier line's deeper names stay for the lines that follow.
        CString field;
        if (level < names.GetSize() && !GetCsvData(line, level + 1, field, TRUE)) return 1;
        if (level >= names.GetSize() || names[level].IsEmpty()) {
            for (int j = level; j < m_aryMstSort.GetSize(); ++j) m_aryMstSort[j] = 0;
            return 1;
        }
        // Levels deeper than the sort counters have no room: the line is refused.
        if (level >= kMaxLevels) return 0;
        // Positions count from 1 within a parent, and deeper counters restart. After "1,A,B,C",
        // the line "2,A,B,D" finds B unchanged and adds D at level 2 with position 2, under the
        // number kept in parents[1].
        m_aryMstSort[level] = m_aryMstSort[level] + 1;
        for (int j = level + 1; j < m_aryMstSort.GetSize(); ++j) m_aryMstSort[j] = 0;
        if (!master.CanAppend()) return 0;
        int no = master.AppendAutoNum("MASTER", "MST_RECNO");
        if (no < 0) return 0;
        // Set before the fields are filled, so that a level 1 item carries its own number as
        // MST_ROOT.
        if (level == 1) s_lRootNo = no;
        parents[level] = (DWORD)no;
        int parent = level == 1 ? 0 : (int)parents[level - 1];
        int sort = (int)m_aryMstSort[level];
        int root = (int)s_lRootNo;
        int ems = (int)emsNo;
        CString name = names[level];
        master.SetField("MST_PARENT", parent);
        master.SetField("MST_SORT", sort);
        master.SetField("MST_ROOT", root);
        master.SetField("EMS_RECNO", ems);
        master.SetField("MST_NAME", name);
        // Writes the row before the next pass appends another; a failed write raises CDBException,
        // which CreateFromCSV catches.
        master.Dispose();
    }
}

int CDBSystem::CreateFromCSV(const char* path, int type)
{
    // Other readers of the same file are let in.
    CStdioFile file(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeText);
    // Emptying the array first makes SetSize hand out zeroed elements; otherwise the counters of
    // an earlier import would go on counting.
    m_aryMstSort.RemoveAll();
    m_aryMstSort.SetSize(kMaxLevels);
    CDWordArray parents;
    parents.SetSize(20);
    CStringArray names;
    names.SetSize(20);
    CString line;
    if (!file.ReadString(line) || !CheckCsvFile(line)) {
        AfxReportErrorText("ファイルが正しくありません。内容を確認の上もう一度実行してください。", 0x10);
        return 0;
    }
    // The import writes to the tables only. The list in m_aryEMst does not change until
    // GetEMstInfo is called.
    CRecset ems(m_pdb), master(m_pdb);
    ems.m_strSort = "EMS_RECNO";
    master.m_strSort = "MST_RECNO";
    try {
        if (!ems.Open("SELECT * FROM ENTMASTER") || !master.Open("SELECT * FROM MASTER")) return 0;
        CString previous;
        bool first = true;
        long emsNo = 1;
        while (file.ReadString(line)) {
            line.TrimRight("\r\n");
            if (line.IsEmpty()) continue;
            CString name;
            GetCsvData(line, 1, name, TRUE);
            // Only the line before is compared, so the lines of one business master must stand
            // together; a name that returns later in the file starts another one.
            if ((first || name != previous) && ems.CanAppend()) {
                // Numbered after the table's highest business master.
                emsNo = ems.GetIdentity("ENTMASTER", "EMS_RECNO") + 1;
                ems.Append();
                int no = (int)emsNo;
                ems.SetField("EMS_RECNO", no);
                ems.SetField("EMS_TYPE", type);
                ems.SetField("EMS_NAME", name);
                ems.Dispose();
                previous = name;
                first = false;
                // A new business master starts its level names afresh; the
                // positions of the root items count on through the file.
                for (int j = 0; j < names.GetSize(); ++j) names[j].Empty();
                for (int j = 2; j < m_aryMstSort.GetSize(); ++j) m_aryMstSort[j] = 0;
            }
            CreateMstFromCsv(emsNo, master, line, names, parents);
        }
        ems.RClose();
        master.RClose();
    } catch (CDBException* ex) {
        ex->Delete();
        return 0;
    }
    return 1;
}

// The file is written beside the target under a name of its own and put in
// the target's place only when all of it was written: a failed export leaves
// the chosen file as it was.
int CDBSystem::CreateCsvFromMst(const char* path, int)
{
    if (!path || !*path) return 0;
    CString temp;
    // Standing in the target's folder keeps both names on one volume, which MoveFileEx needs here
    // because it is not allowed to copy. The process number separates exports running in different
    // processes.
    temp.Format("%s.%u.tmp", path, (unsigned)GetCurrentProcessId());
    CStdioFile file;
    if (!file.Open(temp, CFile::modeCreate | CFile::modeWrite | CFile::typeText)) return 0;
    bool written = false;
    try {
        file.WriteString(kCsvHeader);
        int running = 1;
        bool read = true;
        // Exports the business masters now in the list, which GetEMstInfo loads by type; the int
        // parameter is not used.
        for (int m = 0; m < m_aryEMst.GetSize() && read; ++m) {
            // The master trees of the business master, read whole.
            std::vector<MstNode> nodes;
            CRecset rs(m_pDatabase ? m_pDatabase : m_pdb);
            rs.m_strFilter.Format("EMS_RECNO = %ld", m_aryEMst[m].lNo);
            rs.m_strSort = "MST_PARENT, MST_RECNO";
            if (!rs.Open("SELECT * FROM MASTER")) {
                read = false;
                break;
            }
            if (rs.GetRecordCount() > 0) {
                do {
                    MstNode n;
                    int no = 0, parent = 0, sort = 0;
                    rs.GetField("MST_RECNO", no);
                    rs.GetField("MST_PARENT", parent);
                    // An item of an older database may have no position (0).
                    rs.GetField("MST_SORT", sort);
                    rs.GetField("MST_NAME", n.name);
                    n.no = no;
                    n.parent = parent;
                    n.sort = sort;
                    nodes.push_back(n);
                } while (rs.MoveNext() == 1 && !rs.IsEOF());
            }
            rs.RClose();
            // Root items in the order of their numbers, the items under a
            // parent by their position, equal positions by number: the same
            // order on every engine, whatever it does with empty positions.
            std::stable_sort(nodes.begin(), nodes.end(), [](const MstNode& a, const MstNode& b) {
                if (a.parent != b.parent) return a.parent < b.parent;
                if (a.parent != 0 && a.sort != b.sort) return a.sort < b.sort;
                return a.no < b.no;
            });
            // Depth first: a leaf writes its path.
            struct Writer {
                CStdioFile& f;
                std::vector<MstNode>& nodes;
                int& running;
                void Walk(long parent, const CString& prefix)
                {
                    // The nodes are already sorted, so scanning them in order yields the children
                    // of a parent in order. Items whose parent chain does not lead to 0 are not
                    // reached and not written.
                    for (const auto& n : nodes) {
                        if (n.parent != parent) continue;
                        CString text;
                        text.Format("%s,%s", (LPCTSTR)prefix, (LPCTSTR)n.name);
                        bool leaf = true;
                        for (const auto& c : nodes)
                            if (c.parent == n.no) leaf = false;
                        if (leaf) {
                            CString out;
                            // The number runs on across all business masters of the file. Business
                            // master A with root B and leaves C and D gives "1,A,B,C" and
                            // "2,A,B,D"; the import does not use this number.
                            out.Format("%d,%s\n", running++, (LPCTSTR)text);
                            f.WriteString(out);
                        } else {
                            Walk(n.no, text);
                        }
                    }
                }
            } w{file, nodes, running};
            w.Walk(0, m_aryEMst[m].strName);
        }
        file.Close();
        // If a table could not be opened, the file is still closed properly but stays unwritten in
        // this sense, so the temporary file is deleted below.
        written = read;
    } catch (CException* ex) {
        ex->Delete();
        try {
            // Abort closes the file without raising an error, so that DeleteFile can remove it.
            file.Abort();
        } catch (...) {
        }
    }
    if (written && MoveFileEx(temp, path, MOVEFILE_REPLACE_EXISTING)) return 1;
    DeleteFile(temp);
    return 0;
}

int CDBSystem::InitDatabase()
{
    CDlgInitProgress progress;
    progress.Create();
    char step[256] = {0};
    ::LoadString(rc::ThisModule(), 9, step, sizeof step);   // "データテーブル作成中"
    progress.SetTexts(step, NULL);
    progress.SetPos(0);
    CDBSchema schema;
    // The outcome of creating the tables is kept in m_nStatus. The return value is 0 only when the
    // tables were made but the CSV file is not there.
    m_nStatus = schema.CreateDatabase(m_strDSN);
    if (m_nStatus) {
        CFileStatus st;
        if (!CFile::GetStatus("体系DATA.csv", st)) return 0;
        ::LoadString(rc::ThisModule(), 10, step, sizeof step);   // "事業マスター作成中"
        progress.SetTexts(step, NULL);
        progress.SetPos(60);
        if (m_pdb) {
            try {
                // CreateFromCSV only appends, so both tables are emptied first; otherwise a
                // repeated initialisation would add every entry again. An error while deleting
                // does not stop the import.
                m_pdb->ExecuteSQL("DELETE FROM ENTMASTER");
                m_pdb->ExecuteSQL("DELETE FROM MASTER");
            } catch (CDBException* ex) {
                ex->Delete();
            }
            CreateFromCSV("体系DATA.csv", 0);
        }
    }
    progress.SetPos(100);
    return 1;
}
