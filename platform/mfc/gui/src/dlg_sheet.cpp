// Property sheets and pages: pages are built from their dialog templates
// as children of the sheet, under a tab control (or, in wizard mode, above
// the Back / Next / Finish buttons).
#include "internal.h"

#include <afxdlgs.h>

#include <list>

namespace {

// Pixel distances for the layout in Create. A row of three buttons needs 3 * (75 + 6) + 2 * 7 =
// 257 pixels of client width; a wizard reserves room for four, 4 * 81 + 14 = 338.
const int kMargin = 7;
const int kButtonW = 75, kButtonH = 23, kGap = 6;
const UINT kTabId = 0x3020;
const UINT kLineId = 0x3026;

// The tab control of a sheet: its selection notifications come back to it
// by reflection and switch the page.
class SheetTab : public CTabCtrl {
 public:
  CPropertySheet* sheet = nullptr;
  // Asked before the selection moves; false keeps the current tab. While it is empty, every change
  // goes through.
  std::function<bool(int)> canLeave;
  // Runs after the control has already moved its selection, so the receiver has to move it back
  // when the new page refuses.
  std::function<void()> changed;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    if (message == WM_NOTIFY) {
      auto* hdr = reinterpret_cast<NMHDR*>(lParam);
      if (hdr->code == (UINT)TCN_SELCHANGING) {
        // The answer is inverted here: a nonzero result of TCN_SELCHANGING forbids the change.
        if (pResult) *pResult = canLeave && !canLeave(GetCurSel());
        return TRUE;
      }
      if (hdr->code == (UINT)TCN_SELCHANGE) {
        if (changed) changed();
        return TRUE;
      }
    }
    return CTabCtrl::OnChildNotify(message, wParam, lParam, pResult);
  }
};

}  // namespace

// Working state of a sheet, reached by its pages through SheetAccess. Before Create it only
// collects pages; afterwards it also holds the controls. The page pointers are borrowed: deleting
// this struct leaves the page objects to their owner.
struct CPropertySheet::SheetData {
  std::vector<CPropertyPage*> pages;
  // Index into pages of the shown page, -1 while none has been activated. In an ordinary sheet it
  // is also the index of the tab.
  int active = -1;
  SheetTab tab;
  // Create makes either ok, cancel and perhaps apply, or the wizard's back, next, finish and
  // cancel. Code that touches a button therefore tests its m_hWnd first.
  CButton ok, cancel, apply, back, next, finish, help;
  CStatic line;
  // A list keeps the address of each copy passed to CreateIndirect fixed while later pages are
  // added.
  std::list<rc::DialogTemplate> templates;  // page templates made child windows
  // A page gets its entry in the base OnSetActive. ApplyAll and the Cancel command pass over pages
  // without one, so an override of OnSetActive has to call the base class for its page to receive
  // PSN_APPLY and PSN_RESET.
  std::map<CPropertyPage*, bool> setActiveSeen;
  CString finishText;
  CRect pageRect;
  // True once Create has laid out all windows, until DoModal ends. AddPage and SetActivePage look
  // at it to choose between noting a request for later and carrying it out at once.
  bool built = false;
  // With this set, Cancel in an ordinary sheet closes without asking or resetting the pages.
  bool cancelToClose = false;
};

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// The sheet data of a page's sheet (a protected member of the sheet).
namespace {
// Naming the protected member through a derived class is allowed, and the resulting member pointer
// has the base class's type, so it works on a plain CPropertySheet without a cast. A null sheet
// gives null.
struct SheetAccess : CPropertySheet {
  static CPropertySheet::SheetData* Of(CPropertySheet* s) { return s ? s->*(&SheetAccess::m_pData) : nullptr; }
};
}  // namespace

// ---- CPropertyPage -------------------------------------------------------------

