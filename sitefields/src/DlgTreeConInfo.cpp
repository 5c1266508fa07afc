// "工事情報編集": the construction information editor. A tree of the
// categories of the standard's construction table on the left, a grid of
// the fields on the right; edits are checked and converted by the field
// definitions and kept as pending values until OK.
#include "SiteFieldsDlgs.h"

#include "ApiFuncs.h"
#include "ConInfoGrid.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "Recset.h"
#include "ShareDB.h"
#include "SiteFields.h"
#include "SiteFieldsRes.h"
#include "SmallDlgs.h"
#include "StrExt.h"
#include "UnsavedInput.h"
#include "XRegKey.h"
#include "shell/shell.h"

#include <string.h>

namespace {

// Both paths are opened under HKEY_CURRENT_USER: this one when OnInitDialog loads the input
// histories, the next with "/OPTIONS" appended when the window placement is saved or restored.
const char kHistoryKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/HISTORY";
const char kMainKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN";
// The root's text doubles as a marker. Handlers compare the selected item's text with it and pass
// NULL to ChgCatName on a match, so it must stay different from every category name.
const char kRootText[] = "●工事情報（全体)";
const COLORREF kRed = RGB(255, 0, 0);
// The background of a required value cell left empty, while the editor marks
// them.
const COLORREF kMissing = RGB(255, 200, 200);

// The width of the name column, kept across grids.
long g_col1Twips = 1920;

// The datum (測地系) is listed with the four boundaries because a change of datum can change whether
// they pass, so editing it has to start the same check.
bool IsCoordinate(const CString& view)
{
    return view == "測地系" || view == "北側境界座標緯度" || view == "南側境界座標緯度" || view == "東側境界座標経度" ||
           view == "西側境界座標経度";
}

// Typed coordinates: half-width, then the digits (after a leading minus).
CString NormaliseCoordinate(const char* text)
{
    // The half-width conversion comes first so that the test for a minus and the digit filter both
    // see half-width characters. A minus survives only in first place: "-35.41.20" becomes
    // "-354120", while a hyphen further in is dropped with the other separators.
    CString half = CStrExt::StrMbcToMbb(text);
    if (half.Left(1) == "-") return "-" + KeepDigits(half.Mid(1));
    return KeepDigits(half);
}

// The first characters of a text (not bytes).
CString FirstChars(const CString& text, int count)
{
    // A lead byte and its trail byte count as one character, so the cut never splits a pair. With
    // count 3, "平成2年" ends at byte 5 (2 + 2 + 1) and gives "平成2". A lead byte standing last has no
    // partner and counts as one byte, which keeps pos within the text.
    int n = 0, pos = 0;
    while (pos < text.GetLength() && n < count) {
        pos += IsDBCSLeadByte((BYTE)text[pos]) && pos + 1 < text.GetLength() ? 2 : 1;
        ++n;
    }
    return text.Left(pos);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgTreeConInfo, CDialog)
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_SF_DSPFILTER, OnSelchangeDspCombo)
ON_BN_CLICKED(IDC_SF_RADIO_DOC, OnRadio1)
ON_BN_CLICKED(IDC_SF_RADIO_PHOTO, OnRadio2)
ON_NOTIFY(TVN_SELCHANGED, IDC_SF_TREE, OnSelchangedConTree)
ON_NOTIFY(TVN_SELCHANGING, IDC_SF_TREE, OnSelchangingConTree)
ON_NOTIFY(NM_RCLICK, IDC_SF_TREE, OnRclickConTree)
ON_BN_CLICKED(IDC_SF_ADD, OnBtnAddins)
ON_BN_CLICKED(IDC_SF_DEL, OnBtnDelins)
ON_BN_CLICKED(IDC_SF_CORINS, OnButton1)
ON_NOTIFY(EXGN_CLICKCELL, IDC_SF_GRID, OnClickCellGridprop)
ON_NOTIFY(EXGN_DBLCLICKCELL, IDC_SF_GRID, OnDblClickCellGridprop)
ON_NOTIFY(EXGN_KEYDOWN, IDC_SF_GRID, OnKeyDownGridprop)
ON_NOTIFY(EXGN_KEYPRESS, IDC_SF_GRID, OnKeyPressGridprop)
ON_NOTIFY(EXGN_ENDEDITING, IDC_SF_GRID, OnEndEditingGridprop)
ON_NOTIFY(EXGN_CHANGECELL, IDC_SF_GRID, OnChangeCellGridprop)
ON_NOTIFY(EXGN_CLICKEDITBUTTON, IDC_SF_GRID, OnClickEditButton)
END_MESSAGE_MAP()

CDlgTreeConInfo::CDlgTreeConInfo(CDBSystem* pDBSystem, int bDocMode, CWnd* pParent)
    : CDialog(IDD_SF_TREECONINFO, pParent), m_pDBSystem(pDBSystem), m_pEnterprise(NULL), m_pConstruction(NULL),
      m_rcWindow(0, 0, 0, 0), m_rcInitial(0, 0, 0, 0), m_pFieldDef(NULL), m_nDspMode(0), m_bDocMode(bDocMode),
      m_nModify(0), m_bNoShare(0), m_bCorinsImport(0), m_mapValue(10), m_corinsMst(""), m_pDocFields(NULL),
      m_pPhotoFields(NULL), m_bReadOnly(0), m_history(FHO_EDITOR), m_nRouteAdded(0)
{
    sfdlg::MeasureScreen();
    m_corinsMst.Init();
    // The grid's window class has to exist before DoModal, because a dialog whose template names
    // an unregistered control class cannot be created.
    CExGridCtrl::RegisterWindowClass(rc::ThisModule());
    m_history.SetStandardSource(&sitefields::aryPhotoSelect);
}

CDlgTreeConInfo::~CDlgTreeConInfo()
{
    m_aryCorinsData.RemoveAll();
    m_corinsMst.Exit();
    // The history store saves itself when it was loaded.
}

// The number steers the whole editor: 7 and 10 have facility items in the tree, 8 and 9 have route
// items, 8 to 10 check boundary coordinates, and 4 and 7 to 10 use the document table alone. A new
// family has to be considered at each of these tests.
int CDlgTreeConInfo::Family() const { return sfdlg::Family(m_pConstruction); }

// Runs the editor on one construction: choose the field tables, take the lock, refresh the record,
// show the dialog, release the lock. A null construction returns IDCANCEL before any lock is
// taken. The pointers are kept as members and must stay valid until DoModal returns.
int CDlgTreeConInfo::ShowInfo(CEnterprise* pEnt, CConstruction* pCon)
{
    sfdlg::OwnResources own;
    m_pEnterprise = pEnt;
    m_pConstruction = pCon;
    if (!pCon) return IDCANCEL;
    // The tables are set up for this construction's standard before DoModal, since OnInitDialog
    // builds the tree and the grid from them.
    CSiteFieldsNameDef::InitFieldName(sfdlg::KijyunFile(pCon->GetKijyunNo()));
    m_pDocFields = &sitefields::fldConstruction;
    m_pPhotoFields = &sitefields::fldConstruction2;
    pCon->SetLock();
    // State 2 means that somebody else is editing. The editor still opens, and OnInitDialog makes
    // it read-only. The owner is remembered in a member, so reopening through the same object does
    // not repeat the message until the owner changes.
    if (pCon->IsLock() == 2) {
        CString owner;
        pCon->GetOwnerID(owner);
        if (m_strLastOwner.IsEmpty() || m_strLastOwner != owner) {
            m_strLastOwner = owner;
            CString name;
            pCon->GetOwnerName(name);
            ::MessageBox(NULL, sfdlg::Format(IDS_SF_EDITING, name), AfxGetAppName(), MB_OK);
        }
    }
    // The record is read again after the lock is requested, so that editing starts from current
    // values. A failed requery is swallowed and the editor opens all the same; the MFC exception
    // is caught by pointer and therefore has to be deleted here.
    if (CRecset* rs = pCon->GetRecset()) {
        try {
            if (rs->IsOpen()) rs->Requery();
        } catch (CDBException* e) {
            e->Delete();
        }
    }
    int result = (int)DoModal();
    pCon->ClearLock();
    return result;
}

