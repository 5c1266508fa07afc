// Pixel transforms on 24-bit packed DIBs: resizing, rotation, filling, colour
// adjustments, sharpening, blurring and masked pasting.
#include "imgdib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// One 24-bit picture in memory the caller owns. Take fills it, and the functions below then
// address pixels by top-down coordinates. Rows lie bottom-up, so At turns y around: with h = 10,
// row 0 starts at bits + 9 * stride. At checks no range.
struct Pic {
  LONG w, h;
  DWORD stride;
  BYTE* bits;
  BYTE* At(int x, int y) const { return bits + (size_t)(h - 1 - y) * stride + (size_t)x * 3; }
};

// Refuses a DIB unless it has 24 bits per pixel and positive sizes, so a top-down one with
// negative height fails. Null bits means the pixels are found from the header. The const is
// dropped to serve targets too, so callers must not write through a source.
bool Take(const void* dib, const BYTE* bits, Pic& p) {
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(dib);
  if (!h || h->biBitCount != 24 || h->biWidth <= 0 || h->biHeight <= 0) return false;
  p.w = h->biWidth;
  p.h = h->biHeight;
  p.stride = DibRowBytes(p.w, 24);
  p.bits = const_cast<BYTE*>(bits ? bits : DibGetBits(dib));
  return true;
}

// Rectangles are inclusive: a picture 100 pixels wide spans 0 to 99. Null means the whole picture,
// and so does a rectangle with nothing left after clipping, such as left = 120 there, so callers
// get at least one pixel.
RECT Prepare(const Pic& p, const RECT* r) {
  RECT whole = {0, 0, p.w - 1, p.h - 1};
  if (!r) return whole;
  RECT o = *r;
  if (o.left < 0) o.left = 0;
  if (o.top < 0) o.top = 0;
  if (o.right >= p.w) o.right = p.w - 1;
  if (o.bottom >= p.h) o.bottom = p.h - 1;
  if (o.right < o.left || o.bottom < o.top) return whole;
  return o;
}

inline BYTE Clamp(int v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v); }
inline BYTE ClampD(double v) { return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : (int)v); }
}

