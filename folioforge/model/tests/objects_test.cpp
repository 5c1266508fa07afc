// The object tree: numbering, free group and link numbers, pasting, hit
// testing by selection, copying, duplicate links and descriptions.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <string>

#include "AlbumObjects.h"
#include "AlbumState.h"

namespace {

class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetAlbumState();
    GetAlbumState() = AlbumState();
    GetAlbumState().displayDpi = 100;
  }
  void TearDown() override {
    GetAlbumState() = saved_;
    GetAlbumHooks() = AlbumHooks();
  }
  AlbumState saved_;
};

CPictureObject* Photo(CCardObject& card, double l, double t, double r, double b, int link = -1, const char* key = "") {
  CPictureObject* p = new CPictureObject(0);
  p->m_pos.SetRect(l, t, r, b);
  p->m_linkNo = link;
  p->m_photoKey = key;
  p->m_path = "p.jpg";
  card.AddObject(p);
  return p;
}

CCaptionObject* Text(CCardObject& card, int link = -1, const char* key = "", DWORD group = 0) {
  CCaptionObject* t = new CCaptionObject(0);
  t->m_pos.SetRect(0, 0, 1, 0.5);
  t->m_linkNo = link;
  t->m_photoKey = key;
  t->m_group = group;
  card.AddObject(t);
  return t;
}

// Look-ups by number follow the numbers as they are now, whatever was
// looked up before: numbers changed in place, elements removed or added,
// numbers outside 0 to count - 1 and numbers no element has.
TEST(ObjectList, LookUpsByNumberFollowRenumberingAndChanges) {
  CObjectList list;
  CCardObject* cards[5];
  const int order[5] = {3, 0, 4, 1, 2};  // list order is not number order
  for (int i = 0; i < 5; ++i) list.Add(cards[i] = new CCardObject(order[i], 1, 1));
  auto number = [&](int n) {
    CObject* o = list.FindById(n);
    for (int i = 0; i < 5; ++i)
      if (o && o == cards[i]) return i;
    return o ? -2 : -1;  // -1: none
  };
  EXPECT_EQ(number(0), 1);
  EXPECT_EQ(number(4), 2);
  EXPECT_EQ(list.IndexOfId(2), 4);
  // Two numbers exchanged in place.
  cards[1]->SetNumber(4);
  cards[2]->SetNumber(0);
  EXPECT_EQ(number(0), 2);
  EXPECT_EQ(number(4), 1);
  EXPECT_EQ(list.IndexOfId(4), 1);
  // Moved out of the range and back into a gap.
  cards[0]->SetNumber(70000);
  EXPECT_EQ(number(3), -1);
  EXPECT_EQ(number(70000), 0);
  EXPECT_EQ(number(-1), -1);
  cards[0]->SetNumber(3);
  EXPECT_EQ(number(3), 0);
  // Removed and added.
  list.RemoveById(4, TRUE);  // cards[1]
  cards[1] = nullptr;
  EXPECT_EQ(number(4), -1);
  EXPECT_EQ(number(1), 3);
  list.Add(cards[1] = new CCardObject(4, 1, 1));
  EXPECT_EQ(number(4), 1);
  EXPECT_EQ(list.IndexOfId(4), 4);
  list.RemoveAll(TRUE);
  EXPECT_EQ(list.FindById(0), nullptr);
}

TEST_F(Objects, FreeGroupAndLinkNumbers) {
  CCardObject card(0, 1, 1);
  EXPECT_EQ(card.GetFreeGroupNo(), 1u);
  EXPECT_EQ(card.GetFreeLinkNo(), 0);
  Text(card, -1, "", 1);
  Text(card, -1, "", 3);
  EXPECT_EQ(card.GetFreeGroupNo(), 2u);
  Photo(card, 0, 0, 1, 1, 0);
  Photo(card, 0, 0, 1, 1, 1);
  Text(card, 2);
  CDrawObject* line = new CDrawObject(0);
  card.AddObject(line);  // ruled lines carry no link number
  EXPECT_EQ(card.GetFreeLinkNo(), 3);
  // Numbers follow the drawing order without gaps; a gap finds nothing.
  EXPECT_EQ(card.GetObject(5), line);
  card.Children().RemoveById(2, TRUE);
  EXPECT_EQ(card.Children().FindById(2), nullptr);
}

