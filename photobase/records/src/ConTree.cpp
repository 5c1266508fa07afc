// The photo box tree of a construction: loading, lookups, new boxes, boxes
// from a business master, moving and deleting boxes, box paths on demand.
#include "Construction.h"

#include <afxwin.h>

#include <mutex>
#include <unordered_map>

#include "Cabinet.h"
#include "DBSystem.h"
#include "Enterprise.h"
#include "Picture.h"
#include "QueryCab.h"
#include "RecUtil.h"
#include "Recset.h"
#include "StrExt.h"

namespace {

// Splits a path of box names at its first backslash (never at the trail
// byte of a double-byte character); false when there is none.
bool SplitFirst(const char* path, CString& first, CString& rest)
{
    // Bytes are read unsigned, as lead bytes lie above 127. In Shift-JIS the second byte of 表 is
    // 0x5C, the code of the backslash, so a plain search would split the name in its middle.
    const unsigned char* p = (const unsigned char*)path;
    for (int i = 0; p[i]; ++i) {
        // The test of the next byte keeps a lone lead byte at the end from taking the loop past
        // the terminating zero.
        if (rec::IsLead(p[i]) && p[i + 1]) {
            ++i;
            continue;
        }
        if (p[i] == '\\') {
            // "A\B\C" gives first "A" and rest "B\C"; the rest may be split again.
            first = CString(path, i);
            rest = path + i + 1;
            return true;
        }
    }
    return false;
}

// Brings names to one spelling before they are stored or compared, so that CreateCabTree finds an
// existing box although the master writes the name differently. NULL becomes an empty name.
CString NormaliseBoxName(const char* name)
{
    CString n = name ? name : "";
    rec::ConvStd(n);
    return CStrExt::StrMbcToMbbAlnum(n);
}

// Whether CABINET carries the user column of unsorted boxes (databases made
// by the server utility do; local ones do not). The column is named with its
// table: SQLite reads a lone quoted name no column has as a text constant,
// which would find the column in every local database.
bool HasUserColumn(CDatabase* db)
{
    // The row itself does not matter; only whether the database accepts the column name does.
    return rec::TryExec(db, "SELECT CABINET.[更新ユーザ] FROM CABINET WHERE CAB_RECNO = -2") == SQL_SUCCESS;
}

}  // namespace

// Replaces the whole tree and the trash box. All old CCabinet objects are deleted, so pointers to
// them must not be kept over this call. The rows are read first and linked to their parents only
// afterwards. Without rows the result is 0.
int CConstruction::GetItemInfo(long id)
{
    DelAllItem();
    delete m_pTrashBox;
    m_pTrashBox = NULL;
    if (!m_pDatabase) return 0;
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("CON_RECNO = %ld", id);
    // Boxes of a database made before the column have no user: they stay
    // everyone's, as they were.
    if (!m_strNoFillingUser.IsEmpty() && HasUserColumn(m_pDatabase))
        rs.m_strFilter += " AND ([更新ユーザ] = " + rec::Lit(m_pDatabase, m_strNoFillingUser) + " OR [更新ユーザ] IS NULL)";
    // Within one parent the rows come in CAB_SORT order, and MakeCabLink appends in that order, so
    // the children end up sorted.
    rs.m_strSort = "CAB_PARENT, CAB_SORT";
    try {
        if (!rs.Open("SELECT * FROM CABINET") || rs.IsEOF()) return 0;
        CMap<DWORD, DWORD, void*, void*> map(10);
        map.InitHashTable(17);
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int no = 0, parent = 0;
            CString name;
            rs.GetField("CAB_RECNO", no);
            rs.GetField("CAB_PARENT", parent);
            rs.GetField("CAB_NAME", name);
            CCabinet* cab = new CCabinet(no, this, m_pDatabase);
            cab->GetFieldInfo(&rs);
            // A parent of -1 marks the trash box. It is held in m_pTrashBox only and never enters
            // m_aryCab, which is why FindByID tests it separately.
            if (parent == -1) {
                delete m_pTrashBox;
                m_pTrashBox = cab;
                continue;
            }
            if (!m_strNoFillingUser.IsEmpty()) cab->SetNoFillingUser(m_strNoFillingUser);
            map.SetAt((DWORD)no, cab);
            CABININFO info = {no, parent, name, cab};
            m_aryCab.Add(info);
        }
        // Linking waits for the full map, as a parent can come after its child: box 5 under box 9
        // is read before box 9 when that one lies under box 12.
        MakeCabLink(m_aryCab, map);
    } catch (CDBException* e) {
        e->Delete();
    }
    return 1;
}

