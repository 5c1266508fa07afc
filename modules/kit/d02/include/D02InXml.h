// The delivered-XML reader of the DTD 02 family: a whole delivery folder into
// a new data tree (the input job), or chosen items of one kind into the open
// document's tree (the partial import).
//
// File names read from a delivery must be plain names of files in the folder
// they are read from; an entry whose name is refused or whose file cannot be
// copied is left out and named (LeftOut, and the progress callback with the
// flag 0). Nothing outside the delivery and the importer's construction
// folder is read or written.
#pragma once

#include <afx.h>

#include "D02Module.h"
#include "InXml.h"
#include "KitFamily.h"

class CNodeOb;
class CNodeList;

class CInXmlTreeD02 : public CInXml {
 public:
  // Input job: the check tree is loaded by Init and owned.
  CInXmlTreeD02(const d02::D02Module& module, int nConNum, CString strDataPath);
  // Partial import of the document: its check tree, lent.
  CInXmlTreeD02(const d02::D02Module& module, int nConNum, CString strDataPath, CNodeOb* pChkTree);

  CNodeOb* GetManageInfo() override;
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override;
  int Init() override;
  int ChkStructure(CString strFolder) override;
  int CreateDir() override;
  // 1 done, -1 cancelled (nothing written), 0 without a checked delivery
  // folder or when the data tree file could not be written (reported).
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override;
  // 1 when the kind's items were imported; 0 for an unknown kind and when
  // the import stopped early, which leaves the binder as it was.
  int ImportPartData(CString strDataName, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                     DLVPROGRESSPROC pProc, long lParam) override;

  // The technical information index binder read from the delivery's index
  // file; null when the callback cancelled.
  CNodeOb* GetTechInfoData(DLVPROGRESSPROC pProc, long lParam);

  // The facility binder of a delivery (FACILITY\FACILITY.XML and its ORG
  // folder); null when the callback cancelled. A missing or unreadable file
  // gives an empty binder.
  CNodeOb* GetFacilityData(CString strKind, CString strTag, DLVPROGRESSPROC pProc, long lParam);
  // Adds copies of delivered facility items with their files. A file that
  // does not come is named and its record left out; the items before a
  // refusal at the limit stay. 1 done, 0 stopped at the limit, -1 cancelled.
  int ImportFacility(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strKind,
                     DLVPROGRESSPROC pProc, long lParam);
  int RepairFacility(CNodeOb* pTree, CString strKind, CString strItem);
  // Renumbers the 特記仕様書 binder of a tree the module's way.
  int RepairSpecBinder(CNodeOb* pTree);

  // The entries that the last import left out, one line each ("binder\name").
  const CStringArray& LeftOut() const { return m_leftOut; }
  const CStringArray* LeftOutList() const override { return &m_leftOut; }

  // Passes a callback on and notes what it is told was left out.
  static int Relay(long lParam, CString strTitle, CString strText, int nDone, int nTotal, int nFlag);

 private:
  const d02::D02Module& m_module;
  CStringArray m_leftOut;
  DLVPROGRESSPROC m_pUserProc = nullptr;
  long m_lUser = 0;
};

namespace d02 {
// The reader of one module of the family (modkit::NewImporter).
template <ModuleIndex I>
using CInXmlOf = modkit::FamilyReader<CInXmlTreeD02, &Module, I>;
}  // namespace d02
