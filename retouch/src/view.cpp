/*
 * Shows the document's image with its drawing objects, scrolled and zoomed, and turns mouse, menu,
 * clipboard and print requests into calls on the document and the current drawing tool. The
 * visible part is governed by m_zoom and the scroll offsets, which count zoomed pixels. After
 * either changes, the scroll bars are clamped, the objects are placed again in client coordinates
 * and the window is repainted, in that order. Changes to objects reach the views through numbered
 * hints handled in OnUpdate. The selection belongs to each view and holds plain pointers to
 * objects that the document lists, so deleted objects must leave it.
 */
#include "view.h"

#include <afxdlgs.h>
#include <imgdib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app.h"
#include "burn.h"
#include "dialogs.h"
#include "doc.h"
#include "mainfrm.h"
#include "props.h"
#include "resource.h"

UINT CQVVIEWView::s_clipFormat = 0;

IMPLEMENT_DYNCREATE(CQVVIEWView, CView)

BEGIN_MESSAGE_MAP(CQVVIEWView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_MOUSEWHEEL()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_COMMAND(ID_VIEW_READY, OnReady)
  ON_COMMAND(ID_RELOAD, OnReload)
  ON_COMMAND(ID_ZOOM_IN, OnZoomIn)
  ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)
  ON_COMMAND(ID_FIT_ZOOM_TO_WINDOW, OnFitZoomToWindow)
  ON_COMMAND_RANGE(ID_ZOOM_25, ID_ZOOM_400, OnZoomFixed)
  ON_COMMAND(ID_ZOOM_ANY, OnZoomAny)
  ON_COMMAND(ID_IMAGE_INFO, OnImageInfo)
  ON_COMMAND(ID_WINDOW_SETTINGS, OnWindowSettings)
  ON_COMMAND(ID_FIT_WINDOW_TO_IMAGE, OnFitWindowToImage)
  ON_COMMAND_RANGE(ID_TOOL_SELECT, ID_TOOL_POLYGON, OnTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_SELECT, ID_TOOL_POLYGON, OnUpdateTool)
  ON_COMMAND(ID_LINE_COLOUR, OnLineColour)
  ON_COMMAND(ID_FILL_COLOUR, OnFillColour)
  ON_COMMAND_RANGE(ID_OBJECT_TO_TOP, ID_OBJECT_BACKWARD, OnObjectOrder)
  ON_COMMAND(ID_OBJECT_PROPERTIES, OnProperties)
  ON_COMMAND(ID_EDIT_CLEAR, OnEditDelete)
  ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
  ON_COMMAND(ID_EDIT_CUT, OnEditCut)
  ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
  ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
  ON_UPDATE_COMMAND_UI(ID_RELOAD, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI(ID_ZOOM_IN, OnUpdateZoomIn)
  ON_UPDATE_COMMAND_UI(ID_ZOOM_OUT, OnUpdateZoomOut)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_25, ID_ZOOM_ANY, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI(ID_FIT_ZOOM_TO_WINDOW, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI(ID_IMAGE_INFO, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI(ID_FIT_WINDOW_TO_IMAGE, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, OnUpdateNeedImage)
  ON_UPDATE_COMMAND_UI_RANGE(ID_OBJECT_TO_TOP, ID_OBJECT_BACKWARD, OnUpdateNeedSelection)
  ON_UPDATE_COMMAND_UI(ID_OBJECT_PROPERTIES, OnUpdateProperties)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateNeedSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateNeedSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateNeedSelection)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdatePaste)
END_MESSAGE_MAP()

CQVVIEWView::CQVVIEWView()
    : m_selection(10), m_nWindowType(2), m_zoom(1.0), m_scrollX(0), m_scrollY(0) {
  m_rectImageArea.SetRectEmpty();
  // Registering the same name gives the same number in every program of the session, so objects
  // can be copied between running instances. The id is shared by all views and registered once.
  if (!s_clipFormat) s_clipFormat = ::RegisterClipboardFormat("QVVIEW Draw");
}

CQVVIEWView::~CQVVIEWView() {}

CQVVIEWDoc* CQVVIEWView::GetDocument() const { return static_cast<CQVVIEWDoc*>(m_pDocument); }

BOOL CQVVIEWView::HasImage() const { return GetDocument() && GetDocument()->m_pImage; }

BOOL CQVVIEWView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_HSCROLL | WS_VSCROLL;
  return CView::PreCreateWindow(cs);
}

int CQVVIEWView::OnCreate(LPCREATESTRUCT lpcs) {
  if (CView::OnCreate(lpcs) == -1) return -1;
  LoadPlacement();
  return 0;
}

void CQVVIEWView::OnDestroy() {
  // Saved before the base call, while the window and its frame still exist.
  SavePlacement();
  CView::OnDestroy();
}

