// The coloured input controls offscreen: typed keys, wheel turns and clicks,
// judged on the painted colours, the data tree and what the main window and
// the parent are told.
#include <afxcmn.h>
#include <afxwin.h>

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

#include "ClrCtrls.h"
#include "fixture.h"

using namespace attrtest;

namespace {

// MFC expects one CWinApp object with static lifetime, so it is a global and not a fixture member.
// The fixture hangs the main window on the current thread for each test.
class CAttrTestApp : public CWinApp {
 public:
  CAttrTestApp() : CWinApp("AttrTest") {}
};
CAttrTestApp theApp;

// The Qt widget behind a created window. Events are sent straight to it and its pixels are grabbed
// from it, so the window must exist first.
QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

// The main window: what the controls tell it.
class MainStub : public CFrameWnd {
 public:
  // Holds the messages of the range 0x470 to 0x48E in order of arrival; Make clears it once a
  // control is set up.
  std::vector<UINT> msgs;
  std::vector<assist_data> assists;
  std::vector<LPARAM> assistIds;
  int help = 0;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // The struct is copied because the tests read it after the send has returned. There is no
    // return here, so the message goes on to the range check and is counted in msgs as well.
    if (message == WM_EDEL_OPENASSISTDLG || message == WM_EDEL_SHOWEXPLAIN) {
      assists.push_back(*reinterpret_cast<assist_data*>(wParam));
      assistIds.push_back(lParam);
    }
    // Messages of this range are answered with 0 here and do not reach the frame.
    if (message >= 0x470 && message <= 0x48E) {
      msgs.push_back(message);
      *pResult = 0;
      return TRUE;
    }
    // Unlike the range above, the command is only counted and still goes to the frame. The focus
    // test expects it once for each F1.
    if (message == WM_COMMAND && LOWORD(wParam) == 0xE146) ++help;
    return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
  }
  int Count(UINT m) const { return static_cast<int>(std::count(msgs.begin(), msgs.end(), m)); }
};

// The page: the notification codes it receives.
class PageStub : public CWnd {
 public:
  std::vector<UINT> codes;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (message == WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Other notification codes are ignored, and every message still goes on to CWnd.
      if (nm->code >= 1526 && nm->code <= 1533) codes.push_back(nm->code);
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
  }
  int Count(UINT c) const { return static_cast<int>(std::count(codes.begin(), codes.end(), c)); }
};

