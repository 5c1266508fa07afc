// "新規工事": a new construction with its applicable standard, its business
// and its name, or from a CORINS record.
#include "SiteFieldsDlgs.h"

#include "Construction.h"
#include "DBSystem.h"
#include "DlgUtil.h"
#include "Enterprise.h"
#include "Institution.h"
#include "SiteFields.h"
#include "SiteFieldsRes.h"
#include "StrExt.h"

namespace {
// Item data of a tree node that is a heading and not a standard. The standards carry their list
// index, which can't reach this largest value.
const DWORD_PTR kCategory = (DWORD_PTR)-1;
}

BEGIN_MESSAGE_MAP(CDlgNewCons, CDialog)
ON_CBN_KILLFOCUS(IDC_SF_COMBO_NEWENT, OnKillfocusCombo)
ON_CBN_EDITUPDATE(IDC_SF_COMBO_NEWENT, OnEditupdateCombo)
ON_CBN_SELCHANGE(IDC_SF_COMBO_NEWENT, OnSelchangeCombo)
ON_BN_CLICKED(IDC_SF_CORINS, OnButton1)
ON_NOTIFY(TVN_SELCHANGED, IDC_SF_STDTREE, OnSelchangedTree)
ON_EN_UPDATE(IDC_SF_EDIT_CONNAME, OnUpdateEdit)
END_MESSAGE_MAP()

CDlgNewCons::CDlgNewCons(CDBSystem* pDBSystem, int, CWnd* pParent)
    : CDialog(IDD_SF_NEWCONS, pParent),
      m_strConHint("全角文字（半角英数字を含む）127文字以内で工事名称を入力してください。"),
      m_strEntHint("全角文字（半角英数字を含む）64文字以内で任意な事業名称を入力してください。\n"
                   "（既に入力した事業を選択することもできます）"),
      m_nNewEnt(0), m_nNewCon(0), m_pEnt(NULL), m_pCon(NULL), m_pDBSystem(pDBSystem)
{
}

CDlgNewCons::~CDlgNewCons()
{
    // The array holds bare pointers to string arrays made in InitKbnInformation, and this object
    // owns them.
    for (INT_PTR i = 0; i < m_aryStdLines.GetSize(); ++i) delete m_aryStdLines[i];
}

int CDlgNewCons::ShowNewCon(long& nEnt, long& nCon)
{
    sfdlg::OwnResources own;
    int result = (int)DoModal();
    // 1 is IDOK and 100 is the end through the CORINS button. With other results the caller's
    // numbers stay as they were.
    if (result == 1 || result == 100) {
        nEnt = m_nNewEnt;
        nCon = m_nNewCon;
    }
    return result;
}

void CDlgNewCons::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SF_STDTREE, m_treeStd);
    DDX_Control(pDX, IDC_SF_COMBO_NEWENT, m_cmbEnt);
    DDX_Control(pDX, IDC_SF_EDIT_CONNAME, m_editCon);
    DDX_Text(pDX, IDC_SF_EDIT_CONNAME, m_strConName);
    // Blanks are stripped only when reading from the dialog, so a name made up of blanks reaches
    // CreateData as empty and is refused there.
    if (pDX->m_bSaveAndValidate) m_strConName = sfdlg::SkipBlanks(m_strConName);
    DDX_Text(pDX, IDC_SF_STDLINES, m_strStd);
    DDX_Text(pDX, IDC_SF_CONHINT, m_strConHint);
    DDX_Text(pDX, IDC_SF_ENTHINT, m_strEntHint);
    if (!pDX->m_bSaveAndValidate) return;
    CString ent;
    m_cmbEnt.GetWindowText(ent);
    Enable(ent);
}

CString CDlgNewCons::EntText()
{
    CString text;
    m_cmbEnt.GetWindowText(text);
    return sfdlg::SkipBlanks(text);
}

