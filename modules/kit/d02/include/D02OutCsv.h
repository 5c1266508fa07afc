// The CSV list of one binder of a DTD 02 construction: the framework's CSV
// writer over the family's binders, with the names the delivery gives the
// files. The names are computed on a copy of the binder, so writing the
// list changes nothing in the document.
#pragma once

#include <afx.h>

#include "D02Module.h"
#include "OutCsv.h"

class CNodeOb;
class CNodeList;

class COutCsvD02 : public COutCsv {
 public:
  explicit COutCsvD02(const d02::D02Module& module) : m_module(module) {}

  int OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) override;
  // The delivery names of the binder's files (originals, 特記仕様書).
  int CreateOrgFileName(CNodeOb* pBinder) override;
  CString GetLineDataName(CNodeOb* pBinder) override;
  CNodeOb* GetDataNode(CNodeOb* pTree, CString strKind) override;
  // The facility documents' files beside the meetings', plans' and other
  // documents'.
  CString GetOrgFileXmlPath(CNodeOb* pBinder) override;
  int GetMaxOrgFileCnt(CNodeOb* pBinder) override;

 private:
  // Drawings, 特記仕様書 and completed drawings: one file per line,
  // the binder's own items first, then those of its OTHRS folder.
  int OutPutFiles(CString strFile, CNodeOb* pBinder, CNodeList* pItems);

  const d02::D02Module& m_module;
};
