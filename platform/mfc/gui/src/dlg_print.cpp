// The print and print set-up dialogs. Both are dialogs built from a
// template: the library's own forms, or a program's template that holds the
// standard controls (by their ids, afxdlgs.h) beside its own. The dialog
// object is the template's window, so a program's subclass handles its own
// controls in its message map while the library fills and reads the
// standard ones. The choice travels in hDevNames (the printer) and hDevMode
// (paper, orientation, copies) and becomes a printer DC on request.
#include "internal.h"

#include <afxdlgs.h>

#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrinterInfo>

#include <cstring>
#include <mutex>

using namespace afxq;

namespace {

// Given to labels and frames that the code below never looks up. Many items share it, so a control
// that has to be found or read needs an id of its own.
const WORD kNoId = 0xFFFF;
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kPopup = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

// Adds the child and visible bits to the given style, so the tables below name only what is
// particular to each control.
rc::DialogItem Item(const char* cls, const char* text, UINT id, DWORD style, short x, short y, short cx, short cy) {
  return rc::DialogItem{cls, text, 0, id, kChild | style, 0, x, y, cx, cy, 0, nullptr, 0};
}

// The library's print form.
const rc::DialogItem kPrintItems[] = {
    Item("Button", "プリンタ", kNoId, BS_GROUPBOX, 7, 4, 298, 84),
    Item("Static", "プリンタ名(&N):", kNoId, SS_LEFT, 14, 19, 56, 8),
    Item("ComboBox", "", PDC_PRINTER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 72, 17, 156, 152),
    Item("Button", "プロパティ(&P)...", PDC_PROPERTIES, BS_PUSHBUTTON | WS_TABSTOP, 236, 16, 62, 14),
    Item("Static", "状態:", kNoId, SS_LEFT, 14, 36, 56, 8),
    Item("Static", "", PDC_STATUS, SS_LEFT, 72, 36, 224, 8),
    Item("Static", "種類:", kNoId, SS_LEFT, 14, 48, 56, 8),
    Item("Static", "", PDC_TYPE, SS_LEFT, 72, 48, 224, 8),
    Item("Static", "場所:", kNoId, SS_LEFT, 14, 60, 56, 8),
    Item("Static", "", PDC_WHERE, SS_LEFT, 72, 60, 224, 8),
    Item("Static", "コメント:", kNoId, SS_LEFT, 14, 72, 56, 8),
    Item("Static", "", PDC_COMMENT, SS_LEFT, 72, 72, 150, 8),
    Item("Button", "ファイルへ出力(&L)", PDC_PRINT_TO_FILE, BS_AUTOCHECKBOX | WS_TABSTOP, 228, 71, 72, 12),
    Item("Button", "印刷範囲", kNoId, BS_GROUPBOX, 7, 92, 186, 64),
    Item("Button", "すべて(&A)", PDC_ALL, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 104, 70, 12),
    Item("Button", "ページ指定(&G)", PDC_PAGES, BS_AUTORADIOBUTTON, 14, 120, 60, 12),
    Item("Button", "選択した部分(&S)", PDC_SELECTION, BS_AUTORADIOBUTTON, 14, 136, 70, 12),
    Item("Static", "から(&F):", kNoId, SS_LEFT, 76, 122, 26, 8),
    Item("Edit", "", PDC_FROM, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 102, 120, 28, 12),
    Item("Static", "まで(&T):", kNoId, SS_LEFT, 134, 122, 26, 8),
    Item("Edit", "", PDC_TO, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, 160, 120, 28, 12),
    Item("Button", "印刷部数", kNoId, BS_GROUPBOX, 198, 92, 107, 64),
    Item("Static", "部数(&C):", kNoId, SS_LEFT, 206, 106, 40, 8),
    Item("Edit", "", PDC_COPIES, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, 248, 104, 32, 12),
    Item("Button", "部単位で印刷(&O)", PDC_COLLATE, BS_AUTOCHECKBOX | WS_TABSTOP, 206, 124, 90, 12),
    Item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 200, 164, 50, 14),
    Item("Button", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 255, 164, 50, 14),
};
// The item count is worked out from the array, so a row added to kPrintItems needs no second
// change here.
const rc::DialogTemplate kPrintForm = {false, kPopup, 0, 0, 0, 312, 186, "印刷", nullptr, 0, nullptr,
                                       "ＭＳ Ｐゴシック", 9, FW_NORMAL, 0, SHIFTJIS_CHARSET, 0,
                                       (int)(sizeof kPrintItems / sizeof kPrintItems[0]), kPrintItems};