TEST_F(Objects, PastedGroupsAndPairsTakeFreshNumbers) {
  CCardObject card(0, 2, 2);  // 4.13 x 5.85 inches
  Text(card, -1, "", 1);
  Photo(card, 0, 0, 1, 1, 0, "{A}");
  Photo(card, 0, 0, 1, 1, 1, "{B}");

  CObjectList clip;
  CCaptionObject* g1 = new CCaptionObject(1);
  g1->m_group = 1;
  g1->m_pos.SetRect(0, 0, 1, 1);
  CCaptionObject* g2 = new CCaptionObject(0);
  g2->m_group = 1;
  g2->m_pos.SetRect(0, 0, 1, 1);
  CPictureObject* ph = new CPictureObject(2);
  ph->m_linkNo = 5;
  ph->m_pos.SetRect(0, 0, 10, 5);  // wider than the card
  CCaptionObject* tx = new CCaptionObject(3);
  tx->m_linkNo = 5;
  tx->m_pos.SetRect(0, 0, 1, 1);
  clip.Add(g1);
  clip.Add(g2);
  clip.Add(ph);
  clip.Add(tx);
  ASSERT_TRUE(card.PasteObjects(clip));
  ASSERT_EQ(card.GetCount(), 7);
  // Pasted in drawing order on top of what was there.
  EXPECT_EQ(card.GetObject(3)->m_group, 2u);
  EXPECT_EQ(card.GetObject(4)->m_group, 2u);
  CPictureObject* pastedPhoto = (CPictureObject*)card.GetObject(5);
  CCaptionObject* pastedText = (CCaptionObject*)card.GetObject(6);
  EXPECT_EQ(pastedPhoto->m_linkNo, 2);
  EXPECT_EQ(pastedText->m_linkNo, 2);
  // Limited to the card with its aspect kept.
  EXPECT_NEAR(pastedPhoto->m_pos.Width(), card.GetSize().cx, 1e-9);
  EXPECT_NEAR(pastedPhoto->m_pos.Height(), card.GetSize().cx / 2, 1e-9);
  // The clipboard keeps its own objects.
  EXPECT_EQ(g1->m_group, 1u);
  clip.RemoveAll(TRUE);
}

TEST_F(Objects, SelectedHandlesWinOverTheTopmostBody) {
  CCardObject card(0, 1, 1);
  CCaptionObject* below = Text(card);
  below->m_pos.SetRect(1, 1, 2, 2);  // corner handle at (200, 200)
  CCaptionObject* top = Text(card);
  top->m_pos.SetRect(1.5, 1.5, 3, 3);
  EXPECT_EQ(card.ObjectFromPoint(CPoint(201, 201)), top);
  below->m_selected = 1;
  EXPECT_EQ(card.ObjectFromPoint(CPoint(201, 201)), below);
  EXPECT_EQ(below->HitTest(CPoint(201, 201), 1), 10);
  EXPECT_EQ(card.ObjectFromPoint(CPoint(280, 280)), top);
  EXPECT_EQ(card.ObjectFromPoint(CPoint(20, 20)), nullptr);
}

TEST_F(Objects, CopiesAreDeepAndMoveToTheOrigin) {
  CCardObject card(0, 1, 1);
  CPictureObject* a = Photo(card, 1, 2, 2, 3);
  a->SetImage(GlobalAlloc(GMEM_MOVEABLE, 16));
  CCaptionObject* b = Text(card);
  b->m_pos.SetRect(3, 1, 4, 2);
  a->m_selected = b->m_selected = 1;
  CObjectList out;
  card.CopySelectedObjects(out, TRUE);
  ASSERT_EQ(out.GetCount(), 2);
  CPictureObject* ca = (CPictureObject*)out.GetAt(0);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->GetImage(), nullptr);  // clones never share an image
  EXPECT_TRUE(ca->m_pos == CInchRect(0, 1, 1, 2));
  EXPECT_TRUE(((CCaptionObject*)out.GetAt(1))->m_pos == CInchRect(2, 0, 3, 1));
  out.RemoveAll(TRUE);

  CPageObject page(4, 2, 1);
  page.SetFlags(1);
  page.GetCard(1)->AddObject(new CDrawObject(0));
  CPageObject* clone = page.Clone();
  EXPECT_EQ(clone->GetNumber(), 4);
  EXPECT_EQ(clone->GetFlags(), 1u);  // the flags word travels with copies
  ASSERT_EQ(clone->GetCard(1)->GetCount(), 1);
  EXPECT_NE(clone->GetCard(1)->GetObject(0), page.GetCard(1)->GetObject(0));
  delete clone;
}

