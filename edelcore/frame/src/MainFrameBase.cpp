#include "MainFrameBase.h"

#include <afxdesk.h>
#include <win/registry.h>
#include <win/regtxn.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "BCMenu.h"
#include "FrameHostQuery.h"
#include "BaseDoc.h"
#include "ChangeViewWnd.h"
#include "ClrCtrls.h"
#include "DrawFallOnChk.h"
#include "NoInpChk.h"
#include "DataListViewBase.h"
#include "LeftViewBase.h"
#include "UtilityView.h"
#include "ViewData.h"
#include "widgets/ExcuteAndWait.h"

IMPLEMENT_DYNCREATE(CMainFrameBase, CFrameWnd)

namespace {
// A second instance of the document program finds the running one's frame
// by this window property.
const char kFrameProp[] = "DocDesk";

enum : UINT {
  IDR_MAINFRAME = 25004,
  IDB_TOOLBARCOLOR = 25083,
  IDI_FRAME = 25100,
  IDB_LOCALSOURCE = 25002,
  IDB_SERVERSOURCE = 25003,
  ID_PANE_STANDARD = 61446,
  ID_PANE_DATASOURCE = 61447,
  ID_IDLE_TEXT = 57345,
};

const UINT kIndicators[] = {ID_SEPARATOR, 59142, 59137, ID_PANE_STANDARD, ID_PANE_DATASOURCE, 59139};

// The settings a closing window writes (placement, bars, pane sizes, column
// widths) reach the store as one group: one commit instead of one per
// value, each of which waits for the disk. Without a settings store, or
// while another group is open, every write goes on its own as before.
class SettingsGroup {
 public:
  SettingsGroup() {
    CWinApp* pApp = AfxGetApp();
    m_hKey = pApp ? pApp->GetAppRegistryKey() : nullptr;
    if (m_hKey && win::RegBeginTransaction(m_hKey) != ERROR_SUCCESS) {
      RegCloseKey(m_hKey);
      m_hKey = nullptr;
    }
  }
  // Closing the key commits the group.
  ~SettingsGroup() {
    if (m_hKey) RegCloseKey(m_hKey);
  }
  SettingsGroup(const SettingsGroup&) = delete;
  SettingsGroup& operator=(const SettingsGroup&) = delete;

 private:
  HKEY m_hKey = nullptr;
};

const TOOLBAR_TEXT_INFO kToolBarText[] = {
    {0, "一覧"},      {2, "標題追加"},  {3, "標題削除"}, {4, "追加"},     {5, "削除"},
    {7, "ｴｸｽﾌﾟﾛｰﾗ"},  {9, "入力"},      {10, "重複"},      {12, "日常管理"}, {13, "新規作成"},
};

CMainFrameBase::ASSISTDLGPROC g_pfnAssistDlg = nullptr;
FRAMEHOSTQUERYPROC g_pfnHostQuery = nullptr;
// Another program asks the document program which construction it has open.
const UINT WM_QUERY_CONNUMBER = 6124;

// The pictures of the data source pane are drawn on the pane's face: the
// colour of their top left pixel is their transparent colour.
void MapTransparent(CBitmap& bitmap) {
  if (!bitmap.GetSafeHandle()) return;
  BITMAP bm = {};
  bitmap.GetBitmap(&bm);
  CDC dc;
  if (!dc.CreateCompatibleDC(nullptr)) return;
  CBitmap* pOld = dc.SelectObject(&bitmap);
  COLORREF crKey = dc.GetPixel(0, 0);
  COLORREF crFace = ::GetSysColor(COLOR_BTNFACE);
  for (int y = 0; y < bm.bmHeight; ++y)
    for (int x = 0; x < bm.bmWidth; ++x)
      if (dc.GetPixel(x, y) == crKey) dc.SetPixel(x, y, crFace);
  dc.SelectObject(pOld);
}
}  // namespace

CMainFrameBase::CMainFrameBase() : m_pLeftViewBase(nullptr), m_mapViewIndex(10) { m_mapViewIndex.InitHashTable(17); }

CMainFrameBase::~CMainFrameBase() {
  delete m_pBaseWnd;
  delete m_pMainWnd;
  delete m_pRightWnd;
  delete m_pBottomWnd;
  delete m_pLeftWnd;
  delete m_pMenu;
  for (CDrawFallOnList* pList : m_pFallOnLists) delete pList;
  delete m_pNoInpList;
}

CMainFrameBase* CMainFrameBase::GetThreadMainFrame() {
  CWinThread* pThread = AfxGetThread();
  CWnd* pMain = pThread ? pThread->GetMainWnd() : AfxGetMainWnd();
  return DYNAMIC_DOWNCAST(CMainFrameBase, pMain);
}

