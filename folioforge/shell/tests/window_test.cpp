// The album window with its document and view: an album of the older
// program opened from the menu for reference only, and the print settings
// of its page.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <afxdocview_.h>

#include "AlbumApp.h"
#include "AlbumDoc.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardWnd.h"
#include "DrawBar.h"
#include "MainFrm.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "PageManageBar.h"
#include "PageManagerLink.h"
#include "PageThumbnail.h"
#include "LayoutDialogs.h"
#include "resource.h"
#include "win/pathmap.h"

extern CAlbumApp theApp;

namespace {

// The program's window with a new album, as the application opens it.
void OpenWindow() {
  AfxWinInit();
  theApp.SetRegistryKey("Zelk Arden Inc.\\NxOstrel");
  static bool templateAdded = false;
  if (!templateAdded) {
    theApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CQVDoc), RUNTIME_CLASS(CAlbumFrame),
                                                 RUNTIME_CLASS(CQVView)));
    templateAdded = true;
  }
  theApp.OnFileNew();
}

// A "NorvixVer1.00" album of pages with one photo each.
std::vector<unsigned char> OldAlbum(int pages) {
  std::vector<unsigned char> b;
  auto raw = [&](const void* p, size_t n) { b.insert(b.end(), (const unsigned char*)p, (const unsigned char*)p + n); };
  auto zeros = [&](size_t n) { b.insert(b.end(), n, 0); };
  auto i16 = [&](int x) {
    int16_t v = (int16_t)x;
    raw(&v, 2);
  };
  auto i32 = [&](int x) {
    int32_t v = x;
    raw(&v, 4);
  };
  auto str = [&](const std::string& s) {
    b.push_back((unsigned char)s.size());
    raw(s.data(), s.size());
  };
  auto rect = [&](int l, int t, int r, int bt) {
    i32(l);
    i32(t);
    i32(r);
    i32(bt);
  };
  str("NorvixVer1.00");
  str("title");
  i32(0);
  i32(1);
  zeros(16);
  i32(pages);
  zeros(8);
  zeros(8 + 64 + 60 + 2 + 8);
  str("");
  zeros(2);
  for (int p = 0; p < pages; ++p) {
    i32(0);
    i16(1);
    i32(0);
    str("a");
    str("b");
    i16(7);
    i32(0x0000FF);
    str("");
    str("p.jpg");
    i16(1);
    i16(2);
    i16(0);
    zeros(8);
    rect(68, 137, 205, 274);
    rect(68, 137, 205, 274);
    str("");
  }
  return b;
}

