// Message boxes, small dialogs and bitmaps, driven through the test hook on
// the offscreen platform.
#include "MessageDlg.h"
#include "DlgCancel.h"
#include "SmallDlgs.h"
#include "Dib.h"
#include "StrExt.h"
#include "DibStretch.h"
#include "common_res.h"
#include "LanchChk.h"
#include "PathFunc.h"
#include "DiskInfo.h"
#include "InfoStatic.h"

#include <afxtesthook.h>
#include <win/pathmap.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Runs message boxes, small dialogs, owner-drawn buttons, bitmaps and painting helpers without a
// user and checks what they return, show and draw. A dialog test queues an answer on an
// AfxTestHook first and then makes the call, because the call blocks in its modal loop; the queued
// handler runs inside that loop, looks at the live dialog and ends it. What was shown stays in the
// hook's records, so texts can be checked after the dialog is gone. Drawing tests paint into a
// memory DC and read single pixels back. The bitmap file tests share a fixture that owns one
// temporary file, and the framework is initialised once before any test runs.
class GuiEnv : public ::testing::Environment {
public:
  void SetUp() override { ASSERT_TRUE(AfxWinInit()); }
};
// Initialising this variable is what registers the environment: it happens before main and so
// before the tests start. googletest takes ownership of the object, so nothing here may delete it.
const ::testing::Environment* g_env = ::testing::AddGlobalTestEnvironment(new GuiEnv);

// IsWindowVisible also looks at the parent windows, so this is only meaningful while the dialog
// itself is on screen, as it is inside an answer handler. The id must exist in the dialog, since
// the result of GetDlgItem is used without a check.
bool Visible(CWnd* dlg, UINT id) { return dlg->GetDlgItem(int(id))->IsWindowVisible() != FALSE; }

// GetWindowRect answers in screen coordinates; converting to the dialog's client area makes the
// result independent of where the dialog was placed and comparable with its client width and
// height.
CRect ChildRect(CWnd* dlg, UINT id) {
  CRect rc;
  dlg->GetDlgItem(int(id))->GetWindowRect(&rc);
  dlg->ScreenToClient(&rc);
  return rc;
}

}  // namespace

// ---- message box -------------------------------------------------------------------

TEST(MessageDlg, YesNoWithSecondDefaultReturnsNo) {
  AfxTestHook hook;
  hook.AnswerDialog(IDD_MESSAGEDLG, [](CDialog* dlg) {
    EXPECT_EQ("はい", AfxTestHook::GetText(dlg, IDC_MSG_BUTTON1));
    EXPECT_EQ("いいえ", AfxTestHook::GetText(dlg, IDC_MSG_BUTTON2));
    EXPECT_TRUE(Visible(dlg, IDC_MSG_BUTTON2));
    EXPECT_FALSE(Visible(dlg, IDC_MSG_BUTTON3));
    EXPECT_FALSE(Visible(dlg, IDC_MSG_CHECK));
    EXPECT_TRUE(dlg->GetDlgItem(IDC_MSG_BUTTON2)->GetStyle() & BS_DEFPUSHBUTTON);
    EXPECT_FALSE(dlg->GetDlgItem(IDC_MSG_BUTTON1)->GetStyle() & BS_DEFPUSHBUTTON);
    EXPECT_EQ("続けますか？", AfxTestHook::GetText(dlg, IDC_MSG_TEXT));
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_STREQ("ﾀﾞｲｱﾛｸﾞ", caption);  // no caption given: the template's stays
    // AutoPlay is cancelled while the box is shown.
    EXPECT_EQ(1, dlg->SendMessage(RegisterWindowMessage("QueryCancelAutoPlay"), 0, 0));
    return AfxTestHook::Click(dlg, IDC_MSG_BUTTON2);
  });
  // 0x104 is MB_YESNO (4) with MB_DEFBUTTON2 (0x100), which is why the handler expects two buttons
  // and the default style on the second one only.
  EXPECT_EQ(IDNO, MessageDlg("続けますか？", "", 0x104));
  ASSERT_EQ(1u, hook.Shown().size());
  EXPECT_EQ(UINT(IDD_MESSAGEDLG), hook.Shown()[0].dialogId);
}

// Opens one dialog per button of each set, 11 in all for the five sets, so that each button's own
// return value is checked and not just its label. The yes/no set is covered by the previous test.
TEST(MessageDlg, ButtonSetsAndNames) {
  struct Case {
    UINT flags;
    const char* texts[3];
    int results[3];
  };
  // Buttons are filled from the left. A null text means that the button has to be hidden, and it
  // also ends the inner loop, so nulls may only stand at the end of a row.
  const Case cases[] = {
    {0, {"OK", nullptr, nullptr}, {IDOK, 0, 0}},
    {1, {"OK", "キャンセル", nullptr}, {IDOK, IDCANCEL, 0}},
    {2, {"失敗", "再試行", "無視"}, {IDABORT, IDRETRY, IDIGNORE}},
    {3, {"はい", "いいえ", "キャンセル"}, {IDYES, IDNO, IDCANCEL}},
    {5, {"再試行", "キャンセル", nullptr}, {IDRETRY, IDCANCEL, 0}},
  };
  const UINT ids[3] = {IDC_MSG_BUTTON1, IDC_MSG_BUTTON2, IDC_MSG_BUTTON3};
  for (const Case& c : cases) {
    for (int b = 0; b < 3 && c.texts[b]; b++) {
      // A new hook for every round keeps an unused answer of one round from being taken by the
      // next dialog.
      AfxTestHook hook;
      hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) {
        for (int i = 0; i < 3; i++) {
          EXPECT_EQ(c.texts[i] != nullptr, Visible(dlg, ids[i])) << c.flags << " " << i;
          if (c.texts[i]) {
            EXPECT_EQ(c.texts[i], AfxTestHook::GetText(dlg, ids[i]));
          }
        }
        return AfxTestHook::Click(dlg, ids[b]);
      });
      EXPECT_EQ(c.results[b], MessageDlg("x", "題", c.flags)) << c.flags << " button " << b;
    }
  }

  // A null entry keeps the standard label of its button. Only the text changes: the renamed second
  // button still returns IDNO.
  const char* names[3] = {nullptr, "別名", nullptr};
  AfxTestHook hook;
  hook.AnswerDialog(IDD_MESSAGEDLG, [](CDialog* dlg) {
    EXPECT_EQ("はい", AfxTestHook::GetText(dlg, IDC_MSG_BUTTON1));
    EXPECT_EQ("別名", AfxTestHook::GetText(dlg, IDC_MSG_BUTTON2));
    EXPECT_EQ("キャンセル", AfxTestHook::GetText(dlg, IDC_MSG_BUTTON3));
    CString caption;
    dlg->GetWindowText(caption);
    EXPECT_STREQ("題", caption);
    return AfxTestHook::Click(dlg, IDC_MSG_BUTTON2);
  });
  EXPECT_EQ(IDNO, MessageDlg("x", "題", MB_YESNOCANCEL, nullptr, names));
}

