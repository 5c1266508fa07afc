// The ledger list windows driven as a user drives them (Qt input events on
// the list's widget) and judged on the rows, cells and pixels they show.
#include <afxwin.h>
#include <afxcmn.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <string>
#include <vector>

#include "DLCellEdit.h"
#include "DLDateDlg.h"
#include "DLItem.h"
#include "DLTreeListCtrl.h"
#include "ExplainStatic.h"

namespace {

// Sends mouse and key events to the Qt widgets behind the ledger windows and checks what the user
// would then see. The fixture builds a host, a list with three columns and an eight-node tree
// whose groups start collapsed; helpers turn labels into rows, nodes and click points. Input is
// followed by draining the event loop, and painting is checked on a grabbed image. The date dialog
// is run against the same list, which records the notification it gets, while date parsing and the
// tooltip-coloured text are tested without the fixture.
QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

// The point is in the target's own coordinates, so clicks on list rows must go to the viewport,
// not the list widget. A double click is sent in the order a real one arrives: press, release,
// double click, release.
void Click(QWidget* target, QPoint at, bool dbl = false) {
  QPointF p(at), g(target->mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
  if (dbl) {
    QMouseEvent d(QEvent::MouseButtonDblClick, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &d);
    QCoreApplication::sendEvent(target, &release);
  }
}

// Key code and text are separate: Key_unknown with a text types just that text, while a key such
// as F2 needs no text.
void Key(QWidget* target, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(target, &release);
}

// Repeats because handled events may post new ones, for example when an editor opens and takes the
// focus.
void Settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Clipping the area to the image keeps the pixel reads in range; an area wholly outside gives
// false. The top byte is masked off, so alpha plays no part in the match.
bool HasColour(const QImage& img, QRect area, QRgb c) {
  area = area.intersected(img.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) return true;
  return false;
}

// Text drawn in red (anti-aliased edges count too).
bool HasRedText(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      QRgb p = img.pixel(x, y);
      // A light blend such as (255, 80, 80) still counts, but a half blend with white, (255, 128,
      // 128), does not.
      if (qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90) return true;
    }
  return false;
}

// A list over a small tree: rows whose label starts with "!" are faulty,
// texts with "!" in them break their rules while typed.
class TestList : public CDLTreeListCtrl {
 public:
  CImageList images;
  std::vector<std::string> dateSelects;
  // The label decides here, not the value, so a test makes a row faulty just by naming it.
  BOOL IsRowFaulty(CDLTreeNode* pNode) override { return pNode->GetRow()->m_strLabel.Left(1) == "!"; }
  BOOL IsTextFaulty(int, const CString& str) override { return str.Find('!') >= 0; }
  // Picks image 0 for a node with children and 2 for a leaf, both within the five images the
  // fixture loads.
  int GetRowImage(CDLTreeNode* pNode) override { return pNode->HasChildren() ? 0 : 2; }
  // Copies the text while the message is being handled, so the entry shows what the item held at
  // that moment and does not depend on the record afterwards.
  afx_msg LRESULT OnDateSelect(WPARAM, LPARAM lParam) {
    auto* rec = reinterpret_cast<DL_DATESELECT*>(lParam);
    dateSelects.push_back((LPCSTR)rec->pItem->m_strValue);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestList, CDLTreeListCtrl)
  ON_MESSAGE(WM_DL_DATESELECT, OnDateSelect)
END_MESSAGE_MAP()

class TreeList : public ::testing::Test {
 protected:
  CWnd host;
  TestList list;
  CDLTreeNode *root = nullptr, *group = nullptr, *sub = nullptr;

