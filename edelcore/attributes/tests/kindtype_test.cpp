// The drawing kind and target work type dialogs on small files of our own,
// driven through the test hook: what the lists offer, what OK returns, the
// messages, typed keys and the stored column widths.
#include <afxcmn.h>
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DrawingKindDlg.h"
#include "WorkTypeDlg.h"
#include "docframe.h"

using namespace attrtest;

namespace {

// The entries of a list box, or of a combo box (the ids 1248 and 25216).
std::vector<std::string> Items(CDialog* dlg, UINT id) {
  std::vector<std::string> out;
  // Combo boxes and list boxes answer different messages for the count and the text. A combo box
  // whose id is not named here would be asked with list box messages and give no usable entries.
  bool combo = id == 1248 || id == 25216;
  int n = (int)dlg->SendDlgItemMessage(id, combo ? CB_GETCOUNT : LB_GETCOUNT);
  for (int i = 0; i < n; ++i) {
    char buf[256] = "";
    dlg->SendDlgItemMessage(id, combo ? CB_GETLBTEXT : LB_GETTEXT, i, (LPARAM)buf);
    out.push_back(buf);
  }
  return out;
}

// Chooses an entry as the user would: the selection, then the control's
// notification to the dialog.
void Choose(CDialog* dlg, UINT id, int index, bool combo) {
  CWnd* w = dlg->GetDlgItem(id);
  w->SendMessage(combo ? CB_SETCURSEL : LB_SETCURSEL, index);
  // CB_SETCURSEL and LB_SETCURSEL change the selection without notifying the parent. Without this
  // message the dialog's handler would not run, and the lists that depend on the choice would keep
  // their old entries.
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, combo ? CBN_SELCHANGE : LBN_SELCHANGE), (LPARAM)w->GetSafeHwnd());
}
// Sends what a list box reports on a double click: first the changed selection, then LBN_DBLCLK.
// It passes false for the combo flag, so it serves list boxes only.
void DoubleClick(CDialog* dlg, UINT id, int index) {
  Choose(dlg, id, index, false);
  CWnd* w = dlg->GetDlgItem(id);
  dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, LBN_DBLCLK), (LPARAM)w->GetSafeHwnd());
}

// Sends a key press and release for each character to the Qt widget behind the window, so the
// control's own key handling runs; SetText would put the whole text in at once. One char becomes
// one QChar, hence ASCII only. The key code stays unknown and the character travels in the event's
// text.
void TypeInto(CWnd* w, const char* ascii) {
  auto* q = static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd()));
  for (const char* p = ascii; *p; ++p) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*p)));
    QCoreApplication::sendEvent(q, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*p)));
    QCoreApplication::sendEvent(q, &release);
  }
}

// Keeps the texts of the message boxes in the order they were shown and drops the other records.
// Tests compare the whole list, so an extra, missing or reordered message fails them.
std::vector<std::string> Messages(const AfxTestHook& hook) {
  std::vector<std::string> out;
  for (const AfxShownRecord& r : hook.Shown())
    if (r.kind == AfxShownRecord::MessageBox) out.push_back(r.text);
  return out;
}

// Standard A holds design kind B with the names C (abbreviation PL) and E
// (two abbreviations: not choosable); standard X has a design kind with an
// empty text, since its line lacks the second field. The empty line ends
// the file for the reader.
const char kDrawCsv[] =
    "土木設計基準,道路設計,平面図,PL\r\n"
    "土木設計基準,道路設計,縦断図,PF1\r\n"
    "土木設計基準,道路設計,縦断図,PF2\r\n"
    "電気設計基準,,配線図,EW\r\n"
    "\r\n"
    "後の基準,何か,図,ZZ\r\n";

// Gives each test a program folder with its own table and standard assignments. MEKAN16 names a
// standard the table holds, VOLTRA16 one it lacks. A test that needs other contents overwrites or
// removes DRAW.CSV before it opens the dialog.
class DrawKind : public ::testing::Test {
 protected:
  ProgramDir dir;
  void SetUp() override {
    dir.Write("DRAW.CSV", kDrawCsv);
    dir.Write("MastSet/drawing_kind.cfg",
              "[Setting]\r\nMEKAN16=電気設計基準\r\nVOLTRA16=ない基準\r\n"
              "[Standards]\r\n電気設計基準=電気通信設備の設計基準(案)\r\n");
    // The profile outlives a single test. Emptying the value keeps a placement saved by an earlier
    // dialog from setting the size of this one.
    AfxGetApp()->WriteProfileBinary("Placement", "DrawTypeSelDlg_Placement", nullptr, 0);
  }
};

