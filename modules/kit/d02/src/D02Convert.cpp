// The family's version conversion and file naming.
#include "D02Convert.h"

#include <afxwin.h>


#include "D02Option.h"
#include "FacilityDocs.h"
#include "ModuleHost.h"
#include "ModuleKit.h"
#include "NodeOb.h"
#include "WriteXml.h"

namespace {

const char kBinderList[] = "dlvdata\\完成図書データ";
const char kTechPath[] = "dlvdata\\完成図書データ\\技術情報インデックス";

// While null, LocalNow reads the system clock.
const SYSTEMTIME* g_clock = nullptr;

// The old value is deleted first, so the new one replaces it instead of standing beside it when
// the node already has the attribute.
void SetAtt(CNodeOb* pNode, const char* pszName, const char* pszValue) {
  pNode->DelAtt(CString(pszName), 1);
  pNode->AddAtt(CString(pszName), CString(pszValue));
}


}  // namespace

namespace d02 {

// The pointer is kept, not the time behind it, so the caller's SYSTEMTIME must stay alive until
// null is passed to return to the system clock.
void SetClockForTest(const SYSTEMTIME* pTime) { g_clock = pTime; }

SYSTEMTIME LocalNow() {
  SYSTEMTIME st;
  if (g_clock)
    st = *g_clock;
  else
    ::GetLocalTime(&st);
  return st;
}

// The term is the construction's own calendar date: the local date, so that
// a construction opened early in the morning does not start on yesterday.
CString TodayTerm() {
  // Read once, so both halves of the term agree even around midnight: 1 April 2024 gives
  // 2024.04.01-2024.04.01.
  SYSTEMTIME st = LocalNow();
  CString strDay;
  strDay.Format("%04d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
  return strDay + "-" + strDay;
}

// Builds the index binder with its one item and a child for each name in TechElements; 工期 alone
// gets a value. The caller adds data_name and item_type, as EmptyTree and Convert4to5 do, and owns
// the node until it is inserted in a tree.
CNodeOb* CreateTechInfoNode() {
  CNodeOb* pBinder = new CNodeOb(CString(kTechBinder), nullptr);
  CNodeOb* pInfo = pBinder->AddChild(kTechItem);
  int n = 0;
  const char* const* names = TechElements(&n);
  for (int i = 0; i < n; ++i)
    pInfo->AddChild(CString(names[i]), CString(names[i]) == "工期" ? TodayTerm() : CString());
  return pBinder;
}

CNodeOb* EmptyTree(const modkit::ModuleDesc& desc) {
  CNodeOb* pRoot = modkit::EmptyDlvTree(desc);
  const D02Module* pModule = FindModule(desc.criterion);
  CNodeOb* pList = pRoot ? pRoot->GetChildByPath(kBinderList) : nullptr;
  // Runs before the index binder goes in, so that binder keeps the type "binder" even if the
  // module has its own item type for the others.
  if (pList && pModule && pModule->own && pModule->own->binderItemType) {
    for (int i = 0; i < pList->GetChildCnt(); ++i) SetAtt(pList->GetChild(i), "item_type", pModule->own->binderItemType);
  }
  if (pList && pModule && pModule->techIndexFile) {
    CNodeOb* pTech = CreateTechInfoNode();
    pTech->AddAtt(CString("data_name"), CString(kTechKind));
    pTech->AddAtt(CString("item_type"), CString("binder"));
    // The index has to stand at position 0: ChkBinder and CorrectBinder in the document skip one
    // place for it and count the other binders from 1.
    pList->InsertChild(pTech, 0);
  }
  return pRoot;
}

}  // namespace d02

// ---- Conversion -----------------------------------------------------------------------------

CFileConvertD02::CFileConvertD02(const d02::D02Module& module, CNodeOb* pRoot, CString strDataPath, int nConNum,
                                 CString strOutPath)
    : CFileConvert(pRoot, module.moduleFile, strDataPath, nConNum, strOutPath), m_module(module) {}

// Null when the tree, the index binder or its item is missing. The conversion steps then skip the
// edit but still set the new version.
CNodeOb* CFileConvertD02::IndexInfo() {
  CNodeOb* pTech = m_pTree ? m_pTree->GetChildByPath(kTechPath) : nullptr;
  return pTech ? pTech->GetChild(d02::kTechItem) : nullptr;
}

void CFileConvertD02::Convert0to1() {
  if (!d02::HasTechIndex(m_module)) {
    CFileConvert::Convert0to1();  // the framework's step: nothing of the index to convert
    return;
  }
  if (CNodeOb* pInfo = IndexInfo()) {
    // Both elements are looked up before either is renamed, and a record with just one of them
    // stays as it is. The pair becomes 保存期間1 and 保存期間2, with values and places unchanged.
    CNodeOb* pKind = pInfo->GetChild("保存種別");
    CNodeOb* pTerm = pInfo->GetChild("保存期間");
    if (pKind && pTerm) {
      pKind->SetEleName("保存期間1");
      pTerm->SetEleName("保存期間2");
    }
  }
  SetDllDlvVersion(m_strModuleFile, "1");
}

// The framework's step types the binders by their usual names; a module
// whose 特記仕様書 binder has its own name types it alike, and
// the facility binder, its items and their records get their types.
void CFileConvertD02::Convert3to4() {
  CFileConvert::Convert3to4();
  CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr;
  if (!pList) return;
  CString strSpec = d02::SpecBinder(m_module);
  bool bFacility = d02::FindKind(m_module, d02::kFacilityKind) != nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pBinder = pList->GetChild(i);
    // 特記仕様書 itself is left out because the framework's step has already typed it. The continue
    // below keeps a binder handled here from being tested as the facility binder.
    if (strSpec != "特記仕様書" && pBinder->EleName() == strSpec) {
      SetAtt(pBinder, "item_type", "binder");
      for (int j = 0; j < pBinder->GetChildCnt(); ++j)
        if (pBinder->GetChild(j)->EleName() == "図面情報") SetAtt(pBinder->GetChild(j), "item_type", "file");
      continue;
    }
    if (!bFacility || pBinder->EleName() != facility::kBinder) continue;
    SetAtt(pBinder, "item_type", "binder");
    for (int j = 0; j < pBinder->GetChildCnt(); ++j) {
      CNodeOb* pItem = pBinder->GetChild(j);
      if (pItem->EleName() != facility::kItem) continue;
      // Three levels get types: the binder "binder", its items "hyoudai", and the file records
      // under an item "orgfile". Children with other element names stay untyped.
      SetAtt(pItem, "item_type", "hyoudai");
      for (int k = 0; k < pItem->GetChildCnt(); ++k)
        if (pItem->GetChild(k)->EleName() == facility::kOrgFile) SetAtt(pItem->GetChild(k), "item_type", "orgfile");
    }
  }
}

