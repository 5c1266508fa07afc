// Batch picture updates and automatic photo titles.
#include "Construction.h"

#include <afxwin.h>

#include "Cabinet.h"
#include "DBSystem.h"
#include "RecUtil.h"
#include "Recset.h"

namespace {

// Joins the numbers with commas for an SQL IN list, so 3, 7 and 12 give "3,7,12". A null or empty
// array gives an empty string, and "IN ()" is not valid SQL, so both callers test the size first.
CString NumberList(CArray<long, long&>* numbers)
{
    CString list;
    for (int i = 0; numbers && i < numbers->GetSize(); ++i) {
        CString n;
        n.Format(i ? ",%ld" : "%ld", numbers->GetAt(i));
        list += n;
    }
    return list;
}

// A setting outside 0 to 3 falls back to entry 0, the blank. Kind 7 has its own table, in which
// entries 1 and 3 are blanks too.
const char* Separator(int enterKbn)
{
    static const char* const normal[] = {" ", ":", "-", "/"};
    static const char* const building[] = {" ", " ", "-", " "};
    int i = CDBSystem::m_TitleSep;
    if (i < 0 || i > 3) i = 0;
    return enterKbn == 7 ? building[i] : normal[i];
}

}  // namespace

// Modes 4 and 5 copy one column, mode 6 takes the box name, and the others join columns from
// position 11 up to 10 + mode. Mode 3 thus joins 11, 12 and 13, while mode 0 never enters the loop
// and gives an empty title. A negative mode or a null box also gives an empty title.
CString CConstruction::MakeAutoTitle(CCabinet* box, int enterKbn)
{
    int mode = CDBSystem::m_AutoTitle;
    CString title;
    if (mode < 0 || !box) return title;
    auto column = [&](int position) {
        CString v;
        // A position past the last column yields an empty text, which the joining loop skips
        // together with its separator.
        if (position < box->FieldCount()) box->GetField(box->FieldName(position), v);
        return v;
    };
    switch (mode) {
    case 4:
        return column(12);
    case 5:
        return column(13);
    case 6:
        return box->Name();
    default:
        for (int pos = 11; pos <= 10 + mode; ++pos) {
            CString v = column(pos);
            if (v.IsEmpty()) continue;
            if (pos != 11) title += Separator(enterKbn);
            title += v;
        }
        return title;
    }
}

// Turns the update list into a SET clause whose "?" marks are matched by the texts added to
// values. An empty result means refusal: an empty list, an unknown column or an unknown kind. The
// values array may then be partly filled and must not be used.
CString CConstruction::MakeSQLSet(PICTUPDATE* list, CStringArray& values)
{
    rec::SiteFields lib;
    PFN_GetSiteFieldsName toColumn = lib.Get<PFN_GetSiteFieldsName>("GetSiteFieldsName");
    const STRNUMINFO* widths = FindStrNumTable("PICTURE");
    CString set;
    // The entry with nKind 0 ends the list; without it the loop would run past the caller's array.
    for (PICTUPDATE* e = list; e && e->nKind != 0; ++e) {
        if (toColumn) {
            // strncpy writes no terminator when the source fills the space, so the buffer is
            // zeroed and its last byte left alone.
            char buffer[1024] = {0};
            strncpy(buffer, e->strField, sizeof buffer - 1);
            // The translated name is written back into the caller's list, so the entries are
            // changed by this call.
            if (toColumn(3, buffer, (int)sizeof buffer)) e->strField = buffer;
        }
        // Only columns of the picture table are written; anything else
        // refuses the whole update.
        CString column = rec::CheckColumn(tblPicture, e->strField);
        if (column.IsEmpty()) return CString();
        if (!set.IsEmpty()) set += ",";
        if (e->nKind == 1) {
            CString value = e->strValue;
            for (const STRNUMINFO* w = widths; w && w->column; ++w) {
                if (column == w->column && !value.IsEmpty()) {
                    CString padded;
                    // Width and precision are equal, so the text is both right-aligned and cut:
                    // with width 5, "12" becomes three blanks and "12", and "1234567" becomes
                    // "12345". Empty values are not padded and stay empty.
                    padded.Format("%*.*s", w->width, w->width, (LPCTSTR)value);
                    value = padded;
                }
            }
            set += "[" + column + "] = ?";
            // Must stay in step with the "?" just written, since the parameters are bound by
            // position.
            values.Add(value);
        } else if (e->nKind == 2) {
            // The subselect reads the column of the same name from the box, so it has to exist in
            // both tables.
            if (rec::CheckColumn(tblCabinet, column).IsEmpty()) return CString();
            set += "[" + column + "] = (SELECT CABINET.[" + column +
                   "] FROM CABINET WHERE CABINET.CAB_RECNO = PICTURE.CAB_RECNO)";
        } else {
            return CString();
        }
    }
    return set.IsEmpty() ? set : " SET " + set;
}

