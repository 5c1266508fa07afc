// The business dialogs (change, rename, new) and the list control of the
// construction list.
#include "SiteFieldsDlgs.h"

#include "DBSystem.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "ShareDB.h"
#include "SiteFieldsRes.h"
#include "StrExt.h"

// ------------------------------------------------------------ list control

BEGIN_MESSAGE_MAP(CConListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

CConListCtrl::CConListCtrl() {}
CConListCtrl::~CConListCtrl() {}

// The answer is worked out at the first call and kept in a static for the rest of the process; -1
// marks it as not yet asked. It is 1 for a local database that is not shared, otherwise 0.
int CConListCtrl::IsGreyColumn()
{
    static int s_grey = -1;
    if (s_grey < 0) s_grey = CShareDB::IsCurDBLocal() && !CShareDB::IsDBShared() ? 1 : 0;
    return s_grey;
}

void CConListCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(pNMHDR);
    *pResult = 0;
    switch (cd->nmcd.dwDrawStage) {
    // CDRF_NOTIFYITEMDRAW and CDRF_NOTIFYSUBITEMDRAW have the same value, so this one answer asks
    // first for the item stage and then for the subitem stage handled below.
    case CDDS_PREPAINT:
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        if (!IsGreyColumn()) break;
        // A colour set for one subitem carries over to the next ones of the row. Column 2 turns
        // grey, so the columns after it have to be set back to the window colours; columns 0 and 1
        // are drawn before it and need nothing.
        if (cd->iSubItem == 2) {
            cd->clrTextBk = RGB(232, 232, 232);
        } else if (cd->iSubItem > 2) {
            cd->clrTextBk = ::GetSysColor(COLOR_WINDOW);
            cd->clrText = ::GetSysColor(COLOR_WINDOWTEXT);
        }
        break;
    default:
        break;
    }
}

// The header is a child of the list, so its notifications arrive here. The code is tested before
// pitem is read, because other notifications bring other structures. A column dragged to 10 pixels
// is put back to 24, so it can still be seen and grabbed.
BOOL CConListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHEADER*>(lParam);
    if (nm && (nm->hdr.code == HDN_ENDTRACKA || nm->hdr.code == HDN_ENDTRACKW) && nm->pitem &&
        (nm->pitem->mask & HDI_WIDTH) && nm->pitem->cxy < 24) {
        SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)nm->iItem, MAKELPARAM(24, 0));
        *pResult = TRUE;
        return TRUE;
    }
    return CListCtrl::OnNotify(wParam, lParam, pResult);
}

void CConListCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // The whole client area is marked for repainting before the base class scrolls, so the
    // coloured cells are drawn afresh and not just shifted.
    Invalidate(TRUE);
    CListCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
}

// ------------------------------------------------------------ business change

CDlgChgEnterprise::CDlgChgEnterprise(CDBSystem* pDBSystem, int nEnt, const char* pszConName, CWnd* pParent)
    : CDialog(IDD_SF_CHGENTERPRISE, pParent), m_pDBSystem(pDBSystem), m_nEnt(nEnt), m_strConName(pszConName)
{
}

int CDlgChgEnterprise::DoModal()
{
    // The object has to live until the modal loop returns, so it must stay a named local and not a
    // temporary.
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgChgEnterprise::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The combo box is attached by hand and must be attached before the first AddString below.
    m_cmbEnt.SubclassDlgItem(IDC_SF_COMBO_ENT, this);
    SetDlgItemText(IDC_SF_CHG_CONNAME, m_strConName);
    for (int i = 0; m_pDBSystem && i < m_pDBSystem->GetItemCount(); ++i) {
        // AddString returns the row the text landed on, which need not equal i in a sorted box.
        // The business number is therefore stored with the row and read back from there in OnOK.
        int row = m_cmbEnt.AddString(m_pDBSystem->m_aryEnt[i].strName);
        m_cmbEnt.SetItemData(row, (DWORD_PTR)m_pDBSystem->ItemID(i));
        if (m_nEnt > 0 && m_pDBSystem->ItemID(i) == m_nEnt) m_cmbEnt.SetCurSel(row);
    }
    return TRUE;
}

void CDlgChgEnterprise::OnOK()
{
    int row = m_cmbEnt.GetCurSel();
    // With no row selected the dialog stays open. m_nEnt changes only after this test, so a
    // cancelled dialog keeps the number given to the constructor.
    if (row < 0) return;
    m_nEnt = (int)m_cmbEnt.GetItemData(row);
    EndDialog(IDOK);
}

// ------------------------------------------------------------ business rename

CDlgEnterpriseRename::CDlgEnterpriseRename(CDBSystem* pDBSystem, CWnd* pParent)
    : CDialog(IDD_SF_ENTRENAME, pParent), m_pDBSystem(pDBSystem)
{
}

int CDlgEnterpriseRename::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

