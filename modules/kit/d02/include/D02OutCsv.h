// The CSV list of one binder of a DTD 02 module with facility documents:
// the framework's CSV writer, with the facility documents' original files
// under the names their delivery gives them. The names are worked out on a
// copy of the binder; the document's tree is not touched.
#pragma once

#include <afx.h>

#include "OutCsv.h"

class CNodeOb;
class CNodeList;

class COutCsvD02 : public COutCsv {
 public:
  int OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) override;
  CString GetOrgFileXmlPath(CNodeOb* pBinder) override;
  int CreateOrgFileName(CNodeOb* pBinder) override;
  int GetMaxOrgFileCnt(CNodeOb* pBinder) override;

  // "FCL", the item's and the file's two-character numbers and the whole
  // extension in upper case, as the delivery writes them.
  int CreateSubmitFileNameFacility(CNodeOb* pBinder);
};
