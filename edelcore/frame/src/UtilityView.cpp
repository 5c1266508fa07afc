/*
 * Hosts property sheets inside view panes and supplies the plain views and list used beside them.
 * CUtilityView carries a sheet of three pages and forwards list, tab and path calls to them;
 * CAssistView carries one page with an explanation text and scrolls when the pane is too small.
 * Both create their sheet once in OnInitialUpdate through CreateChildSheet, refit it with FitSheet
 * on each size change, and take HINT_START_PROCESS in OnUpdate as the signal to start. CEmptyView
 * paints a blank pane, and CEmptyListCtrl shows a note while it has no items.
 */
#include "UtilityView.h"

#include <algorithm>
#include <widgets/SheetInPane.h>

#include "BaseDoc.h"
#include "ClrCtrls.h"
#include "DrawFallOnPage.h"
#include "MainFrameBase.h"
#include "NoInpChkPage.h"
#include "NodeOb.h"

namespace {
// Shared by the whole process and read only in the CUtilitySheet constructor, so SetFilePageClass
// has to come before the sheet is made.
CRuntimeClass* g_pFilePageClass = nullptr;

enum { IDD_DAILYFOLDER = 25042 };

// The first update makes every page's window, then shows the page that was
// active before.
void CreatePages(CPropertySheet& sheet) {
  int nActive = sheet.GetActiveIndex();
  // A page gets its window on first activation. Without this round, a page not yet opened would
  // have no controls to fill; CNoInpChkPage, for one, drops its data when its list has no window.
  for (int i = 0; i < sheet.GetPageCount(); ++i) sheet.SetActivePage(i);
  sheet.SetActivePage(nActive < 0 ? 0 : nActive);
}

// A sheet inside a view fills the rectangle: its tab control with a small
// margin, the pages the tab's display area. A sheet in a pane has no OK or
// Cancel button.
void FitSheet(CPropertySheet& sheet, const CRect& rc) {
  if (!sheet.m_hWnd) return;
  sheet.MoveWindow(&rc);
  HideSheetButtons(sheet);
  CTabCtrl* pTab = sheet.GetTabControl();
  if (!pTab || !pTab->GetSafeHwnd()) return;
  // The tab control is a child of the sheet, so its rectangle starts at 0, 0 and not at rc's
  // corner: a 300 x 200 sheet gives 2, 2, 298, 198.
  CRect rcTab(0, 0, rc.Width(), rc.Height());
  rcTab.DeflateRect(2, 2);
  // A pane 4 pixels wide or high has nothing left after the margin, and the children keep their
  // former places.
  if (rcTab.Width() <= 0 || rcTab.Height() <= 0) return;
  pTab->MoveWindow(&rcTab);
  CRect rcPage = rcTab;
  // FALSE turns the control's outer rectangle into its display area, below the row of tabs. The
  // result is in sheet coordinates, which is what the pages need as children of the sheet.
  pTab->AdjustRect(FALSE, &rcPage);
  for (int i = 0; i < sheet.GetPageCount(); ++i)
    if (CPropertyPage* pPage = sheet.GetPage(i); pPage && pPage->m_hWnd) pPage->MoveWindow(&rcPage);
}

// A tab's text, read up to 255 characters.
CString TabText(CTabCtrl* pTab, int nIndex) {
  char szText[256] = {};
  TCITEM item = {};
  item.mask = TCIF_TEXT;
  item.pszText = szText;
  // One less than the buffer, so the last byte stays zero. A longer title comes back cut and no
  // longer equals the full title in SelectTab.
  item.cchTextMax = 255;
  return pTab->GetItem(nIndex, &item) ? CString(szText) : CString();
}

void CreateChildSheet(CPropertySheet& sheet, CWnd* pParent, DWORD dwExtraStyle) {
  // The header flags are read when the sheet is created, so they have to be set before Create.
  sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
  sheet.m_psh.dwFlags &= ~PSH_HASHELP;
  sheet.Create(pParent, WS_CHILD | WS_VISIBLE, 0);
  sheet.ModifyStyle(0, dwExtraStyle);
  // Lets the Tab key move into the controls inside the sheet instead of treating the sheet as a
  // single control.
  sheet.ModifyStyleEx(0, WS_EX_CONTROLPARENT);
  sheet.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  CreatePages(sheet);
}
}  // namespace

// ---- Utility sheet and view ---------------------------------------------------

IMPLEMENT_DYNAMIC(CUtilitySheet, CPropertySheet)

