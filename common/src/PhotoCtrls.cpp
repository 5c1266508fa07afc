// The small controls shared by the photo programs.
#include "PhotoCtrls.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Dib.h"
#include "StrExt.h"
#include "rc/resources.h"

// ---- CRgnButton ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRgnButton, CButton)
  ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CRgnButton::CRgnButton() {}
CRgnButton::~CRgnButton() {
  if (m_hRgn) ::DeleteObject(m_hRgn);
}

// The window starts with an empty rectangle, so the parent must place it afterwards, as
// CRecMoveCtrl::Layout does. The image size is kept for DrawItem; zero there means the bitmap's
// own size.
int CRgnButton::Create(LPCTSTR text, DWORD style, int imageWidth, int imageHeight, CWnd* parent, UINT id) {
  m_nImageWidth = imageWidth;
  m_nImageHeight = imageHeight;
  return CButton::Create(text, style | BS_OWNERDRAW, CRect(0, 0, 0, 0), parent, id);
}

int CRgnButton::CreateWithBitmaps(LPCTSTR text, DWORD style, int imageWidth, int imageHeight, CWnd* parent, UINT id,
                                  UINT normalBitmap, UINT disabledBitmap) {
  // The ids are stored before the window exists, so the first paint already knows them. The
  // bitmaps themselves are loaded later, in DrawItem.
  m_nNormalBitmap = normalBitmap;
  m_nDisabledBitmap = disabledBitmap;
  return Create(text, style, imageWidth, imageHeight, parent, id);
}

