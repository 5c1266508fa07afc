// Small readers and writers of data tree nodes that the family's sources share.
#pragma once

#include <afx.h>

#include <cstring>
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

// An attribute set anew (the old one removed first). A node without one of
// that name, as every item is while an import numbers it, gets it added
// directly: the searches by name would copy every attribute's name.
inline void SetAtt(CNodeOb* p, const char* name, const CString& value) {
  if (!p) return;
  const size_t n = std::strlen(name);
  bool bHas = false;
  if (CNodeList* pAtts = p->AttList())
    for (CNodeOb* a : pAtts->Items()) {
      LPCTSTR t = a->EleName();
      if (std::strncmp(t, name, n) == 0 && t[n] == '=') {
        bHas = true;
        break;
      }
    }
  if (bHas) {
    p->DelAtt(CString(name), 1);
    p->AddAtt(CString(name), value);
    return;
  }
  if (value.IsEmpty()) return;
  const int nValue = value.GetLength();
  CString text;
  LPTSTR b = text.GetBufferSetLength(static_cast<int>(n) + nValue + 3);
  std::memcpy(b, name, n);
  b[n] = '=';
  b[n + 1] = '"';
  std::memcpy(b + n + 2, static_cast<LPCTSTR>(value), static_cast<size_t>(nValue));
  b[n + 2 + nValue] = '"';
  text.ReleaseBuffer(static_cast<int>(n) + nValue + 3);
  p->AddAtt(std::move(text));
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
