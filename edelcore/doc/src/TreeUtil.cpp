// Data paths of tree-view chains, pruning of subtrees and the CSV tokenizer.
#include "DocUtil.h"

#include <NodeOb.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char kOrgFileInfo[] = "オリジナルファイル情報";
const char kSpare[] = "予備";

int ChainLength(CNodeOb** ppChain) {
  int n = 0;
  if (ppChain)
    while (ppChain[n]) ++n;
  return n;
}

// nFirst: index of the first entry that belongs to the path; the original-file
// test looks at the entry after it, the spare test at the one after that one
// in the deeper chains (nSpareAt).
CNodeOb* ChainPath(CNodeOb** ppChain, CString& strPath, int& nSpare, int nFirst, int nOrgAt, int nSpareAt) {
  nSpare = 0;
  int n = ChainLength(ppChain);
  CNodeOb* pOrg = nullptr;
  int nFrom = nFirst;
  if (nOrgAt < n && ppChain[nOrgAt]->EleName().Find(kOrgFileInfo) >= 0) {
    pOrg = ppChain[nOrgAt];
    nFrom = nOrgAt;
  }
  if (nSpareAt < n && ppChain[nSpareAt]->EleName() == kSpare) {
    CString strNo;
    if (ppChain[nSpareAt]->GetAttValue(CString("no"), &strNo) && !strNo.IsEmpty()) nSpare = atoi(strNo);
  }
  if (nFrom < n) {
    for (int i = nFrom; i < n; ++i) {
      strPath += ppChain[i]->EleName();
      strPath += '\\';
    }
    // Only the separator this function added goes.
    strPath.Delete(strPath.GetLength() - 1, 1);
  }
  return pOrg;
}

bool IsElement(const CNodeOb* p) { return p->GetNodeType() == CNodeOb::NODE_ELEMENT; }

void DeleteNamed(CNodeOb* pNode, const CString& strName) {
  if (!pNode || strName.IsEmpty()) return;
  if (IsElement(pNode) && pNode->EleName() == strName) {
    // A node without a parent is the caller's root: it stays theirs.
    if (CNodeOb* pParent = pNode->GetParentPtr()) pParent->DelChild(pNode, 1);
    return;
  }
  // Depth-first over an explicit stack: a crafted tree may be deep.
  std::vector<CNodeOb*> stack{pNode};
  while (!stack.empty()) {
    CNodeOb* p = stack.back();
    stack.pop_back();
    for (int i = 0; i < p->GetChildCnt();) {
      CNodeOb* c = p->GetChild(i);
      if (IsElement(c) && c->EleName() == strName) {
        p->DelChild(c, 1);
        continue;  // the next sibling moved into place i
      }
      stack.push_back(c);
      ++i;
    }
  }
}

}  // namespace

CNodeOb* CreateDataPath(CNodeOb** ppChain, CString& strPath, int& nSpare) {
  return ChainPath(ppChain, strPath, nSpare, 1, 2, 2);
}

CNodeOb* CreateDataPathOthrs16(CNodeOb** ppChain, CString& strPath, int& nSpare) {
  return ChainPath(ppChain, strPath, nSpare, 2, 3, 4);
}

void DeleteAllAtt(CNodeOb* pNode) {
  if (!pNode) return;
  std::vector<CNodeOb*> stack{pNode};
  while (!stack.empty()) {
    CNodeOb* p = stack.back();
    stack.pop_back();
    p->DelAllAtt();
    for (int i = 0; i < p->GetChildCnt(); ++i) stack.push_back(p->GetChild(i));
  }
}

void DeleteFilePath(CNodeOb* pNode) { DeleteNamed(pNode, CString("file_path")); }

void DeleteNode(CNodeOb* pNode, CString strName) { DeleteNamed(pNode, strName); }

// Writes a version stamp into the first element of that name, also when it
// is empty, and drops any further ones: the readers take the first element,
// so a second one added beside an empty element would never be read.
void StampVersionElement(CNodeOb* pInfo, const char* pszName, const CString& strValue) {
  if (!pInfo || !pszName || !*pszName) return;
  CNodeOb* pFirst = nullptr;
  std::vector<CNodeOb*> extra;
  for (int i = 0; i < pInfo->GetChildCnt(); ++i) {
    CNodeOb* p = pInfo->GetChild(i);
    if (!IsElement(p) || p->EleName() != pszName) continue;
    if (pFirst)
      extra.push_back(p);
    else
      pFirst = p;
  }
  for (CNodeOb* p : extra) pInfo->DelChild(p, 1);
  if (!pFirst) pFirst = pInfo->AddChild(CString(pszName));
  if (strValue.IsEmpty()) return;
  pFirst->DelAllChild(1);
  pFirst->AddChild(strValue, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

CString GetCsvToken(CString strLine, int nIndex) {
  if (nIndex < 0) return CString();
  std::vector<char> copy(static_cast<size_t>(strLine.GetLength()) + 1);
  memcpy(copy.data(), static_cast<LPCTSTR>(strLine), copy.size());
  // A position of its own: a line the caller is tokenizing stays where it is.
  char* pNext = nullptr;
  CString strField;
  int i = 0;
  for (char* f = csvtok_r(copy.data(), &pNext); f; f = csvtok_r(nullptr, &pNext), ++i)
    if (i == nIndex) {
      strField = f;
      break;
    }
  return strField;
}

void QuoteCsvField(CString& strText) {
  strText.Replace("\"", "\"\"");
  strText = "\"" + strText + "\"";
}

CFreeFolderNumbers::CFreeFolderNumbers(CNodeOb* pParent) {
  for (int i = 0; pParent && i < pParent->GetChildCnt(); ++i) {
    CString s;
    if (pParent->GetChild(i)->GetAttValue(CString("folder_name"), &s) && !s.IsEmpty()) Use(atoi(s));
  }
}

void CFreeFolderNumbers::Use(int nNum) {
  if (nNum < 0 || nNum > 99999) return;
  if (static_cast<size_t>(nNum) >= m_used.size()) m_used.resize(static_cast<size_t>(nNum) + 1, false);
  m_used[static_cast<size_t>(nNum)] = true;
}

int CFreeFolderNumbers::NextFree(int nAfter) const {
  int n = nAfter < 0 ? 0 : nAfter + 1;
  while (n <= 99999 && static_cast<size_t>(n) < m_used.size() && m_used[static_cast<size_t>(n)]) ++n;
  return n;
}
