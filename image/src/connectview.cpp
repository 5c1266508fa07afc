// The joined-photo view: places the two photos, lets the user move, resize
// and turn them, computes the joining range and hands the joined picture to
// the starting program.
#include "ConnectTool.h"
#include "image_res.h"
#include "imgfile.h"

#include <rc/resources.h>

#include <cmath>

namespace {
// Lets the user arrange two quarter-size photos and joins them at full size. The photo list is
// ordered from top to bottom: painting and joining run from tail to head, hit testing from head to
// tail. A press sets m_dragKind (0 to 3 for a corner, 9 for the inside, -1 for none), mouse moves
// follow it, and the release commits a resize or turn to the photo. ComputeRange derives m_range
// from the photo boxes. While that range is shown, mouse editing is blocked and saving is enabled;
// SaveJoined then passes the joined picture to the host.
const double kTwoPi = 2 * M_PI;

// Corners run clockwise from the top left, so the opposite of corner i is (i + 2) % 4: 1 (top
// right) faces 3 (bottom left).
POINT Corner(const RECT& r, int i) {
  switch (i) {
    case 0: return {r.left, r.top};
    case 1: return {r.right, r.top};
    case 2: return {r.right, r.bottom};
    default: return {r.left, r.bottom};
  }
}

// Boxes that merely touch do not count: 0..10 and 10..20 share no pixel.
bool Intersects(const RECT& a, const RECT& b) {
  RECT out;
  return ::IntersectRect(&out, &a, &b) != FALSE;
}
}  // namespace

// ---------------------------------------------------------------------------
// Tracker

void CConnectTracker::Init(int penStyle, int handleHalf, int penWidth, COLORREF penColor, int hitHalf) {
  m_penStyle = penStyle;
  m_handleHalf = handleHalf;
  m_penWidth = penWidth;
  m_penColor = penColor;
  // Separate from the drawn size: OnCreate passes 4 and 5, so a handle is 8 pixels wide but can be
  // caught in a 10-pixel square.
  m_hitHalf = hitHalf;
}

// With inverted set, the pixels under the line are flipped and the pen colour has no effect.
// Drawing the same rectangle a second time therefore restores the screen, which the resize drag
// relies on.
void CConnectTracker::DrawOutline(CDC* dc, const RECT& r, BOOL inverted) const {
  CPen pen(m_penStyle, m_penWidth, m_penColor);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  int oldRop = dc->SetROP2(inverted ? R2_NOT : R2_COPYPEN);
  dc->Rectangle(&r);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldBrush);
  // The old pen must be selected again before the local pen is destroyed at the end of the scope.
  dc->SelectObject(oldPen);
}

void CConnectTracker::DrawHandles(CDC* dc, const RECT& r) const {
  for (int i = 0; i < 4; ++i) {
    POINT c = Corner(r, i);
    CRect box(c.x - m_handleHalf, c.y - m_handleHalf, c.x + m_handleHalf, c.y + m_handleHalf);
    dc->FillSolidRect(&box, RGB(255, 255, 255));
    // Leaves a one-pixel white border, so the black handle stays visible on dark photos.
    box.DeflateRect(1, 1);
    dc->FillSolidRect(&box, RGB(0, 0, 0));
  }
}