// Restores the window type and the frame's place. A type outside 0 to 2 becomes 2, and a rectangle
// text that does not yield four numbers is replaced by 512 by 384 at the top left corner.
void CQVVIEWView::LoadPlacement() {
  CWinApp* app = AfxGetApp();
  m_nWindowType = (int)app->GetProfileInt("Env", "WindowType", 2);
  if (m_nWindowType < 0 || m_nWindowType > 2) m_nWindowType = 2;
  CString text = app->GetProfileString("Env", "WindowRect", "0,0,512,384");
  CRect r(0, 0, 512, 384);
  int l, t, rr, b;
  if (sscanf(text, "%d,%d,%d,%d", &l, &t, &rr, &b) == 4) r.SetRect(l, t, rr, b);
  if (CFrameWnd* frame = GetParentFrame())
    frame->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

void CQVVIEWView::SavePlacement() {
  CWinApp* app = AfxGetApp();
  app->WriteProfileInt("Env", "WindowType", m_nWindowType);
  if (CFrameWnd* frame = GetParentFrame()) {
    CRect r;
    frame->GetWindowRect(&r);
    CString text;
    // The four numbers are edges, not a width and height, as LoadPlacement passes them to SetRect.
    text.Format("%d,%d,%d,%d", (int)r.left, (int)r.top, (int)r.right, (int)r.bottom);
    app->WriteProfileString("Env", "WindowRect", text);
  }
}

// ---- selection ---------------------------------------------------------------------------
BOOL CQVVIEWView::IsSelected(const CObject* obj) const { return m_selection.Find((CObject*)obj) != nullptr; }

// With add FALSE the object replaces the selection; a null object then simply clears it. An object
// already selected is not added twice.
void CQVVIEWView::Select(CDrawObj* obj, BOOL add) {
  if (!add) {
    // Invalidated while still selected, because ObjectPaintRect adds the margin around the object
    // only then; after RemoveAll the edge would stay on the screen.
    for (POSITION p = m_selection.GetHeadPosition(); p;) InvalidateObject((CDrawObj*)m_selection.GetNext(p));
    m_selection.RemoveAll();
  }
  if (obj && !IsSelected(obj)) {
    // Here the order is the reverse: added first, so that the invalidated area includes the
    // margin.
    m_selection.AddTail(obj);
    InvalidateObject(obj);
  }
}

void CQVVIEWView::Deselect(CDrawObj* obj) {
  if (POSITION p = m_selection.Find(obj)) {
    // Must come before RemoveAt, for the same margin.
    InvalidateObject(obj);
    m_selection.RemoveAt(p);
  }
}

// Walks the whole document list; with add TRUE the objects found join those already selected.
void CQVVIEWView::SelectWithin(const CRect& rect, BOOL add) {
  if (!add) Select(nullptr, FALSE);
  CObList& objs = GetDocument()->m_objects;
  for (POSITION p = objs.GetHeadPosition(); p;) {
    CDrawObj* o = (CDrawObj*)objs.GetNext(p);
    if (o->IsInsideRect(rect)) Select(o, TRUE);
  }
}

CDrawObj* CQVVIEWView::ObjectAt(const CPoint& point) { return GetDocument()->ObjectAt(point); }
void CQVVIEWView::AddObject(CDrawObj* obj) { GetDocument()->AddObject(obj); }
void CQVVIEWView::RemoveObject(CDrawObj* obj) { GetDocument()->RemoveObject(obj); }
void CQVVIEWView::SetDocModified() { GetDocument()->SetModifiedFlag(TRUE); }
void CQVVIEWView::UpdateOtherViews() { GetDocument()->UpdateAllViews(this, 0, nullptr); }
// Releases the capture only if this view holds it, so another window's capture is left alone.
void CQVVIEWView::ReleaseMouse() {
  if (HasMouseCapture()) ::ReleaseCapture();
}
BOOL CQVVIEWView::HasMouseCapture() const { return ::GetCapture() == m_hWnd; }
void CQVVIEWView::SetToolCursor(LPCTSTR cursor) { ::SetCursor(::LoadCursor(nullptr, cursor)); }

// The focus rectangle is drawn by XOR, so a second call with the same rectangle removes it again.
void CQVVIEWView::DrawFocusRect(const CRect& rect) {
  CClientDC dc(this);
  dc.DrawFocusRect(&rect);
}

void CQVVIEWView::InvalidateObject(CDrawObj* obj) {
  if (!obj || !m_hWnd) return;
  CRect r = ObjectPaintRect(obj);
  // No erasing is needed, since OnDraw repaints through a memory bitmap that includes the
  // background.
  InvalidateRect(&r, FALSE);
}

// Gives the area an object can touch in client coordinates, larger than its position. Take a
// selected arrow from 10 to 50 horizontally with a zoomed pen width of 2, head sizes 10 and 10 and
// zoom 1: the selection margin gives 6 to 55, the extra pixel 5 to 56, the pen 3 to 58, and the
// heads (20 + 2) give -19 to 80. Anything newly drawn outside the position needs room here, or
// traces remain after a move.
CRect CQVVIEWView::ObjectPaintRect(CDrawObj* obj) const {
  CRect r = obj->m_position;
  // Normalised first, because the margins below would shrink a rectangle whose edges are swapped.
  r.NormalizeRect();
  if (IsSelected(obj)) {
    r.left -= 4;
    r.top -= 5;
    r.right += 5;
    r.bottom += 4;
  }
  r.InflateRect(1, 1);
  int pw = obj->PenWidthForZoom(m_zoom);
  r.InflateRect(pw, pw);
  CDrawRect* rect = dynamic_cast<CDrawRect*>(obj);
  if (rect && rect->IsKindOf(RUNTIME_CLASS(CDrawRect)) && rect->m_nShape == shapeArrow) {
    int g = (int)((rect->m_nStartHeadSize + rect->m_nEndHeadSize) * m_zoom) + pw;
    r.InflateRect(g, g);
  }
  return r;
}

// The caller owns the result and must hand it to ReleaseTrackDC; it is null while the view has no
// window.
CDC* CQVVIEWView::GetTrackDC() { return m_hWnd ? new CClientDC(this) : nullptr; }
void CQVVIEWView::ReleaseTrackDC(CDC* dc) { delete dc; }

int CQVVIEWView::GetLogPixelsY() const {
  CWindowDC dc(nullptr);
  int d = dc.GetDeviceCaps(LOGPIXELSY);
  return d > 0 ? d : 96;
}

void CQVVIEWView::EditObjectProperties(CDrawObj* obj) {
  // The old area is repainted too: after a thinner pen or smaller arrow
  // heads the new area no longer covers the old outline.
  CRect before = ObjectPaintRect(obj);
  // After OK the object's area is brought up to date before it is invalidated, so both the old and
  // the new outline are repainted.
  if (EditDrawObjectProperties(obj, this)) {
    if (m_hWnd) InvalidateRect(&before, FALSE);
    obj->UpdateImageRect(this);
    InvalidateObject(obj);
    GetDocument()->SetModifiedFlag(TRUE);
  }
}

BOOL CQVVIEWView::EditNewTextBox(CDrawText* obj) { return EditNewTextBoxProperties(obj, this); }

// ---- updates and painting ------------------------------------------------------------------
void CQVVIEWView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  FitWindowToImage(FALSE);
}

