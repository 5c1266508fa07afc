// Facilities with their buildings and water routes with their survey points
// and distance markers, as items of the construction information editor.
// Additions go to the database at once; edits and deletions wait for OK.
#include "SiteFieldsDlgs.h"

#include "ConInfoGrid.h"
#include "Construction.h"
#include "DlgUtil.h"
#include "Institution.h"
#include "Recset.h"
#include "SiteFields.h"
#include "SiteFieldsRes.h"

namespace {

// Each tree item carries the pointer of its record in its item data, and the grid shows and edits
// the text array behind that pointer, so a value lives in memory between loading and saving.
// Families 7 and 10 work with facilities, and 7 also with their buildings, while 8 and 9 work with
// water routes. The Init functions open the records and build the tree, and the Exit functions
// close them again. Deleting only marks an entry with -1 and removes its tree item; the Save
// functions later drop the marked entries and write the others back.
const char kInsRoot[] = "●施設情報";
// These texts also serve as type tags: a route and its survey points and markers share one record
// pointer, so only the item text tells them apart. None may be contained in another, because the
// lookups use Find.
const char kRoute[] = "水系-路線情報";
const char kSokuten[] = "測点情報";
const char kKyorihyo[] = "距離標情報";
const char kPlace[] = "場所情報";
const COLORREF kRed = RGB(255, 0, 0);

// Bits for EndEditItem: kBlankCheck refuses an empty name field, kRenameItem copies a name field
// to the selected tree item, and kShowForm puts the display form in the cell instead of the
// storage form.
enum { kBlankCheck = 1, kRenameItem = 2, kShowForm = 4 };

// The values of a facility or building in the order of its table, read
// from its row (the record is opened for the read when it is not open).
void FitValues(CDBRecord* rec, CStringArray* values, CSiteFieldsNameDef& table)
{
    if (!rec || !values) return;
    // Only a record opened here is closed here. A facility already opened by InitInstTree stays
    // open, while a building is open just for this read.
    bool opened = rec->GetOpenCount() == 0;
    if (opened) rec->Init();
    if (rec->GetOpenCount() > 0) {
        // The values are gathered apart and copied at the end, so the old texts stay as they were
        // when the record does not open. Value i belongs to table field i, which the grid and the
        // save loops rely on.
        CStringArray fresh;
        for (int i = 0; i < table.GetSize(); ++i) {
            CString v;
            rec->GetField(table[i].Name(), v);
            fresh.Add(v);
        }
        values->Copy(fresh);
    }
    if (opened) rec->Exit();
}

// The tree text of a facility or building: its name field. For mechanical
// works the first value is the facility identifier, not its name, and a
// renamed facility takes its name field's text: the tree shows the name
// field for every standard, so the text does not change kind on a rename.
CString ItemName(const CStringArray* values, CSiteFieldsNameDef& table, int fallback)
{
    if (!values) return CString();
    for (int i = 0; i < table.GetSize() && i < values->GetSize(); ++i)
        if (table[i].View().Find("名称") >= 0) return values->GetAt(i);
    // A position beyond the values gives an empty text: fallback 1 with a single value, for
    // example.
    return fallback < values->GetSize() ? values->GetAt(fallback) : CString();
}

// Survey points and distance markers: three groups of four values. A table
// of twelve fields names each group's fields; a table of four is used for
// every group.
int GroupField(CSiteFieldsNameDef& table, int n) { return table.GetSize() >= 12 ? 4 * n : 0; }

CString Numbered(const char* text, int n)
{
    CString s;
    s.Format("%s%d", text, n);
    return s;
}

// The field whose storage conversion applies to a route value.
const SITEFIELDSINFO* RouteField(int value)
{
    // A route has 32 values in one array: 0 to 7 are the route's own, 8 to 19 three survey points
    // of four values, and 20 to 31 three distance markers of four. The test for 20 has to come
    // before the one for 8.
    CSiteFieldsNameDef* table = &sitefields::fldWaterRoute;
    int field = value;
    if (value >= 20) {
        table = &sitefields::fldKyorihyo;
        field = value - 20;
    } else if (value >= 8) {
        table = &sitefields::fldSokuten;
        field = value - 8;
    }
    // A table of four fields serves all three groups, so the position wraps: value 13 gives field
    // 5, then 5 % 4 = 1, the second field of the second survey point.
    if (table->GetSize() > 0 && table->GetSize() < 12 && value >= 8) field %= table->GetSize();
    return field >= 0 && field < table->GetSize() ? &(*table)[field] : NULL;
}

}  // namespace

