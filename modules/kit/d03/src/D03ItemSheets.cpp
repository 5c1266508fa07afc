// The item sheets: each adds its pages in tab order and passes the view's
// requests on to them.
#include "D03ItemSheets.h"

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

// The sheet's pages in tab order; the first that finds the control wins.
template <typename... P>
void SelectFirst(const CString& strPath, int nNo, P&... pages) {
  bool bFound = false;
  ((bFound = bFound || pages.SelectEditCtrl(strPath, nNo) != 0), ...);
}

}  // namespace

// ---- Drawings ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD03DrawingSheet, CDrawingSheetBase)

CD03DrawingSheet::CD03DrawingSheet(CWnd* pParentWnd, UINT iSelectPage) : CDrawingSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
  AddPage(&m_page4);
  AddPage(&m_page5);
}

CD03DrawingSheet::~CD03DrawingSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CD03DrawingSheet::OnInitDialog() {
  BOOL b = CDrawingSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD03DrawingSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  m_page4.SetData(pData);
  m_page5.SetData(pData);
  return 0;
}

void CD03DrawingSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  SelectFirst(strDataPath, nDataNo, m_page1, m_page2, m_page3, m_page4, m_page5);
}

// Every page records its lists (the pages without lists have nothing to do).
int CD03DrawingSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  m_page2.SaveHistoryCandidate();
  m_page3.SaveHistoryCandidate();
  m_page4.SaveHistoryCandidate();
  m_page5.SaveHistoryCandidate();
  return 1;
}

void CD03DrawingSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
  m_page4.ReadOnlyCon(bReadOnly);
  m_page5.ReadOnlyCon(bReadOnly);
}

// ---- Meeting records ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD03MeetSheet, CMeetSheetBase)

CD03MeetSheet::CD03MeetSheet(CWnd* pParentWnd, UINT iSelectPage) : CMeetSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
  AddPage(&m_page3);
}

CD03MeetSheet::~CD03MeetSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CD03MeetSheet::OnInitDialog() {
  BOOL b = CMeetSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD03MeetSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  m_page3.SetData(pData);
  return 0;
}

void CD03MeetSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  SelectFirst(strDataPath, nDataNo, m_page1, m_page2, m_page3);
}

int CD03MeetSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CD03MeetSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
  m_page3.ReadOnlyCon(bReadOnly);
}

// ---- Other documents ----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD03OthrsSheet, COthrsSheetBase)

CD03OthrsSheet::CD03OthrsSheet(CWnd* pParentWnd, UINT iSelectPage) : COthrsSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CD03OthrsSheet::~CD03OthrsSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CD03OthrsSheet::OnInitDialog() {
  BOOL b = COthrsSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD03OthrsSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CD03OthrsSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  SelectFirst(strDataPath, nDataNo, m_page1, m_page2);
}

int CD03OthrsSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CD03OthrsSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
}

// ---- Construction plans ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD03PlanSheet, CPlanSheetBase)

CD03PlanSheet::CD03PlanSheet(CWnd* pParentWnd, UINT iSelectPage) : CPlanSheetBase(pParentWnd, iSelectPage) {
  AddPage(&m_page1);
  AddPage(&m_page2);
}

CD03PlanSheet::~CD03PlanSheet() {
  if (GetSafeHwnd()) DestroyWindow();
  while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
}

BOOL CD03PlanSheet::OnInitDialog() {
  BOOL b = CPlanSheetBase::OnInitDialog();
  m_size = FirstPageSize(this);
  return b;
}

int CD03PlanSheet::SetData(CNodeOb* pData) {
  if (!pData) return 0;
  m_page1.SetData(pData);
  m_page2.SetData(pData);
  return 0;
}

void CD03PlanSheet::SelectEditCtrl(CString strDataPath, int nDataNo) {
  SelectFirst(strDataPath, nDataNo, m_page1, m_page2);
}

int CD03PlanSheet::SaveHistoryCandidate() {
  m_page1.SaveHistoryCandidate();
  return 1;
}

void CD03PlanSheet::ReadOnlyCon(int bReadOnly) {
  m_page1.ReadOnlyCon(bReadOnly);
  m_page2.ReadOnlyCon(bReadOnly);
}
