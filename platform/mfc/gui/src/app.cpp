// The application object over a QApplication, threads, the program entry,
// profile values and the framework's message boxes.
#include "internal.h"

#include <algorithm>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

using namespace afxq;

namespace {
CWinApp* g_app = nullptr;
thread_local CWinThread* t_thread = nullptr;
int g_quitCode = 0;  // wParam of the WM_QUIT that ended the loop

std::vector<std::string>& Args() {
  static std::vector<std::string> a;
  return a;
}

// Strings the application object owns (its LPCTSTR members point into them).
const char* Keep(const std::string& s) {
  static std::vector<std::unique_ptr<char[]>> kept;
  std::unique_ptr<char[]> p(new char[s.size() + 1]);
  memcpy(p.get(), s.c_str(), s.size() + 1);
  kept.push_back(std::move(p));
  return kept.back().get();
}

CString LoadResString(UINT id) {
  CString s;
  s.LoadString(id);
  return s;
}

// Thrown by AfxEndThread on a worker thread and caught by its entry.
struct ThreadExit {
  UINT code;
};

int ReportErrorBox(LPCTSTR text, UINT type) { return AfxMessageBox(text, type); }

// Message boxes of exceptions (CException::ReportError) go through the
// framework's boxes once this library is loaded.
const bool kReportHookInstalled = (AfxSetReportErrorHook(&ReportErrorBox), true);

int g_waitCount = 0;
void WaitCursor(int nCode) {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    g_waitCount = std::max(0, g_waitCount + (nCode > 0 ? 1 : nCode < 0 ? -1 : 0));
    return;
  }
  if (nCode > 0) {
    ++g_waitCount;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else if (nCode < 0) {
    if (g_waitCount > 0) {
      --g_waitCount;
      QGuiApplication::restoreOverrideCursor();
    }
  } else if (g_waitCount > 0) {
    // After a message box: the wait cursor again.
    QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
  }
}
}  // namespace

// ---------------------------------------------------------------------------
// CWinThread

struct CWinThread::ThreadData {
  std::atomic<bool> started{false};
  // A worker's main window: that of the thread that started it (a worker
  // started for one construction's window finds that construction's frame).
  CWnd* creatorMainWnd = nullptr;
};

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0),
      m_pThreadData(new ThreadData), m_pfnThreadProc(nullptr), m_pThreadParams(nullptr) {}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread() {
  m_pfnThreadProc = pfnThreadProc;
  m_pThreadParams = pParam;
}

// User-interface thread objects alive on the GUI thread, latest last.
static std::vector<CWinThread*> g_uiThreads;

CWinThread::~CWinThread() {
  // Worker objects may end on their own thread; they were never listed.
  if (!m_pfnThreadProc) {
    g_uiThreads.erase(std::remove(g_uiThreads.begin(), g_uiThreads.end(), this), g_uiThreads.end());
    // Windows that outlive the object forget it (a later object may come
    // to the same address).
    if (QCoreApplication::instance() && IsGuiThread())
      for (CWnd::Impl* w : AllWindows())
        if (w->uiThread == this) w->uiThread = nullptr;
  }
  if (m_hThread) ::CloseHandle(m_hThread);
  delete m_pThreadData;
}

CWinThread::operator HANDLE() const { return this ? m_hThread : nullptr; }

static DWORD WINAPI ThreadEntry(LPVOID p) {
  auto* th = static_cast<CWinThread*>(p);
  t_thread = th;
  UINT code = 0;
  try {
    code = th->m_pfnThreadProc ? th->m_pfnThreadProc(th->m_pThreadParams) : 0;
  } catch (const ThreadExit& e) {
    code = e.code;
  }
  t_thread = nullptr;
  if (th->m_bAutoDelete) th->Delete();
  return code;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, void*) {
  if (m_pThreadData->started.exchange(true)) return FALSE;
  if (!m_pfnThreadProc) {
    // A user-interface thread: its object works on the GUI thread.
    EnsureApplication();
    CWinThread* saved = t_thread;
    t_thread = this;
    g_uiThreads.push_back(this);
    BOOL ok;
    {
      // Its windows are made here: they belong to this object, whichever
      // window's message started it.
      ServingScope scope(nullptr);
      ok = InitInstance();
    }
    t_thread = saved;
    if (std::find(g_uiThreads.begin(), g_uiThreads.end(), this) == g_uiThreads.end())
      return TRUE;  // ended (and deleted) itself inside InitInstance
    if (!ok) {
      g_uiThreads.erase(std::remove(g_uiThreads.begin(), g_uiThreads.end(), this), g_uiThreads.end());
      ExitInstance();
      if (m_bAutoDelete) Delete();
      return FALSE;
    }
    return TRUE;
  }
  if (CWinThread* creator = AfxGetThread()) m_pThreadData->creatorMainWnd = creator->GetMainWnd();
  DWORD id = 0;
  m_hThread = ::CreateThread(nullptr, nStackSize, &ThreadEntry, this, dwCreateFlags & CREATE_SUSPENDED, &id);
  m_nThreadID = id;
  return m_hThread != nullptr;
}

