// Common controls: styles, messages, notification records and image lists,
// as the suite's code uses them. The controls themselves are windows of the
// class library (afxcmn.h); these are the Win32 names over them.
#pragma once
#include "win/types.h"
#include "win/winuser.h"
#include "win/winres.h"

// Dialog templates and window creation name a control's class by this text, so the strings must
// stay the exact Windows class names; a changed letter makes the lookup of the class fail.
#define WC_LISTVIEW "SysListView32"
#define WC_TREEVIEW "SysTreeView32"
#define WC_TABCONTROL "SysTabControl32"
#define PROGRESS_CLASS "msctls_progress32"
#define UPDOWN_CLASS "msctls_updown32"
#define TRACKBAR_CLASS "msctls_trackbar32"
#define DATETIMEPICK_CLASS "SysDateTimePick32"
#define MONTHCAL_CLASS "SysMonthCal32"
#define WC_IPADDRESS "SysIPAddress32"
#define STATUSCLASSNAME "msctls_statusbar32"
#define TOOLBARCLASSNAME "ToolbarWindow32"
#define ANIMATE_CLASS "SysAnimate32"
#define WC_COMBOBOXEX "ComboBoxEx32"

// Style bits, extended list view styles included, are in win/winres.h,
// shared with resource scripts.

// ---- Notification codes ----------------------------------------------------------
#define NM_FIRST (0U - 0U)
// The codes count down from zero in unsigned arithmetic and wrap to the top of the range: NM_CLICK
// is 0U - 2, or 0xFFFFFFFE. Compare them with an unsigned code; held in a wider signed type, the
// value would no longer match.
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)
// Each control family starts at its own base so that one WM_NOTIFY handler can tell the codes
// apart. LVN_COLUMNCLICK is -100 - 8 = -108 and LVN_KEYDOWN is -155, both clear of the header
// codes that start at -300.
#define LVN_FIRST (0U - 100U)
// This one comes before the change and a nonzero answer refuses it; LVN_ITEMCHANGED comes after,
// when it is too late to refuse.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINLABELEDIT (LVN_FIRST - 5)
#define LVN_ENDLABELEDIT (LVN_FIRST - 6)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_BEGINRDRAG (LVN_FIRST - 11)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFO (LVN_FIRST - 50)
#define TVN_FIRST (0U - 400U)
#define TVN_SELCHANGING (TVN_FIRST - 1)
#define TVN_SELCHANGED (TVN_FIRST - 2)
#define TVN_GETDISPINFO (TVN_FIRST - 3)
#define TVN_ITEMEXPANDING (TVN_FIRST - 5)
#define TVN_ITEMEXPANDED (TVN_FIRST - 6)
#define TVN_BEGINDRAG (TVN_FIRST - 7)
#define TVN_BEGINRDRAG (TVN_FIRST - 8)
#define TVN_DELETEITEM (TVN_FIRST - 9)
#define TVN_BEGINLABELEDIT (TVN_FIRST - 10)
#define TVN_ENDLABELEDIT (TVN_FIRST - 11)
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1)
#define MCN_FIRST (0U - 750U)
// The month calendar and date picker codes count up from their base, unlike the families above.
// MCN_SELECT is -750 + 4 = -746, and DTN_CLOSEUP is -760 + 7 = -753, which still stays below
// MCN_FIRST.
#define MCN_SELCHANGE (MCN_FIRST + 1)
#define MCN_GETDAYSTATE (MCN_FIRST + 3)
#define MCN_SELECT (MCN_FIRST + 4)
#define DTN_FIRST (0U - 760U)
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)
#define DTN_DROPDOWN (DTN_FIRST + 6)
#define DTN_CLOSEUP (DTN_FIRST + 7)
#define IPN_FIRST (0U - 860U)
#define IPN_FIELDCHANGED (IPN_FIRST - 0)
#define HDN_FIRST (0U - 300U)
#define HDN_ITEMCLICK (HDN_FIRST - 2)
#define HDN_ENDTRACKA (HDN_FIRST - 1)
#define HDN_ENDTRACKW (HDN_FIRST - 21)
#define HDN_ENDTRACK HDN_ENDTRACKA
#define HDN_BEGINDRAG (HDN_FIRST - 10)
#define HDN_ENDDRAG (HDN_FIRST - 11)
#define TTN_FIRST (0U - 520U)
#define TTN_NEEDTEXT (TTN_FIRST - 0)
#define SBN_FIRST (0U - 880U)
#define TRBN_FIRST (0U - 1501U)

