// Picture counts per box and classification part, tree paths of pictures,
// shooting places and files outside the data folders.
#include "Construction.h"

#include <optional>
#include <string>
#include <vector>

#include <afxwin.h>

#include "Cabinet.h"
#include "DBSystem.h"
#include "PicPart.h"
#include "Picture.h"
#include "QueryCab.h"
#include "RecUtil.h"
#include "Recset.h"
#include "RegLayout.h"

namespace {

// Reads "box, count" rows into the map; false when the statement fails.
bool ReadCounts(CDatabase* db, const CString& sql, CPicCountMap& map, bool* rows = NULL)
{
    // Set before anything can fail, so the caller's flag is defined on every way out. The map is
    // not emptied here: CountPictureAll with a map relies on that to put two results into one.
    if (rows) *rows = false;
    if (!db || !db->IsOpen()) return false;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql));
        while (st.Fetch()) {
            // Replaces an entry instead of adding to it, which fits statements that give one row
            // per box.
            map.SetAt((int)st.Int(1), (int)st.Int(2));
            if (rows) *rows = true;
        }
    } catch (const dbms::Error&) {
        return false;
    }
    return true;
}

}  // namespace

// The condition on 写真区分 for a part: equal to it for one of the parts
// before the last, else none of those parts (the catch-all).
static CString PartCondition(CDatabase* db, CPicPart& parts, const char* part)
{
    int n = parts.GetSize();
    for (int i = 0; i < n - 1; ++i)
        if (parts[i].m_strName == part) return " AND [写真区分] = " + rec::Lit(db, part);
    // Reached by the last part and by a name that isn't in the list at all; both mean the rest.
    // For parts A, B and C, asking for C gives the pictures that are neither A nor B.
    CString list;
    for (int i = 0; i < n - 1; ++i) {
        if (!list.IsEmpty()) list += ",";
        list += rec::Lit(db, parts[i].m_strName);
    }
    // With a single part every picture is of that part.
    if (list.IsEmpty()) return CString();
    return " AND ([写真区分] IS NULL OR [写真区分] NOT IN (" + list + "))";
}

// Gives no condition when narrowing is off, when the field is not a column of PICTURE, or when the
// shown value is the "no choice" text. An empty value asks for the pictures where the column is
// NULL, which "=" could never match.
static CString TreeCondition(CConstruction* con, CDatabase* db)
{
    if (!(con->m_nTreeDspMode & 1)) return CString();
    CString field = rec::BracketColumn(tblPicture, con->m_strTreeField);
    if (field.IsEmpty()) return CString();
    if (con->m_strTreeValue.IsEmpty()) return " AND " + field + " IS NULL";
    if (con->m_strTreeValue == "(指定なし)") return CString();
    return " AND " + field + " = " + rec::Lit(db, con->m_strTreeValue);
}

// No user, part or tree value narrows this, so its result can be shared by all part maps.
const char kUnsortedCounts[] = "SELECT CAB_RECNO, COUNT(*) FROM PICTURE WHERE CON_RECNO = -1 GROUP BY CAB_RECNO";

// The statement counting a construction's pictures per box, of one part
// (NULL: of all) and of the tree's shown value.
static CString PartCounts(CConstruction* con, CDatabase* db, const char* part)
{
    CString sql;
    sql.Format("SELECT CAB_RECNO, COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", con->ID());
    if (part) {
        CPicPart parts;
        sql += PartCondition(db, parts, part);
    }
    return sql + TreeCondition(con, db) + " GROUP BY CAB_RECNO";
}

