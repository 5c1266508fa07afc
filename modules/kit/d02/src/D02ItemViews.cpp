#include "D02ItemViews.h"

#include <cstdlib>

#include "D02Doc.h"
#include "D02ItemSheets.h"
#include "D02Module.h"
#include "FacilityViews.h"
#include "DataListViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

namespace {
enum : UINT { WM_ITEM_FIRSTPAGE = 1152 };
}  // namespace

namespace d02 {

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

unsigned CD02ItemView::Layout() const {
  CD02Doc* pDoc = GetD02Doc();
  return static_cast<unsigned>(pDoc ? pDoc->Module().layoutNumber : 5);
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CD02DrawingView, CD02ItemView)

CD02DrawingView::CD02DrawingView() : CD02ItemView(new CD02DrawingSheet) {}

bool CD02DrawingView::PrepareSheet() {
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) return false;
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  // Before the window exists: the sheet picks the definitions of its kind.
  m_pSheet->SetKind(m_strDataName);
  return true;
}

void CD02DrawingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    StartProcess();
    return;
  }
  CD02ItemView::OnUpdate(pSender, lHint, pHint);
}

LRESULT CD02DrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CD02ItemView::WindowProc(message, wParam, lParam);
}

// The control path joins the element names after the item's binder; the
// number is the last node's "no" (0 when it has none).
void CD02DrawingView::GotoElement(CNodeOb** ppChain) {
  if (!ppChain[0] || !ppChain[1]) return;
  CString strPath;
  CNodeOb* pLast = nullptr;
  for (int i = 1; ppChain[i]; ++i) {
    if (i > 1) strPath += "\\";
    strPath += ppChain[i]->EleName();
    pLast = ppChain[i];
  }
  CString strNo;
  pLast->GetAttValue(CString("no"), &strNo);
  int nNo = strNo.IsEmpty() ? 0 : atoi(strNo);
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SelectEditCtrl(strPath, nNo);
}

IMPLEMENT_DYNCREATE(CD02OwnPlaceDrawingView, CD02DrawingView)
CD02OwnPlaceDrawingView::CD02OwnPlaceDrawingView() : CD02DrawingView(new CD02OwnPlaceDrawingSheet) {}

// ---- Meeting records, plans, other documents ---------------------------------------------

IMPLEMENT_DYNCREATE(CD02MeetView, CD02ItemView)
CD02MeetView::CD02MeetView() : CD02ItemView(new CMeetSheet) {}
void CD02MeetView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddMeetOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, Layout());
}
void CD02MeetView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateMeetOrgFile(m_pNode, strName, strCreated, 1, d02::NewFileLayout(Layout()));
}
void CD02MeetView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempMeetOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD02MeetView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexMeetOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD02PlanView, CD02ItemView)
CD02PlanView::CD02PlanView() : CD02ItemView(new CD02PlanSheet) {}
void CD02PlanView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddPlanOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, Layout());
}
void CD02PlanView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreatePlanOrgFile(m_pNode, strName, strCreated, 1, d02::NewFileLayout(Layout()));
}
void CD02PlanView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempPlanOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD02PlanView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexPlanOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CD02OthrsView, CD02ItemView)
CD02OthrsView::CD02OthrsView() : CD02ItemView(new COthrsSheet) {}
void CD02OthrsView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                int nHint) {
  GetBaseDoc()->AddOthrsOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, Layout());
}
void CD02OthrsView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateOthrsOrgFile(m_pNode, strName, strCreated, 1, d02::NewFileLayout(Layout()));
}
void CD02OthrsView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempOthrsOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CD02OthrsView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexOthrsOrgFile(pRecords); }
