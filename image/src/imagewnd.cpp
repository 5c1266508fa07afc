// The picture viewer control: fitted display, zoom by click, band, wheel and
// menu, hand panning, clipboard copy, properties and the image editor.
#include "ImageWnd.h"
#include "image_res.h"
#include "imgfile.h"

#include <afxdlgs.h>
#include <win/argvproc.h>
#include <win/winclip.h>

#include <Dib.h>
#include <MessageDlg.h>
#include <XRegKey.h>

#include <cmath>

// Shows a picture and lets mouse, wheel and popup menu zoom and pan it. m_src is the visible part
// in picture pixels, m_dst its place in the client area, and m_fitScale * m_zoom the scale between
// them. Zooming looks up a picture point through the old rectangles, changes m_zoom, then
// recomputes both rectangles for OnPaint to draw. The low bits of m_mode enable clicks and the
// band, while the values 4 and 8 mean a dragging and a waiting hand; m_dragState goes from 0
// through 1 (pressed) to 2 (band drawn).
const double CImage::tblZooming[9] = {1.0, 1.4, 2.0, 2.8, 4.0, 5.6, 8.0, 11.0, 16.0};

BEGIN_MESSAGE_MAP(CImage, CStatic)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_INITMENUPOPUP()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_WM_MBUTTONUP()
  ON_COMMAND(ID_IMG_ADJUST, OnAdjustWindow)
  ON_COMMAND(ID_IMG_ZOOMIN, OnZoomIn)
  ON_COMMAND(ID_IMG_ZOOMOUT, OnZoomOut)
  ON_COMMAND(ID_IMG_PANNING, OnPaning)
  ON_COMMAND(ID_IMG_ZOOM25, OnZoom25)
  ON_COMMAND(ID_IMG_ZOOM50, OnZoom50)
  ON_COMMAND(ID_IMG_ZOOM75, OnZoom75)
  ON_COMMAND(ID_IMG_ZOOM100, OnZoom100)
  ON_COMMAND(ID_IMG_ZOOM200, OnZoom200)
  ON_COMMAND(ID_IMG_ZOOM300, OnZoom300)
  ON_COMMAND(ID_IMG_ZOOM400, OnZoom400)
  ON_COMMAND(ID_IMG_CLIPBOARD, OnClipbord)
  ON_COMMAND(ID_IMG_FULLDISP, OnFullDisp)
  ON_COMMAND(ID_IMG_EDIT, OnEditFile)
  ON_COMMAND(ID_IMG_PROPERTY, OnProperty)
END_MESSAGE_MAP()

CImage::CImage()
    : m_mode(0), m_dragState(0), m_anchorX(0), m_anchorY(0), m_hZoomIn(nullptr), m_hZoomOut(nullptr), m_hCross(nullptr),
      m_pDib(nullptr), m_fitScale(1.0), m_zoom(1.0), m_buttonHeld(0), m_savedMode(0), m_hHandDrag(nullptr),
      m_hHandReady(nullptr), m_swallowClick(0), m_menuItems(0), m_pOpenPopup(nullptr), m_notifyFirstZoom(0),
      m_editCallback(nullptr), m_edited(0) {
  m_panOrigin[0] = m_panOrigin[1] = m_panOrigin[2] = m_panOrigin[3] = 0;
  m_menuPoint.x = m_menuPoint.y = 0;
  Initialize();
}

CImage::~CImage() { m_menu.DestroyMenu(); }

