/*
 * Reads and replaces child elements that hold text, and takes paths and file names apart for the
 * code that names delivered files. FileNum wraps CNamingFiles::CreateFileNum, so the range of
 * numbers is decided there.
 */
#include "DeliveryUtil.h"

#include <mbctype.h>

#include "NamingFiles.h"
#include "NodeOb.h"

namespace dlv {

CString ChildText(const CNodeOb* pNode, const char* pszName) {
  CString s;
  if (pNode) pNode->GetChildText(CString(pszName), &s);
  return s;
}

CNodeOb* NewElement(const char* pszName, const CString& strText) {
  CNodeOb* p = new CNodeOb(CString(pszName), nullptr);
  if (!strText.IsEmpty()) p->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
  return p;
}

CNodeOb* ReplaceChild(CNodeOb* pNode, const char* pszName, const CString& strText) {
  if (!pNode) return nullptr;
  int nAt = -1;
  for (int i = 0; i < pNode->GetChildCnt() && nAt < 0; ++i)
    if (pNode->GetChild(i)->EleName() == pszName) nAt = i;
  // The index survives the deletion because no child of this name stands before the first one:
  // with a, x, b, x it is 1, and the new x goes in between a and b.
  pNode->DelChildren(CString(pszName), 1);
  CNodeOb* pNew = NewElement(pszName, strText);
  return nAt < 0 ? pNode->AddChild(pNew) : pNode->InsertChild(pNew, nAt);
}

CString FileNamePart(const CString& strPath) {
  int i = strPath.ReverseFind('\\');
  int j = strPath.ReverseFind('/');
  if (j > i) i = j;
  return strPath.Mid(i + 1);
}

CString UpperExt(const CString& strPath) {
  // Cutting the folders off first keeps a dot in a folder name from counting: "a.b\c" has no
  // extension.
  CString name = FileNamePart(strPath);
  int i = name.ReverseFind('.');
  if (i < 0) return CString();
  CString ext = name.Mid(i);
  ext.MakeUpper();
  return ext;
}

bool IsInsideName(const CString& strName) {
  if (strName.IsEmpty()) return false;
  if (strName[0] == '\\' || strName[0] == '/') return false;
  if (strName.GetLength() > 1 && strName[1] == ':') return false;
  CString part;
  // Running one step past the end checks the last component as well, so "a\" fails on its empty
  // last part.
  for (int i = 0; i <= strName.GetLength(); ++i) {
    if (i == strName.GetLength() || strName[i] == '\\' || strName[i] == '/') {
      if (part.IsEmpty() || part == "." || part == "..") return false;
      part.Empty();
    } else {
      part += strName[i];
      // A lead byte of a double-byte character carries its trail byte with
      // it, so a trail byte of 0x5C is never taken for a separator.
      if (_ismbblead(static_cast<unsigned char>(strName[i])) && i + 1 < strName.GetLength()) part += strName[++i];
    }
  }
  return true;
}

CString FileNum(int n) {
  char buf[3] = {0, 0, 0};
  if (!CNamingFiles::CreateFileNum(buf, n)) return CString();
  return CString(buf);
}

}  // namespace dlv
