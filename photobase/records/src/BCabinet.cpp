// The pictures of a photo box: loading the list in display order (with the
// box's classification filter, the construction's tree filter and the
// sub-box display), lookups, deleting, reordering, and the marks that other
// sessions leave on the pictures and the box.
#include "Cabinet.h"

#include <map>
#include <vector>

#include "Construction.h"
#include "DBSystem.h"
#include "PicPart.h"
#include "Picture.h"
#include "KeyPath.h"
#include "RecFiles.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// Loads the pictures of one photo box and keeps them in two lists: m_aryAll holds what was loaded
// and owns the objects, while m_aryView holds what is shown and shares the pointers. The first
// Init fills them through GetItemInfo, which hands over to GetItemInfo_sibori for the sub-box
// display, and the last Exit frees them. In the construction's tree mode, bit 0x01 turns on the
// tree filter and bit 0x10 the sub-box display; both change how SetSortAfterMove numbers pictures.
// The session marks are read and written straight in the database, without the lists.
const char kNoTreeValue[] = "(指定なし)";
// Both loaders read their rows through this list, so a column must be added here before either can
// fetch it.
const char kPictureColumns[] =
    "SELECT PIC_RECNO, CAB_RECNO, CON_RECNO, PIC_SORT, [写真タイトル], [写真ファイル日本語名], [写真区分], "
    "PIC_SAVEPATH, [写真GUID] FROM PICTURE";

// The sort text of a load: the program's column (when it names a picture
// column), then the stored order.
CString SortText(const CString& order, BOOL& used)
{
    used = FALSE;
    if (order.IsEmpty()) return "PIC_SORT";
    CString column = order;
    BOOL desc = FALSE;
    // The suffix is five characters with its blank; it is cut off before the column is looked up
    // and put back at the end.
    if (column.Right(5) == " DESC") {
        desc = TRUE;
        column = column.Left(column.GetLength() - 5);
    }
    if (column.Left(1) != "[" || column.Right(1) != "]") return "PIC_SORT";
    // The name is looked up among the picture columns instead of being passed through, so an
    // unknown one falls back to the stored order. PIC_SORT follows as second key to settle ties.
    column = rec::BracketColumn(tblPicture, column.Mid(1, column.GetLength() - 2));
    if (column.IsEmpty()) return "PIC_SORT";
    used = TRUE;
    return column + (desc ? " DESC" : "") + ",PIC_SORT";
}

}  // namespace

CBCabinet::CBCabinet()
    : m_pCabinet(NULL), m_nMaxSort(0), m_bModify(0), m_nOwnCount(0), m_nOwnViewCount(0)
{
    // The table size has to be set while the map is still empty.
    m_mapPicture.InitHashTable(1133);
}

CBCabinet::~CBCabinet()
{
    // However many opens are outstanding, one Exit must free the list. The call is qualified
    // because the derived part of the object is already gone here.
    if (m_nOpen != 0) {
        m_nOpen = 1;
        CBCabinet::Exit();
    }
    DelAllItem();
}

void CBCabinet::Init()
{
    // Only the first open reads the database; the count rises even when nothing was loaded.
    if (m_nOpen == 0) GetItemInfo(m_pCabinet ? m_pCabinet->ID() : 0);
    ++m_nOpen;
}

void CBCabinet::Exit()
{
    if (m_nOpen <= 0) return;
    // Pictures handed out by the lookups are deleted here with the last close, so no caller may
    // keep their pointers beyond it.
    if (--m_nOpen == 0) DelAllItem();
}

void CBCabinet::DelItemInfo(int index)
{
    // Frees the object and its map entry but leaves the array entry in place. The caller must
    // remove that entry, and the view's copy of the pointer, itself.
    PICTUREINFO& e = m_aryAll[index];
    m_mapPicture.RemoveKey((int)e.lNo);
    delete e.pPic;
    e.pPic = NULL;
}

void CBCabinet::DelAllItem()
{
    for (int i = 0; i < m_aryAll.GetSize(); ++i) DelItemInfo(i);
    m_aryAll.RemoveAll();
    m_aryView.RemoveAll();
    m_mapPicture.RemoveAll();
}

