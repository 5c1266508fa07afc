#include "InfoStatic.h"

BEGIN_MESSAGE_MAP(CInfoStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CInfoStatic::CInfoStatic() : m_color(::GetSysColor(COLOR_INFOBK)) { m_brush.CreateSolidBrush(m_color); }

CInfoStatic::~CInfoStatic() { m_brush.DeleteObject(); }

void CInfoStatic::SetColor(COLORREF color) {
  m_color = color;
  m_brush.DeleteObject();
  m_brush.CreateSolidBrush(color);
  if (GetSafeHwnd()) Invalidate();
}

// The parent reflects the colour question to the control: text on the
// control's own colour, the background painted with its brush.
HBRUSH CInfoStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkColor(m_color);
  pDC->SetTextColor(::GetSysColor(COLOR_INFOTEXT));
  return (HBRUSH)m_brush.GetSafeHandle();
}
