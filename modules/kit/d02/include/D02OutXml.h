// The delivery writer of the DTD 02 family: the binder XML of each kind
// through the framework's DTD 02 writers, the technical information index,
// the DTD copies and the lists of the delivered files, over a construction's
// data tree prepared once per output job; and its export form, which writes
// one binder's chosen items for the document's export.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D02Module.h"
#include "OutXml.h"
#include "KitFamily.h"

class CNodeOb;

namespace d02 {
// The binder of a kind (techinfo included) under 完成図書データ; null when none.
CNodeOb* FindKindNode(CNodeOb* pTree, const CString& strKind);
// Writes the technical information index of a tree's index binder; the
// file's length, -1 without binder or file.
int WriteTechIndex(CFile* pFile, CNodeOb* pTechBinder);
}  // namespace d02

class COutXmlD02 : public COutXml {
 public:
  // The output tree and the check tree stay the caller's.
  COutXmlD02(const d02::D02Module& module, CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  ~COutXmlD02() override;

  int SetDrawComInfo(CNodeOb*, int) override { return 0; }
  CString GetDataFolder() override;
  CString GetXmlChkFileName() override;
  CStringArray* GetOthrsTypeNames() override { return nullptr; }
  CStringArray* GetOthrsFilePrefixes() override { return nullptr; }
  CStringArray* GetOthrsFolderNames() override { return nullptr; }
  int CreateKindXml(CFile*) override { return -1; }
  int CreateKindDtd(CFile* pFile, CString strKind) override { return CreateDtd(pFile, strKind); }
  int GetKindPathAry(CStringArray*) override { return 0; }
  int GetKindNameAry(CStringArray*) override { return 0; }

  // Converts the tree to the current layout (written back to the data tree
  // file only while this job holds the construction's lock; a failed write
  // is reported and the job goes on with the converted copy), names the
  // delivered files and fits the tree to the check tree. 0 without a tree
  // or check tree.
  int PrepareOutData();

  int GetPathAry(CStringArray* pPaths, CString strKind);
  int GetNameAry(CStringArray* pNames, CString strKind);
  int GetSizeAry(CDWordArray* pSizes, CString strKind);
  // The XML of one kind into an open file: its length, -1 for a kind
  // without XML or a missing binder.
  int CreateXml(CFile* pFile, CString strKind);
  // Copies the kind's DTD from the program's DTD folder: its length, 0 when
  // the kind has none or the file is missing.
  int CreateDtd(CFile* pFile, CString strKind);

  bool WroteBack() const { return m_bWroteBack; }
  bool WriteBackFailed() const { return m_bWriteFailed; }

 protected:
  int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                CDWordArray* pSizes);
  int WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind);

  const d02::D02Module& m_module;
  bool m_bWroteBack = false;
  bool m_bWriteFailed = false;
};

class COutXmlExportD02 : public COutXmlD02 {
 public:
  COutXmlExportD02(const d02::D02Module& module, CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree);
  ~COutXmlExportD02() override;

  int CreateKindXml(CFile* pFile) override;
  int GetKindPathAry(CStringArray* pPaths) override;
  int GetKindNameAry(CStringArray* pNames) override;

  // Names the binder's files and fits it; 0 without a binder or check tree.
  int PrepareData();

 private:
  CString m_strKind;
  CNodeOb* m_pDataNode;  // not owned
};

namespace d02 {
// The writer of one module of the family (modkit::NewWriter, modkit::LoadCheckTree).
template <ModuleIndex I>
using COutXmlOf = modkit::FamilyWriter<COutXmlD02, &Module, I>;
}  // namespace d02
