// The folder explorer of the file pages.
#include "FolderExplorer.h"

#include <PathFunc.h>
#include <afxdlgs.h>
#include <shell/shell.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tchar.h>
#include <vector>

#include "DocUtil.h"
#include "DragDropPayload.h"
#include "MainFrameBase.h"
#include "NxSingleDocTemplate.h"
#include "ViewFrameLink.h"
#include "widgets/ExcuteAndWait.h"


// Keeps a folder tree and a file list in step with a directory on disk, hosted by either a page or
// a dialog. The host attaches its controls, sets the root, builds the tree and forwards timer
// ticks and notifications. Selecting a folder makes it m_strCurrent and lists its files by name;
// the timer later fills in size, type, date and icon in slices and polls two change watches. Each
// tree item and list row owns a heap record that OnNotify frees. Drags in either direction end in
// shell file operations, except a list dropped on itself, which reorders rows.
const char kInvalidNameChars[] = "\\/:,;*?\"<>|";

namespace {

const UINT kCmdMove = 32823, kCmdCopy = 32824, kCmdCancel = 32825;
const UINT kDropMenu = 25045;
// The list watch reacts to names, sizes and write times because rows show all three. The tree
// shows folder names only, so its filter leaves out file changes.
const DWORD kListWatchFilter = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
const DWORD kTreeWatchFilter = FILE_NOTIFY_CHANGE_DIR_NAME;

// Ignores case and reads double-byte characters whole, since a trail byte can have the value of an
// ASCII letter. Sorting the snapshot, searching it and ordering the rows all rely on this one
// order; changing it in one place only would break the binary search in CheckNewFile.
int CompareNames(const CString& a, const CString& b) {
  return _mbsicmp((const unsigned char*)(LPCSTR)a, (const unsigned char*)(LPCSTR)b);
}

// The zero-padded local time also serves as a sort key: 5 March 2024, 9:07:02 becomes "2024/03/05
// 09:07:02", so comparing the date column as text gives chronological order.
CString TimeText(const FILETIME& ft) {
  FILETIME local;
  SYSTEMTIME st;
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, &st);
  CString s;
  s.Format("%d/%.2d/%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  return s;
}

// The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 0 give 4294967296 bytes.
ULONGLONG SizeOf(const WIN32_FIND_DATA& fd) { return ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow; }

// Drive letter of a path, upper case; 0 for none.
char DriveOf(const CString& path) {
  return path.GetLength() >= 2 && path[1] == ':' ? (char)toupper((unsigned char)path[0]) : 0;
}

// GetDriveType wants a root with its trailing backslash, so "d:\x" is asked about as "D:\". A path
// without a drive letter, such as a network share, counts as not being a CD.
bool IsCdRom(const CString& path) {
  char d = DriveOf(path);
  if (!d) return false;
  char root[4] = {d, ':', '\\', 0};
  return GetDriveType(root) == DRIVE_CDROM;
}

// The result keeps its trailing backslash: "C:\a\b.txt" gives "C:\a\". OnEndLabelEditTree depends
// on that when it appends the new name directly.
CString FolderPart(const CString& path) {
  char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
  _splitpath(path, drive, dir, fname, ext);
  return CString(drive) + dir;
}

bool StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && CompareNames(text.Left(prefix.GetLength()), prefix) == 0;
}

// The first path of a CF_HDROP block.
CString FirstDropPath(HGLOBAL hDrop) {
  // A null handle or a failed query yields an empty string, for which DriveOf then returns 0.
  char name[MAX_PATH] = "";
  if (hDrop && DragQueryFile((HDROP)hDrop, 0, name, sizeof name) == 0) name[0] = 0;
  return name;
}

// Ends a label edit of the list without applying it.
void CancelListEdit(CListCtrl* pList) {
  // Escape makes the control report the edit as cancelled, with a null text, and
  // OnEndLabelEditList returns at once on that. Without this, an open edit could outlive the row
  // it belongs to when the list is refilled.
  if (CEdit* e = pList->GetEditControl()) e->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
}

}  // namespace

CString FormatKiloBytes(ULONGLONG size) {
  // Anything below 1024 bytes, an empty file included, shows as 1KB. Larger sizes round down, so
  // 2047 bytes also give 1KB and 2048 give 2KB.
  ULONGLONG kb = size < 1024 ? 1 : size / 1024;
  CString s;
  s.Format("%sKB", (LPCSTR)FormatCommaNumber((LONGLONG)kb));
  return s;
}

// Set only while SortListView runs. The static compare callback returns 0 when it is null. It is
// shared by all explorers, as is the text table of the sort, so one sort has to end before another
// starts.
CFolderExplorer* CFolderExplorer::s_pSorting = nullptr;

// ---- Drop target ----

DROPEFFECT CFolderExplorerDropTarget::OnDragEnter(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  return m_pOwner->DragEnter(pData, dwKeyState, point);
}
DROPEFFECT CFolderExplorerDropTarget::OnDragOver(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  return m_pOwner->DragOver(pData, dwKeyState, point);
}
BOOL CFolderExplorerDropTarget::OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT effect, CPoint point) {
  return m_pOwner->Drop(pData, effect, point);
}
void CFolderExplorerDropTarget::OnDragLeave(CWnd* pWnd) {
  m_pOwner->DragLeave();
  COleDropTarget::OnDragLeave(pWnd);
}

// ---- Set-up ----

CFolderExplorer::CFolderExplorer()
    : m_kind(kPage),
      m_pHost(nullptr),
      m_pTree(nullptr),
      m_pList(nullptr),
      m_hRoot(nullptr),
      m_bReady(0),
      m_nTimer(0),
      m_hListWatch(nullptr),
      m_hTreeWatch(nullptr),
      m_nSortColumn(0),
      m_bSortDescending(0),
      m_pProgress(nullptr),
      m_bListDrag(0),
      m_nDropEffect(DROPEFFECT_NONE),
      m_hContextItem(nullptr),
      m_bRightDrag(0),
      m_nPopupResult(kCmdCancel),
      m_dropTarget(this),
      m_bDropRegistered(0) {}

// Closes only the watch handles. The timer, the drop registration and the records in the controls
// need living windows and are released in OnDestroy.
CFolderExplorer::~CFolderExplorer() {
  EndWatchFolderList();
  EndWatchFolderTree();
}

void CFolderExplorer::Attach(CWnd* pHost, CTreeCtrl* pTree, CListCtrl* pList, HostKind kind) {
  m_pHost = pHost;
  m_pTree = pTree;
  m_pList = pList;
  m_kind = kind;
}

// May be called again: a running timer and an existing registration are left alone, while a failed
// registration is tried once more.
void CFolderExplorer::Start() {
  ResumeTimer();
  if (m_pHost && !m_bDropRegistered) {
    m_bDropRegistered = m_dropTarget.Register(m_pHost);
    if (!m_bDropRegistered)
      AfxMessageBox("ﾄﾞﾛｯﾌﾟﾀｰｹﾞｯﾄの登録に失敗しました。", MB_ICONERROR);
  }
}

// Paths are built elsewhere as folder, backslash and name, so the root is stored without a
// trailing delimiter. Call this before InitFolder, which reads both the root and the current
// folder set here.
void CFolderExplorer::SetRootPath(CString strRoot) {
  path::RemovePathDelimiter(strRoot);
  m_strRoot = strRoot;
  m_strCurrent = strRoot;
}

// Must run while the tree and list windows still exist and their notifications still reach
// OnNotify, because emptying them is what frees the records. The watches and the timer stop first,
// so no tick refills a control being emptied.
void CFolderExplorer::OnDestroy() {
  EndWatchFolderList();
  EndWatchFolderTree();
  SuspendTimer();
  if (m_pProgress) {
    if (m_pProgress->GetSafeHwnd()) m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
  }
  if (m_bDropRegistered) {
    m_dropTarget.Revoke();
    m_bDropRegistered = 0;
  }
  // The rows' and items' records go with them, through the deletion
  // notifications.
  if (m_pList && m_pList->GetSafeHwnd()) m_pList->DeleteAllItems();
  if (m_pTree && m_pTree->GetSafeHwnd()) m_pTree->DeleteAllItems();
  m_hRoot = m_hContextItem = nullptr;
}

// The busy state lives in the thread's frame, the same one OnTimer asks; while it is set, the
// timer neither rereads the list nor fills rows.
void CFolderExplorer::SetBusy(int nBusy) {
  if (CMainFrameBase* f = CMainFrameBase::GetThreadMainFrame()) f->SetBusy(nBusy);
}

// The document frame the host belongs to: the one it sits in, else the one
// whose messages the thread serves (a dialog opened from it).
static CMainFrameBase* HostFrame(CWnd* pHost) {
  if (pHost && pHost->GetSafeHwnd())
    if (auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, pHost->GetParentFrame())) return pFrame;
  return CMainFrameBase::GetThreadMainFrame();
}

void CFolderExplorer::StatusBarMessage(const CString& strText) {
  if (CMainFrameBase* pFrame = HostFrame(m_pHost)) {
    pFrame->StatusBarMessage(strText);
    return;
  }
  if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->SetMessageText(strText);
}

