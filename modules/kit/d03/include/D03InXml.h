// The delivered-XML reader of the 2004-2005 family: a whole delivery folder
// into a new data tree (the input job), or chosen items of one kind into the
// open document's tree (the partial import), with the repairs that follow.
//
// Every file name read from a delivery (図面ファイル名, the kinds' original
// file names) must be a plain name of a file in the folder it is read from;
// an entry whose name is refused or whose file cannot be copied is left out
// of the tree and named (LeftOut, and the progress callback with flag 0).
// Nothing outside the delivery and the importer's construction folder is
// read or written.
#pragma once

#include <afx.h>

#include "D03Module.h"
#include "InXml.h"
#include "KitFamily.h"

class CNodeOb;
class CNodeList;

class CInXmlTreeD03 : public CInXml {
 public:
  // Input job: the check tree is loaded by Init and owned.
  CInXmlTreeD03(const d03::D03Module& module, int nConNum, CString strDataPath);
  // Partial import and repairs of the document: its check tree, lent.
  CInXmlTreeD03(const d03::D03Module& module, int nConNum, CString strDataPath, CNodeOb* pChkTree);
  ~CInXmlTreeD03() override;

  CNodeOb* GetDrawingsData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) override;
  CNodeOb* GetDrawingfData(CString strDataName, DLVPROGRESSPROC pProc, long lParam) override;
  int RepairDrawingData(CNodeOb* pItem, int nIndex) override;
  CNodeOb* GetManageInfo() override;
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override;
  int Init() override;
  int ChkStructure(CString strFolder) override;
  int CreateDir() override;
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override;
  // 1 when the kind's items were imported; 0 for a kind the module does not
  // have and when its importer stopped early, which leaves the binder (and
  // the construction's folder) as it was.
  int ImportPartData(CString strDataName, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                     DLVPROGRESSPROC pProc, long lParam) override;
  // The framework's repair of each meeting record, then the serial links:
  // the delivered record numbers become the folder names of the records
  // they name; a link to no record is removed.
  int RepairMeet(CNodeOb* pTree, CString strDataName, CString strEleName) override;

  // ---- Facility documents ----------------------------------------------------------------
  // The facility binder of a delivery (FACILITY\FACILITY.XML and its ORG
  // files); it keeps what was imported when a file stops the reader.
  CNodeOb* GetFacilityData(CString strDataName, CString strTag, DLVPROGRESSPROC pProc, long lParam);
  // Adds copies of the items to the binder with their original files from
  // the folder's ORG folder. 0 when a file could not be copied (named; the
  // item in hand is not added and its copies are removed) or the binder is
  // full; the items added before stay.
  int ImportFacility(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strTitle,
                     DLVPROGRESSPROC pProc, long lParam);
  int RepairFacility(CNodeOb* pTree, CString strDataName, CString strEleName);

  // 対象工種-概要 of an imported drawing: from the delivered 追加工種 of the
  // drawings' 共通情報 for an added work number, from the module's group of
  // contype.cfg for a standard one.
  void RepairDrawingTargetType(CNodeOb* pDrawing, CNodeOb* pDeliveredRoot);

  // The entries that the last import left out, one line each
  // ("binder\name: reason").
  const CStringArray& LeftOut() const { return m_leftOut; }
  const CStringArray* LeftOutList() const override { return &m_leftOut; }

 private:
  CNodeOb* ReadDrawings(const char* pszBinder, const char* pszXml, CString strDataName, DLVPROGRESSPROC pProc,
                        long lParam);
  CNodeOb* ReadOthrs(CString strDataName, DLVPROGRESSPROC pProc, long lParam);
  // Names the original-file records whose file did not come along and takes
  // them out of the tree.
  void DropUnstored(CNodeOb* pNode, const CString& strTitle);
  // A binder file of the delivery, read; null (and named) when it cannot be.
  CNodeOb* ReadBinderXml(const CString& strPath);
  void LeaveOut(const CString& strTitle, const CString& strName, const CString& strReason);
  // The module's group of the work-type table; null when none.
  CNodeOb* WorkTypeGroup();

  const d03::D03Module& m_module;
  CNodeOb* m_pConType = nullptr;  // contype.cfg, owned
  CStringArray m_leftOut;
};

namespace d03 {

// The reader of one module of the family (modkit::NewImporter).
template <ModuleIndex I>
using CInXmlOf = modkit::FamilyReader<CInXmlTreeD03, &Module, I>;

}  // namespace d03
