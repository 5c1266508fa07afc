// The database key dialog.
#include "DlgDBKey.h"

#include "ApiInternal.h"
#include <shlobj.h>

#include "PathFunc.h"
#include "RegLayout.h"

namespace {

typedef const char* (*PFN_SelectFolder)(const char* title, const char* initial, UINT flags, CWnd* owner);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgDBKey, CDialog)
ON_BN_CLICKED(IDC_DBKEY_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_DBKEY_REPLACE, OnRadio)
ON_BN_CLICKED(IDC_DBKEY_FOLDERMODE, OnRadio)
END_MESSAGE_MAP()

CDlgDBKey::CDlgDBKey(CWnd* pParent) : CDialog(IDD_DBKEY, pParent), m_bApplyAll(FALSE) {}

int CDlgDBKey::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

void CDlgDBKey::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DBKEY_KEYS, m_cmbKey);
    DDX_Control(pDX, IDC_DBKEY_BROWSE, m_btnBrowse);
    DDX_Check(pDX, IDC_DBKEY_APPLYALL, m_bApplyAll);
    DDX_Text(pDX, IDC_DBKEY_FOLDER, m_strFolder);
    DDX_Text(pDX, IDC_DBKEY_MESSAGE, m_strMessage);
    // The enabled states are set in every exchange, in both directions. That is why OnRadio needs
    // no more than UpdateData.
    const BOOL replace = IsDlgButtonChecked(IDC_DBKEY_REPLACE) == BST_CHECKED;
    m_cmbKey.EnableWindow(replace);
    GetDlgItem(IDC_DBKEY_APPLYALL)->EnableWindow(replace);
    GetDlgItem(IDC_DBKEY_FOLDER)->EnableWindow(!replace);
    m_btnBrowse.EnableWindow(!replace);
}

BOOL CDlgDBKey::OnInitDialog()
{
    CDialog::OnInitDialog();
    CStringArray keys;
    if (RegEnumDirs(keys) != ERROR_SUCCESS) return FALSE;
    for (int i = 0; i < keys.GetSize(); ++i) m_cmbKey.AddString(keys[i]);
    // The variable goes in as the role and comes back as the key registered for it, which is then
    // preselected.
    CString picture = "Picture";
    if (RegGetKeys(picture) != ERROR_SUCCESS) return FALSE;
    m_cmbKey.SelectString(-1, picture);
    CheckRadioButton(IDC_DBKEY_REPLACE, IDC_DBKEY_FOLDERMODE, IDC_DBKEY_REPLACE);
    m_bApplyAll = TRUE;
    // Has to follow CheckRadioButton, because the exchange reads the radio buttons to enable the
    // matching controls.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgDBKey::OnRadio() { UpdateData(TRUE); }

void CDlgDBKey::OnBrowse()
{
    // The folder selection of the common library, when that library is in
    // the process; without it the button does nothing.
    HMODULE common = GetModuleHandle("common.dll");
    PFN_SelectFolder select = common ? reinterpret_cast<PFN_SelectFolder>(GetProcAddress(common, "SelectFolder")) : NULL;
    if (!select) return;
    char documents[MAX_PATH + 1] = {0};
    CWnd* main = AfxGetMainWnd();
    SHGetSpecialFolderPath(main ? main->GetSafeHwnd() : NULL, documents, CSIDL_PERSONAL, TRUE);
    const char* chosen = select("写真フォルダの選択", documents, 0x41, this);
    if (!chosen || !*chosen) return;
    // Takes over the current state of the controls first; otherwise the UpdateData(FALSE) below
    // would put back an older check mark.
    UpdateData(TRUE);
    m_strFolder = chosen;
    path::AddPathDelimiter(m_strFolder);
    UpdateData(FALSE);
}

void CDlgDBKey::OnOK()
{
    if (!UpdateData(TRUE)) return;
    // In folder mode the caller's m_strKey stays and its folder is changed in the registry at
    // once. In replace mode nothing is stored here: m_strKey takes the chosen key, and the caller
    // carries on with it.
    if (IsDlgButtonChecked(IDC_DBKEY_FOLDERMODE) == BST_CHECKED) {
        RegSetDir(m_strKey, m_strFolder);
    } else {
        m_cmbKey.GetWindowText(m_strKey);
    }
    EndDialog(IDOK);
}