// A standard that names its applied standard is offered that one alone; a
// standard that names none, or one the table lacks, is offered every
// applied standard with the first chosen.
TEST_F(DrawKind, TheListsFollowTheFileAndTheStandardsPreselection) {
  // Both names stand before the empty line in kDrawCsv. The standard after it, 後の基準, must not turn
  // up.
  const std::vector<std::string> all = {"土木設計基準", "電気設計基準"};
  struct Case {
    const char* code;
    std::vector<std::string> standards;
    // The expected text of control 25278. [Standards] holds a title for 電気設計基準 alone, so the
    // control stays empty when 土木設計基準 is the first entry and thus the chosen one.
    const char* fullName;
  } cases[] = {{"MEKAN16", {"電気設計基準"}, "電気通信設備の設計基準(案)"}, {"VOLTRA16", all, ""}, {"", all, ""}};
  for (const Case& c : cases) {
    DocFrame frame(c.code);
    AfxTestHook hook;
    hook.AnswerDialog(CDrawTypeSelDlg::IDD, [&](CDialog* dlg) {
      EXPECT_EQ(Items(dlg, 1248), c.standards) << c.code;
      EXPECT_EQ(dlg->SendDlgItemMessage(1248, CB_GETCURSEL), 0) << c.code;
      EXPECT_EQ(AfxTestHook::GetText(dlg, 25278), c.fullName) << c.code;
      // MEKAN16 is offered one standard, so its case ends here. The steps below switch between two
      // standards.
      if (c.standards.size() < 2) return AfxTestHook::Click(dlg, IDCANCEL);
      // Entry 0 is already selected, but choosing it again sends the notification that fills the
      // design kinds.
      Choose(dlg, 1248, 0, true);
      EXPECT_EQ(Items(dlg, 1182), std::vector<std::string>{"道路設計"});
      Choose(dlg, 1182, 0, false);
      // Three lines of the table belong to this design kind, yet two names are listed: 縦断図 has a
      // line for PF1 and one for PF2 and appears once.
      EXPECT_EQ(Items(dlg, 1100), (std::vector<std::string>{"平面図", "縦断図"}));
      Choose(dlg, 1248, 1, true);
      EXPECT_EQ(Items(dlg, 1182), std::vector<std::string>{""});
      // A new standard must also clear the names of the old one. They come back only when a design
      // kind is chosen, here the one with the empty text.
      EXPECT_TRUE(Items(dlg, 1100).empty());
      Choose(dlg, 1182, 0, false);
      EXPECT_EQ(Items(dlg, 1100), std::vector<std::string>{"配線図"});
      // The name lost its abbreviation with the missing field.
      Choose(dlg, 1100, 0, false);
      EXPECT_EQ(AfxTestHook::GetText(dlg, 1183), "");
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CDrawTypeSelDlg kind;
    EXPECT_EQ(kind.DoModal(), IDCANCEL);
  }
}

// Follows the abbreviation field 1183 through a refused double click, a valid choice, a refused
// choice and a valid double click. The order matters: the first refusal is checked against an
// empty field, the second against a filled one.
TEST_F(DrawKind, ANameWithOneAbbreviationIsChosenOneWithTwoIsNot) {
  DocFrame frame("VOLTRA16");
  AfxTestHook hook;
  hook.AnswerDialog(CDrawTypeSelDlg::IDD, [&](CDialog* dlg) {
    Choose(dlg, 1248, 0, true);
    Choose(dlg, 1182, 0, false);
    // If this double click were accepted, the dialog would end with OK here, and the choices that
    // follow would no longer be made in an open dialog.
    DoubleClick(dlg, 1100, 1);  // 縦断図: PF1 and PF2
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1183), "");
    Choose(dlg, 1100, 0, false);
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1183), "PL");
    Choose(dlg, 1100, 1, false);
    // A name that cannot be chosen leaves the earlier abbreviation in place: PL came from entry 0
    // and stays although entry 1 is now selected.
    EXPECT_EQ(AfxTestHook::GetText(dlg, 1183), "PL");
    DoubleClick(dlg, 1100, 0);
    return -1;  // the double click ended it
  });
  CDrawTypeSelDlg kind;
  ASSERT_EQ(kind.DoModal(), IDOK);
  EXPECT_EQ(kind.GetDrawValue(), CString("PL"));
  // Its placement is kept for the next time.
  LPBYTE data = nullptr;
  UINT size = 0;
  // SetUp stored an empty value, so the bytes read here were written by the dialog when it closed.
  // GetProfileBinary allocates the buffer with new[], and the caller has to free it with delete[].
  ASSERT_TRUE(AfxGetApp()->GetProfileBinary("Placement", "DrawTypeSelDlg_Placement", &data, &size));
  delete[] data;
  EXPECT_EQ(size, 44u);
}

