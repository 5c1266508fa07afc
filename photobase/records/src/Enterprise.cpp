// Businesses with their constructions, business master categories with
// their root items, master items with their trees; and the record objects
// the database system object's business and master lists hold.
#include "Enterprise.h"

#include <afxwin.h>

#include <string.h>

#include <vector>

#include "Construction.h"
#include "DBSystem.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

const char kDamaged[] =
    "工事情報に無効なデータが含まれています。データベースユーティリティの「データ修復-写真情報の修復」を実行してください。";
// Set at the first warning and not reset here, so later list loads in the same process stay quiet.
BOOL g_damagedShown = FALSE;

// The list objects of the database system object come from here.
struct Factories {
    // The static object s_factories runs this during static initialization, so the hooks are
    // filled without an explicit call. Lambdas without captures convert to the plain function
    // pointers the hooks hold.
    Factories()
    {
        CDBSystem::s_pfnNewEnterprise = [](CDatabase* db, long no) { return new CEnterprise(no, db); };
        CDBSystem::s_pfnDeleteEnterprise = [](CEnterprise* e) { delete e; };
        CDBSystem::s_pfnNewEntMaster = [](CDatabase* db, long no) { return new CEntMaster(no, db); };
        CDBSystem::s_pfnDeleteEntMaster = [](CEntMaster* e) { delete e; };
    }
} s_factories;

}  // namespace

// ============================================================ CEnterprise

CEnterprise::CEnterprise(long id, CDatabase* db) : m_nID(id)
{
    m_pDatabase = db;
    // Reads the name at once, so m_strName can be used without Init.
    GetFieldInfo();
}

CEnterprise::~CEnterprise()
{
    if (m_nOpen != 0) {
        // Dropping the count to 1 makes a single Exit close the row, however many Init calls are
        // still open. The DelAllItem below also frees entries added while the object was closed,
        // for example by CreateItem.
        m_nOpen = 1;
        Exit();
    }
    DelAllItem();
}

int CEnterprise::GetFieldInfo()
{
    CRecset rs(m_pDatabase);
    CString filter;
    // Number 0 means there is no row yet; the condition "1 = 0" then selects nothing while the
    // query still describes the table's columns.
    if (m_nID != 0) filter.Format("%s = %ld", "ENT_RECNO", m_nID);
    else filter = "1 = 0";
    if (!ReadFieldInfo(rs, "ENTERPRISE", filter)) return 0;
    if (m_nID != 0 && !rs.IsEOF()) rs.GetField("ENT_NAME", m_strName);
    rec::SafeRClose(rs);
    return 1;
}

void CEnterprise::Init(int flag)
{
    // Openings are counted: only the first reads the row and the construction list, and a nested
    // call ignores its flag and keeps the list as loaded. When the row can't be opened the count
    // stays 0, so a following Exit does nothing.
    if (m_nOpen == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("%s = %ld", "ENT_RECNO", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM ENTERPRISE");
        } catch (CDBException* e) {
            e->Delete();
        }
        if (!opened) {
            delete rs;
            return;
        }
        m_pRecset = rs;
        GetItemInfo(m_nID, flag);
    }
    ++m_nOpen;
}

void CEnterprise::Exit()
{
    if (m_nOpen <= 0) return;
    // With two Init calls the count runs 1, 2, then 1, 0 on the way back; only the last Exit frees
    // the list. Pointers obtained from FindByID or FindByName are dead after that.
    if (--m_nOpen > 0) return;
    rec::CloseRow(this);
    DelAllItem();
}

int CEnterprise::GetItemInfo(long id, int flag)
{
    DelAllItem();
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("%s = %ld", "ENT_RECNO", id);
    // The IS NULL test is needed because comparing NULL with 40 yields unknown in SQL, which would
    // drop constructions that have no CON_USER value.
    if (flag) rs.m_strFilter += " AND ( CON_USER IS NULL OR NOT CON_USER = 40)";
    rs.m_strSort = "CON_RECNO";
    BOOL damaged = FALSE;
    try {
        // An enterprise without constructions also returns 0, so 0 doesn't by itself mean an
        // error.
        if (!rs.Open("SELECT * FROM CONSTRUCTION") || rs.IsEOF()) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            CONINFO e;
            int no = 0;
            rs.GetField("CON_RECNO", no);
            rs.GetField("工事名称", e.strName);
            e.lNo = no;
            e.pCon = new CConstruction(no, this, NULL, m_pDatabase);
            // A construction number of 0 marks damaged data. The entry is still listed, and the
            // warning waits until the recordset is closed.
            if (no == 0) damaged = TRUE;
            m_aryCon.Add(e);
        }
        rec::SafeRClose(rs);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    if (damaged && !g_damagedShown) {
        g_damagedShown = TRUE;
        AfxMessageBox(kDamaged, MB_OK);
    }
    return 1;
}

