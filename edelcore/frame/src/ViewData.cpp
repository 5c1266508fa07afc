#include "ViewData.h"

#include <vector>

#include "NodeOb.h"

int CViewData::SetDataNode(CNodeOb* pRoot) {
  m_pDataNode = nullptr;
  if (!pRoot) return 0;
  // Depth first, parent before children, children in order; no recursion
  // so a deep tree cannot exhaust the stack.
  std::vector<CNodeOb*> stack{pRoot};
  while (!stack.empty()) {
    CNodeOb* pNode = stack.back();
    stack.pop_back();
    CString strValue;
    if (pNode->GetAttValue(CString("data_name"), &strValue) && strValue == m_strDataName) {
      m_pDataNode = pNode;
      return 1;
    }
    for (int i = pNode->GetChildCnt() - 1; i >= 0; --i)
      if (CNodeOb* pChild = pNode->GetChild(i)) stack.push_back(pChild);
  }
  return 0;
}

BEGIN_MESSAGE_MAP(CEmptyListCtrl, CListCtrl)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CEmptyListCtrl::OnPaint() {
  if (GetItemCount() > 0) {
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  if (CHeaderCtrl* pHeader = GetHeaderCtrl()) {
    CRect rcHeader;
    if (pHeader->GetSafeHwnd() && pHeader->IsWindowVisible()) {
      pHeader->GetWindowRect(&rcHeader);
      rc.top += rcHeader.Height();
    }
  }
  rc.top += 20;
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_WINDOW));
  dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkMode(TRANSPARENT);
  HGDIOBJ hOld = ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(ANSI_VAR_FONT));
  dc.DrawText("ABCDE", -1, &rc, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
  ::SelectObject(dc.GetSafeHdc(), hOld);
}
