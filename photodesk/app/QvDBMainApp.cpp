// The application object: start-up, constructions opened, created and
// deleted, the data source change and shut-down.
#include "QvDBMainApp.h"
#include "SplashWnd.h"

#include <memory>

#include <filesystem>
#include <ApiDataSource.h>
#include <Construction.h>
#include <DBSystem.h>
#include <DlgOpenCon.h>
#include <Enterprise.h>
#include <FieldHistory.h>
#include <PathFunc.h>
#include <RegLayout.h>
#include <SiteFields.h>
#include <SiteFieldsDlgs.h>
#include <XRegKey.h>
#include <common.h>
#include <imgfile.h>

#include <cstring>
#include <ctime>
#include <string>

#include "DocCommands.h"
#include "LeftView.h"
#include "MainFrm.h"
#include "MainOption.h"
#include "PhotoDialogs.h"
#include "ProgramDialogs.h"
#include "QvDBMainDoc.h"
#include "resource.h"
#include "SearchInstall.h"
#include "StartupTrace.h"

CDBSystem* g_pDBSystem = nullptr;
int g_nTwipsPerPixelX = 15;
int g_nTwipsPerPixelY = 15;
int g_nVScrollWidth = 16;
int g_nHScrollHeight = 16;
SavedPlacement g_savedPlacement;
int g_bSelChangeCheck = 1;
int g_bTaskIdle = 1;
CFieldHistory g_fieldHistory;
int CQvDBMainApp::s_bNoSplash = 0;

CQvDBMainApp* QvApp() { return (CQvDBMainApp*)AfxGetApp(); }
CQvDBMainApp* CQvDBMainApp::Get() { return QvApp(); }

BEGIN_MESSAGE_MAP(CQvDBMainApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_NEWCONS, OnFileNewCons)
  ON_UPDATE_COMMAND_UI(ID_FILE_NEWCONS, OnUpdateFileNewCons)
  ON_COMMAND(ID_FILE_CONSLIST, OnFileConsList)
  ON_COMMAND(ID_FILE_DELCONS, OnFileDelete)
  ON_UPDATE_COMMAND_UI(ID_FILE_DELCONS, OnUpdateFileDelete)
  ON_COMMAND(ID_DATASOURCE, OnDataSource)
  ON_UPDATE_COMMAND_UI(ID_DATASOURCE, OnUpdateDataSource)
  ON_COMMAND(ID_IGNORED_32824, OnIgnored)
END_MESSAGE_MAP()

// ---- Command line ----------------------------------------------------------------
CQvCommandLineInfo::CQvCommandLineInfo() : m_nEnt(0), m_nCon(0), m_bD(0), m_bN(0) {}

void CQvCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) {
  if (!bFlag) return;  // only switches are looked at
  CString s = pszParam;
  CString lower = s;
  lower.MakeLower();
  if (lower.Left(1) == "n")
    m_bN = 1;
  else if (lower.Left(2) == "e:")
    m_nEnt = atoi((LPCTSTR)s + 2);
  else if (lower.Left(2) == "c:")
    m_nCon = atoi((LPCTSTR)s + 2);
  else if (lower.Left(1) == "d")
    m_bD = 1;
  else
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

// ---- Construction ------------------------------------------------------------------
CQvDBMainApp::CQvDBMainApp() : CWinApp("Norvix") {
  m_bStarted = 0;
  m_nTaskIndex = 0;
  m_bCancelAllTasks = 0;
  m_bInTaskStep = 0;
  m_nNoticeCab = 0;
  m_bDeferredNotice = 0;
  m_bReloadPending = 0;
  m_nReloadTime = 1;
  m_szStartFolder[0] = 0;
  m_pJoinFrame = nullptr;
  m_nJoinState = 0;
  m_nJoinCab = 0;
  memset(&g_savedPlacement, 0, sizeof(g_savedPlacement));
  // 1440 twips per inch at the desktop's 96 logical pixels per inch.
  g_nTwipsPerPixelX = 1440 / 96;
  g_nTwipsPerPixelY = 1440 / 96;
  g_nVScrollWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  g_nHScrollHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  CString defs = CSiteFieldsNameDef::GetDefFolder();
  CSiteFieldsNameDef::InitKijyunArray(defs + "kijyun.xml");
  CSiteFieldsNameDef::InitFieldName(defs + "landor.xml");
}

CQvDBMainApp::~CQvDBMainApp() {
  if (g_pDBSystem) {
    g_pDBSystem->Exit();
    g_pDBSystem->DeleteNoFillingCab();
    delete g_pDBSystem;
    g_pDBSystem = nullptr;
  }
  m_lanchChk.LetAnotherInstanceRun();
  CSiteFieldsNameDef::ExitKijyunArray();
}

// ---- Start-up ------------------------------------------------------------------
static BOOL CALLBACK FindHolloDatabase(HWND hWnd, LPARAM lParam) {
  if (::GetProp(hWnd, "HolloDatabase")) {
    *(HWND*)lParam = hWnd;
    return FALSE;
  }
  return TRUE;
}

bool CQvDBMainApp::ActivateRunningInstance() {
  HWND found = nullptr;
  ::EnumWindows(FindHolloDatabase, (LPARAM)&found);
  if (!found) return false;
  if (::IsIconic(found)) ::ShowWindow(found, SW_RESTORE);
  ::SetForegroundWindow(found);
  return true;
}

// A second start never ends without a word: the running instance on this
// display comes to the front; one of another display, login or account is
// named with its account and display.
int CQvDBMainApp::CheckSingleInstance() {
  m_lanchChk.SetAppName("PhotoDesk");
  if (m_lanchChk.IsAppAlreadyRunning(1)) {
    CString text = m_lanchChk.RunningElsewhereText("Norvix");
    if (text.IsEmpty() && !ActivateRunningInstance())
      text = "Norvixは既に起動しています（まだ画面が表示されていません）。しばらくしてからお試しください。";
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  m_utilChk.SetAppName("NXUTL");
  if (m_utilChk.IsAppAlreadyRunning(1)) {
    CString text = m_utilChk.RunningElsewhereText("ユーティリティ");
    if (text.IsEmpty())
      AfxMessageBox(IDS_UTIL_RUNNING, MB_OK | MB_ICONSTOP);
    else
      AfxMessageBox(text, MB_OK);
    m_utilChk.LetAnotherInstanceRun();
    m_lanchChk.LetAnotherInstanceRun();
    return 0;
  }
  m_utilChk.LetAnotherInstanceRun();
  return 1;
}

// The local database of a first start: when no data source is chosen and the
// local one does not exist yet, a data folder and its database file are made
// under the user's data folder. Returns 1 when a new database was set up.
static int PrepareLocalDatabase() {
  CString dsn;
  if (RegGetCurDsn(dsn) == ERROR_SUCCESS && !dsn.IsEmpty()) return 0;
  if (CheckODBC("")) return 0;
  const char* xdg = getenv("XDG_DATA_HOME");
  std::string base = xdg && *xdg ? std::string(xdg) : std::string(getenv("HOME") ? getenv("HOME") : "/tmp") + "/.local/share";
  std::string folder = base + "/nxsuite/PhotoDB";
  std::string data = folder + "/Data";
  // The parents may be missing too on a new account (no ~/.local/share yet).
  std::error_code ec;
  std::filesystem::create_directories(data, ec);
  if (ec) return 0;
  if (!ChangeDataSource((folder + "/HolloMst.db").c_str())) return 0;
  CString empty;
  RegSetCurDsn(empty);
  RegSetDataFolder(empty, data.c_str());
  return 1;
}

int CQvDBMainApp::CreateDBSystem(int nUseStoredLogin) {
  int fresh = PrepareLocalDatabase();
  g_pDBSystem = new CDBSystem(nullptr, nullptr, nUseStoredLogin, 0, 0);
  // A new local database gets its tables and business masters first.
  if (g_pDBSystem->m_nStatus == -2 && (fresh || CheckODBC(""))) {
    char cwd[1024] = {0};
    ::GetCurrentDirectory(sizeof cwd, cwd);
    ::SetCurrentDirectory(GetHomeDir());
    g_pDBSystem->InitDatabase();
    ::SetCurrentDirectory(cwd);
    delete g_pDBSystem;
    g_pDBSystem = new CDBSystem(nullptr, nullptr, 1, 0, 0);
  }
  return g_pDBSystem->m_nStatus;
}

void CQvDBMainApp::PushOptions() {
  const CMainOption& o = MainOption;
  g_pDBSystem->SetCopyOption(o.m_nFileCopyMode, o.m_nFileCopyQuality, o.m_bProgressiveJpeg, o.m_bExifDate);
  g_pDBSystem->SetActionOption(o.m_bNoEditKosyu, o.m_bCameraMemo, o.m_bExifTime, o.m_bKousyuCheck);
  g_pDBSystem->SetAutoTitle(o.m_nAutoTitle, o.m_nTitleSep, o.m_nTitleUpd);
  CFileRead::SetPCDOption(o.m_nPcdQuality);
  g_pDBSystem->SetCabOption(o.m_bEditCab, o.m_bCopyMove);
  g_pDBSystem->SetCreateThumbOption(o.m_bCreateThumb);
  if (MainOption.m_nReloadTime == 0) MainOption.m_nReloadTime = 1;
  m_nReloadTime = MainOption.m_nReloadTime;
}

BOOL CQvDBMainApp::InitInstance() {
  if (sitefields::msxml3Error) return FALSE;
  if (!CheckExplore(5, 0)) {
    AfxMessageBox("Norvixの起動にはIE5.0以上がインストールされている必要があります。", MB_OK);
    return FALSE;
  }
  if (!CheckSingleInstance()) return FALSE;
  InstallProgramDialogs();

  // The record's defaults as they stand once the photo field table is
  // loaded (the order of static construction between libraries is not
  // fixed, so they are set here rather than relying on it).
  MainOption.SetDefaults();
  LoadMainOptions(HKEY_CURRENT_USER, PD_REG_OPTIONS);
  StartupStep("settings");
  DWORD dwSplash = 0;
  int bSplash = MainOption.m_nSplashTime > 0 && !s_bNoSplash;
  // The start-up picture stays while the database is opened; it goes with
  // this function whichever way it returns.
  std::unique_ptr<CSplashWnd, void (*)(CSplashWnd*)> splash(nullptr, [](CSplashWnd* w) {
    if (w->GetSafeHwnd()) w->DestroyWindow();
    delete w;
  });
  if (bSplash) {
    splash.reset(new CSplashWnd(nullptr));
    if (!splash->Show()) splash.reset();
    dwSplash = ::GetTickCount();
  }

  int status = CreateDBSystem(0);
  if (status <= 0) {
    if (status == 0)
      AfxMessageBox(IDS_DB_NOT_SET, MB_OK | MB_ICONSTOP);
    else if (status == -4)
      AfxMessageBox("サーバ接続処理中にエラーが発生しました。\n「サーバ接続情報」の「接続チェック」を実行してエラーの原因を確認してください。",
                    MB_OK | MB_ICONSTOP);
    delete g_pDBSystem;
    g_pDBSystem = nullptr;
    return FALSE;
  }
  g_pDBSystem->SetNoFillingCab();
  g_pDBSystem->Init();
  StartupStep("database");
  if (!CheckOcx(1)) {
    AfxMessageBox(IDS_BAD_SETUP, MB_OK);
    return FALSE;
  }
  m_menuMain.LoadMenu(IDR_POPUP_MAIN);
  m_menuUnsorted.LoadMenu(IDR_POPUP_UNSORTED);
  SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  LoadMainOptions(HKEY_CURRENT_USER, PD_REG_OPTIONS);
  PushOptions();

  // The splash stays for its minimum time.
  if (bSplash) {
    while (::GetTickCount() - dwSplash < (DWORD)MainOption.m_nSplashTime) {
      MSG msg;
      while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
      }
      ::Sleep(20);
    }
  }
  splash.reset();
  StartupStep("splash");

  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQvDBMainDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CLeftView)));
  CQvCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  ::GetCurrentDirectory(sizeof(m_szStartFolder), m_szStartFolder);
  if (!ProcessShellCommand(cmdInfo) || !m_pMainWnd) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  StartFrameTimer(PD_TIMER_LINK, 1000);
  StartupStep("window");

  // The photo classifications of the field definitions lead the class history.
  g_fieldHistory.SetStandardSource(&aryPhotoSelect);
  g_fieldHistory.Load(HKEY_CURRENT_USER, PD_REG_HISTORY);

  if (cmdInfo.m_nEnt && cmdInfo.m_nCon)
    OpenConstruction(cmdInfo.m_nEnt, cmdInfo.m_nCon);
  else if (!cmdInfo.m_bN)
    OpenLastConstruction();
  StartupStep("construction");

  if (MainOption.m_bAutoUpdateCheck) CheckForUpdate();
  if (!m_pMainWnd || !m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame))) return FALSE;

  StopFrameTimer(PD_TIMER_LINK);
  StartFrameTimer(PD_TIMER_USERMSG, 1000);
  m_bStarted = 1;
  m_bDeferredNotice = 0;
  m_bReloadPending = 0;
  m_pMainWnd->SendMessage(WM_COMMAND, WM_PD_CHANGENOTICE, 0);
  ::SetProp(m_pMainWnd->GetSafeHwnd(), "HolloDatabase", (HANDLE)1);
  ReadSavedPlacement();
  StartupStep("ready");
  return TRUE;
}

