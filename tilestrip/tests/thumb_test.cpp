// The thumbnail control on the offscreen platform: layout numbers, the
// picture protocol, selection gestures, the label editor, sorting, card
// tables and the pixels it paints.
#include "Thumbnail.h"
#include "GridCtrl.h"

#include <gtest/gtest.h>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Registered as a global environment, so gtest runs SetUp once before the first test. The windows,
// device contexts and widgets in the tests need AfxWinInit to have succeeded by then.
class GuiEnv : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Runs during static initialisation, before the tests start. gtest takes ownership of the object,
// so nothing here deletes it.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// One notification, copied by value so that a test can still read it after the control's message
// has returned.
struct Note {
  int code;
  int index, gridRow, gridCol;
  std::string text;
  int data1, data2;
  short button;
  short keyCode;
};

// Parent window that records what its child controls report. A test acts on a control and then
// compares the recorded codes or card indexes with the expected sequence. Clearing notes before
// the action keeps earlier messages out of the comparison.
class Sink : public CWnd {
 public:
  std::vector<Note> notes;
  // Optional reply of the parent. Its return value goes back to the control as the notification
  // result, and it may also write into the struct. While it is unset the result is 0.
  std::function<LRESULT(tagNM_THUMBVIEW*)> answer;
  // Codes in order of arrival, without mouse moves, so that a test can compare exact sequences.
  std::vector<int> Codes() const {
    std::vector<int> v;
    for (const Note& n : notes)
      if (n.code != THN_MOUSEMOVE) v.push_back(n.code);
    return v;
  }
  std::vector<int> Indexes(int code) const {
    std::vector<int> v;
    for (const Note& n : notes)
      if (n.code == code) v.push_back(n.index);
    return v;
  }

 protected:
  // Casts the lParam without looking at the code, so controls placed directly in this window must
  // send tagNM_THUMBVIEW. The note is taken before answer runs and therefore keeps the text as the
  // control sent it, even when answer then replaces it.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* nm = reinterpret_cast<tagNM_THUMBVIEW*>(lParam);
    notes.push_back({(int)nm->hdr.code, nm->index, nm->gridRow, nm->gridCol, (LPCTSTR)nm->text, nm->data1, nm->data2,
                     nm->button, nm->keyCode});
    *pResult = answer ? answer(nm) : 0;
    return TRUE;
  }
};

// A picture whose own size is given in pixels, drawn from a small solid bitmap.
class FakePicture : public IPictureDisp {
 public:
  // The bitmap is 40 x 40 whatever w and h say; those two only feed get_Width and get_Height. It
  // is made compatible with the screen DC because a fresh memory DC would give a monochrome
  // bitmap. It must be selected out again before the memory DC is deleted.
  FakePicture(int w, int h, COLORREF color) : m_w(w), m_h(h) {
    HDC screen = ::GetDC(nullptr);
    m_bmp = ::CreateCompatibleBitmap(screen, 40, 40);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, m_bmp);
    RECT rc = {0, 0, 40, 40};
    HBRUSH br = ::CreateSolidBrush(color);
    ::FillRect(mem, &rc, br);
    ::DeleteObject(br);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
  }
  // Frees the bitmap without looking at m_ref. A control must therefore give up its references
  // before the picture goes out of scope, which is why tests with a local picture end with
  // RemoveAll.
  ~FakePicture() { ::DeleteObject(m_bmp); }
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // Only counts. The number lets a test check that the cards returned what they took.
  ULONG AddRef() override { return ++m_ref; }
  ULONG Release() override { return --m_ref; }  // owned by the test
  HRESULT get_Handle(OLE_HANDLE* p) override { return *p = (OLE_HANDLE)m_bmp, S_OK; }
  HRESULT get_hPal(OLE_HANDLE* p) override { return *p = 0, S_OK; }
  HRESULT get_Type(SHORT* p) override { return *p = PICTYPE_BITMAP, S_OK; }
  // HIMETRIC has 2540 units per inch, and 96 pixels per inch are assumed. 64 pixels give 64 * 2540
  // / 96 = 1693, with the fraction cut off.
  HRESULT get_Width(OLE_XSIZE_HIMETRIC* p) override { return *p = m_w * 2540L / 96, S_OK; }
  HRESULT get_Height(OLE_YSIZE_HIMETRIC* p) override { return *p = m_h * 2540L / 96, S_OK; }
  // Draws nothing and reports failure, so the colours the pixel tests look for can come only from
  // the bitmap behind get_Handle.
  HRESULT Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC, OLE_XSIZE_HIMETRIC,
                 OLE_YSIZE_HIMETRIC, LPCRECT) override {
    return E_NOTIMPL;
  }
  HRESULT set_hPal(OLE_HANDLE) override { return S_OK; }
  HRESULT get_KeepOriginalFormat(BOOL* p) override { return *p = FALSE, S_OK; }
  HRESULT put_KeepOriginalFormat(BOOL) override { return S_OK; }
  // Starts at 1 for the test's own reference. Reaching 0 deletes nothing.
  ULONG m_ref = 1;

 private:
  int m_w, m_h;
  HBITMAP m_bmp;
};

const UINT kThumbId = 77;

// A program's control that picks the single (0) or multiple (1) selection.
class PickingThumb : public CThumbnail {
 public:
  // Sets the kind at construction, before Make creates the window, so it holds from the first
  // message on.
  explicit PickingThumb(short kind) { SetSelectionKind(kind); }
};

