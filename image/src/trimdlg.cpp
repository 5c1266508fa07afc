// The trimming dialog and its view.
#include "TrimDlg.h"
#include "image_res.h"
#include "imgfile.h"

#include <Dib.h>
#include <MessageDlg.h>
#include <XRegKey.h>

#include <rc/resources.h>

#include <cstring>

// The view shows the part of the picture named by m_view, a rectangle in picture pixels. Zooming
// and panning change that rectangle and invalidate; the scale is derived from it through DrawRect
// and is not stored. A drag sets m_band in client pixels, which the button release turns into a
// zoom or a cut. A cut goes to m_pResult, and the owner dialog asks for confirmation and collects
// it.
BEGIN_MESSAGE_MAP(CTrimView, CDialog)
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MBUTTONUP()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_WM_TIMER()
  ON_COMMAND(32782, OnFit)
  ON_COMMAND(32783, OnZoomIn)
  ON_COMMAND(32784, OnZoomOut)
  ON_COMMAND(32785, OnHand)
  ON_COMMAND(32820, OnZoom25)
  ON_COMMAND(32821, OnZoom50)
  ON_COMMAND(32822, OnZoom75)
  ON_COMMAND(32823, OnZoom100)
  ON_COMMAND(32824, OnZoom200)
  ON_COMMAND(32825, OnZoom300)
  ON_COMMAND(32826, OnZoom400)
END_MESSAGE_MAP()

CTrimView::CTrimView()
    : CDialog(IDD, nullptr), m_pPicture(nullptr), m_pResult(nullptr), m_down(false), m_bandDrawn(false), m_right(false),
      m_pan(false), m_menuShown(false), m_messageShown(false), m_pressTick((DWORD)-1), m_pOwner(nullptr) {}

CTrimView::~CTrimView() {
  if (m_pPicture) DibFree(m_pPicture);
  if (m_pResult) DibFree(m_pResult);
}

BOOL CTrimView::OnInitDialog() {
  CDialog::OnInitDialog();
  m_menu.LoadMenu(1008);
  // Ticks every 100 ms so that OnTimer can notice a button held still.
  SetTimer(1, 100, nullptr);
  return TRUE;
}

// The old picture is freed only once the new one has loaded, so a failure returns 0 and leaves the
// display as it was. Also works before the window exists.
int CTrimView::LoadPicture(LPCTSTR path) {
  BeginWaitCursor();
  CString p(path);
  CInchRect whole;
  void* dib = CFileRead::LoadPicture(p, &whole, nullptr, nullptr, 0);
  EndWaitCursor();
  if (!dib) return 0;
  if (m_pPicture) DibFree(m_pPicture);
  m_pPicture = dib;
  m_view = CRect(0, 0, PicW(), PicH());
  if (GetSafeHwnd()) Invalidate();
  return 1;
}

LONG CTrimView::PicW() const { return m_pPicture ? DibWidth(m_pPicture) : 0; }
LONG CTrimView::PicH() const { return m_pPicture ? DibHeight(m_pPicture) : 0; }

// Fits m_view into the client area without distortion and centres it. A client area of 400 by 300
// showing 800 by 400 picture pixels gives dh = 200 and y = 50; when dh does not fit, the height is
// filled and the width follows.
CRect CTrimView::DrawRect() const {
  CRect rc;
  GetClientRect(&rc);
  if (m_view.Width() <= 0 || m_view.Height() <= 0) return rc;
  int dh = (int)((double)rc.Width() / m_view.Width() * m_view.Height());
  if (dh > rc.Height()) {
    int dw = (int)((double)m_view.Width() * rc.Height() / m_view.Height());
    int x = (rc.Width() - dw) / 2;
    return CRect(x, 0, x + dw, rc.Height());
  }
  int y = (rc.Height() - dh) / 2;
  return CRect(0, y, rc.Width(), y + dh);
}

