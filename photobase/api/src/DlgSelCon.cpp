// The business and construction selection dialog and its rename dialog.
#include "DlgSelCon.h"

#include "ApiInternal.h"
#include "Construction.h"
#include "DBSystem.h"
#include "DialogHeader.h"
#include "Enterprise.h"
#include "PhotobaseApp.h"
#include "Recset.h"
#include "SmallDlgs.h"
#include "StrExt.h"
#include "XRegKey.h"

namespace {

const char kPlacement[] = "SELCON_PLACE";
const int kHeaderIcon = 1038;
const int kOtherUser = 100;   // a client row that does not exist

// Item -1, the list's answer for no selection, gives an empty text.
CString ItemTextOf(CListCtrl& list, int item) { return item >= 0 ? list.GetItemText(item, 0) : CString(); }

void SelectItem(CListCtrl& list, int item)
{
    // The state change makes the list send LVN_ITEMCHANGED, so calling this also runs the dialog's
    // selection handlers.
    list.SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.EnsureVisible(item, FALSE);
}

void Show(CWnd* dlg, int id, bool show)
{
    if (CWnd* w = dlg->GetDlgItem(id)) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The result is in the dialog's client coordinates, which is what PlaceItem's MoveWindow expects
// for a child. A missing control gives an empty rectangle.
CRect ItemRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

void PlaceItem(CWnd* dlg, int id, const CRect& r)
{
    if (CWnd* w = dlg->GetDlgItem(id)) w->MoveWindow(&r);
}

}  // namespace

// ------------------------------------------------------------- the selection

BEGIN_MESSAGE_MAP(CDlgSelCon, CSizingDlg)
ON_WM_SIZE()
ON_WM_SIZING()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_SELCON_RENAME, OnEdit)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SELCON_ENTLIST, OnItemchangedLstEnt)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SELCON_CONLIST, OnItemchangedLstCon)
ON_NOTIFY(NM_DBLCLK, IDC_SELCON_CONLIST, OnDblclkLstCon)
END_MESSAGE_MAP()

CDlgSelCon::CDlgSelCon(CDBSystem* sys, CWnd* pParent, int noDbSwitch)
    : CSizingDlg(IDD_SELCON, pParent), m_pDBSystem(sys), m_bNoDBSwitch(noDbSwitch), m_pHeader(NULL), m_nEntNo(0),
      m_nConNo(0), m_nMode(0)
{
    memset(&m_rcWindow, 0, sizeof m_rcWindow);
    memset(&m_rcMin, 0, sizeof m_rcMin);
    memset(&m_rcClient, 0, sizeof m_rcClient);
    memset(&m_wp, 0, sizeof m_wp);
}

CDlgSelCon::~CDlgSelCon() { delete m_pHeader; }

// The mode must be set before DoModal, since OnInitDialog reads it. Mode 0 picks a construction, 1
// picks one with preselection, 2 picks a business and 3 picks what to delete.
int CDlgSelCon::Run(int mode)
{
    m_nMode = mode;
    COwnResources own;
    return DoModal() == IDOK ? 1 : 0;
}

int CDlgSelCon::ShowSelEnt(long& business)
{
    // Clearing both numbers prevents a choice from an earlier run from being preselected.
    m_nEntNo = m_nConNo = 0;
    int r = Run(2);
    // Written on a cancel as well, so the return value has to be checked before the number is
    // used.
    business = m_nEntNo;
    return r;
}

int CDlgSelCon::ShowSelCon(long& construction)
{
    m_nEntNo = m_nConNo = 0;
    int r = Run(0);
    construction = m_nConNo;
    return r;
}

int CDlgSelCon::ShowSelCon(long& business, long& construction)
{
    // Here the arguments are input too: they name the business and construction to preselect.
    m_nEntNo = business;
    m_nConNo = construction;
    int r = Run(1);
    business = m_nEntNo;
    construction = m_nConNo;
    return r;
}

int CDlgSelCon::ShowSelConDel(long& business, long& construction)
{
    m_nEntNo = m_nConNo = 0;
    int r = Run(3);
    business = m_nEntNo;
    // A value of -1 means that the business itself was chosen, because its construction list was
    // empty; BtnEnable sets it.
    construction = m_nConNo;
    return r;
}

