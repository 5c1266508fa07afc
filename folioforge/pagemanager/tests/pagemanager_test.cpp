// The page manager in an offscreen window: the grid's geometry and scroll
// range, selection by clicks, dragging pages to move or copy them, the page
// commands, and the thumbnails rendered by loaders of which at most ten
// draw at once.
#include <afxtesthook.h>
#include <afxwin.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "LayoutDialogs.h"
#include "PageHost.h"
#include "PageImage.h"
#include "PageList.h"
#include "PageManageDlg.h"
#include "PageThumbnail.h"
#include "TemplateFile.h"

namespace {

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp("ページ管理テスト") {}
};
TestApp theApp;

// A page of n columns and one row: the columns tell the pages apart.
void AddPages(CQVDoc& doc, int count) {
  for (int i = 1; i <= count; ++i) doc.Pages().AppendPage(i, 1);
}

std::vector<int> Order(CQVDoc& doc) {
  std::vector<int> out;
  for (int i = 0; i < doc.Pages().GetCount(); ++i) out.push_back(doc.Pages().GetPage(i)->GetColumns());
  return out;
}

class PageManager : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    theApp.WriteProfileInt("Env", "ThumbSize", 1);
    frame_ = new CFrameWnd;
    ASSERT_TRUE(frame_->Create(nullptr, "ページ管理"));
    frame_->MoveWindow(0, 0, 1000, 1000);
    frame_->ShowWindow(SW_SHOW);
    host_ = std::make_unique<CDocPageHost>(&doc_);
  }
  void TearDown() override {
    if (dlg_) dlg_->FreeEntries();
    CPageThumbnail::WaitForAllLoaders();
    CPageThumbnail::DrawingHook() = nullptr;
    if (dlg_ && dlg_->GetSafeHwnd()) dlg_->DestroyWindow();
    dlg_.reset();
    frame_->DestroyWindow();
    GetAlbumState() = saved_;
  }
  void Open(int width, int height) {
    dlg_ = std::make_unique<CPageManageDlg>(host_.get());
    ASSERT_TRUE(dlg_->CreateIn(frame_));
    dlg_->MoveWindow(0, 0, width, height);
    dlg_->ShowWindow(SW_SHOW);
    CRect client;
    dlg_->GetClientRect(&client);
    // Leave room for the scroll bar: the tests size the client itself.
    dlg_->MoveWindow(0, 0, width + (width - client.Width()), height + (height - client.Height()));
    dlg_->RebuildAll();
  }
  CPoint Centre(int page) { return dlg_->CellRect(page).CenterPoint(); }
  void Press(int page, UINT flags = 0) {
    CPoint p = Centre(page);
    dlg_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
  }
  void Release(int page, UINT flags = 0) {
    CPoint p = Centre(page);
    dlg_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | flags, MAKELPARAM(p.x, p.y));
    dlg_->SendMessage(WM_LBUTTONUP, flags, MAKELPARAM(p.x, p.y));
  }
  std::vector<int> Selection() { return {dlg_->m_selection.Pages().begin(), dlg_->m_selection.Pages().end()}; }
  // Waits until every entry that started a loader is done.
  bool WaitForLoaders(int seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      bool busy = false;
      for (int i = 0; i < dlg_->GetEntryCount(); ++i) busy = busy || dlg_->GetEntry(i)->IsRunning();
      if (!busy) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  AlbumState saved_;
  CQVDoc doc_;
  CFrameWnd* frame_ = nullptr;
  std::unique_ptr<CDocPageHost> host_;
  std::unique_ptr<CPageManageDlg> dlg_;
};

