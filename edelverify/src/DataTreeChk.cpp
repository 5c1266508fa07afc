/*
 * Compares a data tree with its definition tree in two passes, one for nodes the definition has no
 * place for and one for texts outside a definition's allowed list. Both passes work through the
 * mark on the data nodes: the entry method clears it, a recursive walk pairs children by element
 * name and sets it, FindDataNode collects by it, and it is cleared again. Marks therefore do not
 * survive a check, and two checks cannot share a tree at the same time.
 */
#include "DataTreeChk.h"

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "DefCodes.h"

CDataTreeChk::CDataTreeChk(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : m_pDataRoot(pDataRoot), m_pDefRoot(pDefRoot) {}
CDataTreeChk::~CDataTreeChk() = default;

namespace {
// A null node reads as an empty text, which later counts as "not 1" or as the number 0.
CString Att(CNodeOb* pNode, const char* pszName) {
  CString v;
  if (pNode) pNode->GetAttValue(pszName, &v);
  return v;
}

// What a check asks of a definition node, read from its attributes once per
// check: a binder's thousands of records meet the same few definitions. The
// definitions do not change while a check runs.
struct DefCodes {
  bool check;
  int repeat;
  // True for a non-empty attribute even if it holds only commas; then no text is allowed and
  // whatever text is entered gets marked.
  bool hasFixed;
  std::vector<CString> fixed;  // the allowed texts
};
using CodesScope = DefCodesScope<DefCodes>;

// Within a CodesScope only.
const DefCodes& CodesOf(CNodeOb* pDef) {
  // The returned reference outlives later insertions, since an unordered_map keeps its elements in
  // place when it grows.
  auto it = CodesScope::Current().find(pDef);
  if (it != CodesScope::Current().end()) return it->second;
  DefCodes codes{Att(pDef, "check") == "1", std::atoi(Att(pDef, "repeat")), false, {}};
  // The allowed texts, comma separated; empty pieces are no text.
  CString strFix = Att(pDef, "fixdata");
  codes.hasFixed = !strFix.IsEmpty();
  // "A,,B" gives "A" and "B". After the last piece nStart is one past the length, which ends the
  // loop.
  for (int nStart = 0; nStart < strFix.GetLength();) {
    int nAt = strFix.Find(',', nStart);
    if (nAt < 0) nAt = strFix.GetLength();
    if (nAt > nStart) codes.fixed.push_back(strFix.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
  return CodesScope::Current().emplace(pDef, std::move(codes)).first->second;
}
}  // namespace

int CDataTreeChk::CanChk(CNodeOb* pDef) { return pDef && Att(pDef, "check") == "1" ? 1 : 0; }
int CDataTreeChk::GetRepeat(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "repeat")) : 0; }

// Appends to out without clearing it first.
int CDataTreeChk::StringToken(CString strText, CStringArray& out) {
  int nStart = 0;
  for (;;) {
    int nAt = strText.Find(',', nStart);
    if (nAt < 0) break;
    if (nAt > nStart) out.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
  if (nStart < strText.GetLength()) out.Add(strText.Mid(nStart));
  return 1;
}

// Here mark 1 means "has a place in the definition". Children are handled before the node itself,
// so inside a surplus element the matching children are still marked and only the element itself
// is left over.
void CDataTreeChk::SetFlgUnNesNode(CNodeOb* pData, CNodeOb* pDef) {
  CodesScope scope;
  for (int d = 0; d < pDef->GetChildCnt(); ++d) {
    CNodeOb* c = pDef->GetChild(d);
    for (int i = 0; i < pData->GetChildCnt(); ++i) {
      CNodeOb* x = pData->GetChild(i);
      if (x->EleName() == c->EleName()) SetFlgUnNesNode(x, c);
    }
  }
  const DefCodes& codes = CodesOf(pDef);
  if (codes.check) {
    CNodeOb* pParent = pData->GetParentPtr();
    if (!pParent) {
      pData->SetNodeData(1);
      return;
    }
    int r = codes.repeat;
    int marked = 0;
    for (int i = 0; i < pParent->GetChildCnt(); ++i) {
      CNodeOb* x = pParent->GetChild(i);
      if (x->EleName() != pDef->EleName()) continue;
      // With repeat 2 and three siblings of the name, the first two are marked and the third stays
      // 0. Each sibling's own call marks the same two again, which changes nothing. A negative
      // repeat sets no limit, and 0 marks none.
      if (r < 0 || marked < r) {
        x->SetNodeData(1);
        ++marked;
      }
    }
  } else {
    pData->SetNodeData(1);
  }
}

int CDataTreeChk::ChkUnNesNode(CString strName, CNodeOb* pData, CNodeOb* pDef, CNodeList* pList,
                               DATATREECHK_PROGRESS pfnProgress, long lUser, int nGate1, int nGate2) {
  if (strName.IsEmpty() || !pData || !pDef || !pList || pDef->GetEleName(0) != strName) return -1;
  pData->SetNodeData(0, 1);
  SetFlgUnNesNode(pData, pDef);
  CNodeList found(0);
  pData->FindDataNode(0, &found);
  int nTotal = found.GetSize();
  int nStep = 1;
  // Runs from the back so that a removal does not shift the entries still to be visited. Text
  // nodes are dropped because the finding is about elements.
  for (int i = found.GetSize() - 1; i >= 0; --i, ++nStep) {
    CNodeOb* p = found.GetObjectA(i);
    if (p->GetNodeType() == CNodeOb::NODE_TEXT) found.RemoveAt(i, 0);
    if (pfnProgress && lUser != 0 && nGate1 > 0 && nGate2 > 0)
      pfnProgress(lUser, CString(), CString(), nStep, nTotal, 1);
  }
  for (int i = 0; i < found.GetSize(); ++i) pList->AddTail(found.GetObjectA(i));
  pData->SetNodeData(0, 1);
  // Counts what the caller's list already held as well; -1 stands for unusable arguments.
  return pList->GetSize();
}

void CDataTreeChk::FixDataChk(CNodeOb* pData, CNodeOb* pDef) {
  CodesScope scope;
  const DefCodes& codes = CodesOf(pDef);
  if (!codes.hasFixed) return;
  CString strText;
  pData->GetChildText(&strText);
  if (strText.IsEmpty()) return;
  for (const CString& s : codes.fixed)
    if (s == strText) return;
  // The mark goes on the first child, not on the element, so that child is what ChkNodeContents
  // lists.
  pData->GetChild(0)->SetNodeData(1);
}

void CDataTreeChk::ChkContents(CNodeOb* pData, CNodeOb* pDef) {
  CodesScope scope;
  for (int d = 0; d < pDef->GetChildCnt(); ++d) {
    CNodeOb* c = pDef->GetChild(d);
    for (int i = 0; i < pData->GetChildCnt(); ++i) {
      CNodeOb* x = pData->GetChild(i);
      if (x->EleName() == c->EleName()) ChkContents(x, c);
    }
  }
  if (CodesOf(pDef).check) FixDataChk(pData, pDef);
}

// Here mark 1 means a finding, the reverse of ChkUnNesNode, so the nodes collected are the marked
// ones.
int CDataTreeChk::ChkNodeContents(CString strName, CNodeOb* pData, CNodeOb* pDef, CNodeList* pList) {
  if (strName.IsEmpty() || !pData || !pDef || !pList || pDef->GetEleName(0) != strName) return -1;
  pData->SetNodeData(0, 1);
  ChkContents(pData, pDef);
  pData->FindDataNode(1, pList);
  pData->SetNodeData(0, 1);
  return pList->GetSize();
}
