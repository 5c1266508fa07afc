// Node and path helpers of the importer and the data version converter.
#pragma once

#include <afx.h>

#include <string>
#include <vector>

class CNodeOb;

// The node helpers of the document's item code, shared here.
namespace items {
CString ChildText(CNodeOb* pNode, const char* pszName);
CString Att(CNodeOb* pNode, const char* pszName);
CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText);
}  // namespace items

namespace dlvimport {

// Text of a child element and value of an attribute, empty when missing;
// an element appended with its text (no text node for an empty text).
using items::AddText;
using items::Att;
using items::ChildText;

// Replaces an attribute (removed, then added again).
void SetAtt(CNodeOb* pNode, const char* pszName, const CString& strValue);
void SetAttNum(CNodeOb* pNode, const char* pszName, int nValue);
// Replaces the text of a child element, adding the element when missing.
void SetChildText(CNodeOb* pParent, const char* pszName, const CString& strText);
// The element children, all or of one name, in order.
std::vector<CNodeOb*> Elements(CNodeOb* pNode, const char* pszName = nullptr);
// The first n characters (double-byte characters kept whole).
CString FirstChars(const CString& s, int n);
// "%05d".
CString Num5(int n);

// What a path is, without following a link at its end.
enum class Kind { None, File, Folder, Link, Other };
Kind PathKind(const CString& strPath);

// The entries of a folder, sorted by name, "." and ".." left out by name.
struct FolderEntry {
  CString name;
  Kind kind;
};
std::vector<FolderEntry> ListEntries(const CString& strFolder);

// Whether the path lies inside the root folder: below it by name, with no
// ".." step and no link on the way below the root (nor at the end).
bool InsideFolder(const CString& strRoot, const CString& strPath);

// Whether a name from outside data names one plain entry: no separator,
// drive, control character, "." or "..".
bool IsPlainName(const CString& strName);

// The name and extension of a path.
CString FileNamePart(const CString& strPath);

}  // namespace dlvimport
