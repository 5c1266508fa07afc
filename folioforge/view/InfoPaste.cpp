/*
 * Turns a chosen list of items into rows of text objects on a card, and keeps that choice as
 * profile strings. A paste command opens the construction or photo, lets the layout fetch values
 * through a callback, and closes it again, so the callback needs the record to be open. Each
 * column is measured before it is placed, because its widest text and tallest line set the size of
 * its rows. Loading and saving store items as positions in a field list, so both depend on the
 * list passed in.
 */
#include "InfoPaste.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "AlbumState.h"
#include "CoverPage.h"
#include "ApiCursors.h"
#include "PhotoLock.h"

// A result other than 1 leaves value as it was, so the caller must test the return before using
// it.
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
// A negative kind leaves the number out, so "Pic" and "Space" give "PicSpace", shared by all
// kinds, while "Const", "List" and kind 3 give "ConstList03".
CString Key(const char* prefix, const char* name, int kind = -1) {
  CString k;
  if (kind < 0)
    k.Format("%s%s", prefix, name);
  else
    k.Format("%s%s%02d", prefix, name, kind);
  return k;
}

// Padding is in inches and enlarges the measured column; TextGap is the matching code stored in
// the text object. Codes other than narrow and wide count as normal in both.
double Padding(int gap) { return gap == PASTE_GAP_NARROW ? 0 : gap == PASTE_GAP_WIDE ? 0.2 : 0.1; }
int TextGap(int gap) { return gap == PASTE_GAP_NARROW ? 0 : gap == PASTE_GAP_WIDE ? 2 : 1; }
}  // namespace

void PasteSettings::Load(const ReadString& read, const char* prefix, int kind, const std::vector<CString>& fields,
                         BOOL bSkipUnnamed) {
  InitCaptionFormat(&format, 12);
  std::vector<BYTE> f = BytesOfHex(read(Key(prefix, "FontProp"), ""));
  // The format is stored as the raw bytes of the structure. A block of another size is ignored and
  // the defaults set above stay.
  if (f.size() == sizeof format) memcpy(&format, f.data(), sizeof format);
  gap = atoi(read(Key(prefix, "Space"), "1"));
  frame = atoi(read(Key(prefix, "CapFrame"), "1"));
  group = atoi(read(Key(prefix, "Group"), "0")) != 0;
  itemNames = atoi(read(Key(prefix, "Item"), "0")) != 0;
  preview = atoi(read(Key(prefix, "Preview"), "0")) != 0;
  items.clear();
  int count = atoi(read(Key(prefix, "ListCount", kind), "0"));
  if (count <= 0) return;
  std::vector<BYTE> index = BytesOfHex(read(Key(prefix, "List", kind), ""));
  std::vector<BYTE> lines = BytesOfHex(read(Key(prefix, "LineList", kind), ""));
  // The block's exact size tells the two forms apart: for 3 items, 6 bytes mean two per index, low
  // byte first, so 0x02 0x01 is 258.
  const BOOL wide = index.size() == (size_t)count * 2;
  // Both blocks must cover every item, or the loop would read past their end. The list then stays
  // empty.
  if ((!wide && index.size() < (size_t)count) || lines.size() < (size_t)count) return;
  for (int i = 0; i < count; ++i) {
    size_t n = wide ? (size_t)(index[i * 2] | (index[i * 2 + 1] << 8)) : index[i];
    if (n >= fields.size()) continue;
    if (bSkipUnnamed && fields[n].IsEmpty()) continue;
    PasteItem item;
    item.field = fields[n];
    item.lines = std::min(20, std::max(1, (int)lines[i]));
    items.push_back(item);
  }
}

void PasteSettings::Save(const WriteString& write, const char* prefix, int kind,
                         const std::vector<CString>& fields) const {
  CString v;
  write(Key(prefix, "FontProp"), HexOfBytes((const BYTE*)&format, sizeof format));
  v.Format("%d", gap);
  write(Key(prefix, "Space"), v);
  v.Format("%d", frame);
  write(Key(prefix, "CapFrame"), v);
  write(Key(prefix, "Group"), group ? "1" : "0");
  write(Key(prefix, "Item"), itemNames ? "1" : "0");
  write(Key(prefix, "Preview"), preview ? "1" : "0");
  if (fields.empty()) return;
  std::vector<BYTE> index, counts;
  for (const PasteItem& item : items) {
    // An item whose field is not among the fields now is stored past the
    // end of the list, so that it is dropped when read.
    size_t n = std::find(fields.begin(), fields.end(), item.field) - fields.begin();
    // The cap keeps a larger position from wrapping round to a small one that names another field.
    // Position 300 is written as 0x2C, 0x01.
    if (n > 0xFFFF) n = 0xFFFF;
    index.push_back((BYTE)(n & 0xFF));
    index.push_back((BYTE)(n >> 8));
    counts.push_back((BYTE)std::min(20, std::max(1, item.lines)));
  }
  v.Format("%d", (int)items.size());
  write(Key(prefix, "ListCount", kind), v);
  write(Key(prefix, "List", kind), HexOfBytes(index.data(), index.size()));
  write(Key(prefix, "LineList", kind), HexOfBytes(counts.data(), counts.size()));
}

// An item without a value is measured by its field name, so it still adds to the width. The
// padding is added once to each total: 1.5 inches wide with the wide gap gives 1.7. Measuring
// values needs the record open.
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
    // The first row that does not fit ends the column, even if a later one would. With a line
    // height of 0.5, a card height of 1.8 and rows of 1, 3 and 1 lines, only the first is placed,
    // since the second would end at 2.0.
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
    // The values start where the name column ends, so its measured width must be the one
    // LayoutColumn used.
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
  // Opening comes before the snapshot and the deselection, so a FALSE return leaves the card and
  // its selection alone.
  if (!pPhoto || pPhoto->m_photoKey.IsEmpty() || !OpenPicSyncByGuid(pPhoto->m_photoKey)) return FALSE;
  CWaitCursor wait;
  ed.TakeUndoSnapshot();
  ed.DeselectAll();
  // The number must be set before the layout, which copies it into each text to tie it to the
  // photo.
  if (pPhoto->m_linkNo == -1) pPhoto->m_linkNo = ed.Card()->GetFreeLinkNo();
  CInfoTableLayout(m, value).LayoutTable(ed.Card(), pPhoto, s);
  ClosePicSync();
  if (s.group) ed.Group(FALSE);
  return TRUE;
}
