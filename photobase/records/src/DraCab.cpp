// Drawing boxes: the drawings of a box (CDraBCab) and the box itself with
// its DRAFTCAB row and child boxes (CDraCab); and the construction's list
// of its drawing boxes.
#include "DraCab.h"

#include <stdlib.h>

#include "Construction.h"
#include "DBSystem.h"
#include "Draft.h"
#include "KeyPath.h"
#include "FileFuncs.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

const char kNewBoxName[] = "新規参考図箱";
const char kRootBoxName[] = "参考図箱";

// Gives the index at which to insert next to target: for a target at index 2 it is 2, or 3 with
// after set. A target that is NULL or not in the list gives the end of the list.
int PlaceOf(CArray<DRAFTINFO, DRAFTINFO&>& list, CDraft* target, int after)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].pDra == target) return after ? i + 1 : i;
    return (int)list.GetSize();
}

}  // namespace

// =============================================================== CDraBCab

CDraBCab::CDraBCab() : m_pDraCab(NULL), m_bModify(0) {}

CDraBCab::~CDraBCab()
{
    if (m_nOpen != 0) {
        // However many opens are outstanding, a count of 1 lets a single Exit release the list.
        m_nOpen = 1;
        CDraBCab::Exit();
    }
    DelAllItem();
}

void CDraBCab::Init()
{
    // Only the first open reads the drawings; nested opens share the list and merely count. The
    // count rises even when nothing could be read, so each Init still needs its Exit.
    if (m_nOpen == 0) GetItemInfo(m_pDraCab ? m_pDraCab->ID() : 0);
    ++m_nOpen;
}

void CDraBCab::Exit()
{
    if (m_nOpen <= 0) return;
    if (--m_nOpen == 0) DelAllItem();
}

// Frees the drawing but leaves its entry in the list with a NULL pointer; removing the entry is up
// to the caller.
void CDraBCab::DelItemInfo(int index)
{
    delete m_aryDraft[index].pDra;
    m_aryDraft[index].pDra = NULL;
}

void CDraBCab::DelAllItem()
{
    for (int i = 0; i < m_aryDraft.GetSize(); ++i) DelItemInfo(i);
    m_aryDraft.RemoveAll();
}

void CDraBCab::SetModify(int flag)
{
    m_bModify = flag;
    // Setting the flag also marks the construction as changed. Clearing it stays local to the box,
    // since other boxes may still have changes.
    if (flag && m_pDraCab && m_pDraCab->ItemCon()) m_pDraCab->ItemCon()->SetModify(1, 0);
}

// Rebuilds the list from the DRAFT rows of the box and renumbers them on the way. An empty box
// gives 0 just as a failed query does, so 0 alone does not mean an error.
int CDraBCab::GetItemInfo(long box)
{
    DelAllItem();
    CConstruction* con = m_pDraCab ? m_pDraCab->ItemCon() : NULL;
    const long conNo = con ? con->ID() : 0;
    CRecset rs(m_pDatabase);
    // Drawings without a box belong to the root drawing box.
    CDraCab* first = con ? con->ItemDraCab(0) : NULL;
    if (first && first->ID() == box)
        rs.m_strFilter.Format("%s = %ld AND (%s IS NULL OR %s = 0 OR %s = %ld )", "CON_RECNO", conNo, "DCB_RECNO",
                              "DCB_RECNO", "DCB_RECNO", box);
    else
        rs.m_strFilter.Format("%s = %ld AND %s = %ld", "CON_RECNO", conNo, "DCB_RECNO", box);
    CString column;
    // The sort order is a column name, perhaps in brackets and with " DESC" behind it. "[X] DESC"
    // loses its last five characters and then its brackets, leaving X to be looked up in tblDraft.
    // A name that yields no column falls back to the stored order.
    if (!m_strSortOrder.IsEmpty()) {
        CString order = m_strSortOrder;
        BOOL desc = order.Right(5) == " DESC";
        if (desc) order = order.Left(order.GetLength() - 5);
        order.Trim("[]");
        column = rec::BracketColumn(tblDraft, order);
        if (!column.IsEmpty() && desc) column += " DESC";
    }
    if (!column.IsEmpty()) {
        // DRA_SORT settles ties, so drawings with equal values keep their previous order among
        // themselves.
        rs.m_strSort = column + ",DRA_SORT";
        // Sorting by another column changes the positions that are stored below, so the box counts
        // as modified.
        SetModify(1);
    } else {
        rs.m_strSort = "DRA_SORT";
    }
    // Asked before the rows are read; while it is nonzero the final rewrite of the order is
    // skipped.
    const int moving = IsMovePic();
    try {
        if (!rs.Open("SELECT * FROM DRAFT") || rs.IsEOF()) return 0;
        int count = 0;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            int id = 0, c = 0, sort = 0;
            DRAFTINFO e;
            rs.GetField("DRA_RECNO", id);
            rs.GetField("参考図タイトル", e.strTitle);
            rs.GetField("CON_RECNO", c);
            ++count;
            rs.GetField("DRA_SORT", sort);
            // Positions run from 1 without gaps, and only rows that differ are touched: stored
            // numbers 1, 2, 5 become 1, 2, 3.
            if (sort != count) rs.SetField("DRA_SORT", count);
            e.lNo = id;
            e.pDra = new CDraft(id, c, m_pDatabase);
            m_aryDraft.Add(e);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }
    if (!moving) SetSortAfterMove();
    return 1;
}

