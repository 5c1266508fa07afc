#include "LeftView.h"

#include "QvDBMainDoc.h"

IMPLEMENT_DYNCREATE(CLeftView, CView)

BEGIN_MESSAGE_MAP(CLeftView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

CLeftView::CLeftView() {}
CLeftView::~CLeftView() {}
CQvDBMainDoc* CLeftView::GetDocument() const { return (CQvDBMainDoc*)m_pDocument; }

int CLeftView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS,
                CRect(0, 0, 10, 10), this, 1);
  return 0;
}
void CLeftView::OnSize(UINT nType, int cx, int cy) {
  CView::OnSize(nType, cx, cy);
  if (m_tree.GetSafeHwnd()) m_tree.MoveWindow(0, 0, cx, cy);
}
void CLeftView::OnDraw(CDC*) {}
void CLeftView::OnInitialUpdate() { CView::OnInitialUpdate(); }
void CLeftView::OnUpdate(CView*, LPARAM, CObject*) {}
void CLeftView::AddNewCabItem(int) {}
void CLeftView::RemoveCabItem(int) {}
void CLeftView::SelectCab(int) {}
void CLeftView::RefreshCab(int) {}
void CLeftView::RefreshTrashImage() {}
BOOL CLeftView::HasOtherUserMark(int, BOOL) { return FALSE; }
