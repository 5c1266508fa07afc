#include "CoverPage.h"

#include <algorithm>
#include <cstring>

#include "AlbumState.h"
#include "PageList.h"
#include "TextLayout.h"

CString HexOfBytes(const void* data, size_t n) {
  CString s;
  const BYTE* bytes = (const BYTE*)data;
  for (size_t i = 0; i < n; ++i) {
    CString h;
    h.Format("%02X", bytes[i]);
    s += h;
  }
  return s;
}

std::vector<BYTE> BytesOfHex(const CString& text) {
  std::vector<BYTE> out;
  if (text.GetLength() % 2) return {};
  for (int i = 0; i < text.GetLength(); i += 2) {
    char pair[3] = {text[i], text[i + 1], 0};
    char* end = nullptr;
    long v = strtol(pair, &end, 16);
    if (end != pair + 2) return {};
    out.push_back((BYTE)v);
  }
  return out;
}

namespace {

CString Hex(const std::vector<BYTE>& bytes) { return HexOfBytes(bytes.data(), bytes.size()); }
std::vector<BYTE> Unhex(const CString& text) { return BytesOfHex(text); }

void Place(CComDataObject* o, CCardObject* card, const CInchRect& r) {
  o->m_pos = r;
  o->m_bounds = CInchRect(0, 0, card->GetSize().cx, card->GetSize().cy);
  o->MoveIntoCard();
  if (o->GetType() == OBJ_TEXT) o->ClipToCard(2 | 8);
  card->AddObject(o);
}

}  // namespace

CoverSettings::CoverSettings() : title("工事写真帳") {
  InitCaptionFormat(&titleFormat, 36);
  InitCaptionFormat(&itemFormat, 24);
}

double CoverSettings::Spacing() const { return spacingIndex <= 0 ? 0.1 : spacingIndex >= 2 ? 0.3 : 0.2; }

void CoverSettings::Load(const ReadString& read, int kind, const std::vector<CString>& fields) {
  title = read("AC_Title", "工事写真帳");
  std::vector<BYTE> f = Unhex(read("AC_TTLFontProp", ""));
  if (f.size() == sizeof titleFormat) std::memcpy(&titleFormat, f.data(), sizeof titleFormat);
  f = Unhex(read("AC_FontProp", ""));
  if (f.size() == sizeof itemFormat) std::memcpy(&itemFormat, f.data(), sizeof itemFormat);
  underline = atoi(read("AC_ItemUnderline", "1")) != 0;
  spacingIndex = std::min(2, std::max(0, atoi(read("AC_LineSpace", "1"))));
  CString key;
  key.Format("AC_ListCount%02d", kind);
  int count = atoi(read(key, "0"));
  items.clear();
  if (count <= 0) return;
  key.Format("AC_MakeList%02d", kind);
  std::vector<BYTE> index = Unhex(read(key, ""));
  key.Format("AC_MakeLineList%02d", kind);
  std::vector<BYTE> lines = Unhex(read(key, ""));
  BOOL wide = index.size() == (size_t)count * 2;
  if ((!wide && index.size() < (size_t)count) || lines.size() < (size_t)count) return;
  for (int i = 0; i < count; ++i) {
    size_t n = wide ? (size_t)(index[i * 2] | (index[i * 2 + 1] << 8)) : index[i];
    if (n >= fields.size()) continue;
    COVERITEM item;
    item.name = fields[n];
    item.lines = std::min(20, std::max(1, (int)lines[i]));
    items.push_back(item);
  }
}

