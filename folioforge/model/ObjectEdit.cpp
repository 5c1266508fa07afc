// Geometry editing of content objects: hit testing, keeping objects inside
// their card, grid snapping, resizing with the photos' aspect kept, and
// cropping photos by their edges.
#include <algorithm>
#include <memory>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "DrawPrimitives.h"
#include "TextLayout.h"

// Adding half a step before the cast cuts off the fraction rounds to the nearest grid line: with a
// step of 0.25, 0.40 gives 2.1 steps, cut to 2, so 0.50. A step of 0 leaves its coordinate alone.
void SnapToGrid(double& x, double& y) {
  const AlbumState& st = GetAlbumState();
  double sx = GridStepInches(st.gridXmm), sy = GridStepInches(st.gridYmm);
  if (sx > 0) x = sx * (double)(long long)((x + sx / 2) / sx);
  if (sy > 0) y = sy * (double)(long long)((y + sy / 2) / sy);
}

namespace {
bool InSmall(CPoint pt, int x, int y) { return pt.x >= x - 1 && pt.x <= x && pt.y >= y - 1 && pt.y <= y; }
// Edge masks: 1, 2, 4 and 8 stand for left, right, top and bottom, and corners are their sums,
// such as 5 for left and top. The middle handles of the sides have bits of their own, 16, 32, 64
// and 128 in the same order.
bool MovesLeft(int e) { return e & (1 | 16); }
bool MovesRight(int e) { return e & (2 | 32); }
bool MovesTop(int e) { return e & (4 | 64); }
bool MovesBottom(int e) { return e & (8 | 128); }
}  // namespace

BOOL CComDataObject::IsNearPoint(CPoint pt, int x, int y) {
  return pt.x >= x - 4 && pt.x <= x + 3 && pt.y >= y - 4 && pt.y <= y + 3;
}

int CComDataObject::HitTest(CPoint pt, int mode) const {
  CRect rc = GetRect().ToPixels(GetAlbumState().displayDpi);
  int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
  if (mode & 1) {
    // The centre and side handles are first tried on a 2 by 2 pixel spot, ahead of the 8 by 8
    // squares of the corners. On an object 6 pixels wide and high the centre lies within a
    // corner's square and could not be hit otherwise.
    if (InSmall(pt, cx, cy)) return 256;
    if (InSmall(pt, cx, rc.top)) return 64;
    if (InSmall(pt, cx, rc.bottom)) return 128;
    if (InSmall(pt, rc.left, cy)) return 16;
    if (InSmall(pt, rc.right, cy)) return 32;
    if (IsNearPoint(pt, rc.left, rc.top)) return 5;
    if (IsNearPoint(pt, rc.left, rc.bottom)) return 9;
    if (IsNearPoint(pt, rc.right, rc.top)) return 6;
    if (IsNearPoint(pt, rc.right, rc.bottom)) return 10;
    if (IsNearPoint(pt, cx, rc.top)) return 64;
    if (IsNearPoint(pt, cx, rc.bottom)) return 128;
    if (IsNearPoint(pt, rc.left, cy)) return 16;
    if (IsNearPoint(pt, rc.right, cy)) return 32;
  }
  // The interior counts only after the handles, so a handle inside the rectangle still resizes.
  if ((mode & 2) && rc.PtInRect(pt)) return 256;
  return 0;
}

void CComDataObject::SetVisibleRect(const CInchRect& v) {
  if (m_type != OBJ_PHOTO) {
    m_pos = v;
    return;
  }
  // For a photo m_pos holds the untrimmed picture and the trims are percentages of it. With a full
  // width of 10 and a left trim of 10, m_pos starts 1 inch left of the visible edge.
  const CTrimSize& t = ((CPictureObject*)this)->m_trim;
  CInchSize full = t.GetUntrimmedSize(v.Width(), v.Height());
  double l = v.left - full.cx * 0.01 * t.left, tp = v.top - full.cy * 0.01 * t.top;
  m_pos.SetRect(l, tp, l + full.cx, tp + full.cy);
}

