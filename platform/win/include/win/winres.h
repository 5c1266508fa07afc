// Constants shared by resource scripts and the code that uses their
// resources: window and control styles, dialog result ids, menu and
// accelerator flags, virtual keys, version-information values, resource
// type and standard image ordinals. Plain #defines with the Win32 values, so
// the resource compiler's preprocessor and C++ code read the same header.
#ifndef NX_WIN_WINRES_H
#define NX_WIN_WINRES_H

#ifdef RC_INVOKED
#ifndef MAKEINTRESOURCE
// In the resource compiler's pass an ordinal has to stay a bare number, since a C cast to a string
// pointer means nothing in a script. RT_MANIFEST, for example, expands to (24) there. The #ifndef
// lets a definition made earlier win.
#define MAKEINTRESOURCE(i) (i)
#endif
#ifndef MAKELANGID
// The primary language takes the low 10 bits and the sublanguage the bits above. LANG_ENGLISH with
// SUBLANG_ENGLISH_US gives (0x01 << 10) | 0x09 = 0x0409. A primary value above 0x3FF would spill
// into the sublanguage bits.
#define MAKELANGID(p, s) ((((unsigned short)(s)) << 10) | (unsigned short)(p))
#endif
#else
#include "win/types.h"
#endif

/* ---- Window styles ---------------------------------------------------- */
#define WS_OVERLAPPED       0x00000000L
// The top bit of the 32-bit style word. Where long is 32 bits, as on Windows, this literal is
// unsigned, so a style held in a signed type turns negative and widens with its sign. WS_POPUP and
// WS_CHILD are alternatives and must not be combined.
#define WS_POPUP            0x80000000L
#define WS_CHILD            0x40000000L
#define WS_MINIMIZE         0x20000000L
#define WS_VISIBLE          0x10000000L
#define WS_DISABLED         0x08000000L
#define WS_CLIPSIBLINGS     0x04000000L
#define WS_CLIPCHILDREN     0x02000000L
#define WS_MAXIMIZE         0x01000000L
// Equal to WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000), so a plain nonzero test also matches
// a window that has just a border. Compare (style & WS_CAPTION) == WS_CAPTION instead.
#define WS_CAPTION          0x00C00000L
#define WS_BORDER           0x00800000L
#define WS_DLGFRAME         0x00400000L
#define WS_VSCROLL          0x00200000L
#define WS_HSCROLL          0x00100000L
#define WS_SYSMENU          0x00080000L
#define WS_THICKFRAME       0x00040000L
// WS_GROUP and WS_TABSTOP have the same values as WS_MINIMIZEBOX and WS_MAXIMIZEBOX below.
// Controls in a dialog read the bits as keyboard navigation, while windows with a title bar read
// them as caption buttons.
#define WS_GROUP            0x00020000L
#define WS_TABSTOP          0x00010000L
#define WS_MINIMIZEBOX      0x00020000L
#define WS_MAXIMIZEBOX      0x00010000L
// Zero, like WS_OVERLAPPED, so it cannot be detected with a bit test; an overlapped window is one
// with neither WS_POPUP nor WS_CHILD.
#define WS_TILED            WS_OVERLAPPED
#define WS_ICONIC           WS_MINIMIZE
#define WS_SIZEBOX          WS_THICKFRAME
// Adds up to 0x00CF0000. Removing WS_THICKFRAME and WS_MAXIMIZEBOX from it is the usual way to get
// a fixed-size main window, leaving 0x00CA0000.
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_TILEDWINDOW      WS_OVERLAPPEDWINDOW
// Adds up to 0x80880000. It has WS_BORDER but not WS_DLGFRAME, so WS_CAPTION must be added before
// the system menu can show.
#define WS_POPUPWINDOW      (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW      (WS_CHILD)

// Extended styles live in a second style word, so their values may repeat WS_ values:
// WS_EX_CONTROLPARENT is the same number as WS_TABSTOP. Passing one in the ordinary style argument
// compiles but sets an unrelated style.
#define WS_EX_DLGMODALFRAME     0x00000001L
#define WS_EX_NOPARENTNOTIFY    0x00000004L
#define WS_EX_TOPMOST           0x00000008L
#define WS_EX_ACCEPTFILES       0x00000010L
#define WS_EX_TRANSPARENT       0x00000020L
#define WS_EX_MDICHILD          0x00000040L
#define WS_EX_TOOLWINDOW        0x00000080L
#define WS_EX_WINDOWEDGE        0x00000100L
#define WS_EX_CLIENTEDGE        0x00000200L
#define WS_EX_CONTEXTHELP       0x00000400L
#define WS_EX_RIGHT             0x00001000L
// WS_EX_LEFT, WS_EX_LTRREADING and WS_EX_RIGHTSCROLLBAR are all zero. They name the default, and
// are in force when the opposite bit is clear, so test for the opposite bit.
#define WS_EX_LEFT              0x00000000L
#define WS_EX_RTLREADING        0x00002000L
#define WS_EX_LTRREADING        0x00000000L
#define WS_EX_LEFTSCROLLBAR     0x00004000L
#define WS_EX_RIGHTSCROLLBAR    0x00000000L
// Lets dialog keyboard navigation descend into this window's children. A child dialog used as a
// page needs it for Tab to reach its controls.
#define WS_EX_CONTROLPARENT     0x00010000L
#define WS_EX_STATICEDGE        0x00020000L
#define WS_EX_APPWINDOW         0x00040000L
#define WS_EX_LAYERED           0x00080000L
#define WS_EX_NOINHERITLAYOUT   0x00100000L
#define WS_EX_LAYOUTRTL         0x00400000L
#define WS_EX_COMPOSITED        0x02000000L
#define WS_EX_NOACTIVATE        0x08000000L
#define WS_EX_OVERLAPPEDWINDOW  (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// Adds up to 0x00000188 (0x100 | 0x80 | 0x08).
#define WS_EX_PALETTEWINDOW     (WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST)

