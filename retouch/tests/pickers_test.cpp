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
