// The 2004-2005 family's delivery writer and its export form.
#include "D03OutXml.h"
#include "D03Nodes.h"

#include <afxwin.h>

#include <KeyPath.h>
#include <PathFunc.h>

#include <cstdlib>
#include <vector>

#include "D03Convert.h"
#include "D03Option.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

using d03::Att;
using d03::ChildText;
using d03::Elements;

const char kBinderList[] = "完成図書データ";
const char kDrawInfo[] = "図面情報";
const char kDrawName[] = "図面ファイル名";
const char kComInfo[] = "共通情報";
const char kAdded[] = "追加工種";
const char kFacility[] = "設備図書";

CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

// An empty text still leaves the element in place, just without content. Either way the new
// element goes in as the last child.
CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  if (strText.IsEmpty()) return pParent->AddChild(pszName);
  return pParent->InsertChild(CString(pszName), strText, pParent->GetChildCnt());
}

// Detaches every child of that name and appends them again in their order,
// behind all other children.
void MoveBehind(CNodeOb* pNode, const char* pszName) {
  // The children are collected before the first one is taken out, because detaching changes the
  // child list that a direct walk would be using.
  std::vector<CNodeOb*> moved = Elements(pNode, pszName);
  for (CNodeOb* p : moved) pNode->DelChild(p, 0);
  for (CNodeOb* p : moved) pNode->AddChild(p);
}

// The binder of a kind among the first-level binders; null when none.
CNodeOb* BinderOfKind(CNodeOb* pTree, const CString& strKind) {
  CNodeOb* pList = pTree ? pTree->GetChild(kBinderList) : nullptr;
  // An empty kind is refused here; otherwise it would match a binder whose data_name is empty.
  if (!pList || strKind.IsEmpty()) return nullptr;
  for (CNodeOb* pBinder : Elements(pList))
    if (Att(pBinder, "data_name") == strKind) return pBinder;
  return nullptr;
}

}  // namespace

// ---- Writer ---------------------------------------------------------------------------------

COutXmlD03::COutXmlD03(const d03::D03Module& module, CNodeOb* pTree, CString strDataFolder, int nConNum,
                       CNodeOb* pChkTree)
    : CKitOutXml(pTree, strDataFolder, nConNum, pChkTree), m_module(module) {}

COutXmlD03::~COutXmlD03() = default;

CNodeOb* COutXmlD03::KindNode(const CString& strKind) const { return BinderOfKind(m_pTreeData, strKind); }

CString COutXmlD03::GetXmlChkFileName() { return d03::XmlChkFile(m_module); }

// Hands out a pointer to a member that is refilled on each call. The caller must not delete it,
// and it is valid no longer than this writer. The two getters below work the same way.
CStringArray* COutXmlD03::GetOthrsTypeNames() {
  m_othrsKinds.Copy(d03::Options(m_module).m_aryOthrsFileType);
  return &m_othrsKinds;
}
CStringArray* COutXmlD03::GetOthrsFilePrefixes() {
  m_othrsPrefixes.Copy(d03::Options(m_module).m_aryOthrsFileName);
  return &m_othrsPrefixes;
}
CStringArray* COutXmlD03::GetOthrsFolderNames() {
  m_othrsFolders.Copy(d03::Options(m_module).m_aryOthrsFolderName);
  return &m_othrsFolders;
}

// Decides by the name of the module's drawing DTD, in either case of letters. Both drawing writers
// get the result as their last argument.
int COutXmlD03::Civil() const { return CString(m_module.drawDtd).CompareNoCase("DRAW03.DTD") == 0 ? 1 : 0; }

