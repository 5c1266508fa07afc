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

// Position of the tokenizer: one per thread, so that threads tokenizing their
// own lines do not continue each other's.
thread_local char* t_csvNext = nullptr;

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char* NextChar(char* p) { return (IsLead(static_cast<unsigned char>(*p)) && p[1]) ? p + 2 : p + 1; }

char* CsvNext(char* pszText) {
  char* p = pszText ? pszText : t_csvNext;
  if (!p || !*p) {
    t_csvNext = nullptr;
    return nullptr;
  }
  while (IsSpace(static_cast<unsigned char>(*p))) ++p;  // trail bytes never read as blanks
  char* pSearch;
  char* pField;
  if (*p == '"') {
    pField = p + 1;
    char* q = pField;
    for (;;) {
      if (!*q) {
        t_csvNext = nullptr;
        return pField;
      }
      if (*q == '"') {
        if (q[1] != '"') break;
        memmove(q, q + 1, strlen(q + 1) + 1);  // one quote of the pair stays
        ++q;
        continue;
      }
      q = NextChar(q);
    }
    *q = '\0';
    pSearch = q + 1;
  } else {
    pField = p;
    pSearch = p;
  }
  char* c = pSearch;
  while (*c && *c != ',') c = NextChar(c);
  if (*c == ',') {
    *c = '\0';
    t_csvNext = c + 1;
  } else {
    t_csvNext = nullptr;
  }
  return pField;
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

char* csvtok(char* pszText) { return CsvNext(pszText); }

CString GetCsvToken(CString strLine, int nIndex) {
  if (nIndex < 0) return CString();
  std::vector<char> copy(static_cast<size_t>(strLine.GetLength()) + 1);
  memcpy(copy.data(), static_cast<LPCTSTR>(strLine), copy.size());
  // The thread's position of a line tokenized by the caller is kept.
  char* pKept = t_csvNext;
  CString strField;
  int i = 0;
  for (char* f = CsvNext(copy.data()); f; f = CsvNext(nullptr), ++i)
    if (i == nIndex) {
      strField = f;
      break;
    }
  t_csvNext = pKept;
  return strField;
}

void QuoteCsvField(CString& strText) {
  strText.Replace("\"", "\"\"");
  strText = "\"" + strText + "\"";
}