void CBCabinet::SetModify(int flag)
{
    m_bModify = flag;
    // Setting the mark also marks the construction; clearing it does not clear the construction's.
    if (flag && m_pCabinet && m_pCabinet->ItemCon()) m_pCabinet->ItemCon()->SetModify(1, 0);
}

// ---------------------------------------------------------------- loading

void CBCabinet::MakeCabTreeList(CArray<long, long&>& list, long box)
{
    // The box comes first, then its sub-boxes depth first: box 5 with sub-boxes 7 (holding 9) and
    // 8 gives 5, 7, 9, 8. GetItemInfo_sibori relies on the box itself being first. A box the
    // construction does not know is still listed, alone.
    list.Add(box);
    CConstruction* con = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    CCabinet* node = con ? con->FindByID((int)box) : NULL;
    if (!node) return;
    for (int i = 0; i < node->CountCab(); ++i) MakeCabTreeList(list, node->ItemIDCab(i));
}

CString CBCabinet::MakeSQLWhere(CArray<long, long&>* list)
{
    // Boxes 5, 7 and 9 give "CAB_RECNO IN (5,7,9)"; an empty list gives no condition.
    if (!list || list->GetSize() == 0) return CString();
    CString s = "CAB_RECNO IN (";
    for (int i = 0; i < list->GetSize(); ++i) {
        CString n;
        n.Format(i ? ",%ld" : "%ld", list->GetAt(i));
        s += n;
    }
    return s + ")";
}

namespace {

// The narrowing of the construction's tree filter as a filter text.
CString TreeFilter(CConstruction* con, CDatabase* db)
{
    if (!con || !(con->GetTreeDspMode() & 0x01)) return CString();
    CString column = rec::BracketColumn(tblPicture, con->m_strTreeField);
    const CString& value = con->m_strTreeValue;
    // The "not specified" value switches the narrowing off, whereas an empty value looks for
    // pictures whose column is NULL. The text starts with AND, so it can only follow an existing
    // condition.
    if (column.IsEmpty() || value == kNoTreeValue) return CString();
    if (value.IsEmpty()) return " AND " + column + " IS NULL";
    return " AND " + column + " = " + rec::Lit(db, value);
}

// The classification group of a picture: the first of the classifications
// but the last whose name it carries, else the last (the catch-all).
int GroupOf(CPicPart& parts, const CString& part)
{
    // With four classifications only the first three names are compared; anything else, an empty
    // name included, falls into group 3. With no classifications the group is 0, which is why
    // GetItemInfo keeps at least one group.
    int n = parts.GetSize();
    for (int i = 0; i < n - 1; ++i)
        if (parts[i].Name() == part) return i;
    return n > 0 ? n - 1 : 0;
}

}  // namespace

