// Editing and arranging the objects of one card.
#include <afxtesthook.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AlbumState.h"
#include "CardEdit.h"

namespace {

// A half-width character is size x 10 twips wide, every line size x 20 high.
class FixedMetrics : public CTextMetrics {
 public:
  int size = 10;
  CSize CharCell(const char*, int len) override { return CSize(len * size * 10, size * 20); }
  int Extent(const char* text, int len, int spacing) override {
    int e = 0;
    for (int i = 0; i < len;) {
      int n = CharLength(text, text + i);
      e += n * size * 10 + spacing;
      i += n;
    }
    return e;
  }
  void SetFont(const CAPTIONFORMAT&, int s) override { size = s; }
};

class CardEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    card_ = new CCardObject(0, 1, 1);
    card_->SetSize(6, 4);
  }
  void TearDown() override {
    card_->Children().RemoveAll(TRUE);
    delete card_;
  }
  CPictureObject* Photo(double l, double t, double r, double b, int link = -1, const char* key = "{P}") {
    CPictureObject* p = new CPictureObject(0);
    p->m_pos.SetRect(l, t, r, b);
    p->m_linkNo = link;
    p->m_photoKey = key;
    p->m_path = "/pics/a.jpg";
    card_->AddObject(p);
    return p;
  }
  CCaptionObject* Text(double l, double t, double r, double b, int link = -1, const char* item = "") {
    CCaptionObject* c = new CCaptionObject(0);
    c->m_pos.SetRect(l, t, r, b);
    c->m_linkNo = link;
    c->m_itemName = item;
    if (*item) {
      c->m_showValue = 1;
      c->m_text = "値";
      c->m_photoKey = "{P}";
    }
    card_->AddObject(c);
    return c;
  }
  CDrawObject* Line(double l, double t, double r, double b, DWORD group = 0) {
    CDrawObject* d = new CDrawObject(0);
    d->m_pos.SetRect(l, t, r, b);
    d->m_group = group;
    card_->AddObject(d);
    return d;
  }
  // Checks that the numbers run densely from 0.
  void ExpectDenseNumbers() {
    std::vector<int> seen(card_->GetCount(), 0);
    CCardEditor ed(card_, nullptr);
    for (CComDataObject* o : ed.Objects()) {
      ASSERT_LT(o->GetNumber(), card_->GetCount());
      seen[o->GetNumber()]++;
    }
    for (int n : seen) EXPECT_EQ(n, 1);
  }
  CCardObject* card_ = nullptr;
  int undos_ = 0;
  CCardEditor Editor() {
    return CCardEditor(card_, [this] { ++undos_; });
  }
};

TEST_F(CardEdit, CutUnlinksTextsAndPasteRenumbersLinksAndGroups) {
  CPictureObject* p = Photo(0, 0, 2, 1.5, 0);
  CCaptionObject* t = Text(0, 1.6, 2, 2, 0, "写真タイトル");
  Line(3, 3, 4, 3.1);
  p->m_selected = 1;
  CObjectList clip;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.Cut(clip, TRUE));
  EXPECT_EQ(undos_, 1);
  ASSERT_EQ(card_->GetCount(), 2);
  EXPECT_EQ(t->m_linkNo, -1);
  ExpectDenseNumbers();
  ASSERT_EQ(clip.GetCount(), 1);

  // A pair and a group copied into a card whose numbers they collide with.
  CCardObject other(1, 1, 1);
  other.SetSize(6, 4);
  CCardEditor src(&other, nullptr);
  CPictureObject* q = new CPictureObject(0);
  q->m_pos.SetRect(1, 1, 3, 2.5);
  q->m_linkNo = 0;
  q->m_group = 1;
  q->m_selected = 1;
  other.AddObject(q);
  CCaptionObject* qt = new CCaptionObject(0);
  qt->m_pos.SetRect(1, 2.6, 3, 3);
  qt->m_linkNo = 0;
  qt->m_group = 1;
  qt->m_selected = 1;
  other.AddObject(qt);
  ASSERT_TRUE(src.Copy(clip));
  EXPECT_EQ(((CComDataObject*)clip.GetHead())->m_pos.left, 0);  // moved to the origin
  card_->Children().RemoveAll(TRUE);
  Photo(0, 0, 1, 1, 0)->m_group = 1;
  Text(0, 1, 1, 1.3, 0);
  ASSERT_TRUE(ed.Paste(clip));
  ASSERT_EQ(card_->GetCount(), 4);
  ExpectDenseNumbers();
  CPictureObject* np = (CPictureObject*)card_->GetObject(2);
  CCaptionObject* nt = (CCaptionObject*)card_->GetObject(3);
  EXPECT_EQ(np->m_linkNo, nt->m_linkNo);
  EXPECT_NE(np->m_linkNo, 0);
  EXPECT_EQ(np->m_group, nt->m_group);
  EXPECT_NE(np->m_group, 1u);
  EXPECT_EQ(np->m_selected, 1);
  EXPECT_EQ(card_->GetObject(0)->m_selected, 0);
  other.Children().RemoveAll(TRUE);
  clip.RemoveAll(TRUE);
}

