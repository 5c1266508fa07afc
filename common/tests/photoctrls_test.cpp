// The record navigator: buttons by position and count, its notifications
// (also for its own owner's SetPos), the count never below the position,
// and the two layouts; the DIB static's paint callback.
#include <gtest/gtest.h>

#include <afxwin.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <vector>

#include "PhotoCtrls.h"

namespace {

class NotifySink : public CWnd {
public:
    struct Seen {
        int code, count, position;
    };
    std::vector<Seen> seen;

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMRECMOVE*>(lParam);
        seen.push_back({(int)nm->hdr.code, nm->count, nm->position});
        *pResult = 0;
        return TRUE;
    }
};

struct Navigator {
    NotifySink parent;
    CRecMoveCtrl nav;
    explicit Navigator(int width, int height, int oneRow = 0)
    {
        EXPECT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                                    300, nullptr, nullptr));
        nav.m_nOneRow = oneRow;
        // As a dialog template places it: a window of the class, then
        // subclassed by its page.
        CWnd raw;
        EXPECT_TRUE(raw.CreateEx(0, "NxRecMoveCtrl", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height,
                                 parent.GetSafeHwnd(), (HMENU)(UINT_PTR)1371));
        HWND h = raw.Detach();
        EXPECT_TRUE(nav.SubclassWindow(h));
    }
    ~Navigator()
    {
        if (parent.GetSafeHwnd()) parent.DestroyWindow();
    }
    BOOL Enabled(UINT id) { return nav.GetDlgItem(id) && nav.GetDlgItem(id)->IsWindowEnabled(); }
    void Click(UINT id) { nav.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)nav.GetDlgItem(id)->m_hWnd); }
    CRect Rect(UINT id)
    {
        CRect r;
        nav.GetDlgItem(id)->GetWindowRect(&r);
        nav.ScreenToClient(&r);
        return r;
    }
};

}  // namespace

TEST(RecordNavigator, ButtonsFollowPositionAndCount)
{
    Navigator n(368, 27, 1);
    n.nav.SetCount(5);
    n.nav.SetPos(1);
    ASSERT_EQ(n.parent.seen.size(), 1u) << "SetPos tells the owner too";
    EXPECT_EQ(n.parent.seen[0].code, RMN_POSCHANGED);
    EXPECT_FALSE(n.Enabled(1000));
    EXPECT_FALSE(n.Enabled(1001));
    EXPECT_TRUE(n.Enabled(1002));
    EXPECT_TRUE(n.Enabled(1003));
    n.Click(1003);
    ASSERT_EQ(n.parent.seen.size(), 2u);
    EXPECT_EQ(n.parent.seen[1].code, RMN_POSCHANGED);
    EXPECT_EQ(n.parent.seen[1].count, 5);
    EXPECT_EQ(n.parent.seen[1].position, 5);
    EXPECT_FALSE(n.Enabled(1003));
    EXPECT_TRUE(n.Enabled(1000));
    n.Click(1001);
    EXPECT_EQ(n.nav.GetPos(), 4);
    // The count never drops below the position, and says nothing.
    size_t before = n.parent.seen.size();
    n.nav.SetCount(3);
    EXPECT_EQ(n.nav.GetCount(), 4);
    EXPECT_EQ(n.parent.seen.size(), before);
    n.Click(1004);
    n.Click(1005);
    ASSERT_EQ(n.parent.seen.size(), before + 2);
    // The previous box is reported as -102, the next one as -103.
    EXPECT_EQ(n.parent.seen[before].code, -102);
    EXPECT_EQ(n.parent.seen[before + 1].code, -103);
    EXPECT_EQ(n.parent.seen[before + 1].count, 0);
}

// Moving the position leaves the keyboard where a person is typing; only a
// button that held it and is now disabled hands it to the owner.
TEST(RecordNavigator, TheKeyboardStaysWhereItIs)
{
    Navigator n(368, 27, 1);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 100, 200, 124), &n.parent, 2000));
    n.nav.SetCount(5);
    QWidget* top = static_cast<QWidget*>(AfxGetQWidget(n.parent.m_hWnd));
    QApplication::setActiveWindow(top);
    edit.SetFocus();
    ASSERT_EQ(::GetFocus(), edit.m_hWnd);
    n.nav.SetPos(3);
    n.nav.SetCount(6);
    EXPECT_EQ(::GetFocus(), edit.m_hWnd) << "the navigator took the keyboard from the editor";
    n.nav.GetDlgItem(1003)->SetFocus();
    n.nav.SetPos(6);
    EXPECT_EQ(::GetFocus(), n.parent.m_hWnd);
}

