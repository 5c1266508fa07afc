/*
 * Shows a document's daily folder as a tree and a file list with a splitter between them, and
 * carries out the commands on both. The page owns the layout, menus and message routing, while
 * m_explorer holds the root path, the selection and the folder watches. OnInitDialog sets the root
 * path before it attaches and starts the explorer; later notifications, timer ticks and menu
 * commands pass through the page to it. New files go into the explorer's current folder and may be
 * opened right away. Bulk deletes and template copies suspend watching while they work and resume
 * it afterwards.
 */
#include "FilePage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <edelres/EdelResId.h>
#include <string>
#include <vector>
#include <widgets/ExcuteAndWait.h>
#include <win/codepage.h>
#include <win/pathmap.h>

#include "BaseDoc.h"
#include "DataNewDlg.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "NewFileDataDlg.h"
#include "PathFunc.h"
#include "TokenEx.h"
#include "UtilityView.h"

namespace {

const char kExists[] = "既に『%s』は存在します。名前を変えて作成してください。";

// Gives the child's rectangle in the parent's client coordinates, the form MoveWindow takes.
CRect ChildRect(CWnd* pParent, CWnd* pChild) {
  CRect r;
  pChild->GetWindowRect(&r);
  pParent->ScreenToClient(&r);
  return r;
}

// A folder gives false as well as a missing path, so the callers' "already exists" message is for
// files; a folder in the way makes the later copy or create fail instead.
bool IsFile(const CString& strPath) {
  DWORD dw = GetFileAttributes(strPath);
  return dw != INVALID_FILE_ATTRIBUTES && !(dw & FILE_ATTRIBUTE_DIRECTORY);
}

// The entries of a folder by name ("." and ".." left out), sorted, with
// what each is without following a link.
struct Entry {
  CString name;
  // A symbolic link has both flags false, which keeps it out of folder lists and template copies.
  bool folder, file;
};
// An unreadable or unresolvable folder gives an empty result, which callers cannot tell from a
// folder with nothing in it.
std::vector<Entry> Entries(const CString& strFolder) {
  std::vector<Entry> out;
  std::string dir = win::ToLinuxPath(strFolder);
  DIR* d = dir.empty() ? nullptr : opendir(dir.c_str());
  if (!d) return out;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    // Copied at once, because the next readdir may reuse the record behind d_name.
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  // Sorts by the bytes of the names, so "B" comes before "a". CreateFolderTree takes the first
  // folder in this order as its template.
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) {
    struct stat st;
    // An entry that vanished since the listing is left out.
    if (lstat((dir + "/" + n).c_str(), &st) != 0) continue;
    out.push_back({CString(win::FromUtf8(n.c_str()).c_str()), S_ISDIR(st.st_mode), S_ISREG(st.st_mode)});
  }
  return out;
}

}  // namespace

// Lets the page be created from its runtime class alone, as handed over in the registration below;
// the class must therefore keep a constructor without arguments.
IMPLEMENT_DYNCREATE(CFilePage, CPropertyPage)

// The utility pane of every document frame holds this page.
static const bool g_bFilePageRegistered = (CUtilityView::SetFilePageClass(RUNTIME_CLASS(CFilePage)), true);

