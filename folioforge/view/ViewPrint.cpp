// Album pages on paper and in picture files: the print job with its page
// parity, the page fitted to the printable area, the rules for what of a card
// is printed, and the JPEG page images (the preview beside a saved album).
#include <algorithm>
#include <set>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "DrawPrimitives.h"
#include "PageList.h"
#include "imgdib.h"

BOOL CQVView::PrintsPageNumber(int number) const {
  if (m_printParity == 1) return number % 2 == 0;
  if (m_printParity == 2) return number % 2 == 1;
  return TRUE;
}

void CQVView::DrawCard(CDC* pDC, CCardObject* pCard, const CRect& rc, double scale, BOOL bAll) {
  if (!pCard) return;
  pDC->FillSolidRect(rc, pCard->GetColor());
  // A card whose photo frames are all empty prints only its colour; texts
  // bound to an empty frame are left out.
  BOOL hasPhotos = FALSE, anyFile = FALSE;
  std::set<int> emptyLinks;
  for (int i = 0; i < pCard->GetCount(); ++i) {
    CComDataObject* o = pCard->GetObject(i);
    if (!o || !o->IsPhoto()) continue;
    CPictureObject* p = (CPictureObject*)o;
    hasPhotos = TRUE;
    if (!p->m_path.IsEmpty())
      anyFile = TRUE;
    else if (p->m_linkNo != -1)
      emptyLinks.insert(p->m_linkNo);
  }
  if (!bAll && hasPhotos && !anyFile) return;
  CRgn clip;
  clip.CreateRectRgnIndirect(rc);
  pDC->SelectClipRgn(&clip);
  CPoint origin = rc.TopLeft();
  for (int i = 0; i < pCard->GetCount(); ++i) {
    CComDataObject* o = pCard->GetObject(i);
    if (!o) continue;
    if (!bAll && o->GetType() == OBJ_PHOTO && ((CPictureObject*)o)->m_path.IsEmpty() && !o->IsPattern()) continue;
    if (!bAll && o->GetType() == OBJ_TEXT) {
      CCaptionObject* t = (CCaptionObject*)o;
      if (t->IsBound() && emptyLinks.count(t->m_linkNo) && t->m_photoKey.GetLength() <= 1) continue;
    }
    // Images held for the screen are too coarse for paper.
    if (o->GetType() == OBJ_PHOTO) {
      o->FreeImage();
      ((CPictureObject*)o)->EnsureImage(scale);
    }
    o->Draw(pDC, scale, &origin);
    if (o->GetType() == OBJ_PHOTO) o->FreeImage();
  }
  pDC->SelectClipRgn(nullptr);
}

void CQVView::PrintPage(CDC* pDC, int index, const CRect& rc, BOOL bHeader, BOOL bThumbnail, BOOL bOffsets) {
  CPageObject* page = GetPageList().GetPage(index);
  if (!page || rc.Width() <= 0 || rc.Height() <= 0) return;
  const AlbumState& st = GetAlbumState();
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  // The paper fitted into the rectangle and centred.
  double scale = std::min(rc.Width() / pw, rc.Height() / ph);
  CRect paper(0, 0, (int)(pw * scale), (int)(ph * scale));
  paper.OffsetRect(rc.left + (rc.Width() - paper.Width()) / 2, rc.top + (rc.Height() - paper.Height()) / 2);
  int columns = page->GetColumns(), rows = page->GetRows();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      CCardObject* card = page->GetCard(c + r * columns);
      if (!card) continue;
      CRect cell;
      if (bThumbnail) {
        cell.SetRect(paper.left + paper.Width() * c / columns, paper.top + paper.Height() * r / rows,
                     paper.left + paper.Width() * (c + 1) / columns, paper.top + paper.Height() * (r + 1) / rows);
      } else {
        CInchRect in(c * card->GetSize().cx, r * card->GetSize().cy, (c + 1) * card->GetSize().cx,
                     (r + 1) * card->GetSize().cy);
        cell = in.ToPixels(scale);
        cell.OffsetRect(paper.TopLeft());
      }
      DrawCard(pDC, card, cell, scale, FALSE);
    }
}