// Fixture with a recording parent and one control. The parent is declared first, so it is
// destroyed after thumb. A test that uses its own control must point ctl at it before calling
// Make, because the helpers go through ctl.
class ThumbTest : public ::testing::Test {
 protected:
  Sink parent;
  CThumbnail thumb;
  CThumbnail* ctl = &thumb;  // the control the helpers below work on
  void SetUp() override {
    // Created without WS_VISIBLE, so the parent stays hidden unless a test shows it.
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 900),
                                nullptr, 0));
  }
  // Room for 3 columns and 2 rows of the default 154 x 178 cards, with or
  // without the scroll bar.
  void Make(int cards, int width = 489, int height = 366) {
    ASSERT_TRUE(ctl->Create("ThumbnailCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, kThumbId));
    for (int i = 0; i < cards; ++i) {
      CString s;
      s.Format("card%d", i);
      ctl->AddItem(s, -1);
      // Data values start at 100, so they cannot be mistaken for the indexes of the few cards made
      // here.
      ctl->SetItemData(i, 100 + i);
    }
    // Drops the messages caused by creation and filling, so a test sees just those of its own
    // actions.
    parent.notes.clear();
  }
  // A point inside the card at a page position, counted from 0 in rows of three. Position 4 is
  // column 1, row 1: x = 7 + 154 + 60 = 221, y = 7 + 178 + 60 = 245. It equals the card index only
  // while the top index is 0.
  static CPoint Centre(int visiblePos) { return CPoint(7 + (visiblePos % 3) * 154 + 60, 7 + (visiblePos / 3) * 178 + 60); }
  void Click(int visiblePos, UINT flags = 0) {
    CPoint p = Centre(visiblePos);
    // The press carries MK_LBUTTON and the release does not, as Windows reports the button state
    // after the event. Shift and Control are passed in the same flags.
    ctl->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
    ctl->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
  }
  std::vector<int> Selected() {
    std::vector<int> v;
    for (int i = 0; i < ctl->GetCount(); ++i)
      if (ctl->GetIsItemSelected(i)) v.push_back(i);
    return v;
  }
  // grab() paints the widget at once. Tests also call it just to force a paint, since pictures are
  // requested and card tables are filled during painting.
  QImage Grab() { return static_cast<QWidget*>(AfxGetQWidget(ctl->m_hWnd))->grab().toImage(); }
};

// QRgb keeps red in the high colour byte and COLORREF keeps it in the low one, so the channels are
// taken apart and put together again. Alpha is dropped.
COLORREF Px(const QImage& img, int x, int y) {
  QRgb p = img.pixel(x, y);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace

// ---- layout -----------------------------------------------------------------------

TEST(ThumbLayout, DefaultsAndImageSizes) {
  // No window is created here; the size arithmetic works on the bare object. The defaults are 128
  // + 26 = 154 wide and 128 + 16 + 34 = 178 high.
  CThumbnail t;
  EXPECT_EQ(128, t.GetImageSize2());
  EXPECT_EQ(16, t.GetLabelHeight());
  EXPECT_EQ(154, t.GetItemWidth());
  EXPECT_EQ(178, t.GetItemHeight());
  EXPECT_EQ(1, t.GetLabelCount());

  // In mode 0 a card is image width + 26 by image height + label + 34: 64 x 64 with label 32 gives
  // 90 x 130. In mode 1 the width is multiplied by a factor that falls as images get wider, and
  // the height is image height + 26 without the label. A label of -1 keeps the present height.
  struct Case {
    int mode, w, h, label, result, itemW, itemH, labelAfter;
  } cases[] = {
      {0, 200, 150, 301, -1, 154, 178, 16},   // label too high: refused
      {0, 900, 900, -1, 0, 826, 850, 16},     // limited to 800, label kept
      {0, 64, 64, 32, 0, 90, 130, 32},
      {1, 160, 120, 16, 0, 442, 146, 16},     // 160 x 2.6 + 26
      {1, 130, 120, 16, 0, 364, 146, 16},     // 130 x 2.6 + 26
      {1, 120, 90, 16, 0, 386, 116, 16},      // 120 x 3.0 + 26
      {1, 300, 200, 16, 0, 746, 226, 16},     // 300 x 2.4 + 26
  };
  for (const Case& c : cases) {
    // A fresh control per case, so a refused size is compared with the defaults and not with the
    // previous case.
    CThumbnail x;
    x.SetViewMode((short)c.mode);
    EXPECT_EQ(c.result, x.SetImageSize(c.w, c.h, c.label)) << c.w;
    EXPECT_EQ(c.itemW, x.GetItemWidth()) << c.w;
    EXPECT_EQ(c.itemH, x.GetItemHeight()) << c.w;
    EXPECT_EQ(c.labelAfter, x.GetLabelHeight()) << c.w;
  }
  CThumbnail y;
  y.SetImageSize2(20);  // refused
  EXPECT_EQ(128, y.GetImageSize2());
  y.SetLabelCount(5);  // refused
  EXPECT_EQ(1, y.GetLabelCount());
}

TEST_F(ThumbTest, PagesHitTestAndRectangles) {
  // Ten cards in three columns make four rows, of which two fit, so the last row that can be on
  // top is row 2, card 6.
  Make(10);
  EXPECT_EQ(3, thumb.GetVisibleCols());
  EXPECT_EQ(2, thumb.GetVisibleRows());
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(thumb.GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(0, si.nMin);
  // A scroll bar's largest position is nMax - nPage + 1, here 4 - 3 + 1 = 2, which is that last
  // top row.
  EXPECT_EQ(4, si.nMax);
  EXPECT_EQ(3u, si.nPage);

  CRect rc;
  ASSERT_TRUE(thumb.GetItemRect(rc, 0));
  EXPECT_EQ(CRect(7, 7, 161, 185), rc);
  ASSERT_TRUE(thumb.GetLabelRect(rc, 0, 0));
  // The label starts 8 pixels inside the card. Its top is 7 + 8 + 128 + 8 = 151, it is as wide as
  // the image and 16 high.
  EXPECT_EQ(CRect(15, 151, 143, 167), rc);

  struct Case {
    int x, y, index;
  } cases[] = {{20, 20, 0}, {7 + 154 + 5, 12, 1}, {7 + 3 * 154 + 5, 12, -1}, {20, 7 + 178 + 5, 3}, {20, 7 + 356 + 5, -1}};
  for (const Case& c : cases) EXPECT_EQ(c.index, thumb.HitTest(c.x, c.y)) << c.x << "," << c.y;
  // The same point that HitTest rejects. With TRUE the search settles for the nearest row and
  // gives its card 3.
  EXPECT_EQ(3, thumb.FindByPosition(20, 7 + 356 + 5, TRUE));

  thumb.EmulateKey(VK_END);
  EXPECT_EQ(6, thumb.GetTopIndex());
  EXPECT_EQ((std::vector<int>{6}), parent.Indexes(THN_TOPINDEXCHANGED));
  EXPECT_EQ(6, thumb.HitTest(20, 20));
  EXPECT_EQ(-1, thumb.HitTest(7 + 154 + 5, 7 + 178 + 5));  // card 10 does not exist
  thumb.EmulateKey(VK_PRIOR);
  EXPECT_EQ(0, thumb.GetTopIndex());
  // Card 9 is in row 3. With two rows shown, the top must go to row 2 to include it.
  thumb.EnsureVisible(9);
  EXPECT_EQ(6, thumb.GetTopIndex());
  thumb.SetTopIndex(10);  // refused
  EXPECT_EQ(6, thumb.GetTopIndex());
}

TEST_F(ThumbTest, AddingAndRemovingCards) {
  Make(0);
  EXPECT_EQ(0, thumb.AddItem("b", -1));
  // Position 7 is past the end, so the card is appended like one with -1. Position 0 puts the next
  // card in front, which gives a, b, c.
  EXPECT_EQ(1, thumb.AddItem("c", 7));
  EXPECT_EQ(0, thumb.AddItem("a", 0));
  EXPECT_STREQ("a", thumb.GetList(0));
  EXPECT_STREQ("c", thumb.GetList(2));
  EXPECT_EQ(-1, thumb.RemoveAt(3));
  EXPECT_EQ(0, thumb.RemoveAt(1));
  EXPECT_STREQ("c", thumb.GetList(1));
  // The sub text at 2 is stored although the label count is still 1, and its unset neighbour at 1
  // reads as empty.
  thumb.SetListSubText(1, 2, "sub");
  EXPECT_STREQ("sub", thumb.GetListSubText(1, 2));
  EXPECT_STREQ("", thumb.GetListSubText(1, 1));
  EXPECT_EQ(-1, thumb.GetItemData(5));
  thumb.SetListIndex(1);
  thumb.RemoveAll();
  EXPECT_EQ(0, thumb.GetCount());
  // After RemoveAll the current index is 0, not -1, although no card is left.
  EXPECT_EQ(0, thumb.GetListIndex());
  EXPECT_EQ(THN_TOPINDEXCHANGED, parent.Codes().back());
}

// ---- pictures ----------------------------------------------------------------------

TEST_F(ThumbTest, PicturesAreAskedForWhileTheirCardsAreOnThePage) {
  Make(20);
  FakePicture pic(64, 64, RGB(255, 0, 0));
  parent.answer = [&](tagNM_THUMBVIEW* nm) -> LRESULT {
    // Supplies the picture from inside the notification, so SetListImage is called while the
    // control is painting.
    if ((int)nm->hdr.code == THN_REQUESTIMAGE) thumb.SetListImage(nm->index, &pic);
    return 0;
  };
  for (int i = 0; i < 20; ++i) thumb.SetIsReqImage(i, 1);
  Grab();
  // Nine cards are asked for, though two full rows hold six: the requests also cover the row cut
  // off by the lower edge.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), parent.Indexes(THN_REQUESTIMAGE));
  EXPECT_EQ(&pic, thumb.GetListImage(0));
  // The picture has arrived, so the request is cleared and the next paint does not ask again.
  EXPECT_EQ(0, thumb.GetIsReqImage(0));
  // A card below the shown page only keeps its request.
  thumb.SetIsReqImage(15, 0);
  // The picture is not kept for a card off the page. The request is switched back on, so the card
  // asks once it is shown.
  thumb.SetListImage(15, &pic);
  EXPECT_EQ(nullptr, thumb.GetListImage(15));
  EXPECT_EQ(1, thumb.GetIsReqImage(15));

  parent.notes.clear();
  thumb.EmulateKey(VK_NEXT);
  Grab();
  // Scrolling away makes a card give up its picture and renews its request, so only cards near the
  // page hold pictures.
  EXPECT_EQ(nullptr, thumb.GetListImage(0));
  EXPECT_EQ(1, thumb.GetIsReqImage(0));
  thumb.EmulateKey(VK_HOME);
  parent.notes.clear();
  Grab();
  std::vector<int> asked = parent.Indexes(THN_REQUESTIMAGE);
  EXPECT_TRUE(std::find(asked.begin(), asked.end(), 0) != asked.end());
  thumb.RemoveAll();  // the cards give their references back
  EXPECT_EQ(1u, pic.m_ref);
}

// ---- selection ---------------------------------------------------------------------

TEST_F(ThumbTest, ClickSelectionGestures) {
  // 7 + 3 * 178 = 541, so a height of 600 shows positions 0 to 8 without scrolling and Centre
  // matches the card index.
  Make(10, 489, 600);  // three rows of cards
  Click(3);
  EXPECT_EQ((std::vector<int>{THN_MOUSEDOWN, THN_SELCHANGE, THN_MOUSEUP}), parent.Codes());
  EXPECT_EQ((std::vector<int>{3}), Selected());
  EXPECT_EQ(3, thumb.GetListIndex());

  // Shift extends from the card clicked before, 3, up to 7.
  Click(7, MK_SHIFT);
  EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7}), Selected());

  // Control toggles one card and leaves the others: 1 is added here, 5 is removed next.
  Click(1, MK_CONTROL);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 5, 6, 7}), Selected());
  Click(5, MK_CONTROL);
  EXPECT_EQ((std::vector<int>{1, 3, 4, 6, 7}), Selected());

  Click(4);  // a selected card: the others go at the release
  EXPECT_EQ((std::vector<int>{4}), Selected());
  // A click beside every card changes nothing.
  thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(480, 360));
  // x 480 is beyond the third column, which ends at 469.
  thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(480, 360));
  EXPECT_EQ((std::vector<int>{4}), Selected());

  parent.notes.clear();
  CPoint p = Centre(2);
  // Sent alone, without the press and release Windows would put around it, so no mouse down or up
  // appears in the sequence.
  thumb.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ((std::vector<int>{THN_DBLCLICK, THN_SELCHANGE}), parent.Codes());
  EXPECT_EQ(2, thumb.GetListIndex());
}