// Copy, paste and select all appear twice, under the menu ids and under the accelerator ids, and
// lead to the same handlers.
BEGIN_MESSAGE_MAP(CFilePage, CPropertyPage)
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_COMMAND(ID_EDEL_DAILY_NEW_FROM_FORM, OnDataNewFilePage)
  ON_COMMAND(ID_EDEL_DAILY_FILE_CREATE, OnNewFileDataFilePage)
  ON_COMMAND(ID_EDEL_DAILY_COPY, OnFileCopy)
  ON_COMMAND(ID_EDEL_DAILY_PASTE, OnFilePaste)
  ON_COMMAND(ID_EDEL_DAILY_DELETE, OnFileDelete)
  ON_COMMAND(ID_EDEL_DAILY_RENAME, OnFileRename)
  ON_COMMAND(ID_EDEL_DAILY_FILE_ADD, OnFileAdppend)
  ON_COMMAND(ID_EDEL_DAILY_PROPERTY, OnFileProperties)
  ON_COMMAND(ID_EDEL_DAILY_SELECT_ALL, OnFileSelectAll)
  ON_COMMAND(ID_EDEL_DAILY_REFRESH, OnViewRedraw)
  ON_COMMAND(ID_EDEL_FOLDER_NEW, OnFolderNew)
  ON_COMMAND(ID_EDEL_FOLDER_DELETE, OnFolderDel)
  ON_COMMAND(ID_EDEL_FOLDER_RENAME, OnFolderRename)
  ON_COMMAND(ID_EDEL_FOLDER_PROPERTY, OnProperties)
  ON_COMMAND(ID_EDEL_FOLDER_TREE_CREATE, OnCreateFolder)
  ON_COMMAND(32886, OnFileCopy)
  ON_COMMAND(32887, OnFilePaste)
  ON_COMMAND(32900, OnFileSelectAll)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_COPY, OnUpdateSelected)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_DELETE, OnUpdateSelected)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_PROPERTY, OnUpdateSelected)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_RENAME, OnUpdateOneSelected)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_PASTE, OnUpdatePaste)
  ON_UPDATE_COMMAND_UI(ID_EDEL_DAILY_SELECT_ALL, OnUpdateSelectAll)
  ON_UPDATE_COMMAND_UI(ID_EDEL_FOLDER_DELETE, OnUpdateNotRoot)
  ON_UPDATE_COMMAND_UI(ID_EDEL_FOLDER_RENAME, OnUpdateNotRoot)
  ON_UPDATE_COMMAND_UI(ID_EDEL_FOLDER_PROPERTY, OnUpdateNotRoot)
END_MESSAGE_MAP()

CFilePage::CFilePage() : CPropertyPage(IDD_EDEL_DAILYFOLDER) {}

// CreateFolderTree normally deletes its dialog and clears the pointer, so there is work here when
// the page goes away during a copy.
CFilePage::~CFilePage() {
  if (m_pProgressDlg) {
    if (m_pProgressDlg->GetSafeHwnd()) m_pProgressDlg->DestroyWindow();
    delete m_pProgressDlg;
  }
}

void CFilePage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_DAILY_TREE, m_tree);
  DDX_Control(pDX, IDC_EDEL_DAILY_LIST, m_list);
}

// Without a frame or document the root path stays unset and nothing is created. Number 12 leads to
// the folder "Dlv00012" under documents.
void CFilePage::ChkFolder() {
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
  if (!pDoc) return;
  CString strFolder;
  strFolder.Format("%s\\documents\\Dlv%05d\\日常管理フォルダ", (LPCTSTR)pDoc->GetDataPath(), pDoc->GetConNum());
  m_explorer.SetRootPath(strFolder);
  if (!ExistPath(strFolder, 1)) {
    CreateFolder(strFolder);
    // Remembered for CreateDailyFolder, which acts on a folder that has just been made.
    m_bFolderCreated = 1;
  }
}

void CFilePage::CreateDailyFolder() {
  if (!m_bFolderCreated) return;
  // Cleared before SendMessage, which runs the command before returning: a nested call then finds
  // nothing left to do.
  m_bFolderCreated = 0;
  if (CWnd* pMain = AfxGetMainWnd()) pMain->SendMessage(WM_COMMAND, ID_EDEL_OPTION, 0);
}

BOOL CFilePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  ChkFolder();
  m_explorer.Attach(this, &m_tree, &m_list, CFolderExplorer::kPage);
  m_explorer.Start();
  m_explorer.SetListStyle();
  m_explorer.InitListView();
  m_explorer.InitTreeImages();
  m_explorer.InitFolder();
  m_tree.SelectItem(m_explorer.GetRootItem());
  // The template's placeholder marks where the splitter belongs. It is hidden and gives up its id,
  // so that the id leads to the real splitter, which OnNotify recognizes by it.
  if (CWnd* pHolder = GetDlgItem(IDC_EDEL_DAILY_SPLITTER)) {
    CRect rc = ChildRect(this, pHolder);
    pHolder->ShowWindow(SW_HIDE);
    pHolder->SetDlgCtrlID(0);
    m_splitter.Create(WS_CHILD | WS_VISIBLE, rc, this, IDC_EDEL_DAILY_SPLITTER);
    m_splitter.SetRange(100, 500);
    m_splitter.SetStyle(CSplitterControl::SPS_VERTICAL);
  }
  if (CWinApp* pApp = AfxGetApp()) {
    CRect rTree = ChildRect(this, &m_tree);
    // The width saved by OnDestroy, or the template's own width when none is stored. ReSizeCtrl
    // then builds the rest of the layout around it.
    int w = pApp->GetProfileInt("Size", "FilePageTreeCtrlWidth", rTree.Width());
    m_tree.MoveWindow(rTree.left, rTree.top, w, rTree.Height(), TRUE);
  }
  ReSizeCtrl();
  return TRUE;
}