// Puts the control back to its starting state and can be run again, since an earlier menu is
// destroyed first. The DIB pointer is dropped without being freed, and the cursors stay null until
// LoadCursorA loads them.
void CImage::Initialize() {
  m_zoom = 1.0;
  m_pDib = nullptr;
  m_hZoomIn = m_hZoomOut = m_hCross = m_hHandDrag = m_hHandReady = nullptr;
  m_dragState = 0;
  m_mode = 0;
  m_savedMode = 0;
  m_buttonHeld = 0;
  m_swallowClick = 0;
  m_editCallback = nullptr;
  m_edited = 0;
  m_pOpenPopup = nullptr;
  m_notifyFirstZoom = 0;
  if (m_menu.GetSafeHmenu()) m_menu.DestroyMenu();
  HINSTANCE old = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
  m_menu.LoadMenu(IDR_IMAGE_POPUP);
  AfxSetResourceHandle(old);
  CMenu* popup = m_menu.GetSubMenu(0);
  // SetFileName compares the menu with this count to tell whether its own items have been added.
  m_menuItems = popup ? (int)popup->GetMenuItemCount() : 0;
}

LONG CImage::PicWidth() const { return m_pDib ? m_pDib->GetDimensions().cx : 0; }
LONG CImage::PicHeight() const { return m_pDib ? m_pDib->GetDimensions().cy : 0; }

// The control never frees a DIB; the previous pointer goes back to the caller. A 4000 x 3000
// picture in an 800 x 600 window starts whole, with a fit scale of 0.2 and m_zoom 1.0. A null DIB
// leaves a grey window.
CDib* CImage::SetDib(CDib* dib, int notifyFirstZoom) {
  CDib* previous = m_pDib;
  m_notifyFirstZoom = notifyFirstZoom;
  m_pDib = dib;
  if (dib && PicWidth() > 0 && PicHeight() > 0) {
    m_zoom = 1.0;
    InitScale();
    m_src = CRect(0, 0, PicWidth(), PicHeight());
    m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  }
  if (GetSafeHwnd()) Invalidate();
  return previous;
}

DWORD CImage::SetMode(DWORD mode) {
  DWORD old = m_mode;
  m_mode = mode;
  return old;
}

// The fit scale is capped at 1.0, so small pictures are not enlarged: 400 x 300 in 800 x 600 would
// give 2.0 and is shown at its own size.
void CImage::InitScale() {
  if (!m_pDib || PicWidth() <= 0 || PicHeight() <= 0) return;
  CRect rc;
  GetClientRect(&rc);
  m_fitScale = std::min((double)rc.Height() / PicHeight(), (double)rc.Width() / PicWidth());
  if (m_fitScale > 1.0) {
    m_fitScale = 1.0;
    // ZoomImage notifies the parent, but this layout step is not a zoom by the user, so the flag
    // is put aside and restored afterwards.
    int notify = m_notifyFirstZoom;
    m_notifyFirstZoom = 0;
    ZoomImage(1.0);
    m_notifyFirstZoom = notify;
  }
}

// Unlike InitScale this may enlarge. ZoomImage calls it only while m_fitScale is 1.0, so m_zoom
// alone is then the full scale.
void CImage::ADjustWindow() {
  CRect rc;
  GetClientRect(&rc);
  if (PicWidth() > 0 && PicHeight() > 0)
    m_zoom = std::min((double)rc.Width() / PicWidth(), (double)rc.Height() / PicHeight());
}

// Takes a window-sized piece of the picture around (x, y); a scale of 0 means the current one.
// With an 800-wide window, scale 0.4 and x = 300 in a 4000-wide picture, -700 to 1300 is moved to
// 0 to 2000. Trimming to the picture's size comes before the shifts, as otherwise no shift could
// bring both edges inside.
CRect CImage::CalcSrcRect(int x, int y, double scale) {
  if (scale == 0) scale = m_fitScale * m_zoom;
  CRect rc;
  GetClientRect(&rc);
  int hw = (int)((rc.Width() / 2) / scale), hh = (int)((rc.Height() / 2) / scale);
  CRect r(x - hw, y - hh, x + hw, y + hh);
  LONG W = PicWidth(), H = PicHeight();
  if (r.Width() > W) {
    int extra = r.Width() - W;
    r.left += extra / 2;
    r.right -= extra - extra / 2;
  }
  if (r.left < 0) r.OffsetRect(-r.left, 0);
  if (r.right > W) r.OffsetRect(W - r.right, 0);
  if (r.Height() > H) {
    int extra = r.Height() - H;
    r.top += extra / 2;
    r.bottom -= extra - extra / 2;
  }
  if (r.top < 0) r.OffsetRect(0, -r.top);
  if (r.bottom > H) r.OffsetRect(0, H - r.bottom);
  return r;
}

