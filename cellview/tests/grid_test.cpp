// The grid control on the offscreen platform: model, layout, mouse and
// keyboard gestures, the in-place editor and the notifications its parent
// receives, and the pixels it paints.
#include "ExGridCtrl.h"

#include <gtest/gtest.h>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QTextCharFormat>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

class GuiEnv : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

struct Note {
  int code;
  UINT_PTR id;
  int row, col;
  std::string text;
  short button, keyCode, editKind;
};

// A parent window that records every notification of its children.
class Sink : public CWnd {
 public:
  std::vector<Note> notes;
  std::function<LRESULT(tagNM_EXGRIDVIEW*)> answer;
  std::vector<int> Codes(bool withMoves = false) const {
    std::vector<int> v;
    for (const Note& n : notes)
      if (withMoves || n.code != EXGN_MOUSEMOVE) v.push_back(n.code);
    return v;
  }
  int Count(int code) const {
    int k = 0;
    for (const Note& n : notes) k += n.code == code;
    return k;
  }

 protected:
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* nm = reinterpret_cast<tagNM_EXGRIDVIEW*>(lParam);
    LRESULT r = answer ? answer(nm) : 0;
    notes.push_back({(int)nm->hdr.code, nm->hdr.idFrom, nm->row, nm->col, (LPCTSTR)nm->text, nm->button,
                     nm->keyCode, nm->editKind});
    *pResult = r;
    return TRUE;
  }
};

class TestGrid : public CExGridCtrl {
 public:
  using CExGridCtrl::SendMessageToParent;
};

const UINT kGridId = 1234;

class GridTest : public ::testing::Test {
 protected:
  Sink parent;
  TestGrid grid;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600),
                                nullptr, 0));
    grid.SetScrollBars(0);
  }
  void Make(int rows, int cols, int width = 600, int height = 400) {
    ASSERT_TRUE(grid.Create("ExGridCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, kGridId));
    grid.SetRows(rows);
    grid.SetCols(cols);
    parent.notes.clear();
  }
  void Click(int x, int y, UINT flags = 0) {
    grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(x, y));
    grid.SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(x, y));
  }
  // Centre of a cell at the default sizes (96 x 16 pixels plus a grid line).
  static CPoint At(int row, int col) { return CPoint(col * 97 + 40, row * 17 + 8); }
  CGridEditBox* Editor() { return grid.GetEditFrame() ? &grid.GetEditFrame()->m_edit : nullptr; }
  void EditorKey(UINT vk) {
    ASSERT_NE(nullptr, Editor());
    Editor()->SendMessage(WM_KEYDOWN, vk, 0);
  }
  // The modifier state comes from the keyboard: press or release Shift on the
  // grid's widget (Qt reports a modifier key's own event with that modifier
  // flipped, so the press carries none and the release carries Shift).
  void Shift(bool down) {
    auto* w = static_cast<QWidget*>(AfxGetQWidget(grid.m_hWnd));
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Shift,
                down ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(w, &e);
    if (!down) {
      // Leave the application's modifier state clear for the following tests.
      QKeyEvent clear(QEvent::KeyPress, 0, Qt::NoModifier);
      QApplication::sendEvent(w, &clear);
    }
  }
  QImage Grab() { return static_cast<QWidget*>(AfxGetQWidget(grid.m_hWnd))->grab().toImage(); }
};

COLORREF Px(const QImage& img, int x, int y) {
  QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

bool HasInk(const QImage& img, const CRect& rc, COLORREF back) {
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (Px(img, x, y) != back) return true;
  return false;
}

}  // namespace

// ---- model ------------------------------------------------------------------------

TEST_F(GridTest, FreshControlDefaults) {
  EXPECT_EQ(3, grid.GetRows());
  EXPECT_EQ(3, grid.GetCols());
  EXPECT_EQ(1, grid.GetFixedRows());
  EXPECT_EQ(1, grid.GetFixedCols());
  EXPECT_EQ(1, grid.GetRow());
  EXPECT_EQ(1, grid.GetCol());
  EXPECT_EQ(7, grid.GetSelectMode());
  EXPECT_EQ(1440, grid.GetColWidth(2));
  EXPECT_EQ(grid.GetStdColWidth(), grid.GetColWidth(0));
  EXPECT_EQ(240, grid.GetRowHeight(1));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      EXPECT_STREQ("", grid.GetTextMatrix(r, c));
      EXPECT_EQ(0xFFFFFFFFu, grid.GetCellColor(r, c));
      EXPECT_EQ(0xFFFFFFFFu, grid.GetCellBackColor(r, c));
    }
  CExGridCtrl fresh;
  EXPECT_EQ(3, fresh.GetScrollBars());
}

