/*
 * Takes an export from the dialog's list of records to a finished folder on disk. OnOK runs the
 * checks in turn on the GUI thread, copies the checked rows as item references and starts
 * RunExport, which has ExportWhole build the data in a sibling folder and swap it in. Progress
 * comes back through ExchangeProgressCallback into m_pFeed; the end comes back as a posted call to
 * OnExportDone, which joins the thread and unlocks the dialog. A non-null m_pWorker means a run is
 * on, and OnOK and OnCancel then do nothing.
 */
#include "DataExportDlg.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <edelres/EdelResId.h>
#include <win/pathmap.h>

#include "BaseDoc.h"
#include "DocUtil.h"
#include "FileDialogs.h"
#include "ExchangeUi.h"
#include "ItemRef.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "DeliveryText.h"
#include "NoInpChk.h"
#include "NodeOb.h"

namespace {

const char kPlacementEntry[] = "DataExportDlg_Placement";
const char kStopped[] = "処理を中断しました。\n";

const exchange::LayoutIds kLayout = {IDC_EDEL_EXPORT_LABEL, IDC_EDEL_EXPORT_FOLDER, IDC_EDEL_EXPORT_BROWSE,
                                     IDC_EDEL_EXPORT_FRAME, IDC_EDEL_EXPORT_TITLE,  IDC_EDEL_EXPORT_LIST,
                                     IDC_EDEL_EXPORT_MESSAGE, IDC_EDEL_EXPORT_PROGRESS, 40, 60};

// A data name becomes one folder below the destination: it must be one
// plain name (no separator, drive, "." or "..").
bool IsPlainFolderName(const CString& strName) {
  if (strName.IsEmpty() || strName == "." || strName == "..") return false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<LPCTSTR>(strName));
  for (; *p; ++p) {
    // In a double-byte code page the second byte of a character can equal a backslash (0x5C), so
    // both bytes are skipped together. The p[1] test keeps a lone lead byte at the end from
    // carrying the scan past the terminator.
    if (_ismbblead(*p) && p[1]) {
      ++p;
      continue;
    }
    if (*p == '\\' || *p == '/' || *p == ':' || *p < 0x20) return false;
  }
  return true;
}

// Link means a link that leads to a directory; a dangling link or one to a file is Other. None
// also stands for a path that lstat cannot read.
enum class Entry { None, Folder, Link, Other };
// What the path is, without following a link at its end.
Entry EntryKind(const CString& strPath) {
  std::string path = win::ToLinuxPath(strPath);
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) != 0) return Entry::None;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    return stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? Entry::Link : Entry::Other;
  }
  return S_ISDIR(st.st_mode) ? Entry::Folder : Entry::Other;
}

CString Upper(CString s) {
  s.MakeUpper();
  return s;
}

// A null node or a missing attribute gives an empty string, so CheckFileNames passes when nothing
// is selected.
CString AttOf(CNodeOb* p, const char* pszName) {
  CString s;
  if (p) p->GetAttValue(CString(pszName), &s);
  return s;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDataExportDlg, edelcore::CSizingDlg)
  ON_BN_CLICKED(IDC_EDEL_EXPORT_BROWSE, OnBrowse)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_MESSAGE(exchange::WM_EXCHANGE_UI, OnPostedUi)
END_MESSAGE_MAP()

CDataExportDlg::CDataExportDlg(CLeftViewBase* pView, CWnd* pParent)
    : CSizingDlg(IDD_EDEL_DATAEXPORT, pParent),
      m_strDataName(pView ? pView->GetSelectedItemDataName() : CString()),
      m_strEleName(pView && pView->GetSelectedItemData() ? pView->GetSelectedItemData()->GetEleName(0) : CString()),
      m_pView(pView),
      m_pSelNode(pView ? pView->GetSelectedItemData() : nullptr),
      m_pDoc(exchange::CurrentDoc()),
      m_pFrame(exchange::CurrentFrame()),
      m_pFeed(new exchange::LogFeed(*this, m_editMessage, m_ctrlProgress)) {}