TEST(MessageDlg, LayoutFollowsTheText) {
  struct Measured {
    int cx, cy, textH, lineH;
    CRect b1, b2, text, icon;
  };
  // Shows a box with the given text and copies its geometry out while the window still exists; the
  // rectangles could not be read once MessageDlg has returned.
  auto measure = [](const char* text) {
    Measured m{};
    AfxTestHook hook;
    hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) {
      // The cast is unchecked. It holds because the dialog shown under this id is a CMessageDlg,
      // whose m_cx and m_cy are the client size it worked out for itself; they are compared with
      // the real client area below.
      CMessageDlg* md = static_cast<CMessageDlg*>(dlg);
      m.cx = md->m_cx;
      m.cy = md->m_cy;
      m.text = ChildRect(dlg, IDC_MSG_TEXT);
      m.icon = ChildRect(dlg, IDC_MSG_ICON);
      m.b1 = ChildRect(dlg, IDC_MSG_BUTTON1);
      m.b2 = ChildRect(dlg, IDC_MSG_BUTTON2);
      CRect client;
      dlg->GetClientRect(&client);
      EXPECT_EQ(m.cx, client.Width());
      EXPECT_EQ(m.cy, client.Height());
      return IDOK;
    });
    MessageDlg(text, "c", MB_OKCANCEL);
    return m;
  };
  Measured one = measure("一行目");
  Measured two = measure("一行目\n二行目");
  Measured four = measure("一\n二\n三\n四");
  // The text's height is an exact multiple of one line, with no extra spacing, so two and four
  // lines measure two and four times the single line.
  EXPECT_EQ(2 * one.text.Height(), two.text.Height());
  EXPECT_EQ(4 * one.text.Height(), four.text.Height());
  // The height follows the text once it is taller than the icon.
  ASSERT_GT(four.text.Height(), four.icon.Height());
  // The 35 pixels are 15 above the text, 15 between text and button and 5 below the button. With
  // an icon taller than the text, the icon starts at y 10 instead and 20 pixels stay free below
  // it.
  EXPECT_EQ(four.b1.Height() + four.text.Height() + 35, four.cy);
  EXPECT_GT(four.cy, one.cy);
  // Icon at (10, 10), text right of it at y 15; two buttons centred with a
  // 10-pixel gap, their bottom 5 pixels above the client's bottom.
  EXPECT_EQ(CPoint(10, 10), one.icon.TopLeft());
  EXPECT_EQ(CPoint(one.icon.Width() + 20, 15), one.text.TopLeft());
  EXPECT_EQ((one.cx - 2 * one.b1.Width() - 10) / 2, one.b1.left);
  EXPECT_EQ(one.b1.right + 10, one.b2.left);
  EXPECT_EQ(one.cy - 5, one.b1.bottom);
  // The row of icon and text needs 10 pixels at the left, between the two and at the right, hence
  // 30. Two buttons need 10 at each side and between them. The wider row sets the client width; if
  // the buttons win, the centring formula above puts the first one at x = 10.
  int wide = one.icon.Width() + one.text.Width() + 30;
  int buttons = (one.b1.Width() + 10) * 2 + 10;
  EXPECT_EQ(std::max(wide, buttons), one.cx);
  EXPECT_EQ(one.b1.Height() + std::max(one.text.Height(), one.icon.Height()) + 35, one.cy);
}

// The box writes through the pointer at each click, not when it closes. The value is therefore
// read inside the handler too, and the variable has to outlive the dialog.
TEST(MessageDlg, CheckBoxStateFollowsEveryClick) {
  int check = 1;
  {
    AfxTestHook hook;
    hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) {
      EXPECT_TRUE(Visible(dlg, IDC_MSG_CHECK));
      EXPECT_EQ("このﾒｯｾｰｼﾞを常に確認する", AfxTestHook::GetText(dlg, IDC_MSG_CHECK));
      EXPECT_EQ(BST_CHECKED, ((CButton*)dlg->GetDlgItem(IDC_MSG_CHECK))->GetCheck());
      // The box came up checked because check was 1. The first click has to bring 0 into the
      // variable while the dialog is still open, and the second one brings back the 1 that is
      // expected after closing.
      AfxTestHook::Click(dlg, IDC_MSG_CHECK);
      EXPECT_EQ(0, check);
      AfxTestHook::Click(dlg, IDC_MSG_CHECK);
      return AfxTestHook::Click(dlg, IDC_MSG_BUTTON1);
    });
    EXPECT_EQ(IDOK, MessageDlg("x", "c", MB_OK, &check));
    EXPECT_EQ(1, check);
  }
  {
    AfxTestHook hook;
    hook.AnswerDialog(IDD_MESSAGEDLG, [&](CDialog* dlg) {
      EXPECT_EQ("次回から表示しない", AfxTestHook::GetText(dlg, IDC_MSG_CHECK));
      AfxTestHook::Click(dlg, IDC_MSG_CHECK);
      // Closing gives IDCANCEL although the box has only an OK button, and the click made before
      // it is kept. Returning -1 leaves the result to the dialog, which has already ended itself,
      // instead of setting one from the handler.
      dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);  // the close box
      return -1;
    });
    EXPECT_EQ(IDCANCEL, MessageDlg3(nullptr, "x", "c", MB_OK, &check, "次回から表示しない"));
    EXPECT_EQ(0, check);
  }
}

