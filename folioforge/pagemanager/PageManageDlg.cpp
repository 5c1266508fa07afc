#include "PageManageDlg.h"

#include <algorithm>
#include <memory>

#include "AlbumDoc.h"
#include "AlbumObjects.h"
#include "ApiCursors.h"
#include "LayoutDialogs.h"
#include "TemplateFile.h"
#include "PageList.h"
#include "PageThumbnail.h"

namespace {

const struct {
  int cellWidth, cellHeight, thumb;
} kSizes[3] = {{64, 84, 39}, {96, 116, 71}, {128, 148, 103}};

const COLORREF kMove = RGB(220, 0, 0);
const COLORREF kCopy = RGB(0, 0, 220);

int Modifier(UINT nFlags) {
  if (nFlags & MK_CONTROL) return MK_CONTROL;
  if (nFlags & MK_SHIFT) return MK_SHIFT;
  return 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPageManageDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_CONTEXTMENU()
  ON_COMMAND(32978, OnCmdNewPage)
  ON_COMMAND(32977, OnCmdInsertBlankPage)
  ON_COMMAND(32976, OnCmdDeletePages)
  ON_COMMAND(32957, OnCmdRefreshThumbnails)
  ON_COMMAND(33009, OnCmdSelectAll)
  ON_COMMAND(33010, OnCmdInvertSelection)
  ON_COMMAND_RANGE(5000, 5002, OnForwardCommand)
  ON_COMMAND_RANGE(32958, 32958, OnForwardCommand)
  ON_COMMAND(33040, OnAutoLayout)
  ON_COMMAND(33041, OnTemplateLayout)
  ON_UPDATE_COMMAND_UI(32977, OnUpdateNeedsOne)
  ON_UPDATE_COMMAND_UI(32976, OnUpdateNeedsSelection)
  ON_UPDATE_COMMAND_UI(33040, OnUpdateNeedsSelection)
  ON_UPDATE_COMMAND_UI(33041, OnUpdateNeedsSelection)
END_MESSAGE_MAP()

CPageManageDlg::CPageManageDlg(CPageManagerHost* pHost) : m_pHost(pHost) {}

CPageManageDlg::~CPageManageDlg() {
  for (CPageThumbnail* e : m_entries) delete e;
  m_entries.clear();
}

BOOL CPageManageDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  int index = AfxGetApp() ? (int)AfxGetApp()->GetProfileInt("Env", "ThumbSize", 1) : 1;
  ApplyThumbSize(index);
  return TRUE;
}

// The page manager's messages stand over the page manager: the box is
// owned by it, and so centred on it, rather than on the main window.
int CPageManageDlg::CenteredMessage(LPCTSTR text, UINT type) { return MessageBox(text, nullptr, type); }

void CPageManageDlg::OnDestroy() {
  if (AfxGetApp()) AfxGetApp()->WriteProfileInt("Env", "ThumbSize", GetThumbSizeIndex());
  FreeEntries();
  CDialog::OnDestroy();
}

LRESULT CPageManageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRebuildMessage) {
    RebuildAll();
    return 0;
  }
  if (message == WM_SETREDRAW) {
    // Switched off while pages are changed in bulk: the grid is not drawn
    // and no loader starts until it is switched on again.
    m_redrawEnabled = wParam != 0;
  }
  if (message == kThumbnailReady) {
    // A loader finished: its cell is drawn by the next paint.
    CRect cell = CellRect((int)wParam);
    InvalidateRect(&cell, FALSE);
    return 0;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- sizes and geometry ----------------------------------------------------------------

void CPageManageDlg::ApplyThumbSize(int index) {
  if (index < 0 || index > 2) return;
  m_cellWidth = kSizes[index].cellWidth;
  m_cellHeight = kSizes[index].cellHeight;
  m_thumbWidth = m_thumbHeight = kSizes[index].thumb;
}

void CPageManageDlg::SetThumbSize(int index) {
  ApplyThumbSize(index);
  RebuildAll();
}

int CPageManageDlg::GetThumbSizeIndex() const { return m_cellWidth == 64 ? 0 : m_cellWidth == 128 ? 2 : 1; }

PageGridGeometry CPageManageDlg::Geometry(int W, int H, int cw, int ch) {
  PageGridGeometry g;
  g.columns = W - cw - 2 > 0 ? W / (cw + 2) : 1;
  g.visibleRows = H - ch - 2 > 0 ? H / (ch + 2) + 1 : 1;
  g.fullRows = H - ch - 3 >= 0 ? H / (ch + 2) : 1;
  if (g.columns < 1) g.columns = 1;
  if (g.fullRows < 1) g.fullRows = 1;
  return g;
}

int CPageManageDlg::ScrollMaximum(int N, int W, int H, int cw, int ch) {
  PageGridGeometry g = Geometry(W, H, cw, ch);
  int V = g.visibleRows * g.columns;
  // The last page's cell as if the grid were not scrolled.
  int k = N - 1;
  int right = (k % g.columns) * (cw + 2) + 2 + cw, bottom = (k / g.columns) * (ch + 2) + 2 + ch;
  BOOL inside = N <= 0 || (right <= W && bottom <= H) || H < ch + 2;
  if (V >= N) return inside ? 0 : 1;
  return (N - V + g.columns - 1) / g.columns + (inside ? 0 : 1);
}

CRect CPageManageDlg::CellRect(int page) const {
  CRect client;
  GetClientRect(&client);
  PageGridGeometry g = Geometry(client.Width(), client.Height(), m_cellWidth, m_cellHeight);
  int k = page - m_scrollPos * g.columns - 1;
  // Rows above the top give negative positions.
  int row = k >= 0 ? k / g.columns : -((-k + g.columns - 1) / g.columns);
  int col = k - row * g.columns;
  int left = col * (m_cellWidth + 2) + 2, top = row * (m_cellHeight + 2) + 2;
  return CRect(left, top, left + m_cellWidth, top + m_cellHeight);
}

int CPageManageDlg::HitTest(CPoint pt) const {
  int count = m_pHost ? m_pHost->GetPageCount() : 0;
  for (int n = 1; n <= count; ++n)
    if (CellRect(n).PtInRect(pt)) return n;
  return -1;
}

void CPageManageDlg::UpdateScrollRange() {
  CRect client;
  GetClientRect(&client);
  int N = m_pHost ? m_pHost->GetPageCount() : 0;
  m_scrollMax = ScrollMaximum(N, client.Width(), client.Height(), m_cellWidth, m_cellHeight);
  if (m_scrollPos > m_scrollMax) m_scrollPos = m_scrollMax;
  if (m_scrollPos < 0) m_scrollPos = 0;
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  si.nMax = m_scrollMax;
  si.nPage = 1;
  si.nPos = m_scrollPos;
  SetScrollInfo(SB_VERT, &si, TRUE);
}

// ---- entries ----------------------------------------------------------------------------

CPageThumbnail* CPageManageDlg::NewEntry(int page) {
  auto* e = new CPageThumbnail;
  e->m_page = page;
  e->m_cellWidth = m_cellWidth;
  e->m_cellHeight = m_cellHeight;
  e->m_thumbWidth = m_thumbWidth;
  e->m_thumbHeight = m_thumbHeight;
  return e;
}

void CPageManageDlg::StopAndRelease(CPageThumbnail* e) {
  e->Stop();
  e->m_ready = 0;
  e->ReleaseImages();
}

void CPageManageDlg::FreeEntries() {
  CWaitCursor wait;
  for (CPageThumbnail* e : m_entries) {
    e->Stop();
    e->ReleaseImages();
    delete e;
  }
  m_entries.clear();
  m_selection.RemoveAll();
}

void CPageManageDlg::CreateEntries() {
  FreeEntries();
  int count = m_pHost ? m_pHost->GetPageCount() : 0;
  for (int n = 1; n <= count; ++n) m_entries.push_back(NewEntry(n));
  m_selection.RemoveAll();
}

void CPageManageDlg::RebuildAll() {
  if (GetSafeHwnd()) {
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 255));
  }
  CreateEntries();
  Redraw();
}