// ---- List view -------------------------------------------------------------------
#define LVM_FIRST 0x1000
// List view messages are offsets from 0x1000, so this one is 0x1004. Tree views start at 0x1100,
// headers at 0x1200, and the tab messages lie from 0x1302 on.
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNORDERARRAY (LVM_FIRST + 58)
#define LVM_GETCOLUMNORDERARRAY (LVM_FIRST + 59)
#define LVIF_TEXT 0x0001
#define LVIF_IMAGE 0x0002
#define LVIF_PARAM 0x0004
#define LVIF_STATE 0x0008
#define LVIF_INDENT 0x0010
#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
// Bits 12 to 15 of the state hold a number, not flags: the one-based index of the state image,
// with 0 for none. Bits 8 to 11 hold the overlay index in the same way.
#define LVIS_STATEIMAGEMASK 0xF000
// Index 2 becomes 0x2000. Only 0 to 15 fit under the state image mask; 16 would give 0x10000,
// outside it.
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)
// Zero, so it cannot be found with a bit test; it is the search without a state condition. The
// next four values equal the LVIS bits of the same states, and the directions sit in the byte
// above them.
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800
#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
// Left is zero, so testing fmt with & against it is false even for a left-aligned column. Left
// means that neither the right nor the center bit is set.
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
// Negative widths are requests, not sizes: fit the contents, or fit the contents and the header
// text. The width therefore has to stay signed on its way to the control.
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2
#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
// The union is 0x2 | 0x4 | 0x8 = 0xE. A hit test reports one of the parts, so test the flags with
// & and not for equality.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3
// A marker in the place of a text pointer: the control asks for the text with LVN_GETDISPINFO when
// it needs it. Code that receives a pszText must compare it with this value before reading through
// it. I_IMAGECALLBACK does the same for an image index.
#define LPSTR_TEXTCALLBACK ((LPSTR)-1L)
// Tool tip delays (CToolTipCtrl::SetDelayTime).
#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3
#define I_IMAGECALLBACK (-1)

