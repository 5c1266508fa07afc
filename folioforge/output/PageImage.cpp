#include "PageImage.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "PageList.h"
#include "imgcodec.h"
#include "imgdib.h"

namespace {

double PaperWidthInches() { return GetAlbumState().paperWidthCm / 2.54; }
double PaperHeightInches() { return GetAlbumState().paperHeightCm / 2.54; }

// A picture file drawn into the object's visible rectangle, its crop margins
// taken from the source. JPEG files are decoded at the nearest reduced scale
// that still covers the target.
void DrawPicture(CPictureObject* p, HDC dc, const CRect& target) {
  if (target.Width() <= 0 || target.Height() <= 0) return;
  const CString& path = p->m_path;
  void* dib = nullptr;
  DibCon con;
  if (ImgFormatOf(path) == IMG_JPEG) {
    BITMAPINFOHEADER* h = nullptr;
    BYTE* bits = nullptr;
    // The whole picture is decoded; the target is the visible part.
    CInchRect whole = p->m_pos, vis = p->GetRect();
    double fx = vis.Width() > 0 ? whole.Width() / vis.Width() : 1, fy = vis.Height() > 0 ? whole.Height() / vis.Height() : 1;
    if (JpegReadScaled(path, &h, &bits, 0, (int)(target.Width() * fx), (int)(target.Height() * fy)) == 0) dib = h;
  }
  if (!dib) {
    if (!con.LoadFile(path)) return;
    dib = con.m_pDib;
  }
  LONG w = DibWidth(dib), h = std::abs(DibHeight(dib));
  // Source rectangle of the visible part in the picture's pixels.
  CInchRect whole = p->m_pos, vis = p->GetRect();
  int sx = 0, sy = 0, sw = w, sh = h;
  if (whole.Width() > 0 && whole.Height() > 0) {
    sx = (int)((vis.left - whole.left) / whole.Width() * w);
    sy = (int)((vis.top - whole.top) / whole.Height() * h);
    sw = std::max(1, (int)(vis.Width() / whole.Width() * w));
    sh = std::max(1, (int)(vis.Height() / whole.Height() * h));
  }
  SetStretchBltMode(dc, GetAlbumState().halftone ? HALFTONE : COLORONCOLOR);
  // Bottom-up DIB: the source y counts from the bottom row.
  StretchDIBits(dc, target.left, target.top, target.Width(), target.Height(), sx, h - sy - sh, sw, sh,
                DibGetBits(dib), (const BITMAPINFO*)dib, DIB_RGB_COLORS, SRCCOPY);
  if (dib != con.m_pDib) DibFree(dib);
}

// A text object: its text in its face, size and colour, wrapped in its
// rectangle; the size is in points at the card scale.
void DrawText(CCaptionObject* t, CDC* pDC, const CRect& rc, double scale) {
  const CAPTIONFORMAT& f = t->m_format;
  if (f.background) pDC->FillSolidRect(rc, f.backColor);
  if (t->m_border) pDC->FrameRect(rc, CBrush::FromHandle((HBRUSH)GetStockObject(BLACK_BRUSH)));
  if (t->m_text.IsEmpty()) return;
  LOGFONT lf;
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = -std::max(1, (int)(f.size * scale / 72.0));
  lf.lfWeight = (LONG)f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strikeOut;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::memcpy(lf.lfFaceName, f.faceName, sizeof f.faceName);
  lf.lfFaceName[sizeof f.faceName - 1] = 0;
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = pDC->SelectObject(&font);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(f.textColor);
  UINT align = f.alignment == 1 ? DT_CENTER : f.alignment == 2 ? DT_RIGHT : DT_LEFT;
  CRect r = rc;
  pDC->DrawText(t->m_text, r, align | (f.wordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_NOPREFIX);
  pDC->SelectObject(old);
}

}  // namespace

CSize PageImageSize(int dpi) {
  return CSize((int)(PaperWidthInches() * dpi), (int)(PaperHeightInches() * dpi));
}

int JpegQualityOf(int index) {
  static const int q[] = {70, 80, 90, 100};
  return q[std::min(3, std::max(0, index))];
}

BOOL DrawCardContents(CCardObject* pCard, CDC* pDC, const CRect& rc, double scale, BOOL bAll,
                      const std::function<bool()>& stop) {
  if (!pCard) return TRUE;
  pDC->FillSolidRect(rc, pCard->GetColor());
  BOOL hasPhotos = FALSE, anyFile = FALSE;
  std::set<int> emptyLinks;
  for (int i = 0; i < pCard->GetCount(); ++i) {
    CComDataObject* o = pCard->GetObject(i);
    if (!o || !o->IsPhoto() || o->IsPattern()) continue;
    CPictureObject* p = (CPictureObject*)o;
    hasPhotos = TRUE;
    if (!p->m_path.IsEmpty())
      anyFile = TRUE;
    else if (p->m_linkNo != -1)
      emptyLinks.insert(p->m_linkNo);
  }
  if (!bAll && hasPhotos && !anyFile) return TRUE;
  CPoint origin = rc.TopLeft();
  for (int i = 0; i < pCard->GetCount(); ++i) {
    if (stop && stop()) return FALSE;
    CComDataObject* o = pCard->GetObject(i);
    if (!o) continue;
    if (o->GetType() == OBJ_PHOTO) {
      CPictureObject* p = (CPictureObject*)o;
      if (p->m_path.IsEmpty()) {
        if (bAll) {
          CRect r = p->GetRect().ToPixels(scale);
          r.OffsetRect(origin);
          CComDataObject::DrawPlaceholder(pDC, r);
        }
        continue;
      }
      CRect r = p->GetRect().ToPixels(scale);
      r.OffsetRect(origin);
      DrawPicture(p, pDC->GetSafeHdc(), r);
    } else if (o->GetType() == OBJ_TEXT) {
      CCaptionObject* t = (CCaptionObject*)o;
      if (!bAll && t->IsBound()) {
        if (emptyLinks.count(t->m_linkNo) && t->m_photoKey.GetLength() <= 1) continue;
        if (IsBlankString(t->m_text) && !t->m_border) continue;
      }
      CRect r = t->GetRect().ToPixels(scale);
      r.OffsetRect(origin);
      DrawText(t, pDC, r, scale);
    } else {
      o->Draw(pDC, scale, &origin);
    }
    o->FreeImage();
  }
  return TRUE;
}

void DrawAlbumPage(CDC* pDC, const CRect& rc, const CPageListObject& pages, int index, BOOL bThumbnail,
                   double bindingMm) {
  CPageObject* page = pages.GetPage(index);
  if (!page) return;
  double pw = PaperWidthInches(), ph = PaperHeightInches();
  double b = bindingMm / 25.4;
  // The paper fitted into the rectangle and centred.
  int fw = rc.Width(), fh = (int)(rc.Width() * ph / pw);
  if (fh > rc.Height()) {
    fh = rc.Height();
    fw = (int)(rc.Height() * pw / ph);
  }
  CRect fitted(rc.left + rc.Width() / 2 - fw / 2, rc.top + rc.Height() / 2 - fh / 2, 0, 0);
  fitted.right = fitted.left + fw;
  fitted.bottom = fitted.top + fh;
  double fittedScale = fw / pw;
  double s = (fw - b * fittedScale) / pw;
  int columns = std::max(1, page->GetColumns()), rows = std::max(1, page->GetRows());
  double cw = pw / columns, ch = ph / rows;
  BOOL left = (page->GetFlags() & 0x20) == 0;
  if ((page->GetFlags() & 0x400) && (index + 1) % 2 == 0) left = !left;
  int yOffset = (int)((fh - rows * ch * s) / 2);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      CCardObject* card = page->GetCard(c + r * columns);
      if (!card) continue;
      CRect cr;
      if (bThumbnail) {
        int w = fw / columns, h = fh / rows;
        cr.SetRect(fitted.left + c * w, fitted.top + r * h, fitted.left + (c + 1) * w, fitted.top + (r + 1) * h);
      } else {
        double x = c * cw + (left ? b : 0), y = r * ch;
        cr.left = fitted.left + (int)(x * s);
        cr.top = fitted.top + yOffset + (int)(y * s);
        cr.right = fitted.left + (int)((x + cw) * s);
        cr.bottom = fitted.top + yOffset + (int)((y + ch) * s);
      }
      DrawCardContents(card, pDC, cr, s, FALSE);
    }
  }
}