int CConstruction::MakeCabLink(CArray<CABININFO, CABININFO&>& list, CMap<DWORD, DWORD, void*, void*>& map)
{
    // A box whose parent is missing stays unlinked; the others are linked
    // all the same.
    int result = 1;
    for (int i = 0; i < list.GetSize(); ++i) {
        // The child array gets a copy of the entry, but the pointer is shared. Only m_aryCab owns
        // the box, and a later change of the parent number must be made in both places.
        CABININFO info = list[i];
        // Parent 0 is the root, which has nothing to be linked to; this does not count as a
        // missing parent.
        if (info.lParent == 0) continue;
        void* parent = NULL;
        if (!map.Lookup((DWORD)info.lParent, parent) || !parent) {
            result = 0;
            continue;
        }
        static_cast<CCabinet*>(parent)->m_aryChild.Add(info);
    }
    return result;
}

// Deletes the box but keeps its entry, so that places in the list do not shift; the caller removes
// the entry or empties the list.
void CConstruction::DelItemInfo(int i)
{
    if (i < 0 || i >= m_aryCab.GetSize()) return;
    delete m_aryCab[i].pCab;
    m_aryCab[i].pCab = NULL;
}

void ForgetBoxIndex(const CConstruction* con);

void CConstruction::DelAllItem()
{
    for (int i = 0; i < m_aryCab.GetSize(); ++i) DelItemInfo(i);
    m_aryCab.RemoveAll();
    // The index is keyed by the construction's address and kept outside the object. It has to go
    // with the list, or old places, levels and ancestors would be taken for those of the next
    // list.
    ForgetBoxIndex(this);
}

// Takes out the entry only; the box itself lives on, as MoveCab needs it for its new parent.
void CConstruction::RemoveCabArray(CArray<CABININFO, CABININFO&>& list, CCabinet* box)
{
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].pCab == box) {
            list.RemoveAt(i);
            return;
        }
    }
}

namespace {

// The place of each box number in a construction's box list, so that a
// walk up the tree costs one lookup per level, not a pass over the list.
// Boxes added at the end of the list are indexed as they are met; the
// index is made again from the list when the list got shorter, a place it
// gives holds another number or a number is not found; every answer is
// checked against the list. The levels and level-7 ancestors kept beside
// it depend on the parents only: they go when a box moves or the list is
// emptied.
struct BoxIndex {
    // -1 means never built, which differs from 0, an index built for an empty list.
    int size = -1;
    std::unordered_map<long, int> at;
    std::unordered_map<long, int> level;   // tree levels known while the list stays as indexed
    std::unordered_map<long, long> top;    // ancestors at tree level 7, likewise
};
// Guards g_boxIndex. The mutex cannot be locked twice by one thread, so the functions below call
// BoxPlace, which locks it too, before they take the lock themselves.
std::mutex g_boxIndexLock;
std::unordered_map<const CConstruction*, BoxIndex> g_boxIndex;

int BoxPlace(const CConstruction* owner, const CArray<CABININFO, CABININFO&>& list, long id)
{
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    BoxIndex& index = g_boxIndex[owner];
    // Gives -1 for a number that is not indexed and -2 for a place that no longer holds the
    // number; both lead to a new index.
    auto lookup = [&] {
        auto it = index.at.find(id);
        if (it == index.at.end()) return -1;
        int i = it->second;
        return i < list.GetSize() && list[i].lNo == id ? i : -2;
    };
    if (index.size >= 0 && list.GetSize() > index.size) {
        // emplace keeps the first place when a number occurs twice, so the answer is the same as
        // that of a search from the start of the list.
        for (int i = index.size; i < list.GetSize(); ++i) index.at.emplace(list[i].lNo, i);
        index.size = list.GetSize();
    }
    // Equal sizes do not prove the index right: if one box was removed and another added, later
    // boxes have moved by one place. The lookup notices this, as the number at the place differs.
    if (index.size == list.GetSize()) {
        int i = lookup();
        if (i >= 0) return i;
    }
    // Reached also for a number the list does not hold, so each search for an unknown box costs a
    // full pass over the list.
    index.at.clear();
    index.at.reserve((size_t)list.GetSize());
    for (int i = 0; i < list.GetSize(); ++i) index.at.emplace(list[i].lNo, i);
    index.size = list.GetSize();
    int i = lookup();
    return i >= 0 ? i : -1;
}

}  // namespace

