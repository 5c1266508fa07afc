// The mechanical-works delivery writer and its export form.
#include "MechOutXml.h"
#include "MechNodes.h"

#include <afxwin.h>

#include <AssetLedger.h>
#include <KeyPath.h>
#include <PathFunc.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "DocUtil.h"
#include "MechConvert.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

using mech::Att;
using mech::ChildText;

// Element under the tree's root that holds the binders. CExactTreeMech::All also reads its absence
// as a sign that the tree is an index and not a construction.
const char kBinderList[] = "完成図書データ";
const char kOrgFile[] = "オリジナルファイル情報";
const char kOrgName[] = "オリジナルファイル名";
const char kDrawName[] = "図面ファイル名";

// Strips all trailing separators, so a caller can append its own and get exactly one: both
// "C:\app" and "C:\app\\" come back as "C:\app". A string of separators alone becomes empty.
CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

// A file whose size cannot be read counts as 0, so it still takes its place in the size list.
DWORD SizeOf(const CString& strPath) {
  DWORD dw = 0;
  return GetFileByteSize(strPath, dw) ? dw : 0;
}

// Each array that is given gets one entry per call, so index i means the same file in all of them.
// A null array is skipped, which lets a caller ask for the names alone.
void Add(CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes, const CString& strPath,
         const CString& strName) {
  if (pPaths) pPaths->Add(strPath);
  if (pNames) pNames->Add(strName);
  if (pSizes) pSizes->Add(SizeOf(strPath));
}

// Columns are the kind, the root element of its XML, its DTD and the drawing flag. The spec row
// has neither root nor DTD, so WriteKindXml refuses it, yet its flag of 1 still sends FileLists to
// the drawing lists. k_book and k_draw have no row.
const mech::KindOut kKinds[] = {
    {"drawings", "drawingdata", "DRW_M01.DTD", 1}, {"spec", nullptr, nullptr, 1},
    {"meet", "meetdata", "MEET01.DTD", 0},         {"plan", "plandata", "PLAN01.DTD", 0},
    {"b_spc", "specdata", "SPC01.DTD", 0},         {"b_check", "checkdata", "CHECK01.DTD", 0},
    {"b_inst", "instdata", "INST01.DTD", 0},       {"b_device", "devicedata", "DEVICE01.DTD", 0},
    {"b_exam", "examdata", "EXAM01.DTD", 0},       {"b_manual", "manualdata", "MANUAL01.DTD", 0},
    {"d_ldr", "ledgerdata", "LDR01.DTD", 0},       {"d_spc", "specdata", "SPC01.DTD", 0},
    {"d_check", "checkdata", "CHECK01.DTD", 0},    {"d_drawf", "drawingdata", "DRW_M01.DTD", 1},
    {"d_device", "devicedata", "DEVICE01.DTD", 0}, {"d_exam", "examdata", "EXAM01.DTD", 0},
    {"d_manual", "manualdata", "MANUAL01.DTD", 0}, {"othrs", "othrsdata", "OTHRS01.DTD", 0},
};

}  // namespace

namespace mech {

// Looks at the binders and, for three of them, one level deeper; a binder's own name is tested
// before its children's. A null tree, a missing binder list and an empty or unknown kind all give
// null. The node still belongs to the tree.
CNodeOb* FindKindNode(CNodeOb* pTree, const CString& strKind) {
  CNodeOb* pList = pTree ? pTree->GetChild(kBinderList) : nullptr;
  if (!pList || strKind.IsEmpty()) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    CString strName = Att(pBinder, "data_name");
    if (strName == strKind) return pBinder;
    // These three have kinds nested inside them: spec lies below drawings, the b_ kinds below
    // k_book and the d_ kinds below k_draw. Any other binder's children are items, not kinds, so
    // they are not searched.
    if (strName != "drawings" && strName != "k_book" && strName != "k_draw") continue;
    for (int k = 0; k < pBinder->GetChildCnt(); ++k)
      if (Att(pBinder->GetChild(k), "data_name") == strKind) return pBinder->GetChild(k);
  }
  return nullptr;
}

// The result points into the static table: it stays valid and must not be freed. Container names
// such as k_book give null.
const KindOut* FindKindOut(const CString& strKind) {
  for (const KindOut& k : kKinds)
    if (strKind == k.kind) return &k;
  return nullptr;
}

}  // namespace mech

// ---- Fitting --------------------------------------------------------------------------------

