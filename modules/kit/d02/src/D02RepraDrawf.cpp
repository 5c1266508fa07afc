// The completed drawings' pages, sheet, view, dialogs and default values.
#include "D02RepraDrawf.h"

#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFilePage.h"
#include "widgets/SettingsDialog.h"

namespace {

// Element names in the record's tree. A record may hold several children of either name, and the
// page shows the first of them.
const char kFloor[] = "階数";
const char kKind[] = "工事種別";

// The hint values must equal the numbers passed to UpdateAllViews; the document sends 1326 as a
// plain number when it closes.
enum : UINT {
  WM_ITEM_LOADITEM = WM_DLV_LOADITEM,  // 1126
  kHintReadOnlyOn = 1231, kHintReadOnlyOff = 1324, kHintSaveHistory = 1326, kHintReload = 3262,
};

// A control has no window until its page or dialog has been created, and its text then reads as
// empty.
CString WindowText(CWnd& w) {
  CString s;
  if (w.GetSafeHwnd()) w.GetWindowText(s);
  return s;
}

// Empty stands both for a list without a selection and for a control without a window.
CString SelectedText(CComboBox& box) {
  CString s;
  int n = box.GetSafeHwnd() ? box.GetCurSel() : CB_ERR;
  if (n != CB_ERR) box.GetLBText(n, s);
  return s;
}

// Exact match; no selection for a text the list does not hold.
void SelectExact(CComboBox& box, const CString& strText) {
  if (!box.GetSafeHwnd()) return;
  // An empty text goes straight to "no selection" instead of being searched for in the list.
  int n = strText.IsEmpty() ? CB_ERR : box.FindStringExact(-1, strText);
  box.SetCurSel(n == CB_ERR ? -1 : n);
}

// The text of the node's first child of that name; sets it from the page's
// control first when asked.
CString FirstText(CNodeOb* pNode, const char* pszName) {
  std::vector<CString> texts = repra::ChildTexts(pNode, pszName);
  // A missing child and a child without text both come back as an empty string; callers that need
  // the difference use GetChild.
  return texts.empty() ? CString() : texts.front();
}

// Changes an existing child only; it does not create one. The old content is removed as a whole,
// and an empty text leaves the element in place with nothing in it.
void SetFirstText(CNodeOb* pNode, const char* pszName, const CString& strText) {
  CNodeOb* pFirst = pNode ? pNode->GetChild(pszName) : nullptr;
  if (!pFirst) return;
  pFirst->DelAllChild(1);
  if (!strText.IsEmpty()) pFirst->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

// Called after edits made directly in the tree, which bypass the bound controls.
void Modified() {
  if (CBaseDoc* pDoc = attrpage::Doc()) pDoc->DocModified(1);
}

}  // namespace

namespace repra {

// Used for the view lookup, as the sheet's data name and as the kind passed to the document, so
// all of these must stay the same text.
const char kDrawfKind[] = "drawingf";

// Collects the direct child elements of that name in tree order. Elements without text are kept as
// empty strings, so index 0 is the first such element even when it is blank.
std::vector<CString> ChildTexts(CNodeOb* pNode, const char* pszName) {
  std::vector<CString> texts;
  if (!pNode) return texts;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* p = pNode->GetChild(i);
    if (!p || p->GetNodeType() != CNodeOb::NODE_ELEMENT || p->EleName() != pszName) continue;
    CString s;
    p->GetChildText(&s);
    texts.push_back(s);
  }
  return texts;
}

// Removes every child element of that name, then creates one for each text. An empty vector
// therefore leaves none behind, while an empty string in it still creates an element without a
// text node.
void ReplaceChildren(CNodeOb* pNode, const char* pszName, const std::vector<CString>& texts) {
  if (!pNode) return;
  int nAt = -1;
  // Going backwards keeps the unvisited indexes valid and leaves nAt at the first match. For
  // children name, floor, note, floor it deletes index 3, then 1, and ends with nAt = 1. It stays
  // -1 when nothing matched.
  for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* p = pNode->GetChild(i);
    if (!p || p->GetNodeType() != CNodeOb::NODE_ELEMENT || p->EleName() != pszName) continue;
    nAt = i;
    pNode->DelChild(p, 1);
  }
  for (const CString& s : texts) {
    auto* pNew = new CNodeOb(CString(pszName), nullptr);
    if (!s.IsEmpty()) pNew->AddChild(s, static_cast<UINT>(CNodeOb::NODE_TEXT));
    if (nAt < 0 || nAt >= pNode->GetChildCnt())
      pNode->AddChild(pNew);
    else
      pNode->InsertChild(pNew, nAt++);
  }
}