TEST_F(CardEdit, DeleteOfALinkedPhotoAsksWhatToDo) {
  struct Case {
    const char* name;
    std::vector<int> answers;  // the two questions' answers in turn
    int count;                 // objects left
    int undos;
  } cases[] = {
      {"clear the photo only", {IDYES}, 4, 1},
      {"delete with its texts", {IDNO, IDOK}, 2, 1},
      {"cancel at the first question", {IDCANCEL}, 4, 0},
      {"cancel at the second question", {IDNO, IDCANCEL}, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    card_->Children().RemoveAll(TRUE);
    undos_ = 0;
    CPictureObject* p = Photo(0, 0, 2, 1.5, 2);
    CCaptionObject* bound = Text(0, 1.6, 2, 2, 2, "写真タイトル");
    Text(0, 2, 2, 2.3, 2);  // linked, but not bound to an item
    Line(0, 3, 4, 3.1);
    p->m_selected = 1;
    AfxTestHook hook;
    for (int a : c.answers) hook.AnswerDialog(0, a);
    CCardEditor ed = Editor();
    ed.Delete();
    EXPECT_EQ(hook.Shown().size(), c.answers.size());
    EXPECT_EQ(card_->GetCount(), c.count);
    EXPECT_EQ(undos_, c.undos);
    ExpectDenseNumbers();
    if (c.answers[0] == IDYES) {
      // The frame stays empty; the texts stay paired with it but show nothing.
      EXPECT_EQ(card_->GetObject(0), p);
      EXPECT_TRUE(p->m_photoKey.IsEmpty());
      EXPECT_TRUE(p->m_path.IsEmpty());
      EXPECT_EQ(p->m_linkNo, 2);
      EXPECT_EQ(bound->m_photoKey, "0");
      EXPECT_TRUE(bound->m_text.IsEmpty());
    } else if (c.count == 2) {
      EXPECT_EQ(card_->GetObject(0)->GetType(), OBJ_TEXT);  // the unbound text stays
      EXPECT_EQ(card_->GetObject(1)->GetType(), OBJ_LINE);
    }
  }
  // Without linked texts nothing is asked.
  card_->Children().RemoveAll(TRUE);
  Photo(0, 0, 1, 1, 0)->m_selected = 1;
  Line(0, 2, 1, 2.1)->m_selected = 1;
  Line(0, 3, 1, 3.1);
  AfxTestHook hook;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.Delete());
  EXPECT_TRUE(hook.Shown().empty());
  ASSERT_EQ(card_->GetCount(), 1);
  EXPECT_EQ(card_->GetObject(0)->m_pos.top, 3);
}

