// The facility sheet, its two page bases and the facility item view.
#include "FacilityViews.h"

#include <afxcmn.h>

#include <vector>

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "NodeOb.h"

namespace {

// Shows a facility item on a property sheet with two pages, one for the title and descriptions and
// one for the reserve fields. CFacilityView gets the pages from the document through
// CFacilityDocHost, hands them to CFacilitySheet before the sheet window is created, and passes
// file operations to the same host. The sheet forwards data, selection and read-only switches to
// its pages. Each page lists its edit controls in a table and leaves binding, selection and list
// saving to the attrpage functions.
const char kKind[] = "facility";

// The facility trees of the document of the current thread's frame, else of
// the view that hosts the sheet.
attrpage::Trees FacilityTrees(CWnd* pSheet) {
  // Returned with no trees filled in when neither route leads to a document.
  attrpage::Trees t;
  CBaseDoc* pDoc = attrpage::Doc();
  if (!pDoc && pSheet) {
    // The fallback works only while the sheet's direct parent is a view, as it is when
    // CItemInputView creates the sheet.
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

// The array is taken by reference so that its length is deduced. Controls without a window are
// skipped and the switch is not remembered for them; the item view queues switches that arrive
// before its sheet is made.
template <int N>
void SetReadOnly(CClrEdit* const (&edits)[N], int bReadOnly) {
  for (CClrEdit* e : edits)
    if (::IsWindow(e->GetSafeHwnd())) e->SetReadOnlyCtrl(bReadOnly);
}

// Search order: the title, the orderer's description, the contractor's.
std::vector<attrpage::CtrlEntry> NameTable(CFacilityNamePage& p) {
  // The entries point at the page's own members, so the table is built for each call and must not
  // outlive the page. Only the title carries kLists.
  return {{&p.m_edtName, "facility_name", attrpage::kExplain | attrpage::kLists, true},
          {&p.m_edtOrderNote, "facility_ordernote", attrpage::kExplain, true},
          {&p.m_edtContNote, "facility_contnote", attrpage::kExplain, true}};
}
// No entry carries kLists, which is why this page has no counterpart to SaveHistoryCandidate.
std::vector<attrpage::CtrlEntry> ReserveTable(CFacilityReservePage& p) {
  return {{&p.m_edtReserve1, "facility_reserve1", attrpage::kExplain, true},
          {&p.m_edtReserve2, "facility_reserve2", attrpage::kExplain, true},
          {&p.m_edtReserve3, "facility_reserve3", attrpage::kExplain, true}};
}

}  // namespace

// ---- Title and descriptions ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFacilityNamePage, CPropertyPage)
BEGIN_MESSAGE_MAP(CFacilityNamePage, CPropertyPage)
  ON_NOTIFY(CLRN_CHANGE, IDC_NAME, OnChangedName)
END_MESSAGE_MAP()

CFacilityNamePage::CFacilityNamePage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
CFacilityNamePage::~CFacilityNamePage() = default;

void CFacilityNamePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_NAME, m_edtName);
  DDX_Control(pDX, IDC_CONTNOTE, m_edtContNote);
  DDX_Control(pDX, IDC_ORDERNOTE, m_edtOrderNote);
}

BOOL CFacilityNamePage::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the edit members to their windows;
  // StartControls has to come after it.
  CPropertyPage::OnInitDialog();
  // Kept because the tab highlighting, the selection and the tree lookup all need the sheet later.
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = NameTable(*this);
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
  return TRUE;
}

BOOL CFacilityNamePage::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CFacilityNamePage::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

// The result is 0 whether or not anything was bound. A page without a window is skipped; the item
// view activates every page once while making the sheet, so that the controls exist before data
// arrives.
int CFacilityNamePage::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = NameTable(*this);
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

// The sheet reads a nonzero result as found and 0 as a reason to try the reserve page, so a page
// without a window must return 0.
int CFacilityNamePage::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = NameTable(*this);
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, nDataNo,
                                false);
}

