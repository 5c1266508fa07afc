// Small helpers over the XML node tree, shared by the settings and ledger
// readers.
#pragma once

#include <afx.h>

#include <vector>

#include "NodeOb.h"

namespace dlnodes {

// Child elements in document order (text nodes skipped).
inline void ChildElements(CNodeOb* pElement, std::vector<CNodeOb*>& out) {
  out.clear();
  if (!pElement || !pElement->ChildList()) return;
  for (CNodeOb* p : pElement->ChildList()->Items())
    if (p->GetNodeType() == CNodeOb::NODE_ELEMENT) out.push_back(p);
}

// The element's own text (empty when it has none).
inline CString ElementText(CNodeOb* pElement) {
  if (pElement && pElement->ChildList())
    for (CNodeOb* p : pElement->ChildList()->Items())
      if (p->GetNodeType() == CNodeOb::NODE_TEXT) return p->EleName();
  return CString();
}

// An attribute's value (empty when the element lacks it).
inline CString Attribute(CNodeOb* pElement, const CString& strName) {
  CString strValue;
  if (pElement) pElement->GetAttValue(strName, &strValue);
  return strValue;
}

}  // namespace dlnodes
