// Version conversion, unentered-item check and original-file naming of the
// mechanical-works standard.
#include "MechConvert.h"
#include "MechNodes.h"

#include <afxwin.h>

#include <KeyPath.h>
#include <win/pathmap.h>

#include <algorithm>
#include <cstring>

#include "AssetLedger.h"
#include "MechDoc.h"
#include "ModuleHost.h"
#include "ModuleKit.h"
#include "MechOption.h"
#include "NoSortNode.h"
#include "NodeOb.h"

namespace {

using mech::Att;
using mech::ChildText;
using mech::IsElement;

// Brings a construction's tree to the current layout, lists its unentered items and gives its
// original files their delivery names. ConvertForOutput takes the construction's lock first, and
// the lock decides whether the converted tree reaches the file. CNoInpChkMech walks the binders
// and passes each to CheckData with the definition of its data name. CNamingFilesMech finds a
// binder by data name and builds each name from a prefix, counters and the stored file's
// extension, working on the module's shared options.
const char kOrgFile[] = "オリジナルファイル情報";
const char kOrgName[] = "オリジナルファイル名";

// The extension of a stored file, from the last dot of its name, upper case.
CString UpperExtension(const CString& strPath) {
  // Only a dot after the last slash of either kind counts, so work.d\plan gives an empty string
  // and work.d\plan.tif gives .TIF. Without a slash the position is -1 and Mid(0) keeps the whole
  // path.
  int nSlash = std::max(strPath.ReverseFind('\\'), strPath.ReverseFind('/'));
  CString strName = strPath.Mid(nSlash + 1);
  int nDot = strName.ReverseFind('.');
  CString s = nDot < 0 ? CString() : strName.Mid(nDot);
  s.MakeUpper();
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Version conversion

CFileConvertMech::CFileConvertMech(const mech::MechModule& module, CNodeOb* pRoot, CString strDataPath,
                                   int nConNum, CString strOutPath)
    : CFileConvert(pRoot, module.moduleFile, strDataPath, nConNum, strOutPath) {}

void CFileConvertMech::Convert5to6() { SetDllDlvVersion(m_strModuleFile, "6"); }

namespace mech {

// Returns the converter's result; pWroteBack may be null. The flag is true only when that result
// is nonzero and the lock was held, so a caller can tell a rewritten file from a tree converted in
// memory. Construction 12 is locked as documents\Dlv00012\Dlv00012.dlv below the data path.
int ConvertForOutput(const MechModule& module, CNodeOb* pRoot, CString strDataPath, int nConNum, bool* pWroteBack) {
  if (pWroteBack) *pWroteBack = false;
  CString strDlv;
  strDlv.Format("%s\\documents\\Dlv%05d\\Dlv%05d.dlv", static_cast<LPCTSTR>(strDataPath), nConNum, nConNum);
  // The converted tree goes back to the file only while nobody else has the
  // construction open: a document program holding it would overwrite it, or
  // be overwritten. Otherwise the job works on its converted copy.
  modkit::JobLock lock(strDlv);
  // The lock object lives to the end of the function, so it still covers the write and the last
  // Held() test.
  CFileConvertMech conv(module, pRoot, strDataPath, nConNum, lock.Held() ? strDlv : CString());
  const int nResult = conv.Convert();
  if (pWroteBack) *pWroteBack = nResult && lock.Held();
  return nResult;
}

}  // namespace mech

// ---------------------------------------------------------------------------
// Unentered-item check

int CNoInpChkMech::Start(CNoInpList* pList) {
  // The result is 0 whether or not anything is found. The findings are in pList, emptied first so
  // that a second run does not add to the first.
  if (!m_pDefRoot || !m_pDataRoot || !pList) return 0;
  pList->RemoveAll(0);
  // The document's tree has dlvdata below its root; a tree read from its
  // file for a delivery starts at dlvdata.
  CNodeOb* pBinders = m_pDataRoot->GetChildByPath("dlvdata\\完成図書データ");
  if (!pBinders) pBinders = m_pDataRoot->GetChild("完成図書データ");
  if (!pBinders) return 0;
  for (int i = 0; i < pBinders->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pBinders->GetChild(i);
    if (!IsElement(pBinder)) continue;
    // These two only hold further binders, each with a definition under its own data name, so the
    // check goes one level deeper.
    if (pBinder->EleName() == "完成図書" || pBinder->EleName() == "施工図") {
      for (int k = 0; k < pBinder->GetChildCnt(); ++k)
        if (IsElement(pBinder->GetChild(k))) CheckBinder(pBinder->GetChild(k), m_pDefRoot, pList);
    } else {
      CheckBinder(pBinder, m_pDefRoot, pList);
    }
  }
  return 0;
}

void CNoInpChkMech::CheckBinder(CNodeOb* pBinder, CNodeOb* pDefRoot, CNoInpList* pList) {
  CString strData = Att(pBinder, "data_name");
  CNodeOb* pDef = pDefRoot && !strData.IsEmpty() ? pDefRoot->GetChild(static_cast<LPCTSTR>(strData)) : nullptr;
  if (pDef) CheckData(pBinder, pDef, pList);
}

// ---------------------------------------------------------------------------
// Original-file naming

CNamingFilesMech::CNamingFilesMech(const mech::MechModule& module, CNodeOb* pTree, CString strDataPath)
    : CNamingFiles(pTree), m_strDataPath(strDataPath.IsEmpty() ? modkit::DataFolder() : strDataPath), m_module(module) {
  // While a document of the module is open, its unsaved option edits are
  // the current values: the file would undo them.
  if (mech::OpenDocuments(m_module) == 0) mech::Options(m_module).LoadOption(OptionPath());
}

CNamingFilesMech::~CNamingFilesMech() {
  if (!m_strDataPath.IsEmpty()) mech::Options(m_module).SaveOption(OptionPath());
}

CString CNamingFilesMech::OptionPath() const {
  CString s;
  s.Format("%s\\dlvsetting\\%s", static_cast<LPCTSTR>(m_strDataPath),
           static_cast<LPCTSTR>(mech::OptionFile(m_module)));
  return s;
}

// The arrays run in parallel: prefixes[i] belongs to kinds[i]. Three types with two names still
// give three pairs, the last with an empty prefix.
void CNamingFilesMech::GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) {
  kinds.RemoveAll();
  prefixes.RemoveAll();
  CMechOption& o = mech::Options(m_module);
  for (INT_PTR i = 0; i < o.m_aryOthrsFileType.GetSize(); ++i) {
    kinds.Add(o.m_aryOthrsFileType[i]);
    prefixes.Add(i < o.m_aryOthrsFileName.GetSize() ? o.m_aryOthrsFileName[i] : CString());
  }
}

// Tries each first-level binder, then the elements inside it. The item_type test keeps an inner
// title or file entry with the same data_name from being taken for a binder. The first match in
// tree order wins.
CNodeOb* CNamingFilesMech::FindKindNode(CString strKind) {
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath("dlvdata\\完成図書データ") : nullptr;
  if (!pList || strKind.IsEmpty()) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    if (!IsElement(pBinder)) continue;
    if (Att(pBinder, "data_name") == strKind) return pBinder;
    for (int k = 0; k < pBinder->GetChildCnt(); ++k) {
      CNodeOb* pSub = pBinder->GetChild(k);
      if (IsElement(pSub) && Att(pSub, "item_type") == "binder" && Att(pSub, "data_name") == strKind) return pSub;
    }
  }
  return nullptr;
}