TEST_F(GridTest, ShapeChangesKeepSurvivingCellsAndTheCurrentCell) {
  Make(4, 4);
  grid.SetTextMatrix(1, 1, "a");
  grid.SetTextMatrix(1, 3, "gone");
  grid.SetCols(2);
  grid.SetCols(4);
  EXPECT_STREQ("a", grid.GetTextMatrix(1, 1));
  EXPECT_STREQ("", grid.GetTextMatrix(1, 3));

  grid.InsertRow(1, 2);
  EXPECT_EQ(6, grid.GetRows());
  EXPECT_STREQ("a", grid.GetTextMatrix(3, 1));
  grid.DeleteRow(1, 2);
  EXPECT_STREQ("a", grid.GetTextMatrix(1, 1));
  grid.InsertCol(0, 1);
  EXPECT_STREQ("a", grid.GetTextMatrix(1, 2));
  grid.DeleteCol(0, 1);
  EXPECT_STREQ("a", grid.GetTextMatrix(1, 1));

  grid.SetRows(1);
  EXPECT_EQ(-1, grid.GetRow());
  EXPECT_EQ(-1, grid.GetCol());
  grid.SetRows(2);
  EXPECT_EQ(1, grid.GetRow());
  EXPECT_EQ(1, grid.GetCol());
  // Every shape change told the parent.
  EXPECT_GE(parent.Count(EXGN_CHANGED), 8);
}

TEST_F(GridTest, RefusedArgumentsChangeNothing) {
  Make(4, 4);
  grid.SetCellAlignment(1, 1, 3);
  grid.SetColWidth(1, 1500);
  struct Case {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"alignment 10", [&] { grid.SetCellAlignment(1, 1, 10); }},
      {"alignment -1", [&] { grid.SetCellAlignment(1, 1, -1); }},
      {"columns below fixed", [&] { grid.SetCols(0); }},
      {"rows below fixed", [&] { grid.SetRows(0); }},
      {"width out of range", [&] { grid.SetColWidth(1, 6000001); }},
      {"width of missing column", [&] { grid.SetColWidth(9, 100); }},
      {"height out of range", [&] { grid.SetRowHeight(1, 14401); }},
      {"insert zero columns", [&] { grid.InsertCol(1, 0); }},
      {"delete past the end", [&] { grid.DeleteRow(3, 2); }},
      {"delete negative", [&] { grid.DeleteCol(-1, 1); }},
      {"fixed rows = rows", [&] { grid.SetFixedRows(4); }},
      {"select mode 8", [&] { grid.SetSelectMode(8); }},
      {"scroll bars 4", [&] { grid.SetScrollBars(4); }},
      {"text out of range", [&] { grid.SetTextMatrix(9, 9, "x"); }},
      {"move outside", [&] { grid.MoveCurrent(0, 1); }},
      {"history count is read-only", [&] { grid.SetHistoryCount(5); }},
      {"editor call without editor", [&] { grid.SetControlText("x"); }},
  };
  for (const Case& c : cases) {
    c.call();
    SCOPED_TRACE(c.what);
    EXPECT_EQ(4, grid.GetRows());
    EXPECT_EQ(4, grid.GetCols());
    EXPECT_EQ(1, grid.GetFixedRows());
    EXPECT_EQ(3, grid.GetCellAlignment(1, 1));
    EXPECT_EQ(1500, grid.GetColWidth(1));
    EXPECT_EQ(240, grid.GetRowHeight(1));
    EXPECT_EQ(7, grid.GetSelectMode());
    EXPECT_EQ(0, grid.GetScrollBars());
    EXPECT_EQ(0, grid.GetHistoryCount());
  }
  // Getters out of range give their fallbacks.
  EXPECT_STREQ("", grid.GetTextMatrix(-1, 0));
  EXPECT_EQ(0, grid.GetColWidth(99));
  EXPECT_EQ(0, grid.GetCellData(99, 0));
  EXPECT_STREQ("", grid.GetHistoryList(0));
  int r1 = 77;
  EXPECT_EQ(-1, grid.GetSelRange(5, &r1, nullptr, nullptr, nullptr));
  EXPECT_EQ(77, r1);
  EXPECT_EQ(-1, grid.InsertHistory("x", 3));
  EXPECT_TRUE(grid.GetControlText().IsEmpty());
}

TEST_F(GridTest, RequestedCellsAreAskedForUntilTheParentFillsThem) {
  Make(3, 3);
  parent.answer = [&](tagNM_EXGRIDVIEW* nm) -> LRESULT {
    if ((int)nm->hdr.code == EXGN_REQUESTVALUE) grid.SetTextMatrix(nm->row, nm->col, "filled");
    return 0;
  };
  grid.SetIsRequestValue(1, 1, 1);
  EXPECT_EQ(1, grid.GetIsRequestValue(1, 1));
  EXPECT_STREQ("", grid.GetTextMatrix(1, 1));  // reading does not ask
  Grab();
  EXPECT_EQ(1, parent.Count(EXGN_REQUESTVALUE));
  EXPECT_STREQ("filled", grid.GetTextMatrix(1, 1));
  EXPECT_EQ(0, grid.GetIsRequestValue(1, 1));
  Grab();
  EXPECT_EQ(1, parent.Count(EXGN_REQUESTVALUE));
  // A colour set on a requested slot keeps the request.
  grid.SetIsRequestValue(2, 2, 1);
  grid.SetCellColor(2, 2, RGB(1, 2, 3));
  EXPECT_EQ(1, grid.GetIsRequestValue(2, 2));
  grid.SetTextMatrix(2, 2, "x");
  EXPECT_EQ(0, grid.GetIsRequestValue(2, 2));
}

