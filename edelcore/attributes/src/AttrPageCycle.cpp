// The steps that every attribute page shares.
#include "AttrPageCycle.h"

#include <afxcmn.h>
#include <afxdlgs.h>

#include <cstring>

#include "BaseDoc.h"
#include "ClrCtrls.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "SheetBases.h"

namespace attrpage {

namespace {
const UINT kGetTabControl = WM_USER + 116;  // the property sheet's tab control

// Calls the control's own operation, whichever of the three it is.
template <typename F>
void OnCtrl(CWnd* pWnd, F f) {
  // The lambda is generic, so it is compiled once per class and the call binds to that class's own
  // member, such as CClrComboBox::SetCtrlInfo, which also fills the list. Null or a window of
  // another class is passed over.
  if (auto* p = DYNAMIC_DOWNCAST(CClrEdit, pWnd)) f(p);
  else if (auto* p = DYNAMIC_DOWNCAST(CClrComboBox, pWnd)) f(p);
  else if (auto* p = DYNAMIC_DOWNCAST(CClrDateTimeCtrl, pWnd)) f(p);
}
}  // namespace

// Tests the sheet against four sheet classes and takes the trees of the first match. The values go
// in by position, as control, explanation, history and candidate tree, so their order must follow
// the members of Trees. Null or a sheet of another class gives the default Trees.
Trees SheetTrees(CWnd* pSheet) {
  Trees t;
  if (auto* p = DYNAMIC_DOWNCAST(CDrawingSheetBase, pSheet)) {
    t = {p->GetDrawingCtrlData(), p->GetDrawingExplainData(), p->GetDrawingHistoryData(),
         p->GetDrawingCandidateData()};
  } else if (auto* p = DYNAMIC_DOWNCAST(CMeetSheetBase, pSheet)) {
    t = {p->GetMeetCtrlData(), p->GetMeetExplainData(), p->GetMeetHistoryData(), p->GetMeetCandidateData()};
  } else if (auto* p = DYNAMIC_DOWNCAST(COthrsSheetBase, pSheet)) {
    t = {p->GetOthrsCtrlData(), p->GetOthrsExplainData(), p->GetOthrsHistoryData(), p->GetOthrsCandidateData()};
  } else if (auto* p = DYNAMIC_DOWNCAST(CPlanSheetBase, pSheet)) {
    t = {p->GetPlanCtrlData(), p->GetPlanExplainData(), p->GetPlanHistoryData(), p->GetPlanCandidateData()};
  }
  return t;
}

// The controls inherit from an MFC class and from CCtrlInfo, so a CWnd pointer is first cast to
// the concrete class, and the return then adjusts the address to the CCtrlInfo part. Null means
// the window is none of the three classes.
CCtrlInfo* InfoOf(CWnd* pWnd) {
  if (auto* p = DYNAMIC_DOWNCAST(CClrEdit, pWnd)) return p;
  if (auto* p = DYNAMIC_DOWNCAST(CClrComboBox, pWnd)) return p;
  if (auto* p = DYNAMIC_DOWNCAST(CClrDateTimeCtrl, pWnd)) return p;
  return nullptr;
}

// Names are set first because a control finds its own element in a tree by its name. The controls
// keep copies of the explanation, history and candidate elements, so new entries reach the trees
// through SaveLists. A null tree skips its pass.
void StartControls(const CtrlEntry* pEntries, int nCount, const Trees& trees) {
  for (int i = 0; i < nCount; ++i)
    if (CCtrlInfo* p = InfoOf(pEntries[i].pWnd)) p->SetCtrlName(pEntries[i].pszName);
  if (trees.pCtrl)
    for (int i = 0; i < nCount; ++i) OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->SetCtrlInfo(trees.pCtrl); });
  if (trees.pExplain)
    for (int i = 0; i < nCount; ++i)
      if (pEntries[i].nLists & kExplain) OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->SetExplainData(trees.pExplain); });
  if (trees.pHistory)
    for (int i = 0; i < nCount; ++i)
      if (pEntries[i].nLists & kHistory) OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->SetHistoryData(trees.pHistory); });
  if (trees.pCandidate)
    for (int i = 0; i < nCount; ++i)
      if (pEntries[i].nLists & kCandidate)
        OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->SetCandidateData(trees.pCandidate); });
}