TEST(AlbumWindow, AnOlderAlbumOpensForReferenceOnly) {
  std::string file = win::ProgramFolder() + "/oldsite.hlx";
  std::vector<unsigned char> bytes = OldAlbum(2);
  FILE* fp = std::fopen(file.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::fclose(fp);

  AlbumState saved = GetAlbumState();
  GetAlbumState().constructionNo = -1;
  OpenWindow();
  CAlbumFrame* frame = DYNAMIC_DOWNCAST(CAlbumFrame, theApp.m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  CQVDoc* doc = DYNAMIC_DOWNCAST(CQVDoc, frame->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  {
    AfxTestHook hook;
    AfxFileAnswer answer;
    answer.paths.push_back(win::ToWindowsPath(file));   // the suite's form of the file's name
    hook.AnswerFileDialog(answer);
    hook.AnswerMessageBox(IDNO);  // should the new album ask to be saved
    frame->SendMessage(WM_COMMAND, ID_FILE_OLD_ALBUM, 0);
  }
  EXPECT_EQ(doc->Pages().GetCount(), 2);
  EXPECT_EQ(std::string((LPCSTR)doc->GetTitle()), "[ oldsite ]");
  EXPECT_TRUE(theApp.IsEditLocked());
  EXPECT_TRUE(doc->m_referenceMode);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(GetAlbumState().constructionNo, -1);
  // Reference only: the edit lock cannot be switched off.
  frame->SendMessage(WM_COMMAND, ID_EDIT_LOCK, 0);
  EXPECT_TRUE(theApp.IsEditLocked());
  EXPECT_EQ(std::string((LPCSTR)theApp.GetProfileString("Env", "OldAlbName")), win::ToWindowsPath(file));

  // Print settings on the page shown: OK keeps the edits and the start
  // number, and closing the window stores them.
  {
    AfxTestHook hook;
    hook.AnswerDialog(1547, [](CDialog* d) {
      AfxTestHook::SetText(d, 1112, "12");
      AfxTestHook::SetText(d, 1178, "4");
      AfxTestHook::Click(d, 1253);  // smoothing
      return AfxTestHook::Click(d, IDOK);
    });
    GetAlbumState().printFlags = 0;
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETTINGS, 0);
  }
  EXPECT_EQ(theApp.m_printSetup.bindingWidth, 12);
  // Pictures are drawn with the smoothing chosen, on screen as on paper.
  EXPECT_EQ(GetAlbumState().printFlags & 0x08u, theApp.m_printSetup.flags & 0x08u);
  EXPECT_NE(theApp.m_printSetup.flags & 0x08u, 0u);
  EXPECT_EQ(theApp.m_printStartNumber, 4);

  doc->SetModifiedFlag(FALSE);
  frame->DestroyWindow();
  EXPECT_EQ(theApp.GetProfileInt("Env", "PrtStartPageNum", 0), 4u);
  EXPECT_EQ(std::string((LPCSTR)theApp.GetProfileString("Env", "PrintSetupInfo")).substr(16, 8), "0c000000");
  theApp.m_pMainWnd = nullptr;
  GetAlbumState() = saved;
  std::remove(file.c_str());
}

// The page manager bar, the status bar and the ruled-line bar of the
// program's window follow the album the view shows.
class AlbumWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    char dir[] = "/tmp/ffwindowXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root_ = dir;
    // Templates of this test go under a data folder of its own.
    GetAlbumState().dataFolder = (root_ + "/data/").c_str();
    GetAlbumState().constructionNo = -1;
    GetAlbumState().editLocked = FALSE;
    GetAlbumState().autoLayout.mode = 0;
    theApp.WriteProfileInt("Env", "ThumbSize", 1);
    SetPageManagerLink(&link_);
    OpenWindow();
    frame_ = DYNAMIC_DOWNCAST(CAlbumFrame, theApp.m_pMainWnd);
    ASSERT_NE(frame_, nullptr);
    doc_ = DYNAMIC_DOWNCAST(CQVDoc, frame_->GetActiveDocument());
    view_ = DYNAMIC_DOWNCAST(CQVView, frame_->GetActiveView());
    ASSERT_TRUE(doc_ && view_);
    ASSERT_NE(link_.Bar(), nullptr);
    pm_ = &link_.Bar()->Dialog();
  }
  void TearDown() override {
    if (frame_ && frame_->GetSafeHwnd()) {
      doc_->SetModifiedFlag(FALSE);
      frame_->DestroyWindow();
    }
    // The program waits for its thumbnail loaders when it ends; a test ends
    // without the program's end, and a loader still drawing a card must not
    // outlive the graphics library's own clean-up at exit.
    CPageThumbnail::WaitForAllLoaders();
    theApp.m_pMainWnd = nullptr;
    SetPageManagerLink(nullptr);
    GetAlbumState() = saved_;
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void Command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }
  std::string PagePane() {
    CCmdUI ui;
    ui.m_nID = ID_INDICATOR_PAGE;
    ui.DoUpdate(frame_, FALSE);
    return (LPCSTR)ui.m_strText;
  }
  void Click(int page) {
    CPoint p = pm_->CellRect(page).CenterPoint();
    pm_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    pm_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }

  AlbumState saved_;
  std::string root_;
  CPageManagerBarLink link_;
  CAlbumFrame* frame_ = nullptr;
  CQVDoc* doc_ = nullptr;
  CQVView* view_ = nullptr;
  CPageManageDlg* pm_ = nullptr;
};

