// The main frame's parts that stand apart from the document: change notices
// and their shared blocks, drag cursors, the colour button, window snapping
// and the frame's placement arithmetic.
#include "ChangeMappings.h"
#include "ChangeNotice.h"
#include "DropSources.h"
#include "FrameRules.h"
#include "PhotoCtrls.h"

#include <afxdesk.h>
#include <afxext.h>
#include <afxwin.h>
#include <gtest/gtest.h>
#include <widgets/ResizingDialog.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Initialises MFC before the first test runs, since the tests below create windows and device
// contexts.
class GuiEnv : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Registered during static initialisation, ahead of the test run. GoogleTest takes ownership of
// the object, so it must not be deleted here.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// Builds a raw notice block by hand, so that a test can give it a header that contradicts its
// contents. The header is four little-endian DWORDs: total size at 0, the values 3 and 7 at 4 and
// 8, and the item count at 12. The item bytes stay zero.
std::vector<unsigned char> Block(DWORD total, DWORD count, size_t bytes) {
  std::vector<unsigned char> b(bytes, 0);
  auto put = [&](size_t at, DWORD v) {
    // The bound on b.size() lets a block be shorter than its header: with 12 bytes the count at
    // offset 12 is simply not written.
    for (int i = 0; i < 4 && at + i < b.size(); i++) b[at + i] = (unsigned char)(v >> (8 * i));
  };
  put(0, total);
  put(4, 3);
  put(8, 7);
  put(12, count);
  return b;
}

}  // namespace

// ---- notice blocks --------------------------------------------------------------

TEST(ChangeNotice, ItemsMergeAndBlocksRoundTrip) {
  CChangeNotice empty(3, 7);
  DWORD len = 0;
  // The caller owns the returned block and releases it with std::free.
  void* p = empty.WriteBlock(len);
  ASSERT_EQ(16u, len);
  DWORD first;
  std::memcpy(&first, p, 4);
  EXPECT_EQ(16u, first);
  std::free(p);

  CChangeNotice n(3, 7);
  EXPECT_EQ(2, n.AddChange(CHANGE_KIND_CABINET, 41, 2));
  EXPECT_EQ(2, n.AddChange(CHANGE_KIND_CABINET, 41, 2));  // the same box once
  EXPECT_EQ(3, n.AddChange(CHANGE_KIND_CABINET, 41, 1));  // flags are ORed
  n.AddChange(CHANGE_KIND_CABINET, 0xFFFFFFF0u, 2);
  EXPECT_EQ(2, n.GetCount());
  EXPECT_EQ(1, n.FindChange(CHANGE_KIND_CABINET, 0xFFFFFFF0u));
  // The kind is part of an item's key: 41 was added under another kind, so looking it up under
  // kind 1 finds nothing.
  EXPECT_EQ(-1, n.FindChange(1, 41));

  p = n.WriteBlock(len);
  // 16 header bytes and two items of 8 bytes each; the repeated additions of box 41 take no extra
  // room.
  ASSERT_EQ(32u, len);
  CChangeNotice back;
  ASSERT_EQ(1, back.ReadBlock(p, len));
  std::free(p);
  EXPECT_EQ(3, back.m_nEnt);
  EXPECT_EQ(7, back.m_nCon);
  ASSERT_EQ(2, back.GetCount());
  EXPECT_EQ(3, back.m_aryItems[0].wFlags);
  EXPECT_EQ(41u, back.m_aryItems[0].dwID);
  EXPECT_EQ(0xFFFFFFF0u, back.m_aryItems[1].dwID);
}

