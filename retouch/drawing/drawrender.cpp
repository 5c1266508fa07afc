// How the drawing objects paint themselves at the view's zoom: pens, fills,
// line styles through the dash plotter, arrow heads and text boxes.
#include <cmath>

#include "dashplot.h"
#include "drawobj.h"

namespace {
// Pen and brush of one Draw call, restored and deleted on scope exit.
class CObjGdi {
 public:
  // The brush is made first: if that fails, nothing has been selected into the DC and the caller
  // must stop drawing. A pen or brush that is switched off becomes the stock null object, so later
  // GDI calls skip that part by themselves.
  CObjGdi(CDC* dc, CDrawObj* obj, double zoom) : m_dc(dc) {
    m_ok = m_brush.CreateBrushIndirect(&obj->m_logbrush);
    if (!m_ok) return;
    LOGBRUSH lb = {BS_SOLID, obj->m_logpen.lopnColor, 0};
    DWORD style = PS_GEOMETRIC | PS_SOLID | (obj->m_bRoundPen ? (PS_ENDCAP_ROUND | PS_JOIN_ROUND) : (PS_ENDCAP_FLAT | PS_JOIN_MITER));
    m_pen.CreatePen((int)style, obj->PenWidthForZoom(zoom), &lb);
    m_oldPen = obj->m_bPen ? dc->SelectObject(&m_pen) : (CPen*)dc->SelectStockObject(NULL_PEN);
    m_oldBrush = obj->m_bBrush ? dc->SelectObject(&m_brush) : (CBrush*)dc->SelectStockObject(NULL_BRUSH);
  }
  // This body runs before the members are destroyed, so the pen and brush have left the DC by the
  // time they are deleted.
  ~CObjGdi() {
    if (!m_ok) return;
    if (m_oldPen) m_dc->SelectObject(m_oldPen);
    if (m_oldBrush) m_dc->SelectObject(m_oldBrush);
  }
  BOOL ok() const { return m_ok; }
  CBrush& brush() { return m_brush; }

 private:
  CDC* m_dc;
  CPen m_pen;
  CBrush m_brush;
  CPen* m_oldPen = nullptr;
  CBrush* m_oldBrush = nullptr;
  BOOL m_ok = FALSE;
};

int DashRuns(CDrawObj* obj, double zoom, int* runs) {
  int u = obj->PenWidthForZoom(zoom) + 3;
  return BuildDashPattern(runs, obj->m_bRoundPen, u, obj->m_nLineStyle);
}

// Fills `area` clipped to `rgn` (and the current clip box).
void FillClipped(CDC* dc, CRgn& rgn, const CRect& area, CBrush& brush) {
  CRect box;
  dc->GetClipBox(&box);
  CRgn boxRgn, clip;
  boxRgn.CreateRectRgnIndirect(&box);
  // CombineRgn needs an existing region as its destination, hence the empty one.
  clip.CreateRectRgn(0, 0, 0, 0);
  clip.CombineRgn(&rgn, &boxRgn, RGN_AND);
  dc->SelectClipRgn(&clip);
  dc->FillRect(&area, &brush);
  dc->SelectClipRgn(&boxRgn);
}
}  // namespace

void CDrawRect::Draw(CDC* dc) { DrawShape(dc, m_nShape); }