void CMainFrameBase::SetAssistDlgProc(ASSISTDLGPROC pfn) { g_pfnAssistDlg = pfn; }
void SetFrameHostQueryProc(FRAMEHOSTQUERYPROC pfn) { g_pfnHostQuery = pfn; }

BOOL CMainFrameBase::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
BOOL CMainFrameBase::OnCommand(WPARAM wParam, LPARAM lParam) { return CFrameWnd::OnCommand(wParam, lParam); }
// Ctrl+A in an edit selects the edit's whole text, as in every edit on the
// desktop; the accelerator table's Ctrl+A (every row of the list) is for the
// lists and would otherwise take the key from the edit, so that typing
// appended to the old text.
static bool IsEditWindow(HWND h) {
  char cls[32] = "";
  return h && ::GetClassName(h, cls, sizeof cls) && strcmp(cls, "Edit") == 0;
}
BOOL CMainFrameBase::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) &&
      !(::GetKeyState(VK_SHIFT) & 0x8000) && !(::GetKeyState(VK_MENU) & 0x8000)) {
    HWND hFocus = ::GetFocus();
    if (IsEditWindow(hFocus)) {
      ::SendMessage(hFocus, EM_SETSEL, 0, -1);
      return TRUE;
    }
  }
  return CFrameWnd::PreTranslateMessage(pMsg);
}
LRESULT CMainFrameBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_QUERY_CONNUMBER && g_pfnHostQuery) return g_pfnHostQuery(message, wParam, lParam);
  return CFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- Creation ----------------------------------------------------------------------

int CMainFrameBase::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;

  if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY |
                                 CBRS_SIZE_DYNAMIC,
                             CRect(1, 1, 1, 1), AFX_IDW_TOOLBAR) ||
      !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
    return -1;
  m_wndToolBar.SetFullColorImage(IDB_TOOLBARCOLOR, RGB(255, 0, 255), 34, 27);
  m_wndToolBar.InitToolBarText(kToolBarText, static_cast<int>(sizeof kToolBarText / sizeof kToolBarText[0]),
                               CSize(34, 27));
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  EnableDocking(CBRS_ALIGN_ANY);
  m_wndToolBar.SetWindowText("ツールバー");
  DockControlBar(&m_wndToolBar);

  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(sizeof kIndicators / sizeof kIndicators[0])))
    return -1;
  m_wndStatusBar.SetPaneInfo(3, ID_PANE_STANDARD, SBPS_NORMAL, 260);
  m_wndStatusBar.SetPaneInfo(4, ID_PANE_DATASOURCE, SBPS_NORMAL, 120);
  StatusBarMessage(nullptr);

  if (CWinApp* pApp = AfxGetApp()) m_bToolBarWithText = pApp->GetProfileInt("Setting", "ToolBerWithText", 1);
  if (!m_bToolBarWithText) ChangeToolBar(0);
  LoadBarState("ControlBar");

  if (HICON hIcon = AfxGetApp() ? AfxGetApp()->LoadIcon(IDI_FRAME) : nullptr) SetIcon(hIcon, TRUE);
  SetProp(kFrameProp, reinterpret_cast<HANDLE>(1));
  m_nSnapFlg = GetWindowSnapFlg();

  m_bmpLocal.LoadBitmap(IDB_LOCALSOURCE);
  m_bmpServer.LoadBitmap(IDB_SERVERSOURCE);
  MapTransparent(m_bmpLocal);
  MapTransparent(m_bmpServer);

  if (m_pLeftWnd && m_pLeftWnd->GetSafeHwnd())
    if (auto* pLeft = DYNAMIC_DOWNCAST(CLeftViewBase, m_pLeftWnd->GetPane(0, 0))) m_pLeftViewBase = pLeft;
  return 0;
}

int CMainFrameBase::CreateSplitterWnd(CRuntimeClass* pLeftViewClass, CCreateContext* pContext) {
  if (!pLeftViewClass || !pContext) return 0;
  CBaseDoc* pDoc = DYNAMIC_DOWNCAST(CBaseDoc, pContext->m_pCurrentDoc);
  int bDefSize = pDoc ? pDoc->GetStartWinSizeFlg() : 0;
  m_pBaseWnd = new CChangeViewWnd(bDefSize, "Base");
  m_pBaseWnd->Create(this, nullptr, RUNTIME_CLASS(CUtilityView), pContext, 0, AFX_IDW_PANE_FIRST);
  m_pMainWnd = m_pBaseWnd->AddSubDivision(0, nullptr, nullptr, pContext, 1, "Main");
  m_pLeftWnd = m_pMainWnd->AddSubDivision(0, pLeftViewClass, RUNTIME_CLASS(CAssistView), pContext, 0, "Left");
  m_pRightWnd = m_pMainWnd->AddSubDivision(1, nullptr, nullptr, pContext, 0, "Right");
  m_pBottomWnd = m_pRightWnd->AddSubDivision(1, nullptr, nullptr, pContext, 0, "Bottom");
  return 1;
}