// ---- layout and scrolling ---------------------------------------------------------

TEST_F(GridTest, HitTestAndVisibility) {
  Make(5, 4, 600, 400);
  struct Case {
    int x, y, result, row, col;
  } cases[] = {
      {10, 5, 3, 0, 0},      // corner
      {150, 5, 1, 0, 1},     // column header
      {10, 40, 2, 2, 0},     // row header
      {150, 40, 0, 2, 1},    // data cell
      {96, 16, 3, 0, 0},     // grid lines belong to the cell before them
      {97, 17, 0, 1, 1},
      {390, 40, -1, -1, -1},  // right of the last column
      {150, 90, -1, -1, -1},  // below the last row
  };
  for (const Case& c : cases) {
    int row = 9, col = 9;
    EXPECT_EQ(c.result, grid.HitTest(c.x, c.y, &row, &col)) << c.x << "," << c.y;
    EXPECT_EQ(c.row, row);
    EXPECT_EQ(c.col, col);
  }
  CRect rc;
  EXPECT_TRUE(grid.GetCellRect(rc, 2, 1));
  EXPECT_EQ(CRect(97, 34, 193, 50), rc);
  grid.SetColWidth(2, 0);  // back to the standard width
  EXPECT_EQ(grid.GetStdColWidth(), grid.GetColWidth(2));
  EXPECT_TRUE(grid.IsColVisibleFull(3));
  EXPECT_TRUE(grid.IsRowVisibleFull(4));
  // A new standard width moves every column that follows it; a width out of
  // range changes nothing.
  grid.SetStdColWidth(720);
  grid.SetStdRowHeight(0);
  EXPECT_EQ(720, grid.GetColWidth(2));
  EXPECT_EQ(240, grid.GetRowHeight(1));
  EXPECT_TRUE(grid.GetCellRect(rc, 2, 2));
  EXPECT_EQ(CRect(98, 34, 146, 50), rc);
  EXPECT_EQ(-1, grid.HitTest(300, 40, nullptr, nullptr));
}

