#include "DrawTextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "win/fontenum.h"

namespace {
const double kLayoutDpi = 150.0;
const int kMaxUnwrappedBytes = 1024;
int ToTwips(int px) { return (int)(px * 1440.0 / kLayoutDpi); }
int Percent(int h, int percent) { return (int)(h * percent * 0.01); }
}  // namespace

void MakeCaptionFont(LOGFONT& lf, const CAPTIONFORMAT& f, int size, double dpi, bool vertical) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = -std::max(1, (int)(size * dpi / 72.0));
  lf.lfWeight = (LONG)f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strikeOut;
  lf.lfCharSet = DEFAULT_CHARSET;
  char face[sizeof f.faceName];
  std::memcpy(face, f.faceName, sizeof face);
  face[sizeof face - 1] = 0;
  // Vertical lines use the face's vertical twin ("@" in front) turned a
  // quarter clockwise; horizontal ones the face without it.
  CString name = vertical ? MakeVerticalFaceName(nullptr, face) : MakeHorizontalFaceName(nullptr, face);
  if (!vertical && name.GetLength() > 0 && name[0] == '@') name = name.Mid(1);
  lstrcpyn(lf.lfFaceName, name, LF_FACESIZE);
  if (vertical) lf.lfEscapement = lf.lfOrientation = 2700;
}

CDCTextMetrics::CDCTextMetrics() { m_dc.CreateCompatibleDC(nullptr); }

CDCTextMetrics::~CDCTextMetrics() {
  if (m_pOld) m_dc.SelectObject(m_pOld);
}

void CDCTextMetrics::SetFont(const CAPTIONFORMAT& format, int size) {
  if (m_pOld) m_dc.SelectObject(m_pOld);
  m_pOld = nullptr;
  m_font.DeleteObject();
  LOGFONT lf;
  MakeCaptionFont(lf, format, size, kLayoutDpi, false);
  m_font.CreateFontIndirect(&lf);
  m_pOld = m_dc.SelectObject(&m_font);
}

CSize CDCTextMetrics::CharCell(const char* ch, int len) {
  CSize s = m_dc.GetTextExtent(CString(ch, len));
  return CSize(ToTwips(s.cx), ToTwips(s.cy));
}

int CDCTextMetrics::Extent(const char* text, int len, int spacing) {
  int total = 0;
  for (int i = 0; i < len;) {
    int n = CharLength(text, text + i);
    if (i + n > len) n = len - i;
    if (!(text[i] == '\r' && n == 2)) total += CharCell(text + i, n).cx + spacing;
    i += n;
  }
  return total;
}

void BreakCaptionLines(CTextMetrics& m, const CString& text, const CAPTIONFORMAT& f, int widthTwips,
                       std::vector<CaptionLine>& lines, int* pLineHeight, int* pLineGap) {
  lines.clear();
  m.SetFont(f, f.size);
  const char* s = text;
  int len = text.GetLength();
  int h = 0;
  for (int i = 0; i < len;) {
    int n = std::min(CharLength(s, s + i), len - i);
    if (!(s[i] == '\r' && n == 2)) h = std::max(h, (int)m.CharCell(s + i, n).cy);
    i += n;
  }
  if (h == 0) h = m.CharCell("A", 1).cy;
  int spacing = Percent(h, f.charSpacing);
  *pLineHeight = h;
  *pLineGap = Percent(h, f.lineSpacing);
  CTextLayout layout;
  for (int pos = 0; pos < len;) {
    int used = spacing, n;
    if (f.wordWrap) {
      n = layout.BreakLine(m, s + pos, len - pos, widthTwips, spacing, &used);
      // Not even one character fits: it goes on a line of its own.
      if (n <= 0) n = std::min(CharLength(s, s + pos), len - pos);
    } else {
      const char* cr = std::strstr(s + pos, "\r\n");
      n = cr ? (int)(cr - (s + pos)) + 2 : len - pos;
    }
    int shown = n;
    if (shown >= 2 && s[pos + shown - 2] == '\r' && s[pos + shown - 1] == '\n') shown -= 2;
    if (!f.wordWrap && shown > kMaxUnwrappedBytes) {
      // An unwrapped line shows its first 1024 bytes, whole characters only.
      int cut = 0;
      while (cut < shown) {
        int c = std::min(CharLength(s + pos, s + pos + cut), shown - cut);
        if (cut + c > kMaxUnwrappedBytes) break;
        cut += c;
      }
      shown = cut;
    }
    lines.push_back({pos, shown, used});
    pos += n;
  }
}