void CPageManageDlg::RefreshPageRange(int from, int to) {
  int a = from == -1 ? 1 : from + 1;
  int b = to == -1 ? (int)m_entries.size() : to + 1;
  if (a > b) std::swap(a, b);
  for (CPageThumbnail* e : m_entries)
    if (e->m_page >= a && e->m_page <= b) StopAndRelease(e);
  if (m_redrawEnabled) Redraw();
}

void CPageManageDlg::SyncPageEntries(int after) {
  if (m_entries.empty()) {
    CreateEntries();
  } else {
    int count = m_pHost ? m_pHost->GetPageCount() : 0;
    int first = after == -1 ? 1 : after + 1;
    for (CPageThumbnail* e : m_entries)
      if (e->m_page >= first && e->m_page <= count) StopAndRelease(e);
    for (int n = m_entries.back()->m_page + 1; n <= count; ++n) m_entries.push_back(NewEntry(n));
  }
  if (m_redrawEnabled) Redraw();
}

void CPageManageDlg::Refresh() {
  m_selection.RemoveAll();
  Redraw();
}

void CPageManageDlg::EnsureVisible(int page) {
  CRect client;
  GetClientRect(&client);
  if (m_scrollMax > 0) {
    CRect cell = CellRect(page);
    CRect both;
    both.IntersectRect(&cell, &client);
    if (both != cell) {
      PageGridGeometry g = Geometry(client.Width(), client.Height(), m_cellWidth, m_cellHeight);
      int row = (page - 1) / g.columns;
      if (row < m_scrollPos)
        m_scrollPos = row;
      else
        m_scrollPos = row + 1 - g.fullRows;
      if (m_scrollPos > m_scrollMax) m_scrollPos = m_scrollMax;
      if (m_scrollPos < 0) m_scrollPos = 0;
    }
  }
  Redraw();
}

