// The copy of a data kind that holds only the chosen items, the missing-input
// checks of a choice and of the whole construction, and the start of the
// duplicate drawing-file-name check.
#include <unordered_map>
#include <vector>

#include "BaseDoc.h"
#include "DeliveryText.h"
#include "DrawFallOnChk.h"
#include "ItemRef.h"
#include "NoInpChk.h"
#include "NodeOb.h"

namespace {

const char kSubFolder[] = "サブフォルダ情報";
const char kOthrsDoc[] = "その他資料情報";

typedef std::unordered_map<const CNodeOb*, CNodeOb*> CopyMap;

bool IsBelow(const CNodeOb* pNode, const CNodeOb* pTop) {
  for (const CNodeOb* p = pNode; p; p = p->GetParentPtr())
    if (p == pTop) return true;
  return false;
}

// Every node of the copy with the node of the tree it was made from; the
// clone has the tree's shape until nodes are removed from it.
void MapClone(CNodeOb* pCopy, CNodeOb* pOrig, CopyMap& map) {
  map[pCopy] = pOrig;
  int n = pCopy->GetChildCnt();
  for (int i = 0; i < n && i < pOrig->GetChildCnt(); ++i) MapClone(pCopy->GetChild(i), pOrig->GetChild(i), map);
}

CNodeOb* SelectCopy(CBaseDoc* pDoc, const CString& strDataName, CDWordArray& items, CopyMap* pMap) {
  CNodeOb* pData = pDoc->GetDataNode(pDoc->GetTreeData(), strDataName);
  if (!pData) return nullptr;
  pData->SetNodeData(0, 1);
  // Only items of this data kind are marked: a mark left on a node of
  // another kind would never be cleared.
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    CNodeOb* pItem = ItemRefToNode(items[i]);
    if (pItem && pItem != pData && IsBelow(pItem, pData)) pItem->SetNodeData(1);
  }
  for (int i = 0; i < pData->GetChildCnt(); ++i) {
    CNodeOb* pChild = pData->GetChild(i);
    if (pChild->EleName() == "OTHRS" || pChild->EleName() == "ORG") pChild->SetNodeData(1);
  }
  CNodeOb* pCopy = pData->CreateClon();
  if (pMap) MapClone(pCopy, pData, *pMap);
  pDoc->DelNodeExceptFor1(pCopy);
  pData->SetNodeData(0, 1);
  pCopy->SetNodeData(0, 1);
  return pCopy;
}

}  // namespace

CNodeOb* CBaseDoc::GetSelectNewData(CString strDataName, CDWordArray& items) {
  return SelectCopy(this, strDataName, items, nullptr);
}

void CBaseDoc::DelNodeExceptFor1(CNodeOb* pCopy) {
  if (!pCopy) return;
  CNodeList subs(0);
  pCopy->GetChildNodes(kSubFolder, &subs);
  if (subs.GetSize() == 0) {
    for (int i = pCopy->GetChildCnt() - 1; i >= 0; --i) {
      CNodeOb* pChild = pCopy->GetChild(i);
      if (pChild->GetNodeData() != 1) pCopy->DelChild(pChild, 1);
    }
    return;
  }
  for (int s = 0; s < subs.GetSize(); ++s) {
    CNodeOb* pSub = subs.GetObjectA(s);
    for (int i = pSub->GetChildCnt() - 1; i >= 0; --i) {
      CNodeOb* pChild = pSub->GetChild(i);
      if (pChild->EleName() == kOthrsDoc && pChild->GetNodeData() != 1) pSub->DelChild(pChild, 1);
    }
  }
  for (int s = subs.GetSize() - 1; s >= 0; --s) {
    CNodeOb* pSub = subs.GetObjectA(s);
    if (!pSub->GetChild(kOthrsDoc)) pCopy->DelChild(pSub, 1);
  }
}

int CBaseDoc::NoInpChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) {
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CopyMap map;
  CNodeOb* pCopy = SelectCopy(this, strDataName, items, &map);
  if (!pDef || !pCopy || !pResult) {
    delete pCopy;
    return 0;
  }
  int nBefore = pResult->GetSize();
  CNoInpChk(nullptr, nullptr).CheckData(pCopy, pDef, pResult);
  // The findings point into the copy, which goes now: point them at the
  // tree's own nodes, which the result page shows and selects.
  auto orig = [&map](CNodeOb* p) -> CNodeOb* {
    auto found = p ? map.find(p) : map.end();
    return found == map.end() ? nullptr : found->second;
  };
  for (int i = nBefore; i < pResult->GetSize(); ++i) {
    NOINPCHK_DATA* pRec = pResult->GetObjectA(i);
    pRec->pDataNode = orig(pRec->pDataNode);
    for (CNodeOb*& p : pRec->pNode) p = orig(p);
  }
  delete pCopy;
  return 1;
}

int CBaseDoc::DeliveryTextChk(CString strDataName, CDWordArray& items, CNoInpList* pResult) {
  if (!pResult) return 0;
  CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strDataName)) : nullptr;
  CNodeOb* pCtrl = GetCtrlData(strDataName);
  // The kind's definitions are read once for the whole list.
  std::vector<CNodeOb*> records;
  records.reserve(static_cast<size_t>(items.GetSize()));
  for (INT_PTR i = 0; i < items.GetSize(); ++i)
    if (CNodeOb* pItem = ItemRefToNode(items[i])) records.push_back(pItem);
  return ChkDeliveryRecords(nullptr, records.data(), static_cast<int>(records.size()), pDef, pCtrl, pResult);
}

int CBaseDoc::NoInpChk(CNoInpList* pResult) {
  CNoInpChk(m_pTreeData, m_pXmlChkData).Start(pResult);
  AddConstructionFindings(m_nConNum, pResult);
  // After the missing items, the texts a delivery cannot hold, binder by
  // binder, so that the result page leads to them as well.
  CNodeOb* pBinders = m_pTreeData && pResult ? m_pTreeData->GetChild("完成図書データ") : nullptr;
  for (int i = 0; pBinders && i < pBinders->GetChildCnt(); ++i) {
    CNodeOb* pKind = pBinders->GetChild(i);
    CString strName;
    pKind->GetAttValue(CString("data_name"), &strName);
    if (strName.IsEmpty()) continue;
    CNodeOb* pDef = m_pXmlChkData ? m_pXmlChkData->GetChild(static_cast<LPCTSTR>(strName)) : nullptr;
    ChkDeliveryTexts(pKind, pDef, GetCtrlData(strName), pResult);
  }
  return 0;
}

int CBaseDoc::DrawFileNameFallOnChk(CDrawFallOnList* p1, CDrawFallOnList* p2, CDrawFallOnList* p3,
                                    CDrawFallOnList* p4, CDrawFallOnList* p5) {
  if (!m_pTreeData || !p1 || !p2) return 0;
  static const char* const kBinders[] = {
      "dlvdata\\完成図書データ\\発注図面",
      "dlvdata\\完成図書データ\\完成図面",
      "dlvdata\\完成図書データ\\施工図\\D施工図面",
      "dlvdata\\完成図書データ\\施工図\\D施工図面\\OTHRS",
      "dlvdata\\完成図書データ\\完成図面\\OTHRS",
  };
  CDrawFallOnList* lists[] = {p1, p2, p3, p4, p5};
  CDrawFallOnChk chk;
  for (int i = 0; i < 5; ++i) chk.CheckStart(m_pTreeData->GetChildByPath(kBinders[i]), lists[i]);
  return 1;
}
