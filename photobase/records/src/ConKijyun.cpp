// The applicable standard and the business classification of a
// construction, and the clearing of fields the standard does not use.
#include "Construction.h"

#include <afxwin.h>

#include "ApiDialogs.h"
#include "ApiFuncs.h"
#include "Cabinet.h"
#include "RecUtil.h"
#include "Recset.h"

const char* const CConstruction::EnterKBN[13] = {
    "国土交通省(一般土木)",         "国土交通省港湾局",      "農林水産省",
    "水資源機構",                   "日本道路公団",          "東京都下水道局",
    "国土交通省(電気通信設備)",     "国土交通省(営繕工事)",  "国土交通省(一般土木H16)",
    "国土交通省(電気通信設備H16)",  "国土交通省(機械設備工事H16)", "農林水産省(電気通信設備H16)",
    "地方自治体"};

namespace {

// Gives the place of the first exact match, or -1. Callers must test for -1 before they index the
// list.
int FindStandard(CArray<KIJYUNINFO, KIJYUNINFO&>& list, const CString& name)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].strKey == name) return i;
    return -1;
}

// Puts each category in front of the name with a space after it: categories A and B and the name N
// give "A B N". Without categories the name stands alone.
CString DisplayName(const KIJYUNINFO& k)
{
    CString text;
    for (int i = 0; k.pCategory && i < k.pCategory->GetSize(); ++i) text += k.pCategory->GetAt(i) + " ";
    return text + k.strName;
}

bool SameGroup(int a, int b)
{
    // 0, 1 and 5 form one group, 2 and 11 another. Each other classification is a group of its
    // own, for example 7 gives 107 and matches only 7.
    auto group = [](int k) { return k == 0 || k == 1 || k == 5 ? 0 : k == 2 || k == 11 ? 2 : 100 + k; };
    return group(a) == group(b);
}

// The field names of a list kind under a standard.
bool FieldNames(rec::SiteFields& lib, int standard, int kind, CStringArray& names)
{
    // The names come from a library function looked up at run time. False means the function is
    // missing, and callers must then clear nothing, because an empty name list would look as if no
    // field were in use.
    PFN_GetSiteFieldsNameDef nameDef = lib.Get<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef");
    if (!nameDef) return false;
    CStringArray shown;
    nameDef(standard, kind, &shown, &names);
    return true;
}

// Builds the SET part of an UPDATE, for example "[a]= NULL,[b]= NULL". Names for which
// BracketColumn gives nothing are skipped, so the result can be empty; callers must then leave the
// statement out, as SQL allows no empty SET.
CString NullList(CFieldNameDef& table, const CStringArray& names)
{
    CString set;
    for (int i = 0; i < names.GetSize(); ++i) {
        CString column = rec::BracketColumn(table, names[i]);
        if (column.IsEmpty()) continue;
        if (!set.IsEmpty()) set += ",";
        set += column + "= NULL";
    }
    return set;
}

}  // namespace

void CConstruction::InitKijyunInfo()
{
    rec::SiteFields lib;
    PFN_InitKijyunArray init = lib.Get<PFN_InitKijyunArray>("InitKijyunArray");
    PFN_GetKijyunArray get = lib.Get<PFN_GetKijyunArray>("GetKijyunArray");
    // Both functions must be there before init is called, so the library is never set up without
    // its list being fetched.
    if (!init || !get) return;
    init("kijyun.xml");
    // Records that init was called, so that ExitKijyunInfo makes the matching exit call.
    m_bKijyunInit = 1;
    get(&m_aryKijyun);
}

// The entries own their category arrays, which are deleted before the list is emptied. The flag is
// cleared before the exit call, so a second call finds nothing left to do.
void CConstruction::ExitKijyunInfo()
{
    for (int i = 0; i < m_aryKijyun.GetSize(); ++i) delete m_aryKijyun[i].pCategory;
    m_aryKijyun.RemoveAll();
    if (!m_bKijyunInit) return;
    m_bKijyunInit = 0;
    rec::SiteFields lib;
    PFN_ExitKijyunArray exit = lib.Get<PFN_ExitKijyunArray>("ExitKijyunArray");
    if (exit) exit();
}

