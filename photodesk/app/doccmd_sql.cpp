// The document's own statements on the photo database.
#include "DocSql.h"

#include <Construction.h>
#include <FieldInfo.h>
#include <PicPart.h>
#include <dbms/dialect.h>
#include <dbms/odbc.h>

#include <set>

namespace doccmd {

// Claims access bits on a construction and counts photos per box for the tree. TakeAccess tests
// and sets the bits in one UPDATE, so of two callers wanting the same bit only one gets a row
// count of 1: with mask 1, a stored 4 becomes 5, while a stored 5 matches no row. CountByBox
// builds one grouped SELECT from optional conditions, and SumCounts turns its map into totals.
// Database errors are not passed on: the first returns false, the second the counts read so far.
bool TakeAccess(CConstruction* con, int mask)
{
    CDatabase* db = con ? con->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return false;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Exec((LPCTSTR)db->TranslateSQL("UPDATE CONSTRUCTION SET CON_ACCESS = COALESCE(CON_ACCESS, 0) | CAST(? AS INTEGER) "
                                          "WHERE CON_RECNO = ? AND (COALESCE(CON_ACCESS, 0) & CAST(? AS INTEGER)) = 0"),
                {mask, (long)con->ID(), mask});
        return st.RowCount() == 1;
    } catch (const dbms::Error&) {
        return false;
    }
}

// Boxes without a matching photo are absent from the map, not present with 0. A NULL user
// condition does not exist: an empty user, a null class or a null flag simply leaves its condition
// out.
std::map<long, int> CountByBox(CDatabase* db, CConstruction* con, const char* cls, bool narrowing,
                               const CString& user, const char* albumFlag)
{
    std::map<long, int> counts;
    if (!db || !db->IsOpen() || !con) return counts;
    // In the order of the statement's markers: construction, user, trash
    // box, then the conditions.
    CString userCondition, conditions;
    dbms::Params params{(long)con->ID()};
    if (!user.IsEmpty()) {
        userCondition = " AND PICTURE.[登録ユーザ] = ?";
        params.push_back((LPCTSTR)user);
    }
    params.push_back((long)con->TrashBoxID());
    if (cls) {
        // The classes before the last each stand for themselves; the last
        // gathers every photo with none of them.
        CPicPart parts;
        int n = parts.GetSize();
        CString list;
        // Collected apart from params, because the names are needed only if the class is not found
        // before the last; a match drops them.
        dbms::Params names;
        bool found = false;
        for (int i = 0; i < n - 1 && !found; i++) {
            if (parts[i].m_strName == cls) {
                found = true;
                break;
            }
            list += list.IsEmpty() ? "?" : ",?";
            names.push_back((LPCTSTR)parts[i].m_strName);
        }
        if (found) {
            conditions += " AND PICTURE.[写真区分] = ?";
            params.push_back(cls);
        } else if (!list.IsEmpty()) {
            // With classes A, B and C, asking for C gives NOT IN (A, B). NULL is tested separately
            // because NOT IN is not true for a NULL class.
            conditions += " AND (PICTURE.[写真区分] IS NULL OR PICTURE.[写真区分] NOT IN (" + list + "))";
            params.insert(params.end(), names.begin(), names.end());
        }
    }
    // A column name cannot be a marker and goes into the statement as text, so it must first be
    // found among the picture fields.
    if (narrowing && (con->GetTreeDspMode() & 0x01) && fldPicture.FindIndex(con->m_strTreeField) >= 0) {
        CString field = "PICTURE.[" + con->m_strTreeField + "]";
        if (con->m_strTreeValue.IsEmpty()) {
            // An empty tree value selects photos whose field is NULL; the value compared below
            // adds no condition at all.
            conditions += " AND " + field + " IS NULL";
        } else if (con->m_strTreeValue != "(指定なし)") {
            conditions += " AND " + field + " = ?";
            params.push_back((LPCTSTR)con->m_strTreeValue);
        }
    }
    if (albumFlag) {
        conditions += " AND PICTURE.[写真整理フラグ] = ?";
        params.push_back(albumFlag);
    }
    std::string hint = db->GetDialect().DirtyReadHint();
    CString sql;
    sql.Format("SELECT PICTURE.CAB_RECNO, COUNT(PICTURE.PIC_RECNO) FROM PICTURE%s INNER JOIN CONSTRUCTION "
               "ON PICTURE.CON_RECNO = CONSTRUCTION.CON_RECNO WHERE CONSTRUCTION.CON_RECNO = ?%s "
               "AND PICTURE.CAB_RECNO <> ?%s GROUP BY PICTURE.CAB_RECNO",
               hint.c_str(), (LPCTSTR)userCondition, (LPCTSTR)conditions);
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL(sql), params);
        while (st.Fetch()) counts[(long)st.Int(1)] += (int)st.Int(2);
    } catch (const dbms::Error&) {
    }
    return counts;
}

// Adds to both totals without clearing them, so the caller sets their start. Counts of 3, 2 and 5
// for boxes 10, 11 and 12 with a tree of 10, 12, 12 add 10 and 8; the set keeps the repeated box
// from mattering.
void SumCounts(const std::map<long, int>& counts, const CArray<long, long&>& tree, int& conCount, int& treeCount)
{
    std::set<long> inTree;
    for (int i = 0; i < tree.GetSize(); i++) inTree.insert(tree[i]);
    for (const auto& c : counts) {
        conCount += c.second;
        if (inTree.count(c.first)) treeCount += c.second;
    }
}

}  // namespace doccmd