// The root item holds the construction's own pointer and must be told apart before anyone casts
// the data to INSTITUTIONINFO. The family test is needed too, since in families 8 and 9 the data
// points to a WATERROUTEINFO.
int CDlgTreeConInfo::IsInsItem(HTREEITEM hItem)
{
    int family = Family();
    if (!hItem || (family != 7 && family != 10)) return 0;
    DWORD_PTR data = m_tree.GetItemData(hItem);
    return data != 0 && data != (DWORD_PTR)m_pConstruction;
}

// True for the route item and for its survey point and marker items alike, as they all hold the
// route's pointer; callers that need the route itself also test the text for kRoute.
int CDlgTreeConInfo::IsRouItem(HTREEITEM hItem)
{
    int family = Family();
    return hItem && (family == 8 || family == 9) && m_tree.GetItemData(hItem) != 0;
}

// Gives the field table that fits the item, or NULL for the root, the place item and other
// families. For facilities lParent decides (1 is a building); for routes the item text does.
CSiteFieldsNameDef* CDlgTreeConInfo::ItemTable(HTREEITEM hItem)
{
    if (IsInsItem(hItem)) {
        auto* info = reinterpret_cast<INSTITUTIONINFO*>(m_tree.GetItemData(hItem));
        return info->lParent == 1 ? &sitefields::fldBuilding : &sitefields::fldInstitution;
    }
    if (IsRouItem(hItem)) {
        CString text = m_tree.GetItemText(hItem);
        if (text.Find(kKyorihyo) >= 0) return &sitefields::fldKyorihyo;
        if (text.Find(kSokuten) >= 0) return &sitefields::fldSokuten;
        if (text.Find(kRoute) >= 0) return &sitefields::fldWaterRoute;
    }
    return NULL;
}

// ------------------------------------------------------------ trees

void CDlgTreeConInfo::InitInstTree()
{
    int family = Family();
    HTREEITEM root = m_tree.InsertItem(kInsRoot, TVI_ROOT, TVI_LAST);
    // The construction pointer marks the root: ShowItemGrid and OnBtnAddins compare with it to
    // offer a new facility here.
    m_tree.SetItemData(root, (DWORD_PTR)m_pConstruction);
    bool incomplete = false;
    for (int i = 0; i < m_pConstruction->CountIns(); ++i) {
        INSTITUTIONINFO* info = m_pConstruction->InfoIns(i);
        if (!info || !info->pIns) continue;
        // The facility stays open until ExitInstTree. SaveInfoIns depends on this, as it sets
        // fields without opening the record itself.
        info->pIns->Init();
        FitValues(info->pIns, info->pAryText, sitefields::fldInstitution);
        // Without a name field in the table, the text falls back to the first value in family 10
        // and the second in family 7.
        HTREEITEM item = m_tree.InsertItem(ItemName(info->pAryText, sitefields::fldInstitution, family == 10 ? 0 : 1),
                                           root, TVI_LAST);
        m_tree.SetItemData(item, (DWORD_PTR)info);
        for (int b = 0; b < info->pIns->Count(); ++b) {
            INSTITUTIONINFO* bld = info->pIns->Info(b);
            if (!bld) continue;
            FitValues(bld->pIns, bld->pAryText, sitefields::fldBuilding);
            HTREEITEM child =
                m_tree.InsertItem(ItemName(bld->pAryText, sitefields::fldBuilding, 1), item, TVI_LAST);
            m_tree.SetItemData(child, (DWORD_PTR)bld);
        }
        m_tree.Expand(item, TVE_EXPAND);
        // Family 7 needs a building in every facility, so a single empty facility is enough for
        // the message, even when others have buildings. Family 10 needs only a facility.
        if (family == 7 && info->pIns->Count() == 0) incomplete = true;
    }
    m_tree.Expand(root, TVE_EXPAND);
    if (!m_bReadOnly && (m_pConstruction->CountIns() == 0 || incomplete))
        AfxMessageBox(family == 10 ? "機械設備工事の場合、施設情報が１つ以上必要です。"
                                   : "営繕工事の場合、施設情報および建築物情報が１つ以上必要です。",
                      MB_OK);
}

