#include "QvDBMainView.h"

#include "QvDBMainDoc.h"

IMPLEMENT_DYNCREATE(CQvDBMainView, CView)

BEGIN_MESSAGE_MAP(CQvDBMainView, CView)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CQvDBMainView::CQvDBMainView() : m_nViewMode(1), m_nSavedViewMode(-1), m_nCurTab(0), m_nLockedCab(0) {}
CQvDBMainView::~CQvDBMainView() {}
CQvDBMainDoc* CQvDBMainView::GetDocument() const { return (CQvDBMainDoc*)m_pDocument; }
int CQvDBMainView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CView::OnCreate(lpCreateStruct) == -1) return -1;
  m_tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), this, 1);
  return 0;
}
void CQvDBMainView::SetViewMode(int nMode) { m_nViewMode = nMode; }
void CQvDBMainView::ClearView() {}
void CQvDBMainView::InsertPicture(long, int) {}
void CQvDBMainView::ReloadCurrentCab() {}
void CQvDBMainView::OnDraw(CDC*) {}
void CQvDBMainView::OnUpdate(CView*, LPARAM, CObject*) {}
