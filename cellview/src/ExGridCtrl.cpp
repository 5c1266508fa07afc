// The grid control: data model, layout, scrolling and painting.
#include "ExGridCtrl.h"
#include "cellview_res.h"
#include "rc/resources.h"

#include <algorithm>
#include <cstring>

// Implements a grid window that owns a table of cell objects and computes its layout in pixels,
// paints it and reports events to its owner as WM_NOTIFY messages. Cells lie row by row in
// m_cells, so cell (row, col) is at col + row * m_nCols, and the width, height and arrow arrays
// must keep the same column and row counts. Setters change that model, run setDispTop to recompute
// the view and scroll bars, invalidate the window and, where contents or shape changed, send a
// notification. OnPaint draws from the layout values and may ask the owner for missing cell values
// on the way, so the grid can change while it is being painted.
IMPLEMENT_DYNCREATE(CGridCell, CObject)
IMPLEMENT_DYNCREATE(CExGridCtrl, CWnd)

namespace {
// A slot in m_cells has three states: null for an empty cell, this marker for a cell without an
// object whose value must still be requested, or a pointer to an owned object. The marker is no
// address, so it must be tested for before a slot is dereferenced or deleted.
CGridCell* const kRequest = reinterpret_cast<CGridCell*>(-1);
const long kErrArg = (long)0x800A0005;
const long kErrIndex = (long)0x800A017D;
const long kErrReadOnly = (long)0x800A017F;
const long kErrNoEditor = (long)0x800A03E8;
const long kErrNoEditor2 = (long)0x800A03EA;
const char kClassName[] = "ExGridCtrl";

CWnd* NewGridObject() { return new CExGridCtrl; }

// The window class exists as soon as the library is loaded, so that dialog
// templates can place the control before any object of it was constructed.
struct ClassRegistrar {
  ClassRegistrar() { CExGridCtrl::RegisterWindowClass(nullptr); }
} g_registrar;

// These are the lead byte ranges of Shift-JIS, where such a byte and the one after it form one
// character. breakLines uses the test to keep the two bytes on the same line.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// "12", "-3.5" and "1.5e-3" are numbers; "1.", ".5" and "1e5" are not.
bool IsNumberText(const CString& s) {
  // No length is needed, because the terminating zero is not a digit and stops each loop. Blanks
  // are not skipped, so drawGridText trims its copy of the text before asking.
  const char* p = (LPCTSTR)s;
  if (*p == '+' || *p == '-') ++p;
  if (!(*p >= '0' && *p <= '9')) return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (!*p) return true;
  // An exponent is accepted only after a fraction: in "1e5" the scan stands on 'e' here and fails,
  // while "1.5e-3" goes on past the point.
  if (*p != '.') return false;
  ++p;
  if (!(*p >= '0' && *p <= '9')) return false;
  while (*p >= '0' && *p <= '9') ++p;
  if (!*p) return true;
  if (*p != 'E' && *p != 'e') return false;
  ++p;
  if (*p == '+' || *p == '-') ++p;
  if (!(*p >= '0' && *p <= '9')) return false;
  while (*p >= '0' && *p <= '9') ++p;
  return *p == 0;
}

// Offsets of an extent inside a box by alignment code (1-9).
void AlignOffsets(int code, int freeX, int freeY, int& dx, int& dy) {
  // The free space is negative when the text is larger than the box. Clamping it to 0 starts such
  // a text at the left or top edge, so that clipping cuts its end and not its beginning.
  freeX = std::max(0, freeX);
  freeY = std::max(0, freeY);
  int h = 0, v = 0;  // h: 0 left 1 right 2 centre; v: 0 top 1 bottom 2 centre
  switch (code) {
    case 1: h = 0; v = 0; break;
    case 2: h = 1; v = 0; break;
    case 3: h = 2; v = 0; break;
    case 4: h = 0; v = 1; break;
    case 5: h = 1; v = 1; break;
    case 6: h = 2; v = 1; break;
    case 7: h = 0; v = 2; break;
    case 8: h = 1; v = 2; break;
    default: h = 2; v = 2; break;
  }
  // Code 8 with 40 free pixels across and 10 down gives h = 1 and v = 2, so dx = 40 (right) and dy
  // = 5 (centred).
  dx = h == 0 ? 0 : h == 1 ? freeX : freeX / 2;
  dy = v == 0 ? 0 : v == 1 ? freeY : freeY / 2;
}
}  // namespace

