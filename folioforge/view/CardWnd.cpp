#include "CardWnd.h"

#include <algorithm>

#include "AlbumObjects.h"
#include "AlbumOps.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "CardEdit.h"
#include "DrawBar.h"
#include "DrawPrimitives.h"
#include "DrawTextLayout.h"
#include "MainStatusBar.h"
#include "TemplateFile.h"
#include "imgdib.h"

#include <BCMenu.h>

namespace {
const double kMinShape = 0.01;

std::vector<CComDataObject*> ObjectsOf(CCardObject* card) {
  std::vector<CComDataObject*> v;
  if (!card) return v;
  for (int i = 0; i < card->GetCount(); ++i)
    if (CComDataObject* o = card->GetObject(i)) v.push_back(o);
  return v;
}
}  // namespace

BEGIN_MESSAGE_MAP(CCardWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CCardWnd::CCardWnd() : m_pSnapshot(new DibCon) {}

CCardWnd::~CCardWnd() {
  delete m_pSnapshot;
  if (m_pBuffer) {
    m_pBuffer->Release();
    delete m_pBuffer;
  }
}

BOOL CCardWnd::CreateCard(CQVView* pView, const CRect& rc) {
  m_pView = pView;
  m_width = rc.Width();
  m_height = rc.Height();
  return Create(nullptr, "", WS_CHILD, rc, pView, 0);
}

int CCardWnd::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (m_tips.Create(this)) {
    m_tips.SetMaxTipWidth(600);
    m_tips.AddTool(this, "", nullptr, 0);
  }
  return 0;
}

void CCardWnd::OnDestroy() {
  CWnd::OnDestroy();
  m_tipRects.clear();
  m_tipTexts.clear();
  if (m_tips.GetSafeHwnd()) {
    m_tips.DelTool(this, 0);
    m_tips.DestroyWindow();
  }
  if (m_pBuffer) {
    m_pBuffer->Release();
    delete m_pBuffer;
    m_pBuffer = nullptr;
  }
}

void CCardWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (cx > 0 && cy > 0) {
    m_width = cx;
    m_height = cy;
  }
  if (m_pBuffer) {
    m_pBuffer->Release();
    delete m_pBuffer;
    m_pBuffer = nullptr;
  }
  CClientDC dc(this);
  m_pBuffer = CreateMemoryDC(&dc, std::max(1, m_width), std::max(1, m_height));
  if (!m_pBuffer) {
    AfxMessageBox(kMsgNoMemory, MB_ICONERROR);
    return;
  }
  Redraw(FALSE);
}

CDC* CCardWnd::GetBufferDC() { return m_pBuffer; }

void CCardWnd::Redraw(BOOL bThumbnail) {
  if (m_pBuffer && m_pCard) {
    const AlbumState& st = GetAlbumState();
    CDC* dc = m_pBuffer;
    dc->FillSolidRect(0, 0, m_width, m_height, m_pCard->GetColor());
    if (st.gridOn) {
      CPen pen(PS_SOLID, 1, st.gridColor);
      CPen* old = dc->SelectObject(&pen);
      double s = st.gridXmm / 25.4, t = st.gridYmm / 25.4;
      double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
      if (s > 0)
        for (int i = 0; i * s < cw; ++i) {
          CPoint a = CInchPoint(i * s, 0).ToPixels(st.displayDpi), b = CInchPoint(i * s, ch).ToPixels(st.displayDpi);
          dc->MoveTo(a);
          dc->LineTo(b);
        }
      if (t > 0)
        for (int i = 0; i * t < ch; ++i) {
          CPoint a = CInchPoint(0, i * t).ToPixels(st.displayDpi), b = CInchPoint(cw, i * t).ToPixels(st.displayDpi);
          dc->MoveTo(a);
          dc->LineTo(b);
        }
      dc->SelectObject(old);
    }
    for (CComDataObject* o : ObjectsOf(m_pCard)) o->Draw(dc, st.displayDpi, nullptr);
    RebuildTooltips();
    // A buffer drawn again makes the snapshot of a card that is not
    // current out of date too: it would otherwise go on showing what the
    // card held before (a photo forgotten above, data read again).
    m_snapshotDirty = TRUE;
  }
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  // The reduction mode spares only the thumbnail after a drag (the
  // button-up decides); every other edit refreshes it.
  if (bThumbnail && m_pView && GetAlbumHooks().refreshThumbnails)
    GetAlbumHooks().refreshThumbnails(m_pView->m_page, m_pView->m_page);
}

