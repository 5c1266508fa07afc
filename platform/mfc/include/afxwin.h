// Windows, dialogs, controls, drawing and the application object of the
// class library. The classes keep their MFC 4.2 names and signatures (ANSI,
// code page 932 text); underneath, every window is a Qt widget owned by the
// library (no Qt type appears in this header).
#pragma once

#include <afx.h>
#include <afxcoll.h>
#include <windows.h>
#include "win/winuser.h"
#include "win/wingdi.h"

#include <functional>

#ifndef AFXAPI
#define AFXAPI
#endif
#ifndef AFX_CDECL
#define AFX_CDECL
#endif
#ifndef afx_msg
#define afx_msg
#endif
#ifndef AFX_MSG_CALL
#define AFX_MSG_CALL
#endif

// These names are declared ahead so that the tables, typedefs and signatures below can use
// pointers and references to them. Until a class body follows, inline code may pass such a pointer
// on but can't call a member, read a field or delete the object.
class CWnd;
class CDC;
class CMenu;
class CCmdUI;
class CScrollBar;
class CFrameWnd;
class CDialog;
class CWinApp;
class CWinThread;
class CDataExchange;
class CImageList;
class CFont;
class CBitmap;
class CView;
class CDocument;
class CDocTemplate;
class CDocManager;
class CControlBar;
struct CCreateContext;

// ---- Geometry ----------------------------------------------------------------
class CSize : public tagSIZE {
 public:
  // A bare SIZE local holds indeterminate values; this constructor is what makes a default CSize
  // start at 0, 0.
  CSize() { cx = cy = 0; }
  CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
  CSize(SIZE initSize) { cx = initSize.cx; cy = initSize.cy; }
  CSize(POINT initPt) { cx = initPt.x; cy = initPt.y; }
  // Unpacks a message-style DWORD with the width in the low word and the height in the high word.
  // Both halves pass through short so that the sign survives: 0xFFF60014 gives cx = 20 and cy =
  // -10, where a plain HIWORD would give 65526.
  CSize(DWORD dwSize) { cx = (short)LOWORD(dwSize); cy = (short)HIWORD(dwSize); }
  BOOL operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
  BOOL operator!=(SIZE s) const { return !(*this == s); }
  void operator+=(SIZE s) { cx += s.cx; cy += s.cy; }
  void operator-=(SIZE s) { cx -= s.cx; cy -= s.cy; }
  CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
  CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

// Adds functions but no data and no virtual functions to tagPOINT. That must stay so:
// CRect::TopLeft and BottomRight view the memory of a RECT as two adjacent CPoint objects, which
// works while a CPoint is exactly its two coordinates.
class CPoint : public tagPOINT {
 public:
  CPoint() { x = y = 0; }
  CPoint(int initX, int initY) { x = initX; y = initY; }
  CPoint(POINT initPt) { x = initPt.x; y = initPt.y; }
  CPoint(SIZE initSize) { x = initSize.cx; y = initSize.cy; }
  // Mouse coordinates can be negative, for example while the mouse is captured and moves above the
  // window, so each word is widened through short: 0xFFFB000A gives x = 10 and y = -5.
  CPoint(DWORD dwPoint) { x = (short)LOWORD(dwPoint); y = (short)HIWORD(dwPoint); }
  void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
  void Offset(POINT p) { x += p.x; y += p.y; }
  void Offset(SIZE s) { x += s.cx; y += s.cy; }
  BOOL operator==(POINT p) const { return x == p.x && y == p.y; }
  BOOL operator!=(POINT p) const { return !(*this == p); }
  void operator+=(SIZE s) { x += s.cx; y += s.cy; }
  void operator-=(SIZE s) { x -= s.cx; y -= s.cy; }
  void operator+=(POINT p) { x += p.x; y += p.y; }
  void operator-=(POINT p) { x -= p.x; y -= p.y; }
  // The right operand decides the result type: a point plus or minus a SIZE is again a point.
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // The difference of two points is a distance, hence a CSize: (30, 50) - (10, 20) gives cx = 20,
  // cy = 30. To move a point back by another point's coordinates and keep a point, use operator-=
  // or convert the operand to a SIZE.
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
};

// A RECT with arithmetic. Left and top belong to the rectangle, right and bottom lie just outside
// it, so Width is right - left with no + 1. Nothing here keeps left <= right; call NormalizeRect
// when the corners may be swapped. The class must stay free of extra data, because its address is
// handed out as a plain RECT pointer.
class CRect : public tagRECT {
 public:
  CRect() { left = top = right = bottom = 0; }
  CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  CRect(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  // Reads the four fields at once, so r must point to a valid rectangle. CopyRect goes through
  // this constructor and has the same precondition.
  CRect(LPCRECT r) { left = r->left; top = r->top; right = r->right; bottom = r->bottom; }
  // Turns a position and an extent into edges: point (10, 20) with size (30, 40) becomes left 10,
  // top 20, right 40, bottom 60.
  CRect(POINT p, SIZE s) { left = p.x; top = p.y; right = p.x + s.cx; bottom = p.y + s.cy; }
  CRect(POINT tl, POINT br) { left = tl.x; top = tl.y; right = br.x; bottom = br.y; }
  // Negative when the edges are swapped: left 50 and right 20 give -30. Code that uses the value
  // as a size should normalize first.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(right - left, bottom - top); }
  // Returns a reference into this rectangle, not a copy: assigning to it moves left and top while
  // right and bottom stay, so the size changes. The cast relies on left and top being the first
  // two fields, in that order.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
  // Adding 1 to a CPoint pointer steps over left and top and lands on right and bottom. It depends
  // on the field order of tagRECT as well as on the size of CPoint.
  CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
  const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
  const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
  // Integer division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give
  // -2. A rectangle of odd size that crosses the origin can thus have its centre shift by a pixel.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  // Lets a CRect be passed without & to functions that take a RECT pointer. The pointer is the
  // object itself, so a function that writes through it changes this rectangle, and it's valid as
  // long as the object lives.
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }
  // Empty and null are different tests: (10, 10, 10, 30) is empty because it has no width, but it
  // isn't null, since null asks for four zero edges. Swapped edges count as empty too.
  BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
  BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
  // The right and bottom edges are outside: (0, 0, 10, 10) contains (9, 9) but not (10, 9), so two
  // rectangles sharing an edge don't both claim a point on it. A rectangle with swapped edges
  // contains no point.
  BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRect(POINT tl, POINT br) { SetRect(tl.x, tl.y, br.x, br.y); }
  void SetRectEmpty() { left = top = right = bottom = 0; }
  void CopyRect(LPCRECT r) { *this = CRect(r); }
  BOOL EqualRect(LPCRECT r) const { return left == r->left && top == r->top && right == r->right && bottom == r->bottom; }
  // Both opposite sides move, so the size changes by twice the argument: a width of 10 inflated by
  // x = 3 becomes 16. Negative arguments shrink the rectangle, which is how DeflateRect is built
  // on this.
  void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
  void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
  // Here the argument isn't a position but four separate amounts, one for each side: left and top
  // are subtracted, right and bottom added, so positive values push every side outwards.
  void InflateRect(LPCRECT r) { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Nothing stops the sides from crossing: a width of 10 deflated by x = 6 ends with right 2 less
  // than left. Test IsRectEmpty after shrinking by an amount that may exceed half the size.
  void DeflateRect(int x, int y) { InflateRect(-x, -y); }
  void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
  void DeflateRect(LPCRECT r) { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
  void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }
  void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Swaps the edges that are in the wrong order, for instance after the user dragged a selection
  // up and to the left: (50, 40, 10, 20) becomes (10, 20, 50, 40). Each axis is handled on its
  // own.
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  // The leading :: is needed here and in the two functions below, because the member of the same
  // name hides the global function inside the class.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
  BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
  BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }
  // Assigning a plain RECT returns void, so such an assignment can't be chained. Assignment from
  // another CRect uses the implicit operator instead.
  void operator=(const RECT& r) { left = r.left; top = r.top; right = r.right; bottom = r.bottom; }
  BOOL operator==(const RECT& r) const { return EqualRect(&r); }
  BOOL operator!=(const RECT& r) const { return !EqualRect(&r); }
  void operator+=(POINT p) { OffsetRect(p); }
  void operator+=(SIZE s) { OffsetRect(s); }
  void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
  void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
  // This rectangle is both the destination and the first source, so the global function must work
  // when those are the same object. The same holds for |= below.
  void operator&=(const RECT& r) { ::IntersectRect(this, this, &r); }
  void operator|=(const RECT& r) { ::UnionRect(this, this, &r); }
  // Works on a copy, so the left operand is unchanged; += and -= are the forms that move the
  // rectangle in place.
  CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
  CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
  CRect operator+(SIZE s) const { CRect r(*this); r.OffsetRect(s); return r; }
  CRect operator-(SIZE s) const { CRect r(*this); r.OffsetRect(-s.cx, -s.cy); return r; }
  CRect operator&(const RECT& r2) const { CRect r; ::IntersectRect(&r, this, &r2); return r; }
  CRect operator|(const RECT& r2) const { CRect r; ::UnionRect(&r, this, &r2); return r; }
};

// ---- Command targets and message maps ------------------------------------------
class CCmdTarget;
// The one type under which every table entry stores its handler. A value of this type must not be
// called as it is: the true parameter list is gone, and the entry's nSig says which type to
// convert it back to before the call.
typedef void (AFX_MSG_CALL CCmdTarget::*AFX_PMSG)(void);
// The intermediate form for window handlers: the parameter list is already erased but the class is
// still CWnd. AFX_WND_HANDLER goes through it, so that the step from CWnd to CCmdTarget is a real
// static_cast and not a reinterpretation of bytes.
typedef void (AFX_MSG_CALL CWnd::*AFX_PMSGW)(void);

// One row of a message map. The ON_ macros fill it by position, so adding, removing or reordering
// a field here means changing each macro that writes a row, and END_MESSAGE_MAP's closing row as
// well.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;   // window message (or WM_COMMAND / WM_NOTIFY / 0xC000 registered)
  UINT nCode;      // control code or WM_NOTIFY code
  UINT nID;        // control id (or 0 for window messages)
  UINT nLastID;    // last id of a range
  // Wide enough for a pointer because of its second use. Code that walks a table has to look at
  // nMessage first: with 0xC000 this field is an address and mustn't be compared with AfxSig
  // values.
  UINT_PTR nSig;   // signature (AfxSig_*), or for registered messages the address of the message number
  AFX_PMSG pfn;    // handler
};