// Draws by inversion, so a second call with the same points removes the polygon.
void CConnectTracker::DrawPolygon(CDC* dc, const POINT* pts) const {
  CPen pen(m_penStyle, m_penWidth, m_penColor);
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  int oldRop = dc->SetROP2(R2_NOT);
  dc->Polygon(pts, 4);
  dc->SetROP2(oldRop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// Returns 0 to 3 for a corner, 9 for the inside and -1 for a miss. Corners are tested first, so a
// point inside the box but near a corner resizes or turns instead of moving.
int CConnectTracker::HitTest(const RECT& r, POINT p) const {
  for (int i = 0; i < 4; ++i) {
    POINT c = Corner(r, i);
    if (p.x >= c.x - m_hitHalf && p.x < c.x + m_hitHalf && p.y >= c.y - m_hitHalf && p.y < c.y + m_hitHalf) return i;
  }
  if (::PtInRect(&r, p)) return 9;
  return -1;
}

// ---------------------------------------------------------------------------
// Range mode dialog

BEGIN_MESSAGE_MAP(CConnectRangeDlg, CDialog)
  ON_BN_CLICKED(IDC_CONNECT_WHOLE, OnWhole)
  ON_BN_CLICKED(IDC_CONNECT_HEIGHT, OnHeight)
  ON_BN_CLICKED(IDC_CONNECT_WIDTH, OnWidth)
END_MESSAGE_MAP()

CConnectRangeDlg::CConnectRangeDlg(int mode, CWnd* parent) : CDialog(IDD_CONNECT_RANGE, parent), m_mode(mode) {}

BOOL CConnectRangeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  static const UINT ids[] = {IDC_CONNECT_WHOLE, IDC_CONNECT_HEIGHT, IDC_CONNECT_WIDTH};
  // The order of ids matches the mode numbers. A mode outside 0 to 2 leaves the buttons as they
  // are.
  if (m_mode >= 0 && m_mode <= 2)
    for (int i = 0; i < 3; ++i) CheckDlgButton(ids[i], i == m_mode ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

// The click handlers just record the mode; OnSetting reads it after OK, so Cancel has no effect on
// the view.
void CConnectRangeDlg::OnWhole() { m_mode = 0; }
void CConnectRangeDlg::OnHeight() { m_mode = 1; }
void CConnectRangeDlg::OnWidth() { m_mode = 2; }

// ---------------------------------------------------------------------------
// View

IMPLEMENT_DYNAMIC(CConnectView, CView)

BEGIN_MESSAGE_MAP(CConnectView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_COMMAND(ID_CONNECT_SAVE, OnSave)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_SAVE, OnUpdateSave)
  ON_COMMAND(ID_CONNECT_ROTATE, OnRotate)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_ROTATE, OnUpdateRotate)
  ON_COMMAND(ID_CONNECT_SHOWRANGE, OnShowRange)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_SHOWRANGE, OnUpdateShowRange)
  ON_COMMAND(ID_CONNECT_WHOLE, OnWhole)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_WHOLE, OnUpdateWhole)
  ON_COMMAND(ID_CONNECT_HEIGHTFIRST, OnHeightFirst)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_HEIGHTFIRST, OnUpdateHeightFirst)
  ON_COMMAND(ID_CONNECT_WIDTHFIRST, OnWidthFirst)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_WIDTHFIRST, OnUpdateWidthFirst)
  ON_COMMAND(ID_CONNECT_SETTING, OnSetting)
  ON_UPDATE_COMMAND_UI(ID_CONNECT_SETTING, OnUpdateSetting)
  ON_COMMAND(ID_CONNECT_HELP, OnHelpConnect)
END_MESSAGE_MAP()

CConnectView::CConnectView()
    : m_pSelected(nullptr), m_rotate(0), m_rangeMode(0), m_rangeShown(0), m_range{0, 0, 0, 0}, m_dragKind(-1),
      m_outline(0), m_moving(0), m_grip{0, 0}, m_work{0, 0, 0, 0}, m_unsaved(0), m_pStatus(nullptr) {
  std::memset(m_turned, 0, sizeof m_turned);
  std::memset(m_corners, 0, sizeof m_corners);
}

CConnectView::~CConnectView() { FreePhotos(); }

void CConnectView::FreePhotos() {
  while (!m_photos.IsEmpty()) delete static_cast<CConnectPhoto*>(m_photos.RemoveHead());
  // The selection points into the list, so it must not outlive the photos. A second call, from the
  // destructor after OnDestroy, finds an empty list.
  m_pSelected = nullptr;
}

