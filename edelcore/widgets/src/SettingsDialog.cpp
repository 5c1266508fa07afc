/*
 * Shows a settings window with a tree of pages on one side and the chosen page in a frame, under a
 * painted caption band. Pages are registered with AddPage before the window opens; opening it
 * builds the tree, with each item carrying its page record. A change of selection hides the old
 * page and shows the new one, whose window is created on its first showing. The band then takes
 * the page's caption and info text. Closing either posts a message to the notify window or
 * destroys the pages and ends the dialog itself.
 */
#include "widgets/SettingsDialog.h"

#include <afxdocview_.h>

#include "DialogHeader.h"

namespace {
// The help code a property page answers to.
const UINT kPageHelpCode = (UINT)-205;
const char kPageFontFace[] = "ＭＳ Ｐゴシック";
}  // namespace

// ---- Caption band --------------------------------------------------------

BEGIN_MESSAGE_MAP(CPrefsStatic, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_SETTEXT, CPrefsStatic::OnSetText)
END_MESSAGE_MAP()

CPrefsStatic::CPrefsStatic() {
  // Without an active theme both ends of the gradient are white, so the band is plain with black
  // text.
  BOOL themed = CheckThemeActive();
  m_clrGradientStart = RGB(255, 255, 255);
  m_clrGradientEnd = themed ? RGB(211, 229, 255) : RGB(255, 255, 255);
  m_clrText = themed ? RGB(10, 36, 106) : RGB(0, 0, 0);
}

CPrefsStatic::~CPrefsStatic() {}

// Must be called before the first paint: the text is drawn into the cached bitmap, which is not
// made again.
void CPrefsStatic::SetConstantText(const char* text) { m_strConstant = text ? text : ""; }

void CPrefsStatic::SetInfoText(const CString& text) {
  m_strInfo = text;
  if (GetSafeHwnd()) Invalidate();
}

