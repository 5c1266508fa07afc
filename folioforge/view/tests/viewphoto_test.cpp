// The view's commands that hand a photo to the photo database, on both
// engines: which selections enable them, the photo's information edited in
// the photo management window (played by a program of its own), reference
// drawings chosen in the drawings library's selection (the test build of
// the library), and the progress of the refresh from the database.
#include <afxtesthook.h>
#include <afxwin.h>

#include <unistd.h>

#include <climits>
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
#include "dbms_testdb.h"
#include "imgdib.h"
#include "peer_process.h"

namespace {

class CPhotoTestApp : public CWinApp {};
CPhotoTestApp theApp;

// The photo management window: answers the information request with the
// number given.
class PhotoWindow : public dbms_testing::Peer {
 public:
  explicit PhotoWindow(const char* answer)
      : Peer(dbms_testing::BesideTest("photowin_helper"), {"photo", "現場 - vazuved", answer}) {
    EXPECT_EQ(Line(), "ready");
  }
};

class ViewPhotoTest : public AlbumDbFixture {
 protected:
  ViewPhotoTest() : AlbumDbFixture(3) {}
  void SetUp() override {
    AlbumDbFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GetAlbumState().constructionNo = kCon;
    files_ = WritePhotoFiles();
    if (HasFailure()) return;
    DibCon con;
    ASSERT_TRUE(con.Create(80, 60, 24, 0));
    // Two drawings, files of their own; the first linked to photo 1.
    for (int i = 1; i <= 2; ++i) {
      std::string file = (m_home / ("dra" + std::to_string(i) + ".jpg")).string();
      ASSERT_EQ(DibSaveFile(con.m_pDib, con.m_pBits, file.c_str(), 90), 1);
      std::string stored = "C:" + file;
      for (char& ch : stored)
        if (ch == '/') ch = '\\';
      CString sql;
      sql.Format("INSERT INTO DRAFT (DRA_RECNO, CON_RECNO, [参考図タイトル], [参考図GUID], DRA_SAVEPATH) "
                 "VALUES (%d, 5, '%s', 'dra-%d', '%s')",
                 i, i == 1 ? "平面図" : "断面図", i, stored.c_str());
      Exec(sql);
    }
    Exec("INSERT INTO DRAFTLINK (DLK_RECNO, CON_RECNO, [写真GUID], [参考図GUID]) VALUES (1, 5, 'guid-1', 'dra-1')");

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
    view_->m_defColumns = 1;
    view_->m_defRows = 1;
    view_->ResetAlbum(1, 1);
    view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  }
  void TearDown() override {
    if (!oldBin_.empty()) setenv("SUITE_BIN_DIR", oldBin_.c_str(), 1);
    CQVView::s_pAlwaysOnTop = nullptr;
    CQVView::s_updateZOrder = nullptr;
    if (frame_) frame_->DestroyWindow();
    theApp.m_pMainWnd = nullptr;
    AlbumDbFixture::TearDown();
  }
  // The program folder with the test build of the drawings library.
  void UseTestDrawingsLibrary() {
    char self[PATH_MAX] = {0};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::filesystem::path tests = std::filesystem::path(std::string(self, n > 0 ? (size_t)n : 0)).parent_path();
    std::filesystem::path bin = dbms_testing::Env("SUITE_BIN_DIR");
    std::filesystem::path program = m_home / "program";
    std::filesystem::create_directories(program);
    for (const char* f : {"libSiteFields.so", "MastSet"}) std::filesystem::create_symlink(bin / f, program / f);
    std::filesystem::create_symlink(tests / "plugins" / "libplansheet.so", program / "libplansheet.so");
    oldBin_ = bin.string();
    setenv("SUITE_BIN_DIR", program.c_str(), 1);
  }
  CCardObject* Card() { return doc_->Pages().GetCard(view_->m_page, 0); }
  // A photo of the database placed on the current card, selected.
  CPictureObject* AddPhoto(int record) {
    int no = record;
    return Card()->AddPictureObject(&no, "", nullptr, CPoint(60, 60), TRUE, FALSE, FALSE, TRUE);
  }
  std::vector<CPictureObject*> Pictures() {
    std::vector<CPictureObject*> out;
    for (int i = 0; i < Card()->GetCount(); ++i)
      if (CPictureObject* p = DYNAMIC_DOWNCAST(CPictureObject, Card()->GetObject(i))) out.push_back(p);
    return out;
  }