// One link of the chain from a class to its base classes. The base is kept as a function rather
// than a table pointer, so a table can be built without its base's table existing yet; the search
// calls it when a class has no matching row.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (PASCAL* pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Handler signatures; the dispatcher calls each handler through its own type.
enum AfxSig {
  // Zero marks the row that ends a table, so real signatures start at 1. The values are numbered
  // by position: inserting one in the middle renumbers those after it, and code with message maps
  // must then be rebuilt together with the dispatcher.
  AfxSig_end = 0,
  AfxSig_bD,       // BOOL (CDC*)
  AfxSig_bb,       // BOOL (BOOL)
  AfxSig_bWww,     // BOOL (CWnd*, UINT, UINT)
  AfxSig_hDWw,     // HBRUSH (CDC*, CWnd*, UINT)
  AfxSig_hDw,      // HBRUSH (CDC*, UINT)
  AfxSig_iwWw,     // int (UINT, CWnd*, UINT)
  AfxSig_iww,      // int (UINT, UINT)
  AfxSig_iWww,     // int (CWnd*, UINT, UINT)
  AfxSig_is,       // int (LPCREATESTRUCT)
  AfxSig_lwl,      // LRESULT (WPARAM, LPARAM)
  AfxSig_lwwM,     // LRESULT (UINT, UINT, CMenu*)
  // Shared by window messages without arguments and by plain commands and control notifications,
  // because ON_COMMAND, ON_CONTROL and, for example, ON_WM_CLOSE all take a void () handler.
  AfxSig_vv,       // void ()
  AfxSig_vw,       // void (UINT)
  AfxSig_vww,      // void (UINT, UINT)
  AfxSig_vvii,     // void (int, int)
  AfxSig_vwww,     // void (UINT, UINT, UINT)
  AfxSig_vwii,     // void (UINT, int, int)
  AfxSig_vwl,      // void (UINT, LPARAM)
  AfxSig_vbWW,     // void (BOOL, CWnd*, CWnd*)
  AfxSig_vD,       // void (CDC*)
  AfxSig_vM,       // void (CMenu*)
  AfxSig_vMwb,     // void (CMenu*, UINT, BOOL)
  AfxSig_vW,       // void (CWnd*)
  AfxSig_vWww,     // void (CWnd*, UINT, UINT)
  AfxSig_vWp,      // void (CWnd*, CPoint)
  AfxSig_vWh,      // void (CWnd*, HANDLE)
  AfxSig_vwW,      // void (UINT, CWnd*)
  AfxSig_vwWb,     // void (UINT, CWnd*, BOOL)
  AfxSig_vwwW,     // void (UINT, UINT, CWnd*)
  AfxSig_vwwx,     // void (UINT, UINT, CScrollBar*)
  AfxSig_vs,       // void (LPTSTR)
  AfxSig_vOWNER,   // void (int, LPDRAWITEMSTRUCT)
  AfxSig_iis,      // int (int, LPTSTR)
  AfxSig_wp,       // UINT (CPoint)
  AfxSig_wv,       // UINT ()
  AfxSig_vPOS,     // void (WINDOWPOS*)
  AfxSig_vCALC,    // void (BOOL, NCCALCSIZE_PARAMS*)
  // The four NMHDR forms differ in two ways: b instead of v means the handler returns a BOOL, and
  // a w means it's also given the control id, which a handler serving a range needs to tell its
  // controls apart.
  AfxSig_vNMHDRpl, // void (NMHDR*, LRESULT*)
  AfxSig_bNMHDRpl, // BOOL (NMHDR*, LRESULT*)
  AfxSig_vwNMHDRpl,// void (UINT, NMHDR*, LRESULT*)
  AfxSig_bwNMHDRpl,// BOOL (UINT, NMHDR*, LRESULT*)
  AfxSig_bHELPINFO,// BOOL (HELPINFO*)
  AfxSig_vwSIZING, // void (UINT, LPRECT)
  AfxSig_cmdui,    // void (CCmdUI*)
  AfxSig_cmduiw,   // void (CCmdUI*, UINT)
  AfxSig_vpv,      // void (void*)
  AfxSig_bpv,      // BOOL (void*)
  AfxSig_vwp,      // void (UINT, CPoint)
  // The wheel distance is a short and not a UINT because its sign carries the direction of the
  // turn.
  AfxSig_bwsp,     // BOOL (UINT, short, CPoint)
  AfxSig_vws,      // void (UINT, LPCTSTR)
  AfxSig_vMINMAX,  // void (MINMAXINFO*)
  AfxSig_vMEASURE, // void (int, LPMEASUREITEMSTRUCT)
  AfxSig_bw,       // BOOL (UINT)
  AfxSig_vbw,      // void (BOOL, UINT)
  AfxSig_vb,       // void (BOOL)
  AfxSig_vbh,      // void (BOOL, HTASK) (unused)
  AfxSig_iCOMPARE, // int (int, LPCOMPAREITEMSTRUCT)
  AfxSig_vDELETE,  // void (int, LPDELETEITEMSTRUCT)
  AfxSig_vwpl,     // void (UINT, LPARAM) for WM_SYSCOMMAND-style handlers
  AfxSig_bv,       // BOOL ()
  AfxSig_vbd,      // void (BOOL, DWORD)
  AfxSig_vHDROP,   // void (HDROP)
};

// Declares two functions with different jobs: the static one gives the table of exactly this class
// and is what a derived class chains to, the virtual one gives the table of the object's real
// class, where a search starts. The macro ends in a private: section, so members declared after it
// need their own access specifier.
#define DECLARE_MESSAGE_MAP()                                    \
 protected:                                                      \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();           \
  virtual const AFX_MSGMAP* GetMessageMap() const;               \
                                                                 \
 private:

// Opens GetThisMessageMap and leaves its array initializer unfinished; the ON_ macros add rows,
// each ending in a comma, and END_MESSAGE_MAP closes both. ThisClass is what the handler macros
// refer to, so they compile only between the two. The table is a function-local static, built once
// and shared by the objects of the class.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                               \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                   \
    typedef theClass ThisClass;                                              \
    typedef baseClass TheBaseClass;                                          \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Appends the AfxSig_end row that stops a search; without it the walk would run past the array.
// The sizeof expression does nothing at run time but makes use of ThisClass even in a map that has
// no rows.
#define END_MESSAGE_MAP()                                                    \
  { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 } };                                 \
    (void)sizeof(ThisClass*);                                                \
    static const AFX_MSGMAP messageMap = { &TheBaseClass::GetThisMessageMap, &_messageEntries[0] }; \
    return &messageMap;                                                      \
  }

// Converters that check a handler's signature and store it in the table.
// (The table keeps every handler as one pointer-to-member type; the
// dispatcher converts it back to the signature recorded with it.)
template <class To, class From>
inline To AfxMemberCast(From f) {
  // The union below copies the raw bytes of the pointer, so both types must have the same size or
  // part of it would be lost. Where a compiler gives the two member pointers different sizes, the
  // build stops here.
  static_assert(sizeof(To) == sizeof(From), "member pointer sizes");
  union { From from; To to; } u;
  u.from = f;
  return u.to;
}
// Works from the inside out. For OnSize, the inner static_cast checks the parameters and turns the
// handler into void (CWnd::*)(UINT, int, int), AfxMemberCast erases the parameters, and the outer
// cast moves from CWnd to CCmdTarget. A handler with the wrong signature, or a class not derived
// from CWnd, therefore fails to compile instead of being called wrongly.
#define AFX_WND_HANDLER(type, fn) \
  static_cast<AFX_PMSG>(AfxMemberCast<AFX_PMSGW>(static_cast<type>(&ThisClass::fn)))
// The variant for handlers that may sit in a command target that isn't a window, such as the
// application object. The class goes straight to CCmdTarget in the checked cast, so no second
// class conversion is needed.
#define AFX_CMD_HANDLER(type, fn) \
  AfxMemberCast<AFX_PMSG>(static_cast<type>(&ThisClass::fn))