TEST_F(Objects, DuplicateLinksAreDroppedUnlessTheTextAgrees) {
  CCardObject card(0, 1, 1);
  CPictureObject* agrees = Photo(card, 0, 0, 1, 1, 4, "{A}");
  CPictureObject* differs = Photo(card, 0, 0, 1, 1, 4, "{B}");
  CPictureObject* nokey = Photo(card, 0, 0, 1, 1, 4, "");
  CPictureObject* single = Photo(card, 0, 0, 1, 1, 7, "");
  Text(card, 4, "{A}");
  card.FixDuplicateLinks();
  EXPECT_EQ(agrees->m_linkNo, 4);
  EXPECT_EQ(differs->m_linkNo, -1);
  EXPECT_EQ(nokey->m_linkNo, -1);
  EXPECT_EQ(single->m_linkNo, 7);

  CCaptionObject* unset = Text(card, 4, "0");
  unset->m_itemName = "撮影日";
  card.RelinkPhotoTexts();
  EXPECT_EQ(unset->m_photoKey, "{A}");
}

TEST_F(Objects, Descriptions) {
  CCaptionObject t(0);
  // 255 single bytes, then a double-byte character across the 256th byte.
  t.m_text = CString('a', 255) + "写真";
  t.UpdateDescription();
  EXPECT_EQ(t.m_description.GetLength(), 255);
  t.m_text = CString('a', 254) + "写真";
  t.UpdateDescription();
  EXPECT_EQ(t.m_description.GetLength(), 256);
  t.m_text = "  値  ";
  t.UpdateDescription();
  EXPECT_EQ(t.m_description, "値");
  t.m_itemName = "工事名";
  t.m_text = "橋";
  t.UpdateDescription();
  EXPECT_EQ(t.m_description, "工事名：橋");
  t.m_showValue = 0;
  t.UpdateDescription();
  EXPECT_EQ(t.m_description, "工事名");

  CPictureObject p(0);
  struct Case {
    int index;
    const char* name;
    const char* title;
  } cases[] = {{-1, "平面図", "参考図:平面図"}, {0, "平面図", "参考図1:平面図"}, {2, "", ""}};
  for (const Case& c : cases) {
    p.m_drawingIndex = c.index;
    p.SetDrawingTitle(c.name);
    EXPECT_EQ(p.m_drawingTitle, c.title);
  }
  p.UpdateDescription();
  EXPECT_EQ(p.m_description, "テンプレート");
  p.m_path = "x.jpg";
  p.m_flags = CPictureObject::PATTERN;
  p.UpdateDescription();
  EXPECT_EQ(p.m_description, "パターン");
  EXPECT_TRUE(p.IsPattern());
  EXPECT_FALSE(p.IsPhoto());
}

TEST_F(Objects, NewPagesTakeTheDefaultTemplateByPageParity) {
  AlbumState& st = GetAlbumState();
  st.autoLayout.mode = 1;
  st.autoLayout.columns = 1;
  st.autoLayout.rows = 2;
  std::string asked;
  GetAlbumHooks().loadDefaultTemplate = [&](BOOL bEven, int* c, int* r) {
    asked += bEven ? "E" : "O";
    CCardObject* card = new CCardObject(0, 1, 2);
    CCaptionObject* t = new CCaptionObject(0);
    t->m_text = bEven ? "even" : "odd";
    card->AddObject(t);
    *c = 1;
    *r = 2;
    return card;
  };
  CPageObject p0(0, 1, 2), p1(1, 1, 2);
  EXPECT_EQ(asked, "EEOO");  // page index 0 is an even page
  EXPECT_EQ(((CCaptionObject*)p0.GetCard(1)->GetObject(0))->m_text, "even");
  EXPECT_EQ(((CCaptionObject*)p1.GetCard(0)->GetObject(0))->m_text, "odd");
  CPageObject other(2, 2, 2);  // another layout: blank cards
  EXPECT_EQ(other.GetCard(0)->GetCount(), 0);

  // A template of the wrong layout is reported once and switches the
  // automatic layout off; the page gets blank cards.
  GetAlbumHooks().loadDefaultTemplate = [](BOOL, int* c, int* r) {
    *c = 2;
    *r = 2;
    return new CCardObject(0, 2, 2);
  };
  AfxTestHook hook;
  CPageObject broken(0, 1, 2);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_NE(hook.Shown()[0].text.find("自動設定されているレイアウトが壊れています。"), std::string::npos);
  EXPECT_EQ(st.autoLayout.mode, 0);
  EXPECT_EQ(broken.GetCard(0)->GetCount(), 0);
  EXPECT_EQ(broken.GetCount(), 2);
}

}  // namespace