// ---- drawing -------------------------------------------------------------------------------

void CPageManageDlg::Redraw() {
  if (!GetSafeHwnd() || !m_redrawEnabled) return;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (m_loading) {
    dc.FillSolidRect(&client, RGB(255, 255, 255));
    return;
  }
  if (!IsWindowVisible()) return;
  UpdateScrollRange();
  PageGridGeometry g = Geometry(client.Width(), client.Height(), m_cellWidth, m_cellHeight);
  int firstVisible = m_scrollPos * g.columns + 1, lastVisible = m_scrollPos * g.columns + g.visibleRows * g.columns;
  for (CPageThumbnail* e : m_entries) {
    e->m_selected = m_selection.Contains(e->m_page);
    if (e->m_page < firstVisible || e->m_page > lastVisible) continue;
    CRect r = CellRect(e->m_page);
    e->SetCell(this, r.left, r.top, r.right, r.bottom);
    e->Show(&dc);
  }
  int count = m_pHost ? m_pHost->GetPageCount() : 0;
  for (int n = std::max(count + 1, firstVisible); n <= lastVisible; ++n) {
    CRect r = CellRect(n);
    r.right += 2;
    r.bottom += 2;
    dc.FillSolidRect(&r, RGB(255, 255, 255));
  }
  if (m_markVisible) DrawMark(&dc);
}