// The tab highlight follows the active page: set here and taken away in OnKillActive.
BOOL CFilePage::OnSetActive() {
  if (CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent()))
    if (CTabCtrl* pTab = pSheet->GetTabControl()) pTab->HighlightItem(pSheet->GetPageIndex(this), TRUE);
  return CPropertyPage::OnSetActive();
}

BOOL CFilePage::OnKillActive() {
  if (CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent()))
    if (CTabCtrl* pTab = pSheet->GetTabControl()) pTab->HighlightItem(pSheet->GetPageIndex(this), FALSE);
  return CPropertyPage::OnKillActive();
}

// Keeps the tree's present width and gives the rest to the list. Size messages can arrive before
// OnInitDialog has bound the controls, hence the test of the three windows.
void CFilePage::ReSizeCtrl() {
  if (!m_tree.GetSafeHwnd() || !m_list.GetSafeHwnd() || !m_splitter.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  int W = rc.Width(), H = rc.Height();
  int T = ChildRect(this, &m_tree).Width();
  m_tree.MoveWindow(1, 1, T, H - 2, TRUE);
  m_splitter.MoveWindow(T + 1, 1, 5, H - 2, TRUE);
  // With a width of 400 and a tree of 120, the tree starts at 1, the splitter at 121 and the list
  // at 126. The list gets 400 - 120 - 7 = 273 and ends at 399, one pixel short of the edge.
  m_list.MoveWindow(T + 6, 1, W - T - 7, H - 2, TRUE);
  // The names were listed while the page may still have been narrow: with
  // its width the name column can take the longest name now.
  m_explorer.FitNameColumn();
}

// A positive delta widens the tree and narrows the list by the same amount, so their sum stays the
// same. The next ReSizeCtrl takes over the new tree width.
void CFilePage::DoResize(int nDelta) {
  CSplitterControl::ChangeWidth(&m_tree, nDelta, CSplitterControl::SPF_LEFT);
  CSplitterControl::ChangeWidth(&m_list, -nDelta, CSplitterControl::SPF_RIGHT);
  Invalidate();
  m_list.Invalidate();
  m_tree.Invalidate();
  UpdateWindow();
}

void CFilePage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

void CFilePage::OnTimer(UINT nIDEvent) {
  if (nIDEvent == CFolderExplorer::kTimerId)
    m_explorer.OnTimer(nIDEvent);
  else
    CPropertyPage::OnTimer(nIDEvent);
}

void CFilePage::OnDestroy() {
  // The width is read while the child windows still exist; the base class call comes last.
  if (CWinApp* pApp = AfxGetApp())
    if (m_tree.GetSafeHwnd()) pApp->WriteProfileInt("Size", "FilePageTreeCtrlWidth", ChildRect(this, &m_tree).Width());
  m_explorer.OnDestroy();
  CPropertyPage::OnDestroy();
}

// "C:\A\B" is tried as "C:\", "C:\A\" and "C:\A\B\". The tree is searched without the closing
// backslash. A level that is not found does not end the walk, and with none found the selection
// stays as it was.
void CFilePage::SetOpenPath(CString strPath) {
  // Build the path up component by component, opening each folder the
  // tree holds on the way; the deepest one found is selected.
  if (strPath.IsEmpty()) return;
  HTREEITEM hFound = nullptr;
  CString strPrefix;
  int i = 0;
  while (i >= 0) {
    int j = strPath.Find('\\', i);
    strPrefix += (j < 0 ? strPath.Mid(i) : strPath.Mid(i, j - i)) + "\\";
    i = j < 0 ? -1 : j + 1;
    // The folder found last is opened before the next level is looked up in the tree.
    if (hFound) m_tree.Expand(hFound, TVE_EXPAND);
    if (m_explorer.SearchPathA(strPrefix)) {
      CString strFolder = strPrefix.Left(strPrefix.GetLength() - 1);
      if (HTREEITEM h = m_explorer.SearchTreeItem(strFolder)) hFound = h;
    }
  }
  if (hFound) m_tree.SelectItem(hFound);
}

int CFilePage::CanDataNew() {
  CPropertySheet* pSheet = dynamic_cast<CPropertySheet*>(GetParent());
  return pSheet && pSheet->GetActivePage() == this ? 1 : 0;
}

// Deletes those selected files whose paths are in registered and returns how many really went. A
// failed deletion is passed over and shows in the count alone.
int CFilePage::DeleteSelectedItems(const CStringArray& registered) {
  CWaitCursor wait;
  CStringArray paths;
  m_explorer.MakeSelectFileList(paths);
  int nDeleted = 0;
  // Leaves before the tree watch is stopped, so no restart is owed.
  if (paths.GetSize() == 0) return 0;
  m_explorer.EndWatchFolderTree();
  for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
    bool bTaken = false;
    for (INT_PTR k = 0; k < registered.GetSize() && !bTaken; ++k)
      bTaken = PathsDiffer(paths[i], registered[k]) == 0;
    // A file the binder refused, or did not take, stays where it is.
    if (!bTaken) continue;
    // A read-only attribute would make DeleteFile fail.
    SetFileAttributes(paths[i], FILE_ATTRIBUTE_NORMAL);
    if (DeleteFile(paths[i])) ++nDeleted;
  }
  m_explorer.StartWatchFolderTree();
  return nDeleted;
}

