/*
 * Handles the list of one binder or folder, with m_strDataName deciding how each request is
 * treated. The kind tells whether the rows are titles or files, and so whether title deletion is
 * offered and which document method takes dropped files. The document does the adding, and this
 * view then places the new nodes at the drop point. Deleting first makes the input view let go of
 * the shown record.
 */
#include "D03ListView.h"

#include "BaseDoc.h"
#include "D03Doc.h"
#include "D03Frame.h"
#include "D03TreeView.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CD03ListView, CKitListView)

CD03ListView::CD03ListView() = default;
CD03ListView::~CD03ListView() = default;

CD03Doc* CD03ListView::GetD03Doc() const { return DYNAMIC_DOWNCAST(CD03Doc, m_pDocument); }

CRuntimeClass* CD03ListView::FrameClass() const { return RUNTIME_CLASS(CD03Frame); }

int CD03ListView::IsHyoudai() { return d03::IsFileKind(m_strDataName) ? 0 : 1; }

// Only "othrs" depends on the module here: it lists titles in the civil modules but not where
// facility is set. Other kinds are left to IsTitleKind.
bool CD03ListView::TitleList() {
  CD03Doc* pDoc = GetD03Doc();
  if (m_strDataName == "othrs") return pDoc && !pDoc->Module().facility;
  return pDoc && m_strDataName != "othrs" && d03::IsTitleKind(pDoc->Module(), m_strDataName);
}

int CD03ListView::DeleteSelectedItems() {
  // The panes below let go of the shown record first: the original-file
  // page must keep no row of a title that is deleted with its records.
  if (m_pInputView && m_pInputView->GetSafeHwnd()) {
    // Sent rather than posted, so both messages are handled before the base class deletes any
    // node.
    m_pInputView->SendMessage(WM_DLV_SHOWINPUT, 0, 0);
    m_pInputView->SendMessage(WM_DLV_FORGETITEM, 0, 0);
  }
  return CDataListViewBase::DeleteSelectedItems(TitleList() ? 1 : 0);
}

// Nonzero only with a writable document, a title list and at least one selected row.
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
  // Taken before the add, so the index refers to the list as the user saw it when dropping.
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
  PlaceDropped(*pPaths, pPaths->GetSize(), nAt, added);
  added.RemoveAll(0);
  return 1;
}