// Centres the scaled source in the client area; left and top turn negative when it is larger than
// the window.
CRect CImage::CalcDstRect(const CRect& src, double scale) {
  CRect rc;
  GetClientRect(&rc);
  int w = (int)(scale * src.Width()), h = (int)(scale * src.Height());
  int left = (rc.Width() - w) / 2, top = (rc.Height() - h) / 2;
  return CRect(left, top, left + w, top + h);
}

// Converts client to picture coordinates through the current rectangles, so callers must ask
// before they change m_zoom, m_src or m_dst. With m_src.left 1000, m_dst.left 0 and scale 0.4, x =
// 200 gives 1500.
CPoint CImage::PicturePoint(CPoint p) const {
  double s = m_fitScale * m_zoom;
  return CPoint((int)((p.x - m_dst.left) / s) + m_src.left, (int)((p.y - m_dst.top) / s) + m_src.top);
}

void CImage::NotifyFirstZoom() {
  if (!m_notifyFirstZoom) return;
  // The flag is cleared before sending, so a zoom started from the parent's handler does not
  // notify again.
  m_notifyFirstZoom = 0;
  NMHDR nm;
  nm.hwndFrom = GetSafeHwnd();
  nm.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.code = (UINT)-1;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&nm);
}

void CImage::ZoomUp(CPoint point) {
  if (!m_pDib) return;
  NotifyFirstZoom();
  if (m_zoom >= 16) return;
  CPoint c = PicturePoint(point);
  // The first step above the current zoom is taken, so a zoom between steps, as a band can leave,
  // rejoins the table: 3.0 goes to 4.0.
  for (double z : tblZooming)
    if (z > m_zoom) {
      m_zoom = z;
      break;
    }
  m_src = CalcSrcRect(c.x, c.y, 0);
  m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  Invalidate();
}

void CImage::ZoomDown(CPoint point) {
  if (!m_pDib) return;
  NotifyFirstZoom();
  if (m_zoom == 1.0) return;
  CPoint c = PicturePoint(point);
  // The search runs downwards to find the nearest lower step, so 3.0 goes to 2.8. A zoom below
  // 1.0, which ZoomImage can set, has no lower step and stays.
  for (int i = 8; i >= 0; --i)
    if (tblZooming[i] < m_zoom) {
      m_zoom = tblZooming[i];
      break;
    }
  m_src = CalcSrcRect(c.x, c.y, 0);
  m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  Invalidate();
}

