// The album-wide operations against the photo database on both engines,
// with a second client changing and deleting photos.
#include <afxtesthook.h>

#include <unistd.h>

#include <fstream>
#include <string>

#include <filesystem>

#include "AlbumFile.h"
#include "AlbumIO.h"
#include "AlbumOps.h"
#include "PhotoFlags.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PhotoLock.h"
#include "PageList.h"
#include "albumdbtest.h"

class AlbumDbTest : public AlbumDbFixture {
 protected:
  AlbumDbTest() : AlbumDbFixture(4) {}
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = kCon;
  }
  // A photo of the database with its title text beside it.
  static void AddPhoto(CCardObject* c, int no) {
    CPictureObject* p = new CPictureObject(0);
    p->m_pos.SetRect(0.1, 0.1, 1, 1);
    p->m_photoKey.Format("guid-%d", no);
    p->m_linkNo = 0;
    c->AddObject(p);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_pos.SetRect(0.1, 1.1, 1, 1.3);
    t->m_itemName = "写真タイトル";
    t->m_showValue = 1;
    t->m_linkNo = 0;
    t->m_photoKey = p->m_photoKey;
    t->m_text = "古い題";
    c->AddObject(t);
  }
  std::string KeyOf(int page, int card) {
    CCardObject* c = doc_.Pages().GetCard(page, card);
    if (!c || c->GetCount() == 0) return "";
    return (const char*)((CPictureObject*)c->GetObject(0))->m_photoKey;
  }
  CQVDoc doc_;
};

TEST_P(AlbumDbTest, RefreshShowsWhatAnotherClientChanged) {
  doc_.Pages().AppendPage(1, 2);
  AddPhoto(doc_.Pages().GetCard(0, 0), 1);
  Exec("UPDATE PICTURE SET [写真タイトル] = '橋脚の配筋' WHERE PIC_RECNO = 1");
  CAlbumOps ops(&doc_);
  ASSERT_TRUE(ops.RefreshAllPages());
  CCaptionObject* t = (CCaptionObject*)doc_.Pages().GetCard(0, 0)->GetObject(1);
  EXPECT_EQ(std::string(t->m_text), "橋脚の配筋");
  // Keys for the album flags: each photo once.
  AddPhoto(doc_.Pages().GetCard(0, 1), 1);
  CStringArray keys;
  ops.CollectPhotoKeys(keys);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_EQ(std::string(keys[0]), "guid-1");
}

// One refresh of many cards reads construction texts and photo texts of
// every card; the construction it opens is closed again, and one the caller
// holds open stays open with its own items (the photos opened meanwhile
// load theirs).
TEST_P(AlbumDbTest, RefreshOfAllCardsReadsConstructionAndPhotoTexts) {
  doc_.Pages().AppendPage(1, 2);
  doc_.Pages().AppendPage(1, 2);
  AddPhoto(doc_.Pages().GetCard(0, 0), 1);
  AddPhoto(doc_.Pages().GetCard(1, 1), 2);
  std::vector<CCaptionObject*> names;
  for (int page : {0, 1}) {
    CCaptionObject* t = new CCaptionObject(5);
    t->m_pos.SetRect(0.1, 1.5, 1, 1.7);
    t->m_itemName = "工事名称";
    t->m_showValue = 1;
    t->m_text = "古い名";
    doc_.Pages().GetCard(page, page)->AddObject(t);
    names.push_back(t);
  }
  auto title = [&](int page, int card) {
    return std::string(((CCaptionObject*)doc_.Pages().GetCard(page, card)->GetObject(1))->m_text);
  };
  Exec("UPDATE PICTURE SET [写真タイトル] = '支承' WHERE PIC_RECNO = 2");
  CAlbumOps ops(&doc_);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "construction held by the caller" : "nothing held");
    for (CCaptionObject* t : names) t->m_text = "古い名";
    if (held) {
      ASSERT_EQ(OpenCon(5), 1);
      RefreshPagesDBData(doc_.Pages());
    } else {
      ASSERT_TRUE(ops.RefreshAllPages());
    }
    for (CCaptionObject* t : names) EXPECT_EQ(std::string(t->m_text), "橋梁工事");
    EXPECT_EQ(title(0, 0), "写真1");
    EXPECT_EQ(title(1, 1), "支承");
    EXPECT_EQ(IsOpenCon() != 0, held);
    if (held) {
      EXPECT_GE(FieldIndexCon("工事名称"), 0);
      char value[256] = {0};
      EXPECT_EQ(GetValueCon("工事名称", value, sizeof value), 1);
      EXPECT_STREQ(value, "橋梁工事");
      CloseCon();
    }
  }
}