TEST_F(GridTest, ScrollingStopsAtTheLargestTopRow) {
  // 100 rows of 17 pixels in a client of 171 pixels: the header and 9 rows fit.
  Make(100, 3, 400, 171);
  EXPECT_TRUE(grid.IsRowVisibleFull(9));
  EXPECT_FALSE(grid.IsRowVisibleFull(10));
  grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(10, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_PAGEUP);
  EXPECT_EQ(1, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(2, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_BOTTOM);
  int maxTop = grid.GetTopRow();
  EXPECT_EQ(91, maxTop);
  grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(maxTop, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(maxTop, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_TOP);
  EXPECT_EQ(1, grid.GetTopRow());
  // Selecting rows out of view leaves the view; moving the current cell scrolls.
  grid.SelectRow(50, 52);
  EXPECT_EQ(1, grid.GetTopRow());
  grid.MoveCurrent(50, 1);
  EXPECT_EQ(42, grid.GetTopRow());
  grid.SendMessage(WM_VSCROLL, SB_TOP);
  grid.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
  EXPECT_EQ(1, grid.GetLeftCol());  // all columns fit: nothing to scroll
  // Moving the current cell below the view scrolls it into view.
  grid.MoveCurrent(50, 1);
  EXPECT_TRUE(grid.IsRowVisibleFull(50));
  EXPECT_LE(grid.GetTopRow(), 50);
}

// ---- mouse, selection and notifications ----------------------------------------------

TEST_F(GridTest, ClickOnADataCellReportsInOrder) {
  Make(5, 4);
  CPoint p = At(2, 2);
  Click(p.x, p.y);
  EXPECT_EQ((std::vector<int>{EXGN_MOUSEDOWN, EXGN_CHANGEROW, EXGN_MOUSEUP, EXGN_CLICKCELL}), parent.Codes());
  for (const Note& n : parent.notes) EXPECT_EQ(kGridId, n.id);
  EXPECT_EQ(2, parent.notes[1].row);
  EXPECT_EQ(1, parent.notes[3].button);
  EXPECT_EQ(2, parent.notes[3].row);
  EXPECT_EQ(2, parent.notes[3].col);
  int r1, c1, r2, c2;
  EXPECT_EQ(0, grid.GetSelRange(0, &r1, &c1, &r2, &c2));
  EXPECT_EQ(2, r1);
  EXPECT_EQ(2, c1);
  EXPECT_EQ(2, r2);
  EXPECT_EQ(2, c2);
}

TEST_F(GridTest, RowHeaderClickDependsOnTheSelectMode) {
  Make(5, 4);
  grid.SetSelectMode(0);
  CPoint p = At(3, 0);
  Click(p.x, p.y);
  EXPECT_EQ((std::vector<int>{EXGN_MOUSEDOWN, EXGN_MOUSEUP, EXGN_CLICKCELL}), parent.Codes());
  EXPECT_EQ(1, grid.GetRow());

  grid.SetSelectMode(7);
  parent.notes.clear();
  Click(p.x, p.y);
  EXPECT_EQ((std::vector<int>{EXGN_MOUSEDOWN, EXGN_CHANGEROW, EXGN_MOUSEUP, EXGN_CLICKCELL}), parent.Codes());
  int r1, r2;
  EXPECT_EQ(1, grid.GetSelRange(0, &r1, nullptr, &r2, nullptr));
  EXPECT_EQ(3, r1);
  EXPECT_EQ(3, r2);
}

TEST_F(GridTest, CtrlClickKeepsTheEarlierSelectionAsARange) {
  Make(6, 4);
  CPoint a = At(1, 1), b = At(3, 2);
  Click(a.x, a.y);
  Click(b.x, b.y, MK_CONTROL);
  EXPECT_EQ(2, grid.GetSelRangeCount());
  int r1, c1, r2, c2;
  EXPECT_EQ(0, grid.GetSelRange(1, &r1, &c1, &r2, &c2));
  EXPECT_EQ(-1, r1);
  EXPECT_EQ(-1, c1);
  EXPECT_EQ(1, r2);
  EXPECT_EQ(1, c2);
  // A plain click drops the saved ranges.
  Click(a.x, a.y);
  EXPECT_EQ(1, grid.GetSelRangeCount());
}

TEST_F(GridTest, ShiftClickAndShiftArrowMakeBlocks) {
  Make(6, 4);
  CPoint a = At(1, 1), b = At(3, 3);
  Click(a.x, a.y);
  Click(b.x, b.y, MK_SHIFT);
  int r1, c1, r2, c2;
  EXPECT_EQ(3, grid.GetSelRange(0, &r1, &c1, &r2, &c2));
  EXPECT_EQ(CRect(1, 1, 3, 3), CRect(c1, r1, c2, r2));

  Click(a.x, a.y);
  Shift(true);
  grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  Shift(false);

  EXPECT_EQ(3, grid.GetSelRange(0, &r1, &c1, &r2, &c2));
  EXPECT_EQ(CRect(1, 1, 1, 2), CRect(c1, r1, c2, r2));
  EXPECT_EQ(2, grid.GetRow());
  // Without Shift an arrow moves the single current cell and reports the row.
  parent.notes.clear();
  grid.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(0, grid.GetSelRange(0, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(3, grid.GetRow());
  EXPECT_EQ((std::vector<int>{EXGN_KEYDOWN, EXGN_CHANGEROW}), parent.Codes());
}

TEST_F(GridTest, DraggingBelowTheGridGrowsTheBlockWithTheTimer) {
  Make(100, 3, 400, 171);
  CPoint a = At(2, 1);
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x, 60));
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(a.x, 300));
  int before = grid.GetTopRow();
  for (int i = 0; i < 10; ++i) grid.SendMessage(WM_TIMER, 1, 0);
  EXPECT_GT(grid.GetTopRow(), before);
  EXPECT_EQ(1, grid.GetLeftCol());
  grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(a.x, 300));
  int r1, r2;
  EXPECT_EQ(3, grid.GetSelRange(0, &r1, nullptr, &r2, nullptr));
  EXPECT_EQ(2, r1);
  EXPECT_GT(r2, 9);
}

TEST_F(GridTest, ColumnResizeByMouseKeepsTheMinimumWidth) {
  Make(4, 4);
  grid.SetIsColResize(1);
  int edge = 97 + 96;  // right edge of column 1
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge + 2, 5));
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 50, 5));
  grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(edge + 50, 5));
  EXPECT_EQ((edge + 50 - 97) * 15, grid.GetColWidth(1));
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge + 50 - 2, 5));
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(97 + 5, 5));  // left of the allowed range: ignored
  grid.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(97 + 8, 5));
  grid.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(97 + 5, 5));
  EXPECT_EQ(8 * 15, grid.GetColWidth(1));
  EXPECT_EQ(0, parent.Count(EXGN_CLICKCELL));
}

TEST_F(GridTest, NotificationsGoToTheOwnerWhenOneIsSet) {
  Sink owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
  Make(3, 3);
  grid.SetOwner(&owner);
  grid.SetTextMatrix(1, 1, "x");
  EXPECT_EQ((std::vector<int>{EXGN_CHANGED, EXGN_CHANGECELL}), owner.Codes());
  EXPECT_TRUE(parent.notes.empty());

  TestGrid loose;  // no window: nothing is sent
  tagNM_EXGRIDVIEW nm;
  nm.hdr.code = (UINT)EXGN_CHANGED;
  EXPECT_EQ(0, loose.SendMessageToParent(&nm));
}