  // A null value leaves columns 1 and 2 unset, as for the groups; an empty string still gets the
  // mark and an empty cell. The cell kind applies to column 2 only.
  static CDLTreeRow* Row(const char* label, const char* value = nullptr, int kind = DLCELL_TEXT) {
    auto* r = new CDLTreeRow;
    r->m_strLabel = label;
    if (value) {
      r->SetText(1, "◎");
      r->SetText(2, value);
    }
    if (kind != DLCELL_TEXT) r->SetCellKind(2, kind);
    return r;
  }

  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 520, 320, nullptr, nullptr));
    // Key and focus handling needs an active window, so this comes before any input is sent.
    QApplication::setActiveWindow(W(&host));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 500, 300), &host, 1001));
    // The styles passed to Create are all in the high bits, so these low bits must come from the
    // list itself.
    EXPECT_EQ(list.GetStyle() & 0x44D, 0x44Du);
    // Five 16 x 16 images in one strip.
    CClientDC dc(&host);
    CBitmap strip;
    strip.CreateCompatibleBitmap(&dc, 80, 16);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&strip);
    // The background is the same colour that is later given as the mask, so only the inner 10 x 10
    // squares remain visible.
    mem.FillSolidRect(0, 0, 80, 16, RGB(0, 255, 255));
    for (int i = 0; i < 5; ++i) mem.FillSolidRect(i * 16 + 3, 3, 10, 10, RGB(0, 0, 40 * i + 40));
    // The strip has to leave the memory DC before the image list reads it, because a bitmap still
    // selected into a DC must not be passed on.
    mem.SelectObject(old);
    ASSERT_TRUE(list.images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1));
    list.images.Add(&strip, RGB(0, 255, 255));
    list.SetImageList(&list.images, LVSIL_SMALL);
    list.SetImageSize(16, 16);
    // The widths add up to 160 + 30 + 200 = 390, the right edge that the choice arrow check counts
    // back from.
    list.InsertColumn(0, "項目名", LVCFMT_LEFT, 160);
    list.InsertColumn(1, "必", LVCFMT_CENTER, 30);
    list.InsertColumn(2, "内容", LVCFMT_LEFT, 200);

    root = list.AddRoot(Row("Root"));
    group = list.InsertNode(root, Row("G"));
    list.InsertNode(group, Row("a", "alpha"));
    list.InsertNode(group, Row("!b", ""));
    sub = list.InsertNode(group, Row("S"));
    list.InsertNode(sub, Row("s1", "one"));
    list.InsertNode(root, Row("v", "code", DLCELL_LOOKUP));
    list.InsertNode(root, Row("c", "なし", DLCELL_CHOICE));
    // Opens just the root, so each test starts from the rows Root, G, v, c.
    list.Expand(root, 0);
    Settle();
  }
  // The child list is destroyed before its host; the handle checks cover a setup that stopped
  // halfway.
  void TearDown() override {
    if (list.m_hWnd) list.DestroyWindow();
    if (host.m_hWnd) host.DestroyWindow();
  }

  // Lists open rows only, so the result shows both the order and what is collapsed.
  std::string Labels() {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i) out += std::string(i ? "," : "") + (LPCSTR)list.GetItemText(i, 0);
    return out;
  }
  // A node inside a collapsed group gives -1, and any expanding or collapsing above a row makes an
  // earlier result stale.
  int RowOf(const char* label) {
    for (int i = 0; i < list.GetItemCount(); ++i)
      if (list.GetItemText(i, 0) == label) return i;
    return -1;
  }
  QAbstractItemView* View() { return static_cast<QAbstractItemView*>(W(&list)); }
  // Aims at the middle of the cell unless an offset from its left edge is given. For column 2 that
  // is 160 + 30 + 100 = 290 from the row's left. The rectangle is in list coordinates, so the
  // point is mapped to the viewport that receives the click.
  QPoint At(int row, int col, int dx = -1) {
    CRect r;
    list.GetItemRect(row, r, LVIR_BOUNDS);
    int left = r.left;
    for (int c = 0; c < col; ++c) left += list.GetColumnWidth(c);
    int x = dx >= 0 ? left + dx : left + list.GetColumnWidth(col) / 2;
    return View()->viewport()->mapFrom(View(), QPoint(x, r.CenterPoint().y));
  }
  // Walks the nodes depth first instead of the rows, so it also finds those in collapsed groups.
  CDLTreeNode* Find(const char* label, CDLTreeNode* from = nullptr) {
    if (!from) from = root;
    if (from->GetRow()->m_strLabel == label) return from;
    POSITION pos = from->m_children.GetHeadPosition();
    while (pos)
      if (CDLTreeNode* n = Find(label, static_cast<CDLTreeNode*>(from->m_children.GetNext(pos)))) return n;
    return nullptr;
  }
  // Works for open rows only, as it goes through the row number.
  void Select(const char* label) { list.SelectNode(list.GetNodeOfRow(RowOf(label))); }
  QImage Shot() { return W(&list)->grab().toImage().convertToFormat(QImage::Format_RGB32); }
  CWnd* Editor() { return list.GetDlgItem(IDC_DL_CELLEDIT); }
};

