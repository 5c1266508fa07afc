// Drawing objects: attributes, handles, hit tests, tracking and archive records.
#include "drawobj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

COLORREF DrawDefaults::lineColour = RGB(0, 0, 0);
COLORREF DrawDefaults::fillColour = RGB(192, 192, 192);
int CDrawText::s_screenDpi = 96;

IMPLEMENT_SERIAL(CDrawObj, CObject, 0)
IMPLEMENT_SERIAL(CDrawRect, CDrawObj, 0)
IMPLEMENT_SERIAL(CDrawPoly, CDrawObj, 0)
// A text box answers no to the rectangle kind test: its class record names
// the base object class.
IMPLEMENT_SERIAL(CDrawText, CDrawObj, 0)

namespace {
CRect Normalised(const CRect& r) {
  CRect n(r);
  n.NormalizeRect();
  return n;
}

// Whether any pixel of r (judged by its centre) lies in the ellipse inscribed in e.
bool RectMeetsEllipse(const CRect& e, const CRect& r) {
  if (e.IsRectEmpty() || r.IsRectEmpty()) return false;
  double a = e.Width() / 2.0, b = e.Height() / 2.0;
  double cx = e.left + a, cy = e.top + b;
  double px = std::min(std::max(cx, r.left + 0.5), r.right - 0.5);
  double py = std::min(std::max(cy, r.top + 0.5), r.bottom - 0.5);
  double dx = (px - cx) / a, dy = (py - cy) / b;
  return dx * dx + dy * dy <= 1.0;
}

// A rounded rectangle is its two inner cross bars and its four corner ellipses.
bool RectMeetsRoundRect(const CRect& box, CSize corner, const CRect& r) {
  int cw = std::min<int>(std::abs(corner.cx), box.Width()), ch = std::min<int>(std::abs(corner.cy), box.Height());
  CRect c;
  CRect bars[2] = {CRect(box.left + cw / 2, box.top, box.right - cw / 2, box.bottom),
                   CRect(box.left, box.top + ch / 2, box.right, box.bottom - ch / 2)};
  for (const CRect& bar : bars)
    if (c.IntersectRect(&bar, &r)) return true;
  if (cw == 0 || ch == 0) return false;
  CRect corners[4] = {CRect(box.left, box.top, box.left + cw, box.top + ch),
                      CRect(box.right - cw, box.top, box.right, box.top + ch),
                      CRect(box.left, box.bottom - ch, box.left + cw, box.bottom),
                      CRect(box.right - cw, box.bottom - ch, box.right, box.bottom)};
  for (const CRect& e : corners)
    if (RectMeetsEllipse(e, r)) return true;
  return false;
}

double ZoomOf(CDrawObjView* view) { return view ? view->GetZoom() : 1.0; }
CPoint ScrollOf(CDrawObjView* view) { return view ? view->GetScrollOffset() : CPoint(0, 0); }

// What a record read back from the clipboard may hold. Pictures are far
// smaller than the coordinate range, and the property page offers pen widths
// and arrow heads of 0 to 100 pixels; anything beyond would overflow the
// integer arithmetic of the plotter and of the arrow heads at 400 %.
const LONG kMaxCoord = 1 << 18;
const LONG kMaxPenWidth = 100;
const LONG kMaxHeadSize = 100;
// Font heights and widths in pixels: far beyond any text of a picture, yet
// their products with zoom and stretch percentages stay inside int.
const LONG kMaxFontSize = 1 << 14;

LONG Checked(LONG v, LONG lo, LONG hi) {
  if (v < lo || v > hi) AfxThrowArchiveException(CArchiveException::generic);
  return v;
}
LONG ReadCoord(CArchive& ar) {
  LONG v;
  ar >> v;
  return Checked(v, -kMaxCoord, kMaxCoord);
}

void WriteRect(CArchive& ar, const CRect& r) { ar << (LONG)r.left << (LONG)r.top << (LONG)r.right << (LONG)r.bottom; }
void ReadRect(CArchive& ar, CRect& r) {
  LONG l = ReadCoord(ar), t = ReadCoord(ar), rr = ReadCoord(ar), b = ReadCoord(ar);
  r.SetRect(l, t, rr, b);
}
}  // namespace

// ---- CDrawObj ------------------------------------------------------------------------
CDrawObj::CDrawObj()
    : m_pDocument(nullptr), m_nTransparency(0), m_bTrackShown(FALSE), m_bPen(TRUE), m_bBrush(FALSE),
      m_nLineStyle(0), m_bRoundPen(FALSE), m_zoom(1.0) {
  m_position.SetRectEmpty();
  m_rectImage.SetRectEmpty();
  m_rectTrack.SetRectEmpty();
  m_logpen.lopnStyle = PS_INSIDEFRAME;
  m_logpen.lopnWidth.x = m_logpen.lopnWidth.y = 1;
  m_logpen.lopnColor = DrawDefaults::lineColour;
  m_logbrush.lbStyle = BS_SOLID;
  m_logbrush.lbColor = DrawDefaults::fillColour;
  m_logbrush.lbHatch = 0;
}

