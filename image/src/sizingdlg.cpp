// Resizable dialog base and dialog header band.
#include "SizingDlg.h"

namespace imagelib {

BEGIN_MESSAGE_MAP(CSizingDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CSizingDlg::CSizingDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

BOOL CSizingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect rc;
  GetClientRect(&rc);
  m_grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP,
                CRect(rc.right - kGripSize, rc.bottom - kGripSize, rc.right, rc.bottom), this, kGripId);
  return TRUE;
}

void CSizingDlg::PlaceGrip() {
  if (!m_grip.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_grip.MoveWindow(rc.right - kGripSize, rc.bottom - kGripSize, kGripSize, kGripSize);
}

void CSizingDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceGrip();
}

CDialogHeader::CDialogHeader() : m_icon(nullptr), m_height(60) {}

void CDialogHeader::Init(CWnd* parent) {
  CRect rc;
  parent->GetClientRect(&rc);
  m_iconCtl.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(8, 8, 40, 40), parent);
  if (m_icon) m_iconCtl.SetIcon(m_icon);
  m_titleCtl.Create(m_title, WS_CHILD | WS_VISIBLE, CRect(48, 6, rc.right - 8, 24), parent);
  m_descCtl.Create(m_desc, WS_CHILD | WS_VISIBLE, CRect(48, 26, rc.right - 8, m_height - 4), parent);
  CRect wr;
  parent->GetWindowRect(&wr);
  parent->SetWindowPos(nullptr, 0, 0, wr.Width(), wr.Height() + m_height, SWP_NOMOVE | SWP_NOZORDER);
  MoveCtrls(parent);
}

void CDialogHeader::MoveCtrls(CWnd* parent) {
  for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
    if (child == &m_iconCtl || child == &m_titleCtl || child == &m_descCtl) continue;
    HWND h = child->GetSafeHwnd();
    if (h == m_iconCtl.GetSafeHwnd() || h == m_titleCtl.GetSafeHwnd() || h == m_descCtl.GetSafeHwnd()) continue;
    CRect r;
    child->GetWindowRect(&r);
    parent->ScreenToClient(&r);
    child->SetWindowPos(nullptr, r.left, r.top + m_height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
}

void CDialogHeader::MoveHeader(CWnd* parent) {
  if (!m_titleCtl.GetSafeHwnd()) return;
  CRect rc;
  parent->GetClientRect(&rc);
  m_titleCtl.MoveWindow(48, 6, rc.right - 56, 18);
  m_descCtl.MoveWindow(48, 26, rc.right - 56, m_height - 30);
}

}  // namespace imagelib