CPropertyPage::CPropertyPage() : CDialog(), m_bChanged(FALSE), m_pSheet(nullptr) { memset(&m_psp, 0, sizeof m_psp); }
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage() { Construct(nIDTemplate, nIDCaption); }
CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption) : CPropertyPage() {
  Construct(lpszTemplateName, nIDCaption);
}
// The id travels inside the pointer value, so both kinds of template name share one body.
void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) { Construct(MAKEINTRESOURCE(nIDTemplate), nIDCaption); }
void CPropertyPage::Construct(LPCTSTR lpszTemplateName, UINT nIDCaption) {
  m_psp.dwSize = sizeof m_psp;
  // An integer resource is a number in pointer form and must not be read as text. A real name is
  // copied into the page, so that the stored pointer outlives the caller's string.
  if (IS_INTRESOURCE(lpszTemplateName)) {
    m_nIDHelp = (UINT)(ULONG_PTR)lpszTemplateName;
    m_lpszTemplateName = lpszTemplateName;
  } else {
    m_strTemplateName = lpszTemplateName;
    m_lpszTemplateName = m_strTemplateName;
  }
  m_psp.pszTemplate = m_lpszTemplateName;
  // Without a caption string the tab takes its label from the page window's text; see Create and
  // AddPage.
  if (nIDCaption && m_strCaption.LoadString(nIDCaption)) m_psp.dwFlags |= PSP_USETITLE;
}
CPropertyPage::~CPropertyPage() {}

// Tells the user that the changes made so far can no longer be cancelled: OK turns into a Close
// button and Cancel goes grey. The flag covers an IDCANCEL command that arrives by another way
// than the button.
void CPropertyPage::CancelToClose() {
  if (!m_pSheet || !SheetAccess::Of(m_pSheet)) return;
  CPropertySheet::SheetData* d = SheetAccess::Of(m_pSheet);
  d->cancelToClose = true;
  if (d->ok.m_hWnd) d->ok.SetWindowText("閉じる");
  if (d->cancel.m_hWnd) d->cancel.EnableWindow(FALSE);
}
// The page's flag is stored even without a sheet. Apply stays enabled while at least one page is
// changed: with two changed pages, clearing one leaves the button on.
void CPropertyPage::SetModified(BOOL bChanged) {
  m_bChanged = bChanged;
  if (!m_pSheet || !SheetAccess::Of(m_pSheet) || !SheetAccess::Of(m_pSheet)->apply.m_hWnd) return;
  BOOL any = FALSE;
  for (CPropertyPage* p : SheetAccess::Of(m_pSheet)->pages) any |= p->m_bChanged;
  SheetAccess::Of(m_pSheet)->apply.EnableWindow(any);
}
// Asks the other pages in sheet order and stops at the first nonzero answer. Pages without a
// window are passed over. The loop walks the live page vector, so a handler must not add or remove
// pages.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
  if (!m_pSheet) return 0;
  for (CPropertyPage* p : SheetAccess::Of(m_pSheet)->pages) {
    if (p == this || !p->m_hWnd) continue;
    if (LRESULT r = p->SendMessage((WM_USER + 108), wParam, lParam)) return r;
  }
  return 0;
}
// Apply runs through OnOK, so a page that overrides only OnOK stores its data for both buttons.
BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
// Empty on purpose in place of CDialog's versions, which end the dialog: a page must not close
// itself, as that is the sheet's task.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}
BOOL CPropertyPage::OnSetActive() {
  if (m_pSheet && SheetAccess::Of(m_pSheet)) {
    bool& seen = SheetAccess::Of(m_pSheet)->setActiveSeen[this];
    // At the first activation the controls have just been filled by the page's initialisation.
    // Later ones refill them from the members, which other pages may have changed meanwhile.
    if (seen) UpdateData(FALSE);
    seen = true;
  }
  return TRUE;
}
// Moves the controls' values into the members. A failed validation returns FALSE, which keeps the
// user on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CDialog::OnNotify(wParam, lParam, pResult)) return TRUE;
  auto* hdr = reinterpret_cast<NMHDR*>(lParam);
  // Only the page itself or its parent, the sheet, may send the codes below. Notifications of the
  // page's own controls end here.
  if (!hdr || (hdr->hwndFrom != m_hWnd && hdr->hwndFrom != ::GetParent(m_hWnd))) return FALSE;
  LRESULT r = 0;
  // Turns the handlers' BOOL answers into the PSN_* convention, in which 0 means consent. The two
  // wizard steps pass their number through, since WizardMove reads -1, 0 and template ids from it.
  switch (hdr->code) {
    case PSN_SETACTIVE: r = OnSetActive() ? 0 : -1; break;
    case PSN_KILLACTIVE: r = !OnKillActive(); break;
    case PSN_APPLY: r = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: r = !OnQueryCancel(); break;
    case PSN_WIZNEXT: r = OnWizardNext(); break;
    case PSN_WIZBACK: r = OnWizardBack(); break;
    case PSN_WIZFINISH: r = !OnWizardFinish(); break;
    default: return FALSE;
  }
  if (pResult) *pResult = r;
  return TRUE;
}

