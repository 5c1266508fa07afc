// Album pages on paper and in picture files: the print job with its page
// parity, the page fitted to the printable area, the rules for what of a card
// is printed, and the JPEG page images (the preview beside a saved album).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "AlbumView.h"
#include "DrawPrimitives.h"
#include "MainStatusBar.h"
#include "PageList.h"
#include "PrintSetup.h"
#include "imgdib.h"
#include "ApiCursors.h"
#include "DrawTextLayout.h"
#include "TextLayout.h"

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

BOOL CQVView::IsBoundLeft(int page) const {
  BOOL left = !(m_printSettings.flags & PF_BIND_RIGHT);
  // Pages with even page numbers are bound on the other side.
  if ((m_printSettings.flags & PF_ALTERNATE) && (page + 1) % 2 == 0) left = !left;
  return left;
}

namespace {
// Height in pixels of a line of the header format at a scale.
int HeaderLineHeight(const CAPTIONFORMAT& f, double scale) {
  CDCTextMetrics m;
  m.SetFont(f, f.size);
  return (int)(m.CharCell("文", 2).cy * INCH_PER_TWIP * scale);
}

CString AlbumNameOf(const CString& path) {
  long con = GetAlbumState().constructionNo;
  CString name = kNewAlbum;
  if (con == -1 || path.IsEmpty()) return name;
  long n = CountAlb(con);
  for (long i = 0; i < n; ++i) {
    long row = RecordNoAlb((int)i);
    if (row <= 0 || !OpenAlb(row)) continue;
    char file[MAX_PATH * 2] = {0}, title[256] = {0};
    if (GetValueAlb("ALB_FILENAME", file, sizeof file) == 1 && path.CompareNoCase(file) == 0 &&
        GetValueAlb("ALB_NAME", title, sizeof title) == 1)
      name = title;
    CloseAlb(row);
  }
  return name;
}
}  // namespace

void CQVView::PrintHeaderFooter(CDC* pDC, const CRect& rc, int number, double scale) {
  CAPTIONFORMAT f;
  InitCaptionFormat(&f, m_printSettings.headerSize);
  f.wordWrap = 0;
  int h = HeaderLineHeight(f, scale);
  auto draw = [&](const CString& text, int x, int y, int align) {
    if (text.IsEmpty()) return;
    CDCTextMetrics m;
    double w = 0, ht = 0;
    CTextLayout().CalcTextSize(m, text, &w, &ht, f);
    int pw = (int)(w * scale) + 2, ph = (int)(ht * scale) + 2;
    int left = align == 0 ? x : align == 1 ? x - pw / 2 : x - pw;
    DrawCaptionText(pDC, text, CRect(left, y, left + pw, y + ph), f, scale);
  };
  const DWORD flags = m_printSettings.flags;
  if (flags & PF_CONSTRUCTION) {
    long con = GetAlbumState().constructionNo;
    char name[512] = {0};
    if (con != -1 && OpenCon(con) == 1) {
      if (GetValueConName(name, sizeof name) != 1) name[0] = 0;
      CloseCon();
    }
    draw(name, rc.left, rc.top, 0);
  }
  if (flags & PF_ALBUM_NAME) draw(AlbumNameOf(GetDocument() ? GetDocument()->GetAlbumPath() : CString()), rc.right, rc.top, 2);
  if (flags & PF_PAGE_NUMBER) {
    CString t;
    t.Format("- %d -", number + 1);
    draw(t, (rc.left + rc.right) / 2, rc.bottom - h, 1);
  }
  if (flags & (PF_DATE | PF_TIME)) {
    CTime now = CTime::GetCurrentTime();
    CString t;
    if (flags & PF_DATE) t = now.Format("%Y/%m/%d");
    if (flags & PF_TIME) t += now.Format(" %p%I:%M");
    draw(t, rc.right, rc.bottom - h, 2);
  }
}