namespace {

// Offsets, in device pixels, of the copies a decoration draws behind a
// line: one shadow copy moved by the shadow's distance and angle (upwards for
// a positive sine), or the outline's copies on every pixel of a disc of the
// edge width, its lower half one pixel wider.
std::vector<CPoint> DecorationOffsets(const CAPTIONFORMAT& f, double charHeight, double pxPerUnit) {
  std::vector<CPoint> out;
  if (f.decoration == 1) {
    double d = f.shadowDistance * charHeight * 0.01, a = f.shadowAngle * 0.017453292519943295;
    int dx = (int)(d * cos(a)), dy = (int)(d * sin(a));
    out.push_back(CPoint((int)(dx * pxPerUnit), -(int)(dy * pxPerUnit)));
  } else if (f.decoration == 2) {
    int e = std::max(1, (int)(Percent((int)charHeight, f.outlineWidth) * pxPerUnit));
    for (int dx = 0; dx <= e; ++dx)
      for (int dy = 0; dy <= e; ++dy)
        if (dx * dx + dy * dy <= e * e) {
          out.push_back(CPoint(dx, -dy));
          if (dx) out.push_back(CPoint(-dx, -dy));
        }
    const int w = e + 1;
    for (int dx = 0; dx <= e; ++dx)
      for (int dy = 1; dy <= w; ++dy)
        if (dx * dx + dy * dy <= w * w) {
          out.push_back(CPoint(dx, dy));
          if (dx) out.push_back(CPoint(-dx, dy));
        }
  }
  return out;
}

COLORREF DecorationColor(const CAPTIONFORMAT& f) {
  return f.decoration == 1 ? (COLORREF)f.shadowColor : (COLORREF)f.outlineColor;
}

}  // namespace

void DrawCaptionText(CDC* pDC, const CString& text, const CRect& rcText, const CAPTIONFORMAT& f, double dpi,
                     CTextMetrics* pMetrics) {
  if (text.IsEmpty() || dpi <= 0) return;
  CDCTextMetrics own;
  CTextMetrics& m = pMetrics ? *pMetrics : own;
  bool horizontal = f.horizontal != 0;
  int across = horizontal ? rcText.Width() : rcText.Height();
  int acrossTw = (int)(across / dpi * 1440);
  std::vector<CaptionLine> lines;
  int h = 0, gap = 0;
  BreakCaptionLines(m, text, f, acrossTw, lines, &h, &gap);
  LOGFONT lf;
  MakeCaptionFont(lf, f, f.size, dpi, !horizontal);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = pDC->SelectObject(&font);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  UINT oldAlign = pDC->SetTextAlign(TA_LEFT | TA_TOP);
  COLORREF oldColor = pDC->GetTextColor();
  const double px = dpi / 1440.0;
  const char* s = text;
  int margin = h / 5;
  const std::vector<CPoint> deco = DecorationOffsets(f, h, px);
  const COLORREF decoColor = DecorationColor(f);
  // (x, y) is the character's reference point: its top-left corner, or for
  // the turned font of vertical lines the top-right corner of its cell.
  auto drawRun = [&](int x, int y, const char* ch, int n) {
    if (!deco.empty()) {
      pDC->SetTextColor(decoColor);
      for (const CPoint& o : deco) pDC->TextOut(x + o.x, y + o.y, ch, n);
    }
    pDC->SetTextColor(f.textColor);
    pDC->TextOut(x, y, ch, n);
  };
  for (size_t li = 0; li < lines.size(); ++li) {
    const CaptionLine& line = lines[li];
    int lineTw = m.Extent(s + line.start, line.length, line.spacing);
    int offsetTw = margin;
    if (f.alignment == 1) offsetTw = (acrossTw - lineTw) / 2;
    if (f.alignment == 2) offsetTw = acrossTw - lineTw - margin;
    int alongTw = margin / 2 + (int)li * (h + gap);
    // Lines that would start past the rectangle are not drawn.
    if (horizontal ? rcText.top + (int)(alongTw * px) >= rcText.bottom
                   : rcText.right - (int)(alongTw * px) <= rcText.left)
      break;
    for (int i = 0; i < line.length;) {
      int n = std::min(CharLength(s + line.start, s + line.start + i), line.length - i);
      const char* ch = s + line.start + i;
      if (horizontal)
        drawRun(rcText.left + (int)(offsetTw * px), rcText.top + (int)(alongTw * px), ch, n);
      else
        // Columns from the right, characters down the column.
        drawRun(rcText.right - (int)(alongTw * px), rcText.top + (int)(offsetTw * px), ch, n);
      offsetTw += m.CharCell(ch, n).cx + line.spacing;
      i += n;
    }
  }
  pDC->SetTextColor(oldColor);
  pDC->SetTextAlign(oldAlign);
  pDC->SetBkMode(oldMode);
  pDC->SelectObject(old);
}

// ------------------------------------------------------------ property samples

BOOL IsDbcsFace(CDC* pDC, const char* face) {
  if (!face || !*face || std::strlen(face) >= LF_FACESIZE) return FALSE;
  LOGFONT want = {};
  want.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(want.lfFaceName, face);
  // The installed fonts list a face that covers Latin letters as well with
  // its Western character set first, so any double-byte set counts.
  BOOL dbcs = FALSE;
  EnumFontFamiliesEx(
      pDC ? pDC->GetSafeHdc() : nullptr, &want,
      [](const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM p) -> int {
        if (lf->lfCharSet >= 128 && lf->lfCharSet != DEFAULT_CHARSET) {
          *reinterpret_cast<BOOL*>(p) = TRUE;
          return 0;
        }
        return 1;
      },
      (LPARAM)&dbcs, 0);
  return dbcs;
}