// Without numbers nothing narrows the clause, and it covers the whole construction.
CString CConstruction::MakeSQLWhere1(CArray<long, long&>* numbers)
{
    CString where;
    where.Format(" WHERE PICTURE.CON_RECNO=%ld ", m_nID);
    if (numbers && numbers->GetSize() > 0) where += " AND PICTURE.CAB_RECNO IN (" + NumberList(numbers) + ")";
    return where;
}

// Unlike MakeSQLWhere1, an empty list gives no clause at all, which UpdatePictures takes as
// nothing to do.
CString CConstruction::MakeSQLWhere2(CArray<long, long&>* numbers)
{
    if (!numbers || numbers->GetSize() == 0) return CString();
    return " WHERE PICTURE.PIC_RECNO IN (" + NumberList(numbers) + ")";
}

// The inner join drops pictures without a box, just as the EXISTS test of the update does, so the
// number in the question matches the rows to be changed. The clause must qualify its columns,
// because CAB_RECNO is in both tables.
int CConstruction::CountUpdPictures(const char* where)
{
    CString sql = "SELECT COUNT(*) FROM PICTURE INNER JOIN CABINET ON PICTURE.CAB_RECNO = CABINET.CAB_RECNO";
    return (int)rec::QueryNumber(m_pDatabase, sql + where, {}, 0);
}