BOOL CQvDBMainApp::ReadSavedPlacement() {
  CXRegKey key;
  if (key.OpenPath(HKEY_CURRENT_USER, PD_REG_PHOTO) != ERROR_SUCCESS) return FALSE;
  DWORD type = 0, size = 0;
  if (key.GetKeyValue("Place", &type, nullptr, &size) != ERROR_SUCCESS) return FALSE;
  BYTE buf[64] = {0};
  if (size > sizeof buf) return FALSE;
  size = sizeof buf;
  if (key.GetKeyValue("Place", &type, buf, &size) != ERROR_SUCCESS || size < sizeof(WINDOWPLACEMENT)) return FALSE;
  WINDOWPLACEMENT wp;
  memcpy(&wp, buf, sizeof wp);
  const RECT& r = wp.rcNormalPosition;
  int w = r.right - r.left, h = r.bottom - r.top;
  int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
  // At least 4 inches by 3, at most the screen.
  if (w < 5760 / g_nTwipsPerPixelX || w > cx || h < 4320 / g_nTwipsPerPixelY || h > cy) return FALSE;
  g_savedPlacement.place = wp;
  g_savedPlacement.bValid = 1;
  DWORD v = 0;
  size = sizeof v;
  if (key.GetKeyValue("SlideBar", &type, &v, &size) == ERROR_SUCCESS && (type == 4 || type == 5))
    g_savedPlacement.dwSlideBar = v;
  size = sizeof v;
  if (key.GetKeyValue("SlideBar2", &type, &v, &size) == ERROR_SUCCESS && (type == 4 || type == 5))
    g_savedPlacement.dwSlideBar2 = v;
  return TRUE;
}