namespace {
// Shift or Ctrl held during a resize fit a text to its text: the keys of
// the mouse message being handled, else those held now.
int DragKeys(CWnd* w) {
  const MSG* msg = w->GetCurrentMessage();
  if (msg && msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
    return (int)(msg->wParam & (MK_SHIFT | MK_CONTROL));
  return (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
}
}  // namespace

BOOL CCardWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CCardWnd::TakeSnapshot() {
  CDibSection dib;
  if (!m_pBuffer || !dib.Create(m_pBuffer->GetSafeHdc(), m_width, m_height, 24)) return;
  ::BitBlt(dib.GetSafeHdc(), 0, 0, m_width, m_height, m_pBuffer->GetSafeHdc(), 0, 0, SRCCOPY);
  GdiFlush();
  m_pSnapshot->SetDib(dib.GetBitmapInfo(), dib.GetBits());
  dib.Destroy();
}

void CCardWnd::OnPaint() {
  CPaintDC dc(this);
  if (m_current) {
    if (m_pBuffer) dc.BitBlt(0, 0, m_width, m_height, m_pBuffer, 0, 0, SRCCOPY);
    if (!GetAlbumState().editLocked) {
      CBrush green(RGB(0, 255, 0));
      dc.FrameRect(CRect(0, 0, m_width, m_height), &green);
    }
  } else {
    if (m_snapshotDirty) TakeSnapshot();
    const BITMAPINFOHEADER* h = m_pSnapshot->m_pDib;
    if (h)
      ::StretchDIBits(dc.GetSafeHdc(), 0, 0, h->biWidth, h->biHeight, 0, 0, h->biWidth, h->biHeight,
                      m_pSnapshot->m_pBits, (const BITMAPINFO*)h, DIB_RGB_COLORS, SRCCOPY);
    else if (m_pBuffer)  // no snapshot could be made: the buffer itself
      dc.BitBlt(0, 0, m_width, m_height, m_pBuffer, 0, 0, SRCCOPY);
  }
  // A card that was current takes its snapshot at its next paint as one
  // that is not.
  m_snapshotDirty = m_current;
  // Selection frames of the selected objects.
  const double dpi = GetAlbumState().displayDpi;
  for (CComDataObject* o : ObjectsOf(m_pCard)) {
    if (!o->m_selected) continue;
    // The object being moved, resized or cropped shows where it will land.
    if (o == m_pActive && m_mouseMode == MODE_MOVE) {
      o->DrawMoveTracker(&dc);
      continue;
    }
    if (o == m_pActive && m_mouseMode == MODE_RESIZE) {
      CDCTextMetrics metrics;
      o->DrawResizeTracker(&dc, metrics, m_handle, DragKeys(this));
      continue;
    }
    if (o == m_pActive && m_mouseMode == MODE_TRIM && o->GetType() == OBJ_PHOTO) {
      ((CPictureObject*)o)->DrawTrimTracker(&dc, m_handle);
      continue;
    }
    o->DrawTracker(&dc, GetSelectedCount() == 1 ? 7 : 1);
  }
  // The band being drawn: snapped and clipped for a tool, as it is for a
  // selection.
  if (m_mouseMode == MODE_BAND && m_pCard) {
    CInchRect band = BandTool() ? SnappedBand() : m_band;
    band.NormalizeRect();
    CRect r = band.ToPixels(dpi);
    r.NormalizeRect();
    DrawTrackerFrame(&dc, r, 1);
  }
}

BOOL CCardWnd::BandTool() const {
  return (m_pView && m_pView->m_drawBarShown && m_pView->m_drawStyle != 0) || m_cropMode;
}

int CCardWnd::GetSelectedCount() const { return m_pCard ? m_pCard->GetSelectedCount() : 0; }

void CCardWnd::SetObjectBounds(CComDataObject* o) {
  if (m_pCard) o->m_bounds.SetRect(0, 0, m_pCard->GetSize().cx, m_pCard->GetSize().cy);
}

void CCardWnd::DeselectAll(BOOL bKeep) {
  if (!bKeep)
    for (CComDataObject* o : ObjectsOf(m_pCard)) o->m_selected = 0;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

void CCardWnd::UpdateSelection(CComDataObject* p) {
  if (p->m_group)
    for (CComDataObject* o : ObjectsOf(m_pCard))
      if (o->m_group == p->m_group) o->m_selected = p->m_selected;
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

BOOL CCardWnd::EndEdit() {
  if (m_cropMode) return EndCropMode(TRUE);
  if (m_referenceCommand) return EndReference(TRUE);
  return TRUE;
}

BOOL CCardWnd::EndCropMode(BOOL bAsk) {
  if (bAsk && AfxMessageBox("写真の切り出しを終了しますか？", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    m_mouseMode = 0;
    if (GetSafeHwnd()) Invalidate(FALSE);
    return FALSE;
  }
  EndDrag();
  EndCrop();
  return TRUE;
}

void CCardWnd::BeginReference(int code) {
  m_referenceCommand = code;
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    bar->SetHintText("基準のオブジェクトを選択してください");
    bar->SetTextLock(TRUE);
  }
}

BOOL CCardWnd::EndReference(BOOL bAsk) {
  if (bAsk && AfxMessageBox("基準オブジェクト選択を終了しますか？", MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
  m_referenceCommand = 0;
  m_pActive = nullptr;
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    bar->SetTextLock(FALSE);
    bar->SetHintText(nullptr);
  }
  return TRUE;
}

void CCardWnd::BeginCrop() {
  m_cropMode = TRUE;
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    bar->SetHintText("切り出す範囲を指定してください。(右クリックで中止)");
    bar->SetTextLock(TRUE);
  }
  DeselectAll(FALSE);
}

void CCardWnd::EndCrop() {
  m_cropMode = FALSE;
  m_mouseMode = 0;
  if (CMainStatusBar* bar = CMainStatusBar::Find()) {
    bar->SetTextLock(FALSE);
    bar->SetHintText(nullptr);
  }
}

BOOL CCardWnd::CropToBand(const CInchRect& b) {
  CInchRect band(std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right),
                 std::max(b.top, b.bottom));
  const double mm = 1 / 25.4;
  if (band.Width() < mm || band.Height() < mm) {
    AfxMessageBox("切り取る範囲が小さすぎます。", MB_ICONINFORMATION);
    return FALSE;
  }
  const double dpi = GetAlbumState().displayDpi;
  CComDataObject* o = m_pCard->ObjectFromPoint(CInchPoint(band.left, band.top).ToPixels(dpi));
  CPictureObject* photo = o && o->GetType() == OBJ_PHOTO ? DYNAMIC_DOWNCAST(CPictureObject, o) : nullptr;
  if (!photo) return FALSE;
  CInchRect r(std::min(photo->m_pos.left, photo->m_pos.right), std::min(photo->m_pos.top, photo->m_pos.bottom),
              std::max(photo->m_pos.left, photo->m_pos.right), std::max(photo->m_pos.top, photo->m_pos.bottom));
  if (r.Width() <= 0 || r.Height() <= 0) return FALSE;
  band.left = std::max(band.left, r.left);
  band.top = std::max(band.top, r.top);
  band.right = std::min(band.right, r.right);
  band.bottom = std::min(band.bottom, r.bottom);
  CPictureObject* copy = DYNAMIC_DOWNCAST(CPictureObject, photo->Clone());
  if (!copy) return FALSE;
  copy->m_linkNo = -1;
  copy->m_trim = CTrimSize((band.left - r.left) / r.Width() * 100, (band.top - r.top) / r.Height() * 100,
                           (r.right - band.right) / r.Width() * 100, (r.bottom - band.bottom) / r.Height() * 100);
  // No frame shape or border on the cut-out.
  copy->m_flags &= ~0xFFu;
  copy->m_group = 0;
  DeselectAll(FALSE);
  copy->m_selected = 1;
  m_pCard->AddObject(copy);
  EndCrop();
  return TRUE;
}

void CCardWnd::SaveUndo() {
  if (m_pView) m_pView->GetDocument()->SaveUndo(TRUE, TRUE);
}

void CCardWnd::BeginTemporaryUndo() {
  if (m_pView) m_pView->GetDocument()->BeginTemporaryUndo();
}

void CCardWnd::EndTemporaryUndo(BOOL bRollBack) {
  if (m_pView && m_pView->GetDocument()->HasTemporaryUndo()) m_pView->GetDocument()->EndTemporaryUndo(bRollBack);
}

// ---------------------------------------------------------------- mouse

void CCardWnd::PrepareDrag() {
  std::vector<CComDataObject*> all = ObjectsOf(m_pCard);
  for (CComDataObject* o : all) SetObjectBounds(o);
  if (GetSelectedCount() <= 1) return;
  BOOL allTypes = (m_mouseMode & ~MODE_PENDING) == MODE_MOVE;
  for (CComDataObject* o : all) {
    if (!o->m_selected) continue;
    BOOL sameType = m_pActive && o->GetType() == m_pActive->GetType();
    o->SetGroupMoveBounds(m_pCard->Children(), m_pCard->GetSize().cx, m_pCard->GetSize().cy, allTypes || !sameType);
  }
}

void CCardWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  m_downPoint = point;
  m_keys = nFlags;
  const AlbumState& st = GetAlbumState();
  if (st.editLocked) {
    // Panning only when the page is larger than the window.
    m_panStart = point;
    SetCapture();
    m_captured = TRUE;
    m_panning = m_pView && m_pView->CanScroll();
    return;
  }
  if (!m_pCard) return;
  const double dpi = st.displayDpi;
  CInchPoint here(point.x / dpi, point.y / dpi);
  if (m_referenceCommand) {
    // The object clicked is the reference of the pending command.
    if (m_pView) m_pView->RunReferenceClick(this, m_pCard->HitTestObjects(point, -1));
    return;
  }
  if (m_pView) {
    m_pView->SetCurrentCard(this, FALSE);
    m_pView->SyncDrawBar();
  }
  BOOL ctrl = (nFlags & MK_CONTROL) != 0;
  m_pActive = nullptr;
  if ((m_pView && m_pView->m_drawBarShown && m_pView->m_drawStyle != 0) || m_cropMode) {
    DeselectAll(FALSE);
    m_mouseMode = MODE_PENDING | MODE_BAND;
    m_last = here;
    m_band.SetRect(here.x, here.y, here.x, here.y);
  } else {
    CComDataObject* handleObj = nullptr;
    int handle = 0;
    if (GetSelectedCount() == 1) {
      handleObj = m_pCard->HitTestAt(point, 1, 1);
      if (handleObj) handle = handleObj->HitTest(point, 1);
      if (handle == 256) handle = 0;
    }
    if (handleObj && handle) {
      BOOL corner = handle == 5 || handle == 6 || handle == 9 || handle == 10;
      m_mouseMode = MODE_PENDING | (corner || handleObj->GetType() != OBJ_PHOTO ? MODE_RESIZE : MODE_TRIM);
      m_handle = handle;
      m_last = here;
      m_pActive = handleObj;
      PrepareDrag();
    } else if (CComDataObject* o = m_pCard->ObjectFromPoint(point)) {
      if (o->m_selected && !ctrl) {
        m_pActive = o;
        m_mouseMode = MODE_PENDING | MODE_MOVE;
        m_last = here;
        PrepareDrag();
      } else if (o->m_selected) {
        o->m_selected = 0;
        UpdateSelection(o);
        return;
      } else {
        if (!ctrl) DeselectAll(FALSE);
        o->m_selected = 1;
        UpdateSelection(o);
      }
    } else {
      // The rubber band: objects lying wholly inside are selected.
      if (!ctrl) DeselectAll(FALSE);
      m_mouseMode = MODE_PENDING | MODE_BAND;
      m_last = here;
      m_band.SetRect(here.x, here.y, here.x, here.y);
    }
  }
  SetCapture();
  m_captured = TRUE;
}

void CCardWnd::OnMouseMove(UINT nFlags, CPoint point) {
  if (!(nFlags & (MK_LBUTTON | MK_RBUTTON)) && m_tips.GetSafeHwnd()) {
    CString tip = TipTextAt(point), shown;
    m_tips.GetText(shown, this, 0);
    if (tip != shown) m_tips.UpdateTipText(tip, this, 0);
  }
  const AlbumState& st = GetAlbumState();
  if (st.editLocked) {
    if (m_panning && m_captured && m_pView) m_pView->ScrollBy(point.x - m_panStart.x, point.y - m_panStart.y);
    return;
  }
  if (!m_mouseMode || !m_pCard || (m_pView && m_pView->m_objectDrag)) return;
  const double dpi = st.displayDpi;
  CInchPoint here(point.x / dpi, point.y / dpi);
  if (here.x == m_last.x && here.y == m_last.y) return;
  if (m_mouseMode & MODE_PENDING) {
    m_mouseMode &= ~MODE_PENDING;
    if (m_mouseMode != MODE_BAND) BeginTemporaryUndo();
  }
  if (m_mouseMode == MODE_BAND) {
    m_band.right = here.x;
    m_band.bottom = here.y;
  } else if (m_pActive) {
    ApplyDrag(CInchPoint(here.x - m_last.x, here.y - m_last.y));
    if (m_mouseMode == MODE_MOVE && m_pView) {
      CPoint screen = point;
      ClientToScreen(&screen);
      CRect mine;
      GetWindowRect(&mine);
      CCardWnd* over = m_pView->CardWndFromScreenPoint(screen);
      if (mine.PtInRect(screen) || over == this) {
        m_pDropTarget = nullptr;
      } else if (over) {
        m_pDropTarget = over;
      } else {
        // Neither this card nor another: the view carries the objects.
        HandSelectionToView();
        return;
      }
    }
  }
  // Feedback only: the buffer keeps the card as it was until the drag ends.
  Invalidate(FALSE);
  UpdateWindow();
  m_last = here;
}

void CCardWnd::HandSelectionToView() {
  FinishDrag();
  // The roll back rebinds the windows: the selection is marked again on
  // the card that comes back.
  std::vector<int> selected;
  for (CComDataObject* o : ObjectsOf(m_pCard))
    if (o->m_selected) selected.push_back(o->GetNumber());
  EndTemporaryUndo(TRUE);
  for (int n : selected)
    if (CComDataObject* o = m_pCard->GetObject(n)) o->m_selected = 1;
  EndDrag();
  BeginTemporaryUndo();
  CCardEditor ed(m_pCard, [this] { SaveUndo(); });
  m_pView->m_dragObjects.RemoveAll(TRUE);
  ed.Cut(m_pView->m_dragObjects, FALSE);
  m_pActive = nullptr;
  Redraw(FALSE);
  m_pView->BeginObjectDrag();
}

void CCardWnd::ApplyDrag(CInchPoint d) {
  for (CComDataObject* o : ObjectsOf(m_pCard)) {
    if (!o->m_selected) continue;
    switch (m_mouseMode) {
      case MODE_MOVE: o->MoveBy(d); break;
      case MODE_RESIZE:
        if (o == m_pActive) o->ResizeBy(d, m_handle);
        break;
      case MODE_TRIM:
        if (o == m_pActive && o->GetType() == OBJ_PHOTO) ((CPictureObject*)o)->TrimBy(d, m_handle);
        break;
    }
  }
}

void CCardWnd::FinishDrag() {
  const double dpi = GetAlbumState().displayDpi;
  if (m_mouseMode == MODE_MOVE) {
    // Only the active object snaps to the grid; the others follow it by the
    // same way and so keep their offsets to it.
    CInchPoint extra(0, 0);
    if (m_pActive && m_pActive->m_selected) {
      CInchRect before = m_pActive->GetRect();
      m_pActive->AdjustPosition();
      CInchRect after = m_pActive->GetRect();
      extra = CInchPoint(after.left - before.left, after.top - before.top);
    }
    BOOL grid = GetAlbumState().gridOn;
    GetAlbumState().gridOn = FALSE;
    for (CComDataObject* o : ObjectsOf(m_pCard)) {
      if (!o->m_selected || o == m_pActive) continue;
      o->MoveBy(extra);
      o->AdjustPosition();
    }
    GetAlbumState().gridOn = grid;
    return;
  }
  for (CComDataObject* o : ObjectsOf(m_pCard)) {
    if (!o->m_selected) continue;
    switch (m_mouseMode) {
      case MODE_RESIZE: {
        if (o != m_pActive) break;
        CDCTextMetrics metrics;
        o->AdjustResize(metrics, m_handle, DragKeys(this));
        if (o->GetType() == OBJ_PHOTO) ((CPictureObject*)o)->LoadPicture(dpi);
        break;
      }
      case MODE_TRIM:
        if (o != m_pActive || o->GetType() != OBJ_PHOTO) break;
        ((CPictureObject*)o)->AdjustTrim(m_handle);
        ((CPictureObject*)o)->LoadPicture(dpi);
        break;
    }
  }
}

CInchRect CCardWnd::SnappedBand() const {
  CInchRect b = m_band;
  b.NormalizeRect();
  if (GetAlbumState().gridOn) {
    SnapToGrid(b.left, b.top);
    SnapToGrid(b.right, b.bottom);
  }
  double cw = m_pCard->GetSize().cx, ch = m_pCard->GetSize().cy;
  auto clip = [](double v, double max) { return v <= 0 ? 0 : v >= max ? max : v; };
  b.left = clip(b.left, cw);
  b.right = clip(b.right, cw);
  b.top = clip(b.top, ch);
  b.bottom = clip(b.bottom, ch);
  return b;
}

void CCardWnd::AddRuledLine(const CInchRect& band) {
  static const int shapes[] = {100, 1, 16, 2, 4, 8};
  int style = m_pView ? m_pView->m_drawStyle : 0;
  if (style <= 0 || style > 5) return;
  int shape = shapes[style];
  CDrawObject* d = new CDrawObject(m_pCard->GetCount());
  CInchRect r = band;
  r.NormalizeRect();
  if (shape == 16) {
    // The diagonal follows the drag: upper right to lower left is 32.
    BOOL rising = (m_band.right - m_band.left) * (m_band.bottom - m_band.top) < 0;
    if (rising) shape = 32;
  } else {
    if (r.Width() < kMinShape) r.right = r.left + kMinShape;
    if (r.Height() < kMinShape) r.bottom = r.top + kMinShape;
  }
  d->m_pos = r;
  // The bar's fill flag goes with every shape (a straight line ignores it
  // when drawn); its rows and columns too (only rectangles show them).
  d->m_style = (WORD)(shape | (m_pView && m_pView->m_drawFill ? CDrawObject::FILLED : 0));
  d->m_lineWidth = m_pView ? m_pView->m_drawLineWidth : 0.01;
  if (m_pView) {
    d->m_rows = (WORD)m_pView->m_drawRows;
    d->m_columns = (WORD)m_pView->m_drawColumns;
  }
  d->m_color = m_pView ? m_pView->m_drawColor : 0;
  SetObjectBounds(d);
  m_pCard->AddObject(d);
  d->m_selected = 1;
}

void CCardWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (GetAlbumState().editLocked) {
    EndDrag();
    return;
  }
  if (m_pView && m_pView->m_objectDrag) {
    // The view finishes the drag; nothing of this window is used after.
    EndDrag();
    CPoint p = point;
    MapWindowPoints(m_pView, &p, 1);
    m_pView->SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(p.x, p.y));
    return;
  }
  if (m_pCard) {
    if (m_mouseMode == (MODE_PENDING | MODE_MOVE) && m_pActive) {
      DeselectAll(FALSE);
      m_pActive->m_selected = 1;
      UpdateSelection(m_pActive);
    } else if (m_mouseMode == MODE_BAND) {
      CInchRect b = SnappedBand();
      if (!BandTool()) {
        // Selection by the band as drawn (no grid): objects wholly inside,
        // edges included.
        const double dpi = GetAlbumState().displayDpi;
        CInchRect raw = m_band;
        raw.NormalizeRect();
        CRect band = raw.ToPixels(dpi);
        for (CComDataObject* o : ObjectsOf(m_pCard)) {
          CRect r = o->GetRect().ToPixels(dpi);
          r.NormalizeRect();
          if (r.left >= band.left && r.top >= band.top && r.right <= band.right && r.bottom <= band.bottom)
            o->m_selected = 1;
        }
        Invalidate(FALSE);
      } else if (b.Width() != 0 || b.Height() != 0) {
        SaveUndo();
        if (!m_cropMode) AddRuledLine(b);
        else CropToBand(b);
        Redraw(TRUE);
      }
    } else if (m_mouseMode == MODE_MOVE || m_mouseMode == MODE_RESIZE || m_mouseMode == MODE_TRIM) {
      FinishDrag();
      if (m_pDropTarget) {
        CCardWnd* target = m_pDropTarget;
        // The roll back rebinds the windows and clears the selection: the
        // selected objects are marked again on the card that comes back.
        std::vector<int> selected;
        for (CComDataObject* o : ObjectsOf(m_pCard))
          if (o->m_selected) selected.push_back(o->GetNumber());
        EndTemporaryUndo(TRUE);
        for (int n : selected)
          if (CComDataObject* o = m_pCard->GetObject(n)) o->m_selected = 1;
        CPoint screen = point;
        ClientToScreen(&screen);
        m_pDropTarget = nullptr;
        EndDrag();
        DropIntoCard(target, screen);
        return;
      }
      EndTemporaryUndo(FALSE);
      Redraw(point != m_downPoint && !(m_pView && m_pView->m_thumbMode));
    }
  }
  EndDrag();
}