CUtilitySheet::CUtilitySheet() : CPropertySheet("解説・履歴・入力候補") {
  m_pFilePage = nullptr;
  if (g_pFilePageClass) m_pFilePage = dynamic_cast<CPropertyPage*>(g_pFilePageClass->CreateObject());
  // A plain page takes the first place when no page class has been registered.
  if (!m_pFilePage) m_pFilePage = new CPropertyPage(IDD_DAILYFOLDER);
  m_pDrawFallOnPage = new CDrawFallOnPage;
  m_pNoInpChkPage = new CNoInpChkPage;
  // The order of these calls is the order of the tabs.
  AddPage(m_pFilePage);
  AddPage(m_pDrawFallOnPage);
  AddPage(m_pNoInpChkPage);
}

CUtilitySheet::~CUtilitySheet() {
  // The window goes while the page objects still exist, so that their WM_DESTROY handlers can run;
  // CNoInpChkPage frees its line records there. The pages come from new and the sheet deletes them
  // itself.
  if (m_hWnd) DestroyWindow();
  delete m_pFilePage;
  delete m_pDrawFallOnPage;
  delete m_pNoInpChkPage;
}

IMPLEMENT_DYNCREATE(CUtilityView, CView)

BEGIN_MESSAGE_MAP(CUtilityView, CView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CUtilityView::CUtilityView() {
  m_crFace = ::GetSysColor(COLOR_BTNFACE);
  m_brush.CreateSolidBrush(m_crFace);
}

CUtilityView::~CUtilityView() = default;

void CUtilityView::SetFilePageClass(CRuntimeClass* pClass) { g_pFilePageClass = pClass; }
CRuntimeClass* CUtilityView::GetFilePageClass() { return g_pFilePageClass; }

void CUtilityView::OnDraw(CDC*) {}

BOOL CUtilityView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  pDC->FillRect(&rc, &m_brush);
  // TRUE tells Windows the background is done, so the class brush does not paint over it.
  return TRUE;
}

void CUtilityView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // The initial update can come again for the same view, and the sheet must not be created twice.
  if (m_sheet.m_hWnd) return;
  CreateChildSheet(m_sheet, this, WS_TABSTOP | 0x0002L /* DS_SYSMODAL */);
  // Size messages that came before the sheet existed were ignored by ReSizeCtrl, so the first fit
  // is made here.
  ReSizeCtrl();
}

void CUtilityView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    // The hint is used up here and does not reach the base class, whose OnUpdate would repaint the
    // view.
    StartProcess();
    return;
  }
  CView::OnUpdate(pSender, lHint, pHint);
}

void CUtilityView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  ReSizeCtrl();
}

void CUtilityView::OnDestroy() {
  // Only the window goes here; the sheet object and its pages last until the view is destroyed.
  if (m_sheet.m_hWnd) m_sheet.DestroyWindow();
  CView::OnDestroy();
}

void CUtilityView::ReSizeCtrl() {
  if (!m_sheet.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  FitSheet(m_sheet, rc);
}

CPropertyPage* CUtilityView::GetFilePage() { return m_sheet.GetFilePage(); }

// Null when the page does not implement CFilePageLink, as with the plain page; the path calls then
// return an empty string or do nothing.
CFilePageLink* CUtilityView::GetFilePageLink() { return dynamic_cast<CFilePageLink*>(m_sheet.GetFilePage()); }

CString CUtilityView::GetFilePagePath() {
  CFilePageLink* pLink = GetFilePageLink();
  return pLink ? pLink->GetOpenPath() : CString();
}

void CUtilityView::SetFilePathPath(CString strPath) {
  if (CFilePageLink* pLink = GetFilePageLink()) pLink->SetOpenPath(strPath);
}

void CUtilityView::SelectTab(CString strTitle) {
  CTabCtrl* pTab = m_sheet.m_hWnd ? m_sheet.GetTabControl() : nullptr;
  if (!pTab) return;
  for (int i = 0; i < pTab->GetItemCount(); ++i)
    if (TabText(pTab, i) == strTitle) m_sheet.SetActivePage(i);
}

CString CUtilityView::GetActiveTabText() {
  CTabCtrl* pTab = m_sheet.m_hWnd ? m_sheet.GetTabControl() : nullptr;
  int nIndex = m_sheet.GetActiveIndex();
  return pTab && nIndex >= 0 ? TabText(pTab, nIndex) : CString();
}

void CUtilityView::ShowFallOnList(CDrawFallOnList* p1, CDrawFallOnList* p2, CDrawFallOnList* p3, CDrawFallOnList* p4,
                                  CDrawFallOnList* p5) {
  m_sheet.GetDrawFallOnPage()->ShowFallOnList(p1, p2, p3, p4, p5);
}

void CUtilityView::DelFallOnList() { m_sheet.GetDrawFallOnPage()->DelFallOnList(); }

void CUtilityView::ShowNoInpList(CNoInpList* pList) { m_sheet.GetNoInpChkPage()->ShowNoInpList(pList); }

void CUtilityView::DelNoInpList() { m_sheet.GetNoInpChkPage()->DelNoInpList(); }

void CUtilityView::StartProcess() {
  CFilePageLink* pLink = GetFilePageLink();
  if (pLink) pLink->CreateDailyFolder();
  // The path is taken over only from a document derived from CBaseDoc; with another or no document
  // the page keeps its path.
  if (auto* pDoc = DYNAMIC_DOWNCAST(CBaseDoc, GetDocument())) SetFilePathPath(pDoc->GetFilePagePathOption());
  ReSizeCtrl();
}

// ---- Explanation page, sheet and the assist view -------------------------------

IMPLEMENT_DYNAMIC(CExpPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CExpPage, CPropertyPage)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CExpPage::CExpPage() : CPropertyPage(IDD) {}

void CExpPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEXT, m_ctrlText);
}