// Only the list's own reading message goes: the frame's erase leaves any
// other message (a save's) standing, which the idle timer would otherwise
// wipe at once.
void CFolderExplorer::EraseStatusMessage() {
  if (CMainFrameBase* pFrame = HostFrame(m_pHost)) {
    pFrame->EraseStatusMessage();
    return;
  }
  StatusBarMessage("");
}

// A document frame opens the file in its own way. Without one, the test for files that run as
// programs is made here, before the shell is asked to open the path.
void CFolderExplorer::RunApli(const CString& strPath) {
  if (CMainFrameBase* pFrame = HostFrame(m_pHost)) {
    pFrame->RunApli(strPath);
    return;
  }
  if (strPath.IsEmpty()) return;
  if (edelview::RunsAsProgram(strPath)) {
    CString strMsg;
    strMsg.Format("『%s』はプログラムとして実行されるファイルなので開きません。", static_cast<LPCTSTR>(strPath));
    AfxMessageBox(strMsg, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  shell::Open(m_pHost ? m_pHost->GetSafeHwnd() : nullptr, "open", strPath);
}

// A frame with a document supplies its own selection, starting from the current folder. Otherwise
// a plain multiple-selection dialog is used. The result is TRUE only when at least one path was
// added.
BOOL CFolderExplorer::GetAddPathNameAry(CStringArray& paths, const CString& strCaption) {
  if (CMainFrameBase* pFrame = HostFrame(m_pHost); pFrame && pFrame->GetDoc()) {
    CString strFolder = GetPathName();
    return pFrame->GetAddPathNameAry(strCaption, strFolder, &paths) > 0 && paths.GetSize() > 0;
  }
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST,
                  "すべてのファイル (*.*)|*.*||", m_pHost);
  dlg.m_ofn.lpstrTitle = strCaption;
  if (dlg.DoModal() != IDOK) return FALSE;
  for (POSITION pos = dlg.GetStartPosition(); pos;) paths.Add(dlg.GetNextPathName(pos));
  return paths.GetSize() > 0;
}

// ---- Tree ----

void CFolderExplorer::InitTreeImages() {
  if (!m_pTree) return;
  int size = m_kind == kPage ? 16 : 32;
  UINT bitmap = m_kind == kPage ? 25046 : 25050;
  // The image list is created once and kept as a member, since the tree only refers to it. Image 0
  // is the normal folder and image 1 the selected one, the indices InitFolder passes when it
  // inserts the root. Magenta pixels become transparent.
  if (!m_images.GetSafeHandle()) {
    m_images.Create(size, size, ILC_COLOR24 | ILC_MASK, 2, 0);
    CBitmap bmp;
    HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCE(bitmap), RT_BITMAP);
    if (bmp.Attach(::LoadBitmap(res, MAKEINTRESOURCE(bitmap)))) m_images.Add(&bmp, RGB(255, 0, 255));
  }
  m_pTree->SetImageList(&m_images, TVSIL_NORMAL);
}

// Rebuilds the tree from the root. The old items free their records through TVN_DELETEITEM, which
// also clears m_hRoot, so no handle kept from before this call may be used afterwards.
void CFolderExplorer::InitFolder() {
  if (!m_pTree) return;
  EndWatchFolderTree();
  m_hContextItem = nullptr;
  // While this is 0, OnSelchangedTree ignores selection changes, both those caused by emptying the
  // tree and the dialog's selection of the root below. It is set again only once the root exists
  // and is filled.
  m_bReady = 0;
  m_pTree->DeleteAllItems();
  CString label;
  if (m_kind == kPage) {
    // The page labels the root with the last part of its path, so "C:\data\books" shows as
    // "books". A path without a backslash is shown whole, and an empty one gets a fixed label.
    int slash = m_strRoot.ReverseFind('\\');
    label = slash >= 0 ? m_strRoot.Mid(slash + 1) : m_strRoot;
    if (label.IsEmpty()) label = "登録図書";
  } else {
    label = "帳票様式";
  }
  // Once inserted, the record belongs to the tree item and is deleted on TVN_DELETEITEM. If the
  // insertion fails no such notification will come, so it is deleted here.
  auto* root = new CPathObject;
  root->SetPath(m_strRoot);
  m_hRoot = m_pTree->InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE, label, 0, 1, 0, 0, (LPARAM)root,
                                TVI_ROOT, TVI_FIRST);
  if (!m_hRoot) {
    delete root;
    return;
  }
  root->m_hItem = m_hRoot;
  root->FillFolderTree(m_strCurrent, m_pTree, m_hRoot, 0);
  if (m_kind == kDialog) m_pTree->SelectItem(m_hRoot);
  m_bReady = 1;
  StartWatchFolderList();
  StartWatchFolderTree();
}

HTREEITEM CFolderExplorer::SearchTreeItem(CString strPath) { return m_hRoot ? SearchTreeItem(m_hRoot, strPath) : nullptr; }

// Searches depth first through hFirst, its following siblings and their children. Only folders
// already inserted in the tree can be found; one that exists on disk but has no item yet gives
// null.
HTREEITEM CFolderExplorer::SearchTreeItem(HTREEITEM hFirst, CString strPath) {
  for (HTREEITEM h = hFirst; h; h = m_pTree->GetNextSiblingItem(h)) {
    CPathObject* p = GetTreeItemPath(h);
    if (p && PathsDiffer(p->GetPath(), strPath) == 0) return h;
    if (HTREEITEM child = m_pTree->GetChildItem(h))
      if (HTREEITEM found = SearchTreeItem(child, strPath)) return found;
  }
  return nullptr;
}

CPathObject* CFolderExplorer::SearchPathA(CString strPath) { return GetTreeItemPath(SearchTreeItem(strPath)); }

CPathObject* CFolderExplorer::GetTreeItemPath(HTREEITEM hItem) {
  return hItem && m_pTree ? reinterpret_cast<CPathObject*>(m_pTree->GetItemData(hItem)) : nullptr;
}

// A null item counts as the root too, so callers that refuse to rename or delete the root also
// refuse when there is no item at all.
int CFolderExplorer::CheckRootItem(HTREEITEM hItem) { return !hItem || hItem == m_hRoot ? 1 : 0; }

// The highlighted item takes precedence over the selected one, because the highlight marks the
// item a drag or context action refers to.
int CFolderExplorer::IsDeleteFolder() {
  HTREEITEM h = m_pTree->GetDropHilightItem();
  if (!h) h = m_pTree->GetSelectedItem();
  return CheckRootItem(h) ? 0 : 1;
}

// Takes the lowest free number: with folders 1 and 3 present it returns the name ending in 2. The
// name is only found to be free here; AddFolder creates it and reports a failure.
CString CFolderExplorer::GetNewFolderName(CString strFolder) {
  for (int n = 1;; ++n) {
    CString s;
    s.Format(m_kind == kPage ? "%s\\新規フォルダ%d" : "%s\\新規ﾌｫﾙﾀﾞ%d", (LPCSTR)strFolder, n);
    if (!PathExists(s)) return s;
  }
}

void CFolderExplorer::AddFolder(HTREEITEM hItem) {
  CPathObject* p = GetTreeItemPath(hItem);
  if (!p) return;
  CString strNew = GetNewFolderName(p->GetPath());
  if (strNew.GetLength() > MAX_PATH) {
    AfxMessageBox(Text("フォルダ名が長すぎます。", "ﾌｫﾙﾀﾞ名が長すぎます。"), MB_ICONERROR);
    return;
  }
  // The tree watch is closed so that the folder created here does not set off a Redraw on the next
  // tick, while its label is being edited. It is reopened on success and on failure alike.
  EndWatchFolderTree();
  if (CreateDirectory(strNew, nullptr)) {
    p->FillFolderTree(m_strCurrent, m_pTree, hItem, 0);
    m_pTree->Expand(hItem, TVE_EXPAND);
    if (m_pTree->ItemHasChildren(hItem)) {
      // The new item is looked up by path after the refill and goes straight into label editing.
      // The folder already exists under its provisional name; the typed name is applied later by
      // OnEndLabelEditTree.
      if (HTREEITEM hNew = SearchTreeItem(strNew)) {
        m_pTree->SelectItem(hNew);
        m_pTree->EditLabel(hNew);
      }
    }
  } else {
    AfxMessageBox(Text("フォルダの作成に失敗しました。", "ﾌｫﾙﾀﾞの作成に失敗しました。"), MB_ICONERROR);
  }
  StartWatchFolderTree();
}

void CFolderExplorer::DeleteFolder(HTREEITEM hItem) {
  CPathObject* p = GetTreeItemPath(hItem);
  if (!p || CheckRootItem(hItem)) return;  // the root is never deleted
  EndWatchFolderTree();
  CStringArray sources;
  sources.Add(p->GetPath());
  HWND owner = m_kind == kDialog && m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
  // The shell can report success although the user kept some of the content, so the items go only
  // when the folder is really gone from disk. The path is read from p before DeleteFolderItems
  // frees that record.
  if (ShellOperateFiles(sources, "", FO_DELETE, FOF_ALLOWUNDO, owner) && !PathExists(p->GetPath())) {
    if (m_hContextItem == hItem) m_hContextItem = nullptr;
    DeleteFolderItems(hItem);
  }
  StartWatchFolderTree();
}