CDrawObj::CDrawObj(const CRect& position, CDrawObjView* view) : CDrawObj() {
  m_position = position;
  m_rectTrack = position;
  m_zoom = ZoomOf(view);
  UpdateImageRect(view);
}

CDrawObj::~CDrawObj() {}

void CDrawObj::Serialize(CArchive& ar) {
  CObject::Serialize(ar);
  if (ar.IsStoring()) {
    WriteRect(ar, m_position);
    ar << (WORD)m_bPen;
    ar << (DWORD)m_logpen.lopnStyle << (LONG)m_logpen.lopnWidth.x << (LONG)m_logpen.lopnWidth.y
       << (DWORD)m_logpen.lopnColor;
    ar << (WORD)m_bBrush;
    ar << (DWORD)m_logbrush.lbStyle << (DWORD)m_logbrush.lbColor << (LONG)m_logbrush.lbHatch;
    ar << (WORD)(m_bRoundPen ? 1 : 0);
    ar << (WORD)m_nLineStyle;
    WriteRect(ar, m_rectImage);
    ar << (LONG)m_nTransparency;
  } else {
    m_pDocument = static_cast<CDrawObjDoc*>(ar.m_pDocument);
    WORD w;
    DWORD dw;
    LONG l, l2;
    ReadRect(ar, m_position);
    ar >> w;
    m_bPen = w;
    ar >> dw >> l >> l2;
    m_logpen.lopnStyle = dw;
    m_logpen.lopnWidth.x = Checked(l, 0, kMaxPenWidth);
    m_logpen.lopnWidth.y = Checked(l2, 0, kMaxPenWidth);
    ar >> dw;
    m_logpen.lopnColor = dw;
    ar >> w;
    m_bBrush = w;
    ar >> dw;
    m_logbrush.lbStyle = dw;
    ar >> dw;
    m_logbrush.lbColor = dw;
    ar >> l;
    m_logbrush.lbHatch = (ULONG_PTR)l;
    ar >> w;
    m_bRoundPen = w != 0;
    ar >> w;
    m_nLineStyle = (short)w;
    ReadRect(ar, m_rectImage);
    ar >> l;
    m_nTransparency = l;
    m_rectTrack = m_position;
  }
}

int CDrawObj::HandleCount() { return 8; }

CPoint CDrawObj::HandlePoint(int nHandle) {
  const CRect& r = m_position;
  int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  switch (nHandle) {
    case 2: return CPoint(cx, r.top);
    case 3: return CPoint(r.right, r.top);
    case 4: return CPoint(r.right, cy);
    case 5: return CPoint(r.right, r.bottom);
    case 6: return CPoint(cx, r.bottom);
    case 7: return CPoint(r.left, r.bottom);
    case 8: return CPoint(r.left, cy);
    default: return CPoint(r.left, r.top);
  }
}

LPCTSTR CDrawObj::HandleCursor(int nHandle) {
  switch (nHandle) {
    case 2:
    case 6: return IDC_SIZENS;
    case 3:
    case 7: return IDC_SIZENESW;
    case 4:
    case 8: return IDC_SIZEWE;
    default: return IDC_SIZENWSE;
  }
}