void CQVView::PrintPage(CDC* pDC, int index, const CRect& rcIn, BOOL bHeader, BOOL bThumbnail, BOOL) {
  CPageObject* page = GetPageList().GetPage(index);
  if (!page || rcIn.Width() <= 0 || rcIn.Height() <= 0) return;
  const AlbumState& st = GetAlbumState();
  const DWORD flags = m_printSettings.flags;
  double pw = st.paperWidthCm / 2.54, ph = st.paperHeightCm / 2.54;
  double b = m_printSettings.bindingMm / 25.4;
  int columns = page->GetColumns(), rows = page->GetRows();
  double cardW = pw / columns, cardH = ph / rows;
  CRect rc = rcIn;
  CAPTIONFORMAT hf;
  InitCaptionFormat(&hf, m_printSettings.headerSize);
  auto fit = [&](const CRect& r, double* pScale) {
    double scale = r.Width() / pw;
    if (ph * scale > r.Height()) scale = r.Height() / ph;
    int fw = (int)(pw * scale), fh = (int)(ph * scale);
    CRect f(0, 0, fw, fh);
    f.OffsetRect(r.left + r.Width() / 2 - fw / 2, r.top + r.Height() / 2 - fh / 2);
    *pScale = scale;
    return f;
  };
  if (bHeader) {
    // Room for the header and footer lines when the grid leaves too little.
    double fs;
    CRect f = fit(rc, &fs);
    int h = HeaderLineHeight(hf, fs);
    double s = (f.Width() - b * fs) / pw;
    int gridTop = f.top + (int)((f.Height() - rows * cardH * s) / 2);
    int gridBottom = gridTop + (int)(rows * cardH * s);
    if (gridTop - f.top < h) rc.top += h;
    if (f.bottom - gridBottom < h) rc.bottom -= h;
  }
  double fscale;
  CRect fitted = fit(rc, &fscale);
  double s = (fitted.Width() - b * fscale) / pw;
  BOOL left = IsBoundLeft(index);
  CRect first;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      CCardObject* card = page->GetCard(c + r * columns);
      CRect cell;
      if (bThumbnail) {
        int w = fitted.Width() / columns, h = fitted.Height() / rows;
        cell.SetRect(fitted.left + c * w, fitted.top + r * h, fitted.left + (c + 1) * w, fitted.top + (r + 1) * h);
      } else {
        double x = c * cardW + (left ? b : 0), y = r * cardH;
        int yOffset = (int)((fitted.Height() - rows * cardH * s) / 2);
        cell.SetRect((int)(x * s), (int)(y * s), (int)((x + cardW) * s), (int)((y + cardH) * s));
        cell.OffsetRect(fitted.left, fitted.top + yOffset);
      }
      if (r == 0 && c == 0) first = cell;
      if (!card) continue;
      DrawCard(pDC, card, cell, bThumbnail ? cell.Width() / cardW : s, FALSE);
      if (st.printing && (flags & PF_CARD_FRAME)) {
        CBrush* black = CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH));
        pDC->FrameRect(cell, black);
        if (st.previewing) {
          CRect o = cell, i = cell;
          o.InflateRect(1, 1);
          i.DeflateRect(1, 1);
          pDC->FrameRect(o, black);
          pDC->FrameRect(i, black);
        }
      }
    }
  if (bHeader && !(index == 0 && (flags & PF_COVER))) {
    int h2 = HeaderLineHeight(hf, s);
    CRect band(first.left, first.top - h2, first.left + (int)(columns * cardW * s),
               first.top + (int)(rows * cardH * s) + h2);
    int number = index + m_printSettings.firstPageNumber - ((flags & PF_COVER) ? 1 : 0) - 1;
    PrintHeaderFooter(pDC, band, number, s);
  }
}

void CQVView::PrintPageInRect(CDC* pDC, int page, const CRect& rcIn) {
  const AlbumState& st = GetAlbumState();
  double scale = rcIn.Width() / (st.paperWidthCm / 2.54);
  CRect rc = rcIn;
  rc.OffsetRect((int)(m_printSettings.offsetXmm / 25.4 * scale), (int)(m_printSettings.offsetYmm / 25.4 * scale));
  PrintPage(pDC, page, rc, TRUE, FALSE, TRUE);
}