// The business text comes as an argument because during a selection change the box still shows the
// old one. The CORINS button does not ask for a construction name, as the chosen record brings it.
void CDlgNewCons::Enable(const CString& entText)
{
    CString con;
    m_editCon.GetWindowText(con);
    bool ent = !sfdlg::SkipBlanks(entText).IsEmpty();
    bool std = !m_strStd.IsEmpty();
    GetDlgItem(IDC_SF_CORINS)->EnableWindow(std && ent);
    GetDlgItem(IDOK)->EnableWindow(std && ent && !sfdlg::SkipBlanks(con).IsEmpty());
}

BOOL CDlgNewCons::OnInitDialog()
{
    CDialog::OnInitDialog();
    sfdlg::AttachHeader(m_header, this, "新規工事の作成",
                        "工事に適用する基準を適用区分のリストから選び、事業名称および工事名称を入力後、"
                        "「OK」ボタンをクリックしてください。\n"
                        "CORINSデータを取り込む場合は、事業名称を入力（選択）後、「CORINSデータの取込」を"
                        "クリックしてください。\n\n"
                        "  ※事業名称は工事の分類を行うための項目です。\n"
                        "     提出に必要な項目ではありませんので、任意な内容を入力してください。",
                        IDI_SF_CONSTRUCTION, 100);
    InitKbnInformation();
    SetDBName();
    return TRUE;
}

void CDlgNewCons::InitKbnInformation()
{
    // Reading the lines of a standard means loading its field names into shared state. The file in
    // use is remembered here and loaded again at the end, otherwise the last standard of the list
    // would stay in force.
    CString previous = sitefields::curXmlFile;
    CKijyunArray& list = CSiteFieldsNameDef::GetKijyunArray();
    // One slot of applicable-standard lines per standard, whatever the
    // length of the list.
    for (INT_PTR i = 0; i < m_aryStdLines.GetSize(); ++i) delete m_aryStdLines[i];
    m_aryStdLines.SetSize(list.GetSize());
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        // A slot is made even for a standard that is left out of the tree, so slot i and standard
        // i stay in step; CreateData passes the same index to SetTekiyoKijyun.
        m_aryStdLines[i] = new CStringArray;
        const KIJYUNINFO& k = list[i];
        if (!k.pCategory || k.pCategory->GetSize() == 0) continue;
        CStringArray words;
        // GetKijyunTree removes the words as it goes, so it gets a copy and the standard's own
        // category list stays whole.
        words.Copy(*k.pCategory);
        HTREEITEM parent = GetKijyunTree(TVI_ROOT, words);
        HTREEITEM item = m_treeStd.InsertItem(k.strName, parent, TVI_LAST);
        m_treeStd.SetItemData(item, (DWORD_PTR)i);
        // A node can be expanded only once it has a child, hence after the insertion.
        m_treeStd.Expand(parent, TVE_EXPAND);
        CSiteFieldsNameDef::InitFieldName(k.strFile);
        m_aryStdLines[i]->Append(sitefields::tekiyoKijyun);
    }
    if (HTREEITEM first = m_treeStd.GetRootItem()) m_treeStd.EnsureVisible(first);
    if (!previous.IsEmpty()) CSiteFieldsNameDef::InitFieldName(previous);
}

// Finds or makes the headings for a path of words and returns the last one. For "A", "B" it takes
// A at the root, then B under A; a later path "A", "C" uses the same A. The array is empty on
// return.
HTREEITEM CDlgNewCons::GetKijyunTree(HTREEITEM hParent, CStringArray& words)
{
    while (words.GetSize() > 0) {
        HTREEITEM found = NULL;
        // TVI_ROOT is a marker and not a real item, so the top level is reached through
        // GetRootItem.
        HTREEITEM child = hParent == TVI_ROOT ? m_treeStd.GetRootItem() : m_treeStd.GetChildItem(hParent);
        for (; child; child = m_treeStd.GetNextSiblingItem(child)) {
            if (m_treeStd.GetItemText(child) == words[0]) {
                found = child;
                break;
            }
        }
        if (!found) {
            found = m_treeStd.InsertItem(words[0], hParent, TVI_LAST);
            // Without this mark the data would be 0, which means the first standard.
            m_treeStd.SetItemData(found, kCategory);
            if (hParent != TVI_ROOT) m_treeStd.Expand(hParent, TVE_EXPAND);
        }
        words.RemoveAt(0);
        hParent = found;
    }
    return hParent;
}