void CDlgSelCon::DoDataExchange(CDataExchange* pDX)
{
    CSizingDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SELCON_ENTLIST, m_lstEnt);
    DDX_Control(pDX, IDC_SELCON_CONLIST, m_lstCon);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDCANCEL, m_btnCancel);
    DDX_Text(pDX, IDC_SELCON_DBNAME, m_strDBName);
}

int CDlgSelCon::SelectedEnt() const { return m_lstEnt.GetNextItem(-1, LVNI_SELECTED); }
int CDlgSelCon::SelectedCon() const { return m_lstCon.GetNextItem(-1, LVNI_SELECTED); }

BOOL CDlgSelCon::OnInitDialog()
{
    CSizingDlg::OnInitDialog();
    for (CListCtrl* list : {&m_lstEnt, &m_lstCon}) {
        CRect r;
        list->GetClientRect(&r);
        list->InsertColumn(0, "", LVCFMT_LEFT, r.Width());
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    }

    // Kept aside because the selection handler overwrites m_nEntNo while the list is being worked
    // on.
    const long preEnt = m_nEntNo;
    m_lstEnt.DeleteAllItems();
    if (m_pDBSystem) {
        m_pDBSystem->ReBuildEnt();
        for (int i = 0; i < m_pDBSystem->GetItemCount(); ++i) {
            int item = m_lstEnt.InsertItem(i, m_pDBSystem->m_aryEnt[i].strName);
            // The row carries the business's ID, so later steps need not rely on the row's
            // position.
            m_lstEnt.SetItemData(item, (DWORD_PTR)m_pDBSystem->ItemID(i));
        }
    }
    // Selecting the row runs OnItemchangedLstEnt, which fills the construction list and selects
    // m_nConNo in it.
    for (int i = 0; preEnt > 0 && i < m_lstEnt.GetItemCount(); ++i)
        if ((long)m_lstEnt.GetItemData(i) == preEnt) SelectItem(m_lstEnt, i);

    CString title = "工事の選択", desc = "選択された工事を開きます。";
    if (m_nMode == 2) {
        title = "事業の選択";
        desc = "読み込み先の事業を選択します。";
        m_lstCon.EnableWindow(FALSE);
    } else if (m_nMode == 3) {
        title = "事業・工事の削除";
        desc = "選択された事業または工事を削除します。";
        m_btnOK.SetWindowText("削除");
        m_btnOK.SetButtonStyle(BS_PUSHBUTTON);
        // Cancel becomes the default button, so that Enter does not delete by accident.
        m_btnCancel.SetButtonStyle(BS_DEFPUSHBUTTON);
        SetDefID(IDCANCEL);
    }
    SetWindowText(title);
    BtnEnable();

    const bool dbBox = m_nMode == 1 && m_bNoDBSwitch == 0;
    for (int id : {IDC_SELCON_DBGROUP, IDC_SELCON_DBNAME, IDC_SELCON_DBSWITCH}) Show(this, id, dbBox);

    delete m_pHeader;
    m_pHeader = new CDialogHeader;
    m_pHeader->SetTitleText(title);
    m_pHeader->SetDescText(desc);
    m_pHeader->SetIconHandle(::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(kHeaderIcon)));
    m_pHeader->SetHeaderHeight(80);
    m_pHeader->Init(this);
    m_pHeader->MoveCtrls(this);
    // Measured after the header has moved the controls. This size is both the smallest one allowed
    // and the base from which ResizeWindow counts.
    GetWindowRect(&m_rcWindow);
    m_rcMin = m_rcWindow;
    GetClientRect(&m_rcClient);

    if (m_nMode == 0 || m_nMode == 2 || m_nMode == 3) Show(this, IDC_SELCON_RENAME, false);

    // The saved placement is applied last, so that the resulting size change is measured against
    // the base recorded above.
    RegistData(HKEY_CURRENT_USER, api::kOptionsPath, 1);
    // RegistData clears m_wp before loading, so a matching length shows that a stored placement
    // was read.
    if (m_wp.length == sizeof(WINDOWPLACEMENT)) {
        // A window saved while minimized would otherwise open minimized.
        if (m_wp.showCmd == SW_SHOWMINIMIZED) m_wp.showCmd = SW_SHOWNORMAL;
        SetWindowPlacement(&m_wp);
    }
    return TRUE;
}

