// Drawing of the card objects at a resolution: ruled lines and shapes,
// texts through the layout engine, photos through the photo loader.
#include <algorithm>
#include <cstring>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "DrawPrimitives.h"
#include "DrawTextLayout.h"
#include "PathFunc.h"
#include "PhotoLoader.h"
#include "imgcodec.h"

void CDrawObject::Draw(CDC* pDC, double dpi, const CPoint* pOffset) {
  const AlbumState& st = GetAlbumState();
  int pen = st.previewing ? (int)((m_lineWidth + 0.02) * dpi) : std::max(1, (int)(m_lineWidth * dpi));
  CRect rc = m_pos.ToPixels(dpi);
  if (pOffset) rc.OffsetRect(*pOffset);
  BOOL filled = (m_style & FILLED) != 0;
  // An outline is centred on the object's edge.
  if (!filled) rc.InflateRect(pen / 2, pen / 2, (pen + 1) / 2, (pen + 1) / 2);
  int shape = GetShape();
  CBrush brush(m_color);
  CRgn rgn;
  BOOL region = FALSE;
  switch (shape) {
    case 1: {
      // A band one pen wide through the middle of the longer side.
      CRect band = rc;
      if (rc.Width() > rc.Height()) {
        band.top = (rc.top + rc.bottom) / 2 - pen / 2;
        band.bottom = band.top + pen;
      } else {
        band.left = (rc.left + rc.right) / 2 - pen / 2;
        band.right = band.left + pen;
      }
      pDC->FillRect(band, &brush);
      return;
    }
    case 2: region = rgn.CreateEllipticRgnIndirect(rc); break;
    case 4: region = rgn.CreateRectRgnIndirect(rc); break;
    case 8: {
      int corner = std::max(1, (int)(st.paperWidthCm / 2.54 * dpi * 0.05));
      region = rgn.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, corner, corner);
      break;
    }
    case 16:
    case 32: {
      CPen p(PS_SOLID, pen, m_color);
      CPen* old = pDC->SelectObject(&p);
      CRect n = rc;
      n.NormalizeRect();
      if (shape == 16) {
        pDC->MoveTo(rc.left, rc.top);
        pDC->LineTo(rc.right, rc.bottom);
      } else {
        pDC->MoveTo(n.right, n.top);
        pDC->LineTo(n.left, n.bottom);
      }
      pDC->SelectObject(old);
      return;
    }
    default: return;
  }
  if (!region) return;
  if (filled)
    pDC->FillRgn(&rgn, &brush);
  else
    pDC->FrameRgn(&rgn, &brush, pen, pen);
  // Rectangles divided into equal parts by inner lines.
  if (!filled && (shape == 4 || shape == 8) && (m_columns > 1 || m_rows > 1)) {
    CPen p(PS_SOLID, pen, m_color);
    CPen* old = pDC->SelectObject(&p);
    for (int i = 1; i < m_columns; ++i) {
      int x = rc.left + (int)((double)rc.Width() / m_columns * i);
      pDC->MoveTo(x, rc.top + pen);
      pDC->LineTo(x, rc.bottom - pen);
    }
    for (int i = 1; i < m_rows; ++i) {
      int y = rc.top + (int)((double)rc.Height() / m_rows * i);
      pDC->MoveTo(rc.left + pen, y);
      pDC->LineTo(rc.right - pen, y);
    }
    pDC->SelectObject(old);
  }
}

void CComDataObject::DrawPlaceholder(CDC* pDC, const RECT& rc) {
  pDC->FillRect(&rc, CBrush::FromHandle((HBRUSH)GetStockObject(LTGRAY_BRUSH)));
  pDC->FrameRect(&rc, CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH)));
}

// ---------------------------------------------------------------------------
// Texts