TEST_F(DrawKind, SizingSplitsTheListsAtTheMiddle) {
  DocFrame frame("MEKAN16");
  AfxTestHook hook;
  hook.AnswerDialog(CDrawTypeSelDlg::IDD, [&](CDialog* dlg) {
    // 900 by 600 is the outer size of the window. The expected positions are therefore worked out
    // from the client rectangle read after the resize, not from these numbers.
    dlg->SetWindowPos(nullptr, 0, 0, 900, 600, SWP_NOMOVE | SWP_NOZORDER);
    CRect client, left, right, label;
    dlg->GetClientRect(&client);
    // GetWindowRect gives screen coordinates. They are turned into client coordinates so that they
    // can be compared with the client size and do not depend on where the dialog stands.
    auto rectOf = [dlg](UINT id) {
      CRect r;
      dlg->GetDlgItem(id)->GetWindowRect(&r);
      dlg->ScreenToClient(&r);
      return r;
    };
    left = rectOf(1182), right = rectOf(1100), label = rectOf(25188);
    // L is the left margin and also the gap between the lists. With W = 880 and L = 10 the left
    // list ends at 440 - 5 = 435 and the right one begins at 440 + 5 = 445.
    const int W = client.Width(), L = left.left;
    EXPECT_EQ(left.right, W / 2 - L / 2);
    EXPECT_EQ(right.left, W / 2 + L / 2);
    EXPECT_EQ(label.left, right.left);
    EXPECT_EQ(label.right, right.right);
    // The lists take the height the dialog gained, the kind edit moves down.
    EXPECT_GT(left.Height(), 200);
    EXPECT_GT(rectOf(1183).top, left.bottom);
    // Returning a result ends the dialog without a click on a button.
    return IDCANCEL;
  });
  CDrawTypeSelDlg kind;
  kind.DoModal();
}

// Runs one small table after another through the same steps: choose the first design kind, then
// the first name, then OK. The cases differ in missing fields, surplus fields, quotes and line
// ends, and none of them may bring up a message.
TEST_F(DrawKind, OddFilesGiveWhatTheirLinesHold) {
  struct Case {
    const char* what;
    const char* csv;
    // The expected entries of the three lists. A repeated standard counts once: the lines A and A
    // give one entry, with no design kinds below it.
    std::vector<std::string> standards, designs, names;
    const char* kind;  // after choosing the first of each
  } cases[] = {
      {"empty file", "", {}, {}, {}, ""},
      {"one field", "A\r\nA\r\n", {"A"}, {}, {}, ""},
      {"quotes are text", "\"A\",B,C,D\r\n", {"\"A\""}, {"B"}, {"C"}, "D"},
      {"deeper levels", "A,B,C,D,E,F\r\n", {"A"}, {"B"}, {"C"}, "D"},
      {"no line end", "A,B,C,D", {"A"}, {"B"}, {"C"}, "D"},
      {"trailing commas", "A,B,C,D,,\r\n", {"A"}, {"B"}, {"C"}, "D"},
  };
  for (const Case& c : cases) {
    // Replaces the table from SetUp. The dialog reads the file when it opens, so this has to come
    // first.
    dir.Write("DRAW.CSV", c.csv);
    // MEKAN16 names 電気設計基準, which none of these tables holds, so every standard in the table is
    // offered and the first is preselected.
    DocFrame frame("MEKAN16");
    AfxTestHook hook;
    hook.AnswerDialog(CDrawTypeSelDlg::IDD, [&](CDialog* dlg) {
      EXPECT_EQ(Items(dlg, 1248), c.standards) << c.what;
      // For the empty file and the one with a single field there is no entry 0. The notification
      // is sent all the same, so the dialog's handlers have to cope with a change that leaves
      // nothing selected.
      Choose(dlg, 1182, 0, false);
      EXPECT_EQ(Items(dlg, 1182), c.designs) << c.what;
      EXPECT_EQ(Items(dlg, 1100), c.names) << c.what;
      Choose(dlg, 1100, 0, false);
      return AfxTestHook::Click(dlg, IDOK);
    });
    CDrawTypeSelDlg kind;
    // This dialog accepts OK without a kind and returns an empty value. CDrawTypeSelect16Dlg
    // refuses the same click with a message.
    EXPECT_EQ(kind.DoModal(), IDOK) << c.what;
    EXPECT_EQ(kind.GetDrawValue(), CString(c.kind)) << c.what;
    EXPECT_TRUE(Messages(hook).empty()) << c.what;
  }
}