TEST_F(AlbumWindowTest, PageManagerFollowsTheView) {
  // Docked at the left, shown, under its title and id.
  CControlBar* bar = link_.Bar();
  EXPECT_EQ(frame_->GetDlgItem(IDW_PAGE_MANAGER_BAR), bar);
  EXPECT_TRUE(CAlbumFrame::IsBarVisible(bar));
  CString title;
  bar->GetWindowText(title);
  EXPECT_EQ(std::string((LPCSTR)title), "ページ管理");
  CRect barRect, viewRect;
  bar->GetWindowRect(&barRect);
  view_->GetWindowRect(&viewRect);
  EXPECT_LE(barRect.right, viewRect.left);

  // Pages the view adds get their cells; the view's page is the manager's.
  ASSERT_EQ(pm_->GetEntryCount(), 1);
  for (int i = 0; i < 4; ++i) Command(IDV_PAGE_NEW);
  EXPECT_EQ(doc_->Pages().GetCount(), 5);
  EXPECT_EQ(pm_->GetEntryCount(), 5);
  EXPECT_EQ(pm_->Host()->GetCurrentPage(), 5);
  EXPECT_EQ(PagePane(), "ページ   5/  5 - カード 1×1");

  // A click on a cell shows that page in the view and the status bar.
  Click(2);
  EXPECT_EQ(view_->GetCurrentPage(), 1);
  EXPECT_EQ(pm_->m_selection.GetCount(), 1);
  EXPECT_EQ(PagePane(), "ページ   2/  5 - カード 1×1");
  // Moving in the view clears the manager's selection.
  Command(IDV_PAGE_LAST);
  EXPECT_EQ(view_->GetCurrentPage(), 4);
  EXPECT_EQ(pm_->m_selection.GetCount(), 0);

  // Thumbnail sizes from the menu, with their check marks.
  Command(ID_THUMB_SMALL);
  EXPECT_EQ(pm_->m_cellWidth, 64);
  CCmdUI ui;
  ui.m_nID = ID_THUMB_SMALL;
  ui.DoUpdate(frame_, FALSE);
  EXPECT_EQ(ui.m_nCheck, 1);
  // Deleting pages in the manager reaches the album and the view.
  Click(5);
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDYES);
    pm_->OnDeleteSelectedPages();
  }
  EXPECT_EQ(doc_->Pages().GetCount(), 4);
  EXPECT_EQ(view_->GetCurrentPage(), 3);

  // Closing the window keeps the size for the next run.
  doc_->SetModifiedFlag(FALSE);
  frame_->DestroyWindow();
  frame_ = nullptr;  // the window deleted itself
  EXPECT_EQ(theApp.GetProfileInt("Env", "ThumbSize", 1), 0u);
}

TEST_F(AlbumWindowTest, RuledLineBarOfTheFrameDrawsInTheCards) {
  Command(ID_VIEW_RULED_LINE_BAR);
  CDrawBar& bar = frame_->m_ruledLineBar;
  ASSERT_TRUE(CAlbumFrame::IsBarVisible(&bar));
  AfxTestHook::Click(&bar, 1125);  // rectangle
  CCardWnd* w = view_->GetCardWnd(0);
  ASSERT_NE(w, nullptr);
  double dpi = GetAlbumState().displayDpi;
  auto at = [&](double x, double y) { return MAKELPARAM((int)(x * dpi), (int)(y * dpi)); };
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(0.5, 0.5));
  w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(2, 1.5));
  w->SendMessage(WM_LBUTTONUP, 0, at(2, 1.5));
  ASSERT_EQ(w->m_pCard->GetCount(), 1);
  EXPECT_EQ(((CDrawObject*)w->m_pCard->GetObject(0))->GetShape(), 4);
  // Hidden again, a drag selects instead of drawing.
  Command(ID_VIEW_RULED_LINE_BAR);
  w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(3, 2));
  w->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(4, 3));
  w->SendMessage(WM_LBUTTONUP, 0, at(4, 3));
  EXPECT_EQ(w->m_pCard->GetCount(), 1);
}

TEST_F(AlbumWindowTest, ViewCommandsOpenTheirDialogs) {
  struct Case {
    UINT command, dialog;
  } cases[] = {
      {IDV_AUTO_LAYOUT, 129},    {IDV_TEMPLATE_LAYOUT, 373}, {IDV_FREE_LAYOUT, 348},
      {IDV_FILE_PARTIAL, 214},   {IDV_FILE_PROPERTY, 243},   {IDV_FILE_APPEND, 1554},
      {IDV_FILE_DELETE, 1554},   {IDV_FILE_JPEG, 205},       {IDV_FILE_WEB, 1559},
      {IDV_FILE_MERGE, 304},
  };
  for (const Case& c : cases) {
    AfxTestHook hook;
    hook.AnswerDialog(c.dialog, [](CDialog*) { return IDCANCEL; });
    Command(c.command);
    ASSERT_FALSE(hook.Shown().empty()) << c.command;
    EXPECT_EQ(hook.Shown()[0].dialogId, c.dialog) << c.command;
    EXPECT_EQ(hook.PendingAnswers(), 0u) << c.command;
  }
  EXPECT_EQ(doc_->Pages().GetCount(), 1);
  EXPECT_FALSE(doc_->IsModified());
  // The slide show of an album without pictures says so.
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  Command(IDV_SLIDE_SHOW);
  ASSERT_NE(hook.Last(), nullptr);
  EXPECT_EQ(hook.Last()->text, "アルバムに画像が存在していません。");
}