// Window messages.
#define ON_WM_CREATE() { WM_CREATE, 0, 0, 0, AfxSig_is, AFX_WND_HANDLER(int (CWnd::*)(LPCREATESTRUCT), OnCreate) },
// In this and the other ON_WM_ macros the handler's name is fixed by the macro. A class that lists
// the message without declaring the function gets a row pointing at the one it inherits, so the
// entry compiles but adds nothing new.
#define ON_WM_DESTROY() { WM_DESTROY, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnDestroy) },
#define ON_WM_NCDESTROY() { WM_NCDESTROY, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnNcDestroy) },
#define ON_WM_CLOSE() { WM_CLOSE, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnClose) },
#define ON_WM_PAINT() { WM_PAINT, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnPaint) },
#define ON_WM_ERASEBKGND() { WM_ERASEBKGND, 0, 0, 0, AfxSig_bD, AFX_WND_HANDLER(BOOL (CWnd::*)(CDC*), OnEraseBkgnd) },
#define ON_WM_SIZE() { WM_SIZE, 0, 0, 0, AfxSig_vwii, AFX_WND_HANDLER(void (CWnd::*)(UINT, int, int), OnSize) },
// The rectangle is passed as a pointer so that the handler can change the size the user is
// dragging to, not just observe it.
#define ON_WM_SIZING() { WM_SIZING, 0, 0, 0, AfxSig_vwSIZING, AFX_WND_HANDLER(void (CWnd::*)(UINT, LPRECT), OnSizing) },
#define ON_WM_MOVE() { WM_MOVE, 0, 0, 0, AfxSig_vvii, AFX_WND_HANDLER(void (CWnd::*)(int, int), OnMove) },
#define ON_WM_GETMINMAXINFO() { WM_GETMINMAXINFO, 0, 0, 0, AfxSig_vMINMAX, AFX_WND_HANDLER(void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo) },
#define ON_WM_WINDOWPOSCHANGED() { WM_WINDOWPOSCHANGED, 0, 0, 0, AfxSig_vPOS, AFX_WND_HANDLER(void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged) },
#define ON_WM_WINDOWPOSCHANGING() { WM_WINDOWPOSCHANGING, 0, 0, 0, AfxSig_vPOS, AFX_WND_HANDLER(void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging) },
#define ON_WM_LBUTTONDOWN() { WM_LBUTTONDOWN, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnLButtonDown) },
#define ON_WM_LBUTTONUP() { WM_LBUTTONUP, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnLButtonUp) },
#define ON_WM_LBUTTONDBLCLK() { WM_LBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnLButtonDblClk) },
#define ON_WM_RBUTTONDOWN() { WM_RBUTTONDOWN, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnRButtonDown) },
#define ON_WM_RBUTTONUP() { WM_RBUTTONUP, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnRButtonUp) },
#define ON_WM_RBUTTONDBLCLK() { WM_RBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnRButtonDblClk) },
#define ON_WM_MBUTTONDOWN() { WM_MBUTTONDOWN, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnMButtonDown) },
#define ON_WM_MBUTTONUP() { WM_MBUTTONUP, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnMButtonUp) },
#define ON_WM_MBUTTONDBLCLK() { WM_MBUTTONDBLCLK, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnMButtonDblClk) },
#define ON_WM_MOUSEMOVE() { WM_MOUSEMOVE, 0, 0, 0, AfxSig_vwp, AFX_WND_HANDLER(void (CWnd::*)(UINT, CPoint), OnMouseMove) },
#define ON_WM_MOUSEWHEEL() { WM_MOUSEWHEEL, 0, 0, 0, AfxSig_bwsp, AFX_WND_HANDLER(BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel) },
#define ON_WM_KEYDOWN() { WM_KEYDOWN, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnKeyDown) },
#define ON_WM_KEYUP() { WM_KEYUP, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnKeyUp) },
#define ON_WM_CHAR() { WM_CHAR, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnChar) },
#define ON_WM_SYSKEYDOWN() { WM_SYSKEYDOWN, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown) },
#define ON_WM_SYSKEYUP() { WM_SYSKEYUP, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp) },
#define ON_WM_SYSCHAR() { WM_SYSCHAR, 0, 0, 0, AfxSig_vwww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, UINT), OnSysChar) },
#define ON_WM_SETFOCUS() { WM_SETFOCUS, 0, 0, 0, AfxSig_vW, AFX_WND_HANDLER(void (CWnd::*)(CWnd*), OnSetFocus) },
#define ON_WM_KILLFOCUS() { WM_KILLFOCUS, 0, 0, 0, AfxSig_vW, AFX_WND_HANDLER(void (CWnd::*)(CWnd*), OnKillFocus) },
#define ON_WM_TIMER() { WM_TIMER, 0, 0, 0, AfxSig_vw, AFX_WND_HANDLER(void (CWnd::*)(UINT), OnTimer) },
#define ON_WM_CONTEXTMENU() { WM_CONTEXTMENU, 0, 0, 0, AfxSig_vWp, AFX_WND_HANDLER(void (CWnd::*)(CWnd*, CPoint), OnContextMenu) },
#define ON_WM_CTLCOLOR() { WM_CTLCOLOR, 0, 0, 0, AfxSig_hDWw, AFX_WND_HANDLER(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor) },
// Reflected messages are ones the parent hands back to the control that caused them. Adding
// WM_REFLECT_BASE keeps the number apart from the original, so a control can handle its own colour
// and still receive the same message from its children. The handler has no CWnd argument because
// the control is the object itself.
#define ON_WM_CTLCOLOR_REFLECT() { WM_CTLCOLOR + WM_REFLECT_BASE, 0, 0, 0, AfxSig_hDw, AFX_WND_HANDLER(HBRUSH (CWnd::*)(CDC*, UINT), CtlColor) },
#define ON_WM_HSCROLL() { WM_HSCROLL, 0, 0, 0, AfxSig_vwwx, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll) },
#define ON_WM_VSCROLL() { WM_VSCROLL, 0, 0, 0, AfxSig_vwwx, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll) },
// The scroll bar's own view of WM_HSCROLL. It takes two arguments where ON_WM_HSCROLL takes three,
// since the scroll bar pointer would be the object itself.
#define ON_WM_HSCROLL_REFLECT() { WM_HSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT), HScroll) },
#define ON_WM_VSCROLL_REFLECT() { WM_VSCROLL + WM_REFLECT_BASE, 0, 0, 0, AfxSig_vww, AFX_WND_HANDLER(void (CWnd::*)(UINT, UINT), VScroll) },
#define ON_WM_SHOWWINDOW() { WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, AFX_WND_HANDLER(void (CWnd::*)(BOOL, UINT), OnShowWindow) },
#define ON_WM_SETCURSOR() { WM_SETCURSOR, 0, 0, 0, AfxSig_bWww, AFX_WND_HANDLER(BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor) },
#define ON_WM_GETDLGCODE() { WM_GETDLGCODE, 0, 0, 0, AfxSig_wv, AFX_WND_HANDLER(UINT (CWnd::*)(), OnGetDlgCode) },
#define ON_WM_DRAWITEM() { WM_DRAWITEM, 0, 0, 0, AfxSig_vOWNER, AFX_WND_HANDLER(void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem) },
#define ON_WM_MEASUREITEM() { WM_MEASUREITEM, 0, 0, 0, AfxSig_vMEASURE, AFX_WND_HANDLER(void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem) },
#define ON_WM_ENABLE() { WM_ENABLE, 0, 0, 0, AfxSig_vb, AFX_WND_HANDLER(void (CWnd::*)(BOOL), OnEnable) },
#define ON_WM_ACTIVATE() { WM_ACTIVATE, 0, 0, 0, AfxSig_vwWb, AFX_WND_HANDLER(void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate) },
#define ON_WM_SYSCOMMAND() { WM_SYSCOMMAND, 0, 0, 0, AfxSig_vwl, AFX_WND_HANDLER(void (CWnd::*)(UINT, LPARAM), OnSysCommand) },
#define ON_WM_CANCELMODE() { WM_CANCELMODE, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnCancelMode) },
#define ON_WM_CAPTURECHANGED() { WM_CAPTURECHANGED, 0, 0, 0, AfxSig_vW, AFX_WND_HANDLER(void (CWnd::*)(CWnd*), OnCaptureChanged) },
#define ON_WM_NCHITTEST() { WM_NCHITTEST, 0, 0, 0, AfxSig_wp, AFX_WND_HANDLER(UINT (CWnd::*)(CPoint), OnNcHitTest) },
#define ON_WM_MOUSEACTIVATE() { WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_iWww, AFX_WND_HANDLER(int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate) },
// The row is for WM_HELP; the macro and handler names differ from the message name.
#define ON_WM_HELPINFO() { WM_HELP, 0, 0, 0, AfxSig_bHELPINFO, AFX_WND_HANDLER(BOOL (CWnd::*)(HELPINFO*), OnHelpInfo) },
#define ON_WM_INITMENUPOPUP() { WM_INITMENUPOPUP, 0, 0, 0, AfxSig_vMwb, AFX_WND_HANDLER(void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup) },
#define ON_WM_SETTINGCHANGE() { WM_SETTINGCHANGE, 0, 0, 0, AfxSig_vws, AFX_WND_HANDLER(void (CWnd::*)(UINT, LPCTSTR), OnSettingChange) },
#define ON_WM_SYSCOLORCHANGE() { WM_SYSCOLORCHANGE, 0, 0, 0, AfxSig_vv, AFX_WND_HANDLER(void (CWnd::*)(), OnSysColorChange) },
#define ON_WM_DROPFILES() { WM_DROPFILES, 0, 0, 0, AfxSig_vHDROP, AFX_WND_HANDLER(void (CWnd::*)(HDROP), OnDropFiles) },
#define ON_WM_INITMENU() { WM_INITMENU, 0, 0, 0, AfxSig_vM, AFX_WND_HANDLER(void (CWnd::*)(CMenu*), OnInitMenu) },
#define ON_WM_ACTIVATEAPP() { WM_ACTIVATEAPP, 0, 0, 0, AfxSig_vbd, AFX_WND_HANDLER(void (CWnd::*)(BOOL, DWORD), OnActivateApp) },
#define ON_WM_ENTERIDLE() { WM_ENTERIDLE, 0, 0, 0, AfxSig_vwW, AFX_WND_HANDLER(void (CWnd::*)(UINT, CWnd*), OnEnterIdle) },

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, memberFxn) { WM_COMMAND, 0, (WORD)(id), (WORD)(id), AfxSig_vv, AFX_CMD_HANDLER(void (CCmdTarget::*)(), memberFxn) },
// The handler gets the command id, so one function can serve several ids, and its BOOL result, as
// in MFC, says whether the command is finished: FALSE lets the routing go on to the next handler.
#define ON_COMMAND_EX(id, memberFxn) { WM_COMMAND, 0, (WORD)(id), (WORD)(id), AfxSig_bw, AFX_CMD_HANDLER(BOOL (CCmdTarget::*)(UINT), memberFxn) },
// Both ends belong to the range, and the handler is given the id that was chosen: with 100 and
// 109, ten commands share one function, which can use nID - 100 as an index.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) { WM_COMMAND, 0, (WORD)(id), (WORD)(idLast), AfxSig_vw, AFX_CMD_HANDLER(void (CCmdTarget::*)(UINT), memberFxn) },
// Sits in the same table as the command itself and is told apart by nCode alone: the command row
// for an id has code 0, this one CN_UPDATE_COMMAND_UI. The two can be listed in either order.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) { WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(id), AfxSig_cmdui, AFX_CMD_HANDLER(void (CCmdTarget::*)(CCmdUI*), memberFxn) },
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) { WM_COMMAND, CN_UPDATE_COMMAND_UI, (WORD)(id), (WORD)(idLast), AfxSig_cmdui, AFX_CMD_HANDLER(void (CCmdTarget::*)(CCmdUI*), memberFxn) },
// Ids and codes are cut to 16 bits, the width WM_COMMAND carries them in. An id written as -1 is
// therefore stored as 65535, and the id it's compared with must be cut the same way.
#define ON_CONTROL(wNotifyCode, id, memberFxn) { WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vv, AFX_CMD_HANDLER(void (CCmdTarget::*)(), memberFxn) },
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) { WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_vw, AFX_CMD_HANDLER(void (CCmdTarget::*)(UINT), memberFxn) },
// The id fields are 0 because a control listing its own notification has no need to name itself.
// The row belongs in the control's map, not in the dialog's.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) { WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSig_vv, AFX_CMD_HANDLER(void (CCmdTarget::*)(), memberFxn) },
// As in MFC, the BOOL result decides whether the parent still sees the notification: TRUE keeps it
// in the control, FALSE passes it on. The form without _EX has no way to pass it on.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) { WM_COMMAND + WM_REFLECT_BASE, (WORD)(wNotifyCode), 0, 0, AfxSig_bv, AFX_CMD_HANDLER(BOOL (CCmdTarget::*)(), memberFxn) },
// BN_CLICKED is 0 in Win32, the same value ON_COMMAND stores as its code. So ON_BN_CLICKED and
// ON_COMMAND for one id make identical rows, and a map that lists both has two entries competing
// for the same click.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(EN_HSCROLL, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(EN_VSCROLL, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)

// Notifications (WM_NOTIFY).
#define ON_NOTIFY(wNotifyCode, id, memberFxn) { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vNMHDRpl, AFX_CMD_HANDLER(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn) },
// Notification codes are negative numbers, and the (WORD)(int) cast keeps their low 16 bits:
// LVN_ITEMCHANGED, -101, is stored as 65435. A code taken from an NMHDR must be cut to 16 bits
// before it's compared with nCode.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_vwNMHDRpl, AFX_CMD_HANDLER(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn) },
// Differs from ON_NOTIFY in its parameters as well as its result: the handler also takes the
// control id first, although this row covers a single id.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_bwNMHDRpl, AFX_CMD_HANDLER(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn) },
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) { WM_NOTIFY, (WORD)(int)(wNotifyCode), (WORD)(id), (WORD)(idLast), AfxSig_bwNMHDRpl, AFX_CMD_HANDLER(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*), memberFxn) },
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) { WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSig_vNMHDRpl, AFX_CMD_HANDLER(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn) },
// Unlike ON_NOTIFY_EX, the BOOL handler here takes no id, since a reflected notification comes
// from the control itself.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) { WM_NOTIFY + WM_REFLECT_BASE, (WORD)(int)(wNotifyCode), 0, 0, AfxSig_bNMHDRpl, AFX_CMD_HANDLER(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn) },

// User messages.
#define ON_MESSAGE(message, memberFxn) { (UINT)(message), 0, 0, 0, AfxSig_lwl, AFX_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn) },
// Stores the variable's address instead of its value, because the number is known only after the
// message was registered at run time, possibly later than the table is built. The argument must
// therefore be a UINT variable that outlives the table, in practice a global or static one; a
// constant doesn't compile.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) { 0xC000, 0, 0, 0, (UINT_PTR)(UINT*)(&nMessageVariable), AFX_WND_HANDLER(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn) },
// Uses the command-target cast because the receiver is a thread object, which isn't a CWnd. The
// messages come from CWinThread::PostThreadMessage.
#define ON_THREAD_MESSAGE(message, memberFxn) { (UINT)(message), 0, 0, 0, AfxSig_vwl, AFX_CMD_HANDLER(void (CCmdTarget::*)(WPARAM, LPARAM), memberFxn) },

// ---- CCmdTarget / CCmdUI -------------------------------------------------------
struct AFX_CMDHANDLERINFO {
  // As in MFC, a caller that passes this structure to OnCmdMsg asks which object and function
  // would handle the command; the fields are filled in and the handler isn't run. A null pointer
  // means run it.
  CCmdTarget* pTarget;
  AFX_PMSG pmf;
};
#define CN_COMMAND 0
// Shares the nCode argument with control codes. Those are stored as 16-bit values, at most 0xFFFF,
// while this one is 0xFFFFFFFF, so a state query can't be mistaken for a notification. OnCmdMsg
// receives it as the int -1; convert to UINT before comparing with a table row.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))
#define CN_EVENT ((UINT)(-2))

// Base of the objects that can own a message map: windows through CWnd, and threads and the
// application through CWinThread. A command is offered to such objects one after another by
// OnCmdMsg, whose TRUE result ends the search.
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget();
  virtual ~CCmdTarget();
  // Routes a command (nCode = notification code, CN_UPDATE_COMMAND_UI, or the
  // WM_NOTIFY code with the message in the high word) through the message map.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // As in MFC, a Begin must be matched by an End, including on early returns and exceptions; a
  // CWaitCursor object does this by itself. RestoreWaitCursor shows the hourglass again after
  // something else, such as a message box, changed the cursor.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

 protected:
  // Written out by hand instead of through DECLARE_MESSAGE_MAP: this is the root class, where the
  // chains of base maps lead, so it has no base map of its own to name.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  friend class CWnd;
  friend struct AfxWndAccess;
};

// Carries one state query to the ON_UPDATE_COMMAND_UI handlers. The caller sets the id and the
// item it stands for, then calls DoUpdate, which routes it; a handler calls Enable, SetCheck or
// SetText without knowing whether a menu item or another control is behind it. These are virtual
// so that a derived class can apply the answer to its own kind of item.
class CCmdUI {
 public:
  UINT m_nID;
  // Position of the item within m_pMenu, with m_nIndexMax as the number of items, so these belong
  // to the menu case. When the query is for a control, m_pOther names it instead.
  UINT m_nIndex;
  CMenu* m_pMenu;
  CMenu* m_pSubMenu;
  CWnd* m_pOther;
  // Records that a handler called Enable. As in MFC, this lets DoUpdate tell an item that was
  // explicitly set from one about which nothing was said.
  BOOL m_bEnableChanged;
  BOOL m_bContinueRouting;
  UINT m_nIndexMax;
  CMenu* m_pParentMenu;
  // What the handlers asked for (readable by the caller after DoUpdate).
  BOOL m_bEnabled = TRUE;
  // -1 means that no handler set a check state, which is different from 0, unchecked. A caller
  // should leave the item's mark as it is in that case.
  int m_nCheck = -1;
  // Needed besides m_strText because a handler may set an empty text on purpose; the string alone
  // couldn't tell that from no call at all.
  BOOL m_bTextSet = FALSE;
  CString m_strText;