int CBCabinet::GetItemInfo(long box)
{
    DelAllItem();
    CConstruction* con = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    const int mode = con ? con->GetTreeDspMode() : 0;
    {
        // The first picture object of the process reads the picture columns.
        CPicture columns(0, NULL, m_pDatabase, NULL, 0, NULL);
    }
    CRecset rs(m_pDatabase);
    rs.m_strFilter.Format("%s = %ld", "CAB_RECNO", box);
    // With the tree filter on, the list holds only part of the box, so the highest order number is
    // read from the database before the filter is narrowed.
    if (mode & 0x01) {
        m_nMaxSort = 0;
        CRecset count(m_pDatabase);
        count.m_strFilter = rs.m_strFilter;
        try {
            if (!count.Open("SELECT COUNT(*), MAX(PIC_SORT) FROM PICTURE")) return 0;
            int n = 0, max = 0;
            if (!count.IsEOF() && count.GetField((short)0, n) > 0 && n > 0 && count.GetField((short)1, max) > 0)
                m_nMaxSort = max;
            count.RClose();
        } catch (CDBException* e) {
            e->Delete();
            return 0;
        }
        // A negative box number is exchanged for that of the box FindByPID gives, after the count
        // above has used the number as it came.
        if (box < 0 && con) {
            CCabinet* parent = con->FindByPID((int)box);
            rs.m_strFilter.Format("%s = %ld", "CAB_RECNO", parent ? parent->ID() : box);
        }
        rs.m_strFilter += TreeFilter(con, m_pDatabase);
        // Runs parallel to m_aryAll: one stored order number per loaded picture.
        m_arySort.RemoveAll();
    }
    if (con && (mode & 0x10) && !con->IsNoFilling() && m_pCabinet && !m_pCabinet->IsTrashBox())
        return GetItemInfo_sibori(box, rs);

    // The view's order override applies to this reading only; the order it
    // gives is then written as the stored order.
    BOOL sorted = FALSE;
    rs.m_strSort = SortText(m_strSortOrder, sorted);
    m_strSortOrder.Empty();
    if (sorted) SetModify(1);
    // Asked before the rows are read; while a move is marked for the box, the order is not written
    // back at the end.
    const int moving = IsMovePic();
    rs.SetDefaultType(CRecordset::forwardOnly);
    try {
        // An empty box also answers 0, with the lists left empty by DelAllItem.
        if (!rs.Open(kPictureColumns) || rs.IsEOF()) return 0;
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }

    CPicPart* parts = m_strPicPart.IsEmpty() ? NULL : new CPicPart;
    const int groups = parts ? (parts->GetSize() > 0 ? parts->GetSize() : 1) : 0;
    // Holds positions in m_aryAll for each classification group, so the view can be copied once
    // the full list is complete.
    std::vector<std::vector<int>> members(groups);
    do {
        int id = 0, conNo = 0, sort = 0;
        CString title, path, guid, part;
        rs.GetField("PIC_RECNO", id);
        rs.GetField("写真タイトル", title);
        rs.GetField("PIC_SAVEPATH", path);
        ExpandKeyPath(path, NULL);
        rs.GetField("CON_RECNO", conNo);
        rs.GetField("写真GUID", guid);
        if (mode & 0x01) {
            rs.GetField("PIC_SORT", sort);
            m_arySort.Add((DWORD)sort);
        }
        CPicture* pic = new CPicture(id, m_pCabinet, m_pDatabase, NULL, conNo, guid);
        pic->SetName(title);
        m_mapPicture.SetAt(id, pic);
        rs.GetField("写真区分", part);
        if (parts) members[GroupOf(*parts, part)].push_back((int)m_aryAll.GetSize());
        PICTUREINFO e;
        e.lNo = id;
        e.strTitle = title;
        e.pPic = pic;
        e.strFile = path;
        m_aryAll.Add(e);
    } while (rs.MoveNext() == 1 && !rs.IsEOF());
    try {
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }

    m_aryView.RemoveAll();
    if (!parts) {
        m_aryView.Copy(m_aryAll);
    } else {
        // The wanted classification goes through GroupOf as well, so choosing the last one also
        // shows pictures whose classification is empty or unknown.
        for (int i : members[GroupOf(*parts, m_strPicPart)]) m_aryView.Add(m_aryAll[i]);
        delete parts;
    }
    if (!moving) SetSortAfterMove();
    return 1;
}