TEST(PlatformMessageBoxes, PlatformBoxesAndErrors) {
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  // A code for which the system has no message text: the box must still appear, with the fixed
  // text for unknown errors.
  GSysErrorMsgBox(DWORD(0x2BCDEF01));
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("不明なエラー", hook.Last()->text);
  // The low four bits of the type hold the button set; masking drops the icon and default-button
  // bits, which are of no interest here.
  EXPECT_EQ(UINT(MB_OK), hook.Last()->type & 0x0F);

  hook.AnswerMessageBox(IDYES);
  EXPECT_EQ(IDYES, ComMessageBox("削除しますか？", MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ("削除しますか？", hook.Last()->text);
  EXPECT_EQ(std::string(AfxGetAppName()), hook.Last()->caption);

  hook.AnswerMessageBox(IDOK);
  ComMessageBox(UINT(IDS_OCX_REGISTER_FAILED), MB_OK);
  // find returning 0 means that the text starts with this word; a text without it gives npos and
  // fails the comparison.
  EXPECT_EQ(0u, hook.Last()->text.find("OCXファイル"));
  hook.AnswerMessageBox(IDOK);
  // No string has this id. The box is still shown, with an empty text, and its answer has to be
  // queued like any other.
  ComMessageBox(UINT(65000), MB_OK);
  EXPECT_EQ("", hook.Last()->text);

  CFileException e(CFileException::fileNotFound, -1, "nothere.txt");
  hook.AnswerMessageBox(IDOK);
  GSysErrorMsgBox(&e);
  EXPECT_FALSE(hook.Last()->text.empty());
}

TEST(PlatformTests, DxfServerOfTheImageLibrary) {
  if (geteuid() != 0) GTEST_SKIP() << "only an administrator registers the server";
  const std::string programFolder = win::ProgramFolder();
  if (access((programFolder + "/libimage.so").c_str(), F_OK) != 0)
    GTEST_SKIP() << "the image library is not built in " << programFolder;
  AfxTestHook hook;
  // The image library in the program folder provides the server.
  EXPECT_EQ(1, CheckOcx(1));
  EXPECT_EQ(nullptr, hook.Last());

  // A program folder without it (and without a server of its own) reports
  // the server missing.
  char tmpl[] = "/tmp/common_ocx_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  // CheckOcx looks for the server in the folder named by this variable, so an empty folder stands
  // for an installation without the library. The variable is put back and the folder removed
  // before the results are checked, so a failed ASSERT cannot leave later tests with the empty
  // folder.
  setenv("SUITE_BIN_DIR", tmpl, 1);
  hook.AnswerMessageBox(IDOK);
  int answer = CheckOcx(1);
  setenv("SUITE_BIN_DIR", programFolder.c_str(), 1);
  rmdir(tmpl);
  EXPECT_EQ(0, answer);
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ(0u, hook.Last()->text.find("OCXファイルdxfbitmap.Dllを登録できませんでした."));
}

// ---- cancel dialog and small dialogs ---------------------------------------------------------

TEST(DlgCancel, DisablesItsWindowAndAsksBeforeCancelling) {
  // Follows the dialog's life: DoCreate disables the owner, a cancel request first asks and then
  // only sets a flag, and DoExit closes the window and enables the owner again. The code doing the
  // work has to poll IsCancel and call DoExit itself.
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
  AfxTestHook hook;
  CDlgCancel dlg(&owner, 1);
  ASSERT_TRUE(dlg.DoCreate(&owner));
  EXPECT_FALSE(owner.IsWindowEnabled());
  // The dialog is created hidden, so the button's own style tells.
  EXPECT_FALSE(dlg.GetDlgItem(IDCANCEL)->GetStyle() & WS_VISIBLE);
  dlg.m_progress.SetRange(0, 10);
  dlg.m_progress.SetPos(3);
  dlg.m_strMessage = "処理中";
  // Assigning m_strMessage changes only the member; UpdateData(FALSE) is what copies it into the
  // control.
  dlg.UpdateData(FALSE);
  EXPECT_EQ("処理中", AfxTestHook::GetText(&dlg, IDC_CANCEL_TEXT));
  EXPECT_EQ(0, dlg.IsCancel());

  // The answer must be queued before the message is sent, because SendMessage does not return
  // until the question has been answered. With No the flag stays 0 and the work goes on.
  hook.AnswerMessageBox(IDNO);
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);  // Escape still asks
  EXPECT_EQ("処理を中断してもよろしいですか？", hook.Last()->text);
  // The mask keeps the button set, the icon and the default button. Equality thus also proves that
  // the question has no icon and that No is the default, so a stray Enter does not cancel.
  EXPECT_EQ(UINT(MB_YESNO | MB_DEFBUTTON2), hook.Last()->type & 0xFFF);
  EXPECT_EQ(0, dlg.IsCancel());
  hook.AnswerMessageBox(IDYES);
  dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(1, dlg.IsCancel());
  EXPECT_TRUE(::IsWindow(dlg.GetSafeHwnd()));  // stays open until DoExit
  dlg.DoExit();
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();

  // Without the second constructor argument the cancel button is visible, and DoCreate also works
  // with no owner to disable.
  CDlgCancel lone;
  ASSERT_TRUE(lone.DoCreate(nullptr));
  EXPECT_TRUE(lone.GetDlgItem(IDCANCEL)->GetStyle() & WS_VISIBLE);
  lone.DoExit();
}

TEST(DateCtrlDialog, OpensOnTheDateAndReturnsThePick) {
  struct Case {
    const char* set;
    int year, month, day;  // 0: the calendar's default
  };
  // The first two rows show that both separators are understood. For the third row the zero year
  // skips the comparison, so only the unchanged string from GetDate is checked.
  const Case cases[] = {{"2006-10-23", 2006, 10, 23}, {"2006/10/23", 2006, 10, 23}, {"2006-1-3", 0, 0, 0}};
  for (const Case& c : cases) {
    AfxTestHook hook;
    CDateCtrlDialog dlg;
    dlg.SetDate(c.set);
    hook.AnswerDialog(IDD_DATECTRL, [&](CDialog* d) {
      CMonthCalCtrl* cal = static_cast<CMonthCalCtrl*>(d->GetDlgItem(IDC_DATE_CALENDAR));
      EXPECT_NE(nullptr, cal);
      EXPECT_EQ(nullptr, d->GetDlgItem(IDC_DATE_FRAME));
      // ASSERT macros return without a value and cannot be used in a handler that returns an int,
      // so a missing calendar is recorded by the EXPECT and left here before the pointer is used.
      if (!cal) return IDCANCEL;
      SYSTEMTIME st{};
      cal->GetCurSel(&st);
      if (c.year) {
        EXPECT_EQ(c.year, st.wYear);
        EXPECT_EQ(c.month, st.wMonth);
        EXPECT_EQ(c.day, st.wDay);
      }
      return IDCANCEL;
    });
    EXPECT_EQ(IDCANCEL, dlg.DoModal());
    EXPECT_STREQ(c.set, dlg.GetDate());  // unchanged without a pick
  }

  AfxTestHook hook;
  CDateCtrlDialog dlg;
  dlg.SetDate("2006-10-23");
  hook.AnswerDialog(IDD_DATECTRL, [](CDialog* d) {
    CMonthCalCtrl* cal = static_cast<CMonthCalCtrl*>(d->GetDlgItem(IDC_DATE_CALENDAR));
    SYSTEMTIME st{};
    st.wYear = 2007;
    st.wMonth = 2;
    st.wDay = 5;
    // Setting the selection from code sends no notification, unlike a user's click. The MCN_SELECT
    // is therefore built and sent by hand; the dialog takes the date from it, closes with IDOK and
    // returns it padded with zeros, 2007-02-05 for month 2 and day 5.
    cal->SetCurSel(&st);
    NMSELCHANGE nm{};
    nm.nmhdr.hwndFrom = cal->GetSafeHwnd();
    nm.nmhdr.idFrom = IDC_DATE_CALENDAR;
    nm.nmhdr.code = MCN_SELECT;
    nm.stSelStart = st;
    nm.stSelEnd = st;
    d->SendMessage(WM_NOTIFY, IDC_DATE_CALENDAR, (LPARAM)&nm);
    return -1;
  });
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_STREQ("2007-02-05", dlg.GetDate());
}

TEST(MediaDlg, KeepsTheEnteredName) {
  AfxTestHook hook;
  hook.AnswerDialog(IDD_MEDIADLG, [](CDialog* d) {
    CString caption;
    d->GetWindowText(caption);
    EXPECT_STREQ("メディア名の入力", caption);
    AfxTestHook::SetText(d, IDC_MEDIA_NAME, "ＣＤ０００１");
    return AfxTestHook::Click(d, IDOK);
  });
  CMediaDlg dlg;
  EXPECT_EQ(IDOK, dlg.DoModal());
  EXPECT_STREQ("ＣＤ０００１", dlg.GetMediaName());
  // The record holds the texts of the dialog's controls and outlives the window, so the warning
  // can be searched for after DoModal has returned.
  const AfxShownRecord* shown = hook.Last();
  ASSERT_NE(nullptr, shown);
  bool warning = false;
  for (const AfxShownControl& c : shown->controls)
    if (c.text.find("頻繁なメディアの入れ替えが必要となります。") != std::string::npos) warning = true;
  EXPECT_TRUE(warning);
}

TEST(DialogOptions, RadioGroups) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "p", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
  CButton radios[3];
  for (int i = 0; i < 3; i++)
    radios[i].Create("r", WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, CRect(0, i * 20, 80, i * 20 + 18), &parent, UINT(1001 + i));
  // The list ends with 0, and options are counted by their place in it, not by control id: 1002 is
  // option 1. With nothing checked the answer is -1.
  const UINT ids[] = {1001, 1002, 1003, 0};
  EXPECT_EQ(-1, GetDlgOption(&parent, ids));
  radios[1].SetCheck(BST_CHECKED);
  EXPECT_EQ(1, GetDlgOption(&parent, ids));
  // Index 3 falls on the terminating 0 and must not be used as a control id.
  SetDlgOption(&parent, ids, 3);  // past the end: nothing
  EXPECT_EQ(BST_UNCHECKED, radios[2].GetCheck());
  SetDlgOption(&parent, ids, 2);
  EXPECT_EQ(BST_CHECKED, radios[2].GetCheck());
  // The buttons are plain BS_RADIOBUTTONs, which do not clear their neighbours by themselves, and
  // SetDlgOption does not do it either. A caller that changes the option has to clear the old one.
  EXPECT_EQ(BST_CHECKED, radios[1].GetCheck());  // others are not cleared
  parent.DestroyWindow();
}

