// Standard and common controls driven like a user would (Qt input events on
// the control's widget), checked through the notifications their parent
// receives and through the controls' own messages.
#include <afxwin.h>
#include <afxcmn.h>
#include <afxtreemark.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QInputMethod>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QTextCharFormat>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include <afxext.h>

#include "resource.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

// Text laid out by Qt, counted: the test program's definition of the
// shaper's entry comes first for Qt's library too.
static std::atomic<long> g_textShaped{0};

extern "C" __attribute__((visibility("default"))) int hb_shape_full(void* font, void* buffer, const void* features,
                                                                    unsigned int count, const char* const* shapers) {
  using Fn = int (*)(void*, void*, const void*, unsigned int, const char* const*);
  static Fn real = [] {
    void* sym = dlsym(RTLD_NEXT, "hb_shape_full");
    Fn fn;
    memcpy(&fn, &sym, sizeof fn);
    return fn;
  }();
  ++g_textShaped;
  return real(font, buffer, features, count, shapers);
}

namespace {

struct Note {
  UINT id;
  UINT code;
  HWND from;
  int item;       // list view item / tree item text index, -1 when none
  UINT newState;  // list view state after the change
};

// A parent window recording the WM_COMMAND and WM_NOTIFY it receives.
class Host : public CWnd {
 public:
  std::vector<Note> notes;
  bool vetoTreeSelection = false;
  bool acceptLabel = false;
  bool vetoTab = false;
  bool vetoExpand = false;
  std::string editedLabel;
  // Answers an owner-data list's requests for its cells.
  std::function<void(NMLVDISPINFO*)> dispInfo;
  // Answers custom draw when set.
  std::function<LRESULT(NMLVCUSTOMDRAW*)> customDraw;
  // Called with a list's LVN_BEGINDRAG / LVN_BEGINRDRAG.
  std::function<void(NMLISTVIEW*)> onBeginDrag;
  // The column of the last LVN_COLUMNCLICK / NM_CLICK.
  int clickedColumn = -1;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    notes.push_back({LOWORD(wParam), HIWORD(wParam), (HWND)lParam, -1, 0});
    return TRUE;
  }
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    // Paint notifications come whenever the control paints; the tests
    // follow what the user and the program change.
    if (hdr->code == (UINT)NM_CUSTOMDRAW) {
      *pResult = customDraw ? customDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam)) : CDRF_DODEFAULT;
      return TRUE;
    }
    if (hdr->code == (UINT)LVN_COLUMNCLICK || hdr->code == (UINT)NM_CLICK)
      clickedColumn = reinterpret_cast<NMLISTVIEW*>(lParam)->iSubItem;
    Note n{(UINT)hdr->idFrom, hdr->code, hdr->hwndFrom, -1, 0};
    if (hdr->code == (UINT)LVN_GETDISPINFO && dispInfo) {
      auto* di = reinterpret_cast<NMLVDISPINFO*>(lParam);
      n.item = di->item.iItem;
      dispInfo(di);
    }
    if (hdr->code == (UINT)LVN_ITEMCHANGED || hdr->code == (UINT)LVN_ITEMCHANGING) {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
      n.item = lv->iItem;
      n.newState = lv->uNewState;
    }
    if (hdr->code == (UINT)LVN_BEGINDRAG || hdr->code == (UINT)LVN_BEGINRDRAG) {
      auto* lv = reinterpret_cast<NMLISTVIEW*>(lParam);
      n.item = lv->iItem;
      if (onBeginDrag) onBeginDrag(lv);
    }
    if (hdr->code == (UINT)TVN_DELETEITEM) n.item = (int)reinterpret_cast<NMTREEVIEW*>(lParam)->itemOld.lParam;
    if (hdr->code == (UINT)TVN_SELCHANGED || hdr->code == (UINT)TVN_SELCHANGING) {
      auto* tv = reinterpret_cast<NMTREEVIEW*>(lParam);
      n.item = (int)tv->itemNew.lParam;
      if (hdr->code == (UINT)TVN_SELCHANGING && vetoTreeSelection) {
        *pResult = TRUE;
        notes.push_back(n);
        return TRUE;
      }
    }
    notes.push_back(n);
    *pResult = 0;
    if (hdr->code == (UINT)TCN_SELCHANGING) *pResult = vetoTab;
    if (hdr->code == (UINT)TVN_ITEMEXPANDING) *pResult = vetoExpand;
    if (hdr->code == (UINT)TVN_ENDLABELEDIT) {
      auto* di = reinterpret_cast<NMTVDISPINFO*>(lParam);
      editedLabel = di->item.pszText ? di->item.pszText : "(cancelled)";
      *pResult = acceptLabel;
    }
    return TRUE;
  }
  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> out;
    for (const Note& n : notes)
      if (n.id == id) out.push_back(n.code);
    return out;
  }
};

QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

void Click(QWidget* target, QPoint at, bool dbl = false) {
  QPointF p(at);
  QPointF g(target->mapToGlobal(at));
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
void Click(CWnd* w) {
  QWidget* q = W(w);
  Click(q, q->rect().center());
}
void Key(QWidget* target, int key, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &release);
}
// Types UTF-8 text one character at a time.
void Type(CWnd* w, const char* utf8) {
  for (QChar c : QString::fromUtf8(utf8)) Key(W(w), Qt::Key_unknown, QString(c));
}

class Controls : public ::testing::Test {
 protected:
  Host host;
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 480, 360, nullptr, nullptr));
  }
  void TearDown() override {
    if (host.m_hWnd) host.DestroyWindow();
  }
};

namespace {
// A static that answers the colour question itself (reflected by the parent),
// as colour swatches and information panes do.
class SwatchStatic : public CStatic {
 public:
  CBrush brush;
  COLORREF text = RGB(0, 0, 0);
  explicit SwatchStatic(COLORREF c) { brush.CreateSolidBrush(c); }
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT) {
    pDC->SetTextColor(text);
    return (HBRUSH)brush.GetSafeHandle();
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(SwatchStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

// The share of a widget's pixels of one colour.
double ShareOf(QWidget* q, COLORREF c) {
  QImage shot = q->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) n += shot.pixel(x, y) == QColor(GetRValue(c), GetGValue(c), GetBValue(c)).rgb();
  return shot.width() * shot.height() ? double(n) / (shot.width() * shot.height()) : 0;
}
}  // namespace

// A static text paints with the colours its owner answers: an empty one is a
// swatch of its brush, a text one shows its text colour on it; one that
// answers nothing keeps the dialog face.
TEST_F(Controls, StaticPaintsTheColoursItsOwnerAnswers) {
  const COLORREF swatch = RGB(255, 169, 128), ink = RGB(0, 0, 255);
  SwatchStatic empty(swatch), text(swatch);
  text.text = ink;
  CStatic plain;
  ASSERT_TRUE(empty.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY, CRect(10, 10, 40, 26), &host, 701));
  ASSERT_TRUE(text.Create("色の背景", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 40, 200, 60), &host, 702));
  ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(10, 70, 40, 86), &host, 703));
  EXPECT_GT(ShareOf(W(&empty), swatch), 0.99);
  EXPECT_GT(ShareOf(W(&text), swatch), 0.5);
  // The text is drawn in the colour answered (anti-aliased edges aside).
  EXPECT_GT(ShareOf(W(&text), ink), 0.005);
  EXPECT_EQ(ShareOf(W(&plain), swatch), 0.0);
}

// A disabled caption stays readable: greyed, not the face's own colour.
TEST_F(Controls, DisabledCaptionsAreDrawnInGreyText) {
  CButton check, radio;
  CStatic label;
  ASSERT_TRUE(check.Create("一括登録をする", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | WS_DISABLED, CRect(10, 10, 200, 30), &host, 711));
  ASSERT_TRUE(radio.Create("ページ指定", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | WS_DISABLED, CRect(10, 40, 200, 60), &host, 712));
  ASSERT_TRUE(label.Create("ファイル名", WS_CHILD | WS_VISIBLE | SS_LEFT | WS_DISABLED, CRect(10, 70, 200, 90), &host, 713));
  for (CWnd* w : {(CWnd*)&check, (CWnd*)&radio, (CWnd*)&label}) {
    QImage shot = W(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The caption's part (right of a box or circle): pixels clearly darker
    // than the face.
    int dark = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 24; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 160;
    EXPECT_GT(dark, 20) << w->GetDlgCtrlID();
  }
}

// A click on a plain static reaches the window beneath it, as a page under
// a dialog's frame: only a static with SS_NOTIFY takes the click itself.
TEST_F(Controls, ClicksPassThroughStaticsWithoutNotify) {
  CButton under, under2;
  CStatic frame, notify;
  ASSERT_TRUE(under.Create("下", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 120, 50), &host, 721));
  ASSERT_TRUE(under2.Create("下2", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 120, 120, 150), &host, 722));
  ASSERT_TRUE(frame.Create("", WS_CHILD | WS_VISIBLE | SS_ETCHEDFRAME, CRect(10, 10, 200, 100), &host, 723));
  ASSERT_TRUE(notify.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOTIFY, CRect(10, 110, 200, 160), &host, 724));
  for (CWnd* w : {(CWnd*)&frame, (CWnd*)&notify}) W(w)->raise();
  // Where a person clicks, the window found there takes the click.
  auto clickAt = [&](CPoint pt) {
    QWidget* target = W(&host)->childAt(pt.x, pt.y);
    ASSERT_NE(target, nullptr);
    Click(target, target->mapFrom(W(&host), QPoint(pt.x, pt.y)));
  };
  clickAt(CPoint(70, 35));
  clickAt(CPoint(70, 135));
  EXPECT_EQ(host.Codes(721), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_TRUE(host.Codes(722).empty());
  EXPECT_EQ(host.Codes(724), (std::vector<UINT>{STN_CLICKED}));
}

TEST_F(Controls, ButtonClickNotifiesParentWithIdAndHandle) {
  CButton b;
  ASSERT_TRUE(b.Create("押す", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 35), &host, 101));
  Click(&b);
  ASSERT_EQ(host.notes.size(), 1u);
  EXPECT_EQ(host.notes[0].id, 101u);
  EXPECT_EQ(host.notes[0].code, (UINT)BN_CLICKED);
  EXPECT_EQ(host.notes[0].from, b.m_hWnd);
  // BM_CLICK goes the same way; a disabled button ignores it.
  b.SendMessage(BM_CLICK);
  b.EnableWindow(FALSE);
  b.SendMessage(BM_CLICK);
  EXPECT_EQ(host.Codes(101), (std::vector<UINT>{BN_CLICKED, BN_CLICKED}));
}

// The one-time form of SetDelayTime is how long a tip stays; the automatic
// form derives all three delays from one time.
TEST_F(Controls, ToolTipDelayTimes) {
  CButton b;
  ASSERT_TRUE(b.Create("b", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 90, 35), &host, 101));
  CToolTipCtrl tips;
  ASSERT_TRUE(tips.Create(&host));
  ASSERT_TRUE(tips.AddTool(&b, "tip"));
  tips.SetDelayTime(10000);
  EXPECT_EQ(tips.GetDelayTime(TTDT_AUTOPOP), 10000);
  EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 500);
  EXPECT_EQ(tips.GetDelayTime(TTDT_RESHOW), 100);
  EXPECT_EQ(W(&b)->toolTipDuration(), 10000);
  EXPECT_EQ(W(&b)->toolTip(), QStringLiteral("tip"));
  tips.SetDelayTime(TTDT_AUTOMATIC, 400);
  EXPECT_EQ(tips.GetDelayTime(TTDT_INITIAL), 400);
  EXPECT_EQ(tips.GetDelayTime(TTDT_AUTOPOP), 4000);
  EXPECT_EQ(tips.GetDelayTime(TTDT_RESHOW), 80);
  EXPECT_EQ(W(&b)->toolTipDuration(), 4000);
}

TEST_F(Controls, AutoRadioButtonsUncheckTheirGroupOnly) {
  CButton r[5];
  const DWORD radio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
  DWORD styles[5] = {radio | WS_GROUP, radio, radio, radio | WS_GROUP, radio};
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(r[i].Create("r", styles[i], CRect(10, 10 + 25 * i, 120, 30 + 25 * i), &host, 200 + i));
  r[0].SetCheck(BST_CHECKED);
  r[3].SetCheck(BST_CHECKED);
  Click(&r[2]);
  EXPECT_EQ(r[0].GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(r[2].GetCheck(), BST_CHECKED);
  EXPECT_EQ(r[3].GetCheck(), BST_CHECKED) << "the next group is not touched";
  Click(&r[4]);
  EXPECT_EQ(r[3].GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(r[2].GetCheck(), BST_CHECKED);
  EXPECT_EQ(host.Codes(202), (std::vector<UINT>{BN_CLICKED}));
  // CheckRadioButton and IsDlgButtonChecked see the same state.
  EXPECT_TRUE(host.IsDlgButtonChecked(202));
}

TEST_F(Controls, CheckBoxStatesByStyle) {
  struct Case {
    DWORD style;
    std::vector<int> afterClicks;
  } cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},  // the parent sets the state
  };
  int id = 300;
  for (const Case& c : cases) {
    CButton b;
    ASSERT_TRUE(b.Create("c", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 120, 30), &host, id));
    for (size_t k = 0; k < c.afterClicks.size(); ++k) {
      Click(&b);
      EXPECT_EQ(b.GetCheck(), c.afterClicks[k]) << "style " << c.style << " click " << k;
    }
    EXPECT_EQ(host.Codes(id).size(), 3u);
    b.DestroyWindow();
    ++id;
  }
}

// Bands of rows holding dark (text) pixels, right of the box, in an image.
static int InkedBands(const QImage& img, int fromX) {
  int bands = 0;
  bool in = false;
  for (int y = 0; y < img.height(); ++y) {
    bool ink = false;
    for (int x = fromX; x < img.width() && !ink; ++x) ink = qGray(img.pixel(x, y)) < 100;
    if (ink && !in) ++bands;
    in = ink;
  }
  return bands;
}

// A multi-line check box breaks a caption without line breaks at its width,
// between any two Japanese characters, and keeps its text as set.
TEST_F(Controls, MultiLineCheckBoxWrapsItsCaption) {
  const char* caption = "指定サイズを超える写真は提出時に縮小する（JPEG画像のみ）";
  struct Case {
    DWORD style;
    int lines;
  } cases[] = {{BS_AUTOCHECKBOX | BS_MULTILINE, 2}, {BS_AUTOCHECKBOX, 1}};
  int id = 330;
  for (const Case& c : cases) {
    CButton b;
    ASSERT_TRUE(b.Create(caption, WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 10 + 195, 10 + 30), &host, id));
    QImage img = W(&b)->grab().toImage();
    EXPECT_EQ(InkedBands(img, 20), c.lines) << "style " << c.style;
    CString text;
    b.GetWindowText(text);
    EXPECT_STREQ((LPCTSTR)text, caption);
    b.DestroyWindow();
    ++id;
  }
  // A caption with its own line break whose first line is a little too wide
  // is set a little narrower, not broken into a third line that the control
  // cannot show.
  const char* twoLines = "写真及び参考図がJPEG形式、TIFF(G4)形式\n以外の時、JPEG形式にコンバートする";
  CButton probe;
  ASSERT_TRUE(probe.Create("写真及び参考図がJPEG形式、TIFF(G4)形式", WS_CHILD | BS_AUTOCHECKBOX, CRect(0, 0, 10, 10),
                           &host, id++));
  int first = W(&probe)->fontMetrics().horizontalAdvance(QString::fromUtf8(u8"写真及び参考図がJPEG形式、TIFF(G4)形式"));
  probe.DestroyWindow();
  CButton b;
  int width = 20 + first * 95 / 100;
  ASSERT_TRUE(b.Create(twoLines, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX | BS_MULTILINE, CRect(10, 10, 10 + width, 10 + 30),
                       &host, id));
  EXPECT_EQ(InkedBands(W(&b)->grab().toImage(), 20), 2);
  b.DestroyWindow();
}