int CQvDBMainApp::ExitInstance() {
  m_bStarted = 0;
  // The context menus go while the framework's menu table still exists.
  m_menuMain.DestroyMenu();
  m_menuUnsorted.DestroyMenu();
  return CWinApp::ExitInstance();
}

BOOL CQvDBMainApp::PreTranslateMessage(MSG* pMsg) {
  // A change notice travels as a sent message; a posted one is swallowed.
  if (pMsg->message == WM_PD_CHANGENOTICE) return TRUE;
  return CWinApp::PreTranslateMessage(pMsg);
}

// ---- Documents and constructions ---------------------------------------------------
CQvDBMainDoc* CQvDBMainApp::GetMainDoc() {
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return nullptr;
  CDocTemplate* pTemplate = GetNextDocTemplate(pos);
  if (!pTemplate) return nullptr;
  POSITION dpos = pTemplate->GetFirstDocPosition();
  while (dpos) {
    CDocument* pDoc = pTemplate->GetNextDoc(dpos);
    if (pDoc && pDoc->IsKindOf(RUNTIME_CLASS(CQvDBMainDoc))) return (CQvDBMainDoc*)pDoc;
  }
  return nullptr;
}

CConstruction* CQvDBMainApp::GetOpenConstruction() {
  CQvDBMainDoc* pDoc = GetMainDoc();
  return pDoc ? pDoc->m_pCon : nullptr;
}