// Hints: 0 resets the whole view, 1 repaints one object, 2 repaints a list of objects or, without
// a list, the selection, and 3 announces objects about to be deleted. An unknown hint also resets
// the view.
void CQVVIEWView::OnUpdate(CView*, LPARAM hint, CObject* hintObj) {
  switch (hint) {
    case 0: ResetView(); break;
    case 1: InvalidateObject((CDrawObj*)hintObj); break;
    case 2: {
      CObList* list = hintObj ? (CObList*)hintObj : &m_selection;
      for (POSITION p = list->GetHeadPosition(); p;) InvalidateObject((CDrawObj*)list->GetNext(p));
      break;
    }
    case 3: {
      CObList* list = (CObList*)hintObj;
      // The deleting view passes its own selection as the list. It is skipped here because
      // removing entries would change the list during the walk; DeleteSelection repaints and
      // empties it itself.
      if (!list || list == &m_selection) break;
      for (POSITION p = list->GetHeadPosition(); p;) {
        CDrawObj* o = (CDrawObj*)list->GetNext(p);
        // Repainted before it leaves the selection, so that the selection margin is covered.
        InvalidateObject(o);
        if (POSITION q = m_selection.Find(o)) m_selection.RemoveAt(q);
      }
      break;
    }
    default: ResetView(); break;
  }
}

// Fractions are cut off: a width of 333 at zoom 0.25 gives 83. Without an image the size is zero
// in both directions.
CSize CQVVIEWView::ZoomedImageSize() const {
  if (!HasImage()) return CSize(0, 0);
  const void* img = GetDocument()->m_pImage;
  return CSize((int)(DibWidth(img) * m_zoom), (int)(DibHeight(img) * m_zoom));
}

// Objects are placed with the negated scroll offsets, so a scroll of 100 shifts them 100 pixels to
// the left. With draw FALSE, or without a window, PlaceObjects gets neither a device context nor a
// view.
void CQVVIEWView::PlaceAndDraw(BOOL draw) {
  if (!GetDocument()) return;
  if (draw && m_hWnd) {
    CClientDC dc(this);
    GetDocument()->PlaceObjects(&dc, this, m_zoom, -m_scrollX, -m_scrollY);
  } else {
    GetDocument()->PlaceObjects(nullptr, nullptr, m_zoom, -m_scrollX, -m_scrollY);
  }
}

void CQVVIEWView::ShowZoom() {
  if (CRetouchFrame* f = dynamic_cast<CRetouchFrame*>(GetParentFrame())) {
    CString s;
    s.Format("%3d", (int)(m_zoom * 100));
    f->SetZoomText(s);
  }
}

void CQVVIEWView::ShowImageSize() {
  if (CRetouchFrame* f = dynamic_cast<CRetouchFrame*>(GetParentFrame())) {
    CString s;
    if (HasImage()) s.Format("%4dX%4d", (int)DibWidth(GetDocument()->m_pImage), (int)DibHeight(GetDocument()->m_pImage));
    f->SetSizeText(s);
  }
}

// Returns to the top left corner at zoom 1.0; the fit that follows may lower the zoom. The scroll
// bars then use the final zoom, and the objects are placed before UpdateWindow so that the
// immediate repaint finds them in position.
void CQVVIEWView::ResetView() {
  if (m_hWnd) {
    m_scrollX = m_scrollY = 0;
    m_zoom = 1.0;
    if (!GetDocument()->m_bSaveWithoutAsking) EditApp()->SetFrameTitle(GetDocument()->m_strImagePath);
    FitWindowToImage(FALSE);
    UpdateScrollBars();
    Invalidate(TRUE);
    PlaceAndDraw(TRUE);
    UpdateWindow();
  }
  ShowImageSize();
}

// Scales only the visible part of the image, so the temporary bitmap is never larger than the
// window. The rectangle r is in zoomed pixels, src in image pixels.
void CQVVIEWView::DrawImage(CDC* dc, const void* image) {
  CRect client;
  GetClientRect(&client);
  CSize z = ZoomedImageSize();
  CRect r(m_scrollX, m_scrollY, m_scrollX + client.Width(), m_scrollY + client.Height());
  if (r.right > z.cx) r.right = z.cx;
  if (r.bottom > z.cy) r.bottom = z.cy;
  if (r.IsRectEmpty()) return;
  // At zoom 2 with scroll 100, a client width of 300 and an image width of 400, r runs from 100 to
  // 400 and src from 50 to 200.
  RECT src = {(LONG)(r.left / m_zoom), (LONG)(r.top / m_zoom), (LONG)(r.left / m_zoom) + (LONG)(r.Width() / m_zoom),
              (LONG)(r.top / m_zoom) + (LONG)(r.Height() / m_zoom)};
  // At a high zoom a narrow strip can come out empty, for example 3 pixels at zoom 4; it then
  // takes at least one image pixel. The limits below keep this from passing the edge of the image.
  if (src.right <= src.left) src.right = src.left + 1;
  if (src.bottom <= src.top) src.bottom = src.top + 1;
  if (src.right > DibWidth(image)) src.right = DibWidth(image);
  if (src.bottom > DibHeight(image)) src.bottom = DibHeight(image);
  void* part = DibCreate24(r.Width(), r.Height());
  // If memory runs out, only the grey background is shown.
  if (!part) return;
  if (DibResizeNearest(image, nullptr, part, nullptr, &src, nullptr)) DrawDib(dc, part, 0, 0, 1.0);
  DibFree(part);
}