void CCardWnd::DropIntoCard(CCardWnd* pTarget, CPoint screen) {
  CWaitCursor wait;
  // The card was put back by the roll back: the selection is found again by
  // number and cut with an undo step of its own.
  SaveUndo();
  CObjectList list;
  m_pCard->CopySelectedObjects(list, FALSE);
  for (int i = m_pCard->GetCount() - 1; i >= 0; --i) {
    CComDataObject* o = m_pCard->GetObject(i);
    if (o && o->m_selected) m_pCard->Children().RemoveById(i, TRUE);
  }
  if (list.GetCount() == 1) {
    CComDataObject* o = (CComDataObject*)list.GetHead();
    CPoint p = screen;
    pTarget->ScreenToClient(&p);
    const double dpi = GetAlbumState().displayDpi;
    CInchRect r = o->GetRect();
    o->MoveTo(1 | 4, CInchPoint(p.x / dpi - r.Width() / 2, p.y / dpi - r.Height() / 2));
  }
  pTarget->m_pCard->PasteObjects(list);
  list.RemoveAll(TRUE);
  Redraw(TRUE);
  pTarget->Redraw(TRUE);
  if (m_pView) m_pView->SetCurrentCard(pTarget, TRUE);
}

void CCardWnd::OnRButtonDown(UINT nFlags, CPoint point) {
  if (GetAlbumState().editLocked) return;
  {
    const double dpi = GetAlbumState().displayDpi;
    if (dpi > 0) m_contextPoint = CInchPoint(point.x / dpi, point.y / dpi);
  }
  if (m_cropMode || m_referenceCommand) {
    // No keeps the mode (a crop drops only the band being drawn).
    EndEdit();
    Invalidate(FALSE);
    return;
  }
  if (m_mouseMode && !(m_mouseMode & MODE_PENDING) && m_mouseMode != MODE_BAND) EndTemporaryUndo(TRUE);
  if (m_mouseMode) {
    EndDrag();
    Redraw(TRUE);
  }
}

