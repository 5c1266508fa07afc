// Geometry in inches: the wanted area of a picture and its trimming margins.
#pragma once
#include <windows.h>

class CInchRect {
public:
  CInchRect() : left(0), top(0), right(0), bottom(0) {}
  CInchRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  virtual ~CInchRect() {}
  void SetRect(double l, double t, double r, double b) { left = l; top = t; right = r; bottom = b; }
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
  RECT ToPixels(double dpi) const {
    RECT r = {(LONG)(left * dpi), (LONG)(top * dpi), (LONG)(right * dpi), (LONG)(bottom * dpi)};
    return r;
  }
  void FromPixels(const RECT& r, double dpi) {
    left = r.left / dpi; top = r.top / dpi; right = r.right / dpi; bottom = r.bottom / dpi;
  }
  // The default photo size: the longer side 126 mm, the other in proportion.
  void SetDefaultPhotoSize(LONG cx, LONG cy) {
    left = top = right = bottom = 0;
    const double longSide = 4.9606;
    if (cx <= 0 || cy <= 0) return;
    if (cx >= cy) { right = longSide; bottom = longSide * cy / cx; }
    else { bottom = longSide; right = longSide * cx / cy; }
  }
  double left, top, right, bottom;
};

class CInchPoint {
public:
  CInchPoint() : x(0), y(0) {}
  CInchPoint(double ax, double ay) : x(ax), y(ay) {}
  POINT ToPixels(double dpi) const { POINT p = {(LONG)(x * dpi), (LONG)(y * dpi)}; return p; }
  void FromPixels(const POINT& p, double dpi) { x = p.x / dpi; y = p.y / dpi; }
  double x, y;
};

// Margins cut from the left, top, right and bottom, in percent of the
// picture's width or height.
class CTrimSize {
public:
  CTrimSize() : left(0), top(0), right(0), bottom(0) {}
  CTrimSize(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  CInchRect GetTrimmedRect(const CInchRect& r) const {
    double w = r.Width(), h = r.Height();
    return CInchRect(w * left / 100, h * top / 100, w - w * right / 100, h - h * bottom / 100);
  }
  double left, top, right, bottom;
};