// Shifts the object without resizing it. The larger of the two negative shifts wins when it is too
// big for the bounds: in bounds 0 to 10, an object from 2 to 14 moves by -2 rather than -4, so its
// left edge stays inside.
void CComDataObject::MoveIntoCard() {
  CInchRect v = GetRect();
  const CInchRect& b = m_bounds;
  double dx = 0, dy = 0;
  if (v.left < b.left)
    dx = b.left - v.left;
  else if (v.right > b.right)
    dx = std::max(b.right - v.right, b.left - v.left);
  if (v.top < b.top)
    dy = b.top - v.top;
  else if (v.bottom > b.bottom)
    dy = std::max(b.bottom - v.bottom, b.top - v.top);
  m_pos.Offset(dx, dy);
}

// Places the visible edges named by the mask at the point, left before right and top before
// bottom. The whole m_pos is offset, so size and trims stay the same.
void CComDataObject::MoveTo(int edges, CInchPoint pt) {
  CInchRect v = GetRect();
  double dx = 0, dy = 0;
  if (edges & 1)
    dx = pt.x - v.left;
  else if (edges & 2)
    dx = pt.x - v.right;
  if (edges & 4)
    dy = pt.y - v.top;
  else if (edges & 8)
    dy = pt.y - v.bottom;
  m_pos.Offset(dx, dy);
}

void CComDataObject::SnapPosition() {
  if (!GetAlbumState().gridOn) return;
  CInchRect v = GetRect();
  double x = v.left, y = v.top;
  SnapToGrid(x, y);
  MoveTo(5, CInchPoint(x, y));
}

void CComDataObject::AdjustPosition() {
  SnapPosition();
  // The card comes last, because snapping can push an edge over it; the card then outranks the
  // grid.
  MoveIntoCard();
}

// Narrows this object's bounds so that the whole selection stays on the card when all of it moves
// by the same offset. With this object's left at 3 and the selection's at 1, the left bound
// becomes 2: both can go 1 inch further left.
void CComDataObject::SetGroupMoveBounds(CObjectList& selection, double cardWidth, double cardHeight, BOOL bAllTypes) {
  CInchRect self = GetRect();
  CInchRect u = self;
  for (POSITION pos = selection.GetHeadPosition(); pos;) {
    CComDataObject* o = (CComDataObject*)selection.GetNext(pos);
    if (!o || !o->m_selected) continue;
    if (!bAllTypes && o->GetType() != GetType()) continue;
    CInchRect r = o->GetRect();
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  }
  m_bounds.SetRect(self.left - u.left, self.top - u.top, cardWidth - u.right + self.right,
                   cardHeight - u.bottom + self.bottom);
}

// Gives a photo its full size, keeping the visible edges opposite to the
// moved ones where they were.
static void SetPhotoFullSize(CPictureObject* p, double fw, double fh, int edges) {
  CInchRect before = p->GetRect();
  p->m_pos.SetRect(p->m_pos.left, p->m_pos.top, p->m_pos.left + fw, p->m_pos.top + fh);
  CInchRect after = p->GetRect();
  // Trims are percentages, so a new full size shifts the visible edges too: with a left trim of
  // 10, growing from 10 to 20 inches moves the visible left edge from 1 to 2 inches inside m_pos.
  // The offset brings the fixed edge back.
  double dx = MovesLeft(edges) ? before.right - after.right : before.left - after.left;
  double dy = MovesTop(edges) ? before.bottom - after.bottom : before.top - after.top;
  p->m_pos.Offset(dx, dy);
}

// Takes only the width and height of the visible size; its position is ignored, and the edges
// decide which sides move.
void CComDataObject::SetSize(CInchRect size, int edges) {
  double w = size.Width(), h = size.Height();
  if (m_type == OBJ_PHOTO) {
    CPictureObject* p = (CPictureObject*)this;
    CInchSize full = p->m_trim.GetUntrimmedSize(w, h);
    double fw = full.cx, fh = full.cy;
    double cw = m_pos.Width(), ch = m_pos.Height();
    // The longer side of the current full picture leads and the other follows: a 4 by 6 photo
    // given a full height of 9 becomes 6 wide. Patterns take both sides as they come.
    if (!IsPattern() && cw > 0 && ch > 0) {
      if (ch > cw)
        fw = fh * cw / ch;
      else
        fh = fw * ch / cw;
    }
    SetPhotoFullSize(p, fw, fh, edges);
    return;
  }
  if (MovesLeft(edges))
    m_pos.left = m_pos.right - w;
  else if (MovesRight(edges))
    m_pos.right = m_pos.left + w;
  if (MovesTop(edges))
    m_pos.top = m_pos.bottom - h;
  else if (MovesBottom(edges))
    m_pos.bottom = m_pos.top + h;
}

