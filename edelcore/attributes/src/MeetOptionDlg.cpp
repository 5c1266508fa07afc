// The default value pages of the settings dialog.
#include "MeetOptionDlg.h"

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "WorkTypeDlg.h"
#include "widgets/SettingsDialog.h"

// Only run-time class information is declared for the base: its constructor needs a template id
// and the m_b16 flag, so dynamic creation is left to the two derived classes.
IMPLEMENT_DYNAMIC(CMeetOpBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CMeetOpBase, CPropertyPage)
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ENABLE, OnEnable)
  ON_BN_CLICKED(IDC_DRAWS_SELECT, OnDrawsSelect)
  ON_BN_CLICKED(IDC_DRAWF_SELECT, OnDrawfSelect)
  ON_BN_CLICKED(IDC_DRAWS_DELETE, OnDrawsDelete)
  ON_BN_CLICKED(IDC_DRAWF_DELETE, OnDrawfDelete)
END_MESSAGE_MAP()

CMeetOpBase::CMeetOpBase(UINT nIDTemplate, bool b16) : CPropertyPage(nIDTemplate), m_b16(b16) {}
CMeetOpBase::~CMeetOpBase() = default;

// Gives the members their windows. DDX_Control fails on an id that the template lacks, so the
// exchange follows m_b16, and the members that belong to the other variant stay without a window.
void CMeetOpBase::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENABLE, m_chkEnable);
  DDX_Control(pDX, IDC_MAKER, m_cmbMaker);
  DDX_Control(pDX, IDC_SUBMIT, m_cmbSubmit);
  DDX_Control(pDX, IDC_MEETTYPE, m_cmbMeetType);
  if (!m_b16) DDX_Control(pDX, IDC_OTHRSTYPE, m_cmbOthrsType);
  DDX_Control(pDX, IDC_DRAWS_DRAWER, m_edtDrawsDrawer);
  DDX_Control(pDX, IDC_DRAWS_SCALE, m_edtDrawsScale);
  DDX_Control(pDX, IDC_DRAWF_DRAWER, m_edtDrawfDrawer);
  DDX_Control(pDX, IDC_DRAWF_SCALE, m_edtDrawfScale);
  if (m_b16) {
    DDX_Control(pDX, IDC_DRAWS_KINDNUM, m_edtDrawsKindNum);
    DDX_Control(pDX, IDC_DRAWS_KIND, m_edtDrawsKind);
    DDX_Control(pDX, IDC_DRAWF_KINDNUM, m_edtDrawfKindNum);
    DDX_Control(pDX, IDC_DRAWF_KIND, m_edtDrawfKind);
  }
}

CBaseDoc* CMeetOpBase::GetDoc() { return attrpage::Doc(); }
CNodeOb* CMeetOpBase::GetCtrlDataNode() { return attrpage::EtcCtrlData(); }
CNodeOb* CMeetOpBase::GetExplainNode() { return attrpage::EtcExplainData(); }

// The base call runs DoDataExchange, which attaches the controls that the next two steps use.
// LoadOption comes last because SelectExact can pick only an item its box already holds.
BOOL CMeetOpBase::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  SetComboCtrl();
  LoadOption();
  return TRUE;
}

