/*
 * Builds the module's main window and ties its tree, data lists and original-file views together.
 * Every data kind from repra::Kinds gets its own view set, whose input and original-file panes
 * come from the classes registered through SetPaneClasses, so registration has to happen before
 * the client area is created. After that m_nCurDataView, set by SwitchView, says which data list
 * the selection messages act on. Folders, paths and pane visibility are kept in the shared object
 * returned by repra::Options.
 */
#include "D02RepraFrame.h"

#include "ApiDataSource.h"
#include "ChangeViewWnd.h"
#include "D02RepraDoc.h"
#include "D02RepraIO.h"
#include "NoInpChk.h"
#include "NodeOb.h"
#include "OutputCsvDlg.h"
#include "UtilityView.h"

IMPLEMENT_DYNCREATE(CMainFrameRepra, CKitFrame)

BEGIN_MESSAGE_MAP(CMainFrameRepra, CKitFrame)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// All null until SetPaneClasses runs, so each pointer is tested before it is called.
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
  if (!CreatePanes(RUNTIME_CLASS(CLeftViewRepra), pContext)) return FALSE;
  CRuntimeClass* pEmpty = RUNTIME_CLASS(CEmptyView);
  // A kind without a registered class, or a lookup that was not set, falls back to the empty view,
  // so AddDataView gets a class for both panes.
  auto pane = [&](CRuntimeClass* (*lookup)(const char*), const char* pszKind) {
    CRuntimeClass* p = lookup ? lookup(pszKind) : nullptr;
    return p ? p : pEmpty;
  };
  int n = 0;
  const repra::RepraKind* kinds = repra::Kinds(&n);
  for (int i = 0; i < n; ++i)
    AddDataView(kinds[i].dataName, RUNTIME_CLASS(CDataListViewRepra), pane(g_panes.input, kinds[i].dataName),
                pane(g_panes.orgFile, kinds[i].dataName), pContext);
  FinishPanes(repra::Options().m_bShowWnd != 0);
  return TRUE;
}

int CMainFrameRepra::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  return CKitFrame::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}

void CMainFrameRepra::StoreFrameState() {
  COptionRepra& option = repra::Options();
  if (CUtilityView* pUtility = GetUtilityView()) option.m_strFilePagePath = pUtility->GetFilePagePath();
  // A negative state is not stored, so the option keeps the visibility it had before.
  int nShown = UtilityPaneState();
  if (nShown >= 0) option.m_bShowWnd = nShown;
}

CWnd* CMainFrameRepra::SwitchView(CString strDataName, CNodeOb* pNode) {
  // The number is stored before the windows are checked, so it changes even when the call then
  // returns null.
  m_nCurDataView = GetViewNum(strDataName);
  if (!m_pRightWnd || !m_pBottomWnd) return nullptr;
  CWnd* pView = m_pRightWnd->GetViewPtr(0, m_nCurDataView);
  auto* pList = DYNAMIC_DOWNCAST(CDataListViewBase, pView);
  if (pList) pList->InitViewListData(pNode);
  ShowViewSet(strDataName, m_nCurDataView > 0, true, 0);
  return pView;
}

// ---- New files and the original files' order ---------------------------------------------

int CMainFrameRepra::CanDataNew() {
  CView* pView = WritableActiveView();
  // The conditional takes the whole && expression: 1 needs a writable active view, and either that
  // view is a data list or an original-file view is active.
  return pView && (DYNAMIC_DOWNCAST(CDataListViewBase, pView) || GetActiveOrgFileView()) ? 1 : 0;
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
  // SendMessage returns after the view has handled the message, so the address of a local can
  // carry the answer back; it stays 0 if no handler writes to it.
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
  // With m_bEnablePath off, one folder serves all kinds. With it on, the folder belongs to the
  // kind selected in the tree, and the path is empty when nothing is selected or the kind has no
  // folder.
  if (!option.m_bEnablePath) return option.m_strAddPath;
  CLeftViewBase* pTree = GetLeftViewBase();
  if (!pTree || !pTree->GetSelectedItemData()) return CString();
  CString* pFolder = option.FolderOf(pTree->GetSelectedItemDataName());
  return pFolder ? *pFolder : CString();
}

bool CMainFrameRepra::TitleAddAllowed(CLeftViewBase* pTree) { return pTree->CanHyodaiAdd() == 1; }
bool CMainFrameRepra::FoldersPerKind() { return repra::Options().m_bEnablePath; }
CString& CMainFrameRepra::LastAddFolder() { return repra::Options().m_strAddPath; }

// ---- CSV and options -----------------------------------------------------------------------------

CBaseDoc* CMainFrameRepra::CsvDoc() { return DYNAMIC_DOWNCAST(CRepraDoc, GetActiveDocument()); }

void CMainFrameRepra::WriteCsv(CBaseDoc* pDoc, COutputCsvDlg& dlg) {
  COutCsvRepra csv;
  // The cast is not checked at run time, so pDoc must be a CRepraDoc, as CsvDoc returns.
  csv.OutPut(static_cast<CRepraDoc*>(pDoc), dlg.GetPathName(), dlg.GetDataName(), dlg.GetNodeList());
}

void CMainFrameRepra::RunOptions() {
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
  // m_nCurDataView is read after the tree selection, so a view switch caused by that selection is
  // taken into account.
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
    // A null entry ends the list. Nodes of other item types are passed over, and SelectItem is
    // called for each title in turn.
    if (!pNode) break;
    if (Att(pNode, "item_type") == "hyoudai") pList->SelectItem(pNode);
  }
  return 0;
}