// Removes the item with everything below it. For the root only the children go, so m_hRoot remains
// valid.
void CFolderExplorer::DeleteFolderItems(HTREEITEM hItem) {
  if (!hItem) return;
  while (HTREEITEM child = m_pTree->GetChildItem(hItem)) m_pTree->DeleteItem(child);
  if (hItem != m_hRoot) m_pTree->DeleteItem(hItem);
}

void CFolderExplorer::DeleteFolderItemsReflex(HTREEITEM hItem) {
  while (hItem) {
    // The next sibling is fetched first, as the handle is useless once its item has been deleted.
    HTREEITEM next = m_pTree->GetNextSiblingItem(hItem);
    DeleteFolderItems(hItem);
    hItem = next;
  }
}

void CFolderExplorer::SortTreeItem(HTREEITEM hItem) {
  if (!CheckRootItem(hItem)) m_pTree->SortChildren(hItem);
}

// Applies a renamed folder to the records of the item and all its descendants. With "C:\a\b"
// renamed to "C:\a\c", the record "C:\a\b\x" keeps its tail from position 6, "\x", and becomes
// "C:\a\c\x", while "C:\a\bc" stays as it is.
void CFolderExplorer::RenamePathData(HTREEITEM hItem, CString strOld, CString strNew) {
  if (!hItem) return;
  if (CPathObject* p = GetTreeItemPath(hItem)) {
    CString path = p->GetPath();
    if (PathsDiffer(path, strOld) == 0)
      p->SetPath(strNew);
    else if (StartsWithNoCase(path, strOld + "\\"))  // not a sibling that merely begins with the old name
      p->SetPath(strNew + path.Mid(strOld.GetLength()));
  }
  for (HTREEITEM c = m_pTree->GetChildItem(hItem); c; c = m_pTree->GetNextSiblingItem(c)) RenamePathData(c, strOld, strNew);
}

// Called by the timer when the tree watch is signalled. Closing and reopening the watch also gives
// a fresh handle for the next change, as the signalled one is never rearmed.
void CFolderExplorer::Redraw(HTREEITEM hItem) {
  CWaitCursor wait;
  EndWatchFolderTree();
  SearchTreeFolder(hItem);
  m_pTree->UpdateWindow();
  StartWatchFolderTree();
}

// Brings an item, its following siblings and their subtrees in line with the disk: items whose
// folder is gone are removed, the others are refilled after their children were checked. The root
// stays even when its path cannot be found, so the tree keeps its starting point.
void CFolderExplorer::SearchTreeFolder(HTREEITEM hItem) {
  while (hItem) {
    HTREEITEM next = m_pTree->GetNextSiblingItem(hItem);
    CPathObject* p = GetTreeItemPath(hItem);
    bool root = hItem == m_hRoot;
    if (p && (root || PathExists(p->GetPath()))) {
      if (HTREEITEM child = m_pTree->GetChildItem(hItem)) SearchTreeFolder(child);
      p->FillFolderTree(m_strCurrent, m_pTree, hItem, 0);
    } else if (!root) {
      if (m_hContextItem == hItem) m_hContextItem = nullptr;
      DeleteFolderItems(hItem);
    }
    if (root) break;
    hItem = next;
  }
}

// Watches the root with all its subfolders. A failed call is stored as null, not as
// INVALID_HANDLE_VALUE, so that a plain null test is enough in OnTimer and EndWatchFolderTree.
void CFolderExplorer::StartWatchFolderTree(HTREEITEM) {
  EndWatchFolderTree();
  if (m_strRoot.IsEmpty()) return;
  HANDLE h = FindFirstChangeNotification(m_strRoot, TRUE, kTreeWatchFilter);
  m_hTreeWatch = h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void CFolderExplorer::EndWatchFolderTree(HTREEITEM) {
  if (m_hTreeWatch) FindCloseChangeNotification(m_hTreeWatch);
  m_hTreeWatch = nullptr;
}

// The item is filled on selection, so its subfolders are read when it is first needed. Choosing
// another folder also drops the context item and any open file name edit before ShowFile changes
// the list.
void CFolderExplorer::OnSelchangedTree(NMTREEVIEW* pNM) {
  if (!m_bReady) return;
  HTREEITEM h = pNM->itemNew.hItem;
  CPathObject* p = GetTreeItemPath(h);
  if (!p) return;
  p->FillFolderTree(m_strCurrent, m_pTree, h, 0);
  CWaitCursor wait;
  if (PathsDiffer(p->GetPath(), m_strCurrent) != 0) {
    SetBusy(1);
    m_hContextItem = nullptr;
    CancelListEdit(m_pList);
    SetBusy(0);
  }
  ShowFile(p, 1, 0);
}

LRESULT CFolderExplorer::OnBeginLabelEditTree(NMTVDISPINFO* pInfo) {
  // Returning nonzero stops the tree from opening the edit, which is how the root's label is kept
  // from being renamed.
  if (CheckRootItem(pInfo->item.hItem)) return 1;
  if (CEdit* e = m_pTree->GetEditControl()) e->SetLimitText(MAX_PATH);
  return 0;
}

// Returns 0 in every case, so the control never takes over the typed text by itself. The label is
// set only after the rename on disk succeeded, and then with the trimmed text. A null text means
// the edit was cancelled.
LRESULT CFolderExplorer::OnEndLabelEditTree(NMTVDISPINFO* pInfo) {
  if (!pInfo->item.pszText) return 0;
  HTREEITEM h = pInfo->item.hItem;
  CString text = pInfo->item.pszText;
  text.Trim();
  CString message;
  if (text.IsEmpty())
    message = Text("フォルダ名が入力されていません。", "ﾌｫﾙﾀﾞ名が入力されていません。");
  else if (text.FindOneOf(kInvalidNameChars) >= 0 || text == "." || text == "..")
    message = Text("ファイル名には次の文字は使えません。\n\t\\/：，；*?\"<>|", "ﾌｧｲﾙ名には次の文字は使えません。\n\t\\/：，；*?\"<>|");
  if (!message.IsEmpty()) {
    AfxMessageBox(message, MB_OK);
    // After a refused name the edit opens again on the same item, showing its old label.
    m_pTree->EditLabel(h);
    return 0;
  }
  CPathObject* p = GetTreeItemPath(h);
  if (!p || CheckRootItem(h)) return 0;
  EndWatchFolderTree();
  CString strOld = p->GetPath();
  CString strNew = FolderPart(strOld) + text;
  CFileIO io;
  if (io.Rename(m_pHost, strOld, strNew, 1) == 0) {
    m_pTree->SetItemText(h, text);
    // The records below the folder hold full paths, so they are all rewritten before ShowFile
    // reads the new path from p.
    RenamePathData(h, strOld, strNew);
    SortTreeItem(m_pTree->GetParentItem(h));
    m_strCurrent = strOld;  // so that ShowFile takes the renamed folder as new
    ShowFile(p, 1, 0);
    m_strCurrent = strNew;
  }
  StartWatchFolderTree();
  return 0;
}

// ---- List ----

void CFolderExplorer::SetListStyle() {
  m_pList->ModifyStyle(0, LVS_REPORT | LVS_SHOWSELALWAYS);
  m_pList->SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP | 0x200);
}

void CFolderExplorer::InitListView() {
  // The pattern "*.txt" need not exist, because the attributes flag keeps the shell from looking
  // at the disk. The call serves to get the system's small image list; the icon indices set by
  // UpdateIconImage refer to it.
  SHFILEINFO info;
  DWORD_PTR images = SHGetFileInfo("*.txt", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                                   SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (images) m_pList->SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, (LPARAM)images);
  // SetFileInfoItem and LvCompareFunc address the columns by these numbers: 0 name, 1 size, 2
  // type, 3 date. Any change of order has to be made in all three places.
  m_pList->InsertColumn(0, "名前", LVCFMT_LEFT, 160);
  m_pList->InsertColumn(1, "サイズ", LVCFMT_RIGHT, 100);
  m_pList->InsertColumn(2, "ファイルの種類", LVCFMT_LEFT, 100);
  // The date column takes a whole date and time in the list's font (its
  // digits are wider than the ones the design's 120 pixels were made for).
  int nDate = m_pList->GetStringWidth("0000/00/00 00:00:00") + 16;
  m_pList->InsertColumn(3, "更新日付", LVCFMT_LEFT, nDate > 120 ? nDate : 120);
}

CFileListItem* CFolderExplorer::RowData(int nRow) const {
  return nRow >= 0 && nRow < m_pList->GetItemCount() ? reinterpret_cast<CFileListItem*>(m_pList->GetItemData(nRow))
                                                      : nullptr;
}

int CFolderExplorer::ChangeCurrentPath(CString strPath) {
  if (PathsDiffer(strPath, m_strCurrent) == 0) return 0;
  m_strCurrent = strPath;
  return 1;
}