// Sends a PSN_* notification from the sheet to a page; returns its answer.
static LRESULT Psn(CPropertySheet* sheet, CPropertyPage* page, UINT code, LPARAM lParam = 0) {
  // A page without a window answers 0, which the callers read as consent, so it never blocks a
  // change of page or the closing of the sheet.
  if (!page || !page->m_hWnd) return 0;
  PSHNOTIFY n = {};
  n.hdr.hwndFrom = sheet->m_hWnd;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  // SendMessage returns only after the page has answered, so the notification can live on the
  // stack.
  return ::SendMessage(page->m_hWnd, WM_NOTIFY, 0, (LPARAM)&n);
}
// 0 makes WizardMove go one step; an override returns -1 to stay or a template id to jump.
LRESULT CPropertyPage::OnWizardBack() { return 0; }
LRESULT CPropertyPage::OnWizardNext() { return 0; }
BOOL CPropertyPage::OnWizardFinish() { return TRUE; }

// ---- CPropertySheet ---------------------------------------------------------------

CPropertySheet::CPropertySheet() : m_pParentWnd(nullptr), m_dwWizButtons(0), m_pData(new SheetData), m_bModeless(FALSE) {
  memset(&m_psh, 0, sizeof m_psh);
  m_psh.dwSize = sizeof m_psh;
}
CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(nIDCaption, pParentWnd, iSelectPage);
}
CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) : CPropertySheet() {
  Construct(pszCaption, pParentWnd, iSelectPage);
}
void CPropertySheet::Construct(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
  CString s;
  s.LoadString(nIDCaption);
  Construct((LPCTSTR)s, pParentWnd, iSelectPage);
}
void CPropertySheet::Construct(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
  m_strCaption = pszCaption ? pszCaption : "";
  // This points into m_strCaption and has to be set again whenever that string changes, as
  // SetTitle does.
  m_psh.pszCaption = m_strCaption;
  m_pParentWnd = pParentWnd;
  // Stored unchecked, because the pages are added later; the readers limit it to the last page.
  m_psh.nStartPage = iSelectPage;
}
CPropertySheet::~CPropertySheet() {
  // The window goes first: its tab control and buttons are members of m_pData, and messages during
  // destruction may still read them. A handle that ImplOf no longer knows is left alone.
  if (m_hWnd && afxq::ImplOf(m_hWnd)) DestroyWindow();
  delete m_pData;
}

int CPropertySheet::GetPageCount() const { return (int)m_pData->pages.size(); }
CPropertyPage* CPropertySheet::GetActivePage() const {
  // Before the first activation this answers with the page that would open: with 3 pages and start
  // page 7 that is index 2. Null comes back only for a sheet without pages.
  return m_pData->active >= 0 && m_pData->active < GetPageCount() ? m_pData->pages[m_pData->active]
         : GetPageCount() ? m_pData->pages[std::min<UINT>(m_psh.nStartPage, GetPageCount() - 1)]
                          : nullptr;
}
int CPropertySheet::GetActiveIndex() const {
  return m_pData->active >= 0 ? m_pData->active : (GetPageCount() ? (int)std::min<UINT>(m_psh.nStartPage, GetPageCount() - 1) : -1);
}
CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pData->pages[nPage] : nullptr;
}
CTabCtrl* CPropertySheet::GetTabControl() const { return m_pData->tab.m_hWnd ? &m_pData->tab : nullptr; }
int CPropertySheet::GetPageIndex(CPropertyPage* pPage) {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pData->pages[i] == pPage) return i;
  return -1;
}