// An owner-drawn button paints in DrawItem (reached through WM_DRAWITEM).
class BlackButton : public CButton {
 public:
  int draws = 0;
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++draws;
    EXPECT_EQ(dis->CtlType, (UINT)ODT_BUTTON);
    ::FillRect(dis->hDC, &dis->rcItem, (HBRUSH)::GetStockObject(BLACK_BRUSH));
  }
};

TEST_F(Controls, OwnerDrawButtonPaintsThroughDrawItem) {
  BlackButton b;
  ASSERT_TRUE(b.Create("od", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &host, 401));
  QImage shot = W(&b)->grab().toImage();
  EXPECT_GT(b.draws, 0);
  EXPECT_EQ(shot.pixelColor(25, 15), QColor(0, 0, 0));
  Click(&b);
  EXPECT_EQ(host.Codes(401), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(Controls, EditTypingSendsUpdateThenChangeAndLimitsBytes) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &host, 500));
  EXPECT_TRUE(host.notes.empty()) << "creation sends nothing";
  e.LimitText(5);
  Type(&e, u8"あい");
  EXPECT_EQ(host.Codes(500), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  host.notes.clear();
  Type(&e, u8"う");  // 2 more bytes would make 6
  EXPECT_EQ(host.Codes(500), (std::vector<UINT>{EN_MAXTEXT}));
  Type(&e, "x");
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "あいx");
  EXPECT_TRUE(e.GetModify());
  // Positions are in bytes: after the two double-byte characters and 'x'.
  int a = -1, b = -1;
  e.GetSel(a, b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 5);
  e.SetSel(2, 4);
  e.ReplaceSel("ABC");  // replaces "い"; still within... 1 byte over: truncated
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "あABx");
  // Setting the text programmatically is not limited and clears the modified flag.
  e.SetWindowText("0123456789");
  EXPECT_EQ(e.GetWindowTextLength(), 10);
  EXPECT_FALSE(e.GetModify());
}

// A window that routes its keys itself (TranslateMessage and DispatchMessage
// from its PreTranslateMessage, as a property sheet that keeps them from the
// dialog manager) still has them typed into its edit, each once: keys with
// their characters and the text an input method commits.
TEST_F(Controls, KeysDispatchedFromPreTranslateAreTypedOnce) {
  class Router : public CWnd {
   public:
    std::vector<UINT> routed;
    BOOL PreTranslateMessage(MSG* pMsg) override {
      if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) {
        routed.push_back(pMsg->message);
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
      }
      return CWnd::PreTranslateMessage(pMsg);
    }
  } router;
  ASSERT_TRUE(router.CreateEx(0, AfxRegisterWndClass(0), "router", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 60),
                              &host, 520));
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &router, 521));
  Key(W(&e), Qt::Key_A, "a");
  Key(W(&e), Qt::Key_B, "b");
  Type(&e, u8"杭");
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"打ち"));
  QCoreApplication::sendEvent(W(&e), &commit);
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "ab杭打ち");
  EXPECT_FALSE(router.routed.empty()) << "the keys went past the router";
  router.DestroyWindow();
}

// An input method's composition in an edit, as a Qt line edit takes it: the
// pre-edit is shown but is not the edit's text; converted text is committed
// (here together with the next word's pre-edit, as input methods send it
// when typing goes on), and the composition's end leaves the committed text
// alone, painted as if typed.
TEST_F(Controls, EditShowsThePreeditAndKeepsWhatIsCommitted) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 240, 34), &host, 530));
  CEdit plain;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 40, 240, 64), &host, 531));
  auto send = [&](const char* pre, const char* commit) {
    const QString text = QString::fromUtf8(pre);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent ev(text, {{QInputMethodEvent::TextFormat, 0, (int)text.size(), underline},
                                {QInputMethodEvent::Cursor, (int)text.size(), 1, QVariant()}});
    if (commit) ev.setCommitString(QString::fromUtf8(commit));
    QCoreApplication::sendEvent(W(&e), &ev);
    CString s;
    e.GetWindowText(s);
    return std::string(s);
  };
  const QImage blank = W(&e)->grab().toImage();
  EXPECT_EQ(send(u8"こうじ", nullptr), "");
  EXPECT_NE(W(&e)->grab().toImage(), blank) << "the pre-edit is not shown";
  EXPECT_EQ(send(u8"めい", u8"工事"), "工事");
  EXPECT_EQ(send("", u8"名"), "工事名");
  // Painted like the same text typed into an edit without a composition.
  plain.SetWindowText("工事名");
  e.SetSel(-1, -1);
  plain.SetSel(-1, -1);
  QImage a = W(&e)->grab().toImage(), b = W(&plain)->grab().toImage();
  EXPECT_EQ(a, b) << "a composition is left over in the edit";
}

// A window that paints itself and leaves compositions to the default
// handling: it hears WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION with the
// first character, the committed text as its characters (a double-byte
// character lead byte first) and WM_IME_ENDCOMPOSITION; meanwhile the
// pre-edit is shown over it where it asks (WM_IME_REQUEST), and gone after.
TEST_F(Controls, AWindowOfItsOwnHearsTheCompositionAndShowsThePreedit) {
  class Board : public CWnd {
   public:
    std::vector<std::pair<UINT, WPARAM>> heard;
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
      if (msg == WM_IME_STARTCOMPOSITION || msg == WM_IME_COMPOSITION || msg == WM_IME_ENDCOMPOSITION ||
          msg == WM_CHAR)
        heard.push_back({msg, wp});
      if (msg == WM_IME_REQUEST && wp == IMR_COMPOSITIONWINDOW) {
        auto* form = (COMPOSITIONFORM*)lp;
        form->dwStyle = CFS_POINT;
        form->ptCurrentPos = {40, 30};
        return 1;
      }
      return CWnd::WindowProc(msg, wp, lp);
    }
  } board;
  ASSERT_TRUE(board.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 120), &host, 532));
  QWidget* w = W(&board);
  QInputMethodQueryEvent asked(Qt::ImEnabled | Qt::ImCursorRectangle);
  QCoreApplication::sendEvent(w, &asked);
  EXPECT_TRUE(asked.value(Qt::ImEnabled).toBool());
  EXPECT_EQ(QPoint(40, 30), asked.value(Qt::ImCursorRectangle).toRect().topLeft());
  const QImage blank = w->grab().toImage();
  QInputMethodEvent pre(QString::fromUtf8(u8"かな"), {});
  QCoreApplication::sendEvent(w, &pre);
  QImage shown = w->grab().toImage();
  bool ink = false;
  for (int y = 30; y < 50 && !ink; ++y)
    for (int x = 40; x < 80 && !ink; ++x) ink = shown.pixel(x, y) != blank.pixel(x, y);
  EXPECT_TRUE(ink) << "the pre-edit is not shown where the window asked";
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(u8"仮名a"));
  QCoreApplication::sendEvent(w, &commit);
  EXPECT_EQ(blank, w->grab().toImage()) << "the pre-edit stays after the composition";
  const std::string bytes = "仮名a";  // the suite's code page
  std::vector<std::pair<UINT, WPARAM>> want{{WM_IME_STARTCOMPOSITION, 0}, {WM_IME_COMPOSITION, 0x82A9}};
  for (unsigned char c : bytes) want.push_back({WM_CHAR, c});
  want.push_back({WM_IME_ENDCOMPOSITION, 0});
  EXPECT_EQ(want, board.heard);
  board.DestroyWindow();
}

// The input method places its candidates where the focused window says,
// carried into the top-level window by Qt; a window around it that moves
// (a page laid out anew) carries the place along.
TEST_F(Controls, CompositionPlaceFollowsAWindowMovedAroundTheFocus) {
  class Board : public CWnd {
   public:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
      if (msg == WM_IME_REQUEST && wp == IMR_COMPOSITIONWINDOW) {
        auto* form = (COMPOSITIONFORM*)lp;
        form->dwStyle = CFS_RECT;
        form->rcArea = CRect(40, 30, 120, 50);
        return 1;
      }
      return CWnd::WindowProc(msg, wp, lp);
    }
  } board;
  CWnd page;
  ASSERT_TRUE(page.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 200), &host, 533));
  ASSERT_TRUE(board.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 130), &page, 534));
  W(&host)->window()->activateWindow();
  (void)QTest::qWaitForWindowActive(W(&host)->window(), 2000);
  board.SetFocus();
  QCoreApplication::processEvents();
  if (QApplication::focusWidget() != W(&board)) GTEST_SKIP() << "the window system gave the test window no keyboard";
  QWidget* top = W(&board)->window();
  for (int dy : {0, 60}) {
    SCOPED_TRACE(dy);
    page.MoveWindow(0, dy, 320, 200);
    QCoreApplication::processEvents();
    QRect expected(W(&board)->mapTo(top, QPoint(40, 30)), QSize(80, 20));
    EXPECT_EQ(expected, QGuiApplication::inputMethod()->cursorRectangle().toRect());
  }
}

// Setting the text an edit already shows does what setting any text does:
// both notifications, the modified flag cleared, the caret at the start and
// no selection left.
TEST_F(Controls, EditGivenTheTextItShowsActsAsForAnyText) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(10, 10, 200, 34), &host, 501));
  for (const char* text : {"", "abc", "\x82\xa0\x82\xa2"}) {  // the last: two double-byte characters
    e.SetWindowText(text);
    e.SetSel(0, -1);
    e.SetModify(TRUE);
    host.notes.clear();
    e.SetWindowText(text);
    EXPECT_EQ(host.Codes(501), (std::vector<UINT>{EN_UPDATE, EN_CHANGE})) << text;
    CString s;
    e.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, text);
    EXPECT_FALSE(e.GetModify()) << text;
    int a = -1, b = -1;
    e.GetSel(a, b);
    EXPECT_EQ(a, 0) << text;
    EXPECT_EQ(b, 0) << text;
  }
}

TEST_F(Controls, EditStylesFilterTypedText) {
  struct Case {
    DWORD style;
    const char* typed;
    const char* expect;
  } cases[] = {
      {ES_NUMBER, "1a2-3", "123"},
      {ES_UPPERCASE, "abC", "ABC"},
      {ES_LOWERCASE, "AbC", "abc"},
      // Characters without a code page 932 form are refused, never read
      // back as '?'.
      {0, u8"a\U0001F600b\u2603c", "abc"},
      {ES_MULTILINE, u8"x\U0001F600y", "xy"},
  };
  int id = 510;
  for (const Case& c : cases) {
    CEdit e;
    ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 200, 34), &host, id++));
    Type(&e, c.typed);
    // The same pasted in one piece.
    if (!c.style || c.style == ES_MULTILINE) Key(W(&e), Qt::Key_unknown, QString::fromUtf8(u8"\U0001F600"));
    CString s;
    e.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, c.expect);
    e.DestroyWindow();
  }
  CEdit ro;
  ASSERT_TRUE(ro.Create(WS_CHILD | WS_VISIBLE | ES_READONLY, CRect(10, 10, 200, 34), &host, 520));
  ro.SetWindowText("fixed");
  Type(&ro, "zz");
  CString s;
  ro.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "fixed");
}

TEST_F(Controls, MultiLineEditLinesUseCrLf) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOHSCROLL | ES_WANTRETURN, CRect(10, 10, 300, 200),
                       &host, 530));
  e.SetWindowText("一行目\r\nsecond\r\n");
  EXPECT_EQ(e.GetLineCount(), 3);
  EXPECT_EQ(e.GetWindowTextLength(), 16);
  char buf[32] = {};
  int n = e.GetLine(1, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), "second");
  EXPECT_EQ(e.LineIndex(1), 8);
  EXPECT_EQ(e.LineLength(0), 6);
  EXPECT_EQ(e.LineFromChar(9), 1);
}

// Replacing the selection of a multi-line edit (read-only, as a log pane):
// the text and its length in bytes read back afterwards (CR LF line ends,
// double-byte and half-width kana), one EN_CHANGE per replacement, the caret
// after the new text, and one level of undo that redoes. Lengths are checked
// against the compiler's own CP932 literals.
TEST_F(Controls, MultiLineReplaceSelKeepsTextLengthAndUndo) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                       CRect(10, 10, 300, 120), &host, 535));
  const char* base = "一行目\r\nsecond\r\n";  // 16 bytes
  struct Case {
    const char* what;
    int start, end;
    bool dropSelection;  // then EM_SETSEL -1: the caret stays, the selection goes
    const char* text;
    const char* expect;
    int caret;
  } cases[] = {
      {"at the end", 16, 16, false, "追加\r\nx", "一行目\r\nsecond\r\n追加\r\nx", 23},
      {"at the end by -1", 16, -1, false, "z", "一行目\r\nsecond\r\nz", 17},
      {"in the middle", 6, 6, false, "ｱ", "一行目ｱ\r\nsecond\r\n", 7},
      {"over a selection", 8, 14, false, "二", "一行目\r\n二\r\n", 10},
      {"over a line break", 4, 10, false, "", "一行cond\r\n", 4},
      {"a bare LF breaks the line", 16, 16, false, "a\nb", "一行目\r\nsecond\r\na\r\nb", 20},
      {"at the caret once the selection is dropped", 8, 10, true, "X", "一行目\r\nseXcond\r\n", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.SetWindowText(base);
    e.SetSel(c.start, c.end);
    if (c.dropSelection) e.SetSel(-1, -1);
    host.notes.clear();
    e.ReplaceSel(c.text, TRUE);
    CString s;
    e.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, c.expect);
    EXPECT_EQ(e.GetWindowTextLength(), (int)strlen(c.expect));
    EXPECT_EQ(host.Codes(535), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    int a = -1, b = -1;
    e.GetSel(a, b);
    EXPECT_EQ(a, c.caret);
    EXPECT_EQ(b, c.caret);
    ASSERT_TRUE(e.CanUndo());
    EXPECT_TRUE(e.Undo());
    e.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, base);
    EXPECT_EQ(e.GetWindowTextLength(), 16);
    EXPECT_TRUE(e.Undo());  // and back again
    e.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, c.expect);
    EXPECT_EQ(e.GetWindowTextLength(), (int)strlen(c.expect));
  }

  // Without bCanUndo nothing is kept to undo.
  e.SetWindowText(base);
  e.SetSel(16, 16);
  e.ReplaceSel("x");
  EXPECT_FALSE(e.CanUndo());

  // The byte limit counts the text there and what the selection gives back.
  e.SetWindowText(base);
  e.LimitText(20);
  e.SetSel(16, 16);
  e.ReplaceSel("abcdefg");
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "一行目\r\nsecond\r\nabcd");
  e.SetSel(8, 14);
  e.ReplaceSel("0123456789");  // the 6 bytes of "second" are room again
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "一行目\r\n012345\r\nabcd");
  e.LimitText(0);

  // A log growing line by line: text and length stay exact and the newest
  // line is in view.
  e.SetWindowText("");
  std::string all;
  for (int i = 0; i < 400; ++i) {
    std::string lineText = "ファイル " + std::to_string(i) + " を出力しました\r\n";
    int n = e.GetWindowTextLength();
    e.SetSel(n, n);
    e.ReplaceSel(lineText.c_str());
    all += lineText;
  }
  e.GetWindowText(s);
  EXPECT_EQ(std::string((LPCTSTR)s), all);
  EXPECT_EQ(e.GetWindowTextLength(), (int)all.size());
  auto* pane = qobject_cast<QPlainTextEdit*>(W(&e));
  ASSERT_NE(pane, nullptr);
  EXPECT_GT(pane->verticalScrollBar()->value(), 0);
  const QRect caret = pane->cursorRect();
  EXPECT_TRUE(pane->viewport()->rect().contains(caret)) << "the caret below the newest line is out of view";
  EXPECT_GE(caret.top() - pane->fontMetrics().height(), 0) << "the newest line is out of view";

  // What the user types is counted as well.
  CEdit typed;
  ASSERT_TRUE(typed.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(10, 130, 300, 200), &host, 536));
  typed.SetWindowText(base);
  EXPECT_EQ(typed.GetWindowTextLength(), 16);
  typed.SetSel(16, 16);
  Type(&typed, u8"漢");
  EXPECT_EQ(typed.GetWindowTextLength(), 18);
}