void CFileConvertD02::Convert4to5() {
  if (!d02::HasTechIndex(m_module)) {
    CFileConvert::Convert4to5();  // the framework's step: nothing of the index to convert
    return;
  }
  // An index that exists just gets its type. A missing one is created at position 0 with today as
  // its 工期 and the other elements empty.
  if (CNodeOb* pTech = m_pTree ? m_pTree->GetChildByPath(kTechPath) : nullptr) {
    SetAtt(pTech, "item_type", "binder");
  } else if (CNodeOb* pList = m_pTree ? m_pTree->GetChildByPath(kBinderList) : nullptr) {
    CNodeOb* pNew = d02::CreateTechInfoNode();
    pNew->AddAtt(CString("data_name"), CString(d02::kTechKind));
    pNew->AddAtt(CString("item_type"), CString("binder"));
    pList->InsertChild(pNew, 0);
  }
  // A tree without 完成図書データ has no place for the binder: only its
  // version moves on.
  SetDllDlvVersion(m_strModuleFile, "5");
}

void CFileConvertD02::Convert5to6() {
  if (!d02::HasTechIndex(m_module)) {
    CFileConvert::Convert5to6();  // the framework's step: nothing of the index to convert
    return;
  }
  if (CNodeOb* pInfo = IndexInfo()) {
    for (const char* name : {"保存大区分コード", "保存大区分名称", "保存中区分コード", "保存中区分名称"})
      if (CNodeOb* p = pInfo->GetChild(name)) pInfo->DelChild(p, 1);
  }
  SetDllDlvVersion(m_strModuleFile, "6");
}

