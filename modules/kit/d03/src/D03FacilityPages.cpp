// The facility sheet, its two pages and the facility input view.
#include "D03FacilityPages.h"

#include <afxcmn.h>

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "D03Doc.h"
#include "NodeOb.h"

namespace {

const char kKind[] = "facility";

// The facility trees of the document of the current thread's frame, else of
// the view that hosts the sheet.
attrpage::Trees FacilityTrees(CWnd* pSheet) {
  attrpage::Trees t;
  CBaseDoc* pDoc = attrpage::Doc();
  if (!pDoc && pSheet) {
    CView* pView = DYNAMIC_DOWNCAST(CView, pSheet->GetParent());
    CDocument* pViewDoc = pView ? pView->GetDocument() : nullptr;
    pDoc = pViewDoc ? DYNAMIC_DOWNCAST(CBaseDoc, pViewDoc) : nullptr;
  }
  if (!pDoc) return t;
  CString strKind(kKind);
  t.pCtrl = pDoc->GetCtrlData(strKind);
  t.pExplain = pDoc->GetExplainData(strKind);
  t.pHistory = pDoc->GetHistoryData(strKind);
  t.pCandidate = pDoc->GetCandidateData(strKind);
  return t;
}

template <int N>
void SetReadOnly(CClrEdit* const (&edits)[N], int bReadOnly) {
  for (CClrEdit* e : edits)
    if (::IsWindow(e->GetSafeHwnd())) e->SetReadOnlyCtrl(bReadOnly);
}

}  // namespace

// ---- Page 1: title and descriptions ------------------------------------------------------

IMPLEMENT_DYNCREATE(CFacility16Page1, CPropertyPage)
BEGIN_MESSAGE_MAP(CFacility16Page1, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, IDC_NAME, OnChangedName)
END_MESSAGE_MAP()

CFacility16Page1::CFacility16Page1() : CPropertyPage(IDD) {}
CFacility16Page1::~CFacility16Page1() = default;

namespace {
// Search order: the title, the orderer's description, the contractor's.
std::vector<attrpage::CtrlEntry> Page1Table(CFacility16Page1& p) {
  return {{&p.m_edtName, "facility_name", attrpage::kExplain | attrpage::kLists, true},
          {&p.m_edtOrderNote, "facility_ordernote", attrpage::kExplain, true},
          {&p.m_edtContNote, "facility_contnote", attrpage::kExplain, true}};
}
std::vector<attrpage::CtrlEntry> Page2Table(CFacility16Page2& p) {
  return {{&p.m_edtReserve1, "facility_reserve1", attrpage::kExplain, true},
          {&p.m_edtReserve2, "facility_reserve2", attrpage::kExplain, true},
          {&p.m_edtReserve3, "facility_reserve3", attrpage::kExplain, true}};
}
}  // namespace

void CFacility16Page1::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME, m_edtName);
  DDX_Control(pDX, IDC_CONTNOTE, m_edtContNote);
  DDX_Control(pDX, IDC_ORDERNOTE, m_edtOrderNote);
}

BOOL CFacility16Page1::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = Page1Table(*this);
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
  return TRUE;
}

BOOL CFacility16Page1::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CFacility16Page1::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

int CFacility16Page1::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Page1Table(*this);
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

int CFacility16Page1::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Page1Table(*this);
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, nDataNo,
                                false);
}

void CFacility16Page1::SaveHistoryCandidate() {
  if (!GetSafeHwnd()) return;
  std::vector<attrpage::CtrlEntry> t = Page1Table(*this);
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
}

void CFacility16Page1::ReadOnlyCon(int bReadOnly) {
  CClrEdit* const edits[] = {&m_edtName, &m_edtContNote, &m_edtOrderNote};
  SetReadOnly(edits, bReadOnly);
}

// The list row of the selected title shows the new name at once.
void CFacility16Page1::OnChangedName(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  if (pResult) *pResult = 0;
}

// ---- Page 2: reserve fields ----------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFacility16Page2, CPropertyPage)
BEGIN_MESSAGE_MAP(CFacility16Page2, CPropertyPage)
END_MESSAGE_MAP()

CFacility16Page2::CFacility16Page2() : CPropertyPage(IDD) {}
CFacility16Page2::~CFacility16Page2() = default;

void CFacility16Page2::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RESERVE1, m_edtReserve1);
  DDX_Control(pDX, IDC_RESERVE2, m_edtReserve2);
  DDX_Control(pDX, IDC_RESERVE3, m_edtReserve3);
}

BOOL CFacility16Page2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = Page2Table(*this);
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
  return TRUE;
}

BOOL CFacility16Page2::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CFacility16Page2::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

int CFacility16Page2::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Page2Table(*this);
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

// The three reserve fields share their path: the number tells them apart.
int CFacility16Page2::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = Page2Table(*this);
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, nDataNo,
                                true);
}

void CFacility16Page2::ReadOnlyCon(int bReadOnly) {
  CClrEdit* const edits[] = {&m_edtReserve1, &m_edtReserve2, &m_edtReserve3};
  SetReadOnly(edits, bReadOnly);
}

// ---- Sheet ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFacilitySheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CFacilitySheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CFacilitySheet::CFacilitySheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("設計図書", pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CFacilitySheet::~CFacilitySheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CFacilitySheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  if (m_page1.GetSafeHwnd()) {
    CRect rc;
    m_page1.GetWindowRect(&rc);
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
  }
  return bResult;
}

void CFacilitySheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}

int CFacilitySheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CFacilitySheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!m_page1.SelectEditCtrl(strDataPath, nDataNo)) m_page2.SelectEditCtrl(strDataPath, nDataNo);
}

int CFacilitySheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CFacilitySheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
}

// ---- View -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFacilityView, CD03InputView)

CFacilityView::CFacilityView() : CD03InputView(new CFacilitySheet) {}

void CFacilityView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  if (CD03Doc* pDoc = GetD03Doc()) pDoc->AddOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}

void CFacilityView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CD03Doc* pDoc = GetD03Doc()) pDoc->CreateOrgFile(m_pNode, strName, strCreated, 1);
}

void CFacilityView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CD03Doc* pDoc = GetD03Doc()) pDoc->AddOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}

void CFacilityView::DocUpdateIndex(CNodeList* pRecords) {
  if (CD03Doc* pDoc = GetD03Doc()) pDoc->UpdateOrgFileNo(pRecords);
}
