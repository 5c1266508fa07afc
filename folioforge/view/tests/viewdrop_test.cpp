// Photos dropped on the album view from the photo database, on both engines:
// all into one card, one per card with pages added, and the refused boxes.
#include <afxtesthook.h>
#include <afxwin.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "ApiKijyun.h"
#include "CardWnd.h"
#include "DropData.h"
#include "PageList.h"
#include "PhotoLock.h"
#include "albumdbtest.h"
#include "imgdib.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace {

class CDropTestApp : public CWinApp {};
CDropTestApp theApp;

class AlbumDropTest : public AlbumDbFixture {
 protected:
  AlbumDropTest() : AlbumDbFixture(5) {}
  void SetUp() override {
    // The photos these tests name and that do not exist never come: no
    // waiting for another client to store them.
    setenv("NX_PIC_REOPEN_WAIT_MS", "0", 1);
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = kCon;
    // Each photo's file where the database names it: 80 x 60 pixels.
    WritePhotoFiles();
    if (HasFailure()) return;
    // Photo 6 belongs to another construction.
    AddConstruction(6, "道路工事", "国土交通省(一般土木)", 60, 61);
    AddPicture(6, 6, 60, "写真6");
    {
      DibCon con;
      ASSERT_TRUE(con.Create(80, 60, 24, 0));
      ASSERT_TRUE(OpenPicSync(6, 6));
      char path[MAX_PATH * 2] = {0};
      ASSERT_EQ(GetValueSavePath(path, sizeof path), 1);
      ClosePicSync();
      std::filesystem::create_directories(std::filesystem::path(Local(path)).parent_path());
      ASSERT_EQ(DibSaveFile(con.m_pDib, con.m_pBits, path, 90), 1) << path;
    }
    doc_ = new CQVDoc;
    frame_ = new CFrameWnd;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CQVView);
    ctx.m_pCurrentDoc = doc_;
    ASSERT_TRUE(frame_->Create(nullptr, "album", WS_OVERLAPPEDWINDOW, CRect(0, 0, 900, 1000), nullptr, nullptr, 0,
                               &ctx));
    theApp.m_pMainWnd = frame_;
    frame_->InitialUpdateFrame(doc_, TRUE);
    view_ = CQVView::GetView();
    view_->m_thumbMode = 1;
    view_->SetDisplayMode(1);
    CQVView::s_pDropCheckMsg = &confirm_;
  }
  void TearDown() override {
    CQVView::s_pDropCheckMsg = nullptr;
    CQVView::s_setPageManagerRedraw = nullptr;
    GetAlbumHooks() = AlbumHooks();
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    AlbumDbFixture::TearDown();
    unsetenv("NX_PIC_REOPEN_WAIT_MS");
  }
  void Layout(int columns, int rows) {
    view_->m_defColumns = columns;
    view_->m_defRows = rows;
    view_->ResetAlbum(columns, rows);
  }
  // Puts photo records on the clipboard as the photo management program copies them.
  void Clip(std::vector<long> records) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(GetDropPictureFormat(), Block(records, 50));
    CloseClipboard();
  }
  HGLOBAL Block(const std::vector<long>& records, long box) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32 + 44 * records.size());
    BYTE* p = (BYTE*)GlobalLock(h);
    int32_t v = 5;
    std::memcpy(p + 4, &v, 4);
    v = (int32_t)box;
    std::memcpy(p + 8, &v, 4);
    v = (int32_t)records.size();
    std::memcpy(p + 16, &v, 4);
    for (size_t i = 0; i < records.size(); ++i) {
      v = (int32_t)records[i];
      std::memcpy(p + 32 + 44 * i, &v, 4);
    }
    GlobalUnlock(h);
    return h;
  }
  // Drops photo records on a card window at its centre.
  void Drop(int card, std::vector<long> records, long box = 50, DWORD keys = 0) {
    HGLOBAL h = Block(records, box);
    CRect r;
    view_->GetCardWnd(card)->GetWindowRect(&r);
    view_->ScreenToClient(&r);
    view_->m_hDropData = h;
    view_->m_dragKeyState = keys;
    view_->PastePhotos(r.CenterPoint(), card);
  }
  std::vector<std::string> Keys(int page, int card) {
    std::vector<std::string> keys;
    CCardObject* c = doc_->Pages().GetCard(page, card);
    for (int i = 0; c && i < c->GetCount(); ++i)
      if (c->GetObject(i)->IsPhoto()) keys.push_back((const char*)((CPictureObject*)c->GetObject(i))->m_photoKey);
    return keys;
  }
  CQVDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CQVView* view_ = nullptr;
  int confirm_ = 0;
};