void CDrawObj::MarkModified() {
  if (m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
}

void CDrawObj::Invalidate() {
  if (m_pDocument) m_pDocument->InvalidateObject(this);
}

void CDrawObj::SetLineColour(COLORREF colour) {
  m_logpen.lopnColor = colour;
  Invalidate();
  MarkModified();
}

void CDrawObj::SetFillColour(COLORREF colour) {
  m_logbrush.lbColor = colour;
  m_bBrush = TRUE;
  Invalidate();
  MarkModified();
}

void CDrawObj::SetTextColour(COLORREF) {}
void CDrawObj::Draw(CDC*) {}

void CDrawObj::DrawHandles(CDC* dc, int state) {
  if (state != 1 && state != 2) return;
  int n = HandleCount();
  for (int i = 1; i <= n; ++i) {
    CPoint p = HandlePoint(i);
    dc->PatBlt(p.x - 3, p.y - 3, 7, 7, DSTINVERT);
  }
}

void CDrawObj::UpdateImageRect(CDrawObjView* view) {
  double zoom = view ? view->GetZoom() : m_zoom;
  CPoint s = ScrollOf(view);
  m_rectImage.SetRect(ViewToImage(m_position.left, s.x, zoom), ViewToImage(m_position.top, s.y, zoom),
                      ViewToImage(m_position.right, s.x, zoom), ViewToImage(m_position.bottom, s.y, zoom));
}

void CDrawObj::PlaceForView(double zoom, int dx, int dy) {
  m_zoom = zoom;
  m_position.SetRect((int)(m_rectImage.left * zoom) + dx, (int)(m_rectImage.top * zoom) + dy,
                     (int)(m_rectImage.right * zoom) + dx, (int)(m_rectImage.bottom * zoom) + dy);
  m_rectTrack = m_position;
}

void CDrawObj::Offset(int dx, int dy) {
  m_position.OffsetRect(dx, dy);
}

void CDrawObj::MoveBounds(const CRect& rect, CDrawObjView* view) {
  if (rect == m_position) return;
  if (!view) {
    Invalidate();
    m_position = rect;
    UpdateImageRect(nullptr);
    Invalidate();
    MarkModified();
    return;
  }
  if (m_bTrackShown)
    DrawTrackOutline(view);
  else
    m_bTrackShown = TRUE;
  m_rectTrack = rect;
  DrawTrackOutline(view);
  MarkModified();
}

int CDrawObj::HitHandle(int x, int y, CDrawObjView*, BOOL selected) {
  if (selected) {
    int n = HandleCount();
    for (int i = 1; i <= n; ++i) {
      CPoint p = HandlePoint(i);
      if (x >= p.x - 3 && x < p.x + 3 && y >= p.y - 3 && y < p.y + 3) return i;
    }
    return 0;
  }
  const CRect& r = m_position;
  return (x >= r.left && x < r.right && y >= r.top && y < r.bottom) ? 5 : 0;
}

BOOL CDrawObj::Intersects(const CRect& rect) {
  CRect a = Normalised(m_position), b = Normalised(rect), c;
  return c.IntersectRect(&a, &b);
}

BOOL CDrawObj::IsInsideRect(const CRect& rect) {
  CRect p = m_position;
  if (p.left == p.right) {
    p.left -= 1;
    p.right += 1;
  }
  if (p.top == p.bottom) {
    p.top -= 1;
    p.bottom += 1;
  }
  p.NormalizeRect();
  CRect r = Normalised(rect), u;
  u.UnionRect(&p, &r);
  return u == r;
}

void CDrawObj::MoveHandle(int nHandle, int x, int y, CDrawObjView* view) {
  CRect r = m_position;
  switch (nHandle) {
    case 2: r.top = y; break;
    case 3: r.right = x; r.top = y; break;
    case 4: r.right = x; break;
    case 5: r.right = x; r.bottom = y; break;
    case 6: r.bottom = y; break;
    case 7: r.left = x; r.bottom = y; break;
    case 8: r.left = x; break;
    default: r.left = x; r.top = y; break;
  }
  MoveBounds(r, view);
}

void CDrawObj::Open(CDrawObjView* view) { EditProperties(view); }

void CDrawObj::EditProperties(CDrawObjView* view) {
  if (view) view->EditObjectProperties(this);
}

void CDrawObj::CopyAttributesTo(CDrawObj* o) const {
  o->m_position = m_position;
  o->m_rectImage = m_rectImage;
  o->m_logpen = m_logpen;
  o->m_nTransparency = m_nTransparency;
  o->m_rectTrack = m_position;
  o->m_bPen = m_bPen;
  o->m_bBrush = m_bBrush;
  o->m_nLineStyle = m_nLineStyle;
  o->m_logbrush = m_logbrush;
  o->m_bRoundPen = m_bRoundPen;
  o->m_zoom = m_zoom;
}

CDrawObj* CDrawObj::Clone(CDrawObjDoc* doc) {
  CDrawObj* o = new CDrawObj();
  CopyAttributesTo(o);
  if (doc) doc->AddObject(o);
  return o;
}

void CDrawObj::Destroy() { delete this; }

void CDrawObj::BeginTracking() {
  m_rectTrack = m_position;
  m_bTrackShown = FALSE;
}

void CDrawObj::CommitTracking(CDrawObjView* view) {
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
  m_position = m_rectTrack;
  m_bTrackShown = FALSE;
  UpdateImageRect(view);
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
}

// The dashed outline drawn with the "not" raster operation on the view's
// window, clipped to the image area, so that drawing it twice erases it.
void CDrawObj::DrawDashedOutline(CDC* dc, const CRect& r, int shape, CSize corner) {
  LOGBRUSH lb = {BS_SOLID, m_logpen.lopnColor, 0};
  CPen pen;
  if (!pen.CreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, &lb)) return;
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  int oldRop = dc->SetROP2(R2_NOT);
  switch (shape) {
    case shapeRoundRect: dc->RoundRect(&r, CPoint(corner.cx, corner.cy)); break;
    case shapeEllipse: dc->Ellipse(&r); break;
    case shapeLine:
    case shapeArrow:
      dc->MoveTo(r.left, r.top);
      dc->LineTo(r.right, r.bottom);
      break;
    default: dc->Rectangle(&r); break;
  }
  dc->SetROP2(oldRop);
  dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

void CDrawObj::DrawTrackOutline(CDrawObjView* view) {
  if (!view) return;
  CDC* dc = view->GetTrackDC();
  if (!dc) return;
  CRgn clip;
  CRect area = view->GetImageArea();
  clip.CreateRectRgnIndirect(&area);
  dc->SelectClipRgn(&clip);
  DrawDashedOutline(dc, m_rectTrack, shapeRectangle, CSize(0, 0));
  dc->SelectClipRgn(nullptr);
  view->ReleaseTrackDC(dc);
}

// ---- CDrawRect ------------------------------------------------------------------------
CDrawRect::CDrawRect()
    : m_roundness(16, 16), m_roundnessImage(16, 16), m_nShape(shapeRectangle), m_nStartHead(0), m_nEndHead(1),
      m_nStartHeadSize(8), m_nEndHeadSize(8) {}

CDrawRect::CDrawRect(const CRect& position, CDrawObjView* view) : CDrawObj(position, view) {
  m_roundness = CSize(16, 16);
  double zoom = ZoomOf(view);
  m_roundnessImage = CSize((int)(16 / zoom), (int)(16 / zoom));
  m_nShape = shapeRectangle;
  m_nStartHead = 0;
  m_nEndHead = 1;
  m_nStartHeadSize = 8;
  m_nEndHeadSize = 8;
}

void CDrawRect::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (WORD)m_nShape;
    ar << (LONG)m_roundness.cx << (LONG)m_roundness.cy;
    ar << (LONG)m_nStartHeadSize << (LONG)m_nEndHeadSize;
    ar << (WORD)m_nStartHead << (WORD)m_nEndHead;
    ar << (LONG)m_roundnessImage.cx << (LONG)m_roundnessImage.cy;
  } else {
    WORD w;
    LONG a, b;
    ar >> w;
    m_nShape = w;
    a = ReadCoord(ar);
    b = ReadCoord(ar);
    m_roundness = CSize(a, b);
    ar >> a >> b;
    m_nStartHeadSize = Checked(a, 0, kMaxHeadSize);
    m_nEndHeadSize = Checked(b, 0, kMaxHeadSize);
    ar >> w;
    m_nStartHead = w;
    ar >> w;
    m_nEndHead = w;
    a = ReadCoord(ar);
    b = ReadCoord(ar);
    m_roundnessImage = CSize(a, b);
  }
}

