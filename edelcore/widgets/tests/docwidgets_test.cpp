// The options dialog with its caption band, the sortable list, the splitter
// bar, the program runner and the progress dialog, driven through input
// events and judged on what they paint and send.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QWidget>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "widgets/ExcuteAndWait.h"
#include "widgets/SettingsDialog.h"
#include "widgets/SortListCtrl.h"
#include "widgets/SplitterControl.h"

namespace {

// Gives null for a missing or windowless CWnd, so callers that cannot be sure of the window have
// to test the result.
QWidget* Q(CWnd* w) { return w && w->GetSafeHwnd() ? static_cast<QWidget*>(AfxGetQWidget(w->m_hWnd)) : nullptr; }

// Handling Qt events can post further window messages, hence the second round after them.
void Pump() {
  AfxPumpPendingMessages();
  QCoreApplication::processEvents();
  AfxPumpPendingMessages();
}

// Turns Qt's pixel into a COLORREF, whose bytes are in another order, so that it compares directly
// with RGB() and GetSysColor values.
COLORREF Px(const QImage& img, int x, int y) {
  QRgb c = img.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A top-level window that records the WM_NOTIFY codes and private
// messages it receives.
class Recorder : public CWnd {
 public:
  struct Got {
    UINT msg;
    UINT code;
    WPARAM wParam;
    int delta;
  };
  std::vector<Got> got;
  // The one private message to record besides WM_NOTIFY; 0 records none.
  UINT watch = 0;
  BOOL Make(int w = 600, int h = 400) {
    return CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, w, h), nullptr, 0);
  }
  bool Received(UINT msg) const {
    for (const Got& g : got)
      if (g.msg == msg) return true;
    return false;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NOTIFY) {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      // Only the splitter's message carries the larger structure with a distance. Reading it for
      // another code would run past the end of a plain NMHDR.
      int delta = nm->code == CSplitterControl::SPN_SIZED ? reinterpret_cast<SPC_NMHDR*>(lParam)->delta : 0;
      got.push_back({message, nm->code, wParam, delta});
    } else if (watch && message == watch) {
      // A watched message ends here, while notifications are recorded and still get the default
      // handling.
      got.push_back({message, 0, wParam, 0});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// ---- Options dialog -------------------------------------------------------

// A dialog page with one edit box whose text reaches m_text on OK.
class CTestPage : public CDialog {
  DECLARE_DYNCREATE(CTestPage)
 public:
  CTestPage() : CDialog(1001) {}
  CString m_text;
  // Holds a copy, because the header belongs to the sender and need not outlive the call.
  NMHDR m_lastNotify = {};

 protected:
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1002, m_text); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    m_lastNotify = *reinterpret_cast<NMHDR*>(lParam);
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
};
IMPLEMENT_DYNCREATE(CTestPage, CDialog)

// A plain window page: not a dialog, created through CreateWnd.
class CTestWndPage : public CWnd {
  DECLARE_DYNCREATE(CTestWndPage)
 public:
  // Counts the living pages of this class, so a test can tell whether destroying the window also
  // freed the object.
  static int s_alive;
  CTestWndPage() { ++s_alive; }
  ~CTestWndPage() override { --s_alive; }