TEST_F(Controls, EditUndoAndClipboard) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &host, 540));
  Type(&e, "abc");
  e.SetSel(0, 1);
  e.Cut();
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "bc");
  e.SetSel(-1, 0);
  e.SetSel(2, 2);
  e.Paste();
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "bca");
  EXPECT_TRUE(e.CanUndo());
  EXPECT_TRUE(e.Undo());
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "bc");
}

TEST_F(Controls, SortedListBoxOrdersJapaneseLikeAnsiAndFinds) {
  CListBox lb;
  ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY | WS_VSCROLL, CRect(10, 10, 200, 200), &host, 600));
  for (const char* s : {"さくら", "あさひ", "Beta", "alpha", "カメラ", "ｶﾒﾗ", "漢字"}) lb.AddString(s);
  // Code page 932 byte order, ASCII case ignored: hiragana (0x82..),
  // katakana (0x83..), kanji (0x8A..), then half-width katakana (0xB6).
  const char* expect[] = {"alpha", "Beta", "あさひ", "さくら", "カメラ", "漢字", "ｶﾒﾗ"};
  ASSERT_EQ(lb.GetCount(), 7);
  for (int i = 0; i < 7; ++i) {
    CString s;
    lb.GetText(i, s);
    EXPECT_STREQ((LPCTSTR)s, expect[i]) << i;
  }
  EXPECT_EQ(lb.FindString(-1, "BE"), 1);
  EXPECT_EQ(lb.FindStringExact(-1, "ALPHA"), 0);
  EXPECT_EQ(lb.FindStringExact(-1, "alp"), LB_ERR);
  EXPECT_EQ(lb.FindString(4, "あ"), 2) << "the search wraps around";
  EXPECT_EQ(lb.GetTextLen(2), 6);
  lb.SetItemData(2, 77);
  EXPECT_EQ(lb.GetItemData(2), 77u);
  EXPECT_EQ(lb.InsertString(1, "zz"), 1) << "InsertString does not sort";
  EXPECT_EQ(lb.DeleteString(1), 7);
}

TEST_F(Controls, ListBoxUserSelectionNotifiesProgrammaticDoesNot) {
  CListBox lb;
  ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(10, 10, 200, 200), &host, 610));
  for (const char* s : {"one", "two", "three"}) lb.AddString(s);
  lb.SetCurSel(0);
  EXPECT_TRUE(host.notes.empty());
  CRect r;
  ASSERT_NE(lb.GetItemRect(2, &r), LB_ERR);
  auto* view = static_cast<QAbstractItemView*>(W(&lb));
  Click(view->viewport(), view->viewport()->mapFrom(view, QPoint(r.CenterPoint().x, r.CenterPoint().y)));
  EXPECT_EQ(lb.GetCurSel(), 2);
  EXPECT_EQ(host.Codes(610), (std::vector<UINT>{LBN_SELCHANGE}));
  EXPECT_EQ(lb.SelectString(-1, "tw"), 1);
  EXPECT_EQ(host.Codes(610).size(), 1u);
}

TEST_F(Controls, MultiSelectionListBox) {
  CListBox lb;
  ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL, CRect(10, 10, 200, 200), &host, 620));
  for (const char* s : {"a", "b", "c", "d"}) lb.AddString(s);
  lb.SetSel(1);
  lb.SetSel(3);
  EXPECT_EQ(lb.GetSelCount(), 2);
  int items[4] = {};
  ASSERT_EQ(lb.GetSelItems(4, items), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 3);
  lb.SetSel(-1, FALSE);
  EXPECT_EQ(lb.GetSelCount(), 0);
  EXPECT_EQ(lb.SetCurSel(1), LB_ERR) << "SetCurSel is for single selection";
}

TEST_F(Controls, ComboSelectionAndDropDownNotifications) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CRect(10, 10, 200, 200), &host, 700));
  for (const char* s : {"東京", "大阪", "札幌"}) cb.AddString(s);
  cb.SetCurSel(0);
  EXPECT_TRUE(host.notes.empty());
  Key(W(&cb), Qt::Key_Down);
  EXPECT_EQ(cb.GetCurSel(), 1);
  EXPECT_EQ(host.Codes(700), (std::vector<UINT>{CBN_SELCHANGE}));
  CString s;
  cb.GetLBText(cb.GetCurSel(), s);
  CString shown;
  cb.GetWindowText(shown);
  EXPECT_EQ(s, shown);
  EXPECT_EQ(cb.GetLBTextLen(1), 4);
  host.notes.clear();
  cb.ShowDropDown(TRUE);
  EXPECT_TRUE(cb.GetDroppedState());
  cb.ShowDropDown(FALSE);
  EXPECT_FALSE(cb.GetDroppedState());
  EXPECT_EQ(host.Codes(700), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

// The height a dialog template gives a drop-down combo is that of its open
// list; the closed box keeps one line's height so it hides nothing below it.
TEST_F(Controls, DropDownCombosTakeOneLineOfTheirTemplateHeight) {
  struct Case { DWORD style; bool oneLine; } cases[] = {
      {CBS_DROPDOWNLIST, true}, {CBS_DROPDOWN, true}, {CBS_SIMPLE, false}};
  UINT id = 730;
  for (const auto& c : cases) {
    CComboBox cb;
    ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | c.style, CRect(10, 40, 200, 240), &host, id++));
    cb.SetFont(CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT)));
    CRect r;
    cb.GetWindowRect(&r);
    if (c.oneLine) {
      EXPECT_GE(r.Height(), 14) << c.style;
      EXPECT_LE(r.Height(), 40) << c.style;
    } else {
      EXPECT_EQ(r.Height(), 200);
    }
    cb.MoveWindow(10, 40, 190, 300);
    cb.GetWindowRect(&r);
    EXPECT_EQ(r.Height() <= 40, c.oneLine) << c.style;
  }
}

TEST_F(Controls, DropDownComboEditNotifiesAndLimits) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 200), &host, 710));
  cb.AddString("abc");
  cb.LimitText(4);
  QWidget* edit = W(&cb)->focusProxy() ? W(&cb)->focusProxy() : W(&cb);
  for (QChar c : QString("xyz12")) Key(edit, Qt::Key_unknown, QString(c));
  CString s;
  cb.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "xyz1");
  std::vector<UINT> codes = host.Codes(710);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], (UINT)CBN_EDITUPDATE);
  EXPECT_EQ(codes[1], (UINT)CBN_EDITCHANGE);
  EXPECT_EQ(cb.SelectString(-1, "AB"), 0);
  cb.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "abc");
}

// The edit of a combo box refuses what an edit control refuses: a character
// without a code page 932 form, typed or pasted, never read back as '?';
// the rest of the typing stays, with the caret after it.
TEST_F(Controls, DropDownComboEditRefusesCharactersWithoutACodePageForm) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 200), &host, 713));
  QWidget* edit = W(&cb)->focusProxy() ? W(&cb)->focusProxy() : W(&cb);
  for (QChar c : QString::fromUtf8(u8"a\U0001F600b\u2603c")) Key(edit, Qt::Key_unknown, QString(c));
  Key(edit, Qt::Key_unknown, QString::fromUtf8(u8"\U0001F600"));  // pasted in one piece
  Key(edit, Qt::Key_unknown, QString::fromUtf8(u8"護岸"));
  CString s;
  cb.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "abc護岸");
}

// A click on the next field while a combo box's list is open closes the
// list and lands in that field: the typing after it goes there, not into
// the combo box.
TEST_F(Controls, ClickOutsideAnOpenComboListLandsWhereItWasAimed) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 200, 200), &host, 711));
  cb.AddString("earlier business");
  CEdit next;
  ASSERT_TRUE(next.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 200, 200, 222), &host, 712));
  W(&host)->activateWindow();
  cb.SetFocus();
  cb.ShowDropDown(TRUE);
  QCoreApplication::processEvents();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the list did not open";
  // The window system hands a press outside the open list to the list.
  const QPoint aim = W(&next)->mapToGlobal(W(&next)->rect().center());
  QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, popup->mapFromGlobal(aim));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list stays open";
  EXPECT_FALSE(cb.GetDroppedState());
  // The window's keyboard is in the next field (the window system gives the
  // window back its activation once the list has gone).
  EXPECT_EQ(W(&host)->focusWidget(), W(&next)) << "the click did not land in the next field";
}

TEST_F(Controls, ScrollBarReportsToParentAndKeepsItsPosition) {
  CScrollBar sb;
  ASSERT_TRUE(sb.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(10, 10, 210, 27), &host, 800));
  sb.SetScrollRange(0, 50);
  sb.SetScrollPos(10);
  EXPECT_EQ(sb.GetScrollPos(), 10);
  SCROLLINFO si = {sizeof si, SIF_PAGE | SIF_POS | SIF_RANGE, 0, 100, 20, 95};
  sb.SetScrollInfo(&si);
  EXPECT_EQ(sb.GetScrollPos(), 81) << "clamped to max - page + 1";
  EXPECT_EQ(sb.GetScrollLimit(), 81);
}

// ---- Common controls ----------------------------------------------------------------

TEST_F(Controls, ListViewClickSelectsWithChangingChangedThenClick) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 400, 300), &host, 900));
  lv.InsertColumn(0, "名前", LVCFMT_LEFT, 120);
  lv.InsertColumn(1, "サイズ", LVCFMT_RIGHT, 80);
  for (int i = 0; i < 3; ++i) {
    char name[16];
    snprintf(name, sizeof name, "item%d", i);
    EXPECT_EQ(lv.InsertItem(i, name), i);
    lv.SetItemText(i, 1, "10");
    lv.SetItemData(i, 100 + i);
  }
  EXPECT_EQ(lv.GetItemText(1, 0), "item1");
  EXPECT_EQ(lv.GetColumnWidth(1), 80);
  host.notes.clear();
  CRect r;
  ASSERT_TRUE(lv.GetItemRect(1, &r, LVIR_BOUNDS));
  auto* view = static_cast<QAbstractItemView*>(W(&lv));
  Click(view->viewport(), view->viewport()->mapFrom(view, QPoint(r.left + 5, r.CenterPoint().y)));
  EXPECT_EQ(lv.GetSelectedCount(), 1u);
  EXPECT_EQ(lv.GetNextItem(-1, LVNI_SELECTED), 1);
  EXPECT_EQ(lv.GetNextItem(-1, LVNI_FOCUSED), 1);
  // Every change is announced before and after; the click comes last.
  bool sawSelected = false;
  for (const Note& n : host.notes)
    if (n.code == (UINT)LVN_ITEMCHANGED && n.item == 1 && (n.newState & LVIS_SELECTED)) sawSelected = true;
  EXPECT_TRUE(sawSelected);
  ASSERT_FALSE(host.notes.empty());
  EXPECT_EQ(host.notes.front().code, (UINT)LVN_ITEMCHANGING);
  EXPECT_EQ(host.notes.back().code, (UINT)NM_CLICK);
  // Programmatic state changes notify too; multi-selection walks in order.
  host.notes.clear();
  lv.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(host.Codes(900), (std::vector<UINT>{LVN_ITEMCHANGING, LVN_ITEMCHANGED}));
  std::vector<int> sel;
  for (POSITION pos = lv.GetFirstSelectedItemPosition(); pos;) sel.push_back(lv.GetNextSelectedItem(pos));
  EXPECT_EQ(sel, (std::vector<int>{1, 2}));
  EXPECT_EQ(lv.HitTest(CPoint(r.left + 5, r.CenterPoint().y)), 1);
}

// Press, moves and release of one button on a widget, as the pointer gives them.
void Press(QWidget* target, QPoint at, Qt::MouseButton button) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(target->mapToGlobal(at)), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}
void MoveTo(QWidget* target, QPoint at, Qt::MouseButtons held) {
  QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}
void Release(QWidget* target, QPoint at, Qt::MouseButton button) {
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(at), QPointF(target->mapToGlobal(at)), button, Qt::NoButton,
                Qt::NoModifier);
  QCoreApplication::sendEvent(target, &e);
}

TEST_F(Controls, ListViewPressAndMoveStartsADragOfThePressedItem) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(10, 10, 400, 300), &host, 906));
  lv.InsertColumn(0, "名前", LVCFMT_LEFT, 120);
  for (int i = 0; i < 4; ++i) {
    lv.InsertItem(i, "row");
    lv.SetItemData(i, 200 + i);
  }
  auto* view = static_cast<QAbstractItemView*>(W(&lv));
  QWidget* port = view->viewport();
  auto rowPoint = [&](int i) {
    CRect r;
    lv.GetItemRect(i, &r, LVIR_BOUNDS);
    return port->mapFrom(view, QPoint(r.left + 8, r.CenterPoint().y));
  };
  auto selected = [&] {
    std::vector<int> out;
    for (int i = -1; (i = lv.GetNextItem(i, LVNI_SELECTED)) >= 0;) out.push_back(i);
    return out;
  };
  auto count = [&](UINT code) {
    int n = 0;
    for (const Note& note : host.notes) n += note.code == code ? 1 : 0;
    return n;
  };
  struct Begun {
    int item;
    LPARAM data;
    CPoint at;
    std::vector<int> selected;
  };
  std::vector<Begun> begun;
  host.onBeginDrag = [&](NMLISTVIEW* nm) { begun.push_back({nm->iItem, nm->lParam, CPoint(nm->ptAction), selected()}); };
  const int distance = QApplication::startDragDistance();

  struct Case {
    const char* what;
    Qt::MouseButton button;
    UINT code;
  } cases[] = {{"left", Qt::LeftButton, (UINT)LVN_BEGINDRAG}, {"right", Qt::RightButton, (UINT)LVN_BEGINRDRAG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.notes.clear();
    begun.clear();
    const QPoint from = rowPoint(2);
    Press(port, from, c.button);
    // Within the drag distance: nothing yet.
    MoveTo(port, from + QPoint(0, distance / 2), c.button);
    EXPECT_TRUE(begun.empty());
    MoveTo(port, from + QPoint(distance + 2, 0), c.button);
    MoveTo(port, from + QPoint(distance + 30, 0), c.button);
    Release(port, from + QPoint(distance + 30, 0), c.button);
    ASSERT_EQ(begun.size(), 1u) << "one begin-drag for one press";
    EXPECT_EQ(count(c.code), 1);
    EXPECT_EQ(begun[0].item, 2);
    EXPECT_EQ(begun[0].data, 202);
    const QPoint client = port->mapTo(view, from);
    EXPECT_EQ(begun[0].at, CPoint(client.x(), client.y())) << "where the button went down, in the list's client area";
    EXPECT_EQ(count(c.button == Qt::LeftButton ? NM_CLICK : NM_RCLICK), 0) << "a drag is no click";
  }

  // A press below the rows, or a move without the button, starts nothing.
  begun.clear();
  const QPoint empty(40, port->height() - 5);
  ASSERT_EQ(lv.HitTest(CPoint(port->mapTo(view, empty).x(), port->mapTo(view, empty).y())), -1);
  Press(port, empty, Qt::LeftButton);
  MoveTo(port, empty + QPoint(distance + 10, 0), Qt::LeftButton);
  Release(port, empty + QPoint(distance + 10, 0), Qt::LeftButton);
  MoveTo(port, rowPoint(1), Qt::NoButton);
  MoveTo(port, rowPoint(1) + QPoint(distance + 10, 0), Qt::NoButton);
  EXPECT_TRUE(begun.empty());

  // Several selected rows stay selected when one of them is pressed and
  // dragged; pressed and released in place, that row alone is selected.
  for (int i = 0; i < 4; ++i) lv.SetItemState(i, (i == 1 || i == 3) ? LVIS_SELECTED : 0, LVIS_SELECTED);
  Press(port, rowPoint(3), Qt::LeftButton);
  MoveTo(port, rowPoint(3) + QPoint(distance + 5, 0), Qt::LeftButton);
  Release(port, rowPoint(3) + QPoint(distance + 5, 0), Qt::LeftButton);
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].item, 3);
  EXPECT_EQ(begun[0].selected, (std::vector<int>{1, 3}));
  EXPECT_EQ(selected(), (std::vector<int>{1, 3}));
  host.notes.clear();
  Click(port, rowPoint(3));
  EXPECT_EQ(selected(), (std::vector<int>{3}));
  EXPECT_EQ(count(NM_CLICK), 1);
}