// Counterpart of EndAllWatch: both cover the timer, the list and the tree, so a part added to one
// belongs in the other.
void CFilePage::StartAllWatch() {
  m_explorer.ResumeTimer();
  m_explorer.StartWatchFolderList();
  m_explorer.StartWatchFolderTree();
}

void CFilePage::EndAllWatch() {
  m_explorer.SuspendTimer();
  m_explorer.EndWatchFolderList();
  m_explorer.EndWatchFolderTree();
}

// Handles keys before the dialog's own keyboard handling. Label editing comes first, then Enter
// and Del for files, then the accelerators, and the base class gets what is left.
BOOL CFilePage::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    // The edit controls exist just while a label is being renamed, so their handles tell whether
    // the user is typing a name.
    CEdit* pTreeEdit = m_tree.GetSafeHwnd() ? m_tree.GetEditControl() : nullptr;
    CEdit* pListEdit = m_list.GetSafeHwnd() ? m_list.GetEditControl() : nullptr;
    bool bTreeEdit = pTreeEdit && pTreeEdit->GetSafeHwnd();
    bool bListEdit = pListEdit && pListEdit->GetSafeHwnd();
    if ((pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE) && bTreeEdit) {
      // Enter and Esc go straight to the tree's edit box; otherwise the dialog would take them as
      // its OK and Cancel keys.
      pTreeEdit->SendMessage(WM_KEYDOWN, pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
    if (pMsg->wParam == VK_RETURN && !bTreeEdit && !bListEdit) {
      CString strPath = m_explorer.GetSelectedFileName();
      if (!strPath.IsEmpty()) m_explorer.RunApli(strPath);
      // Enter is consumed even when no file is selected, which keeps it from reaching the dialog's
      // default button.
      return TRUE;
    }
    if (pMsg->wParam == VK_DELETE) {
      // During a rename Del has to remove characters and must not touch the selected files.
      if (bTreeEdit || bListEdit) return CPropertyPage::PreTranslateMessage(pMsg);
      m_explorer.CopyClipbordToSelectFile(1);
      return TRUE;
    }
  }
  // The main frame's accelerators (table 25004) with the page as target:
  // Ctrl+C, Ctrl+V and Ctrl+A come here as 32886, 32887 and 32900.
  static HACCEL s_hAccel = nullptr;
  // Loaded at first use and kept in a static for later messages; a failed load is tried again next
  // time.
  if (!s_hAccel) {
    HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(25004), RT_ACCELERATOR);
    s_hAccel = ::LoadAccelerators(hRes, MAKEINTRESOURCE(25004));
  }
  if (s_hAccel && ::TranslateAccelerator(GetSafeHwnd(), s_hAccel, pMsg)) return TRUE;
  return CPropertyPage::PreTranslateMessage(pMsg);
}

