// Master items and the trees built from them; registration rows, the
// business master names kept among them, and reserve rows.
#include "Enterprise.h"

#include <stdlib.h>
#include <string.h>

#include "RecFiles.h"
#include "RecUtil.h"
#include "RegTable.h"
#include "Recset.h"

// Serves the MASTER, REGTABLE and RESERVE tables through records opened by a count. A master item
// opens its own row and, when asked, loads the rows sharing its MST_ROOT into one node array,
// links them and prunes the result to its ancestors and its own subtree. Business master names are
// REGTABLE rows of kind 0, with the text in REG_DATA and a running number in CON_RECNO; they are
// listed, added and deleted through the CRegTable methods. The column list of MASTER is shared by
// the CMaster objects.
CArray<CODBCFieldInfo, CODBCFieldInfo&> CMaster::m_mstfieldarray;

// ================================================================ CMaster

CMaster::CMaster(long id, CDatabase* db) : m_nID(id), m_pTree(NULL), m_nNodes(0)
{
    m_pDatabase = db;
    // The columns are read while the shared array is empty; a failed read leaves it empty, so the
    // next object tries again.
    if (m_mstfieldarray.GetSize() == 0) GetFieldInfo();
}

CMaster::~CMaster()
{
    if (m_nOpen != 0) {
        m_nOpen = 1;
        Exit();
    }
}

int CMaster::GetFieldInfo()
{
    CRecset rs(m_pDatabase);
    CString filter;
    filter.Format("%s = %ld", "MST_RECNO", m_nID);
    if (!ReadFieldInfo(rs, "MASTER", filter)) return 0;
    m_mstfieldarray.Copy(m_aryFieldInfo);
    if (m_nID != 0 && !rs.IsEOF()) rs.GetField("MST_NAME", m_strName);
    rec::SafeRClose(rs);
    return 1;
}

int CMaster::FieldCount() { return (int)m_mstfieldarray.GetSize(); }

CString& CMaster::FieldName(int index)
{
    static CString none;
    if (index < 0 || index >= m_mstfieldarray.GetSize()) {
        // Callers get a writable reference, so the shared string is emptied again at each use.
        none.Empty();
        return none;
    }
    return m_mstfieldarray[index].m_strName;
}

// buildTree counts at the first opening only: a nested Init(1) on an item already open without its
// tree does not build one.
void CMaster::Init(int buildTree)
{
    if (m_nOpen == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("%s = %ld", "MST_RECNO", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM MASTER");
        } catch (CDBException* e) {
            e->Delete();
        }
        if (!opened) {
            delete rs;
            return;
        }
        // CreateTree reads MST_ROOT through m_pRecset, so the recordset has to be in place first.
        m_pRecset = rs;
        if (buildTree) m_pTree = CreateTree();
    }
    ++m_nOpen;
}

void CMaster::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen > 0) return;
    rec::CloseRow(this);
    if (m_pTree) {
        // Nodes left out of the tree hold names of their own.
        FreeTree(m_pTree);
        // FreeTree set the pointers it freed to NULL, and free ignores NULL, so this pass releases
        // just the remaining names. It needs m_nNodes, which is therefore reset afterwards.
        for (int i = 0; i < m_nNodes; ++i) free(m_pTree[i].pszName);
        delete[] m_pTree;
        m_pTree = NULL;
    }
    m_nNodes = 0;
}

int CMaster::CountRecord(int root)
{
    return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM MASTER WHERE MST_ROOT = ?", {root}, 0);
}

// Returns one array holding the nodes, with nodes[0] taken as the root; Exit frees the names and
// then the array. NULL means no open row, no counted rows or a database error.
TREEITEM* CMaster::CreateTree()
{
    CRecset* rs = m_pRecset;
    if (!rs || rs->IsEOF()) return NULL;
    int root = 0;
    rs->GetField("MST_ROOT", root);
    int count = CountRecord(root);
    if (count <= 0) return NULL;
    CRecset tree(m_pDatabase);
    tree.m_strFilter.Format("%s = %d", "MST_ROOT", root);
    // The lowest MST_PARENT comes first and so supplies the root. Within a parent, sort values
    // read as 3, 2, 1 end up as 1, 2, 3, because each node is linked in front of the one before.
    tree.m_strSort.Format("%s, %s DESC", "MST_PARENT", "MST_SORT");
    tree.SetDefaultType(CRecordset::forwardOnly);
    TREEITEM* nodes = NULL;
    CMap<DWORD, DWORD, TREEITEM*, TREEITEM*> map;
    TREEITEM* self = NULL;
    try {
        if (!tree.Open("SELECT * FROM MASTER")) return NULL;
        nodes = new TREEITEM[count];
        // The cleared pointers matter twice: linking expects empty links, and the handler below
        // frees the name in every slot, filled or not.
        memset(nodes, 0, sizeof(TREEITEM) * count);
        int n = 0;
        // Rows added since they were counted cannot run past the array, and if some have gone n is
        // simply smaller than count.
        for (; n < count && !tree.IsEOF(); tree.MoveNext(), ++n) {
            int no = 0, parent = 0;
            CString name;
            tree.GetField("MST_RECNO", no);
            tree.GetField("MST_PARENT", parent);
            tree.GetField("MST_NAME", name);
            nodes[n].lNo = no;
            nodes[n].lParent = parent;
            nodes[n].pszName = _strdup(name);
            map.SetAt((DWORD)no, &nodes[n]);
            if (no == m_nID) self = &nodes[n];
        }
        m_nNodes = n;
        rec::SafeRClose(tree);
    } catch (CDBException* e) {
        e->Delete();
        if (nodes) {
            // Nothing is linked yet, so FreeTree takes the first name and the loop the others.
            FreeTree(nodes);
            for (int i = 0; i < count; ++i) free(nodes[i].pszName), nodes[i].pszName = NULL;
            delete[] nodes;
        }
        return NULL;
    }
    MakeTreeLink(nodes, m_nNodes, map);
    // If the item's own row was not among those read, the tree stays unpruned.
    if (self) AdjustTreeLink(self, map);
    return nodes;
}

