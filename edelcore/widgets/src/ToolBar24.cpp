// Full-colour tool bars and the pixel processors behind their disabled and
// normal images.
#include "widgets/ToolBar24.h"

#include <algorithm>
#include <cstdint>
#include <memory>

// ---- Pixel processors -------------------------------------------------------------------

BOOL C32BitImageProcessor::Transform(RGBX* pSrc, CSize, RGBX* pDest, CSize sizeDest) {
  // Copies as many pixels as the destination size holds and ignores the source size, so this
  // default only suits processors whose output is no larger than their input.
  std::copy(pSrc, pSrc + (size_t)sizeDest.cx * sizeDest.cy, pDest);
  return TRUE;
}

void C32BitImageProcessor::SetMaskColor(int red, int green, int blue) {
  m_nMaskRed = red;
  m_nMaskGreen = green;
  m_nMaskBlue = blue;
  m_bMask = TRUE;
}

// Compares the three colour bytes exactly and leaves the fourth out, so a pixel one step away from
// the mask colour is processed like the rest.
BOOL C32BitImageProcessor::IsMaskPixel(const RGBX& px) const {
  return m_bMask && px.btRed == m_nMaskRed && px.btGreen == m_nMaskGreen && px.btBlue == m_nMaskBlue;
}

BOOL C32BitGrayProcessor::Transform(RGBX* pSrc, CSize, RGBX* pDest, CSize sizeDest) {
  size_t n = (size_t)sizeDest.cx * sizeDest.cy;
  for (size_t i = 0; i < n; ++i) {
    if (IsMaskPixel(pSrc[i])) {
      pDest[i] = pSrc[i];
      continue;
    }
    // The weights 6, 3 and 1 add up to 10, so the result stays within 0 to 255: white gives 2550 /
    // 10 = 255, and pure red gives 765 / 10 = 76.
    BYTE g = (BYTE)((6 * pSrc[i].btGreen + 3 * pSrc[i].btRed + pSrc[i].btBlue) / 10);
    pDest[i] = RGBX{g, g, g, 0};
  }
  return TRUE;
}

RGBX C32BitLightnessProcessor::Lighten(const RGBX& px) const {
  CHlsColor hls;
  hls.SetRgb(px.btRed, px.btGreen, px.btBlue);
  double l = hls.Lightness();
  // The sum is clamped at either end: an amount of 0.08 on a lightness of 0.95 gives 1.0. A colour
  // already at the limit goes to the last branch and avoids the trip through doubles and back.
  if (m_fAmount > 0 && l < 1.0)
    l = std::min(l + m_fAmount, 1.0);
  else if (m_fAmount < 0 && l > 0.0)
    l = std::max(l + m_fAmount, 0.0);
  else
    return px;  // unchanged: the exact colour stays
  hls.SetHls(hls.Hue(), l, hls.Saturation());
  return RGBX{hls.Blue(), hls.Green(), hls.Red(), px.btUnused};
}

BOOL C32BitLightnessProcessor::Transform(RGBX* pSrc, CSize, RGBX* pDest, CSize sizeDest) {
  // The colours met so far and what they became, in places by a hash of the
  // colour; a colour meeting another in its place is worked out again.
  struct Slot {
    // Bit 24 keeps black apart from an empty place, since black alone would give the key 0.
    uint32_t key = 0;  // the colour with bit 24 set, 0 for an empty place
    RGBX out{};
  };
  // Tied to the shift by 22 below: 32 - 22 leaves ten bits, an index from 0 to 1023. Change both
  // together.
  constexpr uint32_t kSlots = 1024;
  std::unique_ptr<Slot[]> memo(new Slot[kSlots]);
  size_t n = (size_t)sizeDest.cx * sizeDest.cy;
  for (size_t i = 0; i < n; ++i) {
    const RGBX& in = pSrc[i];
    pDest[i] = in;
    if (IsMaskPixel(in)) continue;
    const uint32_t key = (1u << 24) | ((uint32_t)in.btRed << 16) | ((uint32_t)in.btGreen << 8) | in.btBlue;
    Slot& slot = memo[(key * 2654435761u) >> 22];
    // The full colour is compared, so two colours sharing a place never get each other's result;
    // the later one takes the place over.
    if (slot.key != key) {
      slot.key = key;
      slot.out = Lighten(in);
    }
    // Only the three colour bytes come from the memo. The fourth was copied from this pixel above,
    // because the memo holds that of the first pixel met with this colour.
    pDest[i].btRed = slot.out.btRed;
    pDest[i].btGreen = slot.out.btGreen;
    pDest[i].btBlue = slot.out.btBlue;
  }
  return TRUE;
}