// The standard a construction of the earlier layout had: its business
// classification is CON_USER / 10, the standard the first of that
// classification. Nothing is written.
static int StandardFromUserColumn(CConstruction* con, int* index, CString* name)
{
    int user = 0;
    short rc = con->GetFieldData("CON_USER", user);
    // A missing value is accepted and leaves user at 0, thus classification 0. Other failures give
    // 0 and leave the outputs untouched.
    if (rc != SQL_SUCCESS && rc != SQL_NO_DATA) return 0;
    // Integer division drops the last digit: a CON_USER of 25 gives classification 2.
    int kbn = user / 10;
    int found = 0;
    CString text;
    for (int i = 0; i < con->m_aryKijyun.GetSize(); ++i) {
        if (con->m_aryKijyun[i].nFamily == kbn) {
            found = i;
            text = con->m_aryKijyun[i].strKey;
            break;
        }
    }
    // With no match the index is 0 and the name empty, and the result is still 1. Callers tell the
    // two cases apart by the empty name, not by the index.
    if (index) *index = found;
    if (name) *name = text;
    return 1;
}

// Unlike StandardFromUserColumn alone, this also stores the name found in CON_TEKIYO, so later
// reads take the stored text. A negative construction number is refused before anything is read.
// Either output may be NULL.
int CConstruction::ConvEnterKbn(int* index, CString* name)
{
    if (m_nID < 0) return 0;
    int found = 0;
    CString text;
    if (!StandardFromUserColumn(this, &found, &text)) return 0;
    rec::TryExec(m_pDatabase, "UPDATE CONSTRUCTION SET CON_TEKIYO = ? WHERE CON_RECNO = ?",
                 {dbms::Param((LPCTSTR)text), m_nID});
    if (index) *index = found;
    if (name) *name = text;
    return 1;
}

namespace {

// The construction's stored standard: its CON_TEKIYO, which a construction of
// the earlier layout gets from its CON_USER (written back). standard is its
// place in the list (0 for an earlier-layout construction whose standard is
// not found). False when the row cannot be read.
bool StoredStandard(CConstruction* con, CString& text, int& standard)
{
    if (!rec::QueryText(con->m_pDatabase, "SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = ?", {con->ID()},
                        text))
        return false;
    if (text.IsEmpty()) {
        int index = 0;
        standard = con->ConvEnterKbn(&index, &text) ? index : 0;
    } else {
        // A stored name that is not in the list gives -1 here, so users of standard must check the
        // range.
        standard = FindStandard(con->m_aryKijyun, text);
    }
    return true;
}

// The business classification of the standard named text (12 when none is).
int FamilyOf(CArray<KIJYUNINFO, KIJYUNINFO&>& list, const CString& text)
{
    int i = FindStandard(list, text);
    return i >= 0 ? list[i].nFamily : 12;
}

}  // namespace

// May write to the row, since StoredStandard converts an empty CON_TEKIYO. The result is 0 when
// the row cannot be read and -1 when the stored name is not in the list.
int CConstruction::_GetKijyunNo()
{
    CString text;
    int standard = 0;
    return StoredStandard(this, text, standard) ? standard : 0;
}

// An unreadable row gives 0, while a name missing from the list gives 12 through FamilyOf. The
// list must be loaded beforehand, or each stored name counts as unknown.
int CConstruction::_GetEnterKbn()
{
    CString text;
    int standard = 0;
    return StoredStandard(this, text, standard) ? FamilyOf(m_aryKijyun, text) : 0;
}

// The standard and the business classification of the construction, both
// from one read of its CON_TEKIYO.
void ReadStandard(CConstruction* con)
{
    CString text;
    int standard = 0;
    // Both members are set on each path, so a failed read does not leave the values of an earlier
    // standard behind.
    if (!StoredStandard(con, text, standard)) {
        con->m_nKijyunNo = 0;
        con->m_nEnterKbn = 0;
        return;
    }
    con->m_nKijyunNo = standard;
    con->m_nEnterKbn = FamilyOf(con->m_aryKijyun, text);
}

void CConstruction::SetTekiyoKijyun(int index)
{
    CWaitCursor wait;
    // Must come before the UPDATE: _GetKijyunNo reads the stored standard, and after the write old
    // and new would be the same and no field would be cleared.
    ClrUnUseField(_GetKijyunNo(), index);
    // An index outside the list stores an empty name, and FamilyOf is then asked with that empty
    // name.
    CString name = index >= 0 && index < m_aryKijyun.GetSize() ? m_aryKijyun[index].strKey : CString();
    rec::Exec(m_pDatabase, "UPDATE CONSTRUCTION SET CON_TEKIYO = ? WHERE CON_RECNO = ?",
              {dbms::Param((LPCTSTR)name), m_nID});
    m_nKijyunNo = index;
    m_nEnterKbn = FamilyOf(m_aryKijyun, name);
}

