// The joined-photo tool's thread object, frame and toolbar.
#include "ConnectTool.h"
#include "image_res.h"

#include <rc/resources.h>

#include <cstring>

// Runs the joined-photo tool as a frame window inside the host program. InitInstance copies the
// photo paths from the host into a new frame before creating it, because the view loads the photos
// during that creation. While the tool runs, OnIdle keeps it in front of the host window. Closing
// goes through the frame's DestroyWindow, which asks about unsaved work, saves the bar state,
// enables the host window again and finally ends the thread object. Yields null when the
// application object is not a CConnectHost.
CConnectHost* ConnectGetHost() { return dynamic_cast<CConnectHost*>(AfxGetApp()); }

// ---------------------------------------------------------------------------
// Thread object

IMPLEMENT_DYNCREATE(CConnectThreadWnd, CWinThread)

BEGIN_MESSAGE_MAP(CConnectThreadWnd, CCmdTarget)
END_MESSAGE_MAP()

CConnectThreadWnd::CConnectThreadWnd() : m_pFrame(nullptr) {
  // The tool's menus, dialogs and pictures are this library's resources.
  m_hOldResource = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
}

// Puts back the resource handle saved by the constructor. The object must therefore outlive the
// last menu, string or dialog the tool loads.
CConnectThreadWnd::~CConnectThreadWnd() { AfxSetResourceHandle(m_hOldResource); }

// Returns TRUE even when the window could not be made; failure shows in a null m_pFrame and in the
// host's m_nConnectRunning being 0.
BOOL CConnectThreadWnd::InitInstance() {
  CWaitCursor wait;
  CConnectHost* host = ConnectGetHost();
  CWinApp* app = AfxGetApp();
  CWnd* hostWnd = app ? app->m_pMainWnd : nullptr;
  CConnectFrmWnd* frame = new CConnectFrmWnd;
  m_pFrame = frame;
  if (host) {
    host->m_pConnectFrame = frame;
    // These must be set before Create: the view's OnCreate runs inside that call and reads both
    // paths from the frame.
    frame->m_strPath1 = host->m_strConnectPath1;
    frame->m_strPath2 = host->m_strConnectPath2;
    frame->m_strName = host->m_strConnectName;
  }
  frame->m_pThread = this;
  frame->m_pHostWnd = hostWnd;
  // Without a host the creation is not attempted and control goes straight to the failure branch.
  if (host && frame->Create(nullptr, "つなぎ写真", WS_OVERLAPPEDWINDOW, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0),
                            CWnd::GetDesktopWindow())) {
    frame->m_pHostWnd = hostWnd;
    m_pMainWnd = frame;
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    host->m_nConnectRunning = 1;
    // Timer 0 fires every 2000 ms until ExitInstance kills it by the same number.
    frame->SetTimer(0, 2000, nullptr);
  } else {
    // The frame object is left alone: a window that failed in its creation
    // may already have been released by the framework.
    m_pFrame = nullptr;
    m_pMainWnd = nullptr;
    if (host) host->m_pConnectFrame = nullptr;
    ::MessageBox(nullptr, "つなぎ写真処理の起動に失敗しました。", "つなぎ写真", MB_OK | MB_ICONSTOP);
    if (host) host->m_nConnectRunning = 0;
    // No frame will reach DestroyWindow in this case, so the host window has to be enabled here.
    if (hostWnd) hostWnd->EnableWindow(TRUE);
  }
  return TRUE;
}

// Gives the tool a modal feel: if the host window is found in the foreground, the frame takes its
// place.
BOOL CConnectThreadWnd::OnIdle(LONG lCount) {
  if (m_pFrame && m_pFrame->GetSafeHwnd() && m_pFrame->m_pHostWnd &&
      ::GetForegroundWindow() == m_pFrame->m_pHostWnd->GetSafeHwnd())
    m_pFrame->SetForegroundWindow();
  return CWinThread::OnIdle(lCount);
}

// The timer can be killed only while m_pFrame and its window exist, so DestroyWindow calls this
// before clearing the pointer and destroying the window.
int CConnectThreadWnd::ExitInstance() {
  if (m_pFrame && m_pFrame->GetSafeHwnd()) m_pFrame->KillTimer(0);
  return CWinThread::ExitInstance();
}

