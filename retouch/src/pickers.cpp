/*
 * Implements owner-drawn buttons that drop a pop-up of arrow heads, line styles or colours. The
 * button creates the pop-up, which takes the mouse capture and focus, turns mouse and keys into a
 * hovered entry, and reports back by sending messages numbered from the button's m_firstNotice.
 * The button updates m_value and passes them to its parent with its control ID: offset 0 is a
 * changed selection, 1 opened, 2 closed, 3 accepted and 4 cancelled. Subclasses supply geometry,
 * values, drawing and key moves, while the base classes run the session. A pop-up deletes itself
 * when its window is destroyed, so the button drops its pointer as soon as the end is reported.
 */
#include "pickers.h"

#include <afxdlgs.h>

#include "dashplot.h"
#include "drawobj.h"

// The position in this table is also the cell in the pop-up, 8 to a row over 5 rows, so reordering
// entries moves the swatches. The size of 40 and the row length are repeated as literals in the
// code below.
const ColourEntry kColourTable[40] = {
    {RGB(0, 0, 0), "黒"},           {RGB(165, 42, 0), "茶"},         {RGB(0, 64, 64), "オリーブ"},
    {RGB(0, 85, 0), "濃い緑"},      {RGB(0, 0, 94), "濃い青緑"},     {RGB(0, 0, 139), "濃い青"},
    {RGB(75, 0, 130), "インディゴ"}, {RGB(40, 40, 40), "80% 灰色"},   {RGB(139, 0, 0), "濃い赤"},
    {RGB(255, 104, 32), "オレンジ"}, {RGB(139, 139, 0), "濃い黄"},    {RGB(0, 147, 0), "緑"},
    {RGB(56, 142, 142), "青緑"},    {RGB(0, 0, 255), "青"},          {RGB(123, 123, 192), "ブルーグレー"},
    {RGB(102, 102, 102), "50% 灰色"}, {RGB(255, 0, 0), "赤"},        {RGB(255, 173, 91), "薄いオレンジ"},
    {RGB(50, 205, 50), "ライム"},   {RGB(60, 179, 113), "シーグリーン"}, {RGB(127, 255, 212), "アクア"},
    {RGB(125, 158, 192), "薄い青"}, {RGB(128, 0, 128), "紫"},        {RGB(127, 127, 127), "40% 灰色"},
    {RGB(255, 192, 203), "ピンク"}, {RGB(255, 215, 0), "ゴールド"},  {RGB(255, 255, 0), "黄"},
    {RGB(0, 255, 0), "明るい緑"},   {RGB(64, 224, 208), "水色"},     {RGB(192, 255, 255), "スカイブルー"},
    {RGB(72, 0, 72), "プラム"},     {RGB(192, 192, 192), "25% 灰色"}, {RGB(255, 228, 225), "ローズ"},
    {RGB(210, 180, 140), "ベージュ"}, {RGB(255, 255, 224), "薄い黄色"}, {RGB(152, 251, 152), "薄い緑 "},
    {RGB(175, 238, 238), "薄い水色"}, {RGB(104, 131, 139), "薄い青"}, {RGB(230, 230, 250), "ラベンダー"},
    {RGB(255, 255, 255), "白"},
};

// ---- keyboard moves ----------------------------------------------------------------------
int ArrowPopupMove(int hover, UINT key) {
  // Two rows of three cells; anything that runs past the end wraps to 0. Right from 5 computes 6
  // and so gives 0, down from 4 computes 7 and also gives 0, while left from 3 goes to 2, the end
  // of the row above. Up from the top row goes to 5. With no hover (-1), right gives 0 and left
  // gives 5.
  const int count = 6, cols = 3;
  int row = hover / cols, col = hover % cols;
  int n;
  switch (key) {
    case VK_LEFT: n = col > 0 ? hover - 1 : (row > 0 ? (row - 1) * cols + cols - 1 : count - 1); break;
    case VK_UP: n = row > 0 ? hover - cols : count - 1; break;
    case VK_RIGHT: n = col < cols - 1 ? row * cols + col + 1 : (row + 1) * cols; break;
    case VK_DOWN: n = (row + 1) * cols + col; break;
    default: return hover;
  }
  return (n < 0 || n >= count) ? 0 : n;
}

// A single column that wraps both ways: up from 0 or from no hover gives 8, and down from 8 or
// from no hover gives 0. Left and right leave the hover where it is.
int LinePopupMove(int hover, UINT key) {
  const int count = 9;
  if (key == VK_UP) return hover <= 0 ? count - 1 : hover - 1;
  if (key == VK_DOWN) return (hover < 0 || hover >= count - 1) ? 0 : hover + 1;
  return hover;
}