/* ---- Dialog styles ---------------------------------------------------- */
#define DS_ABSALIGN         0x01L
// The low 16 bits of a style word belong to the window class, which is why the DS_, BS_, ES_ and
// later groups reuse the same values. A constant is meaningful just for its own kind of window:
// 0x02 is DS_SYSMODAL on a dialog but BS_CHECKBOX on a button.
#define DS_SYSMODAL         0x02L
#define DS_3DLOOK           0x04L
#define DS_FIXEDSYS         0x08L
#define DS_NOFAILCREATE     0x10L
#define DS_LOCALEDIT        0x20L
// Also describes the template's layout: when set, font data follows the title in the dialog
// template. Code that builds or edits a template in memory must keep the bit and the data in step,
// or the fields after it are read at the wrong offset.
#define DS_SETFONT          0x40L
#define DS_MODALFRAME       0x80L
#define DS_NOIDLEMSG        0x100L
#define DS_SETFOREGROUND    0x200L
// Makes the dialog behave as a child of another dialog, as tab pages do; it goes together with
// WS_EX_CONTROLPARENT.
#define DS_CONTROL          0x0400L
#define DS_CENTER           0x0800L
#define DS_CENTERMOUSE      0x1000L
#define DS_CONTEXTHELP      0x2000L
#define DS_USEPIXELS        0x8000L
// Equals 0x48. Because it contains DS_SETFONT, the template must also carry a font.
#define DS_SHELLFONT        (DS_SETFONT | DS_FIXEDSYS)

/* ---- Button styles ---------------------------------------------------- */
#define BS_PUSHBUTTON       0x00000000L
// Values 0x0 to 0xB are an enumeration, not flags. BS_AUTOCHECKBOX (3) is not a default push
// button combined with a check box, so choose one and never OR two together.
#define BS_DEFPUSHBUTTON    0x00000001L
#define BS_CHECKBOX         0x00000002L
#define BS_AUTOCHECKBOX     0x00000003L
#define BS_RADIOBUTTON      0x00000004L
#define BS_3STATE           0x00000005L
#define BS_AUTO3STATE       0x00000006L
#define BS_GROUPBOX         0x00000007L
#define BS_USERBUTTON       0x00000008L
#define BS_AUTORADIOBUTTON  0x00000009L
#define BS_PUSHBOX          0x0000000AL
#define BS_OWNERDRAW        0x0000000BL
// Isolates the button kind before comparing. A style of 0x00002009 masks to 9, BS_AUTORADIOBUTTON,
// with BS_MULTILINE left out.
#define BS_TYPEMASK         0x0000000FL
#define BS_LEFTTEXT         0x00000020L
#define BS_TEXT             0x00000000L
#define BS_ICON             0x00000040L
#define BS_BITMAP           0x00000080L
#define BS_LEFT             0x00000100L
#define BS_RIGHT            0x00000200L
// Horizontal alignment is a two-bit field: centre is the left and right bits together, so compare
// against 0x300 rather than testing one bit. BS_VCENTER does the same with BS_TOP and BS_BOTTOM.
#define BS_CENTER           0x00000300L
#define BS_TOP              0x00000400L
#define BS_BOTTOM           0x00000800L
#define BS_VCENTER          0x00000C00L
#define BS_PUSHLIKE         0x00001000L
#define BS_MULTILINE        0x00002000L
#define BS_NOTIFY           0x00004000L
#define BS_FLAT             0x00008000L
#define BS_RIGHTBUTTON      BS_LEFTTEXT

/* ---- Edit styles ------------------------------------------------------ */
#define ES_LEFT             0x0000L
// Alignment uses the two lowest bits, with ES_LEFT as zero. Set ES_CENTER or ES_RIGHT, not both.
#define ES_CENTER           0x0001L
#define ES_RIGHT            0x0002L
#define ES_MULTILINE        0x0004L
#define ES_UPPERCASE        0x0008L
#define ES_LOWERCASE        0x0010L
#define ES_PASSWORD         0x0020L
#define ES_AUTOVSCROLL      0x0040L
#define ES_AUTOHSCROLL      0x0080L
#define ES_NOHIDESEL        0x0100L
#define ES_OEMCONVERT       0x0400L
#define ES_READONLY         0x0800L
// Matters for a multiline edit in a dialog: Enter then inserts a line break instead of pressing
// the default button.
#define ES_WANTRETURN       0x1000L
// Filters typed characters, so code that reads the text should still check that it is a number.
#define ES_NUMBER           0x2000L

