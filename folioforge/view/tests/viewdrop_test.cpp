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
#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "CardWnd.h"
#include "PageList.h"
#include "PhotoLock.h"
#include "albumdbtest.h"
#include "imgdib.h"

namespace {

class CDropTestApp : public CWinApp {};
CDropTestApp theApp;

class AlbumDropTest : public AlbumDbFixture {
 protected:
  AlbumDropTest() : AlbumDbFixture(5) {}
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = kCon;
    // Each photo's file where the database names it: 80 x 60 pixels.
    WritePhotoFiles();
    if (HasFailure()) return;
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
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    AlbumDbFixture::TearDown();
  }
  void Layout(int columns, int rows) {
    view_->m_defColumns = columns;
    view_->m_defRows = rows;
    view_->ResetAlbum(columns, rows);
  }
  // Drops photo records on a card window at its centre.
  void Drop(int card, std::vector<long> records, long box = 50, DWORD keys = 0) {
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
  Drop(1, {1, 2, 3, 4, 5}, 50, MK_SHIFT);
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
  Exec("DELETE FROM PICTURE WHERE PIC_RECNO IN (2, 3)");
  auto redraw = [&](int card) {
    doc_->Pages().GetCard(0, card)->GetObject(0)->m_description.Empty();
    view_->GetCardWnd(card)->Redraw(FALSE);
  };
  redraw(0);
  redraw(1);
  EXPECT_EQ(Keys(0, 0), KeyList{"guid-1"});
  EXPECT_EQ(Keys(0, 1), KeyList{""});
  EXPECT_TRUE(((CPictureObject*)doc_->Pages().GetCard(0, 1)->GetObject(0))->m_path.IsEmpty());
  // The database does not answer for the open construction: photo 3 stays.
  GetAlbumState().constructionNo = 99;
  redraw(2);
  EXPECT_EQ(Keys(0, 2), KeyList{"guid-3"});
  GetAlbumState().constructionNo = 5;
  view_->RunCommand(IDV_EDIT_UNDO);
  EXPECT_EQ(Keys(0, 1), KeyList{"guid-2"});
  redraw(1);
  EXPECT_EQ(Keys(0, 1), KeyList{"guid-2"});
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumDropTest);

}  // namespace