BOOL CQVView::OnPreparePrinting(CPrintInfo* pInfo) {
  // The album's own print dialog in place of the framework's.
  delete pInfo->m_pPD;
  auto* dlg = new CNxPrintDialog(FALSE, PD_NOSELECTION | PD_USEDEVMODECOPIESANDCOLLATE | PD_HIDEPRINTTOFILE, nullptr);
  pInfo->m_pPD = dlg;
  dlg->m_pParity = &m_printParity;
  pInfo->SetMinPage(1);
  pInfo->SetMaxPage(std::max(1, GetPageCount()));
  dlg->m_pd.hInstance = AfxGetResourceHandle();
  dlg->m_pd.lpPrintTemplateName = MAKEINTRESOURCE(CNxPrintDialog::IDD);
  dlg->m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
  if (pInfo->m_bPreview) {
    FreePreviewBitmap();
    pInfo->m_nCurPage = m_page + 1;
    pInfo->m_strPageDesc = "Page %u\nPages %u-%u\n";
  } else {
    pInfo->m_nCurPage = 1;
  }
  BOOL ok = DoPreparePrinting(pInfo);
  if (ok) {
    // The album's paper direction decides the orientation, whatever the
    // printer's settings said; a DC made for them is made again.
    if (LPDEVMODE dm = dlg->GetDevMode()) {
      dm->dmFields |= DM_ORIENTATION;
      dm->dmOrientation = GetAlbumState().paperDirection == 1 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
      ::GlobalUnlock(dlg->m_pd.hDevMode);
    }
    if (HDC old = dlg->m_pd.hDC) {
      AfxDeletePrinterDC(old);
      ::DeleteDC(old);
      dlg->m_pd.hDC = nullptr;
      if (!dlg->CreatePrinterDC()) ok = FALSE;
    }
  }
  if (pInfo->m_bPreview || !ok) return ok;
  // Odd or even pages only: the range shrinks to pages of that parity.
  int first = (int)pInfo->GetFromPage(), last = (int)pInfo->GetToPage();
  if (!NarrowPrintRange(m_printParity, first, last)) {
    AfxMessageBox("印刷するページが存在しません。", MB_ICONINFORMATION);
    return FALSE;
  }
  dlg->m_pd.Flags = (dlg->m_pd.Flags & ~PD_NOPAGENUMS) | PD_PAGENUMS;
  dlg->m_pd.nFromPage = (WORD)first;
  dlg->m_pd.nToPage = (WORD)last;
  return TRUE;
}

void CQVView::OnBeginPrinting(CDC*, CPrintInfo* pInfo) {
  AlbumState& st = GetAlbumState();
  st.printing = TRUE;
  st.previewing = pInfo && pInfo->m_bPreview;
  // The program's print settings, as the settings dialog left them.
  if (const PRINTSETUPINFO* live = LivePrintSetup()) {
    m_printSettings.offsetXmm = live->offsetX;
    m_printSettings.offsetYmm = live->offsetY;
    m_printSettings.bindingMm = live->bindingWidth;
    m_printSettings.headerSize = live->font.size;
    m_printSettings.flags = live->flags;
    if (const int* start = LivePrintStartNumber()) m_printSettings.firstPageNumber = *start;
  }
}

void CQVView::OnEndPrinting(CDC*, CPrintInfo*) {
  AlbumState& st = GetAlbumState();
  st.printing = FALSE;
  st.previewing = FALSE;
  FreePreviewBitmap();
}

void CQVView::FreePreviewBitmap() {
  if (m_pPreviewBitmap) {
    m_pPreviewBitmap->Destroy();
    delete m_pPreviewBitmap;
    m_pPreviewBitmap = nullptr;
  }
  m_previewPage = -1;
}

void CQVView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
  CView::OnPrepareDC(pDC, pInfo);
  if (!pInfo || !pDC->IsPrinting()) return;
  // A page of the other parity gives way to the next one.
  if (!pInfo->m_bPreview && !PrintsPageNumber((int)pInfo->m_nCurPage)) ++pInfo->m_nCurPage;
  if (pInfo->GetToPage() > 0 && pInfo->m_nCurPage > pInfo->GetToPage()) pInfo->m_bContinuePrinting = FALSE;
}

// Where a printed page may put ink: the printer's printable area, and on
// every side at least the margin a printer cannot print (1/6 inch, that of
// common office printers) even where the device reports none, as the PDF
// writer does: a page printed to a file and then on paper keeps all of it.
CRect CQVView::PrintableRect(CDC* pDC, const CRect& rectDraw) {
  const int dpiX = pDC->GetDeviceCaps(LOGPIXELSX), dpiY = pDC->GetDeviceCaps(LOGPIXELSY);
  const int paperW = pDC->GetDeviceCaps(PHYSICALWIDTH), paperH = pDC->GetDeviceCaps(PHYSICALHEIGHT);
  if (dpiX <= 0 || dpiY <= 0 || paperW <= 0 || paperH <= 0) return rectDraw;
  // The paper in the coordinates of the printable area.
  const int offX = pDC->GetDeviceCaps(PHYSICALOFFSETX), offY = pDC->GetDeviceCaps(PHYSICALOFFSETY);
  CRect paper(-offX, -offY, paperW - offX, paperH - offY);
  CRect safe(paper.left + dpiX / 6, paper.top + dpiY / 6, paper.right - dpiX / 6, paper.bottom - dpiY / 6);
  safe.IntersectRect(safe, rectDraw);
  return safe.IsRectEmpty() ? rectDraw : safe;
}