// The gradient and the engraved logo, made once at the size of the first
// paint.
void CPrefsStatic::MakeCaptionBitmap() {
  if (m_bmpCaption.GetSafeHandle()) return;
  CRect rc;
  GetClientRect(&rc);
  // An empty band makes no bitmap, so a later paint can try again once there is a size.
  if (rc.Width() <= 0 || rc.Height() <= 0) return;
  CClientDC dc(this);
  CDC mem;
  mem.CreateCompatibleDC(&dc);
  // Made compatible with the window's DC, because a new memory DC holds a monochrome bitmap and
  // would give a one-colour band.
  m_bmpCaption.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
  m_sizeBitmap = rc.Size();
  CBitmap* oldBmp = mem.SelectObject(&m_bmpCaption);
  DrawGradient(&mem, rc.Width(), rc.Height(), m_clrGradientStart, m_clrGradientEnd, TRUE);
  m_fontLogo.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, FF_MODERN, m_strFontName);
  CFont* oldFont = mem.SelectObject(&m_fontLogo);
  mem.SetBkMode(TRANSPARENT);
  CRect logo = rc;
  logo.right -= 5;
  // Engraved: the highlight one pixel down and right, the shadow on top.
  CRect light = logo;
  light.OffsetRect(1, 1);
  mem.SetTextColor(::GetSysColor(COLOR_3DHILIGHT));
  mem.DrawText(m_strConstant, &light, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  mem.SetTextColor(::GetSysColor(COLOR_3DSHADOW));
  mem.DrawText(m_strConstant, &logo, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  // The font and bitmap are members that outlive the memory DC, so both are taken out of it before
  // it goes.
  mem.SelectObject(oldFont);
  mem.SelectObject(oldBmp);
}

// Runs both for WM_ERASEBKGND and from OnPaint, and creates the bitmap on demand. TRUE tells
// Windows the background is done, so no default brush is painted over it.
BOOL CPrefsStatic::OnEraseBkgnd(CDC* pDC) {
  MakeCaptionBitmap();
  if (m_bmpCaption.GetSafeHandle()) {
    CRect rc;
    GetClientRect(&rc);
    // Grown past the bitmap: the rest takes the gradient's end colour, so
    // the band still reads as one piece.
    if (rc.Width() > m_sizeBitmap.cx) pDC->FillSolidRect(m_sizeBitmap.cx, 0, rc.Width() - m_sizeBitmap.cx, rc.Height(), m_clrGradientEnd);
    // Covers the full width: with a bitmap 40 high in a band of 50, rows 40 to 49 are filled from
    // edge to edge.
    if (rc.Height() > m_sizeBitmap.cy) pDC->FillSolidRect(0, m_sizeBitmap.cy, rc.Width(), rc.Height() - m_sizeBitmap.cy, m_clrGradientEnd);
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    CBitmap* old = mem.SelectObject(&m_bmpCaption);
    pDC->BitBlt(0, 0, m_sizeBitmap.cx, m_sizeBitmap.cy, &mem, 0, 0, SRCCOPY);
    mem.SelectObject(old);
  }
  return TRUE;
}

void CPrefsStatic::OnPaint() {
  CPaintDC dc(this);
  OnEraseBkgnd(&dc);
  CRect rc;
  GetClientRect(&rc);
  CFont* oldFont = nullptr;
  if (!m_strFontName.IsEmpty()) {
    // Created once, so m_nFontSize and m_nFontWeight have to be set before the first paint to
    // count.
    if (!m_fontCaption.GetSafeHandle())
      m_fontCaption.CreateFont(m_nFontSize, 0, 0, 0, m_nFontWeight, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                               CLIP_DEFAULT_PRECIS, PROOF_QUALITY, 6, kPageFontFace);
    oldFont = dc.SelectObject(&m_fontCaption);
  } else if (CWnd* parent = GetParent()) {
    if (CFont* f = parent->GetFont()) oldFont = dc.SelectObject(f);
  }
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m_clrText);
  CString caption;
  GetWindowText(caption);
  // Moved 5 pixels in from the top left, keeping the same margin on the
  // right, so that broken lines end inside the band.
  CRect text = rc;
  text.OffsetRect(5, 5);
  text.right = rc.right - 5;
  dc.DrawText(caption, &text, DT_LEFT | DT_SINGLELINE);

  // The info font is made anew at each paint; the old handle has to be released first, since a
  // CFont that still holds one can't take another.
  m_fontInfo.DeleteObject();
  m_fontInfo.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        PROOF_QUALITY, DEFAULT_PITCH, kPageFontFace);
  dc.SelectObject(&m_fontInfo);
  text.OffsetRect(0, 20);
  // The two offsets have pushed the bottom below the band; it is pulled back so that wrapping and
  // the ellipsis work to the visible edge.
  text.bottom = rc.bottom;
  dc.DrawText(m_strInfo, &text, DT_LEFT | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
  if (oldFont) dc.SelectObject(oldFont);
}

// Default stores the new text, which OnPaint reads back with GetWindowText; the invalidation then
// replaces the old caption along with its background.
LRESULT CPrefsStatic::OnSetText(WPARAM, LPARAM) {
  Default();
  Invalidate();
  return TRUE;
}

// ---- Settings dialog -----------------------------------------------------

BEGIN_MESSAGE_MAP(CSettingsDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGED, CSettingsDialog::IDC_PAGE_TREE, CSettingsDialog::OnTreeSelChanged)
ON_COMMAND(ID_HELP, CSettingsDialog::OnPreferenceHelp)
END_MESSAGE_MAP()

CSettingsDialog::CSettingsDialog(CWnd* pParent) : CDialog(IDD, pParent), m_pNotifyWnd(pParent) {
  // The table size can only be set while the map is empty, hence here.
  m_wndMap.InitHashTable(17);
}

CSettingsDialog::~CSettingsDialog() {
  // Frees pages still registered, such as when the dialog was never opened. After DestroyPages has
  // run the list is empty and nothing happens.
  if (m_pInfo.GetSize()) DestroyPages();
}

void CSettingsDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_TREE, m_TreeCtrl);
  DDX_Control(pDX, IDC_CAPTION_BAR, m_CaptionBarCtrl);
  DDX_Control(pDX, IDC_PAGE_FRAME, m_PageFrame);
}

