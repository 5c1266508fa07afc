#include "ResizingSheet.h"

#include <afxcmn.h>

#ifndef WM_KICKIDLE
#define WM_KICKIDLE 0x036A
#endif

IMPLEMENT_DYNAMIC(CResizingPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CResizingPropertySheet, CPropertySheet)
ON_WM_SIZE()
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

CResizingPropertySheet::CResizingPropertySheet(LPCTSTR caption, CWnd* pParent, UINT iSelectPage)
    : CPropertySheet(caption, pParent, iSelectPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

void CResizingPropertySheet::OnSize(UINT nType, int cx, int cy) {
  CPropertySheet::OnSize(nType, cx, cy);
  CTabCtrl* tab = GetTabControl();
  if (!tab || !tab->GetSafeHwnd()) return;
  tab->MoveWindow(0, 0, cx, cy, TRUE);
  if (CPropertyPage* page = GetActivePage()) SetActivePage(page);
}

LRESULT CResizingPropertySheet::OnKickIdle(WPARAM wParam, LPARAM lParam) {
  SendMessageToDescendants(WM_KICKIDLE, wParam, lParam, FALSE);
  return 0;
}

IMPLEMENT_DYNCREATE(CResizingPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CResizingPropertyPage, CPropertyPage)
ON_WM_SIZE()
END_MESSAGE_MAP()

CResizingPropertyPage::CResizingPropertyPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate, 0) {}

CResizingPropertyPage::~CResizingPropertyPage() { m_layout.RemoveAll(); }

void CResizingPropertyPage::MoveControls(CWnd* pParent, const CDWordArray& layout, int dx, int dy) {
  for (int i = 0; i < layout.GetSize(); ++i) {
    WORD flags = HIWORD(layout[i]);
    CWnd* c = pParent->GetDlgItem(LOWORD(layout[i]));
    if (!c || !c->GetSafeHwnd() || flags == 0) continue;
    CRect r;
    c->GetWindowRect(&r);
    pParent->ScreenToClient(&r);
    if (flags & 4)
      r.right += dx;
    else if (flags & 1)
      r.OffsetRect(dx, 0);
    if (flags & 8)
      r.bottom += dy;
    else if (flags & 2)
      r.OffsetRect(0, dy);
    c->MoveWindow(&r, TRUE);
  }
}

void CResizingPropertyPage::OnSize(UINT nType, int cx, int cy) {
  CPropertyPage::OnSize(nType, cx, cy);
  if (nType == SIZE_MINIMIZED) return;
  if (m_reservedWidth > 0) cx -= m_reservedWidth;
  if (m_reservedHeight > 0) cy -= m_reservedHeight;
  int dx = cx - m_lastWidth, dy = cy - m_lastHeight;
  if (m_lastWidth != 0) {
    m_bResized = TRUE;
    MoveControls(this, m_layout, dx, dy);
  }
  m_lastWidth = cx;
  m_lastHeight = cy;
  RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}
