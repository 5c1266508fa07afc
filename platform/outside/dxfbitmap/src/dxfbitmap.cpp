// DXF drawings read into line segments and rasterised into 24-bit BMP files.
#include "DxfBitmap.h"

#include <win/pathmap.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
// Coordinates and radii beyond this size are refused: the extents of
// a drawing and its scaled size must stay within the integers they are
// reported in.
const double kLimit = 1e12;

struct Seg {
  double x0, y0, x1, y1;
};

// The line segments of a drawing and the box around them, in drawing units. The box means
// something only once any is set.
struct Drawing {
  std::vector<Seg> segs;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool any = false;
  void Extend(double x, double y) {
    // The first point sets the box by itself; otherwise the origin would count as part of a
    // drawing that lies far from it.
    if (!any) { minX = maxX = x; minY = maxY = y; any = true; return; }
    if (x < minX) minX = x;
    if (x > maxX) maxX = x;
    if (y < minY) minY = y;
    if (y > maxY) maxY = y;
  }
  void Add(double x0, double y0, double x1, double y1) {
    segs.push_back({x0, y0, x1, y1});
    Extend(x0, y0);
    Extend(x1, y1);
  }
  // Replaces the arc by chords of less than 5 degrees each. From 350 to 10 the end becomes 370,
  // the span 20 and n = 5, so each chord covers 4 degrees.
  void AddArc(double cx, double cy, double r, double a0, double a1) {
    if (r <= 0) return;
    // Angles of any size come down to one turn: the arc runs counter-clockwise
    // from the start to the end angle, at most a full circle.
    a0 = std::fmod(a0, 360.0);
    // fmod keeps the sign, so -90 comes out as -90 and becomes 270 here.
    if (a0 < 0) a0 += 360;
    a1 = std::fmod(a1, 360.0);
    if (a1 < 0) a1 += 360;
    // This also makes the full circle: 360 was reduced to 0 above and is raised to 360 again.
    if (a1 <= a0) a1 += 360;
    int n = (int)((a1 - a0) / 5) + 1;
    const double k = 3.14159265358979323846 / 180;
    double px = cx + r * std::cos(a0 * k), py = cy + r * std::sin(a0 * k);
    for (int i = 1; i <= n; ++i) {
      double a = a0 + (a1 - a0) * i / n;
      double x = cx + r * std::cos(a * k), y = cy + r * std::sin(a * k);
      Add(px, py, x, y);
      px = x;
      py = y;
    }
  }
};

// Reads the file as pairs of lines, a numeric group code and its value. A code that is not a whole
// number refuses the file, while a last line without a partner is dropped.
bool ReadPairs(const char* path, std::vector<std::pair<int, std::string>>& pairs) {
  std::string native;
  if (!win::ToLinuxPath(path, native)) return false;
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  std::string code, value;
  while (std::getline(in, code) && std::getline(in, value)) {
    auto trim = [](std::string& s) {
      while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
      size_t i = 0;
      while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      s.erase(0, i);
    };
    trim(code);
    trim(value);
    char* end = nullptr;
    long c = std::strtol(code.c_str(), &end, 10);
    if (end == code.c_str() || *end) return false;
    pairs.emplace_back((int)c, value);
    if (pairs.size() > 20000000) return false;
  }
  return !pairs.empty();
}