// Returns 0 without a tree or when the write fails; WriteFailed tells the two apart. 1 also covers
// a tree that needed no conversion and one converted in memory because no output path was given.
int CFileConvertD02::ConvertAndWrite() {
  m_bRan = false;
  m_bWriteFailed = false;
  if (!m_pTree) return 0;
  // The versions are read before Convert, which changes them. Version 3 counts as a run; version 6
  // does so just with DLL version 6504 or 6505, so an up-to-date file is not rewritten.
  int v = GetDlvVersion();
  int dll = GetDllVersion();
  m_bRan = (v >= 0 && v < 6) || (v == 6 && (dll == 6504 || dll == 6505));
  CString strOut = m_strOutPath;
  // The path is emptied while Convert runs, so the framework's code has no output file to use. The
  // write happens below, where its failure can be reported, and the path is put back first.
  m_strOutPath.Empty();
  Convert();
  m_strOutPath = strOut;
  if (!m_bRan || strOut.IsEmpty()) return 1;
  m_bWriteFailed = !CWriteXml(m_pTree, CString()).WriteFile(strOut, 0);
  return m_bWriteFailed ? 0 : 1;
}

// ---- Naming ---------------------------------------------------------------------------------

CNamingFilesD02::CNamingFilesD02(const d02::D02Module& module, CNodeOb* pTree, CString strDataPath)
    : CNamingFiles(pTree), m_module(module), m_strDataPath(strDataPath.IsEmpty() ? modkit::DataFolder() : strDataPath) {
  // An open document of the module has already loaded these options and may have changed them
  // since, so reading the file again would undo its changes.
  if (!m_strDataPath.IsEmpty() && d02::OpenDocuments(m_module) == 0) d02::Options(m_module).LoadOption(OptionPath());
}

CNamingFilesD02::~CNamingFilesD02() {
  if (!m_strDataPath.IsEmpty()) d02::Options(m_module).SaveOption(OptionPath());
}

CString CNamingFilesD02::OptionPath() const {
  CString s;
  s.Format("%s\\dlvsetting\\%s", static_cast<LPCTSTR>(m_strDataPath),
           static_cast<LPCTSTR>(d02::OptionFile(m_module)));
  return s;
}

// Fills two arrays of equal length for use by index. With three kinds and two prefixes the third
// prefix is empty; prefixes beyond the last kind are dropped.
void CNamingFilesD02::GetOthrsOrgFileSetting(CStringArray& kinds, CStringArray& prefixes) {
  kinds.RemoveAll();
  prefixes.RemoveAll();
  CD02Option& o = d02::Options(m_module);
  for (INT_PTR i = 0; i < o.m_aryOthrsFileType.GetSize(); ++i) {
    kinds.Add(o.m_aryOthrsFileType[i]);
    prefixes.Add(i < o.m_aryOthrsFileName.GetSize() ? o.m_aryOthrsFileName[i] : CString());
  }
}

int CNamingFilesD02::NamingSpec() {
  if (!m_pTree) return 1;
  return CNamingFiles::NamingSpec(m_pTree->GetChildByPath(CString("dlvdata\\完成図書データ\\") + d02::SpecBinder(m_module)));
}

// The module must have the kinds meet, plan and othrs, whose name elements are read without a
// test. The facility binder is optional and is named just when the module has that kind.
int CNamingFilesD02::NamingAll() {
  const d02::Kind* meet = d02::FindKind(m_module, "meet");
  const d02::Kind* plan = d02::FindKind(m_module, "plan");
  const d02::Kind* othrs = d02::FindKind(m_module, "othrs");
  NamingMeet(CString(meet->nameEle));
  NamingPlan(CString(plan->nameEle));
  NamingOthrs(CString(othrs->nameEle));
  NamingSpec();
  if (d02::FindKind(m_module, d02::kFacilityKind) && m_pTree)
    facility::NameBinder(m_pTree->GetChildByPath("dlvdata\\完成図書データ\\設備図書"));
  return 1;
}

// Names the one binder it is given instead of finding it by path as NamingSpec() does. An unknown
// kind, a null binder or a drawing kind changes nothing and still returns 1.
int CNamingFilesD02::NamingData(CString strKind, CNodeOb* pBinder) {
  const d02::Kind* k = d02::FindKind(m_module, strKind);
  if (!k || !pBinder) return 1;
  if (strKind == "meet")
    NamingMeet(pBinder, k->nameEle);
  else if (strKind == "plan")
    NamingPlan(pBinder, k->nameEle);
  else if (strKind == "othrs")
    NamingOthrs(pBinder, k->nameEle);
  else if (strKind == "spec")
    CNamingFiles::NamingSpec(pBinder);
  else if (strKind == d02::kFacilityKind)
    facility::NameBinder(pBinder);
  return 1;
}