void CQVView::PrintPageInRect(CDC* pDC, int page, const CRect& rc) { PrintPage(pDC, page, rc, TRUE, FALSE, TRUE); }

BOOL CQVView::OnPreparePrinting(CPrintInfo* pInfo) {
  // Pages are counted by the parity: odd numbers only by default.
  int count = 0;
  for (int n = 1; n <= GetPageCount(); ++n) count += PrintsPageNumber(n) ? 1 : 0;
  pInfo->SetMinPage(1);
  pInfo->SetMaxPage(std::max(1, count));
  return DoPreparePrinting(pInfo);
}

void CQVView::OnBeginPrinting(CDC*, CPrintInfo* pInfo) {
  AlbumState& st = GetAlbumState();
  st.printing = TRUE;
  st.previewing = pInfo && pInfo->m_bPreview;
}

void CQVView::OnEndPrinting(CDC*, CPrintInfo*) {
  AlbumState& st = GetAlbumState();
  st.printing = FALSE;
  st.previewing = FALSE;
}

void CQVView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (pInfo && pDC->IsPrinting() && pInfo->GetToPage() > 0 && pInfo->m_nCurPage > pInfo->GetToPage())
    pInfo->m_bContinuePrinting = FALSE;
}

void CQVView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  // The job's page number counts the pages of the parity.
  int seen = 0, index = -1;
  for (int n = 1; n <= GetPageCount(); ++n)
    if (PrintsPageNumber(n) && ++seen == (int)pInfo->m_nCurPage) {
      index = n - 1;
      break;
    }
  if (index < 0) return;
  m_printingPage = index;
  PrintPageInRect(pDC, index, pInfo->m_rectDraw);
}

// ---------------------------------------------------------------- images

int CQVView::SavePageImage(const char* path, int page, int qualityIndex, BOOL bFlashPix, double dpi) {
  const AlbumState& st0 = GetAlbumState();
  int w = (int)(st0.paperWidthCm / 2.54 * dpi), h = (int)(st0.paperHeightCm / 2.54 * dpi);
  if (w <= 0 || h <= 0) return 0;
  // FlashPix files are not written by this system.
  if (bFlashPix) return 0;
  CDibSection section;
  if (!section.Create(nullptr, w, h, 24)) {
    AfxMessageBox(kMsgNoMemory, MB_ICONERROR);
    return 0;
  }
  CDC dc;
  dc.Attach(section.GetSafeHdc());
  dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
  AlbumState& st = GetAlbumState();
  BOOL saved = st.renderingImages;
  st.renderingImages = TRUE;
  PrintPage(&dc, page, CRect(0, 0, w, h), FALSE, FALSE, FALSE);
  st.renderingImages = saved;
  GdiFlush();
  static const int quality[] = {70, 80, 90, 100};
  int q = quality[std::min(3, std::max(0, qualityIndex))];
  int r = DibSaveFile(section.GetBitmapInfo(), section.GetBits(), path, q);
  dc.Detach();
  section.Destroy();
  return r;
}

int CQVView::SavePageImages(const char* prefix, int first, int last, int qualityIndex, BOOL bFlashPix, double dpi) {
  CWaitCursor wait;
  CString folder = prefix;
  if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\' && folder[folder.GetLength() - 1] != '/')
    folder += "\\";
  int r = 0;
  for (int page = first; page <= last; ++page) {
    CString path;
    path.Format("%spage%03d%s", (LPCSTR)folder, page + 1, bFlashPix ? ".fpx" : ".jpg");
    r = SavePageImage(path, page, qualityIndex, bFlashPix, dpi);
    if (!r) break;
  }
  return r;
}

void CQVView::AfterSave(const char* path) {
  // The preview of the first page beside the album: same folder and title.
  CString p = path;
  int dot = p.ReverseFind('.'), slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  if (dot > slash) p = p.Left(dot);
  SavePageImage(p + ".jpg", 0, 3, FALSE, 72);
}
