#include "ProgressDlg.h"


CAlbumProgressDlg::CAlbumProgressDlg(UINT captionId)
    : CAlbumProgressDlg(IDD_ALBUM_PROGRESS_DLG, captionId ? captionId : IDS_PROGRESS_REFRESH_TEXT) {}

CAlbumProgressDlg::CAlbumProgressDlg(UINT dialogId, UINT captionId) : m_dialogId(dialogId), m_captionId(captionId) {
  m_nLower = 0;
  m_nUpper = 100;
  m_nStep = 10;
  m_bCancel = FALSE;
  m_pOwner = nullptr;
  m_bOwnerDisabled = FALSE;
}

CAlbumProgressDlg::~CAlbumProgressDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

CCancelProgressDlg::CCancelProgressDlg(UINT captionId)
    : CAlbumProgressDlg(IDD_CANCEL_PROGRESS_DLG, captionId ? captionId : IDS_PROGRESS_PASTE_TEXT) {}

BOOL CAlbumProgressDlg::Create(CWnd* parent) {
  m_pOwner = CWnd::GetSafeOwner(parent, nullptr);
  m_bOwnerDisabled = FALSE;
  // An owner that was disabled already stays so afterwards.
  if (m_pOwner && m_pOwner->IsWindowEnabled()) {
    m_pOwner->EnableWindow(FALSE);
    m_bOwnerDisabled = TRUE;
  }
  if (!CDialog::Create(m_dialogId, parent)) {
    if (m_bOwnerDisabled) m_pOwner->EnableWindow(TRUE);
    m_bOwnerDisabled = FALSE;
    m_pOwner = nullptr;
    return FALSE;
  }
  ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CAlbumProgressDlg::DestroyWindow() {
  if (m_bOwnerDisabled && m_pOwner) m_pOwner->EnableWindow(TRUE);
  m_bOwnerDisabled = FALSE;
  m_pOwner = nullptr;
  return GetSafeHwnd() ? CDialog::DestroyWindow() : FALSE;
}

BOOL CAlbumProgressDlg::OnInitDialog() {
  CDlgProgress::OnInitDialog();
  CString caption;
  if (caption.LoadString(m_captionId)) SetWindowText(caption);
  return TRUE;
}

void CAlbumProgressDlg::SetStep(int step) {
  m_nStep = step;
  if (m_progress.GetSafeHwnd()) m_progress.SendMessage(PBM_SETSTEP, step, 0);
}

CString CAlbumProgressDlg::PercentText(int position, int lower, int upper) {
  int span = upper - lower;
  int p = span ? (position - lower) * 100 / span : 0;
  if (p != 100) p %= 100;
  CString text;
  text.Format("%d%c", p, '%');
  return text;
}

int CAlbumProgressDlg::StepIt() {
  PumpMessages();
  int previous = m_progress.GetSafeHwnd() ? (int)m_progress.SendMessage(PBM_STEPIT, 0, 0) : m_nLower;
  if (!GetSafeHwnd()) return previous;
  CString text = PercentText(previous + m_nStep, m_nLower, m_nUpper), old;
  GetDlgItemText(IDC_PROGRESS_PERCENT, old);
  if (text != old) SetDlgItemText(IDC_PROGRESS_PERCENT, text);
  return previous;
}
