// The styled list: the caller's item data kept in the style records, and
// the colours and fonts a cell resolves to from its cell, row and column
// records.
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QTreeView>
#include <QWidget>

#include <algorithm>

#include <string>
#include <vector>

#include "ListCtrlStyled.h"

namespace {

class StyledList : public ::testing::Test {
 protected:
  CWnd parent;
  CListCtrlStyled list;
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 400, 300), &parent, 5));
    list.InsertColumn(0, "a", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "b", LVCFMT_LEFT, 100);
    list.InsertColumn(2, "c", LVCFMT_LEFT, 100);
    for (int i = 0; i < 3; ++i) list.InsertItem(i, "row");
  }
  void TearDown() override { parent.DestroyWindow(); }
  COLORREF Text(int row, int col, BOOL selected = FALSE) {
    COLORREF t, b;
    list.ResolveCell(row, col, selected, t, b, nullptr);
    return t;
  }
  COLORREF Back(int row, int col, BOOL selected = FALSE) {
    COLORREF t, b;
    list.ResolveCell(row, col, selected, t, b, nullptr);
    return b;
  }
};

TEST_F(StyledList, UserDataLivesInTheRecords) {
  EXPECT_EQ(list.GetItemData(0), 0u);
  EXPECT_FALSE(list.SetItemData(0, 7));  // no user data yet
  EXPECT_TRUE(list.SetItem(0, 0, LVIF_PARAM, nullptr, 0, 0, 0, 30));
  EXPECT_TRUE(list.SetItemData(0, 31));
  EXPECT_EQ(list.GetItemData(0), 31u);
  list.InsertItem(LVIF_TEXT | LVIF_PARAM, 3, "x", 0, 0, 0, 10);
  LVITEM item = {};
  item.mask = LVIF_PARAM;
  item.iItem = 3;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.lParam, 10);
  item.iItem = 1;
  item.mask = LVIF_PARAM;
  ASSERT_TRUE(list.GetItem(&item));
  EXPECT_EQ(item.mask & LVIF_PARAM, 0u);  // a row without user data
  LVFINDINFO find = {};
  find.flags = LVFI_PARAM;
  find.lParam = 10;
  EXPECT_EQ(list.FindItem(&find), 3);
  // Sorting sees the user data; the styles go along with their rows.
  list.SetItem(1, 0, LVIF_PARAM, nullptr, 0, 0, 0, 20);
  list.SetItem(2, 0, LVIF_PARAM, nullptr, 0, 0, 0, 5);
  list.SetRowStyle(2, LS_TEXTCOLOR);
  list.SetRowTxtColor(2, RGB(1, 2, 3));
  list.SortItems([](LPARAM a, LPARAM b, LPARAM) { return (int)(a - b); }, 0);
  std::vector<DWORD_PTR> order;
  for (int i = 0; i < 4; ++i) order.push_back(list.GetItemData(i));
  EXPECT_EQ(order, (std::vector<DWORD_PTR>{5, 10, 20, 31}));
  EXPECT_EQ(Text(0, 1), RGB(1, 2, 3));
  EXPECT_TRUE(list.DeleteItem(0));
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(StyledList, ColoursFollowTheGates) {
  const COLORREF cellC = RGB(1, 0, 0), rowC = RGB(0, 1, 0), colC = RGB(0, 0, 1);
  COLORREF plain = Text(0, 1);
  struct Case {
    const char* what;
    DWORD cellStyle, rowStyle, colStyle;
    COLORREF text;
  } cases[] = {
      {"colours without their bit", 0, 0, 0, plain},
      {"row wins over column", 0, LS_TEXTCOLOR, LS_TEXTCOLOR, rowC},
      {"cell wins over both", LS_TEXTCOLOR, LS_TEXTCOLOR, LS_TEXTCOLOR, cellC},
      {"column alone", 0, 0, LS_TEXTCOLOR, colC},
      {"cell without column", LS_NOCOLSTYLE, 0, LS_TEXTCOLOR, plain},
      {"cell without column shows the row", LS_NOCOLSTYLE, LS_TEXTCOLOR, LS_TEXTCOLOR, rowC},
      {"column keeps the row away", 0, LS_TEXTCOLOR, LS_TEXTCOLOR | LS_NOROWSTYLE, colC},
      {"unless the row refuses the column first", 0, LS_TEXTCOLOR | LS_NOCOLSTYLE, LS_TEXTCOLOR | LS_NOROWSTYLE, rowC},
      {"cell without row", LS_NOROWSTYLE, LS_TEXTCOLOR, LS_TEXTCOLOR, colC},
  };
  for (const Case& c : cases) {
    list.SetItemTxtColor(1, 1, cellC);
    list.SetRowTxtColor(1, rowC);
    list.SetColTxtColor(1, colC);
    list.SetItemStyle(1, 1, c.cellStyle);
    list.SetRowStyle(1, c.rowStyle);
    list.SetColStyle(1, c.colStyle);
    EXPECT_EQ(Text(1, 1), c.text) << c.what;
  }
  // Backgrounds take the same way; other rows and columns keep their own.
  list.SetItemStyle(1, 1, 0);
  list.SetRowStyle(1, LS_BKCOLOR);
  list.SetRowBgColor(1, rowC);
  EXPECT_EQ(Back(1, 2), rowC);
  EXPECT_NE(Back(0, 1), rowC);
  EXPECT_EQ(Text(2, 1), colC);
}