// Paints m_position, which is already in view pixels; m_zoom scales only the pen, the dashes and
// the arrow heads. Fills come before outlines so that they can't cover them.
void CDrawRect::DrawShape(CDC* dc, UINT shape) {
  double zoom = m_zoom;
  CObjGdi gdi(dc, this, zoom);
  if (!gdi.ok()) return;
  int runs[DASH_MAX_RUNS];
  int n = DashRuns(this, zoom, runs);
  CDCPlotTarget target(dc);
  CDashPlotter plot(&target, runs, n);
  CRect r(m_position);
  switch (shape) {
    case shapeRectangle: {
      r.NormalizeRect();
      if (m_bBrush) dc->FillRect(&r, &gdi.brush());
      if (!m_bPen) break;
      int e = m_bRoundPen ? 0 : (int)(m_logpen.lopnWidth.x * zoom * 0.5);
      plot.DrawRectOutline(r, e);
      break;
    }
    case shapeRoundRect: {
      r.NormalizeRect();
      int cw = m_roundness.cx, ch = m_roundness.cy;
      // The corner ellipse must fit in the box: a corner 40 wide in a box 30 wide is drawn 30
      // wide. Only the local copy is cut, not m_roundness.
      if (r.Width() > 0 && r.Width() < cw) cw = r.Width();
      if (r.Height() > 0 && r.Height() < ch) ch = r.Height();
      if (m_bBrush) {
        CRgn rgn;
        // GDI leaves out the right and bottom edges of regions and filled rectangles; adding 1
        // brings the fill up to the outline.
        rgn.CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + 1, cw, ch);
        CRect area(r.left, r.top, r.right + 1, r.bottom + 1);
        FillClipped(dc, rgn, area, gdi.brush());
      }
      if (!m_bPen) break;
      POINT e[13];
      // One ellipse of the corner size serves all four corners: a start point and three points for
      // each quarter. In a 100 by 60 box at the origin with 20 by 20 corners, the second quarter
      // moves right by 80 and joins the top edge at (90,0) to the right edge at (100,10).
      EllipseBezierPoints(CRect(0, 0, cw, ch), e);
      auto arc = [&](int first, int ox, int oy) {
        POINT p[3];
        for (int i = 0; i < 3; ++i) {
          // The quarter's starting point e[first] is left out because the plotter already stands
          // there, so the lines and arcs below must keep their order.
          p[i].x = e[first + 1 + i].x + ox;
          p[i].y = e[first + 1 + i].y + oy;
        }
        plot.PolyBezierTo(p);
      };
      plot.MoveTo(r.left, r.top + ch / 2);
      arc(0, r.left, r.top);
      plot.LineTo(r.right - cw / 2, r.top);
      arc(3, r.right - cw, r.top);
      plot.LineTo(r.right, r.bottom - ch / 2);
      arc(6, r.right - cw, r.bottom - ch);
      plot.LineTo(r.left + cw / 2, r.bottom);
      arc(9, r.left, r.bottom - ch);
      plot.LineTo(r.left, r.top + ch / 2);
      break;
    }
    case shapeEllipse: {
      POINT e[13];
      EllipseBezierPoints(r, e);
      if (m_bBrush) {
        CRect nr(r);
        nr.NormalizeRect();
        CRgn rgn;
        rgn.CreateEllipticRgnIndirect(&nr);
        CRect box(e[0].x, e[0].y, e[0].x, e[0].y);
        for (const POINT& p : e) {
          box.left = std::min<LONG>(box.left, p.x);
          box.right = std::max<LONG>(box.right, p.x);
          box.top = std::min<LONG>(box.top, p.y);
          box.bottom = std::max<LONG>(box.bottom, p.y);
        }
        FillClipped(dc, rgn, box, gdi.brush());
      }
      if (!m_bPen) break;
      plot.MoveTo(e[0].x, e[0].y);
      for (int i = 0; i < 4; ++i) plot.PolyBezierTo(e + 1 + 3 * i);
      break;
    }
    case shapeLine:
      if (!m_bPen) break;
      // The corners stay unsorted because they are the line's ends: sorting (10,50)-(60,20) would
      // give (10,20)-(60,50), the other diagonal.
      plot.MoveTo(r.left, r.top);
      plot.LineTo(r.right, r.bottom);
      break;
    case shapeArrow:
      DrawArrow(dc);
      break;
    default:
      break;
  }
}