// No answer is registered for the dialog, since it has to cancel itself after its message. The
// presets are set to show that they do not keep it open when the table cannot be read.
TEST_F(DrawKind, WithoutTheFileTheDialogSaysSoAndIsCancelled) {
  std::remove((dir.path + "/DRAW.CSV").c_str());
  DocFrame frame("MEKAN16");
  AfxTestHook hook;
  CDrawTypeSelect16Dlg kind;
  kind.SetDrawValue("AB");
  kind.SetDrawCont("x");
  EXPECT_EQ(kind.DoModal(), IDCANCEL);
  EXPECT_EQ(Messages(hook), std::vector<std::string>{"図面種類の読み込みに失敗しました。"});
}

// The preset pair is not in the table, and the dialog opens with button 25193 checked and the pair
// in the two edits. Going back to the list with 25192 must make the list usable again and let its
// choice replace the presets.
TEST_F(DrawKind, PresetsOpenTheOtherModeAndTheListStillChooses) {
  DocFrame frame("TERRAK");
  AfxTestHook hook;
  hook.AnswerDialog(CDrawTypeSelect16Dlg::IDD, [&](CDialog* dlg) {
    EXPECT_TRUE(dlg->IsDlgButtonChecked(25193));
    EXPECT_FALSE(dlg->IsDlgButtonChecked(25192));
    EXPECT_EQ(AfxTestHook::GetText(dlg, 25158), "XY");
    EXPECT_EQ(AfxTestHook::GetText(dlg, 25159), "独自の図面");
    // The controls of the two modes exclude each other: while the edits can be used the lists are
    // disabled, and the other way round after the click on 25192.
    EXPECT_FALSE(dlg->GetDlgItem(1248)->IsWindowEnabled());
    EXPECT_TRUE(dlg->GetDlgItem(25158)->IsWindowEnabled());
    AfxTestHook::Click(dlg, 25192);
    EXPECT_TRUE(dlg->GetDlgItem(1100)->IsWindowEnabled());
    EXPECT_FALSE(dlg->GetDlgItem(25159)->IsWindowEnabled());
    Choose(dlg, 1248, 0, true);
    Choose(dlg, 1182, 0, false);
    DoubleClick(dlg, 1100, 0);
    return -1;
  });
  CDrawTypeSelect16Dlg kind;
  kind.SetDrawValue("XY");
  kind.SetDrawCont("独自の図面");
  ASSERT_EQ(kind.DoModal(), IDOK);
  EXPECT_EQ(kind.GetDrawValue(), CString("PL"));
  // A kind taken from the list has no summary of its own, so the preset text must not survive
  // beside PL.
  EXPECT_EQ(kind.GetDrawCont(), CString(""));
}

