// Shell file operations with companion text files, path tests and the fill
// of the folder trees.
#include "ShellFileOps.h"

#include <cstdlib>
#include <cstring>
#include <tchar.h>

#include "MainFrameBase.h"
#include "widgets/PathDelim.h"


namespace {

// The comparison ignores case but takes the text as it stands, so "C:\a" and "C:\a\" count as
// different here, whereas PathsDiffer treats them as equal.
bool SamePathText(const CString& a, const CString& b) {
  return _mbsicmp((const unsigned char*)(LPCSTR)a, (const unsigned char*)(LPCSTR)b) == 0;
}

CString WithoutTrailingDelimiter(CString s) {
  path::RemovePathDelimiter(s);
  return s;
}

// Runs one shell operation while the frame's lists stand still.
int RunShellFileOperation(const char* pszSources, const char* pszDest, UINT nOperation, FILEOP_FLAGS flags,
                          HWND hOwner) {
  // The calling thread may have no main frame, so both SetBusy calls are guarded. The catch-all
  // below swallows exceptions so that the closing SetBusy(0) is still reached.
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  if (pFrame) pFrame->SetBusy(1);
  int result = 0;
  try {
    // The destination goes to the shell as a path list of its own.
    std::string dest = pszDest ? pszDest : "";
    // The shell reads pTo as a list of null-terminated strings closed by an empty one, so the end
    // needs explicit nulls beyond what a plain C string gives.
    dest.push_back('\0');
    dest.push_back('\0');
    SHFILEOPSTRUCT op;
    memset(&op, 0, sizeof op);
    if (!hOwner) {
      CWnd* pMain = AfxGetMainWnd();
      hOwner = pMain ? pMain->GetSafeHwnd() : nullptr;
    }
    op.hwnd = hOwner;
    op.wFunc = nOperation;
    op.fFlags = flags;
    op.pFrom = pszSources;
    op.pTo = dest.c_str();
    // The shell reports success as 0; callers here get 1 for success and 0 for failure.
    result = SHFileOperation(&op) == 0 ? 1 : 0;
  } catch (...) {
    result = 0;
  }
  if (pFrame) pFrame->SetBusy(0);
  return result;
}

}  // namespace

// Only the extension is swapped and the disk is not consulted: "C:\a\pic.jpg" gives
// "C:\a\pic.txt". A .txt path gives itself, and pic.jpg and pic.png share one companion.
CString GetCompanionTextPath(CString strPath) {
  if (strPath.IsEmpty()) return CString();
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(strPath, drive, dir, fname, ext);
  CString s;
  s.Format("%s%s%s.txt", drive, dir, fname);
  return s;
}

// Keeps insertion order and the first spelling when two paths differ only in case.
void AddUniquePath(CStringArray& paths, CString strPath) {
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (SamePathText(paths[i], strPath)) return;
  paths.Add(strPath);
}

// Packs the non-empty paths into the shell's list format: "a" and "bc" need 1 + 2 + 3 = 6 bytes,
// a, 0, b, c, 0, 0. Returns null if nothing remains or allocation fails; otherwise the caller must
// release the buffer with free.
char* JoinPathList(const CStringArray& paths) {
  size_t total = 1;
  bool any = false;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i)
    if (!paths[i].IsEmpty()) total += paths[i].GetLength() + 1, any = true;
  if (!any) return nullptr;
  char* buf = static_cast<char*>(malloc(total));
  if (!buf) return nullptr;
  char* p = buf;
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    if (paths[i].IsEmpty()) continue;
    // The extra byte copies each path's own terminator, which separates it from the next one.
    memcpy(p, (LPCSTR)paths[i], paths[i].GetLength() + 1);
    p += paths[i].GetLength() + 1;
  }
  *p = 0;
  return buf;
}

// Selecting both pic.jpg and pic.txt passes pic.txt once, because sources and companions go
// through the same duplicate check. Returns 0 without calling the shell when no usable path is
// left.
int ShellOperateFiles(const CStringArray& sources, CString strDest, UINT nOperation, FILEOP_FLAGS flags, HWND hOwner) {
  CWaitCursor wait;
  CStringArray paths;
  for (INT_PTR i = 0; i < sources.GetSize(); ++i) {
    const CString& source = sources[i];
    if (source.IsEmpty()) continue;
    AddUniquePath(paths, source);
    CString companion = GetCompanionTextPath(source);
    if (!SamePathText(companion, source) && PathExists(companion) == 1) AddUniquePath(paths, companion);
  }
  int result = 0;
  if (char* list = JoinPathList(paths)) {
    result = RunShellFileOperation(list, strDest, nOperation, flags, hOwner);
    free(list);
  }
  return result;
}

