#include "D02RepraFrame.h"

#include "ApiDataSource.h"
#include "ChangeViewWnd.h"
#include "D02RepraDoc.h"
#include "D02RepraIO.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"

IMPLEMENT_DYNCREATE(CMainFrameRepra, CMainFrameBase)

BEGIN_MESSAGE_MAP(CMainFrameRepra, CMainFrameBase)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_COMMAND(32773, OnHyodaiAdd)
  ON_UPDATE_COMMAND_UI(32773, OnUpdateHyodaiAdd)
  ON_COMMAND(32786, OnShowUtility)
  ON_UPDATE_COMMAND_UI(32786, OnUpdateShowUtility)
  ON_COMMAND(32787, OnOutputCsv)
  ON_COMMAND(32788, OnOption)
  ON_MESSAGE(CMainFrameRepra::WM_SELECT_DATA, OnSelectData)
  ON_MESSAGE(CMainFrameRepra::WM_SELECT_NOINPUT, OnSelectNoInp)
END_MESSAGE_MAP()

namespace {

repra::PaneClasses g_panes = {nullptr, nullptr, nullptr};

CString Att(CNodeOb* p, const char* name) {
  CString s;
  if (p) p->GetAttValue(CString(name), &s);
  return s;
}

}  // namespace

namespace repra {
void SetPaneClasses(const PaneClasses& panes) { g_panes = panes; }
const PaneClasses& GetPaneClasses() { return g_panes; }
}  // namespace repra

CMainFrameRepra::CMainFrameRepra() = default;
CMainFrameRepra::~CMainFrameRepra() = default;

CRepraDoc* CMainFrameRepra::GetRepraDoc() { return DYNAMIC_DOWNCAST(CRepraDoc, GetDoc()); }

BOOL CMainFrameRepra::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (!CreateSplitterWnd(RUNTIME_CLASS(CLeftViewRepra), pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  m_pRightWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(0, pEmpty, pContext);
  m_pBottomWnd->AddView(1, pEmpty, pContext);
  auto pane = [&](CRuntimeClass* (*lookup)(const char*), const char* pszKind) {
    CRuntimeClass* p = lookup ? lookup(pszKind) : nullptr;
    return p ? p : pEmpty;
  };
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i)
    AddDataView(kinds[i].dataName, RUNTIME_CLASS(CDataListViewRepra), pane(g_panes.input, kinds[i].dataName),
                pane(g_panes.orgFile, kinds[i].dataName), pContext);
  m_pBaseWnd->SetInitialStatus();
  m_pMainWnd->ToggleSide(1);
  m_pBottomWnd->ToggleSide(1);
  if (!repra::Options().m_bShowWnd) m_pBaseWnd->ToggleSide(1);
  return TRUE;
}

int CMainFrameRepra::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  return CMainFrameBase::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CMainFrameRepra::OnClose() {
  COptionRepra& option = repra::Options();
  if (CUtilityView* pUtility = GetUtilityView()) option.m_strFilePagePath = pUtility->GetFilePagePath();
  if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) option.m_bShowWnd = m_pBaseWnd->IsSideHidden(1) ? 0 : 1;
  CMainFrameBase::OnClose();
}

CWnd* CMainFrameRepra::SwitchView(CString strDataName, CNodeOb* pNode) {
  m_nCurDataView = GetViewNum(strDataName);
  if (!m_pRightWnd || !m_pBottomWnd) return nullptr;
  CWnd* pView = m_pRightWnd->GetViewPtr(0, m_nCurDataView);
  auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, pView);
  if (pList) pList->InitViewListData(pNode);
  if (m_nCurDataView > 0) {
    if (m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
    m_pRightWnd->SwitchToView(0, m_nCurDataView);
    m_pBottomWnd->SwitchToView(0, m_nCurDataView);
    if (m_pBottomWnd->IsSideHidden(1)) m_pBottomWnd->ToggleSide(1);
    m_pBottomWnd->SwitchToView(1, m_nCurDataView);
    SetViewHeight(strDataName);
  } else {
    if (!m_pRightWnd->IsSideHidden(1)) m_pRightWnd->ToggleSide(1);
    m_pRightWnd->SwitchToView(0, 0);
  }
  return pView;
}

// ---- New files and the original files' order ---------------------------------------------

int CMainFrameRepra::CanDataNew() {
  CView* pView = GetActiveView();
  CBaseDoc* pDoc = GetDoc();
  if (!pView || !pDoc || pDoc->IsReadOnlyCon()) return 0;
  return DYNAMIC_DOWNCAST(CDataListViewBase, pView) || GetActiveOrgFileView() ? 1 : 0;
}

