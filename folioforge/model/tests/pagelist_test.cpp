// Page list operations: pages inserted and deleted by number, cards flowing
// through runs of pages of the same layout.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <string>

#include "AlbumState.h"
#include "PageList.h"

namespace {

class PageList : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    GetAlbumHooks() = AlbumHooks();
  }
  // Marks a card with a text that names it.
  static void Mark(CCardObject* card, const char* name) {
    CCaptionObject* t = new CCaptionObject(0);
    t->m_text = name;
    card->AddObject(t);
  }
  // The marks of a page's cards in card number order ("-" for a blank card).
  static std::string Marks(const CPageListObject& pages, int page) {
    std::string s;
    CPageObject* p = pages.GetPage(page);
    for (int c = 0; p && c < p->GetCount(); ++c) {
      CCardObject* card = p->GetCard(c);
      if (!card) return s + "?";
      s += card->GetCount() ? (LPCSTR)((CCaptionObject*)card->GetObject(0))->m_text : "-";
    }
    return s;
  }
  // Checks that numbers run 0 to count - 1 on every level.
  static void ExpectNumbered(const CPageListObject& pages) {
    for (int i = 0; i < pages.GetCount(); ++i) {
      CPageObject* p = pages.GetPage(i);
      ASSERT_NE(p, nullptr) << "page " << i;
      ASSERT_EQ(p->GetCount(), p->GetColumns() * p->GetRows());
      for (int c = 0; c < p->GetCount(); ++c) ASSERT_NE(p->GetCard(c), nullptr) << "page " << i << " card " << c;
    }
  }
  AlbumState saved_;
};

TEST_F(PageList, PagesAreInsertedAndDeletedByNumber) {
  CPageListObject pages;
  for (const char* m : {"a", "b", "c"}) {
    pages.AppendPage(1, 1);
    Mark(pages.GetCard(pages.GetCount() - 1, 0), m);
  }
  ASSERT_TRUE(pages.InsertPage(0, 2, 1, nullptr));
  EXPECT_EQ(Marks(pages, 0), "--");
  EXPECT_EQ(Marks(pages, 1), "a");
  EXPECT_EQ(Marks(pages, 3), "c");
  EXPECT_TRUE(pages.DeletePage(2, TRUE));
  EXPECT_EQ(Marks(pages, 2), "c");
  EXPECT_EQ(pages.GetCount(), 3);
  ExpectNumbered(pages);
  EXPECT_EQ(pages.GetSameLayoutEnd(0), 0);
  EXPECT_EQ(pages.GetSameLayoutEnd(1), 2);
  EXPECT_EQ(pages.GetSameLayoutEnd(2), 2);

  CPageListObject one;
  one.AppendPage(1, 1);
  Mark(one.GetCard(0, 0), "x");
  EXPECT_FALSE(one.DeletePage(0, TRUE));  // the only page is cleared, never removed
  EXPECT_EQ(one.GetCount(), 1);
  EXPECT_EQ(Marks(one, 0), "-");
}

TEST_F(PageList, InsertedCardsFlowThroughTheRun) {
  struct Case {
    const char* name;
    const char* before[2];
    int page, card;
    const char* after[3];
  } cases[] = {
      // The blank last card of the run is pushed out; no page is added.
      {"room at the end", {"ab", "c-"}, 0, 1, {"ax", "bc", ""}},
      // A full run gets a page whose first card is the one carried over.
      {"full run", {"ab", "cd"}, 1, 0, {"ab", "xc", "d-"}},
      {"first card", {"ab", "c-"}, 0, 0, {"xa", "bc", ""}},
  };
  for (const Case& c : cases) {
    CPageListObject pages;
    for (int p = 0; p < 2; ++p) {
      pages.AppendPage(2, 1);
      for (int i = 0; i < 2; ++i)
        if (c.before[p][i] != '-') Mark(pages.GetCard(p, i), std::string(1, c.before[p][i]).c_str());
    }
    CCardObject* card = new CCardObject(0, 2, 1);
    Mark(card, "x");
    ASSERT_TRUE(pages.InsertCard(c.page, c.card, -1, card)) << c.name;
    ExpectNumbered(pages);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(Marks(pages, p), c.after[p]) << c.name << " page " << p;
  }
}

