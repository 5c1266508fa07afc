// Pictures turned by any angle (tenths of a degree, clockwise on screen):
// the rotated geometry and the drawing of a rotated bitmap that leaves the
// surround as it was.
#pragma once
#include <afxwin.h>

CPoint RotatePoint(double x, double y, double cx, double cy, int angle);
// The bounds of a width x height rectangle turned about its centre, relative
// to its unturned top-left corner.
CRect GetRotatedBounds(int width, int height, int angle);
// The largest size of the proportions w : h whose turned bounds fit a box.
CSize FitRotatedSize(int cx, int cy, int angle, int w, int h);
// Draws a 24-bit bottom-up DIB turned about its centre; x, y is where the
// unturned bitmap's top-left corner would be. bits null: a packed DIB.
void DrawRotatedDib(CDC* pDC, int x, int y, const BITMAPINFOHEADER* header, const BYTE* bits, int angle);
