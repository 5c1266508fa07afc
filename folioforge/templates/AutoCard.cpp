// Automatic cards: one photo frame of 4 : 3 and texts that show database
// items of the photo, with optional labels, frames and ruled lines.
#include <memory>

#include "AlbumObjects.h"
#include "AlbumState.h"
#include "LayoutSettings.h"
#include "TemplateFile.h"
#include "TextLayout.h"
#include "NominalMetrics.h"

namespace {

const double kLineHeight = 0.05;
const COLORREF kLineColor = 0x808080;

int MarginCode(int margin) { return margin == 1 ? 0 : margin == 2 ? 2 : 1; }
double MarginInches(int margin) { return margin == 1 ? 0.0 : margin == 2 ? 0.2 : 0.1; }

struct AutoCardBuilder {
  const AUTOCARDINFO& info;
  CCardObject* card;
  CTextMetrics& metrics;
  double W, H;
  CAPTIONFORMAT format;

  void AddObject(CComDataObject* o) {
    o->m_bounds = CInchRect(0, 0, W, H);
    o->MoveIntoCard();
    o->ClipToCard(10);
    card->AddObject(o);
  }
  void AddRuledLine(const CInchRect& r, DWORD group) {
    auto* line = new CDrawObject(card->GetCount());
    line->m_style = 1;
    line->m_lineWidth = 0.01;
    line->m_color = kLineColor;
    line->m_selected = 0;
    line->m_group = group;
    line->m_pos = CInchRect(r.left, r.bottom, r.right, r.bottom + kLineHeight);
    line->m_bounds = CInchRect(0, 0, W, H);
    line->MoveIntoCard();
    card->AddObject(line);
  }
  void MeasureText(const CString& text, double& w, double& h) {
    CTextLayout layout;
    w = h = 0;
    layout.CalcTextSize(metrics, text, &w, &h, format);
  }
  void AddText(const CString& name, BOOL bValue, const CInchRect& r, int link, DWORD group) {
    auto* t = new CCaptionObject(card->GetCount());
    t->m_format = format;
    t->m_selected = 0;
    if (bValue) {
      t->m_itemName = name;
      t->m_showValue = -1;
      t->m_text.Empty();
    } else {
      t->m_itemName.Empty();
      t->m_text = name;
    }
    t->m_linkNo = link;
    t->m_photoKey = "0";
    t->m_group = group;
    t->m_gap = MarginCode(info.Margin);
    t->m_border = info.Lines ? 0 : (info.Frame ? 1 : 0);
    t->m_pos = r;
    AddObject(t);
  }
  void AddTexts(int link, const CInchRect& T, DWORD group) {
    double mw = 0, mh = 0;
    if (info.Items.GetSize() == 0) {
      MeasureText("あ", mw, mh);
    } else {
      for (INT_PTR i = 0; i < info.Items.GetSize(); ++i) {
        double w, h;
        MeasureText(info.Items[i].name, w, h);
        mw = std::max(mw, w);
        mh = std::max(mh, h);
      }
    }
    mw += MarginInches(info.Margin);
    mh += MarginInches(info.Margin);
    CInchRect labels(T.left, T.top, T.left + mw, T.bottom), values = T;
    if (info.ItemNames) values.left = T.left + mw;
    double y = 0;
    for (INT_PTR i = 0; i < info.Items.GetSize(); ++i) {
      const AUTOCARDITEM& item = info.Items[i];
      double height = item.rows * mh;
      if (T.Height() < y + height) break;
      if (item.name.IsEmpty()) continue;
      if (info.ItemNames)
        AddText(item.name, FALSE, CInchRect(labels.left, labels.top + y, labels.right, labels.top + y + height), link,
                group);
      AddText(item.name, TRUE, CInchRect(values.left, values.top + y, values.right, values.top + y + height), link,
              group);
      y += height;
      if (info.Lines) {
        AddRuledLine(CInchRect(T.left, T.top, T.right, T.top + y), group);
        y += kLineHeight;
      }
    }
    if (info.Lines && info.FillSpace) {
      double f = info.LineSpace * mh;
      // A spacing of nothing would never advance.
      if (f <= 0) return;
      while (y + f + kLineHeight <= T.Height()) {
        AddRuledLine(CInchRect(T.left, T.top, T.right, T.top + y + f), group);
        y += f + kLineHeight;
      }
    }
  }
};

}  // namespace