// Unlike the form with an index, this one clears no fields. A name that is not in the list is
// stored all the same, while the members become 0 and classification 12.
void CConstruction::SetTekiyoKijyun(const char* name)
{
    CString text = name ? name : "";
    rec::Exec(m_pDatabase, "UPDATE CONSTRUCTION SET CON_TEKIYO = ? WHERE CON_RECNO = ?",
              {dbms::Param((LPCTSTR)text), m_nID});
    int i = FindStandard(m_aryKijyun, text);
    m_nKijyunNo = i >= 0 ? i : 0;
    m_nEnterKbn = i >= 0 ? m_aryKijyun[i].nFamily : 12;
}

// Clears the columns that the old standard used and the new one does not, for this construction
// only. With old names A, B, C and new names B, C, D only A becomes NULL; shared columns keep
// their data.
int CConstruction::ClrUnUseField(int oldIndex, int newIndex)
{
    rec::SiteFields lib;
    struct Category {
        int kind;
        const char* table;
        CFieldNameDef* def;
    } categories[] = {{0, "CONSTRUCTION", &tblConstruction}, {2, "PICTURE", &tblPicture}, {8, "CABINET", &tblCabinet}};
    for (const Category& c : categories) {
        CStringArray oldNames, newNames;
        // Without the library's names there is nothing to compare, so the work ends without
        // clearing; the result is 1 here too.
        if (!FieldNames(lib, oldIndex, c.kind, oldNames) || !FieldNames(lib, newIndex, c.kind, newNames)) return 1;
        CStringArray gone;
        for (int i = 0; i < oldNames.GetSize(); ++i) {
            bool shared = false;
            for (int j = 0; j < newNames.GetSize() && !shared; ++j) shared = oldNames[i] == newNames[j];
            if (!shared) gone.Add(oldNames[i]);
        }
        CString set = NullList(*c.def, gone);
        if (set.IsEmpty()) continue;
        CString sql;
        sql.Format("UPDATE %s SET %s WHERE CON_RECNO = ?", c.table, (LPCTSTR)set);
        rec::Exec(m_pDatabase, sql, {m_nID});
    }
    return 1;
}

// Compares the full column definitions with the names of the current standard, so it also clears
// values left from any other standard. ClrUnUseField only looks at the difference between two
// standards. With a box number above 0 the work is limited to that box and those below it. The
// CONSTRUCTION row itself is not touched.
int CConstruction::ClrDefferentField(long box)
{
    rec::SiteFields lib;
    int standard = _GetKijyunNo();
    struct Category {
        int kind;
        const char* table;
        CFieldNameDef* def;
    } categories[] = {{2, "PICTURE", &tblPicture}, {8, "CABINET", &tblCabinet}};
    CString where;
    if (box <= 0)
        where.Format(" WHERE CON_RECNO = %ld", m_nID);
    else
        where = MakeUnderCab(box);
    for (const Category& c : categories) {
        CStringArray defined;
        // Without the definitions nothing is known to be undefined.
        if (!FieldNames(lib, standard, c.kind, defined)) return 0;
        CStringArray unused;
        for (int i = 0; i < c.def->GetSize(); ++i) {
            const FIELDINFO& f = c.def->GetAt(i);
            // System and automatic columns are never cleared, although the standard may not list
            // them.
            if (f.Type() == FIELD_KIND_SYSTEM || f.Type() == FIELD_KIND_AUTO) continue;
            bool used = false;
            for (int j = 0; j < defined.GetSize() && !used; ++j) used = defined[j] == f.Name();
            if (!used) unused.Add(f.Name());
        }
        CString set = NullList(*c.def, unused);
        if (set.IsEmpty()) continue;
        CString sql;
        sql.Format("UPDATE %s SET %s", c.table, (LPCTSTR)set);
        // One condition serves both tables, as PICTURE and CABINET both carry CON_RECNO and
        // CAB_RECNO.
        rec::Exec(m_pDatabase, sql + where);
    }
    return 1;
}

// Adds the box first and then its branches. The number goes in even when no such box is found, so
// the list is never empty and the IN list of MakeUnderCab always has at least one number.
void CConstruction::MakeCabTreeList(CArray<long, long&>& list, long box)
{
    list.Add(box);
    CCabinet* cab = FindByID((int)box);
    for (int i = 0; cab && i < cab->CountCab(); ++i) MakeCabTreeList(list, cab->ItemIDCab(i));
}