using KeyList = std::vector<std::string>;

TEST_P(AlbumDropTest, AllPhotosIntoOneCard) {
  Layout(1, 1);
  Drop(0, {1, 2, 3});
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2", "guid-3"}));
  EXPECT_EQ(view_->GetPageCount(), 1);
  // The photo takes its file's proportions; later ones cascade.
  CCardObject* c = doc_->Pages().GetCard(0, 0);
  CInchRect a = c->GetObject(0)->GetRect(), b = c->GetObject(1)->GetRect();
  EXPECT_NEAR(a.Width() / a.Height(), 80.0 / 60.0, 0.01);
  EXPECT_NE(a.left, b.left);
  // One undo takes the whole drop back.
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_TRUE(Keys(0, 0).empty());
}

TEST_P(AlbumDropTest, OnePhotoPerCardAddsPages) {
  Layout(1, 3);
  confirm_ = 1;
  AfxTestHook hook;
  std::string question, caption;
  // OK with "always ask" cleared: the option goes off.
  hook.AnswerDialog(211, [&](CDialog* dlg) {
    question = AfxTestHook::GetText(dlg, 1141);
    CString c;
    dlg->GetWindowText(c);
    caption = (LPCSTR)c;
    AfxTestHook::Click(dlg, 1142);
    return AfxTestHook::Click(dlg, IDOK);
  });
  // The page manager is not painted while the pages grow, and its
  // thumbnails are refreshed once afterwards, from the first page touched.
  std::vector<std::string> events;
  CQVView::s_setPageManagerRedraw = [&](BOOL on) { events.push_back(on ? "redraw on" : "redraw off"); };
  GetAlbumHooks().refreshThumbnails = [&](int first, int last) {
    events.push_back("refresh " + std::to_string(first) + "-" + std::to_string(last));
  };
  GetAlbumHooks().updatePageManager = [&](BOOL invalidate) {
    events.push_back(invalidate ? "update invalidated" : "update");
  };
  Drop(1, {1, 2, 3, 4, 5}, 50, MK_SHIFT);
  EXPECT_EQ(events, (std::vector<std::string>{"redraw off", "redraw on", "refresh 0-1", "update invalidated"}));
  EXPECT_EQ(question, "選択した写真をカードごとに貼り付けます。\nよろしいですか？");
  EXPECT_EQ(caption, "写真貼り付けの確認");
  EXPECT_EQ(confirm_, 0);
  EXPECT_TRUE(Keys(0, 0).empty());
  EXPECT_EQ(Keys(0, 1), KeyList{"guid-1"});
  EXPECT_EQ(Keys(0, 2), KeyList{"guid-2"});
  ASSERT_EQ(view_->GetPageCount(), 2);
  EXPECT_EQ(Keys(1, 0), KeyList{"guid-3"});
  EXPECT_EQ(Keys(1, 2), KeyList{"guid-5"});
  // The page changed: the windows show the last page filled.
  EXPECT_EQ(view_->GetCardWnd(0)->m_pCard, doc_->Pages().GetCard(view_->m_page, 0));
}

TEST_P(AlbumDropTest, TrashAndCancelledDropsChangeNothing) {
  Layout(1, 3);
  {
    AfxTestHook hook;
    hook.AnswerMessageBox(IDOK);
    Drop(0, {1}, 51);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "ごみ箱からの貼り付けはできません。");
  }
  confirm_ = 1;
  AfxTestHook hook;
  std::string question;
  hook.AnswerDialog(211, [&](CDialog* dlg) {
    question = AfxTestHook::GetText(dlg, 1141);
    return AfxTestHook::Click(dlg, IDCANCEL);
  });
  Drop(0, {1, 2}, 50, MK_CONTROL);
  EXPECT_EQ(question, "指定のカードに選択した写真すべてを貼り付けます。\nよろしいですか？");
  EXPECT_EQ(confirm_, 1);
  EXPECT_TRUE(Keys(0, 0).empty());
  EXPECT_EQ(doc_->UndoPages().GetCount(), 0);
}