// The drop handle is only read, not released, so it stays the caller's to finish.
int ShellOperateDrop(HDROP hDrop, CString strDest, UINT nOperation, FILEOP_FLAGS flags, HWND hOwner) {
  if (!strDest.IsEmpty() && strDest[strDest.GetLength() - 1] == '\\') strDest = strDest.Left(strDest.GetLength() - 1);
  CStringArray paths;
  // Index 0xFFFFFFFF asks for the number of dropped files instead of a name.
  UINT count = hDrop ? DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0) : 0;
  for (UINT i = 0; i < count; ++i) {
    char name[MAX_PATH] = "";
    DragQueryFile(hDrop, i, name, sizeof name);
    if (*name) paths.Add(name);
  }
  if (paths.GetSize() == 0) return 0;
  return ShellOperateFiles(paths, strDest, nOperation, flags, hOwner);
}

int PathExists(CString strPath) {
  if (strPath.IsEmpty()) return 0;
  if (strPath[strPath.GetLength() - 1] == '\\') strPath = strPath.Left(strPath.GetLength() - 1);
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(strPath, drive, dir, fname, ext);
  // "C:\" has lost its backslash by now and is just "C:", so a drive root is reported as present
  // without a disk lookup.
  if (!*dir) return 1;  // a bare drive or a bare name
  WIN32_FIND_DATA data;
  return CFileIO::GetFileInfo(strPath, &data);
}

// Despite the name, this gives an ordering of -1, 0 or 1, where 0 means the same path.
int PathsDiffer(CString a, CString b) {
  a = WithoutTrailingDelimiter(a);
  b = WithoutTrailingDelimiter(b);
  int c = _mbsicmp((const unsigned char*)(LPCSTR)a, (const unsigned char*)(LPCSTR)b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Adds missing folders below hNode and keeps existing nodes. Starting at depth 0 it fills three
// levels, since depths 0 and 1 recurse and depth 2 does not.
void CPathObject::FillFolderTree(CString strSkip, CTreeCtrl* pTree, HTREEITEM hNode, int nDepth) {
  if (!pTree || !hNode) return;
  bool recurse = nDepth == 0 || nDepth == 1;
  CFolderEntryList entries;
  if (CFileIO::MakeFileList(entries, m_strPath, 1) == 0) return;
  int image = 0, selected = 0;
  pTree->GetItemImage(hNode, image, selected);
  for (POSITION pos = entries.GetHeadPosition(); pos;) {
    CFileInfo* e = static_cast<CFileInfo*>(entries.GetNext(pos));
    CString full;
    full.Format("%s\\%s", (LPCSTR)m_strPath, (LPCSTR)e->m_name);
    // Skipping here leaves out the folder and, with it, its whole subtree.
    if (PathsDiffer(strSkip, full) == 0) continue;
    CPathObject* child = FindChildItem(pTree, hNode, full);
    if (!child) {
      child = new CPathObject(e->m_attributes);
      child->SetPath(full);
      HTREEITEM h = pTree->InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, e->m_name, image, selected, 0,
                                      0, (LPARAM)child, hNode, TVI_LAST);
      if (!h) {
        // No tree item holds the pointer yet, so the object would leak if not deleted here.
        delete child;
        continue;
      }
      child->m_hItem = h;
    }
    // Only childless nodes are descended into, so a branch that is already populated is not
    // rescanned.
    if (recurse && child->m_hItem && !pTree->ItemHasChildren(child->m_hItem))
      child->FillFolderTree(strSkip, pTree, child->m_hItem, nDepth + 1);
  }
  pTree->SortChildren(hNode);
  entries.RemoveAll(1);
}

CPathObject* CPathObject::FindChildItem(CTreeCtrl* pTree, HTREEITEM hNode, CString strPath) {
  if (!pTree || !hNode) return nullptr;
  for (HTREEITEM h = pTree->GetChildItem(hNode); h; h = pTree->GetNextSiblingItem(h)) {
    // Item data under this node must be null or a CPathObject pointer, as FillFolderTree stores
    // it; the cast cannot check that.
    auto* data = reinterpret_cast<CPathObject*>(pTree->GetItemData(h));
    if (data && PathsDiffer(data->GetPath(), strPath) == 0) {
      // Repairs a missing handle, which FillFolderTree needs before it can descend into the found
      // node.
      if (!data->m_hItem) data->m_hItem = h;
      return data;
    }
  }
  return nullptr;
}
