// Album geometry in inches. Every position and size of an album is held in
// inches as doubles; pixels exist only at a resolution that the caller passes.
#pragma once
#include <afxwin.h>

// Inches per millimetre: the smallest width and height of a content object.
const double INCH_PER_MM = 0.1 / 2.54;
// The long side of a default photo (12.6 cm) and the short side of the
// default photo frame (8.85 cm), in centimetres.
const double DEFAULT_PHOTO_LONG_CM = 12.6;
const double DEFAULT_FRAME_SHORT_CM = 8.85;

class CInchPoint {
 public:
  CInchPoint(double x_, double y_) : x(x_), y(y_) {}
  virtual ~CInchPoint() {}
  CPoint ToPixels(double dpi) const;
  void FromPixels(const CPoint& pt, double dpi);
  double x, y;
};

class CInchSize {
 public:
  CInchSize(double cx_, double cy_) : cx(cx_), cy(cy_) {}
  virtual ~CInchSize() {}
  CSize ToPixels(double dpi) const;
  double cx, cy;
};

class CInchRect {
 public:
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
  void NormalizeRect();
  BOOL IntersectRect(const CInchRect& a, const CInchRect& b);
  BOOL operator==(const CInchRect& o) const;
  BOOL operator!=(const CInchRect& o) const { return !(*this == o); }

  // Pixels: each coordinate times dpi, truncated toward zero.
  CRect ToPixels(double dpi) const;
  void FromPixels(const CRect& rc, double dpi);
  // Sets this rectangle to the whole paper of the album and returns the
  // resolution at which the paper is cxPixels wide (or cyPixels high when
  // cxPixels is below 1).
  double FitPaper(int cxPixels, int cyPixels);
  void SetDefaultPhotoSize(unsigned cx, unsigned cy);
  void SetDefaultPhotoRect(double cx, double cy);
  void ScaleToFit(double cx, double cy);

  double left, top, right, bottom;
};

// Crop margins of a photo, in percent of its width (left, right) or height
// (top, bottom) cut away at each edge.
class CTrimSize {
 public:
  CTrimSize(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}
  virtual ~CTrimSize() {}
  CInchRect GetTrimAmounts(const CInchRect& photo) const;
  CInchRect GetTrimmedRect(const CInchRect& photo) const;
  CInchSize GetUntrimmedSize(double cx, double cy) const;
  void RotateLeft();
  void RotateRight();
  BOOL operator==(const CTrimSize& o) const;
  BOOL operator!=(const CTrimSize& o) const { return !(*this == o); }
  BOOL IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

  double left, top, right, bottom;
};