// The mask names the members that count, by LVIF bits; the others are ignored. State also needs
// stateMask, which names the state bits meant. When text is read, pszText and cchTextMax describe
// the caller's buffer. Sub-item 0 is the item itself, and further columns start at 1.
typedef struct tagLVITEMA {
  UINT mask; int iItem; int iSubItem; UINT state; UINT stateMask; LPSTR pszText; int cchTextMax; int iImage;
  LPARAM lParam; int iIndent;
} LVITEM, *LPLVITEM, LV_ITEM;
typedef struct tagLVCOLUMNA {
  UINT mask; int fmt; int cx; LPSTR pszText; int cchTextMax; int iSubItem; int iImage; int iOrder;
} LVCOLUMN, *LPLVCOLUMN, LV_COLUMN;
// The flags choose the search key: LVFI_PARAM compares lParam, LVFI_STRING compares psz, and
// LVFI_PARTIAL accepts an item whose text begins with psz.
typedef struct tagLVFINDINFOA { UINT flags; LPCSTR psz; LPARAM lParam; POINT pt; UINT vkDirection; } LVFINDINFO;
#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_PARTIAL 0x0008
// The caller fills pt in client coordinates; the flags and the item numbers are the answer, with
// iItem at -1 when no item is hit.
typedef struct tagLVHITTESTINFO { POINT pt; UINT flags; int iItem; int iSubItem; } LVHITTESTINFO, *LPLVHITTESTINFO;
// The NMHDR comes first in this and the other notification records, so that the lParam of
// WM_NOTIFY can be read as NMHDR and then, by its code, as the full record. Old state 0 and new
// state 3, which is LVIS_FOCUSED | LVIS_SELECTED, tells that an item gained both focus and
// selection.
typedef struct tagNMLISTVIEW {
  NMHDR hdr; int iItem; int iSubItem; UINT uNewState; UINT uOldState; UINT uChanged; POINT ptAction; LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW, NM_LISTVIEW;
// The members up to lParam repeat NMLISTVIEW in type and order, so a handler can read this record
// through the shorter type. Keep the two in step and add new members only behind them.
typedef struct tagNMITEMACTIVATE {
  NMHDR hdr; int iItem; int iSubItem; UINT uNewState; UINT uOldState; UINT uChanged; POINT ptAction; LPARAM lParam; UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE;
// A request as well as a report: the mask in item tells which members the control wants, and the
// handler writes its answers into the same item.
typedef struct tagLVDISPINFO { NMHDR hdr; LVITEM item; } NMLVDISPINFO, LV_DISPINFO, *LPNMLVDISPINFO;
typedef struct tagLVKEYDOWN { NMHDR hdr; WORD wVKey; UINT flags; } NMLVKEYDOWN, LV_KEYDOWN, *LPNMLVKEYDOWN;
// When items are sorted, the first two arguments are the lParam values of two items and the third
// is the value given to the sort call. A negative, zero or positive result orders the first
// before, equal to or after the second.
typedef int (CALLBACK* PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);
// Only state and stateMask are set, and the item number travels in wParam, so a receiver must read
// no other member of the record. Mask LVIS_SELECTED with data 0 clears the selection; with data
// LVIS_SELECTED it sets it and leaves the focus alone. The do-while makes the macro one statement,
// usable in an if without braces.
#define ListView_SetItemState(hwnd, i, data, mask) \
  do { LVITEM _lvi; _lvi.stateMask = (mask); _lvi.state = (data); \
       ::SendMessage((hwnd), LVM_SETITEMSTATE, (WPARAM)(i), (LPARAM)&_lvi); } while (0)

// ---- Tree view -------------------------------------------------------------------
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
// The insert positions are reserved handle values, not items, and must not be followed as
// pointers. The negative number is widened with its sign, so with 64-bit handles this one is
// 0xFFFFFFFFFFFF0001.
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)
#define TVIF_TEXT 0x0001
#define TVIF_IMAGE 0x0002
#define TVIF_PARAM 0x0004
#define TVIF_STATE 0x0008
#define TVIF_HANDLE 0x0010
#define TVIF_SELECTEDIMAGE 0x0020
#define TVIF_CHILDREN 0x0040
#define TVIS_SELECTED 0x0002
#define TVIS_CUT 0x0004
#define TVIS_DROPHILITED 0x0008
#define TVIS_BOLD 0x0010
#define TVIS_EXPANDED 0x0020
#define TVIS_EXPANDEDONCE 0x0040
#define TVIS_STATEIMAGEMASK 0xF000
#define TVE_COLLAPSE 0x0001
#define TVE_EXPAND 0x0002
// Toggle is 3, the same bits as collapse and expand together, so compare the action by value
// instead of testing bits.
#define TVE_TOGGLE 0x0003
// A flag added to TVE_COLLAPSE that also removes the child items; mask it off before comparing the
// action.
#define TVE_COLLAPSERESET 0x8000
// These are relations numbered in sequence, not bits, so they cannot be combined. TVGN_CARET
// stands for the selected item.
#define TVGN_ROOT 0x0000
#define TVGN_NEXT 0x0001
#define TVGN_PREVIOUS 0x0002
#define TVGN_PARENT 0x0003
#define TVGN_CHILD 0x0004
#define TVGN_FIRSTVISIBLE 0x0005
#define TVGN_NEXTVISIBLE 0x0006
#define TVGN_PREVIOUSVISIBLE 0x0007
#define TVGN_DROPHILITE 0x0008
#define TVGN_CARET 0x0009
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2
#define TVHT_NOWHERE 0x0001
#define TVHT_ONITEMICON 0x0002
#define TVHT_ONITEMLABEL 0x0004
// This uses TVHT_ONITEMSTATEICON, defined further down; that works because a macro is expanded
// where it is used. The value is 0x2 | 0x4 | 0x40 = 0x46, so the indent, the button and the space
// to the right do not count as the item.
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON)
#define TVHT_ONITEMINDENT 0x0008
#define TVHT_ONITEMBUTTON 0x0010
#define TVHT_ONITEMRIGHT 0x0020
#define TVHT_ONITEMSTATEICON 0x0040
#define TVC_UNKNOWN 0x0000
#define TVC_BYMOUSE 0x0001
#define TVC_BYKEYBOARD 0x0002