// Sends a press and then a release. sendEvent is synchronous, so the widget has handled both when
// this returns; only work it posted needs Pump.
void Key(QWidget* q, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QCoreApplication::sendEvent(q, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QCoreApplication::sendEvent(q, &release);
}
void Type(CWnd* w, const char* utf8) {
  // The key code stays unknown, so a control can learn the character only from the event's text.
  // QChar is one UTF-16 unit, which gives one key per character for the texts used here.
  for (QChar c : QString::fromUtf8(utf8)) Key(W(w), Qt::Key_unknown, Qt::NoModifier, QString(c));
}
// The delta goes into the vertical angle, where 120 is one notch; a negative value turns the wheel
// towards the user.
void Wheel(CWnd* w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* q = W(w);
  QPointF at = q->rect().center();
  QWheelEvent e(at, q->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(q, &e);
}
void DoubleClick(CWnd* w) {
  QWidget* q = W(w);
  QPointF at = q->rect().center();
  // Only the double-click event is sent, without the press and release that come before it with a
  // real mouse.
  QMouseEvent e(QEvent::MouseButtonDblClick, at, q->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(q, &e);
}
void Pump() {
  // Several rounds, so that events posted while one round is handled get their turn too.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}
CString WindowText(CWnd* w) {
  CString s;
  w->GetWindowText(s);
  return s;
}

// The share of the control's inner pixels painted in one colour.
double ShareOf(CWnd* w, COLORREF c) {
  // The fixed RGB32 format makes each pixel comparable with QColor::rgb(), bit for bit.
  QImage shot = W(w)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRgb want = QColor(GetRValue(c), GetGValue(c), GetBValue(c)).rgb();
  int n = 0, all = 0;
  // Four pixels on each side are left out to keep the border from counting. Only exact matches
  // count, so smoothed text edges belong to no colour.
  for (int y = 4; y < shot.height() - 4; ++y)
    for (int x = 4; x < shot.width() - 4; ++x, ++all) n += shot.pixel(x, y) == want;
  // A control too small to have inner pixels gives 0 instead of a division by zero.
  return all ? double(n) / all : 0;
}

// The same two values as the default and error backgrounds in Colours(); they have to be changed
// together.
const COLORREF kGood = RGB(255, 255, 192), kBad = RGB(255, 128, 128);

// Each test builds its definition and lists first, then calls Make, which hands the finished trees
// to the control. Controls are locals of the test body, so they are gone before TearDown destroys
// the page.
class ClrCtrls : public ::testing::Test {
 protected:
  MainStub main;
  PageStub page;
  // The fixture owns the four roots. Nodes taken from them, such as kind, are borrowed and must
  // not be deleted separately.
  std::unique_ptr<CNodeOb> ctrl, hist, cand, data;
  CNodeOb* kind = nullptr;

  void SetUp() override {
    ASSERT_TRUE(main.Create(nullptr, "main"));
    // From here AfxGetMainWnd() gives the stub, which is how code without a pointer to it can
    // reach it.
    AfxGetThread()->m_pMainWnd = &main;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "page", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr, nullptr));
    // Focus moves only inside the active window.
    QApplication::setActiveWindow(W(&page));
    Pump();
    // The three list trees share one shape: a root, one data kind "etc", and below it one element
    // per control name. Controls are given the kind, hence GetChild(0) in Make.
    ctrl.reset(El(nullptr, "ctrl_list"));
    kind = El(ctrl.get(), "ctrl_data", {{"data_name", "etc"}});
    hist.reset(El(nullptr, "history_list"));
    El(hist.get(), "history_data", {{"data_name", "etc"}});
    cand.reset(El(nullptr, "candidate_list"));
    El(cand.get(), "candidate_data", {{"data_name", "etc"}});
    data.reset(El(nullptr, "record"));
  }
  void TearDown() override {
    // The handles are tested because TearDown also runs when an assertion in SetUp has failed
    // before a window existed.
    if (page.m_hWnd) page.DestroyWindow();
    // Cleared before the frame goes: MFC ends the message loop when the thread's main window is
    // destroyed, and the stub itself dies with the fixture.
    AfxGetThread()->m_pMainWnd = nullptr;
    if (main.m_hWnd) main.DestroyWindow();
  }
  // A definition "in" bound to record\value with the given children.
  CNodeOb* Def(Atts own = {{"data_path", "record\\value"}}) {
    // The first step of data_path names the data root itself, so record\value is the child "value"
    // of data. Passing own attributes replaces the default list whole, so data_path has to be
    // repeated.
    CNodeOb* d = El(kind, "ctrl", {{"name", "in"}});
    for (auto& a : own) d->AddAtt(CString(a.first), CString(a.second));
    return d;
  }
  static void Colours(CNodeOb* d) {
    // Colours appear in both notations, as RGB(r,g,b) and as a plain number.
    El(d, "background_color", {{"on", "enable"}, {"default", "RGB(255,255,192)"}, {"error", "RGB(255,128,128)"}});
    El(d, "text_color", {{"on", "enable"}, {"default", "0"}, {"error", "RGB(0,0,255)"}});
  }
  void Entries(CNodeOb* tree, const char* elem, std::initializer_list<const char*> texts) {
    // An empty list of texts still makes the control's element, which differs from having no
    // element at all.
    CNodeOb* own = El(tree->GetChild(0), elem, {{"name", "in"}});
    for (const char* t : texts) El(own, "text", {}, t);
  }
  template <class C>
  void Make(C& c, DWORD style, UINT id = 100) {
    // A failed ASSERT leaves only Make, not the calling test.
    ASSERT_TRUE(c.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | style, CRect(10, 10, 250, 36), &page, id));
    // The name comes before the definition because SetCtrlInfo looks the definition up by it.
    c.SetCtrlName("in");
    c.SetCtrlInfo(kind);
    c.SetExplainData(nullptr);
    c.SetHistoryData(hist->GetChild(0));
    c.SetCandidateData(cand->GetChild(0));
    c.SetDataToCtrl(data.get());
    // What the setup itself sent is dropped, so later counts cover only the test's own actions.
    // The assist records are not cleared here.
    main.msgs.clear();
    page.codes.clear();
  }
};

TEST_F(ClrCtrls, EditPaintsTheErrorColoursWhileTheTextFailsItsCheck) {
  CNodeOb* d = Def();
  Colours(d);
  El(d, "input_limit", {{"size", "8"}, {"type", "HAN_NUMBER"}});
  El(data.get(), "value", {}, "1234");
  CClrEdit e;
  Make(e, ES_AUTOHSCROLL);
  e.SetFocus();
  Pump();
  // More than half is enough: the text and the caret take some of the inner pixels.
  EXPECT_GT(ShareOf(&e, kGood), 0.5);
  // The caret goes behind "1234", so the typed digits append and give "12345678", exactly the
  // limit of 8.
  Key(W(&e), Qt::Key_End);
  Type(&e, "5678");
  Pump();
  EXPECT_GT(ShareOf(&e, kGood), 0.5);
  Type(&e, "9");
  Pump();
  EXPECT_GT(ShareOf(&e, kBad), 0.5) << "the ninth digit is too many";
  EXPECT_EQ(ShareOf(&e, kGood), 0.0);
  // Back to eight digits, which must bring the default colour back without leaving the control.
  Key(W(&e), Qt::Key_Backspace, Qt::NoModifier, "\b");
  Pump();
  EXPECT_GT(ShareOf(&e, kGood), 0.5);
  // Every change went into the data tree and was told.
  EXPECT_EQ(Text(data->GetChild("value")), CString("12345678"));
  // Four digits, the ninth digit and the backspace make 4 + 1 + 1 = 6; the text that fails its
  // check is reported like the others.
  EXPECT_EQ(page.Count(CLRN_CHANGE), 6);
  EXPECT_EQ(main.Count(WM_EDEL_EDITMODIFIED), 6);
  // Read-only: the system colours again.
  e.SetReadOnlyCtrl(1);
  Pump();
  EXPECT_EQ(ShareOf(&e, kGood), 0.0);
}

TEST_F(ClrCtrls, ComboWithoutBackgroundDefinitionPaintsTheWindowColour) {
  CNodeOb* d = Def();
  El(d, "input_limit", {{"size", "0"}, {"type", "ZEN_KANJI"}});
  CNodeOb* list = El(d, "combo_data");
  El(list, "item", {}, "鉄筋");
  CClrComboBox c;
  Make(c, CBS_DROPDOWNLIST);
  CClrEdit e;
  // This edit uses the same definition but is made without Make, so it gets no data, history or
  // candidates.
  ASSERT_TRUE(e.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 60, 250, 86), &page, 101));
  e.SetCtrlName("in");
  e.SetCtrlInfo(kind);
  Pump();
  // The data tree has no value element, so no stored text is there to be drawn in black and
  // disturb the count.
  EXPECT_EQ(ShareOf(&c, RGB(0, 0, 0)), 0.0) << "not black";
  EXPECT_GT(ShareOf(&e, ::GetSysColor(COLOR_WINDOW)), 0.5);
  EXPECT_EQ(ShareOf(&e, RGB(0, 0, 0)), 0.0);
}

