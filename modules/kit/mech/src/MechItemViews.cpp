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

namespace {
enum : UINT { WM_ITEM_FIRSTPAGE = 1152 };
}  // namespace

IMPLEMENT_DYNAMIC(CMechInputView, CItemInputView)

// The family's page also lets go of the fields bound to the record.
void CMechInputView::ForgetRecordRow(COrgFilePageCommon* pPage, CNodeOb* pRecord) {
  if (auto* pMechPage = DYNAMIC_DOWNCAST(CMechOrgFilePage, pPage))
    pMechPage->DelItem(pRecord);
  else
    pPage->DelItem(pRecord);
}

// ---- Drawings ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CDrawingView, CMechInputView)

CDrawingView::CDrawingView() : CMechInputView(new CDrawingSheet) {}

bool CDrawingView::PrepareSheet() {
  if (m_pSheet->SheetWnd()->GetSafeHwnd()) return false;
  if (m_pListView) m_strDataName = m_pListView->GetDataName();
  // Before the window exists: the sheet picks the definitions of its kind.
  m_pSheet->SetKind(m_strDataName);
  return true;
}

void CDrawingView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  if (lHint == HINT_START_PROCESS) {
    StartProcess();
    return;
  }
  CMechInputView::OnUpdate(pSender, lHint, pHint);
}

LRESULT CDrawingView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ITEM_FIRSTPAGE) {
    if (m_pSheet->SheetWnd()->GetSafeHwnd()) m_pSheet->SheetWnd()->SetActivePage(0);
    return 0;
  }
  return CMechInputView::WindowProc(message, wParam, lParam);
}

// The drawing pages bind paths that begin with the item's element
// (図面情報); repeated elements are told apart by their "no".
void CDrawingView::GotoElement(CNodeOb** ppChain) {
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

// ---- Meeting records, plans, other documents ---------------------------------------------
// The records' children are named as in the newer layouts (kind 2).

IMPLEMENT_DYNCREATE(CMeetView, CMechInputView)
CMeetView::CMeetView() : CMechInputView(new CMeetSheet) {}
void CMeetView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddMeetOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void CMeetView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateMeetOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void CMeetView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempMeetOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CMeetView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexMeetOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(CPlanView, CMechInputView)
CPlanView::CPlanView() : CMechInputView(new CPlanSheet) {}
void CPlanView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddPlanOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void CPlanView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreatePlanOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void CPlanView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempPlanOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void CPlanView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexPlanOrgFile(pRecords); }

IMPLEMENT_DYNCREATE(COthrsView, CMechInputView)
COthrsView::COthrsView() : CMechInputView(new COthrsSheet) {}
void COthrsView::DocAddFiles(CStringArray* pPaths, FILEPROGRESSPROC pProc, long lUser, CNodeList* pNew, int nHint) {
  GetBaseDoc()->AddOthrsOrgFiles(m_pNode, pPaths, pProc, lUser, pNew, nHint, 2);
}
void COthrsView::DocNewFile(const CString& strName, CString& strCreated) {
  GetBaseDoc()->CreateOthrsOrgFile(m_pNode, strName, strCreated, 1, 2);
}
void COthrsView::DocTempFile(const CString& strName, const CString& strTemplate, CString& strCreated) {
  GetBaseDoc()->TempOthrsOrgFile(m_pNode, strName, strTemplate, strCreated, 1);
}
void COthrsView::DocUpdateIndex(CNodeList* pRecords) { GetBaseDoc()->UpdateIndexOthrsOrgFile(pRecords); }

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