CMainFrame* CQvDBMainApp::GetMainFrame() {
  return m_pMainWnd && m_pMainWnd->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? (CMainFrame*)m_pMainWnd : nullptr;
}

void CQvDBMainApp::OpenConstruction(int nEnt, int nCon) {
  if (!g_pDBSystem) return;
  CEnterprise* pEnt = g_pDBSystem->FindByID(nEnt);
  if (!pEnt) {
    AfxMessageBox(IDS_NO_CONS, MB_OK);
    return;
  }
  // A business read here stays open while the document opens the
  // construction, which then takes its constructions as read here. One
  // already open (the document's) is read again by the document as before.
  BOOL readHere = pEnt->GetOpenCount() == 0;
  pEnt->Init(0);
  CConstruction* pCon = pEnt->FindByID(nCon);
  if (!readHere || !pCon) pEnt->Exit();
  if (!pCon) {
    AfxMessageBox(IDS_NO_CONS, MB_OK);
    return;
  }
  CQvDBMainDoc* pDoc = GetMainDoc();
  if (pDoc) pDoc->OpenConstruction(nEnt, nCon);
  if (readHere) pEnt->Exit();
  if (!pDoc) return;
  if (CLeftView* pLeft = pDoc->GetLeftView()) pLeft->SetFocus();
}

void CQvDBMainApp::OpenLastConstruction() {
  if (!g_pDBSystem) return;
  if (g_pDBSystem->GetItemCount() == 0) {
    OnFileNewCons();
    return;
  }
  CXRegKey key;
  CString entName, conName;
  int found = 0;
  if (key.OpenPath(HKEY_CURRENT_USER, PD_REG_INIT) == ERROR_SUCCESS &&
      key.GetKeyValue("Enterprise", entName) == ERROR_SUCCESS &&
      key.GetKeyValue("Construction", conName) == ERROR_SUCCESS) {
    key.Close();
    for (int i = 0; i < g_pDBSystem->GetItemCount() && !found; i++) {
      if (g_pDBSystem->m_aryEnt[i].strName != entName) continue;
      CEnterprise* pEnt = g_pDBSystem->Item(i);
      if (!pEnt) continue;
      pEnt->Init(0);
      for (int k = 0; k < pEnt->Count(); k++) {
        if (pEnt->ItemName(k) == conName) {
          // The business stays open while its construction opens, which
          // then takes its constructions as read here.
          OpenConstruction((int)g_pDBSystem->ItemID(i), (int)pEnt->ItemID(k));
          found = 1;
          break;
        }
      }
      pEnt->Exit();
    }
  }
  if (!found && m_pMainWnd) m_pMainWnd->PostMessage(WM_COMMAND, ID_FILE_CONSLIST, 0);
}