// Creates a page window from its template, made a hidden child of the sheet.
static bool CreatePageWindow(CPropertySheet* sheet, CPropertyPage* page, std::list<rc::DialogTemplate>& keep,
                             const rc::DialogTemplate* t, const CRect& at) {
  // An existing window counts as success, which is why DoModal clears stale handles when it ends.
  if (page->m_hWnd) return true;
  if (!t) return false;
  keep.push_back(*t);
  rc::DialogTemplate& c = keep.back();
  // The copy is changed, not the shared template. A popup or framed style would make the page a
  // window of its own, and a visible one would appear before it has its place.
  c.style = (c.style & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                                WS_DISABLED)) | WS_CHILD | DS_CONTROL;
  if (!page->CreateIndirect(&c, sheet)) return false;
  page->ShowWindow(SW_HIDE);
  // Create passes an empty rectangle in its first pass, when the page area is not yet known.
  if (!at.IsRectEmpty()) page->SetWindowPos(nullptr, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  if (!pPage) return;
  // Set before the window is made, so that the page's initialisation can already reach its sheet.
  pPage->m_pSheet = this;
  m_pData->pages.push_back(pPage);
  if (m_pData->built) {
    CRect r = m_pData->pageRect;
    CreatePageWindow(this, pPage, m_pData->templates, pPage->FindTemplate(), r);
    if (!IsWizard() && m_pData->tab.m_hWnd) {
      CString cap = pPage->m_strCaption;
      if (cap.IsEmpty() && pPage->m_hWnd) pPage->GetWindowText(cap);
      // The new tab goes last, like the page in the vector: ShowPage relies on both having the
      // same index.
      m_pData->tab.InsertItem(GetPageCount() - 1, cap);
    }
  }
}
void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }
void CPropertySheet::RemovePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return;
  CPropertyPage* p = m_pData->pages[nPage];
  // A neighbour takes over before the shown page goes. Removing page 0 of three activates page 1;
  // after the erase, active drops from 1 to 0 and still names the same page.
  if (nPage == m_pData->active && GetPageCount() > 1) SetActivePage(nPage == 0 ? 1 : nPage - 1);
  if (m_pData->tab.m_hWnd) m_pData->tab.DeleteItem(nPage);
  m_pData->pages.erase(m_pData->pages.begin() + nPage);
  if (m_pData->active > nPage) --m_pData->active;
  else if (m_pData->active == nPage) m_pData->active = -1;
  // The map is keyed by address. Dropping the entry makes a page that is added again count as
  // never activated.
  m_pData->setActiveSeen.erase(p);
  // Only the window is destroyed; the page object stays with the caller.
  if (p->m_hWnd && afxq::ImplOf(p->m_hWnd)) p->DestroyWindow();
  p->m_pSheet = nullptr;
}

