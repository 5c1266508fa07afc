// Free functions of the document core: data paths of tree-view chains,
// pruning of subtrees before XML is written, the CSV tokenizer, and the path,
// folder, file-information and archive helpers of the document pages.
// Strings are code page 932; paths take "\" (or "/") as separator.
#pragma once
#include <afx.h>
#include <afxcoll.h>
#include <StrExt.h>

#include <vector>

#include <widgets/CoreUtil.h>  // SetClipboardText, CreateDropFilesData, IsClipboardEmpty

class CNodeOb;
class CWnd;
class CComboBox;

// The file drop list of the paths as the pages pass them; null for none.
inline HGLOBAL CreateDropFilesData(CStringArray* pPaths) { return pPaths ? CreateDropFilesData(*pPaths) : nullptr; }

// ---- Node chains and subtrees ----

// Appends the data path of a null-terminated chain of nodes (the first entry
// is the tree's top and not part of the path) to strPath. Returns the chain's
// original-file entry (third entry) or null; nSpare gets the spare number.
CNodeOb* CreateDataPath(CNodeOb** ppChain, CString& strPath, int& nSpare);
// The same for the other-documents binder of the DTD 03 family, whose chains
// are one level deeper.
CNodeOb* CreateDataPathOthrs16(CNodeOb** ppChain, CString& strPath, int& nSpare);
// Removes every attribute of the node and of all its descendants.
void DeleteAllAtt(CNodeOb* pNode);
// Removes, with their subtrees, the elements "file_path" of the node's subtree
// (the node itself included).
void DeleteFilePath(CNodeOb* pNode);
// The same for elements of any name.
void DeleteNode(CNodeOb* pNode, CString strName);
// Stamps a version element of manage_info ("dll_version", "dlv_version"):
// the first element of the name takes the value (also when its text is
// empty; an empty value leaves its text as it is), the element is added when
// missing, and further elements of the name, which earlier stamps of empty
// elements added, are removed, so that readers of the first one see the
// value.
void StampVersionElement(CNodeOb* pInfo, const char* pszName, const CString& strValue);
// The folder numbers (attribute "folder_name") that the children of a parent
// use, read once. A run of new items below the parent takes, after its first
// one, the next number that no child uses: two items never share a folder,
// since deleting one would take the other's files with it.
class CFreeFolderNumbers {
 public:
  explicit CFreeFolderNumbers(CNodeOb* pParent);
  // Marks a number as used (numbers outside 0 to 99999 are ignored).
  void Use(int nNum);
  // The smallest unused number above nAfter.
  int NextFree(int nAfter) const;

 private:
  std::vector<bool> m_used;
};

// ---- CSV ----

// csvtok (next field of a CSV line, position kept per thread) is the common
// library's, declared in StrExt.h.
// The field of the 0-based index (tokenized on a copy); empty when the line
// has fewer fields.
CString GetCsvToken(CString strLine, int nIndex);
// Doubles every double quote and encloses the text in double quotes.
void QuoteCsvField(CString& strText);
inline void QuoteCsvField(CString* pText) {
  if (pText) QuoteCsvField(*pText);
}

// ---- Paths and file information ----

CString GetFolderPart(const char* pszPath);
CString GetFileNameNoExt(const char* pszPath);
// The type name the desktop gives the file.
CString GetFileTypeName(const char* pszPath);
// "%d KB" of the size rounded up to whole kilobytes; empty when missing.
CString GetFileSizeText(const char* pszPath);
// Last-write time, local, "YYYY/MM/DD hh:mm:ss"; empty when missing.
CString GetFileTimeText(const char* pszPath);
// Both texts above from one look-up of the file; either pointer may be null.
void GetFileSizeTimeText(const char* pszPath, CString* pSize, CString* pTime);
// Size of the file; sizes beyond the DWORD range give 0xFFFFFFFF. 0 when the
// file cannot be read.
BOOL GetFileByteSize(const char* pszPath, DWORD& dwSize);
// The file's size as a 64-bit number; -1 when it cannot be read.
LONGLONG GetFileByteSize64(const char* pszPath);
// True for an existing folder; false for a file and for a missing path.
BOOL IsFolder(const char* pszPath);
// Shows the desktop's properties of the file (the file manager's item
// properties, else a small box of our own). FALSE when the file is missing.
BOOL ShowFileProperties(const char* pszPath, CWnd* pOwner);

// ---- Folders ----

// Creates the folder and every missing parent; the result of the last
// creation attempted, 0 when every level already existed.
BOOL CreateFolder(const char* pszPath);
// Deletes the folder with everything in it. A symbolic link inside is removed
// as a link; what it points to is never touched.
BOOL DeleteFolder(const char* pszPath);
// Copies the tree of the source into the destination, which it creates;
// 0 (copying nothing) when the destination already exists. Symbolic links
// in the source are not followed.
BOOL CopyFolderTree(const char* pszSrc, const char* pszDest, BOOL bFailIfExists);
// Files in the folder and all its sub-folders (links count as files).
int CountFolderFiles(const char* pszPath);
// Copies the rest of one open file into another: in place by the kernel
// where the file systems allow it, else through a buffer. Interrupted calls
// and short writes are resumed; false on any other error.
bool CopyFileData(int in, int out);

// ---- Controls and lists ----

// Selects the entry whose text matches (the combo box's exact search).
void SelectComboString(CComboBox* pCombo, CString strText);
// "1,234,567"; "0" for 0; empty for a negative number.
CString FormatCommaNumber(LONGLONG nValue);

// An entry of a file list of the document pages.
class CFileListItem {
 public:
  CFileListItem() : m_data(), m_dwState{0, 0, 0, 0, 0} {}
  WIN32_FIND_DATA m_data;
  DWORD m_dwState[5];
};
// Orders file-list entries by file name, case ignored, double-byte
// characters kept whole (qsort-shaped).
int CompareFileListItems(const void* p1, const void* p2);

// ---- Archives and system ----

// Writes a new zip archive holding the one file under its name; on failure
// the archive is removed, the cause shown and 0 returned.
BOOL ZipOneFile(const char* pszFile, const char* pszZip);
// Whether visual styles are on: the one answer of the dialog pieces
// (DialogHeader.h).
BOOL CheckThemeActive();