 protected:
  // The object goes with its window, so it must be made on the heap and nobody may delete it
  // afterwards.
  void PostNcDestroy() override { delete this; }
};
IMPLEMENT_DYNCREATE(CTestWndPage, CWnd)
int CTestWndPage::s_alive = 0;

// Walks the siblings from the given item and puts each one's children right after it, two spaces
// deeper per level. A null item gives an empty list, which ends the recursion.
std::vector<std::string> TreeTexts(CTreeCtrl& tree, HTREEITEM item, const std::string& indent = "") {
  std::vector<std::string> out;
  for (; item; item = tree.GetNextSiblingItem(item)) {
    out.push_back(indent + (LPCTSTR)tree.GetItemText(item));
    for (const std::string& s : TreeTexts(tree, tree.GetChildItem(item), indent + "  ")) out.push_back(s);
  }
  return out;
}

// Clicks a tree item's text as the user would.
void ClickItem(CTreeCtrl& tree, HTREEITEM item) {
  CRect rc;
  // With TRUE the rectangle covers only the item's text, so the click cannot land on the expand
  // button. The assertion returns from this helper alone; the calling test runs on.
  ASSERT_TRUE(tree.GetItemRect(item, &rc, TRUE));
  QWidget* q = Q(&tree);
  QTreeView* view = qobject_cast<QTreeView*>(q);
  // The control's widget may be the tree view itself or contain it.
  if (!view) view = q->findChild<QTreeView*>();
  QWidget* target = view ? view->viewport() : q;
  // The item's rectangle is relative to the control, while Qt delivers clicks to the viewport
  // inside it, so the point has to be mapped over.
  QPoint at = target->mapFrom(q, QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
  Pump();
}

}  // namespace

TEST(SettingsDialog, TreeNestsPagesByPageAndByCaption) {
  CSettingsDialog dlg;
  // The title is set before the window exists and must reach its caption when it is made; the
  // callback reads it back from there.
  dlg.SetTitle("オプション");
  CWnd* general = dlg.AddPage(RUNTIME_CLASS(CTestPage), "General", 1001, (CWnd*)nullptr, "Basic switches");
  ASSERT_NE(general, nullptr);
  EXPECT_NE(dlg.AddPage(RUNTIME_CLASS(CTestPage), "Colours", 1001, general, "Text colours"), nullptr);
  dlg.AddPage(RUNTIME_CLASS(CTestPage), "Fonts", 1001, "GENERAL");       // parent by caption, other case
  dlg.AddPage(RUNTIME_CLASS(CTestPage), "Orphan", 1001, "No such page");  // unmatched: top level
  dlg.AddPage(nullptr, "Title only", 0, (CWnd*)nullptr, "Nothing below");

  AfxTestHook hook;
  std::vector<std::string> tree;
  CString caption, shownCaption;
  // The callback runs while DoModal is showing the dialog. What it learns is copied into the
  // locals above, since the window is gone by the time they are checked.
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    auto* s = static_cast<CSettingsDialog*>(d);
    tree = TreeTexts(s->m_TreeCtrl, s->m_TreeCtrl.GetRootItem());
    s->GetWindowText(caption);
    s->m_CaptionBarCtrl.GetWindowText(shownCaption);
    // The dialog exists: no more pages.
    EXPECT_EQ(s->AddPage(RUNTIME_CLASS(CTestPage), "Late", 1001, (CWnd*)nullptr, nullptr), nullptr);
    // The late AddPage returned null and must not have been counted either: four pages and one
    // bare title make five.
    EXPECT_EQ(s->GetPageCount(), 5);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(tree, (std::vector<std::string>{"General", "  Colours", "  Fonts", "Orphan", "Title only"}));
  EXPECT_EQ(std::string(caption), "オプション");
  EXPECT_EQ(std::string(shownCaption), "General");  // the first page shows at opening
  EXPECT_FALSE(dlg.GetClickedOkFlg());
  EXPECT_EQ(dlg.GetPageCount(), 0);  // Cancel destroyed the pages
}

TEST(SettingsDialog, SelectingAPageSwapsPagesAndCaptionsAndOkSavesThem) {
  CSettingsDialog dlg;
  dlg.SetLogoText("LOGO");
  auto* first = static_cast<CTestPage*>(dlg.AddPage(RUNTIME_CLASS(CTestPage), "First", 1001, (CWnd*)nullptr, "One"));
  auto* second =
      static_cast<CTestPage*>(dlg.AddPage(RUNTIME_CLASS(CTestPage), "Second", 1001, (CWnd*)nullptr, "Two two"));
  dlg.AddPage(nullptr, "Heading", 0, (CWnd*)nullptr, "Only a heading");
  ASSERT_NE(second, nullptr);
  CString secondText;
  AfxTestHook hook;
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    auto* s = static_cast<CSettingsDialog*>(d);
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(second->GetSafeHwnd(), nullptr);  // made on first display
    // The lookup is given in lower case although the page is called Second, so it also covers
    // matching without regard to case.
    ClickItem(s->m_TreeCtrl, s->FindItem(CString("second")));
    EXPECT_FALSE(first->IsWindowVisible());
    EXPECT_TRUE(second->IsWindowVisible());
    CRect pageRc;
    second->GetWindowRect(&pageRc);
    s->ScreenToClient(&pageRc);
    // The page is made to fill the frame exactly, so both rectangles are compared in the dialog's
    // client coordinates.
    EXPECT_EQ(pageRc, s->m_FrameRect);
    CString cap;
    s->m_CaptionBarCtrl.GetWindowText(cap);
    EXPECT_EQ(std::string(cap), "Second");
    EXPECT_EQ(std::string(s->m_CaptionBarCtrl.GetInfoText()), "Two two");
    EXPECT_EQ(std::string(s->m_CaptionBarCtrl.GetConstantText()), "LOGO");

    // The band paints its gradient: white at the left, light blue or white
    // (without visual styles) at the right, with the caption in between.
    QImage band = Q(&s->m_CaptionBarCtrl)->grab().toImage();
    // Sampled near the bottom edge, away from the caption text at the top left.
    EXPECT_EQ(Px(band, 1, band.height() - 2), RGB(255, 255, 255));
    COLORREF right = Px(band, band.width() - 2, band.height() - 2);
    COLORREF end = s->m_CaptionBarCtrl.m_clrGradientEnd;
    // A tolerance of 2 per channel, as a gradient sampled just short of its end need not have
    // reached the end colour exactly.
    EXPECT_NEAR(GetRValue(right), GetRValue(end), 2);
    EXPECT_NEAR(GetGValue(right), GetGValue(end), 2);
    EXPECT_NEAR(GetBValue(right), GetBValue(end), 2);
    // Smoothed glyph edges blend with the background, so a dark pixel counts as text as well as
    // one in the exact text colour.
    bool textPainted = false;
    for (int y = 5; y < 20 && !textPainted; ++y)
      for (int x = 5; x < 40 && !textPainted; ++x)
        textPainted = Px(band, x, y) == s->m_CaptionBarCtrl.m_clrText ||
                      GetRValue(Px(band, x, y)) < 128;
    EXPECT_TRUE(textPainted);

    // A title without a page: the second page goes, the caption stays.
    ClickItem(s->m_TreeCtrl, s->FindItem(CString("Heading")));
    EXPECT_FALSE(second->IsWindowVisible());
    s->m_CaptionBarCtrl.GetWindowText(cap);
    EXPECT_EQ(std::string(cap), "Heading");

    // Leaving the page hid it but kept its window, so its edit box can still be filled before OK.
    second->SetDlgItemText(1002, "typed");
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.GetClickedOkFlg());
  // OK destroys the pages as Cancel does, so the page pointers taken above must not be used from
  // here on.
  EXPECT_EQ(dlg.GetPageCount(), 0);
}