// A null pPath means the current folder, as the timer uses it for a reread. nRefill 1 reads the
// folder again and nSort 1 sorts the rows afterwards.
void CFolderExplorer::ShowFile(CPathObject* pPath, int nRefill, int nSort) {
  CancelListEdit(m_pList);
  // Rows of the previous folder must go before the refill. MakeFileList matches by name alone, so
  // a "readme.txt" present in both folders would otherwise keep its old record and details.
  if (pPath && ChangeCurrentPath(pPath->GetPath())) m_pList->DeleteAllItems();
  if (m_strCurrent.IsEmpty()) return;
  if (nRefill == 1) MakeFileList(m_strCurrent);
  if (nSort == 1) SortListView();
}

// Merges the folder's files into the existing rows instead of rebuilding them, so selection,
// scroll position and row order survive a reread. All rows are marked for deletion, those still on
// disk are unmarked, new files are appended, and what remains marked is deleted.
void CFolderExplorer::MakeFileList(CString strFolder) {
  CWaitCursor wait;
  // The list is read again whenever its folder changes: what the status bar
  // said before (a save's message) comes back afterwards.
  CString strBefore;
  if (m_kind == kPage) {
    CFrameWnd* pFrame = HostFrame(m_pHost);
    if (!pFrame) pFrame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (auto* pBar = dynamic_cast<CStatusBar*>(pFrame ? pFrame->GetDlgItem(AFX_IDW_STATUS_BAR) : nullptr))
      strBefore = pBar->GetPaneText(0);
    StatusBarMessage("ファイル情報を取得中...");
  }
  // Reading starts with the watch closed and ends by opening a new one, which also replaces a
  // handle that has already been signalled.
  EndWatchFolderList();
  CFolderEntryList entries;
  CFileIO::MakeFileList(entries, strFolder, 2);
  if (entries.GetSize() == 0) {
    m_pList->DeleteAllItems();
  } else {
    std::vector<CFileInfo*> sorted;
    for (POSITION pos = entries.GetHeadPosition(); pos;) sorted.push_back(static_cast<CFileInfo*>(entries.GetNext(pos)));
    std::sort(sorted.begin(), sorted.end(), [](CFileInfo* a, CFileInfo* b) { return CompareNames(a->m_name, b->m_name) < 0; });
    ResetCheckFlag(1);
    int count = 0;
    CFileList** snapshot = CreateCopyList(&count);
    for (CFileInfo* e : sorted) {
      int found = CheckNewFile(snapshot, e->m_name, count);
      if (found < 0) {
        // New rows go to the end, so the row numbers noted in the snapshot stay correct during the
        // loop. For the same reason nothing is deleted before the loop is over.
        InsertItem(strFolder, e->m_name);
        continue;
      }
      int row = snapshot[found]->index;
      CFileListItem* item = RowData(row);
      if (!item) continue;
      WIN32_FIND_DATA fd;
      // A file that vanished since the folder was read keeps its mark and is removed with the
      // others below.
      if (!CFileIO::GetFileInfo(strFolder + "\\" + e->m_name, &fd)) continue;
      // Only rows whose details were already filled are refreshed, and only when the write time
      // changed. Rows not filled yet are left to the timer.
      if (item->m_dwState[1] == 1 && CompareFileTime(&fd.ftLastWriteTime, &item->m_data.ftLastWriteTime) != 0) {
        CString path = strFolder + "\\" + e->m_name;
        SetFileInfoItem(row, path, nullptr);
        UpdateIconImage(row, path);
        m_pList->Update(row);
      }
      item->m_dwState[0] = 0;
    }
    ReleaseCopyList(snapshot, count);
    DeleteFileList();
  }
  // The sorted vector only borrows pointers from entries, so the entries may be released only
  // after the loop.
  entries.RemoveAll(1);
  FitNameColumn();
  if (m_kind == kPage) StatusBarMessage(strBefore);
  StartWatchFolderList();
}

// The name column widens to the longest name shown (with its icon), so that
// long names are read whole; it never narrows below its first width and
// never grows beyond two thirds of the list, leaving the other columns seen.
void CFolderExplorer::FitNameColumn() {
  if (!m_pList || !m_pList->GetSafeHwnd()) return;
  int widest = 0;
  for (int i = 0, n = m_pList->GetItemCount(); i < n; ++i)
    widest = std::max(widest, m_pList->GetStringWidth(m_pList->GetItemText(i, 0)));
  CRect rc;
  m_pList->GetClientRect(&rc);
  // The additions leave room for the icon and the margins. In a list 600 wide, a longest name of
  // 300 asks for 332 and gets it, while one of 500 asks for 532 and is held at 400.
  const int want = widest + 16 + 16;
  const int most = std::max(160, rc.Width() * 2 / 3);
  const int now = m_pList->GetColumnWidth(0);
  if (want > now) m_pList->SetColumnWidth(0, std::min(want, most));
}

// m_dwState[0] is the deletion mark used by MakeFileList and DeleteFileList. m_dwState[1] is
// separate and says whether the row's details have been filled in.
void CFolderExplorer::ResetCheckFlag(int nFlag) {
  for (int i = 0, n = m_pList->GetItemCount(); i < n; ++i)
    if (CFileListItem* item = RowData(i)) item->m_dwState[0] = nFlag;
}

// Returns name and row number pairs sorted by name, owned by the caller and given back through
// ReleaseCopyList. An empty list gives null and a count of 0, which both CheckNewFile and
// ReleaseCopyList accept.
CFileList** CFolderExplorer::CreateCopyList(int* pCount) {
  int n = m_pList->GetItemCount();
  *pCount = n;
  if (n == 0) return nullptr;
  auto** list = new CFileList*[n];
  for (int i = 0; i < n; ++i) list[i] = new CFileList{m_pList->GetItemText(i, 0), i};
  std::sort(list, list + n, [](CFileList* a, CFileList* b) { return CompareNames(a->text, b->text) < 0; });
  return list;
}

// Binary search, which requires the snapshot to be sorted by CompareNames. The result is a
// position in the snapshot, not a row; the row is in its index field. With nCount 0 the loop is
// not entered and -1 is returned.
int CFolderExplorer::CheckNewFile(CFileList** ppList, CString strName, int nCount) {
  int lo = 0, hi = nCount - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    int c = CompareNames(strName, ppList[mid]->text);
    if (c == 0) return mid;
    if (c < 0) hi = mid - 1;
    else lo = mid + 1;
  }
  return -1;
}

void CFolderExplorer::ReleaseCopyList(CFileList** ppList, int nCount) {
  if (!ppList) return;
  for (int i = 0; i < nCount; ++i) delete ppList[i];
  delete[] ppList;
}

// Adds the name only; DrawFileInfo supplies the rest later. The row owns the record until
// LVN_DELETEITEM, and a failed insertion deletes it here.
int CFolderExplorer::InsertItem(CString, CString strName) {
  auto* item = new CFileListItem;
  int row = m_pList->InsertItem(LVIF_TEXT | LVIF_PARAM, m_pList->GetItemCount(), strName, 0, 0, 0, (LPARAM)item);
  if (row < 0) delete item;
  return row;
}

void CFolderExplorer::DeleteFileList() {
  // Runs from the bottom up, since deleting a row shifts only those below it.
  for (int i = m_pList->GetItemCount() - 1; i >= 0; --i) {
    CFileListItem* item = RowData(i);
    if (item && item->m_dwState[0]) m_pList->DeleteItem(i);
  }
}

// Returns 1 only when a row was actually filled, so that the timer's passes skip finished rows at
// little cost.
int CFolderExplorer::DrawFileInfo(int nRow, int nCount) {
  CFileListItem* item = RowData(nRow);
  if (!item || item->m_dwState[1] == 1) return 0;
  CString text = m_pList->GetItemText(nRow, 0);
  if (m_kind == kPage) {
    CString status;
    status.Format("読み込み中(%d/%d)... '%s'", nRow + 1, nCount, (LPCSTR)text);
    StatusBarMessage(status);
  }
  CString path = m_strCurrent + "\\" + text;
  SetFileInfoItem(nRow, path, nullptr);
  UpdateIconImage(nRow, path);
  // Set even when the file's data could not be read; otherwise the timer would try the same row on
  // every tick and never come to rest.
  item->m_dwState[1] = 1;
  return 1;
}

// The type name comes from the extension without opening the file, while size and date need the
// file itself. If it cannot be read, those two columns and the stored data stay as they were.
void CFolderExplorer::SetFileInfoItem(int nRow, CString strPath, SHFILEINFO* pInfo) {
  SHFILEINFO info;
  if (!pInfo) {
    memset(&info, 0, sizeof info);
    SHGetFileInfo(strPath, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                  SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_TYPENAME | SHGFI_SMALLICON);
    pInfo = &info;
  }
  m_pList->SetItemText(nRow, 2, pInfo->szTypeName);
  WIN32_FIND_DATA fd;
  if (!CFileIO::GetFileInfo(strPath, &fd)) return;
  m_pList->SetItemText(nRow, 1, FormatKiloBytes(SizeOf(fd)));
  m_pList->SetItemText(nRow, 3, TimeText(fd.ftLastWriteTime));
  if (CFileListItem* item = RowData(nRow)) item->m_data = fd;
}

