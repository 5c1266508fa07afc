// The delivery writer of the DTD 02 family: the binder XML of each kind
// through the framework's DTD 02 writers, the technical information index,
// the DTD copies and the lists of the delivered files, over a construction's
// data tree prepared once per output job; and its export form, which writes
// one binder's chosen items for the document's export.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D02Module.h"
#include "KitOutXml.h"
#include "KitFamily.h"

class CNodeOb;

namespace d02 {
// The binder of a kind (techinfo included) under 完成図書データ; null when none.
CNodeOb* FindKindNode(CNodeOb* pTree, const CString& strKind);
// Writes the technical information index of a tree's index binder; the
// file's length, -1 without binder or file.
int WriteTechIndex(CFile* pFile, CNodeOb* pTechBinder);
// Writes FACILITY.XML of a facility binder naming the given DTD; the file's
// length, -1 without binder or file.
int WriteFacilityXml(CFile* pFile, CNodeOb* pBinder, const char* pszDtd);
}  // namespace d02

class COutXmlD02 : public CKitOutXml {
 public:
  // The output tree and the check tree stay the caller's.
  COutXmlD02(const d02::D02Module& module, CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  ~COutXmlD02() override;

  CString GetXmlChkFileName() override;

  // Converts the tree to the current layout (written back to the data tree
  // file only while this job holds the construction's lock; a failed write
  // is reported and the job goes on with the converted copy), names the
  // delivered files and fits the tree to the check tree. 0 without a tree
  // or check tree.
  int PrepareOutData();

  // The XML of one kind into an open file: its length, -1 for a kind
  // without XML or a missing binder.
  int CreateXml(CFile* pFile, CString strKind);
  int CreateDtd(CFile* pFile, CString strKind) override;

  bool WriteBackFailed() const { return m_bWriteFailed; }

 protected:
  CNodeOb* KindNode(const CString& strKind) const override;
  int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                CDWordArray* pSizes) override;
  int WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind);

  const d02::D02Module& m_module;
  bool m_bWriteFailed = false;
};

class COutXmlExportD02 : public CKitOutXmlExport<COutXmlD02> {
 public:
  COutXmlExportD02(const d02::D02Module& module, CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree);
  ~COutXmlExportD02() override;

  int CreateKindXml(CFile* pFile) override;

  // Names the binder's files and fits it; 0 without a binder or check tree.
  int PrepareData();
};

namespace d02 {
// The writer of one module of the family (modkit::NewWriter, modkit::LoadCheckTree).
template <ModuleIndex I>
using COutXmlOf = modkit::FamilyWriter<COutXmlD02, &Module, I>;
}  // namespace d02
