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

void MakeCaptionFont(LOGFONT& lf, const CAPTIONFORMAT& f, int size, double dpi) {
  std::memset(&lf, 0, sizeof lf);
  lf.lfHeight = -std::max(1, (int)(size * dpi / 72.0));
  lf.lfWeight = (LONG)f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strikeOut;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::memcpy(lf.lfFaceName, f.faceName, sizeof f.faceName);
  lf.lfFaceName[sizeof f.faceName - 1] = 0;
  // Vertical faces are named with a leading "@"; the layout turns them itself.
  if (lf.lfFaceName[0] == '@') std::memmove(lf.lfFaceName, lf.lfFaceName + 1, std::strlen(lf.lfFaceName));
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
  MakeCaptionFont(lf, format, size, kLayoutDpi);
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
  MakeCaptionFont(lf, f, f.size, dpi);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* old = pDC->SelectObject(&font);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  COLORREF oldColor = pDC->GetTextColor();
  const double px = dpi / 1440.0;
  const char* s = text;
  int margin = h / 5;
  // Offsets of the decoration copies, in pixels.
  std::vector<CPoint> shadow;
  COLORREF decoColor = 0;
  if (f.decoration == 1) {
    double d = f.shadowDistance * h * 0.01 * px, a = f.shadowAngle * 0.017453292519943295;
    shadow.push_back(CPoint((int)(d * cos(a)), (int)(d * sin(a))));
    decoColor = f.shadowColor;
  } else if (f.decoration == 2) {
    int e = std::max(1, (int)(std::max(1, Percent(h, f.outlineWidth)) * px));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) shadow.push_back(CPoint(dx * e, dy * e));
    decoColor = f.outlineColor;
  }
  auto drawRun = [&](int x, int y, const char* ch, int n) {
    if (!shadow.empty()) {
      pDC->SetTextColor(decoColor);
      for (const CPoint& o : shadow) pDC->TextOut(x + o.x, y + o.y, ch, n);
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
      int w = m.CharCell(ch, n).cx;
      if (horizontal) {
        drawRun(rcText.left + (int)(offsetTw * px), rcText.top + (int)(alongTw * px), ch, n);
      } else {
        // Columns from the right, characters top to bottom.
        int colX = rcText.right - (int)((alongTw + h) * px);
        drawRun(colX, rcText.top + (int)(offsetTw * px), ch, n);
        w = m.CharCell(ch, n).cy;
      }
      offsetTw += w + line.spacing;
      i += n;
    }
  }
  pDC->SetTextColor(oldColor);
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

// The sample's format: the size given in points at 72 dots per inch draws
// characters of that many pixels.
CAPTIONFORMAT SampleFormat(const CAPTIONFORMAT& f, int pixelHeight) {
  CAPTIONFORMAT s = f;
  s.size = (WORD)std::max(1, std::min(65535, pixelHeight));
  s.wordWrap = 0;
  return s;
}

void FillSampleBackground(CDC* pDC, const CRect& inner, const CAPTIONFORMAT& f) {
  pDC->FillSolidRect(inner, f.background ? (COLORREF)f.backColor : ::GetSysColor(COLOR_BTNFACE));
}

}  // namespace

void DrawCaptionSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight) {
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  if (inner.IsRectEmpty()) return;
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(inner);
  FillSampleBackground(pDC, inner, f);
  CAPTIONFORMAT s = SampleFormat(f, pixelHeight);
  s.alignment = 1;
  // One line, centred across the box by the alignment and along it here.
  CDCTextMetrics m;
  double w = 0, h = 0;
  CTextLayout layout;
  layout.CalcTextSize(m, text, &w, &h, s);
  int along = (int)((f.horizontal ? h : w) * 72.0 + 0.5);
  CRect box = inner;
  if (f.horizontal) {
    box.top += std::max(0, (inner.Height() - along) / 2);
  } else {
    int left = inner.left + std::max(0, (inner.Width() - along) / 2);
    box.left = left;
    box.right = left + along;
  }
  DrawCaptionText(pDC, text, box, s, 72.0, &m);
  pDC->RestoreDC(saved);
}

int DrawSpacingSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight) {
  CRect inner = rc;
  inner.DeflateRect(1, 1);
  if (inner.IsRectEmpty()) return 0;
  int saved = pDC->SaveDC();
  pDC->IntersectClipRect(inner);
  FillSampleBackground(pDC, inner, f);
  CAPTIONFORMAT s = SampleFormat(f, pixelHeight);
  CDCTextMetrics m;
  std::vector<CaptionLine> lines;
  int lineTw = 0, gapTw = 0;
  CString two = CString(text) + "\r\n" + text;
  BreakCaptionLines(m, two, s, 1440 * 100, lines, &lineTw, &gapTw);
  const double px = 72.0 / 1440.0;
  int lineH = (int)(lineTw * px + 0.5), gap = (int)(gapTw * px + 0.5);
  int extent = (int)(m.Extent(text, (int)strlen(text), s.charSpacing * lineTw / 100) * px + 0.5);
  CRect box = inner;
  CRect band;
  if (s.horizontal) {
    box.left += std::max(0, (inner.Width() - extent) / 2);
    box.top += std::max(0, (inner.Height() - 2 * lineH - gap) / 2);
    band.SetRect(box.left, box.top + lineH, box.left + extent, box.top + lineH + gap + 2);
  } else {
    box.top += std::max(0, (inner.Height() - extent) / 2);
    int right = inner.right - std::max(0, (inner.Width() - 2 * lineH - gap) / 2);
    box.right = right;
    band.SetRect(right - lineH - gap - 2, box.top, right - lineH, box.top + extent);
  }
  DrawCaptionText(pDC, two, box, s, 72.0, &m);
  CPen pen(PS_DOT, 1, RGB(255, 0, 0));
  CPen* oldPen = pDC->SelectObject(&pen);
  CBrush* oldBrush = (CBrush*)pDC->SelectStockObject(NULL_BRUSH);
  pDC->Rectangle(band);
  pDC->SelectObject(oldBrush);
  pDC->SelectObject(oldPen);
  pDC->RestoreDC(saved);
  return lineH;
}