int CWinThread::GetThreadPriority() { return m_hThread ? ::GetThreadPriority(m_hThread) : THREAD_PRIORITY_NORMAL; }
BOOL CWinThread::SetThreadPriority(int nPriority) { return m_hThread ? ::SetThreadPriority(m_hThread, nPriority) : TRUE; }
// A running thread cannot be suspended from outside on this system.
DWORD CWinThread::SuspendThread() { return (DWORD)-1; }
DWORD CWinThread::ResumeThread() { return m_hThread ? ::ResumeThread(m_hThread) : (DWORD)-1; }
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}
CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  if (m_pMainWnd) return m_pMainWnd;
  if (m_pfnThreadProc && m_pThreadData->creatorMainWnd) return m_pThreadData->creatorMainWnd;
  return g_app && g_app != this ? g_app->m_pMainWnd : nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

namespace afxq {

IdleWatch*& CurrentIdleWatch() {
  static IdleWatch* watch = nullptr;
  return watch;
}

void NoteDelivered(const MSG& msg) {
  IdleWatch* watch = CurrentIdleWatch();
  if (!watch || watch->restart || !watch->thread) return;
  MSG copy = msg;
  if (watch->thread->IsIdleMessage(&copy)) watch->restart = true;
}

}  // namespace afxq

namespace {

// Input that reaches a Qt widget of its own (a field's typing, a click in a
// drop-down list) changes what the commands may do, whether or not a window
// procedure saw it as a message.
class IdleInputFilter : public QObject {
 public:
  explicit IdleInputFilter(IdleWatch* watch) : m_watch(watch) {}
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::InputMethod:
      case QEvent::FocusIn:
      case QEvent::WindowActivate:
      case QEvent::Close:
      case QEvent::Drop:
        m_watch->restart = true;
        break;
      default:
        break;
    }
    return false;
  }

 private:
  IdleWatch* m_watch;
};

}  // namespace

// Qt's event loop delivers input and drains the posted messages; the loop
// here runs the idle processing and ends at WM_QUIT. As with the Windows
// class library, idle processing runs once the messages are done and starts
// again only after a message for which IsIdleMessage holds: timer ticks and
// paints (tens a second while a view polls) leave the idle work alone.
int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG idle = 0;
  for (;;) {
    MSG msg;
    if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
      g_quitCode = (int)msg.wParam;
      return ExitInstance();
    }
    while (bIdle) {
      if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) break;
      if (!OnIdle(idle++)) bIdle = FALSE;
    }
    IdleWatch watch;
    watch.thread = this;
    IdleWatch* outer = CurrentIdleWatch();
    CurrentIdleWatch() = &watch;
    BOOL more;
    {
      IdleInputFilter filter(&watch);
      if (QCoreApplication* qapp = QCoreApplication::instance()) qapp->installEventFilter(&filter);
      more = PumpMessage();
      if (QCoreApplication* qapp = QCoreApplication::instance()) qapp->removeEventFilter(&filter);
    }
    CurrentIdleWatch() = outer;
    if (!more) return ExitInstance();
    if (watch.restart) {
      bIdle = TRUE;
      idle = 0;
    }
  }
}

BOOL CWinThread::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWinThread::PumpMessage() {
  MSG msg;
  if (!::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) ::WaitMessage();
  if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    g_quitCode = (int)msg.wParam;
    return FALSE;
  }
  return TRUE;
}

