// Set-up trees and windows shared by the attribute input tests.
#pragma once

#include <afxwin.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "NodeOb.h"

namespace attrtest {

using Atts = std::initializer_list<std::pair<const char*, const char*>>;

// An element with attributes, appended to a parent (or a root when null).
inline CNodeOb* El(CNodeOb* pParent, const char* pszName, Atts atts = {}, const char* pszText = nullptr) {
  CNodeOb* p = pParent ? pParent->AddChild(pszName) : new CNodeOb(CString(pszName), nullptr);
  for (auto& a : atts) p->AddAtt(CString(a.first), CString(a.second));
  if (pszText) p->AddChild(CString(pszText), static_cast<UINT>(CNodeOb::NODE_TEXT));
  return p;
}

inline CString Text(CNodeOb* p) {
  CString s;
  if (p) p->GetChildText(&s);
  return s;
}

// The texts of an element's children, in order.
inline std::vector<CString> Texts(CNodeOb* p) {
  std::vector<CString> v;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) v.push_back(Text(p->GetChild(i)));
  return v;
}

}  // namespace attrtest
