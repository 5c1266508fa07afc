#include "widgets/SplitterControl.h"

namespace {
// The sizing cursors, loaded once per process at the first Create.
HCURSOR g_hCursorWE = nullptr;
HCURSOR g_hCursorNS = nullptr;
const int kBarThickness = 5;
}  // namespace

BEGIN_MESSAGE_MAP(CSplitterControl, CStatic)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterControl::CSplitterControl() : m_clrColor(::GetSysColor(COLOR_BTNFACE)) {}

CSplitterControl::~CSplitterControl() {}

BOOL CSplitterControl::Create(DWORD dwStyle, const CRect& rect, CWnd* pParent, UINT nID) {
  CRect rc = rect;
  if (rc.Width() < rc.Height()) {
    m_nType = SPS_VERTICAL;
    rc.right = rc.left + kBarThickness;
  } else {
    m_nType = SPS_HORIZONTAL;
    rc.bottom = rc.top + kBarThickness;
  }
  // Made as a plain static control and then taken over, so that what this
  // class paints is what the bar shows.
  CStatic bar;
  BOOL ok = bar.Create("", dwStyle | SS_NOTIFY, rc, pParent, nID);
  if (ok) ok = SubclassWindow(bar.Detach());
  if (!g_hCursorWE) g_hCursorWE = ::LoadCursor(nullptr, IDC_SIZEWE);
  if (!g_hCursorNS) g_hCursorNS = ::LoadCursor(nullptr, IDC_SIZENS);
  if (ok) SetRange(0, 0, -1);
  return ok;
}

int CSplitterControl::SetStyle(int nStyle) {
  int old = m_nType;
  m_nType = nStyle;
  return old;
}

void CSplitterControl::SetRange(int nMin, int nMax) {
  m_nMin = nMin;
  m_nMax = nMax;
}

// The bar's centre line in its parent's client coordinates.
int CSplitterControl::CentreLine() const {
  CRect rc;
  GetWindowRect(&rc);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
  return m_nType == SPS_VERTICAL ? rc.CenterPoint().x : rc.CenterPoint().y;
}

void CSplitterControl::SetRange(int nSubtraction, int nAddition, int nRoot) {
  if (nRoot < 0) nRoot = CentreLine();
  m_nMin = nRoot - nSubtraction;
  m_nMax = nRoot + nAddition;
}

void CSplitterControl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.Draw3dRect(&rc, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  rc.DeflateRect(1, 1);
  dc.FillSolidRect(&rc, m_clrColor);
}

BOOL CSplitterControl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    ::SetCursor(m_nType == SPS_VERTICAL ? g_hCursorWE : g_hCursorNS);
    return TRUE;
  }
  return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

// Two lines one pixel either side of the drag position (x, y in the
// coordinates of the device context), along the bar's length, drawn so that
// a second drawing restores what was there.
void CSplitterControl::DrawLine(CDC* pDC, int x, int y) {
  CRect rc;
  GetWindowRect(&rc);
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&rc);
  int oldRop = pDC->SetROP2(R2_NOTXORPEN);
  CPen pen(PS_SOLID, 1, m_clrColor);
  CPen* oldPen = pDC->SelectObject(&pen);
  if (m_nType == SPS_VERTICAL) {
    pDC->MoveTo(x - 1, rc.top);
    pDC->LineTo(x - 1, rc.bottom);
    pDC->MoveTo(x + 1, rc.top);
    pDC->LineTo(x + 1, rc.bottom);
  } else {
    pDC->MoveTo(rc.left, y - 1);
    pDC->LineTo(rc.right, y - 1);
    pDC->MoveTo(rc.left, y + 1);
    pDC->LineTo(rc.right, y + 1);
  }
  pDC->SelectObject(oldPen);
  pDC->SetROP2(oldRop);
}

// The line goes over the parent window, the surface the user drags across
// (there is no drawable screen to put it on).
void CSplitterControl::DrawDragLine() {
  CWnd* parent = GetParent();
  if (!parent || !parent->GetSafeHwnd()) return;
  CPoint pt(m_nX, m_nY);
  parent->ScreenToClient(&pt);
  CClientDC dc(parent);
  DrawLine(&dc, pt.x, pt.y);
}

