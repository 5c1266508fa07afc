/*
 * Handles the file list of one binder: deleting its selected rows and adding files dropped on it.
 * The binder's data name in m_strDataName decides whether rows are title records or plain files,
 * and which of the document's add methods takes a drop. New nodes are collected during the add and
 * moved to the drop point afterwards.
 */
#include "D02ListView.h"

#include "BaseDoc.h"
#include "D02Doc.h"
#include "D02FacilityDoc.h"
#include "D02Module.h"
#include "D02TreeView.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD02ListView, CKitListView)


CD02ListView::CD02ListView() = default;
CD02ListView::~CD02ListView() = default;

CD02Doc* CD02ListView::GetD02Doc() const { return DYNAMIC_DOWNCAST(CD02Doc, m_pDocument); }

// The four names listed hold files directly and give 0. Any other name, an unknown one included,
// gives 1.
int CD02ListView::IsHyoudai() {
  const CString& k = m_strDataName;
  return k == "drawings" || k == "spec" || k == "drawingf" || k == "othrs_folder" ? 0 : 1;
}

int CD02ListView::DeleteSelectedItems() {
  return CDataListViewBase::DeleteSelectedItems(d02::ChildItemType(m_strDataName) == "hyoudai" ? 1 : 0);
}

// Needs a writable document, a binder of title records, a live list window and at least one
// selected row.
int CD02ListView::CanHyodaiDel() {
  CBaseDoc* pDoc = GetDocument();
  if (!pDoc || pDoc->IsReadOnlyCon() || d02::ChildItemType(m_strDataName) != "hyoudai") return 0;
  return GetListCtrl() && GetListCtrl()->GetSafeHwnd() && GetSelectedItemCnt() > 0 ? 1 : 0;
}

// Files dropped from the shell or the daily folder join the binder at the
// drop point, with the selected tab's defaults; a move adds nothing.
int CD02ListView::DropFiles(CStringArray* pPaths, DWORD dwEffect, CPoint point) {
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CD02Doc* pDoc = GetD02Doc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  // The drop point is turned into an index before anything is added, while the list still shows
  // what the user aimed at.
  int nAt = GetInsertIndex(point);
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  const CString& k = m_strDataName;
  // Only the meeting, plan and other-document calls take the layout number.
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
  else if (k == "othrs_folder")
    pDoc->AddOthrsDrawFiles(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  else if (auto* pFacility = k == d02::kFacilityKind ? DYNAMIC_DOWNCAST(CD02FacilityDoc, pDoc) : nullptr)
    pFacility->AddFacilityHyodai(m_pDataNode, pPaths, strDefault, nullptr, 0, &added, 0);
  // The add methods report their new nodes in added. For a name that no branch handles it stays
  // empty, so there is nothing to place.
  PlaceDropped(*pPaths, pPaths->GetSize(), nAt, added);
  return 1;
}
