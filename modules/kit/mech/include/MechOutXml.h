// The delivery writer of the mechanical-works family: the binder XML of each
// data kind, the DTD copies and the lists of the delivered files, over a
// construction's data tree prepared once per output job; and its export
// form, which writes one binder's chosen items for the document's export.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "ExactTree.h"
#include "MechModule.h"
#include "KitOutXml.h"
#include "KitFamily.h"

class CNodeOb;

namespace mech {

// The binder of a data kind: a first-level binder of 完成図書データ, or one
// held by 発注図面, 完成図書 or 施工図. Exact comparison; null when none.
CNodeOb* FindKindNode(CNodeOb* pTree, const CString& strKind);

// What the writers need to know of a data kind.
struct KindOut {
  const char* kind;
  const char* root;  // root element of its XML, null when it has none
  const char* dtd;   // its DTD, null when none
  int drawing;       // 1: a drawings binder (図面情報 entries)
};
// The row of a data kind; null for a kind the family does not deliver.
const KindOut* FindKindOut(const CString& strKind);

}  // namespace mech

// Fits a data tree to the check tree: also the binders inside 完成図書 and
// 施工図, each to the definition of its own data name.
class CExactTreeMech : public CExactTree {
 public:
  CExactTreeMech(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : CExactTree(pDataRoot, pDefRoot) {}
  int ExactAll();
  int EliminateAll();
  int FillUpAll();

 private:
  enum Step { kExact, kEliminate, kFillUp };
  int All(Step step);
};

class COutXmlMech : public CKitOutXml {
 public:
  // The output tree and the check tree stay the caller's.
  COutXmlMech(const mech::MechModule& module, CNodeOb* pTree, CString strDataFolder, int nConNum,
              CNodeOb* pChkTree);
  ~COutXmlMech() override;

  CString GetXmlChkFileName() override;

  // Converts the tree to the current layout (written back to the data tree
  // file only while this job holds the construction's lock; otherwise the
  // conversion stays in memory), names the delivered files and fits the
  // tree to the check tree. 0 without a tree or check tree.
  int PrepareOutData();

  // The binder XML of one kind into an open file: its length, -1 when the
  // kind has none or its binder is missing.
  int CreateXml(CFile* pFile, CString strKind);
  int CreateDtd(CFile* pFile, CString strKind) override;

 protected:
  CNodeOb* KindNode(const CString& strKind) const override;
  int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                CDWordArray* pSizes) override;
  // The ledger binder: each ledger file, then its own DTD when the ledger
  // library names one, then DLI01.DTD / DLA01.DTD once.
  void LedgerLists(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes);
  int WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind);
  CString DtdFolder() const;

  const mech::MechModule& m_module;
};

// The writer of the document's data export: one binder (the copy of the
// chosen items), its files named and fitted to the check tree.
class COutXmlExportMech : public CKitOutXmlExport<COutXmlMech> {
 public:
  COutXmlExportMech(const mech::MechModule& module, CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree);
  ~COutXmlExportMech() override;

  int CreateKindXml(CFile* pFile) override;

  // Names the binder's files and fits it; 0 without a binder or check tree.
  int PrepareData();
};

namespace mech {

// The writer of one module of the family (modkit::NewWriter, modkit::LoadCheckTree).
template <ModuleIndex I>
using COutXmlOf = modkit::FamilyWriter<COutXmlMech, &Module, I>;

}  // namespace mech