CDraft* CDraBCab::FindByIDDra(int id)
{
    for (int i = 0; i < m_aryDraft.GetSize(); ++i)
        if (m_aryDraft[i].lNo == id) return m_aryDraft[i].pDra;
    return NULL;
}

// Writes a new DRAFT row at the end of this box and adds its object to the list. The list owns the
// returned drawing, so the caller must not delete it.
CDraft* CDraBCab::CreateDra(const char* title)
{
    CConstruction* con = m_pDraCab ? m_pDraCab->ItemCon() : NULL;
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    long no = -1;
    try {
        no = rs.AppendAutoNum("DRAFT", "DRA_RECNO");
        if (no < 0) return NULL;
        int box = m_pDraCab ? (int)m_pDraCab->ID() : 0, conNo = con ? (int)con->ID() : 0;
        // With three drawings in the list the new one gets position 4, in line with the numbering
        // from 1 in GetItemInfo.
        int sort = (int)m_aryDraft.GetSize() + 1;
        CString t = title ? title : "", guid = rec::NewGuid();
        rs.SetField("DCB_RECNO", box);
        rs.SetField("CON_RECNO", conNo);
        rs.SetField("DRA_SORT", sort);
        rs.SetField("参考図タイトル", t);
        rs.SetField("参考図GUID", guid);
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        // Once a number has been drawn the row may already exist, so a half-filled one is taken
        // out again.
        if (no > 0) rec::TryExec(m_pDatabase, "DELETE FROM DRAFT WHERE DRA_RECNO = ?", {no});
        return NULL;
    }
    DRAFTINFO e;
    e.lNo = no;
    // The CDraft constructor reads its title and names from the database, so the row has to be
    // closed and written before this point.
    e.pDra = new CDraft(no, con ? con->ID() : 0, m_pDatabase);
    m_aryDraft.Add(e);
    return e.pDra;
}

CDraft* CDraBCab::AddDraft(const char* source)
{
    // The row comes first because the drawing's number goes into the name of the stored file.
    CDraft* d = CreateDra(rec::ShownName(source));
    if (!d) return NULL;
    d->Init();
    // Init reports nothing, so the open count shows whether the row could be opened; -1 then leads
    // to the same cleanup as a failed import.
    int r = d->GetOpenCount() > 0 ? d->AddDraft(source) : -1;
    rec::SafeExit(d);
    if (r > 0) {
        SetModify(1);
        return d;
    }
    // A failed import leaves nothing behind: the row, a stored copy and the list entry go
    // together.
    DeleteDra(d);
    return NULL;
}