CRuntimeClass* DrawfViewClass(const char* pszDataName) {
  // The null test comes first, so a missing name is never turned into a CString. A null result
  // tells the caller that the name belongs to another view.
  return pszDataName && CString(pszDataName) == kDrawfKind ? RUNTIME_CLASS(CDrawfView) : nullptr;
}

kit::OptionPage DrawfDefPage(const char* pszParentCaption) {
  return {RUNTIME_CLASS(CDrawfDefOp), "既定値の設定 - 完成図", CDrawfDefOp::IDD, kit::kDefaultsInfo, pszParentCaption};
}

}  // namespace repra

// ---- Pages ------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDrawfPageBase, CPropertyPage)
BEGIN_MESSAGE_MAP(CDrawfPageBase, CPropertyPage)
END_MESSAGE_MAP()

std::vector<attrpage::CtrlEntry> CDrawfPageBase::Table() {
  std::vector<attrpage::CtrlEntry> t;
  // Built anew from Ctls() on each call. The entries point at the page's own controls, so the
  // table must not outlive the page. A derived page describes its controls once in Ctls(), and
  // attaching, binding and locking all follow from that.
  for (const Ctl& c : Ctls()) t.push_back({c.pWnd, c.pszName, attrpage::kExplain | attrpage::kLists, true});
  return t;
}

// The "drawingf" entries of the document's trees, as the sheet picked them.
attrpage::Trees CDrawfPageBase::Trees() { return attrpage::SheetTrees(m_pParentSheet); }

void CDrawfPageBase::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  // Each id must exist in the page's dialog template, because DDX_Control cannot attach a control
  // that is not there.
  for (const Ctl& c : Ctls()) DDX_Control(pDX, c.nId, *c.pWnd);
}

BOOL CDrawfPageBase::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the controls. The parent is stored next
  // because Trees() reads it, and only then can the controls be started.
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), Trees());
  return TRUE;
}

// Turns the tab highlight on, and OnKillActive turns it off again, so the two must stay paired.
BOOL CDrawfPageBase::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CDrawfPageBase::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

int CDrawfPageBase::SetData(CNodeOb* pNode) {
  // Without a window the controls are not attached yet and there is nothing to bind. The result is
  // 0 in either case and carries no meaning.
  if (!pNode || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pNode);
  return 0;
}

// Returns 0 when the page has no window, which the sheet treats like a path not found here and
// goes on to the next page.
int CDrawfPageBase::SelectEditCtrl(CString strDataPath) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Table();
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, 0);
}

void CDrawfPageBase::ReadOnlyCon(int bReadOnly) {
  if (!GetSafeHwnd()) return;
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::ReadOnlyControls(t.data(), static_cast<int>(t.size()), bReadOnly);
}