BOOL CExpPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  PlaceText();
  return TRUE;
}

void CExpPage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  PlaceText();
}

// The text box keeps one pixel from each edge of the page.
void CExpPage::PlaceText() {
  // The first WM_SIZE can come before DDX_Control has attached the text box; OnInitDialog places
  // it afterwards.
  if (!m_ctrlText.m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  rc.DeflateRect(1, 1);
  m_ctrlText.MoveWindow(&rc);
  Invalidate();
}

IMPLEMENT_DYNAMIC(CExpSheet, CPropertySheet)

CExpSheet::CExpSheet() : CPropertySheet("解説") { AddPage(&m_page); }

IMPLEMENT_DYNCREATE(CAssistView, CScrollView)

BEGIN_MESSAGE_MAP(CAssistView, CScrollView)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CAssistView::CAssistView() = default;

CAssistView::~CAssistView() {
  // If the view's window went first, it took the sheet's window along and m_hWnd is null.
  // Otherwise the window must go before m_sheet and the page inside it are destroyed.
  if (m_sheet.m_hWnd) m_sheet.DestroyWindow();
}

void CAssistView::OnDraw(CDC*) {}

void CAssistView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  if (m_sheet.m_hWnd) return;
  CreateChildSheet(m_sheet, this, WS_TABSTOP);
  SetScrollSizes(MM_TEXT, m_sheet.m_sizeMin);
  ResizeSheet();
}

void CAssistView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    StartProcess();
    return;
  }
  CScrollView::OnUpdate(pSender, lHint, pHint);
}

void CAssistView::StartProcess() {}

void CAssistView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  if (m_sheet.m_hWnd) {
    SetScrollSizes(MM_TEXT, m_sheet.m_sizeMin);
    ResizeSheet();
  }
}

void CAssistView::ResizeSheet() {
  if (!m_sheet.m_hWnd) return;
  // The sheet is a real child window, so scrolling is done by moving it. With a client area of 300
  // x 200, m_sizeMin of 400 x 150 and a scroll position of 50, 0, it is 400 x 200 and runs from
  // -50, 0 to 350, 200.
  CPoint pt = GetScrollPosition();
  CRect rc;
  GetClientRect(&rc);
  int cx = std::max<int>(rc.Width(), m_sheet.m_sizeMin.cx);
  int cy = std::max<int>(rc.Height(), m_sheet.m_sizeMin.cy);
  FitSheet(m_sheet, CRect(-pt.x, -pt.y, -pt.x + cx, -pt.y + cy));
}

// A null node gives the same lines with empty values, so callers get a text in either case.
CString CAssistView::ExplainText(CNodeOb* pExplain) {
  CString strItem, strRank, strType, strSize, strNote1, strNote2;
  if (pExplain) {
    pExplain->GetChildText("item_name", &strItem);
    pExplain->GetChildText("rank", &strRank);
    pExplain->GetChildText("show_type", &strType);
    pExplain->GetChildText("show_size", &strSize);
    pExplain->GetChildText("note1", &strNote1);
    pExplain->GetChildText("note2", &strNote2);
  }
  CString strBody, strText;
  // The size goes before the type here, unlike the order of reading above; the arguments must
  // follow the labels.
  strBody.Format(" 重要度 : %s\r\n 文字数 : %s\r\n ﾃﾞｰﾀ表現 : %s\r\n 記入例 : %s\r\n 備考 : %s\r\n",
                 static_cast<LPCTSTR>(strRank), static_cast<LPCTSTR>(strSize), static_cast<LPCTSTR>(strType),
                 static_cast<LPCTSTR>(strNote1), static_cast<LPCTSTR>(strNote2));
  // strBody goes in as an argument and not as the format, so a percent sign in a note stays plain
  // text.
  strText.Format("\n 項目名 : %s\r\n%s", static_cast<LPCTSTR>(strItem), static_cast<LPCTSTR>(strBody));
  return strText;
}

void CAssistView::ShowExplain(assist_data* pData) {
  // Null data leaves the present text standing, while data with bExplainOn off ends with an empty
  // box.
  if (!pData) return;
  SetText(ExplainText(pData->pExplain));
  if (!pData->bExplainOn) SetText("");
}