// A page's explanation of several paragraphs breaks inside the band and
// shows whole: ink reaches down to its fifth line and none runs into the
// band's right margin.
TEST(SettingsDialog, ALongExplanationShowsWholeInsideTheBand) {
  CSettingsDialog dlg;
  dlg.AddPage(RUNTIME_CLASS(CTestPage), "Versions", 1001, (CWnd*)nullptr,
              "ファイルの追加時に自動入力を行います。\n"
              "ファイルの拡張子毎に設定できますので、必要に応じて編集を行ってください。拡張子毎の設定は一覧で確かめられます。\n"
              "出力ボタンで登録されている拡張子を出力します。\n"
              "取り込みボタンで取り込むこともできます。");
  AfxTestHook hook;
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    auto* s = static_cast<CSettingsDialog*>(d);
    Pump();
    QImage band = Q(&s->m_CaptionBarCtrl)->grab().toImage();
    // The band's background is light, so a red value below 128 can only come from text.
    auto ink = [&](int x, int y) { return GetRValue(Px(band, x, y)) < 128; };
    int lastInk = -1;
    bool marginInk = false;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x)
        if (ink(x, y)) {
          lastInk = y;
          // The last three columns count as the right margin.
          if (x >= band.width() - 3) marginInk = true;
        }
    // The sum is 77. The text has only four paragraphs, so ink below that row also shows that the
    // long second one was wrapped and not cut off.
    EXPECT_GT(lastInk, 25 + 4 * 13) << "band height " << band.height();
    EXPECT_FALSE(marginInk);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(SettingsDialog, WithANotifyWindowOkAndCancelAreReportedAndTheDialogStays) {
  Recorder owner;
  ASSERT_TRUE(owner.Make());
  // Without this the closing message would pass through the recorder unrecorded.
  owner.watch = CSettingsDialog::WM_SETTINGS_CLOSE;
  auto* dlg = new CSettingsDialog(&owner);
  auto* page = static_cast<CTestPage*>(dlg->AddPage(RUNTIME_CLASS(CTestPage), "Page", 1001, (CWnd*)nullptr, ""));
  dlg->AddPage(RUNTIME_CLASS(CTestWndPage), "Window page", 0, (CWnd*)nullptr, "A view");
  // Creates the dialog without a modal loop, so the test itself clicks and pumps, and also has to
  // destroy it.
  ASSERT_TRUE(dlg->Create());
  page->SetDlgItemText(1002, "kept");
  AfxTestHook::Click(dlg, IDOK);
  Pump();
  EXPECT_EQ(page->m_text, "kept");  // OK saved the page
  AfxTestHook::Click(dlg, IDCANCEL);
  Pump();
  // One message per button and nothing else: wParam 1 reports OK and 2 reports Cancel.
  ASSERT_EQ(owner.got.size(), 2u);
  EXPECT_EQ(owner.got[0].wParam, 1u);
  EXPECT_EQ(owner.got[1].wParam, 2u);
  EXPECT_TRUE(::IsWindow(dlg->m_hWnd));
  EXPECT_FALSE(dlg->GetClickedOkFlg());

  // Help goes to the shown page as a property page's help notification.
  dlg->SendMessage(WM_COMMAND, ID_HELP, 0);
  EXPECT_EQ(page->m_lastNotify.hwndFrom, dlg->m_hWnd);
  EXPECT_EQ(page->m_lastNotify.idFrom, (UINT_PTR)CSettingsDialog::IDD);
  // The code field is unsigned, so the negative notification number has to be converted before
  // comparing.
  EXPECT_EQ(page->m_lastNotify.code, (UINT)-205);

  // A window page is made through CreateWnd, inside the page frame.
  ClickItem(dlg->m_TreeCtrl, dlg->FindItem(CString("window page")));
  // Pages are numbered from 0 in the order they were added, so 1 is the window page. The click
  // above has to come first, because a page's window is made when it is first shown.
  const _PageInfo* info = dlg->GetPage(1);
  ASSERT_NE(info->pWnd->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(info->bViewClass);
  EXPECT_FALSE(info->pWnd->GetStyle() & WS_BORDER);
  EXPECT_EQ(CTestWndPage::s_alive, 1);
  // The pages are destroyed while the dialog still lives, so the count can be checked on its own.
  // The dialog's window then goes before the object, which is on the heap.
  dlg->DestroyPages();
  EXPECT_EQ(CTestWndPage::s_alive, 0);  // it deleted itself with its window
  dlg->DestroyWindow();
  delete dlg;
}

TEST(SettingsDialog, OpensWithoutPages) {
  CSettingsDialog dlg;
  AfxTestHook hook;
  hook.AnswerDialog(CSettingsDialog::IDD, [&](CDialog* d) {
    auto* s = static_cast<CSettingsDialog*>(d);
    EXPECT_EQ(s->m_TreeCtrl.GetCount(), 0u);
    EXPECT_EQ(s->FindItem(CString("x")), nullptr);
    return AfxTestHook::Click(d, IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.GetClickedOkFlg());
}

// ---- Sortable list --------------------------------------------------------

namespace {

// A list inside a recording parent, filled with the given headings and rows. The host is declared
// first and is therefore destroyed last, after the list that sends to it.
struct ListFixture {
  Recorder host;
  CSortListCtrl list;
  ListFixture(const std::vector<const char*>& headings, const std::vector<std::vector<const char*>>& rows) {
    host.Make();
    list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 500, 300), &host, 77);
    for (size_t c = 0; c < headings.size(); ++c) list.InsertColumn((int)c, headings[c], LVCFMT_LEFT, 100);
    for (size_t r = 0; r < rows.size(); ++r) {
      list.InsertItem((int)r, rows[r][0]);
      // Row data starts at 1 and stays with its row, so the second row carries 2. ResolveRow picks
      // its answers by these numbers.
      list.SetItemData((int)r, (DWORD_PTR)(r + 1));
      for (size_t c = 1; c < rows[r].size(); ++c) list.SetItemText((int)r, (int)c, rows[r][c]);
    }
    Pump();
  }
  void ClickHeading(int col) {
    QHeaderView* header = Q(&list)->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    // The middle of the heading, well away from the edges, where a press would start resizing the
    // column.
    int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    Pump();
  }
  // Reads the rows in the order they are shown, so the result reflects the current sorting.
  std::vector<std::string> Column(int col) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back((LPCTSTR)list.GetItemText(i, col));
    return out;
  }
};

}  // namespace

