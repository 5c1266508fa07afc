// The thumbnail control: items, layout, scrolling, painting, selection,
// keyboard and the label editor.
#include "Thumbnail.h"

#include <afxbmp.h>
#include "GridCtrl.h"
#include "tilestrip_res.h"
#include "rc/resources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Runs a scrolling window of cards, where a card shows a picture, label lines and optional marks,
// a button or a table, and opens an edit box over a label on request. Cards live in m_items, and
// slotRect turns an index into a rectangle from m_nTopIndex and the column and row counts that
// recalcCounts derives from the client size. OnPaint draws the shown slots and asks the owner for
// missing pictures by notification, which the owner can answer with SetListImage during that same
// paint. Mouse, key and scroll handlers change selection flags or m_nTopIndex, invalidate, and
// report through SendMessageToParent. A notification handler may change the list, so the drawing
// and label commit code checks its item again afterwards.
IMPLEMENT_DYNCREATE(CThumbnail, CWnd)

namespace {
const long kErrArg = (long)0x800A0005;
const long kErrIndex = (long)0x800A017D;
const long kErrReadOnly = (long)0x800A017F;
const char kClassName[] = "ThumbnailCtrl";
const UINT kEditCommit = WM_USER + 10;

CWnd* NewThumbObject() { return new CThumbnail; }

// The window class exists as soon as the library is loaded, so that dialog
// templates can place the control before any object of it was constructed.
struct ClassRegistrar {
  // This runs during static initialisation, so the registration must not depend on objects whose
  // constructors may still be waiting. It needs just kClassName, a constant array, and
  // NewThumbObject, a plain function.
  ClassRegistrar() { CThumbnail::RegisterWindowClass(nullptr); }
} g_registrar;

// These are the Shift-JIS (code page 932) lead byte ranges, fixed here instead of asked from the
// system, so results do not change with the active code page. For example 0x82 starts a pair,
// while 0x41 and the half-width katakana byte 0xB1 stand alone.
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Byte order comparison, double-byte aware; with noCase, single-byte letters
// compare without regard to case.
int CompareText(const CString& a, const CString& b, bool noCase) {
  // The bytes are read as unsigned, because with signed char a byte from 0x80 up would be
  // negative: it would fail the range tests in IsLead and sort before plain letters.
  const unsigned char* p = (const unsigned char*)(LPCTSTR)a;
  const unsigned char* q = (const unsigned char*)(LPCTSTR)b;
  while (*p && *q) {
    unsigned int cp, cq;
    // A pair is compared as one 16-bit number, so 0x82 0xA0 becomes 0x82A0 and sorts after any
    // single byte. A lead byte that ends the string has no trail byte and is taken as a single
    // one, which keeps the pointer from stepping over the terminator.
    if (IsLead(*p) && p[1]) cp = (p[0] << 8) | p[1], p += 2;
    else cp = noCase && *p >= 'A' && *p <= 'Z' ? *p + 32 : *p, p += 1;
    if (IsLead(*q) && q[1]) cq = (q[0] << 8) | q[1], q += 2;
    else cq = noCase && *q >= 'A' && *q <= 'Z' ? *q + 32 : *q, q += 1;
    if (cp != cq) return cp < cq ? -1 : 1;
  }
  // Here at least one string has ended with all codes equal so far, and the longer one sorts last:
  // "abc" against "ab" gives 1, "ab" against "abc" gives -1.
  if (*p) return 1;
  if (*q) return -1;
  return 0;
}

short PicType(IPictureDisp* p) {
  // The getters here preset their result, so a picture object that fails the call reads as no
  // type, a null handle or size 0. GetImageRect and hasButton rely on that zero size to treat it
  // as no picture.
  SHORT t = PICTYPE_NONE;
  p->get_Type(&t);
  return t;
}
HANDLE PicHandle(IPictureDisp* p) {
  OLE_HANDLE h = 0;
  p->get_Handle(&h);
  return (HANDLE)h;
}
long PicWidth(IPictureDisp* p) {
  OLE_XSIZE_HIMETRIC w = 0;
  p->get_Width(&w);
  return w;
}
long PicHeight(IPictureDisp* p) {
  OLE_YSIZE_HIMETRIC h = 0;
  p->get_Height(&h);
  return h;
}

// Wraps a GDI handle in a picture object. The TRUE argument passes ownership of the handle to the
// object, which destroys it on the final release, so a caller must not delete the bitmap or icon
// after success.
IPictureDisp* NewPicture(UINT type, HANDLE h) {
  PICTDESC pd = {};
  pd.cbSizeofstruct = sizeof pd;
  pd.picType = type;
  if (type == PICTYPE_BITMAP) pd.bmp.hbitmap = (HBITMAP)h;
  else pd.icon.hicon = (HICON)h;
  IPictureDisp* pic = nullptr;
  if (FAILED(OleCreatePictureIndirect(&pd, IID_IPictureDisp, TRUE, (LPVOID*)&pic))) return nullptr;
  return pic;
}

// HIMETRIC has 2540 units to the inch and the result assumes 96 pixels to the inch, whatever the
// device reports. Adding 1270, half the divisor, rounds to nearest: 3387 gives (325152 + 1270) /
// 2540 = 128.
int HimetricToPixels(long v) { return (int)((v * 96L + 1270) / 2540); }

// Draws a bitmap or icon picture scaled to rc; other picture types draw nothing. During a paint
// the caller passes the shared memory DC, which saves creating one per card; without it a
// temporary DC is made.
void RenderPicture(CDC* pDC, IPictureDisp* pic, const CRect& rc, int stretchMode, CDC* shared = nullptr) {
  if (!pic || rc.IsRectEmpty()) return;
  if (PicType(pic) == PICTYPE_BITMAP) {
    HBITMAP h = (HBITMAP)PicHandle(pic);
    BITMAP bm = {};
    if (!h || !::GetObject(h, sizeof bm, &bm)) return;
    CDC own;
    CDC& mem = shared ? *shared : own;
    if (!shared && !own.CreateCompatibleDC(pDC)) return;
    // A bitmap can be selected into one memory DC at a time, so the previous object goes back in
    // before returning. Otherwise the shared DC would keep hold of a picture that its card may
    // release.
    HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), h);
    pDC->SetStretchBltMode(stretchMode);
    // A picture within a pixel of its rectangle (HIMETRIC rounding) is copied
    // as it is rather than resampled.
    if (std::abs(bm.bmWidth - rc.Width()) <= 1 && std::abs(bm.bmHeight - rc.Height()) <= 1)
      pDC->BitBlt(rc.left, rc.top, std::min<int>(bm.bmWidth, rc.Width()), std::min<int>(bm.bmHeight, rc.Height()), &mem,
                  0, 0, SRCCOPY);
    else
      pDC->StretchBlt(rc.left, rc.top, rc.Width(), rc.Height(), &mem, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    ::SelectObject(mem.GetSafeHdc(), old);
  } else if (PicType(pic) == PICTYPE_ICON) {
    ::DrawIconEx(pDC->GetSafeHdc(), rc.left, rc.top, (HICON)PicHandle(pic), rc.Width(), rc.Height(), 0, nullptr,
                 DI_NORMAL);
  }
}

void DrawPictureOwnSize(CDC* pDC, IPictureDisp* pic, int x, int y) {
  if (!pic) return;
  int w = HimetricToPixels(PicWidth(pic)), h = HimetricToPixels(PicHeight(pic));
  RenderPicture(pDC, pic, CRect(x, y, x + w, y + h), COLORONCOLOR);
}

// Reads the setting once per process and keeps it in a static, so a changed registry value takes
// effect at the next start. A missing or non-DWORD value leaves the default 1, which selects
// HALFTONE; any other number selects COLORONCOLOR.
int StretchModeSetting() {
  static int mode = -1;
  if (mode >= 0) return mode;
  DWORD value = 1;
  HKEY key = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    DWORD type = 0, v = 0, size = sizeof v;
    if (::RegQueryValueEx(key, "StretchHalfTone", nullptr, &type, (LPBYTE)&v, &size) == ERROR_SUCCESS &&
        type == REG_DWORD)
      value = v;
    ::RegCloseKey(key);
  }
  mode = value == 1 ? HALFTONE : COLORONCOLOR;
  return mode;
}

// Loads a mark icon on first use and keeps it in the static table. The index is id -
// IDI_THUMB_EMPTY, so the three icon ids must stay consecutive in the resources with the empty one
// first; an id outside that range gives null.
HICON CabinetIcon(int id) {
  static HICON icons[3] = {nullptr, nullptr, nullptr};
  int i = id - IDI_THUMB_EMPTY;
  if (i < 0 || i > 2) return nullptr;
  if (!icons[i]) icons[i] = ::LoadIcon(rc::ThisModule(), MAKEINTRESOURCE(id));
  return icons[i];
}

// Finds the real pixel size of an icon, which drawItem needs to align the mark by its right edge.
// A null icon or a failed query leaves 16 x 16.
CSize IconSize(HICON icon) {
  CSize s(16, 16);
  ICONINFO ii = {};
  if (icon && ::GetIconInfo(icon, &ii)) {
    BITMAP bm = {};
    HBITMAP src = ii.hbmColor ? ii.hbmColor : ii.hbmMask;
    // An icon without a colour bitmap stores its two masks one above the other in a single bitmap,
    // so its height is halved: a 32 x 64 mask means a 32 x 32 icon.
    if (src && ::GetObject(src, sizeof bm, &bm)) s = CSize(bm.bmWidth, ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2);
    // GetIconInfo creates fresh copies of both bitmaps for the caller, so leaving them undeleted
    // would leak GDI objects on each call.
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  }
  return s;
}