int CNamingFilesMech::NamingSpec() {
  if (!m_pTree) return 1;
  return CNamingFiles::NamingSpec(FindKindNode("spec"));
}

int CNamingFilesMech::NamingAll() {
  NamingSpec();
  NamingMeet(CString(kOrgName));
  NamingPlan(CString(kOrgName));
  for (const char* k : {"b_spc", "b_check", "b_inst", "b_device", "b_exam", "b_manual", "d_ldr", "d_spc",
                        "d_check", "d_device", "d_exam", "d_manual"})
    NamingBinder(k, mech::NamingPrefix(k));
  NamingOthrs(CString(kOrgName));
  return 1;
}

// Names a binder the caller already holds, so it need not be part of m_pTree. The d_ldr test must
// come before the prefix case, or a ledger binder that has a prefix would be numbered like an
// ordinary title binder. An unknown kind changes nothing.
int CNamingFilesMech::NamingData(CString strKind, CNodeOb* pBinder) {
  if (strKind == "spec")
    CNamingFiles::NamingSpec(pBinder);
  else if (strKind == "meet")
    NamingMeet(pBinder, kOrgName);
  else if (strKind == "plan")
    NamingPlan(pBinder, kOrgName);
  else if (strKind == "d_ldr")
    NamingLedger(pBinder);
  else if (strKind == "othrs")
    NamingOthrs(pBinder, kOrgName);
  else if (const char* prefix = mech::NamingPrefix(strKind))
    NamingBinderItems(pBinder, kOrgName, prefix);
  return 1;
}