int CMainFrameBase::AddDataView(CString strDataName, CRuntimeClass* pListClass, CRuntimeClass* pInputClass,
                                CRuntimeClass* pOrgFileClass, CCreateContext* pContext) {
  if (!m_pRightWnd || !m_pBottomWnd) return 0;
  m_pRightWnd->AddView(0, pListClass, pContext);
  CWnd* pList = m_pRightWnd->GetViewPtr(0, m_pRightWnd->GetViewCnt(0) - 1);
  if (auto* pData = dynamic_cast<CViewData*>(pList)) pData->SetDataName(strDataName);
  else if (auto* pListView = DYNAMIC_DOWNCAST(CDataListViewBase, pList)) pListView->SetDataName(strDataName);

  m_pBottomWnd->AddView(0, pInputClass, pContext);
  CWnd* pInput = m_pBottomWnd->GetViewPtr(0, m_pBottomWnd->GetViewCnt(0) - 1);
  if (pInput) pInput->SendMessage(WM_FRAME_SETLISTVIEW, reinterpret_cast<WPARAM>(pList));

  int nNum = m_pBottomWnd->AddView(1, pOrgFileClass, pContext);
  CWnd* pOrgFile = m_pBottomWnd->GetViewPtr(1, nNum);
  if (pOrgFile) pOrgFile->SendMessage(WM_FRAME_SETINPUTVIEW, reinterpret_cast<WPARAM>(pInput));
  if (pInput) pInput->SendMessage(WM_FRAME_SETORGFILEVIEW, reinterpret_cast<WPARAM>(pOrgFile));
  m_mapViewIndex.SetAt(strDataName, nNum);
  return 1;
}

// ---- Views -----------------------------------------------------------------------------

CLeftViewBase* CMainFrameBase::GetLeftViewBase() { return m_pLeftViewBase; }

CBaseDoc* CMainFrameBase::GetDoc() {
  CDocument* pDoc = GetActiveDocument();
  if (!pDoc && m_pLeftViewBase) pDoc = m_pLeftViewBase->CView::GetDocument();
  return DYNAMIC_DOWNCAST(CBaseDoc, pDoc);
}

CUtilityView* CMainFrameBase::GetUtilityView() {
  if (!m_pBaseWnd || !m_pBaseWnd->GetSafeHwnd() || m_pBaseWnd->GetRowCount() < 2) return nullptr;
  return DYNAMIC_DOWNCAST(CUtilityView, m_pBaseWnd->GetPane(1, 0));
}

CAssistView* CMainFrameBase::GetAssistView() {
  if (!m_pLeftWnd || !m_pLeftWnd->GetSafeHwnd() || m_pLeftWnd->GetRowCount() < 2) return nullptr;
  return DYNAMIC_DOWNCAST(CAssistView, m_pLeftWnd->GetPane(1, 0));
}

int CMainFrameBase::GetViewNum(CString strDataName) {
  int nNum = 0;
  if (!m_mapViewIndex.Lookup(strDataName, nNum)) nNum = 0;
  return nNum;
}

CDataListViewBase* CMainFrameBase::GetDataListViewFromNum(int nNum) {
  if (!m_pRightWnd || nNum < 0 || nNum >= m_pRightWnd->GetViewCnt(0)) return nullptr;
  return DYNAMIC_DOWNCAST(CDataListViewBase, m_pRightWnd->GetViewPtr(0, nNum));
}

CDataListViewBase* CMainFrameBase::GetDataListView(CString strDataName) {
  return GetDataListViewFromNum(GetViewNum(strDataName));
}

CView* CMainFrameBase::GetInputView(CString strDataName) {
  return m_pBottomWnd ? DYNAMIC_DOWNCAST(CView, m_pBottomWnd->GetViewPtr(0, GetViewNum(strDataName))) : nullptr;
}

CView* CMainFrameBase::GetOrgFileView(CString strDataName) {
  return m_pBottomWnd ? DYNAMIC_DOWNCAST(CView, m_pBottomWnd->GetViewPtr(1, GetViewNum(strDataName))) : nullptr;
}