BEGIN_MESSAGE_MAP(CExGridCtrl, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_MBUTTONDOWN()
  ON_WM_MBUTTONUP()
  ON_WM_MBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_ENABLE()
  ON_MESSAGE(WM_IME_STARTCOMPOSITION, OnImeStartComposition)
  ON_MESSAGE(WM_IME_COMPOSITION, OnImeComposition)
  ON_MESSAGE(WM_IME_REQUEST, OnImeRequest)
END_MESSAGE_MAP()

CExGridCtrl::CExGridCtrl()
    : m_wNoData(0), m_nCols(3), m_nRows(3), m_nFixedCols(1), m_nFixedRows(1), m_curCell(1, 1), m_anchor(0, 0),
      m_nTopRow(1), m_nLeftCol(1), m_nLastFullRow(0), m_nLastFullCol(0), m_nLastDrawRow(0), m_nLastDrawCol(0),
      m_nMaxTopRow(0), m_nMaxLeftCol(0), m_downL(-1, -1), m_downR(0, 0), m_downM(0, 0), m_wDrag(0), m_nTimer(0),
      m_nVisWidth(0), m_nVisHeight(0), m_wSelectMode(7), m_wSelKind(0), m_wScrollBars(3), m_nResizeIndex(0),
      m_nResizeLine(0), m_nResizeMin(0), m_nResizeMax(0), m_crBackMade(0xFFFFFFFF), m_crBkgMade(0xFFFFFFFF),
      m_crFixMade(0xFFFFFFFF), m_crSelMade(0xFFFFFFFF), m_crGridMade(0xFFFFFFFF), m_nEditState(0), m_nEditRow(0),
      m_nEditCol(0), m_pEdit(nullptr), m_wButtonKind(0), m_bCancel(0), m_nHistory(-1), m_bAllowHistory(0),
      m_bColResize(0), m_bRowResize(0), m_bClosing(0), m_pRetired(nullptr) {
  // The arrays must match the 3 by 3 shape set in the initializer list: three widths, three
  // heights, three arrow entries and nine empty cells.
  m_colWidths.assign(3, 0);
  m_rowHeights.assign(3, 0);
  m_rowArrowReturn.assign(3, 0);
  m_cells.assign(9, nullptr);
  int dpiX = 96, dpiY = 96;
  if (HDC hdc = ::GetDC(nullptr)) {
    int x = ::GetDeviceCaps(hdc, LOGPIXELSX), y = ::GetDeviceCaps(hdc, LOGPIXELSY);
    if (x > 0) dpiX = x;
    if (y > 0) dpiY = y;
    ::ReleaseDC(nullptr, hdc);
  }
  // Sizes are given in twips, 1440 to the inch, but stored in pixels. At 96 dpi a pixel is 15
  // twips, which makes the standard column 96 pixels wide and the standard row 16 high. The lower
  // bound of 1 keeps these values usable as divisors at very high resolutions.
  m_nTwipsX = std::max(1, 1440 / dpiX);
  m_nTwipsY = std::max(1, 1440 / dpiY);
  m_wStdColWidth = (WORD)(1440 / m_nTwipsX);
  m_wStdRowHeight = (WORD)(240 / m_nTwipsY);
  m_crGrid = ::GetSysColor(COLOR_BTNFACE);
  m_crBkg = 0x808080;
  m_crSel = ::GetSysColor(COLOR_HIGHLIGHT);
  m_crFix = ::GetSysColor(COLOR_BTNFACE);
  // The resize cursors are the system's sizing cursors.
  m_hColCursor = ::LoadCursor(nullptr, IDC_SIZEWE);
  m_hRowCursor = ::LoadCursor(nullptr, IDC_SIZENS);
  RegisterWindowClass(nullptr);
}

CExGridCtrl::~CExGridCtrl() {
  // The editor's window is destroyed while its C++ object still exists; only then is the object
  // deleted.
  if (m_pEdit) {
    if (::IsWindow(m_pEdit->m_hWnd)) m_pEdit->DestroyWindow();
    delete m_pEdit;
    m_pEdit = nullptr;
  }
  delete m_pRetired;
  m_pRetired = nullptr;
  for (CGridCell*& p : m_cells) {
    // The marker has to be left out here, since deleting it would free an address that was never
    // allocated.
    if (p && p != kRequest) delete p;
    p = nullptr;
  }
  m_selRanges.clear();
  if (m_nTimer && ::IsWindow(m_hWnd)) KillTimer(m_nTimer);
}

// Can be called repeatedly: an existing class is left as it is. A failed registration throws a
// resource exception and does not return FALSE.
BOOL CExGridCtrl::RegisterWindowClass(HINSTANCE) {
  if (CWnd::IsWindowClassRegistered(kClassName)) return TRUE;
  if (!CWnd::RegisterWindowClass(kClassName, &NewGridObject)) AfxThrowResourceException();
  return TRUE;
}

BOOL CExGridCtrl::PreCreateWindow(CREATESTRUCT& cs) {
  // Bit 1 of m_wScrollBars stands for the horizontal bar and bit 2 for the vertical one. The
  // styles have to be in cs before the window is created from it.
  if (m_wScrollBars & 1) cs.style |= WS_HSCROLL;
  if (m_wScrollBars & 2) cs.style |= WS_VSCROLL;
  return CWnd::PreCreateWindow(cs);
}

int CExGridCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

// Without a window the result is the client area kept by the last OnPaint, so the layout methods
// can run before the window is created and after it is gone.
void CExGridCtrl::GetClientRect(LPRECT lpRect) const {
  if (::IsWindow(m_hWnd))
    CWnd::GetClientRect(lpRect);
  else
    *lpRect = m_rcSaved;
}

void CExGridCtrl::clientRect(CRect& rc) const { GetClientRect(&rc); }

// Does nothing without a window, which lets the setters be used on a grid that has not been
// created yet. A null rc repaints the whole client area.
void CExGridCtrl::InvalidateControl(const RECT* rc) {
  if (::IsWindow(m_hWnd)) InvalidateRect(rc, TRUE);
}

// Both bodies are empty, so they do not interrupt the caller. Methods that reject an argument
// therefore have to return by themselves, which they do with "return ThrowError(...)" before
// changing anything.
void CExGridCtrl::ThrowError(long, LPCTSTR) {}
void CExGridCtrl::ThrowError(long, long, long) {}

// ---- Shape --------------------------------------------------------------------

void CExGridCtrl::noDataCheck() {
  // Acts only when the grid gains its first data row or loses its last one, so other changes of
  // shape leave the current cell alone. With one fixed row, going from 2 rows to 1 sets the
  // current cell to (-1, -1); adding a row again puts it on the first data cell. It must run after
  // m_nRows or m_nFixedRows has its new value.
  if (m_nFixedRows >= m_nRows) {
    if (!m_wNoData) {
      m_curCell = CCellPos(-1, -1);
      m_wNoData = 1;
    }
  } else if (m_wNoData) {
    m_curCell = CCellPos(m_nFixedRows, m_nFixedCols);
    m_wSelKind = 0;
    m_wNoData = 0;
  }
}

void CExGridCtrl::SetCols(int nCols) {
  if (nCols < m_nFixedCols || nCols < 0) return ThrowError(kErrArg);
  if (nCols == m_nCols) return;
  // The position of a cell depends on the number of columns, so the table is rebuilt: cell (1, 2)
  // moves from index 5 in a 3-column grid to index 7 in a 5-column one.
  std::vector<CGridCell*> cells((size_t)m_nRows * nCols, nullptr);
  int keep = std::min(m_nCols, nCols);
  for (int r = 0; r < m_nRows; ++r) {
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* p = m_cells[(size_t)c + (size_t)r * m_nCols];
      if (c < keep)
        cells[(size_t)c + (size_t)r * nCols] = p;
      else if (p && p != kRequest)
        delete p;
    }
  }
  // Kept pointers now belong to the new table and those of cut columns are already deleted, so the
  // old vector can go without freeing cells.
  m_cells.swap(cells);
  m_colWidths.resize(nCols, 0);
  m_nCols = nCols;
  // Keep the current cell, anchor and view inside the grid.
  if (m_curCell.col >= nCols) m_curCell.col = nCols - 1;
  if (m_anchor.col >= nCols) m_anchor.col = nCols - 1;
  if (m_nLeftCol >= nCols && nCols > m_nFixedCols) m_nLeftCol = nCols - 1;
  // The layout pass reads the column count and the widths, so it has to follow their update.
  // Passing -1 twice keeps the view origin.
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::SetRows(int nRows) {
  if (nRows < m_nFixedRows || nRows < 0) return ThrowError(kErrArg);
  if (nRows < m_nRows) {
    // Removed rows are the tail of the table, so no cell has to move. With 3 columns, going from 4
    // rows to 2 frees indexes 6 to 11. This must come before the resize, which drops the pointers
    // without deleting what they point to.
    for (size_t i = (size_t)nRows * m_nCols; i < m_cells.size(); ++i)
      if (m_cells[i] && m_cells[i] != kRequest) delete m_cells[i];
  }
  m_cells.resize((size_t)nRows * m_nCols, nullptr);
  m_rowHeights.resize(nRows, 0);
  m_rowArrowReturn.resize(nRows, 0);
  m_nRows = nRows;
  if (m_curCell.row >= nRows) m_curCell.row = nRows - 1;
  if (m_anchor.row >= nRows) m_anchor.row = nRows - 1;
  if (m_nTopRow >= nRows && nRows > m_nFixedRows) m_nTopRow = nRows - 1;
  noDataCheck();
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::InsertCol(int nPos, short nCount) {
  if (nCount < 1) return ThrowError(kErrArg);
  // A position outside the grid is no error here: it means that the new columns are appended.
  if (nPos < 0 || nPos >= m_nCols) nPos = m_nCols;
  int nCols = m_nCols + nCount;
  std::vector<CGridCell*> cells((size_t)m_nRows * nCols, nullptr);
  // Columns from nPos on move right by nCount. With nPos 1 and nCount 2, column 0 stays, column 1
  // becomes column 3, and columns 1 and 2 are left as null slots.
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      cells[(size_t)(c < nPos ? c : c + nCount) + (size_t)r * nCols] = m_cells[(size_t)c + (size_t)r * m_nCols];
  m_cells.swap(cells);
  m_colWidths.insert(m_colWidths.begin() + nPos, (size_t)nCount, (WORD)0);
  m_nCols = nCols;
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::DeleteCol(int nPos, short nCount) {
  if (nCount < 1) return ThrowError(kErrArg);
  // Unlike an insertion, a deletion must lie fully inside the grid; a range that runs past the
  // last column is refused and not shortened.
  if (nPos < 0 || nPos >= m_nCols || nPos + nCount > m_nCols) return ThrowError(kErrIndex);
  int nCols = m_nCols - nCount;
  std::vector<CGridCell*> cells((size_t)m_nRows * nCols, nullptr);
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* p = m_cells[(size_t)c + (size_t)r * m_nCols];
      // Cells in the deleted range are freed and later ones move left by nCount: deleting 2
      // columns at 1 turns column 3 into column 1.
      if (c >= nPos && c < nPos + nCount) {
        if (p && p != kRequest) delete p;
      } else {
        cells[(size_t)(c < nPos ? c : c - nCount) + (size_t)r * nCols] = p;
      }
    }
  m_cells.swap(cells);
  m_colWidths.erase(m_colWidths.begin() + nPos, m_colWidths.begin() + nPos + nCount);
  m_nCols = nCols;
  // Keep the fixed part, the current cell, the anchor and the view inside the grid.
  if (m_nFixedCols > nCols) m_nFixedCols = nCols;
  // The fixed count was already clamped above, so this test tells whether a scrollable column is
  // left. If there is none, the current column becomes -1.
  if (m_curCell.col >= nCols) m_curCell.col = nCols > m_nFixedCols ? nCols - 1 : -1;
  if (m_anchor.col >= nCols) m_anchor.col = nCols - 1;
  if (m_nEditState && m_nEditCol >= nCols) closeEditor(false);
  if (m_nLeftCol >= nCols && nCols > m_nFixedCols) m_nLeftCol = nCols - 1;
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::InsertRow(int nPos, short nCount) {
  if (nCount < 1) return ThrowError(kErrArg);
  if (nPos < 0 || nPos >= m_nRows) nPos = m_nRows;
  // Rows are contiguous, so one insertion is enough: with 3 columns, one row at position 2 adds
  // three null slots at index 6. Cell objects are created later, when makeCell first needs them.
  m_cells.insert(m_cells.begin() + (size_t)nPos * m_nCols, (size_t)nCount * m_nCols, nullptr);
  m_rowHeights.insert(m_rowHeights.begin() + nPos, (size_t)nCount, (WORD)0);
  m_rowArrowReturn.insert(m_rowArrowReturn.begin() + nPos, (size_t)nCount, (WORD)0);
  m_nRows += nCount;
  noDataCheck();
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::DeleteRow(int nPos, short nCount) {
  if (nCount < 1) return ThrowError(kErrArg);
  if (nPos < 0 || nPos >= m_nRows || nPos + nCount > m_nRows) return ThrowError(kErrIndex);
  // The iterators stay valid because m_cells itself is not changed before the erase. The cells
  // have to be deleted first, since erase removes only the pointers.
  auto first = m_cells.begin() + (size_t)nPos * m_nCols;
  auto last = first + (size_t)nCount * m_nCols;
  for (auto it = first; it != last; ++it)
    if (*it && *it != kRequest) delete *it;
  m_cells.erase(first, last);
  m_rowHeights.erase(m_rowHeights.begin() + nPos, m_rowHeights.begin() + nPos + nCount);
  m_rowArrowReturn.erase(m_rowArrowReturn.begin() + nPos, m_rowArrowReturn.begin() + nPos + nCount);
  m_nRows -= nCount;
  if (m_nFixedRows > m_nRows) m_nFixedRows = m_nRows;
  // The rows behind the deleted ones move up, so an editor at or after nPos would no longer stand
  // on its own row. It is closed, while one above nPos stays open.
  if (m_nEditState && m_nEditRow >= nPos) closeEditor(false);
  if (m_curCell.row >= m_nRows) m_curCell.row = m_nRows - 1;
  if (m_anchor.row >= m_nRows) m_anchor.row = m_nRows - 1;
  if (m_nTopRow >= m_nRows && m_nRows > m_nFixedRows) m_nTopRow = m_nRows - 1;
  noDataCheck();
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
  FireChanged();
}

void CExGridCtrl::SetFixedCols(int n) {
  // Since n must be below the column count, at least one scrollable column remains.
  if (n < 0 || n >= m_nCols) return ThrowError(kErrArg);
  // A view that was not scrolled stays unscrolled: with fewer fixed columns
  // the first scrollable one is shown first (else a grid that drops its
  // row-header column would start scrolled past column 0).
  if (m_nLeftCol == m_nFixedCols || m_nLeftCol < n) m_nLeftCol = n;
  m_nFixedCols = n;
  noDataCheck();
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetFixedRows(int n) {
  if (n < 0 || n >= m_nRows) return ThrowError(kErrArg);
  // Same rule as for the columns. With one fixed row and n = 0, a view starting at row 1 moves to
  // row 0, but one scrolled to row 5 stays there; with n = 7 that view is pushed on to row 7.
  if (m_nTopRow == m_nFixedRows || m_nTopRow < n) m_nTopRow = n;
  m_nFixedRows = n;
  noDataCheck();
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

// ---- Sizes ----------------------------------------------------------------------

long CExGridCtrl::GetColWidth(int col) {
  if (col < 0 || col >= m_nCols) return ThrowError(kErrIndex), 0;
  return (long)colW(col) * m_nTwipsX;
}

void CExGridCtrl::SetColWidth(int col, long twips) {
  if (col < 0 || col >= m_nCols) return ThrowError(kErrIndex);
  if (twips < 0 || twips > 6000000) return ThrowError(kErrArg);
  // Division drops the remainder, so a width may read back smaller: at 15 twips per pixel, 1000
  // twips are stored as 66 pixels, which is 990 twips. The largest accepted width would be 400000
  // pixels and is capped to what a WORD can hold.
  m_colWidths[col] = (WORD)std::min<long>(65535, twips / m_nTwipsX);
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

long CExGridCtrl::GetRowHeight(int row) {
  if (row < 0 || row >= m_nRows) return ThrowError(kErrIndex), 0;
  return (long)rowH(row) * m_nTwipsY;
}

void CExGridCtrl::SetRowHeight(int row, long twips) {
  if (row < 0 || row >= m_nRows) return ThrowError(kErrIndex);
  if (twips < 0 || twips > 14400) return ThrowError(kErrArg);
  m_rowHeights[row] = (WORD)std::min<long>(65535, twips / m_nTwipsY);
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

// The standard sizes keep at least one pixel so that a column or row that
// follows them never collapses.
void CExGridCtrl::SetStdColWidth(long twips) {
  if (twips < 1 || twips > 6000000) return ThrowError(kErrArg);
  // At 15 twips per pixel, 10 twips would divide to 0; the lower bound makes it 1 pixel.
  m_wStdColWidth = (WORD)std::max<long>(1, std::min<long>(65535, twips / m_nTwipsX));
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetStdRowHeight(long twips) {
  if (twips < 1 || twips > 6000000) return ThrowError(kErrArg);
  m_wStdRowHeight = (WORD)std::max<long>(1, std::min<long>(65535, twips / m_nTwipsY));
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

// An index outside the grid yields the standard width and raises no error, unlike GetColWidth. The
// result is in pixels, not twips.
int CExGridCtrl::colSize(int col) const {
  return col >= 0 && col < (int)m_colWidths.size() ? colW(col) : m_wStdColWidth;
}

int CExGridCtrl::rowSize(int row) const {
  return row >= 0 && row < (int)m_rowHeights.size() ? rowH(row) : m_wStdRowHeight;
}

// ---- Cells ----------------------------------------------------------------------

CGridCell* CExGridCtrl::makeCell(int r, int c, bool keepRequest) {
  // A reference is needed because the assignments below must replace the entry in the table.
  CGridCell*& p = slot(r, c);
  if (p == kRequest) {
    p = new CGridCell;
    if (keepRequest) p->m_wFlags |= 0x8000;
  } else if (!p) {
    p = new CGridCell;
  }
  return p;
}

void CExGridCtrl::invalidateCell(int r, int c) {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  // getCellRect returns FALSE for cells scrolled out of view, so changing those causes no repaint.
  if (getCellRect(rc, r, c)) InvalidateRect(&rc, TRUE);
}

// With a nonzero request, a cell marked as pending is first asked for from the owner. The mark is
// not cleared here, so a cell that the owner leaves unanswered is asked for again at the next such
// call. Null means an empty cell, an invalid index or a marker still in place.
CGridCell* CExGridCtrl::getCell(int row, int col, int request) {
  if (!validCell(row, col)) return nullptr;
  CGridCell* p = slot(row, col);
  if (request && (p == kRequest || (p && (p->m_wFlags & 0x8000)))) {
    FireRequestValue(row, col);
    // The notification is handled before FireRequestValue returns, and the handler may have stored
    // a value, replaced the object or removed rows. The index is therefore checked again and the
    // slot read anew, because the old pointer may be stale.
    if (!validCell(row, col)) return nullptr;
    p = slot(row, col);
  }
  return p == kRequest ? nullptr : p;
}

CString CExGridCtrl::GetTextMatrix(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), CString();
  // Reading does not trigger a request: a cell that holds the marker reads as an empty text.
  CGridCell* p = getCell(row, col, 0);
  return p ? p->m_strText : CString();
}

void CExGridCtrl::SetTextMatrix(int row, int col, LPCTSTR text) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  // When this very cell is being edited in state 2, the new text also goes into the edit window,
  // so that both show the same.
  if (m_nEditState == 2 && m_nEditRow == row && m_nEditCol == col && m_pEdit && ::IsWindow(m_pEdit->m_edit.m_hWnd))
    m_pEdit->m_edit.SetWindowText(text ? text : "");
  CGridCell* p = makeCell(row, col, false);
  p->m_strText = text ? text : "";
  // makeCell drops the request only if the slot held the marker. An object that already existed
  // still carries its flag, which has to be cleared here because the value is now known.
  p->m_wFlags &= ~0x8000;
  invalidateCell(row, col);
  // Notifications come after the text is stored, so a handler that reads the cell gets the new
  // value.
  FireChanged();
  FireChangeCell(row, col);
}

int CExGridCtrl::GetIsRequestValue(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0;
  // A pending request has two forms, the marker in the slot and flag 0x8000 in an object, and both
  // count.
  CGridCell* p = slot(row, col);
  if (p == kRequest) return 1;
  return p && (p->m_wFlags & 0x8000) ? 1 : 0;
}

void CExGridCtrl::SetIsRequestValue(int row, int col, int flag) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  CGridCell*& p = slot(row, col);
  // A cell with an object keeps its text, colours and flags and just gets the flag. A cell without
  // one uses the marker, so large areas can be marked without allocating any objects.
  if (p && p != kRequest) {
    if (flag)
      p->m_wFlags |= 0x8000;
    else
      p->m_wFlags &= ~0x8000;
  } else {
    p = flag ? kRequest : nullptr;
  }
  invalidateCell(row, col);
  FireChanged();
}

COLORREF CExGridCtrl::GetCellColor(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0xFFFFFFFF;
  CGridCell* p = getCell(row, col, 0);
  // 0xFFFFFFFF means that the cell has no colour of its own; drawGridText and drawBack then choose
  // the default.
  return p ? p->m_crText : 0xFFFFFFFF;
}

void CExGridCtrl::SetCellColor(int row, int col, COLORREF cr) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  makeCell(row, col, true)->m_crText = cr;
  invalidateCell(row, col);
  FireChanged();
}

COLORREF CExGridCtrl::GetCellBackColor(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0xFFFFFFFF;
  CGridCell* p = getCell(row, col, 0);
  return p ? p->m_crBack : 0xFFFFFFFF;
}

void CExGridCtrl::SetCellBackColor(int row, int col, COLORREF cr) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  makeCell(row, col, true)->m_crBack = cr;
  invalidateCell(row, col);
  FireChanged();
}

short CExGridCtrl::GetCellAlignment(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0;
  CGridCell* p = getCell(row, col, 0);
  return p ? (short)(p->m_wFlags & 0x0F) : 0;
}

void CExGridCtrl::SetCellAlignment(int row, int col, short code) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  if (code < 0 || code > 9) return ThrowError(kErrArg);
  CGridCell* p = makeCell(row, col, false);
  // The low four bits hold the alignment code, and the range check above makes sure it fits. Flags
  // 0x4008 with code 3 become 0x4003, so the multi-line bit survives. Code 0 leaves the choice to
  // drawGridText.
  p->m_wFlags = (WORD)((p->m_wFlags & ~0x0F) | code);
  invalidateCell(row, col);
  FireChanged();
}

int CExGridCtrl::GetIsMultiline(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0;
  CGridCell* p = getCell(row, col, 0);
  return p && (p->m_wFlags & 0x4000) ? 1 : 0;
}

void CExGridCtrl::SetIsMultiline(int row, int col, int flag) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  CGridCell* p = makeCell(row, col, true);
  if (flag)
    p->m_wFlags |= 0x4000;
  else
    p->m_wFlags &= ~0x4000;
  invalidateCell(row, col);
  FireChanged();
}

long CExGridCtrl::GetCellData(int row, int col) {
  if (!validCell(row, col)) return ThrowError(kErrIndex), 0;
  CGridCell* p = getCell(row, col, 0);
  return p ? p->m_lData : 0;
}

void CExGridCtrl::SetCellData(int row, int col, long data) {
  if (!validCell(row, col)) return ThrowError(kErrIndex);
  // The attached number is not drawn, so neither a repaint nor a notification follows.
  makeCell(row, col, false)->m_lData = data;
}

void CExGridCtrl::SetRowArrowReturn(int row, int flag) {
  if (row < 0 || row >= m_nRows) return ThrowError(kErrIndex);
  m_rowArrowReturn[row] = (WORD)flag;
}

int CExGridCtrl::GetRowArrowReturn(int row) const {
  return row >= 0 && row < m_nRows ? m_rowArrowReturn[row] : 0;
}

// Counts lines with the parent's font, as OnPaint does, and with width in pixels. Painting breaks
// the text 2 pixels narrower than the column because of its margin, so 94 is the matching width
// for a 96-pixel column. The result is 0 without a window and for an empty text.
long CExGridCtrl::CalcMultiLines(long width, LPCTSTR text) {
  if (!::IsWindow(m_hWnd)) return 0;
  CClientDC dc(this);
  if (!dc.GetSafeHdc()) return 0;
  CWnd* parent = GetParent();
  HFONT font = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr;
  HGDIOBJ old = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  if (width <= 0) width = m_wStdColWidth;
  std::vector<CString> lines;
  breakLines(&dc, CString(text ? text : ""), (int)width, lines);
  // The font belongs to the parent, so it is taken out of the device context before that goes
  // away.
  if (old) ::SelectObject(dc.GetSafeHdc(), old);
  return (long)lines.size();
}

// Breaks a text into lines no wider than width: CR LF and lone CR become LF,
// any two characters may be split, and every line keeps at least one character.
void CExGridCtrl::breakLines(CDC* pDC, const CString& text, int width, std::vector<CString>& lines) {
  std::string s;
  const char* p = (LPCTSTR)text;
  size_t n = strlen(p);
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '\r') {
      // The CR of a CR LF pair is dropped because the LF is copied in the next round; keeping both
      // would give an extra empty line.
      if (i + 1 < n && p[i + 1] == '\n') continue;
      s += '\n';
    } else {
      s += p[i];
    }
  }
  lines.clear();
  size_t i = 0;
  while (i < s.size()) {
    std::string line;
    while (i < s.size()) {
      // A line feed ends the line and is consumed with it. "A\n\nB" gives three lines with an
      // empty one in the middle, while "A\n" gives just one, as nothing follows the break.
      if (s[i] == '\n') {
        ++i;
        break;
      }
      // A lead byte at the very end of the text has no partner and is taken as a single byte.
      size_t len = (IsLead((unsigned char)s[i]) && i + 1 < s.size()) ? 2 : 1;
      std::string candidate = line + s.substr(i, len);
      // The test for an empty line guarantees progress: a character wider than the whole width is
      // still accepted, otherwise the outer loop would never end. With characters 8 pixels wide
      // and a width of 30, three fit, since four need 32.
      if (!line.empty() && pDC->GetTextExtent(candidate.c_str(), (int)candidate.size()).cx > width) break;
      line = candidate;
      i += len;
    }
    lines.push_back(CString(line.c_str()));
  }
}

// ---- Geometry -------------------------------------------------------------------

int CExGridCtrl::colX(int c) const {
  // Sums the shown columns before c, each with one extra pixel for the grid line at its right
  // edge. Passing m_nCols gives the end of the last column, which OnPaint uses to find the empty
  // area.
  int x = 0;
  int end = std::min(c, m_nCols);
  for (int i = 0; i < end; ++i)
    if (colShown(i)) x += colW(i) + 1;
  return x;
}

int CExGridCtrl::rowY(int r) const {
  int y = 0;
  int end = std::min(r, m_nRows);
  // Fixed rows always count, and scrollable ones from the top row on; those between are scrolled
  // away and add nothing. With 16-pixel rows, one fixed row and top row 5, row 6 starts at 17 + 17
  // = 34. A scrolled-away row gets a position too, so callers must check rowShown.
  for (int i = 0; i < std::min(end, m_nFixedRows); ++i) y += rowH(i) + 1;
  for (int i = std::max(m_nTopRow, m_nFixedRows); i < end; ++i) y += rowH(i) + 1;
  return y;
}

int CExGridCtrl::fixedWidth() const {
  int x = 0;
  for (int i = 0; i < m_nFixedCols && i < m_nCols; ++i) x += colW(i) + 1;
  return x;
}

int CExGridCtrl::fixedHeight() const {
  int y = 0;
  for (int i = 0; i < m_nFixedRows && i < m_nRows; ++i) y += rowH(i) + 1;
  return y;
}

BOOL CExGridCtrl::getCellRect(CRect& rc, int row, int col) {
  if (!validCell(row, col)) {
    rc.SetRectEmpty();
    return FALSE;
  }
  int x = colX(col), y = rowY(row);
  // The rectangle leaves out the grid line, which runs along its right and bottom coordinates. It
  // is not clipped to the window; the intersection below only decides the return value, which is
  // TRUE if some part of the cell is visible.
  rc.SetRect(x, y, x + colW(col), y + rowH(row));
  if (!colShown(col) || !rowShown(row)) return FALSE;
  CRect client, tmp;
  clientRect(client);
  return tmp.IntersectRect(&rc, &client);
}

CRect& CExGridCtrl::getCellRect(CCellPos& pos) {
  // The returned rectangle is shared by all calls of this overload, so the next call overwrites
  // it. Copy it if it has to last.
  static CRect s_rc;
  getCellRect(s_rc, pos.row, pos.col);
  return s_rc;
}

// Returns -1 outside the cells, otherwise a sum: 1 for a fixed row plus 2 for a fixed column, so 0
// is a data cell and 3 the fixed corner. The grid line after a cell belongs to that cell. row and
// col may be null.
int CExGridCtrl::HitTest(long x, long y, int* row, int* col) {
  int r = -1, c = -1;
  if (x >= 0 && y >= 0) {
    int xx = 0;
    for (int i = 0; i < m_nCols; ++i) {
      if (!colShown(i)) continue;
      int w = colW(i) + 1;
      if (x < xx + w) {
        c = i;
        break;
      }
      xx += w;
    }
    int yy = 0;
    for (int i = 0; i < m_nRows; ++i) {
      if (!rowShown(i)) {
        // Jumps over the scrolled-away rows in one step: with one fixed row and top row 1000, i
        // goes from 1 to 999 and the loop continues at 1000. Taking the maximum keeps the loop
        // from going backwards.
        i = std::max(i, m_nTopRow - 1);
        continue;
      }
      int h = rowH(i) + 1;
      if (y < yy + h) {
        r = i;
        break;
      }
      yy += h;
    }
  }
  // A point beside the last column or below the last row hits nothing, so a match in one direction
  // alone is discarded.
  if (r < 0 || c < 0) r = c = -1;
  if (row) *row = r;
  if (col) *col = c;
  if (r < 0) return -1;
  return (r < m_nFixedRows ? 1 : 0) | (c < m_nFixedCols ? 2 : 0);
}

BOOL CExGridCtrl::IsColVisible(int col) {
  if (col < 0 || col >= m_nCols || !colShown(col)) return FALSE;
  CRect rc;
  clientRect(rc);
  return colX(col) < rc.Width();
}

BOOL CExGridCtrl::IsColVisibleFull(int col) {
  if (col < 0 || col >= m_nCols || !colShown(col)) return FALSE;
  CRect rc;
  clientRect(rc);
  // The strict comparison demands that the grid line is visible too: in a window 200 wide, a
  // column at 100 counts as full up to a width of 99. setDispTop applies the same limit.
  return colX(col) + colW(col) < rc.Width();
}

BOOL CExGridCtrl::IsRowVisible(int row) {
  if (row < 0 || row >= m_nRows || !rowShown(row)) return FALSE;
  CRect rc;
  clientRect(rc);
  return rowY(row) < rc.Height();
}

BOOL CExGridCtrl::IsRowVisibleFull(int row) {
  if (row < 0 || row >= m_nRows || !rowShown(row)) return FALSE;
  CRect rc;
  clientRect(rc);
  return rowY(row) + rowH(row) < rc.Height();
}

// The layout pass: view origin, visible extents, last drawn and fully shown
// rows and columns, largest origin, scroll bars and the editor.
void CExGridCtrl::setDispTop(int top, int left) {
  // -1 keeps the origin in that direction. A start inside the fixed part is corrected, but there
  // is no upper limit here, so callers choose a valid index. Nothing is invalidated either; that
  // is also left to them.
  if (top != -1) m_nTopRow = top;
  if (left != -1) m_nLeftCol = left;
  if (m_nLeftCol < m_nFixedCols) m_nLeftCol = m_nFixedCols;
  if (m_nTopRow < m_nFixedRows) m_nTopRow = m_nFixedRows;
  CRect rc;
  clientRect(rc);
  int fw = fixedWidth(), fh = fixedHeight();
  m_nVisWidth = rc.Width() - fw;
  m_nVisHeight = rc.Height() - fh;

  m_nLastDrawCol = m_nCols - 1;
  m_nLastFullCol = m_nCols - 1;
  int x = fw;
  for (int c = m_nLeftCol; c < m_nCols; ++c) {
    // With no fixed columns, a window 200 wide and columns of 96, columns 0 and 1 end at 96 and
    // 193 and fit. Column 2 would end at 290, so it is the last one drawn and column 1 the last
    // full one.
    if (x + colW(c) >= rc.Width()) {
      m_nLastDrawCol = c;
      m_nLastFullCol = c - 1;
      break;
    }
    x += colW(c) + 1;
  }
  // A first column wider than the view still counts as full, so the last full column never lies
  // before the origin.
  if (m_nLastFullCol < m_nLeftCol) m_nLastFullCol = m_nLeftCol;
  m_nLastDrawRow = m_nRows - 1;
  m_nLastFullRow = m_nRows - 1;
  int y = fh;
  for (int r = m_nTopRow; r < m_nRows; ++r) {
    if (y + rowH(r) >= rc.Height()) {
      m_nLastDrawRow = r;
      m_nLastFullRow = r - 1;
      break;
    }
    y += rowH(r) + 1;
  }
  if (m_nLastFullRow < m_nTopRow) m_nLastFullRow = m_nTopRow;

  m_nMaxLeftCol = m_nFixedCols;
  int sum = 0;
  // Walks back from the last column until the sum no longer fits; the column after that point is
  // the largest useful origin. With 200 visible pixels and five columns of 97 including the line,
  // columns 4 and 3 need 194 and column 2 makes it 291, so the result is 3. A last column that is
  // too wide by itself becomes the origin.
  for (int c = m_nCols - 1; c >= m_nFixedCols; --c) {
    sum += colW(c) + 1;
    if (sum > m_nVisWidth) {
      m_nMaxLeftCol = c == m_nCols - 1 ? c : c + 1;
      break;
    }
  }
  m_nMaxTopRow = m_nFixedRows;
  sum = 0;
  for (int r = m_nRows - 1; r >= m_nFixedRows; --r) {
    sum += rowH(r) + 1;
    if (sum > m_nVisHeight) {
      m_nMaxTopRow = r == m_nRows - 1 ? r : r + 1;
      break;
    }
  }
  // Both calls come last because they depend on the extents and the origin computed above.
  updateScrollBars();
  followEditor();
}

void CExGridCtrl::updateScrollBars() {
  if (!::IsWindow(m_hWnd)) return;
  for (int bar = 0; bar < 2; ++bar) {
    bool vert = bar == 1;
    if (!(m_wScrollBars & (vert ? 2 : 1))) continue;
    int total = 0, before = 0;
    if (vert) {
      for (int r = m_nFixedRows; r < m_nRows; ++r) {
        total += rowH(r) + 1;
        // Positions are in pixels: before ends up as the height of all scrollable rows above the
        // top row. With 17 pixels per row including the line, one fixed row and top row 4, it is
        // 51.
        if (r < m_nTopRow) before = total;
      }
    } else {
      for (int c = m_nFixedCols; c < m_nCols; ++c) {
        total += colW(c) + 1;
        if (c < m_nLeftCol) before = total;
      }
    }
    int page = vert ? m_nVisHeight : m_nVisWidth;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // When all of it fits, a page larger than the range makes Windows hide the bar. The test for a
    // negative page covers a window smaller than its fixed part, whose size must not be converted
    // to an unsigned number.
    if (page < 0 || total < page) {
      si.nMin = 0;
      si.nMax = 1;
      si.nPage = 2;
      si.nPos = 0;
    } else {
      si.nMin = 0;
      si.nMax = total;
      si.nPage = (UINT)page;
      si.nPos = before;
    }
    SetScrollInfo(vert ? SB_VERT : SB_HORZ, &si, TRUE);
  }
}

// ---- Scrolling ----------------------------------------------------------------

int CExGridCtrl::scrollTarget(bool vert, UINT code, UINT pos) {
  int first = vert ? m_nFixedRows : m_nFixedCols;
  int cur = vert ? m_nTopRow : m_nLeftCol;
  int maxv = vert ? m_nMaxTopRow : m_nMaxLeftCol;
  int count = vert ? m_nRows : m_nCols;
  int vis = vert ? m_nVisHeight : m_nVisWidth;
  auto size = [&](int i) { return vert ? rowH(i) : colW(i); };
  switch (code) {
    case SB_LINEUP:
      return std::max(first, cur - 1);
    case SB_LINEDOWN:
      // SetTopRow and SetLeftCol accept an origin beyond the largest useful one. Scrolling down
      // from there stays put and does not jump back.
      return std::min(maxv, cur + 1) < cur ? cur : std::min(maxv, cur + 1);
    case SB_PAGEUP: {
      if (cur - 1 < first) return cur;
      int sum = 0, r = cur - 1;
      for (;; --r) {
        sum += size(r) + 1;
        if (sum >= vis || r <= first) break;
      }
      if (sum < vis) return r;
      // The item that filled the page does not fit completely, so the view starts one after it.
      // With rows of 17, a view of 100 and top row 20, the sum reaches 102 at row 14 and the
      // result is 15. If a single item already fills the view, it becomes the origin itself.
      return r == cur - 1 ? cur - 1 : r + 1;
    }
    case SB_PAGEDOWN: {
      if (cur >= maxv) return cur;
      int sum = 0, r = cur;
      for (;;) {
        sum += size(r) + 1;
        if (sum >= vis || r >= maxv) break;
        ++r;
      }
      // Paging down makes the row at which the page is full the new first one: from row 5, with 17
      // per row and 100 visible, that is row 10. A row as high as the view would lead to itself,
      // so at least one step is forced.
      if (r == cur) r = cur + 1;
      return std::min(r, maxv);
    }
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      int p = (int)pos;
      // The position in a scroll message has only 16 bits, too few for a tall grid in pixels, so
      // the vertical bar is asked for its full tracking position.
      if (vert && ::IsWindow(m_hWnd)) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(SB_VERT, &si, SIF_TRACKPOS)) p = si.nTrackPos;
      }
      int total = 0;
      for (int i = first; i < count; ++i) total += size(i) + 1;
      if (total < p + vis) return maxv;
      int start = 0;
      for (int i = first; i < count; ++i) {
        // Snaps to the first item whose middle lies beyond the position. With rows of 16 plus line
        // and p = 20, the first middle is at 8 and the second at 25, so the second row is chosen.
        if (start + size(i) / 2 > p) return i;
        start += size(i) + 1;
      }
      return cur;
    }
    case SB_TOP:
      return first;
    case SB_BOTTOM:
      return maxv;
    default:
      return cur;
  }
}

void CExGridCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  int t = scrollTarget(true, nSBCode, nPos);
  if (t != m_nTopRow) {
    setDispTop(t, -1);
    InvalidateControl(nullptr);
  }
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CExGridCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  int t = scrollTarget(false, nSBCode, nPos);
  if (t != m_nLeftCol) {
    setDispTop(-1, t);
    InvalidateControl(nullptr);
  }
  CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

BOOL CExGridCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Wheel messages are ignored unless the pointer is over this window. Otherwise each message
  // moves three rows, whatever the size of zDelta; a negative value scrolls down.
  if (!IsOnMouse()) return FALSE;
  int t = m_nTopRow;
  if (zDelta < 0)
    t = std::min(m_nMaxTopRow, t + 3);
  else
    t = std::max(m_nFixedRows, t - 3);
  // An origin beyond the largest one would be pulled back by the minimum above: from row 10 with a
  // largest origin of 8, t would be 8. Wheeling down must not scroll up, so the row is kept.
  if (t < m_nTopRow && zDelta < 0) t = m_nTopRow;
  setDispTop(t, -1);
  InvalidateControl(nullptr);
  return TRUE;
}

void CExGridCtrl::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  setDispTop(-1, -1);
}

// ---- Current cell, view and selection -----------------------------------------

void CExGridCtrl::SetRow(int row) {
  // If the grid has nothing but fixed rows, these may be chosen too. SetRow and SetCol move only
  // the current cell: they neither scroll nor notify, and they leave the selection as it is,
  // unlike MoveCurrent.
  int lo = m_nFixedRows < m_nRows ? m_nFixedRows : 0;
  if (row < lo || row >= m_nRows) return ThrowError(kErrIndex);
  m_curCell.row = row;
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetCol(int col) {
  int lo = m_nFixedCols < m_nCols ? m_nFixedCols : 0;
  if (col < lo || col >= m_nCols) return ThrowError(kErrIndex);
  m_curCell.col = col;
  InvalidateControl(nullptr);
}

void CExGridCtrl::scrollIntoView(bool horz, bool vert) {
  // The last full and largest origin values are read below, so they are brought up to date first.
  setDispTop(-1, -1);
  if (horz && m_curCell.col >= m_nFixedCols && m_curCell.col < m_nCols) {
    if (m_curCell.col < m_nLeftCol)
      setDispTop(-1, m_curCell.col);
    else
      while (m_curCell.col > m_nLastFullCol && m_nLeftCol < m_nMaxLeftCol) setDispTop(-1, m_nLeftCol + 1);
  }
  if (vert && m_curCell.row >= m_nFixedRows && m_curCell.row < m_nRows) {
    if (m_curCell.row < m_nTopRow)
      setDispTop(m_curCell.row, -1);
    else
      while (m_curCell.row > m_nLastFullRow && m_nTopRow < m_nMaxTopRow) setDispTop(m_nTopRow + 1, -1);
  }
}

void CExGridCtrl::MoveCurrent(int row, int col) {
  // Without any data cell the request is not refused; the current cell goes to (0, 0) whatever was
  // passed.
  if (m_nRows <= m_nFixedRows || m_nCols <= m_nFixedCols) {
    row = 0;
    col = 0;
  } else if (row < m_nFixedRows || row >= m_nRows || col < m_nFixedCols || col >= m_nCols) {
    return ThrowError(kErrIndex);
  }
  m_selRanges.clear();
  m_curCell = CCellPos(row, col);
  m_anchor = m_curCell;
  m_wSelKind = 0;
  // The new position has to be stored before this call, which reads m_curCell. The notification
  // comes last, so the owner finds the cell, the selection and the view already changed.
  scrollIntoView();
  InvalidateControl(nullptr);
  FirecChangeRow(row);
}

void CExGridCtrl::SelectRow(int row, int row2) {
  if (m_nRows <= m_nFixedRows || m_nCols <= m_nFixedCols) {
    m_curCell = CCellPos(0, 0);
    m_wSelKind = 0;
    scrollIntoView();
    return;
  }
  if (row < m_nFixedRows || row >= m_nRows || row2 < m_nFixedRows || row2 >= m_nRows) return ThrowError(kErrIndex);
  if (!(m_wSelectMode & 1)) return ThrowError(kErrArg);
  // The selection spans from the current row to the anchor row in either order. Kind 1 makes
  // selLevel ignore the columns, so whole rows are highlighted and the current column can stay.
  m_curCell.row = row;
  m_anchor.row = row2;
  m_wSelKind = 1;
  // Only the current column is brought into view: the rows stay where they are.
  scrollIntoView(true, false);
  InvalidateControl(nullptr);
}

void CExGridCtrl::SelectCol(int, int) {
  m_curCell = CCellPos(0, 0);
  m_wSelKind = 0;
  scrollIntoView();
  InvalidateControl(nullptr);
}

void CExGridCtrl::SelectRect(int, int, int, int) {
  m_curCell = CCellPos(0, 0);
  m_wSelKind = 0;
  scrollIntoView();
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetLeftCol(int col) {
  if (col < m_nFixedCols || col >= m_nCols) return ThrowError(kErrIndex);
  setDispTop(-1, col);
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetTopRow(int row) {
  if (row < m_nFixedRows || row >= m_nRows) return ThrowError(kErrIndex);
  setDispTop(row, -1);
  InvalidateControl(nullptr);
}

void CExGridCtrl::SetSelectMode(short mode) {
  if (mode < 0 || mode > 7) return ThrowError(kErrArg);
  m_wSelectMode = (WORD)mode;
}

void CExGridCtrl::SetScrollBars(short bars) {
  if (bars < 0 || bars > 3) return ThrowError(kErrArg);
  // The exclusive or leaves just the bars that differ: going from 3 to 1 gives 2, so only the
  // vertical one is switched.
  WORD changed = (WORD)(bars ^ m_wScrollBars);
  if (::IsWindow(m_hWnd)) {
    if (changed & 1) ShowScrollBar(SB_HORZ, (bars & 1) != 0);
    if (changed & 2) ShowScrollBar(SB_VERT, (bars & 2) != 0);
  }
  m_wScrollBars = (WORD)bars;
  // Switching a bar changes the client area, and updateScrollBars skips bars that are off, so the
  // layout is redone once the new setting is stored.
  setDispTop(-1, -1);
  InvalidateControl(nullptr);
}

short CExGridCtrl::GetSelRange(short index, int* row1, int* col1, int* row2, int* col2) {
  if (index < 0 || index > (short)m_selRanges.size()) {
    ThrowError(kErrIndex);
    return -1;
  }
  int r1, c1, r2, c2;
  short kind;
  // Index 0 is the live selection between the current cell and the anchor; stored ranges follow
  // from index 1. Its coordinates are filled in even if the kind is 0.
  if (index == 0) {
    r1 = m_curCell.row, c1 = m_curCell.col, r2 = m_anchor.row, c2 = m_anchor.col;
    kind = (short)m_wSelKind;
  } else {
    const CGridSelRange& s = m_selRanges[index - 1];
    r1 = s.row1, c1 = s.col1, r2 = s.row2, c2 = s.col2;
    kind = s.kind;
  }
  // The ends may be stored in either order: current cell (5, 2) with anchor (3, 4) is returned as
  // rows 3 to 5 and columns 2 to 4. Any of the pointers may be null.
  if (row1) *row1 = std::min(r1, r2);
  if (col1) *col1 = std::min(c1, c2);
  if (row2) *row2 = std::max(r1, r2);
  if (col2) *col2 = std::max(c1, c2);
  return kind;
}

int CExGridCtrl::selLevel(int r, int c) const {
  // The current cell is tested first, so it gets level 2 and its frame even inside a selected
  // range. Level 1 means selected; kind 1 compares rows, kind 2 columns and kind 3 both.
  if (r == m_curCell.row && c == m_curCell.col) return 2;
  auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
  bool inRows = between(r, m_curCell.row, m_anchor.row), inCols = between(c, m_curCell.col, m_anchor.col);
  if ((m_wSelKind == 1 && inRows) || (m_wSelKind == 2 && inCols) || (m_wSelKind == 3 && inRows && inCols)) return 1;
  for (const CGridSelRange& s : m_selRanges) {
    bool rr = between(r, s.row1, s.row2), cc = between(c, s.col1, s.col2);
    if ((s.kind == 1 && rr) || (s.kind == 2 && cc) || (s.kind == 3 && rr && cc)) return 1;
  }
  return 0;
}

// ---- Painting -------------------------------------------------------------------

BOOL CExGridCtrl::resetGDI(CDC* pDC) {
  BOOL rebuilt = FALSE;
  COLORREF back = pDC->GetBkColor();
  if (back != m_crBackMade || !m_brData.GetSafeHandle()) {
    m_brData.DeleteObject();
    m_brData.CreateSolidBrush(back);
    m_crBackMade = back;
    rebuilt = TRUE;
  }
  if (m_crFix != m_crFixMade || !m_brFix.GetSafeHandle()) {
    m_brFix.DeleteObject();
    m_brFix.CreateSolidBrush(m_crFix);
    m_crFixMade = m_crFix;
    rebuilt = TRUE;
  }
  if (m_crSel != m_crSelMade || !m_brSel.GetSafeHandle()) {
    m_brSel.DeleteObject();
    m_brSel.CreateSolidBrush(m_crSel);
    m_crSelMade = m_crSel;
    rebuilt = TRUE;
  }
  if (m_crBkg != m_crBkgMade || !m_brBkg.GetSafeHandle()) {
    m_brBkg.DeleteObject();
    m_brBkg.CreateSolidBrush(m_crBkg);
    m_crBkgMade = m_crBkg;
    rebuilt = TRUE;
  }
  if (m_crGrid != m_crGridMade || !m_penGrid.GetSafeHandle()) {
    m_penGrid.DeleteObject();
    m_penGrid.CreatePen(PS_SOLID, 1, m_crGrid);
    m_crGridMade = m_crGrid;
  }
  return rebuilt;
}

// Reporting the background as erased prevents flicker; OnPaint fills the cells and the area around
// them itself.
BOOL CExGridCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CExGridCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect rc;
  CWnd::GetClientRect(&rc);
  // GetClientRect falls back on this copy when there is no window.
  m_rcSaved = rc;
  resetGDI(&dc);

  int xEnd = colX(m_nCols), yEnd = rowY(m_nRows);
  if (xEnd < rc.right) dc.FillRect(CRect(xEnd, 0, rc.right, rc.bottom), &m_brBkg);
  // The strip below the rows stops at xEnd, because the strip on the right was already filled over
  // the full height.
  if (yEnd < rc.bottom) dc.FillRect(CRect(0, yEnd, std::min<int>(xEnd, rc.right), rc.bottom), &m_brBkg);

  setDispTop(-1, -1);

  // The lists hold just the fixed and the currently drawn rows and columns, so the cost of a paint
  // depends on the window and not on the size of the grid.
  std::vector<int> rows, cols;
  for (int r = 0; r < m_nFixedRows && r < m_nRows; ++r) rows.push_back(r);
  for (int r = m_nTopRow; r <= m_nLastDrawRow && r < m_nRows; ++r) rows.push_back(r);
  for (int c = 0; c < m_nFixedCols && c < m_nCols; ++c) cols.push_back(c);
  for (int c = m_nLeftCol; c <= m_nLastDrawCol && c < m_nCols; ++c) cols.push_back(c);

  // Grid lines along the bottom and right edges of every shown row and column.
  CPen* oldPen = dc.SelectObject(&m_penGrid);
  int lineRight = 0;
  // LineTo does not draw its end point, so one pixel is added to reach the corner of the last
  // column's line.
  if (!cols.empty()) lineRight = std::min<int>(rc.right, colX(cols.back()) + colW(cols.back()) + 1);
  int refCol = m_nFixedCols > 0 ? 0 : m_nLeftCol;
  int refRow = m_nFixedRows > 0 ? 0 : m_nTopRow;
  int lastLineY = -1;
  CRect cell;
  for (int r : rows) {
    if (!getCellRect(cell, r, refCol)) continue;
    int y = cell.bottom;
    dc.MoveTo(0, y);
    dc.LineTo(lineRight, y);
    lastLineY = y;
  }
  int lineBottom = lastLineY >= 0 ? lastLineY + 1 : (rows.empty() ? 0 : rowY(rows.back()) + rowH(rows.back()) + 1);
  lineBottom = std::min<int>(lineBottom, rc.bottom);
  for (int c : cols) {
    if (!getCellRect(cell, refRow, c)) continue;
    dc.MoveTo(cell.right, 0);
    dc.LineTo(cell.right, lineBottom);
  }
  // The pen must leave the device context, because resetGDI may delete it later and a GDI object
  // cannot be deleted while it is selected.
  dc.SelectObject(oldPen);

  // Cells: fixed rows first, then the scrolled ones; in each row the fixed
  // columns first.
  CWnd* parent = GetParent();
  HFONT font = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr;
  HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font) : nullptr;
  TEXTMETRIC tm = {};
  // The height is measured after the font was selected and holds only for this pass. It is set
  // back to 0 afterwards, which makes drawGridText measure for itself.
  m_nPaintTextHeight = dc.GetTextMetrics(&tm) ? (int)tm.tmHeight : 0;
  for (int r : rows)
    for (int c : cols)
      if (getCellRect(cell, r, c)) drawCell(&dc, r, c, cell);
  m_nPaintTextHeight = 0;
  if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
}

void CExGridCtrl::drawCell(CDC* pDC, int row, int col, const CRect& rc) {
  if (row < m_nFixedRows || col < m_nFixedCols) {
    pDC->FillRect(&rc, &m_brFix);
    // The extra pixel in each direction draws the raised edge over the grid line of a fixed cell.
    pDC->Draw3dRect(rc.left, rc.top, rc.Width() + 1, rc.Height() + 1, ::GetSysColor(COLOR_BTNHIGHLIGHT),
                    ::GetSysColor(COLOR_BTNSHADOW));
    if (CGridCell* cell = getCell(row, col, 0)) drawGridText(pDC, row, col, rc, cell);
    return;
  }
  drawBack(pDC, row, col, rc);
  // drawBack may have asked the owner for the value, and the answer can shrink the grid or create
  // the cell. The index is therefore checked again and the cell fetched afresh.
  if (!validCell(row, col)) return;
  if (CGridCell* cell = getCell(row, col, 0)) drawGridText(pDC, row, col, rc, cell);
}

void CExGridCtrl::drawBack(CDC* pDC, int row, int col, const CRect& rc) {
  // This is the one place in painting that passes a request, so values are asked for as cells come
  // into view. Fixed cells do not get here and are drawn with what they hold.
  CGridCell* cell = getCell(row, col, 1);
  CBrush own;
  CBrush* brush = &m_brData;
  if (cell && cell->m_crBack != 0xFFFFFFFF) {
    own.CreateSolidBrush(cell->m_crBack);
    brush = &own;
  }
  switch (selLevel(row, col)) {
    case 1:
      // A selected cell loses its own background to the selection colour, while the current cell
      // below keeps its own and gets a frame.
      pDC->FillRect(&rc, &m_brSel);
      break;
    case 2: {
      pDC->FillRect(&rc, brush);
      CBrush frame(RGB(0xA0, 0xA0, 0xA0));
      pDC->FrameRect(&rc, &frame);
      break;
    }
    default:
      pDC->FillRect(&rc, brush);
      break;
  }
}

void CExGridCtrl::drawGridText(CDC* pDC, int row, int col, const CRect& rcCell, CGridCell* cell) {
  CRect rc(rcCell);
  rc.DeflateRect(1, 1);
  if (rc.IsRectEmpty() || cell->m_strText.IsEmpty()) return;
  bool data = row >= m_nFixedRows && col >= m_nFixedCols;
  bool selected = data && selLevel(row, col) == 1;
  COLORREF color;
  if (::IsWindow(m_hWnd) && !IsWindowEnabled())
    color = ::GetSysColor(COLOR_GRAYTEXT);
  else if (cell->m_crText != 0xFFFFFFFF)
    color = (cell->m_crText == ::GetSysColor(COLOR_WINDOWTEXT) && selected) ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                                             : cell->m_crText;
  else
    color = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : ::GetSysColor(COLOR_WINDOWTEXT);
  // The saved state undoes the clipping, text colour and mode together. IntersectClipRect can only
  // narrow the region, so without the restore the cells drawn next would be clipped away.
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(&rc);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(color);
  int code = cell->m_wFlags & 0x0F;
  if (cell->m_wFlags & 0x4000) {
    if (code == 0) code = 1;
    std::vector<CString> lines;
    breakLines(pDC, cell->m_strText, rc.Width(), lines);
    int blockW = 0, blockH = 0;
    std::vector<CSize> sizes;
    for (const CString& l : lines) {
      // An empty line has no extent, so a blank is measured to get its height and the width is
      // then set to 0.
      CSize s = pDC->GetTextExtent(l.IsEmpty() ? CString(" ") : l);
      if (l.IsEmpty()) s.cx = 0;
      sizes.push_back(s);
      blockW = std::max<int>(blockW, s.cx);
      blockH += s.cy;
    }
    int dx, dy;
    AlignOffsets(code, rc.Width() - blockW, rc.Height() - blockH, dx, dy);
    int y = rc.top + dy;
    for (size_t i = 0; i < lines.size(); ++i) {
      int lx, ly;
      AlignOffsets(code, rc.Width() - sizes[i].cx, 0, lx, ly);
      if (!lines[i].IsEmpty()) pDC->TextOut(rc.left + lx, y, lines[i]);
      y += sizes[i].cy;
    }
  } else {
    if (code == 0) {
      CString t = cell->m_strText;
      t.TrimLeft();
      t.TrimRight();
      // Without an alignment, numbers go to the right and other text to the left, both centred
      // vertically. Blanks around a number are ignored for this choice but are still drawn.
      code = IsNumberText(t) ? 8 : 7;
    }
    // Left-aligned text needs only the line height, which is the same for
    // every single line of the font: measuring its width is skipped.
    CSize s;
    if ((code == 1 || code == 4 || code == 7) && m_nPaintTextHeight > 0)
      s = CSize(0, m_nPaintTextHeight);
    else
      s = pDC->GetTextExtent(cell->m_strText);
    int dx, dy;
    AlignOffsets(code, rc.Width() - s.cx, rc.Height() - s.cy, dx, dy);
    pDC->TextOut(rc.left + dx, rc.top + dy, cell->m_strText);
  }
  pDC->RestoreDC(saved);
}

// ---- Notifications --------------------------------------------------------------

LRESULT CExGridCtrl::SendMessageToParent(tagNM_EXGRIDVIEW* nm) {
  if (!::IsWindow(m_hWnd)) return 0;
  CWnd* target = GetOwner();
  if (!target || !::IsWindow(target->m_hWnd)) return 0;
  nm->hdr.hwndFrom = m_hWnd;
  nm->hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  return ::SendMessage(target->m_hWnd, WM_NOTIFY, (WPARAM)nm->hdr.idFrom, (LPARAM)nm);
}

namespace {
struct NmGrid : tagNM_EXGRIDVIEW {
  // Clears the numeric fields, so a Fire method sets just those that its notification uses and the
  // others arrive as 0.
  explicit NmGrid(int code) {
    hdr.hwndFrom = nullptr;
    hdr.idFrom = 0;
    hdr.code = (UINT)code;
    row = col = 0;
    reserved1 = reserved2 = 0;
    editKind = endFlag = keyCode = button = shift = 0;
    x = y = 0;
  }
};
}  // namespace

void CExGridCtrl::FireMouseDown(short button, CPoint pt) {
  NmGrid nm(EXGN_MOUSEDOWN);
  nm.button = button;
  nm.x = pt.x;
  nm.y = pt.y;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireMouseMove(short button, CPoint pt) {
  NmGrid nm(EXGN_MOUSEMOVE);
  nm.button = button;
  nm.shift = getShiftKey();
  nm.x = pt.x;
  nm.y = pt.y;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireMouseUp(short button, CPoint pt) {
  NmGrid nm(EXGN_MOUSEUP);
  nm.button = button;
  nm.x = pt.x;
  nm.y = pt.y;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireKeyDown(short* key, short) {
  NmGrid nm(EXGN_KEYDOWN);
  // The key is only read: a handler that changes keyCode does not alter the caller's value. The
  // modifier state comes from the keyboard and not from the unnamed argument.
  nm.keyCode = *key;
  nm.shift = getShiftKey();
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireKeyPress(short* key) {
  NmGrid nm(EXGN_KEYPRESS);
  nm.keyCode = *key;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireKeyUp(short* key, short) {
  NmGrid nm(EXGN_KEYUP);
  nm.keyCode = *key;
  nm.shift = getShiftKey();
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireChanged() {
  NmGrid nm(EXGN_CHANGED);
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireChangeCell(int row, int col) {
  NmGrid nm(EXGN_CHANGECELL);
  nm.row = row;
  nm.col = col;
  SendMessageToParent(&nm);
}

// The message carries only the position, and nothing is read back from it. The owner answers by
// storing the value in the grid, and getCell then looks at the slot again.
void CExGridCtrl::FireRequestValue(int row, int col) {
  NmGrid nm(EXGN_REQUESTVALUE);
  nm.row = row;
  nm.col = col;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireControlKeyPress(int row, int col, short* key) {
  NmGrid nm(EXGN_CONTROLKEYPRESS);
  nm.row = row;
  nm.col = col;
  nm.keyCode = *key;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireControlKeyDown(int row, int col, short* key, short) {
  NmGrid nm(EXGN_CONTROLKEYDOWN);
  nm.row = row;
  nm.col = col;
  nm.keyCode = *key;
  nm.shift = getShiftKey();
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireControlKeyUp(int row, int col, short* key, short) {
  NmGrid nm(EXGN_CONTROLKEYUP);
  nm.row = row;
  nm.col = col;
  nm.keyCode = *key;
  nm.shift = getShiftKey();
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireEndEditing(int row, int col, CString& text, short) {
  NmGrid nm(EXGN_ENDEDITING);
  nm.row = row;
  nm.col = col;
  nm.text = text;
  nm.endFlag = 1;
  SendMessageToParent(&nm);
  // The owner may replace the text while handling the message, and the caller gets the result
  // through the reference. If nobody receives the message, the text stays as it was.
  text = nm.text;
}

void CExGridCtrl::FireClickCell(short button, short shift, int row, int col) {
  NmGrid nm(EXGN_CLICKCELL);
  nm.button = button;
  nm.shift = shift;
  nm.row = row;
  nm.col = col;
  SendMessageToParent(&nm);
}

void CExGridCtrl::FireDblClickCell(short button, short shift, int row, int col) {
  NmGrid nm(EXGN_DBLCLICKCELL);
  nm.button = button;
  nm.shift = shift;
  nm.row = row;
  nm.col = col;
  SendMessageToParent(&nm);
}

LRESULT CExGridCtrl::FireClickEditButton(int row, int col, short kind) {
  NmGrid nm(EXGN_CLICKEDITBUTTON);
  nm.row = row;
  nm.col = col;
  nm.editKind = kind;
  // The owner's answer is passed on, and it is 0 if there is no owner.
  return SendMessageToParent(&nm);
}

void CExGridCtrl::FirecChangeRow(int row) {
  NmGrid nm(EXGN_CHANGEROW);
  nm.row = row;
  SendMessageToParent(&nm);
}

short CExGridCtrl::getShiftKey() {
  short s = 0;
  // The modifiers add up as bits, so Shift with Ctrl gives 3. A negative key state means that the
  // key is down.
  if (::GetKeyState(VK_SHIFT) < 0) s |= 1;
  if (::GetKeyState(VK_CONTROL) < 0) s |= 2;
  if (::GetKeyState(VK_MENU) < 0) s |= 4;
  return s;
}

BOOL CExGridCtrl::IsOnMouse() {
  if (!::IsWindow(m_hWnd)) return FALSE;
  POINT pt;
  if (!::GetCursorPos(&pt)) return FALSE;
  CRect rc;
  // Both the pointer and the rectangle are in screen coordinates, and the rectangle includes the
  // scroll bars, so the wheel also works over those.
  GetWindowRect(&rc);
  return rc.PtInRect(pt);
}