void CDlgNewCons::SetDBName()
{
    for (int i = 0; m_pDBSystem && i < m_pDBSystem->GetItemCount(); ++i) {
        int row = m_cmbEnt.AddString(m_pDBSystem->m_aryEnt[i].strName);
        m_cmbEnt.SetItemData(row, (DWORD_PTR)m_pDBSystem->ItemID(i));
    }
    GetDlgItem(IDC_SF_CORINS)->EnableWindow(FALSE);
    // Writes the hint texts and the name to the controls; Enable then sets the buttons from what
    // the controls hold.
    UpdateData(FALSE);
    Enable(EntText());
}

void CDlgNewCons::OnSelchangedTree(NMHDR*, LRESULT* pResult)
{
    m_strStd.Empty();
    HTREEITEM item = m_treeStd.GetSelectedItem();
    // No selection is treated like a heading. m_strStd then stays empty, and Enable greys both
    // buttons.
    DWORD_PTR slot = item ? m_treeStd.GetItemData(item) : kCategory;
    if (slot != kCategory && (INT_PTR)slot < m_aryStdLines.GetSize())
        for (INT_PTR i = 0; i < m_aryStdLines[slot]->GetSize(); ++i) m_strStd += m_aryStdLines[slot]->GetAt(i) + "\n";
    SetDlgItemText(IDC_SF_STDLINES, m_strStd);
    Enable(EntText());
    *pResult = 0;
}

void CDlgNewCons::OnEditupdateCombo() { Enable(EntText()); }

void CDlgNewCons::OnSelchangeCombo()
{
    CString text;
    int row = m_cmbEnt.GetCurSel();
    // At CBN_SELCHANGE the edit part does not show the new choice yet, so the text is taken from
    // the list row.
    if (row >= 0) m_cmbEnt.GetLBText(row, text);
    Enable(text);
}

void CDlgNewCons::OnUpdateEdit() { Enable(EntText()); }

void CDlgNewCons::OnKillfocusCombo()
{
    CString text;
    m_cmbEnt.GetWindowText(text);
    // The same conversion as in CreateData; the comparison below is exact, and the converted text
    // is written back so the user sees it.
    CStrExt::ConvStdString(text);
    m_cmbEnt.SetWindowText(text);
    m_pEnt = NULL;
    for (int i = 0; i < m_cmbEnt.GetCount(); ++i) {
        CString row;
        m_cmbEnt.GetLBText(i, row);
        if (row == text && m_pDBSystem) {
            m_pEnt = m_pDBSystem->FindByID((int)m_cmbEnt.GetItemData(i));
            break;
        }
    }
}