// The library's set-up form.
const rc::DialogItem kSetupItems[] = {
    Item("Button", "プリンタ", kNoId, BS_GROUPBOX, 7, 4, 274, 72),
    Item("Static", "プリンタ名(&N):", kNoId, SS_LEFT, 14, 19, 56, 8),
    Item("ComboBox", "", PDC_SETUP_PRINTER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 72, 17, 202, 152),
    Item("Static", "状態:", kNoId, SS_LEFT, 14, 36, 56, 8),
    Item("Static", "", PDC_STATUS, SS_LEFT, 72, 36, 200, 8),
    Item("Static", "種類:", kNoId, SS_LEFT, 14, 48, 56, 8),
    Item("Static", "", PDC_TYPE, SS_LEFT, 72, 48, 200, 8),
    Item("Static", "場所:", kNoId, SS_LEFT, 14, 60, 56, 8),
    Item("Static", "", PDC_WHERE, SS_LEFT, 72, 60, 200, 8),
    Item("Button", "用紙", kNoId, BS_GROUPBOX, 7, 80, 180, 40),
    Item("Static", "サイズ(&Z):", kNoId, SS_LEFT, 14, 96, 40, 8),
    Item("ComboBox", "", PDC_PAPER, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 56, 94, 124, 160),
    Item("Button", "印刷の向き", kNoId, BS_GROUPBOX, 192, 80, 89, 40),
    Item("Button", "縦(&O)", PDC_PORTRAIT, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 200, 92, 60, 12),
    Item("Button", "横(&A)", PDC_LANDSCAPE, BS_AUTORADIOBUTTON, 200, 104, 60, 12),
    Item("Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 176, 126, 50, 14),
    Item("Button", "キャンセル", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 231, 126, 50, 14),
};
// Its printer list has an id of its own, PDC_SETUP_PRINTER, which is why the code that fills and
// reads the list tries two ids. Paper and orientation are asked here and not in the print form.
const rc::DialogTemplate kSetupForm = {false, kPopup, 0, 0, 0, 288, 148, "プリンタの設定", nullptr, 0, nullptr,
                                       "ＭＳ Ｐゴシック", 9, FW_NORMAL, 0, SHIFTJIS_CHARSET, 0,
                                       (int)(sizeof kSetupItems / sizeof kSetupItems[0]), kSetupItems};

// ---- the printer choice in its memory blocks ----

struct Choice {
  // The name as the printer list shows it; QueueOf turns it into the name the print system is
  // asked for.
  QString device;
  // A DMPAPER code. DefaultChoice replaces the 0 with the default paper of the device.
  int paper = 0;
  int orientation = DMORIENT_PORTRAIT;
  int copies = 1;
  bool collate = false;
};

// Builds a new movable block that belongs to the caller; null if there is no memory. For the
// device "PDF" the header takes 8 bytes, the driver name starts at 8, the device name at 8 + 7 + 1
// = 16 and the port at 16 + 3 + 1 = 20, which makes 26 bytes with the last terminator.
HGLOBAL NewDevNames(const QString& device) {
  // driver, device and port names one after the other behind the header.
  std::string driver = "nxprint", name = AS(device), port = IsPdfDevice(device) ? "FILE:" : "CUPS:";
  // The 3 is for the terminating zeros of the three strings.
  size_t bytes = sizeof(DEVNAMES) + driver.size() + name.size() + port.size() + 3;
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!h) return nullptr;
  auto* dn = static_cast<DEVNAMES*>(::GlobalLock(h));
  char* base = reinterpret_cast<char*>(dn);
  // Offsets count from the start of the block, not from the end of the header, and each one skips
  // the terminator of the string before it.
  dn->wDriverOffset = (WORD)sizeof(DEVNAMES);
  dn->wDeviceOffset = (WORD)(dn->wDriverOffset + driver.size() + 1);
  dn->wOutputOffset = (WORD)(dn->wDeviceOffset + name.size() + 1);
  dn->wDefault = device == DefaultPrinterDevice() ? DN_DEFAULTPRN : 0;
  memcpy(base + dn->wDriverOffset, driver.c_str(), driver.size() + 1);
  memcpy(base + dn->wDeviceOffset, name.c_str(), name.size() + 1);
  memcpy(base + dn->wOutputOffset, port.c_str(), port.size() + 1);
  ::GlobalUnlock(h);
  return h;
}

// One of the names of a DEVNAMES block (offset is a member's address).
CString DevName(HGLOBAL h, WORD DEVNAMES::*offset) {
  // The text is copied into the CString before the block is unlocked, so the result does not
  // depend on the handle. A null handle gives an empty name, which ReadChoice takes as "not
  // given".
  if (!h) return CString();
  auto* dn = static_cast<DEVNAMES*>(::GlobalLock(h));
  if (!dn) return CString();
  CString s(reinterpret_cast<const char*>(dn) + (dn->*offset));
  ::GlobalUnlock(h);
  return s;
}

// Counterpart of ReadChoice: a new block owned by the caller, null if there is no memory. Zeroed
// memory matters, since members not set here are handed out too; dmFields names the ones that
// count.
HGLOBAL NewDevMode(const Choice& c) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
  if (!h) return nullptr;
  auto* dm = static_cast<DEVMODE*>(::GlobalLock(h));
  // Cut to CCHDEVICENAME, terminator included. A long printer name is whole only in the DEVNAMES
  // block, so the two blocks should travel together.
  lstrcpyn(dm->dmDeviceName, AS(c.device).c_str(), CCHDEVICENAME);
  dm->dmSize = (WORD)sizeof(DEVMODE);
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  dm->dmOrientation = (short)c.orientation;
  dm->dmPaperSize = (short)c.paper;
  QSizeF mm = QPageSize(QPageSize::id(c.paper)).size(QPageSize::Millimeter);
  // DEVMODE measures paper in tenths of a millimetre, and adding 0.5 rounds to the nearest: 215.9
  // mm becomes 2159, 297 mm becomes 2970.
  dm->dmPaperWidth = (short)(mm.width() * 10 + 0.5);
  dm->dmPaperLength = (short)(mm.height() * 10 + 0.5);
  // A count of 0 or less is written as 1, so the block always asks for at least one copy when it
  // is built.
  dm->dmCopies = (short)std::max(1, c.copies);
  dm->dmCollate = c.collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  ::GlobalUnlock(h);
  return h;
}