TEST_F(CardEdit, StackingOrderKeepsEachSetInItsOrder) {
  CComDataObject* o[5];
  for (int i = 0; i < 5; ++i) o[i] = Line(i, 0, i + 1, 1);
  o[1]->m_selected = o[3]->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.BringToFront());
  int front[5] = {0, 3, 1, 4, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o[i]->GetNumber(), front[i]) << i;
  ASSERT_TRUE(ed.SendToBack());
  // Before: numbers 0,3,1,4,2; the selected (3 and 4) go to 0 and 1.
  int back[5] = {2, 0, 3, 1, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(o[i]->GetNumber(), back[i]) << i;
}

TEST_F(CardEdit, SelectionCommands) {
  CPictureObject* p = Photo(0, 0, 1, 1, 4);
  CCaptionObject* t1 = Text(0, 1, 1, 1.2, 4, "写真タイトル");
  CCaptionObject* t2 = Text(0, 1.2, 1, 1.4, 5);
  CDrawObject* g1 = Line(2, 0, 3, 0.1, 7);
  CDrawObject* g2 = Line(2, 1, 3, 1.1, 7);
  CCardEditor ed = Editor();
  ed.SelectRelatedTexts(p);
  EXPECT_EQ(p->m_selected, 0);  // the photo keeps its state
  EXPECT_EQ(t1->m_selected, 1);
  EXPECT_EQ(t2->m_selected, 0);

  // Next object: downwards from the active one, over the active group.
  ed.DeselectAll();
  EXPECT_EQ(ed.SelectNext(nullptr, FALSE), g2);  // nothing selected: the topmost
  EXPECT_EQ(g1->m_selected, 1);                  // with its group
  EXPECT_EQ(ed.SelectNext(g2, FALSE), t2);       // skips g1 of the same group
  EXPECT_EQ(g2->m_selected, 0);
  EXPECT_EQ(ed.SelectNext(p, FALSE), g2);  // wraps from 0 to the highest
  EXPECT_EQ(ed.SelectNext(g2, TRUE), t2);  // adding keeps the group selected
  EXPECT_EQ(g2->m_selected, 1);
  EXPECT_EQ(ed.GetSelectionUnits(), 2);  // the group counts once
  EXPECT_EQ(undos_, 0);
}

TEST_F(CardEdit, PerfectCircleTrimsTheLongerSide) {
  CPictureObject* wide = Photo(0, 0, 2, 1);
  CPictureObject* tall = Photo(3, 0, 4, 3);
  tall->m_trim = CTrimSize(0, 10, 0, 20);
  CPictureObject* pattern = Photo(0, 2, 2, 3);
  pattern->m_flags = CPictureObject::PATTERN;
  wide->m_selected = tall->m_selected = pattern->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.SetFrameShape(3, 2));
  EXPECT_EQ(wide->m_flags & 0xFF, 0x23u);
  EXPECT_DOUBLE_EQ(wide->m_trim.left, 25);
  EXPECT_DOUBLE_EQ(wide->m_trim.right, 25);
  EXPECT_NEAR(wide->GetRect().Width(), wide->GetRect().Height(), 1e-9);
  // Visible 70 % of the height reduced to 70 x 1/3, half of the cut at each end.
  EXPECT_NEAR(tall->m_trim.top, 10 + (70 - 70.0 / 3) / 2, 1e-9);
  EXPECT_NEAR(tall->m_trim.bottom, 20 + (70 - 70.0 / 3) / 2, 1e-9);
  EXPECT_EQ(pattern->m_flags, (DWORD)CPictureObject::PATTERN);  // patterns keep their frame
  // Without a selected photo nothing happens.
  ed.DeselectAll();
  EXPECT_FALSE(ed.SetFrameShape(1, 0));
  EXPECT_EQ(undos_, 1);
}