/* ---- Static styles ---------------------------------------------------- */
#define SS_LEFT             0x00000000L
// As with buttons, 0x00 to 0x12 number the kinds of static control and are not combinable bits.
#define SS_CENTER           0x00000001L
#define SS_RIGHT            0x00000002L
#define SS_ICON             0x00000003L
#define SS_BLACKRECT        0x00000004L
#define SS_GRAYRECT         0x00000005L
#define SS_WHITERECT        0x00000006L
#define SS_BLACKFRAME       0x00000007L
#define SS_GRAYFRAME        0x00000008L
#define SS_WHITEFRAME       0x00000009L
#define SS_USERITEM         0x0000000AL
#define SS_SIMPLE           0x0000000BL
#define SS_LEFTNOWORDWRAP   0x0000000CL
#define SS_OWNERDRAW        0x0000000DL
#define SS_BITMAP           0x0000000EL
#define SS_ENHMETAFILE      0x0000000FL
#define SS_ETCHEDHORZ       0x00000010L
#define SS_ETCHEDVERT       0x00000011L
#define SS_ETCHEDFRAME      0x00000012L
// Five bits wide because the etched kinds go beyond 0x0F. With a four-bit mask SS_ETCHEDFRAME
// (0x12) would come out as 0x02, SS_RIGHT.
#define SS_TYPEMASK         0x0000001FL
#define SS_REALSIZECONTROL  0x00000040L
// Shows an ampersand as itself rather than as a mnemonic underline; useful for text such as file
// paths that may contain one.
#define SS_NOPREFIX         0x00000080L
#define SS_NOTIFY           0x00000100L
#define SS_CENTERIMAGE      0x00000200L
#define SS_RIGHTJUST        0x00000400L
#define SS_REALSIZEIMAGE    0x00000800L
#define SS_SUNKEN           0x00001000L
#define SS_EDITCONTROL      0x00002000L
#define SS_ENDELLIPSIS      0x00004000L
#define SS_PATHELLIPSIS     0x00008000L
// The two ellipsis bits form one field, and this value has both set, the same as SS_ELLIPSISMASK.
// Mask first and then compare, since testing SS_ENDELLIPSIS alone also matches SS_WORDELLIPSIS.
#define SS_WORDELLIPSIS     0x0000C000L
#define SS_ELLIPSISMASK     0x0000C000L

/* ---- List box styles -------------------------------------------------- */
#define LBS_NOTIFY            0x0001L
#define LBS_SORT              0x0002L
#define LBS_NOREDRAW          0x0004L
#define LBS_MULTIPLESEL       0x0008L
#define LBS_OWNERDRAWFIXED    0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
// Matters for owner-drawn lists: with it the control keeps the item text, without it the list
// stores the caller's item value in place of a string.
#define LBS_HASSTRINGS        0x0040L
#define LBS_USETABSTOPS       0x0080L
#define LBS_NOINTEGRALHEIGHT  0x0100L
#define LBS_MULTICOLUMN       0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL       0x0800L
#define LBS_DISABLENOSCROLL   0x1000L
#define LBS_NODATA            0x2000L
#define LBS_NOSEL             0x4000L
#define LBS_COMBOBOX          0x8000L
// Mixes list box bits with window styles and comes to 0x00A00003. Callers that want no border or
// no scroll bar must clear those WS_ bits as well.
#define LBS_STANDARD          (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

/* ---- Combo box styles ------------------------------------------------- */
#define CBS_SIMPLE            0x0001L
#define CBS_DROPDOWN          0x0002L
// The combo kind is a two-bit value, not flags: 3 is a kind of its own although it equals
// CBS_SIMPLE | CBS_DROPDOWN. Compare (style & 0x0003) with the wanted kind.
#define CBS_DROPDOWNLIST      0x0003L
#define CBS_OWNERDRAWFIXED    0x0010L
#define CBS_OWNERDRAWVARIABLE 0x0020L
#define CBS_AUTOHSCROLL       0x0040L
#define CBS_OEMCONVERT        0x0080L
#define CBS_SORT              0x0100L
#define CBS_HASSTRINGS        0x0200L
#define CBS_NOINTEGRALHEIGHT  0x0400L
#define CBS_DISABLENOSCROLL   0x0800L
#define CBS_UPPERCASE         0x2000L
#define CBS_LOWERCASE         0x4000L

/* ---- Scroll bar styles ------------------------------------------------ */
#define SBS_HORZ                    0x0000L
#define SBS_VERT                    0x0001L
// The alignment bits are shared between orientations. 0x0002 means top for a horizontal bar, left
// when SBS_VERT is set, and top left for a size box; 0x0004 is the opposite side in each case.
#define SBS_TOPALIGN                0x0002L
#define SBS_LEFTALIGN               0x0002L
#define SBS_BOTTOMALIGN             0x0004L
#define SBS_RIGHTALIGN              0x0004L
#define SBS_SIZEBOXTOPLEFTALIGN     0x0002L
#define SBS_SIZEBOXBOTTOMRIGHTALIGN 0x0004L
#define SBS_SIZEBOX                 0x0008L
#define SBS_SIZEGRIP                0x0010L

/* ---- Common control styles -------------------------------------------- */
#define CCS_TOP             0x00000001L
// The two lowest bits form one position field, in which CCS_BOTTOM (3) equals CCS_TOP |
// CCS_NOMOVEY. Compare the whole field to tell them apart.
#define CCS_NOMOVEY         0x00000002L
#define CCS_BOTTOM          0x00000003L
#define CCS_NORESIZE        0x00000004L
#define CCS_NOPARENTALIGN   0x00000008L
#define CCS_ADJUSTABLE      0x00000020L
#define CCS_NODIVIDER       0x00000040L
#define CCS_VERT            0x00000080L
// CCS_VERT turns the position field on its side, giving 0x81 for left, 0x83 for right and 0x82 for
// CCS_NOMOVEX.
#define CCS_LEFT            (CCS_VERT | CCS_TOP)
#define CCS_RIGHT           (CCS_VERT | CCS_BOTTOM)
#define CCS_NOMOVEX         (CCS_VERT | CCS_NOMOVEY)