void CImage::ZoomRubber(CPoint a, CPoint b) {
  if (!m_pDib) return;
  NotifyFirstZoom();
  CRect band(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  CPoint c = PicturePoint(band.CenterPoint());
  CRect rc;
  GetClientRect(&rc);
  // The smaller ratio keeps the whole band in view: at zoom 1.0 in an 800 x 600 window, a 200 x
  // 100 band gives 4 and 6, so 4 is used. A band without width or height counts as 1 pixel to
  // avoid dividing by zero.
  double z = std::min(rc.Width() * m_zoom / std::max(1, band.Width()), rc.Height() * m_zoom / std::max(1, band.Height()));
  m_zoom = z < 1.0 ? 1.0 : z > 16.0 ? 16.0 : z;
  m_src = CalcSrcRect(c.x, c.y, 0);
  m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  Invalidate();
}

void CImage::ZoomImage(double scale) {
  if (!m_pDib) return;
  NotifyFirstZoom();
  CPoint c = PicturePoint(CPoint(m_menuPoint.x, m_menuPoint.y));
  if (scale != 0) {
    m_zoom = scale / m_fitScale;
  } else if (m_fitScale != 1.0) {
    m_zoom = 1.0;
    InitScale();
  } else {
    ADjustWindow();
  }
  m_src = CalcSrcRect(c.x, c.y, 0);
  m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  Invalidate();
}

// The shift is measured from where the drag began, not from the last move, so rounding does not
// add up. At scale 0.4, moving from x = 300 to 200 shifts the source by 250 pixels to the right.
// The limits stop it at the picture's edges.
void CImage::DragWithHand(CPoint point) {
  double s = m_fitScale * m_zoom;
  int dx = (int)((m_anchorX - point.x) / s), dy = (int)((m_anchorY - point.y) / s);
  LONG W = PicWidth(), H = PicHeight();
  if (m_panOrigin[0] + dx < 0) dx = -m_panOrigin[0];
  if (m_panOrigin[2] + dx > W) dx = W - m_panOrigin[2];
  if (m_panOrigin[1] + dy < 0) dy = -m_panOrigin[1];
  if (m_panOrigin[3] + dy > H) dy = H - m_panOrigin[3];
  CRect old = m_src;
  m_src = CRect(m_panOrigin[0] + dx, m_panOrigin[1] + dy, m_panOrigin[2] + dx, m_panOrigin[3] + dy);
  m_dst = CalcDstRect(m_src, s);
  ScrollWindow((int)((old.left - m_src.left) * s), (int)((old.top - m_src.top) * s));
  Invalidate();
}

int CImage::HitTest() {
  POINT p;
  ::GetCursorPos(&p);
  CRect r;
  GetWindowRect(&r);
  return r.PtInRect(CPoint(p.x, p.y)) ? 1 : 0;
}

int CImage::CanPanning() {
  if (!m_pDib) return 0;
  CRect rc;
  GetClientRect(&rc);
  double s = m_fitScale * m_zoom;
  return (PicWidth() * s > rc.Width() || PicHeight() * s > rc.Height()) ? 1 : 0;
}

// Enters hand mode, 4 for dragging or 8 for waiting, and records the view and pointer as the
// drag's start. The current mode is saved for the way back, so it must not itself be a hand mode
// at the call.
void CImage::SetPanning(int state) {
  m_savedMode = (int)m_mode;
  m_mode = (DWORD)state;
  SetCursor();
  m_panOrigin[0] = m_src.left;
  m_panOrigin[1] = m_src.top;
  m_panOrigin[2] = m_src.right;
  m_panOrigin[3] = m_src.bottom;
  POINT p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  m_anchorX = p.x;
  m_anchorY = p.y;
  m_band = CPoint(p.x, p.y);
}

// Ctrl or Shift shows the zoom-out cursor because a click with either goes to ZoomDown. A null
// handle leaves the pointer as it is, which is how LoadCursorA(0) turns these cursors off.
void CImage::SetCursor() {
  HCURSOR c = nullptr;
  if (m_mode == 4) c = m_hHandDrag;
  else if (m_mode == 8) c = m_hHandReady;
  else if (m_dragState == 0) c = (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0) ? m_hZoomOut : m_hZoomIn;
  else if (m_dragState == 2 && (m_mode & 0x02)) c = m_hCross;
  if (c) ::SetCursor(c);
}

void CImage::LoadCursorA(int load) {
  if (!load) {
    m_hZoomIn = m_hZoomOut = m_hCross = m_hHandDrag = m_hHandReady = nullptr;
    return;
  }
  HINSTANCE mod = rc::ThisModule();
  m_hZoomIn = ::LoadCursor(mod, MAKEINTRESOURCE(IDC_ZOOMIN_CURSOR));
  m_hZoomOut = ::LoadCursor(mod, MAKEINTRESOURCE(IDC_ZOOMOUT_CURSOR));
  m_hHandDrag = ::LoadCursor(mod, MAKEINTRESOURCE(IDC_HAND_DRAG));
  m_hHandReady = ::LoadCursor(mod, MAKEINTRESOURCE(IDC_HAND_READY));
  m_hCross = ::LoadCursor(nullptr, IDC_CROSS);
}

// Drawing inverts the pixels, so a second call with the same corners erases the band. It must
// therefore be called again before m_anchorX, m_anchorY or m_band change.
void CImage::DrawRubberBand() {
  CClientDC dc(this);
  int old = dc.SetROP2(R2_NOT);
  CGdiObject* brush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(m_anchorX, m_anchorY, m_band.x, m_band.y);
  if (brush) dc.SelectObject(brush);
  dc.SetROP2(old);
}

void CImage::CheckRubberBand(CPoint& p) {
  if (p.x < m_dst.left) p.x = m_dst.left;
  if (p.x > m_dst.right) p.x = m_dst.right;
  if (p.y < m_dst.top) p.y = m_dst.top;
  if (p.y > m_dst.bottom) p.y = m_dst.bottom;
}

// Everything goes on to the window itself.
BOOL CImage::PreTranslateMessage(MSG* pMsg) { return CStatic::PreTranslateMessage(pMsg); }

void CImage::OnRButtonDblClk(UINT nFlags, CPoint point) { CStatic::OnRButtonDblClk(nFlags, point); }

BOOL CImage::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A menu command has arrived, so the next left press is a real one and must not be swallowed.
  m_swallowClick = 0;
  return CStatic::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CImage::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.IntersectClipRect(&rc);
  if (m_pDib && PicWidth() > 0) {
    dc.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
    // The source rectangle counts rows from the top of the picture.
    m_pDib->DrawEx(&dc, m_dst, m_src);
    // Leaving the picture out of the clip region lets the grey fill touch only the border, so the
    // picture does not flicker.
    dc.ExcludeClipRect(&m_dst);
  }
  dc.FillRect(&rc, CBrush::FromHandle((HBRUSH)::GetStockObject(GRAY_BRUSH)));
}