// A second, independent block with the same bytes, to be freed by the caller. DoModal needs it
// because Store frees the original blocks while the dialog runs.
HGLOBAL CopyBlock(HGLOBAL h) {
  if (!h) return nullptr;
  SIZE_T n = ::GlobalSize(h);
  HGLOBAL c = ::GlobalAlloc(GMEM_MOVEABLE, n);
  if (!c) return nullptr;
  void* from = ::GlobalLock(h);
  void* to = ::GlobalLock(c);
  memcpy(to, from, n);
  ::GlobalUnlock(c);
  ::GlobalUnlock(h);
  return c;
}

// The device is settled first because the default paper depends on it. Copies and collate keep the
// values of the struct, 1 and off.
Choice DefaultChoice(QString device = QString()) {
  Choice c;
  c.device = device.isEmpty() ? DefaultPrinterDevice() : device;
  c.paper = DefaultPaperCode(c.device);
  c.orientation = DefaultOrientation();
  return c;
}

// What the blocks hold; a part left out takes the defaults.
Choice ReadChoice(HGLOBAL names, HGLOBAL mode) {
  // The DEVNAMES name goes first, as the one in DEVMODE may be cut short; that one serves only
  // when the first is empty. With neither, DefaultChoice takes the default printer.
  QString device = Q(DevName(names, &DEVNAMES::wDeviceOffset));
  const DEVMODE* dm = mode ? static_cast<const DEVMODE*>(::GlobalLock(mode)) : nullptr;
  if (device.isEmpty() && dm) device = Q(dm->dmDeviceName);
  Choice c = DefaultChoice(device);
  if (dm) {
    // A value is taken only if dmFields marks it as set and it makes sense. A paper code for which
    // Qt has no page size comes back as Custom, and the default paper of the device stays.
    if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize > 0 && QPageSize::id(dm->dmPaperSize) != QPageSize::Custom)
      c.paper = dm->dmPaperSize;
    if ((dm->dmFields & DM_ORIENTATION) &&
        (dm->dmOrientation == DMORIENT_PORTRAIT || dm->dmOrientation == DMORIENT_LANDSCAPE))
      c.orientation = dm->dmOrientation;
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) c.copies = dm->dmCopies;
    if (dm->dmFields & DM_COLLATE) c.collate = dm->dmCollate == DMCOLLATE_TRUE;
    ::GlobalUnlock(mode);
  }
  return c;
}

// Frees the old blocks and puts new ones in their place, so handles or pointers taken from pd
// earlier are dead afterwards. Choice holds copies of the values, which is why a choice read from
// the same pd can be stored back into it.
void Store(PRINTDLG& pd, const Choice& c) {
  if (pd.hDevNames) ::GlobalFree(pd.hDevNames);
  if (pd.hDevMode) ::GlobalFree(pd.hDevMode);
  pd.hDevNames = NewDevNames(c.device);
  pd.hDevMode = NewDevMode(c);
}

// The printers one can choose: PDF files first, then the system's.
QStringList Printers() {
  // ListedQueueName gives the name to show; whoever asks Qt about a printer must turn it back with
  // QueueOf first.
  QStringList list{QStringLiteral("PDF")};
  for (const QString& p : QPrinterInfo::availablePrinterNames()) list << ListedQueueName(p);
  return list;
}

// The papers of a printer that have a code (the PDF writer offers the
// common ones).
std::vector<int> PapersOf(const QString& device) {
  // Keeps the order in which the printer reports its papers. Sizes without a Windows code are left
  // out, and of several sizes with the same code only the first counts.
  std::vector<int> codes;
  if (!IsPdfDevice(device)) {
    QPrinterInfo info = QPrinterInfo::printerInfo(QueueOf(device));
    if (!info.isNull())
      for (const QPageSize& s : info.supportedPageSizes())
        if (s.windowsId() > 0 && std::find(codes.begin(), codes.end(), s.windowsId()) == codes.end())
          codes.push_back(s.windowsId());
  }
  // Reached for the PDF writer, but also for a printer that is gone or reports no usable size. The
  // result is therefore never empty, and FillPapers can fall back to row 0.
  if (codes.empty())
    codes = {DMPAPER_A3, DMPAPER_A4, DMPAPER_A5, DMPAPER_B4, DMPAPER_B5, DMPAPER_LETTER, DMPAPER_LEGAL,
             DMPAPER_JAPANESE_POSTCARD};
  return codes;
}