CConnectFrmWnd* CConnectView::Frame() const { return dynamic_cast<CConnectFrmWnd*>(CWnd::GetParentFrame()); }

int CConnectView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  LoadSettings();
  m_pSelected = nullptr;
  m_dragKind = -1;
  m_outline = 0;
  m_moving = 0;
  ::SetRectEmpty(&m_range);
  m_rangeShown = 0;
  m_unsaved = 0;
  m_tracker.Init(PS_SOLID, 4, 1, RGB(0, 0, 0), 5);
  // A -1 here fails the view and, through OnCreateClient, the frame as well.
  return LoadPhotos() ? 0 : -1;
}

// Both photos must load; if one fails, those already in the list are freed and 0 is returned.
int CConnectView::LoadPhotos() {
  CConnectFrmWnd* frame = Frame();
  if (!frame) return 0;
  CString paths[2] = {frame->m_strPath1, frame->m_strPath2};
  for (CString& path : paths) {
    void* picture = CFileRead::LoadPicture(path);
    CConnectPhoto* photo = picture ? new CConnectPhoto : nullptr;
    int made = photo && photo->SetPicture(path, picture);
    // The packed picture is released whether or not SetPicture accepted it.
    if (picture) FreePackedDib(picture);
    if (!made) {
      delete photo;
      FreePhotos();
      return 0;
    }
    // Adding at the head puts the second photo on top, and it ends up as the selected one.
    m_photos.AddHead(photo);
    m_pSelected = photo;
  }
  return 1;
}

void CConnectView::OnDestroy() {
  // The settings are written first, while the frame can still be asked for its position.
  SaveSettings();
  FreePhotos();
  CView::OnDestroy();
}

