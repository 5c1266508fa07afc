// Drawing objects: handles, hit tests, tracking, the clipboard records and
// what they paint.
#include <gtest/gtest.h>

#include <imgdib.h>

#include <memory>

#include "burn.h"
#include "drawobj.h"

namespace {
// Regions and fonts need the application object of the windowing library.
struct WindowingEnv : ::testing::Environment {
  void SetUp() override { AfxWinInit(); }
};
const ::testing::Environment* const kWindowing = ::testing::AddGlobalTestEnvironment(new WindowingEnv);

struct FakeDoc : CDrawObjDoc {
  int modified = 0, invalidated = 0;
  void SetModifiedFlag(BOOL) override { ++modified; }
  void InvalidateObject(CDrawObj*) override { ++invalidated; }
  void AddObject(CDrawObj* obj) override { obj->m_pDocument = this; }
};

struct FakeView : CDrawObjView {
  double zoom = 1.0;
  CPoint scroll{0, 0};
  double GetZoom() const override { return zoom; }
  CPoint GetScrollOffset() const override { return scroll; }
  void InvalidateObject(CDrawObj*) override {}
  CDC* GetTrackDC() override { return nullptr; }
  void ReleaseTrackDC(CDC*) override {}
  CRect GetImageArea() const override { return CRect(0, 0, 1000, 1000); }
};

CDrawRect* MakeShape(const CRect& r, UINT shape, FakeView* view = nullptr) {
  CDrawRect* o = new CDrawRect(r, view);
  o->m_nShape = shape;
  return o;
}
}  // namespace

TEST(DrawObj, GeometryTracksZoomAndScroll) {
  FakeView view;
  view.zoom = 2.0;
  view.scroll = CPoint(10, 4);
  std::unique_ptr<CDrawRect> r(MakeShape(CRect(5, 6, 25, 27), shapeRectangle, &view));
  EXPECT_EQ(r->m_rectImage, CRect(7, 5, 17, 15));  // trunc((v + scroll) / zoom)
  EXPECT_EQ(r->m_roundnessImage, CSize(8, 8));
  r->PlaceForView(1.0, -3, 0);
  EXPECT_EQ(r->m_position, CRect(4, 5, 14, 15));
  EXPECT_EQ(r->m_roundness, CSize(8, 8));
}

TEST(DrawObj, HandlesOfShapes) {
  // Drawn from bottom-right to top-left: not normalised, handle 1 at the
  // bottom-right on screen.
  std::unique_ptr<CDrawRect> r(MakeShape(CRect(30, 20, 10, 0), shapeRectangle));
  EXPECT_EQ(r->HandleCount(), 8);
  EXPECT_EQ(r->HandlePoint(1), CPoint(30, 20));
  EXPECT_EQ(r->HandlePoint(2), CPoint(20, 20));
  EXPECT_EQ(r->HandlePoint(8), CPoint(30, 10));
  EXPECT_EQ(r->HandleCursor(3), IDC_SIZENESW);

  std::unique_ptr<CDrawRect> line(MakeShape(CRect(0, 0, 40, 10), shapeLine));
  EXPECT_EQ(line->HandleCount(), 2);
  EXPECT_EQ(line->HandlePoint(2), CPoint(40, 10));
  EXPECT_EQ(line->HitHandle(39, 11, nullptr, TRUE), 2);
  EXPECT_EQ(line->HitHandle(20, 5, nullptr, TRUE), 0);

  std::unique_ptr<CDrawRect> round(MakeShape(CRect(10, 10, 60, 50), shapeRoundRect));
  EXPECT_EQ(round->HandleCount(), 9);
  EXPECT_EQ(round->HandlePoint(9), CPoint(18, 18));
  EXPECT_EQ(round->HandleCursor(9), IDC_SIZEALL);
}

TEST(DrawObj, MovingHandlesWithoutAView) {
  FakeDoc doc;
  std::unique_ptr<CDrawRect> line(MakeShape(CRect(0, 0, 40, 10), shapeLine));
  line->m_pDocument = &doc;
  line->MoveHandle(2, 50, 60, nullptr);  // the end point only
  EXPECT_EQ(line->m_position, CRect(0, 0, 50, 60));
  EXPECT_EQ(line->m_rectImage, CRect(0, 0, 50, 60));
  EXPECT_GT(doc.modified, 0);

  std::unique_ptr<CDrawRect> round(MakeShape(CRect(10, 10, 60, 50), shapeRoundRect));
  round->m_pDocument = &doc;
  round->MoveHandle(9, 0, 0, nullptr);  // left of the left edge
  EXPECT_EQ(round->m_roundness, CSize(-2, -2));
  round->MoveHandle(9, 100, 100, nullptr);  // at most half the box
  EXPECT_EQ(round->m_roundness, CSize(50, 40));
}