int DibResizeSmooth(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const RECT* srcRect, const RECT* dstRect) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t)) return 0;
  RECT sr = Prepare(s, srcRect), tr = Prepare(t, dstRect);
  long long sw = sr.right - sr.left + 1, sh = sr.bottom - sr.top + 1;
  long long tw = tr.right - tr.left + 1, th = tr.bottom - tr.top + 1;
  // One growing axis is enough for interpolation, so the averaging below can rely on sw >= tw and
  // sh >= th, which gives each cell at least one source pixel.
  if (sw < tw || sh < th) {
    long long spanX = sr.right - sr.left, spanY = sr.bottom - sr.top;
    for (LONG y = tr.top; y <= tr.bottom; ++y) {
      long long my = sh * (y - tr.top), oy = my / th;
      // Position between two source rows in 64ths: with sh = 2 and th = 4, target row 1 has my =
      // 2, oy = 0 and fy = 32, halfway. The last source row has none below it, so it is repeated
      // unmixed.
      long long fy = oy < spanY ? my * 64 / th - oy * 64 : 0;
      long long by = sr.top + (oy < spanY ? oy : spanY);
      for (LONG x = tr.left; x <= tr.right; ++x) {
        long long mx = sw * (x - tr.left), ox = mx / tw;
        long long fx = ox < spanX ? mx * 64 / tw - ox * 64 : 0;
        long long bx = sr.left + (ox < spanX ? ox : spanX);
        const BYTE* p00 = s.At((int)bx, (int)by);
        BYTE* d = t.At(x, y);
        for (int c = 0; c < 3; ++c) {
          long long v = p00[c] * (64 - fx) * (64 - fy);
          // A neighbour is read only when its weight is not zero, which keeps the reads inside the
          // source rectangle on its last row and column.
          if (fx) v += s.At((int)bx + 1, (int)by)[c] * fx * (64 - fy);
          if (fy) v += s.At((int)bx, (int)by + 1)[c] * (64 - fx) * fy;
          if (fx && fy) v += s.At((int)bx + 1, (int)by + 1)[c] * fx * fy;
          // The four weights add up to 64 * 64 = 4096, so the quotient needs no clamping.
          d[c] = (BYTE)(v / 4096);
        }
      }
    }
    return 1;
  }
  // Reducing: each target pixel is the mean of its source cell. The sum runs
  // in two passes: the rows of a target row are added column by column into
  // one buffer of the source row's width, then each cell adds its columns from
  // that buffer. Both passes are plain sums, so the result is the exact
  // integer mean as before, at a fraction of the work per source pixel.
  // The cells' column bounds are the same on every row and are worked out once.
  std::vector<LONG> cx0((size_t)tw), cx1((size_t)tw);
  // A cell ends where the next begins, so no column is missed or counted twice: 10 columns into 4
  // cells split at 0, 2, 5, 7 and 10.
  for (long long i = 0; i < tw; ++i) {
    long long x0 = sr.left + i * sw / tw, x1 = sr.left + (i + 1) * sw / tw;
    if (x0 < sr.left) x0 = sr.left;
    if (x1 > sr.right + 1) x1 = sr.right + 1;
    cx0[(size_t)i] = (LONG)(x0 - sr.left);
    cx1[(size_t)i] = (LONG)(x1 - sr.left);
  }
  // sum / n as a multiplication: with l = ceil(log2 n) and m = ceil(2^(31+l) / n),
  // (sum * m) >> (31 + l) is the exact quotient of every sum below 2^31 (the
  // error stays under 1/n). A target row's cells share their row count, so
  // the factors are worked out again only when that count changes. Cells so
  // large that their sums may pass 2^31 divide plainly.
  std::vector<unsigned long long> factor((size_t)tw);
  std::vector<unsigned char> shift((size_t)tw);
  long long factorRows = -1;
  LONG widest = 0;
  for (long long i = 0; i < tw; ++i) widest = std::max(widest, cx1[(size_t)i] - cx0[(size_t)i]);
  const size_t span = (size_t)sw * 3;
  // Column sums in 32 bits hold up to 16 million rows of 255.
  std::vector<uint32_t> cols(span);
  for (LONG y = tr.top; y <= tr.bottom; ++y) {
    long long y0 = sr.top + (y - tr.top) * sh / th, y1 = sr.top + (y - tr.top + 1) * sh / th;
    if (y0 < sr.top) y0 = sr.top;
    if (y1 > sr.bottom + 1) y1 = sr.bottom + 1;
    if (y1 < y0) y1 = y0;
    uint32_t* col = cols.data();
    // The first row is stored, not added, which also clears the sums of the previous target row.
    if (y1 > y0) {
      const BYTE* row = s.At(sr.left, (int)y0);
      for (size_t k = 0; k < span; ++k) col[k] = row[k];
    } else {
      std::fill(cols.begin(), cols.end(), 0u);
    }
    for (long long yy = y0 + 1; yy < y1; ++yy) {
      const BYTE* row = s.At(sr.left, (int)yy);
      for (size_t k = 0; k < span; ++k) col[k] += row[k];
    }
    BYTE* d = t.At(tr.left, y);
    const unsigned long long rows = (unsigned long long)(y1 - y0);
    // Worst case of 255 per byte: a 3000 by 3000 cell could reach 2,295,000,000, beyond 2^31, and
    // is divided plainly. Zero rows go there too, which keeps n above zero in the factor loop.
    const bool plain = rows == 0 || rows * (unsigned long long)widest * 255 >= 0x80000000ull;
    if (!plain && (long long)rows != factorRows) {
      factorRows = (long long)rows;
      for (long long i = 0; i < tw; ++i) {
        unsigned long long n = rows * (unsigned long long)(cx1[(size_t)i] - cx0[(size_t)i]);
        int l = 0;
        while ((1ull << l) < n) ++l;
        shift[(size_t)i] = (unsigned char)(31 + l);
        // For n = 6, l is 3 and the factor is 2^34 / 6 rounded up, 2863311531; a sum of 1530 times
        // that, shifted right by 34, gives 255.
        factor[(size_t)i] = ((1ull << (31 + l)) + n - 1) / n;
      }
    }
    for (long long i = 0; i < tw; ++i, d += 3) {
      const uint32_t* p = col + (size_t)cx0[(size_t)i] * 3;
      const LONG width = cx1[(size_t)i] - cx0[(size_t)i];
      unsigned long long a = p[0], b = p[1], c = p[2];
      for (LONG k = 1; k < width; ++k) {
        p += 3;
        a += p[0];
        b += p[1];
        c += p[2];
      }
      if (plain) {
        unsigned long long n = rows * (unsigned long long)width;
        d[0] = (BYTE)(n ? a / n : 0);
        d[1] = (BYTE)(n ? b / n : 0);
        d[2] = (BYTE)(n ? c / n : 0);
      } else {
        const unsigned long long m = factor[(size_t)i];
        const unsigned bits = shift[(size_t)i];
        d[0] = (BYTE)((a * m) >> bits);
        d[1] = (BYTE)((b * m) >> bits);
        d[2] = (BYTE)((c * m) >> bits);
      }
    }
  }
  return 1;
}