TEST_F(ThumbTest, SingleSelectionOfASubclassClearsTheTableSelection) {
  PickingThumb single(0);
  ctl = &single;
  Make(6);
  single.SetGridRowCount(3);
  single.SetGridColCount(2);
  single.SetGridStatus(1);
  // The tables are made when the cards are painted, so without this GetItemGrid would have nothing
  // to return.
  Grab();
  CGridCtrl* table = single.GetItemGrid(1);
  ASSERT_NE(nullptr, table);
  CRect cell;
  ASSERT_TRUE(table->GetCellRect(1, 1, cell));
  // Sent to the table itself, with the cell rectangle in the table's own coordinates.
  table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
  table->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 2, cell.top + 2));
  ASSERT_EQ(1, single.GetTableCard());
  ASSERT_TRUE(table->IsCellSelected(1, 1));

  parent.notes.clear();
  Click(2);
  EXPECT_EQ((std::vector<int>{THN_MOUSEDOWN, THN_SELCHANGE, THN_MOUSEUP}), parent.Codes());
  EXPECT_EQ((std::vector<int>{2}), Selected());
  // A click on a card takes the selection away from the table: the table card goes back to 0 and
  // the cell is deselected.
  EXPECT_EQ(0, single.GetTableCard());
  EXPECT_FALSE(table->IsCellSelected(1, 1));
  single.SetIsItemSelected(4, 1);  // refused in this behaviour
  EXPECT_EQ((std::vector<int>{2}), Selected());
  // With the single kind, setting the current card moves the selection as well, in place of
  // SetIsItemSelected.
  single.SetListIndex(4);
  EXPECT_EQ((std::vector<int>{4}), Selected());
}