// Clicks OK in three incomplete states before the one that is accepted. Each refusal must leave
// the dialog open, because the next step goes on with the controls as they were left.
TEST_F(DrawKind, TheOtherModeTakesTwoUpperCaseLettersAndASummary) {
  DocFrame frame("TERRAK");
  AfxTestHook hook;
  hook.AnswerDialog(CDrawTypeSelect16Dlg::IDD, [&](CDialog* dlg) {
    // List mode without a chosen kind.
    AfxTestHook::Click(dlg, IDOK);
    AfxTestHook::Click(dlg, 25193);
    CWnd* type = dlg->GetDlgItem(25158);
    TypeInto(type, "pla");
    // Three typed letters give two: p and l are turned into upper case, and the a is dropped
    // because the field is full.
    EXPECT_EQ(AfxTestHook::GetText(dlg, 25158), "PL");
    DWORD from = 0, to = 0;
    type->SendMessage(EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
    // Equal ends mean a caret without a selection. It has to stand behind the second letter, since
    // changing the text to upper case must not send it back to the start.
    EXPECT_EQ(from, 2u);
    EXPECT_EQ(to, 2u);
    AfxTestHook::Click(dlg, IDOK);  // no summary
    AfxTestHook::SetText(dlg, 25158, "");
    AfxTestHook::SetText(dlg, 25159, "概要");
    AfxTestHook::Click(dlg, IDOK);  // no abbreviation
    AfxTestHook::SetText(dlg, 25158, "QQ");
    return AfxTestHook::Click(dlg, IDOK);
  });
  CDrawTypeSelect16Dlg kind;
  ASSERT_EQ(kind.DoModal(), IDOK);
  // The order shows which check answered each click: no kind chosen in list mode, PL without a
  // summary, then a summary without an abbreviation. The last OK adds no message.
  EXPECT_EQ(Messages(hook), (std::vector<std::string>{"図面種類が選択されていません。", "図面種類(概要)が入力されていません。",
                                                      "図面種類(略語)が入力されていません。"}));
  EXPECT_EQ(kind.GetDrawValue(), CString("QQ"));
  EXPECT_EQ(kind.GetDrawCont(), CString("概要"));
}

// The files the build installs in the program folder: each civil works
// standard is offered its own drafting standard alone (a 2004 construction
// never sees the 2017 edition), whose road drawings give their
// abbreviations.
TEST(DrawKindInstalled, TheInstalledTablesOfferTheRoadDrawingsOfTheOwnEdition) {
  const char* bin = getenv("SUITE_BIN_DIR");
  // Both files are needed, the table and the assignment of the standards. Where one is missing, as
  // in a build that has not installed them, the test is skipped and does not fail.
  if (!bin || !std::filesystem::exists(std::filesystem::path(bin) / "DRAW.CSV") ||
      !std::filesystem::exists(std::filesystem::path(bin) / "MastSet" / "drawing_kind.cfg"))
    GTEST_SKIP() << "DRAW.CSV or MastSet/drawing_kind.cfg is not installed in " << (bin ? bin : "(no SUITE_BIN_DIR)");
  struct Case {
    const char* code;
    const char* standard;
    const char* title;
  } cases[] = {{"LANDOR", "土木201703-01", "CAD製図基準・同解説(平成29年3月)"},
               {"TERRAK", "土木200406-01", "CAD製図基準(案)(平成16年6月)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // This test has no fixture, so it clears the stored placement itself.
    AfxGetApp()->WriteProfileBinary("Placement", "DrawTypeSelDlg_Placement", nullptr, 0);
    DocFrame frame(c.code);
    AfxTestHook hook;
    hook.AnswerDialog(CDrawTypeSelDlg::IDD, [&](CDialog* dlg) {
      EXPECT_EQ(Items(dlg, 1248), std::vector<std::string>{c.standard});
      EXPECT_EQ(dlg->SendDlgItemMessage(1248, CB_GETCURSEL), 0);
      EXPECT_EQ(AfxTestHook::GetText(dlg, 25278), c.title);
      std::vector<std::string> designs = Items(dlg, 1182);
      auto road = std::find(designs.begin(), designs.end(), std::string("道路詳細設計"));
      EXPECT_NE(road, designs.end());
      // The ASSERT macros return without a value and cannot be used in a lambda that returns int.
      // The check is therefore an EXPECT followed by a return, which also keeps end() from being
      // used as an index.
      if (road == designs.end()) return AfxTestHook::Click(dlg, IDCANCEL);
      Choose(dlg, 1182, int(road - designs.begin()), false);
      std::vector<std::string> names = Items(dlg, 1100);
      const std::pair<const char*, const char*> kinds[] = {
          {"位置図", "LC"}, {"平面図", "PL"}, {"縦断図", "PF"}, {"横断図", "CS"}};
      // The names are chosen one after the other, and each must replace the abbreviation of the
      // one before. The last is 横断図, so OK returns its CS.
      for (const auto& k : kinds) {
        auto it = std::find(names.begin(), names.end(), std::string(k.first));
        EXPECT_NE(it, names.end()) << k.first;
        if (it == names.end()) continue;
        Choose(dlg, 1100, int(it - names.begin()), false);
        EXPECT_EQ(AfxTestHook::GetText(dlg, 1183), k.second) << k.first;
      }
      return AfxTestHook::Click(dlg, IDOK);
    });
    CDrawTypeSelDlg kind;
    ASSERT_EQ(kind.DoModal(), IDOK);
    EXPECT_TRUE(Messages(hook).empty());
    EXPECT_EQ(kind.GetDrawValue(), CString("CS"));
  }
}

// ---- Target work type ---------------------------------------------------------------

const char kConType[] =
    "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype>"
    "<対象工種一覧 criterion=\"土木工事\" internalname=\"TERRAK\">"
    "<t No=\"1\" 対象工種=\"道路改良\" 入力数値=\"1\"/><t No=\"2\" 対象工種=\"舗装\" 入力数値=\"2\"/></対象工種一覧>"
    "<対象工種一覧 criterion=\"農業土木\" internalname=\"AGRINTERRAK\">"
    "<t No=\"1\" 対象工種=\"用水路\" 入力数値=\"11\"/><t No=\"2\" 対象工種=\"ほ場整備\" 入力数値=\"12\"/></対象工種一覧>"
    "</contype>\n";

// Gives each test the list of work types with two groups, one for TERRAK and one for AGRINTERRAK,
// and clears the placement and the column widths that earlier dialogs stored.
class WorkType : public ::testing::Test {
 protected:
  ProgramDir dir;
  void SetUp() override {
    dir.Write("MastSet/contype.cfg", kConType);
    AfxGetApp()->WriteProfileBinary("Placement", "ConTypeSelectDlg_Placement", nullptr, 0);
    AfxGetApp()->WriteProfileBinary("Placement", "ConTypeSelectDlg_Column", nullptr, 0);
  }
  // Reads a row by column index, not by the order on the screen: name, No, number to enter. Row 1
  // of the first group gives 舗装, 2, 2.
  static std::vector<std::string> Row(CDialog* dlg, int row) {
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25174));
    return {(const char*)list->GetItemText(row, 0), (const char*)list->GetItemText(row, 1),
            (const char*)list->GetItemText(row, 2)};
  }
  // The search starts before the first row because of the -1, and the result is -1 when no row is
  // selected.
  static int Selected(CDialog* dlg) {
    return static_cast<CListCtrl*>(dlg->GetDlgItem(25174))->GetNextItem(-1, LVNI_SELECTED);
  }
};

