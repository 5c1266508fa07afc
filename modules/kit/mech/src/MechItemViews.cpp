// The input views: the item sheet at the top of a scroll view, and the
// messages of the data list, the frame and the original-file page.
#include "MechItemViews.h"

#include <cstdlib>
#include <cstring>

#include "BaseDoc.h"
#include "DataListViewBase.h"
#include "DocUtil.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechModule.h"
#include "MechOrgFilePages.h"
#include "NodeOb.h"
#include "OrgFilePage.h"

IMPLEMENT_DYNAMIC(CMechInputView, CItemInputView)

// The family's page also lets go of the fields bound to the record.
void CMechInputView::ForgetRecordRow(COrgFilePageCommon* pPage, CNodeOb* pRecord) {
  if (auto* pMechPage = DYNAMIC_DOWNCAST(CMechOrgFilePage, pPage))
    pMechPage->DelItem(pRecord);
  else
    pPage->DelItem(pRecord);
}

// ---- Drawings, meeting records, plans, other documents -----------------------------------

IMPLEMENT_DYNCREATE(CDrawingView, CItemDrawingView)
CDrawingView::CDrawingView() : CItemDrawingView(new CDrawingSheet) {}

IMPLEMENT_DYNCREATE(CMeetView, CMechInputView)
CMeetView::CMeetView() : CMechInputView(new CMeetSheet, RecordKind::Meet) {}

IMPLEMENT_DYNCREATE(CPlanView, CMechInputView)
CPlanView::CPlanView() : CMechInputView(new CPlanSheet, RecordKind::Plan) {}

IMPLEMENT_DYNCREATE(COthrsView, CMechInputView)
COthrsView::COthrsView() : CMechInputView(new COthrsSheet, RecordKind::Othrs) {}

// ---- Design and completion documents -----------------------------------------------------

IMPLEMENT_DYNCREATE(CMechDesignView, CMechInputView)

CMechDesignView::CMechDesignView() : CMechInputView(mech::NewDesignSheet()) {}

int CMechDesignView::DeviceFlag() const { return mech::HasDeviceCode(m_strDataName) ? 1 : 0; }

CMechDoc* CMechDesignView::MechDoc() const {
  CDocument* pDoc = m_pDocument;
  return pDoc ? DYNAMIC_DOWNCAST(CMechDoc, pDoc) : nullptr;
}

// The kind is taken before the sheet window is made: the pages name their
// controls after it.
bool CMechDesignView::PrepareSheet() { return CMechInputView::PrepareSheet(); }

void CMechDesignView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_DESIGN_ORGFILE_RELOAD) {
    if (m_pNode && reinterpret_cast<CNodeOb*>(pHint) == m_pNode) ShowNode(m_pNode);
    return;
  }
  CMechInputView::OnUpdate(pSender, lHint, pHint);
}

void CMechDesignView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew,
                                  int nHint) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->AddOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, DeviceFlag());
}
void CMechDesignView::DocNewFile(const CString& strName, CString& strCreated) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->CreateOrgFile(m_pNode, strName, strCreated, 1, DeviceFlag());
}
void CMechDesignView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->TempOrgFile(m_pNode, strName, strTemplate, strCreated, 1, DeviceFlag());
}
void CMechDesignView::DocUpdateIndex(CNodeList* pRecords) {
  if (CMechDoc* pDoc = MechDoc()) pDoc->UpdateIndexOrgFile(pRecords);
}

// ---- Which view serves which kind ----------------------------------------------------------

namespace mech {

ItemViewClasses ItemViews(const CString& strDataName) {
  CRuntimeClass* pOrg = OrgFileViewClass(strDataName);
  if (strDataName == "drawings" || strDataName == "d_drawf") return {RUNTIME_CLASS(CDrawingView), false, nullptr};
  if (strDataName == "meet") return {RUNTIME_CLASS(CMeetView), true, pOrg};
  if (strDataName == "plan") return {RUNTIME_CLASS(CPlanView), true, pOrg};
  if (strDataName == "othrs") return {RUNTIME_CLASS(COthrsView), true, pOrg};
  for (const char* k : {"b_spc", "d_spc", "b_check", "d_check", "b_device", "d_device", "b_exam", "d_exam",
                        "b_manual", "d_manual", "b_inst", "d_ldr"})
    if (strDataName == k) return {RUNTIME_CLASS(CMechDesignView), true, pOrg};
  return {nullptr, false, nullptr};
}

}  // namespace mech