void CCardWnd::EndDrag() {
  m_pDropTarget = nullptr;
  m_mouseMode = 0;
  m_panning = FALSE;
  if (m_captured) {
    m_captured = FALSE;
    ReleaseCapture();
  }
}

void CCardWnd::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (GetAlbumState().editLocked || !m_pCard || !m_pView) return;
  CComDataObject* o = m_pCard->ObjectFromPoint(point);
  if (!o) {
    // On the empty card: a new text at the point.
    const double dpi = GetAlbumState().displayDpi;
    if (dpi > 0) m_pView->NewTextCommand(this, CInchPoint(point.x / dpi, point.y / dpi));
    return;
  }
  if (!o->m_selected) {
    o->m_selected = 1;
    UpdateSelection(o);
  }
  // A pattern opens the pattern choice for the selected patterns, a photo
  // with a file its information in the photo database, a text the text
  // sheet from its body or, alone selected, fits its frame from a handle.
  if (o->IsPattern()) {
    m_pView->PatternCommand(this, TRUE);
  } else if (o->GetType() == OBJ_PHOTO) {
    if (!((CPictureObject*)o)->m_path.IsEmpty()) m_pView->RunCommand(IDV_PHOTO_PROPERTY);
  } else if (o->GetType() == OBJ_TEXT) {
    const int hit = o->HitTest(point, 3);
    if (hit == 256 || hit == 0) {
      m_pView->EditTextCommand(this, (CCaptionObject*)o);
    } else if (GetSelectedCount() == 1) {
      CCardEditor ed(m_pCard, [this] { SaveUndo(); });
      CDCTextMetrics metrics;
      if (ed.FitTextFrames(metrics, 3, hit)) Redraw(TRUE);
    }
  }
}