// Fits a page to the display area of the sheet's tab control, as it stands
// now: a sheet whose tab control was resized shows its pages at the new
// size once they are activated.
static void FitPage(CPropertySheet* s, CPropertySheet::SheetData* d, CPropertyPage* p) {
  if (!d->tab.m_hWnd || !p->m_hWnd) return;
  CRect r;
  d->tab.GetWindowRect(&r);
  // Both rectangles are brought into the sheet's client coordinates, where AdjustRect cuts the tab
  // control's area down to the part below the labels and where a child window is positioned.
  s->ScreenToClient(&r);
  d->tab.AdjustRect(FALSE, &r);
  // A tab control too small for a display area leaves the page at its old size.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  CRect now;
  p->GetWindowRect(&now);
  s->ScreenToClient(&now);
  if (now != r) p->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows page nPage: its OnSetActive may refuse, then the next page in the
// direction of travel is tried (dir 0: no skipping).
static bool ShowPage(CPropertySheet* s, CPropertySheet::SheetData* d, int nPage, int dir) {
  while (nPage >= 0 && nPage < (int)d->pages.size()) {
    CPropertyPage* p = d->pages[nPage];
    if (!p->m_hWnd) return false;
    int old = d->active;
    // Set before the page is asked, so that its OnSetActive already finds itself through
    // GetActivePage. A refusal puts the old index back.
    d->active = nPage;
    if (Psn(s, p, PSN_SETACTIVE) == 0) {
      // The old page is hidden only after the new one has agreed, so a refusal leaves it on the
      // screen.
      if (old >= 0 && old != nPage && old < (int)d->pages.size() && d->pages[old]->m_hWnd) d->pages[old]->ShowWindow(SW_HIDE);
      FitPage(s, d, p);
      // The page lies over the tab control's panel, which paints it over.
      ::SetWindowPos(p->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      p->ShowWindow(SW_SHOW);
      if (d->tab.m_hWnd && d->tab.GetCurSel() != nPage) d->tab.SetCurSel(nPage);
      return true;
    }
    d->active = old;
    if (!dir) return false;
    // Going forward from page 1, a refusal by page 2 leads to page 3. Running past either end
    // returns false with the old page still shown.
    nPage += dir;
  }
  return false;
}

BOOL CPropertySheet::SetActivePage(int nPage) {
  if (nPage < 0 || nPage >= GetPageCount()) return FALSE;
  if (!m_pData->built) {
    // Without windows the request becomes the start page of the next Create.
    m_psh.nStartPage = (UINT)nPage;
    return TRUE;
  }
  if (nPage == m_pData->active) {
    // Activating the shown page again fits it to the tab control's area.
    FitPage(this, m_pData, m_pData->pages[nPage]);
    return TRUE;
  }
  CPropertyPage* cur = GetActivePage();
  // The test of active matters: before the first activation GetActivePage names the start page,
  // which was never shown and must not be asked to leave.
  if (m_pData->active >= 0 && cur && cur->m_hWnd && Psn(this, cur, PSN_KILLACTIVE)) return FALSE;
  return ShowPage(this, m_pData, nPage, 0);
}
BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
  m_strCaption = lpszText ? lpszText : "";
  if (nStyle & PSH_PROPTITLE) m_strCaption += "のプロパティ";
  m_psh.pszCaption = m_strCaption;
  if (m_hWnd) SetWindowText(m_strCaption);
}
void CPropertySheet::SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }

// Next and Finish lie on the same rectangle, so exactly one of them is shown. Back with
// PSWIZB_FINISH shows an enabled Finish, and PSWIZB_DISABLEDFINISH a grey one. A finish text
// overrides the flags: Back and Next vanish and Finish is enabled.
static void ShowButtons(CPropertySheet::SheetData* d, DWORD flags) {
  if (!d->back.m_hWnd) return;
  bool finishText = !d->finishText.IsEmpty();
  d->back.ShowWindow(finishText ? SW_HIDE : SW_SHOW);
  d->back.EnableWindow((flags & PSWIZB_BACK) != 0);
  bool finish = finishText || (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH));
  d->next.ShowWindow(finish ? SW_HIDE : SW_SHOW);
  d->next.EnableWindow((flags & PSWIZB_NEXT) != 0);
  d->finish.ShowWindow(finish ? SW_SHOW : SW_HIDE);
  d->finish.EnableWindow(finishText || (flags & PSWIZB_FINISH));
  if (finishText) d->finish.SetWindowText(d->finishText);
}
void CPropertySheet::SetFinishText(LPCTSTR lpszText) {
  m_pData->finishText = lpszText ? lpszText : "";
  ShowButtons(m_pData, m_dwWizButtons);
}
void CPropertySheet::SetWizardButtons(DWORD dwFlags) {
  // Kept as well as applied, because before Create there are no buttons and ShowButtons returns at
  // once.
  m_dwWizButtons = dwFlags;
  ShowButtons(m_pData, dwFlags);
}

// Destroys nothing: the result is recorded for DoModal, which removes the window itself. A
// modeless sheet is only hidden and stays for its owner to destroy.
void CPropertySheet::EndDialog(int nEndID) {
  CWnd::Impl* w = GetImpl();
  if (!w) return;
  afxq::EndModal(w, nEndID);
  if (m_bModeless) ShowWindow(SW_HIDE);
}