TEST_F(TreeList, KeysExpandCollapseAndMoveTheFocusCell) {
  struct Case {
    const char* select;
    int key;
    const char* rows;  // after the key
    int focus;         // focus column after the key
  };
  // The cases build on each other, with rows and focus column carried over. Right on S moves the
  // focus 0, 1, 2 and then stays at 2, the last column; selecting s1 afterwards opens S, and Left
  // takes the focus back to 1.
  const Case cases[] = {
      {"G", Qt::Key_Plus, "Root,G,a,!b,S,v,c", 0},
      {"G", Qt::Key_Minus, "Root,G,v,c", 0},
      {"G", Qt::Key_Asterisk, "Root,G,a,!b,S,s1,v,c", 0},
      // Collapsing closed the sub-group too: it comes back collapsed.
      {"G", Qt::Key_Minus, "Root,G,v,c", 0},
      {"G", Qt::Key_Plus, "Root,G,a,!b,S,v,c", 0},
      {"S", Qt::Key_Left, "Root,G,a,!b,S,v,c", 0},
      {"S", Qt::Key_Right, "Root,G,a,!b,S,v,c", 1},
      {"S", Qt::Key_Right, "Root,G,a,!b,S,v,c", 2},
      {"S", Qt::Key_Right, "Root,G,a,!b,S,v,c", 2},
      {"s1", Qt::Key_Left, "Root,G,a,!b,S,s1,v,c", 1},
      {"Root", Qt::Key_Minus, "Root", 1},
      {"Root", Qt::Key_Asterisk, "Root,G,a,!b,S,s1,v,c", 1},
  };
  list.SetFocus();
  for (const Case& c : cases) {
    // Selecting a hidden node opens the way to it.
    EXPECT_GE(list.SelectNode(Find(c.select)), 0) << c.select;
    Key(W(&list), c.key);
    Settle();
    EXPECT_EQ(Labels(), c.rows) << c.select << " key " << c.key;
    EXPECT_EQ(list.GetFocusColumn(), c.focus) << c.select << " key " << c.key;
  }
  // Root, G, a, !b, S, s1, v and c.
  EXPECT_EQ(list.CountNodes(), 8);
}