// ---------------------------------------------------------------------------
// Frame

IMPLEMENT_DYNAMIC(CConnectFrmWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CConnectFrmWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SETTINGCHANGE()
  ON_COMMAND(ID_CONNECT_EXIT, OnExit)
  ON_COMMAND(ID_CONNECT_TOOLBAR, OnToolBar)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_TOOLBAR, OnUpdateToolBar)
  ON_COMMAND(ID_CONNECT_LARGEBAR, OnLargeBar)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_LARGEBAR, OnUpdateLargeBar)
END_MESSAGE_MAP()

namespace {
// The view looks the last two panes up by these ids when it writes the zoom and the size.
const UINT kIndicators[] = {ID_SEPARATOR, IDS_CONNECT_ZOOMPANE, IDS_CONNECT_SIZEPANE};
const CSize kButtonImage(34, 27);
}  // namespace

CConnectFrmWnd::CConnectFrmWnd()
    : m_nLargeBar(1), m_pHostWnd(nullptr), m_hIcon(nullptr), m_pView(nullptr), m_pThread(nullptr) {
  m_bAutoDeleteFrame = TRUE;
}

CConnectFrmWnd::~CConnectFrmWnd() {
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

int CConnectFrmWnd::OnCreate(LPCREATESTRUCT lpcs) {
  m_nLargeBar = (int)AfxGetApp()->GetProfileInt(CONNECT_SECTION, "LargeBar", 1);
  // The base call creates the view through OnCreateClient. A photo that cannot be loaded fails
  // here, and the -1 makes the whole frame creation fail.
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                 CBRS_SIZE_DYNAMIC | CBRS_BORDER_BOTTOM) ||
      !m_wndToolBar.LoadToolBar(IDR_CONNECT_BAR))
    return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(kIndicators, 3)) return -1;
  m_wndToolBar.SetFullColorImage(IDB_CONNECT_BAR, RGB(255, 0, 255), kButtonImage.cx, kButtonImage.cy);
  static const TOOLBAR_TEXT_INFO texts[] = {{0, "保存"}, {1, "回転"}, {2, "つなぎ"}, {3, "設定"}};
  m_wndToolBar.InitToolBarText(texts, 4, kButtonImage);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  // Docking must be enabled on both the bar and the frame before DockControlBar is called.
  EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.SetWindowText("つなぎツールバー");
  DockControlBar(&m_wndToolBar);
  ApplyBarSize();
  LoadBarState(CONNECT_BARSTATE);
  // The view loaded its photos before the status bar had a window, so the first zoom and size text
  // is written now.
  if (m_pView) m_pView->ShowStatus(0);
  m_hIcon = ::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(IDI_CONNECT));
  if (m_hIcon) SetIcon(m_hIcon, TRUE);
  return 0;
}

BOOL CConnectFrmWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  m_pView = new CConnectView;
  if (!m_pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST,
                       pContext)) {
    // A view whose creation failed has been released with its window.
    m_pView = nullptr;
    return FALSE;
  }
  SetActiveView(m_pView);
  // The bar has no window yet at this point; ShowStatus checks the handle and returns until it has
  // one.
  m_pView->m_pStatus = &m_wndStatusBar;
  if (m_menu.LoadMenu(IDR_CONNECT_MENU)) SetMenu(&m_menu);
  return TRUE;
}

void CConnectFrmWnd::ApplyBarSize() {
  m_wndToolBar.ChangeBarSize(m_nLargeBar, kButtonImage);
  m_wndToolBar.RefreshFloatingBar(m_nLargeBar);
  // A new button size changes the height of the bar, so the view has to be fitted again
  // afterwards.
  RecalcLayout();
}

// The bar state: whether each bar is shown.
void CConnectFrmWnd::LoadBarState(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  // A value that was not stored yet counts as 1, so both bars are shown on first use.
  ShowControlBar(&m_wndToolBar, app->GetProfileInt(section, "ToolBar", 1) ? TRUE : FALSE, FALSE);
  ShowControlBar(&m_wndStatusBar, app->GetProfileInt(section, "StatusBar", 1) ? TRUE : FALSE, FALSE);
}