TEST_F(PageList, DeletedCardsPullTheRunBack) {
  CPageListObject pages;
  const char* marks[] = {"abc", "def"};
  for (int p = 0; p < 2; ++p) {
    pages.AppendPage(3, 1);
    for (int i = 0; i < 3; ++i) Mark(pages.GetCard(p, i), std::string(1, marks[p][i]).c_str());
  }
  pages.AppendPage(1, 1);  // another layout ends the run
  Mark(pages.GetCard(2, 0), "z");
  ASSERT_TRUE(pages.DeleteCard(0, 1));
  ExpectNumbered(pages);
  EXPECT_EQ(Marks(pages, 0), "acd");
  EXPECT_EQ(Marks(pages, 1), "ef-");
  EXPECT_EQ(Marks(pages, 2), "z");
  ASSERT_TRUE(pages.DeleteCard(1, 0));
  EXPECT_EQ(Marks(pages, 1), "f--");
  ASSERT_TRUE(pages.DeleteCard(0, 0));
  EXPECT_EQ(Marks(pages, 0), "cdf");
  EXPECT_EQ(Marks(pages, 1), "---");
}

TEST_F(PageList, ExchangingCardsNeedsTheSameLayout) {
  CPageListObject pages;
  pages.AppendPage(2, 1);
  pages.AppendPage(2, 1);
  pages.AppendPage(1, 1);
  Mark(pages.GetCard(0, 0), "a");
  Mark(pages.GetCard(1, 1), "b");
  ASSERT_TRUE(pages.ExchangeCards(0, 0, 1, 1));
  EXPECT_EQ(Marks(pages, 0), "b-");
  EXPECT_EQ(Marks(pages, 1), "-a");
  ExpectNumbered(pages);
  AfxTestHook hook;
  EXPECT_FALSE(pages.ExchangeCards(0, 0, 2, 0));
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "カード構成が異なるため移動できません。");
  EXPECT_FALSE(pages.ExchangeCards(0, 0, 5, 0));
  EXPECT_EQ(Marks(pages, 0), "b-");
  // A card exchanged with itself stays as it is.
  ASSERT_TRUE(pages.ExchangeCards(0, 0, 0, 0));
  EXPECT_EQ(Marks(pages, 0), "b-");
  ExpectNumbered(pages);
}

}  // namespace

namespace {

class PageMoves : public ::testing::Test {
 protected:
  // An album of pages marked 1 to 6.
  void SetUp() override {
    for (int i = 1; i <= 6; ++i) {
      pages.AppendPage(1, 1);
      CCaptionObject* t = new CCaptionObject(0);
      t->m_text.Format("%d", i);
      pages.GetCard(i - 1, 0)->AddObject(t);
    }
  }
  std::string Order() const {
    std::string s;
    for (int i = 0; i < pages.GetCount(); ++i) {
      CCardObject* c = pages.GetCard(i, 0);
      s += c && c->GetCount() ? (LPCSTR)((CCaptionObject*)c->GetObject(0))->m_text : "?";
    }
    return s;
  }
  CPageListObject pages;
};

TEST_F(PageMoves, MovedAndCopiedPages) {
  struct Case {
    bool move;
    int from, to;
    BOOL ok;
    const char* order;
  } cases[] = {
      {true, 5, 2, TRUE, "152346"},   // the former page 5 becomes page 2
      {true, 2, 5, TRUE, "134256"},   // inserted before the old page 5: page 4
      {false, 3, 1, TRUE, "3123456"},
      {false, 6, 7, TRUE, "1234566"},
      {true, 0, 2, FALSE, "123456"},
      {true, 9, 2, FALSE, "123456"},
  };
  for (const Case& c : cases) {
    pages.Children().RemoveAll(TRUE);
    SetUp();
    BOOL ok = c.move ? pages.MovePage(c.from, c.to) : pages.CopyPage(c.from, c.to);
    EXPECT_EQ(ok, c.ok) << c.from << "->" << c.to;
    EXPECT_EQ(Order(), c.order) << c.from << "->" << c.to;
  }
}

}  // namespace
