#include "D02ListView.h"

#include "BaseDoc.h"
#include "D02Doc.h"
#include "LeftViewBase.h"
#include "MainFrameBase.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD02ListView, CDataListViewBase)

BEGIN_MESSAGE_MAP(CD02ListView, CDataListViewBase)
  ON_COMMAND(32800, OnCopyCsv)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateSelected)
  ON_COMMAND(32799, OnCopyExcel)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateSelected)
  ON_COMMAND(32796, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32796, OnUpdateOpenFile)
  ON_COMMAND(32798, OnSendMail)
  ON_UPDATE_COMMAND_UI(32798, OnUpdateSelected)
END_MESSAGE_MAP()

namespace {
bool IsTitleKind(const CString& s) { return s == "meet" || s == "plan" || s == "othrs"; }
}  // namespace

CD02ListView::CD02ListView() = default;
CD02ListView::~CD02ListView() = default;

CD02Doc* CD02ListView::GetD02Doc() const { return DYNAMIC_DOWNCAST(CD02Doc, m_pDocument); }

void CD02ListView::OnInitialUpdate() {
  CDataListViewBase::OnInitialUpdate();
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame());
  if (!pFrame) pFrame = CMainFrameBase::GetThreadMainFrame();
  if (pFrame) {
    SetTreeView(pFrame->GetLeftViewBase());
    SetInputView(pFrame->GetInputView(m_strDataName));
  }
}

void CD02ListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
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

int CD02ListView::IsHyoudai() {
  return m_strDataName == "drawings" || m_strDataName == "spec" || m_strDataName == "drawingf" ? 0 : 1;
}

int CD02ListView::DeleteSelectedItems() {
  return CDataListViewBase::DeleteSelectedItems(IsTitleKind(m_strDataName) ? 1 : 0);
}

int CD02ListView::CanHyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc || pDoc->IsReadOnlyCon() || !IsTitleKind(m_strDataName)) return 0;
  return GetListCtrl() && GetListCtrl()->GetSafeHwnd() && GetSelectedItemCnt() > 0 ? 1 : 0;
}

// Files dropped from the shell or the daily folder join the binder at the
// drop point, with the selected tab's defaults; a move adds nothing.
int CD02ListView::DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) {
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CD02Doc* pDoc = GetD02Doc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  int nAt = GetInsertIndex(point);
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  const CString& k = m_strDataName;
  unsigned nLayout = static_cast<unsigned>(pDoc->Module().layoutNumber);
  if (k == "meet")
    pDoc->AddMeetHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, nLayout);
  else if (k == "plan")
    pDoc->AddPlanHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, nLayout);
  else if (k == "othrs")
    pDoc->AddOthrsHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0, nLayout);
  else if (k == "drawings")
    pDoc->AddDrawings(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "drawingf")
    pDoc->AddDrawingf(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (k == "spec")
    pDoc->AddSpecFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  // A move out of the daily folder takes away only files that got an item:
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

void CD02ListView::OnCopyCsv() { DataListCopyCsv(); }
void CD02ListView::OnCopyExcel() { DataListCopyExcel(); }
void CD02ListView::OnOpenFile() { OpenFileData(); }
void CD02ListView::OnSendMail() { SendMailData(); }
void CD02ListView::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
void CD02ListView::OnUpdateOpenFile(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileOpen()); }