  CCmdUI();
  virtual ~CCmdUI() {}
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE);
  virtual void SetText(LPCTSTR lpszText);
  // For a handler that has looked at the query but wants further targets to be asked too; without
  // it the routing ends at the first handler found.
  void ContinueRouting() { m_bContinueRouting = TRUE; }
  // With bDisableIfNoHndler an item is greyed when no target has a handler for its command, so a
  // menu entry without an implementation can't be chosen.
  BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

// ---- GDI objects -----------------------------------------------------------------
class CGdiObject : public CObject {
  // DECLARE_DYNCREATE also lets objects be made from the runtime class, which requires a default
  // constructor. The derived drawing classes below use DECLARE_DYNAMIC and so support type tests
  // but not creation by class.
  DECLARE_DYNCREATE(CGdiObject)
 public:
  // Null until a Create, Load or Attach call succeeds. As in MFC the object owns the handle and
  // deletes it on destruction, so it must outlive its selection into a device context; select the
  // old object back first.
  HGDIOBJ m_hObject;
  CGdiObject() : m_hObject(nullptr) {}
  virtual ~CGdiObject();
  operator HGDIOBJ() const;
  HGDIOBJ GetSafeHandle() const;
  // As in MFC, the result may be a temporary wrapper that's dropped at idle time. Use it at once
  // and keep the handle, not the pointer.
  static CGdiObject* PASCAL FromHandle(HGDIOBJ hObject);
  BOOL Attach(HGDIOBJ hObject);
  // Gives up the handle without deleting it: the caller becomes responsible for it and this object
  // is empty again.
  HGDIOBJ Detach();
  BOOL DeleteObject();
  int GetObject(int nCount, LPVOID lpObject) const;
  UINT GetObjectType() const;
  BOOL CreateStockObject(int nIndex);
  BOOL UnrealizeObject() { return TRUE; }
  // Compares handles, not contents: two pens created with the same style and colour are unequal,
  // while two objects that hold nothing are equal.
  BOOL operator==(const CGdiObject& o) const { return m_hObject == o.m_hObject; }
  BOOL operator!=(const CGdiObject& o) const { return m_hObject != o.m_hObject; }
};

class CPen : public CGdiObject {
  DECLARE_DYNAMIC(CPen)
 public:
  CPen() {}
  // A constructor can't return a failure. Where creation may fail and that matters, use the empty
  // constructor and test the result of CreatePen.
  CPen(int nPenStyle, int nWidth, COLORREF crColor);
  // lpStyle is an array of nStyleCount dash and gap lengths, used for user-defined dash patterns;
  // the defaults mean no such array.
  CPen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
  operator HPEN() const { return (HPEN)GetSafeHandle(); }
  static CPen* PASCAL FromHandle(HPEN hPen);
  BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
  BOOL CreatePen(int nPenStyle, int nWidth, const LOGBRUSH* pLogBrush, int nStyleCount = 0, const DWORD* lpStyle = nullptr);
  BOOL CreatePenIndirect(LPLOGPEN lpLogPen);
  int GetLogPen(LOGPEN* pLogPen);
  int GetExtLogPen(EXTLOGPEN* pLogPen);
};

class CBrush : public CGdiObject {
  DECLARE_DYNAMIC(CBrush)
 public:
  CBrush() {}
  // Explicit, since a COLORREF is just an integer: without the keyword a plain number would
  // quietly become a new brush wherever a CBrush is expected.
  explicit CBrush(COLORREF crColor);
  CBrush(int nIndex, COLORREF crColor);
  explicit CBrush(CBitmap* pBitmap);
  operator HBRUSH() const { return (HBRUSH)GetSafeHandle(); }
  static CBrush* PASCAL FromHandle(HBRUSH hBrush);
  BOOL CreateSolidBrush(COLORREF crColor);
  BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
  BOOL CreateBrushIndirect(const LOGBRUSH* lpLogBrush);
  BOOL CreatePatternBrush(CBitmap* pBitmap);
  BOOL CreateSysColorBrush(int nIndex);
  int GetLogBrush(LOGBRUSH* pLogBrush);
};

class CFont : public CGdiObject {
  DECLARE_DYNAMIC(CFont)
 public:
  CFont() {}
  operator HFONT() const { return (HFONT)GetSafeHandle(); }
  static CFont* PASCAL FromHandle(HFONT hFont);
  BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
  BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                  BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                  BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
  // nPointSize in tenths of a point.
  BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
  // As in MFC, lfHeight is taken in tenths of a point here, unlike in CreateFontIndirect, and is
  // converted with the resolution of pDC or, when that's null, of the screen. For 12 points pass
  // 120: at 96 dots per inch, 120 * 96 / 720 gives 16 pixels.
  BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
  int GetLogFont(LOGFONT* pLogFont);
};

class CBitmap : public CGdiObject {
  DECLARE_DYNAMIC(CBitmap)
 public:
  CBitmap() {}
  operator HBITMAP() const { return (HBITMAP)GetSafeHandle(); }
  static CBitmap* PASCAL FromHandle(HBITMAP hBitmap);
  // Resources may be named by string or, in the overload below, by number. The object must be
  // empty before loading; delete or detach an earlier bitmap first.
  BOOL LoadBitmap(LPCTSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource);
  BOOL LoadOEMBitmap(UINT nIDBitmap);
  BOOL LoadMappedBitmap(UINT nIDBitmap, UINT nFlags = 0, void* lpColorMap = nullptr, int nMapSize = 0);
  BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
  BOOL CreateBitmapIndirect(LPBITMAP lpBitmap);
  BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
  BOOL CreateDiscardableBitmap(CDC* pDC, int nWidth, int nHeight);
  int GetBitmap(BITMAP* pBitMap);
  DWORD SetBitmapBits(DWORD dwCount, const void* lpBits);
  DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const;
  CSize SetBitmapDimension(int nWidth, int nHeight);
  CSize GetBitmapDimension() const;
};

class CPalette : public CGdiObject {
  DECLARE_DYNAMIC(CPalette)
 public:
  CPalette() {}
  operator HPALETTE() const { return (HPALETTE)GetSafeHandle(); }
  static CPalette* PASCAL FromHandle(HPALETTE hPalette);
  BOOL CreatePalette(LPLOGPALETTE lpLogPalette);
  BOOL CreateHalftonePalette(CDC* pDC);
  int GetEntryCount();
  UINT GetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors) const;
  UINT SetPaletteEntries(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
  UINT GetNearestPaletteIndex(COLORREF crColor) const;
  BOOL ResizePalette(UINT nNumEntries);
  void AnimatePalette(UINT nStartIndex, UINT nNumEntries, LPPALETTEENTRY lpPaletteColors);
};

class CRgn : public CGdiObject {
  DECLARE_DYNAMIC(CRgn)
 public:
  CRgn() {}
  operator HRGN() const { return (HRGN)GetSafeHandle(); }
  static CRgn* PASCAL FromHandle(HRGN hRgn);
  BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
  BOOL CreateRectRgnIndirect(LPCRECT lpRect);
  BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2);
  BOOL CreateEllipticRgnIndirect(LPCRECT lpRect);
  BOOL CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode);
  BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3);
  void SetRectRgn(int x1, int y1, int x2, int y2);
  void SetRectRgn(LPCRECT lpRect);
  // Writes the result into this object, and GDI requires that a region already exists here, even
  // an empty one made with CreateRectRgn(0, 0, 0, 0). The int result is the kind of region
  // produced, or an error value, not a BOOL. CopyRgn has the same requirement.
  int CombineRgn(CRgn* pRgn1, CRgn* pRgn2, int nCombineMode);
  int CopyRgn(CRgn* pRgnSrc);
  BOOL EqualRgn(CRgn* pRgn) const;
  int OffsetRgn(int x, int y);
  int OffsetRgn(POINT point);
  int GetRgnBox(LPRECT lpRect) const;
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT point) const;
  BOOL RectInRegion(LPCRECT lpRect) const;
};

