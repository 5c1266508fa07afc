// The drawing name page in a drawing sheet of a document frame: binding,
// typed and chosen file name parts, the drawing kind and work type buttons,
// selection by data path, the read-only layout and the tab highlight.
#include <afxcmn.h>
#include <afxdlgs.h>
#include <afxwin.h>
#include <afxtesthook.h>

#include <gtest/gtest.h>
#include <win/codepage.h>

#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>
#include <string>

#include "DataListViewBase.h"
#include "DrawingPage1.h"
#include "SheetBases.h"
#include "docframe.h"

using namespace attrtest;

namespace {

// Qt events have to be sent to the widget behind the window handle. The helpers below go through
// this cast instead of posting window messages.
QWidget* Q(CWnd* w) { return static_cast<QWidget*>(AfxGetQWidget(w->GetSafeHwnd())); }

// Each character travels as the text of a key event with no key code. sendEvent delivers
// synchronously, so the edit has handled the whole string on return and needs no focus. Only ASCII
// works: each byte becomes one QChar, which would split a Shift-JIS character in two. The text
// goes in at the caret and replaces nothing, so call Erase first where old text matters.
void Type(CWnd* w, const char* ascii) {
  for (const char* p = ascii; *p; ++p) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*p)));
    QCoreApplication::sendEvent(Q(w), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(QChar(*p)));
    QCoreApplication::sendEvent(Q(w), &release);
  }
}
// End puts the caret behind the text, then four Backspaces clear up to four characters; spare ones
// do nothing in an empty field. A longer text would keep its beginning.
void Erase(CWnd* w) {
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(Q(w), &end);
  for (int i = 0; i < 4; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(Q(w), &press);
  }
}
// Handling one event can post another, so a single round may leave work behind; three rounds let
// such chains settle.
void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Chooses a combo box item as the user does: the selection and the box's
// notification.
void Choose(CWnd* page, UINT id, const char* item) {
  // A null item gives index -1, which clears the selection. FindStringExact also answers -1 for a
  // text that is not in the list, so a misspelt item clears the box instead of failing here.
  // SetCurSel sends no CBN_SELCHANGE itself, and without the message the page would not learn of
  // the change.
  auto* box = static_cast<CComboBox*>(page->GetDlgItem(id));
  box->SetCurSel(item ? box->FindStringExact(-1, item) : -1);
  page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), (LPARAM)box->GetSafeHwnd());
}

// Inside this unnamed namespace the name hides attrtest::Text for nodes, so that one must be
// called with its namespace, as SavedHistories does.
std::string Text(CWnd* page, UINT id) {
  CString s;
  page->GetDlgItem(id)->GetWindowText(s);
  return std::string(s);
}
// A null node gives an empty string, so a missing child shows up as a failed comparison and not as
// a crash.
std::string Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return std::string(s);
}
std::string ChildText(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetChildText(CString(name), &s);
  return std::string(s);
}

// A drawing node as the document builds it.
CNodeOb* Drawing(const char* filePath, Atts parts = {}) {
  // The caller owns the returned root. The parts become attributes of the file name element, which
  // gets no text here; tests that need a stored name add a text child themselves. The added kind
  // starts with both its texts empty.
  CNodeOb* d = El(nullptr, "図面情報");
  El(d, "図面名", {}, "平面図");
  El(d, "図面番号", {}, "7");
  El(d, "図面ファイル名", parts);
  El(d, "file_path", {}, filePath);
  El(d, "対象工種-数値", {}, "1");
  El(d, "対象工種-概要", {}, "道路改良");
  CNodeOb* add = El(d, "追加図面種類");
  El(add, "追加図面種類-略語");
  El(add, "追加図面種類-概要");
  return d;
}