void CMeetOpBase::SetComboCtrl() {
  m_cmbMaker.SetCtrlName("maker");
  m_cmbSubmit.SetCtrlName("submit");
  m_cmbMeetType.SetCtrlName("meet_type");
  m_cmbOthrsType.SetCtrlName("othrs_type");
  m_edtDrawsDrawer.SetCtrlName("draw_drawer");
  m_edtDrawsScale.SetCtrlName("draw_scale");
  m_edtDrawfDrawer.SetCtrlName("draw_drawer");
  m_edtDrawfScale.SetCtrlName("draw_scale");
  m_edtDrawsKindNum.SetCtrlName("draw_conkindnum");
  m_edtDrawsKind.SetCtrlName("draw_conkind");
  m_edtDrawfKindNum.SetCtrlName("draw_conkindnum");
  m_edtDrawfKind.SetCtrlName("draw_conkind");
  CNodeOb* pCtrl = GetCtrlDataNode();
  CNodeOb* pExplain = GetExplainNode();
  CClrComboBox* combos[] = {&m_cmbMaker, &m_cmbSubmit, &m_cmbMeetType, &m_cmbOthrsType};
  CClrEdit* edits[] = {&m_edtDrawsDrawer, &m_edtDrawsScale, &m_edtDrawfDrawer, &m_edtDrawfScale,
                       &m_edtDrawsKindNum, &m_edtDrawsKind, &m_edtDrawfKindNum, &m_edtDrawfKind};
  // The members that exist in one variant only stand at the end of each array, so a shorter count
  // leaves them out. With m_b16 set, 3 combos omit m_cmbOthrsType and all 8 edits are used;
  // otherwise all 4 combos and the first 4 edits are. A control added to the arrays must keep this
  // order.
  const int nCombos = m_b16 ? 3 : 4, nEdits = m_b16 ? 8 : 4;
  for (int i = 0; i < nCombos; ++i) {
    combos[i]->SetCtrlInfo(pCtrl);
    if (!m_b16) combos[i]->SetExplainData(pExplain);
  }
  for (int i = 0; i < nEdits; ++i) {
    edits[i]->SetCtrlInfo(pCtrl);
    edits[i]->SetExplainData(pExplain);
  }
}

namespace {
// Selects the first item that equals the value in full, case included. With the items "ABC", "ab"
// and "AB", the value "AB" selects index 2, where a prefix search would stop at 0. An empty value,
// a box without a window or a missing match leaves the selection as it was.
void SelectExact(CComboBox& box, const CString& strValue) {
  if (strValue.IsEmpty() || !::IsWindow(box.GetSafeHwnd())) return;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString s;
    box.GetLBText(i, s);
    if (s == strValue) {
      box.SetCurSel(i);
      return;
    }
  }
}
// A control without a window reads as an empty string.
CString TextOf(CWnd& w) {
  CString s;
  if (::IsWindow(w.GetSafeHwnd())) w.GetWindowText(s);
  return s;
}
}  // namespace

void CMeetOpBase::LoadOption() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  SelectExact(m_cmbMaker, pDoc->GetMeetMaker());
  SelectExact(m_cmbSubmit, pDoc->GetMeetSubmit());
  SelectExact(m_cmbMeetType, pDoc->GetMeetType());
  if (!m_b16) SelectExact(m_cmbOthrsType, pDoc->GetOthrsType());
  m_edtDrawsDrawer.SetWindowText(pDoc->GetDrawsDrawer());
  m_edtDrawsScale.SetWindowText(pDoc->GetDrawsScale());
  m_edtDrawfDrawer.SetWindowText(pDoc->GetDrawfDrawer());
  m_edtDrawfScale.SetWindowText(pDoc->GetDrawfScale());
  if (m_b16) {
    m_edtDrawsKindNum.SetWindowText(pDoc->GetDrawsConKindNum());
    m_edtDrawsKind.SetWindowText(pDoc->GetDrawsConKind());
    m_edtDrawfKindNum.SetWindowText(pDoc->GetDrawfConKindNum());
    m_edtDrawfKind.SetWindowText(pDoc->GetDrawfConKind());
  }
  // Setting the check mark from code sends no BN_CLICKED, so OnEnable does not run, and EnableCtrl
  // must be called here to bring the other controls in line with the stored flag.
  int bEnable = pDoc->GetMeetOpEnable() ? 1 : 0;
  m_chkEnable.SetCheck(bEnable ? BST_CHECKED : BST_UNCHECKED);
  EnableCtrl(bEnable);
}

// The texts are written back whether or not the enable box is checked, so switching the defaults
// off does not discard them. Without a document the entries are dropped.
void CMeetOpBase::SaveOption() {
  CBaseDoc* pDoc = GetDoc();
  if (!pDoc) return;
  pDoc->SetMeetOpEnable(m_chkEnable.GetCheck() == BST_CHECKED ? 1 : 0);
  pDoc->SetMeetMaker(TextOf(m_cmbMaker));
  pDoc->SetMeetSubmit(TextOf(m_cmbSubmit));
  pDoc->SetMeetType(TextOf(m_cmbMeetType));
  if (!m_b16) pDoc->SetOthrsType(TextOf(m_cmbOthrsType));
  pDoc->SetDrawsDrawer(TextOf(m_edtDrawsDrawer));
  pDoc->SetDrawsScale(TextOf(m_edtDrawsScale));
  pDoc->SetDrawfDrawer(TextOf(m_edtDrawfDrawer));
  pDoc->SetDrawfScale(TextOf(m_edtDrawfScale));
  if (m_b16) {
    pDoc->SetDrawsConKindNum(TextOf(m_edtDrawsKindNum));
    pDoc->SetDrarsConKind(TextOf(m_edtDrawsKind));
    pDoc->SetDrawfConKindNum(TextOf(m_edtDrawfKindNum));
    pDoc->SetDrawfConKind(TextOf(m_edtDrawfKind));
  }
}