// Registers a page and creates its object, but not yet its window. Null comes back when the dialog
// is already open, but also for an entry without a page class or whose object is no window; such
// an entry is still listed.
CWnd* CSettingsDialog::AddPage(CRuntimeClass* pWndClass, const char* pCaption, UINT nID, CWnd* pDlgParent,
                               const char* pInfo) {
  if (GetSafeHwnd()) return nullptr;  // the tree is built once, at opening
  auto* info = new _PageInfo;
  info->nID = nID;
  info->csCaption = pCaption ? pCaption : "";
  info->csInfoText = pInfo ? pInfo : "";
  info->pWndParent = pDlgParent;
  if (pWndClass) {
    CObject* obj = pWndClass->CreateObject();
    CWnd* wnd = obj && obj->IsKindOf(RUNTIME_CLASS(CWnd)) ? static_cast<CWnd*>(obj) : nullptr;
    if (obj && !wnd) delete obj;  // not a window: listed without a page
    info->pWnd = wnd;
    // Remembers that the page is not a dialog, which decides how CreatePage builds it and whether
    // DestroyPages deletes it.
    info->bViewClass = wnd && !wnd->IsKindOf(RUNTIME_CLASS(CDialog));
  }
  m_pInfo.Add(info);
  return info->pWnd;
}

CWnd* CSettingsDialog::AddPage(CRuntimeClass* pWndClass, const char* pCaption, UINT nID,
                               const char* pParentCaption) {
  // Tested here as well, because the other overload would add nothing and the parent caption would
  // land on the last existing record.
  if (GetSafeHwnd()) return nullptr;
  CWnd* wnd = AddPage(pWndClass, pCaption, nID, (CWnd*)nullptr, nullptr);
  auto* info = (_PageInfo*)m_pInfo.GetAt(m_pInfo.GetSize() - 1);
  info->csParentCaption = pParentCaption ? pParentCaption : "";
  return wnd;
}

BOOL CSettingsDialog::Create() { return CDialog::Create(IDD, nullptr); }

BOOL CSettingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_PageFrame.GetWindowRect(&m_FrameRect);
  ScreenToClient(&m_FrameRect);
  // Two pixels in on each side, in client coordinates, so that a page lies inside the frame's
  // border.
  m_FrameRect.DeflateRect(2, 2);
  SetWindowText(m_csTitle);
  m_CaptionBarCtrl.m_nFontWeight = FW_BOLD;
  m_CaptionBarCtrl.m_nFontSize = 14;
  m_CaptionBarCtrl.m_strFontName = "Verdana";
  // Logo text and fonts are set before the band's first paint, which caches them.
  m_CaptionBarCtrl.SetConstantText(m_csLogoText);
  InitTreeCtrl();
  ExpandTree();
  if (m_pInfo.GetSize() > 0) ShowPage(GetPage(0));
  // Opened by a program's own start-up as well as by a command: in front of
  // every other window and active either way.
  BringWindowToTop();
  SetForegroundWindow();
  return TRUE;
}

// Inserts the items in one pass in the order of registration, so a parent has to be added before
// its children; a child whose parent isn't found goes to the top level. A parent window takes
// precedence over a parent caption.
void CSettingsDialog::InitTreeCtrl() {
  for (INT_PTR i = 0; i < m_pInfo.GetSize(); ++i) {
    auto* info = (_PageInfo*)m_pInfo.GetAt(i);
    HTREEITEM parent = TVI_ROOT;
    void* found = nullptr;
    if (info->pWndParent && m_wndMap.Lookup(info->pWndParent, found)) {
      parent = (HTREEITEM)found;
    } else if (!info->csParentCaption.IsEmpty()) {
      // FindItem answers the first item when nothing matches: top level then.
      HTREEITEM byCaption = FindItem(info->csParentCaption);
      if (byCaption && m_TreeCtrl.GetItemText(byCaption).CompareNoCase(info->csParentCaption) == 0)
        parent = byCaption;
    }
    HTREEITEM item = m_TreeCtrl.InsertItem(info->csCaption, parent, TVI_LAST);
    m_TreeCtrl.SetItemData(item, (DWORD_PTR)info);
    if (info->pWnd) m_wndMap.SetAt(info->pWnd, item);
  }
}