// Removes the file, the row and the object, in that order. The pointer passed in is dangling
// afterwards. A drawing that is not in this box is left alone.
void CDraBCab::DeleteDra(CDraft* drawing)
{
    for (int i = 0; i < m_aryDraft.GetSize(); ++i) {
        if (m_aryDraft[i].pDra != drawing) continue;
        // Remembers whether the row was opened here, so that an open made by the caller is not
        // closed by this method.
        const BOOL opened = drawing->GetOpenCount() == 0;
        if (opened) drawing->Init();
        // The path of the file is read from the row, so the file has to go before the row is
        // erased.
        drawing->DelDraFile();
        // When the row could not be opened m_pRecset is NULL, and only the list entry and its
        // object are removed.
        if (drawing->m_pRecset && !drawing->m_pRecset->IsEOF()) drawing->m_pRecset->Erase();
        if (opened) rec::SafeExit(drawing);
        DelItemInfo(i);
        m_aryDraft.RemoveAt(i);
        return;
    }
}

void CDraBCab::DeleteDra(int index)
{
    if (index >= 0 && index < m_aryDraft.GetSize()) DeleteDra(m_aryDraft[index].pDra);
}

// Hands the drawing object itself over to the list of dest, which owns it from then on; pointers
// to it stay valid. DRA_SORT is not written here, so storing the new order takes a
// SetSortAfterMove on the destination.
int CDraBCab::MoveDra(CDraCab* dest, CDraft* drawing, CDraft* target, int after)
{
    if (!dest || !drawing) return 0;
    int index = -1;
    for (int i = 0; i < m_aryDraft.GetSize(); ++i)
        if (m_aryDraft[i].pDra == drawing) index = i;
    if (index < 0) return 0;
    // The entry leaves before the target is looked up, which keeps the index right when dest is
    // this same box. Moving A behind C in A, B, C leaves B, C, finds C at 1 and inserts at 2,
    // giving B, C, A.
    m_aryDraft.RemoveAt(index);
    DRAFTINFO e;
    e.lNo = drawing->ID();
    e.strTitle = drawing->DraName();
    e.pDra = drawing;
    if (target)
        dest->m_aryDraft.InsertAt(PlaceOf(dest->m_aryDraft, target, after), e);
    else
        dest->m_aryDraft.Add(e);
    drawing->Init();
    rec::SafeExit(drawing);
    CConstruction* con = dest->ItemCon();
    rec::TryExec(m_pDatabase, "UPDATE DRAFT SET DCB_RECNO = ?, CON_RECNO = ? WHERE DRA_RECNO = ?",
                 {dest->ID(), con ? con->ID() : 0L, drawing->ID()});
    SetModify(1);
    dest->SetModify(1);
    return 1;
}

// Makes a new drawing in dest, imports the source's file into it and then copies either the other
// columns or just a title made from the file name. The copy is owned by the list of dest; NULL
// means that no copy was made.
CDraft* CDraBCab::CopyDra(CDraCab* dest, CDraft* source, CDraft* target, int after, int copyAll)
{
    if (!dest || !source) return NULL;
    source->Init();
    CDraft* copy = dest->CreateDra("");
    if (!copy) {
        rec::SafeExit(source);
        return NULL;
    }
    copy->Init();
    CString path, label, media;
    source->GetField("DRA_SAVEPATH", path);
    source->GetField("DRA_LABEL", label);
    source->GetField("DRA_MEDIA", media);
    // The path is turned into a real one in place, first through its key and then by a search on
    // the medium. If neither finds the file, the row just created is removed again.
    if (!ExpandKeyPath(path, NULL) && !rec::FindOnMedium(path, label, media)) {
        // Both rows are released before the deletion, which opens the copy for itself and frees
        // the object.
        rec::SafeExit(copy);
        rec::SafeExit(source);
        dest->DeleteDra(copy);
        return NULL;
    }
    copy->AddDraft(path);
    if (copyAll) {
        // Everything but the copy's own keys, identifier and file.
        std::vector<const char*> names;
        // These columns tell the copy apart from its source or were just set by AddDraft for the
        // new file. DB_CONNECT names the holder of a lock, and carrying it over would make the
        // copy look locked.
        static const char* const kOwn[] = {"DRA_RECNO", "CON_RECNO", "DCB_RECNO", "DRA_SORT", "参考図GUID",
                                           "DRA_SAVEPATH", "DRA_LABEL", "DRA_MEDIA", "DB_CONNECT", NULL};
        for (int i = 0; i < tblDraft.GetSize(); ++i) {
            BOOL own = FALSE;
            for (const char* const* p = kOwn; *p; ++p) own = own || strcmp(*p, tblDraft[i].Name()) == 0;
            if (!own) names.push_back(tblDraft[i].Name());
        }
        // The list is passed without a length, so the NULL entry marks its end.
        names.push_back(NULL);
        copy->CopyFieldsByList(source->m_pRecset, names.data());
        CString title;
        copy->GetField("参考図タイトル", title);
        // CopyFieldsByList writes to the recordset directly and so bypasses CDraft::SetField,
        // which otherwise keeps the cached title in step.
        copy->m_strName = title;
    } else {
        CString title = "(" + rec::BaseName(copy->GetDraFileName()) + ")";
        copy->SetField("参考図タイトル", title);
    }
    rec::SafeExit(copy);
    rec::SafeExit(source);
    dest->SetModify(1);
    if (target) {
        // CreateDra always appends, so the copy is the last entry. Without a target it is already
        // in the right place and has the right number.
        int last = (int)dest->m_aryDraft.GetSize() - 1;
        DRAFTINFO e = dest->m_aryDraft[last];
        dest->m_aryDraft.RemoveAt(last);
        dest->m_aryDraft.InsertAt(PlaceOf(dest->m_aryDraft, target, after), e);
        dest->SetSortAfterMove();
    }
    return copy;
}