namespace {
// Makes DrawItem callable from the tests, so that a button can be painted from a filled
// DRAWITEMSTRUCT without having a window.
class TestBmpButton : public CBmpButton {
public:
  using CBmpButton::DrawItem;
};
}  // namespace

TEST(BmpButton, ColoursAndTextDrawing) {
  TestBmpButton button;
  // Values with the top bit set name a system colour by its index, here 15 (COLOR_BTNFACE) and 18
  // (COLOR_BTNTEXT), and ResolveColor turns them into a real colour. The setter returns the value
  // it replaces, still in the unresolved form.
  EXPECT_EQ(0x8000000Fu, button.GetBackColor());
  EXPECT_EQ(0x80000012u, button.GetTextColor());
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), CBmpButton::ResolveColor(0x8000000F));
  EXPECT_EQ(0x8000000Fu, button.SetBackColor(RGB(0, 0, 255)));

  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  CClientDC screen(nullptr);
  // The bitmap is made to match the screen, not the memory DC: a new memory DC holds a monochrome
  // bitmap, and a match for that would lose the colours checked below.
  bmp.CreateCompatibleBitmap(&screen, 60, 30);
  CBitmap* old = mem.SelectObject(&bmp);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.hDC = mem.GetSafeHdc();
  dis.rcItem = CRect(0, 0, 60, 30);
  button.DrawItem(&dis);
  EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(3, 3));           // background inside the 2-pixel border
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), mem.GetPixel(0, 0));  // button face at the edge
  // The bitmap is declared after the DC and so is destroyed first. It has to be selected out
  // before that, because a bitmap still selected into a DC cannot be deleted.
  mem.SelectObject(old);
}

TEST(BmpButton, BitmapIsDrawnCentredWithoutItsGreyBorder) {
  TestBmpButton button;
  ASSERT_TRUE(button.LoadBitmap(500));
  EXPECT_EQ(16, button.m_cxBitmap);
  EXPECT_EQ(12, button.m_cyBitmap);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CClientDC screen(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&screen, 40, 32);
  CBitmap* old = mem.SelectObject(&bmp);
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.hDC = mem.GetSafeHdc();
  // The picture is 16 x 12, so centring in 40 x 32 gives x = (40 - 16) / 2 = 12 and y = (32 - 12)
  // / 2 = 10. Point (20, 16) is then the picture's pixel (8, 6).
  dis.rcItem = CRect(0, 0, 40, 32);
  button.DrawItem(&dis);
  // The picture sits at (12, 10); its light grey border is transparent.
  EXPECT_EQ(RGB(0, 0x80, 0), mem.GetPixel(20, 16));
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), mem.GetPixel(12, 10));
  // Drawn from (13, 11), the point (15, 13) shows picture pixel (2, 2) and (14, 12) shows pixel
  // (1, 1) of the border. Unshifted, (14, 12) would be pixel (2, 2) and green, so the check fails
  // if the shift is missing or the earlier drawing is not painted over.
  dis.itemState = ODS_SELECTED;  // pressed: one pixel right and down
  button.DrawItem(&dis);
  EXPECT_EQ(RGB(0, 0x80, 0), mem.GetPixel(15, 13));
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), mem.GetPixel(14, 12));
  mem.SelectObject(old);
}

TEST(DivideString, SplitsAtLineEndsAndWidth) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CStringArray lines;
  // CR LF counts as one line end and a lone CR as one too. The same array goes into each call and
  // must be refilled, not appended to: the empty lines[1] further down would otherwise still be
  // "b".
  EXPECT_EQ(3, CStrExt::DivideString(&mem, 1000, lines, "a\r\nb\rc"));
  EXPECT_STREQ("a", lines[0]);
  EXPECT_STREQ("b", lines[1]);
  EXPECT_STREQ("c", lines[2]);
  // Each line takes at least one character even if that is wider than the limit; otherwise a width
  // of 1 could never get through the text.
  EXPECT_EQ(3, CStrExt::DivideString(&mem, 1, lines, "abc"));
  EXPECT_STREQ("b", lines[1]);
  // An empty line in the middle is kept, but the line end after "y" does not open a fourth line.
  EXPECT_EQ(3, CStrExt::DivideString(&mem, 1000, lines, "x\n\ny\n"));
  EXPECT_STREQ("", lines[1]);
  int w = mem.GetTextExtent("漢字").cx;
  // A line that fills the width exactly still fits, and the cut falls between two double-byte
  // characters, never inside one.
  EXPECT_EQ(2, CStrExt::DivideString(&mem, w, lines, "漢字漢"));
  EXPECT_STREQ("漢字", lines[0]);
}

