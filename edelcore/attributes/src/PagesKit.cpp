#include "PagesKit.h"

#include <afxcmn.h>

#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "SheetBases.h"

namespace attrpages {

namespace {
template <class F>
void Visit(const Ctl& c, F f) {
  switch (c.kind) {
    case Ctl::kEdit: f(*static_cast<CClrEdit*>(c.wnd)); break;
    case Ctl::kCombo: f(*static_cast<CClrComboBox*>(c.wnd)); break;
    case Ctl::kDate: f(*static_cast<CClrDateTimeCtrl*>(c.wnd)); break;
  }
}
}  // namespace

void Ctl::SetCtrlInfo(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetCtrlInfo(p); });
}
void Ctl::SetExplainData(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetExplainData(p); });
}
void Ctl::SetHistoryData(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetHistoryData(p); });
}
void Ctl::SetCandidateData(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetCandidateData(p); });
}
void Ctl::GetHistoryData(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.GetHistoryData(p); });
}
void Ctl::GetCandidateData(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.GetCandidateData(p); });
}
void Ctl::SetDataToCtrl(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetDataToCtrl(p); });
}

Trees DrawingTrees(CWnd* pSheet) {
  Trees t;
  if (auto* s = pSheet ? DYNAMIC_DOWNCAST(CDrawingSheetBase, pSheet) : nullptr)
    t = {s->GetDrawingCtrlData(), s->GetDrawingExplainData(), s->GetDrawingHistoryData(),
         s->GetDrawingCandidateData()};
  return t;
}
Trees MeetTrees(CWnd* pSheet) {
  Trees t;
  if (auto* s = pSheet ? DYNAMIC_DOWNCAST(CMeetSheetBase, pSheet) : nullptr)
    t = {s->GetMeetCtrlData(), s->GetMeetExplainData(), s->GetMeetHistoryData(), s->GetMeetCandidateData()};
  return t;
}
Trees OthrsTrees(CWnd* pSheet) {
  Trees t;
  if (auto* s = pSheet ? DYNAMIC_DOWNCAST(COthrsSheetBase, pSheet) : nullptr)
    t = {s->GetOthrsCtrlData(), s->GetOthrsExplainData(), s->GetOthrsHistoryData(), s->GetOthrsCandidateData()};
  return t;
}
Trees PlanTrees(CWnd* pSheet) {
  Trees t;
  if (auto* s = pSheet ? DYNAMIC_DOWNCAST(CPlanSheetBase, pSheet) : nullptr)
    t = {s->GetPlanCtrlData(), s->GetPlanExplainData(), s->GetPlanHistoryData(), s->GetPlanCandidateData()};
  return t;
}

static CBaseDoc* ThreadDoc() {
  CMainFrameBase* pFrame = CMainFrameBase::GetThreadMainFrame();
  return pFrame ? pFrame->GetDoc() : nullptr;
}

Trees DocTrees(const char* pszDataKind) {
  Trees t;
  if (CBaseDoc* pDoc = ThreadDoc()) {
    CString kind(pszDataKind);
    t = {pDoc->GetCtrlData(kind), pDoc->GetExplainData(kind), pDoc->GetHistoryData(kind),
         pDoc->GetCandidateData(kind)};
  }
  return t;
}

int HasThreadDoc() { return ThreadDoc() != nullptr; }

void DoExchange(CDataExchange* pDX, const Ctls& ctls) {
  for (const Ctl& c : ctls) DDX_Control(pDX, c.id, *c.wnd);
}

void SetCtrlNames(const Ctls& ctls) {
  for (const Ctl& c : ctls) c.info->SetCtrlName(CString(c.name));
}

void PassCtrlData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if (c.steps & kDef) c.SetCtrlInfo(pTree);
}
void PassExplainData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if (c.steps & kExplain) c.SetExplainData(pTree);
}
void PassHistoryData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if (c.steps & kHistory) c.SetHistoryData(pTree);
}
void PassCandidateData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if (c.steps & kCandidate) c.SetCandidateData(pTree);
}
void TakeHistoryData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if ((c.steps & kHistory) && !(c.steps & kKeepLists)) c.GetHistoryData(pTree);
}
void TakeCandidateData(const Ctls& ctls, CNodeOb* pTree) {
  if (!pTree) return;
  for (const Ctl& c : ctls)
    if ((c.steps & kCandidate) && !(c.steps & kKeepLists)) c.GetCandidateData(pTree);
}

void Start(const Ctls& ctls, const Trees& trees, int bLists) {
  SetCtrlNames(ctls);
  PassCtrlData(ctls, trees.ctrl);
  PassExplainData(ctls, trees.explain);
  if (bLists) {
    PassHistoryData(ctls, trees.history);
    PassCandidateData(ctls, trees.candidate);
  }
}

void Bind(const Ctls& ctls, CNodeOb* pData) {
  if (!pData) return;
  for (const Ctl& c : ctls)
    if (c.steps & kBind) c.SetDataToCtrl(pData);
}

void ReadOnly(const Ctls& ctls, int bReadOnly) {
  for (const Ctl& c : ctls)
    if ((c.steps & kReadOnly) && ::IsWindow(c.wnd->GetSafeHwnd())) c.info->SetReadOnlyCtrl(bReadOnly);
}

void FocusOnPage(CPropertyPage* pPage, CWnd* pSheet, CWnd* pCtrl) {
  if (auto* pPs = pSheet ? DYNAMIC_DOWNCAST(CPropertySheet, pSheet) : nullptr) pPs->SetActivePage(pPage);
  if (::IsWindow(pCtrl->GetSafeHwnd())) pCtrl->SetFocus();
}

int Select(CPropertyPage* pPage, CWnd* pSheet, const Ctls& ctls, const std::vector<const char*>& order,
           const CString& strPath, int nNo, int bCompareNo) {
  for (const char* name : order) {
    for (const Ctl& c : ctls) {
      if (strcmp(c.name, name) != 0) continue;
      if (c.info->GetDataPath() != strPath) continue;
      if (bCompareNo && c.info->GetCtrlNum() != nNo) continue;
      FocusOnPage(pPage, pSheet, c.wnd);
      return 1;
    }
  }
  return 0;
}

void Highlight(CPropertyPage* pPage, CWnd* pSheet, int bOn) {
  auto* pPs = pSheet ? DYNAMIC_DOWNCAST(CPropertySheet, pSheet) : nullptr;
  if (!pPs) return;
  int nIndex = pPs->GetPageIndex(pPage);
  CTabCtrl* pTab = pPs->GetTabControl();
  if (nIndex >= 0 && pTab && ::IsWindow(pTab->GetSafeHwnd()))
    pTab->SendMessage(TCM_HIGHLIGHTITEM, static_cast<WPARAM>(nIndex), MAKELONG(bOn ? 1 : 0, 0));
}

void RefreshShownList() {
  // The frame does not yet name the list it shows; nothing to refresh.
}

void ShowGroup(CWnd* pPage, const std::vector<int>& ids, int bShow) {
  for (int id : ids)
    if (!pPage->GetDlgItem(id)) return;
  for (int id : ids) pPage->GetDlgItem(id)->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace attrpages