TEST_F(ClrCtrls, ArrowKeysAndWheelBrowseHistoryAndCandidates) {
  CNodeOb* d = Def();
  El(d, "history", {{"on", "enable"}, {"maxcnt", "20"}});
  El(d, "candidate", {{"on", "enable"}});
  Entries(hist.get(), "history", {"A", "B", "C"});
  Entries(cand.get(), "candidate", {"X", "Y"});
  // One input and the text expected after it; steps of a run build on each other.
  struct Step {
    int key;  // 0: the wheel, by delta
    int delta;
    Qt::KeyboardModifiers mods;
    const char* shown;
  };
  // Browsing wraps at both ends: down from C gives A, and the first up gives the last entry. Shift
  // or Control switches from the history to the candidates, and a negative wheel delta goes the
  // way of the down key.
  const std::vector<std::vector<Step>> runs = {
      {{Qt::Key_Down, 0, Qt::NoModifier, "A"}, {Qt::Key_Down, 0, Qt::NoModifier, "B"},
       {Qt::Key_Down, 0, Qt::NoModifier, "C"}, {Qt::Key_Down, 0, Qt::NoModifier, "A"}},
      {{Qt::Key_Up, 0, Qt::NoModifier, "C"}, {Qt::Key_Up, 0, Qt::NoModifier, "B"}},
      {{Qt::Key_Down, 0, Qt::ShiftModifier, "X"}, {Qt::Key_Down, 0, Qt::ControlModifier, "Y"}},
      {{0, -120, Qt::NoModifier, "A"}, {0, -120, Qt::NoModifier, "B"}, {0, 120, Qt::NoModifier, "A"}},
      {{0, 120, Qt::ShiftModifier, "Y"}},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    // A new edit for each run, so that browsing starts with no entry chosen.
    CClrEdit e;
    Make(e, ES_AUTOHSCROLL, 200 + static_cast<UINT>(r));
    e.SetFocus();
    for (const Step& s : runs[r]) {
      if (s.key) Key(W(&e), s.key, s.mods);
      else Wheel(&e, s.delta, s.mods);
      EXPECT_EQ(WindowText(&e), CString(s.shown)) << "run " << r;
    }
    e.DestroyWindow();
  }
  // Read-only: nothing is browsed.
  CClrEdit e;
  Make(e, ES_AUTOHSCROLL, 300);
  e.SetReadOnlyCtrl(1);
  Key(W(&e), Qt::Key_Down);
  Wheel(&e, -120);
  EXPECT_EQ(WindowText(&e), CString());
}