TEST(SelectFolder, ScriptedChoicesAndRefusals) {
  char tmpl[] = "/tmp/common_folder_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(tmpl));
  std::string dir = win::ToWindowsPath(tmpl);
  std::string hidden = std::string(tmpl) + "/hidden";
  ASSERT_EQ(0, mkdir(hidden.c_str(), 0700));
  SetFileAttributes(win::ToWindowsPath(hidden).c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Whether the hidden attribute is kept depends on where the folder lies, so it is read back and
  // the refusal of hidden folders is only checked if it was stored.
  bool hiddenKnown = (GetFileAttributes(win::ToWindowsPath(hidden).c_str()) & FILE_ATTRIBUTE_HIDDEN) != 0;

  AfxTestHook hook;
  hook.AnswerFolderDialog(TRUE, (dir + "\\").c_str());
  const char* chosen = SelectFolder(nullptr, "C:", 0x41, nullptr);
  ASSERT_NE(nullptr, chosen);
  EXPECT_EQ(dir, chosen);  // without its trailing backslash
  ASSERT_NE(nullptr, hook.Last());
  EXPECT_EQ("フォルダを選択してください。", hook.Last()->text);
  // A bare drive gets a backslash, since "C:" alone means the current folder on that drive. Other
  // starting folders lose their trailing backslash, as the next call shows.
  EXPECT_EQ("C:\\", hook.Last()->initialPath);

  hook.AnswerFolderDialog(TRUE, (dir + "\\").c_str());
  SelectFolder("選択", (dir + "\\").c_str(), 0, nullptr);
  EXPECT_EQ("選択", hook.Last()->text);
  EXPECT_EQ(dir, hook.Last()->initialPath);

  // Cancelling and choosing something that is not an existing folder give the same null result, so
  // a caller cannot tell them apart.
  hook.AnswerFolderDialog(FALSE, nullptr);
  EXPECT_EQ(nullptr, SelectFolder(nullptr, nullptr, 0, nullptr));
  hook.AnswerFolderDialog(TRUE, (dir + "\\nothere").c_str());  // not a folder of the file system
  EXPECT_EQ(nullptr, SelectFolder(nullptr, nullptr, 0, nullptr));
  if (hiddenKnown) {
    hook.AnswerFolderDialog(TRUE, win::ToWindowsPath(hidden).c_str());
    EXPECT_EQ(nullptr, SelectFolder(nullptr, nullptr, 0, nullptr));
  }
  std::string cmd = std::string("rm -rf ") + tmpl;
  ASSERT_EQ(0, system(cmd.c_str()));
}

TEST(DeviceTwips, TwipsFromResolution) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CSize twips = GetDeviceSize(&mem);
  // A twip is 1/1440 inch. Multiplying before dividing matters in whole numbers: 1366 pixels at 96
  // per inch give 20490, but dividing first would give 14 * 1440 = 20160.
  EXPECT_EQ(mem.GetDeviceCaps(HORZRES) * 1440 / mem.GetDeviceCaps(LOGPIXELSX), twips.cx);
  EXPECT_EQ(mem.GetDeviceCaps(VERTRES) * 1440 / mem.GetDeviceCaps(LOGPIXELSY), twips.cy);
  EXPECT_GT(twips.cx, 0);
}

// ---- bitmaps --------------------------------------------------------------------------------

namespace {

// Gives each test its own empty file under two spellings of one path: linux_ for the C library
// calls and path_ for the classes that expect Windows paths. The file is removed even if the test
// fails.
class DibFile : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/common_dib_XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    linux_ = tmpl;
    path_ = win::ToWindowsPath(linux_);
  }
  void TearDown() override { unlink(linux_.c_str()); }
  void WriteBytes(const std::string& b) {
    FILE* f = fopen(linux_.c_str(), "wb");
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  }
  std::string linux_, path_;
};

// A 4 x 2 picture, 24 bits: bottom row red, top row blue.
void MakePicture(CDib& dib) {
  dib.CreateDIB(CSize(4, 2), 24);
  for (int x = 0; x < 4; x++) {
    // Rows are stored bottom first, and each pixel as blue, green, red. Four pixels take 12 bytes,
    // already a multiple of 4, so there is no padding and the upper row starts at byte 12.
    BYTE* bottom = dib.m_lpImage + x * 3;
    BYTE* top = dib.m_lpImage + 12 + x * 3;
    bottom[2] = 255;  // red
    top[0] = 255;     // blue
  }
}

// Writes the value lowest byte first, as bitmap files store it: 5000 is 0x1388 and becomes 88 13
// 00 00.
std::string Le32(DWORD v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string Le16(WORD v) { return std::string{char(v), char(v >> 8)}; }

// Builds a bitmap file in memory: the 14-byte file header, 40 bytes of picture header, zeros up to
// offset, then pixel bytes of 0x7F. headerSize only goes into the size field, so it can claim a
// length that differs from the 40 bytes written; zeros before offset stand for a colour table or
// the rest of a longer header. Nothing is checked, which lets the tests ask for contradictory
// files.
std::string Bmp(DWORD offset, LONG w, LONG h, WORD bits, DWORD clrUsed, DWORD headerSize, size_t pixelBytes) {
  std::string b = "BM" + Le32(0) + Le32(0) + Le32(offset);
  b += Le32(headerSize) + Le32(DWORD(w)) + Le32(DWORD(h)) + Le16(1) + Le16(bits) + Le32(0) + Le32(0) + Le32(0) + Le32(0) +
       Le32(clrUsed) + Le32(0);
  while (b.size() < offset) b += '\0';
  b += std::string(pixelBytes, '\x7F');
  return b;
}

}  // namespace