TEST(SortListCtrl, HeadingClicksSortNumericColumnsByValue) {
  struct Case {
    const char* heading;
    std::vector<const char*> texts;
    std::vector<std::string> ascending;
  };
  const Case cases[] = {
      {"ｻｲｽﾞ", {"100 KB", "9 KB", "10 KB"}, {"9 KB", "10 KB", "100 KB"}},
      {"No", {"10", "2", "1"}, {"1", "2", "10"}},
      {"ファイル件数", {"30", "4", "200"}, {"4", "30", "200"}},
      {"名前", {"b", "C", "a"}, {"a", "b", "C"}},  // text, without regard to case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    std::vector<std::vector<const char*>> rows;
    // The tested texts go into the second column, because a first click on column 0 would reverse
    // the order, as the next test shows. Compared as text, 10 KB and 100 KB would both come before
    // 9 KB.
    for (const char* t : c.texts) rows.push_back({"x", t});
    ListFixture f({"Name", c.heading}, rows);
    f.ClickHeading(1);
    EXPECT_EQ(f.Column(1), c.ascending);
    f.ClickHeading(1);  // again: descending
    std::vector<std::string> desc(c.ascending.rbegin(), c.ascending.rend());
    // A second click on the same heading has to give the exact reverse.
    EXPECT_EQ(f.Column(1), desc);
  }
}