// The counter paints its new text alone, not over the old one.
TEST(RecordNavigator, TheCounterPaintsOnlyItsNewText)
{
    auto shot = [](Navigator& n) {
        n.nav.UpdateWindow();
        return static_cast<QWidget*>(AfxGetQWidget(n.nav.m_hWnd))->grab().toImage();
    };
    Navigator moved(368, 27, 1), fresh(368, 27, 1);
    moved.nav.SetCount(88);
    moved.nav.SetPos(88);
    shot(moved);
    moved.nav.SetPos(1);
    fresh.nav.SetCount(88);
    fresh.nav.SetPos(1);
    EXPECT_EQ(shot(moved), shot(fresh));
}

TEST(RecordNavigator, OneRowAndTwoRowLayouts)
{
    {
        Navigator n(368, 27, 1);
        CRect rc;
        n.nav.GetClientRect(&rc);
        int W = rc.Width();
        EXPECT_EQ(n.Rect(1004), CRect(0, 0, 72, rc.Height()));
        EXPECT_EQ(n.Rect(1000).left, 72);
        EXPECT_EQ(n.Rect(1001).left, 96);
        EXPECT_EQ(n.Rect(1002).left, W - 120);
        EXPECT_EQ(n.Rect(1003).left, W - 96);
        EXPECT_EQ(n.Rect(1005), CRect(W - 72, 0, W, rc.Height()));
    }
    {
        // 97 x 49 dialog units of a dialog: two rows, box buttons on top.
        Navigator n(146, 80, 0);
        CRect rc;
        n.nav.GetClientRect(&rc);
        int W = rc.Width(), h = rc.Height() / 2, s = W / 6;
        EXPECT_EQ(n.Rect(1004), CRect(0, 0, W / 2, h));
        EXPECT_EQ(n.Rect(1005).top, 0);
        EXPECT_EQ(n.Rect(1005).right, W);
        EXPECT_EQ(n.Rect(1000), CRect(0, h, s, 2 * h));
        EXPECT_EQ(n.Rect(1001).left, s);
        EXPECT_EQ(n.Rect(1002).left, W - 2 * s);
        EXPECT_EQ(n.Rect(1003), CRect(W - s, h, W, 2 * h));
    }
}

namespace {
int g_painted = 0;
CRect g_paintRect;
DWORD g_paintValue = 0;
void Paint(CDC*, const CRect& rc, DWORD value)
{
    ++g_painted;
    g_paintRect = rc;
    g_paintValue = value;
}
}  // namespace

TEST(DibStatic, TheOwnersCallbackPaints)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr));
    CDibStatic s;
    ASSERT_TRUE(s.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 105, 65), &host, 100));
    s.SetPaintProc(Paint, 77);
    g_painted = 0;
    s.SendMessage(WM_PAINT);
    EXPECT_GE(g_painted, 1);
    EXPECT_EQ(g_paintRect, CRect(0, 0, 100, 60));
    EXPECT_EQ(g_paintValue, 77u);
    host.DestroyWindow();
}

// ---- drag bar -----------------------------------------------------------------------

namespace {

class DragBarHost : public CWnd {
public:
    std::vector<int> distances;  // read back at each end-of-drag notice
    CDragBar bar;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == 200 && HIWORD(wParam) == DBN_DRAGGED && (HWND)lParam == bar.m_hWnd)
            distances.push_back(bar.GetDragDistance());
        return TRUE;
    }
};

}  // namespace