// Balances the Init calls of InitInstTree and OnBtnAddins. Entries marked as deleted but not yet
// saved are still in the list and are closed as well.
void CDlgTreeConInfo::ExitInstTree()
{
    if (!m_pConstruction) return;
    for (int i = 0; i < m_pConstruction->CountIns(); ++i)
        if (INSTITUTIONINFO* info = m_pConstruction->InfoIns(i))
            if (info->pIns) info->pIns->Exit();
}

// Makes seven items for a route: itself, three survey points and three markers, all with the same
// pointer. The number at the end of a child's text is the only record of which group it stands
// for.
void CDlgTreeConInfo::InsertRouteItems(HTREEITEM hParent, WATERROUTEINFO* info, const CString& text)
{
    HTREEITEM item = m_tree.InsertItem(text, hParent, TVI_LAST);
    m_tree.SetItemData(item, (DWORD_PTR)info);
    for (const char* kind : {kSokuten, kKyorihyo})
        for (int n = 1; n <= 3; ++n) {
            HTREEITEM child = m_tree.InsertItem(Numbered(kind, n), item, TVI_LAST);
            m_tree.SetItemData(child, (DWORD_PTR)info);
        }
}

void CDlgTreeConInfo::InitRouteTree(HTREEITEM hPlace)
{
    int count = m_pConstruction->CountRou();
    for (int i = 0; i < count; ++i) {
        WATERROUTEINFO* info = m_pConstruction->InfoRou(i);
        if (!info) continue;
        // Opened for as long as the tree lives; SaveInfoRou writes through the open record and
        // ExitRouteTree closes it.
        if (info->pRou) info->pRou->Init();
        // A single route is shown without a number, several are counted from 1. Either text
        // contains kRoute, which the type tests look for.
        InsertRouteItems(hPlace, info, count == 1 ? CString(kRoute) : Numbered(kRoute, i + 1));
    }
    m_tree.Expand(hPlace, TVE_EXPAND);
}

void CDlgTreeConInfo::ExitRouteTree()
{
    if (!m_pConstruction) return;
    for (int i = 0; i < m_pConstruction->CountRou(); ++i)
        if (WATERROUTEINFO* info = m_pConstruction->InfoRou(i))
            if (info->pRou) info->pRou->Exit();
}

// ------------------------------------------------------------ grids

namespace {

// The item grid: fields [fieldFirst, fieldFirst + fieldCount) of the table
// with their values from valueFirst on.
void FillItemGrid(CExGridCtrl& grid, CSiteFieldsNameDef& table, CStringArray& values, int fieldFirst, int fieldCount,
                  int valueFirst, int filter, int readOnly)
{
    // With no field left by the filter there is no row to fill.
    if (coninfo::SetupGrid(grid, table, fieldFirst, fieldCount, filter, readOnly) == 0) return;
    int row = 0;
    for (int i = fieldFirst; i < fieldFirst + fieldCount; ++i) {
        const SITEFIELDSINFO& f = table[i];
        // This must be the same test as SetupGrid uses, or the values would slip against the rows.
        // Hidden fields take no row, and row 0 is the heading, so the first shown field lands in
        // row 1.
        if (!coninfo::Shown(f, filter)) continue;
        // Second survey point with a table of twelve: fieldFirst 4 and valueFirst 12, so field 5
        // shows value 12 + 5 - 4 = 13. A value the array does not have yet is shown empty.
        int v = valueFirst + i - fieldFirst;
        coninfo::ShowValue(grid, ++row, f, v < values.GetSize() ? values[v] : CString());
    }
}

}  // namespace

void CDlgTreeConInfo::SetGridDataIns(INSTITUTIONINFO* info)
{
    if (!info || !info->pAryText) return;
    CSiteFieldsNameDef& table = info->lParent == 1 ? sitefields::fldBuilding : sitefields::fldInstitution;
    FillItemGrid(m_grid, table, *info->pAryText, 0, table.GetSize(), 0, m_nDspMode, m_bReadOnly);
    // The filter may hide the first fields, so the field for the input information is found by the
    // name in the first row rather than taken as field 0.
    int first = table.FindIndex(m_grid.GetTextMatrix(1, 1));
    if (m_grid.GetRows() > 1 && first >= 0) SetInputInfo(table[first]);
    ResizeWindow();
}

