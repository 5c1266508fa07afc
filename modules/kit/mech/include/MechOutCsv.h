// The CSV list of one binder of a mechanical-works construction: the
// framework's CSV writer with this standard's binders, item elements and
// submit names.
#pragma once

#include <afx.h>

#include "OutCsv.h"

class CNodeOb;

class COutCsvMech : public COutCsv {
 public:
  CString GetOrgFileXmlPath(CNodeOb* pBinder) override;
  int CreateOrgFileName(CNodeOb* pBinder) override;
  int GetMaxOrgFileCnt(CNodeOb* pBinder) override;
  CString GetLineDataName(CNodeOb* pBinder) override;
  CNodeOb* GetDataNode(CNodeOb* pTree, CString strKind) override;
  CString MEET_ORG_FILENAME() override;
  CString PLAN_ORG_FILENAME() override;
  CString OTHRS_ORG_FILENAME() override;

  // Submit names of a book or draw binder, written into the tree.
  int CreateSubmitFileNameBinder(CNodeOb* pBinder, CString strPrefix);
  // "<prefix><item, three digits>_<file><extension>", the extension upper
  // case and at most four characters with its dot.
  static CString GetBinderFileName(CString strPrefix, int nItem, int nFile, CString strPath);
};