bool Load(const char* path, Drawing& d) {
  std::vector<std::pair<int, std::string>> p;
  if (!ReadPairs(path, p)) return false;
  size_t i = 0;
  // Find the ENTITIES section.
  for (; i + 1 < p.size(); ++i)
    if (p[i].first == 2 && p[i].second == "ENTITIES" && i > 0 && p[i - 1].second == "SECTION") break;
  if (i + 1 >= p.size()) return false;
  ++i;
  std::vector<std::pair<double, double>> poly;
  // A POLYLINE's points come as separate VERTEX entities up to SEQEND, so this state must outlast
  // one turn of the loop. An LWPOLYLINE carries its own points and needs none of it.
  bool inPolyline = false, polyClosed = false;
  // Joins the collected points in order. Closing takes at least three points, as with two it would
  // only draw the same line back; a single point just widens the box.
  auto flushPoly = [&](bool closed) {
    for (size_t k = 1; k < poly.size(); ++k) d.Add(poly[k - 1].first, poly[k - 1].second, poly[k].first, poly[k].second);
    if (closed && poly.size() > 2) d.Add(poly.back().first, poly.back().second, poly[0].first, poly[0].second);
    if (poly.size() == 1) d.Extend(poly[0].first, poly[0].second);
    poly.clear();
  };
  while (i < p.size()) {
    if (p[i].first != 0) { ++i; continue; }
    std::string type = p[i].second;
    if (type == "ENDSEC" || type == "EOF") break;
    // Code 0 starts the next entity, so j ends there or at the end of the file, and i continues
    // from it.
    size_t j = i + 1;
    // First point, second point, radius, start and end angle; a code the entity does not have
    // counts as 0.
    double v[10] = {0};
    int flags = 0;
    std::vector<std::pair<double, double>> pts;
    for (; j < p.size() && p[j].first != 0; ++j) {
      int c = p[j].first;
      double x = std::atof(p[j].second.c_str());
      // Codes 10 to 59 carry real numbers: a drawing with one that is not a
      // finite number is refused, and so are coordinates and distances (up to
      // code 49) beyond the limit. Angles (50 to 59) are taken modulo a turn.
      if (c >= 10 && c <= 59 && (!std::isfinite(x) || (c < 50 && std::fabs(x) > kLimit))) return false;
      switch (c) {
        // An LWPOLYLINE repeats codes 10 and 20 for each vertex: 10 opens a point and 20 completes
        // it.
        case 10: v[0] = x; if (type == "LWPOLYLINE") pts.push_back({x, 0}); break;
        case 20: v[1] = x; if (type == "LWPOLYLINE" && !pts.empty()) pts.back().second = x; break;
        case 11: v[2] = x; break;
        case 21: v[3] = x; break;
        case 40: v[4] = x; break;
        case 50: v[5] = x; break;
        case 51: v[6] = x; break;
        // Code 70 is not covered by the check above, and converting a double outside the range of
        // int is undefined; such a value counts as no flags. Bit 1 marks a closed polyline.
        case 70: flags = std::fabs(x) < 65536 ? (int)x : 0; break;
        default: break;
      }
    }
    if (type == "LINE") d.Add(v[0], v[1], v[2], v[3]);
    else if (type == "CIRCLE") d.AddArc(v[0], v[1], v[4], 0, 360);
    else if (type == "ARC") d.AddArc(v[0], v[1], v[4], v[5], v[6]);
    else if (type == "POINT") d.Extend(v[0], v[1]);
    else if (type == "LWPOLYLINE") { poly = pts; flushPoly(flags & 1); }
    else if (type == "POLYLINE") { inPolyline = true; polyClosed = flags & 1; poly.clear(); }
    else if (type == "VERTEX" && inPolyline) poly.push_back({v[0], v[1]});
    else if (type == "SEQEND" && inPolyline) { inPolyline = false; flushPoly(polyClosed); }
    i = j;
  }
  // A section without usable geometry fails, so callers never work with an unset box.
  return d.any;
}

bool WriteBmp(const char* path, LONG w, LONG h, const std::vector<BYTE>& bits) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
  DWORD row = ((DWORD)w * 3 + 3) / 4 * 4;
  BITMAPFILEHEADER fh = {};
  fh.bfType = 'B' | ('M' << 8);
  // The pixels follow the two headers of 14 and 40 bytes directly.
  fh.bfOffBits = 54;
  fh.bfSize = 54 + row * (DWORD)h;
  BITMAPINFOHEADER ih = {};
  ih.biSize = 40;
  ih.biWidth = w;
  // A positive height means that the bottom row comes first, which is the order Render fills.
  ih.biHeight = h;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(f, &fh, 14, &put, nullptr) && put == 14 && WriteFile(f, &ih, 40, &put, nullptr) && put == 40 &&
            WriteFile(f, bits.data(), (DWORD)bits.size(), &put, nullptr) && put == bits.size();
  CloseHandle(f);
  // A partly written bitmap is not left behind.
  if (!ok) DeleteFileA(path);
  return ok;
}

