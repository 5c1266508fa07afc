#include "AlbumApp.h"
#include <DBSystem.h>
#include <UnsavedInput.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <afxdlgs.h>
#include <afxdocview_.h>

#include "AlbumDoc.h"
#include "AlbumFileServices.h"
#include "AlbumHelpers.h"
#include "AlbumState.h"
#include "AboutDlg.h"
#include "AlbumView.h"
#include "ApiCursors.h"
#include "PhotoLock.h"
#include "KeyPath.h"
#include "LanchChk.h"
#include "MainFrm.h"
#include "PageManagerLink.h"
#include "PageThumbnail.h"
#include "TemplateFile.h"
#include "resource.h"
#include "shell/shell.h"
#include "win/pathmap.h"
#include "StartupTrace.h"

namespace {
// The framework's command line, with the album program's own switches.
class CAlbumCommandLineInfo : public CCommandLineInfo {
 public:
  explicit CAlbumCommandLineInfo(ALBUMCOMMANDLINE& cl) : m_cl(cl) {}
  void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast) override {
    if (bFlag && ParseAlbumSwitch(pszParam, m_cl)) return;
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
  }
  ALBUMCOMMANDLINE& m_cl;
};

// Brings a window of another program to the front, restored.
void BringForward(HWND h) {
  if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
  CWnd* wnd = CWnd::FromHandle(h);
  CWnd* popup = wnd ? wnd->GetLastActivePopup() : nullptr;
  ::SetForegroundWindow(popup ? popup->GetSafeHwnd() : h);
}
}  // namespace

BEGIN_MESSAGE_MAP(CAlbumApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
  ON_COMMAND(ID_APP_HELP, OnHelp)
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, CWinApp::OnFileOpen)
  ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
  ON_COMMAND(ID_EDIT_LOCK, OnEditLock)
  ON_UPDATE_COMMAND_UI(ID_EDIT_LOCK, OnUpdateEditLock)
END_MESSAGE_MAP()

CAlbumApp::CAlbumApp() {
  GetAlbumState().UpdatePaperSize();
  InitPrintSetup(m_printSetup);
  // The view's printing reads the application's settings.
  SetLivePrintSetup(&m_printSetup, &m_printStartNumber);
  // An album read may change the construction whose field names are kept.
  GetAlbumHooks().reloadConstructionFields = [this] { LoadConstructionFieldNames(); };
  // The field names of the photo table and of the construction, for the
  // item lists of the dialogs: read by the view once it has opened the
  // photo database.
  CQVView::FieldNamesHook() = [this](BOOL load) {
    if (load) {
      LoadPictureFieldNames();
      LoadConstructionFieldNames();
    } else {
      FreePictureFieldNames();
      FreeConstructionFieldNames();
    }
  };
}

CAlbumApp::~CAlbumApp() {
  GetAlbumHooks().reloadConstructionFields = nullptr;
  CQVView::FieldNamesHook() = nullptr;
  if (GetPageManagerLink() == m_pageManager.get()) SetPageManagerLink(nullptr);
}

CAlbumApp* GetAlbumApp() { return (CAlbumApp*)AfxGetApp(); }

HWND CAlbumApp::FindWindowWithProp(const char* prop) {
  struct Search {
    const char* prop;
    HWND found;
  } s{prop, nullptr};
  ::EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        Search* s = (Search*)lp;
        if (!::GetProp(h, s->prop)) return TRUE;
        s->found = h;
        return FALSE;
      },
      (LPARAM)&s);
  return s.found;
}

HANDLE CAlbumApp::ClaimSingleInstance(LPCTSTR name) {
  HANDLE held = CreateMutex(nullptr, FALSE, name);
  if (held && GetLastError() != ERROR_ALREADY_EXISTS) return held;
  if (held) CloseHandle(held);
  // Where the holder runs, from the record the name's maker left.
  CLanchChk where;
  where.SetAppName(name);
  CString text;
  if (where.IsAppAlreadyRunning(FALSE)) text = where.RunningElsewhereText("アルバム作成ツール");
  where.LetAnotherInstanceRun();
  if (text.IsEmpty()) {
    if (HWND running = FindWindowWithProp("DorozOdadu")) {
      BringForward(running);
      return nullptr;
    }
    text = "アルバム作成ツールは既に起動しています（まだ画面が表示されていません）。しばらくしてからお試しください。";
  }
  AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
  return nullptr;
}

