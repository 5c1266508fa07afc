// The delivery writer every standard family builds on: the framework's
// writer over the output job's tree, check tree, data folder and
// construction, answering the framework's questions that no family of this
// kit answers otherwise, and the file lists of one kind through the family's
// binder lookup and lists.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include <utility>

#include "ExactTree.h"
#include "OutXml.h"

class CNodeOb;

class CKitOutXml : public COutXml {
 public:
  ~CKitOutXml() override;

  int SetDrawComInfo(CNodeOb*, int) override { return 0; }
  // The data folder the job was made for, else the database's.
  CString GetDataFolder() override;
  CStringArray* GetOthrsTypeNames() override { return nullptr; }
  CStringArray* GetOthrsFilePrefixes() override { return nullptr; }
  CStringArray* GetOthrsFolderNames() override { return nullptr; }
  int CreateKindXml(CFile*) override { return -1; }
  int CreateKindDtd(CFile* pFile, CString strKind) override { return CreateDtd(pFile, strKind); }
  int GetKindPathAry(CStringArray*) override { return 0; }
  int GetKindNameAry(CStringArray*) override { return 0; }

  // The delivered files of one kind; the three lists are parallel. 0 without
  // an array or a kind.
  int GetPathAry(CStringArray* pPaths, CString strKind);
  int GetNameAry(CStringArray* pNames, CString strKind);
  int GetSizeAry(CDWordArray* pSizes, CString strKind);
  // Copies the kind's DTD from the program's DTD folder: its length, 0 when
  // the kind has none or the file is missing.
  virtual int CreateDtd(CFile* pFile, CString strKind) = 0;

  // The data tree file of the construction.
  const CString& DlvPath() const { return m_strDlvPath; }
  // Whether the last preparation wrote the converted tree back.
  bool WroteBack() const { return m_bWroteBack; }

 protected:
  // The output tree and the check tree stay the caller's.
  CKitOutXml(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  // The binder of a kind in the output tree; null when none.
  virtual CNodeOb* KindNode(const CString& strKind) const = 0;
  // The lists of one binder; the requested one of the three arrays given.
  virtual int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                        CDWordArray* pSizes) = 0;

  // The folder of a standard's DTDs in the program folder.
  static CString DtdFolderOf(const char* pszCriterion);
  // Copies a DTD file into an open file: its length; 0 when it cannot be
  // read whole; -1 when it is missing.
  static int CopyDtd(CFile* pFile, const CString& strPath);

  bool m_bWroteBack = false;
};

// The writer of the document's data export over a family's writer: one
// binder of one kind (the copy of the chosen items, not owned); the file
// lists are that binder's.
template <class Writer>
class CKitOutXmlExport : public Writer {
 public:
  int GetKindPathAry(CStringArray* pPaths) override {
    if (!pPaths || m_strKind.IsEmpty()) return 0;
    return this->FileLists(m_pDataNode, m_strKind, pPaths, nullptr, nullptr);
  }
  int GetKindNameAry(CStringArray* pNames) override {
    if (!pNames || m_strKind.IsEmpty()) return 0;
    return this->FileLists(m_pDataNode, m_strKind, nullptr, pNames, nullptr);
  }

 protected:
  // The family writer's arguments follow the kind and the binder.
  template <class... Args>
  CKitOutXmlExport(CString strKind, CNodeOb* pDataNode, Args&&... args)
      : Writer(std::forward<Args>(args)...), m_strKind(strKind), m_pDataNode(pDataNode) {}
  // Names the binder's files with the family's naming and fits the binder
  // to the check tree: the fitting's result, 0 without a binder or check
  // tree.
  template <class Naming>
  int NameAndFit(Naming& naming) {
    if (!m_pDataNode || !this->m_pXmlChkTree) return 0;
    naming.NamingData(m_strKind, m_pDataNode);
    CExactTree fit(this->m_pXmlChkTree);
    fit.Exact(m_strKind, m_pDataNode);
    return fit.Eliminate(m_strKind, m_pDataNode);
  }

  CString m_strKind;
  CNodeOb* m_pDataNode;
};