// Everything is composed in a memory bitmap and copied in one step, which avoids flicker. Without
// an image nothing is drawn.
void CQVVIEWView::OnDraw(CDC* dc) {
  if (!HasImage()) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC mem;
  CBitmap bmp;
  if (!mem.CreateCompatibleDC(dc) || !bmp.CreateCompatibleBitmap(dc, client.Width(), client.Height())) return;
  CBitmap* old = mem.SelectObject(&bmp);
  mem.FillSolidRect(&client, ::GetSysColor(COLOR_BTNSHADOW));
  DrawImage(&mem, GetDocument()->m_pImage);
  CSize z = ZoomedImageSize();
  // Objects are clipped to the visible image and do not spill onto the grey border: an image 200
  // pixels wide in a 300 pixel window gives a clip width of 200. The same rectangle is kept in
  // m_rectImageArea.
  CRect clip(0, 0, std::min<LONG>(client.right, z.cx - m_scrollX), std::min<LONG>(client.bottom, z.cy - m_scrollY));
  CRgn rgn;
  rgn.CreateRectRgnIndirect(&clip);
  mem.SelectClipRgn(&rgn);
  GetDocument()->DrawObjects(&mem, this);
  mem.SelectClipRgn(nullptr);
  dc->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The old bitmap goes back before bmp is destroyed, as GDI does not delete a bitmap that is
  // still selected.
  mem.SelectObject(old);
  m_rectImageArea = clip;
}

BOOL CQVVIEWView::OnEraseBkgnd(CDC* dc) {
  // With an image, OnDraw covers the whole client area, so erasing first would only flicker.
  if (HasImage()) return TRUE;
  return CView::OnEraseBkgnd(dc);
}

// ---- zoom and scrolling ----------------------------------------------------------------------
void CQVVIEWView::FitZoom(const CRect& rect, int width, int height) {
  // Tries zooms from 4.0 down to 0.25 in thousandths and keeps the first that fits, which is the
  // largest. An image of 1000 by 500 in 640 by 480 ends at 0.64. If none fits, the zoom stays at
  // 0.25.
  for (int i = 4000; i >= 250; --i) {
    m_zoom = i / 1000.0;
    if ((int)(width * m_zoom) <= rect.Width() && (int)(height * m_zoom) <= rect.Height()) return;
  }
}

// Window type 0 fits the frame to the image and centres it, type 1 fits it and keeps its place,
// and type 2 leaves the frame alone and fits the zoom instead. With keepZoom TRUE type 2 also
// resizes the frame. Without an image, 512 by 384 stands in for its size.
void CQVVIEWView::FitWindowToImage(BOOL keepZoom) {
  CFrameWnd* frame = GetParentFrame();
  if (!frame || !m_hWnd) return;
  int w = 512, h = 384;
  if (HasImage()) {
    w = DibWidth(GetDocument()->m_pImage);
    h = DibHeight(GetDocument()->m_pImage);
  }
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  if (m_nWindowType == 2 && !keepZoom) {
    if (!HasImage()) return;
    CRect client;
    GetClientRect(&client);
    // Here the zoom is only ever reduced; an image smaller than the window keeps the current zoom.
    if (client.Width() < w || client.Height() < h) FitZoom(client, w, h);
    ShowZoom();
    return;
  }
  if (m_nWindowType != 2) {
    // An image larger than the screen is fitted to the screen even when the zoom was to be kept.
    if (sw < w || sh < h)
      FitZoom(CRect(0, 0, sw, sh), w, h);
    else if (!keepZoom)
      m_zoom = 1.0;
  }
  ShowZoom();
  CRect want(0, 0, (int)(w * m_zoom), (int)(h * m_zoom));
  frame->CalcWindowRect(&want);
  CRect outer, inner;
  GetWindowRect(&outer);
  GetClientRect(&inner);
  // The view's own borders and scroll bars take room inside the frame, so the difference between
  // its outer and inner size is added, then the bars and the menu.
  int width = want.Width() + outer.Width() - inner.Width();
  int height = want.Height() + outer.Height() - inner.Height();
  if (CRetouchFrame* mf = dynamic_cast<CRetouchFrame*>(frame)) height += mf->BarsHeight();
  height += ::GetSystemMetrics(SM_CYMENU) + 1;
  // The lower limit is applied last: the frame is at least 472 by 128, even on a smaller screen.
  width = std::max(472, std::min(width, sw));
  height = std::max(128, std::min(height, sh));
  CRect cur;
  frame->GetWindowRect(&cur);
  int x = cur.left, y = cur.top;
  if (m_nWindowType == 0) {
    x = (sw - width) / 2;
    y = (sh - height) / 2;
  } else {
    // A frame reaching past the right or bottom edge is pushed back: at x 700 and width 600 on a
    // 1024 pixel screen, x becomes 424. The checks for 0 come last, so the top left corner stays
    // visible if the frame is too large.
    if (x + width > sw) x = sw - width;
    if (y + height > sh) y = sh - height;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
  }
  frame->SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER);
}