// The shell's large icon number 11, as the system's shell icon settings name it.
HICON ShellIcon11() {
  // The tried flag is separate from the icon so that the registry and the icon file are consulted
  // once, even if that attempt ends in a null handle.
  static HICON icon = nullptr;
  static bool tried = false;
  if (tried) return icon;
  tried = true;
  HKEY key = nullptr;
  if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", 0,
                     KEY_READ, &key) == ERROR_SUCCESS) {
    char buf[512] = {};
    // One byte is held back from the zeroed buffer because registry strings need not be stored
    // with a terminator; strrchr would otherwise be able to run past the end.
    DWORD type = 0, size = sizeof buf - 1;
    if (::RegQueryValueEx(key, "11", nullptr, &type, (LPBYTE)buf, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // The value has the form "file,index"; the text before the last comma is loaded as an icon
      // file. If that fails, or there is no comma, the standard application icon is used.
      if (char* comma = strrchr(buf, ',')) {
        *comma = 0;
        icon = (HICON)::LoadImage(nullptr, buf, IMAGE_ICON, 0, 0, LR_LOADFROMFILE);
      }
    }
    ::RegCloseKey(key);
  }
  if (!icon) icon = ::LoadIcon(nullptr, IDI_APPLICATION);
  return icon;
}
// The 8 x 8 hatch patterns of the hatch styles 0-5 (a set bit is a pixel in
// the hatch colour, the high bit leftmost), as a pattern bitmap in the two
// colours: painted in one pass, aligned to the window's origin.
HBITMAP HatchBitmap(int style, COLORREF fore, COLORREF back) {
  static const BYTE patterns[6][8] = {
      {0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00},  // horizontal
      {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
      {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
      {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
      {0x08, 0x08, 0x08, 0xff, 0x08, 0x08, 0x08, 0x08},  // cross
      {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
  };
  // Styles outside 0-5 have no pattern here and give null, on which the callers fall back to a
  // hatch or solid brush.
  if (style < 0 || style > 5) return nullptr;
  DWORD pixels[64];
  // A COLORREF keeps red in its low byte while a 32-bit DIB pixel keeps blue there, so the two are
  // swapped: pure red 0x0000FF becomes 0xFF0000.
  auto bgrx = [](COLORREF c) { return (DWORD)(GetBValue(c) | (GetGValue(c) << 8) | (GetRValue(c) << 16)); };
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * 8 + x] = (patterns[style][y] & (0x80 >> x)) ? bgrx(fore) : bgrx(back);
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 8;
  // A negative height makes the DIB top-down, so row 0 of the pixel array is the top row of the
  // pattern. With +8 the patterns would come out upside down and the two diagonals would change
  // places.
  bmi.bmiHeader.biHeight = -8;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  HDC screen = ::GetDC(nullptr);
  // The bitmap is made in the screen's own format so that filling with it needs no colour
  // conversion. The caller owns the returned handle; both callers attach it to m_bmpBack.
  HBITMAP bmp = ::CreateCompatibleBitmap(screen, 8, 8);
  if (bmp) ::SetDIBits(screen, bmp, 0, 8, pixels, &bmi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  return bmp;
}
}  // namespace

IPictureDisp* CreateThumbPicture(HBITMAP hBitmap) { return NewPicture(PICTYPE_BITMAP, hBitmap); }
IPictureDisp* CreateThumbIconPicture(HICON hIcon) { return NewPicture(PICTYPE_ICON, hIcon); }

// The colour 0xFFFFFFFF means the card has none of its own and uses the common card brush.
// m_nCanMove starts at 1, which gives the full-size card without a cabinet mark.
CThumbItem::CThumbItem()
    : m_pPicture(nullptr), m_crColor(0xFFFFFFFF), m_lData(0), m_nFlags(0), m_nButtonFlags(0), m_pGrid(nullptr),
      m_bGridWnd(FALSE), m_pDraList(nullptr), m_pDraImages(nullptr), m_bShowIcon(0), m_nIconIndex(-1),
      m_nCanMove(1), m_nKeyPhoto(0), m_nStamp(0), m_bHeld(FALSE) {}

// Releases the reference taken in SetListImage. The card's table is not freed here, so code that
// deletes an item calls destroyTable first.
CThumbItem::~CThumbItem() {
  if (m_pPicture) m_pPicture->Release();
}

BEGIN_MESSAGE_MAP(CThumbnail, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CThumbnail::CThumbnail()
    : m_nItemWidth(154), m_nItemHeight(178), m_nImageWidth(128), m_nImageHeight(128), m_nLabelHeight(16),
      m_nLabelCount(1), m_nCols(1), m_nRows(1), m_nTopIndex(0), m_nAnchor(-1), m_nCurrent(-1), m_nNewItem(-1),
      m_wSelBehaviour(2), m_wSortKind(0), m_wImageSize(128), m_nCapture(0), m_nPressedButton(-1), m_nHatch(-1000),
      m_crHatchBack(0xFFFFFF), m_nUnderCabDisp(1), m_bCancel(0), m_nEditItem(0), m_nEditLabel(0), m_nGridCard(0),
      m_wGridStatus(0), m_nGridRows(0), m_nGridCols(0), m_nGridFixedRows(0), m_nGridFixedCols(0),
      m_nGridRowHeight(0), m_nGridColWidth(0), m_bEditGrid(1), m_nViewMode(0), m_nCardDraMode(0), m_nRingMode(0),
      m_crRing(0x00FF00), m_nRingThick(4), m_crShadow(0x737373), m_nPaintingCard(-1), m_pMemDC(nullptr), m_bPageCacheValid(FALSE), m_bBackCacheValid(FALSE), m_nPaintStamp(0), m_hPaintFont(nullptr) {
  // Edge, card and selection colours start from the system colours of this moment; they are
  // copied, so a later theme change does not reach them. The pens and brushes must be recreated
  // whenever their colour changes, as the setters do.
  m_crDkEdge = ::GetSysColor(COLOR_3DDKSHADOW);
  m_crLtEdge = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  m_crCard = ::GetSysColor(COLOR_BTNFACE);
  m_crSel = ::GetSysColor(COLOR_HIGHLIGHT);
  m_penDkEdge.CreatePen(PS_SOLID, 1, m_crDkEdge);
  m_penLtEdge.CreatePen(PS_SOLID, 1, m_crLtEdge);
  m_brCard.CreateSolidBrush(m_crCard);
  m_brSel.CreateSolidBrush(m_crSel);
  m_edit.m_pOwner = this;
  // No window exists yet, so this just derives the item size: 128 + 26 = 154 wide and 16 + 128 +
  // 34 = 178 high. The column and row counts keep their initial 1, which the layout code needs
  // because it divides by m_nCols.
  SetImageSize(128, 128, 16);
  RegisterWindowClass(nullptr);
}

CThumbnail::~CThumbnail() {
  // The editor goes first because it holds a pointer back to this object and could otherwise call
  // into a control that is already partly torn down.
  if (::IsWindow(m_edit.m_hWnd)) m_edit.DestroyWindow();
  for (CThumbItem* item : m_items) {
    destroyTable(item);
    delete item;
  }
  m_items.clear();
  for (IPictureDisp* p : m_icons)
    if (p) p->Release();
  m_icons.clear();
}

BOOL CThumbnail::RegisterWindowClass(HINSTANCE) {
  if (CWnd::IsWindowClassRegistered(kClassName)) return TRUE;
  if (!CWnd::RegisterWindowClass(kClassName, &NewThumbObject)) AfxThrowResourceException();
  return TRUE;
}

// The body is empty, so a rejected argument ends in the caller's own early return: getters hand
// back a default such as -1, null or an empty string, and setters leave the state as it was.
void CThumbnail::ThrowError(long) {}

// ---- Layout ---------------------------------------------------------------------

int CThumbnail::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  recalcCounts();
  return 0;
}

// Counts whole columns and rows that fit the client area. Both are kept at 1 or more, even in a
// tiny or minimised window, because other methods divide by m_nCols.
void CThumbnail::recalcCounts() {
  if (!::IsWindow(m_hWnd)) return;
  CRect rc;
  GetClientRect(&rc);
  m_nCols = std::max(1, rc.Width() / std::max(1, m_nItemWidth));
  m_nRows = std::max(1, rc.Height() / std::max(1, m_nItemHeight));
}

// Sets the picture box and derives the item size for the current view mode. A label height above
// 300 is refused with -1, a negative one keeps the present height, and picture sides are capped at
// 800.
int CThumbnail::SetImageSize(int width, int height, int labelHeight) {
  if (labelHeight > 300) return -1;
  if (labelHeight < 0) labelHeight = m_nLabelHeight;
  width = std::min(width, 800);
  height = std::min(height, 800);
  m_nImageWidth = width;
  m_nImageHeight = height;
  m_nLabelHeight = labelHeight;
  if (m_nViewMode == 0) {
    m_nItemWidth = width + 26;
    m_nItemHeight = labelHeight + height + 34;
  } else {
    // The side-by-side layout needs room for labels next to the picture, and the factor shrinks as
    // pictures grow. A width of 128 gives (int)(128 * 2.6) + 26 = 358, and the item height is then
    // 128 + 26 = 154.
    double f = width > 160 ? 2.4 : width <= 120 ? 3.0 : 2.6;
    m_nItemWidth = (int)(width * f) + 26;
    m_nItemHeight = height + 26;
  }
  recalcCounts();
  if (::IsWindow(m_hWnd)) {
    SetScrollBar();
    Invalidate();
  }
  return 0;
}

void CThumbnail::SetImageSize2(int size) {
  if (size < 64 || size > 800) return ThrowError(kErrArg);
  m_wImageSize = (WORD)size;
  SetImageSize(size, size, m_nLabelHeight);
}

void CThumbnail::SetItemWidth(int) { ThrowError(kErrReadOnly); }
void CThumbnail::SetItemHeight(int) { ThrowError(kErrReadOnly); }

// The highest first index that still fills the window, in whole rows. With 10 cards, 3 columns and
// 2 rows there are 4 rows of cards, so the result is 3 * (4 - 2) = 6; a list that fits gives 0.
int CThumbnail::largestTop() const {
  int count = (int)m_items.size();
  int rowsNeeded = (count + m_nCols - 1) / m_nCols;
  return m_nCols * std::max(0, rowsNeeded - m_nRows);
}

// Converts a card index to client coordinates, or returns FALSE when the card is not on the page.
// One row beyond m_nRows is accepted because a partly visible row may show at the bottom. Layout
// starts 7 pixels from the top left corner.
BOOL CThumbnail::slotRect(int index, CRect& rc) const {
  int p = index - m_nTopIndex;
  if (index < 0 || index >= (int)m_items.size() || p < 0 || p >= m_nCols * (m_nRows + 1)) return FALSE;
  int left = (p % m_nCols) * m_nItemWidth + 7, top = (p / m_nCols) * m_nItemHeight + 7;
  rc.SetRect(left, top, left + m_nItemWidth, top + m_nItemHeight);
  // A card that cannot move is drawn smaller in this mode. For a 154 x 178 item each side moves in
  // by 154 / 20 = 7 pixels and top and bottom by 178 / 10 = 17, so rectangles derived from the
  // slot shrink with it.
  if (m_nViewMode != 1 && m_nUnderCabDisp && m_items[index]->m_nCanMove == 0) {
    int dx = m_nItemWidth / 20, dy = m_nItemHeight / 10;
    rc.DeflateRect(dx, dy);
  }
  return TRUE;
}

BOOL CThumbnail::GetItemRect(RECT& rc, int index) {
  CRect r;
  if (!slotRect(index, r)) return FALSE;
  rc = r;
  return TRUE;
}

// The inverse of slotRect for the whole rows. With clamp, a point right of or below the grid is
// taken to the last column or row; without it such a point gives -1, as does a slot past the last
// card.
int CThumbnail::FindByPosition(long x, long y, BOOL clamp) {
  long col = (x - 7) / m_nItemWidth, row = (y - 7) / m_nItemHeight;
  if (col < 0 || row < 0) return -1;
  if (clamp) {
    col = std::min<long>(col, m_nCols - 1);
    row = std::min<long>(row, m_nRows - 1);
  } else if (col >= m_nCols || row >= m_nRows) {
    return -1;
  }
  long i = m_nTopIndex + row * m_nCols + col;
  return i < (long)m_items.size() ? (int)i : -1;
}

void CThumbnail::labelRectInSlot(RECT& rc, const CRect& slot, int label, BOOL onCard) const {
  // The label area is shared evenly by the label lines, so a label height of 48 with 3 lines gives
  // 16 pixels to each.
  int h = m_nLabelHeight / std::max(1, m_nLabelCount);
  if (onCard) {
    rc.left = slot.left + m_nImageWidth + 16;
    rc.right = slot.right - 18;
    rc.top = slot.top + 8;
    rc.bottom = slot.top + 8 + (label + 1) * h;
  } else {
    rc.left = slot.left + 8;
    rc.right = slot.right - 18;
    // The 18 pixels are the 10 left free for the shadow plus 8 of margin inside the face. In a 178
    // high slot with one 16 pixel label the line runs from 144 to 160, below a picture box that
    // ends at 136.
    rc.top = slot.bottom - m_nLabelHeight - 18 + label * h;
    rc.bottom = rc.top + h;
  }
}

BOOL CThumbnail::GetLabelRect(RECT& rc, int index, int label) {
  if (m_nViewMode == 1) return GetLabelRectOnCard(rc, index, label);
  CRect slot;
  if (!slotRect(index, slot)) return FALSE;
  labelRectInSlot(rc, slot, label, FALSE);
  return TRUE;
}

BOOL CThumbnail::GetLabelRectOnCard(RECT& rc, int index, int label) {
  CRect slot;
  if (!slotRect(index, slot)) return FALSE;
  labelRectInSlot(rc, slot, label, TRUE);
  return TRUE;
}

// Brings the scroll bar in line with the number of cards and the window size. It works in rows,
// while m_nTopIndex counts cards, hence the divisions by m_nCols.
void CThumbnail::SetScrollBar() {
  if (!::IsWindow(m_hWnd)) return;
  recalcCounts();
  int count = (int)m_items.size();
  ShowScrollBar(SB_VERT, m_nCols * m_nRows < count);
  recalcCounts();  // the scroll bar may have narrowed the client area
  SCROLLINFO si = {};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // Windows limits the position to nMax - nPage + 1. With 4 rows of cards and 2 visible that is 4
  // - 3 + 1 = 2, the same row as largestTop() / m_nCols.
  si.nMax = count ? (count + m_nCols - 1) / m_nCols : 0;
  si.nPage = (UINT)(m_nRows + 1);
  si.nPos = m_nTopIndex / m_nCols;
  SetScrollInfo(SB_VERT, &si, TRUE);
}

// ---- Items ------------------------------------------------------------------------

int CThumbnail::AddItem(LPCTSTR text, int position) {
  // The open editor remembers its card by index, which an insertion may shift, so it is closed
  // first and its text discarded.
  HideEditEscape();
  CThumbItem* item = new CThumbItem;
  item->m_labels.Add(text ? text : "");
  int index;
  // A negative position, or one at or past the end, appends; any other inserts before that card.
  // The returned index is the card's actual place.
  if (position < 0 || position >= (int)m_items.size()) {
    m_items.push_back(item);
    index = (int)m_items.size() - 1;
  } else {
    m_items.insert(m_items.begin() + position, item);
    index = position;
  }
  if (::IsWindow(m_hWnd)) {
    SetScrollBar();
    Invalidate();
  }
  return index;
}

int CThumbnail::AddItemEx(LPCTSTR text, short position, LPCTSTR buttonText) {
  int i = AddItem(text, position);
  m_items[i]->m_strButton = buttonText ? buttonText : "";
  return i;
}

int CThumbnail::m_AddItem(LPCTSTR text, short position) {
  m_nNewItem = AddItem(text, position);
  return m_nNewItem;
}

// Removes a card and frees what belongs to it; returns 0, or -1 for an index outside the list. An
// open label edit is dropped without being stored, even when the index turns out to be invalid.
int CThumbnail::RemoveAt(int index) {
  HideEditEscape();
  if (index < 0 || index >= (int)m_items.size()) return -1;
  CThumbItem* item = m_items[index];
  if (item->m_pGrid) item->m_pGrid->EndEditing();
  destroyTable(item);
  // m_held stores plain pointers, so the item must leave that list before it is deleted; the next
  // paint walks the list and would touch freed memory.
  unhold(item);
  delete item;
  m_items.erase(m_items.begin() + index);
  // With fewer cards the old first index may lie beyond the last full page, which would leave
  // empty space below the cards.
  m_nTopIndex = std::min(m_nTopIndex, largestTop());
  int count = (int)m_items.size();
  // Keep the current card, the anchor and the held button inside the list.
  if (m_nCurrent >= count) m_nCurrent = count - 1;
  if (m_nAnchor >= count) m_nAnchor = count - 1;
  if (m_nPressedButton >= count) m_nPressedButton = -1;
  SetScrollBar();
  if (::IsWindow(m_hWnd)) Invalidate();
  if (m_nGridCard == index) m_nGridCard = 0;
  return 0;
}

void CThumbnail::RemoveAll() {
  HideEditEscape();
  for (CThumbItem* item : m_items) {
    destroyTable(item);
    delete item;
  }
  m_items.clear();
  // These pointers refer to the items just deleted, so the list is emptied together with m_items.
  m_held.clear();
  m_nTopIndex = m_nAnchor = m_nCurrent = 0;
  m_nGridCard = 0;
  m_nPressedButton = -1;
  if (::IsWindow(m_hWnd)) {
    SetScrollBar();
    Invalidate();
    Fire(THN_TOPINDEXCHANGED, m_nTopIndex);
  }
}

int CThumbnail::FindInsertPos(CThumbItem* item) {
  if (!item || m_items.empty()) return -1;
  for (size_t i = 0; i < m_items.size(); ++i)
    if (CompareText(m_items[i]->m_labels[0], item->m_labels.GetSize() ? item->m_labels[0] : CString(), false) < 0)
      return (int)i;
  return -1;
}

long CThumbnail::GetItemData(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg), -1;
  return m_items[index]->m_lData;
}

void CThumbnail::SetItemData(int index, long data) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  m_items[index]->m_lData = data;
}

COLORREF CThumbnail::GetItemColor(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg), (COLORREF)-1;
  return m_items[index]->m_crColor;
}