BOOL CFilePage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* pNM = reinterpret_cast<NMHDR*>(lParam);
  if (pNM && pNM->idFrom == IDC_EDEL_DAILY_SPLITTER && pNM->code == CSplitterControl::SPN_SIZED) {
    // The splitter's notification is a larger structure that begins with an NMHDR, so the cast is
    // valid once id and code have matched.
    DoResize(reinterpret_cast<SPC_NMHDR*>(pNM)->delta);
    return TRUE;
  }
  // Right clicks are taken before the explorer sees them, because the page shows its own menus;
  // other notifications go to the explorer and then to the base class.
  if (pNM && pNM->code == NM_RCLICK && pNM->hwndFrom == m_list.GetSafeHwnd()) {
    OnRclickList();
    return TRUE;
  }
  if (pNM && pNM->code == NM_RCLICK && pNM->hwndFrom == m_tree.GetSafeHwnd()) {
    OnRclickTree();
    return TRUE;
  }
  if (pNM && m_explorer.OnNotify(pNM, pResult)) return TRUE;
  return CPropertyPage::OnNotify(wParam, lParam, pResult);
}

void CFilePage::EnablePopup(CMenu* pMenu) {
  int nSel = m_explorer.GetSelectCount();
  // The tree item set by the last right click in the tree. The folder commands are grayed when it
  // is the root.
  BOOL bRoot = m_explorer.CheckRootItem(m_explorer.m_hContextItem);
  BOOL bClip = ::IsClipboardFormatAvailable(CF_HDROP) || ::IsClipboardFormatAvailable(CF_BITMAP) ||
               ::IsClipboardFormatAvailable(CF_DIB);
  const struct {
    UINT id;
    BOOL enable;
  } rules[] = {{ID_EDEL_DAILY_COPY, nSel > 0},      {ID_EDEL_DAILY_PASTE, bClip},
               {ID_EDEL_DAILY_DELETE, nSel > 0},    {ID_EDEL_DAILY_RENAME, nSel == 1},
               {ID_EDEL_DAILY_PROPERTY, nSel > 0},  {ID_EDEL_DAILY_SELECT_ALL, m_list.GetItemCount() > 0},
               {ID_EDEL_FOLDER_DELETE, !bRoot},     {ID_EDEL_FOLDER_RENAME, !bRoot},
               {ID_EDEL_FOLDER_PROPERTY, !bRoot}};
  // One table serves both menus: an id that a menu does not contain is passed over by
  // EnableMenuItem.
  for (const auto& r : rules) pMenu->EnableMenuItem(r.id, MF_BYCOMMAND | (r.enable ? MF_ENABLED : MF_GRAYED));
}

void CFilePage::OnRclickList() {
  SetFocus();
  CPoint pt;
  ::GetCursorPos(&pt);
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_DAILYLISTMENU)) return;
  if (CMenu* pPopup = menu.GetSubMenu(0)) {
    EnablePopup(pPopup);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
  }
}

void CFilePage::OnRclickTree() {
  // During a right click the tree marks the item under the mouse as drop target while the
  // selection stays elsewhere. Without such a mark the selected item is used.
  HTREEITEM h = m_tree.GetDropHilightItem();
  m_explorer.m_hContextItem = h ? h : m_tree.GetSelectedItem();
  CStringArray subs;
  GetFolderName(m_explorer.GetRootPath(), subs);
  // The second popup is for the root while it has no subfolders; otherwise the first one is shown.
  bool bEmptyRoot = m_explorer.CheckRootItem(m_explorer.m_hContextItem) && subs.GetSize() == 0;
  CPoint pt;
  ::GetCursorPos(&pt);
  CMenu menu;
  if (!menu.LoadMenu(IDR_EDEL_DAILYTREEMENU)) return;
  if (CMenu* pPopup = menu.GetSubMenu(bEmptyRoot ? 1 : 0)) {
    EnablePopup(pPopup);
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
  }
}