// The bar at x 100..104 (y 10..110) of its parent is pressed at (2, 50) of
// its client area and moved along its axis; limits hold the moved bar.
TEST(DragBar, DistanceFollowsTheMouseWithinTheLimits)
{
    const struct {
        const char* what;
        int direction;
        CRect limits;
        std::vector<CPoint> moves;  // the last one is where the button goes up
        int distance;
    } cases[] = {
        {"no limits", 0, CRect(0, 0, 0, 0), {CPoint(-300, 50), CPoint(-80, 50)}, -82},
        {"click without moving", 0, CRect(0, 0, 0, 0), {CPoint(2, 50)}, 0},
        {"held at the smallest edge", 0, CRect(60, 0, 300, 0), {CPoint(-120, 50)}, -40},
        {"held at the largest edge", 0, CRect(60, 0, 300, 0), {CPoint(500, 50)}, 196},
        {"within the limits", 0, CRect(60, 0, 300, 0), {CPoint(32, 50)}, 30},
        {"vertical, other axis ignored", 1, CRect(0, 0, 0, 0), {CPoint(90, 75)}, 25},
        {"vertical, held at the bottom", 1, CRect(0, 0, 0, 130), {CPoint(2, 95)}, 20},
    };
    for (const auto& c : cases) {
        DragBarHost host;
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                                  300, nullptr, nullptr));
        ASSERT_TRUE(host.bar.Create("", WS_CHILD | WS_VISIBLE | SS_NOTIFY, CRect(100, 10, 104, 110), &host, 200));
        EXPECT_EQ(host.bar.m_nValue, 4) << c.what;
        host.bar.SetMode(c.direction, 8);
        EXPECT_EQ(host.bar.m_nValue, 8) << c.what;
        host.bar.SetLimits(c.limits);
        host.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 50));
        EXPECT_TRUE(host.bar.IsDragging()) << c.what;
        for (const CPoint& p : c.moves)
            host.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((WORD)(short)p.x, (WORD)(short)p.y));
        EXPECT_TRUE(host.distances.empty()) << c.what << ": nothing is sent before the button goes up";
        EXPECT_EQ(host.bar.GetDragDistance(), c.distance) << c.what;
        const CPoint& up = c.moves.back();
        host.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM((WORD)(short)up.x, (WORD)(short)up.y));
        EXPECT_FALSE(host.bar.IsDragging()) << c.what;
        ASSERT_EQ(host.distances.size(), 1u) << c.what;
        EXPECT_EQ(host.distances[0], c.distance) << c.what;
        // A release without a press sends nothing.
        host.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 50));
        EXPECT_EQ(host.distances.size(), 1u) << c.what;
        host.DestroyWindow();
    }
}

// ---- rounded bitmap button ------------------------------------------------------------

namespace {

// Draws the button into a 60 x 30 memory bitmap and keeps the pixels.
struct DrawnButton {
    CDC mem;
    CBitmap bits;
    DrawnButton(CRgnButton& button, UINT state)
    {
        CClientDC screen(nullptr);
        mem.CreateCompatibleDC(&screen);
        bits.CreateCompatibleBitmap(&screen, 60, 30);
        mem.SelectObject(&bits);
        mem.FillSolidRect(0, 0, 60, 30, RGB(1, 2, 3));
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = state;
        dis.hDC = mem.GetSafeHdc();
        dis.rcItem = CRect(0, 0, 60, 30);
        button.DrawItem(&dis);
    }
    COLORREF At(int x, int y) const { return mem.GetPixel(x, y); }
};

}  // namespace

// The edge bands along the middle of the top and bottom edges, outermost
// pixel first, for the two edge kinds, raised and pressed.
TEST(RgnButton, EdgeBandsFollowKindAndPress)
{
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    CRgnButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, 0, 0, &host, 10));
    struct Case {
        int edge;
        UINT state;
        int top0, top1, bottom0, bottom1;  // system colours; -1: the background
    } cases[] = {
        {2, 0, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
        {2, ODS_SELECTED, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT},
        {1, 0, COLOR_BTNHIGHLIGHT, -1, COLOR_3DDKSHADOW, -1},
        {1, ODS_SELECTED, COLOR_3DDKSHADOW, -1, COLOR_BTNHIGHLIGHT, -1},
    };
    button.m_crBack = RGB(10, 200, 30);
    auto colour = [&](int sys) { return sys < 0 ? button.m_crBack : ::GetSysColor(sys); };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edge " << c.edge << " state " << c.state);
        button.m_nEdge = c.edge;
        DrawnButton d(button, c.state);
        EXPECT_EQ(d.At(30, 0), colour(c.top0));
        EXPECT_EQ(d.At(30, 1), colour(c.top1));
        EXPECT_EQ(d.At(30, 29), colour(c.bottom0));
        EXPECT_EQ(d.At(30, 28), colour(c.bottom1));
        EXPECT_EQ(d.At(30, 15), button.m_crBack);
        // The corners lie outside the rounded shape.
        EXPECT_EQ(d.At(0, 0), RGB(1, 2, 3));
    }
    host.DestroyWindow();
}
