// The DTD 02 family's delivery writer and its export form.
#include "D02OutXml.h"

#include <afxwin.h>

#include <KeyPath.h>
#include <PathFunc.h>

#include <algorithm>
#include <vector>

#include "D02Convert.h"
#include "DocUtil.h"
#include "ExactTree.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

const char kBinderList[] = "完成図書データ";

// Strips every trailing separator, so a caller can append exactly one: "C:\kit\\" becomes
// "C:\kit".
CString NoTrailingDelimiter(CString s) {
  while (!s.IsEmpty() && (s.Right(1) == "\\" || s.Right(1) == "/")) s.Delete(s.GetLength() - 1);
  return s;
}

CString Att(CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetAttValue(CString(pszName), &s);
  return s;
}

}  // namespace

namespace d02 {

// Binders are matched by data_name, not by element name, and the first match wins. An empty kind
// is refused up front, because Att returns an empty string for a binder without the attribute and
// would match it.
CNodeOb* FindKindNode(CNodeOb* pTree, const CString& strKind) {
  CNodeOb* pList = pTree ? pTree->GetChild(kBinderList) : nullptr;
  if (!pList || strKind.IsEmpty()) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i)
    if (Att(pList->GetChild(i), "data_name") == strKind) return pList->GetChild(i);
  return nullptr;
}

// The technical information index as its DTD (AQUOR_K.DTD) declares it:
// every element, in this order, an empty one where the data holds none.
// The data keeps the retention kind and period as 保存期間1 and 保存期間2;
// the delivery names them 保存種別 and 保存期間, as the import reads them.
const char* const kTechDelivered[][2] = {
    {"作成年度", nullptr}, {"担当部署名", nullptr}, {"作成者名", nullptr}, {"資料区分コード1", nullptr},
    {"資料区分名称1", nullptr}, {"資料区分コード2", nullptr}, {"資料区分名称2", nullptr}, {"大分類", nullptr},
    {"中分類コード", nullptr}, {"中分類", nullptr}, {"小分類コード", nullptr}, {"小分類", nullptr},
    {"標準法人文書ファイル名", nullptr}, {"件名", nullptr}, {"施設大分類コード", nullptr},
    {"施設大分類名称", nullptr}, {"施設中分類コード1", nullptr}, {"施設中分類名称1", nullptr},
    {"施設中分類コード2", nullptr}, {"施設中分類名称2", nullptr}, {"施設中分類コード3", nullptr},
    {"施設中分類名称3", nullptr}, {"施設小分類コード1", nullptr}, {"施設小分類名称1", nullptr},
    {"施設小分類コード2", nullptr}, {"施設小分類名称2", nullptr}, {"施設小分類コード3", nullptr},
    {"施設小分類名称3", nullptr}, {"キーワード", nullptr}, {"目次", nullptr}, {"概要", nullptr},
    {"保存大区分コード", nullptr}, {"保存大区分名称", nullptr}, {"保存中区分コード", nullptr},
    {"保存中区分名称", nullptr}, {"保存種別", "保存期間1"}, {"保存期間", "保存期間2"}, {"工期", nullptr},
    {"請負金額", nullptr}, {"市町村1", nullptr}, {"市町村2", nullptr}, {"市町村3", nullptr},
};