TEST_F(AlbumWindowTest, EnableRulesOfTheViewCommands) {
  auto enabled = [&](UINT id) {
    CCmdUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame_, FALSE);
    return ui.m_bEnabled != 0;
  };
  // Saving a card as a template needs a card with something on it.
  EXPECT_FALSE(enabled(IDV_SAVE_TEMPLATE));
  CCaptionObject* text = new CCaptionObject(0, 28);
  text->m_pos.SetRect(0.5, 0.5, 3, 1);
  text->m_text = "表題";
  doc_->Pages().GetCard(0, 0)->AddObject(text);
  view_->SelectCard(0);
  EXPECT_TRUE(enabled(IDV_SAVE_TEMPLATE));
  {
    AfxTestHook hook;
    hook.AnswerDialog(375, [](CDialog*) { return IDCANCEL; });
    Command(IDV_SAVE_TEMPLATE);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].dialogId, 375u);
  }
  // A text is no picture for the full-screen photo.
  text->m_selected = 1;
  EXPECT_FALSE(enabled(IDV_PHOTO_SLIDE));
  // Releasing needs an automatic layout; the database refresh a construction.
  EXPECT_FALSE(enabled(IDV_RELEASE_LAYOUT));
  GetAlbumState().autoLayout.mode = 1;
  EXPECT_TRUE(enabled(IDV_RELEASE_LAYOUT));
  EXPECT_FALSE(enabled(IDV_REFRESH_DB));
  // With a construction the refresh runs (no database here: the texts stay)
  // and leaves one step to undo.
  GetAlbumState().constructionNo = 7;
  EXPECT_FALSE(enabled(IDV_EDIT_UNDO));
  ASSERT_TRUE(enabled(IDV_REFRESH_DB));
  {
    AfxTestHook hook;
    Command(IDV_REFRESH_DB);
  }
  EXPECT_TRUE(enabled(IDV_EDIT_UNDO));
  EXPECT_EQ(view_->GetCardWndCount(), 1);
  text = DYNAMIC_DOWNCAST(CCaptionObject, doc_->Pages().GetCard(0, 0)->GetObject(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string((LPCSTR)text->m_text), "表題");
  GetAlbumState().constructionNo = -1;
  // The edit lock stops the layout and output commands.
  theApp.SetEditLock(TRUE);
  for (UINT id : {IDV_AUTO_LAYOUT, IDV_TEMPLATE_LAYOUT, IDV_FREE_LAYOUT, IDV_FILE_PARTIAL, IDV_RELEASE_LAYOUT})
    EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(IDV_SAVE_TEMPLATE));
  EXPECT_TRUE(enabled(IDV_SLIDE_SHOW));
  theApp.SetEditLock(FALSE);
}