TEST(ChangeNotice, LongNoticeGoesOutInBlocksOf510) {
  CChangeNotice n(1, 2);
  // 1021 is two full blocks of 510 and one item more, so the last part holds a single item.
  for (DWORD id = 1; id <= 1021; id++) n.AddChange(CHANGE_KIND_CABINET, id, CHANGE_FLAG_PICTURES);
  ASSERT_EQ(3, n.GetPartCount());
  std::vector<int> sizes;
  DWORD nextId = 1;
  for (int part = 0; part < 3; part++) {
    DWORD len = 0;
    void* p = n.WritePart(part, len);
    EXPECT_LE(len, (DWORD)CHANGE_BLOCK_SIZE);
    CChangeNotice back;
    ASSERT_EQ(1, back.ReadBlock(p, CHANGE_BLOCK_SIZE));
    std::free(p);
    sizes.push_back(back.GetCount());
    // nextId runs on across the parts, so a lost, repeated or reordered item at a block boundary
    // shows up here.
    for (int i = 0; i < back.GetCount(); i++) EXPECT_EQ(nextId++, back.m_aryItems[i].dwID);
  }
  EXPECT_EQ((std::vector<int>{510, 510, 1}), sizes);
  EXPECT_EQ(1, CChangeNotice().GetPartCount());  // an empty notice still goes out once
}

TEST(ChangeNotice, CraftedBlocksAreRefused) {
  // total and count go into the header, bytes is the size of the buffer, and readable is the
  // length told to ReadBlock. 511 items need 4104 bytes, more than the 4096 of a block. The huge
  // count times 8 is 2 to the power 32, which wraps to 0 in 32 bits and would make the stated
  // total of 16 look right. Four items need 48 bytes where 40 can be read.
  struct Case {
    const char* what;
    DWORD total, count;
    size_t bytes;
    DWORD readable;
  } cases[] = {
      {"more items than a block holds", 16 + 8 * 511, 511, 16 + 8 * 511, 16 + 8 * 511},
      {"a huge count", 16, 0x20000000, 4096, 4096},
      {"items beyond the readable bytes", 16 + 8 * 4, 4, 40, 40},
      {"header cut short", 16, 0, 12, 12},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> b = Block(c.total, c.count, c.bytes);
    CChangeNotice n(9, 9);
    // The notice already holds an item, so the count of 0 below shows that a refused read also
    // drops what was there before.
    n.AddChange(2, 5, 2);
    EXPECT_EQ(0, n.ReadBlock(b.data(), c.readable)) << c.what;
    EXPECT_EQ(0, n.GetCount()) << c.what;  // nothing of the refused block is applied
  }
  // 16 + 8 * 510 is exactly 4096, the largest block that must still be accepted.
  std::vector<unsigned char> full = Block(16 + 8 * 510, 510, 4096);
  CChangeNotice n;
  EXPECT_EQ(1, n.ReadBlock(full.data(), 4096));  // exactly a full block is fine
  EXPECT_EQ(510, n.GetCount());
}

// ---- shared blocks and the broadcast --------------------------------------------------

namespace {

// A frame that keeps its own block and the notices it took.
class NoticeFrame : public CFrameWnd {
 public:
  CChangeMappings maps;
  std::vector<int> taken;    // item count of each notice read
  int refused = 0;
  // The window has to exist first, because the block is created for its handle; if the window
  // fails, CreateOwn is not called.
  BOOL CreateFrame(const char* cls) {
    return CreateEx(0, cls, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr) &&
           maps.CreateOwn(m_hWnd);
  }