int CALLBACK ByDataDescending(LPARAM a, LPARAM b, LPARAM) { return (int)(b - a); }

namespace {
// A list that takes the mouse press itself: it asks itself for its rows (a
// message to its own window) and never lets the press reach the control.
class PressEater : public CListCtrl {
 public:
  int presses = 0;
  afx_msg void OnLButtonDown(UINT, CPoint) {
    ++presses;
    (void)GetItemCount();
  }
  afx_msg void OnLButtonUp(UINT, CPoint) {}
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(PressEater, CListCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()
}  // namespace

TEST_F(Controls, PressTakenByHandlerThatMessagesItsOwnWindowDoesNotSelect) {
  PressEater lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 300), &host, 905));
  lv.InsertColumn(0, "名前", LVCFMT_LEFT, 120);
  for (int i = 0; i < 3; ++i) lv.InsertItem(i, "row");
  CRect r;
  ASSERT_TRUE(lv.GetItemRect(1, &r, LVIR_BOUNDS));
  auto* view = static_cast<QAbstractItemView*>(W(&lv));
  Click(view->viewport(), view->viewport()->mapFrom(view, QPoint(r.left + 5, r.CenterPoint().y)));
  EXPECT_EQ(lv.presses, 1);
  EXPECT_EQ(lv.GetSelectedCount(), 0u);
}

TEST_F(Controls, ListViewSortCheckboxesAndDelete) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 300), &host, 910));
  lv.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES);
  lv.InsertColumn(0, "c", LVCFMT_LEFT, 100);
  for (int i = 0; i < 3; ++i) lv.InsertItem(LVIF_TEXT | LVIF_PARAM, i, i == 0 ? "a" : i == 1 ? "b" : "c", 0, 0, 0, i);
  EXPECT_EQ(lv.GetExtendedStyle() & LVS_EX_CHECKBOXES, (DWORD)LVS_EX_CHECKBOXES);
  EXPECT_FALSE(lv.GetCheck(0));
  lv.SetCheck(1);
  EXPECT_TRUE(lv.GetCheck(1));
  ASSERT_TRUE(lv.SortItems(ByDataDescending, 0));
  EXPECT_EQ(lv.GetItemText(0, 0), "c");
  EXPECT_TRUE(lv.GetCheck(1)) << "the state moves with the item";
  ASSERT_TRUE(lv.DeleteItem(0));
  EXPECT_EQ(lv.GetItemCount(), 2);
  EXPECT_FALSE(lv.DeleteItem(5));
  host.notes.clear();
  ASSERT_TRUE(lv.DeleteAllItems());
  EXPECT_EQ(lv.GetItemCount(), 0);
  EXPECT_EQ(host.Codes(910).front(), (UINT)LVN_DELETEALLITEMS);
}

// An owner-data list has as many rows as it is told and asks its owner for
// a cell's text and icon only when the cell is wanted.
TEST_F(Controls, OwnerDataListAsksItsOwnerForEachCell) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, CRect(10, 10, 400, 300), &host, 915));
  lv.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  lv.InsertColumn(1, "size", LVCFMT_LEFT, 100);
  std::vector<std::pair<int, int>> asked;
  std::string own;  // a text the owner points at instead of filling the buffer
  host.dispInfo = [&](NMLVDISPINFO* di) {
    asked.emplace_back(di->item.iItem, di->item.iSubItem);
    if (di->item.mask & LVIF_IMAGE) di->item.iImage = di->item.iItem % 7;
    if (!(di->item.mask & LVIF_TEXT)) return;
    own = "row" + std::to_string(di->item.iItem) + "." + std::to_string(di->item.iSubItem);
    if (di->item.iSubItem == 0)
      lstrcpyn(di->item.pszText, own.c_str(), di->item.cchTextMax);
    else
      di->item.pszText = const_cast<char*>(own.c_str());
  };
  ASSERT_TRUE(lv.SetItemCount(5000));
  EXPECT_EQ(5000, lv.GetItemCount());
  const std::vector<UINT> codes = host.Codes(915);
  EXPECT_EQ(codes.end(), std::find(codes.begin(), codes.end(), (UINT)LVN_INSERTITEM)) << "no row is inserted";
  asked.clear();
  EXPECT_EQ("row4321.0", lv.GetItemText(4321, 0));
  EXPECT_EQ("row4321.1", lv.GetItemText(4321, 1));
  EXPECT_EQ((std::vector<std::pair<int, int>>{{4321, 0}, {4321, 1}}), asked);
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 12;
  ASSERT_TRUE(lv.GetItem(&item));
  EXPECT_EQ(5, item.iImage);
  // Selection lives in the control.
  lv.SetItemState(4321, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(4321, lv.GetNextItem(-1, LVNI_SELECTED));
  ASSERT_TRUE(lv.SetItemCount(3));
  EXPECT_EQ(3, lv.GetItemCount());
  EXPECT_EQ(-1, lv.GetNextItem(-1, LVNI_SELECTED));
  host.dispInfo = nullptr;
}

// The header of a report list: items read back as set, and an image of the
// header's own list drawn right of the column's text, only while asked for.
TEST_F(Controls, ListViewHeaderShowsItsImageRightOfTheText) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 300), &host, 911));
  lv.InsertColumn(0, "name", LVCFMT_LEFT, 200);
  lv.InsertColumn(1, "size", LVCFMT_LEFT, 100);
  CImageList il;
  ASSERT_TRUE(il.Create(8, 8, ILC_COLOR24, 1, 1));
  DWORD bits[8 * 8];
  for (DWORD& b : bits) b = 0x00FF0000;  // red
  CBitmap red;
  ASSERT_TRUE(red.CreateBitmap(8, 8, 1, 32, bits));
  ASSERT_EQ(il.Add(&red, (CBitmap*)nullptr), 0);
  CHeaderCtrl* header = lv.GetHeaderCtrl();
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header, lv.GetHeaderCtrl());
  EXPECT_EQ(header->GetItemCount(), 2);
  EXPECT_EQ(header->SetImageList(&il), nullptr);
  EXPECT_EQ(header->GetImageList()->GetSafeHandle(), il.GetSafeHandle());

  auto redColumns = [&]() {
    auto* tree = static_cast<QTreeWidget*>(W(&lv));
    QImage shot = tree->header()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1;
    for (int x = 0; x < shot.width() && first < 0; ++x)
      for (int y = 0; y < shot.height(); ++y)
        if (shot.pixel(x, y) == qRgb(255, 0, 0)) {
          first = x;
          break;
        }
    return first;
  };
  EXPECT_EQ(redColumns(), -1);
  char text[32] = "name";
  HDITEM item = {};
  item.mask = HDI_TEXT | HDI_FORMAT | HDI_IMAGE;
  item.pszText = text;
  item.fmt = HDF_LEFT | HDF_STRING | HDF_IMAGE | HDF_BITMAP_ON_RIGHT;
  item.iImage = 0;
  ASSERT_TRUE(header->SetItem(0, &item));
  HDITEM back = {};
  back.mask = HDI_FORMAT | HDI_IMAGE;
  ASSERT_TRUE(header->GetItem(0, &back));
  EXPECT_EQ(back.iImage, 0);
  EXPECT_TRUE(back.fmt & HDF_BITMAP_ON_RIGHT);
  EXPECT_FALSE(header->GetItem(5, &back));
  // Right of the text, inside the first column.
  QFontMetrics fm(W(&lv)->font());
  const int x = redColumns();
  EXPECT_GT(x, fm.horizontalAdvance("name"));
  EXPECT_LT(x, 200);
  // Plain text again: no image.
  item.fmt = HDF_LEFT | HDF_STRING;
  item.iImage = -1;
  ASSERT_TRUE(header->SetItem(0, &item));
  EXPECT_EQ(redColumns(), -1);
  EXPECT_EQ(lv.GetColumnWidth(0), 200);
}

namespace {
// A list that hears of finished title drags and may refuse them.
class DragOrderList : public CListCtrl {
 public:
  std::vector<std::pair<int, int>> drags;  // (column, new place)
  BOOL refuse = FALSE;
  afx_msg void OnEndDrag(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMHEADER*>(pNMHDR);
    drags.push_back({nm->iItem, nm->pitem ? nm->pitem->iOrder : -1});
    *pResult = refuse;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(DragOrderList, CListCtrl)
  ON_NOTIFY(HDN_ENDDRAG, 0, OnEndDrag)
END_MESSAGE_MAP()

std::vector<int> OrderOf(CListCtrl& lv) {
  std::vector<int> order(lv.GetColumnCount());
  if (!lv.GetColumnOrderArray(order.data(), (int)order.size())) return {};
  return order;
}

// Presses on a header title and lets go at another place.
void DragTitle(QHeaderView* hv, int fromX, int toX) {
  QWidget* vp = hv->viewport();
  const int y = vp->height() / 2;
  auto send = [&](QEvent::Type t, int x, Qt::MouseButtons held) {
    QPointF p(x, y);
    QMouseEvent e(t, p, vp->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(vp, &e);
  };
  send(QEvent::MouseButtonPress, fromX, Qt::LeftButton);
  for (int step = 1; step <= 8; ++step) send(QEvent::MouseMove, fromX + (toX - fromX) * step / 8, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, toX, Qt::NoButton);
}
}  // namespace

// Columns keep their indexes while they are shown in another order: the
// header's titles, the rows' cells, clicks on either and the label editor
// stand where the order puts them.
TEST_F(Controls, ListViewColumnOrderPlacesTitlesCellsAndClicks) {
  DragOrderList lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(10, 10, 400, 300), &host, 913));
  lv.InsertColumn(0, "name", LVCFMT_LEFT, 100);
  lv.InsertColumn(1, "size", LVCFMT_LEFT, 60);
  lv.InsertColumn(2, "No", LVCFMT_LEFT, 40);
  for (int i = 0; i < 3; ++i) {
    lv.InsertItem(i, "row");
    lv.SetItemText(i, 1, "10");
    lv.SetItemText(i, 2, "1");
  }
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{0, 1, 2}));
  // Arrangements of the columns only.
  int twice[] = {0, 0, 1}, outside[] = {0, 1, 3};
  EXPECT_FALSE(lv.SetColumnOrderArray(3, twice));
  EXPECT_FALSE(lv.SetColumnOrderArray(3, outside));
  EXPECT_FALSE(lv.SetColumnOrderArray(2, twice));
  int small[2];
  EXPECT_FALSE(lv.GetColumnOrderArray(small, 2));
  int order[] = {2, 0, 1};
  ASSERT_TRUE(lv.SetColumnOrderArray(3, order));
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{2, 0, 1}));
  CHeaderCtrl* header = lv.GetHeaderCtrl();
  EXPECT_EQ(header->OrderToIndex(0), 2);
  EXPECT_EQ(header->OrderToIndex(2), 1);
  HDITEM hi = {};
  hi.mask = HDI_ORDER;
  ASSERT_TRUE(header->GetItem(0, &hi));
  EXPECT_EQ(hi.iOrder, 1);
  LVCOLUMN col = {};
  col.mask = LVCF_ORDER;
  ASSERT_TRUE(lv.GetColumn(2, &col));
  EXPECT_EQ(col.iOrder, 0);

  // Painted in display order: "No" (40) at the left, then "name", then "size".
  host.customDraw = [](NMLVCUSTOMDRAW* cd) -> LRESULT {
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) return CDRF_NOTIFYSUBITEMDRAW;
    static const COLORREF by[] = {RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
    cd->clrTextBk = by[cd->iSubItem];
    return CDRF_DODEFAULT;
  };
  auto* tree = static_cast<QTreeWidget*>(W(&lv));
  CRect row;
  ASSERT_TRUE(lv.GetItemRect(1, &row, LVIR_BOUNDS));
  QImage shot = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int y = row.top + 2;
  EXPECT_EQ(shot.pixel(row.left + 30, y), qRgb(255, 0, 0));
  EXPECT_EQ(shot.pixel(row.left + 120, y), qRgb(0, 255, 0));
  EXPECT_EQ(shot.pixel(row.left + 170, y), qRgb(0, 0, 255));
  host.customDraw = nullptr;
  CRect cell;
  ASSERT_TRUE(lv.GetSubItemRect(1, 0, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.left - row.left, 40);
  ASSERT_TRUE(lv.GetSubItemRect(1, 2, LVIR_BOUNDS, cell));
  EXPECT_EQ(cell.left, row.left);

  // Clicks: a title and a cell at the left answer column 2, a cell at
  // x 120 column 0.
  QHeaderView* hv = tree->header();
  Click(hv->viewport(), QPoint(20, hv->height() / 2));
  EXPECT_EQ(host.clickedColumn, 2);
  QWidget* vp = tree->viewport();
  Click(vp, vp->mapFrom(tree, QPoint(row.left + 20, row.CenterPoint().y)));
  EXPECT_EQ(host.clickedColumn, 2);
  Click(vp, vp->mapFrom(tree, QPoint(row.left + 120, row.CenterPoint().y)));
  EXPECT_EQ(host.clickedColumn, 0);
  LVHITTESTINFO ht = {};
  ht.pt = CPoint(row.left + 150, row.CenterPoint().y);
  EXPECT_EQ(lv.SubItemHitTest(&ht), 1);
  EXPECT_EQ(ht.iSubItem, 1);
  // The label editor sits over column 0 where it is shown.
  CEdit* edit = lv.EditLabel(1);
  ASSERT_NE(edit, nullptr);
  CRect er;
  edit->GetWindowRect(&er);
  lv.ScreenToClient(&er);
  EXPECT_NEAR(er.left, row.left + 40, 2);
  Key(W(edit), Qt::Key_Escape);
  QCoreApplication::processEvents();

  // Inserting and deleting columns keeps the others' places.
  lv.InsertColumn(0, "first", LVCFMT_LEFT, 30);
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{0, 3, 1, 2}));
  ASSERT_TRUE(lv.DeleteColumn(0));
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{2, 0, 1}));

  // Titles move by dragging only with LVS_EX_HEADERDRAGDROP; the list hears
  // of a finished drag and may put the column back.
  DragTitle(hv, 20, 190);
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{2, 0, 1}));
  EXPECT_TRUE(lv.drags.empty());
  lv.SetExtendedStyle(lv.GetExtendedStyle() | LVS_EX_HEADERDRAGDROP);
  DragTitle(hv, 20, 190);
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(lv.drags, (std::vector<std::pair<int, int>>{{2, 2}}));
  lv.refuse = TRUE;
  DragTitle(hv, 20, 190);
  EXPECT_EQ(OrderOf(lv), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(lv.drags.size(), 2u);
  EXPECT_EQ(lv.GetItemText(1, 2), "1");
}