// As with list items, mask says which members are valid, here by TVIF bits. With TVIF_CHILDREN,
// cChildren can announce children before they are inserted, so that the expand button shows and
// they can be added on TVN_ITEMEXPANDING.
typedef struct tagTVITEMA {
  UINT mask; HTREEITEM hItem; UINT state; UINT stateMask; LPSTR pszText; int cchTextMax; int iImage;
  int iSelectedImage; int cChildren; LPARAM lParam;
} TVITEM, *LPTVITEM, TV_ITEM;
typedef struct tagTVINSERTSTRUCTA { HTREEITEM hParent; HTREEITEM hInsertAfter; TVITEM item; } TVINSERTSTRUCT, *LPTVINSERTSTRUCT, TV_INSERTSTRUCT;
// The meaning of action depends on the code: a TVC cause for selection changes, a TVE action for
// expanding. A selection change fills both items, while a drag uses itemNew and ptDrag.
typedef struct tagNMTREEVIEWA { NMHDR hdr; UINT action; TVITEM itemOld; TVITEM itemNew; POINT ptDrag; } NMTREEVIEW, *LPNMTREEVIEW, NM_TREEVIEW;
typedef struct tagTVDISPINFOA { NMHDR hdr; TVITEM item; } NMTVDISPINFO, TV_DISPINFO, *LPNMTVDISPINFO;
typedef struct tagTVKEYDOWN { NMHDR hdr; WORD wVKey; UINT flags; } NMTVKEYDOWN, TV_KEYDOWN;
typedef struct tagTVHITTESTINFO { POINT pt; UINT flags; HTREEITEM hItem; } TVHITTESTINFO, *LPTVHITTESTINFO;
typedef int (CALLBACK* PFNTVCOMPARE)(LPARAM, LPARAM, LPARAM);
// Sorts the direct children of hParent only, not the levels below. The lParam here is handed on as
// the third argument of the comparison.
typedef struct tagTVSORTCB { HTREEITEM hParent; PFNTVCOMPARE lpfnCompare; LPARAM lParam; } TVSORTCB, *LPTVSORTCB;

