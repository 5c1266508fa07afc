// The album document and its album row in the photo database: the row is
// held while the album is open, a second client gets the album read-only
// with the holder's name, and rows are closed on every path.
#include <afxtesthook.h>

#include "Album.h"

#include <string>
#include <vector>

#include "AlbumDoc.h"
#include "AlbumFile.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "ApiFuncs.h"
#include "PhotoLock.h"
#include "albumdbtest.h"
#include "imgdib.h"

class AlbumRowTest : public AlbumDbFixture {
 protected:
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    row_ = NewAlbumRow("竣工写真", &path_, "分類A");
    ASSERT_GT(row_, 0);
  }
  Client& OtherClient() {
    CDatabase* api = CDBSystem::m_pdb;
    CString id = CDBSystem::m_connect_id, name = CDBSystem::m_connect_name;
    Client& c = Connect();
    CDBSystem::m_pdb = api;
    CDBSystem::m_connect_id = id;
    CDBSystem::m_connect_name = name;
    return c;
  }
  template <class F>
  void AsClient(Client& c, F f) {
    CDatabase* api = CDBSystem::m_pdb;
    CString id = CDBSystem::m_connect_id, name = CDBSystem::m_connect_name;
    Use(c);
    f();
    CDBSystem::m_pdb = api;
    CDBSystem::m_connect_id = id;
    CDBSystem::m_connect_name = name;
  }
  std::string Locker() {
    CString q;
    q.Format("SELECT DB_CONNECT FROM ALBUM WHERE ALB_RECNO = %ld", row_);
    return Raw(q);
  }
  long row_ = 0;
  std::string path_;
};

TEST_P(AlbumRowTest, SavingFillsTheRowAndOpeningHoldsIt) {
  {
    CQVDoc doc;
    for (int i = 0; i < 3; ++i) doc.Pages().AppendPage(1, 2);
    ASSERT_TRUE(doc.SaveAs(path_.c_str(), row_));
    EXPECT_EQ(doc.GetAlbumRow(), row_);
    EXPECT_EQ(std::string(doc.UpdateTitle()), "[ 竣工写真 - 分類A ]");
    EXPECT_EQ(std::string(doc.GetAlbumName()), "竣工写真");
    EXPECT_NE(Locker(), "<null>");  // held while the album is open
  }
  EXPECT_EQ(Locker(), "<null>");  // released with the document
  ASSERT_EQ(OpenAlb(row_), 1);
  EXPECT_EQ(GetPageCountAlb(), 3);
  EXPECT_EQ(GetDirectionAlb(), 1);
  EXPECT_EQ(GetUpdateAlb(), 1);
  CloseAlb(row_);

  CQVDoc doc;
  AfxTestHook hook;
  ASSERT_TRUE(doc.OpenAlbum(path_.c_str(), row_));
  EXPECT_EQ(doc.Pages().GetCount(), 3);
  EXPECT_EQ(doc.m_locked, 0);
  EXPECT_EQ(doc.m_referenceMode, 0);
  EXPECT_NE(Locker(), "<null>");
}

TEST_P(AlbumRowTest, ASecondClientGetsTheAlbumReadOnly) {
  {
    CQVDoc writer;
    writer.Pages().AppendPage(1, 1);
    ASSERT_TRUE(writer.SaveAs(path_.c_str(), row_));
  }
  Client& other = OtherClient();
  AsClient(other, [&] {
    CAlbum album(row_, other.pdb);
    EXPECT_EQ(album.SetLock(), 1);
  });
  std::string holder = Locker();
  {
    CQVDoc doc;
    AfxTestHook hook;
    ASSERT_TRUE(doc.OpenAlbum(path_.c_str(), row_));
    EXPECT_EQ(doc.m_locked, 1);
    EXPECT_EQ(doc.m_referenceMode, 1);
    EXPECT_TRUE(GetAlbumState().editLocked);
    ASSERT_EQ(hook.Shown().size(), 1u);
    EXPECT_EQ(hook.Shown()[0].text, "現在「" + std::string((LPCSTR)other.name) + "」さんが使用中のため、編集できません。");
    EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONINFORMATION);
    // Read-only: no Save As, and no question on closing.
    doc.SetModifiedFlag(TRUE);
    EXPECT_TRUE(doc.ConfirmSave());
    EXPECT_FALSE(doc.SaveAs(path_.c_str(), row_));
    EXPECT_EQ(hook.Shown().size(), 1u);
  }
  EXPECT_EQ(Locker(), holder);  // the holder keeps its lock
  AsClient(other, [&] {
    CAlbum album(row_, other.pdb);
    album.ClearLock();
  });
}