// Cancel in the progress stops after the photo being pasted: what was
// pasted stays, the rest is not, and one undo takes the whole drop back.
TEST_P(AlbumDropTest, CancelStopsThePasteAfterThePhotoInHand) {
  Layout(1, 3);
  AfxTestHook hook;
  // Photo 99 does not exist; while its failure is reported, Cancel is
  // pressed in the progress window.
  bool pressed = false;
  hook.AnswerMessageBox(
      [&](const std::string&) {
        CWnd* progress = CWnd::FindWindow(nullptr, "写真の貼り付け");
        if (progress) pressed = AfxTestHook::Click(progress, IDCANCEL) == -1;
        return IDOK;
      },
      "record_no = 99");
  Drop(0, {1, 2, 99, 4, 5}, 50, MK_SHIFT);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(Keys(0, 0), KeyList{"guid-1"});
  EXPECT_EQ(Keys(0, 1), KeyList{"guid-2"});
  for (int p = 0; p < view_->GetPageCount(); ++p)
    for (int c = 0; c < 3; ++c)
      for (const std::string& k : Keys(p, c)) EXPECT_TRUE(k != "guid-4" && k != "guid-5") << p << "/" << c;
  // The progress is gone and the window usable again.
  EXPECT_EQ(CWnd::FindWindow(nullptr, "写真の貼り付け"), nullptr);
  EXPECT_TRUE(frame_->IsWindowEnabled());
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_TRUE(Keys(0, 0).empty());
  EXPECT_TRUE(Keys(0, 1).empty());
}