void CQVView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
  int index = (int)pInfo->m_nCurPage - 1;
  if (index < 0 || index >= GetPageCount()) return;
  CWaitCursor wait;
  m_printingPage = index;
  if (!pInfo->m_bPreview) {
    PrintPageInRect(pDC, index, PrintableRect(pDC, pInfo->m_rectDraw));
    return;
  }
  // The preview shows the page drawn once at 150 pixels an inch of paper.
  if (m_previewPage != index) {
    FreePreviewBitmap();
    const AlbumState& st = GetAlbumState();
    const int w = (int)(st.paperWidthCm / 2.54 * 150), h = (int)(st.paperHeightCm / 2.54 * 150);
    m_pPreviewBitmap = new CDibSection;
    if (w <= 0 || h <= 0 || !m_pPreviewBitmap->Create(pDC->GetSafeHdc(), w, h, 24)) {
      delete m_pPreviewBitmap;
      m_pPreviewBitmap = nullptr;
    } else {
      CDC dc;
      dc.Attach(m_pPreviewBitmap->GetSafeHdc());
      dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
      PrintPageInRect(&dc, index, CRect(0, 0, w, h));
      GdiFlush();
      dc.Detach();
      m_previewPage = index;
    }
  }
  if (!m_pPreviewBitmap) {
    PrintPageInRect(pDC, index, pInfo->m_rectDraw);
    return;
  }
  const CRect& r = pInfo->m_rectDraw;
  BITMAPINFO* bi = m_pPreviewBitmap->GetBitmapInfo();
  if (GetAlbumState().halftone) {
    pDC->SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(pDC->GetSafeHdc(), 0, 0, nullptr);
  } else {
    pDC->SetStretchBltMode(COLORONCOLOR);
  }
  ::StretchDIBits(pDC->GetSafeHdc(), r.left, r.top, r.Width(), r.Height(), 0, 0, bi->bmiHeader.biWidth,
                  std::abs(bi->bmiHeader.biHeight), m_pPreviewBitmap->GetBits(), bi, DIB_RGB_COLORS, SRCCOPY);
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

void CQVView::UpdateAlbumFlags() {
  CWaitCursor wait;
  CMainStatusBar* bar = CMainStatusBar::Find();
  const BOOL progress = bar && bar->BeginProgress();
  if (progress) bar->SetProgressRange(GetPageCount());
  // The photo keys of the photos and of the texts that carry one, each once.
  CStringArray keys;
  auto add = [&](const CString& key) {
    if (key.IsEmpty()) return;
    for (int i = 0; i < keys.GetSize(); ++i)
      if (strcmp(keys[i], key) == 0) return;
    keys.Add(key);
  };
  for (int i = 0; i < GetPageCount(); ++i) {
    CPageObject* page = GetPageList().GetPage(i);
    for (int k = 0; page && k < page->GetCount(); ++k) {
      CCardObject* card = page->GetCard(k);
      for (int n = 0; card && n < card->GetCount(); ++n) {
        CComDataObject* o = card->GetObject(n);
        if (o && o->IsPhoto()) add(((CPictureObject*)o)->m_photoKey);
        if (o && o->GetType() == OBJ_TEXT) add(((CCaptionObject*)o)->m_photoKey);
      }
    }
    if (progress) bar->StepProgress();
  }
  if (progress) bar->EndProgress();
  const long construction = GetAlbumState().constructionNo;
  if (keys.GetSize() > 0 && construction > 0 && IsAlbumFlagUpdate()) SetFlagPic(construction, &keys);
}

void CQVView::AfterSave(const char* path) {
  UpdateAlbumFlags();
  // The preview of the first page beside the album: same folder and title.
  CString p = path;
  int dot = p.ReverseFind('.'), slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
  if (dot > slash) p = p.Left(dot);
  SavePageImage(p + ".jpg", 0, 3, FALSE, 72);
}