void CImage::OnLButtonDown(UINT nFlags, CPoint point) {
  if (!m_pDib) return;
  // Set when a popup menu opens and still set if it closed without a command; the next left press
  // is then used up here and does not zoom.
  if (m_swallowClick) {
    m_swallowClick = 0;
    return;
  }
  if (m_mode == 8) {
    m_mode = 4;
    m_panOrigin[0] = m_src.left;
    m_panOrigin[1] = m_src.top;
    m_panOrigin[2] = m_src.right;
    m_panOrigin[3] = m_src.bottom;
    m_anchorX = point.x;
    m_anchorY = point.y;
    SetCapture();
    return;
  }
  if (m_mode != 4) {
    m_buttonHeld = 1;
    // A press held for one second becomes a hand drag in OnTimer, unless the release or a started
    // band comes first.
    SetTimer(0, 1000, nullptr);
    if (m_dragState == 0 && (m_mode & 0x01)) {
      m_anchorX = point.x;
      m_anchorY = point.y;
      m_dragState = 1;
      SetCapture();
    }
  }
}

void CImage::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_dragState == 1 && (m_mode & 0x02) && m_mode != 4 && m_mode != 8) {
    // Small movements still count as a click: 20 across and 12 down is 32 and does nothing, while
    // 20 and 13 starts the band.
    if (std::abs(point.x - m_anchorX) + std::abs(point.y - m_anchorY) > 32) {
      m_dragState = 2;
      CheckRubberBand(point);
      m_band = point;
      DrawRubberBand();
      m_buttonHeld = 0;
    }
  } else if (m_dragState == 2 && (m_mode & 0x02)) {
    // The old band is erased while m_band still holds its corner; only then is the new one stored
    // and drawn.
    DrawRubberBand();
    CheckRubberBand(point);
    m_band = point;
    DrawRubberBand();
  } else if (m_dragState == 1 && m_mode == 4) {
    DragWithHand(point);
  } else if (m_mode == 4 && GetCapture() == this) {
    DragWithHand(point);
  }
  SetCursor();
}

