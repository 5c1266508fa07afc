// Joined-photo items: rotation by any angle, scaling, and composition.
#include "ConnectPhoto.h"

#include <cmath>
#include <cstring>
#include <memory>

// Turns and scales a photo and pastes it into a larger picture. CConnectPhoto keeps an untouched
// source picture plus a display picture and mask made from it at a quarter of the scaled size.
// SetPicture, Resize and Rotate go through Render, which scales first, then turns through
// CDibRotator, and finally re-centres the box. Compose repeats these steps at full size, so box
// distances are multiplied by 4 there.
double CDibRotator::s_sin[3600];

CDibRotator::CDibRotator() {
  // sin(90°) is 1, so a zero at index 900 means the shared table has not been filled yet.
  if (s_sin[900] == 0) {
    // Indices are tenths of a degree. Rounding to 13 decimals makes sin(180°) exactly 0 instead of
    // about 1.2e-16, which matters because RotatePoint truncates its results to whole pixels.
    for (int k = 0; k < 3600; ++k) s_sin[k] = std::round(std::sin(k * M_PI / 1800.0) * 1e13) / 1e13;
  }
}

// The double modulo brings negative angles into the table: -900 becomes 2700, giving -1.
double CDibRotator::Sin(int t) const { return s_sin[((t % 3600) + 3600) % 3600]; }
double CDibRotator::Cos(int t) const { return s_sin[(((t + 900) % 3600) + 3600) % 3600]; }

void CDibRotator::RotatePoint(double x, double y, double cx, double cy, int t, LONG* ox, LONG* oy) const {
  double dx = x - cx, dy = y - cy, c = Cos(t), s = Sin(t);
  *ox = (LONG)(cx + dx * c - dy * s);
  *oy = (LONG)(cy + dy * c + dx * s);
}

// Turns the four corner pixels about the centre and takes their extremes; right and bottom are
// then made exclusive. A 4 x 2 picture at t = 900 gives left 2, top -1, right 4, bottom 3, so 2 x
// 4.
RECT CDibRotator::RotatedBounds(LONG w, LONG h, int t) const {
  double cx = w / 2.0, cy = h / 2.0;
  LONG xs[4], ys[4];
  RotatePoint(0, 0, cx, cy, t, &xs[0], &ys[0]);
  RotatePoint(w - 1, 0, cx, cy, t, &xs[1], &ys[1]);
  RotatePoint(0, h - 1, cx, cy, t, &xs[2], &ys[2]);
  RotatePoint(w - 1, h - 1, cx, cy, t, &xs[3], &ys[3]);
  RECT r = {xs[0], ys[0], xs[0], ys[0]};
  for (int i = 1; i < 4; ++i) {
    r.left = std::min(r.left, xs[i]);
    r.top = std::min(r.top, ys[i]);
    r.right = std::max(r.right, xs[i]);
    r.bottom = std::max(r.bottom, ys[i]);
  }
  r.right += 1;
  r.bottom += 1;
  return r;
}

// Returns a new 24-bit DIB that the caller must release with DibFree, or null when the input is
// not 24-bit or memory fails. Positive t turns clockwise.
void* CDibRotator::RotateDib24(const void* dib, const BYTE* bits, int t, BYTE fill) const {
  if (!dib || DibBitCount(dib) != 24) return nullptr;
  t = ((t % 3600) + 3600) % 3600;
  LONG sw = DibWidth(dib), sh = DibHeight(dib);
  RECT b = RotatedBounds(sw, sh, t);
  LONG w = b.right - b.left, h = b.bottom - b.top;
  if (w <= 0 || h <= 0) return nullptr;
  // The size is computed in 64 bits so that a huge picture is refused by the next test rather than
  // wrapping round.
  uint64_t img = (uint64_t)h * DibRowBytes(w, 24);
  if (40 + img > 0x7FFFFFFF) return nullptr;
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)(40 + img));
  if (!g) return nullptr;
  BITMAPINFOHEADER* hd = static_cast<BITMAPINFOHEADER*>(GlobalLock(g));
  if (!hd) {
    GlobalFree(g);
    return nullptr;
  }
  hd->biSize = 40;
  hd->biWidth = w;
  hd->biHeight = h;
  hd->biPlanes = 1;
  hd->biBitCount = 24;
  BYTE* out = (BYTE*)hd + 40;
  std::memset(out, fill, (size_t)img);
  const BYTE* src = bits ? bits : DibGetBits(dib);
  DWORD sstride = DibRowBytes(sw, 24), tstride = DibRowBytes(w, 24);
  double cx = w / 2.0, cy = h / 2.0;
  for (LONG i = 0; i < h; ++i)
    for (LONG j = 0; j < w; ++j) {
      LONG x, y;
      // Works backwards, from target pixel to source pixel with -t, so target pixels without a
      // source keep the fill. Rows are stored bottom-up, hence the h - 1 - i below.
      RotatePoint(j, i, cx, cy, -t, &x, &y);
      x += b.left;
      y += b.top;
      if (x < 0 || y < 0 || x >= sw || y >= sh) continue;
      std::memcpy(out + (size_t)(h - 1 - i) * tstride + j * 3, src + (size_t)(sh - 1 - y) * sstride + x * 3, 3);
    }
  return hd;
}

