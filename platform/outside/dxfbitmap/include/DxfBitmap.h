// DXF-to-bitmap server: measures a DXF drawing and renders it into a BMP
// file. Method results are 0 (S_OK) when the call was made; the short out
// value is 0 when the drawing was rendered or measured. The stand-in reads
// the ENTITIES section's LINE, CIRCLE, ARC, LWPOLYLINE, POLYLINE/VERTEX and
// POINT entities; other entities are skipped. A drawing holding a number that
// is not finite, or a coordinate beyond 1e12, is refused (out value 1).
#pragma once
#include <windows.h>

class DxfBitmapServer {
public:
  // Creates and runs the server object; null when it cannot be created.
  static DxfBitmapServer* Create();
  void Release();
  // Renders the drawing to a bitmap of width x height pixels.
  long RenderToSize(const char* drawing, const char* bitmap, long width, long height, long flags, short* result);
  // Renders at a scale in percent of one pixel per drawing unit; background
  // 0 white, 1 black. Bitmaps beyond 20000 pixels a side or 64 Mi pixels in
  // all are not made (out value 1).
  long RenderAtScale(const char* drawing, const char* bitmap, long scale, long background, short* result);
  // The drawing's extents: height first, then width, in drawing units
  // rounded up.
  long GetExtents(const char* drawing, long* first, long* second, short* result);

private:
  DxfBitmapServer() {}
  ~DxfBitmapServer() {}
};