void CRgnButton::PreSubclassWindow() {
  // The low four bits of a button's style hold its type. They are cleared first because the types
  // are numbers and not flags: merely adding BS_OWNERDRAW to another type could give a wrong one.
  // This also covers buttons that come from a dialog template.
  ModifyStyle(0x0F, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

// A double click counts as a second press.
void CRgnButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // An owner-drawn button would otherwise take the second of two quick clicks as a double click.
  // Passing it on as WM_LBUTTONDOWN makes the window procedure start a normal press, which ends in
  // its own BN_CLICKED.
  DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CRgnButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // Pictures are loaded at the first paint and then kept. An id of zero means that there is no
  // such picture; one that failed to load is tried again at the next paint.
  if (!m_normal.GetSafeHandle() || !m_disabled.GetSafeHandle()) {
    // The pictures are this library's own.
    rc::ModuleScope own(rc::ThisModule());
    if (!m_normal.GetSafeHandle() && m_nNormalBitmap) m_normal.LoadBitmap(m_nNormalBitmap);
    if (!m_disabled.GetSafeHandle() && m_nDisabledBitmap) m_disabled.LoadBitmap(m_nDisabledBitmap);
  }
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CRect rc = lpDIS->rcItem;
  bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  // A disabled button is never shown pressed, whatever its item state says.
  bool pressed = (lpDIS->itemState & ODS_SELECTED) && !disabled;
  CRgn rgn;
  rgn.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, 10, 10);
  CBrush back(m_crBack);
  dc->FillRgn(&rgn, &back);
  // Without a picture for the disabled state the normal one is used.
  CBitmap* image = disabled && m_disabled.GetSafeHandle() ? &m_disabled : &m_normal;
  if (image->GetSafeHandle()) {
    BITMAP bm = {};
    image->GetBitmap(&bm);
    int w = m_nImageWidth ? m_nImageWidth : bm.bmWidth, h = m_nImageHeight ? m_nImageHeight : bm.bmHeight;
    // The picture is centred and moves two pixels right and down while pressed. A 56 pixel picture
    // in a 72 pixel button starts at 8, or at 10 when pressed.
    int x = rc.left + (rc.Width() - w) / 2 + (pressed ? 2 : 0);
    int y = rc.top + (rc.Height() - h) / 2 + (pressed ? 2 : 0);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(image);
    dc->BitBlt(x, y, w, h, &mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before the DC goes away, since a bitmap can be
    // selected into one DC at a time and is needed again at the next paint.
    mem.SelectObject(old);
  }
  // The edge: each band is what the rounded shape leaves uncovered when it
  // is shifted by n pixels (top-left bands for n > 0, bottom-right for n < 0);
  // the one-pixel bands are drawn last, over the outer pixel of the wider ones.
  auto band = [&](int n, int sysColor) {
    CRgn shifted, part;
    shifted.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, 10, 10);
    shifted.OffsetRgn(n, n);
    // CombineRgn needs a destination region that already exists, so an empty one is created first.
    part.CreateRectRgn(0, 0, 0, 0);
    part.CombineRgn(&rgn, &shifted, RGN_DIFF);
    CBrush brush(::GetSysColor(sysColor));
    dc->FillRgn(&part, &brush);
  };
  // Pressing swaps light and dark, so the raised edge looks sunken. An m_nEdge of 2 draws a
  // two-pixel edge in four colours; other values draw a one-pixel edge in two.
  if (m_nEdge == 2) {
    band(2, pressed ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
    band(-2, pressed ? COLOR_3DLIGHT : COLOR_BTNSHADOW);
    band(1, pressed ? COLOR_BTNSHADOW : COLOR_3DLIGHT);
    band(-1, pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  } else {
    band(1, pressed ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT);
    band(-1, pressed ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW);
  }
  // The rounded shape is the button's window region.
  CRgn shape;
  shape.CreateRoundRectRgn(rc.left, rc.top, rc.right, rc.bottom, 10, 10);
  if (m_hRgn) ::DeleteObject(m_hRgn);
  m_hRgn = (HRGN)shape.Detach();
  SetWindowRgn(m_hRgn, TRUE);
}

// ---- CRecMoveCtrl -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CRecMoveCtrl, CWnd)

BEGIN_MESSAGE_MAP(CRecMoveCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// Bitmaps of the six buttons, in button order: first, previous, next, last,
// previous box, next box.
const UINT kRecMoveBitmaps[6][2] = {{373, 374}, {371, 372}, {369, 370}, {367, 368}, {376, 378}, {375, 377}};
}  // namespace

// The window class is registered once per process and found again by later controls. Failure
// throws, so the function does not return FALSE.
BOOL CRecMoveCtrl::RegisterClass() {
  if (CWnd::IsWindowClassRegistered("NxRecMoveCtrl")) return TRUE;
  if (!CWnd::RegisterWindowClass("NxRecMoveCtrl", nullptr)) AfxThrowResourceException();
  return TRUE;
}

// Registration happens here because the class must exist before a window, or a dialog holding this
// control, is created.
CRecMoveCtrl::CRecMoveCtrl(UINT firstButton, BOOL ownFont) : m_nFirstId(firstButton), m_bOwnFont(ownFont) {
  RegisterClass();
}

CRecMoveCtrl::~CRecMoveCtrl() {}

// Runs when a window is attached, whether it was created in code or comes from a dialog template,
// so the six buttons are made here for both cases.
void CRecMoveCtrl::PreSubclassWindow() {
  CWnd::PreSubclassWindow();
  ModifyStyleEx(0, WS_EX_CLIENTEDGE);
  // The handle test keeps an existing font from being created a second time. Without an own font,
  // OnPaint falls back to the one set on the window.
  if (m_bOwnFont && !m_font.GetSafeHandle()) {
    LOGFONT lf = {};
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
    m_font.CreateFontIndirect(&lf);
  }
  for (int i = 0; i < 6; ++i) {
    int w = i < 4 ? 14 : 56, h = i < 4 ? 14 : 20;
    // The button ids run on from m_nFirstId in array order. OnCommand turns them back into an
    // index by subtraction, so six consecutive ids must be free in this window and the order must
    // not change.
    m_buttons[i].CreateWithBitmaps("", WS_CHILD | WS_VISIBLE, w, h, this, m_nFirstId + i, kRecMoveBitmaps[i][0],
                                   kRecMoveBitmaps[i][1]);
  }
  UpdateButtons();
  Layout();
}

void CRecMoveCtrl::UpdateButtons() {
  if (!m_hWnd) return;
  // The focus is read before the loop, because disabling a button may itself change which window
  // holds the keyboard.
  HWND focus = ::GetFocus();
  bool focusLost = false;
  for (int i = 0; i < 4; ++i) {
    if (!m_buttons[i].m_hWnd) continue;
    // First and previous need a record before the current one, next and last one after it. At
    // position 1 of 5 the first two are off and the other two on. The box buttons are left to
    // EnablePrevBox and EnableNextBox.
    BOOL enable = i < 2 ? m_nPos > 1 : m_nPos < m_nCount;
    m_buttons[i].EnableWindow(enable);
    if (!enable && focus == m_buttons[i].m_hWnd) focusLost = true;
  }
  // Only a button that held the keyboard and is now disabled hands it to
  // the parent; taken from anywhere else, the keyboard would leave the
  // window a person is typing into (a cell editor of the same sheet).
  if (focusLost)
    if (CWnd* parent = GetParent()) parent->SetFocus();
}

// Places the buttons around a free middle part in which OnPaint writes the counter. It may be
// called before the window or the buttons exist, since both are checked.
void CRecMoveCtrl::Layout() {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  int W = rc.Width(), H = rc.Height();
  auto place = [&](int i, int x, int y, int w, int h) {
    if (m_buttons[i].m_hWnd) m_buttons[i].MoveWindow(x, y, w, h);
  };
  if (m_nOneRow) {
    // Each side takes 72 + 24 + 24 = 120 pixels, so the counter has W - 240 pixels left. A control
    // narrower than 240 pixels makes the two groups overlap.
    place(4, 0, 0, 72, H);
    place(0, 72, 0, 24, H);
    place(1, 96, 0, 24, H);
    place(2, W - 120, 0, 24, H);
    place(3, W - 96, 0, 24, H);
    place(5, W - 72, 0, 72, H);
  } else {
    // The box buttons share the upper half and the lower one is divided into sixths. With W = 300
    // the small buttons start at 0, 50, 200 and 250, which leaves 100 to 200 for the counter.
    int h = H / 2, w = W / 6;
    place(4, 0, 0, W / 2, h);
    // The right box takes what integer division leaves over, so no gap appears at an odd width:
    // 301 is split into 150 and 151.
    place(5, W / 2, 0, W - W / 2, h);
    place(0, 0, h, w, h);
    place(1, w, h, w, h);
    place(2, W - 2 * w, h, w, h);
    place(3, W - w, h, w, h);
  }
  Invalidate();
}

void CRecMoveCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  Layout();
}

void CRecMoveCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CFont* old = nullptr;
  if (m_font.GetSafeHandle())
    old = dc.SelectObject(&m_font);
  else if (CFont* f = GetFont())
    old = dc.SelectObject(f);
  CString text;
  text.Format("%d/%d", m_nPos, m_nCount);
  CRect box = rc;
  // In the two-row form the counter belongs to the lower half; this split must match H / 2 in
  // Layout.
  if (!m_nOneRow) box.top = rc.Height() / 2;
  // The counter's old text goes before the new one is drawn.
  dc.FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(text, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (old) dc.SelectObject(old);
  for (int i = 0; i < 4; ++i)
    if (m_buttons[i].m_hWnd) m_buttons[i].Invalidate();
}

// The position is taken as given, without a range check. The notification goes out for calls from
// code too, so a handler of RMN_POSCHANGED that calls SetPos without a condition would call itself
// endlessly.
void CRecMoveCtrl::SetPos(int pos) {
  m_nPos = pos;
  UpdateButtons();
  Notify(m_nCount, m_nPos, RMN_POSCHANGED);
  if (m_hWnd) Invalidate();
}

// The count is kept from falling below the position. With position 7, SetCount(3) stores 7; to
// shorten the list, call SetPos(1) first and then SetCount(3). No notification is sent.
void CRecMoveCtrl::SetCount(int count) {
  m_nCount = std::max(count, m_nPos);
  UpdateButtons();
  if (m_hWnd) Invalidate();
}

void CRecMoveCtrl::EnablePrevBox(BOOL on) {
  if (m_buttons[4].m_hWnd) m_buttons[4].EnableWindow(on);
}

void CRecMoveCtrl::EnableNextBox(BOOL on) {
  if (m_buttons[5].m_hWnd) m_buttons[5].EnableWindow(on);
}

// The receiver is the window set in m_pNotifyWnd, else the owner, else the parent. The structure
// lives on the stack and SendMessage waits for the handler, so a receiver must copy what it wants
// to keep. Without a receiver the result is 0.
LRESULT CRecMoveCtrl::Notify(int count, int position, int code) {
  if (!m_hWnd) return 0;
  CWnd* target = m_pNotifyWnd;
  if (!target) target = GetOwner();
  if (!target) target = GetParent();
  if (!target || !target->m_hWnd) return 0;
  NMRECMOVE nm = {};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  nm.hdr.code = (UINT)code;
  nm.count = count;
  nm.position = position;
  return target->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&nm);
}