void CImage::OnLButtonUp(UINT nFlags, CPoint point) {
  ::ReleaseCapture();
  KillTimer(0);
  if (m_mode == 4) {
    // Releasing the button keeps the hand waiting for another drag. A right or middle click brings
    // back the saved mode.
    m_mode = 8;
    return;
  }
  if (m_mode == 8) return;
  if (m_dragState == 1) {
    m_buttonHeld = 0;
    if (nFlags & (MK_SHIFT | MK_CONTROL)) ZoomDown(point);
    else ZoomUp(point);
    m_dragState = 0;
  } else if (m_dragState == 2) {
    // The band is erased before zooming, while the pixels it inverted are still on the screen.
    DrawRubberBand();
    ZoomRubber(CPoint(m_anchorX, m_anchorY), m_band);
    m_dragState = 0;
  }
}

void CImage::OnRButtonDown(UINT nFlags, CPoint point) {
  // A right press cancels a band in progress; with m_dragState at 0 the later left release does
  // not zoom.
  if (m_dragState == 2) {
    DrawRubberBand();
    m_dragState = 0;
  }
  m_menuPoint.x = point.x;
  m_menuPoint.y = point.y;
}

void CImage::OnRButtonUp(UINT nFlags, CPoint point) {
  // In waiting hand mode a right click only leaves that mode and opens no menu.
  if (m_mode == 8) {
    m_dragState = 0;
    m_mode = (DWORD)m_savedMode;
    return;
  }
  m_buttonHeld = 0;
  if (!(m_mode & 0x03)) return;
  m_menuPoint.x = point.x;
  m_menuPoint.y = point.y;
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  m_pOpenPopup = popup;
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
  m_pOpenPopup = nullptr;
}

void CImage::OnInitMenuPopup(CMenu* pMenu, UINT, BOOL) {
  if (!pMenu) return;
  pMenu->EnableMenuItem(ID_IMG_ZOOMIN, MF_BYCOMMAND | (m_zoom >= 16 ? MF_GRAYED : MF_ENABLED));
  pMenu->EnableMenuItem(ID_IMG_ZOOMOUT, MF_BYCOMMAND | (m_zoom <= 1.0 ? MF_GRAYED : MF_ENABLED));
  pMenu->EnableMenuItem(ID_IMG_PANNING, MF_BYCOMMAND | (CanPanning() ? MF_ENABLED : MF_GRAYED));
  m_swallowClick = 1;
}

void CImage::OnSize(UINT nType, int cx, int cy) {
  CStatic::OnSize(nType, cx, cy);
  if (!m_pDib) return;
  // The new fit scale has to be worked out first, since m_dst depends on it.
  InitScale();
  m_dst = CalcDstRect(m_src, m_fitScale * m_zoom);
  Invalidate();
}

// Works as a one-shot timer. If the picture fits the window nothing changes, and the release still
// counts as a zoom click.
void CImage::OnTimer(UINT nIDEvent) {
  if (nIDEvent != 0) return;
  KillTimer(0);
  if (m_buttonHeld == 1 && m_mode != 4 && m_mode != 8 && CanPanning()) SetPanning(4);
}

BOOL CImage::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_pDib && nHitTest == HTCLIENT) {
    SetCursor();
    return TRUE;
  }
  return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CImage::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Wheel messages carry screen coordinates, while the zoom methods expect client ones.
  CPoint client = pt;
  ScreenToClient(&client);
  if (zDelta > 0) ZoomUp(client);
  else ZoomDown(client);
  return TRUE;
}