// Sizes are rounded to whole millimetres for display: A4 reads 210 × 297, and Letter, 215.9 by
// 279.4, reads 216 × 279.
QString PaperText(int code) {
  QPageSize size(QPageSize::id(code));
  QSizeF mm = size.size(QPageSize::Millimeter);
  return QStringLiteral("%1 (%2 × %3 mm)").arg(size.name()).arg(qRound(mm.width())).arg(qRound(mm.height()));
}

// Guards the two handles below, which are freed and replaced as a pair.
std::mutex g_programMutex;
// Null names mean that the program has chosen nothing; the defaults are then worked out anew at
// each request. The blocks never leave this file, callers get fresh ones.
HGLOBAL g_programNames = nullptr, g_programMode = nullptr;

// Null when the template lacks the control, so callers test it. The cast is unchecked: a program's
// template must use these ids for combo boxes only.
CComboBox* Combo(CWnd* dlg, UINT id) { return static_cast<CComboBox*>(dlg->GetDlgItem((int)id)); }

}  // namespace

// The library's own forms, for the tests that open every form.
namespace afxq {
// Form 0 is the print form, 1 the set-up form. An index outside that range gives null and leaves
// name untouched, so a caller can count up until null comes back.
const rc::DialogTemplate* LibraryForm(int index, const char** name) {
  static const std::pair<const rc::DialogTemplate*, const char*> forms[] = {{&kPrintForm, "print"},
                                                                            {&kSetupForm, "print set-up"}};
  if (index < 0 || index >= (int)(sizeof forms / sizeof forms[0])) return nullptr;
  if (name) *name = forms[index].second;
  return forms[index].first;
}
}  // namespace afxq

// ---- the program's printer ---------------------------------------------------------

void AFXAPI AfxGetPrinterSettings(HGLOBAL* phDevNames, HGLOBAL* phDevMode) {
  // Reads under the lock because AfxSetPrinterSettings may free the blocks meanwhile. The caller
  // gets new blocks to free; either pointer may be null, and what it pointed to before is
  // overwritten without being freed.
  std::lock_guard<std::mutex> lock(g_programMutex);
  Choice c = g_programNames ? ReadChoice(g_programNames, g_programMode) : DefaultChoice();
  if (phDevNames) *phDevNames = NewDevNames(c.device);
  if (phDevMode) *phDevMode = NewDevMode(c);
}

// Stores the values in blocks of its own, so the handles passed in stay with the caller. Two null
// handles do not clear the choice: they fix the present defaults as the program's printer.
// AfxResetPrinterSettings is the one that clears it.
void AFXAPI AfxSetPrinterSettings(HGLOBAL hDevNames, HGLOBAL hDevMode) {
  Choice c = ReadChoice(hDevNames, hDevMode);
  std::lock_guard<std::mutex> lock(g_programMutex);
  if (g_programNames) ::GlobalFree(g_programNames);
  if (g_programMode) ::GlobalFree(g_programMode);
  g_programNames = NewDevNames(c.device);
  g_programMode = NewDevMode(c);
}

// Both handles must go back to null, as AfxGetPrinterSettings tells by the names whether there is
// a choice, and the next set would otherwise free them again.
void AFXAPI AfxResetPrinterSettings() {
  std::lock_guard<std::mutex> lock(g_programMutex);
  if (g_programNames) ::GlobalFree(g_programNames);
  if (g_programMode) ::GlobalFree(g_programMode);
  g_programNames = g_programMode = nullptr;
}

// One handle is enough, ReadChoice fills in the rest. The blocks are only read and stay with the
// caller. No output file is passed on as a null QString.
HDC AFXAPI AfxCreatePrinterDCFromSettings(HGLOBAL hDevNames, HGLOBAL hDevMode, LPCTSTR lpszOutputFile) {
  Choice c = hDevNames || hDevMode ? ReadChoice(hDevNames, hDevMode) : DefaultChoice();
  return CreatePrinterDCFor(c.device, lpszOutputFile ? Q(lpszOutputFile) : QString(), c.paper, c.orientation,
                            c.copies);
}

// The dialog starts with null handles, so the blocks can be written straight into m_pd. Its
// destructor frees them at the end, which is fine after OK because AfxSetPrinterSettings keeps
// copies.
int AFXAPI AfxDoPrintSetup(CWnd* pParentWnd) {
  CPrintDialog dlg(TRUE, PD_PRINTSETUP, pParentWnd);
  AfxGetPrinterSettings(&dlg.m_pd.hDevNames, &dlg.m_pd.hDevMode);
  int r = dlg.DoModal();
  if (r == IDOK) AfxSetPrinterSettings(dlg.m_pd.hDevNames, dlg.m_pd.hDevMode);
  return r;
}

// ---- CPrintDialog ------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  // The destructor, DoModal and Store test the handles for null, so all of the structure has to be
  // zero before the first use.
  memset(&m_pd, 0, sizeof m_pd);
  m_pd.lStructSize = sizeof m_pd;
  // A print dialog hands back a DC by itself; a set-up dialog does so only if the caller adds
  // PD_RETURNDC.
  m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
  m_pd.nCopies = 1;
  m_pd.nFromPage = m_pd.nToPage = 1;
  m_pd.nMinPage = 1;
  // Pages 1 to 65535, the largest a WORD holds, until the program narrows the range.
  // TakeControlValues checks the typed pages against these two.
  m_pd.nMaxPage = 0xFFFF;
}