void CConnectView::LoadSettings() {
  CWinApp* app = AfxGetApp();
  int x = (int)app->GetProfileInt(CONNECT_SECTION, "X座標", 0);
  int y = (int)app->GetProfileInt(CONNECT_SECTION, "Y座標", 0);
  int w = (int)app->GetProfileInt(CONNECT_SECTION, "幅", 640);
  int h = (int)app->GetProfileInt(CONNECT_SECTION, "高さ", 480);
  // Sizes under 100 are replaced by the defaults, so a damaged value cannot produce a tiny window.
  if (w < 100) w = 640;
  if (h < 100) h = 480;
  if (CConnectFrmWnd* frame = Frame()) {
    // The fallback below centres the frame on this rectangle: 640 x 480 on a 1920 x 1080 desktop
    // lands at 640, 300.
    CRect desk(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    if (HWND d = ::GetDesktopWindow()) ::GetWindowRect(d, &desk);
    if (desk.PtInRect(CPoint(x, y)) || desk.PtInRect(CPoint(w, y)))
      frame->MoveWindow(x, y, w, h);
    else
      frame->MoveWindow(desk.left + (desk.Width() - w) / 2, desk.top + (desk.Height() - h) / 2, w, h);
  }
  m_rotate = (int)app->GetProfileInt(CONNECT_SECTION, "回転", 0);
  if (m_rotate != 1) m_rotate = 0;
  m_rangeMode = (int)app->GetProfileInt(CONNECT_SECTION, "つなぎ範囲", 0);
  // Mode numbers outside 0 to 2 would match no menu item, so they fall back to the whole range.
  if (m_rangeMode < 0 || m_rangeMode > 2) m_rangeMode = 0;
}

void CConnectView::SaveSettings() {
  CWinApp* app = AfxGetApp();
  CConnectFrmWnd* frame = Frame();
  // A minimised window reports a position off the screen, so the stored position and size are kept
  // in that case.
  if (frame && frame->GetSafeHwnd() && !frame->IsIconic()) {
    CRect r;
    frame->GetWindowRect(&r);
    app->WriteProfileInt(CONNECT_SECTION, "X座標", r.left);
    app->WriteProfileInt(CONNECT_SECTION, "Y座標", r.top);
    app->WriteProfileInt(CONNECT_SECTION, "幅", r.Width());
    app->WriteProfileInt(CONNECT_SECTION, "高さ", r.Height());
  }
  app->WriteProfileInt(CONNECT_SECTION, "回転", m_rotate);
  app->WriteProfileInt(CONNECT_SECTION, "つなぎ範囲", m_rangeMode);
}

// ---- Painting --------------------------------------------------------------

BOOL CConnectView::OnEraseBkgnd(CDC*) { return TRUE; }

void CConnectView::OnPaint() {
  CPaintDC dc(this);
  OnDraw(&dc);
}

void CConnectView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CDC mem;
  CBitmap bmp;
  // Photos are assembled off screen and copied in one step. Since OnEraseBkgnd paints nothing, the
  // white fill is what clears old contents without flicker.
  if (mem.CreateCompatibleDC(dc) && bmp.CreateCompatibleBitmap(dc, client.Width(), client.Height())) {
    CBitmap* old = mem.SelectObject(&bmp);
    mem.FillSolidRect(&client, RGB(255, 255, 255));
    // Runs from tail to head so that the head photo is painted last and lies on top.
    for (POSITION pos = m_photos.GetTailPosition(); pos;) {
      auto* photo = static_cast<CConnectPhoto*>(m_photos.GetPrev(pos));
      photo->Draw(mem.GetSafeHdc(), photo == m_pSelected && m_moving);
    }
    dc->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the device context before both are destroyed.
    mem.SelectObject(old);
  }
  if (m_rangeShown) {
    CPen pen(PS_SOLID, 3, RGB(255, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_range);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    // With the range shown the photos cannot be edited, so no outline or handles are drawn.
    return;
  }
  if (!m_pSelected) return;
  // m_outline is 0 for the outline with handles, 1 for an inverted outline during a corner drag,
  // and -1 for neither. In a resize, the inverted outline painted here is the one the first mouse
  // move removes.
  if (m_outline == 0) {
    m_tracker.DrawOutline(dc, m_pSelected->m_rect, FALSE);
    m_tracker.DrawHandles(dc, m_pSelected->m_rect);
  } else if (m_outline == 1) {
    m_tracker.DrawOutline(dc, m_pSelected->m_rect, TRUE);
  }
}

// ---- Mouse -----------------------------------------------------------------

CConnectPhoto* CConnectView::PhotoAt(POINT p) const {
  for (POSITION pos = m_photos.GetHeadPosition(); pos;) {
    auto* photo = static_cast<CConnectPhoto*>(m_photos.GetNext(pos));
    if (photo->HitTest(p)) return photo;
  }
  return nullptr;
}

// Drags must keep the box overlapping this area, 10 pixels in from the client edge, so a photo
// cannot be lost outside the window.
RECT CConnectView::InnerClient() const {
  CRect client;
  GetClientRect(&client);
  client.DeflateRect(10, 10);
  return client;
}

void CConnectView::OnLButtonDown(UINT, CPoint point) {
  // m_range was computed from the photo boxes, so they must not move while it is shown.
  if (m_rangeShown) return;
  m_outline = -1;
  int hit = -1;
  // The selected photo is asked first because its handles reach slightly outside its box, where
  // PhotoAt would miss them.
  if (m_pSelected) hit = m_tracker.HitTest(m_pSelected->m_rect, point);
  if (hit == -1) {
    m_pSelected = PhotoAt(point);
    if (m_pSelected) {
      if (POSITION pos = m_photos.Find(m_pSelected)) m_photos.RemoveAt(pos);
      // A newly picked photo moves to the head and so to the top. It is then tested again, so one
      // press can both select it and grab a corner.
      m_photos.AddHead(m_pSelected);
      hit = m_tracker.HitTest(m_pSelected->m_rect, point);
    }
  }
  if (hit == 9) {
    // For a move, m_grip is the cursor's offset within the photo; for a turn it is the point where
    // the drag began.
    m_grip = {point.x - m_pSelected->m_rect.left, point.y - m_pSelected->m_rect.top};
    m_moving = 1;
  } else if (hit >= 0 && hit <= 3) {
    m_outline = 1;
    m_moving = 0;
    if (m_rotate) {
      for (int i = 0; i < 4; ++i) m_corners[i] = m_turned[i] = Corner(m_pSelected->m_rect, i);
      m_grip = point;
    } else {
      // A resize works on a copy, so the photo itself stays unchanged until the button is
      // released.
      m_work = m_pSelected->m_rect;
    }
  }
  if (hit != -1) {
    m_dragKind = hit;
    // With the capture held, moves and the release arrive even when the cursor leaves the window;
    // OnLButtonUp commits nothing without it.
    SetCapture();
  }
  Invalidate(FALSE);
}

// Gives the box for a corner dragged to p, keeping the proportions of the current box and the
// opposite corner in place.
RECT CConnectView::ResizeRect(POINT p) const {
  const RECT& r = m_pSelected->m_rect;
  LONG w0 = r.right - r.left, h0 = r.bottom - r.top;
  if (w0 <= 0 || h0 <= 0) return r;
  // The corner opposite the dragged one stays; dx, dy point towards the dragged corner.
  POINT fixed = Corner(r, (m_dragKind + 2) % 4);
  int dx = (m_dragKind == 1 || m_dragKind == 2) ? 1 : -1;
  int dy = (m_dragKind == 2 || m_dragKind == 3) ? 1 : -1;
  // The shorter side may shrink to 4 pixels and the longer in proportion: a 200 x 100 box stops at
  // 8 x 4.
  double minW, minH;
  if (w0 >= h0) {
    minH = 4;
    minW = 4.0 * w0 / h0;
  } else {
    minW = 4;
    minH = 4.0 * h0 / w0;
  }
  // Multiplying by the direction makes outward distances positive. Dragging past the fixed corner
  // gives a negative value, which is raised to the minimum, so the box cannot flip over.
  double rawW = (double)(p.x - fixed.x) * dx, rawH = (double)(p.y - fixed.y) * dy;
  if (rawW < minW) rawW = minW;
  if (rawH < minH) rawH = minH;
  LONG w, h;
  // The side that limits the box decides. For 200 x 100 dragged to 300 x 120, fitH is 150, more
  // than 120, so the result is 240 x 120.
  double fitH = rawW * h0 / w0;
  if (fitH > rawH) {
    h = (LONG)rawH;
    w = (LONG)(rawH * w0 / h0);
  } else {
    w = (LONG)rawW;
    h = (LONG)fitH;
  }
  RECT out;
  out.left = dx > 0 ? fixed.x : fixed.x - w;
  out.right = out.left + w;
  out.top = dy > 0 ? fixed.y : fixed.y - h;
  out.bottom = out.top + h;
  return out;
}

void CConnectView::OnMouseMove(UINT, CPoint point) {
  if (m_rangeShown) return;
  // During a drag the cursor keeps the shape of the grabbed part; otherwise the hit test below
  // picks it.
  int kind = m_dragKind;
  if (m_pSelected && m_dragKind == 9) {
    RECT moved = m_pSelected->m_rect;
    ::OffsetRect(&moved, point.x - m_grip.x - moved.left, point.y - m_grip.y - moved.top);
    // A move that would take the photo out of the inner area is ignored, and the photo stays at
    // its last accepted place.
    if (Intersects(moved, InnerClient())) {
      // The old and the new place are both repainted, or the photo would leave a trail.
      InvalidateRect(&m_pSelected->m_rect, FALSE);
      InvalidateRect(&moved, FALSE);
      m_pSelected->m_rect = moved;
    }
  } else if (m_pSelected && m_dragKind >= 0 && m_dragKind <= 3) {
    CClientDC dc(this);
    if (m_rotate) {
      // Inverts the previous polygon away before m_turned is overwritten.
      m_tracker.DrawPolygon(&dc, m_turned);
      const RECT& r = m_pSelected->m_rect;
      LONG cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
      // Same angle calculation as in CConnectPhoto::Rotate, so the preview follows the turn made
      // on release.
      double drag = ConnectBearing(point.x, point.y, cx, cy) - ConnectBearing(m_grip.x, m_grip.y, cx, cy);
      if (drag < 0) drag += kTwoPi;
      for (int i = 0; i < 4; ++i) {
        // Starts from the corners saved at the press, not from the last preview, so rounding
        // errors do not add up.
        double ddx = m_corners[i].x - cx, ddy = m_corners[i].y - cy;
        double dist = std::sqrt(ddx * ddx + ddy * ddy);
        // Bearings grow counterclockwise, but with y pointing down atan2 grows clockwise, hence
        // the subtraction.
        double dir = std::atan2(ddy, ddx) - drag;
        if (dir < 0) dir += kTwoPi;
        else if (dir >= kTwoPi) dir -= kTwoPi;
        m_turned[i].x = (LONG)std::floor(dist * std::cos(dir) + cx + 0.5);
        m_turned[i].y = (LONG)std::floor(dist * std::sin(dir) + cy + 0.5);
      }
      m_tracker.DrawPolygon(&dc, m_turned);
    } else {
      m_tracker.DrawOutline(&dc, m_work, TRUE);
      RECT next = ResizeRect(point);
      if (Intersects(next, InnerClient())) m_work = next;
      // Drawn even when the new box was refused, because the outline was just removed above.
      m_tracker.DrawOutline(&dc, m_work, TRUE);
    }
  } else if (m_pSelected) {
    kind = m_tracker.HitTest(m_pSelected->m_rect, point);
  }
  HCURSOR cursor = nullptr;
  HINSTANCE mod = rc::ThisModule();
  if (kind == 0 || kind == 2)
    cursor = m_rotate ? ::LoadCursor(mod, MAKEINTRESOURCE(IDC_CONNECT_TURN)) : ::LoadCursor(nullptr, IDC_SIZENWSE);
  else if (kind == 1 || kind == 3)
    cursor = m_rotate ? ::LoadCursor(mod, MAKEINTRESOURCE(IDC_CONNECT_TURN)) : ::LoadCursor(nullptr, IDC_SIZENESW);
  else if (kind == 9)
    cursor = ::LoadCursor(mod, MAKEINTRESOURCE(IDC_CONNECT_MOVE));
  if (!cursor) cursor = ::LoadCursor(nullptr, IDC_ARROW);
  ::SetCursor(cursor);
}

void CConnectView::OnLButtonUp(UINT, CPoint point) {
  if (GetCapture() == this) {
    ::ReleaseCapture();
    // Moves were applied during the drag; a resize or turn reaches the photo here. If it fails,
    // the photo keeps its old picture and box.
    if (m_pSelected && m_dragKind >= 0 && m_dragKind <= 3) {
      if (m_rotate)
        m_pSelected->Rotate(m_pSelected->m_rect, m_grip, point);
      else
        m_pSelected->Resize(m_work);
    }
    m_moving = 0;
    m_outline = 0;
    ShowStatus(0);
    // Set by any captured press, even one without movement.
    m_unsaved = 1;
    Invalidate(FALSE);
  }
  m_dragKind = -1;
}

// ---- Range -----------------------------------------------------------------

int CConnectView::ComputeRange() {
  // Works on the parts of the photos inside the client area, so what lies outside the window is
  // left out of the range.
  CRect client;
  GetClientRect(&client);
  RECT range = {0, 0, 0, 0};
  bool first = true;
  for (POSITION pos = m_photos.GetTailPosition(); pos;) {
    auto* photo = static_cast<CConnectPhoto*>(m_photos.GetPrev(pos));
    RECT r;
    ::IntersectRect(&r, &photo->m_rect, &client);
    // The bottom photo provides the starting range and the next one is combined with it.
    if (first) {
      range = r;
      first = false;
      continue;
    }
    // Photos without a common area cannot be joined; m_range keeps its previous value in that
    // case.
    if (!Intersects(r, range)) {
      CString caption, text;
      caption.LoadString(IDS_CONNECT_CAPTION);
      text.LoadString(IDS_CONNECT_BADRANGE);
      MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
      return 0;
    }
    // Take boxes (0,0)-(100,100) and (80,20)-(200,120). Mode 1 keeps the shared width and the full
    // height, (80,0)-(100,120). Mode 2 keeps the full width and the shared height,
    // (0,20)-(200,100). The default takes the union, (0,0)-(200,120).
    switch (m_rangeMode) {
      case 1:
        range.left = std::max(range.left, r.left);
        range.right = std::min(range.right, r.right);
        range.top = std::min(range.top, r.top);
        range.bottom = std::max(range.bottom, r.bottom);
        break;
      case 2:
        range.left = std::min(range.left, r.left);
        range.right = std::max(range.right, r.right);
        range.top = std::max(range.top, r.top);
        range.bottom = std::min(range.bottom, r.bottom);
        break;
      default:
        ::UnionRect(&range, &range, &r);
        break;
    }
  }
  m_range = range;
  return 1;
}

void CConnectView::SetRangeMode(int mode) {
  int old = m_rangeMode;
  // Must be set before ComputeRange, which reads it; both failure paths put the old mode back.
  m_rangeMode = mode;
  if (m_rangeShown) {
    if (!ComputeRange()) {
      // A range that no longer fits is hidden, which also lets the user move the photos again.
      m_rangeShown = 0;
      ::SetRectEmpty(&m_range);
      m_rangeMode = old;
      ShowStatus(0);
      Invalidate(FALSE);
      return;
    }
    if (old == mode) return;
  } else if (ComputeRange()) {
    // Choosing a mode while the range is hidden also shows it.
    m_rangeShown = 1;
  } else {
    m_rangeMode = old;
    return;
  }
  ShowStatus(1);
  Invalidate(FALSE);
}

void CConnectView::ShowStatus(int range) {
  // Called before the status bar has a window, this does nothing.
  if (!m_pStatus || !m_pStatus->GetSafeHwnd()) return;
  int zoomPane = m_pStatus->CommandToIndex(IDS_CONNECT_ZOOMPANE);
  int sizePane = m_pStatus->CommandToIndex(IDS_CONNECT_SIZEPANE);
  CString zoom, size;
  if (range) {
    // Photos are shown at a quarter of the output size, so 200 pixels on screen are reported as
    // 800. The empty zoom text clears the other pane.
    size.Format("SIZE %4dX%4d", (int)(m_range.right - m_range.left) * 4, (int)(m_range.bottom - m_range.top) * 4);
  } else {
    if (!m_pSelected) return;
    const RECT& r = m_pSelected->m_rect;
    zoom.Format("%3d%%", (int)(m_pSelected->m_scale * 100));
    size.Format("SIZE %4dX%4d", (int)(r.right - r.left) * 4, (int)(r.bottom - r.top) * 4);
  }
  if (zoomPane >= 0) m_pStatus->SetPaneText(zoomPane, zoom);
  if (sizePane >= 0) m_pStatus->SetPaneText(sizePane, size);
}

// ---- Save ------------------------------------------------------------------

void CConnectView::SaveJoined() {
  CWaitCursor wait;
  if (AfxMessageBox("つなぎ写真を現在の写真箱に登録します。\n（出力される写真は非提出写真になります）\nよろしいですか？",
                    MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Range size in output pixels, four per screen pixel, matching the offsets used by Compose.
  LONG w = (m_range.right - m_range.left) * 4, h = (m_range.bottom - m_range.top) * 4;
  if (w <= 0 || h <= 0) return;
  DibCon joined;
  // Areas of the range that no photo covers stay white.
  if (!joined.Create(w, h, 24, 0) || !joined.FillColor(0xFFFFFF)) return;
  // Same order as in OnDraw, so overlaps come out as they look on screen.
  for (POSITION pos = m_photos.GetTailPosition(); pos;) {
    auto* photo = static_cast<CConnectPhoto*>(m_photos.GetPrev(pos));
    if (photo->Compose(&joined, m_range.left, m_range.top, m_range.right, m_range.bottom)) m_unsaved = 0;
  }
  void* packed = CFileRead::GetDibConToDIB(&joined);
  if (!packed) {
    AfxMessageBox("メモリが確保出来ません。", MB_OK | MB_ICONSTOP);
    return;
  }
  CConnectHost* host = ConnectGetHost();
  CConnectFrmWnd* frame = Frame();
  if (!m_unsaved && host) {
    // SendMessage returns after the host has handled the command, so the picture is available to
    // it just for that call. The pointer is then cleared and the memory freed here.
    host->m_pConnectDib = packed;
    if (frame && frame->m_pHostWnd && frame->m_pHostWnd->GetSafeHwnd())
      frame->m_pHostWnd->SendMessage(WM_COMMAND, 100, 0);
    host->m_pConnectDib = nullptr;
  }
  DibFree(packed);
}

// ---- Commands --------------------------------------------------------------

void CConnectView::OnSave() { SaveJoined(); }
// m_range is empty while the range is hidden, so there would be nothing to save.
void CConnectView::OnUpdateSave(CCmdUI* ui) { ui->Enable(m_rangeShown ? TRUE : FALSE); }

// Switches what dragging a corner does, between resizing and turning.
void CConnectView::OnRotate() { m_rotate = m_rotate ? 0 : 1; }
void CConnectView::OnUpdateRotate(CCmdUI* ui) { ui->SetCheck(m_rotate ? 1 : 0); }

void CConnectView::OnShowRange() {
  if (m_rangeShown) {
    m_rangeShown = 0;
    ::SetRectEmpty(&m_range);
    ShowStatus(0);
  } else if (ComputeRange()) {
    m_rangeShown = 1;
    ShowStatus(1);
  }
  Invalidate(FALSE);
}
void CConnectView::OnUpdateShowRange(CCmdUI* ui) { ui->SetCheck(m_rangeShown ? 1 : 0); }

void CConnectView::OnWhole() { SetRangeMode(0); }
void CConnectView::OnUpdateWhole(CCmdUI* ui) { ui->SetCheck(m_rangeMode == 0 ? 1 : 0); }
void CConnectView::OnHeightFirst() { SetRangeMode(1); }
void CConnectView::OnUpdateHeightFirst(CCmdUI* ui) { ui->SetCheck(m_rangeMode == 1 ? 1 : 0); }
void CConnectView::OnWidthFirst() { SetRangeMode(2); }
void CConnectView::OnUpdateWidthFirst(CCmdUI* ui) { ui->SetCheck(m_rangeMode == 2 ? 1 : 0); }

void CConnectView::OnSetting() {
  CConnectRangeDlg dlg(m_rangeMode, this);
  // Confirming the dialog shows the range even when the mode is unchanged.
  if (dlg.DoModal() == IDOK) SetRangeMode(dlg.m_mode);
}
void CConnectView::OnUpdateSetting(CCmdUI* ui) { ui->SetCheck(0); }

void CConnectView::OnHelpConnect() { AfxGetApp()->WinHelp(2000, 0x0001 /* help context */); }
