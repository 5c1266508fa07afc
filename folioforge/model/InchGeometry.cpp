#include "InchGeometry.h"

#include "AlbumState.h"

namespace {
int ToPx(double inches, double dpi) { return (int)(inches * dpi); }
}  // namespace

CPoint CInchPoint::ToPixels(double dpi) const { return CPoint(ToPx(x, dpi), ToPx(y, dpi)); }

void CInchPoint::FromPixels(const CPoint& pt, double dpi) {
  x = pt.x / dpi;
  y = pt.y / dpi;
}

CSize CInchSize::ToPixels(double dpi) const { return CSize(ToPx(cx, dpi), ToPx(cy, dpi)); }

void CInchRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

BOOL CInchRect::IntersectRect(const CInchRect& a, const CInchRect& b) {
  double l = a.left >= b.left ? a.left : b.left;
  double t = a.top >= b.top ? a.top : b.top;
  double r = a.right <= b.right ? a.right : b.right;
  double bt = a.bottom <= b.bottom ? a.bottom : b.bottom;
  if (l < r && t < bt) {
    SetRect(l, t, r, bt);
    return TRUE;
  }
  SetRectEmpty();
  return FALSE;
}

BOOL CInchRect::operator==(const CInchRect& o) const {
  return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}

CRect CInchRect::ToPixels(double dpi) const {
  return CRect(ToPx(left, dpi), ToPx(top, dpi), ToPx(right, dpi), ToPx(bottom, dpi));
}

void CInchRect::FromPixels(const CRect& rc, double dpi) {
  SetRect(rc.left / dpi, rc.top / dpi, rc.right / dpi, rc.bottom / dpi);
}

double CInchRect::FitPaper(int cxPixels, int cyPixels) {
  const AlbumState& st = GetAlbumState();
  double paperW = st.paperWidthCm / 2.54 * 300.0;
  double paperH = st.paperHeightCm / 2.54 * 300.0;
  CRect rc;
  double f;
  if (cxPixels >= 1) {
    f = paperW / cxPixels;
    rc.SetRect(0, 0, cxPixels, (int)(paperH / f));
  } else {
    // A height below 1 would divide by zero: take one pixel.
    if (cyPixels < 1) cyPixels = 1;
    f = paperH / cyPixels;
    rc.SetRect(0, 0, (int)(paperW / f), cyPixels);
  }
  double dpi = 300.0 / f;
  FromPixels(rc, dpi);
  return dpi;
}

void CInchRect::SetDefaultPhotoSize(unsigned cx, unsigned cy) {
  double w, h;
  if (cx > cy) {
    w = DEFAULT_PHOTO_LONG_CM / 2.54;
    h = (cy * 300.0) / ((cx * 300.0) / w);
  } else {
    h = DEFAULT_PHOTO_LONG_CM / 2.54;
    w = cy ? (cx * 300.0) / ((cy * 300.0) / h) : h;
  }
  SetRect(0, 0, w, h);
}

void CInchRect::SetDefaultPhotoRect(double cx, double cy) {
  double w, h;
  if (cy > 0 && cx / cy > DEFAULT_PHOTO_LONG_CM / DEFAULT_FRAME_SHORT_CM) {
    w = DEFAULT_PHOTO_LONG_CM / 2.54;
    h = (300.0 * cy) / ((300.0 * cx) / w);
  } else {
    h = DEFAULT_FRAME_SHORT_CM / 2.54;
    w = cy > 0 ? h * cx / cy : h;
  }
  SetRect(0, 0, w, h);
}

void CInchRect::ScaleToFit(double cx, double cy) {
  double w = Width(), h = Height();
  if (cx > cy) {
    double nh = w != 0 ? h * cx / w : h;
    SetRect(0, 0, cx, nh);
  } else {
    double nw = h != 0 ? w * cy / h : w;
    SetRect(0, 0, nw, cy);
  }
}

CInchRect CTrimSize::GetTrimAmounts(const CInchRect& photo) const {
  double w = photo.Width(), h = photo.Height();
  return CInchRect(w * 0.01 * left, h * 0.01 * top, w * 0.01 * right, h * 0.01 * bottom);
}

CInchRect CTrimSize::GetTrimmedRect(const CInchRect& photo) const {
  double w = photo.Width(), h = photo.Height();
  return CInchRect(w * 0.01 * left, h * 0.01 * top, w - w * 0.01 * right, h - h * 0.01 * bottom);
}

CInchSize CTrimSize::GetUntrimmedSize(double cx, double cy) const {
  double sx = 100.0 - left - right, sy = 100.0 - top - bottom;
  // Margins never reach 100 together; guard anyway so that a damaged file
  // cannot produce an infinite size.
  if (sx <= 0) sx = 1;
  if (sy <= 0) sy = 1;
  return CInchSize(cx / sx * 100.0, cy / sy * 100.0);
}

void CTrimSize::RotateLeft() {
  double l = left, t = top, r = right, b = bottom;
  left = t;
  top = r;
  right = b;
  bottom = l;
}

void CTrimSize::RotateRight() {
  double l = left, t = top, r = right, b = bottom;
  left = b;
  top = l;
  right = t;
  bottom = r;
}

BOOL CTrimSize::operator==(const CTrimSize& o) const {
  return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
}
