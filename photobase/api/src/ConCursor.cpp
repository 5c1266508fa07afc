// The construction cursor: one construction of the exported functions'
// connection, read and written by the labels of its standard, with its
// facilities, buildings, water routes and survey points.
#include "ApiCursors.h"

#include <afxdb.h>

#include "../../records/src/RecUtil.h"
#include "ApiConnect.h"
#include "ApiInternal.h"
#include "Construction.h"
#include "DlgSelInstitution.h"
#include "Institution.h"
#include "Recset.h"

namespace {

CConstruction* Con() { return api::App()->m_pOpenCon; }

// A label of the construction fields (or a column name) as its column.
CString ColumnOfLabel(const char* label) { return api::ColumnOfLabel(label, 0); }
CString ItemAt(int index) { return api::FieldItemAt(index); }

// The display form of a column of the open construction.
int ReadDisplay(CConstruction* con, const CString& column, CString& value)
{
    // Where GetEnterKbn gives 2, the number comes from 工事番号 instead, and it is returned without
    // the display conversion below.
    if (con->GetEnterKbn() == 2 && column == "案件番号") return con->GetField("工事番号", value);
    int r = con->GetField(column, value);
    // The conversion rewrites the value in place, while the result stays that of the read. Without
    // the library the value goes out as stored.
    if (auto conv = api::SiteProc<PFN_GetSiteFieldsConvValue>("GetSiteFieldsConvValue")) conv(0, column, &value, 0, 0);
    return r;
}

int ReadDisplayOut(const CString& column, char* out, int size)
{
    CConstruction* con = Con();
    if (!con || column.IsEmpty()) return 0;
    CString value;
    int r = ReadDisplay(con, column, value);
    // A text too long for the buffer gives 0 just like a failed read, and the buffer is then
    // untouched.
    if (r && !api::CopyOut(out, size, value)) return 0;
    return r;
}

// A named column of a facility, building or water route, read from its own
// row while the record is open.
int ReadRecord(CDBRecord* record, const char* field, char* out, int size)
{
    if (!record || !field) return 0;
    // The row can be read only between Init and Exit, so the value is taken into a string first
    // and copied out after the record is closed.
    record->Init();
    int r = 0;
    CString value;
    if (record->m_pRecset) r = record->m_pRecset->GetField(field, value);
    record->Exit();
    if (r && !api::CopyOut(out, size, value)) return 0;
    return r;
}

// Null when no construction is open or the index is outside the list. ReadRecord takes null and
// answers 0, so callers can pass the result straight on.
CInstitution* Facility(int index)
{
    CConstruction* con = Con();
    if (!con || index < 0 || index >= con->CountIns()) return NULL;
    return con->ItemIns(index);
}

CWaterRoute* Route(int index)
{
    CConstruction* con = Con();
    if (!con || index < 0 || index >= con->CountRou()) return NULL;
    return con->ItemRou(index);
}

}  // namespace

int OpenCon(long number)
{
    CPhotobaseApp* app = api::App();
    CDatabase* db = app->m_pApiDb;
    if (!db || !db->IsOpen()) return 0;
    // Checked before the open construction is closed, so an unknown number leaves the current one
    // open.
    if (rec::QueryNumber(db, "SELECT COUNT(*) FROM CONSTRUCTION WHERE CON_RECNO = ?", {number}, 0) <= 0) return 0;
    if (app->m_pOpenCon) CloseCon();
    CConstruction* con = new CConstruction(number, NULL, NULL, db);
    // Stored before Init, so that if Init throws, CloseCon can still find the object and delete
    // it.
    app->m_pOpenCon = con;
    con->Init(0, 1);
    // The two lists run in parallel: the label at an index belongs to the column at the same
    // index. Clearing them keeps labels of the previous standard out; without the library they
    // stay empty and FieldCountCon gives 0.
    app->m_aryFieldName.RemoveAll();
    app->m_aryFieldItem.RemoveAll();
    if (auto names = api::SiteProc<PFN_GetSiteFieldsNameDef>("GetSiteFieldsNameDef"))
        names(con->GetKijyunNo(), 0, &app->m_aryFieldName, &app->m_aryFieldItem);
    // The kind of construction decides what else is fetched: 7 and 10 ask for facilities, 8 and 9
    // for water routes, other values for neither.
    int kbn = con->GetEnterKbn();
    if (kbn == 7 || kbn == 10) con->GetItemInfoIns(number);
    if (kbn == 8 || kbn == 9) con->GetItemInfoRou(number);
    return 1;
}

int IsOpenCon() { return Con() ? 1 : 0; }

int FieldCountCon() { return (int)api::App()->m_aryFieldName.GetSize(); }

int FieldIndexCon(const char* label)
{
    CStringArray& names = api::App()->m_aryFieldName;
    // The null test sits in the loop condition, so a null label falls through to -1. Of equal
    // labels the first wins.
    for (int i = 0; label && i < names.GetSize(); ++i)
        if (names[i] == label) return i;
    return -1;
}

int FieldNameCon(int index, char* out, int size)
{
    CStringArray& names = api::App()->m_aryFieldName;
    // A blank label counts as no field, even at a valid index.
    if (index < 0 || index >= names.GetSize() || names[index].IsEmpty()) return 0;
    return api::CopyOut(out, size, names[index]);
}

