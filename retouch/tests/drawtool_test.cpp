// The tools driven by mouse events against a view stand-in.
#include <gtest/gtest.h>

#include <memory>

#include "drawtool.h"

namespace {
// Stands in for both the view and the document, so a test can feed mouse events to a tool and then
// read the lists and counters directly. Zoom 1 and a zero scroll offset make mouse points and
// image coordinates the same numbers. The objects list owns what it holds; the selection list only
// borrows pointers from it.
struct Host : CToolHost, CDrawObjDoc {
  CObList objects, selection;
  bool capture = false;
  int modified = 0;
  int zoomIns = 0;
  BOOL acceptText = TRUE;
  CString typed = "abc";

  // CObList does not delete its elements, so whatever is still listed is destroyed here.
  ~Host() override {
    for (POSITION p = objects.GetHeadPosition(); p;) ((CDrawObj*)objects.GetNext(p))->Destroy();
  }
  double GetZoom() const override { return 1.0; }
  CPoint GetScrollOffset() const override { return CPoint(0, 0); }
  void InvalidateObject(CDrawObj*) override {}
  // With no device context to hand out, the gestures run without any tracking output on a screen.
  CDC* GetTrackDC() override { return nullptr; }
  void ReleaseTrackDC(CDC*) override {}
  CRect GetImageArea() const override { return CRect(0, 0, 500, 500); }
  CObList& Selection() override { return selection; }
  BOOL IsSelected(const CObject* obj) const override { return selection.Find((CObject*)obj) != nullptr; }
  // A null object with add FALSE just clears the selection. An object already selected is not
  // added again, so the selection counts in the tests are exact.
  void Select(CDrawObj* obj, BOOL add) override {
    if (!add) selection.RemoveAll();
    if (obj && !IsSelected(obj)) selection.AddTail(obj);
  }
  void Deselect(CDrawObj* obj) override {
    if (POSITION p = selection.Find(obj)) selection.RemoveAt(p);
  }
  void SelectWithin(const CRect& rect, BOOL add) override {
    if (!add) selection.RemoveAll();
    for (POSITION p = objects.GetHeadPosition(); p;) {
      CDrawObj* o = (CDrawObj*)objects.GetNext(p);
      if (o->IsInsideRect(rect)) Select(o, TRUE);
    }
  }
  // Searches from the tail, so where objects overlap the one added last is found. The point is
  // widened to one pixel, (20,20) becoming (20,20)-(21,21), because a rectangle's right and bottom
  // edges are exclusive.
  CDrawObj* ObjectAt(const CPoint& pt) override {
    for (POSITION p = objects.GetTailPosition(); p;) {
      CDrawObj* o = (CDrawObj*)objects.GetPrev(p);
      if (o->Intersects(CRect(pt.x, pt.y, pt.x + 1, pt.y + 1))) return o;
    }
    return nullptr;
  }
  void AddObject(CDrawObj* obj) override {
    objects.AddTail(obj);
    obj->m_pDocument = this;
  }
  // Only unlinks the object and does not destroy it: after this call the destructor no longer
  // reaches it. Dropping it from the selection as well keeps no stale pointer there.
  void RemoveObject(CDrawObj* obj) override {
    if (POSITION p = objects.Find(obj)) objects.RemoveAt(p);
    Deselect(obj);
  }
  void SetDocModified() override { ++modified; }
  void SetModifiedFlag(BOOL) override { ++modified; }
  void CaptureMouse() override { capture = true; }
  void ReleaseMouse() override { capture = false; }
  BOOL HasMouseCapture() const override { return capture; }
  void ZoomInAt(const CPoint&) override { ++zoomIns; }
  // Plays the text sheet: acceptText FALSE is a cancelled sheet and leaves the object untouched.
  BOOL EditNewTextBox(CDrawText* obj) override {
    if (!acceptText) return FALSE;
    obj->m_text = typed;
    obj->m_nFrame = obj->m_nShape = 3;
    return TRUE;
  }