void CDlgTreeConInfo::SetGridDataRou(WATERROUTEINFO* info)
{
    if (!info || !info->pAryText) return;
    CSiteFieldsNameDef& table = sitefields::fldWaterRoute;
    // At most eight fields, because value 8 already belongs to the first survey point.
    int count = table.GetSize() < 8 ? table.GetSize() : 8;
    FillItemGrid(m_grid, table, *info->pAryText, 0, count, 0, m_nDspMode, m_bReadOnly);
    int first = table.FindIndex(m_grid.GetTextMatrix(1, 1));
    if (m_grid.GetRows() > 1 && first >= 0) SetInputInfo(table[first]);
    ResizeWindow();
}

void CDlgTreeConInfo::SetGridDataSok(int n, WATERROUTEINFO* info)
{
    // The group number runs from 0 to 2; ShowItemGrid passes -1 for an item text without a digit,
    // which ends here.
    if (!info || !info->pAryText || n < 0 || n > 2) return;
    CSiteFieldsNameDef& table = sitefields::fldSokuten;
    int first = GroupField(table, n);
    int count = table.GetSize() - first < 4 ? table.GetSize() - first : 4;
    if (count <= 0) return;
    // For n = 1 the values are 12 to 15. The fields are 4 to 7 in a table of twelve, but 0 to 3 in
    // a table of four.
    FillItemGrid(m_grid, table, *info->pAryText, first, count, 8 + 4 * n, m_nDspMode, m_bReadOnly);
    int shown = table.FindIndex(m_grid.GetTextMatrix(1, 1));
    if (m_grid.GetRows() > 1 && shown >= 0) SetInputInfo(table[shown]);
    ResizeWindow();
}

void CDlgTreeConInfo::SetGridDataKyo(int n, WATERROUTEINFO* info)
{
    if (!info || !info->pAryText || n < 0 || n > 2) return;
    CSiteFieldsNameDef& table = sitefields::fldKyorihyo;
    int first = GroupField(table, n);
    int count = table.GetSize() - first < 4 ? table.GetSize() - first : 4;
    if (count <= 0) return;
    // The markers follow the twelve survey point values: n = 2 covers 28 to 31, the end of the
    // array.
    FillItemGrid(m_grid, table, *info->pAryText, first, count, 20 + 4 * n, m_nDspMode, m_bReadOnly);
    int shown = table.FindIndex(m_grid.GetTextMatrix(1, 1));
    if (m_grid.GetRows() > 1 && shown >= 0) SetInputInfo(table[shown]);
    ResizeWindow();
}

void CDlgTreeConInfo::ShowItemGrid(HTREEITEM hItem)
{
    if (!hItem) return;
    int family = Family();
    DWORD_PTR data = m_tree.GetItemData(hItem);
    CString text = m_tree.GetItemText(hItem);
    BOOL add = FALSE, del = FALSE;
    if (family == 7 || family == 10) {
        if (data == (DWORD_PTR)m_pConstruction) {
            // Leaves just the heading row, since the root has no fields of its own.
            m_grid.SetRows(1);
            m_infoPane.SetWindowText(
                family == 10
                    ? "施設情報を追加する場合は、「追加」ボタンをクリックしてください。\n"
                      "（追加した施設情報は「キャンセル」を押しても残っています。間違って追加した場合は削除ボタンで削除してください。）"
                    : "施設情報を追加する場合は、「追加」ボタンをクリックしてください。\n"
                      "建築物情報を追加する場合、追加したい施設名称を選択して「追加」ボタンをクリックしてください。\n"
                      "（追加した施設情報は「キャンセル」を押しても残っています。間違って追加した場合は削除ボタンで削除してください。）");
            add = TRUE;
        } else if (data) {
            auto* info = reinterpret_cast<INSTITUTIONINFO*>(data);
            SetGridDataIns(info);
            // A building can be added below a facility in family 7 only; a building takes no
            // children.
            add = family == 7 && info->lParent == 0;
            del = TRUE;
        }
    } else if (family == 8 || family == 9) {
        if (data) {
            auto* info = reinterpret_cast<WATERROUTEINFO*>(data);
            int last = text.IsEmpty() ? 0 : text[text.GetLength() - 1];
            // Turns the number at the end of the text into a group from 0: "測点情報2" gives 1. A
            // route without a number gives -1, which does no harm because SetGridDataRou does not
            // use it.
            int n = last >= '1' && last <= '9' ? last - '1' : -1;
            if (text.Find(kRoute) >= 0) {
                SetGridDataRou(info);
                del = TRUE;
            } else if (text.Find(kSokuten) >= 0) {
                SetGridDataSok(n, info);
            } else if (text.Find(kKyorihyo) >= 0) {
                SetGridDataKyo(n, info);
            }
        }
        // New routes are added from the place item only, whatever its item data is.
        add = text == kPlace;
    } else {
        return;
    }
    // A read-only editor still shows the values but leaves both buttons in the state they have.
    if (m_bReadOnly) return;
    GetDlgItem(IDC_SF_ADD)->EnableWindow(add);
    GetDlgItem(IDC_SF_DEL)->EnableWindow(del);
}