void CQVVIEWView::UpdateScrollBars() {
  if (!m_hWnd) return;
  CSize z = ZoomedImageSize();
  CRect client;
  GetClientRect(&client);
  // The offset is limited to the last full page. When the image is smaller than the window that
  // limit is negative, and the next line makes it 0.
  m_scrollX = std::min<int>(m_scrollX, z.cx - client.Width());
  if (m_scrollX < 1) m_scrollX = 0;
  m_scrollY = std::min<int>(m_scrollY, z.cy - client.Height());
  if (m_scrollY < 1) m_scrollY = 0;
  SCROLLINFO si;
  memset(&si, 0, sizeof(si));
  si.cbSize = sizeof(si);
  // SIF_DISABLENOSCROLL greys out an unneeded bar instead of hiding it, so the client size does
  // not change with the zoom.
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  // The range includes its end, hence the minus one. With 800 zoomed pixels and a page of 300, the
  // highest position is 799 - 300 + 1 = 500, the same limit as above.
  si.nMax = z.cx - 1;
  si.nPage = client.Width();
  si.nPos = m_scrollX;
  SetScrollInfo(SB_HORZ, &si, TRUE);
  si.nMax = z.cy - 1;
  si.nPage = client.Height();
  si.nPos = m_scrollY;
  SetScrollInfo(SB_VERT, &si, TRUE);
}

// Moves the image point at client position x, y to the middle of the window. The caller has
// already set m_zoom and passes the previous zoom, which is needed to find that point. From zoom 1
// to 2 with scroll 100, x 50 and a client width of 300, the new offset is 150 * 2 - 150 = 150.
void CQVVIEWView::ZoomAround(double oldZoom, int x, int y) {
  ShowZoom();
  CRect client;
  GetClientRect(&client);
  CSize z = ZoomedImageSize();
  int nx = (int)((m_scrollX + x) / oldZoom * m_zoom - client.Width() / 2);
  if (nx > z.cx - client.Width()) nx = z.cx - client.Width();
  // Checked after the upper limit, which is negative for an image smaller than the window.
  if (nx < 0) nx = 0;
  int ny = (int)((m_scrollY + y) / oldZoom * m_zoom - client.Height() / 2);
  if (ny > z.cy - client.Height()) ny = z.cy - client.Height();
  if (ny < 0) ny = 0;
  m_scrollX = nx;
  m_scrollY = ny;
  UpdateScrollBars();
  Invalidate(TRUE);
  PlaceAndDraw(TRUE);
  UpdateWindow();
}

void CQVVIEWView::SetZoom(double zoom) {
  double old = m_zoom;
  m_zoom = zoom;
  // With the offsets and the point at 0, the result in ZoomAround is negative and becomes 0, so
  // the view always starts at the top left corner.
  m_scrollX = m_scrollY = 0;
  ZoomAround(old, 0, 0);
}

// Changes only m_zoom, limited to 0.25 to 4.0. Callers save the old zoom first and pass it to
// ZoomAround. A zoom from fitting is stepped as it is: 0.64 becomes 0.89.
void CQVVIEWView::ChangeZoomStep(double delta) {
  m_zoom += delta;
  if (m_zoom >= 4.0) m_zoom = 4.0;
  if (m_zoom <= 0.25) m_zoom = 0.25;
}

void CQVVIEWView::ZoomInAt(const CPoint& point) {
  if (!HasImage()) return;
  double old = m_zoom;
  ChangeZoomStep(0.25);
  ZoomAround(old, point.x, point.y);
}

// The arguments are the old offset minus the new one, so scrolling right gives a negative dx and
// the picture moves left.
void CQVVIEWView::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  ScrollWindow(dx, dy);
  // Object positions are in client coordinates, so they must be placed again after each scroll
  // before they are invalidated.
  PlaceAndDraw(FALSE);
  GetDocument()->UpdateAllViews(nullptr, 2, &GetDocument()->m_objects);
  Invalidate(FALSE);
}

void CQVVIEWView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A larger window can lower the offsets, so the objects are placed after the scroll bars are
  // updated.
  UpdateScrollBars();
  PlaceAndDraw(TRUE);
}

// Serves both directions, as the vertical scroll codes have the same values as the horizontal
// ones. A line is an eighth of a page: with a page of 400, a step right from 100 gives 150. Other
// codes, such as the end of scrolling, keep the position.
static int NewScrollPos(UINT code, UINT pos, int cur, int page, int total) {
  int n = cur;
  switch (code) {
    case SB_LINELEFT: n -= page / 8; break;
    case SB_LINERIGHT: n += page / 8; break;
    case SB_PAGELEFT: n -= page; break;
    case SB_PAGERIGHT: n += page; break;
    case SB_LEFT: n = 0; break;
    case SB_RIGHT: n = total - page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: n = (int)pos; break;
    default: return cur;
  }
  // The upper limit comes first; it is negative when everything fits, and the check for 0 then
  // wins.
  if (n > total - page) n = total - page;
  if (n < 0) n = 0;
  return n;
}

void CQVVIEWView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (HasImage()) {
    CRect client;
    GetClientRect(&client);
    int old = m_scrollX;
    m_scrollX = NewScrollPos(code, pos, m_scrollX, client.Width(), ZoomedImageSize().cx);
    SetScrollPos(SB_HORZ, m_scrollX, TRUE);
    ScrollBy(old - m_scrollX, 0);
  }
  CView::OnHScroll(code, pos, bar);
}

