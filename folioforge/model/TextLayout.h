// Layout of the album's texts: line breaking with the Japanese line-start
// rule, sizes of a text in its format, and fitting a font size to a box.
// Geometry is in twips measured at a fixed 150 dots per inch, so that line
// breaks are the same on screen and on paper. The measuring itself is the
// caller's: a device context in the program, fixed metrics in tests.
#pragma once
#include <afxwin.h>

#include "AlbumObjects.h"

// Measures Shift_JIS text in one font (twips).
class CTextMetrics {
 public:
  virtual ~CTextMetrics() {}
  // Width and height of one character (one or two bytes).
  virtual CSize CharCell(const char* ch, int len) = 0;
  // Extent of a run of characters along the line at a character spacing
  // (added after every character).
  virtual int Extent(const char* text, int len, int spacing) = 0;
  // Selects the format's font at a size in points.
  virtual void SetFont(const CAPTIONFORMAT& format, int size) = 0;
};

// 2: the second byte of a double-byte character; 1: a lead byte; 4: a
// single-byte character.
int GetCharKind(const unsigned char* start, const unsigned char* pos);
// Length in bytes of the character at pos (CR LF counts as two).
int CharLength(const char* start, const char* pos);
// TRUE for a character that must not begin a line.
BOOL IsLineStartProhibited(const char* ch, int len);

class CTextLayout {
 public:
  CTextLayout() {}
  // Length in bytes of the next line of text that fits an extent, ending
  // after a CR LF; the spacing to draw it with in *pSpacing (it may be
  // narrowed so that a closing mark stays on the line). 0 when not even one
  // character fits with its follower.
  int BreakLine(CTextMetrics& m, const char* text, int len, int available, int spacing, int* pSpacing) const;
  // Natural size of a text (lines broken only at CR LF), with the margins
  // and decoration of its format, in inches.
  void CalcTextSize(CTextMetrics& m, const CString& text, double* pWidth, double* pHeight,
                    const CAPTIONFORMAT& format);
  // The largest size from 1 to 129 points at which the text fits the box;
  // the box receives the size that results.
  void FitFontSize(CTextMetrics& m, const CString& text, double* pWidth, double* pHeight, CAPTIONFORMAT& format);

  int m_lineSpacing = 0;
  int m_charSpacing = 0;
  int m_charHeight = 0;
  int m_breakSpacing = 0;
  int m_resolution = 0;
};

const double INCH_PER_TWIP = 1.0 / 1440.0;