void ForgetBoxIndex(const CConstruction* con)
{
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    g_boxIndex.erase(con);
}

// Tree levels of boxes (Cabinet.cpp), for as long as the list holds the
// same boxes under the same parents: a box moved elsewhere forgets them all.
int KnownBoxLevel(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id)
{
    // BoxPlace brings the index up to date and confirms that the box is listed; 0 tells the caller
    // that no level is known and has to be worked out.
    if (BoxPlace(con, list, id) < 0) return 0;
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    const BoxIndex& index = g_boxIndex[con];
    auto it = index.level.find(id);
    return it == index.level.end() ? 0 : it->second;
}

void RememberBoxLevel(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id, int level)
{
    // Levels are kept only for listed boxes; for others the call does nothing.
    if (BoxPlace(con, list, id) < 0) return;
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    g_boxIndex[con].level[id] = level;
}

// Clears levels and ancestors together, since moving one box changes them for its whole branch.
// The places stay, as a move does not alter the order of m_aryCab.
static void ForgetBoxLevels(const CConstruction* con)
{
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    auto it = g_boxIndex.find(con);
    if (it != g_boxIndex.end()) {
        it->second.level.clear();
        it->second.top.clear();
    }
}

long KnownTopBox(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id)
{
    // Works as KnownBoxLevel does, with 0 for an ancestor that is not known yet.
    if (BoxPlace(con, list, id) < 0) return 0;
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    const BoxIndex& index = g_boxIndex[con];
    auto it = index.top.find(id);
    return it == index.top.end() ? 0 : it->second;
}

void RememberTopBox(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id, long top)
{
    if (BoxPlace(con, list, id) < 0) return;
    std::lock_guard<std::mutex> lock(g_boxIndexLock);
    g_boxIndex[con].top[id] = top;
}

// Looks at the trash box, then at the own list, and last in the construction of unsorted boxes.
// The IsNoFilling test keeps that one from passing the search on in its turn.
CCabinet* CConstruction::FindByID(int id)
{
    if (m_pTrashBox && m_pTrashBox->ID() == id) return m_pTrashBox;
    int i = BoxPlace(this, m_aryCab, id);
    if (i >= 0) return m_aryCab[i].pCab;
    CConstruction* nf = GetNoFilling();
    if (!IsNoFilling() && nf && nf != this) return nf->FindByID(id);
    return NULL;
}

// Takes the number of a box and gives its parent, not the box itself. The root has parent 0 and
// gives NULL, which ends the upward walk in MoveCabCheck.
CCabinet* CConstruction::FindByPID(int id)
{
    int i = BoxPlace(this, m_aryCab, id);
    if (i >= 0) {
        long parent = m_aryCab[i].lParent;
        return parent > 0 ? FindByID((int)parent) : NULL;
    }
    CConstruction* nf = GetNoFilling();
    if (!IsNoFilling() && nf && nf != this) return nf->FindByPID(id);
    return NULL;
}