void CDlgEnterpriseRename::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SF_RENAME_EDIT, m_strName);
    // The check has to follow the DDX_Text of the same control, since it applies to the control
    // handled last. The limit counts bytes in this multibyte text: 128 is 64 double-byte
    // characters.
    DDV_MaxChars(pDX, m_strName, 128);
    DDX_Text(pDX, IDC_SF_ENTHINT, m_strNote);
}

BOOL CDlgEnterpriseRename::OnInitDialog()
{
    CDialog::OnInitDialog();
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_SF_RENAME_EDIT));
    edit->SetFocus();
    edit->SetSel(0, -1);
    edit->SendMessage(EM_SCROLLCARET);
    // FALSE tells the dialog manager that the focus is already set; TRUE would move it to the
    // first control.
    return FALSE;
}

// Puts the old name back into both the member and the edit box, so the next OnOK again compares
// with the name the dialog started from.
void CDlgEnterpriseRename::Refuse(const char* text, const CString& previous)
{
    AfxMessageBox(text, MB_OK);
    m_strName = previous;
    SetDlgItemText(IDC_SF_RENAME_EDIT, previous);
    CEdit* edit = static_cast<CEdit*>(GetDlgItem(IDC_SF_RENAME_EDIT));
    edit->SetFocus();
    edit->SetSel(0, -1);
}

void CDlgEnterpriseRename::OnOK()
{
    // Must be taken before UpdateData, which overwrites m_strName with the typed text.
    CString previous = m_strName;
    if (!UpdateData(TRUE)) return;
    // Converted before the tests, so that the empty check and the search see the text that will be
    // handed back.
    CStrExt::ConvStdString(m_strName);
    if (m_strName.IsEmpty()) {
        Refuse("空白を入力することはできません。", previous);
        return;
    }
    // An unchanged name is in the list already, as its own entry, and would be refused as a
    // duplicate of itself.
    if (m_strName != previous) {
        for (int i = 0; m_pDBSystem && i < m_pDBSystem->GetItemCount(); ++i) {
            if (m_pDBSystem->m_aryEnt[i].strName == m_strName) {
                Refuse("すでに同じ事業名称があります。", previous);
                return;
            }
        }
    }
    SetDlgItemText(IDC_SF_RENAME_EDIT, m_strName);
    EndDialog(IDOK);
}

// ------------------------------------------------------------ new business

BEGIN_MESSAGE_MAP(CDlgNewEnterprise, CDialog)
ON_EN_CHANGE(IDC_SF_EDIT_ENTNAME, OnChangeEdit)
END_MESSAGE_MAP()

CDlgNewEnterprise::CDlgNewEnterprise(CWnd* pParent)
    : CDialog(IDD_SF_NEWENTERPRISE, pParent), m_nNewEnt(0), m_pDBSystem(NULL)
{
}

int CDlgNewEnterprise::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

void CDlgNewEnterprise::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_btnOK);
    DDX_Control(pDX, IDC_SF_EDIT_ENTNAME, m_edit);
    DDX_Text(pDX, IDC_SF_EDIT_ENTNAME, m_strEdit);
    DDV_MaxChars(pDX, m_strEdit, 128);
}

BOOL CDlgNewEnterprise::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The box starts empty, so OK stays grey until OnChangeEdit finds something other than blanks.
    m_btnOK.EnableWindow(FALSE);
    m_edit.SetFocus();
    return FALSE;
}

void CDlgNewEnterprise::OnChangeEdit()
{
    CString text;
    // Read from the control, because m_strEdit does not follow the typing.
    m_edit.GetWindowText(text);
    m_btnOK.EnableWindow(!sfdlg::SkipBlanks(text).IsEmpty());
}

void CDlgNewEnterprise::OnOK()
{
    CString text;
    m_edit.GetWindowText(text);
    CStrExt::ConvStdString(text);
    m_edit.SetWindowText(text);
    m_strEdit = text;
    if (m_pDBSystem) {
        // The list is rebuilt just before the search, so the name is compared with the present
        // businesses and not with those from when the dialog opened.
        m_pDBSystem->ReBuildEnt();
        if (m_pDBSystem->FindArrayID(text) >= 0) {
            sfdlg::Message(IDS_SF_SAMEENTNAME);
            m_edit.SetFocus();
            m_edit.SetSel(0, -1);
            m_edit.SendMessage(EM_SCROLLCARET);
            return;
        }
    }
    m_strName = text;
    EndDialog(IDOK);
}

// Returns 1 when the business was made and 2, the value of IDCANCEL, when creation failed;
// otherwise the dialog's own result. m_nNewEnt is written only on success.
int CDlgNewEnterprise::ShowNewEnt(CDBSystem* pDBSystem)
{
    m_pDBSystem = pDBSystem;
    int result = (int)DoModal();
    if (result != IDOK) return result;
    long number = 0;
    if (!pDBSystem || !pDBSystem->CreateEnt(m_strName, &number)) {
        sfdlg::Message(IDS_SF_SAMEENTNAME);
        return 2;
    }
    m_nNewEnt = number;
    return 1;
}
