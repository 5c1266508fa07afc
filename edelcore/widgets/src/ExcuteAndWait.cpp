#include "widgets/ExcuteAndWait.h"

#include <afxcmn.h>
#include <win/argvproc.h>

#include <string>

// A hidden window on the windows' thread: the runner's thread hands it the
// calls that touch the notify window (enabling, disabling), since windows
// are served on that thread only. It removes itself when told to.
class CExcuteAndWaitHelper : public CWnd {
 public:
  enum { WM_RUN_CALL = WM_USER + 1, WM_RUN_DONE = WM_USER + 2 };
  struct Call {
    void (*fn)(CExcuteAndWait*, LPARAM);
    CExcuteAndWait* runner;
    LPARAM arg;
  };
  BOOL CreateHidden() {
    return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_RUN_CALL) {
      auto* call = reinterpret_cast<Call*>(lParam);
      call->fn(call->runner, call->arg);
      return 0;
    }
    if (message == WM_RUN_DONE) {
      DestroyWindow();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void PostNcDestroy() override { delete this; }
};

IMPLEMENT_DYNCREATE(CExcuteAndWait, CWinThread)

CExcuteAndWait::CExcuteAndWait() {
  m_pfnThreadProc = &CExcuteAndWait::ThreadProc;
  m_pThreadParams = this;
  m_bAutoDelete = TRUE;
}

CExcuteAndWait::CExcuteAndWait(const CString& application, const std::vector<CString>& arguments,
                               CWnd* pNotifyWnd)
    : CExcuteAndWait() {
  m_strApplication = application;
  m_arguments = arguments;
  m_pNotifyWnd = pNotifyWnd;
  m_hNotifyWnd = pNotifyWnd ? pNotifyWnd->GetSafeHwnd() : nullptr;
  // Made here, on the windows' thread, where the runner is created.
  auto* helper = new CExcuteAndWaitHelper;
  if (helper->CreateHidden()) m_pHelper = helper;
  else delete helper;
}

CExcuteAndWait::~CExcuteAndWait() {
  if (m_hProcess) ::CloseHandle(m_hProcess);
  if (m_pHelper) ::PostMessage(m_pHelper->GetSafeHwnd(), CExcuteAndWaitHelper::WM_RUN_DONE, 0, 0);
}

UINT CExcuteAndWait::ThreadProc(LPVOID param) {
  auto* self = static_cast<CExcuteAndWait*>(param);
  self->InitInstance();
  return (UINT)self->Run();
}

void CExcuteAndWait::OnWindowThread(void (*fn)(CExcuteAndWait*, LPARAM), LPARAM arg) {
  if (!m_pHelper || !m_hNotifyWnd) return;
  CExcuteAndWaitHelper::Call call = {fn, this, arg};
  ::SendMessage(m_pHelper->GetSafeHwnd(), CExcuteAndWaitHelper::WM_RUN_CALL, 0, (LPARAM)&call);
}

BOOL CExcuteAndWait::InitInstance() {
  // By handle: a notify window closed meanwhile is left alone.
  auto enable = [](CExcuteAndWait* self, LPARAM on) {
    if (::IsWindow(self->m_hNotifyWnd)) ::EnableWindow(self->m_hNotifyWnd, (BOOL)on);
  };
  OnWindowThread(enable, FALSE);

  std::vector<std::string> args;
  args.emplace_back((LPCTSTR)m_strApplication);
  for (const CString& a : m_arguments) args.emplace_back((LPCTSTR)a);
  STARTUPINFO si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi = {};
  BOOL started = !m_strApplication.IsEmpty() && win::CreateProcessArgs(args, 0, nullptr, nullptr, &si, &pi);
  if (started) {
    m_hProcess = pi.hProcess;
    if (pi.hThread) ::CloseHandle(pi.hThread);
    ::WaitForSingleObject(m_hProcess, INFINITE);
  } else {
    DWORD err = ::GetLastError();
    if (m_strApplication.IsEmpty()) err = ERROR_FILE_NOT_FOUND;
    char text[512] = "";
    ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, err, LANG_USER_DEFAULT, text, sizeof text, nullptr);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
  }
  OnWindowThread(enable, TRUE);
  DWORD code = 0;
  if (!m_hProcess || !::GetExitCodeProcess(m_hProcess, &code)) code = 0;
  // The exit code is not passed on: the owner learns only that the
  // program ran.
  // Sent through the windows' thread, which drops it when the window has gone.
  if (m_hNotifyWnd) ::SendMessage(m_hNotifyWnd, WM_EXCUTE_END, started ? 0 : (WPARAM)-1, 0);
  return TRUE;
}

// Nothing is left to do once the program has ended: the thread ends.
int CExcuteAndWait::Run() { return ExitInstance(); }

// ---- Progress dialog -----------------------------------------------------

CProgressBarDlg::CProgressBarDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CProgressBarDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PROGRESS, m_Progress);
}

BOOL CProgressBarDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect rc;
  GetWindowRect(&rc);
  int cx = ::GetSystemMetrics(SM_CXFULLSCREEN) / 2;
  int cy = ::GetSystemMetrics(SM_CYFULLSCREEN) / 2;
  rc.OffsetRect(cx - rc.CenterPoint().x, cy - rc.CenterPoint().y);
  MoveWindow(&rc);
  return TRUE;
}

void CProgressBarDlg::Start(const CString& title) {
  m_Progress.SetRange32(0, 100);
  m_Progress.SetPos(0);
  m_Progress.SetStep(1);
  SetWindowText(title);
  PumpPaintMessages();
}

int CProgressBarDlg::GetPos() { return m_Progress.GetPos(); }

void CProgressBarDlg::StepTo(int n) {
  PumpPaintMessages();
  if (n == 0) {
    m_Progress.SetPos(0);
    return;
  }
  // The bar never goes back: a smaller target leaves it where it is.
  while (m_Progress.GetPos() < n && m_Progress.GetPos() < 100) m_Progress.StepIt();
}

void CProgressBarDlg::PumpPaintMessages() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  while (::PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
  }
  while (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}
