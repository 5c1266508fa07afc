#include "ViewData.h"

#include <vector>

#include "NodeOb.h"

int CViewData::SetDataNode(CNodeOb* pRoot) {
  m_pDataNode = nullptr;
  if (!pRoot) return 0;
  // Depth first, parent before children, children in order; no recursion
  // so a deep tree cannot exhaust the stack.
  std::vector<CNodeOb*> stack{pRoot};
  while (!stack.empty()) {
    CNodeOb* pNode = stack.back();
    stack.pop_back();
    CString strValue;
    if (pNode->GetAttValue(CString("data_name"), &strValue) && strValue == m_strDataName) {
      m_pDataNode = pNode;
      return 1;
    }
    for (int i = pNode->GetChildCnt() - 1; i >= 0; --i)
      if (CNodeOb* pChild = pNode->GetChild(i)) stack.push_back(pChild);
  }
  return 0;
}
