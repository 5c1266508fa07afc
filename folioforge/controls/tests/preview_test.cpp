// The layout preview's page and card lines, read back from its pixels, and
// the splitter's report of how far it was dragged.
#include <gtest/gtest.h>

#include "LayoutPreview.h"
#include "Splitter.h"

namespace {

// Draws the layout preview into a bitmap and counts black pixels along two scan lines, then drives
// a splitter with mouse messages and checks what it reports. Host is the splitter's parent and
// keeps the delta of the latest SPN_MOVED notification, which the splitter test reads after each
// button release it checks. Both tests run AfxWinInit before they create a window.
struct Host : CWnd {
  // No drag here gives 999, so a notification that never arrives cannot pass for the expected 0.
  int delta = 999;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    auto* n = (SPLITTERNOTIFY*)lParam;
    if (n->hdr.code == SPN_MOVED) delta = n->delta;
    return TRUE;
  }
};

TEST(LayoutPreview, PageAndGridLines) {
  EXPECT_EQ(CLayoutPreview::PageRect(CRect(0, 0, 300, 400), 1), CRect(45, 51, 255, 348));  // 210 x 297 centred
  EXPECT_EQ(CLayoutPreview::PageRect(CRect(0, 0, 62, 62), 1).Height(), 60);
  EXPECT_EQ(CLayoutPreview::PageRect(CRect(0, 0, 62, 62), 0).Width(), 60);

  AfxWinInit();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, 0, 0, 400, 500, nullptr, nullptr));
  struct Case {
    int columns, rows, verticals, horizontals;
  } cases[] = {{1, 1, 0, 0}, {3, 4, 2, 3}};
  for (const Case& c : cases) {
    CLayoutPreview preview;
    preview.m_columns = c.columns;
    preview.m_rows = c.rows;
    CClientDC screen(&parent);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    CBitmap bmp;
    // Made to match the screen, not dc: a new memory DC holds a monochrome bitmap, and a match for
    // that would have no colours.
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 300, 400));
    CBitmap* old = dc.SelectObject(&bmp);
    preview.Draw(&dc, CRect(0, 0, 300, 400));
    CRect page = CLayoutPreview::PageRect(CRect(0, 0, 300, 400), 1);
    int verticals = 0, horizontals = 0;
    // Five pixels in from the corner lies inside the first card: with 3 x 4 even cards on 210 x
    // 297 the nearest inner lines are about 70 and 74 pixels in, so neither scan runs along a
    // line.
    int midY = page.top + 5, midX = page.left + 5;
    for (int x = page.left + 1; x < page.right - 1; ++x)
      if (dc.GetPixel(x, midY) == RGB(0, 0, 0)) ++verticals;
    for (int y = page.top + 1; y < page.bottom - 1; ++y)
      if (dc.GetPixel(midX, y) == RGB(0, 0, 0)) ++horizontals;
    EXPECT_EQ(verticals, c.verticals) << c.columns << "x" << c.rows;
    EXPECT_EQ(horizontals, c.horizontals) << c.columns << "x" << c.rows;
    EXPECT_EQ(dc.GetPixel(page.left, midY), RGB(0, 0, 0));      // the frame
    EXPECT_EQ(dc.GetPixel(page.left + 2, page.top + 2), RGB(255, 255, 255));
    // bmp is destroyed before dc, and GDI does not delete a bitmap that is still selected.
    dc.SelectObject(old);
  }
  parent.DestroyWindow();
}

TEST(Splitter, ReportsTheDistanceDragged) {
  AfxWinInit();
  Host host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "h", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr));
  CSplitterControl split;
  ASSERT_TRUE(split.Create(WS_CHILD | WS_VISIBLE, CRect(200, 10, 210, 300), &host, 77));
  CRect r;
  split.GetWindowRect(&r);
  EXPECT_EQ(r.Width(), 5);  // cut to five pixels across
  split.SetRange(100, 400);
  // Dropped where it was: 0.
  split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
  split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 50));
  EXPECT_EQ(host.delta, 0);
  // Dragged 300 pixels right: held at the range's end (400).
  split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
  split.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(302, 50));
  split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(302, 50));
  // The centre starts at 200 + 5 / 2 = 202, and the drag would take it to 502.
  EXPECT_EQ(host.delta, 400 - 202);

  // While dragged, an inverted line pair follows the mouse over the parent,
  // and the drop takes it away again.
  host.UpdateWindow();
  split.GetWindowRect(&r);
  host.ScreenToClient(&r);
  int lineX = r.CenterPoint().x - 100 + 1, lineY = r.top + 20;
  COLORREF before;
  {
    CClientDC dc(&host);
    before = dc.GetPixel(lineX, lineY);
  }
  split.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
  // The x of -98 travels as the 16-bit word 0xFF9E, so only a signed reading of it lies to the
  // left.
  split.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(2 - 100, 50));
  {
    CClientDC dc(&host);
    EXPECT_NE(dc.GetPixel(lineX, lineY), before);
  }
  split.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2 - 100, 50));
  {
    CClientDC dc(&host);
    EXPECT_EQ(dc.GetPixel(lineX, lineY), before);
  }
  host.DestroyWindow();
}

}  // namespace
