/*
 * Lays out a frame's nested splitter panes and passes its menu commands and the check pages'
 * messages on to the tree, list and input views. CreatePanes has to succeed before FinishPanes and
 * ShowViewSet, which work on the splitters. ToggleSide only flips a side, so ShowViewSet asks
 * IsSideHidden first to reach a definite layout. Both selection messages carry a pointer in wParam
 * and move the tree before they touch the list.
 */
#include "KitFrame.h"

#include "ApiDataSource.h"
#include "BaseDoc.h"
#include "ChangeViewWnd.h"
#include "DataListViewBase.h"
#include "LeftViewBase.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"

IMPLEMENT_DYNAMIC(CKitFrame, CMainFrameBase)

BEGIN_MESSAGE_MAP(CKitFrame, CMainFrameBase)
  ON_WM_CLOSE()
  ON_COMMAND(32773, OnHyodaiAdd)
  ON_UPDATE_COMMAND_UI(32773, OnUpdateHyodaiAdd)
  ON_COMMAND(32786, OnShowUtility)
  ON_UPDATE_COMMAND_UI(32786, OnUpdateShowUtility)
  ON_COMMAND(32787, OnOutputCsv)
  ON_COMMAND(32788, OnOption)
  ON_MESSAGE(CKitFrame::WM_SELECT_DRAWING, OnSelectData)
  ON_MESSAGE(CKitFrame::WM_SELECT_NOINPUT, OnSelectNoInp)
END_MESSAGE_MAP()

CKitFrame::CKitFrame() = default;
CKitFrame::~CKitFrame() = default;

// ---- Panes -------------------------------------------------------------------------------

bool CKitFrame::CreatePanes(CRuntimeClass* pTree, CCreateContext* pContext) {
  if (!pTree || !CreateSplitterWnd(pTree, pContext)) return false;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  m_pRightWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(1, pEmpty, pContext);
  return true;
}

void CKitFrame::FinishPanes(bool bShowUtility) {
  // The flips below count on the state SetInitialStatus leaves, so it has to run first.
  m_pBaseWnd->SetInitialStatus();
  m_pMainWnd->ToggleSide(1);
  m_pBottomWnd->ToggleSide(1);
  if (!bShowUtility) m_pBaseWnd->ToggleSide(1);
}

// Returns -1 while the base splitter has no window, 0 when its side 1 is hidden and 1 when it is
// shown.
int CKitFrame::UtilityPaneState() {
  if (!m_pBaseWnd || !m_pBaseWnd->GetSafeHwnd()) return -1;
  return m_pBaseWnd->IsSideHidden(1) ? 0 : 1;
}

// Gives null when there is no active view, no document, or the document is read-only, so one test
// covers all three.
CView* CKitFrame::WritableActiveView() {
  CView* pView = GetActiveView();
  CBaseDoc* pDoc = GetDoc();
  return pView && pDoc && !pDoc->IsReadOnlyCon() ? pView : nullptr;
}