// Maps the first pixel to the first and the last to the last: source columns 0 to 9 onto 4 target
// columns read 0, 3, 6 and 9. A target one pixel wide or high reads the first, which avoids
// dividing by zero.
int DibResizeNearest(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const RECT* srcRect, const RECT* dstRect) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t)) return 0;
  RECT sr = Prepare(s, srcRect), tr = Prepare(t, dstRect);
  long long tdx = tr.right - tr.left, tdy = tr.bottom - tr.top;
  for (LONG y = tr.top; y <= tr.bottom; ++y) {
    long long sy = tdy == 0 ? sr.top : sr.top + (y - tr.top) * (long long)(sr.bottom - sr.top) / tdy;
    for (LONG x = tr.left; x <= tr.right; ++x) {
      long long sx = tdx == 0 ? sr.left : sr.left + (x - tr.left) * (long long)(sr.right - sr.left) / tdx;
      std::memcpy(t.At(x, y), s.At((int)sx, (int)sy), 3);
    }
  }
  return 1;
}

// Mirrors left to right first, then turns clockwise by quarters; 5 turns act as 1. In a source 3
// wide and 2 high, one turn takes pixel (0,0) to (1,0), the top right corner of the target.
int DibRotate(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int quarterTurns, int mirror) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t)) return 0;
  int r = quarterTurns % 4, m = mirror % 2;
  bool swap = r == 1 || r == 3;
  if (swap ? (t.w != s.h || t.h != s.w) : (t.w != s.w || t.h != s.h)) return 0;
  for (LONG y = 0; y < s.h; ++y) {
    for (LONG x = 0; x < s.w; ++x) {
      LONG xm = m == 1 ? s.w - 1 - x : x;
      LONG tx, ty;
      switch (r) {
        case 1: tx = s.h - 1 - y; ty = xm; break;
        case 2: tx = s.w - 1 - xm; ty = s.h - 1 - y; break;
        case 3: tx = y; ty = s.w - 1 - xm; break;
        default: tx = xm; ty = y; break;
      }
      std::memcpy(t.At(tx, ty), s.At(x, y), 3);
    }
  }
  return 1;
}

int DibFillColor(void* dib, BYTE* bits, COLORREF color) {
  Pic p;
  if (!Take(dib, bits, p)) return 0;
  for (LONG y = 0; y < p.h; ++y)
    for (LONG x = 0; x < p.w; ++x) {
      BYTE* d = p.At(x, y);
      d[0] = (BYTE)color;
      d[1] = (BYTE)(color >> 8);
      d[2] = (BYTE)(color >> 16);
    }
  return 1;
}

namespace {
bool SameSize(const Pic& a, const Pic& b) { return a.w == b.w && a.h == b.h; }
}

// Contrast spreads values away from the mean brightness m, which is taken over the whole source
// before the first write. With m = 100, contrast 50 and brightness 10, 140 becomes 10 + 140 + 20 =
// 170; contrast -100 pulls each byte to m plus brightness.
int DibBrightnessContrast(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int brightness, int contrast) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !SameSize(s, t)) return 0;
  long long sb = 0, sg = 0, srr = 0;
  for (LONG y = 0; y < s.h; ++y) {
    long long b = 0, g = 0, r = 0;
    const BYTE* p = s.At(0, y);
    for (LONG x = 0; x < s.w; ++x, p += 3) { b += p[0]; g += p[1]; r += p[2]; }
    sb += b / s.w; sg += g / s.w; srr += r / s.w;
  }
  long long m = (sb * 11 + sg * 59 + srr * 30) / 100 / s.h;
  for (LONG y = 0; y < s.h; ++y) {
    const BYTE* p = s.At(0, y);
    BYTE* d = t.At(0, y);
    for (LONG x = 0; x < s.w * 3; ++x)
      d[x] = Clamp((int)(brightness + p[x] + (p[x] - m) * contrast / 100));
  }
  return 1;
}