  std::vector<std::string> files_;
  std::string oldBin_;
  CQVDoc* doc_ = nullptr;
  CFrameWnd* frame_ = nullptr;
  CQVView* view_ = nullptr;
};

TEST_P(ViewPhotoTest, SelectionsThatEnableTheInformationAndDrawingCommands) {
  // Photos of the card: with a file and a key, with a file only, with a key
  // only, and a pattern mark.
  CCardObject* card = Card();
  auto make = [&](const char* path, const char* key, BOOL pattern) {
    CPictureObject* p = new CPictureObject(card->GetCount());
    p->m_pos.SetRect(0.1, 0.1, 1, 1);
    p->m_path = path;
    p->m_photoKey = key;
    if (pattern) p->m_flags |= CPictureObject::PATTERN;
    card->AddObject(p);
    return p;
  };
  CPictureObject* both = make("C:\\a.jpg", "guid-1", FALSE);
  CPictureObject* fileOnly = make("C:\\b.jpg", "", FALSE);
  CPictureObject* keyOnly = make("", "guid-2", FALSE);
  CPictureObject* pattern = make("C:\\PATTERN\\maru_1.bmp", "", TRUE);
  struct Case {
    std::vector<CPictureObject*> selected;
    BOOL locked;
    BOOL property, drawings;
  } cases[] = {
      {{}, FALSE, FALSE, FALSE},
      {{both}, FALSE, TRUE, TRUE},
      {{both}, TRUE, FALSE, FALSE},
      {{fileOnly}, FALSE, TRUE, FALSE},
      {{keyOnly}, FALSE, FALSE, TRUE},
      {{both, fileOnly}, FALSE, FALSE, TRUE},
      {{both, keyOnly}, FALSE, TRUE, FALSE},
      {{pattern}, FALSE, FALSE, FALSE},
      {{fileOnly, pattern}, FALSE, TRUE, FALSE},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (CPictureObject* p : {both, fileOnly, keyOnly, pattern}) p->m_selected = 0;
    for (CPictureObject* p : c.selected) p->m_selected = 1;
    GetAlbumState().editLocked = c.locked;
    EXPECT_EQ(view_->IsCommandEnabled(IDV_PHOTO_PROPERTY), c.property) << "case " << n;
    EXPECT_EQ(view_->IsCommandEnabled(IDV_REFERENCE_DRAWINGS), c.drawings) << "case " << n;
    ++n;
  }
  GetAlbumState().editLocked = FALSE;
}

TEST_P(ViewPhotoTest, InformationEditedInThePhotoWindowIsReadBack) {
  CPictureObject* photo = AddPhoto(1);
  ASSERT_NE(photo, nullptr);
  ASSERT_EQ(Local((const char*)photo->m_path), Local(files_[0]));
  // The user moves the photo's file while the dialog is open: the row now
  // names photo 3's file.
  auto moveFile = [&] {
    CString sql;
    sql.Format("UPDATE PICTURE SET PIC_SAVEPATH = '%%Pic%%picfld0000\\PIC00003.JPG' WHERE PIC_RECNO = 1");
    Exec(sql);
  };
  // Always on top is left for the time of the dialog.
  int onTop = 1;
  std::vector<std::pair<BOOL, int>> zorder;
  CQVView::s_pAlwaysOnTop = &onTop;
  CQVView::s_updateZOrder = [&](BOOL keep) { zorder.push_back({keep, onTop}); };
  {
    // The photo window cancels: nothing is read again.
    PhotoWindow window("0");
    moveFile();
    const int undo = doc_->UndoPages().GetCount();
    ASSERT_TRUE(view_->IsCommandEnabled(IDV_PHOTO_PROPERTY));
    view_->RunCommand(IDV_PHOTO_PROPERTY);
    EXPECT_EQ(window.Line().rfind("1032 1 ", 0), 0u);
    EXPECT_EQ(Local((const char*)Pictures()[0]->m_path), Local(files_[0]));
    EXPECT_EQ(doc_->UndoPages().GetCount(), undo);
  }
  EXPECT_EQ(zorder, (std::vector<std::pair<BOOL, int>>{{FALSE, 0}, {TRUE, 1}}));
  EXPECT_EQ(onTop, 1);
  {
    PhotoWindow window("1");
    const int undo = doc_->UndoPages().GetCount();
    view_->RunCommand(IDV_PHOTO_PROPERTY);
    EXPECT_EQ(window.Line().rfind("1032 1 ", 0), 0u);
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Local((const char*)Pictures()[0]->m_path), Local(files_[2]));
    // One undo step takes the album back.
    EXPECT_EQ(doc_->UndoPages().GetCount(), undo + 1);
    EXPECT_TRUE(view_->IsWindowVisible());
    EXPECT_TRUE(frame_->IsWindowEnabled());
  }
  // Without the option nothing is moved in the z-order.
  onTop = 0;
  zorder.clear();
  PhotoWindow window("0");
  Pictures()[0]->m_selected = 1;
  view_->RunCommand(IDV_PHOTO_PROPERTY);
  EXPECT_TRUE(zorder.empty());
}