void CImage::OnMButtonUp(UINT nFlags, CPoint point) {
  if (m_pOpenPopup) return;
  if (m_mode == 8 && m_buttonHeld) {
    m_mode = (DWORD)m_savedMode;
    m_buttonHeld = 0;
    m_dragState = 0;
  } else if (CanPanning()) {
    m_anchorX = point.x;
    m_anchorY = point.y;
    m_buttonHeld = 1;
    m_dragState = 1;
    // The ordinary mode is restored first because SetPanning saves whatever mode it finds; a saved
    // hand mode could never be left.
    if (m_mode == 4 || m_mode == 8) m_mode = (DWORD)m_savedMode;
    SetPanning(8);
  }
}

void CImage::OnAdjustWindow() { ZoomImage(0); }
void CImage::OnZoomIn() { ZoomUp(CPoint(m_menuPoint.x, m_menuPoint.y)); }
void CImage::OnZoomOut() { ZoomDown(CPoint(m_menuPoint.x, m_menuPoint.y)); }

void CImage::OnPaning() {
  m_buttonHeld = 1;
  POINT p;
  ::GetCursorPos(&p);
  m_anchorX = p.x;
  m_anchorY = p.y;
  m_dragState = 1;
  SetPanning(8);
}

void CImage::OnZoom25() { ZoomImage(0.25); }
void CImage::OnZoom50() { ZoomImage(0.5); }
void CImage::OnZoom75() { ZoomImage(0.75); }
void CImage::OnZoom100() { ZoomImage(1.0); }
void CImage::OnZoom200() { ZoomImage(2.0); }
void CImage::OnZoom300() { ZoomImage(3.0); }
void CImage::OnZoom400() { ZoomImage(4.0); }

// Copies the visible part at the picture's own resolution, m_src pixels in size, not as scaled on
// the screen.
void CImage::OnClipbord() {
  NotifyFirstZoom();
  if (!m_pDib) return;
  CDC mem;
  CClientDC screen(nullptr);
  if (!mem.CreateCompatibleDC(&screen)) {
    AfxMessageBox("クリップボードに転送できませんでした。", MB_OK);
    return;
  }
  mem.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
  CBitmap bmp;
  if (!bmp.CreateCompatibleBitmap(&screen, m_src.Width(), m_src.Height())) {
    AfxMessageBox("画像が大きすぎてクリップボードに転送できませんでした。", MB_OK);
    return;
  }
  CBitmap* old = mem.SelectObject(&bmp);
  m_pDib->DrawEx(&mem, CRect(0, 0, m_src.Width(), m_src.Height()), m_src);
  // The bitmap must be out of the device context before the clipboard receives it. Detach then
  // gives up ownership, as otherwise bmp's destructor would delete a bitmap the clipboard holds.
  mem.SelectObject(old);
  if (OpenClipboard()) {
    ::EmptyClipboard();
    ::SetClipboardData(CF_BITMAP, bmp.Detach());
    ::CloseClipboard();
  }
}

void CImage::SetFullImage(int check) {
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  popup->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_IMG_FULLDISP, "写真のみ表示(&W)");
  popup->InsertMenu(1, MF_BYPOSITION | MF_SEPARATOR, 0, (LPCTSTR)nullptr);
  popup->CheckMenuItem(ID_IMG_FULLDISP, MF_BYCOMMAND | (check ? MF_CHECKED : MF_UNCHECKED));
}

// Only the tick changes here; acting on the choice is left to the parent, which is told through
// code 1144.
void CImage::OnFullDisp() {
  CMenu* popup = m_menu.GetSubMenu(0);
  if (popup) {
    UINT state = popup->GetMenuState(ID_IMG_FULLDISP, MF_BYCOMMAND);
    popup->CheckMenuItem(ID_IMG_FULLDISP, MF_BYCOMMAND | ((state & MF_CHECKED) ? MF_UNCHECKED : MF_CHECKED));
  }
  NMHDR nm;
  nm.hwndFrom = GetSafeHwnd();
  nm.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.code = 1144;
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&nm);
}