BOOL CAlbumApp::UtilityAllowsStart() {
  CLanchChk probe;
  probe.SetAppName("NXUTL");
  if (probe.IsAppAlreadyRunning(TRUE)) {
    // Another display, login or account is named with its account and display.
    CString text = probe.RunningElsewhereText("ユーティリティ");
    if (text.IsEmpty()) {
      CString msg;
      msg.LoadString(IDS_UTILITY_RUNNING);
      AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
    } else {
      AfxMessageBox(text, MB_OK);
    }
    return FALSE;
  }
  probe.LetAnotherInstanceRun();
  return TRUE;
}

BOOL CAlbumApp::InitInstance() {
  SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  if (!UtilityAllowsStart()) return FALSE;
  // One album program per user: the mutex is created and tested in one
  // step, so that two starts at the same moment cannot both go on.
  m_hInstanceMutex = ClaimSingleInstance(m_pszExeName ? m_pszExeName : "FolioForge");
  if (!m_hInstanceMutex) {
    m_bDuplicate = TRUE;
    return FALSE;
  }
  // A recordset that meets a lost server link: what was typed and not
  // stored is kept in a file and told, once (the main window has no answer
  // of its own to that).
  CDBSystem::s_pfnLinkLost = [] {
    unsaved::TellLostLink("[Microsoft][ODBC SQL Server Driver]通信リンクが失敗しました。\n\n"
                          "データベースに保存できません。プログラムを終了してから起動し直してください。",
                          AfxGetMainWnd());
  };
  // The view asks before pasting dropped photos while this option is on,
  // and keeps the user's answer in it.
  CQVView::s_pDropCheckMsg = &m_dropCheckMsg;
  CQVView::s_pPhotoItemNames = &m_pictureFields;
  CQVView::s_pShowSelectLayout = &m_showSelectLayout;
  CQVView::s_pAlwaysOnTop = &m_alwaysOnTop;
  CQVView::s_updateZOrder = [this](BOOL keep) {
    if (CAlbumFrame* frame = DYNAMIC_DOWNCAST(CAlbumFrame, m_pMainWnd)) frame->UpdateZOrder(keep);
  };
  CQVView::s_setPageManagerRedraw = [this](BOOL redraw) {
    if (CAlbumFrame* frame = DYNAMIC_DOWNCAST(CAlbumFrame, m_pMainWnd)) frame->SetPageManagerRedraw(redraw);
  };
  m_pageManager.reset(new CPageManagerBarLink);
  SetPageManagerLink(m_pageManager.get());
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CAlbumFrame),
                                        RUNTIME_CLASS(CQVView)));
  CAlbumCommandLineInfo info(m_cmd);
  ParseCommandLine(info);
  AlbumState& st = GetAlbumState();
  st.constructionNo = m_cmd.construction;
  st.referenceStart = m_cmd.reference;
  st.albumNamed = m_cmd.albumNamed;
  st.namedAlbum = m_cmd.albumName;
  st.namedGroup = m_cmd.albumGroup;
  st.namedUser = m_cmd.albumUser;
  char data[MAX_PATH] = {0};
  GetDBPath(data, sizeof data);
  st.dataFolder = data;
  InstallTemplateHooks();
  InstallAlbumFileServices();
  StartupStep("settings");
  if (!ProcessShellCommand(info)) return FALSE;
  if (m_cmd.reference) SetEditLock(TRUE);
  CString env;
  env.LoadString(IDS_ENV_SECTION);
  const CString stored = GetProfileString(env.IsEmpty() ? "Env" : (const char*)env, "WindowRect", "");
  m_pMainWnd->MoveWindow(AlbumWindowRect(stored, m_cmd.rightHalf, GetSystemMetrics(SM_CXMAXIMIZED),
                                         GetSystemMetrics(SM_CYMAXIMIZED), GetSystemMetrics(SM_CXFRAME),
                                         GetSystemMetrics(SM_CYFRAME)),
                         FALSE);
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  StartupStep("window");
  // The frame's menu with the icons of the small tool bars.
  if (CAlbumFrame* frame = DYNAMIC_DOWNCAST(CAlbumFrame, m_pMainWnd)) {
    if (HMENU menu = frame->LoadBCMenu()) {
      HMENU old = ::GetMenu(frame->m_hWnd);
      frame->SetMenu(CMenu::FromHandle(menu));
      if (old && old != menu) ::DestroyMenu(old);
    }
  }
  m_pMainWnd->SendMessage(WM_COMMAND, ID_START_UP, 0);
  StartupStep("started");
  m_pMainWnd->SetProp("DorozOdadu", (HANDLE)1);
  StartupStep("ready");
  return TRUE;
}

