#include "RotatedPicture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
const double kPi = 3.14159265358979323846;

struct Tables {
  double sine[3601], cosine[3601];
  Tables() {
    for (int k = 0; k <= 3600; ++k) {
      sine[k] = sin(k * kPi / 1800);
      cosine[k] = cos(k * kPi / 1800);
    }
  }
};
const Tables& Trig() {
  static Tables t;
  return t;
}
int Normalise(int angle) { return ((angle % 3600) + 3600) % 3600; }
int RowBytes(int width) { return (width * 3 + 3) & ~3; }
}  // namespace

CPoint RotatePoint(double x, double y, double cx, double cy, int angle) {
  int k = Normalise(angle);
  const Tables& t = Trig();
  double dx = x - cx, dy = y - cy;
  return CPoint((int)(cx + dx * t.cosine[k] - dy * t.sine[k]), (int)(cy + dy * t.cosine[k] + dx * t.sine[k]));
}

CRect GetRotatedBounds(int width, int height, int angle) {
  double cx = width / 2.0, cy = height / 2.0;
  CPoint p[4] = {RotatePoint(0, 0, cx, cy, angle), RotatePoint(width - 1, 0, cx, cy, angle),
                 RotatePoint(0, height - 1, cx, cy, angle), RotatePoint(width - 1, height - 1, cx, cy, angle)};
  CRect r(p[0].x, p[0].y, p[0].x, p[0].y);
  for (const CPoint& q : p) {
    r.left = std::min(r.left, q.x);
    r.top = std::min(r.top, q.y);
    r.right = std::max(r.right, q.x);
    r.bottom = std::max(r.bottom, q.y);
  }
  r.right += 1;
  r.bottom += 1;
  return r;
}

CSize FitRotatedSize(int cx, int cy, int angle, int w, int h) {
  if (cx <= 0 || cy <= 0 || w <= 0 || h <= 0) return CSize(0, 0);
  int tw = (int)sqrt((double)cx * cx + (double)cy * cy);
  int th = 0;
  while (tw > 0) {
    --tw;
    // In integers as the picture sizes are; a picture far narrower than the
    // box would make the first quotient 0, so the height then follows the
    // proportion directly.
    long long q = (long long)w * 100 / (tw > 0 ? tw : 1);
    th = q > 0 ? (int)((long long)h * 100 / q) : (int)((long long)tw * h / w);
    CRect b = GetRotatedBounds(tw, th, angle);
    if (b.Width() <= cx && b.Height() <= cy) break;
  }
  return CSize(std::max(tw, 0), std::max(th, 0));
}

void DrawRotatedDib(CDC* pDC, int x, int y, const BITMAPINFOHEADER* header, const BYTE* bits, int angle) {
  if (!header || header->biBitCount != 24 || header->biWidth <= 0 || header->biHeight <= 0) return;
  if (!bits) bits = (const BYTE*)header + header->biSize;
  int sw = header->biWidth, sh = header->biHeight;
  CRect b = GetRotatedBounds(sw, sh, angle);
  int W = b.Width(), H = b.Height();
  if (W <= 0 || H <= 0) return;
  int row = RowBytes(W), srow = RowBytes(sw);
  std::vector<BYTE> mask, image;
  try {
    mask.assign((size_t)row * H, 255);
    image.assign((size_t)row * H, 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int i = 0; i < H; ++i) {
    for (int j = 0; j < W; ++j) {
      CPoint s = RotatePoint(j, i, W / 2, H / 2, -angle);
      int sx = s.x + b.left, sy = s.y + b.top;
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      BYTE* m = &mask[(size_t)(H - 1 - i) * row + j * 3];
      BYTE* d = &image[(size_t)(H - 1 - i) * row + j * 3];
      const BYTE* src = bits + (size_t)(sh - 1 - sy) * srow + sx * 3;
      m[0] = m[1] = m[2] = 0;
      d[0] = src[0];
      d[1] = src[1];
      d[2] = src[2];
    }
  }
  BITMAPINFO bi;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = W;
  bi.bmiHeader.biHeight = H;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  pDC->StretchDIBits(x + b.left, y + b.top, W, H, 0, 0, W, H, mask.data(), &bi, DIB_RGB_COLORS, SRCAND);
  pDC->StretchDIBits(x + b.left, y + b.top, W, H, 0, 0, W, H, image.data(), &bi, DIB_RGB_COLORS, SRCPAINT);
}