 protected:
  // lParam carries the handle of the sending frame, and Receive uses it to find the block to read.
  // The outcome is counted instead of asserted, so a test can check refusals as well.
  afx_msg LRESULT OnNotice(WPARAM, LPARAM lParam) {
    CChangeNotice n;
    if (maps.Receive(m_hWnd, lParam, n)) taken.push_back(n.GetCount());
    else refused++;
    return 1;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NoticeFrame, CFrameWnd)
  ON_MESSAGE(1025, OnNotice)
END_MESSAGE_MAP()

}  // namespace

TEST(ChangeMappings, EveryFrameOfTheClassReadsTheSendersBlocks) {
  NoticeFrame a, b, other;
  ASSERT_TRUE(a.CreateFrame("PhotoDesk"));
  ASSERT_TRUE(b.CreateFrame("PhotoDesk"));
  ASSERT_TRUE(other.CreateFrame("SomeOtherFrame"));
  CChangeNotice n(1, 2);
  for (DWORD id = 1; id <= 600; id++) n.AddChange(CHANGE_KIND_CABINET, id, 2);

  // The results are checked straight after the call without pumping messages, so the notices have
  // to be delivered before Publish returns. A block is reused for the next part, and the 600 items
  // arrive as 510 and 90.
  ASSERT_TRUE(a.maps.Publish(a.m_hWnd, n));
  EXPECT_EQ((std::vector<int>{510, 90}), a.taken);  // the sender hears itself, from its own block
  EXPECT_EQ((std::vector<int>{510, 90}), b.taken);
  EXPECT_TRUE(other.taken.empty());  // not of the class
  EXPECT_EQ(2, b.maps.GetCount());   // its own block and a's, kept for the next notice
  // The mask leaves 0x0000beef, and the leading zeros must stay in the name: it has eight
  // hexadecimal digits.
  EXPECT_EQ(CString("QvDBMain0000beef.tmp"), CChangeMappings::MappingName(0x1234beef0000beefULL & 0xFFFFFFFF));

  // Without a block of its own a frame sends nothing.
  CChangeMappings none;
  EXPECT_FALSE(none.Publish(a.m_hWnd, n));
  EXPECT_EQ(2u, b.taken.size());

  a.DestroyWindow();
  b.DestroyWindow();
  other.DestroyWindow();
}

TEST(ChangeMappings, NoticeNotFromALiveFrameIsRefused) {
  NoticeFrame a, other;
  ASSERT_TRUE(a.CreateFrame("PhotoDesk"));
  ASSERT_TRUE(other.CreateFrame("SomeOtherFrame"));
  CStatic child;
  ASSERT_TRUE(child.Create("x", WS_CHILD, CRect(0, 0, 10, 10), &a, 5));

  NoticeFrame gone;
  ASSERT_TRUE(gone.CreateFrame("PhotoDesk"));
  // Saved before the window is destroyed, because MFC clears m_hWnd on destruction.
  LPARAM goneHandle = (LPARAM)gone.m_hWnd;
  gone.DestroyWindow();

  const struct {
    const char* what;
    LPARAM sender;
  } cases[] = {
      {"no sender", 0},
      {"a made-up handle", (LPARAM)0x12345678},
      {"a frame of another class", (LPARAM)other.m_hWnd},
      {"a child window", (LPARAM)child.m_hWnd},
      {"a frame that has closed", goneHandle},
  };
  for (const auto& c : cases) {
    // Comparing with the count before the message ties a failure to its own case instead of to the
    // sum of the earlier ones.
    int before = a.refused;
    a.SendMessage(1025, 0, c.sender);
    EXPECT_EQ(before + 1, a.refused) << c.what;
  }
  EXPECT_TRUE(a.taken.empty());
  // Nothing has been published from this frame, so this also shows that a newly created block
  // already reads as a valid notice.
  a.SendMessage(1025, 0, (LPARAM)a.m_hWnd);  // its own notice is taken
  EXPECT_EQ(1u, a.taken.size());
  a.DestroyWindow();
  other.DestroyWindow();
}

// ---- drag cursors -------------------------------------------------------------------

TEST(DropSources, CursorFollowsTheEffect) {
  // A 0 means that the source has no cursor of its own for the effect. The two sources differ for
  // copy combined with link, where the box source alone has one, and they use different cursors
  // for moving.
  const struct {
    DROPEFFECT effect;
    UINT pic, cab;
  } cases[] = {
      {DROPEFFECT_COPY, IDC_DRAG_COPY, IDC_DRAG_COPY},
      {DROPEFFECT_MOVE, IDC_DRAG_PICMOVE, IDC_DRAG_CABMOVE},
      {DROPEFFECT_LINK, IDC_DRAG_PICMOVE, IDC_DRAG_CABMOVE},
      {DROPEFFECT_COPY | DROPEFFECT_LINK, 0, IDC_DRAG_COPYLINK},
      {DROPEFFECT_NONE, 0, 0},
  };
  for (const auto& c : cases) {
    // New sources for each case, so that GetLastCursor cannot report a cursor left from the case
    // before.
    CPicDropSource pic;
    CCabDropSource cab;
    SCODE ps = pic.GiveFeedback(c.effect);
    SCODE cs = cab.GiveFeedback(c.effect);
    EXPECT_EQ(c.pic, pic.GetLastCursor()) << c.effect;
    EXPECT_EQ(c.cab, cab.GetLastCursor()) << c.effect;
    // Own cursors answer S_OK; the rest leave the default cursors.
    EXPECT_EQ(c.pic ? S_OK : DRAGDROP_S_USEDEFAULTCURSORS, ps) << c.effect;
    EXPECT_EQ(c.cab ? S_OK : DRAGDROP_S_USEDEFAULTCURSORS, cs) << c.effect;
  }
}

// ---- colour button --------------------------------------------------------------------

namespace {

// Draws the button into a bitmap and returns the colours seen.
struct Drawn {
  // centre is sampled 4 pixels from the left edge at half height, which keeps it clear of a
  // caption in the middle of the button.
  COLORREF centre, corner;
  int grayText, blackText;
};

// Calls DrawItem directly with a hand-made DRAWITEMSTRUCT, so the result does not depend on a
// paint message or on the window being visible. The state is passed in separately from the
// window's own enabled state.
Drawn DrawButton(CColorButton& button, UINT state) {
  CRect rc;
  button.GetClientRect(&rc);
  CClientDC screen(nullptr);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&screen, rc.Width(), rc.Height());
  CBitmap* old = mem.SelectObject(&bmp);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.itemState = state;
  dis.hwndItem = button.m_hWnd;
  dis.hDC = mem.GetSafeHdc();
  dis.rcItem = rc;
  button.DrawItem(&dis);
  Drawn d{mem.GetPixel(4, rc.Height() / 2), mem.GetPixel(0, 0), 0, 0};
  for (int y = 0; y < rc.Height(); y++)
    for (int x = 0; x < rc.Width(); x++) {
      COLORREF c = mem.GetPixel(x, y);
      // The text is detected by exact colour, so the button's face must differ from both colours
      // for the counts to mean anything.
      if (c == ::GetSysColor(COLOR_GRAYTEXT)) d.grayText++;
      if (c == RGB(0, 0, 0)) d.blackText++;
    }
  // The bitmap is a local object and has to leave the context before it is destroyed.
  mem.SelectObject(old);
  return d;
}

}  // namespace

