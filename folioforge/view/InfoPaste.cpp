#include "InfoPaste.h"

#include <algorithm>

#include "AlbumState.h"
#include "ApiCursors.h"
#include "PhotoLock.h"

BOOL ConstructionValue(const char* field, CString& value) {
  char buf[4096] = {0};
  if (GetValueCon(field, buf, sizeof buf) != 1) return FALSE;
  value = buf;
  return TRUE;
}

BOOL PhotoValue(const char* field, CString& value) {
  char buf[4096] = {0};
  if (GetValuePic(field, buf, sizeof buf) != 1) return FALSE;
  value = buf;
  return TRUE;
}

namespace {
double Padding(int gap) { return gap == PASTE_GAP_NARROW ? 0 : gap == PASTE_GAP_WIDE ? 0.2 : 0.1; }
int TextGap(int gap) { return gap == PASTE_GAP_NARROW ? 0 : gap == PASTE_GAP_WIDE ? 2 : 1; }
}  // namespace

CInchSize CInfoTableLayout::MeasureColumn(const PasteSettings& s, BOOL bNames) {
  CTextLayout layout;
  double width = 0, height = 0;
  for (const PasteItem& it : s.items) {
    CString text = it.field;
    CString v;
    if (!bNames && m_value && m_value(it.field, v) && !v.IsEmpty()) text = v;
    double w = 0, h = 0;
    layout.CalcTextSize(m_metrics, text, &w, &h, s.format);
    width = std::max(width, w);
    height = std::max(height, h);
  }
  double pad = Padding(s.gap);
  return CInchSize(width + pad, height + pad);
}

int CInfoTableLayout::LayoutColumn(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s,
                                   const CInchRect& area, BOOL bNames) {
  CInchSize col = MeasureColumn(s, bNames);
  double y = 0;
  int made = 0;
  for (const PasteItem& it : s.items) {
    double rowHeight = it.lines * col.cy;
    if (y + rowHeight > area.Height()) break;
    CCaptionObject* t = new CCaptionObject(pCard->GetCount());
    t->m_format = s.format;
    t->m_selected = 1;
    t->m_itemName = it.field;
    t->m_showValue = bNames ? 0 : 1;
    if (pPhoto) {
      t->m_photoKey = pPhoto->m_photoKey;
      t->m_linkNo = pPhoto->m_linkNo;
    }
    t->m_gap = TextGap(s.gap);
    t->m_border = s.frame;
    t->m_pos.SetRect(area.left, area.top + y, area.left + col.cx, area.top + y + rowHeight);
    CString v;
    if (bNames)
      t->m_text = it.field;
    else if (m_value && m_value(it.field, v) && !v.IsEmpty())
      t->m_text = v;
    else
      t->m_text = CString(' ', 32);  // as a bound text shows an empty value
    t->m_bounds.SetRect(0, 0, pCard->GetSize().cx, pCard->GetSize().cy);
    t->MoveIntoCard();
    t->ClipToCard(10);
    pCard->AddObject(t);
    ++made;
    y += rowHeight;
  }
  return made;
}

int CInfoTableLayout::LayoutTable(CCardObject* pCard, const CPictureObject* pPhoto, const PasteSettings& s) {
  CInchRect area(0, 0, pCard->GetSize().cx, pCard->GetSize().cy);
  int made = 0;
  if (s.itemNames) {
    made += LayoutColumn(pCard, pPhoto, s, area, TRUE);
    area.left += MeasureColumn(s, TRUE).cx;
  }
  made += LayoutColumn(pCard, pPhoto, s, area, FALSE);
  return made;
}

BOOL PasteConstructionInformation(CCardEditor& ed, CTextMetrics& m, const PasteSettings& s, PasteValueFn value) {
  ed.TakeUndoSnapshot();
  ed.DeselectAll();
  long con = GetAlbumState().constructionNo;
  if (con == -1 || OpenCon(con) != 1) return FALSE;
  CWaitCursor wait;
  CInfoTableLayout(m, value).LayoutTable(ed.Card(), nullptr, s);
  CloseCon();
  if (s.group) ed.Group(FALSE);
  return TRUE;
}

BOOL PastePhotoInformation(CCardEditor& ed, CTextMetrics& m, CPictureObject* pPhoto, const PasteSettings& s,
                           PasteValueFn value) {
  if (!pPhoto || pPhoto->m_photoKey.IsEmpty() || !OpenPicSyncByGuid(pPhoto->m_photoKey)) return FALSE;
  CWaitCursor wait;
  ed.TakeUndoSnapshot();
  ed.DeselectAll();
  if (pPhoto->m_linkNo == -1) pPhoto->m_linkNo = ed.Card()->GetFreeLinkNo();
  CInfoTableLayout(m, value).LayoutTable(ed.Card(), pPhoto, s);
  ClosePicSync();
  if (s.group) ed.Group(FALSE);
  return TRUE;
}
