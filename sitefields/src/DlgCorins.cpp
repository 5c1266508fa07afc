// Choosing CORINS codes from the code master: work field and business
// type, orderer, and the two-level lists (work type and method, place,
// water route); and the orderer code for other programs.
#include "SiteFieldsDlgs.h"

#include "DlgUtil.h"
#include "SiteFieldsRes.h"

#include <string.h>

namespace {

// Selects the entry equal to the text; -1 (no selection) when none is.
int SelectExact(CListBox& list, const CString& text)
{
    // The comparison is case-sensitive and covers the whole text; with duplicate names the first
    // one wins.
    for (int i = 0; i < list.GetCount(); ++i) {
        CString s;
        list.GetText(i, s);
        if (s == text) {
            list.SetCurSel(i);
            return i;
        }
    }
    list.SetCurSel(-1);
    return -1;
}

// Callers keep the codes in a parallel array and look them up by list index, so entries must stay
// in the order of names.
void Fill(CListBox& list, const CStringArray& names)
{
    list.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i) list.AddString(names[i]);
}

CString Selected(CListBox& list)
{
    CString s;
    int i = list.GetCurSel();
    if (i >= 0) list.GetText(i, s);
    return s;
}

// A list without a selection reports -1, which becomes an empty code here; the orderer handlers
// use that to skip the next lookup.
CString CodeAt(const CStringArray& codes, int i) { return i >= 0 && i < codes.GetSize() ? codes[i] : CString(); }

}  // namespace

// ------------------------------------------------------------ work field / business type

BEGIN_MESSAGE_MAP(CDlgCorinsGyoBun, CDialog)
ON_LBN_SELCHANGE(IDC_SF_LIST1, OnSelchangeList1)
ON_LBN_DBLCLK(IDC_SF_LIST1, OnDblclkList1)
END_MESSAGE_MAP()

CDlgCorinsGyoBun::CDlgCorinsGyoBun(CWnd* pParent, CCorinsMst* pMst, int nKind)
    : CDialog(IDD_SF_CORINSGYOBUN, pParent), m_nKind(nKind), m_strLabel(nKind == 0 ? "工事分野" : "工事業種"),
      m_pMst(pMst)
{
}

CDlgCorinsGyoBun::~CDlgCorinsGyoBun() {}

int CDlgCorinsGyoBun::DoModal()
{
    // The object must live until the modal loop has returned, so that it spans both the loading of
    // the template and the time the dialog is open. The other dialogs do the same.
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

void CDlgCorinsGyoBun::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SF_LABEL, m_strLabel);
    // UpdateData(FALSE) thus doubles as the refresh of the OK button, and the handlers call it
    // after each change of selection. The window check keeps GetCurSel from being called on a list
    // that is not attached yet.
    if (m_list.GetSafeHwnd()) GetDlgItem(IDOK)->EnableWindow(m_list.GetCurSel() >= 0);
}

BOOL CDlgCorinsGyoBun::OnInitDialog()
{
    // Subclassing comes first because CDialog::OnInitDialog already runs DoDataExchange, which
    // then finds the list attached.
    m_list.SubclassDlgItem(IDC_SF_LIST1, this);
    CDialog::OnInitDialog();
    SetWindowText(m_nKind == 0 ? "工事分野の選択" : "工事業種の選択");
    CStringArray codes, names;
    if (m_pMst) {
        if (m_nKind == 0)
            m_pMst->GetBunList(codes, names);
        else
            m_pMst->GetGyoList(codes, names);
    }
    Fill(m_list, names);
    // The caller can preset m_strResult with a name to have it selected. The match is by name, and
    // the codes fetched above are not kept.
    SelectExact(m_list, m_strResult);
    // Setting the selection from code sends no LBN_SELCHANGE, so the OK button has to be refreshed
    // by hand.
    UpdateData(FALSE);
    return TRUE;
}

void CDlgCorinsGyoBun::OnSelchangeList1() { UpdateData(FALSE); }

void CDlgCorinsGyoBun::OnOK()
{
    // The double-click handler calls this directly, past the disabled OK button, so the selection
    // is checked again.
    if (m_list.GetCurSel() < 0) return;
    m_strResult = Selected(m_list);
    EndDialog(IDOK);
}

