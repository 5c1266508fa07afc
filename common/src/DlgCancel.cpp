// Modeless progress dialog with a cancel button, polled between the steps
// of long operations on the user-interface thread.
#include "DlgCancel.h"
#include "MessageDlg.h"
#include "common_res.h"

#include <rc/resources.h>

BEGIN_MESSAGE_MAP(CDlgCancel, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgCancel::CDlgCancel(CWnd* pDisable, int bHideCancel)
    : CDialog(IDD, nullptr), m_pDisable(pDisable), m_bHideCancel(bHideCancel), m_bCancel(0) {}

CDlgCancel::~CDlgCancel() {}

void CDlgCancel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CANCEL_PROGRESS, m_progress);
  DDX_Text(pDX, IDC_CANCEL_TEXT, m_strMessage);
}

BOOL CDlgCancel::DoCreate(CWnd* pParent) {
  if (m_pDisable) m_pDisable->EnableWindow(FALSE);
  // The template is this library's; afterwards the program's own module is
  // the source of resources again.
  AfxSetResourceHandle(rc::ThisModule());
  BOOL ok = Create(IDD, pParent);
  AfxSetResourceHandle(AfxGetInstanceHandle());
  return ok;
}

int CDlgCancel::IsCancel() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (!IsDialogMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  return m_bCancel;
}

void CDlgCancel::DoExit() {
  if (m_pDisable) {
    m_pDisable->EnableWindow(TRUE);
    m_pDisable = nullptr;
  }
  DestroyWindow();
}

BOOL CDlgCancel::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* parent = GetParent();
  if (parent) {
    CRect client, rc;
    parent->GetClientRect(&client);
    parent->ClientToScreen(&client);
    GetWindowRect(&rc);
    SetWindowPos(nullptr, client.left + (client.Width() - rc.Width()) / 2, client.top + (client.Height() - rc.Height()) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  if (m_bHideCancel) {
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (cancel) cancel->ShowWindow(SW_HIDE);
  }
  return TRUE;
}

void CDlgCancel::OnCancel() {
  if (AfxMessageBox("処理を中断してもよろしいですか？", MB_YESNO | MB_DEFBUTTON2) == IDYES) m_bCancel = 1;
}

void CDlgCancel::OnDestroy() {
  if (m_pDisable && !m_pDisable->IsWindowEnabled()) m_pDisable->EnableWindow(TRUE);
  // The shown dialog held the activation: it goes back to the window the
  // operation ran in, with the keyboard where it was, not to no window.
  CWnd* back = m_pDisable ? m_pDisable : GetParent();
  if (back && ::GetActiveWindow() == m_hWnd) back->SetActiveWindow();
  CDialog::OnDestroy();
}