TEST_P(ViewPhotoTest, ChosenReferenceDrawingsBecomePicturesOfTheCard) {
  UseTestDrawingsLibrary();
  CPictureObject* photo = AddPhoto(1);
  ASSERT_NE(photo, nullptr);
  AfxTestHook hook;
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_REFERENCE_DRAWINGS));
  view_->RunCommand(IDV_REFERENCE_DRAWINGS);
  EXPECT_TRUE(hook.Shown().empty());
  std::vector<CPictureObject*> pics = Pictures();
  ASSERT_EQ(pics.size(), 3u);
  // The photo is no longer selected; the drawings are, with their files,
  // titles and keys: the linked one through the photo's key and its index,
  // the other through its own key.
  EXPECT_FALSE(pics[0]->m_selected);
  struct Expect {
    const char* title;
    const char* key;
    int index;
  } expect[] = {{"参考図1:平面図", "guid-1", 0}, {"参考図:断面図", "dra-2", -1}};
  for (int i = 0; i < 2; ++i) {
    CPictureObject* d = pics[i + 1];
    EXPECT_TRUE(d->m_selected) << i;
    EXPECT_EQ(Local((const char*)d->m_path), (m_home / ("dra" + std::to_string(i + 1) + ".jpg")).string()) << i;
    EXPECT_STREQ(d->m_drawingTitle, expect[i].title);
    EXPECT_STREQ(d->m_drawingKey, expect[i].key);
    EXPECT_EQ(d->m_drawingIndex, expect[i].index);
    EXPECT_TRUE(d->m_photoKey.IsEmpty());
  }
  EXPECT_TRUE(doc_->IsModified());
  // The photo is closed again.
  EXPECT_FALSE(IsPicSyncBusy());

  // A photo without drawings says so and adds nothing.
  for (CPictureObject* p : Pictures()) p->m_selected = 0;
  CPictureObject* other = AddPhoto(2);
  ASSERT_NE(other, nullptr);
  view_->RunCommand(IDV_REFERENCE_DRAWINGS);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "この写真には参考図は設定されていません。");
  EXPECT_EQ(hook.Shown()[0].icon, (UINT)MB_ICONINFORMATION);
  EXPECT_EQ(Pictures().size(), 4u);
  EXPECT_FALSE(IsPicSyncBusy());
}

// What the photo lock saw of the progress window while the refresh read the
// photos: its status texts, whether the frame was disabled, and how many
// photos were opened without it.
struct ProgressSeen {
  std::vector<std::string> status;
  bool ownerDisabled = true;
  int without = 0;
};
ProgressSeen* g_seen = nullptr;
CWnd* g_owner = nullptr;