// The sheet holds the page under test and a second page; the document gives
// the drawing controls their data paths and the life cycle its items.
template <typename Page>
class PageHost {
 public:
  // Members are destroyed in reverse order: the pages and the sheet go before the private folder,
  // and the frame window goes last. The folder is also set up before the sheet and pages are
  // constructed.
  DocFrame frame;
  ProgramDir dir;
  CDrawingSheetBase sheet;
  Page page;
  CPropertyPage other{25024};
  explicit PageHost(const char* code) : frame(code) {
    // The data name must equal the one given to SetDataName below, and the definitions must be in
    // the tree before Create, because the sheet picks its nodes when it is made.
    CNodeOb* kind = El(frame.doc.GetCtrlData(), "ctrl_data", {{"data_name", "drawings"}});
    const char* paths[][2] = {{"draw_name", "図面情報\\図面名"},       {"draw_num", "図面情報\\図面番号"},
                              {"draw_filename", "図面情報\\図面ファイル名"}, {"draw_soft", "図面情報\\ソフト"},
                              {"draw_scale", "図面情報\\縮尺"},         {"draw_drawer", "図面情報\\作成者"}};
    // History is enabled for all six controls, but a page need not save it for each: the history
    // test shows the two page families differ.
    for (auto& p : paths)
      El(El(kind, "ctrl", {{"name", p[0]}, {"data_path", p[1]}}), "history", {{"on", "enable"}, {"maxcnt", "10"}});
    CNodeOb* life = El(kind, "ctrl", {{"name", "draw_lifecycle"}});
    CNodeOb* items = El(life, "combo_data");
    // Only the letter in front of the colon becomes a file name part: choosing "S:測量" stores "S".
    for (const char* t : {"S:測量", "D:設計", "C:施工", "M:維持管理"}) El(items, "item", {}, t);
    // With a single row, index 0 in both lists of the drawing kind dialog can only lead to PL.
    dir.Write("DRAW.CSV", "土木設計基準,道路設計,平面図,PL\r\n");
    sheet.SetDataName("drawings");
    sheet.AddPage(&page);
    sheet.AddPage(&other);
    frame.frame->ShowWindow(SW_SHOW);
    sheet.Create(frame.view, WS_CHILD | WS_VISIBLE, 0);
    // A property page gets its window when it is first activated. Visiting the second page and
    // coming back leaves both made and the tested page active.
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    // Qt gives keyboard focus only within the active window, and the focus checks and the history
    // test depend on it.
    QApplication::setActiveWindow(Q(frame.frame));
    Pump();
  }
};

class DrawPage : public ::testing::Test {};

// Example: life cycle S, sort number 0, kind "pl", number "7" and revision Z give S + 0 + PL + 007
// + Z + .P21. The number is padded to three digits, "12a" counts as 012 and "x" as 000. An empty
// number or a one-letter kind gives no name at all. The extension comes from the last path
// component only, so the dot in the folder "d.x" adds none.
TEST_F(DrawPage, TheFileNameIsBuiltFromTheParts) {
  struct Case {
    const char* path;
    const char* type;
    const char* num;
    const char* name;  // the built file name
  } cases[] = {
      {"C:\\d\\a.p21", "pl", "7", "S0PL007Z.P21"}, {"C:\\d\\a.p21", "PL", "12a", "S0PL012Z.P21"},
      {"C:\\d\\a.p21", "PL", "x", "S0PL000Z.P21"}, {"C:\\d\\a.p21", "PL", "", ""},
      {"C:\\d\\a.p21", "P", "7", ""},              {"C:\\d.x\\plain", "PL", "7", "S0PL007Z"},
  };
  // The nodes outlive the page that is bound to them.
  std::vector<std::unique_ptr<CNodeOb>> nodes;
  PageHost<CDrawing16Page1> host("TERRAK");
  for (const Case& c : cases) {
    nodes.emplace_back(Drawing(c.path));
    CNodeOb* d = nodes.back().get();
    CDrawing16Page1& page = host.page;
    page.SetData(d);
    // From the second case on, the field still holds the number typed before, so this proves that
    // binding loads the new node's value.
    EXPECT_EQ(Text(&page, 1149), "7");
    Choose(&page, 1129, "S:測量");
    Choose(&page, 1242, "0");
    Choose(&page, 1184, "Z");
    // The kind needs no Erase: the new node has no kind attribute, so binding has to empty the
    // field. A leftover "PL" would make the comparison with the upper-case text fail.
    Type(&page.m_edtDrawType, c.type);
    Erase(&page.m_edtNum);
    Type(&page.m_edtNum, c.num);
    std::string upper = c.type;
    for (char& ch : upper) ch = (char)toupper(ch);
    EXPECT_EQ(Text(&page, 1131), upper) << c.type;
    EXPECT_EQ(Text(&page, 1206), c.name) << c.path << c.type << c.num;
    // The name is stored in its node and the parts in its attributes.
    CNodeOb* file = d->GetChild("図面ファイル名");
    EXPECT_EQ(ChildText(d, "図面ファイル名"), c.name);
    EXPECT_EQ(Att(file, "ライフサイクル"), "S");
    EXPECT_EQ(Att(file, "整理番号"), "0");
    EXPECT_EQ(Att(file, "図面種類"), upper);
    EXPECT_EQ(Att(file, "改定履歴"), "Z");
    // The number node keeps the typed text, such as "12a"; only the file name gets the padded
    // digits.
    EXPECT_EQ(ChildText(d, "図面番号"), c.num);
    page.SetData(nullptr);  // changes nothing
    EXPECT_EQ(Text(&page, 1206), c.name);
  }
}