TEST_F(ThumbTest, MultipleSelectionOfASubclassTogglesAtThePress) {
  PickingThumb multiple(1);
  ctl = &multiple;
  Make(6);
  Click(0);
  Click(3);
  EXPECT_EQ((std::vector<int>{0, 3}), Selected());
  Click(0);
  EXPECT_EQ((std::vector<int>{3}), Selected());
  // The click that deselected card 0 still made it the current card. Current and selected are
  // separate states.
  EXPECT_EQ(0, multiple.GetListIndex());
  CPoint p = Centre(5);
  // Press and release are sent separately, because Click could not show at which of the two the
  // selection changes.
  multiple.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  EXPECT_EQ((std::vector<int>{3, 5}), Selected());  // before the release
  multiple.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  EXPECT_EQ((std::vector<int>{3, 5}), Selected());
}

TEST_F(ThumbTest, ArrowKeysMoveWithinTheCards) {
  Make(10);
  thumb.SetListIndex(0);
  MSG msg = {};
  msg.hwnd = thumb.m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RIGHT;
  // Called directly, as the message loop would do before dispatching. TRUE means that the control
  // has used the key.
  EXPECT_TRUE(thumb.PreTranslateMessage(&msg));
  EXPECT_EQ(1, thumb.GetListIndex());
  EXPECT_EQ((std::vector<int>{1}), Selected());
  msg.wParam = VK_DOWN;
  for (int i = 0; i < 4; ++i) thumb.PreTranslateMessage(&msg);
  EXPECT_EQ(7, thumb.GetListIndex());  // 1 -> 4 -> 7, then the last row has no card below
  // Card 7 is in row 2, so with two rows shown the top moves to row 1, card 3.
  EXPECT_EQ(3, thumb.GetTopIndex());
  thumb.SetListIndex(9);
  thumb.PreTranslateMessage(&msg);
  EXPECT_EQ(9, thumb.GetListIndex());
  EXPECT_EQ(6, thumb.GetTopIndex());  // kept in view
  thumb.SetListIndex(-1);
  EXPECT_FALSE(thumb.PreTranslateMessage(&msg));  // no current card: not handled
}

// ---- label editor --------------------------------------------------------------------

