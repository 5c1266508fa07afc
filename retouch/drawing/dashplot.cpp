// Dashed outlines walked pixel by pixel, and the curve routines they use.
#include "dashplot.h"

#include <afxwin.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

void CDCPlotTarget::MoveTo(int x, int y) {
  m_pDC->MoveTo(x, y);
  m_cur.x = x;
  m_cur.y = y;
}

void CDCPlotTarget::LineTo(int x, int y) {
  m_pDC->LineTo(x, y);
  m_cur.x = x;
  m_cur.y = y;
}

void CDCPlotTarget::PolyBezierTo(const POINT* pts) {
  POINT p[4] = {m_cur, pts[0], pts[1], pts[2]};
  m_pDC->PolyBezier(p, 4);
  m_pDC->MoveTo(pts[2].x, pts[2].y);
  m_cur = pts[2];
}

CDashPlotter::CDashPlotter(CPlotTarget* target, const int* runs, int count)
    : m_pTarget(target), m_nRun(0), m_nRunCount(0), m_nRemaining(0), m_pRuns(nullptr), m_x(0), m_y(0) {
  SetPattern(runs, count);
}

CDashPlotter::~CDashPlotter() { delete[] m_pRuns; }

void CDashPlotter::SetPattern(const int* runs, int count) {
  delete[] m_pRuns;
  m_pRuns = nullptr;
  if (count < 0) count = 0;
  if (count > DASH_MAX_RUNS) count = DASH_MAX_RUNS;
  m_nRunCount = (runs && count > 0) ? count : 0;
  if (m_nRunCount) {
    m_pRuns = new int[m_nRunCount];
    memcpy(m_pRuns, runs, sizeof(int) * m_nRunCount);
  }
  Restart();
}

void CDashPlotter::Restart() {
  m_nRun = 0;
  m_nRemaining = m_nRunCount ? m_pRuns[0] : 0;
}

void CDashPlotter::NextRun() {
  m_nRun = (m_nRun + 1) % m_nRunCount;
  m_nRemaining = m_pRuns[m_nRun];
}

void CDashPlotter::MoveTo(int x, int y) {
  Restart();
  m_x = x;
  m_y = y;
  m_pTarget->MoveTo(x, y);
}

void CDashPlotter::LineTo(int x, int y) {
  if (m_nRunCount == 0) {
    m_pTarget->LineTo(x, y);
    m_x = x;
    m_y = y;
    return;
  }
  int dx = x - m_x, dy = y - m_y;
  bool xMajor = std::abs(dx) >= std::abs(dy);
  int M = xMajor ? std::abs(dx) : std::abs(dy);
  int m = xMajor ? std::abs(dy) : std::abs(dx);
  if (M == 0) return;  // nothing to draw, the pattern stays where it is
  int s = (xMajor ? dx : dy) < 0 ? -1 : 1;
  int t = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int* major = xMajor ? &m_x : &m_y;
  int* minor = xMajor ? &m_y : &m_x;
  int err = M;
  for (int i = 0; i < M; ++i) {
    err -= m;
    if (err <= 0) {
      *minor += t;
      err += M;
    }
    *major += s;
    if (--m_nRemaining <= 0) {
      NextRun();
      if (m_nRun & 1)
        m_pTarget->LineTo(m_x, m_y);
      else
        m_pTarget->MoveTo(m_x, m_y);
      if (i == M - 1) {
        m_x = x;
        m_y = y;
        return;
      }
    }
  }
  m_x = x;
  m_y = y;
  if ((m_nRun & 1) == 0) m_pTarget->LineTo(x, y);
}

void CDashPlotter::PolyBezierTo(const POINT* pts) {
  if (m_nRunCount == 0) {
    m_pTarget->PolyBezierTo(pts);
    m_x = pts[2].x;
    m_y = pts[2].y;
    return;
  }
  BezierCurve rest;
  rest.x[0] = m_x;
  rest.y[0] = m_y;
  for (int i = 0; i < 3; ++i) {
    rest.x[i + 1] = pts[i].x;
    rest.y[i + 1] = pts[i].y;
  }
  for (int guard = 0; guard < 100000; ++guard) {
    double t = BezierParamAtLength(rest, m_nRemaining);
    if (t > 1.0) t = 1.0;
    BezierCurve piece = BezierSplitAt(rest, t);
    POINT p[4];
    RoundBezierPoints(piece, p);
    m_x = p[3].x;
    m_y = p[3].y;
    if (m_nRun & 1)
      m_pTarget->MoveTo(m_x, m_y);
    else
      m_pTarget->PolyBezierTo(p + 1);
    if (m_nRemaining > 0) break;  // the curve ended inside this run
    NextRun();
  }
  m_x = pts[2].x;
  m_y = pts[2].y;
}

void CDashPlotter::DrawRectOutline(const RECT& rect, int e) {
  CRect r(rect);
  r.NormalizeRect();
  MoveTo(r.left - e, r.top);
  LineTo(r.right + e, r.top);
  MoveTo(r.right, r.top - e);
  LineTo(r.right, r.bottom + e);
  MoveTo(r.right + e, r.bottom);
  LineTo(r.left - e, r.bottom);
  MoveTo(r.left, r.bottom + e);
  LineTo(r.left, r.top - e);
}