// The two range entries rely on the numeric order of the ids: a control outside IDC_NAME to
// IDC_CADFILE does not reach OnChangedCtrls. Check this when adding a control or renumbering.
IMPLEMENT_DYNCREATE(CDrawfRepraPage1, CDrawfPageBase)
BEGIN_MESSAGE_MAP(CDrawfRepraPage1, CDrawfPageBase)
  ON_NOTIFY_RANGE(CLRN_CHANGE, CDrawfRepraPage1::IDC_NAME, CDrawfRepraPage1::IDC_CADFILE, OnChangedCtrls)
  ON_NOTIFY_RANGE(CLRN_SELCHANGE, CDrawfRepraPage1::IDC_NAME, CDrawfRepraPage1::IDC_CADFILE, OnChangedCtrls)
  ON_BN_CLICKED(CDrawfRepraPage1::IDC_FLOOR_BTN, OnDrawfFloorBtn)
  ON_BN_CLICKED(CDrawfRepraPage1::IDC_KIND_BTN, OnDrawfKindBtn)
END_MESSAGE_MAP()

CDrawfRepraPage1::CDrawfRepraPage1() : CDrawfPageBase(IDD) {}
CDrawfRepraPage1::~CDrawfRepraPage1() = default;

// The name beside each id links the control to its entry in the set-up trees. The floor and kind
// dialogs and the default values page use the same names, so a change here has to be made there
// too.
std::vector<CDrawfPageBase::Ctl> CDrawfRepraPage1::Ctls() {
  return {{&m_edtName, IDC_NAME, "drawingf_name"},           {&m_cmbType, IDC_TYPE, "drawingf_type"},
          {&m_edtFloor, IDC_FLOOR, "drawingf_floor"},        {&m_edtAll, IDC_ALL, "drawingf_all"},
          {&m_edtNum, IDC_NUM, "drawingf_num"},              {&m_edtScale, IDC_SCALE, "drawingf_scale"},
          {&m_cmbCadFile, IDC_CADFILE, "drawingf_cadfile"},  {&m_edtInstCode, IDC_INSTCODE, "drawingf_instcode"},
          {&m_edtBuildCode, IDC_BUILDCODE, "drawingf_buildcode"}, {&m_cmbKind, IDC_KIND, "drawingf_kind"}};
}

void CDrawfRepraPage1::SaveHistoryCandidate() {
  // Hands the page's controls to SaveLists with the sheet's trees. The view triggers it on the
  // save-history hint, which the document sends while closing.
  std::vector<attrpage::CtrlEntry> t = Table();
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), Trees());
}

CNodeOb* CDrawfRepraPage1::CurrentNode() {
  // Goes from the page to the sheet and on to the view that contains it, and asks for the record
  // at that moment, so the page keeps no node pointer of its own. Null when the sheet sits in some
  // other window.
  auto* pView = DYNAMIC_DOWNCAST(CItemInputView, m_pParentSheet ? m_pParentSheet->GetParent() : nullptr);
  return pView ? pView->GetCurrentNode() : nullptr;
}

void CDrawfRepraPage1::OnChangedCtrls(UINT, NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  *pResult = 0;
}

void CDrawfRepraPage1::OnDrawfFloorBtn() {
  CNodeOb* pNode = CurrentNode();
  if (!pNode) {
    AfxMessageBox("ｴﾗｰ:void CDrawfRepraPage1::OnDrawfFloorBtn()", MB_OK);
    return;
  }
  // What was typed on the page is the first floor the dialog shows.
  if (pNode->GetChild(kFloor)) {
    SetFirstText(pNode, kFloor, WindowText(m_edtFloor));
    Modified();
  }
  CDrawfFloorDlg dlg(pNode, this);
  dlg.DoModal();
  // The dialog edits the tree, not this page, so the control is bound again and given the first
  // floor. After Cancel that is the text stored above.
  CString strFirst = FirstText(pNode, kFloor);
  m_edtFloor.SetDataToCtrl(pNode);
  m_edtFloor.SetWindowText(strFirst);
}

