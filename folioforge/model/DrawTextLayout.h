// Drawing of laid-out texts: the measuring of a text format's font on a
// device context (twips at the fixed layout resolution of 150 dots per inch)
// and the drawing of the lines the layout breaks, at any resolution.
#pragma once
#include <afxwin.h>

#include "TextLayout.h"

// Measures through a font on a memory DC at 150 dots per inch, in twips.
class CDCTextMetrics : public CTextMetrics {
 public:
  CDCTextMetrics();
  ~CDCTextMetrics() override;
  CSize CharCell(const char* ch, int len) override;
  int Extent(const char* text, int len, int spacing) override;
  void SetFont(const CAPTIONFORMAT& format, int size) override;

 private:
  CDC m_dc;
  CFont m_font;
  CFont* m_pOld = nullptr;
};

// A LOGFONT of a text format at a size in points for a resolution.
// Vertical lines take the face's vertical twin turned a quarter clockwise.
void MakeCaptionFont(LOGFONT& lf, const CAPTIONFORMAT& f, int size, double dpi, bool vertical = false);

// Lays the text out in rcText (device pixels at dpi) and draws it in its
// format: lines broken by the layout engine, alignment, character and line
// spacing, shadow or outline, vertical writing from the right.
void DrawCaptionText(CDC* pDC, const CString& text, const CRect& rcText, const CAPTIONFORMAT& f, double dpi,
                     CTextMetrics* pMetrics = nullptr);

// The lines a text breaks into for a width in twips: byte start, byte length
// and character spacing of each. Without word wrap a line shows at most its
// first 1024 bytes.
struct CaptionLine {
  int start, length, spacing;
};
void BreakCaptionLines(CTextMetrics& m, const CString& text, const CAPTIONFORMAT& f, int widthTwips,
                       std::vector<CaptionLine>& lines, int* pLineHeight, int* pLineGap);

// Faces of double-byte character sets: TRUE when the installed fonts offer
// the face in a double-byte character set; FALSE for a face not installed.
BOOL IsDbcsFace(CDC* pDC, const char* face);
// "@" before a double-byte face that has none; other names unchanged.
CString MakeVerticalFaceName(CDC* pDC, const char* face);
// A double-byte face without its leading "@"; other names unchanged.
CString MakeHorizontalFaceName(CDC* pDC, const char* face);

// The samples of the text property pages, drawn in rc less 1 pixel on every
// side on the background colour (or the button face without background):
// one line centred, with its decoration, characters pixelHeight high.
void DrawCaptionSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight);
// Two lines at the format's character and line spacing, the gap between
// them outlined by a red dotted band; returns the line height in pixels.
int DrawSpacingSample(CDC* pDC, const CRect& rc, const CAPTIONFORMAT& f, const char* text, int pixelHeight);