// ---- HLS colours ------------------------------------------------------------------------------

void CHlsColor::SetRgb(BYTE r, BYTE g, BYTE b) {
  // Either setter stores one form of the colour and marks the other stale; ToHls and ToRgb work
  // out the stale form when it is wanted.
  m_r = r;
  m_g = g;
  m_b = b;
  m_rgbValid = true;
  m_hlsValid = false;
}

void CHlsColor::SetHls(double h, double l, double s) {
  m_h = h;
  m_l = l;
  m_s = s;
  m_hlsValid = true;
  m_rgbValid = false;
}

void CHlsColor::ToHls() {
  if (m_hlsValid) return;
  int mx = std::max({m_r, m_g, m_b}), mn = std::min({m_r, m_g, m_b});
  m_l = (mx + mn) / 510.0;
  // Greys have no hue, and the spread used as divisor below would be zero, so both values are set
  // to 0.
  if (mx == mn) {
    m_s = 0;
    m_h = 0;
  } else {
    double d = mx - mn;
    m_s = m_l <= 0.5 ? d / (mx + mn) : d / (510.0 - mx - mn);
    double r = (mx - m_r) / d, g = (mx - m_g) / d, b = (mx - m_b) / d;
    // With two channels tied for the maximum the later assignment wins, but both agree: for yellow
    // the red formula gives 420, which wraps to 60, and the green one gives 60 directly.
    if (m_r == mx) m_h = 60 * (6 + b - g);
    if (m_g == mx) m_h = 60 * (2 + r - b);
    if (m_b == mx) m_h = 60 * (4 + g - r);
    if (m_h > 360) m_h -= 360;
  }
  m_hlsValid = true;
}

namespace {
// One channel's level for a hue angle: it climbs from lo to hi over the first 60 degrees, holds
// until 180, falls back by 240 and stays at lo. The angle is wrapped first because the caller
// shifts it by 120 either way, and ToHls can leave pure red at 360.
double Hue2Value(double lo, double hi, double h) {
  while (h < 0) h += 360;
  while (h >= 360) h -= 360;
  if (h < 60) return lo + (hi - lo) * h / 60;
  if (h < 180) return hi;
  if (h < 240) return lo + (hi - lo) * (240 - h) / 60;
  return lo;
}
}  // namespace

void CHlsColor::ToRgb() {
  if (m_rgbValid) return;
  if (m_s == 0) {
    m_r = m_g = m_b = (BYTE)(m_l * 255);
  } else {
    // hi and lo lie evenly around the lightness. A lightness of 0.5 with saturation 1 gives 1 and
    // 0, the full range. The casts below cut fractions off and do not round.
    double hi = m_l <= 0.5 ? m_l * (1 + m_s) : m_l + m_s - m_l * m_s;
    double lo = 2 * m_l - hi;
    m_r = (BYTE)(Hue2Value(lo, hi, m_h + 120) * 255);
    m_g = (BYTE)(Hue2Value(lo, hi, m_h) * 255);
    m_b = (BYTE)(Hue2Value(lo, hi, m_h - 120) * 255);
  }
  m_rgbValid = true;
}

// ---- CEnBitmap -----------------------------------------------------------------------------------

CEnBitmap::CEnBitmap(COLORREF crBkgnd) : m_crBkgnd(crBkgnd) {}
CEnBitmap::~CEnBitmap() {}

BOOL CEnBitmap::GrayImage() {
  C32BitGrayProcessor gray;
  return ProcessImage(&gray);
}