void CDlgCorinsGyoBun::OnDblclkList1() { OnOK(); }

// ------------------------------------------------------------ orderer

BEGIN_MESSAGE_MAP(CDlgCorinsHatyu, CDialog)
ON_CBN_SELCHANGE(IDC_SF_COMBO_CAT, OnSelchangeCombo1)
ON_LBN_SELCHANGE(IDC_SF_LIST1, OnSelchangeList1)
ON_LBN_SELCHANGE(IDC_SF_LIST2, OnSelchangeList2)
ON_LBN_SELCHANGE(IDC_SF_CORINS, OnSelchangeList3)
ON_LBN_DBLCLK(IDC_SF_CORINS, OnDblclkList3)
END_MESSAGE_MAP()

CDlgCorinsHatyu::CDlgCorinsHatyu(CWnd* pParent, CCorinsMst* pMst)
    : CDialog(IDD_SF_CORINSHATYU, pParent), m_pMst(pMst)
{
}

CDlgCorinsHatyu::~CDlgCorinsHatyu() {}

int CDlgCorinsHatyu::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

int CDlgCorinsHatyu::SelectText(CListBox& list, const CString& text) { return SelectExact(list, text); }

void CDlgCorinsHatyu::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Only the third list decides: it can hold entries only after a choice has been made at every
    // level above.
    if (m_listSho.GetSafeHwnd()) GetDlgItem(IDOK)->EnableWindow(m_listSho.GetCurSel() >= 0);
}

BOOL CDlgCorinsHatyu::OnInitDialog()
{
    m_cmbCat.SubclassDlgItem(IDC_SF_COMBO_CAT, this);
    m_listDai.SubclassDlgItem(IDC_SF_LIST1, this);
    m_listCyu.SubclassDlgItem(IDC_SF_LIST2, this);
    m_listSho.SubclassDlgItem(IDC_SF_CORINS, this);
    CDialog::OnInitDialog();
    CStringArray names;
    m_aryCatCode.RemoveAll();
    if (m_pMst) m_pMst->GetCatList(m_aryCatCode, names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) m_cmbCat.AddString(names[i]);
    // The search for the preset names starts below the first category.
    if (m_cmbCat.GetCount() > 0) m_cmbCat.SetCurSel(0);
    // The three lists are filled one after the other, each from the
    // preselection of the list above.
    CString sho = m_strSho;
    // The handlers are called directly because selecting from code sends no notification. Each one
    // reads the selection made just before it, so the order of these calls must stay. If m_strDai
    // is not found, its code becomes empty and both lower lists stay empty.
    OnSelchangeCombo1();
    SelectText(m_listDai, m_strDai);
    OnSelchangeList1();
    SelectText(m_listCyu, m_strCyu);
    OnSelchangeList2();
    // A current minor class that the master no longer has leaves nothing
    // selected; an empty one keeps the first entry.
    if (!sho.IsEmpty()) SelectText(m_listSho, sho);
    UpdateData(FALSE);
    return TRUE;
}

void CDlgCorinsHatyu::OnSelchangeCombo1()
{
    int sel = m_cmbCat.GetCurSel();
    if (sel < 0) return;
    // All three levels are emptied, not just the one refilled below, or entries of the former
    // category could be combined with the new one. The old major and middle codes remain in their
    // members, but OnOK cannot use them: the empty third list has no selection until both have
    // been set anew.
    m_aryDaiCode.RemoveAll();
    m_aryCyuCode.RemoveAll();
    m_aryShoCode.RemoveAll();
    m_listDai.ResetContent();
    m_listCyu.ResetContent();
    m_listSho.ResetContent();
    m_strCatCode = CodeAt(m_aryCatCode, sel);
    CStringArray names;
    if (m_pMst) m_pMst->GetDaiList(m_strCatCode, m_aryDaiCode, names);
    Fill(m_listDai, names);
    UpdateData(FALSE);
}

void CDlgCorinsHatyu::OnSelchangeList1()
{
    m_aryCyuCode.RemoveAll();
    m_aryShoCode.RemoveAll();
    m_listCyu.ResetContent();
    m_listSho.ResetContent();
    m_strDaiCode = CodeAt(m_aryDaiCode, m_listDai.GetCurSel());
    CStringArray names;
    // Without a major class selected there is nothing to look up, and the middle list stays empty.
    if (m_pMst && !m_strDaiCode.IsEmpty()) m_pMst->GetCyuList(m_strCatCode, m_strDaiCode, m_aryCyuCode, names);
    Fill(m_listCyu, names);
    UpdateData(FALSE);
}