// The menu items are added only while the menu has its loaded length, so a repeated call just
// changes the file name. Bit 0x10 of the mode chooses between editing and properties, so SetMode
// has to come first.
void CImage::SetFileName(LPCTSTR path, void (*editCallback)()) {
  CMenu* popup = m_menu.GetSubMenu(0);
  if (popup && (int)popup->GetMenuItemCount() == m_menuItems) {
    popup->AppendMenu(MF_SEPARATOR);
    if (m_mode & 0x10) {
      popup->AppendMenu(MF_STRING, ID_IMG_EDIT, "画像編集(&E)...");
      m_editCallback = editCallback;
    } else {
      popup->AppendMenu(MF_STRING, ID_IMG_PROPERTY, "プロパティ(&P)...");
    }
  }
  m_fileName = path ? path : "";
}

void CImage::SetPorperty(LPCTSTR path) {
  if (CMenu* popup = m_menu.GetSubMenu(0)) {
    popup->AppendMenu(MF_SEPARATOR);
    popup->AppendMenu(MF_STRING, ID_IMG_PROPERTY, "プロパティ(&P)...");
  }
  m_fileName = path ? path : "";
}

// The dialog gets a fresh copy loaded from the file, not m_pDib, and that copy must live until
// DoModal returns. The resource handle is switched for the dialog's resources and then put back.
void CImage::OnProperty() {
  void* dib = CFileRead::LoadPicture(m_fileName);
  if (!dib) {
    AfxMessageBox("ファイル読み込みに失敗しました。", MB_OK | MB_ICONERROR);
    return;
  }
  char fname[_MAX_FNAME] = "";
  _splitpath(m_fileName, nullptr, nullptr, fname, nullptr);
  HINSTANCE old = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
  CImagePropertyDlg dlg(this, fname, m_fileName, dib);
  dlg.DoModal();
  AfxSetResourceHandle(old);
  DibFree(dib);
}

// The editor is the suite's own program beside this one, not whatever the
// search path finds under its name, and the photo's path is its one argument
// whatever characters the name holds, so no name can add options of its own.
std::vector<std::string> ImageEditorArguments(LPCTSTR path) {
  char module[MAX_PATH] = "";
  ::GetModuleFileName(nullptr, module, MAX_PATH);
  CString dir(module);
  int slash = std::max(dir.ReverseFind('\\'), dir.ReverseFind('/'));
  dir = slash >= 0 ? dir.Left(slash + 1) : CString();
  return {std::string((LPCTSTR)dir) + "retouch", path ? path : ""};
}

void CImage::OnEditFile() {
  // This returns only after the editor has ended or failed to start, so the callback runs after
  // any editing.
  ExcuteAndWait(ImageEditorArguments(m_fileName));
  m_edited = 1;
  if (m_editCallback) m_editCallback();
}

int CImage::ExcuteAndWait(const std::vector<std::string>& args) {
  CWnd* owner = GetParent();
  // For a property page its parent is disabled instead, so the other pages are blocked as well.
  if (owner && owner->IsKindOf(RUNTIME_CLASS(CPropertyPage)) && owner->GetParent()) owner = owner->GetParent();
  if (owner) owner->EnableWindow(FALSE);
  STARTUPINFO si;
  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi;
  ZeroMemory(&pi, sizeof pi);
  if (!win::CreateProcessArgs(args, 0, nullptr, nullptr, &si, &pi)) {
    // The error code is read at once because EnableWindow could replace it.
    DWORD err = ::GetLastError();
    if (owner) owner->EnableWindow(TRUE);
    LPSTR text = nullptr;
    ::FormatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, err, 0, (LPSTR)&text, 0, nullptr);
    AfxMessageBox(text ? text : "", MB_OK);
    if (text) ::LocalFree(text);
    return 0;
  }
  MSG msg;
  // Messages are still dispatched while the editor runs, so windows keep repainting; the disabled
  // owner makes the wait act like a modal dialog.
  while (::WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
    if (::GetMessage(&msg, nullptr, 0, 0)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  // The owner takes input again once the editor has ended.
  if (owner) owner->EnableWindow(TRUE);
  return 1;
}