void CThumbnail::SetItemColor(int index, COLORREF cr) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  m_items[index]->m_crColor = cr;
  CRect rc;
  if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
}

CString CThumbnail::GetList(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex), CString();
  return m_items[index]->m_labels[0];
}

void CThumbnail::SetList(int index, LPCTSTR text) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrArg);
  m_items[index]->m_labels[0] = text ? text : "";
  CRect rc;
  if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
}

CString CThumbnail::GetListSubText(int index, short label) {
  if (index < 0 || index >= GetCount() || label < 0) return ThrowError(kErrIndex), CString();
  CThumbItem* item = m_items[index];
  return label < item->m_labels.GetSize() ? item->m_labels[label] : CString();
}

// Grows the label list when needed, so a label can be set before the ones ahead of it exist; those
// in between become empty strings.
void CThumbnail::SetListSubText(int index, short label, LPCTSTR text) {
  if (index < 0 || index >= GetCount() || label < 0) return ThrowError(kErrArg);
  m_items[index]->m_labels.SetAtGrow(label, text ? text : "");
}

void CThumbnail::SetLabelCount(short n) {
  if (n < 1 || n > 4) return ThrowError(kErrIndex);
  m_nLabelCount = n;
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CThumbnail::SetTopIndex(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  m_nTopIndex = index;
  SetScrollBar();
  Fire(THN_TOPINDEXCHANGED, m_nTopIndex);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Scrolls just far enough to show the card in a whole row. With 3 columns and 2 rows, index 10 is
// in row 3 and the first index becomes (3 - 2 + 1) * 3 = 6. A card already on the page, other than
// the first one, causes no scrolling and no notification.
void CThumbnail::EnsureVisible(int index) {
  if (index < 0 || index >= GetCount()) return;
  if (index >= m_nTopIndex + m_nRows * m_nCols)
    SetTopIndex(std::max(0, (index / m_nCols - m_nRows + 1) * m_nCols));
  else if (index <= m_nTopIndex)
    SetTopIndex((index / m_nCols) * m_nCols);
}

// The reference count is not raised, so the pointer stays the card's property; a caller that wants
// to keep it needs its own AddRef.
IPictureDisp* CThumbnail::GetListImage(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex), nullptr;
  return m_items[index]->m_pPicture;
}

void CThumbnail::SetListImage(int index, IPictureDisp* picture) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  CThumbItem* item = m_items[index];
  // The range reaches one card past the partly visible row, matching the card after the page whose
  // picture OnPaint also keeps.
  int last = std::min(GetCount() - 1, m_nTopIndex + (m_nRows + 1) * m_nCols);
  if (index >= m_nTopIndex && index <= last) {
    // The new picture is referenced before the old one is released, so setting the same object
    // again cannot destroy it in between.
    if (picture) picture->AddRef();
    if (item->m_pPicture) item->m_pPicture->Release();
    item->m_pPicture = picture;
    // Bit 2 of m_nFlags means the picture has still to be requested; storing one, or null, settles
    // that and stops DrawImage from asking again.
    item->m_nFlags &= ~2;
    if (picture) hold(item);
    CRect rc;
    // When the picture arrives in answer to the request made while this card is being painted,
    // DrawImage draws it right after the call. Invalidating here would cause a second, needless
    // paint.
    if (index != m_nPaintingCard && ::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
  } else {
    // A picture for a card off the page is not stored or referenced. The card is marked instead,
    // so that it asks for its picture when it comes into view; this bounds the memory used by long
    // lists.
    item->m_nFlags |= 2;
  }
}

int CThumbnail::GetIsReqImage(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex), 0;
  return (m_items[index]->m_nFlags & 2) ? 1 : 0;
}

void CThumbnail::SetIsReqImage(int index, int flag) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  if (flag)
    m_items[index]->m_nFlags |= 2;
  else
    m_items[index]->m_nFlags &= ~2;
}

IPictureDisp* CThumbnail::GetListIcon(int index) {
  if (index < 0 || index >= (int)m_icons.size()) return ThrowError(kErrIndex), nullptr;
  return m_icons[index];
}

void CThumbnail::SetListIcon(int index, IPictureDisp* picture) {
  if (index < 0) return ThrowError(kErrIndex);
  // The table grows with null entries, so icons can be set in any order; drawing code tests an
  // entry for null before using it.
  if (index >= (int)m_icons.size()) m_icons.resize(index + 1, nullptr);
  if (picture) picture->AddRef();
  if (m_icons[index]) m_icons[index]->Release();
  m_icons[index] = picture;
}

short CThumbnail::GetSelectIcon(int index) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex), -1;
  return m_items[index]->m_bShowIcon ? m_items[index]->m_nIconIndex : -1;
}

void CThumbnail::SelectIcon(int index, short icon) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  m_items[index]->m_nIconIndex = icon;
  m_items[index]->m_bShowIcon = 1;
  CRect rc;
  if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
}

void CThumbnail::SelectCanMove(int index, short value) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  m_items[index]->m_nCanMove = value;
  // The whole window is repainted because the card's rectangle depends on this value: after a
  // change to 0 slotRect returns the smaller one, and the rim of the former larger card would stay
  // on screen.
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CThumbnail::SelectKeyPhoto(int index, short value) {
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  m_items[index]->m_nKeyPhoto = value;
  CRect rc;
  if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
}

