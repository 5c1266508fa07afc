// The family's facility pages and what its document hands the kit's
// facility view.
#include "D03FacilityPages.h"

#include "D03Doc.h"

// Supplies the two page classes of the facility view and forwards the view's file commands to the
// document's own original-file methods.
IMPLEMENT_DYNCREATE(CFacility16Page1, CFacilityNamePage)
IMPLEMENT_DYNCREATE(CFacility16Page2, CFacilityReservePage)

void CD03Doc::NewFacilityPages(CFacilityNamePage*& pName, CFacilityReservePage*& pReserve) {
  // Both pages are newly allocated on each call, and no pointer to them is kept here.
  pName = new CFacility16Page1;
  pReserve = new CFacility16Page2;
}

void CD03Doc::FacilityAddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                  CNodeList* pNew, int nHint) {
  // nHint arrives as nRefresh, which is only tested for zero.
  AddOrgFiles(pItem, pPaths, pProc, lUser, pNew, nHint);
}

void CD03Doc::FacilityNewOrgFile(CNodeOb* pItem, const CString& strName, CString& strCreated) {
  CreateOrgFile(pItem, strName, strCreated, 1);
}

void CD03Doc::FacilityTempOrgFile(CNodeOb* pItem, const CString& strName, const CString& strTemplate,
                                  CString& strCreated) {
  AddOrgFile(pItem, strName, strTemplate, strCreated, 1);
}

void CD03Doc::FacilityUpdateIndex(CNodeList* pRecords) { UpdateOrgFileNo(pRecords); }