void CQVVIEWView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (HasImage()) {
    CRect client;
    GetClientRect(&client);
    int old = m_scrollY;
    m_scrollY = NewScrollPos(code, pos, m_scrollY, client.Height(), ZoomedImageSize().cy);
    SetScrollPos(SB_VERT, m_scrollY, TRUE);
    ScrollBy(0, old - m_scrollY);
  }
  CView::OnVScroll(code, pos, bar);
}

BOOL CQVVIEWView::OnMouseWheel(UINT, short delta, CPoint point) {
  double old = m_zoom;
  ChangeZoomStep(delta > 0 ? 0.25 : -0.25);
  if (HasImage()) {
    // Wheel messages carry screen coordinates, unlike the other mouse messages, and ZoomAround
    // expects client ones.
    ScreenToClient(&point);
    ZoomAround(old, point.x, point.y);
  }
  return TRUE;
}

void CQVVIEWView::OnRButtonDblClk(UINT, CPoint point) {
  if (!HasImage()) return;
  double old = m_zoom;
  ChangeZoomStep(-0.25);
  ZoomAround(old, point.x, point.y);
}

// ---- mouse ------------------------------------------------------------------------------------
CDrawingTool* CQVVIEWView::CurrentTool() const { return FindDrawingTool(CDrawingTool::c_currentKind); }

void CQVVIEWView::OnLButtonDown(UINT flags, CPoint point) {
  // The current tool is a static setting, so a choice made in one view applies to all. If no tool
  // is found the message is dropped, as in the handlers below.
  if (CDrawingTool* t = CurrentTool()) t->OnLButtonDown(this, flags, point);
}
void CQVVIEWView::OnLButtonUp(UINT flags, CPoint point) {
  if (CDrawingTool* t = CurrentTool()) t->OnLButtonUp(this, flags, point);
}
void CQVVIEWView::OnLButtonDblClk(UINT flags, CPoint point) {
  if (CDrawingTool* t = CurrentTool()) t->OnLButtonDblClk(this, flags, point);
}
void CQVVIEWView::OnMouseMove(UINT flags, CPoint point) {
  if (CDrawingTool* t = CurrentTool()) t->OnMouseMove(this, flags, point);
}

// ---- commands ---------------------------------------------------------------------------------
void CQVVIEWView::OnReady() {
  CQVVIEWDoc* doc = GetDocument();
  doc->m_bReady = TRUE;
  // A path stored before this command arrived is opened now, and hint 0 then resets each view of
  // the document.
  if (!doc->m_strImagePath.IsEmpty()) {
    doc->OnOpenDocument(doc->m_strImagePath);
    doc->UpdateAllViews(nullptr, 0, nullptr);
  }
}