BOOL CRecMoveCtrl::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  // Other commands, and notifications other than a click, go on to the base class.
  if (HIWORD(wParam) != BN_CLICKED || id < m_nFirstId || id > m_nFirstId + 5) return CWnd::OnCommand(wParam, lParam);
  int k = (int)(id - m_nFirstId);
  if (k == 4) {
    // The box buttons do not change the position themselves. They report a count and position of
    // zero and leave the move to the receiver, which can answer with SetPos and SetCount.
    Notify(0, 0, RMN_PREVBOX);
    return TRUE;
  }
  if (k == 5) {
    Notify(0, 0, RMN_NEXTBOX);
    return TRUE;
  }
  // The tests keep the position within 1 and m_nCount even if a click arrives at either end: at 5
  // of 5, next leaves 5.
  if (k == 0 && m_nPos > 1) m_nPos = 1;
  if (k == 1 && m_nPos > 1) --m_nPos;
  if (k == 2 && m_nPos < m_nCount) ++m_nPos;
  if (k == 3 && m_nPos < m_nCount) m_nPos = m_nCount;
  // Sent before the buttons are updated, so a handler that changes the position or the count is
  // already reflected in their state. It is also sent when the click changed nothing.
  Notify(m_nCount, m_nPos, RMN_POSCHANGED);
  UpdateButtons();
  Invalidate();
  return TRUE;
}