TEST(SortListCtrl, AnotherColumnKeepsTheDirectionAndEqualNumbersGoByText) {
  ListFixture f({"No", "Name"}, {{"2", "b"}, {"1", "z"}, {"2", "a"}});
  f.ClickHeading(0);  // the sort column already: descending
  EXPECT_TRUE(f.list.IsDescending());
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"2", "2", "1"}));
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"b", "a", "z"}));  // equal numbers: text, descending
  // Moving to another column changes the sort key only; the descending order left by the first
  // click stays.
  f.ClickHeading(1);
  EXPECT_EQ(f.list.GetSortColumn(), 1);
  EXPECT_TRUE(f.list.IsDescending());
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"z", "b", "a"}));
}

TEST(SortListCtrl, SelectedRowsAndKeysReachTheParent) {
  ListFixture f({"Name"}, {{"a"}, {"b"}, {"c"}, {"d"}});
  for (int i : {0, 2, 3}) f.list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  CDWordArray rows;
  rows.Add(7);
  rows.Add(8);
  // The rows are appended to what the array already holds: two entries plus three selected rows
  // make five, and the first new one is at index 2.
  EXPECT_EQ(f.list.GetSelectedItems(&rows), 5);
  EXPECT_EQ(rows[2], 0u);
  EXPECT_EQ(rows[4], 3u);
  EXPECT_EQ(f.list.GetSelectedItems(nullptr), -1);

  f.list.SetFocus();
  Pump();
  // The keys must go to the widget that really has the focus, which may be one inside the list
  // control.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QTest::keyClick(focus, Qt::Key_Return);
  QTest::keyClick(focus, Qt::Key_Delete);
  Pump();
  std::vector<UINT> codes;
  // The list sends its parent other notifications as well, so only the two key codes are picked
  // out, in the order they arrived.
  for (const auto& g : f.host.got)
    if (g.code == CSortListCtrl::NM_SORTLIST_ENTER || g.code == CSortListCtrl::NM_SORTLIST_DELETE) {
      codes.push_back(g.code);
      EXPECT_EQ(g.wParam, 77u);
    }
  EXPECT_EQ(codes, (std::vector<UINT>{1525, 1524}));
}

namespace {
// A global, because the resolver is a plain function pointer and cannot carry the test's directory
// with it.
std::string g_dataDir;
BOOL ResolveRow(DWORD_PTR data, CString& no, CString& dataPath, CString& filePath) {
  // Row data 2: flagged, file present; 3: flagged and its file missing;
  // others plain.
  dataPath = g_dataDir.c_str();
  no = data == 2 || data == 3 ? "1" : "0";
  filePath = data == 3 ? "gone.pdf" : "here.pdf";
  return TRUE;
}
}  // namespace

TEST(SortListCtrl, ColouringMarksFlaggedRowsAndMissingFiles) {
  char tmpl[] = "/tmp/sortlistXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  g_dataDir = tmpl;
  // The temporary stream closes at the end of the statement, so the file is on disk before any row
  // is painted.
  std::ofstream(g_dataDir + "/here.pdf") << "x";
  // The resolver is set for the whole class, not for one list, so it is taken out again at the end
  // to keep later tests unaffected.
  CSortListCtrl::SetRowResolver(&ResolveRow);
  ListFixture f({"Name"}, {{"first"}, {"flagged"}, {"missing"}, {"plain"}});
  // Sampled inside the rows' cells, away from the current row's tint.
  auto rowColour = [&](int row) {
    // Grabs the list anew on each call, so the colour reflects the latest settings.
    QImage img = Q(&f.list)->grab().toImage();
    CRect rc;
    f.list.GetItemRect(row, &rc, LVIR_BOUNDS);
    return Px(img, rc.left + 80, rc.CenterPoint().y);
  };
  // Taken before the colouring is switched on, as the reference for both an unflagged row and a
  // flagged one that is not coloured yet.
  COLORREF plain = rowColour(3);
  EXPECT_EQ(rowColour(1), plain);  // off until switched on
  f.list.SetPaintNo1Item(TRUE);
  f.list.Invalidate();
  Pump();
  EXPECT_EQ(rowColour(1), RGB(240, 240, 170));
  EXPECT_EQ(rowColour(2), RGB(255, 0, 0));  // a missing file wins over the flag
  EXPECT_EQ(rowColour(3), plain);
  CSortListCtrl::SetRowResolver(nullptr);
  // rmdir removes only empty directories, so the file has to go first.
  unlink((g_dataDir + "/here.pdf").c_str());
  rmdir(tmpl);
}