// Without a window there are no typed values to save.
void CFacilityNamePage::SaveHistoryCandidate() {
  if (!GetSafeHwnd()) return;
  std::vector<attrpage::CtrlEntry> t = NameTable(*this);
  attrpage::SaveLists(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
}

void CFacilityNamePage::ReadOnlyCon(int bReadOnly) {
  CClrEdit* const edits[] = {&m_edtName, &m_edtContNote, &m_edtOrderNote};
  SetReadOnly(edits, bReadOnly);
}

// The list row of the selected title shows the new name at once.
void CFacilityNamePage::OnChangedName(NMHDR*, LRESULT* pResult) {
  attrpage::RefreshShownList();
  if (pResult) *pResult = 0;
}

// ---- Reserve fields --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFacilityReservePage, CPropertyPage)
BEGIN_MESSAGE_MAP(CFacilityReservePage, CPropertyPage)
END_MESSAGE_MAP()

CFacilityReservePage::CFacilityReservePage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
CFacilityReservePage::~CFacilityReservePage() = default;

void CFacilityReservePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RESERVE1, m_edtReserve1);
  DDX_Control(pDX, IDC_RESERVE2, m_edtReserve2);
  DDX_Control(pDX, IDC_RESERVE3, m_edtReserve3);
}

BOOL CFacilityReservePage::OnInitDialog() {
  // As on the name page, the edits must be attached before StartControls uses them.
  CPropertyPage::OnInitDialog();
  m_pParentSheet = GetParent();
  std::vector<attrpage::CtrlEntry> t = ReserveTable(*this);
  attrpage::StartControls(t.data(), static_cast<int>(t.size()), FacilityTrees(m_pParentSheet));
  return TRUE;
}

BOOL CFacilityReservePage::OnSetActive() {
  attrpage::HighlightTab(this, m_pParentSheet, TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CFacilityReservePage::OnKillActive() {
  attrpage::HighlightTab(this, m_pParentSheet, FALSE);
  return CPropertyPage::OnKillActive();
}

int CFacilityReservePage::SetData(CNodeOb* pData) {
  if (!pData || !GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = ReserveTable(*this);
  attrpage::BindControls(t.data(), static_cast<int>(t.size()), pData);
  return 0;
}

// The reserve elements share one name, so nDataNo picks the field: a target whose no is "3"
// arrives from the item view as 3.
int CFacilityReservePage::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!GetSafeHwnd()) return 0;
  std::vector<attrpage::CtrlEntry> t = ReserveTable(*this);
  return attrpage::SelectByPath(this, m_pParentSheet, t.data(), static_cast<int>(t.size()), strDataPath, nDataNo,
                                true);
}

void CFacilityReservePage::ReadOnlyCon(int bReadOnly) {
  CClrEdit* const edits[] = {&m_edtReserve1, &m_edtReserve2, &m_edtReserve3};
  SetReadOnly(edits, bReadOnly);
}

// ---- Sheet ----------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFacilitySheet, CPropertySheet)
BEGIN_MESSAGE_MAP(CFacilitySheet, CPropertySheet)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CFacilitySheet::CFacilitySheet(CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet("設計図書", pParentWnd, iSelectPage) {}

// The window goes first, while its pages are still alive. The pages are then taken out of the
// sheet, from the last to the first, before the unique_ptr members delete them; otherwise the
// sheet would still list deleted pages.
CFacilitySheet::~CFacilitySheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

// Takes ownership of both pages at once, even when it refuses them: on false they are deleted, and
// the caller must not use them again. It refuses a missing page, a second pair, and a sheet whose
// window already exists.
bool CFacilitySheet::SetPages(CFacilityNamePage* pName, CFacilityReservePage* pReserve) {
  std::unique_ptr<CFacilityNamePage> name(pName);
  std::unique_ptr<CFacilityReservePage> reserve(pReserve);
  if (m_pName || m_pReserve || !name || !reserve || GetSafeHwnd()) return false;
  m_pName = std::move(name);
  m_pReserve = std::move(reserve);
  // The name page must be added first: the item view measures page 0 to work out the scroll range.
  AddPage(m_pName.get());
  AddPage(m_pReserve.get());
  return true;
}

BOOL CFacilitySheet::OnInitDialog() {
  BOOL bResult = CPropertySheet::OnInitDialog();
  if (CTabCtrl* pTab = GetTabControl()) pTab->SetItemSize(CSize(100, 22));
  // Without a page window the stored size stays as it was.
  if (m_pName && m_pName->GetSafeHwnd()) {
    CRect rc;
    m_pName->GetWindowRect(&rc);
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
  }
  return bResult;
}

void CFacilitySheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* pTab = GetTabControl();
  // WM_SIZE can arrive while the sheet is still being created, before there is a tab control.
  if (!pTab || !::IsWindow(pTab->GetSafeHwnd())) return;
  // The tab control takes the whole client area first, and the active page is selected again only
  // after that.
  pTab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* pPage = GetActivePage()) SetActivePage(pPage);
}

