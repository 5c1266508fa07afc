// The CSV list of one binder of a construction of the 2004-2005 family: the
// framework's CSV writer with this standard's original-file names, the
// facility documents under the names their delivery gives them, and a
// layout of its own for the other documents, grouped by sub-folder.
#pragma once

#include <afx.h>

#include "D03Module.h"
#include "OutCsv.h"

class CNodeOb;
class CNodeList;

class COutCsvD03 : public COutCsv {
 public:
  explicit COutCsvD03(const d03::D03Module& module) : m_module(module) {}

  int OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) override;
  int CreateSubmitFileNameOthrs(CNodeOb* pBinder) override;
  CString GetOrgFileXmlPath(CNodeOb* pBinder) override;
  int CreateOrgFileName(CNodeOb* pBinder) override;
  int GetMaxOrgFileCnt(CNodeOb* pBinder) override;

  // The delivery names of the facility documents ("FCL", the item's and the
  // file's two-character numbers, the whole extension in upper case),
  // written into the binder by the delivery's own naming.
  int CreateSubmitFileNameFacility(CNodeOb* pBinder);

 private:
  // The other documents: sub-folder, its Japanese name and the document's
  // name, then the file columns, one line per document.
  int OutPutOthrs(CString strFile, CNodeOb* pBinder, CNodeList* pItems);

  const d03::D03Module& m_module;
};