void CDlgSelCon::OnItemchangedLstEnt(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    m_lstCon.DeleteAllItems();
    SetDlgItemText(IDC_SELCON_OWNER, "");
    // The list sends this notification for deselected rows too, so the handler asks for the
    // present selection instead of relying on the message. With none, the construction list stays
    // empty.
    int item = SelectedEnt();
    if (item >= 0) {
        m_nEntNo = (long)m_lstEnt.GetItemData(item);
        CEnterprise* ent = m_nEntNo > 0 && m_pDBSystem ? m_pDBSystem->FindByID((int)m_nEntNo) : NULL;
        if (ent) {
            ent->Init(0);
            ent->ReBuildCon(NULL);
            for (int i = 0; i < ent->Count(); ++i) {
                int row = m_lstCon.InsertItem(i, ent->ItemName(i));
                m_lstCon.SetItemData(row, (DWORD_PTR)ent->ItemID(i));
            }
            ent->Exit();
            // Comes after ent->Exit because each selection runs OnItemchangedLstCon, which opens
            // and closes the same business itself.
            for (int i = 0; m_nConNo > 0 && i < m_lstCon.GetItemCount(); ++i)
                if ((long)m_lstCon.GetItemData(i) == m_nConNo) SelectItem(m_lstCon, i);
        }
    }
    BtnEnable();
}

void CDlgSelCon::OnItemchangedLstCon(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    int item = SelectedCon();
    if (item >= 0) {
        m_nConNo = (long)m_lstCon.GetItemData(item);
        CEnterprise* ent = m_pDBSystem ? m_pDBSystem->FindByID((int)m_nEntNo) : NULL;
        if (ent) {
            ent->Init(0);
            // The construction is looked up and read between the Init and Exit of its business,
            // and its own Init and Exit are nested inside.
            if (CConstruction* con = ent->FindByID((int)m_nConNo)) {
                con->Init(1, 1);
                SetDlgItemText(IDC_SELCON_OWNER, con->GetEnterName());
                con->Exit();
            }
            ent->Exit();
        }
    }
    BtnEnable();
}

void CDlgSelCon::OnDblclkLstCon(NMHDR*, LRESULT* pResult)
{
    if (pResult) *pResult = 0;
    int item = SelectedCon();
    // A double click beside the rows clears the construction number and leaves the dialog open.
    m_nConNo = item >= 0 ? (long)m_lstCon.GetItemData(item) : 0;
    if (item >= 0) EndDialog(IDOK);
}

void CDlgSelCon::BtnEnable()
{
    // The button is not attached to a window until the first data exchange.
    if (!m_btnOK.GetSafeHwnd()) return;
    const bool ent = SelectedEnt() >= 0, con = SelectedCon() >= 0;
    BOOL ok = FALSE;
    if (m_nMode == 2) {
        ok = ent;
    } else if (m_nMode == 3) {
        // A business that still has constructions cannot be chosen for deletion itself; one of its
        // constructions must be selected. With an empty list the business qualifies, and -1 marks
        // that case for the caller.
        if (m_lstCon.GetItemCount() > 0) {
            ok = con;
        } else {
            ok = ent;
            if (ent) m_nConNo = -1;
        }
    } else {
        ok = con;
    }
    m_btnOK.EnableWindow(ok);
    // Renaming needs a selected business and a database without a lock. Mode 0 passes this test as
    // well, but its button is hidden.
    BOOL rename = (m_nMode == 0 || m_nMode == 1) && ent && m_pDBSystem && !m_pDBSystem->IsDBLock() &&
                  !CDBSystem::IsLock(1);
    if (CWnd* w = GetDlgItem(IDC_SELCON_RENAME)) w->EnableWindow(rename);
}