// ---- CDibStatic -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDibStatic, CStatic)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CDibStatic::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  // A paint callback takes over the whole client area, background included. The CPaintDC is
  // created beforehand in either case, because without it the area would stay invalid and WM_PAINT
  // would keep coming.
  if (m_pPaint) {
    m_pPaint(&dc, rc, m_dwValue);
    return;
  }
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  if (!m_pDib || m_pDib->GetSizeImage() == 0) return;
  CSize size = m_pDib->GetDimensions();
  // The image is drawn in its own size and centred. One larger than the control gets a negative
  // origin: 160 pixels in 100 start at -30, so both sides lose the same amount.
  m_pDib->Draw(&dc, CPoint(rc.left + (rc.Width() - size.cx) / 2, rc.top + (rc.Height() - size.cy) / 2), size);
}

// ---- CNotifyTreeCtrl / CScrollListCtrl ------------------------------------------------------

LRESULT CNotifyTreeCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  int code = 0;
  switch (message) {
    case WM_MOUSEMOVE: code = NTN_MOUSEMOVE; break;
    case WM_LBUTTONDBLCLK: code = NTN_LDBLCLK; break;
    case WM_LBUTTONDOWN: code = NTN_LBUTTONDOWN; break;
    case WM_LBUTTONUP: code = NTN_LBUTTONUP; break;
    case WM_RBUTTONDOWN: code = NTN_RBUTTONDOWN; break;
    case WM_RBUTTONUP: code = NTN_RBUTTONUP; break;
    case WM_KEYDOWN: code = NTN_KEYDOWN; break;
    case WM_KEYUP: code = NTN_KEYUP; break;
    case WM_SETFOCUS: code = NTN_SETFOCUS; break;
    default: break;
  }
  CWnd* target = GetOwner();
  if (!target) target = GetParent();
  if (code && m_hWnd && target && target->m_hWnd) {
    NMNOTIFYTREE nm = {};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
    nm.hdr.code = (UINT)code;
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
      // For key messages wParam is the key code, the low word of lParam the repeat count and the
      // high word the key flags.
      nm.keyCode = (int)wParam;
      nm.repeat = (int)(lParam & 0xFFFF);
      nm.flags = (int)((lParam >> 16) & 0xFFFF);
    } else if (message == WM_SETFOCUS) {
      nm.prevFocus = CWnd::FromHandle((HWND)wParam);
    } else {
      // The casts to short keep the sign, since coordinates are negative when the mouse is
      // captured and left or above the window: 0xFFFB must become -5 and not 65531.
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      // The receiver gets the point in its own client coordinates, not in those of the tree.
      MapWindowPoints(target, &pt, 1);
      nm.flags = (int)wParam;
      nm.x = pt.x;
      nm.y = pt.y;
    }
    target->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&nm);
  }
  return CTreeCtrl::WindowProc(message, wParam, lParam);
}