TEST_F(ThumbTest, LabelEditing) {
  Make(4);
  // A second label line has to exist before sub text 1 can be edited.
  thumb.SetLabelCount(2);
  thumb.SetImageSize(128, 128, 32);
  parent.notes.clear();  // taller cards bring the scroll bar, and with it THN_RESIZE
  thumb.EditLabelEx(0, 1);
  ASSERT_TRUE(thumb.IsEditing());
  thumb.GetLabelEdit().SetWindowText("sub");
  // Return goes to the edit box, not to the control. It closes the editor and stores the text.
  thumb.GetLabelEdit().SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_FALSE(thumb.IsEditing());
  EXPECT_STREQ("sub", thumb.GetListSubText(0, 1));
  EXPECT_TRUE(parent.Indexes(THN_ENDLABELEDIT).empty());
  EXPECT_EQ(THN_EDITKEYDOWN, parent.notes.front().code);

  parent.answer = [](tagNM_THUMBVIEW* nm) -> LRESULT {
    // The parent may replace the text in the struct, and the control stores what it finds there
    // afterwards. The note was taken earlier and so still says "typed".
    if ((int)nm->hdr.code == THN_ENDLABELEDIT) nm->text = "renamed";
    return 0;
  };
  thumb.EditLabel(2);
  thumb.GetLabelEdit().SetWindowText("typed");
  // Closing the editor this way accepts the text, unlike Escape further down.
  thumb.HideEdit();
  EXPECT_EQ((std::vector<int>{2}), parent.Indexes(THN_ENDLABELEDIT));
  EXPECT_EQ("typed", parent.notes.back().text);
  EXPECT_STREQ("renamed", thumb.GetList(2));

  thumb.EditLabel(1);
  thumb.GetLabelEdit().SetWindowText("dropped");
  thumb.GetLabelEdit().SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(thumb.IsEditing());
  EXPECT_STREQ("card1", thumb.GetList(1));

  thumb.EditLabel(9);  // no such card on the page: refused
  EXPECT_FALSE(thumb.IsEditing());
}

// Japanese typed into the label editor, from a kana keyboard and committed by
// an input method: one EditKeyPress per character, lead byte high.
TEST_F(ThumbTest, LabelEditorReportsDoubleByteCharactersAsOneCode) {
  Make(2);
  thumb.EditLabel(0);
  ASSERT_TRUE(thumb.IsEditing());
  // Qt events need the widget behind the edit box, since window messages would not pass through
  // its key and input method handling.
  auto* box = static_cast<QWidget*>(AfxGetQWidget(thumb.GetLabelEdit().m_hWnd));
  thumb.GetLabelEdit().SetWindowText("");
  parent.notes.clear();
  // Key code 0 with text only: the character has to come from the event's text.
  QKeyEvent kana(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8(u8"\u3042"));  // あ
  QApplication::sendEvent(box, &kana);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"\u65e5\u672ca"));  // 日本a
  // One commit of three characters must arrive as three separate key presses.
  QApplication::sendEvent(box, &commit);
  std::vector<unsigned> codes;
  for (const Note& n : parent.notes)
    if (n.code == THN_EDITKEYPRESS) codes.push_back((unsigned short)n.keyCode);
  EXPECT_EQ((std::vector<unsigned>{0x82A0, 0x93FA, 0x967B, 'a'}), codes);
  CString text;
  thumb.GetLabelEdit().GetWindowText(text);
  EXPECT_STREQ("あ日本a", text);
}

// ---- sorting ------------------------------------------------------------------------

TEST_F(ThumbTest, SortByLabelOrByTheParent) {
  Make(0);
  thumb.AddItem("b", -1);
  thumb.AddItem("A", -1);
  thumb.AddItem("c", -1);
  // The data falls as the cards were added, so sorting by data gives an order different from
  // sorting by label.
  for (int i = 0; i < 3; ++i) thumb.SetItemData(i, 10 - i);  // b:10 A:9 c:8
  thumb.Sort(0);
  EXPECT_STREQ("A", thumb.GetList(0));
  EXPECT_STREQ("b", thumb.GetList(1));
  EXPECT_STREQ("c", thumb.GetList(2));
  // Sorting leaves no current card and reports that as a selection change.
  EXPECT_EQ(-1, thumb.GetListIndex());
  EXPECT_EQ(THN_SELCHANGE, parent.Codes().back());

  parent.notes.clear();
  parent.answer = [](tagNM_THUMBVIEW* nm) -> LRESULT {
    // A negative result puts the first card in front. The data moved along with the cards in the
    // first sort, so ascending data gives c (8), A (9), b (10).
    return (int)nm->hdr.code == THN_COMPARE ? nm->data1 - nm->data2 : 0;
  };
  thumb.Sort(2);
  EXPECT_STREQ("c", thumb.GetList(0));
  EXPECT_STREQ("A", thumb.GetList(1));
  EXPECT_STREQ("b", thumb.GetList(2));
  EXPECT_FALSE(parent.Indexes(THN_COMPARE).empty());
  // Kind 2 reports every card once after the sort when it is painted.
  parent.notes.clear();
  Grab();
  Grab();
  EXPECT_EQ((std::vector<int>{0, 1, 2}), parent.Indexes(THN_ITEMAFTERSORT));
}

// ---- painting ----------------------------------------------------------------------