void CThumbnail::SetBkColor(COLORREF cr) {
  if (cr == m_crCard) return;
  m_crCard = cr;
  // A CBrush that still holds a handle cannot take a new one, so the old object is deleted first.
  // The page image needs no extra reset here, since m_crCard is part of its key.
  m_brCard.DeleteObject();
  m_brCard.CreateSolidBrush(cr);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CThumbnail::SetSlColor(COLORREF cr) {
  if (cr == m_crSel) return;
  m_crSel = cr;
  m_brSel.DeleteObject();
  m_brSel.CreateSolidBrush(cr);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CThumbnail::SetDkEdge(COLORREF cr) {
  if (cr == m_crDkEdge) return;
  m_crDkEdge = cr;
  m_penDkEdge.DeleteObject();
  m_penDkEdge.CreatePen(PS_SOLID, 1, cr);
  if (::IsWindow(m_hWnd)) Invalidate();
}

void CThumbnail::SetLtEdge(COLORREF cr) {
  if (cr == m_crLtEdge) return;
  m_crLtEdge = cr;
  m_penLtEdge.DeleteObject();
  m_penLtEdge.CreatePen(PS_SOLID, 1, cr);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// A negative hatch gives the system shadow colour, 0-5 a pattern in color over color2, and
// anything higher plain color2. Both cached images are dropped because their keys do not cover the
// background.
void CThumbnail::SetBackGroundPattern(long color, long color2, short hatch) {
  m_brBack.DeleteObject();
  m_bPageCacheValid = FALSE;
  m_bBackCacheValid = FALSE;
  m_nHatch = hatch;
  m_crHatchBack = (COLORREF)color2;
  m_bmpBack.DeleteObject();
  if (hatch < 0) {
    m_brBack.CreateSolidBrush(::GetSysColor(COLOR_BTNSHADOW));
  } else if (hatch <= 5) {
    // The hatch in color over the hatch background colour that the paint
    // gives the device context.
    if (HBITMAP bmp = HatchBitmap(hatch, (COLORREF)color, (COLORREF)color2)) {
      m_bmpBack.Attach(bmp);
      m_brBack.CreatePatternBrush(&m_bmpBack);
    } else {
      m_brBack.CreateHatchBrush(hatch, (COLORREF)color);
    }
  } else {
    m_brBack.CreateSolidBrush((COLORREF)color2);
  }
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Loads the background from the user's registry settings, starting from a grey diagonal cross on
// white for values that are missing or of another type. BACKMODE is judged by its first character:
// N for no pattern, a digit for the hatch style, where 6 to 9 give plain back colour.
void CThumbnail::GetBackImage() {
  DWORD fore = 0xC0C0C0, back = 0xFFFFFF;
  int hatch = HS_DIAGCROSS;
  bool none = false;
  HKEY key = nullptr;
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\BACK", 0, nullptr, 0,
                       KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
    DWORD type = 0, v = 0, size = sizeof v;
    if (::RegQueryValueEx(key, "FORECOLOR", nullptr, &type, (LPBYTE)&v, &size) == ERROR_SUCCESS && type == REG_DWORD)
      fore = v;
    // RegQueryValueEx overwrites size with the length it found, so it is set again before each
    // query; a leftover smaller value would make the next one fail.
    size = sizeof v;
    if (::RegQueryValueEx(key, "BACKCOLOR", nullptr, &type, (LPBYTE)&v, &size) == ERROR_SUCCESS && type == REG_DWORD)
      back = v;
    char mode[64] = {};
    size = sizeof mode - 1;
    if (::RegQueryValueEx(key, "BACKMODE", nullptr, &type, (LPBYTE)mode, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      if (mode[0] == 'N')
        none = true;
      else if (mode[0] >= '0' && mode[0] <= '9')
        hatch = mode[0] - '0';
    }
    ::RegCloseKey(key);
  }
  m_brBack.DeleteObject();
  m_bPageCacheValid = FALSE;
  m_bBackCacheValid = FALSE;
  if (none) {
    m_nHatch = -1;
    m_brBack.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
  } else {
    m_nHatch = hatch;
    m_crHatchBack = back;
    m_bmpBack.DeleteObject();
    HBITMAP bmp = hatch <= 5 ? HatchBitmap(hatch, fore, back) : nullptr;
    if (bmp) {
      m_bmpBack.Attach(bmp);
      m_brBack.CreatePatternBrush(&m_bmpBack);
    } else if (hatch <= 5) {
      m_brBack.CreateHatchBrush(hatch, fore);
    } else {
      m_brBack.CreateSolidBrush(back);
    }
  }
}

// The whole file is read and checked before the bitmap is made from it: its
// header, colour table and pixels must lie inside it.
int CThumbnail::GetImageData(LPCTSTR path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
  std::vector<BYTE> bytes;
  try {
    ULONGLONG length = file.GetLength();
    // The length is bounded before memory is reserved for it, and that bound also keeps the later
    // conversion of the size to UINT from cutting it off.
    if (length > AFX_BMP_MAX_IMAGE + 0x10000) return 0;
    bytes.resize((size_t)length);
    if (file.Read(bytes.data(), (UINT)bytes.size()) != bytes.size()) return 0;
  } catch (CException* e) {
    e->Delete();
    return 0;
  }
  AFX_BMPLAYOUT layout;
  if (!AfxCheckBmpFile(bytes.data(), bytes.size(), TRUE, &layout)) return 0;
  // A DWORD vector gives the header the alignment that BITMAPINFO needs, which a byte buffer does
  // not promise. The byte size is rounded up to whole DWORDs: 41 bytes would take (41 + 3) / 4 =
  // 11.
  std::vector<DWORD> info((AfxBmpPlainInfoSize(layout) + 3) / 4);
  AfxCopyBmpPlainInfo(bytes.data() + sizeof(BITMAPFILEHEADER), layout, info.data());
  const auto* bmi = reinterpret_cast<const BITMAPINFO*>(info.data());
  // Bytes 10 to 13 of a BMP file hold the offset of the pixels, lowest byte first. The top byte is
  // widened to DWORD before the shift so that it cannot run into the sign bit of an int.
  const BYTE* bits = bytes.data() + (bytes[10] | bytes[11] << 8 | bytes[12] << 16 | DWORD(bytes[13]) << 24);
  HDC screen = ::GetDC(nullptr);
  HBITMAP bmp = ::CreateDIBitmap(screen, &bmi->bmiHeader, CBM_INIT, bits, bmi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (!bmp) return 0;
  m_bmpBack.DeleteObject();
  m_bmpBack.Attach(bmp);
  m_brBack.DeleteObject();
  m_brBack.CreatePatternBrush(&m_bmpBack);
  // -1 tells fillBackground that the brush has no hatch gaps whose colour would have to be set.
  m_nHatch = -1;
  m_bPageCacheValid = FALSE;
  m_bBackCacheValid = FALSE;
  return 1;
}

// ---- Painting -------------------------------------------------------------------

// cached: a patterned background is copied from an image of the client's
// size (made on first use) rather than filled with the brush again.
void CThumbnail::fillBackground(CDC* pDC, const CRect& rc, BOOL cached) {
  // The image is used just while OnPaint has lent its memory DC, and for backgrounds made from a
  // bitmap; a solid brush fills as quickly as a copy.
  if (cached && m_pMemDC && m_bmpBack.GetSafeHandle()) {
    CRect client;
    GetClientRect(&client);
    if (!m_bBackCacheValid || m_sizeBackCache != client.Size()) {
      m_bmpBackCache.DeleteObject();
      m_bBackCacheValid = m_bmpBackCache.CreateCompatibleBitmap(pDC, client.Width(), client.Height());
      if (m_bBackCacheValid) {
        CBitmap* old = m_pMemDC->SelectObject(&m_bmpBackCache);
        // This call leaves the caching off, so it ends at the brush and cannot recurse further.
        // The image starts at 0,0 like the window, which keeps the pattern aligned when parts are
        // copied from the same coordinates.
        fillBackground(m_pMemDC, CRect(0, 0, client.Width(), client.Height()));
        m_pMemDC->SelectObject(old);
        m_sizeBackCache = client.Size();
      }
    }
    if (m_bBackCacheValid) {
      CBitmap* old = m_pMemDC->SelectObject(&m_bmpBackCache);
      pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), m_pMemDC, rc.left, rc.top, SRCCOPY);
      m_pMemDC->SelectObject(old);
      return;
    }
  }
  if (!m_brBack.GetSafeHandle()) {
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
    return;
  }
  // GDI paints the gaps of a hatch brush in the device context's background colour, so it is set
  // before filling.
  if (m_nHatch >= 0) pDC->SetBkColor(m_crHatchBack);
  pDC->FillRect(&rc, &m_brBack);
}

// Builds or reuses an image of a page full of plain cards: background, faces and empty label
// frames. Returns FALSE without a memory DC, for an empty client area or when the bitmap cannot be
// made, and OnPaint then draws each card in full.
BOOL CThumbnail::preparePageCache(CDC* pDC, const CRect& client) {
  if (!m_pMemDC || client.IsRectEmpty()) return FALSE;
  PageKey key;
  memset(&key, 0, sizeof key);
  key.cx = client.Width();
  key.cy = client.Height();
  key.itemW = m_nItemWidth;
  key.itemH = m_nItemHeight;
  key.cols = m_nCols;
  key.rows = m_nRows;
  key.imageW = m_nImageWidth;
  key.imageH = m_nImageHeight;
  key.labelCount = m_nLabelCount;
  key.labelHeight = m_nLabelHeight;
  key.viewMode = m_nViewMode;
  key.gridStatus = m_wGridStatus ? 1 : 0;
  key.card = m_crCard;
  key.shadow = m_crShadow;
  // A paint with an unchanged key reuses the image. A new setting that alters the look of a plain
  // card has to enter PageKey or clear m_bPageCacheValid, or old faces would stay on screen.
  if (m_bPageCacheValid && key == m_pageKey) return TRUE;
  m_bmpPageCache.DeleteObject();
  m_bPageCacheValid = m_bmpPageCache.CreateCompatibleBitmap(pDC, key.cx, key.cy);
  if (!m_bPageCacheValid) return FALSE;
  CDC& mem = *m_pMemDC;
  CBitmap* old = mem.SelectObject(&m_bmpPageCache);
  // Drawn without the cached argument, because the cached path would select its own bitmap into
  // this same memory DC and replace the page image being built.
  fillBackground(&mem, CRect(0, 0, key.cx, key.cy));
  CPen framePen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush inside(::GetSysColor(COLOR_WINDOW));
  for (int p = 0; p < m_nCols * (m_nRows + 1); ++p) {
    CRect slot((p % m_nCols) * m_nItemWidth + 7, (p / m_nCols) * m_nItemHeight + 7, 0, 0);
    slot.right = slot.left + m_nItemWidth;
    slot.bottom = slot.top + m_nItemHeight;
    if (slot.top >= key.cy) break;
    drawCardFace(&mem, slot, &m_brCard);
    // With tables switched on, the grid takes the place of the labels, so no frames are put into
    // the image.
    if (m_wGridStatus) continue;
    CPen* oldPen = mem.SelectObject(&framePen);
    CBrush* oldBrush = mem.SelectObject(&inside);
    for (int k = 0; k < m_nLabelCount; ++k) {
      CRect rc;
      labelRectInSlot(rc, slot, k, m_nViewMode == 1);
      mem.Rectangle(&rc);
    }
    mem.SelectObject(oldBrush);
    mem.SelectObject(oldPen);
  }
  mem.SelectObject(old);
  m_pageKey = key;
  return TRUE;
}

// Reporting the background as erased keeps Windows from filling it first, which would flicker;
// OnPaint covers the area itself.
BOOL CThumbnail::OnEraseBkgnd(CDC*) { return TRUE; }

void CThumbnail::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  recalcCounts();
  int stretch = StretchModeSetting();
  dc.SetStretchBltMode(stretch);
  int count = GetCount();
  int end = std::min(count, m_nTopIndex + (m_nRows + 1) * m_nCols);
  // Mark the shown cards (and the one just after them, which keeps its
  // picture), then drop the tables of every other card that holds one.
  ++m_nPaintStamp;
  // The stamp marks the cards of this paint without clearing marks from earlier ones. Cards
  // outside the page keep an older number, and the later steps tell them apart by that.
  for (int i = m_nTopIndex; i <= end && i < count; ++i) m_items[i]->m_nStamp = m_nPaintStamp;
  CThumbItem* afterPage = end < count ? m_items[end] : nullptr;
  for (CThumbItem* item : m_held) {
    bool shown = item->m_nStamp == m_nPaintStamp && item != afterPage;
    if (!shown && (item->m_pGrid || item->m_pDraList)) destroyTable(item);
  }
  // The background goes first and the cards over it: the area around the
  // cards' rounded shapes and shadows shows the background, as if the cards
  // had been cut out of it, without building a clip region per paint.
  CDC mem;
  // The DC is a local of this method, so m_pMemDC is valid just until the reset further down;
  // helpers treat null as having no shared DC.
  m_pMemDC = mem.CreateCompatibleDC(&dc) ? &mem : nullptr;
  CWnd* parent = GetParent();
  // The font is asked for once here and kept for the run, which saves DrawLabel a message to the
  // parent per card.
  m_hPaintFont = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr;
  // Only the part being repainted is copied from the page image.
  CRect box;
  if (dc.GetClipBox(&box) == ERROR || box.IsRectEmpty()) box = client;
  box.IntersectRect(&box, &client);
  // The page image pays off when most slots show a plain card; otherwise
  // (few cards, own colours, smaller cards) the background is filled and
  // every card drawn in full.
  int slots = m_nCols * (m_nRows + 1), plainCards = 0;
  for (int i = m_nTopIndex; i < end; ++i) {
    CThumbItem* item = m_items[i];
    if (item->m_crColor == 0xFFFFFFFF && !(m_nViewMode != 1 && m_nUnderCabDisp && item->m_nCanMove == 0)) ++plainCards;
  }
  // Plain cards must fill more than half of the slots. With 4 columns and 3 rows there are 16
  // slots, so 9 plain cards use the page image and 8 do not.
  BOOL paged = plainCards * 2 > slots && preparePageCache(&dc, client);
  if (paged) {
    CBitmap* old = mem.SelectObject(&m_bmpPageCache);
    dc.BitBlt(box.left, box.top, box.Width(), box.Height(), &mem, box.left, box.top, SRCCOPY);
    mem.SelectObject(old);
  } else {
    fillBackground(&dc, box, TRUE);
  }
  for (int p = 0; p < slots; ++p) {
    int i = m_nTopIndex + p;
    CRect full((p % m_nCols) * m_nItemWidth + 7, (p / m_nCols) * m_nItemHeight + 7, 0, 0);
    full.right = full.left + m_nItemWidth;
    full.bottom = full.top + m_nItemHeight;
    // Slots outside the area being repainted are skipped, so their cards do not request pictures
    // either.
    if (!dc.RectVisible(&full)) continue;
    // The count is read again because a request handler in an earlier round may have removed
    // cards. The page image shows a face in each slot, so an unused slot has to be covered with
    // background.
    if (i >= end || i >= GetCount()) {
      // A slot past the last card shows the background only.
      if (paged) fillBackground(&dc, full, TRUE);
      continue;
    }
    CThumbItem* item = m_items[i];
    bool plain = item->m_crColor == 0xFFFFFFFF && !(m_nViewMode != 1 && m_nUnderCabDisp && item->m_nCanMove == 0);
    // The face in the page image has the common colour and full size, which is wrong for this
    // card, so it is wiped before drawItem draws its own.
    if (paged && !plain) fillBackground(&dc, full, TRUE);
    m_nPaintingCard = i;
    drawItem(&dc, i, paged && plain);
  }
  m_nPaintingCard = -1;
  m_pMemDC = nullptr;
  m_hPaintFont = nullptr;
  // Pictures of cards that left the page are released and marked for a new request. While the list
  // stands at its very top they are kept, so m_held can then hold more than one page of pictures.
  if (m_nTopIndex != 0) {
    for (CThumbItem* item : m_held) {
      if (item->m_nStamp == m_nPaintStamp || !item->m_pPicture) continue;
      item->m_pPicture->Release();
      item->m_pPicture = nullptr;
      item->m_nFlags |= 2;
    }
  }
  // Forget the cards that hold nothing any more.
  size_t kept = 0;
  // Compacts the list in place: entries still in use move forward over the dropped ones and the
  // tail is cut off. Clearing m_bHeld lets hold add a dropped card again later.
  for (CThumbItem* item : m_held) {
    if (item->m_pPicture || item->m_pGrid || item->m_pDraList)
      m_held[kept++] = item;
    else
      item->m_bHeld = FALSE;
  }
  m_held.resize(kept);
}

// m_held lists the cards that own a picture or table, so OnPaint can visit those instead of the
// whole list. The flag on the item keeps it from being entered twice.
void CThumbnail::hold(CThumbItem* item) {
  if (item->m_bHeld) return;
  item->m_bHeld = TRUE;
  m_held.push_back(item);
}

void CThumbnail::unhold(CThumbItem* item) {
  if (!item->m_bHeld) return;
  item->m_bHeld = FALSE;
  m_held.erase(std::remove(m_held.begin(), m_held.end(), item), m_held.end());
}

// Fits the picture into the image box with its proportions kept and centres it, 8 pixels inside
// the slot. Returns FALSE without a picture or when its size is not positive, which also avoids a
// division by zero.
BOOL CThumbnail::GetImageRect(CRect& rc, int index, const CRect& slot) {
  IPictureDisp* pic = m_items[index]->m_pPicture;
  if (!pic) return FALSE;
  long long W = PicWidth(pic), H = PicHeight(pic), w = m_nImageWidth, h = m_nImageHeight;
  if (W <= 0 || H <= 0) return FALSE;
  long long width, height;
  // Cross-multiplying compares the proportions without fractions, in 64 bits so large sizes do not
  // overflow. A 6000 x 3000 picture in a 128 x 128 box gives 384000 < 768000, so it takes the full
  // width 128 and a height of 3000 * 128 / 6000 = 64.
  if (H * w < h * W) {
    width = w;
    height = H * w / W;
  } else {
    height = h;
    width = h * W / H;
  }
  // A very long or flat picture could round down to 0 pixels; one pixel keeps the rectangle from
  // being empty.
  width = std::max(1LL, width);
  height = std::max(1LL, height);
  bool small = m_nViewMode != 1 && m_nUnderCabDisp && m_items[index]->m_nCanMove == 0;
  if (!small) {
    int left = slot.left + (int)((w - width) / 2) + 8, top = slot.top + (int)((h - height) / 2) + 8;
    rc.SetRect(left, top, left + (int)width, top + (int)height);
    return TRUE;
  }
  // On a reduced card the picture shrinks to three quarters and shifts up and left to suit the
  // smaller face. A 128 x 64 result becomes 96 x 48, at slot.left + 16 + 8 - 8 and slot.top + 40 +
  // 8 - 8.
  long long sw = std::max(1LL, width * 3 / 4), sh = std::max(1LL, height * 3 / 4);
  long long dw = sw - width, dh = sh - height;
  int left = slot.left + (int)((w - sw) / 2) + 8 + (int)(dw / 4);
  int top = slot.top + (int)((h - sh) / 2) + 8 + (int)(dh / 2);
  rc.SetRect(left, top, left + (int)sw, top + (int)sh);
  return TRUE;
}

void CThumbnail::DrawImage(CDC* pDC, int index, const CRect& slot) {
  CThumbItem* item = m_items[index];
  if (item->m_nFlags & 2) Fire(THN_REQUESTIMAGE, index);
  // The handler of the request runs inside Fire and may have removed or reordered cards. Comparing
  // the stored pointer with the list tells whether the item may still be touched.
  if (index >= GetCount() || m_items[index] != item) return;
  // Sort sets bit 4 on the cards for kind 2. It is cleared before the notification, so the owner
  // hears of a card once, when it is first drawn after the sort.
  if (item->m_nFlags & 4) {
    item->m_nFlags &= ~4;
    Fire(THN_ITEMAFTERSORT, index);
    if (index >= GetCount() || m_items[index] != item) return;
  }
  CRect rc;
  if (GetImageRect(rc, index, slot)) RenderPicture(pDC, item->m_pPicture, rc, StretchModeSetting(), m_pMemDC);
}

void CThumbnail::DrawItem(CDC* pDC, int index) { drawItem(pDC, index, FALSE); }

// The shadow (the card's shape moved 5 pixels right and down), then the card
// face over it.
void CThumbnail::drawCardFace(CDC* pDC, const CRect& slot, CBrush* brush) {
  CBrush shadowBrush(m_crShadow);
  CGdiObject* oldPen = pDC->SelectStockObject(NULL_PEN);
  CBrush* oldBrush = pDC->SelectObject(&shadowBrush);
  // Without a pen, RoundRect leaves out the last column and row, hence the + 1. In a 154 wide slot
  // the shadow spans 5 to 149 and the face 0 to 144, which leaves 5 pixels of shadow visible.
  pDC->RoundRect(slot.left + 5, slot.top + 5, slot.right - 5 + 1, slot.bottom - 5 + 1, 20, 20);
  pDC->SelectObject(brush);
  pDC->RoundRect(slot.left, slot.top, slot.right - 10 + 1, slot.bottom - 10 + 1, 20, 20);
  pDC->SelectObject(oldBrush);
  if (oldPen) pDC->SelectObject(oldPen);
}

// faceDone: the card's shadow, face and label frames are already in place
// (copied from the page image).
void CThumbnail::drawItem(CDC* pDC, int index, BOOL faceDone) {
  if (index < 0 || index >= GetCount()) return;
  CThumbItem* item = m_items[index];
  CRect slot;
  if (!slotRect(index, slot)) return;
  CBrush own;
  CBrush* brush = &m_brCard;
  if (item->m_crColor != 0xFFFFFFFF) {
    // A colour with its high bit set names a system colour by its index.
    COLORREF cr = item->m_crColor;
    // This is the OLE colour convention; 0x8000000F stands for system colour 15, the button face.
    own.CreateSolidBrush((cr & 0x80000000) ? ::GetSysColor((int)(cr & 0xFFFF)) : cr);
    brush = &own;
  }
  // The card face, then the picture in its rectangle of the face.
  if (!faceDone) drawCardFace(pDC, slot, brush);
  DrawImage(pDC, index, slot);
  if (index >= GetCount() || m_items[index] != item) return;

  if (item->m_nFlags & 1) {
    CRect ring;
    bool draw = true;
    if (m_nRingMode == 0)
      ring.SetRect(slot.left + 4, slot.top + 4, slot.right - 14, slot.top + m_nImageHeight + 12);
    else if (m_nRingMode == 1)
      ring.SetRect(slot.left, slot.top, slot.right - 10, slot.bottom - 10);
    else
      draw = false;
    if (draw) {
      CRgn outer, inner, band;
      outer.CreateRoundRectRgn(ring.left, ring.top, ring.right, ring.bottom, 20, 20);
      inner.CreateRoundRectRgn(ring.left + m_nRingThick, ring.top + m_nRingThick, ring.right - m_nRingThick,
                               ring.bottom - m_nRingThick, 20, 20);
      // CombineRgn needs an existing region as its target, so an empty one is created first. Outer
      // minus inner leaves just the frame, and the picture inside is not painted over.
      band.CreateRectRgn(0, 0, 0, 0);
      band.CombineRgn(&outer, &inner, RGN_DIFF);
      CBrush ringBrush(m_crRing);
      pDC->FillRgn(&band, &ringBrush);
    }
  }

  if (m_wGridStatus)
    showTable(index);
  else
    DrawLabel(pDC, index, slot, faceDone);

  if (item->m_bShowIcon && item->m_nIconIndex >= 0 && item->m_nIconIndex < (int)m_icons.size())
    DrawPictureOwnSize(pDC, m_icons[item->m_nIconIndex], slot.left + 2, slot.top + 2);

  DrawTextA(pDC, index, slot);

  if (!m_icons.empty()) {
    // The key photo mark comes from fixed places in the icon table: icon 1 when the flag is 0,
    // otherwise 3 if the card's icon is number 0 and 2 if not. With icon 0 it moves by 24,13 so
    // that the two do not cover each other.
    int i = item->m_nIconIndex;
    int ox = i == 0 ? 24 : 0, oy = i == 0 ? 13 : 0;
    int icon = item->m_nKeyPhoto == 0 ? 1 : (i == 0 ? 3 : 2);
    if (icon < (int)m_icons.size() && m_icons[icon])
      DrawPictureOwnSize(pDC, m_icons[icon], slot.left + 2 + ox, slot.top + 2 + oy);
  }

  // A card that can move shows the empty mark, which draws nothing.
  int cabId = item->m_nCanMove ? IDI_THUMB_EMPTY : (m_nViewMode == 1 ? IDI_THUMB_CABINET_CARD : IDI_THUMB_CABINET);
  HICON cab = cabId == IDI_THUMB_EMPTY ? nullptr : CabinetIcon(cabId);
  if (cab) {
    CSize s = IconSize(cab);
    int right = slot.right - 2;
    // In the card view the labels begin right of the picture, so the mark is set to end just
    // before the first label instead of at the slot's edge.
    if (m_nViewMode == 1) {
      CRect l0;
      if (GetLabelRect(l0, index, 0)) right = l0.left - 2;
    }
    ::DrawIconEx(pDC->GetSafeHdc(), right - s.cx, slot.top + 2, cab, 0, 0, 0, nullptr, DI_NORMAL);
  }
}

// Draws the label frames unless they are in place already, then the texts. An escape character
// (27) in a text starts a new segment, and a following <, >, ^ or = sets how that segment is
// aligned.
void CThumbnail::DrawLabel(CDC* pDC, int index, const CRect&, BOOL framesDone) {
  CThumbItem* item = m_items[index];
  HFONT font = m_hPaintFont;
  if (!font) {
    CWnd* parent = GetParent();
    // Outside a paint m_hPaintFont is null, so the parent is asked for its font here.
    font = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr;
  }
  HGDIOBJ oldFont = font ? ::SelectObject(pDC->GetSafeHdc(), font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  // A one-pixel black frame around the window-coloured inside, in one call.
  CPen framePen;
  CBrush inside;
  CPen* oldPen = nullptr;
  CBrush* oldBrush = nullptr;
  if (!framesDone) {
    framePen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    inside.CreateSolidBrush(::GetSysColor(COLOR_WINDOW));
    oldPen = pDC->SelectObject(&framePen);
    oldBrush = pDC->SelectObject(&inside);
  }
  for (int k = 0; k < m_nLabelCount; ++k) {
    CRect rc;
    if (!GetLabelRect(rc, index, k)) continue;
    if (!framesDone) pDC->Rectangle(&rc);
    CString text = k < item->m_labels.GetSize() ? item->m_labels[k] : CString();
    const char* p = (LPCTSTR)text;
    char align = '=';
    while (true) {
      // Searching bytewise is possible with double-byte text because trail bytes start at 0x40 and
      // cannot equal 27. For "A", escape, ">12" the A is centred and 12 ends at the right edge of
      // the same line.
      const char* esc = strchr(p, 27);
      int len = esc ? (int)(esc - p) : (int)strlen(p);
      if (len > 0) {
        // One line, vertically centred, clipped to the label.
        CSize size = pDC->GetTextExtent(p, len);
        int x;
        if (align == '<')
          x = rc.left;
        else if (align == '>')
          x = rc.right - size.cx;
        else if (align == '^' || size.cx < rc.Width())
          x = rc.left + (rc.Width() - size.cx) / 2;
        else
          x = rc.left;
        int y = rc.top + (rc.Height() - size.cy) / 2;
        pDC->ExtTextOut(x, y, ETO_CLIPPED, &rc, p, (UINT)len, nullptr);
      }
      if (!esc) break;
      p = esc + 1;
      if (*p == '<' || *p == '>' || *p == '^' || *p == '=') {
        align = *p;
        ++p;
      } else {
        // An escape without a known mark returns to the default, and the character after it is
        // drawn as ordinary text.
        align = '=';
      }
    }
  }
  if (oldBrush) pDC->SelectObject(oldBrush);
  if (oldPen) pDC->SelectObject(oldPen);
  if (oldFont) ::SelectObject(pDC->GetSafeHdc(), oldFont);
}

// The button stands in for the picture, so it needs a caption and a card whose picture is absent
// or has no size. Painting and mouse handling both ask here, which keeps an invisible button from
// being pressed.
bool CThumbnail::hasButton(int index) const {
  if (index < 0 || index >= (int)m_items.size()) return false;
  CThumbItem* item = m_items[index];
  if (item->m_strButton.IsEmpty()) return false;
  IPictureDisp* p = item->m_pPicture;
  return !p || (PicWidth(p) == 0 && PicHeight(p) == 0);
}

BOOL CThumbnail::GetButtonRect(CRect& rc, int index) {
  CRect slot, l0;
  if (!slotRect(index, slot) || !GetLabelRect(l0, index, 0)) return FALSE;
  int bottom = slot.bottom - l0.Height();
  int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  if (cx <= 0) cx = 32;
  if (cy <= 0) cy = 32;
  int x, y;
  if (m_nViewMode == 1) {
    x = (slot.left + l0.left) / 2 - cx / 2;
    y = (l0.top + l0.bottom) / 2 - cy / 2;
  } else {
    x = (l0.left + l0.right) / 2 - cx / 2;
    y = (slot.top + bottom) / 2 - cy / 2;
  }
  rc.SetRect(x, y, x + cx, y + cy);
  // The margins turn a 32 x 32 icon into a 72 x 52 button. GetButtonIconRect takes the same 20 and
  // 10 off again, so the two must change together.
  rc.InflateRect(20, 10);
  return TRUE;
}

BOOL CThumbnail::GetButtonIconRect(CRect& rc, int index) {
  if (!GetButtonRect(rc, index)) return FALSE;
  rc.DeflateRect(20, 10);
  // Moving the icon up by 4 pixels leaves more room for the caption, which is drawn along the
  // bottom edge.
  rc.OffsetRect(0, -4);
  return TRUE;
}

void CThumbnail::DrawTextA(CDC* pDC, int index, const CRect&) {
  if (!hasButton(index)) return;
  CThumbItem* item = m_items[index];
  CRect rc, icon;
  if (!GetButtonRect(rc, index) || !GetButtonIconRect(icon, index)) return;
  pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  ::DrawIconEx(pDC->GetSafeHdc(), icon.left, icon.top, ShellIcon11(), 0, 0, 0, nullptr, DI_NORMAL);
  bool down = (item->m_nButtonFlags & 1) != 0;
  // The light and dark edge colours change places while the button is held, which makes it look
  // pressed in.
  pDC->Draw3dRect(&rc, down ? m_crDkEdge : m_crLtEdge, down ? m_crLtEdge : m_crDkEdge);
  CFont font;
  font.CreatePointFont(90, "ＭＳ ゴシック", pDC);
  CFont* old = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  CRect text(rc);
  pDC->DrawText(item->m_strButton, &text, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOPREFIX);
  pDC->SelectObject(old);
}

// ---- Notifications --------------------------------------------------------------

namespace {
// Starts a notification with its fields cleared. A null hwndFrom tells SendMessageToParent to
// enter this control as the sender; FireEdit fills in the editor instead.
struct NmThumb : tagNM_THUMBVIEW {
  explicit NmThumb(int code) {
    hdr.hwndFrom = nullptr;
    hdr.idFrom = 0;
    hdr.code = (UINT)code;
    index = gridRow = gridCol = listItem = 0;
    data1 = data2 = 0;
    keyCode = button = shift = 0;
    x = y = 0;
  }
};
}  // namespace

LRESULT CThumbnail::SendMessageToParent(tagNM_THUMBVIEW* nm) {
  if (!::IsWindow(m_hWnd)) return 0;
  // The receiver is the owner, which is the parent window unless another owner was set. The call
  // is synchronous, so nm may live on the caller's stack and the handler can answer through its
  // fields or the return value; without a window the answer is 0.
  CWnd* target = GetOwner();
  if (!target || !::IsWindow(target->m_hWnd)) return 0;
  if (!nm->hdr.hwndFrom) {
    nm->hdr.hwndFrom = m_hWnd;
    nm->hdr.idFrom = (UINT_PTR)GetDlgCtrlID();
  }
  return ::SendMessage(target->m_hWnd, WM_NOTIFY, (WPARAM)nm->hdr.idFrom, (LPARAM)nm);
}

LRESULT CThumbnail::Fire(int code, int index) {
  NmThumb nm(code);
  nm.index = index;
  return SendMessageToParent(&nm);
}

LRESULT CThumbnail::FireMouse(int code, short button, CPoint pt) {
  NmThumb nm(code);
  nm.button = button;
  nm.x = pt.x;
  nm.y = pt.y;
  return SendMessageToParent(&nm);
}

LRESULT CThumbnail::FireEdit(int code, short key, short button) {
  NmThumb nm(code);
  nm.hdr.hwndFrom = m_edit.m_hWnd;
  // The same id that EditLabelEx gives the edit window when creating it.
  nm.hdr.idFrom = 100;
  nm.keyCode = key;
  nm.button = button;
  if (code == THN_EDITKEYDOWN || code == THN_EDITKEYUP) nm.shift = getShiftKey();
  return SendMessageToParent(&nm);
}

short CThumbnail::getShiftKey() {
  // Builds a bit mask of held keys: 1 for Shift, 2 for Ctrl, 4 for Alt, so Ctrl+Shift gives 3. A
  // negative GetKeyState value means the key is down.
  short s = 0;
  if (::GetKeyState(VK_SHIFT) < 0) s |= 1;
  if (::GetKeyState(VK_CONTROL) < 0) s |= 2;
  if (::GetKeyState(VK_MENU) < 0) s |= 4;
  return s;
}

BOOL CThumbnail::IsOnMouse() {
  if (!::IsWindow(m_hWnd)) return FALSE;
  POINT pt;
  if (!::GetCursorPos(&pt)) return FALSE;
  CRect rc;
  GetWindowRect(&rc);
  return rc.PtInRect(pt);
}

// ---- Selection and mouse --------------------------------------------------------

void CThumbnail::ClearSelectItem() {
  for (int i = 0; i < GetCount(); ++i) {
    if (m_items[i]->m_nFlags & 1) {
      m_items[i]->m_nFlags &= ~1;
      CRect rc;
      if (::IsWindow(m_hWnd) && slotRect(i, rc)) InvalidateRect(&rc);
    }
  }
  if (m_nGridCard >= 0 && m_nGridCard < GetCount() && m_items[m_nGridCard]->m_pGrid)
    m_items[m_nGridCard]->m_pGrid->ClearSelection();
  m_nGridCard = 0;
}

// Makes a card current and reports it; any negative index means none. Setting the present index
// again does nothing and sends no notification. In selection mode 0 the selected flag moves along,
// while in the other modes the caller sets it, as OnFunctionKey does.
void CThumbnail::SetListIndex(int index) {
  if (index < 0) index = -1;
  if (index >= GetCount()) return ThrowError(kErrArg);
  if (index == m_nCurrent) return;
  auto repaint = [this](int i) {
    CRect rc;
    if (::IsWindow(m_hWnd) && slotRect(i, rc)) InvalidateRect(&rc);
  };
  if (m_wSelBehaviour == 0) {
    if (m_nCurrent >= 0 && m_nCurrent < GetCount()) m_items[m_nCurrent]->m_nFlags &= ~1;
    if (index >= 0) m_items[index]->m_nFlags |= 1;
  }
  repaint(m_nCurrent);
  repaint(index);
  m_nCurrent = m_nAnchor = index;
  // Just a card above the page is brought into view here; for one below it OnFunctionKey scrolls
  // afterwards.
  if (index >= 0 && index < m_nTopIndex) {
    m_nTopIndex = (index / m_nCols) * m_nCols;
    if (::IsWindow(m_hWnd)) Invalidate();
  }
  SetScrollBar();
  Fire(THN_SELCHANGE);
  Fire(THN_TOPINDEXCHANGED, m_nTopIndex);
}

int CThumbnail::GetIsItemSelected(int index) {
  if (m_wSelBehaviour == 0) return index == m_nCurrent ? 1 : 0;
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex), 0;
  return (m_items[index]->m_nFlags & 1) ? 1 : 0;
}

void CThumbnail::SetIsItemSelected(int index, int flag) {
  if (m_wSelBehaviour == 0) return ThrowError(kErrArg);
  if (index < 0 || index >= GetCount()) return ThrowError(kErrIndex);
  CThumbItem* item = m_items[index];
  if (flag) {
    item->m_nFlags |= 1;
  } else {
    item->m_nFlags &= ~1;
    if (index == m_nGridCard) {
      if (item->m_pGrid) item->m_pGrid->ClearSelection();
      m_nGridCard = 0;
    }
  }
  CRect rc;
  if (::IsWindow(m_hWnd) && slotRect(index, rc)) InvalidateRect(&rc);
}

// Kind 0 sorts by the first label without regard to case. Other kinds ask the owner to compare the
// two cards' item data and use the labels when it answers 0. A THN_COMPARE handler must not add or
// remove cards, since the sort is working on m_items.
void CThumbnail::Sort(short kind) {
  m_wSortKind = (WORD)kind;
  if (kind == 2)
    for (CThumbItem* item : m_items) item->m_nFlags |= 4;
  // A merge sort stays inside the list whatever the parent answers.
  std::stable_sort(m_items.begin(), m_items.end(), [this, kind](CThumbItem* a, CThumbItem* b) {
    if (kind != 0) {
      NmThumb nm(THN_COMPARE);
      nm.data1 = (int)a->m_lData;
      nm.data2 = (int)b->m_lData;
      int r = (int)SendMessageToParent(&nm);
      if (r != 0) return r < 0;
    }
    return CompareText(a->m_labels[0], b->m_labels[0], true) < 0;
  });
  m_nTopIndex = 0;
  // The stored indexes no longer point at the same cards. The selected flags sit in the items and
  // therefore travel with them.
  m_nAnchor = m_nCurrent = -1;
  Fire(THN_SELCHANGE, 0);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Selection depends on m_wSelBehaviour: 0 keeps a single card, 1 toggles the clicked card, and
// other values give the extended selection with Shift and Ctrl. Bit 1 of m_nCapture records that
// the press began on a card.
void CThumbnail::OnLButtonDown(UINT nFlags, CPoint point) {
  FireMouse(THN_MOUSEDOWN, 1, point);
  int card = HitTest(point.x, point.y);
  auto repaint = [this](int i) {
    CRect rc;
    if (slotRect(i, rc)) InvalidateRect(&rc);
  };
  if (m_wSelBehaviour == 0) {
    if (card >= 0) {
      // Every selection goes, a card table's cell selection with it.
      ClearSelectItem();
      m_items[card]->m_nFlags |= 1;
      repaint(card);
      m_nCurrent = card;
      SetCapture();
      m_nCapture |= 1;
      Fire(THN_SELCHANGE);
    }
  } else if (m_wSelBehaviour == 1) {
    if (card >= 0) {
      repaint(m_nCurrent);
      m_nCurrent = card;
      m_items[card]->m_nFlags ^= 1;
      repaint(card);
      SetCapture();
      m_nCapture |= 1;
      Fire(THN_SELCHANGE);
    }
  } else {
    // The mouse is captured even when no card was hit, so that the release arrives here and
    // OnLButtonUp can report it.
    SetCapture();
    if (card >= 0) {
      bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
      repaint(m_nCurrent);
      // Shift selects from the anchor to the clicked card and leaves the anchor in place, so
      // further Shift clicks stretch or shrink the same range: anchor 5 and card 2 select 2 to 5.
      if (shift) {
        ClearSelectItem();
        if (m_nAnchor < 0) m_nAnchor = card;
        m_nCurrent = card;
        for (int i = std::min(m_nAnchor, card); i <= std::max(m_nAnchor, card) && i < GetCount(); ++i) {
          m_items[i]->m_nFlags |= 1;
          repaint(i);
        }
      } else if (ctrl) {
        m_nAnchor = card;
      } else if (!(m_items[card]->m_nFlags & 1)) {
        ClearSelectItem();
        m_nCurrent = m_nAnchor = card;
        m_items[card]->m_nFlags |= 1;
        repaint(card);
      } else {
        // A press on a card that is already selected keeps the group selected while the button is
        // down; the release then reduces it to this card.
        m_nCurrent = m_nAnchor = card;
      }
      if (!ctrl || shift) Fire(THN_SELCHANGE);
      m_nCapture |= 1;
      CRect button;
      if (hasButton(card) && GetButtonRect(button, card) && button.PtInRect(point)) {
        m_items[card]->m_nButtonFlags |= 1;
        m_nPressedButton = card;
        InvalidateRect(&button);
      }
    }
  }
  CWnd::OnLButtonDown(nFlags, point);
}

void CThumbnail::OnLButtonUp(UINT nFlags, CPoint point) {
  // Without a capture there was no press that began here, so the release is passed on without a
  // notification.
  if (!CWnd::GetCapture()) return CWnd::OnLButtonUp(nFlags, point);
  FireMouse(THN_MOUSEUP, 1, point);
  if (m_wSelBehaviour != 2) {
    m_nCapture &= ~1;
    ReleaseCapture();
    return CWnd::OnLButtonUp(nFlags, point);
  }
  ReleaseCapture();
  if (m_nCapture & 1) {
    bool shift = (nFlags & MK_SHIFT) != 0, ctrl = (nFlags & MK_CONTROL) != 0;
    if (ctrl) {
      CRect rc;
      if (slotRect(m_nCurrent, rc)) InvalidateRect(&rc);
      // The card under the release point is toggled, which need not be the one pressed. A release
      // off the cards leaves no current card and no anchor.
      int card = HitTest(point.x, point.y);
      m_nCurrent = m_nAnchor = card;
      if (card >= 0) {
        m_items[card]->m_nFlags ^= 1;
        if (slotRect(card, rc)) InvalidateRect(&rc);
      }
      Fire(THN_SELCHANGE);
    } else if (!shift) {
      ClearSelectItem();
      if (m_nCurrent >= 0 && m_nCurrent < GetCount()) {
        m_items[m_nCurrent]->m_nFlags |= 1;
        CRect rc;
        if (slotRect(m_nCurrent, rc)) InvalidateRect(&rc);
      }
    }
    m_nCapture &= ~1;
    if (m_nPressedButton >= 0 && m_nPressedButton < GetCount() && (m_items[m_nPressedButton]->m_nButtonFlags & 1)) {
      int card = m_nPressedButton;
      m_items[card]->m_nButtonFlags &= ~1;
      CRect rc;
      if (GetButtonRect(rc, card)) InvalidateRect(&rc);
      // The pressed state is cleared before the click is reported, because the handler may remove
      // cards or start something that handles further mouse messages.
      m_nPressedButton = -1;
      Fire(THN_BUTTONCLICK, card);
    }
    m_nPressedButton = -1;
  }
  CWnd::OnLButtonUp(nFlags, point);
}

void CThumbnail::OnLButtonDblClk(UINT nFlags, CPoint point) {
  int card = HitTest(point.x, point.y);
  if (card >= 0) {
    CRect rc;
    if (slotRect(m_nCurrent, rc)) InvalidateRect(&rc);
    m_nCurrent = card;
    m_items[card]->m_nFlags |= 1;
    if (slotRect(card, rc)) InvalidateRect(&rc);
    FireMouse(THN_DBLCLICK, 1, point);
    Fire(THN_SELCHANGE);
    CWnd::OnLButtonDblClk(nFlags, point);
  }
}

void CThumbnail::OnRButtonDown(UINT nFlags, CPoint point) {
  FireMouse(THN_MOUSEDOWN, 2, point);
  CWnd::OnRButtonDown(nFlags, point);
}

void CThumbnail::OnRButtonUp(UINT nFlags, CPoint point) {
  FireMouse(THN_MOUSEUP, 2, point);
  CWnd::OnRButtonUp(nFlags, point);
}

void CThumbnail::OnMouseMove(UINT nFlags, CPoint point) {
  FireMouse(THN_MOUSEMOVE, (short)nFlags, point);
  if ((m_nCapture & 1) && m_nPressedButton >= 0 && m_nPressedButton < GetCount()) {
    CRect rc;
    // Leaving the button cancels the press for good: m_nPressedButton is reset, so coming back
    // with the mouse still down does not press it again.
    if (!GetButtonRect(rc, m_nPressedButton) || !rc.PtInRect(point)) {
      m_items[m_nPressedButton]->m_nButtonFlags &= ~1;
      InvalidateRect(&rc);
      m_nPressedButton = -1;
    }
  }
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  CWnd::OnMouseMove(nFlags, point);
}

// ---- Keyboard and scrolling -----------------------------------------------------

BOOL CThumbnail::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    UINT key = (UINT)pMsg->wParam;
    if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && OnFunctionKey(key)) return TRUE;
  }
  return CWnd::PreTranslateMessage(pMsg);
}