// Every node after the root goes under its parent as its first child, so
// that children read in rows of descending order end up ascending. Linking
// stops at a node whose parent is not in the tree, and at one that would
// become its own ancestor (a damaged row): that node and the ones after it
// stay out of the tree.
int CMaster::MakeTreeLink(TREEITEM* nodes, int count, CMap<DWORD, DWORD, TREEITEM*, TREEITEM*>& map)
{
    for (int i = 1; i < count; ++i) {
        TREEITEM* parent = NULL;
        if (!map.Lookup((DWORD)nodes[i].lParent, parent) || !parent) return 0;
        // The walk up is bounded by the number of nodes, so that a cycle
        // already linked cannot hold it either.
        int steps = 0;
        // Row 7 with parent 5 and row 5 with parent 7: 7 is linked under 5 first, then the walk up
        // from 7 reaches 5 itself and linking stops. A row that is its own parent stops at the
        // first step.
        for (TREEITEM* up = parent; up && steps <= count; up = up->pParent, ++steps)
            if (up == &nodes[i]) return 0;
        if (steps > count) return 0;
        nodes[i].pParent = parent;
        nodes[i].pNext = parent->pChild;
        parent->pChild = &nodes[i];
    }
    return 1;
}

// Keeps, at every ancestor of the node, only the child on the path down to
// it; the other subtrees are freed and unlinked.
void CMaster::AdjustTreeLink(TREEITEM* node, CMap<DWORD, DWORD, TREEITEM*, TREEITEM*>&)
{
    int steps = 0;
    for (TREEITEM* at = node; at->pParent && steps < m_nNodes; at = at->pParent, ++steps) {
        TREEITEM* parent = at->pParent;
        // With children A, B and C and the path through B, A and C lose their names and B stays
        // alone. The nodes live in the array, so pNext can still be read after FreeTree.
        for (TREEITEM* c = parent->pChild; c; c = c->pNext)
            if (c != at) FreeTree(c);
        parent->pChild = at;
        at->pNext = NULL;
    }
}

// Releases the names of the node and its subtree, not the nodes or their links. The NULL left
// behind keeps a second pass from freeing a name twice.
void CMaster::FreeTree(TREEITEM* node)
{
    for (TREEITEM* c = node ? node->pChild : NULL; c; c = c->pNext) FreeTree(c);
    if (node) {
        free(node->pszName);
        node->pszName = NULL;
    }
}

// ============================================================== CRegTable

CRegTable::CRegTable(long kind, long conId, CDatabase* db) : m_nKind(kind), m_nConID(conId)
{
    m_pDatabase = db;
    GetFieldInfo();
}