CDataListViewBase* CMainFrameBase::GetShowDataListView() {
  // A frame without the split layout shows its active view.
  if (!m_pRightWnd) return DYNAMIC_DOWNCAST(CDataListViewBase, GetActiveView());
  return m_pLeftViewBase ? GetDataListView(m_pLeftViewBase->GetSelectedItemDataName()) : nullptr;
}
CView* CMainFrameBase::GetShowInputView() {
  return m_pLeftViewBase ? GetInputView(m_pLeftViewBase->GetSelectedItemDataName()) : nullptr;
}
CView* CMainFrameBase::GetShowOrgFileView() {
  return m_pLeftViewBase ? GetOrgFileView(m_pLeftViewBase->GetSelectedItemDataName()) : nullptr;
}

// ---- Placement, heights and status -------------------------------------------------

int CMainFrameBase::GetWindowSnapFlg() {
  HKEY hKey = nullptr;
  if (::RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zelk Arden Inc.\\NxOstrel\\MAIN\\OPTIONS", 0, KEY_READ, &hKey) !=
      ERROR_SUCCESS)
    return 1;
  DWORD dwValue = 1, dwType = 0, dwSize = sizeof dwValue;
  LONG lResult = ::RegQueryValueEx(hKey, "WINDOWSNAP", nullptr, &dwType, reinterpret_cast<LPBYTE>(&dwValue), &dwSize);
  ::RegCloseKey(hKey);
  if (lResult != ERROR_SUCCESS || dwType != REG_DWORD || dwSize != sizeof dwValue) return 1;
  return dwValue != 0 ? 1 : 0;
}

namespace {

struct WorkAreas {
  std::vector<CRect> rects;
};

BOOL CALLBACK AddWorkArea(HMONITOR hMonitor, HDC, LPRECT, LPARAM lParam) {
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  if (::GetMonitorInfo(hMonitor, &mi)) reinterpret_cast<WorkAreas*>(lParam)->rects.push_back(CRect(mi.rcWork));
  return TRUE;
}

// The work areas of the desktop's screens, the primary one first.
std::vector<CRect> DesktopWorkAreas() {
  CRect rcPrimary;
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcPrimary, 0) || rcPrimary.IsRectEmpty())
    rcPrimary.SetRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  WorkAreas areas;
  areas.rects.push_back(rcPrimary);
  ::EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas.rects;
}

// The frame is never smaller than this (or its work area, when that is
// smaller still): its bars and panes need the room.
const int kMinFrameWidth = 480, kMinFrameHeight = 360;

}  // namespace

CRect CMainFrameBase::DefaultWindowRect() {
  // Centred in the primary work area, at most 1024 x 738 and never larger
  // than the work area.
  CRect rcWork = DesktopWorkAreas().front();
  int cx = std::min(rcWork.Width(), 1024), cy = std::min(rcWork.Height(), 738);
  int left = rcWork.left + (rcWork.Width() - cx) / 2, top = rcWork.top + (rcWork.Height() - cy) / 2;
  return CRect(left, top, left + cx, top + cy);
}

CRect CMainFrameBase::FitWindowRect(const CRect& rcStored) {
  CRect rc(rcStored);
  rc.NormalizeRect();
  if (rc.Width() <= 0 || rc.Height() <= 0) return DefaultWindowRect();
  // The screen the rectangle lies on most; none (a placement from a screen
  // that is gone, or from a larger one) gives the primary screen.
  std::vector<CRect> areas = DesktopWorkAreas();
  CRect rcWork = areas.front();
  long long best = 0;
  for (const CRect& area : areas) {
    CRect hit;
    if (!hit.IntersectRect(&rc, &area)) continue;
    long long size = static_cast<long long>(hit.Width()) * hit.Height();
    if (size > best) best = size, rcWork = area;
  }
  if (best == 0) {
    // Nothing of it is visible: the stored size at the standard place.
    CPoint ptDef = DefaultWindowRect().CenterPoint(), ptOwn = rc.CenterPoint();
    rc.OffsetRect(ptDef.x - ptOwn.x, ptDef.y - ptOwn.y);
  }
  // No larger than the work area, no smaller than the frame needs, and
  // wholly inside the work area.
  int cx = std::min(std::max(rc.Width(), std::min(kMinFrameWidth, rcWork.Width())), rcWork.Width());
  int cy = std::min(std::max(rc.Height(), std::min(kMinFrameHeight, rcWork.Height())), rcWork.Height());
  int left = std::max(rcWork.left, std::min(rc.left, rcWork.right - cx));
  int top = std::max(rcWork.top, std::min(rc.top, rcWork.bottom - cy));
  return CRect(left, top, left + cx, top + cy);
}