// Gives the number of the box that holds the picture, or 0 when the picture could not be
// initialised. The CPicture is only a local reader.
long CConstruction::FindIDByPic(long picId)
{
    CPicture pic(picId, NULL, m_pDatabase);
    pic.Init(0);
    if (!pic.IsInit()) return 0;
    int box = 0;
    pic.GetField("CAB_RECNO", box);
    pic.Exit();
    return box;
}

// A path without a backslash is compared with the root and then with the trash box. In a longer
// path the first name stands for the root and is not compared: "R\A\B" searches for "A\B" below
// RootCab.
CCabinet* CConstruction::FindByTree(const char* path)
{
    if (!path) return NULL;
    CString first, rest;
    if (!SplitFirst(path, first, rest)) {
        CCabinet* root = RootCab();
        if (root && root->Name() == path) return root;
        if (m_pTrashBox && m_pTrashBox->Name() == path) return m_pTrashBox;
        return NULL;
    }
    return FindByTree(RootCab(), rest);
}

// Goes down one name per call. A name that is not found gives NULL, which the next call returns
// through its first test.
CCabinet* CConstruction::FindByTree(CCabinet* from, const char* path)
{
    if (!from || !path) return NULL;
    CString first, rest;
    if (!SplitFirst(path, first, rest)) return from->FindByNameCab(path);
    return FindByTree(from->FindByNameCab(first), rest);
}