// ---- Device contexts --------------------------------------------------------------
class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)
 public:
  // Drawing goes to m_hDC while questions about attributes and metrics go to m_hAttribDC. They are
  // normally the same handle; keeping two allows output to one device while measuring on another.
  HDC m_hDC;
  HDC m_hAttribDC;
  BOOL m_bPrinting;

  CDC();
  virtual ~CDC();
  operator HDC() const { return GetSafeHdc(); }
  HDC GetSafeHdc() const;
  static CDC* PASCAL FromHandle(HDC hDC);
  BOOL Attach(HDC hDC);
  HDC Detach();
  BOOL CreateCompatibleDC(CDC* pDC);
  BOOL CreateDC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
  BOOL CreateIC(LPCTSTR lpszDriverName, LPCTSTR lpszDeviceName, LPCTSTR lpszOutput, const void* lpInitData);
  BOOL DeleteDC();
  CWnd* GetWindow() const;
  BOOL IsPrinting() const { return m_bPrinting; }

  // The result identifies the saved state and is what RestoreDC takes; -1 there means the most
  // recent one. Saves and restores should be paired, since a restore also undoes selections and
  // clipping made in between.
  virtual int SaveDC();
  virtual BOOL RestoreDC(int nSavedDC);
  int GetDeviceCaps(int nIndex) const;

  CGdiObject* SelectStockObject(int nIndex);
  // The overloads return the previously selected object in its own type, so no cast is needed to
  // put it back. Keep that pointer and reselect it before the new object is destroyed.
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  // Virtual, unlike the other SelectObject overloads, so a derived context can notice a change of
  // font even when it's used through a CDC pointer.
  virtual CFont* SelectObject(CFont* pFont);
  CBitmap* SelectObject(CBitmap* pBitmap);
  // Returns the kind of clipping region instead of an old object: GDI copies the region, so the
  // caller's CRgn isn't held by the context and may be destroyed straight away.
  int SelectObject(CRgn* pRgn);
  CGdiObject* SelectObject(CGdiObject* pObject);
  HGDIOBJ SelectObject(HGDIOBJ hObject);
  CPen* GetCurrentPen() const;
  CBrush* GetCurrentBrush() const;
  CFont* GetCurrentFont() const;
  CBitmap* GetCurrentBitmap() const;
  CPalette* SelectPalette(CPalette* pPalette, BOOL bForceBackground);
  UINT RealizePalette();

  COLORREF GetBkColor() const;
  virtual COLORREF SetBkColor(COLORREF crColor);
  int GetBkMode() const;
  int SetBkMode(int nBkMode);
  COLORREF GetTextColor() const;
  virtual COLORREF SetTextColor(COLORREF crColor);
  int GetROP2() const;
  int SetROP2(int nDrawMode);
  int GetStretchBltMode() const;
  int SetStretchBltMode(int nStretchMode);
  CPoint GetBrushOrg() const;
  CPoint SetBrushOrg(int x, int y);
  CPoint SetBrushOrg(POINT point);
  UINT GetTextAlign() const;
  UINT SetTextAlign(UINT nFlags);
  int GetPolyFillMode() const;
  int SetPolyFillMode(int nPolyFillMode);

  int GetMapMode() const;
  virtual int SetMapMode(int nMapMode);
  BOOL PlayMetaFile(HMETAFILE hMF);
  CPoint GetViewportOrg() const;
  virtual CPoint SetViewportOrg(int x, int y);
  // Forwards to the virtual two-integer version, so an override of that one covers both. A derived
  // class overriding it hides this overload for calls on its own type unless it adds a using
  // declaration. SetViewportExt and SetWindowExt follow the same pattern.
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
  CSize GetViewportExt() const;
  virtual CSize SetViewportExt(int cx, int cy);
  CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
  CPoint GetWindowOrg() const;
  CPoint SetWindowOrg(int x, int y);
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint OffsetWindowOrg(int nWidth, int nHeight);
  CSize GetWindowExt() const;
  virtual CSize SetWindowExt(int cx, int cy);
  CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
  void DPtoLP(LPRECT lpRect) const;
  void DPtoLP(LPSIZE lpSize) const;
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
  void LPtoDP(LPRECT lpRect) const;
  void LPtoDP(LPSIZE lpSize) const;
  void DPtoHIMETRIC(LPSIZE lpSize) const;
  void HIMETRICtoDP(LPSIZE lpSize) const;
  void LPtoHIMETRIC(LPSIZE lpSize) const;
  void HIMETRICtoLP(LPSIZE lpSize) const;

  virtual int GetClipBox(LPRECT lpRect) const;
  int SelectClipRgn(CRgn* pRgn);
  int SelectClipRgn(CRgn* pRgn, int nMode);
  int ExcludeClipRect(int x1, int y1, int x2, int y2);
  int ExcludeClipRect(LPCRECT lpRect);
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect);
  int OffsetClipRgn(int x, int y);
  BOOL PtVisible(int x, int y) const;
  BOOL RectVisible(LPCRECT lpRect) const;

  CPoint GetCurrentPosition() const;
  // Returns the position before the move, so it can be restored later. The position is state of
  // the context: LineTo starts from it, draws up to but not including its end point, and leaves
  // the position there.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
  BOOL Polyline(const POINT* lpPoints, int nCount);
  BOOL PolyBezier(const POINT* lpPoints, int nCount);
  // lpPolyPoints holds the number of points of each line and nCount the number of lines, not of
  // points: counts {3, 2} with nCount 2 use five entries of lpPoints. PolyPolygon has the same
  // layout.
  BOOL PolyPolyline(const POINT* lpPoints, const DWORD* lpPolyPoints, int nCount);

  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void InvertRect(LPCRECT lpRect);
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
  void DrawFocusRect(LPCRECT lpRect);
  BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState);
  BOOL DrawIcon(int x, int y, HICON hIcon);
  BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }
  BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
  BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
  BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr);
  // nTextLen = 0 stands for the whole null-terminated string, and bPrefixText selects whether &
  // marks an underlined access key or is drawn as it is.
  BOOL DrawState(CPoint pt, CSize size, LPCTSTR lpszText, UINT nFlags, BOOL bPrefixText = TRUE, int nTextLen = 0, HBRUSH hBrush = nullptr);

  BOOL Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT lpRect);
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Pie(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
  BOOL Polygon(const POINT* lpPoints, int nCount);
  BOOL PolyPolygon(const POINT* lpPoints, const INT* lpPolyCounts, int nCount);
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL RoundRect(LPCRECT lpRect, POINT point);

  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  // In pSrcDC a bitmap must be selected, as a memory context from CreateCompatibleDC starts out
  // with a 1 by 1 pixel one. Sizes are the same in source and target; StretchBlt takes a separate
  // source size and scales.
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                  int nSrcHeight, DWORD dwRop);
  COLORREF GetPixel(int x, int y) const;
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  COLORREF SetPixel(int x, int y, COLORREF crColor);
  COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
  BOOL SetPixelV(int x, int y, COLORREF crColor);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush);
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight);
  BOOL InvertRgn(CRgn* pRgn);
  BOOL PaintRgn(CRgn* pRgn);

  virtual BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount, LPINT lpDxWidths);
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths);
  virtual CSize TabbedTextOut(int x, int y, LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions, int nTabOrigin);
  // With DT_CALCRECT in nFormat nothing is drawn; lpRect is enlarged to fit the text instead.
  // That's why the rectangle isn't const, and a caller that needs the original must pass a copy.
  virtual int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  CSize GetOutputTextExtent(LPCTSTR lpszString, int nCount) const;
  CSize GetOutputTextExtent(const CString& str) const;
  CSize GetTabbedTextExtent(LPCTSTR lpszString, int nCount, int nTabPositions, LPINT lpnTabStopPositions) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const;
  int GetTextFace(int nCount, LPTSTR lpszFacename) const;
  int GetTextFace(CString& rString) const;
  int SetTextCharacterExtra(int nCharExtra);
  int GetTextCharacterExtra() const;
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;

  int SetDIBitsToDevice(int x, int y, DWORD dwWidth, DWORD dwHeight, int xSrc, int ySrc, UINT uStartScan,
                        UINT cScanLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT fuColorUse);
  int StretchDIBits(int x, int y, int nWidth, int nHeight, int xSrc, int ySrc, int nSrcWidth, int nSrcHeight,
                    const void* lpBits, const BITMAPINFO* lpBitsInfo, UINT iUsage, DWORD dwRop);

  // Printing (documents are printed through later work; these report failure
  // on a screen DC).
  int StartDoc(LPCTSTR lpszDocName);
  // The calls nest: StartDoc, then StartPage and EndPage around the drawing of each page, then
  // EndDoc. AbortDoc replaces EndDoc when the job is given up.
  int EndDoc();
  int AbortDoc();
  int StartPage();
  int EndPage();
  int Escape(int nEscape, int nCount, LPCSTR lpszInData, LPVOID lpOutData);
};

// A DC that records its drawing into a metafile.
class CMetaFileDC : public CDC {
  DECLARE_DYNAMIC(CMetaFileDC)
 public:
  CMetaFileDC();
  virtual ~CMetaFileDC();
  // Call this before drawing; without a file name the recording is kept in memory. The order is
  // Create, draw, Close, and the handle from Close can then be replayed with CDC::PlayMetaFile and
  // has to be deleted by its owner.
  BOOL Create(LPCTSTR lpszFilename = NULL);
  // Ends the recording: the metafile, owned by the caller.
  HMETAFILE Close();
};

class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)
 public:
  // Filled when painting begins. Its rcPaint is the part that needs redrawing, which a handler can
  // use to skip the rest.
  PAINTSTRUCT m_ps;
  // As in MFC, construction begins painting and destruction ends it, which also marks the area as
  // painted. Use it inside a WM_PAINT handler and nowhere else; for drawing at other times there's
  // CClientDC.
  explicit CPaintDC(CWnd* pWnd);
  virtual ~CPaintDC();
 protected:
  HWND m_hWnd;
};

class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)
 public:
  explicit CClientDC(CWnd* pWnd);
  virtual ~CClientDC();
 protected:
  // Remembered so that the destructor can release the context to the window it was taken from. The
  // window should therefore still exist when this object goes out of scope.
  HWND m_hWnd;
};

class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)
 public:
  explicit CWindowDC(CWnd* pWnd);
  virtual ~CWindowDC();
 protected:
  HWND m_hWnd;
};

// ---- Menus ------------------------------------------------------------------------
class CMenu : public CObject {
  DECLARE_DYNCREATE(CMenu)
 public:
  // As in MFC the object owns the menu and destroys it on destruction. After a local CMenu was
  // given to a window with SetMenu, or to another menu as a popup, call Detach, or the menu
  // disappears with the local object.
  HMENU m_hMenu;
  CMenu();
  virtual ~CMenu();
  operator HMENU() const { return GetSafeHmenu(); }
  HMENU GetSafeHmenu() const;
  static CMenu* PASCAL FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu);
  HMENU Detach();
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL LoadMenu(LPCTSTR lpszResourceName);
  BOOL LoadMenu(UINT nIDResource);
  BOOL LoadMenuIndirect(const void* lpMenuTemplate);
  BOOL DestroyMenu();
  // nFlags decides whether nPosition is a position or a command id. DeleteMenu also destroys a
  // popup attached to the item, RemoveMenu leaves it alive for reuse, and its handle must then be
  // held somewhere or it's lost.
  BOOL DeleteMenu(UINT nPosition, UINT nFlags);
  BOOL RemoveMenu(UINT nPosition, UINT nFlags);
  // The id is pointer-sized because with MF_POPUP it carries the handle of a submenu instead of a
  // command id.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
  BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
  UINT GetMenuItemCount() const;
  // An item that opens a submenu has no id, and Win32 reports it as 0xFFFFFFFF; compare with
  // (UINT)-1 before using the result as a command.
  UINT GetMenuItemID(int nPos) const;
  UINT GetMenuState(UINT nID, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  CMenu* GetSubMenu(int nPos) const;
  // Shows the menu at a screen position; with TPM_RETURNCMD the chosen id is
  // returned, otherwise it is sent to pWnd as WM_COMMAND. Under the test hook
  // the choice comes from the script.
  BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
};

// ---- CWnd ---------------------------------------------------------------------
// A window class of the framework: the factory creates the Qt side of a
// window of that class for a CWnd (dialog templates and Create name classes
// such as "Button", "SysListView32" or the suite's own "ExGridCtrl").
class CWndClassImpl;
// A plain function pointer carries no data, so a lambda used here must not capture anything; what
// a factory needs has to follow from the window class it's registered for.
typedef CWnd* (*AFX_WNDCLASS_FACTORY)();

struct AFX_SIZEPARENTPARAMS;

