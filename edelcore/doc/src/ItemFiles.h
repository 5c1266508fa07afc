// Files behind the items of a data tree: where a tree value may lead, and
// the creation, copy and removal of the files the items own.
#pragma once
#include <afx.h>

#include <string>

class CBaseDoc;
class CNodeOb;

namespace items {

// The construction's own folder "<data>\documents\Dlv%05d".
CString ConstructionFolder(CBaseDoc* pDoc);

// Whether the path lies inside the construction's folder: no ".." step, and
// the deepest existing folder on the way, links resolved, is the folder or
// one below it. Otherwise a message names the item and false is returned.
bool InsideConstruction(CBaseDoc* pDoc, const CString& strPath, const CString& strItem);

// The full path of a relative file_path text of the tree, or empty (after the
// message naming the item) when the text leads outside the construction.
CString TreeFilePath(CBaseDoc* pDoc, const CString& strRel, const CString& strItem);

// Tells that an item of the tree names a place outside the construction.
void ReportOutside(const CString& strItem);

// Whether a text taken from a tree names one plain folder level.
bool IsPlainName(const CString& strName);

// Removes a file, read-only or not. TRUE when it is gone.
BOOL RemoveFile(const CString& strPath);

// The clash check before a file is written at strPath: 1 (上書き: the file
// in the way has been moved to the user's trash), 0 (free, or a free name
// was chosen) or -1 (cancelled, or the file in the way could not be moved
// aside).
int ResolveClash(CString& strPath);

// Creates an empty file; false when it cannot be made.
bool CreateEmptyFile(const CString& strPath);
// Copies a file in, overwriting, and gives it normal attributes. strNewReal,
// when given, is the real path of strDest in a folder made just now: the
// file is created there directly, failing if anything stands in its way.
bool CopyIn(const CString& strSrc, const CString& strDest, const std::string& strNewReal = std::string());

// While one operation adds many titles under one parent, each title's
// folder is made directly inside the parent's folder, which was found and
// checked when the first title's folder was made, instead of walking and
// checking the whole path again for every title.
class TitleFolderScope {
 public:
  explicit TitleFolderScope(CNodeOb* pParent);
  ~TitleFolderScope();
  TitleFolderScope(const TitleFolderScope&) = delete;
  TitleFolderScope& operator=(const TitleFolderScope&) = delete;

 private:
  friend CString OwnerFolder(CBaseDoc*, CNodeOb*, bool&, std::string*);
  TitleFolderScope* m_pSaved;
  CNodeOb* m_pParent;
  CString m_strFolder;     // the parent's folder, once known
  std::string m_strReal;   // its real path
};

// The folder of the item's files, made when missing and checked to lie
// inside the construction (empty, after the message naming the item, when
// it does not). bFresh tells that the folder was made empty just now, so
// that a plain file name in it cannot lead anywhere else.
// pReal, when given, receives the real path of a folder made just now.
CString OwnerFolder(CBaseDoc* pDoc, CNodeOb* pOwner, bool& bFresh, std::string* pReal = nullptr);
// Whether strPath is strFolder's path followed by one plain name.
bool PlainNameIn(const CString& strFolder, const CString& strPath);

// Text of a child element, empty when missing.
CString ChildText(CNodeOb* pNode, const char* pszName);
// Value of an attribute, empty when missing.
CString Att(CNodeOb* pNode, const char* pszName);
// Appends an element with a text (an element without text when it is empty).
CNodeOb* AddText(CNodeOb* pParent, const char* pszName, const CString& strText);

// The character correction of texts taken from files.
extern const char kFileTextRule[];

}  // namespace items
