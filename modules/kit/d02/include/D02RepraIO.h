// The building repair works module's data version conversion, delivery
// names, delivery writer, CSV list and delivery reader.
#pragma once

#include <afx.h>
#include <afxcoll.h>

#include "D02RepraDoc.h"
#include "FileConvert.h"
#include "InXml.h"
#include "NamingFiles.h"
#include "OutCsv.h"
#include "KitOutXml.h"

class CNodeOb;
class CNodeList;
namespace modkit {
struct ModuleDesc;
}

namespace repra {
// The empty tree of a new construction: the ten flat binders, each of
// item_type "tree", at layout version 2.
CNodeOb* EmptyTree(const modkit::ModuleDesc& desc);
}  // namespace repra

// Steps 0 to 3 and 4 to 6 are the framework's; 3 to 4 fits the flat binder
// list.
class CFileConvertRepra : public CFileConvert {
 public:
  // strOutPath empty: the converted tree stays in memory.
  CFileConvertRepra(CNodeOb* pTree, CString strDataPath, int nConNum, CString strOutPath);
  void Convert3to4() override;

  bool Converted() const { return m_bRan; }
  bool WriteFailed() const { return m_bWriteFailed; }
  // Runs the steps; when one ran and an output path is given, writes the
  // tree there. 1 done, 0 no tree or the write failed.
  int ConvertAndWrite();

 private:
  bool m_bRan = false;
  bool m_bWriteFailed = false;
};

// Delivery names of every item's main file and originals.
class CNamingFilesRepra : public CNamingFiles {
 public:
  explicit CNamingFilesRepra(CNodeOb* pTree) : CNamingFiles(pTree) {}
  ~CNamingFilesRepra() override;
  int NamingAll();
  // A kind outside the module's table changes nothing.
  int NamingData(CString strKind, CNodeOb* pBinder);
  // One binder with the kind's prefixes.
  static void NameBinder(CNodeOb* pBinder, const repra::RepraKind& kind);
};

class COutXmlRepra : public CKitOutXml {
 public:
  // The trees stay the caller's.
  COutXmlRepra(CNodeOb* pTree, CString strDataFolder, int nConNum, CNodeOb* pChkTree);
  ~COutXmlRepra() override;

  // The database's data folder.
  CString GetDataFolder() override;
  CString GetXmlChkFileName() override;

  // Converts the tree (written back to the data tree file only while this
  // job holds the construction's lock; a failed write is reported and the
  // job goes on with the converted copy), names the files and fits the tree
  // to the check tree. 0 without a tree or check tree.
  int PrepareOutData();

  int CreateXml(CFile* pFile, CString strKind);
  int CreateDtd(CFile* pFile, CString strKind) override;

  // The file lists of a binder: each item's main file, then its originals
  // ("ORG\" names). 0 without a binder.
  int GetFileDataAry(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes,
                     bool bDrawing, CNodeList* pNodes);
  // The binder XML: its length, -1 for a null binder, an empty name or a
  // failed clone.
  int WriteDataXml(CFile* pFile, CNodeOb* pBinder, CString strRoot, CString strDtd);

  bool WriteBackFailed() const { return m_bWriteFailed; }

 protected:
  CNodeOb* KindNode(const CString& strKind) const override;
  int FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                CDWordArray* pSizes) override {
    return GetFileDataAry(pBinder, pPaths, pNames, pSizes, strKind == "drawingf", nullptr);
  }
  bool m_bWriteFailed = false;
};

class COutXmlExportRepra : public CKitOutXmlExport<COutXmlRepra> {
 public:
  COutXmlExportRepra(CString strKind, CNodeOb* pDataNode, CNodeOb* pChkTree);
  int CreateKindXml(CFile* pFile) override;
  int PrepareData();
};

// The CSV list of one binder. The names it lists are those the delivery
// gives, worked out on a copy of the binder: the document keeps its tree.
class COutCsvRepra : public COutCsv {
 public:
  int OutPutData(CString strFile, CNodeOb* pBinder, CNodeList* pItems) override;
  CString GetOrgFileXmlPath(CNodeOb* pBinder) override;
  int CreateOrgFileName(CNodeOb* pBinder) override;
  int GetMaxOrgFileCnt(CNodeOb* pBinder) override;
  void CheckItem(CString strColumn, CString& strText, CNodeOb* pNode) override;
  CString GetLineDataName(CNodeOb* pBinder) override;

 private:
  // The fields of a file column for an item's original files.
  CString Expand(const CString& strColumn, CNodeOb* pItem);
};

// The reader of the module's deliveries.
//
// Names read from a delivery must be plain names of files in the folder they
// are read from; an item or original left out is named (LeftOut, and the
// progress callback with the flag 0). Nothing outside the delivery and the
// importer's construction folder is read or written.
class CInXmlTreeRepra : public CInXml {
 public:
  CInXmlTreeRepra(int nConNum, CString strDataPath);
  CInXmlTreeRepra(int nConNum, CString strDataPath, CNodeOb* pChkTree);

  CNodeOb* GetManageInfo() override;
  CNodeOb* GetDeliveryData(DLVPROGRESSPROC pProc, long lParam) override;
  int Init() override;
  int ChkStructure(CString strFolder) override;
  int CreateDir() override;
  // 1 done, -1 cancelled (nothing written), 0 without a checked folder or
  // when the data tree file could not be written (reported).
  int ImportStart(CString strFolder, DLVPROGRESSPROC pProc, long lParam) override;
  // 1 when every chosen item came in; 0 for a bad argument and when the
  // import stopped early, which leaves the binder and the folder as they
  // were.
  int ImportPartData(CString strDataName, CString strFolder, CNodeOb* pTree, CNodeList* pItems,
                     DLVPROGRESSPROC pProc, long lParam) override;

  CNodeOb* ReadKind(const repra::RepraKind& kind, DLVPROGRESSPROC pProc, long lParam);
  int RenumberItems(CNodeOb* pTree, CString strBinderPath, bool bDrawing);
  int ImportShiryouData(CNodeOb* pBinder, CNodeList* pItems, CString strFolder, bool bDrawing, CString strKindFolder,
                        DLVPROGRESSPROC pProc, long lParam);

  const CStringArray& LeftOut() const { return m_leftOut; }
  const CStringArray* LeftOutList() const override { return &m_leftOut; }

 private:
  void Leave(const CString& strBinder, const CString& strName, DLVPROGRESSPROC pProc, long lParam);
  CStringArray m_leftOut;
};