int CAlbumApp::ExitInstance() {
  if (m_hInstanceMutex) {
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
  }
  // Control goes back to the photo management program on every way out,
  // except for a second start, which leaves the running album program be.
  if (!m_bDuplicate) {
    if (HWND photo = FindWindowWithProp("HolloDatabase")) {
      if (::IsIconic(photo)) ::ShowWindow(photo, SW_RESTORE);
      ::PostMessage(photo, WM_COMMAND, 600, 0);
      BringForward(photo);
    }
  }
  if (GetPageManagerLink() == m_pageManager.get()) SetPageManagerLink(nullptr);
  m_pageManager.reset();
  // Thumbnail loaders the page manager let go end before the program does:
  // they draw with fonts and images that the program's end frees.
  CPageThumbnail::WaitForAllLoaders();
  CQVView::s_pDropCheckMsg = nullptr;
  CQVView::s_pPhotoItemNames = nullptr;
  CQVView::s_pShowSelectLayout = nullptr;
  CQVView::s_pAlwaysOnTop = nullptr;
  CQVView::s_updateZOrder = nullptr;
  CQVView::s_setPageManagerRedraw = nullptr;
  return CWinApp::ExitInstance();
}

void CAlbumApp::GetProfileHex(LPCTSTR section, LPCTSTR key, void* bytes, int length) {
  GetProfileHexBlock(section, key, bytes, length);
}

BOOL CAlbumApp::WriteProfileHex(LPCTSTR section, LPCTSTR key, const void* bytes, int length) {
  return WriteProfileHexBlock(section, key, bytes, length);
}

void CAlbumApp::ExchangeEnvSettings(BOOL bLoad) {
  CString env;
  if (!env.LoadString(IDS_ENV_SECTION)) return;
  AlbumState& st = GetAlbumState();
  struct Key {
    const char* name;
    int* value;
    int def;
  } keys[] = {
      {"APP_DefTempMode", &st.autoLayout.mode, 0},   {"APP_DefRepMode", &st.autoLayout.arrangement, 0},
      {"APP_DefXCount", &st.autoLayout.columns, 1},  {"APP_DefYCount", &st.autoLayout.rows, 3},
      {"APP_DefDirection", &st.autoLayout.direction, 1}, {"DropCheckMsg", &m_dropCheckMsg, 1},
      {"ShowSelectLayout", &m_showSelectLayout, 1},  {"AlwaysOnTop", &m_alwaysOnTop, 0},
      {"LargeBar", &m_largeBar, 1},
  };
  for (const Key& k : keys) {
    if (bLoad)
      *k.value = (int)GetProfileInt(env, k.name, k.def);
    else
      WriteProfileInt(env, k.name, *k.value);
  }
  if (bLoad) {
    HKEY h;
    DWORD value = 1, size = sizeof value, type = 0;
    st.halftone = TRUE;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_READ, &h) ==
        ERROR_SUCCESS) {
      if (RegQueryValueEx(h, "StretchHalfTone", nullptr, &type, (BYTE*)&value, &size) == ERROR_SUCCESS)
        st.halftone = value != 0;
      RegCloseKey(h);
    }
    if (st.autoLayout.direction != st.paperDirection) st.autoLayout.mode = 0;
  }
}