void CDlgTreeConInfo::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SF_NOSHARE, m_bNoShare);
}

BOOL CDlgTreeConInfo::OnInitDialog()
{
    // The controls are attached by hand because DoDataExchange covers only the check box. It is
    // done before the base call so that everything after it can use the members.
    m_tree.SubclassDlgItem(IDC_SF_TREE, this);
    m_cmbDsp.SubclassDlgItem(IDC_SF_DSPFILTER, this);
    m_grid.SubclassDlgItem(IDC_SF_GRID, this);
    m_infoPane.SubclassDlgItem(IDC_SF_DESC, this);
    CDialog::OnInitDialog();
    // Decided once for the life of the dialog. SetupGrid greys the cells by it, Edit refuses to
    // open, and OnOK closes without writing.
    m_bReadOnly = (m_pConstruction && m_pConstruction->IsLock() > 1) || CDBSystem::IsLock(10) || CDBSystem::IsLock(1);
    // Should the program have to end with the editor open (its database
    // link lost), the items typed and not yet written are named and kept.
    unsaved::Register(m_hWnd, [this](std::vector<unsaved::Entry>& out) {
        CString caption;
        GetWindowText(caption);
        // The row is -1 while no cell editor is open. Row 0 is the heading, so the tests below ask
        // for a row above 0.
        const int editing = m_grid.GetVisibleCtrl() ? m_grid.GetEditRow() : -1;
        const CString editingView = editing > 0 ? m_grid.GetTextMatrix(editing, 1) : CString();
        bool editedBefore = false;
        for (int i = 0; i < m_aryTypedView.GetSize(); ++i) {
            CString value;
            if (m_aryTypedView[i] == editingView) editedBefore = true;
            // The field being edited is passed over here and reported at the end with the text in
            // its control, which is newer than the pending value. Otherwise it would be listed
            // twice.
            if (m_aryTypedView[i] == editingView || !m_mapValue.Lookup(m_aryTypedName[i], value)) continue;
            // As the user sees it, while its row is shown.
            const int row = GetFieldRow(m_aryTypedView[i]);
            if (row > 0) value = m_grid.GetTextMatrix(row, 2);
            out.push_back({caption + " - " + m_aryTypedView[i], value});
        }
        // The tables of the items: what was typed into each, and the open
        // editor's text in the table shown.
        HTREEITEM sel = m_tree.GetSafeHwnd() ? m_tree.GetSelectedItem() : NULL;
        // Stays empty when a category or the root is selected. That emptiness tells the code below
        // whether the open editor belongs to an item's table or to the construction's own fields.
        const CString shownItem = sel && ItemTable(sel) ? m_tree.GetItemText(sel) : CString();
        for (int i = 0; i < m_aryTypedItem.GetSize(); ++i)
            if (editing <= 0 || shownItem.IsEmpty() || m_aryTypedItem[i] != shownItem + " - " + editingView)
                out.push_back({caption + " - " + m_aryTypedItem[i], m_aryTypedItemText[i]});
        if (editing > 0 && !shownItem.IsEmpty()) {
            CString typed = m_grid.GetControlText();
            // An open editor is reported if its text differs from the cell, or if the same field
            // was typed into earlier. In the second case the text may equal the cell and still be
            // unwritten, and the loop above has left it out.
            bool before = false;
            for (int i = 0; i < m_aryTypedItem.GetSize(); ++i) before = before || m_aryTypedItem[i] == shownItem + " - " + editingView;
            if (before || m_grid.GetTextMatrix(editing, 2) != typed)
                out.push_back({caption + " - " + shownItem + " - " + editingView, typed});
        } else if (editing > 0) {
            // The open editor's text, when typed there or over an earlier edit.
            CString typed = m_grid.GetControlText();
            if (editedBefore || m_grid.GetTextMatrix(editing, 2) != typed)
                out.push_back({caption + " - " + editingView, typed});
        }
    });
    // The histories are read once for the editor and saved when it goes:
    // reading them again at every grid would drop what was typed since.
    m_history.Load(HKEY_CURRENT_USER, kHistoryKey);

    // The index of the chosen entry becomes m_nDspMode and is handed to coninfo::Shown as its
    // filter, so the order must stay: 0 everything, 1 required, 2 not required.
    m_cmbDsp.AddString("すべての項目を表示");
    m_cmbDsp.AddString("必須項目のみを表示");
    m_cmbDsp.AddString("必須項目以外を表示");
    m_cmbDsp.SetCurSel(0);
    m_nDspMode = 0;
    CheckRadioButton(IDC_SF_RADIO_DOC, IDC_SF_RADIO_PHOTO, m_bDocMode == 1 ? IDC_SF_RADIO_DOC : IDC_SF_RADIO_PHOTO);
    m_pFieldDef = m_bDocMode == 1 ? m_pDocFields : m_pPhotoFields;
    int family = Family();
    // These families have no separate photo table, so the choice is hidden and document mode is
    // forced. m_bDocMode must be changed along with the table, because GetCorinsData picks its
    // field numbers by it.
    if (family == 4 || (family >= 7 && family <= 10)) {
        GetDlgItem(IDC_SF_RADIO_DOC)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SF_RADIO_PHOTO)->ShowWindow(SW_HIDE);
        m_pFieldDef = m_pDocFields;
        m_bDocMode = 1;
        if (family != 4 && m_bReadOnly) {
            GetDlgItem(IDC_SF_ADD)->EnableWindow(FALSE);
            GetDlgItem(IDC_SF_DEL)->EnableWindow(FALSE);
        }
    }
    if (family < 7 || family > 10) {
        GetDlgItem(IDC_SF_ADD)->ShowWindow(SW_HIDE);
        GetDlgItem(IDC_SF_DEL)->ShowWindow(SW_HIDE);
    }
    InitConTree();
    // The 1 reads the fields from the construction again and overwrites what the map holds. The
    // other calls of SetGridData pass 0, which keeps pending edits when the category, the filter
    // or the table changes.
    if (m_pFieldDef) SetGridData(*m_pFieldDef, 1);
    m_grid.SetFocus();

    sfdlg::AttachHeader(m_header, this, "工事の情報",
                        "工事情報を入力します。\n"
                        "編集中、右横に「...」ボタンが表示されている場合はマスターから選択することができます。\n"
                        "また上下矢印キーを押すと前回の入力内容を表示することができます。",
                        IDI_SF_CONSTRUCTION, 90);
    // OnSize does nothing while m_rcWindow is empty, so recording it here switches the layout on.
    // The size at this moment also becomes the smallest the user can drag the window to.
    GetWindowRect(&m_rcWindow);
    m_rcInitial = m_rcWindow;

    if (m_bReadOnly) GetDlgItem(IDC_SF_CORINS)->EnableWindow(FALSE);
    // The caller supplied a record in advance, so it is applied at once and the button for
    // choosing one is hidden. This must come after the grid was filled with reload, which would
    // replace the imported values by the stored ones.
    if (m_bCorinsImport) {
        GetDlgItem(IDC_SF_CORINS)->ShowWindow(SW_HIDE);
        GetCorinsData(m_aryCorinsData);
    }
    GetDlgItem(IDC_SF_NOSHARE)->ShowWindow(CShareDB::IsCurDBLocal() ? SW_SHOW : SW_HIDE);
    if (m_bReadOnly) {
        GetDlgItem(IDC_SF_NOSHARE)->EnableWindow(FALSE);
        GetDlgItem(IDC_SF_CORINS)->EnableWindow(FALSE);
    }
    BtnEnabled();
    // This has to follow the recording of m_rcWindow: moving the window sends WM_SIZE, and OnSize
    // shifts the controls by the difference from that rectangle.
    RestoreWindow();
    // FALSE tells the dialog manager that the focus was already set, here to the grid.
    return FALSE;
}

// ------------------------------------------------------------ tree