void CDrawfRepraPage1::OnDrawfKindBtn() {
  CNodeOb* pNode = CurrentNode();
  if (!pNode) return;
  if (pNode->GetChild(kKind)) {
    // The same round trip as for the floors, with the list's selection in place of typed text.
    SetFirstText(pNode, kKind, SelectedText(m_cmbKind));
    Modified();
  }
  CDrawfKindDlg dlg(pNode, this);
  dlg.DoModal();
  m_cmbKind.SetDataToCtrl(pNode);
  // Clears the selection when the first kind is absent or not in the list.
  SelectExact(m_cmbKind, FirstText(pNode, kKind));
}

IMPLEMENT_DYNCREATE(CDrawfRepraPage2, CDrawfPageBase)
CDrawfRepraPage2::CDrawfRepraPage2() : CDrawfPageBase(IDD) {}
CDrawfRepraPage2::~CDrawfRepraPage2() = default;
std::vector<CDrawfPageBase::Ctl> CDrawfRepraPage2::Ctls() { return {{&m_edtNote, IDC_NOTE, "drawingf_receivenote"}}; }

IMPLEMENT_DYNCREATE(CDrawfRepraPage3, CDrawfPageBase)
CDrawfRepraPage3::CDrawfRepraPage3() : CDrawfPageBase(IDD) {}
CDrawfRepraPage3::~CDrawfRepraPage3() = default;
// These ids are written as numbers and must match the controls in this page's dialog template.
std::vector<CDrawfPageBase::Ctl> CDrawfRepraPage3::Ctls() {
  return {{&m_edtReserve1, 25091, "drawingf_reserve1"},
          {&m_edtReserve2, 25092, "drawingf_reserve2"},
          {&m_edtReserve3, 25093, "drawingf_reserve3"}};
}

// ---- Sheet --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDrawfSheet, CDrawingSheetBase)

CDrawfSheet::CDrawfSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CDrawingSheetBase("営繕工事", pParentWnd, iSelectPage) {
  // The name is set before the pages are added. The order of the AddPage calls is the order of the
  // tabs.
  SetDataName(repra::kDrawfKind);
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

CDrawfSheet::~CDrawfSheet() {
  // The pages are members of this class and are destroyed before the base class. Closing the
  // window and taking the pages out here, last one first, keeps the base from holding pointers to
  // pages that no longer exist.
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CDrawfSheet::OnInitDialog() {
  BOOL b = CDrawingSheetBase::OnInitDialog();
  // Measured after the base call, when the sheet and its first page have their windows.
  m_size = FirstPageSize(this);
  return b;
}

int CDrawfSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  // The sheet passes the same node to all three pages; a page without a window ignores it.
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  return 0;
}

void CDrawfSheet::SelectEditCtrl(CString strDataPath, int) {
  if (m_page1.SelectEditCtrl(strDataPath)) return;
  m_page2.SelectEditCtrl(strDataPath);
}

int CDrawfSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  m_page2.SaveHistoryCandidate();
  return 1;
}

void CDrawfSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
}

// ---- View ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawfView, CItemInputView)

CDrawfView::CDrawfView() : CItemInputView(new CDrawfSheet) {}

// Null when the view has no document or one of another class. The Doc methods below then do
// nothing.
CRepraDoc* CDrawfView::GetRepraDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CRepraDoc, pDoc) : nullptr;
}

int CDrawfView::SetData() {
  if (!m_pNode) return 0;
  // The sheet is filled only once its window exists. The page of original files gets the node
  // either way, so both show the same record.
  int n = GetDrawfSheet()->SheetWnd()->GetSafeHwnd() ? m_pSheet->SetData(m_pNode) : 0;
  if (COrgFilePageCommon* pPage = GetOrgFilePage()) pPage->SetData(m_pNode);
  return n;
}