int CNamingFilesMech::NamingBinder(CString strKind, CString strPrefix) {
  if (!m_pTree || strKind.IsEmpty() || strPrefix.IsEmpty()) return 0;
  CNodeOb* pBinder = FindKindNode(strKind);
  if (strKind == "d_ldr") return NamingLedger(pBinder);
  return NamingBinderItems(pBinder, kOrgName, strPrefix);
}

int CNamingFilesMech::NamingBinderItems(CNodeOb* pBinder, CString strNameEle, CString strPrefix) {
  if (!pBinder || strNameEle.IsEmpty()) return 0;
  int n = 0;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!IsElement(pItem)) continue;
    ++n;
    // Sorting comes before counting, because the number after the underscore follows the order of
    // the children.
    CNoSortNode().SortNode(pItem);
    int m = 0;
    for (int k = 0; k < pItem->GetChildCnt(); ++k) {
      CNodeOb* pEntry = pItem->GetChild(k);
      if (!IsElement(pEntry) || pEntry->EleName() != kOrgFile) continue;
      // Left(4) keeps the dot and three characters. With prefix P, the second file of the third
      // title, stored as a.jpeg, becomes P003_2.JPE. A title without files still uses up its
      // number.
      CString strExt = UpperExtension(ChildText(pEntry, "file_path")).Left(4);
      CString strName;
      strName.Format("%s%03d_%d%s", static_cast<LPCTSTR>(strPrefix), n, ++m, static_cast<LPCTSTR>(strExt));
      pEntry->SetChildText(strNameEle, strName);
    }
  }
  return 1;
}

// The ledger library reads the first file of each item: kind 1 gets DLI and kind 2 DLA, each with
// its own counter, so kinds 1, 2, 1 become DLI001, DLA001, DLI002. Returns 0 for a missing binder
// or when an item was not recognised; the remaining items are still named.
int CNamingFilesMech::NamingLedger(CNodeOb* pBinder) {
  if (!pBinder) return 0;
  CAssetLedger ledger;
  ledger.SetDLCriterion(m_module.ledgerCriterion);
  int nFacility = 1, nEquipment = 1, nResult = 1;
  for (int i = 0; i < pBinder->GetChildCnt(); ++i) {
    CNodeOb* pItem = pBinder->GetChild(i);
    if (!IsElement(pItem) || pItem->EleName() != "台帳情報") continue;
    CNodeList entries(0);
    pItem->GetChildNodes(kOrgFile, &entries);
    if (entries.GetCount() == 0) continue;
    CString strPath = m_strDataPath + "\\" + ChildText(entries.GetObjectA(0), "file_path");
    DL_INFO info;
    std::memset(&info, 0, sizeof info);
    int nKind = ledger.GetDLInformation(strPath, &info) < 0 ? -1 : info.nKind;
    const char* prefix = nKind == 1 ? "DLI" : nKind == 2 ? "DLA" : nullptr;
    if (!prefix) {
      nResult = 0;  // not a ledger the library knows: the item keeps its names
      continue;
    }
    int& nCounter = nKind == 1 ? nFacility : nEquipment;
    for (int m = 0; m < entries.GetCount(); ++m) {
      CNodeOb* pEntry = entries.GetObjectA(m);
      CString strName;
      strName.Format("%s%03d_%01d%s", prefix, nCounter, m + 1,
                     static_cast<LPCTSTR>(UpperExtension(ChildText(pEntry, "file_path"))));
      pEntry->SetChildText(kOrgName, strName);
    }
    // Counted only after an item was named, so items without files or of an unknown kind leave no
    // gap.
    ++nCounter;
  }
  return nResult;
}