void CPageManageDlg::DrawMark(CDC* pDC) {
  // The insertion mark: a red arrow for a move, a blue one for a copy, with
  // a black bar on the side the pages go.
  BOOL small = GetThumbSizeIndex() == 0;
  int w = small ? 16 : 38, h = small ? 16 : 40;
  // 0 move before, 1 copy before, 2 move after, 3 copy after; 4 to 7 the
  // same in a single column, where the pages go above or below.
  int index = m_markIndex;
  BOOL copy = index % 2 == 1, after = index % 4 >= 2, vertical = index >= 4;
  COLORREF colour = copy ? kCopy : kMove;
  CRect r(m_markX, m_markY, m_markX + w, m_markY + h);
  CBrush brush(colour);
  CBrush* old = pDC->SelectObject(&brush);
  CPen pen(PS_SOLID, 1, colour);
  CPen* oldPen = pDC->SelectObject(&pen);
  POINT tri[3];
  if (!vertical) {
    int tip = after ? r.left : r.right - 3, back = after ? r.right - 3 : r.left;
    tri[0] = {tip, r.top + h / 2};
    tri[1] = {back, r.top + h / 4};
    tri[2] = {back, r.top + 3 * h / 4};
    pDC->FillSolidRect(after ? r.right - 3 : r.left, r.top, 3, h, RGB(0, 0, 0));
  } else {
    int tip = after ? r.top : r.bottom - 3, back = after ? r.bottom - 3 : r.top;
    tri[0] = {r.left + w / 2, tip};
    tri[1] = {r.left + w / 4, back};
    tri[2] = {r.left + 3 * w / 4, back};
    pDC->FillSolidRect(r.left, after ? r.bottom - 3 : r.top, w, 3, RGB(0, 0, 0));
  }
  pDC->Polygon(tri, 3);
  pDC->SelectObject(oldPen);
  pDC->SelectObject(old);
}

void CPageManageDlg::OnPaint() {
  { CPaintDC dc(this); }
  Redraw();
}

HBRUSH CPageManageDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  static CBrush* white = new CBrush(RGB(255, 255, 255));
  if (pWnd == this) return (HBRUSH)white->GetSafeHandle();
  return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

void CPageManageDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CPageManageDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  int pos = m_scrollPos;
  BOOL move = TRUE;
  switch (nSBCode) {
    case SB_LINEUP:
    case SB_PAGEUP: pos -= 1; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: pos += 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = (int)nPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = m_scrollMax; break;
    default: move = FALSE; break;
  }
  if (move) {
    m_scrollPos = std::max(0, std::min(pos, m_scrollMax));
    SetScrollPos(SB_VERT, m_scrollPos, TRUE);
  }
  Redraw();
  CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CPageManageDlg::OnMouseWheel(UINT, short zDelta, CPoint) {
  int pos = m_scrollPos + (zDelta < 0 ? 1 : -1);
  pos = std::max(0, std::min(pos, m_scrollMax));
  if (pos != m_scrollPos) {
    m_scrollPos = pos;
    SetScrollPos(SB_VERT, m_scrollPos, TRUE);
    Redraw();
  }
  return TRUE;
}

// ---- selection ----------------------------------------------------------------------------

void CPageManageDlg::SelectSingle(int page) {
  if (!m_selection.Contains(page)) {
    m_selection.RemoveAll();
    if (!m_pHost->IsEditLocked()) m_selection.Add(page);
  }
  m_anchor = page;
}

void CPageManageDlg::ToggleSelect(int page) {
  if (m_pHost->IsEditLocked()) {
    m_selection.RemoveAll();
    m_anchor = page;
    return;
  }
  if (m_selection.Contains(page)) {
    m_selection.Remove(page);
    m_anchor = m_selection.First();
    m_pressState = 0;
  } else {
    m_selection.Add(page);
    m_anchor = page;
  }
}

void CPageManageDlg::SelectRange(int page) {
  if (m_pHost->IsEditLocked()) {
    m_selection.RemoveAll();
  } else if (m_anchor > 0) {
    m_selection.RemoveAll();
    for (int n = std::min(m_anchor, page); n <= std::max(m_anchor, page); ++n) m_selection.Add(n);
  } else {
    m_selection.RemoveAll();
    m_selection.Add(page);
  }
  m_anchor = page;
}

void CPageManageDlg::SelectByModifier(int page, UINT nFlags) {
  switch (Modifier(nFlags)) {
    case MK_CONTROL: ToggleSelect(page); break;
    case MK_SHIFT: SelectRange(page); break;
    default: SelectSingle(page); break;
  }
}