// The blocks belong to the dialog object. A program that wants to keep them must null the members
// first; the printer DC is not deleted here and is left to the caller.
CPrintDialog::~CPrintDialog() {
  if (m_pd.hDevNames) ::GlobalFree(m_pd.hDevNames);
  if (m_pd.hDevMode) ::GlobalFree(m_pd.hDevMode);
}

// Completes the blocks, picks the template, runs the dialog, then either keeps the new choice or
// puts the old one back. The result is IDOK or IDCANCEL only; a dialog that could not run also
// gives IDCANCEL and is told apart by the common dialog error.
int CPrintDialog::DoModal() {
  SetCommDlgError(0);
  // If just one block is missing, the other still decides what it holds; Store then replaces both.
  if (!m_pd.hDevNames || !m_pd.hDevMode) Store(m_pd, ReadChoice(m_pd.hDevNames, m_pd.hDevMode));
  // No window in this case: the blocks are completed and, if asked for, the DC is made.
  if (m_pd.Flags & PD_RETURNDEFAULT) return GetDefaults() ? IDOK : IDCANCEL;
  if (m_pd.hwndOwner && !m_pParentWnd) m_pParentWnd = CWnd::FromHandle(m_pd.hwndOwner);
  const bool setup = (m_pd.Flags & PD_PRINTSETUP) != 0;
  LPCSTR own = setup ? ((m_pd.Flags & PD_ENABLESETUPTEMPLATE) ? m_pd.lpSetupTemplateName : nullptr)
                     : ((m_pd.Flags & PD_ENABLEPRINTTEMPLATE) ? m_pd.lpPrintTemplateName : nullptr);
  if (own) {
    // A program's template is named by m_lpszTemplateName, and the built-in form must be out of
    // the way.
    m_pTemplate = nullptr;
    m_hResource = m_pd.hInstance;
    // A small number in place of a pointer is a resource id and must not be read as a string. A
    // real name is copied into a member, and m_lpszTemplateName points at that copy.
    if (IS_INTRESOURCE(own)) {
      m_nIDHelp = (UINT)(ULONG_PTR)own;
      m_lpszTemplateName = own;
    } else {
      m_nIDHelp = 0;
      m_strTemplateName = own;
      m_lpszTemplateName = m_strTemplateName;
    }
  } else {
    m_pTemplate = setup ? &kSetupForm : &kPrintForm;
    m_nIDHelp = setup ? AFX_IDD_PRINTSETUP : AFX_IDD_PRINT;
    m_lpszTemplateName = nullptr;
  }
  // Cancel leaves the choice as it was, whatever the set-up form changed.
  HGLOBAL names = CopyBlock(m_pd.hDevNames), mode = CopyBlock(m_pd.hDevMode);
  // Only the plain values of this copy may be used later. Its two handles can be dead by then,
  // since OnProperties and TakeControlValues call Store; the duplicated blocks stand in for them.
  PRINTDLG before = m_pd;
  int r = CDialog::DoModal();
  if (r != IDOK) {
    if (r == -1) SetCommDlgError(CDERR_DIALOGFAILURE);
    // After the swap m_pd has the untouched duplicates, and names and mode hold the blocks of the
    // cancelled run. The two frees below thus drop the right pair in either case: the changed
    // blocks after Cancel, the spare duplicates after OK.
    std::swap(m_pd.hDevNames, names);
    std::swap(m_pd.hDevMode, mode);
    m_pd.Flags = before.Flags;
    m_pd.nFromPage = before.nFromPage;
    m_pd.nToPage = before.nToPage;
    m_pd.nCopies = before.nCopies;
  }
  if (names) ::GlobalFree(names);
  if (mode) ::GlobalFree(mode);
  if (r != IDOK) return IDCANCEL;
  if (m_pd.Flags & PD_RETURNDC) {
    // A printer DC of the previous choice is replaced.
    if (m_pd.hDC && AfxIsPrinterDC(m_pd.hDC)) {
      AfxDeletePrinterDC(m_pd.hDC);
      ::DeleteDC(m_pd.hDC);
    }
    // A DC that is not a printer DC is only let go of here, not deleted.
    m_pd.hDC = nullptr;
    CreatePrinterDC();
  }
  return IDOK;
}

// Does not reset a choice already there: parts the blocks hold are kept and only the missing ones
// take defaults. With PD_RETURNDC it succeeds only if the DC could be made.
BOOL CPrintDialog::GetDefaults() {
  Store(m_pd, ReadChoice(m_pd.hDevNames, m_pd.hDevMode));
  if (m_pd.Flags & PD_RETURNDC) return CreatePrinterDC() != nullptr;
  return TRUE;
}

// Overwrites hDC without looking at the old one, so an earlier DC has to be dealt with before the
// call, as DoModal does.
HDC CPrintDialog::CreatePrinterDC() {
  m_pd.hDC = AfxCreatePrinterDCFromSettings(m_pd.hDevNames, m_pd.hDevMode);
  return m_pd.hDC;
}