TEST_F(AlbumWindowTest, FreeLayoutChangesTheDivisionOfThePage) {
  AfxTestHook hook;
  hook.AnswerDialog(348, [](CDialog* d) {
    CPageSplitDlg* dlg = static_cast<CPageSplitDlg*>(d);
    EXPECT_TRUE(dlg->m_paperChangeable);  // one page, empty cards
    dlg->m_columns = 2;
    dlg->m_rows = 4;
    return IDOK;
  });
  Command(IDV_FREE_LAYOUT);
  int columns = 0, rows = 0;
  doc_->Pages().GetPageLayout(0, &columns, &rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(view_->GetCardWndCount(), 8);
  EXPECT_EQ(PagePane(), "ページ   1/  1 - カード 2×4");
}

TEST_F(AlbumWindowTest, PartialOutputAsksForTheAlbumToWriteInto) {
  for (int i = 0; i < 3; ++i) Command(IDV_PAGE_NEW);
  AfxTestHook hook;
  hook.AnswerDialog(214, [](CDialog* d) {
    AfxTestHook::SetText(d, 1136, "2");
    AfxTestHook::SetText(d, 1137, "3");
    return AfxTestHook::Click(d, IDOK);
  });
  std::string title;
  hook.AnswerDialog(1554, [&](CDialog* d) {
    CString t;
    d->GetWindowText(t);
    title = (LPCSTR)t;
    return IDCANCEL;
  });
  Command(IDV_FILE_PARTIAL);
  EXPECT_EQ(hook.PendingAnswers(), 0u);
  EXPECT_EQ(title, "アルバムの部分出力");
}

TEST_F(AlbumWindowTest, NewAlbumStartsWithTheChosenLayout) {
  theApp.m_showSelectLayout = 1;
  CQVView::s_pShowSelectLayout = &theApp.m_showSelectLayout;
  int direction = GetAlbumState().paperDirection;
  auto choose = [](int columns, int rows) {
    return [columns, rows](CDialog* d) {
      CLayoutSelectDlg* dlg = static_cast<CLayoutSelectDlg*>(d);
      dlg->m_columns = columns;
      dlg->m_rows = rows;
      return IDOK;
    };
  };
  {
    // Cancelling the layout step goes back to the division; cancelling
    // that starts the album as before.
    AfxTestHook hook;
    hook.AnswerDialog(368, choose(2, 3));
    hook.AnswerDialog(129, [](CDialog*) { return IDCANCEL; });
    hook.AnswerDialog(368, [](CDialog*) { return IDCANCEL; });
    Command(IDV_FILE_NEW);
    ASSERT_EQ(hook.Shown().size(), 3u);
    EXPECT_EQ(hook.Shown()[1].dialogId, 129u);
    EXPECT_EQ(hook.Shown()[2].dialogId, 368u);
    EXPECT_EQ(GetAlbumState().paperDirection, direction);
    EXPECT_EQ(GetAlbumState().autoLayout.mode, 0);
  }
  {
    AfxTestHook hook;
    hook.AnswerDialog(368, choose(2, 3));
    hook.AnswerDialog(129, [](CDialog*) { return IDOK; });
    Command(IDV_FILE_NEW);
    EXPECT_EQ(hook.PendingAnswers(), 0u);
  }
  int columns = 0, rows = 0;
  doc_->Pages().GetPageLayout(0, &columns, &rows);
  EXPECT_EQ(columns, 2);
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(view_->GetCardWndCount(), 6);
  // The automatic layout laid out every card and became the album's.
  EXPECT_GT(doc_->Pages().GetCard(0, 5)->GetCount(), 0);
  EXPECT_EQ(GetAlbumState().autoLayout.mode, 1);
  EXPECT_EQ(std::string((LPCSTR)frame_->m_statusBar.GetPaneText(2)), "自動（2×3）");
  EXPECT_FALSE(doc_->IsModified());
  CQVView::s_pShowSelectLayout = nullptr;
}

TEST_F(AlbumWindowTest, TemplatesGoOutAndComeBackThroughTheFolderDialog) {
  namespace fs = std::filesystem;
  fs::path kind = fs::path(root_) / "data" / "TEMPLATE" / "TEMP1x3_V";
  fs::create_directories(kind);
  for (const char* name : {"a.TPL", "b.tpl"}) std::ofstream(kind / name) << "card";
  std::string out = root_ + "/out";
  fs::create_directories(out);
  {
    AfxTestHook hook;
    hook.AnswerFolderDialog(TRUE, out.c_str());
    hook.AnswerMessageBox(IDOK);
    Command(IDV_TEMPLATE_EXPORT);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "テンプレートのエクスポートは正常に終了しました。");
  }
  std::ifstream mark(fs::path(out) / "TMPEXP" / "expinf");
  std::string text;
  std::getline(mark, text);
  EXPECT_EQ(text, "Ver7.00Template");
  EXPECT_TRUE(fs::exists(fs::path(out) / "TMPEXP" / "TEMP1x3_V" / "b.tpl"));
  {
    // Both exist at home: the overwrite question comes once, answered for all.
    AfxTestHook hook;
    hook.AnswerFolderDialog(TRUE, out.c_str());
    hook.AnswerDialog(1552, [](CDialog* d) { return AfxTestHook::Click(d, 1001); });
    hook.AnswerMessageBox(IDOK);
    Command(IDV_TEMPLATE_IMPORT);
    int asked = 0;
    for (const AfxShownRecord& r : hook.Shown()) asked += r.dialogId == 1552;
    EXPECT_EQ(asked, 1);
    ASSERT_NE(hook.Last(), nullptr);
    EXPECT_EQ(hook.Last()->text, "テンプレートのインポートは正常に終了しました。");
  }
}

}  // namespace
