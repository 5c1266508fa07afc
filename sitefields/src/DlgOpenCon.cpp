// "工事一覧": the construction list with its business filter, its summary
// pane, its settings, the menu state and the way a choice is returned.
#include "DlgOpenCon.h"

#include <algorithm>

#include "ApiFuncs.h"
#include "DBSystem.h"
#include "ApiDataSource.h"
#include "Construction.h"
#include "SiteFields.h"
#include "SmallDlgs.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "SiteFieldsRes.h"
#include "XRegKey.h"
#include "dbms/odbc.h"

#include <mbstring.h>

#include <map>
#include <vector>

namespace {

const char kOptionsKey[] = "Software/Zelk Arden Inc./NxOstrel/MAIN/OPTIONS";
// The list dialog puts this property on its window so that another instance, even in another
// process, can find it; OnDestroy takes it off again.
const char kListProp[] = "DB_OpenConstruction";
const char kPhotoProp[] = "HolloDatabase";
// Sent to the window that carries kPhotoProp, so the number has to agree with the one its receiver
// handles.
const UINT kMsgCloseConstruction = 1234;

// The sorted column and its direction, shared by every list of the process.
int g_sortColumn = 0;
int g_sortDescending = 0;

// Another window of the desktop that carries the property.
struct PropSearch {
    const char* prop;
    HWND self;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match. The searching window is passed over, as
// it may carry the property itself.
BOOL CALLBACK FindProp(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<PropSearch*>(lParam);
    if (hWnd == s->self || !::GetProp(hWnd, s->prop)) return TRUE;
    s->found = hWnd;
    return FALSE;
}

HWND FindWindowWithProp(const char* prop, HWND self)
{
    PropSearch s = {prop, self, NULL};
    ::EnumWindows(FindProp, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// The texts of the sorted column by row data, taken before the rows move.
typedef std::map<LPARAM, CString> SortTexts;

// The arguments are row data and not row numbers, so the texts are looked up by that data. The
// comparison ignores case and knows double-byte characters; a descending sort just turns the sign.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM sort)
{
    auto* texts = reinterpret_cast<SortTexts*>(sort);
    int r = _mbsicmp((const unsigned char*)(LPCTSTR)(*texts)[a], (const unsigned char*)(LPCTSTR)(*texts)[b]);
    return g_sortDescending ? -r : r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgOpenCon, CSizingDlg)
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_INITMENU()
ON_WM_CONTEXTMENU()
ON_NOTIFY(NM_DBLCLK, IDC_SF_LIST_CON, OnDblclkList)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SF_LIST_CON, OnItemchangedList)
ON_NOTIFY(LVN_COLUMNCLICK, IDC_SF_LIST_CON, OnColumnclickList)
ON_CBN_SELCHANGE(IDC_SF_COMBO_ENT, OnSelchangeCombo)
ON_COMMAND(ID_SF_FILE_NEWCON, OnFileNewcon)
ON_COMMAND(ID_SF_FILE_INFO, OnFileInfomation)
ON_COMMAND(ID_SF_FILE_DELETE, OnFileDelete)
ON_COMMAND(ID_SF_FILE_DELPHOTO, OnFileDelphoto)
ON_COMMAND(ID_SF_FILE_DELLGC, OnFileDellgc)
ON_COMMAND(ID_SF_ENT_NEW, OnEntNew)
ON_COMMAND(ID_SF_ENT_EDIT, OnEntEdit)
ON_COMMAND(ID_SF_ENT_DELETE, OnEntDelete)
ON_COMMAND(ID_SF_ENT_CHG, OnEntChg)
ON_COMMAND(ID_SF_TOOL_BACKUP, OnToolBackup)
ON_COMMAND(ID_SF_TOOL_RESTORE, OnToolRestore)
ON_COMMAND(ID_SF_TOOL_MOVFLD, OnToolMovfld)
ON_COMMAND(ID_SF_XML_EXPPHOTO, OnXmlExpphoto)
ON_COMMAND(ID_SF_XML_EXPLIB, OnXmlExplib)
ON_COMMAND(ID_SF_XML_IMPPHOTO, OnXmlImpphoto)
ON_COMMAND(ID_SF_XML_IMPLIB, OnXmlImplib)
ON_COMMAND(ID_SF_FILE_OLD2NEW, OnFileOld2new)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_NEWCON, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_INFO, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_DELETE, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_DELPHOTO, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_DELLGC, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_ENT_NEW, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_ENT_EDIT, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_ENT_DELETE, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_ENT_CHG, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_TOOL_BACKUP, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_TOOL_RESTORE, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_TOOL_MOVFLD, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_XML_EXPPHOTO, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_XML_EXPLIB, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_XML_IMPPHOTO, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_XML_IMPLIB, OnUpdateNone)
ON_UPDATE_COMMAND_UI(ID_SF_FILE_OLD2NEW, OnUpdateNone)
END_MESSAGE_MAP()

CDlgOpenCon::CDlgOpenCon(CDBSystem* pDBSystem, int, CWnd* pParent)
    : CSizingDlg(IDD_SF_OPENCON, pParent), m_rcWindow(0, 0, 0, 0), m_rcInitial(0, 0, 0, 0), m_rcClient(0, 0, 0, 0),
      m_pDBSystem(pDBSystem), m_colWidth{-1, 220, 100, 100}, m_bDocTool(0), m_hAccel(NULL), m_bFilling(0),
      m_bSecond(0), m_nInfoEnt(0), m_nInfoCon(0), m_infoCache(10), m_nSelEnt(0), m_nSelCon(0), m_nOpenCon(0)
{
    // A length of 0 in the placement means that none was saved; OnInitDialog tests for that.
    memset(&m_placement, 0, sizeof m_placement);
    // The table size has to be set before the first entry goes in.
    m_infoCache.InitHashTable(17);
    sfdlg::MeasureScreen();
}

CDlgOpenCon::~CDlgOpenCon()
{
    // The cache holds pointers to strings it owns. RemoveAll would drop the entries without
    // freeing them, so they are deleted first.
    POSITION pos = m_infoCache.GetStartPosition();
    while (pos) {
        long key = 0;
        CString* text = NULL;
        m_infoCache.GetNextAssoc(pos, key, text);
        delete text;
    }
    m_infoCache.RemoveAll();
}

// Returns 1 for a choice and 0 otherwise. Both numbers are written back in either case, so the
// caller has to look at the result before using them.
int CDlgOpenCon::ShowSelCon(long& nEnt, long& nCon)
{
    m_nSelEnt = nEnt;
    m_nSelCon = m_nOpenCon = nCon;
    // Remembered so that OnCancel can load this field name file again.
    if (!sitefields::curXmlFile.IsEmpty()) m_strDefFile = sitefields::curXmlFile;
    int result;
    {
        sfdlg::OwnResources own;
        result = (int)DoModal();
    }
    nEnt = m_nSelEnt;
    nCon = m_nSelCon;
    return result == IDOK ? 1 : 0;
}

// The form for the document tool. It starts without a business, takes numbers below 1 as no
// construction, and sets m_bDocTool, which changes the cancel button, the copy options and the
// handling of a running photo program.
int CDlgOpenCon::ShowSelCon(long& nCon)
{
    m_bDocTool = 1;
    m_nSelEnt = 0;
    m_nSelCon = m_nOpenCon = nCon < 1 ? 0 : nCon;
    int result;
    {
        sfdlg::OwnResources own;
        result = (int)DoModal();
    }
    nCon = m_nSelCon;
    if (result == IDOK) IsValidDlvLockFile((int)m_nSelCon, NULL);
    return result == IDOK ? 1 : 0;
}

void CDlgOpenCon::DoDataExchange(CDataExchange* pDX)
{
    CSizingDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SF_INFO, m_infoPane);
    DDX_Control(pDX, IDC_SF_COMBO_ENT, m_cmbEnt);
    DDX_Control(pDX, IDC_SF_LIST_CON, m_listCon);
    DDX_Text(pDX, IDC_SF_INFO, m_strInfo);
    DDX_Text(pDX, IDC_SF_DBNAME, m_strDBName);
}

BOOL CDlgOpenCon::OnInitDialog()
{
    CSizingDlg::OnInitDialog();
    // One list dialog on the desktop at a time.
    if (FindWindowWithProp(kListProp, m_hWnd)) {
        AfxMessageBox("すでに工事一覧ダイアログが開かれています。\n開いている工事一覧ダイアログを閉じてから実行してください。",
                      MB_OK | MB_ICONEXCLAMATION);
        // Tells OnDestroy to leave the settings and the property alone: this instance has neither
        // loaded settings nor made columns, and saving would overwrite good values.
        m_bSecond = 1;
        EndDialog(IDCANCEL);
        return TRUE;
    }
    ::SetProp(m_hWnd, kListProp, (HANDLE)1);
    m_hAccel = ::LoadAccelerators(rc::ThisModule(), MAKEINTRESOURCE(IDR_SF_OPENCON_ACCEL));
    if (m_pDBSystem) m_pDBSystem->ReBuildEnt();

    m_images.Create(16, 16, ILC_COLOR8 | ILC_MASK, 2, 0);
    // The order gives the image numbers used in SetConstList: 0 for an ordinary construction, 1
    // for the one that is open. White is the transparent colour.
    for (UINT id : {IDB_SF_CONSTRUCTION, IDB_SF_OPENCON}) {
        CBitmap bmp;
        bmp.LoadBitmap(id);
        m_images.Add(&bmp, RGB(255, 255, 255));
    }
    m_listCon.SetImageList(&m_images, LVSIL_SMALL);
    m_listCon.SetExtendedStyle(m_listCon.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    SetDBName();
    SetWindowText("工事一覧");
    sfdlg::AttachHeader(m_header, this, "工事一覧",
                        "工事一覧を表示します。\n"
                        "工事の削除や提出データ作成、工事データバックアップ作成などの処理は工事一覧のメニューから選択して行うことができます。",
                        IDI_SF_CONLIST, 80);
    // Recorded before the saved placement is applied. OnSize moves the controls by the difference
    // to m_rcWindow and does nothing while it is empty; m_rcInitial stays as the smallest size.
    GetWindowRect(&m_rcWindow);
    m_rcInitial = m_rcWindow;
    GetClientRect(&m_rcClient);

    LoadSettings();
    if (m_placement.length == sizeof(WINDOWPLACEMENT)) {
        // A window closed while minimized would otherwise open again as an icon.
        if (m_placement.showCmd == SW_SHOWMINIMIZED || m_placement.showCmd == SW_MINIMIZE)
            m_placement.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(&m_placement);
    }

    CRect client;
    m_listCon.GetClientRect(&client);
    static const char* const kTitles[] = {"工事名称", "適用区分", "写真ユーザ", "図書ユーザ"};
    static const int kDefaults[] = {0, 220, 100, 100};
    // A standard column of the default width is widened to its texts once
    // the list is filled; a width the user set is kept.
    bool fitStandard = false;
    for (int c = 0; c < 4; ++c) {
        int width = m_colWidth[c];
        // A negative width means that none is saved, and one wider than the list probably comes
        // from another screen size; both give way to the default. With a client width of 900 and a
        // bar of 17, the first column gets 900 - 420 - 17 = 463.
        if (width < 0 || width > client.Width()) {
            width = kDefaults[c];
            // The first column takes what the others leave, less a vertical
            // bar's width: a long list must not need a sideways bar too.
            int rest = client.Width() - 420 - GetSystemMetrics(SM_CXVSCROLL);
            if (c == 0) width = rest > 0 ? rest : 120;
        }
        if (c == 1) fitStandard = width == kDefaults[1];
        m_listCon.InsertColumn(c, kTitles[c], LVCFMT_LEFT, width);
    }

    GetDlgItem(IDC_SF_DBCHANGE)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SF_DBGROUP)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_SF_DBNAME)->ShowWindow(SW_HIDE);
    if (m_bDocTool) SetDlgItemText(IDCANCEL, "終了");