namespace {

BOOL CALLBACK CollectFrame(HWND hWnd, LPARAM lParam) {
  auto* frames = reinterpret_cast<std::vector<HWND>*>(lParam);
  if (dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hWnd))) frames->push_back(hWnd);
  return TRUE;
}

}  // namespace

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // Command UI of the main window and of every other frame of the
    // program: title, menus, bars and children. A program that keeps a frame
    // per open document (each with its own thread object on this one GUI
    // thread) has no main window of its own.
    std::vector<HWND> frames;
    CWnd* main = GetMainWnd();
    if (main && main->GetSafeHwnd()) frames.push_back(main->GetSafeHwnd());
    ::EnumWindows(CollectFrame, reinterpret_cast<LPARAM>(&frames));
    for (size_t i = 0; i < frames.size(); ++i) {
      HWND hFrame = frames[i];
      if (i > 0 && main && hFrame == main->GetSafeHwnd()) continue;
      CWnd* frame = CWnd::FromHandlePermanent(hFrame);
      if (!frame || !::IsWindow(hFrame) || !frame->IsWindowVisible()) continue;
      ::SendMessage(hFrame, WM_IDLEUPDATECMDUI, TRUE, 0);
      if (::IsWindow(hFrame)) frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    return TRUE;
  }
  return FALSE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  return pMsg && pMsg->message != WM_TIMER && pMsg->message != WM_PAINT && pMsg->message != WM_MOUSEMOVE;
}

int CWinThread::ExitInstance() { return 0; }
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

DWORD CWinThread::WaitForExit(DWORD dwMilliseconds) {
  if (!m_hThread) return 0;
  ::WaitForSingleObject(m_hThread, dwMilliseconds);
  return GetExitCode();
}

DWORD CWinThread::GetExitCode() const {
  DWORD code = 0;
  if (m_hThread) ::GetExitCodeThread(m_hThread, &code);
  return code;
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, void* lpSecurityAttrs) {
  auto* th = new CWinThread(pfnThreadProc, pParam);
  if (!th->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    th->m_bAutoDelete = TRUE;
    th->Delete();
    return nullptr;
  }
  th->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED)) th->ResumeThread();
  return th;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int, UINT nStackSize, DWORD dwCreateFlags,
                                  void* lpSecurityAttrs) {
  if (!pThreadClass) return nullptr;
  CObject* o = pThreadClass->CreateObject();
  auto* th = dynamic_cast<CWinThread*>(o);
  if (!th) {
    delete o;
    return nullptr;
  }
  if (!th->CreateThread(dwCreateFlags, nStackSize, lpSecurityAttrs)) return nullptr;
  return th;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete) {
  CWinThread* th = t_thread;
  // t_thread is per thread: a worker object here means its own thread calls.
  if (th && th->m_pfnThreadProc) {
    if (!bDelete) th->m_bAutoDelete = FALSE;
    throw ThreadExit{nExitCode};
  }
  // A user-interface thread object shares the GUI thread: it ends itself
  // (ExitInstance, then its deletion), never the application's loop. Outside
  // its InitInstance the caller is the latest such object still alive.
  if ((!th || th == g_app) && IsGuiThread() && !g_uiThreads.empty()) {
    th = UiThreadOfWindow(ServingWindow());
    if (!th) th = g_uiThreads.back();
  }
  if (th && !th->m_pfnThreadProc && th != g_app) {
    g_uiThreads.erase(std::remove(g_uiThreads.begin(), g_uiThreads.end(), th), g_uiThreads.end());
    th->ExitInstance();
    if (bDelete) th->Delete();
    return;
  }
  // The application's own thread ends the program's loop.
  ::PostQuitMessage((int)nExitCode);
}

namespace afxq {
CWinThread* UiThreadOfWindow(HWND h) {
  // The window's own object, else the nearest parent's or owner's; an
  // object that has ended no longer answers.
  for (int depth = 0; h && depth < 256; ++depth) {
    CWnd::Impl* w = ImplOf(h);
    if (!w) break;
    if (w->uiThread && std::find(g_uiThreads.begin(), g_uiThreads.end(), w->uiThread) != g_uiThreads.end())
      return w->uiThread;
    h = w->parent ? w->parent : w->owner;
  }
  return nullptr;
}

CWinThread* UiThreadForNewWindow(HWND parent) {
  if (!IsGuiThread()) return nullptr;
  if (CWinThread* th = UiThreadOfWindow(parent)) return th;
  CWinThread* th = AfxGetThread();
  return th && th != g_app && !th->m_pfnThreadProc ? th : nullptr;
}
}  // namespace afxq