void FillAutoCardInfo(const AutoLayoutSettings& s, const CStringArray& names, int group, AUTOCARDINFO& info) {
  info.Items.RemoveAll();
  for (size_t i = 0; i < s.items.size(); ++i) {
    if (s.items[i] < 0 || s.items[i] >= names.GetSize()) continue;
    AUTOCARDITEM item;
    item.name = names[s.items[i]];
    item.rows = i < s.lines.size() ? s.lines[i] : 1;
    info.Items.Add(item);
  }
  info.Format = &s.format;
  info.PictureSize = s.pictureSize;
  info.Margin = s.space;
  info.ItemNames = s.itemNames;
  info.FillSpace = s.fill;
  info.LineSpace = s.lineSpace;
  info.Group = group;
  info.Frame = s.frame == 1 ? 1 : 0;
  info.Lines = s.frame == 2 ? 1 : 0;
}

BOOL IsWideCard(const CInchSize& size) { return size.cx > 1.2 * size.cy; }

CCardObject* CTemplateFile::CreateAutoCard(const AUTOCARDINFO& info, int columns, int rows, int photoSide,
                                           CTextMetrics* pMetrics) {
  if (columns <= 0 || rows <= 0) return nullptr;
  std::unique_ptr<CCardObject> card(new CCardObject(0, columns, rows));
  const double W = card->GetSize().cx, H = card->GetSize().cy;
  int index = info.PictureSize < 0 ? 0 : info.PictureSize > 14 ? 14 : info.PictureSize;
  const double t = (30 + 5 * index) * 0.8 * 0.01;

  CInchRect F, T;
  const BOOL wide = IsWideCard(card->GetSize());
  if (wide && photoSide == 0)
    F = CInchRect(0.1, 0.1, W * t, H - 0.1);
  else if (wide)
    F = CInchRect(W - W * t + 0.1, 0.1, W - 0.1, H - 0.1);
  else
    F = CInchRect(0.1, 0.1, W - 0.1, H * t);

  double w = F.Width(), h = F.Height(), k = w * 3 / 4;
  CInchRect photo;
  if (h >= k) {
    double d = (h - k) / 2;
    photo = CInchRect(F.left, F.top + d, F.right, F.bottom - d);
  } else {
    double e = (w - h * 4 / 3) / 2;
    photo = CInchRect(F.left + e, F.top, F.right - e, F.bottom);
  }
  if (wide && photoSide == 0)
    T = CInchRect(W * t + 0.1, photo.top, W - 0.1, H - 0.1);
  else if (wide)
    T = CInchRect(0.1, photo.top, W - W * t, H - 0.2);
  else
    T = CInchRect(0.1, H * t + 0.1, W - 0.1, H - 0.1);

  auto* pic = new CPictureObject(0);
  pic->m_selected = 0;
  pic->m_pos = photo;
  pic->m_linkNo = card->GetFreeLinkNo();
  pic->m_bounds = CInchRect(0, 0, W, H);
  card->AddObject(pic);
  const int link = pic->m_linkNo;
  DWORD group = info.Group ? card->GetFreeGroupNo() : 0;

  CNominalTextMetrics nominal;
  CTextMetrics* metrics = pMetrics;
  if (!metrics && GetAlbumHooks().textMetrics) metrics = GetAlbumHooks().textMetrics();
  if (!metrics) metrics = &nominal;
  AutoCardBuilder b{info, card.get(), *metrics, W, H, {}};
  if (info.Format)
    b.format = *info.Format;
  else
    InitCaptionFormat(&b.format, 12);
  b.AddTexts(link, T, group);
  return card.release();
}
