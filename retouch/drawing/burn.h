// Painting the drawing objects over the image: on screen, for printing and
// into the bitmap that is saved.
#pragma once
#include <afxcoll.h>
#include <afxwin.h>

class CDrawObj;
class CDrawObjView;

// Places every object of the list (CDrawObj pointers) for a zoom and offset:
// view geometry = trunc(image geometry * zoom) + offset.
void PlaceObjectList(CObList& objects, double zoom, int dx, int dy);
// Draws the objects from the head (bottom) to the tail (top); an object with
// a transparency of 1..100 is mixed with what lies under it.
void DrawObjectList(CDC* dc, CObList& objects);
void DrawBlended(CDC* dc, CDrawObj* obj, int transparency);
// Draws a 24-bit packed DIB at (x, y) scaled by zoom.
void DrawDib(CDC* dc, const void* dib24, int x, int y, double zoom);
// Reads a bitmap back as a new 24-bit packed DIB, or null.
void* DibFromBitmap(CDC* dc, CBitmap& bitmap, int width, int height);
// The image with the objects burnt in at scale 1, as a new 24-bit packed DIB
// of the image's size (objects reaching beyond it are cut off); null on
// failure. The objects are placed for zoom 1 and left so.
void* RenderImageWithObjects(const void* dib24, CObList& objects);