// On the GUI thread the answer is the user-interface thread object whose
// window is being served (every construction's window has its own), else the
// object whose InitInstance runs, else the application.
CWinThread* AFXAPI AfxGetThread() {
  if (!IsGuiThread()) return t_thread;
  if (HWND h = ServingWindow()) {
    if (CWinThread* th = UiThreadOfWindow(h)) return th;
    if (ImplOf(h)) return g_app;
  }
  if (t_thread) return t_thread;
  return g_app;
}

BOOL AFXAPI AfxIsGuiThread() { return IsGuiThread() ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// CCommandLineInfo

CCommandLineInfo::CCommandLineInfo()
    : m_bShowSplash(TRUE), m_bRunEmbedded(FALSE), m_bRunAutomated(FALSE), m_nShellCommand(FileNew) {}
CCommandLineInfo::~CCommandLineInfo() {}

void CCommandLineInfo::ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL) {
  if (!pszParam) return;
  if (bFlag) {
    CString p(pszParam);
    if (p.CompareNoCase("p") == 0) m_nShellCommand = FilePrint;
    else if (p.CompareNoCase("pt") == 0) m_nShellCommand = FilePrintTo;
    else if (p.CompareNoCase("dde") == 0) m_nShellCommand = FileDDE;
    else if (p.CompareNoCase("Unregister") == 0 || p.CompareNoCase("Unregserver") == 0) m_nShellCommand = AppUnregister;
    else if (p.CompareNoCase("Embedding") == 0) { m_bRunEmbedded = TRUE; m_bShowSplash = FALSE; }
    else if (p.CompareNoCase("Automation") == 0) { m_bRunAutomated = TRUE; m_bShowSplash = FALSE; }
    else if (p.CompareNoCase("nologo") == 0) m_bShowSplash = FALSE;
    return;
  }
  if (m_nShellCommand == FilePrintTo && !m_strFileName.IsEmpty()) {
    if (m_strPrinterName.IsEmpty()) m_strPrinterName = pszParam;
    else if (m_strDriverName.IsEmpty()) m_strDriverName = pszParam;
    else if (m_strPortName.IsEmpty()) m_strPortName = pszParam;
    return;
  }
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}

// ---------------------------------------------------------------------------
// CWinApp

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
    : m_pszAppName(lpszAppName ? Keep(lpszAppName) : nullptr), m_hInstance(nullptr), m_hPrevInstance(nullptr),
      m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL), m_pszExeName(nullptr), m_pszHelpFilePath(nullptr),
      m_pszProfileName(nullptr), m_pszRegistryKey(nullptr), __argc_store(0), m_nWaitCursorCount(0),
      m_hcurWaitCursorRestore(nullptr) {
  g_app = this;
  m_bAutoDelete = FALSE;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

void PASCAL CWinApp::SetArguments(int argc, char** argv) {
  Args().clear();
  for (int i = 0; i < argc && argv && argv[i]; ++i) Args().push_back(argv[i]);
}

HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursor(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(12)), lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursor(nullptr, lpszCursorName); }
HCURSOR CWinApp::LoadOEMCursor(UINT nIDCursor) const {
  // OCR_* numbers are the IDC_* ordinals.
  return ::LoadCursor(nullptr, MAKEINTRESOURCE(nIDCursor));
}
HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const {
  return ::LoadIcon(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCE(14)), lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIcon(nullptr, lpszIconName); }
HICON CWinApp::LoadOEMIcon(UINT nIDIcon) const { return ::LoadIcon(nullptr, MAKEINTRESOURCE(nIDIcon)); }

// ---- Profile values

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  if (!lpszRegistryKey) return;
  m_pszRegistryKey = Keep(lpszRegistryKey);
  // With the registry, the profile name is the application's name.
  m_pszProfileName = Keep(m_pszAppName ? m_pszAppName : "");
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString s = LoadResString(nIDRegistryKey);
  SetRegistryKey((LPCTSTR)s);
}