#define LVS_ICON                0x0000
#define LVS_REPORT              0x0001
#define LVS_SMALLICON           0x0002
#define LVS_LIST                0x0003
// The view is a two-bit number, and LVS_LIST (3) is not report plus small icon. To switch view,
// clear this mask before setting the new value.
#define LVS_TYPEMASK            0x0003
#define LVS_SINGLESEL           0x0004
#define LVS_SHOWSELALWAYS       0x0008
#define LVS_SORTASCENDING       0x0010
#define LVS_SORTDESCENDING      0x0020
#define LVS_SHAREIMAGELISTS     0x0040
#define LVS_NOLABELWRAP         0x0080
#define LVS_AUTOARRANGE         0x0100
#define LVS_EDITLABELS          0x0200
// The control holds no item data and asks its parent for the text when drawing, so the parent must
// answer the display-info notification and set the item count itself.
#define LVS_OWNERDATA           0x1000
#define LVS_NOSCROLL            0x2000
#define LVS_TYPESTYLEMASK       0xfc00
#define LVS_ALIGNTOP            0x0000
#define LVS_ALIGNLEFT           0x0800
#define LVS_ALIGNMASK           0x0c00
// Lies inside LVS_ALIGNMASK (0x0c00), so masking the style of an owner-drawn list gives 0x0400
// even though no alignment was chosen.
#define LVS_OWNERDRAWFIXED      0x0400
#define LVS_NOCOLUMNHEADER      0x4000
#define LVS_NOSORTHEADER        0x8000

// These are not WS_EX_ bits. They are set by sending the list view its own extended-style message
// after creation; placed in the window's extended style, 0x20 would mean WS_EX_TRANSPARENT rather
// than full-row selection.
#define LVS_EX_GRIDLINES        0x00000001
#define LVS_EX_SUBITEMIMAGES    0x00000002
#define LVS_EX_CHECKBOXES       0x00000004
#define LVS_EX_TRACKSELECT      0x00000008
#define LVS_EX_HEADERDRAGDROP   0x00000010
#define LVS_EX_FULLROWSELECT    0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_FLATSB           0x00000100
#define LVS_EX_REGIONAL         0x00000200
#define LVS_EX_INFOTIP          0x00000400
#define LVS_EX_UNDERLINEHOT     0x00000800
#define LVS_EX_UNDERLINECOLD    0x00001000
#define LVS_EX_MULTIWORKAREAS   0x00002000
#define LVS_EX_LABELTIP         0x00004000
#define LVS_EX_BORDERSELECT     0x00008000
#define LVS_EX_DOUBLEBUFFER     0x00010000
#define LVS_EX_HIDELABELS       0x00020000
#define LVS_EX_SINGLEROW        0x00040000
#define LVS_EX_SNAPTOGRID       0x00080000
#define LVS_EX_SIMPLESELECT     0x00100000

#define TVS_HASBUTTONS          0x0001
#define TVS_HASLINES            0x0002
// Applies to top-level items: TVS_HASBUTTONS and TVS_HASLINES draw nothing beside the roots unless
// this is set too.
#define TVS_LINESATROOT         0x0004
#define TVS_EDITLABELS          0x0008
#define TVS_DISABLEDRAGDROP     0x0010
#define TVS_SHOWSELALWAYS       0x0020
#define TVS_RTLREADING          0x0040
#define TVS_NOTOOLTIPS          0x0080
#define TVS_CHECKBOXES          0x0100
#define TVS_TRACKSELECT         0x0200
#define TVS_SINGLEEXPAND        0x0400
#define TVS_INFOTIP             0x0800
#define TVS_FULLROWSELECT       0x1000
#define TVS_NOSCROLL            0x2000
#define TVS_NONEVENHEIGHT       0x4000
#define TVS_NOHSCROLL           0x8000

#define UDS_WRAP                0x0001
#define UDS_SETBUDDYINT         0x0002
#define UDS_ALIGNRIGHT          0x0004
#define UDS_ALIGNLEFT           0x0008
// Takes the previous window in Z order as the buddy, so in a dialog the up-down control must come
// directly after its edit control. Moving other controls between them changes the pairing.
#define UDS_AUTOBUDDY           0x0010
#define UDS_ARROWKEYS           0x0020
#define UDS_HORZ                0x0040
#define UDS_NOTHOUSANDS         0x0080
#define UDS_HOTTRACK            0x0100

#define TBS_AUTOTICKS           0x0001
#define TBS_VERT                0x0002
#define TBS_HORZ                0x0000
// Shares 0x0004 with TBS_LEFT, and TBS_VERT decides which applies. TBS_BOTTOM and TBS_RIGHT are
// both zero, the default side for tick marks.
#define TBS_TOP                 0x0004
#define TBS_BOTTOM              0x0000
#define TBS_LEFT                0x0004
#define TBS_RIGHT               0x0000
#define TBS_BOTH                0x0008
#define TBS_NOTICKS             0x0010
#define TBS_ENABLESELRANGE      0x0020
#define TBS_FIXEDLENGTH         0x0040
#define TBS_NOTHUMB             0x0080
#define TBS_TOOLTIPS            0x0100
#define TBS_REVERSED            0x0200
#define TBS_DOWNISLEFT          0x0400

#define PBS_SMOOTH              0x01
#define PBS_VERTICAL            0x04
#define PBS_MARQUEE             0x08
#define PBS_SMOOTHREVERSE       0x10

