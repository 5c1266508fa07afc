// Small readers and writers of data tree nodes that the family's sources share.
#pragma once

#include <afx.h>

#include <vector>

#include "NodeOb.h"

namespace d03 {

inline CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

inline CString ChildText(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return s;
}

inline bool IsElement(CNodeOb* p) { return p && p->GetNodeType() == CNodeOb::NODE_ELEMENT; }

// An attribute set anew: the old one (even an empty one) removed first; an
// empty value leaves the node without it. Added by its texts: on a node
// left without attributes (the numbered nodes an import fills up) the text
// is shared rather than made again for each of thousands of nodes.
inline void SetAtt(CNodeOb* p, const char* name, const CString& value) {
  if (!p) return;
  p->DelAtt(CString(name), 1);
  p->AddAttValue(name, value);
}

// The element children of a node, of one name when a name is given.
inline std::vector<CNodeOb*> Elements(CNodeOb* p, const char* name = nullptr) {
  std::vector<CNodeOb*> v;
  for (int i = 0; p && i < p->GetChildCnt(); ++i) {
    CNodeOb* c = p->GetChild(i);
    if (IsElement(c) && (!name || c->EleName() == name)) v.push_back(c);
  }
  return v;
}

// The text of a path below a node, the path not naming the node itself.
inline CString TextBelow(CNodeOb* p, const char* path) {
  CString s;
  if (!p) return s;
  CNodeOb* c = p->GetChildByPath(p->EleName() + "\\" + path);
  if (c) c->GetChildText(&s);
  return s;
}

// The extension of a stored file, from the last dot of its name, upper case.
inline CString UpperExtension(const CString& strPath) {
  int nSlash = strPath.ReverseFind('\\');
  if (strPath.ReverseFind('/') > nSlash) nSlash = strPath.ReverseFind('/');
  CString strName = strPath.Mid(nSlash + 1);
  int nDot = strName.ReverseFind('.');
  CString s = nDot < 0 ? CString() : strName.Mid(nDot);
  s.MakeUpper();
  return s;
}

}  // namespace d03