// ---------------------------------------------------------------- tips and menus

namespace {
// The texts paired with a link number stop showing the photo's data: their
// photo becomes the construction's empty photo ("0") and a database value
// they show goes.
void UnlinkTexts(CCardObject* card, int linkNo) {
  if (linkNo < 0) return;
  for (CComDataObject* o : ObjectsOf(card)) {
    if (o->GetType() != OBJ_TEXT) continue;
    CCaptionObject* t = (CCaptionObject*)o;
    if (t->m_linkNo != linkNo) continue;
    t->m_photoKey = "0";
    if (t->IsBound()) {
      t->m_text.Empty();
      t->m_description.Empty();
    }
  }
}

// The objects of a card that use a photo the database no longer has: a
// photo of that key loses its image and photo data (its pairing kept), a
// reference drawing of that key the same and its pairing too; the texts
// paired with either, and with a text that showed that photo, are unlinked.
void ResetObjectsOfGonePhoto(CCardObject* card, const CString& key) {
  for (CComDataObject* o : ObjectsOf(card)) {
    if (o->IsPhoto() && !o->IsPattern()) {
      CPictureObject* p = (CPictureObject*)o;
      const BOOL photo = p->m_photoKey == key, drawing = !photo && p->m_drawingIndex >= 0 && p->m_drawingKey == key;
      if (!photo && !drawing) continue;
      const int link = p->m_linkNo;
      p->Initialize(p->GetNumber(), drawing);
      p->m_description.Empty();
      UnlinkTexts(card, link);
    } else if (o->GetType() == OBJ_TEXT && ((CCaptionObject*)o)->m_photoKey == key) {
      UnlinkTexts(card, ((CCaptionObject*)o)->m_linkNo);
    }
  }
}
}  // namespace