HKEY CWinApp::GetAppRegistryKey() {
  if (!m_pszRegistryKey || !m_pszProfileName) return nullptr;
  HKEY soft = nullptr, company = nullptr, app = nullptr;
  DWORD disp = 0;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                     &soft, &disp) != ERROR_SUCCESS)
    return nullptr;
  if (RegCreateKeyEx(soft, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                     &company, &disp) == ERROR_SUCCESS) {
    RegCreateKeyEx(company, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &app,
                   &disp);
  }
  if (soft) RegCloseKey(soft);
  if (company) RegCloseKey(company);
  return app;
}

HKEY CWinApp::GetSectionKey(LPCTSTR lpszSection) {
  HKEY app = GetAppRegistryKey();
  if (!app || !lpszSection) return nullptr;
  HKEY section = nullptr;
  DWORD disp = 0;
  RegCreateKeyEx(app, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr, &section, &disp);
  RegCloseKey(app);
  return section;
}

namespace {
// The per-user profile file of an application without a registry key.
std::string ProfilePath(LPCTSTR name) {
  std::string n = name && *name ? name : "app.ini";
  if (n.find('/') != std::string::npos || n.find('\\') != std::string::npos) return n;
  const char* cfg = getenv("XDG_CONFIG_HOME");
  std::string dir = cfg && *cfg ? cfg : std::string(getenv("HOME") ? getenv("HOME") : ".") + "/.config";
  return dir + "/" + n;
}
}  // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return (UINT)nDefault;
    DWORD type = 0, value = 0, size = sizeof value;
    LONG r = RegQueryValueEx(k, lpszEntry, nullptr, &type, (LPBYTE)&value, &size);
    RegCloseKey(k);
    return r == ERROR_SUCCESS && type == REG_DWORD ? (UINT)value : (UINT)nDefault;
  }
  return ::GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, ProfilePath(m_pszProfileName).c_str());
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    DWORD v = (DWORD)nValue;
    LONG r = RegSetValueEx(k, lpszEntry, 0, REG_DWORD, (const BYTE*)&v, sizeof v);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }
  char buf[16];
  snprintf(buf, sizeof buf, "%d", nValue);
  return ::WritePrivateProfileString(lpszSection, lpszEntry, buf, ProfilePath(m_pszProfileName).c_str());
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
  CString def = lpszDefault ? lpszDefault : "";
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return def;
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueEx(k, lpszEntry, nullptr, &type, nullptr, &size);
    CString value;
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
      r = RegQueryValueEx(k, lpszEntry, nullptr, &type, (LPBYTE)value.GetBuffer((int)size + 1), &size);
      value.ReleaseBuffer();
    } else {
      r = ERROR_FILE_NOT_FOUND;
    }
    RegCloseKey(k);
    return r == ERROR_SUCCESS ? value : def;
  }
  std::vector<char> buf(4096);
  ::GetPrivateProfileString(lpszSection, lpszEntry, def, buf.data(), (DWORD)buf.size(), ProfilePath(m_pszProfileName).c_str());
  return CString(buf.data());
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
  if (m_pszRegistryKey) {
    if (!lpszEntry) {
      // A null entry deletes the whole section.
      HKEY app = GetAppRegistryKey();
      if (!app) return FALSE;
      LONG r = RegDeleteKey(app, lpszSection);
      RegCloseKey(app);
      return r == ERROR_SUCCESS;
    }
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    LONG r;
    if (!lpszValue) r = RegDeleteValue(k, lpszEntry);
    else r = RegSetValueEx(k, lpszEntry, 0, REG_SZ, (const BYTE*)lpszValue, (DWORD)strlen(lpszValue) + 1);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }
  return ::WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, ProfilePath(m_pszProfileName).c_str());
}