TEST_F(ThumbTest, PaintsPicturesRingsLabelsAndBackground) {
  Make(4);
  thumb.SetBackGroundPattern(0, RGB(10, 20, 30), 6);
  // Far larger than the card on purpose: the expected rectangles depend on the proportions kept
  // while scaling down.
  FakePicture wide(4000, 3000, RGB(255, 0, 0)), tall(3000, 4000, RGB(0, 0, 255));
  thumb.SetListImage(0, &wide);
  thumb.SetListImage(1, &tall);
  thumb.SetIsItemSelected(2, 1);
  thumb.SetItemColor(3, 0x80000000 | COLOR_HIGHLIGHT);  // a system colour by its index
  QImage img = Grab();
  // Card 3 is the first of the second row, whose top is 7 + 178 = 185. The point lies in its empty
  // picture area.
  EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), Px(img, 7 + 60, 185 + 60));
  // 4000 x 3000 fits the 128 box as 128 x 96, centred: rows 31 to 126 from x 15.
  EXPECT_EQ(RGB(255, 0, 0), Px(img, 15 + 64, 31));
  // Row 126 is the last one of the picture and x 15 its left edge. The checks outside stay a pixel
  // clear of the border at rows 29 and 128.
  EXPECT_EQ(RGB(255, 0, 0), Px(img, 15, 31 + 95));
  EXPECT_NE(RGB(255, 0, 0), Px(img, 15 + 64, 29));
  EXPECT_NE(RGB(255, 0, 0), Px(img, 15 + 64, 31 + 97));
  // 3000 x 4000 as 96 x 128 in the second card: columns 161 + 24 to 161 + 119.
  EXPECT_EQ(RGB(0, 0, 255), Px(img, 161 + 8 + 16, 7 + 8 + 64));
  EXPECT_NE(RGB(0, 0, 255), Px(img, 161 + 8 + 14, 7 + 8 + 64));
  // The selection ring of card 2 (default green, 4 pixels) around its picture area.
  int left = 7 + 2 * 154;
  // The ring starts 4 pixels inside the card and is 4 wide, so offset 5 is on it and offset 10 is
  // past it.
  EXPECT_EQ(RGB(0, 255, 0), Px(img, left + 4 + 1, 7 + 70));
  EXPECT_NE(RGB(0, 255, 0), Px(img, left + 4 + 6, 7 + 70));
  EXPECT_NE(RGB(0, 255, 0), Px(img, 7 + 4 + 1, 7 + 70));  // card 0 is not selected
  // Shadow right of the card face, label frame and the plain background of hatch 6.
  EXPECT_EQ(RGB(0x73, 0x73, 0x73), Px(img, 161 - 10 + 2, 7 + 90));
  EXPECT_EQ(RGB(0, 0, 0), Px(img, 15, 159));
  EXPECT_EQ(RGB(10, 20, 30), Px(img, 2, 2));
  EXPECT_EQ(RGB(10, 20, 30), Px(img, 480, 360));
  // The pictures are locals and go before the fixture's control does, so the cards must drop them
  // here.
  thumb.RemoveAll();
}

// ---- card tables ---------------------------------------------------------------------

TEST_F(ThumbTest, CardTablesAreFilledWhenShownAndRebuiltAfterScrolling) {
  Make(20);
  thumb.SetGridRowCount(3);
  thumb.SetGridColCount(2);
  thumb.SetGridStatus(1);
  Grab();
  // As with pictures, the partly shown third row is included.
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}), parent.Indexes(THN_TABLEFILL));
  ASSERT_NE(nullptr, thumb.GetItemGrid(0));
  EXPECT_EQ(3, thumb.GetItemGrid(0)->GetRowCount());
  Grab();
  EXPECT_EQ(9u, parent.Indexes(THN_TABLEFILL).size());  // no second fill while shown
  thumb.SetGridValue(0, 1, 1, "v");
  EXPECT_STREQ("v", thumb.GetGridValue(0, 1, 1));
  thumb.SetGridValue(15, 1, 1, "none");  // off the page: no table, nothing happens
  EXPECT_STREQ("", thumb.GetGridValue(15, 1, 1));

  thumb.EmulateKey(VK_NEXT);
  Grab();
  // Scrolled away, card 0 loses its table together with the value "v", so the parent must be asked
  // to fill it again when it returns.
  EXPECT_EQ(nullptr, thumb.GetItemGrid(0));
  thumb.EmulateKey(VK_HOME);
  parent.notes.clear();
  Grab();
  std::vector<int> fills = parent.Indexes(THN_TABLEFILL);
  EXPECT_TRUE(std::find(fills.begin(), fills.end(), 0) != fills.end());

  // A click in a card's table becomes TableClick with the card, row and column.
  CGridCtrl* grid = thumb.GetItemGrid(1);
  ASSERT_NE(nullptr, grid);
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(1, 1, cell));
  parent.notes.clear();
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
  grid->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 2, cell.top + 2));
  // The table took the mouse, so the card reports no mouse down, selection change or mouse up of
  // its own.
  ASSERT_EQ((std::vector<int>{THN_TABLECLICK}), parent.Codes());
  EXPECT_EQ(1, parent.notes[0].index);
  EXPECT_EQ(1, parent.notes[0].gridRow);
  EXPECT_EQ(1, parent.notes[0].gridCol);
  EXPECT_EQ(1, thumb.GetTableCard());

  thumb.SetGridStatus(0);
  // Turning the tables off also restores the label height and drops the tables.
  EXPECT_EQ(16, thumb.GetLabelHeight());
  EXPECT_EQ(nullptr, thumb.GetItemGrid(1));
}

TEST_F(ThumbTest, TableColumnsFollowTheCardWidth) {
  Make(2, 900, 600);
  thumb.SetGridRowCount(3);
  thumb.SetGridColCount(2);
  thumb.SetGridStatus(1);
  struct Case {
    // The two columns share the image width less 2. At 400 the first takes 150 and the second the
    // remaining 248; at 140 the first shrinks to 0 and the second gets 138.
    int image, col0, col1;
  } cases[] = {{140, 0, 138}, {400, 150, 248}};
  for (const Case& c : cases) {
    thumb.SetGridStatus(0);  // drops the tables made for the previous size
    thumb.SetGridStatus(1);
    thumb.SetImageSize(c.image, 128, 16);
    Grab();
    ASSERT_NE(nullptr, thumb.GetItemGrid(0));
    EXPECT_EQ(c.col0, thumb.GetItemGrid(0)->GetColumnWidth(0)) << c.image;
    EXPECT_EQ(c.col1, thumb.GetItemGrid(0)->GetColumnWidth(1)) << c.image;
  }
}

