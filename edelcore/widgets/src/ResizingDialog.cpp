// Resizable dialog bases and window snapping.
#include "widgets/ResizingDialog.h"

#include <afxtempl.h>
#include <afxdesk.h>

#include <cstdlib>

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

// Packs one control into a DWORD, flags in the high word and control ID in the low word, which
// OnSize takes apart again. ID 1001 (0x3E9) with flags 2 is stored as 0x000203E9. Both are cut to
// 16 bits, and an entry without flags is dropped since it would never move anything.
void CResizingDialog::AddResizeCtrl(int nID, int nFlags) {
  if ((nFlags & 0xFFFF) == 0) return;
  m_entries.Add(((DWORD)(nFlags & 0xFFFF) << 16) | (DWORD)(nID & 0xFFFF));
}

int CResizingDialog::OnCreate(LPCREATESTRUCT lpcs) {
  if (CDialog::OnCreate(lpcs) == -1) return -1;
  // The size the window is created with becomes the smallest size the user can drag it to, through
  // OnGetMinMaxInfo.
  m_sizeMin = CSize(lpcs->cx, lpcs->cy);
  return 0;
}

BOOL CResizingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CMenu* sys = GetSystemMenu(FALSE)) sys->AppendMenu(MF_STRING, SC_SIZE, "サイズ変更(&S)");
  ModifyStyle(0, WS_THICKFRAME);
  // Only when OnCreate recorded no size is the present window size taken as the minimum.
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

// Shifts or stretches the registered controls by the change in client size since the last call.
// Growing from 400 to 450 wide gives dx = 50: a kStretchWidth control gets 50 wider, a kMoveRight
// one slides 50 to the right. Stretching wins if both flags are set for an axis.
void CResizingDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Returning before m_sizeLast is touched keeps the size from before minimizing, so restoring
  // yields a delta against the real layout and not against a collapsed client area.
  if (nType == SIZE_MINIMIZED) return;
  int dx = cx - m_sizeLast.cx, dy = cy - m_sizeLast.cy;
  // A zero width means no earlier size is known; this call then only records the starting size,
  // otherwise the whole client size would be added to every control.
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
  // The base class has already done its BeginPaint and EndPaint, which validates the update
  // region, so the grip is drawn on top through a client DC.
  CClientDC dc(this);
  dc.DrawFrameControl(&m_rcGrip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}

UINT CResizingDialog::OnNcHitTest(CPoint point) {
  UINT hit = CDialog::OnNcHitTest(point);
  // Only client hits are changed, so the frame and caption keep their own codes. Answering
  // HTBOTTOMRIGHT makes Windows start a corner resize from inside the client area. The point is in
  // screen coordinates, hence the comparison with the window rectangle.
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
  // WM_SIZE can arrive before OnInitDialog has created the grip; there is nothing to place then.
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

CWndSnap::CWndSnap() : m_bMultiMonitor(IsMultiMonitorOS()) {}

BOOL CWndSnap::IsMultiMonitorOS() { return TRUE; }

namespace {
BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info;
  info.cbSize = sizeof info;
  if (::GetMonitorInfo(monitor, &info)) {
    CRect r(info.rcWork);
    reinterpret_cast<CList<CRect, CRect&>*>(data)->AddTail(r);
  }
  return TRUE;
}

// The limit is inclusive: with d = 10, edges 10 pixels apart still snap.
bool Within(int a, int b, int d) { return std::abs(a - b) <= d; }

struct WindowWalk {
  HWND own;
  CList<CRect, CRect&>* rects;
};

// Collects the part of each top-level window that those in front leave uncovered. EnumWindows goes
// from front to back, so the list already holds the rectangles that can cover this one. Hidden
// windows, the caller's own window and windows with a parent or owner are passed over; TRUE keeps
// the enumeration going.
BOOL CALLBACK AddVisiblePart(HWND h, LPARAM data) {
  auto* walk = reinterpret_cast<WindowWalk*>(data);
  if (h == walk->own || !::IsWindowVisible(h) || ::GetParent(h)) return TRUE;
  CRect r;
  if (!::GetWindowRect(h, &r)) return TRUE;
  POSITION p = walk->rects->GetHeadPosition();
  while (p) {
    CRect cover = walk->rects->GetNext(p);
    CRect rest;
    // SubtractRect trims only when the remainder is still a rectangle. Taking (60,0)-(200,100)
    // from (0,0)-(100,100) leaves (0,0)-(60,100), while an overlap at just one corner leaves r
    // whole. It returns FALSE for an empty remainder, so full cover is tested separately below.
    if (::SubtractRect(&rest, &r, &cover)) r = rest;
    else if (CRect().IntersectRect(&r, &cover) && cover.left <= r.left && cover.top <= r.top &&
             cover.right >= r.right && cover.bottom >= r.bottom)
      r.SetRectEmpty();  // wholly covered
  }
  if (r.Width() > 0 && r.Height() != 0) walk->rects->AddTail(r);
  return TRUE;
}
}  // namespace