void AdjustSizingRect(UINT edge, RECT* r, RECT minimum) {
  int minW = minimum.right - minimum.left, minH = minimum.bottom - minimum.top;
  int w = r->right - r->left, h = r->bottom - r->top;
  if (w >= minW && h >= minH) return;
  w = std::max(w, minW);
  h = std::max(h, minH);
  bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
  bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
  if (left) r->left = r->right - w;
  if (right) r->right = r->left + w;
  if (top) r->top = r->bottom - h;
  if (bottom) r->bottom = r->top + h;
}

CRect AlbumWindowRect(const char* stored, BOOL rightHalf, int maxWidth, int maxHeight, int frameWidth,
                      int frameHeight) {
  const int w = maxWidth - 2 * frameWidth, h = maxHeight - 2 * frameHeight;
  const CRect half(w / 2, 0, w, h);
  if (rightHalf || !stored) return half;
  int l = 0, t = 0, r = 0, b = 0;
  char tail = 0;
  if (sscanf(stored, "%d,%d,%d,%d%c", &l, &t, &r, &b, &tail) != 4 || r <= l || b <= t) return half;
  return CRect(l, t, r, b);
}

BOOL CAlbumApp::IsEditLocked() const { return GetAlbumState().editLocked; }

void CAlbumApp::SetEditLock(BOOL lock) {
  GetAlbumState().editLocked = lock ? TRUE : FALSE;
  CFrameWnd* frame = (CFrameWnd*)m_pMainWnd;
  if (frame) {
    if (CQVDoc* doc = (CQVDoc*)frame->GetActiveDocument()) doc->UpdateTitle();
    // Locked pages cannot be selected in the page manager.
    if (lock)
      if (CAlbumFrame* main = DYNAMIC_DOWNCAST(CAlbumFrame, frame)) main->RefreshPageManager();
  }
}

void CAlbumApp::OnEditLock() {
  CFrameWnd* frame = (CFrameWnd*)m_pMainWnd;
  CQVDoc* doc = frame ? (CQVDoc*)frame->GetActiveDocument() : nullptr;
  if (doc && doc->m_referenceMode) return;
  SetEditLock(!IsEditLocked());
}

void CAlbumApp::OnUpdateEditLock(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsEditLocked() ? 1 : 0); }

BOOL CAlbumApp::OnIdle(LONG lCount) {
  // The card windows' cursors and clicks follow the ruled-line bar: whether
  // it is shown and which tool it holds.
  if (CQVView* view = CQVView::GetView())
    if (view->GetSafeHwnd()) view->SyncDrawBar();
  return CWinApp::OnIdle(lCount);
}

namespace {
CQVDoc* ActiveAlbum() {
  CAlbumApp* app = GetAlbumApp();
  CFrameWnd* frame = app ? DYNAMIC_DOWNCAST(CFrameWnd, app->m_pMainWnd) : nullptr;
  return frame ? DYNAMIC_DOWNCAST(CQVDoc, frame->GetActiveDocument()) : nullptr;
}

// The album view, when there is one.
CAlbumViewLink* ActiveView(CQVDoc** pDoc = nullptr) {
  CQVDoc* doc = ActiveAlbum();
  if (pDoc) *pDoc = doc;
  return doc ? doc->m_pView : nullptr;
}
}  // namespace

int CAlbumApp::GetPageCount() {
  CQVDoc* doc;
  return ActiveView(&doc) ? doc->Pages().GetCount() : 0;
}

int CAlbumApp::GetCurrentPage() {
  CAlbumViewLink* view = ActiveView();
  return view ? view->GetCurrentPage() + 1 : 1;
}

void CAlbumApp::SetCurrentPage(int n) {
  CAlbumViewLink* view = ActiveView();
  if (!view) return;
  view->DestroyCardWindows();
  view->SetCurrentPage(n - 1);
  view->BuildCardWindows();
}

