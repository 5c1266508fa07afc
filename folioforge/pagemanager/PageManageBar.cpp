#include "PageManageBar.h"

IMPLEMENT_DYNAMIC(CPageManageCtrlBar, CSizingControlBarG)

BEGIN_MESSAGE_MAP(CPageManageCtrlBar, CSizingControlBarG)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(CPageManageDlg::kRebuildMessage, OnRebuild)
END_MESSAGE_MAP()

int CPageManageCtrlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CSizingControlBarG::OnCreate(lpcs) == -1) return -1;
  m_dlg.CreateIn(this);
  return 0;
}

void CPageManageCtrlBar::OnSize(UINT nType, int cx, int cy) {
  CSizingControlBarG::OnSize(nType, cx, cy);
  if (m_dlg.GetSafeHwnd()) {
    m_dlg.SetWindowPos(nullptr, 3, 3, cx - 6, cy - 6, SWP_SHOWWINDOW);
  }
}

BOOL CPageManageCtrlBar::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  if (m_dlg.GetSafeHwnd()) m_dlg.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
  return TRUE;
}

LRESULT CPageManageCtrlBar::OnRebuild(WPARAM wParam, LPARAM lParam) {
  if (m_dlg.GetSafeHwnd()) m_dlg.SendMessage(CPageManageDlg::kRebuildMessage, wParam, lParam);
  return 0;
}

void CPageManageCtrlBar::ShowPage(int page, BOOL bInvalidate) {
  if (!m_dlg.GetSafeHwnd()) return;
  if (bInvalidate) m_dlg.Invalidate(TRUE);
  m_dlg.EnsureVisible(page);
}
