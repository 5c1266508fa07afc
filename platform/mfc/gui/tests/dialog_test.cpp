// Dialogs from compiled templates: layout, keyboard, data exchange and the
// test hook driving modal dialogs.
#include <afxwin.h>
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QWidget>

#include <atomic>
#include <thread>

#include "rc/resources.h"
#include "resource.h"

namespace {

CWnd* NewPanel() { return new CWnd; }
// Registration runs during static initialisation, before the first test, and its result is kept so
// that a test can assert it. The form template names this class, so creating the control depends
// on it.
const bool kPanelRegistered = CWnd::RegisterWindowClass("TestPanel", &NewPanel);

// Goes through screen coordinates, so the result is relative to the dialog's client area. An id
// with no control gives back a default-constructed rectangle instead of failing.
CRect ChildRect(CWnd& dlg, UINT id) {
  CWnd* c = dlg.GetDlgItem((int)id);
  CRect r;
  if (!c) return r;
  c->GetWindowRect(&r);
  dlg.ScreenToClient(&r);
  return r;
}

// The cast is unchecked and the handle is looked up at call time, so the window must already be
// created.
QWidget* W(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

// sendEvent delivers synchronously: the dialog has reacted to the key by the time this returns.
// Only a press is sent, with no matching release.
void SendKey(CWnd* target, int qtKey, const char* text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier, QString::fromLatin1(text));
  QCoreApplication::sendEvent(W(target), &press);
}

class FormDlg : public CDialog {
 public:
  FormDlg() : CDialog(IDD_FORM) {}
  CString m_name = "初期値";
  int m_count = 3;
  int inits = 0;
  // Counts before calling the base, whose return value is passed on: TRUE there leaves the initial
  // focus to the dialog.
  BOOL OnInitDialog() override {
    ++inits;
    return CDialog::OnInitDialog();
  }
  // Runs in both directions: members to controls at start-up, controls to members on OK. Each DDV
  // call directly follows the DDX of its own field, because a failed check applies to the control
  // exchanged last. The name is checked before the count, so a bad name is reported first.
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_NAME, m_name);
    DDV_MaxChars(pDX, m_name, 10);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDV_MinMaxInt(pDX, m_count, 1, 99);
  }
};

}  // namespace

TEST(DialogTemplate, LaysOutControlsInDialogUnitsOfItsFont) {
  ASSERT_TRUE(kPanelRegistered);
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_BARE));
  // "ＭＳ ゴシック" 9 pt is IPA Gothic at 12 pixels: half-width glyphs are 6
  // pixels wide, so a horizontal dialog unit is 6/4 pixel.
  QFont f = W(&dlg)->font();
  EXPECT_EQ(QFontInfo(f).family(), QString("IPAGothic"));
  EXPECT_EQ(f.pixelSize(), 12);
  int by = QFontMetrics(f).height();
  CRect rc;
  dlg.GetClientRect(&rc);
  EXPECT_EQ(rc.Width(), 180);  // 120 du
  // The horizontal unit is fixed by the glyph width, but the height depends on the font's line
  // height, so vertical expectations are computed from it instead of written as pixels.
  EXPECT_EQ(rc.Height(), MulDiv(50, by, 8));
  CRect b = ChildRect(dlg, IDCANCEL);
  // Left is 35 units: 35 * 6 / 4 = 52.5, rounded to 53. Width is 50 units, exactly 75. The height
  // is rounded by itself and added to the rounded top.
  EXPECT_EQ(b, CRect(53, MulDiv(30, by, 8), 53 + 75, MulDiv(30, by, 8) + MulDiv(14, by, 8)));
  CRect mapped(35, 30, 85, 44);
  dlg.MapDialogRect(&mapped);
  // MapDialogRect must agree with the layout code on rounding: the right edge, 85 units, is 127.5
  // and becomes 128, the same as 53 + 75.
  EXPECT_EQ(mapped, b);
  CString s;
  dlg.GetWindowText(s);
  EXPECT_STREQ(s, "Bare");
  dlg.GetDlgItemText(IDCANCEL, s);
  EXPECT_STREQ(s, "閉じる");
  dlg.DestroyWindow();
}