void CEnterprise::DelItemInfo(int i)
{
    // Frees the object but leaves its slot in the array; callers must remove the entry afterwards,
    // since it now holds NULL.
    delete m_aryCon[i].pCon;
    m_aryCon[i].pCon = NULL;
}

void CEnterprise::DelAllItem()
{
    for (int i = 0; i < m_aryCon.GetSize(); ++i) DelItemInfo(i);
    m_aryCon.RemoveAll();
}

CConstruction* CEnterprise::FindByID(int id)
{
    for (int i = 0; i < m_aryCon.GetSize(); ++i)
        if (m_aryCon[i].lNo == id) return m_aryCon[i].pCon;
    return NULL;
}

CConstruction* CEnterprise::FindByName(const char* name)
{
    int i = FindArrayID(name);
    return i < 0 ? NULL : m_aryCon[i].pCon;
}

int CEnterprise::FindArrayID(const char* name)
{
    // The match is exact and case sensitive, and the first hit wins. A null name skips the loop
    // and gives -1.
    for (int i = 0; name && i < m_aryCon.GetSize(); ++i)
        if (strcmp(m_aryCon[i].strName, name) == 0) return i;
    return -1;
}

int CEnterprise::IsExistCon(CRecset* rs, const char* name)
{
    if (!rs || !rs->IsOpen()) return 0;
    // Walks on from the current row and leaves the recordset on the match. Comparing again here
    // keeps the test case sensitive even where the database's own comparison ignores case: "abc"
    // found for "ABC" is not a duplicate.
    for (; !rs->IsEOF(); rs->MoveNext()) {
        int ent = 0;
        CString n;
        rs->GetField("ENT_RECNO", ent);
        rs->GetField("工事名称", n);
        if (ent == m_nID && n == (name ? name : "")) return 1;
    }
    return 0;
}

