#include "AlbumApp.h"

#include <afxdocview_.h>

#include "AlbumDoc.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "KeyPath.h"
#include "LanchChk.h"
#include "MainFrm.h"
#include "TemplateFile.h"
#include "resource.h"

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
  ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
  ON_COMMAND(ID_EDIT_LOCK, OnEditLock)
  ON_UPDATE_COMMAND_UI(ID_EDIT_LOCK, OnUpdateEditLock)
END_MESSAGE_MAP()

CAlbumApp::CAlbumApp() { GetAlbumState().UpdatePaperSize(); }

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

BOOL CAlbumApp::UtilityAllowsStart() {
  CLanchChk probe;
  probe.SetAppName("NXUTL");
  if (probe.IsAppAlreadyRunning(TRUE)) {
    if (probe.IsLocal() || !probe.IsXP()) {
      CString msg;
      msg.LoadString(IDS_UTILITY_RUNNING);
      AfxMessageBox(msg, MB_OK | MB_ICONSTOP);
    } else {
      AfxMessageBox("他のアカウントでユーティリティが稼動中のため、起動できません。", MB_OK);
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
  m_hInstanceMutex = CreateMutex(nullptr, FALSE, m_pszExeName ? m_pszExeName : "FolioForge");
  if (m_hInstanceMutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = nullptr;
    m_bDuplicate = TRUE;
    if (HWND running = FindWindowWithProp("DorozOdadu")) BringForward(running);
    return FALSE;
  }
  AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CQVView)));
  CAlbumCommandLineInfo info(m_cmd);
  ParseCommandLine(info);
  AlbumState& st = GetAlbumState();
  st.constructionNo = m_cmd.construction;
  st.referenceStart = m_cmd.reference;
  char data[MAX_PATH] = {0};
  GetDBPath(data, sizeof data);
  st.dataFolder = data;
  InstallTemplateHooks();
  if (!ProcessShellCommand(info)) return FALSE;
  if (m_cmd.reference) SetEditLock(TRUE);
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  m_pMainWnd->SendMessage(WM_COMMAND, ID_START_UP, 0);
  m_pMainWnd->SetProp("DorozOdadu", (HANDLE)1);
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
  return CWinApp::ExitInstance();
}

BOOL CAlbumApp::IsEditLocked() const { return GetAlbumState().editLocked; }

void CAlbumApp::SetEditLock(BOOL lock) {
  GetAlbumState().editLocked = lock ? TRUE : FALSE;
  CFrameWnd* frame = (CFrameWnd*)m_pMainWnd;
  if (frame) {
    if (CQVDoc* doc = (CQVDoc*)frame->GetActiveDocument()) doc->UpdateTitle();
  }
}

void CAlbumApp::OnEditLock() {
  CFrameWnd* frame = (CFrameWnd*)m_pMainWnd;
  CQVDoc* doc = frame ? (CQVDoc*)frame->GetActiveDocument() : nullptr;
  if (doc && doc->m_referenceMode) return;
  SetEditLock(!IsEditLocked());
}

void CAlbumApp::OnUpdateEditLock(CCmdUI* pCmdUI) { pCmdUI->SetCheck(IsEditLocked() ? 1 : 0); }