TEST_F(ClrCtrls, EscapeRestoresTheTextAtFocusAndLeavingCorrects) {
  CNodeOb* d = Def();
  El(d, "input_limit", {{"size", "4"}, {"type", "HAN_NUMBER"}});
  El(d, "input_correct", {{"on", "enable"}, {"auto_size", "enable"}, {"type", "ZENTOHAN_NUM"}});
  El(d, "history", {{"on", "enable"}, {"maxcnt", "5"}});
  // The history element exists but is empty.
  Entries(hist.get(), "history", {});
  El(data.get(), "value", {}, "7");
  CClrEdit e, other;
  Make(e, ES_AUTOHSCROLL);
  // This edit has no definition; it is there to take the focus away from the first one.
  ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE, CRect(10, 60, 250, 86), &page, 101));
  e.SetFocus();
  Key(W(&e), Qt::Key_End);
  // The change is in the tree at once, so Escape has to restore both the window and the tree to
  // the "7" held when the focus came.
  Type(&e, "8");
  EXPECT_EQ(Text(data->GetChild("value")), CString("78"));
  Key(W(&e), Qt::Key_Escape);
  EXPECT_EQ(WindowText(&e), CString("7"));
  EXPECT_EQ(Text(data->GetChild("value")), CString("7"));
  // Leaving: full-width digits converted, filled to four with zeros.
  e.SetWindowText("１２");
  other.SetFocus();
  Pump();
  // The two full-width digits become "12", and the size 4 with auto_size puts two zeros in front.
  EXPECT_EQ(WindowText(&e), CString("0012"));
  EXPECT_EQ(Text(data->GetChild("value")), CString("0012"));
  EXPECT_EQ(page.Count(CLRN_KILLFOCUS), 1);
  // A text with a letter is not filled.
  e.SetFocus();
  e.SetWindowText("1a");
  other.SetFocus();
  Pump();
  EXPECT_EQ(WindowText(&e), CString("1a"));
}

TEST_F(ClrCtrls, NumberedEditBindsOnlyTheElementWithItsNumber) {
  // The control asks for number 2 while the tree holds only 1 and 3.
  Def({{"data_path", "record\\value"}, {"data_no", "2"}});
  El(data.get(), "value", {{"no", "1"}}, "one");
  El(data.get(), "value", {{"no", "3"}}, "three");
  CClrEdit e;
  Make(e, ES_AUTOHSCROLL);
  e.SetFocus();
  EXPECT_EQ(WindowText(&e), CString());
  // With no element bound the typed text goes nowhere: none is created, and the neighbours keep
  // theirs.
  Type(&e, "x");
  EXPECT_EQ(e.GetBoundNode(), nullptr);
  EXPECT_EQ(Texts(data.get()), (std::vector<CString>{"one", "three"}));
  El(data.get(), "value", {{"no", "2"}}, "two");
  // Adding the element is not enough; the binding is looked up again by this call, and the stored
  // "two" replaces the typed "x".
  e.SetDataToCtrl(data.get());
  EXPECT_EQ(WindowText(&e), CString("two"));
}