CConstruction* CEnterprise::CreateItem(const char* name, CMaster* master, int flag)
{
    CString conName = name ? name : "";
    long no = -1;
    {
        // The name test and the new row run under the construction table's
        // lock, so that two clients never make the same name twice.
        CRecset rs(m_pDatabase);
        // Every way out of this block must end the transaction. A name already taken ends in a
        // commit because nothing was written; the failures roll back.
        rs.BeginTrans();
        try {
            rs.m_strFilter.Format("%s = %ld AND [工事名称] = %s", "ENT_RECNO", m_nID,
                                  (LPCTSTR)rec::Lit(m_pDatabase, conName));
            if (!rs.Open("SELECT * FROM CONSTRUCTION")) {
                rs.RollbackTrans();
                return NULL;
            }
            BOOL exists = IsExistCon(&rs, conName);
            rec::SafeRClose(rs);
            if (exists) {
                rs.CommitTrans();
                return NULL;
            }
            // The name condition served only the test above and must not carry over into the
            // append.
            rs.m_strFilter.Empty();
            no = rs.AppendAutoNum("CONSTRUCTION", "CON_RECNO");
            if (no < 0) {
                rs.RollbackTrans();
                return NULL;
            }
            int ent = (int)m_nID;
            // Owner and name are set in the same transaction as the new number, so an error in
            // either takes the numbered row back too.
            rs.SetField("ENT_RECNO", ent);
            rs.SetField("工事名称", conName);
            rs.RClose();
            rs.CommitTrans();
        } catch (CDBException* e) {
            e->Delete();
            rs.RollbackTrans();
            return NULL;
        }
    }
    CConstruction* con = new CConstruction(no, this, master, m_pDatabase);
    // Without a master the construction gets a first box bearing its own name. The row is already
    // committed by now, so if the box can't be made the row has to be removed with DeleteItem; a
    // rollback would no longer reach it.
    if (!master) {
        con->Init(1, flag);
        if (!con->CreateCab(conName)) {
            con->DeleteItem(0);
            try {
                con->Exit();
            } catch (CDBException* e) {
                e->Delete();
            }
            delete con;
            return NULL;
        }
        try {
            con->Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    CONINFO e;
    e.lNo = no;
    e.strName = conName;
    e.pCon = con;
    // The list owns the object from here on; the returned pointer is for use only and must not be
    // deleted by the caller.
    m_aryCon.Add(e);
    return con;
}

int CEnterprise::DeleteItem(int index)
{
    // An index outside the list counts as success, since there is nothing to delete; the overload
    // below treats an unlisted construction the same way.
    if (index < 0 || index >= m_aryCon.GetSize()) return 1;
    return DeleteItem(m_aryCon[index].pCon, 0);
}

int CEnterprise::DeleteItem(CConstruction* con, int kind)
{
    int at = -1;
    for (int i = 0; i < m_aryCon.GetSize(); ++i)
        if (m_aryCon[i].pCon == con) at = i;
    if (at < 0 || !con) return 1;
    BOOL opened = FALSE;
    // The construction must be open for its deletion. If it was closed it is opened here, and
    // closed again only when the object survives.
    if (!con->m_pRecset) {
        con->Init(1, 1);
        opened = TRUE;
    }
    int r = con->DeleteItem(kind);
    // Only kind 0 with a successful result removes the object from the list. Any other kind, or a
    // failure, leaves the object and its entry in place, so the caller's pointer stays valid.
    if (kind != 0 || !r) {
        if (opened) {
            try {
                con->Exit();
            } catch (CDBException* e) {
                e->Delete();
            }
        }
        return r;
    }
    // From here the caller's pointer is dead.
    DelItemInfo(at);
    m_aryCon.RemoveAt(at);
    return r;
}

CConstruction* CEnterprise::CreateXmlCon(const char* name, int kind)
{
    CConstruction* con = FindByName(name);
    if (con) {
        // For a construction already listed, a negative kind returns it untouched, a positive kind
        // runs the deletion of that kind and returns the same object, and 0 deletes it wholly and
        // falls through to make a new one. A name not listed goes straight to CreateItem, whatever
        // the kind.
        if (kind < 0) return con;
        if (!DeleteItem(con, kind)) return NULL;
        if (kind > 0) return con;
    }
    return CreateItem(name, NULL, 1);
}

// Brings the list in line with the table while keeping existing objects, so pointers held
// elsewhere survive. With A and B listed and B and C in the table, B is taken over, C is made new
// and A is freed.
int CEnterprise::ReBuildCon(CMaster* master)
{
    CRecset rs(m_pDatabase);
    rs.m_strSort = "CON_RECNO";
    rs.m_strFilter.Format("%s = %ld", "ENT_RECNO", m_nID);
    CArray<CONINFO, CONINFO&> fresh;
    try {
        if (!rs.Open("SELECT * FROM CONSTRUCTION")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            CONINFO e;
            int no = 0;
            rs.GetField("CON_RECNO", no);
            rs.GetField("工事名称", e.strName);
            e.lNo = no;
            int old = FindArrayID(e.strName);
            if (old >= 0) {
                e.pCon = m_aryCon[old].pCon;
                // Taking the entry out leaves one owner for the object, so the DelAllItem below
                // can't free it. It also lets a second row of the same name match a different
                // entry.
                m_aryCon.RemoveAt(old);
            } else {
                e.pCon = new CConstruction(no, this, master, m_pDatabase);
            }
            fresh.Add(e);
        }
        rec::SafeRClose(rs);
    } catch (CDBException* e) {
        e->Delete();
        // The constructions taken over so far go back to the list.
        m_aryCon.Append(fresh);
        return 0;
    }
    // What is left in the list had no row of its name in the table. This must run before the copy,
    // which overwrites the array without freeing the objects it points to.
    DelAllItem();
    m_aryCon.Copy(fresh);
    return 1;
}

// ============================================================= CEntMaster

CEntMaster::CEntMaster(long id, CDatabase* db) : m_nID(id)
{
    m_pDatabase = db;
    GetFieldInfo();
}

CEntMaster::~CEntMaster()
{
    if (m_nOpen != 0) {
        // As with the enterprise, one Exit is made to suffice for all open Init calls.
        m_nOpen = 1;
        Exit();
    }
    DelAllItem();
}

int CEntMaster::GetFieldInfo()
{
    CRecset rs(m_pDatabase);
    CString filter;
    if (m_nID != 0) filter.Format("%s = %ld", "EMS_RECNO", m_nID);
    else filter = "1 = 0";
    if (!ReadFieldInfo(rs, "ENTMASTER", filter)) return 0;
    if (m_nID != 0 && !rs.IsEOF()) rs.GetField("EMS_NAME", m_strName);
    rec::SafeRClose(rs);
    return 1;
}

void CEntMaster::Init()
{
    // The first call opens the category row and loads its root items; later ones only raise the
    // count. A failed opening leaves it at 0.
    if (m_nOpen == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("%s = %ld", "EMS_RECNO", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM ENTMASTER");
        } catch (CDBException* e) {
            e->Delete();
        }
        if (!opened) {
            delete rs;
            return;
        }
        m_pRecset = rs;
        GetItemInfo(m_nID);
    }
    ++m_nOpen;
}

void CEntMaster::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0) return;
    rec::CloseRow(this);
    // The root item objects go with the last Exit, so pointers from FindByID must not be kept past
    // it.
    DelAllItem();
}