BOOL CScrollListCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // The base class handles the end of the column drag first; the widths are corrected afterwards.
  BOOL r = CListCtrl::OnNotify(wParam, lParam, pResult);
  if (hdr && hdr->code == (UINT)HDN_ENDTRACK) {
    RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    LVCOLUMN col = {};
    col.mask = LVCF_WIDTH;
    // The loop ends when GetColumn fails past the last column. Columns dragged narrower than 24
    // pixels, even to zero, are set back to 24 so that they can still be seen and grabbed.
    for (int i = 0; GetColumn(i, &col); ++i)
      if (col.cx < 24) SetColumnWidth(i, 24);
  }
  return r;
}

LRESULT CScrollListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Scrolling moves pixels already drawn, which can leave grid lines out of place. One full
  // repaint at the end of the scroll clears them without slowing the scrolling itself.
  if (message == WM_VSCROLL && LOWORD(wParam) == SB_ENDSCROLL && (GetExtendedStyle() & LVS_EX_GRIDLINES))
    Invalidate(TRUE);
  return CListCtrl::WindowProc(message, wParam, lParam);
}

// ---- CDragBar -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDragBar, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

HCURSOR CDragBar::SetMode(int direction, int value) {
  m_nDirection = direction;
  m_nValue = value;
  m_hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(direction == 0 ? IDC_DRAGBAR_WE : IDC_DRAGBAR_NS));
  return m_hCursor;
}

int CDragBar::DistanceTo(CPoint point) const {
  const bool across = m_nDirection == 0;
  // Both points are in the bar's client coordinates. They can be compared because the bar itself
  // stays where it is during the drag and just the outline moves.
  int d = across ? point.x - m_ptStart.x : point.y - m_ptStart.y;
  // The limits are in the parent's client coordinates, like m_rcStart, and an all-zero rectangle
  // means no limits. With a bar from 100 to 104 and limits 50 to 300, a distance of 250 is cut to
  // 196 and one of -80 to -50.
  if (!m_rcLimits.IsRectNull()) {
    // The moved bar stays between the smallest and the largest edge.
    int low = across ? m_rcStart.left : m_rcStart.top;
    int high = across ? m_rcStart.right : m_rcStart.bottom;
    int lowest = across ? m_rcLimits.left : m_rcLimits.top;
    int highest = across ? m_rcLimits.right : m_rcLimits.bottom;
    if (low + d < lowest) d = lowest - low;
    if (high + d > highest) d = highest - high;
  }
  return d;
}