TEST_F(ClrCtrls, ComboShowsTheStoredTextAndWritesTheChoice) {
  CNodeOb* d = Def();
  El(d, "input_limit", {{"size", "0"}, {"type", "ZEN_KANJI"}});
  CNodeOb* list = El(d, "combo_data");
  for (const char* t : {"鉄筋", "型枠", "足場"}) El(list, "item", {}, t);
  CNodeOb* v = El(data.get(), "value", {}, "型枠");
  CClrComboBox c;
  Make(c, CBS_DROPDOWN);
  // The stored text is the second item, so its index is 1.
  EXPECT_EQ(c.GetCurSel(), 1);
  struct Case {
    const char* stored;
    int sel;
    const char* shown;
  } cases[] = {{"足場", 2, "足場"}, {"その他", 2, "その他"}, {"", -1, ""}};
  for (const Case& k : cases) {
    // Only the text below the element is replaced, so v stays valid. For the empty case there is
    // no text node at all.
    v->DelAllChild(1);
    if (*k.stored) v->AddChild(CString(k.stored), static_cast<UINT>(CNodeOb::NODE_TEXT));
    c.SetDataToCtrl(data.get());
    EXPECT_EQ(c.GetCurSel(), k.sel) << k.stored;
    EXPECT_EQ(WindowText(&c), CString(k.shown));
  }
  // A choice from the list goes into the tree and is told.
  auto* q = static_cast<QComboBox*>(W(&c));
  page.codes.clear();
  main.msgs.clear();
  q->setFocus();
  // The last case left no selection, so one step down lands on the first item.
  Key(q, Qt::Key_Down);
  Pump();
  EXPECT_EQ(Text(v), CString("鉄筋"));
  EXPECT_GE(page.Count(CLRN_SELCHANGE), 1);
  EXPECT_GE(main.Count(WM_EDEL_COMBOMODIFIED), 1);
}

TEST_F(ClrCtrls, DateControlShowsAndWritesTheStoredForm) {
  Def();
  CNodeOb* v = El(data.get(), "value");
  CClrDateTimeCtrl t;
  // DTS_SHOWNONE allows the control to hold no date, which GetTime reports as GDT_NONE.
  Make(t, DTS_SHOWNONE);
  SYSTEMTIME st{};
  EXPECT_EQ(t.GetTime(&st), (DWORD)GDT_NONE) << "an empty text shows no date";
  v->AddChild(CString("2024-03-05"), static_cast<UINT>(CNodeOb::NODE_TEXT));
  t.SetDataToCtrl(data.get());
  ASSERT_EQ(t.GetTime(&st), (DWORD)GDT_VALID);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 3);
  EXPECT_EQ(st.wDay, 5);
  main.msgs.clear();
  // The user steps the day.
  QDateTimeEdit* f = W(&t)->findChild<QDateTimeEdit*>();
  if (!f) f = qobject_cast<QDateTimeEdit*>(W(&t));
  ASSERT_NE(f, nullptr);
  f->setFocus();
  // Which part of the date steps depends on the field's current section, so only the changed text
  // and its length of 10 are checked.
  Key(f, Qt::Key_Up);
  Pump();
  CString written = Text(v);
  EXPECT_EQ(written.GetLength(), 10);
  EXPECT_NE(written, CString("2024-03-05"));
  EXPECT_EQ(main.Count(WM_EDEL_DATEMODIFIED), 1);
  // The page's codes were last cleared in Make, so a count of 1 also shows that loading the stored
  // date sent no such notification.
  EXPECT_EQ(page.Count(CLRN_DATECHANGE), 1);
}

