// What the item sheets of every family share.
#include "ItemSheets.h"

#include "NodeOb.h"

CSize FirstPageSize(CPropertySheet* pSheet) {
  CPropertyPage* pPage = pSheet->GetPageCount() > 0 ? pSheet->GetPage(0) : nullptr;
  if (!pPage || !pPage->GetSafeHwnd()) return CSize(0, 0);
  CRect rc;
  pPage->GetWindowRect(&rc);
  return rc.Size();
}
