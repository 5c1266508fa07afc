// Photos placed in the joined-photo tool: the source picture, its scale and
// rotation, a display copy at a quarter of the scale with a transparency mask,
// and the composition into the joined picture at full resolution.
#pragma once
#include <afx.h>
#include <windows.h>

#include "imgdib.h"

class CDibRotator {
public:
  CDibRotator();
  // Turns (x, y) about (cx, cy) by t tenths of a degree; y counts from the top.
  void RotatePoint(double x, double y, double cx, double cy, int tenths, LONG* outX, LONG* outY) const;
  // Bounding box of a w x h picture turned about its centre: left, top,
  // right + 1, bottom + 1.
  RECT RotatedBounds(LONG w, LONG h, int tenths) const;
  // A new 24-bit packed DIB (locked moveable zeroed block) of the turned
  // picture, the corners filled with the fill byte; null on failure.
  void* RotateDib24(const void* dib, const BYTE* bits, int tenths, BYTE fill) const;
  double Sin(int tenths) const;
  double Cos(int tenths) const;

private:
  static double s_sin[3600];
};

int ScaleDibCon(DibCon* target, DibCon* source, double factor);
int RotateDibCon(DibCon* con, double degrees, BYTE fill);
// Bearing of point (px, py) seen from (cx, cy), in radians, 0 to below 2 pi.
double ConnectBearing(LONG px, LONG py, LONG cx, LONG cy);

class CConnectPhoto : public CObject {
public:
  CConnectPhoto();
  ~CConnectPhoto() override;
  void Reset();
  int SetPicture(LPCTSTR path, const void* packedDib);
  int Render(DibCon* display, DibCon* mask, DibCon* source, RECT& rect, double factor, double angle);
  int Resize(const RECT& rect);
  int Rotate(const RECT& rect, POINT start, POINT end);
  int Draw(HDC dc, int halfTransparent);
  BOOL HitTest(POINT p) const;
  int Compose(DibCon* joined, LONG left, LONG top, LONG right, LONG bottom);

  CString m_path;
  DibCon* m_pSource;
  DibCon* m_pDisplay;
  DibCon* m_pMask;
  double m_scale;
  double m_angle;
  RECT m_rect;
};