TEST(DialogTemplate, ProportionalFontAndSuiteClassesByName) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FORM));
  QFont f = W(&dlg)->font();
  EXPECT_EQ(QFontInfo(f).family(), QString("IPAPGothic"));
  QFontMetrics fm(f);
  // Average width of the 52 letters, rounded to nearest. Dividing by 26 gives twice the average,
  // and adding 1 before halving rounds it: an advance of 338 gives 13, then 7, where the true
  // average is 6.5.
  int bx = (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  int by = fm.height();
  EXPECT_EQ(ChildRect(dlg, IDC_NAME),
            CRect(MulDiv(50, bx, 4), MulDiv(7, by, 8), MulDiv(150, bx, 4), MulDiv(19, by, 8)));
  // A class of the suite's own registry is created by name, its id kept.
  CWnd* panel = dlg.GetDlgItem(IDC_CUSTOM);
  ASSERT_NE(panel, nullptr);
  char cls[64] = {};
  ::GetClassName(panel->GetSafeHwnd(), cls, sizeof cls);
  EXPECT_STREQ(cls, "TestPanel");
  // The low word is the default button's id and the high word is the flag saying that there is
  // one.
  EXPECT_EQ(dlg.GetDefID(), MAKELONG(IDOK, DC_HASDEFID));
  // DLGINIT strings fill the combo box.
  ASSERT_EQ(dlg.SendDlgItemMessage(IDC_KIND, CB_GETCOUNT), 2);
  char item[16] = {};
  // List indexes start at zero, so this reads the second of the two strings.
  dlg.SendDlgItemMessage(IDC_KIND, CB_GETLBTEXT, 1, (LPARAM)item);
  EXPECT_STREQ(item, "xyz");
  dlg.DestroyWindow();
}

TEST(DialogTemplate, TabOrderSkipsDisabledAndWraps) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FORM));
  // Returns the id of the tab stop after the given control, or before it when prev is TRUE, and 0
  // when there is none.
  auto next = [&](UINT id, BOOL prev) {
    HWND h = ::GetNextDlgTabItem(dlg.GetSafeHwnd(), ::GetDlgItem(dlg.GetSafeHwnd(), (int)id), prev);
    return h ? ::GetDlgCtrlID(h) : 0;
  };
  // EDITTEXT and PUSHBUTTON carry WS_TABSTOP; LTEXT does not.
  EXPECT_EQ(next(IDC_NAME, FALSE), IDC_COUNT);
  EXPECT_EQ(next(IDC_COUNT, FALSE), IDC_NOTE);  // IDC_OFF is disabled
  EXPECT_EQ(next(IDCANCEL, FALSE), IDC_NAME);   // wraps
  EXPECT_EQ(next(IDC_NAME, TRUE), IDCANCEL);
  dlg.DestroyWindow();
}