int SeeProgressAndOpen(const char* guid) {
  if (HWND h = ::FindWindow(nullptr, "最新のデータベース情報に更新")) {
    char text[256] = {0};
    ::GetDlgItemText(h, 1005, text, sizeof text);
    g_seen->status.push_back(text);
    if (g_owner->IsWindowEnabled()) g_seen->ownerDisabled = false;
  } else {
    ++g_seen->without;
  }
  return OpenPic(guid);
}
int OpenRecord(long record, long construction) { return OpenPic(record, (int)construction); }
void Close() { ClosePic(); }

TEST_P(ViewPhotoTest, RefreshShowsItsProgressPageByPage) {
  // Three pages, one photo each.
  for (int i = 1; i <= 3; ++i) {
    if (i > 1) ASSERT_TRUE(view_->AppendNewPage());
    view_->GoToPage(i - 1);
    view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
    ASSERT_NE(AddPhoto(i), nullptr);
  }
  ASSERT_EQ(view_->GetPageCount(), 3);
  ProgressSeen seen;
  g_seen = &seen;
  g_owner = frame_;
  const PicSyncBackend watching = {OpenRecord, SeeProgressAndOpen, Close};
  SetPicSyncBackend(&watching);
  ASSERT_TRUE(view_->IsCommandEnabled(IDV_REFRESH_DB));
  view_->RunCommand(IDV_REFRESH_DB);
  SetPicSyncBackend(nullptr);
  EXPECT_EQ(seen.status, (std::vector<std::string>{"データを更新しています．．．\n[  1/  3]",
                                                   "データを更新しています．．．\n[  2/  3]",
                                                   "データを更新しています．．．\n[  3/  3]"}));
  EXPECT_TRUE(seen.ownerDisabled);
  // Gone afterwards, and the frame usable again.
  EXPECT_EQ(::FindWindow(nullptr, "最新のデータベース情報に更新"), nullptr);
  EXPECT_TRUE(frame_->IsWindowEnabled());

  // A single page is refreshed without it.
  view_->ResetAlbum(1, 1);
  view_->SetCurrentCard(view_->GetCardWnd(0), FALSE);
  ASSERT_NE(AddPhoto(1), nullptr);
  seen = ProgressSeen();
  SetPicSyncBackend(&watching);
  view_->RunCommand(IDV_REFRESH_DB);
  SetPicSyncBackend(nullptr);
  EXPECT_TRUE(seen.status.empty());
  EXPECT_GT(seen.without, 0);
  g_seen = nullptr;
}

// The photo database's options under the user's settings.
void SetPhotoOption(const char* name, DWORD value) {
  HKEY h = nullptr;
  DWORD disp = 0;
  ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, nullptr, 0,
                           KEY_ALL_ACCESS, nullptr, &h, &disp),
            ERROR_SUCCESS);
  RegSetValueEx(h, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
  RegCloseKey(h);
}

TEST_P(ViewPhotoTest, SavingMarksThePhotosTheAlbumUses) {
  ASSERT_NE(AddPhoto(1), nullptr);
  ASSERT_NE(AddPhoto(3), nullptr);
  // A text that carries a photo's key counts too.
  CCaptionObject* text = new CCaptionObject(Card()->GetCount(), 28);
  text->m_pos.SetRect(0.1, 0.1, 2, 0.5);
  text->m_photoKey = "guid-2";
  Card()->AddObject(text);
  const std::string album = (m_home / "album.hlx").string();
  auto marked = [&] {
    return dbms_testing::ClientQuery(*m_test, u8"SELECT PIC_RECNO FROM PICTURE WHERE \"写真整理フラグ\" = '1' ORDER BY PIC_RECNO");
  };
  // Without the database's option nothing is marked.
  SetPhotoOption("AUTOALBFLAG", 0);
  view_->AfterSave(album.c_str());
  EXPECT_TRUE(marked().empty());
  // With it, the album's photos are, and the photo window hears of it.
  SetPhotoOption("AUTOALBFLAG", 1);
  SetPhotoOption("ALBFLAGMSG", 0);
  PhotoWindow window("0");
  view_->AfterSave(album.c_str());
  EXPECT_EQ(marked(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(window.Line(), "1124 3 5");
}

INSTANTIATE_ON_BOTH_ENGINES(ViewPhotoTest);

}  // namespace
