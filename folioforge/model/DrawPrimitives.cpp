#include "DrawPrimitives.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "Dib.h"
#include "imgdib.h"

namespace {
// Destination AND NOT source: clears the section where the mark is light.
const DWORD ROP_DSNA = 0x00220326;

void ShowNoMemory() { AfxMessageBox(kMsgNoMemory, MB_ICONERROR); }

int RowBytes(int width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }
}  // namespace

DWORD GetPaletteSize(const BITMAPINFOHEADER* h) {
  if (!h || h->biBitCount > 15) return 0;
  DWORD n = h->biClrUsed ? h->biClrUsed : (1u << h->biBitCount);
  return n * 4;
}

BYTE* DibBitsOf(const BITMAPINFO* pDib) {
  if (!pDib) return nullptr;
  return (BYTE*)pDib + pDib->bmiHeader.biSize + GetPaletteSize(&pDib->bmiHeader);
}

BITMAPINFO* CreateDibCopy(const BITMAPINFOHEADER* h, const BYTE* bits) {
  if (!h) return nullptr;
  DWORD table = GetPaletteSize(h);
  DWORD image = (DWORD)RowBytes(h->biWidth, h->biBitCount) * (DWORD)std::abs(h->biHeight);
  void* p = DibAlloc(40 + table + image);
  if (!p) {
    ShowNoMemory();
    return nullptr;
  }
  std::memcpy(p, h, 40);
  BITMAPINFOHEADER* out = (BITMAPINFOHEADER*)p;
  out->biSize = 40;
  // Above 15 bits the copy carries no colour table, and its header says so.
  if (h->biBitCount > 15) out->biClrUsed = 0;
  std::memcpy((BYTE*)p + 40, (const BYTE*)h + h->biSize, table);
  const BYTE* src = bits ? bits : (const BYTE*)h + h->biSize + table;
  std::memcpy((BYTE*)p + 40 + table, src, image);
  return (BITMAPINFO*)p;
}

void FreeDib(BITMAPINFO* pDib) {
  if (pDib) DibFree(pDib);
}

// ---------------------------------------------------------------------------
// Memory DC and DIB section

CMemoryDC::~CMemoryDC() { Release(); }

void CMemoryDC::Release() {
  if (m_pOldBitmap) {
    SelectObject(m_pOldBitmap);
    m_pOldBitmap = nullptr;
    DeleteDC();
  }
  if (m_pBitmap) {
    m_pBitmap->DeleteObject();
    delete m_pBitmap;
    m_pBitmap = nullptr;
  }
}

CMemoryDC* CreateMemoryDC(CDC* pRef, int width, int height) {
  CMemoryDC* dc = new CMemoryDC;
  if (!dc->CreateCompatibleDC(pRef)) {
    delete dc;
    return nullptr;
  }
  dc->m_pBitmap = new CBitmap;
  if (!dc->m_pBitmap->CreateCompatibleBitmap(pRef ? pRef : dc, std::max(1, width), std::max(1, height))) {
    delete dc->m_pBitmap;
    dc->m_pBitmap = nullptr;
    dc->DeleteDC();
    delete dc;
    return nullptr;
  }
  dc->m_pOldBitmap = dc->SelectObject(dc->m_pBitmap);
  return dc;
}

CDibSection::CDibSection() { std::memset(&m_info, 0, sizeof m_info); }