void CDlgCorinsHatyu::OnSelchangeList2()
{
    m_aryShoCode.RemoveAll();
    m_listSho.ResetContent();
    m_strCyuCode = CodeAt(m_aryCyuCode, m_listCyu.GetCurSel());
    CStringArray names;
    if (m_pMst && !m_strCyuCode.IsEmpty())
        m_pMst->GetShoList(m_strCatCode, m_strDaiCode, m_strCyuCode, m_aryShoCode, names);
    Fill(m_listSho, names);
    // The first minor class is preselected, so OK becomes available as soon as a middle class with
    // entries is chosen.
    if (m_listSho.GetCount() > 0) m_listSho.SetCurSel(0);
    UpdateData(FALSE);
}

void CDlgCorinsHatyu::OnSelchangeList3() { UpdateData(FALSE); }

// The members for the names and the full code change only on acceptance. The codes were collected
// by the handlers, except the minor one, which is taken here. With "1", "02", "03" and "004",
// m_strCode becomes "10203004".
void CDlgCorinsHatyu::OnOK()
{
    int sho = m_listSho.GetCurSel();
    if (sho < 0) return;
    m_strDai = Selected(m_listDai);
    m_strCyu = Selected(m_listCyu);
    m_strSho = Selected(m_listSho);
    m_strShoCode = CodeAt(m_aryShoCode, sho);
    m_strCode = m_strCatCode + m_strDaiCode + m_strCyuCode + m_strShoCode;
    EndDialog(IDOK);
}

void CDlgCorinsHatyu::OnDblclkList3() { OnOK(); }

// ------------------------------------------------------------ two-level lists

BEGIN_MESSAGE_MAP(CDlgCorinsJyuKou, CDialog)
ON_LBN_SELCHANGE(IDC_SF_LIST1, OnSelchangeList1)
ON_LBN_SELCHANGE(IDC_SF_LIST2, OnSelchangeList2)
ON_LBN_DBLCLK(IDC_SF_LIST2, OnDblclkList2)
END_MESSAGE_MAP()

namespace {
// Label texts of the two lists and the window title for one kind of selection.
struct JyuKouKind {
    const char* left;
    const char* right;
    const char* title;
};
// Indexed by m_nKind, so the order of the rows must agree with the kind tests in OnInitDialog,
// FillRight and OnOK.
const JyuKouKind kJyuKou[] = {{"工種", "工法・型式", "工種・工法・型式の選択"},
                              {"都道府県名", "市区郡町村名", "施工場所の選択"},
                              {"都道府県名", "港湾名称", "対象水系路線名の選択"}};
// A kind outside 0 to 2 uses row 0, matching the final else branches that load the lists for it.
const JyuKouKind& KindOf(int kind) { return kJyuKou[kind >= 0 && kind <= 2 ? kind : 0]; }
}  // namespace

CDlgCorinsJyuKou::CDlgCorinsJyuKou(CWnd* pParent, CCorinsMst* pMst, int nKind)
    : CDialog(IDD_SF_CORINSJYUKOU, pParent), m_nKind(nKind), m_pMst(pMst)
{
}

CDlgCorinsJyuKou::~CDlgCorinsJyuKou() {}

int CDlgCorinsJyuKou::DoModal()
{
    sfdlg::OwnResources own;
    return CDialog::DoModal();
}

void CDlgCorinsJyuKou::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // A choice on the left alone is not enough; OK waits for one on the right.
    if (m_listRight.GetSafeHwnd()) GetDlgItem(IDOK)->EnableWindow(m_listRight.GetCurSel() >= 0);
}

void CDlgCorinsJyuKou::SetTitle() { SetWindowText(KindOf(m_nKind).title); }

