// The drop-down pickers: keyboard moves of their pop-ups, the entry marked
// at opening, and a whole choice made on the line page of the sheet.
#include <afxdlgs.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <memory>

#include "drawobj.h"
#include "pickers.h"
#include "props.h"
#include "resource.h"

TEST(PickerMoves, ArrowLineAndColourPopups) {
  struct Case {
    int (*move)(int, UINT);
    int from;
    UINT key;
    int to;
  } cases[] = {
      {ArrowPopupMove, -1, VK_DOWN, 2},  // nothing hovered: row 0, column -1
      {ArrowPopupMove, -1, VK_UP, 5},    {ArrowPopupMove, -1, VK_RIGHT, 0}, {ArrowPopupMove, 2, VK_RIGHT, 3},
      {ArrowPopupMove, 3, VK_LEFT, 2},   {ArrowPopupMove, 0, VK_LEFT, 5},   {ArrowPopupMove, 4, VK_DOWN, 0},
      {ArrowPopupMove, 5, VK_RIGHT, 0},  {LinePopupMove, 8, VK_DOWN, 0},    {LinePopupMove, -1, VK_UP, 8},
      {LinePopupMove, -1, VK_DOWN, 0},   {LinePopupMove, 3, VK_UP, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.move(c.from, c.key), c.to) << c.from << " key " << c.key;

  EXPECT_EQ(ColourPopupMove(kColourDefault, VK_RIGHT, TRUE, TRUE), 0);
  EXPECT_EQ(ColourPopupMove(39, VK_RIGHT, TRUE, TRUE), kColourCustom);
  EXPECT_EQ(ColourPopupMove(39, VK_RIGHT, FALSE, FALSE), 0);
  EXPECT_EQ(ColourPopupMove(3, VK_UP, TRUE, TRUE), kColourDefault);
  EXPECT_EQ(ColourPopupMove(kColourCustom, VK_UP, TRUE, TRUE), 39);
  EXPECT_EQ(ColourPopupMove(10, VK_DOWN, TRUE, TRUE), 18);
  EXPECT_EQ(ColourPopupMove(0, VK_LEFT, FALSE, TRUE), kColourCustom);
  EXPECT_EQ(ColourPopupMove(kColourNone, VK_RIGHT, TRUE, TRUE), 0);
}

TEST(PickerMoves, EntryMarkedAtOpening) {
  EXPECT_EQ(ColourPopupInitial(CLR_DEFAULT, TRUE, TRUE), kColourDefault);
  EXPECT_EQ(ColourPopupInitial(RGB(255, 0, 0), TRUE, TRUE), 16);
  EXPECT_EQ(ColourPopupInitial(RGB(1, 2, 3), TRUE, TRUE), kColourCustom);
  EXPECT_EQ(ColourPopupInitial(RGB(1, 2, 3), TRUE, FALSE), kColourNone);
  EXPECT_EQ(ValuePopupInitial(0, 6), -1);  // "No Arrow" and "Solid Line" are never marked
  EXPECT_EQ(ValuePopupInitial(3, 6), 3);
}

namespace {
struct NullView : CDrawObjView {
  double GetZoom() const override { return 1.0; }
  CPoint GetScrollOffset() const override { return CPoint(0, 0); }
  void InvalidateObject(CDrawObj*) override {}
  CDC* GetTrackDC() override { return nullptr; }
  void ReleaseTrackDC(CDC*) override {}
  CRect GetImageArea() const override { return CRect(); }
};

// Opens a picker of the page, presses keys in its pop-up, and returns what
// the page was told.
struct Notices {
  std::vector<std::pair<UINT, WPARAM>> got;
};
}  // namespace

TEST(LinePage, PickersChangeAnArrow) {
  AfxWinInit();
  AfxTestHook hook;
  std::unique_ptr<CDrawRect> arrow(new CDrawRect(CRect(0, 0, 50, 0)));
  arrow->m_nShape = shapeArrow;
  arrow->m_bBrush = TRUE;
  DWORD hoveredAfterDown = 99;
  hook.AnswerPropertySheet([&](CWnd* w) {
    CLineProperty* page = static_cast<CLineProperty*>(static_cast<CPropertySheet*>(w)->GetActivePage());
    // End head: Down from nothing hovered lands on "Open Arrow".
    page->m_endPicker.Open();
    CPickerPopup* popup = page->m_endPicker.m_pPopup;
    if (!popup) return IDCANCEL;
    popup->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    hoveredAfterDown = popup->m_current;
    popup->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    // Line style: Escape keeps the style.
    page->m_stylePicker.Open();
    if (page->m_stylePicker.m_pPopup) {
      page->m_stylePicker.m_pPopup->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
      page->m_stylePicker.m_pPopup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    }
    // Fill colour: the first cell (black) through the keyboard.
    page->m_fillPicker.Open();
    if (CPickerPopup* p = page->m_fillPicker.m_pPopup) {
      p->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
      p->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    }
    return AfxTestHook::Click(w, IDOK);
  });
  NullView view;
  ASSERT_TRUE(EditDrawObjectProperties(arrow.get(), &view));
  EXPECT_EQ(hoveredAfterDown, 2u);
  EXPECT_EQ(arrow->m_nEndHead, 2u);
  EXPECT_EQ(arrow->m_nLineStyle, 0);
  EXPECT_EQ(arrow->m_logbrush.lbColor, RGB(0, 0, 0));
  EXPECT_TRUE(arrow->m_bBrush);
}

namespace {
// A window that keeps the picker's notices: message, colour and control id.
class CNoticeWnd : public CWnd {
 public:
  struct Notice {
    UINT message;
    COLORREF colour;
    UINT id;
  };
  std::vector<Notice> got;
  std::vector<UINT> Messages() const {
    std::vector<UINT> m;
    for (const Notice& n : got) m.push_back(n.message);
    return m;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= CPN_SELCHANGE && message <= CPN_SELCHANGE + 4) {
      got.push_back({message, (COLORREF)wParam, (UINT)lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct PickerFixture {
  CNoticeWnd parent;
  CColourPicker picker;
  PickerFixture(COLORREF colour, int top = 10) {
    AfxWinInit();
    parent.CreateEx(0, AfxRegisterWndClass(0), "picker", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr);
    parent.MoveWindow(0, top, 200, 100);
    picker.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 60, 25), &parent, 1000);
    picker.SetPickedColour(colour);
  }
  ~PickerFixture() { parent.DestroyWindow(); }
  CPickerPopup* Open() {
    picker.Open();
    return picker.m_pPopup;
  }
  void Key(UINT key) { picker.m_pPopup->SendMessage(WM_KEYDOWN, key, 0); }
};
}  // namespace

TEST(ColourPicker, EscapeRestoresTheColourAfterHovering) {
  PickerFixture f(RGB(255, 0, 0));
  CPickerPopup* popup = f.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->m_chosen, 16);  // red is marked
  f.Key(VK_RIGHT);  // nothing hovered yet: the first cell
  f.Key(VK_DOWN);
  EXPECT_EQ(popup->m_current, kColourTable[8].colour);
  f.Key(VK_ESCAPE);
  EXPECT_EQ(f.picker.GetPickedColour(), RGB(255, 0, 0));
  ASSERT_GE(f.parent.got.size(), 3u);
  EXPECT_EQ(f.parent.got.front().message, (UINT)CPN_SELCHANGE + 1);  // dropped down
  const auto& last = f.parent.got.back();
  EXPECT_EQ(last.message, (UINT)CPN_SELCHANGE + 4);
  EXPECT_EQ(last.colour, RGB(255, 0, 0));
  EXPECT_EQ(last.id, 1000u);
  EXPECT_EQ(f.parent.got[f.parent.got.size() - 2].message, (UINT)CPN_SELCHANGE + 2);  // closed up first
  EXPECT_EQ(f.picker.m_pPopup, nullptr);
}

TEST(ColourPicker, DefaultBoxGivesTheDefaultColour) {
  PickerFixture f(RGB(0, 0, 0));
  CPickerPopup* popup = f.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->m_chosen, 0);
  f.Key(VK_RIGHT);  // first cell
  f.Key(VK_LEFT);   // from cell 0 to the default box
  f.Key(VK_RETURN);
  EXPECT_EQ(f.picker.GetPickedColour(), (COLORREF)CLR_DEFAULT);
  std::vector<UINT> m = f.parent.Messages();
  ASSERT_GE(m.size(), 3u);
  // Closed up, chosen, and changed from what the button held.
  EXPECT_EQ(std::vector<UINT>(m.end() - 3, m.end()),
            (std::vector<UINT>{CPN_SELCHANGE + 2, CPN_SELCHANGE + 3, CPN_SELCHANGE}));
  // Opened again on the default colour, the default box is the marked one.
  popup = f.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->m_chosen, kColourDefault);
  f.Key(VK_ESCAPE);
}

