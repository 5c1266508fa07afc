/*
 * Connects a list view to the frame's tree and input views and keeps its rows in step with one
 * data node, m_pDataNode. OnInitialUpdate looks up the partner views; after that, document updates
 * arrive in OnUpdate, where the hint code decides between refilling the list, appending to it and
 * moving the selection. Menu commands are passed on to the base class, and their enabled state
 * follows the selection or CanFileOpen.
 */
#include "ListViews.h"

#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CKitListView, CDataListViewBase)

BEGIN_MESSAGE_MAP(CKitListView, CDataListViewBase)
  ON_COMMAND(32800, OnCopyCsv)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateSelected)
  ON_COMMAND(32799, OnCopyExcel)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateSelected)
  ON_COMMAND(32796, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32796, OnUpdateOpenFile)
  ON_COMMAND(32798, OnSendMail)
  ON_UPDATE_COMMAND_UI(32798, OnUpdateSelected)
END_MESSAGE_MAP()

CKitListView::CKitListView() = default;
CKitListView::~CKitListView() = default;

CRuntimeClass* CKitListView::FrameClass() const { return RUNTIME_CLASS(CMainFrameBase); }

void CKitListView::OnInitialUpdate() {
  CDataListViewBase::OnInitialUpdate();
  CRuntimeClass* pClass = FrameClass();
  CWnd* pWnd = GetParentFrame();
  // A view whose parent is another kind of frame falls back to the thread's main frame. The kind
  // is tested again below because the static_cast relies on it.
  if (!pWnd || !pWnd->IsKindOf(pClass)) pWnd = CMainFrameBase::GetThreadMainFrame();
  if (pWnd && pWnd->IsKindOf(pClass)) {
    auto* pFrame = static_cast<CMainFrameBase*>(pWnd);
    SetTreeView(pFrame->GetLeftViewBase());
    SetInputView(pFrame->GetInputView(m_strDataName));
  }
}

void CKitListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  CDataListViewBase::OnUpdate(pSender, lHint, pHint);
  auto* pNode = reinterpret_cast<CNodeOb*>(pHint);
  if (!pNode || !m_pDataNode) return;
  // Rebuild and add hints carry the list's own node, while a select hint carries one of its
  // children, so that case compares the parent.
  if (lHint == HINT_REBUILD && pNode == m_pDataNode) {
    CreateDataList();
    UpdataViewData();
  } else if (lHint == HINT_ADDED && pNode == m_pDataNode) {
    AddTailViewData(AddTailDataList());
  } else if (lHint == HINT_SELECT && pNode->GetParentPtr() == m_pDataNode) {
    SelectItem(pNode);
  }
}

void CKitListView::PlaceDropped(const CStringArray& paths, INT_PTR nOffered, int nAt, CNodeList& added) {
  // The dropped paths are recorded only if every offered file was added; after a partial drop none
  // are.
  if (added.GetCount() == nOffered)
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) AddDropRecorded(paths.GetAt(i));
  int nRow = nAt;
  for (int i = 0; i < added.GetCount(); ++i) {
    CItemData* pItem = CreateItemData(added.GetObjectA(i));
    if (!pItem) continue;
    m_itemList.Add(pItem);
    // The row moves on only after a successful insert, so the items keep their order: nAt 3 with
    // three items gives rows 3, 4 and 5. A negative nAt is passed unchanged for each item.
    if (InsertData(nRow, pItem) >= 0 && nRow >= 0) ++nRow;
  }
  if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
}

void CKitListView::OnCopyCsv() { DataListCopyCsv(); }
void CKitListView::OnCopyExcel() { DataListCopyExcel(); }
void CKitListView::OnOpenFile() { OpenFileData(); }
void CKitListView::OnSendMail() { SendMailData(); }
void CKitListView::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
void CKitListView::OnUpdateOpenFile(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileOpen()); }
