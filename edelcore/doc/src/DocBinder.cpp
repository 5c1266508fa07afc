// The binder list against the module's binders, and the version stamps of
// the data.
#include "BaseDoc.h"

#include "DocUtil.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "rc/resources.h"

#include <cstdio>
#include <vector>

namespace {

const char kBinderList[] = "dlvdata\\完成図書データ";
const char kManageInfo[] = "dlvdata\\manage_info";

// A null data name becomes an empty data_name attribute, so the attribute is added either way.
CNodeOb* NewBinder(const char* pszJpName, const char* pszDataName) {
  CNodeOb* pBinder = new CNodeOb(CString(pszJpName), nullptr);
  pBinder->AddAtt(CString("data_name"), CString(pszDataName ? pszDataName : ""));
  pBinder->AddAtt(CString("item_type"), CString("binder"));
  return pBinder;
}

// The "FileVersion" text of a module's version block, at most 128 characters.
CString ModuleFileVersion(const CString& strModule) {
  DWORD dwHandle = 0, dwSize = GetFileVersionInfoSize(strModule, &dwHandle);
  if (!dwSize) return CString();
  // The extra byte stays zero, so a string that runs to the very end of the block is still
  // terminated.
  std::vector<char> block(dwSize + 1);
  if (!GetFileVersionInfo(strModule, 0, dwSize, block.data())) return CString();
  struct Translation {
    WORD language, codePage;
  }* pTr = nullptr;
  UINT uLen = 0;
  // The length check comes before the two words of the first translation entry are read; later
  // entries are not looked at.
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&pTr), &uLen) ||
      uLen < sizeof *pTr)
    return CString();
  char szQuery[80];
  // Language 0x0411 with code page 932 gives \StringFileInfo\041103A4\FileVersion.
  snprintf(szQuery, sizeof szQuery, "\\StringFileInfo\\%04X%04X\\FileVersion", pTr->language, pTr->codePage);
  char* pValue = nullptr;
  if (!VerQueryValue(block.data(), szQuery, reinterpret_cast<LPVOID*>(&pValue), &uLen) || !pValue) return CString();
  CString strValue(pValue);
  int n = 0;
  while (n < strValue.GetLength()) {
    // The limit counts bytes, and a double-byte character is stepped over whole. With a lead byte
    // at n = 127 the step would reach 129, so the text ends at 127 bytes instead of keeping half a
    // character.
    int nStep = IsDBCSLeadByte(static_cast<BYTE>(strValue[n])) && n + 1 < strValue.GetLength() ? 2 : 1;
    if (n + nStep > 128) break;
    n += nStep;
  }
  return strValue.Left(n);
}

// The binder tree view of the thread's document frame (or the one the
// document was given) rebuilds its items and selects the construction.
void RebuildBinderTree(CBaseDoc* pDoc) {
  CLeftViewBase* pView = nullptr;
  if (CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame()) pView = pFrame->GetLeftViewBase();
  if (!pView) pView = pDoc->GetLeftViewPtr();
  if (!pView) return;
  pView->CreateTree();
  pView->SelectRootItem();
}

}  // namespace

// Compares by position and returns 0 at the first name that differs or is absent. Binders beyond
// the module's names go unnoticed. Without a tree the result is 0, without a name list 1.
int CBaseDoc::ChkBinder() {
  if (!m_pTreeData) return 0;
  char** ppJp = GetDataNameJp();
  if (!ppJp) return 1;
  CNodeOb* pList = m_pTreeData->GetChildByPath(kBinderList);
  for (int i = 0; ppJp[i]; ++i) {
    CNodeOb* pChild = pList ? pList->GetChild(i) : nullptr;
    CString strName = pChild ? pChild->EleName() : CString();
    if (strName != ppJp[i]) return 0;
  }
  return 1;
}

// RepairBinder gets null when the tree, the list or its children are missing, so an override must
// accept that.
int CBaseDoc::ChkLastBinder() {
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  CNodeOb* pLast = pList && pList->GetChildCnt() > 0 ? pList->GetChild(pList->GetChildCnt() - 1) : nullptr;
  return RepairBinder(pLast);
}

int CBaseDoc::RepairBinder(CNodeOb*) { return 0; }