int CExactTreeMech::All(Step step) {
  // A missing root is the one case that returns 0. Otherwise the result is 1, whatever the single
  // steps did.
  if (!m_pDataRoot || !m_pDefRoot) return 0;
  // Pairs a data node with the definition of the same data_name, looked up directly below the
  // definition root.
  auto run = [&](CNodeOb* pKind) {
    CNodeOb* pDef = m_pDefRoot->GetChild(static_cast<LPCTSTR>(Att(pKind, "data_name")));
    switch (step) {
      case kExact: ExactDataNode(pKind, pDef); break;
      case kEliminate: EliminateDataNode(pKind, pDef); break;
      case kFillUp: FillUpDataNode(pKind, pDef); break;
    }
  };
  CNodeOb* pList = m_pDataRoot->GetChild(kBinderList);
  // Without a binder list the whole tree is fitted as one node against the index_c definition.
  if (!pList) {
    CNodeOb* pDef = m_pDefRoot->GetChild("index_c");
    switch (step) {
      case kExact: ExactNode(m_pDataRoot, pDef); break;
      case kEliminate: EliminateNode(m_pDataRoot, pDef); break;
      case kFillUp: FillUpNode(m_pDataRoot, pDef); break;
    }
    return 1;
  }
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    CString strName = Att(pBinder, "data_name");
    // The two containers are not fitted themselves, only their children. The drawings binder is
    // not split here, unlike in FindKindNode: 特記仕様書 is handled as part of it.
    if (strName != "k_book" && strName != "k_draw") {
      run(pBinder);
      continue;
    }
    for (int k = 0; k < pBinder->GetChildCnt(); ++k) run(pBinder->GetChild(k));
  }
  return 1;
}

int CExactTreeMech::ExactAll() { return All(kExact); }
int CExactTreeMech::EliminateAll() { return All(kEliminate); }
int CExactTreeMech::FillUpAll() { return All(kFillUp); }

// ---- Writer ---------------------------------------------------------------------------------

COutXmlMech::COutXmlMech(const mech::MechModule& module, CNodeOb* pTree, CString strDataFolder, int nConNum,
                         CNodeOb* pChkTree)
    : CKitOutXml(pTree, strDataFolder, nConNum, pChkTree), m_module(module) {}

COutXmlMech::~COutXmlMech() = default;

CNodeOb* COutXmlMech::KindNode(const CString& strKind) const { return mech::FindKindNode(m_pTreeData, strKind); }

CString COutXmlMech::GetXmlChkFileName() { return mech::XmlChkFile(m_module); }

// The home folder may end in a separator or not; either way the parts are joined by single ones,
// as in "C:\app\DtdFiles\" followed by the module's criterion.
CString COutXmlMech::DtdFolder() const {
  return NoTrailingDelimiter(GetHomeDir()) + "\\DtdFiles\\" + m_module.criterion;
}

// Changes the writer's tree in place, so the XML and the file lists must be asked for after it.
// The flag is cleared before the checks so that an early return cannot leave an older answer in
// it.
int COutXmlMech::PrepareOutData() {
  m_bWroteBack = false;
  if (!m_pTreeData || !m_pXmlChkTree || m_strDlvPath.IsEmpty()) return 0;
  // Conversion comes first because naming and fitting work on the same tree and must see its
  // converted form.
  mech::ConvertForOutput(m_module, m_pTreeData, m_strDataFolder, m_nConNum, &m_bWroteBack);
  CNamingFilesMech(m_module, m_pTreeData, m_strDataFolder).NamingAll();
  CExactTreeMech fit(m_pTreeData, m_pXmlChkTree);
  // The result of this pass is dropped; the caller gets that of EliminateAll. FillUpAll has no
  // part in the output.
  fit.ExactAll();
  return fit.EliminateAll();
}

// Works on a clone because the cuts below remove the attributes and stored paths that the lookups
// and file lists still need from the real tree. Returns the file's length, or -1 when nothing
// valid was written.
int COutXmlMech::WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind) {
  const mech::KindOut* pRow = mech::FindKindOut(strKind);
  if (!pRow || !pRow->root || !pRow->dtd || !pBinder || !pFile) return -1;
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  if (pRow->drawing) {
    // 特記仕様書 and the binder's folder of original drawings are
    // delivered as files only.
    if (CNodeOb* pSpec = pClone->GetChild("特記仕様書")) pClone->DelChild(pSpec, 1);
  }
  // Must come before DTD_version is added below, or that attribute would be removed with the rest.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  if (pRow->drawing) DeleteNode(pClone, "OTHRS");
  // The binder's own element name, such as 発注図面, gives way to the root name that belongs to the
  // DTD, such as drawingdata.
  pClone->SetEleName(pRow->root);
  pClone->AddAtt(CString("DTD_version"), CString("01"));
  if (pRow->drawing)
    AddSoftMakerTag_Mekan16Draw(pClone);
  else
    AddSoftMakerTag(pClone);
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, pRow->dtd, 0);
  // The clone belongs to this method, and each path after its creation passes here.
  delete pClone;
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

int COutXmlMech::CreateXml(CFile* pFile, CString strKind) {
  return WriteKindXml(pFile, mech::FindKindNode(m_pTreeData, strKind), strKind);
}

// For a kind without a DTD the path is just the folder. A negative result of the copy is turned
// into 0, so callers see 0 for every failure.
int COutXmlMech::CreateDtd(CFile* pFile, CString strKind) {
  const mech::KindOut* pRow = mech::FindKindOut(strKind);
  CString strPath = DtdFolder() + "\\" + (pRow && pRow->dtd ? pRow->dtd : "");
  if (!pFile) return 0;
  return std::max(0, CopyDtd(pFile, strPath));
}