namespace {
// The columns [x0, x1) of a picture's band of rows [y0, y1) that hold a
// pixel darker than the threshold, and how many such pixels there are.
struct Ink {
  int left = -1;
  int right = -1;
  int count = 0;
};
Ink InkOf(const QImage& img, int x0, int x1, int y0, int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (qGray(img.pixel(x, y)) < 96) {
        ++ink.count;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
  return ink;
}
}  // namespace

// Custom draw: a font the owner selects into the painting context with
// CDRF_NEWFONT draws the item's or the sub-item's text; colours set for
// the item hold for its cells unless the sub-item stage changes them.
TEST_F(Controls, ListViewCustomDrawFontsAndColours) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 400, 300), &host, 914));
  lv.InsertColumn(0, "a", LVCFMT_LEFT, 150);
  lv.InsertColumn(1, "b", LVCFMT_LEFT, 150);
  for (int i = 0; i < 4; ++i) {
    lv.InsertItem(i, "WMWMWM");
    lv.SetItemText(i, 1, "WMWMWM");
  }
  LOGFONT lf = {};
  lf.lfHeight = -14;
  lf.lfWeight = FW_NORMAL;
  CFont normal, bold;
  ASSERT_TRUE(normal.CreateFontIndirect(&lf));
  lf.lfWeight = FW_BOLD;
  ASSERT_TRUE(bold.CreateFontIndirect(&lf));
  bool sawDC = true;
  // Row 0: normal at the item stage. Row 1: bold at the item stage.
  // Row 2: normal, with bold for its second cell only. Row 3: item colours.
  host.customDraw = [&](NMLVCUSTOMDRAW* cd) -> LRESULT {
    const int row = (int)cd->nmcd.dwItemSpec;
    switch (cd->nmcd.dwDrawStage) {
      case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
      case CDDS_ITEMPREPAINT:
        if (!cd->nmcd.hdc) sawDC = false;
        if (row == 3) {
          cd->clrText = RGB(0, 0, 160);
          cd->clrTextBk = RGB(255, 255, 0);
          return CDRF_DODEFAULT;
        }
        ::SelectObject(cd->nmcd.hdc, (row == 1 ? bold : normal).GetSafeHandle());
        return CDRF_NEWFONT | (row == 2 ? CDRF_NOTIFYSUBITEMDRAW : 0);
      case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
        if (cd->iSubItem != 1) return CDRF_DODEFAULT;
        ::SelectObject(cd->nmcd.hdc, bold.GetSafeHandle());
        return CDRF_NEWFONT;
      default: return CDRF_DODEFAULT;
    }
  };
  auto* tree = static_cast<QTreeWidget*>(W(&lv));
  tree->viewport()->update();
  QImage shot = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
  host.customDraw = nullptr;
  EXPECT_TRUE(sawDC);
  auto ink = [&](int row, int column) {
    CRect r;
    lv.GetSubItemRect(row, column, LVIR_BOUNDS, r);
    return InkOf(shot, r.left, r.right - 1, r.top, r.bottom);
  };
  const Ink plain = ink(0, 0), heavy = ink(1, 0);
  ASSERT_GT(plain.count, 0);
  EXPECT_GT(heavy.right, plain.right) << "bold text runs wider";
  EXPECT_GT(heavy.count, plain.count * 11 / 10) << "and darker";
  EXPECT_EQ(ink(1, 1).right - 150, heavy.right) << "the item's font holds for its cells";
  EXPECT_EQ(ink(2, 0).right, plain.right);
  EXPECT_EQ(ink(2, 1).right - 150, heavy.right) << "a sub-item's own font";
  CRect r3;
  lv.GetItemRect(3, &r3, LVIR_BOUNDS);
  EXPECT_EQ(shot.pixel(r3.left + 140, r3.top + 1), qRgb(255, 255, 0));
  EXPECT_EQ(shot.pixel(r3.left + 290, r3.top + 1), qRgb(255, 255, 0)) << "item colours hold for every cell";
}

// Each cell is painted where its column aligns it, the first with the
// row's image; texts and images set after a row was inserted reach the view,
// double-byte texts decoded.
TEST_F(Controls, ListViewCellsFollowTheirColumnsAndImages) {
  CListCtrl lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 470, 300), &host, 917));
  const int formats[] = {LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER};
  for (int c = 0; c < 3; ++c) lv.InsertColumn(c, "c", formats[c], 150);
  CImageList il;
  ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24, 1, 1));
  DWORD bits[16 * 16];
  for (DWORD& b : bits) b = 0x00FF0000;  // red
  CBitmap red;
  ASSERT_TRUE(red.CreateBitmap(16, 16, 1, 32, bits));
  ASSERT_EQ(il.Add(&red, (CBitmap*)nullptr), 0);
  lv.SetImageList(&il, LVSIL_SMALL);
  for (int r = 0; r < 2; ++r) {
    ASSERT_EQ(lv.InsertItem(r, "WW"), r);
    lv.SetItemText(r, 1, "WW");
    lv.SetItemText(r, 2, "WW");
  }
  ASSERT_TRUE(lv.SetItem(1, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0));
  lv.SetItemText(0, 1, "サイズ");
  QCoreApplication::processEvents();

  auto* tree = static_cast<QTreeWidget*>(W(&lv));
  const QChar size[] = {QChar(0x30B5), QChar(0x30A4), QChar(0x30BA)};
  EXPECT_EQ(tree->topLevelItem(0)->text(1), QString(size, 3));
  EXPECT_EQ(tree->topLevelItem(1)->text(2), QString("WW"));
  QImage shot = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto reds = [&](const CRect& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += shot.pixel(x, y) == qRgb(255, 0, 0);
    return n;
  };
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    CRect cell[3];
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(lv.GetSubItemRect(r, c, LVIR_BOUNDS, cell[c]));
    const Ink left = InkOf(shot, cell[0].left, cell[0].right, cell[0].top, cell[0].bottom);
    const Ink right = InkOf(shot, cell[1].left, cell[1].right, cell[1].top, cell[1].bottom);
    const Ink centre = InkOf(shot, cell[2].left, cell[2].right, cell[2].top, cell[2].bottom);
    ASSERT_GT(left.count, 0);
    ASSERT_GT(right.count, 0);
    ASSERT_GT(centre.count, 0);
    EXPECT_GT(right.right, cell[1].right - 16) << "right-aligned";
    EXPECT_GT(right.left, cell[1].left + 60);
    EXPECT_LT(std::abs((centre.left + centre.right) / 2 - cell[2].CenterPoint().x), 8) << "centred";
    if (r == 0) {
      EXPECT_LT(left.left, cell[0].left + 16) << "left-aligned, no image";
      EXPECT_EQ(reds(cell[0]), 0);
    } else {
      EXPECT_GE(reds(cell[0]), 16 * 10) << "the row's image";
      int text = -1;
      for (int x = cell[0].left; x < cell[0].right && text < 0; ++x)
        for (int y = cell[0].top; y < cell[0].bottom; ++y)
          if (qGray(shot.pixel(x, y)) < 96 && shot.pixel(x, y) != qRgb(255, 0, 0)) {
            text = x;
            break;
          }
      EXPECT_GE(text, cell[0].left + 16) << "the text right of the image";
    }
  }
}

// Selected rows: the highlight while the list has the focus; without it
// the button face with dark text when the list shows its selection always,
// else the row as if unselected, in the colours its owner gives it.
TEST_F(Controls, ListViewSelectionColoursFollowTheFocus) {
  struct Case {
    DWORD style;
    bool ownColours;
    QRgb back;
    bool darkText;
    DWORD ex;
  } cases[] = {
      {LVS_SHOWSELALWAYS, false, qRgb(192, 192, 192), true, 0},
      {LVS_SHOWSELALWAYS, true, qRgb(192, 192, 192), true, 0},
      {0, false, qRgb(255, 255, 255), true, 0},
      {0, true, qRgb(240, 240, 170), true, 0},
      // Grid lines style the items through a style sheet.
      {LVS_SHOWSELALWAYS, true, qRgb(192, 192, 192), true, LVS_EX_GRIDLINES},
      {0, true, qRgb(240, 240, 170), true, LVS_EX_GRIDLINES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " own colours " << c.ownColours << " ex " << c.ex);
    CListCtrl lv;
    ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT | c.style, CRect(10, 10, 400, 300), &host, 916));
    lv.SetExtendedStyle(LVS_EX_FULLROWSELECT | c.ex);
    lv.InsertColumn(0, "a", LVCFMT_LEFT, 150);
    for (int i = 0; i < 2; ++i) lv.InsertItem(i, "WMWMWM");
    lv.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    if (c.ownColours)
      host.customDraw = [](NMLVCUSTOMDRAW* cd) -> LRESULT {
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
          cd->clrText = RGB(0, 0, 0);
          cd->clrTextBk = RGB(240, 240, 170);
        }
        return CDRF_DODEFAULT;
      };
    auto* tree = static_cast<QTreeWidget*>(W(&lv));
    auto look = [&]() {
      QImage shot = tree->grab().toImage().convertToFormat(QImage::Format_RGB32);
      CRect r;
      lv.GetItemRect(1, &r, LVIR_BOUNDS);
      QRgb back = shot.pixel(r.left + 140, r.top + 1);
      // The text's colour: the pixel farthest from the background.
      QRgb text = back;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.left + 100; ++x) {
          QRgb px = shot.pixel(x, y);
          if (std::abs(qGray(px) - qGray(back)) > std::abs(qGray(text) - qGray(back))) text = px;
        }
      return std::make_pair(back, text);
    };
    ASSERT_FALSE(tree->hasFocus());
    auto unfocused = look();
    EXPECT_EQ(unfocused.first, c.back);
    EXPECT_LT(qGray(unfocused.second), 64) << "dark text";
    host.SetActiveWindow();
    lv.SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    auto focused = look();
    EXPECT_EQ(focused.first, qRgb(0, 0, 128)) << "the highlight over the owner's colours";
    EXPECT_GT(qGray(focused.second), 192) << "light text on the highlight";
    host.customDraw = nullptr;
    lv.DestroyWindow();
  }
}

namespace {
// A list that records the scroll messages it receives.
class ScrollWatchList : public CListCtrl {
 public:
  std::vector<std::pair<UINT, UINT>> got;  // (message, code)
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    got.push_back({WM_VSCROLL, code});
    CListCtrl::OnVScroll(code, pos, bar);
  }
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    got.push_back({WM_HSCROLL, code});
    CListCtrl::OnHScroll(code, pos, bar);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScrollWatchList, CListCtrl)
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()
}  // namespace

TEST_F(Controls, ListViewTellsItselfWhenItsBarsMove) {
  ScrollWatchList lv;
  ASSERT_TRUE(lv.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 10, 200, 120), &host, 912));
  lv.InsertColumn(0, "name", LVCFMT_LEFT, 400);
  for (int i = 0; i < 50; ++i) lv.InsertItem(i, "row");
  auto* tree = static_cast<QTreeWidget*>(W(&lv));
  tree->resize(190, 110);
  tree->doItemsLayout();
  QCoreApplication::processEvents();
  QScrollBar* v = tree->verticalScrollBar();
  QScrollBar* h = tree->horizontalScrollBar();
  ASSERT_GT(v->maximum(), 0);
  ASSERT_GT(h->maximum(), 0);
  // Keys move the rows: the list hears the move, then its end.
  lv.got.clear();
  Key(tree, Qt::Key_End);
  ASSERT_GT(v->value(), 0);
  EXPECT_EQ(lv.got, (std::vector<std::pair<UINT, UINT>>{{WM_VSCROLL, SB_THUMBPOSITION}, {WM_VSCROLL, SB_ENDSCROLL}}));
  // A drag of the thumb tracks, and ends when the thumb is let go.
  lv.got.clear();
  v->setSliderDown(true);
  v->setSliderPosition(1);
  v->setSliderDown(false);
  ASSERT_FALSE(lv.got.empty());
  EXPECT_EQ(lv.got.front(), std::make_pair((UINT)WM_VSCROLL, (UINT)SB_THUMBTRACK));
  EXPECT_EQ(lv.got.back(), std::make_pair((UINT)WM_VSCROLL, (UINT)SB_ENDSCROLL));
  // The horizontal bar goes by WM_HSCROLL.
  lv.got.clear();
  h->setValue(h->maximum());
  ASSERT_FALSE(lv.got.empty());
  EXPECT_EQ(lv.got.front().first, (UINT)WM_HSCROLL);
}

TEST_F(Controls, TreeViewStructureAndUserSelection) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 300, 300), &host, 950));
  HTREEITEM root = tv.InsertItem("工事");
  HTREEITEM b = tv.InsertItem("b-写真", root, TVI_SORT);
  HTREEITEM a = tv.InsertItem("a-図面", root, TVI_SORT);
  HTREEITEM first = tv.InsertItem("0-表紙", root, TVI_FIRST);
  tv.SetItemData(a, 1);
  tv.SetItemData(b, 2);
  EXPECT_EQ(tv.GetRootItem(), root);
  EXPECT_EQ(tv.GetChildItem(root), first);
  EXPECT_EQ(tv.GetNextSiblingItem(first), a);
  EXPECT_EQ(tv.GetNextSiblingItem(a), b);
  EXPECT_EQ(tv.GetPrevSiblingItem(b), a);
  EXPECT_EQ(tv.GetParentItem(a), root);
  EXPECT_TRUE(tv.ItemHasChildren(root));
  EXPECT_FALSE(tv.ItemHasChildren(a));
  EXPECT_EQ(tv.GetCount(), 4u);
  tv.Expand(root, TVE_EXPAND);
  EXPECT_TRUE(tv.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_TRUE(host.notes.empty()) << "Expand and inserts send nothing";

  CRect r;
  ASSERT_TRUE(tv.GetItemRect(b, &r, TRUE));
  auto* view = static_cast<QAbstractItemView*>(W(&tv));
  QPoint at = view->viewport()->mapFrom(view, QPoint(r.CenterPoint().x, r.CenterPoint().y));
  Click(view->viewport(), at);
  EXPECT_EQ(tv.GetSelectedItem(), b);
  std::vector<UINT> codes = host.Codes(950);
  ASSERT_GE(codes.size(), 2u);
  EXPECT_EQ(codes[0], (UINT)TVN_SELCHANGING);
  EXPECT_EQ(codes[1], (UINT)TVN_SELCHANGED);
  EXPECT_EQ(host.notes[1].item, 2);
  EXPECT_EQ(tv.HitTest(r.CenterPoint()), b);

  // The parent may refuse a change.
  host.vetoTreeSelection = true;
  host.notes.clear();
  EXPECT_FALSE(tv.SelectItem(a));
  EXPECT_EQ(tv.GetSelectedItem(), b);
  EXPECT_EQ(host.Codes(950), (std::vector<UINT>{TVN_SELCHANGING}));

  EXPECT_TRUE(tv.DeleteItem(root));
  EXPECT_EQ(tv.GetCount(), 0u);
  EXPECT_EQ(tv.GetSelectedItem(), nullptr);
}