void CComDataObject::EnsureMinimumSize(int edges) {
  CInchRect v = GetRect();
  if (v.Width() >= INCH_PER_MM && v.Height() >= INCH_PER_MM) return;
  CInchRect r(v.left, v.top, v.left + std::max(v.Width(), INCH_PER_MM), v.top + std::max(v.Height(), INCH_PER_MM));
  // Both sides take part, so that a side below the minimum grows even when
  // the gesture moved only the other one.
  int e = edges;
  // Without a horizontal edge in the mask SetSize would leave the width of a non-photo alone, so
  // the right edge is added; the next line does the same with the bottom.
  if (v.Width() < INCH_PER_MM && !(MovesLeft(e) || MovesRight(e))) e |= 2;
  if (v.Height() < INCH_PER_MM && !(MovesTop(e) || MovesBottom(e))) e |= 8;
  SetSize(r, e);
}

void CComDataObject::ClipToCard(int edges) {
  const CInchRect& b = m_bounds;
  if (m_type != OBJ_PHOTO) {
    // Other objects are simply cut at each bound, whichever edge was dragged.
    m_pos.left = std::max(m_pos.left, b.left);
    m_pos.top = std::max(m_pos.top, b.top);
    m_pos.right = std::min(m_pos.right, b.right);
    m_pos.bottom = std::min(m_pos.bottom, b.bottom);
    return;
  }
  CInchRect v = GetRect();
  if (v.Width() <= 0 || v.Height() <= 0) return;
  // The room is measured from the edge that stays fixed to the bound on the dragged side.
  double availW = MovesLeft(edges) ? v.right - b.left : b.right - v.left;
  double availH = MovesTop(edges) ? v.bottom - b.top : b.bottom - v.top;
  // One factor for both sides keeps the aspect: a 4 by 3 photo with 3 inches of room each way gets
  // 0.75 and becomes 3 by 2.25.
  double s = std::min({1.0, availW / v.Width(), availH / v.Height()});
  // A factor of 0 or less means the fixed edge itself is at or past the bound; scaling cannot help
  // there, and the photo is left as it is.
  if (s >= 1.0 || s <= 0) return;
  CInchRect r(v.left, v.top, v.left + v.Width() * s, v.top + v.Height() * s);
  SetSize(r, edges);
}

void CComDataObject::SnapResize(int handle) {
  if (!GetAlbumState().gridOn) return;
  CInchRect v = GetRect();
  double x, y;
  switch (handle) {
    // Side handles snap a whole corner, but for objects other than photos SetSize applies only the
    // axis that the handle moves.
    case 5: case 16: case 64: x = v.left; y = v.top; SnapToGrid(x, y); v.left = x; v.top = y; break;
    case 6: x = v.right; y = v.top; SnapToGrid(x, y); v.right = x; v.top = y; break;
    case 9: x = v.left; y = v.bottom; SnapToGrid(x, y); v.left = x; v.bottom = y; break;
    case 10: case 32: case 128: x = v.right; y = v.bottom; SnapToGrid(x, y); v.right = x; v.bottom = y; break;
    default: return;
  }
  SetSize(v, handle);
}

