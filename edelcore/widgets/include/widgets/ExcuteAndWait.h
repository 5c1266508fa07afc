// Running another program and waiting for it without blocking the windows:
// a thread of its own starts the program (by its path and an argument list,
// never through a shell), keeps the notify window disabled until it ends,
// and then sends that window message 0x464 (wParam 0 when the program ran,
// -1 when it could not be started). The object deletes itself when done.
#pragma once
#include <afxcmn.h>

#include <vector>

class CExcuteAndWaitHelper;

class CExcuteAndWait : public CWinThread {
  DECLARE_DYNCREATE(CExcuteAndWait)
 public:
  enum { WM_EXCUTE_END = WM_USER + 100 };
  CExcuteAndWait();
  // The program's path and its arguments, each passed on as given.
  CExcuteAndWait(const CString& application, const std::vector<CString>& arguments, CWnd* pNotifyWnd);
  ~CExcuteAndWait() override;
  BOOL InitInstance() override;
  int Run() override;

  CString m_strApplication;
  std::vector<CString> m_arguments;
  CWnd* m_pNotifyWnd = nullptr;
  HWND m_hNotifyWnd = nullptr;
  HANDLE m_hProcess = nullptr;

 private:
  static UINT ThreadProc(LPVOID param);
  // Calls on the notify window's thread.
  void OnWindowThread(void (*fn)(CExcuteAndWait*, LPARAM), LPARAM arg);
  CExcuteAndWaitHelper* m_pHelper = nullptr;
};

// The small modeless progress dialog of long operations: a title and one
// bar, centred on the screen.
class CProgressBarDlg : public CDialog {
 public:
  enum { IDD = 25064, IDC_PROGRESS = 25008 };
  explicit CProgressBarDlg(CWnd* pParent = nullptr);
  void Start(const CString& title);
  void StepTo(int n);
  int GetPos();
  // Paints what waits to be painted and drops keyboard and mouse input
  // meanwhile; posted commands, timers and other messages stay queued.
  static void PumpPaintMessages();
  CProgressCtrl m_Progress;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
};