TEST_F(TreeList, FirstClickSelectsSecondEditsEnterStoresEscapeCancels) {
  const int a = RowOf("G");
  // The group must be open first, otherwise "a" has no row to click.
  list.Expand(group, a);
  const int row = RowOf("a");
  Click(View()->viewport(), At(row, 2));
  Settle();
  EXPECT_EQ(list.GetSelectedRow(), row);
  EXPECT_EQ(list.GetFocusColumn(), 2);
  EXPECT_EQ(Editor(), nullptr) << "the first click only selects";

  // The same cell again, now that it is selected and holds the focus: this click opens the editor.
  Click(View()->viewport(), At(row, 2));
  Settle();
  CWnd* edit = Editor();
  ASSERT_NE(edit, nullptr);
  QWidget* qe = W(edit);
  // End puts the caret behind the text, so that X is appended and nothing is replaced.
  Key(qe, Qt::Key_End);
  Key(qe, Qt::Key_unknown, "X");
  Key(qe, Qt::Key_Return, "\r");
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(list.GetItemText(row, 2), "alphaX");
  // The row object is checked as well as the cell, since the shown text alone would not prove that
  // the edit was stored.
  EXPECT_EQ(list.GetNodeOfRow(row)->GetRow()->GetText(2), "alphaX");

  // Escape: cell and row keep their text.
  list.SetFocus();
  Key(W(&list), Qt::Key_F2);
  Settle();
  ASSERT_NE(Editor(), nullptr);
  Key(W(Editor()), Qt::Key_unknown, "Y");
  Key(W(Editor()), Qt::Key_Escape, "\x1b");
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(list.GetItemText(row, 2), "alphaX");
  EXPECT_EQ(list.GetNodeOfRow(row)->GetRow()->GetText(2), "alphaX");
}

TEST_F(TreeList, TypedTextBreakingItsRulesTurnsRedAndTheEditWidensToTheListEdge) {
  Select("v");
  list.SetFocusColumn(2);
  list.SetFocus();
  Key(W(&list), Qt::Key_Return);
  Settle();
  CWnd* edit = Editor();
  ASSERT_NE(edit, nullptr);
  CRect before;
  edit->GetWindowRect(before);
  QImage plain = W(edit)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_FALSE(HasRedText(plain));
  // Any "!" makes the text faulty under the test list's rule.
  for (int i = 0; i < 4; ++i) Key(W(edit), Qt::Key_unknown, "!");
  Settle();
  QImage red = W(edit)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(HasRedText(red)) << "a faulty text is shown red";
  // Sixty wide letters need far more room than the 200 pixel column, so the editor has to grow
  // until the list stops it.
  for (int i = 0; i < 60; ++i) Key(W(edit), Qt::Key_unknown, "W");
  Settle();
  CRect after, client;
  edit->GetWindowRect(after);
  // Brings the editor's rectangle into list coordinates for the edge checks; the width comparison
  // is not affected by the shift.
  list.ScreenToClient(after);
  list.GetClientRect(client);
  EXPECT_GT(after.Width(), before.Width());
  EXPECT_LE(after.right, client.right);
  EXPECT_GE(after.right, client.right - 1) << "widened up to the list's right edge";
}

TEST_F(TreeList, ExpandBoxTogglesWithoutSelectingAndClickBesideRowsDoesNothing) {
  list.SetFocus();
  Select("v");
  const int g = RowOf("G");
  // The box is centred on the line column of the node's level.
  CRect r;
  list.GetItemRect(g, r, LVIR_BOUNDS);
  // Centre of a 16 pixel box centred in the row: with a height of 20 that is 2 + 8 = 10 below the
  // top.
  const int yc = r.top + ((r.Height() - 16) >> 1) + 8;
  // G is one level below the root, so its box is in the second 16 pixel column, with its centre at
  // 2 * 16 - 8 = 24.
  QPoint box = View()->viewport()->mapFrom(View(), QPoint(r.left + 2 * 16 - 8, yc));
  Click(View()->viewport(), box);
  Settle();
  EXPECT_EQ(Labels(), "Root,G,a,!b,S,v,c");
  // The row is looked up again because opening G pushes v from row 2 to row 5; the selection has
  // to follow the node.
  EXPECT_EQ(list.GetSelectedRow(), RowOf("v")) << "the box does not select";
  Click(View()->viewport(), box);
  Settle();
  EXPECT_EQ(Labels(), "Root,G,v,c");

  const int sel = list.GetSelectedRow();
  // Five pixels above the bottom edge is well below the four short rows that are left.
  Click(View()->viewport(), QPoint(20, View()->viewport()->height() - 5));
  Settle();
  EXPECT_EQ(list.GetSelectedRow(), sel) << "a click beside the rows keeps the selection";
}