double CTrimView::Zoom() const {
  if (!m_pPicture || m_view.Width() <= 0) return 1.0;
  return (double)DrawRect().Width() / m_view.Width();
}

// Undoes the drawing scale: at zoom 0.5, 100 pixels right of the drawn edge is 200 picture pixels
// right of m_view.left. Nothing is clamped, so a point in the margin lands outside m_view.
CPoint CTrimView::PicturePoint(CPoint p) const {
  CRect d = DrawRect();
  double z = Zoom();
  return CPoint(m_view.left + (int)((p.x - d.left) / z), m_view.top + (int)((p.y - d.top) / z));
}

int CTrimView::CanPanning() const { return m_pPicture && (m_view.Width() < PicW() || m_view.Height() < PicH()); }

// The parent's check box 1002 is the record of this mode, so it is read afresh at each use.
bool CTrimView::CutMode() const {
  CWnd* owner = GetParent();
  return owner && owner->IsDlgButtonChecked(1002);
}

void CTrimView::SetSizeText(LPCTSTR text) {
  if (CWnd* owner = GetParent()) owner->SetDlgItemText(1016, text);
}

// R2_NOT inverts the screen, so a second call with the same m_band erases the frame. Calls must
// stay paired, with m_bandDrawn telling whether a frame is visible.
void CTrimView::DrawBand() {
  CClientDC dc(this);
  int old = dc.SetROP2(R2_NOT);
  CGdiObject* brush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&m_band);
  if (brush) dc.SelectObject(brush);
  dc.SetROP2(old);
}

