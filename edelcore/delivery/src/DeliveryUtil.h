// Node and name helpers of the delivery writers.
#pragma once

#include <afx.h>

class CNodeOb;

namespace dlv {

// The text of the named child; empty when there is none.
CString ChildText(const CNodeOb* pNode, const char* pszName);
// Replaces the named children by one holding the text (an empty element for
// an empty text) in the place of the first of them, or at the end when there
// was none; returns the new child.
CNodeOb* ReplaceChild(CNodeOb* pNode, const char* pszName, const CString& strText);
// A new element, not yet in a tree, with the text (none when empty).
CNodeOb* NewElement(const char* pszName, const CString& strText);
// The extension of a path with its dot, in upper case; empty when none.
CString UpperExt(const CString& strPath);
// The file name with extension of a path ("\" or "/" separated).
CString FileNamePart(const CString& strPath);
// Whether a name relative to a folder stays inside it: not empty, no drive,
// no leading separator, no "." or ".." component.
bool IsInsideName(const CString& strName);
// The two-character file number, or empty past the delivered range.
CString FileNum(int n);

}  // namespace dlv