TEST_F(DibFile, WrittenReadBackAndDrawn) {
  CDib dib;
  MakePicture(dib);
  {
    // The inner scope closes the file before it is opened again for reading, so the length and
    // contents seen there are complete.
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
    ASSERT_TRUE(dib.Write(&f));
  }
  CDib back;
  {
    CFile f(path_.c_str(), CFile::modeRead);
    EXPECT_EQ(54u + 24u, f.GetLength());
    ASSERT_TRUE(back.Read(&f));
  }
  EXPECT_EQ(CSize(4, 2), back.GetDimensions());
  EXPECT_EQ(0, back.m_nColorTableEntries);
  EXPECT_EQ(reinterpret_cast<BYTE*>(back.m_lpBMIH) + 40, back.m_lpvColorTable);
  EXPECT_EQ(nullptr, back.m_hPalette);
  EXPECT_EQ(24u, back.GetSizeImage());
  EXPECT_EQ(0, memcmp(dib.m_lpImage, back.m_lpImage, 24));

  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CClientDC screen(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&screen, 8, 4);
  CBitmap* old = mem.SelectObject(&bmp);
  EXPECT_GT(back.Draw(&mem, CPoint(0, 0), CSize(8, 4)), 0);
  EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(1, 0));  // the top row is the last in the file
  EXPECT_EQ(RGB(255, 0, 0), mem.GetPixel(6, 3));
  // DrawEx of the top half of the picture (top-down coordinates) fills everything blue.
  EXPECT_TRUE(back.DrawEx(&mem, CRect(0, 0, 8, 4), CRect(0, 0, 4, 1)));
  EXPECT_EQ(RGB(0, 0, 255), mem.GetPixel(6, 3));
  mem.SelectObject(old);

  // The same file through a mapping, and a copy made into a new mapped file.
  CDib mapped;
  ASSERT_TRUE(mapped.AttachMapFile(path_.c_str(), TRUE));
  EXPECT_EQ(CSize(4, 2), mapped.GetDimensions());
  EXPECT_EQ(0, memcmp(dib.m_lpImage, mapped.m_lpImage, 24));
  std::string copy = linux_ + ".copy";
  // After the copy the picture lives in the new file's mapping. Empty lets go of it before the
  // file is attached through another object and finally removed.
  ASSERT_TRUE(back.CopyToMapFile(win::ToWindowsPath(copy).c_str()));
  EXPECT_EQ(0, memcmp(dib.m_lpImage, back.m_lpImage, 24));
  back.Empty();
  CDib fromCopy;
  EXPECT_TRUE(fromCopy.AttachMapFile(win::ToWindowsPath(copy).c_str()));
  EXPECT_EQ(0, memcmp(dib.m_lpImage, fromCopy.m_lpImage, 24));
  fromCopy.Empty();
  unlink(copy.c_str());

  // A mapped picture copied onto its own file keeps its pixels, and so does
  // a second picture that maps the same file.
  CDib other;
  ASSERT_TRUE(mapped.AttachMapFile(path_.c_str()));
  ASSERT_TRUE(other.AttachMapFile(path_.c_str()));
  // The source pixels lie in the very file that is to be written. Cutting that file short in place
  // would take them away before they are copied, and from the other picture too, so the
  // comparisons cover both mappings. They are then released and the file read afresh to show that
  // it holds the picture as well.
  ASSERT_TRUE(mapped.CopyToMapFile(path_.c_str()));
  EXPECT_EQ(0, memcmp(dib.m_lpImage, mapped.m_lpImage, 24));
  EXPECT_EQ(0, memcmp(dib.m_lpImage, other.m_lpImage, 24));
  mapped.Empty();
  other.Empty();
  CDib reread;
  ASSERT_TRUE(reread.AttachMapFile(path_.c_str()));
  EXPECT_EQ(0, memcmp(dib.m_lpImage, reread.m_lpImage, 24));
}

// A picture held by a mapped file keeps its header where its fields are
// aligned (in the file it starts 14 bytes into the page); the pixels stay in
// the mapping.
TEST_F(DibFile, MappedPicturesHaveAnAlignedHeader) {
  // Two colours of 4 bytes put the pixels at 54 + 8 = 62. The picture header starts at byte 14,
  // which leaves a remainder of 2 when divided by its alignment of 4, so a pointer straight into
  // the mapping would fail the aligned check.
  WriteBytes(Bmp(54 + 8, 4, 2, 8, 2, 40, 8));
  auto aligned = [](const void* p) { return reinterpret_cast<uintptr_t>(p) % alignof(BITMAPINFOHEADER) == 0; };
  CDib mapped;
  ASSERT_TRUE(mapped.AttachMapFile(path_.c_str()));
  EXPECT_TRUE(aligned(mapped.m_lpBMIH));
  EXPECT_EQ(4, mapped.m_lpBMIH->biWidth);
  EXPECT_EQ(2, mapped.m_nColorTableEntries);
  // The pixels are not copied with the header: m_lpImage points into the mapping and is valid only
  // as long as the file stays mapped.
  EXPECT_EQ(static_cast<BYTE*>(mapped.m_lpvFile) + 54 + 8, mapped.m_lpImage);
  EXPECT_NE(nullptr, mapped.m_hPalette);

  std::string copy = linux_ + ".aligned";
  ASSERT_TRUE(mapped.CopyToMapFile(win::ToWindowsPath(copy).c_str()));
  EXPECT_TRUE(aligned(mapped.m_lpBMIH));
  EXPECT_EQ(2, mapped.m_lpBMIH->biHeight);
  EXPECT_EQ(static_cast<BYTE*>(mapped.m_lpvFile) + 54 + 8, mapped.m_lpImage);
  EXPECT_EQ(0x7F, mapped.m_lpImage[0]);
  mapped.Empty();
  unlink(copy.c_str());
}

TEST_F(DibFile, MalformedFilesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each file is sound but for one thing. 4 x 2 pixels at 24 bits need 24 bytes, not 10; 100000 x
  // 100000 pixels need 30 billion bytes, more than 32 bits can count; 200 colours take 800 bytes
  // but the pixels start right behind the header. 32 run-length bytes are 16 pairs of at most 255
  // pixels, far from 16 million. The replaced positions are 10 for the pixel offset, 30 for the
  // compression and 34 for the image size.
  const Case cases[] = {
    {"short", "BM\x10", "read error 1"},
    {"not BM", Bmp(54, 4, 2, 24, 0, 40, 24).replace(0, 2, "XX"), "Invalid bitmap file"},
    {"offset past end", Bmp(54, 4, 2, 24, 0, 40, 24).replace(10, 4, Le32(5000)), "Invalid bitmap file"},
    {"pixels missing", Bmp(54, 4, 2, 24, 0, 40, 10), "Invalid bitmap file"},
    {"absurd size", Bmp(54, 100000, 100000, 24, 0, 40, 24), "Invalid bitmap file"},
    {"colour table past header", Bmp(54, 4, 2, 8, 200, 40, 8), "Invalid bitmap file"},
    {"core header", Bmp(54, 4, 2, 24, 0, 12, 24), "Invalid bitmap file"},
    {"bad depth", Bmp(54, 4, 2, 7, 0, 40, 24), "Invalid bitmap file"},
    {"negative width", Bmp(54, -4, 2, 24, 0, 40, 24), "Invalid bitmap file"},
    {"run-length picture larger than its data can fill",
     Bmp(54 + 1024, 4000, 4000, 8, 0, 40, 32).replace(30, 4, Le32(BI_RLE8)).replace(34, 4, Le32(32)),
     "Invalid bitmap file"},
    {"bit-field masks missing", Bmp(54, 4, 2, 32, 0, 40, 32).replace(30, 4, Le32(BI_BITFIELDS)), "Invalid bitmap file"},
  };
  for (const Case& c : cases) {
    WriteBytes(c.bytes);
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    CDib dib;
    CFile f(path_.c_str(), CFile::modeRead);
    EXPECT_FALSE(dib.Read(&f)) << c.what;
    // A refused file must leave the object empty, with no header pointer from a half-finished
    // read; the same object is used again for the mapping below.
    EXPECT_EQ(nullptr, dib.m_lpBMIH) << c.what;
    ASSERT_NE(nullptr, hook.Last()) << c.what;
    EXPECT_EQ(c.message, hook.Last()->text) << c.what;

    // Only files with a whole 14-byte file header and the right signature are also tried through a
    // mapping. There the refusal and the empty object are checked, not the wording.
    if (c.bytes.size() >= 14 && c.bytes.compare(0, 2, "BM") == 0) {
      hook.AnswerMessageBox(IDOK);
      EXPECT_FALSE(dib.AttachMapFile(path_.c_str())) << c.what;
      EXPECT_EQ(nullptr, dib.m_lpBMIH) << c.what;
    }
  }
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  CDib dib;
  // A file that does not exist and one of length zero are reported with the same text.
  EXPECT_FALSE(dib.AttachMapFile((path_ + "missing").c_str()));
  EXPECT_EQ("Empty bitmap file", hook.Last()->text);
  WriteBytes("");
  hook.AnswerMessageBox(IDOK);
  EXPECT_FALSE(dib.AttachMapFile(path_.c_str()));
  EXPECT_EQ("Empty bitmap file", hook.Last()->text);
}

