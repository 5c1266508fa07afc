// The item sheets: each adds its pages in tab order and passes the view's
// requests on to them.
#include "MechItemSheets.h"

#include <memory>
#include <vector>

#include "NodeOb.h"

namespace {

// The first page's window is the size the view scrolls by.
CSize FirstPageSize(CPropertySheet* pSheet) {
  CPropertyPage* pPage = pSheet->GetPageCount() > 0 ? pSheet->GetPage(0) : nullptr;
  if (!pPage || !pPage->GetSafeHwnd()) return CSize(0, 0);
  CRect rc;
  pPage->GetWindowRect(&rc);
  return rc.Size();
}

}  // namespace

// ---- Drawings ---------------------------------------------------------------------

namespace mech {
std::vector<DrawingPageOps> NewDrawingPages();
}

struct CDrawingSheet::Pages {
  std::vector<mech::DrawingPageOps> ops;
  ~Pages() {
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) delete it->page;
  }
};

IMPLEMENT_DYNAMIC(CDrawingSheet, CDrawingSheetBase)
BEGIN_MESSAGE_MAP(CDrawingSheet, CDrawingSheetBase)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDrawingSheet::CDrawingSheet(CWnd* pParentWnd, UINT iSelectPage)
    : CDrawingSheetBase(pParentWnd, iSelectPage), m_pPages(new Pages) {
  m_pPages->ops = mech::NewDrawingPages();
  for (const mech::DrawingPageOps& op : m_pPages->ops) AddPage(op.page);
}

CDrawingSheet::~CDrawingSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  delete m_pPages;
}

BOOL CDrawingSheet::OnInitDialog() {
  BOOL b = CDrawingSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

void CDrawingSheet::OnSize(UINT nType, int cx, int cy) { CDrawingSheetBase::OnSize(nType, cx, cy); }

int CDrawingSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  for (const mech::DrawingPageOps& op : m_pPages->ops) op.setData(op.page, pData);
  return 0;
}

void CDrawingSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  for (const mech::DrawingPageOps& op : m_pPages->ops)
    if (op.selectEditCtrl(op.page, strDataPath, nDataNo)) return;
}

int CDrawingSheet::SaveHistoryCandidate() {
  for (const mech::DrawingPageOps& op : m_pPages->ops)
    if (op.saveHistoryCandidate) op.saveHistoryCandidate(op.page);
  return 1;
}

void CDrawingSheet::ReadOnlyCon(int bReadOnly) {
  for (const mech::DrawingPageOps& op : m_pPages->ops) op.readOnlyCon(op.page, bReadOnly);
}

// ---- Meeting records, other documents, plans -------------------------------------------

IMPLEMENT_DYNAMIC(CMeetSheet, CMeetSheetBase)

CMeetSheet::CMeetSheet(CWnd* pParentWnd, UINT iSelectPage) : CMeetSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

CMeetSheet::~CMeetSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  RemovePage(&m_page3);
  RemovePage(&m_page2);
  RemovePage(&m_page1);
}

BOOL CMeetSheet::OnInitDialog() {
  BOOL b = CMeetSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CMeetSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  return 0;
}

void CMeetSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page2.SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page3.SelectEditCtrl(strDataPath, nDataNo);
}

int CMeetSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CMeetSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
}

IMPLEMENT_DYNAMIC(COthrsSheet, COthrsSheetBase)

COthrsSheet::COthrsSheet(CWnd* pParentWnd, UINT iSelectPage) : COthrsSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

COthrsSheet::~COthrsSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  RemovePage(&m_page3);
  RemovePage(&m_page2);
  RemovePage(&m_page1);
}

BOOL COthrsSheet::OnInitDialog() {
  BOOL b = COthrsSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int COthrsSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  return 0;
}

void COthrsSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  if (m_page2.SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page3.SelectEditCtrl(strDataPath, nDataNo);
}

int COthrsSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void COthrsSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
}

IMPLEMENT_DYNAMIC(CPlanSheet, CPlanSheetBase)

CPlanSheet::CPlanSheet(CWnd* pParentWnd, UINT iSelectPage) : CPlanSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CPlanSheet::~CPlanSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  RemovePage(&m_page2);
  RemovePage(&m_page1);
}

BOOL CPlanSheet::OnInitDialog() {
  BOOL b = CPlanSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CPlanSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CPlanSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  if (m_page1.SelectEditCtrl(strDataPath, nDataNo)) return;
  m_page2.SelectEditCtrl(strDataPath, nDataNo);
}

int CPlanSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CPlanSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
}

// ---- The family's own pages -----------------------------------------------------------------
// The drawing information pages and the design-document sheet come from
// the family's page sources; until they are part of the build the drawing
// sheet has no pages and the design views no sheet.

namespace mech {

std::vector<DrawingPageOps> NewDrawingPages() { return {}; }

CMechItemSheet* NewDesignSheet() { return nullptr; }

}  // namespace mech