BOOL CDrawRect::HasCornerHandle() const { return m_nShape == shapeRoundRect; }

CPoint CDrawRect::CornerHandlePoint() const {
  CRect r = Normalised(m_position);
  return CPoint(r.left + m_roundness.cx / 2, r.top + m_roundness.cy / 2);
}

int CDrawRect::HandleCount() {
  if (m_nShape == shapeLine || m_nShape == shapeArrow) return 2;
  return HasCornerHandle() ? 9 : 8;
}

CPoint CDrawRect::HandlePoint(int nHandle) {
  if ((m_nShape == shapeLine || m_nShape == shapeArrow) && nHandle == 2) nHandle = 5;
  if (nHandle == 9 && HasCornerHandle()) return CornerHandlePoint();
  return CDrawObj::HandlePoint(nHandle);
}

LPCTSTR CDrawRect::HandleCursor(int nHandle) {
  if ((m_nShape == shapeLine || m_nShape == shapeArrow) && nHandle == 2) nHandle = 5;
  if (nHandle == 9 && HasCornerHandle()) return IDC_SIZEALL;
  return CDrawObj::HandleCursor(nHandle);
}

BOOL CDrawRect::IntersectsShape(const CRect& rect, UINT shape) {
  CRect pos = Normalised(m_position), r = Normalised(rect), c;
  BOOL meets = c.IntersectRect(&pos, &r);
  if (!meets && shape != shapeLine && shape != shapeArrow) return FALSE;
  CRgn rgn;
  switch (shape) {
    case shapeRectangle: return TRUE;
    case shapeRoundRect: return RectMeetsRoundRect(pos, m_roundness, r);
    case shapeEllipse: return RectMeetsEllipse(pos, r);
    case shapeLine:
    case shapeArrow: {
      int h = ((int)(m_logpen.lopnWidth.x * m_zoom) + 10) / 2;
      if (shape == shapeArrow) h += (int)(m_nEndHeadSize * m_zoom);
      CPoint p1(m_position.left, m_position.top), p2(m_position.right, m_position.bottom);
      double dx = p2.x - p1.x, dy = p2.y - p1.y;
      double L = std::sqrt(dx * dx + dy * dy);
      if (L == 0) {
        CRect band(p1.x - h, p1.y - h, p1.x + h, p1.y + h);
        return c.IntersectRect(&band, &r);
      }
      int a = (int)(dy * h / L), b = (int)(dx * h / L);
      POINT pts[4] = {{p1.x + a, p1.y - b}, {p2.x + a, p2.y - b}, {p2.x - a, p2.y + b}, {p1.x - a, p1.y + b}};
      rgn.CreatePolygonRgn(pts, 4, WINDING);
      return rgn.RectInRegion(&r);
    }
    default: return FALSE;
  }
}