// ---- moving and copying ------------------------------------------------------------------

void CPageManageDlg::MovePages(int t) {
  CWaitCursor wait;
  if (m_anchor == t) return;
  BOOL anchorBefore = m_anchor < t;
  int p = anchorBefore ? t + 1 : t;
  m_selection.Sort(true);
  std::vector<int> below, from;
  for (int n : m_selection.Pages()) (n < t ? below : from).push_back(n);
  if (CQVDoc* doc = m_pHost->GetDocument()) doc->SaveUndo(TRUE, TRUE);
  int q = p;
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    int page = *it;
    m_pHost->MovePage(page, q);
    if (anchorBefore)
      RefreshPageRange(page - 1, q - 2);
    else
      RefreshPageRange(page - 1, q - 1);
    --q;
  }
  q = p;
  for (int page : from) {
    m_pHost->MovePage(page, q);
    RefreshPageRange(page - 1, q - 1);
    ++q;
  }
  int first = p + (int)from.size() - m_selection.GetCount();
  if (first > 0) m_pHost->SetCurrentPage(first);
  m_selection.RemoveAll();
  m_anchor = 0;
}

void CPageManageDlg::CopyPages(int t) {
  CWaitCursor wait;
  if (m_anchor == t) return;
  int p = m_anchor < t ? t + 1 : t;
  m_selection.Sort(true);
  std::vector<int> below, from;
  for (int n : m_selection.Pages()) (n < p ? below : from).push_back(n);
  if (CQVDoc* doc = m_pHost->GetDocument()) doc->SaveUndo(TRUE, TRUE);
  int q = p;
  for (auto it = below.rbegin(); it != below.rend(); ++it) {
    m_pHost->CopyPage(*it, p);
    SyncPageEntries(*it - 1);
    ++q;
  }
  for (int page : from) {
    m_pHost->CopyPage(page - p + q, q);
    SyncPageEntries(q - 1);
    ++q;
  }
  m_selection.RemoveAll();
  m_anchor = 0;
}

// ---- the mouse ------------------------------------------------------------------------------

void CPageManageDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  int n = HitTest(point);
  if (n < 0) {
    m_pressState = 0;
    m_anchor = 0;
    m_selection.RemoveAll();
  } else {
    m_pressState = 1;
    CRect r = CellRect(n);
    m_dragOffset = CPoint(r.left - point.x, r.top - point.y);
    SetCapture();
    SelectByModifier(n, nFlags);
  }
  m_outlineHidden = 1;
  m_lastTarget = -1;
  Redraw();
  CDialog::OnLButtonDown(nFlags, point);
}

void CPageManageDlg::EraseOutline() {
  if (m_outlineHidden) return;
  m_outlineHidden = 1;
  // The outline is drawn inverted: drawing it again takes it away.
  CClientDC dc(this);
  dc.DrawFocusRect(&m_lastOutline);
}