BOOL CThumbnail::OnFunctionKey(UINT key) {
  if (m_nCurrent < 0 || m_nCurrent >= GetCount()) return FALSE;
  int cur = m_nCurrent, count = GetCount(), target = -1;
  switch (key) {
    case VK_LEFT: if (cur > 0) target = cur - 1; break;
    case VK_UP: if (cur >= m_nCols) target = cur - m_nCols; break;
    case VK_RIGHT: if (cur < count - 1) target = cur + 1; break;
    // Down needs a card directly below. With 10 cards in 3 columns, card 6 moves to 9 but 7 stays.
    // At an edge the target remains -1, the selection is kept and the key still counts as handled.
    case VK_DOWN: if (cur < count - m_nCols) target = cur + m_nCols; break;
    default: return FALSE;
  }
  if (target >= 0) {
    ClearSelectItem();
    if (!(getShiftKey() & 1)) {
      SetListIndex(target);
      if (m_wSelBehaviour != 0) SetIsItemSelected(target, 1);
    } else {
      // The anchor stays while the current card moves, so repeated Shift+arrow presses widen or
      // narrow one range.
      if (m_nAnchor < 0) m_nAnchor = cur;
      for (int i = std::min(m_nAnchor, target); i <= std::max(m_nAnchor, target); ++i) m_items[i]->m_nFlags |= 1;
      m_nCurrent = target;
      if (::IsWindow(m_hWnd)) Invalidate();
    }
  }
  cur = m_nCurrent;
  if (cur >= m_nTopIndex + m_nRows * m_nCols)
    SetTopIndex(std::max(0, (cur / m_nCols - m_nRows + 1) * m_nCols));
  else if (cur <= m_nTopIndex)
    SetTopIndex((cur / m_nCols) * m_nCols);
  return TRUE;
}

