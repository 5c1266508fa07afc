// The page tree dialog, its caption band and the one-page sheet.
#include "HostAdminRes.h"
#include "HostAdminUI.h"

// ---- caption band ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCaptionBand, CStatic)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CCaptionBand::CCaptionBand() : m_height(12), m_weight(FW_NORMAL), m_color(::GetSysColor(COLOR_BTNFACE)) {}

// Only stores the values; the next paint picks them up. An empty face makes OnPaint use the
// parent's font, and height and weight then play no part, while the color applies either way.
void CCaptionBand::SetTextFont(const CString& face, int height, int weight, COLORREF color)
{
    m_face = face;
    m_height = height;
    m_weight = weight;
    m_color = color;
}

BOOL CCaptionBand::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    // At least one pixel per band. A control 600 wide gets bands of 600 / 255 = 2 pixels, which
    // cover 508; the remaining 92 are filled after the loop. One narrower than 254 pixels shows
    // just the start of the gradient, as the later bands fall outside it.
    GetClientRect(&rc);
    // Bands from white toward a light blue, left to right.
    int bands = 254, width = std::max(1, rc.Width() / 255);
    for (int i = 0; i < bands; ++i) {
        // Red falls by 44 and green by 24 over the run while blue stays full. Band 127 gives 255 -
        // 22 = 233 and 255 - 12 = 243; the last one, 253, gives 212 and 232, one short of the end
        // color.
        int r = 255 - (255 - 211) * i / bands, g = 255 - (255 - 231) * i / bands, b = 255;
        pDC->FillSolidRect(CRect(rc.left + i * width, rc.top, rc.left + (i + 1) * width, rc.bottom), RGB(r, g, b));
    }
    // The division above rounds down, so a strip can be left at the right edge; it takes the end
    // color itself and continues the gradient without a gap.
    if (rc.left + bands * width < rc.right)
        pDC->FillSolidRect(CRect(rc.left + bands * width, rc.top, rc.right, rc.bottom), RGB(211, 231, 255));
    // Reports the background as done, so that no default erase paints over the bands.
    return TRUE;
}

void CCaptionBand::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    rc.left += 5;
    CString text;
    GetWindowText(text);
    // Without this the text would be drawn on filled boxes that hide the gradient.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_color);
    CFont font;
    CFont* old = nullptr;
    // A font made here belongs to this call, while the parent's is merely borrowed. With neither,
    // the text is drawn in the font the device context already has, and old stays null.
    if (!m_face.IsEmpty()) {
        font.CreateFont(m_height, 0, 0, 0, m_weight, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, m_face);
        old = dc.SelectObject(&font);
    } else if (GetParent() && GetParent()->GetFont()) {
        old = dc.SelectObject(GetParent()->GetFont());
    }
    dc.DrawText(text, &rc, DT_LEFT | DT_VCENTER);
    // The local font is destroyed before dc, being declared after it, so it must be out of the
    // device context by then.
    if (old) dc.SelectObject(old);
}

// ---- page tree --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPageTreeDlg, CDialog)
    ON_NOTIFY(TVN_SELCHANGED, IDC_PT_TREE, OnSelChanged)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageTreeDlg::CPageTreeDlg(CWnd* parent) : CDialog(IDD_PAGETREE, parent) {}

// The tree owns the page objects it accepted. Their windows have been dealt with earlier, in
// OnDestroy; here the objects themselves go.
CPageTreeDlg::~CPageTreeDlg()
{
    for (auto& e : m_entries) delete e.page;
    m_entries.clear();
}

// Takes ownership of the page in both outcomes. The tree items are built once, in OnInitDialog, so
// a page that comes after the window exists is deleted and null returned; the caller must then not
// touch its pointer again.
CPropertyPage* CPageTreeDlg::AddPage(CPropertyPage* page, const CString& title, UINT dialogId,
                                     const CString& description, BOOL child)
{
    if (GetSafeHwnd()) {
        delete page;
        return nullptr;
    }
    // No tree item and no window yet: OnInitDialog fills in the first, ShowEntry makes the second
    // when the page is first shown.
    m_entries.push_back({page, dialogId, title, description, child, nullptr, FALSE});
    return page;
}