BOOL CWinApp::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
  if (!ppData || !pBytes) return FALSE;
  *ppData = nullptr;
  *pBytes = 0;
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    DWORD type = 0, size = 0;
    LONG r = RegQueryValueEx(k, lpszEntry, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && type == REG_BINARY) {
      *ppData = new BYTE[size ? size : 1];
      r = RegQueryValueEx(k, lpszEntry, nullptr, &type, *ppData, &size);
      if (r == ERROR_SUCCESS) *pBytes = size;
      else {
        delete[] *ppData;
        *ppData = nullptr;
      }
    }
    RegCloseKey(k);
    return *ppData != nullptr;
  }
  // Profile files keep binary values as hexadecimal text ('A' + nibble, as the
  // class library writes them).
  CString s = GetProfileString(lpszSection, lpszEntry, nullptr);
  if (s.IsEmpty() || s.GetLength() % 2) return FALSE;
  UINT n = (UINT)s.GetLength() / 2;
  *ppData = new BYTE[n];
  for (UINT i = 0; i < n; ++i) (*ppData)[i] = (BYTE)(((s[(int)(2 * i)] - 'A') << 4) | (s[(int)(2 * i + 1)] - 'A'));
  *pBytes = n;
  return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
  if (m_pszRegistryKey) {
    HKEY k = GetSectionKey(lpszSection);
    if (!k) return FALSE;
    LONG r = RegSetValueEx(k, lpszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(k);
    return r == ERROR_SUCCESS;
  }
  std::string hex;
  for (UINT i = 0; i < nBytes; ++i) {
    hex += (char)('A' + (pData[i] >> 4));
    hex += (char)('A' + (pData[i] & 0x0F));
  }
  return WriteProfileString(lpszSection, lpszEntry, hex.c_str());
}

// ---- Command line, start and loop

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const auto& a = Args();
  for (size_t i = 1; i < a.size(); ++i) {
    const char* p = a[i].c_str();
    // "/p" is a flag; "/home/user/x" is an absolute path. A switch
    // character alone is a switch with no text, never a file name.
    BOOL flag = *p == '-' || (*p == '/' && !strchr(p + 1, '/'));
    if (flag) ++p;
    rCmdInfo.ParseParam(p, flag, i + 1 == a.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr);
      return TRUE;
    case CCommandLineInfo::FileOpen:
      // The file named on the command line, as MFC opens it.
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::AppUnregister:
      return FALSE;
    default:
      return TRUE;
  }
}

BOOL CWinApp::InitApplication() { return TRUE; }
BOOL CWinApp::InitInstance() { return TRUE; }
// The program's exit code is the one given to PostQuitMessage.
int CWinApp::ExitInstance() { return g_quitCode; }
int CWinApp::Run() {
  if (!m_pMainWnd && AfxGetMainWnd() == nullptr) {
    // Nothing to run for: end as Windows programs do without a main window.
  }
  return CWinThread::Run();
}
BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
  // Without an icon the box gets the one of its buttons.
  if (!(nType & MB_ICONMASK)) {
    UINT t = nType & MB_TYPEMASK;
    nType |= (t == MB_OK || t == MB_OKCANCEL) ? MB_ICONEXCLAMATION
             : (t == MB_YESNO || t == MB_YESNOCANCEL) ? MB_ICONQUESTION
                                                      : 0;
  }
  CWnd* owner = AfxGetMainWnd();
  HWND hOwner = owner && owner->GetSafeHwnd() && owner->IsWindowEnabled() ? owner->GetSafeHwnd() : nullptr;
  if (CWnd* active = CWnd::GetActiveWindow()) hOwner = active->GetSafeHwnd();
  int r = ShowMessageBox(hOwner, lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
  if (m_nWaitCursorCount > 0) DoWaitCursor(0);
  return r;
}

void CWinApp::DoWaitCursor(int nCode) {
  m_nWaitCursorCount = std::max(0, m_nWaitCursorCount + (nCode > 0 ? 1 : nCode < 0 ? -1 : 0));
  WaitCursor(nCode);
}

// No help viewer on this system: help requests are ignored.
void CWinApp::WinHelp(DWORD_PTR, UINT) {}

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->GetSafeHwnd()) m_pMainWnd->SendMessage(WM_CLOSE);
  else ::PostQuitMessage(0);
}

// ---------------------------------------------------------------------------
// Entry and globals