BOOL CAlbumApp::InsertBlankPage(int n) {
  CQVDoc* doc;
  CAlbumViewLink* view = ActiveView(&doc);
  if (!view) return FALSE;
  const AlbumAutoLayout& al = GetAlbumState().autoLayout;
  int columns = al.mode ? al.columns : m_layoutColumns;
  int rows = al.mode ? al.rows : m_layoutRows;
  CPageListObject& pages = doc->Pages();
  BOOL ok;
  if (n > 0) {
    view->SetCurrentPage(n - 1);
    ok = pages.InsertPage(n - 1, columns, rows, nullptr);
    if (!ok) AfxMessageBox("ページの挿入に失敗しました。", MB_OK | MB_ICONEXCLAMATION);
  } else {
    ok = pages.AppendPage(columns, rows);
    if (!ok) AfxMessageBox("ページの追加に失敗しました。", MB_OK | MB_ICONEXCLAMATION);
  }
  if (ok) doc->SetModifiedFlag();
  return ok;
}

BOOL CAlbumApp::CopyPage(int from, int to) {
  CQVDoc* doc;
  if (!ActiveView(&doc) || from < 1 || to < 1) return FALSE;
  return doc->Pages().CopyPage(from, to);
}

BOOL CAlbumApp::MovePage(int from, int to) {
  CQVDoc* doc;
  CAlbumViewLink* view = ActiveView(&doc);
  if (!view || from < 1 || to < 1) return FALSE;
  int current = view->GetCurrentPage();
  if (!doc->Pages().MovePage(from, to, &current)) return FALSE;
  view->SetCurrentPage(current);
  return TRUE;
}

void CAlbumApp::LoadConstructionFieldNames() {
  FreeConstructionFieldNames();
  long con = GetAlbumState().constructionNo;
  if (con < 0 || OpenCon(con) != 1) return;
  int n = FieldCountCon();
  for (int i = 0; i < n; ++i) {
    char name[256] = {0};
    FieldNameCon(i, name, sizeof name);
    m_constructionFields.Add(name);
  }
  CloseCon();
}

void CAlbumApp::LoadPictureFieldNames() {
  FreePictureFieldNames();
  if (OpenPicSync(0, GetAlbumState().constructionNo) != 1) return;
  int n = FieldCountPic();
  for (int i = 0; i < n; ++i) {
    char name[256] = {0};
    FieldNamePic(i, name, sizeof name);
    m_pictureFields.Add(name);
  }
  ClosePicSync();
}

CString CAlbumApp::GetPictureFieldName(int i) const {
  return i >= 0 && i < m_pictureFields.GetSize() ? m_pictureFields[i] : CString();
}

BOOL GetHelpFilePath(char* out, int size) {
  if (!out || size <= 0) return FALSE;
  std::string folder = win::ToWindowsPath(win::ProgramFolder());
  CAlbumApp* app = GetAlbumApp();
  CString title = app && app->m_pszExeName ? app->m_pszExeName : "FolioForge";
  CString path;
  if (folder.empty())
    path = title + ".CHM";
  else
    path.Format("%s%s%s.CHM", folder.c_str(), folder.back() == '\\' ? "" : "\\", (LPCTSTR)title);
  lstrcpyn(out, path, size);
  return TRUE;
}

// The printer, paper and orientation every later print of this run starts
// from.
void CAlbumApp::OnFilePrintSetup() { AfxDoPrintSetup(m_pMainWnd); }

void CAlbumApp::OnHelp() {
  char chm[MAX_PATH];
  if (!GetHelpFilePath(chm, sizeof chm)) return;
  // The help is an HTML page beside the program, named as the help file.
  CString page = chm;
  page = page.Left(page.GetLength() - 4) + ".html";
  if (GetFileAttributes(page) == INVALID_FILE_ATTRIBUTES || !shell::OpenDocument(page))
    AfxMessageBox("ヘルプを表示できませんでした。", MB_OK | MB_ICONINFORMATION);
}

void CAlbumApp::OnAppAbout() {
  CAlbumAboutDlg dlg(m_pMainWnd);
  dlg.DoModal();
}