#define DTS_UPDOWN              0x0001
#define DTS_SHOWNONE            0x0002
#define DTS_SHORTDATEFORMAT     0x0000
#define DTS_LONGDATEFORMAT      0x0004
// Includes the DTS_LONGDATEFORMAT bit (0x0C = 0x08 | 0x04), and DTS_TIMEFORMAT below includes
// DTS_UPDOWN (0x09 = 0x08 | 0x01). Compare all the bits of a format, as testing one can match
// another.
#define DTS_SHORTDATECENTURYFORMAT 0x000C
#define DTS_TIMEFORMAT          0x0009
#define DTS_APPCANPARSE         0x0010
#define DTS_RIGHTALIGN          0x0020

#define MCS_DAYSTATE            0x0001
#define MCS_MULTISELECT         0x0002
#define MCS_WEEKNUMBERS         0x0004
#define MCS_NOTODAYCIRCLE       0x0008
#define MCS_NOTODAY             0x0010
#define MCS_NOTRAILINGDATES     0x0040
#define MCS_SHORTDAYSOFWEEK     0x0080
#define MCS_NOSELCHANGEONNAV    0x0100

#define TCS_SCROLLOPPOSITE      0x0001
// The same bit as TCS_RIGHT; with TCS_VERTICAL it puts the tabs on the right, otherwise at the
// bottom.
#define TCS_BOTTOM              0x0002
#define TCS_RIGHT               0x0002
#define TCS_MULTISELECT         0x0004
#define TCS_FLATBUTTONS         0x0008
#define TCS_FORCEICONLEFT       0x0010
#define TCS_FORCELABELLEFT      0x0020
#define TCS_HOTTRACK            0x0040
#define TCS_VERTICAL            0x0080
#define TCS_TABS                0x0000
#define TCS_BUTTONS             0x0100
#define TCS_SINGLELINE          0x0000
#define TCS_MULTILINE           0x0200
#define TCS_RIGHTJUSTIFY        0x0000
#define TCS_FIXEDWIDTH          0x0400
#define TCS_RAGGEDRIGHT         0x0800
#define TCS_FOCUSONBUTTONDOWN   0x1000
#define TCS_OWNERDRAWFIXED      0x2000
#define TCS_TOOLTIPS            0x4000
#define TCS_FOCUSNEVER          0x8000

// From here to TBSTYLE_NOPREFIX the values describe single buttons, whose style field is one byte.
// Those from TBSTYLE_TOOLTIPS (0x0100) up are styles of the toolbar window and would be lost in
// that byte.
#define TBSTYLE_BUTTON          0x0000
#define TBSTYLE_SEP             0x0001
#define TBSTYLE_CHECK           0x0002
#define TBSTYLE_GROUP           0x0004
// Equals 0x06. Neighbouring buttons with this style act like radio buttons: pressing one releases
// the others in its group.
#define TBSTYLE_CHECKGROUP      (TBSTYLE_GROUP | TBSTYLE_CHECK)
#define TBSTYLE_DROPDOWN        0x0008
#define TBSTYLE_AUTOSIZE        0x0010
#define TBSTYLE_NOPREFIX        0x0020
#define TBSTYLE_TOOLTIPS        0x0100
#define TBSTYLE_WRAPABLE        0x0200
#define TBSTYLE_ALTDRAG         0x0400
#define TBSTYLE_FLAT            0x0800
#define TBSTYLE_LIST            0x1000
#define TBSTYLE_CUSTOMERASE     0x2000
#define TBSTYLE_REGISTERDROP    0x4000
#define TBSTYLE_TRANSPARENT     0x8000

#define BTNS_BUTTON             TBSTYLE_BUTTON
#define BTNS_SEP                TBSTYLE_SEP
#define BTNS_CHECK              TBSTYLE_CHECK
#define BTNS_GROUP              TBSTYLE_GROUP
#define BTNS_CHECKGROUP         TBSTYLE_CHECKGROUP
#define BTNS_DROPDOWN           TBSTYLE_DROPDOWN
#define BTNS_AUTOSIZE           TBSTYLE_AUTOSIZE
#define BTNS_NOPREFIX           TBSTYLE_NOPREFIX
// This and BTNS_WHOLEDROPDOWN have no TBSTYLE_ twin. They are the last two bits that fit the
// one-byte button style.
#define BTNS_SHOWTEXT           0x0040
#define BTNS_WHOLEDROPDOWN      0x0080

// Starts at 0x0100 so that it stays clear of the CCS_ values, which use the low byte and can be
// combined with it.
#define SBARS_SIZEGRIP          0x0100
#define SBARS_TOOLTIPS          0x0800

#define ACS_CENTER              0x0001
#define ACS_TRANSPARENT         0x0002
#define ACS_AUTOPLAY            0x0004
#define ACS_TIMER               0x0008

#define HDS_HORZ                0x0000
#define HDS_BUTTONS             0x0002
#define HDS_HOTTRACK            0x0004
#define HDS_HIDDEN              0x0008
#define HDS_DRAGDROP            0x0040
#define HDS_FULLDRAG            0x0080
#define HDS_FILTERBAR           0x0100
#define HDS_FLAT                0x0200

/* ---- Dialog box command ids ------------------------------------------- */
#define IDOK                1
// A dialog also sends this command for Esc and for the close button, even when it has no Cancel
// button, so a handler for it is needed in either case.
#define IDCANCEL            2
#define IDABORT             3
#define IDRETRY             4
#define IDIGNORE            5
#define IDYES               6
#define IDNO                7
#define IDCLOSE             8
#define IDHELP              9
#define IDTRYAGAIN          10
#define IDCONTINUE          11
#ifndef IDC_STATIC
// Shared id for controls that code never looks up, such as labels. Several controls may carry it,
// so a lookup by this id cannot pick a particular one; give a control its own id before using it
// from code. The guard keeps an earlier definition.
#define IDC_STATIC          (-1)
#endif

