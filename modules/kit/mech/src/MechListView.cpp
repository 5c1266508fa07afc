/*
 * Decides what the data list may do for the kind of binder it is showing, and files dropped onto
 * it are handed to the document. Almost every decision starts from m_strDataName: mech::IsFileKind
 * splits the kinds into title lists and file lists, which settles the delete commands, while a
 * chain of name tests picks the document call for a drop. The document's read-only state blocks
 * both deleting and dropping.
 */
#include "MechListView.h"

#include "BaseDoc.h"
#include "MechDoc.h"
#include "MechFrame.h"
#include "MechTreeView.h"
#include "NodeOb.h"

IMPLEMENT_DYNAMIC(CMechListView, CKitListView)

CMechListView::CMechListView() = default;
CMechListView::~CMechListView() = default;

CMechDoc* CMechListView::GetMechDoc() const { return DYNAMIC_DOWNCAST(CMechDoc, m_pDocument); }

CRuntimeClass* CMechListView::FrameClass() const { return RUNTIME_CLASS(CMechFrame); }

int CMechListView::IsHyoudai() { return mech::IsFileKind(m_strDataName) ? 0 : 1; }

int CMechListView::DeleteSelectedItems() { return CDataListViewBase::DeleteSelectedItems(IsHyoudai()); }

// This and CanFileDel test opposite answers of mech::IsFileKind, so for one kind at most one of
// the two delete commands is enabled.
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
  // This compares for equality, not by bit, so a move or a combination of copy and link is
  // refused. Refusals return 1 just as a completed drop does, so the result does not say whether
  // anything was added.
  if (dwEffect != DROPEFFECT_COPY && dwEffect != DROPEFFECT_LINK) return 1;
  CMechDoc* pDoc = GetMechDoc();
  if (!pDoc || !pPaths || !m_pDataNode || pDoc->IsReadOnlyCon()) return 1;
  // The row is worked out before files are added, so it refers to the list as it stood when the
  // user let go.
  int nAt = GetInsertIndex(point);
  CString strDefault = GetDefaultDataFromTab();
  CNodeList added(0);
  CString& k = m_strDataName;
  int nDevice = 0;
  // Named kinds come first; the rest go to mech::TitleElement, and when that gives null nothing is
  // added here. The last argument is true for "drawings" and false for "d_drawf", which share this
  // call.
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
  PlaceDropped(*pPaths, pPaths->GetSize(), nAt, added);
  return 1;
}