// Grey first, then three lightening steps of 0.08 each, so a grey of 100 goes to 120, 140 and 160.
// The array holds pointers to these locals, which is enough because the chain has run before the
// return.
BOOL CEnBitmap::MakeDisabled(COLORREF crMask, HBITMAP hFrom) {
  C32BitGrayProcessor gray;
  C32BitLightnessProcessor l1(0.08f), l2(0.08f), l3(0.08f);
  C32BitImageProcessor* chain[] = {&gray, &l1, &l2, &l3};
  C32BIPArray a;
  for (C32BitImageProcessor* p : chain) {
    // Each step needs the mask, otherwise a later one would shift the pixels that the earlier ones
    // had kept.
    p->SetMaskColor(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    a.Add(p);
  }
  return ProcessImage(a, hFrom);
}

BOOL CEnBitmap::MakeNotActive(COLORREF crMask, HBITMAP hFrom) {
  C32BitLightnessProcessor l1(0.04f), l2(0.04f);
  C32BIPArray a;
  for (C32BitImageProcessor* p : {static_cast<C32BitImageProcessor*>(&l1), static_cast<C32BitImageProcessor*>(&l2)}) {
    p->SetMaskColor(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    a.Add(p);
  }
  return ProcessImage(a, hFrom);
}

BOOL CEnBitmap::ProcessImage(C32BitImageProcessor* pProcessor) {
  C32BIPArray a;
  a.Add(pProcessor);
  return ProcessImage(a);
}

int CEnBitmap::PrepareBitmapInfo32(BITMAPINFO& bi, HBITMAP hBitmap) {
  BITMAP bm = {};
  if (!::GetObject(hBitmap ? hBitmap : (HBITMAP)GetSafeHandle(), sizeof bm, &bm)) return 0;
  memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // A negative height asks for rows from the top down, so index 0 is the top left pixel.
  // ProcessImage describes its result the same way when writing it back.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  bi.bmiHeader.biSizeImage = (DWORD)bm.bmWidth * bm.bmHeight * 4;
  return bm.bmHeight;
}

// The caller owns the returned array and must free it with delete[]; null means that the bitmap
// could not be read.
RGBX* CEnBitmap::GetDIBits32(HBITMAP hBitmap) {
  if (!hBitmap) hBitmap = (HBITMAP)GetSafeHandle();
  BITMAPINFO bi;
  int height = PrepareBitmapInfo32(bi, hBitmap);
  if (!height) return nullptr;
  size_t n = (size_t)bi.bmiHeader.biWidth * height;
  RGBX* pixels = new RGBX[n];
  HDC dc = ::GetDC(nullptr);
  int got = ::GetDIBits(dc, hBitmap, 0, (UINT)height, pixels, &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  if (!got) {
    delete[] pixels;
    return nullptr;
  }
  return pixels;
}

void CEnBitmap::Fill(RGBX* pPixels, CSize size, COLORREF color) {
  if (!pPixels) return;
  size_t n = (size_t)size.cx * size.cy;
  // The value -1 counts as white too. The two memset branches also set the fourth byte, to 255 or
  // 0, while the general one leaves it at 0.
  if (color == RGB(255, 255, 255) || color == (COLORREF)-1) {
    memset(pPixels, 255, n * sizeof(RGBX));
  } else if (color == 0) {
    memset(pPixels, 0, n * sizeof(RGBX));
  } else {
    RGBX px{GetBValue(color), GetGValue(color), GetRValue(color), 0};
    std::fill(pPixels, pPixels + n, px);
  }
}

BOOL CEnBitmap::ProcessImage(C32BIPArray& aProcessors, HBITMAP hFrom) {
  HBITMAP from = hFrom ? hFrom : (HBITMAP)GetSafeHandle();
  if (!from) return FALSE;
  // An empty chain leaves the bitmap held here as it is. With another source the work goes on,
  // because its pixels still have to be copied into this object.
  if (aProcessors.GetSize() == 0 && !hFrom) return TRUE;
  BITMAP bm = {};
  if (!::GetObject(from, sizeof bm, &bm)) return FALSE;
  CSize sizeSrc(bm.bmWidth, bm.bmHeight), largest = sizeSrc, size = sizeSrc;
  for (int i = 0; i < aProcessors.GetSize(); ++i) {
    size = aProcessors[i]->GetOutputSize(size);
    // The two buffers are swapped after each step, so both must hold the largest image that occurs
    // anywhere in the chain.
    if ((size_t)size.cx * size.cy > (size_t)largest.cx * largest.cy) largest = size;
  }
  std::unique_ptr<RGBX[]> src(GetDIBits32(from));
  if (!src) return FALSE;
  size_t capacity = (size_t)std::max(largest.cx, 1) * std::max(largest.cy, 1);
  std::unique_ptr<RGBX[]> in(new RGBX[capacity]), out(new RGBX[capacity]);
  std::copy(src.get(), src.get() + (size_t)sizeSrc.cx * sizeSrc.cy, in.get());
  CSize sizeIn = sizeSrc;
  for (int i = 0; i < aProcessors.GetSize(); ++i) {
    CSize sizeOut = aProcessors[i]->GetOutputSize(sizeIn);
    // Pixels that a processor does not write show the background colour and not the remains of an
    // earlier step.
    Fill(out.get(), sizeOut, m_crBkgnd);
    if (!aProcessors[i]->Transform(in.get(), sizeIn, out.get(), sizeOut)) return FALSE;
    // The newest result is always in the first buffer after the swap, which is why SetDIBits reads
    // from there, even when no processor ran.
    std::swap(in, out);
    sizeIn = sizeOut;
  }
  HDC dc = ::GetDC(nullptr);
  HBITMAP made = ::CreateCompatibleBitmap(dc, sizeIn.cx, sizeIn.cy);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = sizeIn.cx;
  bi.bmiHeader.biHeight = -sizeIn.cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  bool ok = made && ::SetDIBits(dc, made, 0, (UINT)sizeIn.cy, in.get(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, dc);
  if (!ok) {
    if (made) ::DeleteObject(made);
    return FALSE;
  }
  // The old bitmap goes only once the new one is complete, so every failure above leaves this
  // object as it was. Attach then takes over the new handle.
  DeleteObject();
  Attach(made);
  return TRUE;
}

// ---- Tool bars ---------------------------------------------------------------------------------------

BOOL CToolBar24::SetFullColorImage(UINT nIDBitmap, COLORREF crMask, int cx, int cy) {
  m_sizeImage = CSize(cx, cy);
  // The old images go before loading, as these objects must be empty to take a new handle. If the
  // load fails, the bar's previous lists are gone already.
  m_bmpNormal.DeleteObject();
  m_bmpDisabled.DeleteObject();
  m_bmpInactive.DeleteObject();
  m_ilHot.DeleteImageList();
  m_ilDisabled.DeleteImageList();
  m_ilNormal.DeleteImageList();
  if (!m_bmpNormal.LoadBitmap(nIDBitmap)) return FALSE;
  m_ilHot.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 1);
  m_ilHot.Add(&m_bmpNormal, crMask);
  // The effects keep magenta pixels as they are, so magenta stays the
  // transparent colour of all three lists; both start from the bitmap
  // loaded above.
  const HBITMAP loaded = (HBITMAP)m_bmpNormal.GetSafeHandle();
  m_bmpDisabled.MakeDisabled(RGB(255, 0, 255), loaded);
  m_ilDisabled.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 1);
  m_ilDisabled.Add(&m_bmpDisabled, crMask);
  m_bmpInactive.MakeNotActive(RGB(255, 0, 255), loaded);
  m_ilNormal.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 1, 1);
  m_ilNormal.Add(&m_bmpInactive, crMask);
  if (m_hWnd) {
    // Buttons have to be larger than their image: 16 by 16 images get buttons of 23 by 23. Without
    // a window only the lists are built.
    SetSizes(CSize(cx + 7, cy + 7), m_sizeImage);
    CToolBarCtrl& ctrl = GetToolBarCtrl();
    ctrl.SetHotImageList(&m_ilHot);
    ctrl.SetDisabledImageList(&m_ilDisabled);
    ctrl.SetImageList(&m_ilNormal);
  }
  return TRUE;
}

void CToolBarWT::InitToolBarText(const TOOLBAR_TEXT_INFO* pInfo, int nCount, CSize sizeImage) {
  CRect rc;
  // Measured only while no plain size is known, before the first labels widen the buttons; a later
  // call would measure buttons that already carry text.
  if (m_sizePlain == CSize(0, 0) && GetCount() > 0) {
    GetItemRect(0, &rc);
    m_sizePlain = rc.Size();
  }
  m_labels.clear();
  for (int i = 0; pInfo && i < nCount; ++i) {
    m_labels.push_back({pInfo[i].nIndex, pInfo[i].lpszText});
    SetButtonText(pInfo[i].nIndex, pInfo[i].lpszText);
  }
  if (GetCount() > 0) {
    GetItemRect(0, &rc);
    m_sizeText = rc.Size();
  }
  m_bText = TRUE;
  SetSizes(m_sizeText, sizeImage);
}

void CToolBarWT::ChangeBarSize(BOOL bText, CSize sizeImage) {
  if (!m_hWnd) return;
  m_bText = bText;
  // The labels grow the buttons: without them they are taken off.
  for (const Label& l : m_labels) SetButtonText(l.index, bText ? (LPCTSTR)l.text : "");
  SetSizes(bText ? m_sizeText : m_sizePlain, sizeImage);
}

void CToolBarWT::RefreshFloatingBar(BOOL bText) {
  if (!m_hWnd || !IsFloating() || !IsWindowVisible()) return;
  CSize size = bText ? m_sizeText : m_sizePlain;
  CalcFixedLayout(FALSE, TRUE);
  SetWindowPos(nullptr, 0, 0, 0, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (CFrameWnd* f = GetParentFrame()) f->ShowControlBar(this, TRUE, FALSE);
}

void CToolBarWT::ChangeDropDownState(UINT nID, BOOL bDropDown) {
  int index = CommandToIndex(nID);
  if (index < 0) return;
  UINT style = GetButtonStyle(index);
  // Only the drop-down bit changes; the button's other style bits are kept.
  SetButtonStyle(index, bDropDown ? (style | TBSTYLE_DROPDOWN) : (style & ~TBSTYLE_DROPDOWN));
}