void CDlgTreeConInfo::InitConTree()
{
    // Rebuilds the tree for the current table: the root, then one child for each category. It runs
    // at start and whenever a radio button changes the table.
    m_tree.DeleteAllItems();
    if (!m_pFieldDef) return;
    HTREEITEM root = m_tree.InsertItem(kRootText, TVI_ROOT, TVI_LAST);
    m_tree.SetItemData(root, 0);
    int family = Family();
    CSiteFieldsNameDef* all = m_pFieldDef;
    for (int i = 0; i < all->GetCatSize(); ++i) {
        CString name = all->GetCatName(i);
        HTREEITEM item = m_tree.InsertItem(name, root, TVI_LAST);
        // Categories carry 0. For facility and route items OnEndEditingGridprop reads the item
        // data back as a pointer to their structure, so the two kinds must not be mixed up.
        m_tree.SetItemData(item, 0);
        if ((family == 8 || family == 9) && name == "場所情報" && m_pConstruction) {
            m_pConstruction->GetItemInfoRou(m_pConstruction->ID());
            InitRouteTree(item);
        }
    }
    if ((family == 7 || family == 10) && m_pConstruction) {
        m_pConstruction->GetItemInfoIns(m_pConstruction->ID());
        InitInstTree();
    }
    // Selecting the root sends TVN_SELCHANGED, so OnSelchangedConTree clears the category and
    // fills the grid from here.
    m_tree.SelectItem(root);
    m_tree.Expand(root, TVE_EXPAND);
}

void CDlgTreeConInfo::OnSelchangingConTree(NMHDR*, LRESULT* pResult)
{
    // The cell editor is closed while the old item is still selected, because OnEndEditingGridprop
    // takes the target of an edit from the tree selection. Closing it after the change could send
    // the text to the wrong item.
    m_grid.HideControl();
    *pResult = 0;
}

void CDlgTreeConInfo::OnRclickConTree(NMHDR*, LRESULT* pResult) { *pResult = 0; }

// The selection narrows the field table itself: ChgCatName makes its size and indices cover one
// category, or the whole table for NULL. An index found before this call must therefore not be
// used after it.
void CDlgTreeConInfo::OnSelchangedConTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    if (!m_pFieldDef) return;
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    CString text = m_tree.GetItemText(item);
    // A text that names no category keeps the category shown before.
    m_pFieldDef->ChgCatName(text == kRootText ? NULL : (LPCTSTR)text);
    SetGridData(*m_pFieldDef, 0);
    ShowItemGrid(item);
}

// ------------------------------------------------------------ grid