TEST_F(StyledList, SelectedRowsUseTheirSelectedRecordsOrTheHighlight) {
  list.SetHighlightColor(RGB(0, 0, 128));
  list.SetHighlightTextColor(RGB(255, 255, 255));
  list.SetRowStyle(0, LS_TEXTCOLOR | LS_BKCOLOR);
  list.SetRowTxtColor(0, RGB(9, 9, 9));
  list.SetRowBgColor(0, RGB(8, 8, 8));
  EXPECT_EQ(Text(0, 0, TRUE), RGB(255, 255, 255));
  EXPECT_EQ(Back(0, 0, TRUE), RGB(0, 0, 128));
  list.SetRowSelectedStyle(0, LS_TEXTCOLOR);
  list.SetRowSelectedTxtColor(0, RGB(200, 0, 0));
  EXPECT_EQ(Text(0, 2, TRUE), RGB(200, 0, 0));
  EXPECT_EQ(Back(0, 2, TRUE), RGB(0, 0, 128));
  // The paint notification carries the same colours.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  NMLVCUSTOMDRAW cd = {};
  cd.nmcd.hdr.hwndFrom = list.GetSafeHwnd();
  cd.nmcd.hdr.idFrom = 5;
  cd.nmcd.hdr.code = NM_CUSTOMDRAW;
  cd.nmcd.dwItemSpec = 0;
  cd.iSubItem = 1;
  cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  parent.SendMessage(WM_NOTIFY, 5, (LPARAM)&cd);
  cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
  parent.SendMessage(WM_NOTIFY, 5, (LPARAM)&cd);
  EXPECT_EQ(cd.clrText, RGB(200, 0, 0));
  EXPECT_EQ(cd.clrTextBk, RGB(0, 0, 128));
}

TEST_F(StyledList, FontsMergeFromColumnRowAndCell) {
  COLORREF t, b;
  CFont* font = nullptr;
  list.ResolveCell(0, 1, FALSE, t, b, &font);
  EXPECT_EQ(font, nullptr);
  list.SetItemStyle(0, 1, LS_BOLD);
  list.ResolveCell(0, 1, FALSE, t, b, &font);
  ASSERT_NE(font, nullptr);
  LOGFONT lf;
  font->GetLogFont(&lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 0);
  list.SetRowStyle(0, LS_ITALIC | LS_UNDERLINE);
  list.ResolveCell(0, 1, FALSE, t, b, &font);
  ASSERT_NE(font, nullptr);
  font->GetLogFont(&lf);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(lf.lfUnderline, 1);
  // A cell that refuses the row keeps only its own.
  list.SetItemStyle(0, 1, LS_BOLD | LS_NOROWSTYLE);
  list.ResolveCell(0, 1, FALSE, t, b, &font);
  font->GetLogFont(&lf);
  EXPECT_EQ(lf.lfItalic, 0);
}

// What the list paints: a row's background, and a cell of another row
// whose column has its own text colour.
TEST_F(StyledList, ThePaintedListShowsTheColours) {
  list.SetItemText(1, 1, "ＷＷＷＷＷＷ");
  list.SetRowStyle(1, LS_BKCOLOR);
  list.SetRowBgColor(1, RGB(255, 0, 0));
  list.SetColStyle(2, LS_TEXTCOLOR);
  list.SetColTxtColor(2, RGB(0, 0, 255));
  list.SetItemText(0, 2, "ＷＷＷＷＷＷ");
  parent.ShowWindow(SW_SHOW);
  auto* w = static_cast<QWidget*>(AfxGetQWidget(list.GetSafeHwnd()));
  ASSERT_NE(w, nullptr);
  QImage shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int red = 0, blue = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QRgb px = shot.pixel(x, y);
      if (px == qRgb(255, 0, 0)) ++red;
      if (qBlue(px) > 150 && qRed(px) < 80 && qGreen(px) < 80) ++blue;
    }
  EXPECT_GT(red, 300);  // the whole row, not a stray pixel
  EXPECT_GT(blue, 10);
  // A selected row shows its selected background in place of the highlight.
  list.SetRowSelectedStyle(2, LS_BKCOLOR);
  list.SetRowSelectedBgColor(2, RGB(0, 255, 0));
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  shot = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int green = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixel(x, y) == qRgb(0, 255, 0)) ++green;
  EXPECT_GT(green, 300);
}