// ---- Splitter -------------------------------------------------------------

namespace {
// Presses on the bar, moves by (dx, dy) and lets go.
void Drag(CSplitterControl& bar, int dx, int dy) {
  QWidget* q = Q(&bar);
  // Starts at the bar's centre. Positions are relative to the bar, which stays where it is until
  // the button is released, so the offsets hold for the whole drag.
  QPoint start(q->width() / 2, q->height() / 2);
  QTest::mousePress(q, Qt::LeftButton, Qt::NoModifier, start);
  Pump();
  // A stop halfway makes the bar handle two moves, with the drag line erased and drawn again in
  // between.
  QTest::mouseMove(q, start + QPoint(dx / 2, dy / 2));
  Pump();
  QTest::mouseMove(q, start + QPoint(dx, dy));
  Pump();
  QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, dy));
  Pump();
}
CRect InParent(CWnd& w) {
  CRect rc;
  w.GetWindowRect(&rc);
  w.GetParent()->ScreenToClient(&rc);
  return rc;
}
}  // namespace

TEST(SplitterControl, ShapeFollowsTheRectangle) {
  Recorder host;
  ASSERT_TRUE(host.Make());
  CSplitterControl vertical, horizontal;
  // 100 wide and 300 high is taller than wide, so the bar is vertical and cut to five pixels from
  // its left edge: 100 to 105. The second one, 390 by 40, is horizontal and keeps its top.
  ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE, CRect(100, 20, 200, 320), &host, 5));
  ASSERT_TRUE(horizontal.Create(WS_CHILD | WS_VISIBLE, CRect(10, 350, 400, 390), &host, 6));
  EXPECT_EQ(vertical.GetStyle(), CSplitterControl::SPS_VERTICAL);
  EXPECT_EQ(InParent(vertical), CRect(100, 20, 105, 320));
  EXPECT_EQ(horizontal.GetStyle(), CSplitterControl::SPS_HORIZONTAL);
  EXPECT_EQ(InParent(horizontal), CRect(10, 350, 400, 355));
  // The range starts as the bar's own centre line.
  EXPECT_EQ(vertical.GetRangeMin(), 102);
  EXPECT_EQ(vertical.GetRangeMax(), 102);
  vertical.SetRange(40, 60, -1);
  // A root of -1 stands for the bar's own centre: 102 - 40 = 62 and 102 + 60 = 162. With 300 given
  // below, the bar's position plays no part.
  EXPECT_EQ(vertical.GetRangeMin(), 62);
  EXPECT_EQ(vertical.GetRangeMax(), 162);
  vertical.SetRange(10, 20, 300);
  EXPECT_EQ(vertical.GetRangeMin(), 290);
  EXPECT_EQ(vertical.GetRangeMax(), 320);

  // Painted: a raised edge around the face colour.
  QImage img = Q(&vertical)->grab().toImage();
  // Of the five columns, 0 and 4 are the edge and 2 lies inside it.
  EXPECT_EQ(Px(img, 2, 100), vertical.m_clrColor);
  EXPECT_EQ(Px(img, 0, 100), ::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(Px(img, 4, 100), ::GetSysColor(COLOR_BTNSHADOW));
}