// StartControls has to run first with a control tree, since a control without a data path ignores
// SetDataToCtrl.
void BindControls(const CtrlEntry* pEntries, int nCount, CNodeOb* pData) {
  if (!pData) return;
  for (int i = 0; i < nCount; ++i)
    if (pEntries[i].bBound) OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->SetDataToCtrl(pData); });
}

// Returns the first bound entry whose path equals strPath exactly, case included. With bNumber the
// control number must match too; without it, the first of several controls on the same path wins.
CWnd* FindByPath(const CtrlEntry* pEntries, int nCount, const CString& strPath, int nNumber, bool bNumber) {
  for (int i = 0; i < nCount; ++i) {
    if (!pEntries[i].bBound) continue;
    CCtrlInfo* p = InfoOf(pEntries[i].pWnd);
    if (!p || std::strcmp(p->GetDataPath(), strPath) != 0) continue;
    if (bNumber && p->GetCtrlNum() != nNumber) continue;
    return pEntries[i].pWnd;
  }
  return nullptr;
}

// The page is activated before the focus is set, because a property page's window, and its
// controls with it, may not exist until the page is first shown. The result is 1 for a non-null
// control, even if it could not take the focus.
int ShowControl(CPropertyPage* pPage, CWnd* pParentSheet, CWnd* pCtrl) {
  if (!pCtrl) return 0;
  if (auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, pParentSheet)) pSheet->SetActivePage(pPage);
  if (::IsWindow(pCtrl->GetSafeHwnd())) pCtrl->SetFocus();
  return 1;
}

// An unknown path gives a null control, so the result is 0 and the active page stays as it is.
int SelectByPath(CPropertyPage* pPage, CWnd* pParentSheet, const CtrlEntry* pEntries, int nCount,
                 const CString& strPath, int nNumber, bool bNumber) {
  return ShowControl(pPage, pParentSheet, FindByPath(pEntries, nCount, strPath, nNumber, bNumber));
}

void ReadOnlyControls(const CtrlEntry* pEntries, int nCount, int bReadOnly) {
  for (int i = 0; i < nCount; ++i)
    if (CCtrlInfo* p = InfoOf(pEntries[i].pWnd)) p->SetReadOnlyCtrl(bReadOnly);
}

// Writes the controls' own list copies back into the trees, under the same list flags that
// StartControls used to hand them out.
void SaveLists(const CtrlEntry* pEntries, int nCount, const Trees& trees) {
  if (trees.pHistory)
    for (int i = 0; i < nCount; ++i)
      if (pEntries[i].nLists & kHistory) OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->GetHistoryData(trees.pHistory); });
  if (trees.pCandidate)
    for (int i = 0; i < nCount; ++i)
      if (pEntries[i].nLists & kCandidate)
        OnCtrl(pEntries[i].pWnd, [&](auto* c) { c->GetCandidateData(trees.pCandidate); });
}

void HighlightTab(CPropertyPage* pPage, CWnd* pParentSheet, BOOL bOn) {
  auto* pSheet = DYNAMIC_DOWNCAST(CPropertySheet, pParentSheet);
  if (!pSheet || !::IsWindow(pSheet->GetSafeHwnd())) return;
  int nIndex = pSheet->GetPageIndex(pPage);
  // The index is negative when the page does not belong to this sheet.
  if (nIndex < 0) return;
  // The sheet's answer to its tab control request; the sheet object knows
  // its tab control as well.
  HWND hTab = reinterpret_cast<HWND>(pSheet->SendMessage(kGetTabControl));
  if (!hTab) {
    CTabCtrl* pTab = pSheet->GetTabControl();
    hTab = pTab ? pTab->GetSafeHwnd() : nullptr;
  }
  if (hTab) ::SendMessage(hTab, TCM_HIGHLIGHTITEM, static_cast<WPARAM>(nIndex), MAKELONG(bOn ? 1 : 0, 0));
}