// The right end of the dark pixels of a cell and how many there are.
struct Ink {
  int right = -1;
  int count = 0;
};
Ink InkOf(const QImage& img, const CRect& r) {
  Ink ink;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right - 1; ++x)
      if (qGray(img.pixel(x, y)) < 96) {
        ++ink.count;
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

void ClickAt(QWidget* target, QPoint at) {
  for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(t, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
  }
}

// Fonts are painted: a bold row is darker than a plain one with the same
// text, and a row clicked into selection takes its selected font.
TEST_F(StyledList, RowFontsArePaintedAndTheSelectedRowTakesItsSelectedFont) {
  for (int i = 0; i < 3; ++i) list.SetItemText(i, 0, "WMWMWM");
  list.SetRowStyle(1, LS_BOLD);
  list.SetRowSelectedStyle(2, LS_BOLD | LS_TEXTCOLOR | LS_BKCOLOR);
  list.SetRowSelectedTxtColor(2, RGB(0, 0, 0));
  list.SetRowSelectedBgColor(2, RGB(255, 255, 255));
  parent.ShowWindow(SW_SHOW);
  auto* view = static_cast<QTreeView*>(AfxGetQWidget(list.GetSafeHwnd()));
  ASSERT_NE(view, nullptr);
  auto ink = [&](int row) {
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    CRect r;
    list.GetSubItemRect(row, 0, LVIR_BOUNDS, r);
    return InkOf(shot, r);
  };
  const Ink plain = ink(0), bold = ink(1);
  ASSERT_GT(plain.count, 0);
  // Heavier strokes, and no narrower.
  EXPECT_GE(bold.right, plain.right);
  EXPECT_GT(bold.count, plain.count * 11 / 10) << plain.count;
  EXPECT_EQ(ink(2).count, plain.count);
  CRect r;
  list.GetItemRect(2, &r, LVIR_BOUNDS);
  ClickAt(view->viewport(), view->viewport()->mapFrom(view, QPoint(r.left + 150, r.CenterPoint().y)));
  ASSERT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(ink(2).count, bold.count);
}

// A column order takes effect: the cells of the column put first are
// painted and hit at the left; the column records are reordered with
// the columns, the cells' own records stay with their cells.
TEST_F(StyledList, ColumnOrderTakesEffectAndReordersTheColumnRecords) {
  list.SetItemStyle(0, 2, LS_BKCOLOR);
  list.SetItemBgColor(0, 2, RGB(255, 0, 0));
  list.SetColStyle(2, LS_BKCOLOR);
  list.SetColBgColor(2, RGB(0, 255, 0));
  int wrong[] = {2, 2, 0};
  EXPECT_FALSE(list.SetColumnOrderArray(3, wrong));
  int order[] = {2, 0, 1};
  ASSERT_TRUE(list.SetColumnOrderArray(3, order));
  int back[3] = {};
  ASSERT_TRUE(list.GetColumnOrderArray(back, 3));
  EXPECT_EQ(std::vector<int>(back, back + 3), std::vector<int>(order, order + 3));
  parent.ShowWindow(SW_SHOW);
  auto* view = static_cast<QTreeView*>(AfxGetQWidget(list.GetSafeHwnd()));
  QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  CRect r0, r1;
  list.GetItemRect(0, &r0, LVIR_BOUNDS);
  list.GetItemRect(1, &r1, LVIR_BOUNDS);
  EXPECT_EQ(shot.pixel(r0.left + 90, r0.top + 1), qRgb(255, 0, 0)) << "cell (0, 2) at the left";
  EXPECT_EQ(shot.pixel(r1.left + 190, r1.top + 1), qRgb(0, 255, 0)) << "column 2's record now styles column 0";
  EXPECT_NE(shot.pixel(r1.left + 90, r1.top + 1), qRgb(0, 255, 0));
  LVHITTESTINFO ht = {};
  ht.pt = CPoint(r1.left + 20, r1.CenterPoint().y);
  EXPECT_EQ(list.SubItemHitTest(&ht), 1);
  EXPECT_EQ(ht.iSubItem, 2);
}

}  // namespace
