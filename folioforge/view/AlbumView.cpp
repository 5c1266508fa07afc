#include "AlbumView.h"

#include "AlbumState.h"
#include "PageList.h"

IMPLEMENT_DYNCREATE(CQVView, CView)

BEGIN_MESSAGE_MAP(CQVView, CView)
  ON_COMMAND(32769, OnStartUp)
END_MESSAGE_MAP()

void CQVView::OnInitialUpdate() {
  CQVDoc* doc = GetDocument();
  doc->m_pView = this;
  // A new album starts with one page of the default layout.
  if (doc->Pages().GetCount() == 0) {
    const AlbumState& st = GetAlbumState();
    int columns = st.autoLayout.mode ? st.autoLayout.columns : 1;
    int rows = st.autoLayout.mode ? st.autoLayout.rows : 3;
    doc->Pages().AppendPage(columns, rows);
    doc->SetModifiedFlag(FALSE);
  }
  doc->UpdateTitle();
  CView::OnInitialUpdate();
}

void CQVView::OnStartUp() { Invalidate(); }

void CQVView::SetCurrentPage(int page) {
  m_page = page;
  Invalidate();
}

void CQVView::BuildCardWindows() { Invalidate(); }

void CQVView::OnDraw(CDC* pDC) {
  CQVDoc* doc = GetDocument();
  const AlbumState& st = GetAlbumState();
  double dpi = st.displayDpi * 0.5;
  CPageObject* page = doc->Pages().GetPage(m_page);
  CRect paper(10, 10, 10 + (int)(st.paperWidthCm / 2.54 * dpi), 10 + (int)(st.paperHeightCm / 2.54 * dpi));
  pDC->FillSolidRect(paper, RGB(255, 255, 255));
  pDC->FrameRect(paper, CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH)));
  if (!page) return;
  int w = paper.Width() / page->GetColumns(), h = paper.Height() / page->GetRows();
  for (int c = 0; c < page->GetCount(); ++c) {
    CCardObject* card = page->GetCard(c);
    if (!card) continue;
    CRect rc(paper.left + w * (c % page->GetColumns()), paper.top + h * (c / page->GetColumns()), 0, 0);
    rc.right = rc.left + w;
    rc.bottom = rc.top + h;
    pDC->FillSolidRect(rc, card->GetColor());
    pDC->FrameRect(rc, CBrush::FromHandle((HBRUSH)GetStockObject(GRAY_BRUSH)));
    for (int i = 0; i < card->GetCount(); ++i) {
      CComDataObject* o = card->GetObject(i);
      if (!o) continue;
      CRect r = o->GetRect().ToPixels(dpi);
      r.OffsetRect(rc.left, rc.top);
      pDC->FrameRect(r, CBrush::FromHandle((HBRUSH)GetStockObject(DKGRAY_BRUSH)));
    }
  }
}