// ---- Other controls --------------------------------------------------------------
typedef struct _NM_UPDOWN { NMHDR hdr; int iPos; int iDelta; } NMUPDOWN, *LPNMUPDOWN, NM_UPDOWN;
// One step of an acceleration table: after the arrow has been held for nSec seconds, the position
// moves by nInc.
typedef struct _UDACCEL { UINT nSec; UINT nInc; } UDACCEL, *LPUDACCEL;
#define UD_MAXVAL 0x7fff
// The range is symmetric, -32767 to 32767, so the lowest 16-bit value, -32768, is not a valid
// limit.
#define UD_MINVAL (-UD_MAXVAL)
// The time in st means something only when dwFlags is GDT_VALID; with GDT_NONE the picker holds no
// date.
typedef struct tagNMDATETIMECHANGE { NMHDR nmhdr; DWORD dwFlags; SYSTEMTIME st; } NMDATETIMECHANGE, *LPNMDATETIMECHANGE;
typedef struct tagNMSELCHANGE { NMHDR nmhdr; SYSTEMTIME stSelStart; SYSTEMTIME stSelEnd; } NMSELCHANGE, *LPNMSELCHANGE;
typedef NMSELCHANGE NMSELECT, *LPNMSELECT;
// The valid answer is zero, so a plain truth test reads the wrong way round; compare with the
// names.
#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1
#define GMR_VISIBLE 0
#define GMR_DAYSTATE 1
typedef struct tagTCITEMA { UINT mask; DWORD dwState; DWORD dwStateMask; LPSTR pszText; int cchTextMax; int iImage; LPARAM lParam; } TCITEM, *LPTCITEM, TC_ITEM;
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010
#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002
typedef struct tagTCHITTESTINFO { POINT pt; UINT flags; } TCHITTESTINFO, *LPTCHITTESTINFO, TC_HITTESTINFO;
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)
typedef struct tagNMIPADDRESS { NMHDR hdr; int iField; int iValue; } NMIPADDRESS, *LPNMIPADDRESS;
// 192, 168, 1, 10 gives 0xC0A8010A. The parts are added without masking, so each must lie in 0 to
// 255: 1, 2, 3, 256 would carry and give 1.2.4.0.
#define MAKEIPADDRESS(b1, b2, b3, b4) ((LPARAM)(((DWORD)(b1) << 24) + ((DWORD)(b2) << 16) + ((DWORD)(b3) << 8) + ((DWORD)(b4))))
// Takes the top byte: 0xC0A8010A >> 24 is 0xC0, or 192. The mask also removes bits that a signed
// shift may bring in from the left.
#define FIRST_IPADDRESS(x) ((x >> 24) & 0xff)
#define SECOND_IPADDRESS(x) ((x >> 16) & 0xff)
#define THIRD_IPADDRESS(x) ((x >> 8) & 0xff)
#define FOURTH_IPADDRESS(x) (x & 0xff)
// Animation control messages and the notifications it sends (WM_COMMAND).
#define ACM_OPENA (WM_USER + 100)
#define ACM_OPEN ACM_OPENA
#define ACM_PLAY (WM_USER + 101)
#define ACM_STOP (WM_USER + 102)
#define ACM_ISPLAYING (WM_USER + 104)
#define ACN_START 1
#define ACN_STOP 2
#define Animate_Open(hwnd, szName) (BOOL)SendMessage((hwnd), ACM_OPEN, 0, (LPARAM)(LPTSTR)(szName))
// The repeat count goes in wParam, -1 meaning without end. The frames share lParam, 16 bits each:
// from 0 to -1 packs as 0xFFFF0000, where 0xFFFF stands for the last frame.
#define Animate_Play(hwnd, from, to, rep) (BOOL)SendMessage((hwnd), ACM_PLAY, (WPARAM)(rep), (LPARAM)MAKELONG(from, to))
#define Animate_Stop(hwnd) (BOOL)SendMessage((hwnd), ACM_STOP, 0, 0)
// Closing is opening with a null name, so whatever answers ACM_OPEN must take lParam 0 as the
// request to unload the clip.
#define Animate_Close(hwnd) Animate_Open(hwnd, NULL)
// Messages from WM_USER up are private to a window class, and numbers repeat between classes:
// WM_USER + 1 is also SB_SETTEXT, TB_ENABLEBUTTON and CBEM_INSERTITEM. Send them only to a window
// of the matching class.
#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
#define TBM_GETPOS (WM_USER)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
// These nine are the scroll codes a track bar sends with WM_HSCROLL or WM_VSCROLL, not messages;
// the tool bar messages further down share only the prefix.
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8
#define SB_SETTEXT (WM_USER + 1)
#define SB_GETTEXT (WM_USER + 2)
#define SB_SETPARTS (WM_USER + 4)
// Drawing types are combined with the part number in the wParam of SB_SETTEXT; they start at bit 8
// to leave the low byte to the part.
#define SBT_NOBORDERS 0x0100
#define SBT_POPOUT 0x0200
#define SBT_OWNERDRAW 0x1000