// ------------------------------------------------------------ editing

// The value of field fieldFirst is values[valueFirst]; flags: kBlankCheck,
// kRenameItem, kShowForm.
void CDlgTreeConInfo::EndEditItem(NM_EXGRIDVIEW* nm, CSiteFieldsNameDef& table, CStringArray& values, int fieldFirst,
                                  int valueFirst, int flags)
{
    // The name in column 1 identifies the field, because with a filter the row number does not
    // match the field's position in the table.
    CString view = m_grid.GetTextMatrix(nm->row, 1);
    int index = table.FindIndex(view);
    if (index < 0) return;
    // The history gets the text as typed, before any check or conversion, so it also receives a
    // text that is refused below.
    if (CFieldHistoryItem* h = m_history.GetItem(view, 1)) h->AddText(nm->text);
    CString previous = m_grid.GetTextMatrix(nm->row, 2);
    CString text = nm->text;
    bool isName = view.Find("名称") >= 0;
    if ((flags & kBlankCheck) && isName) {
        text = sfdlg::SkipBlanks(text);
        if (text.IsEmpty()) {
            CString msg;
            msg.Format("%sは空白にはできません。", (LPCTSTR)view);
            AfxMessageBox(msg, MB_OK);
            // Handing the old text back restores the cell; the stored value and the tree text have
            // not been touched yet.
            nm->text = previous;
            return;
        }
    }
    const SITEFIELDSINFO& f = table[index];
    // Converts the text to its storage form in place. A value that fails is kept all the same and
    // only turns red, so the user can go on and correct it later.
    int ok = f.ConvValue(text, 1, 0, 0);
    // Second survey point: in a table of twelve, field 6 goes to 12 + 6 - 4 = 14; in a table of
    // four, field 2 goes to 12 + 2 - 0 = 14, the same slot.
    int v = valueFirst + index - fieldFirst;
    if (v < 0) return;
    if (v >= values.GetSize()) values.SetSize(v + 1);
    values[v] = text;
    m_grid.SetCellColor(nm->row, 2, ok ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
    // Comes after the value is stored, so the array keeps the storage form and only the cell gets
    // the display form.
    if ((flags & kShowForm) && ok) f.ConvValue(text, 0, 1, 0);
    if ((flags & kRenameItem) && isName)
        if (HTREEITEM sel = m_tree.GetSelectedItem()) m_tree.SetItemText(sel, text);
    nm->text = text;
    // Compared with the text the cell showed before, so leaving a cell unchanged does not by
    // itself mark the construction as modified.
    if (text != previous) m_nModify = 1;
}

void CDlgTreeConInfo::EndEditIns(NM_EXGRIDVIEW* nm, INSTITUTIONINFO* info)
{
    if (!info || !info->pAryText) return;
    CSiteFieldsNameDef& table = info->lParent == 1 ? sitefields::fldBuilding : sitefields::fldInstitution;
    EndEditItem(nm, table, *info->pAryText, 0, 0, kBlankCheck | kRenameItem);
}

void CDlgTreeConInfo::EndEditRou(NM_EXGRIDVIEW* nm, WATERROUTEINFO* info)
{
    if (!info || !info->pAryText) return;
    EndEditItem(nm, sitefields::fldWaterRoute, *info->pAryText, 0, 0, kRenameItem);
}

void CDlgTreeConInfo::EndEditSok(NM_EXGRIDVIEW* nm, int n, WATERROUTEINFO* info)
{
    if (!info || !info->pAryText || n < 0 || n > 2) return;
    // The field offset depends on the size of the table, the value offset only on the group;
    // EndEditItem needs both to find the slot.
    EndEditItem(nm, sitefields::fldSokuten, *info->pAryText, GroupField(sitefields::fldSokuten, n), 8 + 4 * n,
                kShowForm);
}

void CDlgTreeConInfo::EndEditKyo(NM_EXGRIDVIEW* nm, int n, WATERROUTEINFO* info)
{
    if (!info || !info->pAryText || n < 0 || n > 2) return;
    // Without flags the cell keeps the storage form and the tree text stays, unlike survey points
    // and facilities.
    EndEditItem(nm, sitefields::fldKyorihyo, *info->pAryText, GroupField(sitefields::fldKyorihyo, n), 20 + 4 * n, 0);
}

// Sets a value from code instead of from an ended cell edit. It takes a grid row, counted from 1
// below the heading, whereas SetRouData takes a position in the value array.
void CDlgTreeConInfo::SetInsData(int row, CString& value)
{
    int family = Family();
    HTREEITEM sel = m_tree.GetSelectedItem();
    if ((family != 7 && family != 10) || !IsInsItem(sel)) return;
    auto* info = reinterpret_cast<INSTITUTIONINFO*>(m_tree.GetItemData(sel));
    CSiteFieldsNameDef& table = info->lParent == 1 ? sitefields::fldBuilding : sitefields::fldInstitution;
    int index = row >= 1 && row < m_grid.GetRows() ? table.FindIndex(m_grid.GetTextMatrix(row, 1)) : -1;
    if (index < 0 || !info->pAryText) return;
    const SITEFIELDSINFO& f = table[index];
    // The caller's string is converted too and comes back in storage form; the display form is
    // made from a copy below.
    int ok = f.ConvValue(value, 1, 0, 0);
    if (index >= info->pAryText->GetSize()) info->pAryText->SetSize(index + 1);
    info->pAryText->SetAt(index, value);
    m_grid.SetCellColor(row, 2, ok ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
    CString shown = value;
    if (ok) f.ConvValue(shown, 0, 1, 0);
    m_grid.SetTextMatrix(row, 2, shown);
    m_nModify = 1;
}

void CDlgTreeConInfo::SetRouData(int index, CString& value)
{
    // The index is a position among the route's 32 values, as in RouteField.
    if (index < 0 || index >= 32) return;
    const SITEFIELDSINFO* f = RouteField(index);
    HTREEITEM sel = m_tree.GetSelectedItem();
    WATERROUTEINFO* info = NULL;
    bool onRoute = sel && IsRouItem(sel) && m_tree.GetItemText(sel).Find(kRoute) >= 0;
    if (onRoute) {
        info = reinterpret_cast<WATERROUTEINFO*>(m_tree.GetItemData(sel));
    } else {
        // The first route under "場所情報" of the construction tree.
        HTREEITEM root = m_tree.GetRootItem();
        // With no route item selected the value goes to the first route below the place item;
        // without such a route nothing is stored.
        for (HTREEITEM c = root ? m_tree.GetChildItem(root) : NULL; c; c = m_tree.GetNextSiblingItem(c)) {
            if (m_tree.GetItemText(c) != kPlace) continue;
            if (HTREEITEM route = m_tree.GetChildItem(c)) info = reinterpret_cast<WATERROUTEINFO*>(m_tree.GetItemData(route));
            break;
        }
    }
    if (!info || !info->pAryText) return;
    // A position without a field definition is stored unconverted and counts as passed.
    int ok = f ? f->ConvValue(value, 1, 0, 0) : 1;
    if (info->pAryText->GetSize() < 32) info->pAryText->SetSize(32);
    info->pAryText->SetAt(index, value);
    // The grid is showing another item then, so just the array takes the value.
    if (!onRoute) return;
    if (index + 1 < m_grid.GetRows()) {
        m_grid.SetCellColor(index + 1, 2, ok ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
        m_grid.SetTextMatrix(index + 1, 2, value);
    }
    m_nModify = 1;
}

// ------------------------------------------------------------ adding and deleting

void CDlgTreeConInfo::OnBtnAddins()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (!sel || !m_pConstruction || m_bReadOnly) return;
    // Puts away the open cell editor before the selection and the grid rows change under it.
    m_grid.HideControl();
    int family = Family();
    if (family == 8 || family == 9) {
        if (m_tree.GetItemText(sel) != kPlace) return;
        if (!m_pConstruction->CreateRou()) return;
        // The route just made is taken to be the last in the list. It already exists in the
        // database, so cancelling does not remove it.
        WATERROUTEINFO* info = m_pConstruction->InfoRou(m_pConstruction->CountRou() - 1);
        if (info && info->pRou) info->pRou->Init();
        InsertRouteItems(sel, info, Numbered(kRoute, m_pConstruction->CountRou()));
        // Route additions leave 3 here, facility and building additions 2, edits and deletions 1.
        m_nModify = 3;
        m_tree.Expand(sel, TVE_EXPAND);
        return;
    }
    if (family != 7 && family != 10) return;
    DWORD_PTR data = m_tree.GetItemData(sel);
    INSTITUTIONINFO* facility = NULL;
    INSTITUTIONINFO* building = NULL;
    if (data == (DWORD_PTR)m_pConstruction) {
        CInstitution* ins = m_pConstruction->CreateIns("新規施設名称");
        if (!ins) return;
        facility = m_pConstruction->InfoIns(m_pConstruction->CountIns() - 1);
        ins->Init();
        // Reads the new row back, so the grid starts with what the database holds. The facility
        // was opened on the line before and stays open like those from InitInstTree.
        FitValues(ins, facility->pAryText, sitefields::fldInstitution);
        // In family 7 a new facility gets its first building at once, as that family needs both.
        if (family == 7 && ins->Create("新規建築物名称")) building = ins->Info(ins->Count() - 1);
    } else if (family == 7 && IsInsItem(sel) && reinterpret_cast<INSTITUTIONINFO*>(data)->lParent == 0) {
        CInstitution* ins = reinterpret_cast<INSTITUTIONINFO*>(data)->pIns;
        if (!ins || !ins->Create("新規建築物名称")) return;
        building = ins->Info(ins->Count() - 1);
    } else {
        return;
    }
    if (building) FitValues(building->pIns, building->pAryText, sitefields::fldBuilding);
    // When both were made, the facility goes below the selected item and the building below the
    // facility; otherwise the building goes directly below the selected facility.
    INSTITUTIONINFO* added = facility ? facility : building;
    HTREEITEM item = m_tree.InsertItem(facility ? "新規施設名称" : "新規建築物名称", sel, TVI_LAST);
    m_tree.SetItemData(item, (DWORD_PTR)added);
    m_tree.Expand(sel, TVE_EXPAND);
    if (facility && building) {
        HTREEITEM child = m_tree.InsertItem("新規建築物名称", item, TVI_LAST);
        m_tree.SetItemData(child, (DWORD_PTR)building);
        m_tree.Expand(item, TVE_EXPAND);
    }
    m_tree.SelectItem(item);
    // Checked after the selection has moved to the new item. Row 2 is the second field when the
    // filter hides nothing, the same position the tree text falls back to in family 7, and it is
    // opened for typing.
    if (family == 7 && m_grid.GetRows() > 2) {
        m_grid.MoveCurrent(2, 2);
        Edit(2, VK_RETURN);
    }
    m_nModify = 2;
}

void CDlgTreeConInfo::OnBtnDelins()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (!sel || m_bReadOnly) return;
    m_grid.HideControl();
    int family = Family();
    if (family == 8 || family == 9) {
        // Only the route item itself can be deleted, not a single survey point or marker.
        if (!IsRouItem(sel) || m_tree.GetItemText(sel).Find(kRoute) < 0) return;
        reinterpret_cast<WATERROUTEINFO*>(m_tree.GetItemData(sel))->lSpare = -1;
    } else if (family == 7 || family == 10) {
        // Tested before the item type, so it stops both a facility that still has building items
        // and a root that still has facilities. Once its buildings are removed from the tree, the
        // facility can go.
        if (m_tree.ItemHasChildren(sel)) {
            AfxMessageBox("建築物情報があるため削除できません。建築物情報を削除してから実行してください。", MB_OK);
            return;
        }
        if (!IsInsItem(sel)) return;
        // The mark overwrites the 0 or 1 that tells facility from building, so the tree item has
        // to go along with it. The record stays until SaveInfoBld or SaveInfoIns meets the mark.
        reinterpret_cast<INSTITUTIONINFO*>(m_tree.GetItemData(sel))->lParent = -1;
    } else {
        return;
    }
    // Child items go with their parent, so a route's survey points and markers vanish in one step.
    m_tree.DeleteItem(sel);
    m_nModify = 1;
}

// ------------------------------------------------------------ saving

void CDlgTreeConInfo::SaveInfoBld(CInstitution* pIns)
{
    if (!pIns) return;
    // Runs from the last entry to the first, so that deleting one does not shift those still to be
    // visited.
    for (int b = pIns->Count() - 1; b >= 0; --b) {
        INSTITUTIONINFO* info = pIns->Info(b);
        if (!info) continue;
        if (info->lParent == -1) {
            pIns->Delete(info->pIns);
            continue;
        }
        CInstitution* bld = info->pIns;
        if (!bld) continue;
        // Buildings are opened just for writing and closed at the end of each pass, because
        // FitValues left them closed.
        bld->Init();
        for (int i = 0; info->pAryText && i < sitefields::fldBuilding.GetSize() && i < info->pAryText->GetSize(); ++i) {
            CString v = info->pAryText->GetAt(i);
            sitefields::fldBuilding[i].ConvValue(v, 1, 1, 0);
            bld->SetField(sitefields::fldBuilding[i].Name(), v);
        }
        if (CRecset* rs = bld->GetRecset()) rs->Dispose();
        bld->Exit();
    }
}

void CDlgTreeConInfo::SaveInfoIns()
{
    if (!m_pConstruction) return;
    for (int i = m_pConstruction->CountIns() - 1; i >= 0; --i) {
        INSTITUTIONINFO* info = m_pConstruction->InfoIns(i);
        if (!info) continue;
        // The buildings come first, since they are reached through the facility's record, which
        // may be deleted on the next lines.
        SaveInfoBld(info->pIns);
        if (info->lParent == -1) {
            m_pConstruction->DeleteIns(info->pIns);
            continue;
        }
        CInstitution* ins = info->pIns;
        if (!ins) continue;
        // The shorter of table and array sets the end, so fields without a value in memory keep
        // what the database has.
        for (int k = 0; info->pAryText && k < sitefields::fldInstitution.GetSize() && k < info->pAryText->GetSize();
             ++k) {
            CString v = info->pAryText->GetAt(k);
            sitefields::fldInstitution[k].ConvValue(v, 1, 1, 0);
            ins->SetField(sitefields::fldInstitution[k].Name(), v);
        }
        if (CRecset* rs = ins->GetRecset()) rs->Dispose();
    }
}

void CDlgTreeConInfo::SaveInfoRou()
{
    if (!m_pConstruction) return;
    for (int i = m_pConstruction->CountRou() - 1; i >= 0; --i) {
        WATERROUTEINFO* info = m_pConstruction->InfoRou(i);
        if (!info) continue;
        // Routes carry their deletion mark in lSpare, facilities and buildings in lParent.
        if (info->lSpare == -1) {
            m_pConstruction->DeleteRou(info->pRou);
            continue;
        }
        CWaterRoute* rou = info->pRou;
        if (!rou || !info->pAryText) continue;
        for (int v = 0; v < 32 && v < info->pAryText->GetSize(); ++v) {
            CString value = info->pAryText->GetAt(v);
            if (const SITEFIELDSINFO* f = RouteField(v)) f->ConvValue(value, 1, 1, 0);
            // Route fields are written by number, not by name: value 0 goes to field 7 and value
            // 31 to field 38. A change in the order of the 32 values would put them in the wrong
            // fields.
            rou->SetField(7 + v, value);
        }
        if (CRecset* rs = rou->GetRecset()) rs->Dispose();
    }
}