void CQvDBMainApp::CheckForUpdate() {
  time_t now = time(nullptr);
  time_t last = (time_t)MainOption.m_dwAutoUpdateDate;
  long days = (long)((now - last) / 86400);
  if (days < MainOption.m_nAutoUpdateIntvl) return;
  // The checker does not ship with the suite: it starts only when present,
  // from the program folder, with its arguments as one list.
  CString exe = GetHomeDir();
  if (exe.Right(1) != "\\" && exe.Right(1) != "/") exe += "\\";
  CString home = exe;
  exe += "NxUpdateChk";
  if (::GetFileAttributes(exe) != INVALID_FILE_ATTRIBUTES) {
    CString arg = home + "PhotoDesk.exe,PKV318,NorvixOSTREL,https://www.example.invalid/norvix/version.xml";
    CString cmd = "\"" + exe + "\" \"" + arg + "\"";
    STARTUPINFO si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (::CreateProcess(exe, cmd.GetBuffer(0), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      ::CloseHandle(pi.hThread);
      ::CloseHandle(pi.hProcess);
    }
    cmd.ReleaseBuffer();
  }
  MainOption.m_dwAutoUpdateDate = (DWORD)now;
}

// ---- Commands ------------------------------------------------------------------------
void CQvDBMainApp::OnAppAbout() {
  if (g_toolDialogs.About)
    g_toolDialogs.About(m_pMainWnd);
  else
    AfxMessageBox("Norvix", MB_OK | MB_ICONINFORMATION);
}

void CQvDBMainApp::OnUpdateFileNewCons(CCmdUI* pCmdUI) { pCmdUI->Enable(!CDBSystem::IsLock(0)); }
void CQvDBMainApp::OnUpdateFileDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(!CDBSystem::IsLock(2)); }
void CQvDBMainApp::OnUpdateDataSource(CCmdUI* pCmdUI) { pCmdUI->Enable(GetOpenConstruction() == nullptr); }
void CQvDBMainApp::OnIgnored() {}