// ---- in-place editor ----------------------------------------------------------------

TEST_F(GridTest, EnterCommitsEscapeCancels) {
  Make(4, 4);
  grid.SetTextMatrix(1, 1, "old");
  parent.notes.clear();
  grid.ShowEdit(1, 1, 0);
  ASSERT_EQ(1, grid.GetVisibleCtrl());
  EXPECT_STREQ("old", grid.GetControlText());
  Editor()->SetWindowText("new");
  EditorKey(VK_RETURN);
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  EXPECT_STREQ("new", grid.GetTextMatrix(1, 1));
  EXPECT_EQ((std::vector<int>{EXGN_CONTROLKEYDOWN, EXGN_ENDEDITING, EXGN_CHANGED, EXGN_CHANGECELL}), parent.Codes());
  EXPECT_EQ("new", parent.notes[1].text);

  parent.notes.clear();
  grid.ShowEdit(1, 1, 0);
  Editor()->SetWindowText("dropped");
  EditorKey(VK_ESCAPE);
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  EXPECT_STREQ("new", grid.GetTextMatrix(1, 1));
  EXPECT_EQ(0, parent.Count(EXGN_ENDEDITING));
}

// Japanese typed into the text box, from a kana keyboard and committed by an
// input method: each double-byte character reaches the parent as one code,
// lead byte high, and the text box holds the characters.
TEST_F(GridTest, DoubleByteCharactersAreReportedAsOneCode) {
  Make(4, 4);
  grid.ShowEdit(1, 1, 0);
  ASSERT_NE(nullptr, Editor());
  auto* box = static_cast<QWidget*>(AfxGetQWidget(Editor()->m_hWnd));
  parent.notes.clear();
  QKeyEvent kana(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(u8"\u3042"));  // あ
  QApplication::sendEvent(box, &kana);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"\u65e5\u672ca"));  // 日本a
  QApplication::sendEvent(box, &commit);
  std::vector<unsigned> codes;
  for (const Note& n : parent.notes)
    if (n.code == EXGN_CONTROLKEYPRESS) codes.push_back((unsigned short)n.keyCode);
  EXPECT_EQ((std::vector<unsigned>{0x82A0, 0x93FA, 0x967B, 'a'}), codes);
  EXPECT_STREQ("あ日本a", grid.GetControlText());
}

TEST_F(GridTest, TheParentMayReplaceTheCommittedText) {
  Make(4, 4);
  parent.answer = [](tagNM_EXGRIDVIEW* nm) -> LRESULT {
    if ((int)nm->hdr.code == EXGN_ENDEDITING) nm->text = "checked";
    return 0;
  };
  grid.ShowEdit(2, 2, 0);
  Editor()->SetWindowText("typed");
  grid.HideControl();
  EXPECT_STREQ("checked", grid.GetTextMatrix(2, 2));
}

TEST_F(GridTest, TabCommitsMovesDownAndReportsEnter) {
  Make(5, 4);
  grid.MoveCurrent(1, 2);
  grid.ShowEdit(-1, -1, 0);
  Editor()->SetWindowText("t");
  parent.notes.clear();
  EditorKey(VK_TAB);
  EXPECT_STREQ("t", grid.GetTextMatrix(1, 2));
  EXPECT_EQ(2, grid.GetRow());
  std::vector<int> codes = parent.Codes();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(EXGN_KEYPRESS, codes.back());
  EXPECT_EQ(13, parent.notes.back().keyCode);
  EXPECT_EQ(1, parent.Count(EXGN_CHANGEROW));
}

TEST_F(GridTest, EditorButtonCommitsThenAsksTheParent) {
  Make(4, 4);
  LRESULT answer = 0;
  parent.answer = [&](tagNM_EXGRIDVIEW* nm) -> LRESULT {
    return (int)nm->hdr.code == EXGN_CLICKEDITBUTTON ? answer : 0;
  };
  grid.ShowEdit(1, 1, 1);
  ASSERT_EQ(2, grid.GetVisibleCtrl());
  Editor()->SetWindowText("v");
  parent.notes.clear();
  grid.fireClickEditButton();
  EXPECT_EQ((std::vector<int>{EXGN_ENDEDITING, EXGN_CHANGED, EXGN_CHANGECELL, EXGN_CLICKEDITBUTTON}),
            parent.Codes());
  EXPECT_EQ(1, parent.notes.back().editKind);
  EXPECT_EQ(2, grid.GetVisibleCtrl());  // kept open
  answer = -1;
  grid.fireClickEditButton();
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  EXPECT_STREQ("v", grid.GetTextMatrix(1, 1));
}