// Ties a C++ object to a window handle and routes its messages. As in MFC, WindowProc calls
// OnWndMsg, which sends WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify and the rest through the
// message map; what stays unhandled goes to DefWindowProc. The object and the window have separate
// lifetimes: m_hWnd is null before creation and after destruction.
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)
 public:
  HWND m_hWnd;

  CWnd();
  virtual ~CWnd();

  operator HWND() const { return GetSafeHwnd(); }
  // Null-tolerant, as in MFC: a null CWnd* gives a null handle.
  HWND GetSafeHwnd() const;
  // Compares handles, so a temporary wrapper and the program's own object for one window are
  // equal. Two objects without a window are equal as well.
  BOOL operator==(const CWnd& wnd) const { return m_hWnd == wnd.m_hWnd; }
  BOOL operator!=(const CWnd& wnd) const { return m_hWnd != wnd.m_hWnd; }
  // The CWnd of a handle; a temporary wrapper is made for a window that has
  // none (kept until the next idle time, as in MFC).
  static CWnd* PASCAL FromHandle(HWND hWnd);
  // Returns null for a window that has no lasting object instead of making a temporary one. Use it
  // to ask whether the program has its own CWnd for a handle.
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  // Pointers that FromHandle returned for temporary wrappers are invalid after this.
  static void PASCAL DeleteTempMap();
  // As in MFC, Attach just links the object with the handle; the messages of the window don't
  // start to flow through this object's map. For that use SubclassWindow, and undo it with
  // UnsubclassWindow rather than Detach.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  BOOL SubclassWindow(HWND hWnd);
  // Takes over a control that the dialog template has already created, so the parent's window must
  // exist, and this object must not have a window yet. It's the link between a template control
  // and a derived class.
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // Registers a window class by name. The factory returns a new CWnd-derived
  // object for windows of this class that dialog templates create (it may be
  // null: then a plain CWnd is used and a later SubclassDlgItem attaches the
  // caller's object).
  static BOOL PASCAL RegisterWindowClass(LPCTSTR lpszClassName, AFX_WNDCLASS_FACTORY pfnFactory);
  static BOOL PASCAL IsWindowClassRegistered(LPCTSTR lpszClassName);

  // The control classes declare a Create with other parameters, which is a new function and not an
  // override. It hides this one, so calling the general form on a CButton needs the CWnd::
  // qualifier.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                      CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
  // nIDorHMenu has two meanings, as in Win32: the id of a child window cast to a handle, or the
  // menu of a top-level window. The overload below takes a parent object and an id and is the
  // easier one for children.
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // Last chance to change the style, class or size before the window is made. Returning FALSE
  // cancels the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
  // Runs for windows that are created and for ones that are subclassed. Setup placed here works in
  // both cases, whereas a control taken over from a dialog template has already had its WM_CREATE.
  virtual void PreSubclassWindow();
  // The last call an object gets for its window. A class whose objects live on the heap can delete
  // itself here, and must then touch no member afterwards.
  virtual void PostNcDestroy();
  virtual void CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType = 0);

  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  // As in MFC, the bits in dwRemove are cleared first and those in dwAdd set after, so a bit in
  // both ends up set: 0x50010000 with 0x00010000 removed and 0x00800000 added becomes 0x50800000.
  // Nonzero nFlags also go to SetWindowPos, which a change of frame or border needs to become
  // visible.
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  CString GetClassName() const;

  // Returns after the window has handled the message, so pointers to local variables may be
  // passed.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queues the message and returns at once. Don't pass the address of a local variable: it may be
  // gone by the time the message is handled.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL SendNotifyMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                BOOL bOnlyPerm = FALSE);

  void SetWindowText(LPCTSTR lpszString);
  // nMaxCount includes the terminating null, so a buffer of 10 holds at most 9 characters of text,
  // and longer text is cut. The CString overload has no such limit.
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  void DrawMenuBar();
  CMenu* GetSystemMenu(BOOL bRevert) const;

  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  int SetWindowRgn(HRGN hRgn, BOOL bRedraw);
  BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
  BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  BOOL BringWindowToTop();
  BOOL SetForegroundWindow();
  static CWnd* PASCAL GetForegroundWindow();
  static CWnd* PASCAL GetActiveWindow();
  CWnd* SetActiveWindow();
  static CWnd* PASCAL GetDesktopWindow();
  static CWnd* PASCAL FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);
  BOOL FlashWindow(BOOL bInvert);

  // Must be given back with ReleaseDC on the same window; CClientDC does both by its scope.
  // GetWindowDC is paired in the same way and covers the frame too.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);
  // For use inside WM_PAINT handling and paired with EndPaint; without the pair the update area
  // stays marked and the message comes again. CPaintDC wraps the two.
  CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
  void EndPaint(LPPAINTSTRUCT lpPaint);
  void UpdateWindow();
  // After FALSE, changes to the window aren't drawn, which avoids flicker while a list is filled.
  // Set it to TRUE again and then call Invalidate, as what changed meanwhile hasn't been painted.
  void SetRedraw(BOOL bRedraw = TRUE);
  BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE);
  // Marks the client area for painting and returns; the drawing happens when WM_PAINT is handled,
  // so several calls in a row cost one paint. Call UpdateWindow after it when the result must be
  // visible immediately.
  void Invalidate(BOOL bErase = TRUE);
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
  void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
  void ValidateRect(LPCRECT lpRect);
  // The default flags mark the area, erase it and paint before returning, which is Invalidate and
  // UpdateWindow in one call.
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  BOOL ShowWindow(int nCmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsWindowEnabled() const;
  BOOL EnableWindow(BOOL bEnable = TRUE);
  void ShowOwnedPopups(BOOL bShow = TRUE);
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

  static CWnd* PASCAL GetFocus();
  CWnd* SetFocus();
  static CWnd* PASCAL GetCapture();
  CWnd* SetCapture();
  // With a null lpfnTimer the timer arrives as WM_TIMER at OnTimer, which should compare the id,
  // since several timers share that handler. Stop it with KillTimer and the same id.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
  BOOL KillTimer(UINT_PTR nIDEvent);

  // Dialog-box items.
  void CheckDlgButton(int nIDButton, UINT nCheck);
  // Checks one button and clears the others between the first and the last id, both included, so
  // the ids of the group have to be consecutive and no other button may lie between them.
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
  CWnd* GetDlgItem(int nID) const;
  void GetDlgItem(int nID, HWND* phWnd) const;
  // A result of 0 can be the number 0 or a text that isn't a number. Pass lpTrans to tell them
  // apart. With bSigned the value may be negative and should be cast to int.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
  int GetDlgItemText(int nID, CString& rString) const;
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
  UINT IsDlgButtonChecked(int nIDButton) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
  void SetDlgItemText(int nID, LPCTSTR lpszString);
  int GetDlgCtrlID() const;
  int SetDlgCtrlID(int nID);

  // Scrolling.
  int GetScrollPos(int nBar) const;
  // When a page size is set, the highest reachable position is less than the maximum of the range;
  // GetScrollLimit accounts for that.
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
  void EnableScrollBarCtrl(int nBar, BOOL bEnable = TRUE);
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  // The largest position the user can scroll to, the maximum less the page size plus 1: with a
  // range of 0 to 99 and a page of 10 it's 90.
  int GetScrollLimit(int nBar);
  virtual CScrollBar* GetScrollBarCtrl(int nBar) const;

  // Window tree.
  CWnd* ChildWindowFromPoint(POINT point) const;
  static CWnd* PASCAL WindowFromPoint(POINT point);
  CWnd* GetTopWindow() const;
  CWnd* GetWindow(UINT nCmd) const;
  CWnd* GetLastActivePopup() const;
  BOOL IsChild(const CWnd* pWnd) const;
  CWnd* GetParent() const;
  CWnd* SetParent(CWnd* pWndNewParent);
  // As in MFC, the owner is the window given to SetOwner, or the parent if none was set. It
  // matters for controls such as toolbars, whose notifications should go to a window other than
  // their direct parent.
  CWnd* GetOwner() const;
  void SetOwner(CWnd* pOwnerWnd);
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CWnd* GetParentOwner() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  static CWnd* PASCAL GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);

  // Properties stored with the window.
  BOOL SetProp(LPCTSTR lpString, HANDLE hData);
  HANDLE GetProp(LPCTSTR lpString) const;
  HANDLE RemoveProp(LPCTSTR lpString);

  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);
  // The :: reaches the global function; without it the name would find this member again. A
  // successful call must be followed by CloseClipboard, or other programs can't use the clipboard.
  BOOL OpenClipboard() { return ::OpenClipboard(m_hWnd); }  // the clipboard (win/winclip.h)
  // TRUE moves the controls' contents into the member variables, FALSE fills the controls from
  // them. Both directions run DoDataExchange with a CDataExchange that holds the direction; when a
  // check fails, CDataExchange::Fail throws and, as in MFC, this returns FALSE. Variables
  // exchanged before the failure already have their new values.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  void DragAcceptFiles(BOOL bAccept = TRUE);
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  void SetCursor(HCURSOR hCursor);  // class cursor of this window
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001);
  BOOL ExecuteDlgInit(LPCTSTR lpszResourceName);
  // As in MFC, the children with ids from nIDFirst to nIDLast take their space from the client
  // area in turn, and the child nIDLeftOver gets what remains. Z-order therefore decides which bar
  // is served first.
  void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = 0, LPRECT lpRectParam = nullptr,
                      LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
  BOOL IsDialogMessage(LPMSG lpMsg);
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);

  // Overridables.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Called on the control for a message its parent received about it. This is how an owner-drawn
  // button or list draws itself through DrawItem; TRUE says that the parent needn't handle it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // TRUE means that the message was handled and *pResult holds the answer; on FALSE, WindowProc
  // goes on to DefWindowProc. An override that filters messages should call the base for the
  // others, or the message map stops working.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // One function for both directions, so an override shouldn't assume that it's saving; test
  // pDX->m_bSaveAndValidate. The order of the calls matters: a DDV_ check applies to the control
  // of the DDX_ call just before it.
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual BOOL ContinueModal();
  virtual void EndModalLoop(int nResult);
  // Handles messages until EndModalLoop is called, then returns the value given there.
  // ContinueModal is asked between messages and ends the loop by returning FALSE.
  virtual int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  // As in MFC, repeats the default handling with the message as it arrived, so changes a handler
  // made to its arguments have no effect on it.
  LRESULT Default();
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  const MSG* GetCurrentMessage();

  // Message handlers (called through message maps).
 protected:
  // Returning -1 stops the creation and destroys the window; 0 lets it go on. The base version has
  // to be called first, as the derived part usually creates children that need a finished window.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnPaint();
  // A nonzero result says that the background is done. A window that paints its whole area in
  // OnPaint can return TRUE without drawing, which avoids flicker.
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSizing(UINT nSide, LPRECT lpRect);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // The point is in screen coordinates, in contrast to the button and move handlers above, so
  // convert it with ScreenToClient before comparing it with positions in the window.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  // The brush is used after this function returns, so it must be kept in a member or global; a
  // local CBrush would already be deleted. The text colours are set on pDC here as well.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnCancelMode();
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg UINT OnNcHitTest(CPoint point);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
  afx_msg void OnSysColorChange();
  afx_msg void OnDropFiles(HDROP hDropInfo);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);

 public:
  // Internal: the framework's per-window data (Qt side), for the library's
  // own use.
  struct Impl;
  // Impl is declared but not defined in this header, so that the Qt types in it stay out of the
  // code that uses the library.
  Impl* GetImpl() const;

 protected:
  // The window set by SetOwner. It's a plain handle and doesn't keep that window alive.
  HWND m_hWndOwner;
  UINT m_nFlags;
  CWnd* m_pDlgParent = nullptr;
  // Holds the value given to EndModalLoop until RunModalLoop returns it.
  int m_nModalResult;
  BOOL m_bInModalLoop = FALSE;

  DECLARE_MESSAGE_MAP()
  friend class CDialog;
  friend struct AfxWndAccess;
};

// Separate bits for CWnd::m_nFlags, to be set with | and tested with &: WF_CONTINUEMODAL and
// WF_MODALLOOP together are 0x000C.
#define WF_TEMPHIDE 0x0010
#define WF_CONTINUEMODAL 0x0004
#define WF_MODALLOOP 0x0008

// ---- Frames (a minimal frame; documents and views come later) ---------------------
class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  CFrameWnd();
  virtual ~CFrameWnd();
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = 0x00CF0000L /*WS_OVERLAPPEDWINDOW*/,
              const RECT& rect = CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), CWnd* pParentWnd = nullptr,
              LPCTSTR lpszMenuName = nullptr, DWORD dwExStyle = 0, void* pContext = nullptr);
  // As in MFC, one id names the menu, the accelerator table, the icon and the title string, so
  // these resources must share the number.
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = 0x00CF0000L, CWnd* pParentWnd = nullptr,
                         void* pContext = nullptr);
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void SetMessageText(LPCTSTR lpszText);
  void SetMessageText(UINT nID);
  CWnd* GetMessageBar();
  // An ordinary frame is its own active frame. It's virtual so that a frame containing other
  // frames can return the active child.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  void InitialUpdateFrame(void* pDoc, BOOL bMakeVisible);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  BOOL m_bAutoMenuEnable;
  CString m_strTitle;
  // Documents and views (frame.cpp).
  CView* GetActiveView() const { return m_pViewActive; }
  // The frame keeps a pointer without owning the view, so a view that's being destroyed must be
  // replaced here, with null if there's no other. bNotify says whether the view is told about it.
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = 0xE900 /*AFX_IDW_PANE_FIRST*/);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
  CString GetTitle() const { return m_strTitle; }
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  // Visibility and docking side of the control bars, in the application's
  // profile under "<profile>-Bar<n>" and "<profile>-Summary".
  void SaveBarState(LPCTSTR lpszProfileName) const;
  // Applies what SaveBarState stored, so it needs the same profile name, and the bars must already
  // have been created with the same ids.
  void LoadBarState(LPCTSTR lpszProfileName);
  static const CRect rectDefault;
  void EnableDocking(DWORD dwDockStyle);
  // Call EnableDocking for the frame first, since that sets up the edges the bar docks to. An
  // nDockBarID of 0 names no particular edge, and lpRect may give the position along it.
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  // Updates the enabled/checked state of the menu and the control bars
  // through ON_UPDATE_COMMAND_UI handlers (idle time).
  virtual void OnIdleUpdateCmdUI();
  void UpdateMenuCmdUI(HMENU hMenu);
  // Only sets bit 0 of m_nIdleFlags; the layout itself is left for idle time. Several requests
  // before then fold into one.
  void DelayRecalcLayout(BOOL bNotify = TRUE) { m_nIdleFlags |= 1; }
  // Guards against re-entry: laying out the frame moves its children, and that may ask for a new
  // layout before the first has finished.
  BOOL m_bInRecalcLayout = FALSE;
  DWORD m_dwDockStyle = 0;
  UINT m_nIDHelp = 0;
  int m_nIdleFlags = 0;
  DWORD m_dwFrameStyle = 0;       // FWS_* title styles given to LoadFrame/Create
  BOOL m_bAutoDeleteFrame = FALSE;  // frames made by a document template delete themselves
  // Where the docking edges take their space in the layout: after this
  // child (null: before every child), the last one there was when docking
  // was enabled. m_nDockCount numbers the bars in docking order.
  HWND m_hWndDockMark = nullptr;
  // Needed besides m_hWndDockMark because null is a valid mark there, meaning before every child.
  // This flag tells that case from docking that hasn't been enabled.
  BOOL m_bDockMarkSet = FALSE;
  UINT m_nDockCount = 0;
  virtual void PostNcDestroy();
 protected:
  // The frame's keyboard shortcuts, applied in PreTranslateMessage before a key reaches the
  // focused control.
  HACCEL m_hAccelTable;
  CView* m_pViewActive = nullptr;
  // Meaningful while the window is being created, as the comment beside it says, so that OnCreate
  // and OnCreateClient can find what the view needs. Don't keep the pointer for later.
  CCreateContext* m_pCreateContext = nullptr;  // during Create/LoadFrame
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  // Takes the id and returns a BOOL, the form ON_COMMAND_EX needs, so one function can show or
  // hide different bars by their id. OnUpdateControlBarMenu is the matching query that sets the
  // check mark.
  afx_msg BOOL OnBarCheck(UINT nID);
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
  // The status bar's prompt: the text of the item a menu highlights (the
  // part of its string resource before "\n"), the idle text when the menu
  // closes. WM_SETMESSAGESTRING takes a string id, or a text in lParam.
  void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  // Has the raw WPARAM and LPARAM form for ON_MESSAGE, since there's no ON_WM_ macro for this
  // message here. OnMenuSelect above takes the unpacked values.
  afx_msg LRESULT OnMenuSelectMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  // As in MFC, this is the id of the text that ought to be shown, and m_nIDLastMessage the one
  // last put into the status bar. Keeping both avoids setting the same text again.
  UINT m_nIDTracking = 0;
  UINT m_nIDLastMessage = 0;
  DECLARE_MESSAGE_MAP()
  friend class CView;
};

