#include "burn.h"

#include <imgdib.h>

#include <cstring>

#include "drawobj.h"

void PlaceObjectList(CObList& objects, double zoom, int dx, int dy) {
  for (POSITION pos = objects.GetHeadPosition(); pos;) {
    CDrawObj* obj = (CDrawObj*)objects.GetNext(pos);
    obj->PlaceForView(zoom, dx, dy);
  }
}

void DrawObjectList(CDC* dc, CObList& objects) {
  for (POSITION pos = objects.GetHeadPosition(); pos;) {
    CDrawObj* obj = (CDrawObj*)objects.GetNext(pos);
    if (obj->m_nTransparency <= 0)
      obj->Draw(dc);
    else
      DrawBlended(dc, obj, obj->m_nTransparency > 100 ? 100 : obj->m_nTransparency);
  }
}

void DrawDib(CDC* dc, const void* dib24, int x, int y, double zoom) {
  if (!dib24) return;
  LONG w = DibWidth(dib24), h = DibHeight(dib24);
  int old = dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchDIBits(x, y, (int)(w * zoom), (int)(h * zoom), 0, 0, w, h, DibGetBits(dib24), (const BITMAPINFO*)dib24,
                    DIB_RGB_COLORS, SRCCOPY);
  dc->SetStretchBltMode(old);
}

void* DibFromBitmap(CDC* dc, CBitmap& bitmap, int width, int height) {
  void* dib = DibCreate24(width, height);
  if (!dib) return nullptr;
  if (GetDIBits(dc->GetSafeHdc(), (HBITMAP)bitmap.GetSafeHandle(), 0, (UINT)height, DibGetBits(dib),
                (LPBITMAPINFO)dib, DIB_RGB_COLORS) == 0) {
    DibFree(dib);
    return nullptr;
  }
  return dib;
}

void DrawBlended(CDC* dc, CDrawObj* obj, int transparency) {
  CRect area(obj->m_position);
  area.NormalizeRect();
  int pw = obj->PenWidthForZoom(obj->m_zoom);
  area.InflateRect(pw, pw);
  CDrawRect* rect = obj->IsKindOf(RUNTIME_CLASS(CDrawRect)) ? (CDrawRect*)obj : nullptr;
  if (rect && rect->m_nShape == shapeArrow) {
    int g = rect->m_nStartHeadSize + rect->m_nEndHeadSize + 5;
    area.InflateRect(g, g);
  }
  // Only what the target shows is blended: an object far larger than the
  // window or picture (a big shape at a high zoom) would otherwise need
  // bitmaps of its whole size.
  CRect shown;
  if (dc->GetClipBox(&shown) != ERROR && !area.IntersectRect(&area, &shown)) return;
  int w = area.Width(), h = area.Height();
  if (w <= 0 || h <= 0) return;
  CDC memBack, memDrawn;
  CBitmap back, drawn;
  if (!memBack.CreateCompatibleDC(dc) || !memDrawn.CreateCompatibleDC(dc)) return;
  if (!back.CreateCompatibleBitmap(dc, w, h) || !drawn.CreateCompatibleBitmap(dc, w, h)) return;
  CBitmap* oldBack = memBack.SelectObject(&back);
  CBitmap* oldDrawn = memDrawn.SelectObject(&drawn);
  memBack.BitBlt(0, 0, w, h, dc, area.left, area.top, SRCCOPY);
  memDrawn.BitBlt(0, 0, w, h, dc, area.left, area.top, SRCCOPY);
  obj->Offset(-area.left, -area.top);
  obj->Draw(&memDrawn);
  obj->Offset(area.left, area.top);
  memBack.SelectObject(oldBack);
  memDrawn.SelectObject(oldDrawn);
  void* bgDib = DibFromBitmap(&memBack, back, w, h);
  void* fgDib = DibFromBitmap(&memDrawn, drawn, w, h);
  if (bgDib && fgDib) {
    BYTE* bg = DibGetBits(bgDib);
    BYTE* fg = DibGetBits(fgDib);
    DWORD n = DibImageBytes(w, h, 24);
    for (DWORD i = 0; i < n; ++i) fg[i] = (BYTE)((transparency * bg[i] + (100 - transparency) * fg[i]) / 100);
    DrawDib(dc, fgDib, area.left, area.top, 1.0);
  }
  if (bgDib) DibFree(bgDib);
  if (fgDib) DibFree(fgDib);
}

void* RenderImageWithObjects(const void* dib24, CObList& objects) {
  if (!dib24) return nullptr;
  LONG w = DibWidth(dib24), h = DibHeight(dib24);
  CDC mem;
  CBitmap bitmap;
  if (!mem.CreateCompatibleDC(nullptr) || !bitmap.CreateCompatibleBitmap(&mem, w, h)) return nullptr;
  CBitmap* old = mem.SelectObject(&bitmap);
  DrawDib(&mem, dib24, 0, 0, 1.0);
  PlaceObjectList(objects, 1.0, 0, 0);
  DrawObjectList(&mem, objects);
  mem.SelectObject(old);
  return DibFromBitmap(&mem, bitmap, w, h);
}