// A colour outside the table marks the custom box; choosing it opens the
// colour dialog, whose Cancel ends the choice as cancelled.
TEST(ColourPicker, CustomBoxGoesThroughTheColourDialog) {
  AfxTestHook hook;
  hook.AnswerColorDialog(FALSE, 0);
  hook.AnswerColorDialog(TRUE, RGB(1, 2, 3));
  PickerFixture f(RGB(10, 20, 30));
  const struct {
    COLORREF expected;
    std::vector<UINT> ending;
  } rounds[] = {{RGB(10, 20, 30), {CPN_SELCHANGE + 2, CPN_SELCHANGE + 4}},
                {RGB(1, 2, 3), {CPN_SELCHANGE + 2, CPN_SELCHANGE + 3, CPN_SELCHANGE}}};
  for (const auto& round : rounds) {
    CPickerPopup* popup = f.Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_chosen, kColourCustom);
    f.Key(VK_LEFT);  // nothing hovered: from cell 0 to the default box
    f.Key(VK_LEFT);  // and on to the custom box
    EXPECT_EQ(popup->m_hover, kColourCustom);
    EXPECT_EQ(f.parent.got.back().colour, RGB(10, 20, 30));  // hovering it sends the colour it opened with
    f.Key(VK_RETURN);
    EXPECT_EQ(f.picker.GetPickedColour(), round.expected);
    std::vector<UINT> m = f.parent.Messages();
    ASSERT_GE(m.size(), round.ending.size());
    EXPECT_EQ(std::vector<UINT>(m.end() - round.ending.size(), m.end()), round.ending);
  }
}

TEST(ColourPicker, PopupNearTheBottomOpensAboveTheButton) {
  int sh = ::GetSystemMetrics(SM_CYSCREEN);
  PickerFixture f(RGB(0, 0, 0), sh - 40);
  CPickerPopup* popup = f.Open();
  ASSERT_NE(popup, nullptr);
  CRect button, window;
  f.picker.GetWindowRect(&button);
  popup->GetWindowRect(&window);
  EXPECT_EQ(window.bottom, button.top);
  EXPECT_LE(window.bottom, sh);
  f.Key(VK_ESCAPE);
}

TEST(ColourPicker, TextModePicksTheTextColour) {
  PickerFixture f(RGB(0, 0, 255));
  f.picker.SetSelectionMode(CP_MODE_TEXT);
  EXPECT_EQ(f.picker.GetPickedColour(), ::GetSysColor(COLOR_BTNTEXT));
  f.picker.SetPickedColour(RGB(255, 0, 0));
  EXPECT_EQ(f.picker.GetTextColour(), RGB(255, 0, 0));
  EXPECT_EQ(f.picker.GetBkColour(), RGB(0, 0, 255));
}