void CThumbnail::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  NmThumb nm(THN_KEYDOWN);
  nm.keyCode = (short)nChar;
  nm.shift = getShiftKey();
  SendMessageToParent(&nm);
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
  EmulateKey((short)nChar, 0);
}

void CThumbnail::scrollFollowUp() {
  SetScrollBar();
  Fire(THN_TOPINDEXCHANGED, m_nTopIndex);
  if (::IsWindow(m_hWnd)) Invalidate();
}

// Handles the paging keys, also when called from outside with a key code. The label editor is
// closed and its text discarded before the key is looked at, so other keys do that as well.
void CThumbnail::EmulateKey(short key, short) {
  HideEditEscape();
  int page = m_nRows * m_nCols;
  switch (key) {
    case VK_PRIOR: m_nTopIndex = std::max(0, m_nTopIndex - page); break;
    case VK_NEXT: m_nTopIndex = std::min(largestTop(), m_nTopIndex + page); break;
    case VK_END: m_nTopIndex = largestTop(); break;
    case VK_HOME: m_nTopIndex = 0; break;
    default: return;
  }
  scrollFollowUp();
}

void CThumbnail::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // Scrolling stores the edited text, unlike the key handling above, because the edit box would
  // otherwise stay in place while its card moves away.
  HideEdit();
  int c = m_nCols, page = m_nRows * m_nCols, top = m_nTopIndex, maxTop = largestTop();
  switch (nSBCode) {
    case SB_LINEUP: top = std::max(0, top - c); break;
    case SB_LINEDOWN: top = std::min(maxTop, top + c); break;
    case SB_PAGEUP: top = std::max(0, top - page); break;
    case SB_PAGEDOWN: top = std::min(maxTop, top + page); break;
    case SB_THUMBPOSITION:
    // The scroll bar counts rows, so its position is multiplied by the columns: row 2 with 3
    // columns gives card 6.
    case SB_THUMBTRACK: top = std::max(0, std::min(maxTop, (int)nPos * c)); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = maxTop; break;
    default: return CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
  }
  if (top > maxTop && top > m_nTopIndex) top = std::max(m_nTopIndex, maxTop);
  m_nTopIndex = top;
  scrollFollowUp();
  CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CThumbnail::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
  // Wheel messages go to the window with the focus, so the cursor position decides whether this
  // control scrolls. It moves one row per message, whatever the size of zDelta.
  if (IsOnMouse()) {
    HideEdit();
    if (zDelta < 0)
      m_nTopIndex = std::max(m_nTopIndex, std::min(largestTop(), m_nTopIndex + m_nCols));
    else
      m_nTopIndex = std::max(0, m_nTopIndex - m_nCols);
    scrollFollowUp();
  }
  return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CThumbnail::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  recalcCounts();
  HideEdit();
  // A new width can change the column count, so the first index is moved back to the start of a
  // row: 10 with 4 columns becomes 8. It is then limited to the last full page.
  m_nTopIndex = (m_nTopIndex / m_nCols) * m_nCols;
  m_nTopIndex = std::max(0, std::min(m_nTopIndex, largestTop()));
  SetScrollBar();
  Fire(THN_RESIZE);
}