void CTrimView::OnPaint() {
  CPaintDC dc(this);
  if (CWnd* owner = GetParent()) {
    CString z;
    z.Format("%0.1f", Zoom() * 100);
    owner->SetDlgItemText(1001, z + "%");
  }
  CRect rc;
  GetClientRect(&rc);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillRect(&rc, CBrush::FromHandle((HBRUSH)::GetStockObject(GRAY_BRUSH)));
  if (m_pPicture && !m_view.IsRectEmpty()) {
    CRect d = DrawRect();
    const BITMAPINFO* bi = static_cast<const BITMAPINFO*>(m_pPicture);
    // Above a tenth of full size GDI stretches directly. For stronger reductions DibResizeSmooth
    // averages the source pixels; its rectangle is inclusive, hence the - 1.
    if ((double)d.Width() / m_view.Width() > 0.1) {
      mem.SetStretchBltMode(GetRegStretchBltMode() ? HALFTONE : COLORONCOLOR);
      // Source rectangles of a bottom-up picture count rows from the bottom.
      StretchDIBitsEx(&mem, d.left, d.top, d.Width(), d.Height(), m_view.left, PicH() - m_view.bottom, m_view.Width(),
                      m_view.Height(), DibGetBits(m_pPicture), bi, DIB_RGB_COLORS, SRCCOPY);
    } else {
      DibCon small;
      RECT src = {m_view.left, m_view.top, m_view.right - 1, m_view.bottom - 1};
      if (small.Create(d.Width(), d.Height(), 24, 0) &&
          DibResizeSmooth(m_pPicture, nullptr, small.m_pDib, small.m_pBits, &src, nullptr))
        small.Draw(mem.GetSafeHdc(), d.left, d.top, SRCCOPY);
    }
  }
  dc.BitBlt(0, 0, rc.Width(), rc.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before its destructor runs.
  mem.SelectObject(old);
  if (m_messageShown && m_bandDrawn) DrawBand();
}

void CTrimView::OnLButtonDown(UINT, CPoint point) {
  // After a popup menu the next press is dropped, so dismissing the menu does not also zoom.
  if (!m_pPicture || m_menuShown) {
    m_menuShown = false;
    return;
  }
  // Kept in picture pixels as the anchor for panning. The capture below makes the release arrive
  // even outside the window.
  m_pressPoint = PicturePoint(point);
  SetCapture();
  m_band = CRect(point, point);
  m_pressTick = ::GetTickCount();
  m_down = true;
}

void CTrimView::OnTimer(UINT nIDEvent) {
  if (nIDEvent != 1) return;
  // Holding the button for over a second without drawing a frame starts panning. The unsigned
  // subtraction stays right when the tick count wraps to zero.
  if (m_down && !m_bandDrawn && m_pressTick != (DWORD)-1 && ::GetTickCount() - m_pressTick > 1000 && CanPanning())
    m_pan = true;
}

void CTrimView::OnMouseMove(UINT, CPoint point) {
  if (!m_down || !m_pPicture) return;
  CRect d = DrawRect();
  double z = Zoom();
  if (m_pan) {
    LONG w = m_view.Width(), h = m_view.Height();
    // Keeps the pressed picture point under the cursor: pressed at 500, with the cursor 100 pixels
    // into the drawing at zoom 0.5, left becomes 500 - 200 = 300.
    LONG left = m_pressPoint.x - (LONG)((point.x - d.left) / z);
    LONG top = m_pressPoint.y - (LONG)((point.y - d.top) / z);
    // A view wider than the picture is centred, so left turns negative: 600 pixels in a view of
    // 800 give -100. Otherwise the view is held inside the picture.
    left = w > PicW() ? (PicW() - w) / 2 : (LONG)std::max(0L, std::min((long)left, (long)(PicW() - w)));
    top = h > PicH() ? (PicH() - h) / 2 : (LONG)std::max(0L, std::min((long)top, (long)(PicH() - h)));
    m_view = CRect(left, top, left + w, top + h);
    Invalidate();
    UpdateWindow();
    return;
  }
  // The old frame must be erased before m_band changes, or its inverted lines would stay on
  // screen.
  if (m_bandDrawn) DrawBand();
  point.x = std::max((LONG)d.left, std::min((LONG)point.x, (LONG)d.right));
  point.y = std::max((LONG)d.top, std::min((LONG)point.y, (LONG)d.bottom));
  m_band.right = point.x;
  m_band.bottom = point.y;
  DrawBand();
  m_bandDrawn = true;
  CString text;
  text.Format("指定ｻｲｽﾞ %4d × %4d", (int)(std::abs(m_band.Width()) / z), (int)(std::abs(m_band.Height()) / z));
  SetSizeText(text);
}

// Turns the frame into picture pixels and copies them unscaled: source rectangle and target have
// the same size, so inside the picture DibResizeNearest advances one pixel per step. The packed
// copy replaces an earlier result.
void CTrimView::Cut(const CRect& bandIn) {
  CRect band = bandIn;
  band.NormalizeRect();
  double z = Zoom();
  int w = (int)(band.Width() / z), h = (int)(band.Height() / z);
  if (w < 16 || h < 16) {
    CString msg;
    msg.Format("切り取る範囲が狭すぎます。縦・横 %d ﾄﾞｯﾄ 以上のサイズを指定してください。", 16);
    MessageBox(msg, "トリミング", MB_OK | MB_ICONERROR);
    return;
  }
  CPoint tl = PicturePoint(band.TopLeft());
  const BITMAPINFOHEADER* ph = static_cast<const BITMAPINFOHEADER*>(m_pPicture);
  DibCon src, cut;
  if (!src.SetDib(static_cast<const BITMAPINFO*>(m_pPicture), nullptr) || !cut.Create(w, h, 24, 0)) return;
  (void)ph;
  RECT s = {tl.x, tl.y, tl.x + w - 1, tl.y + h - 1};
  DibResizeNearest(src.m_pDib, src.m_pBits, cut.m_pDib, cut.m_pBits, &s, nullptr);
  void* packed = CFileRead::GetDibConToDIB(&cut);
  if (!packed) {
    MessageBox("メモリが確保出来ません。", "エラー", MB_OK);
    return;
  }
  if (m_pResult) DibFree(m_pResult);
  m_pResult = packed;
  if (m_pOwner) {
    // Has to be set first, since CloseDialog returns at once without it; it also makes OnPaint
    // redraw the frame behind the question.
    m_messageShown = true;
    m_pOwner->CloseDialog();
  }
}

void CTrimView::OnLButtonUp(UINT nFlags, CPoint point) {
  ::ReleaseCapture();
  // Releasing ends the drag but leaves m_pan set, so the picture can be dragged again.
  if (!m_down || m_pan) {
    m_down = false;
    m_pressTick = (DWORD)-1;
    return;
  }
  bool cut = CutMode();
  if (m_bandDrawn && !cut) {
    CRect band = m_band;
    band.NormalizeRect();
    // These 8 are screen pixels, while the limit of 16 in Cut is in picture pixels.
    if (band.Width() < 8 || band.Height() < 8) {
      MessageBox("拡大する範囲が狭すぎます。", "トリミング", MB_OK | MB_ICONERROR);
    } else {
      double z = Zoom();
      Zoom(band.CenterPoint(), (LONG)(band.Width() / z), (LONG)(band.Height() / z));
    }
  } else if (m_bandDrawn && cut) {
    Cut(m_band);
  } else {
    // A click without a drag in cut mode switches that mode off and zooms like an ordinary click.
    if (cut) GetParent()->CheckDlgButton(1002, 0);
    ZoomUpDown(point, !(nFlags & (MK_SHIFT | MK_CONTROL)));
  }
  if (m_bandDrawn) DrawBand();
  m_bandDrawn = false;
  m_down = false;
  m_pressTick = (DWORD)-1;
  SetSizeText("");
}

void CTrimView::ZoomUpDown(CPoint point, bool in) {
  if (!m_pPicture || !DrawRect().PtInRect(point)) return;
  // The two factors undo each other apart from rounding: 900 becomes 600, and 600 becomes 900
  // again.
  LONG w = in ? m_view.Width() * 2 / 3 : (LONG)(m_view.Width() * 1.5);
  LONG h = in ? m_view.Height() * 2 / 3 : (LONG)(m_view.Height() * 1.5);
  Zoom(point, w, h);
}

void CTrimView::Zoom(CPoint point, LONG width, LONG height) {
  if (!m_pPicture || width <= 0 || height <= 0) return;
  CRect rc;
  GetClientRect(&rc);
  // Worked out first, while m_view still describes what is on screen.
  CPoint centre = PicturePoint(point);
  auto drawSize = [&](LONG w, LONG h, int& dw, int& dh) {
    dh = (int)((double)rc.Width() / w * h);
    dw = rc.Width();
    if (dh > rc.Height()) {
      dw = (int)((double)w * rc.Height() / h);
      dh = rc.Height();
    }
  };
  int dw, dh;
  drawSize(width, height, dw, dh);
  // Zoom stops at ten: 20 picture pixels across 400 screen pixels would be 20 times, so width
  // becomes 400 / 10 = 40.
  if ((double)dw / width > 10) {
    width = dw / 10;
    height = dh / 10;
    if (width <= 0 || height <= 0) return;
    drawSize(width, height, dw, dh);
  }
  // Widens the view into the margins: 800 by 400 in a client area of 400 by 300 leaves 100 screen
  // rows free at scale 0.5, so height grows by 200 to 600.
  width += (LONG)((rc.Width() - dw) / ((double)rc.Height() / height));
  height += (LONG)((rc.Height() - dh) / ((double)rc.Width() / width));
  width = std::min(width, PicW());
  height = std::min(height, PicH());
  if (width == m_view.Width() && height == m_view.Height()) return;
  LONG left = std::max(0L, std::min((long)(centre.x - width / 2), (long)(PicW() - width)));
  LONG top = std::max(0L, std::min((long)(centre.y - height / 2), (long)(PicH() - height)));
  m_view = CRect(left, top, left + width, top + height);
  Invalidate();
}

// Sets an absolute scale around the last right click; 0 means the whole picture. Unlike Zoom it
// lets the view outgrow the picture: 0.5 in a client area of 400 by 300 asks for 800 by 600, and a
// smaller picture is centred in that.
void CTrimView::ZoomImage(double factor) {
  if (!m_pPicture) return;
  if (factor == 0) {
    m_view = CRect(0, 0, PicW(), PicH());
    Invalidate();
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  CPoint centre = PicturePoint(m_rightPoint);
  LONG w = (LONG)(rc.Width() / factor), h = (LONG)(rc.Height() / factor);
  if (w <= 0 || h <= 0) return;
  LONG left = w > PicW() ? (PicW() - w) / 2 : std::max(0L, std::min((long)(centre.x - w / 2), (long)(PicW() - w)));
  LONG top = h > PicH() ? (PicH() - h) / 2 : std::max(0L, std::min((long)(centre.y - h / 2), (long)(PicH() - h)));
  m_view = CRect(left, top, left + w, top + h);
  Invalidate();
}

void CTrimView::OnRButtonDown(UINT, CPoint point) {
  m_rightPoint = point;
  // A right press during a drag cancels it; the left release that follows finds m_down false and
  // does nothing more.
  if (!m_pan && m_bandDrawn) {
    DrawBand();
    m_bandDrawn = false;
    m_down = false;
  }
}

// A right click first leaves pan mode, then cut mode, and opens the menu only when neither is on.
void CTrimView::OnRButtonUp(UINT, CPoint point) {
  if (m_pan) {
    m_pan = false;
    return;
  }
  if (CutMode()) {
    GetParent()->CheckDlgButton(1002, 0);
    return;
  }
  CMenu* popup = m_menu.GetSubMenu(0);
  if (!popup) return;
  popup->EnableMenuItem(32783, MF_BYCOMMAND | (Zoom() < 10 ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(32784, MF_BYCOMMAND | (CanPanning() ? MF_ENABLED : MF_GRAYED));
  popup->EnableMenuItem(32785, MF_BYCOMMAND | (CanPanning() ? MF_ENABLED : MF_GRAYED));
  CPoint screen = point;
  ClientToScreen(&screen);
  m_menuShown = true;
  popup->TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CTrimView::OnRButtonDblClk(UINT, CPoint) { ZoomImage(0); }

// Toggles panning, but turns it on only when part of the picture is hidden.
void CTrimView::OnMButtonUp(UINT, CPoint) { m_pan = m_pan ? false : CanPanning() != 0; }

BOOL CTrimView::OnMouseWheel(UINT, short zDelta, CPoint pt) {
  CPoint p = pt;
  ScreenToClient(&p);
  ZoomUpDown(p, zDelta > 0);
  return TRUE;
}

void CTrimView::OnFit() { ZoomImage(0); }
void CTrimView::OnZoomIn() { ZoomUpDown(m_rightPoint, true); }
void CTrimView::OnZoomOut() { ZoomUpDown(m_rightPoint, false); }
// Needs no CanPanning check because the menu item is greyed when panning is impossible.
void CTrimView::OnHand() { m_pan = true; }
void CTrimView::OnZoom25() { ZoomImage(0.25); }
void CTrimView::OnZoom50() { ZoomImage(0.5); }
void CTrimView::OnZoom75() { ZoomImage(0.75); }
void CTrimView::OnZoom100() { ZoomImage(1.0); }
void CTrimView::OnZoom200() { ZoomImage(2.0); }
void CTrimView::OnZoom300() { ZoomImage(3.0); }
void CTrimView::OnZoom400() { ZoomImage(4.0); }

// ---- the dialog ----
BEGIN_MESSAGE_MAP(CTrimDlg, CSizingDlg)
  ON_WM_SIZE()
  ON_WM_SIZING()
  ON_WM_DESTROY()
  ON_WM_MOUSEWHEEL()
  ON_BN_CLICKED(1002, OnCutMode)
END_MESSAGE_MAP()

CTrimDlg::CTrimDlg(CWnd* parent, LPCTSTR path, int ownsResult, int placeAtEnd)
    : CSizingDlg(IDD, parent), m_path(path), m_ready(0), m_ownsResult(ownsResult), m_pResult(nullptr),
      m_pParent(parent), m_placeAtEnd(placeAtEnd) {
  // Resources are looked up through this handle, so it points to this module for the dialog's
  // lifetime. The destructor restores the old one, so such objects must end in reverse order of
  // creation.
  m_hSavedResource = AfxGetResourceHandle();
  AfxSetResourceHandle(rc::ThisModule());
}

CTrimDlg::~CTrimDlg() {
  // Without m_ownsResult the result outlives the dialog and has to be freed elsewhere.
  if (m_ownsResult && m_pResult) DibFree(m_pResult);
  AfxSetResourceHandle(m_hSavedResource);
}

BOOL CTrimDlg::OnInitDialog() {
  CSizingDlg::OnInitDialog();
  if (HICON small = (HICON)::LoadImage(rc::ThisModule(), MAKEINTRESOURCE(IDI_TRIM), IMAGE_ICON, 16, 16, 0))
    SetIcon(small, FALSE);
  m_view.m_pOwner = this;
  m_view.Create(CTrimView::IDD, this);
  // The size before MoveWindow is the base for ResizeWindow's differences and the minimum in
  // OnSizing, so it is read first. m_ready is still 0, so OnSize leaves the controls alone and the
  // explicit ResizeWindow moves them once.
  GetWindowRect(&m_current);
  m_initial = m_current;
  int cx = ::GetSystemMetrics(SM_CXSCREEN) / 2, cy = ::GetSystemMetrics(SM_CYSCREEN) / 2;
  CString def;
  def.Format("%d,%d,%d,%d", cx - 320, cy - 240, cx + 320, cy + 240);
  CString saved = AfxGetApp() ? AfxGetApp()->GetProfileString("Env", "TrimDlgRect", def) : def;
  int l, t, r, b;
  // A saved text that is not four numbers with a positive size is ignored.
  if (std::sscanf(saved, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t) MoveWindow(l, t, r - l, b - t);
  ResizeWindow();
  m_view.LoadPicture(m_path);
  m_view.ShowWindow(SW_SHOW);
  m_ready = 1;
  SetDlgItemText(1016, "");
  return TRUE;
}

void CTrimDlg::ResizeWindow() {
  CRect now;
  GetWindowRect(&now);
  // Controls move by the change since the last call: mx and my shift, gx and gy enlarge. m_current
  // must therefore be updated at the end, or the next call would apply the same change again.
  int dx = now.Width() - m_current.Width(), dy = now.Height() - m_current.Height();
  auto shift = [&](int id, int mx, int my, int gx, int gy) {
    CWnd* w = GetDlgItem(id);
    if (!w) return;
    CRect r;
    w->GetWindowRect(&r);
    ScreenToClient(&r);
    w->MoveWindow(r.left + mx, r.top + my, r.Width() + gx, r.Height() + gy);
  };
  shift(1003, 0, 0, dx, dy);
  shift(1002, 0, dy, 0, 0);
  shift(1001, 0, dy, 0, 0);
  shift(1016, 0, dy, 0, 0);
  shift(IDCANCEL, dx, dy, 0, 0);
  // The view is laid over control 1003 once that has its new size.
  if (CWnd* place = GetDlgItem(1003)) {
    CRect r;
    place->GetWindowRect(&r);
    ScreenToClient(&r);
    if (m_view.GetSafeHwnd()) m_view.MoveWindow(&r);
  }
  m_current = now;
}

void CTrimDlg::OnSize(UINT nType, int cx, int cy) {
  CSizingDlg::OnSize(nType, cx, cy);
  if (m_ready && nType != SIZE_MINIMIZED) ResizeWindow();
}

void CTrimDlg::OnSizing(UINT fwSide, LPRECT pRect) {
  CSizingDlg::OnSizing(fwSide, pRect);
  // Holds the starting size as the minimum by moving the edge being dragged, so the opposite edge
  // stays put.
  if (pRect->right - pRect->left < m_initial.Width()) {
    if (fwSide == WMSZ_LEFT || fwSide == WMSZ_TOPLEFT || fwSide == WMSZ_BOTTOMLEFT) pRect->left = pRect->right - m_initial.Width();
    else pRect->right = pRect->left + m_initial.Width();
  }
  if (pRect->bottom - pRect->top < m_initial.Height()) {
    if (fwSide == WMSZ_TOP || fwSide == WMSZ_TOPLEFT || fwSide == WMSZ_TOPRIGHT) pRect->top = pRect->bottom - m_initial.Height();
    else pRect->bottom = pRect->top + m_initial.Height();
  }
}

void CTrimDlg::OnDestroy() {
  // The result is taken over here because the view's destructor frees what it still holds.
  void* r = m_view.TakeResult();
  if (r) {
    if (m_pResult && m_ownsResult) DibFree(m_pResult);
    m_pResult = r;
  }
  if (m_view.GetSafeHwnd()) m_view.DestroyWindow();
  // A minimised window reports an off-screen rectangle, which would be useless as a saved
  // position.
  if (!IsIconic() && AfxGetApp()) {
    CRect rc;
    GetWindowRect(&rc);
    CString text;
    text.Format("%d,%d,%d,%d", (int)rc.left, (int)rc.top, (int)rc.right, (int)rc.bottom);
    AfxGetApp()->WriteProfileString("Env", "TrimDlgRect", text);
  }
  CSizingDlg::OnDestroy();
}

BOOL CTrimDlg::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Passes the wheel on with pt still in screen coordinates, which the view converts itself.
  if (m_view.GetSafeHwnd()) m_view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(nFlags, zDelta), MAKELPARAM(pt.x, pt.y));
  return TRUE;
}

// Cut mode always ends pan mode.
void CTrimDlg::OnCutMode() {
  if (IsDlgButtonChecked(1002)) m_view.m_pan = false;
}

void CTrimDlg::CloseDialog() {
  if (!m_view.m_messageShown) return;
  CString text;
  text.Format("トリミング結果を%sに出力します。\n（出力される写真はJPEG形式の非提出写真になります）\nよろしいですか？",
              m_placeAtEnd ? "写真箱の最後" : "オリジナル写真の隣り");
  // EndDialog leads to OnDestroy, which collects the result. On No the dialog stays open, and
  // clearing the flag stops OnPaint from redrawing the frame.
  if (MessageBox(text, "トリミング", MB_YESNO) == IDYES) {
    EndDialog(IDOK);
  } else {
    m_view.m_messageShown = false;
  }
}

// Pan mode shows the open hand (closed while the button is down), cut mode
// the knife; otherwise the magnifier, zooming out while Shift or Ctrl is held.
BOOL CTrimView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest != HTCLIENT || !m_pPicture) return CDialog::OnSetCursor(pWnd, nHitTest, message);
  UINT id;
  if (CutMode())
    id = IDC_TRIM_CUT;
  else if (m_pan)
    id = m_down ? IDC_HAND_DRAG : IDC_HAND_READY;
  else if ((::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_CONTROL)) & 0x8000)
    id = IDC_ZOOMOUT_CURSOR;
  else
    id = IDC_ZOOMIN_CURSOR;
  HCURSOR c = ::LoadCursor(rc::ThisModule(), MAKEINTRESOURCE(id));
  // Without a cursor to show, the default handling takes over; returning TRUE below keeps it from
  // replacing the one just set.
  if (!c) return CDialog::OnSetCursor(pWnd, nHitTest, message);
  ::SetCursor(c);
  return TRUE;
}