BOOL AFXAPI AfxWinInit(int argc, char** argv) {
  if (argc > 0 && argv) CWinApp::SetArguments(argc, argv);
  if (!QCoreApplication::instance()) {
    static int s_argc = 0;
    static std::vector<char*> s_argv;
    if (argc > 0 && argv) {
      UseOffscreenWithoutDisplay();
      s_argc = argc;
      s_argv.assign(argv, argv + argc);
      s_argv.push_back(nullptr);
      auto* app = new QApplication(s_argc, s_argv.data());
      app->setQuitOnLastWindowClosed(false);
    } else {
      EnsureApplication();
    }
  }
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) app->setQuitOnLastWindowClosed(false);
  UseSystemDisabledText();
  WatchHeldKeys();
  CWinApp* app = g_app;
  if (!app) return TRUE;
  app->m_hInstance = AfxGetInstanceHandle();
  const auto& a = Args();
  std::string exe = a.empty() ? std::string() : a[0];
  if (exe.empty()) {
    // Without arguments: the running program's file.
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    exe = n > 0 ? std::string(buf, (size_t)n) : std::string("app");
  }
  size_t slash = exe.find_last_of("/\\");
  if (slash != std::string::npos) exe = exe.substr(slash + 1);
  size_t dot = exe.find_last_of('.');
  if (dot != std::string::npos && dot > 0) exe = exe.substr(0, dot);
  bool given = argc > 0 && argv;  // arguments given now replace earlier ones
  if (!app->m_pszExeName || given) app->m_pszExeName = Keep(exe);
  if (!app->m_pszAppName) {
    // The application title string (AFX_IDS_APP_TITLE), else the program's name.
    CString title;
    if (title.LoadString(0xE000) && !title.IsEmpty()) app->m_pszAppName = Keep((LPCTSTR)title);
    else app->m_pszAppName = Keep(exe);
  }
  std::string cmd;
  for (size_t i = 1; i < a.size(); ++i) {
    if (i > 1) cmd += ' ';
    cmd += a[i].find(' ') != std::string::npos ? "\"" + a[i] + "\"" : a[i];
  }
  if (!app->m_lpCmdLine || given) app->m_lpCmdLine = const_cast<LPTSTR>(Keep(cmd));
  if (!app->m_pszProfileName) app->m_pszProfileName = Keep(std::string(app->m_pszExeName) + ".INI");
  app->__argc_store = (int)a.size();
  return TRUE;
}

void AFXAPI AfxWinTerm() {
  // Windows left behind by the program are destroyed before the application goes.
  for (CWnd::Impl* w : AllWindows())
    if (!(w->style & WS_CHILD) && w->wnd && ImplOf(w->Handle())) w->wnd->DestroyWindow();
}

int AFXAPI AfxWinMain(int argc, char** argv) {
  // `--help`, `--version` and a missing display end the program here,
  // before a window system is looked for.
  if (int answered = AnswerCommandLine(argc, argv); answered >= 0) return answered;
  if (!AfxWinInit(argc, argv)) return -1;
  CWinApp* app = g_app;
  if (!app) return -1;
  StartFontWarmUp();
  int code;
  if (!app->InitApplication() || !app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  FinishFontWarmUp();
  AfxWinTerm();
  return code;
}

CWinApp* AFXAPI AfxGetApp() { return g_app; }

CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* th = AfxGetThread();
  if (th) return th->GetMainWnd();
  return g_app ? g_app->m_pMainWnd : nullptr;
}

LPCTSTR AFXAPI AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : ""; }

BOOL AFXAPI AfxPumpMessage() {
  if (CWinThread* th = AfxGetThread()) return th->PumpMessage();
  MSG msg;
  if (!::GetMessage(&msg, nullptr, 0, 0)) return FALSE;
  ::TranslateMessage(&msg);
  ::DispatchMessage(&msg);
  return TRUE;
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  int r = 0;
  auto show = [&] {
    if (g_app) r = g_app->DoMessageBox(lpszText, nType, nIDHelp);
    else r = ShowMessageBox(nullptr, lpszText, AfxGetAppName(), nType);
  };
  if (QCoreApplication::instance() && !IsGuiThread()) RunOnGuiThread(show);
  else show();
  return r;
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString s = LoadResString(nIDPrompt);
  if (nIDHelp == (UINT)-1) nIDHelp = nIDPrompt;
  return AfxMessageBox((LPCTSTR)s, nType, nIDHelp);
}

// AfxFormatString1/2 come from the core library (string.cpp).

CWaitCursor::CWaitCursor() {
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(1);
  else WaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(-1);
  else WaitCursor(-1);
}
void CWaitCursor::Restore() {
  if (CWinApp* a = AfxGetApp()) a->DoWaitCursor(0);
  else WaitCursor(0);
}