// Custom draw (list and tree views send it; handlers may ignore it).
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
#define CDDS_ITEM 0x00010000
// The stage is a combination, 0x10001 here, so compare the whole value: a test for the
// CDDS_PREPAINT bit alone also matches the stage of the whole control. A sub-item stage adds
// CDDS_SUBITEM and becomes 0x30001.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_SUBITEM 0x00020000
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
#define CDIS_SELECTED 0x0001
#define CDIS_FOCUS 0x0010
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
// The same value as CDRF_NOTIFYITEMDRAW on purpose of the stage: returned at CDDS_PREPAINT it asks
// for the items, returned at CDDS_ITEMPREPAINT for the sub-items.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
typedef struct tagNMCUSTOMDRAWINFO {
  NMHDR hdr; DWORD dwDrawStage; HDC hdc; RECT rc; DWORD_PTR dwItemSpec; UINT uItemState; LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW;
// The common record comes first, so a pointer to it also serves as NMCUSTOMDRAW. A handler changes
// an item's colors by writing clrText and clrTextBk before it returns.
typedef struct tagNMLVCUSTOMDRAW { NMCUSTOMDRAW nmcd; COLORREF clrText; COLORREF clrTextBk; int iSubItem; } NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW;
// Header items: a list view's header reports a finished column drag, and
// shows a text and an image of its image list per column.
#define HDI_WIDTH 0x0001
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080
#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
// A column shows its image only with this bit in fmt beside a valid iImage, so the mask needs
// HDI_FORMAT and HDI_IMAGE. Setting fmt replaces all of it: read it first to keep the alignment
// and HDF_STRING.
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_STRING 0x4000
#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_GETITEM (HDM_FIRST + 3)
#define HDM_SETITEM (HDM_FIRST + 4)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_ORDERTOINDEX (HDM_FIRST + 15)
#define HDM_GETORDERARRAY (HDM_FIRST + 17)
#define HDM_SETORDERARRAY (HDM_FIRST + 18)
typedef struct tagHDITEM {
  UINT mask; int cxy; LPSTR pszText; HBITMAP hbm; int cchTextMax; int fmt; LPARAM lParam; int iImage; int iOrder;
} HDITEM, *LPHDITEM;
typedef struct tagNMHEADER { NMHDR hdr; int iItem; int iButton; HDITEM* pitem; } NMHEADER, *LPNMHEADER;
typedef struct tagNMTVCUSTOMDRAW { NMCUSTOMDRAW nmcd; COLORREF clrText; COLORREF clrTextBk; int iLevel; } NMTVCUSTOMDRAW, *LPNMTVCUSTOMDRAW;

// ---- Image lists ------------------------------------------------------------------
#define ILC_MASK 0x0001
#define ILC_COLOR 0x0000
#define ILC_COLORDDB 0x00FE
// The depth values are the bits per pixel, 4 to 32, and not separate flags: 0x18 for 24 also
// contains the bits of 8 and 16. Compare the depth as a whole, after taking off ILC_MASK.
#define ILC_COLOR4 0x0004
#define ILC_COLOR8 0x0008
#define ILC_COLOR16 0x0010
#define ILC_COLOR24 0x0018
#define ILC_COLOR32 0x0020
#define ILD_NORMAL 0x0000
#define ILD_TRANSPARENT 0x0001
#define ILD_MASK 0x0010
#define ILD_IMAGE 0x0020
#define ILD_BLEND25 0x0002
#define ILD_BLEND50 0x0004
#define ILD_SELECTED ILD_BLEND50
#define ILD_FOCUS ILD_BLEND25
typedef struct _IMAGEINFO { HBITMAP hbmImage; HBITMAP hbmMask; int Unused1; int Unused2; RECT rcImage; } IMAGEINFO, *LPIMAGEINFO;
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
BOOL ImageList_Destroy(HIMAGELIST himl);
int ImageList_GetImageCount(HIMAGELIST himl);
int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
// Index -1 makes the replace call append instead.
#define ImageList_AddIcon(himl, hicon) ImageList_ReplaceIcon(himl, -1, hicon)
BOOL ImageList_Remove(HIMAGELIST himl, int i);
BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// The first argument is dropped in the expansion and never evaluated.
#define ImageList_ExtractIcon(hi, himl, i) ImageList_GetIcon(himl, i, 0)
BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
HIMAGELIST ImageList_LoadBitmap(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow, COLORREF crMask);

// The caller sets dwSize to the size of this structure, and dwICC to the ICC bits of the classes
// it needs.
typedef struct tagINITCOMMONCONTROLSEX { DWORD dwSize; DWORD dwICC; } INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;
#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
#define ICC_DATE_CLASSES 0x00000100
#define ICC_INTERNET_CLASSES 0x00000800
// Covers the low eight bits, so the bar, tab, list and tree classes are in, but the date classes
// at 0x100 and the internet classes at 0x800 must be added.
#define ICC_WIN95_CLASSES 0x000000FF

// Control messages (Windows values).
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEM (LVM_FIRST + 5)
#define LVM_SETITEM (LVM_FIRST + 6)
#define LVM_INSERTITEM (LVM_FIRST + 7)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_INSERTCOLUMN (LVM_FIRST + 27)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETITEMTEXT (LVM_FIRST + 45)
#define LVM_SETITEMTEXT (LVM_FIRST + 46)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define TVM_FIRST 0x1100
#define TVM_INSERTITEM (TVM_FIRST + 0)
#define TVM_DELETEITEM (TVM_FIRST + 1)
#define TVM_EXPAND (TVM_FIRST + 2)
#define TVM_GETCOUNT (TVM_FIRST + 5)
#define TVM_GETNEXTITEM (TVM_FIRST + 10)
#define TVM_SELECTITEM (TVM_FIRST + 11)
#define TVM_GETITEM (TVM_FIRST + 12)
#define TVM_SETITEM (TVM_FIRST + 13)
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETTIC (WM_USER + 4)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_CLEARTICS (WM_USER + 9)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define DTM_GETSYSTEMTIME (0x1001)
#define DTM_SETSYSTEMTIME (0x1002)
#define DTM_GETRANGE (0x1003)
#define DTM_SETRANGE (0x1004)
#define DTM_SETFORMAT (0x1005)
// The same number as DTM_GETSYSTEMTIME and, as 0x1001, inside the list view range too; the class
// of the receiving window decides the meaning.
#define MCM_GETCURSEL (0x1001)
#define MCM_SETCURSEL (0x1002)
#define MCM_SETTODAY (0x100C)
#define MCM_GETTODAY (0x100D)
#define MCM_SETFIRSTDAYOFWEEK (0x100F)
#define MCM_GETFIRSTDAYOFWEEK (0x1010)
#define MCM_GETRANGE (0x1011)
#define MCM_SETRANGE (0x1012)
#define TCM_GETITEMCOUNT (0x1304)
#define TCM_GETITEM (0x1305)
#define TCM_SETITEM (0x1306)
#define TCM_INSERTITEM (0x1307)
#define TCM_DELETEITEM (0x1308)
#define TCM_DELETEALLITEMS (0x1309)
#define TCM_GETITEMRECT (0x130A)
#define TCM_GETCURSEL (0x130B)
#define TCM_SETCURSEL (0x130C)
#define TCM_ADJUSTRECT (0x1328)
#define TCM_GETIMAGELIST (0x1302)
#define TCM_SETIMAGELIST (0x1303)
#define TCM_HITTEST (0x130D)
#define TCM_SETITEMSIZE (0x1329)
#define TCM_SETPADDING (0x132B)
#define TCM_GETROWCOUNT (0x132C)
#define TCM_GETCURFOCUS (0x132F)
#define TCM_SETCURFOCUS (0x1330)
#define TCM_SETMINTABWIDTH (0x1331)
#define TCM_HIGHLIGHTITEM (0x1333)
#define IPM_CLEARADDRESS (WM_USER + 100)
#define IPM_SETADDRESS (WM_USER + 101)
#define IPM_GETADDRESS (WM_USER + 102)
#define IPM_SETRANGE (WM_USER + 103)
#define IPM_SETFOCUS (WM_USER + 104)
#define IPM_ISBLANK (WM_USER + 105)
// Defined above as well, like SB_SETPARTS. The language allows this only while both definitions
// are the same, so change them together.
#define SB_GETTEXT (WM_USER + 2)
#define SB_GETTEXTLENGTH (WM_USER + 3)
#define SB_SETPARTS (WM_USER + 4)
#define SB_GETPARTS (WM_USER + 6)
#define SB_SIMPLE (WM_USER + 9)
// Bits that tell which of the two times in a range array are set, the minimum first; both together
// make 3.
#define GDTR_MIN 1
#define GDTR_MAX 2
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)