void CCaptionObject::Draw(CDC* pDC, double dpi, const CPoint* pOffset) {
  const AlbumState& st = GetAlbumState();
  CRect frame = m_pos.ToPixels(dpi);
  double g = m_gap == 1 ? 0.05 : m_gap == 2 ? 0.1 : 0;
  CInchRect inner(m_pos.left + g, m_pos.top + g, m_pos.right - g, m_pos.bottom - g);
  CRect text = inner.ToPixels(dpi);
  if (pOffset) {
    frame.OffsetRect(*pOffset);
    text.OffsetRect(*pOffset);
  }
  CRect norm = frame;
  norm.NormalizeRect();
  CAPTIONFORMAT f = m_format;
  CString shown = m_text;
  if (IsBound() && !st.printing && !st.editLocked && !st.renderingImages && IsBlankString(m_text)) {
    // An empty bound text shows its item on a placeholder while editing.
    shown = m_itemName;
    DrawPlaceholder(pDC, frame);
    f.background = 0;
  }
  if (f.background) pDC->FillSolidRect(norm, f.backColor);
  CRgn clip;
  clip.CreateRectRgnIndirect(norm);
  pDC->SelectClipRgn(&clip);
  DrawCaptionText(pDC, shown, text, f, dpi);
  pDC->SelectClipRgn(nullptr);
  if (m_border == 1) {
    CBrush* black = CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH));
    CRect b(norm.left, norm.top, norm.right + 1, norm.bottom + 1);
    pDC->FrameRect(b, black);
    if (st.printing || st.previewing) {
      CRect outer = b, innerB = b;
      outer.InflateRect(1, 1);
      innerB.DeflateRect(1, 1);
      pDC->FrameRect(outer, black);
      pDC->FrameRect(innerB, black);
    }
  }
}

// ---------------------------------------------------------------------------
// Photos

CString CPictureObject::GetDrawPath() const {
  if (!(m_flags & PATTERN) || m_path.IsEmpty()) return m_path;
  const char* p = m_path;
  bool hasDrive = m_path.GetLength() >= 2 && p[1] == ':';
  bool rooted = p[0] == '\\' || p[0] == '/';
  if (hasDrive || rooted) return m_path;
  CString dir = GetHomeDir();
  if (!dir.IsEmpty() && dir[dir.GetLength() - 1] != '\\' && dir[dir.GetLength() - 1] != '/') dir += "\\";
  return dir + "PATTERN\\" + m_path;
}

BOOL CPictureObject::EnsureImage(double dpi) {
  if (m_image) return TRUE;
  CString path = GetDrawPath();
  if (path.IsEmpty() || !CheckPictureFile(path)) return FALSE;
  CPictureLoader loader;
  BITMAPINFO* dib = loader.LoadPicture(path, &m_pos, &m_trim, &dpi, m_rotation, FALSE);
  if (!dib) return FALSE;
  SetImage(GlobalHandle(dib));
  return TRUE;
}

BOOL CPictureObject::LoadPicture(double dpi) {
  CString path = GetDrawPath();
  if (path.IsEmpty()) return m_image != nullptr;
  int kind = ImgFormatOf(path);
  bool reload = kind == IMG_PCD || kind == IMG_FPX;
  if (kind == IMG_JPEG && m_image) {
    int fw = 0, fh = 0, bits = 0;
    if (GetJpegSize(path, &fw, &fh, &bits) == 1) {
      RECT px = m_pos.ToPixels(dpi);
      int need = std::min(fw, (int)std::abs(px.right - px.left));
      int needH = std::min(fh, (int)std::abs(px.bottom - px.top));
      const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)GlobalLock(m_image);
      // A quarter-turned image is held in its turned proportions.
      bool sideways = (m_rotation % 1800) != 0 && (m_rotation % 900) == 0;
      int hw = h ? (sideways ? std::abs(h->biHeight) : h->biWidth) : 0;
      int hh = h ? (sideways ? h->biWidth : std::abs(h->biHeight)) : 0;
      if (h) GlobalUnlock(m_image);
      reload = hw < need || hh < needH;
    }
  }
  if (!reload) return m_image != nullptr;
  CPictureLoader loader;
  BITMAPINFO* dib = loader.LoadPicture(path, &m_pos, &m_trim, &dpi, m_rotation, FALSE);
  if (dib) SetImage(GlobalHandle(dib));
  return m_image != nullptr;
}