/* ---- Standard icons and cursors --------------------------------------- */
#define IDI_APPLICATION     MAKEINTRESOURCE(32512)
// Stock icons belong to the system, so they are loaded with a null instance handle rather than the
// program's own.
#define IDI_HAND            MAKEINTRESOURCE(32513)
#define IDI_QUESTION        MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION     MAKEINTRESOURCE(32515)
#define IDI_ASTERISK        MAKEINTRESOURCE(32516)
#define IDI_WINLOGO         MAKEINTRESOURCE(32517)
#define IDI_WARNING         IDI_EXCLAMATION
#define IDI_ERROR           IDI_HAND
#define IDI_INFORMATION     IDI_ASTERISK

// Cursor ordinals repeat the icon ones: 32512 is both IDC_ARROW and IDI_APPLICATION. The loading
// function decides which is meant, so passing an IDC_ value to an icon loader compiles and gives
// the wrong picture.
#define IDC_ARROW           MAKEINTRESOURCE(32512)
#define IDC_IBEAM           MAKEINTRESOURCE(32513)
#define IDC_WAIT            MAKEINTRESOURCE(32514)
#define IDC_CROSS           MAKEINTRESOURCE(32515)
#define IDC_UPARROW         MAKEINTRESOURCE(32516)
#define IDC_SIZE            MAKEINTRESOURCE(32640)
#define IDC_ICON            MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE        MAKEINTRESOURCE(32642)
#define IDC_SIZENESW        MAKEINTRESOURCE(32643)
#define IDC_SIZEWE          MAKEINTRESOURCE(32644)
#define IDC_SIZENS          MAKEINTRESOURCE(32645)
#define IDC_SIZEALL         MAKEINTRESOURCE(32646)
#define IDC_NO              MAKEINTRESOURCE(32648)
#define IDC_HAND            MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING     MAKEINTRESOURCE(32650)
#define IDC_HELP            MAKEINTRESOURCE(32651)

/* ---- Resource types --------------------------------------------------- */
#define RT_CURSOR           MAKEINTRESOURCE(1)
#define RT_BITMAP           MAKEINTRESOURCE(2)
#define RT_ICON             MAKEINTRESOURCE(3)
#define RT_MENU             MAKEINTRESOURCE(4)
#define RT_DIALOG           MAKEINTRESOURCE(5)
// Strings are stored in blocks of 16, and the resource's own id is the block number, (id >> 4) +
// 1. String 100 is entry 4 of block 7. Direct resource lookups by string id therefore fail; use
// the string loading call.
#define RT_STRING           MAKEINTRESOURCE(6)
#define RT_FONTDIR          MAKEINTRESOURCE(7)
#define RT_FONT             MAKEINTRESOURCE(8)
#define RT_ACCELERATOR      MAKEINTRESOURCE(9)
#define RT_RCDATA           MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE     MAKEINTRESOURCE(11)
// A group is a directory of the available sizes, while RT_CURSOR and RT_ICON hold the single
// images. Each group number is its image type plus 11: 1 gives 12 and 3 gives 14. Programs refer
// to the group's id.
#define RT_GROUP_CURSOR     MAKEINTRESOURCE(12)
#define RT_GROUP_ICON       MAKEINTRESOURCE(14)
#define RT_VERSION          MAKEINTRESOURCE(16)
#define RT_DLGINCLUDE       MAKEINTRESOURCE(17)
#define RT_PLUGPLAY         MAKEINTRESOURCE(19)
#define RT_VXD              MAKEINTRESOURCE(20)
#define RT_ANICURSOR        MAKEINTRESOURCE(21)
#define RT_ANIICON          MAKEINTRESOURCE(22)
#define RT_HTML             MAKEINTRESOURCE(23)
#define RT_MANIFEST         MAKEINTRESOURCE(24)
#define RT_DLGINIT          MAKEINTRESOURCE(240)
#define RT_TOOLBAR          MAKEINTRESOURCE(241)

/* ---- Version information ---------------------------------------------- */
#define VS_VERSION_INFO     1
#define VS_USER_DEFINED     100
// Marks the start of the fixed version block; a reader compares it before relying on the fields
// that follow.
#define VS_FFI_SIGNATURE    0xFEEF04BDL
#define VS_FFI_STRUCVERSION 0x00010000L
// Exactly the six VS_FF_ bits below ORed together (0x01 to 0x20 make 0x3F). It says which flag
// bits are valid, so a flag outside the mask has no effect.
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VS_FF_DEBUG         0x00000001L
#define VS_FF_PRERELEASE    0x00000002L
#define VS_FF_PATCHED       0x00000004L
#define VS_FF_PRIVATEBUILD  0x00000008L
#define VS_FF_INFOINFERRED  0x00000010L
#define VS_FF_SPECIALBUILD  0x00000020L

#define VOS_UNKNOWN         0x00000000L
// The high word names the operating system and the low word the windowing layer, so the combined
// names are plain ORs: VOS_NT | VOS__WINDOWS32 is 0x00040004, VOS_NT_WINDOWS32.
#define VOS_DOS             0x00010000L
#define VOS_OS216           0x00020000L
#define VOS_OS232           0x00030000L
#define VOS_NT              0x00040000L
#define VOS_WINCE           0x00050000L
#define VOS__BASE           0x00000000L
#define VOS__WINDOWS16      0x00000001L
#define VOS__PM16           0x00000002L
#define VOS__PM32           0x00000003L
#define VOS__WINDOWS32      0x00000004L
#define VOS_DOS_WINDOWS16   0x00010001L
#define VOS_DOS_WINDOWS32   0x00010004L
#define VOS_OS216_PM16      0x00020002L
#define VOS_OS232_PM32      0x00030003L
#define VOS_NT_WINDOWS32    0x00040004L