void CDrawRect::DrawArrow(CDC* dc) {
  double zoom = m_zoom;
  CObjGdi gdi(dc, this, zoom);
  if (!gdi.ok()) return;
  int runs[DASH_MAX_RUNS];
  int n = DashRuns(this, zoom, runs);
  CDCPlotTarget target(dc);
  CDashPlotter plot(&target, runs, n);
  int x1 = m_position.left, y1 = m_position.top, x2 = m_position.right, y2 = m_position.bottom;
  int s1 = (int)(m_nStartHeadSize * zoom), s2 = (int)(m_nEndHeadSize * zoom);
  int L = (int)std::sqrt((double)(x1 - x2) * (x1 - x2) + (double)(y1 - y2) * (y1 - y2));
  int SX = 0, SY = 0, EX = 0, EY = 0;
  // Both vectors point from start to end and are twice the head size long. From (0,0) to (30,40) L
  // is 50, so a size of 5 gives (6,8). A line without length keeps zero vectors, which avoids the
  // division.
  if (L != 0) {
    SX = (x2 - x1) * 2 * s1 / L;
    SY = (y2 - y1) * 2 * s1 / L;
    EX = (x2 - x1) * 2 * s2 / L;
    EY = (y2 - y1) * 2 * s2 / L;
  }
  const CPoint tip1(x1, y1), tip2(x2, y2);
  bool h1 = m_nStartHead != 0, h2 = m_nEndHead != 0;
  int ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  // Each end with a head moves towards the other end by its vector, so the shaft stops at the base
  // of the head. In the example the ends become (6,8) and (24,32). For equal coordinates the
  // offset is 0 in either branch.
  if (y1 > y2) {
    if (h2) ay2 += std::abs(EY);
    if (h1) ay1 -= std::abs(SY);
  } else {
    if (h2) ay2 -= std::abs(EY);
    if (h1) ay1 += std::abs(SY);
  }
  if (x1 > x2) {
    if (h2) ax2 += std::abs(EX);
    if (h1) ax1 -= std::abs(SX);
  } else {
    if (h2) ax2 -= std::abs(EX);
    if (h1) ax1 += std::abs(SX);
  }
  if (m_bPen) {
    plot.MoveTo(ax1, ay1);
    plot.LineTo(ax2, ay2);
  }
  auto head = [&](UINT style, CPoint T, CPoint B, int s, int VX, int VY) {
    if (style == 0) return;
    int g = 2 * s;
    // The vector turned by a right angle and halved gives half of the base. For the end head of
    // the example hx is 5 * 8 / 10 = 4 and hy is 3, so the base corners are (28,29) and (20,35). A
    // head size of 0 makes g zero, hence the test.
    int hx = g ? s * VY / g : 0, hy = g ? s * VX / g : 0;
    CPoint M((T.x + B.x) / 2, (T.y + B.y) / 2);
    CGdiObject* savedBrush = nullptr;
    if (!m_bBrush) savedBrush = dc->SelectStockObject(NULL_BRUSH);
    switch (style) {
      case 1: {
        POINT p[3] = {T, {B.x + hx, B.y - hy}, {B.x - hx, B.y + hy}};
        dc->Polygon(p, 3);
        break;
      }
      case 2:
        dc->MoveTo(B.x + hx, B.y - hy);
        dc->LineTo(T);
        dc->LineTo(B.x - hx, B.y + hy);
        // The shaft stopped at B, so this open head draws the last stretch to the tip itself.
        dc->MoveTo(T);
        dc->LineTo(B);
        break;
      case 3: {
        dc->MoveTo(T);
        dc->LineTo(B);
        CPoint N(B.x + (T.x - B.x) / 3, B.y + (T.y - B.y) / 3);
        POINT p[4] = {T, {B.x + hx, B.y - hy}, N, {B.x - hx, B.y + hy}};
        dc->Polygon(p, 4);
        break;
      }
      case 4: {
        // Side points at half the usual distance make a diamond: around M = (27,36) they are
        // (29,35) and (25,37).
        int qx = g ? (int)(-(double)s * VY / (2 * g)) : 0, qy = g ? (int)((double)s * VX / (2 * g)) : 0;
        POINT p[4] = {T, {M.x - qx, M.y - qy}, B, {M.x + qx, M.y + qy}};
        dc->Polygon(p, 4);
        break;
      }
      default: {
        // Styles without their own case become a circle around M. Its radius is half the head
        // length plus 1, here 10 / 2 + 1 = 6.
        int rr = (int)std::sqrt((double)(T.y - B.y) * (T.y - B.y) + (double)(T.x - B.x) * (T.x - B.x)) / 2 + 1;
        dc->Ellipse(M.x - rr, M.y - rr, M.x + rr, M.y + rr);
        break;
      }
    }
    if (savedBrush) dc->SelectObject(savedBrush);
  };
  head(m_nStartHead, tip1, CPoint(ax1, ay1), s1, SX, SY);
  head(m_nEndHead, tip2, CPoint(ax2, ay2), s2, EX, EY);
}

void CDrawPoly::Draw(CDC* dc) {
  if (m_nPoints < 1) return;
  double zoom = m_zoom;
  CObjGdi gdi(dc, this, zoom);
  if (!gdi.ok()) return;
  if (m_bBrush) {
    // Polygon would add a solid border, so the pen is taken out for the fill. It must be back
    // before the plotter traces the outline.
    CGdiObject* old = dc->SelectStockObject(NULL_PEN);
    dc->Polygon(m_points, m_nPoints);
    if (old) dc->SelectObject(old);
  }
  if (!m_bPen) return;
  int runs[DASH_MAX_RUNS];
  int n = DashRuns(this, zoom, runs);
  CDCPlotTarget target(dc);
  CDashPlotter plot(&target, runs, n);
  plot.DrawPolygonOutline(m_points, m_nPoints);
}

// ---- text boxes --------------------------------------------------------------------------
BOOL CDrawText::CreateZoomedFont(CFont& font, int dpi, double zoom) const {
  if (dpi <= 0) dpi = 96;
  // The stored height becomes whole points, then pixels at the zoomed resolution. At 96 dpi a
  // height of -13 gives 10 points, and zoom 1.5 turns them into -MulDiv(10, 144, 72) = -20.
  int p = -MulDiv(m_logfont.lfHeight, 72, dpi);
  LOGFONT lf = m_logfont;
  lf.lfHeight = -MulDiv(p, (int)(dpi * zoom), 72);
  return font.CreateFontIndirect(&lf);
}