TEST(DrawObj, TrackingCommitsOnRelease) {
  FakeDoc doc;
  FakeView view;
  std::unique_ptr<CDrawRect> r(MakeShape(CRect(0, 0, 10, 10), shapeRectangle));
  r->m_pDocument = &doc;
  r->BeginTracking();
  r->MoveHandle(5, 20, 30, &view);
  EXPECT_EQ(r->m_position, CRect(0, 0, 10, 10));  // unchanged while dragging
  EXPECT_EQ(r->m_rectTrack, CRect(0, 0, 20, 30));
  r->CommitTracking(&view);
  EXPECT_EQ(r->m_position, CRect(0, 0, 20, 30));
  EXPECT_EQ(r->m_rectImage, CRect(0, 0, 20, 30));
}

TEST(DrawObj, HitTestsByShape) {
  struct Case {
    UINT shape;
    CPoint at;
    BOOL hit;
  } cases[] = {
      {shapeRectangle, {1, 1}, TRUE},     {shapeEllipse, {1, 1}, FALSE},  {shapeEllipse, {50, 20}, TRUE},
      {shapeRoundRect, {0, 0}, FALSE},    {shapeRoundRect, {20, 1}, TRUE}, {shapeLine, {50, 21}, TRUE},
      {shapeLine, {50, 35}, FALSE},       {shapeLine, {99, 1}, FALSE},    {shapeArrow, {50, 28}, TRUE},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDrawRect> o(MakeShape(c.shape == shapeLine || c.shape == shapeArrow ? CRect(0, 0, 100, 40)
                                                                                           : CRect(0, 0, 100, 40),
                                           c.shape));
    EXPECT_EQ(o->Intersects(CRect(c.at.x, c.at.y, c.at.x + 1, c.at.y + 1)), c.hit)
        << "shape " << c.shape << " at " << c.at.x << "," << c.at.y;
  }
}

TEST(DrawObj, InsideRectWidensFlatObjects) {
  std::unique_ptr<CDrawRect> hline(MakeShape(CRect(10, 10, 50, 10), shapeLine));
  EXPECT_TRUE(hline->IsInsideRect(CRect(9, 9, 51, 11)));
  EXPECT_FALSE(hline->IsInsideRect(CRect(9, 10, 51, 11)));
}

TEST(DrawPoly, PointsBoundsAndTracking) {
  FakeDoc doc;
  FakeView view;
  view.zoom = 0.5;
  std::unique_ptr<CDrawPoly> p(new CDrawPoly(CRect(0, 0, 0, 0), &view));
  p->m_pDocument = &doc;
  for (CPoint pt : {CPoint(0, 0), CPoint(0, 0), CPoint(20, 0), CPoint(20, 10)}) p->AddPoint(pt, &view);
  EXPECT_EQ(p->m_nPoints, 3);  // a repeated point is ignored
  EXPECT_EQ(p->m_position, CRect(0, 0, 20, 10));
  EXPECT_EQ(p->m_pointsImage[2], CPoint(40, 20));
  EXPECT_TRUE(p->Intersects(CRect(15, 2, 16, 3)));
  EXPECT_FALSE(p->Intersects(CRect(2, 8, 3, 9)));
  p->BeginTracking();
  p->BeginPolyTracking();
  p->MoveBounds(CRect(5, 5, 25, 15), &view);
  p->CommitTracking(&view);
  EXPECT_EQ(p->m_points[2], CPoint(25, 15));
  EXPECT_EQ(p->m_position, CRect(5, 5, 25, 15));
  EXPECT_EQ(p->m_pointsImage[2], CPoint(50, 30));
}