int CEntMaster::GetItemInfo(long id)
{
    DelAllItem();
    CRecset rs(m_pDatabase);
    // MST_PARENT 0 selects root items only; items below them are not listed here. Unlike the
    // construction list, an empty category returns 1.
    rs.m_strFilter.Format("%s = %ld AND %s = %d", "EMS_RECNO", id, "MST_PARENT", 0);
    rs.m_strSort = "MST_RECNO";
    try {
        if (!rs.Open("SELECT * FROM MASTER")) return 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            MSTINFO e;
            int no = 0;
            rs.GetField("MST_RECNO", no);
            rs.GetField("MST_NAME", e.strName);
            e.lNo = no;
            e.pMst = new CMaster(no, m_pDatabase);
            e.pMst->SetName(e.strName);
            m_aryMst.Add(e);
        }
        rec::SafeRClose(rs);
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    return 1;
}

void CEntMaster::DelItemInfo(int i)
{
    delete m_aryMst[i].pMst;
    m_aryMst[i].pMst = NULL;
}

void CEntMaster::DelAllItem()
{
    for (int i = 0; i < m_aryMst.GetSize(); ++i) DelItemInfo(i);
    m_aryMst.RemoveAll();
}

CMaster* CEntMaster::FindByID(long id)
{
    for (int i = 0; i < m_aryMst.GetSize(); ++i)
        if (m_aryMst[i].lNo == id) return m_aryMst[i].pMst;
    return NULL;
}

// Adds a MASTER row to this category and returns an object for it, or NULL when the row can't be
// written. The object is not entered in m_aryMst, so DelAllItem won't free it and it stays with
// the caller.
CMaster* CEntMaster::Create(const char* name)
{
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    try {
        long no = rs.AppendAutoNum("MASTER", "MST_RECNO");
        if (no < 0) return NULL;
        int ems = (int)m_nID;
        CString n = name ? name : "";
        rs.SetField("EMS_RECNO", ems);
        rs.SetField("MST_NAME", n);
        rs.RClose();
        CMaster* m = new CMaster(no, m_pDatabase);
        m->SetName(n);
        return m;
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

void CEntMaster::Delete(int index)
{
    if (index < 0 || index >= m_aryMst.GetSize()) return;
    CMaster* m = m_aryMst[index].pMst;
    // The table row is erased only if the item is open and standing on a row; for a closed item
    // just the object and its list entry go.
    if (m && m->m_pRecset && !m->m_pRecset->IsEOF()) m->m_pRecset->Erase();
    DelItemInfo(index);
    m_aryMst.RemoveAt(index);
}

void CEntMaster::Delete(CMaster* master)
{
    for (int i = 0; i < m_aryMst.GetSize(); ++i)
        if (m_aryMst[i].pMst == master) {
            Delete(i);
            // Leaves at once, because the removal has shifted the later entries and the master
            // pointer is no longer valid.
            return;
        }
}

int CEntMaster::GetRootCount(long root)
{
    // Counts the rows that name this root in MST_ROOT, across categories. The fallback is 0, so a
    // failed query looks the same as a root without rows.
    return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM MASTER WHERE MST_ROOT = ?", {root}, 0);
}