CDataExportDlg::~CDataExportDlg() {
  // The thread works on this object's members, so it has to end before they are destroyed. The
  // thread object is deleted here because OnOK turned its auto-delete off.
  if (m_pWorker) {
    m_pWorker->WaitForExit();
    delete m_pWorker;
  }
  if (m_fontTitle.GetSafeHandle()) m_fontTitle.DeleteObject();
}

void CDataExportDlg::DoDataExchange(CDataExchange* pDX) {
  CSizingDlg::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EDEL_EXPORT_FOLDER, m_editFolder);
  DDX_Control(pDX, IDC_EDEL_EXPORT_MESSAGE, m_editMessage);
  DDX_Control(pDX, IDC_EDEL_EXPORT_PROGRESS, m_ctrlProgress);
  DDX_Control(pDX, IDC_EDEL_EXPORT_LIST, m_ctrlList);
  DDX_Control(pDX, IDC_EDEL_EXPORT_TITLE, m_staticTitle);
}

BOOL CDataExportDlg::OnInitDialog() {
  CSizingDlg::OnInitDialog();
  HINSTANCE hRes = AfxFindResourceHandle(MAKEINTRESOURCE(IDI_EDEL_ICON_25128), RT_GROUP_ICON);
  m_header.SetHeaderData(::LoadIcon(hRes, MAKEINTRESOURCE(IDI_EDEL_ICON_25128)), "データの出力",
                         "出力したいデータにチェックを入れ、出力ボタンをクリックしてください。");
  m_header.Init(this);
  m_header.SetHeaderHeight(60);
  m_header.MoveHeader(this);

  CWinApp* pApp = AfxGetApp();
  m_editFolder.SetWindowText(pApp ? pApp->GetProfileString("Setting", "ExportPath", "") : CString());

  exchange::MakeTitleFont(m_fontTitle);
  m_staticTitle.SetFont(&m_fontTitle, TRUE);

  m_ctrlList.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  m_ctrlList.SetExtendedStyle(m_ctrlList.GetExtendedStyle() | 0x235);
  // The title below reads m_strTitleDetail, which is handed over here, so the columns are set up
  // before the title is formatted.
  exchange::SetupColumns(m_ctrlList, m_pDoc, m_strDataName, m_strTitleDetail);
  exchange::FillRows(m_ctrlList, m_pSelNode, TRUE);

  CString strTitle;
  strTitle.Format("%s ( %s ) の出力", (LPCTSTR)m_strEleName, (LPCTSTR)m_strTitleDetail);
  m_staticTitle.SetWindowText(strTitle);

  exchange::ApplyPlacement(this, kPlacementEntry);
  Layout();
  return TRUE;
}

void CDataExportDlg::Layout() {
  // WM_SIZE can arrive before OnInitDialog has created the header, hence the handle test.
  if (m_header.GetSafeHwnd()) m_header.MoveHeader(this);
  exchange::LayoutControls(this, kLayout);
}

void CDataExportDlg::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  Layout();
}

void CDataExportDlg::OnSizing(UINT nSide, LPRECT pRect) {
  CSizingDlg::OnSizing(nSide, pRect);
  exchange::KeepMinimumSize(nSide, pRect, 500, 370);
}

void CDataExportDlg::OnDestroy() {
  // The feed is stopped first, while the controls it writes to still exist. The folder text is
  // likewise read before the base class handles the destruction, and it is stored however the
  // dialog was closed.
  m_pFeed->Stop();
  if (CWinApp* pApp = AfxGetApp()) {
    CString strFolder;
    if (m_editFolder.GetSafeHwnd()) m_editFolder.GetWindowText(strFolder);
    pApp->WriteProfileString("Setting", "ExportPath", strFolder);
  }
  exchange::SavePlacement(this, kPlacementEntry);
  CSizingDlg::OnDestroy();
}

void CDataExportDlg::OnBrowse() {
  CString strStart;
  m_editFolder.GetWindowText(strStart);
  CFolderDialog dlg("データの出力先を選択してください。", strStart, nullptr, 0x41);
  if (dlg.DoModal() == IDOK) m_editFolder.SetWindowText(dlg.GetFolderPath());
}