TEST(ColorButton, SwatchCaptionAndDisabledText) {
  CFrameWnd host;
  ASSERT_TRUE(host.CreateEx(0, "Host", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr));
  CColorButton button;
  ASSERT_TRUE(button.Create("赤色", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 120, 30), &host, 10));

  button.SetColor(RGB(255, 0, 0));
  Drawn red = DrawButton(button, 0);
  EXPECT_EQ(RGB(255, 0, 0), red.centre);
  EXPECT_GT(red.blackText, 0);  // the caption in the button text colour

  // The high bit marks the low part as a system colour index, not an RGB value. GetColor() returns
  // the stored form, and the static GetColor resolves it to the colour to paint.
  button.SetColor(0x80000000 | COLOR_WINDOW);  // a system colour follows the system
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), CColorButton::GetColor(button.GetColor()));
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), DrawButton(button, 0).centre);

  // Yellow matches neither text colour, so the pixels counted below do not come from the face.
  button.SetColor(RGB(255, 255, 0));
  button.EnableWindow(FALSE);
  // EnableWindow changes the window, but the drawing is told of it through ODS_DISABLED, as
  // Windows would do.
  Drawn off = DrawButton(button, ODS_DISABLED);
  EXPECT_GT(off.grayText, 0);
  EXPECT_EQ(0, off.blackText);
  host.DestroyWindow();
}

// ---- window snapping ------------------------------------------------------------------

TEST(WndSnap, EdgesJumpToTheWorkAreaWithinTenPixels) {
  edelcore::CWndSnap snap;
  CRect area;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
  // The limit is inclusive: 10 pixels snap, from inside or outside the work area, and 11 do not.
  // The disabled case lies at 5, well within reach, so the switch alone keeps it in place.
  const struct {
    BOOL enabled;
    int x;
    int expect;
  } cases[] = {
      {FALSE, area.left + 5, area.left + 5},
      {TRUE, area.left + 10, area.left},
      {TRUE, area.left + 11, area.left + 11},
      {TRUE, area.left - 10, area.left},
  };
  for (const auto& c : cases) {
    snap.m_bEnabled = c.enabled;
    WINDOWPOS pos{};
    pos.x = c.x;
    // 100 pixels below the top edge is out of reach, so the vertical position plays no part in the
    // cases.
    pos.y = area.top + 100;
    pos.cx = 200;
    pos.cy = 100;
    snap.SnapMoveToMonitor(nullptr, &pos);
    EXPECT_EQ(c.expect, pos.x) << c.x << (c.enabled ? " on" : " off");
  }
}

