// The family's input views on the shared shell: each binder kind's sheet
// and document file operations, the drawing sheet's jumps, and which view
// serves which kind.
#include "D03ItemViews.h"

#include <cstdlib>

#include "BaseDoc.h"
#include "D03Doc.h"
#include "D03FacilityPages.h"
#include "D03Module.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFilePage.h"

namespace {

// The frame's message that brings the drawing sheet's first page forward.
constexpr UINT WM_ITEM_FIRSTPAGE = 1152;

int NumberOf(CNodeOb* pNode) {
  CString strNo;
  if (!pNode || !pNode->GetAttValue(CString("no"), &strNo) || strNo.IsEmpty()) return 0;
  return atoi(strNo);
}

}  // namespace

IMPLEMENT_DYNAMIC(CD03InputView, CItemInputView)

CD03Doc* CD03InputView::GetD03Doc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CD03Doc, pDoc) : nullptr;
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CD03DrawingView, CD03InputView)

CD03DrawingView::CD03DrawingView() : CD03InputView(new CD03DrawingSheet) {}

LRESULT CD03DrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CD03InputView::WindowProc(message, wParam, lParam);
}

// The drawing pages bind paths that begin with the item's element
// (図面情報); repeated elements are told apart by their "no". The
// electrical modules number the abbreviation and the summary of a new
// layer by the layer entry above them; the civil modules by the element
// itself.
void CD03DrawingView::GotoElement(CNodeOb** ppChain) {
  if (!ppChain[0] || !ppChain[1]) return;
  CString strPath;
  CNodeOb* pLast = nullptr;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
    pLast = ppChain[i];
  }
  CNodeOb* pNumbered = pLast;
  CD03Doc* pDoc = GetD03Doc();
  if (pDoc && pDoc->Module().facility &&
      (pLast->EleName() == "新規レイヤ-略語" || pLast->EleName() == "新規レイヤ-概要"))
    pNumbered = pLast->GetParentPtr();
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, NumberOf(pNumbered));
}

// ---- Meeting records, plans, other documents ---------------------------------------------

IMPLEMENT_DYNCREATE(CD03MeetView, CD03InputView)
CD03MeetView::CD03MeetView() : CD03InputView(new CD03MeetSheet) {}
void CD03MeetView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddMeet16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03MeetView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateMeet16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03MeetView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempMeet16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03MeetView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexMeetOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD03PlanView, CD03InputView)
CD03PlanView::CD03PlanView() : CD03InputView(new CD03PlanSheet) {}
void CD03PlanView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddPlan16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03PlanView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreatePlan16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03PlanView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempPlan16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03PlanView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexPlanOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD03OthrsView, CD03InputView)
CD03OthrsView::CD03OthrsView() : CD03InputView(new CD03OthrsSheet) {}
// The titles sit one level deeper, under their sub-folder.
CNodeOb* CD03OthrsView::DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) {
  return CreateDataPathOthrs16(ppChain, strPath, nNo);
}
void CD03OthrsView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                int nHint) {
  GetBaseDoc()->AddOthrs16OrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint);
}
void CD03OthrsView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateOthrs16OrgFile(m_pNode, strName, strCreated, 1);
}
void CD03OthrsView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempOthrs16OrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD03OthrsView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexOthrsOrgFile(pRecords); }

// ---- Which view serves which kind ----------------------------------------------------------

namespace d03 {

ItemViewClasses ItemViews(const CString& strDataName) {
  if (strDataName == "drawings" || strDataName == "drawingf") return {RUNTIME_CLASS(CD03DrawingView), false};
  if (strDataName == "meet") return {RUNTIME_CLASS(CD03MeetView), true};
  if (strDataName == "plan") return {RUNTIME_CLASS(CD03PlanView), true};
  if (strDataName == "sub_folder") return {RUNTIME_CLASS(CD03OthrsView), true};
  if (strDataName == "facility") return {RUNTIME_CLASS(CFacilityView), true};
  return {nullptr, false};
}

}  // namespace d03
