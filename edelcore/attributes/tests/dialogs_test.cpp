// The history and candidate dialog, the sub-folder dialog and the column
// alignment keywords, driven through the test hook as a person would.
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <string>

#include "InpCanDlg.h"
#include "edelres/ResouceDumy.h"
#include "formwalk.h"
#include "rc/resources.h"
#include "LvcFormatMap.h"
#include "SubFolderEditDlg.h"
#include "fixture.h"

using namespace attrtest;

namespace {

CString Att(CNodeOb* p, const char* name) {
  CString s;
  p->GetAttValue(CString(name), &s);
  return s;
}

// A history and a candidate copy as an edit's record holds them.
struct Copies {
  // Both lists are deliberately out of order, so the tests can tell whether the dialog's sorted
  // lists were written back.
  std::unique_ptr<CNodeOb> history{El(nullptr, "history", {{"name", "in"}})};
  std::unique_ptr<CNodeOb> candidate{El(nullptr, "candidate", {{"name", "in"}})};
  Copies() {
    for (const char* t : {"C", "A", "B"}) El(history.get(), "text", {}, t);
    for (const char* t : {"Y", "X"}) El(candidate.get(), "text", {}, t);
  }
  // The struct only borrows the two nodes, so the Copies object must outlive the dialog that uses
  // it.
  assist_data Assist(int historyOn = 1, int candidateOn = 1) {
    return {nullptr, history.get(), candidate.get(), nullptr, historyOn, candidateOn, 1};
  }
};

// An index of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so a
// test that needs the buttons updated must send that itself.
void Select(CDialog* dlg, UINT list, int index) { dlg->SendDlgItemMessage(list, LB_SETCURSEL, index, 0); }

TEST(HistoryCandidateDialog, OkTakesTheOneChosenSourceAndSavesTheSortedLists) {
  struct Case {
    int history;  // index in the sorted list, -1 none
    int candidate;
    const char* typed;
    const char* result;
    std::vector<CString> candidates;
  } cases[] = {
      {1, -1, "", "B", {"X", "Y"}},
      {-1, 0, "", "X", {"X", "Y"}},
      {-1, -1, "W", "W", {"W", "X", "Y"}},
      {-1, -1, "Y", "Y", {"X", "Y"}},  // already a candidate: not added twice
      {0, -1, "Z", "", {"X", "Y"}},    // two sources: no result
      {-1, -1, "", "", {"X", "Y"}},
  };
  // Exactly one source may be used. History row 1 of the sorted A, B, C gives "B"; a typed "W" is
  // the result and also joins the candidates; row 0 together with a typed "Z" gives an empty
  // result, and Z is not stored.
  for (const Case& c : cases) {
    Copies copies;
    assist_data ad = copies.Assist();
    AfxTestHook hook;
    // The answer has to be registered before DoModal, which does not return until the handler has
    // closed the dialog.
    hook.AnswerDialog(CInpCanDlg::IDD, [&](CDialog* dlg) {
      Select(dlg, 12011, c.history);
      Select(dlg, 25022, c.candidate);
      AfxTestHook::SetText(dlg, 25025, c.typed);
      return AfxTestHook::Click(dlg, IDOK);
    });
    CInpCanDlg dlg(&ad);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strResult, CString(c.result)) << c.history << c.candidate << c.typed;
    EXPECT_EQ(Texts(copies.candidate.get()), c.candidates);
    // The history comes back in the list's sorted order, numbered from 1.
    EXPECT_EQ(Texts(copies.history.get()), (std::vector<CString>{"A", "B", "C"}));
    // The numbers are written anew, so the third entry carries 3 wherever it stood before.
    EXPECT_EQ(Att(copies.history->GetChild(2), "no"), CString("3"));
    EXPECT_EQ(Att(copies.history.get(), "name"), CString("in"));
  }
}