// R2_NOT inverts the pixels, so drawing the same rectangle again restores them. Calls must
// therefore come in pairs with m_rcTrack unchanged in between.
void CDragBar::DrawTrack() {
  CClientDC dc(this);
  int mode = dc.SetROP2(R2_NOT);
  CGdiObject* brush = dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(&m_rcTrack);
  dc.SelectObject(brush);
  dc.SetROP2(mode);
}

void CDragBar::OnLButtonDown(UINT, CPoint point) {
  // Capture brings in the moves and the release even when the mouse leaves the narrow bar.
  SetCapture();
  m_ptStart = point;
  m_bDragging = TRUE;
  m_nDistance = 0;
  GetWindowRect(&m_rcStart);
  // The rectangle is turned into the parent's coordinates, the system in which DistanceTo compares
  // it with m_rcLimits.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&m_rcStart);
  GetClientRect(&m_rcTrack);
  DrawTrack();
}

void CDragBar::OnMouseMove(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the cursor has to be set here
  // during a drag.
  if (m_hCursor && client.PtInRect(point)) ::SetCursor(m_hCursor);
  if (!m_bDragging) return;
  DrawTrack();  // erases the last outline
  m_nDistance = DistanceTo(point);
  // The outline starts again from the bar's own rectangle, because m_nDistance is the whole way
  // from the start and not the step since the last move.
  GetClientRect(&m_rcTrack);
  if (m_nDirection == 0)
    m_rcTrack.OffsetRect(m_nDistance, 0);
  else
    m_rcTrack.OffsetRect(0, m_nDistance);
  DrawTrack();
}

void CDragBar::OnLButtonUp(UINT, CPoint point) {
  // A release without a press on this bar is ignored, since no outline is on the screen that could
  // be erased.
  if (!m_bDragging) return;
  ::ReleaseCapture();
  DrawTrack();
  // The release point counts as the last move (the mouse stops where it
  // was released).
  m_nDistance = DistanceTo(point);
  m_bDragging = FALSE;
  CWnd* target = GetOwner();
  if (!target) target = GetParent();
  // The bar does not move itself. The receiver of DBN_DRAGGED reads the distance from the control
  // and arranges the windows; the message comes after a press without movement too, with a
  // distance of 0.
  if (target) target->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), DBN_DRAGGED), (LPARAM)m_hWnd);
}

BOOL CDragBar::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(m_hCursor ? m_hCursor : ::LoadCursor(nullptr, m_nDirection == 0 ? IDC_SIZEWE : IDC_SIZENS));
  return TRUE;
}

// ---- CColorButton ---------------------------------------------------------------------------

CColorButton::CColorButton() : m_crColor(0x80000000 | COLOR_BTNFACE), m_crText(0x80000000 | COLOR_BTNTEXT) {}

CColorButton::~CColorButton() { m_bitmap.DeleteObject(); }

void CColorButton::PreSubclassWindow() {
  ModifyStyle(0x0F, BS_OWNERDRAW);
  CButton::PreSubclassWindow();
}

// A set top bit marks a system colour whose index is in the low byte: 0x8000000F gives
// COLOR_BTNFACE. Resolving it at each paint lets the button follow a change of the system colours.
// Plain RGB values have a zero top byte and pass unchanged.
COLORREF CColorButton::GetColor(COLORREF encoded) {
  return (encoded & 0x80000000) ? ::GetSysColor((int)(encoded & 0xFF)) : encoded;
}

