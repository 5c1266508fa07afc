#include "MechListView.h"

#include "BaseDoc.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "MechDoc.h"
#include "MechFrame.h"
#include "MechTreeView.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CMechListView, CDataListViewBase)

BEGIN_MESSAGE_MAP(CMechListView, CDataListViewBase)
  ON_COMMAND(32800, OnCopyCsv)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateSelected)
  ON_COMMAND(32799, OnCopyExcel)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateSelected)
  ON_COMMAND(32796, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32796, OnUpdateOpenFile)
  ON_COMMAND(32798, OnSendMail)
  ON_UPDATE_COMMAND_UI(32798, OnUpdateSelected)
END_MESSAGE_MAP()

CMechListView::CMechListView() = default;
CMechListView::~CMechListView() = default;

CMechDoc* CMechListView::GetMechDoc() const { return DYNAMIC_DOWNCAST(CMechDoc, m_pDocument); }

void CMechListView::OnInitialUpdate() {
  CDataListViewBase::OnInitialUpdate();
  auto* pFrame = DYNAMIC_DOWNCAST(CMechFrame, GetParentFrame());
  if (!pFrame) pFrame = DYNAMIC_DOWNCAST(CMechFrame, CMainFrameBase::GetThreadMainFrame());
  if (pFrame) {
    SetTreeView(pFrame->GetLeftViewBase());
    SetInputView(pFrame->GetInputView(m_strDataName));
  }
}

void CMechListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
  CDataListViewBase::OnUpdate(pSender, lHint, pHint);
  auto* pNode = reinterpret_cast<CNodeOb*>(pHint);
  if (!pNode || !m_pDataNode) return;
  if (lHint == HINT_REBUILD && pNode == m_pDataNode) {
    CreateDataList();
    UpdataViewData();
  } else if (lHint == HINT_ADDED && pNode == m_pDataNode) {
    AddTailViewData(AddTailDataList());
  } else if (lHint == HINT_SELECT && pNode->GetParentPtr() == m_pDataNode) {
    SelectItem(pNode);
  }
}

int CMechListView::IsHyoudai() { return mech::IsFileKind(m_strDataName) ? 0 : 1; }

int CMechListView::DeleteSelectedItems() { return CDataListViewBase::DeleteSelectedItems(IsHyoudai()); }

int CMechListView::CanHyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  return pDoc && !pDoc->IsReadOnlyCon() && IsHyoudai() && GetSelectedItemCnt() > 0;
}

int CMechListView::CanFileDel() {
  CBaseDoc* pDoc = GetDocument();
  return pDoc && !pDoc->IsReadOnlyCon() && mech::IsFileKind(m_strDataName) && GetSelectedItemCnt() > 0;
}

DROPEFFECT CMechListView::DragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) {
  if (m_strDataName == "d_ldr") return DROPEFFECT_NONE;
  return CDataListViewBase::DragOver(pDataObject, dwKeyState, point);
}

// Files dropped from the shell or the daily folder join the binder at the
// drop point, with the selected tab's defaults.
int CMechListView::DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) {
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CMechDoc* pDoc = GetMechDoc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  int nAt = GetInsertIndex(point);
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  CString& k = m_strDataName;
  int nDevice = 0;
  if (k == "drawings" || k == "d_drawf")
    pDoc->AddDrawingFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, k == "drawings");
  else if (k == "spec")
    pDoc->AddSpecFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "meet")
    pDoc->AddMeetHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, 2);
  else if (k == "plan")
    pDoc->AddPlanHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, 2);
  else if (k == "othrs")
    pDoc->AddOthrsHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, 2);
  else if (k == "othrs_folder")
    pDoc->AddOthrsDrawFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (const char* pszItem = mech::TitleElement(k, &nDevice))
    pDoc->AddHyodaiItems(m_pDataNode, pPaths, pszItem, strDefault, nullptr, 0, &added, 0, nDevice);
  // A move out of the daily folder takes away only files that got a record:
  // with every file added, all of them.
  if (added.GetCount() == pPaths->GetSize())
    for (INT_PTR i = 0; i < pPaths->GetSize(); ++i) AddDropRecorded(pPaths->GetAt(i));
  int nRow = nAt;
  for (int i = 0; i < added.GetCount(); ++i) {
    CItemData* pItem = CreateItemData(added.GetObjectA(i));
    if (!pItem) continue;
    m_itemList.Add(pItem);
    if (InsertData(nRow, pItem) >= 0 && nRow >= 0) ++nRow;
  }
  if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
  return 1;
}

void CMechListView::OnCopyCsv() { DataListCopyCsv(); }
void CMechListView::OnCopyExcel() { DataListCopyExcel(); }
void CMechListView::OnOpenFile() { OpenFileData(); }
void CMechListView::OnSendMail() { SendMailData(); }
void CMechListView::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
void CMechListView::OnUpdateOpenFile(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileOpen()); }