// ---- Label editor -----------------------------------------------------------------

void CThumbnail::EditLabelEx(int index, short label) {
  HideEditEscape();
  if (index < 0) index = m_nCurrent;
  CRect rc;
  if (index < m_nTopIndex || index >= m_nTopIndex + m_nRows * m_nCols || index >= GetCount() || label < 0 ||
      !GetLabelRect(rc, index, label))
    return ThrowError(kErrIndex);
  if (!::IsWindow(m_hWnd)) return;
  // Numbers this opening. OnKillFocus sends the number along with its posted commit, and OnCommit
  // ignores one that belongs to an earlier opening.
  ++m_edit.m_nOpening;
  if (!m_edit.CreateEx(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rc, this, 100)) return;
  CWnd* parent = GetParent();
  if (HFONT font = parent ? (HFONT)::SendMessage(parent->m_hWnd, WM_GETFONT, 0, 0) : nullptr)
    m_edit.SendMessage(WM_SETFONT, (WPARAM)font, FALSE);
  m_nEditItem = index;
  m_nEditLabel = label;
  CThumbItem* item = m_items[index];
  // A label the card does not have yet starts out empty; HideEdit extends the label list when it
  // stores the text.
  m_edit.SetWindowText(label < item->m_labels.GetSize() ? (LPCTSTR)item->m_labels[label] : "");
  m_edit.SendMessage(EM_SETSEL, 0, -1);
  m_edit.SendMessage(EM_SCROLLCARET);
  m_edit.SetFocus();
}

