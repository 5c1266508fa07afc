// What the facility item view (FacilityViews.h) asks of the document of a
// module with facility documents: the pages of the family's dialogs and the
// original-file operations of a facility item.
#pragma once

#include <afx.h>

#include "BaseDoc.h"

class CFacilityNamePage;
class CFacilityReservePage;
class CNodeList;
class CNodeOb;

class CFacilityDocHost {
 public:
  virtual ~CFacilityDocHost() = default;
  // New pages of the family's dialogs (both null: the view shows no sheet).
  virtual void NewFacilityPages(CFacilityNamePage*& pName, CFacilityReservePage*& pReserve) = 0;
  virtual void FacilityAddOrgFiles(CNodeOb* pItem, CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser,
                                   CNodeList* pNew, int nHint) = 0;
  // strCreated: the file made, empty when none.
  virtual void FacilityNewOrgFile(CNodeOb* pItem, const CString& strName, CString& strCreated) = 0;
  virtual void FacilityTempOrgFile(CNodeOb* pItem, const CString& strName, const CString& strTemplate,
                                   CString& strCreated) = 0;
  virtual void FacilityUpdateIndex(CNodeList* pRecords) = 0;
};