int CMainFrameBase::RestoreWindow() {
  CBaseDoc* pDoc = GetDoc();
  if (!(pDoc && pDoc->GetStartWinSizeFlg())) {
    LPBYTE pData = nullptr;
    UINT nBytes = 0;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->GetProfileBinary("Placement", "Placement", &pData, &nBytes)) {
      WINDOWPLACEMENT wp = {};
      bool bValid = nBytes == sizeof wp;
      if (bValid) memcpy(&wp, pData, sizeof wp);
      delete[] pData;
      CRect rc(wp.rcNormalPosition);
      // A stored rectangle without area (an empty or foreign value) is no
      // placement; one that lies off the screens of this desktop, or that
      // came from a larger screen, is brought onto them.
      if (bValid && rc.Width() > 0 && rc.Height() > 0) {
        MoveWindow(FitWindowRect(rc), FALSE);
        return wp.showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
      }
    }
  }
  MoveWindow(DefaultWindowRect(), FALSE);
  return SW_SHOWNORMAL;
}

void CMainFrameBase::SaveWindowSize() {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(&wp)) return;
  if (CWinApp* pApp = AfxGetApp())
    pApp->WriteProfileBinary("Placement", "Placement", reinterpret_cast<LPBYTE>(&wp), sizeof wp);
}

int CMainFrameBase::SaveViewHeight(CString strDataName) {
  if (!m_pRightWnd || !m_pBottomWnd || strDataName.IsEmpty()) return 0;
  CBaseDoc* pDoc = GetDoc();
  if (pDoc && pDoc->GetStartWinSizeFlg()) return 0;
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return 0;
  int cy = 0, cyMin = 0;
  CString strEntry;
  m_pRightWnd->GetRowInfo(0, cy, cyMin);
  strEntry.Format("DataListHeight_%s", static_cast<LPCTSTR>(strDataName));
  pApp->WriteProfileInt("Size", strEntry, cy);
  m_pBottomWnd->GetRowInfo(0, cy, cyMin);
  strEntry.Format("InputViewHeight_%s", static_cast<LPCTSTR>(strDataName));
  pApp->WriteProfileInt("Size", strEntry, cy);
  return 0;
}

// The standard height of the input row: tall enough for the whole page of
// the kind's input view (its tab strip, page and scroll bar in this
// system's fonts), as far as the original-file row below keeps its least
// height; never below the given height.
int CMainFrameBase::FittingInputHeight(const CString& strDataName, int nList, int nInput) {
  CView* pView = GetInputView(strDataName);
  if (!pView || !pView->GetSafeHwnd()) return nInput;
  const LRESULT need = pView->SendMessage(InputViewSizeMessage());
  if (need == 0) return nInput;
  const int cx = LOWORD(need), cy = HIWORD(need);
  // The pane's frame around its client area, and a horizontal scroll bar
  // when the page is wider than the pane.
  CRect rcWindow, rcClient;
  pView->GetWindowRect(&rcWindow);
  pView->GetClientRect(&rcClient);
  int nFrame = std::max(0, rcWindow.Height() - rcClient.Height());
  if ((pView->GetStyle() & WS_HSCROLL) != 0) nFrame -= ::GetSystemMetrics(SM_CYHSCROLL);
  if (nFrame <= 0) nFrame = 2;
  int nWant = cy + nFrame;
  if (rcWindow.Width() > 0 && cx > rcWindow.Width() - nFrame) nWant += ::GetSystemMetrics(SM_CYHSCROLL);
  // The room of the right column below the data list; the original-file
  // row keeps 100 pixels of it.
  CRect rcRight;
  m_pRightWnd->GetClientRect(&rcRight);
  const int nRoom = rcRight.Height() - nList - 100;
  if (nRoom > 0) nWant = std::min(nWant, nRoom);
  return std::max(nInput, nWant);
}

int CMainFrameBase::SetViewHeight(CString strDataName) {
  if (!m_pRightWnd || !m_pBottomWnd || strDataName.IsEmpty()) return 0;
  CBaseDoc* pDoc = GetDoc();
  bool bStandard = pDoc && pDoc->GetStartWinSizeFlg();
  CWinApp* pApp = AfxGetApp();
  int nList = 150, nInput = 200;
  bool bStored = false;
  if (!bStandard && pApp) {
    CString strEntry;
    strEntry.Format("DataListHeight_%s", static_cast<LPCTSTR>(strDataName));
    nList = pApp->GetProfileInt("Size", strEntry, 150);
    strEntry.Format("InputViewHeight_%s", static_cast<LPCTSTR>(strDataName));
    nInput = pApp->GetProfileInt("Size", strEntry, -1);
    bStored = nInput >= 0;
    if (!bStored) nInput = 200;
  }
  if (bStandard || !bStored) nInput = FittingInputHeight(strDataName, nList, nInput);
  m_pRightWnd->SetRowInfo(0, nList, 100);
  m_pRightWnd->RecalcLayout();
  m_pBottomWnd->SetRowInfo(0, nInput, 100);
  m_pBottomWnd->RecalcLayout();
  return 1;
}