TEST_F(TreeList, RowsPaintLinesBoxesFaultsAndTheSelectedRowsDecoration) {
  list.Expand(group, RowOf("G"));
  Settle();
  QImage img = Shot();
  auto rowArea = [&](const char* label) {
    CRect r;
    EXPECT_TRUE(list.GetItemRect(RowOf(label), r, LVIR_BOUNDS)) << label;
    return QRect(r.left, r.top, r.Width(), r.Height());
  };
  QRect g = rowArea("G");
  EXPECT_TRUE(HasColour(img, g, qRgb(198, 198, 198))) << "expand box frame";
  EXPECT_TRUE(HasColour(img, rowArea("a"), qRgb(192, 192, 192))) << "connector line";
  QRect bad = rowArea("!b");
  // Starts 60 pixels in, past the lines and the image, so that the red found belongs to the row's
  // text.
  EXPECT_TRUE(HasColour(img, QRect(bad.left() + 60, bad.top(), 100, bad.height()), qRgb(255, 0, 0)))
      << "faulty row in red";
  EXPECT_FALSE(HasColour(img, rowArea("a"), qRgb(255, 0, 0)));

  // The selected lookup row carries the "..." button; another row drops it.
  Select("v");
  list.RedrawItems(0, list.GetItemCount() - 1);
  // The image is not used; grabbing it makes the list paint, and the button is looked up only
  // after that.
  Shot();
  ASSERT_NE(list.GetLookupButton(), nullptr);
  CString caption;
  list.GetLookupButton()->GetWindowText(caption);
  EXPECT_EQ(caption, "...");
  EXPECT_EQ(list.GetLookupButton()->GetDlgCtrlID(), IDC_DL_LOOKUP);
  Select("c");
  list.RedrawItems(0, list.GetItemCount() - 1);
  img = Shot();
  EXPECT_EQ(list.GetLookupButton(), nullptr);
  // The choice cell shows a down arrow in button text colour at its right end.
  QRect c = rowArea("c");
  bool arrow = false;
  // Scans the band from 376 to 387 pixels, just inside the right edge at 390, and leaves out two
  // pixels at top and bottom to keep clear of the row's borders.
  for (int y = c.top() + 2; y < c.bottom() - 2; ++y)
    for (int x = c.left() + 390 - 14; x < c.left() + 390 - 2; ++x) {
      QRgb p = img.pixel(x, y);
      arrow |= qRed(p) < 48 && qGreen(p) < 48 && qBlue(p) < 48;
    }
  EXPECT_TRUE(arrow) << "the choice cell's down arrow";
}

TEST_F(TreeList, TextsAreCutWithDotsOnCharacterBoundaries) {
  CClientDC dc(&list);
  dc.SelectObject(list.GetFont());
  EXPECT_EQ(CDLTreeListCtrl::FitText(&dc, "abc", 200, 8), "abc");
  EXPECT_EQ(CDLTreeListCtrl::FitText(&dc, "", 1, 8), "");
  CString longText = "設備台帳の管理項目設備台帳の管理項目設備台帳の管理項目";
  CString cut = CDLTreeListCtrl::FitText(&dc, longText, 80, 8);
  ASSERT_EQ(cut.Right(3), "...");
  // The last argument is a margin that counts towards the width, so text plus 8 must stay below
  // 80.
  EXPECT_LT(dc.GetTextExtent(cut).cx + 8, 80);
  CString kept = cut.Left(cut.GetLength() - 3);
  EXPECT_EQ(longText.Left(kept.GetLength()), kept);
  // The sample consists of double-byte characters only and the length counts bytes, so an odd
  // length would mean a split character.
  EXPECT_EQ(kept.GetLength() % 2, 0) << "no half of a double-byte character";
}