TEST(WndSnap, WindowAttachesToTheAlbumWindow) {
  CFrameWnd album;
  ASSERT_TRUE(album.CreateEx(0, "Album", "album", WS_OVERLAPPEDWINDOW, 500, 100, 300, 400, nullptr, nullptr, nullptr));
  CRect ar;
  // The positions below are taken from the actual rectangle, as the window may not be placed
  // exactly where it was asked to be.
  album.GetWindowRect(&ar);
  edelcore::CWndSnap snap;
  snap.m_bEnabled = TRUE;

  // Right edge 8 pixels short of the album's left edge, top 6 below its top.
  WINDOWPOS pos{};
  pos.cx = 200;
  pos.cy = 300;
  // With the album's left edge at 500 this gives x = 500 - 8 - 200 = 292, and the snap moves it to
  // 300 so that the edges touch.
  pos.x = ar.left - 8 - pos.cx;
  pos.y = ar.top + 6;
  snap.SnapMoveToWindow(nullptr, &pos, 3, &album);
  EXPECT_EQ(ar.left - pos.cx, pos.x);
  EXPECT_EQ(ar.top, pos.y);

  // Far below the album: no overlap of extents, nothing moves.
  WINDOWPOS away = pos;
  away.y = ar.bottom + 50;
  // The same 8-pixel gap as before, so the missing vertical overlap is what must prevent the snap.
  away.x = ar.left - 8 - away.cx;
  int x0 = away.x, y0 = away.y;
  snap.SnapMoveToWindow(nullptr, &away, 3, &album);
  EXPECT_EQ(x0, away.x);
  EXPECT_EQ(y0, away.y);

  // Sizing: the right edge attaches to the album's left edge.
  RECT sizing{ar.left - 300, ar.top + 20, ar.left - 7, ar.top + 200};
  // The rectangle overlaps the album's height, from 20 to 200 below its top, and its right edge is
  // 7 pixels short. Sizing moves that edge, so the window grows to touch the album.
  snap.SnapSizeToWindow(nullptr, &sizing, 3, &album);
  EXPECT_EQ(ar.left, sizing.right);
  album.DestroyWindow();
}

// ---- placement arithmetic ----------------------------------------------------------------

TEST(FrameRules, DefaultPlacementCentresA1024By738Window) {
  // A screen larger than the window centres it: (1280 - 1024) / 2 = 128 and (1000 - 738) / 2 =
  // 131. A screen of 800 by 600 is filled entirely. One spare pixel, as in 1025 or 739, halves to
  // 0 in integer division, so the window stays at the edge.
  const struct {
    int w, h;
    RECT expect;
  } cases[] = {
      {1280, 1000, {128, 131, 1152, 869}},
      {800, 600, {0, 0, 800, 600}},
      {1025, 738, {0, 0, 1024, 738}},
      {1280, 739, {128, 0, 1152, 738}},
  };
  for (const auto& c : cases) {
    WINDOWPLACEMENT wp = framerules::DefaultPlacement(c.w, c.h);
    // 44 is the size of a WINDOWPLACEMENT, which the Windows placement calls expect in length.
    EXPECT_EQ(44u, wp.length);
    EXPECT_EQ(c.expect.left, wp.rcNormalPosition.left) << c.w << "x" << c.h;
    EXPECT_EQ(c.expect.top, wp.rcNormalPosition.top) << c.w << "x" << c.h;
    EXPECT_EQ(c.expect.right, wp.rcNormalPosition.right) << c.w << "x" << c.h;
    EXPECT_EQ(c.expect.bottom, wp.rcNormalPosition.bottom) << c.w << "x" << c.h;
  }
  WINDOWPLACEMENT stored = framerules::DefaultPlacement(1280, 1000);
  stored.showCmd = SW_SHOWMAXIMIZED;
  EXPECT_TRUE(framerules::NormalisePlacement(stored));
  EXPECT_EQ((UINT)SW_SHOWNORMAL, stored.showCmd);
  // A stored record whose length is not that of the structure is refused.
  stored.length = 40;
  EXPECT_FALSE(framerules::NormalisePlacement(stored));
}