// With PD_USEDEVMODECOPIES the count is in the DEVMODE, and after OK nCopies is 1. The larger one
// wins: 5 in the DEVMODE and 1 in nCopies gives 5, while a program that preset nCopies to 3 beside
// a DEVMODE of 1 gets 3.
int CPrintDialog::GetCopies() const {
  if (m_pd.Flags & PD_USEDEVMODECOPIES) {
    Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
    return std::max<int>(c.copies, m_pd.nCopies);
  }
  return m_pd.nCopies;
}
// Collate has two homes, as the copies do: the flag, or the DEVMODE when the printer makes the
// copies. TakeControlValues fills only one of them.
BOOL CPrintDialog::PrintCollate() const {
  if (m_pd.Flags & PD_COLLATE) return TRUE;
  return (m_pd.Flags & PD_USEDEVMODECOPIES) && m_pd.hDevMode && ReadChoice(m_pd.hDevNames, m_pd.hDevMode).collate;
}
BOOL CPrintDialog::PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
// There is no flag tested for "all"; it is the absence of the other two.
BOOL CPrintDialog::PrintAll() const { return !PrintRange() && !PrintSelection(); }
BOOL CPrintDialog::PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
// -1 says that no range was chosen, whatever page numbers m_pd still holds.
int CPrintDialog::GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
int CPrintDialog::GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
LPDEVMODE CPrintDialog::GetDevMode() const {
  // The pointer leads into the current block and dies when Store replaces it.
  if (!m_pd.hDevMode) return nullptr;
  // The block stays locked for the caller, as the handle's owner expects.
  return static_cast<LPDEVMODE>(::GlobalLock(m_pd.hDevMode));
}
CString CPrintDialog::GetDeviceName() const { return DevName(m_pd.hDevNames, &DEVNAMES::wDeviceOffset); }
CString CPrintDialog::GetDriverName() const { return DevName(m_pd.hDevNames, &DEVNAMES::wDriverOffset); }
CString CPrintDialog::GetPortName() const { return DevName(m_pd.hDevNames, &DEVNAMES::wOutputOffset); }
HDC CPrintDialog::GetPrinterDC() const { return m_pd.hDC; }

// What the list shows now, which may differ from the stored device until OK. Without a list or a
// selection the stored device answers.
CString CPrintDialog::ChosenPrinter() const {
  CComboBox* box = Combo(const_cast<CPrintDialog*>(this), (m_pd.Flags & PD_PRINTSETUP) ? PDC_SETUP_PRINTER : PDC_PRINTER);
  // A program's print template may carry the list under the set-up id.
  if (!box) box = Combo(const_cast<CPrintDialog*>(this), PDC_SETUP_PRINTER);
  CString name;
  int sel = box ? box->GetCurSel() : -1;
  if (sel >= 0) box->GetLBText(sel, name);
  return name.IsEmpty() ? GetDeviceName() : name;
}

// Runs again after the properties form, hence the ResetContent. Selecting a row from code sends no
// CBN_SELCHANGE, so the caller must refresh papers and status itself.
void CPrintDialog::FillPrinters() {
  Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
  for (UINT id : {(UINT)PDC_PRINTER, (UINT)PDC_SETUP_PRINTER}) {
    CComboBox* box = Combo(this, id);
    if (!box) continue;
    box->ResetContent();
    QStringList printers = Printers();
    if (!printers.contains(c.device)) printers << c.device;  // chosen, now gone: shown, refused at OK
    for (const QString& p : printers) box->AddString(A(p));
    box->SetCurSel(box->FindStringExact(-1, A(c.device)));
  }
}

// Asks ChosenPrinter for the device, so the printer list has to be filled before it.
void CPrintDialog::FillPapers() {
  CComboBox* box = Combo(this, PDC_PAPER);
  if (!box) return;
  Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
  box->ResetContent();
  int select = -1, fallback = -1;
  // The paper from the stored blocks, not the row selected in the box at the moment.
  const int wanted = c.paper;
  for (int code : PapersOf(Q(ChosenPrinter()))) {
    // The returned index is used because a sorted box may put the row elsewhere. The code goes
    // into the item data, from which TakeControlValues reads it back.
    int i = box->AddString(A(PaperText(code)));
    box->SetItemData(i, (DWORD_PTR)code);
    if (code == wanted) select = i;
    if (code == DefaultPaperCode(Q(ChosenPrinter()))) fallback = i;
  }
  // With A3 stored and a printer that has only Letter and A4, A4 is selected if it is that
  // printer's default; if the default is not listed either, the first row is.
  box->SetCurSel(select >= 0 ? select : fallback >= 0 ? fallback : 0);
}