int CDibSection::Create(HDC hRef, int width, int height, int bitCount) {
  Destroy();
  std::memset(&m_info, 0, sizeof m_info);
  BITMAPINFOHEADER& h = m_info.bmiHeader;
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = (WORD)bitCount;
  h.biCompression = BI_RGB;
  h.biSizeImage = (DWORD)RowBytes(width, bitCount) * (DWORD)std::abs(height);
  void* bits = nullptr;
  m_hBitmap = width > 0 && height > 0 ? CreateDIBSection(hRef, &m_info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  m_pBits = (BYTE*)bits;
  if (!m_hBitmap || !(m_hDC = CreateCompatibleDC(hRef))) {
    Destroy();
    return 0;
  }
  m_hOldBitmap = (HBITMAP)SelectObject(m_hDC, m_hBitmap);
  return 1;
}

void CDibSection::Destroy() {
  if (m_hDC) {
    if (m_hOldBitmap) SelectObject(m_hDC, m_hOldBitmap);
    DeleteDC(m_hDC);
  }
  if (m_hBitmap) DeleteObject(m_hBitmap);
  m_hDC = nullptr;
  m_hBitmap = m_hOldBitmap = nullptr;
  m_pBits = nullptr;
}

// ---------------------------------------------------------------------------
// Pixels and regions

DWORD GetDibPixel(const BITMAPINFOHEADER* h, const BYTE* bits, int x, int y) {
  if (!h || !bits) return 0;
  int w = h->biWidth, ht = std::abs(h->biHeight);
  if (x < 0 || y < 0 || x >= w || y >= ht) return 0;
  int row = h->biHeight > 0 ? ht - y - 1 : y;
  const BYTE* r = bits + (size_t)row * RowBytes(w, h->biBitCount);
  const RGBQUAD* table = (const RGBQUAD*)((const BYTE*)h + h->biSize);
  auto entry = [&](int i) -> DWORD {
    DWORD n = GetPaletteSize(h) / 4;
    if ((DWORD)i >= n) return 0;
    const BYTE* q = (const BYTE*)&table[i];
    return q[0] | (q[1] << 8) | (q[2] << 16) | ((DWORD)q[3] << 24);
  };
  switch (h->biBitCount) {
    case 1: return entry((r[x / 8] >> (7 - x % 8)) & 1);
    case 4: return entry(x % 2 ? r[x / 2] & 0x0F : r[x / 2] >> 4);
    case 8: return entry(r[x]);
    case 16: {
      WORD v = (WORD)(r[x * 2] | (r[x * 2 + 1] << 8));
      DWORD red = (v >> 10) & 0x1F, green = (v >> 5) & 0x1F, blue = v & 0x1F;
      return (red << 3) << 16 | (green << 3) << 8 | (blue << 3);
    }
    case 24: return r[x * 3] | (r[x * 3 + 1] << 8) | (r[x * 3 + 2] << 16);
    case 32: return r[x * 4] | (r[x * 4 + 1] << 8) | (r[x * 4 + 2] << 16) | ((DWORD)r[x * 4 + 3] << 24);
  }
  return 0;
}

HRGN CreateColorRegion(const BITMAPINFOHEADER* h, const BYTE* bits, DWORD key) {
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  if (!h || !bits) return rgn;
  int w = h->biWidth, ht = std::abs(h->biHeight);
  key &= 0xFFFFFF;
  for (int y = 0; y < ht; ++y) {
    int start = -1;
    for (int x = 0; x <= w; ++x) {
      bool differs = x < w && (GetDibPixel(h, bits, x, y) & 0xFFFFFF) != key;
      if (differs && start < 0) start = x;
      if (!differs && start >= 0) {
        HRGN run = CreateRectRgn(start, y, x, y + 1);
        CombineRgn(rgn, rgn, run, RGN_OR);
        DeleteObject(run);
        start = -1;
      }
    }
  }
  return rgn;
}

// ---------------------------------------------------------------------------
// Stretching

int MakeReducedDib(CDib& target, CDib& source, int cx, int cy) {
  int size = std::max(cx, cy);
  if (GraphUtil::ConvThumbnail(target, source, size, 24)) return 1;
  CDib temp;
  if (GraphUtil::ConvThumbnail(temp, source, size * 2, 24) && GraphUtil::ConvThumbnail(target, temp, size, 24))
    return 1;
  return 0;
}

namespace {

// A 24- or 32-bit DIB reduced by averaging the source pixels each target
// pixel covers, into a block of header and rows; the row order (the sign
// of the height) is kept. Empty for other formats.
std::vector<BYTE> AverageDib(const BITMAPINFOHEADER& h, const BYTE* bits, int rw, int rh) {
  std::vector<BYTE> out;
  int w = h.biWidth, ht = std::abs(h.biHeight);
  int bytes = h.biBitCount / 8;
  if ((h.biBitCount != 24 && h.biBitCount != 32) || h.biCompression != BI_RGB || rw <= 0 || rh <= 0 || rw > w ||
      rh > ht)
    return out;
  int inStride = RowBytes(w, h.biBitCount), outStride = RowBytes(rw, h.biBitCount);
  out.assign(sizeof(BITMAPINFOHEADER) + (size_t)outStride * rh, 0);
  BITMAPINFOHEADER* oh = (BITMAPINFOHEADER*)out.data();
  *oh = h;
  oh->biSize = sizeof(BITMAPINFOHEADER);
  oh->biWidth = rw;
  oh->biHeight = h.biHeight < 0 ? -rh : rh;
  oh->biSizeImage = (DWORD)outStride * rh;
  oh->biClrUsed = 0;
  BYTE* dst = out.data() + sizeof(BITMAPINFOHEADER);
  // The source columns each target column covers, at least one.
  std::vector<int> x0(rw + 1);
  for (int X = 0; X <= rw; ++X) x0[X] = (int)((long long)X * w / rw);
  std::vector<unsigned> sums((size_t)rw * bytes);
  for (int Y = 0; Y < rh; ++Y) {
    int y0 = (int)((long long)Y * ht / rh), y1 = std::max(y0 + 1, (int)((long long)(Y + 1) * ht / rh));
    std::fill(sums.begin(), sums.end(), 0u);
    for (int y = y0; y < y1; ++y) {
      const BYTE* row = bits + (size_t)y * inStride;
      for (int X = 0; X < rw; ++X) {
        int a = x0[X], b = std::max(a + 1, x0[X + 1]);
        unsigned* s = &sums[(size_t)X * bytes];
        for (const BYTE* p = row + (size_t)a * bytes; p < row + (size_t)b * bytes; p += bytes)
          for (int c = 0; c < bytes; ++c) s[c] += p[c];
      }
    }
    BYTE* orow = dst + (size_t)Y * outStride;
    for (int X = 0; X < rw; ++X) {
      unsigned n = (unsigned)((std::max(x0[X] + 1, x0[X + 1]) - x0[X]) * (y1 - y0));
      for (int c = 0; c < bytes; ++c) orow[X * bytes + c] = (BYTE)((sums[(size_t)X * bytes + c] + n / 2) / n);
    }
  }
  return out;
}

}  // namespace

int StretchDibRegion(HDC hdc, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy, const void* pBits,
                     const BITMAPINFO* pInfo, UINT usage, DWORD rop, BOOL bReduceFirst) {
  if (!pInfo || !pBits) return 0;
  const BITMAPINFOHEADER& h = pInfo->bmiHeader;
  int w = h.biWidth, ht = std::abs(h.biHeight);
  if (bReduceFirst && cx > 0 && cy > 0 && scx > cx && scy > cy && w > 0 && ht > 0) {
    // Reduced in memory so that the source part comes out at about the
    // target's size; the stretch that follows is then close to one to one.
    double fx = (double)cx / scx, fy = (double)cy / scy;
    int rw = std::max(1, (int)(w * fx + 0.5)), rh = std::max(1, (int)(ht * fy + 0.5));
    std::vector<BYTE> reduced = AverageDib(h, (const BYTE*)pBits, rw, rh);
    if (!reduced.empty()) {
      const BITMAPINFO* ri = (const BITMAPINFO*)reduced.data();
      return StretchDibRegion(hdc, x, y, cx, cy, (int)(sx * fx + 0.5), (int)(sy * fy + 0.5),
                              std::max(1, (int)(scx * fx + 0.5)), std::max(1, (int)(scy * fy + 0.5)),
                              reduced.data() + sizeof(BITMAPINFOHEADER), ri, usage, rop, FALSE);
    }
  }
  if (bReduceFirst && cx < w && cy < ht && w > 0 && ht > 0) {
    // The whole DIB in one block that a CDib owns.
    DWORD table = GetPaletteSize(&h);
    DWORD total = h.biSize + table + (DWORD)RowBytes(w, h.biBitCount) * ht;
    BYTE* block = new BYTE[total];
    std::memcpy(block, pInfo, h.biSize + table);
    std::memcpy(block + h.biSize + table, pBits, total - h.biSize - table);
    CDib source, reduced;
    source.AttachMemory(block, TRUE);
    BOOL ok = MakeReducedDib(reduced, source, cx, cy);
    if (!ok) {
      double side = 1948;
      ok = MakeReducedDib(reduced, source, (int)(std::sqrt((double)w / ht) * side),
                          (int)(std::sqrt((double)ht / w) * side));
    }
    if (ok && reduced.m_lpBMIH && reduced.m_lpImage) {
      double f = (double)reduced.m_lpBMIH->biWidth / w;
      return StretchDibRegion(hdc, x, y, cx, cy, (int)(sx * f), (int)(sy * f), (int)(scx * f), (int)(scy * f),
                              reduced.m_lpImage, (const BITMAPINFO*)reduced.m_lpBMIH, usage, rop, FALSE);
    }
    // Neither reduction worked: the unreduced picture is stretched.
  }
  if (StretchDIBits(hdc, x, y, cx, cy, sx, sy, scx, scy, pBits, pInfo, usage, rop) > 0) return 1;
  // Tiles of at most about 3000 source pixels a side, clipped to the
  // destination; one extra column and row take the remainders.
  HRGN clip = CreateRectRgn(x, y, x + cx, y + cy);
  SelectClipRgn(hdc, clip);
  DeleteObject(clip);
  int nx = (scx + 3000) / 3000, ny = (scy + 3000) / 3000;
  int tw = cx / nx, th = cy / ny, tsw = scx / nx, tsh = scy / ny;
  int result = 1;
  for (int i = 0; i <= nx && result; ++i)
    for (int j = 0; j <= ny; ++j) {
      if (StretchDIBits(hdc, x + i * tw, y + (ny - 1 - j) * th, tw, th, sx + i * tsw, sy + j * tsh, tsw, tsh, pBits,
                        pInfo, usage, rop) == (int)GDI_ERROR) {
        result = 0;
        break;
      }
    }
  SelectClipRgn(hdc, nullptr);
  return result;
}

void DrawPictureImage(CDC* pDC, int x, int y, int cx, int cy, int sx, int sy, int scx, int scy,
                      const BITMAPINFO* pDib, COLORREF crMark, BOOL bMask) {
  if (!pDC || !pDib || cx <= 0 || cy <= 0) return;
  const BITMAPINFOHEADER* h = &pDib->bmiHeader;
  const BYTE* bits = DibBitsOf(pDib);
  DWORD flags = GetAlbumState().printFlags;
  BOOL printing = pDC->IsPrinting();
  HDC hdc = pDC->GetSafeHdc();
  int height = std::abs(h->biHeight);
  if (!bMask) {
    if (flags & PRINT_SMOOTHING) {
      DibCon con;
      if (!con.Create(cx, cy, h->biBitCount, (int)h->biClrUsed)) {
        ShowNoMemory();
        return;
      }
      RECT src = {sx, sy, sx + scx - 1, sy + scy - 1};
      if (DibResizeSmooth(h, bits, con.m_pDib, con.m_pBits, &src, nullptr)) {
        StretchDIBits(hdc, x, y, cx, cy, 0, 0, cx, cy, con.m_pBits, (const BITMAPINFO*)con.m_pDib, DIB_RGB_COLORS,
                      SRCCOPY);
        return;
      }
    }
    StretchDibRegion(hdc, x, y, cx, cy, sx, height - sy - scy, scx, scy, bits, pDib, DIB_RGB_COLORS, SRCCOPY,
                     printing);
    return;
  }
  if (!(flags & PRINT_MARK_REGION)) {
    // The mark colour where the mark is dark, black elsewhere; the target
    // keeps its pixels where the mark is light, then the colour is added.
    CDibSection section;
    if (!section.Create(hdc, cx, cy, 24)) return;
    HBRUSH brush = CreateSolidBrush(crMark);
    RECT all = {0, 0, cx, cy};
    FillRect(section.GetSafeHdc(), &all, brush);
    DeleteObject(brush);
    StretchDibRegion(section.GetSafeHdc(), 0, 0, cx, cy, 0, 0, scx, scy, bits, pDib, DIB_RGB_COLORS, ROP_DSNA, FALSE);
    StretchDibRegion(hdc, x, y, cx, cy, 0, 0, scx, scy, bits, pDib, DIB_RGB_COLORS, SRCAND, printing);
    BitBlt(hdc, x, y, cx, cy, section.GetSafeHdc(), 0, 0, SRCPAINT);
    section.Destroy();
    return;
  }
  DibCon con;
  if (!con.Create(cx, cy, h->biBitCount, (int)h->biClrUsed) || !con.ConvertTo24()) {
    ShowNoMemory();
    return;
  }
  RECT src = {sx, sy, sx + scx - 1, sy + scy - 1};
  if (!DibResizeNearest(h, bits, con.m_pDib, con.m_pBits, &src, nullptr)) {
    // Marks of fewer bits are widened first.
    DibCon wide;
    if (!wide.SetDib(pDib, bits) || !wide.ConvertTo24() ||
        !DibResizeNearest(wide.m_pDib, wide.m_pBits, con.m_pDib, con.m_pBits, &src, nullptr))
      return;
  }
  DWORD key = GetDibPixel(h, bits, 0, 0);
  HRGN rgn = CreateColorRegion(con.m_pDib, con.m_pBits, key);
  OffsetRgn(rgn, x, y);
  HBRUSH brush = CreateSolidBrush(crMark);
  FillRgn(hdc, rgn, brush);
  DeleteObject(brush);
  DeleteObject(rgn);
}

// ---------------------------------------------------------------------------
// Frames

int FrameCornerSize(const PICTUREDRAWINFO* info) { return std::max(1, (int)(info->nRefWidth * 0.05)); }

int FrameLineWidth(const PICTUREDRAWINFO* info) {
  double f;
  switch (info->dwStyle & 0xF0) {
    case 0x10: f = 0.2; break;
    case 0x20: f = 0.7; break;
    case 0x30: f = 1.2; break;
    default: return 0;
  }
  return (int)std::max(1.0, info->nRefWidth * 0.01 * f);
}

BOOL CreateFrameRegion(CDC*, CRgn& rgn, const RECT* r, const PICTUREDRAWINFO* info) {
  switch (info->dwStyle & 0x0F) {
    case 1: {
      int c = FrameCornerSize(info);
      return rgn.CreateRoundRectRgn(r->left, r->top, r->right, r->bottom, c, c);
    }
    case 2:
    case 3: return rgn.CreateEllipticRgnIndirect(r);
    default: return rgn.CreateRectRgnIndirect(r);
  }
}

int DrawPictureFrame(CDC* pDC, const PICTUREDRAWINFO* info, CRgn& rgn, int mode) {
  int t = FrameLineWidth(info);
  if (!CreateFrameRegion(pDC, rgn, &info->rcOuter, info)) return 0;
  if (t == 0) return 1;
  CBrush brush(info->crFrame);
  CRect inner = info->rcOuter;
  inner.DeflateRect(t, t);
  if (mode == 1) {
    pDC->FillRgn(&rgn, &brush);
    rgn.DeleteObject();
    CreateFrameRegion(pDC, rgn, &inner, info);
  } else {
    pDC->SelectClipRgn(&rgn);
    rgn.DeleteObject();
    CreateFrameRegion(pDC, rgn, &inner, info);
    pDC->SelectClipRgn(&rgn, RGN_DIFF);
    pDC->FillRect(&info->rcOuter, &brush);
    pDC->SelectClipRgn(nullptr);
  }
  return 1;
}

void DrawFramedPicture(CDC* pDC, const PICTUREDRAWINFO* info) {
  const RECT& o = info->rcOuter;
  const RECT& s = info->rcSource;
  BOOL mark = (info->dwStyle & 0x100) != 0;
  auto draw = [&] {
    DrawPictureImage(pDC, o.left, o.top, o.right - o.left, o.bottom - o.top, s.left, s.top, s.right - s.left,
                     s.bottom - s.top, info->pDib, info->crFrame, mark);
  };
  if ((info->dwStyle & 0xFF) == 0) {
    draw();
    return;
  }
  CRgn inside;
  if (!DrawPictureFrame(pDC, info, inside, 1)) return;
  pDC->SelectClipRgn(&inside);
  draw();
  pDC->SelectClipRgn(nullptr);
}

RotationServices& GetRotationServices() {
  static RotationServices services;
  return services;
}

void DrawRotatedPicture(CDC* pDC, const PICTUREDRAWINFO* info, int angle, int imageWidth, int imageHeight) {
  RotationServices& rs = GetRotationServices();
  if (!rs.fitSize || !rs.draw || !info->pDib) return;
  const RECT& o = info->rcOuter;
  CSize fit = rs.fitSize(o.right - o.left, o.bottom - o.top, angle, imageWidth, imageHeight);
  if (fit.cx <= 0 || fit.cy <= 0) return;
  CDibSection section;
  if (!section.Create(pDC->GetSafeHdc(), fit.cx, fit.cy, 24)) return;
  HDC sdc = section.GetSafeHdc();
  if (GetAlbumState().halftone) {
    SetStretchBltMode(sdc, HALFTONE);
    SetBrushOrgEx(sdc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(sdc, COLORONCOLOR);
  }
  const BITMAPINFOHEADER& h = info->pDib->bmiHeader;
  StretchDibRegion(sdc, 0, 0, fit.cx, fit.cy, 0, 0, h.biWidth, std::abs(h.biHeight), DibBitsOf(info->pDib), info->pDib,
                   DIB_RGB_COLORS, SRCCOPY, FALSE);
  PICTUREDRAWINFO frame = *info;
  frame.rcOuter = info->rcSource;
  CRgn inside;
  DrawPictureFrame(pDC, &frame, inside, 0);
  pDC->SelectClipRgn(&inside);
  int x = o.left + (int)((o.right - o.left) * 0.5 - fit.cx * 0.5);
  int y = o.top + (int)((o.bottom - o.top) * 0.5 - fit.cy * 0.5);
  rs.draw(pDC, x, y, &section.GetBitmapInfo()->bmiHeader, section.GetBits(), angle);
  pDC->SelectClipRgn(nullptr);
  section.Destroy();
}

// ---------------------------------------------------------------------------
// Selection

void DrawHandle(CDC* pDC, int x, int y) {
  CRect r(x - 4, y - 4, x + 4, y + 4);
  pDC->FillRect(r, CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH)));
  pDC->FrameRect(r, CBrush::FromHandle((HBRUSH)GetStockObject(WHITE_BRUSH)));
}

void DrawTrackerFrame(CDC* pDC, const RECT* r, int flags) {
  if (flags & 1) pDC->DrawFocusRect(r);
  if (flags & 2) {
    DrawHandle(pDC, r->left, r->top);
    DrawHandle(pDC, r->left, r->bottom);
    DrawHandle(pDC, r->right, r->top);
    DrawHandle(pDC, r->right, r->bottom);
  }
  if (flags & 4) {
    int mx = r->left + (r->right - r->left) / 2, my = r->top + (r->bottom - r->top) / 2;
    DrawHandle(pDC, mx, r->top);
    DrawHandle(pDC, mx, r->bottom);
    DrawHandle(pDC, r->left, my);
    DrawHandle(pDC, r->right, my);
  }
}