TEST(ModalDialog, ScriptSeesInitialisedDialogAndDataExchangeRoundTrips) {
  AfxTestHook hook;
  FormDlg dlg;
  // The script runs inside DoModal, after OnInitDialog, so it must be registered first. It
  // captures the dialog by reference to look at its members while the dialog is open.
  hook.AnswerDialog(IDD_FORM, [&](CDialog* d) {
    EXPECT_EQ(dlg.inits, 1);
    EXPECT_EQ(AfxTestHook::GetText(d, IDC_NAME), "初期値");
    EXPECT_EQ(AfxTestHook::GetText(d, IDC_COUNT), "3");
    // OnInitDialog returning TRUE focuses the first tab stop.
    EXPECT_EQ(CWnd::GetFocus(), d->GetDlgItem(IDC_NAME));
    AfxTestHook::SetText(d, IDC_NAME, "工事");
    // The blanks around the number are deliberate: the exchange must still yield 42.
    AfxTestHook::SetText(d, IDC_COUNT, " 42 ");
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_STREQ(dlg.m_name, "工事");
  EXPECT_EQ(dlg.m_count, 42);
  ASSERT_EQ(hook.Shown().size(), 1u);
  const AfxShownRecord& r = hook.Shown()[0];
  EXPECT_EQ(r.kind, AfxShownRecord::Dialog);
  EXPECT_EQ(r.dialogId, (UINT)IDD_FORM);
  EXPECT_EQ(r.caption, "入力フォーム");
  EXPECT_EQ(r.result, IDOK);
  bool sawName = false;
  // The record holds the control texts from before the script's edits, so the name is still the
  // initial one and not the text typed later.
  for (const auto& c : r.controls)
    if (c.id == IDC_NAME) sawName = c.text == "初期値";
  EXPECT_TRUE(sawName);
  EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);  // destroyed after DoModal
}

TEST(ModalDialog, ValidationFailureKeepsDialogOpenWithStandardMessage) {
  struct Case {
    const char* name;
    const char* count;
    const char* message;
  } cases[] = {
      {"ok", "abc", "整数を入力してください。"},
      {"ok", "100", "1 から 99 までの整数を入力してください。"},
      {"12345678901", "5", "10 文字以内で入力してください。"},
  };
  for (const Case& c : cases) {
    // A fresh hook for each case makes the indexes into Shown() start at zero again.
    AfxTestHook hook;
    FormDlg dlg;
    hook.AnswerDialog(IDD_FORM, [&](CDialog* d) {
      AfxTestHook::SetText(d, IDC_NAME, c.name);
      AfxTestHook::SetText(d, IDC_COUNT, c.count);
      // Click gives -1 while the dialog is still open. The three inputs fail in different ways:
      // "abc" is no integer, 100 is above 99, and the last name has 11 characters against a limit
      // of 10.
      EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1) << c.count;  // still open
      AfxTestHook::SetText(d, IDC_NAME, "x");
      AfxTestHook::SetText(d, IDC_COUNT, "7");
      return AfxTestHook::Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 7);
    // Record 0 is the dialog, and record 1 is the message box raised by the first click. The
    // second click, with valid values, must add none.
    ASSERT_EQ(hook.Shown().size(), 2u);
    EXPECT_EQ(hook.Shown()[1].kind, AfxShownRecord::MessageBox);
    EXPECT_EQ(hook.Shown()[1].text, c.message);
    EXPECT_EQ(hook.Shown()[1].icon, (UINT)MB_ICONEXCLAMATION);
  }
}

TEST(ModalDialog, KeyboardEnterEscapeAndUnanswered) {
  struct Case {
    int key;
    const char* text;
    UINT focus;
    // -1 stands for a dialog that the key did not end.
    int expected;
  } cases[] = {
      {Qt::Key_Escape, "\x1b", IDC_NAME, IDCANCEL},
      {Qt::Key_Return, "\r", IDC_NAME, IDOK},       // the default button
      {Qt::Key_Return, "\r", IDCANCEL, IDCANCEL},   // a focused push button
      {Qt::Key_Return, "\r", IDC_NOTE, -1},         // ES_WANTRETURN keeps Enter
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    // A plain CDialog exchanges no data, so OK closes it without validation and the outcome
    // depends on the key alone.
    CDialog dlg(IDD_FORM);
    // Id 0 is not tied to one template; the script answers whichever dialog comes up.
    hook.AnswerDialog(0, [&](CDialog* d) {
      CWnd* target = d->GetDlgItem(c.focus);
      // Focus has to move before the key is sent, since Enter acts on a focused push button and
      // otherwise on the default one.
      d->GotoDlgCtrl(target);
      SendKey(target, c.key, c.text);
      // If the key already ended the dialog, that result stands. Otherwise this -1 becomes
      // DoModal's result, which is how the multi-line edit case is recognised.
      return -1;
    });
    EXPECT_EQ(dlg.DoModal(), c.expected) << c.focus;
  }
  // Without a scripted answer a dialog is recorded and cancelled.
  AfxTestHook hook;
  CDialog dlg(IDD_BARE);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_TRUE(hook.Last()->unanswered);
  EXPECT_EQ(hook.Last()->dialogId, (UINT)IDD_BARE);
}

TEST(ModalDialog, CentredOverItsOwnerWhichIsDisabledMeanwhile) {
  AfxTestHook hook;
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 600, 400,
                             nullptr, nullptr));
  CDialog dlg(IDD_BARE, &owner);
  hook.AnswerDialog(IDD_BARE, [&](CDialog* d) {
    EXPECT_FALSE(owner.IsWindowEnabled());
    CRect o, r;
    owner.GetWindowRect(&o);
    d->GetWindowRect(&r);
    // One pixel of tolerance, because halving an odd width or height rounds.
    EXPECT_NEAR(r.CenterPoint().x, o.CenterPoint().x, 1);
    EXPECT_NEAR(r.CenterPoint().y, o.CenterPoint().y, 1);
    return IDOK;
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();
}

TEST(ModelessDialog, EndDialogHidesAndOnCancelEnds) {
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(IDD_FORM));
  dlg.ShowWindow(SW_SHOW);
  // The message a click on Cancel would send. The default handler ends the dialog, which for a
  // modeless one only hides it: the window handle stays valid until DestroyWindow.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  EXPECT_FALSE(dlg.IsWindowVisible());
  EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));
  dlg.SetDefID(IDCANCEL);
  // Only the low word is compared, because the high word carries the DC_HASDEFID flag.
  EXPECT_EQ(LOWORD(dlg.GetDefID()), IDCANCEL);
  dlg.DestroyWindow();
}