// Lists each ledger file, followed by the DTD the library names for it, and at the end the common
// DTD of each ledger type met. One facility and one equipment file with named DTDs therefore give
// six entries.
void COutXmlMech::LedgerLists(CNodeOb* pBinder, CStringArray* pPaths, CStringArray* pNames, CDWordArray* pSizes) {
  if (!pBinder) return;
  // The ledger library is loaded for the first ledger file only: a binder
  // without files asks it nothing.
  std::unique_ptr<CAssetLedger> pLedger;
  CString strFolder = GetDataFolder();
  CString strDtds = DtdFolder();
  bool bFacility = false, bEquipment = false;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (pItem->EleName() != "台帳情報") continue;
    for (int j = 0; j < pItem->GetChildCnt(); ++j) {
      CNodeOb* pFile = pItem->GetChild(j);
      if (pFile->EleName() != kOrgFile) continue;
      CString strPath = strFolder + "\\" + ChildText(pFile, "file_path");
      // Without the ledger library every answer is -1: the file goes alone.
      DL_INFO info;
      // Cleared for each file, so a failed query cannot show the answer given for the file before.
      std::memset(&info, 0, sizeof info);
      if (!pLedger) {
        pLedger.reset(new CAssetLedger);
        pLedger->SetDLCriterion(m_module.ledgerCriterion);
      }
      int nKind = pLedger->GetDLInformation(strPath, &info) < 0 ? 0 : info.nKind;
      // The name sits in a fixed array; a name filling it completely would otherwise make the
      // CString constructor read past its end.
      info.szDtdName[sizeof info.szDtdName - 1] = 0;
      CString strDtd = nKind > 0 ? CString(info.szDtdName) : CString();
      Add(pPaths, pNames, pSizes, strPath, ChildText(pFile, kOrgName));
      bFacility = bFacility || nKind == 1;
      bEquipment = bEquipment || nKind == 2;
      if (!strDtd.IsEmpty()) {
        const char* pszSub = nKind == 1 ? "DLI" : nKind == 2 ? "DLA" : "";
        Add(pPaths, pNames, pSizes, strDtds + "\\" + pszSub + "\\" + strDtd, strDtd);
      }
    }
  }
  // Added after the loop from flags, so each common DTD appears once however many ledger files
  // need it.
  if (bFacility) Add(pPaths, pNames, pSizes, strDtds + "\\DLI\\DLI01.DTD", "DLI01.DTD");
  if (bEquipment) Add(pPaths, pNames, pSizes, strDtds + "\\DLA\\DLA01.DTD", "DLA01.DTD");
}

// The arrays are emptied before the kind is looked up, so an unknown kind leaves empty lists and
// not those of the last call. For d_ldr the result is 0 even when files were listed: count the
// arrays instead.
int COutXmlMech::FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                           CDWordArray* pSizes) {
  if (pPaths) pPaths->RemoveAll();
  if (pNames) pNames->RemoveAll();
  if (pSizes) pSizes->RemoveAll();
  const mech::KindOut* pRow = mech::FindKindOut(strKind);
  if (!pRow) return 0;
  if (pRow->drawing)
    return GetDrawingFileDataAry(pBinder, pPaths, pNames, pSizes, pNames ? kDrawName : "",
                                 pNames && strKind == "spec" ? 1 : 0, nullptr);
  if (strKind == "d_ldr") {
    LedgerLists(pBinder, pPaths, pNames, pSizes);
    return 0;
  }
  // When names are wanted, these three kinds ask for the form with a folder: their names start
  // with "ORG\", while those of b_spc are bare.
  int nOrg = pNames && (strKind == "meet" || strKind == "plan" || strKind == "othrs") ? 1 : 0;
  return GetHyoudaiFileDataAry(pBinder, pPaths, pNames, pSizes, pNames ? kOrgName : "", nullptr, nOrg);
}

// ---- Export ---------------------------------------------------------------------------------

COutXmlExportMech::COutXmlExportMech(const mech::MechModule& module, CString strKind, CNodeOb* pDataNode,
                                     CNodeOb* pChkTree)
    : CKitOutXmlExport(strKind, pDataNode, module, nullptr, CString(), -1, pChkTree) {}

COutXmlExportMech::~COutXmlExportMech() = default;

// Only a single node is exported, so the naming object is made without a tree.
int COutXmlExportMech::PrepareData() {
  CNamingFilesMech naming(m_module, nullptr);
  return NameAndFit(naming);
}

// The kind is read from the node itself; a node whose data_name has no table row ends in -1.
int COutXmlExportMech::CreateKindXml(CFile* pFile) {
  if (!m_pDataNode) return -1;
  return WriteKindXml(pFile, m_pDataNode, Att(m_pDataNode, "data_name"));
}

