#include "D03ListView.h"

#include "BaseDoc.h"
#include "D03Doc.h"
#include "D03Frame.h"
#include "D03TreeView.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD03ListView, CDataListViewBase)

BEGIN_MESSAGE_MAP(CD03ListView, CDataListViewBase)
  ON_COMMAND(32800, OnCopyCsv)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateSelected)
  ON_COMMAND(32799, OnCopyExcel)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateSelected)
  ON_COMMAND(32796, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32796, OnUpdateOpenFile)
  ON_COMMAND(32798, OnSendMail)
  ON_UPDATE_COMMAND_UI(32798, OnUpdateSelected)
END_MESSAGE_MAP()

CD03ListView::CD03ListView() = default;
CD03ListView::~CD03ListView() = default;

CD03Doc* CD03ListView::GetD03Doc() const { return DYNAMIC_DOWNCAST(CD03Doc, m_pDocument); }

void CD03ListView::OnInitialUpdate() {
  CDataListViewBase::OnInitialUpdate();
  auto* pFrame = DYNAMIC_DOWNCAST(CD03Frame, GetParentFrame());
  if (!pFrame) pFrame = DYNAMIC_DOWNCAST(CD03Frame, CMainFrameBase::GetThreadMainFrame());
  if (pFrame) {
    SetTreeView(pFrame->GetLeftViewBase());
    SetInputView(pFrame->GetInputView(m_strDataName));
  }
}

void CD03ListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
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

int CD03ListView::IsHyoudai() { return d03::IsFileKind(m_strDataName) ? 0 : 1; }

bool CD03ListView::TitleList() {
  CD03Doc* pDoc = GetD03Doc();
  if (m_strDataName == "othrs") return pDoc && !pDoc->Module().facility;
  return pDoc && m_strDataName != "othrs" && d03::IsTitleKind(pDoc->Module(), m_strDataName);
}

int CD03ListView::DeleteSelectedItems() { return CDataListViewBase::DeleteSelectedItems(TitleList() ? 1 : 0); }

int CD03ListView::CanHyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  return pDoc && !pDoc->IsReadOnlyCon() && TitleList() && GetSelectedItemCnt() > 0;
}

// Files dropped from the shell or the daily folder join the binder or
// folder at the drop point, with the selected tab's defaults.
int CD03ListView::DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) {
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CD03Doc* pDoc = GetD03Doc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  int nAt = GetInsertIndex(point);
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  const CString& k = m_strDataName;
  if (k == "meet")
    pDoc->AddMeet16Hyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "plan")
    pDoc->AddPlan16Hyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "sub_folder" || (k == "othrs" && !pDoc->Module().facility))
    pDoc->AddOthrs16Hyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "drawings")
    pDoc->AddDrawings16(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "drawingf")
    pDoc->AddDrawingf16(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "spec" || k == "org_folder")
    pDoc->AddSpecFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "othrs_folder")
    pDoc->AddOthrsDrawFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "facility" && pDoc->Module().facility)
    pDoc->AddFacilityItems(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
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
  added.RemoveAll(0);
  if (m_pTreeView) m_pTreeView->UpdateTreeItemText(nullptr);
  return 1;
}

void CD03ListView::OnCopyCsv() { DataListCopyCsv(); }
void CD03ListView::OnCopyExcel() { DataListCopyExcel(); }
void CD03ListView::OnOpenFile() { OpenFileData(); }
void CD03ListView::OnSendMail() { SendMailData(); }
void CD03ListView::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
void CD03ListView::OnUpdateOpenFile(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileOpen()); }