// The button pressed and released with the mouse, as a person does: the
// grid must not take the press and close the editor under it.
TEST_F(GridTest, EditorButtonClickedWithTheMouseAsksTheParent) {
  Make(4, 4);
  grid.ShowEdit(1, 1, 1);
  ASSERT_EQ(2, grid.GetVisibleCtrl());
  CGridEditFrame* frame = grid.GetEditFrame();
  ASSERT_NE(nullptr, frame);
  auto* button = static_cast<QWidget*>(AfxGetQWidget(frame->m_button.m_hWnd));
  ASSERT_NE(nullptr, button);
  parent.notes.clear();
  QPointF at(button->width() / 2.0, button->height() / 2.0);
  QPointF global = button->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(button, &press);
  EXPECT_EQ(2, grid.GetVisibleCtrl()) << "the press closed the editor";
  ASSERT_NE(nullptr, grid.GetEditFrame());
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(button, &release);
  EXPECT_EQ(1, parent.Count(EXGN_CLICKEDITBUTTON));
}

TEST_F(GridTest, ShowEditRefusesHiddenCellsAndBadKinds) {
  Make(100, 3, 400, 171);
  grid.ShowEdit(50, 1, 0);
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  grid.ShowEdit(1, 1, 6);
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  grid.ShowEdit(1, 1, 0);
  EXPECT_EQ(1, grid.GetVisibleCtrl());
  // Scrolling the edited cell out of view commits and closes the editor.
  Editor()->SetWindowText("kept");
  grid.SendMessage(WM_VSCROLL, SB_PAGEDOWN);
  EXPECT_EQ(0, grid.GetVisibleCtrl());
  EXPECT_STREQ("kept", grid.GetTextMatrix(1, 1));
}

TEST_F(GridTest, HistoryCompletesThePrefix) {
  Make(4, 4);
  grid.SetIsAllowHistory(1);
  grid.InsertHistory("abc", -1);
  grid.InsertHistory("abd", -1);
  grid.InsertHistory("xyz", 0);
  EXPECT_EQ(3, grid.GetHistoryCount());
  grid.DeleteHistory(0);
  grid.ShowEdit(1, 1, 0);
  Editor()->SetWindowText("ab");
  Editor()->SendMessage(EM_SETSEL, 2, 2);
  EditorKey(VK_DOWN);
  EXPECT_STREQ("abc", grid.GetControlText());
  short s = 0, e = 0;
  grid.GetSelControl(&s, &e);
  EXPECT_EQ(2, s);
  EXPECT_EQ(3, e);
  EditorKey(VK_DOWN);
  EXPECT_STREQ("abd", grid.GetControlText());
  // The direct search walks circularly and never offers a non-match.
  EXPECT_STREQ("abc", grid.searchHistory("ab", 1));
  EXPECT_STREQ("", grid.searchHistory("q", 0));
}

// ---- drawing --------------------------------------------------------------------