void CPrintDialog::ShowPrinterStatus() {
  QString device = Q(ChosenPrinter());
  bool pdf = IsPdfDevice(device);
  // The PDF writer is no system printer, so it is not looked up, and its empty info must not count
  // as "not found" below.
  QPrinterInfo info = pdf ? QPrinterInfo() : QPrinterInfo::printerInfo(QueueOf(device));
  CString status = pdf || !info.isNull() ? "準備完了" : "見つかりません";
  if (!info.isNull() && info.state() == QPrinter::Error) status = "エラー";
  SetDlgItemText(PDC_STATUS, status);
  SetDlgItemText(PDC_TYPE, pdf ? CString("PDF ファイル") : A(info.makeAndModel()));
  SetDlgItemText(PDC_WHERE, pdf ? CString("ファイル") : A(info.location()));
  SetDlgItemText(PDC_COMMENT, pdf ? CString() : A(info.description()));
}

void CPrintDialog::ShowSettings() {
  // Setting the page fields sends EN_CHANGE, which OnCommand would take for typing and switch the
  // range to "pages". Each way out has to clear the flag again, or real typing would be ignored.
  m_bFilling = TRUE;
  Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
  if (m_pd.Flags & PD_PRINTSETUP) {
    if (GetDlgItem(PDC_PORTRAIT) && GetDlgItem(PDC_LANDSCAPE))
      CheckRadioButton(PDC_PORTRAIT, PDC_LANDSCAPE, c.orientation == DMORIENT_LANDSCAPE ? PDC_LANDSCAPE : PDC_PORTRAIT);
    m_bFilling = FALSE;
    return;
  }
  const DWORD f = m_pd.Flags;
  if (CWnd* w = GetDlgItem(PDC_SELECTION)) w->EnableWindow(!(f & PD_NOSELECTION));
  for (UINT id : {(UINT)PDC_PAGES, (UINT)PDC_FROM, (UINT)PDC_TO})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(!(f & PD_NOPAGENUMS));
  // A range flag counts only if its choice is not barred: PD_PAGENUMS together with PD_NOPAGENUMS
  // falls through to the selection or to all pages.
  UINT range = (f & PD_PAGENUMS) && !(f & PD_NOPAGENUMS)     ? PDC_PAGES
               : (f & PD_SELECTION) && !(f & PD_NOSELECTION) ? PDC_SELECTION
                                                             : PDC_ALL;
  if (GetDlgItem(PDC_ALL)) CheckRadioButton(PDC_ALL, PDC_PAGES, range);
  if (!(f & PD_NOPAGENUMS)) {
    // Without a chosen range the fields show the limits, 1 and 65535 for a dialog the program has
    // not changed.
    SetDlgItemInt(PDC_FROM, (f & PD_PAGENUMS) ? m_pd.nFromPage : m_pd.nMinPage, FALSE);
    SetDlgItemInt(PDC_TO, (f & PD_PAGENUMS) ? m_pd.nToPage : m_pd.nMaxPage, FALSE);
  }
  // The same rule as in GetCopies, but a count of 0 is shown as 1.
  int copies = (f & PD_USEDEVMODECOPIES) ? std::max<int>(c.copies, m_pd.nCopies) : m_pd.nCopies;
  SetDlgItemInt(PDC_COPIES, (UINT)std::max(1, copies), FALSE);
  CheckDlgButton(PDC_COLLATE, ((f & PD_COLLATE) || c.collate) ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* w = GetDlgItem(PDC_PRINT_TO_FILE)) {
    if (f & PD_HIDEPRINTTOFILE) w->ShowWindow(SW_HIDE);
    w->EnableWindow(!(f & PD_DISABLEPRINTTOFILE));
    CheckDlgButton(PDC_PRINT_TO_FILE, (f & PD_PRINTTOFILE) ? BST_CHECKED : BST_UNCHECKED);
  }
  m_bFilling = FALSE;
}

BOOL CPrintDialog::OnInitDialog() {
  CCommonDialog::OnInitDialog();
  // The order matters: papers and status both depend on the printer selected in the list.
  FillPrinters();
  FillPapers();
  ShowSettings();
  ShowPrinterStatus();
  return TRUE;
}

void CPrintDialog::OnProperties() {
  // The paper and orientation of the chosen printer, in the set-up form.
  CPrintDialog setup(TRUE, PD_PRINTSETUP, this);
  // The nested dialog works on blocks of its own, so its Cancel changes nothing here. It starts
  // from the printer now shown, even though that one is not stored yet.
  Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
  c.device = Q(ChosenPrinter());
  Store(setup.m_pd, c);
  if (setup.DoModal() != IDOK) return;
  Choice chosen = ReadChoice(setup.m_pd.hDevNames, setup.m_pd.hDevMode);
  // The set-up form asks for neither copies nor collate, so both stay as they were.
  chosen.copies = c.copies;
  chosen.collate = c.collate;
  // Stored at once, before the print dialog itself is confirmed; its Cancel still undoes this
  // through the duplicates DoModal holds.
  Store(m_pd, chosen);
  // The printer may have been changed in the set-up form as well.
  FillPrinters();
  ShowPrinterStatus();
}

