#include "DataTreeChk.h"

#include <cstdlib>

CDataTreeChk::CDataTreeChk(CNodeOb* pDataRoot, CNodeOb* pDefRoot) : m_pDataRoot(pDataRoot), m_pDefRoot(pDefRoot) {}
CDataTreeChk::~CDataTreeChk() = default;

namespace {
CString Att(CNodeOb* pNode, const char* pszName) {
  CString v;
  if (pNode) pNode->GetAttValue(pszName, &v);
  return v;
}
}  // namespace

int CDataTreeChk::CanChk(CNodeOb* pDef) { return pDef && Att(pDef, "check") == "1" ? 1 : 0; }
int CDataTreeChk::GetRepeat(CNodeOb* pDef) { return pDef ? std::atoi(Att(pDef, "repeat")) : 0; }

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

void CDataTreeChk::SetFlgUnNesNode(CNodeOb* pData, CNodeOb* pDef) {
  for (int d = 0; d < pDef->GetChildCnt(); ++d) {
    CNodeOb* c = pDef->GetChild(d);
    for (int i = 0; i < pData->GetChildCnt(); ++i) {
      CNodeOb* x = pData->GetChild(i);
      if (x->EleName() == c->EleName()) SetFlgUnNesNode(x, c);
    }
  }
  if (CanChk(pDef)) {
    CNodeOb* pParent = pData->GetParentPtr();
    if (!pParent) {
      pData->SetNodeData(1);
      return;
    }
    int r = GetRepeat(pDef);
    int marked = 0;
    for (int i = 0; i < pParent->GetChildCnt(); ++i) {
      CNodeOb* x = pParent->GetChild(i);
      if (x->EleName() != pDef->EleName()) continue;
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
  for (int i = found.GetSize() - 1; i >= 0; --i, ++nStep) {
    CNodeOb* p = found.GetObjectA(i);
    if (p->GetNodeType() == CNodeOb::NODE_TEXT) found.RemoveAt(i, 0);
    if (pfnProgress && lUser != 0 && nGate1 > 0 && nGate2 > 0)
      pfnProgress(lUser, CString(), CString(), nStep, nTotal, 1);
  }
  for (int i = 0; i < found.GetSize(); ++i) pList->AddTail(found.GetObjectA(i));
  pData->SetNodeData(0, 1);
  return pList->GetSize();
}

void CDataTreeChk::FixDataChk(CNodeOb* pData, CNodeOb* pDef) {
  CString strFix = Att(pDef, "fixdata");
  CString strText;
  pData->GetChildText(&strText);
  if (strFix.IsEmpty() || strText.IsEmpty()) return;
  CStringArray pieces;
  StringToken(strFix, pieces);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i)
    if (pieces[i] == strText) return;
  pData->GetChild(0)->SetNodeData(1);
}

void CDataTreeChk::ChkContents(CNodeOb* pData, CNodeOb* pDef) {
  for (int d = 0; d < pDef->GetChildCnt(); ++d) {
    CNodeOb* c = pDef->GetChild(d);
    for (int i = 0; i < pData->GetChildCnt(); ++i) {
      CNodeOb* x = pData->GetChild(i);
      if (x->EleName() == c->EleName()) ChkContents(x, c);
    }
  }
  if (CanChk(pDef)) FixDataChk(pData, pDef);
}

int CDataTreeChk::ChkNodeContents(CString strName, CNodeOb* pData, CNodeOb* pDef, CNodeList* pList) {
  if (strName.IsEmpty() || !pData || !pDef || !pList || pDef->GetEleName(0) != strName) return -1;
  pData->SetNodeData(0, 1);
  ChkContents(pData, pDef);
  pData->FindDataNode(1, pList);
  pData->SetNodeData(0, 1);
  return pList->GetSize();
}
