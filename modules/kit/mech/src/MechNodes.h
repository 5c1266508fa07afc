// Small readers of data tree nodes that the family's sources share.
#pragma once

#include <afx.h>

#include "NodeOb.h"

namespace mech {

// An attribute's value; empty for a missing node or attribute.
inline CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

// The text of a named child; empty for a missing node or child.
inline CString ChildText(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}

inline bool IsElement(CNodeOb* p) { return p && p->GetNodeType() == CNodeOb::NODE_ELEMENT; }

}  // namespace mech