// The check box itself is left out, since it has to stay usable to switch the rest on again.
void CMeetOpBase::EnableCtrl(int bEnable) {
  attrpage::EnableCtrls(this, {IDC_MAKER, IDC_SUBMIT, IDC_MEETTYPE, IDC_DRAWS_DRAWER, IDC_DRAWS_SCALE,
                               IDC_DRAWF_DRAWER, IDC_DRAWF_SCALE}, bEnable != 0);
  if (m_b16)
    attrpage::EnableCtrls(this, {IDC_DRAWS_KINDNUM, IDC_DRAWS_KIND, IDC_DRAWF_KINDNUM, IDC_DRAWF_KIND,
                                 IDC_DRAWS_SELECT, IDC_DRAWF_SELECT}, bEnable != 0);
  else
    attrpage::EnableCtrls(this, {IDC_OTHRSTYPE}, bEnable != 0);
}

void CMeetOpBase::OnEnable() { EnableCtrl(m_chkEnable.GetCheck() == BST_CHECKED ? 1 : 0); }

// A window gets WM_DESTROY while its child windows still exist, so SaveOption can read their texts
// here.
void CMeetOpBase::OnDestroy() {
  // Stored only when the hosting options dialog was closed with OK.
  auto* pHost = dynamic_cast<CSettingsDialog*>(GetParent());
  // A parent of another class makes the cast give null, and nothing is stored.
  if (pHost && pHost->GetClickedOkFlg()) SaveOption();
  CPropertyPage::OnDestroy();
}

// Fills only the two edits; the document gets the choice later, through SaveOption. Cancelling
// keeps the previous number and name.
void CMeetOpBase::ChooseWorkType(CClrEdit& num, CClrEdit& kind) {
  CConTypeSelectDlg dlg;
  if (dlg.DoModal() != IDOK) return;
  num.SetWindowText(dlg.GetConTypeNum());
  kind.SetWindowText(dlg.GetConTypeTarget());
  // The notice appears only for a type that was not taken from the list, and only under a civil
  // standard. It changes nothing, as the edits are already filled.
  if (!dlg.m_bFromList && attrpage::IsCivilStandard(attrpage::Criterion()))
    AfxMessageBox(
        "「その他の工種を追加」が選択されました。\n\n「その他の工種を追加」を選択した場合、図面種類に「その他の図面種類」を指定してください。",
        MB_OK | MB_ICONINFORMATION);
}

void CMeetOpBase::OnDrawsSelect() { ChooseWorkType(m_edtDrawsKindNum, m_edtDrawsKind); }
void CMeetOpBase::OnDrawfSelect() { ChooseWorkType(m_edtDrawfKindNum, m_edtDrawfKind); }

// Clears the edits alone, so closing the options without OK leaves the stored pair in the
// document.
void CMeetOpBase::OnDrawsDelete() {
  m_edtDrawsKindNum.SetWindowText("");
  m_edtDrawsKind.SetWindowText("");
}

void CMeetOpBase::OnDrawfDelete() {
  m_edtDrawfKindNum.SetWindowText("");
  m_edtDrawfKind.SetWindowText("");
}

// The flag given to the base must fit the class's template: false expects the IDC_OTHRSTYPE box,
// true expects the four kind edits instead.
IMPLEMENT_DYNCREATE(CMeetOp, CMeetOpBase)
CMeetOp::CMeetOp() : CMeetOpBase(IDD, false) {}
CMeetOp::~CMeetOp() = default;

IMPLEMENT_DYNCREATE(CMeet16Op, CMeetOpBase)
CMeet16Op::CMeet16Op() : CMeetOpBase(IDD, true) {}
CMeet16Op::~CMeet16Op() = default;