// Read-only hints switch all pages, with 1231 giving 1 and 1324 giving 0. Hints not listed are
// ignored, among them 1229 from the document's renumbering and the 0 that MFC sends on the first
// update.
void CDrawfView::OnUpdate(CView*, LPARAM lHint, CObject*) {
  bool bSheet = m_pSheet && m_pSheet->SheetWnd()->GetSafeHwnd();
  switch (lHint) {
    case kHintReadOnlyOn:
    case kHintReadOnlyOff:
      if (bSheet) m_pSheet->ReadOnlyCon(lHint == kHintReadOnlyOn ? 1 : 0);
      break;
    case kHintSaveHistory:
      if (m_pSheet) m_pSheet->SaveHistoryCandidate();
      break;
    case kHintReload:
      SetData();
      break;
    default:
      break;
  }
}

LRESULT CDrawfView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_LOADITEM) {
    // The message carries the node pointer in wParam. Zero leaves the present record shown, and
    // the message counts as handled in both cases. Only the pointer is kept, so the node must stay
    // alive while it is shown.
    if (wParam) {
      m_pNode = reinterpret_cast<CNodeOb*>(wParam);
      SetData();
    }
    return 0;
  }
  return CItemInputView::WindowProc(message, wParam, lParam);
}

// This and the next three methods pass the view's requests to the document and add what it needs
// to place the files: the current record, the drawing kind, or both.
void CDrawfView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  if (CRepraDoc* pDoc = GetRepraDoc())
    pDoc->AddDrawingfOrgFiles(m_pNode, pPaths, repra::kDrawfKind, pProc, lUser, pNew, nHint);
}

// strCreated is left as the caller set it when there is no repair document.
void CDrawfView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CRepraDoc* pDoc = GetRepraDoc()) pDoc->AddDrawingfNewOrgFile(m_pNode, strName, strCreated, repra::kDrawfKind, 1);
}

void CDrawfView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CRepraDoc* pDoc = GetRepraDoc())
    pDoc->AddDrawingfOrgFromTemplate(m_pNode, strName, strTemplate, repra::kDrawfKind, strCreated, 1);
}

void CDrawfView::DocUpdateIndex(CNodeList* pRecords) {
  if (CRepraDoc* pDoc = GetRepraDoc()) pDoc->SetOrgFileOrder(pRecords, repra::kDrawfKind);
}

// ---- Floor and kind dialogs --------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDrawfFloorDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrawfFloorDlg::CDrawfFloorDlg(CNodeOb* pNode, CWnd* pParent) : CDialog(IDD, pParent), m_pNode(pNode) {}

void CDrawfFloorDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Relies on five consecutive ids starting at IDC_FIRST, in the order in which the floors are
  // shown.
  for (int i = 0; i < 5; ++i) DDX_Control(pDX, IDC_FIRST + i, m_edt[i]);
}

BOOL CDrawfFloorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  attrpage::RestorePlacement(this, "DrawfFloorDlg_Placement");
  CNodeOb* pDefs = attrpage::EtcCtrlData();
  std::vector<CString> floors = repra::ChildTexts(m_pNode, kFloor);
  for (int i = 0; i < 5; ++i) {
    // All five boxes use the name of the page's floor field and so get the same set-up data. With
    // two floors stored, boxes 0 and 1 are filled and the other three are blank.
    m_edt[i].SetCtrlName("drawingf_floor");
    if (pDefs) m_edt[i].SetCtrlInfo(pDefs);
    m_edt[i].SetWindowText(i < static_cast<int>(floors.size()) ? floors[i] : CString());
  }
  return TRUE;
}

// The floors typed, in order; one empty floor when none was.
void CDrawfFloorDlg::OnOK() {
  std::vector<CString> floors;
  for (CClrEdit& e : m_edt) {
    // Blank boxes are skipped, so gaps close up: "1F", blank, "3F" is collected as two floors. The
    // tree changes only here, which is why Cancel leaves it alone.
    CString s = WindowText(e);
    if (!s.IsEmpty()) floors.push_back(s);
  }
  if (floors.empty()) floors.push_back(CString());
  repra::ReplaceChildren(m_pNode, kFloor, floors);
  Modified();
  CDialog::OnOK();
}

