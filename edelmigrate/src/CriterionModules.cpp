/*
 * Works out what a change of criterion would drop from a binder. The modules in a folder are asked
 * which of them serves a criterion code, the check file it names is read into a tree, and the
 * binder is compared with its definition in that tree. The nodes found can then be turned into a
 * path and a text, with a comparison for sorting such cells.
 */
#include "CriterionModules.h"

#include <mbstring.h>
#include <rc/resources.h>

#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataTreeChk.h"
#include "NodeOb.h"
#include "ReadXml.h"
#include "win/elfexports.h"
#include "win/module.h"
#include "win/pathmap.h"

namespace {
// GetProcAddress gives an untyped address, so a module whose functions have another signature
// would not be noticed before the call.
typedef CString (*PFN_GetCriterion)();
typedef CString (*PFN_GetXmlChkFName)();
const char kDataPrefix[] = "dlvdata\\完成図書データ\\";
}  // namespace

CString MigrateLibraryFolder() {
  char szPath[MAX_PATH] = "";
  ::GetModuleFileName(rc::ThisModule(), szPath, MAX_PATH);
  CString strPath = szPath;
  int nAt = strPath.ReverseFind('\\');
  return nAt < 0 ? CString() : strPath.Left(nAt + 1);
}

CString FindXmlChkFName(const CString& strFolder, const CString& strCode) {
  std::string folder = win::ToLinuxPath(strFolder);
  if (folder.empty() || strCode.IsEmpty()) return CString();
  for (const std::string& full : win::LibrariesExporting(folder, {"GetCriterion", "GetXmlChkFName"})) {
    HMODULE hModule = ::LoadLibrary(win::ToWindowsPath(full).c_str());
    if (!hModule) continue;
    CString strName;
    auto pfnCriterion = reinterpret_cast<PFN_GetCriterion>(::GetProcAddress(hModule, "GetCriterion"));
    auto pfnChk = reinterpret_cast<PFN_GetXmlChkFName>(::GetProcAddress(hModule, "GetXmlChkFName"));
    if (pfnCriterion && pfnChk && pfnCriterion() == strCode) strName = pfnChk();
    ::FreeLibrary(hModule);
    // A matching module that names no file does not end the search; the next one is tried.
    if (!strName.IsEmpty()) return strName;
  }
  return CString();
}

CNodeOb* ReadCheckTree(const CString& strFolder, const CString& strCode) {
  CString strName = FindXmlChkFName(strFolder, strCode);
  if (strName.IsEmpty()) return nullptr;
  // The configuration's name comes from a module: only a plain file name.
  if (strName.FindOneOf("\\/:") >= 0 || strName == "." || strName == "..") return nullptr;
  CString strPath;
  // strFolder must end in a backslash, as nothing is put between it and MastSet.
  // MigrateLibraryFolder returns its folder in that form.
  strPath.Format("%sMastSet\\%s", (LPCTSTR)strFolder, (LPCTSTR)strName);
  CReadXml reader(0);
  if (!reader.ReadFileSax(strPath, false)) return nullptr;
  CNodeOb* pTree = reader.GetObTree();
  // The caller owns the tree from here on, so the reader must let go of it.
  reader.m_pObTree = nullptr;
  return pTree;
}

void FilePathToAttribute(CNodeOb* pNode) {
  if (!pNode) return;
  // Runs backwards, because deleting a file_path element moves the children after it down. An
  // empty file_path is deleted without leaving an attribute.
  for (int i = pNode->GetChildCnt() - 1; i >= 0; --i) {
    CNodeOb* pChild = pNode->GetChild(i);
    if (pChild->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (pChild->EleName() == "file_path") {
      CString strText;
      pChild->GetChildText(&strText);
      pNode->DelChild(pChild, 1);
      if (!strText.IsEmpty()) pNode->AddAtt(CString("file_path"), strText);
    } else {
      FilePathToAttribute(pChild);
    }
  }
}

int CollectDropped(CNodeOb* pBinder, CNodeOb* pCheckTree, const CString& strCode, CNodeList* pOut) {
  if (!pBinder || !pOut) return 0;
  CString strDataName, strCriterion;
  pBinder->GetAttValue(CString("data_name"), &strDataName);
  // Stays null unless the check tree is for strCode and the binder has a data_name; the check is
  // run either way.
  CNodeOb* pDef = nullptr;
  if (pCheckTree && pCheckTree->GetAttValue(CString("criterion"), &strCriterion) && strCriterion == strCode &&
      !strDataName.IsEmpty())
    pDef = pCheckTree->GetChild(strDataName);
  CDataTreeChk chk(pBinder, pCheckTree);
  int n = chk.ChkUnNesNode(strDataName, pBinder, pDef, pOut, nullptr, 0, 0, 0);
  return n < 0 ? 0 : n;
}

CString DroppedPath(CNodeOb* pNode) {
  CString strPath = pNode ? pNode->GetXmlNodePath() : CString();
  int nPrefix = (int)strlen(kDataPrefix);
  if (strPath.Left(nPrefix) == kDataPrefix) strPath = strPath.Mid(nPrefix);
  if (!strPath.IsEmpty() && strPath[strPath.GetLength() - 1] == '\\') strPath = strPath.Left(strPath.GetLength() - 1);
  return strPath;
}

CString DroppedText(CNodeOb* pNode) {
  CNodeOb* pFirst = pNode ? pNode->GetChild(0) : nullptr;
  return pFirst && pFirst->GetNodeType() == CNodeOb::NODE_TEXT ? pFirst->EleName() : CString();
}

int CompareDroppedCells(const CString& a, const CString& b, BOOL bNumber, int nDirection) {
  int r = 0;
  if (bNumber) {
    double x = atof(a), y = atof(b);
    r = x < y ? -1 : x > y ? 1 : 0;
  }
  // Also settles ties between numbers: 1 and 01 are equal as numbers, and the text then puts 01
  // first.
  if (r == 0) r = _mbsicmp((const unsigned char*)(LPCTSTR)a, (const unsigned char*)(LPCTSTR)b);
  // Brought to -1, 0 or 1 before the sign is turned for direction 1, the descending order.
  r = r < 0 ? -1 : r > 0 ? 1 : 0;
  return nDirection == 1 ? -r : r;
}