TEST_F(WorkType, TheStandardsGroupIsShownAndADoubleClickTakesARow) {
  DocFrame frame("TERRAK");
  AfxTestHook hook;
  hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
    EXPECT_EQ(Items(dlg, 25216), (std::vector<std::string>{"土木工事", "農業土木"}));
    EXPECT_EQ(dlg->SendDlgItemMessage(25216, CB_GETCURSEL), 0);
    EXPECT_EQ(Row(dlg, 1), (std::vector<std::string>{"舗装", "2", "2"}));
    // Opening the dialog without presets selects no row, so the OK further down meets an empty
    // selection and brings up the message.
    EXPECT_EQ(Selected(dlg), -1);
    Choose(dlg, 25216, 1, true);
    EXPECT_EQ(Row(dlg, 0), (std::vector<std::string>{"用水路", "1", "11"}));
    AfxTestHook::Click(dlg, IDOK);  // nothing selected
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25174));
    list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // A plain NMHDR names the control and the event but no row. The dialog has to take the row
    // from the selection, which is why row 1 is selected first.
    NMHDR nm = {list->GetSafeHwnd(), 25174, (UINT)NM_DBLCLK};
    dlg->SendMessage(WM_NOTIFY, 25174, (LPARAM)&nm);
    return -1;
  });
  CConTypeSelectDlg dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(Messages(hook), std::vector<std::string>{"対象工種が選択されていません。"});
  // The result is the number to enter, 12, and not the row's No, which is 2.
  EXPECT_EQ(dlg.GetConTypeNum(), CString("12"));
  EXPECT_EQ(dlg.GetConTypeTarget(), CString("ほ場整備"));
  EXPECT_EQ(dlg.m_bFromList, 1);
}

// Each case clicks OK twice, first without a summary and then with one. The bounds are inclusive
// and depend on the standard: 600 passes for AGRINTERRAK but not for HARBOTERRAK, which begins at
// 601. The code is matched without regard to case.
TEST_F(WorkType, TypedNumbersMustLieInTheStandardsRange) {
  struct Case {
    const char* code;
    const char* num;
    const char* refusal;  // null: accepted
  } cases[] = {
      {"agrinterrak", "599", "600～999の数値で入力してください。"},
      {"AGRINTERRAK", "600", nullptr},
      {"HARBOTERRAK", "600", "601～999の数値で入力してください。"},
      {"MEKAN16", "100", nullptr},
      {"MEKAN16", "1000", "100～999の数値で入力してください。"},
  };
  for (const Case& c : cases) {
    DocFrame frame(c.code);
    AfxTestHook hook;
    hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
      AfxTestHook::Click(dlg, 25176);
      AfxTestHook::SetText(dlg, 25158, c.num);
      // The missing summary is reported before the range is checked. Even 599 therefore gives the
      // same first message as the valid numbers.
      AfxTestHook::Click(dlg, IDOK);  // no summary yet
      AfxTestHook::SetText(dlg, 25159, "独自の工種");
      int result = AfxTestHook::Click(dlg, IDOK);
      // Click gives -1 while the dialog is still open, so any other value means that the number
      // was accepted and the dialog has ended.
      if (result != -1) return result;
      // A refused number is cleared from its field.
      EXPECT_EQ(AfxTestHook::GetText(dlg, 25158), "") << c.code << c.num;
      return AfxTestHook::Click(dlg, IDCANCEL);
    });
    CConTypeSelectDlg dlg;
    int result = dlg.DoModal();
    std::vector<std::string> want{"数値または概要が入力されていません。"};
    if (c.refusal) want.push_back(c.refusal);
    EXPECT_EQ(Messages(hook), want) << c.code << c.num;
    EXPECT_EQ(result, c.refusal ? IDCANCEL : IDOK) << c.code << c.num;
    if (!c.refusal) {
      EXPECT_EQ(dlg.GetConTypeNum(), CString(c.num));
      EXPECT_EQ(dlg.GetConTypeTarget(), CString("独自の工種"));
      EXPECT_EQ(dlg.m_bFromList, 0);
    }
  }
}