// Must run before the dialog is created, as AddPage refuses pages afterwards. The order fixes the
// indexes that SelectPage takes, for example 0 for the server data and 6 for the users. The five
// pages marked TRUE hang below the server data.
void CPageTreeDlg::AddAllPages()
{
    auto text = [](UINT id) {
        CString s;
        s.LoadString(id);
        return s;
    };
    AddPage(new CMGRCaption, "サーバーデータ管理", IDD_SERVERDATA, text(IDS_DESC_SERVERDATA), FALSE);
    AddPage(new CJmst_Dlg, "事業マスター管理", IDD_MASTERS, text(IDS_DESC_MASTERS), TRUE);
    AddPage(new CPicRepair, "写真情報の修復", IDD_PICREPAIR, text(IDS_DESC_PICREPAIR), TRUE);
    AddPage(new CDBRepair, "データベースの最適化", IDD_DBREPAIR, text(IDS_DESC_DBREPAIR), TRUE);
    AddPage(new CDBInit, "データベースの初期化", IDD_DBINIT, text(IDS_DESC_DBINIT), TRUE);
    AddPage(new CSharePersonal, "簡易ファイルの共有", IDD_SHARING, text(IDS_DESC_SHARING), TRUE);
    AddPage(new CUserDlg, "ユーザー管理", IDD_USERS, text(IDS_DESC_USERS), FALSE);
    AddPage(new CBackupDBPage, "バックアップの作成", IDD_BACKUP, text(IDS_DESC_BACKUP), FALSE);
    AddPage(new CRestoreDBPage, "バックアップの復元", IDD_RESTORE, text(IDS_DESC_RESTORE), FALSE);
    AddPage(new CMoveDBPage, "データフォルダの変更", IDD_MOVEDATA, text(IDS_DESC_MOVE), FALSE);
    AddPage(new CLogOutPut, "ログ出力", IDD_LOGOUTPUT, text(IDS_DESC_LOG), FALSE);
    AddPage(new CConvDlg, "コンバート", IDD_CONVERT, text(IDS_DESC_CONVERT), FALSE);
}

BOOL CPageTreeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_tree.SubclassDlgItem(IDC_PT_TREE, this);
    m_band.SubclassDlgItem(IDC_PT_CAPTION, this);
    CWnd* area = GetDlgItem(IDC_PT_AREA);
    if (area) {
        // The placeholder's rectangle comes in screen coordinates, but the pages are children of
        // this dialog and are placed in its client coordinates. The two pixels keep them inside
        // the placeholder's border.
        area->GetWindowRect(&m_pageRect);
        ScreenToClient(&m_pageRect);
        m_pageRect.DeflateRect(2, 2);
    }
    m_band.SetTextFont("", 20, FW_BOLD, RGB(0, 0, 255));

    HTREEITEM lastTop = nullptr;
    // A child goes below the latest root item. An entry marked as child with no root item before
    // it is treated like a top-level one when its place is chosen.
    for (auto& e : m_entries) {
        HTREEITEM parent = TVI_ROOT;
        if (e.child && lastTop) {
            parent = lastTop;
        } else {
            // A top-level title that is already in the tree gathers below it.
            for (HTREEITEM it = m_tree.GetRootItem(); it; it = m_tree.GetNextSiblingItem(it))
                if (m_tree.GetItemText(it).CompareNoCase(e.title) == 0) {
                    parent = it;
                    break;
                }
        }
        e.item = m_tree.InsertItem(e.title, parent, TVI_LAST);
        // Only a new root item collects the children that follow. An entry gathered below an equal
        // title leaves lastTop as it was.
        if (!e.child && parent == TVI_ROOT) lastTop = e.item;
    }
    // Done after all insertions, because an item can be expanded only once it has children.
    for (HTREEITEM it = m_tree.GetRootItem(); it; it = m_tree.GetNextSiblingItem(it))
        if (m_tree.ItemHasChildren(it)) m_tree.Expand(it, TVE_EXPAND);

    HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDR_HOSTADMIN)
                             : ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_HOSTADMIN));
    if (icon) SetIcon(icon, TRUE);
    if (!m_entries.empty()) {
        m_tree.SelectItem(m_entries[0].item);
        // Selecting the item normally sends the notification that makes OnSelChanged show the page
        // and set m_shown. This call covers the case where that did not happen.
        if (m_shown < 0) ShowEntry(0, TRUE);
    }
    return TRUE;
}

// Shows or hides one entry and makes its window on first use. If the window cannot be created, the
// entry stays unmarked, so a later call tries again, and the band stays blank.
void CPageTreeDlg::ShowEntry(int index, BOOL show)
{
    if (index < 0 || index >= (int)m_entries.size()) return;
    Entry& e = m_entries[index];
    m_band.SetWindowText("");
    if (!e.created) {
        if (!e.page->Create(e.dialogId, this)) return;
        // Inside the dialog the page has to be an enabled child window without a title bar of its
        // own.
        e.page->ModifyStyle(WS_CAPTION | WS_DISABLED, WS_CHILD);
        // Placing the page behind the tree in the window order also makes it follow the tree in
        // the tab order.
        e.page->SetWindowPos(&m_tree, m_pageRect.left, m_pageRect.top, m_pageRect.Width(), m_pageRect.Height(),
                             SWP_NOACTIVATE);
        e.created = TRUE;
    }
    e.page->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (!show) return;
    m_shown = index;
    // Runs on every showing, not just the first, so the page's values are read anew each time the
    // user returns to it. Pages of another base are shown as they are.
    if (auto* page = dynamic_cast<CHostAdminPage*>(e.page)) page->Refresh();
    m_band.SetWindowText(e.description);
    m_band.Invalidate();
    m_tree.SetFocus();
}