// Builds the delivered index on a clone, so the construction's own tree keeps its layout, and
// returns the length of the file or -1 on failure.
int WriteTechIndex(CFile* pFile, CNodeOb* pTechBinder) {
  if (!pFile || !pTechBinder) return -1;
  CNodeOb* pClone = pTechBinder->CreateClon();
  if (!pClone) return -1;
  CNodeOb* pInfo = pClone->GetChild(kTechItem);
  // Detached, not freed: the kept index goes back after the new basic block.
  if (pInfo) pClone->DelChild(pInfo, 0);
  pClone->DelAllChild(1);
  // The clock is read once, so date and time belong to the same moment; 5 March 2024 becomes
  // "2024.03.05".
  SYSTEMTIME st = LocalNow();
  CString strDate, strTime;
  strDate.Format("%04d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
  strTime.Format("%02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
  CNodeOb* pBase = pClone->AddChild("基礎情報");
  pBase->AddChild(CString("ファイル種別"), CString(kTechBinder));
  pBase->AddChild(CString("バージョン"), CString("2.1"));
  pBase->AddChild(CString("作成日付"), strDate);
  pBase->AddChild(CString("作成時間"), strTime);
  CNodeOb* pOut = pClone->AddChild(kTechItem);
  // A null second name means the data uses the delivered name itself. When the data lacks the
  // element, or the whole index, strText stays empty and the element is still written, which keeps
  // the DTD's sequence complete.
  for (const auto& e : kTechDelivered) {
    CString strText;
    if (CNodeOb* pFrom = pInfo ? pInfo->GetChild(e[1] ? e[1] : e[0]) : nullptr) pFrom->GetChildText(&strText);
    pOut->AddChild(CString(e[0]), strText);
  }
  // The old index was detached from the clone, so deleting the clone would not free it. Its texts
  // have been copied by now.
  delete pInfo;
  // Stripping happens on the clone only; the source tree still needs attributes such as data_name,
  // by which FindKindNode finds the binders.
  DeleteAllAtt(pClone);
  DeleteFilePath(pClone);
  pClone->SetEleName("indexdata");
  // A write that failed midway leaves a cut file: never a length then.
  const int nWritten = CWriteXml::WriteFile(pFile, pClone, CString(kTechDtd), 0);
  delete pClone;
  // This is the length of the whole file, not of this write, so the caller has to pass a file that
  // was empty.
  return nWritten ? static_cast<int>(pFile->GetLength()) : -1;
}

}  // namespace d02

// ---- Writer ---------------------------------------------------------------------------------

COutXmlD02::COutXmlD02(const d02::D02Module& module, CNodeOb* pTree, CString strDataFolder, int nConNum,
                       CNodeOb* pChkTree)
    : CKitOutXml(pTree, strDataFolder, nConNum, pChkTree), m_module(module) {}

COutXmlD02::~COutXmlD02() = default;

CNodeOb* COutXmlD02::KindNode(const CString& strKind) const { return d02::FindKindNode(m_pTreeData, strKind); }

CString COutXmlD02::GetXmlChkFileName() { return d02::XmlChkFile(m_module); }

// Brings the tree into delivery form in a fixed order: convert, name, then fit to the check tree.
// A missing tree, check tree or delivery path returns 0 before anything is changed; otherwise the
// result is that of Eliminate.
int COutXmlD02::PrepareOutData() {
  m_bWroteBack = m_bWriteFailed = false;
  if (!m_pTreeData || !m_pXmlChkTree || m_strDlvPath.IsEmpty()) return 0;
  {
    // The converted tree goes back to the file only while nobody else has the
    // construction open; otherwise this job works on its converted copy.
    modkit::JobLock lock(m_strDlvPath);
    CFileConvertD02 conv(m_module, m_pTreeData, m_strDataFolder, m_nConNum, lock.Held() ? m_strDlvPath : CString());
    conv.ConvertAndWrite();
    // True only when the lock was held, a conversion took place and its write succeeded. A tree
    // that was already current leaves both flags false.
    m_bWroteBack = lock.Held() && conv.Converted() && !conv.WriteFailed();
    m_bWriteFailed = conv.WriteFailed();
  }
  if (m_bWriteFailed)
    AfxMessageBox("変換したデータファイルを保存できませんでした。工事のデータは元のままです。", MB_OK);
  // Runs whether or not the write-back succeeded, since the tree in memory is converted either
  // way. Naming comes before the fit, so the fit sees the names too.
  CNamingFilesD02(m_module, m_pTreeData, m_strDataFolder).NamingAll();
  CExactTree fit(m_pTreeData, m_pXmlChkTree);
  fit.Exact();
  return fit.Eliminate();
}

// Picks the writer by kind and passes on its result. Kinds without a branch, such as "spec", give
// -1. The facility branch uses the FindKind result directly, so the module's table must hold that
// kind.
int COutXmlD02::WriteKindXml(CFile* pFile, CNodeOb* pBinder, const CString& strKind) {
  if (!pFile || !pBinder) return -1;
  if (strKind == d02::kTechKind) return d02::HasTechIndex(m_module) ? d02::WriteTechIndex(pFile, pBinder) : -1;
  const int n = d02::XmlVariant(m_module);
  if (strKind == "drawings") return OutDrawingsXml(pFile, pBinder, n);
  if (strKind == "meet") return OutMeetXml(pFile, pBinder, n);
  if (strKind == "plan") return OutPlanXml(pFile, pBinder, n);
  if (strKind == "drawingf") return OutDrawingfXml(pFile, pBinder, n);
  if (strKind == "othrs") return OutOthrsXml(pFile, pBinder, n);
  if (strKind == d02::kFacilityKind) return d02::WriteFacilityXml(pFile, pBinder, d02::FindKind(m_module, strKind)->dtd);
  return -1;
}

// The technical index depends on HasTechIndex alone, while every other kind needs a table entry
// with an XML name. A kind that passes but has no binder in the tree still gives -1, through the
// null check in WriteKindXml.
int COutXmlD02::CreateXml(CFile* pFile, CString strKind) {
  if (strKind == d02::kTechKind ? !d02::HasTechIndex(m_module)
                                : !d02::FindKind(m_module, strKind) || !d02::FindKind(m_module, strKind)->xml)
    return -1;
  return WriteKindXml(pFile, d02::FindKindNode(m_pTreeData, strKind), strKind);
}

int COutXmlD02::CreateDtd(CFile* pFile, CString strKind) {
  const d02::Kind* pKind = d02::FindKind(m_module, strKind);
  const bool bTech = strKind == d02::kTechKind && d02::HasTechIndex(m_module);
  if (!pFile || (!bTech && (!pKind || !pKind->dtd))) return 0;
  // The DTD is taken from the folder of the module's criterion under DtdFiles in the home
  // directory.
  CString strPath = NoTrailingDelimiter(GetHomeDir()) + "\\DtdFiles\\" + m_module.criterion + "\\" +
                    (bTech ? d02::kTechDtd : pKind->dtd);
  // A negative result of CopyDtd is raised to 0, so callers see 0 for a failed copy as well as for
  // a kind without a DTD.
  return std::max(0, CopyDtd(pFile, strPath));
}

// Each of the three output lists may be null when the caller does not want it. Those given are
// emptied first, so an early return leaves no entries from a previous call.
int COutXmlD02::FileLists(CNodeOb* pBinder, const CString& strKind, CStringArray* pPaths, CStringArray* pNames,
                          CDWordArray* pSizes) {
  if (pPaths) pPaths->RemoveAll();
  if (pNames) pNames->RemoveAll();
  if (pSizes) pSizes->RemoveAll();
  const d02::Kind* pKind = d02::FindKind(m_module, strKind);
  if (!pKind || !pBinder) return 0;
  // Without a name list the element name stays empty and the flag passed below is 0; for the
  // drawing kinds the flag is 1 only for "spec".
  CString strName = pNames ? pKind->nameEle : "";
  if (strKind == "drawings" || strKind == "spec" || strKind == "drawingf")
    return GetDrawingFileDataAry(pBinder, pPaths, pNames, pSizes, strName, pNames && strKind == "spec" ? 1 : 0,
                                 nullptr);
  return GetHyoudaiFileDataAry(pBinder, pPaths, pNames, pSizes, strName, nullptr, pNames ? 1 : 0);
}

// ---- Export ---------------------------------------------------------------------------------

COutXmlExportD02::COutXmlExportD02(const d02::D02Module& module, CString strKind, CNodeOb* pDataNode,
                                   CNodeOb* pChkTree)
    : CKitOutXmlExport(strKind, pDataNode, module, nullptr, CString(), -1, pChkTree) {}

COutXmlExportD02::~COutXmlExportD02() = default;

int COutXmlExportD02::PrepareData() {
  // An export holds one binder and no construction tree, hence the null tree.
  CNamingFilesD02 naming(m_module, nullptr);
  return NameAndFit(naming);
}

// The technical index and "spec" are turned away here, although WriteKindXml can write the index
// for a delivery.
int COutXmlExportD02::CreateKindXml(CFile* pFile) {
  if (!m_pDataNode) return -1;
  CString strKind = Att(m_pDataNode, "data_name");
  if (strKind == d02::kTechKind || strKind == "spec") return -1;
  return WriteKindXml(pFile, m_pDataNode, strKind);
}