TEST(DrawObjArchive, ObjectsSurviveTheClipboardRecord) {
  FakeDoc doc;
  CObList out;
  CDrawRect* arrow = MakeShape(CRect(1, 2, 30, 40), shapeArrow);
  arrow->m_nLineStyle = 3;
  arrow->m_bRoundPen = TRUE;
  arrow->m_nTransparency = 25;
  arrow->m_logpen.lopnColor = RGB(1, 2, 3);
  arrow->m_nStartHead = 4;
  out.AddTail(arrow);
  CDrawPoly* poly = new CDrawPoly(CRect(0, 0, 0, 0));
  poly->AddPoint(CPoint(1, 1), nullptr);
  poly->AddPoint(CPoint(9, 3), nullptr);
  poly->AddPoint(CPoint(4, 8), nullptr);
  out.AddTail(poly);
  CDrawText* text = new CDrawText(CRect(0, 0, 80, 20));
  text->m_text = "写真 Text";
  text->m_nAlign = 2;  // not part of the record
  text->m_nFrame = 3;
  text->m_textColour = RGB(200, 0, 0);
  out.AddTail(text);

  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    out.Serialize(ar);
  }
  file.SeekToBegin();
  CObList in;
  {
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = static_cast<CDrawObjDoc*>(&doc);
    in.Serialize(ar);
  }
  ASSERT_EQ(in.GetCount(), 3);
  POSITION pos = in.GetHeadPosition();
  CDrawRect* a = (CDrawRect*)in.GetNext(pos);
  ASSERT_TRUE(a->IsKindOf(RUNTIME_CLASS(CDrawRect)));
  EXPECT_EQ(a->m_position, CRect(1, 2, 30, 40));
  EXPECT_EQ(a->m_nShape, (UINT)shapeArrow);
  EXPECT_EQ(a->m_nLineStyle, 3);
  EXPECT_TRUE(a->m_bRoundPen);
  EXPECT_EQ(a->m_nTransparency, 25);
  EXPECT_EQ(a->m_logpen.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(a->m_nStartHead, 4u);
  EXPECT_EQ(a->m_pDocument, &doc);
  CDrawPoly* p = (CDrawPoly*)in.GetNext(pos);
  ASSERT_TRUE(p->IsKindOf(RUNTIME_CLASS(CDrawPoly)));
  ASSERT_EQ(p->m_nPoints, 3);
  EXPECT_EQ(p->m_points[1], CPoint(9, 3));
  EXPECT_EQ(p->m_pointsImage[2], CPoint(4, 8));
  CDrawText* t = (CDrawText*)in.GetNext(pos);
  ASSERT_TRUE(t->IsKindOf(RUNTIME_CLASS(CDrawText)));
  EXPECT_FALSE(t->IsKindOf(RUNTIME_CLASS(CDrawRect)));  // its class record names the base object
  EXPECT_EQ(t->m_text, CString("写真 Text"));
  EXPECT_EQ(t->m_nAlign, 0);
  EXPECT_EQ(t->m_nFrame, 3);
  EXPECT_EQ(t->m_textColour, RGB(200, 0, 0));
  EXPECT_STREQ(t->m_logfont.lfFaceName, "ＭＳ Ｐゴシック");
  for (CObList* l : {&out, &in})
    for (POSITION q = l->GetHeadPosition(); q;) ((CDrawObj*)l->GetNext(q))->Destroy();
}