BOOL CPropertySheet::PressButton(int nButton) {
  // The order is fixed: nButton is the position in this table.
  static const UINT ids[] = {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, ID_APPLY_NOW, IDCANCEL};
  if (nButton < 0 || nButton > 5 || !m_hWnd) return FALSE;
  HWND b = ::GetDlgItem(m_hWnd, (int)ids[nButton]);
  if (!b || !::IsWindowEnabled(b)) return FALSE;
  ::SendMessage(b, BM_CLICK, 0, 0);
  return TRUE;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
  if (dwStyle == (DWORD)-1) dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  // DoModal also comes through here and clears the flag afterwards.
  m_bModeless = TRUE;
  afxq::EnsureApplication();
  CWnd* owner = m_pParentWnd;
  if (!CreateEx(dwExStyle | WS_EX_DLGMODALFRAME, nullptr, m_strCaption, dwStyle & ~(DWORD)WS_VISIBLE, 0, 0, 100, 100,
                owner->GetSafeHwnd(), nullptr))
    return FALSE;
  if (CWnd::Impl* w = GetImpl()) w->isDialog = true;
  SheetData* d = m_pData;
  ::SendMessage(m_hWnd, WM_SETFONT, (WPARAM)afxq::DefaultGuiFont(), FALSE);
  // Pages first: the largest one sets the size of the sheet.
  CSize page(0, 0);
  for (CPropertyPage* p : d->pages) {
    p->m_pSheet = this;
    if (!CreatePageWindow(this, p, d->templates, p->FindTemplate(), CRect())) {
      // One page that cannot be created gives up the whole sheet, as page indexes would no longer
      // match the windows.
      DestroyWindow();
      return FALSE;
    }
    CRect r;
    p->GetWindowRect(&r);
    page.cx = std::max(page.cx, (LONG)r.Width());
    page.cy = std::max(page.cy, (LONG)r.Height());
  }
  CRect pageRect;
  int buttonsTop;
  CSize client;
  UINT bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  if (IsWizard()) {
    pageRect = CRect(CPoint(0, 0), page);
    int lineY = pageRect.bottom + kMargin;
    // For a page 200 high the line lies at 207, the buttons start at 216 and the client area ends
    // at 216 + 23 + 7 = 246.
    client = CSize(std::max<LONG>(page.cx, 4 * (kButtonW + kGap) + 2 * kMargin), lineY + 2 + kMargin + kButtonH + kMargin);
    buttonsTop = lineY + 2 + kMargin;
    d->line.Create("", WS_CHILD | WS_VISIBLE | SS_ETCHEDHORZ, CRect(kMargin, lineY, client.cx - kMargin, lineY + 2), this,
                   kLineId);
    // Buttons are placed from the right edge to the left: Cancel, then Next and Finish on one
    // spot, then Back directly against them.
    int x = client.cx - kMargin - kButtonW;
    d->cancel.Create("キャンセル", bs, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, IDCANCEL);
    x -= kButtonW + kGap;
    d->next.Create("次へ(&N) >", bs | BS_DEFPUSHBUTTON, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, ID_WIZNEXT);
    d->finish.Create("完了", bs & ~(DWORD)WS_VISIBLE, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this,
                     ID_WIZFINISH);
    x -= kButtonW;
    d->back.Create("< 戻る(&B)", bs, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, ID_WIZBACK);
    // Flags given before Create are kept; zero counts as not given.
    if (!m_dwWizButtons) m_dwWizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    ShowButtons(d, m_dwWizButtons);
  } else {
    d->tab.sheet = this;
    CRect tabRect(kMargin, kMargin, kMargin + page.cx, kMargin + page.cy);
    // The control and its labels must exist before AdjustRect can tell how much room the labels
    // take; the size given here is replaced below.
    d->tab.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, CRect(0, 0, 10, 10), this, kTabId);
    for (int i = 0; i < GetPageCount(); ++i) {
      CPropertyPage* p = d->pages[i];
      CString cap = p->m_strCaption;
      if (cap.IsEmpty()) p->GetWindowText(cap);
      d->tab.InsertItem(i, cap);
    }
    // Grows the page area to the whole control, then moves it back to the margin. Say the frame
    // takes 4 pixels and the labels 24 at the top: a 300 by 200 area at (7,7) becomes
    // (3,-17)-(311,211), moved to (7,7)-(315,235). The second AdjustRect then yields the page area
    // (11,31)-(311,231).
    d->tab.AdjustRect(TRUE, &tabRect);
    tabRect.OffsetRect(kMargin - tabRect.left, kMargin - tabRect.top);
    d->tab.MoveWindow(&tabRect);
    pageRect = tabRect;
    d->tab.AdjustRect(FALSE, &pageRect);
    buttonsTop = tabRect.bottom + kMargin;
    int buttons = (m_psh.dwFlags & PSH_NOAPPLYNOW) ? 2 : 3;
    client = CSize(std::max<LONG>(tabRect.right + kMargin, buttons * (kButtonW + kGap) + 2 * kMargin),
                   buttonsTop + kButtonH + kMargin);
    int x = client.cx - kMargin - kButtonW;
    if (!(m_psh.dwFlags & PSH_NOAPPLYNOW)) {
      // Starts disabled, until a page calls SetModified.
      d->apply.Create("適用(&A)", bs | WS_DISABLED, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, ID_APPLY_NOW);
      x -= kButtonW + kGap;
    }
    d->cancel.Create("キャンセル", bs, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, IDCANCEL);
    x -= kButtonW + kGap;
    d->ok.Create("OK", bs | BS_DEFPUSHBUTTON, CRect(x, buttonsTop, x + kButtonW, buttonsTop + kButtonH), this, IDOK);
    d->tab.canLeave = [this](int) {
      CPropertyPage* cur = GetActivePage();
      // The old page agrees to leave here, before the selection changes, so the changed handler
      // calls ShowPage without asking it again.
      return !cur || !cur->m_hWnd || !Psn(this, cur, PSN_KILLACTIVE);
    };
    d->tab.changed = [this]() {
      int sel = m_pData->tab.GetCurSel();
      // The control already shows the new label; after a refusal it goes back to the page still
      // active.
      if (!ShowPage(this, m_pData, sel, 0)) m_pData->tab.SetCurSel(m_pData->active);
    };
  }
  d->pageRect = pageRect;
  for (CPropertyPage* p : d->pages)
    p->SetWindowPos(nullptr, pageRect.left, pageRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CRect wr(0, 0, client.cx, client.cy);
  CalcWindowRect(&wr);
  SetWindowPos(nullptr, 0, 0, wr.Width(), wr.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Set before the first page is activated and OnInitDialog runs, so that pages added or chosen
  // there take effect at once.
  d->built = true;
  int start = GetPageCount() ? (int)std::min<UINT>(m_psh.nStartPage, GetPageCount() - 1) : -1;
  // Direction 1 lets the following pages stand in for a start page that refuses.
  if (start >= 0) ShowPage(this, d, start, 1);
  OnInitDialog();
  CenterWindow();
  if (dwStyle & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

int CPropertySheet::DoModal() {
  afxq::EnsureApplication();
  CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd, nullptr);
  HWND hOwner = owner ? owner->GetSafeHwnd() : nullptr;
  // An owner that was already disabled, for example by an outer modal dialog, must stay so
  // afterwards.
  bool reenable = hOwner && ::IsWindowEnabled(hOwner);
  if (reenable) ::EnableWindow(hOwner, FALSE);
  CWnd* saved = m_pParentWnd;
  m_pParentWnd = owner;
  int result = IDCANCEL;
  if (Create(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0)) {
    m_bModeless = FALSE;
    CWnd::Impl* w = GetImpl();
    w->modalEnded = false;
    ShowWindow(SW_SHOW);
    AfxTestHook* hook = AfxTestHook::Current();
    int hooked = IDCANCEL;
    if (hook && hook->OnPropertySheet(this, m_strCaption, hooked)) {
      // The hook may have closed the sheet, so its window data is fetched again. A result set by
      // EndDialog goes before the hook's own answer.
      w = GetImpl();
      result = w && w->modalEnded ? w->modalResult : hooked;
    } else if ((w = GetImpl()) && !w->modalEnded) {
      result = afxq::RunModal(w);
    } else if (w) {
      result = w->modalResult;
    }
    if (m_hWnd && afxq::ImplOf(m_hWnd)) DestroyWindow();
  }
  m_pParentWnd = saved;
  if (reenable && afxq::ImplOf(hOwner)) ::EnableWindow(hOwner, TRUE);
  // The pages' windows went with the sheet. Left in place, a stale handle would make
  // CreatePageWindow take the page as already created at the next DoModal.
  for (CPropertyPage* p : m_pData->pages)
    if (p->m_hWnd && !afxq::ImplOf(p->m_hWnd)) p->m_hWnd = nullptr;
  // Back to the state before Create, with the page list kept, so that the same sheet object can
  // run again.
  m_pData->built = false;
  m_pData->active = -1;
  m_pData->setActiveSeen.clear();
  return result;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

// Applies every created page (OK and Apply); false when a page refused.
static bool ApplyAll(CPropertySheet* s, CPropertySheet::SheetData* d) {
  CPropertyPage* cur = s->GetActivePage();
  // The shown page moves its controls into its members first; the others did so when they were
  // left.
  if (cur && cur->m_hWnd && Psn(s, cur, PSN_KILLACTIVE)) return false;
  for (size_t i = 0; i < d->pages.size(); ++i) {
    CPropertyPage* p = d->pages[i];
    // A page never activated has nothing from the user to apply.
    if (!p->m_hWnd || !d->setActiveSeen.count(p)) continue;
    // Stops at the first refusal. If the second of three pages refuses, the first has already
    // applied and the third is not asked.
    if (Psn(s, p, PSN_APPLY, TRUE) != PSNRET_NOERROR) {
      // Focus goes to the page that refused; the shown page is not activated again.
      if ((int)i != d->active) ShowPage(s, d, (int)i, 0);
      return false;
    }
    p->SetModified(FALSE);
  }
  return true;
}

// Moves a wizard by the page's answer: -1 stays, 0 goes one step, another
// value names the template id of the page to show.
static void WizardMove(CPropertySheet* s, CPropertySheet::SheetData* d, LRESULT r, int dir) {
  // The target is settled before the current page is asked to leave, so an unknown template id or
  // a step past either end changes nothing and sends no PSN_KILLACTIVE.
  if (r == -1) return;
  int target = -1;
  if (r == 0) target = d->active + dir;
  else
    for (size_t i = 0; i < d->pages.size(); ++i)
      if (d->pages[i]->GetTemplateID() == (UINT)r) target = (int)i;
  if (target < 0 || target >= (int)d->pages.size()) return;
  CPropertyPage* cur = s->GetActivePage();
  if (cur && cur->m_hWnd && Psn(s, cur, PSN_KILLACTIVE)) return;
  ShowPage(s, d, target, dir);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // Takes clicks of the sheet's own buttons and commands without a control. A control with the
  // same id inside another window goes to the base class.
  if (code != BN_CLICKED || (lParam && ::GetParent((HWND)lParam) != m_hWnd)) return CWnd::OnCommand(wParam, lParam);
  SheetData* d = m_pData;
  CPropertyPage* cur = GetActivePage();
  switch (id) {
    case IDOK:
      if (ApplyAll(this, d)) EndDialog(IDOK);
      return TRUE;
    case IDCANCEL:
      if (d->cancelToClose && !IsWizard()) {
        EndDialog(IDCANCEL);
        return TRUE;
      }
      // A nonzero answer of the shown page keeps the sheet open. Only after its consent are the
      // activated pages told to reset.
      if (cur && cur->m_hWnd && Psn(this, cur, PSN_QUERYCANCEL)) return TRUE;
      for (CPropertyPage* p : d->pages)
        if (p->m_hWnd && d->setActiveSeen.count(p)) Psn(this, p, PSN_RESET);
      EndDialog(IDCANCEL);
      return TRUE;
    case ID_APPLY_NOW:
      if (ApplyAll(this, d) && d->apply.m_hWnd) d->apply.EnableWindow(FALSE);
      return TRUE;
    case ID_WIZNEXT:
      if (cur) WizardMove(this, d, Psn(this, cur, PSN_WIZNEXT), 1);
      return TRUE;
    case ID_WIZBACK:
      if (cur) WizardMove(this, d, Psn(this, cur, PSN_WIZBACK), -1);
      return TRUE;
    case ID_WIZFINISH:
      // Finish sends only PSN_WIZFINISH, neither PSN_KILLACTIVE nor PSN_APPLY, so OnWizardFinish
      // has to fetch the last page's values itself. DoModal then returns ID_WIZFINISH, not IDOK.
      if (!cur || !Psn(this, cur, PSN_WIZFINISH)) EndDialog(ID_WIZFINISH);
      return TRUE;
    default: break;
  }
  return CWnd::OnCommand(wParam, lParam);
}
