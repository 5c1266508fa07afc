/*
 * Turns mouse messages into selecting, moving, sizing and creating drawing objects. The tools
 * share one static drag state: the current tool, the press point, the last point, the mode and the
 * dragged handle. In the selection tool a press captures the mouse and picks the mode, moves act
 * on the selection by that mode, and the release commits the tracked geometry. The shape and
 * polygon tools create an object on the press, set the size mode themselves and leave the dragging
 * to the selection tool's code. The text box tool opens a property sheet instead and ends the drag
 * at once.
 */
#include "drawtool.h"

#include <cstdlib>

int CDrawingTool::c_currentKind = toolSelect;
CPoint CDrawingTool::c_down;
UINT CDrawingTool::c_downFlags = 0;
CPoint CDrawingTool::c_last;
CPoint CDrawingTool::c_drag;
int CDrawingTool::c_selectMode = 0;
int CDrawingTool::c_dragHandle = 0;

namespace {
enum { modeNone = 0, modeNet = 1, modeMove = 2, modeSize = 3 };

// Being local to the function, the list is built when the first tool constructor asks for it,
// before anything is appended.
CPtrList& ToolList() {
  static CPtrList list(10);
  return list;
}

// One tool per kind for the life of the process, in list order.
struct Tools {
  CSelectionTool select;
  CShapeTool line{toolLine}, rect{toolRect}, round{toolRoundRect}, ellipse{toolEllipse}, arrow{toolArrow};
  CPolygonTool poly;
  CTextBoxTool text;
};

CRect NormalRect(const CPoint& a, const CPoint& b) {
  CRect r(a, b);
  r.NormalizeRect();
  return r;
}

CDrawObj* OnlySelected(CToolHost* view) {
  CObList& sel = view->Selection();
  return sel.GetCount() == 1 ? (CDrawObj*)sel.GetHead() : nullptr;
}
}  // namespace

CDrawingTool::CDrawingTool(int kind) : m_kind(kind) { ToolList().AddTail(this); }

CDrawingTool* FindDrawingTool(int kind) {
  // The first call builds the tools, which stay owned by this struct. Derived tools register
  // through the base constructor as toolSelect and set m_kind afterwards, so the kind has to be
  // compared at lookup.
  static Tools tools;
  for (POSITION pos = ToolList().GetHeadPosition(); pos;) {
    CDrawingTool* t = (CDrawingTool*)ToolList().GetNext(pos);
    if (t->m_kind == kind) return t;
  }
  return nullptr;
}

void CDrawingTool::OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) {
  view->CaptureMouse();
  c_downFlags = flags;
  c_down = point;
  c_last = point;
}

void CDrawingTool::OnLButtonDblClk(CToolHost*, UINT, const CPoint&) {}

void CDrawingTool::OnLButtonUp(CToolHost* view, UINT, const CPoint& point) {
  view->ReleaseMouse();
  // A release exactly at the press point counts as a click and returns to the selection tool;
  // after a drag the current tool stays.
  if (point == c_down) c_currentKind = toolSelect;
}

void CDrawingTool::OnMouseMove(CToolHost* view, UINT, const CPoint& point) {
  c_last = point;
  view->SetToolCursor(IDC_ARROW);
}

void CDrawingTool::OnEditProperties(CToolHost* view) {
  if (CDrawObj* obj = OnlySelected(view)) obj->EditProperties(view);
}

void CDrawingTool::OnCancel() { c_currentKind = toolSelect; }