void CMainFrameBase::StatusBarMessage(const char* pszText) {
  if (!m_wndStatusBar.GetSafeHwnd()) return;
  CString strText;
  if (pszText) {
    strText = pszText;
  } else if (!strText.LoadString(ID_IDLE_TEXT)) {
    strText = "レディ";
  }
  m_wndStatusBar.SetPaneText(0, strText);
}

void CMainFrameBase::EraseStatusMessage() {
  if (!m_wndStatusBar.GetSafeHwnd()) return;
  if (m_wndStatusBar.GetPaneText(0).Find("読み込み中") >= 0) StatusBarMessage(nullptr);
}

void CMainFrameBase::ChangeToolBar(int bWithText) {
  if (!m_wndToolBar.GetSafeHwnd()) return;
  m_wndToolBar.ChangeBarSize(bWithText, CSize(34, 27));
  if (m_wndToolBar.IsFloating()) m_wndToolBar.RefreshFloatingBar(bWithText);
  RecalcLayout();
}

void CMainFrameBase::OnSettingChange(UINT uFlags, LPCTSTR lpszSection) {
  CFrameWnd::OnSettingChange(uFlags, lpszSection);
  // The bar's font or the data source may have changed with the settings.
  m_strPaneBlanks.Empty();
  m_bPaneServerRead = false;
  if (!m_wndToolBar.GetSafeHwnd()) return;
  m_wndToolBar.InitToolBarText(kToolBarText, static_cast<int>(sizeof kToolBarText / sizeof kToolBarText[0]),
                               CSize(34, 27));
  ChangeToolBar(m_bToolBarWithText);
}

void CFrameStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) {
  CStatusBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
  if (auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, pTarget)) pFrame->UpdateStatusPanes();
}

void CMainFrameBase::UpdateStatusPanes() {
  if (!m_wndStatusBar.GetSafeHwnd()) return;
  // The two data panes take their texts from the update handlers.
  const UINT ids[] = {ID_PANE_STANDARD, ID_PANE_DATASOURCE};
  for (UINT nID : ids) {
    int nIndex = m_wndStatusBar.CommandToIndex(nID);
    if (nIndex < 0) continue;
    CCmdUI ui;
    ui.m_nID = nID;
    ui.m_nIndex = nIndex;
    ui.DoUpdate(this, FALSE);
    if (ui.m_bTextSet && m_wndStatusBar.GetPaneText(nIndex) != ui.m_strText)
      m_wndStatusBar.SetPaneText(nIndex, ui.m_strText);
  }
  DrawDataSourcePane();
}

void CMainFrameBase::OnUpdateStandard(CCmdUI* pCmdUI) {
  CBaseDoc* pDoc = GetDoc();
  pCmdUI->SetText(pDoc ? pDoc->ShowCriterion() : CString());
}

const CString& CMainFrameBase::PaneServerName() {
  // The data source's settings change rarely (a data source dialog of the
  // photo program): a few seconds late is soon enough for the pane.
  const DWORD kKeepMs = 5000;
  DWORD dwNow = ::GetTickCount();
  if (!m_bPaneServerRead || dwNow - m_dwPaneServerTick >= kKeepMs) {
    CString strServer;
    GetServerName(strServer);
    m_strPaneServer = strServer;
    m_dwPaneServerTick = dwNow;
    m_bPaneServerRead = true;
  }
  return m_strPaneServer;
}

void CMainFrameBase::OnUpdateDataSource(CCmdUI* pCmdUI) {
  const CString& strServer = PaneServerName();
  // Six blanks keep the name clear of the pane's picture; where the bar's
  // font has narrower blanks, as many more as the picture needs.
  if (m_strPaneBlanks.IsEmpty()) {
    CString strBlanks = "      ";
    BITMAP bm = {};
    if (m_bmpLocal.GetSafeHandle() && m_wndStatusBar.GetSafeHwnd() && m_bmpLocal.GetBitmap(&bm)) {
      CClientDC dc(&m_wndStatusBar);
      CFont* pOld = dc.SelectObject(m_wndStatusBar.GetFont());
      while (dc.GetTextExtent(strBlanks).cx < bm.bmWidth + 8 && strBlanks.GetLength() < 40) strBlanks += " ";
      dc.SelectObject(pOld);
    }
    m_strPaneBlanks = strBlanks;
  }
  pCmdUI->SetText(m_strPaneBlanks + strServer);
}