TEST_P(AlbumDbTest, CleanUpRemovesTheCardsOfDeletedPhotos) {
  doc_.Pages().AppendPage(1, 2);
  doc_.Pages().AppendPage(1, 2);
  for (int i = 0; i < 4; ++i) AddPhoto(doc_.Pages().GetCard(i / 2, i % 2), i + 1);
  Exec("DELETE FROM PICTURE WHERE PIC_RECNO = 2");
  CAlbumOps ops(&doc_);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  int cards = 0, pages = 0;
  ops.CleanUp(&cards, &pages);
  EXPECT_EQ(cards, 1);
  EXPECT_EQ(pages, 0);
  EXPECT_EQ(KeyOf(0, 0), "guid-1");
  EXPECT_EQ(KeyOf(0, 1), "guid-3");  // the run moved back
  EXPECT_EQ(KeyOf(1, 0), "guid-4");
  EXPECT_EQ(KeyOf(1, 1), "");
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[1].text, "空白またはリンク切れの写真があるカードを 1 枚削除しました。");
  // One undo brings the album back as it was.
  doc_.Undo(FALSE);
  EXPECT_EQ(KeyOf(0, 1), "guid-2");
}

TEST_P(AlbumDbTest, CleanUpWithoutTheConstructionChangesNothing) {
  doc_.Pages().AppendPage(1, 2);
  doc_.Pages().AppendPage(1, 2);
  AddPhoto(doc_.Pages().GetCard(0, 0), 1);
  GetAlbumState().constructionNo = 99;  // not in the database
  CAlbumOps ops(&doc_);
  AfxTestHook hook;
  hook.AnswerMessageBox(IDYES);
  ops.CleanUp();
  EXPECT_EQ(doc_.Pages().GetCount(), 2);
  EXPECT_EQ(KeyOf(0, 0), "guid-1");
  ASSERT_EQ(hook.Shown().size(), 2u);
  EXPECT_EQ(hook.Shown()[1].text, kMsgCleanUpDatabase);
}

TEST_P(AlbumDbTest, FlagUpdateMarksThePhotosOfCurrentAndOlderAlbums) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("flags_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // A landscape album of the current format with photo 1.
  CPageListObject current;
  current.AppendPage(1, 2);
  AddPhoto(current.GetCard(0, 0), 1);
  std::string a = (dir / "a.hlx").string();
  ASSERT_TRUE(WriteAlbumPages(a.c_str(), current, 0, 1, 0, 0, 0));
  // An album of the older variant with photo 3 and a text of photo 4.
  CPageListObject old;
  old.AppendPage(1, 1);
  AddPhoto(old.GetCard(0, 0), 3);
  ((CCaptionObject*)old.GetCard(0, 0)->GetObject(1))->m_photoKey = "guid-4";
  std::string b = (dir / "b.hlx").string();
  {
    CFile f;
    ASSERT_TRUE(f.Open(b.c_str(), CFile::modeCreate | CFile::modeWrite));
    FileWriteString(&f, "NorvixVer6.0");
    FileWrite(&f, (DWORD)1);
    FileWrite(&f, (DWORD)0);
    FileWrite(&f, (short)1);
    FileWrite(&f, (WORD)1);
    FileWrite(&f, (WORD)1);
    ASSERT_TRUE(old.GetCard(0, 0)->Save(&f));
  }
  std::string c = (dir / "c.hlx").string();
  std::ofstream(c) << "not an album";
  auto flag = [&](int no) {
    CString q;
    q.Format("SELECT [写真整理フラグ] FROM PICTURE WHERE PIC_RECNO = %d", no);
    return Raw(q);
  };
  AfxTestHook hook;
  for (int i = 0; i < 4; ++i) hook.AnswerMessageBox(IDOK);
  GetAlbumState().paperDirection = 1;
  // One progress step a page of the albums read.
  int total = -1, steps = 0;
  FlagProgress progress;
  progress.start = [&](int n) { total = n; };
  progress.step = [&] { ++steps; };
  EXPECT_EQ(UpdatePhotoFlags(5, {{"竣工", a.c_str()}, {"旧版", b.c_str()}}, &progress), 2);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(hook.Shown().back().text, kMsgFlagsUpdated);
  EXPECT_EQ(flag(1), "1");
  EXPECT_EQ(flag(2) == "1", false);
  EXPECT_EQ(flag(3), "1");
  EXPECT_EQ(flag(4), "1");  // through the text linked to it
  EXPECT_EQ(GetAlbumState().paperDirection, 1);  // the landscape album changed nothing
  // An album that cannot be read is named, and the update of the others is
  // reported all the same.
  Exec("UPDATE PICTURE SET [写真整理フラグ] = '0'");
  hook.Clear();
  for (int i = 0; i < 4; ++i) hook.AnswerMessageBox(IDOK);
  EXPECT_EQ(UpdatePhotoFlags(5, {{"竣工", a.c_str()}, {"壊れた", c.c_str()}}), 1);
  const auto& shown = hook.Shown();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_NE(shown[shown.size() - 2].text.find("壊れた"), std::string::npos);
  EXPECT_EQ(shown.back().text, kMsgFlagsUpdated);
  EXPECT_EQ(flag(1), "1");
  fs::remove_all(dir);
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumDbTest);