// Sibling links follow every way of putting items in, reordering them and
// taking them out; the widget shows the same order.
TEST_F(Controls, TreeSiblingsFollowEveryChangeOfOrder) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(10, 10, 300, 300), &host, 957));
  HTREEITEM root = tv.InsertItem("root");
  std::map<std::string, HTREEITEM> h;
  auto add = [&](const char* text, HTREEITEM after) { h[text] = tv.InsertItem(text, root, after); };
  struct Step {
    std::function<void()> change;
    const char* order;
  } steps[] = {
      {[&] { add("c", TVI_LAST), add("e", TVI_LAST); }, "c e"},
      {[&] { add("a", TVI_FIRST); }, "a c e"},
      {[&] { add("d", h["c"]); }, "a c d e"},
      {[&] { add("b", TVI_SORT); }, "a b c d e"},
      {[&] { tv.DeleteItem(h["c"]); }, "a b d e"},
      {[&] { add("f", TVI_LAST); }, "a b d e f"},
      {[&] { tv.DeleteItem(h["f"]); }, "a b d e"},
      {[&] { tv.SetItemText(h["a"], "z"), tv.SortChildren(root); }, "b d e z"},
      {[&] { tv.DeleteItem(h["b"]); }, "d e z"},
  };
  auto* view = static_cast<QTreeWidget*>(W(&tv));
  for (const Step& step : steps) {
    step.change();
    std::string forward, backward, shown;
    HTREEITEM last = nullptr;
    for (HTREEITEM i = tv.GetChildItem(root); i; i = tv.GetNextSiblingItem(i))
      forward += (forward.empty() ? "" : " ") + std::string(tv.GetItemText(i)), last = i;
    for (HTREEITEM i = last; i; i = tv.GetPrevSiblingItem(i))
      backward = std::string(tv.GetItemText(i)) + (backward.empty() ? "" : " ") + backward;
    QTreeWidgetItem* q = view->topLevelItem(0);
    for (int i = 0; i < q->childCount(); ++i) shown += (i ? " " : "") + q->child(i)->text(0).toStdString();
    EXPECT_EQ(forward, step.order);
    EXPECT_EQ(backward, step.order);
    EXPECT_EQ(shown, step.order);
  }
}

// Emptying the tree tells of every item, each child before its parent and
// the items in order; the tree then starts afresh.
TEST_F(Controls, TreeDeleteAllTellsOfEveryItem) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(10, 10, 300, 300), &host, 958));
  HTREEITEM a = tv.InsertItem("a"), b = tv.InsertItem("b");
  HTREEITEM a1 = tv.InsertItem("a1", a);
  tv.InsertItem("a11", a1);
  tv.InsertItem("b1", b);
  int data = 0;
  for (HTREEITEM i : {a, a1, tv.GetChildItem(a1), b, tv.GetChildItem(b)}) tv.SetItemData(i, ++data);
  tv.SelectItem(a1);
  host.notes.clear();
  ASSERT_TRUE(tv.DeleteAllItems());
  std::vector<int> gone;
  for (const Note& n : host.notes)
    if (n.code == (UINT)TVN_DELETEITEM) gone.push_back(n.item);
  EXPECT_EQ(gone, (std::vector<int>{3, 2, 1, 5, 4}));
  EXPECT_EQ(tv.GetCount(), 0u);
  EXPECT_EQ(tv.GetRootItem(), nullptr);
  EXPECT_EQ(tv.GetSelectedItem(), nullptr);
  auto* view = static_cast<QTreeWidget*>(W(&tv));
  EXPECT_EQ(view->topLevelItemCount(), 0);
  HTREEITEM c = tv.InsertItem("c");
  EXPECT_EQ(tv.GetRootItem(), c);
  ASSERT_EQ(view->topLevelItemCount(), 1);
  EXPECT_EQ(view->topLevelItem(0)->text(0), "c");
}

// The item shows the program's last word even after the user changed it,
// and a label inserted while redrawing is off is shown whole once it is on.
TEST_F(Controls, TreeShowsTheProgramsChangesAndFitsItsLabels) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES, CRect(10, 10, 200, 300), &host, 959));
  HTREEITEM a = tv.InsertItem("a");
  auto* view = static_cast<QTreeWidget*>(W(&tv));
  QTreeWidgetItem* q = view->topLevelItem(0);
  ASSERT_TRUE(tv.SetCheck(a, TRUE));
  EXPECT_EQ(q->checkState(0), Qt::Checked);
  q->setCheckState(0, Qt::Unchecked);  // as the user's click does
  EXPECT_FALSE(tv.GetCheck(a));
  ASSERT_TRUE(tv.SetCheck(a, TRUE));
  EXPECT_EQ(q->checkState(0), Qt::Checked);
  tv.SetItemState(a, TVIS_BOLD, TVIS_BOLD);
  EXPECT_TRUE(q->font(0).bold());
  tv.SetItemState(a, 0, TVIS_BOLD);
  EXPECT_FALSE(q->font(0).bold());

  tv.SetRedraw(FALSE);
  std::string label(60, 'W');
  HTREEITEM b = tv.InsertItem(label.c_str());
  QCoreApplication::processEvents();
  tv.SetRedraw(TRUE);
  QCoreApplication::processEvents();
  int need = QFontMetrics(view->font()).horizontalAdvance(QString::fromStdString(label));
  EXPECT_GE(view->columnWidth(0), need);
  CRect r;
  ASSERT_TRUE(tv.GetItemRect(b, &r, TRUE));
  EXPECT_GE(r.Width(), need);
}

// The insert mark is a line in its colour over the top (before) or bottom
// (after) edge of the item, and goes with a null item or the item itself.
TEST_F(Controls, TreeInsertMarkIsDrawnAtTheItemsEdge) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 300, 300), &host, 951));
  HTREEITEM root = tv.InsertItem("工事");
  HTREEITEM a = tv.InsertItem("箱A", root);
  HTREEITEM b = tv.InsertItem("箱B", root);
  tv.InsertItem("箱C", root);
  tv.Expand(root, TVE_EXPAND);
  EXPECT_EQ(TreeGetInsertMarkColor(tv), RGB(0, 0, 0));
  TreeSetInsertMarkColor(tv, RGB(255, 0, 0));
  CRect r;
  ASSERT_TRUE(tv.GetItemRect(b, &r, FALSE));
  // Red pixels per row of the control.
  auto redRows = [&] {
    QImage shot = W(&tv)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<int> rows(shot.height());
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        QRgb c = shot.pixel(x, y);
        if (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60) ++rows[y];
      }
    return rows;
  };
  auto markedRows = [&] {
    std::vector<int> rows = redRows(), out;
    for (int y = 0; y < (int)rows.size(); ++y)
      if (rows[y] > r.Width() / 2) out.push_back(y);
    return out;
  };
  EXPECT_TRUE(markedRows().empty());
  ASSERT_TRUE(TreeSetInsertMark(tv, b, FALSE));
  std::vector<int> before = markedRows();
  ASSERT_FALSE(before.empty());
  EXPECT_LE(std::abs(before.front() - r.top), 2) << before.front() << " " << r.top;
  EXPECT_LE(std::abs(before.back() - r.top), 2) << before.back() << " " << r.top;
  ASSERT_TRUE(TreeSetInsertMark(tv, b, TRUE));
  std::vector<int> after = markedRows();
  ASSERT_FALSE(after.empty());
  EXPECT_LE(std::abs(after.front() - r.bottom), 2) << after.front() << " " << r.bottom;
  TreeSetInsertMark(tv, nullptr);
  EXPECT_TRUE(markedRows().empty());
  // A deleted item takes its mark with it.
  TreeSetInsertMark(tv, a, FALSE);
  EXPECT_FALSE(markedRows().empty());
  tv.DeleteItem(a);
  EXPECT_TRUE(markedRows().empty());
}

TEST_F(Controls, TreeLabelEditingAsksTheParent) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(10, 10, 300, 300), &host, 955));
  HTREEITEM item = tv.InsertItem("旧名");
  for (bool accept : {false, true}) {
    host.acceptLabel = accept;
    host.notes.clear();
    CEdit* edit = tv.EditLabel(item);
    ASSERT_NE(edit, nullptr);
    CString start;
    edit->GetWindowText(start);
    EXPECT_STREQ((LPCTSTR)start, "旧名");
    edit->SetWindowText("");
    Type(edit, u8"新名");
    Key(W(edit), Qt::Key_Return);
    EXPECT_EQ(host.Codes(955), (std::vector<UINT>{TVN_BEGINLABELEDIT, TVN_ENDLABELEDIT}));
    EXPECT_EQ(host.editedLabel, "新名");
    EXPECT_STREQ((LPCTSTR)tv.GetItemText(item), accept ? "新名" : "旧名") << "the parent's answer decides";
    EXPECT_EQ(tv.GetEditControl(), nullptr);
  }
}

TEST_F(Controls, BarsDockToTheirParentAndForwardCommands) {
  CToolBar tb;
  ASSERT_TRUE(tb.Create(&host));
  const UINT ids[] = {3001, 0, 3002};
  ASSERT_TRUE(tb.SetButtons(ids, 3));
  EXPECT_EQ(tb.GetCount(), 3);
  EXPECT_EQ(tb.CommandToIndex(3002), 2);
  EXPECT_EQ(tb.GetButtonStyle(1), (UINT)TBBS_SEPARATOR);
  CRect br;
  tb.GetItemRect(2, &br);
  QWidget* face = W(&tb)->childAt(br.CenterPoint().x, br.CenterPoint().y);
  ASSERT_NE(face, nullptr);
  Click(face, face->rect().center());
  EXPECT_EQ(host.Codes(3002), (std::vector<UINT>{BN_CLICKED}));

  CStatusBar sb;
  ASSERT_TRUE(sb.Create(&host));
  const UINT panes[] = {0, 4001};
  ASSERT_TRUE(sb.SetIndicators(panes, 2));
  sb.SetPaneInfo(1, 4001, SBPS_NORMAL, 60);
  sb.SetPaneText(0, "準備完了");
  sb.SetPaneText(1, "NUM");
  EXPECT_EQ(sb.GetPaneText(0), "準備完了");
  EXPECT_EQ(sb.CommandToIndex(4001), 1);
  {
    // A text set again unchanged (as a polling timer sets its status) paints
    // nothing; a new text paints.
    struct PaintCounter : QObject {
      int paints = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
      }
    } counter;
    W(&sb)->show();
    QCoreApplication::processEvents();
    W(&sb)->installEventFilter(&counter);
    for (QWidget* child : W(&sb)->findChildren<QWidget*>()) child->installEventFilter(&counter);
    for (int i = 0; i < 10; ++i) sb.SetPaneText(0, "準備完了");
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "an unchanged text painted the bar again";
    sb.SetPaneText(0, "読み込み中");
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0) << "a new text was not painted";
    EXPECT_EQ(sb.GetPaneText(0), "読み込み中");
    sb.SetPaneText(0, "準備完了");
  }
  {
    // Texts set one after another (a fill's progress) paint as the last of
    // them, also when the bar paints before the window's events are served.
    sb.SetPaneText(0, "読み込み中(3/3)");
    QCoreApplication::processEvents();
    const QImage last = W(&sb)->grab().toImage();
    sb.SetPaneText(0, "準備完了");
    QCoreApplication::processEvents();
    ASSERT_NE(W(&sb)->grab().toImage(), last);
    sb.SetPaneText(0, "読み込み中(1/3)");
    sb.SetPaneText(0, "読み込み中(2/3)");
    sb.SetPaneText(0, "読み込み中(3/3)");
    EXPECT_EQ(W(&sb)->grab().toImage(), last) << "the bar painted an earlier text than its last";
    QCoreApplication::processEvents();
    EXPECT_EQ(W(&sb)->grab().toImage(), last);
    EXPECT_EQ(sb.GetPaneText(0), "読み込み中(3/3)");
    sb.SetPaneText(0, "準備完了");
  }
  CRect tr, sr, hr;
  tb.GetWindowRect(&tr);
  sb.GetWindowRect(&sr);
  host.GetWindowRect(&hr);
  EXPECT_EQ(tr.top, hr.top);
  EXPECT_EQ(sr.bottom, hr.bottom);
  host.SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  sb.GetWindowRect(&sr);
  host.GetWindowRect(&hr);
  EXPECT_EQ(sr.bottom, hr.bottom) << "the status bar follows the parent's size";
  EXPECT_EQ(sr.Width(), hr.Width());

  CDialogBar db;
  ASSERT_TRUE(db.Create(&host, IDD_BARE, CBRS_TOP, 4100));
  CWnd* button = db.GetDlgItem(IDCANCEL);
  ASSERT_NE(button, nullptr);
  EXPECT_GT(db.m_sizeDefault.cx, 120);
  button->SendMessage(BM_CLICK);
  EXPECT_EQ(host.Codes(IDCANCEL), (std::vector<UINT>{BN_CLICKED})) << "the bar passes its controls' commands on";
}

