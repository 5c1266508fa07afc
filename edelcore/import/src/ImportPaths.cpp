/*
 * Turns the importer's Windows-style paths and names into answers it can act on, and edits the
 * node trees it builds. The path checks convert to a Linux path and look at it with lstat, so a
 * link is reported as a link and not as its target. PathKind is the base for ListEntries, while
 * InsideFolder does its own walk below the root. The name functions work on raw bytes and step
 * over double-byte characters, whose second byte can equal a backslash.
 */
#include "ImportPaths.h"

#include <NodeOb.h>
#include <afxwin.h>
#include <win/pathmap.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace dlvimport {

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Compares whole steps only: "a/.." has a step of exactly two dots and is caught, while "a/..b"
// has a three-character step and passes.
bool HasParentStep(const std::string& path) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j - i == 2 && path.compare(i, 2, "..") == 0) return true;
    i = j + 1;
  }
  return false;
}

// The character after the root must be a separator, so "/a/bc" is not under "/a/b". The root "/"
// already ends in one and needs its own case.
bool Under(const std::string& path, const std::string& root) {
  return !root.empty() && path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/' || root == "/");
}

}  // namespace

void SetAtt(CNodeOb* pNode, const char* pszName, const CString& strValue) {
  pNode->DelAtt(CString(pszName), 1);
  pNode->AddAtt(CString(pszName), strValue);
}

void SetAttNum(CNodeOb* pNode, const char* pszName, int nValue) {
  CString s;
  s.Format("%d", nValue);
  SetAtt(pNode, pszName, s);
}

void SetChildText(CNodeOb* pParent, const char* pszName, const CString& strText) {
  CNodeOb* pElement = pParent->GetChild(pszName);
  if (!pElement) {
    AddText(pParent, pszName, strText);
    return;
  }
  // The element itself stays, with its attributes; an empty text leaves it without a text node.
  pElement->DelAllChild(1);
  if (!strText.IsEmpty()) pElement->AddChild(strText, static_cast<UINT>(CNodeOb::NODE_TEXT));
}

// The pointers still belong to the tree, so they must not be used once their node is deleted. A
// null node gives an empty list.
std::vector<CNodeOb*> Elements(CNodeOb* pNode, const char* pszName) {
  std::vector<CNodeOb*> out;
  if (!pNode) return out;
  for (int i = 0; i < pNode->GetChildCnt(); ++i) {
    CNodeOb* c = pNode->GetChild(i);
    if (c->GetNodeType() != CNodeOb::NODE_ELEMENT) continue;
    if (!pszName || c->EleName() == pszName) out.push_back(c);
  }
  return out;
}

CString FirstChars(const CString& s, int n) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(s));
  int len = s.GetLength(), i = 0;
  // For the bytes 83 5C 61 and n = 2, i goes 0, 2, 3. A lead byte at the very end counts as one,
  // so i never passes len.
  for (int k = 0; k < n && i < len; ++k) i += (IsLead(b[i]) && i + 1 < len) ? 2 : 1;
  return s.Left(i);
}

CString Num5(int n) {
  CString s;
  s.Format("%05d", n);
  return s;
}

Kind PathKind(const CString& strPath) {
  std::string linux;
  if (strPath.IsEmpty() || !win::ToLinuxPath(strPath, linux)) return Kind::None;
  struct stat st;
  if (lstat(linux.c_str(), &st) != 0) return Kind::None;
  if (S_ISLNK(st.st_mode)) return Kind::Link;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  return S_ISREG(st.st_mode) ? Kind::File : Kind::Other;
}

std::vector<FolderEntry> ListEntries(const CString& strFolder) {
  std::vector<FolderEntry> out;
  // A link to a folder is Kind::Link here, so it gives an empty list.
  if (PathKind(strFolder) != Kind::Folder) return out;
  WIN32_FIND_DATA fd;
  HANDLE h = FindFirstFile(strFolder + "\\*", &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (strcmp(fd.cFileName, ".") == 0 || strcmp(fd.cFileName, "..") == 0) continue;
    CString name(fd.cFileName);
    out.push_back({name, PathKind(strFolder + "\\" + name)});
  } while (FindNextFile(h, &fd));
  FindClose(h);
  // Plain byte order, independent of the order the file system returns.
  std::sort(out.begin(), out.end(), [](const FolderEntry& a, const FolderEntry& b) { return strcmp(a.name, b.name) < 0; });
  return out;
}

bool InsideFolder(const CString& strRoot, const CString& strPath) {
  std::string root = win::ToLinuxPath(strRoot), path = win::ToLinuxPath(strPath);
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (root.empty() || path.empty() || HasParentStep(path) || !Under(path, root) || path.size() <= root.size())
    return false;
  // No step below the root may be a link, the entry itself included; what
  // does not exist yet is made by us, as a plain folder or file.
  size_t i = root.size();
  while (i < path.size()) {
    size_t j = path.find('/', i + 1);
    if (j == std::string::npos) j = path.size();
    struct stat st;
    // With root "/r" and path "/r/a/b" this looks at "/r/a", then "/r/a/b".
    if (lstat(path.substr(0, j).c_str(), &st) != 0) break;
    if (S_ISLNK(st.st_mode)) return false;
    i = j;
  }
  return true;
}

bool IsPlainName(const CString& strName) {
  if (strName.IsEmpty() || strName == "." || strName == "..") return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strName));
  for (; *p; ++p) {
    if (IsLead(*p)) {
      // The test for a following byte keeps the loop from stepping over the terminator.
      if (p[1]) ++p;
      continue;
    }
    if (*p == '\\' || *p == '/' || *p == ':' || *p < 0x20) return false;
  }
  return true;
}

// A path that ends in a separator gives an empty name.
CString FileNamePart(const CString& strPath) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strPath));
  int len = strPath.GetLength(), start = 0;
  for (int i = 0; i < len; ++i) {
    if (IsLead(b[i]) && i + 1 < len) {
      ++i;
      continue;
    }
    if (b[i] == '\\' || b[i] == '/') start = i + 1;
  }
  return strPath.Mid(start);
}

}  // namespace dlvimport