CMainFrameBase* Frame() { return CMainFrameBase::GetThreadMainFrame(); }

CBaseDoc* Doc() {
  CMainFrameBase* pFrame = Frame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}

CString Criterion() {
  CBaseDoc* pDoc = Doc();
  return pDoc ? pDoc->Criterion() : CString();
}

// The comparison is exact and case-sensitive; an empty or differently cased code gives false.
bool IsCivilStandard(const CString& strCode) {
  return strCode == "TERRAK" || strCode == "AGRINTERRAK" || strCode == "HARBOTERRAK";
}

// The frame object can exist while its window does not, so the window is tested before the view is
// asked for.
CDataListViewBase* ShownDataList() {
  CMainFrameBase* pFrame = Frame();
  return pFrame && ::IsWindow(pFrame->GetSafeHwnd()) ? pFrame->GetShowDataListView() : nullptr;
}

void RefreshShownList() {
  if (CDataListViewBase* pView = ShownDataList()) pView->UpdateSelectedItemText();
}

void ShowCtrls(CWnd* pPage, std::initializer_list<int> ids, bool bShow) {
  for (int id : ids)
    if (CWnd* p = pPage->GetDlgItem(id)) p->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void EnableCtrls(CWnd* pPage, std::initializer_list<int> ids, bool bEnable) {
  for (int id : ids)
    if (CWnd* p = pPage->GetDlgItem(id)) p->EnableWindow(bEnable ? TRUE : FALSE);
}

// An empty id list gives true.
bool AllExist(CWnd* pPage, std::initializer_list<int> ids) {
  for (int id : ids)
    if (!pPage->GetDlgItem(id)) return false;
  return true;
}

CNodeOb* EtcCtrlData() {
  CBaseDoc* pDoc = Doc();
  return pDoc ? pDoc->GetCtrlData(CString("etc")) : nullptr;
}

CNodeOb* EtcExplainData() {
  CBaseDoc* pDoc = Doc();
  return pDoc ? pDoc->GetExplainData(CString("etc")) : nullptr;
}

// Moves the window to its stored normal rectangle and returns the state to show it in: 3 if it was
// stored maximized, 1 for another state, 0 if nothing usable was stored. It does not show the
// window itself.
int RestorePlacement(CWnd* pWnd, const char* pszEntry) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return 0;
  LPBYTE pData = nullptr;
  UINT nSize = 0;
  if (!pApp->GetProfileBinary("Placement", pszEntry, &pData, &nSize) || !pData) return 0;
  int nShow = 0;
  // The entry is a raw WINDOWPLACEMENT as SavePlacement wrote it, so data of another size is
  // ignored.
  if (nSize == sizeof(WINDOWPLACEMENT)) {
    WINDOWPLACEMENT wp;
    std::memcpy(&wp, pData, sizeof wp);
    const RECT& r = wp.rcNormalPosition;
    // An empty or inverted rectangle is skipped. Left 100 and right 900 give a width of 800.
    if (r.right > r.left && r.bottom > r.top) pWnd->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    nShow = wp.showCmd == SW_SHOWMAXIMIZED ? 3 : 1;
  }
  // GetProfileBinary allocates the buffer with new[] and leaves it to the caller to free.
  delete[] pData;
  return nShow;
}

void SavePlacement(CWnd* pWnd, const char* pszEntry) {
  CWinApp* pApp = AfxGetApp();
  if (!pApp || !::IsWindow(pWnd->GetSafeHwnd())) return;
  WINDOWPLACEMENT wp;
  std::memset(&wp, 0, sizeof wp);
  // GetWindowPlacement requires the length to be filled in before the call.
  wp.length = sizeof wp;
  if (!pWnd->GetWindowPlacement(&wp)) return;
  pApp->WriteProfileBinary("Placement", pszEntry, reinterpret_cast<LPBYTE>(&wp), sizeof wp);
}

}  // namespace attrpage