BOOL CDrawRect::Intersects(const CRect& rect) { return IntersectsShape(rect, m_nShape); }

void CDrawRect::MoveCornerHandle(int x, int y, CDrawObjView* view) {
  CRect r = Normalised(m_position);
  int ox = x < r.left - 1 ? r.left - 1 : (x < r.left + (r.right - r.left) / 2 ? x : r.left + (r.right - r.left) / 2);
  int oy = y < r.top - 1 ? r.top - 1 : (y < r.top + (r.bottom - r.top) / 2 ? y : r.top + (r.bottom - r.top) / 2);
  m_roundness = CSize(2 * (ox - r.left), 2 * (oy - r.top));
  double zoom = view ? view->GetZoom() : m_zoom;
  m_roundnessImage = CSize((int)(m_roundness.cx / zoom), (int)(m_roundness.cy / zoom));
  MarkModified();
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
}

void CDrawRect::MoveHandle(int nHandle, int x, int y, CDrawObjView* view) {
  if ((m_nShape == shapeLine || m_nShape == shapeArrow) && nHandle == 2) nHandle = 5;
  if (nHandle == 9 && HasCornerHandle()) {
    MoveCornerHandle(x, y, view);
    return;
  }
  CDrawObj::MoveHandle(nHandle, x, y, view);
}

void CDrawRect::EditProperties(CDrawObjView* view) { CDrawObj::EditProperties(view); }

void CDrawRect::CopyRectAttributesTo(CDrawRect* o) const {
  CopyAttributesTo(o);
  o->m_roundness = m_roundness;
  o->m_roundnessImage = m_roundnessImage;
  o->m_nShape = m_nShape;
  o->m_nStartHead = m_nStartHead;
  o->m_nEndHead = m_nEndHead;
  o->m_nStartHeadSize = m_nStartHeadSize;
  o->m_nEndHeadSize = m_nEndHeadSize;
}

CDrawObj* CDrawRect::Clone(CDrawObjDoc* doc) {
  CDrawRect* o = new CDrawRect();
  CopyRectAttributesTo(o);
  if (doc) doc->AddObject(o);
  return o;
}

void CDrawRect::PlaceForView(double zoom, int dx, int dy) {
  CDrawObj::PlaceForView(zoom, dx, dy);
  m_roundness = CSize((int)(m_roundnessImage.cx * zoom), (int)(m_roundnessImage.cy * zoom));
}

void CDrawRect::DrawTrackOutline(CDrawObjView* view) {
  if (!view) return;
  CDC* dc = view->GetTrackDC();
  if (!dc) return;
  CRgn clip;
  CRect area = view->GetImageArea();
  clip.CreateRectRgnIndirect(&area);
  dc->SelectClipRgn(&clip);
  UINT shape = m_nShape;
  if (IsKindOf(RUNTIME_CLASS(CDrawText)) && shape == 3) shape = shapeRectangle;
  DrawDashedOutline(dc, m_rectTrack, (int)shape, m_roundness);
  dc->SelectClipRgn(nullptr);
  view->ReleaseTrackDC(dc);
}

// ---- CDrawPoly ------------------------------------------------------------------------
CDrawPoly::CDrawPoly() : m_nPoints(0), m_nAllocPoints(0), m_points(nullptr), m_pointsImage(nullptr), m_pointsTrack(nullptr) {}

CDrawPoly::CDrawPoly(const CRect& position, CDrawObjView* view)
    : CDrawObj(position, view), m_nPoints(0), m_nAllocPoints(0), m_points(nullptr), m_pointsImage(nullptr),
      m_pointsTrack(nullptr) {}

CDrawPoly::~CDrawPoly() {
  delete[] m_points;
  delete[] m_pointsImage;
  delete[] m_pointsTrack;
}

