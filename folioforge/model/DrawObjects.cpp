// Drawing of ruled lines and shapes at a resolution.
#include <algorithm>

#include "AlbumObjects.h"
#include "AlbumState.h"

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