int COutXmlD03::SetDrawComInfo(CNodeOb* pBinder, int) {
  if (!pBinder) return 0;
  CNodeOb* pCom = pBinder->AddChild(kComInfo);
  if (!pCom) return 0;
  AddText(pCom, "適用要領基準", m_module.standard);
  // The list of target works is this method's to free. The loop skips with continue and never
  // returns, so the delete below is always reached.
  if (CNodeOb* pTargets = GetTargetConInfo(pBinder)) {
    for (int i = 0; i < pTargets->GetChildCnt(); ++i) {
      CNodeOb* pItem = pTargets->GetChild(i);
      CString strNum = ChildText(pItem, "対象工種-数値");
      // A drawing without a target work adds nothing: an empty number
      // names no work (as the document core's writer does).
      if (strNum.IsEmpty()) continue;
      // A work named by several drawings is written once: three drawings with the same number give
      // one entry.
      if (!CheckSameNode(pCom, "対象工種-数値", strNum)) AddText(pCom, "対象工種-数値", strNum);
      // A work the module counts as added also gets a block with its number and outline, again
      // once per number.
      if (d03::IsAddedWorkType(m_module, std::atoi(strNum)) && !CheckSameAddConType(pCom, strNum)) {
        CNodeOb* pAdd = pCom->AddChild(kAdded);
        AddText(pAdd, "追加対象工種-数値", strNum);
        AddText(pAdd, "追加対象工種-概要", ChildText(pItem, "対象工種-概要"));
      }
    }
    delete pTargets;
  }
  // The common block was appended behind the drawings, so moving the drawings puts it ahead of
  // them. The second call does the same inside the block: with works A, B and C, of which B is an
  // added one, B's block would otherwise stand between the numbers of B and C.
  MoveBehind(pBinder, kDrawInfo);
  MoveBehind(pCom, kAdded);
  return 1;
}

// Needs the data tree, the check tree and the delivery path, and changes the data tree itself.
// Naming runs before the tree is fitted to the check tree, while the othrs binder gets its folder
// and file names afterwards, from what the fitting left. The result is that of Eliminate.
int COutXmlD03::PrepareOutData() {
  if (!m_pTreeData || !m_pXmlChkTree || m_strDlvPath.IsEmpty()) return 0;
  CNamingFilesD03(m_module, m_pTreeData, m_strDataFolder).NamingAll();
  CExactTree fit(m_pTreeData, m_pXmlChkTree);
  fit.Exact();
  int nResult = fit.Eliminate();
  if (CNodeOb* pOthrs = KindNode("othrs")) {
    DeleteSubNoData(pOthrs);
    SetSubFolderName(pOthrs);
    NamingOthrsOrg(pOthrs);
  }
  return nResult;
}

// Returns -1 for a kind without a writer here. That includes "spec", for which FileLists does give
// files, and "facility" in a module that has no facility documents.
int COutXmlD03::WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind) {
  if (!pFile || !pBinder) return -1;
  if (strKind == "drawings") return OutDrawingsXml_16(pFile, pBinder, Civil());
  if (strKind == "meet") return OutMeetXml_16(pFile, pBinder);
  if (strKind == "plan") return OutPlanXml_16(pFile, pBinder);
  if (strKind == "drawingf") return OutDrawingfXml_16(pFile, pBinder, Civil());
  if (strKind == "othrs") return OutOthrsXml_16(pFile, pBinder);
  if (strKind == "facility" && m_module.facility) return CreateFacilityXml(pFile, pBinder);
  return -1;
}

int COutXmlD03::CreateXml(CFile* pFile, CString strKind) {
  if (!d03::FindBinder(m_module, strKind)) return -1;
  return WriteKindXml(pFile, KindNode(strKind), strKind);
}

int COutXmlD03::CreateFacilityXml(CFile* pFile) {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChild(kBinderList) : nullptr;
  return CreateFacilityXml(pFile, pList ? pList->GetChild(kFacility) : nullptr);
}