void CSettingsDialog::ExpandBranch(HTREEITEM hItem) {
  for (HTREEITEM it = hItem; it; it = m_TreeCtrl.GetNextSiblingItem(it)) {
    if (m_TreeCtrl.ItemHasChildren(it)) {
      m_TreeCtrl.Expand(it, TVE_EXPAND);
      ExpandBranch(m_TreeCtrl.GetChildItem(it));
    }
  }
}

void CSettingsDialog::ExpandTree() {
  ExpandBranch(m_TreeCtrl.GetRootItem());
  if (HTREEITEM sel = m_TreeCtrl.GetSelectedItem()) m_TreeCtrl.EnsureVisible(sel);
}

// Steps through the tree in display order: first child, else next sibling, else the next sibling
// of the nearest ancestor that has one. For A with children B and C, followed by D, it gives A, B,
// C, D and then null.
HTREEITEM CSettingsDialog::GetNextItemCOrS(HTREEITEM hItem) {
  if (!hItem) return nullptr;
  if (HTREEITEM child = m_TreeCtrl.GetChildItem(hItem)) return child;
  for (HTREEITEM it = hItem; it; it = m_TreeCtrl.GetParentItem(it))
    if (HTREEITEM next = m_TreeCtrl.GetNextSiblingItem(it)) return next;
  return nullptr;
}

// An unknown or null window yields the first root item, so a result does not prove a match.
HTREEITEM CSettingsDialog::FindItem(CWnd* pWnd) {
  void* item = nullptr;
  if (pWnd && m_wndMap.Lookup(pWnd, item)) return (HTREEITEM)item;
  return m_TreeCtrl.GetRootItem();
}

HTREEITEM CSettingsDialog::FindItem(const CString& caption) {
  HTREEITEM root = m_TreeCtrl.GetRootItem();
  for (HTREEITEM it = root; it; it = GetNextItemCOrS(it))
    if (m_TreeCtrl.GetItemText(it).CompareNoCase(caption) == 0) return it;
  return root;
}

void CSettingsDialog::CreatePage(const _PageInfo* pInfo) {
  if (!pInfo || !pInfo->pWnd || pInfo->pWnd->GetSafeHwnd()) return;
  if (!pInfo->bViewClass) {
    auto* dlg = static_cast<CDialog*>(pInfo->pWnd);
    if (dlg->Create(pInfo->nID, this)) dlg->ModifyStyle(WS_CAPTION, 0);
  } else if (CreateWnd(pInfo->pWnd)) {
    pInfo->pWnd->ModifyStyle(WS_BORDER | WS_THICKFRAME, 0);
  }
}

BOOL CSettingsDialog::CreateWnd(CWnd* pWnd, CCreateContext* pContext) {
  CCreateContext empty = {};
  // A zeroed context stands in, so that Create gets a valid pointer in either case.
  if (!pContext) pContext = &empty;
  return pWnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), this, 0, pContext);
}

void CSettingsDialog::ShowPage(const _PageInfo* pInfo, UINT nShow) {
  if (!pInfo) return;
  // Blanked first, so the band stays empty when a page is being hidden or its window can't be
  // created.
  m_CaptionBarCtrl.SetWindowText("");
  m_CaptionBarCtrl.SetInfoText("");
  if (pInfo->pWnd) {
    if (!pInfo->pWnd->GetSafeHwnd()) {
      CreatePage(pInfo);
      if (!pInfo->pWnd->GetSafeHwnd()) return;
      // Placed right after the tree in the Z order, which is also the tab order, so Tab goes from
      // the tree into the page.
      pInfo->pWnd->SetWindowPos(&m_TreeCtrl, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      pInfo->pWnd->MoveWindow(m_FrameRect.left, m_FrameRect.top, m_FrameRect.Width(), m_FrameRect.Height());
      // A view normally gets this message from its frame window; here there is none to send it.
      if (pInfo->bViewClass) pInfo->pWnd->SendMessage(WM_INITIALUPDATE, 0, 0);
    }
    pInfo->pWnd->ShowWindow(nShow);
    if (nShow != SW_SHOW) return;
    pInfo->pWnd->SetFocus();
    HTREEITEM item = FindItem(pInfo->pWnd);
    // Selecting the item comes back through OnTreeSelChanged into ShowPage. The check ends that
    // loop, as the item is already selected the second time.
    if (item && m_TreeCtrl.GetSelectedItem() != item) m_TreeCtrl.SelectItem(item);
  } else if (nShow != SW_SHOW) {
    return;
  }
  m_CaptionBarCtrl.SetWindowText(pInfo->csCaption);
  m_CaptionBarCtrl.SetInfoText(pInfo->csInfoText);
  // The focus ends on the tree, so the arrow keys go on moving from page to page.
  m_TreeCtrl.SetFocus();
}

void CSettingsDialog::OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
  // Hiding must come before showing: each ShowPage call blanks the band, and only the showing one
  // fills it again.
  if (nm->itemOld.hItem) ShowPage((const _PageInfo*)m_TreeCtrl.GetItemData(nm->itemOld.hItem), SW_HIDE);
  if (nm->itemNew.hItem) ShowPage((const _PageInfo*)m_TreeCtrl.GetItemData(nm->itemNew.hItem), SW_SHOW);
  *pResult = 0;
}

