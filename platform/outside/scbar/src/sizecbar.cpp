// Resizable docking bars.
#include "sizecbar.h"

#include <algorithm>

// Implements docked bars that the user resizes by dragging the edge facing the view. InnerEdge
// derives that edge from the docking side, and EdgeBand turns it into the strip used for hit
// testing, the cursor and painting. A drag changes m_szHorz or m_szVert and asks the parent frame
// for a new layout, during which CalcFixedLayout hands the stored size back. LoadState and
// SaveState carry the sizes between the members and the application profile.
IMPLEMENT_DYNAMIC(CSizingControlBar, CControlBar)
IMPLEMENT_DYNAMIC(CSizingControlBarG, CSizingControlBar)

BEGIN_MESSAGE_MAP(CSizingControlBar, CControlBar)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_PAINT()
  ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CSizingControlBar::CSizingControlBar()
    : m_szHorz(200, 200), m_szVert(200, 200), m_szFloat(200, 200), m_szMinHorz(33, 32), m_szMinVert(33, 32) {}

CSizingControlBar::~CSizingControlBar() {}

BOOL CSizingControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, CSize sizeDefault, BOOL bHasGripper,
                               UINT nID, DWORD dwStyle) {
  // Must precede the other Create, which takes the initial window rectangle from m_szHorz.
  m_szHorz = m_szVert = m_szFloat = sizeDefault;
  m_bGripper = bHasGripper;
  return Create(lpszWindowName, pParentWnd, nID, dwStyle);
}

// Splits dwStyle: the bits in CBRS_ALL go to the control bar's own m_dwStyle, the rest become
// window styles. WS_CLIPCHILDREN keeps the background fill in OnPaint from covering child windows.
BOOL CSizingControlBar::Create(LPCTSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
  m_dwStyle = dwStyle & CBRS_ALL;
  m_dwStyle &= ~CBRS_FLOATING;
  DWORD wndStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  return CWnd::Create(nullptr, lpszWindowName, wndStyle, CRect(0, 0, m_szHorz.cx, m_szHorz.cy), pParentWnd, nID);
}

BOOL CSizingControlBar::IsHorzDocked() const {
  DWORD a = m_dwStyle & CBRS_ALIGN_ANY;
  // A bar without any alignment bit counts as horizontal, which agrees with InnerEdge falling back
  // to the bottom edge.
  return (a & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0 || a == 0;
}

BOOL CSizingControlBar::IsVertDocked() const { return !IsHorzDocked(); }

CSize CSizingControlBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  // Floating is not offered: the bar keeps its docked size along its edge.
  m_dwStyle &= ~CBRS_FLOATING;
  // 32767 asks for all the length available along the docking edge; only the other dimension comes
  // from the stored size. A horizontal bar with height 200 and minimum 32 answers 32767 x 200.
  return bHorz ? CSize(32767, std::max(m_szHorz.cy, m_szMinHorz.cy)) : CSize(std::max(m_szVert.cx, m_szMinVert.cx), 32767);
}

// The dragged edge lies opposite the docked one: a bar docked at the bottom is resized by its top.
DWORD CSizingControlBar::InnerEdge() const {
  DWORD a = m_dwStyle & CBRS_ALIGN_ANY;
  if (a & CBRS_ALIGN_BOTTOM) return CBRS_ALIGN_TOP;
  if (a & CBRS_ALIGN_TOP) return CBRS_ALIGN_BOTTOM;
  if (a & CBRS_ALIGN_LEFT) return CBRS_ALIGN_RIGHT;
  if (a & CBRS_ALIGN_RIGHT) return CBRS_ALIGN_LEFT;
  return CBRS_ALIGN_BOTTOM;
}

// The band is in client coordinates and m_nEdge pixels thick. With a client height of 100 and an
// edge of 5, the bottom band covers y from 95 to 99.
CRect CSizingControlBar::EdgeBand() const {
  CRect rc;
  GetClientRect(&rc);
  switch (InnerEdge()) {
    case CBRS_ALIGN_TOP: return CRect(rc.left, rc.top, rc.right, rc.top + m_nEdge);
    case CBRS_ALIGN_BOTTOM: return CRect(rc.left, rc.bottom - m_nEdge, rc.right, rc.bottom);
    case CBRS_ALIGN_LEFT: return CRect(rc.left, rc.top, rc.left + m_nEdge, rc.bottom);
    default: return CRect(rc.right - m_nEdge, rc.top, rc.right, rc.bottom);
  }
}

void CSizingControlBar::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  CRect band = EdgeBand();
  dc.Draw3dRect(&band, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void CSizingControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!EdgeBand().PtInRect(point)) {
    CControlBar::OnLButtonDown(nFlags, point);
    return;
  }
  m_bTracking = TRUE;
  m_ptTrack = point;
  // The drag is followed in screen coordinates because the bar's own origin can move while it is
  // resized, which would distort client coordinates.
  ClientToScreen(&m_ptTrack);
  SetCapture();
}

void CSizingControlBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (!m_bTracking) {
    CControlBar::OnMouseMove(nFlags, point);
    return;
  }
  CPoint pt = point;
  ClientToScreen(&pt);
  int dx = pt.x - m_ptTrack.x, dy = pt.y - m_ptTrack.y;
  // Each move is measured from the previous one, so the reference point has to advance every time;
  // otherwise earlier movement would be added again.
  m_ptTrack = pt;
  switch (InnerEdge()) {
    // Top and left edges grow the bar when the pointer moves towards negative coordinates, hence
    // the minus: at height 200, moving up 10 pixels gives dy = -10 and a height of 210. The
    // minimum stops the bar from being dragged shut.
    case CBRS_ALIGN_TOP: m_szHorz.cy = std::max(m_szMinHorz.cy, m_szHorz.cy - dy); break;
    case CBRS_ALIGN_BOTTOM: m_szHorz.cy = std::max(m_szMinHorz.cy, m_szHorz.cy + dy); break;
    case CBRS_ALIGN_LEFT: m_szVert.cx = std::max(m_szMinVert.cx, m_szVert.cx - dx); break;
    default: m_szVert.cx = std::max(m_szMinVert.cx, m_szVert.cx + dx); break;
  }
  // The new size becomes visible through this layout pass; the handler does not move the window
  // itself.
  if (CFrameWnd* f = dynamic_cast<CFrameWnd*>(GetParent())) f->RecalcLayout();
}

void CSizingControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bTracking) {
    CControlBar::OnLButtonUp(nFlags, point);
    return;
  }
  m_bTracking = FALSE;
  ::ReleaseCapture();
}

BOOL CSizingControlBar::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  ScreenToClient(&pt);
  // During a drag the resize cursor stays even when the pointer has run ahead of the band.
  if (EdgeBand().PtInRect(pt) || m_bTracking) {
    ::SetCursor(::LoadCursor(nullptr, IsHorzDocked() ? IDC_SIZENS : IDC_SIZEWE));
    return TRUE;
  }
  return CControlBar::OnSetCursor(pWnd, nHitTest, message);
}

void CSizingControlBar::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  CControlBar::OnWindowPosChanging(lpwndpos);
}

namespace {
// Profile "Main" and bar id 5 give "Main-SCBar-5". The id is what separates the bars of one
// profile, so it must be unique among them and stay the same between runs.
CString StateSection(LPCTSTR profile, UINT id) {
  CString s;
  s.Format("%s-SCBar-%d", profile, id);
  return s;
}
}  // namespace

// Needs an existing window, since the section name uses its control id. The sizes are only stored
// here; they show after the next layout.
void CSizingControlBar::LoadState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName || !m_hWnd) return;
  CString sec = StateSection(lpszProfileName, (UINT)GetDlgCtrlID());
  auto read = [&](LPCTSTR name, LONG& v, LONG minimum) {
    // The current value is the default, so a missing entry changes nothing unless it is below the
    // minimum. The cast to int lets a stored negative number be seen as negative and raised: with
    // a minimum of 32, both -5 and 10 become 32.
    int r = (int)app->GetProfileInt(sec, name, (int)v);
    v = std::max<LONG>(minimum, r);
  };
  read("sizeHorzCX", m_szHorz.cx, m_szMinHorz.cx);
  read("sizeHorzCY", m_szHorz.cy, m_szMinHorz.cy);
  read("sizeVertCX", m_szVert.cx, m_szMinVert.cx);
  read("sizeVertCY", m_szVert.cy, m_szMinVert.cy);
  read("sizeFloatCX", m_szFloat.cx, 0);
  read("sizeFloatCY", m_szFloat.cy, 0);
}

void CSizingControlBar::SaveState(LPCTSTR lpszProfileName) {
  CWinApp* app = AfxGetApp();
  if (!app || !lpszProfileName || !m_hWnd) return;
  CString sec = StateSection(lpszProfileName, (UINT)GetDlgCtrlID());
  app->WriteProfileInt(sec, "sizeHorzCX", m_szHorz.cx);
  app->WriteProfileInt(sec, "sizeHorzCY", m_szHorz.cy);
  app->WriteProfileInt(sec, "sizeVertCX", m_szVert.cx);
  app->WriteProfileInt(sec, "sizeVertCY", m_szVert.cy);
  app->WriteProfileInt(sec, "sizeFloatCX", m_szFloat.cx);
  app->WriteProfileInt(sec, "sizeFloatCY", m_szFloat.cy);
}

// Visits the frame's direct child windows; the cast yields null for those that are not sizing
// bars, and they are skipped.
void CSizingControlBar::GlobalLoadState(CFrameWnd* pFrame, LPCTSTR lpszProfileName) {
  if (!pFrame || !pFrame->m_hWnd) return;
  for (CWnd* c = pFrame->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (auto* bar = dynamic_cast<CSizingControlBar*>(c)) bar->LoadState(lpszProfileName);
}

// Has to run while the frame and its bars still have their windows, because the bars are found
// through the window list and named by their control ids.
void CSizingControlBar::GlobalSaveState(CFrameWnd* pFrame, LPCTSTR lpszProfileName) {
  if (!pFrame || !pFrame->m_hWnd) return;
  for (CWnd* c = pFrame->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    if (auto* bar = dynamic_cast<CSizingControlBar*>(c)) bar->SaveState(lpszProfileName);
}