// ---- Dialogs ------------------------------------------------------------------
namespace rc { struct DialogTemplate; }

// A window built from a dialog template. The constructors take the template and the parent for
// DoModal, which creates the window, runs the modal loop and returns the value given to EndDialog.
// Create makes a modeless dialog instead and returns while it's still open.
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
 public:
  CDialog();
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual ~CDialog();

  // Modeless.
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  // The dialog stays open after this returns, so the object must outlive the window and can't be a
  // local variable of the calling function. Close it with DestroyWindow, not EndDialog, which is
  // for modal dialogs.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(const void* lpDialogTemplate, CWnd* pParentWnd = nullptr);
  // The static type of the pointer chooses the overload: a parsed rc::DialogTemplate comes here,
  // while anything passed as a void pointer is read as a raw template in memory. Don't cast one to
  // void on the way.
  BOOL CreateIndirect(const rc::DialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
  // Modal.
  BOOL InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd = nullptr);
  // Prepares a dialog made with the default constructor; nothing is shown until DoModal. The
  // template must stay valid until then.
  BOOL InitModalIndirect(const rc::DialogTemplate* pTemplate, CWnd* pParentWnd = nullptr);
  virtual int DoModal();
  // Ends the modal loop and sets the result; the code after this call still runs, and the window
  // is destroyed once the loop has ended. Return soon after calling it.
  void EndDialog(int nResult);

  // Converts dialog units to pixels with the dialog's font: horizontally a quarter, vertically an
  // eighth of the average character size. With a font of 6 by 13 pixels, 40 by 16 units become 60
  // by 26 pixels. The window must exist.
  void MapDialogRect(LPRECT lpRect) const;
  // Writes the same field that GetTemplateID returns, so after this call that function reports the
  // help id and no longer the template's id.
  void SetHelpID(UINT nIDR) { m_nIDHelp = nIDR; }
  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* pWndCtrl);
  void SetDefID(UINT nID);
  // The answer is packed as in Win32: the low word is the id of the default button and the high
  // word says whether there is one.
  DWORD GetDefID() const;

  // Dialog template identity, for the test hook and callers.
  UINT GetTemplateID() const { return m_nIDHelp; }
  LPCTSTR GetTemplateName() const { return m_lpszTemplateName; }

  // Runs when the controls exist but the dialog isn't visible yet. Call the base first, as it does
  // the initial data exchange and attaches the DDX_Control members. Return TRUE to have the focus
  // set to the first control, or FALSE after setting it yourself.
  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont* pFont);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // As in MFC, saves the data with UpdateData and, if that succeeds, ends the dialog with IDOK. A
  // modeless dialog must override this and OnCancel and call DestroyWindow, because EndDialog
  // wouldn't destroy it.
  virtual void OnOK();
  virtual void OnCancel();
  afx_msg LRESULT HandleInitDialog(WPARAM, LPARAM);

  UINT m_nIDHelp;
  LPCTSTR m_lpszTemplateName;
  const void* m_lpDialogTemplate;
  const rc::DialogTemplate* m_pTemplate;
  CWnd* m_pParentWnd;
  HINSTANCE m_hResource;
  CString m_strTemplateName;

  // The common path for a parsed template; bModal separates DoModal from the Create functions.
  BOOL CreateFromTemplate(const rc::DialogTemplate* pTemplate, CWnd* pParentWnd, BOOL bModal);
  const rc::DialogTemplate* FindTemplate() const;
  DECLARE_MESSAGE_MAP()
  friend struct AfxWndAccess;
};

// ---- Data exchange ----------------------------------------------------------------
class CDataExchange {
 public:
  // TRUE copies from the controls to the variables and checks them, FALSE copies to the controls.
  // The DDX_ functions read this to choose their direction.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // Set by PrepareCtrl and PrepareEditCtrl, so that Fail knows which control to return the focus
  // to. m_bEditLastControl says whether it's an edit field, whose text can then be selected for
  // correction.
  HWND m_hWndLastControl;
  BOOL m_bEditLastControl;
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);
  // Looks up the control and remembers it as the last one. A custom DDX_ function should call
  // this, or PrepareEditCtrl for an edit field, before touching the control, so that a following
  // check blames the right one.
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  void Fail();  // throws CUserException after telling the user
};

// The variable is a non-const reference, so its type must match one of the overloads exactly; an
// enum or a bool needs a temporary int. When saving, text that isn't a valid number of that type
// ends in Fail.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// nIDC is the first button of the group, the one with WS_GROUP, and value is the zero-based place
// of the checked button: the third gives 2, and -1 means none is checked.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// When setting the selection, this form accepts an item that merely begins with the value, so
// "Item 1" may select "Item 10". DDX_LBStringExact compares the whole text; the combo box pair
// differs in the same way.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Scroll(CDataExchange* pDX, int nIDC, int& value);
// Attaches rControl to the template's control on the first pass and does nothing later. Place it
// before code that uses rControl, which has no window until this has run.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The DDV_ functions have no control id; they rely on the control remembered by the last DDX_
// call. Each must directly follow the DDX_ call of its own variable, or the user is sent to the
// wrong field.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal);
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal);
// Both bounds are allowed values: with 1 and 10, 10 passes and 11 fails.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal);
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);

// ---- Standard controls ---------------------------------------------------------
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)
 public:
  CStatic() {}
  // The default id 0xffff is -1 in 16 bits, the usual id for labels that nobody looks up. Give a
  // label an id of its own if GetDlgItem or ON_STN_CLICKED should find it.
  virtual BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xffff);
  // Sets the picture shown in the control and returns the previous one, which the caller may have
  // to destroy. It hides CWnd::SetIcon, which sets the icon of a window's title bar and takes a
  // second argument.
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HCURSOR SetCursor(HCURSOR hCursor);
  HCURSOR GetCursor();
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)
 public:
  CButton() {}
  virtual BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  UINT GetState() const;
  // Changes the pressed look and not the check mark; for that use SetCheck.
  void SetState(BOOL bHighlight);
  // 0 is unchecked, 1 checked and 2 the undetermined state of a three-state button, so comparing
  // with TRUE misses the third.
  int GetCheck() const;
  void SetCheck(int nCheck);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE);
  HICON SetIcon(HICON hIcon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP hBitmap);
  HBITMAP GetBitmap() const;
  HCURSOR SetCursor(HCURSOR hCursor);
  HCURSOR GetCursor();
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)
 public:
  CListBox() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetHorizontalExtent() const;
  void SetHorizontalExtent(int cxExtent);
  int GetTopIndex() const;
  int SetTopIndex(int nIndex);
  // The value belongs to the caller: as in Win32, a pointer stored here isn't freed by the list.
  // The error result is -1, which can't be told from a stored -1.
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  int GetItemRect(int nIndex, LPRECT lpRect) const;
  int GetSel(int nIndex) const;
  // This overload isn't told the size of the buffer, so it must hold GetTextLen(nIndex) + 1
  // characters. The CString overload takes care of that.
  int GetText(int nIndex, LPTSTR lpszBuffer) const;
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const;
  void SetColumnWidth(int cxWidth);
  BOOL SetTabStops(int nTabStops, LPINT rgTabStops);
  void SetTabStops();
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  // The search begins after nIndexStart and wraps round to the top; -1 searches the whole list
  // from its first item. FindString and SelectString work the same way but accept an item that
  // begins with the text.
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int GetCaretIndex() const;
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE);
  // For lists with a single selection; use GetSelCount and GetSelItems when several items can be
  // selected.
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  int SetSel(int nIndex, BOOL bSelect = TRUE);
  int GetSelCount() const;
  int GetSelItems(int nMaxItems, LPINT rgIndex) const;
  int SelItemRange(BOOL bSelect, int nFirstItem, int nLastItem);
  // In a sorted list the item may land anywhere, so use the returned index, for example for
  // SetItemData, rather than GetCount() - 1. InsertString puts the item at the given place even in
  // a sorted list.
  int AddString(LPCTSTR lpszItem);
  // The items after the deleted one move up by one. To delete several, go from the highest index
  // to the lowest: with 2 and 5, delete 5 first, or it has become 4.
  int DeleteString(UINT nIndex);
  int InsertString(int nIndex, LPCTSTR lpszItem);
  void ResetContent();
  int Dir(UINT attr, LPCTSTR lpszWildCard);
  int FindString(int nStartAfter, LPCTSTR lpszItem) const;
  int SelectString(int nStartAfter, LPCTSTR lpszItem);
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  // Called for sorted owner-drawn lists without strings; the result is -1, 0 or 1 as the first
  // item sorts before, with or after the second.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