CRegTable::~CRegTable()
{
    if (m_nOpen > 0) {
        m_nOpen = 1;
        // An exception must not leave a destructor, so a database error while closing ends here.
        try {
            Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

int CRegTable::GetFieldInfo()
{
    CRecset rs(m_pDatabase);
    if (!ReadFieldInfo(rs, "REGTABLE", "1 = 0")) return 0;
    rec::SafeRClose(rs);
    return 1;
}

void CRegTable::Init()
{
    if (m_nOpen == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        CString condition;
        // A negative construction number takes in the rows of all constructions; GetLastNumber
        // relies on this sort to find the highest number in the last row.
        if (m_nConID < 0)
            rs->m_strSort = "CON_RECNO";
        else
            condition.Format(" AND %s = %ld ", "CON_RECNO", m_nConID);
        rs->m_strFilter.Format("%s = %ld%s", "REG_ID", m_nKind, (LPCTSTR)condition);
        try {
            rs->Open("SELECT * FROM REGTABLE");
        } catch (CDBException* e) {
            e->Delete();
        }
        // Unlike CMaster, the recordset is kept and the opening counted even if the open threw, so
        // users test IsOpen before reading.
        m_pRecset = rs;
    }
    ++m_nOpen;
}

// Works through a recordset of its own, so Init is not needed. Database exceptions pass to the
// caller; AddName catches them.
int CRegTable::Create(long kind, long conId, CByteArray* data)
{
    CRecset rs(m_pDatabase);
    if (!rs.Open("SELECT * FROM REGTABLE WHERE 1 = 0") || !rs.CanAppend()) return 0;
    if (!rs.Append()) return 0;
    int k = (int)kind, c = (int)conId;
    rs.SetField("REG_ID", k);
    rs.SetField("CON_RECNO", c);
    if (data) rs.SetField("REG_DATA", *data);
    rs.RClose();
    return 1;
}

// Erases the row the recordset stands on, which right after Init is the first match.
int CRegTable::Delete()
{
    if (!m_pRecset || !m_pRecset->IsOpen()) return 0;
    return m_pRecset->Erase();
}

// ======================================================= CMasterNameTable

CMasterNameTable::CMasterNameTable(CDatabase* db) : CRegTable(0, -1, db) {}

CMasterNameTable::~CMasterNameTable() {}

// numbers must come in empty: only names is cleared here, and the two are matched by index.
int CMasterNameTable::GetNameList(CStringArray& names, CDWordArray& numbers)
{
    names.RemoveAll();
    Init();
    if (!m_pRecset || !m_pRecset->IsOpen() || m_pRecset->IsEOF()) {
        Exit();
        return 0;
    }
    for (; !m_pRecset->IsEOF(); m_pRecset->MoveNext()) {
        CByteArray data;
        m_pRecset->GetField("REG_DATA", data);
        // Names and numbers stay parallel: a row without a name lists an
        // empty name.
        int len = 0;
        while (len < data.GetSize() && data[len] != 0) ++len;
        // The text ends at the first zero byte or at the end of the data: the bytes A, B, 0, C
        // give AB.
        names.Add(len ? CString((const char*)data.GetData(), len) : CString());
        int no = -1;
        if (m_pRecset->GetField("CON_RECNO", no) <= 0) no = -1;
        numbers.Add((DWORD)no);
    }
    Exit();
    return 1;
}

int CMasterNameTable::GetLastNumber()
{
    Init();
    int no = -1;
    if (m_pRecset && m_pRecset->IsOpen() && !m_pRecset->IsEOF()) {
        m_pRecset->MoveLast();
        m_pRecset->GetField("CON_RECNO", no);
    }
    Exit();
    return no;
}

int CMasterNameTable::AddName(const char* name)
{
    CByteArray data;
    size_t len = name ? strlen(name) : 0;
    // One byte more than the text holds the closing zero, so an empty name is stored as a single
    // zero byte.
    data.SetSize(len + 1);
    if (len) memcpy(data.GetData(), name, len);
    data[len] = 0;
    // Numbers 0, 1 and 4 give 5, so gaps are not filled; with no rows GetLastNumber answers -1 and
    // the first name gets 0.
    int n = GetLastNumber() + 1;
    try {
        return Create(0, n, &data) ? n : -1;
    } catch (CDBException* e) {
        e->Delete();
        return -1;
    }
}

// Finds the number through the list, then opens and erases the row of kind 0 with that number. The
// first exact match ends the search; 0 means that no name matched.
int CMasterNameTable::DeleteName(const char* name)
{
    CStringArray names;
    CDWordArray numbers;
    GetNameList(names, numbers);
    for (int i = 0; i < names.GetSize(); ++i) {
        if (names[i] != (name ? name : "")) continue;
        CRegTable row(0, (long)numbers[i], m_pDatabase);
        row.Init();
        row.Delete();
        row.Exit();
        return 1;
    }
    return 0;
}

// =============================================================== CReserve

CReserve::CReserve(long id, long conId, CDatabase* db) : m_nID(id), m_nConID(conId)
{
    m_pDatabase = db;
    GetFieldInfo();
}

CReserve::~CReserve()
{
    if (m_nOpen > 0) {
        m_nOpen = 1;
        try {
            Exit();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
}

int CReserve::GetFieldInfo()
{
    CRecset rs(m_pDatabase);
    if (!ReadFieldInfo(rs, "RESERVE", "1 = 0")) return 0;
    rec::SafeRClose(rs);
    return 1;
}

void CReserve::Init()
{
    if (m_nOpen == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        // Both numbers have to match, so a reserve row of another construction is not opened.
        rs->m_strFilter.Format("%s = %ld AND %s = %ld", "RSV_RECNO", m_nID, "CON_RECNO", m_nConID);
        try {
            rs->Open("SELECT * FROM RESERVE");
        } catch (CDBException* e) {
            e->Delete();
        }
        m_pRecset = rs;
    }
    ++m_nOpen;
}