// Closes the editor and stores its text unless m_bCancel is set. If no editor is open, editing in
// the current table is ended instead.
void CThumbnail::HideEdit() {
  if (::IsWindow(m_edit.m_hWnd)) {
    if (!m_bCancel && m_nEditItem >= 0 && m_nEditItem < GetCount()) {
      CString text;
      m_edit.GetWindowText(text);
      CThumbItem* item = m_items[m_nEditItem];
      if (m_nEditLabel == 0) {
        // The first label goes through the owner, who may change the text in the notification
        // before it is stored. Other labels are stored directly.
        NmThumb nm(THN_ENDLABELEDIT);
        nm.index = m_nEditItem;
        nm.text = text;
        SendMessageToParent(&nm);
        // The handler may have removed or moved the card, so the text is stored just when the same
        // item is still at this index.
        if (m_nEditItem < GetCount() && m_items[m_nEditItem] == item) item->m_labels[0] = nm.text;
      } else {
        item->m_labels.SetAtGrow(m_nEditLabel, text);
      }
      CRect rc;
      if (slotRect(m_nEditItem, rc)) InvalidateRect(&rc);
    }
    m_bCancel = 0;
    m_edit.DestroyWindow();
  } else if (GetCount() > 0 && m_nGridCard >= 0 && m_nGridCard < GetCount() && m_items[m_nGridCard]->m_pGrid) {
    m_items[m_nGridCard]->m_pGrid->EndEditing();
  }
  // Cleared here too, for when no editor was open; a cancel left over would make the next edit
  // lose its text.
  m_bCancel = 0;
}

void CThumbnail::HideEditEscape() {
  m_bCancel = 1;
  HideEdit();
}

// The WM_USER + 10 entry must keep the value of kEditCommit, which OnKillFocus posts, or leaving
// the editor would no longer store the text.
BEGIN_MESSAGE_MAP(CThumbLabelEdit, CWnd)
  ON_WM_CHAR()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MBUTTONDOWN()
  ON_WM_MBUTTONUP()
  ON_WM_MBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_RBUTTONDBLCLK()
  ON_WM_KILLFOCUS()
  ON_MESSAGE(WM_USER + 10, OnCommit)
END_MESSAGE_MAP()

// A lead byte whose trail byte is already queued is reported as one code.
// The trail byte of a character is taken with it, so that the character is
// reported once; the editor still inserts the whole character through its
// default handling. Keys are only looked at.
UINT CThumbLabelEdit::PairCode(UINT nChar, UINT msg) {
  if (nChar < 256 && IsLead((unsigned char)nChar)) {
    MSG next;
    UINT remove = msg == WM_CHAR ? PM_REMOVE : PM_NOREMOVE;
    // Lead byte 0x82 with 0xA0 waiting gives 0x82A0. Callers pass this on as a short, so a
    // receiver sees such codes as negative numbers, here -32096.
    if (::PeekMessage(&next, m_hWnd, msg, msg, remove)) return (nChar << 8) | ((UINT)next.wParam & 0xFF);
  }
  return nChar;
}

void CThumbLabelEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITKEYPRESS, (short)PairCode(nChar, WM_CHAR), 0);
  CWnd::OnChar(nChar, nRepCnt, nFlags);
}

void CThumbLabelEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITKEYDOWN, (short)PairCode(nChar, WM_KEYDOWN), 0);
  // HideEdit destroys this window, so the handler returns at once and does not pass the key to the
  // default handling. Return stores the text and Escape discards it, both after the owner has been
  // told of the key.
  if (nChar == VK_RETURN && m_pOwner) return m_pOwner->HideEdit();
  if (nChar == VK_ESCAPE && m_pOwner) return m_pOwner->HideEditEscape();
  CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CThumbLabelEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITKEYUP, (short)PairCode(nChar, WM_KEYUP), 0);
  CWnd::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CThumbLabelEdit::Released(short button, CPoint point) {
  // A release counts as a click if the horizontal and vertical movement add up to less than 10
  // pixels: 4 and 5 still click, 5 and 5 do not. Button codes are 1 left, 2 right and 4 middle.
  if (m_pOwner && std::abs(point.x - m_ptDown.x) + std::abs(point.y - m_ptDown.y) < 10)
    m_pOwner->FireEdit(THN_EDITCLICK, 0, button);
}

void CThumbLabelEdit::OnLButtonDown(UINT f, CPoint p) { m_ptDown = p; CWnd::OnLButtonDown(f, p); }
void CThumbLabelEdit::OnMButtonDown(UINT f, CPoint p) { m_ptDown = p; CWnd::OnMButtonDown(f, p); }
void CThumbLabelEdit::OnRButtonDown(UINT f, CPoint p) { m_ptDown = p; CWnd::OnRButtonDown(f, p); }
void CThumbLabelEdit::OnLButtonUp(UINT f, CPoint p) { Released(1, p); CWnd::OnLButtonUp(f, p); }
void CThumbLabelEdit::OnMButtonUp(UINT f, CPoint p) { Released(4, p); CWnd::OnMButtonUp(f, p); }
void CThumbLabelEdit::OnRButtonUp(UINT f, CPoint p) { Released(2, p); CWnd::OnRButtonUp(f, p); }
void CThumbLabelEdit::OnLButtonDblClk(UINT f, CPoint p) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITDBLCLICK, 0, 1);
  CWnd::OnLButtonDblClk(f, p);
}
void CThumbLabelEdit::OnMButtonDblClk(UINT f, CPoint p) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITDBLCLICK, 0, 4);
  CWnd::OnMButtonDblClk(f, p);
}
void CThumbLabelEdit::OnRButtonDblClk(UINT f, CPoint p) {
  if (m_pOwner) m_pOwner->FireEdit(THN_EDITDBLCLICK, 0, 2);
  CWnd::OnRButtonDblClk(f, p);
}

void CThumbLabelEdit::OnKillFocus(CWnd* pNewWnd) {
  CWnd::OnKillFocus(pNewWnd);
  // The commit is posted, not called, because it destroys this window, which must not happen while
  // Windows is still in the middle of the focus change.
  PostMessage(kEditCommit, (WPARAM)m_nOpening);
}

LRESULT CThumbLabelEdit::OnCommit(WPARAM wParam, LPARAM) {
  // A commit posted by an earlier opening of the editor is stale.
  if (m_pOwner && (int)wParam == m_nOpening) m_pOwner->HideEdit();
  return 0;
}