TEST_F(ClrCtrls, FocusHelpAndDoubleClickReachTheMainWindow) {
  CNodeOb* d = Def();
  El(d, "history", {{"on", "enable"}});
  El(d, "candidate", {{"on", "enable"}});
  Entries(hist.get(), "history", {"A"});
  Entries(cand.get(), "candidate", {"X"});
  CClrEdit e;
  CClrComboBox c;
  Make(e, ES_AUTOHSCROLL, 100);
  ASSERT_TRUE(c.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 60, 250, 200), &page, 101));
  c.SetCtrlName("in");
  c.SetCtrlInfo(kind);
  // Make does not clear these two, so the test does it before the first focus change.
  main.assists.clear();
  main.assistIds.clear();
  e.SetFocus();
  ASSERT_EQ(main.Count(WM_EDEL_SHOWEXPLAIN), 1);
  EXPECT_EQ(main.assists.back().pEdit, &e);
  EXPECT_EQ(main.assistIds.back(), 100);
  EXPECT_NE(main.assists.back().pHistory, nullptr);
  Key(W(&e), Qt::Key_F1);
  c.SetFocus();
  // A combo box leaves pEdit null; the receiver can tell it only by the control id in lParam.
  EXPECT_EQ(main.assists.back().pEdit, nullptr);
  EXPECT_EQ(main.assistIds.back(), 101);
  Key(W(&c), Qt::Key_F1);
  Pump();
  EXPECT_EQ(main.help, 2);
  // A double click selects a word and asks for no dialog; the history
  // dialog comes with the edit menu's command (1151 to the edit).
  main.msgs.clear();
  // The text is long enough to reach the middle of the control, where the double click lands, and
  // its blanks bound the word to select.
  e.SetWindowText("plan01 draft plan02 draft plan03 draft plan04 draft plan05 draft plan06 draft");
  DoubleClick(&e);
  EXPECT_EQ(main.Count(WM_EDEL_OPENASSISTDLG), 0);
  int from = 0, to = 0;
  e.GetSel(from, to);
  EXPECT_LT(from, to) << "the double click selected no word";
  // The first message asks whether the dialog is possible, the second requests it; only the second
  // reaches the main window.
  EXPECT_EQ(e.SendMessage(WM_EDEL_CANSHOWHISTORYDLG), 1);
  EXPECT_EQ(e.SendMessage(WM_EDEL_SHOWHISTORYDLG), 1);
  EXPECT_EQ(main.Count(WM_EDEL_OPENASSISTDLG), 1);
}

// Outside an input view typing in a combo box only tells the page, and the
// text is written below a node on request, the element made when missing.
TEST_F(ClrCtrls, ComboOutsideAnInputViewWritesOnlyOnRequest) {
  // The middle element "group" does not exist yet, so the write must create two levels.
  CNodeOb* d = Def({{"data_path", "record\\group\\value"}});
  El(d, "input_limit", {{"size", "0"}, {"type", "HAN_ALPHA"}});
  CClrComboBox c;
  Make(c, CBS_DROPDOWN);
  c.SetForInputView(0);
  // Keys go to the inner line edit, which is the widget that receives typing in an editable combo
  // box.
  QLineEdit* field = static_cast<QComboBox*>(W(&c))->lineEdit();
  ASSERT_NE(field, nullptr);
  for (const char* ch : {"a", "b"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(ch));
    QCoreApplication::sendEvent(field, &press);
  }
  EXPECT_EQ(page.Count(CLRN_EDITCHANGE), 2);
  EXPECT_EQ(page.Count(CLRN_SELCHANGE), 0);
  // Two edits were told to the page, yet the tree is still empty until SetCtrlToData is called.
  EXPECT_EQ(data->GetChildCnt(), 0);
  c.SetCtrlToData(data.get());
  EXPECT_EQ(Text(data->GetChildByPath("record\\group\\value")), CString("ab"));
  c.SetWindowText("cd");
  c.SetCtrlToData(data.get());
  EXPECT_EQ(Text(data->GetChildByPath("record\\group\\value")), CString("cd"));
  // The second write reuses the element of the first instead of adding another.
  EXPECT_EQ(data->GetChild("group")->GetChildCnt(), 1);
}

}  // namespace