TEST(GridText, LineBreakingAndLineEnds) {
  Sink parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  CExGridCtrl grid;
  EXPECT_EQ(0, grid.CalcMultiLines(100, "A"));  // no window, no device context
  ASSERT_TRUE(grid.Create("ExGridCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 1));
  EXPECT_EQ(2, grid.CalcMultiLines(100, "A\r\nB"));
  EXPECT_EQ(2, grid.CalcMultiLines(100, "A\rB"));
  EXPECT_EQ(3, grid.CalcMultiLines(100, "A\n\nB"));
  EXPECT_EQ(1, grid.CalcMultiLines(100, "A\n"));
  // A word wider than the width breaks inside; every line keeps a character.
  EXPECT_GT(grid.CalcMultiLines(20, "WWWWWWWWWWWW"), 2);
  EXPECT_EQ(5, grid.CalcMultiLines(1, "WWWWW"));
}

TEST_F(GridTest, PaintsSelectionOutsideAreaAndCurrentCellFrame) {
  Make(4, 3, 400, 120);
  grid.SetBackColorSel(RGB(0, 0, 200));
  grid.SetBackColorFix(RGB(200, 200, 200));
  grid.MoveCurrent(1, 1);
  grid.SelectRow(2, 3);
  QImage img = Grab();
  // Right of the last column's line and below the last row's line: the outside colour.
  EXPECT_EQ(0x808080u, Px(img, 3 * 97 + 5, 30));
  EXPECT_EQ(0x808080u, Px(img, 50, 4 * 17 + 5));
  // Rows 2 and 3 are selected across the data columns; row 2 holds the current cell.
  EXPECT_EQ(RGB(0, 0, 200), Px(img, 97 + 50, 3 * 17 + 8));
  EXPECT_EQ(RGB(0, 0, 200), Px(img, 2 * 97 + 50, 2 * 17 + 8));
  EXPECT_EQ(RGB(0xA0, 0xA0, 0xA0), Px(img, 97, 2 * 17 + 8));  // current cell frame
  // A header cell is filled with the fixed colour inside its 3D frame.
  EXPECT_EQ(RGB(200, 200, 200), Px(img, 50, 8));
}

TEST_F(GridTest, GeneralAlignmentPutsNumbersRight) {
  Make(3, 3, 400, 120);
  grid.SetColWidth(1, 200 * 15);
  grid.SetTextMatrix(1, 1, " 42 ");
  grid.SetTextMatrix(2, 1, "42a");
  grid.MoveCurrent(1, 2);
  QImage img = Grab();
  COLORREF back = Px(img, 97 + 100, 17 + 1);
  CRect leftHalf(97 + 2, 17 + 2, 97 + 100, 17 + 15), rightHalf(97 + 100, 17 + 2, 97 + 198, 17 + 15);
  EXPECT_FALSE(HasInk(img, leftHalf, back));
  EXPECT_TRUE(HasInk(img, rightHalf, back));
  leftHalf.OffsetRect(0, 17);
  rightHalf.OffsetRect(0, 17);
  EXPECT_TRUE(HasInk(img, leftHalf, back));
  EXPECT_FALSE(HasInk(img, rightHalf, back));
}

// A grid that gives up its header column or row shows it first, as a grid
// set up without one does; a view scrolled by the user stays where it is.
TEST_F(GridTest, FewerFixedColumnsOrRowsShowTheFirstOneUnlessScrolled) {
  Make(4, 3, 400, 120);
  grid.SetTextMatrix(1, 0, "WWW");
  grid.SetTextMatrix(0, 1, "WWW");
  grid.SetFixedCols(0);
  grid.SetFixedRows(0);
  EXPECT_EQ(0, grid.GetLeftCol());
  EXPECT_EQ(0, grid.GetTopRow());
  QImage img = Grab();
  COLORREF back = Px(img, 60, 17 + 14);
  EXPECT_TRUE(HasInk(img, CRect(2, 17 + 2, 90, 17 + 15), back)) << "column 0 is not painted";
  EXPECT_TRUE(HasInk(img, CRect(97 + 2, 2, 97 + 90, 15), back)) << "row 0 is not painted";

  grid.SetFixedCols(1);
  grid.SetLeftCol(2);
  grid.SetFixedCols(0);
  EXPECT_EQ(2, grid.GetLeftCol());
}

// ---- dialog templates ---------------------------------------------------------------

TEST(GridDialog, ATemplatePlacesTheGridByClassName) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(100, nullptr));
  CWnd* item = dlg.GetDlgItem(1001);
  ASSERT_NE(nullptr, item);
  EXPECT_STREQ("ExGridCtrl", item->GetClassName());
  CExGridCtrl* grid = DYNAMIC_DOWNCAST(CExGridCtrl, item);
  ASSERT_NE(nullptr, grid);
  grid->SetTextMatrix(1, 1, "x");
  EXPECT_STREQ("x", grid->GetTextMatrix(1, 1));
  // The dialog's own object takes the window over.
  CExGridCtrl mine;
  ASSERT_TRUE(mine.SubclassDlgItem(1001, &dlg));
  EXPECT_EQ(3, mine.GetRows());
  dlg.DestroyWindow();
}

// ---- typing on a cell that is not in edit ----------------------------------------------------

namespace {

// How the programs' forms open the editor when a character is typed on the
// grid: the cell's text goes and the typing goes on in the editor, or the
// form writes the character it was told of into the editor itself (with the
// caret left before it, or put after it).
enum class Opener { Empty, WritesTheCharacter, WritesItAndMovesTheCaret };
const Opener kOpeners[] = {Opener::Empty, Opener::WritesTheCharacter, Opener::WritesItAndMovesTheCaret};

void OpenEditorOnTyping(Sink& parent, CExGridCtrl& grid, Opener how = Opener::Empty) {
  parent.answer = [&grid, how](tagNM_EXGRIDVIEW* nm) -> LRESULT {
    if ((int)nm->hdr.code == EXGN_KEYPRESS && !grid.GetVisibleCtrl() && nm->keyCode >= 32) {
      grid.SetTextMatrix(grid.GetRow(), grid.GetCol(), "");
      grid.ShowEdit(-1, -1, 0);
      if (how != Opener::Empty) {
        char typed[2] = {(char)nm->keyCode, 0};
        grid.SetControlText(typed);
        if (how == Opener::WritesItAndMovesTheCaret) grid.SetSelControl(1, 1);
      }
    }
    return 0;
  };
}

QWidget* GridWidget(CExGridCtrl& grid) { return static_cast<QWidget*>(AfxGetQWidget(grid.m_hWnd)); }

// Focus as the window system gives it: the grid's window active, the grid
// holding the keyboard.
void FocusGrid(CWnd& parent, CExGridCtrl& grid) {
  QWidget* top = static_cast<QWidget*>(AfxGetQWidget(parent.m_hWnd));
  top->show();
  QApplication::setActiveWindow(top);
  grid.SetFocus();
}

}  // namespace