// Makes the two base boxes of a construction, the root with parent 0 and the trash box with parent
// -1, and returns the root. Rows and objects are made in that order; a failure at the trash box
// gives NULL although the root was already added.
CCabinet* CConstruction::CreateCab(const char* name)
{
    if (!m_pDatabase) return NULL;
    // The name is cut to 254 bytes without splitting a double-byte character.
    CString boxName = rec::CutMbs(NormaliseBoxName(name), 254);
    CCabinet* root = NULL;
    try {
        struct Row {
            int parent;
            CString name;
        } rows[] = {{0, boxName}, {-1, "ごみ箱"}};
        for (const Row& r : rows) {
            CRecset rs(m_pDatabase);
            rs.SetLockingMode(1);
            int no = rs.AppendAutoNum("CABINET", "CAB_RECNO");
            if (no < 0) return NULL;
            int parent = r.parent, sort = 0, con = (int)m_nID;
            CString rowName = r.name, kind = "工事";
            rs.SetField("CAB_PARENT", parent);
            rs.SetField("CAB_SORT", sort);
            rs.SetField("CON_RECNO", con);
            rs.SetField("CAB_NAME", rowName);
            rs.SetField("写真-大分類", kind);
            if (!m_strNoFillingUser.IsEmpty()) rs.SetField("更新ユーザ", m_strNoFillingUser);
            CCabinet* cab = new CCabinet(no, this, m_pDatabase);
            // Reads the fields from the open recordset, so it has to come before RClose.
            cab->GetFieldInfo(&rs);
            rs.RClose();
            if (!m_strNoFillingUser.IsEmpty()) cab->SetNoFillingUser(m_strNoFillingUser);
            if (r.parent == 0) {
                CABININFO info = {no, 0, rowName, cab};
                m_aryCab.Add(info);
                root = cab;
            } else {
                delete m_pTrashBox;
                m_pTrashBox = cab;
            }
        }
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
    return root;
}

// Makes a box for each node of the master, either below the given box or below a new root named
// after the construction. The master's own root node gets no box; the work starts with its
// children. The trash box is refused as a place.
TREEITEM* CConstruction::CreateTree(CMaster* master, CCabinet* under)
{
    CWaitCursor wait;
    if (under && under == m_pTrashBox) {
        AfxMessageBox("ゴミ箱に対して写真箱を追加することはできません。", MB_ICONSTOP);
        return NULL;
    }
    if (!master) return NULL;
    master->Init(1);
    TREEITEM* root = master->GetTreeItem();
    long parentId = 0;
    int sort = 0;
    if (under) {
        parentId = under->ID();
        // New boxes go behind the existing ones: with three children, numbered from 0, the first
        // new one gets sort number 3.
        sort = under->CountCab();
    } else {
        CCabinet* made = CreateCab(m_strName);
        if (made) parentId = made->ID();
        else root = NULL;
    }
    if (root) {
        CRecset rs(m_pDatabase);
        for (TREEITEM* node = root->pChild; node; node = node->pNext)
            CreateCabTree(node, &rs, parentId, sort++, 1, under, NULL);
        CountPictureAll();
    }
    master->Exit();
    return root;
}

// Works through the master depth first. One recordset serves all levels, so the row of a box is
// closed before its children are begun.
int CConstruction::CreateCabTree(TREEITEM* node, CRecset* rs, long parentId, int sort, int level, CCabinet* parent,
                                 const char*)
{
    if (!node) return 0;
    CString text = NormaliseBoxName(node->pszName);
    if (parent) {
        CCabinet* existing = parent->FindByNameCab(text);
        // A box of the same name is used again instead of being doubled. Only the children of the
        // node are merged into it, behind those it already has.
        if (existing) {
            int s = existing->CountCab();
            for (TREEITEM* child = node->pChild; child; child = child->pNext)
                CreateCabTree(child, rs, existing->ID(), s++, level + 1, existing, NULL);
            return 1;
        }
    }
    CCabinet* cab = NULL;
    long no = 0;
    try {
        // Closes what the previous node may have left open in the shared recordset before a new
        // row is added.
        rs->RClose();
        rs->SetLockingMode(1);
        no = rs->AppendAutoNum("CABINET", "CAB_RECNO");
        if (no < 0) return 0;
        int p = (int)parentId, s = sort, con = (int)m_nID;
        CString name = rec::CutMbs(text, 254), kind = "工事";
        rs->SetField("CAB_PARENT", p);
        rs->SetField("CAB_SORT", s);
        rs->SetField("CON_RECNO", con);
        rs->SetField("CAB_NAME", name);
        rs->SetField("写真-大分類", kind);
        // Objects and list entries are made only when the parent object is known. The child entry
        // and the main list share one pointer, and m_aryCab owns it.
        if (parent) {
            cab = new CCabinet(no, this, m_pDatabase);
            cab->GetFieldInfo(rs);
            if (!m_strNoFillingUser.IsEmpty()) cab->SetNoFillingUser(m_strNoFillingUser);
            CABININFO info = {no, parentId, name, cab};
            parent->m_aryChild.Add(info);
            m_aryCab.Add(info);
        }
        if (CDBSystem::m_EditCab && parent) {
            parent->GetTreeName(rs, name, 1);
        } else {
            // The classification from the master levels; a node deeper than
            // the third level counts as its third-level ancestor.
            static const char* const kColumns[] = {"工種", "種別", "細別"};
            TREEITEM* at = node;
            int lv = level;
            // Climbs to the third level: from level 5 it goes up two nodes. The loop after it then
            // fills the third, second and first column from the node and its ancestors. A node at
            // level 2 fills only the first two columns.
            for (; lv > 3 && at; --lv) at = at->pParent;
            for (int k = lv; k >= 1 && at; --k, at = at->pParent) {
                CString v = NormaliseBoxName(at->pszName);
                rs->SetField(kColumns[k - 1], v);
            }
        }
        // Has to come before the recursion below, which uses the same recordset for the children.
        rs->RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    int s = 0;
    for (TREEITEM* child = node->pChild; child; child = child->pNext)
        CreateCabTree(child, rs, no, s++, level + 1, cab, NULL);
    return 1;
}

// Tells whether a move is allowed: not onto itself, not into the parent it already has, and not
// for a box without a parent, such as the root.
int CConstruction::MoveCabCheck(CCabinet* dest, CCabinet* moved)
{
    if (!dest || !moved || moved == dest) return 0;
    CCabinet* parent = FindByPID(moved->ID());
    if (!parent || parent == dest) return 0;
    // Walks from the destination up to the root. Meeting the moved box means the destination lies
    // inside its branch, and the move would cut that branch off as a ring.
    for (CCabinet* a = FindByPID(dest->ID()); a; a = FindByPID(a->ID()))
        if (a == moved) return 0;
    return dest->IsRightCabName(moved->Name(), NULL) ? 1 : 0;
}

// Moves the box with its branch and keeps row, lists and cached levels in step. It does not test
// whether the destination lies below the moved box, so MoveCabCheck has to be asked first. The box
// before is the one to stand in front of; NULL puts the moved box last.
int CConstruction::MoveCab(CCabinet* dest, CCabinet* moved, CCabinet* before)
{
    if (!dest || !moved) return 0;
    CConstruction* nf = GetNoFilling();
    // A destination among the unsorted boxes is handled by the construction that owns it.
    if (nf && nf != this && dest->ItemCon() == nf) return nf->MoveCab(dest, moved, before);
    CCabinet* oldParent = FindByPID(moved->ID());
    moved->Init(0);
    int result = 0;
    try {
        CString name = moved->Name();
        // 0 means the name is free. Otherwise the result is the first number to try: 2 for the
        // name A tries A2, then A3, until one is free. Within the same parent the moved box itself
        // is left out of the check.
        int n = dest->CabNameCheck(name, 0, dest == oldParent ? moved : NULL);
        if (n != 0) {
            CString candidate;
            for (;; ++n) {
                candidate.Format("%s%d", (LPCTSTR)name, n);
                if (dest->CabNameCheck(candidate, 0, NULL) == 0) break;
            }
            moved->SetField("CAB_NAME", candidate);
        }
        int destId = (int)dest->ID();
        moved->SetField("CAB_PARENT", destId);
        int index = -1;
        for (int i = 0; i < m_aryCab.GetSize(); ++i)
            if (m_aryCab[i].pCab == moved) index = i;
        if (index >= 0 && oldParent) {
            // The main list must have the new parent before EditChildCabInf runs, since FindByPID
            // reads it from there.
            m_aryCab[index].lParent = destId;
            // The levels and ancestors remembered for the whole branch came from the old parent.
            ForgetBoxLevels(this);
            RemoveCabArray(oldParent->m_aryChild, moved);
            moved->SetModify(1);
            CABININFO info = {moved->ID(), destId, moved->Name(), moved};
            int at = -1;
            for (int i = 0; before && i < dest->m_aryChild.GetSize(); ++i)
                if (dest->m_aryChild[i].pCab == before) at = i;
            // When before is not among the destination's children, the box is added at the end.
            if (at >= 0)
                dest->m_aryChild.InsertAt(at, info);
            else
                dest->m_aryChild.Add(info);
            if (CDBSystem::m_EditCab) EditChildCabInf(moved);
            result = 1;
        }
    } catch (CDBException* e) {
        e->Delete();
        result = 0;
    }
    // Exit has its own try, so the box is closed even after an exception above; a failure here
    // also turns the result to 0.
    try {
        moved->Exit();
    } catch (CDBException* e) {
        e->Delete();
        result = 0;
    }
    return result;
}

// Writes the classification again from the new place in the tree, for the box, its pictures and
// then the boxes below. The order is from top to bottom, so each parent is done before its
// children take their texts from it.
void CConstruction::EditChildCabInf(CCabinet* box)
{
    if (!box) return;
    CCabinet* parent = FindByPID(box->ID());
    box->Init(0);
    if (parent && box->GetRecset()) parent->GetTreeName(box->GetRecset(), box->Name(), 1);
    box->UpdateCabinet();
    UpdateCabPic(box);
    for (int i = 0; i < box->CountCab(); ++i) EditChildCabInf(box->ItemCab(i));
    box->Exit();
}

// 1 means the branch may be deleted. A single box with pictures anywhere in it gives 0. A box that
// is not in this list is passed to the construction it belongs to.
int CConstruction::DeleteCabCheck(CCabinet* box)
{
    if (!box) return 1;
    bool listed = false;
    for (int i = 0; i < m_aryCab.GetSize() && !listed; ++i) listed = m_aryCab[i].pCab == box;
    if (!listed) {
        CConstruction* owner = box->ItemCon();
        return owner && owner != this ? owner->DeleteCabCheck(box) : 1;
    }
    if (box->GetCount() > 0) return 0;
    for (int i = box->CountCab() - 1; i >= 0; --i)
        if (!DeleteCabCheck(box->ItemCab(i))) return 0;
    return 1;
}

// Works in two steps: DeleteCabTree deletes the branch and marks the entries with number -1, then
// the marked ones are freed here. Removing them at once would shift the places that the recursion
// still holds.
int CConstruction::DeleteCab(CCabinet* box)
{
    if (!box) return 0;
    CConstruction* nf = GetNoFilling();
    CConstruction* owner = nf && box->ItemCon() == nf ? nf : this;
    int result = owner->DeleteCabTree(box);
    // Runs from the end, so RemoveAt moves only entries already seen. It runs after a failure too,
    // because part of the branch may be deleted by then.
    for (int i = (int)owner->m_aryCab.GetSize() - 1; i >= 0; --i) {
        if (owner->m_aryCab[i].lNo != -1) continue;
        owner->DelItemInfo(i);
        owner->m_aryCab.RemoveAt(i);
    }
    return result;
}

int CConstruction::DeleteCab(int index) { return DeleteCab(ItemCab(index)); }

int CConstruction::DeleteCabTree(CCabinet* box)
{
    int index = -1;
    for (int i = 0; i < m_aryCab.GetSize(); ++i)
        if (m_aryCab[i].pCab == box) index = i;
    if (index < 0) return 1;
    // Children go before their parent, and from the last to the first, so a child list that gets
    // shorter does not skip one.
    for (int i = box->CountCab() - 1; i >= 0; --i)
        if (!DeleteCabTree(box->ItemCab(i))) return 0;
    CCabinet* parent = FindByPID(box->ID());
    if (!parent || !parent->DeleteCab(box)) return 0;
    // Set last, as FindByPID above finds the entry by its number. The box object lives until
    // DeleteCab clears the marked entries.
    m_aryCab[index].lNo = -1;
    return 1;
}

// names is an array of names that ends with NULL; an empty one stands for the root box.
CCabinet* CConstruction::CreateXmlCab(const char** names)
{
    if (!names || !names[0]) return RootCab();
    return CreateXmlCab(RootCab(), names);
}

// Follows the names down from the given box and makes each level that is missing: for A, B with
// only A present, B is made below A and returned. If a box cannot be made, cur becomes NULL, the
// loop ends and NULL is returned.
CCabinet* CConstruction::CreateXmlCab(CCabinet* from, const char** names)
{
    CCabinet* cur = from;
    for (const char** p = names; cur && p && *p; ++p) {
        CCabinet* child = NULL;
        for (int i = 0; i < cur->CountCab() && !child; ++i)
            if (strcmp(cur->NameCab(i), *p) == 0) child = cur->ItemCab(i);
        if (!child) child = cur->CreateCab(*p, 1);
        cur = child;
    }
    return cur;
}

CQueryCab* CConstruction::CreateQueryCab(CStringArray& items, CStringArray& values, int scope, CCabinet* box)
{
    CQueryCab* query = new CQueryCab(items, values, scope, box, this, m_pDatabase);
    // The query is initialised already when it is returned; the caller owns it.
    query->Init();
    return query;
}

// Without withName the picture is returned uninitialised and nothing is read. Otherwise it gets
// its title as name, or the file name in brackets when the title is empty: a.jpg gives "(a.jpg)".
// The caller deletes the object.
CPicture* CConstruction::GetByIDPic(long picId, int withName)
{
    CPicture* pic = new CPicture(picId, NULL, m_pDatabase);
    if (!withName) return pic;
    pic->Init(0);
    CString title;
    pic->GetField("写真タイトル", title);
    if (title.IsEmpty()) {
        CString file;
        pic->GetField("写真ファイル日本語名", file);
        title = "(" + file + ")";
    }
    pic->SetName(title);
    pic->Exit();
    return pic;
}