namespace coninfo {

// Only rank 2 counts as required. A conditionally required field (rank 1) is hidden by filter 1
// and appears under filter 2 with the optional ones.
bool Shown(const SITEFIELDSINFO& f, int filter)
{
    return filter == 0 || (filter == 1 ? f.Rank() == 2 : f.Rank() != 2);
}

// Lays out the headings and one row for each field that passes the filter, and returns the number
// of such rows; the contents are filled in by the caller. Rows and table indices part company once
// a field is hidden: with filter 1 and ranks 2, 0, 2, grid row 2 is table index 2. Other methods
// therefore find fields by the name in column 1.
int SetupGrid(CExGridCtrl& grid, CSiteFieldsNameDef& table, int first, int count, int filter, int readOnly)
{
    if (!grid.GetSafeHwnd()) return 0;
    // The matching fields are counted first, because the number of rows must be set before any row
    // can be filled.
    int shown = 0;
    for (int i = first; i < first + count; ++i)
        if (Shown(table[i], filter)) ++shown;
    grid.SetRows(shown + 1);
    grid.SetCols(3);
    grid.SetFixedRows(1);
    grid.SetFixedCols(2);
    grid.SetTextMatrix(0, 0, "必");
    grid.SetTextMatrix(0, 1, "項目");
    grid.SetTextMatrix(0, 2, "内容");
    grid.SetSelectMode(0);
    for (int c = 0; c < 3; ++c) grid.SetCellAlignment(0, c, 9);
    g_col1Twips = 1920;
    int longest = 8, row = 0;
    for (int i = first; i < first + count; ++i) {
        const SITEFIELDSINFO& f = table[i];
        if (!Shown(f, filter)) continue;
        ++row;
        grid.SetTextMatrix(row, 0, f.GetRankCode());
        grid.SetTextMatrix(row, 1, f.View());
        grid.SetCellAlignment(row, 1, 7);
        grid.SetCellAlignment(row, 2, f.Line() > 1 ? 1 : 7);
        grid.SetIsMultiline(row, 2, f.Line() > 1);
        // Heights are in twips, 240 for a line: a field of three lines gets 720, and one that
        // gives no line count is treated as having one.
        grid.SetRowHeight(row, (long)(f.Line() > 0 ? f.Line() : 1) * 240);
        bool grey = readOnly || (f.Attr() & SFA_READONLY);
        grid.SetCellBackColor(row, 2, ::GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
        if (f.View().GetLength() > longest) longest = f.View().GetLength();
    }
    grid.SetScrollBars(2);
    // With no field shown there is no row 1 to put the cursor on.
    if (shown > 0) grid.MoveCurrent(1, 2);
    grid.SetColWidth(0, 240);
    // The name column allows 90 twips for each byte of the longest name plus 90 of margin, but not
    // less than 1920. A name of 20 bytes needs 1890 and gets 1920; one of 24 bytes gets 2250.
    // ResizeWindow gives the value column what is left.
    g_col1Twips = longest * 90 + 90 > 1920 ? longest * 90 + 90 : 1920;
    grid.SetColWidth(1, g_col1Twips);
    return shown;
}

// The value is converted to its stored form as a test and then back to its display form. A value
// that fails is shown unchanged in red, taken from the parameter and not from the copy, because a
// failed conversion may have altered or emptied it.
void ShowValue(CExGridCtrl& grid, int row, const SITEFIELDSINFO& f, const CString& value)
{
    CString v = value;
    // The second argument 1 selects the stored form and 0 the display form; a third argument of 1
    // keeps the conversion from showing messages. Filling a grid must be quiet, or each bad value
    // would open a box.
    if (f.ConvValue(v, 1, 1, 0)) {
        grid.SetCellColor(row, 2, ::GetSysColor(COLOR_WINDOWTEXT));
        f.ConvValue(v, 0, 1, 0);
        grid.SetTextMatrix(row, 2, v);
    } else {
        grid.SetCellColor(row, 2, kRed);
        grid.SetTextMatrix(row, 2, value);
    }
}

// Sets the normal background as well as the warning one, so calling it after an edit also removes
// the mark once the field is filled. The warning colour takes precedence over the grey of a
// read-only cell.
void MarkMissing(CExGridCtrl& grid, int row, const SITEFIELDSINFO& f, const CString& value, int readOnly)
{
    bool grey = readOnly || (f.Attr() & SFA_READONLY);
    bool missing = f.Rank() == 2 && value.IsEmpty();
    grid.SetCellBackColor(row, 2, missing ? kMissing : ::GetSysColor(grey ? COLOR_BTNFACE : COLOR_WINDOW));
}

}  // namespace coninfo

void CDlgTreeConInfo::ResizeWindow()
{
    if (!m_grid.GetSafeHwnd()) return;
    CRect client;
    m_grid.GetClientRect(&client);
    // The client width is in pixels and column widths are in twips. At 15 twips a pixel, a width
    // of 500 gives 497 * 15 = 7455, less 1920 and 240, so 5295 for the values. When the other
    // columns leave less than nothing, 480 keeps the column visible.
    long col2 = (long)(client.Width() - 3) * sfdlg::Screen().twipsX - g_col1Twips - 240;
    m_grid.SetColWidth(0, 240);
    m_grid.SetColWidth(1, g_col1Twips);
    m_grid.SetColWidth(2, col2 < 0 ? 480 : col2);
}

// Fills the grid from the category now chosen in the table. A pending value in m_mapValue wins
// over the stored one unless bReload is set, and a field met for the first time is read from the
// construction and enters the map.
void CDlgTreeConInfo::SetGridData(CSiteFieldsNameDef& table, int bReload)
{
    if (!m_grid.GetSafeHwnd()) return;
    if (coninfo::SetupGrid(m_grid, table, 0, table.GetSize(), m_nDspMode, m_bReadOnly) == 0) {
        ResizeWindow();
        return;
    }
    int row = 0, family = Family();
    for (int i = 0; i < table.GetSize(); ++i) {
        const SITEFIELDSINFO& f = table[i];
        CString value;
        if (bReload || !m_mapValue.Lookup(f.Name(), value)) {
            value.Empty();
            if (m_pConstruction) m_pConstruction->GetField(f.Name(), value);
            // Family 12 fills an empty orderer class with the local
            // government; it becomes a pending value, written on OK, so
            // that Cancel leaves the construction as it was and a
            // read-only editor writes nothing.
            if (family == 12 && value.IsEmpty() && f.Name() == "発注者-大分類") {
                GetLocalName(&value);
                // A value of 2 or 3 is not lowered to 1, because OnCancel uses it to add its note
                // about facilities or routes that were already added.
                if (!value.IsEmpty()) m_nModify = m_nModify ? m_nModify : 1;
            }
            m_mapValue.SetAt(f.Name(), value);
        }
        // The filter is applied after the field entered the map, so hidden fields are still there
        // for BtnEnabled and for the checks and writing on OK.
        if (!coninfo::Shown(f, m_nDspMode)) continue;
        coninfo::ShowValue(m_grid, ++row, f, value);
        if (m_bMarkMissing) coninfo::MarkMissing(m_grid, row, f, value, m_bReadOnly);
    }
    // The check reads the texts back from the grid and colours the cells, so it has to wait until
    // the rows are filled. A null name keeps it from showing messages.
    CheckLatitudeAndLongitude(NULL, 0);
    int first = table.FindIndex(m_grid.GetTextMatrix(1, 1));
    if (first >= 0) SetInputInfo(table[first]);
    ResizeWindow();
}

void CDlgTreeConInfo::SetInputInfo(const SITEFIELDSINFO& info)
{
    static const char* const kRanks[] = {"任意記入", "条件付必須記入", "必須記入"};
    // A rank outside 0 to 2 gives an empty text instead of reading past the table.
    const char* rank = info.Rank() >= 0 && info.Rank() <= 2 ? kRanks[info.Rank()] : "";
    int family = Family();
    const char* rep = "";
    switch (info.Type()) {
    case SFT_TEXT: rep = "全角"; break;
    case SFT_NUMBER:
    case SFT_YEAR: rep = "半角数字"; break;
    case SFT_CODE: rep = "半角英数字"; break;
    case SFT_DATE: rep = family >= 8 && family <= 10 ? "半角数字-(HYPHEN-MINUS)" : "半角英数字"; break;
    case SFT_SIGNED: rep = "半角数字-(HYPHEN-MINUS)"; break;
    default: break;
    }
    const char* note = "";
    int size = info.Size();
    // A date written with its hyphens (2026-04-01) is taken and delivered
    // in ten characters, where its table gives the eight of its digits: the
    // help names the ten that are typed.
    const bool hyphenDate = info.Type() == SFT_DATE && family >= 8 && family <= 10;
    if (hyphenDate && size == 8) size = 10;
    // The example shows the date as it is typed and shown (2024-04-01), not
    // as the table stores it.
    CString example = info.Info();
    if (hyphenDate && !example.IsEmpty()) {
        CString shown = example;
        if (info.ConvValue(shown, 0, 1, 0)) example = shown;
    }
    if (info.Type() == SFT_TEXT) {
        note = (info.Attr() & SFA_ZENKAKU) ? "(英数字は含まず)" : "(英数字は半角のみ)";
        // Text sizes are kept in bytes and a full-width character takes two, so a size of 254 is
        // shown to the user as 127 characters.
        size /= 2;
    }
    CString text;
    text.Format("項目名:  \t%s\n必要度:  \t%s\nﾃﾞｰﾀ表現:\t%s%s\n文字数:  \t%d%s\n記入例:  \n%s", (LPCTSTR)info.View(), rank,
                rep, note, size, (info.Attr() & SFA_FIXLEN) ? "桁固定" : "", (LPCTSTR)example);
    m_infoPane.SetWindowText(text);
}

// Returns -1 when the field has no row at the moment, because of the filter, the chosen category
// or an item table in the grid. Callers must treat that as "not shown" and not as an unknown
// field.
int CDlgTreeConInfo::GetFieldRow(const char* view)
{
    for (int r = 1; r < m_grid.GetRows(); ++r)
        if (m_grid.GetTextMatrix(r, 1) == view) return r;
    return -1;
}

// Sets a field from code, as the selection dialogs and the CORINS import do. The index counts
// within the category currently chosen in m_pFieldDef. The caller's string is converted in place
// and comes back in its stored form.
void CDlgTreeConInfo::SetFieldData(int index, CString& value)
{
    if (!m_pFieldDef || index < 0 || index >= m_pFieldDef->GetSize()) return;
    const SITEFIELDSINFO& f = (*m_pFieldDef)[index];
    int ok = f.ConvValue(value, 1, 0, 0);
    // The value becomes pending before the row is looked for, so a field that the filter or
    // category hides still receives it. It is kept even if the conversion failed; the cell is then
    // red.
    m_mapValue.SetAt(f.Name(), value);
    int row = GetFieldRow(f.View());
    if (row < 0) return;
    m_grid.SetCellColor(row, 2, ok ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
    if (m_bMarkMissing) coninfo::MarkMissing(m_grid, row, f, value, m_bReadOnly);
    CString shown = value;
    if (ok) f.ConvValue(shown, 0, 1, 0);
    m_grid.SetTextMatrix(row, 2, shown);
    m_nModify = 1;
}

// OK needs a construction name that is not blank. The pending value is asked, not the grid,
// because the name's row may be hidden; when the map has no name yet, the text stays empty and OK
// is disabled.
void CDlgTreeConInfo::BtnEnabled()
{
    CString name;
    m_mapValue.Lookup("工事名称", name);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(!sfdlg::TrimBlanks(name).IsEmpty());
}

// Returns 0 for a blank name or one that another construction of the enterprise already has. The
// construction being edited is skipped by its ID, so saving it under its unchanged name passes.
int CDlgTreeConInfo::CheckConstName(const char* name)
{
    if (sfdlg::TrimBlanks(name).IsEmpty()) return 0;
    if (!m_pEnterprise) return 1;
    for (int i = 0; i < m_pEnterprise->Count(); ++i) {
        if (m_pConstruction && m_pEnterprise->ItemID(i) == m_pConstruction->ID()) continue;
        if (m_pEnterprise->ItemName(i) == name) return 0;
    }
    return 1;
}

// ------------------------------------------------------------ editing

void CDlgTreeConInfo::Edit(int row, int key)
{
    // The key says how editing began: -1 for a click, VK_RETURN for Enter or a double click, 32
    // and above for a typed character. The first two open the editor on the present text; a
    // character starts a new text with itself.
    if (row < 1 || row >= m_grid.GetRows()) return;
    HTREEITEM sel = m_tree.GetSelectedItem();
    // A facility or route item has a field table of its own, which goes before the construction's
    // table. The names in the grid belong to that table while such an item is selected.
    CSiteFieldsNameDef* table = sel ? ItemTable(sel) : NULL;
    if (!table) table = m_pFieldDef;
    if (!table) return;
    CString view = m_grid.GetTextMatrix(row, 1);
    int index = table->FindIndex(view);
    if (index < 0) return;
    const SITEFIELDSINFO& f = (*table)[index];
    if (m_bReadOnly || (f.Attr() & SFA_READONLY)) {
        MessageBeep(MB_ICONASTERISK);
        return;
    }
    SetInputInfo(f);
    // VK_DELETE is 46, which the tests for 32 and above would take for a character. As VK_RETURN
    // it opens the editor on the present text.
    if (key == VK_DELETE) key = VK_RETURN;
    int type = f.Type();
    if (!(type <= SFT_YEAR || type == SFT_SIGNED)) return;
    m_grid.ClearHistory();
    m_grid.SetIsAllowHistory(1);
    if (CFieldHistoryItem* h = m_history.GetItem(view, 0))
        for (int i = 0; i < h->GetCount() && i < h->m_nMax; ++i) m_grid.InsertHistory(h->GetText(i), -1);
    if (key >= 32) m_grid.SetTextMatrix(row, 2, "");
    m_grid.MoveCurrent(row, 2);
    m_grid.ShowEdit(row, 2, (f.Attr() & 0x200) ? 1 : 0);
    if (key >= 32) {
        CString ch;
        // A double-byte character arrives as one number with its lead byte on top, so 0x88C0
        // becomes the bytes 0x88 and 0xC0 in that order.
        if (key > 0xFF) ch += (char)((key >> 8) & 0xFF);
        ch += (char)(key & 0xFF);
        m_grid.SetControlText(ch);
    } else {
        m_grid.SetSelControl(-1, -1);
    }
}

void CDlgTreeConInfo::OnClickCellGridprop(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    if (nm->button == 1 && nm->shift == 0 && nm->col == 2 && nm->row >= 1) Edit(nm->row, -1);
    *pResult = 0;
}

void CDlgTreeConInfo::OnDblClickCellGridprop(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    if (nm->col == 2 && nm->row >= 1) Edit(nm->row, VK_RETURN);
    *pResult = 0;
}

void CDlgTreeConInfo::OnKeyPressGridprop(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    // The cast keeps a double-byte character, whose top bit is set, from turning into a negative
    // number that would fail the test for 32 and above. Control characters other than Enter do not
    // open the editor.
    int key = (unsigned short)nm->keyCode;
    if (m_grid.GetCol() == 2 && m_grid.GetRow() >= 1 && (key == VK_RETURN || key >= 32)) Edit(m_grid.GetRow(), key);
    *pResult = 0;
}

void CDlgTreeConInfo::OnKeyDownGridprop(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    int row = m_grid.GetRow();
    if (nm->keyCode == VK_DELETE && m_grid.GetCol() == 2 && row >= 1) {
        Edit(row, VK_DELETE);
        return;
    }
    if (nm->keyCode != VK_UP && nm->keyCode != VK_DOWN) return;
    // The description follows the row the cursor goes to.
    row += nm->keyCode == VK_UP ? -1 : 1;
    // Held between the first and the last data row, so Up on row 1 describes row 1 again.
    if (row < 1) row = 1;
    if (row >= m_grid.GetRows()) row = m_grid.GetRows() - 1;
    HTREEITEM sel = m_tree.GetSelectedItem();
    CSiteFieldsNameDef* table = sel ? ItemTable(sel) : NULL;
    if (!table) table = m_pFieldDef;
    int index = table ? table->FindIndex(m_grid.GetTextMatrix(row, 1)) : -1;
    if (index >= 0) SetInputInfo((*table)[index]);
}

void CDlgTreeConInfo::OnChangeCellGridprop(NMHDR*, LRESULT* pResult)
{
    BtnEnabled();
    *pResult = 0;
}

// Takes the text when a cell editor closes. nm->text works in both directions: it brings what was
// typed, and what this handler leaves in it is what the cell is to show. Edits of a facility or
// route item go to its structure; the rest become pending values.
void CDlgTreeConInfo::OnEndEditingGridprop(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (!m_pFieldDef || nm->row < 1) return;
    CString view = m_grid.GetTextMatrix(nm->row, 1);
    int index = m_pFieldDef->FindIndex(view);
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (sel && ItemTable(sel)) {
        // The selected facility, building, route, survey point or distance
        // marker takes the edit.
        const CString before = m_grid.GetTextMatrix(nm->row, 2);
        if (nm->text != before) {
            const CString where = m_tree.GetItemText(sel) + " - " + view;
            int at = -1;
            // An edited item field is remembered under "item - field", and a second edit replaces
            // the first text, so the list of unsaved input names it once with the latest wording.
            for (int i = 0; i < m_aryTypedItem.GetSize() && at < 0; ++i)
                if (m_aryTypedItem[i] == where) at = i;
            if (at < 0) {
                m_aryTypedItem.Add(where);
                m_aryTypedItemText.Add(nm->text);
            } else {
                m_aryTypedItemText[at] = nm->text;
            }
        }
        DWORD_PTR data = m_tree.GetItemData(sel);
        int family = Family();
        // The family decides what the item data points to. This must agree with the trees
        // InitConTree builds: facilities for 7 and 10, routes for the others.
        if (family == 7 || family == 10) {
            EndEditIns(nm, reinterpret_cast<INSTITUTIONINFO*>(data));
        } else {
            CString text = m_tree.GetItemText(sel);
            auto* info = reinterpret_cast<WATERROUTEINFO*>(data);
            // The last character of the item's text gives the number of the entry, counted from 0:
            // "測点情報3" gives '3' - '1' = 2. An empty text gives -1. The ending of these item texts
            // therefore matters.
            int n = text.IsEmpty() ? -1 : text[text.GetLength() - 1] - '1';
            if (text.Find("距離標情報") >= 0)
                EndEditKyo(nm, n, info);
            else if (text.Find("測点情報") >= 0)
                EndEditSok(nm, n, info);
            else
                EndEditRou(nm, info);
        }
        return;
    }
    if (index < 0) return;
    CString previous = m_grid.GetTextMatrix(nm->row, 2);
    // The history takes the text as typed, before conversion and checks, so an input that is
    // refused can still be recalled and corrected.
    if (CFieldHistoryItem* h = m_history.GetItem(view, 1)) h->AddText(nm->text);
    const SITEFIELDSINFO& f = (*m_pFieldDef)[index];
    CString value = nm->text;
    if (IsCoordinate(view)) value = NormaliseCoordinate(value);
    int ok = f.ConvValue(value, 1, 0, 0);
    // A blank or duplicate name is refused before the map changes, and the previous text goes back
    // into the cell. Other invalid values are accepted as pending and shown in red.
    if (view == "工事名称" && !CheckConstName(value)) {
        sfdlg::Message(IDS_SF_SAMECONNAME);
        nm->text = previous;
        return;
    }
    m_mapValue.SetAt(f.Name(), value);
    m_grid.SetCellColor(nm->row, 2, ok ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
    if (m_bMarkMissing) coninfo::MarkMissing(m_grid, nm->row, f, value, m_bReadOnly);
    if (ok) f.ConvValue(value, 0, 1, 0);
    nm->text = value;
    if (IsCoordinate(view)) {
        // The cell does not hold the new text yet, and the coordinate check reads the grid.
        // Without this line it would judge the old value.
        m_grid.SetTextMatrix(nm->row, 2, value);
        CheckLatitudeAndLongitude(view == "測地系" ? NULL : (LPCTSTR)view, 1);
    }
    if (value != previous) {
        m_nModify = 1;
        bool listed = false;
        // A field is listed once however often it is edited. Its text is not stored here, since
        // the unsaved input callback looks up the current value by name.
        for (int i = 0; i < m_aryTypedName.GetSize() && !listed; ++i) listed = m_aryTypedName[i] == f.Name();
        if (!listed) {
            m_aryTypedView.Add(view);
            m_aryTypedName.Add(f.Name());
        }
    }
}

// ------------------------------------------------------------ boundary coordinates

int CDlgTreeConInfo::CheckLatLongData(const char* datum, const char* name, const char* value, int bShow)
{
    if (!m_pConstruction || !name) return 0;
    // The kind of coordinate is taken from the field's name, so a name with neither word gives 0,
    // which counts as failed.
    if (strstr(name, "緯度")) return m_pConstruction->CheckLatitudeData(datum, value, bShow);
    if (strstr(name, "経度")) return m_pConstruction->CheckLongitudeData(datum, value, bShow);
    return 0;
}

// Checks the four boundaries against the datum and then against each other, colouring their cells.
// Returns 1 if nothing is wrong or the family has no such fields, and 0 on a failure or when the
// datum is not in the grid. A message appears only with bMessage set and for the field in name.
int CDlgTreeConInfo::CheckLatitudeAndLongitude(const char* name, int bMessage)
{
    int family = Family();
    if (family < 8 || family > 10) return 1;
    int datumRow = GetFieldRow("測地系");
    if (datumRow < 0) return 0;
    CString datum = m_grid.GetTextMatrix(datumRow, 2);
    // The order matters: the loop below compares entries 0 with 1 and 2 with 3, and the first of
    // each pair must not be the smaller.
    static const char* const kFields[] = {"東側境界座標経度", "西側境界座標経度", "北側境界座標緯度", "南側境界座標緯度"};
    int rows[4], passed[4];
    long values[4];
    int result = 1;
    for (int i = 0; i < 4; ++i) {
        rows[i] = GetFieldRow(kFields[i]);
        values[i] = 0;
        passed[i] = 1;
        // A boundary without a row keeps the value 0 and counts as passed. The range test below
        // then leaves its pair uncompared.
        if (rows[i] < 0) continue;
        CString text = m_grid.GetTextMatrix(rows[i], 2);
        values[i] = atol(text);
        bool show = bMessage && name && strcmp(name, kFields[i]) == 0;
        passed[i] = CheckLatLongData(datum, kFields[i], text, show ? 1 : 0);
        m_grid.SetCellColor(rows[i], 2, passed[i] ? ::GetSysColor(COLOR_WINDOWTEXT) : kRed);
        if (!passed[i]) result = 0;
    }
    // East not west of west, north not south of south.
    for (int p = 0; p < 4; p += 2) {
        int a = p, b = p + 1;
        if (!passed[a] || !passed[b]) continue;
        // Values of 0 or less and of 99999999 or more take no part in the comparison, so a pair
        // with an empty side is not reported.
        if (values[a] <= 0 || values[a] >= 99999999 || values[b] <= 0 || values[b] >= 99999999) continue;
        // Equal values pass. East 1394500 with west 1393000 is in order; the other way round both
        // cells turn red, although each passed its own check.
        if (values[a] >= values[b]) continue;
        if (bMessage && name && (strcmp(name, kFields[a]) == 0 || strcmp(name, kFields[b]) == 0)) {
            CString text;
            text.Format("%sが%sより小さい値が設定されています。", kFields[a], kFields[b]);
            AfxMessageBox(text, MB_OK);
        }
        if (rows[a] >= 0) m_grid.SetCellColor(rows[a], 2, kRed);
        if (rows[b] >= 0) m_grid.SetCellColor(rows[b], 2, kRed);
        result = 0;
    }
    return result;
}

// ------------------------------------------------------------ saving and closing

void CDlgTreeConInfo::SaveInfo()
{
    // The cell editor is closed first, so that no edit is still open while the values are written.
    m_grid.HideControl();
    if (!m_pConstruction || !m_pDocFields) return;
    // Without this the loop would cover only the category last shown, and edits in the others
    // would be left out.
    m_pDocFields->ChgCatName(NULL);
    for (int i = 0; i < m_pDocFields->GetSize(); ++i) {
        const SITEFIELDSINFO& f = (*m_pDocFields)[i];
        CString value;
        // A field that never entered the map is skipped and keeps its stored value. The map is
        // keyed by field name, so an edit made through the photo table is written here when the
        // document table has a field of that name.
        if (!m_mapValue.Lookup(f.Name(), value)) continue;
        f.ConvValue(value, 1, 1, 0);
        m_pConstruction->SetField(f.Name(), value);
    }
    if (CRecset* rs = m_pConstruction->GetRecset()) rs->Dispose();
}

void CDlgTreeConInfo::OnOK()
{
    if (!m_pDocFields) return;
    m_grid.HideControl();
    // The whole table is needed, both because entry 0 is taken as the construction name and
    // because the loop below must look at all categories.
    m_pDocFields->ChgCatName(NULL);
    CString name;
    if (m_pDocFields->GetSize() == 0 || !m_mapValue.Lookup((*m_pDocFields)[0].Name(), name)) return;
    (*m_pDocFields)[0].ConvValue(name, 1, 1, 0);
    if (!CheckConstName(name)) {
        sfdlg::Message(IDS_SF_SAMECONNAME);
        return;
    }
    // Without the right or the lock there is nothing to write.
    if (m_bReadOnly) {
        EndDialog(IDCANCEL);
        return;
    }
    // A value that its conversion would empty (an unreadable date, a name
    // with forbidden characters) stops here with its message: the stored
    // value is not replaced by an empty one.
    for (int i = 0; i < m_pDocFields->GetSize(); ++i) {
        const SITEFIELDSINFO& f = (*m_pDocFields)[i];
        CString value;
        if (!m_mapValue.Lookup(f.Name(), value) || value.IsEmpty()) continue;
        CString quiet = value;
        // The first conversion is quiet; the second, on a fresh copy, is allowed to show its
        // message. Only a value emptied by it stops the saving. One that fails but keeps its text
        // goes on to SaveInfo.
        if (f.ConvValue(quiet, 1, 1, 0)) continue;
        CString loud = value;
        f.ConvValue(loud, 1, 0, 0);
        if (loud.IsEmpty()) return;
    }
    // Writing starts after all the checks, so a refused value leaves the construction untouched.
    // The facilities or routes follow the construction's own fields.
    SaveInfo();
    int family = Family();
    if (family == 7 || family == 10) SaveInfoIns();
    if (family == 8 || family == 9) SaveInfoRou();
    CString user;
    CDBSystem::GetCurName(user);
    CString text = sfdlg::Format(IDS_SF_RELOAD, "『" + user + "』さん");
    CDBSystem::QueSameConUserMsg((int)m_pConstruction->ID(), 1024, text);
    EndDialog(IDOK);
}

void CDlgTreeConInfo::OnCancel()
{
    m_grid.HideControl();
    // 1 stands for edited fields; 2 and 3 say that facilities or routes were added, which
    // cancelling does not take back, hence the extra text. No is the default button, so a stray
    // Enter does not throw the edits away.
    if (m_nModify > 0) {
        CString text = "工事情報が変更されていますが、このまま終了してもよろしいですか？";
        if (m_nModify == 2) text += "\n\n（追加された施設情報はそのまま残ります。不要な場合は削除してください。）";
        if (m_nModify == 3) text += "\n\n（追加された水系-路線情報はそのまま残ります。不要な場合は削除してください。）";
        if (AfxMessageBox(text, MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
    }
    EndDialog(IDCANCEL);
}

BOOL CDlgTreeConInfo::PreTranslateMessage(MSG* pMsg)
{
    // Returning FALSE skips the dialog's own key handling, in which Enter would press OK and
    // Escape would cancel. Tab is let through so that it still moves the focus, and the three
    // buttons keep the usual behaviour while they have it.
    if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB) {
        CWnd* focus = GetFocus();
        HWND f = focus ? focus->GetSafeHwnd() : NULL;
        if (f != ::GetDlgItem(m_hWnd, IDOK) && f != ::GetDlgItem(m_hWnd, IDCANCEL) &&
            f != ::GetDlgItem(m_hWnd, IDC_SF_CORINS))
            return FALSE;  // Enter and Escape reach the grid
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CDlgTreeConInfo::OnSelchangeDspCombo()
{
    m_grid.HideControl();
    // With no selection the combo box returns a negative index, which is taken as 0, the filter
    // that shows everything.
    m_nDspMode = m_cmbDsp.GetCurSel() < 0 ? 0 : m_cmbDsp.GetCurSel();
    RebuildGrid();
}

// Fills the grid again for whatever is selected, for use after a change of the filter. Pending
// values are kept.
void CDlgTreeConInfo::RebuildGrid()
{
    HTREEITEM sel = m_tree.GetSelectedItem();
    if (sel && ItemTable(sel))
        ShowItemGrid(sel);
    else if (m_pFieldDef)
        SetGridData(*m_pFieldDef, 0);
}

void CDlgTreeConInfo::OnRadio1()
{
    m_grid.HideControl();
    // The tables are shared objects outside the dialog, so the one being left must not stay
    // narrowed to a category. m_mapValue is not cleared, and a field found in both tables keeps
    // its edit across the switch.
    if (m_pFieldDef) m_pFieldDef->ChgCatName(NULL);
    m_pFieldDef = m_pDocFields;
    m_bDocMode = 1;
    InitConTree();
    if (m_pFieldDef) SetGridData(*m_pFieldDef, 0);
}

void CDlgTreeConInfo::OnRadio2()
{
    m_grid.HideControl();
    if (m_pFieldDef) m_pFieldDef->ChgCatName(NULL);
    m_pFieldDef = m_pPhotoFields;
    m_bDocMode = 0;
    InitConTree();
    if (m_pFieldDef) SetGridData(*m_pFieldDef, 0);
}

// ------------------------------------------------------------ window

void CDlgTreeConInfo::OnSizing(UINT nSide, LPRECT lpRect)
{
    CDialog::OnSizing(nSide, lpRect);
    if (!m_rcInitial.IsRectEmpty()) MinimumSizing(nSide, lpRect, m_rcInitial.Width(), m_rcInitial.Height());
}

void CDlgTreeConInfo::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Until OnInitDialog has recorded the window there is nothing to measure against. A minimised
    // window is ignored too: m_rcWindow keeps the last real size, and restoring then yields the
    // right difference.
    if (m_rcWindow.IsRectEmpty() || nType == SIZE_MINIMIZED) return;
    sfdlg::LayoutHeader(m_header, this);
    CRect now;
    GetWindowRect(&now);
    // The controls are shifted by the change since the last call and not from their first
    // positions. m_rcWindow must therefore be updated at the end, or a widening by 40 pixels would
    // be applied again at the next one.
    int dx = now.Width() - m_rcWindow.Width(), dy = now.Height() - m_rcWindow.Height();
    ShiftDlgItem(this, IDC_SF_DESC, dx, dy, 2);
    ShiftDlgItem(this, IDC_SF_GRID, dx, dy, 0);
    ShiftDlgItem(this, IDC_SF_TREE, 0, dy, 0);
    static const UINT kDown[] = {IDC_SF_CORINS, IDC_SF_NOSHARE, IDC_SF_ROUTEHINT, IDC_SF_ADD, IDC_SF_DEL};
    for (UINT id : kDown) ShiftDlgItem(this, id, 0, dy, 1);
    ShiftDlgItem(this, IDOK, dx, dy, 1);
    ShiftDlgItem(this, IDCANCEL, dx, dy, 1);
    ResizeWindow();
    m_rcWindow = now;
}

void CDlgTreeConInfo::OnDestroy()
{
    // The registered callback holds this object and reads its grid and tree, so it is removed
    // first. The tree clean-up and the saving of the placement also come before the base call,
    // while the windows still exist.
    unsaved::Unregister(m_hWnd);
    int family = Family();
    if (family == 7 || family == 10) ExitInstTree();
    if (family == 8 || family == 9) ExitRouteTree();
    if (m_pFieldDef) m_pFieldDef->ChgCatName(NULL);
    SaveWindow();
    CDialog::OnDestroy();
}

namespace {
// The placement is kept only while DEFAULTDSP is a DWORD other than 1.
bool KeepPlacement(CXRegKey& options)
{
    // On success the key is left open, and the callers read or write the placement through the
    // same object. If the key or the value is missing, the placement is neither saved nor
    // restored.
    if (options.OpenPath(HKEY_CURRENT_USER, CString(kMainKey) + "/OPTIONS") != ERROR_SUCCESS) return false;
    DWORD type = 0, value = 0, size = sizeof value;
    if (options.GetKeyValue("DEFAULTDSP", &type, &value, &size) != ERROR_SUCCESS) return false;
    return type == REG_DWORD && size == sizeof value && value != 1;
}
}  // namespace

void CDlgTreeConInfo::SaveWindow()
{
    CXRegKey options;
    if (!KeepPlacement(options)) return;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    if (GetWindowPlacement(&wp)) options.SetKeyValue("DLG_TREE_CONINFO_PLACEMENT", REG_BINARY, &wp, sizeof wp);
}

void CDlgTreeConInfo::RestoreWindow()
{
    CXRegKey options;
    if (!KeepPlacement(options)) return;
    WINDOWPLACEMENT wp = {};
    DWORD type = 0, size = sizeof wp;
    // The bytes are used only if their type and length are exactly those of the structure, so a
    // shortened or foreign value leaves the window where it is.
    if (options.GetKeyValue("DLG_TREE_CONINFO_PLACEMENT", &type, &wp, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != sizeof wp)
        return;
    // Only the normal rectangle is used, so a window closed while maximised comes back at its
    // normal size. The move also leads to OnSize, which lays out the controls.
    CRect r = wp.rcNormalPosition;
    MoveWindow(&r);
}

// ------------------------------------------------------------ edit button

void CDlgTreeConInfo::OnClickEditButton(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NM_EXGRIDVIEW*>(pNMHDR);
    *pResult = 0;
    if (!m_pFieldDef) return;
    int row = nm->row;
    CString view = m_grid.GetTextMatrix(row, 1);
    // The index refers to the category shown. It stays usable because that category is chosen
    // again below, after the search through the whole table.
    int index = m_pFieldDef->FindIndex(view);
    // The version field is looked for in the whole table, then in the
    // category shown.
    m_pFieldDef->ChgCatName(NULL);
    CString version;
    CString versionName = m_pFieldDef->FindIndex("工事実績システムバージョン番号") >= 0 ? "工事実績システムバージョン番号"
                          : m_pFieldDef->FindIndex("CORINSバージョン番号") >= 0 ? "CORINSバージョン番号"
                                                                              : "";
    if (!versionName.IsEmpty()) version = "6.0";
    HTREEITEM sel = m_tree.GetSelectedItem();
    CString selText = sel ? m_tree.GetItemText(sel) : CString(kRootText);
    m_pFieldDef->ChgCatName(selText == kRootText ? NULL : (LPCTSTR)selText);
    int versionIndex = versionName.IsEmpty() ? -1 : m_pFieldDef->FindIndex(versionName);
    // Called after a CORINS selection dialog is accepted, so that the version matches the codes
    // just taken. If the version field is outside the category shown, versionIndex is -1 and the
    // value goes into the map alone.
    auto updateVersion = [&] {
        if (versionIndex >= 0) SetFieldData(versionIndex, version);
        if (!version.IsEmpty()) m_mapValue.SetAt("CORINSバージョン番号", version);
    };
    // Related fields are read from neighbouring rows, which may lie outside the grid. This then
    // gives an empty text, and indexOf gives -1, which SetFieldData ignores.
    auto value = [&](int r) { return r >= 1 && r < m_grid.GetRows() ? m_grid.GetTextMatrix(r, 2) : CString(); };
    auto indexOf = [&](int r) {
        return r >= 1 && r < m_grid.GetRows() ? m_pFieldDef->FindIndex(m_grid.GetTextMatrix(r, 1)) : -1;
    };
    int family = Family();

    if (view == "工事分野" || view == "工事業種") {
        CDlgCorinsGyoBun dlg(this, &m_corinsMst, view == "工事分野" ? 0 : 1);
        dlg.m_strResult = value(row);
        if (dlg.DoModal() == IDOK) {
            SetFieldData(index, dlg.m_strResult);
            updateVersion();
        }
    }
    // Left counts bytes, so 4 covers two full-width characters and 8 covers four.
    if (view.Left(4) == "工種" || view.Left(8) == "工法型式") {
        // The two fields form a pair on adjacent rows and are chosen together. A click on 工法型式 in
        // row 9 steps back to 工種 in row 8.
        int kouRow = view.Left(4) == "工種" ? row : row - 1;
        CDlgCorinsJyuKou dlg(this, &m_corinsMst, 0);
        dlg.m_strLeft = value(kouRow);
        dlg.m_strRight = value(kouRow + 1);
        if (dlg.DoModal() == IDOK) {
            int kou = indexOf(kouRow);
            SetFieldData(kou, dlg.m_strLeft);
            if (kou >= 0) SetFieldData(kou + 1, dlg.m_strRight);
            updateVersion();
        }
    }
    if (view.Left(10) == "住所コード") {
        CDlgCorinsJyuKou dlg(this, &m_corinsMst, 1);
        dlg.m_strLeft = value(row);
        dlg.m_strRight = value(row + 1);
        if (dlg.DoModal() == IDOK) {
            SetFieldData(index, dlg.m_strLeft);
            if (index >= 0) SetFieldData(index + 1, dlg.m_strRight);
            updateVersion();
        }
    }
    static const char* const kOrderer[] = {"発注者-大分類", "発注者-中分類", "発注者-小分類", "発注者コード"};
    for (int k = 0; family != 7 && k < 4; ++k) {
        if (view != kOrderer[k]) continue;
        // The four orderer fields follow each other, and k is the place of the clicked one. For
        // 発注者-小分類 in row 12, k is 2 and the group begins at row 10.
        int first = row - k;
        CDlgCorinsHatyu dlg(this, &m_corinsMst);
        dlg.m_strDai = value(first);
        dlg.m_strCyu = value(first + 1);
        dlg.m_strSho = value(first + 2);
        dlg.m_strCode = value(first + 3);
        if (dlg.DoModal() == IDOK) {
            int f = indexOf(first);
            if (f >= 0) {
                SetFieldData(f, dlg.m_strDai);
                SetFieldData(f + 1, dlg.m_strCyu);
                SetFieldData(f + 2, dlg.m_strSho);
                SetFieldData(f + 3, dlg.m_strCode);
            }
            updateVersion();
        }
    }
    // Family 7 has a code and a single name instead of the four fields, so the three class names
    // from the dialog are joined into one.
    if (family == 7 && (view == "発注者コード" || view == "発注者名称")) {
        int codeRow = view == "発注者コード" ? row : row - 1;
        CDlgCorinsHatyu dlg(this, &m_corinsMst);
        dlg.m_strCode = value(codeRow);
        if (dlg.DoModal() == IDOK) {
            int f = indexOf(codeRow);
            if (f >= 0) {
                SetFieldData(f, dlg.m_strCode);
                CString names = dlg.m_strDai + dlg.m_strCyu + dlg.m_strSho;
                SetFieldData(f + 1, names);
            }
        }
    }
    if (view.Find("境界座標") >= 0 && sitefields::aryGSIsrvURL.GetSize() > 0) {
        *pResult = -1;
        // Only a web address goes to the desktop's opener: the address comes
        // from a definition file, and any other text could start a program.
        CString url = sitefields::aryGSIsrvURL[0];
        CString lower = url;
        lower.MakeLower();
        if (lower.Left(7) == "http://" || lower.Left(8) == "https://")
            shell::Open(m_hWnd, "open", url);
        else
            AfxMessageBox("地図サービスのアドレスが正しくないため開くことができません。\n" + url, MB_OK | MB_ICONEXCLAMATION);
        if (!CheckLatitudeAndLongitude(NULL, 0)) m_grid.SetTextMatrix(row, 2, "");
    }
    if (view.Find("施設コード") >= 0) {
        typedef int (*PFN_GetInstCode)(CWnd*, char*);
        HMODULE lib = ::LoadLibrary("EdelCore.dll");
        auto fn = lib ? (PFN_GetInstCode)::GetProcAddress(lib, "GetInstCode") : NULL;
        // Without the document core library the button does nothing.
        if (fn) {
            // The builder takes 20 bytes; a longer current code starts it empty.
            char code[20] = {0};
            CString current = value(row);
            if (current.GetLength() < (int)sizeof code) memcpy(code, (LPCTSTR)current, (size_t)current.GetLength());
            if (fn(this, code) == 1) {
                // The library may fill all 20 bytes and leave no terminating zero, so the length
                // is bounded by the buffer.
                CString answer(code, (int)strnlen(code, sizeof code));
                SetInsData(row, answer);
            }
        }
        // Freed after the last use of fn, which points into the library.
        if (lib) ::FreeLibrary(lib);
    }
    if (view.Find("対象水系路線名") >= 0) {
        CDlgCorinsJyuKou dlg(this, &m_corinsMst, 2);
        dlg.m_strRight = value(row);
        // The row is passed counting from 0 here, so grid row 1 becomes 0, whereas SetInsData
        // above takes the grid row itself.
        if (dlg.DoModal() == IDOK) SetRouData(row - 1, dlg.m_strRight);
    }
    if (view == "工期開始日" || view == "工期終了日") {
        CDateCtrlDialog dlg(this);
        dlg.SetDate(value(row));
        CRect cell;
        // The calendar opens at the cell's lower left corner, converted to screen coordinates.
        // When the grid gives no rectangle for the cell, no position is set.
        if (m_grid.GetCellRect(cell, row, 2)) {
            CPoint corner(cell.left, cell.bottom);
            m_grid.ClientToScreen(&corner);
            dlg.SetPos(corner.x, corner.y);
        }
        if (dlg.DoModal() == IDOK) {
            CString date = dlg.GetDate();
            SetFieldData(index, date);
        }
    }
}

// ------------------------------------------------------------ CORINS records

void CDlgTreeConInfo::OnButton1()
{
    CStringArray record;
    if (ChooseCorinsRecord(this, &m_corinsMst, record) != IDOK) return;
    // The cell editor is closed before the import, so that its text cannot be taken afterwards and
    // replace an imported value.
    m_grid.HideControl();
    GetCorinsData(record);
    UpdateData(FALSE);
}

// Spreads a CORINS record over the fields as pending values; nothing is written until OK. Records
// of 11 entries or fewer are refused, which also makes the direct use of entries 0 and 2 below
// valid.
void CDlgTreeConInfo::GetCorinsData(CStringArray& record)
{
    if (record.GetSize() <= 11 || !m_pFieldDef) return;
    // The field numbers below count through the whole table. With a category still chosen they
    // would hit other fields, so it is cleared here and chosen again at the end.
    m_pFieldDef->ChgCatName(NULL);
    // Each assignment: table field <- record entry; a field or an entry that
    // is missing is skipped.
    auto set = [&](int field, int entry) {
        if (entry < 0 || entry >= record.GetSize() || field < 0 || field >= m_pFieldDef->GetSize()) return;
        CString v = record[entry];
        SetFieldData(field, v);
    };
    auto setText = [&](int field, CString v) {
        if (field >= 0 && field < m_pFieldDef->GetSize()) SetFieldData(field, v);
    };
    auto range = [&](int field, int from, int to) {
        // Consecutive entries go to consecutive fields: range(2, 10, 21) puts entry 10 into field
        // 2 and entry 21 into field 13.
        for (int e = from; e <= to; ++e) set(field + e - from, e);
    };
    auto joined = [&](int a, int b, int c) {
        CString s;
        for (int e : {a, b, c})
            if (e < record.GetSize()) s += record[e];
        return s;
    };
    int family = Family();
    if (m_bDocMode == 1) {
        // The numbers are positions in each family's table, so a change in the order of a
        // definition table needs a matching change here.
        switch (family) {
        case 7:
            set(0, 1);
            range(2, 10, 21);
            set(15, 26);
            set(16, 27);
            set(18, 4);
            setText(19, joined(5, 6, 7));
            set(21, 9);
            break;
        case 8:
        case 9: {
            CString route = record[2];
            SetRouData(0, route);
            setText(3, FirstChars(record[0], 3));
            set(0, 1);
            range(4, 10, 25);
            set(26, 26);
            set(27, 27);
            set(35, 5);
            set(36, 6);
            set(37, 7);
            set(38, 4);
            set(39, 9);
            break;
        }
        case 10:
            setText(5, FirstChars(record[0], 3));
            set(3, 2);
            set(0, 1);
            range(6, 10, 25);
            set(28, 26);
            set(29, 27);
            set(44, 5);
            set(45, 6);
            set(46, 7);
            set(47, 4);
            set(48, 9);
            break;
        default:
            set(3, 2);
            set(0, 1);
            range(4, 10, 27);
            set(36, 5);
            set(37, 6);
            set(38, 7);
            if (family != 2) set(39, 4);
            set(40, 9);
            break;
        }
    } else {
        set(3, 2);
        set(0, 1);
        CString from = record.GetSize() > 23 ? record[23] : CString();
        CString to = record.GetSize() > 25 ? record[25] : CString();
        CString period;
        // The photo table has one field for the period, so start and end are joined. If either is
        // missing the text stays empty, and the field is set to that.
        if (!from.IsEmpty() && !to.IsEmpty()) period.Format("%s～%s", (LPCTSTR)from, (LPCTSTR)to);
        setText(4, period);
        set(5, 26);
        set(6, 27);
        set(7, 5);
        set(8, 6);
        set(9, 7);
        set(10, 4);
        set(11, 9);
    }
    HTREEITEM sel = m_tree.GetSelectedItem();
    CString text = sel ? m_tree.GetItemText(sel) : CString(kRootText);
    m_pFieldDef->ChgCatName(text == kRootText ? NULL : (LPCTSTR)text);
    // The record may have brought or emptied the construction name, so the state of OK is worked
    // out again.
    BtnEnabled();
}