TEST(FrameRules, CountPaneIntervalAndJumpScrolling) {
  // Both values are a twentieth of the argument.
  EXPECT_EQ(500u, framerules::PhotoCountInterval(10000));
  EXPECT_EQ(1000u, framerules::PhotoCountInterval(20000));
  // Four columns, three rows visible from top index 8 (items 8..19).
  const struct {
    // i is the item to show, t the current top index, with four items in a row. A visible item
    // leaves the top alone. Item 5 lies above, so its own row, starting at 4, becomes the top.
    // Item 20 lies below: it is in row 5, which becomes the last of the three visible rows, so row
    // 3 is the top, index 12. Item 41 is in row 10, giving row 8 and index 32.
    int i, t, expect;
  } cases[] = {{12, 8, 8}, {19, 8, 8}, {5, 8, 4}, {20, 8, 12}, {41, 8, 32}, {8, 8, 8}};
  for (const auto& c : cases) EXPECT_EQ(c.expect, framerules::ScrollTopFor(c.i, c.t, 4, 3)) << c.i;
  // The number comes first, written as an option of its own, and the two switches follow it.
  EXPECT_EQ((std::vector<std::string>{"-12", "-d", "-l"}), framerules::AlbumArguments(12, TRUE, TRUE));
  EXPECT_EQ((std::vector<std::string>{"-12"}), framerules::AlbumArguments(12, FALSE, FALSE));
}

// A stored bar layout is applied only when every bar it names exists: the
// bars with entries of their own and those in the docking edges' lists.
TEST(FrameRules, BarStateFitsOnlyWhenItNamesOwnBars) {
  using Profile = std::map<std::string, int>;  // "section/key" -> value
  const std::set<int> own = {59425, 59427, 59429, 59393};
  // The docking edges are not in own and still pass, because the bars in their lists are checked
  // instead. A 0 in such a list, or an entry that is missing, names no bar. In the last case the
  // edge is acceptable but its second entry, 59440, is not.
  const struct {
    const char* what;
    Profile profile;
    bool fits;
  } cases[] = {
      {"nothing stored", {}, false},
      {"own bars and an edge listing them",
       {{"ControlBar-Summary/Bars", 3},
        {"ControlBar-Bar0/BarID", 59425},
        {"ControlBar-Bar1/BarID", 59429},
        {"ControlBar-Bar2/BarID", AFX_IDW_DOCKBAR_TOP},
        {"ControlBar-Bar2/Bars", 4},
        {"ControlBar-Bar2/Bar#1", 59425},
        {"ControlBar-Bar2/Bar#2", 0},
        {"ControlBar-Bar2/Bar#3", 59429}},
       true},
      {"a bar this frame lacks",
       {{"ControlBar-Summary/Bars", 2}, {"ControlBar-Bar0/BarID", 59425}, {"ControlBar-Bar1/BarID", 59431}},
       false},
      {"an edge listing a bar this frame lacks",
       {{"ControlBar-Summary/Bars", 2},
        {"ControlBar-Bar0/BarID", 59425},
        {"ControlBar-Bar1/BarID", AFX_IDW_DOCKBAR_LEFT},
        {"ControlBar-Bar1/Bars", 3},
        {"ControlBar-Bar1/Bar#1", 59425},
        {"ControlBar-Bar1/Bar#2", 59440}},
       false},
  };
  for (const auto& c : cases) {
    // Stands in for the stored profile: a missing key reads as 0, so an empty profile has a bar
    // count of 0 and does not fit.
    auto read = [&](const CString& section, const char* key) {
      auto it = c.profile.find(std::string((LPCTSTR)section) + "/" + key);
      return it == c.profile.end() ? 0 : it->second;
    };
    auto exists = [&](int id) { return own.count(id) > 0; };
    EXPECT_EQ(c.fits, framerules::BarStateFits("ControlBar", read, exists)) << c.what;
  }
}