TEST_F(CardEdit, ColourGroupAndUngroup) {
  CCaptionObject* t = Text(0, 0, 1, 1);
  CDrawObject* l = Line(0, 2, 1, 2.1, 1);
  CDrawObject* other = Line(0, 3, 1, 3.1);
  t->m_selected = other->m_selected = 1;
  CAPTIONFORMAT current;
  InitCaptionFormat(&current, 12);
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.SetColor(RGB(200, 0, 0), &current));
  EXPECT_EQ(t->m_format.textColor, RGB(200, 0, 0));
  EXPECT_EQ(other->m_color, RGB(200, 0, 0));
  EXPECT_EQ(current.textColor, RGB(200, 0, 0));
  ASSERT_TRUE(ed.Group());
  EXPECT_EQ(t->m_group, 2u);  // 1 is taken
  EXPECT_EQ(other->m_group, 2u);
  EXPECT_EQ(l->m_group, 1u);
  ASSERT_TRUE(ed.Ungroup());
  EXPECT_EQ(t->m_group, 0u);
  EXPECT_EQ(card_->GetSelectedCount(), 0);
}

TEST_F(CardEdit, AlignToAReference) {
  // A reference group whose leftmost member is not selected.
  CDrawObject* refA = Line(2, 0, 3, 0.5, 1);
  CDrawObject* refB = Line(1, 1, 2, 1.5, 1);
  CDrawObject* lone = Line(4, 2, 5, 2.5);
  lone->m_selected = 1;
  refA->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.RunReferenceCommand(REF_ALIGN_LEFT, refA));
  EXPECT_DOUBLE_EQ(lone->m_pos.left, 1);  // refB's left edge
  EXPECT_DOUBLE_EQ(refB->m_pos.left, 1);

  // A group aligned right moves as a block: its rightmost selected member
  // lands on the edge, the other keeps its offset.
  card_->Children().RemoveAll(TRUE);
  CDrawObject* ref = Line(0, 0, 5, 0.5);
  CDrawObject* m1 = Line(0, 1, 1, 1.5, 2);
  CDrawObject* m2 = Line(0.5, 2, 2, 2.5, 2);
  m1->m_selected = m2->m_selected = 1;
  ASSERT_TRUE(ed.RunReferenceCommand(REF_ALIGN_RIGHT, ref));
  EXPECT_DOUBLE_EQ(m2->m_pos.right, 5);
  EXPECT_DOUBLE_EQ(m1->m_pos.left, 3);
  // A photo aligns the edge of its visible part.
  CPictureObject* p = Photo(0, 3, 1, 4);
  p->m_trim = CTrimSize(0, 0, 10, 0);
  ed.DeselectAll();
  p->m_selected = 1;
  ASSERT_TRUE(ed.RunReferenceCommand(REF_ALIGN_RIGHT, ref));
  EXPECT_NEAR(p->GetRect().right, 5, 1e-9);
  // The font size command needs a text as reference.
  EXPECT_FALSE(ed.RunReferenceCommand(REF_FONT_SIZE, ref));
}

TEST_F(CardEdit, SameSizeKeepsPhotoProportions) {
  CDrawObject* ref = Line(0, 0, 2, 1);
  CPictureObject* p = Photo(3, 0, 3.4, 0.3);  // 4:3
  CDrawObject* l = Line(3, 2, 3.5, 2.2);
  p->m_selected = l->m_selected = ref->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.RunReferenceCommand(REF_SAME_WIDTH, ref));
  EXPECT_NEAR(p->GetRect().Width(), 2, 1e-9);
  EXPECT_NEAR(p->GetRect().Height(), 1.5, 1e-9);
  EXPECT_DOUBLE_EQ(l->m_pos.Width(), 2);
  EXPECT_NEAR(l->m_pos.Height(), 0.2, 1e-9);
  // A size beyond the card is scaled down to it.
  CDrawObject* big = Line(0, 0, 10, 1);
  ed.DeselectAll();
  p->m_selected = 1;
  ASSERT_TRUE(ed.RunReferenceCommand(REF_SAME_WIDTH, big));
  EXPECT_NEAR(p->GetRect().Width(), 5.333333333, 1e-6);  // 6 x 4 card: height limits
  EXPECT_NEAR(p->GetRect().Height(), 4, 1e-9);
  EXPECT_GE(p->GetRect().left, 0);
}