int ScaleDibCon(DibCon* target, DibCon* source, double factor) {
  // Written as !(factor > 0) so that NaN is refused as well.
  if (!target || !source || !source->m_pDib || !(factor > 0)) return 0;
  LONG w = (LONG)std::floor(factor * source->m_pDib->biWidth + 0.5);
  LONG h = (LONG)std::floor(factor * source->m_pDib->biHeight + 0.5);
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  DibCon tmp;
  if (!tmp.SetDib(reinterpret_cast<BITMAPINFO*>(source->m_pDib), source->m_pBits) || !tmp.Resize(w, h, nullptr)) return 0;
  return target->SetDib(reinterpret_cast<BITMAPINFO*>(tmp.m_pDib), tmp.m_pBits);
}

int RotateDibCon(DibCon* con, double degrees, BYTE fill) {
  if (!con || !con->m_pDib) return 0;
  CDibRotator rot;
  // degrees counts counterclockwise while the rotator counts clockwise in tenths: 90 becomes 2700.
  void* turned = rot.RotateDib24(con->m_pDib, con->m_pBits, (int)((360 - degrees) * 10), fill);
  if (!turned) return 0;
  int ok = con->SetDib(static_cast<BITMAPINFO*>(turned), nullptr);
  DibFree(turned);
  return ok;
}

// Bearing of a point seen from the centre, in radians growing counterclockwise on screen: down is
// π, right 3π/2, up 2π.
double ConnectBearing(LONG px, LONG py, LONG cx, LONG cy) {
  if (px == cx && py == cy) return 0;
  double b = 3 * M_PI / 2 - std::atan2((double)(py - cy), (double)(px - cx));
  if (b < 0) b += 2 * M_PI;
  return b;
}

// The pointers must be null before Reset, which deletes them.
CConnectPhoto::CConnectPhoto() : m_pSource(nullptr), m_pDisplay(nullptr), m_pMask(nullptr) { Reset(); }

CConnectPhoto::~CConnectPhoto() {
  delete m_pSource;
  delete m_pDisplay;
  delete m_pMask;
}

void CConnectPhoto::Reset() {
  m_path.Empty();
  m_scale = 1.0;
  m_angle = 0;
  delete m_pSource;
  delete m_pDisplay;
  delete m_pMask;
  m_pSource = m_pDisplay = m_pMask = nullptr;
  std::memset(&m_rect, 0, sizeof m_rect);
}

int CConnectPhoto::SetPicture(LPCTSTR path, const void* packed) {
  std::unique_ptr<DibCon> src(new DibCon);
  if (!packed || !src->SetDib(static_cast<const BITMAPINFO*>(packed), nullptr)) return 0;
  // The 16-pixel minimum keeps the quarter-size box at least 4 pixels wide, and Resize divides by
  // that width.
  if (src->m_pDib->biWidth < 16 || src->m_pDib->biHeight < 16) return 0;
  m_path = path;
  m_angle = 0;
  m_scale = 1.0;
  delete m_pSource;
  m_pSource = src.release();
  m_rect.left = 10;
  m_rect.top = 10;
  m_rect.right = 10 + m_pSource->m_pDib->biWidth / 4;
  m_rect.bottom = 10 + m_pSource->m_pDib->biHeight / 4;
  RECT r = m_rect;
  return Resize(r);
}