CString PageImageName(int pageIndex, int format) {
  CString name;
  name.Format("page%03d%s", pageIndex + 1, format == 1 ? ".fpx" : ".jpg");
  return name;
}

CString OutputBaseName(const CString& albumName) {
  static const char bad[] = "\\/:;,*?\"<>|";
  // Single-byte characters only: the second byte of a double-byte character
  // may take any of these values.
  const unsigned char* s = (const unsigned char*)(const char*)albumName;
  for (int i = 0; s[i]; ++i) {
    if ((s[i] >= 0x81 && s[i] <= 0x9F) || (s[i] >= 0xE0 && s[i] <= 0xFC)) {
      if (s[i + 1]) ++i;
      continue;
    }
    if (std::strchr(bad, s[i])) return "index";
  }
  return albumName;
}

namespace {

// One image of the paper with a memory DC, kept for a run. The page is drawn
// into a plain bitmap and its pixels are read out once, as a 24-bit DIB, when
// it is saved: a DIB section would be converted whole at every drawing call.
struct PageCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  std::vector<BYTE> bits;  // the last page's pixels, reused for the next
  CSize size;

  BOOL Create(int dpi) {
    size = PageImageSize(dpi);
    if (size.cx < 1 || size.cy < 1) return FALSE;
    bitmap = CreateCompatibleBitmap(nullptr, size.cx, size.cy);
    if (!bitmap) return FALSE;
    dc = CreateCompatibleDC(nullptr);
    if (!dc) return FALSE;
    previous = SelectObject(dc, bitmap);
    return TRUE;
  }
  ~PageCanvas() {
    if (dc) {
      if (previous) SelectObject(dc, previous);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
  }
  BOOL Render(const CPageListObject& pages, int page) {
    CDC* pDC = CDC::FromHandle(dc);
    CRect all(0, 0, size.cx, size.cy);
    pDC->FillSolidRect(all, RGB(255, 255, 255));
    AlbumState& st = GetAlbumState();
    BOOL was = st.renderingImages;
    st.renderingImages = TRUE;
    DrawAlbumPage(pDC, all, pages, page, FALSE, 0);
    st.renderingImages = was;
    GdiFlush();
    return TRUE;
  }
  BOOL Save(const char* path, int qualityIndex, int format) {
    if (format != 0) return FALSE;  // FlashPix is not written
    // The pixels of the page, bottom-up in 24 bits; the bitmap is taken out
    // of the DC while they are read.
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    bits.resize((size_t)((size.cx * 3 + 3) & ~3) * size.cy);
    SelectObject(dc, previous);
    int lines = GetDIBits(dc, bitmap, 0, size.cy, bits.data(), &info, DIB_RGB_COLORS);
    SelectObject(dc, bitmap);
    if (lines != size.cy) return FALSE;
    DibCon con;
    if (!con.SetDib(&info, bits.data())) return FALSE;
    return con.SaveFile(path, JpegQualityOf(qualityIndex)) ? TRUE : FALSE;
  }
};

}  // namespace

int SavePageImages(const CPageListObject& pages, const CString& folder, int first, int last, int qualityIndex,
                   int format, int dpi, const std::function<void(int)>& step) {
  PageCanvas canvas;
  if (!canvas.Create(dpi)) return -1;
  for (int page = first; page <= last; ++page) {
    if (step) step(page);
    if (!pages.GetPage(page)) return 0;
    canvas.Render(pages, page);
    CString path = folder + PageImageName(page, format);
    if (!canvas.Save(path, qualityIndex, format)) return 0;
  }
  return 1;
}

BOOL SavePageImage(const CPageListObject& pages, const char* path, int page, int qualityIndex, int format, int dpi) {
  PageCanvas canvas;
  if (!canvas.Create(dpi) || !pages.GetPage(page)) return FALSE;
  canvas.Render(pages, page);
  return canvas.Save(path, qualityIndex, format);
}