TEST_F(CardEdit, EqualSpacingAndCentring) {
  CDrawObject* a = Line(0, 0, 1, 0.5);
  CDrawObject* b = Line(1, 1, 2, 1.5);
  CDrawObject* c = Line(5, 2, 6, 2.5);
  a->m_selected = b->m_selected = c->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.SpaceEvenly(1));
  EXPECT_DOUBLE_EQ(a->m_pos.left, 0);
  EXPECT_DOUBLE_EQ(b->m_pos.left, 2.5);
  EXPECT_DOUBLE_EQ(c->m_pos.left, 5);
  // A group is one item spaced by its union.
  card_->Children().RemoveAll(TRUE);
  a = Line(0, 0, 1, 0.5);
  CDrawObject* g1 = Line(1.5, 1, 2, 1.5, 1);
  CDrawObject* g2 = Line(2, 2, 2.5, 2.5, 1);
  c = Line(5, 0, 6, 0.5);
  for (CComDataObject* o : ed.Objects()) o->m_selected = 1;
  ASSERT_TRUE(ed.SpaceEvenly(1));
  // Union 6 wide, items 1 + 1 + 1 wide: gap 1.5.
  EXPECT_DOUBLE_EQ(g1->m_pos.left, 2.5);
  EXPECT_DOUBLE_EQ(g2->m_pos.left, 3);
  EXPECT_DOUBLE_EQ(c->m_pos.left, 5);

  // Centring: a union 2 wide on a card 6 wide starts at 2, inner layout kept.
  card_->Children().RemoveAll(TRUE);
  a = Line(0, 0, 1, 1);
  b = Line(1.5, 0.5, 2, 3);
  a->m_selected = b->m_selected = 1;
  ASSERT_TRUE(ed.Centre(1));
  EXPECT_DOUBLE_EQ(a->m_pos.left, 2);
  EXPECT_DOUBLE_EQ(b->m_pos.left, 3.5);
  EXPECT_DOUBLE_EQ(a->m_pos.top, 0);
  ASSERT_TRUE(ed.Centre(2));
  EXPECT_DOUBLE_EQ(a->m_pos.top, 0.5);
}

TEST_F(CardEdit, TextFramesFitTheirText) {
  FixedMetrics m;
  CCaptionObject* t = Text(1, 1, 1.5, 1.2);
  t->m_text = "abcd";
  t->m_format.size = 10;
  t->m_selected = 1;
  double w0 = 0, h0 = 0;
  CTextLayout().CalcTextSize(m, t->m_text, &w0, &h0, t->m_format);
  struct Case {
    int gap;
    double margin;
  } cases[] = {{0, 0}, {1, 0.1}, {2, 0.2}};
  CCardEditor ed = Editor();
  for (const Case& c : cases) {
    t->m_gap = c.gap;
    t->m_pos.SetRect(1, 1, 1.5, 1.2);
    ASSERT_TRUE(ed.FitTextFrames(m, 3, 10));
    EXPECT_NEAR(t->m_pos.Width(), w0 + c.margin, 1e-9) << c.gap;
    EXPECT_NEAR(t->m_pos.Height(), h0 + c.margin, 1e-9) << c.gap;
    EXPECT_DOUBLE_EQ(t->m_pos.left, 1);  // code 10 keeps the top-left corner
  }
  // Width only keeps the height.
  t->m_pos.SetRect(1, 1, 1.5, 1.2);
  ASSERT_TRUE(ed.FitTextFrames(m, 1, 10));
  EXPECT_DOUBLE_EQ(t->m_pos.Height(), 0.2);

  // The font size fitted to a frame fits, and one point more would not.
  t->m_pos.SetRect(0, 0, 3, 1);
  t->m_gap = 0;
  ASSERT_TRUE(ed.FitFontSizes(m));
  int size = t->m_format.size;
  CAPTIONFORMAT f = t->m_format;
  double w = 0, h = 0;
  CTextLayout().CalcTextSize(m, t->m_text, &w, &h, f);
  EXPECT_LE(w, 3);
  EXPECT_LE(h, 1);
  f.size = (WORD)(size + 1);
  CTextLayout().CalcTextSize(m, t->m_text, &w, &h, f);
  EXPECT_TRUE(w > 3 || h > 1);

  // A new text takes its measured size and stays inside the card.
  CCaptionObject* n = new CCaptionObject(0);
  n->m_text = "abcd";
  n->m_format.size = 10;
  n->m_gap = 2;
  ed.PlaceNewText(m, n, CInchPoint(5.9, 3.9));
  EXPECT_EQ(n->GetNumber(), card_->GetCount() - 1);
  EXPECT_NEAR(n->m_pos.Width(), w0 + 0.2, 1e-9);
  EXPECT_LE(n->m_pos.right, 6 + 1e-9);
  EXPECT_LE(n->m_pos.bottom, 4 + 1e-9);
}

