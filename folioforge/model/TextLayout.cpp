#include "TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

const char kProhibitedWide[] =
    "、。，．？！）］｝＞゜゛」〕〉》』】’；：％ぁぃぅぇぉゃゅょっァィゥェォャュョッー";
const char kProhibitedNarrow[] = "､｡,.?!)]}>ﾟﾞ｣';:%ｧｨｩｪｫｬｭｮｯｰ";

int Percent(int h, int percent) { return (int)(h * percent * 0.01); }
}  // namespace

int GetCharKind(const unsigned char* start, const unsigned char* pos) {
  if (pos > start && IsTrail(*pos)) {
    int leads = 0;
    for (const unsigned char* p = pos - 1; p >= start && IsLead(*p); --p) ++leads;
    if (leads % 2 == 1) return 2;
  }
  return IsLead(*pos) ? 1 : 4;
}

int CharLength(const char* start, const char* pos) {
  if (pos[0] == '\r' && pos[1] == '\n') return 2;
  return GetCharKind((const unsigned char*)start, (const unsigned char*)pos) == 1 && pos[1] ? 2 : 1;
}

BOOL IsLineStartProhibited(const char* ch, int len) {
  if (len == 2) {
    for (const char* p = kProhibitedWide; p[0] && p[1]; p += 2)
      if (p[0] == ch[0] && p[1] == ch[1]) return TRUE;
    return FALSE;
  }
  return len == 1 && ch[0] && strchr(kProhibitedNarrow, ch[0]) != nullptr;
}

int CTextLayout::BreakLine(CTextMetrics& m, const char* text, int len, int available, int spacing,
                           int* pSpacing) const {
  *pSpacing = spacing;
  int pos = 0, prev = 0;
  while (pos < len) {
    if (text[pos] == '\r' && pos + 1 < len && text[pos + 1] == '\n') return pos + 2;
    int n = CharLength(text, text + pos);
    if (pos + n > len) n = len - pos;
    if (m.Extent(text, pos + n, spacing) > available) break;
    prev = pos;
    pos += n;
  }
  if (pos >= len) return len;
  // The character at the break may not begin a line: keep it on this line
  // with a narrower spacing, or take the character before it along.
  int n = CharLength(text, text + pos);
  if (pos + n > len) n = len - pos;
  if (!IsLineStartProhibited(text + pos, n)) return pos;
  for (int s = spacing; s >= 0; --s) {
    if (m.Extent(text, pos + n, s) <= available) {
      *pSpacing = s;
      int end = pos + n;
      if (end + 1 < len && text[end] == '\r' && text[end + 1] == '\n') end += 2;
      return end;
    }
  }
  return pos == 0 ? 0 : prev;
}

void CTextLayout::CalcTextSize(CTextMetrics& m, const CString& text, double* pWidth, double* pHeight,
                               const CAPTIONFORMAT& f) {
  *pWidth = *pHeight = 0;
  if (text.IsEmpty()) return;
  m.SetFont(f, f.size);
  const char* s = text;
  int len = text.GetLength();
  int h = 0;
  for (int i = 0; i < len;) {
    int n = CharLength(s, s + i);
    if (i + n > len) n = len - i;
    if (!(s[i] == '\r' && n == 2)) h = std::max(h, (int)m.CharCell(s + i, n).cy);
    i += n;
  }
  m_charHeight = h;
  m_charSpacing = Percent(h, f.charSpacing);
  m_lineSpacing = Percent(h, f.lineSpacing);
  int longest = 0, total = 0;
  for (int start = 0; start <= len;) {
    const char* cr = strstr(s + start, "\r\n");
    int end = cr ? (int)(cr - s) : len;
    longest = std::max(longest, m.Extent(s + start, end - start, m_charSpacing));
    total += h + m_lineSpacing;
    if (!cr) break;
    start = end + 2;
  }
  double w = f.horizontal ? longest : total;
  double ht = f.horizontal ? total : longest;
  if (f.decoration == 1) {
    double d = f.shadowDistance * h * 0.01, a = f.shadowAngle * 0.017453292519943295;
    w += std::abs((int)(d * cos(a)));
    ht += std::abs((int)(d * sin(a)));
  } else if (f.decoration == 2) {
    int e = std::max(1, Percent(h, f.outlineWidth));
    w += 2 * e;
    ht += 2 * e;
  }
  int t = h / 5;
  if (f.horizontal) {
    w += 2 * t;
    ht += t;
  } else {
    ht += 2 * t;
    w += t;
  }
  if (f.italic) {
    double& line = f.horizontal ? w : ht;
    if (f.alignment == 0) line += t;
    if (f.alignment == 2) line += h / 3;
  }
  *pWidth = w * INCH_PER_TWIP;
  *pHeight = ht * INCH_PER_TWIP;
}

void CTextLayout::FitFontSize(CTextMetrics& m, const CString& text, double* pWidth, double* pHeight,
                              CAPTIONFORMAT& format) {
  CAPTIONFORMAT work = format;
  const double boxW = *pWidth, boxH = *pHeight;
  auto fits = [&](int size) {
    work.size = (WORD)size;
    double w, h;
    CalcTextSize(m, text, &w, &h, work);
    return w <= boxW && h <= boxH;
  };
  int low = 1, high = 129, size = 65;
  while (high > size && low < size) {
    if (fits(size))
      low = size + 1;
    else
      high = size - 1;
    size = (low + high) / 2;
  }
  int chosen = 1;
  for (int s = std::min(high, 129); s >= 1; --s) {
    if (fits(s)) {
      chosen = s;
      break;
    }
  }
  work.size = (WORD)std::max(1, chosen);
  format = work;
  CalcTextSize(m, text, pWidth, pHeight, format);
}
