/*
 * Chooses the item view class for a binder's data name and creates each view with its matching
 * sheet. A module may supply its own view for the two drawing binders; the others share one
 * mapping. The views reach their module through the document, which also gives them the layout
 * number.
 */
#include "D02ItemViews.h"

#include "D02Doc.h"
#include "D02ItemSheets.h"
#include "D02Module.h"
#include "FacilityViews.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace d02 {

// Layouts 1 and 6 keep their number and all others become 3, so layout 5 gives 3.
unsigned NewFileLayout(int nLayoutNumber) {
  switch (nLayoutNumber) {
    case 1: return 1;
    case 6: return 6;
    default: return 3;
  }
}

CRuntimeClass* ItemViewClass(const D02Module& m, const CString& s) {
  if ((s == "drawings" || s == "drawingf") && m.own && m.own->drawingView) return m.own->drawingView();
  return ItemViewClass(s);
}

// Returns null for a binder without an item view, such as "spec", so the caller has to test the
// result.
CRuntimeClass* ItemViewClass(const CString& s) {
  if (s == "drawings" || s == "drawingf") return RUNTIME_CLASS(CD02DrawingView);
  if (s == "meet") return RUNTIME_CLASS(CD02MeetView);
  if (s == "plan") return RUNTIME_CLASS(CD02PlanView);
  if (s == "othrs") return RUNTIME_CLASS(CD02OthrsView);
  if (s == kFacilityKind) return RUNTIME_CLASS(CFacilityView);
  return nullptr;
}

}  // namespace d02

IMPLEMENT_DYNAMIC(CD02ItemView, CItemInputView)

CD02Doc* CD02ItemView::GetD02Doc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CD02Doc, pDoc) : nullptr;
}

// Falls back to layout 5 while the view has no document of the DTD 02 family.
unsigned CD02ItemView::Layout() const {
  CD02Doc* pDoc = GetD02Doc();
  return static_cast<unsigned>(pDoc ? pDoc->Module().layoutNumber : 5);
}

// ---- Drawings, meeting records, plans, other documents -----------------------------------

IMPLEMENT_DYNCREATE(CD02DrawingView, CItemDrawingView)
CD02DrawingView::CD02DrawingView() : CItemDrawingView(new CD02DrawingSheet) {}

IMPLEMENT_DYNCREATE(CD02OwnPlaceDrawingView, CD02DrawingView)
CD02OwnPlaceDrawingView::CD02OwnPlaceDrawingView() : CD02DrawingView(new CD02OwnPlaceDrawingSheet) {}

IMPLEMENT_DYNCREATE(CD02MeetView, CD02ItemView)
CD02MeetView::CD02MeetView() : CD02ItemView(new CMeetSheet, RecordKind::Meet) {}

IMPLEMENT_DYNCREATE(CD02PlanView, CD02ItemView)
CD02PlanView::CD02PlanView() : CD02ItemView(new CD02PlanSheet, RecordKind::Plan) {}

IMPLEMENT_DYNCREATE(CD02OthrsView, CD02ItemView)
CD02OthrsView::CD02OthrsView() : CD02ItemView(new COthrsSheet, RecordKind::Othrs) {}