void CDrawfFloorDlg::OnDestroy() {
  // Saved before the base call, while the window still has its position. WM_DESTROY arrives after
  // OK and Cancel alike, so the placement is kept in both cases.
  attrpage::SavePlacement(this, "DrawfFloorDlg_Placement");
  CDialog::OnDestroy();
}

BEGIN_MESSAGE_MAP(CDrawfKindDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrawfKindDlg::CDrawfKindDlg(CNodeOb* pNode, CWnd* pParent) : CDialog(IDD, pParent), m_pNode(pNode) {}

void CDrawfKindDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // As in the floor dialog, the five lists must have consecutive ids from IDC_FIRST.
  for (int i = 0; i < 5; ++i) DDX_Control(pDX, IDC_FIRST + i, m_cmb[i]);
}

BOOL CDrawfKindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  attrpage::RestorePlacement(this, "DrawfKindDlg_Placement");
  CNodeOb* pDefs = attrpage::EtcCtrlData();
  std::vector<CString> kinds = repra::ChildTexts(m_pNode, kKind);
  for (int i = 0; i < 5; ++i) {
    m_cmb[i].SetCtrlName("drawingf_kind");
    // The set-up data goes in before SelectExact, which can find only what the list already holds.
    // Boxes beyond the stored kinds stay without a selection.
    if (pDefs) m_cmb[i].SetCtrlInfo(pDefs);
    SelectExact(m_cmb[i], i < static_cast<int>(kinds.size()) ? kinds[i] : CString());
  }
  return TRUE;
}

void CDrawfKindDlg::OnOK() {
  std::vector<CString> kinds;
  for (CClrComboBox& c : m_cmb) {
    // Takes the chosen list entries and skips boxes without a selection, then replaces the
    // record's kinds in one go.
    CString s = SelectedText(c);
    if (!s.IsEmpty()) kinds.push_back(s);
  }
  repra::ReplaceChildren(m_pNode, kKind, kinds);
  Modified();
  CDialog::OnOK();
}

void CDrawfKindDlg::OnDestroy() {
  attrpage::SavePlacement(this, "DrawfKindDlg_Placement");
  CDialog::OnDestroy();
}

// ---- Default values --------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawfDefOp, CPropertyPage)
BEGIN_MESSAGE_MAP(CDrawfDefOp, CPropertyPage)
  ON_BN_CLICKED(CDrawfDefOp::IDC_ENABLE, OnEnable)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDrawfDefOp::CDrawfDefOp() : CPropertyPage(IDD) {}
CDrawfDefOp::~CDrawfDefOp() = default;

void CDrawfDefOp::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ENABLE, m_chkEnable);
  DDX_Control(pDX, IDC_TYPE, m_cmbType);
  DDX_Control(pDX, IDC_FLOOR, m_edtFloor);
  DDX_Control(pDX, IDC_ALL, m_edtAll);
  DDX_Control(pDX, IDC_SCALE, m_edtScale);
  DDX_Control(pDX, IDC_INSTCODE, m_edtInstCode);
  DDX_Control(pDX, IDC_BUILDCODE, m_edtBuildCode);
  DDX_Control(pDX, IDC_KIND, m_cmbKind);
}