int CBCabinet::GetItemInfo_sibori(long box, CRecset& rs)
{
    DelAllItem();
    CConstruction* con = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    const int mode = con ? con->GetTreeDspMode() : 0;
    CArray<long, long&> ids;
    MakeCabTreeList(ids, box);
    // Replaces the filter the caller prepared with one over the box and its sub-boxes, then
    // narrows it again by the tree filter.
    rs.m_strFilter = MakeSQLWhere(&ids);
    if (mode & 0x01) rs.m_strFilter += TreeFilter(con, m_pDatabase);

    // The view's order override applies to this reading only; the order it
    // gives is then written as the stored order.
    BOOL sorted = FALSE;
    rs.m_strSort = SortText(m_strSortOrder, sorted);
    m_strSortOrder.Empty();
    if (sorted) SetModify(1);
    const int moving = IsMovePic();
    rs.SetDefaultType(CRecordset::forwardOnly);
    try {
        if (!rs.Open(kPictureColumns) || rs.IsEOF()) return 0;
    } catch (CDBException* e) {
        e->Delete();
        return 0;
    }

    CPicPart* parts = m_strPicPart.IsEmpty() ? NULL : new CPicPart;
    CString catchAll = parts && parts->GetSize() > 0 ? (*parts)[parts->GetSize() - 1].Name() : CString();
    // Rows arrive sorted across the boxes; collecting them per box keeps that order within a box
    // and lets the boxes be joined in tree order afterwards.
    std::map<long, CArray<PICTUREINFO, PICTUREINFO&>> all, shown;
    do {
        int id = 0, conNo = 0, cab = 0, sort = 0;
        CString title, path, guid, part;
        rs.GetField("PIC_RECNO", id);
        rs.GetField("CAB_RECNO", cab);
        rs.GetField("写真タイトル", title);
        rs.GetField("PIC_SAVEPATH", path);
        ExpandKeyPath(path, NULL);
        rs.GetField("CON_RECNO", conNo);
        rs.GetField("写真GUID", guid);
        // Only the box's own pictures record their order number. As they come first in m_aryAll,
        // entry i of m_arySort still belongs to entry i there.
        if ((mode & 0x01) && cab == box) {
            rs.GetField("PIC_SORT", sort);
            m_arySort.Add((DWORD)sort);
        }
        CPicture* pic = new CPicture(id, m_pCabinet, m_pDatabase, NULL, conNo, guid);
        pic->SetName(title);
        m_mapPicture.SetAt(id, pic);
        PICTUREINFO e;
        e.lNo = id;
        e.strTitle = title;
        e.pPic = pic;
        e.strFile = path;
        all[cab].Add(e);
        if (parts) {
            rs.GetField("写真区分", part);
            // The last classification takes in whatever the others do not name; any other must
            // match exactly.
            BOOL match = m_strPicPart == catchAll ? GroupOf(*parts, part) == parts->GetSize() - 1
                                                  : part == m_strPicPart;
            if (match) shown[cab].Add(e);
        }
    } while (rs.MoveNext() == 1 && !rs.IsEOF());
    try {
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }

    m_nOwnCount = m_nOwnViewCount = 0;
    m_aryView.RemoveAll();
    // Joining in the order of ids puts the box's own pictures at the front of both lists, so the
    // first m_nOwnCount entries of m_aryAll are exactly those.
    for (int i = 0; i < ids.GetSize(); ++i) {
        long id = ids[i];
        auto a = all.find(id);
        if (a != all.end()) {
            m_aryAll.Append(a->second);
            if (id == box) m_nOwnCount = (int)a->second.GetSize();
        }
        if (parts) {
            auto s = shown.find(id);
            if (s != shown.end()) {
                m_aryView.Append(s->second);
                if (id == box) m_nOwnViewCount = (int)s->second.GetSize();
            }
        }
    }
    if (!parts) m_aryView.Copy(m_aryAll);
    delete parts;
    if (!moving) SetSortAfterMove();
    return 1;
}

// ---------------------------------------------------------------- lookups

int CBCabinet::ItemIdxPic(int id)
{
    for (int i = 0; i < m_aryView.GetSize(); ++i)
        if (m_aryView[i].lNo == id) return i;
    return -1;
}

CPicture* CBCabinet::FindByIDPic(int id)
{
    CPicture* pic = NULL;
    if (m_mapPicture.Lookup(id, pic)) return pic;
    for (int i = 0; i < m_aryAll.GetSize(); ++i)
        if (m_aryAll[i].lNo == id) return m_aryAll[i].pPic;
    return NULL;
}

CString CBCabinet::FindFnameByIDPic(int id)
{
    for (int i = 0; i < m_aryAll.GetSize(); ++i)
        if (m_aryAll[i].lNo == id) return m_aryAll[i].strFile;
    return CString();
}

void CBCabinet::SetFnameByIDPic(int id, const char* file)
{
    // Changes the entry in m_aryAll, the one FindFnameByIDPic reads; a null name is stored as
    // empty.
    for (int i = (int)m_aryAll.GetSize() - 1; i >= 0; --i)
        if (m_aryAll[i].lNo == id) {
            m_aryAll[i].strFile = file ? file : "";
            return;
        }
}

// ------------------------------------------------------ deleting, ordering

