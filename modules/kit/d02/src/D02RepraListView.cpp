#include "BaseDoc.h"
#include "D02RepraDoc.h"
#include "D02RepraFrame.h"
#include "NodeOb.h"

IMPLEMENT_DYNCREATE(CDataListViewRepra, CKitListView)

CDataListViewRepra::CDataListViewRepra() = default;
CDataListViewRepra::~CDataListViewRepra() = default;

CRepraDoc* CDataListViewRepra::GetRepraDoc() const { return DYNAMIC_DOWNCAST(CRepraDoc, m_pDocument); }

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
  PlaceDropped(paths, pPaths->GetSize(), nAt, added);
  return 1;
}