const _PageInfo* CSettingsDialog::SelectedPage() const {
  HTREEITEM sel = m_TreeCtrl.GetSafeHwnd() ? m_TreeCtrl.GetSelectedItem() : nullptr;
  return sel ? (const _PageInfo*)m_TreeCtrl.GetItemData(sel) : nullptr;
}

void CSettingsDialog::OnOK() {
  for (INT_PTR i = 0; i < m_pInfo.GetSize(); ++i) {
    auto* info = (_PageInfo*)m_pInfo.GetAt(i);
    // Pages never opened have no controls to read, so only those with a window are asked for their
    // data.
    if (info->pWnd && info->pWnd->GetSafeHwnd()) info->pWnd->UpdateData(TRUE);
  }
  if (m_pNotifyWnd) {
    // The notify window gets 1 for OK and 2 for Cancel, and the dialog stays open until something
    // else closes it. Posting lets this handler return before the message is handled.
    m_pNotifyWnd->PostMessage(WM_SETTINGS_CLOSE, 1, 0);
    return;
  }
  m_bClickedOk = TRUE;
  DestroyPages();
  EndDialog(IDOK);
}

void CSettingsDialog::OnCancel() {
  if (m_pNotifyWnd) {
    m_pNotifyWnd->PostMessage(WM_SETTINGS_CLOSE, 2, 0);
    return;
  }
  DestroyPages();
  EndDialog(IDCANCEL);
}

BOOL CSettingsDialog::DestroyPages() {
  for (INT_PTR i = 0; i < m_pInfo.GetSize(); ++i) {
    auto* info = (_PageInfo*)m_pInfo.GetAt(i);
    if (info->pWnd) {
      if (info->pWnd->GetSafeHwnd()) {
        info->pWnd->DestroyWindow();
        // Dialog pages are ours to delete; other windows delete themselves
        // when their window goes.
        if (!info->bViewClass) delete info->pWnd;
      } else {
        delete info->pWnd;
      }
    }
    delete info;
  }
  // Emptying both the list and the map makes a second call harmless and drops pointers to the
  // deleted pages.
  m_pInfo.RemoveAll();
  m_wndMap.RemoveAll();
  return TRUE;
}

BOOL CSettingsDialog::PreTranslateMessage(MSG* pMsg) {
  // Keys other than Tab go straight to IsDialogMessage unless OK or Cancel has the focus. VK_TAB
  // equals the tab character, so one test serves both messages.
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR) && pMsg->wParam != VK_TAB) {
    CWnd* focus = GetFocus();
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    bool onButton = focus && ((ok && focus->m_hWnd == ok->m_hWnd) || (cancel && focus->m_hWnd == cancel->m_hWnd));
    if (!onButton) return IsDialogMessage(pMsg);
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CSettingsDialog::OnPreferenceHelp() {
  const _PageInfo* info = SelectedPage();
  if (!info || !info->pWnd || !info->pWnd->GetSafeHwnd()) return;
  NMHDR nm = {};
  nm.hwndFrom = m_hWnd;
  nm.idFrom = IDD;
  nm.code = kPageHelpCode;
  // Sent, not posted, because nm lives on this stack frame and has to last until the page has
  // handled it.
  info->pWnd->SendMessage(WM_NOTIFY, IDD, (LPARAM)&nm);
}