void CPageManageDlg::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_pressState != 1) return;
  if (m_pHost->IsEditLocked()) {
    Redraw();
    return;
  }
  if (nFlags & MK_RBUTTON) {
    EraseOutline();
    m_pressState = 0;
    m_markVisible = 0;
    Redraw();
    return;
  }
  CRect client;
  GetClientRect(&client);
  if (m_scrollMax > 0) {
    if (point.y < client.top && m_scrollPos > 0) {
      SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_scrollPos - 1), 0);
      SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    } else if (point.y >= client.bottom && m_scrollPos < m_scrollMax) {
      SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, m_scrollPos + 1), 0);
      SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
    }
  }
  CRect outline(point + m_dragOffset, CSize(m_cellWidth, m_cellHeight));
  int t = HitTest(point);
  if (t == m_anchor || t < 0) {
    m_markVisible = 0;
  } else {
    m_markVisible = 1;
    m_markIndex = (nFlags & MK_CONTROL) ? 1 : 0;
    BOOL small = GetThumbSizeIndex() == 0;
    int w = small ? 16 : 38, h = small ? 16 : 40;
    CRect cell = CellRect(t);
    BOOL oneColumn = Geometry(client.Width(), client.Height(), m_cellWidth, m_cellHeight).columns == 1;
    BOOL before = t < m_anchor;
    if (!before) m_markIndex += 2;
    if (oneColumn) m_markIndex += 4;
    if (!oneColumn) {
      m_markX = before ? cell.left : cell.right - w;
      m_markY = cell.top + cell.Height() / 2 - h / 2;
    } else {
      m_markX = cell.left + cell.Width() / 2 - w / 2;
      m_markY = before ? cell.top : cell.bottom - h;
    }
  }
  CClientDC dc(this);
  if (m_outlineHidden) {
    dc.DrawFocusRect(&outline);
  } else {
    dc.DrawFocusRect(&m_lastOutline);
    if (t != m_lastTarget || nFlags != m_lastFlags) Redraw();
    dc.DrawFocusRect(&outline);
  }
  m_outlineHidden = 0;
  m_lastOutline = outline;
  m_lastTarget = t;
  m_lastFlags = nFlags;
}

void CPageManageDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  m_markVisible = 0;
  if (m_pressState == 1) {
    EraseOutline();
    int t = HitTest(point);
    if (m_pHost->IsEditLocked()) {
      // Only a release over the pressed page does something: it shows it.
      if (t > 0 && t == m_anchor && t != m_pHost->GetCurrentPage()) {
        m_selection.RemoveAll();
        m_pHost->SetCurrentPage(t);
        Redraw();
      } else if (t < 0) {
        Redraw();
      }
    } else if (t < 0) {
      Redraw();
    } else {
      m_redrawEnabled = 0;
      int mod = Modifier(nFlags);
      int anchor = m_anchor;
      if (mod == MK_SHIFT) {
        MovePages(t);
      } else if (mod == MK_CONTROL) {
        CopyPages(t);
      } else if (anchor == t) {
        m_selection.RemoveAll();
        m_selection.Add(t);
        if (m_pHost->GetCurrentPage() != t) m_pHost->SetCurrentPage(t);
      } else {
        MovePages(t);
      }
      m_redrawEnabled = 1;
      if (anchor == t) {
        Redraw();
      } else {
        if (m_pHost->GetCurrentPage() != t) m_pHost->SetCurrentPage(t);
        EnsureVisible(t);
      }
    }
  }
  if (GetCapture() == this) ReleaseCapture();
  m_pressState = 0;
  CDialog::OnLButtonUp(nFlags, point);
}

void CPageManageDlg::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_pressState == 1) {
    EraseOutline();
    m_pressState = 0;
    m_markVisible = 0;
    Redraw();
    return;
  }
  int n = HitTest(point);
  if (n > 0) {
    SelectByModifier(n, nFlags);
    Redraw();
  }
}

void CPageManageDlg::OnContextMenu(CWnd*, CPoint point) {
  if (m_pHost->IsEditLocked()) return;
  CMenu menu;
  if (!menu.LoadMenu(232)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  int selected = m_selection.GetCount();
  popup->EnableMenuItem(32977, MF_BYCOMMAND | (selected == 1 ? MF_ENABLED : MF_GRAYED));
  for (UINT id : {32976u, 33040u, 33041u})
    popup->EnableMenuItem(id, MF_BYCOMMAND | (selected > 0 ? MF_ENABLED : MF_GRAYED));
  int size = GetThumbSizeIndex();
  for (int i = 0; i < 3; ++i) popup->CheckMenuItem(5000 + i, MF_BYCOMMAND | (i == size ? MF_CHECKED : MF_UNCHECKED));
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CPageManageDlg::OnForwardCommand(UINT nID) {
  if (CWnd* target = m_pHost->GetCommandTarget()) target->SendMessage(WM_COMMAND, nID, 0);
}

void CPageManageDlg::OnUpdateNeedsOne(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection.GetCount() == 1); }
void CPageManageDlg::OnUpdateNeedsSelection(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection.GetCount() > 0); }