// These conditions repeat the table in EnablePopup; a change to one needs the same change in the
// other.
void CFilePage::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(m_explorer.GetSelectCount() > 0); }
void CFilePage::OnUpdateOneSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(m_explorer.GetSelectCount() == 1); }
void CFilePage::OnUpdatePaste(CCmdUI* pCmdUI) {
  pCmdUI->Enable(::IsClipboardFormatAvailable(CF_HDROP) || ::IsClipboardFormatAvailable(CF_BITMAP) ||
                 ::IsClipboardFormatAvailable(CF_DIB));
}
void CFilePage::OnUpdateSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(m_list.GetItemCount() > 0); }
void CFilePage::OnUpdateNotRoot(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_explorer.CheckRootItem(m_explorer.m_hContextItem)); }

void CFilePage::OnViewRedraw() {
  CWaitCursor wait;
  m_explorer.ShowFile(nullptr, 1, 1);
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  // The busy state brackets the rebuilding of the tree and is taken back right after it.
  if (pFrame) pFrame->SetBusy(1);
  m_explorer.Redraw(m_explorer.GetRootItem());
  if (pFrame) pFrame->SetBusy(0);
}

// Copies a chosen form into the current folder under the typed name. The extension comes from the
// form: "report" with a template ending in ".xls" becomes "report.xls".
void CFilePage::OnDataNewFilePage() {
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  CBaseDoc* pDoc = pFrame ? pFrame->GetDoc() : nullptr;
  if (!pDoc) return;
  CString strForms;
  strForms.Format("%s\\%s", (LPCTSTR)pDoc->GetDataPath(), "doc_templates");
  CDataNewDlg dlg(strForms, this);
  if (dlg.DoModal() != IDOK) return;
  CString strName = dlg.FileName(), strTemplate = dlg.PathName();
  char szExt[_MAX_EXT] = "";
  _splitpath(strTemplate, nullptr, nullptr, nullptr, szExt);
  CString strNew;
  strNew.Format("%s\\%s%s", (LPCTSTR)m_explorer.GetPathName(), (LPCTSTR)strName, szExt);
  if (IsFile(strNew)) {
    CString s;
    s.Format(kExists, (LPCTSTR)strName);
    AfxMessageBox(s, MB_OK);
    return;
  }
  // TRUE refuses an existing target, which also covers a file created since the IsFile test.
  if (!CopyFile(strTemplate, strNew, TRUE)) {
    AfxMessageBox("ﾌｧｲﾙの取り込みに失敗しました。", MB_OK);
    return;
  }
  // CopyFile carries the template's attributes along, so a read-only template would give a
  // read-only document.
  SetFileAttributes(strNew, FILE_ATTRIBUTE_NORMAL);
  CWinApp* pApp = AfxGetApp();
  // The new file is opened unless the setting is stored as 0; a missing setting counts as 1.
  if (!pApp || pApp->GetProfileInt("Setting", "DataNew_RunApli", 1)) m_explorer.RunApli(strNew);
}

// Unlike the form command, the typed name is used as it is, with no extension added. An empty
// template path means that an empty file is made.
void CFilePage::OnNewFileDataFilePage() {
  CNewFileDataDlg dlg(this);
  if (dlg.DoModal() != IDOK) return;
  CString strName = dlg.FileName(), strTemplate = dlg.PathName();
  CString strNew = m_explorer.GetPathName() + "\\" + strName;
  if (IsFile(strNew)) {
    CString s;
    s.Format(kExists, (LPCTSTR)strName);
    AfxMessageBox(s, MB_OK);
    return;
  }
  if (!strTemplate.IsEmpty()) {
    if (!CopyFile(strTemplate, strNew, TRUE)) {
      AfxMessageBox("ﾌｧｲﾙの取り込みに失敗しました。", MB_OK);
      return;
    }
    SetFileAttributes(strNew, FILE_ATTRIBUTE_NORMAL);
  } else {
    std::string path = win::ToLinuxPath(strNew);
    // O_EXCL makes creation fail if the name is already taken, so existing contents are never
    // truncated. An unresolved path takes the same error branch as a failed open.
    int fd = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      AfxMessageBox("ﾌｧｲﾙの作成に失敗しました。", MB_OK);
      return;
    }
    close(fd);
  }
  CWinApp* pApp = AfxGetApp();
  if (!pApp || pApp->GetProfileInt("Setting", "NewFileDataDlg_RunApli", 1)) m_explorer.RunApli(strNew);
}

