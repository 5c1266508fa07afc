// Resizable dialog bases and window snapping.
#include "widgets/ResizingDialog.h"

#include <afxtempl.h>

// ---- CResizingDialog -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CResizingDialog, CDialog)
  ON_WM_CREATE()
  ON_WM_GETMINMAXINFO()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CResizingDialog::CResizingDialog(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}
CResizingDialog::~CResizingDialog() { m_entries.RemoveAll(); }

void CResizingDialog::AddResizeCtrl(int nID, int nFlags) {
  if ((nFlags & 0xFFFF) == 0) return;
  m_entries.Add(((DWORD)(nFlags & 0xFFFF) << 16) | (DWORD)(nID & 0xFFFF));
}

int CResizingDialog::OnCreate(LPCREATESTRUCT lpcs) {
  if (CDialog::OnCreate(lpcs) == -1) return -1;
  m_sizeMin = CSize(lpcs->cx, lpcs->cy);
  return 0;
}

BOOL CResizingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CMenu* sys = GetSystemMenu(FALSE)) sys->AppendMenu(MF_STRING, SC_SIZE, "サイズ変更(&S)");
  ModifyStyle(0, WS_THICKFRAME);
  if (m_sizeMin == CSize(0, 0)) {
    CRect rc;
    GetWindowRect(&rc);
    m_sizeMin = rc.Size();
  }
  return TRUE;
}

void CResizingDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
  lpMMI->ptMinTrackSize.x = m_sizeMin.cx;
  lpMMI->ptMinTrackSize.y = m_sizeMin.cy;
  CDialog::OnGetMinMaxInfo(lpMMI);
}

void CResizingDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (nType == SIZE_MINIMIZED) return;
  int dx = cx - m_sizeLast.cx, dy = cy - m_sizeLast.cy;
  if (m_sizeLast.cx != 0) {
    for (int i = 0; i < m_entries.GetSize(); ++i) {
      int flags = (int)(m_entries[i] >> 16), id = (int)(m_entries[i] & 0xFFFF);
      CWnd* c = GetDlgItem(id);
      if (!c || !flags) continue;
      CRect r;
      c->GetWindowRect(&r);
      ScreenToClient(&r);
      if (flags & kStretchWidth)
        r.right += dx;
      else if (flags & kMoveRight)
        r.OffsetRect(dx, 0);
      if (flags & kStretchHeight)
        r.bottom += dy;
      else if (flags & kMoveDown)
        r.OffsetRect(0, dy);
      c->MoveWindow(&r, TRUE);
    }
  }
  m_sizeLast = CSize(cx, cy);
  if (m_bGrip) InvalidateRect(&m_rcGrip, TRUE);
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CResizingDialog::OnPaint() {
  CDialog::OnPaint();
  if (!m_bGrip) return;
  CRect rc;
  GetClientRect(&rc);
  m_rcGrip = CRect(rc.right - 16, rc.bottom - 16, rc.right, rc.bottom);
  CClientDC dc(this);
  dc.DrawFrameControl(&m_rcGrip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

UINT CResizingDialog::OnNcHitTest(CPoint point) {
  UINT hit = CDialog::OnNcHitTest(point);
  if (hit != HTCLIENT || !m_bGrip) return hit;
  CRect rc;
  GetWindowRect(&rc);
  int w = ::GetSystemMetrics(SM_CXVSCROLL), h = ::GetSystemMetrics(SM_CYHSCROLL);
  if (point.x >= rc.right - w && point.y >= rc.bottom - h) return HTBOTTOMRIGHT;
  return hit;
}

namespace edelcore {

// ---- CSizingDlg --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSizingCtrl, CScrollBar)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CSizingCtrl::OnMouseMove(UINT nFlags, CPoint point) {
  ::SetCursor(::LoadCursor(nullptr, IDC_SIZENWSE));
  CScrollBar::OnMouseMove(nFlags, point);
}

void CSizingCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  ::SetCursor(::LoadCursor(nullptr, IDC_SIZENWSE));
  CScrollBar::OnLButtonDown(nFlags, point);
}

BEGIN_MESSAGE_MAP(CSizingDlg, CDialog)
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CSizingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_wndSizing.Create(WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP, CRect(0, 0, 0, 0), this, kGripId);
  PlaceGrip();
  m_wndSizing.ShowWindow(SW_SHOW);
  return TRUE;
}

void CSizingDlg::PlaceGrip() {
  if (!m_wndSizing.GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  m_wndSizing.MoveWindow(rc.right - m_nGripSize, rc.bottom - m_nGripSize, m_nGripSize, m_nGripSize, TRUE);
}

void CSizingDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceGrip();
}

// ---- CWndSnap -------------------------------------------------------------------------------

CWndSnap::CWndSnap() : m_bMultiMonitor(TRUE) {}

int CWndSnap::GetWorkAreas(CList<CRect, CRect&>& areas) {
  areas.RemoveAll();
  // One work area: the primary screen.
  CRect r(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  areas.AddTail(r);
  return (int)areas.GetCount();
}

void CWndSnap::SnapMoveToMonitor(CWnd* pWnd, WINDOWPOS* pos) {
  if (!m_bEnabled || !pos) return;
  CRect current(pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy);
  if (pWnd && pWnd->m_hWnd) pWnd->GetWindowRect(&current);
  CList<CRect, CRect&> areas;
  GetWorkAreas(areas);
  POSITION p = areas.GetHeadPosition();
  while (p) {
    CRect a = areas.GetNext(p);
    CRect hit;
    if (!hit.IntersectRect(&a, &current)) continue;
    int dx = m_nSnapX, dy = m_nSnapY;
    if (a.left - dx <= pos->x && pos->x <= a.left + dx) pos->x = a.left;
    if (a.top - dy <= pos->y && pos->y <= a.top + dy) pos->y = a.top;
    if (a.right - dx <= pos->x + pos->cx && pos->x + pos->cx <= a.right + dx) pos->x = a.right - pos->cx;
    if (a.bottom - dy <= pos->y + pos->cy && pos->y + pos->cy <= a.bottom + dy) pos->y = a.bottom - pos->cy;
  }
}

void CWndSnap::SnapSizeToMonitor(RECT* rect) {
  if (!m_bEnabled || !rect) return;
  CList<CRect, CRect&> areas;
  GetWorkAreas(areas);
  POSITION p = areas.GetHeadPosition();
  while (p) {
    CRect a = areas.GetNext(p);
    CRect hit;
    if (!hit.IntersectRect(&a, rect)) continue;
    if (std::abs(rect->left - a.left) <= m_nSnapX) rect->left = a.left;
    if (std::abs(rect->right - a.right) <= m_nSnapX) rect->right = a.right;
    if (std::abs(rect->top - a.top) <= m_nSnapY) rect->top = a.top;
    if (std::abs(rect->bottom - a.bottom) <= m_nSnapY) rect->bottom = a.bottom;
  }
}

}  // namespace edelcore
