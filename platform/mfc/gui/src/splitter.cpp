// Static splitter windows: a grid of panes with bars between them that the
// user drags. Panes never fall below their minimum size; a pane whose share
// runs out is given nothing rather than a negative size.
#include <afxext.h>
#include <afxwin.h>

#include <algorithm>

// Each column and row keeps an ideal, a minimum and a current size. Callers and mouse drags set
// the first two; RecalcLayout turns them into current sizes and moves the panes to fit. Painting
// and hit testing then add up the same current sizes and bar widths, so the bars drawn, the bars
// hit and the gaps between panes agree only while all three use the same sums. CreateStatic has to
// run before CreateView, because the grid counts it stores bound every row and column index.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() {}
CSplitterWnd::~CSplitterWnd() {}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  // The limit of 16 columns matches IsChildPane, which reads a pane's id as 16 ids to a row.
  if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16 || !pParentWnd) return FALSE;
  m_nRows = nRows;
  m_nCols = nCols;
  CRect rc;
  pParentWnd->GetClientRect(&rc);
  return CreateEx(0, nullptr, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, rc, pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols || !pViewClass) return FALSE;
  // The size belongs to the whole column and row, so the last view created in a column decides its
  // ideal width.
  m_cols[col].nIdealSize = sizeInit.cx;
  m_rows[row].nIdealSize = sizeInit.cy;
  CObject* obj = pViewClass->CreateObject();
  auto* wnd = dynamic_cast<CWnd*>(obj);
  if (!wnd) {
    delete obj;
    return FALSE;
  }
  // Working on a copy leaves the caller's context unchanged when the view class is filled in.
  CCreateContext ctx;
  if (pContext) ctx = *pContext;
  ctx.m_pNewViewClass = pViewClass;
  if (!wnd->CreateEx(0, nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, sizeInit.cx, sizeInit.cy), this,
                     IdFromRowCol(row, col), &ctx)) {
    // A view deletes itself when its window goes; anything else is ours.
    if (!wnd->m_hWnd && !dynamic_cast<CView*>(wnd)) delete wnd;
    return FALSE;
  }
  RecalcLayout();
  return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
  if (row < 0 || col < 0 || row >= m_nRows || col >= m_nCols) return nullptr;
  return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) const {
  if (!pWnd || !pWnd->m_hWnd || pWnd->GetParent() != this) return FALSE;
  // An id 18 above the first pane's is row 18 / 16 = 1, column 18 % 16 = 2.
  int id = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
  if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols) return FALSE;
  if (pRow) *pRow = id / 16;
  if (pCol) *pCol = id % 16;
  return TRUE;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  cxCur = cxMin = 0;
  if (col < 0 || col >= m_nCols) return;
  cxCur = m_cols[col].nCurSize;
  cxMin = m_cols[col].nMinSize;
}

// Only stores the sizes, with negatives raised to 0; the panes move at the next RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  if (col < 0 || col >= m_nCols) return;
  m_cols[col].nIdealSize = std::max(0, cxIdeal);
  m_cols[col].nMinSize = std::max(0, cxMin);
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  cyCur = cyMin = 0;
  if (row < 0 || row >= m_nRows) return;
  cyCur = m_rows[row].nCurSize;
  cyMin = m_rows[row].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
  if (row < 0 || row >= m_nRows) return;
  m_rows[row].nIdealSize = std::max(0, cyIdeal);
  m_rows[row].nMinSize = std::max(0, cyMin);
}

namespace {
// Every line but the last takes its ideal size as far as there is room; the
// last takes the rest.
void Share(CSplitterWnd::Info* lines, int n, int total, int bar) {
  int left = total;
  for (int i = 0; i < n; ++i) {
    // With total 300, bar 5 and ideal widths 100 and 250 before a last column, the first gets 100
    // and leaves 195, the second is cut to 195, and the last gets 0.
    int size = i == n - 1 ? left : std::min(left, std::max(lines[i].nIdealSize, lines[i].nMinSize));
    lines[i].nCurSize = std::max(0, size);
    left = std::max(0, left - lines[i].nCurSize - (i < n - 1 ? bar : 0));
  }
}
}  // namespace