namespace {
// A bar owner with command UI handlers for the first button only.
class BarOwner : public CWnd {
 public:
  BOOL newEnabled = FALSE;
  afx_msg void OnUpdateNew(CCmdUI* ui) {
    ui->Enable(newEnabled);
    ui->SetCheck(1);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BarOwner, CWnd)
  ON_UPDATE_COMMAND_UI(ID_TOOL_NEW, OnUpdateNew)
END_MESSAGE_MAP()

QToolButton* ToolButton(CToolBar& tb, int index) {
  CRect r;
  tb.GetItemRect(index, &r);
  return qobject_cast<QToolButton*>(W(&tb)->childAt(r.CenterPoint().x, r.CenterPoint().y));
}
}  // namespace

TEST(ToolBars, TrueColourStripTextTipsCommandUiAndImageLists) {
  BarOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "bars", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
  CToolBar tb;
  ASSERT_TRUE(tb.Create(&owner, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS));
  ASSERT_TRUE(tb.LoadToolBar(IDR_STRIP24));
  ASSERT_EQ(tb.GetCount(), 3);
  // Buttons set again replace the earlier ones: none is left under the new.
  ASSERT_TRUE(tb.LoadToolBar(IDR_STRIP24));
  EXPECT_EQ(W(&tb)->findChildren<QToolButton*>().size(), 2);

  // Magenta and light grey are both transparent in a 24-bit strip.
  QToolButton* first = ToolButton(tb, 0);
  QToolButton* second = ToolButton(tb, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  QImage i0 = first->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
  QImage i1 = second->icon().pixmap(QSize(16, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(i0.pixel(0, 0)), 0);
  EXPECT_EQ(i0.pixelColor(5, 5), QColor(255, 0, 0));
  EXPECT_EQ(qAlpha(i1.pixel(0, 0)), 0);
  EXPECT_EQ(i1.pixelColor(5, 5), QColor(0, 0, 255));

  // The tooltip is the part of the command's string after the newline.
  EXPECT_EQ(first->toolTip(), QString::fromUtf8(u8"新規作成"));
  EXPECT_TRUE(second->toolTip().isEmpty()) << "a string without a newline gives no tooltip";

  // Idle-time command UI: a handler decides; a command nobody handles is greyed.
  owner.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_TRUE(tb.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(tb.GetButtonStyle(0) & TBBS_CHECKED);
  EXPECT_TRUE(tb.GetButtonStyle(2) & TBBS_DISABLED);
  owner.newEnabled = TRUE;
  owner.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  EXPECT_FALSE(tb.GetButtonStyle(0) & TBBS_DISABLED);
  EXPECT_TRUE(ToolButton(tb, 0)->isEnabled());
  EXPECT_TRUE(ToolButton(tb, 0)->isChecked());

  // Text under the image: every button grows to the widest text.
  CRect before, after;
  tb.GetItemRect(0, &before);
  ASSERT_TRUE(tb.SetButtonText(0, "新しい台帳"));
  EXPECT_FALSE(tb.SetButtonText(1, "x")) << "separators have no text";
  tb.GetItemRect(0, &after);
  QToolButton* withText = ToolButton(tb, 0);
  ASSERT_NE(withText, nullptr);
  EXPECT_EQ(withText->text(), QString::fromUtf8(u8"新しい台帳"));
  EXPECT_EQ(withText->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_GT(after.Height(), before.Height());
  EXPECT_GE(after.Width(), QFontMetrics(withText->font()).horizontalAdvance(withText->text()));
  CRect other;
  tb.GetItemRect(2, &other);
  EXPECT_EQ(other.Size(), after.Size());
  EXPECT_STREQ((LPCTSTR)tb.GetButtonText(0), "新しい台帳");

  // The control side: image lists and button states by command.
  CToolBarCtrl& ctrl = tb.GetToolBarCtrl();
  CImageList list;
  ASSERT_TRUE(list.Create(16, 15, ILC_COLOR24, 2, 0));
  CBitmap green;
  {
    CClientDC screen(nullptr);
    ASSERT_TRUE(green.CreateCompatibleBitmap(&screen, 32, 15));
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* o = mem.SelectObject(&green);
    mem.FillSolidRect(0, 0, 32, 15, RGB(0, 255, 0));
    mem.SelectObject(o);
  }
  ASSERT_GE(list.Add(&green, (CBitmap*)nullptr), 0);
  EXPECT_EQ(ctrl.SetImageList(&list), nullptr);
  EXPECT_EQ(ctrl.GetImageList()->GetSafeHandle(), list.GetSafeHandle());
  QImage g = ToolButton(tb, 0)->icon().pixmap(QSize(16, 15)).toImage();
  EXPECT_EQ(g.pixelColor(3, 3), QColor(0, 255, 0));
  EXPECT_TRUE(ctrl.EnableButton(ID_TOOL_OPEN, TRUE));
  EXPECT_TRUE(ctrl.IsButtonEnabled(ID_TOOL_OPEN));
  EXPECT_FALSE(tb.GetButtonStyle(2) & TBBS_DISABLED);
  EXPECT_FALSE(ctrl.EnableButton(9999, TRUE));
  EXPECT_TRUE(ctrl.SetButtonSize(CSize(40, 40)));
  EXPECT_EQ(ctrl.GetButtonSize(), (DWORD)MAKELONG(40, 40));
  tb.GetItemRect(0, &after);
  EXPECT_EQ(after.Size(), CSize(40, 40));
  owner.DestroyWindow();
}

// A bar's buttons set anew (texts, sizes, image lists, the buttons
// themselves) keep each button's widget where the kind stays, and every
// button answers with the command it has now.
TEST_F(Controls, ToolBarButtonsSetAgainKeepTheirWidgetsAndAnswerTheirNewCommands) {
  CToolBar tb;
  ASSERT_TRUE(tb.Create(&host));
  ASSERT_TRUE(tb.LoadToolBar(IDR_STRIP24));  // new, separator, open
  QToolButton* first = ToolButton(tb, 0);
  ASSERT_NE(first, nullptr);
  QPointer<QToolButton> kept(first);
  ASSERT_TRUE(tb.SetButtonText(0, "新規"));
  ASSERT_TRUE(tb.SetButtonText(2, "開く"));
  // The second text is no wider than the first: the buttons keep their
  // size, and each shows its own text under its image.
  ASSERT_NE(ToolButton(tb, 2), nullptr);
  EXPECT_EQ(ToolButton(tb, 2)->text(), QString::fromUtf8(u8"開く"));
  EXPECT_EQ(ToolButton(tb, 2)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_EQ(kept->text(), QString::fromUtf8(u8"新規"));
  EXPECT_EQ(ToolButton(tb, 2)->size(), kept->size());
  // A button greyed through the control, then another's text: the bar is
  // set from the buttons' styles again, as for any text.
  tb.GetToolBarCtrl().EnableButton(ID_TOOL_OPEN, FALSE);
  ASSERT_TRUE(tb.SetButtonText(0, "作成"));
  EXPECT_EQ(kept->text(), QString::fromUtf8(u8"作成"));
  EXPECT_EQ(ToolButton(tb, 2)->isEnabled(), !(tb.GetButtonStyle(2) & TBBS_DISABLED));
  ASSERT_TRUE(tb.SetButtonText(0, "新規"));
  tb.SetSizes(CSize(60, 50), CSize(16, 15));
  EXPECT_EQ(ToolButton(tb, 0), kept.data()) << "a text or a size does not make the buttons again";
  EXPECT_EQ(kept->text(), QString::fromUtf8(u8"新規"));
  EXPECT_EQ(kept->size(), QSize(60, 50));
  ASSERT_TRUE(tb.SetButtonText(0, ""));
  EXPECT_EQ(kept->toolButtonStyle(), Qt::ToolButtonIconOnly) << "a text taken off leaves the image alone";
  EXPECT_TRUE(kept->text().isEmpty());

  // New commands, and the separator moved: the same number of buttons
  // and separators, each one answering with its new command.
  const UINT ids[] = {0, 3201, 3202};
  ASSERT_TRUE(tb.SetButtons(ids, 3));
  EXPECT_EQ(W(&tb)->findChildren<QToolButton*>().size(), 2);
  CRect sepRect;
  tb.GetItemRect(0, &sepRect);
  QWidget* sep = W(&tb)->childAt(sepRect.CenterPoint().x, sepRect.CenterPoint().y);
  EXPECT_TRUE(sep && !qobject_cast<QToolButton*>(sep) && qobject_cast<QFrame*>(sep)) << "the first place is a separator";
  for (int i : {1, 2}) {
    QToolButton* b = ToolButton(tb, i);
    ASSERT_NE(b, nullptr) << i;
    Click(b, b->rect().center());
  }
  EXPECT_EQ(host.Codes(3201), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_EQ(host.Codes(3202), (std::vector<UINT>{BN_CLICKED}));
  EXPECT_TRUE(host.Codes(ID_TOOL_NEW).empty()) << "no button answers with a command it had before";
  EXPECT_TRUE(host.Codes(ID_TOOL_OPEN).empty());
}

TEST_F(Controls, DateTimeRoundTripsAndReportsUserChanges) {
  CDateTimeCtrl dt;
  ASSERT_TRUE(dt.Create(WS_CHILD | WS_VISIBLE | DTS_SHOWNONE | DTS_SHORTDATEFORMAT, CRect(10, 10, 200, 34), &host, 960));
  CTime t(2024, 2, 29, 13, 45, 10);
  ASSERT_TRUE(dt.SetTime(&t));
  CTime back;
  ASSERT_EQ(dt.GetTime(back), (DWORD)GDT_VALID);
  EXPECT_EQ(back, t);
  SYSTEMTIME st = {};
  ASSERT_EQ(dt.GetTime(&st), (DWORD)GDT_VALID);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wDayOfWeek, 4);  // Thursday
#ifdef AFX_HAS_OLEDATETIME
  COleDateTime ole(1999, 12, 31, 23, 59, 0);
  ASSERT_TRUE(dt.SetTime(ole));
  COleDateTime oleBack;
  ASSERT_TRUE(dt.GetTime(oleBack));
  EXPECT_EQ(oleBack.GetYear(), 1999);
  EXPECT_EQ(oleBack.GetMinute(), 59);
#endif
  EXPECT_TRUE(host.notes.empty()) << "SetTime does not notify";
  ASSERT_TRUE(dt.SetTime((LPSYSTEMTIME) nullptr));
  EXPECT_EQ(dt.GetTime(&st), (DWORD)GDT_NONE);
  ASSERT_TRUE(dt.SetTime(&t));
  auto* edit = W(&dt)->findChild<QDateTimeEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  Key(edit, Qt::Key_Up);
  EXPECT_EQ(host.Codes(960), (std::vector<UINT>{DTN_DATETIMECHANGE}));
  ASSERT_TRUE(dt.SetFormat("yyyy'年'MM'月'dd'日'"));
  EXPECT_EQ(edit->displayFormat(), QString::fromUtf8(u8"yyyy'年'MM'月'dd'日'"));
}

TEST_F(Controls, SpinWithAutoBuddyWritesTheNumber) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 34), &host, 970));
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT,
                          CRect(0, 0, 16, 24), &host, 971));
  EXPECT_EQ(spin.GetBuddy(), &e);
  CRect er, sr;
  e.GetWindowRect(&er);
  spin.GetWindowRect(&sr);
  EXPECT_EQ(sr.right, er.right + sr.Width()) << "the buddy gave up the room of the arrows";
  spin.SetRange(0, 10);
  spin.SetPos(5);
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "5");
  host.notes.clear();
  auto* up = W(&spin)->findChild<QToolButton*>("up");
  ASSERT_NE(up, nullptr);
  up->click();
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "6");
  EXPECT_EQ(host.Codes(971), (std::vector<UINT>{UDN_DELTAPOS}));
  e.SetWindowText("9");
  EXPECT_EQ(LOWORD(spin.GetPos()), 9) << "the position follows the buddy's text";
  up->click();
  up->click();
  EXPECT_EQ(LOWORD(spin.GetPos()), 10) << "held at the upper end";
}

TEST_F(Controls, SpinLeavesTheBuddyTextUntilThePositionIsSet) {
  CEdit e;
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 34), &host, 972));
  e.SetWindowText("abc");
  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, CRect(0, 0, 16, 24), &host, 973));
  spin.SetBuddy(&e);
  spin.SetRange(0, 10);
  spin.SetRange32(0, 100000);
  CString s;
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "abc");
  // 32-bit positions beyond a WORD.
  spin.SendMessage(UDM_SETPOS32, 0, 70000);
  e.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "70000");
  BOOL failed = TRUE;
  EXPECT_EQ(spin.SendMessage(UDM_GETPOS32, 0, (LPARAM)&failed), 70000);
  EXPECT_FALSE(failed);
  e.SetWindowText("x");
  spin.SendMessage(UDM_GETPOS32, 0, (LPARAM)&failed);
  EXPECT_TRUE(failed) << "the buddy's text is not a number";
}

TEST_F(Controls, TabProgressSliderAndStatus) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 300, 200), &host, 980));
  tab.InsertItem(0, "一般");
  tab.InsertItem(1, "詳細");
  EXPECT_EQ(tab.GetItemCount(), 2);
  EXPECT_EQ(tab.GetCurSel(), 0);
  EXPECT_EQ(tab.SetCurSel(1), 0);
  CRect page(0, 0, 290, 190);
  tab.AdjustRect(FALSE, &page);
  CRect outer = page;
  tab.AdjustRect(TRUE, &outer);
  EXPECT_EQ(outer, CRect(0, 0, 290, 190));
  EXPECT_GT(page.top, 0);

  CProgressCtrl pr;
  ASSERT_TRUE(pr.Create(WS_CHILD | WS_VISIBLE, CRect(10, 210, 300, 230), &host, 981));
  pr.SetRange32(0, 30);
  pr.SetStep(20);
  pr.StepIt();
  EXPECT_EQ(pr.StepIt(), 20);
  EXPECT_EQ(pr.GetPos(), 10) << "stepping past the end wraps";

  CSliderCtrl sl;
  ASSERT_TRUE(sl.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 240, 300, 270), &host, 982));
  sl.SetRange(0, 8);
  sl.SetPos(20);
  EXPECT_EQ(sl.GetPos(), 8);

  CStatusBarCtrl sb;
  ASSERT_TRUE(sb.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), &host, 983));
  int parts[] = {100, -1};
  sb.SetParts(2, parts);
  sb.SetText("準備完了", 1, 0);
  EXPECT_EQ(sb.GetText(1), "準備完了");
  EXPECT_EQ(sb.GetParts(0, nullptr), 2);
}

TEST_F(Controls, ImageListDrawsThroughItsMask) {
  CImageList il;
  ASSERT_TRUE(il.Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2));
  // Two 4x4 images side by side: red with a magenta (mask colour) corner, blue.
  DWORD bits[4 * 8];
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = x < 4 ? 0x00FF0000 : 0x000000FF;
  bits[0] = 0x00FF00FF;
  CBitmap strip;
  ASSERT_TRUE(strip.CreateBitmap(8, 4, 1, 32, bits));
  EXPECT_EQ(il.Add(&strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(il.GetImageCount(), 2);

  CDC mem;
  ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
  CBitmap target;
  ASSERT_TRUE(target.CreateBitmap(8, 8, 1, 32, nullptr));
  CBitmap* old = mem.SelectObject(&target);
  mem.FillSolidRect(0, 0, 8, 8, RGB(255, 255, 255));
  ASSERT_TRUE(il.Draw(&mem, 0, CPoint(2, 2), ILD_TRANSPARENT));
  EXPECT_EQ(mem.GetPixel(2, 2), RGB(255, 255, 255)) << "masked pixel keeps the background";
  EXPECT_EQ(mem.GetPixel(3, 3), RGB(255, 0, 0));
  ASSERT_TRUE(il.Draw(&mem, 1, CPoint(0, 0), ILD_NORMAL));
  EXPECT_EQ(mem.GetPixel(0, 0), RGB(0, 0, 255));
  mem.SelectObject(old);

  EXPECT_TRUE(il.Remove(0));
  EXPECT_EQ(il.GetImageCount(), 1);
  HICON icon = il.ExtractIcon(0);
  EXPECT_NE(icon, nullptr);
  EXPECT_EQ(il.Add(icon), 1);
  IMAGEINFO info = {};
  ASSERT_TRUE(il.GetImageInfo(1, &info));
  EXPECT_EQ(info.rcImage.left, 4);
  EXPECT_FALSE(il.Draw(&mem, 7, CPoint(0, 0), ILD_NORMAL));
}

class TallList : public CListBox {
 public:
  std::vector<UINT> drawn;
  void MeasureItem(LPMEASUREITEMSTRUCT mis) override { mis->itemHeight = 30; }
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    drawn.push_back(dis->itemID);
    EXPECT_EQ(dis->CtlType, (UINT)ODT_LISTBOX);
    EXPECT_EQ(dis->rcItem.bottom - dis->rcItem.top, 30);
  }
};

TEST_F(Controls, OwnerDrawListBoxMeasuresAndDrawsEachItem) {
  TallList lb;
  ASSERT_TRUE(lb.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(10, 10, 200, 200), &host, 630));
  for (const char* s : {"a", "b", "c"}) lb.AddString(s);
  EXPECT_EQ(lb.GetItemHeight(0), 30);
  CRect r;
  ASSERT_NE(lb.GetItemRect(1, &r), LB_ERR);
  EXPECT_EQ(r.Height(), 30);
  W(&lb)->grab();
  EXPECT_EQ(lb.drawn, (std::vector<UINT>{0, 1, 2}));
}

