/*
 * Ties the original-file list page to the document behind it. The drop target sorts out shell
 * files and hands them to the page, which adds them itself. SetDataType derives the page's kind
 * from the input view beside it, and the kind's name then keys the data getters, while its number
 * picks the document's delete calls. Document hints come in at the view, which passes them to the
 * page. The getters use the kind's name as it stands, so SetDataType has to have found an input
 * view first.
 */
#include "D02OrgFilePages.h"

#include "BaseDoc.h"
#include "D02Doc.h"
#include "D02FacilityDoc.h"
#include "D02ItemViews.h"
#include "DragDropPayload.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {
// Document hints the view answers.
enum : LPARAM {
  // The select hints run on from 1336 in the order of the type numbers; OnUpdate subtracts the
  // first to get a type, so 1337 gives 1, plan.
  kHintReadOnlyOn = 1231, kHintReadOnlyOff = 1324, kHintSaveHistory = 1326,
  kHintSelectMeet = 1336, kHintSelectPlan = 1337, kHintSelectOthrs = 1338,
  kHintNewFacilityFile = CD02FacilityDoc::HINT_NEW_FACILITY_ORGFILE,
};

// The page's kinds by their type number; the facility documents are 3.
const char* const kKindNames[] = {"meet", "plan", "othrs", "facility"};
constexpr int kFacilityType = 3;

// Files of the shell, without the formats of the suite's own drags.
bool OnlyShellFiles(COleDataObject* pDataObject) {
  // A drag can offer CF_HDROP beside a private format; either private format leaves the drop to
  // the base class.
  return pDataObject->IsDataAvailable(CF_HDROP) && !pDataObject->IsDataAvailable(cfmtNxDlvNoRegistFile) &&
         !pDataObject->IsDataAvailable(cfmtNxDlvOrgFileNode);
}
}  // namespace

// ---- Drop target --------------------------------------------------------------------

BOOL CD02OrgFileDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) {
  auto* pPage = DYNAMIC_DOWNCAST(COrgFilePageCommon, pWnd);
  if (!pPage || !OnlyShellFiles(pDataObject)) return COrgFileDropTarget::OnDrop(pWnd, pDataObject, dropEffect, point);
  // This path does not go through the base OnDrop, so the drag line is removed here.
  pPage->DeleteDragLine();
  HGLOBAL h = pDataObject->GetGlobalData(CF_HDROP);
  CStringArray all, paths;
  ReadDropFilePaths(h, all);
  if (h) ::GlobalFree(h);
  // Paths over 256 chars are left out while the rest still go in; a double-byte character counts
  // as two.
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (all[i].GetLength() <= 256) paths.Add(all[i]);
  return pPage->DropFiles(&paths, dropEffect, point);
}

// ---- Page ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CD02OrgFilePage, COrgFilePageBase)

CD02OrgFilePage::CD02OrgFilePage() {
  // The base class's target is freed before its pointer is overwritten, so it does not leak.
  delete m_pDropTarget;
  m_pDropTarget = new CD02OrgFileDropTarget;
}

CD02OrgFilePage::~CD02OrgFilePage() = default;

void CD02OrgFilePage::SetDataType() {
  // The page's parent is the sheet and the sheet's parent is the view. Without an input view the
  // kind stays as it was.
  auto* pView = DYNAMIC_DOWNCAST(COrgFileViewCommon, GetParent() ? GetParent()->GetParent() : nullptr);
  CWnd* pInput = pView ? pView->GetInputWnd() : nullptr;
  if (!pInput) return;
  // An input view that is none of the three below counts as facility.
  int nType = kFacilityType;
  if (DYNAMIC_DOWNCAST(CD02MeetView, pInput))
    nType = 0;
  else if (DYNAMIC_DOWNCAST(CD02PlanView, pInput))
    nType = 1;
  else if (DYNAMIC_DOWNCAST(CD02OthrsView, pInput))
    nType = 2;
  m_nDataType = nType;
  m_strDataName = kKindNames[nType];
  m_edVersion.SetCtrlName(m_strDataName + "_softversion");
  m_edContent.SetCtrlName(m_strDataName + "_filecontent");
}

CNodeOb* CD02OrgFilePage::GetCtrlData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCtrlData(m_strDataName) : nullptr;
}
CNodeOb* CD02OrgFilePage::GetExplainData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetExplainData(m_strDataName) : nullptr;
}
CNodeOb* CD02OrgFilePage::GetHistoryData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetHistoryData(m_strDataName) : nullptr;
}
CNodeOb* CD02OrgFilePage::GetCandidateData() {
  CBaseDoc* pDoc = GetDoc();
  return pDoc ? pDoc->GetCandidateData(m_strDataName) : nullptr;
}

