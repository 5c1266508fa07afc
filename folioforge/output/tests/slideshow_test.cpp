// The slide show's state: the pictures in album order, steps by keys and by
// the timer with and without repetition, the start at one picture, and the
// text naming the picture.
#include <afxwin.h>
#include <gtest/gtest.h>

#include <map>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "SlideShow.h"

namespace {

// Two pages of two cards; pictures on page 1 card 1 (two), page 2 card 0
// (one, a drawing) and an empty frame that is not shown.
void MakeAlbum(CPageListObject& pages) {
  pages.AppendPage(1, 2);
  pages.AppendPage(1, 2);
  auto add = [&](int page, int card, const char* path, const char* src) {
    CCardObject* c = pages.GetCard(page, card);
    auto* p = new CPictureObject(c->GetCount());
    p->m_path = path;
    p->m_sourceFile = src;
    c->AddObject(p);
    return p;
  };
  add(0, 1, "C:\\p\\a.jpg", "IMG_a.jpg");
  CCardObject* c = pages.GetCard(0, 1);
  c->AddObject(new CCaptionObject(c->GetCount()));
  add(0, 1, "C:\\p\\b.jpg", "");
  add(1, 0, "", "empty");
  CPictureObject* d = add(1, 0, "C:\\p\\d.jpg", "C:\\plans\\plan.dxf");
  d->m_drawingKey = "{guid}";
  d->m_drawingTitle = "参考図:平面図";
}

class Slides : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeAlbum(pages);
    list.Build(pages);
    show.m_entries = list.m_entries;
    show.show = [this](const SLIDEENTRY& e) { shown.push_back(e.imagePath); };
  }
  CPageListObject pages;
  CSlidePageList list;
  CAlbumSlideShow show;
  std::vector<CString> shown;
};

TEST_F(Slides, PicturesInAlbumOrderWithTheirNames) {
  ASSERT_EQ(list.m_entries.size(), 3u);
  EXPECT_EQ(list.m_entries[0].card, 1);
  EXPECT_EQ(list.m_entries[1].object, 2);  // the text between them keeps its number
  EXPECT_EQ(list.m_entries[1].registeredFile, "C:\\p\\b.jpg");
  EXPECT_TRUE(list.m_entries[2].isDrawing);
  ASSERT_TRUE(show.ShowNext());
  EXPECT_EQ(show.GetWindowText(), "1 ページ, カード 2, IMG_a.jpg, (1 / 3)");
  show.Last();
  EXPECT_EQ(show.GetWindowText(), "2 ページ, カード 1, plan.dxf, 参考図:平面図, (3 / 3)");
}

TEST_F(Slides, KeysStepAndEndPastTheEnds) {
  struct Case {
    BOOL repeat;
    std::vector<UINT> keys;
    std::vector<CAlbumSlideShow::Action> actions;
    int pos;
  } cases[] = {
      {FALSE, {VK_RIGHT, VK_SPACE, VK_NEXT, VK_RIGHT}, {CAlbumSlideShow::STEPPED, CAlbumSlideShow::STEPPED, CAlbumSlideShow::STEPPED, CAlbumSlideShow::END}, 2},
      {FALSE, {VK_RIGHT, VK_LEFT}, {CAlbumSlideShow::STEPPED, CAlbumSlideShow::END}, -1},
      {TRUE, {VK_END, VK_DOWN}, {CAlbumSlideShow::STEPPED, CAlbumSlideShow::STEPPED}, 0},
      {TRUE, {VK_HOME, VK_BACK}, {CAlbumSlideShow::STEPPED, CAlbumSlideShow::STEPPED}, 2},
      {FALSE, {VK_ESCAPE, 'A'}, {CAlbumSlideShow::NONE, CAlbumSlideShow::NONE}, -1},
  };
  for (const Case& c : cases) {
    show.m_pos = -1;
    show.m_mode = 0;
    show.m_repeat = c.repeat;
    std::vector<CAlbumSlideShow::Action> got;
    for (UINT k : c.keys) got.push_back(show.OnKey(k));
    EXPECT_EQ(got, c.actions) << c.repeat << " " << c.keys.size();
    EXPECT_EQ(show.m_pos, c.pos);
  }
  // With repeat the last picture is followed by the first: (1 / 3).
  show.m_repeat = TRUE;
  show.Last();
  show.OnKey(VK_RIGHT);
  EXPECT_NE(show.GetWindowText().Find("(1 / 3)"), -1);
  // Keys belong to the dialog in automatic mode.
  show.m_mode = 1;
  EXPECT_EQ(show.OnKey(VK_RIGHT), CAlbumSlideShow::NONE);
  // End on a single picture shows it.
  CAlbumSlideShow one;
  one.m_entries = {list.m_entries[0]};
  one.m_repeat = FALSE;
  EXPECT_EQ(one.Last(), CAlbumSlideShow::STEPPED);
  EXPECT_EQ(one.m_pos, 0);
}

TEST_F(Slides, TimerRunsToTheLastPictureThenTurnsManualSavingOnce) {
  int saves = 0;
  show.saveSettings = [&] { ++saves; };
  show.m_mode = 1;
  show.m_repeat = FALSE;
  ASSERT_TRUE(show.ShowNext());
  EXPECT_TRUE(show.OnTimer());
  EXPECT_TRUE(show.OnTimer());
  EXPECT_FALSE(show.OnTimer());
  EXPECT_EQ(show.m_mode, 0);
  EXPECT_EQ(show.m_pos, 2);  // the last picture stays
  EXPECT_FALSE(show.OnTimer());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(Slides, StartAtAPictureAndSettings) {
  EXPECT_FALSE(show.StartAt(1, 1, 0));
  ASSERT_TRUE(show.StartAt(0, 1, 2));
  EXPECT_TRUE(show.m_fromPicture);
  ASSERT_TRUE(show.ShowNext());
  EXPECT_EQ(show.Current()->imagePath, "C:\\p\\b.jpg");
  EXPECT_EQ(SlideSettings::ClampInterval(45), 30);
  EXPECT_EQ(SlideSettings::ClampInterval(0), 1);
  std::map<std::string, int> profile;
  SlideSettings s;
  s.Load([&](const char* k, int d) { return profile.count(k) ? profile[k] : d; });
  EXPECT_EQ(s.mode, 1);
  EXPECT_FALSE(s.repeat);
  EXPECT_EQ(s.interval, 5);
  s.mode = 0;
  s.interval = 12;
  s.Save([&](const char* k, int v) { profile[k] = v; });
  SlideSettings back;
  back.Load([&](const char* k, int d) { return profile.count(k) ? profile[k] : d; });
  EXPECT_EQ(back.mode, 0);
  EXPECT_EQ(back.interval, 12);
}

}  // namespace