namespace {
// "写真" or "写真エラー" fitted into half the frame and centred in it.
void DrawPhotoPlaceholderText(CDC* pDC, const CRect& rc, const char* text, double dpi) {
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, 18);
  f.wordWrap = 0;
  double w = rc.Width() / dpi * 0.5, h = rc.Height() / dpi * 0.5;
  if (w <= 0 || h <= 0) return;
  CDCTextMetrics m;
  CTextLayout layout;
  layout.FitFontSize(m, text, &w, &h, f);
  CRect box(0, 0, (int)(w * dpi), (int)(h * dpi));
  int x = std::max((int)rc.left, (int)(rc.left + (rc.Width() - box.Width()) / 2));
  int y = std::max((int)rc.top, (int)(rc.top + (rc.Height() - box.Height()) / 2));
  box.OffsetRect(x, y);
  CRgn clip;
  clip.CreateRectRgnIndirect(rc);
  pDC->SelectClipRgn(&clip);
  DrawCaptionText(pDC, text, box, f, dpi, &m);
  pDC->SelectClipRgn(nullptr);
}
}  // namespace

void CPictureObject::Draw(CDC* pDC, double dpi, const CPoint* pOffset) {
  const AlbumState& st = GetAlbumState();
  // The frame is the visible part; the position holds the whole picture.
  CRect outer = GetRect().ToPixels(dpi);
  if (pOffset) outer.OffsetRect(*pOffset);
  PICTUREDRAWINFO info;
  std::memset(&info, 0, sizeof info);
  info.rcOuter = outer;
  info.dwStyle = m_flags;
  info.crFrame = m_frameColor;
  info.nRefWidth = (int)(st.paperWidthCm / 2.54 * dpi);
  info.nRefHeight = (int)(st.paperHeightCm / 2.54 * dpi);
  EnsureImage(dpi);
  if (!m_image) {
    if (st.printing) return;
    if (m_flags & 0xFF) {
      CRgn rgn;
      if (CreateFrameRegion(pDC, rgn, &info.rcOuter, &info)) {
        pDC->FillRgn(&rgn, CBrush::FromHandle((HBRUSH)GetStockObject(LTGRAY_BRUSH)));
        pDC->FrameRgn(&rgn, CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH)), 1, 1);
      }
    } else {
      DrawPlaceholder(pDC, outer);
    }
    CRect n = outer;
    n.NormalizeRect();
    DrawPhotoPlaceholderText(pDC, n, m_path.IsEmpty() ? "写真" : "写真エラー", dpi);
    return;
  }
  BITMAPINFO* dib = (BITMAPINFO*)GlobalLock(m_image);
  if (!dib) return;
  HDC hdc = pDC->GetSafeHdc();
  if (st.halftone) {
    SetStretchBltMode(hdc, HALFTONE);
    SetBrushOrgEx(hdc, 0, 0, nullptr);
  } else {
    SetStretchBltMode(hdc, COLORONCOLOR);
  }
  int rotation = ((m_rotation % 3600) + 3600) % 3600;
  if (rotation % 900 != 0) {
    // The turned photo is centred on the whole picture and shown inside the
    // visible frame.
    info.rcSource = outer;
    info.rcOuter = m_pos.ToPixels(dpi);
    if (pOffset) ::OffsetRect(&info.rcOuter, pOffset->x, pOffset->y);
    info.pDib = dib;
    DrawRotatedPicture(pDC, &info, rotation, dib->bmiHeader.biWidth, std::abs(dib->bmiHeader.biHeight));
    GlobalUnlock(m_image);
    return;
  }
  BITMAPINFO* turned = nullptr;
  if (rotation / 900) {
    CPictureLoader loader;
    BITMAPINFO* copy = CreateDibCopy(&dib->bmiHeader, DibBitsOf(dib));
    if (copy) turned = loader.RotateDib(copy, rotation / 900);
  }
  BITMAPINFO* shown = turned ? turned : dib;
  int w = shown->bmiHeader.biWidth, h = std::abs(shown->bmiHeader.biHeight);
  int kind = ImgFormatOf(GetDrawPath());
  CRect src(0, 0, w, h);
  if (kind != IMG_PCD && kind != IMG_FPX) {
    CInchRect whole;
    whole.FromPixels(src, dpi);
    src = m_trim.GetTrimmedRect(whole).ToPixels(dpi);
  }
  info.rcSource = src;
  info.pDib = shown;
  DrawFramedPicture(pDC, &info);
  if (turned) FreeDib(turned);
  GlobalUnlock(m_image);
}