// A drop that places no photo says so, whether its photos are gone from the
// database or the album has no construction the photos could be read from.
TEST_P(AlbumDropTest, ADropThatPlacesNothingSaysSo) {
  Layout(1, 1);
  const struct {
    long construction;
    std::vector<long> records;
    DWORD keys;
    const char* message;
  } cases[] = {
      {kCon, {98, 99}, MK_CONTROL, "写真を貼り付けられませんでした。"},
      {-1, {98}, MK_CONTROL, "写真の工事を開けないため、写真を貼り付けられませんでした。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    GetAlbumState().constructionNo = c.construction;
    AfxTestHook hook;
    // Whatever the single photos report, the drop ends with its own word.
    for (int i = 0; i < 4; ++i) hook.AnswerMessageBox(IDOK);
    Drop(0, c.records, 50, c.keys);
    ASSERT_FALSE(hook.Shown().empty());
    EXPECT_EQ(hook.Shown().back().text, c.message);
    EXPECT_TRUE(Keys(0, 0).empty());
  }
  // A drop that places its photos adds no such word.
  GetAlbumState().constructionNo = kCon;
  AfxTestHook hook;
  Drop(0, {1}, 50, MK_CONTROL);
  EXPECT_EQ(Keys(0, 0), KeyList{"guid-1"});
  for (const auto& r : hook.Shown()) EXPECT_EQ(r.text.find("貼り付けられませんでした"), std::string::npos) << r.text;
}

// Photos whose record lies in another construction switch the album
// program to it, and the construction's item names are read again.
TEST_P(AlbumDropTest, PhotosOfAnotherConstructionSwitchToIt) {
  Layout(1, 1);
  std::vector<long> reloadedFor;
  GetAlbumHooks().reloadConstructionFields = [&] { reloadedFor.push_back(GetAlbumState().constructionNo); };
  Drop(0, {1});
  EXPECT_TRUE(reloadedFor.empty());
  Drop(0, {6});
  EXPECT_EQ(reloadedFor, std::vector<long>{6});
  EXPECT_EQ(GetAlbumState().constructionNo, 6);
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-6"}));
}

// An album that has no construction yet takes dropped photos, and their
// construction becomes the album's.
TEST_P(AlbumDropTest, AnAlbumWithoutConstructionTakesThePhotosConstruction) {
  Layout(1, 1);
  GetAlbumState().constructionNo = -1;
  Drop(0, {1, 2});
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2"}));
  EXPECT_EQ(GetAlbumState().constructionNo, 5);
}

// Photos copied in the photo management program are pasted into the current
// card; objects copied in the album after them are what Paste pastes, until
// other photos are copied.
TEST_P(AlbumDropTest, PasteTakesTheLatestOfCopiedPhotosAndCopiedObjects) {
  Layout(1, 1);
  view_->SelectCard(0);
  EXPECT_FALSE(view_->IsObjectCommandEnabled(IDV_OBJ_PASTE));
  Clip({1, 2});
  ASSERT_TRUE(view_->IsObjectCommandEnabled(IDV_OBJ_PASTE));
  view_->RunCommand(IDV_OBJ_PASTE);
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2"}));
  view_->RunCommand(IDV_OBJ_SELECT_ALL);
  view_->RunCommand(IDV_OBJ_COPY);
  view_->RunCommand(IDV_OBJ_PASTE);
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2", "guid-1", "guid-2"}));
  Clip({3});
  view_->RunCommand(IDV_OBJ_PASTE);
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1", "guid-2", "guid-1", "guid-2", "guid-3"}));
}

// A card redrawn after one of its photos was deleted from the database
// forgets that photo once (one undo step brings it back, and it stays);
// while the database cannot be read, a photo it does not find keeps its
// data.
TEST_P(AlbumDropTest, CardForgetsOnlyPhotosTheDatabaseNoLongerHas) {
  Layout(1, 3);
  Drop(0, {1});
  Drop(1, {2});
  Drop(2, {3});
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(doc_->Pages().GetCard(0, c)->GetObject(0)->m_description.IsEmpty()) << c;
  // On card 1 beside photo 2: a text showing its title, a reference drawing
  // of photo 2 with a text of its own, and a drawing known by its own key.
  CCardObject* c1 = doc_->Pages().GetCard(0, 1);
  CPictureObject* photo2 = (CPictureObject*)c1->GetObject(0);
  photo2->m_rotation = 900;
  photo2->m_linkNo = c1->GetFreeLinkNo();
  auto text = [&](int link, const char* key) {
    auto* t = new CCaptionObject(0);
    t->m_itemName = "写真タイトル";
    t->m_showValue = 1;
    t->m_text = "写真2";
    t->m_linkNo = link;
    t->m_photoKey = key;
    c1->AddObject(t);
    return t;
  };
  CCaptionObject* title2 = text(photo2->m_linkNo, "guid-2");
  auto drawing = [&](const char* key, int index, int link) {
    auto* d = new CPictureObject(0);
    d->m_path = "C:\\dra.jpg";
    d->m_drawingKey = key;
    d->m_drawingIndex = index;
    d->m_drawingTitle = "参考図1:平面図";
    d->m_linkNo = link;
    c1->AddObject(d);
    return d;
  };
  CPictureObject* ofPhoto2 = drawing("guid-2", 0, photo2->m_linkNo + 1);
  CCaptionObject* drawingText = text(ofPhoto2->m_linkNo, "guid-2");
  CPictureObject* own = drawing("dra-9", -1, photo2->m_linkNo + 2);
  Exec("DELETE FROM PICTURE WHERE PIC_RECNO IN (2, 3)");
  auto redraw = [&](int card) {
    doc_->Pages().GetCard(0, card)->GetObject(0)->m_description.Empty();
    view_->GetCardWnd(card)->Redraw(FALSE);
  };
  redraw(0);
  redraw(1);
  EXPECT_EQ(Keys(0, 0), KeyList{"guid-1"});
  EXPECT_EQ(Keys(0, 1), (KeyList{"", "", ""}));
  EXPECT_TRUE(photo2->m_path.IsEmpty());
  // The photo is back to a frame that keeps its pairing; the drawing of the
  // photo loses its pairing too; the texts paired with either show nothing
  // of it; the drawing of its own key is left alone.
  EXPECT_EQ(photo2->m_rotation, 0);
  EXPECT_GE(photo2->m_linkNo, 0);
  EXPECT_STREQ(title2->m_photoKey, "0");
  EXPECT_STREQ(title2->m_text, "");
  EXPECT_TRUE(ofPhoto2->m_drawingKey.IsEmpty() && ofPhoto2->m_path.IsEmpty());
  EXPECT_EQ(ofPhoto2->m_linkNo, -1);
  EXPECT_STREQ(drawingText->m_photoKey, "0");
  EXPECT_STREQ(drawingText->m_text, "");
  EXPECT_STREQ(own->m_drawingKey, "dra-9");
  EXPECT_FALSE(own->m_path.IsEmpty());
  // The database does not answer for the open construction: photo 3 stays.
  GetAlbumState().constructionNo = 99;
  redraw(2);
  EXPECT_EQ(Keys(0, 2), KeyList{"guid-3"});
  GetAlbumState().constructionNo = 5;
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Keys(0, 1), (KeyList{"guid-2", "", ""}));
  redraw(1);
  EXPECT_EQ(Keys(0, 1), (KeyList{"guid-2", "", ""}));
}