  // Sends one whole gesture: press, a move to the midpoint, a move to the end, release. From
  // (10,10) to (50,40) the midpoint is (30,25). The current kind is static and outlives a test, so
  // it is set for every gesture; the tool pointer is kept to the end even if the kind changes on
  // the way.
  void Drag(int kind, CPoint from, CPoint to, UINT flags = 0) {
    CDrawingTool::c_currentKind = kind;
    CDrawingTool* tool = FindDrawingTool(kind);
    tool->OnLButtonDown(this, flags, from);
    tool->OnMouseMove(this, flags, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
    tool->OnMouseMove(this, flags, to);
    tool->OnLButtonUp(this, flags, to);
  }
};
}  // namespace

TEST(DrawTools, ShapesAreDrawnByDragging) {
  Host h;
  h.Drag(toolRect, CPoint(10, 10), CPoint(50, 40));
  h.Drag(toolLine, CPoint(200, 100), CPoint(120, 150));  // right to left
  h.Drag(toolArrow, CPoint(10, 200), CPoint(90, 200));
  ASSERT_EQ(h.objects.GetCount(), 3);
  CDrawRect* rect = (CDrawRect*)h.objects.GetHead();
  EXPECT_EQ(rect->m_position, CRect(10, 10, 50, 40));
  EXPECT_EQ(rect->m_rectImage, CRect(10, 10, 50, 40));
  CDrawRect* line = (CDrawRect*)h.objects.GetAt(h.objects.FindIndex(1));
  EXPECT_EQ(line->m_nShape, (UINT)shapeLine);
  // The rectangle is not normalized: left 200 is greater than right 120, which preserves the
  // line's direction.
  EXPECT_EQ(line->m_position, CRect(200, 100, 120, 150));  // the start stays where the press was
  CDrawRect* arrow = (CDrawRect*)h.objects.GetTail();
  EXPECT_EQ(arrow->m_nShape, (UINT)shapeArrow);
  EXPECT_TRUE(arrow->m_bBrush);
  EXPECT_EQ(arrow->m_logbrush.lbColor, DrawDefaults::lineColour);
  // Each finished shape replaces the selection, so after three drags only the arrow is in it.
  EXPECT_EQ(h.selection.GetCount(), 1);
  EXPECT_EQ(h.selection.GetHead(), arrow);
  EXPECT_FALSE(h.capture);
}

TEST(DrawTools, AClickWithAShapeToolSelectsInstead) {
  Host h;
  h.Drag(toolRect, CPoint(10, 10), CPoint(50, 40));
  // The press lies inside the first rectangle, so the 3 by 2 pixel gesture ends up selecting that
  // one.
  h.Drag(toolEllipse, CPoint(20, 20), CPoint(23, 22));  // less than 5 pixels: no ellipse
  ASSERT_EQ(h.objects.GetCount(), 1);
  EXPECT_EQ(h.selection.GetCount(), 1);
  EXPECT_EQ(h.selection.GetHead(), h.objects.GetHead());
  h.Drag(toolRect, CPoint(300, 300), CPoint(301, 301));  // on an empty place
  EXPECT_EQ(h.objects.GetCount(), 1);
  EXPECT_EQ(h.selection.GetCount(), 0);
}

TEST(DrawTools, SelectionMovesResizesAndNets) {
  Host h;
  h.Drag(toolRect, CPoint(10, 10), CPoint(50, 40));
  h.Drag(toolRect, CPoint(100, 10), CPoint(140, 40));
  CDrawObj* first = (CDrawObj*)h.objects.GetHead();
  CDrawObj* second = (CDrawObj*)h.objects.GetTail();
  // The drag is 5 right and 10 down, so (10,10,50,40) becomes (15,20,55,50).
  h.Drag(toolSelect, CPoint(20, 20), CPoint(25, 30));  // move the first
  EXPECT_EQ(first->m_position, CRect(15, 20, 55, 50));
  // Depends on the move before it: (55,50) is the new corner, and the first object is still
  // selected. The drag adds 10 and 20 to right and bottom only.
  h.Drag(toolSelect, CPoint(55, 50), CPoint(65, 70));  // its bottom-right handle
  EXPECT_EQ(first->m_position, CRect(15, 20, 65, 70));
  h.Drag(toolSelect, CPoint(110, 20), CPoint(110, 20), MK_SHIFT);  // Shift adds
  EXPECT_EQ(h.selection.GetCount(), 2);
  h.Drag(toolSelect, CPoint(300, 300), CPoint(310, 310));  // empty place clears
  EXPECT_EQ(h.selection.GetCount(), 0);
  // The net has to start on an empty place. It encloses 100 to 140 by 10 to 40, while the first
  // object, now 15 to 65 wide, stays outside.
  h.Drag(toolSelect, CPoint(90, 0), CPoint(150, 60));  // net around the second
  ASSERT_EQ(h.selection.GetCount(), 1);
  EXPECT_EQ(h.selection.GetHead(), second);
  CDrawingTool::c_currentKind = toolSelect;
  h.Select(nullptr, FALSE);
  // Nothing is selected and nothing lies at this point, so the double click zooms in.
  FindDrawingTool(toolSelect)->OnLButtonDblClk(&h, 0, CPoint(400, 400));
  EXPECT_EQ(h.zoomIns, 1);
}

TEST(DrawTools, PolygonClosedOnItsFirstPoint) {
  Host h;
  CDrawingTool::c_currentKind = toolPoly;
  CDrawingTool* tool = FindDrawingTool(toolPoly);
  tool->OnLButtonDown(&h, 0, CPoint(10, 10));
  tool->OnMouseMove(&h, 0, CPoint(60, 10));
  tool->OnLButtonDown(&h, 0, CPoint(60, 10));
  tool->OnMouseMove(&h, 0, CPoint(60, 60));
  tool->OnLButtonDown(&h, 0, CPoint(60, 60));
  tool->OnMouseMove(&h, 0, CPoint(10, 10));
  tool->OnLButtonDown(&h, 0, CPoint(10, 10));
  ASSERT_EQ(h.objects.GetCount(), 1);
  CDrawPoly* poly = (CDrawPoly*)h.objects.GetHead();
  // The closing press is not stored as a fourth point.
  EXPECT_EQ(poly->m_nPoints, 3);
  EXPECT_EQ(poly->m_position, CRect(10, 10, 60, 60));
  EXPECT_EQ(CDrawingTool::c_currentKind, toolSelect);
  EXPECT_FALSE(h.capture);

  // Pressing on the first point right after starting removes the polygon.
  CDrawingTool::c_currentKind = toolPoly;
  tool->OnLButtonDown(&h, 0, CPoint(200, 200));
  tool->OnLButtonDown(&h, 0, CPoint(200, 200));
  // The one object left is the triangle closed above.
  EXPECT_EQ(h.objects.GetCount(), 1);
}

TEST(DrawTools, TextToolAddsOnlyConfirmedBoxes) {
  Host h;
  h.acceptText = FALSE;
  CDrawingTool::c_currentKind = toolText;
  CDrawingTool* tool = FindDrawingTool(toolText);
  tool->OnLButtonDown(&h, 0, CPoint(30, 30));
  tool->OnLButtonUp(&h, 0, CPoint(30, 30));
  EXPECT_EQ(h.objects.GetCount(), 0);
  h.acceptText = TRUE;
  // Chosen again so that this part does not depend on which tool the cancelled box left current.
  CDrawingTool::c_currentKind = toolText;
  tool->OnLButtonDown(&h, 0, CPoint(30, 30));
  ASSERT_EQ(h.objects.GetCount(), 1);
  CDrawText* text = (CDrawText*)h.objects.GetHead();
  EXPECT_EQ(text->m_text, CString("abc"));
  EXPECT_FALSE(h.capture);  // the sheet ended the drag
  // Mouse messages that arrive after the sheet has closed must not drag the new box. Both the text
  // tool and the selection tool get them, as the current kind has changed by now.
  tool->OnMouseMove(&h, 0, CPoint(90, 90));
  FindDrawingTool(toolSelect)->OnMouseMove(&h, 0, CPoint(90, 90));
  FindDrawingTool(toolSelect)->OnLButtonUp(&h, 0, CPoint(90, 90));
  EXPECT_EQ(text->m_position.TopLeft(), CPoint(30, 30));
  EXPECT_EQ(h.selection.GetHead(), text);
  EXPECT_GT(h.modified, 0);
  EXPECT_EQ(CDrawingTool::c_currentKind, toolSelect);
}