// Tells whether a name may change: 0 if another user has the affected construction open, else 1.
// NULL for construction asks about the business as a whole.
int CDlgSelCon::CanEditEntCon(const char* business, const char* construction)
{
    CStringArray ids, logins;
    CDBSystem::GetAllUser(ids, logins);
    CString me;
    CDBSystem::GetCurUser(me);
    for (int i = 0; i < ids.GetSize(); ++i) {
        if (ids[i] == me) continue;
        CString exists;
        // This result means that the user has no client row, so there is no open construction to
        // compare.
        if (CDBSystem::GetUserTbl("USER_ID", exists, ids[i]) == kOtherUser) continue;
        int con = 0;
        CDBSystem::GetUserTbl("CON_RECNO", con, ids[i]);
        CString ent, name;
        // Users without a construction, or with one whose names cannot be found, do not block the
        // change.
        if (!con || !m_pDBSystem || m_pDBSystem->GetEntConNameFromConID(con, ent, name) != SQL_SUCCESS) continue;
        if (!business) continue;
        // For a business, another user in any of its constructions is enough to refuse. With "A"
        // and no construction, a user in "A / Road" blocks; with "A" and "Bridge" the same user
        // does not.
        if (!construction && ent == business) return 0;
        if (construction && ent == business && name == construction) return 0;
    }
    return 1;
}

void CDlgSelCon::OnEdit()
{
    int entItem = SelectedEnt();
    if (entItem < 0 || !m_pDBSystem) return;
    CDlgEntConName dlg(m_pDBSystem, this);
    CEnterprise* ent = m_pDBSystem->FindByID((int)m_lstEnt.GetItemData(entItem));
    if (!ent) return;
    // Looked up while the old name is still in place, as the search goes by name.
    int entIndex = m_pDBSystem->FindArrayID(ItemTextOf(m_lstEnt, entItem));
    dlg.m_strEntName = ItemTextOf(m_lstEnt, entItem);
    int conItem = SelectedCon();
    CConstruction* con = NULL;
    if (conItem >= 0) {
        // The business stays open as long as con is in use. Each way out after this point must
        // therefore call ent->Exit when a construction row was selected.
        ent->Init(0);
        con = ent->FindByID((int)m_lstCon.GetItemData(conItem));
        if (con) dlg.m_strConName = con->Name();
    }
    if (!CanEditEntCon(dlg.m_strEntName.IsEmpty() ? NULL : (LPCTSTR)dlg.m_strEntName,
                       dlg.m_strConName.IsEmpty() ? NULL : (LPCTSTR)dlg.m_strConName)) {
        AfxMessageBox("他のユーザが編集中のため名称の変更はできません。", MB_OK);
        if (conItem >= 0) ent->Exit();
        return;
    }
    if (dlg.DoModal() == IDOK) {
        // A selected construction is what gets renamed; without one the change applies to the
        // business.
        if (con) {
            CString name = dlg.m_strConName;
            CStrExt::ConvStdString(name);
            con->Init(1, 1);
            con->SetField("工事名称", name);
            try {
                if (con->m_pRecset) con->m_pRecset->Dispose();
            } catch (CDBException* e) {
                e->Delete();
            }
            con->Exit();
            // The name is held in several places: the object, the parent's item list and the row
            // on screen. They are updated together so that later lookups by name agree.
            con->m_strName = name;
            for (int i = 0; i < ent->Count(); ++i)
                if (ent->Item(i) == con) ent->ItemName(i) = name;
            m_lstCon.SetItemText(conItem, 0, name);
            SelectItem(m_lstCon, conItem);
        } else {
            CString name = dlg.m_strEntName;
            CStrExt::ConvStdString(name);
            ent->Init(0);
            ent->SetField("ENT_NAME", name);
            try {
                if (ent->m_pRecset) ent->m_pRecset->Dispose();
            } catch (CDBException* e) {
                e->Delete();
            }
            ent->Exit();
            ent->m_strName = name;
            if (entIndex >= 0) m_pDBSystem->m_aryEnt[entIndex].strName = name;
            m_lstEnt.SetItemText(entItem, 0, name);
            SelectItem(m_lstEnt, entItem);
        }
    }
    // Pairs with the Init made for the selected construction.
    if (conItem >= 0) ent->Exit();
}