TEST_F(GridTest, KeysTypedOnACellArriveWholeInTheEditorTheyOpen) {
  Make(4, 4);
  for (Opener how : kOpeners) {
  SCOPED_TRACE((int)how);
  grid.MoveCurrent(1, 1);
  grid.SetTextMatrix(1, 1, "old");
  OpenEditorOnTyping(parent, grid, how);
  FocusGrid(parent, grid);
  ASSERT_EQ(GridWidget(grid), QApplication::focusWidget());
  // Each key goes to the widget that has the keyboard when it comes, press
  // and release alike, as the window system sends them.
  for (const char* k : {"a", "b", "1"}) {
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(t, Qt::Key_A + (k[0] - 'a'), Qt::NoModifier, QString::fromLatin1(k));
      QApplication::sendEvent(QApplication::focusWidget(), &e);
    }
  }
  ASSERT_EQ(1, grid.GetVisibleCtrl());
  EXPECT_STREQ("ab1", grid.GetControlText());
  // Enter stores the text and gives the keyboard back to the grid, where the
  // next typing opens the cell again.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(QApplication::focusWidget(), &enter);
  EXPECT_STREQ("ab1", grid.GetTextMatrix(1, 1));
  EXPECT_EQ(GridWidget(grid), QApplication::focusWidget()) << "the keyboard left the grid";
  QKeyEvent c(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
  QApplication::sendEvent(QApplication::focusWidget(), &c);
  EXPECT_STREQ("c", grid.GetVisibleCtrl() ? (LPCTSTR)grid.GetControlText() : "(closed)");
  grid.HideControl();
  }
}

// An input method composing on a cell that is not in edit: the grid asks for
// the composition, shows where it stands (the current cell), opens the
// editor on its first change and hands the composition over; the editor
// shows the pre-edit without taking it as text, takes the keyboard when the
// composition ends, and the committed text is what the cell keeps.
TEST_F(GridTest, ACompositionOnACellGoesOnInTheEditorItOpens) {
  Make(4, 4);
  for (Opener how : kOpeners) {
  SCOPED_TRACE((int)how);
  grid.MoveCurrent(2, 1);
  grid.SetTextMatrix(2, 1, "old");
  OpenEditorOnTyping(parent, grid, how);
  FocusGrid(parent, grid);
  QObject* target = QApplication::focusWidget();
  ASSERT_EQ(GridWidget(grid), target);
  QInputMethodQueryEvent asked(Qt::ImEnabled | Qt::ImCursorRectangle);
  QApplication::sendEvent(target, &asked);
  EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool()) << "an input method would not compose on the grid";
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(cell, 2, 1));
  EXPECT_EQ(QRect(cell.left, cell.top, cell.Width(), cell.Height()), asked.value(Qt::ImCursorRectangle).toRect());

  // The pre-edit as an input method sends it: underlined, the caret after it.
  auto preedit = [](const QString& text) {
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QList<QInputMethodEvent::Attribute> attrs{
        {QInputMethodEvent::TextFormat, 0, (int)text.size(), underline},
        {QInputMethodEvent::Cursor, (int)text.size(), 1, QVariant()}};
    return QInputMethodEvent(text, attrs);
  };
  QInputMethodEvent first = preedit(QString::fromUtf8(u8"こ"));
  QApplication::sendEvent(QApplication::focusWidget(), &first);
  ASSERT_EQ(1, grid.GetVisibleCtrl()) << "the composition opened no editor";
  QWidget* box = static_cast<QWidget*>(AfxGetQWidget(Editor()->m_hWnd));
  // Until the composition ends the keyboard stays where the input method
  // composes (moved, Qt would commit it half done); the input method's
  // questions are the editor's, its candidates stand at the editor's caret.
  EXPECT_EQ(GridWidget(grid), QApplication::focusWidget());
  // The key that began the composition is let go (the input method takes
  // only presses): the composition goes on where it is.
  QKeyEvent letGo(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, "k");
  QApplication::sendEvent(QApplication::focusWidget(), &letGo);
  EXPECT_EQ(GridWidget(grid), QApplication::focusWidget());
  QInputMethodQueryEvent again(Qt::ImCursorRectangle);
  QApplication::sendEvent(QApplication::focusWidget(), &again);
  EXPECT_TRUE(QRect(cell.left, cell.top, cell.Width(), cell.Height()).contains(again.value(Qt::ImCursorRectangle).toRect().center()));
  EXPECT_STREQ("", grid.GetControlText()) << "the pre-edit is not text yet";
  QImage blank(box->size(), QImage::Format_RGB32);
  {
    // The editor as it paints with nothing in it.
    QInputMethodEvent none;
    QApplication::sendEvent(box, &none);
    blank = box->grab().toImage();
  }
  QInputMethodEvent more = preedit(QString::fromUtf8(u8"こうじ"));
  QApplication::sendEvent(QApplication::focusWidget(), &more);
  EXPECT_STREQ("", grid.GetControlText());
  EXPECT_NE(blank, box->grab().toImage()) << "the editor does not show the pre-edit";

  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"工事名"));
  QApplication::sendEvent(QApplication::focusWidget(), &commit);
  EXPECT_STREQ("工事名", grid.GetControlText());
  QCoreApplication::processEvents();
  EXPECT_EQ(box, QApplication::focusWidget()) << "the editor did not get the keyboard after the composition";
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(QApplication::focusWidget(), &enter);
  EXPECT_STREQ("工事名", grid.GetTextMatrix(2, 1));
  }
}