BOOL CColorButton::SetBitmap(UINT nIDBitmap) {
  // The old bitmap must go first, as a CBitmap can hold a single handle. An id of zero just
  // removes the picture, and the button shows colour and text again.
  m_bitmap.DeleteObject();
  if (!nIDBitmap) return TRUE;
  return m_bitmap.LoadBitmap(nIDBitmap);
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CRect rc = lpDIS->rcItem;
  bool pressed = (lpDIS->itemState & ODS_SELECTED) != 0;
  bool disabled = (lpDIS->itemState & ODS_DISABLED) != 0;
  dc->FillSolidRect(&rc, ::GetSysColor(COLOR_MENU));
  COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), sh = ::GetSysColor(COLOR_BTNSHADOW);
  dc->Draw3dRect(&rc, pressed ? sh : hi, pressed ? hi : sh);
  if (HasBitmap()) {
    CDC mem;
    if (mem.CreateCompatibleDC(dc)) {
      CBitmap* old = mem.SelectObject(&m_bitmap);
      // The picture is taken as 16 by 16 pixels. SRCAND lets the background show through white
      // parts of an enabled button's picture, while a disabled one is copied with its own
      // background.
      dc->BitBlt(rc.left + (rc.Width() - 16) / 2, rc.top + (rc.Height() - 16) / 2, 16, 16, &mem, 0, 0,
                 disabled ? SRCCOPY : SRCAND);
      mem.SelectObject(old);
    }
    // With a bitmap neither the chosen colour nor the caption is drawn.
    return;
  }
  CRect inner = rc;
  // Two pixels are left free on each side so that the colour does not cover the 3D edge.
  inner.DeflateRect(2, 2);
  dc->FillSolidRect(&inner, GetColor(m_crColor));
  CString text;
  GetWindowText(text);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(IsWindowEnabled() ? GetColor(m_crText) : ::GetSysColor(COLOR_GRAYTEXT));
  dc->DrawText(text, &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// ---- CFormTabPage / CFormTabCtrl ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFormTabPage, CDialog)

CFormTabPage::CFormTabPage(UINT nIDTemplate) : CDialog(nIDTemplate, nullptr), m_nTemplate(nIDTemplate) {}

BOOL CFormTabPage::CreatePage(CWnd* pParent) { return CDialog::Create(m_nTemplate, pParent); }

// Null comes back for an index outside the list, and also for an entry that was added without a
// page, so callers test the result.
CFormTabPage* CFormTabCtrl::GetPage(int index) const {
  return index >= 0 && index < (int)m_pages.size() ? m_pages[index].page : nullptr;
}

// An index outside the list appends, and the index really used is returned. Before the control has
// a window the entry is just stored, and CreatePages inserts its tab later.
int CFormTabCtrl::AddPage(CFormTabPage* page, LPCTSTR caption, int index) {
  if (index < 0 || index >= (int)m_pages.size()) index = (int)m_pages.size();
  m_pages.insert(m_pages.begin() + index, Entry{page, caption ? caption : ""});
  if (page && page->m_hWnd) page->m_pOwner = m_pOwner;
  if (m_hWnd) InsertItem(index, caption ? caption : "");
  return index;
}

void CFormTabCtrl::PlacePage(CFormTabPage* page) {
  CRect rc;
  GetClientRect(&rc);
  // AdjustRect with FALSE shrinks the control's area to the part below the tabs. The page is a
  // child of the tab control, so the result can be used for MoveWindow as it is.
  AdjustRect(FALSE, &rc);
  page->MoveWindow(&rc);
}

// Call this once, after the control has its window, for pages added before that. It inserts a tab
// for each stored entry, so a second call, or pages whose tabs AddPage already inserted, would
// give duplicates.
BOOL CFormTabCtrl::CreatePages(CWnd* owner) {
  m_pOwner = owner;
  if (m_pages.empty()) return FALSE;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    InsertItem((int)i, m_pages[i].caption);
    CFormTabPage* page = m_pages[i].page;
    if (page && !page->m_hWnd) {
      // The owner is set before the dialog is created, so it is already there when the page
      // initialises itself.
      page->m_pOwner = owner;
      if (page->CreatePage(this)) PlacePage(page);
    }
  }
  SetCurSel(m_nCurrent < (int)m_pages.size() ? m_nCurrent : 0);
  return TRUE;
}