// Each standard's installed control definitions fill the three lists of the
// drawing name page, and the parts chosen in them build the file name.
template <typename Page>
void BuildFromShippedLists(const char* code, const char* prefix, const char* kind) {
  SCOPED_TRACE(code);
  // No ProgramDir exists here, so the variable still names the real program folder. The caller has
  // checked that it is set; a null would not be a valid string.
  const std::string cfg = std::string(getenv("SUITE_BIN_DIR")) + "/MastSet/" + prefix + "_ctrl.cfg";
  CNodeOb* tree = LoadXmlFile(CString(win::FromUtf8(cfg).c_str()));
  // A fatal failure leaves only this function, so the caller's loop still goes on to the remaining
  // standards.
  ASSERT_NE(nullptr, tree) << cfg;
  DocFrame frame(code);
  // The document takes ownership and drops its empty definitions, the "etc" node included. This
  // has to happen before the sheet is created.
  frame.doc.SetCtrlData(tree);
  CDrawingSheetBase sheet;
  Page page;
  sheet.SetDataName(kind);
  sheet.AddPage(&page);
  frame.frame->ShowWindow(SW_SHOW);
  ASSERT_TRUE(sheet.Create(frame.view, WS_CHILD | WS_VISIBLE, 0));
  Pump();
  EXPECT_EQ(page.m_cmbLifeCycle.GetCount(), 4);
  EXPECT_EQ(page.m_cmbSortNum.GetCount(), 36);
  EXPECT_EQ(page.m_cmbHistory.GetCount(), 36);
  std::unique_ptr<CNodeOb> d(Drawing("C:\\d\\a.p21"));
  page.SetData(d.get());
  // The installed items have a space after the letter where PageHost's have a colon. Choose needs
  // the exact text, yet the part is "C" either way.
  Choose(&page, 1129, "C 施工");
  Choose(&page, 1242, "1");
  Type(&page.m_edtDrawType, "pl");
  EXPECT_EQ(Text(&page, 1206), "");  // no revision yet
  // The revision was the last part missing. C + 1 + PL + 007 + 0 gives C1PL0070, so the final 0 is
  // the revision and not a fourth digit of the number.
  Choose(&page, 1184, "0");
  EXPECT_EQ(Text(&page, 1206), "C1PL0070.P21");
  EXPECT_EQ(ChildText(d.get(), "図面ファイル名"), "C1PL0070.P21");
  CNodeOb* file = d->GetChild("図面ファイル名");
  EXPECT_EQ(Att(file, "ライフサイクル"), "C");
  EXPECT_EQ(Att(file, "整理番号"), "1");
  EXPECT_EQ(Att(file, "改定履歴"), "0");
  // 最終 takes the last revision.
  AfxTestHook::Click(&page, 1186);
  EXPECT_EQ(Text(&page, 1206), "C1PL007Z.P21");
  // Locals are destroyed in reverse order, so the drawing would be deleted before the sheet.
  // Closing the window here means no page window outlives the node it shows.
  sheet.DestroyWindow();
}