TEST(SplitterControl, DraggingMovesTheBarWithinItsRangeAndReportsTheDistance) {
  struct Case {
    // Distances from the bar's centre, not positions.
    int rangeBelow, rangeAbove;  // around the bar's centre; -1: left as created
    int drag;
    int reported;
  };
  const Case cases[] = {
      {-1, -1, 40, 0},  // no range set: the bar cannot move
      {100, 100, 30, 30},
      {100, 100, -30, -30},
      {20, 100, -50, -20},  // held at the range
  };
  // Both directions share the cases, with the rectangle and the drag turned by a quarter.
  for (bool vertical : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (vertical ? "vertical " : "horizontal ") << c.drag);
      Recorder host;
      ASSERT_TRUE(host.Make(600, 600));
      CSplitterControl bar;
      CRect rc = vertical ? CRect(200, 10, 205, 400) : CRect(10, 200, 400, 205);
      ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, rc, &host, 9));
      if (c.rangeBelow >= 0) bar.SetRange(c.rangeBelow, c.rangeAbove, -1);
      CRect before = InParent(bar);
      Drag(bar, vertical ? c.drag : 0, vertical ? 0 : c.drag);
      EXPECT_FALSE(bar.IsPressed());
      // One drag sends exactly one message, even when the bar did not move.
      ASSERT_EQ(host.got.size(), 1u);
      EXPECT_EQ(host.got[0].code, 1025u);
      EXPECT_EQ(host.got[0].wParam, 9u);
      // In the last case the centre is 202 and the lower end 182. Dragging by -50 would reach 152,
      // is held at 182 and reports -20.
      EXPECT_EQ(host.got[0].delta, c.reported);
      CRect after = InParent(bar);
      EXPECT_EQ(after.left - before.left, vertical ? c.reported : 0);
      EXPECT_EQ(after.top - before.top, vertical ? 0 : c.reported);
      // The capture taken on the press must be given back, or later mouse input would still go to
      // the bar.
      EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
  }
}

TEST(SplitterControl, NeighboursMoveAndResizeByAnchor) {
  struct Case {
    int op;  // 0 width, 1 height, 2 position
    // For the first two operations, the amount and the anchor flag; for the third, the two
    // offsets.
    int a, b;
    CRect expected;
  };
  const CRect start(50, 60, 150, 160);
  const Case cases[] = {
      {0, 10, CSplitterControl::SPF_LEFT, CRect(50, 60, 160, 160)},
      {0, 10, CSplitterControl::SPF_RIGHT, CRect(40, 60, 150, 160)},
      {0, 10, 7, start},
      {1, 10, CSplitterControl::SPF_TOP, CRect(50, 60, 150, 170)},
      {1, 10, CSplitterControl::SPF_BOTTOM, CRect(50, 50, 150, 160)},
      {1, 10, 1, start},
      {2, -10, 5, CRect(60, 65, 160, 165)},  // the horizontal offset is subtracted
  };
  Recorder host;
  ASSERT_TRUE(host.Make());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.a << " " << c.b);
    CStatic pane;
    ASSERT_TRUE(pane.Create("", WS_CHILD | WS_VISIBLE, start, &host, 40));
    // The anchor names the side that stays. Widening by 10 with SPF_RIGHT moves the left edge from
    // 50 to 40, and an unknown flag such as 7 leaves the rectangle alone.
    if (c.op == 0) CSplitterControl::ChangeWidth(&pane, c.a, c.b);
    else if (c.op == 1) CSplitterControl::ChangeHeight(&pane, c.a, c.b);
    else CSplitterControl::ChangePos(&pane, c.a, c.b);
    EXPECT_EQ(InParent(pane), c.expected);
  }
  CStatic orphan;  // no window: nothing happens
  CSplitterControl::ChangePos(&orphan, 5, 5);
  CSplitterControl::ChangeWidth(nullptr, 5, 1);
}

// ---- Program runner -------------------------------------------------------

namespace {
// Serves the windows until the runner's result arrives (or 10 s pass).
bool WaitFor(Recorder& w, UINT msg) {
  QElapsedTimer t;
  t.start();
  // The messages have to be pumped while waiting, or the result posted to this window would not be
  // delivered. Running out of time shows as false.
  while (!w.Received(msg) && t.elapsed() < 10000) {
    Pump();
    usleep(5000);
  }
  return w.Received(msg);
}
}  // namespace

TEST(ExcuteAndWait, KeepsTheWindowDisabledWhileTheProgramRuns) {
  char tmpl[] = "/tmp/runnerXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  // A shell would split this name at the space and the semicolon, so the file only appears if the
  // argument is passed on untouched.
  std::string marker = std::string(tmpl) + "/a b; c.txt";  // one argument, as given
  Recorder owner;
  ASSERT_TRUE(owner.Make());
  owner.watch = CExcuteAndWait::WM_EXCUTE_END;
  QElapsedTimer t;
  t.start();
  auto* sleeper = new CExcuteAndWait("/bin/sleep", {"0.4"}, &owner);
  ASSERT_TRUE(sleeper->CreateThread());
  bool disabledSeen = false;
  // Does the waiting itself, because the window's enabled state has to be looked at in each turn
  // while the program is still running.
  while (!owner.Received(CExcuteAndWait::WM_EXCUTE_END) && t.elapsed() < 10000) {
    Pump();
    if (!owner.IsWindowEnabled()) disabledSeen = true;
    usleep(5000);
  }
  ASSERT_TRUE(owner.Received(CExcuteAndWait::WM_EXCUTE_END));
  // The program sleeps for 0.4 seconds and the clock was started before it, so an earlier result
  // would mean that nobody waited for its end.
  EXPECT_GE(t.elapsed(), 400);
  EXPECT_TRUE(disabledSeen);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(owner.got.back().wParam, 0u);

  // The first run's result must go, or WaitFor would find it and return at once.
  owner.got.clear();
  auto* touch = new CExcuteAndWait("/usr/bin/touch", {marker.c_str()}, &owner);
  ASSERT_TRUE(touch->CreateThread());
  ASSERT_TRUE(WaitFor(owner, CExcuteAndWait::WM_EXCUTE_END));
  EXPECT_EQ(owner.got.back().wParam, 0u);
  EXPECT_EQ(access(marker.c_str(), F_OK), 0) << "the argument reached the program whole";
  unlink(marker.c_str());
  rmdir(tmpl);
  Pump();
}