// Checks the input, finds or makes the business, then makes the construction in it. Returns 0
// after a message, which keeps the dialog open, and 1 on success; the new numbers are stored only
// in that case.
int CDlgNewCons::CreateData()
{
    CString ent = EntText();
    if (ent.IsEmpty()) {
        AfxMessageBox("事業名称を選択、または新規に入力してください。", MB_OK);
        m_cmbEnt.SetFocus();
        return 0;
    }
    if (m_strConName.IsEmpty()) {
        AfxMessageBox("工事名称を入力してください。", MB_OK);
        m_editCon.SetFocus();
        return 0;
    }
    CStrExt::ConvStdString(ent);
    // Lengths count bytes while the message speaks of full-width characters: 128 bytes are 64 of
    // them, and the 254 allowed for the construction name are 127. A text that is too long is cut,
    // not refused.
    if (ent.GetLength() > 128) {
        CString text;
        text.Format(sfdlg::Text(IDS_SF_TOOLONG), "事業名称", 64);
        AfxMessageBox(text, MB_OK);
        ent = ent.Left(sfdlg::CutLength(ent, 128));
    }
    // The business shown in the box, else one of that name, else a new one;
    // a business made for a refused construction name is used again.
    m_pEnt = m_pDBSystem ? m_pDBSystem->FindByName(ent) : NULL;
    if (!m_pEnt && m_pDBSystem) m_pEnt = m_pDBSystem->Create(ent);
    if (!m_pEnt) {
        AfxMessageBox("事業を作成できませんでした。", MB_OK | MB_ICONSTOP);
        m_cmbEnt.SetFocus();
        return 0;
    }
    // From here on each return is preceded by Exit; a new way out has to do the same.
    m_pEnt->Init(0);
    CString name = m_strConName;
    CStrExt::ConvStdString(name);
    if (name.GetLength() > 254) {
        CString text;
        text.Format(sfdlg::Text(IDS_SF_TOOLONG), "工事名称", 127);
        AfxMessageBox(text, MB_OK);
        name = name.Left(sfdlg::CutLength(name, 254));
    }
    // Names are compared within this business, so another business may hold a construction of the
    // same name.
    for (int i = 0; i < m_pEnt->Count(); ++i) {
        if (m_pEnt->ItemName(i) == name) {
            m_pEnt->Exit();
            sfdlg::Message(IDS_SF_SAMECONNAME);
            m_editCon.SetFocus();
            m_editCon.SetSel(0, -1);
            m_editCon.SendMessage(EM_SCROLLCARET);
            return 0;
        }
    }
    HTREEITEM item = m_treeStd.GetSelectedItem();
    DWORD_PTR slot = item ? m_treeStd.GetItemData(item) : kCategory;
    // A heading has no standard index to pass on, so nothing is created for it.
    m_pCon = slot == kCategory ? NULL : m_pEnt->CreateItem(name, NULL, 1);
    if (!m_pCon) {
        m_pEnt->Exit();
        sfdlg::Message(IDS_SF_SAMECONNAME);
        m_editCon.SetFocus();
        return 0;
    }
    m_pCon->Init(1, 1);
    m_pCon->SetTekiyoKijyun((int)slot);
    // Asked after SetTekiyoKijyun, since the first records to create depend on the standard just
    // set: 7 gets an institution with a building, 10 an institution if it has none, 8 and 9 a
    // CreateRou call, the others nothing.
    switch (m_pCon->GetEnterKbn()) {
    case 7:
        if (CInstitution* ins = m_pCon->CreateIns("新規施設名称")) ins->Create("新規建築物名称");
        break;
    case 10:
        m_pCon->GetItemInfoIns(m_pCon->ID());
        if (m_pCon->CountIns() == 0) m_pCon->CreateIns("新規施設名称");
        break;
    case 8:
    case 9:
        m_pCon->CreateRou();
        break;
    default:
        break;
    }
    // The numbers are copied before the objects are closed, the construction first and then the
    // business that holds it.
    m_nNewEnt = m_pEnt->ID();
    m_nNewCon = m_pCon->ID();
    m_pCon->Exit();
    m_pEnt->Exit();
    m_pCon = NULL;
    return 1;
}

void CDlgNewCons::OnOK()
{
    if (!UpdateData(TRUE)) return;
    if (CreateData() == 1) EndDialog(IDOK);
}

void CDlgNewCons::OnButton1()
{
    UpdateData(TRUE);
    CCorinsMst master(NULL);
    master.Init();
    CStringArray record;
    int result = ChooseCorinsRecord(this, &master, record);
    // Runs before the result is tested, so the master is closed after a cancelled choice too.
    master.Exit();
    if (result != IDOK) return;
    m_aryCorins.Copy(record);
    // The second field of the record serves as the construction name. A shorter record gives an
    // empty name, which CreateData refuses. The member is set as well as the control because
    // CreateData reads the member.
    m_strConName = record.GetSize() > 1 ? record[1] : CString();
    m_editCon.SetWindowText(m_strConName);
    if (CreateData() == 1) EndDialog(100);
}