// The view keeps the business kind of the construction it shows: the
// layout settings and the information dialogs are kept per kind.
TEST_P(AlbumDropTest, TheViewKeepsTheConstructionsBusinessKind) {
  GetAlbumState().constructionKbn = 99;
  static_cast<CView*>(view_)->OnInitialUpdate();
  EXPECT_EQ((int)GetAlbumState().constructionKbn, GetEnterKbn(kCon));
  EXPECT_EQ(doc_->Pages().GetCount(), 1) << "no new album a second time";
}

// A start that names an album by name, category and user opens the first
// row of the construction with all three and a file; a row whose file is
// gone, or with another category, is passed over.
TEST_P(AlbumDropTest, TheAlbumNamedAtStartIsOpenedWithItsRow) {
  auto album = [&](const char* name, const char* group, int pages, bool file) {
    std::string path;
    long row = NewAlbumRow(name, &path, group);
    CPageListObject list;
    for (int i = 0; i < pages; ++i) list.AppendPage(1, 1);
    if (file) EXPECT_TRUE(WriteAlbumPages(path.c_str(), list, 0, pages, 0, 1, 0));
    return row;
  };
  album("欠番", "A", 2, false);  // no file
  long wanted = album("工程", "B", 3, true);
  AlbumState& st = GetAlbumState();
  struct Case {
    const char *name, *group;
    BOOL opened;
    int pages;
  } cases[] = {{"欠番", "A", FALSE, 1}, {"工程", "A", FALSE, 1}, {"工程", "B", TRUE, 3}};
  for (const Case& c : cases) {
    st.albumNamed = TRUE;
    st.namedAlbum = c.name;
    st.namedGroup = c.group;
    st.namedUser = "作成者";
    EXPECT_EQ(view_->OpenAlbumFromSwitches(), c.opened) << c.name << c.group;
    EXPECT_FALSE(st.albumNamed);
    EXPECT_EQ(doc_->Pages().GetCount(), c.pages) << c.name << c.group;
  }
  EXPECT_EQ(doc_->GetAlbumRow(), wanted);
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumDropTest);

}  // namespace

// A photo put into a card's frame shows its values in the texts paired with
// it at once, on the card as drawn; a text of the card not paired with it
// keeps what it shows.
TEST_P(AlbumDropTest, TextsPairedWithAPlacedPhotoShowItsValues) {
  Layout(1, 1);
  CCardObject* c = doc_->Pages().GetCard(0, 0);
  ASSERT_NE(c, nullptr);
  c->Children().RemoveAll(TRUE);
  const CInchSize size = c->GetSize();
  // The frame on the left half (under the drop point, the card's centre),
  // its title on the right.
  auto* frame = new CPictureObject(0);
  frame->m_pos = CInchRect(0.1, 0.1, size.cx * 0.52, size.cy * 0.9);
  frame->m_linkNo = c->GetFreeLinkNo();
  frame->m_bounds = CInchRect(0, 0, size.cx, size.cy);
  c->AddObject(frame);
  auto text = [&](const char* shown, int link) {
    auto* t = new CCaptionObject(c->GetCount(), 24);
    t->m_itemName = "写真タイトル";
    t->m_showValue = 1;
    t->m_linkNo = link;
    t->m_text = shown;
    t->m_bounds = CInchRect(0, 0, size.cx, size.cy);
    c->AddObject(t);
    return t;
  };
  CCaptionObject* paired = text("写真タイトル", frame->m_linkNo);
  paired->m_pos = CInchRect(size.cx * 0.6, 0.1, size.cx - 0.1, size.cy * 0.4);
  CCaptionObject* other = text("前の値", frame->m_linkNo + 1);
  other->m_photoKey = "guid-2";
  other->m_pos = CInchRect(size.cx * 0.6, size.cy * 0.5, size.cx - 0.1, size.cy * 0.9);
  view_->DestroyCardWnds();
  view_->CreateCardWnds();
  auto rightHalf = [&] {
    auto* w = static_cast<QWidget*>(AfxGetQWidget(view_->GetCardWnd(0)->GetSafeHwnd()));
    QImage all = w->grab().toImage();
    return all.copy(all.width() * 58 / 100, 0, all.width() * 42 / 100, all.height());
  };
  QImage before = rightHalf();
  Drop(0, {1});
  AfxPumpPendingMessages();
  EXPECT_EQ(Keys(0, 0), (KeyList{"guid-1"}));
  EXPECT_STREQ(paired->m_text, "写真1");
  EXPECT_STREQ(other->m_text, "前の値");
  EXPECT_NE(rightHalf(), before) << "the card draws the title it had before";
}