void CDrawText::MeasureText(CDC* dc, int& width, int& height) const {
  width = 0;
  int pieces = 0;
  const char* s = m_text;
  int len = m_text.GetLength();
  int start = 0;
  for (int i = 0; i <= len; ++i) {
    if (i == len || s[i] == '\r' || s[i] == '\n') {
      if (i > start) {
        CSize sz = dc->GetTextExtent(s + start, i - start);
        if (sz.cx > width) width = sz.cx;
      }
      start = i + 1;
    }
  }
  start = 0;
  // Only CR cuts here, so a blank line still counts through its LF: "a\r\n\r\nb" gives "a", "\n"
  // and "\nb", three lines high. Empty text gets height 0.
  for (int i = 0; i <= len; ++i) {
    if (i == len || s[i] == '\r') {
      if (i > start) ++pieces;
      start = i + 1;
    }
  }
  TEXTMETRIC tm;
  memset(&tm, 0, sizeof(tm));
  dc->GetTextMetrics(&tm);
  height = (tm.tmHeight + tm.tmExternalLeading) * pieces;
}

// Enlarges the box until the text fits and never shrinks it. Only m_position changes here, so a
// caller that wants to keep the new size calls UpdateImageRect afterwards.
void CDrawText::FitToText(CDrawObjView* view) {
  if (!view) return;
  CDC* dc = view->GetTrackDC();
  if (!dc) return;
  CFont font;
  if (CreateZoomedFont(font, view->GetLogPixelsY(), m_zoom)) {
    CFont* old = dc->SelectObject(&font);
    int tw, th;
    MeasureText(dc, tw, th);
    dc->SelectObject(old);
    int c = PenWidthForZoom(m_zoom);
    int nw = 2 * c + tw + 4, nh = 2 * c + th + 4;
    int k = (int)(2 * m_logpen.lopnWidth.x * m_zoom);
    BOOL changed = FALSE;
    // With a pen of 2 at zoom 1 and text 50 wide, nw is 58 and k is 4, so a narrower box becomes
    // 62 wide. The smaller coordinate stays put, even in a mirrored box.
    if (std::abs(m_position.right - m_position.left) < nw + k) {
      if (m_position.left < m_position.right)
        m_position.right = m_position.left + k + nw;
      else
        m_position.left = m_position.right + k + nw;
      changed = TRUE;
    }
    if (std::abs(m_position.bottom - m_position.top) < nh + k) {
      if (m_position.top < m_position.bottom)
        m_position.bottom = m_position.top + k + nh;
      else
        m_position.top = m_position.bottom + k + nh;
      changed = TRUE;
    }
    // Draw calls this method, so asking for a repaint without a change would make each paint cause
    // another.
    if (changed) view->InvalidateObject(this);
  }
  view->ReleaseTrackDC(dc);
}

void CDrawText::Draw(CDC* dc) {
  CDrawObjView* view = m_pDocument ? m_pDocument->GetActiveDrawView() : nullptr;
  FitToText(view);
  if (m_nFrame >= 0 && m_nFrame <= 2) DrawShape(dc, m_nShape);
  CFont font;
  int dpi = view ? view->GetLogPixelsY() : s_screenDpi;
  if (!CreateZoomedFont(font, dpi, m_zoom)) return;
  CFont* old = dc->SelectObject(&font);
  int tw, th;
  MeasureText(dc, tw, th);
  int x0 = std::min(m_position.left, m_position.right), y0 = std::min(m_position.top, m_position.bottom);
  int W = std::abs(m_position.right - m_position.left), H = std::abs(m_position.bottom - m_position.top);
  int p = PenWidthForZoom(m_zoom);
  int x;
  UINT fmt = DT_WORDBREAK;
  // In a box 100 wide with a pen of 2 and text 40 wide, the text starts 4 from the left edge for
  // alignment 1, 56 for 2 and 30 otherwise.
  switch (m_nAlign) {
    case 1: x = x0 + p + 2; fmt |= DT_LEFT; break;
    case 2: x = x0 + W - p - tw - 2; fmt |= DT_RIGHT; break;
    default: x = x0 + (W - tw) / 2; fmt |= DT_CENTER; break;
  }
  int y = y0 + (H - th) / 2;
  CRect tr(x, y, x + tw, y + th);
  COLORREF oldColour = dc->SetTextColor(m_textColour);
  int oldMode = dc->SetBkMode(TRANSPARENT);
  dc->DrawText(m_text, &tr, fmt);
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  dc->SelectObject(old);
}