// ---- dialog templates ---------------------------------------------------------------

TEST(ThumbDialog, ATemplatePlacesTheControlByClassName) {
  CDialog dlg;
  // Needs a dialog template numbered 100 that holds the control as item 1002.
  ASSERT_TRUE(dlg.Create(100, nullptr));
  CWnd* item = dlg.GetDlgItem(1002);
  ASSERT_NE(nullptr, item);
  EXPECT_STREQ("ThumbnailCtrl", item->GetClassName());
  // The cast succeeds only if the dialog made a real CThumbnail for the class name, not a plain
  // CWnd with the right name.
  CThumbnail* thumb = DYNAMIC_DOWNCAST(CThumbnail, item);
  ASSERT_NE(nullptr, thumb);
  EXPECT_EQ(0, thumb->AddItem("a", -1));
  EXPECT_EQ(1, thumb->GetCount());
  dlg.DestroyWindow();
}

// A page of plain cards is copied from a prepared page image; cards with an
// own colour are drawn in full. Both must give the same pixels, also for a
// coloured card on a copied page, an empty slot after the last card and a
// new card colour.
TEST_F(ThumbTest, CopiedPageMatchesCardsDrawnInFull) {
  Make(7);
  CThumbnail full;
  // Same size as Make's default, since the two grabs are compared pixel by pixel.
  ASSERT_TRUE(full.Create("ThumbnailCtrl", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 489, 366), &parent, kThumbId + 1));
  FakePicture pic(4000, 3000, RGB(255, 0, 0));
  for (CThumbnail* t : {&thumb, &full}) {
    t->SetBackGroundPattern(RGB(200, 0, 0), RGB(0, 0, 200), HS_DIAGCROSS);
    // thumb already has its seven cards from Make, so this adds cards to full alone.
    for (int i = t->GetCount(); i < 7; ++i) t->AddItem("x", -1);
    t->SetList(3, "a much longer label than the card is wide");
    t->SetListImage(2, &pic);
    t->SetIsItemSelected(4, 1);
  }
  // An own colour on a card makes it be drawn in full, even when that colour equals the common
  // one.
  auto paintFull = [&](COLORREF card) {
    for (int i = 0; i < full.GetCount(); ++i) full.SetItemColor(i, card);
  };
  // Counts differing pixels and checks the total once, so a mismatch gives one message and not
  // thousands.
  auto same = [&](const char* what) {
    QImage a = Grab(), b = static_cast<QWidget*>(AfxGetQWidget(full.m_hWnd))->grab().toImage();
    ASSERT_EQ(a.size(), b.size());
    int diff = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.pixel(x, y) != b.pixel(x, y)) ++diff;
    EXPECT_EQ(0, diff) << what;
  };
  for (int i = 0; i < 7; ++i) {
    CString s;
    s.Format("card%d", i);
    full.SetList(i, s);
  }
  // The loop above has just overwritten this label with "card3", so the long one is set again.
  full.SetList(3, "a much longer label than the card is wide");
  paintFull(full.SetBkColor());
  same("plain page");
  thumb.SetItemColor(1, RGB(200, 200, 0));
  full.SetItemColor(1, RGB(200, 200, 0));
  same("one coloured card");
  // Leaves six cards, so slot 6 changes from a card to bare background on the copied page.
  thumb.RemoveAt(6);
  full.RemoveAt(6);
  same("empty slots after the last card");
  // Takes the own colour off card 1, so it follows the common card colour set next.
  thumb.SetItemColor(1, 0xFFFFFFFF);
  thumb.SetBkColor(RGB(0, 160, 160));
  paintFull(RGB(0, 160, 160));
  same("new card colour");
  full.RemoveAll();
  thumb.RemoveAll();
}

TEST_F(ThumbTest, HatchedBackgroundFollowsTheEightByEightPattern) {
  Make(0);
  thumb.SetBackGroundPattern(RGB(200, 0, 0), RGB(0, 0, 200), HS_DIAGCROSS);
  QImage img = Grab();
  // Diagonal cross: row 0 has its pixels 0 and 7 set, row 3 its pixels 3 and 4.
  EXPECT_EQ(RGB(200, 0, 0), Px(img, 0, 0));
  EXPECT_EQ(RGB(0, 0, 200), Px(img, 1, 0));
  EXPECT_EQ(RGB(200, 0, 0), Px(img, 3, 3));
  // The pattern repeats every 8 pixels from the window's corner: (12, 11) is pixel 4 of row 3 in
  // the next tile and is set, while pixel 2 of that row is not.
  EXPECT_EQ(RGB(200, 0, 0), Px(img, 8 + 4, 8 + 3));
  EXPECT_EQ(RGB(0, 0, 200), Px(img, 8 + 2, 8 + 3));
  // A new pattern replaces the painted one.
  thumb.SetBackGroundPattern(0, RGB(0, 200, 0), 6);
  EXPECT_EQ(RGB(0, 200, 0), Px(Grab(), 0, 0));
}