void CDrawPoly::Serialize(CArchive& ar) {
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (WORD)m_nPoints << (WORD)m_nAllocPoints;
    for (int i = 0; i < m_nPoints; ++i) ar << (LONG)m_points[i].x << (LONG)m_points[i].y;
    for (int i = 0; i < m_nPoints; ++i) ar << (LONG)m_pointsImage[i].x << (LONG)m_pointsImage[i].y;
  } else {
    WORD n, cap;
    ar >> n >> cap;
    ar.CheckReadCount(n, 16);
    // A record whose count exceeds its capacity gets room for its points.
    if (cap < n) cap = n;
    delete[] m_points;
    delete[] m_pointsImage;
    delete[] m_pointsTrack;
    m_pointsTrack = nullptr;
    m_nPoints = n;
    m_nAllocPoints = cap;
    m_points = cap ? new CPoint[cap] : nullptr;
    m_pointsImage = cap ? new CPoint[cap] : nullptr;
    for (int i = 0; i < n; ++i) {
      LONG x = ReadCoord(ar), y = ReadCoord(ar);
      m_points[i] = CPoint(x, y);
    }
    for (int i = 0; i < n; ++i) {
      LONG x = ReadCoord(ar), y = ReadCoord(ar);
      m_pointsImage[i] = CPoint(x, y);
    }
  }
}

int CDrawPoly::HandleCount() { return m_nPoints; }

CPoint CDrawPoly::HandlePoint(int nHandle) {
  if (nHandle >= 1 && nHandle <= m_nPoints) return m_points[nHandle - 1];
  return CDrawObj::HandlePoint(nHandle);
}

LPCTSTR CDrawPoly::HandleCursor(int) { return IDC_SIZEALL; }

void CDrawPoly::BeginPolyTracking() {
  delete[] m_pointsTrack;
  m_pointsTrack = nullptr;
  if (m_nPoints > 0) {
    m_pointsTrack = new CPoint[m_nPoints];
    for (int i = 0; i < m_nPoints; ++i) m_pointsTrack[i] = m_points[i];
  }
}

void CDrawPoly::MoveBounds(const CRect& rect, CDrawObjView* view) {
  if (rect == m_position) return;
  if (!view || !m_pointsTrack) {
    CDrawObj::MoveBounds(rect, view);
    return;
  }
  if (m_bTrackShown)
    DrawTrackOutline(view);
  else
    m_bTrackShown = TRUE;
  int dx = rect.left - m_rectTrack.left, dy = rect.top - m_rectTrack.top;
  for (int i = 0; i < m_nPoints; ++i) m_pointsTrack[i].Offset(dx, dy);
  m_rectTrack = rect;
  DrawTrackOutline(view);
  MarkModified();
}

BOOL CDrawPoly::Intersects(const CRect& rect) {
  if (m_nPoints < 1) return FALSE;
  CRgn rgn;
  if (!rgn.CreatePolygonRgn(m_points, m_nPoints, ALTERNATE)) return FALSE;
  CRect r = Normalised(rect);
  return rgn.RectInRegion(&r);
}

void CDrawPoly::MoveHandle(int nHandle, int x, int y, CDrawObjView* view) {
  if (nHandle < 1 || nHandle > m_nPoints) return;
  CPoint p(x, y);
  if (m_pointsTrack) {
    if (m_pointsTrack[nHandle - 1] == p) return;
    if (m_bTrackShown) DrawTrackOutline(view);
    m_pointsTrack[nHandle - 1] = p;
    m_bTrackShown = TRUE;
    DrawTrackOutline(view);
    return;
  }
  if (m_points[nHandle - 1] == p) return;
  m_points[nHandle - 1] = p;
  double zoom = view ? view->GetZoom() : m_zoom;
  CPoint s = ScrollOf(view);
  m_pointsImage[nHandle - 1] = CPoint(ViewToImage(x, s.x, zoom), ViewToImage(y, s.y, zoom));
  RecalcBounds(view);
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
  MarkModified();
}

void CDrawPoly::AddPoint(const CPoint& point, CDrawObjView* view) {
  if (m_nPoints == m_nAllocPoints) {
    int cap = m_nAllocPoints + 10;
    CPoint* pts = new CPoint[cap];
    CPoint* img = new CPoint[cap];
    for (int i = 0; i < m_nPoints; ++i) {
      pts[i] = m_points[i];
      img[i] = m_pointsImage[i];
    }
    delete[] m_points;
    delete[] m_pointsImage;
    m_points = pts;
    m_pointsImage = img;
    m_nAllocPoints = cap;
  }
  if (m_nPoints > 0 && m_points[m_nPoints - 1] == point) return;
  double zoom = view ? view->GetZoom() : m_zoom;
  CPoint s = ScrollOf(view);
  m_points[m_nPoints] = point;
  m_pointsImage[m_nPoints] = CPoint(ViewToImage(point.x, s.x, zoom), ViewToImage(point.y, s.y, zoom));
  ++m_nPoints;
  if (!RecalcBounds(view)) {
    if (view)
      view->InvalidateObject(this);
    else
      Invalidate();
  }
  MarkModified();
}

