// The docking bar "ページ管理" that holds the page manager.
#pragma once
#include <afxwin.h>

#include "PageManageDlg.h"
#include "sizecbar.h"

class CPageManageCtrlBar : public CSizingControlBarG {
  DECLARE_DYNAMIC(CPageManageCtrlBar)
 public:
  explicit CPageManageCtrlBar(CPageManagerHost* pHost) : m_dlg(pHost) {}
  CPageManageDlg& Dialog() { return m_dlg; }
  // Redraws (with erase when asked) and scrolls the page into view.
  void ShowPage(int page, BOOL bInvalidate);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg LRESULT OnRebuild(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CPageManageDlg m_dlg;
};