void CCardWnd::ForgetDeletedPhotos() {
  if (!m_pCard || !m_pView) return;
  // The photos still to be described, by key: a photo's own key (its
  // reference drawing's when it has none) and the photo a text shows.
  std::vector<CString> keys;
  for (CComDataObject* o : ObjectsOf(m_pCard)) {
    if (!o->m_description.IsEmpty()) continue;
    CString key;
    if (o->IsPhoto() && !o->IsPattern()) {
      const CPictureObject* p = (const CPictureObject*)o;
      // A reference drawing counts by the key of the photo it belongs to; a
      // drawing known by its own key (index -1) is a row of the drawings,
      // which the photo table never holds: it is not looked for there.
      key = !p->m_photoKey.IsEmpty() ? p->m_photoKey : p->m_drawingIndex >= 0 ? p->m_drawingKey : CString();
    } else if (o->GetType() == OBJ_TEXT) {
      key = ((const CCaptionObject*)o)->m_photoKey;
    }
    if (key.IsEmpty() || key == "0") continue;
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  if (keys.empty()) return;
  CAlbumOps ops(m_pView->GetDocument());
  std::vector<CString> gone;
  for (const CString& key : keys) {
    CString text;
    BOOL read = FALSE;
    for (CComDataObject* o : ObjectsOf(m_pCard)) {
      CPictureObject* p = o->IsPhoto() && !o->IsPattern() ? (CPictureObject*)o : nullptr;
      if (!p || p->m_photoKey != key || !p->m_drawingKey.IsEmpty() || p->m_path.IsEmpty() ||
          !p->m_description.IsEmpty())
        continue;
      if (!read && !ReadPhotoDescription(key, p->m_sourceFile, text)) break;
      read = TRUE;
      p->m_description = text;
    }
    // Only a row the database no longer has: a database that cannot be read
    // keeps the photo as it is.
    // Once only: an undo that brings the photo back is the user's choice.
    std::vector<CString>& forgotten = m_pView->m_forgottenPhotos;
    if (!read && std::find(forgotten.begin(), forgotten.end(), key) == forgotten.end() && ops.IsPhotoGone(key)) {
      gone.push_back(key);
      forgotten.push_back(key);
    }
  }
  if (gone.empty()) return;
  SaveUndo();
  for (const CString& key : gone) ResetObjectsOfGonePhoto(m_pCard, key);
}

void CCardWnd::RebuildTooltips() {
  m_tipRects.clear();
  m_tipTexts.clear();
  if (!m_pCard) return;
  // A photo deleted from the database since it was placed loses its data
  // here (one step to undo); its frame stays.
  ForgetDeletedPhotos();
  const double dpi = GetAlbumState().displayDpi;
  for (CComDataObject* o : ObjectsOf(m_pCard)) {
    if (o->GetType() == OBJ_LINE) continue;
    // Photo descriptions come from the photo database once, then stay.
    if (o->m_description.IsEmpty()) o->UpdateDescription();
    CRect r = o->GetRect().ToPixels(dpi);
    r.NormalizeRect();
    m_tipRects.push_back(r);
    m_tipTexts.push_back(o->m_description);
  }
}

CString CCardWnd::TipTextAt(CPoint point) const {
  // Later objects lie on top.
  for (int i = (int)m_tipRects.size() - 1; i >= 0; --i)
    if (m_tipRects[i].PtInRect(point)) return m_tipTexts[i];
  return CString();
}

void CCardWnd::OnContextMenu(CWnd*, CPoint point) {
  if (GetAlbumState().editLocked || !m_pCard) return;
  if (m_pView) {
    m_pView->SyncDrawBar();
    // With a drawing tool chosen the right button goes back to selecting.
    if (m_pView->m_drawBarShown && m_pView->m_drawStyle != 0) {
      if (CDrawBar* bar = CDrawBar::Find()) bar->PostMessage(WM_COMMAND, 1116, 0);
      return;
    }
    m_pView->m_menuPoint = point;
    m_pView->SetCurrentCard(this, FALSE);
  }
  CPoint client = point;
  ScreenToClient(&client);
  m_pActive = m_pCard->ObjectFromPoint(client);
  if (m_pActive && !m_pActive->m_selected) {
    DeselectAll(FALSE);
    m_pActive->m_selected = 1;
    UpdateSelection(m_pActive);
  }
  BCMenu menu;
  if (!menu.LoadMenu(m_pActive ? IDM_OBJECT_MENU : IDM_CARD_MENU)) return;
  // The icons of the tool bars, where the program has them.
  for (UINT bar : {319u, 320u, 321u, 322u}) menu.LoadToolbar(bar);
  CWnd* owner = AfxGetMainWnd() ? AfxGetMainWnd() : this;
  if (CMenu* popup = menu.GetSubMenu(0)) popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, owner);
  menu.DestroyMenu();
}