// The separator is not fixed, as the slashed date passes; "2024-3-5" fails with its eight
// characters.
TEST(DLDateDlg, ParsesOnlyTenCharacterDates) {
  struct Case {
    const char* text;
    BOOL ok;
    int y, m, d;
  } cases[] = {{"2024-03-05", TRUE, 2024, 3, 5}, {"2024-3-5", FALSE, 0, 0, 0}, {"", FALSE, 0, 0, 0},
               {"2024/12/31", TRUE, 2024, 12, 31}};
  for (const Case& c : cases) {
    SYSTEMTIME st = {};
    EXPECT_EQ(CDLDateDlg::ParseDate(c.text, st), c.ok) << c.text;
    // Packs the date into one number for a single comparison: 2024, 3, 5 becomes 20240305.
    if (c.ok) EXPECT_EQ((int)st.wYear * 10000 + st.wMonth * 100 + st.wDay, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST_F(TreeList, DateDialogOpensBelowTheCellAndWritesTheChosenDay) {
  CDLValueItem item;
  item.m_strValue = "2024-03-05";
  CDLDateDlg* slot = new CDLDateDlg;
  // The dialog gets the address of this pointer and sets it to null when it closes, which the last
  // check relies on.
  slot->SetOwnerSlot(&slot);
  slot->m_record = {1, 2, &item};
  CRect cell(100, 100, 300, 120);
  // Show takes screen coordinates, and the position check below compares in them too.
  list.ClientToScreen(cell);
  ASSERT_TRUE(slot->Show(&list, cell.left, cell.top, cell.right, cell.bottom));
  Settle();
  CRect wr;
  slot->GetWindowRect(wr);
  EXPECT_EQ(wr.TopLeft(), CPoint(cell.left, cell.bottom));
  CWnd* cal = slot->GetDlgItem(IDC_DL_CALENDAR);
  ASSERT_NE(cal, nullptr);
  EXPECT_EQ(slot->GetDlgItem(IDC_DL_DATEFRAME), nullptr);
  SYSTEMTIME st = {};
  ASSERT_TRUE(slot->m_calendar.GetCurSel(&st));
  EXPECT_EQ(st.wDay, 5);
  auto* qcal = static_cast<QCalendarWidget*>(W(cal));
  auto* days = qcal->findChild<QTableView*>();
  ASSERT_NE(days, nullptr);
  // Click the 6th of the month shown.
  QModelIndex six;
  // Searches row by row, so the 6th of March is met before any 6th of April in the trailing cells.
  for (int r = 0; r < days->model()->rowCount() && !six.isValid(); ++r)
    for (int c = 0; c < days->model()->columnCount() && !six.isValid(); ++c) {
      QModelIndex i = days->model()->index(r, c);
      if (i.data().toString() == "6") six = i;
    }
  ASSERT_TRUE(six.isValid());
  Click(days->viewport(), days->visualRect(six).center());
  Settle();
  EXPECT_EQ(item.m_strValue, "2024-03-06");
  // The message already carries the new day, so the item is written before the list is told, and
  // it is told once.
  EXPECT_EQ(list.dateSelects, std::vector<std::string>{"2024-03-06"});
  EXPECT_EQ(slot, nullptr) << "the dialog closed and cleared the list's pointer";
}

TEST(ExplainStatic, PaintsInTooltipColours) {
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr, nullptr));
  CExplainStatic text;
  ASSERT_TRUE(text.Create("説明の文", WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 40), &host, 1005));
  Settle();
  QImage img = W(&text)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  COLORREF bk = ::GetSysColor(COLOR_INFOBK);
  // Samples near the lower right corner, away from the text. COLORREF and QRgb order their bytes
  // differently, so the colour is rebuilt channel by channel.
  EXPECT_EQ(img.pixel(img.width() - 3, img.height() - 3) & 0xFFFFFF,
            qRgb(GetRValue(bk), GetGValue(bk), GetBValue(bk)) & 0xFFFFFF);
  text.DestroyWindow();
  host.DestroyWindow();
}

}  // namespace
