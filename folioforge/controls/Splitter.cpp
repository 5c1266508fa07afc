#include "Splitter.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CSplitterControl, CStatic)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CSplitterControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  CRect r(rect);
  m_orientation = r.Width() < r.Height() ? 1 : 2;
  if (m_drawFrame) {
    if (m_orientation == 1)
      r.right = r.left + 5;
    else
      r.bottom = r.top + 5;
  }
  if (!CStatic::Create("", style | SS_NOTIFY, r, parent, id)) return FALSE;
  SetRange(0, 0, -1);
  return TRUE;
}

int CSplitterControl::CentreLine() const {
  CRect r;
  GetWindowRect(&r);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  return m_orientation == 1 ? (r.left + r.right) / 2 : (r.top + r.bottom) / 2;
}

void CSplitterControl::SetRange(int minimum, int maximum) {
  m_min = minimum;
  m_max = maximum;
  m_start = CentreLine();
}

void CSplitterControl::SetRange(int before, int after, int centre) {
  if (centre < 0) centre = CentreLine();
  m_min = centre - before;
  m_max = centre + after;
}

void CSplitterControl::MoveWindowTo(int position) {
  CRect r;
  GetWindowRect(&r);
  CWnd* parent = GetParent();
  if (parent) parent->ScreenToClient(&r);
  if (m_orientation == 1)
    r.OffsetRect(position - (r.left + r.right) / 2, 0);
  else
    r.OffsetRect(0, position - (r.top + r.bottom) / 2);
  MoveWindow(&r);
}

void CSplitterControl::OnPaint() {
  CPaintDC dc(this);
  if (!m_drawFrame) return;
  CRect r;
  GetClientRect(&r);
  dc.Draw3dRect(r, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  r.DeflateRect(1, 1);
  dc.FillSolidRect(r, ::GetSysColor(COLOR_3DLIGHT));
}

void CSplitterControl::OnLButtonDown(UINT flags, CPoint point) {
  CStatic::OnLButtonDown(flags, point);
  m_dragging = TRUE;
  SetCapture();
  m_start = CentreLine();
  CRect r;
  GetWindowRect(&r);
  m_drag = r.CenterPoint();
  DrawDragLine();
}

void CSplitterControl::DrawDragLine() {
  // Drawn over the parent window, the surface the user drags across (the
  // windowing layer has no drawable screen).
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect r;
  GetWindowRect(&r);
  CPoint drag = m_drag;
  parent->ScreenToClient(&r);
  parent->ScreenToClient(&drag);
  HDC dc = ::GetDC(parent->m_hWnd);
  if (!dc) return;
  int oldRop = ::SetROP2(dc, R2_NOTXORPEN);
  HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0xC8, 0xC8, 0xC8));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // Two lines, one pixel on each side of the drag position, across the
  // full length of the splitter.
  for (int side = -1; side <= 1; side += 2) {
    if (m_orientation == 1) {
      ::MoveToEx(dc, drag.x + side, r.top, nullptr);
      ::LineTo(dc, drag.x + side, r.bottom);
    } else {
      ::MoveToEx(dc, r.left, drag.y + side, nullptr);
      ::LineTo(dc, r.right, drag.y + side);
    }
  }
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::SetROP2(dc, oldRop);
  ::ReleaseDC(parent->m_hWnd, dc);
}

void CSplitterControl::OnMouseMove(UINT flags, CPoint point) {
  if (!m_dragging) {
    CStatic::OnMouseMove(flags, point);
    return;
  }
  DrawDragLine();
  ClientToScreen(&point);
  CWnd* parent = GetParent();
  if (parent) parent->ScreenToClient(&point);
  if (m_min <= m_max) {
    point.x = std::min(std::max((int)point.x, m_min), m_max);
    point.y = std::min(std::max((int)point.y, m_min), m_max);
  }
  if (parent) parent->ClientToScreen(&point);
  m_drag = point;
  DrawDragLine();
}

void CSplitterControl::OnLButtonUp(UINT flags, CPoint point) {
  if (m_dragging) {
    DrawDragLine();
    m_dragging = FALSE;
    if (CWnd* parent = GetParent()) {
      CPoint p = m_drag;
      parent->ScreenToClient(&p);
      int target = m_orientation == 1 ? p.x : p.y;
      int start = m_start;
      MoveWindowTo(target);
      SPLITTERNOTIFY n = {};
      n.hdr.hwndFrom = m_hWnd;
      n.hdr.idFrom = GetDlgCtrlID();
      n.hdr.code = SPN_MOVED;
      n.delta = CentreLine() - start;
      parent->SendMessage(WM_NOTIFY, n.hdr.idFrom, (LPARAM)&n);
    }
  }
  CStatic::OnLButtonUp(flags, point);
  if (::GetCapture() == m_hWnd) ReleaseCapture();
}

BOOL CSplitterControl::OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT) {
    ::SetCursor(::LoadCursor(nullptr, m_orientation == 1 ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
  }
  return CStatic::OnSetCursor(pWnd, hitTest, message);
}