// The list order goes into DRA_SORT in one transaction.
int CDraBCab::SetSortAfterMove()
{
    // With nothing to number, or no open database, the call counts as done.
    if (m_aryDraft.GetSize() == 0 || !m_pDatabase || !m_pDatabase->IsOpen()) return 1;
    BOOL own = FALSE;
    try {
        // Commit and rollback apply only to a transaction begun here; if BeginTrans refuses, the
        // updates run without either.
        own = m_pDatabase->BeginTrans();
        dbms::Stmt st(m_pDatabase->m_hdbc);
        for (int i = 0; i < m_aryDraft.GetSize(); ++i)
            st.TryExec("UPDATE DRAFT SET DRA_SORT = ? WHERE DRA_RECNO = ?", {i + 1, m_aryDraft[i].lNo});
        if (own) m_pDatabase->CommitTrans();
    } catch (const dbms::Error&) {
        if (own) m_pDatabase->Rollback();
    } catch (CDBException* e) {
        e->Delete();
    }
    return 1;
}

int CDraBCab::IsMovePic()
{
    if (!CDBSystem::m_pdb || !m_pDraCab) return 0;
    return CDBSystem::IsMovePicUserTbl(m_pDraCab->ID());
}

int CDraBCab::IsRegPic()
{
    if (!CDBSystem::m_pdb || !m_pDraCab) return 0;
    return CDBSystem::IsRegPicUserTbl(m_pDraCab->ID());
}