namespace {
// Sets aside the grey part e, stretches the rest until its largest channel is 255, shifts the hue
// and scales back. (61, 27, 10) with amount 60 has e = 10 and f = 5; hue 20 becomes 80 and the
// result is (44, 61, 10). Grey has no hue and returns before the division.
void HueStep(int& R, int& G, int& B, int amount) {
  int e = R < G ? (R < B ? R : B) : (G < B ? G : B);
  double dr = R - e, dg = G - e, db = B - e;
  if (dr == 0 && dg == 0 && db == 0) return;
  double f, hue;
  if (dr >= dg && dr >= db) {
    f = 255 / dr;
    hue = db < dg ? dg * f * 60 / 255 : -db * f * 60 / 255;
  } else if (dr <= dg && db <= dg) {
    f = 255 / dg;
    hue = db < dr ? 120 - dr * f * 60 / 255 : 120 + db * f * 60 / 255;
  } else {
    f = 255 / db;
    hue = dg < dr ? 240 + dr * f * 60 / 255 : 240 - dg * f * 60 / 255;
  }
  // Reds leaning to blue come out negative; adding 360 lifts them into range: -12 with amount 10
  // gives 358.
  int H = ((int)hue + amount + 360) % 360;
  const double k = 4.25;
  double r, g, b;
  if (H < 60) { r = 255; g = H * k; b = 0; }
  else if (H < 120) { r = (120 - H) * k; g = 255; b = 0; }
  else if (H < 180) { r = 0; g = 255; b = (H - 120) * k; }
  else if (H < 240) { r = 0; g = (240 - H) * k; b = 255; }
  else if (H < 300) { r = (H - 240) * k; g = 0; b = 255; }
  else { r = 255; g = 0; b = (360 - H) * k; }
  R = (int)(e + r / f);
  G = (int)(e + g / f);
  B = (int)(e + b / f);
}

// Treats the red and blue distances from the luminance d as a vector, changes its length, and
// solves green from the luminance formula so that d is kept; the last factor is 1 / 0.59.
void SaturationStep(int& R, int& G, int& B, int a) {
  double d = 0.59f * G + 0.11f * B + 0.30f * R;
  double angle = std::atan2(R - d, B - d);
  double len = std::sqrt((B - d) * (B - d) + (R - d) * (R - d));
  // Negative amounts count once and positive ones twice: -100 gives length 0, a grey pixel, and 50
  // doubles the length.
  len *= ((a < 0 ? a : 2 * a) + 100) * 0.01;
  double red = d + len * std::sin(angle), blue = d + len * std::cos(angle);
  double green = (d - 0.11f * blue - 0.30f * red) * 1.6949153295778365;
  // An overflowing channel is cut to 255 and the others shrink by the same ratio, at the cost of
  // luminance. Negative results are left to the caller's Clamp.
  if (red > 255) { green *= 255 / red; blue *= 255 / red; red = 255; }
  if (green > 255) { red *= 255 / green; blue *= 255 / green; green = 255; }
  if (blue > 255) { red *= 255 / blue; green *= 255 / blue; blue = 255; }
  R = (int)red; G = (int)green; B = (int)blue;
}

// Moves v a share of the way to 0 or 255: 100 becomes 50 at -50 and 177 at 50.
int LightStep(int v, int a) { return a < 0 ? v + a * v / 100 : v + (255 - v) * a / 100; }
}

// Applies hue, then saturation, then lightness, unlike the parameter order. Values stay int
// between the steps because they can leave the byte range; a zero amount skips its step.
int DibHueSaturationLightness(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int lightness, int hue, int saturation) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !SameSize(s, t)) return 0;
  for (LONG y = 0; y < s.h; ++y)
    for (LONG x = 0; x < s.w; ++x) {
      const BYTE* p = s.At(x, y);
      int B = p[0], G = p[1], R = p[2];
      if (hue) HueStep(R, G, B, hue);
      if (saturation) SaturationStep(R, G, B, saturation);
      if (lightness) { R = LightStep(R, lightness); G = LightStep(G, lightness); B = LightStep(B, lightness); }
      BYTE* d = t.At(x, y);
      d[0] = Clamp(B); d[1] = Clamp(G); d[2] = Clamp(R);
    }
  return 1;
}

// A channel gains its own amount in percent and loses half of each other one: r = 20 alone scales
// red to 120% and green and blue to 90%.
int DibColorBalance(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int r, int g, int b) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !SameSize(s, t)) return 0;
  for (LONG y = 0; y < s.h; ++y)
    for (LONG x = 0; x < s.w; ++x) {
      const BYTE* p = s.At(x, y);
      BYTE* d = t.At(x, y);
      int B = p[0], G = p[1], R = p[2];
      d[0] = Clamp((100 + b - r / 2 - g / 2) * B / 100);
      d[2] = Clamp((100 + r - g / 2 - b / 2) * R / 100);
      d[1] = Clamp((100 + g - r / 2 - b / 2) * G / 100);
    }
  return 1;
}