// Must run while the frame is still on screen, since IsWindowVisible also depends on the parent
// being visible.
void CConnectFrmWnd::SaveBarState(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt(section, "ToolBar", m_wndToolBar.IsWindowVisible() ? 1 : 0);
  app->WriteProfileInt(section, "StatusBar", m_wndStatusBar.IsWindowVisible() ? 1 : 0);
}

void CConnectFrmWnd::OnDestroy() {
  AfxGetApp()->WriteProfileInt(CONNECT_SECTION, "LargeBar", m_nLargeBar);
  CFrameWnd::OnDestroy();
}

void CConnectFrmWnd::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CFrameWnd::OnSettingChange(uFlags, lpszSection);
  static const TOOLBAR_TEXT_INFO texts[] = {{0, "保存"}, {1, "回転"}, {2, "つなぎ"}, {3, "設定"}};
  // Repeats the text and size setup from OnCreate, so the bar follows changed system settings.
  m_wndToolBar.InitToolBarText(texts, 4, kButtonImage);
  ApplyBarSize();
}

void CConnectFrmWnd::OnExit() { DestroyWindow(); }

void CConnectFrmWnd::OnToolBar() { ShowControlBar(&m_wndToolBar, !m_wndToolBar.IsWindowVisible(), FALSE); }

void CConnectFrmWnd::OnUpdateToolBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndToolBar.IsWindowVisible() ? 1 : 0); }

void CConnectFrmWnd::OnLargeBar() {
  m_nLargeBar = m_nLargeBar ? 0 : 1;
  ApplyBarSize();
}

void CConnectFrmWnd::OnUpdateLargeBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_nLargeBar ? 1 : 0); }

namespace {
// Depth-first search from hwnd and its following siblings for a captioned
// window with a parent or owner whose title is the given text.
HWND FindCaptioned(HWND hwnd, const char* title) {
  for (; hwnd; hwnd = ::GetWindow(hwnd, GW_HWNDNEXT)) {
    if ((::GetWindowLong(hwnd, GWL_STYLE) & WS_DLGFRAME) &&
        (::GetParent(hwnd) || ::GetWindow(hwnd, GW_OWNER))) {
      // Titles are cut to 255 characters before the comparison, which needs an exact match.
      char text[256] = {0};
      ::GetWindowText(hwnd, text, sizeof text);
      if (std::strcmp(text, title) == 0) return hwnd;
    }
    // The children of a window are searched before its next sibling; a null child ends that branch
    // at once.
    if (HWND found = FindCaptioned(::GetWindow(hwnd, GW_CHILD), title)) return found;
  }
  return nullptr;
}
}  // namespace

// Returns FALSE with nothing changed when the user declines to drop unsaved work, and No is the
// default button. The remaining steps depend on their order.
BOOL CConnectFrmWnd::DestroyWindow() {
  if (m_pView && m_pView->m_unsaved) {
    CString caption, text;
    caption.LoadString(IDS_CONNECT_CAPTION);
    text.LoadString(IDS_CONNECT_UNSAVED);
    if (MessageBox(text, caption, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return FALSE;
  }
  SaveBarState(CONNECT_BARSTATE);
  CConnectHost* host = ConnectGetHost();
  if (host) host->m_nConnectRunning = 0;
  if (HWND viewer = FindCaptioned(::GetTopWindow(nullptr), "Norvix")) ::SendMessage(viewer, WM_CLOSE, 0, 0);
  // Done before the frame goes: a window that is still disabled could not be activated in its
  // place.
  if (m_pHostWnd && m_pHostWnd->GetSafeHwnd()) m_pHostWnd->EnableWindow(TRUE);
  // The thread object ends with its frame. It lives on the GUI thread, so it
  // is ended here directly rather than by leaving a message loop of its own.
  CConnectThreadWnd* thread = m_pThread;
  // Comes before m_pFrame is cleared, or the timer would not be killed.
  if (thread) thread->ExitInstance();
  if (host && host->m_pConnectFrame == this) host->m_pConnectFrame = nullptr;
  if (thread) thread->m_pFrame = nullptr;
  m_pThread = nullptr;
  // After this call the object is gone, so the lines below use only local variables.
  BOOL done = CFrameWnd::DestroyWindow();  // the frame deletes itself
  if (thread) {
    thread->m_pMainWnd = nullptr;
    // The thread object's destructor restores the resource handle, so this comes last.
    thread->Delete();
  }
  return done;
}
