// Dialog 1047: the facilities (not their buildings) of a construction.
#include "DlgSelInstitution.h"

#include "ApiInternal.h"
#include "DialogHeader.h"
#include "Recset.h"

namespace {

// The construction information dialog of the construction information
// library, in which facilities are added; bound by name.
typedef int (*PFN_InformationCon)(CWnd* parent, int construction);

}  // namespace

BEGIN_MESSAGE_MAP(CDlgSelInstitution, CDialog)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_SELINS_LIST, OnItemchangedList)
ON_NOTIFY(NM_DBLCLK, IDC_SELINS_LIST, OnDblclkList)
ON_BN_CLICKED(IDC_SELINS_CONINFO, OnConInfo)
END_MESSAGE_MAP()

CDlgSelInstitution::CDlgSelInstitution(CWnd* pParent, CDatabase* db, int construction)
    : CDialog(IDD_SELINSTITUTION, pParent), m_pDatabase(db), m_nConNo(construction), m_pHeader(NULL)
{
}

CDlgSelInstitution::~CDlgSelInstitution() { delete m_pHeader; }

int CDlgSelInstitution::DoModal()
{
    COwnResources own;
    return CDialog::DoModal();
}

BOOL CDlgSelInstitution::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText("施設情報一覧");
    // A dialog object that is run a second time still has the header of its first run.
    delete m_pHeader;
    m_pHeader = new CDialogHeader;
    m_pHeader->SetTitleText("施設情報一覧");
    m_pHeader->SetDescText("施設名称／施設コードを一覧より選択してください。\n\n"
                           "（※施設情報を新たに追加したい場合は、「工事情報」ボタンをクリックして"
                           "工事情報ダイアログの施設情報より追加してください）");
    m_pHeader->SetHeaderHeight(90);
    m_pHeader->Init(this);
    m_pHeader->MoveCtrls(this);
    m_list.SubclassDlgItem(IDC_SELINS_LIST, this);
    CRect client;
    m_list.GetClientRect(&client);
    // The second column takes what the first one's 240 pixels and one spare pixel leave: a client
    // width of 600 gives 359. At 241 or less nothing is left and 120 is used.
    int second = client.Width() - 241;
    m_list.InsertColumn(0, "施設名称", LVCFMT_LEFT, 240);
    m_list.InsertColumn(1, "施設コード", LVCFMT_LEFT, second > 0 ? second : 120);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    FillList();
    // Nothing is selected yet; OnItemchangedList enables the button once a row is.
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    return TRUE;
}

// Runs at the start and again after the construction information dialog. The old rows go first, so
// a missing database or a failed query leaves an empty list, while an exception during reading
// keeps the rows added so far.
void CDlgSelInstitution::FillList()
{
    m_list.DeleteAllItems();
    if (!m_pDatabase) return;
    CRecset rs(m_pDatabase);
    rs.SetDefaultType(CRecordset::forwardOnly);
    // For construction 12 the filter reads CON_RECNO = 12 AND INS_PARENT = 0; the zero parent is
    // what keeps buildings out.
    rs.m_strFilter.Format("%s = %d AND %s = 0", "CON_RECNO", m_nConNo, "INS_PARENT");
    rs.m_strSort.Format("%s, %s", "INS_RECNO", "INS_SORT");
    try {
        if (!rs.Open("SELECT * FROM INSTITUTION")) return;
        for (int row = 0; !rs.IsEOF(); rs.MoveNext(), ++row) {
            CString name, code;
            rs.GetField("施設名称", name);
            rs.GetField("施設識別コード", code);
            // The code is set at the index InsertItem returns, which is where the row really
            // landed.
            int item = m_list.InsertItem(row, name);
            m_list.SetItemText(item, 1, code);
        }
        rs.RClose();
    } catch (CDBException* e) {
        e->Delete();
    }
}

// Copies the selected row into the result members. Without a selection it returns false and leaves
// them as they were.
bool CDlgSelInstitution::TakeSelection()
{
    int item = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (item < 0) return false;
    m_strName = m_list.GetItemText(item, 0);
    m_strCode = m_list.GetItemText(item, 1);
    return true;
}

void CDlgSelInstitution::OnItemchangedList(NMHDR*, LRESULT* pResult)
{
    // Each change copies the row as a side effect, so the result members follow the selection
    // before OK is pressed.
    GetDlgItem(IDOK)->EnableWindow(TakeSelection());
    if (pResult) *pResult = 0;
}

void CDlgSelInstitution::OnDblclkList(NMHDR*, LRESULT* pResult)
{
    // A double click that leaves no row selected does not close the dialog.
    if (TakeSelection()) EndDialog(IDOK);
    if (pResult) *pResult = 0;
}

void CDlgSelInstitution::OnConInfo()
{
    // Without the library or its dialog there is nothing to add facilities
    // with: the list stays as it is.
    HMODULE lib = api::LoadPlugin("sitefields.dll");
    if (!lib) return;
    // The function pointer is valid only while the library is loaded, so the call and the refill
    // come before FreeLibrary.
    if (auto info = reinterpret_cast<PFN_InformationCon>(GetProcAddress(lib, "InformationCon"))) {
        info(this, m_nConNo);
        FillList();
    }
    FreeLibrary(lib);
}

void CDlgSelInstitution::OnOK()
{
    TakeSelection();
    EndDialog(IDOK);
}