namespace {
COLORREF PixelOf(const void* dib, int x, int y) {
  const BYTE* p = DibGetBits(dib) + (size_t)(DibHeight(dib) - 1 - y) * DibStride(dib) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

void* WhiteImage(int w, int h) {
  void* dib = DibCreate24(w, h);
  memset(DibGetBits(dib), 255, DibImageBytes(w, h, 24));
  return dib;
}
}  // namespace

TEST(DrawRender, ObjectsAreBurntIntoTheImage) {
  void* image = WhiteImage(120, 80);
  CObList objects;
  CDrawRect* rect = MakeShape(CRect(10, 10, 40, 30), shapeRectangle);
  rect->m_bBrush = TRUE;
  rect->m_logbrush.lbColor = RGB(255, 0, 0);
  rect->m_logpen.lopnColor = RGB(0, 0, 255);
  rect->m_logpen.lopnWidth = CPoint(3, 3);
  objects.AddTail(rect);
  CDrawRect* half = MakeShape(CRect(60, 10, 80, 30), shapeRectangle);
  half->m_bBrush = TRUE;
  half->m_bPen = FALSE;
  half->m_logbrush.lbColor = RGB(0, 0, 0);
  half->m_nTransparency = 50;
  objects.AddTail(half);
  CDrawRect* beyond = MakeShape(CRect(100, 60, 200, 200), shapeRectangle);  // cut at the border
  beyond->m_bBrush = TRUE;
  beyond->m_logbrush.lbColor = RGB(0, 255, 0);
  objects.AddTail(beyond);
  CDrawRect* arrow = MakeShape(CRect(10, 60, 90, 60), shapeArrow);
  arrow->m_bBrush = TRUE;
  arrow->m_logbrush.lbColor = arrow->m_logpen.lopnColor = RGB(0, 0, 0);
  objects.AddTail(arrow);

  void* out = RenderImageWithObjects(image, objects);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(DibWidth(out), 120);
  EXPECT_EQ(DibHeight(out), 80);
  EXPECT_EQ(PixelOf(out, 25, 20), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(out, 10, 20), RGB(0, 0, 255));
  EXPECT_EQ(PixelOf(out, 5, 5), RGB(255, 255, 255));
  COLORREF mixed = PixelOf(out, 70, 20);
  EXPECT_NEAR(GetRValue(mixed), 127, 1);
  EXPECT_EQ(PixelOf(out, 110, 70), RGB(0, 255, 0));
  EXPECT_EQ(PixelOf(out, 50, 60), RGB(0, 0, 0));  // the shaft
  EXPECT_EQ(PixelOf(out, 86, 61), RGB(0, 0, 0));  // inside the head near the tip
  EXPECT_EQ(PixelOf(out, 86, 66), RGB(255, 255, 255));
  DibFree(out);
  DibFree(image);
  for (POSITION q = objects.GetHeadPosition(); q;) ((CDrawObj*)objects.GetNext(q))->Destroy();
}

// A half-transparent shape far larger than the picture is blended where it
// shows, without bitmaps of its whole size (which could not be made).
TEST(DrawRender, AHugeHalfTransparentShapeBlendsWhereItShows) {
  void* image = WhiteImage(64, 48);
  CObList objects;
  CDrawRect* huge = MakeShape(CRect(-30000, -30000, 30000, 30000), shapeRectangle);
  huge->m_bBrush = TRUE;
  huge->m_bPen = FALSE;
  huge->m_logbrush.lbColor = RGB(0, 0, 0);
  huge->m_nTransparency = 50;
  objects.AddTail(huge);
  void* out = RenderImageWithObjects(image, objects);
  ASSERT_NE(out, nullptr);
  for (CPoint p : {CPoint(0, 0), CPoint(32, 24), CPoint(63, 47)}) EXPECT_NEAR(GetRValue(PixelOf(out, p.x, p.y)), 127, 1);
  DibFree(out);
  DibFree(image);
  huge->Destroy();
}

TEST(DrawRender, DashedLineLeavesGaps) {
  void* image = WhiteImage(60, 10);
  CObList objects;
  CDrawRect* line = MakeShape(CRect(0, 5, 60, 5), shapeLine);
  line->m_nLineStyle = 1;  // flat pen width 1: unit 4, runs 12 and 4
  objects.AddTail(line);
  void* out = RenderImageWithObjects(image, objects);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(PixelOf(out, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(out, 14, 5), RGB(255, 255, 255));
  EXPECT_EQ(PixelOf(out, 20, 5), RGB(0, 0, 0));
  DibFree(out);
  DibFree(image);
  line->Destroy();
}

TEST(DrawText, LinesCountedForHeightAndWidth) {
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  std::unique_ptr<CDrawText> t(new CDrawText(CRect(0, 0, 10, 10)));
  CFont font;
  ASSERT_TRUE(t->CreateZoomedFont(font, 96, 1.0));
  CFont* old = dc.SelectObject(&font);
  int w1, h1, w2, h2;
  t->m_text = "abc";
  t->MeasureText(&dc, w1, h1);
  t->m_text = "abc\r\n";  // the piece after CR holds the LF: two lines high, one wide
  t->MeasureText(&dc, w2, h2);
  dc.SelectObject(old);
  EXPECT_GT(w1, 0);
  EXPECT_EQ(w2, w1);
  EXPECT_EQ(h2, 2 * h1);
}

TEST(DrawText, ZoomedFontScalesTheStoredPointSize) {
  std::unique_ptr<CDrawText> t(new CDrawText(CRect(0, 0, 10, 10)));
  EXPECT_EQ(t->m_logfont.lfHeight, -13);  // 10 points at 96 dpi
  CFont font;
  ASSERT_TRUE(t->CreateZoomedFont(font, 96, 2.0));
  LOGFONT lf;
  font.GetObject(sizeof(lf), &lf);
  EXPECT_EQ(lf.lfHeight, -27);  // -MulDiv(10, 192, 72)
}