void CQvDBMainApp::OnFileNewCons() {
  CQvDBMainDoc* pDoc = GetMainDoc();
  CConstruction* pCon = GetOpenConstruction();
  if (pCon && pCon->IsAlbumOpen(1)) return;
  if (pDoc) pDoc->UpdateAllViews(nullptr, 0);
  CDlgNewCons dlg(g_pDBSystem, -1, m_pMainWnd);
  long nEnt = 0, nCon = 0;
  int ret = dlg.ShowNewCon(nEnt, nCon);
  if (ret != 1 && ret != 100) return;
  OpenConstruction((int)nEnt, (int)nCon);
  pCon = GetOpenConstruction();
  if (!pDoc || !pCon) return;
  if (CLeftView* pLeft = pDoc->GetLeftView()) pLeft->SetFocus();
  MainOption.m_nEnterKbn = pCon->GetEnterKbn();
  CDlgTreeConInfo info(g_pDBSystem, 1, m_pMainWnd);
  if (ret == 100) {
    info.m_aryCorinsData.Copy(dlg.m_aryCorins);
    info.m_bCorinsImport = 1;
  }
  if (info.ShowInfo(pDoc->m_pEnt, pCon) == 1) pDoc->SetTitle(pCon->Name());
  if (AfxMessageBox(IDS_ASK_MASTER_CABS, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    pDoc->EditBusinessMaster();
  } else if (pCon->GetEnterKbn() == 4) {
    if (AfxMessageBox("日本道路公団の「電子媒体チェックシステム」では、工種、種別、細別の内容もチェックします。\n"
                      "「電子媒体チェックシステム」を使用する工事については、事業マスターより写真箱を作成することを推奨します。\n"
                      "事業マスターより写真箱を作成しますか？",
                      MB_YESNO) == IDYES)
      pDoc->EditBusinessMaster();
  }
}

void CQvDBMainApp::OnFileConsList() {
  CQvDBMainDoc* pDoc = GetMainDoc();
  CConstruction* pCon = GetOpenConstruction();
  if (pCon && pCon->IsAlbumOpen(1)) return;
  if (pDoc) pDoc->UpdateAllViews(nullptr, 0);
  CDlgOpenCon dlg(g_pDBSystem, 0, m_pMainWnd);
  long nEnt = pDoc ? pDoc->m_nEnt : 0, nCon = pDoc ? pDoc->m_nCon : 0;
  if (dlg.ShowSelCon(nEnt, nCon)) OpenConstruction((int)nEnt, (int)nCon);
  if (!CDBSystem::GetDatabase() || !CDBSystem::GetDatabase()->IsOpen()) {
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
  }
}

void CQvDBMainApp::OnFileDelete() {
  CQvDBMainDoc* pDoc = GetMainDoc();
  if (pDoc && pDoc->m_pCon) {
    if (AfxMessageBox(IDS_CLOSE_CURRENT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    if (!pDoc->CloseConstruction(1)) return;
    pDoc->SetTitle("");
  }
  CDlgOpenCon dlg(g_pDBSystem, 1, m_pMainWnd);
  long nEnt = 0, nCon = 0;
  if (!dlg.ShowSelCon(nEnt, nCon) || nCon >= 0) return;
  // A business was chosen.
  g_pDBSystem->ReBuildEnt();
  CEnterprise* pEnt = g_pDBSystem->FindByID((int)nEnt);
  if (!pEnt) {
    AfxMessageBox(IDS_NO_CONS, MB_OK);
    return;
  }
  pEnt->Init(0);
  int cons = pEnt->Count();
  CString name = pEnt->Name();
  pEnt->Exit();
  if (cons > 0) {
    AfxMessageBox(IDS_ENT_HAS_CONS, MB_OK);
    return;
  }
  CString text;
  text.Format("事業：%sをデータベースから削除します。\n", (LPCTSTR)name);
  text += "本当によろしいですか？";
  if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) == IDOK) g_pDBSystem->Delete(pEnt);
}

void CQvDBMainApp::OnDataSource() {
  // The server to work on: the data source set-up names it (cancelling it
  // keeps the database in use), the login step asks for the user there.
  CString previous, chosen;
  if (RegGetCurDsn(previous) != ERROR_SUCCESS) previous.Empty();
  int set = ChooseServerDataSource(chosen);
  if (set == 0) return;
  if (set < 0) {
    AfxMessageBox("データソースを設定できませんでした。", MB_OK | MB_ICONSTOP);
    return;
  }
  StopFrameTimer(PD_TIMER_USERMSG);
  CQvDBMainDoc* pDoc = GetMainDoc();
  m_bStarted = 0;
  if (g_pDBSystem) {
    g_pDBSystem->Exit();
    g_pDBSystem->DeleteNoFillingCab();
    if (pDoc) pDoc->m_pNoFilling = nullptr;
    delete g_pDBSystem;
    g_pDBSystem = nullptr;
  }
  RegSetCurDsn(chosen);
  g_pDBSystem = new CDBSystem(nullptr, nullptr, 0, 0, 0);
  if (g_pDBSystem->m_nStatus <= 0) {
    // Back to the database that was in use.
    delete g_pDBSystem;
    RegSetCurDsn(previous);
    g_pDBSystem = new CDBSystem(nullptr, nullptr, 1, 0, 0);
  }
  if (g_pDBSystem->m_nStatus <= 0) {
    delete g_pDBSystem;
    g_pDBSystem = nullptr;
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
    return;
  }
  g_pDBSystem->SetNoFillingCab();
  CConstruction* pNoFilling = CDBSystem::GetNoFillingCab();
  if (pDoc) pDoc->m_pNoFilling = pNoFilling;
  if (pNoFilling) {
    if (CMainFrame* pFrame = GetMainFrame()) pFrame->RefillNetUsers();
    CString name;
    CDBSystem::GetCurName(name);
    pNoFilling->SetNoFillingUser(name);
    pNoFilling->Init(1, 1);
  }
  g_pDBSystem->Init();
  StartFrameTimer(PD_TIMER_USERMSG, 1000);
  m_bDeferredNotice = 0;
  m_bReloadPending = 0;
  m_bStarted = 1;
}

// ---- Frame timers ---------------------------------------------------------------------
void CQvDBMainApp::StartFrameTimer(UINT nID, UINT nElapse) {
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->SetTimer(nID, nElapse, nullptr);
}
void CQvDBMainApp::StopFrameTimer(UINT nID) {
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->KillTimer(nID);
}

BOOL CQvDBMainApp::OnFrameTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case PD_TIMER_TASK: OnTaskTimer(); return TRUE;
    case PD_TIMER_USERMSG: OnUserMessageTimer(); return TRUE;
    case PD_TIMER_RELOAD: OnReloadTimer(); return TRUE;
    case PD_TIMER_UNSORTED: OnUnsortedReloadTimer(); return TRUE;
    case PD_TIMER_LINK: OnLinkTimer(); return TRUE;
  }
  return FALSE;
}