void CBCabinet::DeletePic(CPicture* pic)
{
    if (!pic) return;
    CConstruction* con = m_pCabinet ? m_pCabinet->ItemCon() : NULL;
    const int mode = con ? con->GetTreeDspMode() : 0;
    int found = -1;
    for (int i = 0; i < m_aryAll.GetSize(); ++i)
        if (m_aryAll[i].pPic == pic) {
            found = i;
            break;
        }
    if (found >= 0) {
        // A picture that is not open is opened just for the deletion, since erasing the row needs
        // its recordset, and is closed again afterwards. Mode 0 spares reading the thumbnail.
        const BOOL opened = !pic->IsInit();
        if (opened) pic->Init(0);
        // Links go from the last to the first, so the indexes still to come stay valid as the list
        // shrinks.
        if (pic->GetItemDlk())
            for (int k = pic->CountDlk() - 1; k >= 0; --k) pic->DeleteDlk(k);
        pic->DelPicFile();
        if (pic->m_pRecset) pic->m_pRecset->Erase();
        if (opened) {
            try {
                pic->Exit();
            } catch (CDBException* e) {
                e->Delete();
            }
        }
        // The view entry has to go first, because DelItemInfo deletes the object it points to.
        for (int i = 0; i < m_aryView.GetSize(); ++i)
            if (m_aryView[i].pPic == pic) {
                m_aryView.RemoveAt(i);
                break;
            }
        DelItemInfo(found);
        m_aryAll.RemoveAt(found);
    } else {
        // A picture missing from m_aryAll only leaves the view; its file and row are not touched.
        for (int i = 0; i < m_aryView.GetSize(); ++i)
            if (m_aryView[i].pPic == pic) {
                m_aryView.RemoveAt(i);
                break;
            }
    }
    SetModify(1);
    // Keeps m_arySort in step with m_aryAll. The range check passes over sub-box pictures, which
    // have no entry there.
    if ((mode & 0x01) && found >= 0 && found < m_arySort.GetSize()) m_arySort.RemoveAt(found);
    if ((mode & 0x10) && !(m_pCabinet && m_pCabinet->IsTrashBox())) --m_nOwnCount;
}

void CBCabinet::DeletePic(int index)
{
    // Counts in the shown list, while DeletePicFromAll counts in the full one.
    if (index >= 0 && index < m_aryView.GetSize()) DeletePic(m_aryView[index].pPic);
}

void CBCabinet::DeletePicFromAll(int index)
{
    if (index >= 0 && index < m_aryAll.GetSize()) DeletePic(m_aryAll[index].pPic);
}

void CBCabinet::DeletePicFromAll(long id)
{
    for (int i = 0; i < m_aryAll.GetSize(); ++i)
        if (m_aryAll[i].lNo == id) {
            DeletePic(m_aryAll[i].pPic);
            // DeletePic has changed the list being walked, so the loop must end here.
            return;
        }
}

int CBCabinet::MovePicSameCab(int count, long* ids, int position)
{
    // Where each shown entry stands among all pictures.
    CArray<int, int> place;
    // Both lists are walked once, which relies on the view keeping the order of the full list.
    // With all pictures 1 to 5 and 2 and 4 shown, the places are 1 and 3; an entry not found gets
    // -1.
    for (int v = 0, a = 0; v < m_aryView.GetSize(); ++v) {
        while (a < m_aryAll.GetSize() && m_aryAll[a].lNo != m_aryView[v].lNo) ++a;
        place.Add(a < m_aryAll.GetSize() ? a : -1);
        if (a < m_aryAll.GetSize()) ++a;
    }
    CArray<PICTUREINFO, PICTUREINFO&> taken;
    for (int k = 0; k < count && ids; ++k)
        for (int v = 0; v < m_aryView.GetSize(); ++v)
            if (m_aryView[v].lNo == ids[k]) {
                // The copy is taken before the original is marked with -1, so it keeps its number;
                // a number repeated in ids finds nothing the second time.
                taken.Add(m_aryView[v]);
                m_aryView[v].lNo = -1;
            }
    if (position < 0 || position > m_aryView.GetSize())
        m_aryView.Append(taken);
    else
        m_aryView.InsertAt(position, &taken);
    for (int v = (int)m_aryView.GetSize() - 1; v >= 0; --v)
        if (m_aryView[v].lNo == -1) m_aryView.RemoveAt(v);
    // The new order is laid into the slots the shown pictures held, so hidden ones keep their
    // places. With A, b, C, d and only A and C shown, moving C to the front gives C, b, A, d.
    for (int v = 0; v < m_aryView.GetSize() && v < place.GetSize(); ++v)
        if (place[v] >= 0) m_aryAll[place[v]] = m_aryView[v];
    int r = SetSortAfterMove();
    SetModify(1);
    return r;
}