void CoverSettings::Save(const WriteString& write, int kind, const std::vector<CString>& fields) const {
  write("AC_Title", title);
  write("AC_TTLFontProp", Hex(std::vector<BYTE>((const BYTE*)&titleFormat, (const BYTE*)(&titleFormat + 1))));
  write("AC_FontProp", Hex(std::vector<BYTE>((const BYTE*)&itemFormat, (const BYTE*)(&itemFormat + 1))));
  write("AC_ItemUnderline", underline ? "1" : "0");
  CString v;
  v.Format("%d", spacingIndex);
  write("AC_LineSpace", v);
  std::vector<BYTE> index, lines;
  for (const COVERITEM& item : items) {
    // An item whose field the construction no longer has is stored past
    // the end of the list, so that it is dropped when read.
    size_t n = std::find(fields.begin(), fields.end(), item.name) - fields.begin();
    if (n > 0xFFFF) n = 0xFFFF;
    index.push_back((BYTE)(n & 0xFF));
    index.push_back((BYTE)(n >> 8));
    lines.push_back((BYTE)item.lines);
  }
  CString key;
  key.Format("AC_ListCount%02d", kind);
  v.Format("%d", (int)items.size());
  write(key, v);
  key.Format("AC_MakeList%02d", kind);
  write(key, Hex(index));
  key.Format("AC_MakeLineList%02d", kind);
  write(key, Hex(lines));
}

void BuildCoverCard(CCardObject* card, const CoverSettings& s, CTextMetrics& metrics, BOOL bConstruction) {
  const double W = card->GetSize().cx, H = card->GetSize().cy, sp = s.Spacing();
  CTextLayout layout;
  CAPTIONFORMAT tf = s.titleFormat;
  tf.alignment = 1;
  double tw = 0, th = 0;
  layout.CalcTextSize(metrics, s.title, &tw, &th, tf);
  auto* title = new CCaptionObject(card->GetCount());
  title->m_format = tf;
  title->m_text = s.title;
  Place(title, card, CInchRect(0.3, 0.3, W - 0.6, 0.3 + th + sp));
  if (!bConstruction) return;
  double mw = 0, mh = 0;
  for (const COVERITEM& item : s.items) {
    double w = 0, h = 0;
    CAPTIONFORMAT f = s.itemFormat;
    layout.CalcTextSize(metrics, item.name, &w, &h, f);
    mw = std::max(mw, w);
    mh = std::max(mh, h);
  }
  double y = 0.3 + th + sp;
  for (const COVERITEM& item : s.items) {
    CInchRect row(0.3, y, W - 0.6, y + item.lines * mh);
    if (row.left < 0 || row.top < 0 || row.right > W || row.bottom > H) break;
    auto* name = new CCaptionObject(card->GetCount());
    name->m_format = s.itemFormat;
    // A field label: bound to the field, showing its name.
    name->m_itemName = item.name;
    name->m_showValue = 0;
    name->GetDisplayText(nullptr);
    Place(name, card, CInchRect(0.3, row.top, 0.3 + mw, row.bottom));
    auto* value = new CCaptionObject(card->GetCount());
    value->m_format = s.itemFormat;
    value->m_itemName = item.name;
    // Value mode: the construction's value of the field, not its name.
    value->m_showValue = 1;
    Place(value, card, CInchRect(0.3 + mw + sp, row.top, W - 0.6, row.bottom));
    if (s.underline) {
      auto* line = new CDrawObject(card->GetCount());
      line->m_style = 1;
      line->m_lineWidth = 0.01;
      line->m_color = s.itemFormat.textColor;
      Place(line, card, CInchRect(row.left, row.bottom, row.right, row.bottom + sp));
    }
    y = row.bottom + sp;
  }
}

BOOL InsertCoverPage(CPageListObject& pages, const CoverSettings& s, CTextMetrics& metrics, BOOL bConstruction) {
  CPageObject* second = pages.GetPage(1);
  if (second && (second->GetFlags() & PAGE_COVER_MARK)) pages.DeletePage(0, FALSE);
  if (!pages.InsertPage(0, 1, 1, nullptr)) {
    AfxMessageBox("表紙ページの挿入に失敗しました。", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  if (CPageObject* next = pages.GetPage(1)) next->SetFlags(next->GetFlags() | PAGE_COVER_MARK);
  CCardObject* card = pages.GetCard(0, 0);
  if (!card) return FALSE;
  const AlbumState& st = GetAlbumState();
  card->SetSize(st.paperWidthCm / 2.54, st.paperHeightCm / 2.54);
  card->Children().RemoveAll(TRUE);
  BuildCoverCard(card, s, metrics, bConstruction);
  return TRUE;
}
