#include "LayoutPreview.h"

BEGIN_MESSAGE_MAP(CLayoutPreview, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CRect CLayoutPreview::PageRect(const CRect& client, int direction) {
  CRect area = client;
  area.DeflateRect(1, 1);
  int pw = direction == 1 ? 210 : 297, ph = direction == 1 ? 297 : 210;
  int w = pw, h = ph;
  if (area.Width() < pw || area.Height() < ph) {
    // Scaled down to the side that limits, keeping the proportions.
    if ((double)area.Width() / pw <= (double)area.Height() / ph) {
      w = area.Width();
      h = MulDiv(ph, area.Width(), pw);
    } else {
      h = area.Height();
      w = MulDiv(pw, area.Height(), ph);
    }
  }
  CRect r(0, 0, w, h);
  r.OffsetRect(area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2);
  return r;
}

void CLayoutPreview::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  Draw(&mem, client);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  mem.SelectObject(old);
}

void CLayoutPreview::Draw(CDC* dc, const CRect& client) const {
  CDC& mem = *dc;
  mem.FillSolidRect(client, ::GetSysColor(COLOR_BTNFACE));
  if (m_sunken) {
    CRect edge = client;
    mem.DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
  }
  CRect page = PageRect(client, m_direction);
  mem.FillSolidRect(page, RGB(255, 255, 255));
  int columns = m_columns > 0 ? m_columns : 1, rows = m_rows > 0 ? m_rows : 1;
  for (int k = 1; k < columns; ++k) {
    int x = page.left + MulDiv(page.Width(), k, columns);
    mem.MoveTo(x, page.top);
    mem.LineTo(x, page.bottom);
  }
  for (int k = 1; k < rows; ++k) {
    int y = page.top + MulDiv(page.Height(), k, rows);
    mem.MoveTo(page.left, y);
    mem.LineTo(page.right, y);
  }
  mem.FrameRect(page, CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH)));
}
