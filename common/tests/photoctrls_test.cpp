// The record navigator: buttons by position and count, its notifications
// (also for its own owner's SetPos), the count never below the position,
// and the two layouts; the DIB static's paint callback.
#include <gtest/gtest.h>

#include <afxwin.h>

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