TEST(ExcuteAndWait, AMissingProgramShowsTheSystemTextAndReportsMinusOne) {
  Recorder owner;
  ASSERT_TRUE(owner.Make());
  owner.watch = CExcuteAndWait::WM_EXCUTE_END;
  AfxTestHook hook;
  // The answer is set up before the runner starts, as its message box would otherwise wait for a
  // user.
  hook.AnswerMessageBox(IDOK);
  auto* runner = new CExcuteAndWait("/nonexistent/checker", {"x"}, &owner);
  ASSERT_TRUE(runner->CreateThread());
  ASSERT_TRUE(WaitFor(owner, CExcuteAndWait::WM_EXCUTE_END));
  EXPECT_EQ(owner.got.back().wParam, (WPARAM)-1);
  EXPECT_TRUE(owner.IsWindowEnabled());
  ASSERT_EQ(hook.Shown().size(), 1u);
  char expected[512] = "";
  ::FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, LANG_USER_DEFAULT, expected,
                  sizeof expected, nullptr);
  // The expected text comes from the system and is not written out here, so the check does not
  // depend on the language.
  EXPECT_EQ(hook.Shown()[0].text, expected);
  Pump();
}

// ---- Progress dialog ------------------------------------------------------

TEST(ProgressBarDlg, StepsForwardOnlyAndSitsInTheScreenCentre) {
  Recorder host;
  ASSERT_TRUE(host.Make());
  CProgressBarDlg dlg(&host);
  ASSERT_TRUE(dlg.Create(CProgressBarDlg::IDD, &host));
  dlg.ShowWindow(SW_SHOW);
  dlg.Start("Copying");
  CString caption;
  dlg.GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Copying");
  EXPECT_EQ(dlg.GetPos(), 0);
  // Each pair is the requested step and the position expected after it. 30 after 40 stays at 40
  // and 120 stops at 100, but 0 does go back to the start.
  const int steps[][2] = {{40, 40}, {30, 40}, {100, 100}, {0, 0}, {120, 100}};
  for (auto& s : steps) {
    dlg.StepTo(s[0]);
    EXPECT_EQ(dlg.GetPos(), s[1]) << "to " << s[0];
  }
  CRect rc;
  dlg.GetWindowRect(&rc);
  // Halving whole pixels can shift the centre by one, hence the tolerance.
  EXPECT_NEAR(rc.CenterPoint().x, ::GetSystemMetrics(SM_CXFULLSCREEN) / 2, 1);
  EXPECT_NEAR(rc.CenterPoint().y, ::GetSystemMetrics(SM_CYFULLSCREEN) / 2, 1);
  dlg.DestroyWindow();
}

TEST(ProgressBarDlg, PumpingDropsInputButKeepsOtherMessages) {
  Recorder host;
  ASSERT_TRUE(host.Make());
  const UINT kCommand = WM_USER + 77;
  // Two input messages and two others are queued in a mixed order, so the pumping has to choose by
  // kind and not by position.
  host.PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  host.PostMessage(WM_LBUTTONDOWN, 0, 0);
  host.PostMessage(kCommand, 1, 0);
  host.PostMessage(WM_COMMAND, 1234, 0);
  CProgressBarDlg::PumpPaintMessages();
  MSG msg;
  // Covers the whole range of key messages, and the next check that of the mouse, without taking
  // anything out of the queue.
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE));
  EXPECT_FALSE(::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE));
  // Finding the message also removes it, so the host leaves nothing in the queue for later tests.
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, kCommand, kCommand, PM_REMOVE));
  EXPECT_TRUE(::PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}