#define VFT_UNKNOWN         0x00000000L
#define VFT_APP             0x00000001L
#define VFT_DLL             0x00000002L
#define VFT_DRV             0x00000003L
#define VFT_FONT            0x00000004L
#define VFT_VXD             0x00000005L
#define VFT_STATIC_LIB      0x00000007L
#define VFT2_UNKNOWN        0x00000000L
// Subtypes are read together with the file type. The value 1 is a printer driver under VFT_DRV but
// a raster font under VFT_FONT, and other file types have no subtype here.
#define VFT2_DRV_PRINTER    0x00000001L
#define VFT2_DRV_KEYBOARD   0x00000002L
#define VFT2_DRV_LANGUAGE   0x00000003L
#define VFT2_DRV_DISPLAY    0x00000004L
#define VFT2_DRV_MOUSE      0x00000005L
#define VFT2_DRV_NETWORK    0x00000006L
#define VFT2_DRV_SYSTEM     0x00000007L
#define VFT2_DRV_INSTALLABLE 0x00000008L
#define VFT2_DRV_SOUND      0x00000009L
#define VFT2_FONT_RASTER    0x00000001L
#define VFT2_FONT_VECTOR    0x00000002L
#define VFT2_FONT_TRUETYPE  0x00000003L

/* ---- Menu flags --------------------------------------------------------- */
#define MF_INSERT           0x00000000L
// MF_CHANGE, MF_APPEND, MF_DELETE and MF_REMOVE are operations, and their bits return below as
// item attributes: 0x80 is also MF_HILITE and MF_END, 0x100 is MF_OWNERDRAW. What a bit means
// depends on the call or structure it is given to.
#define MF_CHANGE           0x00000080L
#define MF_APPEND           0x00000100L
#define MF_DELETE           0x00000200L
#define MF_REMOVE           0x00001000L
#define MF_BYCOMMAND        0x00000000L
// MF_BYCOMMAND is zero, so leaving this out makes the number a command id. A position passed
// without it looks for an item with that id.
#define MF_BYPOSITION       0x00000400L
#define MF_SEPARATOR        0x00000800L
#define MF_ENABLED          0x00000000L
#define MF_GRAYED           0x00000001L
#define MF_DISABLED         0x00000002L
#define MF_UNCHECKED        0x00000000L
#define MF_CHECKED          0x00000008L
#define MF_USECHECKBITMAPS  0x00000200L
#define MF_STRING           0x00000000L
#define MF_BITMAP           0x00000004L
#define MF_OWNERDRAW        0x00000100L
#define MF_POPUP            0x00000010L
#define MF_MENUBARBREAK     0x00000020L
#define MF_MENUBREAK        0x00000040L
#define MF_UNHILITE         0x00000000L
#define MF_HILITE           0x00000080L
#define MF_DEFAULT          0x00001000L
#define MF_SYSMENU          0x00002000L
#define MF_HELP             0x00004000L
#define MF_RIGHTJUSTIFY     0x00004000L
#define MF_MOUSESELECT      0x00008000L
// Used in menu templates to mark the last item at its level. The same bit means MF_HILITE on a
// live menu.
#define MF_END              0x00000080L

#define MFT_STRING          MF_STRING
#define MFT_BITMAP          MF_BITMAP
#define MFT_MENUBARBREAK    MF_MENUBARBREAK
#define MFT_MENUBREAK       MF_MENUBREAK
#define MFT_OWNERDRAW       MF_OWNERDRAW
// Belongs to an item's type, whereas the MFS_ values below belong to its state; the two go in
// separate fields of the item information structure.
#define MFT_RADIOCHECK      0x00000200L
#define MFT_SEPARATOR       MF_SEPARATOR
#define MFT_RIGHTORDER      0x00002000L
#define MFT_RIGHTJUSTIFY    MF_RIGHTJUSTIFY

// Equals MF_GRAYED | MF_DISABLED, and MFS_DISABLED is the same value. With MFS_ names a disabled
// item is thus also grey, while MF_DISABLED (2) alone is not.
#define MFS_GRAYED          0x00000003L
#define MFS_DISABLED        MFS_GRAYED
#define MFS_CHECKED         MF_CHECKED
#define MFS_HILITE          MF_HILITE
#define MFS_ENABLED         MF_ENABLED
#define MFS_UNCHECKED       MF_UNCHECKED
#define MFS_UNHILITE        MF_UNHILITE
#define MFS_DEFAULT         MF_DEFAULT

/* ---- Accelerator flags ------------------------------------------------ */
#define FVIRTKEY            0x01
#define FNOINVERT           0x02
// Modifiers are ORed with FVIRTKEY: Ctrl+Shift+F5 is 0x01 | 0x04 | 0x08 = 0x0D with key VK_F5
// (0x74). Without FVIRTKEY the key is taken as a character, and 0x74 would be the letter t.
#define FSHIFT              0x04
#define FCONTROL            0x08
#define FALT                0x10