void CFolderExplorer::UpdateIconImage(int nRow, CString strPath) {
  SHFILEINFO info;
  memset(&info, 0, sizeof info);
  // Both hosts take the type's icon by extension: reading each file's own
  // icon would open every file of the folder.
  if (SHGetFileInfo(strPath, FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                    SHGFI_USEFILEATTRIBUTES | SHGFI_SYSICONINDEX | SHGFI_SMALLICON))
    m_pList->SetItem(nRow, 0, LVIF_IMAGE, nullptr, info.iIcon, 0, 0, 0);
}

// Does the deferred work in small portions. Visible rows are filled first, for about 500 ms at
// most, and rows elsewhere only on a tick that found nothing left to fill on the visible page.
// DragOver calls it directly as well.
void CFolderExplorer::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kTimerId || !m_pList || !m_pList->GetSafeHwnd()) return;
  CMainFrameBase* frame = CMainFrameBase::GetThreadMainFrame();
  if (frame && frame->IsBusy()) {
    if (m_kind == kPage) EraseStatusMessage();
  } else {
    // The handle is polled with a zero timeout, so the tick never waits. The refill closes it and
    // opens a new one.
    if (m_hListWatch && WaitForSingleObject(m_hListWatch, 0) == WAIT_OBJECT_0) ShowFile(nullptr, 1, 0);
    int count = m_pList->GetItemCount();
    DWORD start = GetTickCount();
    int filled = 0;
    int top = m_pList->GetTopIndex();
    int page = std::max(1, m_pList->GetCountPerPage());
    for (int i = top; i < std::min(count, top + page); ++i) {
      if (DrawFileInfo(i, count)) {
        ++filled;
        // The difference of unsigned tick counts stays correct when the counter wraps. The check
        // comes after a row has been filled, so each pass makes progress even when a single row
        // takes longer than the limit.
        if (GetTickCount() - start > 500) break;
      }
    }
    if (!filled) {
      start = GetTickCount();
      for (int i = 0; i < count; ++i) {
        if (DrawFileInfo(i, count)) {
          ++filled;
          if (GetTickCount() - start > 500) break;
        }
      }
      // The reading message is cleared only on a tick that filled nothing, which means that every
      // row is done or the list is empty.
      if (m_kind == kPage && (count == 0 || !filled)) EraseStatusMessage();
    }
  }
  if (m_hTreeWatch && WaitForSingleObject(m_hTreeWatch, 0) == WAIT_OBJECT_0) Redraw(m_hRoot);
}

namespace {
// The rows' texts by their data while a sort runs: the list moves its rows
// around meanwhile, so they are not looked up in it.
std::map<LPARAM, std::vector<CString>> g_sortTexts;
}  // namespace

// Copies the texts of all rows first, keyed by the record pointer that the control hands to the
// callback. The rows must therefore each have their own record, and the table is emptied again
// once the sort is over.
void CFolderExplorer::SortListView() {
  g_sortTexts.clear();
  int columns = m_pList->GetHeaderCtrl() ? m_pList->GetHeaderCtrl()->GetItemCount() : 4;
  for (int i = 0, n = m_pList->GetItemCount(); i < n; ++i) {
    std::vector<CString>& texts = g_sortTexts[(LPARAM)m_pList->GetItemData(i)];
    for (int c = 0; c < std::max(columns, 4); ++c) texts.push_back(m_pList->GetItemText(i, c));
  }
  s_pSorting = this;
  // Column and direction share one parameter: the column in the upper part, the direction in the
  // low 16 bits. Column 3 descending is passed as 0x30001, which LvCompareFunc splits into 3 and
  // 1.
  m_pList->SortItems(&CFolderExplorer::LvCompareFunc, ((LPARAM)m_nSortColumn << 16) | (m_bSortDescending & 0xFFFF));
  s_pSorting = nullptr;
  g_sortTexts.clear();
}

int CALLBACK CFolderExplorer::LvCompareFunc(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
  if (!s_pSorting) return 0;
  int column = (int)(lParamSort >> 16);
  int sign = (lParamSort & 0xFFFF) ? -1 : 1;
  // The size column compares the byte counts, because as text "10KB" would come before "9KB".
  // Equal sizes fall through to the text comparison. A row not filled yet has only what its fresh
  // record holds.
  if (column == 1) {
    auto* a = reinterpret_cast<CFileListItem*>(lParam1);
    auto* b = reinterpret_cast<CFileListItem*>(lParam2);
    ULONGLONG sa = a ? SizeOf(a->m_data) : 0, sb = b ? SizeOf(b->m_data) : 0;
    if (sa != sb) return (sa < sb ? -1 : 1) * sign;
  }
  auto ta = g_sortTexts.find(lParam1), tb = g_sortTexts.find(lParam2);
  if (ta == g_sortTexts.end() || tb == g_sortTexts.end() || column >= (int)ta->second.size()) return 0;
  int c = CompareNames(ta->second[column], tb->second[column]);
  return (c < 0 ? -1 : c > 0 ? 1 : 0) * sign;
}

// A second click on the same column reverses the order; a click on another column keeps the
// current direction.
void CFolderExplorer::OnColumnClick(NMLISTVIEW* pNM) {
  if (pNM->iSubItem == m_nSortColumn)
    m_bSortDescending = !m_bSortDescending;
  else
    m_nSortColumn = pNM->iSubItem;
  SortListView();
}