// Counts every box anew in two sets. m_mapPicCount has the totals, narrowed by user but not by the
// tree's value. m_pPartCount has them narrowed by the tree's value: index 0 for all parts, index i
// + 1 for part i. CountPicture reads the second set. The result is 0 only when the first statement
// fails; the old part maps are then kept.
int CConstruction::CountPictureAll()
{
    CWaitCursor wait;
    m_mapPicCount.RemoveAll();
    CString sql;
    sql.Format("SELECT CAB_RECNO, COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", m_nID);
    if (!m_strNoFillingUser.IsEmpty()) sql += " AND [登録ユーザ] = " + rec::Lit(m_pDatabase, m_strNoFillingUser);
    if (!ReadCounts(m_pDatabase, sql + " GROUP BY CAB_RECNO", m_mapPicCount)) return 0;
    CPicPart parts;
    delete[] m_pPartCount;
    m_nPartCount = parts.GetSize() + 1;
    m_pPartCount = new CPicCountMap[m_nPartCount];
    // The unsorted boxes' counts, the same in every part's map, are read once.
    CPicCountMap unsorted;
    ReadCounts(m_pDatabase, kUnsortedCounts, unsorted);
    for (int i = 0; i < m_nPartCount; ++i) m_pPartCount[i].RemoveAll();
    // Every part's counts come from one statement counting the pictures per
    // box and 写真区分, each row going to the parts whose condition it meets
    // (PartCondition's, the same for every part but the catch-all).
    CString bySort;
    bySort.Format("SELECT CAB_RECNO, [写真区分], COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld", m_nID);
    bySort += TreeCondition(this, m_pDatabase) + " GROUP BY CAB_RECNO, [写真区分]";
    const int n = parts.GetSize();
    // Each part's name when it is one of the named parts (those before the
    // last); a part that is not (the last, unless an earlier one has its
    // name) takes the pictures of none of them.
    std::vector<const CString*> named(n, nullptr);
    // For parts A, B and C this gives the names A and B and a null for C. The pointers lead into
    // parts, which must therefore stay unchanged until the rows are read.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n - 1 && !named[i]; ++k)
            if (parts[k].m_strName == parts[i].m_strName) named[i] = &parts[k].m_strName;
    try {
        if (!m_pDatabase || !m_pDatabase->IsOpen()) return 1;
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(bySort));
        while (st.Fetch()) {
            const int box = (int)st.Int(1);
            // Empty for a NULL in the column. No name matches it then, so the picture goes to the
            // catch-all.
            const std::optional<std::string> value = st.Get(2);
            const int count = (int)st.Int(3);
            bool inNamed = false;
            for (int k = 0; value && k < n - 1 && !inNamed; ++k) inNamed = *value == (LPCTSTR)parts[k].m_strName;
            // Adds up, because a box has one row for each 写真区分. The rows (5, A, 3), (5, B, 2) and
            // (5, NULL, 1) give box 5 a total of 6 in map 0, then 3 for A, 2 for B and 1 for the
            // catch-all.
            auto add = [box, count](CPicCountMap& map) {
                int had = 0;
                map.Lookup(box, had);
                map.SetAt(box, had + count);
            };
            add(m_pPartCount[0]);
            // A named part takes rows with its own name; a part without one takes the rows that
            // match no named part.
            for (int i = 0; i < n && i + 1 < m_nPartCount; ++i)
                if (named[i] ? value && *value == (LPCTSTR)*named[i] : !inNamed) add(m_pPartCount[i + 1]);
        }
    } catch (const dbms::Error&) {
        // Half-read counts would look like real ones, so all part maps are emptied. The totals
        // read earlier stay, and the result is still 1.
        for (int i = 0; i < m_nPartCount; ++i) m_pPartCount[i].RemoveAll();
        return 1;
    }
    // Done last and with SetAt, so for a box number found in both results the unsorted count
    // stands.
    for (int i = 0; i < m_nPartCount; ++i) {
        POSITION pos = unsorted.GetStartPosition();
        while (pos) {
            int box = 0, count = 0;
            unsorted.GetNextAssoc(pos, box, count);
            m_pPartCount[i].SetAt(box, count);
        }
    }
    return 1;
}

int CConstruction::CountPictureAll(CPicCountMap& map, const char* part)
{
    map.RemoveAll();
    // Fills the map with the construction's own boxes; the unsorted ones are then read into the
    // same map beside them.
    if (!ReadCounts(m_pDatabase, PartCounts(this, m_pDatabase, part), map)) return 0;
    bool rows = false;
    ReadCounts(m_pDatabase, kUnsortedCounts, map, &rows);
    return rows ? 1 : 0;
}

int CConstruction::CountBoxPictures(const std::vector<long>& boxes, CPicCountMap& map)
{
    map.RemoveAll();
    // An empty list would make "IN ()", which is not valid SQL. Boxes without pictures give no
    // row, so a box missing from the map has a count of 0.
    if (boxes.empty()) return 1;
    return ReadCounts(m_pDatabase,
                      "SELECT CAB_RECNO, COUNT(PIC_RECNO) FROM PICTURE WHERE CAB_RECNO IN (" + rec::NumberList(boxes) +
                          ") GROUP BY CAB_RECNO",
                      map)
               ? 1
               : 0;
}