void CDataExportDlg::OnCancel() {
  // 終了 is off while a run is on; Esc and the close box wait as well.
  if (m_pWorker) return;
  CSizingDlg::OnCancel();
}

void CDataExportDlg::EnableRunControls(BOOL bEnable) {
  for (UINT id : {static_cast<UINT>(IDC_EDEL_EXPORT_BROWSE), static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL),
                  static_cast<UINT>(IDC_EDEL_EXPORT_LIST)})
    if (CWnd* p = GetDlgItem(id)) p->EnableWindow(bEnable);
}

void CDataExportDlg::AppendLog(LPCTSTR lpszFormat, ...) {
  CString s;
  va_list args;
  va_start(args, lpszFormat);
  s.FormatV(lpszFormat, args);
  va_end(args);
  // After every line the worker has reported.
  m_pFeed->Flush();
  exchange::AppendLog(m_editMessage, s);
}

void CDataExportDlg::StepProgressTo(int n) { exchange::StepProgressTo(m_ctrlProgress, n); }

void CDataExportDlg::CheckedItems(CDWordArray& items) {
  // Each row's item data is its CNodeOb pointer, turned here into an item reference. Clearing
  // first lets m_runItems be reused from run to run.
  items.RemoveAll();
  for (int i = 0; i < m_ctrlList.GetItemCount(); ++i)
    if (m_ctrlList.GetCheck(i))
      items.Add(NodeToItemRef(reinterpret_cast<CNodeOb*>(m_ctrlList.GetItemData(i))));
}