// Makes one page visible and returns the former index. The order matters: the new page is created
// if needed, the old one is told that it loses its place, the windows are switched, and then the
// new page is told that it is active.
int CFormTabCtrl::SetCurSel(int index) {
  int previous = m_nCurrent;
  m_nCurrent = index;
  // Without a window the index is just remembered; CreatePages selects it later if it is still in
  // range.
  if (!m_hWnd) return previous;
  CFormTabPage* page = GetPage(index);
  if (page && !page->m_hWnd) {
    page->m_pOwner = m_pOwner;
    if (page->CreatePage(this)) PlacePage(page);
  }
  if (CFormTabPage* old = previous >= 0 ? GetPage(previous) : nullptr)
    if (old->m_hWnd) old->OnDeactivatePage();
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i].page && m_pages[i].page->m_hWnd)
      m_pages[i].page->ShowWindow((int)i == index ? SW_SHOW : SW_HIDE);
  if (page && page->m_hWnd) page->OnActivatePage();
  return previous;
}

BOOL CFormTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == (UINT)TCN_SELCHANGE) {
      // The base class is asked because the tab control has already moved its own selection, while
      // m_nCurrent still holds the former page that SetCurSel must deactivate.
      int sel = CTabCtrl::GetCurSel();
      if (sel >= 0) SetCurSel(sel);
      if (pResult) *pResult = 0;
      return FALSE;  // the parent sees the notification too
    }
  }
  return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// Pages without a window are skipped, as they have no controls to exchange data with. The results
// are not combined, so a page that fails validation does not stop the next ones.
void CFormTabCtrl::UpdatePages(BOOL bSaveAndValidate) {
  for (const Entry& e : m_pages)
    if (e.page && e.page->m_hWnd) e.page->UpdateData(bSaveAndValidate);
}

// ---- Printing helpers ---------------------------------------------------------------------------

CString GetPaperName(int paperSize) {
  static const struct {
    int code;
    const char* name;
  } kPapers[] = {{1, "レター"}, {5, "リーガル"}, {8, "A3"}, {9, "A4"}, {11, "A5"}, {12, "B4 (JIS)"},
                 {13, "B5 (JIS)"}, {43, "はがき"}, {66, "A2"}, {70, "A6"}, {88, "B6 (JIS)"}};
  for (const auto& p : kPapers)
    if (p.code == paperSize) return p.name;
  return "サイズ不明の用紙";
}

// The target is given by its longer edge: a size of 640 by 480 asks for 640. If the direct
// conversion fails, the image is first brought to 1280 and that result to 640. Returns 1 on
// success and 0 when both ways fail or the size is empty.
int ReducePrintImage(CDib& dst, CDib& src, CSize size) {
  int longer = std::max(size.cx, size.cy);
  if (longer <= 0) return 0;
  if (GraphUtil::ConvThumbnail(dst, src, longer, 24)) return 1;
  CDib half;
  if (GraphUtil::ConvThumbnail(half, src, longer * 2, 24) && GraphUtil::ConvThumbnail(dst, half, longer, 24)) return 1;
  return 0;
}

// Tells what cutting text after length bytes would hit: 2 inside a double-byte character, 1 right
// before one, 0 elsewhere or at the end of the text. With "A" followed by one double-byte
// character, length 1 gives 1, length 2 gives 2 and length 3 gives 0.
int GetDbcsCutState(const char* text, int length) {
  if (!text || length <= 0) return 0;
  int i = 0;
  while (text[i] && i < length) i += (IsSjisLead((unsigned char)text[i]) && text[i + 1]) ? 2 : 1;
  // The scan moves by whole characters, so it can pass length only when a double-byte character
  // begins on the last byte before the cut.
  if (i > length) return 2;
  return text[i] && IsSjisLead((unsigned char)text[i]) ? 1 : 0;
}