void CSplitterWnd::RecalcLayout() {
  if (!m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  Share(m_cols, m_nCols, rc.Width(), m_cxSplitter);
  Share(m_rows, m_nRows, rc.Height(), m_cySplitter);
  int y = 0;
  for (int r = 0; r < m_nRows; ++r) {
    int x = 0;
    for (int c = 0; c < m_nCols; ++c) {
      // A cell with no pane yet is skipped but still takes up its space, so CreateView can lay out
      // a half-filled grid.
      if (CWnd* pane = GetPane(r, c)) pane->MoveWindow(x, y, m_cols[c].nCurSize, m_rows[r].nCurSize);
      x += m_cols[c].nCurSize + m_cxSplitter;
    }
    y += m_rows[r].nCurSize + m_cySplitter;
  }
  Invalidate();
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CBrush face(::GetSysColor(COLOR_BTNFACE));
  int x = 0;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_cols[c].nCurSize;
    dc.FillRect(CRect(x, 0, x + m_cxSplitter, rc.bottom), &face);
    x += m_cxSplitter;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rows[r].nCurSize;
    dc.FillRect(CRect(0, y, rc.right, y + m_cySplitter), &face);
    y += m_cySplitter;
  }
}

// The index of the bar under a point (the column or row before it), -1 when none.
int CSplitterWnd::HitBar(CPoint pt, bool& column) const {
  int x = 0;
  for (int c = 0; c + 1 < m_nCols; ++c) {
    x += m_cols[c].nCurSize;
    // After a 100 wide column, a bar of 5 covers x 100 to 104. Columns are tested first, so where
    // two bars cross the column bar wins.
    if (pt.x >= x && pt.x < x + m_cxSplitter) {
      column = true;
      return c;
    }
    x += m_cxSplitter;
  }
  int y = 0;
  for (int r = 0; r + 1 < m_nRows; ++r) {
    y += m_rows[r].nCurSize;
    if (pt.y >= y && pt.y < y + m_cySplitter) {
      column = false;
      return r;
    }
    y += m_cySplitter;
  }
  return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  bool column = false;
  int bar = HitBar(point, column);
  if (bar < 0) return;
  (column ? m_nDragCol : m_nDragRow) = bar;
  m_ptDrag = point;
  // Capture keeps the moves coming here when the pointer leaves the thin bar for a pane.
  SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
  if (m_nDragCol < 0 && m_nDragRow < 0) return;
  if (m_nDragCol >= 0) {
    Info& i = m_cols[m_nDragCol];
    // Starts from the current size, since the ideal may be larger than the room allowed and the
    // bar would then lag behind the pointer. From 100, a move 10 to the left asks for 90, or the
    // minimum if that is larger.
    i.nIdealSize = std::max(i.nMinSize, i.nCurSize + point.x - m_ptDrag.x);
  } else {
    Info& i = m_rows[m_nDragRow];
    i.nIdealSize = std::max(i.nMinSize, i.nCurSize + point.y - m_ptDrag.y);
  }
  // The layout below takes this step into the current size, so the next move must be measured from
  // here or the distance would count twice.
  m_ptDrag = point;
  RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  if (m_nDragCol < 0 && m_nDragRow < 0) return;
  // -1 means no drag, as 0 is a valid bar index.
  m_nDragCol = m_nDragRow = -1;
  ::ReleaseCapture();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  CPoint pt;
  ::GetCursorPos(&pt);
  // HitBar expects client coordinates, while the cursor position is in screen coordinates.
  ScreenToClient(&pt);
  bool column = false;
  if (HitBar(pt, column) >= 0) {
    ::SetCursor(::LoadCursor(nullptr, column ? IDC_SIZEWE : IDC_SIZENS));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}