// Refreshes one box in the maps that the full count filled, with the same conditions as there, so
// the other boxes need not be counted again.
int CConstruction::CountPictureAll(int box)
{
    CWaitCursor wait;
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO = %d", m_nID, box);
    if (!m_strNoFillingUser.IsEmpty()) sql += " AND [登録ユーザ] = " + rec::Lit(m_pDatabase, m_strNoFillingUser);
    // The -1 marks a failed statement, which a real count can't be. The old entry is then left
    // alone, while a true 0 is stored.
    long long n = rec::QueryNumber(m_pDatabase, sql, {}, -1);
    if (n < 0) return 0;
    m_mapPicCount.SetAt(box, (int)n);
    if (m_pPartCount) {
        CPicPart parts;
        CountPictureAll(box, m_pPartCount[0], NULL);
        // Map i belongs to part i - 1, as map 0 is for all parts. Both limits are tested because
        // the part list is read again here and may differ in length from the maps.
        for (int i = 1; i < m_nPartCount && i - 1 < parts.GetSize(); ++i)
            CountPictureAll(box, m_pPartCount[i], parts[i - 1].m_strName);
    }
    return 1;
}

int CConstruction::CountPictureAll(int box, CPicCountMap& map, const char* part)
{
    CString sql;
    sql.Format("SELECT COUNT(*) FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO = %d", m_nID, box);
    if (part) {
        CPicPart parts;
        sql += PartCondition(m_pDatabase, parts, part);
    }
    sql += TreeCondition(this, m_pDatabase);
    // As for the total, a failure leaves the map's entry as it was.
    long long n = rec::QueryNumber(m_pDatabase, sql, {}, -1);
    if (n < 0) return 0;
    map.SetAt(box, (int)n);
    return 1;
}

// Reads the maps only and runs no count of its own, so it gives 0 until CountPictureAll has filled
// them.
int CConstruction::CountPicture(int box, const char* part, CPicPart* parts)
{
    if (!m_pPartCount) return 0;
    CPicPart* own = NULL;
    // Built once and handed down through the recursion, so the part list isn't loaded again for
    // each sub-box. Only the call that made it frees it.
    if (!parts) parts = own = new CPicPart;
    int map = 0;
    if (part) {
        // An unknown part stays at -1 and counts 0, unlike in PartCondition, where it falls to the
        // catch-all.
        map = -1;
        for (int i = 0; i < parts->GetSize(); ++i)
            if (parts->GetAt(i).m_strName == part) map = i + 1;
    }
    int count = 0;
    if (map >= 0 && map < m_nPartCount) {
        // Lookup leaves count at 0 when the box has no entry.
        m_pPartCount[map].Lookup(box, count);
        CCabinet* cab = FindByID(box);
        // Boxes showing their sub-boxes count them too; without a part, not
        // the boxes of the unsorted construction.
        bool sub = (m_nTreeDspMode & 0x10) && cab;
        if (sub && !part && cab->ItemCon() && cab->ItemCon()->IsNoFilling()) sub = false;
        // Each sub-box adds its own sub-boxes in turn. A box with 2 pictures and children with 3
        // and 1 gives 6.
        for (int i = 0; sub && i < cab->CountCab(); ++i) count += CountPicture((int)cab->ItemIDCab(i), part, parts);
    }
    delete own;
    return count;
}

CString CConstruction::GetTreePath(CPicture* picture, int full)
{
    if (!picture) return CString();
    // The picture is opened only if it wasn't already, and then closed again, so a caller's open
    // picture stays open.
    bool opened = !picture->IsInit();
    if (opened) picture->Init(0);
    int boxId = 0;
    picture->GetField("CAB_RECNO", boxId);
    if (opened) picture->Exit();
    CCabinet* box = FindByID(boxId);
    if (!box) return CString();
    if (box == RootCab()) return Name();
    CString path;
    // The root box appears under the construction's name, not its own. In construction K, a
    // picture in box C inside B gives "K\B\C" when full is set and "\B\C" when not. A picture
    // directly in the root gives just "K", as decided above.
    for (CCabinet* cur = box; cur;) {
        CCabinet* parent = FindByPID((int)cur->ID());
        if (!parent && cur == RootCab()) {
            if (full) path = Name() + "\\" + path;
            break;
        }
        path = path.IsEmpty() ? cur->Name() : cur->Name() + "\\" + path;
        // The chain ended at a box that isn't the root, so the path starts with that box and gets
        // neither the construction's name nor a leading backslash.
        if (!parent) return path;
        cur = parent;
    }
    return full ? path : "\\" + path;
}

