#include "PastePreview.h"

#include <memory>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "ApiCursors.h"
#include "NominalMetrics.h"
#include "PageImage.h"

BOOL CPastePreview::OpenConstruction() { return OpenCon(GetAlbumState().constructionNo) > 0; }
void CPastePreview::CloseConstruction() { CloseCon(); }

BOOL CPastePreview::Value(BOOL bConstruction, const char* field, CString& value) {
  return bConstruction ? ConstructionValue(field, value) : PhotoValue(field, value);
}

void CPastePreview::ShowPreview(const PasteSettings& settings, BOOL bConstruction, CDC* pDC) {
  std::unique_ptr<CCardObject> card(new CCardObject(0, m_columns, m_rows));
  CNominalTextMetrics nominal;
  CTextMetrics* metrics = GetAlbumHooks().textMetrics ? GetAlbumHooks().textMetrics() : nullptr;
  if (!metrics) metrics = &nominal;
  // Without the construction the card stays empty.
  if (OpenConstruction()) {
    CInfoTableLayout layout(*metrics, [this, bConstruction](const char* f, CString& v) {
      return Value(bConstruction, f, v);
    });
    layout.LayoutTable(card.get(), nullptr, settings);
    CloseConstruction();
  }
  m_lastTexts = card->GetCount();
  if (GetSafeHwnd()) {
    CRect client;
    GetClientRect(&client);
    int W = client.Width() - 3, H = client.Height() - 3;
    double cw = card->GetSize().cx, ch = card->GetSize().cy;
    if (W > 0 && H > 0 && cw > 0 && ch > 0) {
      double dpi = W / cw;
      if (ch * dpi > H) dpi = H / ch;
      int w = (int)(cw * dpi), h = (int)(ch * dpi);
      CClientDC own(this);
      CDC& dc = pDC ? *pDC : own;
      CDC mem;
      CBitmap bmp;
      if (w > 0 && h > 0 && mem.CreateCompatibleDC(&dc) && bmp.CreateCompatibleBitmap(&dc, w, h)) {
        CBitmap* old = mem.SelectObject(&bmp);
        DrawCardContents(card.get(), &mem, CRect(0, 0, w, h), dpi, TRUE);
        dc.BitBlt(W / 2 - w / 2 + 1, H / 2 - h / 2 + 1, w, h, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
      }
    }
  }
  card->Children().RemoveAll(TRUE);
}