TEST(PageGrid, GeometryAndScrollRange) {
  struct Case {
    int pages, width, height, cw, ch;
    int columns, visibleRows, fullRows, max;
  } cases[] = {
      {10, 200, 300, 96, 116, 2, 3, 2, 3},  // at the maximum pages 7 to 10 show
      {10, 98, 300, 96, 116, 1, 3, 2, 8},   // narrower than a cell and its gap: one column
      {4, 200, 300, 96, 116, 2, 3, 2, 0},   // all fit
      {5, 200, 300, 96, 116, 2, 3, 2, 1},   // the third row is cut: one more step
      {0, 200, 300, 96, 116, 2, 3, 2, 0},
      {3, 200, 100, 96, 116, 2, 1, 1, 1},   // lower than a cell
  };
  for (const Case& c : cases) {
    PageGridGeometry g = CPageManageDlg::Geometry(c.width, c.height, c.cw, c.ch);
    EXPECT_EQ(g.columns, c.columns) << c.pages << " " << c.width;
    EXPECT_EQ(g.visibleRows, c.visibleRows) << c.pages << " " << c.width;
    EXPECT_EQ(g.fullRows, c.fullRows) << c.pages << " " << c.width;
    EXPECT_EQ(CPageManageDlg::ScrollMaximum(c.pages, c.width, c.height, c.cw, c.ch), c.max)
        << c.pages << " " << c.width << "x" << c.height;
  }
}

TEST_F(PageManager, SizesScrollingAndTheStoredSize) {
  AddPages(doc_, 10);
  theApp.WriteProfileInt("Env", "ThumbSize", 7);  // out of range: medium stays
  Open(200, 300);
  EXPECT_EQ(dlg_->GetThumbSizeIndex(), 1);
  EXPECT_EQ(dlg_->GetScrollMax(), 3);
  // One row per wheel message, whatever the delta.
  dlg_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-360), 0);
  EXPECT_EQ(dlg_->GetScrollPos(), 1);
  dlg_->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(dlg_->GetScrollPos(), 3);
  EXPECT_EQ(dlg_->HitTest(dlg_->CellRect(7).CenterPoint()), 7);
  EXPECT_EQ(dlg_->CellRect(7).top, 2);
  dlg_->EnsureVisible(1);
  EXPECT_EQ(dlg_->GetScrollPos(), 0);
  dlg_->EnsureVisible(10);
  EXPECT_EQ(dlg_->GetScrollPos(), 4 + 1 - 2);
  dlg_->SetThumbSize(2);
  EXPECT_EQ(dlg_->GetEntryCount(), 10);
  dlg_->DestroyWindow();
  EXPECT_EQ(theApp.GetProfileInt("Env", "ThumbSize", 1), 2u);
}