// Writes the list order into PIC_SORT, touching only the rows whose order
// changed, all in one transaction with one prepared statement.
int CBCabinet::SetSortAfterMove()
{
    if (m_aryAll.GetSize() == 0 || !m_pCabinet) return 1;
    CConstruction* con = m_pCabinet->ItemCon();
    const int mode = con ? con->GetTreeDspMode() : 0;
    std::map<long, long> wanted;
    if (mode & 0x01) {
        // Under the tree filter the existing numbers are dealt out again in list order. If the
        // shown pictures hold 3 and 7 and swap places, the new first one gets 3, and no number of
        // a hidden picture is used.
        for (int i = 0; i < m_aryAll.GetSize() && i < m_arySort.GetSize(); ++i)
            wanted[m_aryAll[i].lNo] = (long)m_arySort[i];
    } else if (!m_pCabinet->IsTrashBox() && (mode & 0x10)) {
        // With sub-boxes displayed only the box's own pictures are numbered, from 1; those of the
        // sub-boxes keep their order.
        for (int i = 0; i < m_nOwnCount && i < m_aryAll.GetSize(); ++i) wanted[m_aryAll[i].lNo] = i + 1;
    } else {
        for (int i = 0; i < m_aryAll.GetSize(); ++i) wanted[m_aryAll[i].lNo] = i + 1;
    }
    std::vector<std::pair<long, long>> changes;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL("SELECT PIC_SORT, PIC_RECNO FROM PICTURE WHERE CAB_RECNO = ?"),
                 {m_pCabinet->ID()});
        while (st.Fetch()) {
            long sort = (long)st.Int(1, 0), id = (long)st.Int(2, 0);
            // Rows of the box that are not in the list are left alone, as are those already
            // carrying the right number.
            auto w = wanted.find(id);
            if (w != wanted.end() && w->second != sort) changes.push_back({w->second, id});
        }
        if (changes.empty()) return 1;
        // Commit and rollback happen only when the transaction was begun here; inside a caller's
        // transaction both are left to the caller.
        BOOL own = m_pDatabase->BeginTrans();
        try {
            dbms::Stmt up(m_pDatabase->m_hdbc);
            for (auto& c : changes) up.Exec("UPDATE PICTURE SET PIC_SORT = ? WHERE PIC_RECNO = ?", {c.first, c.second});
            if (own) m_pDatabase->CommitTrans();
        } catch (...) {
            if (own) m_pDatabase->Rollback();
            // Passed on to the handlers below, which end it; the method answers 1 in that case
            // too.
            throw;
        }
    } catch (const dbms::Error&) {
    } catch (CDBException* e) {
        e->Delete();
    }
    return 1;
}

// ----------------------------------------------------- marks of sessions

short CBCabinet::SetLock()
{
    // Only unmarked pictures are taken, so marks of other sessions survive. ClearLock likewise
    // removes only this session's mark, and SetConnect and ClrConnect do the same on the box's own
    // row.
    return rec::TryExec(m_pDatabase, "UPDATE PICTURE SET DB_CONNECT = ? WHERE CAB_RECNO = ? AND DB_CONNECT IS NULL",
                     {(LPCTSTR)CDBSystem::m_connect_id, m_pCabinet ? m_pCabinet->ID() : 0L});
}

short CBCabinet::ClearLock()
{
    return rec::TryExec(m_pDatabase, "UPDATE PICTURE SET DB_CONNECT = NULL WHERE CAB_RECNO = ? AND DB_CONNECT = ?",
                     {m_pCabinet ? m_pCabinet->ID() : 0L, (LPCTSTR)CDBSystem::m_connect_id});
}