// Adds each shooting place once, in order, to whatever the list already holds; pictures in the
// trash box are left out. The result is 1 only when at least one row was read.
int CConstruction::GetSokutenArray(CStringArray& list)
{
    if (!m_pDatabase || !m_pDatabase->IsOpen()) return 0;
    bool rows = false;
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL("SELECT DISTINCT [撮影箇所] FROM PICTURE WHERE CON_RECNO = ? "
                                                    "AND CAB_RECNO <> ? ORDER BY [撮影箇所]"),
                 {m_nID, TrashBoxID()});
        while (st.Fetch()) {
            list.Add(st.Text(1).c_str());
            rows = true;
        }
    } catch (const dbms::Error&) {
        return 0;
    }
    return rows ? 1 : 0;
}

// The rows whose stored path begins with none of the data-folder keys.
static CString OutsideKeys(CDatabase* db, const char* column, const CStringArray& keys)
{
    // The key has "%" on both sides, so it is looked for anywhere in the path, and both sides are
    // in lower case so that case doesn't matter. "D:\Data" becomes "%d:\data%". The conditions are
    // joined by AND: a path holding any one of the keys drops the row.
    CString cond;
    for (int i = 0; i < keys.GetSize(); ++i) {
        CString key = "%" + keys[i] + "%";
        key.MakeLower();
        cond += CString(" AND LOWER([") + column + "]) NOT LIKE " + rec::LikeLit(db, key, false, true);
    }
    return cond;
}

int CConstruction::GetNoCopyPictures(CDWordArray& numbers)
{
    numbers.RemoveAll();
    CStringArray keys;
    // Without keys OutsideKeys would add no condition and every picture would be listed as lying
    // outside, so the search isn't run at all.
    if (RegEnumDirs(keys) != ERROR_SUCCESS || keys.GetSize() == 0) return 0;
    CString sql;
    sql.Format("SELECT PIC_RECNO FROM PICTURE WHERE CON_RECNO = %ld AND CAB_RECNO <> %ld", m_nID, TrashBoxID());
    sql += OutsideKeys(m_pDatabase, "PIC_SAVEPATH", keys) + " ORDER BY PIC_MEDIA";
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(sql));
        while (st.Fetch()) numbers.Add((DWORD)st.Int(1));
    } catch (const dbms::Error&) {
        return 0;
    }
    return numbers.GetSize() > 0 ? 1 : 0;
}

// Works like GetNoCopyPictures, on the DRAFT table and without a trash box condition.
int CConstruction::GetNoCopyDrafts(CStringArray& names)
{
    names.RemoveAll();
    CStringArray keys;
    if (RegEnumDirs(keys) != ERROR_SUCCESS || keys.GetSize() == 0) return 0;
    // A drawing is named by its title.
    CString sql;
    sql.Format("SELECT [参考図タイトル] FROM DRAFT WHERE CON_RECNO = %ld", m_nID);
    sql += OutsideKeys(m_pDatabase, "DRA_SAVEPATH", keys) + " ORDER BY DRA_MEDIA";
    try {
        dbms::Stmt st(m_pDatabase->m_hdbc);
        st.Query((LPCTSTR)m_pDatabase->TranslateSQL(sql));
        while (st.Fetch()) names.Add(st.Text(1).c_str());
    } catch (const dbms::Error&) {
        return 0;
    }
    return names.GetSize() > 0 ? 1 : 0;
}

// The caller gets the raw pointer with Init already run; the construction stores nothing about it
// here.
CQueryNoInput* CConstruction::CreateQueryNoInp()
{
    CWaitCursor wait;
    CQueryNoInput* query = new CQueryNoInput(this, m_pDatabase);
    query->Init();
    return query;
}
