// The delivery writer of the 2004-2005 family: the binder XML of each data
// kind through the document core's writers of this generation (the module
// gives the drawings their common information and writes FACILITY.XML
// itself), the DTD copies and the lists of the delivered files, over a
// construction's data tree prepared once per output job; and its export
// form, which writes one binder's chosen items for the document's export.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D03Module.h"
#include "KitOutXml.h"
#include "KitFamily.h"

class CNodeOb;

class COutXmlD03 : public CKitOutXml {
 public:
  // The output tree and the check tree stay the caller's.
  COutXmlD03(const d03::D03Module& module, CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  ~COutXmlD03() override;

  // 共通情報 of a drawings binder's clone: the module's applied standard,
  // every distinct target work number, then one 追加工種 for each number in
  // the module's range of added works; the drawings follow it.
  int SetDrawComInfo(CNodeOb* pBinder, int nCivil) override;
  CString GetXmlChkFileName() override;
  // The other-document kinds of the module's options, their file prefixes
  // and folder codes.
  CStringArray* GetOthrsTypeNames() override;
  CStringArray* GetOthrsFilePrefixes() override;
  CStringArray* GetOthrsFolderNames() override;

  // Names the delivered files, fits the tree to the check tree and numbers
  // the other documents' sub-folders (the output job has converted the tree
  // before). 0 without a tree or check tree.
  int PrepareOutData();

  // The binder XML of one kind into an open file: its length, -1 when the
  // kind has none or its binder is missing.
  int CreateXml(CFile* pFile, CString strKind);
  // Copies the kind's DTD from the program's DTD folder: its length; 0 when
  // the kind has none, and 0 with the missing file named when it is not
  // installed.
  int CreateDtd(CFile* pFile, CString strKind) override;
  // FACILITY.XML of the tree's facility binder, or of the given binder: its
  // length, -1 without a binder.
  int CreateFacilityXml(CFile* pFile);
  int CreateFacilityXml(CFile* pFile, CNodeOb* pBinder);

  const d03::D03Module& Module() const { return m_module; }

 protected:
  CNodeOb* KindNode(const CString& strKind) const override;
  int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                CDWordArray* pSizes) override;
  int WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind);
  // Whether the module's drawings are written against the civil works DTD.
  int Civil() const;

  const d03::D03Module& m_module;
  CStringArray m_othrsKinds, m_othrsPrefixes, m_othrsFolders;
};

// The writer of the document's data export: one binder (the copy of the
// chosen items), its files named and fitted to the check tree.
class COutXmlExportD03 : public CKitOutXmlExport<COutXmlD03> {
 public:
  COutXmlExportD03(const d03::D03Module& module, CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree);
  ~COutXmlExportD03() override;

  int CreateKindXml(CFile* pFile) override;

  // Names the binder's files and fits it; 0 without a binder or check tree.
  int PrepareData();
};

namespace d03 {

// The writer of one module of the family (modkit::NewWriter, modkit::LoadCheckTree).
template <ModuleIndex I>
using COutXmlOf = modkit::FamilyWriter<COutXmlD03, &Module, I>;

}  // namespace d03