TEST_P(AlbumRowTest, AFailedOpenClosesTheRow) {
  // Not an album file: the reader refuses it.
  {
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write("not an album", 12);
  }
  CQVDoc doc;
  AfxTestHook hook;
  EXPECT_FALSE(doc.OpenAlbum(path_.c_str(), row_));
  EXPECT_EQ(doc.GetAlbumRow(), -1);
  EXPECT_EQ(Locker(), "<null>");
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 0);
}

TEST_P(AlbumRowTest, ARangeWrittenOutLeavesTheDocumentItsOwnRow) {
  char other[512] = {0};
  long otherRow = CreateAlb(other, sizeof other, "部分", 5, "分類B", "作成者");
  ASSERT_GT(otherRow, 0);
  CloseAlb(otherRow);
  CQVDoc doc;
  for (int i = 0; i < 5; ++i) doc.Pages().AppendPage(1, 2);
  ASSERT_TRUE(doc.SaveAs(path_.c_str(), row_));
  AfxTestHook hook;
  ASSERT_TRUE(doc.SaveRangeAsAlbum(other, otherRow, 1, 2));
  EXPECT_EQ(doc.GetAlbumRow(), row_);
  EXPECT_EQ(std::string((LPCSTR)doc.GetAlbumPath()), path_);
  EXPECT_NE(Locker(), "<null>");
  CString q;
  q.Format("SELECT DB_CONNECT FROM ALBUM WHERE ALB_RECNO = %ld", otherRow);
  EXPECT_EQ(Raw(q), "<null>");
  // The other row describes the file written: two pages.
  ASSERT_EQ(OpenAlb(otherRow), 1);
  EXPECT_EQ(GetPageCountAlb(), 2);
  EXPECT_EQ(GetUpdateAlb(), 1);
  CloseAlb(otherRow);
  EXPECT_EQ(GetPhotobaseApp()->m_aryOpenAlb.GetSize(), 1);  // the document's hold only
}

TEST_P(AlbumRowTest, AFailedOpenKeepsTheAlbumShownAndItsHold) {
  char other[512] = {0};
  long otherRow = CreateAlb(other, sizeof other, "別アルバム", 5, "分類B", "作成者");
  ASSERT_GT(otherRow, 0);
  CloseAlb(otherRow);
  {
    CFile f(other, CFile::modeCreate | CFile::modeWrite);
    f.Write("not an album", 12);
  }
  CQVDoc doc;
  for (int i = 0; i < 2; ++i) doc.Pages().AppendPage(1, 2);
  ASSERT_TRUE(doc.SaveAs(path_.c_str(), row_));
  AfxTestHook hook;
  EXPECT_FALSE(doc.OpenAlbum(other, otherRow));
  EXPECT_EQ(hook.Shown().size(), 1u);
  // Still the first album, still held: a second user gets it read-only.
  EXPECT_EQ(doc.Pages().GetCount(), 2);
  EXPECT_EQ(std::string((LPCSTR)doc.GetAlbumPath()), path_);
  EXPECT_EQ(doc.GetAlbumRow(), row_);
  EXPECT_NE(Locker(), "<null>");
  CString q;
  q.Format("SELECT DB_CONNECT FROM ALBUM WHERE ALB_RECNO = %ld", otherRow);
  EXPECT_EQ(Raw(q), "<null>");
  // Failing to reopen the album it holds does not let go of it either.
  {
    CFile f(path_.c_str(), CFile::modeCreate | CFile::modeWrite);
    f.Write("damaged", 7);
  }
  EXPECT_FALSE(doc.OpenAlbum(path_.c_str(), row_));
  EXPECT_EQ(doc.GetAlbumRow(), row_);
  EXPECT_NE(Locker(), "<null>");
}