int CDraBCab::GetDraCount() { return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM DRAFT", {}, 0); }

// ================================================================ CDraCab

CDraCab::CDraCab(long id, CConstruction* con, CDatabase* db)
    : m_nID(id), m_pConstruction(con), m_bLoadDrafts(0), m_nOpenRow(0)
{
    m_pDatabase = db;
    // The list part reaches the box's number and construction through this pointer, so a box
    // points at itself. Until it is set, those methods would work with box 0 and no construction.
    m_pDraCab = this;
}

CDraCab::~CDraCab()
{
    // The row has its own count beside the one for the drawings; it is forced to 1 so that one
    // Exit closes it. The base destructor deals with any drawings still loaded.
    if (m_nOpenRow > 0) {
        m_nOpenRow = 1;
        Exit();
    }
}

// Opens the DRAFTCAB row and, if asked, the drawings. loadDrafts matters only on the first open: a
// nested call just raises the count and loads nothing more.
void CDraCab::Init(int loadDrafts)
{
    if (m_nOpenRow == 0) {
        CRecset* rs = new CRecset(m_pDatabase);
        rs->m_strFilter.Format("%s = %ld", "DCB_RECNO", m_nID);
        int opened = 0;
        try {
            opened = rs->Open("SELECT * FROM DRAFTCAB");
        } catch (CDBException* e) {
            e->Delete();
        }
        // A failed open leaves the count at 0, so the matching Exit returns at once and m_pRecset
        // stays NULL.
        if (!opened) {
            delete rs;
            return;
        }
        m_pRecset = rs;
        m_bLoadDrafts = loadDrafts;
        if (loadDrafts) CDraBCab::Init();
    }
    ++m_nOpenRow;
}

void CDraCab::Exit()
{
    if (m_nOpenRow <= 0) return;
    if (--m_nOpenRow > 0) return;
    // Only an open that loaded the drawings gives them back, which keeps the two counts in
    // balance.
    if (m_bLoadDrafts) CDraBCab::Exit();
    m_bLoadDrafts = 0;
    if (m_pRecset) {
        CRecset* rs = m_pRecset;
        m_pRecset = NULL;
        try {
            if (rs->IsOpen()) rs->RClose();
        } catch (CDBException* e) {
            e->Delete();
        }
        delete rs;
    }
}

void CDraCab::UpdateCabinet()
{
    if (m_pRecset) m_pRecset->Dispose();
}

int CDraCab::GetFieldInfo(CRecset* rs)
{
    if (!rs) return 0;
    ReadFieldInfo(*rs);
    // The name is read by position, not by column name, so this line depends on the column order
    // of DRAFTCAB.
    if (m_nID >= 0 && rs->IsOpen() && !rs->IsEOF()) rs->GetField((short)5, m_strName);
    return 1;
}

CDraCab* CDraCab::FindByIDCab(int id)
{
    for (int i = 0; i < m_aryChild.GetSize(); ++i)
        if (m_aryChild[i].lNo == id) return m_aryChild[i].pCab;
    return NULL;
}

// Looks among the direct children only and compares exactly, including case; the first match wins
// and a NULL name finds nothing.
CDraCab* CDraCab::FindByNameCab(const char* name)
{
    for (int i = 0; name && i < m_aryChild.GetSize(); ++i)
        if (strcmp(m_aryChild[i].strName, name) == 0) return m_aryChild[i].pCab;
    return NULL;
}

// The root is the first entry of the construction's list. Rows are loaded in order of DCB_PARENT,
// and the root's parent of -1 sorts ahead of real box numbers.
int CDraCab::IsRootCab() { return m_pConstruction && m_pConstruction->ItemDraCab(0) == this; }

// In mode 0 counts the children with exactly this name. Otherwise it gives the number to append to
// make the name new: with children "Box" and "Box2" the name "Box" gives 3, and 0 means it can be
// used as it stands. A child given as skip is left out.
int CDraCab::CabNameCheck(const char* name, int mode, CDraCab* skip)
{
    CString given = name ? name : "";
    int result = 0;
    for (int i = 0; i < m_aryChild.GetSize(); ++i) {
        if (skip && m_aryChild[i].pCab == skip) continue;
        const CString& child = m_aryChild[i].strName;
        if (mode == 0) {
            if (child == given) ++result;
            continue;
        }
        if (given.IsEmpty() || strncmp(child, given, given.GetLength()) != 0) continue;
        CString rest = child;
        rest.Replace(given, "");
        int value = 1;
        // The bare name asks for 1 and a numbered one for its number plus 1; a rest that starts
        // with something else, as in "BoxA", asks for nothing.
        if (!rest.IsEmpty()) value = rest[0] >= '0' && rest[0] <= '9' ? atoi(rest) + 1 : 0;
        if (value > result) result = value;
    }
    return result;
}

// Adds a child box under a name not yet used among its siblings. The second parameter has no
// effect.
CDraCab* CDraCab::CreateCab(const char* name, int)
{
    CString boxName = name ? name : "";
    rec::ConvStd(boxName);
    if (boxName.IsEmpty()) boxName = kNewBoxName;
    int i = CabNameCheck(boxName, 1, NULL);
    if (i != 0) {
        CString numbered;
        numbered.Format("%s%d", (LPCTSTR)boxName, i);
        while (CabNameCheck(numbered, 0, NULL) != 0) numbered.Format("%s%d", kNewBoxName, ++i);
        boxName = numbered;
    }
    CRecset rs(m_pDatabase);
    rs.SetLockingMode(1);
    long no = -1;
    try {
        // The number of existing children serves as the position, so child boxes count from 0,
        // unlike drawings.
        int sort = (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM DRAFTCAB WHERE DCB_PARENT = ?", {m_nID}, 0);
        no = rs.AppendAutoNum("DRAFTCAB", "DCB_RECNO");
        if (no < 0) return NULL;
        int parent = (int)m_nID, conNo = m_pConstruction ? (int)m_pConstruction->ID() : 0;
        rs.SetField("DCB_PARENT", parent);
        rs.SetField("DCB_SORT", sort);
        rs.SetField("CON_RECNO", conNo);
        rs.SetField("DCB_NAME", boxName);
        CDraCab* box = new CDraCab(no, m_pConstruction, m_pDatabase);
        // The column descriptions come from the open recordset, so this has to happen before
        // RClose. The name is then set from the value just written rather than relying on the
        // read.
        box->GetFieldInfo(&rs);
        box->m_strName = boxName;
        DRACABININFO e;
        e.lNo = no;
        e.lParent = m_nID;
        e.strName = boxName;
        e.pCab = box;
        m_aryChild.Add(e);
        rs.RClose();
        box->SetModify(1);
        // The entry is held twice: the parent's list is used to walk the tree, while the
        // construction's list owns the box and deletes it.
        if (m_pConstruction) m_pConstruction->m_aryDraCab.Add(e);
        return box;
    } catch (CDBException* e) {
        e->Delete();
        return NULL;
    }
}

// Brings the cached names up to date after a rename; DCB_NAME itself is written by SetField, which
// calls this.
int CDraCab::EditCabName(const char* name)
{
    CString n = name ? name : "";
    try {
        UpdateCabinet();
    } catch (CDBException* e) {
        e->Delete();
    }
    if (m_pConstruction) {
        // List entries hold their own copy of the name, so it has to be changed in the
        // construction's list, in the parent's child list and in the box.
        for (int i = 0; i < m_pConstruction->m_aryDraCab.GetSize(); ++i)
            if (m_pConstruction->m_aryDraCab[i].pCab == this) m_pConstruction->m_aryDraCab[i].strName = n;
        CDraCab* parent = m_pConstruction->FindByPIDDra((int)m_nID);
        if (parent)
            for (int i = 0; i < parent->m_aryChild.GetSize(); ++i)
                if (parent->m_aryChild[i].pCab == this) parent->m_aryChild[i].strName = n;
    }
    m_strName = n;
    return 1;
}

int CDraCab::IsRightCabName(const char* name, CDraCab* parent)
{
    if (!name || !*name) return 0;
    CDraCab* own = m_pConstruction ? m_pConstruction->FindByPIDDra((int)m_nID) : NULL;
    // Under a different parent, a child with that name is a conflict. Under its present parent the
    // box itself is skipped, so it may keep its name.
    if (parent && parent != own) return parent->CabNameCheck(name, 0, NULL) == 0;
    // A box with no parent has no siblings, and any name that is not empty will do.
    if (own) return own->CabNameCheck(name, 0, this) == 0;
    return 1;
}

int CDraCab::DeleteCab(long id)
{
    if (rec::Failed(rec::TryExec(m_pDatabase, "DELETE FROM DRAFTCAB WHERE DCB_RECNO = ?", {id}))) return 0;
    SetModify(1);
    return 1;
}

int CDraCab::DeleteCab(CDraCab* child)
{
    for (int i = 0; i < m_aryChild.GetSize(); ++i) {
        if (m_aryChild[i].pCab != child) continue;
        // The row goes first, so a refused deletion leaves the entry in place. The object is not
        // freed here because the construction's list owns it.
        if (!DeleteCab((long)m_aryChild[i].lNo)) return 0;
        m_aryChild.RemoveAt(i);
        return 1;
    }
    // A box that is not among the children counts as already deleted.
    return 1;
}

int CDraCab::DeleteCab(int index)
{
    if (index < 0 || index >= m_aryChild.GetSize()) return 1;
    return DeleteCab(m_aryChild[index].pCab);
}

int CDraCab::SetField(const char* name, CString& value)
{
    int r = CDBRecord::SetField(name, value);
    // A rename through the general field access must reach the cached names too; the column name
    // is matched without regard to case.
    if (r > 0 && name && _stricmp(name, "DCB_NAME") == 0) EditCabName(value);
    return r;
}

// Climbs from the box to the root, putting each parent's name in front. For B in A in root R it
// gives "R\A\B", or "\A\B" without the root. The root alone gives its own name either way.
void CDraCab::GetTreePath(CString& path, int includeRoot)
{
    path = m_strName;
    if (!m_pConstruction) return;
    for (CDraCab* p = m_pConstruction->FindByPIDDra((int)m_nID); p; p = m_pConstruction->FindByPIDDra((int)p->ID())) {
        if (!includeRoot && p->IsRootCab()) {
            path = "\\" + path;
            return;
        }
        path = p->Name() + "\\" + path;
    }
}

// Collects the box and all its descendants, each parent ahead of its children. An unknown number
// is still added, but nothing below it.
void CDraCab::MakeCabTreeList(CArray<long, long&>& list, long id)
{
    list.Add(id);
    CDraCab* box = m_pConstruction ? m_pConstruction->FindByIDDra((int)id) : NULL;
    if (!box) return;
    for (int i = 0; i < box->CountCab(); ++i) MakeCabTreeList(list, box->ItemIDCab(i));
}

// Numbers 3 and 7 give " IN (3,7)". An empty list gives an empty string, because SQL does not
// accept an empty pair of brackets; the caller has to cope with that case.
CString CDraCab::MakeSQLWhere(CArray<long, long&>* list)
{
    if (!list || list->GetSize() == 0) return CString();
    CString s = " IN (";
    for (int i = 0; i < list->GetSize(); ++i) {
        CString n;
        n.Format(i ? ",%ld" : "%ld", list->GetAt(i));
        s += n;
    }
    return s + ")";
}

// ============================================ drawing boxes of a construction

int CConstruction::GetItemInfoDra(long id)
{
    DelAllItemDra();
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("%s = %ld", "CON_RECNO", id);
    rs.m_strSort.Format("%s, %s", "DCB_PARENT", "DCB_SORT");
    try {
        if (!rs.Open("SELECT * FROM DRAFTCAB")) return 0;
        if (!rs.IsEOF()) {
            // Finds a box by its number while linking, wherever its row came in the result.
            CMap<DWORD, DWORD, void*, void*> map;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                int no = 0, parent = 0;
                DRACABININFO e;
                rs.GetField("DCB_RECNO", no);
                rs.GetField("DCB_PARENT", parent);
                rs.GetField("DCB_NAME", e.strName);
                e.lNo = no;
                e.lParent = parent;
                e.pCab = new CDraCab(no, this, m_pDatabase);
                // Reads from the current row, so it must come before MoveNext.
                e.pCab->GetFieldInfo(&rs);
                map.SetAt((DWORD)no, e.pCab);
                m_aryDraCab.Add(e);
            }
            rs.RClose();
            // Child lists take copies of the entries, so the flat list has to be complete first.
            // The answer is not used: a box without its parent does not make loading fail.
            MakeDraCabLink(m_aryDraCab, map);
            return 1;
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }

    // A construction without drawing boxes gets its root drawing box, with a
    // number drawn under the table lock.
    CRecset add(m_pDatabase);
    add.SetLockingMode(1);
    long no = -1;
    try {
        no = add.AppendAutoNum("DRAFTCAB", "DCB_RECNO");
        if (no < 0) return 0;
        // A negative parent marks the root, and MakeDraCabLink passes over such entries.
        int parent = -1, sort = 0, conNo = (int)id;
        CString name = kRootBoxName;
        add.SetField("DCB_PARENT", parent);
        add.SetField("DCB_SORT", sort);
        add.SetField("CON_RECNO", conNo);
        add.SetField("DCB_NAME", name);
        add.RClose();
    } catch (CDBException* e) {
        e->Delete();
        if (no > 0) rec::TryExec(m_pDatabase, "DELETE FROM DRAFTCAB WHERE DCB_RECNO = ?", {no});
        return 0;
    }
    DRACABININFO e;
    e.lNo = no;
    e.lParent = -1;
    e.strName = kRootBoxName;
    e.pCab = new CDraCab(no, this, m_pDatabase);
    e.pCab->SetName(kRootBoxName);
    m_aryDraCab.Add(e);
    return 1;
}

// A box whose parent is missing stays out of the tree; the others are
// linked all the same. 0 when such a box was met.
int CConstruction::MakeDraCabLink(CArray<DRACABININFO, DRACABININFO&>& list, CMap<DWORD, DWORD, void*, void*>& map)
{
    int result = 1;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i].lParent < 0) continue;
        void* parent = NULL;
        if (!map.Lookup((DWORD)list[i].lParent, parent) || !parent) {
            result = 0;
            continue;
        }
        static_cast<CDraCab*>(parent)->m_aryChild.Add(list[i]);
    }
    return result;
}