BOOL CPrintDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Only this click is used up here. Printer changes and page edits go on to the base class below,
  // so a subclass can handle them too.
  if (id == PDC_PROPERTIES && code == BN_CLICKED && GetDlgItem(PDC_PROPERTIES)) {
    OnProperties();
    return TRUE;
  }
  if ((id == PDC_PRINTER || id == PDC_SETUP_PRINTER) && code == CBN_SELCHANGE) {
    // Another printer: its own default paper unless it has the one chosen.
    FillPapers();
    ShowPrinterStatus();
  }
  // If page ranges are barred the button is disabled, and a change of the fields must not select
  // it.
  if ((id == PDC_FROM || id == PDC_TO) && code == EN_CHANGE && !m_bFilling && !(m_pd.Flags & PD_PRINTSETUP) &&
      GetDlgItem(PDC_PAGES) && GetDlgItem(PDC_PAGES)->IsWindowEnabled())
    CheckRadioButton(PDC_ALL, PDC_PAGES, PDC_PAGES);  // typing a page chooses the range
  return CCommonDialog::OnCommand(wParam, lParam);
}

// Checks the controls and moves their values into m_pd. FALSE means a value was refused and the
// user told; m_pd is written only after the checks, so a refusal leaves it as it was. Controls
// absent from a program's template are skipped.
BOOL CPrintDialog::TakeControlValues() {
  Choice c = ReadChoice(m_pd.hDevNames, m_pd.hDevMode);
  c.device = Q(ChosenPrinter());
  if (!IsPdfDevice(c.device) && !QPrinterInfo::availablePrinterNames().contains(QueueOf(c.device))) {
    AfxMessageBox(A(QStringLiteral("プリンタ \"%1\" が見つかりません。").arg(c.device)), MB_ICONEXCLAMATION);
    return FALSE;
  }
  if (m_pd.Flags & PD_PRINTSETUP) {
    if (CComboBox* paper = Combo(this, PDC_PAPER)) {
      int sel = paper->GetCurSel();
      if (sel >= 0) c.paper = (int)paper->GetItemData(sel);
    }
    if (GetDlgItem(PDC_LANDSCAPE))
      c.orientation = IsDlgButtonChecked(PDC_LANDSCAPE) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Store(m_pd, c);
    return TRUE;
  }
  // Only the flags that report the user's answer are cleared, to be set anew from the controls;
  // those by which the program steers the dialog remain.
  DWORD flags = m_pd.Flags & ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  WORD from = m_pd.nFromPage, to = m_pd.nToPage;
  if (GetDlgItem(PDC_PAGES) && IsDlgButtonChecked(PDC_PAGES)) {
    BOOL okFrom = FALSE, okTo = FALSE;
    UINT f = GetDlgItemInt(PDC_FROM, &okFrom, FALSE), t = GetDlgItemInt(PDC_TO, &okTo, FALSE);
    // "5" with an empty end field gives 5 to 5. An empty start is always refused, and so is a
    // range such as 7 to 3.
    if (!okTo) t = f;  // one page by its start alone
    if (!okFrom || f < m_pd.nMinPage || t > m_pd.nMaxPage || f > t) {
      CString msg;
      msg.Format("ページ範囲は %u から %u までの数値で指定してください。", m_pd.nMinPage, m_pd.nMaxPage);
      AfxMessageBox(msg, MB_ICONEXCLAMATION);
      if (CWnd* w = GetDlgItem(PDC_FROM)) GotoDlgCtrl(w);
      return FALSE;
    }
    flags |= PD_PAGENUMS;
    from = (WORD)f;
    to = (WORD)t;
  } else if (GetDlgItem(PDC_SELECTION) && IsDlgButtonChecked(PDC_SELECTION)) {
    flags |= PD_SELECTION;
  }
  // Stands if the template has no copies field.
  int copies = m_pd.nCopies;
  if (GetDlgItem(PDC_COPIES)) {
    BOOL ok = FALSE;
    UINT n = GetDlgItemInt(PDC_COPIES, &ok, FALSE);
    // The upper limit also keeps the count within the short of the DEVMODE and the WORD of
    // nCopies.
    if (!ok || n < 1 || n > 9999) {
      AfxMessageBox("部数は 1 から 9999 までの数値で指定してください。", MB_ICONEXCLAMATION);
      if (CWnd* w = GetDlgItem(PDC_COPIES)) GotoDlgCtrl(w);
      return FALSE;
    }
    copies = (int)n;
  }
  bool collate = GetDlgItem(PDC_COLLATE) && IsDlgButtonChecked(PDC_COLLATE);
  if (GetDlgItem(PDC_PRINT_TO_FILE) && IsDlgButtonChecked(PDC_PRINT_TO_FILE)) flags |= PD_PRINTTOFILE;
  if (flags & PD_USEDEVMODECOPIES) {
    // The printer makes the copies: the dialog's own count stays 1.
    c.copies = copies;
    // PD_COLLATE stays clear in this case; PrintCollate finds the answer in the DEVMODE.
    c.collate = collate;
    m_pd.nCopies = 1;
  } else {
    // Here the program makes the copies, so count and collate go into m_pd, and the DEVMODE keeps
    // the values it had.
    m_pd.nCopies = (WORD)copies;
    if (collate) flags |= PD_COLLATE;
  }
  m_pd.Flags = flags;
  m_pd.nFromPage = from;
  m_pd.nToPage = to;
  Store(m_pd, c);
  return TRUE;
}
