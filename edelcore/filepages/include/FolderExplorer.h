// The folder explorer of the file pages: one root folder as a folder tree
// beside a detail list of the selected folder's files, kept in step with the
// disk through change notifications that a 50 ms timer polls, with lazy file
// details, renames, new folders, deletes, copies, pastes and drags through
// the shell operations. The daily management folder page and the forms
// dialog each own one and forward their messages to it.
//
// The host creates the tree and the list (its template's controls), then:
//   m_explorer.Attach(this, &m_tree, &m_list, CFolderExplorer::kPage);
//   m_explorer.Start();                       // timer and drop target (OnCreate)
//   m_explorer.SetRootPath(root);             // root and current folder
//   m_explorer.SetListStyle(); m_explorer.InitListView(); m_explorer.InitTreeImages();
//   m_explorer.InitFolder();
//   m_explorer.ShowFile(nullptr, 1, 1);
// and forwards WM_TIMER (OnTimer), WM_DESTROY (OnDestroy), the tree's and
// the list's notifications (OnNotify) and the shared commands (OnFolderNew,
// OnFileCopy, ...).
#pragma once
#include <afxcmn.h>
#include <afxole.h>
#include <afxwin.h>

#include "ShellFileOps.h"

class CProgressBarDlg;
class CFileListItem;
class CFolderExplorer;

// The element of the sorted row snapshot that a re-listing merges against.
struct CFileList {
  CString text;
  int index;
};

// The drop target registered on the host window.
class CFolderExplorerDropTarget : public COleDropTarget {
 public:
  explicit CFolderExplorerDropTarget(CFolderExplorer* pOwner) : m_pOwner(pOwner) {}
  DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
  BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
  void OnDragLeave(CWnd* pWnd) override;

  HTREEITEM m_hHover = nullptr;
  DWORD m_dwLastScroll = 0;
  DWORD m_dwLastExpand = 0;

 private:
  CFolderExplorer* m_pOwner;
};

class CFolderExplorer {
 public:
  // The two hosts differ in labels, images, message texts and a few steps.
  enum HostKind { kPage, kDialog };
  enum { kTimerId = 0x3624, kTimerMs = 50 };

  CFolderExplorer();
  virtual ~CFolderExplorer();

  void Attach(CWnd* pHost, CTreeCtrl* pTree, CListCtrl* pList, HostKind kind);
  // Starts the timer and registers the drop target (the host's OnCreate, or
  // its initialisation when the window exists already).
  void Start();
  void SetRootPath(CString strRoot);
  // Closes the watches, stops the timer, destroys a remaining progress
  // window (the host's WM_DESTROY).
  void OnDestroy();
  // A notification of the tree or the list; TRUE when it was handled, with
  // the result in *pResult.
  BOOL OnNotify(NMHDR* pNMHDR, LRESULT* pResult);
  // The host's WM_TIMER for kTimerId.
  void OnTimer(UINT_PTR nIDEvent);

  // ---- Tree ----
  void InitTreeImages();
  void InitFolder();
  HTREEITEM SearchTreeItem(CString strPath);
  HTREEITEM SearchTreeItem(HTREEITEM hFirst, CString strPath);
  CPathObject* SearchPathA(CString strPath);
  CPathObject* GetTreeItemPath(HTREEITEM hItem);
  int CheckRootItem(HTREEITEM hItem);
  int IsDeleteFolder();
  void AddFolder(HTREEITEM hItem);
  CString GetNewFolderName(CString strFolder);
  void DeleteFolder(HTREEITEM hItem);
  void DeleteFolderItems(HTREEITEM hItem);
  void DeleteFolderItemsReflex(HTREEITEM hItem);
  void SortTreeItem(HTREEITEM hItem);
  void RenamePathData(HTREEITEM hItem, CString strOld, CString strNew);
  void Redraw(HTREEITEM hItem);
  void SearchTreeFolder(HTREEITEM hItem);
  void StartWatchFolderTree(HTREEITEM hItem = nullptr);
  void EndWatchFolderTree(HTREEITEM hItem = nullptr);

