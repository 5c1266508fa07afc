// Start-up and end of the program: the construction is chosen, its standard
// module found, its data tree file made sure of and its lock taken; then the
// document manager opens it in a construction thread of its own.
#include <ApiConnect.h>
#include <DBSystem.h>
#include <UnsavedInput.h>
#include <ApiCursors.h>
#include <ApiFuncs.h>
#include <ApiKijyun.h>
#include <DLLwrapper.h>
#include <DocUtil.h>
#include <KeyPath.h>
#include <FrameHostQuery.h>
#include <NodeOb.h>
#include <PathFunc.h>
#include <SiteFieldsDlgs.h>
#include <WriteXml.h>
#include <shellapi.h>
#include <unistd.h>
#include <win/argvproc.h>
#include <win/atom.h>
#include <win/elfexports.h>
#include <win/pathmap.h>

#include <memory>
#include <string>
#include <vector>

#include "DocDeskApp.h"
#include "DocManager.h"
#include "MainFrameBase.h"

namespace {

const char kRegistryKey[] = "Zelk Arden Inc.\\NxOstrel";
const UINT IDS_NO_DATABASE = 61449;
const char kPhotoProp[] = "HolloDatabase";
const char kAlbumProp[] = "DorozOdadu";

// The frames hand the construction number query to the application.
LRESULT HostQuery(UINT, WPARAM wParam, LPARAM lParam) {
  auto* pApp = dynamic_cast<CDocDeskApp*>(AfxGetApp());
  return pApp ? pApp->OnQueryConNumber(wParam, lParam) : 0;
}

// The entries the program calls on every module it keeps, beside the
// document template.
const char* const kRequiredEntries[] = {"DLLGetEmptyDlvTree", "DLLSetBC_MENU", "DLLRestoreWindow", "DLLCloseFrame"};

bool IsFile(const CString& path) {
  DWORD attrs = ::GetFileAttributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFolder(const CString& path) {
  DWORD attrs = ::GetFileAttributes(path);
  return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

struct PropSearch {
  const char* name;
  HWND found;
};

BOOL CALLBACK FindByProp(HWND hWnd, LPARAM lParam) {
  auto* search = reinterpret_cast<PropSearch*>(lParam);
  if (!::GetProp(hWnd, search->name)) return TRUE;
  search->found = hWnd;
  return FALSE;
}

HWND FirstWindowWithProp(const char* name) {
  PropSearch search{name, nullptr};
  ::EnumWindows(FindByProp, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// File dialogs given no folder open in the current folder. Started from the
// photo program or a desktop launcher, that is the program folder or the
// file system's root: the user's documents folder serves the user instead.
void StartInDocumentsFolder() {
  char cwd[4096] = {0};
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  std::string current = cwd;
  if (!current.empty() && current != "/" && current != win::ProgramFolder()) return;
  char docs[MAX_PATH] = {0};
  if (GetMyDocumentFolder(docs)) ::SetCurrentDirectory(docs);
}

void RestoreWindowWithProp(const char* name) {
  HWND hWnd = FirstWindowWithProp(name);
  if (!hWnd) return;
  CWnd* pWnd = CWnd::FromHandle(hWnd);
  if (pWnd->IsIconic()) pWnd->ShowWindow(SW_RESTORE);
  CWnd* pPopup = pWnd->GetLastActivePopup();
  (pPopup ? pPopup : pWnd)->SetForegroundWindow();
}

}  // namespace

BEGIN_MESSAGE_MAP(CDocDeskApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_OPEN, OnSelectConstruction)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_THREAD_MESSAGE(WM_DOCTHREAD_ENDED, OnThreadEnded)
  ON_THREAD_MESSAGE(WM_DOCTHREAD_OPENATOM, OnOpenAtomFile)
  ON_THREAD_MESSAGE(WM_DOCTHREAD_CHANGED, OnThreadsChanged)
  ON_THREAD_MESSAGE(WM_DOCTHREAD_QUIT, OnThreadQuit)
END_MESSAGE_MAP()

int CDocDeskApp::IsLockedByOther() const {
  if (m_bLockedByOther) return 1;
  CDocTempThread* pThread = CDocTempThread::GetCurrent();
  return pThread && pThread->m_bReadOnly ? 1 : 0;
}

BOOL CDocDeskApp::InitInstance() {
  // The photo database library's connection, released at process end.
  // A connection that cannot be made ends nothing here: the checks below
  // refuse the start with their own messages.
  if (!m_bDBInit) {
    try {
      ::DB3Init();
      m_bDBInit = 1;
    } catch (CException* e) {
      e->Delete();
    }
  }
  // A recordset that meets a lost server link: what was typed and not
  // stored is kept in a file and told, once (the main window has no answer
  // of its own to that).
  CDBSystem::s_pfnLinkLost = [] {
    unsaved::TellLostLink("[Microsoft][ODBC SQL Server Driver]通信リンクが失敗しました。\n\n"
                          "データベースに保存できません。プログラムを終了してから起動し直してください。",
                          AfxGetMainWnd());
  };
  ReadCommandLine();
  // The construction whose enterprise name the command line has read.
  const long lNamed = docdesk::ParseCommandLine(m_lpCmdLine).hasConNumber ? m_lConNumber : 0;
  StartInDocumentsFolder();
  Enable3dControls();
  SetRegistryKey(kRegistryKey);

  if (!CheckSingleInstance()) return FALSE;
  if (!CheckUtility()) return FALSE;
  if (!::IsDBExist()) {
    AfxMessageBox(IDS_NO_DATABASE, MB_OK);
    return FALSE;
  }
  AttachSystemImageList();
  EnumStandardModules();
  if (!ChooseConstruction()) return FALSE;
  // The name of the command line's construction was read with it.
  if (m_lConNumber > 0 && m_lConNumber != lNamed) m_strEnterName = ::GetEnterName(m_lConNumber);
  if (!InitDataPath()) return FALSE;

  m_strSettingPath = m_strDataPath + "\\dlvsetting";
  if (!IsFolder(m_strDataPath + "\\documents")) CreateFolder(m_strDataPath + "\\documents");
  if (!IsFolder(m_strSettingPath)) CreateFolder(m_strSettingPath);

  MinimizePhotoWindows();
  HoldRunningSignal();

  if (!PrepareDlvFile(m_strCriterion)) return FALSE;
  if (!TakeConstructionLock()) {
    RestartProgram();
    return FALSE;
  }
  if (!SetResourceHandle()) return FALSE;
  m_pDocManager = new CNxDocManager;
  SetFrameHostQueryProc(HostQuery);
  if (!SelectModule()) return FALSE;
  return OpenFirstDocument();
}

int CDocDeskApp::ExitInstance() {
  delete m_pDocManager;
  m_pDocManager = nullptr;
  if (m_pDLLwrapper) {
    delete[] m_pDLLwrapper;
    m_pDLLwrapper = nullptr;
    m_nDLLCount = 0;
  }
  m_nSelDLL = -1;
  if (m_SysImageList.GetSafeHandle()) m_SysImageList.Detach();
  WriteProfileInt("Setting", "LastConNumber", static_cast<int>(m_lConNumber));
  ReleaseRunningSignal();
  if (!m_bKeepPhotoWindows) RestorePhotoWindows();
  return CWinApp::ExitInstance();
}

BOOL CDocDeskApp::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A construction window's commands reach its thread object first (the
  // window list).
  CWinThread* pThread = AfxGetThread();
  if (pThread && pThread != this && pThread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CWinApp::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- Start-up pieces ------------------------------------------------------------

void CDocDeskApp::AttachSystemImageList() {
  SHFILEINFO info = {};
  auto hList = reinterpret_cast<HIMAGELIST>(
      ::SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (hList && !m_SysImageList.GetSafeHandle()) m_SysImageList.Attach(hList);
}

void CDocDeskApp::EnumStandardModules() {
  delete[] m_pDLLwrapper;
  m_pDLLwrapper = nullptr;
  m_nDLLCount = 0;
  // Only libraries of the program folder, and only those whose symbol
  // table shows the template, are loaded at all.
  std::string folder = win::ProgramFolder();
  std::vector<std::string> candidates = win::LibrariesExporting(folder, {"DLLDocTemplate"});
  // A module that loads with its template is kept loaded: the table takes
  // it over instead of loading it a second time.
  std::vector<std::unique_ptr<DLLwrapper>> kept;
  CString strLacking;
  for (const std::string& path : candidates) {
    bool complete = true;
    for (const char* entry : kRequiredEntries)
      if (!win::FileExportsFunction(path.c_str(), entry)) complete = false;
    CString winPath(win::ToWindowsPath(path).c_str());
    if (!complete) {
      strLacking += "\n" + winPath;
      continue;
    }
    auto probe = std::make_unique<DLLwrapper>();
    if (probe->LoadDLL(winPath) && probe->DLLDocTemplate) kept.push_back(std::move(probe));
  }
  if (!strLacking.IsEmpty())
    AfxMessageBox("次の標準モジュールは必要な関数を持たないため使用しません。" + strLacking, MB_OK | MB_ICONWARNING);
  if (kept.empty()) return;
  m_pDLLwrapper = new DLLwrapper[kept.size()];
  m_nDLLCount = static_cast<int>(kept.size());
  // The copy holds a reference of its own (a count, not a load); the
  // probe's goes with it.
  for (int i = 0; i < m_nDLLCount; ++i) m_pDLLwrapper[i] = *kept[static_cast<size_t>(i)];
}

int CDocDeskApp::FindModuleIndex(const CString& strCriterion) const {
  if (strCriterion.IsEmpty()) return -1;
  for (int i = 0; i < m_nDLLCount; ++i) {
    if (!m_pDLLwrapper[i].GetCriterion) continue;
    if (m_pDLLwrapper[i].GetCriterion() == strCriterion) return i;
  }
  return -1;
}

BOOL CDocDeskApp::ChooseConstruction() {
  if (m_lConNumber > 0 && !m_strCriterion.IsEmpty()) {
    if (::OpenCon(m_lConNumber)) {
      // The construction's standard is the database's, whatever the
      // command line said: asked of the construction while it is open, not
      // of a second opening.
      CString strCode = ::GetCriterionName(m_lConNumber);
      ::CloseCon();
      if (!strCode.IsEmpty()) {
        m_strCriterion = strCode;
        return TRUE;
      }
    }
    m_lConNumber = 0;
    m_strCriterion.Empty();
  }
  return SelectConstruction();
}

BOOL CDocDeskApp::SelectConstruction() {
  m_lConNumber = ::SelectCon(nullptr, m_lConNumber, m_bAskLogin);
  if (m_lConNumber <= 0) return FALSE;
  ::DB3Exit();
  ::Sleep(1);
  ::DB3Init();
  m_strCriterion = ::GetCriterionName(m_lConNumber);
  m_strEnterName = ::GetEnterName(m_lConNumber);
  return m_strCriterion.IsEmpty() ? FALSE : TRUE;
}

BOOL CDocDeskApp::InitDataPath() {
  char buf[512] = {0};
  if (!::GetDBPath(buf, sizeof buf)) {
    m_strDataPath.Empty();
    AfxMessageBox("データベースフォルダ位置が取得できませんでした。", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_strDataPath = buf;
  while (!m_strDataPath.IsEmpty() && (m_strDataPath.Right(1) == "\\" || m_strDataPath.Right(1) == "/"))
    m_strDataPath.Delete(m_strDataPath.GetLength() - 1);
  return TRUE;
}

void CDocDeskApp::MinimizePhotoWindows() {
  for (const char* prop : {kPhotoProp, kAlbumProp})
    if (HWND hWnd = FirstWindowWithProp(prop)) ::ShowWindow(hWnd, SW_SHOWMINIMIZED);
}

void CDocDeskApp::RestorePhotoWindows() {
  RestoreWindowWithProp(kPhotoProp);
  RestoreWindowWithProp(kAlbumProp);
}

BOOL CDocDeskApp::PrepareDlvFile(CString strCriterion) {
  if (!::OpenCon(m_lConNumber)) return FALSE;
  ::CloseCon();
  CString strDlv;
  strDlv.Format("%s\\documents\\Dlv%05ld\\Dlv%05ld.dlv", (LPCTSTR)m_strDataPath, m_lConNumber, m_lConNumber);
  m_strDlvFilePath = strDlv;
  if (IsFile(strDlv)) return TRUE;
  CString strLgc;
  strLgc.Format("%s\\Lgc%05ld.lgc", (LPCTSTR)m_strDataPath, m_lConNumber);
  if (IsFile(strLgc)) return ConvertLgcFile(m_lConNumber) ? TRUE : FALSE;
  return CreateNewDlvFile(strCriterion);
}

BOOL CDocDeskApp::CreateNewDlvFile(CString strCriterion) {
  int nIndex = FindModuleIndex(strCriterion);
  if (nIndex < 0) {
    AfxMessageBox("基準に適合したDLLの読み込みに失敗しました。", MB_OK);
    return FALSE;
  }
  CNodeOb* pTree = m_pDLLwrapper[nIndex].DLLGetEmptyDlvTree ? m_pDLLwrapper[nIndex].DLLGetEmptyDlvTree() : nullptr;
  if (!pTree) {
    AfxMessageBox("標準モジュールから空のデータを取得できませんでした。", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  pTree->AddAtt(CString("new_file"), CString("true"));
  CString strFolder;
  strFolder.Format("%s\\documents\\Dlv%05ld", (LPCTSTR)m_strDataPath, m_lConNumber);
  if (!IsFolder(strFolder)) CreateFolder(strFolder);
  CString strDlv;
  strDlv.Format("%s\\Dlv%05ld.dlv", (LPCTSTR)strFolder, m_lConNumber);
  // The writer goes through a temporary file renamed into place.
  int ok = CWriteXml(pTree, CString()).WriteFile(strDlv, 0);
  delete pTree;
  // A data tree file that could not be written is not a start: the module
  // would open a construction without data. The user is told which file.
  if (!ok) {
    CString strMessage;
    strMessage.Format("データファイル\n%s\nを作成できませんでした。", (LPCTSTR)strDlv);
    AfxMessageBox(strMessage, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  m_strDlvFilePath = strDlv;
  return TRUE;
}

BOOL CDocDeskApp::SetResourceHandle() {
  HMODULE hRes = ::GetModuleHandle("EdelRes.dll");
  if (!hRes) {
    AfxMessageBox("EdelRes.dllのﾘｿｰｽﾊﾝﾄﾞﾙ取得に失敗しました。", MB_OK);
    return FALSE;
  }
  AfxSetResourceHandle(hRes);
  return TRUE;
}

BOOL CDocDeskApp::SelectModule() {
  m_nSelDLL = FindModuleIndex(m_strCriterion);
  if (m_nSelDLL < 0) {
    AfxMessageBox("選択された工事の基準に対応するDLLが見つかりません。", MB_OK);
    return FALSE;
  }
  m_strDLLPath = m_pDLLwrapper[m_nSelDLL].m_strPath;
  return TRUE;
}

BOOL CDocDeskApp::OpenFirstDocument() {
  OnFileNew();
  auto* pManager = dynamic_cast<CNxDocManager*>(m_pDocManager);
  if (!pManager || pManager->GetThreadCount() == 0) return FALSE;
  // Started to mend what a delivery found: the window, once up, runs the
  // input check and shows the first finding's record.
  if (m_bStartInputCheck) {
    CSingleLock lock(&pManager->m_csList, TRUE);
    if (!pManager->m_ThreadList.IsEmpty()) {
      auto* pThread = static_cast<CDocTempThread*>(pManager->m_ThreadList.GetHead());
      if (pThread->m_pMainWnd && pThread->m_pMainWnd->GetSafeHwnd())
        pThread->m_pMainWnd->PostMessage(CMainFrameBase::WM_START_INPUTCHECK);
    }
  }
  return TRUE;
}

void CDocDeskApp::RestartProgram() {
  m_bKeepPhotoWindows = 1;
  if (auto* pManager = dynamic_cast<CNxDocManager*>(m_pDocManager)) {
    CSingleLock lock(&pManager->m_csList, TRUE);
    if (pManager->m_ThreadList.GetCount() == 1) {
      auto* pThread = static_cast<CDocTempThread*>(pManager->m_ThreadList.GetHead());
      if (pThread->m_pMainWnd && pThread->m_pMainWnd->GetSafeHwnd()) pThread->m_pMainWnd->PostMessage(WM_CLOSE);
    }
  }
  m_LanchChk.LetAnotherInstanceRun();
  if (!m_bLockedByOther && !m_strDlvFilePath.IsEmpty()) ReleaseLockFile(m_strDlvFilePath);

  // The program of our own folder, by its full path.
  std::string program = win::ToWindowsPath(win::ProgramFolder() + "/DocDesk");
  std::vector<std::string> args = {program, "-D"};
  STARTUPINFO si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi = {};
  if (win::CreateProcessArgs(args, 0, nullptr, nullptr, &si, &pi)) {
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
  }
}

// ---- Commands and thread messages -------------------------------------------------

void CDocDeskApp::OnSelectConstruction() { RestartProgram(); }

void CDocDeskApp::OnAppExit() {
  // The frame of the construction the command came from.
  if (m_pDLLwrapper && m_nSelDLL >= 0 && m_nSelDLL < m_nDLLCount && m_pDLLwrapper[m_nSelDLL].DLLCloseFrame)
    m_pDLLwrapper[m_nSelDLL].DLLCloseFrame();
}

void CDocDeskApp::OnThreadEnded(WPARAM wParam, LPARAM) {
  auto* pThread = reinterpret_cast<CDocTempThread*>(wParam);
  if (auto* pManager = dynamic_cast<CNxDocManager*>(m_pDocManager))
    pManager->RemoveThread(pThread);
  else
    delete pThread;
}

void CDocDeskApp::OnThreadQuit(WPARAM wParam, LPARAM) {
  auto* pThread = reinterpret_cast<CDocTempThread*>(wParam);
  // The object stays until the main thread has taken it off its list.
  if (pThread && !pThread->m_bEnded) pThread->ExitInstance();
}

void CDocDeskApp::OnOpenAtomFile(WPARAM wParam, LPARAM) {
  ATOM atom = static_cast<ATOM>(wParam);
  if (atom == 0) {
    OnFileNew();
    return;
  }
  char name[MAX_PATH + 1] = {0};
  UINT n = ::GlobalGetAtomName(atom, name, MAX_PATH);
  ::GlobalDeleteAtom(atom);
  if (n > 0) OpenDocumentFile(name);
}

void CDocDeskApp::OnThreadsChanged(WPARAM, LPARAM) {}