TEST_F(DibFile, ColourTables) {
  // The file declares 20 colours, so the table takes 20 * 4 = 80 bytes and the header size becomes
  // 120. An 8-bit picture that declares none gets the full 256 entries, as the 40 + 1024 = 1064
  // bytes below show.
  WriteBytes(Bmp(54 + 80, 4, 2, 8, 20, 40, 8));
  CDib dib;
  {
    CFile f(path_.c_str(), CFile::modeRead);
    ASSERT_TRUE(dib.Read(&f));
  }
  EXPECT_EQ(20, dib.m_nColorTableEntries);
  EXPECT_NE(nullptr, dib.m_hPalette);
  EXPECT_EQ(40 + 80, dib.GetSizeHeader());
  CDib full(CSize(4, 4), 8);
  EXPECT_EQ(1064, full.GetSizeHeader());
  EXPECT_EQ(16u, full.GetSizeImage());
  // Made with only its size the picture has no pixels to draw until it gets
  // a section.
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  CClientDC screen(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&screen, 4, 4);
  CBitmap* old = mem.SelectObject(&bmp);
  EXPECT_EQ(0, full.Draw(&mem, CPoint(0, 0), CSize(4, 4)));
  EXPECT_EQ(nullptr, full.CreateBitmap(&mem));
  ASSERT_NE(nullptr, full.CreateSection(&mem));
  EXPECT_GT(full.Draw(&mem, CPoint(0, 0), CSize(4, 4)), 0);
  mem.SelectObject(old);
  // Nine pixels at one bit need 2 bytes, and rows are padded to a multiple of 4, so two rows take
  // 8 bytes.
  CDib mono(CSize(9, 2), 1);
  EXPECT_EQ(2, mono.m_nColorTableEntries);
  EXPECT_EQ(8u, mono.GetSizeImage());
}

TEST_F(DibFile, LaterHeaderVersionsBecomeThePlainHeader) {
  // An 8-bit picture with a 124-byte header (as image tools write it) and
  // two colours: the colour table follows the long header.
  const std::string table("\x01\x02\x03\x00\x0A\x0B\x0C\x00", 8);
  std::string bytes = Bmp(14 + 124 + 8, 4, 2, 8, 2, 124, 8);
  bytes.replace(14 + 124, 8, table);
  WriteBytes(bytes);
  AfxTestHook hook;  // a refusal would show its message
  hook.AnswerMessageBox(IDOK);
  CDib dib;
  {
    CFile f(path_.c_str(), CFile::modeRead);
    ASSERT_TRUE(dib.Read(&f)) << (hook.Last() ? hook.Last()->text : std::string());
  }
  // The header shrinks from 124 to 40 bytes in memory, so the colour table has to move up right
  // behind it. Reading it at the old distance, or leaving biSize at 124, would give wrong colours
  // in whatever uses the picture next.
  EXPECT_EQ(40u, dib.m_lpBMIH->biSize);
  EXPECT_EQ(CSize(4, 2), dib.GetDimensions());
  EXPECT_EQ(2, dib.m_nColorTableEntries);
  EXPECT_EQ(reinterpret_cast<BYTE*>(dib.m_lpBMIH) + 40, dib.m_lpvColorTable);
  EXPECT_EQ(0, memcmp(dib.m_lpvColorTable, table.data(), 8));
  EXPECT_EQ(0x7F, dib.m_lpImage[0]);
  // Written back it is a plain file: 14 + 40 + 8 bytes before the pixels.
  {
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
    ASSERT_TRUE(dib.Write(&f));
  }
  CDib back;
  CFile f(path_.c_str(), CFile::modeRead);
  EXPECT_EQ(14u + 40u + 8u + 8u, f.GetLength());
  ASSERT_TRUE(back.Read(&f));
  EXPECT_EQ(0, memcmp(back.m_lpvColorTable, table.data(), 8));
}

TEST(DibMemory, BorrowedBlocksAndCompression) {
  // A packed 8-bit DIB owned by the caller stays untouched by Empty.
  std::vector<BYTE> block(40 + 1024 + 8, 0);
  BITMAPINFOHEADER* bih = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  bih->biSize = 40;
  bih->biWidth = 4;
  bih->biHeight = 2;
  bih->biPlanes = 1;
  bih->biBitCount = 8;
  BYTE* pixels = block.data() + 40 + 1024;
  const BYTE rows[8] = {1, 1, 1, 2, 3, 4, 5, 5};
  memcpy(pixels, rows, 8);
  // This snapshot is compared with the block after Empty and after Compress. With FALSE the block
  // stays the caller's, so the picture may read it but neither write nor free it.
  std::vector<BYTE> before = block;
  CDib dib;
  EXPECT_TRUE(dib.AttachMemory(block.data(), FALSE, nullptr));
  EXPECT_EQ(256, dib.m_nColorTableEntries);
  EXPECT_EQ(pixels, dib.m_lpImage);
  dib.Empty();
  EXPECT_EQ(before, block);

  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  dib.AttachMemory(block.data(), FALSE, nullptr);
  // Since the borrowed block may not change, the compressed picture has to go into memory of its
  // own. Expanding it again must give back the same 8 bytes, runs and single pixels alike.
  ASSERT_TRUE(dib.Compress(&mem, TRUE));
  EXPECT_EQ(DWORD(BI_RLE8), dib.m_lpBMIH->biCompression);
  EXPECT_EQ(before, block);  // the borrowed block is not touched
  ASSERT_TRUE(dib.Compress(&mem, FALSE));
  EXPECT_EQ(DWORD(BI_RGB), dib.m_lpBMIH->biCompression);
  EXPECT_EQ(0, memcmp(rows, dib.m_lpImage, 8));

  CDib rgb;
  MakePicture(rgb);
  std::vector<BYTE> image(rgb.m_lpImage, rgb.m_lpImage + 24);
  // BI_RLE8 exists only for 8-bit pictures, so a 24-bit one is refused and has to stay usable. The
  // pixels were copied beforehand because comparing with m_lpImage itself would prove nothing.
  EXPECT_FALSE(rgb.Compress(&mem, TRUE));
  EXPECT_EQ(DWORD(BI_RGB), rgb.m_lpBMIH->biCompression);
  EXPECT_EQ(0, memcmp(image.data(), rgb.m_lpImage, 24));
}