// Treats the choices as a ring: the default box, cells 0 to 39, the custom box, then the default
// box again. A box that isn't present is passed over, so the result is a valid choice for the
// pop-up as it is configured.
int ColourPopupMove(int cur, UINT key, BOOL hasDefault, BOOL hasCustom) {
  const int count = 40, cols = 8;
  const int last = count - 1;
  if (cur == kColourNone) {
    // Nothing hovered yet: the first cell is where the keys start.
    if (key == VK_RIGHT || key == VK_DOWN) return 0;
    // Left and up with nothing hovered act as if cell 0 were hovered, so they step backwards out
    // of the grid to the default box, the custom box or cell 39, whichever exists first.
    cur = 0;
  }
  switch (key) {
    case VK_RIGHT:
      if (cur == kColourDefault) return 0;
      if (cur == kColourCustom) return hasDefault ? kColourDefault : 0;
      if (cur < last) return cur + 1;
      return hasCustom ? kColourCustom : hasDefault ? kColourDefault : 0;
    case VK_LEFT:
      if (cur == kColourDefault) return hasCustom ? kColourCustom : last;
      if (cur == kColourCustom) return last;
      if (cur > 0) return cur - 1;
      return hasDefault ? kColourDefault : hasCustom ? kColourCustom : last;
    case VK_DOWN:
      if (cur == kColourDefault) return 0;
      if (cur == kColourCustom) return hasDefault ? kColourDefault : 0;
      // Down leaves the grid from the last row: 31 + 8 = 39 is still a cell, but 32 + 8 = 40 is
      // not and goes on to the custom box, the default box or cell 0.
      if (cur + cols <= last) return cur + cols;
      return hasCustom ? kColourCustom : hasDefault ? kColourDefault : 0;
    case VK_UP:
      if (cur == kColourDefault) return hasCustom ? kColourCustom : last;
      if (cur == kColourCustom) return last;
      if (cur >= cols) return cur - cols;
      return hasDefault ? kColourDefault : hasCustom ? kColourCustom : last;
    default: return cur;
  }
}

// Finds which choice to mark as chosen when the pop-up opens. A colour outside the table marks the
// custom box if there is one. CLR_DEFAULT without a default box takes the same path, as no table
// entry equals it.
int ColourPopupInitial(COLORREF colour, BOOL hasDefault, BOOL hasCustom) {
  if (colour == CLR_DEFAULT && hasDefault) return kColourDefault;
  for (int i = 0; i < 40; ++i)
    if (kColourTable[i].colour == colour) return i;
  return hasCustom ? kColourCustom : kColourNone;
}

int ValuePopupInitial(int value, int count) { return (value > 0 && value <= count) ? value : -1; }

// ---- the button ---------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPickerButton, CButton)
  ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

CPickerButton::CPickerButton(UINT firstNotice)
    : m_bPopupOpen(FALSE), m_bTrackSelection(FALSE), m_value(0), m_firstNotice(firstNotice), m_pPopup(nullptr) {
  m_rectArrow.SetRectEmpty();
}

BOOL CPickerButton::SubclassDlgItem(UINT nID, CWnd* pParent) {
  if (!CButton::SubclassDlgItem(nID, pParent)) return FALSE;
  // The dialog template need not ask for owner drawing, but DrawItem is not called without this
  // style.
  ModifyStyle(0, BS_OWNERDRAW);
  FitButtonSize();
  return TRUE;
}

BOOL CPickerButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  if (!CButton::Create(lpszCaption, dwStyle | BS_OWNERDRAW, rect, pParentWnd, nID)) return FALSE;
  FitButtonSize();
  return TRUE;
}