// Returns 1 only when the statement ran; an unknown scope, an empty selection, a refused list, a
// "no" from the user or a failed statement all give 0.
int CConstruction::UpdatePictures(int scope, CArray<long, long&>* numbers, PICTUPDATE* list, int confirm)
{
    CString where, label;
    switch (scope) {
    case 0:
        where.Format(" WHERE PICTURE.CON_RECNO=%ld AND PICTURE.CAB_RECNO <> %ld", m_nID, TrashBoxID());
        label = "工事全体の";
        break;
    case 1:
        where = MakeSQLWhere1(numbers);
        label = numbers && numbers->GetSize() == 1 ? "現在の写真箱の" : "現在の写真箱以下の";
        break;
    case 2:
    case 3:
        where = MakeSQLWhere2(numbers);
        label = scope == 2 ? "選択された" : "検索された";
        break;
    default:
        return 0;
    }
    // The statement below continues with " AND EXISTS", so it needs a WHERE clause in front.
    if (where.IsEmpty()) return 0;
    CStringArray values;
    CString set = MakeSQLSet(list, values);
    if (set.IsEmpty()) return 0;
    if (confirm) {
        CString text;
        text.Format("%s写真 (%d件) に対して一括更新を行います。更新後は元の内容に戻すことができません。\n処理を続行してもよろしいですか？",
                    (LPCTSTR)label, CountUpdPictures(where));
        if (AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return 0;
    }
    // Only pictures that lie in a box change, as with a join on the boxes.
    CString sql = "UPDATE PICTURE" + set + where +
                  " AND EXISTS (SELECT 1 FROM CABINET WHERE CABINET.CAB_RECNO = PICTURE.CAB_RECNO)";
    dbms::Params params;
    for (int i = 0; i < values.GetSize(); ++i) params.push_back(dbms::Param::TextOrNull((LPCTSTR)values[i]));
    return rec::Ran(rec::TryExec(m_pDatabase, sql, params)) ? 1 : 0;
}

// Copies the six classification columns of the box to its pictures and, where the settings allow,
// renews their title. The array of 8 is exactly enough for six columns, one title and the end
// mark.
int CConstruction::UpdateCabPic(CCabinet* box)
{
    if (!box) return 0;
    PICTUPDATE list[8];
    int n = 0;
    for (const char* column : {"工種", "種別", "細別", "工種区分予備1", "工種区分予備2", "工種区分予備3"}) {
        list[n].nKind = 2;
        list[n++].strField = column;
    }
    if (CDBSystem::m_AutoTitle != 0 && !(CDBSystem::m_TitleUpd & 1)) {
        list[n].nKind = 1;
        list[n].strField = "写真タイトル";
        list[n++].strValue = MakeAutoTitle(box, m_nEnterKbn);
    }
    list[n].nKind = 0;
    CArray<long, long&> boxes;
    long id = box->ID();
    // This CArray takes its argument by reference, so the number needs a variable of its own.
    boxes.Add(id);
    return UpdatePictures(1, &boxes, list, 0);
}

// The table name must match exactly, in capitals, and the column must belong to that table;
// otherwise nothing is written and 0 comes back. The value is bound, with null written as an empty
// text.
int CConstruction::UpdateStrField(const char* table, const char* column, const char* value, const char* condition)
{
    // Only the picture and photo box rows of the construction are written.
    CFieldNameDef* def = NULL;
    if (table && strcmp(table, "PICTURE") == 0) def = &tblPicture;
    if (table && strcmp(table, "CABINET") == 0) def = &tblCabinet;
    CString col = def ? rec::BracketColumn(*def, column) : CString();
    if (col.IsEmpty()) return 0;
    CString sql;
    sql.Format("UPDATE %s SET %s = ? WHERE CON_RECNO=%ld", table, (LPCTSTR)col, m_nID);
    // The condition is the caller's own SQL condition on the table.
    if (condition && *condition) sql += CString(" AND ") + condition;
    return rec::Ran(rec::TryExec(m_pDatabase, sql, {dbms::Param(value ? value : "")})) ? 1 : 0;
}

int CConstruction::UpdatePicStrField(const char* column, const char* value, const char* condition)
{
    return UpdateStrField("PICTURE", column, value, condition);
}

int CConstruction::UpdateCabStrField(const char* column, const char* value, const char* condition)
{
    return UpdateStrField("CABINET", column, value, condition);
}

// The mode is passed on as the scope of UpdatePictures, so it decides whether the list holds box
// numbers (1) or picture numbers (2 and 3).
int CConstruction::UpdateAutoTitleCab(int mode, CArray<long, long&>* list, CCabinet* box)
{
    if (CDBSystem::m_AutoTitle <= 0 || !box) return 0;
    PICTUPDATE update[2];
    update[0].nKind = 1;
    update[0].strField = "写真タイトル";
    update[0].strValue = MakeAutoTitle(box, m_nEnterKbn);
    update[1].nKind = 0;
    return UpdatePictures(mode, list, update, 0);
}

// Mode 0 takes every box of the tree, mode 1 the listed boxes, and other modes a list of pictures.
// The result does not tell whether the single updates succeeded; only a missing list gives 0.
int CConstruction::UpdateAutoTitle(int mode, CArray<long, long&>* list)
{
    if (CDBSystem::m_AutoTitle <= 0) return 1;
    CArray<long, long&> all;
    if (mode == 0) {
        MakeCabTreeList(all, RootID());
        list = &all;
        mode = 1;
    }
    if (!list) return 0;
    // Init and Exit enclose the update because the title is made from the fields of the box. A
    // number without a box is skipped.
    auto run = [&](int m, CArray<long, long&>& ids, long boxId) {
        CCabinet* box = FindByID((int)boxId);
        if (!box) return;
        box->Init(0);
        UpdateAutoTitleCab(m, &ids, box);
        box->Exit();
    };
    if (mode == 1) {
        for (int i = 0; i < list->GetSize(); ++i) {
            CArray<long, long&> one;
            long id = list->GetAt(i);
            one.Add(id);
            run(1, one, id);
        }
        return 1;
    }
    // Consecutive pictures of one box form one update.
    CArray<long, long&> group;
    long groupBox = 0;
    for (int i = 0; i < list->GetSize(); ++i) {
        long pic = list->GetAt(i);
        long box = FindIDByPic(pic);
        // Only neighbours are grouped: pictures from boxes 5, 5, 8, 5 make three updates, the last
        // one for box 5 again.
        if (group.GetSize() > 0 && box != groupBox) {
            run(mode, group, groupBox);
            group.RemoveAll();
        }
        groupBox = box;
        group.Add(pic);
    }
    // The loop writes a group only when the box changes, so the last group is still waiting here.
    if (group.GetSize() > 0) run(mode, group, groupBox);
    return 1;
}