int CWndSnap::GetWorkAreas(CList<CRect, CRect&>& areas) {
  areas.RemoveAll();
  if (m_bMultiMonitor) {
    ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, (LPARAM)&areas);
  }
  // With multi-monitor off, or when no monitor gave its data, the primary work area is used, so
  // callers get at least one rectangle.
  if (areas.IsEmpty()) {
    CRect r;
    ::SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0);
    areas.AddTail(r);
  }
  return (int)areas.GetCount();
}

int CWndSnap::GetVisibleWindowRects(CList<CRect, CRect&>& rects, CWnd* pOwn) {
  rects.RemoveAll();
  WindowWalk walk{pOwn ? pOwn->GetSafeHwnd() : nullptr, &rects};
  ::EnumWindows(AddVisiblePart, (LPARAM)&walk);
  return (int)rects.GetCount();
}

void CWndSnap::SnapMoveToMonitor(CWnd* pWnd, WINDOWPOS* pos) {
  if (!m_bEnabled || !pos) return;
  CRect current(pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy);
  // The areas are chosen by where the window is now, not by the proposed position; the proposed
  // rectangle serves only when there is no window.
  if (pWnd && pWnd->m_hWnd) pWnd->GetWindowRect(&current);
  CList<CRect, CRect&> areas;
  GetWorkAreas(areas);
  POSITION p = areas.GetHeadPosition();
  while (p) {
    CRect a = areas.GetNext(p);
    CRect hit;
    if (!hit.IntersectRect(&a, &current)) continue;
    // The size stays fixed, so snapping the right or bottom edge moves the origin back by cx or
    // cy. Those tests come later and see an x or y that may already have snapped.
    if (Within(pos->x, a.left, m_nSnapX)) pos->x = a.left;
    if (Within(pos->y, a.top, m_nSnapY)) pos->y = a.top;
    if (Within(pos->x + pos->cx, a.right, m_nSnapX)) pos->x = a.right - pos->cx;
    if (Within(pos->y + pos->cy, a.bottom, m_nSnapY)) pos->y = a.bottom - pos->cy;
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
    // Unlike a move, each edge is set by itself here, so the opposite edge stays put and the size
    // changes.
    if (!hit.IntersectRect(&a, rect)) continue;
    if (Within(rect->left, a.left, m_nSnapX)) rect->left = a.left;
    if (Within(rect->top, a.top, m_nSnapY)) rect->top = a.top;
    if (Within(rect->right, a.right, m_nSnapX)) rect->right = a.right;
    if (Within(rect->bottom, a.bottom, m_nSnapY)) rect->bottom = a.bottom;
  }
}

void CWndSnap::Targets(CWnd* pOwn, CWnd* pOther, CList<CRect, CRect&>& rects) {
  rects.RemoveAll();
  if (pOther) {
    CRect r;
    if (::GetWindowRect(pOther->GetSafeHwnd(), &r)) rects.AddTail(r);
  } else {
    GetVisibleWindowRects(rects, pOwn);
  }
}