TEST_F(WorkType, PresetsOpenTheirModeAndSelectTheirRow) {
  struct Case {
    const char* num;
    const char* target;
    bool other;
    // The expected entry of the group box and the selected row, -1 for none. The pair 12 and ほ場整備
    // is found in the second group although the document's standard is TERRAK.
    int group, row;
  } cases[] = {
      {"150", "独自", true, 0, -1},
      {"12", "ほ場整備", false, 1, 1},  // another standard's group
      {"77", "どこにもない", false, 0, -1},
  };
  for (const Case& c : cases) {
    DocFrame frame("TERRAK");
    AfxTestHook hook;
    hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
      EXPECT_EQ(dlg->IsDlgButtonChecked(25176) != 0, c.other) << c.num;
      EXPECT_EQ(dlg->GetDlgItem(25158)->IsWindowEnabled() != 0, c.other) << c.num;
      // In list mode the edits stay empty even when the preset was not found, as with 77.
      EXPECT_EQ(AfxTestHook::GetText(dlg, 25158), c.other ? c.num : "") << c.num;
      EXPECT_EQ(AfxTestHook::GetText(dlg, 25159), c.other ? c.target : "") << c.num;
      EXPECT_EQ(dlg->SendDlgItemMessage(25216, CB_GETCURSEL), c.group) << c.num;
      EXPECT_EQ(Selected(dlg), c.row) << c.num;
      return IDCANCEL;
    });
    CConTypeSelectDlg dlg;
    dlg.SetConTypeNum(c.num);
    dlg.SetConTypeTarget(c.target);
    dlg.DoModal();
  }
}

// A list that cannot be read must not stop the dialog or bring up a message. Each case ends by
// entering a number and a summary by hand, which has to work without any row in the list.
TEST_F(WorkType, BrokenListsLeaveOnlyTheOtherMode) {
  struct Case {
    const char* what;
    const char* cfg;
    std::vector<std::string> groups;
  } cases[] = {
      {"not XML", "対象工種の一覧\n", {}},
      {"empty", "", {}},
      {"cut off", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype><対象工種一覧 criterion=\"土木\" internalname=\"TERRAK\"><t No=", {}},
      {"other elements", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype><group criterion=\"土木\" internalname=\"TERRAK\"/></contype>", {}},
      {"no internal name", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype><対象工種一覧 criterion=\"土木\"><t No=\"1\" 対象工種=\"道\" 入力数値=\"1\"/></対象工種一覧></contype>", {"土木"}},
  };
  for (const Case& c : cases) {
    dir.Write("MastSet/contype.cfg", c.cfg);
    DocFrame frame("TERRAK");
    AfxTestHook hook;
    hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
      EXPECT_EQ(Items(dlg, 25216), c.groups) << c.what;
      // The group without an internal name is offered in the combo box, but it matches no
      // standard, so its row is not shown.
      EXPECT_EQ(static_cast<CListCtrl*>(dlg->GetDlgItem(25174))->GetItemCount(), 0) << c.what;
      AfxTestHook::Click(dlg, 25176);
      AfxTestHook::SetText(dlg, 25158, "300");
      AfxTestHook::SetText(dlg, 25159, "独自");
      return AfxTestHook::Click(dlg, IDOK);
    });
    CConTypeSelectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK) << c.what;
    EXPECT_EQ(dlg.GetConTypeNum(), CString("300")) << c.what;
    EXPECT_TRUE(Messages(hook).empty()) << c.what;
  }
}

TEST_F(WorkType, ADocumentWithoutStandardListsNoGroupAndTheLayoutFollowsTheSize) {
  DocFrame frame("");
  AfxTestHook hook;
  hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
    // The file still holds two groups. They are left out because the document names no standard.
    EXPECT_TRUE(Items(dlg, 25216).empty());
    dlg->SetWindowPos(nullptr, 0, 0, 600, 640, SWP_NOMOVE | SWP_NOZORDER);
    CRect client, ok, list, cancel;
    dlg->GetClientRect(&client);
    auto rectOf = [dlg](UINT id) {
      CRect r;
      dlg->GetDlgItem(id)->GetWindowRect(&r);
      dlg->ScreenToClient(&r);
      return r;
    };
    ok = rectOf(IDOK), list = rectOf(25174), cancel = rectOf(IDCANCEL);
    const int W = client.Width(), H = client.Height();
    // With a client width of 580 and buttons 80 wide, cancel begins at 480 and OK at 390. That
    // leaves 20 at the right edge and 10 between the buttons.
    EXPECT_EQ(cancel.left, W - ok.Width() - 20);
    EXPECT_EQ(ok.left, W - 2 * ok.Width() - 30);
    EXPECT_EQ(ok.top, H - ok.Height() - 10);
    EXPECT_EQ(list.left, 10);
    EXPECT_EQ(list.Width(), W - 20);
    EXPECT_EQ(rectOf(25176).top, H - 4 * ok.Height() - 20);
    return IDCANCEL;
  });
  CConTypeSelectDlg dlg;
  dlg.DoModal();
}