// The list is cleared first, so an unreadable folder gives no names instead of old ones.
void CFilePage::GetFolderName(const CString& strFolder, CStringArray& names) {
  names.RemoveAll();
  for (const Entry& e : Entries(strFolder))
    if (e.folder) names.Add(e.name);
}

// Copies the contents of the first template folder under DailyFolder into the root of the page.
// Without a template it returns silently; with bAsk set, the user has to agree first.
void CFilePage::CreateFolderTree(int bAsk) {
  CString strHome = GetHomeDir();
  if (!strHome.IsEmpty() && strHome[strHome.GetLength() - 1] == '\\') strHome = strHome.Left(strHome.GetLength() - 1);
  CString strTemplates = strHome + "\\DailyFolder";
  CStringArray subs;
  if (!ExistPath(strTemplates, 1)) return;
  GetFolderName(strTemplates, subs);
  if (subs.GetSize() == 0) return;
  CString strName = subs[0];
  CString strSrc = strTemplates + "\\" + strName;
  CString strRoot = m_explorer.GetRootPath();
  if (bAsk) {
    CString s;
    s.Format("日常管理フォルダに%sのフォルダツリーを作成しますか？\n\nフォルダツリーは\n%s\nに作成されます。", (LPCTSTR)strName,
             (LPCTSTR)strRoot);
    if (MessageBox(s, "日常管理フォルダ", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // Both watches stay off during the copy; the view is rebuilt once at the end by OnViewRedraw.
  m_explorer.EndWatchFolderList();
  m_explorer.EndWatchFolderTree();
  // Kept in a member because ProgressFunc gets the page pointer and reaches the dialog through it.
  // If Create fails, the copy still runs, without a display.
  m_pProgressDlg = new CProgressBarDlg(this);
  CString strTitle;
  strTitle.Format("%sのフォルダツリーを作成しています...", (LPCTSTR)strName);
  if (m_pProgressDlg->Create(CProgressBarDlg::IDD, this)) {
    m_pProgressDlg->ShowWindow(SW_SHOW);
    m_pProgressDlg->Start(strTitle);
  }
  int nCount = 0;
  CopyFolder(strSrc, strRoot, CountFolderFiles(strSrc), nCount, ProgressFunc, reinterpret_cast<long>(this));
  if (m_pProgressDlg->GetSafeHwnd()) m_pProgressDlg->DestroyWindow();
  delete m_pProgressDlg;
  // Cleared after the delete, since ProgressFunc and the destructor both test this pointer.
  m_pProgressDlg = nullptr;
  m_explorer.StartWatchFolderList();
  m_explorer.StartWatchFolderTree();
  OnViewRedraw();
}

// Copies a tree recursively and merges it into folders that already exist. nCount is shared by
// reference across the levels, so the percentage refers to the whole tree and not to one folder.
int CFilePage::CopyFolder(CString strSrc, CString strDest, int nTotal, int& nCount, FILEPROGRESSPROC pProc,
                          long lUser) {
  CreateFolder(strDest);
  for (const Entry& e : Entries(strSrc)) {
    CString strFrom = strSrc + "\\" + e.name, strTo = strDest + "\\" + e.name;
    if (e.folder) {
      if (!CopyFolder(strFrom, strTo, nTotal, nCount, pProc, lUser)) return 0;
    } else if (e.file) {
      // Never over an existing file; a failed copy is passed over. Links
      // in the template tree are not followed.
      CopyFile(strFrom, strTo, TRUE);
      ++nCount;
      // Whole percent, rounded down: file 3 of 8 reports 37. Failed copies are counted too, so the
      // bar moves on, and a total of 0 skips the report, avoiding a division by zero.
      if (pProc && nTotal > 0) pProc(lUser, nCount * 100 / nTotal);
    }
  }
  return 1;
}

// lUser is the page pointer that CreateFolderTree passed along. The window test lets the copy go
// on when the progress dialog could not be created; CopyFolder ignores the return value.
int CFilePage::ProgressFunc(long lUser, int nPercent) {
  auto* pPage = reinterpret_cast<CFilePage*>(lUser);
  if (pPage && pPage->m_pProgressDlg && pPage->m_pProgressDlg->GetSafeHwnd()) pPage->m_pProgressDlg->StepTo(nPercent);
  return -1;
}