void CDataExportDlg::OnOK() {
  if (m_pWorker) return;
  EnableRunControls(FALSE);
  m_editMessage.SetWindowText("");
  m_ctrlProgress.SetRange(0, 100);
  m_ctrlProgress.SetPos(0);
  m_ctrlProgress.SetStep(1);

  bool bChecked = false;
  for (int i = 0; i < m_ctrlList.GetItemCount() && !bChecked; ++i) bChecked = m_ctrlList.GetCheck(i) != 0;
  if (!bChecked) {
    AfxMessageBox("出力するデータがありません。データ出力ダイアログを閉じます。", MB_OK);
    // With no row checked the dialog closes at once with IDOK, so IDOK does not tell the caller
    // that an export ran.
    EndDialog(IDOK);
    return;
  }
  // A text the delivery cannot hold stops the run before the output
  // folder is emptied or made: nothing is written.
  bool bPass = CheckTexts() && CheckOutputFolder();
  // The && chain stops at the first check that fails, and the later ones neither run nor ask
  // anything. The bar stands at 10, 30 and 50 after the passed stages; a failed file name check
  // takes it from 10 straight to 100.
  if (bPass) StepProgressTo(10);
  bPass = bPass && CheckFileNames();
  if (bPass) StepProgressTo(30);
  bPass = bPass && CheckInput();
  if (bPass) StepProgressTo(50);
  if (!bPass) {
    AppendLog(kStopped);
    StepProgressTo(100);
    EnableRunControls(TRUE);
    return;
  }
  // The document's tree is read by the worker: the frame's timers, lists
  // and input pages keep off it until the run has ended.
  if (m_pFrame) m_pFrame->SetBusy(1);
  // Taken after the checks, because CheckFileNames may have deleted rows. The worker reads this
  // copy and so never touches the list control.
  CheckedItems(m_runItems);
  // Started suspended so that m_bAutoDelete is cleared before the thread can run to its end;
  // otherwise it could delete its own object while m_pWorker still points to it.
  m_pWorker = AfxBeginThread(RunExport, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  if (!m_pWorker) {
    if (m_pFrame) m_pFrame->SetBusy(0);
    AppendLog(kStopped);
    EnableRunControls(TRUE);
    return;
  }
  // Kept until joined: the finishing step waits for the thread's end.
  m_pWorker->m_bAutoDelete = FALSE;
  m_pWorker->ResumeThread();
}

BOOL CDataExportDlg::CheckTexts() {
  AppendLog("出力する文字の確認...\n");
  CDWordArray items;
  CheckedItems(items);
  CNoInpList results;
  // With no document the results stay empty and the check passes; ExportWhole later returns 0 for
  // a null document.
  if (m_pDoc) m_pDoc->DeliveryTextChk(m_strDataName, items, &results);
  if (results.GetSize() == 0) return TRUE;
  CStringArray lines;
  for (int i = 0; i < results.GetSize(); ++i) {
    const NOINPCHK_DATA* p = results.GetObjectA(i);
    // The record as the list shows it: the first column of its row.
    const CNodeOb* pRecord = nullptr;
    // The last non-null entry of pNode is taken as the record. If no row carries that node, the
    // log line names the finding by its data name instead.
    for (const CNodeOb* n : p->pNode)
      if (n) pRecord = n;
    CString strRecord = p->szDataName;
    for (int r = 0; r < m_ctrlList.GetItemCount(); ++r)
      if (reinterpret_cast<const CNodeOb*>(m_ctrlList.GetItemData(r)) == pRecord) {
        strRecord = m_ctrlList.GetItemText(r, 0);
        break;
      }
    lines.Add("「" + strRecord + "」 " + p->szMessage);
    // Each finding adds exactly one line, so index i fits both lists. Only this copy gets its
    // percent signs doubled: "50%" becomes "50%%" and is logged as "50%", while the message box
    // gets the text unchanged.
    CString line = lines[i];
    line.Replace("%", "%%");  // the log takes a format
    AppendLog(line + "\n");
  }
  AfxMessageBox(DeliveryFindingsMessage(lines), MB_OK | MB_ICONSTOP);
  return FALSE;
}

BOOL CDataExportDlg::CheckOutputFolder() {
  AppendLog("出力先フォルダの確認...\n");
  CString strDest;
  m_editFolder.GetWindowText(strDest);
  if (strDest.IsEmpty()) {
    AfxMessageBox("出力先が設定されていません。", MB_OK);
    return FALSE;
  }
  if (strDest.GetLength() > 1 && strDest[strDest.GetLength() - 1] == '\\') strDest = strDest.Left(strDest.GetLength() - 1);
  // The data name comes from the data tree: only one plain name makes a
  // folder below the destination.
  if (!IsPlainFolderName(m_strDataName)) {
    AppendLog("フォルダの作成に失敗しました...\n");
    return FALSE;
  }
  // For example, destination "D:\out" and data name "drawings" give "D:\out\DRAWINGS".
  m_strExportPath.Format("%s\\%s", (LPCTSTR)strDest, (LPCTSTR)Upper(m_strDataName));
  Entry kind = EntryKind(m_strExportPath);
  if (kind == Entry::Folder || kind == Entry::Link) {
    if (AfxMessageBox("指定した出力先にはデータがあります。削除してもいいですか？\n「キャンセル」で処理を中断します。",
                      MB_OKCANCEL) != IDOK)
      return FALSE;
    // The earlier export stays until the new one takes its place whole.
    if (kind == Entry::Folder) return TRUE;
    // A link in the folder's place is removed as a link; what it points to
    // is left alone. The current directory is not changed.
    BOOL bDeleted = kind == Entry::Link ? unlink(win::ToLinuxPath(m_strExportPath).c_str()) == 0
                                        : DeleteFolder(m_strExportPath);
    if (!bDeleted) {
      AppendLog("フォルダの削除に失敗しました...\n");
      return FALSE;
    }
  }
  if (!CreateFolder(m_strExportPath)) {
    AppendLog("フォルダの作成に失敗しました...\n");
    return FALSE;
  }
  return TRUE;
}

BOOL CDataExportDlg::CheckFileNames() {
  AppendLog("出力ファイル名の確認...\n");
  CString strKind = AttOf(m_pSelNode, "data_name");
  if (strKind != "drawings" && strKind != "drawingf" && strKind != "d_drawf") return TRUE;
  if (!m_pDoc) return TRUE;
  CDWordArray items, missing;
  CheckedItems(items);
  // Runs on the GUI thread, so the callback takes its message-pumping branch. On a FALSE result,
  // missing holds the references of the items without a drawing file name.
  if (m_pDoc->ChkExportFileName(m_strDataName, items, missing, ExchangeProgressCallback,
                                reinterpret_cast<long>(this)))
    return TRUE;
  CString strAsk;
  strAsk.Format(
      "図面ファイル名が設定されていないデータが %d 個ありました。\n処理を中断するには「キャンセル」をクリックしてください。\n"
      "図面ファイル名が設定されているデータのみを出力するには「OK」をクリックしてください。",
      static_cast<int>(missing.GetSize()));
  if (AfxMessageBox(strAsk, MB_OKCANCEL) != IDOK) return FALSE;
  AppendLog("リストから図面ファイル名が設定されていないデータを削除します...\n");
  // Goes from the last row up, since a deletion shifts only the rows after it: removing row 3 of 0
  // to 4 moves row 4 to 3, which has been visited already. Deleted rows drop out of the later
  // CheckedItems calls, so they are neither checked nor exported.
  for (int i = m_ctrlList.GetItemCount() - 1; i >= 0; --i) {
    DWORD dwRef = NodeToItemRef(reinterpret_cast<CNodeOb*>(m_ctrlList.GetItemData(i)));
    for (INT_PTR k = 0; k < missing.GetSize(); ++k)
      if (missing[k] == dwRef) {
        m_ctrlList.DeleteItem(i);
        break;
      }
  }
  return m_ctrlList.GetItemCount() > 0;
}

BOOL CDataExportDlg::CheckInput() {
  AppendLog("出力するデータの入力チェックを行います...\n");
  CDWordArray items;
  CheckedItems(items);
  CNoInpList results;
  if (m_pDoc) m_pDoc->NoInpChk(m_strDataName, items, &results);
  int n = results.GetSize();
  AppendLog("エラー個数... %d 個\n", n);
  // The count is taken before the list is emptied, as the question below still needs it. Unlike
  // the findings of CheckTexts, these do not stop the run by themselves; the user may go on.
  results.RemoveAll(1);
  if (n > 0) {
    CString strAsk;
    strAsk.Format("エラーが %d 個ありました。このまま出力しますか？\n[キャンセル]で処理を中断します。", n);
    if (AfxMessageBox(strAsk, MB_OKCANCEL) != IDOK) return FALSE;
  }
  return TRUE;
}

namespace {

// ".~nx-<tag>-<pid>" beside the folder: whose and which.
std::string Beside(const std::string& folder, const char* tag, long pid) {
  // Folder "/data/DRAWINGS", tag "new" and pid 4711 give "/data/DRAWINGS.~nx-new-4711". As a
  // sibling it shares the parent directory, so the result can be moved into place by renaming
  // instead of copying.
  return folder + ".~nx-" + tag + "-" + std::to_string(pid);
}

// Removes what runs that are gone left beside the folder.
void ClearBeside(const std::string& folder) {
  std::error_code ec;
  const std::filesystem::path p(folder);
  const std::string prefix = p.filename().string() + ".~nx-";
  for (auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
    const std::string name = e.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The pid follows the last dash: "DRAWINGS.~nx-old-4711" yields 4711. A name without a number
    // there yields 0 and is removed.
    const size_t dash = name.rfind('-');
    const long pid = atol(name.c_str() + dash + 1);
    // Signal 0 only probes whether the process exists; EPERM means it does but belongs to another
    // user. Folders of other live processes are kept, while this process's own leftovers go.
    if (pid > 0 && pid != getpid() && (kill((pid_t)pid, 0) == 0 || errno == EPERM)) continue;
    std::filesystem::remove_all(e.path(), ec);
  }
}

}  // namespace

int CDataExportDlg::ExportWhole(CBaseDoc* pDoc, const CString& strDataName, const CString& strFolder,
                                CDWordArray& items, int (*pProc)(long, CString, CString, int, int, int), long lUser) {
  if (!pDoc) return 0;
  // Trailing slashes are cut so that the suffix extends the folder's name; with "/data/DRAWINGS/"
  // the build folder would land inside the folder to be replaced.
  std::string folder = win::ToLinuxPath(strFolder);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty()) return 0;
  ClearBeside(folder);
  const std::string built = Beside(folder, "new", (long)getpid());
  std::error_code ec;
  // create_directories returns false for a directory that already exists, so a leftover of the
  // same name must be gone first.
  std::filesystem::remove_all(built, ec);
  if (!std::filesystem::create_directories(built, ec)) return 0;
  int nResult = pDoc->DataExport(strDataName, win::ToWindowsPath(built).c_str(), items, pProc, lUser);
  // One step puts the new export where the earlier one was (an exchange of
  // the two names); the earlier one then goes.
  if (renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) == 0) {
    // After the exchange the name in built refers to the earlier export, so this removes the old
    // data and not the new.
    std::filesystem::remove_all(built, ec);
    return nResult;
  }
  // ENOENT from the exchange means there is no folder to swap with, and a plain rename is enough.
  if (errno == ENOENT && rename(built.c_str(), folder.c_str()) == 0) return nResult;
  // A file system without the exchange: the earlier export steps aside
  // first (cleared by the next run, should this one end here).
  const std::string old = Beside(folder, "old", (long)getpid());
  if (errno == EINVAL && rename(folder.c_str(), old.c_str()) == 0) {
    if (rename(built.c_str(), folder.c_str()) == 0) {
      std::filesystem::remove_all(old, ec);
      return nResult;
    }
    // The new export could not take the name, so the earlier one gets it back before the build
    // folder is dropped and 0 returned.
    rename(old.c_str(), folder.c_str());
  }
  std::filesystem::remove_all(built, ec);
  return 0;
}