void CMainFrameBase::DrawDataSourcePane() {
  int nIndex = m_wndStatusBar.CommandToIndex(ID_PANE_DATASOURCE);
  if (nIndex < 0) return;
  const CString& strServer = PaneServerName();
  CBitmap* pBitmap = strServer == "(ローカル)" ? &m_bmpLocal : &m_bmpServer;
  if (!pBitmap->GetSafeHandle()) return;
  // The panes after the stretching first one keep their widths from the
  // right edge, a gap of two pixels apart.
  CRect rc;
  m_wndStatusBar.GetClientRect(&rc);
  int nRight = rc.right;
  for (int i = m_wndStatusBar.GetCount() - 1; i >= nIndex; --i) {
    UINT nID = 0, nStyle = 0;
    int cx = 0;
    m_wndStatusBar.GetPaneInfo(i, nID, nStyle, cx);
    rc.right = nRight;
    rc.left = nRight - cx;
    nRight = rc.left - 2;
  }
  rc.DeflateRect(1, 1);
  BITMAP bm = {};
  pBitmap->GetBitmap(&bm);
  CRect rcBitmap(rc.left, rc.top, rc.left + bm.bmWidth, rc.top + bm.bmHeight);
  if (!m_wndSourceBitmap.GetSafeHwnd() &&
      !m_wndSourceBitmap.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, rcBitmap, &m_wndStatusBar, 0xFFFE))
    return;
  if (m_wndSourceBitmap.GetBitmap() != static_cast<HBITMAP>(pBitmap->GetSafeHandle()))
    m_wndSourceBitmap.SetBitmap(static_cast<HBITMAP>(pBitmap->GetSafeHandle()));
  CRect rcNow;
  m_wndSourceBitmap.GetWindowRect(&rcNow);
  m_wndStatusBar.ScreenToClient(&rcNow);
  if (rcNow != rcBitmap) m_wndSourceBitmap.MoveWindow(&rcBitmap);
}

void CMainFrameBase::DrawBitmap(CDC* pDC, CBitmap* pBitmap, CRect rc, int bCentre) {
  if (!pDC || !pBitmap || !pBitmap->GetSafeHandle()) return;
  BITMAP bm = {};
  pBitmap->GetBitmap(&bm);
  if (bCentre) {
    CPoint pt = rc.CenterPoint();
    rc = CRect(pt.x - bm.bmWidth / 2, pt.y - bm.bmHeight / 2, pt.x - bm.bmWidth / 2 + bm.bmWidth,
               pt.y - bm.bmHeight / 2 + bm.bmHeight);
  }
  CDC dcMem;
  if (!dcMem.CreateCompatibleDC(pDC)) return;
  CBitmap* pOld = dcMem.SelectObject(pBitmap);
  pDC->BitBlt(rc.left, rc.top, rc.Width(), rc.Height(), &dcMem, 0, 0, SRCCOPY);
  dcMem.SelectObject(pOld);
}

// ---- Progress -----------------------------------------------------------------------------

int CMainFrameBase::StartProgressDlg(CString strCaption) {
  if (m_pProgressDlg) EndProgressDlg();
  auto* pDlg = new CProgressBarDlg(this);
  if (!pDlg) return 0;
  if (!pDlg->Create(CProgressBarDlg::IDD, this)) {
    delete pDlg;
    return 0;
  }
  m_pProgressDlg = pDlg;
  pDlg->ShowWindow(SW_SHOW);
  pDlg->m_Progress.SetRange(0, 100);
  pDlg->m_Progress.SetPos(0);
  pDlg->m_Progress.SetStep(1);
  pDlg->SetWindowText(strCaption);
  pDlg->UpdateWindow();
  EnableWindow(FALSE);
  return 1;
}