// Flag 2 docks the window outside a target, edge against opposite edge; flag 1 lines up equal
// edges, left with left and so on. The targets are handled in list order, each starting from the
// position the one before left behind, so a later target can move the window again.
void CWndSnap::SnapMoveToWindow(CWnd* pOwn, WINDOWPOS* pos, int flags, CWnd* pOther) {
  if (!m_bEnabled || !pos) return;
  CList<CRect, CRect&> targets;
  Targets(pOwn, pOther, targets);
  const int dx = m_nSnapX, dy = m_nSnapY;
  POSITION p = targets.GetHeadPosition();
  while (p) {
    CRect t = targets.GetNext(p);
    int& x = pos->x;
    int& y = pos->y;
    const int cx = pos->cx, cy = pos->cy;
    bool attached = false;
    // Horizontal snapping needs the two windows to overlap vertically, or to miss by no more than
    // dy; otherwise distant windows would attract each other.
    if (y + cy >= t.top - dy && y <= t.bottom + dy) {
      if (flags & 2) {
        // With cx = 200, dx = 10 and a target whose left is 500, x = 295 puts the right edge at
        // 495, so x becomes 300 and the windows touch.
        if (Within(x + cx, t.left, dx)) x = t.left - cx, attached = true;
        if (Within(x, t.right, dx)) x = t.right, attached = true;
      }
      if (flags & 1) {
        if (Within(x, t.left, dx)) x = t.left;
        if (Within(x + cx, t.right, dx)) x = t.right - cx;
      }
    }
    if (x + cx >= t.left - dx && x <= t.right + dx) {
      if (flags & 2) {
        if (Within(y + cy, t.top, dy)) y = t.top - cy, attached = true;
        if (Within(y, t.bottom, dy)) y = t.bottom, attached = true;
      }
      if (flags & 1) {
        if (Within(y, t.top, dy)) y = t.top;
        if (Within(y + cy, t.bottom, dy)) y = t.bottom - cy;
      }
    }
    // Once docked, the window also lines up along the shared side, even without flag 1: docked to
    // the right of a target with top 100, y = 104 becomes 100 when dy is at least 4.
    if (attached) {
      if (Within(x, t.left, dx)) x = t.left;
      if (Within(x + cx, t.right, dx)) x = t.right - cx;
      if (Within(y, t.top, dy)) y = t.top;
      if (Within(y + cy, t.bottom, dy)) y = t.bottom - cy;
    }
  }
}

// Follows the same flags and order as SnapMoveToWindow, but moves single edges: a right edge at
// 492 goes to a target's left at 500 when dx is at least 8, and the left edge stays.
void CWndSnap::SnapSizeToWindow(CWnd* pOwn, RECT* rect, int flags, CWnd* pOther) {
  if (!m_bEnabled || !rect) return;
  CList<CRect, CRect&> targets;
  Targets(pOwn, pOther, targets);
  const int dx = m_nSnapX, dy = m_nSnapY;
  POSITION p = targets.GetHeadPosition();
  while (p) {
    CRect t = targets.GetNext(p);
    bool attached = false;
    if (rect->bottom >= t.top - dy && rect->top <= t.bottom + dy) {
      if (flags & 2) {
        if (Within(rect->left, t.right, dx)) rect->left = t.right, attached = true;
        if (Within(rect->right, t.left, dx)) rect->right = t.left, attached = true;
      }
      if (flags & 1) {
        if (Within(rect->left, t.left, dx)) rect->left = t.left;
        if (Within(rect->right, t.right, dx)) rect->right = t.right;
      }
    }
    if (rect->right >= t.left - dx && rect->left <= t.right + dx) {
      if (flags & 2) {
        if (Within(rect->top, t.bottom, dy)) rect->top = t.bottom, attached = true;
        if (Within(rect->bottom, t.top, dy)) rect->bottom = t.top, attached = true;
      }
      if (flags & 1) {
        if (Within(rect->top, t.top, dy)) rect->top = t.top;
        if (Within(rect->bottom, t.bottom, dy)) rect->bottom = t.bottom;
      }
    }
    if (attached) {
      if (Within(rect->left, t.left, dx)) rect->left = t.left;
      if (Within(rect->right, t.right, dx)) rect->right = t.right;
      if (Within(rect->top, t.top, dy)) rect->top = t.top;
      if (Within(rect->bottom, t.bottom, dy)) rect->bottom = t.bottom;
    }
  }
}

}  // namespace edelcore