// Goes through the tree's selection instead of calling ShowEntry, so that the highlighted item and
// the visible page stay in step. Before OnInitDialog there are no items and the answer is FALSE.
BOOL CPageTreeDlg::SelectPage(int index)
{
    if (index < 0 || index >= (int)m_entries.size() || !m_entries[index].item) return FALSE;
    return m_tree.SelectItem(m_entries[index].item);
}

CString CPageTreeDlg::GetCaptionText() const
{
    CString text;
    if (m_band.GetSafeHwnd()) m_band.GetWindowText(text);
    return text;
}

void CPageTreeDlg::OnSelChanged(NMHDR* nm, LRESULT* result)
{
    *result = 0;
    auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
    int oldIndex = -1, newIndex = -1;
    for (int i = 0; i < (int)m_entries.size(); ++i) {
        if (m_entries[i].item == tv->itemOld.hItem) oldIndex = i;
        if (m_entries[i].item == tv->itemNew.hItem) newIndex = i;
    }
    // Also ends the call when the selected page is already the one on show, which avoids hiding
    // and refreshing it for nothing.
    if (newIndex < 0 || newIndex == m_shown) return;
    // The recorded page takes precedence over the old item in the notification, which serves only
    // while nothing is recorded as shown.
    if (m_shown >= 0) ShowEntry(m_shown, FALSE);
    else if (oldIndex >= 0) ShowEntry(oldIndex, FALSE);
    ShowEntry(newIndex, TRUE);
}

void CPageTreeDlg::OnOK()
{
    // Enter in a page does not close the utility.
}

void CPageTreeDlg::OnCancel()
{
    // Asked before the dialog closes, while its window can still own the question.
    hostadmin::AskSimpleSharing(this);
    CDialog::OnCancel();
}

// Ends the page windows but keeps the page objects for the destructor. With the flags and m_shown
// reset, a dialog opened again on the same object creates its windows afresh and starts with the
// first page.
void CPageTreeDlg::OnDestroy()
{
    for (auto& e : m_entries)
        if (e.created && e.page->GetSafeHwnd()) e.page->DestroyWindow();
    for (auto& e : m_entries) e.created = FALSE;
    m_shown = -1;
    CDialog::OnDestroy();
}

// ---- one-page sheet ------------------------------------------------------------------

CHostAdminSheet::CHostAdminSheet(LPCTSTR caption, int mode) : CPropertySheet(caption)
{
    if (mode == 1) {
        m_page = std::make_unique<CCreateDBPage>();
    } else if (mode == 2) {
        auto users = std::make_unique<CUserDlg>();
        // Tells the page that it stands in a sheet instead of the tree; set before the page is
        // added.
        users->m_inSheet = TRUE;
        m_page = std::move(users);
    } else {
        m_page = std::make_unique<CConvDlg>();
    }
    // The flags are read when the sheet's window is created, so they have to be set in the
    // constructor.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    // The sheet gets a plain pointer; m_page remains the owner.
    AddPage(m_page.get());
}

CHostAdminSheet::~CHostAdminSheet() = default;

BOOL CHostAdminSheet::OnInitDialog()
{
    BOOL r = CPropertySheet::OnInitDialog();
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDR_HOSTADMIN));
    if (icon) SetIcon(icon, TRUE);
    return r;
}

// ---- page base -----------------------------------------------------------------------

void CHostAdminPage::SetSheetButtons(const char* okText)
{
    // Without a sheet there are no buttons to adjust. Within one, a null okText hides the OK
    // button, and any other text becomes its label.
    CPropertySheet* sheet = GetSheet();
    if (!sheet) return;
    if (CWnd* ok = sheet->GetDlgItem(IDOK)) {
        ok->ShowWindow(okText ? SW_SHOW : SW_HIDE);
        if (okText) ok->SetWindowText(okText);
    }
    if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->SetWindowText("閉じる");
}

// The sheet's counterpart to the Refresh in ShowEntry: the values are renewed at each activation.
BOOL CHostAdminPage::OnSetActive()
{
    BOOL r = CPropertyPage::OnSetActive();
    Refresh();
    return r;
}