void CSplitterControl::OnLButtonDown(UINT nFlags, CPoint point) {
  CStatic::OnLButtonDown(nFlags, point);
  m_bIsPressed = TRUE;
  SetCapture();
  CRect rc;
  GetWindowRect(&rc);
  m_nX = rc.CenterPoint().x;
  m_nY = rc.CenterPoint().y;
  m_nSavePos = m_nType == SPS_VERTICAL ? m_nX : m_nY;
  DrawDragLine();
}

void CSplitterControl::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bIsPressed) {
    DrawDragLine();
    CWnd* parent = GetParent();
    CPoint pt = point;
    ClientToScreen(&pt);
    if (parent) parent->ScreenToClient(&pt);
    if (m_nType == SPS_VERTICAL) pt.x = pt.x < m_nMin ? m_nMin : pt.x > m_nMax ? m_nMax : pt.x;
    else pt.y = pt.y < m_nMin ? m_nMin : pt.y > m_nMax ? m_nMax : pt.y;
    if (parent) parent->ClientToScreen(&pt);
    if (m_nType == SPS_VERTICAL) m_nX = pt.x;
    else m_nY = pt.y;
    DrawDragLine();
  }
  CStatic::OnMouseMove(nFlags, point);
}

void CSplitterControl::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bIsPressed) {
    DrawDragLine();
    m_bIsPressed = FALSE;
    CWnd* owner = GetOwner();
    if (!owner) owner = GetParent();
    if (owner && owner->GetSafeHwnd()) {
      CRect rc;
      GetWindowRect(&rc);
      CPoint pt(m_nX, m_nY);
      int delta = (m_nType == SPS_VERTICAL ? m_nX : m_nY) - m_nSavePos;
      // The bar's centre line onto the final position.
      if (CWnd* parent = GetParent()) {
        parent->ScreenToClient(&rc);
        parent->ScreenToClient(&pt);
      }
      if (m_nType == SPS_VERTICAL) rc.OffsetRect(pt.x - rc.CenterPoint().x, 0);
      else rc.OffsetRect(0, pt.y - rc.CenterPoint().y);
      MoveWindow(&rc);
      SPC_NMHDR nm = {};
      nm.hdr.hwndFrom = m_hWnd;
      nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
      nm.hdr.code = SPN_SIZED;
      nm.delta = delta;
      owner->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    }
  }
  CStatic::OnLButtonUp(nFlags, point);
  ReleaseCapture();
}

namespace {
// The window's rectangle in its parent's client coordinates; FALSE when it
// has no valid parent.
BOOL RectInParent(CWnd* pWnd, CRect& rc) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return FALSE;
  CWnd* parent = pWnd->GetParent();
  if (!parent || !parent->GetSafeHwnd()) return FALSE;
  pWnd->GetWindowRect(&rc);
  parent->ScreenToClient(&rc);
  return TRUE;
}
}  // namespace

void CSplitterControl::ChangeWidth(CWnd* pWnd, int dx, DWORD dwFlag) {
  CRect rc;
  if (!RectInParent(pWnd, rc)) return;
  if (dwFlag == SPF_LEFT) rc.right += dx;
  else if (dwFlag == SPF_RIGHT) rc.left -= dx;
  pWnd->MoveWindow(&rc);
  pWnd->Invalidate();
}

void CSplitterControl::ChangeHeight(CWnd* pWnd, int dy, DWORD dwFlag) {
  CRect rc;
  if (!RectInParent(pWnd, rc)) return;
  if (dwFlag == SPF_TOP) rc.bottom += dy;
  else if (dwFlag == SPF_BOTTOM) rc.top -= dy;
  pWnd->MoveWindow(&rc);
  pWnd->Invalidate();
}

void CSplitterControl::ChangePos(CWnd* pWnd, int dx, int dy) {
  CRect rc;
  if (!RectInParent(pWnd, rc)) return;
  rc.OffsetRect(-dx, dy);
  pWnd->MoveWindow(&rc);
  pWnd->Invalidate();
}