// Only positions without a binder are filled; a binder with another name at an existing position
// stays. With five module names and three binders, 0 to 2 are skipped and 3 and 4 inserted. Going
// upward keeps each insert position at the list's current end.
void CBaseDoc::CorrectBinder() {
  char** ppJp = GetDataNameJp();
  char** ppData = GetDataName();
  if (!ppJp || !ppJp[0] || !m_pTreeData) return;
  CNodeOb* pList = m_pTreeData->GetChildByPath(kBinderList);
  if (!pList) return;
  for (int i = 0; ppJp[i]; ++i) {
    if (pList->GetChild(i)) continue;
    pList->InsertChild(NewBinder(ppJp[i], ppData ? ppData[i] : nullptr), i);
  }
  RebuildBinderTree(this);
  UpdateAllViews(nullptr, HINT_BINDER_CORRECTED);
}

// Unlike CorrectBinder, this looks each binder up by name, so gaps in the middle are found too.
// With module names A, B, C and a list of A, C, B is inserted at 1 and the order becomes A, B, C.
// The loop is bounded by GetDataCnt, and null names inside that count are skipped.
void CBaseDoc::CorrectDlv() {
  char** ppJp = GetDataNameJp();
  char** ppData = GetDataName();
  int nCnt = GetDataCnt();
  CNodeOb* pList = m_pTreeData ? m_pTreeData->GetChildByPath(kBinderList) : nullptr;
  int nAdded = 0;
  if (ppJp && pList) {
    for (int i = 0; i < nCnt; ++i) {
      if (!ppJp[i] || pList->GetChild(ppJp[i])) continue;
      pList->InsertChild(NewBinder(ppJp[i], ppData ? ppData[i] : nullptr), i);
      ++nAdded;
    }
  }
  CMainFrameBase* pMain = CMainFrameBase::GetThreadMainFrame();
  HWND hOwner = pMain ? pMain->GetSafeHwnd() : nullptr;
  if (nAdded > 0) {
    RebuildBinderTree(this);
    UpdateAllViews(nullptr, HINT_BINDER_CORRECTED);
    ::MessageBox(hOwner, "データを修正しました", "図書管理ツール", MB_OK | MB_ICONINFORMATION);
  } else {
    ::MessageBox(hOwner, "修正するデータはありませんでした。", "図書管理ツール", MB_OK | MB_ICONINFORMATION);
  }
}

// The list is sought directly under pTree, so the caller passes the list's parent, not the root
// from which the dlvdata paths start. The first exact data_name match wins.
CNodeOb* CBaseDoc::GetDataNode(CNodeOb* pTree, CString strDataName) {
  CNodeOb* pList = pTree ? pTree->GetChild("完成図書データ") : nullptr;
  if (!pList) return nullptr;
  for (int i = 0; i < pList->GetChildCnt(); ++i) {
    CNodeOb* pChild = pList->GetChild(i);
    CString strValue;
    if (pChild->GetAttValue(CString("data_name"), &strValue) && strValue == strDataName) return pChild;
  }
  return nullptr;
}

unsigned int CBaseDoc::GetDllVersion() {
  if (!m_pTreeData) return 0;
  CString strText;
  if (CNodeOb* pNode = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\dll_version")) pNode->GetChildText(&strText);
  int a = 0, b = 0, c = 0, d = 0;
  sscanf(strText, "%d, %d, %d, %d", &a, &b, &c, &d);
  return static_cast<unsigned int>(a) * 1000000u + static_cast<unsigned int>(b) * 10000u +
         static_cast<unsigned int>(c) * 100u + static_cast<unsigned int>(d);
}

unsigned int CBaseDoc::GetDlvVersion() {
  if (!m_pTreeData) return 0;
  CString strText;
  if (CNodeOb* pNode = m_pTreeData->GetChildByPath("dlvdata\\manage_info\\dlv_version")) pNode->GetChildText(&strText);
  // Conversion stops at the first character that is not a digit; missing or empty text gives 0.
  return static_cast<unsigned int>(strtoul(strText, nullptr, 10));
}

// Both stamps are written together or not at all: an empty argument or a missing manage_info node
// leaves the tree unchanged.
void CBaseDoc::SetDllDlvVersion(CString strModulePath, CString strDlvVersion) {
  if (!m_pTreeData || strModulePath.IsEmpty() || strDlvVersion.IsEmpty()) return;
  CNodeOb* pInfo = m_pTreeData->GetChildByPath(kManageInfo);
  if (!pInfo) return;
  StampVersionElement(pInfo, "dll_version", ModuleFileVersion(strModulePath));
  StampVersionElement(pInfo, "dlv_version", strDlvVersion);
}