CString MakeVerticalFaceName(CDC* pDC, const char* face) {
  if (!face) return CString();
  if (*face != '@' && IsDbcsFace(pDC, face)) return CString("@") + face;
  return face;
}

CString MakeHorizontalFaceName(CDC* pDC, const char* face) {
  if (!face) return CString();
  if (*face == '@' && IsDbcsFace(pDC, face)) return face + 1;
  return face;
}

namespace {

// The font of a property-page sample: the format's look at a height in
// pixels, turned for vertical writing.
void SelectSampleFont(CDC* pDC, CFont& font, const CAPTIONFORMAT& f, int pixelHeight) {
  LOGFONT lf;
  MakeCaptionFont(lf, f, 72, 72.0, !f.horizontal);
  lf.lfHeight = -std::max(1, pixelHeight);
  font.CreateFontIndirect(&lf);
  pDC->SelectObject(&font);
}

// The tallest character of a text in the selected font, in pixels.
int SampleCharHeight(CDC* pDC, const char* text) {
  int h = 0;
  for (const char* p = text; *p;) {
    int n = CharLength(text, p);
    if (!p[n - 1]) n = 1;
    if (!(p[0] == '\r' && n == 2)) h = std::max(h, (int)pDC->GetTextExtent(p, n).cy);
    p += n;
  }
  return h ? h : pDC->GetTextExtent("A", 1).cy;
}

// Common frame of the samples: the rectangle less 1 pixel on every side is
// the clip region, filled with the background colour or the button face.
bool BeginSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f) {
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  if (inner.IsRectEmpty()) return false;
  pDC->IntersectClipRect(inner);
  pDC->FillSolidRect(inner, f.background ? (COLORREF)f.backColor : ::GetSysColor(COLOR_BTNFACE));
  pDC->SetBkMode(TRANSPARENT);
  return true;
}

}  // namespace

void DrawCaptionSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight) {
  int saved = pDC->SaveDC();
  if (!BeginSample(pDC, rc, f)) {
    pDC->RestoreDC(saved);
    return;
  }
  CFont font;
  SelectSampleFont(pDC, font, f, pixelHeight);
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  const int h = SampleCharHeight(pDC, text);
  CRect box = rc;
  UINT flags = DT_NOCLIP | DT_NOPREFIX;
  if (f.horizontal) {
    flags |= DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  } else {
    // The column is centred across the rectangle, the line along it.
    int extent = pDC->GetTextExtent(text, (int)strlen(text)).cx;
    box.left = rc.left + rc.Width() / 2 + h / 2;
    box.top = rc.top + std::max(0, (rc.Height() - extent) / 2);
  }
  const std::vector<CPoint> deco = DecorationOffsets(f, h, 1.0);
  if (!deco.empty()) {
    pDC->SetTextColor(DecorationColor(f));
    for (const CPoint& o : deco) {
      CRect r = box;
      r.OffsetRect(o);
      pDC->DrawText(text, -1, r, flags);
    }
  }
  pDC->SetTextColor(f.textColor);
  pDC->DrawText(text, -1, box, flags);
  pDC->RestoreDC(saved);
}

int DrawSpacingSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight) {
  int saved = pDC->SaveDC();
  if (!BeginSample(pDC, rc, f)) {
    pDC->RestoreDC(saved);
    return 0;
  }
  CFont font;
  SelectSampleFont(pDC, font, f, pixelHeight);
  pDC->SetTextAlign(TA_LEFT | TA_TOP);
  const int h = SampleCharHeight(pDC, text);
  const int gap = Percent(h, f.lineSpacing);
  pDC->SetTextCharacterExtra(Percent(h, f.charSpacing));
  const int extent = pDC->GetTextExtent(text, (int)strlen(text)).cx;
  const UINT flags = DT_LEFT | DT_NOCLIP | DT_NOPREFIX | DT_SINGLELINE;
  // The line in the text colour, the same line again in red one line
  // further on, and the gap between them outlined by a dotted red band.
  CRect line, again, band;
  if (f.horizontal) {
    int left = rc.left + std::max(0, (rc.Width() - extent) / 2), top = rc.top + rc.Height() / 2;
    line.SetRect(left, top, left + extent, top + h);
    again = line;
    again.OffsetRect(0, -(h + gap));
    band.SetRect(left, top - gap - 2, left + extent, top);
  } else {
    int left = rc.left + rc.Width() / 2, top = rc.top + std::max(0, (rc.Height() - extent) / 2);
    line.SetRect(left, top, left + h, top + extent);
    again = line;
    again.OffsetRect(h + gap, 0);
    band.SetRect(left, top, left + gap + 2, top + extent);
  }
  pDC->SetTextColor(f.textColor);
  pDC->DrawText(text, -1, line, flags);
  const COLORREF kRed = RGB(255, 0, 0);
  pDC->SetTextColor(kRed);
  pDC->DrawText(text, -1, again, flags);
  CPen pen(PS_DOT, 1, kRed);
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(band);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
  pDC->RestoreDC(saved);
  return h;
}
