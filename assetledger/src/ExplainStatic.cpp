#include "ExplainStatic.h"

BEGIN_MESSAGE_MAP(CExplainStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CExplainStatic::~CExplainStatic() {
  if (m_hBrush) ::DeleteObject(m_hBrush);
}

HBRUSH CExplainStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(::GetSysColor(COLOR_INFOTEXT));
  pDC->SetBkColor(::GetSysColor(COLOR_INFOBK));
  // The brush lives until the next one is made or the control goes.
  if (m_hBrush) ::DeleteObject(m_hBrush);
  m_hBrush = ::CreateSolidBrush(::GetSysColor(COLOR_INFOBK));
  return m_hBrush;
}
