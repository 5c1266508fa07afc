// The form walk: what it reports on small forms made to show each fault, and
// the library's own forms, which must pass it.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>

#include "formwalk.h"
#include "rc/resdata.h"

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
rc::DialogItem Item(const char* cls, const char* text, UINT id, DWORD style, short x, short y, short cx, short cy) {
  return rc::DialogItem{cls, text, 0, id, kChild | style, 0, x, y, cx, cy, 0, nullptr, 0};
}
rc::DialogTemplate Form(DWORD style, const rc::DialogItem* items, int n) {
  return rc::DialogTemplate{false, style | DS_SETFONT, 0, 0, 0, 220, 120, "フォーム", nullptr, 0, nullptr,
                            "ＭＳ Ｐゴシック", 9, FW_NORMAL, 0, SHIFTJIS_CHARSET, 0, n, items};
}
const DWORD kPopup = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;

bool Names(const std::vector<std::string>& faults, UINT id) {
  std::string key = "control " + std::to_string(id) + " ";
  return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(key) != std::string::npos; });
}

// A window that complains about painting the way Qt does when a widget is
// painted outside its paint event.
class Complainer : public CWnd {
 public:
  void OnPaint() {
    CPaintDC dc(this);
    qWarning("QPainter::begin: Paint device returned engine == 0, type: 1");
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Complainer, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()
CWnd* NewComplainer() { return new Complainer; }
const bool kComplainerRegistered = CWnd::RegisterWindowClass("WalkComplainer", &NewComplainer);

// A flat panel made after a label and over it.
CWnd* NewPanel() { return new CWnd; }
const bool kPanelRegistered = CWnd::RegisterWindowClass("WalkPanel", &NewPanel);

}  // namespace

TEST(FormWalk, ReportsEachTextThatDoesNotFitItsControlAndNoneThatFits) {
  const rc::DialogItem items[] = {
      Item("Static", "工事名称を入力してください", 101, SS_LEFT, 10, 10, 40, 8),       // three lines in one
      Item("Static", "工事名", 102, SS_LEFT, 10, 24, 60, 8),
      Item("Button", "写真を自動で並べ替える", 103, BS_AUTOCHECKBOX, 10, 40, 40, 10),
      Item("Button", "横", 104, BS_AUTORADIOBUTTON, 10, 54, 40, 10),
      Item("Button", "キャンセル(&C)", 105, BS_PUSHBUTTON, 10, 70, 24, 14),
      Item("Button", "印刷範囲の指定とその他の設定", 106, BS_GROUPBOX, 100, 10, 40, 40),
      Item("Static", "一行に収まらない長い説明の文", 107, SS_LEFTNOWORDWRAP, 100, 60, 40, 20),
      Item("Button", "OK", IDOK, BS_DEFPUSHBUTTON, 160, 96, 50, 14),
  };
  rc::DialogTemplate t = Form(kPopup, items, (int)std::size(items));
  std::vector<std::string> faults = formwalk::WalkTemplate(&t, "fixture");
  for (UINT id : {101u, 103u, 105u, 106u, 107u}) EXPECT_TRUE(Names(faults, id)) << id << "\n" << formwalk::Report(faults);
  for (UINT id : {102u, 104u, (UINT)IDOK}) EXPECT_FALSE(Names(faults, id)) << id << "\n" << formwalk::Report(faults);
}

TEST(FormWalk, ReportsTextCoveredByAnotherWindowAndPaintingWarnings) {
  const rc::DialogItem covered[] = {
      Item("Static", "見えない", 201, SS_LEFT, 10, 10, 60, 8),
      Item("WalkPanel", "", 202, 0, 0, 0, 100, 40),
  };
  rc::DialogTemplate t = Form(kPopup, covered, (int)std::size(covered));
  std::vector<std::string> faults = formwalk::WalkTemplate(&t, "covered");
  EXPECT_TRUE(Names(faults, 201)) << formwalk::Report(faults);

  const rc::DialogItem noisy[] = {Item("WalkComplainer", "", 301, 0, 10, 10, 40, 40)};
  rc::DialogTemplate n = Form(kPopup, noisy, (int)std::size(noisy));
  faults = formwalk::WalkTemplate(&n, "noisy");
  ASSERT_FALSE(faults.empty());
  EXPECT_NE(faults[0].find("Paint device returned engine == 0"), std::string::npos) << formwalk::Report(faults);
}

// A group box's frame line through the text of a control beside it is
// reported; a check box laid inside the box under its caption is not.
TEST(FormWalk, ReportsTextAGroupFrameRunsThrough) {
  const rc::DialogItem items[] = {
      Item("Button", "情報の印刷", 601, BS_GROUPBOX, 10, 10, 140, 22),
      Item("Button", "サムネイル表示項目を印刷する", 602, BS_AUTOCHECKBOX, 16, 19, 130, 10),
      Item("Button", "用紙", 603, BS_GROUPBOX, 10, 50, 140, 30),
      Item("Static", "上の線に掛かる", 604, SS_LEFT, 60, 50, 60, 8),
      Item("Button", "下の線に掛かる", 605, BS_AUTORADIOBUTTON, 16, 74, 80, 10),
  };
  rc::DialogTemplate t = Form(kPopup, items, (int)std::size(items));
  std::vector<std::string> faults = formwalk::WalkTemplate(&t, "frames");
  EXPECT_FALSE(Names(faults, 602)) << formwalk::Report(faults);
  for (UINT id : {604u, 605u}) EXPECT_TRUE(Names(faults, id)) << id << "\n" << formwalk::Report(faults);
}

// The frame's top line meets the caption at its middle, as the Windows
// control draws it, so a check box laid inside the box just under the
// caption shows its text clear of any line (Qt's own group box puts the
// caption above the frame and its top line through that check box).
TEST(FormRules, AGroupFrameLeavesTheControlsInsideItClear) {
  const rc::DialogItem items[] = {
      Item("Button", "情報の印刷", 611, BS_GROUPBOX, 10, 10, 140, 22),
      Item("Button", "サムネイル表示項目を印刷する", 612, BS_AUTOCHECKBOX, 16, 19, 130, 10),
  };
  rc::DialogTemplate t = Form(kPopup, items, (int)std::size(items));
  CDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
  dlg.ShowWindow(SW_SHOW);
  auto* top = static_cast<QWidget*>(AfxGetQWidget(dlg.m_hWnd));
  QImage shot = top->grab().toImage().convertToFormat(QImage::Format_RGB32);
  auto* group = static_cast<QWidget*>(AfxGetQWidget(dlg.GetDlgItem(611)->m_hWnd));
  auto* check = static_cast<QAbstractButton*>(AfxGetQWidget(dlg.GetDlgItem(612)->m_hWnd));
  QRect g(group->mapTo(top, QPoint(0, 0)), group->size()), c(check->mapTo(top, QPoint(0, 0)), check->size());
  int textRight = c.left() + 24 + QFontMetrics(check->font()).horizontalAdvance(check->text());
  ASSERT_LT(textRight + 8, g.right() - 4);
  // A row of the check box's band with one colour other than the face from
  // the end of its text to the box's right side is a frame line.
  QRgb face = shot.pixel(2, 2);
  for (int y = c.top() + 2; y <= c.bottom() - 2; ++y) {
    QRgb first = shot.pixel(textRight + 4, y);
    bool line = first != face;
    for (int x = textRight + 4; line && x < g.right() - 4; ++x) line = shot.pixel(x, y) == first;
    EXPECT_FALSE(line) << "a frame line at y=" << y - c.top() << " of the check box";
  }
  // The top line runs at the caption's middle: right of the caption, at the
  // height of its middle, the frame is drawn; under the caption the text is.
  int mid = g.top() + QFontMetrics(group->font()).height() / 2 - 1;
  int lineRow = -1;
  for (int y = g.top(); y < c.top() && lineRow < 0; ++y)
    if (shot.pixel(g.right() - 10, y) != face) lineRow = y;
  EXPECT_NEAR(lineRow, mid, 1);
  // Just left of the caption the line gives way to the dialog face.
  EXPECT_EQ(shot.pixel(g.left() + 7, mid), face);
  dlg.DestroyWindow();
}

// A child form (a property page) opens inside a sheet and paints there.
TEST(FormWalk, PagesArePaintedInsideTheirSheet) {
  const rc::DialogItem items[] = {
      Item("Static", "撮影日", 401, SS_LEFT, 10, 10, 60, 8),
      Item("Button", "日付を表示する", 402, BS_AUTOCHECKBOX, 10, 24, 100, 10),
  };
  rc::DialogTemplate t = Form(WS_CHILD | WS_CAPTION, items, (int)std::size(items));
  std::vector<std::string> faults = formwalk::WalkTemplate(&t, "page");
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}

TEST(FormWalk, TheLibrarysOwnFormsFitAndPaint) {
  std::vector<std::string> faults = formwalk::WalkLibraryForms();
  EXPECT_EQ(formwalk::FormsWalked(), 2);
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
}

// A caption laid out for the Windows font that the stand-in font sets a few
// per cent wider is set condensed and fits; hidden controls stay hidden; an
// icon button shows no text; an edit shows the start of what is set.
TEST(FormRules, CaptionsFitHiddenControlsStayHiddenAndEditsShowTheirStart) {
  rc::DialogItem items[] = {
      Item("Static", "データのバックアップ先", 501, SS_LEFT, 7, 10, 60, 10),
      Item("Button", "ビューアにAUTORUN.INFファイルを添付する", 502, BS_AUTOCHECKBOX, 7, 26, 130, 10),
      Item("Button", "ｷｬﾝｾﾙ", 503, BS_PUSHBUTTON, 7, 40, 10, 10),
      Item("Button", "選択", 504, BS_AUTORADIOBUTTON | BS_ICON, 7, 54, 16, 16),
      Item("Edit", "", 505, ES_AUTOHSCROLL | WS_BORDER, 7, 76, 20, 12),
  };
  items[2].style &= ~(DWORD)WS_VISIBLE;
  rc::DialogTemplate t = Form(kPopup, items, (int)std::size(items));
  std::vector<std::string> faults = formwalk::WalkTemplate(&t, "rules");
  EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);

  CDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&t, nullptr));
  dlg.ShowWindow(SW_SHOW);
  auto* label = static_cast<QLabel*>(AfxGetQWidget(dlg.GetDlgItem(501)->m_hWnd));
  EXPECT_LT(label->font().stretch(), 100);
  EXPECT_GE(label->font().stretch(), 85);
  EXPECT_FALSE(dlg.GetDlgItem(503)->IsWindowVisible());
  EXPECT_TRUE(static_cast<QAbstractButton*>(AfxGetQWidget(dlg.GetDlgItem(504)->m_hWnd))->text().isEmpty());
  dlg.SetDlgItemText(505, "65535");
  EXPECT_EQ(static_cast<QLineEdit*>(AfxGetQWidget(dlg.GetDlgItem(505)->m_hWnd))->cursorPosition(), 0);
  dlg.DestroyWindow();
}

TEST(PaintWarnings, AreTheMessagesOfQtAboutPainting) {
  struct Case {
    const char* message;
    bool painting;
  } cases[] = {
      {"QWidget::repaint: Recursive repaint detected", true},
      {"QWidget::paintEngine: Should no longer be called", true},
      {"QPainter::begin: Paint device returned engine == 0, type: 1", true},
      {"QPainter::end: Painter not active, aborted", true},
      {"QFont::setPixelSize: Pixel size <= 0 (0)", false},
      {"QSocketNotifier: Can only be used with threads started with QThread", false},
  };
  for (const Case& c : cases) EXPECT_EQ(formwalk::IsPaintWarning(c.message), c.painting) << c.message;
}