CDraCab* CConstruction::ItemDraCab(int index) const
{
    return index >= 0 && index < m_aryDraCab.GetSize() ? m_aryDraCab[index].pCab : NULL;
}

CDraCab* CConstruction::FindByIDDra(int id)
{
    for (int i = 0; i < m_aryDraCab.GetSize(); ++i)
        if (m_aryDraCab[i].lNo == id) return m_aryDraCab[i].pCab;
    return NULL;
}

// Takes the number of a box and returns its parent, not the box itself. The root has parent -1,
// for which no box is found, so a climb ends there with NULL.
CDraCab* CConstruction::FindByPIDDra(int id)
{
    for (int i = 0; i < m_aryDraCab.GetSize(); ++i)
        if (m_aryDraCab[i].lNo == id) return FindByIDDra((int)m_aryDraCab[i].lParent);
    return NULL;
}

// Deletes from the leaves upwards and only marks the entries with -1; DeleteDraCab frees them
// afterwards. If a box below could not be deleted, this one stays too, so no child loses its
// parent.
int CConstruction::DeleteDraCabTree(CDraCab* box)
{
    int at = -1;
    for (int i = 0; i < m_aryDraCab.GetSize(); ++i)
        if (m_aryDraCab[i].pCab == box) at = i;
    if (at < 0) return 1;
    int ok = 1;
    // A deleted child leaves the list being walked, hence the backward count. The call stands
    // before && ok, so the remaining children are still tried after a failure.
    for (int i = box->CountCab() - 1; i >= 0; --i) ok = DeleteDraCabTree(box->ItemCab(i)) && ok;
    if (!ok) return 0;
    CDraCab* parent = FindByPIDDra((int)box->ID());
    int r = 1;
    if (parent) r = parent->DeleteCab(box);
    if (!r) return 0;
    for (int i = 0; i < m_aryDraCab.GetSize(); ++i)
        if (m_aryDraCab[i].pCab == box) m_aryDraCab[i].lNo = -1;
    return r;
}

int CConstruction::DeleteDraCab(CDraCab* box)
{
    int r = DeleteDraCabTree(box);
    // Runs after a failure as well, to drop the branches that were deleted completely. Going
    // backwards keeps the indexes still to be visited valid across RemoveAt.
    for (int i = (int)m_aryDraCab.GetSize() - 1; i >= 0; --i)
        if (m_aryDraCab[i].lNo == -1) {
            DelItemInfoDra(i);
            m_aryDraCab.RemoveAt(i);
        }
    return r;
}

int CConstruction::DeleteDraCab(int index)
{
    if (index < 0 || index >= m_aryDraCab.GetSize()) return 0;
    return DeleteDraCab(m_aryDraCab[index].pCab);
}

void CConstruction::DelItemInfoDra(int index)
{
    delete m_aryDraCab[index].pCab;
    m_aryDraCab[index].pCab = NULL;
}

void CConstruction::DelAllItemDra()
{
    for (int i = 0; i < m_aryDraCab.GetSize(); ++i) DelItemInfoDra(i);
    m_aryDraCab.RemoveAll();
}