    // When a single business is filtered, the one of the open construction wins over the saved
    // one, so the open construction is in the list. With 0, meaning all businesses, nothing has to
    // change.
    if (m_nSelEnt > 0 && m_nOpenCon > 0) m_nSelEnt = GetIdEnterFromIdConst(m_nOpenCon);
    m_bFilling = 1;
    ResetOpenCon();
    m_bFilling = 0;
    if (fitStandard) FitStandardColumn();
    // ChangeEnt may already have given the focus to the list, and TRUE would take it away.
    return FALSE;
}

// Widens the standard column at the cost of the name column, so the sum stays the same. With
// widths 463 and 220 and a need of 300, 80 pixels move and give 383 and 300.
void CDlgOpenCon::FitStandardColumn()
{
    const int kMinName = 200, kMargin = 14;
    int need = m_listCon.GetStringWidth("適用区分") + kMargin;
    for (int i = 0; i < m_listCon.GetItemCount(); ++i)
        need = std::max(need, m_listCon.GetStringWidth(m_listCon.GetItemText(i, 1)) + kMargin);
    int have = m_listCon.GetColumnWidth(1), name = m_listCon.GetColumnWidth(0);
    // The name column keeps at least 200 pixels: from 250, no more than 50 can be given. A result
    // of 0 or less means the texts fit already or nothing can be spared, so no column shrinks to
    // its texts.
    int more = std::min(need - have, name - kMinName);
    if (more <= 0) return;
    m_listCon.SetColumnWidth(0, name - more);
    m_listCon.SetColumnWidth(1, have + more);
}