void CAssistView::ClearExplain() { SetText(""); }

void CAssistView::SetText(CString strText) {
  // Text set before the page has its window is dropped, not kept for later.
  if (m_sheet.m_page.m_ctrlText.m_hWnd) m_sheet.m_page.m_ctrlText.SetWindowText(strText);
}

CString CAssistView::GetText() {
  CString s;
  if (m_sheet.m_page.m_ctrlText.m_hWnd) m_sheet.m_page.m_ctrlText.GetWindowText(s);
  return s;
}

// ---- Empty view and list -----------------------------------------------------------

IMPLEMENT_DYNCREATE(CEmptyView, CScrollView)

BEGIN_MESSAGE_MAP(CEmptyView, CScrollView)
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEmptyView::CEmptyView() { m_brush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE)); }

CEmptyView::~CEmptyView() = default;

void CEmptyView::OnInitialUpdate() {
  CScrollView::OnInitialUpdate();
  SetScrollSizes(MM_TEXT, CSize(100, 100));
}

void CEmptyView::OnDraw(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The scroll view has shifted the drawing origin, so the client rectangle is converted first:
  // scrolled down by 30, its top becomes 30 and the fill still covers what is visible.
  pDC->DPtoLP(&rc);
  pDC->FillRect(&rc, &m_brush);
}

BOOL CEmptyView::OnEraseBkgnd(CDC* pDC) {
  CRect rc;
  GetClientRect(&rc);
  // The erase context is not shifted by scrolling, so client coordinates serve as they are.
  pDC->FillRect(&rc, &m_brush);
  return TRUE;
}

IMPLEMENT_DYNAMIC(CEmptyListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CEmptyListCtrl, CListCtrl)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CEmptyListCtrl::CEmptyListCtrl() = default;
CEmptyListCtrl::~CEmptyListCtrl() = default;

LRESULT CEmptyListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, so that UpdateNote sees the item count, header and
  // size that result from it.
  LRESULT lResult = CListCtrl::WindowProc(message, wParam, lParam);
  switch (message) {
    case LVM_INSERTITEM:
    case LVM_DELETEITEM:
    case LVM_DELETEALLITEMS:
    case LVM_INSERTCOLUMN:
    case LVM_DELETECOLUMN:
    case WM_SIZE:
      UpdateNote();
      break;
    default:
      break;
  }
  return lResult;
}

// The empty area: below the header's items, where the first row would be,
// plus 20 pixels.
void CEmptyListCtrl::UpdateNote() {
  if (!m_hWnd) return;
  bool bEmpty = GetItemCount() == 0;
  if (!m_note.GetSafeHwnd()) {
    // The note is made only when the list is first found empty; a list that has had rows
    // throughout never creates it.
    if (!bEmpty) return;
    // Created without WS_VISIBLE and with no size, so it appears only after it has been placed
    // below.
    m_note.Create("ABCDE", WS_CHILD | SS_CENTER | SS_NOPREFIX, CRect(0, 0, 0, 0), this, 0xFFFF);
    m_note.SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(ANSI_VAR_FONT))));
  }
  if (!bEmpty) {
    m_note.ShowWindow(SW_HIDE);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  // The header of a report list is one line of the list's font high, with
  // its edges.
  CHeaderCtrl* pHeader = GetHeaderCtrl();
  if ((GetStyle() & LVS_TYPEMASK) == LVS_REPORT && !(GetStyle() & LVS_NOCOLUMNHEADER) && pHeader &&
      pHeader->GetItemCount() > 0) {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(GetFont());
    TEXTMETRIC tm = {};
    dc.GetTextMetrics(&tm);
    dc.SelectObject(pOld);
    // With a font 16 pixels high, the header takes 20 and the note starts at 40; without a header
    // it starts at 20.
    rc.top += tm.tmHeight + 4;
  }
  rc.top += 20;
  // In a list 30 pixels high a top of 40 would lie below the bottom; the note then gets height 0
  // instead of a negative one.
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  m_note.MoveWindow(&rc);
  // Shows the note without activating it, so the focus stays where the user is working.
  m_note.ShowWindow(SW_SHOWNA);
}

HBRUSH CEmptyListCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The note is a child of the list and asks it for its colours; the window colours replace the
  // grey a static control would have. The system owns the returned brush, so it must not be
  // deleted.
  if (pWnd && pWnd->GetSafeHwnd() == m_note.GetSafeHwnd()) {
    pDC->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    pDC->SetBkColor(::GetSysColor(COLOR_WINDOW));
    return ::GetSysColorBrush(COLOR_WINDOW);
  }
  return CListCtrl::OnCtlColor(pDC, pWnd, nCtlColor);
}