BOOL CDrawfDefOp::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  COptionRepra& o = repra::Options();
  CNodeOb* pDefs = attrpage::EtcCtrlData();
  CNodeOb* pExplain = attrpage::EtcExplainData();
  struct Edit {
    CClrEdit* pEdit;
    const char* pszName;
    const CString* pValue;
  };
  // Pairs each edit box with its set-up name and the option it shows, so that the two loops below
  // cover the same boxes. The pointers lead into the shared options and are read only in this
  // method.
  const Edit edits[] = {{&m_edtFloor, "drawingf_floor", &o.m_strDrawfFloor},
                        {&m_edtAll, "drawingf_all", &o.m_strDrawfAll},
                        {&m_edtScale, "drawingf_scale", &o.m_strDrawfScale},
                        {&m_edtInstCode, "drawingf_instcode", &o.m_strDrawfInstCode},
                        {&m_edtBuildCode, "drawingf_buildcode", &o.m_strDrawfBuildCode}};
  m_cmbType.SetCtrlName("drawingf_type");
  m_cmbKind.SetCtrlName("drawingf_kind");
  for (CClrComboBox* p : {&m_cmbType, &m_cmbKind}) {
    if (pDefs) p->SetCtrlInfo(pDefs);
    if (pExplain) p->SetExplainData(pExplain);
  }
  for (const Edit& e : edits) {
    e.pEdit->SetCtrlName(e.pszName);
    if (pDefs) e.pEdit->SetCtrlInfo(pDefs);
    if (pExplain) e.pEdit->SetExplainData(pExplain);
  }
  m_chkEnable.SetCheck(o.m_bEnableDefDrawf ? BST_CHECKED : BST_UNCHECKED);
  EnableCtrls(o.m_bEnableDefDrawf);
  SelectExact(m_cmbType, o.m_strDrawfType);
  SelectExact(m_cmbKind, o.m_strDrawfKind);
  // Remembers a stored value that the list no longer holds. If "A" is stored but missing from the
  // list, nothing is selected and "A" is kept; OK without a choice stores "A" again, while
  // choosing "B" stores "B".
  if (m_cmbType.GetCurSel() == CB_ERR) m_strKeptType = o.m_strDrawfType;
  if (m_cmbKind.GetCurSel() == CB_ERR) m_strKeptKind = o.m_strDrawfKind;
  for (const Edit& e : edits) e.pEdit->SetWindowText(*e.pValue);
  return TRUE;
}

void CDrawfDefOp::EnableCtrls(BOOL bEnable) {
  // The check box itself is left out, so the user can switch the fields on again.
  for (CWnd* p : std::initializer_list<CWnd*>{&m_cmbType, &m_edtFloor, &m_edtAll, &m_edtScale, &m_edtInstCode,
                                               &m_edtBuildCode, &m_cmbKind})
    if (p->GetSafeHwnd()) p->EnableWindow(bEnable);
}

// Affects the controls only; the option itself changes in OnDestroy.
void CDrawfDefOp::OnEnable() { EnableCtrls(m_chkEnable.GetCheck() == BST_CHECKED); }

// Stored only when the dialog is closed with OK. A list left without a
// selection keeps a stored value it does not hold (the set-up files may
// have changed since it was stored).
void CDrawfDefOp::OnDestroy() {
  // Under any other parent the cast gives null and nothing is stored. The controls are read before
  // the base call, as child windows still exist when their parent receives WM_DESTROY.
  auto* pHost = dynamic_cast<CSettingsDialog*>(GetParent());
  if (pHost && pHost->GetClickedOkFlg() && m_chkEnable.GetSafeHwnd()) {
    COptionRepra& o = repra::Options();
    // The fields are stored even when the box is unchecked, so the values return when it is
    // checked again. Until then GetDrawfScale gives an empty scale.
    o.m_bEnableDefDrawf = m_chkEnable.GetCheck() == BST_CHECKED;
    CString strType = SelectedText(m_cmbType), strKind = SelectedText(m_cmbKind);
    o.m_strDrawfType = strType.IsEmpty() ? m_strKeptType : strType;
    o.m_strDrawfFloor = WindowText(m_edtFloor);
    o.m_strDrawfAll = WindowText(m_edtAll);
    o.m_strDrawfScale = WindowText(m_edtScale);
    o.m_strDrawfInstCode = WindowText(m_edtInstCode);
    o.m_strDrawfBuildCode = WindowText(m_edtBuildCode);
    o.m_strDrawfKind = strKind.IsEmpty() ? m_strKeptKind : strKind;
  }
  CPropertyPage::OnDestroy();
}
