// The family's input views on the shared shell: each binder kind's sheet
// and document file operations, the drawing sheet's jumps, and which view
// serves which kind.
#include "D03ItemViews.h"

#include "BaseDoc.h"
#include "D03Doc.h"
#include "D03FacilityPages.h"
#include "D03Module.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "NodeOb.h"
#include "OrgFilePage.h"

IMPLEMENT_DYNAMIC(CD03InputView, CItemInputView)

CD03Doc* CD03InputView::GetD03Doc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CD03Doc, pDoc) : nullptr;
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CD03DrawingView, CItemDrawingView)

CD03DrawingView::CD03DrawingView() : CItemDrawingView(new CD03DrawingSheet) {}

// The electrical modules number the abbreviation and the summary of a new
// layer by the layer entry above them; the civil modules by the element
// itself.
CNodeOb* CD03DrawingView::NumberedNode(CNodeOb* pLast) const {
  CDocument* pDocument = m_pDocument;
  CD03Doc* pDoc = pDocument ? DYNAMIC_DOWNCAST(CD03Doc, pDocument) : nullptr;
  if (pDoc && pDoc->Module().facility &&
      (pLast->EleName() == "新規レイヤ-略語" || pLast->EleName() == "新規レイヤ-概要"))
    return pLast->GetParentPtr();
  return pLast;
}

// ---- Meeting records, plans, other documents ---------------------------------------------

IMPLEMENT_DYNCREATE(CD03MeetView, CD03InputView)
CD03MeetView::CD03MeetView() : CD03InputView(new CD03MeetSheet, RecordKind::Meet) {}

IMPLEMENT_DYNCREATE(CD03PlanView, CD03InputView)
CD03PlanView::CD03PlanView() : CD03InputView(new CD03PlanSheet, RecordKind::Plan) {}

IMPLEMENT_DYNCREATE(CD03OthrsView, CD03InputView)
CD03OthrsView::CD03OthrsView() : CD03InputView(new CD03OthrsSheet, RecordKind::Othrs) {}
// The titles sit one level deeper, under their sub-folder.
CNodeOb* CD03OthrsView::DataPath(CNodeOb** ppChain, CString& strPath, int& nNo) {
  return CreateDataPathOthrs16(ppChain, strPath, nNo);
}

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
