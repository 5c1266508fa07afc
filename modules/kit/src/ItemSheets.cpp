// The item sheets both families share: each adds its pages in tab order and
// passes the view's requests on to them.
#include "ItemSheets.h"

#include "NodeOb.h"

CSize FirstPageSize(CPropertySheet* pSheet) {
  CPropertyPage* pPage = pSheet->GetPageCount() > 0 ? pSheet->GetPage(0) : nullptr;
  if (!pPage || !pPage->GetSafeHwnd()) return CSize(0, 0);
  CRect rc;
  pPage->GetWindowRect(&rc);
  return rc.Size();
}

// ---- Meeting records and other documents ------------------------------------------------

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