TEST_F(DrawPage, TheInstalledDefinitionsOfEveryStandardBuildTheFileName) {
  const char* bin = getenv("SUITE_BIN_DIR");
  // One file decides whether the whole set counts as installed. If another standard's file is
  // missing, the test fails in BuildFromShippedLists instead of being skipped.
  if (!bin || !std::filesystem::exists(std::string(bin) + "/MastSet/terrak_ctrl.cfg"))
    GTEST_SKIP() << "the standards' set-up files are not installed in " << (bin ? bin : "(no SUITE_BIN_DIR)");
  // The columns are the standard code, the prefix of its definition file and the data name. The
  // prefix is not always the code in lower case: AGRINTERRAK reads agrinterrak17. Both tables mix
  // "drawings" and "drawingf", so each page class is tried with both.
  const char* d03[][3] = {{"TERRAK", "terrak", "drawings"},
                          {"AGRINTERRAK", "agrinterrak17", "drawingf"},
                          {"HARBOTERRAK", "harboterrak", "drawings"},
                          {"VOLTRA16", "voltra16", "drawingf"},
                          {"AGRINVOLTRA17", "agrinvoltra17", "drawings"}};
  for (auto& c : d03) BuildFromShippedLists<CDrawing16Page1>(c[0], c[1], c[2]);
  const char* d02[][3] = {{"LANDOR", "landor", "drawings"}, {"AGRIN", "agrin", "drawingf"},
                          {"AQUOR", "aquor", "drawings"},   {"HARBO", "harbo", "drawingf"},
                          {"VOLTRA", "voltra", "drawings"}};
  for (auto& c : d02) BuildFromShippedLists<CDrawingPage1>(c[0], c[1], c[2]);
}

TEST_F(DrawPage, BindingShowsTheStoredPartsWithoutRebuildingTheName) {
  std::unique_ptr<CNodeOb> d(
      Drawing("C:\\d\\a.p21", {{"ライフサイクル", "d"}, {"整理番号", "3"}, {"図面種類", "pl"}, {"改定履歴", "A"}}));
  std::unique_ptr<CNodeOb> e(Drawing("C:\\d\\b.p21", {{"ライフサイクル", "X"}, {"図面種類", "PL"}}));
  // The host is declared after both nodes so that the page is destroyed before the data it is
  // bound to.
  PageHost<CDrawingPage1> host("VOLTRA");
  CDrawingPage1& page = host.page;
  d->GetChild("図面ファイル名")->AddChild(CString("STORED.P21"), (UINT)CNodeOb::NODE_TEXT);
  page.SetData(d.get());
  EXPECT_EQ(Text(&page, 1129), "D:設計");  // the prefix search ignores case
  EXPECT_EQ(Text(&page, 1242), "3");
  EXPECT_EQ(Text(&page, 1184), "A");
  EXPECT_EQ(Text(&page, 1131), "PL");
  // Binding writes the upper-case kind back into the node, even though it leaves the stored name
  // alone.
  EXPECT_EQ(Att(d->GetChild("図面ファイル名"), "図面種類"), "PL");
  EXPECT_EQ(Text(&page, 1206), "STORED.P21");
  // "最終" takes revision Z and builds the name.
  AfxTestHook::Click(&page, 1186);
  EXPECT_EQ(Text(&page, 1184), "Z");
  // The name uses the letter of the selected item, so the stored lower-case "d" becomes D: D + 3 +
  // PL + 007 + Z.
  EXPECT_EQ(Text(&page, 1206), "D3PL007Z.P21");
  EXPECT_EQ(Att(d->GetChild("図面ファイル名"), "改定履歴"), "Z");

  // A stored life cycle no item begins with: no selection, the stored name
  // stays until a part changes, and then no name can be built.
  e->GetChild("図面ファイル名")->AddChild(CString("KEPT.P21"), (UINT)CNodeOb::NODE_TEXT);
  page.SetData(e.get());
  EXPECT_EQ(host.page.m_cmbLifeCycle.GetCurSel(), CB_ERR);
  EXPECT_EQ(Text(&page, 1206), "KEPT.P21");
  Choose(&page, 1242, "1");
  EXPECT_EQ(Text(&page, 1206), "");
  EXPECT_EQ(ChildText(e.get(), "図面ファイル名"), "");
  // The unmatched letter survives: changing the sort number does not write the empty life cycle
  // selection over it, although the stored name has been cleared.
  EXPECT_EQ(Att(e->GetChild("図面ファイル名"), "ライフサイクル"), "X");
}

