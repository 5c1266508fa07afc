// A static control painted on a solid background of its own colour, the
// system's tooltip background by default, with the tooltip text colour.
// Information panes and colour swatches are subclassed with it.
#pragma once
#include <afxwin.h>

class CInfoStatic : public CStatic {
public:
  CInfoStatic();
  ~CInfoStatic() override;

  // Replaces the colour and makes a new brush of it.
  void SetColor(COLORREF color);
  COLORREF GetColor() const { return m_color; }

  // The background colour and the brush of that colour; an owner may
  // replace both (the brush is deleted with the control).
  COLORREF m_color;
  CBrush m_brush;

protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