BOOL CDlgCorinsJyuKou::OnInitDialog()
{
    m_listLeft.SubclassDlgItem(IDC_SF_LIST1, this);
    m_listRight.SubclassDlgItem(IDC_SF_LIST2, this);
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_SF_LABEL1, KindOf(m_nKind).left);
    SetDlgItemText(IDC_SF_LABEL2, KindOf(m_nKind).right);
    SetTitle();
    CStringArray names;
    m_aryLeftCode.RemoveAll();
    if (m_pMst) {
        if (m_nKind == 1)
            m_pMst->GetKenList(m_aryLeftCode, names);
        else if (m_nKind == 2)
            m_pMst->GetKwKenList(m_aryLeftCode, names);
        else
            m_pMst->GetKouList(m_aryLeftCode, names);
    }
    Fill(m_listLeft, names);
    // Only kind 0 restores an earlier choice; the other kinds open with nothing selected and an
    // empty right list. For kind 1 the stored members hold joined codes and joined names, which
    // are not the texts of single entries.
    if (m_nKind == 0) {
        CString right = m_strRight;
        if (SelectExact(m_listLeft, m_strLeft) >= 0) {
            FillRight();
            SelectExact(m_listRight, right);
        }
    }
    UpdateData(FALSE);
    return TRUE;
}

// Reloads the right list and its codes for the selected left entry. It does not check for an empty
// code, so both callers make sure that something is selected on the left. They must also call
// UpdateData(FALSE) afterwards, because the refilled list has no selection and OK has to be
// disabled.
void CDlgCorinsJyuKou::FillRight()
{
    m_listRight.ResetContent();
    m_aryRightCode.RemoveAll();
    CString code = CodeAt(m_aryLeftCode, m_listLeft.GetCurSel());
    CStringArray names;
    if (m_pMst) {
        if (m_nKind == 1)
            m_pMst->GetSikList(code, m_aryRightCode, names);
        else if (m_nKind == 2)
            m_pMst->GetKwRivList(code, m_aryRightCode, names);
        else
            m_pMst->GetKeiList(code, m_aryRightCode, names);
    }
    Fill(m_listRight, names);
}

void CDlgCorinsJyuKou::OnSelchangeList1()
{
    if (m_listLeft.GetCurSel() < 0) return;
    SetTitle();
    FillRight();
    UpdateData(FALSE);
}

void CDlgCorinsJyuKou::OnSelchangeList2() { UpdateData(FALSE); }

void CDlgCorinsJyuKou::OnOK()
{
    int right = m_listRight.GetCurSel();
    if (right < 0) return;
    int left = m_listLeft.GetCurSel();
    // For places the two members change meaning: m_strLeft receives the joined codes and
    // m_strRight the joined names. Left code "13" and right code "101" give "13101". The other
    // kinds return the two names as shown in the lists and no codes.
    if (m_nKind == 1) {
        m_strLeft = CodeAt(m_aryLeftCode, left) + CodeAt(m_aryRightCode, right);
        m_strRight = Selected(m_listLeft) + Selected(m_listRight);
    } else {
        m_strLeft = Selected(m_listLeft);
        m_strRight = Selected(m_listRight);
    }
    EndDialog(IDOK);
}

void CDlgCorinsJyuKou::OnDblclkList2() { OnOK(); }

// ------------------------------------------------------------ orderer code for other programs

int GetCorinsOrderCode(CWnd* pParent, char* pszCode, int nSize)
{
    // An unusable buffer gives -1 before any dialog appears. Otherwise the result is that of the
    // dialog, and the buffer is written only with IDOK.
    if (!pszCode || nSize <= 0) return -1;
    sfdlg::OwnResources own;
    // The dialog keeps a pointer to this master, so it is declared first and outlives dlg. Init
    // comes before the dialog loads its lists, and Exit only after the modal loop has ended.
    CCorinsMst master(NULL);
    master.Init();
    CDlgCorinsHatyu dlg(pParent, &master);
    int result = (int)dlg.DoModal();
    // The terminating zero needs room as well: a code of 8 characters requires nSize of at least
    // 9. With 8 the result turns into -1 and the buffer stays untouched.
    if (result == IDOK) {
        // A code that does not fit is not handed out cut short.
        if (dlg.m_strCode.GetLength() >= nSize)
            result = -1;
        else
            memcpy(pszCode, (LPCTSTR)dlg.m_strCode, (size_t)dlg.m_strCode.GetLength() + 1);
    }
    master.Exit();
    return result;
}