BOOL CDrawPoly::RecalcBounds(CDrawObjView* view) {
  if (m_nPoints == 0) return FALSE;
  CRect b(m_points[0], m_points[0]);
  for (int i = 1; i < m_nPoints; ++i) {
    b.left = std::min<LONG>(b.left, m_points[i].x);
    b.right = std::max<LONG>(b.right, m_points[i].x);
    b.top = std::min<LONG>(b.top, m_points[i].y);
    b.bottom = std::max<LONG>(b.bottom, m_points[i].y);
  }
  if (b == m_position) return FALSE;
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
  m_position = b;
  UpdateImageRect(view);
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
  return TRUE;
}

void CDrawPoly::UpdateImagePoints(CDrawObjView* view) {
  double zoom = view ? view->GetZoom() : m_zoom;
  CPoint s = ScrollOf(view);
  for (int i = 0; i < m_nPoints; ++i)
    m_pointsImage[i] = CPoint(ViewToImage(m_points[i].x, s.x, zoom), ViewToImage(m_points[i].y, s.y, zoom));
}

void CDrawPoly::CommitTracking(CDrawObjView* view) {
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
  m_position = m_rectTrack;
  m_bTrackShown = FALSE;
  UpdateImageRect(view);
  if (m_pointsTrack) {
    for (int i = 0; i < m_nPoints; ++i) m_points[i] = m_pointsTrack[i];
    delete[] m_pointsTrack;
    m_pointsTrack = nullptr;
    UpdateImagePoints(view);
    RecalcBounds(nullptr);
  }
  if (view)
    view->InvalidateObject(this);
  else
    Invalidate();
}

void CDrawPoly::PlaceForView(double zoom, int dx, int dy) {
  CDrawObj::PlaceForView(zoom, dx, dy);
  for (int i = 0; i < m_nPoints; ++i)
    m_points[i] = CPoint((int)(m_pointsImage[i].x * zoom) + dx, (int)(m_pointsImage[i].y * zoom) + dy);
}

void CDrawPoly::Offset(int dx, int dy) {
  CDrawObj::Offset(dx, dy);
  for (int i = 0; i < m_nPoints; ++i) m_points[i].Offset(dx, dy);
}

void CDrawPoly::EditProperties(CDrawObjView* view) { CDrawObj::EditProperties(view); }

CDrawObj* CDrawPoly::Clone(CDrawObjDoc* doc) {
  CDrawPoly* o = new CDrawPoly();
  CopyAttributesTo(o);
  o->m_nPoints = m_nPoints;
  o->m_nAllocPoints = m_nAllocPoints;
  if (m_nAllocPoints) {
    o->m_points = new CPoint[m_nAllocPoints];
    o->m_pointsImage = new CPoint[m_nAllocPoints];
    for (int i = 0; i < m_nPoints; ++i) {
      o->m_points[i] = m_points[i];
      o->m_pointsImage[i] = m_pointsImage[i];
    }
  }
  if (doc) doc->AddObject(o);
  return o;
}

void CDrawPoly::DrawTrackOutline(CDrawObjView* view) {
  if (!view || !m_pointsTrack || m_nPoints < 1) return;
  CDC* dc = view->GetTrackDC();
  if (!dc) return;
  CRgn clip;
  CRect area = view->GetImageArea();
  clip.CreateRectRgnIndirect(&area);
  dc->SelectClipRgn(&clip);
  LOGBRUSH lb = {BS_SOLID, m_logpen.lopnColor, 0};
  CPen pen;
  if (pen.CreatePen(PS_GEOMETRIC | PS_DASH | PS_ENDCAP_FLAT | PS_JOIN_MITER, 1, &lb)) {
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    int oldRop = dc->SetROP2(R2_NOT);
    dc->Polygon(m_pointsTrack, m_nPoints);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
  }
  dc->SelectClipRgn(nullptr);
  view->ReleaseTrackDC(dc);
}

// ---- CDrawText ------------------------------------------------------------------------
void DefaultTextFont(LOGFONT& lf, int dpi) {
  memset(&lf, 0, sizeof(lf));
  lf.lfHeight = -MulDiv(10, dpi, 72);
  lf.lfWeight = 400;
  lf.lfCharSet = 128;
  lf.lfPitchAndFamily = 0x30;
  strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
}

CDrawText::CDrawText() : m_text("Text"), m_nAlign(0), m_nFrame(1), m_textColour(RGB(0, 0, 0)) {
  DefaultTextFont(m_logfont, s_screenDpi);
}