/* ---- Virtual keys ----------------------------------------------------- */
#define VK_LBUTTON          0x01
#define VK_RBUTTON          0x02
#define VK_CANCEL           0x03
#define VK_MBUTTON          0x04
#define VK_XBUTTON1         0x05
#define VK_XBUTTON2         0x06
#define VK_BACK             0x08
#define VK_TAB              0x09
#define VK_CLEAR            0x0C
#define VK_RETURN           0x0D
#define VK_SHIFT            0x10
#define VK_CONTROL          0x11
// This is the Alt key; VK_LMENU and VK_RMENU are its left and right forms.
#define VK_MENU             0x12
#define VK_PAUSE            0x13
#define VK_CAPITAL          0x14
#define VK_KANA             0x15
#define VK_KANJI            0x19
#define VK_ESCAPE           0x1B
#define VK_CONVERT          0x1C
#define VK_NONCONVERT       0x1D
#define VK_SPACE            0x20
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
#define VK_PRIOR            0x21
#define VK_NEXT             0x22
#define VK_END              0x23
#define VK_HOME             0x24
#define VK_LEFT             0x25
#define VK_UP               0x26
#define VK_RIGHT            0x27
#define VK_DOWN             0x28
#define VK_SELECT           0x29
#define VK_PRINT            0x2A
#define VK_EXECUTE          0x2B
#define VK_SNAPSHOT         0x2C
#define VK_INSERT           0x2D
#define VK_DELETE           0x2E
#define VK_HELP             0x2F
// The gap before this value holds the digit and letter keys, which have no names here because
// their codes equal the characters '0' to '9' and 'A' to 'Z'. Use the uppercase letter: 'a' is
// 0x61, which is VK_NUMPAD1.
#define VK_LWIN             0x5B
#define VK_RWIN             0x5C
#define VK_APPS             0x5D
#define VK_SLEEP            0x5F
// The ten digits are consecutive, so code - VK_NUMPAD0 gives the digit, as 0x67 - 0x60 = 7.
#define VK_NUMPAD0          0x60
#define VK_NUMPAD1          0x61
#define VK_NUMPAD2          0x62
#define VK_NUMPAD3          0x63
#define VK_NUMPAD4          0x64
#define VK_NUMPAD5          0x65
#define VK_NUMPAD6          0x66
#define VK_NUMPAD7          0x67
#define VK_NUMPAD8          0x68
#define VK_NUMPAD9          0x69
#define VK_MULTIPLY         0x6A
#define VK_ADD              0x6B
#define VK_SEPARATOR        0x6C
#define VK_SUBTRACT         0x6D
#define VK_DECIMAL          0x6E
#define VK_DIVIDE           0x6F
// Function keys are consecutive up to VK_F24, so Fn is VK_F1 + n - 1; F12 is 0x70 + 11 = 0x7B.
#define VK_F1               0x70
#define VK_F2               0x71
#define VK_F3               0x72
#define VK_F4               0x73
#define VK_F5               0x74
#define VK_F6               0x75
#define VK_F7               0x76
#define VK_F8               0x77
#define VK_F9               0x78
#define VK_F10              0x79
#define VK_F11              0x7A
#define VK_F12              0x7B
#define VK_F13              0x7C
#define VK_F14              0x7D
#define VK_F15              0x7E
#define VK_F16              0x7F
#define VK_F17              0x80
#define VK_F18              0x81
#define VK_F19              0x82
#define VK_F20              0x83
#define VK_F21              0x84
#define VK_F22              0x85
#define VK_F23              0x86
#define VK_F24              0x87
#define VK_NUMLOCK          0x90
#define VK_SCROLL           0x91
// Key messages report the plain VK_SHIFT, VK_CONTROL and VK_MENU; the sided codes are for asking
// the key state which of the two is down.
#define VK_LSHIFT           0xA0
#define VK_RSHIFT           0xA1
#define VK_LCONTROL         0xA2
#define VK_RCONTROL         0xA3
#define VK_LMENU            0xA4
#define VK_RMENU            0xA5
// The numbered OEM keys produce different characters on different keyboard layouts, so do not
// treat them as fixed punctuation. VK_OEM_PLUS, COMMA, MINUS and PERIOD keep their character
// across layouts.
#define VK_OEM_1            0xBA
#define VK_OEM_PLUS         0xBB
#define VK_OEM_COMMA        0xBC
#define VK_OEM_MINUS        0xBD
#define VK_OEM_PERIOD       0xBE
#define VK_OEM_2            0xBF
#define VK_OEM_3            0xC0
#define VK_OEM_4            0xDB
#define VK_OEM_5            0xDC
#define VK_OEM_6            0xDD
#define VK_OEM_7            0xDE
#define VK_OEM_102          0xE2
// Sent in place of the real key while an input method is handling it. Shortcut code should ignore
// it, or typing Japanese text could trigger commands.
#define VK_PROCESSKEY       0xE5
#define VK_ATTN             0xF6
#define VK_PLAY             0xFA
#define VK_ZOOM             0xFB

/* ---- Languages (LANGUAGE statements and version translations) --------- */
#define LANG_NEUTRAL        0x00
#define LANG_ENGLISH        0x09
#define LANG_JAPANESE       0x11
#define SUBLANG_NEUTRAL     0x00
// A sublanguage has meaning just beside its primary language: this value, SUBLANG_ENGLISH_US and
// SUBLANG_JAPANESE_JAPAN are all 1. With LANG_JAPANESE it makes (0x01 << 10) | 0x11 = 0x0411, and
// with LANG_NEUTRAL 0x0400.
#define SUBLANG_DEFAULT     0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US  0x01
#define SUBLANG_JAPANESE_JAPAN 0x01

#endif /* NX_WIN_WINRES_H */
