// Resizable dialog base.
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
  // The grip is a child window fitted into the bottom right corner of the client area.
  m_grip.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP,
                CRect(rc.right - kGripSize, rc.bottom - kGripSize, rc.right, rc.bottom), this, kGripId);
  return TRUE;
}

void CSizingDlg::PlaceGrip() {
  // WM_SIZE can arrive before OnInitDialog has created the grip; there is nothing to move then.
  if (!m_grip.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_grip.MoveWindow(rc.right - kGripSize, rc.bottom - kGripSize, kGripSize, kGripSize);
}

void CSizingDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Placed again after each size change, because a child window does not follow the corner itself.
  PlaceGrip();
}

}  // namespace imagelib