namespace {
// Lowest byte first, as BMP headers store numbers; each cast to char keeps the low 8 bits.
std::string Le32(DWORD v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
// A BMP file: file header (its size field as given), 40-byte header, the
// pixel bytes as given.
std::string BmpFile(DWORD fileSizeField, LONG w, LONG h, WORD bits, const std::string& pixels) {
  // The 54 is the offset of the pixels: a 14-byte file header plus the 40-byte info header.
  std::string b = "BM" + Le32(fileSizeField) + Le32(0) + Le32(54);
  // Planes and depth take two bytes each and the 24 zero bytes complete the 40. The length
  // argument is needed because a plain literal would end at its zero byte.
  b += Le32(40) + Le32(DWORD(w)) + Le32(DWORD(h)) + std::string("\x01\x00", 2) + std::string{char(bits), 0} +
       std::string(24, '\0');
  return b + pixels;
}
std::string WriteTemp(const std::string& bytes) {
  // A writable array, because mkstemp replaces the X characters in place. An empty result means
  // failure and is checked by the caller.
  char name[] = "/tmp/thumb_back_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return "";
  bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  close(fd);
  return ok ? name : "";
}
}  // namespace

// A picture file becomes the background pattern; a file whose header claims
// more than it holds is refused without being read past its end.
TEST_F(ThumbTest, BackgroundFromAPictureFileIsChecked) {
  Make(0);
  std::string green;
  // 8 pixels of 3 bytes make rows of 24, already a multiple of 4, so no row padding is needed and
  // the total is 192. 0xC8 is 200, the green checked at the end.
  for (int i = 0; i < 8 * 8; ++i) green += std::string("\x00\xC8\x00", 3);  // blue, green, red
  // The good file comes first, so the refused ones that follow also show that the accepted pattern
  // survives them. 3000 x 3000 at 24 bits would need 27,000,000 pixel bytes where 16 are present.
  const struct {
    const char* what;
    std::string bytes;
    int result;
  } cases[] = {
      {"8 x 8, 24 bits", BmpFile(54 + 192, 8, 8, 24, green), 1},
      {"claims 3000 x 3000 in 70 bytes", BmpFile(70, 3000, 3000, 24, std::string(16, '\x7F')), 0},
      {"claims a file of 4 GB", BmpFile(0xFFFFFFF0u, 8, 8, 24, std::string(16, '\x7F')), 0},
      {"depth of 7 bits", BmpFile(54 + 192, 8, 8, 7, green), 0},
      {"header only", BmpFile(54, 8, 8, 24, ""), 0},
  };
  for (const auto& c : cases) {
    std::string path = WriteTemp(c.bytes);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(c.result, thumb.GetImageData(path.c_str())) << c.what;
    unlink(path.c_str());
  }
  EXPECT_EQ(RGB(0, 200, 0), Px(Grab(), 3, 3));  // the accepted picture stays
  EXPECT_EQ(0, thumb.GetImageData("/nonexistent/back.bmp"));
}

TEST_F(ThumbTest, TextButtonOfACardWithoutPicture) {
  Make(0);
  thumb.AddItemEx("disc", -1, "CD-R");
  thumb.AddItemEx("photo", -1, "CD-R");
  FakePicture pic(64, 64, RGB(255, 0, 0));
  thumb.SetListImage(1, &pic);
  // The button sits centred on the label, halfway down the picture area.
  auto press = [&](int card) {
    // 72 from the card's edge is the middle of the picture area: 8 + 128 / 2. For card 1 that
    // gives x = 7 + 154 + 72 = 233.
    CPoint p(7 + card * 154 + 72, 7 + 81);
    thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  };
  press(0);
  EXPECT_EQ((std::vector<int>{0}), parent.Indexes(THN_BUTTONCLICK));
  press(1);  // a card with a picture has no button
  EXPECT_EQ((std::vector<int>{0}), parent.Indexes(THN_BUTTONCLICK));
  // Leaving the button while it is held releases it without a click.
  thumb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7 + 72, 7 + 81));
  thumb.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7 + 72, 7 + 160));
  // Released below the button; the move before has already let go of it, so the count stays at 1.
  thumb.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(7 + 72, 7 + 160));
  EXPECT_EQ(1u, parent.Indexes(THN_BUTTONCLICK).size());
  thumb.RemoveAll();
}

TEST_F(ThumbTest, ScrollRequestsMoveByRowsWithinTheLargestTop) {
  Make(10);
  // The cases run in sequence, each starting from the top index the previous one left. Positions
  // count rows: 1 gives card 3, and 9 is limited to row 2, card 6.
  struct Case {
    UINT code;
    int pos, top;
  } cases[] = {
      {SB_LINEDOWN, 0, 3}, {SB_LINEDOWN, 0, 6}, {SB_LINEDOWN, 0, 6}, {SB_LINEUP, 0, 3},
      {SB_PAGEUP, 0, 0},   {SB_PAGEDOWN, 0, 6}, {SB_TOP, 0, 0},      {SB_THUMBPOSITION, 1, 3},
      {SB_THUMBTRACK, 9, 6}, {SB_BOTTOM, 0, 6},
  };
  for (const Case& c : cases) {
    parent.notes.clear();
    thumb.SendMessage(WM_VSCROLL, MAKEWPARAM(c.code, c.pos), 0);
    EXPECT_EQ(c.top, thumb.GetTopIndex()) << c.code << " " << c.pos;
    // One message per request, even when the top stays put, as at the third line down with 6
    // before and after.
    EXPECT_EQ((std::vector<int>{c.top}), parent.Indexes(THN_TOPINDEXCHANGED));
  }
  // A size change keeps the top index on a row start and reports the resize.
  thumb.SetTopIndex(4);
  parent.notes.clear();
  parent.ShowWindow(SW_SHOW);  // a hidden window gets its size change only when shown
  // At 600 high three rows fit, so of the four rows only one remains to scroll and the top can be
  // at most card 3.
  thumb.MoveWindow(0, 0, 489, 600);
  // Lets the pending size change reach the control before the results are read.
  AfxPumpPendingMessages();
  EXPECT_EQ(3, thumb.GetVisibleRows());
  EXPECT_EQ(3, thumb.GetTopIndex());
  EXPECT_EQ(THN_RESIZE, parent.Codes().back());
}