void CComDataObject::FitTextSize(CTextMetrics& m, int edges, int keys) {
  if (m_type != OBJ_TEXT || !(keys & (4 | 8))) return;
  CCaptionObject* t = (CCaptionObject*)this;
  // A blank text is measured by its item name instead.
  const CString& text = IsBlankString(t->m_text) ? t->m_itemName : t->m_text;
  double w = 0, h = 0;
  CTextLayout().CalcTextSize(m, text, &w, &h, t->m_format);
  if (w <= 0 || h <= 0) return;
  // The gap widens both sides in inches: a text of 2.0 by 0.5 with m_gap 1 becomes 2.1 by 0.6.
  double gap = t->m_gap == 1 ? 0.1 : t->m_gap == 2 ? 0.2 : 0.0;
  SetSize(CInchRect(0, 0, w + gap, h + gap), edges);
}

void CComDataObject::AdjustResize(CTextMetrics& m, int edges, int keys) {
  // The grid goes first, before the minimum size: a snap after the minimum
  // could pull a dragged edge back onto or past the opposite one and leave
  // the object without width or height.
  SnapResize(edges);
  // The minimum comes before the clip, since growing to it can carry an edge over the card.
  EnsureMinimumSize(edges);
  ClipToCard(edges);
  FitTextSize(m, edges, keys);
}

void CComDataObject::ResizeBy(CInchPoint d, int handle) {
  CInchRect v = GetRect();
  double dx = d.x, dy = d.y;
  // The drag is measured on the visible part but applied to the full size: with 8 of 10 inches
  // visible, a drag of 0.8 changes the full width by 1.0, which moves the visible width by 0.8. A
  // zero extent is skipped to avoid dividing by it.
  if (v.Width() != 0) dx *= m_pos.Width() / v.Width();
  if (v.Height() != 0) dy *= m_pos.Height() / v.Height();
  if (m_type == OBJ_PHOTO && !((CPictureObject*)this)->m_path.IsEmpty() && m_pos.Width() > 0 && m_pos.Height() > 0) {
    double w = m_pos.Width(), h = m_pos.Height(), nw, nh;
    // The shorter side takes the drag and the longer follows: a 4 by 6 photo dragged 1 inch at its
    // right edge becomes 5 by 7.5. A photo without a path falls through and moves its edges
    // freely.
    if (h > w) {
      nw = MovesLeft(handle) ? w - dx : w + dx;
      nh = nw * h / w;
    } else {
      nh = MovesTop(handle) ? h - dy : h + dy;
      nw = nh * w / h;
    }
    SetPhotoFullSize((CPictureObject*)this, nw, nh, handle);
    return;
  }
  if (MovesLeft(handle))
    m_pos.left += dx;
  else if (MovesRight(handle))
    m_pos.right += dx;
  if (MovesTop(handle))
    m_pos.top += dy;
  else if (MovesBottom(handle))
    m_pos.bottom += dy;
}

// ---------------------------------------------------------------------------
// Drag feedback

void CComDataObject::DrawTracker(CDC* pDC, int parts) const {
  if (!pDC) return;
  CRect r = GetRect().ToPixels(GetAlbumState().displayDpi);
  // An edge dragged past the opposite one leaves the rectangle inverted until the adjustment, so
  // it is put in order for drawing.
  r.NormalizeRect();
  DrawTrackerFrame(pDC, r, parts == -1 ? 7 : parts);
}

void CComDataObject::DrawMoveTracker(CDC* pDC) const {
  if (!pDC) return;
  // Snapping and limiting act on a copy, which shows where the object would land while the object
  // itself keeps the raw drag. Snapping the object at each step would swallow small moves: with a
  // grid of 0.25, steps of 0.05 would keep falling back.
  std::unique_ptr<CComDataObject> copy(Clone());
  copy->AdjustPosition();
  copy->DrawTracker(pDC, 1);
}

void CComDataObject::DrawResizeTracker(CDC* pDC, CTextMetrics& m, int handle, int keys) const {
  if (!pDC) return;
  std::unique_ptr<CComDataObject> copy(Clone());
  copy->AdjustResize(m, handle, keys);
  copy->DrawTracker(pDC, 1);
}

void CComDataObject::TrackMove(CDC* pDC, CInchPoint offset, BOOL bFirst) {
  // Repeats the previous frame before the offset changes the position; on the first call there is
  // none to repeat.
  if (!bFirst) DrawMoveTracker(pDC);
  MoveBy(offset);
  DrawMoveTracker(pDC);
}