// ---- commands -----------------------------------------------------------------------------

void CPageManageDlg::OnNewPage() {
  if (m_pHost->IsEditLocked()) return;
  int n = m_pHost->GetPageCount();
  m_pHost->InsertBlankPage(0);
  m_pressState = 0;
  m_anchor = 0;
  m_selection.RemoveAll();
  SyncPageEntries(n);
  EnsureVisible(n + 1);
}

void CPageManageDlg::OnInsertBlankPage() {
  if (m_pHost->IsEditLocked()) return;
  if (m_selection.GetCount() != 1) {
    CenteredMessage("空白ページの挿入位置を選択してください", MB_OK);
    return;
  }
  int p = m_selection.First();
  m_pHost->InsertBlankPage(p);
  m_pressState = 0;
  m_anchor = 0;
  m_selection.RemoveAll();
  SyncPageEntries(p - 1);
  EnsureVisible(p);
}

void CPageManageDlg::OnDeleteSelectedPages() {
  if (m_pHost->IsEditLocked()) return;
  if (m_selection.GetCount() == 0) {
    CenteredMessage("削除するページが指定されていません", MB_OK | MB_ICONINFORMATION);
    return;
  }
  if (MessageBox("選択されているページを削除しますか？", "削除の確認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  CQVDoc* doc = m_pHost->GetDocument();
  CPageListObject* pages = m_pHost->GetPages();
  if (!doc || !pages) return;
  doc->SaveUndo(TRUE, TRUE);
  m_selection.Sort(false);
  int current = m_pHost->GetCurrentPage();
  int before = 0, lowest = 0;
  m_redrawEnabled = 0;
  for (int page : m_selection.Pages()) {
    if (page < 1 || page > pages->GetCount()) continue;
    if (pages->DeletePage(page - 1, FALSE)) {
      if (page <= current) ++before;
      lowest = page;
      doc->SetModifiedFlag(TRUE);
    }
  }
  m_redrawEnabled = 1;
  m_selection.RemoveAll();
  m_pHost->SetCurrentPage(std::max(1, current - before));
  m_anchor = 0;
  if (lowest > 0) SyncPageEntries(lowest - 1);
}

void CPageManageDlg::OnRefreshSelectedThumbnails() {
  if (m_selection.GetCount() == 0) {
    CenteredMessage("更新するサムネイルが指定されていません", MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_selection.Sort(true);
  m_redrawEnabled = 0;
  for (int page : m_selection.Pages()) RefreshPageRange(page - 1, page - 1);
  m_redrawEnabled = 1;
  m_selection.RemoveAll();
  m_anchor = 0;
  Redraw();
}

void CPageManageDlg::OnSelectAll() {
  m_selection.RemoveAll();
  for (int n = 1; n <= (int)m_entries.size(); ++n) m_selection.Add(n);
  Redraw();
}

void CPageManageDlg::OnInvertSelection() {
  if (m_selection.GetCount() == 0) return OnSelectAll();
  CPageNumberList inverted;
  for (int n = 1; n <= (int)m_entries.size(); ++n)
    if (!m_selection.Contains(n)) inverted.Add(n);
  m_selection = inverted;
  Redraw();
}

// ---- layout change of the selected pages ------------------------------------------------

BOOL CPageManageDlg::ChooseDivision(int& columns, int& rows) {
  CPageListObject* pages = m_pHost->GetPages();
  if (!pages) return FALSE;
  CLayoutPageSelDlg dlg(this);
  dlg.m_pPageNumbers = &m_selection.Pages();
  dlg.m_pPages = pages;
  if (dlg.DoModal() != IDOK) return FALSE;
  columns = dlg.m_columns;
  rows = dlg.m_rows;
  return columns > 0 && rows > 0;
}

void CPageManageDlg::OnAutoLayout() {
  int c = 0, r = 0;
  if (m_selection.GetCount() == 0 || !ChooseDivision(c, r)) return;
  AUTOCARDINFO info;
  int choice = 0;
  if (!m_pHost->RunAutoLayoutDialog(this, c, r, info, choice)) return;
  ApplyAutoLayout(info, choice, c, r);
}

void CPageManageDlg::OnTemplateLayout() {
  int c = 0, r = 0;
  if (m_selection.GetCount() == 0 || !ChooseDivision(c, r)) return;
  CString path;
  if (!m_pHost->RunTemplateLayoutDialog(this, c, r, path)) return;
  ApplyTemplateLayout(path);
}

std::vector<int> CPageManageDlg::LayCards(const CCardObject* pOdd, const CCardObject* pEven, int columns, int rows) {
  std::vector<int> changed;
  CPageListObject* pages = m_pHost->GetPages();
  if (!pages) return changed;
  for (int page : m_selection.Pages()) {
    int c = 0, r = 0;
    if (!pages->GetPage(page - 1)) continue;
    pages->GetPageLayout(page - 1, &c, &r);
    if (c != columns || r != rows) continue;
    changed.push_back(page);
    const CCardObject* tpl = page % 2 ? pOdd : pEven;
    for (int n = 0; n < columns * rows; ++n)
      if (CCardObject* card = pages->GetCard(page - 1, n)) CTemplateFile::ApplyTemplate(tpl, card);
  }
  if (!changed.empty()) m_pHost->GetDocument()->SetModifiedFlag(TRUE);
  return changed;
}

void CPageManageDlg::AfterLayoutChange(const std::vector<int>& changed, int columns, int rows) {
  m_pHost->RefreshDatabaseTexts();
  CPageListObject* pages = m_pHost->GetPages();
  int current = m_pHost->GetCurrentPage(), c = 0, r = 0;
  if (pages && current > 0) pages->GetPageLayout(current - 1, &c, &r);
  if (c == columns && r == rows) m_pHost->SetCurrentPage(current);
  for (int page : changed) RefreshPageRange(page - 1, page - 1);
}

BOOL CPageManageDlg::ApplyAutoLayout(const AUTOCARDINFO& info, int choice, int columns, int rows) {
  CQVDoc* doc = m_pHost->GetDocument();
  if (!doc) return FALSE;
  doc->SaveUndo(TRUE, TRUE);
  CWaitCursor wait;
  std::unique_ptr<CCardObject> normal(CTemplateFile::CreateAutoCard(info, columns, rows, 0));
  std::unique_ptr<CCardObject> mirrored(CTemplateFile::CreateAutoCard(info, columns, rows, 1));
  if (!normal || !mirrored) return FALSE;
  const CCardObject* odd = choice == 2 || choice == 3 ? mirrored.get() : normal.get();
  const CCardObject* even = choice == 1 || choice == 3 ? mirrored.get() : normal.get();
  std::vector<int> changed = LayCards(odd, even, columns, rows);
  normal->Children().RemoveAll(TRUE);
  mirrored->Children().RemoveAll(TRUE);
  AfterLayoutChange(changed, columns, rows);
  return !changed.empty();
}

BOOL CPageManageDlg::ApplyTemplateLayout(const char* path) {
  CTemplateFile file;
  int columns = 0, rows = 0;
  std::unique_ptr<CCardObject> tpl(file.ReadTemplateFile(path, &columns, &rows, 1));
  if (!tpl) return FALSE;
  std::vector<int> changed;
  // Texts of construction data are refreshed from the open construction.
  if (OpenCon(m_pHost->GetConstruction()) > 0) {
    if (CQVDoc* doc = m_pHost->GetDocument()) doc->SaveUndo(TRUE, TRUE);
    changed = LayCards(tpl.get(), tpl.get(), columns, rows);
    CloseCon();
  }
  tpl->Children().RemoveAll(TRUE);
  AfterLayoutChange(changed, columns, rows);
  return !changed.empty();
}