  // ---- List ----
  void SetListStyle();
  void InitListView();
  void ShowFile(CPathObject* pPath, int nRefill, int nSort);
  int ChangeCurrentPath(CString strPath);
  void MakeFileList(CString strFolder);
  void FitNameColumn();
  void ResetCheckFlag(int nFlag);
  CFileList** CreateCopyList(int* pCount);
  int CheckNewFile(CFileList** ppList, CString strName, int nCount);
  void ReleaseCopyList(CFileList** ppList, int nCount);
  int InsertItem(CString strFolder, CString strName);
  void DeleteFileList();
  int DrawFileInfo(int nRow, int nCount);
  void SetFileInfoItem(int nRow, CString strPath, SHFILEINFO* pInfo);
  void UpdateIconImage(int nRow, CString strPath);
  void SortListView();
  static int CALLBACK LvCompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
  void StartWatchFolderList();
  void EndWatchFolderList();
  void SuspendTimer();
  void ResumeTimer();
  CString GetFileName(int nRow);
  CString GetSelectedFileName();
  int MakeSelectFileList(CStringArray& paths);
  void SelectAll(int bSelect);
  int RenameFile(CFileIO& io, int nRow, CString strOld, CString strNew);
  void CopyClipbordToSelectFile(int nMode);
  int GetSelectCount();
  int GetFileCount();
  CListCtrl* GetListCtrl() { return m_pList; }
  CTreeCtrl* GetTreeCtrl() { return m_pTree; }
  CString GetPathName() const { return m_strCurrent; }
  CString GetRootPath() const { return m_strRoot; }
  HTREEITEM GetRootItem() const { return m_hRoot; }

  // ---- Drag and drop ----
  int HitTree();
  int HitList();
  DROPEFFECT CheckDropTarget(CWnd* pWnd, COleDataObject* pData, DWORD dwKeyState, CPoint point);
  int CheckDragDropObject(CPoint point);
  void CancelSelectDropTarget();
  int DragDropRightBtnMenu(int nEffect);
  void OnDropFilesTree(HDROP hDrop);
  void OnDropFilesList(HDROP hDrop);
  void OnDragTree(NMTREEVIEW* pNM, int bRight);
  void OnDragList(int bRight);
  DROPEFFECT DoDragDrop(CStringArray& paths);
  int GetListNumber(CPoint point);
  CString GetInsertFileName(int nRow);
  int GetInsertNumber(CString strName);
  void DragSortThumbnail(int nRow);
  // The drop target's steps, in the host's client coordinates.
  DROPEFFECT DragEnter(COleDataObject* pData, DWORD dwKeyState, CPoint point);
  DROPEFFECT DragOver(COleDataObject* pData, DWORD dwKeyState, CPoint point);
  void DragLeave();
  BOOL Drop(COleDataObject* pData, DROPEFFECT effect, CPoint point);

  // ---- Commands both hosts offer ----
  void OnFolderNew();
  void OnFolderDel();
  void OnFolderRename();
  void OnProperties();
  void OnFileCopy() { CopyClipbordToSelectFile(0); }
  void OnFileDelete() { CopyClipbordToSelectFile(1); }
  void OnFilePaste();
  void OnFileProperties();
  void OnFileSelectAll() { SelectAll(1); }
  void OnFileAdppend();
  void OnFileRename();
  void OnDblclkList();

  // ---- What the host's frame offers; a host may answer differently ----
  virtual void StatusBarMessage(const CString& strText);
  virtual void EraseStatusMessage();
  // Opens the file with its program.
  virtual void RunApli(const CString& strPath);
  // Lets the user choose files to add; FALSE when none were chosen.
  virtual BOOL GetAddPathNameAry(CStringArray& paths, const CString& strCaption);

  // ---- State (shared with the hosts) ----
  HostKind m_kind;
  CWnd* m_pHost;
  CTreeCtrl* m_pTree;
  CListCtrl* m_pList;
  CString m_strRoot;
  CString m_strCurrent;
  HTREEITEM m_hRoot;
  int m_bReady;
  CImageList m_images;
  UINT_PTR m_nTimer;
  HANDLE m_hListWatch;
  HANDLE m_hTreeWatch;
  int m_nSortColumn;
  int m_bSortDescending;
  CProgressBarDlg* m_pProgress;
  int m_bListDrag;
  CString m_strDropFolder;
  DROPEFFECT m_nDropEffect;
  HTREEITEM m_hContextItem;
  int m_bRightDrag;
  UINT m_nPopupResult;
  CFolderExplorerDropTarget m_dropTarget;
  int m_bDropRegistered;

 protected:
  // The text of a message in the host's own katakana width.
  CString Text(const char* pszPage, const char* pszDialog) const { return m_kind == kPage ? pszPage : pszDialog; }
  CFileListItem* RowData(int nRow) const;
  void SetBusy(int nBusy);
  LRESULT OnBeginLabelEditTree(NMTVDISPINFO* pInfo);
  LRESULT OnEndLabelEditTree(NMTVDISPINFO* pInfo);
  LRESULT OnBeginLabelEditList(NMLVDISPINFO* pInfo);
  LRESULT OnEndLabelEditList(NMLVDISPINFO* pInfo);
  void OnSelchangedTree(NMTREEVIEW* pNM);
  void OnColumnClick(NMLISTVIEW* pNM);

  static CFolderExplorer* s_pSorting;  // the explorer whose list is being sorted
};

// The characters a file or folder name cannot hold.
extern const char kInvalidNameChars[];
// "1,024KB": the kilobytes of a size, 1 for anything below 1024 bytes.
CString FormatKiloBytes(ULONGLONG size);
