// The delivered-XML reader of the mechanical-works family: a whole delivery
// folder into a new data tree (the input job), or chosen items of one kind
// into the open document's tree (the partial import), with the renumbering
// that follows.
//
// Every file name read from a delivery (オリジナルファイル名, 図面ファイル名)
// must be a plain name of a file in the folder it is read from; an entry
// whose name is refused or whose file cannot be copied is left out of the
// tree and named to the progress callback (flag 0). Nothing outside the
// delivery and the importer's construction folder is read or written.
#pragma once

#include <afx.h>

#include "InXml.h"
#include "MechModule.h"
#include "KitFamily.h"

class CNodeOb;
class CNodeList;

class CInXmlTreeMech : public CInXml {
 public:
  // Input job: the check tree is loaded by Init and owned.
  CInXmlTreeMech(const mech::MechModule& module, int nConNum, CString strDataPath);
  // Partial import of the document: its check tree, lent.
  CInXmlTreeMech(const mech::MechModule& module, int nConNum, CString strDataPath, CNodeOb* pChkTree);

  CNodeOb* _GetDataNode(CNodeOb* pTree, CString strDataName) override;
  CNodeOb* GetManageInfo() override;
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override;
  int Init() override;
  int ChkStructure(CString strFolder) override;
  int CreateDir() override;
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override;
  // 1 when the kind's items were imported; 0 for a kind outside the table
  // and when its importer stopped early, which leaves the binder (and the
  // construction's folder) as it was.
  int ImportPartData(CString strDataName, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                     DLVPROGRESSPROC pProc, long lParam) override;

  // ---- Binders of the book and draw groups -----------------------------------------
  CNodeOb* GetBookDrawData(CString strKind, CString strXml, CString strBinder, CString strItem,
                           DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* GetLedgerData(CString strKind, DLVPROGRESSPROC pProc, long lParam);
  CNodeOb* GetDrawfData(CString strKind, DLVPROGRESSPROC pProc, long lParam);
  // Chosen items (at most nine files each) into a book or draw binder; 0
  // when it stopped early (the limit, a refused name, a failed copy).
  int ImportBookDrawItems(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, CString strTag, CString strKind,
                          DLVPROGRESSPROC pProc, long lParam);

  // ---- Renumbering ---------------------------------------------------------------------
  int RepairBookItems(CNodeOb* pTree, CString strKind, CString strItem);
  int RepairDrawItems(CNodeOb* pTree, CString strKind, CString strItem) {
    return RepairBookItems(pTree, strKind, strItem);
  }
  void RepairItemNumbers(CNodeOb* pItem, int nIndex, CString strItem);
  int RepairDrawfData(CNodeOb* pTree, CString strKind, CString strItem);

  // The entries that the last import left out, one line each ("name: reason").
  const CStringArray& LeftOut() const { return m_leftOut; }
  const CStringArray* LeftOutList() const override { return &m_leftOut; }

 private:
  // Reports an entry left out; the callback's answer.
  int LeaveOut(DLVPROGRESSPROC pProc, long lParam, const CString& strTitle, const CString& strName,
               const CString& strReason, int nDone, int nTotal);

  const mech::MechModule& m_module;
  CStringArray m_leftOut;
};

namespace mech {

// The reader of one module of the family (modkit::NewImporter).
template <ModuleIndex I>
using CInXmlOf = modkit::FamilyReader<CInXmlTreeMech, &Module, I>;

}  // namespace mech
