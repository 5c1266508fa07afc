// The album's print settings: print position correction, binding margin,
// header and footer items and font, card frames and smoothing, kept in the
// profile as a 96-byte record; and the rules by which they act on the
// printed pages.
#pragma once
#include <afxdlgs.h>
#include <afxwin.h>

#include "AlbumObjects.h"

#pragma pack(push, 1)
struct PRINTSETUPINFO {
  int offsetX;        // mm, -50..50, positive moves right
  int offsetY;        // mm, -50..50, positive moves down
  int bindingWidth;   // mm, 0..50
  COLORREF textColor;
  CAPTIONFORMAT font;
  DWORD flags;
};
#pragma pack(pop)
static_assert(sizeof(PRINTSETUPINFO) == 96, "the stored print settings record is 96 bytes");

enum PrintFlags : DWORD {
  PSI_PAGE_NUMBER = 0x001,
  PSI_DATE = 0x002,
  PSI_TIME = 0x004,
  PSI_SMOOTHING = 0x008,
  PSI_PATTERN_REGIONS = 0x010,
  PSI_BINDING_RIGHT = 0x020,
  PSI_CONSTRUCTION = 0x040,
  PSI_ALBUM_NAME = 0x080,
  PSI_CARD_FRAMES = 0x100,
  PSI_SKIP_FIRST_PAGE = 0x200,
  PSI_SWAP_ON_EVEN = 0x400,
};

// Zero, with the header and footer font at 8 points.
void InitPrintSetup(PRINTSETUPINFO& info);
// "PrintSetupInfo" of the section "Env": 192 hex digits; a shorter text
// leaves the record as it is; after loading, pattern fill by regions is set.
void LoadPrintSetup(PRINTSETUPINFO& info);
void SavePrintSetup(const PRINTSETUPINFO& info);
// "PrtStartPageNum", 1 by default.
int LoadPrintStartNumber();
void SavePrintStartNumber(int number);

// The odd/even choice of the print dialog: 0 all pages, 1 even only, 2 odd
// only. Narrows a range of 1-based pages to pages of that parity at both
// ends; FALSE when no page is left.
BOOL NarrowPrintRange(int mode, int& first, int& last);
// The number printed on the page at album position p (1-based); 0 when the
// page carries none (the first page with its header and footer left out).
int PrintedPageNumber(int p, int startNumber, DWORD flags);
// Whether the binding strip of the page at album position p lies left.
BOOL BindingOnLeft(int p, DWORD flags);
// The start number after switching "no header or footer on the first page"
// on or off: one up or down, within 1..32767.
int StartNumberAfterFirstPageSwitch(int startNumber, BOOL nowSet);
// The footer's right-hand text: the date, then the time, as asked.
CString FormatPrintStamp(const CTime& t, DWORD flags);

// The program's live print settings and page start number, which the
// application holds; the view's printing reads them. Null until the
// application registers its own.
void SetLivePrintSetup(PRINTSETUPINFO* info, int* startNumber);
PRINTSETUPINFO* LivePrintSetup();
int* LivePrintStartNumber();

// The album's print dialog (template 1538): the printer, range and copies
// of the standard print form, and "odd pages only" / "even pages only",
// which exclude each other. OK writes the choice into *m_pParity (2 odd
// only, 1 even only, 0 all pages).
class CNxPrintDialog : public CPrintDialog {
  DECLARE_DYNAMIC(CNxPrintDialog)
 public:
  enum { IDD = 1538 };
  CNxPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags = PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE |
                                                       PD_HIDEPRINTTOFILE,
                 CWnd* pParentWnd = nullptr);
  int* m_pParity = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnOddOnly();
  afx_msg void OnEvenOnly();
  DECLARE_MESSAGE_MAP()
};