int CFacilitySheet::SetData(CNodeOb* pData) {
  // Testing m_pName covers both pages, since SetPages stores either both or neither.
  if (!pData || !m_pName) return 0;
  m_pName->SetData(pData);
  m_pReserve->SetData(pData);
  return 0;
}

void CFacilitySheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (!m_pName) return;
  // The reserve page is asked only when the name page has not found the path.
  if (!m_pName->SelectEditCtrl(strDataPath, nDataNo)) m_pReserve->SelectEditCtrl(strDataPath, nDataNo);
}

// Only the name page has lists to save; the result is 1 even without pages.
int CFacilitySheet::SaveHistoryCandidate() {
  if (m_pName) m_pName->SaveHistoryCandidate();
  return 1;
}

void CFacilitySheet::ReadOnlyCon(int bReadOnly) {
  if (!m_pName) return;
  m_pName->ReadOnlyCon(bReadOnly);
  m_pReserve->ReadOnlyCon(bReadOnly);
}

// ---- View -------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFacilityView, CItemInputView)

CFacilityView::CFacilityView() : CItemInputView(new CFacilitySheet) {}

// Null when there is no document or when its class does not implement the host interface; the
// callers below then do nothing.
CFacilityDocHost* CFacilityView::Host() const { return dynamic_cast<CFacilityDocHost*>(GetBaseDoc()); }

// Runs from MakeSheet just before the sheet window is created, the last moment at which SetPages
// accepts pages. On false, MakeSheet stops and no window is made.
bool CFacilityView::PrepareSheet() {
  if (!CItemInputView::PrepareSheet()) return false;
  CFacilitySheet* pSheet = GetFacilitySheet();
  // Pages from an earlier attempt are kept, because SetPages would refuse a second pair.
  if (pSheet->NamePage()) return true;
  CFacilityDocHost* pHost = Host();
  CFacilityNamePage* pName = nullptr;
  CFacilityReservePage* pReserve = nullptr;
  // Without a host both pointers stay null, and SetPages turns them down.
  if (pHost) pHost->NewFacilityPages(pName, pReserve);
  return pSheet->SetPages(pName, pReserve);
}

// The base AddFiles has already checked the document and m_pNode. Without a host pNew stays empty,
// and the sender gets an empty list.
void CFacilityView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  if (CFacilityDocHost* pHost = Host()) pHost->FacilityAddOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}

// Without a host strCreated stays empty, so the base NewFile hands the frame an empty path.
void CFacilityView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CFacilityDocHost* pHost = Host()) pHost->FacilityNewOrgFile(m_pNode, strName, strCreated);
}

void CFacilityView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CFacilityDocHost* pHost = Host()) pHost->FacilityTempOrgFile(m_pNode, strName, strTemplate, strCreated);
}

// Called by ConfirmOrder with the records that the file page's FilelistSet put in the list.
void CFacilityView::DocUpdateIndex(CNodeList* pRecords) {
  if (CFacilityDocHost* pHost = Host()) pHost->FacilityUpdateIndex(pRecords);
}