// ---- selection -------------------------------------------------------------------------
void CSelectionTool::OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) {
  c_selectMode = modeNone;
  // Handles of a single selected object are tested first, then the objects under the pointer, and
  // only then does a net start. A handle therefore wins over another object at the same place.
  if (CDrawObj* obj = OnlySelected(view)) {
    c_dragHandle = obj->HitHandle(point.x, point.y, view, TRUE);
    if (c_dragHandle != 0) {
      c_selectMode = modeSize;
      obj->BeginTracking();
      if (CDrawPoly* poly = dynamic_cast<CDrawPoly*>(obj)) poly->BeginPolyTracking();
    }
  }
  if (c_selectMode == modeNone) {
    if (CDrawObj* obj = view->ObjectAt(point)) {
      c_selectMode = modeMove;
      // An object that is already selected leaves the selection alone, so dragging one of several
      // moves them all.
      if (!view->IsSelected(obj)) view->Select(obj, (flags & MK_SHIFT) != 0);
      CObList& sel = view->Selection();
      for (POSITION pos = sel.GetHeadPosition(); pos;) {
        CDrawObj* o = (CDrawObj*)sel.GetNext(pos);
        o->BeginTracking();
        if (CDrawPoly* poly = dynamic_cast<CDrawPoly*>(o)) poly->BeginPolyTracking();
      }
    }
  }
  if (c_selectMode == modeNone) {
    if (!(flags & MK_SHIFT)) view->Select(nullptr, FALSE);
    c_selectMode = modeNet;
    // The net is drawn by inverting pixels. This first empty rectangle pairs with the one that the
    // first move draws to erase it.
    view->DrawFocusRect(CRect(point, point));
  }
  c_drag = point;
  CDrawingTool::OnLButtonDown(view, flags, point);
}

void CSelectionTool::OnLButtonDblClk(CToolHost* view, UINT flags, const CPoint& point) {
  if (flags & MK_SHIFT) {
    if (CDrawObj* obj = view->ObjectAt(point)) view->Deselect(obj);
  } else {
    int n = (int)view->Selection().GetCount();
    if (n == 1)
      ((CDrawObj*)view->Selection().GetHead())->Open(view);
    else if (n == 0)
      view->ZoomInAt(point);
  }
  CDrawingTool::OnLButtonDblClk(view, flags, point);
}

void CSelectionTool::OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) {
  if (view->HasMouseCapture()) {
    if (c_selectMode == modeNet) {
      // The net on screen was last drawn to c_last, not to the release point, so drawing that same
      // rectangle again removes it.
      CRect r = NormalRect(c_down, c_last);
      view->DrawFocusRect(r);
      view->SelectWithin(r, TRUE);
    } else if (c_selectMode != modeNone) {
      CObList& sel = view->Selection();
      for (POSITION pos = sel.GetHeadPosition(); pos;) ((CDrawObj*)sel.GetNext(pos))->CommitTracking(view);
      view->UpdateOtherViews();
    }
  }
  CDrawingTool::OnLButtonUp(view, flags, point);
}

void CSelectionTool::OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) {
  if (!view->HasMouseCapture()) {
    // A drawing tool has already set its own cursor and must keep it while no drag is running.
    if (c_currentKind != toolSelect) return;
    if (CDrawObj* obj = OnlySelected(view)) {
      int h = obj->HitHandle(point.x, point.y, view, TRUE);
      if (h != 0) {
        view->SetToolCursor(obj->HandleCursor(h));
        return;
      }
    }
    CDrawingTool::OnMouseMove(view, flags, point);
    return;
  }
  if (c_selectMode == modeNet) {
    // The old net is erased before the new one is drawn, and the base call then stores the point
    // as c_last for the next erase.
    view->DrawFocusRect(NormalRect(c_down, c_last));
    view->DrawFocusRect(NormalRect(c_down, point));
    CDrawingTool::OnMouseMove(view, flags, point);
    return;
  }
  // This is the step since the previous move, not since the press, because c_drag advances below:
  // going from 100 to 103 gives 3.
  CPoint delta = point - c_drag;
  CObList& sel = view->Selection();
  for (POSITION pos = sel.GetHeadPosition(); pos;) {
    CDrawObj* obj = (CDrawObj*)sel.GetNext(pos);
    if (c_selectMode == modeMove) {
      CRect r = obj->m_rectTrack;
      r.OffsetRect(delta);
      obj->MoveBounds(r, view);
    } else if (c_dragHandle != 0) {
      obj->MoveHandle(c_dragHandle, point.x, point.y, view);
    }
  }
  c_drag = point;
  c_last = point;
  if (c_selectMode == modeSize && c_currentKind == toolSelect && sel.GetCount() > 0) {
    view->SetToolCursor(((CDrawObj*)sel.GetHead())->HandleCursor(c_dragHandle));
  } else if (c_currentKind == toolSelect) {
    CDrawingTool::OnMouseMove(view, flags, point);
  }
}