// Watches m_strCurrent without its subfolders, so it has to be reopened whenever the current
// folder changes. MakeFileList does that at its end.
void CFolderExplorer::StartWatchFolderList() {
  EndWatchFolderList();
  if (m_strCurrent.IsEmpty()) return;
  HANDLE h = FindFirstChangeNotification(m_strCurrent, FALSE, kListWatchFilter);
  m_hListWatch = h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void CFolderExplorer::EndWatchFolderList() {
  if (m_hListWatch) FindCloseChangeNotification(m_hListWatch);
  m_hListWatch = nullptr;
}

// Forgets the timer id even when the host window is gone, so that a later ResumeTimer can set a
// new one.
void CFolderExplorer::SuspendTimer() {
  if (m_nTimer && m_pHost && m_pHost->GetSafeHwnd()) m_pHost->KillTimer(m_nTimer);
  m_nTimer = 0;
}

void CFolderExplorer::ResumeTimer() {
  if (!m_nTimer && m_pHost && m_pHost->GetSafeHwnd()) m_nTimer = m_pHost->SetTimer(kTimerId, kTimerMs, nullptr);
}

CString CFolderExplorer::GetFileName(int nRow) { return m_strCurrent + "\\" + m_pList->GetItemText(nRow, 0); }

CString CFolderExplorer::GetSelectedFileName() {
  POSITION pos = m_pList->GetFirstSelectedItemPosition();
  return pos ? GetFileName(m_pList->GetNextSelectedItem(pos)) : CString();
}

// The result only says whether the list has rows, not whether any is selected. Callers have to
// check the selection or the number of paths themselves.
int CFolderExplorer::MakeSelectFileList(CStringArray& paths) {
  for (POSITION pos = m_pList->GetFirstSelectedItemPosition(); pos;) AddUniquePath(paths, GetFileName(m_pList->GetNextSelectedItem(pos)));
  return m_pList->GetItemCount() > 0 ? 1 : 0;
}

void CFolderExplorer::SelectAll(int bSelect) {
  if (m_pHost) m_pHost->SetFocus();
  for (int i = 0, n = m_pList->GetItemCount(); i < n; ++i) m_pList->SetItemState(i, bSelect == 1 ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

int CFolderExplorer::GetSelectCount() { return (int)m_pList->GetSelectedCount(); }
int CFolderExplorer::GetFileCount() { return m_pList->GetItemCount(); }

LRESULT CFolderExplorer::OnBeginLabelEditList(NMLVDISPINFO* pInfo) {
  if (CEdit* e = m_pList->GetEditControl()) {
    CString name = m_pList->GetItemText(pInfo->item.iItem, 0);
    int dot = name.ReverseFind('.');
    // Only the part before the last dot is offered for editing: "a.tar.gz" shows "a.tar". A name
    // whose only dot comes first, such as ".profile", is shown whole. OnEndLabelEditList puts the
    // extension back.
    e->SetWindowText(dot > 0 ? name.Left(dot) : name);
  }
  return 0;
}

LRESULT CFolderExplorer::OnEndLabelEditList(NMLVDISPINFO* pInfo) {
  if (!pInfo->item.pszText) return 0;
  int row = pInfo->item.iItem;
  CString typed = pInfo->item.pszText;
  CString text = typed;
  text.Trim();
  if (text.IsEmpty()) {
    AfxMessageBox(Text("ファイル名が入力されていません。", "ﾌｧｲﾙ名が入力されていません。"), MB_ICONERROR);
    return 0;
  }
  if (text.FindOneOf(kInvalidNameChars) >= 0 || text == "." || text == "..") {
    AfxMessageBox(Text("ファイル名には次の文字は使えません。\n\t\\/：，；*?\\\"<>|", "ﾌｧｲﾙ名には次の文字は使えません。\n\t\\/：，；*?\\\"<>|"),
                  MB_ICONERROR);
    return 0;
  }
  CString oldName = m_pList->GetItemText(row, 0);
  int dot = oldName.ReverseFind('.');
  // The old extension is kept by the same rule as when the edit began: typing "summary" for
  // "report.txt" produces "summary.txt".
  CString ext = dot > 0 ? oldName.Mid(dot) : CString();
  CString strOld = m_strCurrent + "\\" + oldName;
  CString strNew = m_strCurrent + "\\" + typed + ext;
  // The second, exact comparison lets through a change of case alone, such as "a.txt" to "A.txt".
  if (PathsDiffer(strOld, strNew) != 0 || strOld != strNew) {
    CFileIO io;
    RenameFile(io, row, strOld, strNew);
  }
  return 0;
}

// Both watches are closed during the rename, so that the change made here does not cause a reread;
// the row is updated directly instead. Returns the result of Rename, where 0 means success, and
// leaves the row unchanged otherwise.
int CFolderExplorer::RenameFile(CFileIO& io, int nRow, CString strOld, CString strNew) {
  EndWatchFolderList();
  EndWatchFolderTree();
  int r = io.Rename(m_pHost, strOld, strNew, 1);
  if (r == 0) {
    int slash = strNew.ReverseFind('\\');
    m_pList->SetItemText(nRow, 0, strNew.Mid(slash + 1));
    SetFileInfoItem(nRow, strNew, nullptr);
  }
  StartWatchFolderList();
  StartWatchFolderTree();
  return r;
}

// Mode 1 deletes the selected files with undo allowed; any other mode places them on the clipboard
// as a file drop.
void CFolderExplorer::CopyClipbordToSelectFile(int nMode) {
  CWaitCursor wait;
  if (m_kind == kPage && m_pHost) m_pHost->SetFocus();
  CStringArray paths;
  MakeSelectFileList(paths);
  if (paths.GetSize() == 0) return;
  EndWatchFolderTree();
  HWND owner = m_kind == kDialog && m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
  if (nMode == 1) {
    ShellOperateFiles(paths, "", FO_DELETE, FOF_ALLOWUNDO | FOF_SILENT, owner);
  } else if (m_pHost && m_pHost->OpenClipboard()) {
    EmptyClipboard();
    // A block accepted by SetClipboardData belongs to the system from then on, so it is not freed
    // here.
    if (HGLOBAL block = CreateDropFilesData(paths)) SetClipboardData(CF_HDROP, block);
    CloseClipboard();
  }
  StartWatchFolderTree();
}

void CFolderExplorer::OnFilePaste() {
  if (!m_pHost || !m_pHost->OpenClipboard()) return;
  // The clipboard keeps its block; the operation works on a copy.
  HGLOBAL drop = nullptr;
  if (HANDLE h = GetClipboardData(CF_HDROP)) {
    SIZE_T n = GlobalSize(h);
    drop = n ? GlobalAlloc(GMEM_MOVEABLE, n) : nullptr;
    if (drop) {
      memcpy(GlobalLock(drop), GlobalLock(h), n);
      GlobalUnlock(h);
      GlobalUnlock(drop);
    }
  }
  CloseClipboard();
  if (!drop) return;
  FILEOP_FLAGS flags = FOF_ALLOWUNDO;
  // Files copied from this very folder come back as renamed copies.
  if (PathsDiffer(FolderPart(FirstDropPath(drop)), m_strCurrent) == 0) flags |= FOF_RENAMEONCOLLISION;
  HWND owner = m_kind == kDialog ? m_pHost->GetSafeHwnd() : nullptr;
  // The dialog rereads its list at once, while the page leaves the pasted files to be noticed by
  // the list watch.
  if (ShellOperateDrop((HDROP)drop, m_strCurrent, FO_COPY, flags, owner) && m_kind == kDialog) ShowFile(nullptr, 1, 0);
  GlobalFree(drop);
}

void CFolderExplorer::OnFileAdppend() {
  // The busy state covers the file dialog and the copying, so timer ticks in between leave the
  // list alone. It must be cleared on every way out.
  SetBusy(1);
  CStringArray paths;
  if (GetAddPathNameAry(paths, Text("ファイル追加", "ﾌｧｲﾙ追加")) && paths.GetSize() > 0) {
    HWND owner = m_kind == kDialog && m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
    ShellOperateFiles(paths, m_strCurrent, FO_COPY, FOF_ALLOWUNDO, owner);
    if (CPathObject* p = SearchPathA(m_strCurrent)) {
      p->FillFolderTree(m_strCurrent, m_pTree, p->m_hItem, 0);
      m_pTree->UpdateWindow();
    }
  }
  SetBusy(0);
}

// The folder commands act on m_hContextItem, the item last hit by CheckDragDropObject, not on the
// selection. When it is null they do nothing.
void CFolderExplorer::OnFolderNew() { AddFolder(m_hContextItem); }
void CFolderExplorer::OnFolderDel() { DeleteFolder(m_hContextItem); }
void CFolderExplorer::OnFolderRename() {
  if (m_hContextItem) m_pTree->EditLabel(m_hContextItem);
}
void CFolderExplorer::OnProperties() {
  if (CPathObject* p = GetTreeItemPath(m_hContextItem)) ShowFileProperties(p->GetPath() + "\\", m_pHost);
}
void CFolderExplorer::OnFileProperties() {
  CString path = GetSelectedFileName();
  if (!path.IsEmpty()) ShowFileProperties(path, m_pHost);
}
void CFolderExplorer::OnFileRename() {
  POSITION pos = m_pList->GetFirstSelectedItemPosition();
  if (!pos) return;
  m_pList->SetFocus();
  m_pList->EditLabel(m_pList->GetNextSelectedItem(pos));
}
void CFolderExplorer::OnDblclkList() {
  CString path = GetSelectedFileName();
  if (!path.IsEmpty()) RunApli(path);
}

// ---- Notifications ----

BOOL CFolderExplorer::OnNotify(NMHDR* pNMHDR, LRESULT* pResult) {
  if (!pNMHDR || !m_pTree || !m_pList) return FALSE;
  LRESULT r = 0;
  if (pNMHDR->hwndFrom == m_pTree->GetSafeHwnd()) {
    switch (pNMHDR->code) {
      case TVN_SELCHANGED: OnSelchangedTree(reinterpret_cast<NMTREEVIEW*>(pNMHDR)); break;
      case TVN_BEGINLABELEDIT: r = OnBeginLabelEditTree(reinterpret_cast<NMTVDISPINFO*>(pNMHDR)); break;
      case TVN_ENDLABELEDIT: r = OnEndLabelEditTree(reinterpret_cast<NMTVDISPINFO*>(pNMHDR)); break;
      case TVN_BEGINDRAG: OnDragTree(reinterpret_cast<NMTREEVIEW*>(pNMHDR), 0); break;
      case TVN_BEGINRDRAG: OnDragTree(reinterpret_cast<NMTREEVIEW*>(pNMHDR), 1); break;
      // The one place where a tree item's record is freed, whatever caused the deletion. Handles
      // kept as members are cleared with it, so they cannot point to an item that no longer
      // exists.
      case TVN_DELETEITEM: {
        auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
        delete reinterpret_cast<CPathObject*>(nm->itemOld.lParam);
        if (nm->itemOld.hItem == m_hContextItem) m_hContextItem = nullptr;
        if (nm->itemOld.hItem == m_hRoot) m_hRoot = nullptr;
        break;
      }
      default: return FALSE;
    }
  } else if (pNMHDR->hwndFrom == m_pList->GetSafeHwnd()) {
    switch (pNMHDR->code) {
      case LVN_BEGINLABELEDIT: r = OnBeginLabelEditList(reinterpret_cast<NMLVDISPINFO*>(pNMHDR)); break;
      case LVN_ENDLABELEDIT: r = OnEndLabelEditList(reinterpret_cast<NMLVDISPINFO*>(pNMHDR)); break;
      case LVN_BEGINDRAG: OnDragList(0); break;
      case LVN_BEGINRDRAG: OnDragList(1); break;
      case LVN_COLUMNCLICK: OnColumnClick(reinterpret_cast<NMLISTVIEW*>(pNMHDR)); break;
      case NM_DBLCLK: OnDblclkList(); break;
      case LVN_DELETEITEM:
        delete reinterpret_cast<CFileListItem*>(reinterpret_cast<NMLISTVIEW*>(pNMHDR)->lParam);
        break;
      default: return FALSE;
    }
  } else {
    return FALSE;
  }
  if (pResult) *pResult = r;
  return TRUE;
}

// ---- Drag and drop ----

int CFolderExplorer::HitTree() {
  CPoint pt;
  GetCursorPos(&pt);
  CRect rc;
  m_pTree->GetWindowRect(&rc);
  return rc.PtInRect(pt) ? 1 : 0;
}

int CFolderExplorer::HitList() {
  CPoint pt;
  GetCursorPos(&pt);
  CRect rc;
  m_pList->GetWindowRect(&rc);
  return rc.PtInRect(pt) ? 1 : 0;
}

// Converts the host's client point to the tree, highlights the item there and remembers it as the
// context item. Off any item both are cleared.
int CFolderExplorer::CheckDragDropObject(CPoint point) {
  CPoint pt = point;
  m_pHost->ClientToScreen(&pt);
  m_pTree->ScreenToClient(&pt);
  HTREEITEM h = m_pTree->HitTest(pt);
  m_pTree->SelectDropTarget(h);
  m_hContextItem = h;
  return h ? 1 : 0;
}

void CFolderExplorer::CancelSelectDropTarget() { m_pTree->SelectDropTarget(nullptr); }

// Whether the point of the host's client area lies inside the control.
static bool PointIn(CWnd* pHost, CWnd* pCtrl, CPoint point) {
  CPoint pt = point;
  pHost->ClientToScreen(&pt);
  CRect rc;
  pCtrl->GetWindowRect(&rc);
  return rc.PtInRect(pt) != FALSE;
}

// Decides what a drop at this point would do, and on the way sets the context item to the folder
// under the cursor. Off the tree items the target is the current folder. Only the first dragged
// path is examined; it stands for the rest.
DROPEFFECT CFolderExplorer::CheckDropTarget(CWnd*, COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  DROPEFFECT effect = DROPEFFECT_NONE;
  bool overTree = PointIn(m_pHost, m_pTree, point);
  if (overTree) CheckDragDropObject(point);
  else if (!overTree) m_hContextItem = nullptr;
  if (m_kind == kPage && (pData->IsDataAvailable(cfmtNxDlvHyodaiNode) || pData->IsDataAvailable(cfmtNxDlvOrgFileNode)))
    return DROPEFFECT_COPY;
  if (!pData->IsDataAvailable(CF_HDROP)) return DROPEFFECT_NONE;
  // On one drive a drop moves, or copies with Ctrl. Between drives it copies, or moves with Shift:
  // "C:\a\x.txt" over "D:\b" without keys gives a copy. From a CD a move is turned into a copy, as
  // the source cannot be removed.
  effect = (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
  HGLOBAL drop = pData->GetGlobalData(CF_HDROP);
  CString first = FirstDropPath(drop);
  // GetGlobalData hands over a handle that the caller has to free.
  if (drop) GlobalFree(drop);
  CPathObject* target = GetTreeItemPath(m_hContextItem);
  CString folder = target ? target->GetPath() : m_strCurrent;
  if (DriveOf(first) != DriveOf(folder)) {
    effect = (dwKeyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    if (effect == DROPEFFECT_MOVE && IsCdRom(first)) effect = DROPEFFECT_COPY;
  }
  if (IsCdRom(folder)) return DROPEFFECT_NONE;
  // Outside the root nothing is dropped.
  if (PathsDiffer(folder, m_strRoot) != 0 && !StartsWithNoCase(folder + "\\", m_strRoot + "\\")) return DROPEFFECT_NONE;
  // The list dragged over itself is exempt from the folder test, since Drop treats it as a change
  // of row order and not as a file operation.
  bool ownListOverList = m_bListDrag && !m_hContextItem;
  WIN32_FIND_DATA fd;
  if (!ownListOverList && CFileIO::GetFileInfo(first, &fd)) {
    CString targetText = folder;
    path::RemovePathDelimiter(targetText);
    targetText += "\\";
    CString sourceText = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? first : FolderPart(first);
    path::RemovePathDelimiter(sourceText);
    sourceText += "\\";
    // Files from the list are refused over the folder they already lie in. For other drags a
    // target at or below the source is refused, so the folder "C:\a" cannot be dropped onto
    // "C:\a\b".
    if (m_bListDrag) {
      if (CompareNames(targetText, sourceText) == 0) effect = DROPEFFECT_NONE;
    } else if (StartsWithNoCase(targetText, sourceText)) {
      effect = DROPEFFECT_NONE;
    }
  }
  return effect;
}

DROPEFFECT CFolderExplorer::DragEnter(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  if (PointIn(m_pHost, m_pTree, point)) {
    m_dropTarget.m_hHover = nullptr;
    // Starting both clocks on entry keeps the tree from scrolling or expanding the moment the
    // cursor arrives.
    m_dropTarget.m_dwLastScroll = m_dropTarget.m_dwLastExpand = GetTickCount();
  } else {
    m_hContextItem = nullptr;
  }
  return m_nDropEffect = CheckDropTarget(m_pHost, pData, dwKeyState, point);
}

DROPEFFECT CFolderExplorer::DragOver(COleDataObject* pData, DWORD dwKeyState, CPoint point) {
  DWORD now = GetTickCount();
  if (PointIn(m_pHost, m_pTree, point)) {
    CPoint pt = point;
    m_pHost->ClientToScreen(&pt);
    m_pTree->ScreenToClient(&pt);
    HTREEITEM h = m_pTree->HitTest(pt);
    // Scrolls by at most one line per 250 ms, however often the drag loop calls. It moves up or
    // down when the neighbour of the item under the cursor is partly outside the view.
    if (now - m_dropTarget.m_dwLastScroll > 250) {
      if (h) {
        CRect client, rc;
        m_pTree->GetClientRect(&client);
        HTREEITEM prev = m_pTree->GetPrevVisibleItem(h), next = m_pTree->GetNextVisibleItem(h);
        if (prev && m_pTree->GetItemRect(prev, &rc, FALSE) && rc.top < client.top)
          m_pTree->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        else if (next && m_pTree->GetItemRect(next, &rc, FALSE) && rc.bottom > client.bottom)
          m_pTree->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        // The sideways zones are 32 pixels wide, or half the width in a narrow tree: at a width of
        // 50 each takes 25, so they do not overlap.
        int margin = client.Width() < 64 ? client.Width() / 2 : 32;
        if (pt.x < client.left + margin) m_pTree->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        else if (pt.x > client.right - margin) m_pTree->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
      }
      m_dropTarget.m_dwLastScroll = now;
    }
    // Expanding takes two checks about a second apart: the first notes the item, the second opens
    // it if the cursor is still there. Moving to another item starts the count again at the next
    // check.
    if (now - m_dropTarget.m_dwLastExpand >= 1001) {
      if (h && h == m_dropTarget.m_hHover) {
        if (m_pTree->ItemHasChildren(h) && !(m_pTree->GetItemState(h, TVIS_EXPANDED) & TVIS_EXPANDED)) {
          if (CPathObject* p = GetTreeItemPath(h)) p->FillFolderTree(m_strCurrent, m_pTree, h, 0);
          m_pTree->Expand(h, TVE_EXPAND);
        }
      } else if (h) {
        m_dropTarget.m_hHover = h;
      }
      m_dropTarget.m_dwLastExpand = now;
    }
  } else {
    if (PointIn(m_pHost, m_pList, point) && m_pList->GetItemCount() > 0) {
      CPoint pt = point;
      m_pHost->ClientToScreen(&pt);
      m_pList->ScreenToClient(&pt);
      CRect client, row;
      m_pList->GetClientRect(&client);
      m_pList->GetItemRect(0, &row, LVIR_BOUNDS);
      int h = std::max(1, row.Height());
      if (pt.y < client.top + 2 * h) m_pList->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
      else if (pt.y > client.bottom - h) m_pList->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    }
    // DoDragDrop stops the timer during the explorer's own drags, so the tick's work is done from
    // here to keep the list filling.
    OnTimer(kTimerId);
    if (m_kind == kPage && PointIn(m_pHost, m_pList, point)) CancelSelectDropTarget();
  }
  return m_nDropEffect = CheckDropTarget(m_pHost, pData, dwKeyState, point);
}

void CFolderExplorer::DragLeave() {
  if (m_kind == kPage || HitTree()) CancelSelectDropTarget();
}

// Starts from cancel, so a menu that cannot be loaded or is closed without a choice means no
// operation. The entry matching the proposed effect is shown as the default.
int CFolderExplorer::DragDropRightBtnMenu(int nEffect) {
  CMenu menu;
  m_nPopupResult = kCmdCancel;
  HINSTANCE res = AfxFindResourceHandle(MAKEINTRESOURCE(kDropMenu), RT_MENU);
  if (!menu.Attach(::LoadMenu(res, MAKEINTRESOURCE(kDropMenu)))) return (int)m_nPopupResult;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return (int)m_nPopupResult;
  ::SetMenuDefaultItem(popup->GetSafeHmenu(), nEffect == DROPEFFECT_MOVE ? kCmdMove : kCmdCopy, FALSE);
  CPoint pt;
  GetCursorPos(&pt);
  UINT cmd = popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, m_pHost);
  m_nPopupResult = cmd == kCmdMove || cmd == kCmdCopy ? cmd : kCmdCancel;
  return (int)m_nPopupResult;
}

BOOL CFolderExplorer::Drop(COleDataObject* pData, DROPEFFECT effect, CPoint point) {
  // The effect worked out during the last DragOver takes precedence over the one passed in.
  effect = m_nDropEffect ? m_nDropEffect : effect;
  if (PointIn(m_pHost, m_pTree, point)) {
    if (m_bRightDrag) {
      int cmd = DragDropRightBtnMenu(effect);
      if (cmd == (int)kCmdMove) effect = DROPEFFECT_MOVE;
      else if (cmd == (int)kCmdCopy) effect = DROPEFFECT_COPY;
      else {
        CancelSelectDropTarget();
        return FALSE;
      }
    }
    CancelSelectDropTarget();
    if (!pData->IsDataAvailable(CF_HDROP) || !m_hContextItem || effect == DROPEFFECT_NONE) return FALSE;
    CPathObject* p = GetTreeItemPath(m_hContextItem);
    if (!p) return FALSE;
    // The folder is kept as a string because the operation may refill the tree and free the record
    // p points to. OnDropFilesTree finds the item again by this path.
    m_strDropFolder = p->GetPath();
    m_nDropEffect = effect;
    HGLOBAL drop = pData->GetGlobalData(CF_HDROP);
    if (!drop) return FALSE;
    OnDropFilesTree((HDROP)drop);
    GlobalFree(drop);
  } else {
    // A list dropped on itself only reorders its rows; no file is touched, and a drop below the
    // last row changes nothing.
    if (m_bListDrag) {
      int row = GetListNumber(point);
      if (row >= 0) DragSortThumbnail(row);
      return TRUE;
    }
    if (!pData->IsDataAvailable(CF_HDROP)) return FALSE;
    HGLOBAL drop = pData->GetGlobalData(CF_HDROP);
    if (!drop) return FALSE;
    m_nDropEffect = effect;
    OnDropFilesList((HDROP)drop);
    GlobalFree(drop);
  }
  // The page reports no effect back: the shell operation moved or copied
  // the files already, so the source must not remove anything itself.
  return m_kind == kPage ? FALSE : TRUE;
}

void CFolderExplorer::OnDropFilesTree(HDROP hDrop) {
  CWaitCursor wait;
  EndWatchFolderTree();
  HWND owner = m_kind == kDialog && m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
  bool move = m_nDropEffect != DROPEFFECT_COPY;
  if (ShellOperateDrop(hDrop, m_strDropFolder, move ? FO_MOVE : FO_COPY, FOF_ALLOWUNDO, owner)) {
    if (CPathObject* target = SearchPathA(m_strDropFolder)) {
      if (move) {
        UINT n = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
          char name[MAX_PATH] = "";
          DragQueryFile(hDrop, i, name, sizeof name);
          // The user may have skipped some files in the shell's prompts, so an item is removed
          // only if its path is really gone. Plain files have no tree item and are passed over.
          if (*name && !PathExists(name))
            if (HTREEITEM h = SearchTreeItem(name)) DeleteFolderItems(h);
        }
      }
      target->FillFolderTree(m_strCurrent, m_pTree, target->m_hItem, 0);
    }
  }
  StartWatchFolderTree();
}

void CFolderExplorer::OnDropFilesList(HDROP hDrop) {
  DROPEFFECT effect = m_nDropEffect;
  // The menu for a right-button drag is asked here for the list, whereas Drop asks it for the tree
  // before calling OnDropFilesTree.
  if (m_bRightDrag) {
    int cmd = DragDropRightBtnMenu(effect);
    effect = cmd == (int)kCmdMove ? DROPEFFECT_MOVE : cmd == (int)kCmdCopy ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  if (effect == DROPEFFECT_NONE) return;
  HWND owner = m_kind == kDialog && m_pHost ? m_pHost->GetSafeHwnd() : nullptr;
  if (ShellOperateDrop(hDrop, m_strCurrent, effect == DROPEFFECT_COPY ? FO_COPY : FO_MOVE, FOF_ALLOWUNDO, owner)) {
    if (CPathObject* p = SearchPathA(m_strCurrent)) {
      p->FillFolderTree(m_strCurrent, m_pTree, p->m_hItem, 0);
      m_pTree->Expand(p->m_hItem, TVE_EXPAND);
    }
  }
}

void CFolderExplorer::OnDragTree(NMTREEVIEW* pNM, int bRight) {
  CPathObject* p = GetTreeItemPath(pNM->itemNew.hItem);
  if (!p || PathsDiffer(p->GetPath(), m_strRoot) == 0) return;  // the root is not dragged
  m_bRightDrag = bRight;
  CStringArray paths;
  paths.Add(p->GetPath());
  DoDragDrop(paths);
  m_bRightDrag = 0;
  CPoint pt;
  GetCursorPos(&pt);
  m_pHost->ScreenToClient(&pt);
  // The drag loop takes the button release for itself, so one is posted to the host afterwards, in
  // the host's client coordinates. It matches the button that started the drag.
  m_pHost->PostMessage(bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

void CFolderExplorer::OnDragList(int bRight) {
  CStringArray paths;
  if (GetSelectCount() > 0 && MakeSelectFileList(paths) == 1) {
    // Both flags hold only while DoDragDrop runs. It returns after the drop, so CheckDropTarget
    // and Drop see them set during their calls and they are cleared for drags from elsewhere.
    m_bRightDrag = bRight;
    m_bListDrag = 1;
    DoDragDrop(paths);
    m_bListDrag = 0;
    m_bRightDrag = 0;
  }
  CPoint pt;
  GetCursorPos(&pt);
  m_pHost->ScreenToClient(&pt);
  m_pHost->PostMessage(bRight ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

DROPEFFECT CFolderExplorer::DoDragDrop(CStringArray& paths) {
  // The timer rests during the drag and starts again on the way out, even when no drag took place.
  SuspendTimer();
  DROPEFFECT effect = DROPEFFECT_NONE;
  HGLOBAL files = CreateDropFilesData(paths);
  if (files) {
    COleDataSource source;
    if (m_kind == kPage) {
      CDragDropNoRegFile noreg(64);
      noreg.dwFlags() = 0;
      noreg.SetSender(m_pHost);
      CStringArray leftOut;
      noreg.AddPaths(paths, &leftOut);
      if (void* block = noreg.Detach()) {
        // The data source takes over the blocks given to it. When there is no second block nothing
        // was handed over, so the file block has to be freed here.
        source.CacheGlobalData(CF_HDROP, files);
        source.CacheGlobalData(cfmtNxDlvNoRegistFile, (HGLOBAL)block);
        CNxDlvDropSrc dropSource;
        effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, nullptr, &dropSource);
      } else {
        GlobalFree(files);
      }
    } else {
      source.CacheGlobalData(CF_HDROP, files);
      effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
  }
  ResumeTimer();
  return effect;
}

int CFolderExplorer::GetListNumber(CPoint point) {
  CPoint pt = point;
  m_pHost->ClientToScreen(&pt);
  m_pList->ScreenToClient(&pt);
  return m_pList->HitTest(pt);
}

// Finds the name the dragged rows will be placed before: the first row from nRow on that is not
// the focused one. Empty when there is none, and then nothing is moved.
CString CFolderExplorer::GetInsertFileName(int nRow) {
  int focused = m_pList->GetNextItem(-1, LVNI_FOCUSED);
  for (int i = nRow; i < m_pList->GetItemCount(); ++i)
    if (i != focused) return m_pList->GetItemText(i, 0);
  return CString();
}

int CFolderExplorer::GetInsertNumber(CString strName) {
  for (int i = 0; i < m_pList->GetItemCount(); ++i)
    if (CompareNames(m_pList->GetItemText(i, 0), strName) == 0) return i;
  return 0;
}

// Moves the selected rows before the anchor. With A, B, C, D, where A and B are selected and
// dropped on D, the list shrinks to C, D, the anchor is found at row 1, and the result is C, A, B,
// D. The anchor is held by name because its row number changes as rows are taken out.
void CFolderExplorer::DragSortThumbnail(int nRow) {
  CString anchor = GetInsertFileName(nRow);
  if (anchor.IsEmpty()) return;
  struct Taken {
    CString text;
    CFileListItem* item;
  };
  std::vector<Taken> taken;
  for (int i = m_pList->GetItemCount() - 1; i >= 0; --i) {
    if (!(m_pList->GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    CString text = m_pList->GetItemText(i, 0);
    // The anchor stays in place even if it is selected itself, or the insertion point would be
    // lost.
    if (CompareNames(text, anchor) == 0) continue;
    CFileListItem* old = RowData(i);
    // The record is copied because DeleteItem frees the original through LVN_DELETEITEM. Walking
    // upwards and inserting at the front keeps the taken rows in their former order.
    auto* copy = old ? new CFileListItem(*old) : new CFileListItem;
    taken.insert(taken.begin(), Taken{text, copy});
    m_pList->DeleteItem(i);
  }
  int at = GetInsertNumber(anchor);
  for (Taken& t : taken) {
    t.item->m_dwState[1] = 0;  // the timer fills the details again
    int row = m_pList->InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_STATE, at++, t.text, LVIS_SELECTED, LVIS_SELECTED, 0,
                                  (LPARAM)t.item);
    if (row < 0) delete t.item;
  }
}