// An index outside the list becomes an empty column name, which the text overload answers with 0.
short FieldTypeCon(int index) { return FieldTypeCon(ItemAt(index)); }

short FieldTypeCon(const char* column)
{
    CConstruction* con = Con();
    if (!con || !con->m_pRecset || !column || !*column) return 0;
    return con->m_pRecset->GetFieldType(column);
}

// Gives the stored number: neither the display conversion nor the replacement of 案件番号 in
// ReadDisplay applies here.
int GetValueCon(const char* label, int& value)
{
    CConstruction* con = Con();
    return con ? con->GetField(ColumnOfLabel(label), value) : 0;
}

int GetValueCon(const char* label, char* out, int size) { return ReadDisplayOut(ColumnOfLabel(label), out, size); }

int GetValueCon(int index, int& value)
{
    CConstruction* con = Con();
    CString column = ItemAt(index);
    return con && !column.IsEmpty() ? con->GetField(column, value) : 0;
}

int GetValueCon(int index, char* out, int size) { return ReadDisplayOut(ItemAt(index), out, size); }

// Takes a column name as it is; unlike GetValueCon it does not translate a label first.
int SetValueCon(const char* column, int& value)
{
    CConstruction* con = Con();
    return con && column ? con->SetField(column, value) : 0;
}

int SetValueCon(const char* column, const char* text)
{
    CConstruction* con = Con();
    if (!con || !column) return 0;
    // A null text is written as an empty string.
    CString v = text ? text : "";
    return con->SetField(column, v);
}

int SetValueCon(int index, int& value) { return SetValueCon(ItemAt(index), value); }

int SetValueCon(int index, const char* text) { return SetValueCon(ItemAt(index), text); }

void CloseCon()
{
    CPhotobaseApp* app = api::App();
    CConstruction* con = app->m_pOpenCon;
    if (!con) return;
    // Cleared before Exit, so a second call during or after the closing finds nothing to close. A
    // database error from Exit is dropped so that the object is still deleted.
    app->m_pOpenCon = NULL;
    try {
        con->Exit();
    } catch (CDBException* e) {
        e->Delete();
    }
    delete con;
}

int GetInsCount()
{
    CConstruction* con = Con();
    return con ? con->CountIns() : 0;
}

int GetValueIns(int facility, const char* field, char* out, int size)
{
    return ReadRecord(Facility(facility), field, out, size);
}

int GetBldCount(int facility)
{
    CInstitution* ins = Facility(facility);
    if (!ins) return 0;
    // The buildings are counted while the facility is open, so every path after Init has to reach
    // Exit.
    ins->Init();
    int n = ins->Count();
    ins->Exit();
    return n;
}

int GetValueBld(int facility, int building, const char* field, char* out, int size)
{
    CInstitution* ins = Facility(facility);
    if (!ins) return 0;
    ins->Init();
    int r = 0;
    // The facility stays open around the whole read because the building is an item of it;
    // ReadRecord opens and closes the building's own row inside. The range is checked before Item
    // is called.
    if (building >= 0 && building < ins->Count()) r = ReadRecord(ins->Item(building), field, out, size);
    ins->Exit();
    return r;
}

int GetRouCount()
{
    CConstruction* con = Con();
    return con ? con->CountRou() : 0;
}

int GetValueRou(int route, const char* field, char* out, int size)
{
    return ReadRecord(Route(route), field, out, size);
}

int GetValueSok(int route, int point, const char* field, char* out, int size)
{
    if (!field) return 0;
    CString name;
    // The points of a route are numbered columns of its one row, counted from 1 while the caller
    // counts from 0: point 2 of field X reads column X3.
    name.Format("%s%d", field, point + 1);
    return ReadRecord(Route(route), name, out, size);
}

int GetValueConName(char* out, int size) { return ReadDisplayOut("工事名称", out, size); }

int GetConstInfo(int construction, const char* label, char* out, char* out2)
{
    // No sizes are passed in, so both output buffers must hold at least kConstInfoSize bytes.
    const int size = kConstInfoSize;
    // Opens the connection when nobody holds it and otherwise only counts, so the function also
    // works without DB3Init. It is declared first so that the connection outlasts the dialog and
    // the cursor below.
    api::Reference ref;
    if (!ref.Db()) return 0;
    int result = 0;
    CString name = label ? label : "";
    if (name == "施設コード" || name == "施設名称") {
        CDlgSelInstitution dlg(NULL, api::App()->m_pApiDb, construction);
        // Both lengths are tested before either copy, so a name that fits is not handed out alone
        // when its code is too long.
        if (dlg.DoModal() == IDOK && dlg.m_strName.GetLength() < size && dlg.m_strCode.GetLength() < size) {
            api::CopyOut(out, size, dlg.m_strName);
            api::CopyOut(out2, size, dlg.m_strCode);
            result = 1;
        }
    } else if (OpenCon(construction)) {
        // Only the first buffer is used for ordinary labels; the second is left untouched.
        result = GetValueCon(label, out, size);
        CloseCon();
    }
    return result;
}