void CKitFrame::ShowViewSet(const CString& strDataName, bool bFull, bool bOrgFile, int nSingle) {
  // nSingle counts only when bFull is false. With bFull true and bOrgFile false, the right
  // splitter's side 1 is shown, the bottom splitter's side 1 is hidden, and both panes 0 switch to
  // m_nCurDataView.
  if (!bFull) {
    if (!m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
    m_pRightWnd->SwitchToView(0, nSingle);
    return;
  }
  if (m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
  m_pRightWnd->SwitchToView(0, m_nCurDataView);
  m_pBottomWnd->SwitchToView(0, m_nCurDataView);
  if (bOrgFile) {
    if (m_pBottomWnd->IsSideHidden(1)) m_pBottomWnd->ToggleSide(1);
    m_pBottomWnd->SwitchToView(1, m_nCurDataView);
  } else if (!m_pBottomWnd->IsSideHidden(1)) {
    m_pBottomWnd->ToggleSide(1);
  }
  SetViewHeight(strDataName);
}

void CKitFrame::OnClose() {
  // The state is stored before the base class handles the close, since the window may be gone
  // afterwards.
  StoreFrameState();
  CMainFrameBase::OnClose();
}

// ---- The title-add command -----------------------------------------------------------------

bool CKitFrame::TitleAddAllowed(CLeftViewBase* pTree) { return pTree->CanHyodaiAdd() != 0; }

void CKitFrame::OnHyodaiAdd() {
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || !TitleAddAllowed(pTree)) return;
  CString strFolder = GetFileAddDlgOpenPath();
  CStringArray paths;
  if (GetAddPathNameAry("標題の追加", strFolder, &paths) < 1) return;
  // The folder is remembered here only when FoldersPerKind is false, and only after at least one
  // path was chosen.
  if (!FoldersPerKind()) LastAddFolder() = strFolder;
  StartProgressDlg("標題追加中・・・");
  pTree->HyodaiAdd(&paths, &CMainFrameBase::ProgressFunction, reinterpret_cast<long>(this));
  EndProgressDlg();
}

void CKitFrame::OnUpdateHyodaiAdd(CCmdUI* pCmdUI) {
  CLeftViewBase* pTree = GetLeftViewBase();
  pCmdUI->Enable(pTree && TitleAddAllowed(pTree));
}

// ---- Utility pane, CSV and options ---------------------------------------------------------

void CKitFrame::OnShowUtility() {
  if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) m_pBaseWnd->ToggleSide(1);
}

// The check mark needs exactly 1, so a missing pane (-1) shows as unchecked, like a hidden one.
void CKitFrame::OnUpdateShowUtility(CCmdUI* pCmdUI) { pCmdUI->SetCheck(UtilityPaneState() == 1); }

void CKitFrame::OnOutputCsv() {
  CBaseDoc* pDoc = CsvDoc();
  if (!pDoc) return;
  COutputCsvDlg dlg(pDoc, this);
  if (dlg.DoModal() != IDOK) return;
  WriteCsv(pDoc, dlg);
}

void CKitFrame::OnOption() { RunOptions(); }

// ---- Selections of the check pages ------------------------------------------------------

LRESULT CKitFrame::OnSelectData(WPARAM wParam, LPARAM) {
  auto* pNode = reinterpret_cast<CNodeOb*>(wParam);
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pNode || !pTree) return 0;
  pTree->SelectItem(pNode->GetParentPtr());
  // The shown list is asked for after the tree has moved to the node's parent, because that
  // selection may change which list is shown.
  if (CDataListViewBase* pList = GetShowDataListView()) pList->SelectItem(pNode);
  if (CView* pInput = GetShowInputView()) pInput->SendMessage(WM_INPUT_GOTOITEM);
  return 0;
}

LRESULT CKitFrame::OnSelectNoInp(WPARAM wParam, LPARAM) {
  auto* pData = reinterpret_cast<NOINPCHK_DATA*>(wParam);
  if (!pData) return 0;
  SelectTreeItem(pData);
  // The row: the record (title or file) among the finding's nodes. The
  // framework selects only folders on the way; the record's own binder or
  // folder is selected here when it is not the one shown.
  CNodeOb* pRow = nullptr;
  for (CNodeOb* pNode : pData->pNode) {
    // A null entry ends the nodes in use. For a folder, a hyoudai and a file in that order, the
    // hyoudai becomes the row, as the first match wins.
    if (!pNode) break;
    CString strType;
    pNode->GetAttValue(CString("item_type"), &strType);
    if (strType == "hyoudai" || strType == "file") {
      pRow = pNode;
      break;
    }
  }
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pRow || !pTree) return 0;
  if (pTree->GetSelectedItemData() != pRow->GetParentPtr()) pTree->SelectItem(pRow->GetParentPtr());
  if (CDataListViewBase* pList = GetShowDataListView()) pList->SelectItem(pRow);
  return 0;
}

void CKitFrame::GetCurDsn(char* pszDsn) {
  // The caller's buffer must hold 256 characters, the size passed on here.
  if (pszDsn) ::GetCurDSN(pszDsn, 256);
}

// Without the leading :: the name would find this member again and the call would never end.
long CKitFrame::GetServerName(CString& strName) { return ::GetServerName(strName); }
