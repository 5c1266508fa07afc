// The family's facility pages and what its facility document hands the
// kit's facility view.
#include "D02FacilityPages.h"

#include "D02FacilityDoc.h"
#include "FacilityDocs.h"

IMPLEMENT_DYNCREATE(CFacilityPage1, CFacilityNamePage)
IMPLEMENT_DYNCREATE(CFacilityPage2, CFacilityReservePage)

void CD02FacilityDoc::NewFacilityPages(CFacilityNamePage*& pName, CFacilityReservePage*& pReserve) {
  pName = new CFacilityPage1;
  pReserve = new CFacilityPage2;
}

void CD02FacilityDoc::FacilityAddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                          CNodeList* pNew, int nHint) {
  AddFacilityOrgFiles(pItem, pPaths, pProc, lUser, pNew, nHint);
}

void CD02FacilityDoc::FacilityNewOrgFile(CNodeOb* pItem, const CString& strName, CString& strCreated) {
  CreateFacilityOrgFile(pItem, strName, strCreated, 1);
}

// A new file from a template: the copy's path is handed back for the frame
// to open.
void CD02FacilityDoc::FacilityTempOrgFile(CNodeOb* pItem, const CString& strName, const CString& strTemplate,
                                          CString& strCreated) {
  TempFacilityOrgFile(pItem, strName, strTemplate, 1, &strCreated);
}

void CD02FacilityDoc::FacilityUpdateIndex(CNodeList* pRecords) { UpdateIndexFacilityOrgFile(pRecords); }