// Enlarges the button if it is too small for the arrow and a value beside it, then places the
// arrow at the right. With 2-pixel edges and 17-pixel scroll thumbs, dx is max(10, 17) = 17, the
// least width is 2 * (2 + 17) = 38 and the least height 17 + 4 = 21. It needs an existing window,
// so both creation paths call it after the base class has succeeded.
void CPickerButton::FitButtonSize() {
  int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
  int dx = std::max(5 * ex, ::GetSystemMetrics(SM_CXHTHUMB));
  int dy = std::max(5 * ey, ::GetSystemMetrics(SM_CYVTHUMB));
  CRect r;
  GetWindowRect(&r);
  // SetWindowPos expects a child's position in the parent's client coordinates, while
  // GetWindowRect gives screen coordinates.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  int w = std::max<int>(r.Width(), 2 * (ex + dx));
  int h = std::max<int>(r.Height(), dy + 2 * ey);
  SetWindowPos(nullptr, r.left, r.top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // In the button's own coordinates. DrawItem relies on this rectangle, so code that resizes the
  // button later has to compute it again.
  m_rectArrow.SetRect(w - dx - ex, ey, w - ex, h - ey);
}

void CPickerButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* dc = CDC::FromHandle(dis->hDC);
  CRect r(dis->rcItem);
  BOOL enabled = !(dis->itemState & ODS_DISABLED);
  // The drop arrow: a small button with a down-pointing triangle.
  BOOL pushed = (dis->itemState & ODS_SELECTED) || m_bPopupOpen;
  // The arrow looks pressed for as long as the pop-up is open, which is why Open and WindowProc
  // invalidate the button when that state changes.
  CRect a(m_rectArrow);
  dc->FillSolidRect(&a, ::GetSysColor(COLOR_BTNFACE));
  dc->DrawEdge(&a, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  int cx = a.CenterPoint().x + (pushed ? 1 : 0), cy = a.CenterPoint().y + (pushed ? 1 : 0);
  POINT tri[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
  COLORREF ink = ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  CPen arrowPen(PS_SOLID, 1, ink);
  CBrush arrowBrush(ink);
  CPen* op = dc->SelectObject(&arrowPen);
  CBrush* ob = dc->SelectObject(&arrowBrush);
  dc->Polygon(tri, 3);
  // The old pen and brush go back before the local ones are destroyed at the end of the function;
  // a GDI object must not be deleted while it is selected.
  dc->SelectObject(op);
  dc->SelectObject(ob);
  dc->DrawEdge(&r, EDGE_SUNKEN, BF_RECT);
  int ex = ::GetSystemMetrics(SM_CXEDGE), ey = ::GetSystemMetrics(SM_CYEDGE);
  // The value's area ends where the arrow begins, so DrawValue of a subclass needn't know about
  // the arrow.
  CRect inside(r.left + ex, r.top + ey, m_rectArrow.left, r.bottom - ey);
  dc->FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
  DrawValue(dc, inside, enabled);
  if (dis->itemState & ODS_FOCUS) {
    CRect f(inside);
    f.DeflateRect(1, 1);
    dc->DrawFocusRect(&f);
  }
}

void CPickerButton::OnClicked() { Open(); }

void CPickerButton::Open() {
  if (m_bPopupOpen) return;
  CRect r;
  GetWindowRect(&r);
  // Set before the pop-up is created, so that a repaint or another call during creation already
  // finds the button open. It is taken back if creation fails, and then the parent hears nothing.
  m_bPopupOpen = TRUE;
  m_pPopup = CreatePopup(CPoint(r.left, r.bottom));
  if (!m_pPopup) {
    m_bPopupOpen = FALSE;
    return;
  }
  Invalidate();
  if (CWnd* parent = GetParent()) parent->SendMessage(m_firstNotice + 1, m_value, GetDlgCtrlID());
}

// Receives what the pop-up sends and relays it to the parent with the control ID as lParam. The
// message numbers depend on m_firstNotice, a run-time value, so they are compared here instead of
// through the message map.
LRESULT CPickerButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* parent = GetParent();
  LPARAM id = GetDlgCtrlID();
  if (message == m_firstNotice) {
    // With tracking on, the value follows the hover. Otherwise the parent hears of the hover while
    // m_value keeps the old choice until the pop-up ends.
    if (m_bTrackSelection) m_value = (DWORD)wParam;
    if (parent) parent->SendMessage(m_firstNotice, wParam, id);
    return 0;
  }
  if (message == m_firstNotice + 3 || message == m_firstNotice + 4) {
    BOOL ok = message == m_firstNotice + 3;
    DWORD old = m_value;
    // The state is settled before the parent is told, so its handlers find the button closed and
    // holding the final value. For a cancel, wParam carries the value the pop-up started with,
    // which undoes any tracking.
    m_bPopupOpen = FALSE;
    m_pPopup = nullptr;
    m_value = (DWORD)wParam;
    Invalidate();
    if (parent) {
      parent->SendMessage(m_firstNotice + 2, wParam, id);
      parent->SendMessage(message, wParam, id);
      // The parent gets closed, then accepted or cancelled, then the change if the accepted value
      // is new. With tracking on, m_value already matches a hovered choice, so accepting it sends
      // no further change.
      if (ok && m_value != old) parent->SendMessage(m_firstNotice, wParam, id);
    }
    return 0;
  }
  return CButton::WindowProc(message, wParam, lParam);
}

// ---- the pop-up -----------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CPickerPopup, CWnd)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(WM_ACTIVATEAPP, OnActivateAppMsg)
END_MESSAGE_MAP()

CPickerPopup::CPickerPopup(CPickerButton* owner, DWORD initial)
    : m_pOwner(owner), m_initial(initial), m_current(initial), m_hover(-1), m_chosen(-1),
      m_margin(3 * ::GetSystemMetrics(SM_CXEDGE)) {
  m_rectWindow.SetRectEmpty();
}

// Creates the window, fits it to the screen, sets a tip per entry and takes over the input. The
// entries' rectangles have to be final before this call, because the tips copy them here.
BOOL CPickerPopup::CreatePopup(const CPoint& at, const CSize& size) {
  LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_OWNDC | CS_HREDRAW | CS_VREDRAW, nullptr,
                                    ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
  if (!CreateEx(0, cls, "", WS_VISIBLE | WS_POPUP, at.x, at.y, 100, 100, m_pOwner->GetSafeHwnd(), nullptr))
    return FALSE;
  // Kept on the screen: above the button when it would pass the bottom.
  int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
  CRect r(at, size);
  // The left edge is checked after the right, so a pop-up wider than the screen shows its left
  // part.
  if (r.right > sw) r.OffsetRect(sw - r.right, 0);
  if (r.left < 0) r.OffsetRect(-r.left, 0);
  if (r.bottom > sh) {
    CRect b;
    m_pOwner->GetWindowRect(&b);
    // Puts the pop-up's bottom on the button's top. With the button's top at 700, a height of 72
    // and r.top at 723, the offset is 700 - 72 - 723 = -95, which gives 628 to 700.
    r.OffsetRect(0, b.top - size.cy - r.top);
  }
  // Kept in screen coordinates for the test in OnLButtonUp.
  m_rectWindow = r;
  MoveWindow(&r, TRUE);
  if (m_tip.Create(this)) {
    for (int i = 0; i < EntryCount(); ++i) {
      CRect er = EntryRect(i);
      // Tool IDs start at 1, since a tool with a rectangle needs a non-zero ID.
      m_tip.AddTool(this, EntryTip(i), &er, (UINT_PTR)(i + 1));
    }
  }
  // The capture brings in mouse events outside the window, so a release there can cancel; the
  // focus brings in the keys.
  SetCapture();
  SetFocus();
  return TRUE;
}

// The object must come from new, and nothing may touch its members once DestroyWindow has
// returned.
void CPickerPopup::PostNcDestroy() { delete this; }

BOOL CPickerPopup::PreTranslateMessage(MSG* pMsg) {
  // The tip control sees mouse messages only when they are relayed to it before dispatch.
  if (m_tip.GetSafeHwnd()) m_tip.RelayEvent(pMsg);
  return CWnd::PreTranslateMessage(pMsg);
}

// Paints an entry's background and edge, with hover taking precedence: a chosen entry that is also
// hovered looks raised like any other hovered one. It fills the whole rectangle, which lets Hover
// invalidate without erasing.
void CPickerPopup::DrawEntryFrame(CDC* dc, int i, const CRect& r) {
  dc->FillSolidRect(&r, ::GetSysColor(i == m_chosen && i != m_hover ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
  CRect e(r);
  if (i == m_hover)
    dc->DrawEdge(&e, BDR_RAISEDINNER, BF_RECT);
  else if (i == m_chosen)
    dc->DrawEdge(&e, BDR_SUNKENOUTER, BF_RECT);
}

void CPickerPopup::PaintAll(CDC* dc) {
  for (int i = 0; i < EntryCount(); ++i) DrawEntry(dc, i, EntryRect(i));
}

void CPickerPopup::OnPaint() {
  CPaintDC dc(this);
  PaintAll(&dc);
  CRect r;
  GetClientRect(&r);
  // The outer edge comes last so that no entry paints over it.
  dc.DrawEdge(&r, EDGE_RAISED, BF_RECT);
}

// Moves the hover, repaints the two entries concerned and sends the new value to the button as a
// preview. Mouse and arrow keys both come through here.
void CPickerPopup::Hover(int i) {
  int old = m_hover;
  m_hover = i;
  if (m_hWnd) {
    if (old != -1) {
      CRect r = EntryRect(old);
      InvalidateRect(&r, FALSE);
    }
    CRect r = EntryRect(i);
    InvalidateRect(&r, FALSE);
  }
  DWORD sent = EntryValue(i);
  // m_current is what an accept will deliver. An entry that keeps it has no value of its own yet,
  // as with the custom colour before its dialog has run.
  if (!KeepsCurrent(i)) m_current = sent;
  m_pOwner->SendMessage(m_pOwner->m_firstNotice, sent, 0);
}

void CPickerPopup::OnMouseMove(UINT, CPoint point) {
  int i = HitTest(point);
  // Moving off the entries keeps the last hover, so releasing the mouse on the margin still
  // accepts that entry.
  if (i != -1 && i != m_hover) Hover(i);
}

void CPickerPopup::OnLButtonUp(UINT, CPoint point) {
  ClientToScreen(&point);
  // A release anywhere in the window accepts, and one outside cancels. If nothing was hovered yet,
  // an accept delivers the initial value.
  EndSelection(m_rectWindow.PtInRect(point));
}

void CPickerPopup::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  switch (key) {
    case VK_RETURN:
    case VK_SPACE: EndSelection(TRUE); return;
    case VK_ESCAPE:
      m_current = m_initial;
      EndSelection(FALSE);
      return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    // Moves start from the hovered entry and not from the chosen one, so the first arrow key goes
    // wherever Move sends -1.
    case VK_DOWN: Hover(Move(m_hover, key)); return;
    default: CWnd::OnKeyDown(key, repeat, flags);
  }
}

void CPickerPopup::OnKillFocus(CWnd* newWnd) {
  CWnd::OnKillFocus(newWnd);
  // Losing the focus gives up the capture but doesn't end the selection; the colour dialog takes
  // the focus while its pop-up is still open.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

LRESULT CPickerPopup::OnActivateAppMsg(WPARAM active, LPARAM) {
  // A zero wParam means another application is becoming active, which cancels the selection.
  if (!active) EndSelection(FALSE);
  return 0;
}

// The common end of accept and cancel. The result is sent while the object still exists, and
// DestroyWindow comes last because it deletes the object through PostNcDestroy. Callers must
// return without using members afterwards.
void CPickerPopup::EndSelection(BOOL ok) {
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (!ok) m_current = m_initial;
  CPickerButton* owner = m_pOwner;
  owner->SendMessage(owner->m_firstNotice + (ok ? 3 : 4), m_current, 0);
  DestroyWindow();
}

// ---- arrow heads and line styles --------------------------------------------------------------
namespace {
// A head picture: a short arrow whose end carries head style `style`.
void DrawHeadPicture(CDC* dc, const CRect& box, int style) {
  // A negative style draws nothing; the button's unsigned value is cast to int, so a value of -1
  // stored there arrives here as negative. The rectangle below has equal top and bottom, which
  // makes the arrow a level line through the middle of the box.
  if (style < 0) return;
  CDrawRect arrow(CRect(box.left + 1, box.top + box.Height() / 2, box.right - 2, box.top + box.Height() / 2));
  arrow.m_nShape = shapeArrow;
  arrow.m_nStartHead = 0;
  arrow.m_nEndHead = (UINT)style;
  arrow.m_nEndHeadSize = 4;
  arrow.m_bBrush = TRUE;
  arrow.m_logbrush.lbColor = arrow.m_logpen.lopnColor = RGB(0, 0, 0);
  arrow.Draw(dc);
}

// Draws one dash style through the dash plotter. The pen itself is solid, because the plotter
// breaks the line into runs. Styles outside 0 to 10 leave the box empty.
void DrawStyleSample(CDC* dc, const CRect& box, int style, int unit) {
  if (style < 0 || style > 10) return;
  CPen pen(PS_SOLID, 3, RGB(0, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  int runs[DASH_MAX_RUNS];
  int n = BuildDashPattern(runs, TRUE, unit, style);
  CDCPlotTarget target(dc);
  CDashPlotter plot(&target, runs, n);
  int y = box.top + box.Height() / 2;
  plot.MoveTo(box.left, y);
  plot.LineTo(box.right, y);
  dc->SelectObject(old);
}

// Six arrow heads in two rows of three 30-pixel cells. CArrowPicker::CreatePopup sizes the window
// from the same numbers, so the two must change together.
class CArrowPopup : public CPickerPopup {
 public:
  using CPickerPopup::CPickerPopup;
  int EntryCount() const override { return 6; }
  CRect EntryRect(int i) const override {
    if (i < 0) return CRect(0, 0, 0, 0);
    int col = i % 3, row = i / 3;
    // With a margin of 6, entry 4 is column 1 of row 1 and covers 36 to 66 both ways.
    return CRect(col * 30 + m_margin, row * 30 + m_margin, col * 30 + m_margin + 30, row * 30 + m_margin + 30);
  }
  int HitTest(const CPoint& p) const override {
    int row = (p.y - m_margin) / 30, col = (p.x - m_margin) / 30;
    // Needed because integer division rounds towards zero: a point 5 pixels before the margin
    // gives -5 / 30 = 0 and would count as the first row or column.
    if (p.y < m_margin || p.x < m_margin) return -1;
    int i = row * 3 + col;
    return (row >= 0 && col >= 0 && col < 3 && i < 6) ? i : -1;
  }
  DWORD EntryValue(int i) const override { return (DWORD)i; }
  LPCTSTR EntryTip(int i) const override { return ArrowHeadName(i); }
  int Move(int hover, UINT key) const override { return ArrowPopupMove(hover, key); }
  void DrawEntry(CDC* dc, int i, const CRect& r) override {
    DrawEntryFrame(dc, i, r);
    CRect in(r);
    in.DeflateRect(4, 4);
    DrawHeadPicture(dc, in, i);
  }
};

// Nine line styles in one column of rows 85 wide and 20 high; CLinePicker::CreatePopup repeats
// these numbers for the window size.
class CLinePopup : public CPickerPopup {
 public:
  using CPickerPopup::CPickerPopup;
  int EntryCount() const override { return 9; }
  CRect EntryRect(int i) const override {
    if (i < 0) return CRect(0, 0, 0, 0);
    return CRect(m_margin, i * 20 + m_margin, m_margin + 85, i * 20 + m_margin + 20);
  }
  int HitTest(const CPoint& p) const override {
    if (p.y < m_margin) return -1;
    int row = (p.y - m_margin) / 20;
    // Just the height counts here, so under capture a point beside the window still hovers its
    // row, though a release there cancels.
    return (row >= 0 && row < 9) ? row : -1;
  }
  DWORD EntryValue(int i) const override { return (DWORD)i; }
  LPCTSTR EntryTip(int i) const override { return LineStyleName(i); }
  int Move(int hover, UINT key) const override { return LinePopupMove(hover, key); }
  void DrawEntry(CDC* dc, int i, const CRect& r) override {
    DrawEntryFrame(dc, i, r);
    CRect in(r);
    in.DeflateRect(4, 4);
    DrawStyleSample(dc, in, i, 3);
  }
};
}  // namespace

void CArrowPicker::DrawValue(CDC* dc, const CRect& inside, BOOL) {
  CRect r(inside);
  r.DeflateRect(15, 0);
  DrawHeadPicture(dc, r, (int)m_value);
}

CPickerPopup* CArrowPicker::CreatePopup(const CPoint& at) {
  CArrowPopup* p = new CArrowPopup(this, m_value);
  // Marks the current value before the window exists, so that the first paint already shows it.
  p->m_chosen = ValuePopupInitial((int)m_value, 6);
  int m = p->m_margin;
  if (!p->CreatePopup(at, CSize(3 * 30 + 2 * m, 2 * 30 + 2 * m))) {
    delete p;
    return nullptr;
  }
  return p;
}

void CLinePicker::DrawValue(CDC* dc, const CRect& inside, BOOL) {
  CRect r(inside);
  r.DeflateRect(2, 2);
  // A larger dash unit than the pop-up's 3, for the sample on the button.
  DrawStyleSample(dc, r, (int)m_value, 4);
}

CPickerPopup* CLinePicker::CreatePopup(const CPoint& at) {
  CLinePopup* p = new CLinePopup(this, m_value);
  p->m_chosen = ValuePopupInitial((int)m_value, 9);
  int m = p->m_margin;
  if (!p->CreatePopup(at, CSize(85 + 2 * m, 9 * 20 + 2 * m))) {
    delete p;
    return nullptr;
  }
  return p;
}

// ---- colours -----------------------------------------------------------------------------------
namespace {
// A grid of 40 swatches with an optional default box above and custom box below. The two boxes
// have codes of their own outside the grid's indices, and an empty text on the owner removes its
// box. Layout must run before CreatePopup, as the rectangles come from there.
class CColourPopup : public CPickerPopup {
 public:
  CColourPopup(CColourPicker* owner, COLORREF initial) : CPickerPopup(owner, initial), m_box(18) {
    m_margin = ::GetSystemMetrics(SM_CXEDGE);
    // Keeps a visible swatch when edges are wide. DrawEntry takes m_margin + 1 off every side, so
    // the minimum of 2 * m_margin + 7 leaves 5 pixels of colour; with a margin of 2 and the box at
    // 18, it leaves 12.
    if (m_box < 2 * m_margin + 7) m_box = 2 * m_margin + 7;
    m_default = owner->m_strDefault;
    m_custom = owner->m_strCustom;
    LOGFONT lf = {};
    if (::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf)) m_font.CreateFontIndirect(&lf);
  }
  // Places the two boxes and returns the size the window needs. With a margin of 2, boxes of 18
  // and text 12 high, the grid alone takes 148 by 94. The default box spans 2 to 26 and raises the
  // height to 122; the custom box then spans 122 to 146, for a total of 150.
  CSize Layout() {
    int w = 2 * m_margin + 8 * m_box, h = 5 * m_box + 2 * m_margin;
    int textHeight = 0, textWidth = 0;
    if (!m_default.IsEmpty() || !m_custom.IsEmpty()) {
      CClientDC dc(nullptr);
      CFont* old = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
      CSize a = m_default.IsEmpty() ? CSize(0, 0) : dc.GetTextExtent(m_default);
      CSize b = m_custom.IsEmpty() ? CSize(0, 0) : dc.GetTextExtent(m_custom);
      if (old) dc.SelectObject(old);
      textHeight = std::max(a.cy, b.cy) + 4 * m_margin + 2;
      // Both boxes use the wider text, so the width is the same when the second one is placed.
      textWidth = std::max(a.cx, b.cx) + 2 * m_margin;
    }
    m_rectDefault.SetRectEmpty();
    m_rectCustom.SetRectEmpty();
    if (!m_default.IsEmpty()) {
      w = std::max(w, textWidth);
      m_rectDefault.SetRect(m_margin, m_margin, w - m_margin, textHeight + 2 * m_margin);
      h += 2 * m_margin + m_rectDefault.Height();
    }
    if (!m_custom.IsEmpty()) {
      w = std::max(w, textWidth);
      m_rectCustom.SetRect(m_margin, h, w - m_margin, h + m_margin + textHeight);
      h += 2 * m_margin + m_rectCustom.Height();
    }
    return CSize(w, h);
  }
  // The custom box gets its colour from the dialog in EndSelection, so hovering it leaves
  // m_current alone.
  bool KeepsCurrent(int i) const override { return i == kColourCustom; }
  int EntryCount() const override { return 40; }
  CRect EntryRect(int i) const override {
    if (i == kColourDefault) return m_rectDefault;
    if (i == kColourCustom) return m_rectCustom;
    if (i < 0) return CRect(0, 0, 0, 0);
    int col = i % 8, row = i / 8;
    CRect r(col * m_box + m_margin, row * m_box + m_margin, col * m_box + m_margin + m_box,
            row * m_box + m_margin + m_box);
    // The grid moves down below the default box: with a height of 24 and a margin of 2, the first
    // row starts at 2 + 26 = 28.
    if (!m_rectDefault.IsRectEmpty()) r.OffsetRect(0, m_rectDefault.Height() + m_margin);
    return r;
  }
  int HitTest(const CPoint& p) const override {
    // A missing box has an empty rectangle, which contains no point, so it can't be hit.
    if (m_rectCustom.PtInRect(p)) return kColourCustom;
    if (m_rectDefault.PtInRect(p)) return kColourDefault;
    for (int i = 0; i < 40; ++i)
      if (EntryRect(i).PtInRect(p)) return i;
    return -1;
  }
  DWORD EntryValue(int i) const override {
    // Hovering the custom box previews the colour the pop-up opened with.
    if (i == kColourCustom) return m_initial;
    if (i == kColourDefault) return CLR_DEFAULT;
    return (i >= 0 && i < 40) ? kColourTable[i].colour : m_current;
  }
  LPCTSTR EntryTip(int i) const override { return (i >= 0 && i < 40) ? kColourTable[i].name : ""; }
  int Move(int hover, UINT key) const override {
    return ColourPopupMove(hover, key, !m_default.IsEmpty(), !m_custom.IsEmpty());
  }
  // The default and custom boxes: their text centred on a plain face, the
  // custom box under an etched line, the default box inside a thin outline.
  void DrawTextBox(CDC* dc, int i, const CRect& r) {
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    CRect inner(r);
    if (i == kColourCustom) {
      int x = r.left + 2 * m_margin, cx = r.Width() - 4 * m_margin;
      dc->FillSolidRect(x, r.top, cx, 1, ::GetSysColor(COLOR_BTNSHADOW));
      dc->FillSolidRect(x, r.top + 1, cx, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      // The hover and chosen edges start below the two-pixel etched line, so the line stays
      // visible.
      inner.top += 2;
    }
    if (i == m_chosen && i != m_hover) dc->FillSolidRect(&inner, ::GetSysColor(COLOR_3DLIGHT));
    if (i == kColourDefault) {
      CRect o(r);
      o.DeflateRect(2 * m_margin, 2 * m_margin);
      CBrush shadow(::GetSysColor(COLOR_BTNSHADOW));
      dc->FrameRect(&o, &shadow);
    }
    if (i == m_hover)
      dc->DrawEdge(&inner, BDR_RAISEDINNER, BF_RECT);
    else if (i == m_chosen)
      dc->DrawEdge(&inner, BDR_SUNKENOUTER, BF_RECT);
    CFont* old = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CRect t(inner);
    dc->DrawText(i == kColourDefault ? m_default : m_custom, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (old) dc->SelectObject(old);
  }
  void DrawEntry(CDC* dc, int i, const CRect& r) override {
    // An empty rectangle means the box was left out by Layout.
    if (r.IsRectEmpty()) return;
    if (i >= 0) DrawEntryFrame(dc, i, r);
    if (i == kColourDefault || i == kColourCustom) {
      DrawTextBox(dc, i, r);
      return;
    }
    CRect c(r);
    c.DeflateRect(m_margin + 1, m_margin + 1);
    CBrush brush(kColourTable[i].colour);
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CPen* op = dc->SelectObject(&pen);
    CBrush* ob = dc->SelectObject(&brush);
    dc->Rectangle(&c);
    dc->SelectObject(op);
    dc->SelectObject(ob);
  }
  // The base class walks the 40 cells alone, so the two boxes are painted around that call.
  void PaintAll(CDC* dc) override {
    DrawEntry(dc, kColourDefault, m_rectDefault);
    CPickerPopup::PaintAll(dc);
    DrawEntry(dc, kColourCustom, m_rectCustom);
  }
  // Runs the colour dialog before ending when the custom box is accepted. The pop-up stays alive
  // as the dialog's parent, and cancelling the dialog cancels the whole selection, which restores
  // the initial colour.
  void EndSelection(BOOL ok) override {
    if (ok && m_hover == kColourCustom) {
      // The dialog needs the mouse, which the pop-up would otherwise keep to itself.
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      CColorDialog dlg(m_initial, CC_FULLOPEN | CC_ANYCOLOR, this);
      if (dlg.DoModal() == IDOK)
        m_current = dlg.GetColor();
      else
        ok = FALSE;
    }
    CPickerPopup::EndSelection(ok);
  }

  int m_box;
  CFont m_font;
  CString m_default, m_custom;
  CRect m_rectDefault, m_rectCustom;
};
}  // namespace

CColourPicker::CColourPicker()
    : CPickerButton(CPN_SELCHANGE), m_strDefault("自動"), m_strCustom("その他の色..."), m_nSelectionMode(CP_MODE_BK),
      m_crColourBk(::GetSysColor(COLOR_BTNFACE)), m_crColourText(::GetSysColor(COLOR_BTNTEXT)) {
  // In background mode m_value holds the background colour. In general m_value is the colour being
  // picked and the other one is in its own member; the member of the picked side may be out of
  // date.
  m_value = m_crColourBk;
}

void CColourPicker::Redraw() {
  // Colours can be set before the window exists; they are then shown by its first paint.
  if (m_hWnd) {
    Invalidate(TRUE);
    UpdateWindow();
  }
}

// Writes to m_value if the background is the side being picked, and otherwise to its member.
// SetTextColour mirrors this.
void CColourPicker::SetBkColour(COLORREF colour) {
  if (m_nSelectionMode == CP_MODE_TEXT)
    m_crColourBk = colour;
  else
    m_value = colour;
  Redraw();
}

void CColourPicker::SetTextColour(COLORREF colour) {
  if (m_nSelectionMode == CP_MODE_TEXT)
    m_value = colour;
  else
    m_crColourText = colour;
  Redraw();
}

void CColourPicker::SetPickedColour(COLORREF colour) {
  if (m_nSelectionMode == CP_MODE_TEXT)
    SetTextColour(colour);
  else
    SetBkColour(colour);
}

// Reads both colours before the mode changes, since the mode decides which one m_value stands for.
// Both are then stored and m_value is loaded for the new side, so the button's look stays the same
// and needs no redraw. A mode other than CP_MODE_TEXT counts as background.
void CColourPicker::SetSelectionMode(int mode) {
  COLORREF bk = GetBkColour(), text = GetTextColour();
  m_nSelectionMode = mode == CP_MODE_TEXT ? CP_MODE_TEXT : CP_MODE_BK;
  m_crColourBk = bk;
  m_crColourText = text;
  m_value = m_nSelectionMode == CP_MODE_TEXT ? text : bk;
}

void CColourPicker::DrawValue(CDC* dc, const CRect& inside, BOOL enabled) {
  COLORREF bk = GetBkColour();
  // CLR_DEFAULT is a marker and not a paintable colour, so it shows as the button face; as a text
  // colour it becomes black below.
  dc->FillSolidRect(&inside, (!enabled || bk == CLR_DEFAULT) ? ::GetSysColor(COLOR_BTNFACE) : bk);
  CString caption;
  GetWindowText(caption);
  if (caption.IsEmpty()) return;
  CFont* oldFont = GetFont() ? dc->SelectObject(GetFont()) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  CRect r(inside);
  if (enabled) {
    COLORREF text = GetTextColour();
    dc->SetTextColor(text == CLR_DEFAULT ? RGB(0, 0, 0) : text);
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    // Embossed: the highlight one pixel down-right under the shadow.
    r.OffsetRect(1, 1);
    dc->SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    r.OffsetRect(-1, -1);
    dc->SetTextColor(::GetSysColor(COLOR_3DSHADOW));
    dc->DrawText(caption, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  if (oldFont) dc->SelectObject(oldFont);
}

CPickerPopup* CColourPicker::CreatePopup(const CPoint& at) {
  CColourPopup* p = new CColourPopup(this, (COLORREF)m_value);
  // Layout comes first: it sets the rectangles that CreatePopup uses for the tips and gives the
  // window's size.
  CSize size = p->Layout();
  p->m_chosen = ColourPopupInitial((COLORREF)m_value, !m_strDefault.IsEmpty(), !m_strCustom.IsEmpty());
  if (!p->CreatePopup(at, size)) {
    delete p;
    return nullptr;
  }
  return p;
}

// Moves a picker's value between a dialog and a variable in the direction given by
// m_bSaveAndValidate. The control must already be attached to its picker object; otherwise the
// cast gives null and the variable is left unchanged.
void ExchangePickerValue(CDataExchange* pDX, int nIDC, int& value) {
  CPickerButton* b = dynamic_cast<CPickerButton*>(pDX->m_pDlgWnd->GetDlgItem(nIDC));
  if (!b) return;
  if (pDX->m_bSaveAndValidate)
    value = (int)b->GetValue();
  else
    b->SetValue((DWORD)value);
}

// Works on the side that the picker's mode selects, so the mode has to be set before the exchange.
void ExchangeColourPickerValue(CDataExchange* pDX, int nIDC, COLORREF& colour) {
  CColourPicker* b = dynamic_cast<CColourPicker*>(pDX->m_pDlgWnd->GetDlgItem(nIDC));
  if (!b) return;
  if (pDX->m_bSaveAndValidate)
    colour = b->GetPickedColour();
  else
    b->SetPickedColour(colour);
}