void CDlgSelCon::OnSize(UINT nType, int cx, int cy)
{
    CSizingDlg::OnSize(nType, cx, cy);
    ResizeWindow(cx, cy);
}

void CDlgSelCon::ResizeWindow(int cx, int cy)
{
    // Size messages can arrive before the controls exist or before OnInitDialog has recorded the
    // base size.
    if (!GetDlgItem(IDOK) || m_rcClient.right == 0) return;
    CRect window;
    GetWindowRect(&window);
    const CRect oldClient = m_rcClient;
    // The differences are against the last size handled, not the first one, so m_rcWindow and
    // m_rcClient must be renewed in each pass or the controls would drift.
    int dx = window.Width() - (m_rcWindow.right - m_rcWindow.left);
    int dy = window.Height() - (m_rcWindow.bottom - m_rcWindow.top);
    if (m_pHeader && m_pHeader->GetSafeHwnd()) {
        m_pHeader->SetWindowPos(NULL, 0, 0, cx, m_pHeader->GetHeaderHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
        OffsetDlgItem(this, IDC_SELCON_KBNGROUP, dx, 0, 0);
        OffsetDlgItem(this, IDC_SELCON_OWNER, dx, 0, 0);
        OffsetDlgItem(this, IDC_SELCON_RENAME, 0, dy, 1);
        for (int id : {IDC_SELCON_DBGROUP, IDC_SELCON_DBNAME, IDC_SELCON_DBSWITCH}) OffsetDlgItem(this, id, 0, dy, 1);
        OffsetDlgItem(this, IDOK, dx, dy, 1);
        OffsetDlgItem(this, IDCANCEL, dx, dy, 1);
        m_rcWindow = window;

        CRect ent = ItemRect(this, IDC_SELCON_ENTLIST), con = ItemRect(this, IDC_SELCON_CONLIST);
        CRect label = ItemRect(this, IDC_SELCON_CONLABEL);
        // The gaps are taken from the old layout and kept. With a gap of 20 and a new width of
        // 800, the left list ends at 390 and the right one starts at 410.
        int gap = con.left - ent.right;
        int bottomGap = oldClient.bottom - ent.bottom;
        int rightGap = oldClient.right - con.right;
        int labelRightGap = oldClient.right - label.right;
        ent.right = (cx - gap) / 2;
        ent.bottom = cy - bottomGap;
        con.left = ent.right + gap;
        con.right = cx - rightGap;
        con.bottom = cy - bottomGap;
        // The label moves with the left edge of the construction list and keeps its distance to
        // the right border.
        label.OffsetRect(con.left - label.left, 0);
        label.right = cx - labelRightGap;
        PlaceItem(this, IDC_SELCON_ENTLIST, ent);
        PlaceItem(this, IDC_SELCON_CONLIST, con);
        PlaceItem(this, IDC_SELCON_CONLABEL, label);
    } else {
        // Without a header window the children just move by the change in height; the size grip is
        // left out.
        for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
            if (child->GetDlgCtrlID() != kGripId) OffsetDlgItem(this, child->GetDlgCtrlID(), 0, dy, 1);
        m_rcWindow = window;
    }
    GetClientRect(&m_rcClient);
}

void CDlgSelCon::OnSizing(UINT nSide, LPRECT lpRect)
{
    CSizingDlg::OnSizing(nSide, lpRect);
    // The size the dialog had when it opened, before a saved placement was applied, is the lower
    // limit.
    MinimumSizing(nSide, lpRect, m_rcMin.right - m_rcMin.left, m_rcMin.bottom - m_rcMin.top);
}

void CDlgSelCon::OnDestroy()
{
    m_wp.length = sizeof m_wp;
    // The window still exists during WM_DESTROY, so its placement can be read here. It is saved
    // whether the user confirmed or cancelled.
    if (GetWindowPlacement(&m_wp)) RegistData(HKEY_CURRENT_USER, api::kOptionsPath, 0);
    CSizingDlg::OnDestroy();
}

void CDlgSelCon::RegistData(HKEY root, const char* path, int load)
{
    CXRegKey key;
    if (load) {
        memset(&m_wp, 0, sizeof m_wp);
        if (key.OpenPath(root, path) != ERROR_SUCCESS) return;
        // Read into a local structure first, so that a value of another type or size does not
        // reach m_wp, which then stays zeroed.
        WINDOWPLACEMENT wp;
        DWORD type = 0, size = sizeof wp;
        if (RegQueryValueEx(key.m_hKey, kPlacement, NULL, &type, (LPBYTE)&wp, &size) == ERROR_SUCCESS &&
            type == REG_BINARY && size == sizeof wp)
            m_wp = wp;
        return;
    }
    if (key.CreatePath(root, path) != ERROR_SUCCESS) return;
    RegSetValueEx(key.m_hKey, kPlacement, 0, REG_BINARY, (const BYTE*)&m_wp, sizeof m_wp);
}

// ------------------------------------------------------------- the rename

CDlgEntConName::CDlgEntConName(CDBSystem* sys, CWnd* pParent) : CDialog(IDD_ENTCONNAME, pParent), m_pDBSystem(sys) {}

void CDlgEntConName::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ENTCON_ENT, m_strEntName);
    // The length check has to follow the exchange of its own field directly, because MFC moves the
    // focus to the last field exchanged when the check fails.
    DDV_MaxChars(pDX, m_strEntName, 128);
    DDX_Text(pDX, IDC_ENTCON_CON, m_strConName);
    DDV_MaxChars(pDX, m_strConName, 255);
}