int CMainFrameRepra::CanNewFileData() { return CanDataNew(); }

CView* CMainFrameRepra::PairedInputView() {
  COrgFileViewLink* pOrg = GetActiveView() ? GetActiveOrgFileView() : nullptr;
  return pOrg ? DYNAMIC_DOWNCAST(CView, pOrg->GetInputWnd()) : nullptr;
}

int CMainFrameRepra::CanFilelistSet() {
  CView* pInput = PairedInputView();
  if (!pInput || !pInput->GetSafeHwnd()) return 0;
  int nAnswer = 0;
  pInput->SendMessage(WM_ORG_CANCONFIRM, reinterpret_cast<WPARAM>(&nAnswer));
  return nAnswer;
}

void CMainFrameRepra::FilelistSet() {
  CView* pInput = PairedInputView();
  if (pInput && pInput->GetSafeHwnd()) pInput->SendMessage(WM_ORG_CONFIRM);
}

// ---- Add-file folder and the title-add command ----------------------------------------------

CString CMainFrameRepra::GetFileAddDlgOpenPath() {
  COptionRepra& option = repra::Options();
  if (!option.m_bEnablePath) return option.m_strAddPath;
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || !pTree->GetSelectedItemData()) return CString();
  CString* pFolder = option.FolderOf(pTree->GetSelectedItemDataName());
  return pFolder ? *pFolder : CString();
}

void CMainFrameRepra::OnHyodaiAdd() {
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || pTree->CanHyodaiAdd() != 1) return;
  CString strFolder = GetFileAddDlgOpenPath();
  CStringArray paths;
  if (GetAddPathNameAry("標題の追加", strFolder, &paths) < 1) return;
  if (!repra::Options().m_bEnablePath) repra::Options().m_strAddPath = strFolder;
  StartProgressDlg("標題追加中・・・");
  pTree->HyodaiAdd(&paths, &CMainFrameBase::ProgressFunction, reinterpret_cast<long>(this));
  EndProgressDlg();
}

void CMainFrameRepra::OnUpdateHyodaiAdd(CCmdUI* pCmdUI) {
  CLeftViewBase* pTree = GetLeftViewBase();
  pCmdUI->Enable(pTree && pTree->CanHyodaiAdd() == 1);
}

// ---- Utility pane, CSV and options -------------------------------------------------------------

void CMainFrameRepra::OnShowUtility() {
  if (m_pBaseWnd && m_pBaseWnd->GetSafeHwnd()) m_pBaseWnd->ToggleSide(1);
}

void CMainFrameRepra::OnUpdateShowUtility(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(m_pBaseWnd && m_pBaseWnd->GetSafeHwnd() && !m_pBaseWnd->IsSideHidden(1));
}

void CMainFrameRepra::OnOutputCsv() {
  CRepraDoc* pDoc = DYNAMIC_DOWNCAST(CRepraDoc, GetActiveDocument());
  if (!pDoc) return;
  COutputCsvDlg dlg(pDoc, this);
  if (dlg.DoModal() != IDOK) return;
  COutCsvRepra csv;
  csv.OutPut(pDoc, dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CMainFrameRepra::OnOption() {
  if (g_panes.options)
    g_panes.options(this);
  else
    repra::RunOptionDialog(this, {});
}

// ---- Selections of the check pages ----------------------------------------------------------

LRESULT CMainFrameRepra::OnSelectData(WPARAM wParam, LPARAM) {
  auto* pNode = reinterpret_cast<CNodeOb*>(wParam);
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pNode || !pTree) return 0;
  pTree->SelectItem(pNode->GetParentPtr());
  if (CDataListViewBase* pList = GetDataListViewFromNum(m_nCurDataView)) pList->SelectItem(pNode);
  return 0;
}

LRESULT CMainFrameRepra::OnSelectNoInp(WPARAM wParam, LPARAM) {
  auto* pData = reinterpret_cast<NOINPCHK_DATA*>(wParam);
  if (!pData) return 0;
  SelectTreeItem(pData);
  CDataListViewBase* pList = GetDataListViewFromNum(m_nCurDataView);
  if (!pList) return 0;
  for (CNodeOb* pNode : pData->pNode) {
    if (!pNode) break;
    if (Att(pNode, "item_type") == "hyoudai") pList->SelectItem(pNode);
  }
  return 0;
}

void CMainFrameRepra::GetCurDsn(char* pszDsn) {
  if (pszDsn) ::GetCurDSN(pszDsn, 256);
}

long CMainFrameRepra::GetServerName(CString& strName) { return ::GetServerName(strName); }