void CComDataObject::TrackResize(CDC* pDC, CTextMetrics& m, CInchPoint delta, int handle, int keys, BOOL bFirst) {
  // The repeated frame matches the last one only while handle and keys are the same as in the
  // previous call.
  if (!bFirst) DrawResizeTracker(pDC, m, handle, keys);
  ResizeBy(delta, handle);
  DrawResizeTracker(pDC, m, handle, keys);
}

void CPictureObject::DrawTrimTracker(CDC* pDC, int handle) const {
  if (!pDC) return;
  std::unique_ptr<CPictureObject> copy((CPictureObject*)Clone());
  copy->AdjustTrim(handle);
  copy->DrawTracker(pDC, 1);
}

void CPictureObject::TrackTrim(CDC* pDC, CInchPoint delta, int handle, BOOL bFirst) {
  if (!bFirst) DrawTrimTracker(pDC, handle);
  // The trims change between the two drawings, so the first shows the old crop and the second the
  // new one.
  TrimBy(delta, handle);
  DrawTrimTracker(pDC, handle);
}

// ---------------------------------------------------------------------------
// Cropping

void CPictureObject::TrimBy(CInchPoint d, int handle) {
  double fw = m_pos.Width(), fh = m_pos.Height();
  // The trims are percentages of the full size, so without a width and height there is nothing to
  // divide by.
  if (fw <= 0 || fh <= 0) return;
  switch (handle) {
    // Moving inwards raises a trim, which is why right and bottom subtract. On a photo with a full
    // width of 5, dragging the left edge by 0.5 adds 10 percent. m_pos stays put, so the picture
    // does not move under the crop.
    case 16: m_trim.left += d.x / fw * 100; break;
    case 32: m_trim.right -= d.x / fw * 100; break;
    case 64: m_trim.top += d.y / fh * 100; break;
    case 128: m_trim.bottom -= d.y / fh * 100; break;
  }
}

void CPictureObject::SnapTrim(int handle) {
  if (!GetAlbumState().gridOn) return;
  double fw = m_pos.Width(), fh = m_pos.Height();
  if (fw <= 0 || fh <= 0) return;
  CInchRect v = GetRect();
  double l = v.left, t = v.top, r = v.right, b = v.bottom;
  // The visible edge is snapped and then turned back into a percentage: with m_pos.left 1.0, a
  // full width of 4 and a grid of 0.25, an edge at 1.9 goes to 2.0 and the left trim becomes 25.
  SnapToGrid(l, t);
  SnapToGrid(r, b);
  switch (handle) {
    case 16: m_trim.left = (l - m_pos.left) / fw * 100; break;
    case 32: m_trim.right = (m_pos.right - r) / fw * 100; break;
    case 64: m_trim.top = (t - m_pos.top) / fh * 100; break;
    case 128: m_trim.bottom = (m_pos.bottom - b) / fh * 100; break;
  }
}

void CPictureObject::LimitTrim(int handle) {
  double fw = m_pos.Width(), fh = m_pos.Height();
  if (fw <= 0 || fh <= 0) return;
  const CInchRect& b = m_bounds;
  // The upper limit is applied last and wins when the two conflict, so at least 3 percent of the
  // picture stays visible between opposite trims.
  auto limit = [](double& m, double lo, double hi) {
    m = std::max(m, std::max(0.0, lo));
    m = std::min(m, hi);
  };
  switch (handle) {
    // The lower limit crops whatever lies outside the bounds: a photo 5 inches wide starting 1
    // inch left of them needs a left trim of at least 20. With a right trim of 30 the left one can
    // reach 67.
    case 16: limit(m_trim.left, (b.left - m_pos.left) / fw * 100, 97 - m_trim.right); break;
    case 32: limit(m_trim.right, (m_pos.right - b.right) / fw * 100, 97 - m_trim.left); break;
    case 64: limit(m_trim.top, (b.top - m_pos.top) / fh * 100, 97 - m_trim.bottom); break;
    case 128: limit(m_trim.bottom, (m_pos.bottom - b.bottom) / fh * 100, 97 - m_trim.top); break;
  }
}