namespace {
struct StretchCall {
  int xd, yd, wd, hd, xs, ys, ws, hs;
};
// The drawing function is replaced through a plain function pointer, which cannot carry state, so
// the calls are logged in a global. It has to be cleared before each run, because its size also
// decides which call fails.
std::vector<StretchCall> g_calls;
int RecordingStretch(HDC, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void*, const BITMAPINFO*,
                     UINT, DWORD) {
  g_calls.push_back({xd, yd, wd, hd, xs, ys, ws, hs});
  // The call is logged before the size is tested, so a size of 1 is the first call. 0 is how
  // StretchDIBits reports failure; a line count means success.
  return g_calls.size() == 1 ? 0 : hs;  // the one-piece draw fails
}
}  // namespace

TEST(StretchDIBitsEx, FallsBackToTiles) {
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  BITMAPINFO bmi{};
  g_calls.clear();
  PFN_STRETCHDIBITS saved = g_pfnCommonStretchDIBits;
  g_pfnCommonStretchDIBits = RecordingStretch;
  BOOL ok = StretchDIBitsEx(&mem, 0, 0, 600, 100, 0, 0, 6000, 1000, nullptr, &bmi, DIB_RGB_COLORS, SRCCOPY);
  // The log is saved because the second call starts again from an empty one, which makes its
  // one-piece draw fail too. The real function is put back before anything can end the test early,
  // or later tests would draw nothing.
  std::vector<StretchCall> tiles = g_calls;
  // A mirrored source this wide leaves no tile to draw: a failure, not a crash.
  g_calls.clear();
  EXPECT_FALSE(StretchDIBitsEx(&mem, 0, 0, 600, 100, 0, 0, -3000, 1000, nullptr, &bmi, DIB_RGB_COLORS, SRCCOPY));
  g_pfnCommonStretchDIBits = saved;
  g_calls = tiles;
  EXPECT_TRUE(ok);
  // 3 columns of 2000 source pixels and 1 row, drawn for columns 0..3 and rows 0..1.
  ASSERT_EQ(1u + 4u * 2u, g_calls.size());
  const StretchCall& first = g_calls[1];
  EXPECT_EQ(2000, first.ws);
  EXPECT_EQ(1000, first.hs);
  EXPECT_EQ(200, first.wd);
  EXPECT_EQ(0, first.yd);
  const StretchCall& last = g_calls.back();
  // The last call is column 3 of row 1, so it starts right at the source's end: x = 3 * 2000 =
  // 6000 and y = 1000. The target y falls while the source y rises, which puts row 1 at -100.
  EXPECT_EQ(6000, last.xs);
  EXPECT_EQ(600, last.xd);
  EXPECT_EQ(1000, last.ys);
  EXPECT_EQ(-100, last.yd);
}

TEST(GraphUtil, ThumbnailSizes) {
  struct Case {
    int w, h, cx, cy;
  };
  // The longer side becomes 96 and the other follows in proportion: 480 * 96 / 640 = 72. For 1 x
  // 1000 the short side would round down to 0 and is raised to 1, as a picture without width
  // cannot be made.
  const Case cases[] = {{640, 480, 96, 72}, {1, 1000, 1, 96}, {480, 640, 72, 96}};
  for (const Case& c : cases) {
    CDib src;
    src.CreateDIB(CSize(c.w, c.h), 24);
    CDib dst;
    EXPECT_TRUE(GraphUtil::ConvThumbnail(dst, src, 96, 24));
    EXPECT_EQ(CSize(c.cx, c.cy), dst.GetDimensions()) << c.w << "x" << c.h;
  }
  CDib src;
  MakePicture(src);
  // The bitmap is a new object that belongs to the caller, hence the delete at the end.
  CBitmap* bmp = GraphUtil::ConvBitmap(src);
  ASSERT_NE(nullptr, bmp);
  BITMAP bm{};
  bmp->GetBitmap(&bm);
  EXPECT_EQ(4, bm.bmWidth);
  delete bmp;
}

// ---- info static -------------------------------------------------------------------

namespace {
// Reads the colour back out of a brush handle. FromHandle only wraps the handle, so the brush
// stays the property of whoever made it.
COLORREF BrushColor(HBRUSH brush) {
  LOGBRUSH lb{};
  CBrush::FromHandle(brush)->GetLogBrush(&lb);
  return lb.lbColor;
}
}  // namespace

TEST(InfoStatic, PaintsOnItsOwnColourAfterEveryChange) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
  CInfoStatic info;
  ASSERT_TRUE(info.Create("説明", WS_CHILD | WS_VISIBLE, CRect(5, 5, 150, 30), &owner, 1326));
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  // Sends the parent the question a static control asks before it paints. The answer comes in two
  // parts: the returned brush fills the background, and the colours set in the DC apply to the
  // text. Both have to agree, or the text would stand on a differently coloured strip.
  auto ask = [&] {
    return (HBRUSH)owner.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)mem.GetSafeHdc(), (LPARAM)info.GetSafeHwnd());
  };
  // The parent's colour question reaches the control, which answers with
  // the tooltip colours until its colour is replaced.
  HBRUSH brush = ask();
  ASSERT_NE(nullptr, brush);
  EXPECT_EQ(::GetSysColor(COLOR_INFOBK), BrushColor(brush));
  EXPECT_EQ(::GetSysColor(COLOR_INFOBK), mem.GetBkColor());
  EXPECT_EQ(::GetSysColor(COLOR_INFOTEXT), mem.GetTextColor());
  info.SetColor(RGB(255, 169, 128));
  // The brush is asked for again after each change and the earlier handle is not used any more,
  // since a new colour needs a new brush.
  EXPECT_EQ(RGB(255, 169, 128), BrushColor(ask()));
  EXPECT_EQ(RGB(255, 169, 128), mem.GetBkColor());
  info.SetColor(::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), BrushColor(ask()));
  owner.DestroyWindow();
}
