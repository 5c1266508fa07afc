// The dialog header band: its size rules, its layout of the dialog and the
// colours of its gradient, on the offscreen platform.
#include "DialogHeader.h"

#include <gtest/gtest.h>

namespace {

class GuiEnv : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// A top-level window standing for a dialog, with one child at (7, 7).
struct HostWindow {
    CWnd wnd;
    CStatic child;
    HostWindow(int width, int height)
    {
        wnd.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 10, 10, width, height, NULL, NULL);
        child.Create("x", WS_CHILD | WS_VISIBLE, CRect(7, 7, 57, 27), &wnd, 100);
    }
    CRect ChildRect()
    {
        CRect r;
        child.GetWindowRect(&r);
        wnd.ScreenToClient(&r);
        return r;
    }
};

}  // namespace

TEST(DialogHeader, SettersKeepTheirLimits)
{
    CDialogHeader h;
    h.SetHeaderHeight(20);
    EXPECT_EQ(43, h.GetHeaderHeight());  // icon 32 + 2 x offset 5 + bottom line 1
    h.SetFontSizes(8, 8);
    EXPECT_EQ(10, h.GetTitleFontSize());
    EXPECT_EQ(10, h.GetDescFontSize());
    h.SetTextAlign(3);
    EXPECT_EQ(0u, h.GetAlign());
    h.SetIconOffset(1);
    h.SetTitleOffset(0);
    EXPECT_EQ(2, h.GetIconOffset());
    EXPECT_EQ(2, h.GetTitleOffset());
}

TEST(DialogHeader, TextIndentFollowsTheBlankIconFlag)
{
    CDialogHeader h;
    CRect client(0, 0, 400, 80);
    EXPECT_EQ(5 + 32 + 10, h.TitleRect(client).left);
    EXPECT_EQ(5 + 32 + 10 + 10, h.DescRect(client).left);
    h.SetBlankIcon(FALSE);
    EXPECT_EQ(10, h.TitleRect(client).left);
    h.SetTextAlign(1);  // centred: pulled in on the right as far as indented on the left
    CRect t = h.TitleRect(client);
    EXPECT_EQ(400 - 2 - 5 - 10, t.right);
    EXPECT_EQ(15, t.Height());
}

TEST(DialogHeader, InitGrowsTheDialogAndMoveCtrlsShiftsItsChildren)
{
    HostWindow host(300, 200);
    CDialogHeader h;
    ASSERT_TRUE(h.Init(&host.wnd));
    CRect w;
    host.wnd.GetWindowRect(&w);
    EXPECT_EQ(280, w.Height());  // grown by the default height 80
    h.SetHeaderHeight(60);
    h.MoveCtrls(&host.wnd);
    EXPECT_EQ(CRect(7, 67, 57, 87), host.ChildRect());
    CRect band;
    h.GetWindowRect(&band);
    EXPECT_EQ(60, band.Height());
    EXPECT_EQ(300, band.Width());
    EXPECT_FALSE(h.Init(nullptr));
}

TEST(DialogHeader, GradientBandsAndNarrowFill)
{
    CClientDC screen(NULL);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(&screen, 510, 4);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, 510, 4, RGB(1, 2, 3));
    DrawGradient(&dc, 510, 4, RGB(255, 255, 255), RGB(211, 229, 255), TRUE);
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(1, 1));       // band 0
    EXPECT_EQ(RGB(255, 255, 255), dc.GetPixel(3, 1));       // band 1
    // Band 100 covers x 200..201 (its own fill; band 101 starts at 202).
    EXPECT_EQ(RGB(255 - 99 * 44 / 255, 255 - 99 * 26 / 255, 255), dc.GetPixel(201, 1));
    EXPECT_EQ(RGB(255 - 252 * 44 / 255, 255 - 252 * 26 / 255, 255), dc.GetPixel(509, 1));  // band 253
    dc.FillSolidRect(0, 0, 200, 4, RGB(1, 2, 3));
    DrawGradient(&dc, 200, 4, RGB(255, 255, 255), RGB(211, 229, 255), TRUE);
    EXPECT_EQ(RGB(1, 2, 3), dc.GetPixel(100, 1));           // under 255 pixels: nothing drawn
    dc.SelectObject(old);
}
