// The property sheet of the drawing objects: the line page ("色と線") and
// the text page ("文字").
#pragma once
#include <afxdlgs.h>

#include "pickers.h"

class CDrawObj;
class CDrawText;
class CDrawObjView;

class CLineProperty : public CPropertyPage {
 public:
  CLineProperty();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateTransparencyLabel(int value);

  CLinePicker m_stylePicker;
  CArrowPicker m_endPicker;
  CArrowPicker m_startPicker;
  CColourPicker m_fillPicker;
  CColourPicker m_linePicker;

  BOOL m_bNoFill;
  UINT m_nWidth;
  int m_nStartSize;
  int m_nEndSize;
  BOOL m_bRoundPen;
  int m_nTransparency;
  int m_nStartHead;
  int m_nEndHead;
  int m_nLineStyle;
  COLORREF m_lineColour;
  COLORREF m_fillColour;
  BOOL m_bArrows;

 protected:
  afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg LRESULT OnColourCloseUp(WPARAM colour, LPARAM id);
  DECLARE_MESSAGE_MAP()
};

class CTextProperty : public CPropertyPage {
 public:
  CTextProperty();
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ShowFontLabels();

  CString m_text;
  int m_nFrame;
  int m_nAlign;
  CString m_fontName;
  CString m_fontSize;
  BOOL m_bFontChanged;
  LOGFONT m_logfont;
  COLORREF m_textColour;
};

class CDrawProperty : public CPropertySheet {
 public:
  CDrawProperty();
};

// Fills the pages from an object and applies them on OK; TRUE when applied.
BOOL EditDrawObjectProperties(CDrawObj* obj, CDrawObjView* view);
// The sheet of a new text box (text page first, empty text, no frame).
BOOL EditNewTextBoxProperties(CDrawText* obj, CDrawObjView* view);