// ---- shapes ------------------------------------------------------------------------------
void CShapeTool::OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) {
  // The base press is called directly, which skips the selection tool's hit tests. The new object
  // starts empty at the pointer, and with the size mode and handle 5 set below, the inherited move
  // code stretches it.
  CDrawingTool::OnLButtonDown(view, flags, point);
  CDrawRect* obj = new CDrawRect(CRect(point, point), view);
  switch (m_kind) {
    case toolLine: obj->m_nShape = shapeLine; break;
    case toolRoundRect: obj->m_nShape = shapeRoundRect; break;
    case toolEllipse: obj->m_nShape = shapeEllipse; break;
    case toolArrow:
      obj->m_nShape = shapeArrow;
      // The brush is switched on in the line colour so that the arrow heads are filled to match
      // the shaft.
      obj->m_bBrush = TRUE;
      obj->m_logbrush.lbColor = DrawDefaults::lineColour;
      break;
    default: obj->m_nShape = shapeRectangle; break;
  }
  view->AddObject(obj);
  view->Select(obj, FALSE);
  obj->BeginTracking();
  c_drag = point;
  c_selectMode = modeSize;
  c_dragHandle = 5;
}

void CShapeTool::OnLButtonDblClk(CToolHost*, UINT, const CPoint&) {}

void CShapeTool::OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) {
  // A drag under 5 pixels in both directions is taken as a click: (4,4) discards the new shape,
  // (5,0) keeps it. The position is read before Destroy. The selection press that follows replaces
  // the size mode and sets c_down to this point, so the release below also returns to the
  // selection tool.
  if (std::abs(point.x - c_down.x) < 5 && std::abs(point.y - c_down.y) < 5) {
    CObList& sel = view->Selection();
    if (sel.GetCount() > 0) {
      CDrawObj* obj = (CDrawObj*)sel.GetTail();
      view->RemoveObject(obj);
      CRect r = obj->m_position;
      r.NormalizeRect();
      r.InflateRect(6, 6);
      view->InvalidateArea(r, TRUE);
      obj->Destroy();
    }
    CSelectionTool::OnLButtonDown(view, flags, point);
  }
  CSelectionTool::OnLButtonUp(view, flags, point);
}

void CShapeTool::OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) {
  view->SetToolCursor(IDC_CROSS);
  CSelectionTool::OnMouseMove(view, flags, point);
}

// ---- polygons ----------------------------------------------------------------------------
void CPolygonTool::OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) {
  CDrawingTool::OnLButtonDown(view, flags, point);
  // A click exactly on the first vertex closes the polygon, and the point that followed the
  // pointer is dropped. Clicks on A, B, C and again A leave three points. If only one point
  // remains, the object is removed.
  if (m_pDrawObj && m_pDrawObj->m_nPoints > 0 && point == m_pDrawObj->m_points[0]) {
    view->ReleaseMouse();
    m_pDrawObj->m_nPoints--;
    if (m_pDrawObj->m_nPoints > 1) {
      m_pDrawObj->RecalcBounds(view);
      view->InvalidateObject(m_pDrawObj);
    } else {
      view->RemoveObject(m_pDrawObj);
      m_pDrawObj->Destroy();
    }
    m_pDrawObj = nullptr;
    c_currentKind = toolSelect;
    return;
  }
  if (!m_pDrawObj) {
    view->CaptureMouse();
    m_pDrawObj = new CDrawPoly(CRect(point, point), view);
    view->AddObject(m_pDrawObj);
    view->Select(m_pDrawObj, FALSE);
    m_pDrawObj->AddPoint(point, view);
  }
  // An extra point is added one pixel to the right and dragged with the pointer as a preview of
  // the next vertex. The next click leaves it in place and adds a new one.
  CPoint follower(point.x + 1, point.y);
  m_pDrawObj->AddPoint(follower, view);
  c_selectMode = modeSize;
  c_dragHandle = m_pDrawObj->HandleCount();
  c_drag = follower;
}