int COutXmlD03::CreateFacilityXml(CFile* pFile, CNodeOb* pBinder) {
  if (!pFile || !pBinder) return -1;
  // All stripping and renaming is done on a copy, so the data tree keeps its attributes, file
  // paths and ORG nodes for later use.
  CNodeOb* pClone = pBinder->CreateClon();
  if (!pClone) return -1;
  // Must come before DTD_version is added below, or that attribute would be removed as well.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  DeleteNode(pClone, "ORG");
  pClone->SetEleName("facilitydata");
  pClone->AddAtt(CString("DTD_version"), CString("03"));
  AddSoftMakerTag(pClone);
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, "FCL03.DTD", 0);
  delete pClone;
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

int COutXmlD03::CreateDtd(CFile* pFile, CString strKind) {
  CString strDtd = d03::DtdOf(m_module, strKind);
  // A kind without a DTD ends quietly with 0. The message below is for a DTD that the module names
  // but that could not be copied.
  if (strDtd.IsEmpty() || !pFile) return 0;
  CString strPath = NoTrailingDelimiter(GetHomeDir()) + "\\DtdFiles\\" + m_module.criterion + "\\" + strDtd;
  const int nLength = CopyDtd(pFile, strPath);
  if (nLength < 0) {
    // A delivery without its DTD would not be checked by anyone: say which.
    AfxMessageBox("DTDファイルが見つかりません。アプリケーションの再インストールを行ってください。\n" + strPath, MB_OK);
    return 0;
  }
  return nLength;
}

int COutXmlD03::FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                          CDWordArray* pSizes) {
  // Cleared before the kind is looked up, so an unknown kind leaves empty lists and not those of
  // an earlier call. The caller may pass null for a list it does not want.
  if (pPaths) pPaths->RemoveAll();
  if (pNames) pNames->RemoveAll();
  if (pSizes) pSizes->RemoveAll();
  const d03::BinderRow* pRow = d03::FindBinder(m_module, strKind);
  if (!pRow) return 0;
  if (strKind == "drawings" || strKind == "drawingf" || strKind == "spec")
    return GetDrawingFileDataAry(pBinder, pPaths, pNames, pSizes, pNames ? kDrawName : "",
                                 pNames && strKind == "spec" ? 1 : 0, nullptr);
  if (strKind == "othrs") return GetOthrsFileDataAry(pBinder, pPaths, pNames, pSizes, nullptr);
  // A binder row without an element for original file names has no files to list.
  if (!pRow->orgName) return 0;
  return GetHyoudaiFileDataAry_16(pBinder, pPaths, pNames, pSizes, pNames ? pRow->orgName : "", nullptr);
}

// ---- Export ---------------------------------------------------------------------------------

COutXmlExportD03::COutXmlExportD03(const d03::D03Module& module, CString strKind, CNodeOb* pDataNode,
                                   CNodeOb* pChkTree)
    : CKitOutXmlExport(strKind, pDataNode, module, nullptr, CString(), -1, pChkTree) {}

COutXmlExportD03::~COutXmlExportD03() = default;

// The order of steps depends on the kind. For othrs the data is fitted first and the names are set
// on what remains; the other kinds are named first and then fitted. In both cases the result of
// Eliminate is returned.
int COutXmlExportD03::PrepareData() {
  if (!m_pDataNode || !m_pXmlChkTree) return 0;
  CExactTree fit(m_pXmlChkTree);
  if (m_strKind == "othrs") {
    fit.Exact(m_strKind, m_pDataNode);
    int nResult = fit.Eliminate(m_strKind, m_pDataNode);
    SetSubFolderName(m_pDataNode);
    NamingOthrsOrg(m_pDataNode);
    return nResult;
  }
  CNamingFilesD03(m_module, nullptr).NamingData(m_strKind, m_pDataNode);
  fit.Exact(m_strKind, m_pDataNode);
  return fit.Eliminate(m_strKind, m_pDataNode);
}

int COutXmlExportD03::CreateKindXml(CFile* pFile) {
  if (!m_pDataNode) return -1;
  // The writer is chosen by the node's own data_name, not by the kind given to the constructor.
  return WriteKindXml(pFile, m_pDataNode, Att(m_pDataNode, "data_name"));
}