TEST_F(PageManager, ClicksSelect) {
  AddPages(doc_, 10);
  Open(400, 600);
  Press(3);
  dlg_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Centre(3).x, Centre(3).y));
  EXPECT_EQ(Selection(), std::vector<int>{3});
  EXPECT_EQ(host_->GetCurrentPage(), 3);
  // Shift extends from the anchor, and moves the anchor.
  Press(5, MK_SHIFT);
  dlg_->SendMessage(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(Centre(5).x, Centre(5).y));
  EXPECT_EQ(Selection(), (std::vector<int>{3, 4, 5}));
  Press(2, MK_SHIFT);
  dlg_->SendMessage(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(Centre(2).x, Centre(2).y));
  EXPECT_EQ(Selection(), (std::vector<int>{2, 3, 4, 5}));
  // Ctrl on a selected page takes it out and starts no drag.
  Press(3, MK_CONTROL);
  EXPECT_EQ(dlg_->m_pressState, 0);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 4, 5}));
  Press(7, MK_CONTROL);
  EXPECT_EQ(dlg_->m_pressState, 1);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 4, 5, 7}));
  dlg_->SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(Centre(7).x, Centre(7).y));
  // A plain press on a selected page keeps the selection for a drag.
  Press(2);
  EXPECT_EQ(Selection(), (std::vector<int>{2, 4, 5, 7}));
  dlg_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(Centre(2).x, Centre(2).y));  // cancels
  EXPECT_EQ(dlg_->m_pressState, 0);
  // Empty space clears.
  dlg_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(399, 599));
  EXPECT_EQ(Selection(), std::vector<int>{});
  EXPECT_EQ(Order(doc_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(PageManager, DraggingMovesOrCopiesTheSelection) {
  struct Case {
    int first, last, target;
    UINT flags;
    std::vector<int> order;
    int current;
  } cases[] = {
      {2, 3, 6, 0, {1, 4, 5, 6, 2, 3, 7, 8, 9, 10}, 6},
      {7, 8, 3, 0, {1, 2, 7, 8, 3, 4, 5, 6, 9, 10}, 3},
      {2, 3, 6, MK_SHIFT, {1, 4, 5, 6, 2, 3, 7, 8, 9, 10}, 6},
      {2, 3, 6, MK_CONTROL, {1, 2, 3, 4, 5, 6, 2, 3, 7, 8, 9, 10}, 6},
      {3, 3, 3, MK_CONTROL, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1},  // onto the pressed page: nothing
  };
  for (const Case& c : cases) {
    doc_.Pages().Children().RemoveAll(TRUE);
    AddPages(doc_, 10);
    host_->SetCurrentPage(1);
    Open(400, 600);
    // Select the range by a click and a Shift+click, then press its first page.
    Press(c.first);
    dlg_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Centre(c.first).x, Centre(c.first).y));
    Press(c.last, MK_SHIFT);
    dlg_->SendMessage(WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(Centre(c.last).x, Centre(c.last).y));
    host_->SetCurrentPage(1);
    Press(c.first);
    Release(c.target, c.flags);
    EXPECT_EQ(Order(doc_), c.order) << c.first << "-" << c.last << " onto " << c.target;
    EXPECT_EQ(host_->GetCurrentPage(), c.current) << c.first << "-" << c.last << " onto " << c.target;
    EXPECT_EQ(dlg_->GetEntryCount(), (int)c.order.size());
    dlg_->DestroyWindow();
    // One undo step gives the old order back.
    if (c.order.size() != 10 || c.order[1] != 2) {
      doc_.Undo(TRUE);
      EXPECT_EQ(Order(doc_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }
  }
}

// The insertion mark while pages are dragged: before the target when it
// lies before the pressed page, after it otherwise, the copy form with Ctrl;
// in a single column above or below the cell.
TEST_F(PageManager, InsertionMarkShowsWhereAndHowThePagesGo) {
  AddPages(doc_, 10);
  struct Case {
    int width, target;
    UINT flags;
    int index;
  } cases[] = {
      {400, 1, 0, 0}, {400, 1, MK_CONTROL, 1}, {400, 6, 0, 2}, {400, 6, MK_CONTROL, 3},
      {100, 1, 0, 4}, {100, 1, MK_CONTROL, 5}, {100, 4, 0, 6}, {100, 4, MK_CONTROL, 7},
  };
  for (const Case& c : cases) {
    Open(c.width, 600);
    Press(3);
    CPoint p = Centre(c.target);
    dlg_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | c.flags, MAKELPARAM(p.x, p.y));
    EXPECT_TRUE(dlg_->m_markVisible) << c.index;
    EXPECT_EQ(dlg_->m_markIndex, c.index);
    // Size index 1: the mark is 38 x 40.
    CRect cell = dlg_->CellRect(c.target);
    const bool after = c.index % 4 >= 2;
    if (c.index < 4) {
      EXPECT_EQ(dlg_->m_markX, after ? cell.right - 38 : cell.left) << c.index;
      EXPECT_EQ(dlg_->m_markY, cell.top + cell.Height() / 2 - 20) << c.index;
    } else {
      EXPECT_EQ(dlg_->m_markX, cell.left + cell.Width() / 2 - 19) << c.index;
      EXPECT_EQ(dlg_->m_markY, after ? cell.bottom - 40 : cell.top) << c.index;
    }
    // Back over the pressed page the mark goes; a right click ends the drag.
    p = Centre(3);
    dlg_->SendMessage(WM_MOUSEMOVE, MK_LBUTTON | c.flags, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(dlg_->m_markVisible) << c.index;
    dlg_->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
    dlg_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    dlg_->DestroyWindow();
  }
  EXPECT_EQ(Order(doc_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// While editing is locked a drag changes nothing: no selection, no mark; a
// release over the pressed page only shows that page.
TEST_F(PageManager, LockedDragOnlyShowsThePressedPage) {
  AddPages(doc_, 10);
  host_->SetCurrentPage(1);
  Open(400, 600);
  GetAlbumState().editLocked = TRUE;
  Press(2);
  Release(5);
  EXPECT_EQ(Order(doc_), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(host_->GetCurrentPage(), 1);
  EXPECT_EQ(Selection(), std::vector<int>{});
  EXPECT_FALSE(dlg_->m_markVisible);
  Press(3);
  Release(3);
  EXPECT_EQ(host_->GetCurrentPage(), 3);
  EXPECT_EQ(Selection(), std::vector<int>{});
  EXPECT_EQ(dlg_->m_pressState, 0);
}

// While the program has switched the painting off (pages being added in
// bulk), a refreshed page starts no loader; switched on, it is drawn again.
TEST_F(PageManager, NoLoaderStartsWhileRedrawIsOff) {
  AddPages(doc_, 3);
  Open(400, 600);
  ASSERT_TRUE(WaitForLoaders());
  ASSERT_TRUE(dlg_->GetEntry(0)->m_ready);
  dlg_->SendMessage(WM_SETREDRAW, FALSE, 0);
  dlg_->RefreshPageRange(0, 0);
  dlg_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(dlg_->GetEntry(0)->m_ready);
  EXPECT_FALSE(dlg_->GetEntry(0)->IsRunning());
  dlg_->SendMessage(WM_SETREDRAW, TRUE, 0);
  dlg_->RefreshPageRange(0, 0);
  ASSERT_TRUE(WaitForLoaders());
  EXPECT_TRUE(dlg_->GetEntry(0)->m_ready);
}

TEST_F(PageManager, PageCommands) {
  AddPages(doc_, 8);
  Open(400, 600);
  AfxTestHook hook;
  dlg_->OnInsertBlankPage();
  dlg_->OnDeleteSelectedPages();
  dlg_->OnRefreshSelectedThumbnails();
  ASSERT_EQ(hook.Shown().size(), 3u);
  EXPECT_EQ(hook.Shown()[0].text, "空白ページの挿入位置を選択してください");
  EXPECT_EQ(hook.Shown()[1].text, "削除するページが指定されていません");
  EXPECT_EQ(hook.Shown()[2].text, "更新するサムネイルが指定されていません");
  EXPECT_EQ(doc_.Pages().GetCount(), 8);
  // Deleting pages 2 and 5 while page 6 is current leaves page 4 current.
  host_->SetCurrentPage(6);
  dlg_->m_selection.Add(5);
  dlg_->m_selection.Add(2);
  hook.AnswerMessageBox(IDNO);
  dlg_->OnDeleteSelectedPages();
  EXPECT_EQ(doc_.Pages().GetCount(), 8);
  hook.AnswerMessageBox(IDYES);
  dlg_->OnDeleteSelectedPages();
  EXPECT_EQ(hook.Shown().back().caption, "削除の確認");
  EXPECT_EQ(Order(doc_), (std::vector<int>{1, 3, 4, 6, 7, 8}));
  EXPECT_EQ(host_->GetCurrentPage(), 4);
  // A blank page before page 2, and a new page at the end.
  dlg_->m_selection.Add(2);
  dlg_->OnInsertBlankPage();
  EXPECT_EQ(doc_.Pages().GetCount(), 7);
  EXPECT_EQ(Order(doc_)[1], 3);  // the layout of the page it went before
  EXPECT_EQ(doc_.Pages().GetCard(1, 0)->GetCount(), 0);
  dlg_->OnNewPage();
  EXPECT_EQ(doc_.Pages().GetCount(), 8);
  EXPECT_EQ(dlg_->GetEntryCount(), 8);
  // Select all and invert count the entries.
  dlg_->m_selection.Add(3);
  dlg_->OnInvertSelection();
  EXPECT_EQ(Selection(), (std::vector<int>{1, 2, 4, 5, 6, 7, 8}));
  dlg_->OnInvertSelection();
  EXPECT_EQ(Selection(), std::vector<int>{3});
  dlg_->m_selection.RemoveAll();
  dlg_->OnInvertSelection();
  EXPECT_EQ(dlg_->m_selection.GetCount(), 8);
  // The edit lock refuses every change.
  GetAlbumState().editLocked = TRUE;
  dlg_->OnNewPage();
  dlg_->m_selection.RemoveAll();
  dlg_->m_selection.Add(1);
  dlg_->OnDeleteSelectedPages();
  EXPECT_EQ(doc_.Pages().GetCount(), 8);
}

// Fifty cells at once: every one gets its thumbnail, never more than ten
// draw at the same moment, and the thumbnails show the cards' colours with
// empty grid places left light blue.
TEST_F(PageManager, ThumbnailsRenderTenAtATime) {
  for (int i = 0; i < 50; ++i) {
    doc_.Pages().AppendPage(i % 2 ? 2 : 1, 1);
    CPageObject* page = doc_.Pages().GetPage(i);
    page->GetCard(0)->SetColor(RGB(255, 0, 0));
    if (i % 2) page->Children().RemoveById(1, TRUE);  // the right half holds no card
  }
  std::atomic<int> now{0}, most{0}, calls{0};
  CPageThumbnail::DrawingHook() = [&] {
    int n = ++now;
    int m = most;
    while (n > m && !most.compare_exchange_weak(m, n)) {
    }
    ++calls;
    // Long enough for the loaders to meet even on a busy machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    --now;
  };
  theApp.WriteProfileInt("Env", "ThumbSize", 0);
  Open(700, 900);  // 10 columns of small cells, all 50 pages visible
  ASSERT_TRUE(WaitForLoaders());
  EXPECT_EQ(calls.load(), 50);
  EXPECT_GT(most.load(), 1);
  EXPECT_LE(most.load(), 10);
  for (int i = 0; i < dlg_->GetEntryCount(); ++i) {
    CPageThumbnail* e = dlg_->GetEntry(i);
    ASSERT_TRUE(e->m_ready) << e->m_page;
    ASSERT_TRUE(e->m_pThumbImage);
    EXPECT_EQ(e->m_pThumbImage->width, 39);
    // Portrait paper in a square: the middle is paper, the sides blue.
    EXPECT_EQ(e->m_pThumbImage->Pixel(1, 19), RGB(173, 203, 247)) << e->m_page;
    if (e->m_page % 2) {
      EXPECT_EQ(e->m_pThumbImage->Pixel(19, 19), RGB(255, 0, 0)) << e->m_page;
    } else {
      EXPECT_EQ(e->m_pThumbImage->Pixel(15, 19), RGB(255, 0, 0)) << e->m_page;
      EXPECT_EQ(e->m_pThumbImage->Pixel(23, 19), RGB(173, 203, 247)) << e->m_page;
    }
  }
  // A changed size while loaders wait: they end and new ones finish.
  CPageThumbnail::DrawingHook() = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
  dlg_->RefreshPageRange(-1, -1);
  dlg_->SetThumbSize(1);
  ASSERT_TRUE(WaitForLoaders());
  EXPECT_EQ(dlg_->GetEntry(0)->m_cellWidth, 96);
  EXPECT_TRUE(dlg_->GetEntry(0)->m_ready);
}

// A thumbnail shows a card as the album does: an empty photo frame with its
// grey placeholder and the card's texts, not only the card's colour.
TEST_F(PageManager, ThumbnailsShowEmptyFramesAndTexts) {
  doc_.Pages().AppendPage(1, 1);
  CCardObject* card = doc_.Pages().GetCard(0, 0);
  ASSERT_NE(card, nullptr);
  card->SetColor(RGB(255, 0, 0));
  CPictureObject* frame = new CPictureObject(0);
  frame->m_pos.SetRect(0.5, 0.5, 7.7, 5.5);
  frame->m_bounds = frame->m_pos;
  card->AddObject(frame);
  CCaptionObject* text = new CCaptionObject(1, 200);
  text->m_pos.SetRect(0.5, 6.5, 7.7, 11.0);
  text->m_text = "■■■■■■";
  text->m_format.textColor = RGB(0, 0, 0);
  card->AddObject(text);
  Open(400, 600);
  ASSERT_TRUE(WaitForLoaders());
  CPageThumbnail* e = dlg_->GetEntry(0);
  ASSERT_TRUE(e->m_ready);
  ASSERT_TRUE(e->m_pThumbImage);
  const CThumbImage& img = *e->m_pThumbImage;
  // The paper fills the thumbnail's height, centred across it.
  const double ph = GetAlbumState().paperHeightCm / 2.54, pw = GetAlbumState().paperWidthCm / 2.54;
  const double scale = img.height / ph;
  const int left = (int)(img.width / 2 - pw * scale / 2);
  auto at = [&](double x, double y) { return img.Pixel(left + (int)(x * scale), (int)(y * scale)); };
  auto near = [](COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 4 && std::abs(GetGValue(a) - GetGValue(b)) <= 4 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 4;
  };
  EXPECT_TRUE(near(at(1.0, 1.0), RGB(192, 192, 192))) << std::hex << at(1.0, 1.0);  // the placeholder
  EXPECT_TRUE(near(at(4.1, 6.0), RGB(255, 0, 0))) << std::hex << at(4.1, 6.0);      // the card between
  int dark = 0;
  for (double y = 6.6; y < 10.9; y += 0.1)
    for (double x = 0.6; x < 7.6; x += 0.1) dark += GetRValue(at(x, y)) < 128;
  EXPECT_GT(dark, 20) << "no text drawn";
}

// A loader in the middle of a long photo is let go, not waited for: the
// page manager stays responsive, and the loader hands nothing back to the
// entry that stopped it or to one freed meanwhile.
TEST_F(PageManager, StoppingDoesNotWaitForALoadersDrawing) {
  AddPages(doc_, 3);
  std::atomic<bool> release{false}, done{false};
  std::atomic<int> entered{0};
  CPageThumbnail::DrawingHook() = [&] {
    ++entered;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  // Should a stop wait after all, the drawing is released late and the
  // checks below see it.
  std::thread watchdog([&] {
    for (int i = 0; i < 2000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    release = true;
  });
  auto waitEntered = [&](int n) {
    for (int i = 0; i < 1000 && entered < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return entered >= n;
  };
  Open(400, 600);
  ASSERT_TRUE(waitEntered(3));
  CPageThumbnail* first = dlg_->GetEntry(0);
  ASSERT_TRUE(first->IsRunning());
  first->Stop();
  EXPECT_FALSE(release) << "the stop waited for the drawing";
  EXPECT_FALSE(first->IsRunning());
  release = true;
  CPageThumbnail::WaitForAllLoaders();
  EXPECT_FALSE(first->m_ready);
  EXPECT_EQ(first->m_pThumbImage, nullptr);
  EXPECT_TRUE(dlg_->GetEntry(1)->m_ready);

  // Freeing the entries while their loaders draw.
  release = false;
  entered = 0;
  dlg_->RefreshPageRange(-1, -1);
  dlg_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(waitEntered(1));
  dlg_->FreeEntries();
  EXPECT_FALSE(release) << "freeing waited for the drawing";
  EXPECT_EQ(dlg_->GetEntryCount(), 0);
  release = true;
  CPageThumbnail::WaitForAllLoaders();
  done = true;
  watchdog.join();
}

// Waiting for the loaders waits for their threads, not only for their work:
// what a thread frees after its work (its thread object, its thread-local
// state) is freed too, so that the program may end right after.
TEST_F(PageManager, WaitingForLoadersWaitsForTheirThreadsToEnd) {
  static std::atomic<int> started, ended;
  struct SlowThreadEnd {
    SlowThreadEnd() { ++started; }
    ~SlowThreadEnd() {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ++ended;
    }
  };
  started = ended = 0;
  CPageThumbnail::DrawingHook() = [] {
    thread_local SlowThreadEnd end;
    (void)&end;
  };
  AddPages(doc_, 3);
  Open(400, 600);
  ASSERT_TRUE(WaitForLoaders());
  CPageThumbnail::WaitForAllLoaders();
  EXPECT_EQ(started, 3);
  EXPECT_EQ(ended, started.load()) << "a loader's thread was still ending";
}

TEST_F(PageManager, LoadingShowsWhiteAndStartsNoLoader) {
  AddPages(doc_, 4);
  Open(400, 600);
  ASSERT_TRUE(WaitForLoaders());
  dlg_->FreeEntries();
  dlg_->m_loading = 1;
  dlg_->SyncPageEntries(-1);
  dlg_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_EQ(dlg_->GetEntryCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(dlg_->GetEntry(i)->IsRunning());
    EXPECT_FALSE(dlg_->GetEntry(i)->m_ready);
  }
  struct Case {
    int width;
    const char* text;
  } cases[] = {{64, "..."}, {96, "読込中..."}, {128, "読込中..."}};
  for (const Case& c : cases) {
    CPageThumbnail t;
    t.m_cellWidth = c.width;
    EXPECT_EQ(std::string(t.PlaceholderText()), c.text);
  }
}

// A host whose automatic layout dialog answers with fixed choices.
class LayoutHost : public CDocPageHost {
 public:
  using CDocPageHost::CDocPageHost;
  BOOL RunAutoLayoutDialog(CWnd*, int columns, int rows, AUTOCARDINFO& info, int& choice) override {
    asked.push_back({columns, rows});
    AUTOCARDITEM item;
    item.name = "写真タイトル";
    info.Items.Add(item);
    choice = this->choice;
    return TRUE;
  }
  std::vector<std::pair<int, int>> asked;
  int choice = 1;
};

// Pages 1 to 4 of 1 x 3 with choice 1: odd pages get the normal card (photo
// at the left), even pages the mirrored one; a 2 x 3 page among the
// selection is asked about and, not chosen, left alone.
TEST_F(PageManager, LayoutChangeOfSelectedPages) {
  for (int i = 0; i < 4; ++i) doc_.Pages().AppendPage(1, 3);
  doc_.Pages().AppendPage(2, 3);
  host_ = std::make_unique<LayoutHost>(&doc_);
  LayoutHost* host = (LayoutHost*)host_.get();
  Open(400, 600);
  for (int n : {1, 2, 3, 4}) dlg_->m_selection.Add(n);
  AfxTestHook hook;
  dlg_->OnAutoLayout();  // one division: no question
  ASSERT_EQ(host->asked.size(), 1u);
  EXPECT_EQ(host->asked[0], std::make_pair(1, 3));
  for (int page = 0; page < 4; ++page)
    for (int card = 0; card < 3; ++card) {
      CCardObject* c = doc_.Pages().GetCard(page, card);
      ASSERT_EQ(c->GetCount(), 2) << page;
      auto* photo = dynamic_cast<CPictureObject*>(c->GetObject(0));
      ASSERT_TRUE(photo);
      bool left = (photo->m_pos.left + photo->m_pos.right) / 2 < c->GetSize().cx / 2;
      EXPECT_EQ(left, page % 2 == 0) << "page " << page + 1;
    }
  EXPECT_EQ(doc_.Pages().GetCard(4, 0)->GetCount(), 0);
  // Two divisions: dialog 342 lists them in selection order.
  dlg_->m_selection.Add(5);
  hook.AnswerDialog(342, [](CDialog* d) {
    CListBox* list = (CListBox*)d->GetDlgItem(1254);
    EXPECT_EQ(list->GetCount(), 2);
    CString first;
    list->GetText(0, first);
    EXPECT_EQ(std::string(first), "横 1 x 縦 3");
    list->SetCurSel(1);
    return AfxTestHook::Click(d, IDOK);
  });
  host->choice = 0;
  dlg_->OnAutoLayout();
  ASSERT_EQ(host->asked.size(), 2u);
  EXPECT_EQ(host->asked[1], std::make_pair(2, 3));
  EXPECT_EQ(doc_.Pages().GetCard(4, 5)->GetCount(), 2);
  // Undo gives back the cards before the change.
  doc_.Undo(TRUE);
  EXPECT_EQ(doc_.Pages().GetCard(4, 0)->GetCount(), 0);
  // A template that cannot be read changes nothing.
  EXPECT_FALSE(dlg_->ApplyTemplateLayout("/nonexistent/x.tpl"));
}

TEST(LayoutPageSelection, NothingSelectedIsRefused) {
  CPageListObject pages;
  std::list<int> none;
  AfxTestHook hook;
  hook.AnswerDialog(342, [](CDialog* d) {
    EXPECT_EQ(AfxTestHook::Click(d, IDOK), -1);
    return AfxTestHook::Click(d, IDCANCEL);
  });
  CLayoutPageSelDlg dlg;
  dlg.m_pPageNumbers = &none;
  dlg.m_pPages = &pages;
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  bool said = false;
  for (auto& r : hook.Shown()) said = said || r.text == "レイアウトが選択されていません。";
  EXPECT_TRUE(said);
}

// A card's drawing asks before each object whether to go on, so that a
// cancelled thumbnail leaves a card with many photos at the next object.
TEST(CardDrawing, StopsBetweenObjects) {
  CPageListObject pages;
  ASSERT_TRUE(pages.AppendPage(1, 1));
  CCardObject* card = pages.GetCard(0, 0);
  card->SetColor(RGB(255, 255, 255));
  // Three black boxes side by side, an inch each.
  for (int i = 0; i < 3; ++i) {
    auto* box = new CDrawObject(0);
    box->m_style = 4 | CDrawObject::FILLED;
    box->m_pos = CInchRect(i, 0, i + 1, 1);
    box->m_color = RGB(0, 0, 0);
    card->AddObject(box);
  }
  CThumbImage image;
  ASSERT_TRUE(image.Create(300, 100));
  CDC* dc = CDC::FromHandle(image.dc);
  const CRect all(0, 0, 300, 100);
  int asked = 0;
  EXPECT_FALSE(DrawCardContents(card, dc, all, 100, FALSE, [&] { return ++asked == 2; }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(image.Pixel(50, 50), RGB(0, 0, 0));
  EXPECT_EQ(image.Pixel(150, 50), RGB(255, 255, 255));
  EXPECT_EQ(image.Pixel(250, 50), RGB(255, 255, 255));
  asked = 0;
  EXPECT_TRUE(DrawCardContents(card, dc, all, 100, FALSE, [&] { return ++asked > 3; }));
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(image.Pixel(250, 50), RGB(0, 0, 0));
}

}  // namespace
