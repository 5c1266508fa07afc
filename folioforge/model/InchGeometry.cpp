/*
 * Finds the resolution at which the album's paper fills a given pixel width or height.
 */
#include "InchGeometry.h"

#include "AlbumState.h"

double FitPaper(CInchRect& rect, int cxPixels, int cyPixels) {
  const AlbumState& st = GetAlbumState();
  double paperW = st.paperWidthCm / 2.54 * 300.0;
  double paperH = st.paperHeightCm / 2.54 * 300.0;
  CRect rc;
  double f;
  if (cxPixels >= 1) {
    f = paperW / cxPixels;
    rc.SetRect(0, 0, cxPixels, (int)(paperH / f));
  } else {
    // A height below 1 would divide by zero: one pixel is taken.
    if (cyPixels < 1) cyPixels = 1;
    f = paperH / cyPixels;
    rc.SetRect(0, 0, (int)(paperW / f), cyPixels);
  }
  // Paper 21 cm wide is about 2480 pixels at 300 dpi; shown 800 pixels wide, f is 3.1 and the
  // result about 96.8 dpi.
  double dpi = 300.0 / f;
  rect.FromPixels(rc, dpi);
  return dpi;
}
