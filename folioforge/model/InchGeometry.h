// Album geometry: the inch classes are the image library's (one definition
// for the library and the album program); here the album's constants and
// the paper fitting that needs the album's paper.
#pragma once
#include <afxwin.h>

#include "InchRect.h"

// Inches per millimetre: the smallest width and height of a content object.
const double INCH_PER_MM = 0.1 / 2.54;

// Sets the rectangle to the whole paper of the album and returns the
// resolution at which the paper is cxPixels wide (or cyPixels high when
// cxPixels is below 1): for drawing a page preview into a window.
double FitPaper(CInchRect& rect, int cxPixels, int cyPixels);
