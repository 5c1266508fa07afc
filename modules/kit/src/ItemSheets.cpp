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

// ---- Meeting records, other documents, plans of the 2004 layout -------------------------

IMPLEMENT_DYNAMIC(CMeetSheet, CMeetSheetBase)

CMeetSheet::CMeetSheet(CWnd* pParentWnd, UINT iSelectPage) : CItemSheetOf(pParentWnd, iSelectPage) {
  AddListPage(m_page1);
  AddItemPage(m_page2);
  AddItemPage(m_page3);
}

CMeetSheet::~CMeetSheet() { ReleasePages(); }

IMPLEMENT_DYNAMIC(COthrsSheet, COthrsSheetBase)

COthrsSheet::COthrsSheet(CWnd* pParentWnd, UINT iSelectPage) : CItemSheetOf(pParentWnd, iSelectPage) {
  AddListPage(m_page1);
  AddItemPage(m_page2);
  AddItemPage(m_page3);
}

COthrsSheet::~COthrsSheet() { ReleasePages(); }

IMPLEMENT_DYNAMIC(CPlan16Sheet, CPlanSheetBase)

CPlan16Sheet::CPlan16Sheet(CWnd* pParentWnd, UINT iSelectPage) : CItemSheetOf(pParentWnd, iSelectPage) {
  AddListPage(m_page1);
  AddItemPage(m_page2);
}

CPlan16Sheet::~CPlan16Sheet() { ReleasePages(); }