BOOL CDlgEntConName::OnInitDialog()
{
    // Kept for OnOK, which compares with them, restores them after a refusal and tells from
    // m_strOldCon which of the two names is being edited.
    m_strOldEnt = m_strEntName;
    m_strOldCon = m_strConName;
    CDialog::OnInitDialog();
    // A construction name given by the caller means that it is the one to edit; the other field is
    // shown but locked.
    const bool construction = !m_strConName.IsEmpty();
    GetDlgItem(construction ? IDC_ENTCON_ENT : IDC_ENTCON_CON)->EnableWindow(FALSE);
    CEdit* edit = (CEdit*)GetDlgItem(construction ? IDC_ENTCON_CON : IDC_ENTCON_ENT);
    edit->SetFocus();
    edit->SetSel(0, -1);
    return FALSE;
}

void CDlgEntConName::OnOK()
{
    if (!UpdateData(TRUE)) return;
    const bool construction = !m_strOldCon.IsEmpty();
    // A reference, so converting or restoring the name below changes the dialog's member directly.
    CString& name = construction ? m_strConName : m_strEntName;
    CStrExt::ConvStdString(name);
    UINT refusal = 0;
    // An unchanged name skips the duplicate search, which would otherwise find the entry itself
    // and refuse it.
    if (construction && name != m_strOldCon) {
        CEnterprise* ent = m_pDBSystem ? m_pDBSystem->FindByName(m_strOldEnt) : NULL;
        if (ent) {
            ent->Init(0);
            ent->ReBuildCon(NULL);
            // The comparison is made within one business, so two businesses may have constructions
            // of the same name.
            if (name.IsEmpty() || ent->FindByName(name)) refusal = 40017;
            ent->Exit();
        }
    } else if (!construction && name != m_strOldEnt) {
        if (name.IsEmpty() || (m_pDBSystem && m_pDBSystem->FindByName(name))) refusal = 40019;
    }
    if (refusal) {
        CString text;
        text.LoadString(refusal);
        AfxMessageBox(text, MB_OK);
        // Puts the old name back in the field and selects it, so the user can type another one at
        // once.
        name = construction ? m_strOldCon : m_strOldEnt;
        UpdateData(FALSE);
        CEdit* edit = (CEdit*)GetDlgItem(construction ? IDC_ENTCON_CON : IDC_ENTCON_ENT);
        edit->SetFocus();
        edit->SetSel(0, -1);
        return;
    }
    UpdateData(FALSE);
    EndDialog(IDOK);
}