TEST_F(CardEdit, ServiceSizeSkipsPicturesThatCannotBeLoaded) {
  CPictureObject* ok = Photo(0, 0, 1, 0.75);
  CPictureObject* bad = Photo(2, 0, 3, 0.75);
  ok->m_selected = bad->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.SetServiceSize([&](CPictureObject* p) { return p == ok; }));
  EXPECT_NEAR(ok->m_pos.Height(), 8.85 / 2.54, 1e-9);  // 4:3 is below 126:88.5
  EXPECT_NEAR(ok->m_pos.Width(), 8.85 / 2.54 * 4 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(bad->m_pos.Width(), 1);
  EXPECT_EQ(undos_, 1);
  EXPECT_FALSE(ed.SetServiceSize([](CPictureObject*) { return FALSE; }));
  EXPECT_EQ(undos_, 1);
}

TEST_F(CardEdit, RotationTurnsThePictureAboutItsCentre) {
  CPictureObject* p = Photo(2, 1, 4, 3);  // 2 x 2 picture, centre (3, 2)
  p->m_trim = CTrimSize(10, 0, 10, 50);  // visible 1.6 x 1
  p->m_imageWidth = 400;
  p->m_imageHeight = 300;
  p->m_selected = 1;
  CCardEditor ed = Editor();
  ASSERT_TRUE(ed.RotateSelectedPhotos(900));
  EXPECT_EQ(p->m_rotation, 900);
  EXPECT_TRUE(p->m_trim == CTrimSize(50, 10, 0, 10));
  CInchRect v = p->GetRect();
  // The visible part turns: 1 x 1.6 about the same centre.
  EXPECT_NEAR(v.Width(), 1, 1e-9);
  EXPECT_NEAR(v.Height(), 1.6, 1e-9);
  EXPECT_NEAR((v.left + v.right) / 2, 3, 1e-9);
  EXPECT_NEAR((v.top + v.bottom) / 2, 1.5, 1e-9);
  struct Step {
    int angle, rotation;
  } steps[] = {{900, 1800}, {-900, 900}, {-900, 0}, {-1, 3599}, {1, 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(ed.RotateSelectedPhotos(s.angle));
    EXPECT_EQ(p->m_rotation, s.rotation) << s.angle;
  }
  EXPECT_TRUE(p->m_trim == CTrimSize(10, 0, 10, 50));
  EXPECT_EQ(undos_, 6);
  // A file that cannot be turned is refused and left as it is.
  ed.isTiffG4 = [](const char*) { return TRUE; };
  CInchRect before = p->m_pos;
  AfxTestHook hook;
  hook.AnswerMessageBox(IDOK);
  ed.RotateSelectedPhotos(900);
  EXPECT_EQ(p->m_rotation, 0);
  EXPECT_TRUE(p->m_pos == before);
  ASSERT_EQ(hook.Shown().size(), 1u);
  EXPECT_EQ(hook.Shown()[0].text, "TIFF(G4)画像の回転処理はできません。");
}

TEST_F(CardEdit, NudgeMovesBySteps) {
  AlbumState saved = GetAlbumState();
  CDrawObject* a = Line(1, 1, 2, 1.5);
  CDrawObject* b = Line(5.5, 1, 5.98, 1.5);
  a->m_selected = b->m_selected = 1;
  CCardEditor ed = Editor();
  GetAlbumState().gridOn = FALSE;
  ASSERT_TRUE(ed.Nudge(VK_LEFT));
  EXPECT_NEAR(a->m_pos.left, 0.95, 1e-9);
  ASSERT_TRUE(ed.Nudge(VK_RIGHT));
  EXPECT_NEAR(b->m_pos.right, 5.98, 1e-9);
  ASSERT_TRUE(ed.Nudge(VK_RIGHT));
  // The selection stays inside the card as a whole: b reaches the edge and
  // a keeps its distance to it.
  EXPECT_NEAR(b->m_pos.right, 6, 1e-9);
  EXPECT_NEAR(b->m_pos.left - a->m_pos.left, 4.5, 1e-9);
  GetAlbumState().gridOn = TRUE;
  GetAlbumState().gridXmm = GetAlbumState().gridYmm = 5;
  ASSERT_TRUE(ed.Nudge(VK_DOWN));
  // Moved down and snapped to the 5 mm grid.
  const double step = 5 / 25.4;
  EXPECT_GT(a->m_pos.top, 1);
  EXPECT_NEAR(a->m_pos.top / step, std::round(a->m_pos.top / step), 1e-6);
  double dx, dy;
  CCardEditor::NudgeStep(VK_UP, &dx, &dy);
  EXPECT_DOUBLE_EQ(dy, -5 / 25.4);
  EXPECT_DOUBLE_EQ(dx, 0);
  GetAlbumState() = saved;
}

TEST(Patterns, FileNamesFlagsAndArt) {
  struct Case {
    int kind, variant;
    const char* file;
    DWORD bits;
  } cases[] = {{1, 0, "arw2_1.bmp", 0x10}, {4, 15, "maru_16.bmp", 0x4F}, {0, 3, "arw1_4.bmp", 0x03},
               {9, 99, "maru_16.bmp", 0x4F}};
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(GetPatternFileName(c.kind, c.variant)), c.file);
    CPictureObject p(0);
    p.m_flags = 0x23;  // frame shape and border stay
    SetPatternChoice(&p, c.kind, c.variant);
    EXPECT_EQ(p.m_flags, 0x123u | (c.bits << 16)) << c.file;
  }
  const char* bin = getenv("SUITE_BIN_DIR");
  if (!bin) GTEST_SKIP() << "SUITE_BIN_DIR is not set: the installed marks are not at hand";
  auto read = [&](const char* name) {
    std::ifstream f(std::string(bin) + "/PATTERN/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  for (int kind = 0; kind < 5; ++kind)
    for (int v = 0; v < 16; ++v) {
      std::string b = read(GetPatternFileName(kind, v));
      ASSERT_GT(b.size(), 62u) << kind << " " << v;
      EXPECT_EQ(b.substr(0, 2), "BM");
      EXPECT_EQ(*(const int32_t*)&b[18], 64);       // width
      EXPECT_EQ(*(const uint16_t*)&b[28], 1);       // two-tone
    }
  // The sixteen directions differ.
  EXPECT_NE(read("arw1_1.bmp"), read("arw1_5.bmp"));
  EXPECT_NE(read("maru_1.bmp"), read("maru_9.bmp"));
}

}  // namespace