CDrawText::CDrawText(const CRect& position, CDrawObjView* view)
    : CDrawRect(position, view), m_text("Text"), m_nAlign(0), m_nFrame(1), m_textColour(RGB(0, 0, 0)) {
  DefaultTextFont(m_logfont, view ? view->GetLogPixelsY() : s_screenDpi);
}

void CDrawText::Serialize(CArchive& ar) {
  CDrawRect::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (LONG)m_nFrame;
    ar << m_text;
    ar << (LONG)m_logfont.lfHeight << (LONG)m_logfont.lfWidth << (LONG)m_logfont.lfEscapement
       << (LONG)m_logfont.lfOrientation << (LONG)m_logfont.lfWeight;
    ar << m_logfont.lfItalic << m_logfont.lfUnderline << m_logfont.lfStrikeOut << m_logfont.lfCharSet
       << m_logfont.lfOutPrecision << m_logfont.lfClipPrecision << m_logfont.lfQuality << m_logfont.lfPitchAndFamily;
    ar.Write(m_logfont.lfFaceName, 32);
    ar << (DWORD)m_textColour;
  } else {
    LONG l;
    ar >> l;
    m_nFrame = l;
    ar >> m_text;
    ar >> l; m_logfont.lfHeight = Checked(l, -kMaxFontSize, kMaxFontSize);
    ar >> l; m_logfont.lfWidth = Checked(l, 0, kMaxFontSize);
    ar >> l; m_logfont.lfEscapement = l;
    ar >> l; m_logfont.lfOrientation = l;
    ar >> l; m_logfont.lfWeight = l;
    ar >> m_logfont.lfItalic >> m_logfont.lfUnderline >> m_logfont.lfStrikeOut >> m_logfont.lfCharSet >>
        m_logfont.lfOutPrecision >> m_logfont.lfClipPrecision >> m_logfont.lfQuality >> m_logfont.lfPitchAndFamily;
    if (ar.Read(m_logfont.lfFaceName, 32) != 32) AfxThrowArchiveException(CArchiveException::endOfFile);
    m_logfont.lfFaceName[31] = 0;
    DWORD dw;
    ar >> dw;
    m_textColour = dw;
    m_nAlign = 0;  // the alignment is not part of the record
  }
}

int CDrawText::HandleCount() { return m_nShape == shapeRoundRect ? 9 : 8; }

CPoint CDrawText::HandlePoint(int nHandle) {
  if (nHandle == 9 && m_nShape == shapeRoundRect) return CornerHandlePoint();
  return CDrawObj::HandlePoint(nHandle);
}

LPCTSTR CDrawText::HandleCursor(int nHandle) {
  if (nHandle == 9 && m_nShape == shapeRoundRect) return IDC_SIZEALL;
  return CDrawObj::HandleCursor(nHandle);
}

void CDrawText::SetTextColour(COLORREF colour) {
  m_textColour = colour;
  Invalidate();
  MarkModified();
}

BOOL CDrawText::Intersects(const CRect& rect) {
  CRect pos = Normalised(m_position), r = Normalised(rect), c;
  if (!c.IntersectRect(&pos, &r)) return FALSE;
  if (m_nShape == shapeRoundRect || m_nShape == shapeEllipse) return IntersectsShape(rect, m_nShape);
  return TRUE;
}

void CDrawText::MoveHandle(int nHandle, int x, int y, CDrawObjView* view) {
  if (nHandle == 9 && m_nShape == shapeRoundRect) {
    MoveCornerHandle(x, y, view);
    if (!view) return;
  } else {
    CDrawObj::MoveHandle(nHandle, x, y, view);
  }
  FitToText(view);
}

void CDrawText::EditProperties(CDrawObjView* view) { CDrawObj::EditProperties(view); }

CDrawObj* CDrawText::Clone(CDrawObjDoc* doc) {
  CDrawText* o = new CDrawText();
  CopyRectAttributesTo(o);
  o->m_text = m_text;
  o->m_nAlign = m_nAlign;
  o->m_nFrame = m_nFrame;
  o->m_logfont = m_logfont;
  o->m_textColour = m_textColour;
  if (doc) doc->AddObject(o);
  return o;
}

// ---- names -----------------------------------------------------------------------------
LPCTSTR LineStyleName(int style) {
  static const char* const names[] = {"Solid Line",     "Dash Line",           "Dot Line",
                                      "Dash Dot Line",  "Dash Dot Dot Line",   "Dash Dot Dot Dot Line",
                                      "Round Dot Line", "Round Dash Dot Line", "Round Dash Dot Dot Line"};
  return (style >= 0 && style < 9) ? names[style] : "";
}

LPCTSTR ArrowHeadName(int style) {
  static const char* const names[] = {"No Arrow", "Arrow", "Open Arrow", "Stealth Arrow", "Diamond Arrow", "Oval Arrow"};
  return (style >= 0 && style < 6) ? names[style] : "";
}