void CD02OrgFilePage::DeleteSelectedItems() {
  CBaseDoc* pDoc = GetDoc();
  CD02FacilityDoc* pFacility = DYNAMIC_DOWNCAST(CD02FacilityDoc, pDoc);
  // Checked before the selection is taken out of the list, so a page whose kind does not fit its
  // document loses nothing.
  if (!pDoc || m_nDataType < 0 || m_nDataType > kFacilityType || (m_nDataType == kFacilityType && !pFacility)) {
    CD02Doc* pD02 = DYNAMIC_DOWNCAST(CD02Doc, pDoc);
    CString strWord = pD02 ? CString(pD02->Module().frameClass).Mid(10) : CString();
    AfxMessageBox("エラー : void COrgFilePage" + strWord + "::DeleteSelectedItems()", MB_OK);
    return;
  }
  CNodeList removed(0);
  DelSelectedItems(&removed);
  if (removed.GetCount() < 1) return;
  // The first record's parent is passed as the owner of the whole selection.
  CNodeOb* pOwner = removed.GetObjectA(0)->GetParentPtr();
  CNodeList rest(0);
  // Each case keeps one order: delete, collect what is left, then renumber that.
  switch (m_nDataType) {
    case 0:
      pDoc->DelMeetOrgFile(pOwner, &removed);
      FilelistSet(&rest);
      pDoc->UpdateIndexMeetOrgFile(&rest);
      break;
    case 1:
      pDoc->DelPlanOrgFile(pOwner, &removed);
      FilelistSet(&rest);
      pDoc->UpdateIndexPlanOrgFile(&rest);
      break;
    case 2:
      pDoc->DelOthrsOrgFile(pOwner, &removed);
      FilelistSet(&rest);
      pDoc->UpdateIndexOthrsOrgFile(&rest);
      break;
    default:
      pFacility->DelFacilityOrgFile(pOwner, &removed);
      FilelistSet(&rest);
      pFacility->UpdateIndexFacilityOrgFile(&rest);
      break;
  }
}

// ---- Sheet and view ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CD02OrgFileSheet, COrgFileSheetBase)

IMPLEMENT_DYNAMIC(CD02OrgFileView, COrgFileViewBase)
BEGIN_MESSAGE_MAP(CD02OrgFileView, COrgFileViewBase)
END_MESSAGE_MAP()

CD02OrgFileView::CD02OrgFileView() { m_pSheet = new CD02OrgFileSheet(this); }

CD02OrgFilePage* CD02OrgFileView::GetD02Page() {
  return m_pSheet ? DYNAMIC_DOWNCAST(CD02OrgFilePage, m_pSheet->GetOrgFilePage()) : nullptr;
}

void CD02OrgFileView::OnInitialUpdate() {
  COrgFileViewBase::OnInitialUpdate();
  // The sheet lives inside the pane: it has no buttons of its own.
  if (m_pSheet && m_pSheet->GetSafeHwnd())
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL), UINT(ID_APPLY_NOW), UINT(IDHELP)})
      if (CWnd* pButton = m_pSheet->GetDlgItem(id)) {
        // A hidden button can still answer its access key, so it is disabled too.
        pButton->ShowWindow(SW_HIDE);
        pButton->EnableWindow(FALSE);
      }
}

void CD02OrgFileView::OnUpdate(CView*, LPARAM lHint, CObject* pHint) {
  CD02OrgFilePage* p = GetD02Page();
  if (!p || !p->GetSafeHwnd()) return;
  switch (lHint) {
    case kHintReadOnlyOn: p->ReadOnlyCon(1); break;
    case kHintReadOnlyOff: p->ReadOnlyCon(0); break;
    case kHintSaveHistory: p->GetHistoryCandidate(); break;
    case kHintSelectMeet:
    case kHintSelectPlan:
    case kHintSelectOthrs:
      // The hint object is taken as a record unchecked: senders must pass a CNodeOb pointer.
      if (pHint && p->GetDataType() == static_cast<int>(lHint - kHintSelectMeet))
        p->SelectItem(reinterpret_cast<CNodeOb*>(pHint));
      break;
    case kHintNewFacilityFile:
      if (pHint && p->GetDataType() == kFacilityType) p->SelectItem(reinterpret_cast<CNodeOb*>(pHint));
      break;
    default: break;
  }
}