// The cases cover three outcomes: a typed kind replaces the stored added kind, a kind picked from
// the lists empties both its texts but keeps the node, and for MEKAN16 the node is gone
// afterwards.
TEST_F(DrawPage, TheDrawingKindButtonKeepsTheAddedKindOfCivilStandards) {
  struct Case {
    const char* code;
    bool other;  // the other mode with a summary
    const char* kind;
    const char* value;
    const char* cont;
    bool nodeKept;
  } cases[] = {
      {"TERRAK", true, "XY", "XY", "独自の図面", true},
      {"HARBOTERRAK", false, "PL", "", "", true},
      {"MEKAN16", false, "PL", "", "", false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CNodeOb> d(Drawing("C:\\d\\a.p21"));
    PageHost<CDrawing16Page1> host(c.code);
    CNodeOb* add = d->GetChild("追加図面種類");
    // The added kind is filled beforehand so that both replacing and emptying it can be seen.
    add->SetChildText("追加図面種類-略語", "OL");
    add->SetChildText("追加図面種類-概要", "前の図面");
    host.page.SetData(d.get());
    AfxTestHook hook;
    bool civil = std::string(c.code) != "MEKAN16";
    // The answer is registered before the click because the dialog opens and closes while the
    // click is still being handled.
    hook.AnswerDialog(civil ? 25124 : 25039, [&](CDialog* dlg) {
      if (civil) {
        // Opened with the stored added kind.
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25158), "OL");
        EXPECT_EQ(AfxTestHook::GetText(dlg, 25159), "前の図面");
      }
      if (c.other) {
        AfxTestHook::SetText(dlg, 25158, c.kind);
        AfxTestHook::SetText(dlg, 25159, c.cont);
        return AfxTestHook::Click(dlg, IDOK);
      }
      if (civil) AfxTestHook::Click(dlg, 25192);
      // LB_SETCURSEL sends no notification, so each selection is followed by its message. The
      // first list reports its change before the second is touched, and the double-click takes the
      // place of OK on this path.
      dlg->SendDlgItemMessage(1182, LB_SETCURSEL, 0);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1182, LBN_SELCHANGE), (LPARAM)dlg->GetDlgItem(1182)->GetSafeHwnd());
      dlg->SendDlgItemMessage(1100, LB_SETCURSEL, 0);
      dlg->SendMessage(WM_COMMAND, MAKEWPARAM(1100, LBN_DBLCLK), (LPARAM)dlg->GetDlgItem(1100)->GetSafeHwnd());
      return -1;
    });
    AfxTestHook::Click(&host.page, 1098);
    EXPECT_EQ(Text(&host.page, 1131), c.kind) << c.code;
    EXPECT_EQ(Att(d->GetChild("図面ファイル名"), "図面種類"), c.kind) << c.code;
    ASSERT_EQ(d->GetChild("追加図面種類") != nullptr, c.nodeKept) << c.code;
    if (c.nodeKept) {
      EXPECT_EQ(ChildText(d->GetChild("追加図面種類"), "追加図面種類-略語"), c.value) << c.code;
      EXPECT_EQ(ChildText(d->GetChild("追加図面種類"), "追加図面種類-概要"), c.cont) << c.code;
    }
  }
}