TEST_F(WorkType, WithoutTheFileOnlyTheOtherModeIsLeftAndNarrowColumnsAreNotRestored) {
  std::remove((dir.path + "/MastSet/contype.cfg").c_str());
  int widths[3] = {20, 55, 90};
  // Stored after SetUp has emptied the value, so the dialog finds these widths when it opens.
  AfxGetApp()->WriteProfileBinary("Placement", "ConTypeSelectDlg_Column", (LPBYTE)widths, sizeof widths);
  DocFrame frame("TERRAK");
  AfxTestHook hook;
  hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
    EXPECT_TRUE(Items(dlg, 25216).empty());
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25174));
    EXPECT_EQ(list->GetItemCount(), 0);
    // The widths are judged column by column: 20 is too narrow and gives way to 250, while 55 and
    // 90 are restored as stored.
    EXPECT_EQ(list->GetColumnWidth(0), 250);
    EXPECT_EQ(list->GetColumnWidth(1), 55);
    EXPECT_EQ(list->GetColumnWidth(2), 90);
    list->SetColumnWidth(0, 180);
    return IDCANCEL;
  });
  CConTypeSelectDlg dlg;
  dlg.DoModal();
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(AfxGetApp()->GetProfileBinary("Placement", "ConTypeSelectDlg_Column", &data, &size));
  // Three ints of four bytes. The check has to stop the test here, since the copy below reads that
  // many bytes from the buffer.
  ASSERT_EQ(size, 12u);
  std::memcpy(widths, data, sizeof widths);
  delete[] data;
  // The dialog was cancelled, and the changed width is stored nevertheless.
  EXPECT_EQ(widths[0], 180);
  EXPECT_EQ(widths[2], 90);
}

// The list shows "No" first: its numbers are painted in the narrow left
// column, and a double click there takes the row.
TEST_F(WorkType, TheNumberColumnIsShownFirstAndADoubleClickThereTakesTheRow) {
  DocFrame frame("TERRAK");
  AfxTestHook hook;
  hook.AnswerDialog(CConTypeSelectDlg::IDD, [&](CDialog* dlg) {
    auto* list = static_cast<CListCtrl*>(dlg->GetDlgItem(25174));
    int order[3] = {};
    EXPECT_TRUE(list->GetColumnOrderArray(order, 3));
    // The array lists column indexes from left to right: column 1, the No, stands first, then the
    // name and the number to enter.
    EXPECT_EQ(std::vector<int>(order, order + 3), (std::vector<int>{1, 0, 2}));
    auto* view = static_cast<QAbstractItemView*>(AfxGetQWidget(list->GetSafeHwnd()));
    QImage shot = view->grab().toImage();
    CRect row;
    list->GetItemRect(0, &row, LVIR_BOUNDS);
    // The start values lie outside the 30 pixels searched. If no dark pixel is found, right stays
    // -1 and left 1000, and the first check below fails.
    int left = 1000, right = -1;
    for (int y = row.top; y < row.bottom; ++y)
      for (int x = row.left; x < row.left + 30; ++x)
        if (qGray(shot.pixel(x, y)) < 96) {
          left = std::min(left, x - row.left);
          right = std::max(right, x - row.left);
        }
    EXPECT_GT(right, left) << "the number is painted at the left";
    EXPECT_GT(left, 5);
    EXPECT_LT(right, 25) << "and nothing else there";
    list->GetItemRect(1, &row, LVIR_BOUNDS);
    QWidget* vp = view->viewport();
    // The row rectangle is in the coordinates of the view, but mouse events go to its viewport, so
    // the point has to be mapped. Ten pixels from the left lies in the number column.
    QPointF at(vp->mapFrom(view, QPoint(row.left + 10, row.CenterPoint().y)));
    const QPointF global(vp->mapToGlobal(at.toPoint()));
    // Qt delivers a double click as press, release, double click, release. The first pair selects
    // the row and the second takes it.
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
      // On a release the button is named as the cause but no longer counts as held down.
      QMouseEvent e(t, at, global, Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
      QCoreApplication::sendEvent(vp, &e);
    }
    return -1;
  });
  CConTypeSelectDlg dlg;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.GetConTypeTarget(), CString("舗装"));
}

}  // namespace