short CBCabinet::SetConnect()
{
    return rec::TryExec(m_pDatabase, "UPDATE CABINET SET DB_CONNECT = ? WHERE CAB_RECNO = ? AND DB_CONNECT IS NULL",
                     {(LPCTSTR)CDBSystem::m_connect_id, m_pCabinet ? m_pCabinet->ID() : 0L});
}

short CBCabinet::ClrConnect()
{
    return rec::TryExec(m_pDatabase, "UPDATE CABINET SET DB_CONNECT = NULL WHERE CAB_RECNO = ? AND DB_CONNECT = ?",
                     {m_pCabinet ? m_pCabinet->ID() : 0L, (LPCTSTR)CDBSystem::m_connect_id});
}

int CBCabinet::IsConnect()
{
    CString holder;
    if (!m_pCabinet) return 0;
    // A mark that cannot be read counts as no mark.
    if (rec::GetColumn(m_pDatabase, "CABINET", "CAB_RECNO", m_pCabinet->ID(), "DB_CONNECT", holder) != SQL_SUCCESS)
        return 0;
    return rec::LockHolderState(m_pDatabase, holder);
}

int CBCabinet::IsLock()
{
    CStringArray holders;
    // This session's own marks are left out by the query. Of the others only a holder in state 2
    // counts as a lock.
    rec::QueryColumn(m_pDatabase,
                     "SELECT DISTINCT DB_CONNECT FROM PICTURE WHERE CAB_RECNO = ? AND DB_CONNECT IS NOT NULL AND "
                     "DB_CONNECT <> ?",
                     {m_pCabinet ? m_pCabinet->ID() : 0L, (LPCTSTR)CDBSystem::m_connect_id}, holders);
    for (int i = 0; i < holders.GetSize(); ++i)
        if (rec::LockHolderState(m_pDatabase, holders[i]) == 2) return 1;
    return 0;
}

int CBCabinet::CanMovePic()
{
    CStringArray holders;
    // A failed query answers -1, apart from 0 for locked and 1 for free, so callers should compare
    // with 1 and not just test for non-zero.
    if (!rec::QueryColumn(m_pDatabase,
                                        "SELECT DISTINCT DB_CONNECT FROM PICTURE WHERE CAB_RECNO = ? AND DB_CONNECT IS "
                                        "NOT NULL AND DB_CONNECT <> ?",
                                        {m_pCabinet ? m_pCabinet->ID() : 0L, (LPCTSTR)CDBSystem::m_connect_id},
                                        holders))
        return -1;
    for (int i = 0; i < holders.GetSize(); ++i)
        if (rec::LockHolderState(m_pDatabase, holders[i]) == 2) return 0;
    return 1;
}

int CBCabinet::CanMovePic(int id) { return ItemIdxPic(id) < CountOwnPic() ? 1 : 0; }

int CBCabinet::IsMovePic()
{
    // Without an open system database or a box the answer is no; otherwise the user table decides.
    if (!CDBSystem::m_pdb || !m_pCabinet) return 0;
    return CDBSystem::IsMovePicUserTbl(m_pCabinet->ID());
}

int CBCabinet::IsRegPic()
{
    if (!CDBSystem::m_pdb || !m_pCabinet) return 0;
    return CDBSystem::IsRegPicUserTbl(m_pCabinet->ID());
}

void CBCabinet::GetPicMoveUser(CString& user)
{
    CString box, name;
    // The box number is compared as text with the two columns of the user table.
    box.Format("%ld", m_pCabinet ? m_pCabinet->ID() : 0L);
    if (!rec::QueryText(m_pDatabase,
                        "SELECT USER_NAME FROM USERTABLE WHERE USER_SUBNO = 0 AND (USER_MESS = ? OR [予備1] = ?) AND "
                        "USER_FLAG IN (1, 2)",
                        {(LPCTSTR)box, (LPCTSTR)box}, name))
        return;
    // The name ends at the first bracket, so "abc[1]" gives "abc"; when no row is found, user is
    // left unchanged.
    int bracket = name.Find('[');
    user = bracket >= 0 ? name.Left(bracket) : name;
}

// Counts the pictures of the whole table, not those of this box; a failed query gives 0.
int CBCabinet::GetPicCount() { return (int)rec::QueryNumber(m_pDatabase, "SELECT COUNT(*) FROM PICTURE", {}, 0); }
