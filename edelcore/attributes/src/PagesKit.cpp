/*
 * Turns a page's table of controls into calls on the shared attrpage functions, so that the pages
 * need no code of their own for the common steps. The step bits of each Ctl decide what it takes
 * part in: the Pass functions test them directly, while Entries filters and translates the table
 * for saving, binding and read-only switching. The tree functions fetch the nodes to pass, from
 * the sheet or from the document, and give null nodes where there is no source. Nothing is kept
 * here between calls; the tables point to controls that the pages own.
 */
#include "PagesKit.h"

#include <afxcmn.h>

#include "AttrPageCycle.h"
#include "BaseDoc.h"
#include "MainFrameBase.h"
#include "SheetBases.h"

namespace attrpages {

namespace {
// Restores the concrete control type from kind. The casts hold because each Ctl constructor sets
// kind and wnd from the same object. The callback is compiled for all three types, so a method
// used through Visit must exist in each of them.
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
void Ctl::SetDataToCtrl(CNodeOb* p) const {
  Visit(*this, [p](auto& w) { w.SetDataToCtrl(p); });
}

// A null sheet or one of another class gives four null nodes, which the Pass functions take as
// nothing to do. The three functions that follow work the same way for their own sheet classes.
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

// Needs no sheet, so a page can use it whatever sheet it sits in.
Trees DocTrees(const char* pszDataKind) {
  Trees t;
  if (CBaseDoc* pDoc = attrpage::Doc()) {
    CString kind(pszDataKind);
    t = {pDoc->GetCtrlData(kind), pDoc->GetExplainData(kind), pDoc->GetHistoryData(kind),
         pDoc->GetCandidateData(kind)};
  }
  return t;
}

int HasThreadDoc() { return attrpage::Doc() != nullptr; }

namespace {
// The controls as the shared page steps take them; only those with all the
// given steps.
std::vector<attrpage::CtrlEntry> Entries(const Ctls& ctls, unsigned nNeed = 0, unsigned nLeaveOut = 0) {
  std::vector<attrpage::CtrlEntry> v;
  for (const Ctl& c : ctls) {
    // A control needs all the bits of nNeed and is dropped for a single bit of nLeaveOut. With
    // nNeed = 8 and nLeaveOut = 64, steps of 63 pass, whereas 123 has both bits and is dropped.
    if ((c.steps & nNeed) != nNeed || (c.steps & nLeaveOut)) continue;
    // The flags are mapped one by one, so the step values here need not equal those of attrpage.
    unsigned lists = ((c.steps & kExplain) ? attrpage::kExplain : 0u) |
                     ((c.steps & kHistory) ? attrpage::kHistory : 0u) |
                     ((c.steps & kCandidate) ? attrpage::kCandidate : 0u);
    v.push_back({c.wnd, c.name, lists, (c.steps & kBind) != 0});
  }
  return v;
}
attrpage::Trees Shared(const Trees& t) {
  attrpage::Trees s;
  s.pCtrl = t.ctrl;
  s.pExplain = t.explain;
  s.pHistory = t.history;
  s.pCandidate = t.candidate;
  return s;
}
}  // namespace

void DoExchange(CDataExchange* pDX, const Ctls& ctls) {
  // Each id must exist in the page's template, since DDX_Control fails on a missing item.
  for (const Ctl& c : ctls) DDX_Control(pDX, c.id, *c.wnd);
}

void SetCtrlNames(const Ctls& ctls) {
  // The name is set through the common CCtrlInfo base, so no Visit is needed here.
  for (const Ctl& c : ctls) c.info->SetCtrlName(CString(c.name));
}

// A null tree leaves the controls with the definitions they already have; the three functions
// below treat their trees alike.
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
// Only the history node is filled in, so the other three reach SaveLists as null. Controls marked
// kKeepLists are shown a list but do not write to it.
void TakeHistoryData(const Ctls& ctls, CNodeOb* pTree) {
  Trees t;
  t.history = pTree;
  auto v = Entries(ctls, kHistory, kKeepLists);
  attrpage::SaveLists(v.data(), static_cast<int>(v.size()), Shared(t));
}
void TakeCandidateData(const Ctls& ctls, CNodeOb* pTree) {
  Trees t;
  t.candidate = pTree;
  auto v = Entries(ctls, kCandidate, kKeepLists);
  attrpage::SaveLists(v.data(), static_cast<int>(v.size()), Shared(t));
}

// Controls without kBind, such as the link edits of the meeting page, are left out and must be
// filled by their page.
void Bind(const Ctls& ctls, CNodeOb* pData) {
  auto v = Entries(ctls, kBind);
  attrpage::BindControls(v.data(), static_cast<int>(v.size()), pData);
}

void ReadOnly(const Ctls& ctls, int bReadOnly) {
  auto v = Entries(ctls, kReadOnly);
  attrpage::ReadOnlyControls(v.data(), static_cast<int>(v.size()), bReadOnly);
}

void FocusOnPage(CPropertyPage* pPage, CWnd* pSheet, CWnd* pCtrl) { attrpage::ShowControl(pPage, pSheet, pCtrl); }

int Select(CPropertyPage* pPage, CWnd* pSheet, const Ctls& ctls, const std::vector<const char*>& order,
           const CString& strPath, int nNo, int bCompareNo) {
  // The page's own order of trial, which is not the order of its members.
  std::vector<attrpage::CtrlEntry> v;
  // The outer loop runs over the names, so the entries follow the order of trial: a table of 3, 2,
  // 1 with the order 1, 2, 3 is tried as 1, 2, 3. A control whose name is not in the order cannot
  // be found, and a name without a control is skipped.
  for (const char* name : order)
    for (const Ctl& c : ctls)
      if (strcmp(c.name, name) == 0) v.push_back({c.wnd, c.name, 0u, true});
  return attrpage::SelectByPath(pPage, pSheet, v.data(), static_cast<int>(v.size()), strPath, nNo, bCompareNo != 0);
}

void Highlight(CPropertyPage* pPage, CWnd* pSheet, int bOn) { attrpage::HighlightTab(pPage, pSheet, bOn); }

void RefreshShownList() { attrpage::RefreshShownList(); }

void ShowGroup(CWnd* pPage, const std::vector<int>& ids, int bShow) {
  // All ids are checked before the first change, so the group is never switched in part: with one
  // of four buttons missing, the other three stay as they are.
  for (int id : ids)
    if (!pPage->GetDlgItem(id)) return;
  for (int id : ids) pPage->GetDlgItem(id)->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

}  // namespace attrpages