TEST_F(DrawPage, ATypedWorkTypeOfACivilStandardAsksForTheDrawingKind) {
  for (int answer : {IDNO, IDYES}) {
    std::unique_ptr<CNodeOb> d(Drawing("C:\\d\\a.p21"));
    PageHost<CDrawing16Page1> host("HARBOTERRAK");
    // The list of work types is empty, so the new one can only come from the dialog's text fields.
    // Writing the file now is early enough, since the dialog opens on the later click.
    host.dir.Write("MastSet/contype.cfg", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<contype/>\n");
    host.page.SetData(d.get());
    EXPECT_EQ(Text(&host.page, 25150), "1");
    EXPECT_EQ(Text(&host.page, 25151), "道路改良");
    AfxTestHook hook;
    hook.AnswerDialog(25119, [&](CDialog* dlg) {
      AfxTestHook::Click(dlg, 25176);
      AfxTestHook::SetText(dlg, 25158, "650");
      AfxTestHook::SetText(dlg, 25159, "独自の工種");
      return AfxTestHook::Click(dlg, IDOK);
    });
    hook.AnswerMessageBox(answer);
    // Only the IDYES pass uses this answer. Cancelling is enough, because the count below checks
    // just that the kind dialog was opened.
    hook.AnswerDialog(25124, IDCANCEL);
    AfxTestHook::Click(&host.page, 25152);
    EXPECT_EQ(Text(&host.page, 25150), "650");
    EXPECT_EQ(Text(&host.page, 25151), "独自の工種");
    EXPECT_EQ(ChildText(d.get(), "対象工種-数値"), "650");
    EXPECT_EQ(ChildText(d.get(), "対象工種-概要"), "独自の工種");
    int boxes = 0, kinds = 0;
    for (const AfxShownRecord& r : hook.Shown()) {
      if (r.kind == AfxShownRecord::MessageBox) {
        ++boxes;
        EXPECT_EQ(r.icon, (UINT)MB_ICONINFORMATION);
        EXPECT_NE(r.text.find("図面種類を選択しますか？"), std::string::npos);
      }
      // The comparison adds 1 for each shown dialog with this id. The question must appear once in
      // both passes, the kind dialog only after Yes.
      kinds += r.kind == AfxShownRecord::Dialog && r.dialogId == 25124;
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(kinds, answer == IDYES ? 1 : 0);
  }
}

TEST_F(DrawPage, SelectionByPathReadOnlyLayoutAndTabHighlight) {
  std::unique_ptr<CNodeOb> d(Drawing("C:\\d\\a.p21"));
  PageHost<CDrawing16Page1> host("TERRAK");
  CDrawing16Page1& page = host.page;
  page.SetData(d.get());
  CTabCtrl* tabs = host.sheet.GetTabControl();
  auto lit = [&](int i) { return (tabs->GetItemState(i, TCIS_HIGHLIGHTED) & TCIS_HIGHLIGHTED) != 0; };
  // The active page's tab is painted highlighted.
  auto tabColour = [&](int i) {
    CRect r;
    tabs->GetItemRect(i, &r);
    QImage shot = Q(tabs)->grab().toImage();
    // The point lies at the same offset within each tab, so the colours of two tabs can be
    // compared directly.
    return shot.pixel(r.left + 3, r.top + r.Height() / 2);
  };
  EXPECT_TRUE(lit(0));
  const QRgb lighted = tabColour(0);
  host.sheet.SetActivePage(1);
  EXPECT_FALSE(lit(0));
  EXPECT_NE(tabColour(1), lighted);  // selected as well, not highlighted

  // An unknown path returns 0 and leaves the second page active. A known one returns 1, brings its
  // page to the front and puts the focus in the control, which is checked after pending events
  // have run.
  EXPECT_EQ(page.SelectEditCtrl("図面情報\\無い", -1), 0);
  EXPECT_EQ(host.sheet.GetActiveIndex(), 1);
  EXPECT_EQ(page.SelectEditCtrl("図面情報\\図面番号", 5), 1);
  EXPECT_EQ(host.sheet.GetActiveIndex(), 0);
  Pump();
  EXPECT_EQ(CWnd::GetFocus(), &page.m_edtNum);

  auto shown = [&](UINT id) { return page.GetDlgItem(id)->IsWindowVisible() != FALSE; };
  EXPECT_FALSE(shown(14004));
  EXPECT_FALSE(shown(1150));
  // Read-only mode hides the number edit 1149 and shows the same value in 1150. The name edit
  // turns read-only, the file name stays visible, and the work type button is disabled as well as
  // hidden. ReadOnlyCon(0) must undo this.
  page.ReadOnlyCon(1);
  EXPECT_TRUE(shown(14004));
  EXPECT_EQ(Text(&page, 1150), "7");
  for (UINT id : {1129u, 1242u, 1131u, 1098u, 1149u, 1184u, 1186u, 14005u, 14010u, 25152u}) EXPECT_FALSE(shown(id)) << id;
  EXPECT_TRUE(shown(1206));
  EXPECT_TRUE(page.m_edtName.GetStyle() & ES_READONLY);
  EXPECT_FALSE(page.GetDlgItem(25152)->IsWindowEnabled());
  page.ReadOnlyCon(0);
  EXPECT_FALSE(shown(14004));
  EXPECT_FALSE(shown(1150));
  for (UINT id : {1129u, 1242u, 1131u, 1098u, 1149u, 1184u, 1186u, 14005u, 25152u}) EXPECT_TRUE(shown(id)) << id;
  EXPECT_FALSE(page.m_edtName.GetStyle() & ES_READONLY);
  EXPECT_TRUE(page.GetDlgItem(1098)->IsWindowEnabled());
}

// History entries of the name and file name edits; the older family keeps
// the file name's history as well.
template <typename Page>
std::vector<std::string> SavedHistories(const char* code) {
  std::unique_ptr<CNodeOb> d(Drawing("C:\\d\\a.p21"));
  PageHost<Page> host(code);
  // Only these two controls get a history node, so only they can appear in the result.
  CNodeOb* hist = El(host.frame.doc.GetHistoryData(), "history_data", {{"data_name", "drawings"}});
  for (const char* name : {"draw_name", "draw_filename"}) El(hist, "history", {{"name", name}});
  // The sheet picked its nodes when it was made: make it again.
  host.sheet.DestroyWindow();
  host.sheet.Create(host.frame.view, WS_CHILD | WS_VISIBLE, 0);
  Pump();
  d->GetChild("図面ファイル名")->AddChild(CString("F.P21"), (UINT)CNodeOb::NODE_TEXT);
  host.page.SetData(d.get());
  // Focus visits each edit in turn. The drawer edit comes last so that the file name edit loses
  // the focus too before the history is saved.
  for (CWnd* w : {(CWnd*)&host.page.m_edtName, (CWnd*)&host.page.m_edtFileName, (CWnd*)&host.page.m_edtDrawer}) {
    w->SetFocus();
    Pump();
  }
  host.page.SaveHistoryCandidate();
  std::vector<std::string> out;
  for (int i = 0; i < hist->GetChildCnt(); ++i) {
    CNodeOb* h = hist->GetChild(i);
    for (int j = 0; j < h->GetChildCnt(); ++j) out.push_back(Att(h, "name") + "=" + std::string(attrtest::Text(h->GetChild(j))));
  }
  return out;
}

TEST_F(DrawPage, HistoryIsSavedFromTheControlsThatKeepIt) {
  auto older = SavedHistories<CDrawingPage1>("VOLTRA");
  // Entries come back in node order, draw_name first; sorting puts draw_filename first, as the
  // expected list has it.
  std::sort(older.begin(), older.end());
  EXPECT_EQ(older, (std::vector<std::string>{"draw_filename=F.P21", "draw_name=平面図"}));
  auto newer = SavedHistories<CDrawing16Page1>("TERRAK");
  // The file name had a text and a history node here as well, so its absence shows that this page
  // class does not save it.
  EXPECT_EQ(newer, (std::vector<std::string>{"draw_name=平面図"}));
}

// The data list of the drawings binder, as the frame shows it beside the
// sheet.
class CShownList : public CDataListViewBase {
 public:
  using CDataListViewBase::OnInitialUpdate;
  using CDataListViewBase::OnUpdate;
};

TEST_F(DrawPage, ATypedNameShowsAtOnceInTheSelectedRowOfTheShownList) {
  // The binder is declared before the host, so the page bound to one of its records goes first.
  // The pointers in recs only refer into this tree.
  std::unique_ptr<CNodeOb> binder(El(nullptr, "発注図面", {{"data_name", "drawings"}, {"item_type", "binder"}}));
  CNodeOb* recs[2];
  for (int i = 0; i < 2; ++i) {
    recs[i] = binder->AddChild(Drawing("C:\\d\\a.p21"));
    recs[i]->AddAtt("item_type", "file");
    recs[i]->AddAtt("no", i ? "2" : "1");
  }
  PageHost<CDrawingPage1> host("VOLTRA");
  CNodeOb* lists = El(nullptr, "list_data");
  CNodeOb* setting = El(lists, "list", {{"data_name", "drawings"}});
  CNodeOb* cols = El(setting, "column");
  El(cols, "c", {{"no", "0"}, {"name", "No"}, {"data_path", ""}, {"data_name", "number"}, {"width", "40"}});
  El(cols, "c", {{"no", "1"}, {"name", "図面名"}, {"data_path", "図面情報\\図面名"}, {"data_name", "title"}, {"width", "120"}});
  // The document owns the settings from here on. They are in place before the list view is created
  // and initialised.
  host.frame.doc.SetListData(lists);
  // A CView deletes itself once its window is destroyed, so nothing here deletes the list.
  auto* list = new CShownList;
  list->SetDataName("drawings");
  host.frame.doc.AddView(list);
  ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 420, 600, 600), host.frame.frame,
                           AFX_IDW_PANE_FIRST + 1, nullptr));
  list->OnInitialUpdate();
  list->OnUpdate(nullptr, HINT_DLV_START, nullptr);
  list->InitViewListData(binder.get());
  host.frame.frame->SetActiveView(list);
  // The list's timer fills the later columns.
  for (DWORD end = ::GetTickCount() + 300; ::GetTickCount() < end;) Pump();
  CListCtrl* rows = list->GetListCtrl();
  ASSERT_EQ(rows->GetItemCount(), 2);
  EXPECT_EQ(std::string(rows->GetItemText(1, 1)), "平面図");
  // The page's edit is expected to reach the selected row, so the selected row has to be that of
  // recs[1], the record bound next.
  rows->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);

  host.page.SetData(recs[1]);
  // Nothing is erased and the caret is at the start, so "B" lands in front of the old name. There
  // is no Pump before the checks: the row has to change while the key is being handled. Row 0
  // began with the same name and must keep it.
  Type(&host.page.m_edtName, "B");
  EXPECT_EQ(ChildText(recs[1], "図面名"), "B平面図");
  EXPECT_EQ(std::string(rows->GetItemText(1, 1)), "B平面図");
  EXPECT_EQ(std::string(rows->GetItemText(0, 1)), "平面図");
  // The list's rows point into the binder: the list goes first.
  list->DestroyWindow();
}

}  // namespace