BOOL CDlgOpenCon::PreTranslateMessage(MSG* pMsg)
{
    // Accelerators come first, before the dialog's own key handling can use up the key; the modal
    // loop does not translate them by itself.
    if (m_hAccel && ::TranslateAccelerator(m_hWnd, m_hAccel, pMsg)) return TRUE;
    return CSizingDlg::PreTranslateMessage(pMsg);
}

void CDlgOpenCon::SetDBName()
{
    char dsn[256] = {0};
    GetCurDSN(dsn, sizeof dsn);
    m_strDBName = dsn;
    // Underscores are dropped for display only; an empty name stands for the local database.
    m_strDBName.Remove('_');
    if (m_strDBName.IsEmpty()) m_strDBName = "(ローカル)";
    SetDlgItemText(IDC_SF_DBNAME, m_strDBName);
}

long CDlgOpenCon::GetIdEnterFromIdConst(long nCon)
{
    CDatabase* db = CDBSystem::GetDatabase();
    // Without an open database the present business is kept. A construction that isn't found, or a
    // database error, gives 0, which the filter reads as all businesses.
    if (!db || !db->IsOpen()) return m_nSelEnt;
    try {
        dbms::Stmt st(db->m_hdbc);
        st.Query("SELECT ENT_RECNO FROM CONSTRUCTION WHERE CON_RECNO = ?", {nCon});
        if (st.Fetch()) return (long)st.Int(1, 0);
    } catch (const dbms::Error&) {
    }
    return 0;
}