UINT CDataExportDlg::RunExport(LPVOID pParam) {
  auto* pDlg = static_cast<CDataExportDlg*>(pParam);
  // Runs wholly on the worker. The members read here are set before the thread starts, and the
  // disabled controls keep a second run from changing them.
  int nResult = ExportWhole(pDlg->m_pDoc, pDlg->m_strDataName, pDlg->m_strExportPath, pDlg->m_runItems,
                            ExchangeProgressCallback, reinterpret_cast<long>(pDlg));
  exchange::PostUi(pDlg, [pDlg, nResult] { pDlg->OnExportDone(nResult); });
  return 0;
}

void CDataExportDlg::OnExportDone(int nResult) {
  if (m_pWorker) {
    // The thread posts this call just before it returns, so the wait is short. Clearing m_pWorker
    // afterwards lets OnOK and OnCancel work again.
    m_pWorker->WaitForExit();
    delete m_pWorker;
    m_pWorker = nullptr;
  }
  if (m_pFrame) m_pFrame->SetBusy(0);
  AppendLog(nResult ? "ﾃﾞｰﾀの出力が完了しました。\n" : kStopped);
  EnableRunControls(TRUE);
}

LRESULT CDataExportDlg::OnPostedUi(WPARAM, LPARAM lParam) { return exchange::RunPostedUi(lParam); }

int CDataExportDlg::ExchangeProgressCallback(long lUser, CString, CString strText, int nPos, int nTotal, int) {
  auto* pDlg = reinterpret_cast<CDataExportDlg*>(lUser);
  if (!pDlg) return -1;
  if (AfxIsGuiThread()) {
    MSG msg;
    // Takes at most one waiting message per call, which lets the dialog repaint during a long
    // check. OnOK has disabled the run controls by then, so a click dispatched here cannot start
    // another run.
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
    // After every line the worker has reported, as the worker's own would be.
    pDlg->m_pFeed->Show(strText, nPos, nTotal);
  } else {
    // From the worker: the log and the bar change on the GUI thread, a
    // batch of lines at a time.
    pDlg->m_pFeed->Add(strText, nPos, nTotal);
  }
  return -1;
}
