// The photo box: its CABINET row, name, child boxes, classification of its
// subtree, photo counts, use counter and lock.
#include "Cabinet.h"

#include <vector>

#include <stdlib.h>
#include <string.h>

#include "Construction.h"
#include "DBSystem.h"
#include "PicPart.h"
#include "ApiFuncs.h"
#include "KeyPath.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"
#include "StrExt.h"

namespace {

// CreateCab gives this name when the wanted one comes out empty.
const char kNewBoxName[] = "新規写真箱";
// As the tree's shown value this means no narrowing: CountPartPic then adds no condition.
// TreeCondition in ConCount.cpp compares with its own copy of the text, so the two must stay equal
// or box counts and part counts will disagree.
const char kNoTreeValue[] = "(指定なし)";

// The classification columns of tree levels 2 to 7.
const char* const kClassColumns[6] = {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"};

}  // namespace

// No database work happens here. The row stays closed, with m_nOpenRow at 0, until the first Init.
CCabinet::CCabinet(long id, CConstruction* con, CDatabase* db)
    : m_nID(id), m_pConstruction(con), m_bLoadPics(0), m_nOpenRow(0)
{
    m_pDatabase = db;
    m_pCabinet = this;
}

// However many Init calls are still open, setting the counter to 1 makes a single Exit close the
// row. With the counter at 3, a plain Exit would only bring it to 2 and leave the recordset
// behind.
CCabinet::~CCabinet()
{
    if (m_nOpenRow > 0) {
        m_nOpenRow = 1;
        Exit();
    }
}

// Opens the box's row on the first call and only counts the later, nested ones. The loadContents
// of a nested call has no effect: Init(1) inside an open Init(0) loads no contents. When the row
// can't be opened the counter stays 0, so the matching Exit does nothing.
void CCabinet::Init(int loadContents)
{
    if (m_nOpenRow == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("%s = %ld", "CAB_RECNO", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM CABINET");
        } catch (CDBException* e) {
            // MFC exceptions caught by pointer are released with Delete. The error goes no
            // further, since opened is still 0 and the check below ends the call.
            e->Delete();
        }
        if (!opened) {
            delete rs;
            return;
        }
        m_pRecset = rs;
        m_bLoadPics = loadContents;
        if (loadContents) CBCabinet::Init();
    }
    ++m_nOpenRow;
}

// Undoes one Init. Only the call that brings the counter to 0 unloads the contents and closes the
// row; extra calls return at once, so the counter can't go negative.
void CCabinet::Exit()
{
    if (m_nOpenRow <= 0) return;
    if (--m_nOpenRow > 0) return;
    if (m_bLoadPics) CBCabinet::Exit();
    m_bLoadPics = 0;
    if (m_pRecset) {
        CRecset* rs = m_pRecset;
        // The member is cleared before the close, so it never points to a recordset that is being
        // closed or freed, even when RClose throws.
        m_pRecset = NULL;
        try {
            if (rs->IsOpen()) rs->RClose();
        } catch (CDBException* e) {
            e->Delete();
        }
        delete rs;
    }
}

// Writes through the open recordset, so it returns 0 outside an Init and Exit pair. A successful
// change of CAB_NAME, in upper or lower case, also runs EditCabName, because the name is kept in
// memory in several lists that would otherwise show the old one.
int CCabinet::SetField(const char* name, CString& value)
{
    if (!m_pRecset) return 0;
    int r = m_pRecset->SetField(name, value);
    if (r > 0 && name && _stricmp(name, "CAB_NAME") == 0) EditCabName(value);
    return r;
}

void CCabinet::UpdateCabinet()
{
    if (m_pRecset) m_pRecset->Dispose();
}

// ------------------------------------------------------------------ tree

CCabinet* CCabinet::FindByIDCab(int id)
{
    // Looks at the direct children only, not at deeper boxes.
    for (int i = 0; i < m_aryChild.GetSize(); ++i)
        if (m_aryChild[i].lNo == id) return m_aryChild[i].pCab;
    return NULL;
}

// The match is exact, including case, and among children of the same name the first in the list
// wins.
CCabinet* CCabinet::FindByNameCab(const char* name)
{
    if (!name) return NULL;
    for (int i = 0; i < m_aryChild.GetSize(); ++i)
        if (strcmp(m_aryChild[i].strName, name) == 0) return m_aryChild[i].pCab;
    return NULL;
}

// The root is whichever box stands first in the construction's list, so the order of that list
// matters.
int CCabinet::IsRootCab()
{
    return m_pConstruction && m_pConstruction->Count() > 0 && m_pConstruction->ItemCab(0) == this;
}

int CCabinet::IsTrashBox() { return m_pConstruction && m_pConstruction->TrashBox() == this; }

// Tells whether the box with this id lies anywhere below this one. FindByPID gives the parent of
// the box with the id passed in, so the walk starts at the parent and a box doesn't count as its
// own child.
int CCabinet::IsChildCab(long id)
{
    if (!m_pConstruction) return 0;
    for (CCabinet* p = m_pConstruction->FindByPID((int)id); p; p = m_pConstruction->FindByPID((int)p->ID()))
        if (p == this) return 1;
    return 0;
}

int KnownBoxLevel(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id);   // ConTree.cpp
void RememberBoxLevel(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id, int level);
// The ancestor at tree level 7 of a box below it, 0 when not known yet.
long KnownTopBox(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id);
void RememberTopBox(const CConstruction* con, const CArray<CABININFO, CABININFO&>& list, long id, long top);

// The root has level 1, its children 2, and so on; a box without a construction also gives 1.
int CCabinet::GetTreeLevel()
{
    if (!m_pConstruction) return 1;
    // Up to the first box whose level is known (or the root), then down
    // again noting each level: the boxes of a deep tree are counted once.
    const auto& list = m_pConstruction->m_aryCab;
    // Holds the boxes of unknown level, from this one upwards. If the parent is known to be at
    // level 3, only this box is in it, and it is then noted as level 4. If nothing is known, the
    // root is the last entry and gets level 1, which needs KnownBoxLevel to answer 0 for an
    // unknown box.
    std::vector<CCabinet*> chain;
    int level = 0;
    for (CCabinet* p = this; p; p = m_pConstruction->FindByPID((int)p->ID())) {
        if ((level = KnownBoxLevel(m_pConstruction, list, p->ID())) > 0) break;
        chain.push_back(p);
        if (chain.size() > (size_t)list.GetSize() + 2) break;   // a loop of parents
    }
    // Runs from the topmost box back to this one, so level ends as this box's own. Testing k
    // before lowering it keeps the unsigned index from wrapping below 0.
    for (size_t k = chain.size(); k-- > 0;) RememberBoxLevel(m_pConstruction, list, chain[k]->ID(), ++level);
    return level;
}

// For boxes A, B and C, each inside the one before and A the root, C gives "A\B\C" when full is
// set and "\B\C" when not. The root itself has no parent to walk to and gives its bare name either
// way.
void CCabinet::GetTreePath(CString& path, int full)
{
    path = m_strName;
    if (!m_pConstruction) return;
    for (CCabinet* p = m_pConstruction->FindByPID((int)m_nID); p; p = m_pConstruction->FindByPID((int)p->ID())) {
        if (!full && p->IsRootCab()) {
            path = "\\" + path;
            return;
        }
        path = p->Name() + "\\" + path;
    }
}

void CCabinet::MakeCabTreeList(CArray<long, long&>& list, long box) { CBCabinet::MakeCabTreeList(list, box); }

CString CCabinet::MakeSQLWhere(CArray<long, long&>* list)
{
    // The ids 3 and 7 give " IN (3,7)". An empty list gives an empty string, because "IN ()" is
    // not valid SQL; a caller must test for that before adding it to a statement, or the condition
    // is lost.
    if (!list || list->GetSize() == 0) return CString();
    CString s = " IN (";
    for (int i = 0; i < list->GetSize(); ++i) {
        CString n;
        n.Format(i ? ",%ld" : "%ld", list->GetAt(i));
        s += n;
    }
    return s + ")";
}

// ------------------------------------------------------------ child boxes

int CCabinet::CabNameCheck(const char* name, int mode, CCabinet* skip)
{
    // Mode 0 counts the children with exactly this name, leaving out skip. Any other mode gives
    // the number to put after the name for a new child, or 0 when the name can be used as it is.
    CString given = name ? name : "";
    int result = 0;
    for (int i = 0; i < m_aryChild.GetSize(); ++i) {
        if (skip && m_aryChild[i].pCab == skip) continue;
        const CString& child = m_aryChild[i].strName;
        if (mode == 0) {
            if (child == given) ++result;
            continue;
        }
        // An empty name is a prefix of everything, so it is left out of the numbering.
        if (given.IsEmpty() || strncmp(child, given, given.GetLength()) != 0) continue;
        CString rest = child;
        rest.Replace(given, "");
        // A child with just the given name scores 1 and one with a number after it scores that
        // number plus 1. With children "Box" and "Box3" the scores are 1 and 4, so the next box
        // becomes "Box4". A child "Boxes" has no number after the prefix, scores 0 and does not
        // force one.
        int score = 1;
        if (!rest.IsEmpty()) {
            long n = strtol(rest, NULL, 10);
            score = n > 0 ? (int)n + 1 : (int)n;
        }
        if (score > result) result = score;
    }
    return result;
}

// Fills the six classification columns of rs, the row of a new box below this one. In mode 1, if
// this box is at level 3, column 1 gets the name of the level 2 ancestor, column 2 this box's
// name, column 3 the new name, and columns 4 to 6 are copied from this box's row. In other modes
// all six are copied.
void CCabinet::GetTreeName(CRecset* rs, const char* name, int mode)
{
    // The copied columns are read from this box's recordset, which must be open for the loop
    // below; the Exit at the end pairs with this.
    Init(0);
    int level = GetTreeLevel();
    // The names come from the ancestors at levels 2 to 7: in a deep tree the
    // way up to level 7 is walked once for all the boxes below it.
    CCabinet* top = this;
    int topLevel = level;
    // Below level 7 all six columns come from ancestors, and none of them is deeper than level 7,
    // so the search can start there.
    if (mode == 1 && level > 7 && m_pConstruction) {
        const auto& list = m_pConstruction->m_aryCab;
        std::vector<CCabinet*> walked;
        CCabinet* p = this;
        int l = level;
        while (p && l > 7) {
            long known = KnownTopBox(m_pConstruction, list, p->ID());
            // The remembered id is looked up again, and when no box has it any more the walk goes
            // on by parents.
            CCabinet* found = known ? m_pConstruction->FindByID((int)known) : NULL;
            if (found) {
                p = found;
                l = 7;
                break;
            }
            walked.push_back(p);
            p = m_pConstruction->FindByPID((int)p->ID());
            --l;
        }
        // Remembered only when the walk really arrived at level 7. A chain that broke off earlier
        // leaves p NULL, and the columns taken from ancestors then stay empty.
        if (p && l == 7)
            for (CCabinet* w : walked) RememberTopBox(m_pConstruction, list, w->ID(), p->ID());
        top = p;
        topLevel = 7;
    }
    for (int k = 1; k <= 6; ++k) {
        CString value;
        if (mode == 1 && k == level) {
            value = name ? name : "";
        } else if (mode == 1 && k < level) {
            // The ancestor of the new box at tree level k + 1.
            CCabinet* p = top;
            // Takes topLevel - (k + 1) steps up. From level 7, column 1 needs five steps to reach
            // level 2, and column 6 none.
            for (int l = topLevel; l > k + 1 && p; --l) p = m_pConstruction ? m_pConstruction->FindByPID((int)p->ID()) : NULL;
            if (p) value = p->Name();
        } else if (m_pRecset) {
            m_pRecset->GetField(kClassColumns[k - 1], value);
        }
        rs->SetField(kClassColumns[k - 1], value);
    }
    Exit();
}

// Settles the name, appends the CABINET row, then builds the object and enters it in both lists.
// Returns NULL when no number is given for the row or a CDBException comes up. The lists are
// filled only after the recordset is closed, so an earlier failure leaves them as they were.
CCabinet* CCabinet::CreateCab(const char* name, int mode)
{
    CString boxName = name ? name : "";
    // Converted before the duplicate check, so the name compared is the same form that is stored.
    CStrExt::ConvStdString(boxName);
    boxName = CStrExt::StrMbcToMbbAlnum(boxName);
    if (boxName.IsEmpty()) boxName = kNewBoxName;

    int n = CabNameCheck(boxName, 1, NULL);
    if (n != 0) {
        CString numbered;
        numbered.Format("%s%d", (LPCTSTR)boxName, n);
        while (CabNameCheck(numbered, 0, NULL) != 0) numbered.Format("%s%d", kNewBoxName, ++n);
        boxName = numbered;
    }

    const BOOL noFilling = m_pConstruction && m_pConstruction->IsNoFilling();
    CRecset rs(m_pDatabase);
    long id = -1;
    try {
        // The number of existing children becomes the sort value, which puts the new box last:
        // with children at 0, 1 and 2 it gets 3.
        int sort = (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM CABINET WHERE CAB_PARENT = ?", {m_nID}, 0);
        rs.SetLockingMode(1);
        id = rs.AppendAutoNum("CABINET", "CAB_RECNO");
        if (id < 0) return NULL;
        int parent = (int)m_nID, conNo = m_pConstruction ? (int)m_pConstruction->ID() : 0;
        rs.SetField("CAB_PARENT", parent);
        rs.SetField("CAB_SORT", sort);
        rs.SetField("CON_RECNO", conNo);
        rs.SetField("CAB_NAME", boxName);
        if (!noFilling) {
            CString major = "工事";
            rs.SetField("写真-大分類", major);
            // While m_EditCab is set, a box created without a name is classified by its place in
            // the tree whatever mode says. It is boxName that is passed, so the default name gets
            // into the classification column too.
            GetTreeName(&rs, boxName, CDBSystem::m_EditCab && name == NULL ? 1 : mode);
        }
        if (!m_strNoFillingUser.IsEmpty()) rs.SetField("更新ユーザ", m_strNoFillingUser);

        CCabinet* box = new CCabinet(id, m_pConstruction, m_pDatabase);
        box->SetNoFillingUser(m_strNoFillingUser);
        // Must come before RClose, since it reads from the open row. The name is set after it
        // because GetFieldInfo may also write m_strName.
        box->GetFieldInfo(&rs);
        box->m_strName = boxName;
        rs.RClose();
        CABININFO info;
        info.lNo = id;
        info.lParent = m_nID;
        info.strName = boxName;
        info.pCab = box;
        // The child list here and m_aryCab below each hold their own copy of the name, which is
        // why EditCabName has to change both.
        m_aryChild.Add(info);
        box->SetModify(1);
        if (m_pConstruction) m_pConstruction->m_aryCab.Add(info);
        return box;
    } catch (CDBException* e) {
        e->Delete();
    }
    return NULL;
}

int CCabinet::GetFieldInfo(CRecset* rs)
{
    if (!rs) return 0;
    ReadFieldInfo(*rs);
    // The name is taken by position, not by column name, so a change in the column order of
    // CABINET breaks this. A box with id 0 keeps the name it has.
    if (m_nID != 0 && rs->IsOpen() && !rs->IsEOF()) rs->GetField((short)6, m_strName);
    return 1;
}

// Brings the copies of the name into line: the construction's list, the parent's child list and
// m_strName. It doesn't write CAB_NAME; SetField has done that before calling here.
int CCabinet::EditCabName(const char* name)
{
    CString newName = name ? name : "";
    int level = GetTreeLevel();
    // Only levels 2 to 7 have a classification column: level 4 writes kClassColumns[2].
    // UpdateChild then carries the name to the boxes and photos of the subtree, whose rows repeat
    // it.
    if (CDBSystem::m_EditCab && level >= 2 && level <= 7 && m_pRecset) {
        m_pRecset->SetField(kClassColumns[level - 2], newName);
        UpdateChild(kClassColumns[level - 2], newName);
    }
    if (m_pConstruction) {
        for (int i = 0; i < m_pConstruction->m_aryCab.GetSize(); ++i)
            if (m_pConstruction->m_aryCab[i].pCab == this) m_pConstruction->m_aryCab[i].strName = newName;
    }
    CCabinet* parent = m_pConstruction ? m_pConstruction->FindByPID((int)m_nID) : NULL;
    if (parent) {
        for (int i = 0; i < parent->m_aryChild.GetSize(); ++i)
            if (parent->m_aryChild[i].pCab == this) parent->m_aryChild[i].strName = newName;
        // Set before the notification, so that a window reading the name in answer to it gets the
        // new one.
        m_strName = newName;
        NotifyPhotoWnd(200, (int)m_nID);
    } else {
        m_strName = newName;
    }
    return 1;
}

// With a target other than the present parent this is a move, and every child of the target counts
// as a rival. Otherwise the box itself is skipped, so keeping its own name is allowed. A box
// without a parent accepts any name that isn't empty.
int CCabinet::IsRightCabName(const char* name, CCabinet* target)
{
    if (!name || !*name) return 0;
    CCabinet* parent = m_pConstruction ? m_pConstruction->FindByPID((int)m_nID) : NULL;
    if (target && target != parent) return target->CabNameCheck(name, 0, NULL) == 0;
    if (parent) return parent->CabNameCheck(name, 0, this) == 0;
    return 1;
}

// The statement names the one row only; the lists in memory are not touched here.
int CCabinet::DeleteCab(long id)
{
    if (!SQL_SUCCEEDED(rec::TryExec(m_pDatabase, "DELETE FROM CABINET WHERE CAB_RECNO = ?", {id}))) return 0;
    SetModify(1);
    return 1;
}

// The row goes first, so a failed delete leaves the child in the list. Only this box's list
// changes: the object is not freed and m_aryCab keeps its entry. A box that is not a child counts
// as done and gives 1.
int CCabinet::DeleteCab(CCabinet* child)
{
    for (int i = 0; i < m_aryChild.GetSize(); ++i) {
        if (m_aryChild[i].pCab != child) continue;
        if (!DeleteCab((long)m_aryChild[i].lNo)) return 0;
        m_aryChild.RemoveAt(i);
        return 1;
    }
    return 1;
}

int CCabinet::DeleteCab(int index)
{
    if (index < 0 || index >= m_aryChild.GetSize()) return 1;
    return DeleteCab(m_aryChild[index].pCab);
}

int CCabinet::UpdateChild(const char* column, CString& value)
{
    // A column name can't be a statement parameter and goes into the SQL text, so it must first be
    // known as a column of both tables. Otherwise nothing is written and the result is 0.
    CString set = rec::BracketColumn(tblCabinet, column);
    if (set.IsEmpty() || rec::CheckColumn(tblPicture, column).IsEmpty()) return 0;
    try {
        // An exception here is dropped and the two updates below still run.
        UpdateCabinet();
    } catch (CDBException* e) {
        e->Delete();
    }
    CArray<long, long&> ids;
    MakeCabTreeList(ids, m_nID);
    CString where = MakeSQLWhere(&ids);
    if (where.IsEmpty()) return 1;
    // Both statements run, whatever the first one gives.
    dbms::Params params = {dbms::Param::TextOrNull((LPCTSTR)value)};
    BOOL ok = !rec::Failed(rec::TryExec(m_pDatabase, "UPDATE CABINET SET " + set + " = ? WHERE CAB_RECNO" + where, params));
    ok = !rec::Failed(rec::TryExec(m_pDatabase, "UPDATE PICTURE SET " + set + " = ? WHERE CAB_RECNO" + where, params)) && ok;
    return ok ? 1 : 0;
}

// ------------------------------------------------------------------ counts

int CCabinet::CountPicture()
{
    // Counts this box alone, whatever value the tree shows and whether or not sub-boxes are
    // displayed.
    return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO = ?", {m_nID}, 0);
}

// Counts the box's photos of one classification, or of all when part is NULL or empty, within the
// value the tree shows.
int CCabinet::CountPartPic(const char* part)
{
    long box = m_nID;
    CString sql = "SELECT COUNT(*) FROM PICTURE WHERE CAB_RECNO = ?";
    dbms::Params params;
    if (m_pConstruction && (m_pConstruction->GetTreeDspMode() & 0x01)) {
        // A narrowing sub-box counts in its parent's row.
        if (box < 0) {
            CCabinet* parent = m_pConstruction->FindByPID((int)box);
            if (parent) box = parent->ID();
        }
        const CString& field = m_pConstruction->m_strTreeField;
        const CString& value = m_pConstruction->m_strTreeValue;
        CString column = rec::BracketColumn(tblPicture, field);
        if (!column.IsEmpty() && value != kNoTreeValue) {
            if (value.IsEmpty()) {
                sql += " AND " + column + " IS NULL";
            } else {
                sql += " AND " + column + " = ?";
                params.push_back((LPCTSTR)value);
            }
        }
    }
    // The box number belongs to the first "?" but is only settled after the narrowing above, which
    // may already have added its value. Hence the insert at the front: parameters must stand in
    // the order of their marks.
    params.insert(params.begin(), dbms::Param(box));
    if (part && *part) {
        CPicPart parts;
        int n = parts.GetSize();
        int found = -1;
        // The last classification is left out on purpose, as it stands for the rest. With four of
        // them, three are matched by name, and the last or an unknown name takes the other branch.
        for (int i = 0; i < n - 1; ++i)
            if (parts[i].Name() == part) found = i;
        if (found >= 0) {
            sql += " AND [写真区分] = ?";
            params.push_back(part);
        } else {
            // The catch-all classification: none of the others.
            if (n < 2) return 0;
            // NOT IN is not true for a NULL, so photos without a classification need their own
            // test to be counted.
            sql += " AND ([写真区分] IS NULL OR [写真区分] NOT IN (";
            for (int i = 0; i < n - 1; ++i) {
                sql += i ? ",?" : "?";
                params.push_back((LPCTSTR)parts[i].Name());
            }
            sql += "))";
        }
    }
    return (int)rec::QueryNumber(m_pDatabase, sql, params, 0);
}

// The use counter changes in one statement, so that clients moving photos
// into the box at the same time never lose a step.
int CCabinet::GetCount()
{
    return (int)rec::QueryNumber(m_pDatabase, "SELECT CAB_USER FROM CABINET WHERE CAB_RECNO = ?", {m_nID}, 0);
}

int CCabinet::IncCount()
{
    // COALESCE is needed because NULL + 1 stays NULL and the counter would never start. The value
    // returned is read by a second statement, so it may already include another client's step.
    rec::TryExec(m_pDatabase, "UPDATE CABINET SET CAB_USER = COALESCE(CAB_USER, 0) + 1 WHERE CAB_RECNO = ?", {m_nID});
    return GetCount();
}

int CCabinet::DecCount()
{
    rec::TryExec(m_pDatabase, "UPDATE CABINET SET CAB_USER = COALESCE(CAB_USER, 0) - 1 WHERE CAB_RECNO = ?", {m_nID});
    return GetCount();
}

// ------------------------------------------------------------------- lock

int CCabinet::IsLock()
{
    // Without this permission bit the answer is 3 and the holder isn't looked up.
    if (!(CDBSystem::m_pic_perm & 8)) return 3;
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    return rec::LockHolderState(m_pDatabase, holder);
}

int CCabinet::SetLock()
{
    return rec::TakeRowLock(m_pDatabase, "CABINET", "CAB_RECNO", m_nID, !(CDBSystem::m_pic_perm & 8));
}

// DB_CONNECT is emptied only when IsLock gives 1; the base class release runs in every case. If
// the tree shows sub-boxes, the boxes below are released too, except in the no-filling
// construction and for the trash box.
int CCabinet::ClearLock()
{
    if (IsLock() == 1) {
        CString none;
        SetFieldData("DB_CONNECT", none);
    }
    if (rec::Failed(CBCabinet::ClearLock())) return 0;
    if (m_pConstruction && (m_pConstruction->GetTreeDspMode() & 0x10) && !m_pConstruction->IsNoFilling() &&
        !IsTrashBox())
        return ClearLockUnderCab(m_nID);
    return 1;
}

// Releases the boxes below id, depth first. It stops at the first failure, and those already
// released stay so. An id that isn't found counts as done.
int CCabinet::ClearLockUnderCab(long id)
{
    CCabinet* box = m_pConstruction ? m_pConstruction->FindByID((int)id) : NULL;
    if (!box) return 1;
    for (int i = 0; i < box->CountCab(); ++i) {
        CCabinet* child = box->ItemCab(i);
        // The base class version is called on purpose: CCabinet::ClearLock would start its own
        // descent from each child, and deep boxes would be released again and again.
        if (!child || rec::Failed(child->CBCabinet::ClearLock())) return 0;
        if (!ClearLockUnderCab(child->ID())) return 0;
    }
    return 1;
}

void CCabinet::GetOwnerID(CString& id) { GetFieldData("DB_CONNECT", id); }

void CCabinet::GetOwnerName(CString& text)
{
    CString holder;
    GetFieldData("DB_CONNECT", holder);
    rec::OwnerPhrase(m_pDatabase, holder, text);
}

short CCabinet::GetFieldData(const char* name, CString& value)
{
    // Works on the table by box number and not on m_pRecset, so it needs no Init; SetFieldData
    // does the same for writing.
    return rec::GetColumn(m_pDatabase, "CABINET", "CAB_RECNO", m_nID, name, value);
}

short CCabinet::SetFieldData(const char* name, CString& value)
{
    return rec::SetColumn(m_pDatabase, "CABINET", "CAB_RECNO", m_nID, name, value);
}
