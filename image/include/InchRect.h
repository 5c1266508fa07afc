// Geometry in inches: positions and sizes of album objects and the wanted
// area of a picture, with its trimming margins. One definition serves the
// image library and the album program; pixels exist only at a resolution
// that the caller passes, truncated toward zero.
#pragma once
#include <windows.h>

#include <utility>

class CInchPoint {
public:
  CInchPoint() : x(0), y(0) {}
  CInchPoint(double ax, double ay) : x(ax), y(ay) {}
  virtual ~CInchPoint() {}
  POINT ToPixels(double dpi) const { POINT p = {(LONG)(x * dpi), (LONG)(y * dpi)}; return p; }
  void FromPixels(const POINT& p, double dpi) { x = p.x / dpi; y = p.y / dpi; }
  double x, y;
};

class CInchSize {
public:
  CInchSize() : cx(0), cy(0) {}
  CInchSize(double acx, double acy) : cx(acx), cy(acy) {}
  virtual ~CInchSize() {}
  SIZE ToPixels(double dpi) const { SIZE s = {(LONG)(cx * dpi), (LONG)(cy * dpi)}; return s; }
  double cx, cy;
};

class CInchRect {
public:
  CInchRect() : left(0), top(0), right(0), bottom(0) {}
  CInchRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  virtual ~CInchRect() {}
  void SetRect(double l, double t, double r, double b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  void Offset(double dx, double dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetByPoint(const CInchPoint& pt) { Offset(pt.x, pt.y); }
  void InflateRect(double l, double t, double r, double b) { left -= l; top -= t; right += r; bottom += b; }
  void DeflateRect(double l, double t, double r, double b) { left += l; top += t; right -= r; bottom -= b; }
  void DeflateAll(double d) { DeflateRect(d, d, d, d); }
  void NormalizeRect() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
  }
  // The intersection of a and b; FALSE and all zeros unless it has an area.
  BOOL IntersectRect(const CInchRect& a, const CInchRect& b) {
    double l = a.left >= b.left ? a.left : b.left, t = a.top >= b.top ? a.top : b.top;
    double r = a.right <= b.right ? a.right : b.right, bt = a.bottom <= b.bottom ? a.bottom : b.bottom;
    if (l < r && t < bt) { SetRect(l, t, r, bt); return TRUE; }
    SetRectEmpty();
    return FALSE;
  }
  BOOL operator==(const CInchRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  BOOL operator!=(const CInchRect& o) const { return !(*this == o); }
  // The corners converted as two points, so that a width in pixels is the
  // difference of two truncated values.
  RECT ToPixels(double dpi) const {
    RECT r = {(LONG)(left * dpi), (LONG)(top * dpi), (LONG)(right * dpi), (LONG)(bottom * dpi)};
    return r;
  }
  void FromPixels(const RECT& r, double dpi) {
    left = r.left / dpi; top = r.top / dpi; right = r.right / dpi; bottom = r.bottom / dpi;
  }
  // The default photo size for an image of cx x cy pixels: the longer side
  // 12.6 cm (equal sides take the height), the other in proportion.
  void SetDefaultPhotoSize(LONG cx, LONG cy) {
    left = top = right = bottom = 0;
    if (cx <= 0 || cy <= 0) return;
    const double longSide = 12.6 / 2.54;
    if (cx > cy) { right = longSide; bottom = (cy * 300.0) / ((cx * 300.0) / longSide); }
    else { bottom = longSide; right = (cx * 300.0) / ((cy * 300.0) / longSide); }
  }
  // A photo of aspect cx : cy in the default frame of 12.6 x 8.85 cm.
  void SetDefaultPhotoRect(double cx, double cy) {
    double w, h;
    if (cy > 0 && cx / cy > 12.6 / 8.85) { w = 12.6 / 2.54; h = (300.0 * cy) / ((300.0 * cx) / w); }
    else { h = 8.85 / 2.54; w = cy > 0 ? h * cx / cy : h; }
    SetRect(0, 0, w, h);
  }
  // Keeps the aspect and moves to the origin: the width becomes cx when cx
  // > cy, else the height becomes cy.
  void ScaleToFit(double cx, double cy) {
    double w = Width(), h = Height();
    if (cx > cy) SetRect(0, 0, cx, w != 0 ? h * cx / w : h);
    else SetRect(0, 0, h != 0 ? w * cy / h : w, cy);
  }
  double left, top, right, bottom;
};

// Margins cut from the left, top, right and bottom, in percent of the
// picture's width or height.
class CTrimSize {
public:
  CTrimSize() : left(0), top(0), right(0), bottom(0) {}
  CTrimSize(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  virtual ~CTrimSize() {}
  // Lengths cut away at each edge of a picture, in inches.
  CInchRect GetTrimAmounts(const CInchRect& r) const {
    double w = r.Width(), h = r.Height();
    return CInchRect(w * 0.01 * left, h * 0.01 * top, w * 0.01 * right, h * 0.01 * bottom);
  }
  // The part that remains, relative to the picture's top-left corner.
  CInchRect GetTrimmedRect(const CInchRect& r) const {
    double w = r.Width(), h = r.Height();
    return CInchRect(w * 0.01 * left, h * 0.01 * top, w - w * 0.01 * right, h - h * 0.01 * bottom);
  }
  // The whole picture whose remaining part is cx x cy.
  CInchSize GetUntrimmedSize(double cx, double cy) const {
    double sx = 100.0 - left - right, sy = 100.0 - top - bottom;
    if (sx <= 0) sx = 1;  // never reached by editing; keeps damaged data finite
    if (sy <= 0) sy = 1;
    return CInchSize(cx / sx * 100.0, cy / sy * 100.0);
  }
  void RotateLeft() { double l = left; left = top; top = right; right = bottom; bottom = l; }
  void RotateRight() { double l = left; left = bottom; bottom = right; right = top; top = l; }
  BOOL operator==(const CTrimSize& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  BOOL operator!=(const CTrimSize& o) const { return !(*this == o); }
  BOOL IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  double left, top, right, bottom;
};
