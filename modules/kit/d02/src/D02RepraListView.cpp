#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "NodeOb.h"

IMPLEMENT_DYNCREATE(CDataListViewRepra, CDataListViewBase)

BEGIN_MESSAGE_MAP(CDataListViewRepra, CDataListViewBase)
  ON_COMMAND(32800, OnCopyCsv)
  ON_UPDATE_COMMAND_UI(32800, OnUpdateSelected)
  ON_COMMAND(32799, OnCopyExcel)
  ON_UPDATE_COMMAND_UI(32799, OnUpdateSelected)
  ON_COMMAND(32796, OnOpenFile)
  ON_UPDATE_COMMAND_UI(32796, OnUpdateOpenFile)
  ON_COMMAND(32798, OnSendMail)
  ON_UPDATE_COMMAND_UI(32798, OnUpdateSelected)
END_MESSAGE_MAP()

CDataListViewRepra::CDataListViewRepra() = default;
CDataListViewRepra::~CDataListViewRepra() = default;

CRepraDoc* CDataListViewRepra::GetRepraDoc() const { return DYNAMIC_DOWNCAST(CRepraDoc, m_pDocument); }

void CDataListViewRepra::OnInitialUpdate() {
  CDataListViewBase::OnInitialUpdate();
  auto* pFrame = DYNAMIC_DOWNCAST(CMainFrameBase, GetParentFrame());
  if (!pFrame) pFrame = CMainFrameBase::GetThreadMainFrame();
  if (pFrame) {
    SetTreeView(pFrame->GetLeftViewBase());
    SetInputView(pFrame->GetInputView(m_strDataName));
  }
}

void CDataListViewRepra::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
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

// Document kinds take their item folder with them; a drawing is its one file.
int CDataListViewRepra::DeleteSelectedItems() {
  return CDataListViewBase::DeleteSelectedItems(m_strDataName == "drawingf" ? 0 : 1);
}

int CDataListViewRepra::CanHyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  return pDoc && !pDoc->IsReadOnlyCon() && GetSelectedItemCnt() > 0;
}

// Files dropped from the shell or the daily folder become items at the drop
// point, with the selected tab's defaults. A path longer than the item
// records hold is named and left out.
int CDataListViewRepra::DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) {
  int nAt = GetInsertIndex(point);
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CRepraDoc* pDoc = GetRepraDoc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  CStringArray paths;
  CString strRefused;
  for (INT_PTR i = 0; i < pPaths->GetSize(); ++i) {
    const CString& s = pPaths->GetAt(i);
    if (s.GetLength() > repra::kMaxDropPath)
      strRefused += "\n" + s;
    else
      paths.Add(s);
  }
  if (!strRefused.IsEmpty())
    AfxMessageBox("パスが長すぎるため、次のファイルは追加できません。" + strRefused, MB_OK | MB_ICONEXCLAMATION);
  if (paths.GetSize() == 0) return 1;
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  if (m_strDataName == "drawingf")
    pDoc->AddDrawingfFiles(m_pDataNode, &paths, m_strDataName, strDefault, nullptr, 0, &added, 0);
  else
    pDoc->AddShiryouFiles(m_pDataNode, &paths, m_strDataName, strDefault, nullptr, 0, &added, 0);
  // A move out of the daily folder takes away only files that became items:
  // with every file added, all of them.
  if (added.GetCount() == pPaths->GetSize())
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) AddDropRecorded(paths.GetAt(i));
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

void CDataListViewRepra::OnCopyCsv() { DataListCopyCsv(); }
void CDataListViewRepra::OnCopyExcel() { DataListCopyExcel(); }
void CDataListViewRepra::OnOpenFile() { OpenFileData(); }
void CDataListViewRepra::OnSendMail() { SendMailData(); }
void CDataListViewRepra::OnUpdateSelected(CCmdUI* pCmdUI) { pCmdUI->Enable(GetSelectedItemCnt() > 0); }
void CDataListViewRepra::OnUpdateOpenFile(CCmdUI* pCmdUI) { pCmdUI->Enable(CanFileOpen()); }