void CQVVIEWView::OnReload() {
  if (MessageBox("画像を読み直しますか？", "確 認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CQVVIEWDoc* doc = GetDocument();
  CString path = doc->m_strImagePath;
  doc->m_pImage = doc->LoadImageFile(AfxGetMainWnd(), path, TRUE);
  ResetView();
}

void CQVVIEWView::OnZoomIn() {
  double old = m_zoom;
  ChangeZoomStep(0.25);
  CRect c;
  GetClientRect(&c);
  // Menu zooming has no pointer position, so the middle of the window stays in the middle.
  ZoomAround(old, c.Width() / 2, c.Height() / 2);
}

void CQVVIEWView::OnZoomOut() {
  double old = m_zoom;
  ChangeZoomStep(-0.25);
  CRect c;
  GetClientRect(&c);
  ZoomAround(old, c.Width() / 2, c.Height() / 2);
}

// Unlike the fit for a new image, this can also enlarge, up to 4.0. The frame keeps its size.
void CQVVIEWView::OnFitZoomToWindow() {
  m_scrollX = m_scrollY = 0;
  CRect c;
  GetClientRect(&c);
  FitZoom(c, DibWidth(GetDocument()->m_pImage), DibHeight(GetDocument()->m_pImage));
  ShowZoom();
  UpdateScrollBars();
  Invalidate(TRUE);
  PlaceAndDraw(TRUE);
  UpdateWindow();
}

void CQVVIEWView::OnZoomFixed(UINT id) {
  static const struct {
    UINT id;
    double zoom;
  } table[] = {{ID_ZOOM_25, 0.25}, {ID_ZOOM_50, 0.5}, {ID_ZOOM_75, 0.75},
               {ID_ZOOM_100, 1.0}, {ID_ZOOM_200, 2.0}, {ID_ZOOM_400, 4.0}};
  // The ids are looked up rather than calculated, so their order within the mapped range does not
  // matter.
  for (const auto& e : table)
    if (e.id == id) SetZoom(e.zoom);
}

void CQVVIEWView::OnZoomAny() {
  CZoomDialog dlg(this, (int)(m_zoom * 100));
  if (dlg.DoModal() == IDOK) SetZoom(dlg.m_nPercent * 0.01);
}

void CQVVIEWView::OnImageInfo() {
  CQVVIEWDoc* doc = GetDocument();
  CImageInfoDialog dlg(this, doc->m_strImagePath, doc->m_pImage, doc->m_nReadDepth);
  dlg.DoModal();
}

void CQVVIEWView::OnWindowSettings() {
  CWindowSettingsDialog dlg(this, m_nWindowType);
  dlg.DoModal();
  // The new type takes effect at the next fit, and SavePlacement stores it when the view is
  // destroyed.
  m_nWindowType = dlg.m_nType;
}

void CQVVIEWView::OnFitWindowToImage() { FitWindowToImage(TRUE); }

void CQVVIEWView::OnTool(UINT id) {
  static const int kinds[] = {toolSelect, toolLine, toolArrow, toolRect, toolRoundRect, toolEllipse, toolText, toolPoly};
  // The command id serves as an index, so the tool ids must be consecutive and in the order of
  // this table. OnUpdateTool holds the same table, and both must be changed together.
  CDrawingTool::c_currentKind = kinds[id - ID_TOOL_SELECT];
}

void CQVVIEWView::OnUpdateTool(CCmdUI* ui) {
  static const int kinds[] = {toolSelect, toolLine, toolArrow, toolRect, toolRoundRect, toolEllipse, toolText, toolPoly};
  ui->SetRadio(kinds[ui->m_nID - ID_TOOL_SELECT] == CDrawingTool::c_currentKind);
}

void CQVVIEWView::OnLineColour() {
  CColorDialog dlg(DrawDefaults::lineColour, 0, this);
  if (dlg.DoModal() != IDOK) return;
  // The chosen colour becomes the default and is also given to every selected object; OnFillColour
  // works the same way.
  DrawDefaults::lineColour = dlg.GetColor();
  for (POSITION p = m_selection.GetHeadPosition(); p;) ((CDrawObj*)m_selection.GetNext(p))->SetLineColour(DrawDefaults::lineColour);
}

void CQVVIEWView::OnFillColour() {
  CColorDialog dlg(DrawDefaults::fillColour, 0, this);
  if (dlg.DoModal() != IDOK) return;
  DrawDefaults::fillColour = dlg.GetColor();
  for (POSITION p = m_selection.GetHeadPosition(); p;) ((CDrawObj*)m_selection.GetNext(p))->SetFillColour(DrawDefaults::fillColour);
}

// The tail of the document's list is the top and the head is the bottom. Only the first selected
// object is moved, and an object already at the end in question stays where it is.
void CQVVIEWView::OnObjectOrder(UINT id) {
  if (m_selection.IsEmpty()) return;
  CDrawObj* obj = (CDrawObj*)m_selection.GetHead();
  CObList& list = GetDocument()->m_objects;
  POSITION pos = list.Find(obj);
  if (!pos) return;
  switch (id) {
    case ID_OBJECT_TO_TOP:
      list.RemoveAt(pos);
      list.AddTail(obj);
      break;
    case ID_OBJECT_TO_BOTTOM:
      list.RemoveAt(pos);
      list.AddHead(obj);
      break;
    case ID_OBJECT_FORWARD:
      if (pos != list.GetTailPosition()) {
        POSITION next = pos;
        // The neighbour's position is taken before RemoveAt, which makes pos unusable. Moving B
        // forward in A, B, C finds C, removes B and inserts it after C, giving A, C, B.
        list.GetNext(next);
        list.RemoveAt(pos);
        list.InsertAfter(next, obj);
      }
      break;
    default:
      if (pos != list.GetHeadPosition()) {
        POSITION prev = pos;
        list.GetPrev(prev);
        list.RemoveAt(pos);
        list.InsertBefore(prev, obj);
      }
      break;
  }
  InvalidateObject(obj);
}

void CQVVIEWView::OnProperties() {
  if (CDrawingTool* t = CurrentTool()) t->OnEditProperties(this);
}

// Other views must drop the objects before they are destroyed, which hint 3 does; this view skips
// that hint and repaints through hint 2.
void CQVVIEWView::DeleteSelection() {
  CQVVIEWDoc* doc = GetDocument();
  doc->UpdateAllViews(nullptr, 3, &m_selection);
  OnUpdate(nullptr, 2, &m_selection);
  CObList copy;
  // The loop runs over a copy, so changes to m_selection during the removal cannot disturb it.
  copy.AddTail(&m_selection);
  for (POSITION p = copy.GetHeadPosition(); p;) {
    CDrawObj* o = (CDrawObj*)copy.GetNext(p);
    // The document gives up the object before it is destroyed. Until RemoveAll below, m_selection
    // still holds the dead pointers and must not be used.
    doc->RemoveObject(o);
    o->Destroy();
  }
  m_selection.RemoveAll();
}

void CQVVIEWView::CopySelection() {
  CMemFile file(4096);
  {
    // The inner block ends the archive's life, which flushes its buffer into the file; the length
    // read afterwards would otherwise be too short.
    CArchive ar(&file, CArchive::store, 4096);
    ar.m_pDocument = static_cast<CDrawObjDoc*>(GetDocument());
    m_selection.Serialize(ar);
  }
  DWORD size = (DWORD)file.GetLength();
  // Detach hands the memory over to this method, which must free it on every path.
  BYTE* bytes = file.Detach();
  // The clipboard requires a movable block.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (block) {
    memcpy(::GlobalLock(block), bytes, size);
    ::GlobalUnlock(block);
  }
  free(bytes);
  if (!block) return;
  if (!::OpenClipboard(m_hWnd)) {
    ::GlobalFree(block);
    return;
  }
  ::EmptyClipboard();
  // After success the system owns the block, so it is freed here only if the call fails.
  if (!::SetClipboardData(s_clipFormat, block)) ::GlobalFree(block);
  ::CloseClipboard();
}

// Pasting is all or nothing: the objects are read and checked first, and only then added to the
// document, where they become the new selection.
void CQVVIEWView::Paste() {
  Select(nullptr, FALSE);
  if (!::OpenClipboard(m_hWnd)) return;
  HGLOBAL block = ::GetClipboardData(s_clipFormat);
  if (!block) {
    ::CloseClipboard();
    return;
  }
  DWORD size = (DWORD)::GlobalSize(block);
  CByteArray copy;
  copy.SetSize(size);
  // The data is copied so that the clipboard can be closed before the objects are read. The file
  // works directly on this copy, which must outlive it.
  memcpy(copy.GetData(), ::GlobalLock(block), size);
  ::GlobalUnlock(block);
  ::CloseClipboard();
  CMemFile file(copy.GetData(), size);
  CObList pasted;
  bool ok = true;
  try {
    // The block may come from another program: only drawing objects are
    // made from it, and each record's values are checked as it is read.
    CArchive ar(&file, CArchive::load, 4096);
    ar.m_pDocument = static_cast<CDrawObjDoc*>(GetDocument());
    ar.AllowLoadClass(RUNTIME_CLASS(CDrawObj));
    pasted.Serialize(ar);
  } catch (CException* e) {
    e->Delete();
    ok = false;
  }
  // Each element must be a drawing object of its own (an archive can name
  // an object twice, or name none).
  std::vector<CObject*> objects;
  // Collects each distinct object once, even from a faulty list, so that the clean-up below frees
  // none of them twice.
  for (POSITION p = pasted.GetHeadPosition(); p;) {
    CObject* o = pasted.GetNext(p);
    if (!o || !o->IsKindOf(RUNTIME_CLASS(CDrawObj))) ok = false;
    if (!o || std::find(objects.begin(), objects.end(), o) != objects.end()) ok = false;
    else objects.push_back(o);
  }
  if (!ok) {
    for (CObject* o : objects) {
      if (o->IsKindOf(RUNTIME_CLASS(CDrawObj))) static_cast<CDrawObj*>(o)->Destroy();
      else delete o;
    }
    return;
  }
  for (POSITION p = pasted.GetHeadPosition(); p;) {
    CDrawObj* o = (CDrawObj*)pasted.GetNext(p);
    GetDocument()->AddObject(o);
    m_selection.AddTail(o);
  }
  GetDocument()->SetModifiedFlag(TRUE);
  GetDocument()->UpdateAllViews(nullptr, 2, &m_selection);
}

void CQVVIEWView::OnEditDelete() { DeleteSelection(); }
void CQVVIEWView::OnEditCopy() { CopySelection(); }
void CQVVIEWView::OnEditCut() {
  CopySelection();
  DeleteSelection();
}
void CQVVIEWView::OnEditPaste() { Paste(); }

void CQVVIEWView::OnUpdateNeedImage(CCmdUI* ui) { ui->Enable(HasImage()); }
// The exact comparison works because ChangeZoomStep assigns exactly 4.0 at the limit, and likewise
// 0.25 for zooming out.
void CQVVIEWView::OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(HasImage() && m_zoom < 4.0); }
void CQVVIEWView::OnUpdateZoomOut(CCmdUI* ui) { ui->Enable(HasImage() && m_zoom > 0.25); }
void CQVVIEWView::OnUpdateNeedSelection(CCmdUI* ui) { ui->Enable(!m_selection.IsEmpty()); }
// Properties need exactly one object, whereas the order and edit commands accept any selection
// that is not empty.
void CQVVIEWView::OnUpdateProperties(CCmdUI* ui) { ui->Enable(m_selection.GetCount() == 1); }
void CQVVIEWView::OnUpdatePaste(CCmdUI* ui) { ui->Enable(::IsClipboardFormatAvailable(s_clipFormat)); }