TEST_P(AlbumRowTest, CardsFollowTheDatabase) {
  AddPicture(2, 5, 50, "写真2");
  GetAlbumState().constructionNo = 5;
  // The photo's file, of the size the database records for it.
  {
    ASSERT_TRUE(OpenPicSyncByGuid("guid-2"));
    char save[1024] = {0};
    ASSERT_EQ(GetValueSavePath(save, sizeof save), 1);
    ClosePicSync();
    // Its folder, one level at a time (the path may be in either form).
    std::string folder = save;
    for (size_t i = 1; i < folder.size(); ++i)
      if (folder[i] == '\\' || folder[i] == '/') CreateDirectory(folder.substr(0, i).c_str(), nullptr);
    std::vector<BYTE> dib(40 + 640 * 3 * 480, 0x80);
    BITMAPINFOHEADER* bh = (BITMAPINFOHEADER*)dib.data();
    bh->biSize = 40;
    bh->biWidth = 640;
    bh->biHeight = 480;
    bh->biPlanes = 1;
    bh->biBitCount = 24;
    ASSERT_EQ(DibSaveFile(dib.data(), dib.data() + 40, save, 80), 1);
  }
  CCardObject card(0, 1, 1);
  CPictureObject* photo = new CPictureObject(0);
  photo->m_pos.SetRect(0, 0, 4, 2);
  photo->m_trim = CTrimSize(10, 0, 0, 0);
  photo->m_rotation = 900;
  photo->m_photoKey = "guid-2";
  photo->m_linkNo = 0;
  photo->m_path = "C:\\old\\moved.jpg";
  photo->m_imageWidth = 1000;  // the file was edited since
  photo->m_imageHeight = 500;
  card.AddObject(photo);
  auto text = [&](const char* item, const char* key, int link, const char* shown) {
    CCaptionObject* t = new CCaptionObject(0);
    t->m_itemName = item;
    t->m_photoKey = key;
    t->m_linkNo = link;
    t->m_text = shown;
    card.AddObject(t);
    return t;
  };
  CCaptionObject* title = text("写真タイトル", "0", 0, "");
  CCaptionObject* con = text("工事名称", "", -1, "");
  CCaptionObject* gone = text("写真タイトル", "guid-none", 3, "前の値");
  card.RefreshDBData();
  EXPECT_FALSE(IsPicSyncBusy());
  EXPECT_EQ(title->m_photoKey, "guid-2");
  EXPECT_EQ(title->m_text, "写真2");
  EXPECT_EQ(con->m_text, "橋梁工事");
  EXPECT_EQ(gone->m_text, "前の値");  // a record that cannot be opened changes nothing
  std::string path = (LPCSTR)photo->m_path;
  EXPECT_EQ(path.substr(path.size() - 12), "PIC00002.JPG") << path;
  EXPECT_EQ(photo->m_imageWidth, 640);
  EXPECT_EQ(photo->m_rotation, 0);
  EXPECT_TRUE(photo->m_trim.IsEmpty());
  // Fitted to the visible part's width, then to its height, at its corner.
  EXPECT_NEAR(photo->m_pos.Height(), 2, 1e-9);
  EXPECT_NEAR(photo->m_pos.Width(), 2 * 640 / 480.0, 1e-9);
  EXPECT_NEAR(photo->m_pos.left, 0.4, 1e-9);
}

INSTANTIATE_ON_BOTH_ENGINES(AlbumRowTest);