bool Render(const Drawing& d, const char* bitmap, LONG w, LONG h, bool black) {
  // Each side up to 20000 pixels, at most 64 Mi pixels (192 MB) in all.
  if (w <= 0 || h <= 0 || w > 20000 || h > 20000 || (int64_t)w * h > (64ll << 20)) return false;
  DWORD row = ((DWORD)w * 3 + 3) / 4 * 4;
  std::vector<BYTE> bits((size_t)row * h, black ? 0 : 255);
  BYTE ink = black ? 255 : 0;
  double sw = d.maxX - d.minX, sh = d.maxY - d.minY;
  // The far edge lands on the last pixel: 50 units on 100 pixels give 99 / 50 = 1.98, and 50 *
  // 1.98 = 99. A drawing without width or height would divide by zero, hence the 1. The two
  // directions scale separately, so the proportions follow the bitmap.
  double sx = sw > 0 ? (w - 1) / sw : 1, sy = sh > 0 ? (h - 1) / sh : 1;
  auto plot = [&](long x, long y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    BYTE* p = bits.data() + (size_t)y * row + (size_t)x * 3;  // y counts from the bottom
    p[0] = p[1] = p[2] = ink;
  };
  for (const Seg& s : d.segs) {
    long x0 = std::lround((s.x0 - d.minX) * sx), y0 = std::lround((s.y0 - d.minY) * sy);
    long x1 = std::lround((s.x1 - d.minX) * sx), y1 = std::lround((s.y1 - d.minY) * sy);
    // Bresenham's line in integers, with dy kept negative so that one error term serves all
    // directions. From (0,0) to (2,1) err starts at 1 and the pixels are (0,0), (1,1) and (2,1).
    long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
    long stx = x0 < x1 ? 1 : -1, sty = y0 < y1 ? 1 : -1, err = dx + dy;
    // A line inside the largest bitmap takes fewer than 20000 steps, so the bound does not cut one
    // short.
    for (int guard = 0; guard < 100000; ++guard) {
      plot(x0, y0);
      if (x0 == x1 && y0 == y1) break;
      long e2 = 2 * err;
      if (e2 >= dy) { err += dy; x0 += stx; }
      if (e2 <= dx) { err += dx; y0 += sty; }
    }
  }
  return WriteBmp(bitmap, w, h, bits);
}
}

DxfBitmapServer* DxfBitmapServer::Create() { return new DxfBitmapServer; }
// The destructor is private, so the object ends here and the pointer must not be used afterwards.
void DxfBitmapServer::Release() { delete this; }

long DxfBitmapServer::GetExtents(const char* drawing, long* first, long* second, short* result) {
  Drawing d;
  *result = 1;
  if (!Load(drawing, d)) return 0;
  *first = (long)std::ceil(d.maxY - d.minY);
  *second = (long)std::ceil(d.maxX - d.minX);
  // A flat drawing, such as a single horizontal line, still reports a size of 1.
  if (*first < 1) *first = 1;
  if (*second < 1) *second = 1;
  *result = 0;
  return 0;
}

long DxfBitmapServer::RenderToSize(const char* drawing, const char* bitmap, long width, long height, long, short* result) {
  Drawing d;
  *result = 1;
  // The out value turns 0 only after the file is written; the return value stays 0 in either case.
  if (Load(drawing, d) && Render(d, bitmap, width, height, false)) *result = 0;
  return 0;
}

long DxfBitmapServer::RenderAtScale(const char* drawing, const char* bitmap, long scale, long background, short* result) {
  Drawing d;
  *result = 1;
  if (scale <= 0 || !Load(drawing, d)) return 0;
  // The extra pixel holds the far edge: 50 units at 200 percent give 101 pixels, and Render then
  // scales by 100 / 50 = 2.
  double fw = std::ceil((d.maxX - d.minX) * scale / 100) + 1, fh = std::ceil((d.maxY - d.minY) * scale / 100) + 1;
  // Compared as doubles, because a huge drawing could exceed the range of long in the casts below.
  if (fw > 20000 || fh > 20000) return 0;
  if (Render(d, bitmap, (long)fw, (long)fh, background == 1)) *result = 0;
  return 0;
}