CString CConstruction::MakeUnderCab(long box)
{
    CArray<long, long&> list;
    MakeCabTreeList(list, box);
    CString where, ids;
    for (int i = 0; i < list.GetSize(); ++i) {
        CString n;
        // The comma goes before each number but the first: 12, 14 and 15 give "12,14,15".
        n.Format(i ? ",%ld" : "%ld", list[i]);
        ids += n;
    }
    where.Format(" WHERE CON_RECNO=%ld  AND CAB_RECNO IN (%s)", m_nID, (LPCTSTR)ids);
    return where;
}

CString CConstruction::GetEnterName()
{
    // The owner text is derived only; the stored standard stays as it is.
    CString text;
    rec::QueryText(m_pDatabase, "SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = ?", {m_nID}, text);
    if (text.IsEmpty() && m_nID >= 0) StandardFromUserColumn(this, NULL, &text);
    // A local authority is shown under its own name with the general civil works suffix, or as the
    // first entry of EnterKBN when no name is set. The changed text then goes through the lookup
    // below, and is returned as it is when the list does not hold it.
    if (text == "地方自治体") {
        CString local;
        if (GetLocalName(&local) && !local.IsEmpty())
            text = local + "(一般土木)";
        else
            text = EnterKBN[0];
    }
    int i = FindStandard(m_aryKijyun, text);
    return i >= 0 ? DisplayName(m_aryKijyun[i]) : text;
}

CString CConstruction::GetCriterionName()
{
    int i = _GetKijyunNo();
    // _GetKijyunNo can give -1 for an unknown name, and the list may be empty, so both ends are
    // checked. The text is empty in those cases.
    return i >= 0 && i < m_aryKijyun.GetSize() ? m_aryKijyun[i].strCriterion : CString();
}

CString CConstruction::_GetDefMasterName()
{
    CString text;
    rec::QueryText(m_pDatabase, "SELECT CON_TEKIYO FROM CONSTRUCTION WHERE CON_RECNO = ?", {m_nID}, text);
    // Unlike GetEnterName, this writes the standard back for a construction of the earlier layout.
    if (text.IsEmpty()) ConvEnterKbn(NULL, &text);
    int i = FindStandard(m_aryKijyun, text);
    return i >= 0 ? m_aryKijyun[i].strMaster : CString("国土交通省");
}

// Collects the standards whose classification is in the same group as kbn. One candidate is taken
// without asking; several bring up a dialog. With no candidate, or when the dialog is cancelled,
// the result is 0 and the three outputs stay as they were.
int CConstruction::GetCriterionFromEnterKbn(int kbn, CString& criterion, CString& kijyunName, CString& display)
{
    CStringArray texts;
    CArray<int, int> candidates;
    for (int i = 0; i < m_aryKijyun.GetSize(); ++i) {
        if (!SameGroup(m_aryKijyun[i].nFamily, kbn)) continue;
        // candidates and texts grow together, so one index fits both.
        candidates.Add(i);
        texts.Add(DisplayName(m_aryKijyun[i]));
    }
    if (candidates.GetSize() == 0) return 0;
    int chosen = 0;
    if (candidates.GetSize() > 1) {
        CDlgSelKijyun dlg(CWnd::FromHandle(GetForegroundWindow()), texts);
        if (dlg.DoModal() != IDOK || dlg.m_nSelect < 0 || dlg.m_nSelect >= candidates.GetSize()) return 0;
        chosen = dlg.m_nSelect;
    }
    // The dialog's choice counts within the candidates, not the full list: with candidates 0, 3
    // and 7 a choice of 1 means standard 3.
    const KIJYUNINFO& k = m_aryKijyun[candidates[chosen]];
    criterion = k.strCriterion;
    kijyunName = k.strKey;
    display = texts[chosen];
    return 1;
}

// Nothing is stored when no standard was chosen. The name form of SetTekiyoKijyun is used, so no
// columns are cleared here.
int CConstruction::SetKijyunFromEnterKbn(int kbn)
{
    CString criterion, name, display;
    if (!GetCriterionFromEnterKbn(kbn, criterion, name, display)) return 0;
    SetTekiyoKijyun(name);
    return 1;
}

int CConstruction::IsBackupConst(int)
{
    CString flag;
    GetField("SYS_FLAG", flag);
    // The result is 0 only when the third character of SYS_FLAG is '0': "110" gives 0, while
    // "111", "11" and an empty flag give 1.
    return !flag.IsEmpty() && flag.GetLength() > 2 && flag[2] == '0' ? 0 : 1;
}