void CMainFrameBase::EndProgressDlg() {
  if (auto* pDlg = static_cast<CProgressBarDlg*>(m_pProgressDlg)) {
    pDlg->m_Progress.SetPos(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pDlg->DestroyWindow();
    delete pDlg;
    m_pProgressDlg = nullptr;
    EnableWindow(TRUE);
  }
  SetForegroundWindow();
}

void CMainFrameBase::ProgressUp(int nPos) {
  if (auto* pDlg = static_cast<CProgressBarDlg*>(m_pProgressDlg)) pDlg->StepTo(nPos);
}

int CMainFrameBase::ProgressFunction(long lFrame, int nPos) {
  if (!lFrame) return -1;
  // The frame's address is handed over as the long of the callback; on
  // this system a long holds a pointer.
  auto* pFrame = reinterpret_cast<CMainFrameBase*>(lFrame);
  pFrame->ProgressUp(nPos);
  // Keeps the windows painted; keyboard and mouse input is dropped meanwhile,
  // everything else (posted commands, timers, quit) stays queued.
  CProgressBarDlg::PumpPaintMessages();
  return -1;
}

// ---- Menus ----------------------------------------------------------------------------------

HMENU CMainFrameBase::NewMenu(int nIconStrip, int nMenuId) {
  auto* pMenu = new BCMenu;
  if (!pMenu->LoadMenu(static_cast<UINT>(nMenuId))) {
    delete pMenu;
    return nullptr;
  }
  pMenu->LoadToolbar(static_cast<UINT>(nIconStrip));
  HMENU hMenu = pMenu->Detach();
  delete m_pMenu;
  m_pMenu = pMenu;
  return hMenu;
}

namespace {
// The menu kit here draws its items itself in either style; the switches
// are kept for the modules that set them.
int g_nMenuStyleXp = 1;
}  // namespace

void CMainFrameBase::OnViewMenustyleNormal() { g_nMenuStyleXp = 0; }
void CMainFrameBase::OnViewMenustyleXp() { g_nMenuStyleXp = 1; }

// ---- Window and input-control messages -------------------------------------------------

void CMainFrameBase::OnSizing(UINT fwSide, LPRECT pRect) {
  CFrameWnd::OnSizing(fwSide, pRect);
  if (!m_nSnapFlg) return;
  m_wndSnap.m_bEnabled = TRUE;
  m_wndSnap.SnapSizeToMonitor(pRect);
}

void CMainFrameBase::OnWindowPosChanging(WINDOWPOS* lpwndpos) {
  CFrameWnd::OnWindowPosChanging(lpwndpos);
  if (!m_nSnapFlg) return;
  m_wndSnap.m_bEnabled = TRUE;
  m_wndSnap.SnapMoveToMonitor(this, lpwndpos);
}

// An input control wrote the user's text into the data tree. The document
// keeps its own flag: closing the window always saves the tree, so the class
// library's flag stays clear and the close never asks whether to save.
LRESULT CMainFrameBase::OnDocModified(WPARAM, LPARAM) {
  CDocument* pDoc = GetActiveDocument();
  if (!pDoc) pDoc = GetDoc();
  if (auto* pBase = DYNAMIC_DOWNCAST(CBaseDoc, pDoc)) pBase->DocModified(1);
  return 0;
}

LRESULT CMainFrameBase::OnOpenAssistDlg(WPARAM wParam, LPARAM) {
  auto* pData = reinterpret_cast<assist_data*>(wParam);
  if (!pData || !pData->pHistory || !pData->pCandidate || !g_pfnAssistDlg) return 0;
  g_pfnAssistDlg(pData, this);
  return 0;
}

LRESULT CMainFrameBase::OnActiveExplain(WPARAM, LPARAM) {
  if (CUtilityView* pView = GetUtilityView()) pView->SelectTab("解説・履歴・入力候補");
  return 0;
}

LRESULT CMainFrameBase::OnShowExplain(WPARAM wParam, LPARAM) {
  if (CAssistView* pView = GetAssistView()) pView->ShowExplain(reinterpret_cast<assist_data*>(wParam));
  return 0;
}

void CMainFrameBase::OnClose() {
  {
    SettingsGroup group;
    SaveWindowSize();
    SaveBarState("ControlBar");
    if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) m_pBaseWnd->SaveToRegistry();
    if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt("Setting", "ToolBerWithText", m_bToolBarWithText);
  }
  // The document is saved from here (a failed save asks the user): no group
  // is held open meanwhile.
  CFrameWnd::OnClose();
}

BOOL CMainFrameBase::DestroyWindow() {
  // The views write their sizes and column widths as they go.
  SettingsGroup group;
  return CFrameWnd::DestroyWindow();
}

void CMainFrameBase::OnDestroy() {
  // The list height of the selected binder, while the views still exist.
  if (m_pLeftViewBase && m_pLeftViewBase->GetSafeHwnd()) m_pLeftViewBase->SaveSelectedItemViewHeight();
  CFrameWnd::OnDestroy();
  if (CBaseDoc* pDoc = GetDoc())
    if (m_pBaseWnd) m_pBaseWnd->SetDefSizeFlg(pDoc->GetStartWinSizeFlg());
  if (m_pProgressDlg) {
    m_pProgressDlg->DestroyWindow();
    delete m_pProgressDlg;
    m_pProgressDlg = nullptr;
  }
  RemoveProp(kFrameProp);
  m_pLeftViewBase = nullptr;
}