TEST_F(Controls, StaticsNotifyOnlyWithSsNotifyAndHoldImages) {
  struct Case {
    DWORD style;
    std::vector<UINT> codes;
  } cases[] = {{SS_LEFT | SS_NOTIFY, {STN_CLICKED}}, {SS_LEFT, {}}};
  UINT id = 640;
  for (const Case& c : cases) {
    CStatic st;
    ASSERT_TRUE(st.Create("&ラベル", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 200, 30), &host, id));
    Click(&st);
    EXPECT_EQ(host.Codes(id), c.codes) << c.style;
    CString s;
    st.GetWindowText(s);
    EXPECT_STREQ((LPCTSTR)s, "&ラベル");
    ++id;
  }
  CStatic icon;
  ASSERT_TRUE(icon.Create("", WS_CHILD | WS_VISIBLE | SS_ICON, CRect(10, 40, 42, 72), &host, 650));
  HICON h = ::LoadIcon(nullptr, IDI_ASTERISK);
  EXPECT_EQ(icon.SetIcon(h), nullptr);
  EXPECT_EQ(icon.GetIcon(), h);
}

TEST_F(Controls, TabClickAndKeysAskBeforeChanging) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 300, 200), &host, 985));
  tab.InsertItem(0, "一般");
  tab.InsertItem(1, "詳細");
  tab.InsertItem(2, "その他");
  CRect r;
  ASSERT_TRUE(tab.GetItemRect(1, &r));
  host.vetoTab = true;
  Click(W(&tab), QPoint(r.CenterPoint().x, r.CenterPoint().y));
  EXPECT_EQ(tab.GetCurSel(), 0);
  EXPECT_EQ(host.Codes(985), (std::vector<UINT>{TCN_SELCHANGING}));
  host.vetoTab = false;
  host.notes.clear();
  Click(W(&tab), QPoint(r.CenterPoint().x, r.CenterPoint().y));
  EXPECT_EQ(tab.GetCurSel(), 1);
  EXPECT_EQ(host.Codes(985), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  host.notes.clear();
  Click(W(&tab), QPoint(r.left + 2, r.bottom + 20));
  Click(W(&tab), QPoint(r.CenterPoint().x, r.CenterPoint().y));
  EXPECT_TRUE(host.Codes(985).empty()) << "a press on the panel or on the selected tab changes nothing";
  Key(W(&tab), Qt::Key_Right);
  EXPECT_EQ(tab.GetCurSel(), 2);
  Key(W(&tab), Qt::Key_Right);
  EXPECT_EQ(tab.GetCurSel(), 2);
  EXPECT_EQ(host.Codes(985), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
}

// One row of tabs below a 2-pixel edge, the first 2 pixels from the left;
// fixed-width tabs take the set size, others their text plus padding; the
// display area lies inside the panel below the row.
TEST_F(Controls, TabItemsSitInOneRowAtTheirSizes) {
  CTabCtrl fixed;
  ASSERT_TRUE(fixed.Create(WS_CHILD | WS_VISIBLE | TCS_FIXEDWIDTH, CRect(0, 0, 240, 400), &host, 986));
  fixed.InsertItem(0, " 通　常 ");
  fixed.InsertItem(1, "撮影箇所");
  fixed.InsertItem(2, "代表写真");
  fixed.SetItemSize(CSize(100, 22));
  EXPECT_EQ(fixed.SetItemSize(CSize(100, 22)), CSize(100, 22)) << "the old size is answered";
  const CRect want[] = {{2, 2, 102, 24}, {102, 2, 202, 24}, {202, 2, 302, 24}};
  for (int i = 0; i < 3; ++i) {
    CRect r;
    ASSERT_TRUE(fixed.GetItemRect(i, &r));
    EXPECT_EQ(r, want[i]) << "item " << i;
  }
  CRect none;
  EXPECT_FALSE(fixed.GetItemRect(3, &none));
  CRect area(0, 0, 240, 400);
  fixed.AdjustRect(FALSE, &area);
  EXPECT_EQ(area, CRect(4, 28, 236, 396));
  fixed.AdjustRect(TRUE, &area);
  EXPECT_EQ(area, CRect(0, 0, 240, 400));
  fixed.SetItemSize(CSize(100, 30));
  area = CRect(0, 0, 240, 400);
  fixed.AdjustRect(FALSE, &area);
  EXPECT_EQ(area.top, 36) << "the display area follows the tab height";

  CTabCtrl fit;
  ASSERT_TRUE(fit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 100), &host, 987));
  fit.InsertItem(0, "短");
  fit.InsertItem(1, "ずっと長い名前の頁");
  fit.SetItemSize(CSize(100, 26));
  CRect a, b;
  fit.GetItemRect(0, &a);
  fit.GetItemRect(1, &b);
  EXPECT_EQ(a.Height(), 26);
  EXPECT_NE(a.Width(), 100) << "the width is set for fixed-width tabs only";
  EXPECT_GT(b.Width(), 2 * a.Width());
  EXPECT_EQ(b.left, a.right);
  fit.SetPadding(CSize(20, 3));
  CRect a2;
  fit.GetItemRect(0, &a2);
  EXPECT_EQ(a2.Width(), a.Width() + 2 * (20 - 6));
  EXPECT_EQ(fit.SetMinTabWidth(100), -1);
  fit.GetItemRect(0, &a2);
  fit.GetItemRect(1, &b);
  EXPECT_EQ(a2.Width(), 100);
  EXPECT_GT(b.Width(), 100) << "a longer text stays wider than the minimum";
  EXPECT_EQ(fit.GetRowCount(), 1);
}

TEST_F(Controls, TabHitTestsByZone) {
  CImageList il;
  ASSERT_TRUE(il.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
  CBitmap bm;
  ASSERT_TRUE(bm.CreateBitmap(16, 16, 1, 32, nullptr));
  ASSERT_EQ(il.Add(&bm, RGB(255, 0, 255)), 0);
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &host, 988));
  tab.SetImageList(&il);
  EXPECT_EQ(tab.GetImageList()->GetSafeHandle(), il.GetSafeHandle());
  tab.InsertItem(0, "一般", 0);
  tab.InsertItem(1, "詳細");
  tab.SetItemSize(CSize(0, 22));
  CRect r0, r1;
  tab.GetItemRect(0, &r0);
  tab.GetItemRect(1, &r1);
  // Item 0: padding 6, icon 16, gap 3, then its label.
  struct Case { CPoint pt; int item; UINT flags; };
  const Case cases[] = {
      {{1, 12}, -1, TCHT_NOWHERE},                    // the edge left of the first tab
      {{20, 1}, -1, TCHT_NOWHERE},                    // above the row
      {{4, 12}, 0, TCHT_ONITEM},                      // the item's padding
      {{2 + 6 + 8, 12}, 0, TCHT_ONITEMICON},          // the icon
      {{2 + 6 + 16 + 3 + 4, 12}, 0, TCHT_ONITEMLABEL},  // the label
      {{r1.CenterPoint().x, 12}, 1, TCHT_ONITEMLABEL},
      {{r1.right + 5, 12}, -1, TCHT_NOWHERE},         // right of the last tab
      {{r0.CenterPoint().x, 30}, -1, TCHT_NOWHERE},   // the panel
  };
  for (const Case& c : cases) {
    TCHITTESTINFO ht = {c.pt, 0};
    EXPECT_EQ(tab.HitTest(&ht), c.item) << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(ht.flags, c.flags) << c.pt.x << "," << c.pt.y;
  }
  EXPECT_EQ(r1.left, r0.right);
  EXPECT_EQ(r0.Width(), 6 + 16 + 3 + QFontMetrics(W(&tab)->font()).horizontalAdvance(QString::fromUtf8(u8"一般")) + 6);
}

// What is painted is where the control says its items are: each label's ink
// lies inside its item, nothing is painted right of the last tab, and the
// selected tab covers the edge beside it.
TEST_F(Controls, TabStripPaintsItsItemsAtTheirRectangles) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE | TCS_FIXEDWIDTH, CRect(0, 0, 320, 120), &host, 989));
  tab.InsertItem(0, "ＡＡ");
  tab.InsertItem(1, "ＢＢＢＢ");
  tab.SetItemSize(CSize(100, 22));
  tab.SetCurSel(1);
  QImage shot = W(&tab)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.width(), 320);
  QColor text = W(&tab)->palette().color(QPalette::WindowText);
  auto ink = [&](const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (QColor(shot.pixel(x, y)) == text) ++n;
    return n;
  };
  CRect r0, r1;
  tab.GetItemRect(0, &r0);
  tab.GetItemRect(1, &r1);
  QRect q0(r0.left + 3, r0.top + 3, r0.Width() - 6, r0.Height() - 6), q1(r1.left + 3, r1.top + 3, r1.Width() - 6, r1.Height() - 6);
  int inside = ink(q0) + ink(q1);
  EXPECT_GT(ink(q0), 0);
  EXPECT_GT(ink(q1), ink(q0)) << "the longer label is drawn in the second item";
  EXPECT_EQ(ink(QRect(0, 0, 320, r0.bottom)), inside) << "no label ink outside the items";
  QColor bg(shot.pixel(310, 10));
  for (int x = r1.right + 3; x < 318; ++x)
    for (int y = 0; y < r1.bottom - 2; ++y)
      ASSERT_EQ(QColor(shot.pixel(x, y)), bg) << "painted right of the last tab at " << x << "," << y;
}

// Painting a strip lays each label out a few times, not once for every
// item before it as well: twice the labels take twice the layouts.
TEST_F(Controls, TabStripLaysOutEachLabelAFewTimesWhenPainted) {
  auto layouts = [&](int n, UINT id) {
    CTabCtrl tab;
    EXPECT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 80), &host, id));
    for (int i = 0; i < n; ++i) tab.InsertItem(i, ("区分 " + std::to_string(i) + "(0)").c_str());
    tab.SetCurSel(0);
    const long before = g_textShaped;
    W(&tab)->grab();
    return g_textShaped - before;
  };
  const long six = layouts(6, 991), twelve = layouts(12, 992);
  ASSERT_GT(six, 0) << "the labels' layouts are not seen";
  EXPECT_LE(twelve, 2 * six) << six << " layouts for 6 labels";
}

// The strip's picture is kept between paints; every change of what it shows
// is painted, and going back shows the first picture again.
TEST_F(Controls, TabStripRepaintsEachChangeOfWhatItShows) {
  CTabCtrl tab;
  ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 120), &host, 990));
  tab.InsertItem(0, "one");
  tab.InsertItem(1, "two");
  tab.SetCurSel(0);
  auto shot = [&] { return W(&tab)->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  const QImage first = shot();
  EXPECT_EQ(shot(), first) << "the same state paints the same";
  struct Step {
    const char* what;
    std::function<void()> change, undo;
  } steps[] = {
      {"selection", [&] { tab.SetCurSel(1); }, [&] { tab.SetCurSel(0); }},
      {"label",
       [&] {
         TCITEM it = {TCIF_TEXT};
         it.pszText = const_cast<char*>("three");
         tab.SetItem(0, &it);
       },
       [&] {
         TCITEM it = {TCIF_TEXT};
         it.pszText = const_cast<char*>("one");
         tab.SetItem(0, &it);
       }},
      {"highlight", [&] { tab.HighlightItem(1, TRUE); }, [&] { tab.HighlightItem(1, FALSE); }},
      {"size", [&] { tab.MoveWindow(0, 0, 200, 120); }, [&] { tab.MoveWindow(0, 0, 320, 120); }},
      {"enabled", [&] { tab.EnableWindow(FALSE); }, [&] { tab.EnableWindow(TRUE); }},
  };
  for (const Step& s : steps) {
    s.change();
    EXPECT_NE(shot(), first) << s.what << " is not painted";
    s.undo();
    EXPECT_EQ(shot(), first) << s.what << " is left painted after it was undone";
  }
}

TEST_F(Controls, IPAddressFields) {
  CIPAddressCtrl ip;
  ASSERT_TRUE(ip.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 34), &host, 990));
  EXPECT_TRUE(ip.IsBlank());
  ip.SetAddress(192, 168, 1, 20);
  DWORD a = 0;
  EXPECT_EQ(ip.GetAddress(a), 4);
  EXPECT_EQ(a, (DWORD)MAKEIPADDRESS(192, 168, 1, 20));
  CString s;
  ip.GetWindowText(s);
  EXPECT_STREQ((LPCTSTR)s, "192.168.1.20");
  ip.ClearAddress();
  EXPECT_TRUE(ip.IsBlank());
}

TEST_F(Controls, BitmapButtonSizesToItsBitmapAndDrawsIt) {
  CBitmapButton b;
  ASSERT_TRUE(b.Create("PIC", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 100, 100), &host, 660));
  EXPECT_FALSE(b.LoadBitmaps("NO_SUCH_BITMAP"));
  std::vector<DWORD> red(20 * 10, 0x00FF0000);
  ASSERT_TRUE(b.m_bitmap.CreateBitmap(20, 10, 1, 32, red.data()));
  b.SizeToContent();
  CRect r;
  b.GetWindowRect(&r);
  EXPECT_EQ(r.Size(), CSize(20, 10));
  QImage shot = W(&b)->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(255, 0, 0));
  Click(&b);
  EXPECT_EQ(host.Codes(660), (std::vector<UINT>{BN_CLICKED}));
}

TEST_F(Controls, TreeUserExpansionCanBeRefused) {
  CTreeCtrl tv;
  ASSERT_TRUE(tv.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, CRect(10, 10, 300, 300), &host, 956));
  HTREEITEM root = tv.InsertItem("root");
  tv.InsertItem("child", root);
  auto* view = static_cast<QTreeWidget*>(W(&tv));
  view->expandItem(view->topLevelItem(0));  // as the user's click on the button does
  EXPECT_EQ(host.Codes(956), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
  EXPECT_TRUE(tv.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
  host.vetoExpand = true;
  host.notes.clear();
  view->collapseItem(view->topLevelItem(0));
  EXPECT_EQ(host.Codes(956), (std::vector<UINT>{TVN_ITEMEXPANDING}));
  EXPECT_TRUE(view->topLevelItem(0)->isExpanded()) << "the parent kept it open";
  EXPECT_TRUE(tv.GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
  Key(view, Qt::Key_F2);
  EXPECT_EQ(host.Codes(956).back(), (UINT)TVN_KEYDOWN);
}

TEST_F(Controls, ComboPickFromTheOpenListInWindowsOrder) {
  CComboBox cb;
  ASSERT_TRUE(cb.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), &host, 720));
  for (const char* s : {"一", "二", "三"}) cb.AddString(s);
  cb.ShowDropDown(TRUE);
  auto* list = W(&cb)->findChild<QAbstractItemView*>();
  ASSERT_NE(list, nullptr);
  QRect item = list->visualRect(list->model()->index(2, 0));
  Click(list->viewport(), item.center());
  EXPECT_EQ(cb.GetCurSel(), 2);
  EXPECT_FALSE(cb.GetDroppedState());
  EXPECT_EQ(host.Codes(720), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
}

TEST_F(Controls, DoubleClickNotifiesOnlyButtonsThatReportIt) {
  struct Case {
    DWORD style;
    std::vector<UINT> codes;
  } cases[] = {
      {BS_AUTORADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_PUSHBUTTON | BS_NOTIFY, {BN_CLICKED, BN_DOUBLECLICKED}},
      {BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},  // a plain push button sees two clicks
  };
  UINT id = 670;
  for (const Case& c : cases) {
    BlackButton b;
    ASSERT_TRUE(b.Create("d", WS_CHILD | WS_VISIBLE | c.style, CRect(10, 10, 90, 35), &host, id));
    QWidget* q = W(&b);
    Click(q, q->rect().center(), true);
    std::vector<UINT> got;
    for (UINT code : host.Codes(id))
      if (code == (UINT)BN_CLICKED || code == (UINT)BN_DOUBLECLICKED) got.push_back(code);
    EXPECT_EQ(got, c.codes) << "style " << c.style;
    b.DestroyWindow();
    ++id;
  }
}

}  // namespace
