// Shell file operations of the file pages, which take each file's companion
// text file ("name.txt" beside "name.ext") along, path tests, and the item
// data of their folder trees.
#pragma once
#include <afxcmn.h>
#include <afxcoll.h>
#include <afxwin.h>
#include <shellapi.h>

#include "FileIO.h"

// Copies, moves or deletes the sources and their companion text files in
// one shell operation (FO_COPY, FO_MOVE, FO_DELETE with FOF_* flags). A
// delete with FOF_ALLOWUNDO goes to the trash and its question names every
// item, companions included. 1 when the shell reports success, else 0 (also
// for no sources). The main frame's busy flag is set meanwhile.
int ShellOperateFiles(const CStringArray& sources, CString strDest, UINT nOperation, FILEOP_FLAGS flags, HWND hOwner);
// The same over the files of a drop; the caller keeps the drop handle.
int ShellOperateDrop(HDROP hDrop, CString strDest, UINT nOperation, FILEOP_FLAGS flags, HWND hOwner);

// 1 when the path exists; a bare drive or a bare name counts as existing.
int PathExists(CString strPath);
// 0 when the two name the same path (case and one trailing "\" aside), else
// the sign of their comparison.
int PathsDiffer(CString a, CString b);

// Helpers of the operations above.
// The path's drive, folder and base name followed by ".txt"; empty for an
// empty path.
CString GetCompanionTextPath(CString strPath);
// Adds the path unless an element names it already (case aside).
void AddUniquePath(CStringArray& paths, CString strPath);
// The paths as a shell path list on the C heap (free()); null when no path
// is non-empty.
char* JoinPathList(const CStringArray& paths);

// The item data of a folder tree item; the item owns it.
class CPathObject : public CObject {
 public:
  explicit CPathObject(DWORD dwAttributes = 0) : m_dwAttributes(dwAttributes), m_hItem(nullptr) {}
  ~CPathObject() override {}
  CString GetPath() const { return m_strPath; }
  void SetPath(CString strPath) { m_strPath = strPath; }

  // Adds the missing sub-folder items under the node that holds this object:
  // with depth 0 down to three levels below it; depth 1 two; other values
  // one. The folder that is the skip path is left out; links to folders are
  // never followed. Existing items stay; each filled node's children are
  // sorted by label.
  void FillFolderTree(CString strSkip, CTreeCtrl* pTree, HTREEITEM hNode, int nDepth);
  // The data of the node's child whose path is the given path, or null.
  CPathObject* FindChildItem(CTreeCtrl* pTree, HTREEITEM hNode, CString strPath);

  DWORD m_dwAttributes;
  CString m_strPath;
  HTREEITEM m_hItem;
};