void CDashPlotter::DrawPolygonOutline(const POINT* pts, int n) {
  if (n <= 0) return;
  for (int i = 0; i + 1 < n; ++i) {
    MoveTo(pts[i].x, pts[i].y);
    LineTo(pts[i + 1].x, pts[i + 1].y);
  }
  MoveTo(pts[n - 1].x, pts[n - 1].y);
  LineTo(pts[0].x, pts[0].y);
}

int BuildDashPattern(int* runs, BOOL roundPen, int u, int style) {
  int g, o, d;
  if (roundPen) {
    g = 2 * u;
    o = 1;
    d = 2 * u;
  } else {
    g = u;
    o = u;
    d = 3 * u;
  }
  if (style > 5) g *= 2;
  int n = 0;
  switch (style) {
    case 0:
      return 0;
    case 1:
    case 6:
      runs[n++] = d;
      runs[n++] = g;
      return n;
    case 2:
    case 7:
      runs[n++] = o;
      runs[n++] = g;
      return n;
    default:
      break;
  }
  int dots = (style == 3 || style == 8) ? 1 : (style == 4 || style == 9) ? 2 : 3;
  runs[n++] = d;
  runs[n++] = g;
  for (int i = 0; i < dots; ++i) {
    runs[n++] = o;
    runs[n++] = g;
  }
  return n;
}

// ---- curves --------------------------------------------------------------------------
namespace {
double Dist(double x0, double y0, double x1, double y1) { return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)); }

void SplitAt(const BezierCurve& c, double t, BezierCurve& a, BezierCurve& b) {
  double x01 = c.x[0] + (c.x[1] - c.x[0]) * t, y01 = c.y[0] + (c.y[1] - c.y[0]) * t;
  double x12 = c.x[1] + (c.x[2] - c.x[1]) * t, y12 = c.y[1] + (c.y[2] - c.y[1]) * t;
  double x23 = c.x[2] + (c.x[3] - c.x[2]) * t, y23 = c.y[2] + (c.y[3] - c.y[2]) * t;
  double xa = x01 + (x12 - x01) * t, ya = y01 + (y12 - y01) * t;
  double xb = x12 + (x23 - x12) * t, yb = y12 + (y23 - y12) * t;
  double xm = xa + (xb - xa) * t, ym = ya + (yb - ya) * t;
  BezierCurve l = {{c.x[0], x01, xa, xm}, {c.y[0], y01, ya, ym}};
  BezierCurve r = {{xm, xb, x23, c.x[3]}, {ym, yb, y23, c.y[3]}};
  a = l;
  b = r;
}
}  // namespace

void BezierSplitHalf(const BezierCurve& c, BezierCurve& left, BezierCurve& right) { SplitAt(c, 0.5, left, right); }

BezierCurve BezierSplitAt(BezierCurve& c, double t) {
  BezierCurve a, b;
  SplitAt(c, t, a, b);
  c = b;
  return a;
}

void BezierLengthSearch(const BezierCurve& c, double tol, double& remaining, double& t, double& acc, int depth) {
  if (remaining == 0) return;
  double poly = Dist(c.x[0], c.y[0], c.x[1], c.y[1]) + Dist(c.x[1], c.y[1], c.x[2], c.y[2]) +
                Dist(c.x[2], c.y[2], c.x[3], c.y[3]);
  double chord = Dist(c.x[0], c.y[0], c.x[3], c.y[3]);
  bool flat = poly - chord <= tol;
  if ((flat && acc + poly <= remaining + tol) || depth >= 40) {
    acc += poly;
    t += std::ldexp(1.0, -depth);
    if (std::fabs(acc - remaining) <= tol) remaining = 0;
    return;
  }
  BezierCurve l, r;
  BezierSplitHalf(c, l, r);
  BezierLengthSearch(l, tol, remaining, t, acc, depth + 1);
  if (remaining != 0) BezierLengthSearch(r, tol, remaining, t, acc, depth + 1);
}

double BezierParamAtLength(const BezierCurve& c, int& run) {
  double target = run, corr = 0;
  if (run >= 0 && run <= 2) {
    corr = Dist(c.x[0], c.y[0], c.x[3], c.y[3]) -
           Dist(std::trunc(c.x[0] + 0.5), std::trunc(c.y[0] + 0.5), c.x[3], c.y[3]);
    target += corr;
  }
  double t = 0, acc = 0, remaining = target;
  BezierLengthSearch(c, 0.5, remaining, t, acc, 0);
  run -= (int)std::trunc(acc - corr + 0.5);
  if (run < 0) run = 0;
  return t;
}

void RoundBezierPoints(const BezierCurve& c, POINT* p) {
  for (int i = 0; i < 4; ++i) {
    p[i].x = (LONG)std::trunc(c.x[i] + 0.5);
    p[i].y = (LONG)std::trunc(c.y[i] + 0.5);
  }
}

void EllipseBezierPoints(const RECT& r, POINT* p) {
  const double k = 0.2761423749154;
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int kx = (int)((r.right - r.left) * k), ky = (int)((r.bottom - r.top) * k);
  const POINT pts[13] = {{r.left, cy},     {r.left, cy - ky},   {cx - kx, r.top},    {cx, r.top},    {cx + kx, r.top},
                         {r.right, cy - ky}, {r.right, cy},     {r.right, cy + ky},  {cx + kx, r.bottom},
                         {cx, r.bottom},   {cx - kx, r.bottom}, {r.left, cy + ky},   {r.left, cy}};
  memcpy(p, pts, sizeof(pts));
}