TEST(HistoryCandidateDialog, MovingAddingAndDeletingEntries) {
  Copies copies;
  assist_data ad = copies.Assist();
  AfxTestHook hook;
  hook.AnswerDialog(CInpCanDlg::IDD, [&](CDialog* dlg) {
    auto enabled = [dlg](UINT id) { return dlg->GetDlgItem(id)->IsWindowEnabled() != FALSE; };
    // With nothing selected and nothing typed, the add, delete and move buttons are disabled.
    EXPECT_FALSE(enabled(1218));
    EXPECT_FALSE(enabled(1221));
    EXPECT_FALSE(enabled(25023));
    // "↓" moves the chosen history entry into the candidates, once.
    Select(dlg, 12011, 0);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(12011, LBN_SELCHANGE), (LPARAM)dlg->GetDlgItem(12011)->m_hWnd);
    EXPECT_TRUE(enabled(25023));
    AfxTestHook::Click(dlg, 25023);
    // The second click finds A among the candidates and brings the first of the two messages. The
    // history keeps A as well, as the final lists show.
    AfxTestHook::Click(dlg, 25023);
    // "追加" with a text the list holds: the message, and the edit is emptied.
    AfxTestHook::SetText(dlg, 25025, "X");
    EXPECT_TRUE(enabled(1218));
    AfxTestHook::Click(dlg, 1218);
    EXPECT_EQ(AfxTestHook::GetText(dlg, 25025), "");
    // Deleting the last history entry leaves no selection there.
    Select(dlg, 12011, 2);
    AfxTestHook::Click(dlg, 1221);
    EXPECT_EQ(dlg->SendDlgItemMessage(12011, LB_GETCURSEL), LB_ERR);
    EXPECT_FALSE(enabled(1221));
    EXPECT_FALSE(enabled(25023));
    return AfxTestHook::Click(dlg, IDOK);
  });
  CInpCanDlg dlg(&ad);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  int same = 0;
  for (const AfxShownRecord& r : hook.Shown()) same += r.kind == AfxShownRecord::MessageBox && r.text == "同じﾃﾞｰﾀがあります。";
  // One message from the repeated move and one from adding "X".
  EXPECT_EQ(same, 2);
  EXPECT_EQ(Texts(copies.candidate.get()), (std::vector<CString>{"A", "X", "Y"}));
  EXPECT_EQ(Texts(copies.history.get()), (std::vector<CString>{"A", "B"}));
}