class CCheckListBox : public CListBox {
  DECLARE_DYNAMIC(CCheckListBox)
 public:
  void SetCheck(int nIndex, int nCheck);
  int GetCheck(int nIndex);
  // Just stores the value; the call doesn't redraw the list.
  void SetCheckStyle(UINT nStyle) { m_nStyle = nStyle; }
 protected:
  UINT m_nStyle = 0;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
 public:
  CComboBox() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int nSelect);
  // Packs the start of the selection in the low word and the end in the high word: 0x00070003
  // means characters 3 up to but not including 7.
  DWORD GetEditSel() const;
  BOOL LimitText(int nMaxChars);
  BOOL SetEditSel(int nStartChar, int nEndChar);
  DWORD_PTR GetItemData(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  void* GetItemDataPtr(int nIndex) const;
  int SetItemDataPtr(int nIndex, void* pData);
  // Needs a buffer of GetLBTextLen(nIndex) + 1 characters, as its size isn't passed.
  int GetLBText(int nIndex, LPTSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const;
  // As in Win32, index -1 sets the height of the closed box's own field instead of a list item.
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  int GetItemHeight(int nIndex) const;
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const;
  int SetDroppedWidth(UINT nWidth);
  int GetDroppedWidth() const;
  void ShowDropDown(BOOL bShowIt = TRUE);
  BOOL GetDroppedState() const;
  void GetDroppedControlRect(LPRECT lprect) const;
  int AddString(LPCTSTR lpszString);
  int DeleteString(UINT nIndex);
  int InsertString(int nIndex, LPCTSTR lpszString);
  void ResetContent();
  int Dir(UINT attr, LPCTSTR lpszWildCard);
  int FindString(int nStartAfter, LPCTSTR lpszString) const;
  int SelectString(int nStartAfter, LPCTSTR lpszString);
  void Clear();
  void Copy();
  void Cut();
  void Paste();
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)
 public:
  CEdit() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CanUndo() const;
  int GetLineCount() const;
  BOOL GetModify() const;
  void SetModify(BOOL bModified = TRUE);
  void GetRect(LPRECT lpRect) const;
  // Packed like CComboBox::GetEditSel, so positions above 65535 don't fit; the overload with two
  // int references has room for them.
  DWORD GetSel() const;
  void GetSel(int& nStartChar, int& nEndChar) const;
  int GetLine(int nIndex, LPTSTR lpszBuffer) const;
  // As with EM_GETLINE, don't count on a terminating null: the return value is the number of
  // characters copied, and the caller should end the string there.
  int GetLine(int nIndex, LPTSTR lpszBuffer, int nMaxLength) const;
  void EmptyUndoBuffer();
  // -1 asks for the line that holds the caret, or the start of the selection. LineIndex goes the
  // other way, from a line to its first character, with -1 for the current line.
  int LineFromChar(int nIndex = -1) const;
  int LineIndex(int nLine = -1) const;
  int LineLength(int nLine = -1) const;
  void LineScroll(int nLines, int nChars = 0);
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE);
  void SetPasswordChar(TCHAR ch);
  TCHAR GetPasswordChar() const;
  void SetRect(LPCRECT lpRect);
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE);
  // 0 and -1 select the whole text, and a start of -1 removes the selection.
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
  BOOL SetReadOnly(BOOL bReadOnly = TRUE);
  // Limits what the user can type; text set by the program may be longer. 0 stands for the largest
  // limit the control has.
  void LimitText(int nChars = 0);
  void SetLimitText(UINT nMax);
  UINT GetLimitText() const;
  int GetFirstVisibleLine() const;
  void SetMargins(UINT nLeft, UINT nRight);
  BOOL Undo();
  void Clear();
  void Copy();
  void Cut();
  void Paste();
};

class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)
 public:
  CScrollBar() {}
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // The scroll functions here lack the nBar argument, as the control is itself the bar, and hide
  // the CWnd functions of the same names.
  int GetScrollPos() const;
  int SetScrollPos(int nPos, BOOL bRedraw = TRUE);
  void GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const;
  void SetScrollRange(int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
  void ShowScrollBar(BOOL bShow = TRUE);
  BOOL EnableScrollBar(UINT nArrowFlags = ESB_ENABLE_BOTH);
  BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL);
  int GetScrollLimit();
};

// ---- Threads and the application ---------------------------------------------------
typedef UINT (AFX_CDECL* AFX_THREADPROC)(LPVOID);
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
// Creates the thread without letting it run until ResumeThread is called. That leaves time to set
// members such as m_bAutoDelete before the thread could end.
#define CREATE_SUSPENDED 0x00000004

// Stands for a worker thread that runs one function, or for a thread with its own InitInstance and
// message loop. The constructor just fills in the object; CreateThread starts it, and
// AfxBeginThread does both.
class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  virtual ~CWinThread();
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, void* lpSecurityAttrs = nullptr);

  CWnd* m_pMainWnd;
  CWnd* m_pActiveWnd;
  // As in MFC, TRUE makes the object delete itself when the thread ends, so a pointer from
  // AfxBeginThread may be invalid at any moment after that. To wait for the thread or read its
  // exit code, start it suspended, set this to FALSE, resume it and delete the object yourself.
  BOOL m_bAutoDelete;
  HANDLE m_hThread;
  DWORD m_nThreadID;
  operator HANDLE() const;

  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  DWORD SuspendThread();
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual CWnd* GetMainWnd();

  // The stages follow one another: InitInstance, then Run, then ExitInstance, whose result is the
  // exit code. If InitInstance returns FALSE, Run is skipped.
  virtual BOOL InitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  // Called when no messages are waiting, with lCount growing from 0 until a message arrives.
  // Return TRUE to be called again, FALSE when there's nothing left to do. Keep each step short,
  // as no message is handled meanwhile.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual void Delete();

  // Waits until a worker thread ends (the thread's handle as a waitable
  // object). Returns its exit code.
  DWORD WaitForExit(DWORD dwMilliseconds = 0xFFFFFFFF);
  DWORD GetExitCode() const;

  // Internal.
  struct ThreadData;
  ThreadData* m_pThreadData;
  AFX_THREADPROC m_pfnThreadProc;
  LPVOID m_pThreadParams;
};

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
// A user-interface thread: on this system its object lives on the GUI thread
// (InitInstance runs there, its windows are GUI-thread windows).
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0, void* lpSecurityAttrs = nullptr);
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
CWinThread* AFXAPI AfxGetThread();
// Windows belong to the GUI thread, so code that may run on a worker can test this before touching
// them.
BOOL AFXAPI AfxIsGuiThread();

class CCommandLineInfo : public CObject {
 public:
  CCommandLineInfo();
  virtual ~CCommandLineInfo();
  // ParseCommandLine calls this for each argument. bFlag says that it began with - or /, which has
  // been removed from pszParam, and bLast marks the final one. Override it to accept further
  // switches and call the base for the rest.
  virtual void ParseParam(const TCHAR* pszParam, BOOL bFlag, BOOL bLast);
  BOOL m_bShowSplash;
  BOOL m_bRunEmbedded;
  BOOL m_bRunAutomated;
  // FileNew is 0 and the others count up from it to AppUnregister, 5; FileNothing is -1, outside
  // the sequence. Set it before ProcessShellCommand to start without a new document.
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 } m_nShellCommand;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;
};

// The program's single application object, defined as a global so that it's constructed before
// main calls AfxWinMain. Windows and other GUI parts don't exist at that time, so such work
// belongs in InitInstance and not in the constructor.
class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
 public:
  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  virtual ~CWinApp();

  LPCTSTR m_pszAppName;
  HINSTANCE m_hInstance;
  HINSTANCE m_hPrevInstance;
  LPTSTR m_lpCmdLine;
  int m_nCmdShow;
  LPCTSTR m_pszExeName;
  LPCTSTR m_pszHelpFilePath;
  LPCTSTR m_pszProfileName;
  LPCTSTR m_pszRegistryKey;
  int __argc_store;

  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;
  HCURSOR LoadOEMCursor(UINT nIDCursor) const;
  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HICON LoadOEMIcon(UINT nIDIcon) const;

  // Profile values: under HKEY_CURRENT_USER\Software\<key>\<app>\<section>
  // once SetRegistryKey was called, otherwise in the per-user profile file.
  UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
  // GetProfileInt returns a UINT, so a negative value has to be cast back: -1 written here reads
  // as 4294967295 until it's converted to int.
  BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
  CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
  // As in MFC, a null value deletes the entry, and a null entry deletes the whole section; an
  // empty string is stored as such.
  BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
  // As in MFC, the data is allocated with new[] and belongs to the caller, who frees it with
  // delete[]. pBytes receives its length.
  BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);
  // Call it early in InitInstance. Values read before it come from the profile file and those
  // after it from the registry, so a late call makes settings seem to vanish.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  // The caller must close the returned key, and the one from GetSectionKey, with RegCloseKey.
  HKEY GetAppRegistryKey();
  HKEY GetSectionKey(LPCTSTR lpszSection);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  // Acts on what ParseCommandLine put into rCmdInfo, so that must run first, and document
  // templates must already be registered when a document is to be opened or created. On FALSE,
  // InitInstance should end the program.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  // This and the functions after it up to SetDialogBkColor have empty bodies: startup code that
  // calls them compiles, and the calls change nothing.
  void EnableShellOpen() {}
  void RegisterShellFileTypes(BOOL = FALSE) {}
  void LoadStdProfileSettings(UINT nMaxMRU = 4) {}
  void Enable3dControls() {}
  void Enable3dControlsStatic() {}
  void SetDialogBkColor(COLORREF clrCtlBk = RGB(192, 192, 192), COLORREF clrCtlText = RGB(0, 0, 0)) {}

  virtual BOOL InitApplication();
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL OnIdle(LONG lCount);
  // Message boxes pass through here as in MFC, so an override can log them or show them
  // differently in one place.
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  virtual void DoWaitCursor(int nCode);
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = 0x0001);
  virtual BOOL SaveAllModified();  // documents (docview.cpp)

  // Documents and templates (docview.cpp).
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  // pos must come from GetFirstDocTemplatePosition and not be null. The call returns the template
  // at pos and moves pos to the next, or to null after the last, so loop while pos isn't null.
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog, CDocTemplate* pTemplate);
  void CloseAllDocuments(BOOL bEndSession);
  int GetOpenDocumentCount();
  CDocManager* m_pDocManager = nullptr;
  virtual void AddToRecentFileList(LPCTSTR lpszPathName) {}

  // Counts nested wait cursors, so an inner one that ends leaves the outer one showing.
  int m_nWaitCursorCount;
  HCURSOR m_hcurWaitCursorRestore;

  // The argument vector and name the program was started with (set by
  // AfxWinMain; tests may call AfxWinInit directly).
  static void PASCAL SetArguments(int argc, char** argv);

 public:  // applications name these in their own maps (ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew))
  afx_msg void OnAppExit();
  afx_msg void OnFileNew();   // docview.cpp
  afx_msg void OnFileOpen();  // docview.cpp
  afx_msg void OnHelp() {}
  DECLARE_MESSAGE_MAP()
};

// Program entry: a program defines its CWinApp object and calls
// AfxWinMain(argc, argv) from main (see AFX_IMPLEMENT_MAIN).
int AFXAPI AfxWinMain(int argc, char** argv);
// What `--help` prints before AfxWinMain starts the program (code page 932):
// its usage, what it is for and its command-line switches. Without it the
// usage line alone is printed.
void AFXAPI AfxSetCommandLineHelp(LPCTSTR lpszHelp);
// Defines main itself, so use it once in a program and not together with another main. It needs no
// semicolon.
#define AFX_IMPLEMENT_MAIN() int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
// Sets up the GUI side (Qt application, instance handle) without running
// InitInstance; returns FALSE when it cannot.
BOOL AFXAPI AfxWinInit(int argc = 0, char** argv = nullptr);
void AFXAPI AfxWinTerm();

CWinApp* AFXAPI AfxGetApp();
CWnd* AFXAPI AfxGetMainWnd();
LPCTSTR AFXAPI AfxGetAppName();
HINSTANCE AFXAPI AfxGetInstanceHandle();
// Handles a single message, waiting for one if necessary; FALSE means that the program should
// quit, and a loop around it must stop then.
BOOL AFXAPI AfxPumpMessage();
// Runs pending events of the GUI thread (a "pump while waiting" step).
void AFXAPI AfxPumpPendingMessages();

// Message boxes. nIDHelp = 0; from a worker thread the box is shown by the GUI
// thread and the caller waits for the answer.
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// Takes the text from the string resources. The help id -1 means, as in MFC, that the prompt's own
// id serves for help.
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// As in MFC, the returned name may be overwritten by a later call. Pass it on at once or copy it
// into a CString.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                   HICON hIcon = nullptr);
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass);
// Replaces %1 in the resource string with lpsz1, and AfxFormatString2 also %2, so a translation
// can put the parts in another order.
void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// Shows the wait cursor for as long as the object exists, also when the function is left by an
// exception. Give it a name: an unnamed CWaitCursor() is destroyed at the end of its statement.
// Call Restore after a message box changed the cursor.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  void Restore();
};

// The Qt side of the library for code that must reach it (other platform
// libraries only): the QWidget of a window, or null.
void* AFXAPI AfxGetQWidget(HWND hWnd);

// Documents, views, templates and printing.
#include "afxdocview_.h"