// ---- printing -----------------------------------------------------------------------------------
BOOL CQVVIEWView::OnPreparePrinting(CPrintInfo* info) {
  info->SetMaxPage(1);
  info->m_nCurPage = 1;
  // A path set by PrintToFile selects the "PDF" printer without a dialog; otherwise the usual
  // print dialog appears. Without a device context the result is FALSE and printing does not
  // start.
  if (!m_strPdfOutput.IsEmpty()) {
    HDC hdc = AfxCreatePrinterDC("PDF", m_strPdfOutput);
    info->m_pPD->m_pd.hDC = hdc;
    return hdc != nullptr;
  }
  return DoPreparePrinting(info);
}

void CQVVIEWView::OnPrint(CDC* dc, CPrintInfo* info) {
  CQVVIEWDoc* doc = GetDocument();
  void* image = doc->m_pImage;
  if (!image) return;
  // The page shows the image alone (not the drawing objects), scaled into
  // the printable area from its top-left corner with its proportions kept.
  CRect r = info->m_rectDraw;
  int w = DibWidth(image), h = DibHeight(image);
  int pw, ph;
  // On an upright page the width decides: an image of 400 by 200 on 2000 by 3000 becomes 2000 by
  // 1000. Otherwise the height decides. The product is formed in double, as it could exceed an
  // int.
  if (r.Width() < r.Height()) {
    pw = r.Width();
    ph = (int)((double)h * pw / w);
  } else {
    ph = r.Height();
    pw = (int)((double)w * ph / h);
  }
  int old = dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchDIBits(r.left, r.top, pw, ph, 0, 0, w, h, DibGetBits(image), (const BITMAPINFO*)image, DIB_RGB_COLORS,
                    SRCCOPY);
  dc->SetStretchBltMode(old);
}

BOOL CQVVIEWView::PrintToFile(LPCTSTR pdfPath) {
  CPrintInfo info;
  info.m_bDirect = TRUE;
  info.m_strOutputFile = pdfPath;
  // OnPreparePrinting reads this path, so it is set only for the length of the call; left in
  // place, it would send later normal prints to the file too.
  m_strPdfOutput = pdfPath;
  BOOL ok = PrintDocument(&info);
  m_strPdfOutput.Empty();
  return ok;
}