// Adds strength percent of the difference to each of the four neighbours: 100 among 90s at
// strength 50 becomes 120. Neighbours must be read unchanged, so working in place is refused.
int DibSharpen(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int strength) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !SameSize(s, t) || s.bits == t.bits) return 0;
  for (LONG y = 0; y < s.h; ++y)
    for (LONG x = 0; x < s.w; ++x) {
      const BYTE* p = s.At(x, y);
      BYTE* d = t.At(x, y);
      for (int c = 0; c < 3; ++c) {
        int v = p[c], acc = v;
        if (x > 0) acc += strength * (v - s.At(x - 1, y)[c]) / 100;
        if (x + 1 < s.w) acc += strength * (v - s.At(x + 1, y)[c]) / 100;
        if (y > 0) acc += strength * (v - s.At(x, y - 1)[c]) / 100;
        if (y + 1 < s.h) acc += strength * (v - s.At(x, y + 1)[c]) / 100;
        d[c] = Clamp(acc);
      }
    }
  return 1;
}

// Averages over a disc of pixels. size 0 gives n = 2 and limit 1, the centre alone, so a plain
// copy; size 1 gives n = 3 and limit 2, the centre and its four neighbours. Working in place is
// refused because later pixels still read the source.
int DibBlur(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, int size) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !SameSize(s, t) || s.bits == t.bits || size < 0) return 0;
  int n = size + 2;
  int limit = n * n / 4;
  struct Pt { int dx, dy; };
  // The edge lists let the disc slide: on a step right the left edge pixels leave and the right
  // edge ones enter, so a step costs the disc's outline and not its area.
  std::vector<Pt> kernel, rightEdge, leftEdge;
  auto inKernel = [&](int dx, int dy) {
    return dx >= -(n / 2) && dx <= n - 1 - n / 2 && dy >= -(n / 2) && dy <= n - 1 - n / 2 && dx * dx + dy * dy < limit;
  };
  for (int dy = -(n / 2); dy <= n - 1 - n / 2; ++dy)
    for (int dx = -(n / 2); dx <= n - 1 - n / 2; ++dx)
      if (inKernel(dx, dy)) {
        kernel.push_back({dx, dy});
        if (!inKernel(dx + 1, dy)) rightEdge.push_back({dx, dy});
        if (!inKernel(dx - 1, dy)) leftEdge.push_back({dx, dy});
      }
  for (LONG y = 0; y < s.h; ++y) {
    long long sum[3] = {0, 0, 0}, cnt = 0;
    // Pixels outside the picture change neither sum nor count, so near the border the mean runs
    // over fewer pixels.
    auto add = [&](int px, int py, int sign) {
      if (px < 0 || py < 0 || px >= s.w || py >= s.h) return;
      const BYTE* p = s.At(px, py);
      sum[0] += sign * p[0]; sum[1] += sign * p[1]; sum[2] += sign * p[2];
      cnt += sign;
    };
    for (const Pt& k : kernel) add(k.dx, y + k.dy, 1);
    for (LONG x = 0; x < s.w; ++x) {
      if (x > 0) {
        // Leaving pixels are taken relative to the old centre x - 1, entering ones to the new
        // centre x.
        for (const Pt& k : leftEdge) add(x - 1 + k.dx, y + k.dy, -1);
        for (const Pt& k : rightEdge) add(x + k.dx, y + k.dy, 1);
      }
      BYTE* d = t.At(x, y);
      for (int c = 0; c < 3; ++c) d[c] = (BYTE)(cnt ? sum[c] / cnt : 0);
    }
  }
  return 1;
}

// The mask sets the extent: where it holds 0 the source pixel is copied to its position plus (x,
// y), elsewhere the target stays. Parts past the target or source edge are skipped, so x and y may
// be negative.
int DibPasteMasked(const void* src, const BYTE* srcBits, void* dst, BYTE* dstBits, const void* mask, const BYTE* maskBits, int x, int y) {
  Pic s, t;
  if (!Take(src, srcBits, s) || !Take(dst, dstBits, t) || !mask) return 0;
  LONG mw = DibWidth(mask), mh = DibHeight(mask);
  for (LONG j = 0; j < mh; ++j)
    for (LONG i = 0; i < mw; ++i) {
      LONG tx = x + i, ty = y + j;
      if (tx < 0 || ty < 0 || tx >= t.w || ty >= t.h || i >= s.w || j >= s.h) continue;
      if (DibGetPixel(mask, maskBits, i, j) == 0) std::memcpy(t.At(tx, ty), s.At(i, j), 3);
    }
  return 1;
}