// ------------------------------------------------------------ settings

void CDlgOpenCon::LoadSettings()
{
    CXRegKey key;
    // When the key can't be opened, the constructor's defaults stay in force.
    if (key.CreatePath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return;
    DWORD type = 0, size = sizeof m_placement;
    // The block is accepted only with the right type and exact size; otherwise it is cleared, and
    // its length of 0 makes OnInitDialog ignore it.
    if (key.GetKeyValue("OPENCON_PLACE", &type, &m_placement, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size != sizeof m_placement)
        memset(&m_placement, 0, sizeof m_placement);
    for (int c = 0; c < 4; ++c) {
        CString name;
        name.Format("OPENLISTWIDTH%02d", c);
        DWORD v = 0;
        // A missing value leaves the default in place. The names run from OPENLISTWIDTH00 to
        // OPENLISTWIDTH03 and must match those in SaveSettings.
        if (key.GetKeyValue(name, v) == ERROR_SUCCESS) m_colWidth[c] = (int)v;
    }
    DWORD ent = 0;
    // A saved business replaces the one handed to ShowSelCon; OnInitDialog may then correct it to
    // that of the open construction.
    if (key.GetKeyValue("DB_LOADENTER", ent) == ERROR_SUCCESS) m_nSelEnt = (long)ent;
    if (m_bDocTool) {
        DWORD mode = 0, quality = 0, progressive = 0, exif = 0;
        key.GetKeyValue("FILE_COPY_MODE", mode);
        key.GetKeyValue("FILE_COPY_QUALITY", quality);
        key.GetKeyValue("FILE_PROGRESSIVE_JPEG", progressive);
        key.GetKeyValue("FILE_EXIF_DATE", exif);
        if (m_pDBSystem) m_pDBSystem->SetCopyOption((int)mode, (int)quality, (int)progressive, (int)exif);
    }
}

void CDlgOpenCon::SaveSettings()
{
    CXRegKey key;
    if (key.CreatePath(HKEY_CURRENT_USER, kOptionsKey) != ERROR_SUCCESS) return;
    key.SetKeyValue("OPENCON_PLACE", REG_BINARY, &m_placement, sizeof m_placement);
    for (int c = 0; c < 4; ++c) {
        CString name;
        name.Format("OPENLISTWIDTH%02d", c);
        key.SetKeyValue(name, (DWORD)m_colWidth[c]);
    }
    key.SetKeyValue("DB_LOADENTER", (DWORD)m_nSelEnt);
}

void CDlgOpenCon::OnDestroy()
{
    if (!m_bSecond) {
        m_placement.length = sizeof m_placement;
        GetWindowPlacement(&m_placement);
        // The list still exists at this point, as a parent gets WM_DESTROY before its children do.
        for (int c = 0; c < 4; ++c) m_colWidth[c] = m_listCon.GetColumnWidth(c);
        SaveSettings();
        ::RemoveProp(m_hWnd, kListProp);
    }
    m_infoStmt.reset();
    CSizingDlg::OnDestroy();
}

// ------------------------------------------------------------ filling

void CDlgOpenCon::ResetOpenCon()
{
    m_infoStmt.reset();   // a tool may have opened the database anew
    m_cmbEnt.ResetContent();
    int row = m_cmbEnt.AddString("（すべての事業）");
    // The row for all businesses carries -1; ChangeEnt takes values of 0 or below as no filter.
    m_cmbEnt.SetItemData(row, (DWORD_PTR)-1);
    // Stays on the first row when the wanted business is no longer in the list.
    int select = 0;
    for (int i = 0; m_pDBSystem && i < m_pDBSystem->GetItemCount(); ++i) {
        row = m_cmbEnt.AddString(m_pDBSystem->m_aryEnt[i].strName);
        m_cmbEnt.SetItemData(row, (DWORD_PTR)m_pDBSystem->ItemID(i));
        if (m_nSelEnt > 0 && m_pDBSystem->ItemID(i) == m_nSelEnt) select = row;
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so ChangeEnt has to be called
    // directly, and only after this line, since it reads the selection.
    m_cmbEnt.SetCurSel(select);
    ChangeEnt();
    BtnEnable();
}

// Refills the list for the business chosen in the combo box, or for all of them, and selects the
// row of m_nSelCon again if it is there.
void CDlgOpenCon::ChangeEnt()
{
    int sel = m_cmbEnt.GetCurSel();
    if (sel < 0 || !m_pDBSystem) return;
    m_listCon.DeleteAllItems();
    m_strInfo.Empty();
    m_infoPane.SetWindowText("");
    m_pDBSystem->ReBuildEnt();
    ReadSessions();
    long data = (long)(LONG_PTR)m_cmbEnt.GetItemData(sel);
    int found = -1;
    if (data <= 0) {
        m_nSelEnt = 0;
        for (int i = 0; i < m_pDBSystem->GetItemCount(); ++i) {
            int row = SetConstList(m_pDBSystem->Item(i));
            if (row >= 0) found = row;
        }
    } else {
        m_nSelEnt = data;
        CEnterprise* ent = m_pDBSystem->FindByID((int)data);
        if (!ent) {
            AfxMessageBox("指定の事業は既に削除されています。工事一覧の内容を更新します。", MB_OK);
            // ResetOpenCon calls this method again. The business is gone from the rebuilt list, so
            // the second pass lands on the first row and the calls end there.
            ResetOpenCon();
            return;
        }
        found = SetConstList(ent);
    }
    if (found >= 0) {
        // Cleared before the selection is set, because SetItemState sends LVN_ITEMCHANGED at once
        // and OnItemchangedList then fills the summary.
        m_bFilling = 0;
        m_listCon.SetItemState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_listCon.SetFocus();
        m_listCon.EnsureVisible(found, FALSE);
    }
}

// Appends the constructions of one business and returns the row of m_nSelCon, or -1 if it isn't
// among them or the read fails. It does not empty the list, so ChangeEnt can call it once per
// business.
int CDlgOpenCon::SetConstList(CEnterprise* pEnt)
{
    CDatabase* db = pEnt ? pEnt->GetDatabase() : NULL;
    if (!db || !db->IsOpen()) return -1;
    // One read for the business's rows; a construction object is made only
    // for a row whose standard has to be worked out from older columns.
    struct Row {
        long number;
        CString name, standard;
    };
    std::vector<Row> rows;
    try {
        // The rows are copied out and the statement closed before the loop below, which may create
        // construction objects on the same database.
        dbms::Stmt st(db->m_hdbc);
        st.Query((LPCTSTR)db->TranslateSQL("SELECT CON_RECNO, [工事名称], CON_TEKIYO FROM CONSTRUCTION"
                                           " WHERE ENT_RECNO = ? ORDER BY CON_RECNO"),
                 {pEnt->ID()});
        while (st.Fetch()) rows.push_back({(long)st.Int(1, 0), st.Text(2).c_str(), st.Text(3).c_str()});
    } catch (const dbms::Error&) {
        return -1;
    }
    int found = -1;
    for (const Row& r : rows) {
        CString owner = r.standard;
        // These two values don't name a definite standard, so the construction works it out. Other
        // texts are replaced by their display text if FindStandard knows them and shown as stored
        // if not.
        if (owner.IsEmpty() || owner == "地方自治体") {
            CConstruction con(r.number, pEnt, NULL, db);
            owner = con.GetEnterName();
        } else if (int i = sfdlg::FindStandard(owner); i >= 0) {
            owner = sfdlg::StandardText(i);
        }
        // The test for a positive number matters because an m_nOpenCon of 0 means that none is
        // open.
        int image = r.number > 0 && r.number == m_nOpenCon ? 1 : 0;
        int row = m_listCon.InsertItem(m_listCon.GetItemCount(), r.name, image);
        m_listCon.SetItemText(row, 1, owner);
        CString user;
        if (GetConAccessUser(r.number, user)) m_listCon.SetItemText(row, 2, user);
        // Emptied so that the user of the first query can't show up in the second user column.
        user.Empty();
        if (GetDlvAccessUser(r.number, user)) m_listCon.SetItemText(row, 3, user);
        // Business and construction number travel together, because the list may mix businesses
        // and sorting changes the row numbers.
        m_listCon.SetItemData(row, RowData(pEnt->ID(), r.number));
        if (m_nSelCon > 0 && r.number == m_nSelCon) found = row;
    }
    return found;
}

int CDlgOpenCon::SelectedRow() const
{
    return const_cast<CConListCtrl&>(m_listCon).GetNextItem(-1, LVNI_SELECTED);
}

void CDlgOpenCon::BtnEnable()
{
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(SelectedRow() >= 0);
}

void CDlgOpenCon::OnSelchangeCombo()
{
    // A new filter starts without a wanted construction, so ChangeEnt selects no row.
    m_nSelCon = 0;
    ChangeEnt();
    BtnEnable();
}

void CDlgOpenCon::OnItemchangedList(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // Reacts only when the selected bit changes, not to focus or image changes. Moving from one
    // row to another can pass through a moment without selection; the number is then 0 and OK is
    // grey until the new row reports.
    if (!(nm->uChanged & LVIF_STATE) || ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) == 0) return;
    int row = SelectedRow();
    DWORD_PTR data = row >= 0 ? m_listCon.GetItemData(row) : 0;
    m_nSelCon = row >= 0 ? RowCon(data) : 0;
    SetConInfo(RowEnt(data), m_nSelCon);
    BtnEnable();
}

void CDlgOpenCon::OnColumnclickList(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    // A second click on the same column turns the direction; another column starts ascending.
    if (nm->iSubItem == g_sortColumn) {
        g_sortDescending = !g_sortDescending;
    } else {
        g_sortColumn = nm->iSubItem;
        g_sortDescending = 0;
    }
    SortTexts texts;
    for (int i = 0; i < m_listCon.GetItemCount(); ++i)
        texts[(LPARAM)m_listCon.GetItemData(i)] = m_listCon.GetItemText(i, g_sortColumn);
    // SortItems returns only when the sort is done, so the local map outlives the comparisons. The
    // rows' data must be unique, as it is the key to the texts.
    m_listCon.SortItems(CompareRows, reinterpret_cast<DWORD_PTR>(&texts));
}

// ------------------------------------------------------------ choosing

int CDlgOpenCon::Choose(int row, int fromOK)
{
    DWORD_PTR data = row >= 0 ? m_listCon.GetItemData(row) : 0;
    // A double click takes its row. OK without a row keeps the number already held.
    if (row >= 0 || !fromOK) m_nSelCon = RowCon(data);
    // When all businesses are shown there is no filter to go by, so the business comes from the
    // row.
    long ent = m_nSelEnt ? m_nSelEnt : RowEnt(data);
    if (!m_pDBSystem) return 0;
    // The choice is looked up in freshly read data, as the business or construction may have been
    // deleted since the list was filled; in that case the list is renewed and the dialog stays
    // open.
    m_pDBSystem->ReBuildEnt();
    CEnterprise* pEnt = m_pDBSystem->FindByID((int)ent);
    if (!pEnt) {
        AfxMessageBox("指定の事業は既に削除されています。工事一覧の内容を更新します。", MB_OK);
        ResetOpenCon();
        return 0;
    }
    pEnt->Init(0);
    pEnt->ReBuildCon(NULL);
    CConstruction* con = pEnt->FindByID((int)m_nSelCon);
    pEnt->Exit();
    // After Exit the pointer serves only to tell whether the construction was found.
    if (!con) {
        AfxMessageBox("指定の工事は既に削除されています。工事一覧の内容を更新します。", MB_OK);
        ResetOpenCon();
        return 0;
    }
    char user[256] = {0};
    IsValidDlvLockFile((int)m_nSelCon, user, sizeof user);
    // ShowSelCon hands m_nSelEnt back, so the 0 for all businesses is replaced by the one that was
    // chosen.
    if (m_nSelEnt == 0) m_nSelEnt = ent;
    EndDialog(IDOK);
    return 1;
}

void CDlgOpenCon::OnDblclkList(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    *pResult = 0;
    // A double click on the empty part of the list comes with -1.
    if (nm->iItem >= 0) Choose(nm->iItem, 0);
}

void CDlgOpenCon::OnOK() { Choose(SelectedRow(), 1); }

void CDlgOpenCon::OnCancel()
{
    if (!m_strDefFile.IsEmpty()) CSiteFieldsNameDef::InitFieldName(m_strDefFile);
    EndDialog(IDCANCEL);
}

bool CDlgOpenCon::PhotoProgramRuns() { return FindWindowWithProp(kPhotoProp, m_hWnd) != NULL; }

// Returns 1 when the caller may go on and 0 when it must stop. The document tool refuses outright
// while the photo program runs; otherwise the user is asked before the open construction is
// closed.
int CDlgOpenCon::IfOpenConstAskClose(int askAlways)
{
    HWND photo = FindWindowWithProp(kPhotoProp, m_hWnd);
    if (m_bDocTool) {
        if (!photo) return 1;
        AfxMessageBox("写真管理データベース起動中は処理できません。一旦写真管理データベースを終了させてから実行してください。",
                      MB_OK);
        return 0;
    }
    // With askAlways an open construction is enough for the question; without it, the question
    // comes only when the selected construction is the open one.
    if (askAlways && m_nOpenCon > 0) {
        if (AfxMessageBox("現在開いている工事を一旦閉じてから処理します。よろしいですか？", MB_YESNO) != IDYES) return 0;
        if (photo) {
            ::SendMessage(photo, kMsgCloseConstruction, 0, 0);
            // SendMessage returns after the other window has handled the message, so the open mark
            // can be dropped here and the images set back to 0.
            m_nOpenCon = 0;
            for (int i = 0; i < m_listCon.GetItemCount(); ++i)
                m_listCon.SetItem(i, 0, LVIF_IMAGE, NULL, 0, 0, 0, 0);
        }
        return 1;
    }
    if (m_nSelCon > 0 && m_nSelCon == m_nOpenCon) {
        if (AfxMessageBox("指定の工事は現在開いているため一旦閉じてから処理します。よろしいですか？", MB_YESNO) != IDYES)
            return 0;
        if (photo) {
            ::SendMessage(photo, kMsgCloseConstruction, 0, 0);
            m_nOpenCon = 0;
            int row = SelectedRow();
            if (row >= 0) m_listCon.SetItem(row, 0, LVIF_IMAGE, NULL, 0, 0, 0, 0);
        }
    }
    return 1;
}

// ------------------------------------------------------------ layout and menu

void CDlgOpenCon::OnSizing(UINT nSide, LPRECT lpRect)
{
    CSizingDlg::OnSizing(nSide, lpRect);
    // The starting size is the smallest one allowed; before OnInitDialog has recorded it, no limit
    // applies.
    if (!m_rcInitial.IsRectEmpty()) MinimumSizing(nSide, lpRect, m_rcInitial.Width(), m_rcInitial.Height());
}

void CDlgOpenCon::OnSize(UINT nType, int cx, int cy)
{
    CSizingDlg::OnSize(nType, cx, cy);
    // When minimized, m_rcWindow keeps the last real size, so restoring the window moves the
    // controls by the true difference.
    if (m_rcWindow.IsRectEmpty() || nType == SIZE_MINIMIZED) return;
    sfdlg::LayoutHeader(m_header, this);
    CRect now;
    GetWindowRect(&now);
    // The controls move by the change since the last call: from 800 to 900 pixels wide, dx is 100.
    // The first column takes that change and the others keep their width.
    int dx = now.Width() - m_rcWindow.Width(), dy = now.Height() - m_rcWindow.Height();
    ShiftDlgItem(this, IDC_SF_LIST_CON, dx, dy, 0);
    ShiftDlgItem(this, IDC_SF_INFO, dx, dy, 2);
    ShiftDlgItem(this, IDC_SF_ENTGROUP, dx, 0, 0);
    ShiftDlgItem(this, IDC_SF_COMBO_ENT, dx, 0, 0);
    for (UINT id : {IDC_SF_DBGROUP, IDC_SF_DBNAME, IDC_SF_DBCHANGE}) ShiftDlgItem(this, id, dx, 0, 1);
    ShiftDlgItem(this, IDOK, dx, dy, 1);
    ShiftDlgItem(this, IDCANCEL, dx, dy, 1);
    if (m_listCon.GetSafeHwnd() && dx != 0) m_listCon.SetColumnWidth(0, m_listCon.GetColumnWidth(0) + dx);
    // Has to come after the moves, as the next call measures from here.
    m_rcWindow = now;
    GetClientRect(&m_rcClient);
}

// Leaves the item as it is; the greying is worked out in OnInitMenu.
void CDlgOpenCon::OnUpdateNone(CCmdUI*) {}

// Opens the business and the construction just long enough to read the kind, and closes them in
// reverse order. Returns -1 without a database system or if either is not found.
int CDlgOpenCon::GetCategory(long nEnt, long nCon)
{
    if (!m_pDBSystem) return -1;
    CEnterprise* ent = m_pDBSystem->FindByID((int)nEnt);
    if (!ent) return -1;
    ent->Init(0);
    CConstruction* con = ent->FindByID((int)nCon);
    int category = -1;
    if (con) {
        con->Init(0, 1);
        category = con->GetEnterKbn();
        con->Exit();
    }
    ent->Exit();
    return category;
}

void CDlgOpenCon::OnContextMenu(CWnd* pWnd, CPoint point)
{
    HMENU bar = ::GetMenu(m_hWnd);
    // The menu is for the list; a click elsewhere goes to the base class.
    if (!bar || !pWnd || pWnd->m_hWnd != m_listCon.m_hWnd) {
        CSizingDlg::OnContextMenu(pWnd, point);
        return;
    }
    // From the keyboard: at the list's corner.
    if (point.x == -1 && point.y == -1) {
        CRect rc;
        m_listCon.GetWindowRect(&rc);
        point = rc.TopLeft();
    }
    ::TrackPopupMenu(bar, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, m_hWnd, NULL);
}

void CDlgOpenCon::OnInitMenu(CMenu* pMenu)
{
    CSizingDlg::OnInitMenu(pMenu);
    if (!pMenu) return;
    // The arguments 0, 1 and 2 ask for the locks on inserting, updating and deleting, in that
    // order. They are read anew whenever a menu opens, so a changed lock shows the next time.
    bool noInsert = CDBSystem::IsLock(0), noUpdate = CDBSystem::IsLock(1), noDelete = CDBSystem::IsLock(2);
    bool readOnly = m_pDBSystem && m_pDBSystem->IsDBLock();
    bool none = m_nSelCon <= 0;
    auto set = [&](UINT id, bool grey) { pMenu->EnableMenuItem(id, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED)); };
    set(ID_SF_FILE_INFO, none);
    for (UINT id : {ID_SF_FILE_NEWCON, ID_SF_ENT_NEW, ID_SF_XML_IMPPHOTO, ID_SF_XML_IMPLIB, ID_SF_TOOL_RESTORE})
        set(id, noInsert || readOnly);
    for (UINT id : {ID_SF_FILE_DELETE, ID_SF_FILE_DELPHOTO, ID_SF_FILE_DELLGC}) set(id, noDelete || readOnly || none);
    // Exports and backup need a selected construction but don't depend on the three locks.
    for (UINT id : {ID_SF_XML_EXPPHOTO, ID_SF_XML_EXPLIB, ID_SF_TOOL_BACKUP}) set(id, readOnly || none);
    set(ID_SF_TOOL_MOVFLD, readOnly || !IsDBLocal());
    set(ID_SF_ENT_EDIT, noUpdate || readOnly);
    set(ID_SF_ENT_DELETE, noDelete || readOnly);
    set(ID_SF_ENT_CHG, noUpdate || none);
    bool convertible = false;
    // The kind is looked up only when nothing else forbids the conversion, since GetCategory has
    // to open objects for it.
    if (!noUpdate && !readOnly && !none) {
        int row = SelectedRow();
        long ent = m_nSelEnt ? m_nSelEnt : (row >= 0 ? RowEnt(m_listCon.GetItemData(row)) : 0);
        int category = GetCategory(ent, m_nSelCon);
        // Kinds 0 to 3, 5 and 6 can be converted; 4, those from 7 up and the -1 for not found
        // leave the item grey.
        convertible = category == 0 || category == 1 || category == 2 || category == 3 || category == 5 || category == 6;
    }
    set(ID_SF_FILE_OLD2NEW, !convertible);
}