// ---------------------------------------------------------------- cursor

int CCardWnd::CursorIdAt(CPoint point) {
  const AlbumState& st = GetAlbumState();
  if (st.editLocked) {
    m_panning = m_pView && m_pView->CanScroll();
    if (!m_panning) return 0;
    return m_captured ? IDC_CARD_PANNING : IDC_CARD_PAN;
  }
  if (m_pView && m_pView->m_objectDrag) return 0;
  if (m_cropMode) return IDC_CARD_CROP;
  if (m_referenceCommand) return IDC_CARD_REFERENCE;
  if (m_pView && m_pView->m_drawBarShown && m_pView->m_drawStyle != 0) {
    const BOOL filled = m_pView->m_drawFill;
    switch (m_pView->m_drawStyle) {
      case 1: return IDC_CARD_LINE;
      case 2: return IDC_CARD_DIAGONAL;
      case 3: return filled ? IDC_CARD_ELLIPSE_FILLED : IDC_CARD_ELLIPSE;
      case 4: return filled ? IDC_CARD_RECT_FILLED : IDC_CARD_RECT;
      case 5: return filled ? IDC_CARD_ROUNDRECT_FILLED : IDC_CARD_ROUNDRECT;
      default: return IDC_CARD_TOOL;
    }
  }
  if (!m_pCard) return 0;
  CComDataObject* o = m_pCard->HitTestAt(point, 1, 3);
  const int hit = o ? o->HitTest(point, 3) : 0;
  if (!hit) return 0;
  // With several objects selected a handle moves, as the body does.
  if (GetSelectedCount() > 1) return (int)(UINT_PTR)IDC_SIZEALL;
  switch (hit) {
    case 5:
    case 10: return (int)(UINT_PTR)IDC_SIZENWSE;
    case 6:
    case 9: return (int)(UINT_PTR)IDC_SIZENESW;
    case 16:
    case 32: return (int)(UINT_PTR)IDC_SIZEWE;
    case 64:
    case 128: return (int)(UINT_PTR)IDC_SIZENS;
    default: return (int)(UINT_PTR)IDC_SIZEALL;
  }
}

BOOL CCardWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    if (int id = CursorIdAt(point)) {
      // System cursors have the high ordinals of IDC_ARROW and after.
      HCURSOR c = id >= (int)(UINT_PTR)IDC_ARROW ? ::LoadCursor(nullptr, MAKEINTRESOURCE(id))
                                                 : (AfxGetApp() ? AfxGetApp()->LoadCursor((UINT)id) : nullptr);
      if (c) {
        ::SetCursor(c);
        return TRUE;
      }
    }
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}