// Tool bar control messages (Windows values).
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_SETBUTTONSIZE (WM_USER + 31)
#define TB_SETBITMAPSIZE (WM_USER + 32)
#define TB_SETIMAGELIST (WM_USER + 48)
#define TB_GETIMAGELIST (WM_USER + 49)
#define TB_SETHOTIMAGELIST (WM_USER + 52)
#define TB_GETHOTIMAGELIST (WM_USER + 53)
#define TB_SETDISABLEDIMAGELIST (WM_USER + 54)
#define TB_GETDISABLEDIMAGELIST (WM_USER + 55)
#define TB_GETBUTTONSIZE (WM_USER + 58)

void InitCommonControls();
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce);

// ---- Image combo box ("ComboBoxEx32") ----------------------------------------------
#define CBEIF_TEXT 0x00000001
#define CBEIF_IMAGE 0x00000002
#define CBEIF_SELECTEDIMAGE 0x00000004
#define CBEIF_OVERLAY 0x00000008
#define CBEIF_INDENT 0x00000010
#define CBEIF_LPARAM 0x00000020
// The mask works as for list items, with CBEIF bits. An iItem of -1 means the end of the list when
// inserting, and the edit field when reading or setting an item.
typedef struct tagCOMBOBOXEXITEMA {
  UINT mask; INT_PTR iItem; LPSTR pszText; int cchTextMax; int iImage; int iSelectedImage; int iOverlay;
  int iIndent; LPARAM lParam;
} COMBOBOXEXITEM, *PCOMBOBOXEXITEM;
// The const is on the record; const in front of PCOMBOBOXEXITEM would fix only the pointer.
typedef const COMBOBOXEXITEM* PCCOMBOBOXEXITEM;
#define CBEM_INSERTITEM (WM_USER + 1)
#define CBEM_SETIMAGELIST (WM_USER + 2)
#define CBEM_GETIMAGELIST (WM_USER + 3)
#define CBEM_GETITEM (WM_USER + 4)
#define CBEM_SETITEM (WM_USER + 5)
// Deleting uses the plain combo box message, so its number lies outside the WM_USER offsets of the
// others.
#define CBEM_DELETEITEM CB_DELETESTRING