namespace {
class TintedDlg : public CDialog {
 public:
  // The dialog owns the brush and the handler below hands out just its handle, so the brush has to
  // live as long as the window paints with it.
  CBrush brush;
  TintedDlg() : CDialog(IDD_BARE) { brush.CreateSolidBrush(RGB(200, 10, 30)); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Only the dialog's own background is tinted; requests for its controls go to the base class.
    if (nCtlColor == CTLCOLOR_DLG) return (HBRUSH)brush.GetSafeHandle();
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TintedDlg, CDialog)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()
}  // namespace

TEST(ModelessDialog, BackgroundIsTheBrushAnsweredToCtlColorDlg) {
  struct Case {
    bool tinted;
    COLORREF expected;
  } cases[] = {{false, GetSysColor(COLOR_BTNFACE)}, {true, RGB(200, 10, 30)}};
  for (const Case& c : cases) {
    TintedDlg tinted;
    CDialog plain;
    // Both objects are constructed, but only the chosen one gets a window.
    CDialog& dlg = c.tinted ? static_cast<CDialog&>(tinted) : plain;
    ASSERT_TRUE(dlg.Create(IDD_BARE));
    dlg.ShowWindow(SW_SHOW);
    dlg.Invalidate();
    // Forces the painting now, so that the pixel read below sees the finished background. Point
    // (2, 2) is well clear of the button, which starts at x = 53.
    dlg.UpdateWindow();
    CClientDC dc(&dlg);
    EXPECT_EQ(dc.GetPixel(2, 2), c.expected);
    dlg.DestroyWindow();
  }
}

TEST(ModalDialog, IndirectTemplateAndCloseBoxCancel) {
  AfxTestHook hook;
  CDialog dlg;
  ASSERT_TRUE(dlg.InitModalIndirect(rc::FindDialog(nullptr, MAKEINTRESOURCE(IDD_BARE))));
  hook.AnswerDialog(0, [](CDialog* d) {
    // Sent, not posted, so the dialog has already ended with IDCANCEL when the script returns. The
    // IDOK below is therefore ignored.
    d->SendMessage(WM_CLOSE);  // the title bar's close box
    return IDOK;
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->caption, "Bare");
  EXPECT_EQ(hook.Last()->result, IDCANCEL);
}

TEST(ModalDialog, EndDialogFromOnInitDialogSkipsTheLoop) {
  struct EarlyDlg : CDialog {
    EarlyDlg() : CDialog(IDD_BARE) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      // Ends the dialog before its loop has begun. DoModal must notice this, return IDABORT and
      // leave no record in the hook, even though TRUE is returned next.
      EndDialog(IDABORT);
      return TRUE;
    }
  };
  AfxTestHook hook;
  EarlyDlg dlg;
  EXPECT_EQ(dlg.DoModal(), IDABORT);
  EXPECT_TRUE(hook.Shown().empty());  // never shown
}

namespace {
class LoopDlg : public CDialog {
 public:
  LoopDlg() : CDialog(IDD_BARE) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    // Posted, not sent, so that it waits in the queue until the modal loop dispatches it. Sending
    // it would end the dialog here and leave the loop untested.
    PostMessage(WM_COMMAND, IDOK);
    SetTimer(1, 3000, nullptr);  // ends a broken loop instead of hanging
    return TRUE;
  }
  // IDABORT tells a timeout apart from the IDOK that the posted command produces.
  afx_msg void OnTimer(UINT) { EndDialog(IDABORT); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(LoopDlg, CDialog)
  ON_WM_TIMER()
END_MESSAGE_MAP()
}  // namespace

TEST(ModalDialog, RealModalLoopRunsPostedMessagesUntilEndDialog) {
  LoopDlg dlg;  // no hook: the nested event loop runs
  EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST(ModalDialog, FromAWorkerThreadRunsOnTheGuiThread) {
  ASSERT_TRUE(AfxWinInit());
  AfxTestHook hook;
  // This form takes a fixed result instead of a script.
  hook.AnswerDialog(IDD_BARE, IDRETRY);
  // Zero means the worker has not finished; IDRETRY is nonzero, so storing it ends the wait below.
  std::atomic<int> result{0};
  std::thread worker([&] {
    CDialog dlg(IDD_BARE);
    result = dlg.DoModal();
  });
  QElapsedTimer clock;
  // This thread has to keep pumping while the worker is in DoModal, because the dialog's work is
  // carried out here. Joining straight away would block the thread the worker is waiting for.
  // Pumping stops after 3 seconds at the latest.
  clock.start();
  while (result == 0 && clock.elapsed() < 3000) AfxPumpPendingMessages();
  worker.join();
  EXPECT_EQ(result.load(), IDRETRY);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].dialogId, (UINT)IDD_BARE);
}

namespace {
// A dialog whose template names a menu; the menu's first item counts, the
// second is greyed by the dialog when its drop-down opens.
class MenuDlg : public CDialog {
 public:
  explicit MenuDlg(UINT id) : CDialog(id) {}
  int counted = 0;
  afx_msg void OnCount() { ++counted; }
  // Runs when a drop-down is about to open, so the item is greyed again each time before it can be
  // clicked.
  afx_msg void OnInitMenu(CMenu* pMenu) {
    CDialog::OnInitMenu(pMenu);
    pMenu->EnableMenuItem(ID_DLG_OFF, MF_BYCOMMAND | MF_GRAYED);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuDlg, CDialog)
  ON_COMMAND(ID_DLG_COUNT, OnCount)
  ON_WM_INITMENU()
END_MESSAGE_MAP()

// Dark pixels (text) in a band of an image.
int DarkPixels(const QImage& img, int top, int bottom) {
  int n = 0;
  // The band is half-open and clamped to the image, so callers may pass a bottom edge beyond it.
  for (int y = std::max(0, top); y < std::min(bottom, img.height()); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}
}  // namespace

// A dialog from a template that names a menu shows it as a bar above its
// controls: the client area and the controls' places are those of the same
// template without a menu, the window is taller by the bar, the bar paints
// its titles, and an item clicked with the mouse runs the dialog's handler
// while an item the dialog greys does nothing.
TEST(ModelessDialog, TemplateMenuIsABarWhoseItemsRunTheDialogsHandlers) {
  MenuDlg bare(IDD_BARE), dlg(IDD_BARE_MENU);
  ASSERT_TRUE(bare.Create(IDD_BARE));
  ASSERT_TRUE(dlg.Create(IDD_BARE_MENU));
  dlg.ShowWindow(SW_SHOW);
  QWidget* qw = W(&dlg);
  auto* bar = qw->findChild<QMenuBar*>("afxMenuBar", Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr) << "no menu bar";
  // The dialog without a menu serves as the reference for the measurements below, so it must have
  // no bar.
  EXPECT_EQ(W(&bare)->findChild<QMenuBar*>("afxMenuBar"), nullptr);
  int h = bar->height();
  ASSERT_GT(h, 0);
  EXPECT_EQ(bar->geometry(), QRect(0, 0, qw->width(), h));

  CRect clientBare, client, winBare, win;
  bare.GetClientRect(&clientBare);
  dlg.GetClientRect(&client);
  bare.GetWindowRect(&winBare);
  dlg.GetWindowRect(&win);
  // The bar lies outside the client area: only the window grows, by h.
  EXPECT_EQ(client, clientBare);
  EXPECT_EQ(win.Height(), winBare.Height() + h);
  EXPECT_EQ(ChildRect(dlg, IDCANCEL), ChildRect(bare, IDCANCEL));
  CRect button;
  dlg.GetDlgItem(IDCANCEL)->GetWindowRect(&button);
  // Measured from the window's top edge, the button is lower by exactly the bar's height, although
  // its client position is unchanged.
  EXPECT_EQ(button.top - win.top, ChildRect(bare, IDCANCEL).top + h);
  // A child moved to the client's top-left corner sits just below the bar.
  dlg.GetDlgItem(IDCANCEL)->MoveWindow(0, 0, 60, 20);
  // Qt's geometry counts from the top of the whole widget, bar included, so client point (0, 0) is
  // (0, h) there.
  EXPECT_EQ(W(dlg.GetDlgItem(IDCANCEL))->geometry().topLeft(), QPoint(0, h));
  EXPECT_EQ(ChildRect(dlg, IDCANCEL).TopLeft(), CPoint(0, 0));

  // Painted: the bar's titles are text on the bar; the button is below it.
  QImage shot = qw->grab().toImage();
  EXPECT_GT(DarkPixels(shot, 0, h), 10) << "the bar paints no title";
  // The button was moved to the client's corner with a height of 20, so this band covers it.
  EXPECT_GT(DarkPixels(shot, h, h + 20), 0) << "the button is not painted below the bar";

  // The mouse: the bar's title opens its drop-down, the item runs the handler.
  QList<QAction*> tops = bar->actions();
  ASSERT_EQ(tops.size(), 1);
  EXPECT_EQ(tops[0]->text(), QString::fromUtf8(u8"操作(&O)"));
  // Opens the drop-down with a real click and clicks the item at the index. True means the click
  // was delivered, not that a handler ran; false means no drop-down opened or the index is out of
  // range.
  auto pick = [&](int index) {
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(tops[0]).center());
    auto* drop = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!drop) return false;
    QList<QAction*> items = drop->actions();
    if (index >= items.size()) return false;
    QTest::mouseClick(drop, Qt::LeftButton, Qt::NoModifier, drop->actionGeometry(items[index]).center());
    // A click on a greyed item can leave the drop-down open, and it would then get in the way of
    // the next pick.
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
    // Drains the queue so that a command posted by the click has reached its handler before the
    // caller checks the counter.
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
    return true;
  };
  ASSERT_TRUE(pick(0)) << "the bar's title opened no drop-down";
  EXPECT_EQ(dlg.counted, 1);
  ASSERT_TRUE(pick(1));
  // The greyed item must leave the counter alone, and the next pick shows that the first item
  // still works afterwards.
  EXPECT_EQ(dlg.counted, 1);
  ASSERT_TRUE(pick(0));
  EXPECT_EQ(dlg.counted, 2);

  // The keyboard: Alt and the title's letter opens the drop-down.
  QApplication::setActiveWindow(qw);
  dlg.GetDlgItem(IDCANCEL)->SetFocus();
  // The key goes to the focused button and not to the bar, as it would when a user types it.
  QTest::keyClick(W(dlg.GetDlgItem(IDCANCEL)), Qt::Key_O, Qt::AltModifier);
  auto* drop = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(drop, nullptr) << "Alt+O opened no drop-down";
  drop->close();
  dlg.DestroyWindow();
  bare.DestroyWindow();
}