TEST(HistoryCandidateDialog, RefusedWithoutBothListsAndCancelKeepsTheCopies) {
  Copies copies;
  AfxTestHook hook;
  // With the candidates switched off the dialog ends as cancelled before any answer has been
  // registered.
  assist_data off = copies.Assist(1, 0);
  EXPECT_EQ(CInpCanDlg(&off).DoModal(), IDCANCEL);
  assist_data none = copies.Assist();
  none.pCandidate = nullptr;
  EXPECT_EQ(CInpCanDlg::RunForEdit(&none, nullptr), IDCANCEL);
  hook.AnswerDialog(CInpCanDlg::IDD, [&](CDialog* dlg) {
    Select(dlg, 12011, 0);
    AfxTestHook::Click(dlg, 1221);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  assist_data ad = copies.Assist();
  EXPECT_EQ(CInpCanDlg::RunForEdit(&ad, nullptr), IDCANCEL);
  // Still in the original order: Cancel drops the deletion and the sorting alike.
  EXPECT_EQ(Texts(copies.history.get()), (std::vector<CString>{"C", "A", "B"}));
}

// A binder with two sub-folders; the first is edited.
struct Binder {
  std::unique_ptr<CNodeOb> root{El(nullptr, "その他")};
  // Points into the tree that root owns.
  CNodeOb* first;
  Binder() {
    first = El(root.get(), "サブフォルダ情報", {{"othrs_fname", "ABC"}});
    El(first, "その他サブフォルダ日本語名", {}, "写真");
    CNodeOb* second = El(root.get(), "サブフォルダ情報", {{"othrs_fname", "DEF"}});
    El(second, "その他サブフォルダ日本語名", {}, "図面");
  }
};

TEST(SubFolderDialog, ChecksNameAndFilePartBeforeWriting) {
  struct Case {
    const char* jp;
    const char* file;
    const char* message;  // null: accepted
    const char* stored;
  } cases[] = {
      {"写真", "ABC", nullptr, "ABC"},  // its own name again
      {"資料", " x9z ", nullptr, "X9Z"},
      {"図面", "ABC", "すでに同じ名前のサブフォルダ名があります。", "ABC"},
      {"資料", "A C", "ファイル名は半角英数字3文字入力してください。", "ABC"},
      {"資料", "AB", "ファイル名は半角英数字3文字入力してください。", "ABC"},
      {"", "ABC", "サブフォルダ日本語名は1文字以上入力してください。", "ABC"},
  };
  // Blanks around the file part are trimmed and letters raised, so " x9z " is stored as "X9Z". The
  // name check passes over the edited folder itself, which lets it keep its own name.
  for (const Case& c : cases) {
    Binder b;
    AfxTestHook hook;
    std::string shownJp, shownFile;
    hook.AnswerDialog(CSubFolderEditDlg::IDD, [&](CDialog* dlg) {
      shownJp = AfxTestHook::GetText(dlg, 1340);
      shownFile = AfxTestHook::GetText(dlg, 1341);
      AfxTestHook::SetText(dlg, 1340, c.jp);
      // The file part is set whole: the field takes three characters.
      dlg->GetDlgItem(1341)->SetWindowText(c.file);
      int r = AfxTestHook::Click(dlg, IDOK);
      // A refused OK leaves the dialog open, so the handler must cancel it or the modal loop would
      // not end.
      return c.message ? AfxTestHook::Click(dlg, IDCANCEL) : r;
    });
    CSubFolderEditDlg dlg(b.first);
    EXPECT_EQ(dlg.DoModal(), c.message ? IDCANCEL : IDOK) << c.jp << "/" << c.file;
    EXPECT_EQ(shownJp, "写真");
    EXPECT_EQ(shownFile, "ABC");
    const AfxShownRecord* last = hook.Last();
    ASSERT_NE(last, nullptr);
    if (c.message) EXPECT_EQ(last->text, c.message);
    else EXPECT_NE(last->kind, AfxShownRecord::MessageBox);
    EXPECT_EQ(Att(b.first, "othrs_fname"), CString(c.stored));
    // The two fields are written together or not at all: a bad file part also keeps the old
    // Japanese name.
    EXPECT_EQ(Text(b.first->GetChild("その他サブフォルダ日本語名")), CString(c.message ? "写真" : c.jp));
  }
}

TEST(ColumnFormats, KeywordsAreExactAndCaseSensitive) {
  CLvcFormatMap map;
  struct Case {
    const char* key;
    int found, value;
  } cases[] = {{"LVCFMT_LEFT", 1, 0}, {"LVCFMT_RIGHT", 1, 1}, {"LVCFMT_CENTER", 1, 2},
               {"lvcfmt_center", 0, 0}, {"LVCFMT_CENTER ", 0, 0}, {"", 0, 0}};
  for (const Case& c : cases) {
    // The odd start value shows that a failed lookup does write to the variable: it becomes 0, the
    // same as for LVCFMT_LEFT, so only the return value tells them apart.
    int v = -7;
    EXPECT_EQ(map.Lookup(c.key, v), c.found) << c.key;
    EXPECT_EQ(v, c.value) << c.key;
  }
}

}  // namespace

namespace {
// Both forms open with every caption fitting its control and every control
// painting where it stands.
TEST(AttributeForms, CaptionsFitAndControlsPaint) {
  CResouceDumy marker;
  // The object's first pointer-sized word is passed; for a class with virtual functions that is
  // the address of its table, which lies in the module that holds the class.
  HINSTANCE module = rc::ModuleOf(*reinterpret_cast<void**>(&marker));
  ASSERT_NE(module, nullptr);
  rc::ModuleScope scope(module);
  for (UINT id : {UINT(CInpCanDlg::IDD), UINT(CSubFolderEditDlg::IDD)}) {
    const rc::DialogTemplate* t = rc::FindDialog(module, MAKEINTRESOURCE(id));
    ASSERT_NE(t, nullptr) << id;
    std::vector<std::string> faults = formwalk::WalkTemplate(t, "dialog " + std::to_string(id));
    // All faults of a form are gathered and reported at once, and the loop goes on to the next
    // form.
    EXPECT_TRUE(faults.empty()) << formwalk::Report(faults);
  }
}
}  // namespace

namespace {
TEST(SubFolderDialog, FilePartIsTypedInCapitalsAndThreeLong) {
  Binder b;
  AfxTestHook hook;
  std::string shown;
  hook.AnswerDialog(CSubFolderEditDlg::IDD, [&](CDialog* dlg) {
    CWnd* edit = dlg->GetDlgItem(1341);
    auto* q = static_cast<QWidget*>(AfxGetQWidget(edit->GetSafeHwnd()));
    // Emptied first, because the loaded "ABC" already fills the three places.
    edit->SetWindowText("");
    for (const char* c : {"x", "9", "z", "w"}) {
      // Real key events are needed here, since SetWindowText would bypass the field's handling of
      // typed characters.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(c));
      QCoreApplication::sendEvent(q, &press);
    }
    // Read before OK, so the capitals and the missing fourth character come from the typing and
    // not from the check on closing.
    shown = AfxTestHook::GetText(dlg, 1341);
    return AfxTestHook::Click(dlg, IDOK);
  });
  EXPECT_EQ(CSubFolderEditDlg(b.first).DoModal(), IDOK);
  EXPECT_EQ(shown, "X9Z");
  EXPECT_EQ(Att(b.first, "othrs_fname"), CString("X9Z"));
}
}  // namespace

namespace {
TEST(HistoryCandidateDialog, KeepsItsSizeAndPlaceAndAMinimumSize) {
  Copies copies;
  assist_data ad = copies.Assist();
  AfxTestHook hook;
  CRect chosen(60, 50, 560, 520), reopened;
  RECT dragged = {0, 0, 0, 0};
  hook.AnswerDialog(CInpCanDlg::IDD, [&](CDialog* dlg) {
    // Both runs end with Cancel, so the place and size are remembered whichever way the dialog is
    // closed.
    dlg->MoveWindow(&chosen);
    // A border dragged too far in stops at 400 pixels.
    RECT r = {100, 100, 250, 180};
    // The handler adjusts the rectangle in place. The 150 by 80 given grows to 400 by 400, and
    // since the left edge is dragged, right stays at 250 and left becomes -150.
    dlg->SendMessage(WM_SIZING, WMSZ_LEFT, (LPARAM)&r);
    dragged = r;
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(CInpCanDlg(&ad).DoModal(), IDCANCEL);
  EXPECT_EQ(dragged.right - dragged.left, 400);
  EXPECT_EQ(dragged.right, 250) << "the dragged left edge moves";
  EXPECT_EQ(dragged.bottom - dragged.top, 400);
  hook.AnswerDialog(CInpCanDlg::IDD, [&](CDialog* dlg) {
    dlg->GetWindowRect(&reopened);
    // The lists follow the size: the history list fills the width.
    CRect list, client;
    dlg->GetDlgItem(12011)->GetWindowRect(&list);
    dlg->GetClientRect(&client);
    // The list keeps 40 pixels of margin in total across the width, whatever the size of the
    // dialog.
    EXPECT_EQ(list.Width(), client.Width() - 40);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  EXPECT_EQ(CInpCanDlg(&ad).DoModal(), IDCANCEL);
  EXPECT_EQ(reopened, chosen);
}
}  // namespace