int CConnectPhoto::Render(DibCon* display, DibCon* mask, DibCon* source, RECT& rect, double factor, double angle) {
  if (!display || !mask || !source) return 0;
  // The mask is a scaled copy blanked to 0; turning it with fill 255 marks the corners outside the
  // photo.
  if (!ScaleDibCon(display, source, factor) || !ScaleDibCon(mask, source, factor) || !mask->FillColor(0)) return 0;
  double degrees = angle * 57.29577951308232;
  if (!RotateDibCon(display, degrees, 0) || !RotateDibCon(mask, degrees, 255)) return 0;
  LONG ow = rect.right - rect.left, oh = rect.bottom - rect.top;
  LONG nw = display->m_pDib->biWidth, nh = display->m_pDib->biHeight;
  // Keeps the centre in place: a box growing from 400 to 500 wide moves left by 50.
  rect.left += ow / 2 - nw / 2;
  rect.top += oh / 2 - nh / 2;
  rect.right = rect.left + nw;
  rect.bottom = rect.top + nh;
  return 1;
}

int CConnectPhoto::Resize(const RECT& rect) {
  LONG cw = m_rect.right - m_rect.left;
  if (cw <= 0 || !m_pSource) return 0;
  // Width alone sets the scale: 400 pixels at 1.0 dragged to 200 gives 0.5. Members change only
  // after Render succeeds, so a failure keeps the old picture.
  double scale = (double)(rect.right - rect.left) * m_scale / cw;
  std::unique_ptr<DibCon> display(new DibCon), mask(new DibCon);
  RECT r = rect;
  if (!Render(display.get(), mask.get(), m_pSource, r, scale * 0.25, m_angle)) return 0;
  delete m_pDisplay;
  delete m_pMask;
  m_pDisplay = display.release();
  m_pMask = mask.release();
  m_rect = r;
  m_scale = scale;
  return 1;
}

int CConnectPhoto::Rotate(const RECT& rect, POINT start, POINT end) {
  if (!m_pSource) return 0;
  LONG cx = rect.left + (rect.right - rect.left) / 2, cy = rect.top + (rect.bottom - rect.top) / 2;
  double drag = ConnectBearing(end.x, end.y, cx, cy) - ConnectBearing(start.x, start.y, cx, cy);
  if (drag < 0) drag += 2 * M_PI;
  double angle = m_angle + drag;
  while (angle >= 2 * M_PI) angle -= 2 * M_PI;
  std::unique_ptr<DibCon> display(new DibCon), mask(new DibCon);
  RECT r = m_rect;
  // Renders from the source with the total angle, so repeated turns do not pile up resampling
  // losses.
  if (!Render(display.get(), mask.get(), m_pSource, r, m_scale * 0.25, angle)) return 0;
  delete m_pDisplay;
  delete m_pMask;
  m_pDisplay = display.release();
  m_pMask = mask.release();
  m_rect = r;
  m_angle = angle;
  return 1;
}

// Tests the upright box, so the empty corners of a turned photo count as hits.
BOOL CConnectPhoto::HitTest(POINT p) const {
  return p.x >= m_rect.left && p.x < m_rect.right && p.y >= m_rect.top && p.y < m_rect.bottom;
}

int CConnectPhoto::Compose(DibCon* joined, LONG left, LONG top, LONG, LONG) {
  if (!joined || !joined->m_pDib || !m_pSource) return 0;
  DibCon image, mask;
  if (!ScaleDibCon(&image, m_pSource, m_scale) || !ScaleDibCon(&mask, &image, 1.0) || !mask.FillColor(0)) return 0;
  double degrees = m_angle * 57.29577951308232;
  if (!RotateDibCon(&image, degrees, 0) || !RotateDibCon(&mask, degrees, 255)) return 0;
  // Box offsets become output pixels: 100 pixels right of the range's left edge is 400 in the
  // joined picture.
  return joined->PasteMasked(&image, &mask, (int)((m_rect.left - left) * 4), (int)((m_rect.top - top) * 4));
}