// Does nothing, so the mouse stays captured and the extra point follows the pointer between
// clicks.
void CPolygonTool::OnLButtonUp(CToolHost*, UINT, const CPoint&) {}

void CPolygonTool::OnMouseMove(CToolHost* view, UINT flags, const CPoint& point) {
  view->SetToolCursor(IDC_CROSS);
  CSelectionTool::OnMouseMove(view, flags, point);
}

void CPolygonTool::OnLButtonDblClk(CToolHost* view, UINT, const CPoint&) {
  view->ReleaseMouse();
  if (m_pDrawObj && m_pDrawObj->m_nPoints > 2) {
    int n = m_pDrawObj->m_nPoints;
    CPoint last = m_pDrawObj->m_points[n - 1], prev = m_pDrawObj->m_points[n - 2];
    // The first click of the double-click has already added a vertex and its follower. A follower
    // that is still on that vertex, or one pixel to its right, is dropped: A, B, C and C + 1
    // become A, B, C.
    if (last == prev || (last.x == prev.x + 1 && last.y == prev.y)) {
      m_pDrawObj->m_nPoints--;
      m_pDrawObj->RecalcBounds(view);
      view->InvalidateObject(m_pDrawObj);
    }
  }
  m_pDrawObj = nullptr;
  c_currentKind = toolSelect;
}

// Only the tool's pointer is cleared; the polygon was added to the view at its first click and is
// not removed here.
void CPolygonTool::OnCancel() {
  CDrawingTool::OnCancel();
  m_pDrawObj = nullptr;
}

// ---- text boxes -------------------------------------------------------------------------
void CTextBoxTool::OnLButtonDown(CToolHost* view, UINT flags, const CPoint& point) {
  CDrawingTool::OnLButtonDown(view, flags, point);
  CDrawText* obj = new CDrawText(CRect(point.x, point.y, point.x + 5, point.y + 5), view);
  BOOL ok = view->EditNewTextBox(obj);
  // The modal sheet took the mouse: the drag that began with this press is over.
  view->ReleaseMouse();
  c_selectMode = 0;
  // The object has not been added to the view yet, so cancelling needs only Destroy.
  if (!ok) {
    obj->Destroy();
    return;
  }
  view->AddObject(obj);
  // FitToText changes the view rectangle only, so the image rectangle has to be updated after it.
  obj->FitToText(view);
  obj->UpdateImageRect(view);
  view->Select(obj, FALSE);
  view->InvalidateObject(obj);
  view->SetDocModified();
  c_currentKind = toolSelect;
}

void CTextBoxTool::OnLButtonDblClk(CToolHost*, UINT, const CPoint&) {}

void CTextBoxTool::OnLButtonUp(CToolHost* view, UINT flags, const CPoint& point) {
  // A plain click runs the selection press here, which captures the mouse again, so the release
  // below handles it like a click of the selection tool.
  if (point == c_down) CSelectionTool::OnLButtonDown(view, flags, point);
  CSelectionTool::OnLButtonUp(view, flags, point);
}

void CTextBoxTool::OnMouseMove(CToolHost* view, UINT, const CPoint&) { view->SetToolCursor(IDC_IBEAM); }
